// What the query, depot, deploy and at jobs send and how they read the answers, without
// a server: exact command and script texts, quoting of hostile values, and parsers that
// give all or nothing.
#include "constants.h"
#include "processing/atjobs.h"
#include "processing/deployjob.h"
#include "processing/depotjobs.h"
#include "processing/queryjobs.h"
#include "processing/veskprocessing.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

using namespace kyt;

namespace {

// What a POSIX shell makes of a text: its words, each ended by a unit separator.
QStringList shellWords(const QString& text) {
    // Runs the text through a real `sh -c` unquoted, so the shell does the splitting. printf
    // repeats its format once per argument, which puts a 0x1f after every word. Example: `a 'b c'`
    // prints "a\037b c\037", giving the words "a" and "b c".
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\037' ") + text});
    p.waitForFinished();
    // Splitting on 0x1f leaves an empty piece after the final separator; the next line drops it.
    QStringList words = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x1f));
    words.removeLast();
    return words;
}

} // namespace

// Qt Test runs each private slot as one test function. A slot named X_data fills the rows that
// slot X then reads with QFETCH.
class TestJobTexts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot. leadTime and momentsRefused run scripts in a local shell
    // and expect its answers in central European time, so the zone must be set first.
    void initTestCase() {
        test::setLocalTimeZone(test::kCentralEuropeanTime);
        // Checks that the zone took hold: 2026-07-01 12:00 local must lie 7200 seconds (two hours,
        // summer time) ahead of UTC.
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    // ---- queries --------------------------------------------------------------------

    void jsonLists_data() {
        // The same output is given to both parsers; each row states the count the object parser
        // and the text parser should return.
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("objects"); // -1: no data at all
        QTest::addColumn<int>("texts");
        // An array of objects is accepted only by the object parser, and an array of strings only
        // by the text parser. An empty array satisfies both, with zero entries.
        QTest::newRow("objects") << QStringLiteral("[{\"id\":\"a\"},{\"id\":\"b\"}]\n") << 2 << -1;
        QTest::newRow("texts") << QStringLiteral("[\"a;b;c;d;e\"]") << -1 << 1;
        QTest::newRow("empty array") << QStringLiteral("[]") << 0 << 0;
        // One element of the wrong kind makes both parsers refuse the whole array rather than
        // return the good part.
        QTest::newRow("one bad element") << QStringLiteral("[{\"id\":\"a\"},\"x\"]") << -1 << -1;
        QTest::newRow("an object") << QStringLiteral("{\"id\":\"a\"}") << -1 << -1;
        QTest::newRow("error text") << QStringLiteral("ERROR: Backend unavailable") << -1 << -1;
        QTest::newRow("cut off") << QStringLiteral("[{\"id\":\"a\"},{\"id\"") << -1 << -1;
        QTest::newRow("no output") << QString() << -1 << -1;
    }
    void jsonLists() {
        QFETCH(QString, output);
        QFETCH(int, objects);
        QFETCH(int, texts);
        // Both parsers return an optional list; nullopt is mapped to -1 below, so "refused" and
        // "empty" stay distinct.
        const auto o = queryjobs::parseJsonObjects(output);
        const auto t = queryjobs::parseJsonTexts(output);
        QCOMPARE(o ? o->size() : -1, objects);
        QCOMPARE(t ? t->size() : -1, texts);
    }

    // The filter reaches the tool cut at its blanks, the single quotes kept.
    void lockedProductsCommand() {
        // Two blanks follow "method"; the expected texts must match byte for byte.
        const QString prefix = QStringLiteral("vesk-admin -d method  productOnDepot_getObjects '[]' ");
        // "ALL" adds no depotId to the filter; any other name is put into the JSON as the depotId
        // string.
        QCOMPARE(queryjobs::lockedProductsCommand(QStringLiteral("ALL")),
                 prefix + QStringLiteral("'{\"locked\": true}'"));
        QCOMPARE(queryjobs::lockedProductsCommand(QStringLiteral("depot1.test")),
                 prefix + QStringLiteral("'{\"locked\": true, \"depotId\":\"depot1.test\"}'"));
        // splitCommand cuts at blanks, ignoring quotes, and yields no empty word for the double
        // blank. mid(4) skips vesk-admin, -d, method and productOnDepot_getObjects, leaving the
        // JSON filter broken into three pieces.
        QCOMPARE(VeskProcessing::splitCommand(queryjobs::lockedProductsCommand(QStringLiteral("d1"))).mid(4),
                 (QStringList{QStringLiteral("'[]'"), QStringLiteral("'{\"locked\":"),
                              QStringLiteral("true,"), QStringLiteral("\"depotId\":\"d1\"}'")}));
    }

    void repoContent_data() {
        // Each input line has the form checksum-@MD5@-product_version-release.vesk. The entry has
        // the form product;checksum;version;release, and "warned" says whether the line raised
        // error text.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("warned");
        QTest::newRow("with checksum")
            << QStringLiteral("0cc175b9c0f1b6a831c399e269772661-@MD5@-prod_1.0-2.vesk")
            << QStringLiteral("prod;0cc175b9c0f1b6a831c399e269772661;1.0;2") << false;
        // An empty checksum still yields an entry, with the checksum field holding the error text,
        // and the listing stays ok.
        QTest::newRow("without checksum")
            << QStringLiteral("-@MD5@-prod_1.0-2.vesk")
            << QStringLiteral("prod;Error  / MD5 file unaccessible;1.0;2") << true;
        // "1.0" has no release after a hyphen, so version and release both become "(unavail)".
        QTest::newRow("two version pieces missing")
            << QStringLiteral("abc-@MD5@-prod_1.0.vesk")
            << QStringLiteral("prod;Error incorrect version data;(unavail);(unavail)") << true;
        // For "1.0-2-3" the first two pieces are kept as version and release, and the line is
        // still flagged as a version error.
        QTest::newRow("three version pieces")
            << QStringLiteral("abc-@MD5@-prod_1.0-2-3.vesk")
            << QStringLiteral("prod;Error incorrect version data;1.0;2") << true;
        // With both faults the two error texts are joined with no separator, and version and
        // release are unavailable.
        QTest::newRow("both faults")
            << QStringLiteral("-@MD5@-prod_1.0.vesk")
            << QStringLiteral("prod;Error  / MD5 file unaccessibleincorrect version data;(unavail);(unavail)")
            << true;
        // The product ends at the last underscore: "my_prod_2.0-3" gives product "my_prod",
        // version "2.0" and release "3".
        QTest::newRow("underscore in the product")
            << QStringLiteral("abc-@MD5@-my_prod_2.0-3.vesk") << QStringLiteral("my_prod;abc;2.0;3") << false;
    }
    void repoContent() {
        QFETCH(QString, line);
        QFETCH(QString, entry);
        QFETCH(bool, warned);
        // Input is given the way the tool prints it, one line ending in a newline.
        const queryjobs::RepoContent c = queryjobs::parseRepoContent(line + QLatin1Char('\n'));
        QVERIFY(c.ok);
        QCOMPARE(c.entries, QStringList{entry});
        QCOMPARE(c.warned, warned);
        // errorLines is filled exactly when warned is set.
        QCOMPARE(c.errorLines.isEmpty(), !warned);
    }

    // One unreadable line empties the whole listing; an empty repository is no fault.
    void repoContentAllOrNothing() {
        const QString good = QStringLiteral("abc-@MD5@-prod_1.0-2.vesk\n");
        // The bad line sits between two good ones; the good lines still give no entries.
        queryjobs::RepoContent c =
            queryjobs::parseRepoContent(good + QStringLiteral("no marker here\n") + good);
        QVERIFY(!c.ok);
        QVERIFY(c.entries.isEmpty());
        // failedLine holds the first unreadable line without its newline.
        QCOMPARE(c.failedLine, QStringLiteral("no marker here"));
        // A name with no underscore has no product/version split, which makes the listing fail
        // rather than only warn.
        c = queryjobs::parseRepoContent(good + QStringLiteral("abc-@MD5@-nounderscore.vesk\n"));
        QVERIFY(!c.ok);
        QVERIFY(c.entries.isEmpty());
        // No output at all is ok, with no entries and no warning.
        c = queryjobs::parseRepoContent(QString());
        QVERIFY(c.ok);
        QVERIFY(c.entries.isEmpty());
        QVERIFY(!c.warned);
        // One line with both faults gives four message lines: two for the missing checksum, then
        // two for the version. Each names the file without its checksum prefix.
        const QStringList errors =
            queryjobs::parseRepoContent(QStringLiteral("-@MD5@-p_1.0.vesk\n")).errorLines;
        QCOMPARE(errors,
                 (QStringList{QStringLiteral("Error while accessing MD5 file for file: p_1.0.vesk"),
                              QStringLiteral("You have to generate MD5 file or set rights on repository "
                                             "folder.p_1.0.vesk"),
                              QStringLiteral("Error in package filename: p_1.0.vesk"),
                              QStringLiteral("Version numbering scheme is wrong.p_1.0.vesk")}));
    }

    // ---- depot operations ------------------------------------------------------------

    // The filter is one JSON text with the ids as JSON string contents, and one shell word.
    void unlockCommand() {
        // The read is grouped in braces. A failing vesk-admin writes a marked status line to
        // stderr, and sed rewrites "locked": true to false into /tmp/update_objects.json.
        QCOMPARE(
            depotjobs::unlockCommand(QStringLiteral("prod"), QStringLiteral("depot1")),
            QStringLiteral("{ vesk-admin -d method  productOnDepot_getObjects '[]' "
                           "'{\"productId\":\"prod\", \"depotId\":\"depot1\"}'"
                           " || echo \"kyt-unlock-read-status $?\" >&2; }"
                           " | sed  -e 's/\"locked\": true/\"locked\": false/' > /tmp/update_objects.json"));
        // The value holds a single quote, double quotes, a backslash, a command substitution,
        // backticks and a semicolon; any of these could break out of naive quoting.
        const QString hostile = QStringLiteral("it's \"x\"\\ $(touch /tmp/p);`id`");
        const QString cmd = depotjobs::unlockCommand(hostile, QStringLiteral("d1"));
        // Drops the leading "{ " and cuts before " || ", leaving only the vesk-admin call with its
        // two arguments.
        const QString filterPart = cmd.mid(2, cmd.indexOf(QStringLiteral(" || ")) - 2);
        const QStringList words = shellWords(filterPart);
        // Six words means the hostile id opened no extra word or command: vesk-admin, -d, method,
        // the method name, [] and the filter.
        QCOMPARE(words.size(), 6);
        QCOMPARE(words.at(4), QStringLiteral("[]"));
        QJsonParseError e{};
        // After shell unquoting the filter must still be valid JSON, and the id must come back
        // exactly as given.
        const QJsonObject filter = QJsonDocument::fromJson(words.at(5).toUtf8(), &e).object();
        QCOMPARE(e.error, QJsonParseError::NoError);
        QCOMPARE(filter.value(QStringLiteral("productId")).toString(), hostile);
        QCOMPARE(filter.value(QStringLiteral("depotId")).toString(), QStringLiteral("d1"));
        // The read's own failure is told apart from what the tool said.
        QCOMPARE(depotjobs::unlockReadFailure(QStringLiteral("note\nkyt-unlock-read-status 3\n")),
                 std::optional<int>(3));
        // The marker followed by a non-numeric word, as here, gives nullopt.
        QCOMPARE(depotjobs::unlockReadFailure(QStringLiteral("ERROR: kyt-unlock-read-status x")),
                 std::nullopt);
        // Empty stderr means the read did not fail.
        QCOMPARE(depotjobs::unlockReadFailure(QString()), std::nullopt);
    }

    void packageStems_data() {
        // Rows show what a package stem may be: letters, digits, dots, underscores and hyphens.
        // Wildcards, slashes, blanks, semicolons and the empty text are refused.
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QStringLiteral("demo-office_1.0-2") << true;
        QTest::newRow("dots and underscores") << QStringLiteral("my_prod.x_1.0.1-2.corr1") << true;
        QTest::newRow("wildcard") << QStringLiteral("*") << false;
        QTest::newRow("question mark") << QStringLiteral("demo_1.?-1") << false;
        QTest::newRow("slash") << QStringLiteral("../../etc/x") << false;
        QTest::newRow("blank") << QStringLiteral("a b") << false;
        QTest::newRow("command") << QStringLiteral("x;rm") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void packageStems() {
        QFETCH(QString, stem);
        QFETCH(bool, ok);
        // isPackageStem is checked alone here; packetsCommand below is called with plain stems
        // only.
        QCOMPARE(depotjobs::isPackageStem(stem), ok);
    }

    void packetsCommand() {
        // Several stems are joined with blanks and single-quoted as one value. The given command
        // follows after "; ".
        QCOMPARE(depotjobs::packetsCommand({QStringLiteral("a_1-1"), QStringLiteral("b_2-1")},
                                           QStringLiteral("X")),
                 QStringLiteral("PACKETS='a_1-1 b_2-1'; X"));
        // A single stem is written unquoted.
        QCOMPARE(depotjobs::packetsCommand({QStringLiteral("a_1-1")}, QStringLiteral("X")),
                 QStringLiteral("PACKETS=a_1-1; X"));
    }

    // ---- deployment --------------------------------------------------------------------

    void deployCommand_data() {
        // Each flag maps to one option: fqdn to -c, noping to -x, skip to -S. The post action
        // startclient maps to -o, reboot to -r and shutdown to -s; -v is always present.
        QTest::addColumn<bool>("fqdn");
        QTest::addColumn<bool>("noping");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("tail");
        // With nothing set only " -v " follows the password.
        QTest::newRow("nothing") << false << false << false << QString() << QStringLiteral(" -v ");
        // Options come in the fixed order -c, -x, -S, -v, then the post-action option. Each has a
        // blank on both sides, so neighbours are two blanks apart.
        QTest::newRow("all flags, start") << true << true << true << QStringLiteral("startclient")
                                          << QStringLiteral(" -c  -x  -S  -v  -o ");
        QTest::newRow("reboot") << false << true << false << QStringLiteral("reboot")
                                << QStringLiteral(" -x  -v  -r ");
        QTest::newRow("shutdown") << true << false << false << QStringLiteral("shutdown")
                                  << QStringLiteral(" -c  -v  -s ");
    }
    void deployCommand() {
        QFETCH(bool, fqdn);
        QFETCH(bool, noping);
        QFETCH(bool, skip);
        QFETCH(QString, post);
        QFETCH(QString, tail);
        DeployOptions o;
        o.user = QStringLiteral("Administrator");
        // A password with a blank and a single quote must reach the tool as one word. The quote is
        // written as '\'' inside single quotes, giving 'se cret'\''1'.
        o.pass = QStringLiteral("se cret'1");
        o.usefqdn = fqdn;
        o.ignoreping = noping;
        o.skipexisting = skip;
        o.post_action = post;
        // The plain user name is left unquoted, while the password is always quoted.
        QCOMPARE(
            deployjob::deployCommand(o),
            QStringLiteral("/var/lib/vesk/depot/vesk-client-agent/vesk-deploy-client-agent -u Administrator "
                           "-p 'se cret'\\''1'") +
                tail);
    }

    void deployScript() {
        DeployOptions o;
        o.user = QStringLiteral("Administrator");
        // "$" would expand in the shell, so the password is single-quoted.
        o.pass = QStringLiteral("pw$1");
        const QString deploy = QStringLiteral(
            "/var/lib/vesk/depot/vesk-client-agent/vesk-deploy-client-agent -u Administrator -p 'pw$1' -v ");
        const QStringList clients{QStringLiteral("pc1.test"), QStringLiteral("pc 2")};
        // One line per client, each the deploy command plus the client. "pc 2" is quoted as one
        // word.
        QCOMPARE(deployjob::deployScript(clients, o),
                 deploy + QStringLiteral(" pc1.test\n") + deploy + QStringLiteral(" 'pc 2'\n"));
        // A pre-action puts before each client a blank line, a winexe call running "cmd /c" with
        // it on that client, and "sleep 5". The backslashes stay literal inside the single quotes.
        o.pre_action = QStringLiteral("net use x: \\\\srv\\share");
        const QString winexe =
            QStringLiteral("cat </dev/null | winexe --debug-stderr --user Administrator --password 'pw$1' ");
        // The "//" prefix is part of the quoted host word, so '//pc 2' stays one argument.
        QCOMPARE(deployjob::deployScript(clients, o),
                 QStringLiteral("\n") + winexe +
                     QStringLiteral("//pc1.test 'cmd /c net use x: \\\\srv\\share'\n") +
                     QStringLiteral("sleep 5\n") + deploy + QStringLiteral(" pc1.test\n") +
                     QStringLiteral("\n") + winexe +
                     QStringLiteral("'//pc 2' 'cmd /c net use x: \\\\srv\\share'\n") +
                     QStringLiteral("sleep 5\n") + deploy + QStringLiteral(" 'pc 2'\n"));
        // No clients gives an empty script, even with a pre-action set.
        QCOMPARE(deployjob::deployScript({}, o), QString());
    }

    // ---- at jobs ----------------------------------------------------------------------

    // The lead time is real time in the server's time zone (here this machine's, CET with
    // daylight saving time): the script runs in a local shell as it would on the server and
    // gives the action and the wake-up as UTC minutes and the wake-up on the wall clock.
    // Across the spring gap the wake-up moves an hour further back; in the autumn the
    // repeated hour counts twice, and the wake-up stays before the action in real time.
    void leadTime_data() {
        // setting is the raw lead-time text. The three expected moments are in yyyyMMddhhmm form.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("actionUtc");
        QTest::addColumn<QString>("wakeUtc");
        QTest::addColumn<QString>("wake");
        // 2026-12-13 00:05 in winter (UTC+1) is 2026-12-12 23:05 UTC. Fifteen minutes earlier is
        // 22:50 UTC, which reads 23:50 on the 12th.
        QTest::newRow("15 minutes, midnight crossed")
            << QStringLiteral("15") << QStringLiteral("20261213") << QStringLiteral("0005")
            << QStringLiteral("202612122305") << QStringLiteral("202612122250")
            << QStringLiteral("202612122350");
        QTest::newRow("new year crossed") << QStringLiteral("30") << QStringLiteral("30000101")
                                          << QStringLiteral("0010") << QStringLiteral("299912312310")
                                          << QStringLiteral("299912312240") << QStringLiteral("299912312340");
        // Blanks around the number are accepted: " 5 " gives five minutes. 23:59 local is 22:59
        // UTC, and the wake-up comes 22:54 UTC, 23:54 local.
        QTest::newRow("same hour") << QStringLiteral(" 5 ") << QStringLiteral("29991230")
                                   << QStringLiteral("2359") << QStringLiteral("299912302259")
                                   << QStringLiteral("299912302254") << QStringLiteral("299912302354");
        // A setting that is no number gives no lead, so the wake-up equals the action.
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("20261213")
                                      << QStringLiteral("0005") << QStringLiteral("202612122305")
                                      << QStringLiteral("202612122305") << QStringLiteral("202612130005");
        // 03:10 summer time (UTC+2) is 01:10 UTC. The wake-up at 00:55 UTC is 01:55 winter time,
        // which is 75 minutes earlier on the wall clock.
        QTest::newRow("over the spring gap")
            << QStringLiteral("15") << QStringLiteral("20260329") << QStringLiteral("0310")
            << QStringLiteral("202603290110") << QStringLiteral("202603290055")
            << QStringLiteral("202603290155");
        // 03:10 winter time is 02:10 UTC. 120 minutes back is 00:10 UTC, which is 02:10 summer
        // time, the same wall-clock reading as the action.
        QTest::newRow("over the autumn change")
            << QStringLiteral("120") << QStringLiteral("20261025") << QStringLiteral("0310")
            << QStringLiteral("202610250210") << QStringLiteral("202610250010")
            << QStringLiteral("202610250210");
        // The doubled 02:10 is taken as its second, winter-time instance, 01:10 UTC. The wake-up
        // at 00:55 UTC reads 02:55 summer time, later on the wall clock but earlier in real time.
        QTest::newRow("in the repeated hour")
            << QStringLiteral("15") << QStringLiteral("20271031") << QStringLiteral("0210")
            << QStringLiteral("202710310110") << QStringLiteral("202710310055")
            << QStringLiteral("202710310255");
        // 2026-07-01 00:10 summer time is 2026-06-30 22:10 UTC. Twenty minutes back is 21:50 UTC,
        // 23:50 local on the 30th.
        QTest::newRow("summer, midnight crossed")
            << QStringLiteral("20") << QStringLiteral("20260701") << QStringLiteral("0010")
            << QStringLiteral("202606302210") << QStringLiteral("202606302150")
            << QStringLiteral("202606302350");
    }
    void leadTime() {
        QFETCH(QString, setting);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, actionUtc);
        QFETCH(QString, wakeUtc);
        QFETCH(QString, wake);
        // The parsed lead is what momentsCommand gets; the test does not look at its value
        // directly.
        const int lead = atjobs::leadMinutes(setting);
        // The command is a program followed by its arguments, run here without a shell around it.
        const std::optional<QStringList> cmd = atjobs::momentsCommand(date, time, lead);
        QVERIFY(cmd);
        QProcess p;
        // Runs in this process's environment, so the zone set in initTestCase decides the answers.
        p.start(cmd->first(), cmd->mid(1));
        QVERIFY(p.waitForFinished());
        // serverMoments parses the printed action, UTC wake-up and wall-clock wake-up, and refuses
        // anything else.
        const std::optional<atjobs::ServerMoments> m =
            atjobs::serverMoments(QString::fromUtf8(p.readAllStandardOutput()));
        QVERIFY(m);
        QCOMPARE(m->actionUtc, actionUtc);
        QCOMPARE(m->wakeUtc, wakeUtc);
        QCOMPARE(m->wakeLocal, wake);
    }

    // A moment the server's clock skips has no moments; an invalid date runs nothing; an
    // answer with the wake-up after the action or not three moments is refused.
    void momentsRefused() {
        // 02:30 on 2026-03-29 does not exist in this zone: the clock jumps from 02:00 to 03:00.
        const std::optional<QStringList> gap =
            atjobs::momentsCommand(QStringLiteral("20260329"), QStringLiteral("0230"), 15);
        QProcess p;
        p.start(gap->first(), gap->mid(1));
        QVERIFY(p.waitForFinished());
        // The script itself fails on the skipped moment, and whatever it printed is refused below.
        QVERIFY(p.exitCode() != 0);
        QCOMPARE(atjobs::serverMoments(QString::fromUtf8(p.readAllStandardOutput())), std::nullopt);
        // February 30 gives no command at all, so nothing is run.
        QVERIFY(!atjobs::momentsCommand(QStringLiteral("20260230"), QStringLiteral("0100"), 15));
        // Action, then a UTC wake-up no later than the action, then the wall-clock wake-up; a
        // trailing newline is accepted.
        QVERIFY(atjobs::serverMoments(QStringLiteral("202610250210 202610250010 202610250210\n")));
        // A UTC wake-up one minute after the action is refused.
        QVERIFY(!atjobs::serverMoments(QStringLiteral("202610250210 202610250211 202610250211")));
        QVERIFY(!atjobs::serverMoments(QStringLiteral("202610250210 202610250010")));
        // Month 13 is refused even though the text has the right shape.
        QVERIFY(!atjobs::serverMoments(QStringLiteral("202613250210 202610250010 202610250210")));
    }

    // With UTC moments every at runs with TZ=UTC0 and gets its UTC minute; messages keep
    // the wall-clock moments.
    void createScriptWithUtcMoments() {
        // No action is set, so the job text below shows the default "setup".
        atjobs::CreateRequest r;
        r.clients = QStringList{QStringLiteral("c1")};
        r.products = QStringList{QStringLiteral("p1")};
        r.date = QStringLiteral("20271031");
        r.time = QStringLiteral("0210");
        r.wol = true;
        r.wake = QStringLiteral("202710310255");
        r.actionUtc = QStringLiteral("202710310110");
        r.wakeUtc = QStringLiteral("202710310055");
        // Each at call is followed by an echo of its exit status to stderr; readCreateOutput
        // relies on this to pair answers with lines.
        const QString status = QStringLiteral("; echo \"kyt-at-exit $?\" >&2\n");
        // The wake-up job gets wakeUtc and the action job gets actionUtc, each under TZ=UTC0.
        QCOMPARE(
            atjobs::createScript(r),
            std::optional<QString>(
                QStringLiteral(
                    "echo 'vesk-admin -d method powerOnHost c1' | TZ=UTC0 at -q D -t 202710310055") +
                status +
                QStringLiteral("echo 'vesk-admin -d method setProductActionRequestWithDependencies p1 c1 "
                               "setup' | TZ=UTC0 at -q D -t 202710310110") +
                status));
        // scriptJobs describes the same lines for messages. Their moments are the wall-clock ones:
        // wake for the wake-up, date and time for the action.
        const QVector<atjobs::CreatedLine> lines = atjobs::scriptJobs(r);
        QCOMPARE(lines.at(0).moment, QStringLiteral("202710310255"));
        QCOMPARE(lines.at(1).moment, QStringLiteral("202710310210"));
        // A UTC moment that is not plain digits makes the whole script refused, not just that
        // line.
        r.wakeUtc = QStringLiteral("2027103100;5");
        QVERIFY(!atjobs::createScript(r));
    }

    // The server's clock as its script prints it; the zone's name from $TZ, /etc/timezone
    // or the link /etc/localtime, in that order.
    void serverClock_data() {
        // The first line holds seconds, a yyyyMMddhhmmss timestamp, the UTC offset and the zone
        // abbreviation. Then come the lines for $TZ, /etc/timezone and the /etc/localtime target.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("offset");
        // $TZ wins over the other two sources. The offset "+0100" is read as 3600 seconds.
        QTest::newRow("TZ") << QStringLiteral("1824945000 20271031021000 +0100 CET\nEurope/Berlin\nEtc/UTC\n"
                                              "/usr/share/zoneinfo/Etc/UTC\n")
                            << QStringLiteral("Europe/Berlin") << 3600;
        // A leading colon in $TZ is dropped. "-0500" gives -18000 seconds.
        QTest::newRow("TZ with colon")
            << QStringLiteral("1 19700101000001 -0500 EST\n:America/New_York\n\n\n")
            << QStringLiteral("America/New_York") << -18000;
        // Offsets with minutes count them: "+0530" is 5×3600 + 30×60 = 19800.
        QTest::newRow("etc timezone") << QStringLiteral("1 19700101000001 +0530 IST\n\nAsia/Kolkata\n\n")
                                      << QStringLiteral("Asia/Kolkata") << 19800;
        // From the link target only the part after the zoneinfo directory is kept.
        QTest::newRow("localtime link")
            << QStringLiteral("1 19700101000001 +0000 UTC\n\n\n/usr/share/zoneinfo/Etc/UTC\n")
            << QStringLiteral("Etc/UTC") << 0;
        // With all three sources empty the abbreviation serves as the zone name.
        QTest::newRow("nothing named")
            << QStringLiteral("1 19700101000001 +0200 EET\n\n\n\n") << QStringLiteral("EET") << 7200;
    }
    void serverClock() {
        QFETCH(QString, output);
        QFETCH(QString, zone);
        QFETCH(int, offset);
        const std::optional<atjobs::ServerClock> c = atjobs::parseServerClock(output);
        QVERIFY(c);
        QCOMPARE(c->zone, zone);
        QCOMPARE(c->offsetSeconds, offset);
        // Output without the expected first line is refused.
        QVERIFY(!atjobs::parseServerClock(QStringLiteral("date: invalid\n")));
        // A timestamp that is not full length makes the clock unreadable.
        QVERIFY(!atjobs::parseServerClock(QStringLiteral("1 2027 +0100 CET\n")));
    }

    // Client lines of the deployment: each client once, addresses with octets over 255 and
    // what is no host name skipped.
    void deployClients() {
        // Names are trimmed and compared without regard to case. An empty line is dropped
        // silently: it appears in neither list.
        const deployjob::ClientCheck c = deployjob::checkClients(
            {QStringLiteral(" pc1.example "), QStringLiteral("10.1.2.3"), QStringLiteral("10.1.2.300"),
             QStringLiteral("PC1.example"), QString(), QStringLiteral("10.1.2.3"), QStringLiteral("x y"),
             QStringLiteral("10.1.2"), QStringLiteral("256.1.1.1"), QStringLiteral("host-2"),
             QStringLiteral("0.0.0.0"), QStringLiteral("1.2.3.0004")});
        QCOMPARE(c.clients, (QStringList{QStringLiteral("pc1.example"), QStringLiteral("10.1.2.3"),
                                         QStringLiteral("host-2"), QStringLiteral("0.0.0.0")}));
        // Skipped: an octet over 255, a blank inside the name, only three octets, and an octet
        // written with four digits.
        QCOMPARE(c.skipped,
                 (QStringList{QStringLiteral("10.1.2.300"), QStringLiteral("x y"), QStringLiteral("10.1.2"),
                              QStringLiteral("256.1.1.1"), QStringLiteral("1.2.3.0004")}));
        // Duplicates are listed as they were written, so "PC1.example" keeps its capitals.
        QCOMPARE(c.duplicates, (QStringList{QStringLiteral("PC1.example"), QStringLiteral("10.1.2.3")}));
    }

    // The locked-products filter takes the id the server reports for a depot named by
    // id, by the server's own name or address, or by a depot's address.
    void depotIds_data() {
        // name is what the user typed; id is the expected result, or empty when depotIdFor gives
        // nullopt.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("id") << QStringLiteral("depot-north.test") << QStringLiteral("depot-north.test");
        // Ids are matched without regard to case, and the stored spelling is returned.
        QTest::newRow("id in other case")
            << QStringLiteral("Depot-North.test") << QStringLiteral("depot-north.test");
        // A name in the server's own names list, address or short name, gives the id of the entry
        // typed VeskConfigserver.
        QTest::newRow("server by address") << QStringLiteral("10.231.77.2") << QStringLiteral("config.test");
        QTest::newRow("server by short name") << QStringLiteral("config") << QStringLiteral("config.test");
        // A depot's ipAddress gives that depot's id.
        QTest::newRow("depot by address") << QStringLiteral("10.0.0.9") << QStringLiteral("depot-north.test");
        QTest::newRow("nothing") << QStringLiteral("depot-west.test") << QString();
    }
    void depotIds() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        const JsonObjectList depots{{{QStringLiteral("id"), QStringLiteral("config.test")},
                                     {QStringLiteral("type"), QStringLiteral("VeskConfigserver")},
                                     {QStringLiteral("ipAddress"), QStringLiteral("127.0.0.1")}},
                                    {{QStringLiteral("id"), QStringLiteral("depot-north.test")},
                                     {QStringLiteral("type"), QStringLiteral("VeskDepotserver")},
                                     {QStringLiteral("ipAddress"), QStringLiteral("10.0.0.9")}}};
        // The last argument is the list of names and addresses the server answers to.
        const std::optional<QString> found =
            queryjobs::depotIdFor(depots, name, {QStringLiteral("10.231.77.2"), QStringLiteral("config")});
        QCOMPARE(found.value_or(QString()), id);
    }

    // Two clients (one given twice), two products, wake-up and on-demand: twelve lines,
    // wake-up, action, on-demand for every pair, each reporting at's exit status.
    void createScript() {
        atjobs::CreateRequest r;
        // c1 is given twice but gets jobs once, so the lines cover two clients.
        r.clients = QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c1")};
        r.products = QStringList{QStringLiteral("p1"), QStringLiteral("p2")};
        r.action = QStringLiteral("update");
        r.date = QStringLiteral("29991213");
        r.time = QStringLiteral("0005");
        r.wol = true;
        r.onDemand = true;
        // The wake moment is used as given for the wake-up jobs. The action and on-demand jobs use
        // date and time.
        r.wake = QStringLiteral("299912122350");
        const QString status = QStringLiteral("; echo \"kyt-at-exit $?\" >&2");
        QStringList expected;
        // Order is per client, then per product: wake-up, action, on-demand. The wake-up line
        // repeats for each product, giving 2×2×3 = 12 lines.
        for (const QString& c : {QStringLiteral("c1"), QStringLiteral("c2")}) {
            for (const QString& p : {QStringLiteral("p1"), QStringLiteral("p2")}) {
                // Without UTC moments no TZ is set and at reads the moments in the server's local
                // time.
                expected << QStringLiteral(
                                "echo 'vesk-admin -d method powerOnHost %1' | at -q D -t 299912122350")
                                    .arg(c) +
                                status
                         << QStringLiteral(
                                "echo 'vesk-admin -d method setProductActionRequestWithDependencies %1 %2 "
                                "update' | at -q D -t 299912130005")
                                    .arg(p, c) +
                                status
                         << QStringLiteral(
                                "echo 'vesk-admin -d method hostControl_fireEvent '\\''on_demand'\\'' %1' | "
                                "at -q D -t 299912130005")
                                    .arg(c) +
                                status;
            }
        }
        // Lines are joined by newlines, and the script ends in one.
        QCOMPARE(atjobs::createScript(r),
                 std::optional<QString>(expected.join(QLatin1Char('\n')) + QLatin1Char('\n')));

        r.wol = false;
        r.onDemand = false;
        r.clients = QStringList{QStringLiteral("c1")};
        r.products = QStringList{QStringLiteral("p1")};
        // With wake-up and on-demand off, each pair gives only its action line.
        QCOMPARE(atjobs::createScript(r), std::optional<QString>(QStringLiteral(
                                              "echo 'vesk-admin -d method "
                                              "setProductActionRequestWithDependencies p1 c1 update' | at -q "
                                              "D -t 299912130005; echo \"kyt-at-exit $?\" >&2\n")));
        r.products.clear();
        // No products gives an empty script, which is a value, not nullopt.
        QCOMPARE(atjobs::createScript(r), std::optional<QString>(QString()));
    }

    void invalidMoments_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // Each row breaks one rule of the moment: a day or hour out of range, a time not four
        // digits, shell text, or nothing.
        QTest::newRow("day 32") << QStringLiteral("29991232") << QStringLiteral("1200");
        QTest::newRow("hour 24") << QStringLiteral("29991230") << QStringLiteral("2400");
        QTest::newRow("short time") << QStringLiteral("29991230") << QStringLiteral("930");
        QTest::newRow("shell text") << QStringLiteral("29991230;id") << QStringLiteral("1200");
        QTest::newRow("empty") << QString() << QString();
    }
    void invalidMoments() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        atjobs::CreateRequest r;
        r.clients = QStringList{QStringLiteral("c1")};
        r.products = QStringList{QStringLiteral("p1")};
        r.date = date;
        r.time = time;
        // createScript refuses the request when the date or time is invalid.
        QVERIFY(!atjobs::createScript(r));
    }

    // A hostile id is one literal word of the job text, and the job text one literal
    // word of the echo.
    void hostileIdsInJobText() {
        const QString client = QStringLiteral("pc'1;touch /tmp/x $(id)`id`");
        atjobs::CreateRequest r;
        r.clients = QStringList{client};
        r.products = QStringList{QStringLiteral("p;1")};
        // Even the action has a blank, so every argument needs quoting.
        r.action = QStringLiteral("set up");
        // One client and one product give one line; trimmed drops its final newline.
        const QString line = atjobs::createScript(r)->trimmed();
        // The part before the at call is "echo" and its one argument.
        const QString echoed = line.left(line.indexOf(QStringLiteral(" | at -q D -t ")));
        // mid(5) drops "echo " so only the argument goes through the shell.
        const QStringList echoWords = shellWords(echoed.mid(5));
        QCOMPARE(echoWords.size(), 1);
        // Parsing the echoed text a second time is what at's shell would do when the job runs.
        const QStringList jobWords = shellWords(echoWords.first());
        QCOMPARE(jobWords,
                 (QStringList{QStringLiteral("vesk-admin"), QStringLiteral("-d"), QStringLiteral("method"),
                              QStringLiteral("setProductActionRequestWithDependencies"),
                              QStringLiteral("p;1"), client, QStringLiteral("set up")}));
        // Job ids are quoted for atrm only when needed: "12" stays bare, "3;id" is quoted.
        QCOMPARE(atjobs::deleteScript({QStringLiteral("12"), QStringLiteral("3;id")}),
                 QStringLiteral("atrm 12\natrm '3;id'\n"));
    }

    // Every command is paired with its job by job id, whatever order the details come in;
    // a job with two commands or none shows that ("N/A") and shifts no other row; a quoted
    // client with a blank is one field.
    void listing() {
        // Each line holds the job id, a tab, the date, the queue letter and the user. Job 9 is in
        // queue "=" and is listed all the same.
        const QString queue = QStringLiteral("7\tSat Dec 12 23:50:00 2999 D vesksim\n"
                                             "8\tSun Dec 13 00:05:00 2999 D vesksim\n"
                                             "9\tSun Dec 13 00:05:00 2999 = vesksim\n"
                                             "10\tTue Dec 31 23:59:00 2999 D vesksim\n"
                                             "11\tTue Dec 31 23:59:00 2999 D vesksim\n"
                                             "12\tTue Dec 31 23:59:00 2999 D vesksim\n");
        const QString m = QStringLiteral("kyt-at-job-x1");
        // The details come in the order 7, 9, 8, 10, 12, with a blank line after job 7. Job 11 has
        // no detail.
        const QString detail =
            m + QStringLiteral(" 7\nvesk-admin -d method powerOnHost 'pc 004.example'\n\n") + m +
            QStringLiteral(" 9\nvesk-admin -d method hostControl_fireEvent 'on_demand' c1\n") + m +
            QStringLiteral(" 8\nvesk-admin -d method setProductActionRequestWithDependencies p1 c1 setup\n") +
            m + QStringLiteral(" 10\nvesk-admin -d method host_delete depot1 now\necho done\n") + m +
            QStringLiteral(" 12\nvesk-admin -d method host_delete 'open\n");
        const std::optional<TextRows> jobs = atjobs::parseQueue(queue);
        QVERIFY(jobs);
        const QString na = QStringLiteral("N/A");
        // at's date text is split into "day month year" and the clock time.
        const QStringList end{QStringLiteral("31 Dec 2999"), QStringLiteral("23:59:00")};
        const QString user = QStringLiteral("vesksim");
        // Rows hold client, product, action, date, time, id and user, and follow the queue order.
        // A wake-up has no product and shows the action "wol".
        const TextRows expected{
            {QStringLiteral("pc 004.example"), QString(), QStringLiteral("wol"),
             QStringLiteral("12 Dec 2999"), QStringLiteral("23:50:00"), QStringLiteral("7"), user},
            {QStringLiteral("c1"), QStringLiteral("p1"), QStringLiteral("setup"),
             QStringLiteral("13 Dec 2999"), QStringLiteral("00:05:00"), QStringLiteral("8"), user},
            {QStringLiteral("c1"), QString(), QStringLiteral("on_demand"), QStringLiteral("13 Dec 2999"),
             QStringLiteral("00:05:00"), QStringLiteral("9"), user},
            QStringList{na, na, QStringLiteral("vesk-admin -d method host_delete depot1 now; echo done")} +
                end + QStringList{QStringLiteral("10"), user},
            QStringList{na, na, na} + end + QStringList{QStringLiteral("11"), user},
            QStringList{na, na, QStringLiteral("vesk-admin -d method host_delete 'open")} + end +
                QStringList{QStringLiteral("12"), user}};
        QCOMPARE(atjobs::jobRows(*jobs, detail, m), expected);
        // Another listing's marker names no job.
        for (const QStringList& row : atjobs::jobRows(*jobs, detail, QStringLiteral("kyt-at-job-y2")))
            QCOMPARE(row.mid(0, 3), (QStringList{na, na, na}));
        // Only the part from "sh" on is checked: sh gets the marker, then one argument per job id.
        const QStringList cmd = atjobs::detailCommand({QStringLiteral("7"), QStringLiteral("8")}, m);
        QCOMPARE(cmd.mid(3),
                 (QStringList{QStringLiteral("sh"), m, QStringLiteral("7"), QStringLiteral("8")}));

        // A line with no user, or with a job id that is not a number, refuses the whole queue.
        QVERIFY(!atjobs::parseQueue(QStringLiteral("7\tSat Dec 12 23:50:00 2999 D\n")));
        QVERIFY(!atjobs::parseQueue(QStringLiteral("x\tSat Dec 12 23:50:00 2999 D vesksim\n")));
        // An empty queue is an empty list, not a refusal.
        QCOMPARE(atjobs::parseQueue(QString()), std::optional<TextRows>(TextRows()));
    }

    // Which script lines made a job: at's "job N" and a zero status; anything else is a
    // refusal in at's words; lines the script never reported on are refused too.
    void createOutput() {
        atjobs::CreateRequest r;
        r.clients = QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"),
                                QStringLiteral("c4")};
        r.products = QStringList{QStringLiteral("p1")};
        // No wake-up and no on-demand, so one line per client, four in all.
        QVector<atjobs::CreatedLine> lines = atjobs::scriptJobs(r);
        QCOMPARE(lines.size(), 4);
        atjobs::readCreateOutput(lines, QStringLiteral("warning: commands will be executed using /bin/sh\n"
                                                       "job 41 at Mon Dec 30 23:59:00 2999\n"
                                                       "kyt-at-exit 0\n"
                                                       "You do not have permission to use at.\n"
                                                       "kyt-at-exit 1\n"
                                                       "invalid date format: 202703280250\n"
                                                       "kyt-at-exit 1\n"));
        QCOMPARE(lines.at(0).jobId, QStringLiteral("41"));
        QVERIFY(lines.at(0).created());
        QCOMPARE(lines.at(1).refusal, QStringLiteral("You do not have permission to use at."));
        QCOMPARE(lines.at(2).refusal, QStringLiteral("invalid date format: 202703280250"));
        // A line with no report is not created and still gets a refusal text.
        QVERIFY(!lines.at(3).created());
        QVERIFY(!lines.at(3).refusal.isEmpty());
        QCOMPARE(lines.at(1).jobText,
                 QStringLiteral("vesk-admin -d method setProductActionRequestWithDependencies p1 c2 setup"));
        // The request set no date or time, so this moment is the request's default.
        QCOMPARE(lines.at(1).moment, QStringLiteral("299912302359"));
    }
};

// Builds main with a core application and no GUI, then runs every slot of TestJobTexts.
QTEST_GUILESS_MAIN(TestJobTexts)
#include "tst_jobtexts.moc"
