/*
 * Checks the console argument parser: CommandLine().parse takes the argument list and returns
 * either parsed args or, with no args, the texts for standard output and error plus an exit code.
 * Accepted rows look one destination up among the name/value pairs of args->destinations();
 * refused rows expect exit code 2 with a usage line and an error line on err. Help and --explain
 * end parsing with code 0 and their text on out, and the epilog is compared line by line,
 * including the default log path built from HOME.
 */
#include "commandline.h"
#include "testsupport.h"

#include <QtTest>

using namespace kyt;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // With no arguments parse still returns args: path empty, optional values unset, every flag
    // false and the log level NOTSET.
    void defaults() {
        const auto o = CommandLine().parse({});
        QVERIFY(o.args);
        const CommandLineArgs& a = *o.args;
        QCOMPARE(a.path, QString());
        QVERIFY(!a.dev_dir && !a.build_mode && !a.packetaction && !a.log_file);
        QVERIFY(!a.nogui && !a.quiet && !a.setrights && !a.noupdate && !a.nonetdrive && !a.noexcepthook);
        QCOMPARE(a.log_level, QStringLiteral("NOTSET"));
    }

    // Each row names a destination and the text destinations() gives for it: action lists as
    // "['install']", flags as "True", and check_all as an empty string when given without a
    // folder.
    void accepted_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("value");
        const auto row = [](const char* name, QStringList args, const char* dest, QString value) {
            QTest::newRow(name) << args << QString::fromUtf8(dest) << value;
        };
        // --log without a value falls back to this file below HOME, the same path the epilog
        // prints.
        const QString defaultLog =
            QDir(qEnvironmentVariable("HOME")).filePath(".veskCrateforge/kyt-session.log");
        row("path equals", {"--path=/x/y"}, "path", "/x/y");
        row("path separate", {"--path", "pak"}, "path", "pak");
        row("path short", {"-p", "pak"}, "path", "pak");
        row("path short attached", {"-ppak"}, "path", "pak");
        // Long options accept a prefix that matches a single option, e.g. --pa for the option
        // stored in path and --dev for the one stored in dev_dir.
        row("prefix of path", {"--pa=pak"}, "path", "pak");
        row("prefix of dev-dir", {"--dev", "/srv"}, "dev_dir", "/srv");
        row("build prefix", {"--bu", "add"}, "build_mode", "add");
        row("install", {"-i"}, "packetaction", "['install']");
        row("instsetup prefix", {"--instse"}, "packetaction", "['instsetup']");
        row("uninstall", {"--uninstall"}, "packetaction", "['uninstall']");
        // -u and --uninstall name the same action, so repeating it is no conflict and the list
        // holds it once.
        row("same action twice", {"-u", "--uninstall"}, "packetaction", "['uninstall']");
        row("log without value", {"--log"}, "log_file", defaultLog);
        // An option after --log is not taken as the file name, so the default path applies.
        row("log followed by option", {"--log", "-n"}, "log_file", defaultLog);
        row("log with value", {"--log", "x.log"}, "log_file", "x.log");
        row("log equals", {"-l=y.log"}, "log_file", "y.log");
        row("log-level", {"--log-level", "SSH"}, "log_level", "SSH");
        row("log-level prefix", {"--log-l=DEBUG"}, "log_level", "DEBUG");
        // -nq is a cluster of -n and -q; the next row checks that -n sets nogui.
        row("flag cluster", {"-nq"}, "quiet", "True");
        row("flag cluster first", {"-nq"}, "nogui", "True");
        row("no-update", {"--no-up"}, "noupdate", "True");
        row("check", {"--check"}, "check", "True");
        row("check-format json", {"--check-format=json"}, "check_format", "json");
        row("check-format prefix", {"--check-f", "text"}, "check_format", "text");
        row("check-format junit", {"--check-format", "junit"}, "check_format", "junit");
        row("check-all without folder", {"--check-all"}, "check_all", "");
        row("check-all followed by option", {"--check-all", "-q"}, "check_all", "");
        row("check-all with folder", {"--check-all=/srv/dev"}, "check_all", "/srv/dev");
        // --check-all on its own also sets nogui.
        row("check-all is a console run", {"--check-all"}, "nogui", "True");
        row("fail-on", {"--fail-on=warning"}, "fail_on", "warning");
    }
    // Searches the name/value pairs of destinations(); when a name occurs more than once the last
    // pair wins, and a name that does not occur leaves found empty.
    void accepted() {
        QFETCH(QStringList, args);
        QFETCH(QString, dest);
        QFETCH(QString, value);
        const auto o = CommandLine().parse(args);
        QVERIFY2(o.args, qPrintable(o.err));
        QString found;
        for (const auto& [d, v] : o.args->destinations())
            if (d == dest)
                found = v;
        QCOMPARE(found, value);
    }

    // Each message only has to occur inside err, so a row may check just the start of a longer
    // text, as the explain row does with its list of codes.
    void rejected_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("exclusive") << QStringList{"--install", "--uninstall"}
                                   << "argument -u/--uninstall: not allowed with argument -i/--install";
        QTest::newRow("exclusive short")
            << QStringList{"-s", "-i"} << "argument -i/--install: not allowed with argument -s/--instsetup";
        QTest::newRow("build without value")
            << QStringList{"--build"} << "argument -b/--build: expected one argument";
        QTest::newRow("build followed by option")
            << QStringList{"--build", "--install"} << "argument -b/--build: expected one argument";
        QTest::newRow("invalid choice")
            << QStringList{"--build=fast"}
            << "argument -b/--build: invalid choice: 'fast' (choose from 'cancel', "
               "'rebuild', 'add')";
        // Level choices are case-sensitive, so debug is refused.
        QTest::newRow("level lower case") << QStringList{"--log-level", "debug"} << "invalid choice: 'debug'";
        QTest::newRow("unknown long")
            << QStringList{"--frobnicate"} << "unrecognized arguments: --frobnicate";
        QTest::newRow("unknown short") << QStringList{"-z"} << "unrecognized arguments: -z";
        QTest::newRow("positional") << QStringList{"pak"} << "unrecognized arguments: pak";
        QTest::newRow("ambiguous") << QStringList{"--no"} << "ambiguous option: --no could match";
        QTest::newRow("ambiguous action") << QStringList{"--inst"} << "could match --install, --instsetup";
        QTest::newRow("prefix needs value")
            << QStringList{"--log-"} << "argument --log-level: expected one argument";
        // A flag given a value with = is refused rather than taking it.
        QTest::newRow("flag with value") << QStringList{"--quiet=yes"} << "ignored explicit argument 'yes'";
        QTest::newRow("check format unknown")
            << QStringList{"--check-format=xml"}
            << "argument --check-format: invalid choice: 'xml' (choose from 'text', 'json', 'junit')";
        QTest::newRow("fail-on unknown")
            << QStringList{"--fail-on=note"} << "argument --fail-on: invalid choice: 'note'";
        // --check-all is refused together with --path or --build, in either order on the line.
        QTest::newRow("check-all with a package") << QStringList{"--check-all", "--path=x"}
                                                  << "argument --check-all: not allowed with argument --path";
        QTest::newRow("check-all with a build") << QStringList{"--build=add", "--check-all=/srv"}
                                                << "argument --check-all: not allowed with argument --build";
        QTest::newRow("explain unknown code")
            << QStringList{"--explain", "nope"}
            << "argument --explain: unknown code 'nope' (one of: missing-script, ";
    }
    // A refused line gives no args, exit code 2, a usage line and then a "veskCrateforge: error: "
    // line on err, and nothing on out.
    void rejected() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto o = CommandLine().parse(args);
        QVERIFY(!o.args);
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.err.startsWith(QStringLiteral("usage: veskCrateforge ")));
        QVERIFY2(o.err.contains(QStringLiteral("\nveskCrateforge: error: ")), qPrintable(o.err));
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
    }

    void help() {
        // Help ends parsing once reached: --path before it yields no args and --bogus after it is
        // never reported; --he counts as a unique prefix. The text goes to out with code 0 and
        // ends with the epilog and a newline.
        for (const QString& flag : {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--he")}) {
            const auto o = CommandLine().parse({QStringLiteral("--path=x"), flag, QStringLiteral("--bogus")});
            QVERIFY(!o.args);
            QCOMPARE(o.exitCode, 0);
            QVERIFY(o.err.isEmpty());
            QVERIFY(o.out.startsWith(QStringLiteral("usage: veskCrateforge [-h]")));
            QVERIFY(o.out.contains(QStringLiteral("\nvesk Crateforge 8.5.0 Command Line Interface\n")));
            QVERIFY(o.out.contains(
                QStringLiteral("Install package and set clients to setup if installed previously")));
            QVERIFY(o.out.contains(QStringLiteral("-l [LOG_FILE], --log [LOG_FILE]")));
            QVERIFY(o.out.contains(QStringLiteral("--check-all [FOLDER]")));
            QVERIFY(o.out.endsWith(CommandLine::epilog() + QLatin1Char('\n')));
        }
    }

    // --explain ends the run like --help, before any settings are read.
    void explain() {
        // bool-default is a known code, so its explanation goes to out with exit code 0 and no
        // args.
        const auto o = CommandLine().parse({QStringLiteral("--explain"), QStringLiteral("bool-default")});
        QVERIFY(!o.args);
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.startsWith(QStringLiteral("bool-default (error)\n")));
        QVERIFY(o.err.isEmpty());
    }

    // The epilog has 16 lines; the checks pin the step order, the cancel and add modes, the
    // default log path under HOME and the path example, so any change to its wording must keep
    // those lines at these indices.
    void epilogExact() {
        const QStringList lines = CommandLine::epilog().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines[1],
                 QStringLiteral("1. Set rights -> 2. Build -> 3. Uninstall (existing) -> 4. Install (new)"));
        QCOMPARE(lines[5], QStringLiteral("\tcancel:\tdon't overwrite an existing package"));
        QCOMPARE(lines[7],
                 QStringLiteral("\tadd        :\tcreate new package, append timestamp to package version"));
        QCOMPARE(lines[10],
                 QStringLiteral("Default LOG file path: ") +
                     QDir(qEnvironmentVariable("HOME")).filePath(".veskCrateforge/kyt-session.log"));
        QCOMPARE(lines[15],
                 QStringLiteral("\tExample: --path=testpak    ==>   --path=/home/veskproducts/testpak"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
