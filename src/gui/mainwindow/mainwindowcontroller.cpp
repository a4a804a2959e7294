// MainWindowController: construction, the window's place, the component host, which model
// changes count as edits, the tool windows, the package check, program updates and quitting.
// The models, the project operations and the messages have files of their own
// (mainwindowmodels.cpp, projectoperations.cpp, messageboxes.cpp).
#include "mainwindowcontroller.h"

#include "bundle/bundlecomponent.h"
#include "bundle/bundledialog.h"
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "deployagent/deployagentcomponent.h"
#include "deployagent/deployagentdialog.h"
#include "depotmanager/depotmanagercomponent.h"
#include "depotmanager/depotmanagerdialog.h"
#include "lockedproducts/lockedproductscomponent.h"
#include "lockedproducts/lockedproductsdialog.h"
#include "packagecheck/packagecheckdialog.h"
#include "quickuninstall/quickuninstallcomponent.h"
#include "quickuninstall/quickuninstalldialog.h"
#include "scheduler/schedulercomponent.h"
#include "scheduler/schedulerdialog.h"

#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "mainwindow.h"
#include "mainwindowmodels.h"
#include "mainwindowtools.h"
#include "packagecheck.h"
#include "scriptscanner.h"
#include "scripttree/scripttreedialog.h"
#include "settings/settingscontroller.h"
#include "startup/startupdialog.h"
#include "tools.h"
#include "update/programupdate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace kyt {

namespace {
// Shorthand for the shared configuration object. It dereferences the pointer that
// ConfigHandler::cfg() returns, so every caller relies on that pointer being set.
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
// The check counts table rows as the product data keeps them: a row equal to an earlier one is
// kept once (a property's name compared in any case). The table shows such a copy until the
// project is saved or loaded again: where the kept row number `kept` is in the table, or -1.
int tableRowOfKept(const QAbstractItemModel* model, int kept, bool nameInAnyCase) {
    // Each distinct row's texts go into seen. A later equal row is skipped and not counted.
    // Example: rows A, B, A, C with kept = 2 give r=0 A (kept 2→1), r=1 B (kept 1→0), r=2 A
    // skipped, and r=3 C, where kept is 0, so 3 is returned.
    QSet<QStringList> seen;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->index(r, c).data().toString();
        // Only the first column, the name, is lowercased, and only for the comparison. The isEmpty
        // guard covers a model with no columns.
        if (nameInAnyCase && !texts.isEmpty())
            texts[0] = texts[0].toLower();
        if (seen.contains(texts))
            continue;
        seen.insert(texts);
        // The post-decrement compares before counting down, so kept = 0 matches the first distinct
        // row.
        if (kept-- == 0)
            return r;
    }
    // Reached when kept is negative or when kept is at least the number of distinct rows.
    return -1;
}
} // namespace

MainWindowController::MainWindowController(const CommandLineArgs& args, QObject* parent)
    : BaseController(args, parent) {
    logger().debug(QStringLiteral("Initialize main window"));
    // The models first: the window binds its widgets to them.
    generate_model();
    retranslateMsg();
    m_window = new MainWindow(this);
    set_ui(m_window);
    m_window->setWindowIcon(qApp->property("prog_icon").value<QIcon>());
    // F1 in each dialog (settings, editors, tools) opens that dialog's page of the manual.
    HelpKeyFilter::install();
    // The updater's progress and end signals are forwarded through the controller's own signals,
    // so listeners connect only to the controller.
    m_update = new ProgramUpdate(this, this);
    connect(m_update, &ProgramUpdate::progressChanged, this, &MainWindowController::progressChanged);
    connect(m_update, &ProgramUpdate::processingEnded, this, &BaseController::processingEnded);
    // Owned tool components. Each is wired here with its factory (a server tool with its one
    // register_tool line); enableComponentActions enables its actions when it has a factory.
    // Only the start dialog is built now: the tools are created when first opened.
    settingsCtr.set_factory([this] {
        // When the settings dialog closes, the window reads the development folder again, so a
        // changed folder shows at once.
        auto* settings = new SettingsController(this, this);
        connect(settings, &SettingsController::settingsClosed, m_window, &MainWindow::set_dev_folder);
        return settings;
    });
    // The start dialog gets a function rather than a value. Each call reads _active_project as it
    // stands at that moment.
    m_startup = new StartupDialog(
        m_window, [this] { return _active_project; }, this);
    treedlg.set_factory([this] { return new ScriptTreeDialog(this, this); });
    // Read by enableComponentActions, which enables the changelog button from it.
    m_changelogEditorAvailable = true;
    // The server tools: each is its window over the main window, showing a component on this
    // host, registered with the window's action and the start dialog's button that open it.
    register_tool(QStringLiteral("actionUninstall"), QStringLiteral("btnStartUninstall"), quickuninstall,
                  [this] { return new UninstallDialog(new QuickUninstallComponent(this, this), m_window); });
    register_tool(QStringLiteral("actionScheduler"), QStringLiteral("btnStartJobSched"), scheduler,
                  [this] { return new JobListDialog(new SchedulerComponent(this, this), m_window); });
    register_tool(QStringLiteral("actionDeploy"), QStringLiteral("btnStartDeploy"), deployagent,
                  [this] { return new DeployAgentDialog(new DeployAgentComponent(this, this), m_window); });
    register_tool(QStringLiteral("actionBundleCreation"), QStringLiteral("btnStartBundle"), bundle,
                  [this] { return new BundleDialog(new BundleComponent(this, this), m_window); });
    register_tool(
        QStringLiteral("actionLockedProducts"), QStringLiteral("btnStartUnlock"), lockedproducts,
        [this] { return new LockedProductsDialog(new LockedProductsComponent(this, this), m_window); });
    register_tool(QStringLiteral("actionDepotManager"), QStringLiteral("btnStartDepotMgmt"), depotmanager,
                  [this] { return new DepotManagerDialog(new DepotManagerComponent(this, this), m_window); });
    // attach_tools runs once, after every register_tool call above, so each of those tool actions
    // is connected.
    m_window->attach_tools(m_tools);
    // In the check dialog, checkRequested runs check_package again, and choosing a finding jumps
    // to its place through goto_finding.
    checkdlg.set_factory([this] {
        auto* dlg = new PackageCheckDialog(m_window, this);
        connect(dlg, &PackageCheckDialog::checkRequested, this, &MainWindowController::check_package);
        connect(dlg, &PackageCheckDialog::findingActivated, this, &MainWindowController::goto_finding);
        return dlg;
    });
    // The recent projects go into the window's menu and the start dialog's.
    m_window->init_recent();
    // From here on an edit in the models marks the project changed.
    connect_signals();
    // The callback captures this, so the destructor clears it before the controller goes away.
    VeskProcessing::setHostKeyQuestion([this](const HostKeyInfo& info) { return ask_host_key(info); });
    // Runs after the tools are registered and the start dialog exists, because it reads m_tools
    // and the start dialog's buttons.
    enableComponentActions();
    logger().debug(QStringLiteral("Show main window"));
    // The window is placed before it is shown, so it does not appear first at a default position.
    place_window();
    m_window->show();
    // A package given on the command line is opened (and processed as the command line asks);
    // otherwise, or when it does not open, the start dialog is the way in.
    if (!m_args.path.isEmpty()) {
        _active_project = true;
        m_startup->dismiss();
        run_command_line();
        if (m_dataLoaded == true) {
            remember_control_file();
            get_package_logos();
            emit projectLoaded(m_controlData->projectfolder());
        } else {
            // Loading failed, so the project is marked inactive again and the user starts from the
            // start dialog.
            _active_project = false;
            m_startup->present();
        }
    } else {
        m_startup->present();
    }
}

MainWindowController::~MainWindowController() {
    // The host-key callback is cleared first, so no later question reaches a controller that is
    // being destroyed.
    VeskProcessing::setHostKeyQuestion({});
    // m_window is a QPointer, so data() is null if the window is already gone, and deleting null
    // does nothing.
    delete m_window.data();
}

QWidget* MainWindowController::mainWindow() {
    return m_window;
}

JobData MainWindowController::run_job(OpEnum op, const QString& message, const JobOptions& options) {
    return _do(op, message, options);
}

std::optional<QString> MainWindowController::ask_depot(bool with_all, QObject* parent, bool with_repo) {
    return query_depot(with_all, parent, with_repo);
}

void MainWindowController::set_start_dialog_aside(bool aside) {
    if (!m_startup)
        return;
    if (aside)
        m_startup->step_aside();
    else
        m_startup->come_back();
}

// Goes through the window's action, so it runs only what the user could trigger. It returns false
// when there is no window or the action is disabled.
bool MainWindowController::show_log() {
    if (!m_window || !m_window->actionShowLog->isEnabled())
        return false;
    m_window->actionShowLog->trigger();
    return true;
}

bool MainWindowController::upload_package() {
    if (!m_window || !m_window->actionUpload->isEnabled())
        return false;
    m_window->actionUpload->trigger();
    return true;
}

// Called after construction and tool registration. Each action's enabled state says whether its
// tool can be built, and the start dialog's buttons then copy these states.
void MainWindowController::enableComponentActions() {
    MainWindow* w = m_window;
    w->actionSettings->setEnabled(settingsCtr.available());
    w->btnShowScrStruct->setEnabled(treedlg.available());
    // The changelog editor is created when opened; its class is built in on its own.
    w->btnChangelogEdit->setEnabled(m_changelogEditorAvailable);
    // The tool's action is looked up by object name. A registration whose action the window lacks
    // is skipped.
    for (const ToolRegistration& tool : m_tools)
        if (auto* action = w->findChild<QAction*>(tool.action))
            action->setEnabled(tool.available());
    w->actionSearchForUpdates->setEnabled(!m_args.noupdate);
    // The start dialog's buttons trigger these actions: disable the buttons of missing tools too.
    for (const auto& [buttonName, actionName] : StartupDialog::buttonActions()) {
        if (actionName.isEmpty())
            continue;
        auto* button = m_startup->findChild<QAbstractButton*>(buttonName);
        auto* action = w->findChild<QAction*>(actionName);
        // The button copies the action's state only at this moment. A later change to the action
        // does not reach it here.
        if (button && action)
            button->setEnabled(action->isEnabled());
    }
}

// A saved position of 0,0 counts as no saved place: the window is centred with the saved size, but
// not resized. Example: an available area of 1920×1040 at the origin has its centre at (960,520);
// a 1000×700 window then moves to (460,170).
void MainWindowController::place_window() {
    const int x = cfg().posX();
    const int y = cfg().posY();
    const int width = cfg().width();
    const int height = cfg().height();
    if (x == 0 && y == 0) {
        // A window not yet shown may have no screen. The primary screen is used then, and with no
        // screen at all the window stays where it is.
        QScreen* screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            m_window->move(available.center() - QPoint(width / 2, height / 2));
        }
    } else {
        m_window->setGeometry(x, y, width, height);
    }
}

// ---- Changes ------------------------------------------------------------------------------------
// A user's edit in a model marks the project changed; a refill from the product data does not
// (the notifications are disconnected meanwhile).

void MainWindowController::connect_signals() {
    // Set before connectModel is called, because connectModel keeps the dependency and property
    // models unconnected until this flag is true.
    m_signalsConnected = true;
    // Drops any earlier field connection, so calling this again does not record each edit twice.
    disconnect(m_fieldConnection);
    m_fieldConnection = connect(model_fields, &QStandardItemModel::itemChanged, this,
                                &MainWindowController::model_data_changed);
    connectModel(model_dependencies);
    connectModel(model_properties);
    // A direct connection refills the models inside the load or save call, so they match the
    // product data before that call returns.
    connect(m_controlData, &ControlFileData::dataLoaded, this, &MainWindowController::update_model_data,
            Qt::DirectConnection);
    connect(m_controlData, &ControlFileData::dataSaved, this, &MainWindowController::update_model_data,
            Qt::DirectConnection);
    connect(m_window->actionSettings, &QAction::triggered, this, &MainWindowController::showSettings);
}

// Disconnects first, so repeated calls leave one set of connections per model. Before
// connect_signals, only models other than dependencies and properties get connected.
void MainWindowController::connectModel(QStandardItemModel* model) {
    disconnectModel(model);
    if (!m_signalsConnected && (model == model_dependencies || model == model_properties))
        return;
    // Adapts the signals of different shapes to model_data_changed, dropping their arguments.
    const auto changed = [this] {
        model_data_changed();
    };
    m_modelConnections.insert(model, {
                                         connect(model, &QStandardItemModel::itemChanged, this, changed),
                                         connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                                         connect(model, &QAbstractItemModel::rowsInserted, this, changed),
                                     });
    // When a model is destroyed, its entry leaves the hash, so no stale pointer stays as a key.
    connect(
        model, &QObject::destroyed, this, [this, model] { m_modelConnections.remove(model); },
        Qt::UniqueConnection);
}

// A model with no recorded connections is left alone.
void MainWindowController::disconnectModel(QStandardItemModel* model) {
    const auto it = m_modelConnections.find(model);
    if (it == m_modelConnections.end())
        return;
    for (const auto& connection : it.value())
        disconnect(connection);
    m_modelConnections.erase(it);
}

// The notifications are disconnected around the refill, so filling from product data does not set
// _modelDataChanged. Reconnecting goes through connectModel and so keeps its rule about
// connect_signals.
void MainWindowController::update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) {
    logger().debug(QStringLiteral("Update table model data: ") + model->objectName());
    disconnectModel(model);
    fill_table_model(model, rows);
    connectModel(model);
}

void MainWindowController::update_text_table_model(QStandardItemModel* model,
                                                   const QList<QStringList>& rows) {
    logger().debug(QStringLiteral("Update table model data: ") + model->objectName());
    disconnectModel(model);
    fill_text_table_model(model, rows);
    connectModel(model);
}

// Only sets the flag; nothing in this method clears it.
void MainWindowController::model_data_changed() {
    _modelDataChanged = true;
}

// Compares canonical paths. When a path does not exist, its canonical form is empty, and the
// cleaned absolute path is used instead. A trailing separator or native backslashes therefore
// still match. With no development folder set, nothing is refused. A true result means an error
// was shown and the caller must stop.
bool MainWindowController::refuse_development_root(const QString& folder) {
    const auto clean = [](const QString& path) {
        const QFileInfo info(QDir::fromNativeSeparators(path));
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    if (cfg().dev_dir().isEmpty() || clean(folder) != clean(cfg().dev_dir()))
        return false;
    const QString text = QCoreApplication::translate(
        "mainController", "The development folder itself cannot hold a package. Please choose a folder "
                          "inside it or elsewhere.");
    logger().error(text + QStringLiteral(" ") + folder);
    msgbox(text, MsgEnum::MS_ERR);
    return true;
}

void MainWindowController::project_create(const QString& folder) {
    // An existing package is opened, never replaced by a new one; the development folder
    // itself is no package folder.
    if (refuse_development_root(folder))
        return;
    // A package is recognised by its VESK/control file below the folder.
    if (QFileInfo::exists(Helper::concat_path_native(
            Helper::concat_path_native(folder, QStringLiteral("VESK")), QStringLiteral("control")))) {
        const QString text = QCoreApplication::translate(
            "mainController", "The folder holds a package already. Please open it or choose another folder.");
        logger().error(text + QStringLiteral(" ") + folder);
        msgbox(text, MsgEnum::MS_ERR);
        return;
    }
    // If closing the current project does not succeed, nothing is created.
    if (!project_close(true))
        return;
    logger().info(QStringLiteral("Create new project: ") + folder);
    reset_state();
    // An exception from create_backend is only logged here. The project then stays inactive and
    // the start dialog stays open.
    try {
        create_backend(folder);
    } catch (const std::exception&) {
        logger().warning(QStringLiteral("Error during project creation."));
        return;
    }
    // Only loaded data makes the new project active and dismisses the start dialog.
    if (m_dataLoaded == true) {
        _active_project = true;
        remember_control_file();
        logger().info(QStringLiteral("Backend data loaded"));
        if (m_startup)
            m_startup->dismiss();
    }
}

// ---- Tool windows -------------------------------------------------------------------------------

void MainWindowController::show_changelogeditor() {
    // An editor still open keeps its edits: it comes to the front instead of a new one.
    if (chLogEditorWindow && chLogEditorWindow->isVisible()) {
        chLogEditorWindow->raise();
        chLogEditorWindow->activateWindow();
        return;
    }
    // The backend is updated first. A validation error is shown there, and no editor opens.
    if (!backend_for_check())
        return;
    // The old hidden editor and its component are deleted later, when control returns to the event
    // loop, not during this call.
    if (chLogEditorWindow)
        chLogEditorWindow->deleteLater();
    if (chLogEditor)
        chLogEditor->deleteLater();
    chLogEditor = new ChangelogEditorComponent(this, this);
    chLogEditorWindow = ChangelogEditorDialog::create(chLogEditor, m_window);
    // These connections go straight to model_data_changed, not through connectModel, so refills
    // elsewhere do not disconnect them.
    QStandardItemModel* model = chLogEditor->model();
    connect(model, &QStandardItemModel::itemChanged, this, &MainWindowController::model_data_changed);
    connect(model, &QStandardItemModel::rowsRemoved, this, &MainWindowController::model_data_changed);
    connect(model, &QStandardItemModel::rowsInserted, this, &MainWindowController::model_data_changed);
    // Also a write-back without edits changes the project (converted free text, initial entry).
    connect(chLogEditor, &ChangelogEditorComponent::changelogWritten, this,
            &MainWindowController::model_data_changed);
    chLogEditorWindow->show();
    chLogEditorWindow->activateWindow();
}

// Collects the script names from the first row of the field model. The loop relies on the script
// columns being consecutive from SetupScript to UserLoginScript.
void MainWindowController::show_scripttree() {
    QStringList scripts;
    for (int c = FieldColumn::SetupScript; c <= FieldColumn::UserLoginScript; ++c)
        scripts << model_fields->item(0, c)->text();
    ScriptTree tree(m_controlData->projectfolder(), scripts);
    logger().debug(QStringLiteral("Complete script tree:"));
    for (const QString& line : tree.root().toString().split(QLatin1Char('\n')))
        logger().debug(line);
    treedlg->assign_model(scriptTreeModel(tree.root()));
    treedlg->show();
    treedlg->activateWindow();
}

// The start dialog steps aside only while it is showing, that is, with no active project. It comes
// back after the modal settings dialog closes.
void MainWindowController::showSettings() {
    if (!settingsCtr.available())
        return;
    const bool startupShown = !_active_project && m_startup;
    if (startupShown)
        m_startup->step_aside();
    settingsCtr->exec();
    if (startupShown)
        m_startup->come_back();
}

// Every registration with this action name whose tool is available is opened. An unavailable tool
// is passed over silently.
void MainWindowController::open_tool(const QString& action) {
    for (const ToolRegistration& tool : m_tools)
        if (tool.action == action && tool.available())
            tool.open();
}

// ---- Package check ------------------------------------------------------------------------------

bool MainWindowController::backend_for_check() {
    try {
        update_backend_data();
        return true;
    } catch (const ValidationError& e) {
        msgbox(e.message(), MsgEnum::MS_ERR);
        return false;
    }
}

// The edits are submitted before the project check, so a check from the open detail area also sees
// what is typed there.
void MainWindowController::check_package() {
    // What is typed but not yet submitted is what the user sees: it is checked, as it is saved.
    submit_pending_edits();
    if (!_active_project || !backend_for_check())
        return;
    show_check_findings(do_check());
}

// When checkdlg.get() gives null, the findings are not shown.
void MainWindowController::show_check_findings(const CheckFindings& findings) {
    if (!checkdlg.get())
        return;
    checkdlg->set_findings(findings, m_controlData->packagename());
    checkdlg->open_();
}

// Proceeds only on yes. During loading, only a flag is set. Otherwise the check is queued for the
// event loop, so the message box and the current caller finish first.
void MainWindowController::offer_check(const QString& text) {
    if (!msgbox(text, MsgEnum::MS_ERR, nullptr, OFFER_CHECK).yes)
        return;
    if (m_loading)
        m_checkAfterLoad = true;
    else
        QTimer::singleShot(0, this, &MainWindowController::check_package);
}

// Shows where a finding lies: a field on the first tab, a table row on the dependency or property
// tab, or a script in the editor. Other files only produce a message.
void MainWindowController::goto_finding(const CheckFinding& finding) {
    MainWindow* w = m_window;
    if (!w || !_active_project)
        return;
    const CheckLocation& where = finding.where;
    // The tab is switched even when the row is out of range, as with -1 from tableRowOfKept. Only
    // the selection is then skipped.
    const auto selectRow = [w](int tab, QTableView* table, int row) {
        w->tabWidget->setCurrentIndex(tab);
        if (row < 0 || row >= table->model()->rowCount())
            return;
        table->selectRow(row);
        table->scrollTo(table->model()->index(row, 0));
        table->setFocus();
    };
    switch (where.kind) {
    case CheckLocation::Kind::Field: {
        // The changelog is edited in its own window, so the main window is not raised.
        if (where.field == QLatin1String("changelog")) {
            show_changelogeditor();
            return;
        }
        static const QHash<QString, QString> widgets = {
            {QStringLiteral("setupScript"), QStringLiteral("inpScrSetup")},
            {QStringLiteral("uninstallScript"), QStringLiteral("inpScrUninstall")},
            {QStringLiteral("updateScript"), QStringLiteral("inpScrUpdate")},
            {QStringLiteral("alwaysScript"), QStringLiteral("inpScrAlways")},
            {QStringLiteral("onceScript"), QStringLiteral("inpScrOnce")},
            {QStringLiteral("customScript"), QStringLiteral("inpScrCustom")},
            {QStringLiteral("userLoginScript"), QStringLiteral("inpScrUserLogin")},
            {QStringLiteral("productVersion"), QStringLiteral("inpProductVer")},
        };
        w->tabWidget->setCurrentIndex(0);
        if (auto* field = w->findChild<QLineEdit*>(widgets.value(where.field))) {
            field->setFocus();
            field->selectAll();
        }
        break;
    }
    case CheckLocation::Kind::Dependency:
        // The finding's row counts distinct rows, so it is mapped to the table's row. Dependencies
        // are compared exactly; properties are compared with the name in any case.
        selectRow(1, w->tblDependencies, tableRowOfKept(w->tblDependencies->model(), where.row, false));
        break;
    case CheckLocation::Kind::Property:
        selectRow(2, w->tblProperties, tableRowOfKept(w->tblProperties->model(), where.row, true));
        break;
    // Only script files below CLIENT_DATA/ open in the editor, with the prefix stripped. For
    // example, CLIENT_DATA/setup.veskscript opens setup.veskscript. The extension is matched in
    // any case, the prefix exactly.
    case CheckLocation::Kind::File: {
        const QString prefix = QStringLiteral("CLIENT_DATA/");
        const QString lower = where.file.toLower();
        const bool script = lower.endsWith(QLatin1String(".veskscript")) ||
                            lower.endsWith(QLatin1String(".veskinc")) ||
                            lower.endsWith(QLatin1String(".ins"));
        if (where.file.startsWith(prefix) && script && w->windowTools) {
            w->windowTools->open_scripteditor(QStringLiteral("script"), where.file.mid(prefix.size()));
            return;
        }
        // Any other file is reported as a message with its location.
        emit msgSend(finding.message + QStringLiteral(" (") + where.text() + QLatin1Char(')'));
        return;
    }
    // A package-wide finding has no place to show.
    case CheckLocation::Kind::Package:
        return;
    }
    // Reached only from the field, dependency and property cases.
    w->raise();
    w->activateWindow();
}

// ---- Program update and quitting ----------------------------------------------------------------

void MainWindowController::update_check() {
    m_update->update_check();
}

// RTLD_NOLOAD returns a handle only when the library is already loaded. dlclose then releases the
// reference this call took.
std::optional<QString> MainWindowController::loaded_libssh_version() {
#ifdef Q_OS_UNIX
    // Asks only a library that is already loaded: the About box must not load it.
    void* handle = dlopen("libssh.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return std::nullopt;
    std::optional<QString> version;
    using VersionFunction = const char* (*)(int);
    // When the symbol or its text is missing, the library counts as loaded but gives no version.
    if (auto* ssh_version = reinterpret_cast<VersionFunction>(dlsym(handle, "ssh_version")))
        if (const char* text = ssh_version(0))
            version = QString::fromLatin1(text);
    dlclose(handle);
    return version;
#else
    return std::nullopt;
#endif
}

// Builds the About box's HTML. Each translated plain text is HTML-escaped. The forum and update
// lines hold anchors and so are not escaped as a whole; link escapes the URL in both the href and
// the shown text.
QString MainWindowController::about_text() {
    const auto link = [](const QString& url) {
        return QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped());
    };
    const std::optional<QString> ssh = loaded_libssh_version();
    QStringList lines;
    lines << QStringLiteral("<h3>vesk Crateforge %1</h3>").arg(PROGRAM_VERSION)
          << QStringLiteral("<p>") + tr("Workbench for vesk packages").toHtmlEscaped() +
                 QStringLiteral("</p>")
          << QStringLiteral("<p>") +
                 tr("Licence: GNU General Public License, version 3 or later (GPL-3+)").toHtmlEscaped() +
                 QStringLiteral("</p>")
          << QStringLiteral("<p>") +
                 tr("Qt version: %1 (built with %2)").arg(qVersion(), QT_VERSION_STR).toHtmlEscaped() +
                 QStringLiteral("<br>") +
                 (ssh ? tr("libssh version: %1").arg(*ssh) : tr("libssh version: not loaded yet"))
                     .toHtmlEscaped() +
                 QStringLiteral("</p>")
          << QStringLiteral("<p>") + tr("Forum: %1").arg(link(SUPPORT_FORUM_URL)) + QStringLiteral("<br>") +
                 tr("Updates: %1").arg(link(UPDATER_URL())) + QStringLiteral("</p>");
    // Each part is a complete paragraph, so no separator is needed.
    return lines.join(QString());
}

// Delegates to the program updater, like the accessors below.
std::optional<QString> MainWindowController::download_file(const QString& url, const QString& folder) {
    return m_update->download_file(url, folder);
}

bool MainWindowController::downloadInProgress() const {
    return m_update->_download_in_progress();
}

QString MainWindowController::runUpdater() const {
    return m_update->_run_updater();
}

void MainWindowController::set_run_updater(const QString& path) {
    m_update->set_run_updater(path);
}

void MainWindowController::set_download_in_progress(bool v) {
    m_update->set_download_in_progress(v);
}

// The project is closed before anything else is asked. A refused quit can therefore leave the
// project closed, which is why the start dialog is presented again on those paths.
void MainWindowController::quit_application(QCloseEvent* event) {
    const bool closed = project_close(false);
    // An active download blocks quitting even when the project closed.
    if (downloadInProgress()) {
        msgbox(
            QCoreApplication::translate(
                "mainController", "There is an active download. Please wait until the download is complete."),
            MsgEnum::MS_ALWAYS, m_startup);
        event->ignore();
        // The project may be closed already: the window goes back to the start dialog.
        if (m_startup && !_active_project)
            m_startup->present();
        return;
    }
    // Closing was refused or failed, so the application stays open with the project.
    if (!closed) {
        event->ignore();
        return;
    }
    // The start dialog steps aside while the question is open.
    if (m_startup)
        m_startup->step_aside();
    // The question mentions a pending update when an updater path is set.
    const MsgAnswer answer =
        msgbox(runUpdater().isEmpty()
                   ? QCoreApplication::translate("mainController", "Are you sure?")
                   : QCoreApplication::translate("mainController", "Are you sure (update pending)?"),
               MsgEnum::MS_QUEST_YESNO, m_startup);
    if (!answer.yes) {
        // The project is closed by now: as after any close, the start dialog is the way on
        // and the window behind it takes no input.
        if (m_startup && !_active_project)
            m_startup->present();
        event->ignore();
        return;
    }
    // The geometry is stored only after a confirmed quit, and restored by place_window at the next
    // start.
    const QRect g = m_window->geometry();
    cfg().set_posX(g.x());
    cfg().set_posY(g.y());
    cfg().set_width(g.width());
    cfg().set_height(g.height());
    cfg().save();
    logger().debug(QStringLiteral("Emit closeAppRequested"));
    // Emitted before the pending updater starts and before the close event is accepted.
    emit closeAppRequested(0);
    m_update->start_pending_updater(); // verified first; never on Linux/macOS
    event->accept();
}

} // namespace kyt
