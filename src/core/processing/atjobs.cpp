/*
 * Schedules, lists and removes `at` jobs on the server through a VeskProcessing session, and reads
 * the server's clock; registerAtJobs binds each handler to its OpEnum. Creating runs in a fixed
 * order: check the local moment, refuse host groups, have the server turn the wall-clock moment
 * into UTC (momentsCommand, serverMoments), build the script from the request (scriptJobs,
 * createScript), copy and run it, then pair at's standard error with the script lines
 * (readCreateOutput) and report them. Listing reads the queue (parseQueue), fetches each job's
 * command behind a random marker (detailCommand) and joins both (jobRows). Each step reports a
 * failure by setting RET_SSHCMDERR and a message on p, and later steps test p.ret() or an empty
 * optional before going on.
 */
#include "atjobs.h"

#include "clock.h"
#include "confighandler.h"
#include "constants.h"
#include "jobtable.h"
#include "queryjobs.h"
#include "runners.h"
#include "veskprocessing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace kyt {

namespace atjobs {

namespace {

// Gives tr() the VeskProcessing translation context, so the messages of these jobs are translated
// together with VeskProcessing's own texts.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

const QString kMomentFormat = QStringLiteral("yyyyMMddhhmm");
// Written by every line of the create script after at's own words.
const QString kExitMarker = QStringLiteral("kyt-at-exit");
// How many created or refused jobs a message names; the log names them all.
constexpr int kNamedInMessage = 10;

// Splits at any run of whitespace and drops empty pieces, so blanks at either end give no empty
// words: "  a  b " gives "a", "b".
QStringList words(const QString& line) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return line.split(whitespace, Qt::SkipEmptyParts);
}

// Lines cut at LF, CR LF or CR; no empty last line.
QStringList outputLines(const QString& text) {
    // CR LF must become LF before a lone CR does; in the other order "\r\n" would become two
    // breaks with an empty line between them.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // Only the one empty piece left by a final line break is dropped; empty lines inside stay, so
    // "a\n\nb\n" gives "a", "", "b".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A date yyyyMMdd and time hhmm that exist on the calendar.
std::optional<std::pair<QDate, QTime>> moment(const QString& date, const QString& time) {
    // The digit patterns keep out signs, blanks and short forms; the calendar check then refuses
    // days and times that do not exist, such as 20230230 or 2400.
    static const QRegularExpression dateForm(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression timeForm(QStringLiteral("^[0-9]{4}$"));
    if (!dateForm.match(date).hasMatch() || !timeForm.match(time).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const QTime t = QTime::fromString(time, QStringLiteral("hhmm"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return std::make_pair(d, t);
}

// The words of a line as the shell reads them (quotes and backslashes); nothing for a line
// the shell would not accept as it stands (an open quote).
std::optional<QStringList> shellWords(const QString& line) {
    // Single quotes keep everything up to the next single quote; inside double quotes a backslash
    // counts only before ", \, $ or `; outside quotes it keeps the next character. Pieces next to
    // each other form one word, and '' still gives an empty word. Example: a 'b c' "d\"e" gives a,
    // "b c", d"e. Nothing is expanded: $HOME stays as written.
    QStringList out;
    QString word;
    bool inWord = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\'')) {
            const int close = line.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            word += line.mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            for (; j < line.size() && line.at(j) != QLatin1Char('"'); ++j) {
                if (line.at(j) == QLatin1Char('\\') && j + 1 < line.size() &&
                    QStringLiteral("\"\\$`").contains(line.at(j + 1)))
                    ++j;
                word += line.at(j);
            }
            if (j >= line.size())
                return std::nullopt;
            inWord = true;
            i = j;
        } else if (c == QLatin1Char('\\')) {
            // A backslash at the very end adds nothing but still ends a word, so a lone "\" gives
            // one empty word.
            if (i + 1 < line.size())
                word += line.at(++i);
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                out << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        out << word;
    return out;
}

// One script line per job: the job text is piped into KYT_AT_CREATE at atMoment, with TZ=UTC0 when
// the moment is in UTC; then the marker and $? go to standard error. Because every line ends with
// its marker, readCreateOutput can tell which of at's messages belong to which job.
QString scriptLine(const CreatedLine& line) {
    return QStringLiteral("echo ") + shell_quote(line.jobText) + QStringLiteral(" | ") +
           (line.atUtc ? QStringLiteral("TZ=UTC0 ") : QString()) + KYT_AT_CREATE + QLatin1Char(' ') +
           line.atMoment + QStringLiteral("; echo \"") + kExitMarker + QStringLiteral(" $?\" >&2\n");
}

// Copies the script and runs it. Nothing runs unless this job's own script reached the
// server: a file of an earlier job is never started.
std::optional<QString> runScript(VeskProcessing& p, const QString& script, OpEnum action) {
    // The script goes to kJobScript from memory. When the copy fails, the job fails here and sh is
    // never started, so an older file at that path is never run.
    QBuffer buffer;
    buffer.setData(script.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    if (!p.copyToRemote(buffer, kJobScript)) {
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr(
                         "The job script could not be written to the server. See Log for details."));
        return std::nullopt;
    }
    // Runs "sh kJobScript" under the caller's operation; the result is what _processAction
    // returns, and p holds the exit status, output and errors afterwards.
    return p._processAction(QStringList{QStringLiteral("sh"), kJobScript}, action, RET_SSHCMDERR, false);
}

// What the server said on standard error (or standard output), on one line.
QString serverWords(const VeskProcessing& p) {
    // Standard error comes first because at and atrm write their complaints there; output is the
    // fallback. The lines are joined with " / " and passed through _obscurepass before they reach
    // the log or a message.
    QString text = p.last_errors().trimmed();
    if (text.isEmpty())
        text = p.last_output().trimmed();
    return p._obscurepass(outputLines(text).join(QStringLiteral(" / ")));
}

// yyyyMMddhhmm as "yyyy-MM-dd hh:mm"
QString momentText(const QString& m) {
    // Expects the 12-character form: "202406011230" gives "2024-06-01 12:30".
    return m.left(4) + QLatin1Char('-') + m.mid(4, 2) + QLatin1Char('-') + m.mid(6, 2) + QLatin1Char(' ') +
           m.mid(8, 2) + QLatin1Char(':') + m.mid(10, 2);
}

// "yyyy-MM-dd hh:mm <job text>" (no "@": message boxes read it as a line break)
QString describe(const CreatedLine& line) {
    return momentText(line.moment) + QLatin1Char(' ') + line.jobText;
}

// Every refused line fails the job with the server's words; the jobs that were made are
// named, so that the user knows what is scheduled.
void reportCreated(VeskProcessing& p, const QVector<CreatedLine>& lines) {
    // Every line is logged, created or refused, but the message names at most kNamedInMessage of
    // each group. Example: 15 refused of 40 gives "15 of 40", ten named lines and "... and 5
    // more".
    QVector<CreatedLine> created;
    QVector<CreatedLine> refused;
    for (const CreatedLine& line : lines)
        (line.created() ? created : refused) << line;
    for (const CreatedLine& line : created)
        VeskProcessing::logger().sshinfo(QStringLiteral("AT job ") + line.jobId +
                                         QStringLiteral(" created: ") + describe(line));
    for (const CreatedLine& line : refused)
        VeskProcessing::logger().error(QStringLiteral("AT job refused: ") + describe(line) +
                                       QStringLiteral(": ") + line.refusal);
    // With nothing refused the result is left as the script run set it.
    if (refused.isEmpty())
        return;
    QStringList text;
    text << VeskProcessingTexts::tr("The server refused %1 of %2 AT jobs:")
                .arg(refused.size())
                .arg(lines.size());
    for (int i = 0; i < refused.size() && i < kNamedInMessage; ++i)
        text << QStringLiteral("- ") + describe(refused.at(i)) + QStringLiteral(": ") + refused.at(i).refusal;
    if (refused.size() > kNamedInMessage)
        text << VeskProcessingTexts::tr("... and %1 more (see Log).").arg(refused.size() - kNamedInMessage);
    if (created.isEmpty()) {
        text << VeskProcessingTexts::tr("No AT job was created.");
    } else {
        text << VeskProcessingTexts::tr("These %1 AT jobs were created and stay scheduled:")
                    .arg(created.size());
        for (int i = 0; i < created.size() && i < kNamedInMessage; ++i)
            text << QStringLiteral("- ") + VeskProcessingTexts::tr("job %1").arg(created.at(i).jobId) +
                        QStringLiteral(": ") + describe(created.at(i));
        if (created.size() > kNamedInMessage)
            text << VeskProcessingTexts::tr("... and %1 more (see Log).")
                        .arg(created.size() - kNamedInMessage);
    }
    VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
    p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR, text.join(QLatin1Char('\n')));
}

// The queue D as atq printed it. A refused atq (it says why and ends with a non-zero
// status) or output that is no queue fails the job: an empty list would read as "no jobs".
std::optional<TextRows> readQueue(VeskProcessing& p, const QString& queueOut) {
    // A failure set by the atq call is left as it is, with no second message.
    if (p.ret() != RET_OK)
        return std::nullopt;
    if (p.last_exit_status() != 0) {
        const QString words = serverWords(p);
        VeskProcessing::logger().error(QStringLiteral("The job queue could not be read: ") + words);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The server refused to list the AT jobs: %1").arg(words));
        return std::nullopt;
    }
    // Returns the queue even when parsing failed, so callers test only the optional.
    std::optional<TextRows> queue = parseQueue(queueOut);
    if (!queue) {
        VeskProcessing::logger().error(QStringLiteral("The job queue could not be read: ") +
                                       p._obscurepass(queueOut.trimmed()));
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The AT job list of the server could not be read. See Log for "
                                             "details."));
    }
    return queue;
}

// A host group is no client: at would run a product action for a client of that name,
// which the server refuses when the job is due. Refuses the whole job before anything is
// scheduled when a name is one of the server's host groups.
bool refuseHostGroups(VeskProcessing& p, const QStringList& clients) {
    // Returns true only when the groups were read and no client is one of them. It returns false
    // with no message of its own when the call gave no output or left a non-OK result; that result
    // stays as p holds it.
    const std::optional<QString> out =
        p._processAction(KYT_METHOD_GETGROUPS, OpEnum::DO_CREATEJOBS, RET_SSHCMDERR, false);
    if (!out || p.ret() != RET_OK)
        return false;
    const std::optional<JsonObjectList> groups = queryjobs::parseJsonObjects(*out);
    if (!groups) {
        VeskProcessing::logger().error(QStringLiteral("The host groups of the server could not be read"));
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The host groups of the server could not be read. No AT job was "
                                             "created. See Log for details."));
        return false;
    }
    QSet<QString> groupIds;
    for (const QJsonObject& g : *groups)
        groupIds.insert(g.value(QStringLiteral("id")).toString());
    QStringList named;
    // Each group is named once, in the order of the clients.
    for (const QString& c : clients) {
        if (groupIds.contains(c) && !named.contains(c))
            named << c;
    }
    if (named.isEmpty())
        return true;
    VeskProcessing::logger().error(QStringLiteral("Host groups given as clients: ") +
                                   named.join(QStringLiteral(", ")));
    VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
    p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                 VeskProcessingTexts::tr("These are host groups of the server, not clients: %1\nChoose the "
                                         "clients of a group. No AT job was created.")
                     .arg(named.join(QStringLiteral(", "))));
    return false;
}

// The order of checks matters: no clients or no products ends quietly with an empty list, a bad
// moment is an error, and the host-group check comes before the server is asked anything, so a
// refusal schedules nothing.
JobData createJobs(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("CREATE AT JOBS"));
    CreateRequest request;
    request.clients = o.clients.value_or(QStringList());
    if (request.clients.isEmpty())
        return EmptyList{};
    request.products = o.products.value_or(QStringList());
    request.action = o.ataction.value_or(request.action);
    request.date = o.dateVal.value_or(request.date);
    request.time = o.timeVal.value_or(request.time);
    request.onDemand = o.on_demand.value_or(false);
    request.wol = o.wol.value_or(false);
    const auto invalid = [&p, &request] {
        VeskProcessing::logger().error(QStringLiteral("No valid moment for the jobs (yyyyMMdd hhmm): ") +
                                       request.date + QLatin1Char(' ') + request.time);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("Invalid date or time for the jobs. See Log for details."));
        return EmptyList{};
    };
    if (!moment(request.date, request.time))
        return invalid();
    if (request.products.isEmpty())
        return EmptyList{};
    if (!refuseHostGroups(p, request.clients))
        return AbsentOutput{};
    const ConfigHandler* cfg = ConfigHandler::cfg();
    // The wake-up lead comes only with Wake-on-LAN, from the wol_lead_time setting; with no
    // configuration it is 0. The moment was checked above, so momentsCommand has a value to
    // dereference.
    const int lead = request.wol ? leadMinutes(cfg ? cfg->wol_lead_time() : QString()) : 0;
    // Only the server knows when its clocks change: it turns the moment on its wall clock
    // into UTC minutes (and the wake-up into real time before it), which at then reads with
    // TZ=UTC0, so that no moment is taken for the other occurrence of a repeated hour.
    const std::optional<QString> out = p._processAction(*momentsCommand(request.date, request.time, lead),
                                                        OpEnum::DO_CREATEJOBS, RET_SSHCMDERR, false);
    if (!out)
        return AbsentOutput{};
    const std::optional<ServerMoments> moments = serverMoments(*out);
    if (!moments) {
        const QString words = serverWords(p);
        VeskProcessing::logger().error(QStringLiteral("The moments of the jobs could not be worked out: ") +
                                       words);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(
            RET_SSHCMDERR, MsgEnum::MS_ERR,
            VeskProcessingTexts::tr("The server could not work out the time %1 (is it a time of that "
                                    "day in the server's time zone?): %2\nNo AT job was created.")
                .arg(momentText(request.date + request.time), words));
        return AbsentOutput{};
    }
    // The wake moments are taken only with a lead; with lead 0 they stay empty, and scriptJobs
    // then wakes the client at the action moment.
    request.actionUtc = moments->actionUtc;
    if (lead != 0) {
        request.wake = moments->wakeLocal;
        request.wakeUtc = moments->wakeUtc;
    }
    // createScript checks again every moment the server sent; a malformed one is reported as an
    // invalid moment.
    const std::optional<QString> script = createScript(request);
    if (!script)
        return invalid();
    // The lines are built from the same request as the script, so line n is the nth line of the
    // script; readCreateOutput counts markers on that basis.
    QVector<CreatedLine> lines = scriptJobs(request);
    const std::optional<QString> scriptOut = runScript(p, *script, OpEnum::DO_CREATEJOBS);
    if (!scriptOut)
        return AbsentOutput{};
    // at reports "job N at ..." on standard error, so that stream, not the output, is read.
    readCreateOutput(lines, p.last_errors());
    reportCreated(p, lines);
    return outputData(scriptOut);
}

// An empty TextRows stands for every failure and for an empty queue; the detail call is made only
// when jobs exist.
JobData listJobs(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("GET AT JOBS"));
    const std::optional<QString> queueOut =
        p._processAction(KYT_AT_QUEUE, OpEnum::DO_GETATJOBS, RET_SSHCMDERR, false);
    if (!queueOut)
        return TextRows();
    const std::optional<TextRows> queue = readQueue(p, *queueOut);
    if (!queue || queue->isEmpty())
        return TextRows();
    QStringList ids;
    // Column 2 of a parseQueue row is the job id.
    for (const QStringList& job : *queue)
        ids << job.at(2);
    // A random marker, so that no job's own command text can be taken for the line that starts a
    // job's section in the detail output.
    const QString marker = QStringLiteral("kyt-at-job-") + Clock::randomChars(12);
    const std::optional<QString> detail =
        p._processAction(detailCommand(ids, marker), OpEnum::DO_GETATJOBS, RET_SSHCMDERR, false);
    if (!detail)
        return TextRows();
    return jobRows(*queue, *detail, marker);
}

// deleteScript writes one remove line per id and the lines run as one script.
JobData deleteJobs(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("DELETE AT JOBS"));
    const QStringList ids = o.joblist.value_or(QStringList());
    if (ids.isEmpty())
        return EmptyList{};
    const std::optional<QString> out = runScript(p, deleteScript(ids), OpEnum::DO_DELETEJOBS);
    // atrm is silent when it removes a job: anything it says is a job it did not remove.
    if (out && p.ret() == RET_OK && !p.last_errors().trimmed().isEmpty()) {
        const QString words = serverWords(p);
        VeskProcessing::logger().error(QStringLiteral("AT jobs not removed: ") + words);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The server did not remove every AT job: %1").arg(words));
    }
    return outputData(out);
}

// Lists queue D and removes its jobs by id. atrm without ids prints its usage and fails, so
// an empty queue runs nothing; a refused listing or any word of atrm fails the job.
JobData deleteAllJobs(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("DELETE ALL AT JOBS"));
    const std::optional<QString> queueOut =
        p._processAction(KYT_AT_QUEUE, OpEnum::DO_DELETEALLJOBS, RET_SSHCMDERR, false);
    if (!queueOut)
        return AbsentOutput{};
    const std::optional<TextRows> queue = readQueue(p, *queueOut);
    if (!queue)
        return AbsentOutput{};
    // An empty queue succeeds with an empty text; atrm is not called.
    if (queue->isEmpty()) {
        VeskProcessing::logger().sshinfo(QStringLiteral("No AT job in queue D"));
        return QString();
    }
    // The ids follow as separate arguments after the words of KYT_AT_REMOVE.
    QStringList cmd = VeskProcessing::splitCommand(KYT_AT_REMOVE);
    for (const QStringList& job : *queue)
        cmd << job.at(2);
    const std::optional<QString> out = p._processAction(cmd, OpEnum::DO_DELETEALLJOBS, RET_SSHCMDERR, false);
    // Unlike deleteJobs, this also fails on a non-zero exit status or any standard output, because
    // atrm gets all ids in one call.
    if (out && p.ret() == RET_OK &&
        (p.last_exit_status() != 0 || !p.last_errors().trimmed().isEmpty() || !out->trimmed().isEmpty())) {
        const QString words = serverWords(p);
        VeskProcessing::logger().error(QStringLiteral("AT jobs not removed: ") + words);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The server did not remove every AT job: %1").arg(words));
    }
    return outputData(out);
}

// Gives one JSON object with the server's clock, or an empty list when the call or the parse
// failed.
JobData serverTime(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("GET SERVER TIME"));
    const std::optional<QString> out = p._processAction(VeskProcessing::shellCommand(kClockScript),
                                                        OpEnum::DO_GETSERVERTIME, RET_SSHCMDERR, false);
    if (!out || p.ret() != RET_OK)
        return JsonObjectList();
    const std::optional<ServerClock> clock = parseServerClock(*out);
    if (!clock) {
        VeskProcessing::logger().error(QStringLiteral("The server's clock could not be read: ") +
                                       p._obscurepass(out->trimmed()));
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("The server's time could not be read. See Log for details."));
        return JsonObjectList();
    }
    VeskProcessing::logger().sshinfo(QStringLiteral("Server time: ") + clock->now + QLatin1Char(' ') +
                                     clock->utcOffset + QLatin1Char(' ') + clock->zone);
    return JsonObjectList{clock->toJson()};
}

} // namespace

// A trimmed whole number, otherwise 0: " 15 " gives 15, "" and "15m" give 0. A negative number is
// returned as it is.
int leadMinutes(const QString& setting) {
    bool ok = false;
    const int minutes = setting.trimmed().toInt(&ok);
    return ok ? minutes : 0;
}

// Runs kMomentsScript through sh -c with "sh" as $0, the moment as $1 in "yyyy-MM-dd hh:mm" and
// the lead in seconds as $2. Example: 20240601, 0930, lead 15 gives "2024-06-01 09:30" and "900".
// 60LL keeps the product from overflowing int.
std::optional<QStringList> momentsCommand(const QString& date, const QString& time, int leadMinutes) {
    const auto at = moment(date, time);
    if (!at)
        return std::nullopt;
    return QStringList{QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       kMomentsScript,
                       QStringLiteral("sh"),
                       at->first.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                           at->second.toString(QStringLiteral("hh:mm")),
                       QString::number(60LL * leadMinutes)};
}

// Accepts exactly three 12-digit words that are real calendar moments; they fill ServerMoments in
// the order given. Any other reply, such as an error text, gives nothing, and createJobs then
// fails.
std::optional<ServerMoments> serverMoments(const QString& output) {
    const QStringList f = words(output.trimmed());
    static const QRegularExpression form(QStringLiteral("^[0-9]{12}$"));
    if (f.size() != 3)
        return std::nullopt;
    // Each word is split into its yyyyMMdd and hhmm parts for the calendar check.
    for (const QString& m : f) {
        if (!form.match(m).hasMatch() || !moment(m.left(8), m.mid(8)))
            return std::nullopt;
    }
    // Same length and digits only: the text order is the order in time.
    if (f.at(1) > f.at(0))
        return std::nullopt;
    return ServerMoments{f.at(0), f.at(1), f.at(2)};
}

// For each client, once even when named twice, and each product: an optional wake line at the wake
// moment, the product action at the job moment, then an optional on-demand line. Wake and
// on-demand lines repeat per product: 2 clients, 3 products, both options give 18 lines. The shown
// moment is local; the at moment is UTC when actionUtc is set, and the wake uses actionUtc when
// wakeUtc is empty.
QVector<CreatedLine> scriptJobs(const CreateRequest& request) {
    QVector<CreatedLine> lines;
    // A bad moment gives no lines at all.
    if (!moment(request.date, request.time))
        return lines;
    const QString when = request.date + request.time;
    const QString wake = request.wake.isEmpty() ? when : request.wake;
    const bool utc = !request.actionUtc.isEmpty();
    const QString atWhen = utc ? request.actionUtc : when;
    const QString atWake = utc ? (request.wakeUtc.isEmpty() ? request.actionUtc : request.wakeUtc) : wake;
    const auto line = [utc](const QString& text, const QString& shown, const QString& atMoment) {
        CreatedLine l;
        l.jobText = text;
        l.moment = shown;
        l.atMoment = atMoment;
        l.atUtc = utc;
        return l;
    };
    QStringList clients = request.clients;
    clients.removeDuplicates(); // picked under several groups, scheduled once
    for (const QString& client : clients) {
        const QString c = shell_quote(client);
        for (const QString& product : request.products) {
            if (request.wol)
                lines.append(line(KYT_METHOD_WOL + QLatin1Char(' ') + c, wake, atWake));
            lines.append(line(KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + shell_quote(product) +
                                  QLatin1Char(' ') + c + QLatin1Char(' ') + shell_quote(request.action),
                              when, atWhen));
            if (request.onDemand)
                lines.append(line(KYT_METHOD_ONDEMAND + QLatin1Char(' ') + c, when, atWhen));
        }
    }
    return lines;
}

// Empty optional moments are allowed; a given one must be 12 digits and a real moment. No clients
// or products give an empty script, not nothing.
std::optional<QString> createScript(const CreateRequest& request) {
    if (!moment(request.date, request.time))
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^[0-9]{12}$"));
    for (const QString& m : {request.wake, request.actionUtc, request.wakeUtc}) {
        if (!m.isEmpty() && (!form.match(m).hasMatch() || !moment(m.left(8), m.mid(8))))
            return std::nullopt;
    }
    QString script;
    for (const CreatedLine& line : scriptJobs(request))
        script += scriptLine(line);
    return script;
}

// Walks at's standard error line by line. Each marker closes the next script line: status 0
// together with a "job N at" line gives jobId N; otherwise the refusal is the lines at wrote since
// the last marker, or "exit status N" when it wrote none. Example: "job 7 at ...", "kyt-at-exit 0"
// makes job 7; "Garbled time", "kyt-at-exit 1" refuses with "Garbled time".
void readCreateOutput(QVector<CreatedLine>& lines, const QString& errorOutput) {
    static const QRegularExpression status(QStringLiteral("^") + kExitMarker + QStringLiteral(" ([0-9]+)$"));
    static const QRegularExpression job(QStringLiteral("^job ([0-9]+) at "));
    static const QString shellWarning = QStringLiteral("warning: commands will be executed using /bin/sh");
    int n = 0;
    QString id;
    QStringList said;
    for (const QString& raw : outputLines(errorOutput)) {
        const QString line = raw.trimmed();
        const QRegularExpressionMatch end = status.match(line);
        if (end.hasMatch()) {
            // Markers beyond the known lines are counted but change nothing.
            if (n < lines.size()) {
                CreatedLine& l = lines[n];
                if (end.captured(1) == QLatin1String("0") && !id.isEmpty()) {
                    l.jobId = id;
                } else {
                    l.refusal = said.isEmpty() ? QStringLiteral("exit status ") + end.captured(1)
                                               : said.join(QStringLiteral(" / "));
                }
            }
            ++n;
            id.clear();
            said.clear();
            continue;
        }
        const QRegularExpressionMatch made = job.match(line);
        // at's note about /bin/sh and blank lines are no reason for a refusal.
        if (made.hasMatch())
            id = made.captured(1);
        else if (!line.isEmpty() && line != shellWarning)
            said << line;
    }
    // Lines the script did not get to (it was ended) made no job that anybody saw.
    for (int i = n; i < lines.size(); ++i) {
        lines[i].refusal =
            said.isEmpty() ? VeskProcessingTexts::tr("no answer from at") : said.join(QStringLiteral(" / "));
        said.clear();
    }
}

// One remove line per id, each id shell-quoted.
QString deleteScript(const QStringList& ids) {
    QString script;
    for (const QString& id : ids)
        script += KYT_AT_REMOVE + QLatin1Char(' ') + shell_quote(id) + QLatin1Char('\n');
    return script;
}

// Each row is date ("day month year"), time, id, user: "12 Sat Jun 1 09:30:00 2024 D root" gives
// "1 Jun 2024", "09:30:00", "12", "root". The id is rewritten from its number, so "007" becomes
// "7". A non-empty line with fewer than eight words or no numeric id makes the whole output
// nothing, so an error text is never read as an empty queue.
std::optional<TextRows> parseQueue(const QString& queueOutput) {
    TextRows jobs;
    for (const QString& line : outputLines(queueOutput)) {
        if (line.trimmed().isEmpty())
            continue;
        // id, weekday, month, day, time, year, queue, user
        const QStringList f = words(line);
        if (f.size() < 8)
            return std::nullopt;
        bool ok = false;
        const qlonglong id = f.at(0).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        jobs.append({f.at(3) + QLatin1Char(' ') + f.at(2) + QLatin1Char(' ') + f.at(5), f.at(4),
                     QString::number(id), f.at(7)});
    }
    return jobs;
}

// Runs KYT_AT_JOB_DETAIL through sh -c with "sh" as $0, the marker as $1 and the ids as the
// remaining arguments.
QStringList detailCommand(const QStringList& ids, const QString& marker) {
    return QStringList{QStringLiteral("sh"), QStringLiteral("-c"), KYT_AT_JOB_DETAIL, QStringLiteral("sh"),
                       marker} +
           ids;
}

// Gives client, product, action. The method names are turned into words or removed, and the rest
// is read as shell words: a product action "'p' 'c' 'setup'" gives c, p, setup; an on-demand or
// wake call with one client gives c, "", on_demand or wol. Other lines, or other word counts, give
// N/A, N/A and the text with its whitespace collapsed.
QStringList detailFields(const QString& line) {
    const QString na = QStringLiteral("N/A");
    if (!line.contains(KYT_METHOD_ONDEMAND) && !line.contains(KYT_METHOD_PRODUCTACTION) &&
        !line.contains(KYT_METHOD_WOL))
        return {na, na, words(line).join(QLatin1Char(' '))}; // no workbench call
    QString text = line;
    text.replace(KYT_METHOD_ONDEMAND, QStringLiteral("on_demand"));
    text.replace(KYT_METHOD_PRODUCTACTION, QString());
    text.replace(KYT_METHOD_WOL, QStringLiteral("wol"));
    const std::optional<QStringList> quoted = shellWords(text);
    if (!quoted)
        return {na, na, words(line).join(QLatin1Char(' '))};
    const QStringList& w = *quoted;
    if (w.size() == 2)
        return {w.at(1), QString(), w.at(0)};
    if (w.size() == 3)
        return {w.at(1), w.at(0), w.at(2)};
    return {na, na, words(text).join(QLatin1Char(' '))};
}

// A line "marker id" opens that job's section; the non-empty lines after it are its commands, and
// lines before the first marker are ignored. Each queue row gets three fields in front: one
// command goes through detailFields, none gives three N/A, several are joined with "; ". A row is
// then client, product, action, date, time, id, user.
TextRows jobRows(const TextRows& queue, const QString& detailOutput, const QString& marker) {
    QHash<QString, QStringList> commands;
    const QString prefix = marker + QLatin1Char(' ');
    QString current;
    for (const QString& line : outputLines(detailOutput)) {
        if (line.startsWith(prefix)) {
            current = line.mid(prefix.size()).trimmed();
            continue;
        }
        if (!current.isEmpty() && !line.trimmed().isEmpty())
            commands[current] << line.trimmed();
    }
    const QString na = QStringLiteral("N/A");
    TextRows rows;
    rows.reserve(queue.size());
    for (const QStringList& job : queue) {
        const QStringList command = commands.value(job.at(2));
        QStringList fields;
        if (command.size() == 1)
            fields = detailFields(command.first());
        else if (command.isEmpty())
            fields = QStringList{na, na, na};
        else
            fields = QStringList{na, na, command.join(QStringLiteral("; "))};
        rows.append(fields + job);
    }
    return rows;
}

QJsonObject ServerClock::toJson() const {
    return QJsonObject{
        {QStringLiteral("epoch"), double(epoch)},       {QStringLiteral("now"), now},
        {QStringLiteral("utcOffset"), utcOffset},       {QStringLiteral("offsetSeconds"), offsetSeconds},
        {QStringLiteral("abbreviation"), abbreviation}, {QStringLiteral("zone"), zone}};
}

// The first line must hold four words: epoch seconds, the time as yyyyMMddhhmmss, the offset as
// ±hhmm, and the zone abbreviation. Any other form gives nothing.
std::optional<ServerClock> parseServerClock(const QString& output) {
    const QStringList lines = outputLines(output);
    if (lines.isEmpty())
        return std::nullopt;
    const QStringList f = words(lines.first());
    static const QRegularExpression offsetForm(QStringLiteral("^[+-][0-9]{4}$"));
    static const QRegularExpression nowForm(QStringLiteral("^[0-9]{14}$"));
    if (f.size() != 4 || !offsetForm.match(f.at(2)).hasMatch() || !nowForm.match(f.at(1)).hasMatch())
        return std::nullopt;
    ServerClock c;
    bool ok = false;
    c.epoch = f.at(0).toLongLong(&ok);
    if (!ok || !QDateTime::fromString(f.at(1), QStringLiteral("yyyyMMddhhmmss")).isValid())
        return std::nullopt;
    c.now = f.at(1);
    c.utcOffset = f.at(2);
    const int sign = f.at(2).startsWith(QLatin1Char('-')) ? -1 : 1;
    // Example: "-0530" gives -(5·3600 + 30·60) = -19800 seconds.
    c.offsetSeconds = sign * (f.at(2).mid(1, 2).toInt() * 3600 + f.at(2).mid(3, 2).toInt() * 60);
    c.abbreviation = f.at(3);
    // The zone's name: $TZ (":Area/City" and zoneinfo paths too), /etc/timezone, the target
    // of /etc/localtime below zoneinfo/; a POSIX rule in $TZ is its name as well.
    const QString zoneinfo = QStringLiteral("zoneinfo/");
    // Drops a leading ":" and everything up to the last "zoneinfo/":
    // ":/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin".
    const auto named = [&zoneinfo](QString text) {
        text = text.trimmed();
        if (text.startsWith(QLatin1Char(':')))
            text.remove(0, 1);
        const int at = text.lastIndexOf(zoneinfo);
        return at >= 0 ? text.mid(at + zoneinfo.size()) : text;
    };
    // Takes the first non-empty name from the second to fourth output lines; the fourth counts
    // only when it names a path with "zoneinfo/". Without any name the abbreviation stands in.
    for (int i = 1; i < lines.size() && i <= 3 && c.zone.isEmpty(); ++i) {
        const QString name = named(lines.at(i));
        if (!name.isEmpty() && (i != 3 || lines.at(i).contains(zoneinfo)))
            c.zone = name;
    }
    if (c.zone.isEmpty())
        c.zone = c.abbreviation;
    return c;
}

} // namespace atjobs

// Each operation code is answered by its handler from this file; listJobs and serverTime ignore
// the options.
void registerAtJobs(JobTable& table) {
    using namespace atjobs;
    table.add(OpEnum::DO_CREATEJOBS, createJobs);
    table.add(OpEnum::DO_GETATJOBS, listJobs);
    table.add(OpEnum::DO_DELETEJOBS, deleteJobs);
    table.add(OpEnum::DO_DELETEALLJOBS, deleteAllJobs);
    table.add(OpEnum::DO_GETSERVERTIME, serverTime);
}

} // namespace kyt
