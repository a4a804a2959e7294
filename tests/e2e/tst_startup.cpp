// Runs the real workbench executable in its console modes with HOME in a temporary folder.
#include "testsupport.h"

#include <QTcpServer>
#include <QtTest>

using namespace kyt::test;

namespace {
// Settings for a server on loopback at the given SSH port with a pass value; extra is appended
// after the [server] lines, so it can open further sections such as [log].
QString serverConfig(quint16 port, const QString& extra = QString()) {
    return QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\npass = %2\n")
               .arg(port)
               .arg(QStringLiteral("7365637265742d7061737377")) +
           extra;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFile::exists(executable()), qPrintable(executable())); }

    // 54 means no project path was given, a blank path included; 2 is an argument error; 0 is
    // --help.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("no path") << QStringList{"--no-gui"} << 54;
        QTest::newRow("quiet no path") << QStringList{"-q"} << 54;
        QTest::newRow("blank path") << QStringList{"--no-gui", "--path", "  "} << 54;
        QTest::newRow("exclusive group") << QStringList{"--no-gui", "--install", "--uninstall"} << 2;
        QTest::newRow("build without value") << QStringList{"--no-gui", "--build"} << 2;
        QTest::newRow("help") << QStringList{"--help"} << 0;
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        const RunResult r = runWorkbench(args, home.path());
        QCOMPARE(r.exitCode, code);
    }

    // Even with a log name and DEBUG level, quiet mode prints nothing and creates no log file; the
    // process id keeps concurrent runs apart, and the earlier remove keeps a leftover file from
    // passing the test.
    void quietPrintsNothing() {
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        const QString logName = QStringLiteral("kyt-quiet-%1.log").arg(QCoreApplication::applicationPid());
        QFile::remove(QDir::temp().filePath(logName));
        const RunResult r = runWorkbench({"--quiet", "--log", logName, "--log-level", "DEBUG"}, home.path());
        QCOMPARE(r.exitCode, 54);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString());
        QVERIFY(!QFile::exists(QDir::temp().filePath(logName)));
    }

    // --help is answered before the settings are read, so a settings file that is not INI still
    // ends with 0 and an empty error stream.
    void helpBeforeSettings() {
        TempHome home;
        home.writeConfig("this is not an INI file\n");
        const RunResult r = runWorkbench({"--help"}, home.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(
            "Processing order, if you specify --build, --install, --uninstall and --set-rights"));
        QVERIFY(r.out.endsWith("--path=/home/veskproducts/testpak\n"));
        QCOMPARE(r.err, QString());
    }

    // No settings file is written beforehand, so its absence afterwards shows the argument error
    // ended the run before settings were read or created.
    void usageErrorOnStderr() {
        TempHome home;
        const RunResult r = runWorkbench({"--install", "--uninstall"}, home.path());
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith("usage: veskCrateforge"));
        QVERIFY(r.err.contains("not allowed with argument"));
        QVERIFY(!QFile::exists(home.configPath())); // nothing was read or written
    }

    // A handled failure in every mode: message on the error stream, exit code 1, no report.
    void unparsableSettings_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("console") << QStringList{"--no-gui"};
        QTest::newRow("console, no except") << QStringList{"--no-gui", "--no-except"};
        QTest::newRow("quiet, no except") << QStringList{"--quiet", "--no-except"};
        QTest::newRow("window, no except") << QStringList{"--no-except"};
    }
    void unparsableSettings() {
        QFETCH(QStringList, args);
        TempHome home;
        home.writeConfig("[server]\nname = a\nname = b\n");
        QTemporaryDir tmp;
        QProcessEnvironment env;
        env.insert("TMPDIR", tmp.path());
        const RunResult r = runWorkbench(args, home.path(), 30000, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("Configuration file could not be parsed: " + home.configIni() +
                                  "\nline 3: key repeated: name = b\n"),
                 qPrintable(r.err));
        QVERIFY(!r.out.contains("An unhandled exception occurred"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList()); // no failure report
    }

    // LOGNAME is set both here and in the child's environment, so the run logs "packager" as the
    // current user.
    void logFileHoldsTheRun() {
        TempHome home;
        qputenv("LOGNAME", "packager");
        const quint16 port = closedPort();
        home.writeConfig(serverConfig(port));
        const QString logName = QStringLiteral("kyt-e2e-%1.log").arg(QCoreApplication::applicationPid());
        const QString logPath = QDir::temp().filePath(logName);
        QFile::remove(logPath);
        QProcessEnvironment env;
        env.insert("LOGNAME", "packager");
        const RunResult r =
            runWorkbench({"--no-gui", "--log-level", "DEBUG", "--log", logName}, home.path(), 30000, env);
        QCOMPARE(r.exitCode, 54);
        const QString log = readFile(logPath);
        QFile::remove(logPath);
        // Timestamp prefix on a 12-hour clock with AM or PM; the logger name is followed by 30
        // padding spaces before the level column.
        const QString head = R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [AP]M\] - )";
        QVERIFY(QRegularExpression(head + R"(Kyt\.runner\.Main {30} -     INFO - vesk Crateforge 8\.5\.0$)",
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch());
        QVERIFY(log.contains("INFO - Current user: packager\n"));
        QVERIFY(log.contains("INFO -   log_file: " + logName + "\n"));
        QVERIFY(log.contains("INFO -   packetaction: None\n"));
        // The pass value is logged masked, and its raw text never reaches the log.
        QVERIFY(log.contains("DEBUG - \tpass = ***SECRET***\n"));
        QVERIFY(!log.contains("secret-passw"));
        QVERIFY(!log.contains("7365637265742d7061737377"));
        // With nothing answering on the configured port, the run goes offline.
        QVERIFY(log.contains("WARNING - vesk server not available. Offline mode activated.\n"));
        QVERIFY(log.contains("ERROR - No project name given\n"));
        // The exit code is the last line, so nothing is logged after it.
        QVERIFY(log.trimmed().endsWith("INFO - Exit code: 54"));
        // the error stream got the same lines
        QVERIFY(r.err.contains("Exit code: 54"));
    }

    // Without --log-level only WARNING and above reach the error stream.
    void defaultLevelShowsWarningsOnly() {
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        const RunResult r = runWorkbench({"--no-gui"}, home.path());
        QVERIFY(r.err.contains("WARNING - vesk server not available. Offline mode activated."));
        QVERIFY(r.err.contains("ERROR - No project name given"));
        QVERIFY(!r.err.contains("INFO - "));
    }

    // A lower-case "info" is not a known level, so the run logs two errors, drops to ERROR, and
    // the offline WARNING no longer appears; the remove clears kyt-session.log from the temp
    // folder in case this run left it.
    void undefinedLevelFromSettings() {
        TempHome home;
        home.writeConfig(serverConfig(closedPort(), "[log]\nlogalways = True\nloglevel = info\n"));
        const RunResult r = runWorkbench({"--no-gui"}, home.path());
        QVERIFY(r.err.contains("ERROR -   Undefined log level: info\n"));
        QVERIFY(r.err.contains("ERROR -   Log level has been set to ERROR\n"));
        QVERIFY(!r.err.contains("WARNING - "));
        QFile::remove(QDir::temp().filePath("kyt-session.log"));
    }

    // Relative log names go to the system's temporary folder: $TMPDIR when set.
    void relativeLogNameInTmpdir() {
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        QTemporaryDir tmp;
        QProcessEnvironment env;
        env.insert("TMPDIR", tmp.path());
        const QString logName = QStringLiteral("kyt-tmpdir-%1.log").arg(QCoreApplication::applicationPid());
        const RunResult r = runWorkbench({"--no-gui", "--log", logName}, home.path(), 30000, env);
        QCOMPARE(r.exitCode, 54);
        QVERIFY(readFile(tmp.filePath(logName)).contains("ERROR - No project name given\n"));
        // Nothing may land in /tmp when TMPDIR names another folder.
        QVERIFY(!QFile::exists("/tmp/" + logName));
    }

    // A real listener on the SSH port makes the server count as available, so no offline line
    // appears; on Linux the run warns that no network drive is mapped.
    void onlineServer() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TempHome home;
        home.writeConfig(serverConfig(server.serverPort()));
        const RunResult r = runWorkbench({"--no-gui", "--log-level", "INFO"}, home.path());
        QVERIFY(r.err.contains("INFO - System platform: linux\n"));
        QVERIFY(r.err.contains(
            "WARNING - This is not a windows based system. No network drive will be associated\n"));
        QVERIFY(!r.err.contains("Offline mode"));
    }

    // The trailing slash of --dev-dir is dropped in the DEBUG dump, yet the settings file stays
    // unchanged.
    void devDirOverrideIsNotSaved() {
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        const QString before = readFile(home.configIni());
        const RunResult r =
            runWorkbench({"--no-gui", "--dev-dir", "/srv/dev/", "--log-level", "DEBUG"}, home.path());
        QVERIFY(r.err.contains("\tdev_dir = /srv/dev\n"));
        QCOMPARE(readFile(home.configIni()), before);
    }

    // The report lies in the system's temporary folder: $TMPDIR, or /tmp without it.
    void failureReport_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("tmpdir");
        QTest::newRow("startup") << "startup" << false;
        QTest::newRow("console") << "console" << false;
        QTest::newRow("console, TMPDIR set") << "console" << true;
    }
    // KYT_FAIL_AT injects a std::runtime_error at the named point; the run ends with 1 and the
    // notice on standard output.
    void failureReport() {
        QFETCH(QString, where);
        QFETCH(bool, tmpdir);
        TempHome home;
        home.writeConfig(serverConfig(closedPort()));
        QTemporaryDir tmp;
        QProcessEnvironment env;
        env.insert("KYT_FAIL_AT", where);
        env.insert("TMPDIR", tmpdir ? tmp.path() : QString()); // empty: as if unset
        const RunResult r = runWorkbench({"--no-gui"}, home.path(), 30000, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.startsWith("An unhandled exception occurred. Please report the problem\n"
                                 "via the official vesk Crateforge forum:\n\n"));
        const QString folder = tmpdir ? tmp.path() : QStringLiteral("/tmp");
        // The report is named kyt-error- with eight word characters and .log, inside the expected
        // folder.
        const QRegularExpressionMatch m =
            QRegularExpression("A log has been written to \"(" + QRegularExpression::escape(folder) +
                               "/kyt-error-\\w{8}\\.log)\"\\.")
                .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        const QString report = readFile(m.captured(1));
        QFile::remove(m.captured(1));
        const QStringList lines = report.split('\n');
        QCOMPARE(lines.value(0), QString(80, '-'));
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\d, \d\d:\d\d:\d\d$)").match(lines.value(1)).hasMatch());
        QCOMPARE(lines.value(2), QStringLiteral("vesk Crateforge version: 8.5.0"));
        QCOMPARE(lines.value(4), QStringLiteral("std::runtime_error: "));
        QCOMPARE(lines.value(5), "Injected failure at " + where);
        QVERIFY(r.out.contains("Error information:\n" + report));
        QVERIFY(!r.err.contains("Exit code:")); // shutdown steps do not run after a failure
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
