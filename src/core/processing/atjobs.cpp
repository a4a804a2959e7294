#include "atjobs.h"

#include "confighandler.h"
#include "constants.h"
#include "jobtable.h"
#include "runners.h"
#include "veskprocessing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

namespace kyt {

namespace atjobs {

namespace {

QString tr_(const char* text) {
    return QCoreApplication::translate("VeskProcessing", text);
}

const QString kMomentFormat = QStringLiteral("yyyyMMddhhmm");

QStringList words(const QString& line) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return line.split(whitespace, Qt::SkipEmptyParts);
}

// Lines cut at LF, CR LF or CR; no empty last line.
QStringList outputLines(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A date yyyyMMdd and time hhmm as one moment; wall-clock arithmetic, free of daylight
// saving gaps.
std::optional<QDateTime> moment(const QString& date, const QString& time) {
    static const QRegularExpression dateForm(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression timeForm(QStringLiteral("^[0-9]{4}$"));
    if (!dateForm.match(date).hasMatch() || !timeForm.match(time).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const QTime t = QTime::fromString(time, QStringLiteral("hhmm"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC);
}

QString scriptLine(const QString& jobText, const QString& when) {
    return QStringLiteral("echo ") + shell_quote(jobText) + QStringLiteral(" | ") + KYT_AT_CREATE +
           QLatin1Char(' ') + when + QLatin1Char('\n');
}

// Copies the script and runs it. Nothing runs unless this job's own script reached the
// server: a file of an earlier job is never started.
JobData runScript(VeskProcessing& p, const QString& script, OpEnum action) {
    QBuffer buffer;
    buffer.setData(script.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    if (!p.copyToRemote(buffer, kJobScript)) {
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     tr_("The job script could not be written to the server. See Log for details."));
        return AbsentOutput{};
    }
    return outputData(
        p._processAction(QStringList{QStringLiteral("sh"), kJobScript}, action, RET_SSHCMDERR, false));
}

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
    if (request.wol) {
        const ConfigHandler* cfg = ConfigHandler::cfg();
        request.leadMinutes = leadMinutes(cfg ? cfg->wol_lead_time() : QString());
    }
    const std::optional<QString> script = createScript(request);
    if (!script) {
        VeskProcessing::logger().error(QStringLiteral("No valid moment for the jobs (yyyyMMdd hhmm): ") +
                                       request.date + QLatin1Char(' ') + request.time);
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     tr_("Invalid date or time for the jobs. See Log for details."));
        return EmptyList{};
    }
    if (script->isEmpty())
        return EmptyList{};
    return runScript(p, *script, OpEnum::DO_CREATEJOBS);
}

JobData listJobs(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("GET AT JOBS"));
    const std::optional<QString> queueOut =
        p._processAction(KYT_AT_QUEUE, OpEnum::DO_GETATJOBS, RET_SSHCMDERR, false);
    if (!queueOut)
        return TextRows();
    const std::optional<TextRows> queue = parseQueue(*queueOut);
    if (!queue) {
        VeskProcessing::logger().warning(QStringLiteral("The job queue could not be read; no jobs listed."));
        return TextRows();
    }
    if (queue->isEmpty())
        return TextRows();
    const std::optional<QString> detail = p._processAction(VeskProcessing::shellCommand(KYT_AT_JOB_DETAIL),
                                                           OpEnum::DO_GETATJOBS, RET_SSHCMDERR, false);
    if (!detail)
        return TextRows();
    if (std::optional<TextRows> rows = jobRows(*queue, *detail))
        return *rows;
    VeskProcessing::logger().warning(
        QStringLiteral("The jobs of the queue could not be read; no jobs listed."));
    return TextRows();
}

JobData deleteJobs(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("DELETE AT JOBS"));
    const QStringList ids = o.joblist.value_or(QStringList());
    if (ids.isEmpty())
        return EmptyList{};
    return runScript(p, deleteScript(ids), OpEnum::DO_DELETEJOBS);
}

JobData deleteAllJobs(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("DELETE ALL AT JOBS"));
    return outputData(p._processAction(VeskProcessing::shellCommand(KYT_AT_REMOVE_ALL),
                                       OpEnum::DO_DELETEALLJOBS, RET_SSHCMDERR, false));
}

} // namespace

int leadMinutes(const QString& setting) {
    bool ok = false;
    const int minutes = setting.trimmed().toInt(&ok);
    return ok ? minutes : 0;
}

std::optional<QString> wakeUpMoment(const QString& date, const QString& time, int leadMinutes) {
    const std::optional<QDateTime> at = moment(date, time);
    if (!at)
        return std::nullopt;
    return at->addSecs(-60LL * leadMinutes).toString(kMomentFormat);
}

std::optional<QString> createScript(const CreateRequest& request) {
    if (!moment(request.date, request.time))
        return std::nullopt;
    const QString when = request.date + request.time;
    const QString wake = *wakeUpMoment(request.date, request.time, request.wol ? request.leadMinutes : 0);
    QString script;
    for (const QString& client : request.clients) {
        const QString c = shell_quote(client);
        for (const QString& product : request.products) {
            if (request.wol)
                script += scriptLine(KYT_METHOD_WOL + QLatin1Char(' ') + c, wake);
            script += scriptLine(KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + shell_quote(product) +
                                     QLatin1Char(' ') + c + QLatin1Char(' ') + shell_quote(request.action),
                                 when);
            if (request.onDemand)
                script += scriptLine(KYT_METHOD_ONDEMAND + QLatin1Char(' ') + c, when);
        }
    }
    return script;
}

QString deleteScript(const QStringList& ids) {
    QString script;
    for (const QString& id : ids)
        script += KYT_AT_REMOVE + QLatin1Char(' ') + shell_quote(id) + QLatin1Char('\n');
    return script;
}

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

QStringList detailFields(const QString& line) {
    QString text = line;
    text.replace(KYT_METHOD_ONDEMAND, QStringLiteral("on_demand"));
    text.replace(KYT_METHOD_PRODUCTACTION, QString());
    text.replace(KYT_METHOD_WOL, QStringLiteral("wol"));
    const QStringList w = words(text);
    if (w.size() == 2)
        return {w.at(1), QString(), w.at(0)};
    if (w.size() == 3)
        return {w.at(1), w.at(0), w.at(2)};
    const QString na = QStringLiteral("N/A");
    return {na, na, w.join(QLatin1Char(' '))};
}

std::optional<TextRows> jobRows(const TextRows& queue, const QString& detailOutput) {
    QStringList details;
    for (const QString& line : outputLines(detailOutput)) {
        if (!line.trimmed().isEmpty())
            details << line;
    }
    if (details.size() < queue.size())
        return std::nullopt;
    TextRows rows;
    rows.reserve(queue.size());
    for (int i = 0; i < queue.size(); ++i)
        rows.append(detailFields(details.at(i)) + queue.at(i));
    return rows;
}

} // namespace atjobs

void registerAtJobs(JobTable& table) {
    using namespace atjobs;
    table.add(OpEnum::DO_CREATEJOBS, createJobs);
    table.add(OpEnum::DO_GETATJOBS, listJobs);
    table.add(OpEnum::DO_DELETEJOBS, deleteJobs);
    table.add(OpEnum::DO_DELETEALLJOBS, deleteAllJobs);
}

} // namespace kyt
