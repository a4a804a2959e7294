// --check of the real workbench executable in console mode (offline: the server's port is
// closed), with HOME in a temporary folder.
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kyt::test;

namespace {

const char* const kControl = R"([Package]
version: 1
depends:
incremental: False

[Product]
type: localboot
id: brokenpak
name: brokenpak
description: A package
advice:
version: 1.0
priority: 0
licenseRequired: False
productClasses:
setupScript: setup.veskscript
uninstallScript:
updateScript:
alwaysScript:
onceScript:
customScript:
userLoginScript:

[Changelog]
brokenpak (1.0-1) stable; urgency=low

  * First release

 -- Package Maintainer <maintainer@example.org>  Mon, 27 Apr 2015 12:33:04 +0000
)";

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestCheckConsole : public QObject {
    Q_OBJECT

    TempHome* m_home = nullptr;
    QTemporaryDir* m_dev = nullptr;
    QString m_package;

    RunResult workbench(const QStringList& args) {
        return runWorkbench(QStringList{"--no-gui", "--path=" + m_package} + args, m_home->path());
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(executable()), qPrintable(executable())); }

    void init() {
        m_home = new TempHome;
        m_dev = new QTemporaryDir;
        m_home->writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(closedPort()));
        m_package = m_dev->filePath("brokenpak");
        writeFile(m_package + "/VESK/control", kControl);
        writeFile(m_package + "/CLIENT_DATA/setup.veskscript",
                  "Message \"setup\"\nsub \"%ScriptPath%\\parts\\missing.veskscript\"\n");
    }
    void cleanup() {
        delete m_dev;
        delete m_home;
    }

    void missingSubScriptStopsTheRun_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("check") << QStringList{"--check"};
        QTest::newRow("check and build") << QStringList{"--check", "--build=add"};
        QTest::newRow("build and check") << QStringList{"--build=rebuild", "--install", "--check"};
    }
    void missingSubScriptStopsTheRun() {
        QFETCH(QStringList, args);
        // A package file of this version: "add" would raise the version and save the control file.
        writeFile(m_package + "/brokenpak_1.0-1.vesk", "old");
        const QByteArray control = readFile(m_package + "/VESK/control").toUtf8();
        const RunResult r = workbench(args);
        QCOMPARE(r.exitCode, 60);
        QCOMPARE(r.out,
                 QStringLiteral(
                     "ERROR missing-subscript: The sub statement names \"parts/missing.veskscript\", which "
                     "is not in CLIENT_DATA. (CLIENT_DATA/setup.veskscript:2)\n"
                     "NOTE server-check-skipped: Offline: dependencies and versions were not checked "
                     "against the server.\n"
                     "1 errors, 0 warnings\n"));
        // Nothing was built: the package file, the control file and the folder are as before.
        QCOMPARE(readFile(m_package + "/VESK/control").toUtf8(), control);
        QCOMPARE(QDir(m_package).entryList(QDir::Files), QStringList{"brokenpak_1.0-1.vesk"});
        QCOMPARE(QDir(m_package + "/VESK").entryList(QDir::Files), QStringList{"control"});
        QVERIFY(!r.err.contains("Command line: build"));
    }

    void jsonHoldsTheSameFindings() {
        const RunResult text = workbench({"--check"});
        const RunResult json = workbench({"--check", "--check-format=json"});
        QCOMPARE(json.exitCode, 60);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        QStringList lines;
        for (const QJsonValue& v : doc.array()) {
            const QJsonObject o = v.toObject();
            QString line = o.value("severity").toString().toUpper() + ' ' + o.value("code").toString() +
                           ": " + o.value("message").toString();
            if (!o.value("where").toString().isEmpty())
                line += " (" + o.value("where").toString() + ')';
            lines << line;
        }
        QStringList expected = text.out.split('\n', Qt::SkipEmptyParts);
        expected.removeLast(); // the summary line
        QCOMPARE(lines, expected);
        const QJsonObject first = doc.array().first().toObject();
        QCOMPARE(first.value("file").toString(), QStringLiteral("CLIENT_DATA/setup.veskscript"));
        QCOMPARE(first.value("line").toInt(), 2);
    }

    void cleanPackagePasses() {
        writeFile(m_package + "/CLIENT_DATA/parts/missing.veskscript", "Message \"here now\"\n");
        const RunResult r = workbench({"--check"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith("\n0 errors, 0 warnings\n"), qPrintable(r.out));
        const RunResult quiet = runWorkbench({"--quiet", "--path=" + m_package, "--check"}, m_home->path());
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.out, QString());
    }

    void quietStillFails() {
        const RunResult r = runWorkbench({"--quiet", "--path=" + m_package, "--check"}, m_home->path());
        QCOMPARE(r.exitCode, 60);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString());
    }
};

QTEST_GUILESS_MAIN(TestCheckConsole)
#include "tst_checkconsole.moc"
