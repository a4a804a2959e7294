// SPDX-License-Identifier: GPL-3.0-or-later
// The contract of the simulated server tools, exercised
// through real SSH sessions into one sandbox with the exact command texts of
// the workbench (its KYT_* templates), composed as its jobs compose them.
#include "simtestutil.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QThread>

using namespace simtest;
using sim::SandboxRun;

namespace {

// The workbench's command templates, exactly.
const QString KYT_BUILD40 = QStringLiteral("vesk-makeproductfile -v");
// The 4.1 build template: the two --no-* flags keep the .md5 and .zsync files from being written
// beside the package. build_install_list_uninstall checks that no .md5 appears. build40_andExtract
// checks that KYT_BUILD40, which lacks these flags, writes both.
const QString KYT_BUILD41 = QStringLiteral("vesk-makepackage -v --no-md5 --no-zsync");
// The install template is followed by optional "-d <depot>" and then a package file name that is
// resolved against the session's working directory. Compared with KYT_INSTSETUP, it only lacks the
// -S that install_setup_and_missingFile shows setting a "setup" action request.
const QString KYT_INSTALL = QStringLiteral("vesk-package-manager -v -i");
const QString KYT_INSTSETUP = QStringLiteral("vesk-package-manager -v -i -S");
const QString KYT_UNINSTALL = QStringLiteral("vesk-package-manager -v -r");
const QString KYT_UPLOAD = QStringLiteral("vesk-package-manager -v -u");
const QString KYT_EXTRACT = QStringLiteral("vesk-package-manager -v -x");
// The depot switch is inserted between a package-manager template and the depot id, giving the "T
// -d D A" order: template, switch, depot, then package or product.
const QString KYT_DEPOT_SWITCH = QStringLiteral("-d");
const QString KYT_SETRIGHTS_NOSUDO = QStringLiteral("vesk-setup --set-rights");
const QString KYT_SETRIGHTS_SUDO = QStringLiteral("vesk-set-rights");
// The 4.0 updater start detaches fully: nohup, all three standard streams redirected, and a
// trailing "&". The updater test relies on the SSH command returning while the process keeps
// running.
const QString KYT_PROD_UPDATER_40 =
    QStringLiteral("nohup /usr/bin/vesk-product-updater -vv 1>/dev/null 2>&1 </dev/null &");
// Unlike the 4.0 form, this one redirects no streams and has only nohup and "&". The updater test
// still expects the session to end within 3000 ms while the updater runs on.
const QString KYT_PROD_UPDATER_41 = QStringLiteral("nohup /usr/bin/vesk-package-updater update &");
// Prints the fourth column of "ps -elf" for each matching process, after dropping the grep line
// itself. When no updater runs, $VAR is empty and a bare newline is printed, which the updater
// test reads as "nothing running".
const QString KYT_GETPRODUPD40_PID =
    QStringLiteral("VAR=$(ps -elf | grep vesk-product-updater | grep -v grep | awk '{print $4}'); echo $VAR");
const QString KYT_GETPRODUPD41_PID =
    QStringLiteral("VAR=$(ps -elf | grep vesk-package-updater | grep -v grep | awk '{print $4}'); echo $VAR");
// Absolute path of the deploy program. deploy_and_winexe appends -u, -p, -c, -v, -r and a client
// name, and checks that they arrive as separate arguments.
const QString KYT_DEPLOY_COMMAND =
    QStringLiteral("/var/lib/vesk/depot/vesk-client-agent/vesk-deploy-client-agent");
// Used as a presence check. With winexe removed from the sandbox, the remote shell fails it with
// status 127.
const QString KYT_PRECHECK_WINEXE = QStringLiteral("winexe --help");
const QString KYT_METHOD_ONDEMAND = QStringLiteral("vesk-admin -d method hostControl_fireEvent 'on_demand'");
const QString KYT_METHOD_PRODUCTACTION =
    QStringLiteral("vesk-admin -d method setProductActionRequestWithDependencies");
const QString KYT_METHOD_WOL = QStringLiteral("vesk-admin -d method powerOnHost");
// The single quotes are for a remote shell to strip. Sent in shell form, vesk-admin receives plain
// JSON. Sent in split form, per queries_splitForm, the quotes reach it literally.
const QString KYT_METHOD_GETDEPOTS =
    QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskDepotserver\"}'");
// With -r the output is one JSON line. queries_splitForm asserts that no newline remains after
// trimming.
const QString KYT_METHOD_GETPRODUCTS = QStringLiteral("vesk-admin -r -d method product_getHashes");
const QString KYT_METHOD_GETCLIENTS =
    QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskClient\"}'");
const QString KYT_METHOD_GETCLIENTSONDEPOTS =
    QStringLiteral("vesk-admin -d method configState_getClientToDepotserver");
const QString KYT_METHOD_GETPRODUCTSONDEPOTS =
    QStringLiteral("vesk-admin -d method productOnDepot_getIdents");
const QString KYT_METHOD_GETGROUPS = QStringLiteral("vesk-admin -r -d method group_getHashes");
const QString KYT_METHOD_GETCLIENTGROUPS =
    QStringLiteral("vesk-admin -r -d method objectToGroup_getHashes '[]' '{\"groupType\":\"HostGroup\"}'");
const QString KYT_METHOD_UNREGISTERDEPOT = QStringLiteral("vesk-admin -d method host_delete");
// A filter argument is appended to this at the call site, and it may be followed directly by
// KYT_METHOD_UNLOCKPRODUCTS. The doubled blank inside the text is kept as it stands.
const QString KYT_METHOD_GETLOCKEDPRODUCTS =
    QStringLiteral("vesk-admin -d method  productOnDepot_getObjects '[]'");
// Starts with a blank so it can be concatenated straight after the query and its filter. The sed
// pattern only matches the exact spelling "locked": true, with one blank after the colon.
// locked_and_unlockPipeline therefore asserts that vesk-admin prints it exactly that way.
const QString KYT_METHOD_UNLOCKPRODUCTS =
    QStringLiteral(" | sed  -e 's/\"locked\": true/\"locked\": false/' > /tmp/update_objects.json");
// Reads the file written by the KYT_METHOD_UNLOCKPRODUCTS pipeline from standard input. It must
// run after that step in a separate session, and the two share only /tmp/update_objects.json.
const QString KYT_METHOD_UPDATEOBJECTS =
    QStringLiteral("vesk-admin -d method productOnDepot_updateObjects < /tmp/update_objects.json");
// Lists queue D only. at_jobs expects eight whitespace-separated fields per line and takes the job
// id from the first.
const QString KYT_AT_QUEUE = QStringLiteral("atq -q D");
// Run with the arguments marker and job ids.
const QString KYT_AT_JOB_DETAIL = QStringLiteral(
    "m=$1; shift; for j in \"$@\"; do echo \"$m $j\"; at -q D -c \"$j\" | sed '1,/^}$/d'; done");
// Takes an at -t time stamp appended by the caller and reads the job text from standard input. For
// example, "299912302359" is 2999-12-30 23:59, a time that never comes due during the run.
const QString KYT_AT_CREATE = QStringLiteral("at -q D -t");
const QString KYT_AT_REMOVE = QStringLiteral("atrm");
// The job ids come from the first tab-separated field of every queue-D line, so every queued job
// is removed in one atrm call.
const QString KYT_AT_REMOVE_ALL = QStringLiteral("atrm $(atq -q D | cut -f 1)");
const QString KYT_PRECHECK_MD5 = QStringLiteral("md5sum -h");
// Expects $PACKETS to be set earlier in the same shell text, as package names without the ".vesk"
// suffix. md5sum's errors are discarded, and "echo -n" writes the 32 hex digits with no newline.
// That is why repository_md5_and_remove expects a file of exactly 32 bytes.
const QString KYT_CALC_MD5 = QStringLiteral("PACKETPATH=\"/var/lib/vesk/repository\"; for p in $PACKETS; do "
                                            "MD5=\"`md5sum $PACKETPATH/$p.vesk 2>/dev/null | cut -d "
                                            "\" \" -f 1`\"; echo -n $MD5 >$PACKETPATH/$p.vesk.md5; done");
// "cut -d / -f 6" keeps the file name. Splitting "/var/lib/vesk/repository/x.vesk" on "/" gives
// "", var, lib, vesk, repository, x.vesk, and field 6 is x.vesk. Each line is
// "<md5>-@MD5@-<name>". When no .md5 file exists the checksum part is empty, so the line starts
// with the marker.
const QString KYT_GETREPOCONTENT =
    QStringLiteral("PACKETPATH=\"/var/lib/vesk/repository\"; PACKETS=\"`ls $PACKETPATH/*.vesk 2>/dev/null | "
                   "cut -d \"/\" -f 6`\"; for p "
                   "in $PACKETS; do MD5=\"`cat $PACKETPATH/$p.md5 2>/dev/null`\"; echo $MD5-@MD5@-$p; done");
// For each name in $PACKETS it deletes the package, its .md5 and its .zsync. The -f flag lets a
// missing companion file pass without an error status.
const QString KYT_DEPOT_FILE_REMOVE = QStringLiteral(
    "PACKETPATH=\"/var/lib/vesk/repository\"; for p in $PACKETS; do rm -v -f $PACKETPATH/$p.vesk; rm -v -f "
    "$PACKETPATH/$p.vesk.md5; rm -v -f $PACKETPATH/$p.vesk.zsync; done");
// shutdown_standIn sends this as the sandbox user and KYT_POWEROFF as root. It then checks that
// both were recorded by the sandbox's own shutdown program rather than acting on the machine.
const QString KYT_REBOOT = QStringLiteral("shutdown -r now");
const QString KYT_POWEROFF = QStringLiteral("shutdown -h now");

// Folder of the package sources (kyt-demo and others), inside the sandbox's view of the server.
// Tests reach it from the host through m_sb.hostPath.
const QString WORKBENCH = QStringLiteral("/var/lib/vesk/workbench");
// The two extra depot ids. Together with m_sb.configServerId() they make the three depots the
// queries expect.
const QString NORTH = QStringLiteral("depot-north.sandbox.test");
const QString SOUTH = QStringLiteral("depot-south.sandbox.test");

// Parses the run's standard output as JSON. A parse error or a top-level object yields an empty
// array, so a size of 0 cannot tell bad output from an empty answer. Most callers check the run
// with CHECK_CLEAN first.
QJsonArray jsonArray(const SandboxRun& r) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &pe);
    return pe.error == QJsonParseError::NoError ? doc.array() : QJsonArray();
}

// Collects one string field of each object and sorts the result, so comparisons with fixed lists
// do not depend on the server's order. An object without the key contributes an empty string.
QStringList ids(const QJsonArray& objects, const QString& key = QStringLiteral("id")) {
    QStringList r;
    for (const QJsonValue& v : objects)
        r << v.toObject().value(key).toString();
    r.sort();
    return r;
}

// Failure text for QVERIFY2 messages. No newline is added after stdout, so its own trailing
// newline separates it from the stderr header.
QString describe(const SandboxRun& r) {
    return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3")
        .arg(r.exitCode)
        .arg(r.outText(), r.errText());
}

} // namespace

// Each evaluates its argument once (it may be an ssh call).
#define CHECK_RUN(expr)                                                                                      \
    do {                                                                                                     \
        const SandboxRun run_ = (expr);                                                                      \
        QVERIFY2(run_.exitCode == 0, qPrintable(describe(run_)));                                            \
    } while (false)
// Like CHECK_RUN, it requires exit status 0, and additionally requires scanRun to report no error
// categories. The run is stored once in run_ so an ssh call in the argument is not repeated. The
// do/while(false) makes the macro a single statement, and a failing QVERIFY2 returns from the
// calling test function.
#define CHECK_CLEAN(expr)                                                                                    \
    do {                                                                                                     \
        const SandboxRun run_ = (expr);                                                                      \
        QVERIFY2(run_.exitCode == 0, qPrintable(describe(run_)));                                            \
        const QStringList found_ = scanRun(run_);                                                            \
        QVERIFY2(found_.isEmpty(),                                                                           \
                 qPrintable(found_.join(QLatin1Char(',')) + QLatin1Char('\n') + describe(run_)));            \
    } while (false)

// All slots share one sandbox, started once in initTestCase, and Qt Test runs them in declaration
// order. State left by one test reaches the next. For example, faults uploads the
// kyt-demo_1.0-1.vesk built into the kyt-demo folder earlier. Tests that change fixture settings
// (locks, sudo, at.deny, store) set them back before they end.
class TestSandboxTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void acceptance_depotsAsPersonTypesIt();
    void queries_splitForm();
    void build_install_list_uninstall();
    void build_errors();
    void build40_andExtract();
    void install_setup_and_missingFile();
    void upload_and_repositoryContent();
    void repository_md5_and_remove();
    void locked_and_unlockPipeline();
    void at_jobs();
    void at_dueJobRunsInSandbox();
    void admin_methods();
    void admin_errors();
    void setRights_sudo();
    void setRights_rootLogin();
    void unknownOptions_refused();
    void passwordLogin();
    void shutdown_standIn();
    void updater();
    void deploy_and_winexe();
    void faults();
    void localShell();
    void harnessExec();

private:
    // Runs one command in a fresh SSH session as the sandbox user, with input as its standard
    // input.
    SandboxRun ssh(const QString& command, const QByteArray& input = QByteArray()) const {
        return m_sb.ssh(command, input);
    }
    // Copies bytes into a sandbox file by piping them into "cat >" over SSH, with the path
    // shell-quoted so blanks survive. It returns true only when that cat exits 0.
    bool putFile(const QString& remotePath, const QByteArray& data) const {
        return m_sb.ssh(QStringLiteral("cat > ") + shellQuote(remotePath), data).exitCode == 0;
    }
    // Returns an empty string when the build prints no "Package file created:" line. A failed
    // build is only logged, and the caller's comparison reports it.
    QString buildDemo(const QString& id); // builds a copy of a fixture package folder, returns its file name

    // The one sandbox every test talks to, through SSH, its local shell or its store.
    sim::SandboxFixture m_sb;
    // Snapshot of the sandbox store right after startup. It is only checked to be non-empty.
    QJsonObject m_initialStore;
    // Restarted in init and read in cleanup, so each test logs its own duration.
    QElapsedTimer m_timer;
};

// A failure here makes Qt Test skip every test of the class, since none can run without the
// sandbox.
void TestSandboxTools::initTestCase() {
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY2(m_sb.start(&error), qPrintable(error));
    qInfo("sandbox up in %lld ms: port %d, namespace PID %lld", t.elapsed(), m_sb.port(),
          m_sb.namespacePid());
    // The store is read only after start() succeeded. An empty store means the sandbox did not
    // seed its data.
    m_initialStore = m_sb.store();
    QVERIFY(!m_initialStore.isEmpty());
}

void TestSandboxTools::cleanupTestCase() {
    m_sb.stop();
}

// Clears any fault entries a previous test added but did not use up, so each test starts with
// normal tool behaviour.
void TestSandboxTools::init() {
    QVERIFY(m_sb.setFaults(QJsonArray()));
    m_timer.start();
}

void TestSandboxTools::cleanup() {
    qInfo("%lld ms", m_timer.elapsed());
}

void TestSandboxTools::acceptance_depotsAsPersonTypesIt() {
    // The acceptance line of the issue, typed into an SSH session (the remote shell removes the quotes).
    const SandboxRun r = ssh(KYT_METHOD_GETDEPOTS);
    // Shell form: the remote shell strips the single quotes, and the JSON filter reaches
    // vesk-admin as one argument. The three depots are compared as a sorted list.
    CHECK_CLEAN(r);
    QCOMPARE(ids(jsonArray(r)), (QStringList{NORTH, SOUTH, m_sb.configServerId()}));
    for (const QJsonValue& v : jsonArray(r))
        QVERIFY(v.toObject().contains(QStringLiteral("description")));
}

// Each query is sent in split form and checked against the seeded data: 3 depots, 6 clients, 4
// groups, group links, products, client-to-depot and product-on-depot entries.
void TestSandboxTools::queries_splitForm() {
    // Split form: the words reach vesk-admin literally, single quotes included.
    SandboxRun r = ssh(splitForm(KYT_METHOD_GETDEPOTS));
    CHECK_CLEAN(r);
    QCOMPARE(jsonArray(r).size(), 3);

    r = ssh(splitForm(KYT_METHOD_GETCLIENTS));
    CHECK_CLEAN(r);
    const QStringList clients = ids(jsonArray(r));
    QCOMPARE(clients.size(), 6);
    QVERIFY(clients.contains(QStringLiteral("loose-001.sandbox.test")));

    r = ssh(splitForm(KYT_METHOD_GETGROUPS));
    CHECK_CLEAN(r);
    // trimmed() removes the final newline, so any newline left means the -r output spans more than
    // one line.
    QVERIFY2(!r.outText().trimmed().contains(QLatin1Char('\n')), "-r prints one line");
    QJsonObject parents;
    for (const QJsonValue& v : jsonArray(r))
        parents.insert(v.toObject().value(QStringLiteral("id")).toString(),
                       v.toObject().value(QStringLiteral("parentGroupId")));
    QCOMPARE(parents.size(), 4);
    // QJsonObject::value returns Null for a key stored with null and Undefined for a missing key.
    // isNull() therefore checks that the top group's parentGroupId is present and null.
    QVERIFY(parents.value(QStringLiteral("sandbox")).isNull()); // top group
    QCOMPARE(parents.value(QStringLiteral("office-floor2")).toString(),
             QStringLiteral("office")); // nested twice

    r = ssh(splitForm(KYT_METHOD_GETCLIENTGROUPS));
    CHECK_CLEAN(r);
    const QJsonArray links = jsonArray(r);
    QVERIFY(links.size() >= 5);
    // The loose client belongs to no group, so no link may name it as objectId.
    QVERIFY(!ids(links, QStringLiteral("objectId")).contains(QStringLiteral("loose-001.sandbox.test")));
    for (const QJsonValue& v : links)
        QVERIFY(v.toObject().contains(QStringLiteral("groupId")));

    r = ssh(splitForm(KYT_METHOD_GETPRODUCTS));
    // Only the exit status is checked here, not the scan. The field checks below cover every
    // product object.
    CHECK_RUN(r);
    const QJsonArray products = jsonArray(r);
    QVERIFY(ids(products).contains(QStringLiteral("demo-office")));
    for (const QJsonValue& v : products)
        for (const char* k : {"id", "name", "productVersion", "packageVersion"})
            QVERIFY2(v.toObject().contains(QLatin1String(k)), k);

    r = ssh(splitForm(KYT_METHOD_GETCLIENTSONDEPOTS));
    CHECK_CLEAN(r);
    QJsonObject depotOf;
    for (const QJsonValue& v : jsonArray(r))
        depotOf.insert(v.toObject().value(QStringLiteral("clientId")).toString(),
                       v.toObject().value(QStringLiteral("depotId")));
    // A client with no explicit depot assignment maps to the config server's id.
    QCOMPARE(depotOf.value(QStringLiteral("loose-001.sandbox.test")).toString(), m_sb.configServerId());
    QCOMPARE(depotOf.value(QStringLiteral("lab-001.sandbox.test")).toString(), SOUTH);

    r = ssh(splitForm(KYT_METHOD_GETPRODUCTSONDEPOTS));
    CHECK_CLEAN(r);
    // Each ident is one string with five ';'-separated fields: id, type, productVersion,
    // packageVersion and depot. For example, "demo-legacy;LocalbootProduct;0.9;1;" followed by the
    // south depot id.
    QVERIFY(jsonArray(r).contains(QString(QStringLiteral("demo-legacy;LocalbootProduct;0.9;1;") + SOUTH)));
    for (const QJsonValue& v : jsonArray(r))
        QCOMPARE(v.toString().split(QLatin1Char(';')).size(), 5);
}

// Builds in the folder named by id, in shell form, then looks for the line "Package file created:
// <path>" in stdout.
QString TestSandboxTools::buildDemo(const QString& id) {
    const SandboxRun r = ssh(inDir(WORKBENCH + QLatin1Char('/') + id, shellForm(KYT_BUILD41)));
    if (r.exitCode != 0)
        qWarning("%s", qPrintable(describe(r)));
    const QStringList lines =
        r.outText().split(QLatin1Char('\n')).filter(QStringLiteral("Package file created: "));
    // mid(22) skips the 22 characters of "Package file created: ". QFileInfo then reduces the
    // remaining path to its file name, e.g. "kyt-demo_1.0-1.vesk".
    return lines.isEmpty() ? QString() : QFileInfo(lines.first().mid(22).trimmed()).fileName();
}

void TestSandboxTools::build_install_list_uninstall() {
    const QString dir = WORKBENCH + QStringLiteral("/kyt-demo");
    SandboxRun r = ssh(inDir(dir, shellForm(KYT_BUILD41)));
    CHECK_CLEAN(r);
    // progressValues reads the progress figures from stdout, and a successful build must reach
    // 100.
    QVERIFY(progressValues(r.outText()).contains(100.0));
    // One line per file on standard error, as the real tool logs them.
    QVERIFY2(r.errText().contains(QLatin1String("INFO: Adding file 'CLIENT_DATA/setup.veskscript'")),
             qPrintable(describe(r)));
    // The per-file lines must appear only on standard error, and never on standard output.
    QVERIFY(!r.outText().contains(QLatin1String("INFO: Adding file")));
    const QString file = QStringLiteral("kyt-demo_1.0-1.vesk");
    QVERIFY(QFileInfo::exists(m_sb.hostPath(dir + QLatin1Char('/') + file)));
    QVERIFY2(!QFileInfo::exists(m_sb.hostPath(dir + QLatin1Char('/') + file + QStringLiteral(".md5"))),
             "--no-md5");
    // The package is a tar.gz of VESK and CLIENT_DATA.
    QProcess tar;
    // Lists the archive from the host side through hostPath, so the package's real contents are
    // checked rather than any tool's report.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), m_sb.hostPath(dir + QLatin1Char('/') + file)});
    QVERIFY(tar.waitForFinished());
    const QString members = QString::fromUtf8(tar.readAll());
    QVERIFY(members.contains(QStringLiteral("VESK/control")));
    QVERIFY(members.contains(QStringLiteral("CLIENT_DATA/setup.veskscript")));

    // Install on one depot (depot rule: T -d D A, split form, cwd = package folder).
    r = ssh(inDir(dir, splitForm(KYT_INSTALL + QLatin1Char(' ') + KYT_DEPOT_SWITCH + QLatin1Char(' ') +
                                 NORTH + QLatin1Char(' ') + file)));
    // The file name is relative, so the install only finds the package because the session starts
    // in the package folder.
    CHECK_CLEAN(r);
    const QList<double> progress = progressValues(r.outText());
    // At least three progress values, starting at 0 and ending at 100, so a tool that prints just
    // the final value fails.
    QVERIFY2(progress.size() >= 3 && progress.first() == 0.0 && progress.last() == 100.0,
             qPrintable(r.outText()));

    r = ssh(splitForm(KYT_METHOD_GETPRODUCTSONDEPOTS));
    CHECK_CLEAN(r);
    // The version fields come from the package name: kyt-demo_1.0-1 gives productVersion 1.0 and
    // packageVersion 1, here on the north depot.
    QVERIFY(jsonArray(r).contains(QString(QStringLiteral("kyt-demo;LocalbootProduct;1.0;1;") + NORTH)));
    r = ssh(splitForm(KYT_METHOD_GETPRODUCTS));
    QVERIFY(ids(jsonArray(r)).contains(QStringLiteral("kyt-demo")));
    // The install also unpacks the client data into the depot folder named after the product.
    QVERIFY(
        QFileInfo::exists(m_sb.hostPath(QStringLiteral("/var/lib/vesk/depot/kyt-demo/setup.veskscript"))));

    // A depot alias the workbench may send (the server address) means the config server.
    r = ssh(inDir(dir, splitForm(KYT_INSTALL + QStringLiteral(" -d 127.0.0.1 ") + file)));
    CHECK_CLEAN(r);
    r = ssh(splitForm(KYT_METHOD_GETPRODUCTSONDEPOTS));
    QVERIFY(jsonArray(r).contains(
        QString(QStringLiteral("kyt-demo;LocalbootProduct;1.0;1;") + m_sb.configServerId())));

    // Uninstall from both.
    for (const QString& depot : {NORTH, m_sb.configServerId()}) {
        // Uninstalls from the north depot and then the config server, the two depots installed
        // above.
        r = ssh(inDir(
            dir, splitForm(KYT_UNINSTALL + QStringLiteral(" -d ") + depot + QStringLiteral(" kyt-demo"))));
        CHECK_CLEAN(r);
    }
    r = ssh(splitForm(KYT_METHOD_GETPRODUCTSONDEPOTS));
    QVERIFY(!r.outText().contains(QStringLiteral("kyt-demo")));
    // With no depot holding kyt-demo any more, the product itself disappears from the product
    // list.
    QVERIFY(!ids(jsonArray(ssh(splitForm(KYT_METHOD_GETPRODUCTS)))).contains(QStringLiteral("kyt-demo")));

    // Uninstalling what is not there fails in a way the scan sees.
    r = ssh(
        inDir(dir, splitForm(KYT_UNINSTALL + QStringLiteral(" -d ") + NORTH + QStringLiteral(" kyt-demo"))));
    // The product was just removed from north, so this uninstall must fail both by exit status and
    // by scan.
    QVERIFY(r.exitCode != 0);
    QVERIFY(!scanRun(r).isEmpty());
    // An unknown depot too.
    r = ssh(inDir(dir, splitForm(KYT_INSTALL + QStringLiteral(" -d nowhere.test ") + file)));
    QVERIFY(r.exitCode != 0);
    // A depot id the store does not know must be reported under the scan's "install" category.
    QVERIFY2(scanRun(r).contains(QStringLiteral("install")), qPrintable(describe(r)));
}

void TestSandboxTools::build_errors() {
    // Missing control file.
    SandboxRun r = ssh(QStringLiteral("mkdir -p /var/lib/vesk/workbench/empty-folder && ") +
                       inDir(WORKBENCH + QStringLiteral("/empty-folder"), shellForm(KYT_BUILD41)));
    // The folder exists but has no VESK/control, so the build must fail under the "package file"
    // category.
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("package file")), qPrintable(describe(r)));
    // Broken control file (no product id).
    QVERIFY(putFile(WORKBENCH + QStringLiteral("/empty-folder/control.tmp"),
                    "[Package]\nversion: 1\n[Product]\nversion: 1.0\n"));
    // The control file is first written flat with putFile and then moved into VESK/ inside the
    // same session. It has a [Product] version but no id.
    r = ssh(
        inDir(WORKBENCH + QStringLiteral("/empty-folder"),
              QStringLiteral("mkdir -p VESK && mv control.tmp VESK/control && ") + shellForm(KYT_BUILD41)));
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("package file")), qPrintable(describe(r)));
    QVERIFY(r.errText().contains(QStringLiteral("product id is missing")));
    // Not writable folder: root-owned, built by the sandbox user.
    r = m_sb.shell(
        QStringLiteral("mkdir -p /var/lib/vesk/workbench/ro && cp -r /var/lib/vesk/workbench/kyt-demo/VESK "
                       "/var/lib/vesk/workbench/ro/ && chmod 755 /var/lib/vesk/workbench/ro"));
    // Created through the fixture's shell rather than SSH, then set to mode 755. Per the comment
    // above, it is root-owned, so the sandbox user may read VESK but cannot write a package into
    // the folder.
    CHECK_RUN(r);
    // The 4.0 builder reports the unwritable folder under its own "makeproductfile permission"
    // category.
    r = ssh(inDir(WORKBENCH + QStringLiteral("/ro"), shellForm(KYT_BUILD40)));
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("makeproductfile permission")), qPrintable(describe(r)));
    r = ssh(inDir(WORKBENCH + QStringLiteral("/ro"), shellForm(KYT_BUILD41)));
    // The 4.1 builder must report both "package file" and "permission" for the same folder.
    QVERIFY2(scanRun(r).contains(QStringLiteral("package file")), qPrintable(describe(r)));
    QVERIFY(scanRun(r).contains(QStringLiteral("permission")));
}

// Builds in a copy named old-gen, so the .md5 and .zsync files land there and not in the kyt-demo
// folder.
void TestSandboxTools::build40_andExtract() {
    // The 4.0 build command writes .md5 and .zsync beside the package (no --no-* flags).
    SandboxRun r =
        ssh(QStringLiteral("cp -r /var/lib/vesk/workbench/kyt-demo /var/lib/vesk/workbench/old-gen && ") +
            inDir(WORKBENCH + QStringLiteral("/old-gen"), shellForm(KYT_BUILD40)));
    CHECK_CLEAN(r);
    const QString pkg = WORKBENCH + QStringLiteral("/old-gen/kyt-demo_1.0-1.vesk");
    QVERIFY(QFileInfo::exists(m_sb.hostPath(pkg + QStringLiteral(".md5"))));
    QVERIFY(QFileInfo::exists(m_sb.hostPath(pkg + QStringLiteral(".zsync"))));

    // Import: cd G; KYT_EXTRACT file -> folder named after the product.
    QVERIFY(putFile(QStringLiteral("/tmp/kyt-demo_1.0-1.vesk"), [&] {
        // Reads the package on the host through hostPath and hands its bytes to putFile, which
        // writes them to /tmp inside the sandbox.
        QFile f(m_sb.hostPath(pkg));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()));
    // Extraction creates a folder named after the product inside the current directory, so it
    // yields import/kyt-demo.
    const QString target = QStringLiteral("/var/lib/vesk/workbench/import");
    // The "cd" is inside the shell text together with the extract command, because each SSH
    // session starts anew.
    r = ssh(QStringLiteral("mkdir -p ") + target + QStringLiteral(" && ") +
            shellForm(QStringLiteral("cd ") + shellQuote(target) + QStringLiteral("; ") + KYT_EXTRACT +
                      QLatin1Char(' ') + shellQuote(QStringLiteral("/tmp/kyt-demo_1.0-1.vesk"))));
    CHECK_CLEAN(r);
    QVERIFY(QFileInfo::exists(m_sb.hostPath(target + QStringLiteral("/kyt-demo/VESK/control"))));
    QVERIFY(
        QFileInfo::exists(m_sb.hostPath(target + QStringLiteral("/kyt-demo/CLIENT_DATA/setup.veskscript"))));
    // A second extraction into the same place fails with the extract error text.
    r = ssh(shellForm(QStringLiteral("cd ") + target + QStringLiteral("; ") + KYT_EXTRACT +
                      QStringLiteral(" /tmp/kyt-demo_1.0-1.vesk")));
    // import/kyt-demo now exists, so a second extraction there must fail and be reported under
    // "extract".
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("extract")), qPrintable(describe(r)));
}

void TestSandboxTools::install_setup_and_missingFile() {
    // demo-office is installed on pc-001 (config server depot): -S asks for setup there.
    const QString repo = QStringLiteral("/var/lib/vesk/repository");
    // The package is taken from the repository folder by relative name. -S plus the config-server
    // depot must set a setup request for pc-001, a client of that depot.
    SandboxRun r = ssh(inDir(repo, splitForm(KYT_INSTSETUP + QStringLiteral(" -d ") + m_sb.configServerId() +
                                             QStringLiteral(" demo-office_2.1-3.vesk"))));
    CHECK_CLEAN(r);
    bool found = false;
    // Searches the store's productOnClients for pc-001 and demo-office. found ends up reflecting
    // the last matching entry's actionRequest.
    for (const QJsonValue& v : m_sb.store().value(QStringLiteral("productOnClients")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("clientId")).toString() == QLatin1String("pc-001.sandbox.test") &&
            o.value(QStringLiteral("productId")).toString() == QLatin1String("demo-office"))
            found = o.value(QStringLiteral("actionRequest")).toString() == QLatin1String("setup");
    }
    QVERIFY(found);

    // No depot switch here. The package does not exist in the workbench, so the install must fail
    // under "package file".
    r = ssh(inDir(WORKBENCH, splitForm(KYT_INSTALL + QStringLiteral(" nothing_1.0-1.vesk"))));
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("package file")), qPrintable(describe(r)));
    // Not a package at all.
    r = ssh(QStringLiteral("echo junk > /tmp/junk_1.0-1.vesk && ") +
            splitForm(KYT_INSTALL + QStringLiteral(" /tmp/junk_1.0-1.vesk")));
    // A file named like a package but holding only "junk" must also be refused under "package
    // file".
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("package file")), qPrintable(describe(r)));
}

void TestSandboxTools::upload_and_repositoryContent() {
    // Rebuilds kyt-demo so the file exists whatever earlier tests left. The exact name check
    // guards the paths used below.
    const QString file = buildDemo(QStringLiteral("kyt-demo"));
    QCOMPARE(file, QStringLiteral("kyt-demo_1.0-1.vesk"));
    // The workbench copies the file to /tmp/<name> and uploads it from there.
    SandboxRun r =
        ssh(QStringLiteral("cp /var/lib/vesk/workbench/kyt-demo/") + file + QStringLiteral(" /tmp/"));
    CHECK_RUN(r);
    // The upload names an absolute /tmp path, so the workbench working directory does not matter
    // for finding the file.
    r = ssh(inDir(WORKBENCH,
                  splitForm(KYT_UPLOAD + QStringLiteral(" -d ") + NORTH + QStringLiteral(" /tmp/") + file)));
    CHECK_CLEAN(r);
    // After the upload the file must appear in the repository listing, by file name only.
    QVERIFY(m_sb.repositoryFiles().contains(file));

    // The exact repository listing command, in shell text form.
    r = ssh(shellForm(KYT_GETREPOCONTENT));
    CHECK_RUN(r);
    QMap<QString, QString> checksums;
    // Each line is "<md5>-@MD5@-<name>". indexOf finds the 7-character marker, left(at) is the
    // checksum, and mid(at + 7) is the name. For "-@MD5@-demo-tools_1.0-1.vesk", at is 0, so the
    // checksum is empty.
    for (const QString& line : r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int at = line.indexOf(QStringLiteral("-@MD5@-"));
        QVERIFY2(at >= 0, qPrintable(line));
        checksums.insert(line.mid(at + 7), line.left(at));
    }
    QVERIFY2(checksums.contains(file), qPrintable(r.outText()));
    // An MD5 in hex is 32 characters. The next check compares it with the digest computed on the
    // host from the repository file.
    QCOMPARE(checksums.value(file).size(), 32);
    QFile f(m_sb.hostPath(QStringLiteral("/var/lib/vesk/repository/") + file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(checksums.value(file).toLatin1(),
             QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    // Seeded: with and without checksum file.
    QCOMPARE(checksums.value(QStringLiteral("demo-office_2.1-3.vesk")).size(), 32);
    // demo-tools is seeded without a .md5 file, so it is listed but with an empty checksum.
    QVERIFY(checksums.contains(QStringLiteral("demo-tools_1.0-1.vesk")));
    QCOMPARE(checksums.value(QStringLiteral("demo-tools_1.0-1.vesk")), QString());

    // A missing file to upload.
    r = ssh(splitForm(KYT_UPLOAD + QStringLiteral(" /tmp/missing_1.0-1.vesk")));
    // Uploading a file that does not exist must fail under "package file".
    QVERIFY(r.exitCode != 0);
    QVERIFY(scanRun(r).contains(QStringLiteral("package file")));
}

void TestSandboxTools::repository_md5_and_remove() {
    // GNU md5sum knows no -h: the real tool answers with a usage note, which is
    // output (the job goes on) and no error text of the scan.
    const SandboxRun pre = ssh(splitForm(KYT_PRECHECK_MD5));
    // The usage note may come on either stream, so the two are joined before checking that
    // something was printed.
    QVERIFY(!QByteArray(pre.out + pre.err).trimmed().isEmpty());
    QVERIFY2(scanRun(pre).isEmpty(), qPrintable(describe(pre)));
    // Sets PACKETS in the same shell text that runs the template, because the template reads the
    // variable. The name has no ".vesk" suffix, which the template appends.
    SandboxRun r = ssh(shellForm(QStringLiteral("PACKETS=") + shellQuote(QStringLiteral("demo-tools_1.0-1")) +
                                 QStringLiteral("; ") + KYT_CALC_MD5));
    CHECK_CLEAN(r);
    QFile md5(m_sb.hostPath(QStringLiteral("/var/lib/vesk/repository/demo-tools_1.0-1.vesk.md5")));
    QVERIFY(md5.open(QIODevice::ReadOnly));
    // Exactly 32 bytes, because the template writes the checksum with echo -n and so adds no
    // newline.
    QCOMPARE(md5.readAll().size(), 32);
    md5.close();

    // After removal both the package and its new checksum file must be gone. Later repository
    // checks no longer see demo-tools.
    r = ssh(shellForm(QStringLiteral("PACKETS=demo-tools_1.0-1; ") + KYT_DEPOT_FILE_REMOVE));
    CHECK_CLEAN(r);
    QVERIFY(!m_sb.repositoryFiles().contains(QStringLiteral("demo-tools_1.0-1.vesk")));
    QVERIFY(!m_sb.repositoryFiles().contains(QStringLiteral("demo-tools_1.0-1.vesk.md5")));
}

void TestSandboxTools::locked_and_unlockPipeline() {
    const QString depot = SOUTH;
    // Locked products of ALL depots and of one depot (split form: the filter arrives cut at its blanks).
    SandboxRun r = ssh(splitForm(KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true}'")));
    CHECK_CLEAN(r);
    QVERIFY2(r.outText().contains(QStringLiteral("\"locked\": true")),
             "spelt exactly so for the sed of the unlock");
    // In the seeded data only demo-legacy is locked. Each returned object must carry the four
    // fields the unlock step relies on.
    QCOMPARE(ids(jsonArray(r), QStringLiteral("productId")), QStringList{QStringLiteral("demo-legacy")});
    for (const char* k : {"productId", "productVersion", "packageVersion", "depotId"})
        QVERIFY(jsonArray(r).at(0).toObject().contains(QLatin1String(k)));
    // With the north depot in the filter nothing matches, since demo-legacy is locked only on the
    // south depot.
    r = ssh(splitForm(KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true, \"depotId\":\"") +
                      NORTH + QStringLiteral("\"}'")));
    CHECK_CLEAN(r);
    QCOMPARE(jsonArray(r).size(), 0);

    // While locked, installing there fails with the text the scan knows.
    QVERIFY(
        putFile(QStringLiteral("/tmp/legacy.sh"),
                "set -e; mkdir -p /tmp/legacy; cd /tmp/legacy; cp -r /var/lib/vesk/workbench/kyt-demo/VESK "
                "/var/lib/vesk/workbench/kyt-demo/CLIENT_DATA .; sed -i 's/^id: kyt-demo/id: demo-legacy/; "
                "s/^version: 1.0/version: 0.9/' VESK/control; vesk-makepackage -v >/dev/null\n"));
    // set -e stops the script at its first failing step. The script copies kyt-demo, rewrites its
    // control id to demo-legacy and its version to 0.9, and builds demo-legacy_0.9-1.vesk in
    // /tmp/legacy.
    CHECK_RUN(ssh(QStringLiteral("sh /tmp/legacy.sh")));
    // Installing onto the depot where the product is locked must fail under the scan's "locked"
    // category.
    r = ssh(inDir(QStringLiteral("/tmp/legacy"), splitForm(KYT_INSTALL + QStringLiteral(" -d ") + depot +
                                                           QStringLiteral(" demo-legacy_0.9-1.vesk"))));
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("locked")), qPrintable(describe(r)));

    // The unlock job, steps 2 and 3, exactly as the workbench composes them from the templates.
    const QString filter =
        QStringLiteral("{\"productId\":\"demo-legacy\", \"depotId\":\"") + depot + QStringLiteral("\"}");
    // shellQuote wraps the filter in single quotes. KYT_METHOD_UNLOCKPRODUCTS starts with a blank,
    // so the two join without an added separator.
    const QString step2 =
        KYT_METHOD_GETLOCKEDPRODUCTS + QLatin1Char(' ') + shellQuote(filter) + KYT_METHOD_UNLOCKPRODUCTS;
    // Pins the exact composed text, including the doubled blanks of the templates.
    QCOMPARE(step2,
             QStringLiteral(
                 "vesk-admin -d method  productOnDepot_getObjects '[]' '{\"productId\":\"demo-legacy\", "
                 "\"depotId\":\"depot-south.sandbox.test\"}' | sed  -e 's/\"locked\": true/\"locked\": "
                 "false/' > /tmp/update_objects.json"));
    // Shell form, so the pipe and the redirection are run by the remote shell and not passed to
    // vesk-admin as arguments.
    r = ssh(shellForm(step2));
    CHECK_CLEAN(r);
    // Reads the written file from the host side. It must now say "locked": false and no longer
    // "locked": true.
    const QByteArray written = [&] {
        QFile f(m_sb.hostPath(QStringLiteral("/tmp/update_objects.json")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY2(written.contains("\"locked\": false") && !written.contains("\"locked\": true"),
             written.constData());
    // Feeds the rewritten objects back through standard input, so the store marks the product
    // unlocked.
    r = ssh(shellForm(KYT_METHOD_UPDATEOBJECTS));
    CHECK_CLEAN(r);

    r = ssh(splitForm(KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true}'")));
    // No product is locked on any depot now, so the unfiltered query returns an empty array.
    QCOMPARE(jsonArray(r).size(), 0);
    r = ssh(inDir(QStringLiteral("/tmp/legacy"), splitForm(KYT_INSTALL + QStringLiteral(" -d ") + depot +
                                                           QStringLiteral(" demo-legacy_0.9-1.vesk"))));
    // The same install that failed while locked must now succeed.
    CHECK_CLEAN(r);

    // Lock it again through the fixture for later tests and people.
    QVERIFY(m_sb.setProductLocked(QStringLiteral("demo-legacy"), depot, true));
    r = ssh(splitForm(KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true}'")));
    QCOMPARE(jsonArray(r).size(), 1);
}

void TestSandboxTools::at_jobs() {
    // DO_CREATEJOBS: a script of "echo JOB | at -q D -t yyyyMMddhhmm" lines, copied to /tmp/atjob.lst, run
    // with sh.
    const QString client = QStringLiteral("pc-001.sandbox.test");
    // Three jobs for one client: wake-on-LAN, a setup action request and an on-demand event, each
    // a full command line.
    const QStringList jobs{KYT_METHOD_WOL + QLatin1Char(' ') + client,
                           KYT_METHOD_PRODUCTACTION + QStringLiteral(" demo-office ") + client +
                               QStringLiteral(" setup"),
                           KYT_METHOD_ONDEMAND + QLatin1Char(' ') + client};
    // Times in the year 2999, so the jobs stay queued for the whole test. The last two share the
    // same minute.
    const QStringList when{QStringLiteral("299912302344"), QStringLiteral("299912302359"),
                           QStringLiteral("299912302359")};
    QByteArray script;
    // Each script line is: echo '<job>' | at -q D -t <time>. shellQuote keeps each job's quotes
    // intact inside the echo.
    for (int i = 0; i < jobs.size(); ++i)
        script += (QStringLiteral("echo ") + shellQuote(jobs.at(i)) + QStringLiteral(" | ") + KYT_AT_CREATE +
                   QLatin1Char(' ') + when.at(i) + QLatin1Char('\n'))
                      .toUtf8();
    QVERIFY(putFile(QStringLiteral("/tmp/atjob.lst"), script));
    // Runs the script with sh, as the workbench does. A failing at on any line shows up in the
    // scan.
    SandboxRun r = ssh(QStringLiteral("sh /tmp/atjob.lst"));
    CHECK_CLEAN(r); // at's "warning: commands will be executed using /bin/sh" is no error

    // DO_GETATJOBS: atq lines with 8 fields, then the detail lines in the same order.
    r = ssh(splitForm(KYT_AT_QUEUE));
    CHECK_CLEAN(r);
    // One atq line per job, so three lines for three jobs.
    const QStringList queue = r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(queue.size(), 3);
    QStringList jobIds;
    for (const QString& line : queue) {
        // A line like "5 Mon Dec 30 23:59:00 2999 D user" splits into eight fields. The id is
        // field 0, the year field 5, the queue field 6 and the owner field 7.
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QCOMPARE(f.size(), 8);
        QCOMPARE(f.at(5), QStringLiteral("2999"));
        QCOMPARE(f.at(6), QStringLiteral("D"));
        QCOMPARE(f.at(7), m_sb.user());
        jobIds << f.at(0);
    }
    // Each job's id after the marker, then exactly its command.
    r = ssh(shellForm(KYT_AT_JOB_DETAIL) + QStringLiteral(" sh kyt-m ") + jobIds.join(QLatin1Char(' ')));
    // The detail script takes the marker from $1, shifts it off, and for each id prints "marker
    // id" followed by the job body. The sed drops the body up to the first line that is only "}".
    CHECK_CLEAN(r);
    const QStringList details = r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines per job, the marker line and then the job's command, so six for three jobs.
    QCOMPARE(details.size(), 6);
    for (int i = 0; i < 3; ++i) {
        // Details come in the order of the ids passed, which is the atq order. Each command must
        // be one of the jobs created.
        QCOMPARE(details.at(2 * i), QStringLiteral("kyt-m ") + jobIds.at(i));
        QVERIFY2(jobs.contains(details.at(2 * i + 1)), qPrintable(r.outText()));
    }
    // at -q D -c of the on-demand job shows KYT_METHOD_ONDEMAND followed by the client.
    r = ssh(QStringLiteral("at -q D -c ") + jobIds.last() + QStringLiteral(" | grep vesk-admin"));
    CHECK_RUN(r);

    // DO_DELETEJOBS for one, DO_DELETEALLJOBS for the rest.
    QVERIFY(putFile(QStringLiteral("/tmp/atjob.lst"),
                    (KYT_AT_REMOVE + QLatin1Char(' ') + jobIds.first() + QLatin1Char('\n')).toUtf8()));
    // Removes the first job through a one-line script, as the workbench's delete job runs it.
    CHECK_CLEAN(ssh(QStringLiteral("sh /tmp/atjob.lst")));
    QCOMPARE(ssh(splitForm(KYT_AT_QUEUE)).outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    // Removes the remaining two, after which the queue listing must be empty.
    CHECK_CLEAN(ssh(shellForm(KYT_AT_REMOVE_ALL)));
    QCOMPARE(ssh(splitForm(KYT_AT_QUEUE)).outText().trimmed(), QString());

    // The sandbox's own /etc/at.deny, as root of a server keeps it: the user is refused.
    QVERIFY(m_sb.setAtDenied(true));
    r = ssh(QStringLiteral("echo true | at -q D -t 299912302359"));
    QVERIFY(m_sb.setAtDenied(false));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errText().contains(QLatin1String("You do not have permission to use at.")), r.err.constData());
    // The machine's own list stays as it was.
    QFile machineList(QStringLiteral("/etc/at.deny"));
    // Opened by the test process, outside the namespace, so this reads the machine's real list.
    // The sandbox user must not have been added to it.
    QVERIFY(machineList.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(machineList.readAll()).split(QLatin1Char('\n')).contains(m_sb.user()));
    // With denial lifted, the queue query works again.
    QCOMPARE(ssh(splitForm(KYT_AT_QUEUE)).exitCode, 0);
}

void TestSandboxTools::at_dueJobRunsInSandbox() {
    // Clearing the call log first means the first vesk-admin call recorded afterwards can only
    // come from the job below.
    QVERIFY(m_sb.clearCalls());
    const QString job = KYT_METHOD_WOL + QStringLiteral(" lab-002.sandbox.test");
    // "now" makes the job due at once, so the sandbox's atd should run it shortly.
    SandboxRun r = ssh(QStringLiteral("echo ") + shellQuote(job) + QStringLiteral(" | at -q D now"));
    CHECK_RUN(r);
    QElapsedTimer t;
    t.start();
    // Polls the call log every 100 ms for up to 15 s, since atd runs the job asynchronously.
    while (m_sb.calls(QStringLiteral("vesk-admin")).isEmpty() && t.elapsed() < 15000)
        QThread::msleep(100);
    const QJsonArray calls = m_sb.calls(QStringLiteral("vesk-admin"));
    QVERIFY2(!calls.isEmpty(), "the sandbox's atd did not run the due job");
    // The recorded call's last argument must be the client, and it must run as the sandbox user,
    // as atd runs it for the job's owner.
    QCOMPARE(calls.at(0).toObject().value(QStringLiteral("args")).toArray().last().toString(),
             QStringLiteral("lab-002.sandbox.test"));
    QCOMPARE(calls.at(0).toObject().value(QStringLiteral("user")).toString(), m_sb.user());
    bool woke = false;
    QElapsedTimer t2;
    t2.start();
    // The event can land in the store after the call is logged, so the store is polled for up to
    // another 5 s.
    while (!woke && t2.elapsed() < 5000) {
        for (const QJsonValue& v : m_sb.store().value(QStringLiteral("events")).toArray())
            woke = woke || v.toObject().value(QStringLiteral("hostId")).toString() ==
                               QLatin1String("lab-002.sandbox.test");
        if (!woke)
            QThread::msleep(100);
    }
    QVERIFY(woke);
}

void TestSandboxTools::admin_methods() {
    // setProductActionRequestWithDependencies pulls in what the product requires.
    SandboxRun r =
        ssh(splitForm(KYT_METHOD_PRODUCTACTION + QStringLiteral(" demo-office pc-003.sandbox.test setup")));
    // Setting setup for demo-office on pc-003 must also set setup for demo-runtime, which
    // demo-office requires.
    CHECK_CLEAN(r);
    QMap<QString, QString> actions;
    for (const QJsonValue& v : m_sb.store().value(QStringLiteral("productOnClients")).toArray())
        if (v.toObject().value(QStringLiteral("clientId")).toString() == QLatin1String("pc-003.sandbox.test"))
            actions.insert(v.toObject().value(QStringLiteral("productId")).toString(),
                           v.toObject().value(QStringLiteral("actionRequest")).toString());
    QCOMPARE(actions.value(QStringLiteral("demo-office")), QStringLiteral("setup"));
    QCOMPARE(actions.value(QStringLiteral("demo-runtime")), QStringLiteral("setup"));

    r = ssh(splitForm(KYT_METHOD_ONDEMAND + QStringLiteral(" pc-003.sandbox.test")));
    CHECK_CLEAN(r);
    r = ssh(splitForm(KYT_METHOD_WOL + QStringLiteral(" pc-003.sandbox.test")));
    CHECK_CLEAN(r);
    // Counts store events for pc-003. The on-demand call and the power-on call are expected to add
    // exactly one each.
    int events = 0;
    for (const QJsonValue& v : m_sb.store().value(QStringLiteral("events")).toArray())
        events +=
            v.toObject().value(QStringLiteral("hostId")).toString() == QLatin1String("pc-003.sandbox.test");
    QCOMPARE(events, 2);

    // Unregister a depot, then put the store back.
    const QJsonObject saved = m_sb.store();
    // The store was saved just before. Deleting the north depot must drop it from the depot list
    // and remove its product-on-depot entries, and setStore then restores everything.
    r = ssh(splitForm(KYT_METHOD_UNREGISTERDEPOT + QLatin1Char(' ') + NORTH));
    CHECK_CLEAN(r);
    r = ssh(splitForm(KYT_METHOD_GETDEPOTS));
    QCOMPARE(jsonArray(r).size(), 2);
    QVERIFY(!ssh(splitForm(KYT_METHOD_GETPRODUCTSONDEPOTS)).outText().contains(NORTH));
    QVERIFY(m_sb.setStore(saved));
    QCOMPARE(jsonArray(ssh(splitForm(KYT_METHOD_GETDEPOTS))).size(), 3);
}

void TestSandboxTools::admin_errors() {
    // Each case is a command that must fail with a non-zero exit, print "ERROR" on stderr, and be
    // caught by the scan. The name labels the failure message.
    const struct {
        const char* name;
        QString command;
    } cases[] = {
        {"unknown method", splitForm(QStringLiteral("vesk-admin -d method no_such_method"))},
        {"bad JSON", splitForm(QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":'"))},
        {"bad JSON on stdin",
         QStringLiteral("echo '[{' | vesk-admin -d method productOnDepot_updateObjects")},
        {"unknown client", splitForm(KYT_METHOD_WOL + QStringLiteral(" nobody.test"))},
        {"unknown product",
         splitForm(KYT_METHOD_PRODUCTACTION + QStringLiteral(" nothing pc-001.sandbox.test setup"))},
        {"no method", splitForm(QStringLiteral("vesk-admin -d"))},
    };
    // The stdin case is a plain shell line, since its pipe must be run by the remote shell.
    for (const auto& c : cases) {
        const SandboxRun r = ssh(c.command);
        QVERIFY2(r.exitCode != 0, c.name);
        QVERIFY2(r.errText().contains(QLatin1String("ERROR")),
                 qPrintable(QLatin1String(c.name) + describe(r)));
        QVERIFY2(!scanRun(r).isEmpty(), c.name);
    }
}

void TestSandboxTools::setRights_sudo() {
    QVERIFY(m_sb.clearCalls());
    // A path with a blank and single quotes, to check that the quoting survives all the way to the
    // tool's argument list.
    const QString path = QStringLiteral("/var/lib/vesk/workbench/with blank 'quote'");
    // The file gets mode 600 first, so the 660 read back afterwards shows the tool changed it.
    CHECK_RUN(ssh(QStringLiteral("mkdir -p ") + shellQuote(path) + QStringLiteral(" && touch ") +
                  shellQuote(path + QStringLiteral("/f")) + QStringLiteral(" && chmod 600 ") +
                  shellQuote(path + QStringLiteral("/f"))));
    // age "True", sudo "True": sudo -S, the password on standard input.
    const QString text =
        QStringLiteral("sudo -S ") + KYT_SETRIGHTS_SUDO + QLatin1Char(' ') + shellQuote(path);
    // sudo -S reads the password from standard input, so the fixture's password plus a newline is
    // sent as the session's input.
    SandboxRun r = ssh(shellForm(text), m_sb.password().toUtf8() + '\n');
    CHECK_CLEAN(r);
    // stat prints one line per path in the order given: the directory gets 2770 (setgid, rwx for
    // owner and group) and the file 660.
    QCOMPARE(ssh(QStringLiteral("stat -c %a ") + shellQuote(path) + QLatin1Char(' ') +
                 shellQuote(path + QStringLiteral("/f")))
                 .outText(),
             QStringLiteral("2770\n660\n"));
    QJsonArray calls = m_sb.calls(QStringLiteral("vesk-set-rights"));
    QCOMPARE(calls.size(), 1);
    // One recorded call whose only argument equals the full path, so the blanks and quotes were
    // not split or altered.
    QCOMPARE(calls.at(0).toObject().value(QStringLiteral("args")).toArray(), QJsonArray{path});
    // The recorded calls must not contain the password that went through sudo's standard input.
    QVERIFY(!QString::fromUtf8(QJsonDocument(m_sb.calls()).toJson()).contains(m_sb.password()));

    // Wrong password: nothing runs; sudo's own texts.
    r = ssh(shellForm(text), "wrong\n");
    // With a wrong password sudo prints its own retry and failure texts, and the set-rights tool
    // does not run.
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.errText().contains(QLatin1String("Sorry, try again.")), qPrintable(describe(r)));
    QVERIFY2(r.errText().contains(QLatin1String("sudo: 1 incorrect password attempt")),
             qPrintable(describe(r)));
    // The command runs as root.
    r = ssh(shellForm(QStringLiteral("sudo -S id -u")), m_sb.password().toUtf8() + '\n');
    // uid 0 shows that sudo runs commands as root.
    QCOMPARE(r.outText(), QStringLiteral("0\n"));
    // Still one recorded call: neither the wrong-password attempt nor "id -u" added a set-rights
    // call.
    QCOMPARE(m_sb.calls(QStringLiteral("vesk-set-rights")).size(), 1);
    // sudo "False" on a server that wants a password: sudo fails.
    r = ssh(shellForm(QStringLiteral("sudo ") + KYT_SETRIGHTS_SUDO + QLatin1Char(' ') + shellQuote(path)));
    // Without -S, sudo cannot get the password, so the command fails.
    QVERIFY(r.exitCode != 0);
    // A server whose sudo needs none.
    QVERIFY(m_sb.setSudoNeedsPassword(false));
    r = ssh(shellForm(QStringLiteral("sudo ") + KYT_SETRIGHTS_SUDO +
                      QStringLiteral(" /var/lib/vesk/repository")));
    CHECK_CLEAN(r);
    QVERIFY(m_sb.setSudoNeedsPassword(true));
    // Outside the vesk folders nothing is changed.
    r = ssh(shellForm(KYT_SETRIGHTS_SUDO + QStringLiteral(" /etc")));
    // Without sudo and aimed at /etc, the tool must refuse, and the scan must catch the refusal.
    QVERIFY(r.exitCode != 0);
    QVERIFY(!scanRun(r).isEmpty());
}

// Like the real tools: an option they do not know is an error, and nothing is done.
void TestSandboxTools::unknownOptions_refused() {
    // One command per simulated tool with an option it does not know. Each must exit non-zero and
    // write something to stderr.
    const QStringList commands{
        QStringLiteral("vesk-package-manager -v --frobnicate -i x.vesk"),
        QStringLiteral("vesk-package-manager -v -Z x.vesk"),
        QStringLiteral("cd /var/lib/vesk/workbench/kyt-demo && vesk-makepackage -v --bogus"),
        QStringLiteral("vesk-admin -z -d method host_getHashes"),
        QStringLiteral("vesk-set-rights --bogus /var/lib/vesk/workbench"),
        QStringLiteral("vesk-package-updater --bogus update"),
        QStringLiteral("/var/lib/vesk/depot/vesk-client-agent/vesk-deploy-client-agent -u a -p b -Q pc-001"),
        QStringLiteral("winexe --bogus //pc-001 'cmd /c dir'"),
        QStringLiteral("shutdown --bogus now"),
        QStringLiteral("sudo -Z true"),
    };
    // Earlier cases share the sandbox: count only what these commands leave.
    const auto before = m_sb.calls(QStringLiteral("vesk-set-rights:result")).size();
    // before counts set-rights results already logged by earlier tests, so only this test's
    // commands are compared.
    for (const QString& c : commands) {
        const SandboxRun r = ssh(c);
        QVERIFY2(r.exitCode != 0, qPrintable(c + QLatin1Char('\n') + describe(r)));
        QVERIFY2(!r.err.isEmpty(), qPrintable(c + QLatin1Char('\n') + describe(r)));
    }
    // An unchanged count shows the refused set-rights call did no work.
    QCOMPARE(m_sb.calls(QStringLiteral("vesk-set-rights:result")).size(), before);
}

void TestSandboxTools::setRights_rootLogin() {
    // age "False": login as root with the root password, vesk-setup --set-rights.
    const SandboxRun r = m_sb.sshWithPassword(
        shellForm(KYT_SETRIGHTS_NOSUDO + QStringLiteral(" /var/lib/vesk/workbench/kyt-demo")),
        m_sb.rootPassword(), QStringLiteral("root"));
    // Logs in as root with the root password. The tool's recorded user must be root.
    CHECK_CLEAN(r);
    const QJsonArray calls = m_sb.calls(QStringLiteral("vesk-setup"));
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.last().toObject().value(QStringLiteral("user")).toString(), QStringLiteral("root"));
    // As the sandbox user it is refused.
    const SandboxRun u =
        ssh(shellForm(KYT_SETRIGHTS_NOSUDO + QStringLiteral(" /var/lib/vesk/workbench/kyt-demo")));
    // The same command as the sandbox user is refused, under the scan's "permission" category.
    QVERIFY(u.exitCode != 0);
    QVERIFY(scanRun(u).contains(QStringLiteral("permission")));
}

void TestSandboxTools::passwordLogin() {
    // Password login as the sandbox user must succeed and report that user, while a wrong password
    // must fail.
    SandboxRun r = m_sb.sshWithPassword(QStringLiteral("id -un"), m_sb.password());
    CHECK_RUN(r);
    QCOMPARE(r.outText().trimmed(), m_sb.user());
    r = m_sb.sshWithPassword(QStringLiteral("id -un"), QStringLiteral("not-the-password"));
    QVERIFY(r.exitCode != 0);
}

void TestSandboxTools::shutdown_standIn() {
    QVERIFY(m_sb.clearCalls());
    // A test that sends shutdown first makes sure that it reaches the stand-in.
    SandboxRun r = ssh(QStringLiteral("command -v shutdown; readlink -f /sbin/shutdown /usr/sbin/reboot"));
    // Prints where shutdown is found and what /sbin/shutdown and /usr/sbin/reboot resolve to.
    // Every line must point into the sandbox's bin folder, so the next two commands cannot reach
    // the machine.
    CHECK_RUN(r);
    for (const QString& line : r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QStringLiteral("/run/vesk-sandbox/bin/")), qPrintable(r.outText()));
    // Reboot as the sandbox user, power-off as root. Both must be recorded in that order with
    // their arguments.
    CHECK_CLEAN(ssh(splitForm(KYT_REBOOT)));
    CHECK_CLEAN(m_sb.sshWithPassword(splitForm(KYT_POWEROFF), m_sb.rootPassword(), QStringLiteral("root")));
    const QJsonArray calls = m_sb.calls(QStringLiteral("shutdown"));
    QVERIFY2(calls.size() == 2, QJsonDocument(calls).toJson().constData());
    QCOMPARE(calls.at(0).toObject().value(QStringLiteral("args")).toArray(),
             (QJsonArray{QStringLiteral("-r"), QStringLiteral("now")}));
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("args")).toArray(),
             (QJsonArray{QStringLiteral("-h"), QStringLiteral("now")}));
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("user")).toString(), QStringLiteral("root"));
}

void TestSandboxTools::updater() {
    // The updaters run for 4 seconds, long enough to see them running and short enough to wait for
    // their end.
    QVERIFY(m_sb.setConfig(QStringLiteral("updaterSeconds"), 4));
    // Nothing runs yet: an empty line.
    SandboxRun r = ssh(shellForm(KYT_GETPRODUPD41_PID));
    CHECK_RUN(r);
    QCOMPARE(r.outText().trimmed(), QString());
    QElapsedTimer t;
    t.start();
    r = ssh(shellForm(KYT_PROD_UPDATER_41));
    CHECK_CLEAN(r);
    // The updater runs 4 s, so a session ending within 3 s shows it did not wait for the process.
    QVERIFY2(t.elapsed() < 3000, "the session must end while the updater goes on");
    r = ssh(shellForm(KYT_GETPRODUPD41_PID));
    CHECK_RUN(r);
    // toLongLong gives 0 for empty or non-numeric output, so pid > 0 shows a real id was printed.
    const qint64 pid = r.outText().trimmed().toLongLong();
    QVERIFY2(pid > 0, qPrintable(r.outText()));
    // The 4.0 variant.
    CHECK_CLEAN(ssh(shellForm(KYT_PROD_UPDATER_40)));
    r = ssh(shellForm(KYT_GETPRODUPD40_PID));
    QVERIFY(r.outText().trimmed().toLongLong() > 0);
    // Both end after the configured time.
    QElapsedTimer w;
    w.start();
    // Both PID queries run in one session every 250 ms for up to 15 s. The loop stops once neither
    // prints an id.
    do {
        QThread::msleep(250);
        r = ssh(shellForm(KYT_GETPRODUPD41_PID + QStringLiteral("; ") + KYT_GETPRODUPD40_PID));
    } while (!r.outText().trimmed().isEmpty() && w.elapsed() < 15000);
    QCOMPARE(r.outText().trimmed(), QString());
}

void TestSandboxTools::deploy_and_winexe() {
    QVERIFY(m_sb.clearCalls());
    // The log is cleared first, so the --help call is the first winexe call recorded.
    SandboxRun r = ssh(splitForm(KYT_PRECHECK_WINEXE));
    CHECK_CLEAN(r);

    // The mass deploy script as the workbench writes it, with a pre action and two clients.
    const QString user = QStringLiteral("Administrator");
    // A password with a blank and a single quote, to check the quoting through the script and into
    // the tool's arguments.
    const QString pass = QStringLiteral("Sec ret'1");
    // The doubled blanks between options are collapsed by the shell and do not reach the tool.
    const QString deploy = KYT_DEPLOY_COMMAND + QStringLiteral(" -u ") + shellQuote(user) +
                           QStringLiteral(" -p ") + shellQuote(pass) + QStringLiteral(" -c ") +
                           QStringLiteral(" -v ") + QStringLiteral(" -r ");
    QByteArray script;
    for (const QString& client :
         {QStringLiteral("win-a.sandbox.test"), QStringLiteral("win-b.sandbox.test")}) {
        // Each client gets a pre action, a winexe ipconfig call with its standard input from
        // /dev/null, then the deploy call.
        script += "\n";
        script += (QStringLiteral("cat </dev/null | winexe --debug-stderr --user ") + shellQuote(user) +
                   QStringLiteral(" --password ") + shellQuote(pass) + QLatin1Char(' ') +
                   shellQuote(QStringLiteral("//") + client) + QLatin1Char(' ') +
                   shellQuote(QStringLiteral("cmd /c ipconfig")) + QStringLiteral("\nsleep 0\n"))
                      .toUtf8();
        // The deploy command with the client name quoted, as the last argument.
        script += (deploy + QLatin1Char(' ') + shellQuote(client) + QLatin1Char('\n')).toUtf8();
    }
    QVERIFY(putFile(QStringLiteral("/tmp/deploy.sh"), script));
    CHECK_CLEAN(ssh(shellForm(QStringLiteral("chmod +x /tmp/deploy.sh"))));
    // The script is written by the sandbox user, and chmod is repeated in the same session that
    // runs it.
    r = ssh(shellForm(QStringLiteral("chmod +x /tmp/deploy.sh; /tmp/deploy.sh")));
    CHECK_CLEAN(r);
    const QJsonArray calls = m_sb.calls(QStringLiteral("vesk-deploy-client-agent"));
    QCOMPARE(calls.size(), 2);
    // The second deploy call's arguments must come out exactly, password included, as separate
    // words.
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("args")).toArray(),
             (QJsonArray{QStringLiteral("-u"), user, QStringLiteral("-p"), pass, QStringLiteral("-c"),
                         QStringLiteral("-v"), QStringLiteral("-r"), QStringLiteral("win-b.sandbox.test")}));
    const QJsonArray winexe = m_sb.calls(QStringLiteral("winexe"));
    // Three calls: the --help check and one pre action per client. The second call's last argument
    // is the command run remotely.
    QCOMPARE(winexe.size(), 3); // --help and two pre actions
    QCOMPARE(winexe.at(1).toObject().value(QStringLiteral("args")).toArray().last().toString(),
             QStringLiteral("cmd /c ipconfig"));
    // A successful deploy registers the client, so win-b now appears in the client list.
    QVERIFY(
        ids(jsonArray(ssh(splitForm(KYT_METHOD_GETCLIENTS)))).contains(QStringLiteral("win-b.sandbox.test")));

    // The background variant with its log.
    r = ssh(shellForm(QStringLiteral("nohup /tmp/deploy.sh >/tmp/kyt-deploy.log & sleep 2 ; exit 0")));
    // The script runs in the background with its output in the log. sleep 2 gives it time to write
    // before the log is read, and "exit 0" keeps the session's status independent of the
    // background job.
    CHECK_CLEAN(r);
    QFile log(m_sb.hostPath(QStringLiteral("/tmp/kyt-deploy.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("vesk-client-agent deployed to 'win-a.sandbox.test'"));
    CHECK_RUN(ssh(shellForm(QStringLiteral("rm -f /tmp/deploy.sh"))));

    // Logon failure when told to, and through a configured administrator password.
    QVERIFY(m_sb.failNextLogon());
    // failNextLogon makes only the next logon fail. The deploy must report it under "logon".
    r = ssh(deploy + QStringLiteral(" win-c.sandbox.test"));
    QVERIFY(r.exitCode != 0);
    QVERIFY2(scanRun(r).contains(QStringLiteral("logon")), qPrintable(describe(r)));
    // With a configured administrator password, only that password logs on. Resetting it to a null
    // value afterwards restores the default.
    QVERIFY(m_sb.setConfig(QStringLiteral("windowsPassword"), QStringLiteral("right")));
    r = ssh(QStringLiteral("winexe --user a --password wrong //win-a.sandbox.test 'cmd /c dir'"));
    QVERIFY(scanRun(r).contains(QStringLiteral("logon")));
    r = ssh(QStringLiteral("winexe --user a --password right //win-a.sandbox.test 'cmd /c dir'"));
    CHECK_CLEAN(r);
    QVERIFY(m_sb.setConfig(QStringLiteral("windowsPassword"), QJsonValue()));

    // winexe missing on the server: the remote shell reports the missing program.
    QVERIFY(m_sb.setToolPresent(QStringLiteral("winexe"), false));
    r = ssh(splitForm(KYT_PRECHECK_WINEXE));
    // The fixture removes winexe, so the shell cannot find it and exits 127, the shell's status
    // for a command not found.
    QCOMPARE(r.exitCode, 127);
    QVERIFY2(r.errText().contains(QStringLiteral("not found")), qPrintable(describe(r)));
    // winexe is put back and checked, so later use of the sandbox finds it.
    QVERIFY(m_sb.setToolPresent(QStringLiteral("winexe"), true));
    CHECK_CLEAN(ssh(splitForm(KYT_PRECHECK_WINEXE)));
}

void TestSandboxTools::faults() {
    const QString dir = WORKBENCH + QStringLiteral("/kyt-demo");
    // Print an error text and exit with a code, without doing the work.
    QVERIFY(m_sb.addFault(
        {{QStringLiteral("tool"), QStringLiteral("vesk-makepackage")},
         {QStringLiteral("print"), QStringLiteral("ERROR: 'ascii' codec can't encode character u'\\xe4'")},
         {QStringLiteral("exitCode"), 3}}));
    // The fault entry makes the build print the given text and exit 3 without building. The scan
    // must classify that text only as "umlauts".
    SandboxRun r = ssh(inDir(dir, shellForm(KYT_BUILD41)));
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(scanRun(r), QStringList{QStringLiteral("umlauts")});
    // The entry had no "times", so it is used up after one call and the fault list is empty again.
    QVERIFY(m_sb.faults().isEmpty());                     // used up
    CHECK_CLEAN(ssh(inDir(dir, shellForm(KYT_BUILD41)))); // the next call is normal again

    // Only calls whose arguments match; twice.
    QVERIFY(
        m_sb.addFault({{QStringLiteral("tool"), QStringLiteral("vesk-admin")},
                       {QStringLiteral("match"), QStringLiteral("host_delete")},
                       {QStringLiteral("times"), 2},
                       {QStringLiteral("print"), QStringLiteral("ERROR: Failed to execute: backend busy")},
                       {QStringLiteral("stream"), QStringLiteral("stderr")},
                       {QStringLiteral("exitCode"), 1}}));
    // The entry matches only calls whose arguments contain host_delete, so this query runs
    // normally.
    CHECK_CLEAN(ssh(splitForm(KYT_METHOD_GETDEPOTS)));
    // "times": 2 makes both delete calls fail with exit 1 and the text on stderr. The depot stays,
    // so three remain.
    for (int i = 0; i < 2; ++i) {
        r = ssh(splitForm(KYT_METHOD_UNREGISTERDEPOT + QLatin1Char(' ') + SOUTH));
        QCOMPARE(r.exitCode, 1);
        QVERIFY(scanRun(r).contains(QStringLiteral("failed to execute")));
    }
    QCOMPARE(jsonArray(ssh(splitForm(KYT_METHOD_GETDEPOTS))).size(), 3);

    // Slow progress.
    QVERIFY(m_sb.addFault({{QStringLiteral("tool"), QStringLiteral("vesk-package-manager")},
                           {QStringLiteral("progressDelayMs"), 300}}));
    QElapsedTimer t;
    t.start();
    // Uploads by a relative name from the kyt-demo folder, which relies on the package built there
    // earlier.
    r = ssh(inDir(dir, splitForm(KYT_UPLOAD + QStringLiteral(" kyt-demo_1.0-1.vesk"))));
    CHECK_CLEAN(r);
    // With 300 ms between progress lines and three lines expected, the upload takes at least 900
    // ms.
    QVERIFY2(t.elapsed() >= 900, "three progress lines, 300 ms apart");

    // An install that leaves the product locked.
    QVERIFY(m_sb.addFault({{QStringLiteral("tool"), QStringLiteral("vesk-package-manager")},
                           {QStringLiteral("leaveLocked"), true}}));
    // The install succeeds, but the entry leaves kyt-demo locked on the north depot, as the next
    // query shows.
    r = ssh(inDir(dir, splitForm(KYT_INSTALL + QStringLiteral(" -d ") + NORTH +
                                 QStringLiteral(" kyt-demo_1.0-1.vesk"))));
    CHECK_CLEAN(r);
    r = ssh(splitForm(KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true, \"depotId\":\"") +
                      NORTH + QStringLiteral("\"}'")));
    QCOMPARE(ids(jsonArray(r), QStringLiteral("productId")), QStringList{QStringLiteral("kyt-demo")});
    r = ssh(
        inDir(dir, splitForm(KYT_UNINSTALL + QStringLiteral(" -d ") + NORTH + QStringLiteral(" kyt-demo"))));
    // Uninstalling a locked product fails under "locked". After the fixture unlocks it, the same
    // uninstall succeeds.
    QVERIFY(scanRun(r).contains(QStringLiteral("locked")));
    QVERIFY(m_sb.setProductLocked(QStringLiteral("kyt-demo"), NORTH, false));
    CHECK_CLEAN(ssh(
        inDir(dir, splitForm(KYT_UNINSTALL + QStringLiteral(" -d ") + NORTH + QStringLiteral(" kyt-demo")))));

    // Every tool call is recorded, with the fault it met.
    bool sawFault = false;
    // At least one recorded package-manager call carries a "fault" field, naming the entry it met.
    for (const QJsonValue& v : m_sb.calls(QStringLiteral("vesk-package-manager")))
        sawFault = sawFault || v.toObject().contains(QStringLiteral("fault"));
    QVERIFY(sawFault);
}

void TestSandboxTools::localShell() {
    // The local-shell case: a command in the namespace with the sandbox PATH sees the same server.
    SandboxRun r = m_sb.shell(KYT_METHOD_GETDEPOTS);
    // The fixture's shell runs inside the sandbox with its PATH, so it sees the same three depots
    // as SSH does.
    CHECK_CLEAN(r);
    QCOMPARE(jsonArray(r).size(), 3);
    // With the third argument true, the command runs as the sandbox user in that user's home
    // folder.
    r = m_sb.shell(QStringLiteral("id -un; pwd"), QByteArray(), true);
    CHECK_RUN(r);
    QCOMPARE(r.outText(), m_sb.user() + QStringLiteral("\n/home/") + m_sb.user() + QLatin1Char('\n'));
    // The fourth argument sets the working directory, and the input bytes go to cat's standard
    // input.
    r = m_sb.shell(QStringLiteral("pwd; cat"), QByteArray("input\n"), false, WORKBENCH);
    QCOMPARE(r.outText(), WORKBENCH + QStringLiteral("\ninput\n"));

    // In this thread: file access and local programs see the server's paths.
    QString error;
    // Only this thread enters the namespace, so file checks and programs started from it see the
    // server's paths.
    QVERIFY2(m_sb.enterNamespace(&error), qPrintable(error));
    const bool seesStore = QFileInfo::exists(QStringLiteral("/var/lib/vesk/sim/store.json"));
    QProcess p;
    p.start(QStringLiteral("vesk-admin"),
            {QStringLiteral("-d"), QStringLiteral("method"), QStringLiteral("productOnDepot_getIdents")});
    // Its results are stored rather than checked at once, so leaveNamespace runs first. A failing
    // QVERIFY returns early and would otherwise leave the thread inside.
    const bool finished = p.waitForFinished(10000);
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY(m_sb.leaveNamespace());
    QVERIFY(seesStore);
    QVERIFY(finished);
    QVERIFY(out.contains("demo-office"));
    // After leaving, the store path no longer exists, which shows the thread is back on the
    // machine's own view.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/var/lib/vesk/sim/store.json"))); // back on the machine's view
}

void TestSandboxTools::harnessExec() {
    QProcess p;
    // Runs the harness script's exec mode as the sandbox user. The first output line must be that
    // user's name, and vesk-admin must print the config server's id.
    p.start(m_sb.scriptPath(),
            {QStringLiteral("exec"), QStringLiteral("--dir"), m_sb.sandboxDir(), QStringLiteral("--user"),
             QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("id -un; vesk-admin -d method getDepotId")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(m_sb.user() + QLatin1Char('\n')), qPrintable(out));
    QVERIFY(out.contains(m_sb.configServerId()));
    // The status mode for the same sandbox folder must succeed while the sandbox runs.
    p.start(m_sb.scriptPath(), {QStringLiteral("status"), QStringLiteral("--dir"), m_sb.sandboxDir()});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
}

// The macro supplies main() for this test class, and the .moc include provides the meta-object
// code for its slots.
SIM_SANDBOX_TEST_MAIN(TestSandboxTools)
#include "tst_sandboxtools.moc"
