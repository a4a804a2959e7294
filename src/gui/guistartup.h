// The graphical side of start-up: the application object, the start-up picture, the log
// window, the style sheet, the translator, the program icon and the main window's run.
#pragma once

#include "guiseam.h"
#include "logwindow.h"

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSplashScreen>

#include <functional>
#include <memory>

namespace kyt {

// A QApplication whose event delivery never lets an exception cross Qt's event loop: it is
// handed to the failure handler and the application keeps running.
class KytApplication : public QApplication {
    Q_OBJECT
public:
    KytApplication(int& argc, char** argv);
    ~KytApplication() override;
    void setFailureHandler(std::function<void(std::exception_ptr)> handler) {
        m_failureHandler = std::move(handler);
    }
    bool notify(QObject* receiver, QEvent* event) override;
    // A window without parent that must not outlive the application object (widgets cannot
    // be destroyed once it is gone); deleted first thing in the destructor if still there.
    void deleteWithApplication(QWidget* window) { m_windows.append(window); }

private:
    std::function<void(std::exception_ptr)> m_failureHandler;
    QList<QPointer<QWidget>> m_windows;
};

// What the window side hands back when it has taken the GUI run (the main window controller).
struct GuiRun {
    std::shared_ptr<QObject> controller; // kept alive until the event loop ends
    QWidget* mainWindow = nullptr;       // the start-up picture finishes on it
    std::function<void()> updateCheck;   // run when the setting updatecheck is "True"
};

class GuiStartup : public GuiSeam {
public:
    KYT_LOGGER("Kyt.gui.guistartup.GuiStartup")

    // Creates and shows the main window for the parsed command line; it connects its
    // requests to show and close the log window itself.
    using MainWindowFactory = std::function<GuiRun(const CommandLineArgs& args, LogDialog* logDialog)>;

    GuiStartup();
    ~GuiStartup() override;

    // Replaces the main window controller (tests); an empty factory restores it.
    static void setMainWindowFactory(MainWindowFactory factory);

    std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) override;
    void showSplash() override;
    void closeSplash() override;
    void createLogWindow(const QString& levelName, int threshold) override;
    void attachLogDestinations(const std::shared_ptr<LogDestination>& stderrDestination,
                               const std::shared_ptr<LogDestination>& fileDestination) override;
    void runGui(const CommandLineArgs& args) override;
    void showNotice(const QString& text) override;
    void setFailureHandler(std::function<void(std::exception_ptr)> handler) override;

    // Start-up steps, usable on their own.
    static void install_stylesheet();
    static QIcon programIcon();
    LogDialog* logDialog() const { return m_logDialog; }

private:
    static GuiRun defaultMainWindow(const CommandLineArgs& args, LogDialog* logDialog);

    QPointer<QSplashScreen> m_splash;
    QPointer<LogDialog> m_logDialog;
    std::function<void(std::exception_ptr)> m_failureHandler;
};

} // namespace kyt

// Entry point of the GUI plug-in (see src/app/main.cpp): a new GuiStartup, owned by the caller.
extern "C" Q_DECL_EXPORT kyt::GuiSeam* kyt_create_gui_seam();
