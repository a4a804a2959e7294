// Shell quoting, the remote command line and the local runner.
#include "processing/localrunner.h"
#include "processing/runners.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace kyt;

namespace {

// Values that break naive quoting: each must arrive as one literal argument.
const QStringList kHostile = {
    QString(),
    QStringLiteral("two words"),
    QStringLiteral("it's"),
    QStringLiteral("a;b"),
    QStringLiteral("$(touch pwned)"),
    QStringLiteral("`touch pwned`"),
    QStringLiteral("line1\nline2"),
    QStringLiteral("-n"),
    QStringLiteral("*"),
    QStringLiteral("~root"),
    QStringLiteral("\"quoted\" \\ back"),
    QStringLiteral("Ümlaut €"),
    QStringLiteral("'"),
};

// sh program that prints its arguments NUL-terminated.
const QString kDumpArgs = QStringLiteral("for a; do printf '%s\\0' \"$a\"; done");

// Decodes the bytes as UTF-8 and splits at NUL. Every field ends with a NUL, so the split leaves
// one empty piece at the end, and only that piece is dropped. For example, "a\0\0" splits to
// ["a","",""] and becomes ["a",""], which keeps the empty argument from kHostile.
QStringList nulSplit(const QByteArray& data) {
    QStringList parts = QString::fromUtf8(data.constData(), data.size()).split(QChar(QChar::Null));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// Gathers what the runner pushes through its sinks. outCalls counts stdout deliveries, so a test
// can show that output came in several pieces. otherThread records whether any sink call ran
// outside the application thread.
struct Collected {
    QByteArray out;
    QByteArray err;
    int outCalls = 0;
    bool otherThread = false;
    OutputSink outSink() {
        // The lambda captures this, so the Collected object must outlive the run that uses the
        // sink.
        return [this](const char* d, qsizetype n) {
            out.append(d, n);
            ++outCalls;
            // The |= makes a single call from a foreign thread stick for the rest of the run.
            otherThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        };
    }
    OutputSink errSink() {
        return [this](const char* d, qsizetype n) {
            err.append(d, n);
            otherThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        };
    }
};

} // namespace

class TestRunners : public QObject {
    Q_OBJECT

private slots:
    // Values made only of the listed safe signs come back unchanged. Anything else is wrapped in
    // single quotes. An embedded quote closes the quoting, adds an escaped quote, then reopens, so
    // it's becomes 'it'\''s'. An empty value becomes '' so that it still counts as one argument.
    void shellQuote_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("abc-DEF_1.2") << QStringLiteral("abc-DEF_1.2");
        QTest::newRow("all safe signs") << QStringLiteral("%+=:,./-_") << QStringLiteral("%+=:,./-_");
        QTest::newRow("empty") << QString() << QStringLiteral("''");
        QTest::newRow("blank") << QStringLiteral("a b") << QStringLiteral("'a b'");
        QTest::newRow("quote") << QStringLiteral("it's") << QStringLiteral("'it'\\''s'");
        QTest::newRow("dollar") << QStringLiteral("$(id)") << QStringLiteral("'$(id)'");
        QTest::newRow("at sign") << QStringLiteral("a@b") << QStringLiteral("'a@b'");
        QTest::newRow("non-ascii") << QStringLiteral("é") << QStringLiteral("'é'");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("'a\nb'");
    }
    void shellQuote() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(shell_quote(value), expected);
    }

    // What a POSIX shell makes of a quoted value is the value itself, and nothing runs.
    void shellQuoteRoundTrip() {
        // The temporary folder is the shell's working directory, so an injected "touch pwned"
        // would leave a file there, which the check after the loop would catch.
        QTemporaryDir dir;
        for (const QString& v : kHostile) {
            QProcess sh;
            sh.setWorkingDirectory(dir.path());
            // printf '%s' adds no newline, so stdout must equal the value byte for byte, including
            // the empty one.
            sh.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + shell_quote(v)});
            QVERIFY(sh.waitForFinished());
            QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), v);
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
    }

    // The line an SSH server hands to the login shell: argument vector, working
    // directory and environment arrive unchanged under dash and bash alike.
    void remoteCommandLine_data() {
        // Rows exist only for shells found on PATH; with neither installed, the test has no rows.
        QTest::addColumn<QString>("loginShell");
        for (const char* shell : {"dash", "bash"}) {
            if (!QStandardPaths::findExecutable(QString::fromLatin1(shell)).isEmpty())
                QTest::newRow(shell) << QString::fromLatin1(shell);
        }
    }
    void remoteCommandLine() {
        QFETCH(QString, loginShell);
        QTemporaryDir base;
        // The folder name carries a quote, a blank, a command substitution, a semicolon and a
        // newline, so the cd part of the line must be quoted as well.
        const QString cwd = base.filePath(QStringLiteral("it's a $(dir);\nx"));
        QVERIFY(QDir().mkpath(cwd));
        // The script prints each positional argument, then $PWD and $KYT_V, each ending in NUL.
        // "argdump" becomes $0, so it is not printed, and the output holds exactly the kHostile
        // values followed by the two checks.
        QStringList argv = {QStringLiteral("sh"), QStringLiteral("-c"),
                            kDumpArgs + QStringLiteral("; printf '%s\\0' \"$PWD\" \"$KYT_V\""),
                            QStringLiteral("argdump")};
        argv += kHostile;
        // KYT_V carries a quote, a blank, a command substitution and a newline, so the environment
        // part of the line must survive quoting as well.
        const EnvMap env = {{QStringLiteral("KYT_V"), QStringLiteral("v'a l$(x)\nue")},
                            {QStringLiteral("POSIXLY_CORRECT"), QStringLiteral("1")}};
        // The same prefix is passed to take_wrapper_failure in remoteWrapperFailures, which shows
        // how the wrapper's failure marker and the prefix go together.
        const QString line = remote_command_line(argv, cwd, env, QStringLiteral("kyt-m"));
        QProcess p;
        p.setWorkingDirectory(base.path());
        // Running the line with -c under the login shell mirrors how an SSH server hands a command
        // string to the user's shell.
        p.start(loginShell, {QStringLiteral("-c"), line});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // The order is the hostile arguments, then the working directory, then the variable,
        // matching the script's printf order.
        QStringList expected = kHostile;
        expected << cwd << env.value(QStringLiteral("KYT_V"));
        QCOMPARE(nulSplit(p.readAllStandardOutput()), expected);
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("pwned"))));
    }

    // The wrapper reports a missing folder or program by marker; the program's own exit
    // codes 125/127 without the marker stay ordinary results.
    void remoteWrapperFailures() {
        // Each case pairs an argument vector and an optional working directory with the status and
        // raw exit code the wrapper should produce.
        QTemporaryDir base;
        struct Case {
            QStringList argv;
            std::optional<QString> cwd;
            RunOutcome::Status status;
            int exit;
        };
        // First case: a missing folder gives 125 with the marker. Second: an unknown program gives
        // 127 with the marker. Third: a program exiting 127 on its own stays Finished. Fourth: a
        // program prints a line of another prefix and exits 125, and that also stays Finished.
        const QList<Case> cases = {
            {{QStringLiteral("true")},
             base.filePath(QStringLiteral("missing")),
             RunOutcome::Status::WorkingDirectoryFailed,
             125},
            {{QStringLiteral("kyt-no-such-program")}, std::nullopt, RunOutcome::Status::ProgramNotFound, 127},
            {{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exit 127")},
             base.path(),
             RunOutcome::Status::Finished,
             127},
            {{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo kyt-m-cwd >&2; exit 125")},
             base.path(),
             RunOutcome::Status::Finished,
             125},
        };
        for (const Case& c : cases) {
            QProcess p;
            p.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), remote_command_line(c.argv, c.cwd, {}, QStringLiteral("kyt-x"))});
            QVERIFY(p.waitForFinished());
            // The raw exit code reaches sh unchanged in every case; only take_wrapper_failure
            // tells a marked failure from the program's own code.
            QCOMPARE(p.exitCode(), c.exit);
            QByteArray out = p.readAllStandardOutput();
            QByteArray err = p.readAllStandardError();
            // err goes in so that take_wrapper_failure can remove the marker line from it; the
            // check below depends on that.
            QCOMPARE(take_wrapper_failure(QStringLiteral("kyt-x"), p.exitCode(), out, err), c.status);
            if (c.status != RunOutcome::Status::Finished)
                QVERIFY2(err.isEmpty(), err.constData()); // the marker line is taken out
        }
    }

    // Same argument dump as remoteCommandLine, but through LocalRunner. The run arguments are:
    // argv, working directory, environment, terminal flag, standard input, stdout sink and stderr
    // sink.
    void localArgvCwdEnv() {
        QTemporaryDir base;
        const QString cwd = base.filePath(QStringLiteral("dir with 'quote'"));
        QVERIFY(QDir().mkpath(cwd));
        QStringList argv = {QStringLiteral("sh"), QStringLiteral("-c"),
                            kDumpArgs + QStringLiteral("; printf '%s\\0' \"$PWD\" \"$KYT_V\""),
                            QStringLiteral("argdump")};
        argv += kHostile;
        LocalRunner runner;
        Collected c;
        const RunOutcome o = runner.run(argv, cwd, {{QStringLiteral("KYT_V"), QStringLiteral("x y")}}, false,
                                        std::nullopt, c.outSink(), c.errSink());
        QCOMPARE(o.status, RunOutcome::Status::Finished);
        QCOMPARE(o.exitStatus, 0);
        QStringList expected = kHostile;
        expected << cwd << QStringLiteral("x y");
        // The outcome keeps all of stdout even though sinks are given, so stdoutData and the sink
        // copy must agree.
        QCOMPARE(nulSplit(o.stdoutData), expected);
        QCOMPARE(c.out, o.stdoutData);
        // Every sink call is expected on the application thread, not on a reader thread.
        QVERIFY(!c.otherThread);
    }

    void localFailures() {
        QTemporaryDir base;
        // QFile creates the file without execute permission, so running it must be reported as
        // ProgramNotFound, like a name not on PATH.
        const QString notExecutable = base.filePath(QStringLiteral("plain.txt"));
        QFile f(notExecutable);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        LocalRunner runner;
        RunOutcome o = runner.run({QStringLiteral("kyt-no-such-program")}, std::nullopt, {}, false,
                                  std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::ProgramNotFound);
        QVERIFY(o.error.contains(QLatin1String("kyt-no-such-program")));
        o = runner.run({notExecutable}, std::nullopt, {}, false, std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::ProgramNotFound);
        o = runner.run({QStringLiteral("true")}, base.filePath(QStringLiteral("missing")), {}, false,
                       std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::WorkingDirectoryFailed);
        o = runner.run({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo e >&2; exit 3")},
                       std::nullopt, {}, false, std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::Finished);
        QCOMPARE(o.exitStatus, 3);
        QCOMPARE(o.stderrData, QByteArray("e\n"));
        // The shell kills itself with SIGTERM. A death by signal gives exitStatus -1 and the
        // signal name without its SIG prefix.
        o = runner.run({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("kill -TERM $$")},
                       std::nullopt, {}, false, std::nullopt, {}, {});
        QCOMPARE(o.exitStatus, -1);
        QCOMPARE(o.exitSignal, QStringLiteral("TERM"));
    }

    // Standard input given as bytes is written to the program. When it is absent, the program must
    // see end of input at once.
    void localStdin() {
        LocalRunner runner;
        RunOutcome o =
            runner.run({QStringLiteral("cat")}, std::nullopt, {}, false, QByteArray("secret line\n"), {}, {});
        QCOMPARE(o.stdoutData, QByteArray("secret line\n"));
        // No input: the program sees end of input at once instead of waiting.
        o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, false, std::nullopt, {}, {});
        QCOMPARE(o.exitStatus, 0);
        QVERIFY(o.stdoutData.isEmpty());
        // A large input while the program writes as much: no deadlock.
        const QByteArray big(3 * 1024 * 1024, 'x');
        o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, false, big, {}, {});
        QCOMPARE(o.stdoutData.size(), big.size());
    }

    // With a terminal, test -t 1 succeeds. Stdout and stderr share the terminal, so "err" arrives
    // on stdout, the terminal turns each "\n" into "\r\n", and stderr and its sink stay empty.
    void localPty() {
        LocalRunner runner;
        Collected c;
        RunOutcome o = runner.run({QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("test -t 1 && echo tty; echo err >&2")},
                                  std::nullopt, {}, true, std::nullopt, c.outSink(), c.errSink());
        QCOMPARE(o.exitStatus, 0);
        QCOMPARE(o.stdoutData, QByteArray("tty\r\nerr\r\n"));
        QVERIFY(o.stderrData.isEmpty());
        QVERIFY(c.err.isEmpty());
        // Input on a terminal ends with Ctrl-D, so a reader like cat finishes.
        QElapsedTimer t;
        t.start();
        o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, true, QByteArray("typed\n"), {}, {});
        QCOMPARE(o.exitStatus, 0);
        QVERIFY(o.stdoutData.contains("typed"));
        QVERIFY(t.elapsed() < 5000);
    }

    // Both streams large and interleaved: everything arrives, in pieces, through the sinks.
    void localLargeOutput() {
        LocalRunner runner;
        Collected c;
        const RunOutcome o = runner.run(
            {QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral(
                 "i=0; while [ $i -lt 200 ]; do head -c 40000 /dev/zero; head -c 30000 /dev/zero >&2; "
                 "i=$((i+1)); done")},
            std::nullopt, {}, false, std::nullopt, c.outSink(), c.errSink());
        QCOMPARE(o.exitStatus, 0);
        QCOMPARE(o.stdoutData.size(), 200 * 40000);
        QCOMPARE(o.stderrData.size(), 200 * 30000);
        QCOMPARE(c.out.size(), o.stdoutData.size());
        QCOMPARE(c.err.size(), o.stderrData.size());
        // More than one stdout call shows that data is handed over as it arrives, not once at the
        // end.
        QVERIFY(c.outCalls > 1);
    }

    // A process left in the background with the output streams open does not keep the
    // command running.
    void localBackgroundProcess() {
        LocalRunner runner;
        QElapsedTimer t;
        t.start();
        const RunOutcome o =
            runner.run({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!")},
                       std::nullopt, {}, false, std::nullopt, {}, {});
        const qint64 elapsed = t.elapsed();
        // The shell echoes the background pid; a parse failure gives 0, which the check below
        // rejects.
        const pid_t sleeper = static_cast<pid_t>(o.stdoutData.trimmed().toLongLong());
        // The sleeper is killed before any assertion, because a failing QCOMPARE returns at once
        // and would leave it running.
        if (sleeper > 0)
            ::kill(sleeper, SIGTERM);
        QCOMPARE(o.exitStatus, 0);
        QVERIFY(sleeper > 0);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    }

    void localOpenForWrite() {
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("out.bin"));
        LocalRunner runner;
        QString error;
        {
            // The existing file is longer than the new data and has mode 0666, so the test shows
            // both truncation and the mode being set on reuse.
            QFile pre(path);
            QVERIFY(pre.open(QIODevice::WriteOnly));
            pre.write("old content that is longer");
            pre.close();
            ::chmod(QFile::encodeName(path).constData(), 0666);
        }
        // The requested mode 0600 must apply even though the file already existed with wider
        // permissions.
        auto file = runner.openForWrite(path, 0600, &error);
        QVERIFY2(file, qPrintable(error));
        // The embedded NUL checks that all 9 bytes are written as binary, not as a C string.
        QVERIFY(file->write("new\0bytes", 9));
        QVERIFY(file->close());
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("new\0bytes", 9));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        // A missing parent folder makes the open fail, and the error names the path.
        QVERIFY(!runner.openForWrite(base.filePath(QStringLiteral("no/such/dir/f")), 0644, &error));
        QVERIFY(error.contains(QLatin1String("no/such/dir")));
    }

    // Whatever stands at the name is never written through: a link or file of our own is
    // replaced by a new file, one of another user (or a folder) makes the open fail.
    void localOpenForWriteNeverFollows_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own stale file") << QStringLiteral("own file") << true;
        QTest::newRow("own stale link") << QStringLiteral("own link") << true;
        QTest::newRow("own dangling link") << QStringLiteral("own dangling") << true;
        QTest::newRow("link of another user") << QStringLiteral("foreign link") << false;
        QTest::newRow("file of another user") << QStringLiteral("foreign file") << false;
        QTest::newRow("folder") << QStringLiteral("folder") << false;
    }
    // The plant depends on the row: a file, a link to the victim, a dangling link, or a folder,
    // each at a fixed name. Foreign rows change the owner, which only root may do.
    void localOpenForWriteNeverFollows() {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        const bool foreign = kind.startsWith(QLatin1String("foreign"));
        if (foreign && ::geteuid() != 0)
            QSKIP("planting a file of another user needs root");
        QTemporaryDir base;
        const QString victim = base.filePath(QStringLiteral("victim"));
        const QString path = base.filePath(QStringLiteral("fixed.name"));
        const QByteArray victimPath = QFile::encodeName(victim);
        const QByteArray name = QFile::encodeName(path);
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("victim");
        }
        ::chmod(victimPath.constData(), 0644);
        // "own link" and "foreign link" both end in "link" and point at the victim. "own dangling"
        // points at a name that does not exist yet. The remaining rows get a plain copy of the
        // victim.
        if (kind.endsWith(QLatin1String("link")))
            QCOMPARE(::symlink(victimPath.constData(), name.constData()), 0);
        else if (kind == QLatin1String("own dangling"))
            QCOMPARE(::symlink(QFile::encodeName(base.filePath(QStringLiteral("later"))).constData(),
                               name.constData()),
                     0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::copy(victim, path));
        // lchown changes the owner of the link itself, not of the victim it points to.
        if (foreign)
            QCOMPARE(::lchown(name.constData(), 4242, 4242), 0);

        // An unreadable or missing file reads as an empty string.
        const auto content = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        LocalRunner runner;
        QString error;
        auto file = runner.openForWrite(path, 0600, &error);
        QCOMPARE(bool(file), opens);
        if (file) {
            QVERIFY(file->write("ours", 4));
            QVERIFY(file->close());
            struct stat st {};
            // lstat looks at the name itself, so a link left in place would fail the regular-file
            // check.
            QCOMPARE(::lstat(name.constData(), &st), 0);
            QVERIFY(S_ISREG(st.st_mode));
            QCOMPARE(st.st_mode & 0777, 0600u);
            QCOMPARE(content(path), QStringLiteral("ours"));
        } else {
            // On refusal, the error starts with the path followed by ": ".
            QVERIFY(error.startsWith(path + QStringLiteral(": ")));
        }
        // In every row the victim keeps its content, so nothing was written through a link.
        QCOMPARE(content(victim), QStringLiteral("victim"));
        // The dangling link's target must not be created by following the link.
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("later"))));
    }
};

// The test runs without a GUI under a QCoreApplication, which the sinks use to find the
// application thread.
QTEST_GUILESS_MAIN(TestRunners)
#include "tst_runners.moc"
