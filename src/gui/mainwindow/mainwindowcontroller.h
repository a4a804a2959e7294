// The project controller of the graphical workbench: mirrors the loaded package in three item
// models for the main window (mainwindowmodels.cpp, columns in mainwindowmodels.h), runs the
// project operations of the window with their questions (projectoperations.cpp), shows every
// message (messageboxes.cpp) and owns the window, the start dialog and the tool components
// (mainwindowcontroller.cpp).
#pragma once

#include "base.h"
#include "componenthost.h"
#include "processing/sshrunner.h"
#include "utilities.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QStandardItem;
class QStandardItemModel;
class QWidget;

namespace kyt {

class MainWindow;
class StartupDialog;
// Tool windows and their components, built on their own. Each is registered in the constructor
// (see "Owned tool components" in mainwindowcontroller.cpp) and created the first time it is
// used; while one is not built in, its actions and buttons stay disabled. A server tool is held
// as its window, which holds its component (component()).
class SettingsController;
class ScriptTreeDialog;
class ChangelogEditorComponent;
class ChangelogEditorDialog;
class UninstallDialog;
class JobListDialog;
class DeployAgentDialog;
class DepotManagerDialog;
class BundleDialog;
class LockedProductsDialog;
class ProgramUpdate;
class PackageCheckDialog;

// A tool window or component that is created the first time it is used (get() or ->), so that
// the start builds only what the first screen shows. Tested as a pointer it tells whether it
// exists, as before: `if (treedlg) treedlg->close();` creates nothing.
template <class T> class OnDemand {
public:
    void set_factory(std::function<T*()> make) { m_make = std::move(make); }
    // Built in: it can be created.
    bool available() const { return !m_object.isNull() || m_make; }
    bool created() const { return !m_object.isNull(); }
    explicit operator bool() const { return created(); }
    // Creates it on first use; once created and gone (destroyed with its parent), stays null.
    T* get() {
        if (!m_tried && m_make) {
            m_tried = true;
            m_object = m_make();
        }
        return m_object;
    }
    T* operator->() { return get(); }

private:
    std::function<T*()> m_make;
    QPointer<T> m_object;
    bool m_tried = false;
};

// A tool window of the main window: the window's action (object name) and the start dialog's
// button (object name; empty: none) open it; it is made on first use. One entry per tool, made
// by MainWindowController::register_tool.
struct ToolRegistration {
    QString action;
    QString startButton;
    std::function<bool()> available;
    std::function<void()> open;
};

class MainWindowController : public BaseController, public ComponentHost, public Retranslatable {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.main.MainWindowController")

    // Builds models, window and components, shows the window and runs the command-line
    // actions (a package path given) or shows the start dialog.
    explicit MainWindowController(const CommandLineArgs& args, QObject* parent = nullptr);
    ~MainWindowController() override;

    // ---- ComponentHost ---------------------------------------------------------------------
    BaseController* controller() override { return this; }
    QWidget* mainWindow() override;
    StartupDialog* startup() override { return m_startup; }
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) override;
    void model_data_changed() override;
    void project_create(const QString& folder) override;
    JobData run_job(OpEnum op, const QString& message, const JobOptions& options) override;
    std::optional<QString> ask_depot(bool with_all, QObject* parent, bool with_repo) override;
    void set_start_dialog_aside(bool aside) override;
    bool show_log() override;
    bool upload_package() override;
    BaseController* project() override { return this; }

    // ---- Models (mainwindowmodels.cpp) -----------------------------------------------------
    void generate_model();
    // Connects the models' change notifications (mainwindowcontroller.cpp): from then on an
    // edit marks the project changed.
    void connect_signals();
    void update_model_data();
    void model_append_row(QStandardItemModel* model, const QVariantList& values);
    // Writes the models into the product data; throws ValidationError for a refused value.
    void update_backend_data();
    // update_backend_data with a refused value reported as a failed save: false then.
    bool apply_models_to_backend();
    // Refuses (with a message) a package folder that is the development folder itself: true then.
    bool refuse_development_root(const QString& folder);
    void add_dependency();
    void remove_dependency(int row);
    void add_property(const QString& name = QStringLiteral("new_property"));
    void remove_property(int row);
    void set_selected_script(const QString& path, const QString& kind);
    // Adds a property for each name the scripts read (GetProductProperty) that the table lacks.
    void get_properties_from_scripts();
    // The table headers in the current language.
    void retranslateMsg() override;

    // Columns: FieldColumn, DependencyColumn, PropertyColumn (mainwindowmodels.h).
    QStandardItemModel* model_fields = nullptr;
    QStandardItemModel* model_dependencies = nullptr;
    QStandardItemModel* model_properties = nullptr;

    // ---- Project (projectoperations.cpp) ---------------------------------------------------
    void reset_state();
    // Writes what is typed but not yet submitted (main window fields, an open changelog
    // editor) into the models, so that it counts as an edit.
    void submit_pending_edits();
    bool project_close(bool showStartup = true);
    void project_save();
    void project_build();
    void project_load(const QString& project);
    void project_copy(const QString& destination);
    void package_import(const QString& packagefile);
    void get_package_logos();
    // The size text of the copy question: 1536 -> "1.5KiB".
    static QString size_text(qint64 bytes);

    // ---- Windows and tools (mainwindowcontroller.cpp) --------------------------------------
    void show_changelogeditor();
    void show_scripttree();
    void showSettings();
    // The registered tool windows, in the order of registration.
    const QList<ToolRegistration>& tools() const { return m_tools; }
    // Opens the tool of that action (does nothing for an unknown one or while it is not built
    // in).
    void open_tool(const QString& action);
    // The package check of the window's data (F7): shows the findings list beside the window.
    void check_package();
    // Goes to where a finding lies: its field, dependency or property row, or its script
    // (opened in the script editor).
    void goto_finding(const CheckFinding& finding);
    void show_check_findings(const CheckFindings& findings) override;
    // An error box that also offers the package check (the box of a missing script); with
    // the answer "show", the findings list opens once the current event is done.
    void offer_check(const QString& text);
    // The program update check and the downloads (update/programupdate.h).
    void update_check();
    // The text of Help › About (rich text): name and version, licence, the Qt and libssh
    // versions in use, the forum and the update address.
    static QString about_text();
    // The version of the libssh this process has loaded ("0.10.6/openssl/zlib"), or nothing
    // while no connection has loaded it yet.
    static std::optional<QString> loaded_libssh_version();
    std::optional<QString> download_file(const QString& url, const QString& folder = QString());
    ProgramUpdate* programUpdate() const { return m_update; }
    // The window's close handler hands its close event here: accepted or ignored.
    void quit_application(QCloseEvent* event);

    MainWindow* ui() const { return m_window; }
    bool modelDataChanged() const { return _modelDataChanged; }
    bool activeProject() const { return _active_project; }
    bool downloadInProgress() const;
    QString runUpdater() const;
    void set_run_updater(const QString& path);
    void set_download_in_progress(bool v);

    // ---- Messages (messageboxes.cpp) -------------------------------------------------------
    MsgAnswer msgbox(const QString& msgtext = QString(), MsgEnum typ = MsgEnum::MS_STAT,
                     QObject* parent = nullptr, const QString& preload = QString()) override;
    // The preload marker of offer_check's error box (box answerers see it).
    static const QString OFFER_CHECK;
    // The preload marker of a yes/no question whose default answer is No.
    static const QString DEFAULT_NO;
    // The question shown for an unknown SSH host key (modal, Accept/Reject).
    bool ask_host_key(const HostKeyInfo& info);

    // Tests: when set, questions and message boxes are answered by this function instead of
    // being shown (the status bar still gets its text). Set it before the controller exists
    // to cover the command-line actions run at construction.
    using BoxAnswerer = std::function<MsgAnswer(const QString& text, MsgEnum type, const QString& preload)>;
    static void setBoxAnswerer(BoxAnswerer answerer);

    // Owned components (created on first use; see mainwindowcontroller.cpp). The server tools'
    // members give typed access; a tool needs no member (register_tool without one).
    OnDemand<SettingsController> settingsCtr;
    OnDemand<ScriptTreeDialog> treedlg;
    // The changelog editor of the open project and its window (made anew each time it opens).
    ChangelogEditorComponent* chLogEditor = nullptr;
    QPointer<ChangelogEditorDialog> chLogEditorWindow;
    OnDemand<UninstallDialog> quickuninstall;
    OnDemand<JobListDialog> scheduler;
    OnDemand<DeployAgentDialog> deployagent;
    OnDemand<DepotManagerDialog> depotmanager;
    OnDemand<BundleDialog> bundle;
    OnDemand<LockedProductsDialog> lockedproducts;
    OnDemand<PackageCheckDialog> checkdlg;

signals:
    void modelDataUpdated(int tab);
    void projectImageLoaded(const QStringList& paths);
    void projectLoaded(const QString& folder);
    void progressChanged(double percent);

private:
    // What the control file on disk was when it was read or written last.
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        QByteArray hash;
        bool operator==(const FileStamp& o) const {
            return size == o.size && modified == o.modified && hash == o.hash;
        }
    };
    FileStamp control_file_stamp() const;
    void remember_control_file();
    // Before a save: true when the file on disk is the one read or written last, or the user
    // chooses to overwrite another program's change; otherwise reloads it (when asked to) or
    // keeps file and edits, and gives false.
    bool confirm_overwrite();
    FileStamp m_controlStamp;
    // Registers a tool window held by a member of this class: the member gets the factory.
    template <class T, class Make>
    void register_tool(const QString& action, const QString& startButton, OnDemand<T>& window, Make make) {
        window.set_factory(std::move(make));
        m_tools.append({action, startButton, [&window] { return window.available(); },
                        [&window] {
                            if (window.available())
                                window->show_();
                        }});
    }
    // Registers a tool window that only its action and button reach.
    template <class T, class Make>
    void register_tool(const QString& action, const QString& startButton, Make make) {
        auto window = std::make_shared<OnDemand<T>>();
        window->set_factory(std::move(make));
        m_tools.append({action, startButton, [window] { return window->available(); },
                        [window] {
                            window->get()->show_();
                        }});
    }
    // The field and table models from the product data without any notification.
    void update_model_data_quiet();
    // The property table from the rows, each values and default cell keeping its value as read.
    void fill_property_model(const QList<PropertyRow>& rows);
    // update_table_model for rows of texts (the dependencies).
    void update_text_table_model(QStandardItemModel* model, const QList<QStringList>& rows);
    // Actions and start dialog buttons of tools that are not built in stay disabled.
    void enableComponentActions();
    void connectModel(QStandardItemModel* model);
    void disconnectModel(QStandardItemModel* model);
    void place_window();
    QWidget* parentWidget(QObject* parent) const;
    // The window's data written to the product data for a check; false (reported) when a
    // field holds a value the product data refuses.
    bool backend_for_check();

    bool _modelDataChanged = false;
    bool _active_project = false;
    // Owns _download_in_progress and _run_updater.
    ProgramUpdate* m_update = nullptr;

    QList<ToolRegistration> m_tools;
    QPointer<MainWindow> m_window;
    QPointer<StartupDialog> m_startup;
    QHash<QStandardItemModel*, QList<QMetaObject::Connection>> m_modelConnections;
    QMetaObject::Connection m_fieldConnection;
    bool m_signalsConnected = false;
    // Set once the changelog editor component is built in (it is created each time it opens).
    bool m_changelogEditorAvailable = false;
    // project_load is reading a package; a check asked for meanwhile waits for its end.
    bool m_loading = false;
    bool m_checkAfterLoad = false;
};

} // namespace kyt
