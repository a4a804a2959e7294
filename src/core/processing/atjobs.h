// Scheduled product actions, wake-ups and on-demand events as jobs of the server's at
// service, all in queue D: create, list, delete selected, delete all.
#pragma once

#include "jobtypes.h"

#include <QJsonObject>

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
    // The wake-up moment (yyyyMMddhhmm) on the server's wall clock as the server worked it
    // out; empty: the action's moment (no lead time). Shown in messages.
    QString wake;
    // The moments handed to at as UTC minutes (yyyyMMddhhmm), at then running with TZ=UTC0:
    // no moment can be read as the other occurrence of an hour the clock repeats. Empty:
    // at gets date and time (and wake) and reads them on the server's wall clock.
    QString actionUtc;
    QString wakeUtc;
};

// The script that works out the moments on the server, run as sh -c with the arguments
// "yyyy-MM-dd hh:mm" (the action on the server's wall clock) and the lead time in seconds:
// prints the action and the wake-up (that much earlier in real time, so across a change of
// daylight saving time) as UTC minutes, and the wake-up on the server's wall clock, all as
// yyyyMMddhhmm. A moment the server's clock skips is refused in date's words.
inline const QString kMomentsScript =
    QStringLiteral("a=$(date -d \"$1\" +%s) && w=$((a - $2)) && echo \"$(date -u -d \"@$a\" +%Y%m%d%H%M) "
                   "$(date -u -d \"@$w\" +%Y%m%d%H%M) $(date -d \"@$w\" +%Y%m%d%H%M)\"");
// The command that runs it; nothing for an invalid date or time.
std::optional<QStringList> momentsCommand(const QString& date, const QString& time, int leadMinutes);
struct ServerMoments {
    QString actionUtc;
    QString wakeUtc;
    QString wakeLocal;
};
// The moments printed by that script; nothing when the output is not three moments with
// the wake-up not after the action.
std::optional<ServerMoments> serverMoments(const QString& output);

// One line "echo <job text> | at -q D -t <moment>" per job (with "TZ=UTC0 " before at when
// the request holds UTC moments): for every client (each once, however often it is given)
// and, within it, every product, the wake-up (wol), the product action and the on-demand
// event. Each line reports at's exit status on standard error after at's own words
// ("kyt-at-exit <status>"). Nothing when date or time are invalid.
std::optional<QString> createScript(const CreateRequest& request);

// What became of one line of the create script.
struct CreatedLine {
    QString jobText;
    QString moment;   // yyyyMMddhhmm on the server's wall clock
    QString atMoment; // what at gets: yyyyMMddhhmm in UTC (atUtc) or the wall-clock moment
    bool atUtc = false;
    QString jobId;   // empty when no job was made
    QString refusal; // the server's words when at refused the line (or nothing was reported)
    bool created() const { return !jobId.isEmpty() && refusal.isEmpty(); }
};
// The job text and moments of every line of the create script, in order.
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

// The server's clock and time zone, read by the job DO_GETSERVERTIME so that moments can be
// shown and checked on the server's wall clock (the workbench may live in another zone).
// The script prints "epoch yyyyMMddhhmmss +hhmm abbreviation", then $TZ, the first line of
// /etc/timezone and the target of /etc/localtime (each line empty when there is none).
inline const QString kClockScript = QStringLiteral("printf '%s\\n' \"$(date '+%s %Y%m%d%H%M%S %z %Z')\" "
                                                   "\"${TZ-}\" \"$(head -n 1 /etc/timezone 2>/dev/null)\" "
                                                   "\"$(readlink /etc/localtime 2>/dev/null)\"");
struct ServerClock {
    qint64 epoch = 0;  // seconds since 1970 (UTC)
    QString now;       // yyyyMMddhhmmss on the server's wall clock
    QString utcOffset; // "+0100"
    int offsetSeconds = 0;
    QString abbreviation; // "CET"
    QString zone;         // "Europe/Berlin" (or the abbreviation when the server names none)
    // {"epoch", "now", "utcOffset", "offsetSeconds", "abbreviation", "zone"}
    QJsonObject toJson() const;
};
// The clock printed by kClockScript; nothing when its first line is not read completely.
std::optional<ServerClock> parseServerClock(const QString& output);

} // namespace atjobs

} // namespace kyt
