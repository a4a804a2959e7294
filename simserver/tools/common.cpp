// SPDX-License-Identifier: GPL-3.0-or-later
#include "common.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

QString veskBase() {
    return QStringLiteral("/var/lib/vesk");
}
QString repositoryDir() {
    return veskBase() + QStringLiteral("/repository");
}
QString depotDir() {
    return veskBase() + QStringLiteral("/depot");
}
QString workbenchDir() {
    return veskBase() + QStringLiteral("/workbench");
}
QString simDir() {
    return veskBase() + QStringLiteral("/sim");
}
QString storeFile() {
    return simDir() + QStringLiteral("/store.json");
}
QString faultsFile() {
    return simDir() + QStringLiteral("/faults.json");
}
QString callsFile() {
    return simDir() + QStringLiteral("/calls.jsonl");
}
QString configFile() {
    return simDir() + QStringLiteral("/config.json");
}

void out(const QString& line) {
    const QByteArray b = line.toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

void err(const QString& line) {
    const QByteArray b = line.toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
    fflush(stderr);
}

StateLock::StateLock() {
    const QByteArray path = QFile::encodeName(simDir() + QStringLiteral("/.lock"));
    // Opened read-write with O_CREAT so the first tool to run creates the lock file, and with
    // O_CLOEXEC so child processes such as tar do not inherit the descriptor.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        ::fchmod(m_fd, 0666);
        // Blocks until the exclusive lock is granted, retrying only when a signal interrupts the
        // wait; if open failed, m_fd stays negative and no lock is taken.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

// Closing the descriptor releases the flock, so the lock ends exactly when the StateLock object
// leaves scope.
StateLock::~StateLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Returns true with an empty document for a file that is blank or holds only whitespace, so a
// freshly created state file reads as "no data" rather than as an error; error may be null, but
// doc is always written on the success paths.
bool readJsonFile(const QString& path, QJsonDocument* doc, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    if (data.trimmed().isEmpty()) {
        *doc = QJsonDocument();
        return true;
    }
    QJsonParseError pe;
    *doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 holds no valid JSON: %2").arg(path, pe.errorString());
        return false;
    }
    return true;
}

// Only acts when running with effective uid 0: the file takes the uid and gid of the sim folder,
// and a failing stat or chown leaves the file as it is without reporting anything.
void giveToStateOwner(const QString& path) {
    if (!isRoot())
        return;
    struct stat st;
    if (::stat(QFile::encodeName(simDir()).constData(), &st) == 0)
        if (::chown(QFile::encodeName(path).constData(), st.st_uid, st.st_gid) != 0) {
        }
}

// QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves any
// existing file untouched; the mode requested is owner and group read-write, others read-only.
bool writeJsonFile(const QString& path, const QJsonDocument& doc, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    f.write(doc.toJson(QJsonDocument::Indented));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::WriteGroup | QFileDevice::ReadOther);
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    giveToStateOwner(path);
    return true;
}

// A missing or unparsable config file, or one whose top level is not an object, yields an empty
// object, so every setting lookup falls back to its default.
QJsonObject config() {
    QJsonDocument doc;
    if (!readJsonFile(configFile(), &doc, nullptr))
        return QJsonObject();
    return doc.object();
}

// Empty when config.json has no "configServer" string.
QString configServerId() {
    return config().value(QStringLiteral("configServer")).toString();
}

QString userName() {
    const struct passwd* pw = ::getpwuid(::getuid());
    // Falls back to the numeric uid, for example "1000", when the passwd database has no entry for
    // it.
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::getuid());
}

bool isRoot() {
    return ::geteuid() == 0;
}

// Zero and negative values return at once, so fault fields left at 0 cost nothing.
void sleepMs(int ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

Fault takeFault(const QString& tool, const QStringList& args) {
    Fault fault;
    // The lock spans the read, the count-down and the write-back, so concurrent tool calls each
    // consume one use of a rule and never both take its last use.
    StateLock lock;
    QJsonDocument doc;
    // A missing file, invalid JSON or a top level that is not an array means no fault: the default
    // Fault has hit false and no exit code.
    if (!readJsonFile(faultsFile(), &doc, nullptr) || !doc.isArray())
        return fault;
    QJsonArray rules = doc.array();
    const QString joined = args.join(QLatin1Char(' '));
    for (int i = 0; i < rules.size(); ++i) {
        QJsonObject rule = rules.at(i).toObject();
        const QString ruleTool = rule.value(QStringLiteral("tool")).toString();
        // A rule with tool "*" applies to every tool; rules are checked in file order and only the
        // first match is taken.
        if (ruleTool != tool && ruleTool != QLatin1String("*"))
            continue;
        const QString match = rule.value(QStringLiteral("match")).toString();
        // Matching is a plain substring test on the joined arguments, so a match text may span
        // several arguments, for example "-i pkg" against args ["-i", "pkg"]; an empty match
        // accepts any arguments.
        if (!match.isEmpty() && !joined.contains(match))
            continue;
        fault.hit = true;
        fault.rule = rule;
        fault.print = rule.value(QStringLiteral("print")).toString();
        fault.toStderr = rule.value(QStringLiteral("stream")).toString() == QLatin1String("stderr");
        if (rule.contains(QStringLiteral("exitCode")))
            fault.exitCode = rule.value(QStringLiteral("exitCode")).toInt();
        // When the rule sets exitCode but not skipWork, skipWork defaults to true, so the tool
        // ends with that code without doing its work.
        fault.skipWork = rule.value(QStringLiteral("skipWork")).toBool(fault.exitCode.has_value());
        fault.delayMs = rule.value(QStringLiteral("delayMs")).toInt();
        fault.progressDelayMs = rule.value(QStringLiteral("progressDelayMs")).toInt();
        fault.leaveLocked = rule.value(QStringLiteral("leaveLocked")).toBool();
        // Worked example: times 3 is stored back as 2, and times 1 (also the default when the key
        // is absent) removes the rule; 0 or a negative count leaves the rule unchanged, so it
        // fires on every call.
        const int times = rule.value(QStringLiteral("times")).toInt(1);
        if (times == 1)
            rules.removeAt(i);
        else if (times > 1) {
            rule.insert(QStringLiteral("times"), times - 1);
            rules.replace(i, rule);
        }
        // The rules are written back whenever a rule matched, even when its count was left
        // unchanged.
        writeJsonFile(faultsFile(), QJsonDocument(rules), nullptr);
        break;
    }
    return fault;
}

void recordCall(const QString& tool, const QStringList& args, const QJsonObject& extra) {
    // The fixed keys below are inserted after the copy, so they replace any key of the same name
    // in extra.
    QJsonObject o = extra;
    o.insert(QStringLiteral("tool"), tool);
    o.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
    o.insert(QStringLiteral("cwd"), QDir::currentPath());
    o.insert(QStringLiteral("user"), userName());
    o.insert(QStringLiteral("uid"), static_cast<int>(::getuid()));
    o.insert(QStringLiteral("pid"), static_cast<int>(::getpid()));
    o.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    // The lock is taken only around the append, after the record has been built, so lines from
    // parallel calls never interleave.
    StateLock lock;
    QFile f(callsFile());
    // Checked before opening, because opening in Append mode creates the file; only a newly
    // created log is handed to the state owner.
    const bool existed = f.exists();
    if (f.open(QIODevice::Append)) {
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        f.close();
        if (!existed)
            giveToStateOwner(callsFile());
    }
}

void progress(double percent, const Fault& fault, const QString& suffix) {
    sleepMs(fault.progressDelayMs);
    // The width of 6 right-aligns the value: 45 gives "  45.0 %", 100 gives " 100.0 %".
    QString line = QString::asprintf("%6.1f %%", percent);
    if (!suffix.isEmpty())
        line += QLatin1Char(' ') + suffix;
    out(line);
}

bool Store::load(QString* error) {
    QJsonDocument doc;
    if (!readJsonFile(storeFile(), &doc, error))
        return false;
    // A blank store file loads as an empty root object, so every list and map starts empty.
    m_root = doc.object();
    return true;
}

bool Store::save(QString* error) {
    return writeJsonFile(storeFile(), QJsonDocument(m_root), error);
}

QStringList Store::depotIds() const {
    QStringList ids;
    // Config servers are prepended and depot servers appended; hosts of any other type are left
    // out, and among several config servers the last one listed ends up first.
    for (const QJsonValue& v : list(QStringLiteral("hosts"))) {
        const QJsonObject h = v.toObject();
        const QString type = h.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("VeskConfigserver"))
            ids.prepend(h.value(QStringLiteral("id")).toString());
        else if (type == QLatin1String("VeskDepotserver"))
            ids.append(h.value(QStringLiteral("id")).toString());
    }
    return ids;
}

std::optional<QJsonObject> Store::host(const QString& id) const {
    // The id comparison ignores case, and the first matching host wins.
    for (const QJsonValue& v : list(QStringLiteral("hosts")))
        if (v.toObject().value(QStringLiteral("id")).toString().compare(id, Qt::CaseInsensitive) == 0)
            return v.toObject();
    return std::nullopt;
}

QString Store::resolveDepot(const QString& name) const {
    const QStringList depots = depotIds();
    // Returns the id as spelled in the store, so "DEPOT1" resolves to "depot1" when that is the
    // stored id.
    for (const QString& d : depots)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    // A name that matches no depot id is checked against the configured aliases, all of which
    // stand for the config server.
    const QJsonArray aliases = config().value(QStringLiteral("depotAliases")).toArray();
    for (const QJsonValue& a : aliases)
        if (a.toString().compare(name, Qt::CaseInsensitive) == 0)
            return configServerId();
    return QString();
}

QString Store::depotOfClient(const QString& clientId) const {
    const QString d = map(QStringLiteral("clientToDepot")).value(clientId).toString();
    // Clients without an entry, or with an empty one, belong to the config server.
    return d.isEmpty() ? configServerId() : d;
}

namespace {
bool runTar(const QStringList& args, QString* error) {
    QProcess p;
    // Merging stderr into stdout lets the error text carry tar's own diagnostics.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("tar"), args);
    // Waits at most 120000 ms (two minutes); a timeout, a crash or a non-zero exit code all count
    // as failure.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAll()).trimmed();
        // When tar printed nothing, for example because it could not be started, QProcess's error
        // text is used instead.
        if (error && error->isEmpty())
            *error = p.errorString();
        return false;
    }
    return true;
}
} // namespace

bool createArchive(const QString& packageDir, const QString& archive, QString* error) {
    QStringList members;
    // Only member folders that exist are archived, in this fixed order.
    for (const char* name : {"VESK", "CLIENT_DATA", "SERVER_DATA"})
        if (QFileInfo(packageDir + QLatin1Char('/') + QLatin1String(name)).isDir())
            members << QLatin1String(name);
    // Stable content: sorted names, numeric owners, no time stamps in gzip.
    return runTar(QStringList{QStringLiteral("--sort=name"), QStringLiteral("--numeric-owner"),
                              QStringLiteral("-czf"), archive, QStringLiteral("-C"), packageDir} +
                      members,
                  error);
}

bool extractArchive(const QString& archive, const QString& destination, QString* error) {
    // With --no-same-owner the extracted files belong to the user running tar, even when that is
    // root, rather than to the owners stored in the archive.
    return runTar({QStringLiteral("--no-same-owner"), QStringLiteral("-xzf"), archive, QStringLiteral("-C"),
                   destination},
                  error);
}

// Yields 32 lowercase hex digits, or an empty string when the file cannot be opened; the file is
// hashed in pieces through the device rather than read into memory at once.
QString md5OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

} // namespace sim
