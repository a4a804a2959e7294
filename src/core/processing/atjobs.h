// Scheduled product actions, wake-ups and on-demand events as jobs of the server's at
// service, all in queue D: create, list, delete selected, delete all.
#pragma once

#include "jobtypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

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
    // The wake-up moment (yyyyMMddhhmm) as the server worked it out; empty: the action's
    // moment (no lead time).
    QString wake;
};

// The command that works out the wake-up moment on the server: the action's date and time
// in the server's time zone, leadMinutes earlier in real time (so across a change of
// daylight saving time), printed as yyyyMMddhhmm. Nothing for an invalid date or time.
std::optional<QStringList> wakeUpCommand(const QString& date, const QString& time, int leadMinutes);
// The moment printed by that command; nothing when the output is not one.
std::optional<QString> wakeUpMoment(const QString& output);

// One line "echo <job text> | at -q D -t <moment>" per job: for every client (each once,
// however often it is given) and, within it, every product, the wake-up (wol), the product
// action and the on-demand event. Each line reports at's exit status on standard error
// after at's own words ("kyt-at-exit <status>"). Nothing when date or time are invalid.
std::optional<QString> createScript(const CreateRequest& request);

// What became of one line of the create script.
struct CreatedLine {
    QString jobText;
    QString moment;  // yyyyMMddhhmm
    QString jobId;   // empty when no job was made
    QString refusal; // the server's words when at refused the line (or nothing was reported)
    bool created() const { return !jobId.isEmpty() && refusal.isEmpty(); }
};
// The job text and moment of every line of the create script, in order.
QVector<CreatedLine> scriptJobs(const CreateRequest& request);
// Fills in from the standard error of the script which lines at accepted (job id) and which
// it refused (its words); a line without a status report counts as refused.
void readCreateOutput(QVector<CreatedLine>& lines, const QString& errorOutput);

// One "atrm <id>" line per job id.
QString deleteScript(const QStringList& ids);

// The atq lines as (date "d Mon yyyy", time, job id, user); nothing when a line is no
// job line.
std::optional<TextRows> parseQueue(const QString& queueOutput);

// The command that prints, for every job id, a line "<marker> <id>" followed by the
// command of that job as at stores it.
QStringList detailCommand(const QStringList& ids, const QString& marker);

// The jobs of the queue, each paired by its job id with its command from the output of
// detailCommand: rows (client, product, action, date, time, job id, user). A job whose
// command cannot be read shows "N/A" in all three fields.
TextRows jobRows(const TextRows& queue, const QString& detailOutput, const QString& marker);

// Client, product and action of one command line ("N/A" and the line's words for what is
// no workbench call: no product action, wake-up or on-demand call).
// The line is read by the shell's quoting rules, so a quoted id with a blank is one field.
QStringList detailFields(const QString& line);

} // namespace atjobs

} // namespace kyt
