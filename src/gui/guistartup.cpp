#include "guistartup.h"

#include "confighandler.h"
#include "constants.h"
#include "logwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "startup/startupdialog.h"
#include "utilities.h"

#include <QAction>
#include <QBitmap>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace kyt {

namespace {
// Benchmarks and smoke runs: KYT_EXIT_WHEN_PAINTED=1 ends the event loop once the main window
// and, when it shows, the start dialog have painted for the first time.
class QuitWhenPainted : public QObject {
public:
    explicit QuitWhenPainted(QWidget* window)
        : QObject(window) {
        m_pending << window;
        if (auto* start = window->findChild<StartupDialog*>(); start && start->isVisible())
            m_pending << start;
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window has painted once any widget of it received its first paint event.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* top = static_cast<QWidget*>(watched)->window();
            if (m_pending.removeOne(top) && m_pending.isEmpty()) {
                qApp->removeEventFilter(this);
                QCoreApplication::quit(); // effective once the event loop runs; see done()
            }
        }
        return QObject::eventFilter(watched, event);
    }

    // Everything painted already, before the event loop ran.
    bool done() const { return m_pending.isEmpty(); }

private:
    QList<QWidget*> m_pending;
};

// Benchmarks and tests of the web part: KYT_OPEN_HELP_WHEN_PAINTED=<file> (with
// KYT_EXIT_WHEN_PAINTED) opens the manual through the Help action once the windows have painted,
// closes it and opens it again, then ends. The file gets whether the web engine and an OpenGL
// driver were mapped before and after, how long each opening took until its page had loaded and
// whether it was shown.
bool mapped(const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Waits for a page that starts loading after it was made and has been shown. A load that ends
// unshown may be one that a later navigation replaced: the wait goes on for a few seconds.
class PageWait : public QObject {
    Q_OBJECT
public:
    void wait() {
        QTimer::singleShot(30000, &m_loop, &QEventLoop::quit);
        m_loop.exec();
    }
public slots:
    void started() { m_started = true; }
    void finished(bool ok) {
        if (!m_started)
            return;
        m_ok = ok;
        if (ok)
            m_loop.quit();
        else
            QTimer::singleShot(5000, &m_loop, &QEventLoop::quit);
    }

public:
    bool ok() const { return m_ok; }

private:
    QEventLoop m_loop;
    bool m_started = false;
    bool m_ok = false;
};

// "<milliseconds> <1 when the page was shown, else 0>"
QByteArray openHelp(QAction* action) {
    QElapsedTimer timer;
    timer.start();
    PageWait page;
    // The first time, the viewer is made by the action: its signals are connected afterwards
    // (the load it starts is reported through the event loop, which has not run yet).
    const auto connectViews = [&page] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->inherits("QWebEngineView")) {
                    QObject::connect(widget, SIGNAL(loadStarted()), &page, SLOT(started()),
                                     Qt::UniqueConnection);
                    QObject::connect(widget, SIGNAL(loadFinished(bool)), &page, SLOT(finished(bool)),
                                     Qt::UniqueConnection);
                }
    };
    connectViews();
    action->trigger(); // the viewer is shown and its page is on its way
    connectViews();
    page.wait();
    return QByteArray::number(timer.elapsed()) + ' ' + QByteArray::number(page.ok());
}

void benchHelpOpening(QWidget* mainWindow, const QString& fileName) {
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    auto* action = mainWindow->findChild<QAction*>(QStringLiteral("actionHelp"));
    if (!action)
        return;
    // When the windows painted before the event loop ran, their quit is still pending and would
    // end every nested loop at once: one turn of the application's loop takes it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // An OpenGL context maps the driver (Mesa's *_dri.so).
    QByteArray text = "gl_before=" + QByteArray::number(mapped("_dri.so")) + '\n';
    text += "mapped_before=" + QByteArray::number(mapped("libQt5WebEngineCore")) + '\n';
    text += "first=" + openHelp(action) + '\n';
    text += "mapped_after=" + QByteArray::number(mapped("libQt5WebEngineCore")) + '\n';
    text += "gl_after=" + QByteArray::number(mapped("_dri.so")) + '\n';
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        if (window != mainWindow && window->isVisible() &&
            std::any_of(children.begin(), children.end(),
                        [](QWidget* w) { return w->inherits("QWebEngineView"); }))
            window->close();
    }
    text += "second=" + openHelp(action) + '\n';
    out.write(text);
}

// Closes the splash screen once the main window is on screen, as QSplashScreen::finish() does,
// but from the event loop: finish() waits for the window with sleeps of 10 ms. Like finish(),
// it gives up waiting after a second and closes the splash screen anyway.
class SplashCloser : public QObject {
public:
    SplashCloser(QSplashScreen* splash, QWidget* mainWindow)
        : QObject(splash)
        , m_splash(splash) {
        if (!mainWindow->windowHandle())
            mainWindow->createWinId();
        QWindow* window = mainWindow->windowHandle();
        if (!window || window->isExposed()) {
            closeSplash();
            return;
        }
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, &SplashCloser::closeSplash);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            closeSplash();
        return QObject::eventFilter(watched, event);
    }

private:
    void closeSplash() {
        if (m_closed)
            return;
        m_closed = true;
        m_splash->close();
        deleteLater();
    }

    QSplashScreen* m_splash;
    bool m_closed = false;
};

GuiStartup::MainWindowFactory& registeredFactory() {
    static GuiStartup::MainWindowFactory factory;
    return factory;
}
} // namespace

// ---- KytApplication ------------------------------------------------------------------------

KytApplication::KytApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

KytApplication::~KytApplication() {
    for (const QPointer<QWidget>& window : qAsConst(m_windows))
        delete window.data();
}

bool KytApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!m_failureHandler)
            throw;
        m_failureHandler(std::current_exception());
        return false;
    }
}

// ---- GuiStartup ------------------------------------------------------------------------------

GuiStartup::GuiStartup() = default;

GuiStartup::~GuiStartup() {
    // The logger may outlive the window: take its pane destinations out first.
    if (m_logDialog) {
        for (const auto& destination : m_logDialog->paneDestinations())
            Logger::removeDestination(destination.get());
        delete m_logDialog;
    }
    delete m_splash;
}

void GuiStartup::setMainWindowFactory(MainWindowFactory factory) {
    registeredFactory() = std::move(factory);
}

std::unique_ptr<QCoreApplication> GuiStartup::createApplication(int& argc, char** argv) {
    // No Qt::AA_ShareOpenGLContexts and no web schemes here: the attribute makes the application
    // create an OpenGL context at once; the web part (webparts.h) registers its schemes when it is
    // loaded, before its first web object.
    // Widget windows are plain raster surfaces until the web part is loaded: a surface that can
    // compose OpenGL textures makes the first window load the OpenGL driver, and no window of the
    // start shows a web view. The web part lifts this before its first window (webparts.cpp).
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    auto app = std::make_unique<KytApplication>(argc, argv);
    initGuiResources();
    return app;
}

void GuiStartup::showSplash() {
    const QPixmap picture(QStringLiteral(":/images/splash.png"));
    m_splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    m_splash->setMask(picture.mask());
    if (auto* app = qobject_cast<KytApplication*>(QCoreApplication::instance()))
        app->deleteWithApplication(m_splash);
    m_splash->show();
    QCoreApplication::processEvents();
}

void GuiStartup::closeSplash() {
    if (m_splash)
        m_splash->close();
}

void GuiStartup::createLogWindow(const QString& levelName, int threshold) {
    QObject* startup = qApp ? qApp->property("main").value<QObject*>() : nullptr;
    m_logDialog = new LogDialog(nullptr, startup, levelName, threshold);
    // A start-up failure ends the run before runGui: the window still goes with the application.
    if (auto* app = qobject_cast<KytApplication*>(QCoreApplication::instance()))
        app->deleteWithApplication(m_logDialog);
}

void GuiStartup::attachLogDestinations(const std::shared_ptr<LogDestination>& stderrDestination,
                                       const std::shared_ptr<LogDestination>& fileDestination) {
    if (!m_logDialog)
        return;
    for (const auto& destination : m_logDialog->paneDestinations()) {
        Logger::removeDestination(destination.get()); // once, also when called again
        Logger::addDestination(destination);
    }
    m_logDialog->setRunDestinations(stderrDestination, fileDestination);
    m_logDialog->redirectStandardStreams();
}

void GuiStartup::setFailureHandler(std::function<void(std::exception_ptr)> handler) {
    m_failureHandler = handler;
    if (auto* app = qobject_cast<KytApplication*>(QCoreApplication::instance()))
        app->setFailureHandler(std::move(handler));
}

void GuiStartup::install_stylesheet() {
#ifdef Q_OS_MACOS
    const QString name = QStringLiteral("stylesheet-mac.qss");
#else
    const QString name = QStringLiteral("stylesheet.qss");
#endif
    const QString path = QDir::toNativeSeparators(KYT_BASE() + QStringLiteral("/ui/") + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logger().debug(QStringLiteral("Stylesheet could not be opened: ") + path);
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    logger().debug(QStringLiteral("Stylesheet successfully loaded: ") + path);
}

QIcon GuiStartup::programIcon() {
    initGuiResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 92, 128, 256})
        icon.addFile(QStringLiteral(":images/prog_icons/kyt/package_%1x%1.png").arg(size), QSize(size, size));
    return icon;
}

void GuiStartup::runGui(const CommandLineArgs& args) {
    install_stylesheet();
    // The language of the settings, before the first window builds its texts.
    Translator::instance(QCoreApplication::instance(), QStringLiteral("veskcrateforge"))
        ->install_translations(ConfigHandler::cfg()->language());
    // The log window was made before the translations (it collects the start-up records).
    if (m_logDialog)
        m_logDialog->retranslate();
    // Windows made later take the icon from the application property.
    const QIcon icon = programIcon();
    qApp->setProperty("prog_icon", QVariant::fromValue(icon));
    qApp->setWindowIcon(icon);
    // The main window and its controller (tests put in their own through setMainWindowFactory).
    const MainWindowFactory& factory = registeredFactory();
    GuiRun run = factory ? factory(args, m_logDialog) : defaultMainWindow(args, m_logDialog);
    // Before the splash screen is closed on the main window.
    QPointer<QuitWhenPainted> quitter;
    if (run.mainWindow && qEnvironmentVariableIsSet("KYT_EXIT_WHEN_PAINTED"))
        quitter = new QuitWhenPainted(run.mainWindow);
    // The splash screen stays until the main window has painted (at most a second).
    if (m_splash) {
        if (run.mainWindow)
            new SplashCloser(m_splash, run.mainWindow);
        else
            m_splash->close();
    }
    // The program update check at start, when the settings ask for it.
    if (ConfigHandler::cfg()->updatecheck() == QLatin1String("True") && run.updateCheck)
        run.updateCheck();
    // The event loop. Its result is not used: the exit code is EXITCODE.
    if (!quitter || !quitter->done())
        QCoreApplication::exec();
    const QString helpBench = qEnvironmentVariable("KYT_OPEN_HELP_WHEN_PAINTED");
    if (quitter && !helpBench.isEmpty())
        benchHelpOpening(run.mainWindow, helpBench);
    // Windows must go before the application object does; records logged during shut-down
    // still reach the error stream and the file (the pane destinations skip a deleted pane).
    delete m_splash;
    delete m_logDialog;
}

// The main window controller with the parsed arguments; the window's log action shows the
// log window and the controller's quit closes it.
GuiRun GuiStartup::defaultMainWindow(const CommandLineArgs& args, LogDialog* logDialog) {
    auto controller = std::make_shared<MainWindowController>(args);
    QPointer<LogDialog> log = logDialog;
    QObject::connect(controller->ui(), &MainWindow::showLogRequested, controller.get(), [log] {
        if (log) {
            log->show();
            log->raise();
            log->activateWindow();
        }
    });
    QObject::connect(controller.get(), &BaseController::closeAppRequested, controller.get(), [log] {
        if (log)
            log->close();
    });
    MainWindowController* c = controller.get();
    return GuiRun{controller, controller->ui(), [c] {
                      c->update_check();
                  }};
}

void GuiStartup::showNotice(const QString& text) {
    closeSplash();
    QMessageBox box;
    box.setWindowTitle(DISPLAY_NAME);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace kyt

kyt::GuiSeam* kyt_create_gui_seam() {
    return new kyt::GuiStartup();
}

#include "guistartup.moc"
