// The job engine on this machine: error scan, progress, masking, where commands run,
// failures of connection, program and working directory, and the package-job rules.
#include "confighandler.h"
#include "constants.h"
#include "datadefinition.h"
#include "logging.h"
#include "processing/localrunner.h"
#include "processing/packagejobs.h"
#include "processing/progresshook.h"
#include "processing/sshrunner.h"
#include "processing/veskprocessing.h"
#include "testsupport.h"

#include <QDir>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace kyt;

namespace {

// Collects every record as "LEVEL|message".
class CaptureLog : public LogDestination {
public:
    // LOG_DEBUG is passed to the base class; tests read DEBUG, SSH, SSHINFO and ERROR records from
    // lines.
    CaptureLog()
        : LogDestination(LOG_DEBUG) {}
    void emitRecord(const LogRecord& r) override { lines << r.levelName() + QLatin1Char('|') + r.message; }
    // The prefix includes the bar, so "SSH" does not pick up "SSHINFO|..." records; the text after
    // the bar comes back in record order.
    QStringList at(const QString& level) const {
        QStringList out;
        for (const QString& l : lines) {
            if (l.startsWith(level + QLatin1Char('|')))
                out << l.mid(level.size() + 1);
        }
        return out;
    }
    QStringList lines;
};

// The engine's user-facing messages, compared verbatim; kConnMsg ends every connection failure.
const QString kConnMsg = QStringLiteral("Error establishing SSH connection. See Log for details.");
const QString kNotFound = QStringLiteral("Possible error: command or file not found. Check log.");
const QString kUndefined = QStringLiteral("Undefined error occurred. Check log.");
const QString kDenied = QStringLiteral("Permission denied. Check log.");

// Keeps the text after "] " and drops its last character, the percent sign: "In progress: \r[==]
// 12.5%" gives "12.5".
QStringList progressValues(const QStringList& texts) {
    QStringList values;
    for (const QString& t : texts)
        values << t.mid(t.indexOf(QLatin1String("] ")) + 2).chopped(1);
    return values;
}

} // namespace

class TestVeskProcessing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // The handler made here must be the one ConfigHandler::cfg() returns, as initTestCase checks.
    std::unique_ptr<ConfigHandler> m_cfg;
    std::shared_ptr<CaptureLog> m_log;

    ConfigHandler& cfg() { return *m_cfg; }

    // Every name resolves to the loopback address unless a test says otherwise.
    static void localSeams(bool loopbackIsLocal = true) {
        VeskProcessing::NetworkSeams s;
        s.resolve = [](const QString&) {
            return std::optional<QString>(QStringLiteral("127.0.0.1"));
        };
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        s.loopbackIsLocal = loopbackIsLocal;
        VeskProcessing::setNetworkSeams(s);
    }

private slots:
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        // Clearing the shared handler first lets the new one register as the shared one, which the
        // next check confirms.
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        QCOMPARE(ConfigHandler::cfg(), m_cfg.get());
        VeskProcessing::setProgressChannels(nullptr, nullptr);
    }
    void cleanupTestCase() {
        // The seams are restored before the handler goes, then the shared slot is cleared.
        VeskProcessing::resetNetworkSeams();
        m_cfg.reset();
        ConfigHandler::resetShared();
    }
    void init() {
        // A fresh capture for each test, so records from one test never show up in the next.
        m_log = std::make_shared<CaptureLog>();
        Logger::addDestination(m_log);
        // Every test starts from this configuration, so tests that change the port, key use or
        // depot functions rely on init to undo it. localSeams then resolves the server to
        // loopback, so commands in these tests run on this machine.
        cfg().set_vesk_server(QStringLiteral("kyt-engine.test"));
        cfg().set_vesk_user(QStringLiteral("packager"));
        cfg().set_vesk_pass(QString());
        cfg().set_sshport(QStringLiteral("22"));
        cfg().set_usekeyfile(QStringLiteral("False"));
        cfg().set_use_depot_funcs(QStringLiteral("False"));
        cfg().set_wb_new(QStringLiteral("True"));
        localSeams();
    }
    void cleanup() {
        // Removed by pointer before the shared pointer is dropped.
        Logger::removeDestination(m_log.get());
        m_log.reset();
    }

    // ---- error scan ----

    void errorScan_data() {
        // hasErrors matches case-insensitively and adds each row's message once, joined by
        // newlines in the order found. The catch-all undefined message comes only from a line with
        // "error" seen before any specific row has matched.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean") << QStringList{QStringLiteral("all good"), QStringLiteral("done")} << false
                               << QString();
        QTest::newRow("blank lines") << QStringList{QStringLiteral("   "), QString()} << false << QString();
        QTest::newRow("error in any case")
            << QStringList{QStringLiteral("an eRRor happened")} << true << kUndefined;
        // A line with "error" and "adding file" counts as clean.
        QTest::newRow("error with adding file")
            << QStringList{QStringLiteral("error info: adding FILE x")} << false << QString();
        // One line can match two rows: both messages appear, the permission message first.
        QTest::newRow("two rows in one line")
            << QStringList{QStringLiteral("Permission denied: /x not found")} << true
            << kDenied + QLatin1Char('\n') + kNotFound;
        QTest::newRow("same message twice")
            << QStringList{QStringLiteral("a not found"), QStringLiteral("b NOT FOUND")} << true << kNotFound;
        // A line that matches a specific row gives only that row's message, not the catch-all as
        // well.
        QTest::newRow("specific row first: no undefined error")
            << QStringList{QStringLiteral("ERROR: Package file broken")} << true
            << QStringLiteral("Package file error. Check log.");
        // Once a specific row has matched, a later bare error line adds nothing; in the reverse
        // order, the next row, both messages appear.
        QTest::newRow("undefined only before the first find")
            << QStringList{QStringLiteral("x not found"), QStringLiteral("ERROR later")} << true << kNotFound;
        QTest::newRow("undefined first, then specific")
            << QStringList{QStringLiteral("ERROR first"), QStringLiteral("y not found")} << true
            << kUndefined + QLatin1Char('\n') + kNotFound;
        // vesk-makeproductfile with permission denied gives its own message first and then the
        // generic permission message.
        QTest::newRow("makeproductfile")
            << QStringList{QStringLiteral("vesk-makeproductfile: Permission denied: /w")} << true
            << QStringLiteral(
                   "Permission denied during vesk-makeproductfile. Check log or raise log level for "
                   "vesk-makeproductfile.\n") +
                   kDenied;
        QTest::newRow("locked")
            << QStringList{QStringLiteral("product p is currently locked on depot d")} << true
            << QStringLiteral(
                   "The requested product action is not possible, because it is currently locked on "
                   "the server. Check log.");
        // Rows without the word "error": a missing row turns a failed command into success.
        QTest::newRow("no ip address")
            << QStringList{QStringLiteral("Failed to get ip address for host 'pc-9.lan'")} << true
            << QStringLiteral("Failed to get ip address for host. Check log.");
        QTest::newRow("logon failure")
            << QStringList{QStringLiteral("Failed to connect: NT_STATUS_LOGON_FAILURE")} << true
            << QStringLiteral("Network logon failed. Check log.");
        QTest::newRow("failed to execute")
            << QStringList{QStringLiteral("Failed to execute 'vesk-admin'")} << true
            << QStringLiteral("Failed to execute vesk command. Check log.");
        QTest::newRow("backend") << QStringList{QStringLiteral("Backend error: Failed to install package x")}
                                 << true << QStringLiteral("Backend error: installation failed.");
        // Two rows in one line: the install-command message, then the lock message.
        QTest::newRow("install command and lock")
            << QStringList{QStringLiteral("ERROR: Failed to process command 'install': Product 'x' currently "
                                          "locked on depot 'd'")}
            << true
            << QStringLiteral("Could not process 'install' command.\nThe requested product action is not "
                              "possible, because it is currently locked on the server. Check log.");
        QTest::newRow("extract") << QStringList{QStringLiteral(
                                        "ERROR: Failed to process command 'extract': x exists")}
                                 << true << QStringLiteral("Error during package extraction. Check log.");
        QTest::newRow("ascii codec")
            << QStringList{QStringLiteral("ERROR: 'ascii' codec can't encode character u'\\xe4'")} << true
            << QStringLiteral("There are umlauts in some fields which can't be processed: build failed.");
    }
    // Built with no control file and REFUSE; only the returned pair is compared.
    void errorScan() {
        QFETCH(QStringList, lines);
        QFETCH(bool, found);
        QFETCH(QString, message);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        const auto result = p.hasErrors(lines);
        QCOMPARE(result.first, found);
        QCOMPARE(result.second, message);
    }

    // With an info logger, lines are logged at SSH until the first error; matching lines
    // are logged at ERROR once per matching row.
    void errorScanLogging() {
        // The middle line matches both the permission row and the not-found row, so it is logged
        // twice at ERROR. "step 3" comes after the first error and is not logged at SSH.
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        p.hasErrors({QStringLiteral("step 1"), QStringLiteral("Permission denied: x not found"),
                     QStringLiteral("step 3")},
                    LOG_SSH);
        QCOMPARE(m_log->at(QStringLiteral("SSH")), QStringList{QStringLiteral("step 1")});
        QCOMPARE(m_log->at(QStringLiteral("ERROR")),
                 (QStringList{QStringLiteral("Permission denied: x not found"),
                              QStringLiteral("Permission denied: x not found")}));
    }

    // Which output is scanned: standard error when it has lines, else standard output;
    // the product list is never scanned.
    void scannedStream_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("ret");
        QTest::newRow("stdout error, stderr empty") << QStringLiteral("echo 'ERROR: Package file x'")
                                                    << int(OpEnum::DO_GETDEPOTS) << int(RET_SSHCMDERR);
        // The note on standard error means standard error is the stream scanned; it finds nothing
        // and the status is 0, so the error on standard output goes unseen.
        QTest::newRow("stdout error, stderr has lines")
            << QStringLiteral("echo 'ERROR: Package file x'; echo note >&2") << int(OpEnum::DO_GETDEPOTS)
            << int(RET_OK);
        QTest::newRow("stderr error") << QStringLiteral("echo fine; echo 'x: not found' >&2")
                                      << int(OpEnum::DO_GETDEPOTS) << int(RET_SSHCMDERR);
        QTest::newRow("product list unscanned") << QStringLiteral("echo 'ERROR: broken'; echo 'ERROR' >&2")
                                                << int(OpEnum::DO_GETPRODUCTS) << int(RET_OK);
        // The text is clean, but status 4 alone fails the job.
        QTest::newRow("non-zero exit alone")
            << QStringLiteral("echo fine; exit 4") << int(OpEnum::DO_GETDEPOTS) << int(RET_SSHCMDERR);
    }
    // The third argument is the code set on failure. The checks tie MS_INFO and "Command
    // executed." to success and MS_ERR to failure.
    void scannedStream() {
        QFETCH(QString, script);
        QFETCH(int, action);
        QFETCH(int, ret);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        const auto out = p._processAction(VeskProcessing::shellCommand(script), static_cast<OpEnum>(action),
                                          RET_SSHCMDERR, false);
        QVERIFY(out.has_value());
        QCOMPARE(p.ret(), ret);
        QCOMPARE(toString(p.rettype()), toString(ret == RET_OK ? MsgEnum::MS_INFO : MsgEnum::MS_ERR));
        QCOMPARE(p.retmsg() == QStringLiteral("Command executed."), ret == RET_OK);
    }

    // A non-zero exit status fails the command's job with its last lines (masked), also
    // when no error text matches or the output is not scanned; the catch-all message gets
    // the server's own error line. Commands whose status means something else keep
    // their job's result.
    void exitStatus_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("ret");
        QTest::addColumn<QString>("message");
        // Filled with the status, then followed either by " It said nothing." or by the last three
        // non-blank lines of standard error, or of standard output when standard error has none.
        const QString failed = QStringLiteral("The command failed on the server (exit status %1).");
        QTest::newRow("silent failure")
            << QStringLiteral("exit 3") << int(OpEnum::DO_BUILD) << int(RET_PBUILD)
            << failed.arg(3) + QStringLiteral(" It said nothing. See Log for details.");
        // Standard error "a, blank, b, c, blank, d" has four non-blank lines; the last three are
        // b, c and d, and "out" on standard output is ignored.
        QTest::newRow("last three lines, standard error first")
            << QStringLiteral("echo out; printf 'a\\n\\nb\\nc\\n\\nd\\n' >&2; exit 1")
            << int(OpEnum::DO_UPLOAD) << int(RET_PUPLOAD)
            << failed.arg(1) + QStringLiteral("\nThe server said: b\nc\nd");
        // Leading blanks are trimmed: "  45.0 %" becomes "45.0 %".
        QTest::newRow("standard output when standard error is empty")
            << QStringLiteral("echo '  45.0 %'; echo 'disk is full'; exit 2") << int(OpEnum::DO_UNINSTALL)
            << int(RET_PUNINSTALL)
            << failed.arg(2) + QStringLiteral("\nThe server said: 45.0 %\ndisk is full");
        QTest::newRow("password masked")
            << QStringLiteral("echo 'login with Pw-9x failed' >&2; exit 5") << int(OpEnum::DO_GETDEPOTS)
            << int(RET_SSHCMDERR)
            << failed.arg(5) + QStringLiteral("\nThe server said: login with ***SECRET*** failed");
        QTest::newRow("product list: not scanned, still failed")
            << QStringLiteral("echo '[]'; echo 'backend gone' >&2; exit 1") << int(OpEnum::DO_GETPRODUCTS)
            << int(RET_SSHCMDERR) << failed.arg(1) + QStringLiteral("\nThe server said: backend gone");
        // Only the line that begins with "ERROR:" is quoted; the progress line and "done" are not.
        QTest::newRow("catch-all row and failed: the server's error line")
            << QStringLiteral(
                   "echo '  10.0 %'; echo \"ERROR: Product 'kyt-demo' is not installed\"; echo done; exit 1")
            << int(OpEnum::DO_QUICKUNINST) << int(RET_PUNINSTALL)
            << kUndefined + QStringLiteral("\nThe server said: ERROR: Product 'kyt-demo' is not installed");
        // With status 0 the catch-all keeps only the table's text.
        QTest::newRow("catch-all row, exit 0: the table's text")
            << QStringLiteral("echo 'ERROR: odd'") << int(OpEnum::DO_GETDEPOTS) << int(RET_SSHCMDERR)
            << kUndefined;
        QTest::newRow("specific row and failed: the table's text")
            << QStringLiteral("echo \"ERROR: Package file 'x' does not exist\" >&2; exit 1")
            << int(OpEnum::DO_INSTALL) << int(RET_PINSTALL)
            << QStringLiteral("Package file error. Check log.");
        // The same command and output pass in the md5 job's precheck, yet fail a depot query, as
        // the next row shows.
        QTest::newRow("md5sum's usage in its precheck")
            << QStringLiteral("md5sum -h") << int(OpEnum::DO_GENMD5) << int(RET_OK)
            << QStringLiteral("Command executed.");
        QTest::newRow("md5sum's usage elsewhere")
            << QStringLiteral("md5sum -h") << int(OpEnum::DO_GETDEPOTS) << int(RET_SSHCMDERR) << QString();
    }
    void exitStatus() {
        QFETCH(QString, script);
        QFETCH(int, action);
        QFETCH(int, ret);
        QFETCH(QString, message);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        // Registered so the masked row can check that the secret is replaced in the quoted lines.
        p.add_secret(QStringLiteral("Pw-9x"));
        // md5sum's precheck runs in split form, as the job sends it.
        const QStringList cmd = script == KYT_PRECHECK_MD5 ? VeskProcessing::splitCommand(script)
                                                           : VeskProcessing::shellCommand(script);
        // The failure code passed is the expected one, or RET_SSHCMDERR for rows expected to
        // succeed, so a wrong success or failure shows up as a wrong code.
        QVERIFY(
            p._processAction(cmd, static_cast<OpEnum>(action), ret == RET_OK ? RET_SSHCMDERR : ret, false));
        QCOMPARE(p.ret(), ret);
        // An empty message skips the text check; only the code and type are compared.
        if (!message.isEmpty())
            QCOMPARE(p.retmsg(), message);
        QCOMPARE(toString(p.rettype()), toString(ret == RET_OK ? MsgEnum::MS_INFO : MsgEnum::MS_ERR));
        // Rows whose message quotes an exit status, catch-all rows excepted, must have logged
        // "Command failed with exit status ..." as their first ERROR record.
        if (ret != RET_OK && !message.startsWith(kUndefined) &&
            message.contains(QLatin1String("exit status")))
            QVERIFY(m_log->at(QStringLiteral("ERROR"))
                        .first()
                        .startsWith(QLatin1String("Command failed with exit status")));
        // A clean-up command's status never changes the result.
        VeskProcessing c(nullptr, HostKeyPolicy::REFUSE);
        // The final true marks a clean-up command: exit 1 leaves RET_OK.
        QVERIFY(c._processAction(VeskProcessing::shellCommand(QStringLiteral("exit 1")), OpEnum::DO_DEPLOY,
                                 RET_SSHCMDERR, false, std::nullopt, true));
        QCOMPARE(c.ret(), int(RET_OK));
    }

    // After the first failure later commands do not run; a clean-up command does and
    // leaves the result alone.
    void stickyResultAndCleanup() {
        QTemporaryDir dir;
        const QString later = dir.filePath(QStringLiteral("later"));
        const QString cleaned = dir.filePath(QStringLiteral("cleaned"));
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        // The output matches the "Failed to execute" row, so the job fails with RET_SSHCMDERR
        // although the command's status is 0.
        QVERIFY(p._processAction(VeskProcessing::shellCommand(QStringLiteral("echo 'Failed to execute x'")),
                                 OpEnum::DO_GETDEPOTS, RET_SSHCMDERR, false));
        QCOMPARE(p.ret(), int(RET_SSHCMDERR));
        const QString message = p.retmsg();
        QCOMPARE(message, QStringLiteral("Failed to execute vesk command. Check log."));
        // After a failure the next command returns nothing and touch never runs. The code passed
        // here, RET_PBUILD, does not replace the first code.
        QVERIFY(!p._processAction(QStringList{QStringLiteral("touch"), later}, OpEnum::DO_GETDEPOTS,
                                  RET_PBUILD, false));
        QVERIFY(!QFileInfo::exists(later));
        // A clean-up command still runs, since its file appears, and its "ERROR" output changes
        // neither the code nor the message.
        QVERIFY(
            p._processAction(VeskProcessing::shellCommand(QStringLiteral("touch ") + shell_quote(cleaned) +
                                                          QStringLiteral("; echo ERROR")),
                             OpEnum::DO_DEPLOY, RET_PBUILD, false, std::nullopt, true));
        QVERIFY(QFileInfo::exists(cleaned));
        QCOMPARE(p.ret(), int(RET_SSHCMDERR));
        QCOMPARE(p.retmsg(), message);
    }

    void programNotFound() {
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        // A missing program gives no output and RET_SSHCMDERR even though RET_PBUILD was passed,
        // with exactly two ERROR records: first the code, then the message with the command line.
        const auto out =
            p._processAction(QStringLiteral("kyt-no-such-tool -v"), OpEnum::DO_GETDEPOTS, RET_PBUILD, false);
        QVERIFY(!out);
        QCOMPARE(p.ret(), int(RET_SSHCMDERR));
        QCOMPARE(toString(p.rettype()), toString(MsgEnum::MS_ERR));
        QCOMPARE(p.retmsg(), QStringLiteral("Command not found. See Log for details."));
        QCOMPARE(
            m_log->at(QStringLiteral("ERROR")),
            (QStringList{QStringLiteral("Set return code to RET_SSHCMDERR"),
                         QStringLiteral("Command not found. See Log for details: kyt-no-such-tool -v")}));
    }

    // Standard input reaches the program and is never logged; output lines are logged at
    // SSH except for the quiet kinds.
    void inputAndOutputLogging() {
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        // "kyt-input-value" has 15 characters, so "matched 15" shows the input arrived on standard
        // input, while the value itself stays out of every log record.
        const auto out =
            p._processAction(VeskProcessing::shellCommand(QStringLiteral("read x; echo \"matched ${#x}\"")),
                             OpEnum::DO_SETRIGHTS, RET_SSHCMDERR, false, QStringLiteral("kyt-input-value"));
        QCOMPARE(out.value_or(QString()), QStringLiteral("matched 15\n"));
        QVERIFY(m_log->at(QStringLiteral("SSH")).contains(QStringLiteral("matched 15")));
        QVERIFY(!m_log->lines.join(QLatin1Char('\n')).contains(QLatin1String("kyt-input-value")));
        m_log->lines.clear();
        // A plain QString command works as well. DO_GETDEPOTS is one of the quiet kinds, so its
        // output is not logged at SSH, while an SSHINFO record still says how the shell was
        // started.
        QVERIFY(p._processAction(QStringLiteral("echo quiet-output"), OpEnum::DO_GETDEPOTS, RET_SSHCMDERR,
                                 false));
        QVERIFY(!m_log->at(QStringLiteral("SSH")).contains(QStringLiteral("quiet-output")));
        QVERIFY(
            m_log->at(QStringLiteral("SSHINFO"))
                .contains(QStringLiteral("Start SSH shell with full environment update / no pseudo TTY")));
    }

    // ---- progress ----

    void progressHook_data() {
        // A value is read from the line being built: after leading blanks, digits and a point make
        // the number, and every byte written once the number has begun emits the current value; a
        // line end emits nothing. "  12.5 word\n" gives 1.0 at '1', 12.0 at '2' and '.', 12.5 at
        // '5', then 12.5 for the space and each of the four letters, nine values in all.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("bytewise");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("example") << QByteArray("  12.5 word\n") << true
                                 << QStringList{QStringLiteral("1.0"),  QStringLiteral("12.0"),
                                                QStringLiteral("12.0"), QStringLiteral("12.5"),
                                                QStringLiteral("12.5"), QStringLiteral("12.5"),
                                                QStringLiteral("12.5"), QStringLiteral("12.5"),
                                                QStringLiteral("12.5")};
        // A line that does not begin with a digit emits nothing, and that includes a line
        // beginning with a point.
        QTest::newRow("letter first") << QByteArray("abc 12\n") << true << QStringList();
        QTest::newRow("lone point") << QByteArray(".\n") << true << QStringList();
        QTest::newRow("point first") << QByteArray(".5\n") << true << QStringList();
        QTest::newRow("blank line") << QByteArray("  \n\n") << true << QStringList();
        // No line end is needed: "45" emits 4.0 and then 45.0.
        QTest::newRow("whole number")
            << QByteArray("45") << true << QStringList{QStringLiteral("4.0"), QStringLiteral("45.0")};
        // Written in one piece, each line that begins with a number emits once; "x 30" does not.
        QTest::newRow("chunk of lines") << QByteArray("10 a\n20 b\nx 30\n") << false
                                        << QStringList{QStringLiteral("10.0"), QStringLiteral("20.0")};
        // Of the four single-byte writes only two emit, both 5.0.
        QTest::newRow("broken utf-8 byte ignored")
            << QByteArray("5\xc3\xa9x") << true << QStringList{QStringLiteral("5.0"), QStringLiteral("5.0")};
        // The '\r' emits 7.0 again and the '\n' emits nothing.
        QTest::newRow("crlf line") << QByteArray("7\r\n") << true
                                   << QStringList{QStringLiteral("7.0"), QStringLiteral("7.0")};
    }
    void progressHook() {
        QFETCH(QByteArray, input);
        QFETCH(bool, bytewise);
        QFETCH(QStringList, values);
        QStringList texts;
        AnalyseProgressHook hook(this, nullptr, [&texts](const QString& t) { texts << t; });
        if (bytewise) {
            for (char c : input)
                hook.write(&c, 1);
        } else {
            hook.write(input);
        }
        QCOMPARE(progressValues(texts), values);
    }

    void progressText() {
        // The bar has one '=' for each full 5 percent: 12.5 gives 2, 45 gives 9 and 4.99 gives 0.
        // A whole number is shown with one decimal, so 45 becomes 45.0.
        QCOMPARE(AnalyseProgressHook::progressText(12.5), QStringLiteral("In progress: \r[==] 12.5%"));
        QCOMPARE(AnalyseProgressHook::progressText(45), QStringLiteral("In progress: \r[=========] 45.0%"));
        QCOMPARE(AnalyseProgressHook::progressText(4.99), QStringLiteral("In progress: \r[] 4.99%"));
        // A line that begins with a size or a checksum must not build a giant bar.
        QCOMPARE(AnalyseProgressHook::progressText(1e300), QStringLiteral("In progress: \r[") +
                                                               QString(20, QLatin1Char('=')) +
                                                               QStringLiteral("] 1e+300%"));
        QStringList texts;
        AnalyseProgressHook hook(this, nullptr, [&texts](const QString& t) { texts << t; });
        // 5000 nines are past the range of a double and read as infinity; the write emits one text
        // that ends in "] inf%".
        hook.write(QByteArray(5000, '9') + " bytes");
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().endsWith(QLatin1String("] inf%")));
    }

    // The wrapped stream receives what is emitted.
    void progressChannel() {
        // A temporary file serves as the wrapped stream; it is flushed and rewound before reading,
        // and the text must arrive with no line end added.
        std::FILE* f = std::tmpfile();
        QVERIFY(f);
        // No callback, so the text goes only to the stream.
        AnalyseProgressHook hook(this, f, {});
        hook.write(QByteArray("50 x\n"));
        hook.flush();
        std::rewind(f);
        char buf[256] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        QCOMPARE(QString::fromUtf8(buf, static_cast<int>(n)),
                 QStringLiteral("In progress: \r[==========] 50.0%"));
    }

    // Progress of a command reaches progressChanged; the query kinds have no stdout hook.
    void progressThroughEngine() {
        // The same output: DO_GETDEPOTS gets a stdout hook and emits, while DO_GETCLIENTS gets
        // none and the spy stays empty.
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        QSignalSpy spy(&p, &VeskProcessing::progressChanged);
        QVERIFY(p._processAction(VeskProcessing::shellCommand(QStringLiteral("echo '50 percent'")),
                                 OpEnum::DO_GETDEPOTS, RET_SSHCMDERR, false));
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().first().toString(), QStringLiteral("In progress: \r[==========] 50.0%"));
        spy.clear();
        QVERIFY(p._processAction(VeskProcessing::shellCommand(QStringLiteral("echo '50 percent'")),
                                 OpEnum::DO_GETCLIENTS, RET_SSHCMDERR, false));
        QVERIFY(spy.isEmpty());
    }

    // ---- masking ----

    void masking_data() {
        QTest::addColumn<QString>("sshpass");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // An empty password must mask nothing, since an empty pattern would match everywhere.
        QTest::newRow("empty password masks nothing")
            << QString() << QStringList() << QStringLiteral("user x pass ''")
            << QStringLiteral("user x pass ''");
        QTest::newRow("twice in a line")
            << QStringLiteral("pw9") << QStringList() << QStringLiteral("pw9 and pw9!")
            << QStringLiteral("***SECRET*** and ***SECRET***!");
        QTest::newRow("sudo password")
            << QStringLiteral("ssh-pw") << QStringList{QStringLiteral("sudo-pw")}
            << QStringLiteral("ssh-pw sudo-pw") << QStringLiteral("***SECRET*** ***SECRET***");
        // The expected result needs "xabcx" replaced before "abc"; replacing "abc" first would
        // leave "x***SECRET***x".
        QTest::newRow("one password inside another")
            << QStringLiteral("abc") << QStringList{QStringLiteral("xabcx")} << QStringLiteral("xabcx abc")
            << QStringLiteral("***SECRET*** ***SECRET***");
    }
    void masking() {
        QFETCH(QString, sshpass);
        QFETCH(QStringList, secrets);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        // The SSH password and the added secrets are masked by the same call.
        p.set_sshpass(sshpass);
        for (const QString& s : secrets)
            p.add_secret(s);
        QCOMPARE(p._obscurepass(line), expected);
    }

    // ---- where commands run ----

    void runnerChoice_data() {
        QTest::addColumn<QString>("resolved"); // empty: unresolvable
        QTest::addColumn<QString>("useKey");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("kind");
        QTest::newRow("loopback name") << QStringLiteral("127.0.1.1") << QStringLiteral("False")
                                       << QStringLiteral("127.0.1.1") << QStringLiteral("local");
        QTest::newRow("own address") << QStringLiteral("192.0.2.250") << QStringLiteral("True")
                                     << QStringLiteral("127.0.0.1") << QStringLiteral("local");
        QTest::newRow("remote by password") << QStringLiteral("198.51.100.7") << QStringLiteral("False")
                                            << QStringLiteral("198.51.100.7") << QStringLiteral("password");
        QTest::newRow("remote by key file") << QStringLiteral("198.51.100.7") << QStringLiteral("True")
                                            << QStringLiteral("198.51.100.7") << QStringLiteral("keyfile");
        QTest::newRow("unresolvable") << QString() << QStringLiteral("False") << QStringLiteral("0.0.0.0")
                                      << QStringLiteral("password");
    }
    void runnerChoice() {
        QFETCH(QString, resolved);
        QFETCH(QString, useKey);
        QFETCH(QString, ip);
        QFETCH(QString, kind);
        VeskProcessing::NetworkSeams s;
        // Only the configured server name resolves; any other name gets std::nullopt.
        s.resolve = [resolved](const QString& name) {
            return name == QLatin1String("kyt-engine.test") && !resolved.isEmpty()
                       ? std::optional<QString>(resolved)
                       : std::nullopt;
        };
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        VeskProcessing::setNetworkSeams(s);
        cfg().set_usekeyfile(useKey);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        QCOMPARE(p.ip(), ip);
        // shell() creates the runner, and its concrete type together with the DEBUG records shows
        // which route was taken.
        CommandRunner* runner = p.shell();
        const QStringList debug = m_log->at(QStringLiteral("DEBUG"));
        if (kind == QLatin1String("local")) {
            QVERIFY(dynamic_cast<LocalRunner*>(runner));
            QVERIFY(debug.contains(QStringLiteral("Establishing local shell")));
        } else {
            QVERIFY(dynamic_cast<SshRunner*>(runner));
            const QString via =
                kind == QLatin1String("keyfile")
                    ? QStringLiteral("Establishing ssh shell via private keyfile authorization")
                    : QStringLiteral("Establishing ssh shell via user/password authorization");
            const int at = debug.indexOf(via);
            QVERIFY(at >= 0);
            // The three DEBUG records right after the route line give address, port and user in
            // that order.
            QCOMPARE(debug.mid(at + 1, 3),
                     (QStringList{QStringLiteral("Server IP: ") + ip, QStringLiteral("Port no: 22"),
                                  QStringLiteral("Username: packager")}));
        }
    }

    void localAddress() {
        // A static call with no seams involved; the test only needs a string that parses as an
        // IPv4 address.
        const QString address = VeskProcessing::_get_local_ip();
        QHostAddress parsed;
        QVERIFY2(parsed.setAddress(address) && parsed.protocol() == QAbstractSocket::IPv4Protocol,
                 qPrintable(address));
    }

    // Every connection failure ends the job with RET_SSHCONNERR, the fixed message and an
    // absent output; a build leaves no marker file behind.
    void connectionFailures_data() {
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("port");
        // Three causes: no address, a closed port, and a port that is not a number.
        QTest::newRow("unresolvable name") << QString() << QStringLiteral("22");
        QTest::newRow("closed port") << QStringLiteral("127.0.0.1") << QString::number(test::closedPort());
        QTest::newRow("port is no number") << QStringLiteral("127.0.0.1") << QStringLiteral("twenty-two");
    }
    void connectionFailures() {
        QFETCH(QString, resolved);
        QFETCH(QString, port);
        VeskProcessing::NetworkSeams s;
        s.resolve = [resolved](const QString&) {
            return resolved.isEmpty() ? std::nullopt : std::optional<QString>(resolved);
        };
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        s.loopbackIsLocal = false;
        VeskProcessing::setNetworkSeams(s);
        cfg().set_sshport(port);
        QTemporaryDir project;
        ControlFileData control(QStringLiteral("kyt-prod"));
        control.set_projectfolder(project.path());
        // The same control object serves both actions; each action gets its own engine and a
        // cleared log.
        for (OpEnum action : {OpEnum::DO_BUILD, OpEnum::DO_UNINSTALL}) {
            m_log->lines.clear();
            VeskProcessing p(&control, HostKeyPolicy::REFUSE);
            const JobResult r = p.run(action);
            QCOMPARE(r.ret, int(RET_SSHCONNERR));
            QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
            QCOMPARE(r.retmsg, kConnMsg);
            QVERIFY(std::holds_alternative<AbsentOutput>(r.data));
            const QStringList errors = m_log->at(QStringLiteral("ERROR"));
            // Exactly two ERROR records: a description on one line, then the code.
            QCOMPARE(errors.size(), 2);
            QVERIFY(!errors.first().contains(QLatin1Char('\n')));
            QCOMPARE(errors.last(), QStringLiteral("Set return code to RET_SSHCONNERR"));
            QCOMPARE(QDir(project.path()).entryList(QDir::Files), QStringList());
        }
    }

    // A package folder that does not exist on the server ends the job with the job's
    // error code; the quick install family reports it as a connection problem.
    void workingDirectoryMissing() {
        QTemporaryDir project;
        ControlFileData control(QStringLiteral("kyt-prod"));
        control.set_projectfolder(project.path()); // no such folder below DEV_BASE here
        // Commands run on this machine here, so the server path is checked on the local file
        // system.
        QVERIFY(!QFileInfo::exists(control.path_on_server()));
        const QString expected =
            QStringLiteral("The working directory could not be entered on the server. See Log for details.");
        {
            VeskProcessing p(&control, HostKeyPolicy::REFUSE);
            // Uninstall ends with its own code, RET_PUNINSTALL, and the fixed message.
            const JobResult r = p.run(OpEnum::DO_UNINSTALL);
            QCOMPARE(r.ret, int(RET_PUNINSTALL));
            QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
            QCOMPARE(r.retmsg, expected);
            QVERIFY(m_log->at(QStringLiteral("ERROR"))
                        .contains(QStringLiteral("Set return code to RET_PUNINSTALL")));
        }
        {
            VeskProcessing p(&control, HostKeyPolicy::REFUSE);
            const JobResult r = p.run(OpEnum::DO_BUILD);
            QCOMPARE(r.ret, int(RET_PBUILD));
            QCOMPARE(r.retmsg, expected);
            // The build logs one "File created: " record, yet the check below finds no file left
            // in the project folder.
            QVERIFY(m_log->at(QStringLiteral("SSHINFO")).filter(QStringLiteral("File created: ")).size() ==
                    1);
            QCOMPARE(QDir(project.path()).entryList(QDir::Files), QStringList());
        }
    }

    // ---- run() itself ----

    void runOptionsAndBases() {
        VeskProcessing::NetworkSeams s;
        // No name resolves, so the run cannot connect; the test checks the settings run() derives,
        // not its result.
        s.resolve = [](const QString&) {
            return std::nullopt;
        };
        VeskProcessing::setNetworkSeams(s);
        // wb_new False and is_vesk41 True select the bases checked below.
        cfg().set_wb_new(QStringLiteral("False"));
        cfg().set_is_vesk41(QStringLiteral("True"));
        ControlFileData control(QStringLiteral("kyt-prod"));
        {
            VeskProcessing p(&control, HostKeyPolicy::REFUSE);
            JobOptions o;
            // The alternative values replace the server and the user, and alt_pass joins the
            // masked secrets.
            o.alt_destination = QStringLiteral("depot2.test");
            o.alt_user = QStringLiteral("admin2");
            o.alt_pass = QStringLiteral("alt-Secret");
            p.run(OpEnum::DO_UNINSTALL, o);
            QCOMPARE(p.server(), QStringLiteral("depot2.test"));
            QCOMPARE(p.sshuser(), QStringLiteral("admin2"));
            QCOMPARE(p._obscurepass(QStringLiteral("alt-Secret")), QStringLiteral("***SECRET***"));
            // run() sets exactly these two variables for the commands.
            QCOMPARE(p.env(), (EnvMap{{QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")},
                                      {QStringLiteral("POSIXLY_CORRECT"), QStringLiteral("1")}}));
            // DEV_BASE and KYT_PROD_UPDATER are globals that run() sets from the configuration.
            QCOMPARE(DEV_BASE, QStringLiteral("/home/veskproducts"));
            QCOMPARE(KYT_PROD_UPDATER, KYT_PROD_UPDATER_41);
            QVERIFY(m_log->at(QStringLiteral("DEBUG"))
                        .contains(QStringLiteral("Executing action: OpEnum.DO_UNINSTALL")));
            QVERIFY(
                m_log->at(QStringLiteral("SSH"))
                    .contains(QStringLiteral("--------------------ACTION: UNINSTALL--------------------")));
        }
        {
            VeskProcessing p(&control, HostKeyPolicy::REFUSE);
            JobOptions o;
            // Empty alternatives fall back to the configured server and user.
            o.alt_destination = QString();
            o.alt_user = QString();
            p.run(OpEnum::DO_UNINSTALL, o);
            QCOMPARE(p.server(), QStringLiteral("kyt-engine.test"));
            QCOMPARE(p.sshuser(), QStringLiteral("packager"));
        }
        // Restores the settings init does not reset and puts DEV_BASE back, so later tests see the
        // usual bases.
        cfg().set_is_vesk41(QStringLiteral("False"));
        cfg().set_wb_new(QStringLiteral("True"));
        update_dev_base(QStringLiteral("True"));
    }

    // ---- package-job rules ----

    void depotCommand_data() {
        QTest::addColumn<QString>("depotFuncs");
        QTest::addColumn<QVariant>("depot"); // invalid: option missing
        QTest::addColumn<QStringList>("expected");
        const QString pkg = QStringLiteral("prod_1.0-1.vesk");
        // With depot functions off, the configured install command is split on blanks and the
        // package is appended; the double space yields no empty argument.
        QTest::newRow("depot functions off")
            << QStringLiteral("False") << QVariant(QStringLiteral("depot1"))
            << QStringList{QStringLiteral("echo-install"), QStringLiteral("--flag"), pkg};
        // With them on, the base command is followed by "-d" and the depot; NO_REPO drops the "-d"
        // part, and with no depot option the server name is used.
        QTest::newRow("depot id") << QStringLiteral("True") << QVariant(QStringLiteral("depot1"))
                                  << QStringList{QStringLiteral("vesk-package-manager"),
                                                 QStringLiteral("-v"),
                                                 QStringLiteral("-i"),
                                                 QStringLiteral("-d"),
                                                 QStringLiteral("depot1"),
                                                 pkg};
        QTest::newRow("NO_REPO") << QStringLiteral("True") << QVariant(QStringLiteral("NO_REPO"))
                                 << QStringList{QStringLiteral("vesk-package-manager"), QStringLiteral("-v"),
                                                QStringLiteral("-i"), pkg};
        QTest::newRow("ALL") << QStringLiteral("True") << QVariant(QStringLiteral("ALL"))
                             << QStringList{QStringLiteral("vesk-package-manager"),
                                            QStringLiteral("-v"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("-d"),
                                            QStringLiteral("ALL"),
                                            pkg};
        QTest::newRow("no depot option: the server") << QStringLiteral("True") << QVariant()
                                                     << QStringList{QStringLiteral("vesk-package-manager"),
                                                                    QStringLiteral("-v"),
                                                                    QStringLiteral("-i"),
                                                                    QStringLiteral("-d"),
                                                                    QStringLiteral("kyt-engine.test"),
                                                                    pkg};
        // The value stays one argument, unquoted.
        QTest::newRow("hostile depot stays one argument")
            << QStringLiteral("True") << QVariant(QStringLiteral("a b;$(x)'"))
            << QStringList{QStringLiteral("vesk-package-manager"),
                           QStringLiteral("-v"),
                           QStringLiteral("-i"),
                           QStringLiteral("-d"),
                           QStringLiteral("a b;$(x)'"),
                           pkg};
    }
    void depotCommand() {
        QFETCH(QString, depotFuncs);
        QFETCH(QVariant, depot);
        QFETCH(QStringList, expected);
        cfg().set_use_depot_funcs(depotFuncs);
        cfg().set_installcommand(QStringLiteral("echo-install  --flag"));
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        JobOptions o;
        if (depot.isValid())
            o.depot = depot.toString();
        // KYT_INSTALL is the base used when depot functions are on; the configured command is used
        // only when they are off.
        QCOMPARE(packagejobs::depotCommand(p, KYT_INSTALL, cfg().installcommand(), o,
                                           QStringLiteral("prod_1.0-1.vesk")),
                 expected);
        // Puts the install command back, since init does not reset it.
        cfg().set_installcommand(KYT_INSTALL);
    }

    void importDestination_data() {
        // On Windows the drive is dropped and the rest, with backslashes turned into slashes, goes
        // under /var/lib/vesk/workbench; a POSIX folder is used as given. The file is the folder,
        // a slash and the package name, and spaces are kept.
        QTest::addColumn<QString>("devDir");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("windows") << QStringLiteral("W:\\pkgs") << true
                                 << QStringLiteral("/var/lib/vesk/workbench/pkgs")
                                 << QStringLiteral("/var/lib/vesk/workbench/pkgs/my_prod_2.0-3.vesk");
        QTest::newRow("windows subfolder")
            << QStringLiteral("W:\\a\\b c") << true << QStringLiteral("/var/lib/vesk/workbench/a/b c")
            << QStringLiteral("/var/lib/vesk/workbench/a/b c/my_prod_2.0-3.vesk");
        QTest::newRow("posix") << QStringLiteral("/mnt/dev") << false << QStringLiteral("/mnt/dev")
                               << QStringLiteral("/mnt/dev/my_prod_2.0-3.vesk");
    }
    void importDestination() {
        QFETCH(QString, devDir);
        QFETCH(bool, windows);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        // Sets the base before each row; runOptionsAndBases ends with the same call.
        update_dev_base(QStringLiteral("True"));
        // Returns the folder first and the full file path second.
        const auto [f, d] =
            packagejobs::importDestination(devDir, QStringLiteral("my_prod_2.0-3.vesk"), windows);
        QCOMPARE(f, folder);
        QCOMPARE(d, file);
    }
};

QTEST_GUILESS_MAIN(TestVeskProcessing)
#include "tst_veskprocessing.moc"
