#include "mainwindowcontroller.h"

// Qualified: the GUI library also has a changelog.h (the editor dialogs) on its include path.
#include "bundle/bundlecomponent.h"
#include "bundle/bundledialog.h"
#include "changelog.h"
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
#include "mainwindowtools.h"
#include "packagecheck.h"
#include "scriptscanner.h"
#include "scripttree/scripttreedialog.h"
#include "settings/settingscontroller.h"
#include "splash.h"
#include "startup/startupdialog.h"
#include "tools.h"
#include "update/programupdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <utime.h>

#include <stdexcept>
#include <utility>

namespace kyt {

namespace {
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
MainWindowController::BoxAnswerer& boxAnswerer() {
    static MainWindowController::BoxAnswerer answerer;
    return answerer;
}
// The check counts table rows as the product data keeps them: a row equal to an earlier one is
// kept once (a property's name compared in any case). The table shows such a copy until the
// project is saved or loaded again: where the kept row number `kept` is in the table, or -1.
int tableRowOfKept(const QAbstractItemModel* model, int kept, bool nameInAnyCase) {
    QSet<QStringList> seen;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->index(r, c).data().toString();
        if (nameInAnyCase && !texts.isEmpty())
            texts[0] = texts[0].toLower();
        if (seen.contains(texts))
            continue;
        seen.insert(texts);
        if (kept-- == 0)
            return r;
    }
    return -1;
}
// Field model columns 10..16 by script kind.
const QStringList& scriptKindsInColumnOrder() {
    static const QStringList kinds = {QStringLiteral("setup"),    QStringLiteral("uninstall"),
                                      QStringLiteral("update"),   QStringLiteral("always"),
                                      QStringLiteral("once"),     QStringLiteral("custom"),
                                      QStringLiteral("userlogin")};
    return kinds;
}
QString lastComponent(const QString& path) {
    return QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(path))).fileName();
}

// Copies one file with its contents, permission bits and time stamps. Returns an error text.
QString copyFileKeepingAttributes(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return QStringLiteral("%1 -> %2: copy failed").arg(from, to);
    struct stat st {};
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::stat(src.constData(), &st) == 0) {
        ::chmod(dst.constData(), st.st_mode & 07777);
        struct utimbuf times {};
        times.actime = st.st_atime;
        times.modtime = st.st_mtime;
        ::utime(dst.constData(), &times);
    }
    return QString();
}
} // namespace

HostKeyDialog::HostKeyDialog(const HostKeyInfo& info, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("HostKeyDialog"));
    setWindowTitle(QCoreApplication::translate("HostKeyDialog", "Unknown server key"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QCoreApplication::translate(
        "HostKeyDialog", "The server's key is not known yet. Accept it only if the fingerprint "
                         "matches the one your server administrator gave you."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    const auto value = [](const QString& text, const char* name) {
        auto* label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Host:"), value(info.host, "lblHost"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Port:"),
                 value(QString::number(info.port), "lblPort"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Key type:"),
                 value(info.keyType, "lblKeyType"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Fingerprint:"),
                 value(info.fingerprint, "lblFingerprint"));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton(QCoreApplication::translate("HostKeyDialog", "Accept"),
                                             QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* reject = buttons->addButton(QCoreApplication::translate("HostKeyDialog", "Reject"),
                                             QDialogButtonBox::RejectRole);
    reject->setObjectName(QStringLiteral("btnReject"));
    // Enter must not accept an unchecked key: Reject is the default and has the focus.
    accept->setAutoDefault(false);
    reject->setDefault(true);
    reject->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

MainWindowController::MainWindowController(const CommandLineArgs& args, QObject* parent)
    : BaseController(args, parent) {
    // 1.
    logger().debug(QStringLiteral("Initialize main window"));
    // 2.
    generate_model();
    retranslateMsg();
    // 3.
    m_window = new MainWindow(this);
    set_ui(m_window);
    m_window->setWindowIcon(qApp->property("prog_icon").value<QIcon>());
    m_update = new ProgramUpdate(this, this);
    connect(m_update, &ProgramUpdate::progressChanged, this, &MainWindowController::progressChanged);
    connect(m_update, &ProgramUpdate::processingEnded, this, &BaseController::processingEnded);
    // 4. Owned tool components. Each later piece is wired here with one line and the body of
    //    its *_dialog() below; the action enabling in enableComponentActions follows the factory.
    //    Only the start dialog is built now: the tools are created when first opened.
    settingsCtr.set_factory([this] {
        auto* settings = new SettingsController(this, this);
        connect(settings, &SettingsController::settingsClosed, m_window, &MainWindow::set_dev_folder);
        return settings;
    });
    m_startup = new StartupDialog(
        m_window, [this] { return _active_project; }, this);
    treedlg.set_factory([this] { return new ScriptTreeDialog(this, this); });
    m_changelogEditorAvailable = true;
    // A server tool is its window over the main window, showing a component on this host.
    quickuninstall.set_factory(
        [this] { return new UninstallDialog(new QuickUninstallComponent(this, this), m_window); });
    scheduler.set_factory([this] { return new JobListDialog(new SchedulerComponent(this, this), m_window); });
    deployagent.set_factory(
        [this] { return new DeployAgentDialog(new DeployAgentComponent(this, this), m_window); });
    bundle.set_factory([this] { return new BundleDialog(new BundleComponent(this, this), m_window); });
    lockedproducts.set_factory(
        [this] { return new LockedProductsDialog(new LockedProductsComponent(this, this), m_window); });
    depotmanager.set_factory(
        [this] { return new DepotManagerDialog(new DepotManagerComponent(this, this), m_window); });
    checkdlg.set_factory([this] {
        auto* dlg = new PackageCheckDialog(m_window, this);
        connect(dlg, &PackageCheckDialog::checkRequested, this, &MainWindowController::check_package);
        connect(dlg, &PackageCheckDialog::findingActivated, this, &MainWindowController::goto_finding);
        return dlg;
    });
    // 5.
    m_window->init_recent();
    // 6.
    connect_signals();
    VeskProcessing::setHostKeyQuestion([this](const HostKeyInfo& info) { return ask_host_key(info); });
    enableComponentActions();
    // 7.
    logger().debug(QStringLiteral("Show main window"));
    place_window();
    m_window->show();
    // 8.
    if (!m_args.path.isEmpty()) {
        _active_project = true;
        m_startup->hide_me();
        run_command_line();
        if (m_dataLoaded == true) {
            get_package_logos();
            emit projectLoaded(m_controlData->projectfolder());
        } else {
            _active_project = false;
            m_startup->show_me();
        }
    } else {
        m_startup->show_me();
    }
}

MainWindowController::~MainWindowController() {
    VeskProcessing::setHostKeyQuestion({});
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
        m_startup->hide_();
    else
        m_startup->show_();
}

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

void MainWindowController::setBoxAnswerer(BoxAnswerer answerer) {
    boxAnswerer() = std::move(answerer);
}

void MainWindowController::enableComponentActions() {
    MainWindow* w = m_window;
    w->actionSettings->setEnabled(settingsCtr.available());
    w->btnShowScrStruct->setEnabled(treedlg.available());
    // The changelog editor is created when opened; its class is built in on its own.
    w->btnChangelogEdit->setEnabled(m_changelogEditorAvailable);
    w->actionUninstall->setEnabled(quickuninstall.available());
    w->actionScheduler->setEnabled(scheduler.available());
    w->actionDeploy->setEnabled(deployagent.available());
    w->actionDepotManager->setEnabled(depotmanager.available());
    w->actionBundleCreation->setEnabled(bundle.available());
    w->actionLockedProducts->setEnabled(lockedproducts.available());
    w->actionSearchForUpdates->setEnabled(!m_args.noupdate);
    // The start dialog's buttons trigger these actions: disable the buttons of missing tools too.
    for (const auto& [buttonName, actionName] : StartupDialog::buttonActions()) {
        if (actionName.isEmpty())
            continue;
        auto* button = m_startup->findChild<QAbstractButton*>(buttonName);
        auto* action = w->findChild<QAction*>(actionName);
        if (button && action)
            button->setEnabled(action->isEnabled());
    }
}

void MainWindowController::place_window() {
    const int x = cfg().posX();
    const int y = cfg().posY();
    const int width = cfg().width();
    const int height = cfg().height();
    if (x == 0 && y == 0) {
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

// ---- Models ----------------------------------------------------------------------------------------

void MainWindowController::generate_model() {
    model_fields = new QStandardItemModel(1, 17, this);
    model_fields->setObjectName(QStringLiteral("model_fields"));
    for (int c = 0; c < 17; ++c)
        model_fields->setItem(0, c, new QStandardItem);
    model_dependencies = new TableModel(0, 5, this);
    model_dependencies->setObjectName(QStringLiteral("model_dependencies"));
    model_properties = new TableModel(0, 7, this);
    model_properties->setObjectName(QStringLiteral("model_properties"));
    update_model_data_quiet();
}

void MainWindowController::update_model_data_quiet() {
    const ControlFileData* d = m_controlData;
    const QStringList texts = {d->projectfolder(),
                               d->id(),
                               d->name(),
                               d->description(),
                               d->advice(),
                               d->type(),
                               d->productversion(),
                               d->packageversion(),
                               QString::number(d->priority()),
                               d->licenseRequired(),
                               d->setupScript(),
                               d->uninstallScript(),
                               d->updateScript(),
                               d->alwaysScript(),
                               d->onceScript(),
                               d->customScript(),
                               d->userLoginScript()};
    disconnect(m_fieldConnection);
    for (int c = 0; c < texts.size(); ++c)
        model_fields->item(0, c)->setText(texts.at(c));
    if (m_signalsConnected)
        m_fieldConnection = connect(model_fields, &QStandardItemModel::itemChanged, this,
                                    &MainWindowController::model_data_changed);
    update_text_table_model(model_dependencies, d->dependencies());
    const QList<PropertyRow> propRows = d->properties();
    update_table_model(model_properties, QList<QVariantList>(propRows.begin(), propRows.end()));
}

void MainWindowController::connect_signals() {
    m_signalsConnected = true;
    disconnect(m_fieldConnection);
    m_fieldConnection = connect(model_fields, &QStandardItemModel::itemChanged, this,
                                &MainWindowController::model_data_changed);
    connectModel(model_dependencies);
    connectModel(model_properties);
    connect(m_controlData, &ControlFileData::dataLoaded, this, &MainWindowController::update_model_data,
            Qt::DirectConnection);
    connect(m_controlData, &ControlFileData::dataSaved, this, &MainWindowController::update_model_data,
            Qt::DirectConnection);
    connect(m_window->actionSettings, &QAction::triggered, this, &MainWindowController::showSettings);
}

void MainWindowController::connectModel(QStandardItemModel* model) {
    disconnectModel(model);
    if (!m_signalsConnected && (model == model_dependencies || model == model_properties))
        return;
    const auto changed = [this] {
        model_data_changed();
    };
    m_modelConnections.insert(model, {
                                         connect(model, &QStandardItemModel::itemChanged, this, changed),
                                         connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                                         connect(model, &QAbstractItemModel::rowsInserted, this, changed),
                                     });
    connect(
        model, &QObject::destroyed, this, [this, model] { m_modelConnections.remove(model); },
        Qt::UniqueConnection);
}

void MainWindowController::disconnectModel(QStandardItemModel* model) {
    const auto it = m_modelConnections.find(model);
    if (it == m_modelConnections.end())
        return;
    for (const auto& connection : it.value())
        disconnect(connection);
    m_modelConnections.erase(it);
}

void MainWindowController::update_model_data() {
    update_model_data_quiet();
    emit modelDataUpdated(-1);
}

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

void MainWindowController::model_append_row(QStandardItemModel* model, const QVariantList& values) {
    model->insertRow(0, read_only_row(values));
}

void MainWindowController::model_data_changed() {
    _modelDataChanged = true;
}

void MainWindowController::update_backend_data() {
    ControlFileData* d = m_controlData;
    const auto text = [this](int column) {
        return model_fields->item(0, column)->text();
    };
    d->set_id(text(1));
    d->set_name(text(2));
    d->set_description(text(3));
    d->set_advice(text(4));
    d->set_type(text(5));
    d->set_productversion(text(6));
    d->set_packageversion(text(7));
    d->set_priority(ControlFileData::priority_from_text(text(8)));
    d->set_licenseRequired(text(9));
    d->set_setupScript(text(10));
    d->set_uninstallScript(text(11));
    d->set_updateScript(text(12));
    d->set_alwaysScript(text(13));
    d->set_onceScript(text(14));
    d->set_customScript(text(15));
    d->set_userLoginScript(text(16));

    const auto cell = [](QStandardItemModel* m, int row, int column) {
        const QStandardItem* item = m->item(row, column);
        return item ? item->text() : QString();
    };
    d->set_dependencies({});
    for (int r = 0; r < model_dependencies->rowCount(); ++r) {
        DependencyRow row;
        for (int c = 0; c < 5; ++c)
            row << cell(model_dependencies, r, c);
        d->dependencies_append(ProductDependency::fromRow(row));
    }
    d->set_properties({});
    for (int r = 0; r < model_properties->rowCount(); ++r) {
        ProductProperty p(cell(model_properties, r, 0));
        p.set_type(cell(model_properties, r, 1));
        p.set_multivalue(cell(model_properties, r, 2));
        p.set_editable(cell(model_properties, r, 3));
        p.set_description(cell(model_properties, r, 4));
        if (p.type() == QLatin1String("bool")) {
            p.set_values(QString());
            p.set_default(cell(model_properties, r, 6));
        } else {
            p.set_values(Helper::paramlist2list(cell(model_properties, r, 5)));
            p.set_default(Helper::paramlist2list(cell(model_properties, r, 6)));
        }
        d->properties_append(p);
    }
}

void MainWindowController::add_dependency() {
    model_append_row(model_dependencies, {QStringLiteral("setup"), QStringLiteral("new_dependency"),
                                          QString(), QStringLiteral("installed"), QStringLiteral("before")});
    emit modelDataUpdated(1);
}

void MainWindowController::remove_dependency(int row) {
    if (row < 0 || row >= model_dependencies->rowCount())
        return;
    model_dependencies->removeRow(row);
    emit modelDataUpdated(1);
}

void MainWindowController::add_property(const QString& name) {
    model_append_row(model_properties,
                     {name, QStringLiteral("unicode"), QStringLiteral("False"), QStringLiteral("True"),
                      QStringLiteral("New product property"), QString(), QString()});
    emit modelDataUpdated(2);
}

void MainWindowController::remove_property(int row) {
    if (row < 0 || row >= model_properties->rowCount())
        return;
    model_properties->removeRow(row);
    emit modelDataUpdated(2);
}

void MainWindowController::set_selected_script(const QString& path, const QString& kind) {
    const int index = scriptKindsInColumnOrder().indexOf(kind);
    if (index < 0)
        return;
    model_fields->item(0, 10 + index)->setText(path.isEmpty() ? QString() : Helper::get_file_from_path(path));
}

// ---- Project -----------------------------------------------------------------------------------------

void MainWindowController::reset_state() {
    logger().debug(QStringLiteral("Reset main window"));
    reset_backend();
    _modelDataChanged = false;
    _active_project = false;
}

void MainWindowController::submit_pending_edits() {
    // Text still in a focused field has not reached the models yet: it counts as an edit.
    if (m_window && _active_project)
        m_window->submit_pending_edits();
    if (chLogEditorWindow && chLogEditorWindow->isVisible())
        chLogEditorWindow->datamapper()->submit();
}

bool MainWindowController::project_close(bool showStartup) {
    submit_pending_edits();
    if (_modelDataChanged) {
        const MsgAnswer answer = msgbox(
            QCoreApplication::translate(
                "mainController", "There are possibly unsaved changes! Are you sure you want to continue?"),
            MsgEnum::MS_QUEST_YESNO);
        if (!answer.yes) {
            logger().debug(QStringLiteral("Unsaved changed have not been ignored."));
            return false;
        }
    }
    if (treedlg)
        treedlg->close();
    // Findings of the closed package would point nowhere.
    if (checkdlg) {
        checkdlg->set_findings({}, QString());
        checkdlg->close();
    }
    // The editor's edits go with the project (the question above covered them).
    if (chLogEditorWindow) {
        chLogEditorWindow->allowClose();
        chLogEditorWindow->close();
    }
    if (m_window)
        m_window->set_current_project(m_controlData->projectfolder());
    reset_state();
    if (showStartup && m_startup)
        m_startup->show_me();
    return true;
}

void MainWindowController::project_save() {
    // An open changelog editor is part of what the user sees and saves: its edits go in
    // first; a rejected entry stops the save (the editor names it).
    const bool editorOpen = chLogEditor && chLogEditorWindow && chLogEditorWindow->isVisible();
    if (editorOpen && !chLogEditor->apply_edits()) {
        logger().warning(QStringLiteral("Project not saved: the changelog editor holds a rejected entry."));
        return;
    }
    update_backend_data();
    save_backend();
    // The editor shows what was saved (a save may add an entry of its own).
    if (editorOpen && m_dataSaved == true)
        chLogEditor->reload();
    if (m_dataSaved == true)
        _modelDataChanged = false;
}

void MainWindowController::project_build() {
    submit_pending_edits();
    if (_modelDataChanged) {
        project_save();
        // A refused save (a rejected changelog entry) must not build the old control file.
        if (_modelDataChanged)
            return;
    }
    if (cfg().check_on_build() != QLatin1String("False")) {
        // Before a build the product list already read serves; F7 reads it anew.
        const CheckFindings findings = do_check(false);
        const int errors = packagecheck::count(findings, CheckSeverity::Error);
        if (errors > 0) {
            show_check_findings(findings);
            const MsgAnswer answer =
                msgbox(QCoreApplication::translate(
                           "mainController", "The package check found %1 errors (see the findings list).@@"
                                             "Build the package anyway?")
                           .arg(errors),
                       MsgEnum::MS_QUEST_YESNO, nullptr, DEFAULT_NO);
            if (!answer.yes)
                return;
        }
    }
    const MsgAnswer answer = msgbox(QCoreApplication::translate("mainController", "Start packeting process?"),
                                    MsgEnum::MS_QUEST_YESNO);
    if (answer.yes)
        do_build();
}

void MainWindowController::project_load(const QString& project) {
    {
        // A check asked for from a box during the load runs once the project is open.
        m_loading = true;
        const std::unique_ptr<bool, void (*)(bool*)> loaded(&m_loading, [](bool* b) { *b = false; });
        load_backend(project);
    }
    if (m_dataLoaded != true) {
        if (m_startup)
            m_startup->show_me();
    } else {
        _active_project = true;
        get_package_logos();
        if (m_startup)
            m_startup->hide_me();
    }
    emit projectLoaded(m_controlData->projectfolder());
    if (std::exchange(m_checkAfterLoad, false))
        check_package();
}

void MainWindowController::project_create(const QString& folder) {
    if (!project_close(true))
        return;
    logger().info(QStringLiteral("Create new project: ") + folder);
    reset_state();
    try {
        create_backend(folder);
    } catch (const std::exception&) {
        logger().warning(QStringLiteral("Error during project creation."));
        return;
    }
    if (m_dataLoaded == true) {
        _active_project = true;
        logger().info(QStringLiteral("Backend data loaded"));
        if (m_startup)
            m_startup->hide_me();
    }
}

QString MainWindowController::size_text(qint64 bytes) {
    static const QStringList prefixes = {QString(),
                                         QStringLiteral("Ki"),
                                         QStringLiteral("Mi"),
                                         QStringLiteral("Gi"),
                                         QStringLiteral("Ti"),
                                         QStringLiteral("Pi"),
                                         QStringLiteral("Ei"),
                                         QStringLiteral("Zi")};
    double value = static_cast<double>(bytes);
    int divisions = 0;
    while (value >= 1024.0) {
        value /= 1024.0;
        ++divisions;
    }
    const QString prefix = divisions < prefixes.size() ? prefixes.at(divisions) : QStringLiteral("Yi");
    return QString::number(value, 'f', 1) + prefix + QLatin1Char('B');
}

void MainWindowController::project_copy(const QString& destination) {
    logger().info(QStringLiteral("Create new project from current: ") + destination);
    // A copy into the project itself would copy its own output again and again.
    // Links resolved in the part of the path that exists.
    const auto resolved = [](const QString& path) {
        QString rest;
        QString existing = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
        while (!QFileInfo::exists(existing) && existing != QLatin1String("/") && !existing.isEmpty()) {
            rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
            existing = QFileInfo(existing).path();
        }
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
    };
    const QString sourceFolder = resolved(m_controlData->projectfolder());
    const QString targetFolder = resolved(destination);
    if (!m_controlData->projectfolder().isEmpty() &&
        (targetFolder == sourceFolder || targetFolder.startsWith(sourceFolder + QLatin1Char('/')))) {
        const QString text = QCoreApplication::translate(
            "mainController", "The destination folder is the current project or lies inside it. Please "
                              "choose a folder outside of the project.");
        logger().error(text + QStringLiteral(" ") + destination);
        msgbox(text, MsgEnum::MS_ERR);
        return;
    }
    const QString newClientData = Helper::concat_path_native(destination, QStringLiteral("CLIENT_DATA"));
    if (QFileInfo(newClientData).isDir()) {
        const QString text = QCoreApplication::translate(
            "mainController", "CLIENT_DATA subdirectory in destination folder detected. This is not "
                              "allowed for security reason!");
        logger().error(text);
        msgbox(text, MsgEnum::MS_ERR);
        return;
    }
    bool overlayShown = false;
    try {
        std::unique_ptr<ControlFileData> copy = m_controlData->deepcopy();
        create_project_paths(destination);
        QString id = lastComponent(destination);
        id.replace(QLatin1Char(' '), QLatin1Char('_'));
        copy->set_id(id);
        copy->set_projectfolder(destination);
        ChangelogEntry entry(copy->id());
        entry.set_version(QLatin1Char('(') + copy->productversion() + QLatin1Char('-') +
                          copy->packageversion() + QLatin1Char(')'));
        entry.set_status(CHLOG_STATI.first());
        entry.set_urgency(CHLOG_BLOCKMARKER + CHLOG_URGENCIES.first());
        entry.set_text(QLatin1Char('\n') + QStringLiteral("Project copied from: ") +
                       m_controlData->packagename() + changelog_footer());
        copy->changelog_append(entry);

        emit processingStarted();
        overlayShown = true;
        copy->save_data();

        const QString oldClientData =
            Helper::concat_path_native(m_controlData->projectfolder(), QStringLiteral("CLIENT_DATA"));
        QStringList files;
        qint64 total = 0;
        QDirIterator it(oldClientData, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << it.next();
            total += it.fileInfo().size();
        }
        // With no files the step is never used; the copy, the re-open and the end of the
        // overlay still happen.
        const double step = files.isEmpty() ? 0.0 : 100.0 / files.size();
        const MsgAnswer answer =
            msgbox(QCoreApplication::translate("mainController", "Copy files now? This can't be canceled.") +
                       QStringLiteral("\n\n") + QCoreApplication::translate("mainController", "Total: ") +
                       QString::number(files.size()) + QLatin1Char('\n') + size_text(total),
                   MsgEnum::MS_QUEST_YESNO);
        if (answer.yes) {
            logger().info(QStringLiteral("Copying files"));
            QDir(newClientData).removeRecursively();
            QStringList errors;
            const QDir source(oldClientData);
            if (!QDir().mkpath(newClientData))
                errors << QStringLiteral("%1: cannot create folder").arg(newClientData);
            // Folders first, so that empty ones are copied too.
            QDirIterator dirs(oldClientData, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
            while (dirs.hasNext()) {
                const QString target = QDir(newClientData).filePath(source.relativeFilePath(dirs.next()));
                if (!QDir().mkpath(target))
                    errors << QStringLiteral("%1: cannot create folder").arg(target);
            }
            for (const QString& file : qAsConst(files)) {
                const QString relative = source.relativeFilePath(file);
                const QString target = QDir(newClientData).filePath(relative);
                logger().debug(QStringLiteral("Copying to destination file: ") + target);
                emit msgSend(QStringLiteral("CLIENT_DATA: ") + target.mid(newClientData.size()));
                emit progressChanged(step);
                const QString error = copyFileKeepingAttributes(file, target);
                if (!error.isEmpty())
                    errors << error;
            }
            if (!errors.isEmpty())
                logger().error(QStringLiteral("Directory not copied. Error: ") +
                               errors.join(QStringLiteral("; ")));
        }
        emit processingEnded(true);
        overlayShown = false;
        if (!project_close(true))
            return;
        project_load(copy->id());
    } catch (const std::exception& e) {
        if (overlayShown)
            emit processingEnded(false);
        logger().error(QStringLiteral("Project could not be copied and re-opened."));
        logger().debug(QString::fromUtf8(e.what()));
    }
}

void MainWindowController::package_import(const QString& packagefile) {
    logger().debug(QStringLiteral("Importing package"));
    if (_active_project) {
        if (!project_close(true))
            return;
        reset_state();
    }
    const QString file = lastComponent(packagefile);
    const int underscore = file.lastIndexOf(QLatin1Char('_'));
    // A name without "_" stands for itself (minus the package extension).
    QString product = underscore >= 0 ? file.left(underscore) : QFileInfo(file).completeBaseName();
    const QString folder = Helper::concat_path_native(cfg().dev_dir(), product);
    if (m_startup)
        m_startup->hide_me();
    do_import(packagefile);
    if (EXITCODE != RET_OK) {
        logger().error(QStringLiteral("Package import unsuccessful!"));
        if (m_startup && !_active_project)
            m_startup->show_me();
        return;
    }
    try {
        project_load(folder);
    } catch (const std::exception&) {
        logger().error(QStringLiteral("Imported package could not be opened!"));
        if (m_startup && !_active_project)
            m_startup->show_me();
    }
}

void MainWindowController::show_changelogeditor() {
    // An editor still open keeps its edits: it comes to the front instead of a new one.
    if (chLogEditorWindow && chLogEditorWindow->isVisible()) {
        chLogEditorWindow->raise();
        chLogEditorWindow->activateWindow();
        return;
    }
    update_backend_data();
    if (chLogEditorWindow)
        chLogEditorWindow->deleteLater();
    if (chLogEditor)
        chLogEditor->deleteLater();
    chLogEditor = new ChangelogEditorComponent(this, this);
    chLogEditorWindow = ChangelogEditorDialog::create(chLogEditor, m_window);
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

void MainWindowController::show_scripttree() {
    QStringList scripts;
    for (int c = 10; c <= 16; ++c)
        scripts << model_fields->item(0, c)->text();
    ScriptTree tree(m_controlData->projectfolder(), scripts);
    logger().debug(QStringLiteral("Complete script tree:"));
    for (const QString& line : tree.root().toString().split(QLatin1Char('\n')))
        logger().debug(line);
    treedlg->assign_model(scriptTreeModel(tree.root()));
    treedlg->show();
    treedlg->activateWindow();
}

void MainWindowController::get_properties_from_scripts() {
    static const QRegularExpression pattern(QStringLiteral("GetProductProperty\\(\"(.*?)\""));
    QStringList names;
    const QString folder =
        QString(m_controlData->projectfolder()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (int c = 10; c <= 15; ++c) {
        const QString script = model_fields->item(0, c)->text();
        if (script.isEmpty())
            continue;
        const QString path = folder + QStringLiteral("/CLIENT_DATA/") + script;
        logger().debug(QStringLiteral("Script to scan : ") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error(QStringLiteral("Script could not be read: %1").arg(path).toStdString());
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = pattern.match(in.readLine());
            if (m.hasMatch() && !names.contains(m.captured(1)))
                names << m.captured(1);
        }
    }
    QSet<QString> present;
    for (int r = 0; r < model_properties->rowCount(); ++r)
        present.insert(model_properties->item(r, 0)->text());
    for (const QString& name : qAsConst(names))
        if (!present.contains(name))
            add_property(name);
}

void MainWindowController::get_package_logos() {
    logger().debug(QStringLiteral("Trying to find project logos..."));
    const QDir clientData(
        Helper::concat_path_native(m_controlData->projectfolder(), QStringLiteral("CLIENT_DATA")));
    const QString id = m_controlData->id();
    QStringList found;
    for (const QString& name : clientData.entryList(QDir::Files)) {
        if (!name.startsWith(id))
            continue;
        for (const char* ext : {".png", ".gif", ".jpg", ".jpeg"})
            if (name.endsWith(QLatin1String(ext))) {
                const QString path = clientData.filePath(name);
                if (!found.contains(path))
                    found << path;
                break;
            }
    }
    emit projectImageLoaded(found);
}

void MainWindowController::showSettings() {
    if (!settingsCtr.available())
        return;
    const bool startupShown = !_active_project && m_startup;
    if (startupShown)
        m_startup->hide_();
    settingsCtr->exec();
    if (startupShown)
        m_startup->show_();
}

void MainWindowController::quickuninstall_dialog() {
    if (quickuninstall.available())
        quickuninstall->show_();
}

void MainWindowController::lockedproducts_dialog() {
    if (lockedproducts.available())
        lockedproducts->show_();
}

void MainWindowController::bundle_dialog() {
    if (bundle.available())
        bundle->show_();
}

void MainWindowController::scheduler_dialog() {
    if (scheduler.available())
        scheduler->show_();
}

void MainWindowController::deployagent_dialog() {
    if (deployagent.available())
        deployagent->show_();
}

void MainWindowController::depotmanager_dialog() {
    if (depotmanager.available())
        depotmanager->show_();
}

// ---- Package check -------------------------------------------------------------------------------

const QString MainWindowController::OFFER_CHECK = QStringLiteral("offer-check");
const QString MainWindowController::DEFAULT_NO = QStringLiteral("default-no");

bool MainWindowController::backend_for_check() {
    try {
        update_backend_data();
        return true;
    } catch (const ValidationError& e) {
        msgbox(e.message(), MsgEnum::MS_ERR);
        return false;
    }
}

void MainWindowController::check_package() {
    if (!_active_project || !backend_for_check())
        return;
    show_check_findings(do_check());
}

void MainWindowController::show_check_findings(const CheckFindings& findings) {
    if (!checkdlg.get())
        return;
    checkdlg->set_findings(findings, m_controlData->packagename());
    checkdlg->open_();
}

void MainWindowController::offer_check(const QString& text) {
    if (!msgbox(text, MsgEnum::MS_ERR, nullptr, OFFER_CHECK).yes)
        return;
    if (m_loading)
        m_checkAfterLoad = true;
    else
        QTimer::singleShot(0, this, &MainWindowController::check_package);
}

void MainWindowController::goto_finding(const CheckFinding& finding) {
    MainWindow* w = m_window;
    if (!w || !_active_project)
        return;
    const CheckLocation& where = finding.where;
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
        selectRow(1, w->tblDependencies, tableRowOfKept(w->tblDependencies->model(), where.row, false));
        break;
    case CheckLocation::Kind::Property:
        selectRow(2, w->tblProperties, tableRowOfKept(w->tblProperties->model(), where.row, true));
        break;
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
        emit msgSend(finding.message + QStringLiteral(" (") + where.text() + QLatin1Char(')'));
        return;
    }
    case CheckLocation::Kind::Package:
        return;
    }
    w->raise();
    w->activateWindow();
}

void MainWindowController::update_check() {
    m_update->update_check();
}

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

void MainWindowController::quit_application(QCloseEvent* event) {
    const bool closed = project_close(false);
    if (downloadInProgress()) {
        msgbox(
            QCoreApplication::translate(
                "mainController", "There is an active download. Please wait until the download is complete."),
            MsgEnum::MS_ALWAYS, m_startup);
        event->ignore();
        // The project may be closed already: the window goes back to the start dialog.
        if (m_startup && !_active_project)
            m_startup->show_me();
        return;
    }
    if (!closed) {
        event->ignore();
        return;
    }
    if (m_startup)
        m_startup->hide_();
    const MsgAnswer answer =
        msgbox(runUpdater().isEmpty()
                   ? QCoreApplication::translate("mainController", "Are you sure?")
                   : QCoreApplication::translate("mainController", "Are you sure (update pending)?"),
               MsgEnum::MS_QUEST_YESNO, m_startup);
    if (!answer.yes) {
        // The project is closed by now: as after any close, the start dialog is the way on
        // and the window behind it takes no input.
        if (m_startup && !_active_project)
            m_startup->show_me();
        event->ignore();
        return;
    }
    const QRect g = m_window->geometry();
    cfg().set_posX(g.x());
    cfg().set_posY(g.y());
    cfg().set_width(g.width());
    cfg().set_height(g.height());
    cfg().save();
    logger().debug(QStringLiteral("Emit closeAppRequested"));
    emit closeAppRequested(0);
    m_update->start_pending_updater(); // verified first; never on Linux/macOS
    event->accept();
}

// ---- Messages --------------------------------------------------------------------------------------------

QWidget* MainWindowController::parentWidget(QObject* parent) const {
    if (auto* w = qobject_cast<QWidget*>(parent))
        return w;
    return m_window;
}

MsgAnswer MainWindowController::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                       const QString& preload) {
    QWidget* owner = parentWidget(parent);
    const QString text = typ == MsgEnum::MS_QUEST_DEPOT ? msgtext : Helper::parse_text(msgtext);
    const auto suppressed = [](const QString& setting) {
        return setting != QLatin1String("False");
    };
    bool box = false;
    switch (typ) {
    case MsgEnum::MS_ERR:
        emit msgSend(text);
        box = !suppressed(cfg().no_error_msg());
        break;
    case MsgEnum::MS_WARN:
        emit msgSend(text);
        box = !suppressed(cfg().no_warning_msg());
        break;
    case MsgEnum::MS_INFO:
        emit msgSend(text);
        box = !suppressed(cfg().no_info_msg());
        break;
    case MsgEnum::MS_STAT:
        emit msgSend(text);
        return MsgAnswer::none();
    case MsgEnum::MS_PARSE:
        return MsgAnswer::parsed(text);
    case MsgEnum::MS_ALWAYS:
    case MsgEnum::MS_QUEST_YESNO:
    case MsgEnum::MS_QUEST_CTC:
    case MsgEnum::MS_QUEST_OKCANCEL:
    case MsgEnum::MS_QUEST_PHRASE:
    case MsgEnum::MS_QUEST_PASS:
    case MsgEnum::MS_QUEST_DEPOT:
    case MsgEnum::MS_ABOUTQT:
        box = true;
        break;
    default:
        return MsgAnswer::none();
    }
    if (!box)
        return MsgAnswer::none();
    if (const BoxAnswerer& answerer = boxAnswerer())
        return answerer(text, typ, preload);

    switch (typ) {
    case MsgEnum::MS_ERR: {
        if (preload != OFFER_CHECK) {
            QMessageBox::critical(owner, QCoreApplication::translate("mainController", "Error"), text,
                                  QMessageBox::Ok);
            return MsgAnswer::none();
        }
        QMessageBox offer(QMessageBox::Critical, QCoreApplication::translate("mainController", "Error"), text,
                          QMessageBox::Ok, owner);
        QPushButton* check =
            offer.addButton(QCoreApplication::translate("mainController", "Show the &package check"),
                            QMessageBox::ActionRole);
        offer.exec();
        return MsgAnswer::yesNo(offer.clickedButton() == check);
    }
    case MsgEnum::MS_WARN:
        QMessageBox::warning(owner, QCoreApplication::translate("mainController", "Warning"), text,
                             QMessageBox::Ok);
        return MsgAnswer::none();
    case MsgEnum::MS_INFO:
    case MsgEnum::MS_ALWAYS:
        QMessageBox::information(owner, QCoreApplication::translate("mainController", "Message"), text,
                                 QMessageBox::Ok);
        return MsgAnswer::none();
    case MsgEnum::MS_QUEST_YESNO: {
        const auto reply = QMessageBox::question(
            owner, QCoreApplication::translate("mainController", "Question"), text,
            QMessageBox::Yes | QMessageBox::No, preload == DEFAULT_NO ? QMessageBox::No : QMessageBox::Yes);
        return MsgAnswer::yesNo(reply != QMessageBox::No && reply != QMessageBox::Escape);
    }
    case MsgEnum::MS_QUEST_OKCANCEL: {
        const auto reply =
            QMessageBox::question(owner, QCoreApplication::translate("mainController", "Question"), text,
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        return MsgAnswer::yesNo(reply != QMessageBox::Cancel && reply != QMessageBox::Escape);
    }
    case MsgEnum::MS_QUEST_CTC: {
        QMessageBox question(QMessageBox::Question, QCoreApplication::translate("mainController", "Question"),
                             text, QMessageBox::NoButton, owner);
        QPushButton* cancel = question.addButton(QCoreApplication::translate("mainController", "Cancel"),
                                                 QMessageBox::RejectRole);
        QPushButton* rebuild = question.addButton(QCoreApplication::translate("mainController", "Rebuild"),
                                                  QMessageBox::AcceptRole);
        question.addButton(QCoreApplication::translate("mainController", "Add version"),
                           QMessageBox::AcceptRole);
        question.setEscapeButton(cancel);
        question.exec();
        QAbstractButton* clicked = question.clickedButton();
        if (!clicked || clicked == cancel)
            return MsgAnswer::choose(0);
        return MsgAnswer::choose(clicked == rebuild ? 1 : 2);
    }
    case MsgEnum::MS_QUEST_PHRASE:
    case MsgEnum::MS_QUEST_PASS: {
        bool ok = false;
        const QString entered = QInputDialog::getText(
            owner, QCoreApplication::translate("mainController", "Additional information"), text,
            typ == MsgEnum::MS_QUEST_PASS ? QLineEdit::Password : QLineEdit::Normal, preload, &ok);
        return MsgAnswer::input(entered, ok);
    }
    case MsgEnum::MS_QUEST_DEPOT: {
        const QStringList entries = msgtext.split(QLatin1Char('\n'));
        int current = 0;
        const QString server = cfg().vesk_server();
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).contains(server)) {
                current = i;
                break;
            }
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(owner, QCoreApplication::translate("mainController", "Question"),
                                  QCoreApplication::translate("mainController", "Select which depot to use:"),
                                  entries, current, false, &ok);
        return MsgAnswer::input(chosen, ok);
    }
    case MsgEnum::MS_ABOUTQT:
        QMessageBox::aboutQt(owner, QCoreApplication::translate("mainController", "About Qt"));
        return MsgAnswer::none();
    default:
        return MsgAnswer::none();
    }
}

bool MainWindowController::ask_host_key(const HostKeyInfo& info) {
    // The overlay and the disabled window must not hide or block the question.
    const bool wasEnabled = m_window && m_window->isEnabled();
    if (m_window)
        m_window->setEnabled(true);
    bool accepted = false;
    {
        HostKeyDialog dialog(info, m_window);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (m_window)
        m_window->setEnabled(wasEnabled);
    logger().info(
        QStringLiteral("Host key of %1:%2 (%3) %4")
            .arg(info.host)
            .arg(info.port)
            .arg(info.fingerprint, accepted ? QStringLiteral("accepted") : QStringLiteral("rejected")));
    return accepted;
}

void MainWindowController::retranslateMsg() {
    model_dependencies->setHorizontalHeaderLabels(
        {QCoreApplication::translate("mainController", "name"),
         QCoreApplication::translate("mainController", "product id"),
         QCoreApplication::translate("mainController", "required action"),
         QCoreApplication::translate("mainController", "installation status"),
         QCoreApplication::translate("mainController", "type")});
    model_properties->setHorizontalHeaderLabels({QCoreApplication::translate("mainController", "name"),
                                                 QCoreApplication::translate("mainController", "type"),
                                                 QCoreApplication::translate("mainController", "multivalue"),
                                                 QCoreApplication::translate("mainController", "editable"),
                                                 QCoreApplication::translate("mainController", "description"),
                                                 QCoreApplication::translate("mainController", "values"),
                                                 QCoreApplication::translate("mainController", "default")});
}

} // namespace kyt
