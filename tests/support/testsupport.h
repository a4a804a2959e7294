// Shared helpers of the test executables.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace kyt::test {

// Points HOME at a fresh temporary folder for the lifetime of the object.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    QString path() const { return m_dir.path(); }
    // ~/.veskCrateforge
    QString configPath() const;
    QString configIni() const;
    // Writes text to ~/.veskCrateforge/config-new.ini.
    void writeConfig(const QString& text) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
    bool timedOut = false;
};

// Path of a built executable (next to the workbench in the build tree).
QString executable(const QString& name = QStringLiteral("veskcrateforge"));
// Runs an executable with the given arguments and environment changes.
RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
              int timeoutMs = 30000, const QString& workingDir = QString());
// The workbench with HOME pointed at home.
RunResult runWorkbench(const QStringList& args, const QString& home, int timeoutMs = 30000,
                       const QProcessEnvironment& extra = QProcessEnvironment());

// A fixture file below tests/data.
QString testData(const QString& relative);
// A loopback TCP port that nothing listens on right now.
quint16 closedPort();
// Reads a whole text file (empty when missing).
QString readFile(const QString& path);
// Makes a POSIX time zone the local one of this process and of the processes it starts,
// so that mix-ups of local time and UTC show. CET with daylight saving time:
inline constexpr const char* kCentralEuropeanTime = "CET-1CEST,M3.5.0,M10.5.0/3";
void setLocalTimeZone(const char* tz);
// From now on a "QObject::connect" warning (a connection that failed at run time) ends the
// test executable with a failure; other messages go to the handler installed before.
void failOnConnectWarnings();

} // namespace kyt::test
