// Start-up of the workbench: command line, settings, logging, online check, then one
// controller takes the run; the process ends with EXITCODE.
#pragma once

#include "commandline.h"
#include "logging.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kyt {

class ConfigHandler;

// What start-up needs from the graphical side. The console modes run without it, so the
// console path never creates widgets or needs a display.
class GuiSeam {
public:
    virtual ~GuiSeam() = default;
    // A QApplication (after AA_UseOpenGLES and whatever must precede it).
    virtual std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) = 0;
    virtual void showSplash() = 0;
    virtual void closeSplash() = 0;
    // The log window with its destinations (log pane, SSH pane, output pane), created hidden.
    virtual void createLogWindow(const QString& levelName, int threshold) = 0;
    // Start-up steps of the GUI mode: style sheet, translator, icon, main window, event loop.
    virtual void runGui(const CommandLineArgs& args) = 0;
    // Shows the failure notice in a plain modal message box.
    virtual void showNotice(const QString& text) = 0;
    // Called by instantiate_logger after it installed the run's destinations (either may be
    // null): the log window adds its pane destinations and steers these two with its level list.
    virtual void attachLogDestinations(const std::shared_ptr<LogDestination>& stderrDestination,
                                       const std::shared_ptr<LogDestination>& fileDestination) {
        Q_UNUSED(stderrDestination)
        Q_UNUSED(fileDestination)
    }
    // Failures inside event handlers of the running GUI go here (unless --no-except).
    virtual void setFailureHandler(std::function<void(std::exception_ptr)> handler) { Q_UNUSED(handler) }
};

class Main : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.runner.Main")

    // Runs the workbench; the caller ends the process with exitCode().
    Main(int& argc, char** argv, GuiSeam* gui = nullptr, QObject* parent = nullptr);
    ~Main() override;

    int exitCode() const { return m_exitCode; }
    const CommandLineArgs& get_args() const { return m_args; }

    // Threshold for a level name ("CRITICAL" gives WARNING; unknown names give ERROR).
    static int levelThreshold(const QString& name);
    static bool isKnownLevel(const QString& name);
    void set_log_level(const QString& name, LogDestination& destination) const;
    void instantiate_logger(bool longLayout);
    void check_online_status();
    static void qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    // Writes the failure report and shows the notice; returns the report file path.
    QString excepthook(const QString& typeName, const QString& message, const QString& trace);

    // Resolves log file and level name from the command line and the settings.
    static std::pair<std::optional<QString>, QString> resolveLogging(const CommandLineArgs& args,
                                                                     const ConfigHandler& cfg);

private:
    int run(int& argc, char** argv);
    void loadSettings();
    void startup(int& argc, char** argv);
    void shutdown();
    void reportFailure(const std::exception_ptr& failure);

    CommandLineArgs m_args;
    GuiSeam* m_gui = nullptr;
    std::unique_ptr<ConfigHandler> m_cfg;
    std::unique_ptr<QCoreApplication> m_app;
    std::optional<QString> m_logFile;
    QString m_levelName;
    int m_exitCode = 0;
};

} // namespace kyt
