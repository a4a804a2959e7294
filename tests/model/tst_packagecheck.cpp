// The package check: one small package per finding code, built from a clean package by one
// change, must give exactly that finding (severity, code, location); the clean package none.
#include "datadefinition.h"
#include "modelenv.h"
#include "packagecheck.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kyt;

// Instrumented builds are several times slower: there only the ratio to the baseline counts.
#if defined(__SANITIZE_ADDRESS__)
#define KYT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set when either GCC's __SANITIZE_ADDRESS__ or clang's __has_feature(address_sanitizer) reports
// AddressSanitizer; largePackage then keeps only its ratio limit.
#define KYT_SANITIZED 1
#endif
#endif

namespace {

const char* const kControl = R"([Package]
version: 1
depends:
incremental: False

[Product]
type: localboot
id: pkg
name: pkg
description: A package
advice:
version: 1.0
priority: 0
licenseRequired: False
productClasses:
setupScript: setup.veskscript
uninstallScript: uninstall.veskscript
updateScript:
alwaysScript:
onceScript:
customScript:
userLoginScript:

[ProductDependency]
action: setup
requiredProduct: javavm
requiredStatus: installed
requirementType: before
%DEPENDENCIES%
[ProductProperty]
type: unicode
name: language
multivalue: False
editable: False
description: UI language
values: ["de", "en"]
default: ["de"]

[ProductProperty]
type: bool
name: reboot
description: Reboot afterwards
default: False
%PROPERTIES%
[Changelog]
pkg (1.0-1) stable; urgency=low

  * First release

 -- Package Maintainer <maintainer@example.org>  Mon, 27 Apr 2015 12:33:04 +0000
)";

// A package folder on disk: the control text and the files below the folder.
struct Package {
    // The folder is removed when the Package is destroyed, so findings must be read before that.
    QTemporaryDir dir;
    // Holds the markers until write(), so addDependency and addProperty can still insert sections.
    QString control = QString::fromUtf8(kControl);
    // Relative path to content; these files alone make the clean package. sub1 names its library
    // "Lib\MyLib.veskinc" while the file is "lib/mylib.veskinc", so the clean package already
    // holds a reference in another case than the file.
    QMap<QString, QByteArray> files = {
        {QStringLiteral("CLIENT_DATA/setup.veskscript"),
         "Message \"setup\"\nsub \"%ScriptPath%\\sub1.veskscript\"\n"
         "include_append \"%ScriptDrive%\\lib\\helpers.veskinc\"\n"},
        {QStringLiteral("CLIENT_DATA/sub1.veskscript"),
         "Comment \"part\"\nimportlib \"Lib\\MyLib.veskinc\"\n"},
        {QStringLiteral("CLIENT_DATA/lib/mylib.veskinc"), "Comment \"library\"\n"},
        {QStringLiteral("CLIENT_DATA/uninstall.veskscript"), "Message \"bye\"\n"},
        {QStringLiteral("CLIENT_DATA/files/payload.msi"), "MSI"},
    };
    // Run after the files are written (links, modes, times).
    std::function<void(const QString& folder)> after;

    QString path(const QString& relative) const { return dir.filePath(relative); }
    // Removes the markers, stores the control text as VESK/control in files, creates each folder,
    // writes each file and only then calls after.
    void write() {
        QString text = control;
        text.replace(QStringLiteral("%DEPENDENCIES%"), QString())
            .replace(QStringLiteral("%PROPERTIES%"), QString());
        // The control text goes through files, so readerFailures can take the exact written bytes
        // back from the map.
        files.insert(QStringLiteral("VESK/control"), text.toUtf8());
        // Each QFile closes at the end of its pass, so all content is on disk before after runs.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QDir().mkpath(QFileInfo(path(it.key())).absolutePath());
            QFile f(path(it.key()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        // Runs last because writing sets the file times to now and resets what after would change
        // before it.
        if (after)
            after(dir.path());
    }
    // Inserts a whole section before the marker and keeps the marker behind it, so later calls
    // append in call order; each added section follows an empty line.
    void addDependency(const QString& block) {
        control.replace(QStringLiteral("%DEPENDENCIES%"),
                        QStringLiteral("\n[ProductDependency]\n") + block + QStringLiteral("%DEPENDENCIES%"));
    }
    // Works as addDependency for property sections, which therefore come after the two existing
    // properties, as index 2 and on.
    void addProperty(const QString& block) {
        control.replace(QStringLiteral("%PROPERTIES%"),
                        QStringLiteral("\n[ProductProperty]\n") + block + QStringLiteral("%PROPERTIES%"));
    }
};

// One product per row with id, productVersion and packageVersion; a missing entry in a row becomes
// an empty string.
JsonObjectList serverProducts(const QList<QStringList>& rows) {
    JsonObjectList list;
    for (const QStringList& r : rows)
        list << QJsonObject{{QStringLiteral("id"), r.value(0)},
                            {QStringLiteral("productVersion"), r.value(1)},
                            {QStringLiteral("packageVersion"), r.value(2)}};
    return list;
}

// The server knows javavm and pkg; the entry of pkg with the older product version 0.9 and the
// higher package version 7 gives no downgrade, since the clean package checks without findings
// against this list.
const JsonObjectList kServerKnowsAll =
    serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.0", "1"}, {"pkg", "0.9", "7"}});

// name becomes the data row, change turns the clean package into the bad one, server is passed to
// the check, and the single finding must have code, severity and location.
struct Case {
    const char* name;
    std::function<void(Package&)> change;
    JsonObjectList server;
    const char* code;
    CheckSeverity severity;
    CheckLocation where;
};

// stat first confirms the file exists; then both the access time (first element) and the
// modification time (second) are set to when seconds with no fraction.
void setTime(const QString& file, time_t when) {
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0);
}

// Built once and returned by reference, so oneFindingPerCode_data and oneFindingPerCode see the
// same cases at the same indexes.
const QList<Case>& cases() {
    using S = CheckSeverity;
    using L = CheckLocation;
    static const QList<Case> list = {
        {"script field names a missing file",
         [](Package& p) { p.control.replace("onceScript:\n", "onceScript: once.veskscript\n"); },
         kServerKnowsAll, "missing-script", S::Error, L::atField("onceScript").inControlFile(20)},
        // Files that exist, but outside CLIENT_DATA, are not what the server's client runs.
        {"sub statement names a script in the package's root",
         [](Package& p) {
             p.files["root.veskscript"] = "Message \"not packed\"\n";
             p.files["CLIENT_DATA/sub1.veskscript"] += "\nsub \"..\\root.veskscript\"\n";
         },
         kServerKnowsAll, "missing-subscript", S::Error, L::atFile("CLIENT_DATA/sub1.veskscript", 4)},
        {"sub-script of a sub-script missing",
         [](Package& p) { p.files["CLIENT_DATA/sub1.veskscript"] += "\ninclude_insert \"gone.veskinc\"\n"; },
         kServerKnowsAll, "missing-subscript", S::Error, L::atFile("CLIENT_DATA/sub1.veskscript", 4)},
        {"fixed property with a default outside its values",
         [](Package& p) { p.control.replace("default: [\"de\"]", "default: [\"fr\"]"); }, kServerKnowsAll,
         "default-not-in-values", S::Error, L::atProperty(0, "language").inControlFile(37)},
        {"single-value property with two defaults",
         [](Package& p) { p.control.replace("default: [\"de\"]", "default: [\"de\", \"en\"]"); },
         kServerKnowsAll, "multiple-defaults", S::Error, L::atProperty(0, "language").inControlFile(37)},
        // The default read before the type: the reader cannot know yet that it must be a truth value.
        {"bool property with a default that is no truth value",
         [](Package& p) { p.addProperty("name: silent\ndefault: [\"yes\"]\ntype: bool\n"); }, kServerKnowsAll,
         "bool-default", S::Error, L::atProperty(2, "silent").inControlFile(47)},
        {"property defined twice",
         [](Package& p) {
             p.addProperty("type: unicode\nname: language\nmultivalue: False\neditable: True\ndescription: "
                           "again\nvalues: []\ndefault: []\n");
         },
         kServerKnowsAll, "duplicate-property", S::Error, L::atProperty(2, "language").inControlFile(47)},
        {"dependency on the product itself",
         [](Package& p) {
             p.addDependency("action: setup\nrequiredProduct: pkg\nrequiredStatus: installed\n");
         },
         serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.0", "1"}}), "self-dependency", S::Error,
         L::atDependency(1, "pkg").inControlFile(32)},
        {"same dependency twice",
         [](Package& p) {
             // Same product and action as the first section but another requirement type: an
             // error, unlike the byte-for-byte repeat further down, which is only a warning.
             p.addDependency("action: setup\nrequiredProduct: javavm\nrequiredStatus: "
                             "installed\nrequirementType: after\n");
         },
         kServerKnowsAll, "duplicate-dependency", S::Error, L::atDependency(1, "javavm").inControlFile(32)},
        {"file without any read permission",
         [](Package& p) {
             // Mode 0 is set after writing, since the file could not be written with it.
             p.after = [](const QString& f) {
                 QVERIFY(::chmod(QFile::encodeName(f + "/CLIENT_DATA/files/payload.msi").constData(), 0) ==
                         0);
             };
         },
         kServerKnowsAll, "unreadable-file", S::Error, L::atFile("CLIENT_DATA/files/payload.msi")},
        {"dangling symbolic link",
         [](Package& p) {
             p.after = [](const QString& f) {
                 // The link target is never created, so the link points nowhere.
                 QVERIFY(QFile::link(f + "/CLIENT_DATA/nowhere", f + "/CLIENT_DATA/files/link"));
             };
         },
         kServerKnowsAll, "dangling-link", S::Error, L::atFile("CLIENT_DATA/files/link")},
        {"newest changelog entry of another version",
         [](Package& p) { p.control.replace("pkg (1.0-1) stable", "pkg (0.9-1) stable"); }, kServerKnowsAll,
         "changelog-version", S::Warning, L::atField("changelog").inControlFile(46)},
        {"package file older than the control file",
         [](Package& p) {
             // The package file is written like the others and then set to an old time, while the
             // control file keeps the time of writing and is newer.
             p.files["pkg_1.0-1.vesk"] = "old";
             p.after = [](const QString& f) {
                 setTime(f + "/pkg_1.0-1.vesk", 1000000000);
             };
         },
         kServerKnowsAll, "stale-package-file", S::Warning, L::atFile("pkg_1.0-1.vesk")},
        {"file name with a blank", [](Package& p) { p.files["CLIENT_DATA/files/my setup.msi"] = "MSI"; },
         kServerKnowsAll, "bad-file-name", S::Warning, L::atFile("CLIENT_DATA/files/my setup.msi")},
        {"script nobody names",
         [](Package& p) { p.files["CLIENT_DATA/old.veskscript"] = "Message \"old\"\n"; }, kServerKnowsAll,
         "unreferenced-script", S::Warning, L::atFile("CLIENT_DATA/old.veskscript")},
        {"dependency on a product the server does not know", [](Package&) {},
         serverProducts({{"pkg", "1.0", "1"}}), "unknown-dependency", S::Error,
         L::atDependency(0, "javavm").inControlFile(26)},
        {"server has a newer package version", [](Package&) {},
         serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.0", "2"}}), "downgrade", S::Warning,
         L::atField("productVersion").inControlFile(12)},
        {"server has a newer product version", [](Package&) {},
         serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.10", "1"}}), "downgrade", S::Warning,
         L::atField("productVersion").inControlFile(12)},
        // What the server's own validation refuses: the build would fail on the server.
        {"product id with capitals", [](Package& p) { p.control.replace("id: pkg\n", "id: Kyt-Demo\n"); },
         kServerKnowsAll, "invalid-product-id", S::Error, L::atField("productId").inControlFile(8)},
        // Also no changelog warning: the header's version is found behind an id with a blank.
        {"product id with a blank",
         [](Package& p) {
             // The changelog header is changed too, so that only the id gives a finding.
             p.control.replace("id: pkg\n", "id: kyt demo\n").replace("pkg (1.0-1)", "kyt demo (1.0-1)");
         },
         kServerKnowsAll, "invalid-product-id", S::Error, L::atField("productId").inControlFile(8)},
        {"product id of 200 characters",
         [](Package& p) { p.control.replace("id: pkg\n", "id: " + QString(200, 'k') + "\n"); },
         kServerKnowsAll, "invalid-product-id", S::Error, L::atField("productId").inControlFile(8)},
        {"required product with capitals",
         [](Package& p) {
             p.addDependency("action: setup\nrequiredProduct: Demo-Tools\nrequiredStatus: installed\n");
         },
         serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.0", "1"}, {"demo-tools", "1.0", "1"}}),
         "invalid-product-id", S::Error, L::atDependency(1, "Demo-Tools").inControlFile(32)},
        {"product version with a hyphen",
         [](Package& p) {
             // The changelog header follows the new version, so only the invalid version is
             // reported.
             p.control.replace("version: 1.0\n", "version: 1.0-beta\n")
                 .replace("pkg (1.0-1)", "pkg (1.0-beta-1)");
         },
         kServerKnowsAll, "invalid-version", S::Error, L::atField("productVersion").inControlFile(12)},
        {"package version with an underscore",
         [](Package& p) {
             // Replacing "version: 1\ndepends" hits only the package version, not the "version:
             // 1.0" line of the product.
             p.control.replace("version: 1\ndepends", "version: 1_0\ndepends")
                 .replace("pkg (1.0-1)", "pkg (1.0-1_0)");
         },
         kServerKnowsAll, "invalid-version", S::Error, L::atField("packageVersion").inControlFile(2)},
        {"property name with a blank",
         [](Package& p) {
             p.addProperty("type: unicode\nname: my prop\nmultivalue: False\neditable: True\ndescription: "
                           "d\nvalues: []\ndefault: []\n");
         },
         kServerKnowsAll, "invalid-property-name", S::Error, L::atProperty(2, "my prop").inControlFile(47)},
        {"reference through a run-time variable",
         [](Package& p) { p.files["CLIENT_DATA/sub1.veskscript"] += "\nSub \"$Dir$\\part.veskscript\"\n"; },
         kServerKnowsAll, "reference-not-checked", S::Note, L::atFile("CLIENT_DATA/sub1.veskscript", 4)},
        // The reader drops the repeated section without a word: a warning with both lines.
        {"dependency section repeated byte for byte",
         [](Package& p) {
             p.addDependency("action: setup\nrequiredProduct: javavm\nrequiredStatus: installed\n"
                             "requirementType: before\n");
         },
         kServerKnowsAll, "duplicate-dependency", S::Warning, L::atDependency(0, "javavm").inControlFile(30)},
        {"payload file newer than the package file",
         [](Package& p) {
             p.files["pkg_1.0-1.vesk"] = "built";
             p.after = [](const QString& f) {
                 // First every file gets the oldest time, then the package file a later one and
                 // the payload the latest; in this order only the payload is newer than the
                 // package file, and the control file is older than both.
                 QDirIterator it(f, QDir::Files, QDirIterator::Subdirectories);
                 while (it.hasNext())
                     setTime(it.next(), 1000000000);
                 setTime(f + "/pkg_1.0-1.vesk", 1100000000);
                 setTime(f + "/CLIENT_DATA/files/payload.msi", 1200000000);
             };
         },
         kServerKnowsAll, "stale-package-file", S::Warning, L::atFile("pkg_1.0-1.vesk")},
    };
    return list;
}

// One line per finding as "SEVERITY code @ where: message", so a failed comparison shows every
// finding in full.
QStringList describe(const CheckFindings& findings) {
    QStringList out;
    for (const CheckFinding& f : findings)
        out << packagecheck::severityName(f.severity) + QLatin1Char(' ') + f.code + QStringLiteral(" @ ") +
                   f.where.text() + QStringLiteral(": ") + f.message;
    return out;
}

} // namespace

class TestPackageCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ModelEnv> m_env;

    // Writes the package, reads its control file and runs the check; std::nullopt means no server
    // list, so no comparison with the server is made.
    CheckFindings check(Package& p, const std::optional<JsonObjectList>& server) {
        p.write();
        ControlFileData data;
        data.load_data(p.dir.path());
        return packagecheck::run(data, p.dir.path(), server);
    }

private slots:
    // Each test function gets a new environment, which cleanup() removes.
    void init() { m_env = std::make_unique<test::ModelEnv>(); }
    void cleanup() { m_env.reset(); }

    void cleanPackageHasNoFinding() {
        Package p;
        // The clean package must give nothing both with the server list and without one.
        QCOMPARE(describe(check(p, kServerKnowsAll)), QStringList());
        QCOMPARE(describe(check(p, std::nullopt)), QStringList());
    }

    void oneFindingPerCode_data() {
        QTest::addColumn<int>("index");
        // The row name is the case's name, the data only its index into cases().
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void oneFindingPerCode() {
        QFETCH(int, index);
        const Case& c = cases().at(index);
        Package p;
        c.change(p);
        const CheckFindings findings = check(p, c.server);
        // Exactly one finding: the change must not trigger a second code.
        QCOMPARE(findings.size(), 1);
        const CheckFinding& f = findings.first();
        QCOMPARE(f.code, QString::fromLatin1(c.code));
        QCOMPARE(packagecheck::severityName(f.severity), packagecheck::severityName(c.severity));
        // The location is compared as text for a readable failure message and with == as well.
        QCOMPARE(f.where.text(), c.where.text());
        QVERIFY(f.where == c.where);
        QVERIFY(!f.message.isEmpty());
        // Every code the check reports is listed (the manual's list is made from it), with this
        // severity or a graver one (a repeated section is milder than a conflicting one).
        const auto& codes = packagecheck::codes();
        QVERIFY(std::any_of(codes.begin(), codes.end(), [&](const auto& e) {
            return e.first == f.code && static_cast<int>(e.second) <= static_cast<int>(f.severity);
        }));
    }

    // Statements that end nowhere (a cycle) or point outside (a library of the client) and
    // references in another case than the file are no findings.
    void scriptReferencesThatAreFine() {
        Package p;
        // A cycle through two scripts, a statement without quotes in another case than the file, a
        // library under a helper path variable and a library named in another case than its file.
        p.files["CLIENT_DATA/sub1.veskscript"] = "sub \"cycle.veskscript\"\nSUB Cycle.VeskScript\nimportlib "
                                                 "\"%VeskScriptHelperPath%\\lib\\x.py\"\n"
                                                 "importlib \"Lib\\MyLib.veskinc\"\n";
        p.files["CLIENT_DATA/cycle.veskscript"] = "sub \"sub1.veskscript\"\n";
        // A library folder linked into CLIENT_DATA (the walk does not follow the link).
        p.files["shared/linked.veskinc"] = "Comment \"shared\"\n";
        // The include goes through the link shared-lib, created by after, into the folder shared
        // outside CLIENT_DATA.
        p.files["CLIENT_DATA/uninstall.veskscript"] += "include_append \"shared-lib\\linked.veskinc\"\n";
        p.after = [](const QString& f) {
            QVERIFY(QFile::link(f + "/shared", f + "/CLIENT_DATA/shared-lib"));
        };
        QCOMPARE(describe(check(p, std::nullopt)), QStringList());
    }

    // A value the control file reader refuses is a finding with its code and line, not a
    // failure that escapes; so is a file that is not UTF-8.
    void readerFailures_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        // Each row: the text to replace, its replacement, the expected code, the line in the
        // control file and a part of the message.
        QTest::newRow("bool default maybe") << "default: False" << QByteArray("default: maybe")
                                            << "bool-default" << 43 << "\"maybe\", not True or False";
        QTest::newRow("empty id") << "id: pkg\n"
                                  << QByteArray("id: \n") << "invalid-product-id" << 8
                                  << "id cannot be empty";
        QTest::newRow("priority high")
            << "priority: 0" << QByteArray("priority: high") << "rejected-value" << 13 << "priority: high";
        QTest::newRow("multivalue yes") << "multivalue: False" << QByteArray("multivalue: yes")
                                        << "rejected-value" << 33 << "Multivalue must be True or False";
        QTest::newRow("type server") << "type: localboot" << QByteArray("type: server") << "rejected-value"
                                     << 7 << "type must be netboot or localboot";
        QTest::newRow("values not JSON") << "values: [\"de\", \"en\"]" << QByteArray("values: de, en")
                                         << "rejected-value" << 36 << "values: de, en";
        // The string literal is split after the byte 0xE4 because a following "c" would continue
        // the hex escape; the message must name that byte.
        QTest::newRow("Latin-1 byte") << "description: A package"
                                      << QByteArray("description: A p\xe4"
                                                    "ckage")
                                      << "unreadable-control-file" << 10 << "0xE4";
    }
    void readerFailures() {
        QFETCH(QString, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, code);
        QFETCH(int, line);
        QFETCH(QString, says);
        Package p;
        // The clean package is written first, then only the control file is overwritten with one
        // change.
        p.write();
        QByteArray control = p.files.value("VESK/control");
        // The original text must be present, so a row cannot pass by testing the unchanged file.
        QVERIFY(control.contains(from.toUtf8()));
        control.replace(from.toUtf8(), to);
        QFile f(p.path("VESK/control"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(control);
        f.close();
        ControlFileData data;
        // Starts as true, so the test shows that load sets it to false.
        bool loaded = true;
        // load turns the reader's refusal into a finding instead of letting it escape.
        const CheckFindings findings = packagecheck::load(data, p.dir.path(), &loaded);
        QVERIFY(!loaded);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().code, code);
        QCOMPARE(findings.first().severity, CheckSeverity::Error);
        QCOMPARE(findings.first().where, CheckLocation::atFile("VESK/control", line));
        QVERIFY2(findings.first().message.contains(says), qPrintable(findings.first().message));
    }

    void missingControlFile() {
        QTemporaryDir dir;
        // The VESK folder exists but holds no control file.
        QVERIFY(QDir(dir.path()).mkpath("VESK"));
        ControlFileData data;
        const CheckFindings findings = packagecheck::load(data, dir.path());
        QCOMPARE(describe(findings).size(), 1);
        QCOMPARE(findings.first().code, QStringLiteral("unreadable-control-file"));
    }

    // Forms the client reads that the script tree does not show: forward slashes, a blank or an
    // umlaut inside the quotes (also in a Latin-1 script), a comment after the statement. They
    // are followed (no unreferenced-script), and a missing file among them is found.
    void referenceForms() {
        Package p;
        // The umlaut name is in UTF-8 here, while latin.veskscript names its library with the
        // single byte 0xE4 and the file on disk has the UTF-8 name.
        p.files["CLIENT_DATA/setup.veskscript"] +=
            "sub \"%ScriptPath%/parts/fwd.veskscript\"\n"
            "Sub \"%ScriptPath%\\parts\\with blank.veskscript\"\n"
            "include_insert \"t\xc3\xa4il.veskinc\" ; the umlaut part\n"
            "sub latin.veskscript ; Windows editor\n";
        p.files["CLIENT_DATA/parts/fwd.veskscript"] = "Message \"fwd\"\n";
        p.files["CLIENT_DATA/parts/with blank.veskscript"] = "Message \"blank\"\n";
        p.files["CLIENT_DATA/t\xc3\xa4il.veskinc"] = "Message \"umlaut\"\n";
        p.files["CLIENT_DATA/latin.veskscript"] =
            "importlib \"l\xe4ib.veskinc\"\nsub \"gone/x.veskscript\"\n";
        p.files["CLIENT_DATA/l\xc3\xa4ib.veskinc"] = "Comment \"lib\"\n";
        QStringList found = describe(check(p, std::nullopt));
        // The first entry is the error, since errors come first; only the warnings after it are
        // sorted.
        std::sort(found.begin() + 1, found.end()); // the warnings come in the order of the folder walk
        QCOMPARE(found,
                 (QStringList{
                     "ERROR missing-subscript @ CLIENT_DATA/latin.veskscript:2: The sub statement names "
                     "\"gone/x.veskscript\", which is not in CLIENT_DATA.",
                     "WARNING bad-file-name @ CLIENT_DATA/l\u00e4ib.veskinc: The name \"l\u00e4ib.veskinc\" "
                     "holds blanks or characters outside A-Z, a-z, 0-9, \".\", \"_\" and \"-\": the "
                     "server's tools may mishandle it.",
                     "WARNING bad-file-name @ CLIENT_DATA/parts/with blank.veskscript: The name \"with "
                     "blank.veskscript\" holds blanks or characters outside A-Z, a-z, 0-9, \".\", \"_\" and "
                     "\"-\": the server's tools may mishandle it.",
                     "WARNING bad-file-name @ CLIENT_DATA/t\u00e4il.veskinc: The name \"t\u00e4il.veskinc\" "
                     "holds blanks or characters outside A-Z, a-z, 0-9, \".\", \"_\" and \"-\": the "
                     "server's tools may mishandle it."}));
    }

    // Rows are those the product data keeps; the control file's line tells which section.
    void locationsOfKeptRows() {
        Package p;
        const QString block =
            "action: setup\nrequiredProduct: %1\nrequiredStatus: installed\nrequirementType: before\n";
        // The kept rows are javavm, demo-tools and demo-gone, so demo-gone is "dependency 3" and
        // the repeat points to "dependency 1".
        p.addDependency(block.arg("javavm")); // the first section again
        p.addDependency(block.arg("demo-tools"));
        p.addDependency(block.arg("demo-gone"));
        const CheckFindings findings = check(
            p, serverProducts({{"javavm", "8.0", "3"}, {"pkg", "1.0", "1"}, {"demo-tools", "1.0", "1"}}));
        const QStringList lines = QString::fromUtf8(p.files.value("VESK/control")).split('\n');
        // Line numbers count from 1, hence + 1; with the three sections added, gone is 44 and
        // repeated is 30, where the second dependency header stands.
        const int gone = lines.indexOf("requiredProduct: demo-gone") + 1;
        const int repeated =
            lines.indexOf("[ProductDependency]", lines.indexOf("[ProductDependency]") + 1) + 1;
        QVERIFY(gone > 0 && repeated > 0);
        QCOMPARE(
            describe(findings),
            (QStringList{
                QString("ERROR unknown-dependency @ dependency 3 (demo-gone), VESK/control:%1: The config "
                        "server does not know the product \"demo-gone\".")
                    .arg(gone),
                QString("WARNING duplicate-dependency @ dependency 1 (javavm), VESK/control:%1: The "
                        "dependency section in line %1 repeats the one in line 24 byte for byte; the "
                        "control file reader keeps only the first.")
                    .arg(repeated)}));
    }

    void overrides_data() {
        // Each row: the content of check-overrides and the expected findings after applyOverrides.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        const QString overridden = "OVERRIDDEN unreferenced-script @ CLIENT_DATA/old.veskscript";
        const QString warning = "WARNING unreferenced-script @ CLIENT_DATA/old.veskscript";
        QTest::newRow("by code") << QByteArray("unreferenced-script # kept as a template\n")
                                 << QStringList{overridden};
        QTest::newRow("by file")
            << QByteArray("# reviewed\n\nunreferenced-script CLIENT_DATA/old.veskscript # kept\n")
            << QStringList{overridden};
        QTest::newRow("by wildcard") << QByteArray("unreferenced-script CLIENT_DATA/*.veskscript # kept\n")
                                     << QStringList{overridden};
        // A line matching no finding leaves the warning and adds a note on that line.
        QTest::newRow("other place") << QByteArray("unreferenced-script CLIENT_DATA/new.veskscript # kept\n")
                                     << QStringList{warning, "NOTE unused-override @ check-overrides:1"};
        // A line without a reason after "#" overrides nothing and is itself a warning.
        QTest::newRow("no reason") << QByteArray("unreferenced-script\n")
                                   << QStringList{warning, "WARNING bad-override @ check-overrides:1"};
        QTest::newRow("unknown code") << QByteArray("\nno-such-code # why not\n")
                                      << QStringList{warning, "WARNING bad-override @ check-overrides:2"};
    }
    void overrides() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        Package p;
        p.files["CLIENT_DATA/old.veskscript"] = "Message \"old\"\n";
        p.files["check-overrides"] = file;
        // Overrides apply to the findings of run(), read from the file check-overrides in the
        // package folder.
        const CheckFindings findings = packagecheck::applyOverrides(check(p, std::nullopt), p.dir.path());
        QStringList seen;
        for (const CheckFinding& f : findings)
            seen << packagecheck::severityName(f.severity) + ' ' + f.code + " @ " + f.where.text();
        QCOMPARE(seen, expected);
        // Only rows whose finding was overridden test the text and JSON forms below.
        if (findings.first().severity != CheckSeverity::Overridden)
            return;
        // An overridden finding fails nothing, even when warnings count as failure.
        QVERIFY(!packagecheck::fails(findings, packagecheck::FailOn::Warning));
        QVERIFY(
            packagecheck::toText(findings).endsWith("[was WARNING, overridden: " + findings.first().reason +
                                                    "]\n0 errors, 0 warnings, 1 overridden\n"));
        const QJsonObject json =
            QJsonDocument::fromJson(packagecheck::toJson(findings)).array().first().toObject();
        QCOMPARE(json.value("severity").toString(), QStringLiteral("overridden"));
        QCOMPARE(json.value("overriddenSeverity").toString(), QStringLiteral("warning"));
        // Every overriding row has a reason starting with "kept", the text after "#".
        QVERIFY(json.value("reason").toString().startsWith("kept"));
    }

    // --explain and the manual's tables (English, German) come from one table of codes.
    void codeDescriptions() {
        for (const packagecheck::CodeInfo& c : packagecheck::codeTable()) {
            // Every code needs the English meaning, why and fix and the German meaning and fix; a
            // failure names the code.
            QVERIFY2(!c.meaning.isEmpty() && !c.why.isEmpty() && !c.fix.isEmpty() && !c.meaningDe.isEmpty() &&
                         !c.fixDe.isEmpty(),
                     qPrintable(c.code));
            QVERIFY(packagecheck::explain(c.code).startsWith(c.code + " ("));
            // explain() starts with the code and an opening parenthesis and holds the why text.
            QVERIFY(packagecheck::explain(c.code).contains(c.why));
        }
        // An unknown code gives an empty explanation.
        QCOMPARE(packagecheck::explain("no-such-code"), QString());
        for (const QString& page : {QStringLiteral("index.html"), QStringLiteral("de/check.html")}) {
            const QString text = test::readFile(test::testData("../../help/manual/" + page));
            const QString begin = "<!-- check codes: generated from packagecheck::codeTable() -->\n";
            const QString end = "    <!-- end of check codes -->";
            // The table rows lie between the begin marker and the end marker; both must be found,
            // the end after the begin.
            const int from = text.indexOf(begin);
            const int to = text.indexOf(end, from);
            QVERIFY2(from >= 0 && to > from, qPrintable(page));
            const QString rows = packagecheck::manualTableRows(page.startsWith("de/") ? "de" : "en");
            const QString inPage = text.mid(from + begin.size(), to - from - begin.size());
            // On a difference, the rows as they should be go to a file in the temporary folder,
            // and the failure names that file.
            if (inPage != rows) {
                QFile out(QDir::temp().filePath("check-codes-" + QFileInfo(page).baseName() + ".html"));
                if (out.open(QIODevice::WriteOnly))
                    out.write(rows.toUtf8());
                QFAIL(qPrintable(
                    "The table of codes in help/manual/" + page +
                    " differs from packagecheck::codeTable(); the rows it should hold: " + out.fileName()));
            }
        }
    }

    void errorsComeFirstAndTextFormat() {
        Package p;
        // An empty script that no field names gives the warning; the onceScript change gives the
        // error.
        p.files["CLIENT_DATA/old.veskscript"] = "";
        p.control.replace("onceScript:\n", "onceScript: once.veskscript\n");
        const CheckFindings findings = check(p, std::nullopt);
        QCOMPARE(findings.size(), 2);
        // The error comes first, though the warning's script sorts before no field.
        QCOMPARE(findings.at(0).severity, CheckSeverity::Error);
        QCOMPARE(
            packagecheck::toText(findings),
            QStringLiteral("ERROR missing-script: The Once script \"once.veskscript\" is not in CLIENT_DATA. "
                           "(field onceScript, VESK/control:20)\n"
                           "WARNING unreferenced-script: No script field and no other script names this "
                           "script. (CLIENT_DATA/old.veskscript)\n"
                           "1 errors, 1 warnings\n"));
        // The JSON form holds the same two findings with severity, code, location text, field,
        // file and line.
        const QJsonArray array = QJsonDocument::fromJson(packagecheck::toJson(findings)).array();
        QCOMPARE(array.size(), 2);
        const QJsonObject first = array.at(0).toObject();
        QCOMPARE(first.value("severity").toString(), QStringLiteral("error"));
        QCOMPARE(first.value("code").toString(), QStringLiteral("missing-script"));
        QCOMPARE(first.value("where").toString(), QStringLiteral("field onceScript, VESK/control:20"));
        QCOMPARE(first.value("field").toString(), QStringLiteral("onceScript"));
        QCOMPARE(first.value("file").toString(), QStringLiteral("VESK/control"));
        QCOMPARE(first.value("line").toInt(), 20);
        QCOMPARE(array.at(1).toObject().value("file").toString(),
                 QStringLiteral("CLIENT_DATA/old.veskscript"));
        // An empty list still gives the count line in text and an empty JSON array.
        QCOMPARE(packagecheck::toText({}), QStringLiteral("0 errors, 0 warnings\n"));
        QCOMPARE(QJsonDocument::fromJson(packagecheck::toJson({})).array().size(), 0);
    }

    void versionOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Rows with the expected sign of compareVersions(a, b): equal gives 0; 1.10 is newer than
        // 1.9 as numbers; 1.0.1 newer than 1.0; a number newer than a word; words by text;
        // 1.corr1corr newer than 1.
        QTest::newRow("equal") << "1.0"
                               << "1.0" << 0;
        QTest::newRow("numbers as numbers") << "1.10"
                                            << "1.9" << 1;
        QTest::newRow("more pieces is newer") << "1.0.1"
                                              << "1.0" << 1;
        QTest::newRow("number above word") << "1.0"
                                           << "1.beta" << 1;
        QTest::newRow("words by text") << "2.0alpha"
                                       << "2.0beta" << -1;
        QTest::newRow("corrected package version") << "1.corr1corr"
                                                   << "1" << 1;
    }
    void versionOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(packagecheck::compareVersions(a, b), expected);
        // Swapping the arguments must negate the result.
        QCOMPARE(packagecheck::compareVersions(b, a), -expected);
    }

    // 2,000 properties, 2,000 dependencies and 500 scripts without a server: under 0.2 s.
    // Baseline of the same run: reading the package's control file.
    void largePackage() {
        Package p;
        QString deps;
        QString props;
        // 2,000 dependency sections and 2,000 property sections, numbered so each name differs.
        for (int i = 0; i < 2000; ++i) {
            deps += QStringLiteral(
                        "\n[ProductDependency]\naction: setup\nrequiredProduct: dep%1\nrequiredStatus: "
                        "installed\nrequirementType: before\n")
                        .arg(i);
            props += QStringLiteral("\n[ProductProperty]\ntype: unicode\nname: prop%1\nmultivalue: False\n"
                                    "editable: False\ndescription: p\nvalues: [\"a\", \"b\", \"c\"]\n"
                                    "default: [\"b\"]\n")
                         .arg(i);
        }
        // The markers are replaced here with the sections, so write() finds no marker to remove.
        p.control.replace(QStringLiteral("%DEPENDENCIES%"), deps)
            .replace(QStringLiteral("%PROPERTIES%"), props);
        QByteArray setup = "Message \"setup\"\n";
        // 498 part scripts of 80 lines each, every one named by a sub line in setup, so none is
        // unreferenced.
        for (int i = 0; i < 498; ++i) {
            setup += "sub \"part" + QByteArray::number(i) + ".veskscript\"\n";
            QByteArray body;
            for (int l = 0; l < 40; ++l)
                body += "Message \"line " + QByteArray::number(l) + "\"\nSet $x$ = \"value\"\n";
            p.files["CLIENT_DATA/part" + QString::number(i) + ".veskscript"] = body;
        }
        p.files["CLIENT_DATA/setup.veskscript"] += setup;
        p.write();
        QElapsedTimer t;
        QList<qint64> loads;
        // The control file is read three times and the middle time of the sorted three is the
        // baseline.
        for (int i = 0; i < 3; ++i) {
            ControlFileData again;
            t.start();
            again.load_data(p.dir.path());
            loads << t.nsecsElapsed();
        }
        std::sort(loads.begin(), loads.end());
        const qint64 loadNs = loads.at(1);
        // Reading is done once outside the timing; the check runs three times on the same data.
        ControlFileData data;
        data.load_data(p.dir.path());
        QList<qint64> runs;
        for (int i = 0; i < 3; ++i) {
            t.restart();
            const CheckFindings findings = packagecheck::run(data, p.dir.path());
            runs << t.nsecsElapsed();
            // Without a server no dependency is checked against it, so the large package must give
            // no finding.
            QCOMPARE(describe(findings), QStringList());
        }
        std::sort(runs.begin(), runs.end());
        // The middle of the three sorted run times, in milliseconds.
        const double ms = runs.at(1) / 1e6;
        qInfo("package check: %.1f ms; reading the control file: %.1f ms (medians of 3); ratio %.2f", ms,
              loadNs / 1e6, double(runs.at(1)) / double(loadNs));
        // Normally 1.2 to 1.8 times the reading of the control file.
        QVERIFY2(double(runs.at(1)) / double(loadNs) < 6.0, qPrintable(QStringLiteral("%1 ms").arg(ms)));
#ifndef KYT_SANITIZED
        // The absolute limit holds only in builds without AddressSanitizer.
        QVERIFY2(ms < 200.0, qPrintable(QStringLiteral("%1 ms").arg(ms)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestPackageCheck)
#include "tst_packagecheck.moc"
