// The SSH runner against the sandbox's real sshd: logins, host keys, the command line,
// failures and SFTP.
#include "jobsandbox.h"
#include "processing/runners.h"
#include "processing/sshrunner.h"
#include "sandboxfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kyt;

namespace {

// Splits NUL-terminated fields and drops only the one empty piece a final NUL leaves. Example:
// "\0a b\0" splits into "", "a b", "" and becomes "", "a b", so an empty first argument survives;
// commandLine needs that because its list starts with an empty string.
QStringList nulSplit(const QByteArray& data) {
    QStringList parts = QString::fromUtf8(data.constData(), data.size()).split(QChar(QChar::Null));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

class TestSshRunner : public QObject {
    Q_OBJECT

    sim::SandboxFixture m_sandbox;
    // Made in initTestCase only after the sandbox has started, and dropped in cleanupTestCase only
    // after the sandbox has stopped.
    std::unique_ptr<test::TempHome> m_home;

    // Reads QDir::homePath() on every call, so it names the file under whatever home is current at
    // that moment; writeKnownHosts and params both go through it.
    QString knownHosts() const { return QDir::homePath() + QStringLiteral("/.ssh/known_hosts"); }

    // Truncates the file and rewrites it as one line plus a newline. An empty text leaves a file
    // holding only "\n", which lists no host and which trimmed() turns back into an empty string.
    void writeKnownHosts(const QString& text) {
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        QFile f(knownHosts());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8() + '\n');
    }

    // Key and password never go together here: key=true sets only the key file, key=false only the
    // password. The policy is REFUSE, so a host missing from the known-hosts file fails unless the
    // test changes the policy.
    SshConnectionParams params(bool key = false) const {
        SshConnectionParams p;
        p.host = m_sandbox.host();
        p.port = QString::number(m_sandbox.port());
        p.user = m_sandbox.user();
        if (key)
            p.keyFile = m_sandbox.privateKeyFile();
        else
            p.password = m_sandbox.password();
        p.knownHostsFile = knownHosts();
        p.policy = HostKeyPolicy::REFUSE;
        return p;
    }

    // Runs the script through "sh -c" with no working directory, an empty environment and no
    // output sinks; pty and input pass straight through to run().
    RunOutcome runSimple(SshRunner& runner, const QString& script, bool pty = false,
                         const std::optional<QByteArray>& input = std::nullopt) {
        return runner.run({QStringLiteral("sh"), QStringLiteral("-c"), script}, std::nullopt, {}, pty, input,
                          {}, {});
    }

private slots:
    // The skip check comes before anything starts, and the home is made only once the sandbox is
    // up.
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported(); // exit code 77: CTest reports the suite skipped
        QString why;
        QVERIFY2(m_sandbox.start(&why), qPrintable(why));
        m_home = std::make_unique<test::TempHome>();
    }
    void cleanupTestCase() {
        m_sandbox.stop();
        m_home.reset();
    }
    // Before every test the known-hosts file trusts the sandbox's key again, so a test that
    // empties or replaces it, as hostKeys does, leaves nothing behind for the next one.
    void init() { writeKnownHosts(m_sandbox.knownHostsLine()); }

    void logins_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("password") << false;
        QTest::newRow("key file") << true;
    }
    // Both rows must log in and return exactly the user name plus one newline, so standard output
    // arrives byte for byte with nothing added.
    void logins() {
        QFETCH(bool, key);
        SshRunner runner(params(key));
        const RunOutcome o = runner.run({QStringLiteral("id"), QStringLiteral("-un")}, std::nullopt, {},
                                        false, std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::Finished);
        QCOMPARE(o.exitStatus, 0);
        QCOMPARE(o.stdoutData, m_sandbox.user().toUtf8() + '\n');
    }

    void loginFailures_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong password") << QStringLiteral("password");
        QTest::newRow("missing key file") << QStringLiteral("keyfile");
        QTest::newRow("closed port") << QStringLiteral("port");
        QTest::newRow("port is no number") << QStringLiteral("badport");
    }
    // Every row must fail before the command runs. It must end as ConnectionFailed with a
    // non-empty error and within 15 seconds, so a closed port or an unusable port string ends
    // quickly instead of waiting.
    void loginFailures() {
        QFETCH(QString, what);
        // For the "keyfile" row params(true) leaves the password unset, so pointing the key file
        // at a missing path leaves no credential that can log in.
        SshConnectionParams p = params(what == QLatin1String("keyfile"));
        if (what == QLatin1String("password"))
            p.password = QStringLiteral("not-the-password");
        else if (what == QLatin1String("keyfile"))
            p.keyFile = QDir::homePath() + QStringLiteral("/no-such-key");
        else if (what == QLatin1String("port"))
            p.port = QString::number(test::closedPort());
        else
            p.port = QStringLiteral("22x");
        SshRunner runner(p);
        QElapsedTimer t;
        t.start();
        const RunOutcome o = runSimple(runner, QStringLiteral("true"));
        QCOMPARE(o.status, RunOutcome::Status::ConnectionFailed);
        QVERIFY(!o.error.isEmpty());
        // Only the "password" row sets this text, and the error must not repeat it.
        QVERIFY(!o.error.contains(QLatin1String("not-the-password")));
        QVERIFY(t.elapsed() < 15000);
    }

    // Unknown host: refused without a window; asked (with host, port, type and fingerprint)
    // under ASK, stored when accepted; a changed key is refused in every mode.
    void hostKeys() {
        // Unknown, REFUSE.
        writeKnownHosts(QString());
        {
            // REFUSE with no ask callback: an unknown key ends the connection.
            SshRunner runner(params());
            QCOMPARE(runSimple(runner, QStringLiteral("true")).status, RunOutcome::Status::ConnectionFailed);
        }
        // Unknown, ASK, rejected.
        int asked = 0;
        HostKeyInfo seen;
        {
            SshConnectionParams p = params();
            p.policy = HostKeyPolicy::ASK;
            p.ask = [&](const HostKeyInfo& info) {
                ++asked;
                seen = info;
                // Returning false rejects the key; the lambda has still recorded what it was
                // shown.
                return false;
            };
            SshRunner runner(p);
            QCOMPARE(runSimple(runner, QStringLiteral("true")).status, RunOutcome::Status::ConnectionFailed);
            QCOMPARE(asked, 1);
            QCOMPARE(seen.host, m_sandbox.host());
            QCOMPARE(seen.port, int(m_sandbox.port()));
            QCOMPARE(seen.keyType, QStringLiteral("ssh-ed25519"));
            QCOMPARE(seen.fingerprint, m_sandbox.hostKeyFingerprint());
            // A rejected key is not written to the known-hosts file.
            QVERIFY(test::readFile(knownHosts()).trimmed().isEmpty());
        }
        // Unknown, ASK, accepted: stored, so the next connection needs no question.
        {
            SshConnectionParams p = params();
            p.policy = HostKeyPolicy::ASK;
            p.ask = [&](const HostKeyInfo&) {
                // Always true; the increment only counts the calls, taking asked from 1 to 2.
                return ++asked > 0;
            };
            SshRunner runner(p);
            QCOMPARE(runSimple(runner, QStringLiteral("true")).status, RunOutcome::Status::Finished);
            QCOMPARE(asked, 2);
        }
        {
            // Plain REFUSE now connects, which shows the accepted key was stored in the file.
            SshRunner runner(params());
            QCOMPARE(runSimple(runner, QStringLiteral("true")).status, RunOutcome::Status::Finished);
        }
        // Changed key: refused, and nobody is asked.
        QTemporaryDir keys;
        // A newly generated ed25519 key has the same type as the server's key but different key
        // data, with an empty passphrase and no prompts.
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                      QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                      keys.filePath(QStringLiteral("other"))});
        QVERIFY(keygen.waitForFinished());
        // A public-key file holds "type key comment" separated by spaces, so at(0) is the type and
        // at(1) the key data.
        const QStringList pub =
            test::readFile(keys.filePath(QStringLiteral("other.pub"))).split(QLatin1Char(' '));
        // Written in the bracketed "[host]:port" form that known_hosts entries use for a port
        // other than 22.
        writeKnownHosts(QStringLiteral("[%1]:%2 %3 %4")
                            .arg(m_sandbox.host())
                            .arg(m_sandbox.port())
                            .arg(pub.at(0), pub.at(1)));
        for (HostKeyPolicy policy : {HostKeyPolicy::ASK, HostKeyPolicy::REFUSE}) {
            SshConnectionParams p = params();
            p.policy = policy;
            p.ask = [&](const HostKeyInfo&) {
                return ++asked > 0;
            };
            SshRunner runner(p);
            const RunOutcome o = runSimple(runner, QStringLiteral("true"));
            QCOMPARE(o.status, RunOutcome::Status::ConnectionFailed);
            QVERIFY(o.error.contains(QLatin1String("changed")));
        }
        // Still 2 after both policies: under ASK a changed key is refused without calling ask.
        QCOMPARE(asked, 2);
    }

    // Argument vector, working directory and environment arrive unchanged, whatever the
    // values hold, and nothing else runs.
    void commandLine() {
        // The folder name mixes a space, quotes, a command substitution, a semicolon and a
        // newline, and it must still arrive as one working directory.
        const QString dir = QStringLiteral("/tmp/kyt dir 'q' $(touch /tmp/pwned);\nx");
        QVERIFY(m_sandbox.shell(QStringLiteral("mkdir -p ") + shell_quote(dir), {}, true).ok());
        // The list starts with an empty string and includes "-n", so a dropped argument or one
        // read as an option would shorten or shift the output.
        const QStringList hostile = {QString(),
                                     QStringLiteral("two words"),
                                     QStringLiteral("it's"),
                                     QStringLiteral("a;b|c&d"),
                                     QStringLiteral("$(touch /tmp/pwned)"),
                                     QStringLiteral("`touch /tmp/pwned`"),
                                     QStringLiteral("line1\nline2"),
                                     QStringLiteral("*"),
                                     QStringLiteral("Ümlaut"),
                                     QStringLiteral("-n")};
        // With "sh -c script argdump ...", argdump becomes $0 and the list becomes $1 onward, so
        // "for a" walks only the list. Each argument, then $PWD and $KYT_V, is printed with a NUL
        // after it.
        QStringList argv = {
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("for a; do printf '%s\\0' \"$a\"; done; printf '%s\\0' \"$PWD\" \"$KYT_V\""),
            QStringLiteral("argdump")};
        argv += hostile;
        SshRunner runner(params(true));
        const RunOutcome o = runner.run(argv, dir, {{QStringLiteral("KYT_V"), QStringLiteral("v 'x' $(y)")}},
                                        false, std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::Finished);
        // The expected output is the list followed by the working directory and the environment
        // value, in that order, as nulSplit returns them.
        QStringList expected = hostile;
        expected << dir << QStringLiteral("v 'x' $(y)");
        QCOMPARE(nulSplit(o.stdoutData), expected);
        // This file would exist only if a substitution inside one of the values had run.
        QVERIFY(!QFileInfo::exists(m_sandbox.hostPath(QStringLiteral("/tmp/pwned"))));
    }

    // A missing program is ProgramNotFound with empty standard error, while a script that exits
    // 127 itself is Finished with status 127, so a status of 127 alone does not make
    // ProgramNotFound. A shell that kills itself gives exitStatus -1 and the signal name without a
    // SIG prefix.
    void commandFailures() {
        SshRunner runner(params(true));
        RunOutcome o = runner.run({QStringLiteral("kyt-no-such-program"), QStringLiteral("-v")}, std::nullopt,
                                  {}, false, std::nullopt, {}, {});
        QCOMPARE(o.status, RunOutcome::Status::ProgramNotFound);
        QVERIFY(o.stderrData.isEmpty());
        o = runner.run({QStringLiteral("true")}, QStringLiteral("/no/such/dir"), {}, false, std::nullopt, {},
                       {});
        QCOMPARE(o.status, RunOutcome::Status::WorkingDirectoryFailed);
        o = runSimple(runner, QStringLiteral("echo gone >&2; exit 127"));
        QCOMPARE(o.status, RunOutcome::Status::Finished);
        QCOMPARE(o.exitStatus, 127);
        QCOMPARE(o.stderrData, QByteArray("gone\n"));
        o = runSimple(runner, QStringLiteral("kill -KILL $$"));
        QCOMPARE(o.exitStatus, -1);
        QCOMPARE(o.exitSignal, QStringLiteral("KILL"));
    }

    // With input the bytes reach cat's standard input. With std::nullopt cat still ends with
    // status 0, so it gets end of input and is not left waiting.
    void inputAndTerminal() {
        SshRunner runner(params(true));
        RunOutcome o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, false,
                                  QByteArray("typed secret\n"), {}, {});
        QCOMPARE(o.stdoutData, QByteArray("typed secret\n"));
        o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, false, std::nullopt, {}, {});
        QCOMPARE(o.exitStatus, 0);
        QByteArray fromSink;
        // Under a pty the terminal test succeeds, standard error is merged into standard output,
        // line ends become "\r\n", and the stdout sink sees the same bytes as stdoutData.
        o = runner.run({QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("test -t 1 && echo tty; echo err >&2")},
                       std::nullopt, {}, true, std::nullopt,
                       [&fromSink](const char* d, qsizetype n) { fromSink.append(d, n); }, {});
        QCOMPARE(o.stdoutData, QByteArray("tty\r\nerr\r\n"));
        QVERIFY(o.stderrData.isEmpty());
        QCOMPARE(fromSink, o.stdoutData);
        // Under a pty, given input is also followed by end of input, since cat exits with 0 only
        // after reading it.
        o = runner.run({QStringLiteral("cat")}, std::nullopt, {}, true, QByteArray("line\n"), {}, {});
        QCOMPARE(o.exitStatus, 0);
    }

    // 100 rounds of 40000 zero bytes to standard output and 30000 to standard error, interleaved,
    // give 4,000,000 and 3,000,000 bytes. Both buffers must hold every byte, and each sink's
    // running total must equal its buffer's size.
    void largeOutput() {
        SshRunner runner(params(true));
        qsizetype outSeen = 0, errSeen = 0;
        const RunOutcome o = runner.run(
            {QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral(
                 "i=0; while [ $i -lt 100 ]; do head -c 40000 /dev/zero; head -c 30000 /dev/zero >&2; "
                 "i=$((i+1)); done")},
            std::nullopt, {}, false, std::nullopt, [&](const char*, qsizetype n) { outSeen += n; },
            [&](const char*, qsizetype n) { errSeen += n; });
        QCOMPARE(o.stdoutData.size(), 100 * 40000);
        QCOMPARE(o.stderrData.size(), 100 * 30000);
        QCOMPARE(outSeen, o.stdoutData.size());
        QCOMPARE(errSeen, o.stderrData.size());
    }

    // SFTP: large content in one write (cut into allowed pieces), mode also for an
    // existing file, errors for a missing folder.
    void remoteFiles() {
        // The file already exists with other content and mode 666, so the write must replace the
        // content and set the mode on an existing file.
        const QString path = QStringLiteral("/tmp/kyt-sftp.bin");
        QVERIFY(
            m_sandbox
                .shell(QStringLiteral("echo old > ") + path + QStringLiteral("; chmod 666 ") + path, {}, true)
                .ok());
        // The size is 1,048,576 + 17 = 1,048,593 bytes. Byte i is i*7 mod 251, so i=40 gives
        // 280-251=29; 7 and 251 share no factor, so the pattern repeats only every 251 bytes and a
        // misplaced or repeated piece shows up in the comparison.
        QByteArray content(1024 * 1024 + 17, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 % 251);
        SshRunner runner(params(true));
        QString error;
        auto file = runner.openForWrite(path, 0600, &error);
        QVERIFY2(file, qPrintable(error));
        QVERIFY2(file->write(content.constData(), content.size()), qPrintable(file->errorString()));
        QVERIFY(file->close());
        // The handle is closed and released before the host side reads the file.
        file.reset();
        const QString host = m_sandbox.hostPath(path);
        QFile check(host);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), content);
        struct stat st {};
        // The file is checked from the host side: its mode bits masked with 0777 must be 0600,
        // which replaces the 666 set above.
        QCOMPARE(::stat(QFile::encodeName(host).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        // A missing parent folder makes openForWrite return nothing, and the error must name the
        // path.
        QVERIFY(!runner.openForWrite(QStringLiteral("/no/such/dir/f"), 0644, &error));
        QVERIFY(error.contains(QLatin1String("/no/such/dir/f")));
    }

    // A server that takes passwords only through keyboard-interactive (PAM): the password
    // login works, a wrong password is a failed connection (a job ends with 25) that does
    // not show it, a key still works.
    void keyboardInteractiveOnly() {
        // The second sandbox takes passwords only through keyboard-interactive, and its password
        // holds quotes and a command substitution that must pass through unchanged.
        sim::SandboxFixture::Options options;
        options.keyboardInteractiveOnly = true;
        options.password = QStringLiteral("Kbd 'int' $(pw)");
        test::JobSandbox env;
        QString why;
        QVERIFY2(env.start(options, &why), qPrintable(why));
        sim::SandboxFixture& kbd = env.sb();
        // Builds parameters for the second sandbox without setting a policy: a password when one
        // is given, otherwise the key file.
        const auto login = [&](const std::optional<QString>& password) {
            SshConnectionParams p;
            p.host = kbd.host();
            p.port = QString::number(kbd.port());
            p.user = kbd.user();
            if (password)
                p.password = *password;
            else
                p.keyFile = kbd.privateKeyFile();
            p.knownHostsFile = knownHosts();
            SshRunner runner(p);
            return runner.run({QStringLiteral("id"), QStringLiteral("-un")}, std::nullopt, {}, false,
                              std::nullopt, {}, {});
        };
        // The server really refuses the plain password method.
        QVERIFY(kbd.sshWithPassword(QStringLiteral("true"), kbd.password()).exitCode != 0);
        RunOutcome o = login(kbd.password());
        QVERIFY2(o.status == RunOutcome::Status::Finished, qPrintable(o.error));
        QCOMPARE(o.stdoutData, kbd.user().toUtf8() + '\n');
        o = login(QStringLiteral("not-the-password"));
        QCOMPARE(o.status, RunOutcome::Status::ConnectionFailed);
        // The failure says that password authentication failed but never repeats the wrong
        // password.
        QVERIFY(o.error.contains(QLatin1String("Password authentication failed")));
        QVERIFY(!o.error.contains(QLatin1String("not-the-password")));
        o = login(std::nullopt);
        QCOMPARE(o.status, RunOutcome::Status::Finished);

        // The same server, reached through the job engine: the configured password works, then a
        // wrong one makes DO_GETDEPOTS end with RET_SSHCONNERR, whose value is 25.
        QCOMPARE(env.run(OpEnum::DO_GETDEPOTS).ret, int(RET_OK));
        env.cfg().set_vesk_pass(QStringLiteral("not-the-password"));
        const JobResult r = env.run(OpEnum::DO_GETDEPOTS);
        QCOMPARE(r.ret, int(RET_SSHCONNERR));
        QCOMPARE(r.ret, 25);
        // The sandbox is stopped before its log text is read, and neither password may appear in
        // that text.
        env.stop();
        QVERIFY(!env.logText().contains(options.password));
        QVERIFY(!env.logText().contains(QLatin1String("not-the-password")));
    }

    // A name in the shared /tmp (or another folder others can write) is never written
    // through: a link of our own is replaced, anything of the second user refused. The
    // file the links point at, one of the SSH user, keeps its content.
    void remoteFilesNeverFollow_data() {
        // plant is a shell command with %1 for the SSH user and %2 for the path; asOther runs it
        // as the second user; opens says whether openForWrite must succeed.
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("asOther");
        QTest::addColumn<bool>("opens");
        const QString link = QStringLiteral("ln -s /home/%1/victim %2");
        QTest::newRow("own stale link in /tmp") << link << false << true;
        QTest::newRow("other user's link in /tmp") << link << true << false;
        // The trailing shell comment holds %1 only so that arg(user, path) still puts the path
        // into %2. With no %1 in the text, QString::arg would put the user name where %2 stands.
        QTest::newRow("other user's file in /tmp")
            << QStringLiteral("echo planted > %2; chmod 666 %2 # not for %1") << true << false;
        QTest::newRow("other user's link in a shared folder") << link << true << false;
    }
    void remoteFilesNeverFollow() {
        QFETCH(QString, plant);
        QFETCH(bool, asOther);
        QFETCH(bool, opens);
        // Only the row whose tag contains "shared" uses /tmp/shared instead of /tmp.
        const bool shared = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("shared"));
        const QString folder = shared ? QStringLiteral("/tmp/shared") : QStringLiteral("/tmp");
        const QString path = folder + QStringLiteral("/kyt-fixed.name");
        const QString victim = QStringLiteral("/home/%1/victim").arg(m_sandbox.user());
        // Each row starts clean: the old name and the shared folder are removed, the folder is
        // made world-writable again, and the victim file in the SSH user's home is reset to
        // "victim".
        QVERIFY(m_sandbox
                    .shell(QStringLiteral(
                               "rm -rf /tmp/shared %1; mkdir -m 0777 /tmp/shared; chmod 0777 /tmp/shared; "
                               "echo victim > %2")
                               .arg(path, victim),
                           {}, true)
                    .ok());
        const QString command = plant.arg(m_sandbox.user(), path);
        const sim::SandboxRun planted =
            asOther ? m_sandbox.shellAsOtherUser(command) : m_sandbox.shell(command, {}, true);
        QVERIFY2(planted.ok(), planted.err.constData());

        SshRunner runner(params(true));
        QString error;
        auto file = runner.openForWrite(path, 0600, &error);
        // The user's own link opens; anything owned by the second user is refused.
        QCOMPARE(bool(file), opens);
        if (file) {
            QVERIFY(file->write("ours\n", 5));
            QVERIFY(file->close());
            // After the write the name is a regular file with mode 600 holding only the new line,
            // so the link was replaced and not followed.
            QCOMPARE(
                m_sandbox.shell(QStringLiteral("stat -c %F:%a ") + path + QStringLiteral("; cat ") + path)
                    .outText(),
                QStringLiteral("regular file:600\nours\n"));
        } else {
            // A refusal reports "path: reason".
            QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
        }
        // In every row the file the links point at keeps its content.
        QCOMPARE(m_sandbox.shell(QStringLiteral("cat ") + victim).outText(), QStringLiteral("victim\n"));
        // Clean-up whose result is not checked.
        m_sandbox.shell(QStringLiteral("rm -rf /tmp/shared ") + path);
    }
};

QTEST_GUILESS_MAIN(TestSshRunner)
#include "tst_sshrunner.moc"
