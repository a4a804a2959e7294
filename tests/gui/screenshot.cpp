// Renders the windows of the GUI library to PNG files, offscreen or under Xvfb, so that their
// look can be checked without a desktop. Run it with QT_QPA_PLATFORM=offscreen,
// QT_QUICK_BACKEND=software and QTWEBENGINE_DISABLE_SANDBOX=1 set:
//   build/tests/kyt-screenshot <outdir> [<language>]
#include "confighandler.h"
#include "constants.h"
#include "depotmanager.h"
#include "host.h"
#include "htmlview.h"
#include "logging.h"
#include "main.h"
#include "mainwindow.h"
#include "report.h"
#include "splash.h"
#include "startup.h"
#include "utilities.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <iostream>

using namespace kyt;

namespace {
bool save(QWidget* widget, const QString& dir, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

std::unique_ptr<QMainWindow> mainWindow() {
    auto window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("centralwidget"));
    window->setCentralWidget(central);
    window->menuBar()->setObjectName(QStringLiteral("Kyt_menu"));
    for (const char* menu : {"&File", "&Edit", "&Server", "&Tools", "&Help"})
        window->menuBar()->addMenu(QString::fromUtf8(menu));
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    window->setWindowTitle(DISPLAY_NAME + QLatin1Char(' ') + PROGRAM_VERSION);
    window->resize(1000, 660);
    window->show();
    return window;
}
std::unique_ptr<QMainWindow> makeMainWindow() {
    return mainWindow();
}

// The main window controller as the depot manager sees it, with sample depots.
class ShotHost : public BaseController, public ComponentHost {
public:
    ShotHost()
        : BaseController(CommandLineArgs()) {}
    BaseController* controller() override { return this; }
    QWidget* mainWindow() override { return window.get(); }
    StartupDialog* startup() override { return nullptr; }
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) override {
        fill_table_model(model, rows);
    }
    void model_data_changed() override {}
    void project_create(const QString&) override {}
    std::unique_ptr<QMainWindow> window = makeMainWindow();
};

bool waitForPage(HtmlDialog& dialog) {
    bool loaded = false;
    QObject::connect(dialog.view(), &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    QElapsedTimer timer;
    timer.start();
    while (!loaded && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QEventLoop wait;
    QTimer::singleShot(800, &wait, &QEventLoop::quit); // let the page paint
    wait.exec();
    return loaded;
}

bool depotManagerShots(const QString& dir) {
    bool ok = true;
    QTemporaryDir home;
    ConfigHandler cfg(home.filePath(QStringLiteral("config-new.ini")));
    const QString north = QStringLiteral("depot-north.example.org");
    const QString south = QStringLiteral("depot-south.example.org");
    const QString config = QStringLiteral("vesk.example.org");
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
    for (const QString& p : products) {
        onDepots << p + QLatin1Char(';') + north << p + QLatin1Char(';') + config;
        if (!p.startsWith(QLatin1String("java")))
            onDepots << QString(p).replace(QStringLiteral("115.6.0"), QStringLiteral("121.0.0")) +
                            QLatin1Char(';') + south;
    }
    BaseController::productsondepotslist = onDepots;
    BaseController::depotlist_dict = JsonObjectList();

    ShotHost host;
    auto* dm = new DepotManagerComponent(&host, &host);
    dm->repoFetcher = [](const QString&) {
        return QStringList{QStringLiteral("7zip;5f0e3b8a9c1d2e4f6a7b8c9d0e1f2a3b;23.01;2"),
                           QStringLiteral("firefox;9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d;121.0.0;1"),
                           QStringLiteral("libreoffice;Error  / MD5 file unaccessible;7.6.4;3"),
                           QStringLiteral("vesk-client-agent;0123456789abcdef0123456789abcdef;4.3.0;5")};
    };
    DepotManagerDialog* dlg = dm->dialog();
    dlg->resize(1150, 560);
    dlg->show_();
    dlg->cmbDepotLeft->setCurrentIndex(dlg->cmbDepotLeft->findText(north, Qt::MatchStartsWith));
    dlg->cmbDepotRight->setCurrentIndex(dlg->cmbDepotRight->findText(south, Qt::MatchStartsWith));
    dlg->btnFetchRepoRight->click();
    dlg->tblDepotRight->selectRow(2);
    ok &= save(dlg, dir, QStringLiteral("depotmanager"));
    dlg->btnCompare->click();
    ok &= save(dlg, dir, QStringLiteral("depotmanager-compare"));
    dlg->btnCompare->click();
    {
        Splash* busy = dlg->splash();
        busy->setProgress(66);
        ok &= save(dlg, dir, QStringLiteral("depotmanager-busy"));
        busy->close();
    }

    ReportSelectorDialog* sel = dm->report_dialog();
    sel->resize(860, 420);
    sel->show_();
    sel->tblSrvLeft->selectRow(1);
    sel->tblSrvRight->selectionModel()->select(sel->tblSrvRight->model()->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->tblSrvRight->selectionModel()->select(sel->tblSrvRight->model()->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ok &= save(sel, dir, QStringLiteral("reportselector"));
    sel->generate_report();
    ok &= waitForPage(*sel->viewer());
    ok &= save(sel->viewer(), dir, QStringLiteral("depotreport"));
    sel->rdContentLeft->setChecked(true);
    sel->generate_report();
    ok &= waitForPage(*sel->viewer());
    ok &= save(sel->viewer(), dir, QStringLiteral("depotreport-content"));
    sel->viewer()->close();
    sel->close();
    dlg->close();
    delete dm;
    BaseController::productsondepotslist.reset();
    ConfigHandler::resetShared();
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    initGuiResources();
    if (argc < 2) {
        std::fprintf(stderr, "usage: kyt-screenshot <outdir> [<language>]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QFile qss(QStringLiteral(KYT_UI_SOURCE_DIR "/stylesheet.qss"));
    if (qss.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    if (argc > 2)
        Translator::instance(&app)->install_translations(QString::fromLocal8Bit(argv[2]));
    QCoreApplication::processEvents();
    bool ok = true;

    for (const QString& mode : {QStringLiteral("online"), QStringLiteral("offline")}) {
        NETMODE = mode;
        auto window = mainWindow();
        StartupDialog start(window.get());
        start.show_me();
        ok &= save(&start, dir, QStringLiteral("startup-") + mode);
        if (mode == QLatin1String("online")) {
            // The whole main window with the dialog over it, as a user sees it.
            QPixmap shot = window->grab();
            QPainter painter(&shot);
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
        MainWindowController::setBoxAnswerer(
            [](const QString&, MsgEnum, const QString&) { return MsgAnswer::yesNo(true); });
        MainWindowController ctr{CommandLineArgs()};
        MainWindow* w = ctr.ui();
        w->setGeometry(60, 40, 745, 650);
        QCoreApplication::processEvents();
        {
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
        ProductProperty reboot(QStringLiteral("reboot_after"));
        reboot.set_type(QStringLiteral("bool"));
        reboot.set_description(QStringLiteral("Reboot after the installation"));
        reboot.set_default(QStringLiteral("False"));
        d->properties_append(reboot);
        d->save_data();
        ctr.project_close(false);
        ctr.project_load(folder);
        QFile(folder + QStringLiteral("/firefox_128.3.1-2.vesk")).open(QIODevice::WriteOnly);
        w->set_button_state();
        ctr.msgbox(QStringLiteral("Build running: Action completed successfully!"), MsgEnum::MS_STAT);
        const QStringList tabs = {QStringLiteral("package"), QStringLiteral("dependencies"),
                                  QStringLiteral("properties")};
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
        ctr.project_close(false);
        MainWindowController::setBoxAnswerer({});
        ConfigHandler::resetShared();
    }

    {
        auto window = mainWindow();
        Splash splash(window.get(), QStringLiteral("Please wait..."));
        splash.setProgress(42);
        ok &= save(window.get(), dir, QStringLiteral("splash"));
    }

    {
        Logger::clearDestinations();
        LogDialog log(nullptr, nullptr, QStringLiteral("DEBUG"));
        for (const auto& d : log.paneDestinations())
            Logger::addDestination(d);
        log.redirectStandardStreams();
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
        log.resize(980, 420);
        log.show();
        ok &= save(&log, dir, QStringLiteral("log"));
        log.tabLog->setCurrentIndex(1);
        ok &= save(&log, dir, QStringLiteral("log-ssh"));
        log.tabLog->setCurrentIndex(2);
        ok &= save(&log, dir, QStringLiteral("log-output"));
        Logger::clearDestinations();
    }

    {
        HtmlDialog report;
        report.resize(900, 480);
        const QList<HtmlTools::Row> rows = {{"depot1 (left)", "depot2 (right)"},
                                            {"firefox;115.0;1", "firefox;116.0;1", "", ""},
                                            {"7zip;23.01;2", "(no differences found)", "", ""}};
        bool loaded = false;
        QObject::connect(report.view(), &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
        report.showHtml(HtmlTools::Array2HTMLTable(rows, 2, QStringLiteral("Compare depots: depot1")));
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTimer::singleShot(800, &app, &QCoreApplication::quit); // let the page paint
        app.exec();
        ok &= save(&report, dir, QStringLiteral("report"));
    }
    ok &= depotManagerShots(dir);
    return ok ? 0 : 1;
}
