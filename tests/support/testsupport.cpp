/*
 * Helpers for the test executables. TempHome points HOME at a temporary folder and puts the old
 * value back when it is destroyed. run starts a process and collects its exit code, output,
 * elapsed time and whether it timed out. runWorkbench builds that process's environment from the
 * system one, with HOME replaced and KYT_FAIL_AT removed.
 */
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kyt::test {

TempHome::TempHome()
    : m_oldHome(qgetenv("HOME")) {
    // Both members are initialized before the body runs, so the old HOME is already saved for the
    // destructor.
    qputenv("HOME", m_dir.path().toLocal8Bit());
}

TempHome::~TempHome() {
    qputenv("HOME", m_oldHome);
}

QString TempHome::configPath() const {
    return m_dir.filePath(QStringLiteral(".veskCrateforge"));
}

QString TempHome::configIni() const {
    return QDir(configPath()).filePath(QStringLiteral("config-new.ini"));
}

void TempHome::writeConfig(const QString& text) const {
    // mkpath also creates any missing parent folders.
    QDir().mkpath(configPath());
    QFile f(configIni());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

QString executable(const QString& name) {
    const QString bin = qEnvironmentVariable("KYT_BIN_DIR");
    return QDir(bin).filePath(name);
}

RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
              const QString& workingDir) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    QElapsedTimer timer;
    timer.start();
    p.start();
    RunResult r;
    // If the process never starts, r keeps exitCode -1, empty output and timedOut false.
    if (!p.waitForStarted(timeoutMs))
        return r;
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        // The short wait after kill lets the output be read; a killed process counts as a crash,
        // so exitCode becomes -1.
        p.waitForFinished(2000);
    }
    r.elapsedMs = timer.elapsed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

RunResult runWorkbench(const QStringList& args, const QString& home, int timeoutMs,
                       const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("KYT_FAIL_AT"));
    // extra is applied last, so it can still set KYT_FAIL_AT or override HOME.
    env.insert(extra);
    return run(executable(), args, env, timeoutMs);
}

QString testData(const QString& relative) {
    return QDir(qEnvironmentVariable("KYT_TEST_DATA")).filePath(relative);
}

quint16 closedPort() {
    QTcpServer server;
    // Port 0 lets the OS choose a free port; after close nothing listens on it.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void setLocalTimeZone(const char* tz) {
    qputenv("TZ", tz);
    ::tzset();
}

namespace {
QtMessageHandler previousHandler = nullptr;

void connectWarningHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The message is forwarded first, so it is still logged before the abort.
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QObject::connect"))) {
        std::fprintf(stderr, "FAIL!  : a connection failed at run time: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
}
} // namespace

void failOnConnectWarnings() {
    QtMessageHandler previous = qInstallMessageHandler(connectWarningHandler);
    // This check stops a repeated call from saving this handler as the previous one, which would
    // make it call itself forever.
    if (previous != connectWarningHandler)
        previousHandler = previous;
}

} // namespace kyt::test
