// The project controller: owns the loaded package, creates, loads and saves it, and
// turns every server action into one job of the command engine.
#pragma once

#include "commandline.h"
#include "datadefinition.h"
#include "logging.h"
#include "msganswer.h"
#include "packagecheck.h"
#include "processing/veskprocessing.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace kyt {

class BaseController : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.base.BaseController")

    explicit BaseController(const CommandLineArgs& args, QObject* parent = nullptr);
    ~BaseController() override;

    const CommandLineArgs& args() const { return m_args; }
    ControlFileData* controlData() const { return m_controlData; }
    // The controller's window, absent in the console mode.
    QObject* ui() const { return m_ui; }
    void set_ui(QObject* window) { m_ui = window; }

    // Outcome of the last load/save/init: unknown, true or false.
    std::optional<bool> dataLoadedFlag() const { return m_dataLoaded; }
    std::optional<bool> dataSavedFlag() const { return m_dataSaved; }

    // ---- Project -----------------------------------------------------------------------
    // Creates VESK and CLIENT_DATA below base; throws std::system_error-like failures as std::runtime_error.
    void create_project_paths(const QString& base);
    // Creates and saves a new project in project_folder; rethrows after reporting a failure.
    void create_backend(const QString& project_folder);
    // Loads the project; a file that cannot be read, has no [Product] section or holds a
    // value its field refuses is a load error (RET_EOPEN, the file and the reason shown and
    // logged), after which the record holds the initial values again (no project).
    void load_backend(const QString& project_name);
    // Saves the project (with a changelog entry first when the setting asks for one); any
    // failure, a changelog that refuses the entry among them, is a save error (RET_BSAVE,
    // the reason shown and logged) and writes nothing.
    void save_backend();
    void reset_backend();
    void add_changelog_entry(const QString& text = QString());
    void add_setup_before_dependency(const QString& product);

    // ---- Jobs ------------------------------------------------------------------------------
    // Runs one job and returns its data. A depot option that was asked for and not chosen
    // (depot present in the options but absent) cancels the job.
    JobData _do(OpEnum jobtype, const QString& msg, const JobOptions& options = JobOptions());
    // One engine run with its progress forwarded to msgSend; emits processingStarted and msg,
    // leaves EXITCODE, boxes and processingEnded to the caller.
    JobResult run_engine(OpEnum jobtype, const QString& msg, const JobOptions& options);

    void do_build(const QString& dest = QString());
    void do_install(const std::optional<QString>& depot = QString(), const QString& dest = QString());
    void do_installsetup(const std::optional<QString>& depot = QString(), const QString& dest = QString());
    void do_uninstall(const std::optional<QString>& depot = QString(), const QString& dest = QString());
    void do_quickinstall(const QString& pack, const std::optional<QString>& depot = QString(),
                         const QString& dest = QString());
    void do_quickuninstall(const QStringList& packs, const std::optional<QString>& depot = QString(),
                           const QString& dest = QString());
    void do_upload(const QString& packagefile, const std::optional<QString>& depot = QString(),
                   const QString& dest = QString());
    void do_import(const QString& packagefile, const QString& dest = QString());
    void do_setrights(const std::optional<QString>& package = std::nullopt, const QString& dest = QString());
    void do_setrights_on_repo(const QString& dest = QString());

    // Queries; each fills its cache below and returns the data.
    JsonObjectList do_getclients(const QString& dest = QString());
    JsonObjectList do_getclientgroups(const QString& dest = QString());
    JsonObjectList do_getgroups(const QString& dest = QString());
    JsonObjectList do_getproducts(const QString& dest = QString());
    QStringList do_getproductsondepots(const QString& dest = QString());
    JsonObjectList do_getclientsondepots(const QString& dest = QString());
    JsonObjectList do_getdepots(const QString& dest = QString());
    JsonObjectList do_getlockedproducts(const std::optional<QString>& depot = QString(),
                                        const QString& dest = QString());
    void do_unlockproducts(const QStringList& packs, const std::optional<QString>& depot = QString(),
                           const QString& dest = QString());
    TextRows do_getjobs(const QString& dest = QString());
    void do_createjobs(const QStringList& clIdx, const QStringList& prodIdx,
                       const QString& ataction = QStringLiteral("setup"),
                       const QString& dateVal = QStringLiteral("29991230"),
                       const QString& timeVal = QStringLiteral("2359"), bool od_demand = false,
                       bool wol = false, const QString& dest = QString());
    void do_deletejobs(const QStringList& joblist, const QString& dest = QString());
    void do_deletealljobs(const QString& dest = QString());
    JobData do_getrepocontent(const QString& dest = QString());
    void do_generate_md5(const QStringList& packs, const QString& dest = QString());
    void do_deletefilefromrepo(const QStringList& packs, const QString& dest = QString());
    void do_runproductupdater(const QString& dest = QString());
    void do_reboot(const QString& user = QString(), const QString& password = QString(),
                   const QString& dest = QString());
    void do_poweroff(const QString& user = QString(), const QString& password = QString(),
                     const QString& dest = QString());
    void do_unregisterdepot(const std::optional<QString>& depot = QString(), const QString& dest = QString());
    void do_deploy(const QStringList& clientlist, const DeployOptions& options,
                   const QString& dest = QString());

    // Query results shared by every controller of the process (absent until first filled).
    static std::optional<JsonObjectList> clientlist_dict;
    static std::optional<JsonObjectList> clientsondepotslist_dict;
    static std::optional<JsonObjectList> clientgroups_dict;
    static std::optional<JsonObjectList> groups_dict;
    static std::optional<JsonObjectList> depotlist_dict;
    static std::optional<JsonObjectList> productlist_dict;
    static std::optional<JsonObjectList> lockedproductlist_dict;
    static std::optional<QStringList> productsondepotslist;
    static TextRows joblist;

    // Asks which depot to use: "NO_REPO", "ALL", a depot id or the configured server; absent when cancelled.
    std::optional<QString> query_depot(bool with_all = true, QObject* parent = nullptr,
                                       bool with_repo = true);

    // The command-line actions for the project in args().path (check, set rights, build, package action).
    void run_command_line();

    // ---- Package check -----------------------------------------------------------------------
    // Checks the loaded package; online also against the config server's product list, read
    // anew when queryServer is set (else the list read before, if any). A query that fails, or
    // whose answer is no product list, leaves a note and changes neither EXITCODE nor shows a
    // box. The package's override file applies.
    CheckFindings do_check(bool queryServer = true);
    // The --check step: checks, hands the findings to show_check_findings and sets EXITCODE
    // to RET_PCHECK when they fail (--fail-on). True when the run may go on.
    bool run_check_step();
    // --check-all: checks every package folder of the folder given (or of the development
    // folder), prints one report and sets EXITCODE to RET_PCHECK when any package fails.
    void run_check_all();
    // How a controller shows findings: the base form prints them to standard output as
    // --check-format says (text lines, JSON or JUnit XML; --quiet does not silence them).
    virtual void show_check_findings(const CheckFindings& findings);

    // How every controller reports and asks. The base form shows nothing and answers nothing.
    virtual MsgAnswer msgbox(const QString& msgtext = QString(), MsgEnum typ = MsgEnum::MS_STAT,
                             QObject* parent = nullptr, const QString& preload = QString());

signals:
    void closeAppRequested(int code);
    void msgSend(const QString& text);
    void processingStarted();
    void processingEnded(bool ok);
    void dataAboutToBeAquired(const QVariant& progress);
    void dataAquired();

protected:
    // Reports a save that failed (logged, shown, RET_BSAVE) with its reason, if any.
    void save_failed(const QString& reason);
    // Waits without blocking event processing (the pause between command-line steps).
    static void pause(int ms);

    CommandLineArgs m_args;
    QObject* m_ui = nullptr;
    ControlFileData* m_controlData = nullptr;
    std::optional<bool> m_dataLoaded;
    std::optional<bool> m_dataSaved;

private:
    JobOptions destOptions(const QString& dest) const;
    // run_engine with a look at the engine after the job (the last command's exit status and output).
    JobResult run_engine(OpEnum jobtype, const QString& msg, const JobOptions& options,
                         const std::function<void(const VeskProcessing&)>& inspect);
    // The config server's product list for the check into products; what keeps it from being
    // used comes back as the note server-check-skipped.
    CheckFindings check_products(bool queryServer, std::optional<JsonObjectList>& products);
    packagecheck::Options check_options() const;
    packagecheck::FailOn check_fail_on() const;
    // Loads the project of --path for --check: a control file that cannot be read, or a value
    // the reader refuses, is reported as findings (EXITCODE RET_PCHECK). True when loaded.
    bool load_for_check();
    // Prints the reports to standard output in the format of --check-format; folderMode: the
    // report of --check-all, else the findings of the one package.
    void write_check_report(const QList<packagecheck::PackageReport>& reports, bool folderMode) const;
    bool m_checkReadControl = true; // false while the findings are those of an unreadable control file
    // Asks (in a window) until a non-empty text comes back; the fixed text without one.
    QString askComment(const QString& prompt, const QString& automatic);
    // Adds the save or build comment as a changelog entry; a changelog that refuses it (a
    // malformed entry in the text, a refused detail) is a failed save: false.
    bool add_comment_entry(const QString& label, const QString& comment);

    // A comment the user typed for a save that failed before it was used: asked again with it.
    QString m_unusedComment;
};

} // namespace kyt
