// Console runs of the real workbench executable on packages whose control file does not load:
// a load error with exit code 10 and the file, line and reason on the error stream; never the
// report of an unhandled exception, and nothing written over the package.
#include "testsupport.h"

#include <QtTest>

using namespace kyt::test;

namespace {

const char* const kControl = R"([Package]
version: 1
depends:
incremental: False

[Product]
type: localboot
id: loadpak
name: loadpak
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

[ProductProperty]
type: unicode
name: lang
multivalue: False
editable: False
description:
values: ["de", "en"]
default: ["de"]

[Changelog]
loadpak (1.0-1) stable; urgency=low

  * First release

 -- Package Maintainer <maintainer@example.org>  Mon, 27 Apr 2015 12:33:04 +0000
)";

// Creates the parent folders first, so the nested VESK and CLIENT_DATA paths can be written into
// an empty temporary folder.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestConsoleLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(executable()), qPrintable(executable())); }

    // Each row gives the line to replace, its replacement, and the reason expected after "<control
    // path>: " on the error stream; an empty "from" writes a control file with no bytes at all.
    void refusedControlFile_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("reason");
        QTest::newRow("product type") << QByteArray("type: localboot") << QByteArray("type: server")
                                      << "type must be netboot or localboot (line 7: type: server)";
        QTest::newRow("priority word")
            << QByteArray("priority: 0") << QByteArray("priority: high")
            << "priority must be integer between -100 and 100 (line 13: priority: high)";
        QTest::newRow("multivalue word")
            << QByteArray("multivalue: False") << QByteArray("multivalue: yes")
            << "Multivalue must be True or False: yes (line 27: multivalue: yes)";
        QTest::newRow("empty id") << QByteArray("id: loadpak") << QByteArray("id:")
                                  << "id cannot be empty (line 8: id:)";
        // With no content there is no line to point at, so the reason carries no "(line …)"
        // suffix.
        QTest::newRow("empty file") << QByteArray() << QByteArray() << "The control file is empty.";
    }
    void refusedControlFile() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, reason);
        TempHome home;
        home.writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(closedPort()));
        QTemporaryDir dev;
        const QString package = dev.filePath("loadpak");
        const QString control = package + "/VESK/control";
        // QByteArray::replace swaps every occurrence, and each "from" text occurs once in the
        // template.
        const QByteArray text = from.isEmpty() ? QByteArray() : QByteArray(kControl).replace(from, to);
        writeFile(control, text);
        writeFile(package + "/CLIENT_DATA/setup.veskscript", "Message \"setup\"\n");
        QTemporaryDir tmp;
        QProcessEnvironment env;
        // TMPDIR points at a fresh folder so any failure report the run writes there can be
        // counted below.
        env.insert("TMPDIR", tmp.path());
        const RunResult r =
            runWorkbench({"--no-gui", "--path=" + package, "--build=add"}, home.path(), 30000, env);
        // 10 is the exit code of a control file that does not load.
        QCOMPARE(r.exitCode, 10);
        QVERIFY2(r.err.contains(control + ": " + reason), qPrintable(r.err));
        QVERIFY(!r.out.contains("An unhandled exception occurred"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList()); // no failure report
        // The file is still byte for byte what was written, and VESK holds nothing else, hidden
        // files included.
        QCOMPARE(readFile(control).toUtf8(), text);
        QCOMPARE(QDir(package + "/VESK").entryList(QDir::Files | QDir::Hidden), QStringList{"control"});
    }
};

QTEST_GUILESS_MAIN(TestConsoleLoad)
#include "tst_consoleload.moc"
