// The console mode end to end: the real workbench runs inside the sandbox's namespace,
// where the configured server is this machine, so every job goes through the local shell
// to the simulated server tools.
#include "sandboxfixture.h"
#include "testsupport.h"
#include "tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <unistd.h>

using namespace kyt;

namespace {
// Home directory the workbench gets inside the namespace; workbench() wipes it and writes a fresh
// config there before every run, so no settings or session state carry over from one run to the
// next.
const QString HOME_INSIDE = QStringLiteral("/tmp/console-home");
// Workbench folder inside the sandbox: packages are created below it, it is dev_dir unless a test
// passes another one and local_share_base in every run, and results are read from outside through
// host().
const QString WORKBENCH = QStringLiteral("/var/lib/vesk/workbench");

// The build's programs stay visible inside wherever the checkout lies (the sandbox's own
// /tmp, /home and /root would hide a clone below them).
sim::SandboxFixture::Options sandboxOptions() {
    sim::SandboxFixture::Options o;
    o.sharedPaths = QStringList{QFileInfo(test::executable()).absolutePath()};
    return o;
}

// A control file of product id version-packageVersion with setup dependencies on the given products.
QString control(const QString& id, const QString& version, const QString& packageVersion,
                const QStringList& dependencies) {
    QString text =
        QStringLiteral("[Package]\nversion: %1\ndepends:\nincremental: False\n\n[Product]\n"
                       "type: localboot\nid: %2\nname: %2\ndescription: d\nadvice:\nversion: %3\n"
                       "priority: 0\nlicenseRequired: False\nproductClasses:\n"
                       "setupScript: setup.veskscript\nuninstallScript:\nupdateScript:\nalwaysScript:\n"
                       "onceScript:\ncustomScript:\nuserLoginScript:\n")
            .arg(packageVersion, id, version);
    for (const QString& d : dependencies)
        text += QStringLiteral("\n[ProductDependency]\naction: setup\nrequiredProduct: %1\nrequiredStatus: "
                               "installed\nrequirementType: before\n")
                    .arg(d);
    // The changelog heading repeats the id with version-packageVersion, e.g. "demo-next (1.0-1)",
    // so it agrees with the versions above.
    return text + QStringLiteral("\n[Changelog]\n%1 (%2-%3) stable; urgency=low\n\n  * Release\n\n -- P "
                                 "<p@example.org>  Mon, 27 Apr 2015 12:33:04 +0000\n")
                      .arg(id, version, packageVersion);
}
} // namespace

class TestConsoleSandbox : public QObject {
    Q_OBJECT

    sim::SandboxFixture m_sandbox{sandboxOptions()};

    // Maps a path inside the namespace to where the test process sees it, so the test writes
    // package files and checks build output without entering the sandbox.
    QString host(const QString& inside) const { return m_sandbox.hostPath(inside); }

    // Files written from outside belong to the test's user; handing the tree to the sandbox user's
    // id lets the workbench, running as that user, rewrite control files and write packages there.
    // The path is single-quoted for sh, and a non-zero chown exit fails the test.
    void chownTree(const QString& path) {
        const QString command = QStringLiteral("chown -R %1 '%2'").arg(m_sandbox.userId()).arg(path);
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}), 0);
    }

    // Takes a path inside the namespace, creates missing parent folders on the host side and
    // replaces any existing file; ownership is left alone, and makePackage and workbench() call
    // chownTree after writing.
    void writeFile(const QString& inside, const QByteArray& data) {
        const QString path = host(inside);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // A fresh package folder "testpak" (product testpak 1.0-1) in the sandbox's workbench.
    void makePackage(const QString& name = QStringLiteral("testpak")) {
        // The template's product id is testpak; every occurrence is replaced by name, so
        // makePackage("abspak") gives folder abspak whose build the test expects as
        // abspak_1.0-1.vesk. An empty read fails the test before any folder is touched.
        QString control = test::readFile(test::testData(QStringLiteral("model/example_control")));
        QVERIFY(!control.isEmpty());
        control.replace(QStringLiteral("testpak"), name);
        makePackage(name, control);
    }
    // Removing the folder first drops any package file an earlier test built, so each test starts
    // with no package; the folder then gets only the control file and a one-line setup script and
    // is handed to the sandbox user.
    void makePackage(const QString& name, const QString& controlText) {
        const QString folder = WORKBENCH + QLatin1Char('/') + name;
        QDir(host(folder)).removeRecursively();
        writeFile(folder + QStringLiteral("/VESK/control"), controlText.toUtf8());
        writeFile(folder + QStringLiteral("/CLIENT_DATA/setup.veskscript"), "Message \"installing\"\n");
        chownTree(host(folder));
    }

    // Result of one workbench run: code stays -1 when the run timed out or did not exit normally;
    // out and err hold its decoded standard output and standard error.
    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the workbench once as the sandbox user inside the namespace. devDir changes only
    // dev_dir while local_share_base stays WORKBENCH, which lets absolutePathAndQuiet point
    // dev_dir at a folder that does not exist.
    Run workbench(const QStringList& args, const QString& devDir = WORKBENCH) {
        const QString ini =
            // The sandbox's sudo asks for the password: sudo -S with the login's password.
            QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\nuser = %2\npass = %3\nsudo = True\n"
                           "[package]\ndev_dir = %4\nlocal_share_base = %5\n")
                .arg(m_sandbox.port())
                .arg(m_sandbox.user(), Helper::encrypt(m_sandbox.password(), m_sandbox.user()), devDir,
                     WORKBENCH);
        // Wiping the home before writing leaves config-new.ini as the only file there for this
        // run.
        QDir(host(HOME_INSIDE)).removeRecursively();
        writeFile(HOME_INSIDE + QStringLiteral("/.veskCrateforge/config-new.ini"), ini.toUtf8());
        chownTree(host(HOME_INSIDE));
        // The command is env setting HOME and LOGNAME, then the executable and the test's
        // arguments; the fixture wraps it, and the first element of the result becomes the program
        // QProcess starts.
        QStringList argv = m_sandbox.wrapCommand(
            QStringList{QStringLiteral("env"), QStringLiteral("HOME=") + HOME_INSIDE,
                        QStringLiteral("LOGNAME=") + m_sandbox.user(), test::executable()} +
                args,
            true);
        QProcess p;
        p.setProgram(argv.takeFirst());
        p.setArguments(argv);
        p.start();
        Run r;
        // After 120 seconds the process is killed and reaped, and the run returns code -1 with
        // empty output, which fails any test that expects a code.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash also yields -1, so it cannot pass for a normal exit code such as 0.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Product ids on the depot as the simulated server's store records them, taken from the
    // productId of each productOnDepots entry; tests use it to see whether an install reached the
    // server.
    QStringList productsOnDepot() const {
        QStringList ids;
        for (const QJsonValue& v : m_sandbox.store().value(QStringLiteral("productOnDepots")).toArray())
            ids << v.toObject().value(QStringLiteral("productId")).toString();
        return ids;
    }

private slots:
    // When the fixture reports no support, the binary prints the reason and exits with 77 before
    // any test runs, so a runner that maps that code can count the suite as skipped rather than
    // failed.
    void initTestCase() {
        QString why;
        if (!sim::SandboxFixture::isSupported(&why)) {
            std::printf("SKIP: %s\n", qPrintable(why));
            std::exit(77);
        }
        QVERIFY2(m_sandbox.start(&why), qPrintable(why));
        // The workbench must start for the sandbox user inside the namespace, where it runs.
        const sim::SandboxRun help =
            m_sandbox.shell(QStringLiteral("'%1' --help >/dev/null").arg(test::executable()), {}, true);
        // A failure in initTestCase keeps QtTest from running the test functions, so an executable
        // the sandbox user cannot start fails once here instead of in every test.
        QVERIFY2(help.ok(), qPrintable(QStringLiteral("%1 cannot be run by the sandbox user (exit %2): %3")
                                           .arg(test::executable())
                                           .arg(help.exitCode)
                                           .arg(help.errText())));
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    // Set rights, build with add and install in one call; the folder is fresh, so add finds no
    // earlier package and the file keeps the plain name testpak_1.0-1.vesk.
    void fullRun() {
        makePackage();
        const Run r =
            workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=testpak"),
                       QStringLiteral("--set-rights"), QStringLiteral("--build=add"),
                       QStringLiteral("--install"), QStringLiteral("--log-level"), QStringLiteral("INFO")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(host(WORKBENCH + QStringLiteral("/testpak/testpak_1.0-1.vesk"))));
        QVERIFY(productsOnDepot().contains(QStringLiteral("testpak")));
        // The INFO log on standard error must name the project and both the build and the install
        // step.
        QVERIFY(r.err.contains(QStringLiteral("Project given via command line: testpak")));
        QVERIFY(r.err.contains(QStringLiteral("Command line: build")));
        QVERIFY(r.err.contains(QStringLiteral("Command line: install")));
        // The sandbox password must not show up in the log, even though sudo receives it through
        // -S.
        QVERIFY(!r.err.contains(m_sandbox.password()));
        const QJsonArray sudo = m_sandbox.calls(QStringLiteral("sudo"));
        QVERIFY(!sudo.isEmpty());
        // The first sudo call is the set-rights one: -S, the tool, and the package's folder inside
        // the namespace.
        QCOMPARE(sudo.first().toObject().value(QStringLiteral("args")).toArray(),
                 QJsonArray::fromStringList({QStringLiteral("-S"), QStringLiteral("vesk-set-rights"),
                                             WORKBENCH + QStringLiteral("/testpak")}));
    }

    // The first run with cancel builds testpak_1.0-1.vesk because none exists yet; the second run
    // with add finds it and must not overwrite it: it writes the package under a new name and
    // rewrites the product version in the control file to match.
    void addVersionWhenBuiltBefore() {
        makePackage();
        QVERIFY(workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=testpak"),
                           QStringLiteral("--build=cancel")})
                    .code == 0);
        const Run r = workbench(
            {QStringLiteral("--no-gui"), QStringLiteral("--path=testpak"), QStringLiteral("--build=add")});
        QCOMPARE(r.code, 0);
        QVERIFY(QFile::exists(host(WORKBENCH + QStringLiteral("/testpak/testpak_1.0-1.corr1corr.vesk"))));
        QVERIFY(test::readFile(host(WORKBENCH + QStringLiteral("/testpak/VESK/control")))
                    .contains(QStringLiteral("version: 1.corr1corr\n")));
    }

    // The first run only builds cancelpak, so it reaches the depot only if the second run installs
    // it. clearCalls keeps just the second run's tool calls; with cancel and an existing package
    // that run must end with 20 and never call the package manager.
    void cancelStopsBeforeInstall() {
        makePackage(QStringLiteral("cancelpak"));
        QCOMPARE(workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=cancelpak"),
                            QStringLiteral("--build=rebuild")})
                     .code,
                 0);
        m_sandbox.clearCalls();
        const Run r = workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=cancelpak"),
                                 QStringLiteral("--build=cancel"), QStringLiteral("--install")});
        QCOMPARE(r.code, 20);
        QVERIFY(m_sandbox.calls(QStringLiteral("vesk-package-manager")).isEmpty());
        QVERIFY(!productsOnDepot().contains(QStringLiteral("cancelpak")));
    }

    // Which job each package action of the command line starts (the package built first).
    void packageActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("managerArgs");
        // Install and install with setup hand the manager the package file name, uninstall hands
        // it the product id; -v leads every row.
        QTest::newRow("install") << QStringLiteral("--install")
                                 << QStringList{QStringLiteral("-v"), QStringLiteral("-i"),
                                                QStringLiteral("testpak_1.0-1.vesk")};
        QTest::newRow("install + setup")
            << QStringLiteral("--instsetup")
            << QStringList{QStringLiteral("-v"), QStringLiteral("-i"), QStringLiteral("-S"),
                           QStringLiteral("testpak_1.0-1.vesk")};
        QTest::newRow("uninstall") << QStringLiteral("--uninstall")
                                   << QStringList{QStringLiteral("-v"), QStringLiteral("-r"),
                                                  QStringLiteral("testpak")};
    }
    // Building and installing first gives uninstall a product to remove. After clearCalls the
    // action run must call vesk-package-manager exactly once, with the row's arguments in the same
    // order.
    void packageActions() {
        QFETCH(QString, action);
        QFETCH(QStringList, managerArgs);
        makePackage();
        QCOMPARE(workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=testpak"),
                            QStringLiteral("--build=rebuild"), QStringLiteral("--install")})
                     .code,
                 0);
        m_sandbox.clearCalls();
        const Run r = workbench({QStringLiteral("--no-gui"), QStringLiteral("--path=testpak"), action});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonArray calls = m_sandbox.calls(QStringLiteral("vesk-package-manager"));
        QCOMPARE(calls.size(), 1);
        QStringList args;
        for (const QJsonValue& v : calls.first().toObject().value(QStringLiteral("args")).toArray())
            args << v.toString();
        QCOMPARE(args, managerArgs);
    }

    // A failed step ends the run with its code; the steps after it do not run.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("notRun"); // a tool that must not have been called
        // No fault: the folder nothere does not exist under dev_dir, so the run stops at loading
        // and never reaches install.
        QTest::newRow("missing project")
            << QStringList{QStringLiteral("--path=nothere"), QStringLiteral("--install")} << QJsonObject()
            << 10 << QStringLiteral("vesk-package-manager");
        // Set rights runs before the build, so when sudo fails for vesk-set-rights,
        // vesk-makepackage must not have been called.
        QTest::newRow("failed set rights")
            << QStringList{QStringLiteral("--path=testpak"), QStringLiteral("--set-rights"),
                           QStringLiteral("--build=rebuild"), QStringLiteral("--install")}
            << QJsonObject{{"tool", "sudo"},
                           {"match", "vesk-set-rights"},
                           {"print", "Permission denied: /var/lib/vesk/workbench/testpak"},
                           {"exitCode", 1}}
            << 26 << QStringLiteral("vesk-makepackage");
        // Install is the last step, so no tool is named as not run.
        QTest::newRow("failed install")
            << QStringList{QStringLiteral("--path=testpak"), QStringLiteral("--build=rebuild"),
                           QStringLiteral("--install")}
            << QJsonObject{{"tool", "vesk-package-manager"},
                           {"print", "ERROR: Package file broken"},
                           {"exitCode", 1}}
            << 32 << QString();
        // The build fails, so the uninstall that would follow must not call the package manager.
        QTest::newRow("failed build")
            << QStringList{QStringLiteral("--path=testpak"), QStringLiteral("--build=rebuild"),
                           QStringLiteral("--uninstall")}
            << QJsonObject{{"tool", "vesk-makepackage"},
                           {"print", "ERROR: Package file x could not be written"},
                           {"exitCode", 1}}
            << 31 << QStringLiteral("vesk-package-manager");
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QJsonObject, fault);
        QFETCH(int, code);
        QFETCH(QString, notRun);
        makePackage();
        // Calls are cleared after makePackage so only this run's tool calls are checked.
        m_sandbox.clearCalls();
        if (!fault.isEmpty())
            QVERIFY(m_sandbox.addFault(fault));
        const Run r = workbench(QStringList{QStringLiteral("--no-gui")} + args);
        // Faults are reset before any check, because a failing QCOMPARE returns from the function
        // and would otherwise leave the fault active for the tests after it.
        m_sandbox.setFaults({});
        QCOMPARE(r.code, code);
        if (!notRun.isEmpty())
            QVERIFY(m_sandbox.calls(notRun).isEmpty());
        if (!fault.isEmpty()) // the fault did fire
            QVERIFY(!m_sandbox.calls(fault.value(QStringLiteral("tool")).toString()).isEmpty());
    }

    // dev_dir points at /nonexistent, so the package can be found only through the absolute
    // --path; --quiet must complete the build with nothing on standard output or standard error.
    void absolutePathAndQuiet() {
        makePackage(QStringLiteral("abspak"));
        const Run r = workbench({QStringLiteral("--quiet"),
                                 QStringLiteral("--path=") + WORKBENCH + QStringLiteral("/abspak"),
                                 QStringLiteral("--build=rebuild")},
                                QStringLiteral("/nonexistent"));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString());
        QVERIFY(QFile::exists(host(WORKBENCH + QStringLiteral("/abspak/abspak_1.0-1.vesk"))));
    }

    void rejectedValueReport() {
        makePackage(QStringLiteral("badpak"));
        QString control = test::readFile(host(WORKBENCH + QStringLiteral("/badpak/VESK/control")));
        // Replaces the template's type localboot with server, a value the loader rejects.
        control.replace(QStringLiteral("type: localboot"), QStringLiteral("type: server"));
        writeFile(WORKBENCH + QStringLiteral("/badpak/VESK/control"), control.toUtf8());
        const Run r = workbench(
            {QStringLiteral("--no-gui"), QStringLiteral("--path=badpak"), QStringLiteral("--build=add")});
        // A load error: exit code 10 with the file, the line and the reason in the log; no
        // report of an unhandled exception, no build.
        QCOMPARE(r.code, 10);
        QVERIFY2(!r.out.contains(QStringLiteral("An unhandled exception occurred")), qPrintable(r.out));
        // The report names the control file by its path inside the namespace, then the line number
        // and the rejected line's text.
        QVERIFY2(r.err.contains(WORKBENCH + QStringLiteral("/badpak/VESK/control: type must be netboot or "
                                                           "localboot (line 7: type: server)")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(host(WORKBENCH + QStringLiteral("/badpak/badpak_1.0-1.vesk"))));
        // The control file must still hold exactly the edited text: a failed load leaves it
        // unwritten.
        QCOMPARE(test::readFile(host(WORKBENCH + QStringLiteral("/badpak/VESK/control"))), control);
    }

    // --check online: the check reads the product list with the simulated server's own tools
    // (products of the seed: demo-office 2.1-3, demo-runtime 8.0-2, demo-tools 1.0-1).
    void unknownDependencyAndDowngrade() {
        // demo-runtime is in the seed and no-such-product is not; product 2.1 with package version
        // 2 gives 2.1-2, below the seed's 2.1-3, hence a downgrade warning.
        makePackage(QStringLiteral("demo-office"),
                    control(QStringLiteral("demo-office"), QStringLiteral("2.1"), QStringLiteral("2"),
                            {QStringLiteral("demo-runtime"), QStringLiteral("no-such-product")}));
        // With --check-format=json standard output holds only the findings array parsed below; 60
        // is the exit code the test expects when an error is found.
        const Run r = workbench({"--no-gui", "--path=demo-office", "--check", "--check-format=json"});
        QVERIFY2(r.code == 60, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        QJsonParseError error{};
        const QJsonArray findings = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QStringList seen;
        for (const QJsonValue& v : findings) {
            const QJsonObject o = v.toObject();
            seen << o.value("severity").toString() + ' ' + o.value("code").toString() + " @ " +
                        o.value("where").toString();
        }
        QCOMPARE(seen,
                 (QStringList{"error unknown-dependency @ dependency 2 (no-such-product), VESK/control:32",
                              "warning downgrade @ field productVersion, VESK/control:12"}));
        QVERIFY(findings.at(1).toObject().value("message").toString().contains("2.1-3"));
    }

    // Only a product list that was read proves a product unknown: a failed query, or an answer that
    // is no list, is the note server-check-skipped with its reason, and the build goes on.
    void failedProductQueryIsANote_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("reason");
        // Exit 1 with the error on standard error; the next row prints the same error on standard
        // output, and the reason must read the same either way.
        QTest::newRow("query fails") << QJsonObject{{"tool", "vesk-admin"},
                                                    {"match", "product_getHashes"},
                                                    {"print", "ERROR: backend unavailable"},
                                                    {"stream", "stderr"},
                                                    {"exitCode", 1}}
                                     << "exit status 1: ERROR: backend unavailable";
        QTest::newRow("error on standard output") << QJsonObject{{"tool", "vesk-admin"},
                                                                 {"match", "product_getHashes"},
                                                                 {"print", "ERROR: backend unavailable"},
                                                                 {"exitCode", 1}}
                                                  << "exit status 1: ERROR: backend unavailable";
        // Exit 0 with output that is no list: the reason must carry the text that came back.
        QTest::newRow("answer is no list") << QJsonObject{{"tool", "vesk-admin"},
                                                          {"match", "product_getHashes"},
                                                          {"print", "Traceback (most recent call last):"},
                                                          {"exitCode", 0}}
                                           << "the answer is no product list: Traceback";
    }
    void failedProductQueryIsANote() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, reason);
        // demo-tools is in the seed, so a working query would give no finding; the single finding
        // expected is therefore the skip note.
        makePackage(QStringLiteral("demo-next"),
                    control(QStringLiteral("demo-next"), QStringLiteral("1.0"), QStringLiteral("1"),
                            {QStringLiteral("demo-tools")}));
        // The fault lives only for this run; setFaults({}) clears it before the checks so a failed
        // check cannot leave it active.
        QVERIFY(m_sandbox.addFault(fault));
        const Run r =
            workbench({"--no-gui", "--path=demo-next", "--check", "--check-format=json", "--build=rebuild"});
        m_sandbox.setFaults({});
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        // A vesk-admin call proves the check did query the server before the fault turned the
        // result into a note.
        QVERIFY(!m_sandbox.calls(QStringLiteral("vesk-admin")).isEmpty());
        QJsonParseError error{};
        const QJsonArray findings = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(findings.size(), 1);
        const QJsonObject note = findings.first().toObject();
        QCOMPARE(note.value("code").toString(), QStringLiteral("server-check-skipped"));
        QVERIFY2(note.value("message").toString().contains(reason),
                 qPrintable(note.value("message").toString()));
        QVERIFY(QFile::exists(host(WORKBENCH + QStringLiteral("/demo-next/demo-next_1.0-1.vesk"))));
    }

    // With a build the report stays the only thing on standard output: the build's progress goes
    // to standard error.
    void jsonReportWithBuild() {
        makePackage(QStringLiteral("demo-next"),
                    control(QStringLiteral("demo-next"), QStringLiteral("1.0"), QStringLiteral("1"),
                            {QStringLiteral("demo-tools")}));
        const Run r =
            workbench({"--no-gui", "--path=demo-next", "--check", "--check-format=json", "--build=rebuild"});
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        // An empty findings array prints as "[" and "]" on separate lines; any build progress on
        // standard output would break this comparison.
        QCOMPARE(r.out.trimmed(), QStringLiteral("[\n]"));
        QVERIFY(QFile::exists(host(WORKBENCH + QStringLiteral("/demo-next/demo-next_1.0-1.vesk"))));
    }

    void knownProductsPass() {
        makePackage(QStringLiteral("demo-next"),
                    control(QStringLiteral("demo-next"), QStringLiteral("1.0"), QStringLiteral("1"),
                            {QStringLiteral("demo-tools")}));
        const Run r = workbench({"--no-gui", "--path=demo-next", "--check"});
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        // The text format ends with a one-line summary of error and warning counts.
        QCOMPARE(r.out, QStringLiteral("0 errors, 0 warnings\n"));
    }
};

QTEST_GUILESS_MAIN(TestConsoleSandbox)
#include "tst_console_sandbox.moc"
