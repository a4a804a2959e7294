// Application logger tree below "Kyt", with the extra levels SSHINFO and SSH,
// and the destinations (error stream, file, window panes, discard) it feeds.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

namespace kyt {

enum LogLevel : int {
    LOG_NOTSET = 0,
    LOG_DEBUG = 10,
    LOG_INFO = 20,
    LOG_SSHINFO = 25,
    LOG_WARNING = 30,
    LOG_SSH = 35,
    LOG_ERROR = 40,
    LOG_CRITICAL = 50,
};

// "DEBUG", "SSHINFO", ... for the registered levels, "Level N" otherwise.
QString levelName(int level);

struct LogRecord {
    int level = LOG_INFO;
    QString loggerName;
    QString message;
    QDateTime time;
    QString file;
    QString function;
    int line = 0;
    qint64 pid = 0;
    QString levelName() const { return kyt::levelName(level); }
};

enum class LogLayout {
    Message, // the message alone
    Short,   // LOG_SHORT
    Long,    // LOG_LONG
    Ssh,     // LOG_SSH
};

// LOG_DATETIME: "%Y-%m-%d %I:%M:%S %p"
QString formatLogTime(const QDateTime& time);
QString formatRecord(const LogRecord& record, LogLayout layout);

// A place records are written to. Thresholds and layouts may change while the program runs.
class LogDestination {
public:
    explicit LogDestination(int threshold = LOG_NOTSET, LogLayout layout = LogLayout::Short)
        : m_threshold(threshold)
        , m_layout(layout) {}
    virtual ~LogDestination() = default;
    LogDestination(const LogDestination&) = delete;
    LogDestination& operator=(const LogDestination&) = delete;

    int threshold() const { return m_threshold; }
    void setLevel(int threshold) { m_threshold = threshold; }
    LogLayout layout() const { return m_layout; }
    void setFormatter(LogLayout layout) { m_layout = layout; }
    bool accepts(const LogRecord& record) const { return record.level >= m_threshold; }

    // Writes one record (the layout applied by the destination itself).
    virtual void emitRecord(const LogRecord& record) = 0;

private:
    int m_threshold;
    LogLayout m_layout;
};

// The standard error stream as it was at start (before any redirection).
class StderrDestination : public LogDestination {
public:
    using LogDestination::LogDestination;
    void emitRecord(const LogRecord& record) override;

    // Whoever redirects the process's standard error hands the former target here, so that
    // records keep going where the error stream went before; null: back to stderr.
    static void setStream(std::FILE* stream);
    static std::FILE* stream();
};

// A log file opened for appending.
class FileDestination : public LogDestination {
public:
    FileDestination(const QString& path, int threshold, LogLayout layout = LogLayout::Short);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    QString path() const { return m_file.fileName(); }
    void emitRecord(const LogRecord& record) override;

private:
    QFile m_file;
};

// Quiet mode: every record is dropped.
class DiscardDestination : public LogDestination {
public:
    DiscardDestination()
        : LogDestination(LOG_CRITICAL + 1000) {}
    void emitRecord(const LogRecord&) override {}
};

class Logger {
public:
    // The logger of that dotted name (created on first use); "Kyt" is the application logger.
    static Logger& get(const QString& name);
    static Logger& root();

    const QString& name() const { return m_name; }

    void log(int level, const QString& message, const char* file = __builtin_FILE(),
             const char* function = __builtin_FUNCTION(), int line = __builtin_LINE()) const;
    void debug(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
               int l = __builtin_LINE()) const {
        log(LOG_DEBUG, m, f, fn, l);
    }
    void info(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
              int l = __builtin_LINE()) const {
        log(LOG_INFO, m, f, fn, l);
    }
    void sshinfo(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
                 int l = __builtin_LINE()) const {
        log(LOG_SSHINFO, m, f, fn, l);
    }
    void warning(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
                 int l = __builtin_LINE()) const {
        log(LOG_WARNING, m, f, fn, l);
    }
    void ssh(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
             int l = __builtin_LINE()) const {
        log(LOG_SSH, m, f, fn, l);
    }
    void error(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
               int l = __builtin_LINE()) const {
        log(LOG_ERROR, m, f, fn, l);
    }
    void critical(const QString& m, const char* f = __builtin_FILE(), const char* fn = __builtin_FUNCTION(),
                  int l = __builtin_LINE()) const {
        log(LOG_CRITICAL, m, f, fn, l);
    }

    // True when a record of this level would reach a destination now; lets a hot loop skip
    // building messages nobody receives.
    bool isEnabledFor(int level) const;

    // Destinations of the application logger (every child passes its records on to them).
    static void addDestination(std::shared_ptr<LogDestination> destination);
    static void removeDestination(const LogDestination* destination);
    static void clearDestinations();
    static std::vector<std::shared_ptr<LogDestination>> destinations();

    // Before any destination exists (while the settings load at start-up) warnings and
    // errors go to the standard error stream as the bare message; this switches that off
    // once destinations are installed.
    static void setBootstrapMode(bool on);

private:
    explicit Logger(QString name)
        : m_name(std::move(name)) {}
    QString m_name;
};

} // namespace kyt

// Gives a class its own child logger: KYT_LOGGER("Kyt.core.confighandler.ConfigHandler")
#define KYT_LOGGER(dottedName)                                                                               \
    static ::kyt::Logger& logger() {                                                                         \
        static ::kyt::Logger& l = ::kyt::Logger::get(QStringLiteral(dottedName));                            \
        return l;                                                                                            \
    }
