// What a job is given (JobOptions) and what it hands back (JobResult).
#pragma once

#include "constants.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <variant>

namespace kyt {

// The job ran no command that yields data.
struct EmptyList {
    bool operator==(const EmptyList&) const { return true; }
};
// A command of the job did not run or failed before producing output (not an empty text).
struct AbsentOutput {
    bool operator==(const AbsentOutput&) const { return true; }
};
using JsonObjectList = QVector<QJsonObject>;
using TextRows = QVector<QStringList>;

// EmptyList | AbsentOutput | raw standard output | JSON objects | texts | rows of texts
using JobData = std::variant<EmptyList, AbsentOutput, QString, JsonObjectList, QStringList, TextRows>;

// The standard output of a command as job data (absent stays absent).
inline JobData outputData(const std::optional<QString>& output) {
    if (output)
        return *output;
    return AbsentOutput{};
}

struct JobResult {
    int ret = RET_OK;
    MsgEnum rettype = MsgEnum::MS_INFO;
    QString retmsg;
    JobData data;
};

// Options of the client-agent deployment.
struct DeployOptions {
    QString pre_action;
    QString user;
    QString pass;
    bool usefqdn = false;
    bool ignoreping = false;
    bool skipexisting = false;
    bool proceed = false;
    QString post_action; // "", "startclient", "reboot" or "shutdown"
};

// The named options of run(): a field is absent when the option is not given.
struct JobOptions {
    // Every job: another server, login and password for this one job (empty = configured).
    std::optional<QString> alt_destination;
    std::optional<QString> alt_user;
    std::optional<QString> alt_pass;
    // A depot id, "NO_REPO" or "ALL". Given but absent (the depot question was cancelled)
    // stops the job before it starts (BaseController::_do); an empty text is a value.
    std::optional<std::optional<QString>> depot;
    std::optional<QString> packagefile; // a local package file
    std::optional<QString> package;     // a path on the server (set rights)
    std::optional<QStringList> productlist;
    std::optional<QStringList> packages; // package stems in the repository
    std::optional<QStringList> clientlist;
    std::optional<DeployOptions> options;
    std::optional<QStringList> clients;
    std::optional<QStringList> products;
    std::optional<QString> ataction;
    std::optional<QString> dateVal;
    std::optional<QString> timeVal;
    std::optional<bool> on_demand;
    std::optional<bool> wol;
    std::optional<QStringList> joblist;
};

} // namespace kyt
