// The GUI side of start-up: failures in event handlers keep the application running, the
// workbench loads its GUI only in GUI mode, a GUI run reaches the start dialog, and the web
// engine is loaded with the first web view, not at start.
#include "confighandler.h"
#include "guistartup.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace kyt;

namespace {
class Throwing : public QObject {
public:
    int delivered = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++delivered;
            throw std::runtime_error("broken handler");
        }
        return QObject::event(e);
    }
};

QProcessEnvironment workbenchEnv(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}
} // namespace

class TestGuiStartup : public QObject {
    Q_OBJECT
private slots:
    void failureInEventHandlerKeepsRunning();
    void programIconHasAllSizes();
    void noticeIsPlainModalBox();
    void guiRunThroughRegisteredMainWindow();
    void splashClosesWhenMainWindowIsShown_data();
    void splashClosesWhenMainWindowIsShown();
    void consoleRunsNeverLoadTheGui_data();
    void consoleRunsNeverLoadTheGui();
    void guiRunShowsStartDialog();
    void webEngineIsLoadedWithTheFirstWebView_data();
    void webEngineIsLoadedWithTheFirstWebView();
};

void TestGuiStartup::failureInEventHandlerKeepsRunning() {
    auto* app = qobject_cast<KytApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QStringList reported;
    app->setFailureHandler([&](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            reported << QString::fromUtf8(e.what());
        }
    });
    Throwing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QTRY_COMPARE(target.delivered, 2); // the second event is still delivered
    QCOMPARE(reported, (QStringList{"broken handler", "broken handler"}));
    app->setFailureHandler({});
}

void TestGuiStartup::programIconHasAllSizes() {
    const QIcon icon = GuiStartup::programIcon();
    QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes.size(), 8);
    for (int size : {16, 24, 32, 48, 64, 92, 128, 256}) {
        QVERIFY(sizes.contains(QSize(size, size)));
        QCOMPARE(QImage(QStringLiteral(":images/prog_icons/kyt/package_%1x%1.png").arg(size)).size(),
                 QSize(size, size));
    }
    QVERIFY(!QPixmap(QStringLiteral(":/images/splash.png")).isNull());
    QVERIFY(!QImage(QStringLiteral(":/images/prog_icons/help/help.ico")).isNull());
}

void TestGuiStartup::noticeIsPlainModalBox() {
    GuiStartup seam;
    QString shown;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            modal = box->isModal();
            box->accept();
        }
    });
    seam.showNotice(QStringLiteral("An unhandled exception occurred. Please report the problem"));
    QCOMPARE(shown, QStringLiteral("An unhandled exception occurred. Please report the problem"));
    QVERIFY(modal);
}

void TestGuiStartup::guiRunThroughRegisteredMainWindow() {
    test::TempHome home;
    ConfigHandler cfg(home.configIni()); // defaults: language "System", no update check
    auto seam = std::make_unique<GuiStartup>();
    seam->createLogWindow(QStringLiteral("INFO"), LOG_INFO);
    Logger::clearDestinations();
    auto errorStream = std::make_shared<StderrDestination>(LOG_INFO);
    Logger::addDestination(errorStream);
    seam->attachLogDestinations(errorStream, nullptr);
    QPointer<LogDialog> logDialog = seam->logDialog();
    QVERIFY(logDialog);
    QCOMPARE(Logger::destinations().size(), size_t(3)); // error stream + two panes

    CommandLineArgs seen;
    LogDialog* handedOver = nullptr;
    GuiStartup::setMainWindowFactory([&](const CommandLineArgs& args, LogDialog* log) {
        seen = args;
        handedOver = log;
        auto window = std::make_shared<QWidget>();
        window->show();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return GuiRun{window, window.get(), {}};
    });
    CommandLineArgs args;
    args.path = QStringLiteral("/tmp/pkg");
    seam->runGui(args);
    GuiStartup::setMainWindowFactory({});
    QVERIFY(handedOver);
    QCOMPARE(seen.path, args.path);
    QVERIFY(qApp->property("prog_icon").value<QIcon>().availableSizes().size() == 8);
    QVERIFY(!logDialog); // windows are gone before the application object
    Logger::root().info(QStringLiteral("logged after the window is gone")); // must not crash
    Logger::clearDestinations();
    ConfigHandler::resetShared();
}

void TestGuiStartup::splashClosesWhenMainWindowIsShown_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("main window shown") << true;
    QTest::newRow("main window never shown") << false;
}

// The splash screen stays until the main window is on screen and then closes from the event
// loop (the start does not wait for the window); a window that never shows closes it after a
// second.
void TestGuiStartup::splashClosesWhenMainWindowIsShown() {
    QFETCH(bool, shown);
    test::TempHome home;
    ConfigHandler cfg(home.configIni());
    auto seam = std::make_unique<GuiStartup>();
    seam->showSplash();
    QPointer<QSplashScreen> splash;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* screen = qobject_cast<QSplashScreen*>(window))
            splash = screen;
    QVERIFY(splash && splash->isVisible());

    bool visibleAtFactoryEnd = false;
    bool visibleWhenExposed = true;
    bool visibleAfterHalfSecond = false;
    bool visibleAfterSecond = true;
    std::shared_ptr<QWidget> window;
    QTimer poll;
    GuiStartup::setMainWindowFactory([&](const CommandLineArgs&, LogDialog*) {
        window = std::make_shared<QWidget>();
        if (shown) {
            window->show();
            connect(&poll, &QTimer::timeout, qApp, [&] {
                if (window->windowHandle()->isExposed()) {
                    visibleWhenExposed = splash && splash->isVisible();
                    QCoreApplication::quit();
                }
            });
            poll.start(5);
        } else {
            QTimer::singleShot(500, qApp, [&] { visibleAfterHalfSecond = splash && splash->isVisible(); });
            QTimer::singleShot(1300, qApp, [&] {
                visibleAfterSecond = splash && splash->isVisible();
                QCoreApplication::quit();
            });
        }
        visibleAtFactoryEnd = splash->isVisible();
        return GuiRun{window, window.get(), {}};
    });
    QElapsedTimer timer;
    timer.start();
    seam->runGui(CommandLineArgs());
    GuiStartup::setMainWindowFactory({});
    QVERIFY(visibleAtFactoryEnd);
    if (shown) {
        QVERIFY(!visibleWhenExposed);
        QVERIFY2(timer.elapsed() < 1000, "the splash screen waited for the main window");
    } else {
        QVERIFY(visibleAfterHalfSecond);
        QVERIFY(!visibleAfterSecond);
    }
    QVERIFY(!splash); // gone with the run
    Logger::clearDestinations();
    ConfigHandler::resetShared();
}

void TestGuiStartup::consoleRunsNeverLoadTheGui_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no-gui") << QStringList{"--no-gui"};
    QTest::newRow("quiet") << QStringList{"--quiet"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("usage error (no --version option)") << QStringList{"--version"};
}

void TestGuiStartup::consoleRunsNeverLoadTheGui() {
    QFETCH(QStringList, args);
    test::TempHome home;
    home.writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(test::closedPort()));
    QProcessEnvironment env = workbenchEnv(home.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const test::RunResult r = test::run(test::executable(), args, env);
    QVERIFY(!r.timedOut);
    QVERIFY(r.exitCode >= 0);                              // the console run's own result (no package given)
    QVERIFY(r.err.contains(QStringLiteral("libQt5Core"))); // the loader trace is there
    QVERIFY2(!r.err.contains(QStringLiteral("libveskcrateforge-gui")), "GUI plug-in loaded");
    QVERIFY(!r.err.contains(QStringLiteral("libQt5Widgets")));
    QVERIFY(!r.err.contains(QStringLiteral("libQt5WebEngine")));
    // A headless run draws nothing: no QtGui, and through it no OpenGL, X11 or fontconfig.
    QVERIFY(!r.err.contains(QStringLiteral("libQt5Gui")));
    QVERIFY(!r.err.contains(QStringLiteral("libGL")));
    QVERIFY(!r.err.contains(QStringLiteral("libfontconfig")));
    // Nor does it reach the server over SSH: libssh (with libcrypto and Kerberos) is loaded with
    // the first connection, and the port test needs no QtNetwork.
    for (const char* library : {"libssh", "libcrypto", "libgssapi", "libQt5Network"})
        QVERIFY2(!r.err.contains(QLatin1String(library)), library);
}

void TestGuiStartup::guiRunShowsStartDialog() {
    test::TempHome home;
    home.writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(test::closedPort()));
    const QString logFile = home.path() + QStringLiteral("/gui.log");
    QProcess process;
    process.setProcessEnvironment(workbenchEnv(home.path()));
    process.start(test::executable(),
                  {QStringLiteral("--log"), logFile, QStringLiteral("--log-level"), QStringLiteral("DEBUG")});
    QVERIFY(process.waitForStarted());
    QString log;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 &&
           !log.contains(QStringLiteral("Show startup window and deactivate main"))) {
        QTest::qWait(100);
        log = test::readFile(logFile);
    }
    process.kill(); // our own child, by its handle
    process.waitForFinished();
    QVERIFY2(log.contains(QStringLiteral("Show startup window and deactivate main")),
             qPrintable(log.right(2000)));
    QVERIFY(log.contains(QStringLiteral("Offline mode activated.")));
    QVERIFY(log.contains(QStringLiteral("Stylesheet successfully loaded: ")));
    QVERIFY(!log.contains(QStringLiteral("Entering excepthook")));
}

void TestGuiStartup::webEngineIsLoadedWithTheFirstWebView_data() {
    QTest::addColumn<bool>("x11");
    QTest::newRow("offscreen") << false;
    QTest::newRow("X11 (Xvfb)") << true;
}

// The workbench's start (main window and start dialog) maps neither the web engine nor an OpenGL
// driver; opening the manual from the Help menu loads both, shows the page, and a second opening
// finds the viewer ready. On an X server, the first window would load the OpenGL driver unless
// the start's windows are plain raster surfaces, and the help viewer's window must then still
// be able to compose the page.
void TestGuiStartup::webEngineIsLoadedWithTheFirstWebView() {
    QFETCH(bool, x11);
    test::TempHome home;
    home.writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(test::closedPort()));
    const QString report = home.path() + QStringLiteral("/help-opening.txt");
    QProcessEnvironment env = workbenchEnv(home.path());
    env.remove(QStringLiteral("DISPLAY")); // offscreen without a display: nothing but the start draws
    QProcess xServer;
    const auto stopServer = qScopeGuard([&xServer] {
        xServer.kill(); // our own child, by its handle
        xServer.waitForFinished();
    });
    if (x11) {
        // Xvfb picks a free display and writes its number to the given descriptor.
        xServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        QVERIFY2(xServer.waitForStarted(), "Xvfb is needed (scripts/setup-deps.sh installs it)");
        while (!xServer.canReadLine() && xServer.waitForReadyRead(10000)) {
        }
        const QByteArray display = xServer.readLine().trimmed();
        QVERIFY2(!display.isEmpty(), "Xvfb gave no display number");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND")); // web views compose through OpenGL, as for users
        // In sanitizer builds the leak checker's own tracer crashes at exit on the OpenGL driver's
        // threads; the offscreen row checks the workbench for leaks.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
    } else {
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }
    env.insert(QStringLiteral("KYT_EXIT_WHEN_PAINTED"), QStringLiteral("1"));
    env.insert(QStringLiteral("KYT_OPEN_HELP_WHEN_PAINTED"), report);
    const test::RunResult r = test::run(test::executable(), {}, env, 90000);
    QVERIFY(!r.timedOut);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err.right(2000)));
    QMap<QString, QString> values;
    for (const QString& line : test::readFile(report).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    QCOMPARE(values.value(QStringLiteral("mapped_before")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("gl_before")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("mapped_after")), QStringLiteral("1"));
    // Both openings showed the page ("<ms> 1"; the wait gives up after 30 s).
    for (const QString& key : {QStringLiteral("first"), QStringLiteral("second")}) {
        const QStringList opening = values.value(key).split(QLatin1Char(' '));
        QVERIFY2(opening.size() == 2 && opening[1] == QLatin1String("1") && opening[0].toInt() < 30000,
                 qPrintable(key + QLatin1Char('=') + values.value(key)));
    }
    if (x11) // the driver comes with the first web view
        QCOMPARE(values.value(QStringLiteral("gl_after")), QStringLiteral("1"));
    // Qt's words when a window that shows a web view cannot compose it (a plain raster surface).
    QVERIFY2(!r.err.contains(QStringLiteral("makeCurrent()")), qPrintable(r.err.right(2000)));
    QVERIFY(!r.err.contains(QStringLiteral("AA_ShareOpenGLContexts"))); // the engine's warning
    QVERIFY(!r.err.contains(QStringLiteral("Too late to register scheme")));
}

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KytApplication app(argc, argv);
    initGuiResources();
    TestGuiStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guistartup.moc"
