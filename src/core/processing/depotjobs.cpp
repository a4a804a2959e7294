/*
 * Runs the depot maintenance jobs and enters them in the job table under their kinds. Each job
 * logs a banner, checks its options, runs shell commands through the engine's _processAction and
 * turns the standard output into job data with outputData. On failure a job records a return code
 * and message on the engine with set_result and returns AbsentOutput or EmptyList. Unlocking takes
 * several steps per product, in this order: the update file is created empty, unlockCommand fills
 * it, its standard error and exit status are checked, and then the update method reads the file.
 * The repository jobs first check every package stem with isPackageStem.
 */
#include "depotjobs.h"

#include "constants.h"
#include "jobtable.h"
#include "packagejobs.h"
#include "queryjobs.h"
#include "runners.h"
#include "veskprocessing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace kyt {

namespace depotjobs {

namespace {

// Gives this file a tr() in the VeskProcessing translation context, so its messages share one
// translation context with the engine.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

// Works through the products in list order and stops at the first failure, so the products after
// it stay locked. The data is the update output of the last product handled: EmptyList for an
// absent or empty list, AbsentOutput after a failed step, and EmptyList after an exception.
JobData unlockProducts(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("UNLOCK PRODUCT(S)"));
    // The same depot id goes into the filter for every product.
    const QString depot = queryjobs::depotOrServer(p, o);
    // Stays EmptyList when no product is processed.
    JobData data = EmptyList{};
    try {
        for (const QString& product : o.productlist.value_or(QStringList())) {
            VeskProcessing::logger().sshinfo(QStringLiteral("Current selection: ") + product);
            // The objects travel through a fixed name in the shared /tmp: this job creates
            // the file itself (a stale one of its own is replaced; one of anybody else, or
            // a link, stops the job), so the second step reads only what the first wrote.
            QBuffer empty;
            // An empty buffer opened for reading makes copyToRemote write zero bytes, so the step
            // only creates the file, with mode 0600 (read and write for its owner only).
            empty.open(QIODevice::ReadOnly);
            if (!p.copyToRemote(empty, kUpdateObjectsFile, 0600)) {
                VeskProcessing::logger().error(QStringLiteral("Set return code to RET_PUNLOCK"));
                p.set_result(
                    RET_PUNLOCK, MsgEnum::MS_ERR,
                    VeskProcessingTexts::tr(
                        "The file %1 could not be created on the server. Nothing was unlocked. See Log "
                        "for details.")
                        .arg(kUpdateObjectsFile));
                data = AbsentOutput{};
                break;
            }
            // An absent result means the command did not run; it is checked together with the
            // engine's return code.
            const std::optional<QString> written =
                p._processAction(VeskProcessing::shellCommand(unlockCommand(product, depot)),
                                 OpEnum::DO_UNLOCKPRODUCTS, RET_PUNLOCK, false);
            if (!written || p.ret() != RET_OK) {
                data = AbsentOutput{};
                break;
            }
            // The read failed without an error text: the file holds no objects, and an
            // update from it would report success while nothing was unlocked.
            if (const std::optional<int> status = unlockReadFailure(p.last_errors())) {
                VeskProcessing::logger().error(QStringLiteral("The objects of ") + product +
                                               QStringLiteral(" could not be read, exit status ") +
                                               QString::number(*status));
                VeskProcessing::logger().error(QStringLiteral("Set return code to RET_PUNLOCK"));
                p.set_result(
                    RET_PUNLOCK, MsgEnum::MS_ERR,
                    VeskProcessingTexts::tr("The objects of product %1 could not be read on the server "
                                            "(exit status %2). Nothing more was unlocked. See Log for "
                                            "details.")
                        .arg(product)
                        .arg(*status));
                data = AbsentOutput{};
                break;
            }
            // The pipeline's exit status is that of the write, so a nonzero status means the
            // update file was not filled.
            if (p.last_exit_status() != 0) {
                VeskProcessing::logger().error(QStringLiteral("The objects were not written to ") +
                                               kUpdateObjectsFile + QStringLiteral(", exit status ") +
                                               QString::number(p.last_exit_status()));
                VeskProcessing::logger().error(QStringLiteral("Set return code to RET_PUNLOCK"));
                p.set_result(RET_PUNLOCK, MsgEnum::MS_ERR,
                             VeskProcessingTexts::tr(
                                 "The product objects could not be written to %1 on the server. Nothing was "
                                 "unlocked. See Log for details.")
                                 .arg(kUpdateObjectsFile));
                data = AbsentOutput{};
                break;
            }
            // This overwrites data on every pass, so only the last product's update output is
            // returned.
            data = outputData(p._processAction(VeskProcessing::shellCommand(KYT_METHOD_UPDATEOBJECTS),
                                               OpEnum::DO_UNLOCKPRODUCTS, RET_PUNLOCK, false));
            // The engine runs nothing more after a failure; the rest stays locked.
            if (p.ret() != RET_OK)
                break;
        }
    } catch (const std::exception& e) {
        // The exception text goes through _obscurepass before it is logged.
        VeskProcessing::logger().error(QStringLiteral("Unlocking stopped: ") +
                                       p._obscurepass(QString::fromLocal8Bit(e.what())));
        p.set_result(RET_PUNLOCK, MsgEnum::MS_ERR,
                     VeskProcessingTexts::tr("Error during command execution. Check Log for details."));
        // An exception discards the data of products that were already unlocked.
        return EmptyList{};
    }
    return data;
}

// Checks every stem before anything runs: the repository commands expand them unquoted.
bool checkStems(VeskProcessing& p, const QStringList& stems) {
    // find_if stops at the first invalid stem, so only that one is logged, even when several are
    // invalid.
    const auto bad =
        std::find_if(stems.cbegin(), stems.cend(), [](const QString& s) { return !isPackageStem(s); });
    if (bad == stems.cend())
        return true;
    VeskProcessing::logger().error(QStringLiteral("Invalid package name, nothing done: ") + *bad);
    VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
    p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                 VeskProcessingTexts::tr("Invalid package name. See Log for details."));
    return false;
}

// An absent or empty package list returns EmptyList without setting a result. An invalid stem
// returns EmptyList with RET_SSHCMDERR set before any command runs.
JobData generateMd5(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("GENERATE MD5 CHECKSUMS"));
    const QStringList stems = o.packages.value_or(QStringList());
    if (stems.isEmpty() || !checkStems(p, stems))
        return EmptyList{};
    // md5sum must be there; its complaint about the option is expected.
    if (!p._processAction(KYT_PRECHECK_MD5, OpEnum::DO_GENMD5, RET_SSHCMDERR, false))
        return AbsentOutput{};
    // The stems reach the checksum command only through the PACKETS variable set by
    // packetsCommand.
    return outputData(p._processAction(VeskProcessing::shellCommand(packetsCommand(stems, KYT_CALC_MD5)),
                                       OpEnum::DO_GENMD5, RET_SSHCMDERR, false));
}

// Follows the same checks as generateMd5: nothing runs for an empty list or for any invalid stem.
JobData deleteFromRepo(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("DELETE FILE(S) FROM REPOSITORY"));
    const QStringList stems = o.packages.value_or(QStringList());
    if (stems.isEmpty() || !checkStems(p, stems))
        return EmptyList{};
    return outputData(
        p._processAction(VeskProcessing::shellCommand(packetsCommand(stems, KYT_DEPOT_FILE_REMOVE)),
                         OpEnum::DO_DELETEFILEFROMREPO, RET_SSHCMDERR, false));
}

JobData setRightsOnRepo(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("SET RIGHTS ON REPO"));
    // The job options are not used: the rights are always set on REPO_PATH.
    return outputData(packagejobs::setRightsOn(p, REPO_PATH, OpEnum::DO_SETRIGHTS_REPO));
}

// First asks for the process ids of a running updater. Empty output starts the updater, and any
// ids refuse the job with RET_PRODUPDRUN.
JobData productUpdater(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("START VESK PRODUCT UPDATER"));
    const std::optional<QString> pids = p._processAction(VeskProcessing::shellCommand(KYT_GETPRODUPD_PID),
                                                         OpEnum::DO_PRODUPDATER, RET_PRODUPDRUN, false);
    // When the query did not run or failed, its output is passed on as it stands and nothing is
    // started.
    if (!pids || p.ret() != RET_OK)
        return outputData(pids);
    // Trimming makes output of only blanks or line breaks count as no running updater.
    if (pids->trimmed().isEmpty())
        return outputData(p._processAction(VeskProcessing::shellCommand(KYT_PROD_UPDATER),
                                           OpEnum::DO_PRODUPDATER, RET_PRODUPDRUN, false));
    VeskProcessing::logger().warning(QStringLiteral("Package updater running, process id(s): ") +
                                     pids->trimmed());
    p.set_result(RET_PRODUPDRUN, MsgEnum::MS_ERR,
                 VeskProcessingTexts::tr("vesk package update process already running."));
    // On refusal the ids are still returned as the job data, together with the error result.
    return *pids;
}

// Both levels of the depot option must be present. An empty id returns EmptyList and unregisters
// nothing.
JobData unregisterDepot(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("UNREGISTER DEPOT AT CONFIG SERVER"));
    // The outer optional says the option was given, the inner one that it has a value; either one
    // missing gives an empty id.
    const QString depot = o.depot && *o.depot ? **o.depot : QString();
    if (depot.isEmpty())
        return EmptyList{};
    // The id stays one argument whatever it holds.
    return outputData(p._processAction(VeskProcessing::splitCommand(KYT_METHOD_UNREGISTERDEPOT) << depot,
                                       OpEnum::DO_UNREGISTERDEPOT, RET_SSHCMDERR, false));
}

// Logged in with the user and password given for this job (alt_user, alt_pass).
JobData shutdownDepot(VeskProcessing& p, bool reboot) {
    // One function serves both actions; reboot chooses the command, the banner and the kind passed
    // to the engine.
    p.logBanner(reboot ? QStringLiteral("REBOOT DEPOT") : QStringLiteral("POWEROFF DEPOT"));
    const std::optional<QString> out =
        p._processAction(reboot ? KYT_REBOOT : KYT_POWEROFF, reboot ? OpEnum::DO_REBOOT : OpEnum::DO_POWEROFF,
                         RET_SSHCMDERR, false);
    // shutdown refuses (no right to, or logind says no) with an exit status and texts
    // that match no error text.
    if (out && p.ret() == RET_OK && p.last_exit_status() != 0) {
        // The failure is recorded only when the command ran and the engine had reported no error,
        // so an earlier error code is not overwritten.
        VeskProcessing::logger().error(QStringLiteral("shutdown ended with exit status ") +
                                       QString::number(p.last_exit_status()));
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(
            RET_SSHCMDERR, MsgEnum::MS_ERR,
            VeskProcessingTexts::tr("The server refused to shut down or restart. See Log for details."));
    }
    // The command's output is returned even when the server refused.
    return outputData(out);
}

} // namespace

// For product "p" and depot "d" the filter is {"productId":"p", "depotId":"d"}, with both values
// passed through jsonStringContent and the whole filter shell-quoted as one argument. When the get
// command fails, the echo inside the braces writes the marker and its exit status ($? expanded by
// the remote shell) to standard error, so the status stays out of the data stream. The unlock
// method text follows directly after the closing brace.
QString unlockCommand(const QString& product, const QString& depot) {
    const QString filter = QStringLiteral("{\"productId\":\"") + queryjobs::jsonStringContent(product) +
                           QStringLiteral("\", \"depotId\":\"") + queryjobs::jsonStringContent(depot) +
                           QStringLiteral("\"}");
    return QStringLiteral("{ ") + KYT_METHOD_GETLOCKEDPRODUCTS + QLatin1Char(' ') + shell_quote(filter) +
           QStringLiteral(" || echo \"") + kUnlockReadMarker + QStringLiteral(" $?\" >&2; }") +
           KYT_METHOD_UNLOCKPRODUCTS;
}

// The marker must start the text or follow a CR or LF, then one space and digits, then optional
// blanks up to the end or a line break. For example, "warn\nkyt-unlock-read-status 2\n" gives 2.
// Only the first match counts.
std::optional<int> unlockReadFailure(const QString& errorOutput) {
    static const QRegularExpression line(QStringLiteral("(?:^|[\\r\\n])") + kUnlockReadMarker +
                                         QStringLiteral(" ([0-9]+)\\s*(?:$|[\\r\\n])"));
    const QRegularExpressionMatch m = line.match(errorOutput);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// Accepts only ASCII letters, digits and the listed punctuation. For example, "foo_1.0-2" passes,
// while "foo bar", "a/b", "x*" and the empty text fail, as does any non-ASCII character.
bool isPackageStem(const QString& stem) {
    if (stem.isEmpty())
        return false;
    return std::all_of(stem.cbegin(), stem.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
               u == '_' || u == '-' || u == '+' || u == '~' || u == '%' || u == '=' || u == ':' || u == ',';
    });
}

// The stems ["a_1-1", "b_2-1"] become the one quoted value "a_1-1 b_2-1". The command splits it on
// blanks when it expands PACKETS unquoted, which is why stems may not contain blanks.
QString packetsCommand(const QStringList& stems, const QString& command) {
    return QStringLiteral("PACKETS=") + shell_quote(stems.join(QLatin1Char(' '))) + QStringLiteral("; ") +
           command;
}

} // namespace depotjobs

// add inserts by kind, so registering a kind a second time replaces the earlier job.
void registerDepotJobs(JobTable& table) {
    using namespace depotjobs;
    table.add(OpEnum::DO_UNLOCKPRODUCTS, unlockProducts);
    table.add(OpEnum::DO_GENMD5, generateMd5);
    table.add(OpEnum::DO_DELETEFILEFROMREPO, deleteFromRepo);
    table.add(OpEnum::DO_SETRIGHTS_REPO, setRightsOnRepo);
    table.add(OpEnum::DO_PRODUPDATER, productUpdater);
    table.add(OpEnum::DO_UNREGISTERDEPOT, unregisterDepot);
    // Reboot and power-off share shutdownDepot; their lambdas ignore the options and fix only the
    // action.
    table.add(OpEnum::DO_REBOOT, [](VeskProcessing& p, const JobOptions&) { return shutdownDepot(p, true); });
    table.add(OpEnum::DO_POWEROFF,
              [](VeskProcessing& p, const JobOptions&) { return shutdownDepot(p, false); });
}

} // namespace kyt
