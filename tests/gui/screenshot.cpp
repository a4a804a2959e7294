// Renders the windows of the GUI library to PNG files, offscreen or under Xvfb, so that their
// look can be checked without a desktop. Run it with QT_QPA_PLATFORM=offscreen,
// QT_QUICK_BACKEND=software and QTWEBENGINE_DISABLE_SANDBOX=1 set:
//   build/tests/kyt-screenshot <outdir> [<language>]
// With --mnemonics first it writes no pictures but checks, at each point where it would take
// one, every window that shows for keyboard mnemonics used twice, and fails on any:
//   build/tests/kyt-screenshot --mnemonics <outdir> [<language>]
#include "base.h"
#include "bundle/bundlecomponent.h"
#include "bundle/bundledialog.h"
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "deployagent/deployagentcomponent.h"
#include "deployagent/deployagentdialog.h"
#include "depotmanager/depotmanagerdialog.h"
#include "depotmanager/reportselectordialog.h"
#include "helpviewer/helpviewer.h"
#include "htmlview.h"
#include "lockedproducts/lockedproductscomponent.h"
#include "lockedproducts/lockedproductsdialog.h"
#include "logwindow.h"
#include "mainwindow/hostkeydialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "mnemonics.h"
#include "packagecheck/packagecheckdialog.h"
#include "quickuninstall/quickuninstallcomponent.h"
#include "quickuninstall/quickuninstalldialog.h"
#include "scheduler/schedulercomponent.h"
#include "scheduler/schedulerdialog.h"
#include "scriptscanner.h"
#include "scripttree/scripttreedialog.h"
#include "settings/settingscontroller.h"
#include "settings/settingsdialog.h"
#include "splash.h"
#include "standinhost.h"
#include "startup/startupdialog.h"
#include "utilities.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <iostream>

using namespace kyt;

namespace {
// Set by --mnemonics in main(); save() then checks windows instead of writing pictures.
bool checkMnemonics = false;
// Every clash found in any shot, each line once; main() prints them and fails the run if any is
// left.
QStringList mnemonicProblems;

// Every window that shows now (the one about to be taken and those open around it).
void checkShowingWindows(QWidget* widget) {
    // The shot's own window comes first, then every other visible top-level window, each once, so
    // dialogs open around the shot are checked too.
    QList<QWidget*> windows{widget->window()};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w))
            windows << w;
    // The same clash is often seen at several shots; the contains() test keeps one line per clash.
    for (QWidget* w : windows)
        for (const QString& problem : kyt::test::mnemonicClashes(w))
            if (!mnemonicProblems.contains(problem))
                mnemonicProblems << problem;
}

// Pending events are handled first so layouts and paints are done before grabbing or checking. In
// mnemonic mode it returns true, so clashes alone decide the result at the end.
bool save(QWidget* widget, const QString& dir, const QString& name) {
    QCoreApplication::processEvents();
    if (checkMnemonics) {
        checkShowingWindows(widget);
        return true;
    }
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // grab() renders the widget into a pixmap; the file type follows from the ".png" suffix.
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Pairs keys and values by position, so values needs at least as many entries as keys; extra
// values are ignored.
QJsonObject record(const QStringList& keys, const QStringList& values) {
    QJsonObject o;
    for (int i = 0; i < keys.size(); ++i)
        o.insert(keys.at(i), values.at(i));
    return o;
}

// Server answers the tool windows show, as the queries would have cached them.
void fillServerCaches() {
    const QStringList product{QStringLiteral("id"), QStringLiteral("productVersion"),
                              QStringLiteral("packageVersion"), QStringLiteral("name")};
    // Four products with id, product version, package version and name, as the tool windows and
    // the package check read them.
    BaseController::productlist_dict =
        JsonObjectList{record(product, {QStringLiteral("firefox"), QStringLiteral("115.0.2"),
                                        QStringLiteral("1"), QStringLiteral("Mozilla Firefox")}),
                       record(product, {QStringLiteral("7zip"), QStringLiteral("23.01"), QStringLiteral("2"),
                                        QStringLiteral("7-Zip")}),
                       record(product, {QStringLiteral("libreoffice"), QStringLiteral("7.5.4"),
                                        QStringLiteral("3"), QStringLiteral("LibreOffice office suite")}),
                       record(product, {QStringLiteral("vesk-client-agent"), QStringLiteral("4.2.0.12"),
                                        QStringLiteral("1"), QStringLiteral("vesk client agent")})};
    const QStringList client{QStringLiteral("id"), QStringLiteral("description")};
    // The fourth client has no entry in clientgroups_dict below, so it belongs to no group.
    BaseController::clientlist_dict = JsonObjectList{
        record(client, {QStringLiteral("pc-001.office.local"), QStringLiteral("Reception")}),
        record(client, {QStringLiteral("pc-002.office.local"), QStringLiteral("Accounting, second floor")}),
        record(client, {QStringLiteral("lab-001.office.local"), QStringLiteral("Test bench")}),
        record(client, {QStringLiteral("loose-001.office.local"), QStringLiteral("New laptop")})};
    const QStringList group{QStringLiteral("id"), QStringLiteral("parentGroupId")};
    // The root group is written out by hand because its parentGroupId must be a JSON null, which
    // record() cannot produce from strings.
    BaseController::groups_dict =
        JsonObjectList{QJsonObject{{QStringLiteral("id"), QStringLiteral("clientdirectory")},
                                   {QStringLiteral("parentGroupId"), QJsonValue()}},
                       record(group, {QStringLiteral("office"), QStringLiteral("clientdirectory")}),
                       record(group, {QStringLiteral("floor2"), QStringLiteral("office")}),
                       record(group, {QStringLiteral("lab"), QStringLiteral("clientdirectory")})};
    const QStringList link{QStringLiteral("groupId"), QStringLiteral("objectId")};
    // Links each of the first three clients to one group: office, floor2 (under office) and lab.
    BaseController::clientgroups_dict =
        JsonObjectList{record(link, {QStringLiteral("office"), QStringLiteral("pc-001.office.local")}),
                       record(link, {QStringLiteral("floor2"), QStringLiteral("pc-002.office.local")}),
                       record(link, {QStringLiteral("lab"), QStringLiteral("lab-001.office.local")})};
}

std::unique_ptr<QMainWindow> mainWindow() {
    auto window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("centralwidget"));
    window->setCentralWidget(central);
    window->menuBar()->setObjectName(QStringLiteral("Kyt_menu"));
    // The main window's own menu titles, in the language of the run.
    for (const char* menu : {"&File", "&Package", "&Server tools", "&Tools", "&Help"})
        window->menuBar()->addMenu(QCoreApplication::translate("MainWindow", menu));
    // Same title pattern as the product's windows: display name, a space, the program version.
    window->setWindowTitle(DISPLAY_NAME + QLatin1Char(' ') + PROGRAM_VERSION);
    window->resize(1000, 660);
    window->show();
    return window;
}

// The changelog editor (both forms), the script tree and every tab of the settings dialog.
bool projectDialogs(const QString& dir) {
    // ok collects every save; one failed picture fails the run but does not stop the others.
    bool ok = true;
    QTemporaryDir home;
    // All settings below go through this handler on a temporary file; resetShared() at the end
    // lets the next section start from a fresh one.
    ConfigHandler cfg(home.filePath(QStringLiteral("config-new.ini")));
    cfg.set_packagemaintainer(QStringLiteral("Pat Packager"));
    cfg.set_mailaddress(QStringLiteral("pat@example.lan"));
    cfg.set_vesk_server(QStringLiteral("vesk.example.lan"));
    cfg.set_vesk_user(QStringLiteral("pat"));
    cfg.set_dev_dir(QStringLiteral("/srv/workbench"));
    cfg.set_scripteditor(QStringLiteral("/usr/bin/vesk-scriptedit"));
    auto window = mainWindow();
    auto* packageFolder = new QLabel(window.get());
    packageFolder->setObjectName(QStringLiteral("lblPacketFolder"));
    packageFolder->hide();
    // Gives the components a host whose control data and window are set up here, without a full
    // main window controller.
    test::StandInHost host(CommandLineArgs(), window.get());
    ControlFileData* data = host.controlData();
    data->set_id(QStringLiteral("firefox"));
    data->set_productversion(QStringLiteral("116.0"));
    data->set_packageversion(QStringLiteral("2"));
    const QString changelog = QStringLiteral(
        "firefox (116.0-1) testing; urgency=middle\n\n * Update to 116.0\n * Silent install switches "
        "reviewed\n\n -- Pat Packager <pat@example.lan>  Tue, 01 Aug 2023 09:12:44 +0000\n\n"
        "firefox (115.0-1) stable; urgency=low\n\n * Initial package\n\n -- Pat Packager "
        "<pat@example.lan>  Mon, 03 Jul 2023 14:02:10 +0000");
    data->set_changelog(changelog);
    // The setting chooses which editor create() returns. Only the extended form casts to
    // ChangelogEditorDialogExtended and gets a new entry added before its shot.
    for (const bool extended : {true, false}) {
        cfg.set_use_extended_changelog(extended ? QStringLiteral("True") : QStringLiteral("False"));
        // Made inside the loop, after the setting has changed, so each form reads its own value.
        ChangelogEditorComponent editor(&host);
        std::unique_ptr<ChangelogEditorDialog> editorWindow(
            ChangelogEditorDialog::create(&editor, window.get()));
        if (auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(editorWindow.get()))
            dlg->btnAdd->click();
        editorWindow->show();
        ok &= save(editorWindow.get(), dir,
                   extended ? QStringLiteral("changelog-extended") : QStringLiteral("changelog-simple"));
    }
    {
        ScriptTreeDialog tree(&host);
        // Seven script slots; only setup and uninstall are named, the rest are empty.
        ScriptTree scan(QStringLiteral(KYT_UI_SOURCE_DIR "/../tests/data/model/scripts"),
                        {QStringLiteral("setup.veskscript"), QStringLiteral("uninstall.veskscript"),
                         QString(), QString(), QString(), QString(), QString()});
        tree.assign_model(scriptTreeModel(scan.root()));
        tree.show();
        ok &= save(&tree, dir, QStringLiteral("scripttree"));
    }
    {
        // A package with one finding of most kinds, checked against the cached product list.
        QTemporaryDir pkg;
        // Writes into the temporary package, making folders first; a file that cannot be opened is
        // skipped quietly.
        const auto write = [&pkg](const QString& name, const QByteArray& text) {
            QDir().mkpath(QFileInfo(pkg.filePath(name)).absolutePath());
            QFile f(pkg.filePath(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(text);
        };
        write(QStringLiteral("CLIENT_DATA/setup.veskscript"),
              "Message \"Installing Firefox\"\nsub \"%ScriptPath%\\sub_install.veskscript\"\n");
        write(QStringLiteral("CLIENT_DATA/old_setup.veskscript"), "Message \"old\"\n");
        write(QStringLiteral("CLIENT_DATA/files/Firefox Setup 116.0.exe"), "MZ");
        // Set up to differ from the files and the cached list: the setup script calls a sub-script
        // that is not written, old_setup is written but not referenced, and the uninstall script
        // is named but not written. The product version (115.0) is older than the changelog's
        // newest entry. One dependency is on the product itself, and the default "fr" is not among
        // the values.
        ControlFileData check;
        check.set_id(QStringLiteral("firefox"));
        check.set_productversion(QStringLiteral("115.0"));
        check.set_packageversion(QStringLiteral("1"));
        check.set_setupScript(QStringLiteral("setup.veskscript"));
        check.set_uninstallScript(QStringLiteral("uninstall.veskscript"));
        check.set_changelog(changelog);
        check.set_dependencies({{QStringLiteral("setup"), QStringLiteral("vcredist-2022"), QString(),
                                 QStringLiteral("installed"), QStringLiteral("before")},
                                {QStringLiteral("setup"), QStringLiteral("firefox"), QString(),
                                 QStringLiteral("installed"), QStringLiteral("before")}});
        check.set_properties(
            {{QStringLiteral("language"), QStringLiteral("unicode"), QStringLiteral("False"),
              QStringLiteral("False"), QStringLiteral("UI language"),
              QStringList{QStringLiteral("de"), QStringLiteral("en")}, QStringList{QStringLiteral("fr")}}});
        PackageCheckDialog findings(window.get());
        findings.resize(900, 470);
        // The dependencies are checked against productlist_dict, which fillServerCaches() has
        // already filled because main() runs the server tools before this function.
        findings.set_findings(packagecheck::run(check, pkg.path(), BaseController::productlist_dict),
                              check.packagename());
        findings.show();
        ok &= save(&findings, dir, QStringLiteral("packagecheck"));
    }
    {
        SettingsController settings(&host);
        SettingsDialog* dlg = settings.ui();
        dlg->show();
        // Each tab is saved under its page's object name without its first three letters,
        // lowercased; a page named "tabGeneral" would give "settings-general".
        for (int tab = 0; tab < dlg->tabWidget->count(); ++tab) {
            dlg->tabWidget->setCurrentIndex(tab);
            ok &= save(dlg, dir,
                       QStringLiteral("settings-") +
                           dlg->tabWidget->widget(tab)->objectName().mid(3).toLower());
        }
        dlg->allowClose();
    }
    ConfigHandler::resetShared();
    return ok;
}

// Waits until the view has loaded its page and painted it.
void waitForPage(QApplication& app, QWebEngineView* view, const std::function<void()>& load) {
    bool loaded = false;
    const auto connection =
        QObject::connect(view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    load();
    QElapsedTimer timer;
    timer.start();
    while (!loaded && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Disconnected before returning because the lambda holds a reference to the local flag.
    QObject::disconnect(connection);
    QTimer::singleShot(800, &app, &QCoreApplication::quit); // let the page paint
    app.exec();
}

// The depot manager with two sample depots (depot content left, repository right), its
// comparison and busy overlay, the report selector and two reports.
bool depotManagerShots(QApplication& app, const QString& dir) {
    // Builds sample depot lists in the static productsondepotslist and restores the previous value
    // at the end.
    bool ok = true;
    QTemporaryDir home;
    ConfigHandler::resetShared();
    ConfigHandler cfg(home.filePath(QStringLiteral("config-new.ini")));
    const QString north = QStringLiteral("depot-north.example.org");
    const QString south = QStringLiteral("depot-south.example.org");
    const QString config = QStringLiteral("vesk.example.org");
    // Maps each server to the text shown for it.
    cfg.set_depotcache(QMap<QString, QString>{{config, QStringLiteral("Config server")},
                                              {north, QStringLiteral("Depot North, building A")},
                                              {south, QStringLiteral("Depot South")}});
    QStringList onDepots;
    const QStringList products{QStringLiteral("7zip;localboot;23.01;2"),
                               QStringLiteral("firefox;localboot;115.6.0;1"),
                               QStringLiteral("libreoffice;localboot;7.6.4;3"),
                               QStringLiteral("vesk-client-agent;localboot;4.3.0;5"),
                               QStringLiteral("windows10-x64;netboot;22H2;4"),
                               QStringLiteral("java-runtime;localboot;17.0.9;1")};
    // Each entry is "product;type;version;package version;depot". Every product is on north and on
    // the config server, and all but java on south. On south firefox is at 121.0.0 instead of
    // 115.6.0, so the comparison has a difference to show.
    for (const QString& p : products) {
        onDepots << p + QLatin1Char(';') + north << p + QLatin1Char(';') + config;
        if (!p.startsWith(QLatin1String("java")))
            onDepots << QString(p).replace(QStringLiteral("115.6.0"), QStringLiteral("121.0.0")) +
                            QLatin1Char(';') + south;
    }
    const auto savedProducts = BaseController::productsondepotslist;
    BaseController::productsondepotslist = onDepots;

    auto window = mainWindow();
    test::StandInHost host(CommandLineArgs(), window.get());
    // Deleted by hand at the end, after the dialogs built on it are closed.
    auto* dm = new DepotManagerComponent(&host, &host);
    auto* dlg = new DepotManagerDialog(dm, window.get());
    // Replaces the repository query with fixed lines "product;checksum;version;package version".
    // The libreoffice line carries an error text where a checksum would be.
    dm->repoFetcher = [](const QString&) {
        return QStringList{QStringLiteral("7zip;5f0e3b8a9c1d2e4f6a7b8c9d0e1f2a3b;23.01;2"),
                           QStringLiteral("firefox;9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d;121.0.0;1"),
                           QStringLiteral("libreoffice;Error  / MD5 file unaccessible;7.6.4;3"),
                           QStringLiteral("vesk-client-agent;0123456789abcdef0123456789abcdef;4.3.0;5")};
    };
    dlg->resize(1150, 560);
    dlg->show_();
    // Entries are matched by the start of their text.
    dlg->cmbDepotLeft->setCurrentIndex(dlg->cmbDepotLeft->findText(north, Qt::MatchStartsWith));
    dlg->cmbDepotRight->setCurrentIndex(dlg->cmbDepotRight->findText(south, Qt::MatchStartsWith));
    dlg->btnFetchRepoRight->click();
    dlg->tblDepotRight->selectRow(2);
    ok &= save(dlg, dir, QStringLiteral("depotmanager"));
    // The checksums and error texts at the end of the right table, scrolled to.
    dlg->tblDepotRight->horizontalScrollBar()->setValue(dlg->tblDepotRight->horizontalScrollBar()->maximum());
    ok &= save(dlg, dir, QStringLiteral("depotmanager-scrolled"));
    dlg->tblDepotRight->horizontalScrollBar()->setValue(0);
    dlg->btnCompare->click();
    ok &= save(dlg, dir, QStringLiteral("depotmanager-compare"));
    dlg->btnCompare->click();
    // The busy overlay at 66 % for its own shot; closed before the report selector opens.
    dlg->splash()->setProgress(66);
    ok &= save(dlg, dir, QStringLiteral("depotmanager-busy"));
    dlg->splash()->close();

    ReportSelectorDialog* sel = dlg->report_dialog();
    sel->resize(860, 420);
    sel->show_();
    sel->tblSrvLeft->selectRow(1);
    // Select|Rows adds to the selection, so rows 2 and 0 are both selected on the right;
    // selectRow() would replace it.
    for (int row : {2, 0})
        sel->tblSrvRight->selectionModel()->select(sel->tblSrvRight->model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ok &= save(sel, dir, QStringLiteral("reportselector"));
    // The report viewer is used as an HtmlDialog for its web view.
    auto* viewer = static_cast<HtmlDialog*>(sel->viewer());
    waitForPage(app, viewer->view(), [sel] { sel->generate_report(); });
    ok &= save(viewer, dir, QStringLiteral("depotreport"));
    // The content option on the left gives the second report from the same selection.
    sel->rdContentLeft->setChecked(true);
    waitForPage(app, viewer->view(), [sel] { sel->generate_report(); });
    ok &= save(viewer, dir, QStringLiteral("depotreport-content"));
    viewer->close();
    sel->close();
    dlg->close();
    delete dm;
    // Restored so later code sees the list as it was before this function.
    BaseController::productsondepotslist = savedProducts;
    ConfigHandler::resetShared();
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    register_help_scheme();
    register_report_scheme();
    QApplication app(argc, argv);
    initGuiResources();
    // Only the first argument can be --mnemonics. Shifting argc and argv makes the rest parse the
    // same in both modes: "--mnemonics out de" leaves argv[1]="out" and argv[2]="de".
    if (argc > 1 && qstrcmp(argv[1], "--mnemonics") == 0) {
        checkMnemonics = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        // Exit code 2 for wrong usage, apart from 1 for a failed run.
        std::fprintf(stderr, "usage: kyt-screenshot [--mnemonics] <outdir> [<language>]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // The UI's stylesheet from the source tree; if it cannot be read the shots use the default
    // style.
    QFile qss(QStringLiteral(KYT_UI_SOURCE_DIR "/stylesheet.qss"));
    if (qss.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    // The language is optional; without it the built-in texts are used.
    if (argc > 2)
        Translator::instance(&app)->install_translations(QString::fromLocal8Bit(argv[2]));
    QCoreApplication::processEvents();
    bool ok = true;

    for (const QString& mode : {QStringLiteral("online"), QStringLiteral("offline")}) {
        NETMODE = mode;
        auto window = mainWindow();
        StartupDialog start(window.get());
        start.present();
        ok &= save(&start, dir, QStringLiteral("startup-") + mode);
        // The composite is only made online and not when checking mnemonics, since in that mode
        // save() writes nothing.
        if (mode == QLatin1String("online") && !checkMnemonics) {
            // The whole main window with the dialog over it, as a user sees it.
            QPixmap shot = window->grab();
            QPainter painter(&shot);
            // The dialog's picture is placed at its offset from the window: a dialog at (300, 200)
            // over a window at (100, 50) is drawn at (200, 150).
            painter.drawPixmap(start.geometry().topLeft() - window->geometry().topLeft(), start.grab());
            painter.end();
            const QString path = QDir(dir).filePath(QStringLiteral("mainwindow-startup.png"));
            ok &= shot.save(path);
            std::printf("wrote %s\n", qPrintable(path));
        }
    }

    {
        // The main window: empty with the start dialog over it, then a package on each tab.
        QTemporaryDir home;
        ConfigHandler::resetShared();
        ConfigHandler cfg(home.filePath(QStringLiteral("config-new.ini")));
        const QString dev = home.filePath(QStringLiteral("workbench"));
        QDir().mkpath(dev);
        cfg.set_dev_dir(dev);
        cfg.set_age(QStringLiteral("True"));
        cfg.set_packagemaintainer(QStringLiteral("Pat Packager"));
        cfg.set_mailaddress(QStringLiteral("pat@example.lan"));
        NETMODE = QStringLiteral("online");
        // Every box is answered "yes", so no question waits for a user while the controller runs.
        MainWindowController::setBoxAnswerer(
            [](const QString&, MsgEnum, const QString&) { return MsgAnswer::yesNo(true); });
        MainWindowController ctr{CommandLineArgs()};
        MainWindow* w = ctr.ui();
        w->setGeometry(60, 40, 745, 650);
        QCoreApplication::processEvents();
        // In mnemonic mode the main window and the startup dialog over it are checked instead of
        // the composite.
        if (checkMnemonics) {
            checkShowingWindows(w);
        } else {
            QPixmap shot = w->grab();
            QPainter painter(&shot);
            painter.drawPixmap(ctr.startup()->geometry().topLeft() - w->geometry().topLeft(),
                               ctr.startup()->grab());
            painter.end();
            const QString path = QDir(dir).filePath(QStringLiteral("mainwindow-empty.png"));
            ok &= shot.save(path);
            std::printf("wrote %s\n", qPrintable(path));
        }
        const QString folder = QDir(dev).filePath(QStringLiteral("firefox"));
        // project_create() makes the package folder; the scripts the control data names are
        // written next, so they exist on disk.
        ctr.project_create(folder);
        for (const char* name : {"setup.veskscript", "uninstall.veskscript", "update.veskscript"}) {
            QFile script(folder + QStringLiteral("/CLIENT_DATA/") + QString::fromLatin1(name));
            if (script.open(QIODevice::WriteOnly))
                script.write("Message \"Working\"\n");
        }
        QImage logo(256, 256, QImage::Format_ARGB32);
        logo.fill(QColor(QStringLiteral("#2f8f6b")));
        {
            QPainter p(&logo);
            p.setBrush(QColor(QStringLiteral("#f3b33d")));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(48, 48, 160, 160));
        }
        logo.save(folder + QStringLiteral("/CLIENT_DATA/firefox.png"));
        ControlFileData* d = ctr.controlData();
        d->set_name(QStringLiteral("Mozilla Firefox"));
        d->set_description(QStringLiteral("Web browser, installed silently with the company's defaults."));
        d->set_advice(QStringLiteral("Close running browsers before the update."));
        d->set_productversion(QStringLiteral("128.3.1"));
        d->set_packageversion(QStringLiteral("2"));
        d->set_priority(20);
        d->set_setupScript(QStringLiteral("setup.veskscript"));
        d->set_uninstallScript(QStringLiteral("uninstall.veskscript"));
        d->set_updateScript(QStringLiteral("update.veskscript"));
        for (const char* product : {"vcredist-x64", "windows-certificates", "company-proxy-settings"})
            ctr.add_setup_before_dependency(QString::fromLatin1(product));
        // Each row is name, type, description, values joined by ", " and default; the split below
        // depends on that exact separator.
        const QList<QStringList> props = {
            {"language", "unicode", "Which language the browser starts in", "de, en, fr", "de"},
            {"homepage", "unicode", "Start page", "https://intranet.example.lan",
             "https://intranet.example.lan"},
            {"update_channel", "unicode", "Release channel", "esr, release", "esr"},
        };
        for (const QStringList& row : props) {
            ProductProperty p(row.at(0));
            p.set_type(row.at(1));
            p.set_multivalue(QStringLiteral("False"));
            p.set_editable(QStringLiteral("False"));
            p.set_description(row.at(2));
            p.set_values(row.at(3).split(QStringLiteral(", ")));
            p.set_default(QStringList{row.at(4)});
            d->properties_append(p);
        }
        // A bool property, given no values list.
        ProductProperty reboot(QStringLiteral("reboot_after"));
        reboot.set_type(QStringLiteral("bool"));
        reboot.set_description(QStringLiteral("Reboot after the installation"));
        reboot.set_default(QStringLiteral("False"));
        d->properties_append(reboot);
        // Saved, closed and loaded again, so the window shows the data as read back from disk.
        d->save_data();
        ctr.project_close(false);
        ctr.project_load(folder);
        // The temporary QFile creates an empty file named from the package's id and versions, and
        // closes it when it is destroyed; the button states are refreshed after it exists.
        QFile(folder + QStringLiteral("/firefox_128.3.1-2.vesk")).open(QIODevice::WriteOnly);
        w->set_button_state();
        // The status line a finished build leaves, in the run's language.
        const auto baseTr = [](const char* text) {
            return QCoreApplication::translate("baseController", text);
        };
        ctr.msgbox(baseTr("Build") + QStringLiteral(": ") + baseTr("Action completed successfully!"),
                   MsgEnum::MS_STAT);
        const QStringList tabs = {QStringLiteral("package"), QStringLiteral("dependencies"),
                                  QStringLiteral("properties")};
        // Tabs 0 to 2 are saved under the names in tabs, by index.
        for (int i = 0; i < tabs.size(); ++i) {
            w->reset_datamapper_and_display(i);
            ok &= save(w, dir, QStringLiteral("mainwindow-") + tabs.at(i));
        }
        w->reset_datamapper_and_display(2);
        w->edit_property();
        ok &= save(w, dir, QStringLiteral("mainwindow-properties-edit"));
        w->resize(1100, 760);
        w->reset_datamapper_and_display(0);
        ok &= save(w, dir, QStringLiteral("mainwindow-package-large"));
        // adjustSize() gives the menu its size, so it can be grabbed without being popped up.
        w->menuPackage->adjustSize();
        ok &= save(w->menuPackage, dir, QStringLiteral("mainwindow-menu-package"));
        {
            // F7 on this package, offline (no server to ask), the list beside the window.
            NETMODE = QStringLiteral("offline");
            w->actionCheckPackage->trigger();
            ok &= save(ctr.checkdlg.get(), dir, QStringLiteral("packagecheck-offline"));
            ctr.checkdlg->close();
            NETMODE = QStringLiteral("online");
        }
        HostKeyInfo key;
        key.host = QStringLiteral("vesk-config.example.lan");
        key.port = 22;
        key.keyType = QStringLiteral("ssh-ed25519");
        key.fingerprint = QStringLiteral("SHA256:q3C8mB0xN4v1Yk2pW7sR9tLzH5fJ6gD0aE8cU2iO1bQ");
        // A host key question with sample key data, over the main window.
        HostKeyDialog question(key, w);
        question.show();
        ok &= save(&question, dir, QStringLiteral("hostkey"));
        question.close();
        // Closes the project and removes the answerer before the controller is destroyed at the
        // end of the block.
        ctr.project_close(false);
        MainWindowController::setBoxAnswerer({});
        ConfigHandler::resetShared();
    }

    for (int percent : {20, 80}) {
        // The percentage stands on the empty track at 20 %, on the filled part at 80 %.
        auto window = mainWindow();
        Splash splash(window.get(), QCoreApplication::translate("MainWindow", "Please wait..."));
        splash.setProgress(percent);
        ok &= save(window.get(), dir, QStringLiteral("splash-%1").arg(percent));
        ok &= save(splash.panel(), dir, QStringLiteral("splash-panel-%1").arg(percent));
    }

    {
        // Only the dialog's panes receive log output while it exists; destinations are cleared
        // again at the end of the block because the panes go with the dialog.
        Logger::clearDestinations();
        LogDialog log(nullptr, nullptr, QStringLiteral("DEBUG"));
        for (const auto& d : log.paneDestinations())
            Logger::addDestination(d);
        log.redirectStandardStreams();
        // One message at each level, plus lines written through C++ streams and C stdio, so every
        // pane has text.
        const Logger& l = Logger::get(QStringLiteral("Kyt.core.processing.VeskProcessing"));
        l.debug(QStringLiteral("Check online status"));
        l.info(QStringLiteral("Command line arguments given:"));
        l.sshinfo(QStringLiteral("Running: vesk-makepackage --no-md5 --no-zsync"));
        l.ssh(QStringLiteral("Building package: /var/lib/vesk/workbench/firefox"));
        l.warning(QStringLiteral("vesk server not available. Offline mode activated."));
        l.error(QStringLiteral("Error in command: vesk-package-manager -i"));
        l.critical(QStringLiteral("Something went badly wrong"));
        std::cout << "standard output line" << std::endl;
        std::cerr << "standard error line" << std::endl;
        std::fputs("progress text written with C stdio\n", stdout);
        QElapsedTimer timer; // the pane hears the descriptors through a reader thread
        timer.start();
        // Waits up to 5 seconds for the stdio line, which arrives last through the reader thread;
        // after that the shot is taken anyway.
        while (!log.editOutput->toPlainText().contains(QStringLiteral("C stdio")) && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        log.resize(980, 420);
        log.show();
        ok &= save(&log, dir, QStringLiteral("log"));
        // Tabs 1 and 2 of the log are saved as the ssh and output panes.
        log.tabLog->setCurrentIndex(1);
        ok &= save(&log, dir, QStringLiteral("log-ssh"));
        log.tabLog->setCurrentIndex(2);
        ok &= save(&log, dir, QStringLiteral("log-output"));
        Logger::clearDestinations();
    }

    {
        // The server tools' windows over cached server answers.
        QTemporaryDir home;
        ConfigHandler::resetShared();
        ConfigHandler settings(home.filePath(QStringLiteral("config-new.ini")));
        settings.set_reload_for_at(QStringLiteral("False"));
        settings.set_no_at_warning_msg(QStringLiteral("True"));
        settings.set_predeploycmds(
            QStringList{QStringLiteral("ipconfig /flushdns"), QStringLiteral("net time /set /y")});
        // The tool windows below and the package check in projectDialogs() read these caches,
        // which stay filled for the rest of the run.
        fillServerCaches();
        auto window = mainWindow();
        test::StandInHost host(CommandLineArgs(), window.get());

        QuickUninstallComponent uninstall(&host);
        UninstallDialog uninstallWindow(&uninstall, window.get());
        uninstallWindow.show_();
        uninstallWindow.tblProducts->selectRow(1);
        ok &= save(&uninstallWindow, dir, QStringLiteral("quickuninstall"));
        uninstallWindow.hide();

        BundleComponent bundle(&host);
        BundleDialog bundleWindow(&bundle, window.get());
        bundleWindow.show_();
        bundleWindow.tblProducts->selectRow(0);
        ok &= save(&bundleWindow, dir, QStringLiteral("bundle"));
        bundleWindow.hide();

        LockedProductsComponent locked(&host);
        LockedProductsDialog lockedWindow(&locked, window.get());
        lockedWindow.show_(); // the depot question stays unanswered
        ok &= save(&lockedWindow, dir, QStringLiteral("lockedproducts-nodepot"));
        // Two locked products filled in by hand for the second shot, with the title built from the
        // same translated pieces.
        fill_table_model(locked.model_products, {{QStringLiteral("firefox"), QStringLiteral("115.0.2-1"),
                                                  QStringLiteral("depot-north.office.local")},
                                                 {QStringLiteral("libreoffice"), QStringLiteral("7.5.4-3"),
                                                  QStringLiteral("depot-south.office.local")}});
        lockedWindow.resizeTable();
        lockedWindow.setWindowTitle(
            QCoreApplication::translate("LockedProductsDialog", "Locked products") +
            QCoreApplication::translate("LockedProductsDialog", " - Selected depot: ") +
            QStringLiteral("ALL"));
        ok &= save(&lockedWindow, dir, QStringLiteral("lockedproducts"));
        lockedWindow.hide();

        SchedulerComponent scheduler(&host);
        JobListDialog jobsWindow(&scheduler, window.get());
        JobListDialog* jobs = &jobsWindow;
        jobs->show_();
        // Four jobs; the last row has "N/A" for client and product.
        fill_table_model(
            scheduler.model_jobs,
            {{QStringLiteral("pc-001.office.local"), QString(), QStringLiteral("wol"),
              QStringLiteral("12 Dec 2999"), QStringLiteral("23:50:00"), QStringLiteral("7"),
              QStringLiteral("vesk")},
             {QStringLiteral("pc-001.office.local"), QStringLiteral("firefox"), QStringLiteral("setup"),
              QStringLiteral("13 Dec 2999"), QStringLiteral("00:05:00"), QStringLiteral("8"),
              QStringLiteral("vesk")},
             {QStringLiteral("pc-001.office.local"), QString(), QStringLiteral("on_demand"),
              QStringLiteral("13 Dec 2999"), QStringLiteral("00:05:00"), QStringLiteral("9"),
              QStringLiteral("vesk")},
             {QStringLiteral("N/A"), QStringLiteral("N/A"),
              QStringLiteral("vesk-admin -d method host_delete a"), QStringLiteral("31 Dec 2999"),
              QStringLiteral("23:59:00"), QStringLiteral("10"), QStringLiteral("vesk")}});
        jobs->resizeTable();
        jobs->setWindowTitle(QCoreApplication::translate("JobListDialog", "Job list") +
                             QCoreApplication::translate("JobListDialog", " - Current server: ") +
                             QStringLiteral("vesk.office.local"));
        ok &= save(jobs, dir, QStringLiteral("joblist"));
        JobCreatorDialog* creator = jobsWindow.creator();
        creator->resize(1100, 640);
        creator->show_();
        // The client tree is expanded so every level shows in the shot.
        creator->tblClients->expandAll();
        ok &= save(creator, dir, QStringLiteral("jobcreator"));
        creator->hide();
        jobs->hide();

        DeployAgentComponent deploy(&host);
        DeployAgentDialog deployWindow(&deploy, window.get());
        DeployAgentDialog* d = &deployWindow;
        d->show_();
        // Switches to several targets before two are entered into the multi-line field.
        d->chkDeployToMulti->click();
        d->inpDestMulti->setPlainText(QStringLiteral("pc-010.office.local\n192.168.10.21"));
        d->inpPass->setText(QStringLiteral("secret"));
        ok &= save(d, dir, QStringLiteral("deployagent"));
        d->hide();
        ConfigHandler::resetShared();
    }

    {
        HtmlDialog report;
        report.resize(900, 480);
        // The words of a depot comparison, as the report builder writes them in the run's language.
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("ReportSelectorDialog", text);
        };
        const QString reference = tr("Reference:") + QStringLiteral(" depot1");
        const QString depot = tr("Depot: ") + QStringLiteral("depot2");
        // The first row holds the two column headings; the third row has an empty right side.
        const QList<HtmlTools::Row> rows = {
            {reference, depot}, {"firefox", "115.0-1", "firefox", "116.0-1"}, {"7zip", "23.01-2", "", ""}};
        waitForPage(app, report.view(), [&] {
            report.showHtml(
                HtmlTools::Array2HTMLTable(rows, 2, tr("Compare depots:") + QStringLiteral(" depot1")));
        });
        ok &= save(&report, dir, QStringLiteral("report"));
    }
    // Runs after the server tools, so the package check there finds the product list cached.
    ok &= projectDialogs(dir);

    {
        // The help viewer on a copy of the manual (it writes its search index beside it): a
        // page, and the error page of a page that is not there.
        QTemporaryDir helpDir;
        const QFileInfo built(QStringLiteral(KYT_HELP_COLLECTION));
        for (const QString& name :
             {QStringLiteral("veskcrateforge.qhc"), QStringLiteral("veskcrateforge.qch")})
            QFile::copy(built.dir().filePath(name), helpDir.filePath(name));
        // Opened on the copies, since the viewer writes its search index beside the collection.
        Help help(helpDir.filePath(QStringLiteral("veskcrateforge.qhc")), HLP_PREFIX);
        HelpDialog* viewer = help.dialog();
        viewer->window()->resize(1100, 700);
        waitForPage(app, viewer->webView(), [&] { help.showHelp(HLP_DST_SETTINGS, false); });
        // The reset button is shown only for the shot and hidden again before the error page.
        viewer->resetButton()->show(); // as after a search with hits
        ok &= save(viewer->window(), dir, QStringLiteral("helpviewer"));
        viewer->resetButton()->hide();
        // A page that is not in the manual, for the viewer's error page.
        waitForPage(app, viewer->webView(),
                    [&] { help.showHelp(QStringLiteral("de/no-such-page.html"), false); });
        ok &= save(viewer->window(), dir, QStringLiteral("helpviewer-404"));
        help.close();
    }
    ok &= depotManagerShots(app, dir);
    // Every clash is printed with its count; any clash makes the run fail.
    if (checkMnemonics) {
        for (const QString& problem : mnemonicProblems)
            std::printf("MNEMONIC CLASH %s\n", qPrintable(problem));
        std::printf("%lld mnemonic clashes\n", static_cast<long long>(mnemonicProblems.size()));
        ok &= mnemonicProblems.isEmpty();
    }
    // Exit code 0 only if every picture was written and, in mnemonic mode, no clash was found.
    return ok ? 0 : 1;
}
