// The Qt run-time check that start-up makes before anything else: the version goes in
// through the same function start-up reads it from.
#include "constants.h"
#include "runner.h"
#include "testsupport.h"

#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace kyt;

class TestQtRuntime : public QObject {
    Q_OBJECT

    // Runs the start-up with the given arguments and Qt version; returns its exit code and
    // what it printed on standard output.
    static std::pair<int, QString> startWith(const QString& version, QList<QByteArray> args) {
        set_qt_runtime_version([version] { return version; });
        args.prepend("veskcrateforge");
        QVector<char*> argv;
        for (QByteArray& a : args)
            argv << a.data();
        argv << nullptr;
        int argc = args.size();
        QTemporaryFile out;
        out.open();
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(out.handle(), STDOUT_FILENO);
        int code = -1;
        {
            Main run(argc, argv.data(), nullptr);
            code = run.exitCode();
        }
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        set_qt_runtime_version({});
        out.seek(0);
        return {code, QString::fromUtf8(out.readAll())};
    }

private slots:
    void minimum_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tooOld");
        QTest::newRow("5.5.1") << "5.5.1" << true;
        QTest::newRow("4.8.7") << "4.8.7" << true;
        QTest::newRow("5.6.0") << "5.6.0" << false;
        QTest::newRow("5.10.1 (minor compared as a number)") << "5.10.1" << false;
        QTest::newRow("5.15.8") << "5.15.8" << false;
        QTest::newRow("6.2.4") << "6.2.4" << false;
    }
    void minimum() {
        QFETCH(QString, version);
        QFETCH(bool, tooOld);
        const QString problem = qt_version_problem(version);
        QCOMPARE(!problem.isEmpty(), tooOld);
        if (tooOld)
            QCOMPARE(problem, "vesk Crateforge needs a Qt run-time of version 5.6 or newer.\n"
                              "Current Qt version: " +
                                  version);
    }

    // Before anything else: even --help ends with the message and 1; no settings are read
    // or written.
    void startupStopsFirst() {
        test::TempHome home;
        home.writeConfig(QStringLiteral("not an INI file\n"));
        const auto [code, out] = startWith(QStringLiteral("5.5.1"), {"--help"});
        QCOMPARE(code, 1);
        QCOMPARE(out, QStringLiteral("vesk Crateforge needs a Qt run-time of version 5.6 or newer.\n"
                                     "Current Qt version: 5.5.1\n"));
        QCOMPARE(test::readFile(home.configIni()), QStringLiteral("not an INI file\n"));
        QCOMPARE(qt_runtime_version(), QString::fromLatin1(qVersion())); // seam reset
    }
};

QTEST_GUILESS_MAIN(TestQtRuntime)
#include "tst_qtruntime.moc"
