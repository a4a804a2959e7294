/*
 * Drives one package project: it creates, loads and saves the project's control data through a
 * ControlFileData child, adds changelog and dependency entries, and sends server jobs to a
 * VeskProcessing engine that is built anew for each job. The control data's loaded and saved
 * signals are connected directly, so m_dataLoaded and m_dataSaved hold the outcome as soon as
 * load_data or save_data returns. Job methods fill JobOptions and go through _do, which sets the
 * global EXITCODE and shows the result; query results are cached in static members shared by every
 * controller. run_command_line chains load, check, rights, build and package action, and stops at
 * the first EXITCODE that is not RET_OK.
 */
#include "base.h"

#include "changelog.h"
#include "clock.h"
#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "processing/queryjobs.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kyt {

namespace {
// Texts of the project controller share one translation context.
struct BaseControllerTexts {
    // Gives the struct a static tr with the context "baseController", so the free functions below
    // can translate too; a few texts further down use "mainController", "BaseController" or
    // "PackageCheck" through QCoreApplication::translate instead.
    Q_DECLARE_TR_FUNCTIONS(baseController)
};
// Dereferences the shared settings object without a check, so every call in this file needs
// ConfigHandler::cfg() to be set up already.
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
// The reason of a failure below its message, as text (msgbox expands "@" and shows rich text).
QString messageDetail(const QString& reason) {
    // An empty reason gives an empty detail, so the box shows only its headline with no separator
    // after it.
    if (reason.isEmpty())
        return QString();
    // The reason goes after "@@" as rich text: it is HTML-escaped, and each "@" becomes an entity
    // so msgbox does not expand it, e.g. "a@b" is shown as typed.
    return QStringLiteral("@@") + reason.toHtmlEscaped().replace(QLatin1Char('@'), QStringLiteral("&#64;"));
}
} // namespace

// The control data is created with this object as its parent, so it is deleted with the
// controller.
BaseController::BaseController(const CommandLineArgs& args, QObject* parent)
    : QObject(parent)
    , m_args(args)
    , m_controlData(new ControlFileData(QStringLiteral("new_product"), this)) {
    // A direct connection runs the lambda inside the emitting call, so m_dataLoaded is already set
    // when load_data returns and load_backend reads it on the next line; a queued connection would
    // leave it unset at that point.
    connect(
        m_controlData, &ControlFileData::dataLoaded, this,
        [this](bool loaded) {
            m_dataLoaded = loaded;
            logger().debug(QStringLiteral("Retrieved backend data loaded status: ") +
                           (loaded ? QStringLiteral("True") : QStringLiteral("False")));
        },
        Qt::DirectConnection);
    // Direct for the same reason: save_backend and do_build test m_dataSaved right after save_data
    // returns.
    connect(
        m_controlData, &ControlFileData::dataSaved, this,
        [this](bool saved) {
            m_dataSaved = saved;
            logger().debug(QStringLiteral("Retrieved backend data saved status: ") +
                           (saved ? QStringLiteral("True") : QStringLiteral("False")));
        },
        Qt::DirectConnection);
}

BaseController::~BaseController() = default;

// ---- Project ------------------------------------------------------------------------------

void BaseController::create_project_paths(const QString& base) {
    // mkpath also creates missing parent folders and succeeds when a folder already exists; the
    // first failure throws and leaves the folders made before it in place.
    for (const QString& folder : BASE_FOLDERS) {
        const QString path = Helper::concat_path_native(base, folder);
        if (!QDir().mkpath(path))
            throw std::runtime_error(QString(QStringLiteral("Cannot create folder ") + path).toStdString());
    }
}

// Every failure along the way, whether folders, init, changelog or save, is logged, shown and
// undone with reset_backend, and then rethrown so the caller still sees it.
void BaseController::create_backend(const QString& project_folder) {
    try {
        create_project_paths(project_folder);
        // The project name is the last path component: cleanPath drops a trailing separator and
        // spaces become underscores, so "/dev/My Tool/" gives "My_Tool".
        QString name = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(project_folder))).fileName();
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        m_controlData->init_data(name);
        m_controlData->set_projectfolder(project_folder);
        add_changelog_entry(QStringLiteral("Project created with vesk Crate Forge ") + PROGRAM_VERSION);
        // save_backend reports its own failures through m_dataSaved and EXITCODE rather than by
        // throwing, so the catch here handles only thrown errors.
        save_backend();
    } catch (...) {
        logger().error(QStringLiteral("Initial backend data could not be created/loaded."));
        msgbox(BaseControllerTexts::tr("Project could not be created!"), MsgEnum::MS_ERR);
        reset_backend();
        throw;
    }
}

// The project name is relative to the configured dev_dir. On success m_dataLoaded is true; on
// failure EXITCODE becomes RET_EOPEN and the control data goes back to defaults. Exceptions other
// than ValidationError pass on to the caller.
void BaseController::load_backend(const QString& project_name) {
    logger().info(QStringLiteral("Load project: ") + project_name);
    // Reset so that a result left from an earlier load cannot count: only the dataLoaded signal of
    // this load_data can make it true.
    m_dataLoaded.reset();
    const QString folder = Helper::concat_path_native(cfg().dev_dir(), project_name);
    // This path (folder/VESK/control) is used only in messages; load_data gets the package folder.
    const QString file = Helper::concat_path_native(
        Helper::concat_path_native(folder, QStringLiteral("VESK")), QStringLiteral("control"));
    QString reason;
    try {
        m_controlData->load_data(folder);
        // Anything but true counts as failure, including the reset state when load_data sent no
        // signal at all.
        if (m_dataLoaded != true) {
            reason = m_controlData->load_error();
            logger().error(QStringLiteral("Control file could not be read: ") + file + QStringLiteral(": ") +
                           reason);
        }
    } catch (const ValidationError& e) {
        // A value of the file that its field refuses: a load error like an unreadable file.
        reason = e.message();
        logger().error(QStringLiteral("Rejected value in control file ") + file + QStringLiteral(": ") +
                       reason);
    }
    // isNull rather than isEmpty, so a ValidationError with an empty message still marks the load
    // as failed even if no signal arrived.
    if (!reason.isNull() || m_dataLoaded != true) {
        // A file-encoding finding is logged in addition, as a likelier cause than the bare load
        // error.
        if (const std::optional<CheckFinding> encoding = packagecheck::encodingProblem(folder))
            logger().error(encoding->message);
        logger().error(QStringLiteral("Backend data could not be loaded."));
        logger().debug(QStringLiteral("Set exitcode RET_EOPEN"));
        EXITCODE = RET_EOPEN;
        // Nothing read so far stays bound to the package's folder: a save now would write
        // defaults or half a package over its control file.
        m_controlData->init_data();
        // Set after init_data, so callers such as load_for_check read a definite false once this
        // returns.
        m_dataLoaded = false;
        // The detail shows "file: reason" below the headline.
        msgbox(BaseControllerTexts::tr("Project could not be loaded!") +
                   messageDetail(file + QStringLiteral(": ") + reason),
               MsgEnum::MS_ERR);
    } else {
        logger().info(QStringLiteral("Backend data loaded"));
        msgbox(BaseControllerTexts::tr("Project loaded successfully!"), MsgEnum::MS_STAT);
    }
}

// Without a GUI the fixed text is used at once. Otherwise a cancelled dialog or an accepted empty
// text asks again; the loop ends only with accepted non-empty text, or when msgbox reports that it
// could not ask.
QString BaseController::askComment(const QString& prompt, const QString& automatic) {
    if (m_args.nogui)
        return automatic;
    for (;;) {
        // A comment typed for a save that then failed is offered again.
        const MsgAnswer answer = msgbox(prompt, MsgEnum::MS_QUEST_PHRASE, nullptr, m_unusedComment);
        if (!answer.answered)
            return automatic; // a controller that cannot ask (no window) gets the fixed text
        if (answer.accepted && !answer.text.isEmpty())
            return answer.text;
    }
}

// Returns false when the changelog refuses the entry; save_failed has then already set RET_BSAVE
// and shown the reason, and callers stop their save or build.
bool BaseController::add_comment_entry(const QString& label, const QString& comment) {
    try {
        add_changelog_entry(label + comment);
    } catch (const ValidationError& e) {
        // Only typed comments are kept for the next prompt; on the command line the comment is the
        // fixed automatic text.
        if (!m_args.nogui)
            m_unusedComment = comment;
        save_failed(BaseControllerTexts::tr("The changelog entry could not be added: %1").arg(e.message()));
        return false;
    }
    // A comment that was used is dropped, so the next prompt starts empty.
    m_unusedComment.clear();
    return true;
}

// The one failure path for saves: it logs, marks m_dataSaved false, shows the box and sets
// EXITCODE to RET_BSAVE. An empty reason logs "Backend data could not be saved" with no colon and
// shows no detail.
void BaseController::save_failed(const QString& reason) {
    logger().error(QStringLiteral("Backend data could not be saved") +
                   (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    m_dataSaved = false;
    msgbox(BaseControllerTexts::tr("Project could not be saved successfully!") + messageDetail(reason),
           MsgEnum::MS_ERR);
    EXITCODE = RET_BSAVE;
}

void BaseController::save_backend() {
    m_dataSaved.reset();
    // Settings are compared with the exact text "True", so any other spelling such as "true" or
    // "1" turns the save comment off.
    if (cfg().chlog_on_save() == QLatin1String("True")) {
        const QString comment = askComment(BaseControllerTexts::tr("Please enter a short comment:"),
                                           QStringLiteral("Auto-save project from command line"));
        if (!add_comment_entry(QStringLiteral(" * SAVE COMMENT: "), comment))
            return;
    }
    // Reset right before save_data, so only the dataSaved signal of this save can make it true.
    m_dataSaved.reset();
    m_controlData->save_data();
    // No signal, or a false one, is a failed save with no reason text, which ends in RET_BSAVE.
    if (m_dataSaved != true) {
        save_failed(QString());
    } else {
        logger().info(QStringLiteral("Data saved successfully"));
        msgbox(QCoreApplication::translate("mainController", "Project saved successfully!"),
               MsgEnum::MS_INFO);
    }
}

// Leaves both state flags unset and the control data at its defaults, so create_backend's rethrow
// leaves no half-made project bound to the controller.
void BaseController::reset_backend() {
    m_dataLoaded.reset();
    m_dataSaved.reset();
    m_controlData->init_data();
}

// Builds one changelog entry from the current control data and appends it; add_comment_entry
// expects a ValidationError from here when a value is refused.
void BaseController::add_changelog_entry(const QString& text) {
    // An empty text is replaced by a placeholder, so no entry is added with a blank description.
    const QString description = text.isEmpty() ? QStringLiteral("Please add a short description.") : text;
    ChangelogEntry entry(m_controlData->id());
    // The version is "(product-package)", e.g. product version 1.2 and package version 3 give
    // "(1.2-3)".
    entry.set_version(QLatin1Char('(') + m_controlData->productversion() + QLatin1Char('-') +
                      m_controlData->packageversion() + QLatin1Char(')'));
    entry.set_status(CHLOG_STATI.first());
    // The marker in effect: a configured marker other than "urgency=" must not make adding fail.
    entry.set_urgency(changelog_block_marker() + CHLOG_URGENCIES.first());
    // The text starts on a new line and ends with the configured footer.
    entry.set_text(QLatin1Char('\n') + description + changelog_footer());
    m_controlData->changelog_append(entry);
}

// Adds a dependency meaning that setup of this product needs the given product to be installed
// first; requiredAction stays empty because the rule is on installation status, not on an action.
void BaseController::add_setup_before_dependency(const QString& product) {
    ProductDependency dep;
    dep.set_dependencyForAction(QStringLiteral("setup"));
    dep.set_requiredProductId(product);
    dep.set_requiredAction(QString());
    dep.set_requiredInstallationStatus(QStringLiteral("installed"));
    dep.set_requirementType(QStringLiteral("before"));
    m_controlData->dependencies_append(dep);
}

// ---- Jobs ------------------------------------------------------------------------------------

std::optional<JsonObjectList> BaseController::clientlist_dict;
// Each query's last result is kept in a static member, so it is shared by every controller in the
// process; an unset optional means that query has not run yet. check_products reuses
// productlist_dict when it is told not to query the server.
std::optional<JsonObjectList> BaseController::clientsondepotslist_dict;
std::optional<JsonObjectList> BaseController::clientgroups_dict;
std::optional<JsonObjectList> BaseController::groups_dict;
std::optional<JsonObjectList> BaseController::depotlist_dict;
std::optional<JsonObjectList> BaseController::productlist_dict;
std::optional<JsonObjectList> BaseController::lockedproductlist_dict;
std::optional<QStringList> BaseController::productsondepotslist;
TextRows BaseController::joblist;

namespace {
// Returns the JobData alternative of type T, or a default T when the job returned another
// alternative, e.g. the EmptyList of a cancelled depot choice gives an empty list.
template <class T> T dataAs(const JobData& data) {
    if (const T* value = std::get_if<T>(&data))
        return *value;
    return T();
}
// Removes every trailing dot, e.g. "Create AT jobs..." gives "Create AT jobs".
QString withoutTrailingStops(QString text) {
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
// What the result line of a finished job starts with. A job whose status text says that it is
// under way ("Build running...") is named by what it did, so that the line does not say
// "running" and "completed" at once; the other status texts name the job as they are.
QString finishedTitle(OpEnum jobtype, const QString& msg) {
    switch (jobtype) {
    case OpEnum::DO_BUILD:
        return BaseControllerTexts::tr("Build");
    case OpEnum::DO_INSTALL:
    case OpEnum::DO_QUICKINST:
        return BaseControllerTexts::tr("Installation");
    case OpEnum::DO_INSTSETUP:
        return BaseControllerTexts::tr("Installation + setup");
    case OpEnum::DO_UNINSTALL:
    case OpEnum::DO_QUICKUNINST:
        return BaseControllerTexts::tr("Deinstallation");
    case OpEnum::DO_UPLOAD:
        return BaseControllerTexts::tr("Upload");
    case OpEnum::DO_IMPORT:
        return BaseControllerTexts::tr("Package import");
    case OpEnum::DO_UNLOCKPRODUCTS:
        return BaseControllerTexts::tr("Unlocking products");
    default:
        // Jobs not listed above keep their status text without its dots, e.g. "Getting vesk
        // depots..." gives "Getting vesk depots".
        return withoutTrailingStops(msg);
    }
}
// The server queries the windows run on their own (lists of depots, clients, products, jobs):
// their success is routine and goes to the status line; a box is kept for results that need
// the user's eye.
bool routineQuery(OpEnum jobtype) {
    // True only for the ten list queries below; every other job, including creating or deleting AT
    // jobs, gets an info box on success.
    switch (jobtype) {
    case OpEnum::DO_GETCLIENTS:
    case OpEnum::DO_GETPRODUCTS:
    case OpEnum::DO_GETATJOBS:
    case OpEnum::DO_GETREPOCONTENT:
    case OpEnum::DO_GETDEPOTS:
    case OpEnum::DO_GETPRODUCTSONDEPOTS:
    case OpEnum::DO_GETCLIENTSONDEPOTS:
    case OpEnum::DO_GETLOCKEDPRODUCTS:
    case OpEnum::DO_GETCLIENTGROUPS:
    case OpEnum::DO_GETGROUPS:
        return true;
    default:
        return false;
    }
}
} // namespace

// Default options with only the alternative destination set; an empty dest is passed on as it is.
JobOptions BaseController::destOptions(const QString& dest) const {
    JobOptions o;
    o.alt_destination = dest;
    return o;
}

// Runs one job and reports it: a box or status line, EXITCODE, and processingEnded with the
// outcome. It returns the job's data whether the job succeeded or not.
JobData BaseController::_do(OpEnum jobtype, const QString& msg, const JobOptions& options) {
    logger().debug(QStringLiteral("Dispatch job"));
    // A depot field that is present but tests false ends the job before anything runs: EXITCODE is
    // left as it is and no processing signals are sent.
    if (options.depot && !*options.depot) {
        logger().info(QStringLiteral("Processing canceled via depot selection"));
        msgbox(BaseControllerTexts::tr("Processing canceled!"), MsgEnum::MS_ALWAYS);
        return EmptyList{};
    }
    const JobResult result = run_engine(jobtype, msg, options);
    // EXITCODE always takes the result of this job, so a code from an earlier step is overwritten,
    // even by RET_OK.
    EXITCODE = result.ret;
    logger().debug(QStringLiteral("Exitcode after job processing: ") + QString::number(result.ret));
    const QString shortMsg = finishedTitle(jobtype, msg);
    if (result.ret == RET_OK) {
        msgbox(shortMsg + QStringLiteral(": ") + BaseControllerTexts::tr("Action completed successfully!"),
               routineQuery(jobtype) ? MsgEnum::MS_STAT : MsgEnum::MS_INFO);
        emit processingEnded(true);
    } else {
        // On failure the box shows the engine's message with the message type chosen by the
        // engine.
        msgbox(shortMsg + QStringLiteral(": ") + result.retmsg, result.rettype);
        emit processingEnded(false);
    }
    return result.data;
}

JobResult BaseController::run_engine(OpEnum jobtype, const QString& msg, const JobOptions& options) {
    return run_engine(jobtype, msg, options, {});
}

JobResult BaseController::run_engine(OpEnum jobtype, const QString& msg, const JobOptions& options,
                                     const std::function<void(const VeskProcessing&)>& inspect) {
    // Runs without a GUI or with quiet get REFUSE, interactive runs get ASK.
    const HostKeyPolicy policy = m_args.nogui || m_args.quiet ? HostKeyPolicy::REFUSE : HostKeyPolicy::ASK;
    // The engine exists only for this call; it works on the controller's control data.
    VeskProcessing engine(m_controlData, policy);
    // Progress from the engine is passed on directly as msgSend while run() executes; the
    // connection is removed before the engine is destroyed.
    const auto connection = connect(&engine, &VeskProcessing::progressChanged, this, &BaseController::msgSend,
                                    Qt::DirectConnection);
    // Only the start is signalled here; the callers (_do and check_products) emit processingEnded,
    // each with its own idea of success.
    emit processingStarted();
    emit msgSend(msg);
    JobResult result = engine.run(jobtype, options);
    disconnect(connection);
    // Called while the engine still exists, so the callback can read its last exit status and
    // output.
    if (inspect)
        inspect(engine);
    return result;
}

void BaseController::do_build(const QString& dest) {
    const QString packagename = m_controlData->packagename();
    // Looks for a file with the package name directly in the project folder, counting hidden and
    // system files too.
    const bool exists = QDir(m_controlData->projectfolder())
                            .entryList(QDir::Files | QDir::Hidden | QDir::System)
                            .contains(packagename);
    if (exists) {
        int choice = 0;
        // The choice codes are 0 for cancel, 1 for rebuild and 2 for a new package version.
        if (!m_args.build_mode) {
            logger().debug(
                QStringLiteral("Package exits. Ask for further step (cancel, rebuild, add version)"));
            const MsgAnswer answer =
                msgbox(QCoreApplication::translate("BaseController",
                                                   "This package version already exists! You have three "
                                                   "possibilities:@@Rebuild@TAB@TAB= rebuild "
                                                   "(overwrite) the existing one@Add version@TAB= "
                                                   "auto-correct package version and build new "
                                                   "one@Cancel@TAB= cancel build process"),
                       MsgEnum::MS_QUEST_CTC);
            // A box that cannot ask counts as cancel.
            choice = answer.answered ? answer.choice : 0;
        } else {
            const QString mode = m_args.build_mode->toLower();
            // Case-insensitive, e.g. "Rebuild" gives 1 and "add" gives 2; any other text gives 0,
            // which cancels with RET_BCANCEL.
            choice = mode == QLatin1String("rebuild") ? 1 : (mode == QLatin1String("add") ? 2 : 0);
        }
        if (choice == 1) {
            // If the old package file cannot be removed, the build does not run and EXITCODE
            // becomes RET_BFILEDEL.
            if (!QFile::remove(m_controlData->local_package_path())) {
                logger().error(QStringLiteral("Could not delete old package!"));
                msgbox(BaseControllerTexts::tr("Could not delete old package!"), MsgEnum::MS_ERR);
                EXITCODE = RET_BFILEDEL;
                return;
            }
        } else if (choice == 2) {
            // The raised version must be saved before building; save_backend may ask for a save
            // comment first, and a failed save stops the build with RET_BSAVE.
            m_controlData->inc_packageversion();
            save_backend();
            if (m_dataSaved != true) {
                logger().error(QStringLiteral("Backend data could not be saved"));
                EXITCODE = RET_BSAVE;
                return;
            }
        } else {
            EXITCODE = RET_BCANCEL;
            return;
        }
    }
    // With build_mode set the comment is always the fixed text; otherwise askComment asks, or uses
    // the same text when there is no GUI.
    if (cfg().chlog_on_build() == QLatin1String("True")) {
        const QString comment =
            m_args.build_mode
                ? QStringLiteral("Automatic entry: command line building initiated")
                : askComment(BaseControllerTexts::tr("Please enter a short build comment:"),
                             QStringLiteral("Automatic entry: command line building initiated"));
        if (!add_comment_entry(QStringLiteral(" * BUILD COMMENT: "), comment))
            return;
        // The control data with the new entry is saved before the job runs; a failed save ends the
        // build here.
        save_backend();
        if (m_dataSaved != true) {
            logger().error(QStringLiteral("Backend data could not be saved"));
            EXITCODE = RET_BSAVE;
            return;
        }
    }
    // Clears the saved state left by the saves above before the build job starts.
    m_dataSaved.reset();
    _do(OpEnum::DO_BUILD, BaseControllerTexts::tr("Build running..."), destOptions(dest));
}

// Install, install-with-setup and uninstall differ only in job type and status text; the depot
// passes through to _do, which may cancel on it.
void BaseController::do_install(const std::optional<QString>& depot, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.depot = depot;
    _do(OpEnum::DO_INSTALL, BaseControllerTexts::tr("Installation running..."), o);
}

void BaseController::do_installsetup(const std::optional<QString>& depot, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.depot = depot;
    _do(OpEnum::DO_INSTSETUP, BaseControllerTexts::tr("Installation + setup running..."), o);
}

void BaseController::do_uninstall(const std::optional<QString>& depot, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.depot = depot;
    _do(OpEnum::DO_UNINSTALL, BaseControllerTexts::tr("Deinstallation running..."), o);
}

// Quick install works from a package file instead of the loaded project.
void BaseController::do_quickinstall(const QString& pack, const std::optional<QString>& depot,
                                     const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packagefile = pack;
    o.depot = depot;
    _do(OpEnum::DO_QUICKINST, BaseControllerTexts::tr("Installation running..."), o);
}

// Quick uninstall takes a list of products.
void BaseController::do_quickuninstall(const QStringList& packs, const std::optional<QString>& depot,
                                       const QString& dest) {
    JobOptions o = destOptions(dest);
    o.productlist = packs;
    o.depot = depot;
    _do(OpEnum::DO_QUICKUNINST, BaseControllerTexts::tr("Deinstallation running..."), o);
}

// Uploads the given package file to the chosen depot.
void BaseController::do_upload(const QString& packagefile, const std::optional<QString>& depot,
                               const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packagefile = packagefile;
    o.depot = depot;
    _do(OpEnum::DO_UPLOAD, BaseControllerTexts::tr("Upload in progress..."), o);
}

void BaseController::do_import(const QString& packagefile, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packagefile = packagefile;
    _do(OpEnum::DO_IMPORT, BaseControllerTexts::tr("Package import in progress..."), o);
}

void BaseController::do_setrights(const std::optional<QString>& package, const QString& dest) {
    JobOptions o = destOptions(dest);
    const QString serverPath = m_controlData->path_on_server();
    // Without an explicit package, the rights are set on the loaded package's path on the server.
    o.package = package ? *package : serverPath;
    _do(OpEnum::DO_SETRIGHTS,
        BaseControllerTexts::tr("Setting package rights on:") + QLatin1Char(' ') + serverPath, o);
}

void BaseController::do_setrights_on_repo(const QString& dest) {
    _do(OpEnum::DO_SETRIGHTS_REPO,
        BaseControllerTexts::tr("Setting package rights on:") + QLatin1Char(' ') + REPO_PATH,
        destOptions(dest));
}

JsonObjectList BaseController::do_getclients(const QString& dest) {
    // Like the other list queries, the cache is always reassigned, to an empty list when the job
    // gave no list, and the fresh copy is returned.
    clientlist_dict = dataAs<JsonObjectList>(_do(
        OpEnum::DO_GETCLIENTS, BaseControllerTexts::tr("Getting vesk client list..."), destOptions(dest)));
    return *clientlist_dict;
}

JsonObjectList BaseController::do_getclientgroups(const QString& dest) {
    clientgroups_dict = dataAs<JsonObjectList>(
        _do(OpEnum::DO_GETCLIENTGROUPS, BaseControllerTexts::tr("Getting client-to-group association..."),
            destOptions(dest)));
    return *clientgroups_dict;
}

JsonObjectList BaseController::do_getgroups(const QString& dest) {
    groups_dict = dataAs<JsonObjectList>(_do(
        OpEnum::DO_GETGROUPS, BaseControllerTexts::tr("Getting vesk host group list..."), destOptions(dest)));
    return *groups_dict;
}

JsonObjectList BaseController::do_getproducts(const QString& dest) {
    productlist_dict = dataAs<JsonObjectList>(_do(
        OpEnum::DO_GETPRODUCTS, BaseControllerTexts::tr("Getting vesk product list..."), destOptions(dest)));
    return *productlist_dict;
}

QStringList BaseController::do_getproductsondepots(const QString& dest) {
    productsondepotslist = dataAs<QStringList>(
        _do(OpEnum::DO_GETPRODUCTSONDEPOTS,
            BaseControllerTexts::tr("Getting vesk products on depots list..."), destOptions(dest)));
    return *productsondepotslist;
}

JsonObjectList BaseController::do_getclientsondepots(const QString& dest) {
    clientsondepotslist_dict = dataAs<JsonObjectList>(
        _do(OpEnum::DO_GETCLIENTSONDEPOTS, BaseControllerTexts::tr("Getting client to depot association..."),
            destOptions(dest)));
    return *clientsondepotslist_dict;
}

JsonObjectList BaseController::do_getdepots(const QString& dest) {
    depotlist_dict = dataAs<JsonObjectList>(
        _do(OpEnum::DO_GETDEPOTS, BaseControllerTexts::tr("Getting vesk depots..."), destOptions(dest)));
    // Builds an id to description map from the answer and stores it as the depot cache in the
    // settings, which query_depot reads; a failed query stores an empty map, so query_depot asks
    // the server again the next time.
    QMap<QString, QString> cache;
    for (const QJsonObject& depot : *depotlist_dict)
        cache.insert(depot.value(QStringLiteral("id")).toString(),
                     depot.value(QStringLiteral("description")).toString());
    cfg().set_depotcache(cache);
    return *depotlist_dict;
}

JsonObjectList BaseController::do_getlockedproducts(const std::optional<QString>& depot,
                                                    const QString& dest) {
    JobOptions o = destOptions(dest);
    o.depot = depot;
    // Locked products are queried per depot, so the depot choice is passed on.
    lockedproductlist_dict = dataAs<JsonObjectList>(
        _do(OpEnum::DO_GETLOCKEDPRODUCTS, BaseControllerTexts::tr("Get locked products on depot..."), o));
    return *lockedproductlist_dict;
}

void BaseController::do_unlockproducts(const QStringList& packs, const std::optional<QString>& depot,
                                       const QString& dest) {
    JobOptions o = destOptions(dest);
    o.productlist = packs;
    o.depot = depot;
    // Unlocks the products in packs on the chosen depot.
    _do(OpEnum::DO_UNLOCKPRODUCTS, BaseControllerTexts::tr("Unlock products running..."), o);
}

TextRows BaseController::do_getjobs(const QString& dest) {
    // The job list is not optional: it is replaced on each query, with empty rows when the job
    // gave none.
    joblist = dataAs<TextRows>(
        _do(OpEnum::DO_GETATJOBS, BaseControllerTexts::tr("Getting AT job list..."), destOptions(dest)));
    return joblist;
}

void BaseController::do_createjobs(const QStringList& clIdx, const QStringList& prodIdx,
                                   const QString& ataction, const QString& dateVal, const QString& timeVal,
                                   bool od_demand, bool wol, const QString& dest) {
    // All AT-job settings go to the engine unchanged; the date and time values are passed as text.
    JobOptions o = destOptions(dest);
    o.clients = clIdx;
    o.products = prodIdx;
    o.ataction = ataction;
    o.dateVal = dateVal;
    o.timeVal = timeVal;
    o.on_demand = od_demand;
    o.wol = wol;
    _do(OpEnum::DO_CREATEJOBS, BaseControllerTexts::tr("Create AT jobs..."), o);
}

void BaseController::do_deletejobs(const QStringList& jobs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.joblist = jobs;
    _do(OpEnum::DO_DELETEJOBS, BaseControllerTexts::tr("Delete AT jobs..."), o);
}

void BaseController::do_deletealljobs(const QString& dest) {
    // Deletes every AT job with no list of jobs given.
    _do(OpEnum::DO_DELETEALLJOBS, BaseControllerTexts::tr("Delete every AT job..."), destOptions(dest));
}

// Repository contents are returned as raw JobData and are not cached.
JobData BaseController::do_getrepocontent(const QString& dest) {
    return _do(OpEnum::DO_GETREPOCONTENT, BaseControllerTexts::tr("Get repository contents..."),
               destOptions(dest));
}

void BaseController::do_generate_md5(const QStringList& packs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packages = packs;
    // MD5 checksums are made for the packages listed in packs.
    _do(OpEnum::DO_GENMD5, BaseControllerTexts::tr("Generate MD5 checksums: "), o);
}

void BaseController::do_deletefilefromrepo(const QStringList& packs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packages = packs;
    // The listed packages are removed from the repository.
    _do(OpEnum::DO_DELETEFILEFROMREPO, BaseControllerTexts::tr("Remove package from repository: "), o);
}

void BaseController::do_runproductupdater(const QString& dest) {
    // Runs the package update process with no options beyond the destination.
    _do(OpEnum::DO_PRODUPDATER, BaseControllerTexts::tr("Run vesk package update process..."),
        destOptions(dest));
}

void BaseController::do_reboot(const QString& user, const QString& password, const QString& dest) {
    JobOptions o = destOptions(dest);
    // The given user and password go to the engine as alternative credentials for this job only.
    o.alt_user = user;
    o.alt_pass = password;
    _do(OpEnum::DO_REBOOT, BaseControllerTexts::tr("Reboot depot..."), o);
}

void BaseController::do_poweroff(const QString& user, const QString& password, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.alt_user = user;
    o.alt_pass = password;
    _do(OpEnum::DO_POWEROFF, BaseControllerTexts::tr("Poweroff depot..."), o);
}

void BaseController::do_unregisterdepot(const std::optional<QString>& depot, const QString& dest) {
    // The depot to unregister goes through the same depot handling as the other depot jobs.
    JobOptions o = destOptions(dest);
    o.depot = depot;
    _do(OpEnum::DO_UNREGISTERDEPOT,
        BaseControllerTexts::tr("Remove depot registration from config server..."), o);
}

void BaseController::do_deploy(const QStringList& clientlist, const DeployOptions& options,
                               const QString& dest) {
    JobOptions o = destOptions(dest);
    o.clientlist = clientlist;
    o.options = options;
    // The client list and deploy options are passed through unchanged.
    _do(OpEnum::DO_DEPLOY, BaseControllerTexts::tr("Deploy vesk-client agent from config server..."), o);
}

// Returns the chosen depot id, or nullopt after a "canceled" box when the user declines.
std::optional<QString> BaseController::query_depot(bool with_all, QObject* parent, bool with_repo) {
    QStringList choices;
    if (cfg().use_depot_funcs() == QLatin1String("True")) {
        // The depot list is read from the server only when the cache is empty, i.e. on first use
        // or after a failed query.
        if (cfg().depotcache().isEmpty())
            do_getdepots();
        const QMap<QString, QString> depots = cfg().depotcache();
        QStringList lines;
        for (auto it = depots.cbegin(); it != depots.cend(); ++it)
            lines << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
        // Depots are sorted as "id (description)" lines, then ALL and NO_REPO are put in front;
        // NO_REPO is prepended last, so the order is NO_REPO, ALL, then the depots.
        lines.sort();
        if (with_all)
            lines.prepend(QStringLiteral("ALL (") +
                          BaseControllerTexts::tr("vesk-package-manager commands only: -d ALL") +
                          QLatin1Char(')'));
        if (with_repo)
            lines.prepend(QStringLiteral("NO_REPO (") +
                          BaseControllerTexts::tr("only config server - no repository usage") +
                          QLatin1Char(')'));
        choices = lines;
        const MsgAnswer answer = msgbox(choices.join(QLatin1Char('\n')), MsgEnum::MS_QUEST_DEPOT, parent);
        // The id is the first word of the chosen line, e.g. "dep01 (Main depot)" gives "dep01",
        // and the ALL line gives "ALL".
        if (answer.answered && answer.accepted)
            return answer.text.section(QLatin1Char(' '), 0, 0);
    } else {
        // Without depot functions the only choice is the config server, and accepting it returns
        // the configured server name.
        choices << cfg().vesk_server() + QStringLiteral(" (") +
                       BaseControllerTexts::tr("only config server") + QLatin1Char(')');
        const MsgAnswer answer = msgbox(choices.join(QLatin1Char('\n')), MsgEnum::MS_QUEST_DEPOT, parent);
        if (answer.answered && answer.accepted)
            return cfg().vesk_server();
    }
    logger().debug(QStringLiteral("Action canceled."));
    msgbox(BaseControllerTexts::tr("Processing canceled!"), MsgEnum::MS_INFO);
    return std::nullopt;
}

// ---- Command line -------------------------------------------------------------------------------

void BaseController::run_command_line() {
    // Steps run in a fixed order: load (or load for check), check, rights, build, package action.
    // Each later step runs only while EXITCODE is RET_OK.
    logger().info(QStringLiteral("Project given via command line: ") + m_args.path);
    if (m_args.check) {
        // In check mode a control file that cannot be read is reported as check findings instead
        // of only a load error.
        if (!load_for_check())
            return;
    } else {
        load_backend(m_args.path);
    }
    if (EXITCODE != RET_OK)
        return;
    // A failing check sets RET_PCHECK and stops before rights or build.
    if (m_args.check && !run_check_step())
        return;
    if (m_args.setrights) {
        do_setrights();
        // The short pause keeps processing events between steps.
        pause(500);
    }
    if (EXITCODE != RET_OK)
        return;
    if (m_args.build_mode) {
        logger().info(QStringLiteral("Command line: build"));
        do_build();
        pause(500);
    }
    if (EXITCODE != RET_OK)
        return;
    // Only the first package action given is used, always on the configured server; an unknown
    // action does nothing.
    if (m_args.packetaction && !m_args.packetaction->isEmpty()) {
        const QString action = m_args.packetaction->first();
        logger().info(QStringLiteral("Command line: ") + action);
        try {
            const QString depot = cfg().vesk_server();
            if (action == QLatin1String("install"))
                do_install(depot);
            else if (action == QLatin1String("instsetup"))
                do_installsetup(depot);
            else if (action == QLatin1String("uninstall"))
                do_uninstall(depot);
        } catch (const std::exception& e) {
            // The exit code stays the one of the last finished job.
            logger().error(QStringLiteral("Package action failed: ") + QString::fromUtf8(e.what()));
        }
    }
}

// ---- Package check -------------------------------------------------------------------------------

packagecheck::Options BaseController::check_options() const {
    packagecheck::Options options;
    // Only the exact text "True" of the age setting turns on the new-server rules.
    options.newServer = cfg().age() == QLatin1String("True");
    return options;
}

packagecheck::FailOn BaseController::check_fail_on() const {
    // Only "warning" makes warnings fail the check; any other value, empty included, fails only on
    // errors.
    return m_args.fail_on == QLatin1String("warning") ? packagecheck::FailOn::Warning
                                                      : packagecheck::FailOn::Error;
}

// Fills products with the server's product list, or leaves it empty and returns a single note
// saying why the server check was skipped.
CheckFindings BaseController::check_products(bool queryServer, std::optional<JsonObjectList>& products) {
    // Cleared first, so a skip never passes on a list left from an earlier call.
    products.reset();
    const auto skip = [](const QString& why) {
        return CheckFindings{{CheckSeverity::Note, QStringLiteral("server-check-skipped"), why}};
    };
    if (NETMODE != QLatin1String("online"))
        return skip(QCoreApplication::translate(
            "PackageCheck", "Offline: dependencies and versions were not checked against the server."));
    if (!queryServer) {
        // Without a query, a list cached by an earlier successful read is reused.
        if (productlist_dict) {
            products = productlist_dict;
            return {};
        }
        return skip(QCoreApplication::translate("PackageCheck",
                                                "The server's product list has not been read yet: "
                                                "dependencies and versions were not checked against it."));
    }
    // The product query of the engine, without _do: a failure is no result of this run
    // (EXITCODE stays) and a success needs no box of its own. Only a list that was read proves
    // a product unknown: the job takes a failed query or an unreadable answer for an empty list.
    int exitStatus = -1;
    QString output;
    QString errors;
    const JobResult result =
        run_engine(OpEnum::DO_GETPRODUCTS, BaseControllerTexts::tr("Getting vesk product list..."),
                   JobOptions(), [&](const VeskProcessing& engine) {
                       exitStatus = engine.last_exit_status();
                       output = engine.last_output();
                       errors = engine.last_errors();
                   });
    // The first non-blank line, trimmed, or an empty string when there is none.
    const auto firstLine = [](const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                return line.trimmed();
        }
        return QString();
    };
    const QStringList errorLines = errors.split(QLatin1Char('\n'));
    // True when any line of the error output starts with "ERROR" after trimming, even when the
    // exit status was zero.
    const bool errorLine = std::any_of(errorLines.cbegin(), errorLines.cend(), [](const QString& l) {
        return l.trimmed().startsWith(QLatin1String("ERROR"));
    });
    QString why;
    // The server's own words first: the job fails a non-zero exit status too, with only its code.
    if (exitStatus > 0) {
        const QString said = firstLine(errors).isEmpty() ? firstLine(output) : firstLine(errors);
        why = QCoreApplication::translate("PackageCheck", "the query ended with exit status %1: %2")
                  .arg(exitStatus)
                  .arg(said);
    } else if (result.ret != RET_OK) {
        why = QCoreApplication::translate("PackageCheck", "result code %1").arg(result.ret);
    } else if (errorLine) {
        why = firstLine(errors);
    } else if (std::optional<JsonObjectList> list = queryjobs::parseJsonObjects(output)) {
        products = std::move(list);
    } else {
        why = QCoreApplication::translate("PackageCheck", "the answer is no product list: %1")
                  .arg(firstLine(output));
    }
    // Ends the processing that run_engine signalled as started, with success only when a list was
    // read.
    emit processingEnded(products.has_value());
    if (products) {
        // A read list is cached, so later checks without a server query can reuse it.
        productlist_dict = products;
        return {};
    }
    logger().warning(QStringLiteral("Product list for the package check not read: ") + why);
    return skip(QCoreApplication::translate("PackageCheck",
                                            "The server's product list could not be read (%1): "
                                            "dependencies and versions were not checked against it.")
                    .arg(why));
}

CheckFindings BaseController::do_check(bool queryServer) {
    const QString folder = m_controlData->projectfolder();
    logger().info(QStringLiteral("Check package: ") + folder);
    std::optional<JsonObjectList> products;
    // The server part runs first, because the package checks need the product list, or its
    // absence, as input.
    const CheckFindings skipped = check_products(queryServer, products);
    CheckFindings findings = packagecheck::run(*m_controlData, folder, products, check_options());
    // The skip note is added before overrides are applied, so an override can affect it like any
    // other finding; the counts below are taken after overrides.
    findings = packagecheck::applyOverrides(findings + skipped, folder);
    logger().info(QStringLiteral("Package check: %1 errors, %2 warnings")
                      .arg(packagecheck::count(findings, CheckSeverity::Error))
                      .arg(packagecheck::count(findings, CheckSeverity::Warning)));
    return findings;
}

// Returns true when the project loaded. It returns false with RET_EOPEN when there is no package
// to check, and false with RET_PCHECK after reporting the reasons when a control file exists but
// cannot be read.
bool BaseController::load_for_check() {
    const QString folder = Helper::concat_path_native(cfg().dev_dir(), m_args.path);
    CheckFindings problems;
    try {
        load_backend(m_args.path);
    } catch (const ValidationError& e) {
        problems << packagecheck::readerFailure(e.message(), folder);
    } catch (const std::exception& e) {
        // Other load exceptions become the same reader finding, but with the code
        // "unreadable-control-file".
        problems << packagecheck::readerFailure(QString::fromUtf8(e.what()), folder);
        problems.last().code = QStringLiteral("unreadable-control-file");
    }
    if (problems.isEmpty() && m_dataLoaded != true) {
        // The load reports a refused value as a load error; the check names it as findings.
        const QString control = Helper::concat_path_native(
            Helper::concat_path_native(folder, QStringLiteral("VESK")), QStringLiteral("control"));
        if (!QFileInfo::exists(control))
            return false; // no package to check: the load failure stands (RET_EOPEN)
        // A separate ControlFileData reads the file again, so the check can name its problems
        // without touching the controller's data.
        ControlFileData probe;
        bool loaded = false;
        problems = packagecheck::load(probe, folder, &loaded);
        if (problems.isEmpty()) {
            const std::optional<CheckFinding> encoding = packagecheck::encodingProblem(folder);
            if (!encoding)
                return false; // no package to check: the load failure stands (RET_EOPEN)
            problems << *encoding;
        }
    }
    if (problems.isEmpty())
        return true;
    logger().error(QStringLiteral("The package check cannot read the control file: ") +
                   problems.first().message);
    // The report for this call is marked as made without a readable control file; the flag is
    // restored right after.
    m_checkReadControl = false;
    show_check_findings(problems);
    m_checkReadControl = true;
    EXITCODE = RET_PCHECK;
    return false;
}

bool BaseController::run_check_step() {
    logger().info(QStringLiteral("Command line: check"));
    // Runs the check with a server query; the findings are reported even when they pass.
    const CheckFindings findings = do_check();
    show_check_findings(findings);
    if (packagecheck::fails(findings, check_fail_on())) {
        logger().error(QStringLiteral("The package check failed"));
        EXITCODE = RET_PCHECK;
        return false;
    }
    return true;
}

void BaseController::run_check_all() {
    // The folder comes from the check-all option, or from dev_dir when the option is missing or
    // empty.
    const QString folder =
        m_args.check_all && !m_args.check_all->isEmpty() ? *m_args.check_all : cfg().dev_dir();
    logger().info(QStringLiteral("Command line: check every package folder in ") + folder);
    if (!QFileInfo(folder).isDir()) {
        logger().error(QStringLiteral("No such folder: ") + folder);
        EXITCODE = RET_EOPEN;
        return;
    }
    std::optional<JsonObjectList> products;
    // The server is queried once, and that result, or its skip note, goes into every package's
    // report.
    const CheckFindings skipped = check_products(true, products);
    const QList<packagecheck::PackageReport> reports =
        packagecheck::checkAll(folder, products, skipped, check_options());
    write_check_report(reports, true);
    const packagecheck::FailOn failOn = check_fail_on();
    const int failing =
        static_cast<int>(std::count_if(reports.cbegin(), reports.cend(), [failOn](const auto& r) {
            return packagecheck::fails(r.findings, failOn);
        }));
    logger().info(QStringLiteral("Package check of %1 packages: %2 failed").arg(reports.size()).arg(failing));
    // EXITCODE is overwritten with RET_OK or RET_PCHECK only, e.g. 5 packages with 2 failing give
    // RET_PCHECK.
    EXITCODE = failing > 0 ? RET_PCHECK : RET_OK;
}

void BaseController::show_check_findings(const CheckFindings& findings) {
    const QString folder = m_controlData->projectfolder();
    // The package name in the report is the last component of the project folder.
    packagecheck::PackageReport report{
        QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(folder))).fileName(), folder, findings,
        m_checkReadControl};
    write_check_report({report}, false);
}

void BaseController::write_check_report(const QList<packagecheck::PackageReport>& reports,
                                        bool folderMode) const {
    QByteArray out;
    // Formats: "json" and plain text differ between folder mode and a single package, junit uses
    // one writer for both, and any other value gives text. reports.value(0) gives a default report
    // when the list is empty.
    if (m_args.check_format == QLatin1String("json"))
        out = folderMode ? packagecheck::foldersToJson(reports)
                         : packagecheck::toJson(reports.value(0).findings);
    else if (m_args.check_format == QLatin1String("junit"))
        out = packagecheck::toJUnit(reports, check_fail_on(), Clock::now());
    else
        out = (folderMode ? packagecheck::foldersToText(reports)
                          : packagecheck::toText(reports.value(0).findings))
                  .toUtf8();
    // Written as raw bytes to standard output and flushed at once, so the report is complete even
    // if the process ends right after.
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
}

// ---- Messages --------------------------------------------------------------------------------

MsgAnswer BaseController::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                 const QString& preload) {
    Q_UNUSED(typ);
    Q_UNUSED(preload);
    if (!parent)
        parent = m_ui;
    Q_UNUSED(parent);
    return MsgAnswer::parsed(Helper::parse_text(msgtext));
}

void BaseController::pause(int ms) {
    // Waits ms milliseconds while still handling events, sleeping at most 10 ms between rounds;
    // e.g. pause(500) takes about 50 rounds, and pause(0) returns at once because the deadline has
    // already passed.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
        // The sleep is clamped to 0 through 10 ms, so the last round never sleeps past the
        // deadline.
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(10, std::max<qint64>(0, deadline.remainingTime()))));
    }
}

} // namespace kyt
