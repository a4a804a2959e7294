// --check and --check-all of the real workbench executable in console mode (offline: the
// server's port is closed), with HOME in a temporary folder.
#include "packagecheck.h"
#include "processing/queryjobs.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <optional>

// Instrumented builds are several times slower: there only the ratio counts.
#if defined(__SANITIZE_ADDRESS__)
#define KYT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// KYT_SANITIZED covers both the GCC macro and Clang's __has_feature test. It is used only to skip
// the absolute time limit in twoHundredPackages.
#define KYT_SANITIZED 1
#endif
#endif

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

// Creates missing parent folders first. QVERIFY returns only from this helper, so the calling test
// goes on after a failed open, with the failure already recorded. The QFile closes when the
// function returns, before the workbench reads the file.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// What a JUnit XML report holds, read with an XML parser; error names what the schema requires
// and the report lacks.
struct JUnit {
    // Holds the first missing attribute found. A wrong root element or a parser error replaces
    // that text.
    QString error;
    QStringList suites;
    QStringList cases;   // "suite/case"
    QStringList failed;  // cases with a failure
    QStringList skipped; // cases skipped
};

JUnit readJUnit(const QString& text) {
    JUnit r;
    QXmlStreamReader xml(text);
    QString suite;
    QString testcase;
    // Checks the current start element. The isEmpty test keeps only the first missing attribute of
    // the whole document.
    const auto require = [&r, &xml](const QStringList& names) {
        for (const QString& n : names) {
            if (!xml.attributes().hasAttribute(n) && r.error.isEmpty())
                r.error = xml.name().toString() + " without the attribute " + n;
        }
    };
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Only the first start element is checked against the required root "testsuites".
        if (root && name != "testsuites")
            r.error = "the root element is " + name;
        root = false;
        if (name == "testsuites") {
            require({"tests", "failures", "errors"});
        } else if (name == "testsuite") {
            require(
                {"name", "tests", "failures", "errors", "time", "timestamp", "hostname", "id", "package"});
            // The suite name is kept so that the test cases after it are recorded as "suite/case".
            suite = xml.attributes().value("name").toString();
            r.suites << suite;
        } else if (name == "testcase") {
            require({"name", "classname", "time"});
            testcase = suite + '/' + xml.attributes().value("name").toString();
            r.cases << testcase;
        } else if (name == "failure") {
            require({"message", "type"});
            // failure and skipped are nested inside a testcase, so they belong to the most recent
            // testcase name.
            r.failed << testcase;
        } else if (name == "skipped") {
            r.skipped << testcase;
        }
    }
    // A malformed document replaces any schema message with the parser's error.
    if (xml.hasError())
        r.error = xml.errorString();
    return r;
}

} // namespace

class TestCheckConsole : public QObject {
    Q_OBJECT

    TempHome* m_home = nullptr;
    QTemporaryDir* m_dev = nullptr;
    QString m_package;

    // Every run through this helper is in console mode on the broken package, with HOME set to the
    // temporary home.
    RunResult workbench(const QStringList& args) {
        return runWorkbench(QStringList{"--no-gui", "--path=" + m_package} + args, m_home->path());
    }

private slots:
    // Fails the whole run at once, printing the expected executable path, if the workbench binary
    // is absent.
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
        // The rows run the check alone and combined with a build in either order. Every row must
        // stop before anything is built.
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
        // Exit code 60 means the check found a failing finding.
        QCOMPARE(r.exitCode, 60);
        // Text report: one line per finding as "SEVERITY code: message (file:line)", then the
        // summary. The NOTE is not counted in the error and warning totals.
        QCOMPARE(r.out,
                 QStringLiteral(
                     "ERROR missing-subscript: The sub statement names \"parts/missing.veskscript\", which "
                     "is not in CLIENT_DATA. (CLIENT_DATA/setup.veskscript:2)\n"
                     "NOTE server-check-skipped: Offline: dependencies and versions were not checked "
                     "against the server.\n"
                     "1 errors, 0 warnings\n"));
        // Nothing was built: the package file, the control file and the folder are as before.
        QCOMPARE(readFile(m_package + "/VESK/control").toUtf8(), control);
        // Only files are listed, so this shows that no new package file was written next to the
        // old one.
        QCOMPARE(QDir(m_package).entryList(QDir::Files), QStringList{"brokenpak_1.0-1.vesk"});
        QCOMPARE(QDir(m_package + "/VESK").entryList(QDir::Files), QStringList{"control"});
        // Standard error holds the log. A logged build command line would mean the build started
        // despite the error.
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
            // Rebuilds each text line from the JSON fields: upper-case severity, code, message,
            // and the place from "where" in parentheses when it is not empty.
            QString line = o.value("severity").toString().toUpper() + ' ' + o.value("code").toString() +
                           ": " + o.value("message").toString();
            if (!o.value("where").toString().isEmpty())
                line += " (" + o.value("where").toString() + ')';
            lines << line;
        }
        QStringList expected = text.out.split('\n', Qt::SkipEmptyParts);
        // The JSON array has no summary entry, so the text's last line is dropped before
        // comparing.
        expected.removeLast(); // the summary line
        QCOMPARE(lines, expected);
        const QJsonObject first = doc.array().first().toObject();
        // Besides "where", each JSON finding carries the place split into separate file and line
        // fields.
        QCOMPARE(first.value("file").toString(), QStringLiteral("CLIENT_DATA/setup.veskscript"));
        QCOMPARE(first.value("line").toInt(), 2);
    }

    void cleanPackagePasses() {
        // Creating the missing sub script leaves no errors, so the check exits with 0.
        writeFile(m_package + "/CLIENT_DATA/parts/missing.veskscript", "Message \"here now\"\n");
        const RunResult r = workbench({"--check"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith("\n0 errors, 0 warnings\n"), qPrintable(r.out));
        // --quiet silences progress and messages, not the report that was asked for.
        const RunResult quiet = runWorkbench({"--quiet", "--path=" + m_package, "--check"}, m_home->path());
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.out, r.out);
        QCOMPARE(quiet.err, QString());
    }

    void quietStillFails() {
        const RunResult r = runWorkbench({"--quiet", "--path=" + m_package, "--check"}, m_home->path());
        // --quiet does not change the exit code of a failing check.
        QCOMPARE(r.exitCode, 60);
        QVERIFY2(r.out.startsWith("ERROR missing-subscript: ") && r.out.endsWith("\n1 errors, 0 warnings\n"),
                 qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    // The manual's CI example: `-q --check --check-format=json > findings.json` (and JUnit): standard
    // output is the report and nothing else, read with the program's own JSON reader and an XML
    // parser that checks what the JUnit schema requires.
    void quietMachineReports() {
        const RunResult json =
            runWorkbench({"-q", "--path=" + m_package, "--check", "--check-format=json"}, m_home->path());
        QCOMPARE(json.exitCode, 60);
        QCOMPARE(json.err, QString());
        // parseJsonObjects returns an empty optional when the output is not a JSON list of
        // objects. The two findings are the missing-subscript error and the offline note.
        const std::optional<kyt::JsonObjectList> findings = kyt::queryjobs::parseJsonObjects(json.out);
        QVERIFY2(findings, qPrintable(json.out));
        QCOMPARE(findings->size(), 2);
        QCOMPARE(findings->first().value("code").toString(), QStringLiteral("missing-subscript"));

        const RunResult junit =
            runWorkbench({"-q", "--path=" + m_package, "--check", "--check-format=junit"}, m_home->path());
        QCOMPARE(junit.exitCode, 60);
        QCOMPARE(junit.err, QString());
        const JUnit report = readJUnit(junit.out);
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error + "\n" + junit.out));
        QCOMPARE(report.suites, QStringList{"brokenpak"});
        QCOMPARE(report.failed, QStringList{"brokenpak/missing-subscript"});
        // Checks that did not fail also appear as test cases: unknown-dependency is marked skipped
        // and invalid-product-id is listed.
        QVERIFY(report.skipped.contains("brokenpak/unknown-dependency"));
        QVERIFY(report.cases.contains("brokenpak/invalid-product-id"));
    }

    // A value the control file reader refuses is a finding (code, line, reason), exit code 60, and
    // JSON stays JSON; before, it was a failure report on standard output.
    void refusedValueIsAFinding_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");
        // Each row gives a text to replace in kControl, its replacement, the expected finding code
        // and the line number of the replacement in the control file.
        QTest::newRow("type server") << "type: localboot"
                                     << "type: server"
                                     << "rejected-value" << 7;
        QTest::newRow("empty id") << "id: brokenpak"
                                  << "id:"
                                  << "invalid-product-id" << 8;
        QTest::newRow("priority high") << "priority: 0"
                                       << "priority: high"
                                       << "rejected-value" << 13;
        QTest::newRow("bool default maybe")
            << "[Changelog]"
            << "[ProductProperty]\ntype: bool\nname: silent\ndescription: d\ndefault: maybe\n\n[Changelog]"
            << "bool-default" << 28;
    }
    void refusedValueIsAFinding() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, code);
        QFETCH(int, line);
        // QString::replace changes every occurrence, and each "from" text occurs exactly once in
        // kControl.
        writeFile(m_package + "/VESK/control", QString::fromUtf8(kControl).replace(from, to).toUtf8());
        // --build=rebuild is added to show that the refused value stops the run before a build, as
        // checked at the end.
        const RunResult r = workbench({"--check", "--check-format=json", "--build=rebuild"});
        QCOMPARE(r.exitCode, 60);
        QVERIFY2(!r.out.contains("unhandled exception") && !r.err.contains("unhandled exception"),
                 qPrintable(r.out));
        const std::optional<kyt::JsonObjectList> findings = kyt::queryjobs::parseJsonObjects(r.out);
        // Exactly one finding is expected, the refused value; output that is not JSON fails here.
        QVERIFY2(findings && findings->size() == 1, qPrintable(r.out));
        const QJsonObject f = findings->first();
        QCOMPARE(f.value("code").toString(), code);
        QCOMPARE(f.value("severity").toString(), QStringLiteral("error"));
        QCOMPARE(f.value("file").toString(), QStringLiteral("VESK/control"));
        QCOMPARE(f.value("line").toInt(), line);
        QVERIFY(!r.err.contains("Command line: build"));
    }

    void latin1ControlFileNamesLineAndByte() {
        writeFile(m_package + "/VESK/control",
                  QByteArray(kControl).replace("description: A package", "description: Paket f\xfc"
                                                                         "r Tests"));
        const RunResult check = workbench({"--check"});
        QCOMPARE(check.exitCode, 60);
        QVERIFY2(check.out.startsWith(
                     "ERROR unreadable-control-file: The control file is not UTF-8: line 10 holds "
                     "the byte 0xFC"),
                 qPrintable(check.out));
        // Without --check the load fails as before, and the log names the place.
        const RunResult load = workbench({"--build=rebuild"});
        // Without --check the load failure ends the run with exit code 10, and the place is
        // written to the log on standard error.
        QCOMPARE(load.exitCode, 10);
        QVERIFY2(load.err.contains("line 10 holds the byte 0xFC"), qPrintable(load.err));
    }

    void failOnWarning() {
        writeFile(m_package + "/CLIENT_DATA/parts/missing.veskscript", "Message \"here now\"\n");
        writeFile(m_package + "/CLIENT_DATA/old.veskscript", "Message \"old\"\n");
        // old.veskscript is referenced by no script and yields a warning, which fails the run only
        // with --fail-on=warning.
        QCOMPARE(workbench({"--check"}).exitCode, 0);
        QCOMPARE(workbench({"--check", "--fail-on=warning"}).exitCode, 60);
        // An override line names a code and a file, with the reason after "#". The overridden
        // finding is shown as OVERRIDDEN with that reason and no longer fails the run.
        writeFile(m_package + "/check-overrides",
                  "unreferenced-script CLIENT_DATA/old.veskscript # template\n");
        const RunResult r = workbench({"--check", "--fail-on=warning"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("OVERRIDDEN unreferenced-script: ") &&
                     r.out.contains("overridden: template]"),
                 qPrintable(r.out));
    }

    void explain() {
        const RunResult r = runWorkbench({"--explain", "unreferenced-script"}, m_home->path());
        QCOMPARE(r.exitCode, 0);
        // The console output must match packagecheck::explain for the same code exactly.
        QCOMPARE(r.out, kyt::packagecheck::explain("unreferenced-script"));
        QVERIFY(r.out.contains("Why:") && r.out.contains("Fix:"));
        const RunResult unknown = runWorkbench({"--explain", "no-such-code"}, m_home->path());
        // An unknown code exits with 2 and names the code on standard error.
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.err.contains("unknown code 'no-such-code'"));
    }

    // --check-all: every package folder of a folder in one run, one report, exit code 60 when any
    // package fails; folders without VESK are no packages.
    void wholeWorkbench() {
        const QString dev = m_dev->path();
        // cleanpak is a copy of the template whose setup script has no sub statement. notes has no
        // VESK folder and must be ignored.
        writeFile(dev + "/cleanpak/VESK/control", QByteArray(kControl).replace("brokenpak", "cleanpak"));
        writeFile(dev + "/cleanpak/CLIENT_DATA/setup.veskscript", "Message \"setup\"\n");
        writeFile(dev + "/notes/readme.txt", "no package");
        const RunResult text = runWorkbench({"--check-all=" + dev}, m_home->path());
        QCOMPARE(text.exitCode, 60);
        // Each package section starts with "== name (folder) ==". brokenpak is listed first, ahead
        // of cleanpak.
        QVERIFY2(text.out.startsWith("== brokenpak (" + m_package + ") ==\nERROR missing-subscript: "),
                 qPrintable(text.out));
        QVERIFY2(text.out.contains("== cleanpak (" + dev + "/cleanpak) ==\nNOTE server-check-skipped: "),
                 qPrintable(text.out));
        // The summary counts all packages and those with errors, then the total errors and
        // warnings.
        QVERIFY2(text.out.endsWith("\n2 packages, 1 with errors: 1 errors, 0 warnings in all\n"),
                 qPrintable(text.out));
        QVERIFY(!text.out.contains("notes"));

        const RunResult json =
            runWorkbench({"-q", "--check-all", dev, "--check-format=json"}, m_home->path());
        QCOMPARE(json.exitCode, 60);
        const std::optional<kyt::JsonObjectList> packages = kyt::queryjobs::parseJsonObjects(json.out);
        QVERIFY2(packages, qPrintable(json.out));
        QCOMPARE(packages->size(), 2);
        // In JSON, --check-all gives one object per package, with package, folder, the error count
        // and that package's findings.
        QCOMPARE(packages->at(0).value("package").toString(), QStringLiteral("brokenpak"));
        QCOMPARE(packages->at(0).value("errors").toInt(), 1);
        QCOMPARE(packages->at(0).value("findings").toArray().size(), 2);
        QCOMPARE(packages->at(1).value("folder").toString(), dev + "/cleanpak");
        QCOMPARE(packages->at(1).value("errors").toInt(), 0);

        const RunResult junit =
            runWorkbench({"-q", "--check-all=" + dev, "--check-format=junit"}, m_home->path());
        const JUnit report = readJUnit(junit.out);
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        // JUnit gets one suite per package, and only brokenpak's error is a failure.
        QCOMPARE(report.suites, (QStringList{"brokenpak", "cleanpak"}));
        QCOMPARE(report.failed, QStringList{"brokenpak/missing-subscript"});

        // The development folder of the settings is the default.
        m_home->writeConfig(
            QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n[package]\ndev_dir = %2\n")
                .arg(closedPort())
                .arg(dev));
        // With brokenpak removed, only cleanpak remains, so the default run passes with one
        // package.
        QDir(m_package).removeRecursively();
        const RunResult byDefault = runWorkbench({"--check-all"}, m_home->path());
        QCOMPARE(byDefault.exitCode, 0);
        QVERIFY2(byDefault.out.endsWith("\n1 packages, 0 with errors: 0 errors, 0 warnings in all\n"),
                 qPrintable(byDefault.out));
        // --check-all together with --path is refused with exit code 2.
        QCOMPARE(runWorkbench({"--check-all", "--path=x"}, m_home->path()).exitCode, 2);
    }

    // 200 packages in one run without a server: under 2 s, and the ratio to checking one package
    // (both whole runs of the program) is reported.
    void twoHundredPackages() {
        QTemporaryDir dev;
        for (int i = 0; i < 200; ++i) {
            // Zero-padded names pak000 to pak199, so "pak000" below exists. Each package's sub
            // target is present, so all 200 are clean.
            const QString name = QStringLiteral("pak%1").arg(i, 3, 10, QLatin1Char('0'));
            writeFile(dev.filePath(name + "/VESK/control"),
                      QByteArray(kControl).replace("brokenpak", name.toUtf8()));
            writeFile(dev.filePath(name + "/CLIENT_DATA/setup.veskscript"),
                      "Message \"setup\"\nsub \"%ScriptPath%\\part.veskscript\"\n");
            writeFile(dev.filePath(name + "/CLIENT_DATA/part.veskscript"), "Message \"part\"\n");
            writeFile(dev.filePath(name + "/CLIENT_DATA/files/setup.msi"), "MSI");
        }
        const RunResult one =
            runWorkbench({"-q", "--path=" + dev.filePath("pak000"), "--check"}, m_home->path());
        QCOMPARE(one.exitCode, 0);
        const RunResult all = runWorkbench({"-q", "--check-all=" + dev.path()}, m_home->path());
        QCOMPARE(all.exitCode, 0);
        QVERIFY(all.out.endsWith("\n200 packages, 0 with errors: 0 errors, 0 warnings in all\n"));
        // max with 1 keeps the ratio finite when the single-package run reports 0 ms.
        qInfo("200 packages: %lld ms; one package: %lld ms; ratio %.1f", all.elapsedMs, one.elapsedMs,
              double(all.elapsedMs) / double(std::max<qint64>(1, one.elapsedMs)));
#ifndef KYT_SANITIZED
        // The absolute 2-second limit applies only to builds without the address sanitizer.
        QVERIFY2(all.elapsedMs < 2000, qPrintable(QString::number(all.elapsedMs)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestCheckConsole)
#include "tst_checkconsole.moc"
