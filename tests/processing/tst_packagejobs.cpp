// The package jobs end to end against the simulated vesk server: over SSH, and in the
// local shell when the server is this machine (the test thread enters the sandbox).
#include "confighandler.h"
#include "constants.h"
#include "datadefinition.h"
#include "jobsandbox.h"
#include "logging.h"
#include "processing/runners.h"
#include "processing/veskprocessing.h"
#include "sandboxfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace kyt;

namespace {

// This is the server path of the development folder. Every test project is created below it, and
// tool calls are checked for their working directory there.
const QString kWorkbench = QStringLiteral("/var/lib/vesk/workbench");
// This depot id is the target of the depot-specific installs, uploads and quick installs.
const QString kNorth = QStringLiteral("depot-north.sandbox.test");
// Blanks, quotes and a command substitution in the SSH and sudo password.
const QString kHostilePassword = QStringLiteral("Kyt pw'\"$(touch /tmp/pwned);x");

// Turns a JSON array of strings into a QStringList. A value that is not an array gives an empty
// list, and non-string elements become empty strings.
QStringList toStrings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

// A Qt Test suite in which most data-driven tests run each job twice, once over SSH and once in
// the local shell. The shared sandbox, home, config and log are set up once in initTestCase and
// torn down in cleanupTestCase.
class TestPackageJobs : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::SandboxFixture> m_sandbox;
    // The temporary home is created before initTestCase writes .ssh/known_hosts under
    // QDir::homePath(), and its config file backs m_cfg.
    std::unique_ptr<test::TempHome> m_home;
    // The tests change settings through this object between jobs. init() resets the settings that
    // tests change.
    std::unique_ptr<ConfigHandler> m_cfg;
    QTemporaryDir m_logDir;
    // This is a debug-level log that collects every job of the run. cleanupTestCase reads it to
    // check that passwords are masked.
    std::shared_ptr<FileDestination> m_logFile;
    // Set only by setMode. seen(), Inside and runJob read it to pick server paths or host paths.
    bool m_local = false;
    // Jobs whose tools printed passwords (set rights, hostile values).
    bool m_rightsEchoed = false;
    // Each flag is set right after the job that echoed a password. Running only some tests
    // therefore still lets cleanupTestCase expect the masked text exactly when that job ran.
    bool m_rootEchoed = false;

    // These accessors dereference without checks, so they are valid only after initTestCase has
    // created the sandbox and the config.
    sim::SandboxFixture& sb() { return *m_sandbox; }
    ConfigHandler& cfg() { return *m_cfg; }

    // Where the test process sees a server path in the current mode.
    QString seen(const QString& serverPath) { return m_local ? serverPath : sb().hostPath(serverPath); }

    // Must be called before project(), because project() uses seen() and that depends on m_local.
    // Only the configured server name resolves, to the sandbox host; every other name resolves to
    // nothing.
    void setMode(bool local) {
        m_local = local;
        VeskProcessing::NetworkSeams s;
        const QString host = sb().host();
        s.resolve = [host](const QString& name) {
            return name == QLatin1String("vesk-config.sandbox.test") ? std::optional<QString>(host)
                                                                     : std::nullopt;
        };
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        s.loopbackIsLocal = local; // over SSH the sandbox's 127.0.0.1 counts as a remote server
        VeskProcessing::setNetworkSeams(s);
        // A local-shell job reaches the workbench at its server path, while an SSH job uses the
        // path the test process sees on the host.
        cfg().set_local_share_base(local ? kWorkbench : sb().hostPath(kWorkbench));
    }

    // The test thread sees the server's files while a local-shell job runs.
    struct Inside {
        // A scope guard. In local mode it moves the test thread into the sandbox's namespace for
        // as long as it lives, and qFatal aborts the whole run if that fails.
        TestPackageJobs* t;
        explicit Inside(TestPackageJobs* test)
            : t(test) {
            if (t->m_local) {
                QString why;
                if (!t->sb().enterNamespace(&why))
                    qFatal("cannot enter the sandbox: %s", qPrintable(why));
            }
        }
        ~Inside() {
            if (t->m_local)
                t->sb().leaveNamespace();
        }
    };

    // A fresh package folder in the development folder, owned by the sandbox user.
    std::unique_ptr<ControlFileData> project(const QString& id) {
        // For example, id kyt-build-s gives /var/lib/vesk/workbench/kyt-build-s.
        const QString dir = kWorkbench + QLatin1Char('/') + id;
        // The folder is removed and copied anew from the kyt-demo template. sed then rewrites the
        // "id: kyt-demo" line, so every test starts from a clean package folder even when an id is
        // reused.
        const sim::SandboxRun r = sb().shell(
            QStringLiteral(
                "rm -rf %1 && cp -r %2/kyt-demo %1 && sed -i 's/^id: kyt-demo$/id: %3/' %1/VESK/control")
                .arg(shell_quote(dir), kWorkbench, id),
            {}, true);
        if (!r.ok())
            qFatal("cannot create project %s: %s", qPrintable(id), r.err.constData());
        auto c = std::make_unique<ControlFileData>();
        // The control file is always read through the host path. The project folder is then set to
        // the path that the job will see in the current mode.
        c->load_data(sb().hostPath(dir));
        // The id check confirms that the sed edit took effect before any job uses the project.
        if (c->id() != id)
            qFatal("project %s not loaded", qPrintable(id));
        c->set_projectfolder(seen(dir));
        return c;
    }

    // Each job gets a new VeskProcessing with the REFUSE host key policy. The Inside guard spans
    // the whole run, so local-shell jobs see the sandbox's files.
    JobResult runJob(ControlFileData* control, OpEnum action, const JobOptions& options = JobOptions()) {
        Inside inside(this);
        VeskProcessing p(control, HostKeyPolicy::REFUSE);
        return p.run(action, options);
    }

    // The simulated server records each tool call as a JSON object. This returns the newest one,
    // or an empty object when there is none, so value() lookups on it give empty values.
    QJsonObject lastCall(const QString& tool) {
        const QJsonArray calls = sb().calls(tool);
        return calls.isEmpty() ? QJsonObject() : calls.last().toObject();
    }

    // Searches the sandbox store's productOnDepots records for an entry with both this product and
    // this depot.
    bool installedOn(const QString& product, const QString& depot) {
        for (const QJsonValue& v : sb().store().value(QStringLiteral("productOnDepots")).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("productId")).toString() == product &&
                o.value(QStringLiteral("depotId")).toString() == depot)
                return true;
        }
        return false;
    }

    // projectfolder() is a server path in local mode, so the listing of process_*.run marker files
    // runs inside the namespace.
    QStringList markerFiles(const ControlFileData& c) {
        Inside inside(this);
        return QDir(c.projectfolder()).entryList({QStringLiteral("process_*.run")}, QDir::Files);
    }

    // Adds the two rows, "ssh" with local false and "local shell" with local true, that the
    // mode-driven tests share.
    static void addModes() {
        QTest::addColumn<bool>("local");
        QTest::newRow("ssh") << false;
        QTest::newRow("local shell") << true;
    }

private slots:
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported(); // exit code 77: CTest reports the suite skipped
        QString why;
        sim::SandboxFixture::Options options;
        // The hostile password becomes both the SSH password and the sudo password of the sandbox,
        // so every job checks its quoting and masking.
        options.password = kHostilePassword;
        m_sandbox = std::make_unique<sim::SandboxFixture>(options);
        QVERIFY2(m_sandbox->start(&why), qPrintable(why));
        m_home = std::make_unique<test::TempHome>();
        // The known_hosts file holds exactly the sandbox's key. This lets jobs with the REFUSE
        // policy connect.
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        QFile kh(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
        QVERIFY(kh.open(QIODevice::WriteOnly));
        kh.write(sb().knownHostsLine().toUtf8() + '\n');
        kh.close();
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        // This name resolves only through the seam that setMode installs.
        cfg().set_vesk_server(QStringLiteral("vesk-config.sandbox.test"));
        cfg().set_sshport(QString::number(sb().port()));
        cfg().set_vesk_user(sb().user());
        cfg().set_vesk_pass(sb().password());
        cfg().set_root_pass(sb().rootPassword());
        cfg().set_keyfilename(sb().privateKeyFile());
        // Password login is the default, and tests that need the key file switch to it themselves.
        cfg().set_usekeyfile(QStringLiteral("False"));
        cfg().set_wb_new(QStringLiteral("True"));
        cfg().set_age(QStringLiteral("True"));
        cfg().set_sudo(QStringLiteral("True"));
        VeskProcessing::setProgressChannels(nullptr, nullptr);
        // LOG_DEBUG keeps the tools' output in the file too, which is what the password checks in
        // cleanupTestCase scan.
        m_logFile =
            std::make_shared<FileDestination>(m_logDir.filePath(QStringLiteral("jobs.log")), LOG_DEBUG);
        Logger::addDestination(m_logFile);
    }

    // The log of every job of this run holds no password in clear.
    void cleanupTestCase() {
        // The destination is removed before the file is read, so nothing more is written to it.
        // The checks run only if initTestCase got as far as creating the log.
        if (m_logFile) {
            Logger::removeDestination(m_logFile.get());
            const QString log = test::readFile(m_logFile->path());
            m_logFile.reset();
            // The masked texts must appear exactly when setRights and hostileValues ran. Neither
            // password may appear in clear, and no hostile value may have created /tmp/pwned in
            // the sandbox.
            QCOMPARE(log.contains(QLatin1String("echoing ***SECRET*** and ***SECRET***")), m_rightsEchoed);
            QCOMPARE(log.contains(QLatin1String("root password ***SECRET***")), m_rootEchoed);
            QVERIFY(!log.contains(sb().password()));
            QVERIFY(!log.contains(sb().rootPassword()));
            QVERIFY(!QFileInfo::exists(sb().hostPath(QStringLiteral("/tmp/pwned"))));
        }
        // Teardown restores the network seams, drops the config, and stops the sandbox last.
        VeskProcessing::resetNetworkSeams();
        m_cfg.reset();
        ConfigHandler::resetShared();
        if (m_sandbox)
            m_sandbox->stop();
    }

    // Tests change these settings and the sandbox's sudo mode. Resetting them here keeps each test
    // independent of the order the tests run in.
    void init() {
        cfg().set_vesk_pass(sb().password());
        cfg().set_use_depot_funcs(QStringLiteral("False"));
        cfg().set_usekeyfile(QStringLiteral("False"));
        cfg().set_age(QStringLiteral("True"));
        cfg().set_sudo(QStringLiteral("True"));
        cfg().set_buildcommand(KYT_BUILD41);
        QVERIFY(sb().setSudoNeedsPassword(true));
    }

    // Building twice: the second run keeps the file and warns. The marker file exists
    // while the build tool runs and never afterwards.
    void buildTwice_data() { addModes(); }
    // Each mode uses its own project id, so the two rows never share a package folder.
    void buildTwice() {
        QFETCH(bool, local);
        setMode(local);
        const auto c = project(local ? QStringLiteral("kyt-build-l") : QStringLiteral("kyt-build-s"));
        // `ls process_*.run` fails when no marker exists, and && then skips the build. A RET_OK
        // result with the ls output in the data therefore shows that the marker was present while
        // the command ran.
        cfg().set_buildcommand(QStringLiteral("ls process_*.run && ") + KYT_BUILD41);
        JobResult r = runJob(c.get(), OpEnum::DO_BUILD);
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(r.retmsg, QStringLiteral("Command executed."));
        const QString out = std::get<QString>(r.data);
        QVERIFY2(out.contains(QLatin1String("process_")) && out.contains(QLatin1String(".run")),
                 qPrintable(out));
        QVERIFY(out.contains(QLatin1String("Package file created")));
        QVERIFY(markerFiles(*c).isEmpty());
        const QString pkg =
            sb().hostPath(kWorkbench + QLatin1Char('/') + c->id() + QLatin1Char('/') + c->packagename());
        QVERIFY(QFileInfo::exists(pkg));
        // The content, modification time and tool call count are taken before the second build, to
        // prove that it leaves the package untouched.
        const QByteArray before = test::readFile(pkg).toLatin1();
        const QDateTime mtime = QFileInfo(pkg).lastModified();
        const int calls = sb().calls(QStringLiteral("vesk-makepackage")).size();

        r = runJob(c.get(), OpEnum::DO_BUILD);
        QCOMPARE(r.ret, int(RET_PEXISTS));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_WARN));
        QCOMPARE(r.retmsg, QStringLiteral("Package has been build before. It will not be overwritten!"));
        QVERIFY(std::holds_alternative<EmptyList>(r.data));
        // The second build stops before calling vesk-makepackage, because the call count is
        // unchanged.
        QCOMPARE(sb().calls(QStringLiteral("vesk-makepackage")).size(), calls);
        QCOMPARE(QFileInfo(pkg).lastModified(), mtime);
        QCOMPARE(test::readFile(pkg).toLatin1(), before);
        QVERIFY(markerFiles(*c).isEmpty());
    }

    void buildFailure_data() { addModes(); }
    // The fault makes vesk-makepackage print an error on standard error and exit with 1. The job
    // maps this to RET_PBUILD with its generic message, and no marker remains.
    void buildFailure() {
        QFETCH(bool, local);
        setMode(local);
        const auto c = project(local ? QStringLiteral("kyt-bfail-l") : QStringLiteral("kyt-bfail-s"));
        QVERIFY(
            sb().addFault({{QStringLiteral("tool"), QStringLiteral("vesk-makepackage")},
                           {QStringLiteral("print"), QStringLiteral("ERROR: Package file cannot be written")},
                           {QStringLiteral("stream"), QStringLiteral("stderr")},
                           {QStringLiteral("exitCode"), 1}}));
        const JobResult r = runJob(c.get(), OpEnum::DO_BUILD);
        QCOMPARE(r.ret, int(RET_PBUILD));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        QCOMPARE(r.retmsg, QStringLiteral("Package file error. Check log."));
        QVERIFY(markerFiles(*c).isEmpty());
    }

    // Install and install with setup under the depot rule; the tool gets exactly the
    // arguments of the rule, in the package folder.
    void install_data() {
        // Each row names the mode, the action, the depot functions setting and the chosen depot.
        // It also gives the exact tool arguments expected and the depots that must then list the
        // product.
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("depotFuncs");
        QTest::addColumn<QVariant>("depot");
        QTest::addColumn<QStringList>("args"); // "PKG" stands for the package file name
        QTest::addColumn<QStringList>("depots");
        const QString cs = QStringLiteral("vesk-config.sandbox.test");
        // With depot functions off, or with NO_REPO, no -d argument is passed. The product then
        // lands only on the config server, even though kNorth is given in the first case.
        for (bool local : {false, true}) {
            const char* m = local ? "local" : "ssh";
            QTest::addRow("%s: depot functions off", m)
                << local << int(OpEnum::DO_INSTALL) << QStringLiteral("False") << QVariant(kNorth)
                << QStringList{QStringLiteral("-v"), QStringLiteral("-i"), QStringLiteral("PKG")}
                << QStringList{cs};
            QTest::addRow("%s: NO_REPO", m)
                << local << int(OpEnum::DO_INSTALL) << QStringLiteral("True")
                << QVariant(QStringLiteral("NO_REPO"))
                << QStringList{QStringLiteral("-v"), QStringLiteral("-i"), QStringLiteral("PKG")}
                << QStringList{cs};
            QTest::addRow("%s: depot id, setup", m)
                << local << int(OpEnum::DO_INSTSETUP) << QStringLiteral("True") << QVariant(kNorth)
                << QStringList{QStringLiteral("-v"),
                               QStringLiteral("-i"),
                               QStringLiteral("-S"),
                               QStringLiteral("-d"),
                               kNorth,
                               QStringLiteral("PKG")}
                << QStringList{kNorth};
        }
        // ALL is tested only over SSH. It passes -d ALL and must install on all three depots.
        QTest::addRow("ssh: ALL") << false << int(OpEnum::DO_INSTALL) << QStringLiteral("True")
                                  << QVariant(QStringLiteral("ALL"))
                                  << QStringList{QStringLiteral("-v"), QStringLiteral("-i"),
                                                 QStringLiteral("-d"), QStringLiteral("ALL"),
                                                 QStringLiteral("PKG")}
                                  << QStringList{cs, kNorth, QStringLiteral("depot-south.sandbox.test")};
    }
    // The package is built while init's depot setting of "False" is still in force, and only
    // afterwards is the row's setting applied.
    void install() {
        QFETCH(bool, local);
        QFETCH(int, action);
        QFETCH(QString, depotFuncs);
        QFETCH(QVariant, depot);
        QFETCH(QStringList, args);
        QFETCH(QStringList, depots);
        setMode(local);
        // The counter persists across rows, so each row gets its own product, such as kyt-inst-1
        // and then kyt-inst-2. Installs recorded in the store then never carry over between rows.
        static int n = 0;
        const auto c = project(QStringLiteral("kyt-inst-%1").arg(++n));
        QCOMPARE(runJob(c.get(), OpEnum::DO_BUILD).ret, int(RET_OK));
        cfg().set_use_depot_funcs(depotFuncs);
        JobOptions o;
        o.depot = depot.toString();
        const JobResult r = runJob(c.get(), static_cast<OpEnum>(action), o);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(std::get<QString>(r.data).contains(QLatin1String("installed on depot")));
        const QJsonObject call = lastCall(QStringLiteral("vesk-package-manager"));
        // "PKG" in the expected arguments is replaced by the real package file name before
        // comparing.
        args.replaceInStrings(QStringLiteral("PKG"), c->packagename());
        QCOMPARE(toStrings(call.value(QStringLiteral("args"))), args);
        // In both modes the tool runs in the package folder at its server path.
        QCOMPARE(call.value(QStringLiteral("cwd")).toString(), kWorkbench + QLatin1Char('/') + c->id());
        for (const QString& d : depots)
            QVERIFY2(installedOn(c->id(), d), qPrintable(d));
    }

    // Nothing is built, so no package file exists. Both install actions must fail with their own
    // codes and call vesk-package-manager no more times than before.
    void installWithoutPackageFile() {
        setMode(false);
        const auto c = project(QStringLiteral("kyt-nopkg"));
        const int calls = sb().calls(QStringLiteral("vesk-package-manager")).size();
        JobResult r = runJob(c.get(), OpEnum::DO_INSTALL);
        QCOMPARE(r.ret, int(RET_PINSTALL));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        QCOMPARE(r.retmsg, QStringLiteral("Package file could not be found!"));
        r = runJob(c.get(), OpEnum::DO_INSTSETUP);
        QCOMPARE(r.ret, int(RET_PINSTSETUP));
        QCOMPARE(r.retmsg, QStringLiteral("Package file could not be found!"));
        QCOMPARE(sb().calls(QStringLiteral("vesk-package-manager")).size(), calls);
    }

    void uninstall_data() { addModes(); }
    // The first install uses init's depot setting of "False", so it targets the config server.
    void uninstall() {
        QFETCH(bool, local);
        setMode(local);
        const auto c = project(local ? QStringLiteral("kyt-un-l") : QStringLiteral("kyt-un-s"));
        QCOMPARE(runJob(c.get(), OpEnum::DO_BUILD).ret, int(RET_OK));
        QCOMPARE(runJob(c.get(), OpEnum::DO_INSTALL).ret, int(RET_OK));
        QVERIFY(installedOn(c->id(), QStringLiteral("vesk-config.sandbox.test")));
        JobResult r = runJob(c.get(), OpEnum::DO_UNINSTALL);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(!installedOn(c->id(), QStringLiteral("vesk-config.sandbox.test")));
        // Again: the tool reports an error, which the scan turns into the job's code; the
        // catch-all message carries the tool's own words.
        r = runJob(c.get(), OpEnum::DO_UNINSTALL);
        QCOMPARE(r.ret, int(RET_PUNINSTALL));
        QVERIFY2(r.retmsg.startsWith(
                     QLatin1String("Undefined error occurred. Check log.\nThe server said: ERROR: ")),
                 qPrintable(r.retmsg));
        QVERIFY2(r.retmsg.contains(c->id()) && r.retmsg.contains(QLatin1String("not installed")),
                 qPrintable(r.retmsg));
    }

    // A tool that ends with a non-zero exit status and no error text fails its job with
    // its last words (or says that it said nothing).
    void silentToolFailures_data() {
        // An empty print means the tool writes nothing, which selects the "It said nothing"
        // message. Quick install maps to RET_PINSTALL, like install.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("print");
        QTest::addColumn<int>("ret");
        const QString vpm = QStringLiteral("vesk-package-manager");
        QTest::newRow("build") << int(OpEnum::DO_BUILD) << QStringLiteral("vesk-makepackage") << QString()
                               << int(RET_PBUILD);
        QTest::newRow("install") << int(OpEnum::DO_INSTALL) << vpm << QStringLiteral("disk quota exceeded")
                                 << int(RET_PINSTALL);
        QTest::newRow("install with setup")
            << int(OpEnum::DO_INSTSETUP) << vpm << QString() << int(RET_PINSTSETUP);
        QTest::newRow("uninstall") << int(OpEnum::DO_UNINSTALL) << vpm << QStringLiteral("depot busy")
                                   << int(RET_PUNINSTALL);
        QTest::newRow("upload") << int(OpEnum::DO_UPLOAD) << vpm << QStringLiteral("repository full")
                                << int(RET_PUPLOAD);
        QTest::newRow("quick install") << int(OpEnum::DO_QUICKINST) << vpm << QString() << int(RET_PINSTALL);
    }
    void silentToolFailures() {
        QFETCH(int, action);
        QFETCH(QString, tool);
        QFETCH(QString, print);
        QFETCH(int, ret);
        setMode(false);
        // The counter gives each row its own project, from kyt-silent-1 to kyt-silent-6.
        static int n = 0;
        const auto c = project(QStringLiteral("kyt-silent-%1").arg(++n));
        // Every action except build needs an already built package, which is built before the
        // fault is installed.
        if (action != int(OpEnum::DO_BUILD))
            QCOMPARE(runJob(c.get(), OpEnum::DO_BUILD).ret, int(RET_OK));
        QTemporaryDir own;
        JobOptions o;
        // Upload and quick install take a local package file. It is copied from the server's
        // package folder into the test's own temporary folder.
        if (action == int(OpEnum::DO_UPLOAD) || action == int(OpEnum::DO_QUICKINST)) {
            o.packagefile = own.filePath(c->packagename());
            QVERIFY(QFile::copy(
                sb().hostPath(kWorkbench + QLatin1Char('/') + c->id() + QLatin1Char('/') + c->packagename()),
                *o.packagefile));
        }
        QJsonObject fault{{QStringLiteral("tool"), tool}, {QStringLiteral("exitCode"), 1}};
        if (!print.isEmpty())
            fault.insert(QStringLiteral("print"), print);
        QVERIFY(sb().addFault(fault));
        const JobResult r = runJob(c.get(), static_cast<OpEnum>(action), o);
        // The faults are cleared right after the job and before any check. A failed comparison
        // would otherwise leave the failing tool in place for the tests that follow.
        QVERIFY(sb().setFaults({}));
        QCOMPARE(r.ret, ret);
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        const QString failed = QStringLiteral("The command failed on the server (exit status 1).");
        // The message always states exit status 1. It then adds either the tool's printed words or
        // the fixed "It said nothing" text.
        if (print.isEmpty())
            QCOMPARE(r.retmsg, failed + QStringLiteral(" It said nothing. See Log for details."));
        else
            QCOMPARE(r.retmsg, failed + QStringLiteral("\nThe server said: ") + print);
        QVERIFY(markerFiles(*c).isEmpty());
    }

    // Three products, the second fails: the third is not run.
    void quickUninstall() {
        // This test needs demo-office and demo-runtime installed on the config server at the
        // start, and checks that they are.
        setMode(false);
        QVERIFY(installedOn(QStringLiteral("demo-office"), QStringLiteral("vesk-config.sandbox.test")));
        QVERIFY(installedOn(QStringLiteral("demo-runtime"), QStringLiteral("vesk-config.sandbox.test")));
        const int calls = sb().calls(QStringLiteral("vesk-package-manager")).size();
        JobOptions o;
        o.productlist = QStringList{QStringLiteral("demo-office"), QStringLiteral("kyt-never-installed"),
                                    QStringLiteral("demo-runtime")};
        const JobResult r = runJob(nullptr, OpEnum::DO_QUICKUNINST, o);
        QCOMPARE(r.ret, int(RET_PUNINSTALL));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        // The message names the product that failed, the one not attempted and the one done.
        const QStringList said = r.retmsg.split(QLatin1Char('\n'));
        QVERIFY2(said.first().startsWith(QLatin1String("Undefined error occurred. Check log.")),
                 qPrintable(r.retmsg));
        QVERIFY2(said.contains(QStringLiteral("Product kyt-never-installed was not uninstalled.")),
                 qPrintable(r.retmsg));
        QVERIFY2(said.contains(QStringLiteral("Not attempted: demo-runtime")), qPrintable(r.retmsg));
        QVERIFY2(said.contains(QStringLiteral("Uninstalled before: demo-office")), qPrintable(r.retmsg));
        QVERIFY(std::holds_alternative<AbsentOutput>(r.data));
        const QJsonArray all = sb().calls(QStringLiteral("vesk-package-manager"));
        // There are exactly two new calls, for demo-office and for kyt-never-installed.
        // demo-runtime was never run.
        QCOMPARE(all.size(), calls + 2);
        QCOMPARE(
            toStrings(all.at(calls + 1).toObject().value(QStringLiteral("args"))),
            (QStringList{QStringLiteral("-v"), QStringLiteral("-r"), QStringLiteral("kyt-never-installed")}));
        // A job without a project runs the tool in the workbench folder itself.
        QCOMPARE(all.last().toObject().value(QStringLiteral("cwd")).toString(), kWorkbench);
        QVERIFY(!installedOn(QStringLiteral("demo-office"), QStringLiteral("vesk-config.sandbox.test")));
        QVERIFY(installedOn(QStringLiteral("demo-runtime"), QStringLiteral("vesk-config.sandbox.test")));
    }

    // Quick install and upload of a local file whose name holds a blank and a quote: it
    // is copied to /tmp and reaches the tool as one argument.
    void quickInstallAndUpload_data() { addModes(); }
    void quickInstallAndUpload() {
        QFETCH(bool, local);
        setMode(local);
        const QString id = local ? QStringLiteral("kyt-qi-l") : QStringLiteral("kyt-qi-s");
        const auto c = project(id);
        QCOMPARE(runJob(c.get(), OpEnum::DO_BUILD).ret, int(RET_OK));
        // One name per mode: the file the SSH login left in /tmp is not root's to replace.
        const QString name =
            local ? QStringLiteral("my pkg's-l_1.0-1.vesk") : QStringLiteral("my pkg's_1.0-1.vesk");
        // The local file: in the test's own folder over SSH, in the sandbox's /tmp locally.
        QTemporaryDir own;
        // Over SSH the file lies in the test's own folder. In local mode it goes in /tmp/in-<id>/
        // inside the sandbox, for example /tmp/in-kyt-qi-l/.
        const QString file =
            local ? QStringLiteral("/tmp/in-") + id + QLatin1Char('/') + name : own.filePath(name);
        // The folder is created, and the file copied, through the host view of the sandbox path.
        QVERIFY(QDir().mkpath(local ? sb().hostPath(QFileInfo(file).path()) : own.path()));
        QVERIFY(QFile::copy(
            sb().hostPath(kWorkbench + QLatin1Char('/') + id + QLatin1Char('/') + c->packagename()),
            local ? sb().hostPath(file) : file));
        cfg().set_use_depot_funcs(QStringLiteral("True"));
        // The same file goes through upload and then quick install. Each call must end with
        // /tmp/<name> as one argument, despite the blank and the quote in it.
        for (OpEnum action : {OpEnum::DO_UPLOAD, OpEnum::DO_QUICKINST}) {
            JobOptions o;
            o.packagefile = file;
            o.depot = kNorth;
            const JobResult r = runJob(nullptr, action, o);
            QCOMPARE(r.ret, int(RET_OK));
            const QJsonObject call = lastCall(QStringLiteral("vesk-package-manager"));
            QCOMPARE(toStrings(call.value(QStringLiteral("args"))),
                     (QStringList{QStringLiteral("-v"),
                                  action == OpEnum::DO_UPLOAD ? QStringLiteral("-u") : QStringLiteral("-i"),
                                  QStringLiteral("-d"), kNorth, QStringLiteral("/tmp/") + name}));
            QVERIFY(QFileInfo::exists(sb().hostPath(QStringLiteral("/tmp/") + name)));
        }
        QVERIFY(installedOn(id, kNorth));
        QVERIFY(sb().repositoryFiles().contains(name));
    }

    // A package folder that cannot be entered: caught like any failure of the copy.
    void quickInstallUnreachableFolder() {
        setMode(false);
        // The project folder does not exist on the server, and the package file is empty. The
        // failure must come from the copy step, which the job reports as a connection error.
        ControlFileData c(QStringLiteral("kyt-gone"));
        c.set_projectfolder(sb().hostPath(kWorkbench) + QStringLiteral("/kyt-gone-folder"));
        QTemporaryDir own;
        const QString file = own.filePath(QStringLiteral("x_1.0-1.vesk"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        JobOptions o;
        o.packagefile = file;
        const JobResult r = runJob(&c, OpEnum::DO_QUICKINST, o);
        QCOMPARE(r.ret, int(RET_SSHCONNERR));
        QCOMPARE(r.retmsg, QStringLiteral("Error establishing SSH connection. See Log for details."));
        // The whole log is searched here, not only this job's part of it.
        QVERIFY(test::readFile(m_logFile->path())
                    .contains(QLatin1String("Could not copy file to remote destination.")));
    }

    // A build ended by a signal did not finish, whatever it printed: the job fails.
    void buildKilledBySignal_data() { addModes(); }
    void buildKilledBySignal() {
        QFETCH(bool, local);
        setMode(local);
        const auto c = project(local ? QStringLiteral("kyt-kill-l") : QStringLiteral("kyt-kill-s"));
        // $$ is the process id of the shell running the command, so it kills itself after printing
        // "building".
        cfg().set_buildcommand(QStringLiteral("echo building; kill -KILL $$"));
        const JobResult r = runJob(c.get(), OpEnum::DO_BUILD);
        QCOMPARE(r.ret, int(RET_PBUILD));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QCOMPARE(r.retmsg,
                 QStringLiteral("The command was ended by a signal on the server. See Log for details."));
    }

    // The build tool names every file it adds on standard error; a file whose name holds
    // "error" is no error.
    void buildListsFilesNamedError() {
        setMode(false);
        const auto c = project(QStringLiteral("kyt-errname"));
        // A file named error-codes.txt makes the build tool print a line containing "error" while
        // it adds the file.
        QVERIFY(
            sb().shell(QStringLiteral("echo x > %1/kyt-errname/CLIENT_DATA/error-codes.txt").arg(kWorkbench),
                       {}, true)
                .ok());
        // The log length before the job is kept, so that only the lines this job added are
        // searched.
        const QString log = test::readFile(m_logFile->path());
        const JobResult r = runJob(c.get(), OpEnum::DO_BUILD);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(test::readFile(m_logFile->path())
                    .mid(log.size())
                    .contains(QLatin1String("INFO: Adding file 'CLIENT_DATA/error-codes.txt'")));
    }

    // A local file that cannot be read while a package of the same name lies at the
    // destination (left by an earlier run or planted by another user): the job ends with
    // the copy error and no tool touches the file found there.
    void copyFailureRunsNothing_data() {
        // Six rows cover quick install, upload and import, each over SSH and in the local shell.
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("action");
        for (const bool local : {false, true}) {
            const char* mode = local ? "local shell" : "ssh";
            QTest::addRow("%s: quick install", mode) << local << int(OpEnum::DO_QUICKINST);
            QTest::addRow("%s: upload", mode) << local << int(OpEnum::DO_UPLOAD);
            QTest::addRow("%s: import", mode) << local << int(OpEnum::DO_IMPORT);
        }
    }
    void copyFailureRunsNothing() {
        QFETCH(bool, local);
        QFETCH(int, action);
        setMode(local);
        const QString name = QStringLiteral("demo-office_2.1-3.vesk");
        const QString devDir = kWorkbench + QStringLiteral("/import-stale");
        cfg().set_dev_dir(devDir);
        // Import plants the file in the development folder, and the other two actions plant it in
        // /tmp. This is where each action would copy the local file.
        const QString planted =
            (OpEnum(action) == OpEnum::DO_IMPORT ? devDir : QStringLiteral("/tmp")) + QLatin1Char('/') + name;
        // The development folder belongs to the sandbox user. The planted copy of a repository
        // package belongs to the second user and is readable by all, with mode 644.
        const sim::SandboxRun r = sb().shell(
            QStringLiteral(
                "mkdir -p %1 && chown %2: %1 && cp /var/lib/vesk/repository/%3 %4 && chown %5: %4 && "
                "chmod 644 %4")
                .arg(devDir, sb().user(), name, planted, sb().otherUser()));
        QVERIFY2(r.ok(), r.err.constData());
        QTemporaryDir own;
        JobOptions o;
        o.packagefile = own.filePath(name); // not there
        // The call records are cleared so that the zero-call checks below count only this job.
        QVERIFY(sb().clearCalls());
        const JobResult result = runJob(nullptr, OpEnum(action), o);
        QCOMPARE(result.ret, int(RET_SSHCONNERR));
        QVERIFY(result.rettype == MsgEnum::MS_ERR);
        QCOMPARE(result.retmsg, QStringLiteral("Error establishing SSH connection. See Log for details."));
        QVERIFY(std::holds_alternative<AbsentOutput>(result.data));
        QCOMPARE(sb().calls(QStringLiteral("vesk-package-manager")).size(), 0);
        QCOMPARE(sb().calls(QStringLiteral("vesk-set-rights")).size(), 0);
        // The planted file and the folder are removed, so the next row can plant them again from
        // scratch.
        QVERIFY(sb().shell(QStringLiteral("rm -rf ") + devDir + QStringLiteral(" /tmp/") + name).ok());
    }

    // Set rights: sudo with the password on standard input, plain sudo, or root.
    void setRights_data() {
        // With age "True" the tool vesk-set-rights runs through sudo. With "False" it is
        // vesk-setup under a root login. The user column is the account that the tool call must
        // record.
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("sudo");
        QTest::addColumn<QString>("useKey");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("user");
        // sudo runs the tool as root.
        QTest::newRow("ssh: sudo with password")
            << false << QStringLiteral("True") << QStringLiteral("True") << QStringLiteral("False")
            << QStringLiteral("vesk-set-rights") << QStringLiteral("root");
        QTest::newRow("ssh: sudo without password")
            << false << QStringLiteral("True") << QStringLiteral("False") << QStringLiteral("True")
            << QStringLiteral("vesk-set-rights") << QStringLiteral("root");
        QTest::newRow("ssh: root by password")
            << false << QStringLiteral("False") << QStringLiteral("True") << QStringLiteral("False")
            << QStringLiteral("vesk-setup") << QStringLiteral("root");
        QTest::newRow("ssh: root by key file")
            << false << QStringLiteral("False") << QStringLiteral("True") << QStringLiteral("True")
            << QStringLiteral("vesk-setup") << QStringLiteral("root");
        QTest::newRow("local: sudo with password")
            << true << QStringLiteral("True") << QStringLiteral("True") << QStringLiteral("False")
            << QStringLiteral("vesk-set-rights") << QStringLiteral("root");
    }
    // sudo's column also decides whether the sandbox's sudo asks for a password.
    void setRights() {
        QFETCH(bool, local);
        QFETCH(QString, age);
        QFETCH(QString, sudo);
        QFETCH(QString, useKey);
        QFETCH(QString, tool);
        QFETCH(QString, user);
        setMode(local);
        cfg().set_age(age);
        cfg().set_sudo(sudo);
        cfg().set_usekeyfile(useKey);
        QVERIFY(sb().setSudoNeedsPassword(sudo == QLatin1String("True")));
        // The folder name holds a blank, a quote and a command substitution. It must reach the
        // tool unchanged as its last argument.
        const QString path = kWorkbench + QStringLiteral("/kyt it's $(x)");
        QVERIFY(sb().shell(QStringLiteral("mkdir -p ") + shell_quote(path), {}, true).ok());
        // A tool that repeats the password: the log shows it masked (checked at the end).
        QVERIFY(
            sb().addFault({{QStringLiteral("tool"), tool},
                           {QStringLiteral("print"), QString(QStringLiteral("echoing ") + sb().password() +
                                                             QStringLiteral(" and ") + sb().rootPassword())},
                           {QStringLiteral("stream"), QStringLiteral("stderr")}}));
        JobOptions o;
        o.package = path;
        const JobResult r = runJob(nullptr, OpEnum::DO_SETRIGHTS, o);
        // The flag is set before any check, so cleanupTestCase expects the masked echo even if a
        // comparison below fails.
        m_rightsEchoed = true;
        QCOMPARE(r.ret, int(RET_OK));
        const QJsonObject call = lastCall(tool);
        QCOMPARE(toStrings(call.value(QStringLiteral("args"))).last(), path);
        QCOMPARE(call.value(QStringLiteral("user")).toString(), user);
        // For sudo rows, the sandbox's sudo record shows whether a password was checked, which
        // must match the setting, and that the password given was accepted.
        if (age == QLatin1String("True")) {
            const QJsonObject s = lastCall(QStringLiteral("sudo:result"));
            QCOMPARE(s.value(QStringLiteral("passwordChecked")).toBool(), sudo == QLatin1String("True"));
            QVERIFY(s.value(QStringLiteral("passwordOk")).toBool());
        }
    }

    // sudo refuses the password (login by key file, a wrong password setting), or asks
    // for one when the setting sudo is "False": set rights fails and nothing changes; with
    // the right password the files of the second user become the sandbox user's.
    void sudoRefusal_data() {
        // Each row gives the action, the sudo setting and the exact message the job must give.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("sudo");
        QTest::addColumn<QString>("message");
        const QString wrong = QStringLiteral(
            "The sudo password was refused by the server. The rights were not set. See Log for details.");
        const QString none = QStringLiteral(
            "sudo on the server asks for a password. The rights were not set. See Log for details.");
        QTest::newRow("set rights, wrong password")
            << int(OpEnum::DO_SETRIGHTS) << QStringLiteral("True") << wrong;
        QTest::newRow("set rights, no password")
            << int(OpEnum::DO_SETRIGHTS) << QStringLiteral("False") << none;
        QTest::newRow("repository, wrong password")
            << int(OpEnum::DO_SETRIGHTS_REPO) << QStringLiteral("True") << wrong;
    }
    void sudoRefusal() {
        QFETCH(int, action);
        QFETCH(QString, sudo);
        QFETCH(QString, message);
        setMode(false);
        const QString path = kWorkbench + QStringLiteral("/rights-of-other");
        // The folder is rebuilt with one file of mode 600 owned by the second user, which is the
        // state that set rights should change.
        QVERIFY(sb().shell(QStringLiteral(
                               "rm -rf %1 && mkdir %1 && touch %1/f && chmod 600 %1/f && chown -R %2: %1")
                               .arg(path, sb().otherUser()))
                    .ok());
        // Reads "owner:mode" of the file. Before the job it is "<second user>:600".
        const auto state = [&] {
            return sb().shell(QStringLiteral("stat -c %U:%a %1/f").arg(path)).outText().trimmed();
        };
        const QString before = state();
        // Logging in by key file lets the job connect despite the wrong password, which then
        // reaches only sudo. With sudo "False", init's password-asking sudo gives the "asks for a
        // password" message.
        cfg().set_usekeyfile(QStringLiteral("True"));
        cfg().set_sudo(sudo);
        cfg().set_vesk_pass(QStringLiteral("Not the password"));
        QVERIFY(sb().clearCalls());
        JobOptions o;
        o.package = path;
        JobResult r = runJob(nullptr, OpEnum(action), o);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QCOMPARE(r.retmsg, message);
        QVERIFY(sb().calls(QStringLiteral("vesk-set-rights")).isEmpty());
        QCOMPARE(state(), before);

        // With the right password the same job succeeds. For DO_SETRIGHTS the file becomes
        // "<sandbox user>:660".
        cfg().set_vesk_pass(sb().password());
        cfg().set_sudo(QStringLiteral("True"));
        r = runJob(nullptr, OpEnum(action), o);
        QCOMPARE(r.ret, int(RET_OK));
        if (OpEnum(action) == OpEnum::DO_SETRIGHTS)
            QCOMPARE(state(), sb().user() + QStringLiteral(":660"));
        // There is exactly one call in total, because the records were cleared and the refused run
        // made none.
        QCOMPARE(sb().calls(QStringLiteral("vesk-set-rights")).size(), 1);
    }

    // Import: copied into the development folder, extracted, rights set on the product
    // folder; a second import fails in the extraction and sets no rights.
    // An id with underscores: the product folder is the file name up to its last one.
    void import_data() {
        // For kyt_imp_tool the product folder must still come out as the full id, so the file name
        // is cut at its last underscore and not at its first.
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("id");
        QTest::newRow("ssh") << false << QStringLiteral("kyt-imp-s");
        QTest::newRow("local shell") << true << QStringLiteral("kyt-imp-l");
        QTest::newRow("ssh, id with underscores") << false << QStringLiteral("kyt_imp_tool");
    }
    void import() {
        QFETCH(bool, local);
        QFETCH(QString, id);
        setMode(local);
        const auto c = project(id);
        QCOMPARE(runJob(c.get(), OpEnum::DO_BUILD).ret, int(RET_OK));
        // The target folder name contains a blank, and the path that vesk-set-rights receives must
        // keep it.
        const QString target = kWorkbench + QStringLiteral("/imported ") + id;
        QVERIFY(sb().shell(QStringLiteral("mkdir -p ") + shell_quote(target), {}, true).ok());
        cfg().set_dev_dir(target);
        QTemporaryDir own;
        const QString source =
            sb().hostPath(kWorkbench + QLatin1Char('/') + id + QLatin1Char('/') + c->packagename());
        // In local mode the job reads the built package at its server path. Over SSH it takes a
        // copy in the test's own folder.
        const QString file = local ? kWorkbench + QLatin1Char('/') + id + QLatin1Char('/') + c->packagename()
                                   : own.filePath(c->packagename());
        if (!local)
            QVERIFY(QFile::copy(source, file));
        JobOptions o;
        o.packagefile = file;
        JobResult r = runJob(nullptr, OpEnum::DO_IMPORT, o);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(std::get<QString>(r.data).contains(QLatin1String("extracted")));
        // The extracted control file must lie in target/<id>, and set rights must get exactly that
        // folder.
        QVERIFY(QFileInfo::exists(
            sb().hostPath(target + QLatin1Char('/') + id + QStringLiteral("/VESK/control"))));
        QCOMPARE(toStrings(lastCall(QStringLiteral("vesk-set-rights")).value(QStringLiteral("args"))).last(),
                 target + QLatin1Char('/') + id);
        // The count is kept, so the failed second import can be shown to add no set-rights call.
        const int rights = sb().calls(QStringLiteral("vesk-set-rights")).size();
        r = runJob(nullptr, OpEnum::DO_IMPORT, o);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral("Error during package extraction. Check log."));
        QCOMPARE(sb().calls(QStringLiteral("vesk-set-rights")).size(), rights);
    }

    // Host keys at job level: unknown with REFUSE and a changed key end the job with the
    // connection error; ASK asks the installed answerer, stores the key and runs. A tool
    // missing on the server gives the command-not-found result.
    void hostKeysAndMissingTool() {
        // These jobs run over SSH only, so they call VeskProcessing directly without the Inside
        // guard.
        setMode(false);
        const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        const auto writeKnownHosts = [&](const QString& text) {
            QFile f(knownHosts);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        };
        // kyt-never-installed makes a run that did connect end with RET_PUNINSTALL. This tells it
        // apart from RET_SSHCONNERR, where the job never connected.
        const auto uninstall = [&](HostKeyPolicy policy) {
            VeskProcessing p(nullptr, policy);
            JobOptions o;
            o.productlist = QStringList{QStringLiteral("kyt-never-installed")};
            return p.run(OpEnum::DO_QUICKUNINST, o);
        };
        const int calls = sb().calls(QStringLiteral("vesk-package-manager")).size();
        // An empty known_hosts file makes the sandbox's key unknown.
        writeKnownHosts(QString());
        JobResult r = uninstall(HostKeyPolicy::REFUSE);
        QCOMPARE(r.ret, int(RET_SSHCONNERR));
        QCOMPARE(r.retmsg, QStringLiteral("Error establishing SSH connection. See Log for details."));
        // No answerer installed: ASK rejects.
        QCOMPARE(uninstall(HostKeyPolicy::ASK).ret, int(RET_SSHCONNERR));
        QStringList asked;
        // The answerer records the fingerprint it was shown and accepts it.
        VeskProcessing::setHostKeyQuestion([&asked](const HostKeyInfo& info) {
            asked << info.fingerprint;
            return true;
        });
        r = uninstall(HostKeyPolicy::ASK);
        // The answerer is removed right away, so later jobs with ASK meet none.
        VeskProcessing::setHostKeyQuestion({});
        QCOMPARE(asked, QStringList{sb().hostKeyFingerprint()});
        QCOMPARE(r.ret, int(RET_PUNINSTALL)); // it ran: the tool reports the unknown product
        QCOMPARE(sb().calls(QStringLiteral("vesk-package-manager")).size(), calls + 1);
        // The key that ASK accepted was written to known_hosts, so REFUSE now connects.
        QCOMPARE(uninstall(HostKeyPolicy::REFUSE).ret, int(RET_PUNINSTALL)); // the key was stored
        // A changed key: the stored line now names another key of the same type.
        QString line = sb().knownHostsLine();
        // keyAt is the start of the key field, just after the line's last blank.
        const int keyAt = line.lastIndexOf(QLatin1Char(' ')) + 1;
        // Swapping one character 40 places into the key gives a different key of the same type.
        line[keyAt + 40] = line.at(keyAt + 40) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        writeKnownHosts(line + QLatin1Char('\n'));
        QCOMPARE(uninstall(HostKeyPolicy::ASK).ret, int(RET_SSHCONNERR));
        // Still calls+2, one run each for ASK and REFUSE above. The changed key stopped the job
        // before any tool ran.
        QCOMPARE(sb().calls(QStringLiteral("vesk-package-manager")).size(), calls + 2);
        // The correct line is restored for the missing-tool check and for later tests.
        writeKnownHosts(sb().knownHostsLine() + QLatin1Char('\n'));

        // The tool is removed only for this one job and put back before any check can fail.
        QVERIFY(sb().setToolPresent(QStringLiteral("vesk-package-manager"), false));
        r = uninstall(HostKeyPolicy::REFUSE);
        QVERIFY(sb().setToolPresent(QStringLiteral("vesk-package-manager"), true));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral("Command not found. See Log for details."));
        QVERIFY(std::holds_alternative<AbsentOutput>(r.data));
    }

    // Hostile depot ids and product ids reach the tool as one argument each and run
    // nothing; a job with an alternative login keeps its password out of the log.
    void hostileValues() {
        setMode(false);
        cfg().set_use_depot_funcs(QStringLiteral("True"));
        const QString depot = QStringLiteral("d'; touch /tmp/pwned; echo '");
        const QString product = QStringLiteral("p $(touch /tmp/pwned)\nx");
        JobOptions o;
        o.productlist = QStringList{product};
        o.depot = depot;
        // The job logs in as root with the root password. The fault makes the tool print that
        // password, which the log must show masked.
        o.alt_user = QStringLiteral("root");
        o.alt_pass = sb().rootPassword();
        QVERIFY(sb().addFault(
            {{QStringLiteral("tool"), QStringLiteral("vesk-package-manager")},
             {QStringLiteral("print"), QString(QStringLiteral("root password ") + sb().rootPassword())}}));
        // The result is not checked. Only the recorded arguments, the user and the absence of
        // /tmp/pwned matter here.
        runJob(nullptr, OpEnum::DO_QUICKUNINST, o);
        m_rootEchoed = true;
        const QJsonObject call = lastCall(QStringLiteral("vesk-package-manager"));
        QCOMPARE(
            toStrings(call.value(QStringLiteral("args"))),
            (QStringList{QStringLiteral("-v"), QStringLiteral("-r"), QStringLiteral("-d"), depot, product}));
        QCOMPARE(call.value(QStringLiteral("user")).toString(), QStringLiteral("root"));
        QVERIFY(!QFileInfo::exists(sb().hostPath(QStringLiteral("/tmp/pwned"))));
    }
};

// QTEST_GUILESS_MAIN runs the suite under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPackageJobs)
#include "tst_packagejobs.moc"
