/*
 * Deploys the client agent to Windows clients through the server. registerDeployJob binds
 * DO_DEPLOY to deploy. deploy masks the password, checks that winexe answers and sorts the given
 * lines with checkClients. It then builds one shell script with deployScript and hands it to
 * writeAndRun, which copies the script to kDeployScript, marks it executable and runs it either in
 * the foreground or detached when proceed is set. removeScript follows whether writeAndRun returns
 * or throws. The result code and message live in the VeskProcessing object, and later steps append
 * to an earlier error rather than replace it.
 */
#include "deployjob.h"

#include "constants.h"
#include "jobtable.h"
#include "runners.h"
#include "veskprocessing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace kyt {

namespace deployjob {

namespace {

// Gives tr() the VeskProcessing translation context, so these texts share its translations.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

// The script holds the administrator password: it goes whatever became of the job. When
// this job's script reached the server (written) and cannot be removed, the user is told.
void removeScript(VeskProcessing& p, bool written) {
    VeskProcessing::logger().ssh(QStringLiteral("Removing temporary deploy script"));
    // rm -f exits 0 when the file is absent, so a nonzero status means a file stood there and was
    // not removed.
    const std::optional<QString> out =
        p._processAction(VeskProcessing::shellCommand(QStringLiteral("rm -f ") + kDeployScript),
                         OpEnum::DO_DEPLOY, RET_SSHCMDERR, false, std::nullopt, true);
    // When this job never wrote the script, whatever lies at kDeployScript is not its own, so a
    // failed removal goes unreported.
    if (!written || (out && p.last_exit_status() == 0))
        return;
    VeskProcessing::logger().warning(QStringLiteral("The deploy script was not removed from the server: ") +
                                     kDeployScript);
    const QString notice =
        VeskProcessingTexts::tr("The deploy script %1 could not be removed from the server; it holds the "
                                "administrator password. Remove it by hand.")
            .arg(kDeployScript);
    // A clean run becomes a warning; an earlier error keeps its code and type and gets the notice
    // appended.
    if (p.ret() == RET_OK) {
        VeskProcessing::logger().warning(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_WARN, notice);
    } else {
        p.set_result(p.ret(), p.rettype(), p.retmsg() + QLatin1Char('\n') + notice);
    }
}

// Writes the script, makes it executable and runs it (in the background with proceed).
// Nothing runs unless this job's own script reached the server: a file of an earlier job
// is never started.
std::optional<QString> writeAndRun(VeskProcessing& p, const QByteArray& script, bool proceed, bool& written) {
    QBuffer buffer;
    buffer.setData(script);
    buffer.open(QIODevice::ReadOnly);
    // Mode 0600 limits the password-bearing file to its owner until chmod runs; written tells
    // removeScript whether a failed removal must be reported.
    written = p.copyToRemote(buffer, kDeployScript, 0600);
    if (!written) {
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr(
                         "The deploy script could not be written to the server. See Log for details."));
        return std::nullopt;
    }
    VeskProcessing::logger().ssh(QStringLiteral("Set executable bit"));
    // A failure here only sets p.ret(); the proceed branch checks that before it creates the log.
    p._processAction(VeskProcessing::shellCommand(QStringLiteral("chmod +x ") + kDeployScript),
                     OpEnum::DO_DEPLOY, RET_SSHCMDERR, false);
    std::optional<QString> out;
    if (proceed) {
        // The shell's redirection would write through whatever stands at the log's name:
        // the job creates the log itself, and the shell then writes into its own file.
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        if (p.ret() == RET_OK && !p.copyToRemote(empty, kDeployLog, 0600)) {
            VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
            p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                         VeskProcessingTexts::tr(
                             "The deploy log %1 could not be created on the server. See Log for details.")
                             .arg(kDeployLog));
            return std::nullopt;
        }
        // nohup with & detaches the deploy so the ssh command returns; sleep 2 gives it time to
        // start, and exit 0 keeps the background job's outcome out of this status.
        out = p._processAction(VeskProcessing::shellCommand(QStringLiteral(
                                   "nohup /tmp/deploy.sh >/tmp/kyt-deploy.log & sleep 2 ; exit 0")),
                               OpEnum::DO_DEPLOY, RET_SSHCMDERR, false);
        if (p.ret() == RET_OK)
            VeskProcessing::logger().sshinfo(QStringLiteral(
                "Deploy initiated, see /tmp folder of vesk server for detailed deployment logs"));
    } else {
        // Runs in the foreground, so the call waits for every client in the script before it
        // returns.
        out = p._processAction(
            VeskProcessing::shellCommand(QStringLiteral("chmod +x /tmp/deploy.sh; /tmp/deploy.sh")),
            OpEnum::DO_DEPLOY, RET_SSHCMDERR, false);
        if (p.ret() == RET_OK)
            VeskProcessing::logger().sshinfo(QStringLiteral("vesk-client-agent successfully deployed."));
    }
    return out;
}

JobData deploy(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("DEPLOY VESK-CLIENT-AGENT"));
    // Without options the defaults of DeployOptions apply.
    const DeployOptions options = o.options.value_or(DeployOptions());
    // Masked as given and as it stands quoted in the script.
    if (!options.pass.isEmpty()) {
        p.add_secret(options.pass);
        // The script carries the password in its quoted form, so both spellings must be masked in
        // logs.
        p.add_secret(shell_quote(options.pass));
    }

    // Probes for winexe; nullopt means the probe produced no output at all.
    const std::optional<QString> help =
        p._processAction(KYT_PRECHECK_WINEXE, OpEnum::DO_DEPLOY, RET_NOWINEXE, false);
    if (!help) {
        // A missing program is reported by the engine with its general code.
        if (p.ret() == RET_SSHCMDERR) {
            VeskProcessing::logger().error(QStringLiteral("Set return code to RET_NOWINEXE"));
            p.set_result(RET_NOWINEXE, MsgEnum::MS_ERR, p.retmsg());
        }
        return AbsentOutput{};
    }
    // The program answered but with an error code: its output is passed on as the job's data.
    if (p.ret() != RET_OK)
        return *help;

    const ClientCheck checked = checkClients(o.clientlist.value_or(QStringList()));
    for (const QString& line : checked.duplicates)
        VeskProcessing::logger().info(QStringLiteral("Client given twice, deployed once: ") + line);
    for (const QString& line : checked.skipped)
        VeskProcessing::logger().warning(QStringLiteral("Obviously, no network name or ip: ") + line);
    // The lines that were left out belong in the result, not only in the log.
    const auto reportSkipped = [&p, &checked] {
        if (checked.skipped.isEmpty())
            return;
        QStringList text{
            VeskProcessingTexts::tr("These lines were skipped (no valid client name or IPv4 address):")};
        for (const QString& line : checked.skipped)
            text << QStringLiteral("- ") + line;
        // With no valid client left, the job is an error whatever happened before.
        if (checked.clients.isEmpty()) {
            text << VeskProcessingTexts::tr("Nothing was deployed.");
            VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
            p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR, text.join(QLatin1Char('\n')));
        } else if (p.ret() == RET_OK) {
            VeskProcessing::logger().warning(QStringLiteral("Set return code to RET_SSHCMDERR"));
            p.set_result(RET_SSHCMDERR, MsgEnum::MS_WARN, text.join(QLatin1Char('\n')));
        } else {
            p.set_result(p.ret(), p.rettype(), p.retmsg() + QLatin1Char('\n') + text.join(QLatin1Char('\n')));
        }
    };
    // Nothing is written or run; the precheck output is returned with the skipped-lines report.
    if (checked.clients.isEmpty()) {
        reportSkipped();
        return *help;
    }
    VeskProcessing::logger().ssh(QStringLiteral("Create mass deploy script under /tmp/deploy.sh"));
    std::optional<QString> out;
    bool written = false;
    // The catch removes the password-bearing script before the exception leaves the job; the
    // normal path removes it after the try.
    try {
        out = writeAndRun(p, deployScript(checked.clients, options).toUtf8(), options.proceed, written);
    } catch (...) {
        removeScript(p, written);
        throw;
    }
    removeScript(p, written);
    // Runs after removeScript, so the skipped lines follow any removal notice in the message.
    reportSkipped();
    return outputData(out);
}

} // namespace

bool isClientAddressOrName(const QString& text) {
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(text).hasMatch()) {
        // Digits and dots are an IPv4 address, never a host name: four octets of 0 to 255.
        const QStringList octets = text.split(QLatin1Char('.'));
        if (octets.size() != 4)
            return false;
        for (const QString& o : octets) {
            bool ok = false;
            const int v = o.toInt(&ok);
            // The size limit rejects padded octets such as "0001", which toInt would read as 1.
            if (o.isEmpty() || o.size() > 3 || !ok || v > 255)
                return false;
        }
        return true;
    }
    return matches_whole(KYT_VALID_HOSTNAME_REGEX, text);
}

// Example: [" Host1 ", "host1", "", "1.2.3"] gives clients ["Host1"], duplicates ["host1"] and
// skipped ["1.2.3"]. The blank line is dropped, the first spelling wins and the order is kept.
ClientCheck checkClients(const QStringList& lines) {
    ClientCheck result;
    QSet<QString> seen;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!isClientAddressOrName(line)) {
            result.skipped << line;
            continue;
        }
        const QString key = line.toLower(); // host names are the same in any case
        if (seen.contains(key)) {
            result.duplicates << line;
            continue;
        }
        seen.insert(key);
        result.clients << line;
    }
    return result;
}

// Example: usefqdn set and post_action "reboot" give KYT_DEPLOY_COMMAND, -u and -p with the quoted
// user and password, then -c, -v and -r. -v is always added, and any other post_action adds
// nothing.
QString deployCommand(const DeployOptions& options) {
    QString cmd = KYT_DEPLOY_COMMAND + QStringLiteral(" -u ") + shell_quote(options.user) +
                  QStringLiteral(" -p ") + shell_quote(options.pass);
    if (options.usefqdn)
        cmd += QStringLiteral(" -c ");
    if (options.ignoreping)
        cmd += QStringLiteral(" -x ");
    if (options.skipexisting)
        cmd += QStringLiteral(" -S ");
    cmd += QStringLiteral(" -v ");
    if (options.post_action == QLatin1String("startclient"))
        cmd += QStringLiteral(" -o ");
    else if (options.post_action == QLatin1String("reboot"))
        cmd += QStringLiteral(" -r ");
    else if (options.post_action == QLatin1String("shutdown"))
        cmd += QStringLiteral(" -s ");
    return cmd;
}

// Each client gets its own line in the order given, so clients are deployed one after another. The
// deploy line takes the quoted client as its last argument.
QString deployScript(const QStringList& clients, const DeployOptions& options) {
    const QString command = deployCommand(options);
    QString script;
    for (const QString& client : clients) {
        if (!options.pre_action.isEmpty()) {
            script += QLatin1Char('\n');
            // Stdin comes from /dev/null, so the remote pre-action cannot wait for input. The
            // pause of 5 seconds then lets it settle before the deploy starts.
            script += QStringLiteral("cat </dev/null | winexe --debug-stderr --user ") +
                      shell_quote(options.user) + QStringLiteral(" --password ") + shell_quote(options.pass) +
                      QLatin1Char(' ') + shell_quote(QStringLiteral("//") + client) + QLatin1Char(' ') +
                      shell_quote(QStringLiteral("cmd /c ") + options.pre_action) + QLatin1Char('\n');
            script += QStringLiteral("sleep 5\n");
        }
        script += command + QLatin1Char(' ') + shell_quote(client) + QLatin1Char('\n');
    }
    return script;
}

} // namespace deployjob

// Makes deploy the handler for DO_DEPLOY in the table.
void registerDeployJob(JobTable& table) {
    table.add(OpEnum::DO_DEPLOY, deployjob::deploy);
}

} // namespace kyt
