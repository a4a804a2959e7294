// Start-up of the workbench: command line, settings, logging, online check, then one
// controller takes the run; the process ends with EXITCODE.
#pragma once

#include "commandline.h"
#include "guiseam.h"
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
    // --check or --check-all with a report for programs (JSON, JUnit): standard output holds
    // nothing else.
    bool machineReadableReport() const;

    CommandLineArgs m_args;
    GuiSeam* m_gui = nullptr;
    std::unique_ptr<ConfigHandler> m_cfg;
    std::unique_ptr<QCoreApplication> m_app;
    std::optional<QString> m_logFile;
    QString m_levelName;
    int m_exitCode = 0;
};

} // namespace kyt
