/*
 * Keeps one process-wide registry of named loggers and shared destinations, and turns records into
 * text lines. Logger::log first asks isEnabledFor, then builds a LogRecord and, under the registry
 * lock, does one of two things. While bootstrap mode is on and no destination exists, it writes
 * the bare message of warnings and worse to stderr. Otherwise it hands the record to each
 * destination whose threshold the record reaches. addDestination ends bootstrap mode and
 * clearDestinations does not restore it, so after clearing, records go nowhere until a destination
 * is added again.
 */
#include "logging.h"

#include "clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <map>

#include <cstdio>

namespace kyt {

namespace {
// Entries are never erased, so the references Logger::get hands out stay valid for the whole run.
// The mutex is recursive because log keeps it locked while destinations emit, and a destination
// that logs re-enters log on the same thread.
struct Registry {
    QRecursiveMutex mutex;
    std::map<QString, std::unique_ptr<Logger>> loggers;
    std::vector<std::shared_ptr<LogDestination>> destinations;
    // Stays true only until the first addDestination; setBootstrapMode can set it either way.
    bool bootstrap = true;
};
// A function-local static is built on first use, so loggers used during other files' static
// initialisation still find the registry constructed.
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

// For example, 25 gives "SSHINFO", while an unregistered 15 gives "Level 15".
QString levelName(int level) {
    switch (level) {
    case LOG_DEBUG:
        return QStringLiteral("DEBUG");
    case LOG_INFO:
        return QStringLiteral("INFO");
    case LOG_SSHINFO:
        return QStringLiteral("SSHINFO");
    case LOG_WARNING:
        return QStringLiteral("WARNING");
    case LOG_SSH:
        return QStringLiteral("SSH");
    case LOG_ERROR:
        return QStringLiteral("ERROR");
    case LOG_CRITICAL:
        return QStringLiteral("CRITICAL");
    case LOG_NOTSET:
        return QStringLiteral("NOTSET");
    default:
        return QStringLiteral("Level %1").arg(level);
    }
}

QString formatLogTime(const QDateTime& time) {
    // The C locale keeps AM/PM in English whatever the system locale. With AP present, hh counts
    // 12-hour hours, so 14:05:09 prints as "02:05:09 PM".
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss AP"));
}

QString formatRecord(const LogRecord& r, LogLayout layout) {
    switch (layout) {
    case LogLayout::Message:
        return r.message;
    case LogLayout::Ssh:
        return QLatin1Char('[') + formatLogTime(r.time) + QStringLiteral("] - ") + r.message;
    case LogLayout::Short:
    case LogLayout::Long:
        break;
    }
    // Names shorter than 45 characters are padded and longer ones are not cut, so they push the
    // rest of the line right. Level names are right-aligned in 8 characters, so INFO becomes four
    // spaces then INFO.
    QString line = QLatin1Char('[') + formatLogTime(r.time) + QStringLiteral("] - ") +
                   r.loggerName.leftJustified(45) + QStringLiteral(" - ") + r.levelName().rightJustified(8) +
                   QStringLiteral(" - ") + r.message;
    if (layout == LogLayout::Long) {
        // completeBaseName drops the folder and the last suffix, so "src/core/logging.cpp" is
        // shown as "logging".
        line += QStringLiteral(" (") + QFileInfo(r.file).completeBaseName() + QStringLiteral(": ") +
                r.function + QStringLiteral(" - line ") + QString::number(r.line) +
                QStringLiteral(", process ") + QString::number(r.pid) + QLatin1Char(')');
    }
    return line;
}

namespace {
std::atomic<std::FILE*>& stderrTarget() {
    // Atomic, so setStream on one thread and emitRecord on another do not race on the pointer.
    static std::atomic<std::FILE*> target{nullptr};
    return target;
}
} // namespace

void StderrDestination::setStream(std::FILE* stream) {
    stderrTarget().store(stream);
}

std::FILE* StderrDestination::stream() {
    std::FILE* target = stderrTarget().load();
    return target ? target : stderr;
}

void StderrDestination::emitRecord(const LogRecord& record) {
    const QByteArray bytes = formatRecord(record, layout()).toUtf8() + '\n';
    std::FILE* target = stream();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), target);
    // Flushed after every record so each line appears at once even on a buffered stream.
    std::fflush(target);
}

FileDestination::FileDestination(const QString& path, int threshold, LogLayout layout)
    : LogDestination(threshold, layout)
    , m_file(path) {
    // The outcome of open is not checked here; callers check isOpen and errorString. Text mode
    // writes each '\n' as CRLF on Windows.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void FileDestination::emitRecord(const LogRecord& record) {
    if (!m_file.isOpen())
        return;
    m_file.write(formatRecord(record, layout()).toUtf8() + '\n');
    m_file.flush();
}

Logger& Logger::get(const QString& name) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // For a new name, operator[] inserts an empty pointer, which is filled on the next line; later
    // calls with the same name return the same Logger.
    std::unique_ptr<Logger>& logger = r.loggers[name];
    if (!logger)
        logger.reset(new Logger(name));
    return *logger;
}

Logger& Logger::root() {
    // The lookup runs once; later calls reuse the stored reference.
    static Logger& r = get(QStringLiteral("Kyt"));
    return r;
}

void Logger::log(int level, const QString& message, const char* file, const char* function, int line) const {
    // A record no destination takes is not built: its time stamp alone reads the time zone.
    if (!isEnabledFor(level))
        return;
    LogRecord record;
    record.level = level;
    record.loggerName = m_name;
    record.message = message;
    record.time = Clock::now();
    record.file = QString::fromUtf8(file);
    record.function = QString::fromUtf8(function);
    record.line = line;
    record.pid = QCoreApplication::applicationPid();

    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // In this mode only the message text is written, with no time stamp or layout, and levels
    // below WARNING are dropped.
    if (r.bootstrap && r.destinations.empty()) {
        if (level >= LOG_WARNING) {
            const QByteArray bytes = message.toUtf8() + '\n';
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        }
        return;
    }
    // Copy: a destination may log itself (e.g. a widget raising a Qt message).
    const auto destinations = r.destinations;
    for (const auto& d : destinations) {
        if (d->accepts(record))
            d->emitRecord(record);
    }
}

// True as soon as one destination's threshold is at or below level. For example, with thresholds
// 30 and 1050 (discard), level 20 gives false and level 40 gives true.
bool Logger::isEnabledFor(int level) const {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.bootstrap && r.destinations.empty())
        return level >= LOG_WARNING;
    for (const auto& d : r.destinations) {
        if (level >= d->threshold())
            return true;
    }
    return false;
}

void Logger::addDestination(std::shared_ptr<LogDestination> destination) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Once a destination is added, bootstrap mode stays off unless setBootstrapMode turns it back
    // on.
    r.bootstrap = false;
    r.destinations.push_back(std::move(destination));
}

// Matches by address, so a pointer that is not in the list changes nothing.
void Logger::removeDestination(const LogDestination* destination) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto& v = r.destinations;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& d) { return d.get() == destination; }),
            v.end());
}

void Logger::clearDestinations() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.destinations.clear();
}

std::vector<std::shared_ptr<LogDestination>> Logger::destinations() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Returns a copy of the shared pointers; later changes to the registry do not affect it.
    return r.destinations;
}

void Logger::setBootstrapMode(bool on) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.bootstrap = on;
}

} // namespace kyt
