// --check online: the real workbench runs inside the sandbox's namespace, where the configured
// server is this machine, and the check reads the product list with the simulated server's
// own tools (products of the seed: demo-office 2.1-3, demo-runtime 8.0-2, demo-tools 1.0-1).
#include "sandboxfixture.h"
#include "testsupport.h"
#include "tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kyt;

namespace {
// Home directory for the workbench inside the namespace; workbench() deletes it and writes a fresh
// config-new.ini there before each run, so nothing from an earlier run is read.
const QString HOME_INSIDE = QStringLiteral("/tmp/check-home-i27");
const QString WORKBENCH = QStringLiteral("/var/lib/vesk/workbench");

// Shares the folder holding the test executable into the sandbox, so the workbench can be started
// there wherever the build lies.
sim::SandboxFixture::Options sandboxOptions() {
    sim::SandboxFixture::Options o;
    o.sharedPaths = QStringList{QFileInfo(test::executable()).absolutePath()};
    return o;
}

// Builds a control file for product id version-packageVersion: %1 fills the package version, %2
// the id and name, %3 the product version; each dependency adds a setup section requiring that
// product installed before.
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
    return text + QStringLiteral("\n[Changelog]\n%1 (%2-%3) stable; urgency=low\n\n  * Release\n\n -- P "
                                 "<p@example.org>  Mon, 27 Apr 2015 12:33:04 +0000\n")
                      .arg(id, version, packageVersion);
}
} // namespace

class TestCheckSandbox : public QObject {
    Q_OBJECT

    sim::SandboxFixture m_sandbox{sandboxOptions()};

    // Translates a path inside the namespace to the host path the test reads and writes.
    QString host(const QString& inside) const { return m_sandbox.hostPath(inside); }

    // Gives the tree to the sandbox user's id so the workbench, running as that user, can write to
    // it; a non-zero chown exit fails the test.
    void chownTree(const QString& path) {
        const QString command = QStringLiteral("chown -R %1 '%2'").arg(m_sandbox.userId()).arg(path);
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}), 0);
    }
    void writeFile(const QString& inside, const QByteArray& data) {
        const QString path = host(inside);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // Deletes the folder first, so nothing from an earlier test remains, then writes the control
    // file and a one-line setup script and hands the folder to the sandbox user.
    void makePackage(const QString& folderName, const QString& controlText) {
        const QString folder = WORKBENCH + QLatin1Char('/') + folderName;
        QDir(host(folder)).removeRecursively();
        writeFile(folder + QStringLiteral("/VESK/control"), controlText.toUtf8());
        writeFile(folder + QStringLiteral("/CLIENT_DATA/setup.veskscript"), "Message \"installing\"\n");
        chownTree(host(folder));
    }

    // code is -1 after a timeout or an abnormal exit.
    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    Run workbench(const QStringList& args) {
        const QString ini =
            QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\nuser = %2\npass = %3\nsudo = True\n"
                           "[package]\ndev_dir = %4\nlocal_share_base = %4\n")
                .arg(m_sandbox.port())
                .arg(m_sandbox.user(), Helper::encrypt(m_sandbox.password(), m_sandbox.user()), WORKBENCH);
        QDir(host(HOME_INSIDE)).removeRecursively();
        writeFile(HOME_INSIDE + QStringLiteral("/.veskCrateforge/config-new.ini"), ini.toUtf8());
        chownTree(host(HOME_INSIDE));
        // env sets HOME and LOGNAME for the executable; the wrapped list starts with the program
        // QProcess runs.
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
        // After 120 seconds the process is killed and reaped, and the result keeps code -1 and
        // empty output.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    // Without sandbox support the binary prints SKIP with the reason and exits with 77 before any
    // test runs.
    void initTestCase() {
        QString why;
        if (!sim::SandboxFixture::isSupported(&why)) {
            std::printf("SKIP: %s\n", qPrintable(why));
            std::exit(77);
        }
        QVERIFY2(m_sandbox.start(&why), qPrintable(why));
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    void unknownDependencyAndDowngrade() {
        // demo-runtime is in the seed, no-such-product is not; version 2.1 with package version 2
        // gives 2.1-2, below the seed's 2.1-3, so the run must end with 60, one error and one
        // warning.
        makePackage(QStringLiteral("demo-office"),
                    control(QStringLiteral("demo-office"), QStringLiteral("2.1"), QStringLiteral("2"),
                            {QStringLiteral("demo-runtime"), QStringLiteral("no-such-product")}));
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
        // Findings come in this order, error first; where names the dependency by position and id,
        // and the field by name.
        QCOMPARE(seen, (QStringList{"error unknown-dependency @ dependency 2 (no-such-product)",
                                    "warning downgrade @ field productVersion"}));
        QVERIFY(findings.at(1).toObject().value("message").toString().contains("2.1-3"));
    }

    void knownProductsPass() {
        // demo-tools is in the seed, so the text output must be just the zero-count summary with
        // exit 0.
        makePackage(QStringLiteral("demo-next"),
                    control(QStringLiteral("demo-next"), QStringLiteral("1.0"), QStringLiteral("1"),
                            {QStringLiteral("demo-tools")}));
        const Run r = workbench({"--no-gui", "--path=demo-next", "--check"});
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        QCOMPARE(r.out, QStringLiteral("0 errors, 0 warnings\n"));
    }
};

QTEST_GUILESS_MAIN(TestCheckSandbox)
#include "tst_check_sandbox.moc"
