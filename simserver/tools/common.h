// SPDX-License-Identifier: GPL-3.0-or-later
// Shared runtime of the simulated vesk server tools: the literal server paths,
// the sandbox state files, output, call recording and fault injection.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sim {

// Literal server paths, as the tools see them inside the sandbox.
QString veskBase();      // /var/lib/vesk
QString repositoryDir(); // /var/lib/vesk/repository
QString depotDir();      // /var/lib/vesk/depot
QString workbenchDir();  // /var/lib/vesk/workbench
QString simDir();        // /var/lib/vesk/sim: the sandbox's own state
QString storeFile();     // sim/store.json: the object store
QString faultsFile();    // sim/faults.json: fault injection rules
QString callsFile();     // sim/calls.jsonl: one JSON object per tool call
QString configFile();    // sim/config.json: sandbox settings

// Output: one line with a line feed, flushed at once so that progress streams.
void out(const QString& line);
void err(const QString& line);

// Exclusive lock over the state files (flock on sim/.lock), held for its lifetime.
class StateLock {
public:
    StateLock();
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    int m_fd = -1;
};

bool readJsonFile(const QString& path, QJsonDocument* doc, QString* error);
// Atomic write (temporary file + rename); files written by root are given to
// the owner of the state folder, so the sandbox user can still change them.
bool writeJsonFile(const QString& path, const QJsonDocument& doc, QString* error);
void giveToStateOwner(const QString& path);

QJsonObject config();
QString configServerId();
QString userName();
bool isRoot();
void sleepMs(int ms);

// One fault rule taken from sim/faults.json for this call (see README.md).
struct Fault {
    bool hit = false;
    QString print;
    bool toStderr = false;
    std::optional<int> exitCode;
    bool skipWork = false;
    int delayMs = 0;
    int progressDelayMs = 0;
    bool leaveLocked = false;
    QJsonObject rule;
};

// Finds the first rule for the tool whose "match" text is contained in the
// arguments joined by blanks, counts it down (removing it when used up) and
// returns it.
Fault takeFault(const QString& tool, const QStringList& args);

void recordCall(const QString& tool, const QStringList& args, const QJsonObject& extra = QJsonObject());

// Progress line in the form "  45.0 %", slowed down by the fault's delay.
void progress(double percent, const Fault& fault, const QString& suffix = QString());

// The object store, read and written under StateLock by the caller.
class Store {
public:
    bool load(QString* error);
    bool save(QString* error);
    QJsonArray list(const QString& key) const { return m_root.value(key).toArray(); }
    void setList(const QString& key, const QJsonArray& value) { m_root.insert(key, value); }
    QJsonObject map(const QString& key) const { return m_root.value(key).toObject(); }
    void setMap(const QString& key, const QJsonObject& value) { m_root.insert(key, value); }

    QStringList depotIds() const; // config server first
    std::optional<QJsonObject> host(const QString& id) const;
    // Depot id for a name the workbench may pass (id, alias such as 127.0.0.1);
    // empty when it is no depot.
    QString resolveDepot(const QString& name) const;
    QString depotOfClient(const QString& clientId) const;

private:
    QJsonObject m_root;
};

// Archive handling through the system's tar (a .vesk file is a tar.gz of
// VESK, CLIENT_DATA and, when present, SERVER_DATA).
bool createArchive(const QString& packageDir, const QString& archive, QString* error);
bool extractArchive(const QString& archive, const QString& destination, QString* error);
QString md5OfFile(const QString& path);

} // namespace sim
