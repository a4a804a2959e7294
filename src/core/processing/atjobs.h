// Scheduled product actions, wake-ups and on-demand events as jobs of the server's at
// service, all in queue D: create, list, delete selected, delete all.
#pragma once

#include "jobtypes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

namespace atjobs {

// The script of the create and delete jobs on the server.
inline const QString kJobScript = QStringLiteral("/tmp/atjob.lst");

// The setting wol_lead_time in minutes; anything but a whole number counts as 0.
int leadMinutes(const QString& setting);

struct CreateRequest {
    QStringList clients;
    QStringList products;
    QString action = QStringLiteral("setup");
    QString date = QStringLiteral("29991230"); // yyyyMMdd
    QString time = QStringLiteral("2359");     // hhmm
    bool onDemand = false;
    bool wol = false;
    int leadMinutes = 0;
};

// The moment of the wake-up (yyyyMMddhhmm) for an action at date and time; nothing when
// they are no valid date yyyyMMdd and time hhmm.
std::optional<QString> wakeUpMoment(const QString& date, const QString& time, int leadMinutes);

// One line "echo <job text> | at -q D -t <moment>" per job: for every client and, within
// it, every product, the wake-up (wol), the product action and the on-demand event.
// Nothing when date or time are invalid.
std::optional<QString> createScript(const CreateRequest& request);

// One "atrm <id>" line per job id.
QString deleteScript(const QStringList& ids);

// The atq lines as (date "d Mon yyyy", time, job id, user); nothing when a line is no
// job line.
std::optional<TextRows> parseQueue(const QString& queueOutput);

// The jobs of the queue paired by position with the vesk-admin lines of the same jobs:
// rows (client, product, action, date, time, job id, user). Nothing when there are fewer
// detail lines than jobs.
std::optional<TextRows> jobRows(const TextRows& queue, const QString& detailOutput);

// Client, product and action of one detail line ("N/A" for what is no workbench call).
QStringList detailFields(const QString& line);

} // namespace atjobs

} // namespace kyt
