#include "runner.h"

#include "confighandler.h"
#include "console.h"
#include "constants.h"
#include "mapdrive.h"
#include "processing/veskprocessing.h"
#include "tools.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cstdio>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace kyt {

namespace {
const QStringList KNOWN_LEVELS = {
    QStringLiteral("DEBUG"), QStringLiteral("INFO"),     QStringLiteral("SSHINFO"), QStringLiteral("WARNING"),
    QStringLiteral("ERROR"), QStringLiteral("CRITICAL"), QStringLiteral("SSH")};

QString demangle(const char* name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = QString::fromUtf8(status == 0 && demangled ? demangled : name);
    std::free(demangled);
    return result;
}

void printTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// A debugging aid for the failure handler: KYT_FAIL_AT=startup or =console makes the run
// throw at that point, so the report and the notice can be looked at.
void failIfAsked(const char* where) {
    if (qEnvironmentVariable("KYT_FAIL_AT") == QLatin1String(where))
        throw std::runtime_error(std::string("Injected failure at ") + where);
}
} // namespace

Main::Main(int& argc, char** argv, GuiSeam* gui, QObject* parent)
    : QObject(parent)
    , m_gui(gui) {
    m_exitCode = run(argc, argv);
}

Main::~Main() {
    Logger::clearDestinations();
    qInstallMessageHandler(nullptr);
    if (ConfigHandler::cfg() == m_cfg.get())
        ConfigHandler::resetShared();
}

int Main::levelThreshold(const QString& name) {
    static const QHash<QString, int> table = {
        {QStringLiteral("DEBUG"), LOG_DEBUG},      {QStringLiteral("INFO"), LOG_INFO},
        {QStringLiteral("WARNING"), LOG_WARNING},  {QStringLiteral("ERROR"), LOG_ERROR},
        {QStringLiteral("CRITICAL"), LOG_WARNING}, {QStringLiteral("SSH"), LOG_SSH},
        {QStringLiteral("SSHINFO"), LOG_SSHINFO},
    };
    return table.value(name, LOG_ERROR);
}

bool Main::isKnownLevel(const QString& name) {
    return KNOWN_LEVELS.contains(name);
}

void Main::set_log_level(const QString& name, LogDestination& destination) const {
    destination.setLevel(levelThreshold(name));
}

std::pair<std::optional<QString>, QString> Main::resolveLogging(const CommandLineArgs& args,
                                                                const ConfigHandler& cfg) {
    std::optional<QString> file;
    QString level;
    const bool fromCommandLine = args.log_level != QLatin1String("NOTSET");
    if (cfg.log_always() == QLatin1String("True")) {
        file = args.log_file ? *args.log_file : cfg.log_file();
        level = fromCommandLine ? args.log_level : cfg.log_level();
    } else {
        file = args.log_file;
        level = fromCommandLine ? args.log_level : QStringLiteral("CRITICAL");
    }
    if (file && !QDir::isAbsolutePath(*file))
        file = Helper::concat_path_native(TMP_PATH(), *file);
    return {file, level};
}

int Main::run(int& argc, char** argv) {
    // The Qt run-time is checked before anything else.
    const QString qtProblem = qt_version_problem(qt_runtime_version());
    if (!qtProblem.isEmpty()) {
        printTo(stdout, qtProblem + QLatin1Char('\n'));
        return 1;
    }
    // The command line (help and usage errors end the process here).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    m_args = CommandLine().getArgs(arguments);
    // Quiet runs have no GUI either.
    if (m_args.quiet)
        m_args.nogui = true;
    if (m_args.nogui)
        m_gui = nullptr;

    // An unparsable settings file is a handled failure in every mode, --no-except too.
    try {
        loadSettings();
    } catch (const ConfigParseError& e) {
        printTo(stderr, QStringLiteral("Configuration file could not be parsed: ") + CONFIG_INI() +
                            QStringLiteral("\n") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return 1;
    } catch (...) {
        if (m_args.noexcepthook)
            throw;
        reportFailure(std::current_exception());
        return 1;
    }
    if (m_args.noexcepthook) {
        startup(argc, argv);
        shutdown();
        return EXITCODE;
    }
    try {
        startup(argc, argv);
    } catch (...) {
        reportFailure(std::current_exception());
        return 1;
    }
    shutdown();
    return EXITCODE;
}

void Main::loadSettings() {
    // Messages of the store go to stderr as bare text until logging exists.
    Logger::clearDestinations();
    Logger::setBootstrapMode(!m_args.quiet);
    if (m_args.quiet)
        Logger::addDestination(std::make_shared<DiscardDestination>());
    m_cfg = std::make_unique<ConfigHandler>(CONFIG_INI());
    if (m_args.quiet) {
        Logger::clearDestinations();
        VeskProcessing::setProgressChannels(nullptr, nullptr); // quiet: no progress, only a report asked for
    } else if (machineReadableReport()) {
        VeskProcessing::setProgressChannels(stderr, stderr); // standard output holds only the report
    }
}

void Main::startup(int& argc, char** argv) {

    // The application object: a QCoreApplication in the console modes, so no display is needed.
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    if (m_gui)
        m_app = m_gui->createApplication(argc, argv);
    else
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    init_kyt_base(QCoreApplication::applicationFilePath());
    // The splash screen as soon as there is an application object to show it.
    if (m_gui)
        m_gui->showSplash();
    // The "main" property lets the log window reach this object.
    QCoreApplication::setOrganizationName(DISPLAY_NAME);
    QCoreApplication::setApplicationName(DISPLAY_NAME);
    QCoreApplication::setApplicationVersion(PROGRAM_VERSION);
    m_app->setProperty("main", QVariant::fromValue(static_cast<QObject*>(this)));

    // Log file and level: the command line wins; without log_always only it counts.
    std::tie(m_logFile, m_levelName) = resolveLogging(m_args, *m_cfg);
    // A development folder given on the command line replaces the one of the settings.
    if (m_args.dev_dir)
        m_cfg->set_dev_dir(*m_args.dev_dir);
    // The log window first: the logger adds its panes as destinations.
    if (m_gui)
        m_gui->createLogWindow(m_levelName, levelThreshold(m_levelName));
    instantiate_logger(false);
    // Qt's own messages go to the log too.
    qInstallMessageHandler(&Main::qt_message_handler);

    // The head of the run in the log: version, user, arguments.
    logger().info(QString(80, QLatin1Char('-')));
    logger().info(DISPLAY_NAME + QLatin1Char(' ') + PROGRAM_VERSION);
    logger().info(QStringLiteral("Current user: ") + Helper::get_user().value_or(QStringLiteral("None")));
    logger().info(QStringLiteral("Command line arguments given:"));
    for (const auto& [dest, value] : m_args.destinations())
        logger().info(QStringLiteral("  ") + dest + QStringLiteral(": ") + value);
    // An unknown level name filters as ERROR (levelThreshold); said once the log exists.
    if (!isKnownLevel(m_levelName)) {
        logger().error(QStringLiteral("  Undefined log level: ") + m_levelName);
        logger().error(QStringLiteral("  Log level has been set to ERROR"));
    }
    // Where Qt looks for its plug-ins.
    for (const QString& path : QCoreApplication::libraryPaths())
        logger().debug(QStringLiteral("QT5 library path: ") + path);
    // The settings in use; a server that does not answer switches to offline mode (NETMODE).
    m_cfg->log_config();
    check_online_status();
    failIfAsked("startup");

    if (m_gui) {
        // An exception that reaches the event loop is reported like a start-up failure.
        if (!m_args.noexcepthook)
            m_gui->setFailureHandler([this](std::exception_ptr failure) { reportFailure(failure); });
        platform().hideConsole(); // the GUI runs without the console window (Windows)
        m_gui->runGui(m_args);
    } else {
        logger().info(QStringLiteral("No-GUI parameter set"));
        failIfAsked("console");
        ConsoleController console(m_args);
    }
}

bool Main::machineReadableReport() const {
    return (m_args.check || m_args.check_all) && m_args.check_format &&
           *m_args.check_format != QLatin1String("text");
}

void Main::shutdown() {
    // A network drive mapped at start is released.
    if (NETDRV) {
        const DriveResult r = platform().unMapDrive(*NETDRV);
        if (r.code != 0) {
            logger().error(QStringLiteral("Error unmounting path: ") + QString::number(r.code) +
                           QLatin1Char(' ') + r.message);
        } else {
            logger().info(QStringLiteral("Network drive successfully unmounted"));
            NETDRV.reset();
        }
    }
    logger().info(QStringLiteral("Exit code: ") + QString::number(EXITCODE));
    // The console window hidden for the GUI comes back (Windows).
    if (m_gui)
        platform().showConsole();
}

void Main::instantiate_logger(bool longLayout) {
    Logger::clearDestinations();
    if (m_args.quiet) {
        Logger::addDestination(std::make_shared<DiscardDestination>());
        return;
    }
    const LogLayout layout = longLayout ? LogLayout::Long : LogLayout::Short;
    const int threshold = levelThreshold(m_levelName);
    auto errorStream = std::make_shared<StderrDestination>(threshold, LogLayout::Short);
    Logger::addDestination(errorStream);
    std::shared_ptr<FileDestination> file;
    if (m_logFile) {
        file = std::make_shared<FileDestination>(*m_logFile, threshold, layout);
        if (!file->isOpen()) {
            // The log window's panes must exist before the error is logged.
            if (m_gui)
                m_gui->attachLogDestinations(errorStream, nullptr);
            logger().error(QStringLiteral("Log file could not be opened: ") + *m_logFile);
            logger().error(file->errorString());
            return;
        }
        Logger::addDestination(file);
    }
    if (m_gui)
        m_gui->attachLogDestinations(errorStream, file);
}

void Main::check_online_status() {
    logger().debug(QStringLiteral("Check online status"));
    const PortTestResult result = Helper::test_port(m_cfg->vesk_server(), m_cfg->sshport(), 0.5);
    if (!result) {
        logger().warning(QStringLiteral("vesk server not available. Offline mode activated."));
        logger().warning(QStringLiteral("Return value from connection test: ") + result.error);
        NETMODE = QStringLiteral("offline");
        return;
    }
    Platform& p = platform();
    logger().info(QStringLiteral("System platform: ") + p.name());
    if (p.name() != QLatin1String("win32")) {
        logger().warning(
            QStringLiteral("This is not a windows based system. No network drive will be associated"));
        logger().warning(
            QStringLiteral("Please take care, that the specified development base path is correct."));
        return;
    }
    if (m_args.nonetdrive) {
        logger().info(QStringLiteral("Mounting of network drive via command line disabled"));
        return;
    }
    if (m_cfg->usenetdrive() == QLatin1String("True")) {
        logger().info(QStringLiteral("Using existing network drive"));
        return;
    }
    QStringList letters = Helper::get_available_drive_letters();
    if (letters.isEmpty()) {
        logger().error(QStringLiteral("No free drive letter found"));
        return;
    }
    letters.sort();
    logger().info(QStringLiteral("Free drive letter found: ") + letters.join(QStringLiteral(", ")));
    const QString letter = letters.last();
    const QString drive = letter.endsWith(QLatin1Char(':')) ? letter : letter + QLatin1Char(':');
    logger().info(QStringLiteral("Using drive letter: ") + letter);
    const QString share = QStringLiteral("\\\\") + m_cfg->vesk_server() + QStringLiteral("\\vesk_workbench");
    logger().info(QStringLiteral("Trying to mount path: ") + share);
    const DriveResult r = p.mapDrive(drive, share, m_cfg->vesk_user(), m_cfg->vesk_pass());
    if (r.code != 0) {
        logger().error(QStringLiteral("Error mounting path: ") + QString::number(r.code) + QLatin1Char(' ') +
                       r.message);
        return;
    }
    logger().info(QStringLiteral("Network drive successfully mounted"));
    NETDRV = drive;
}

void Main::qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    int level = LOG_DEBUG;
    QString word = QStringLiteral("DEBUG");
    switch (type) {
    case QtInfoMsg:
        level = LOG_INFO;
        word = QStringLiteral("INFO");
        break;
    case QtWarningMsg:
        level = LOG_WARNING;
        word = QStringLiteral("WARNING");
        break;
    case QtCriticalMsg:
        level = LOG_CRITICAL;
        word = QStringLiteral("CRITICAL");
        break;
    case QtFatalMsg:
        level = LOG_ERROR;
        word = QStringLiteral("FATAL");
        break;
    case QtDebugMsg:
        break;
    }
    const auto orNone = [](const char* s) {
        return s ? QString::fromUtf8(s) : QStringLiteral("None");
    };
    Logger& root = Logger::root();
    root.log(level, QStringLiteral("Qt framework message handler: line: %1, func: %2(), file: %3")
                        .arg(context.line)
                        .arg(orNone(context.function), orNone(context.file)));
    root.log(level, QStringLiteral("Qt framework message handler:   %1: %2").arg(word, message));
}

void Main::reportFailure(const std::exception_ptr& failure) {
    QString typeName = QStringLiteral("unknown exception");
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        typeName = demangle(typeid(e).name());
        message = QString::fromUtf8(e.what());
    } catch (...) {
        if (const std::type_info* t = abi::__cxa_current_exception_type())
            typeName = demangle(t->name());
    }
    excepthook(typeName, message, QString());
}

QString Main::excepthook(const QString& typeName, const QString& message, const QString& trace) {
    if (m_gui)
        m_gui->closeSplash();
    logger().debug(QStringLiteral("Entering excepthook"));

    QTemporaryFile file(QDir(TMP_PATH()).filePath(QStringLiteral("kyt-error-XXXXXXXX.log")));
    file.setAutoRemove(false);
    const bool opened = file.open();
    const QString path = QDir::toNativeSeparators(file.fileName());

    const QString rule(80, QLatin1Char('-'));
    const QStringList report = {
        rule,
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd, HH:mm:ss")),
        QStringLiteral("vesk Crateforge version: ") + PROGRAM_VERSION,
        rule,
        typeName + QStringLiteral(": "),
        message,
        rule,
        trace.isEmpty() ? QStringLiteral("No stack trace available.") : trace,
    };
    const QString reportText = report.join(QLatin1Char('\n'));
    if (opened) {
        file.write(reportText.toUtf8()); // a write error is ignored: the notice still tells what happened
        file.close();
    }
    const QStringList notice = {
        QStringLiteral("An unhandled exception occurred. Please report the problem"),
        QStringLiteral("via the official vesk Crateforge forum:"),
        QString(),
        SUPPORT_FORUM_URL,
        QString(),
        QStringLiteral("Thank you!"),
        QString(),
        QStringLiteral("A log has been written to \"") + path + QStringLiteral("\"."),
        QString(),
        QStringLiteral("Error information:"),
        reportText,
    };
    const QString noticeText = notice.join(QLatin1Char('\n'));
    if (m_gui)
        m_gui->showNotice(noticeText);
    else
        printTo(machineReadableReport() ? stderr : stdout, noticeText + QLatin1Char('\n'));
    return path;
}

} // namespace kyt
