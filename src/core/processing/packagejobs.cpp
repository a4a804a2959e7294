/*
 * Carries out the per-package jobs and registers each under its OpEnum in a JobTable, with the
 * install and copy jobs registered twice through lambdas that fix their bool. Each job logs a
 * banner, checks what it needs (settings, a loaded package, an existing or missing package file),
 * builds a command and runs it through the engine's _processAction, and turns the optional output
 * into JobData with outputData. Results travel through the engine's shared state: set_result, ret
 * and retmsg, and the ssh user and password that setRightsOn may switch to root. The copy jobs
 * first copy a local file to the server and run nothing when that copy fails. Import ends by
 * running the DO_SETRIGHTS job on the folder it extracted into.
 */
#include "packagejobs.h"

#include "confighandler.h"
#include "constants.h"
#include "datadefinition.h"
#include "jobtable.h"
#include "runners.h"
#include "tools.h"
#include "veskprocessing.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kyt {

namespace packagejobs {

namespace {

// Provides tr() under the VeskProcessing translation context, so these texts are looked up among
// that context's translations.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

// Throws instead of returning null, so a job stops before it reads any setting when
// ConfigHandler::cfg() has none.
const ConfigHandler& config() {
    const ConfigHandler* c = ConfigHandler::cfg();
    if (!c)
        throw std::logic_error("package job run before the settings were loaded");
    return *c;
}

// Same rule for the loaded package: jobs that need control data throw a logic_error before
// touching it.
ControlFileData& requireControl(VeskProcessing& p) {
    if (!p.control())
        throw std::logic_error("package job run without a loaded package");
    return *p.control();
}

// The package counts as built when a file named packagename exists in projectfolder on this
// machine; build skips on it and install refuses without it.
bool packageFileExists(const ControlFileData& c) {
    return QFileInfo::exists(Helper::concat_path_native(c.projectfolder(), c.packagename()));
}

// A WorkingDirectoryError supplies its own description; any other exception's what() text is read
// in the local 8-bit encoding.
QString describe(const std::exception& e) {
    if (const auto* wd = dynamic_cast<const WorkingDirectoryError*>(&e))
        return wd->description();
    return QString::fromLocal8Bit(e.what());
}

// The copy's own error is logged by copyToRemote.
void copyFailed(VeskProcessing& p, const QString& file, const QString& dest) {
    p.failConnection(QStringLiteral("The file was not copied, nothing is run: ") + file +
                         QStringLiteral(" --> ") + dest,
                     QStringLiteral("Could not copy file to remote destination."));
}

// An existing package file is never overwritten: the job ends with RET_PEXISTS as a warning and an
// empty list; otherwise the configured build command runs through the shell.
JobData build(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("BUILD"));
    const ControlFileData& c = requireControl(p);
    if (packageFileExists(c)) {
        VeskProcessing::logger().ssh(QStringLiteral("Package already build."));
        VeskProcessing::logger().warning(QStringLiteral("Set return code to RET_PEXISTS"));
        p.set_result(RET_PEXISTS, MsgEnum::MS_WARN,
                     VeskProcessingTexts::tr("Package has been build before. It will not be overwritten!"));
        return EmptyList{};
    }
    return outputData(p._processAction(VeskProcessing::shellCommand(config().buildcommand()),
                                       OpEnum::DO_BUILD, RET_PBUILD));
}

// setup picks the banner, return code, log text, command template and OpEnum; a missing package
// file ends the job with an error result and an empty list before any command is built.
JobData install(VeskProcessing& p, const JobOptions& o, bool setup) {
    p.logBanner(setup ? QStringLiteral("INSTALLSETUP") : QStringLiteral("INSTALL"));
    const ControlFileData& c = requireControl(p);
    const int code = setup ? RET_PINSTSETUP : RET_PINSTALL;
    if (!packageFileExists(c)) {
        if (setup) {
            VeskProcessing::logger().ssh(QStringLiteral("Package not available."));
            VeskProcessing::logger().warning(QStringLiteral("Set return code to RET_PINSTSETUP"));
        } else {
            VeskProcessing::logger().ssh(QStringLiteral("Package not available: ") + c.local_package_path());
            VeskProcessing::logger().warning(QStringLiteral("Set return code to RET_PINSTALL"));
        }
        p.set_result(code, MsgEnum::MS_ERR, VeskProcessingTexts::tr("Package file could not be found!"));
        return EmptyList{};
    }
    const QStringList cmd =
        setup ? depotCommand(p, KYT_INSTSETUP, config().instsetupcommand(), o, c.packagename())
              : depotCommand(p, KYT_INSTALL, config().installcommand(), o, c.packagename());
    return outputData(p._processAction(cmd, setup ? OpEnum::DO_INSTSETUP : OpEnum::DO_INSTALL, code));
}

// Unlike install, the argument passed to the depot command is the package's id, not its file name.
JobData uninstall(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("UNINSTALL"));
    const ControlFileData& c = requireControl(p);
    return outputData(p._processAction(depotCommand(p, KYT_UNINSTALL, config().uninstallcommand(), o, c.id()),
                                       OpEnum::DO_UNINSTALL, RET_PUNINSTALL));
}

JobData setRights(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("SET RIGHTS"));
    // A non-empty package option wins, and only otherwise is a loaded package required; import
    // relies on this to set rights on a folder it names itself.
    const QString path = o.package && !o.package->isEmpty() ? *o.package : requireControl(p).path_on_server();
    return outputData(setRightsOn(p, path, OpEnum::DO_SETRIGHTS));
}

// Quick install and upload of a local package file: copied to /tmp, then installed or
// uploaded from there.
JobData copyAndInstall(VeskProcessing& p, const JobOptions& o, bool upload) {
    p.logBanner(upload ? QStringLiteral("UPLOAD") : QStringLiteral("QUICKINSTALL"));
    // Without a packagefile option the file name is empty; the destination keeps only the file's
    // name, placed under UNIX_TMP_PATH.
    const QString file = o.packagefile.value_or(QString());
    const QString dest = UNIX_TMP_PATH + QLatin1Char('/') + Helper::get_file_from_path(file);
    std::optional<QString> out;
    try {
        VeskProcessing::logger().ssh(QStringLiteral("Copy file: ") + file + QStringLiteral(" --> ") + dest);
        // A file of that name already on the server may be an earlier one or another
        // user's: nothing is installed unless this copy arrived.
        if (!p.copyToRemote(file, dest)) {
            copyFailed(p, file, dest);
            return AbsentOutput{};
        }
        const QStringList cmd = upload ? depotCommand(p, KYT_UPLOAD, config().uploadcommand(), o, dest)
                                       : depotCommand(p, KYT_INSTALL, config().installcommand(), o, dest);
        out = p._processAction(cmd, upload ? OpEnum::DO_UPLOAD : OpEnum::DO_QUICKINST,
                               upload ? RET_PUPLOAD : RET_PINSTALL);
    } catch (const std::exception& e) {
        p.failConnection(describe(e), QStringLiteral("Could not copy file to remote destination."));
    }
    return outputData(out);
}

JobData quickUninstall(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("QUICK UNINSTALL"));
    // Products are uninstalled in list order, and data keeps only the output of the last one run.
    const QStringList products = o.productlist.value_or(QStringList());
    JobData data = EmptyList{};
    for (int i = 0; i < products.size(); ++i) {
        const QString& id = products.at(i);
        VeskProcessing::logger().sshinfo(QStringLiteral("Current selection: ") + id);
        // Recorded before the run so the stop message is composed once, at the product whose own
        // run set RET_PUNINSTALL, and not again for later products while that code stands.
        const bool before = p.ret() == RET_OK;
        data = outputData(p._processAction(depotCommand(p, KYT_UNINSTALL, config().uninstallcommand(), o, id),
                                           OpEnum::DO_QUICKUNINST, RET_PUNINSTALL));
        // The engine runs none of the rest: the tool's failure names what failed and what
        // was left alone (a connection failure keeps its own message).
        if (before && p.ret() == RET_PUNINSTALL) {
            QString text = p.retmsg() + QLatin1Char('\n') +
                           VeskProcessingTexts::tr("Product %1 was not uninstalled.").arg(id);
            // For products [a, b, c] failing at i = 1: skipped = mid(2) = [c] and done = mid(0, 1)
            // = [a], so the text adds "Product b was not uninstalled.", "Not attempted: c" and
            // "Uninstalled before: a".
            const QStringList skipped = products.mid(i + 1);
            if (!skipped.isEmpty())
                text += QLatin1Char('\n') +
                        VeskProcessingTexts::tr("Not attempted: %1").arg(skipped.join(QStringLiteral(", ")));
            const QStringList done = products.mid(0, i);
            if (!done.isEmpty())
                text +=
                    QLatin1Char('\n') +
                    VeskProcessingTexts::tr("Uninstalled before: %1").arg(done.join(QStringLiteral(", ")));
            VeskProcessing::logger().error(QStringLiteral("Quick uninstall stopped at ") + id +
                                           QStringLiteral("; not attempted: ") +
                                           skipped.join(QStringLiteral(", ")));
            // Keeps the code and type the failed run set and replaces only the message.
            p.set_result(p.ret(), p.rettype(), text);
        }
    }
    return data;
}

JobData import(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("IMPORT"));
    const QString file = o.packagefile.value_or(QString());
    const QString name = Helper::get_file_from_path(file);
    // The product is the name before its last underscore, e.g. "foo_bar_1.2.zip" gives "foo_bar";
    // a name without one is used whole. It names the folder whose rights are set afterwards.
    const int underscore = name.lastIndexOf(QLatin1Char('_'));
    const QString product = underscore >= 0 ? name.left(underscore) : name;
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const auto [folder, dest] = importDestination(config().dev_dir(), name, windows);
    VeskProcessing::logger().debug(QStringLiteral("Dest. folder: ") + folder);
    VeskProcessing::logger().debug(QStringLiteral("Dest. file: ") + dest);
    std::optional<QString> out;
    try {
        emit p.progressChanged(VeskProcessingTexts::tr("Copying file to:") + QLatin1Char(' ') + dest);
        VeskProcessing::logger().ssh(QStringLiteral("Copy file: ") + file + QStringLiteral(" --> ") + dest);
        if (!p.copyToRemote(file, dest)) {
            copyFailed(p, file, dest);
            return AbsentOutput{};
        }
        emit p.progressChanged(VeskProcessingTexts::tr("Extracting..."));
        // "&&": a folder that cannot be entered must not extract into the login directory.
        out = p._processAction(VeskProcessing::shellCommand(QStringLiteral("cd ") + shell_quote(folder) +
                                                            QStringLiteral(" && ") + KYT_EXTRACT +
                                                            QLatin1Char(' ') + shell_quote(dest)),
                               OpEnum::DO_IMPORT, RET_SSHCMDERR, false);
    } catch (const std::exception& e) {
        p.failConnection(describe(e), QStringLiteral("Could not copy file to remote destination."));
        // Returns before the rights step, so no rights are set after a copy or extract that threw.
        return outputData(out);
    }
    const QString target = folder + QLatin1Char('/') + product;
    VeskProcessing::logger().ssh(QStringLiteral("Setting right after decompression: ") + target);
    JobOptions rights;
    rights.package = target;
    // Runs the set-rights job with package set, so setRights uses this folder instead of the
    // loaded package's path.
    p.run(OpEnum::DO_SETRIGHTS, rights);
    return outputData(out);
}

} // namespace

// Any use_depot_funcs value other than exactly "False" uses the template. For example, template
// "inst" with depot "srv2" and arg "pkg" yields splitCommand("inst") followed by KYT_DEPOT_SWITCH,
// "srv2", "pkg"; arg is always appended as one last element.
QStringList depotCommand(const VeskProcessing& engine, const QString& templ, const QString& setting,
                         const JobOptions& options, const QString& arg) {
    QStringList cmd;
    if (config().use_depot_funcs() == QLatin1String("False")) {
        cmd = VeskProcessing::splitCommand(setting);
    } else {
        const QString depot = options.depot && *options.depot ? **options.depot : engine.server();
        cmd = VeskProcessing::splitCommand(templ);
        if (depot != QLatin1String("NO_REPO"))
            cmd << KYT_DEPOT_SWITCH << depot;
    }
    cmd << arg;
    return cmd;
}

// When age is not "True" the engine's ssh user and password are switched to root before the
// command runs, and that change is left in place afterwards.
std::optional<QString> setRightsOn(VeskProcessing& p, const QString& path, OpEnum action) {
    const ConfigHandler& cfg = config();
    QString text;
    std::optional<QString> input;
    if (cfg.age() == QLatin1String("True")) {
        text = KYT_SETRIGHTS_SUDO + QLatin1Char(' ') + shell_quote(path);
        if (cfg.sudo() == QLatin1String("True")) {
            // The password reaches sudo on standard input, never in the command text.
            text = QStringLiteral("sudo -S ") + text;
            // Registered with the engine as a secret before the command runs.
            input = cfg.vesk_pass();
            p.add_secret(*input);
        } else {
            text = QStringLiteral("sudo ") + text;
        }
    } else {
        p.set_sshuser(QStringLiteral("root"));
        p.set_sshpass(cfg.root_pass());
        text = KYT_SETRIGHTS_NOSUDO + QLatin1Char(' ') + shell_quote(path);
    }
    const std::optional<QString> out =
        p._processAction(VeskProcessing::shellCommand(text), action, RET_SSHCMDERR, false, input);
    // sudo's refusal matches no error text and the tool never ran: the exit status and
    // sudo's own messages tell.
    if (out && cfg.age() == QLatin1String("True") && p.last_exit_status() != 0 &&
        sudoRefused(p.last_output() + QLatin1Char('\n') + p.last_errors())) {
        const bool withPassword = cfg.sudo() == QLatin1String("True");
        VeskProcessing::logger().error(withPassword ? QStringLiteral("sudo refused the password")
                                                    : QStringLiteral("sudo asked for a password"));
        VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
        p.set_result(
            RET_SSHCMDERR, MsgEnum::MS_ERR,
            withPassword
                ? VeskProcessingTexts::tr(
                      "The sudo password was refused by the server. The rights were not set. "
                      "See Log for details.")
                : VeskProcessingTexts::tr("sudo on the server asks for a password. The rights were not set. "
                                          "See Log for details."));
    }
    return out;
}

// A plain, case-sensitive substring test: one of these texts anywhere in the output is enough.
bool sudoRefused(const QString& output) {
    static const QLatin1String texts[] = {
        QLatin1String("incorrect password attempt"), QLatin1String("Sorry, try again."),
        QLatin1String("sudo: no password was provided"), QLatin1String("sudo: a password is required"),
        QLatin1String("sudo: a terminal is required")};
    return std::any_of(std::begin(texts), std::end(texts),
                       [&output](QLatin1String t) { return output.contains(t); });
}

// On Windows the first three characters of devDir are dropped and backslashes turned into slashes:
// "D:\dev\pkgs" gives folder DEV_BASE + "/dev/pkgs". Otherwise devDir is the folder as given and
// the file is joined with concat_path_native.
std::pair<QString, QString> importDestination(const QString& devDir, const QString& fileName, bool windows) {
    if (windows) {
        QString rest = devDir.mid(3);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString folder = DEV_BASE + QLatin1Char('/') + rest;
        return {folder, folder + QLatin1Char('/') + fileName};
    }
    return {devDir, Helper::concat_path_native(devDir, fileName)};
}

} // namespace packagejobs

void registerPackageJobs(JobTable& table) {
    using namespace packagejobs;
    table.add(OpEnum::DO_BUILD, build);
    table.add(OpEnum::DO_INSTALL,
              [](VeskProcessing& p, const JobOptions& o) { return install(p, o, false); });
    table.add(OpEnum::DO_INSTSETUP,
              [](VeskProcessing& p, const JobOptions& o) { return install(p, o, true); });
    table.add(OpEnum::DO_UNINSTALL, uninstall);
    table.add(OpEnum::DO_SETRIGHTS, setRights);
    table.add(OpEnum::DO_QUICKINST,
              [](VeskProcessing& p, const JobOptions& o) { return copyAndInstall(p, o, false); });
    table.add(OpEnum::DO_UPLOAD,
              [](VeskProcessing& p, const JobOptions& o) { return copyAndInstall(p, o, true); });
    table.add(OpEnum::DO_QUICKUNINST, quickUninstall);
    table.add(OpEnum::DO_IMPORT, import);
}

} // namespace kyt
