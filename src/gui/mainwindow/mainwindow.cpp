/*
 * Edits a package project by mapping the controller's field, dependency and property models onto
 * widgets through three QDataWidgetMappers. It routes menu actions and buttons to the controller
 * and reflects the controller's signals (job start and end, progress, loaded project, logo, status
 * text) in the window. Selecting a dependency or property row loads it into a detail area, which
 * stays locked until edit_dependency or edit_property opens it; submit_dependencies or
 * submit_properties writes it back and locks it again. Actions that need the server go through
 * server(), which shows an offline notice instead. The recent-projects list lives in the config
 * and is mirrored in every MainWindow and the start dialog's menu.
 */
#include "mainwindow.h"

#include "confighandler.h"
#include "constants.h"
#include "mainwindowcontroller.h"
#include "mainwindowmodels.h"
#include "mainwindowtools.h"
#include "splash.h"
#include "startup/startupdialog.h"
#include "tools.h"
#include "webparts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyle>
#include <QTime>
#include <QUrl>

namespace kyt {

namespace {
// Dereferences the shared config pointer, so the config must exist before any caller here runs.
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
// Only the exact value "offline" counts as offline mode; any other NETMODE value is treated as
// online.
bool isOffline() {
    return NETMODE == QLatin1String("offline");
}
// Kind of script field -> object name suffix.
const QList<QPair<QString, QString>>& scriptKinds() {
    // Each suffix builds widget names: btnScr<Suffix>, btnScr<Suffix>Del, btnScr<Suffix>Edit and
    // inpScr<Suffix>, e.g. "UserLogin" gives btnScrUserLoginDel. The first element is the kind
    // passed to select_script_dialog.
    static const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("setup"), QStringLiteral("Setup")},
        {QStringLiteral("uninstall"), QStringLiteral("Uninstall")},
        {QStringLiteral("update"), QStringLiteral("Update")},
        {QStringLiteral("always"), QStringLiteral("Always")},
        {QStringLiteral("once"), QStringLiteral("Once")},
        {QStringLiteral("custom"), QStringLiteral("Custom")},
        {QStringLiteral("userlogin"), QStringLiteral("UserLogin")},
    };
    return kinds;
}
} // namespace

// ---- TableKeyEventFilter -----------------------------------------------------------------------

QHash<QPair<QObject*, int>, std::function<void()>>& TableKeyEventFilter::table() {
    // One table shared by every filter instance, keyed by (watched widget, key code). Entries stay
    // until remove_receiver drops them, which the MainWindow destructor does for its two tables.
    static QHash<QPair<QObject*, int>, std::function<void()>> entries;
    return entries;
}

void TableKeyEventFilter::set_action(QObject* receiver, int key, std::function<void()> action) {
    // insert replaces any action already set for the same widget and key, so only the last one set
    // runs.
    table().insert(qMakePair(receiver, key), std::move(action));
}

void TableKeyEventFilter::remove_receiver(QObject* receiver) {
    // erase returns the next iterator, so the loop moves on by itself only when it removed
    // nothing.
    for (auto it = table().begin(); it != table().end();) {
        if (it.key().first == receiver)
            it = table().erase(it);
        else
            ++it;
    }
}

// Runs the registered action for a key press on a watched widget. It still returns the base
// result, false, so the event also reaches the widget itself; F2 therefore still gets the table's
// normal handling.
bool TableKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto it = table().constFind(qMakePair(watched, key->key()));
        // An empty std::function is skipped, because calling it would throw.
        if (it != table().constEnd() && it.value())
            it.value()();
    }
    return QObject::eventFilter(watched, event);
}

// ---- MainWindow --------------------------------------------------------------------------------

MainWindow::MainWindow(MainWindowController* controller)
    : QMainWindow(nullptr)
    , m_controller(controller) {
    // setupUi must come first: every later step uses the widgets it creates.
    setupUi(this);
    setEventOwner(controller);
    setup_widgets();
    // The overlay is created hidden. The processingStarted handler shows it and processingEnded
    // closes it.
    splash = new Splash(this, tr("Please wait..."));
    splash->close();
    // The mappers must exist before connect_actions. That method hands datamapper_properties to
    // the tools and connects to the tables' selection models, which only exist after setModel in
    // setup_mappers.
    setup_mappers();
    connect_actions();
    tblFilter = new TableKeyEventFilter(this);
    tblDependencies->installEventFilter(tblFilter);
    tblProperties->installEventFilter(tblFilter);
    // F2 in either table opens the current row for editing, as the Edit buttons do.
    TableKeyEventFilter::set_action(tblDependencies, Qt::Key_F2, [this] { edit_dependency(); });
    TableKeyEventFilter::set_action(tblProperties, Qt::Key_F2, [this] { edit_property(); });
    // Runs after the mappers have filled the fields, so the first check_state calls mark the
    // loaded values.
    connect_validators();
    // Tab 0 is shown first. The call also selects the first row of each table and fills the detail
    // areas.
    reset_datamapper_and_display(0);
    fill_cmbDepProdID();
}

MainWindow::~MainWindow() {
    // Drops this window's entries from the shared key table so it keeps no pointers to tables that
    // are about to be destroyed.
    TableKeyEventFilter::remove_receiver(tblDependencies);
    TableKeyEventFilter::remove_receiver(tblProperties);
}

void MainWindow::setup_widgets() {
    QStyle* st = style();
    const QList<QPair<QAction*, QKeySequence>> shortcuts = {
        {actionNew, QKeySequence::New},
        {actionOpen, QKeySequence::Open},
        {actionSave, QKeySequence::Save},
        {actionSaveAs, QKeySequence::SaveAs},
        {actionQuit, QKeySequence::Quit},
        {actionHelp, QKeySequence::HelpContents},
        {actionClose, QKeySequence(Qt::CTRL + Qt::Key_W)},
        {actionRefreshLogo, QKeySequence(Qt::Key_F6)},
        {actionCheckPackage, QKeySequence(Qt::Key_F7)},
        {actionShowLog, QKeySequence(Qt::CTRL + Qt::Key_L)},
        {actionSettings, QKeySequence::Preferences},
    };
    for (const auto& [action, key] : shortcuts)
        action->setShortcut(key);
    // The quit entry must work also from the start dialog, which disables the menu bar.
    addAction(actionQuit);
    // Each style icon is made once and shared: making one searches the icon theme and reads
    // its images.
    QHash<int, QIcon> icons;
    // Looks the kind up and inserts the icon on the first miss. SP_DirOpenIcon, for instance, is
    // used by actionOpen, btnDevFolder and the seven script choose buttons, which is nine uses
    // from one made icon.
    const auto icon = [&icons, st](QStyle::StandardPixmap kind) {
        auto it = icons.find(kind);
        if (it == icons.end())
            it = icons.insert(kind, st->standardIcon(kind));
        return it.value();
    };
    actionNew->setIcon(icon(QStyle::SP_FileIcon));
    actionOpen->setIcon(icon(QStyle::SP_DirOpenIcon));
    actionSave->setIcon(icon(QStyle::SP_DialogSaveButton));
    actionQuit->setIcon(icon(QStyle::SP_DialogCloseButton));
    actionHelp->setIcon(icon(QStyle::SP_DialogHelpButton));
    btnSave->setIcon(icon(QStyle::SP_DialogSaveButton));
    btnDevFolder->setIcon(icon(QStyle::SP_DirOpenIcon));
    for (const auto& [kind, suffix] : scriptKinds()) {
        Q_UNUSED(kind)
        findChild<QToolButton*>(QStringLiteral("btnScr") + suffix)->setIcon(icon(QStyle::SP_DirOpenIcon));
        findChild<QToolButton*>(QStringLiteral("btnScr") + suffix + QStringLiteral("Del"))
            ->setIcon(icon(QStyle::SP_LineEditClearButton));
        findChild<QToolButton*>(QStringLiteral("btnScr") + suffix + QStringLiteral("Edit"))
            ->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    }
    // The label shows the slider's number as the slider moves.
    connect(sldPrio, &QSlider::valueChanged, lblPrioValue, qOverload<int>(&QLabel::setNum));
    // Rows hold one line each: a fixed height fits them without measuring every row.
    for (QTableView* table : {tblDependencies, tblProperties}) {
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Font height plus 8 pixels of padding, so a 16-pixel font gives 24-pixel rows.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    }
    lblImage->setText(tr("NO IMAGE (F6)"));
    // The icon comes from the application property "prog_icon"; if that property is unset the icon
    // is null.
    setWindowIcon(qApp->property("prog_icon").value<QIcon>());
    retranslateMsg();
}

void MainWindow::setup_mappers() {
    MainWindowController* c = m_controller;
    datamapper = new QDataWidgetMapper(this);
    datamapper->setModel(c->model_fields);
    // AutoSubmit writes a field to the model when its widget loses focus. The dependency and
    // property mappers below use ManualSubmit, so their edits reach the model only through
    // submit_dependencies or submit_properties.
    datamapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    // Only what the user changed is written: a click on the priority slider, or a value a
    // combo box lacks, is no edit.
    datamapper->setItemDelegate(new KeepValueDelegate(datamapper));
    // Mapped to the label's "text" property so the label shows the project folder.
    // set_button_state, select_script_dialog and open_project_folder read that text back as the
    // folder path.
    datamapper->addMapping(lblPacketFolder, FieldColumn::ProjectFolder, "text");
    const QList<QPair<QWidget*, FieldColumn::Column>> fields = {
        {inpProductId, FieldColumn::Id},
        {inpProductName, FieldColumn::Name},
        {editDesc, FieldColumn::Description},
        {editAdvice, FieldColumn::Advice},
        {cmbProductType, FieldColumn::Type},
        {inpProductVer, FieldColumn::ProductVersion},
        {inpPackageVer, FieldColumn::PackageVersion},
        {sldPrio, FieldColumn::Priority},
        {cmbLicense, FieldColumn::LicenseRequired},
        {inpScrSetup, FieldColumn::SetupScript},
        {inpScrUninstall, FieldColumn::UninstallScript},
        {inpScrUpdate, FieldColumn::UpdateScript},
        {inpScrAlways, FieldColumn::AlwaysScript},
        {inpScrOnce, FieldColumn::OnceScript},
        {inpScrCustom, FieldColumn::CustomScript},
        {inpScrUserLogin, FieldColumn::UserLoginScript},
    };
    for (const auto& [widget, column] : fields)
        datamapper->addMapping(widget, column);
    // The field model is used at its first row only; toFirst loads that row into the widgets.
    datamapper->toFirst();

    datamapper_dependencies = new QDataWidgetMapper(this);
    datamapper_dependencies->setModel(c->model_dependencies);
    datamapper_dependencies->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    const QList<QPair<QWidget*, DependencyColumn::Column>> deps = {
        {cmbDepAction, DependencyColumn::Action},
        {cmbDepProdID, DependencyColumn::ProductId},
        {cmbDepReqAction, DependencyColumn::RequiredAction},
        {cmbDepInstState, DependencyColumn::InstallationStatus},
        {cmbDepRequirement, DependencyColumn::RequirementType},
    };
    for (const auto& [widget, column] : deps)
        datamapper_dependencies->addMapping(widget, column);
    datamapper_dependencies->toFirst();

    datamapper_properties = new QDataWidgetMapper(this);
    datamapper_properties->setModel(c->model_properties);
    datamapper_properties->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    const QList<QPair<QWidget*, PropertyColumn::Column>> props = {
        {inpPropName, PropertyColumn::Name},        {cmbPropType, PropertyColumn::Type},
        {cmbPropMulti, PropertyColumn::Multivalue}, {cmbPropEdit, PropertyColumn::Editable},
        {inpPropDesc, PropertyColumn::Description}, {inpPropVal, PropertyColumn::Values},
        {inpPropDef, PropertyColumn::Default},
    };
    for (const auto& [widget, column] : props)
        datamapper_properties->addMapping(widget, column);
    // cmbPropDef is mapped to the same Default column as inpPropDef. bind_property_default later
    // keeps only one of the two, depending on whether the property is of bool type.
    datamapper_properties->addMapping(cmbPropDef, PropertyColumn::Default);
    datamapper_properties->toFirst();

    // setModel creates the tables' selection models, which connect_actions connects to.
    tblDependencies->setModel(c->model_dependencies);
    tblProperties->setModel(c->model_properties);
}

void MainWindow::attach_tools(const QList<ToolRegistration>& tools) {
    // The server tools need the server: offline their actions show the offline notice.
    for (const ToolRegistration& tool : tools)
        if (auto* action = findChild<QAction*>(tool.action))
            connect(action, &QAction::triggered, this, [this, open = tool.open] { server(open); });
}

// Calls op only when online; in offline mode it shows the offline message and op never runs.
void MainWindow::server(const std::function<void()>& op) {
    if (isOffline())
        offline();
    else
        op();
}

void MainWindow::help(const QString& page) {
    // Made on first use: the help window and its web engine cost more than the whole window.
    if (!helpviewer)
        helpviewer = web_parts().createHelp(HLP_FILE(), HLP_PREFIX, this);
    helpviewer->showHelp(page, false);
}

void MainWindow::connect_actions() {
    MainWindowController* c = m_controller;
    connect(actionNew, &QAction::triggered, this, &MainWindow::new_project);
    connect(actionOpen, &QAction::triggered, this, &MainWindow::open_project);
    connect(actionClose, &QAction::triggered, this, [c] { c->project_close(true); });
    connect(actionQuit, &QAction::triggered, this, &QMainWindow::close);
    connect(actionSave, &QAction::triggered, this, &MainWindow::submit_main_and_save);
    connect(btnSave, &QPushButton::clicked, this, &MainWindow::submit_main_and_save);
    connect(actionSaveAs, &QAction::triggered, this, &MainWindow::save_as);
    connect(actionShowLog, &QAction::triggered, this, &MainWindow::showLogRequested);
    connect(actionHelp, &QAction::triggered, this, [this] { help(HLP_DST_INDEX); });
    connect(actionShowChangeLog, &QAction::triggered, this, [this] { help(HLP_DST_CHANGELOG); });
    connect(actionSearchForUpdates, &QAction::triggered, c, &MainWindowController::update_check);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::about);
    connect(actionAbout_Qt, &QAction::triggered, this, &MainWindow::aboutqt);
    connect(actionRefreshLogo, &QAction::triggered, c, &MainWindowController::get_package_logos);
    // Server actions are wrapped in server(), so in offline mode the controller method is never
    // reached.
    connect(actionSetRights, &QAction::triggered, this, [this, c] { server([c] { c->do_setrights(); }); });
    connect(actionCheckPackage, &QAction::triggered, c, &MainWindowController::check_package);
    connect(actionInstall, &QAction::triggered, this, [this] { server([this] { quickinstall(); }); });
    connect(actionUpload, &QAction::triggered, this, [this] { server([this] { upload(); }); });
    connect(actionImport, &QAction::triggered, this, [this] { server([this] { package_import(); }); });
    connect(btnBuild, &QPushButton::clicked, this, [this, c] { server([c] { c->project_build(); }); });
    // query_depot(true, this) is called inside the server lambda, so no depot is asked for when
    // offline. Its result goes straight into the install call.
    connect(btnInstall, &QPushButton::clicked, this,
            [this, c] { server([this, c] { c->do_install(c->query_depot(true, this)); }); });
    connect(btnInstSetup, &QPushButton::clicked, this,
            [this, c] { server([this, c] { c->do_installsetup(c->query_depot(true, this)); }); });
    connect(btnUninstall, &QPushButton::clicked, this,
            [this, c] { server([this, c] { c->do_uninstall(c->query_depot(true, this)); }); });
    connect(btnChangelogEdit, &QPushButton::clicked, c, &MainWindowController::show_changelogeditor);
    connect(btnShowScrStruct, &QPushButton::clicked, c, &MainWindowController::show_scripttree);
    connect(btnHelpPacket, &QToolButton::clicked, this, [this] { help(HLP_DST_TABPACKET); });
    connect(btnHelpDependencies, &QToolButton::clicked, this, [this] { help(HLP_DST_TABDEPEND); });
    connect(btnHelpProperties, &QToolButton::clicked, this, [this] { help(HLP_DST_TABPROP); });
    for (const auto& [kind, suffix] : scriptKinds()) {
        auto* choose = findChild<QToolButton*>(QStringLiteral("btnScr") + suffix);
        auto* clear = findChild<QToolButton*>(QStringLiteral("btnScr") + suffix + QStringLiteral("Del"));
        // k = kind copies the kind string into each lambda, so each button keeps its own kind
        // after the loop ends.
        connect(choose, &QToolButton::clicked, this, [this, k = kind] { select_script_dialog(k, true); });
        connect(clear, &QToolButton::clicked, this, [this, k = kind] { select_script_dialog(k, false); });
    }
    connect(btnDevFolder, &QToolButton::clicked, this, &MainWindow::open_project_folder);
    connect(btnDepAdd, &QPushButton::clicked, this, &MainWindow::add_dependency);
    connect(btnDepEdit, &QPushButton::clicked, this, &MainWindow::edit_dependency);
    connect(btnDepModify, &QPushButton::clicked, this, &MainWindow::submit_dependencies);
    connect(btnDepDelete, &QPushButton::clicked, this,
            [this, c] { c->remove_dependency(tblDependencies->currentIndex().row()); });
    connect(btnPropAdd, &QPushButton::clicked, this, &MainWindow::add_property);
    connect(btnPropEdit, &QPushButton::clicked, this, &MainWindow::edit_property);
    connect(btnPropModify, &QPushButton::clicked, this, &MainWindow::submit_properties);
    connect(btnPropDelete, &QPushButton::clicked, this,
            [this, c] { c->remove_property(tblProperties->currentIndex().row()); });
    connect(btnPropRead, &QPushButton::clicked, c, &MainWindowController::get_properties_from_scripts);

    // The local tools: script editor (menu action and the Edit buttons), local interpreter,
    // installer product code, property as script code.
    windowTools = new MainWindowTools(c, this);
    // Called after setup_mappers, because it needs the property mapper to exist.
    windowTools->attach(this, datamapper_properties);

    connect(c, &MainWindowController::modelDataUpdated, this, &MainWindow::reset_datamapper_and_display);
    // DirectConnection runs the slot during the emit itself, not later from the event queue, so
    // the status text changes while a job is still running.
    connect(c, &BaseController::msgSend, this, &MainWindow::set_statbar_text, Qt::DirectConnection);
    connect(c, &BaseController::processingStarted, this, [this] {
        // Jobs run synchronously in this thread: the window takes no input until they end,
        // so that no second job can start from a button while the overlay shows.
        setEnabled(false);
        splash->show_();
    });
    // Re-enabling comes before set_button_state. The finished job may have created the package
    // file that enables the install buttons, and the result flag is passed to the overlay.
    connect(c, &BaseController::processingEnded, this, [this](bool ok) {
        setEnabled(true);
        set_button_state();
        splash->close(ok);
    });
    connect(
        c, &MainWindowController::progressChanged, this,
        [this](double percent) { splash->incProgress(percent); }, Qt::DirectConnection);
    connect(c, &MainWindowController::projectImageLoaded, this, &MainWindow::set_project_logo);
    connect(c, &MainWindowController::projectLoaded, this, [this](const QString& folder) {
        set_current_project(folder);
        set_button_state();
    });
    // Only visible tables are fitted, so a tab change gives the table that just appeared its turn.
    connect(tabWidget, &QTabWidget::currentChanged, this, &MainWindow::fit_table_columns);
    connect(tblDependencies->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::update_dependency_fields);
    connect(tblProperties->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::update_property_fields);
}

void MainWindow::connect_validators() {
    // The config value "True" selects the newer product-id and property-name patterns; any other
    // value selects the older ones.
    const bool newServer = cfg().age() == QLatin1String("True");
    const QRegularExpression productId(newServer ? KYT_PRODUCT_ID_REGEX_NEW : KYT_PRODUCT_ID_REGEX_OLD);
    const QRegularExpression property(newServer ? KYT_PROPERTY_REGEX_NEW : KYT_PROPERTY_REGEX_OLD);
    inpProductId->setValidator(new QRegularExpressionValidator(productId, inpProductId));
    cmbDepProdID->setValidator(new QRegularExpressionValidator(productId, cmbDepProdID));
    inpPropName->setValidator(new QRegularExpressionValidator(property, inpPropName));
    inpProductVer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(KYT_PRODUCT_VER_REGEX), inpProductVer));
    inpPackageVer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(KYT_PACKAGE_VER_REGEX), inpPackageVer));
    QList<QLineEdit*> scripts;
    for (const auto& entry : scriptKinds()) {
        auto* field = findChild<QLineEdit*>(QStringLiteral("inpScr") + entry.second);
        // Each script field, found by its inpScr<Suffix> name, gets a ScriptFileValidator that
        // also receives this window.
        field->setValidator(new ScriptFileValidator(this, field));
        scripts << field;
    }
    for (QLineEdit* field :
         QList<QLineEdit*>{inpProductId, inpPropName, inpProductVer, inpPackageVer} + scripts) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { check_state(field); });
        // Checked once right away so the values already in the fields are marked before anything
        // is typed.
        check_state(field);
    }
    connect(cmbDepProdID, &QComboBox::editTextChanged, this, [this] { check_state(cmbDepProdID); });
    check_state(cmbDepProdID);
    // These three texts build the package file name that set_button_state looks for, so each
    // change re-checks the install buttons.
    for (QLineEdit* field : {inpProductId, inpProductVer, inpPackageVer})
        connect(field, &QLineEdit::textChanged, this, &MainWindow::set_button_state);
}

// Turns the validator's verdict into "ACC", "INT" or "ERR" in the dynamic property "checkState",
// which style sheets can select on. Qt does not re-apply a style sheet when a property changes,
// hence the unpolish and polish. This is done only when the value changes, not on every keystroke.
void MainWindow::check_state(QWidget* field) {
    const QValidator* validator = nullptr;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        validator = edit->validator();
        text = edit->text();
    } else if (auto* box = qobject_cast<QComboBox*>(field)) {
        validator = box->validator();
        text = box->currentText();
    }
    // Widgets of other types, and fields without a validator, are left unmarked.
    if (!validator)
        return;
    // validate() takes a cursor position by reference; it is not used afterwards, and text is a
    // local copy that validate may change.
    int pos = 0;
    const QValidator::State state = validator->validate(text, pos);
    const QString value = state == QValidator::Acceptable     ? QStringLiteral("ACC")
                          : state == QValidator::Intermediate ? QStringLiteral("INT")
                                                              : QStringLiteral("ERR");
    if (field->property("checkState").toString() != value) {
        field->setProperty("checkState", value);
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
    // Only script fields do this. An invalid script path is passed to the controller's offer_check
    // together with a message, joined by "@@".
    if (value == QLatin1String("ERR") && qobject_cast<const ScriptFileValidator*>(validator))
        m_controller->offer_check(text + QStringLiteral("@@") +
                                  tr("The script has to be inside the CLIENT_DATA folder of the package!"));
}

// Returns an empty string for a field check_state has never marked.
QString MainWindow::checkStateOf(QWidget* field) {
    return field->property("checkState").toString();
}

void MainWindow::set_button_state() {
    bool exists = false;
    // Without a controller or an active project both install buttons stay disabled.
    if (m_controller && m_controller->activeProject()) {
        // For example, id "demo", product version "1.0" and package version "2" give
        // demo_1.0-2.vesk. The file must exist in the packet folder shown in lblPacketFolder.
        const QString name = inpProductId->text() + QLatin1Char('_') + inpProductVer->text() +
                             QLatin1Char('-') + inpPackageVer->text() + QStringLiteral(".vesk");
        const QString folder = lblPacketFolder->text();
        exists = !folder.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile();
    }
    btnInstall->setEnabled(exists);
    btnInstSetup->setEnabled(exists);
}

void MainWindow::reset_datamapper_and_display(int tab) {
    // -1 keeps the tab that is showing; any other value is used as the tab index.
    const int show = tab == -1 ? tabWidget->currentIndex() : tab;
    datamapper->toFirst();
    for (QTableView* table : {tblDependencies, tblProperties}) {
        // selectRow(0) with a signal blocker: the selection handlers run once below.
        const QSignalBlocker block(table->selectionModel());
        if (table->model()->rowCount() > 0)
            table->selectRow(0);
        else
            table->selectionModel()->clear();
        // Each table is marked for fitting; fit_table_columns fits it only once it is visible.
        m_columnsToFit.insert(table);
    }
    update_property_fields();
    update_dependency_fields();
    tabWidget->setCurrentIndex(show);
    fit_table_columns();
    lblDevFolder->setText(cfg().dev_dir());
    // Lets the new values paint before the caller goes on, which matters while a synchronous job
    // keeps this thread busy.
    QCoreApplication::processEvents();
}

void MainWindow::fit_table_columns() {
    // A visible table measures only the rows on screen; a hidden one would measure every row,
    // which costs more than the whole rest of opening a package with thousands of rows. So a
    // table is fitted when its tab shows.
    for (auto it = m_columnsToFit.begin(); it != m_columnsToFit.end();) {
        QTableView* table = *it;
        // A hidden table stays in the set and is fitted on a later tab change.
        if (!table->isVisible()) {
            ++it;
            continue;
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        // Removing the table from the set means it is fitted once per reset, not on every tab
        // switch.
        it = m_columnsToFit.erase(it);
    }
}

void MainWindow::update_dependency_fields() {
    // Locks the detail area and the Modify button; only Add and Save stay usable until an edit
    // starts.
    for (QWidget* w : QList<QWidget*>{cmbDepAction, cmbDepProdID, cmbDepReqAction, cmbDepInstState,
                                      cmbDepRequirement, btnDepModify})
        w->setEnabled(false);
    btnDepAdd->setEnabled(true);
    btnSave->setEnabled(true);
    // Drops the combo connections from a previous edit, so loading another row into the combos
    // does not trigger check_combobox_selection.
    for (const auto& connection : qAsConst(m_depComboConnections))
        disconnect(connection);
    m_depComboConnections.clear();
    // Tells submit_pending_edits that no dependency edit is open.
    m_depEdit = false;
    if (m_controller->model_dependencies->rowCount() > 0) {
        btnDepDelete->setEnabled(true);
        btnDepEdit->setEnabled(true);
        const QModelIndexList selected = tblDependencies->selectionModel()->selectedIndexes();
        // With nothing selected, the mapper shows row 0.
        datamapper_dependencies->setCurrentIndex(selected.isEmpty() ? 0 : selected.first().row());
    } else {
        btnDepDelete->setEnabled(false);
        btnDepEdit->setEnabled(false);
    }
}

void MainWindow::update_property_fields() {
    for (QWidget* w : QList<QWidget*>{inpPropName, cmbPropType, cmbPropMulti, cmbPropEdit, inpPropDesc,
                                      inpPropVal, inpPropDef, cmbPropDef, btnPropModify})
        w->setEnabled(false);
    btnPropAdd->setEnabled(true);
    btnSave->setEnabled(true);
    disconnect(m_propTypeConnection);
    m_propEdit = false;
    if (m_controller->model_properties->rowCount() > 0) {
        btnPropDelete->setEnabled(true);
        btnPropEdit->setEnabled(true);
        const QModelIndexList selected = tblProperties->selectionModel()->selectedIndexes();
        datamapper_properties->setCurrentIndex(selected.isEmpty() ? 0 : selected.first().row());
    } else {
        btnPropDelete->setEnabled(false);
        btnPropEdit->setEnabled(false);
        // With no rows there is nothing to map, so the text fields are cleared by hand.
        for (QLineEdit* field : {inpPropName, inpPropDesc, inpPropVal, inpPropDef})
            field->clear();
    }
}

void MainWindow::edit_dependency() {
    for (QWidget* w : QList<QWidget*>{cmbDepAction, cmbDepProdID, cmbDepReqAction, cmbDepInstState,
                                      cmbDepRequirement, btnDepModify})
        w->setEnabled(true);
    for (QWidget* w : QList<QWidget*>{btnDepAdd, btnDepDelete, btnDepEdit, btnSave})
        w->setEnabled(false);
    for (const auto& connection : qAsConst(m_depComboConnections))
        disconnect(connection);
    // The connections are stored so that update_dependency_fields can remove them. Disconnecting
    // the old ones just before prevents the slot from being connected twice. Together they keep
    // the two combos from both having a non-zero choice.
    m_depComboConnections = {
        connect(cmbDepReqAction, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &MainWindow::check_combobox_selection),
        connect(cmbDepInstState, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &MainWindow::check_combobox_selection),
    };
    m_depEdit = true;
    cmbDepAction->setFocus();
}

void MainWindow::bind_property_default(bool boolType) {
    // Both mappings are removed and one is added back. For bool properties the combo edits the
    // Default column; otherwise the line edit does.
    datamapper_properties->removeMapping(inpPropDef);
    datamapper_properties->removeMapping(cmbPropDef);
    datamapper_properties->addMapping(boolType ? static_cast<QWidget*>(cmbPropDef) : inpPropDef,
                                      PropertyColumn::Default);
}

void MainWindow::edit_property() {
    for (QWidget* w : QList<QWidget*>{inpPropName, cmbPropType, inpPropDesc, btnPropModify})
        w->setEnabled(true);
    for (QWidget* w : QList<QWidget*>{btnPropAdd, btnPropDelete, btnPropEdit, btnSave})
        w->setEnabled(false);
    const int row = datamapper_properties->currentIndex();
    // The type is read from the model at the mapper's current row, not from the combo, because the
    // combo has not been edited yet.
    const bool boolType =
        m_controller->model_properties->index(row, PropertyColumn::Type).data().toString() ==
        QLatin1String("bool");
    bind_property_default(boolType);
    for (QWidget* w : QList<QWidget*>{inpPropVal, inpPropDef, cmbPropMulti, cmbPropEdit})
        w->setEnabled(!boolType);
    cmbPropDef->setEnabled(boolType);
    disconnect(m_propTypeConnection);
    m_propTypeConnection = connect(cmbPropType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                   &MainWindow::check_combobox_selection);
    m_propEdit = true;
    inpPropName->setFocus();
}

// sender() tells which combo changed. For example, picking a required action at index 2 sets the
// installation status to 0, which emits again with index 0. That second call takes no branch
// because index > 0 fails, so the exchange stops after one step.
void MainWindow::check_combobox_selection(int index) {
    QObject* from = sender();
    if (from == cmbDepReqAction && index > 0) {
        cmbDepInstState->setCurrentIndex(0);
    } else if (from == cmbDepInstState && index > 0) {
        cmbDepReqAction->setCurrentIndex(0);
    } else if (from == cmbPropType) {
        // Item 1 of the type combo counts as the bool type here.
        const bool boolType = index == 1;
        bind_property_default(boolType);
        if (boolType) {
            // Switching to bool throws away the free-text values and resets multivalue and
            // editable to their first items.
            inpPropVal->clear();
            inpPropDef->clear();
            cmbPropMulti->setCurrentIndex(0);
            cmbPropEdit->setCurrentIndex(0);
        }
        for (QWidget* w : QList<QWidget*>{inpPropVal, inpPropDef, cmbPropMulti, cmbPropEdit})
            w->setEnabled(!boolType);
        cmbPropDef->setEnabled(boolType);
        if (boolType)
            cmbPropDef->setCurrentIndex(0);
    }
}

void MainWindow::submit_dependencies() {
    // Under ManualSubmit this is the one step that writes the detail widgets into the model row.
    // update_dependency_fields then locks the area again.
    datamapper_dependencies->submit();
    update_dependency_fields();
}

void MainWindow::submit_properties() {
    datamapper_properties->submit();
    update_property_fields();
}

void MainWindow::add_dependency() {
    m_controller->add_dependency();
    // The controller adds the row, the detail area opens, and toFirst points the mapper at row 0,
    // which is the row being edited.
    edit_dependency();
    datamapper_dependencies->toFirst();
}

void MainWindow::add_property() {
    m_controller->add_property();
    edit_property();
    datamapper_properties->toFirst();
}

void MainWindow::submit_pending_edits() {
    // AutoSubmit commits a field only when it loses focus. Submitting here also writes a change
    // still sitting in the focused field.
    datamapper->submit();
    // An open detail area holds an edit that was not applied yet.
    if (m_depEdit)
        submit_dependencies();
    if (m_propEdit)
        submit_properties();
}

void MainWindow::submit_main_and_save() {
    // Ctrl+S while a dependency or property is being edited saves that edit too.
    submit_pending_edits();
    m_controller->project_save();
}

// ---- Recent projects ---------------------------------------------------------------------------

void MainWindow::init_recent() {
    // Creates MaxRecentFiles hidden actions once; update_recent_file_actions gives them text and
    // makes them visible.
    for (int i = 0; i < MaxRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("actionRecent%1").arg(i + 1));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &MainWindow::open_recent_project);
        recentFileActions << action;
        menuRecent->addAction(action);
        // The same action goes into both menus, so one text or visibility change shows in each.
        if (StartupDialog* start = m_controller->startup(); start && start->menuRecent)
            start->menuRecent->addAction(action);
    }
    update_recent_file_actions();
}

void MainWindow::update_recent_file_actions() {
    QStringList files;
    for (const QString& f : cfg().recent())
        if (!f.isEmpty())
            files << f;
    // With three non-empty entries, actions 0 to 2 show those paths and the remaining actions are
    // hidden.
    const int count = std::min<int>(files.size(), MaxRecentFiles);
    for (int i = 0; i < recentFileActions.size(); ++i) {
        QAction* action = recentFileActions.at(i);
        if (i < count) {
            const QString path = files.at(i);
            const QString name = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(path))).fileName();
            // The number becomes a keyboard mnemonic, and only the last path part is shown:
            // "/home/u/demo/" is cleaned to "/home/u/demo" and gives "&1 demo". The full path is
            // kept in the action's data.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
            action->setData(path);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    menuRecent->setEnabled(count > 0);
}

void MainWindow::set_current_project(const QString& folder) {
    if (folder.isEmpty())
        return;
    QStringList files;
    // The chosen folder moves to the front without a duplicate: with [a, b, c], opening b gives
    // [b, a, c]. The list is then cut to MaxRecentFiles.
    for (const QString& f : cfg().recent())
        if (!f.isEmpty() && f != folder)
            files << f;
    files.prepend(folder);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    cfg().set_recent(files);
    // Every open MainWindow rebuilds its recent entries from the updated config.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(w))
            window->update_recent_file_actions();
}

void MainWindow::open_recent_project() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString folder = action->data().toString();
    // If the controller refuses to close the current project, nothing is loaded.
    if (!m_controller->project_close(false))
        return;
    logger().debug(QStringLiteral("Chosen recent project: ") + folder);
    m_controller->project_load(folder);
}

// ---- Dialogs -------------------------------------------------------------------------------------

bool MainWindow::startupShowing() const {
    StartupDialog* start = m_controller->startup();
    return start && start->isVisible();
}

// While the start dialog shows, dialogs are parented to it so they open over it rather than behind
// it.
QWidget* MainWindow::dialogParent() const {
    if (startupShowing())
        return m_controller->startup();
    // The method is const but returns a non-const parent pointer, hence the cast.
    return const_cast<MainWindow*>(this);
}

QString MainWindow::chooseFolder(const QString& title) {
    const QString folder =
        QFileDialog::getExistingDirectory(dialogParent(), title, cfg().dev_dir(), QFileDialog::ShowDirsOnly);
    // Brings this window back to the front after the folder dialog closes.
    activateWindow();
    if (folder.isEmpty())
        logger().debug(QStringLiteral("Dialog aborted."));
    // An empty result stays empty after conversion, so callers' isEmpty checks still catch a
    // cancelled dialog.
    return QDir::toNativeSeparators(folder);
}

void MainWindow::open_project() {
    const QString folder = chooseFolder(tr("Open project"));
    if (folder.isEmpty())
        return;
    if (!m_controller->project_close(false))
        return;
    logger().info(QStringLiteral("Chosen existing project directory: ") + folder);
    m_controller->project_load(folder);
}

void MainWindow::new_project() {
    const QString folder = chooseFolder(tr("Create new project"));
    if (folder.isEmpty())
        return;
    logger().info(QStringLiteral("Chosen directory for new project: ") + folder);
    m_controller->project_create(folder);
}

void MainWindow::save_as() {
    const QString folder = chooseFolder(tr("Save current project as..."));
    if (folder.isEmpty())
        return;
    logger().info(QStringLiteral("Chosen directory for new project: ") + folder);
    m_controller->project_copy(folder);
}

void MainWindow::quickinstall() {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), tr("Choose package file"),
                                                      cfg().dev_dir(), tr("vesk Package (*.vesk)"));
    if (path.isEmpty())
        return;
    logger().debug(QStringLiteral("Selected package: ") + path);
    // The start dialog is hidden while the install runs and shown again afterwards, only if it was
    // showing before.
    const bool showing = startupShowing();
    if (showing)
        m_controller->startup()->dismiss();
    m_controller->do_quickinstall(path, m_controller->query_depot(true, this));
    if (showing)
        m_controller->startup()->present();
}

void MainWindow::upload() {
    const bool showing = startupShowing();
    const QString path = QFileDialog::getOpenFileName(dialogParent(), tr("Choose package file"),
                                                      cfg().dev_dir(), tr("vesk Package (*.vesk)"));
    if (path.isEmpty())
        return;
    if (showing) {
        m_controller->startup()->dismiss();
        m_controller->do_upload(path, m_controller->query_depot(true, this));
        m_controller->startup()->present();
    } else {
        m_controller->do_upload(path, m_controller->query_depot(true, this));
    }
}

void MainWindow::package_import() {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), tr("Choose package file"),
                                                      cfg().dev_dir(), tr("vesk Package (*.vesk)"));
    if (path.isEmpty())
        return;
    m_controller->package_import(path);
}

void MainWindow::select_script_dialog(const QString& kind, bool choose) {
    if (!choose) {
        // Clearing a script sends an empty path for that kind.
        m_controller->set_selected_script(QString(), kind);
        return;
    }
    QStringList patterns;
    for (const QString& ext : SCRIPT_EXT)
        patterns << QStringLiteral("*.") + ext;
    const QString filter = tr("Scripts (%1)").arg(patterns.join(QLatin1Char(' ')));
    // The file dialog starts in the project's CLIENT_DATA folder, or in the development folder
    // when no project folder is set.
    const QString folder = lblPacketFolder->text().isEmpty()
                               ? cfg().dev_dir()
                               : QDir(lblPacketFolder->text()).filePath(QStringLiteral("CLIENT_DATA"));
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose script"), folder, filter);
    if (!path.isEmpty())
        m_controller->set_selected_script(path, kind);
}

void MainWindow::open_project_folder() {
    const QString folder = lblPacketFolder->text();
    if (folder.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::set_project_logo(const QStringList& paths) {
    if (paths.isEmpty()) {
        lblImage->setPixmap(QPixmap());
        lblImage->setText(tr("NO IMAGE (F6)"));
        return;
    }
    QPixmap image(paths.first());
    if (image.isNull()) {
        lblImage->setPixmap(QPixmap());
        lblImage->setText(tr("NO IMAGE (F6)"));
        return;
    }
    // After both steps the width is always 160. A 320x160 image becomes 320x160 and then 160x80; a
    // 100x200 image becomes 80x160 and then 160x320.
    image = image.scaledToHeight(160, Qt::SmoothTransformation).scaledToWidth(160, Qt::SmoothTransformation);
    lblImage->setPixmap(image);
}

void MainWindow::fill_cmbDepProdID() {
    cmbDepProdID->clear();
    // The depot share is a Windows network path (\\server\vesk_depot); other systems have no
    // such path, so the list stays empty there and the field takes typed ids.
#ifdef Q_OS_WIN
    if (isOffline())
        return;
    // Builds \\<server>\<DEPOTSHARE_BASE>; its subfolder names, sorted, become the product id
    // choices.
    const QString share =
        QStringLiteral("\\\\") + cfg().vesk_server() + QStringLiteral("\\") + DEPOTSHARE_BASE;
    QStringList names = QDir(share).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    cmbDepProdID->addItems(names);
#endif
}

void MainWindow::set_dev_folder() {
    lblDevFolder->setText(cfg().dev_dir());
    QCoreApplication::processEvents();
}

void MainWindow::set_statbar_text(const QString& text) {
    QString t = text;
    // Line breaks become spaces so the message fits the one-line status bar. A time stamp is added
    // in front, giving for example "[14:05:09] Saved".
    t.replace(QStringLiteral("<br>"), QStringLiteral(" "));
    Kyt_statBar->showMessage(QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                             QStringLiteral("] ") + t.trimmed());
}

void MainWindow::not_working() {
    m_controller->msgbox(tr("Sorry, this function doesn't work at the moment!"), MsgEnum::MS_ALWAYS, this);
}

void MainWindow::about() {
    // Opened without blocking; WA_DeleteOnClose makes the box delete itself when it closes.
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("About vesk Crateforge"));
    box->setTextFormat(Qt::RichText);
    box->setText(MainWindowController::about_text());
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The window icon is drawn at 64 by 64 pixels as the box's image.
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

void MainWindow::aboutqt() {
    m_controller->msgbox(QString(), MsgEnum::MS_ABOUTQT, this);
}

void MainWindow::offline() {
    m_controller->msgbox(tr("You are working in offline mode. Functionality not available!"),
                         MsgEnum::MS_ALWAYS, this);
}

void MainWindow::retranslateMsg() {
    if (splash)
        splash->set_message(tr("Please wait..."));
    // The licence field shows words of the language and stands for the file's "True"/"False".
    cmbLicense->setProperty("valuesInData", true);
    cmbLicense->setItemText(0, tr("Yes"));
    cmbLicense->setItemData(0, QStringLiteral("True"));
    cmbLicense->setItemText(1, tr("No"));
    cmbLicense->setItemData(1, QStringLiteral("False"));
    QString title = tr("vesk Crateforge v") + PROGRAM_VERSION;
    if (isOffline())
        title += QStringLiteral(" ( OFFLINE MODE )");
    setWindowTitle(title);
    // The placeholder text is set only when no logo image is shown.
    if (lblImage->pixmap(Qt::ReturnByValue).isNull())
        lblImage->setText(tr("NO IMAGE (F6)"));
}

void MainWindow::retranslateUi() {
    Ui::MainWindow::retranslateUi(this);
    // The recent actions are not part of the form, so their entries are rebuilt here.
    update_recent_file_actions();
}

// ---- Window events -------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // The help window is a separate window, so it is closed along with this one.
    if (helpviewer)
        helpviewer->close();
    if (m_controller)
        m_controller->quit_application(event);
    else
        event->accept();
}

bool MainWindow::event(QEvent* event) {
    // The status bar keeps the last message until the next one: the menu entries carry no status
    // tips, and their empty tips would wipe it while the menus are gone through.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves and resizes both emit windowMoved, after the base class has handled the event.
    emit windowMoved();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    emit windowMoved();
}

void MainWindow::changeEvent(QEvent* event) {
    // The shared change handling runs before the base class's own handling of the event.
    handleChangeEvent(event);
    QMainWindow::changeEvent(event);
}

} // namespace kyt
