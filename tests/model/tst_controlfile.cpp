// Reading and writing VESK/control: the exact written form, what a write followed by a
// read keeps and drops, the reader's failures and the safety of a failed save.
#include "datadefinition.h"
#include "errors.h"
#include "logging.h"
#include "modelenv.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace kyt;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to callers; tests that need real content check isEmpty on the result themselves.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes the file hold exactly these bytes even where an earlier, longer file stood. An
// empty array still leaves an existing, empty file, which filesWithoutProductDoNotLoad relies on
// for its "empty" row.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A package folder with VESK and CLIENT_DATA in a temporary folder.
struct Package {
    // QTemporaryDir removes the folder and everything in it when the Package is destroyed, so each
    // test starts from a fresh package.
    QTemporaryDir dir;
    Package() {
        // Both folders are made up front; saveFailures removes VESK again to make the save fail.
        QDir(dir.path()).mkpath(QStringLiteral("VESK"));
        QDir(dir.path()).mkpath(QStringLiteral("CLIENT_DATA"));
    }
    QString path() const { return dir.path(); }
    QString control() const { return dir.filePath(QStringLiteral("VESK/control")); }
    // Every file in VESK, hidden ones (a save's temporary file) included.
    QStringList vesk() const {
        // Sorting by name fixes the order the tests compare against, e.g. "control" before the
        // "control-….bak" names. QDir::Hidden lets a temporary file that begins with a dot show
        // up, so a leftover from a failed save would make those comparisons fail.
        return QDir(dir.filePath(QStringLiteral("VESK"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// The text gets a leading newline and the footer from changelog_footer() appended, so the entry
// carries a whole body between its header and footer.
ChangelogEntry entry(const QString& id, const QString& text) {
    ChangelogEntry e(id);
    e.set_version(QStringLiteral("(1.0-1)"));
    e.set_status(QStringLiteral("stable"));
    e.set_urgency(QStringLiteral("urgency=low"));
    e.set_text(QStringLiteral("\n") + text + changelog_footer());
    return e;
}

// The project a new package starts with: one dependency, one property, one changelog entry.
void fillExample(ControlFileData& data) {
    // exampleFileByteForByte compares what this fills in with the fixture model/example_control,
    // so any change here changes the bytes that test expects.
    ProductDependency dep;
    dep.set_dependencyForAction(QStringLiteral("setup"));
    dep.set_requiredProductId(QStringLiteral("javavm"));
    dep.set_requiredInstallationStatus(QStringLiteral("installed"));
    dep.set_requirementType(QStringLiteral("before"));
    data.dependencies_append(dep);
    ProductProperty prop(QStringLiteral("language"));
    prop.set_type(QStringLiteral("unicode"));
    prop.set_multivalue(QStringLiteral("False"));
    prop.set_editable(QStringLiteral("False"));
    prop.set_values(QStringList{"de", "en"});
    prop.set_default(QStringList{"de"});
    data.properties_append(prop);
    // The entry is given the record's own id so its header names the same product as the file.
    data.changelog_append(entry(data.id(), QStringLiteral("Project created with vesk Crate Forge 8.5.0")));
}

// Messages of the product data's logger, as "LEVEL message".
class Capture : public LogDestination {
public:
    // The LOG_DEBUG threshold lets debug records through to emitRecord; logLines counts several
    // DEBUG lines.
    Capture()
        : LogDestination(LOG_DEBUG, LogLayout::Message) {}
    void emitRecord(const LogRecord& r) override {
        // Only records of the ControlFileData logger are kept, so messages of other loggers cannot
        // change the counts logLines checks.
        if (r.loggerName == QLatin1String("Kyt.core.datadefinition.ControlFileData"))
            lines << r.levelName() + QLatin1Char(' ') + r.message;
    }
    // Filled in arrival order, one entry per accepted record.
    QStringList lines;
};

// Loads control file bytes into a fresh record and returns what that record would write.
QString rewrite(const QByteArray& bytes) {
    // A default record with no project folder: the bytes are parsed and rendered in memory,
    // nothing is read from or written to disk.
    ControlFileData data;
    data.load_control_bytes(bytes);
    return data.control_text();
}

} // namespace

// Each slot builds its own ControlFileData and, where disk is needed, its own Package, so the
// slots do not share files or state.
class TestControlFile : public QObject {
    Q_OBJECT

private slots:
    void exampleFileByteForByte() {
        // env also fixes the clock that backup names are taken from: without a setTime call,
        // saveKeepsBackupBesideTheOldFile expects the same timestamp that backupsAccumulate sets
        // first.
        test::ModelEnv env;
        Package pkg;
        ControlFileData data(QStringLiteral("testpak"));
        data.set_projectfolder(pkg.path());
        fillExample(data);
        // The spy counts dataSaved emissions; argument 0 of each emission is the success flag.
        QSignalSpy saved(&data, &ControlFileData::dataSaved);
        data.save_data();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        const QByteArray expected = readBytes(test::testData(QStringLiteral("model/example_control")));
        // Guards against a missing fixture, which readBytes would turn into an empty array that
        // could compare equal to an empty written file.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readBytes(pkg.control()), expected);
        QCOMPARE(pkg.vesk(), QStringList{"control"}); // nothing to back up on the first save

        // Files in the writer's own form come back unchanged.
        ControlFileData again;
        // The spy is attached after construction, so only the emission from load_data is counted,
        // not the one logLines shows the constructor making.
        QSignalSpy loaded(&again, &ControlFileData::dataLoaded);
        again.load_data(pkg.path());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        // load_data records the folder it was given, whatever the outcome (unreadableFiles checks
        // this on failure too).
        QCOMPARE(again.projectfolder(), pkg.path());
        QCOMPARE(again.control_text().toUtf8(), expected);
    }

    // Even a record with no changelog entries writes the [Changelog] header, preceded by a blank
    // line and ending the file.
    void emptyChangelogEndsWithHeaderLine() {
        ControlFileData data;
        QVERIFY(data.control_text().endsWith(QStringLiteral("\n\n[Changelog]\n")));
    }

    // Each pair of fixture files: what the reader makes of an input, written back.
    void rewriteFixtures_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("key order, spelling, unknown keys and sections") << "keys";
        QTest::newRow("dependency and property sections") << "rows";
        QTest::newRow("CR LF line ends and byte-order mark") << "crlf";
    }
    void rewriteFixtures() {
        QFETCH(QString, name);
        const QByteArray in =
            readBytes(test::testData(QStringLiteral("model/rewrite/") + name + QStringLiteral(".in")));
        const QByteArray out =
            readBytes(test::testData(QStringLiteral("model/rewrite/") + name + QStringLiteral(".out")));
        QVERIFY(!in.isEmpty() && !out.isEmpty());
        // A first rewrite turns the input into the writer's form. Rewriting that output must give
        // the same bytes, so a second save never changes a file again.
        QCOMPARE(rewrite(in).toUtf8(), out);
        // The written form is stable.
        QCOMPARE(rewrite(out).toUtf8(), out);
    }

    void readerDetails() {
        ControlFileData data;
        // The input mixes cases: "version" means the package version under [Package] and the
        // product version under [Product]; "line two" follows Description unindented and the blank
        // line after it stays part of the text; a section header spelled in mixed case still opens
        // a property section; the second property has a JSON list as default and a bare JSON text
        // as values; the file ends without a newline after [Changelog].
        data.load_control_bytes(
            "[Package]\nversion: 3\npriority: 5\n[Product]\nversion: 7.1\nDescription: line one\n"
            "line two\n\nadvice: x\nid : y\n[pRoDuCtPrOpErTy]\ntype: bool\nname: b\ndefault: True\n"
            "[ProductProperty]\ntype: unicode\nname: u\ndefault: [\"a\"]\nvalues: \"one\"\n"
            "[Changelog]");
        QCOMPARE(data.packageversion(), QStringLiteral("3"));
        QCOMPARE(data.productversion(), QStringLiteral("7.1"));
        // Priority comes back as an int, not as the text "5".
        QCOMPARE(data.priority(), 5);
        // The blank line that ends the description shows up as its trailing newline.
        QCOMPARE(data.description(), QStringLiteral("line one\nline two\n"));
        QCOMPARE(data.advice(), QStringLiteral("x"));
        // Lines not taken as fields land in ignoredConfigs, keyed by the upper-cased section
        // header with brackets and the upper-cased key; .key keeps the spelling from the file,
        // here the blank before the colon included.
        QCOMPARE(data.ignoredConfigs().value(QStringLiteral("[PRODUCT]")).value(QStringLiteral("ID ")).key,
                 QStringLiteral("id "));
        const QList<PropertyRow> props = data.properties();
        QCOMPARE(props.size(), 2);
        // Column 6 is the default: for the bool property it stays the text "True", for the unicode
        // one the JSON list becomes a QStringList.
        QCOMPARE(props.at(0).at(6), QVariant(QStringLiteral("True")));
        QCOMPARE(props.at(1).at(6), QVariant(QStringList{"a"}));
        // A JSON text instead of a list is kept as text and written back as JSON text.
        QCOMPARE(props.at(1).at(5), QVariant(QStringLiteral("one")));
        // Values is written before default, and the JSON text keeps its quoted form.
        QVERIFY(data.control_text().contains(QStringLiteral("\nvalues: \"one\"\ndefault: [\"a\"]\n")));
        // An empty [Changelog] section with no newline after it gives an empty changelog.
        QVERIFY(data.changelog().isEmpty());
    }

    // A key counts as known when its upper-case form is the known name: also where that form is
    // more than the ASCII letters changed in case.
    void keysCompareInUpperCase_data() {
        // The key of the status line varies per row, and the rest of the file stays the same.
        // Going by the row names, the long-s, dotless-i and st-ligature rows upper-case to plain
        // ASCII letters (the ligature to two of them), so they match the known key. The accented
        // row and the one with an extra letter do not match, and the status column stays empty.
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("status");
        QTest::newRow("mixed case") << QByteArray("ReQuIrEdStAtUs: installed") << "installed";
        QTest::newRow("blanks around the key") << QByteArray("  requiredStatus\t : installed") << "installed";
        QTest::newRow("long s") << QByteArray("required\xc5\xbftatus: installed") << "installed";
        QTest::newRow("dotless i") << QByteArray("requ\xc4\xb1redStatus: installed") << "installed";
        // The literal is split in two because a hex escape runs on over any following hex digit,
        // and the "a" of "atus" is one.
        QTest::newRow("st ligature") << QByteArray("required\xef\xac\x86"
                                                   "atus: installed")
                                     << "installed";
        QTest::newRow("accent") << QByteArray("requiredSt\xc3\xa4tus: installed") << QString();
        QTest::newRow("longer") << QByteArray("requiredStatuss: installed") << QString();
    }
    void keysCompareInUpperCase() {
        QFETCH(QByteArray, statusLine);
        QFETCH(QString, status);
        ControlFileData data;
        // Both the section header and the action key are in mixed case as well, so only the status
        // line decides the outcome.
        data.load_control_bytes("[Product]\nid: p\n[pRoDuCtDePeNdEnCy]\nAcTiOn: setup\nrequiredProduct: x\n" +
                                statusLine + "\n[Changelog]\n");
        // DependencyRow columns are: action, required product, required action, required status,
        // requirement type; the status lands in column 3.
        QCOMPARE(data.dependencies(), (QList<DependencyRow>{{"setup", "x", "", status, ""}}));
    }

    // Everything the record holds survives a write and a read (productClasses excepted).
    void roundTripKeepsEveryField() {
        // Every setter is given a value that is not the default, so a field the writer dropped or
        // the reader misread would show up as a difference.
        test::ModelEnv env;
        Package pkg;
        ControlFileData data(QStringLiteral("full"));
        data.set_projectfolder(pkg.path());
        data.set_depends(QStringLiteral("base"));
        data.set_incremental(QStringLiteral("True"));
        data.set_name(QStringLiteral("Full Name"));
        data.set_description(QStringLiteral("line 1\n  indented line 2\n\nlast"));
        data.set_advice(QStringLiteral("advice\nmore advice"));
        data.set_type(QStringLiteral("netboot"));
        data.set_productversion(QStringLiteral("4.2.1"));
        data.set_packageversion(QStringLiteral("3.corr2corr"));
        // Negative, but within the range -100 to 100 that rejectedValues shows the reader accepts.
        data.set_priority(-55);
        data.set_licenseRequired(QStringLiteral("True"));
        // The writer leaves productClasses out of the file, so the value set here is expected back
        // empty (see below).
        data.set_productClasses(QStringLiteral("ignored"));
        data.set_setupScript(QStringLiteral("setup.veskscript"));
        data.set_uninstallScript(QStringLiteral("uninstall.veskscript"));
        data.set_updateScript(QStringLiteral("update.ins"));
        data.set_alwaysScript(QStringLiteral("always.py"));
        data.set_onceScript(QStringLiteral("once.veskinc"));
        data.set_customScript(QStringLiteral("custom.veskscript"));
        data.set_userLoginScript(QStringLiteral("login.veskscript"));
        fillExample(data);
        ProductProperty flag(QStringLiteral("flag"));
        flag.set_type(QStringLiteral("bool"));
        flag.set_description(QStringLiteral("A flag: with colon"));
        flag.set_default(QStringLiteral("True"));
        data.properties_append(flag);
        ProductProperty multi(QStringLiteral("multi"));
        multi.set_type(QStringLiteral("unicode"));
        multi.set_multivalue(QStringLiteral("True"));
        multi.set_editable(QStringLiteral("True"));
        // The values take in non-ASCII text, a comma, a quote, a backslash and an empty text, all
        // of which the JSON form must keep apart and bring back.
        multi.set_values(
            QStringList{QString::fromUtf8("Ä\u00df\U0001F600"), "a, b", "quote\"back\\slash", ""});
        multi.set_default(QStringList{});
        data.properties_append(multi);
        data.changelog_append(entry(data.id(), QStringLiteral(" * second")));
        IgnoredConfigs ignored;
        // The outer key is the section header upper-cased with its brackets, the inner key is the
        // upper-cased field key, and the pair holds the key as written and its value. "Z" is
        // inserted before "A", and one value spans two lines.
        ignored[QStringLiteral("[PACKAGE]")].insert(QStringLiteral("PKGX"),
                                                    {QStringLiteral("PkgX"), QStringLiteral("1")});
        ignored[QStringLiteral("[PRODUCT]")].insert(QStringLiteral("Z"),
                                                    {QStringLiteral("z"), QStringLiteral("a\n  b")});
        ignored[QStringLiteral("[PRODUCT]")].insert(QStringLiteral("A"),
                                                    {QStringLiteral("a"), QStringLiteral("2")});
        data.set_ignoredConfigs(ignored);
        data.save_data();

        ControlFileData back;
        back.load_data(pkg.path());
        QCOMPARE(back.depends(), data.depends());
        QCOMPARE(back.incremental(), data.incremental());
        QCOMPARE(back.id(), data.id());
        QCOMPARE(back.name(), data.name());
        QCOMPARE(back.description(), data.description());
        QCOMPARE(back.advice(), data.advice());
        QCOMPARE(back.type(), data.type());
        QCOMPARE(back.productversion(), data.productversion());
        QCOMPARE(back.packageversion(), data.packageversion());
        QCOMPARE(back.priority(), data.priority());
        QCOMPARE(back.licenseRequired(), data.licenseRequired());
        QCOMPARE(back.productClasses(), QString());
        QCOMPARE(back.scripts(), data.scripts());
        QCOMPARE(back.dependencies(), data.dependencies());
        const QList<PropertyRow> a = back.properties();
        const QList<PropertyRow> b = data.properties();
        QCOMPARE(a.size(), b.size());
        // Property rows hold QVariants with lists, so they are compared with rows_equal; the
        // failure message gives the row index.
        for (int i = 0; i < a.size(); ++i)
            QVERIFY2(rows_equal(a.at(i), b.at(i)), qPrintable(QString::number(i)));
        QCOMPARE(back.changelog(), data.changelog());
        // The map comparison ignores insertion order, so the order of the extra keys in the file
        // does not matter.
        QVERIFY(back.ignoredConfigs() == data.ignoredConfigs());
        // A second rendering after the round trip must give the same text, so saving a loaded file
        // changes nothing.
        QCOMPARE(back.control_text(), data.control_text());
    }

    // What a write followed by a read changes, by design of the format.
    void roundTripLosses() {
        test::ModelEnv env;
        Package pkg;
        ControlFileData data(QStringLiteral("loss"));
        data.set_projectfolder(pkg.path());
        ProductDependency dep;
        dep.set_dependencyForAction(QStringLiteral("setup"));
        dep.set_requiredProductId(QStringLiteral("x"));
        dep.set_requiredAction(QStringLiteral("setup"));
        dep.set_requiredInstallationStatus(QStringLiteral("installed"));
        data.dependencies_append(dep);
        data.save_data();

        ControlFileData back;
        back.load_data(pkg.path());
        // After the round trip the required action is kept and the status is empty, so the file
        // holds only one of the two.
        QCOMPARE(back.dependencies().at(0), (DependencyRow{"setup", "x", "setup", "", ""}));
    }

    // Later lines of texts that the reader would take for keys of their own or for the end of
    // the changelog are written with a blank in front, which the reader takes away: the text
    // comes back, and the rest of the file with it.
    void textsWithKeyAndHeaderLines_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written"); // how its later lines stand in the file
        // A later line with a colon in it would read as a key of its own, so it is written with
        // one leading blank. The line "end" needs none.
        QTest::newRow("description: an address")
            << "description"
            << "Setup\nsee https://example.org/x\nend" << QByteArray("\n see https://example.org/x\nend\n");
        // The line already starts with a blank and is written with two, because the reader removes
        // exactly one. The blank lines at the end come back as well.
        QTest::newRow("description: an escape's look-alike") << "description"
                                                             << "a\n Note: indented\n\n"
                                                             << QByteArray("\n  Note: indented\n\n\n");
        // "Note: twice" gets a blank in front. ":colon first" has nothing before its colon and is
        // written as it is.
        QTest::newRow("advice: a note")
            << "advice"
            << "Reboot\nNote: twice\n:colon first" << QByteArray("\n Note: twice\n:colon first\n");
        // In the changelog only header-like lines are escaped, and an indented one gets one more
        // blank; " * later" is left alone.
        QTest::newRow("changelog: an indented bracket")
            << "changelog"
            << "x (1.0-1) stable; urgency=low\n\n  [Fix] crash on start\n * later"
            << QByteArray("\n   [Fix] crash on start\n * later");
        QTest::newRow("changelog: a bracket at the start")
            << "changelog"
            << "x (1.0-1) stable; urgency=low\n\n[Fix] crash\n\n -- P <p@q>  Mon"
            << QByteArray("\n [Fix] crash\n");
        // "[Other]" is escaped, but "Version: 2" is not: key lines do not end the changelog, only
        // headers do.
        QTest::newRow("changelog: an unknown header")
            << "changelog"
            << "notes\n[Other]\nVersion: 2\n\tafter" << QByteArray("\n [Other]\nVersion: 2\n\tafter");
    }
    void textsWithKeyAndHeaderLines() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("texts"));
        data.set_productversion(QStringLiteral("7.0"));
        // The row picks the setter; set_changelog takes the whole changelog as one text.
        if (field == QLatin1String("description"))
            data.set_description(text);
        else if (field == QLatin1String("advice"))
            data.set_advice(text);
        else
            data.set_changelog(text);
        const QByteArray bytes = data.control_text().toUtf8();
        // On failure the whole rendered file is printed, to show where the text went.
        QVERIFY2(bytes.contains(written), bytes.constData());
        ControlFileData back;
        back.load_control_bytes(bytes);
        QCOMPARE(back.description(), data.description());
        QCOMPARE(back.advice(), data.advice());
        QCOMPARE(back.changelog(), data.changelog());
        // The product version, written after the texts, still reads back, so no text swallowed it
        // or ended a section early.
        QCOMPARE(back.productversion(), QStringLiteral("7.0"));
        // No line of the texts was taken as an unknown key.
        QVERIFY(back.ignoredConfigs().isEmpty());
        QCOMPARE(back.control_text().toUtf8(), bytes);
    }

    // Lines that no escape can keep, and texts the format holds on one line only, are refused
    // when they are set, naming the field; the record keeps its value. A later line of the
    // description that begins with "[" or a known key would end the section or set the field,
    // here and for the server's tools, whatever stands in front of it.
    void unwritableTextsAreRefused_data() {
        // The header comment above covers why these are refused; the test only checks the refusal
        // and what the record keeps.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("description: a known key") << "description"
                                                  << "Setup\nType: see the manual";
        // Blanks before the key and before its colon do not hide the key.
        QTest::newRow("description: the version key") << "description"
                                                      << "Setup\n  Version : 2 of the installer";
        QTest::newRow("description: a footnote") << "description"
                                                 << "Setup\n[1] see below";
        QTest::newRow("description: an indented header") << "description"
                                                         << "a\n [Product]";
        QTest::newRow("advice: a script key") << "advice"
                                              << "a\nsetupScript: x.veskscript";
        // A tab before the header and a carriage return after it, in lower case, are still taken
        // as a section.
        QTest::newRow("advice: a section") << "advice"
                                           << "a\n\t[changelog]\r";
        QTest::newRow("changelog: a known header") << "changelog"
                                                   << "a\n  [ProductProperty]";
        QTest::newRow("property description: two lines") << "property description"
                                                         << "one\ntwo";
        // The row name "details" is also the field name ChangelogEntry::set_text reports.
        QTest::newRow("details: the block marker") << "details"
                                                   << "\n * fixed URGENCY=high handling\n";
    }
    void unwritableTextsAreRefused() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("refuse"));
        // The default description is captured because, unlike advice and changelog, it may not be
        // empty on a new record.
        const QString description = data.description();
        ProductProperty prop(QStringLiteral("p"));
        ChangelogEntry entry(QStringLiteral("refuse"));
        try {
            if (field == QLatin1String("description"))
                data.set_description(text);
            else if (field == QLatin1String("advice"))
                data.set_advice(text);
            else if (field == QLatin1String("changelog"))
                data.set_changelog(text);
            else if (field == QLatin1String("property description"))
                prop.set_description(text);
            else
                entry.set_text(text);
            // Reached only if the setter accepted the text.
            QFAIL("not refused");
        } catch (const ValidationError& e) {
            // The expected field is the last word of the row's field name, e.g. "property
            // description" gives "description".
            QCOMPARE(e.field(), field.section(QLatin1Char(' '), -1));
            QVERIFY(!e.message().isEmpty());
        }
        // Each value still equals what it was before the call, so a refused setter leaves the
        // record untouched.
        QCOMPARE(data.description(), description);
        QVERIFY(data.advice().isEmpty());
        QVERIFY(data.changelog().isEmpty());
        QVERIFY(prop.description().isEmpty());
        QVERIFY(entry.text().isEmpty());
    }

    // The first line stands after its key and is read trimmed: it is kept so; a changelog is
    // read trimmed as a whole.
    void textsAreKeptAsTheFileGivesThemBack() {
        ControlFileData data;
        // Leading and trailing blanks of the first line are trimmed; the later line keeps its
        // blanks on both sides.
        data.set_description(QStringLiteral("  first: [x] \n  second "));
        QCOMPARE(data.description(), QStringLiteral("first: [x]\n  second "));
        ProductProperty prop(QStringLiteral("p"));
        // A property description is trimmed as a whole, tab included.
        prop.set_description(QStringLiteral(" one line\t"));
        QCOMPARE(prop.description(), QStringLiteral("one line"));
        // The changelog is trimmed as a whole: "\n  notes \n" becomes "notes".
        data.set_changelog(QStringLiteral("\n  notes \n"));
        QCOMPARE(data.changelog(), QStringLiteral("notes"));
    }

    // Property values and defaults are lists end to end; an untouched file is written back
    // with the same bytes, also where its JSON is spelled otherwise than the writer's.
    void untouchedValuesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QByteArray>("defaultText");
        QTest::addColumn<QVariant>("list");
        // Each row replaces the fixture's values and default lines with another spelling. The list
        // column is what column 5 (values) must parse to.
        QTest::newRow("comma inside") << QByteArray("[\"a, b\", \"c\"]") << QByteArray("[\"a, b\"]")
                                      << QVariant(QStringList{"a, b", "c"});
        QTest::newRow("one text with a comma")
            << QByteArray("[\"Hello, world\"]") << QByteArray("[\"Hello, world\"]")
            << QVariant(QStringList{"Hello, world"});
        QTest::newRow("empty list") << QByteArray("[]") << QByteArray("[]") << QVariant(QStringList{});
        // With no values at all, the column is an empty QString, not a list, and "values: " stays
        // in the file with nothing after it.
        QTest::newRow("no values") << QByteArray() << QByteArray() << QVariant(QString());
        QTest::newRow("an empty text")
            << QByteArray("[\"\"]") << QByteArray("[]") << QVariant(QStringList{""});
        // The writer puts a blank after each comma, yet a file spelled without one keeps its bytes
        // while it is not edited.
        QTest::newRow("no blank after commas")
            << QByteArray("[\"a\",\"b\"]") << QByteArray("[ \"a\" ]") << QVariant(QStringList{"a", "b"});
        // The escaped forms decode to the listed texts, but it is the original escaped spelling
        // that is written back.
        QTest::newRow("escapes") << QByteArray("[\"\\u00e9\\/x\", \"q\\\"[\\\\]\"]")
                                 << QByteArray("[\"\\u00e9\\/x\"]")
                                 << QVariant(QStringList{QString::fromUtf8("\xc3\xa9/x"), "q\"[\\]"});
    }
    void untouchedValuesKeepTheirBytes() {
        QFETCH(QByteArray, values);
        QFETCH(QByteArray, defaultText);
        QFETCH(QVariant, list);
        QByteArray file = readBytes(test::testData(QStringLiteral("model/example_control")));
        file.replace("values: [\"de\", \"en\"]\n", "values: " + values + '\n');
        file.replace("default: [\"de\"]\n", "default: " + defaultText + '\n');
        ControlFileData data;
        data.load_control_bytes(file);
        // Compared through rows_equal on one-column rows, so the QVariant of a list and of a plain
        // text are told apart the same way as elsewhere.
        QVERIFY(rows_equal({data.properties().at(0).at(5)}, {list}));
        QCOMPARE(data.control_text().toUtf8(), file);
        // A deep copy keeps the original spelling too.
        QCOMPARE(data.deepcopy()->control_text().toUtf8(), file);

        // An edited value is written in the writer's own form.
        QList<PropertyRow> rows = data.properties();
        // Editing column 5 replaces the kept spelling, so the list is then written as the writer's
        // own form.
        rows[0][5] = QStringList{"x", "y"};
        data.set_properties(rows);
        QVERIFY(data.control_text().contains(QStringLiteral("\nvalues: [\"x\", \"y\"]\n")));
    }

    void unreadableFiles_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        // No file is written for this row, so load_data finds no control file at all.
        QTest::newRow("missing") << QByteArray();
        // The other rows hold bytes that are not valid UTF-8, each of a different kind named by
        // its row.
        QTest::newRow("invalid byte") << QByteArray("[Product]\nid: caf\xe9\n");
        QTest::newRow("truncated sequence") << QByteArray("[Product]\nid: x\xc3");
        QTest::newRow("encoded surrogate") << QByteArray("[Product]\nid: \xed\xa0\x80\n");
        QTest::newRow("overlong slash") << QByteArray("[Product]\nid: \xc0\xaf\n");
    }
    void unreadableFiles() {
        QFETCH(QByteArray, bytes);
        Package pkg;
        if (!bytes.isEmpty())
            writeBytes(pkg.control(), bytes);
        ControlFileData data;
        QSignalSpy loaded(&data, &ControlFileData::dataLoaded);
        data.load_data(pkg.path());
        QCOMPARE(loaded.count(), 1);
        // A failed load still emits dataLoaded once, with false.
        QCOMPARE(loaded.at(0).at(0).toBool(), false);
        QCOMPARE(data.projectfolder(), pkg.path());
        // The id stays the default of a new record, so nothing of the bad file was taken in.
        QCOMPARE(data.id(), QStringLiteral("new_product"));
    }

    void rejectedValues_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray pre = "[Package]\nversion: 9\n[Product]\n";
        QTest::newRow("product type") << pre + "type: server\n"
                                      << "type must be netboot or localboot";
        QTest::newRow("empty id") << pre + "id:   \n"
                                  << "id cannot be empty";
        QTest::newRow("priority word") << pre + "priority: high\n"
                                       << "priority must be integer between -100 and 100";
        QTest::newRow("property type") << pre + "[ProductProperty]\ntype: string\n"
                                       << "Type must be unicode or bool: string";
        QTest::newRow("dependency action") << pre + "[ProductDependency]\naction: \nrequiredProduct: x\n"
                                           << "Incorrect value for dependencyForAction: ";
        QTest::newRow("values not JSON") << pre + "[ProductProperty]\ntype: unicode\nvalues: [de, en]\n"
                                         << "Values must be a JSON list of texts: [de, en]";
        QTest::newRow("default of numbers") << pre + "[ProductProperty]\ntype: unicode\ndefault: [1]\n"
                                            << "Default must be a JSON list of texts: [1]";
        QTest::newRow("two JSON values") << pre + "[ProductProperty]\ntype: unicode\nvalues: \"a\"],[\"b\"\n"
                                         << "Values must be a JSON list of texts: \"a\"],[\"b\"";
        QTest::newRow("script extension") << pre + "setupScript: setup.sh\n"
                                          << "setup script has invalid file extension";
    }
    void rejectedValues() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ControlFileData data;
        QSignalSpy loaded(&data, &ControlFileData::dataLoaded);
        try {
            data.load_control_bytes(bytes);
            // Reached only if the bytes were accepted.
            QFAIL("no validation error");
        } catch (const ValidationError& e) {
            // The field's own text, then where the rejected value stands.
            QVERIFY2(e.message().startsWith(message + QStringLiteral(" (line ")), qPrintable(e.message()));
            const int line = e.message().mid(message.size() + 7).section(QLatin1Char(':'), 0, 0).toInt();
            // Line N is section N-1 of the input, trimmed: for the "empty id" row, "id:   " gives
            // "id:", so the checked text is never empty.
            const QString text =
                QString::fromUtf8(bytes).section(QLatin1Char('\n'), line - 1, line - 1).trimmed();
            QVERIFY(!text.isEmpty());
            QVERIFY2(e.message().endsWith(QStringLiteral(": ") + text + QLatin1Char(')')),
                     qPrintable(e.message()));
        }
        // An exception from load_control_bytes means no dataLoaded emission at all.
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(data.packageversion(), QStringLiteral("9")); // what was read before the error stays
    }

    // The place of a rejected value is also data of the error, for callers that point at it.
    void rejectedValueCarriesItsPlace() {
        ControlFileData data;
        try {
            data.load_control_bytes("[Package]\nversion: 1\n\n[Product]\nid: p\nType:  server\n");
            QFAIL("no validation error");
        } catch (const ValidationError& e) {
            QCOMPARE(e.line(), 6);
            // The field is given as the key is spelled in the file, not in its known form.
            QCOMPARE(e.field(), QStringLiteral("Type"));
        }
    }

    // A file without a [Product] section (an empty one, one cut short before it) is no package:
    // it does not load, and the record keeps nothing of it that a save could write out.
    void filesWithoutProductDoNotLoad_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Both empty rows give one reason and the two section rows another; the reason is read
        // back through load_error.
        QTest::newRow("empty") << QByteArray() << "The control file is empty.";
        QTest::newRow("blank lines") << QByteArray(" \n\r\n") << "The control file is empty.";
        QTest::newRow("cut after [Package]") << QByteArray("[Package]\nversion: 7\ndepends: x\n")
                                             << "The control file has no [Product] section.";
        QTest::newRow("other text") << QByteArray("<html>\n[Other]\nid: x\n")
                                    << "The control file has no [Product] section.";
    }
    void filesWithoutProductDoNotLoad() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Package pkg;
        writeBytes(pkg.control(), bytes);
        ControlFileData data;
        QSignalSpy loaded(&data, &ControlFileData::dataLoaded);
        data.load_data(pkg.path());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), false);
        QCOMPARE(data.load_error(), reason);
        // The package version is back at the new-record default "1" rather than the 7 in the file,
        // and depends is empty, so a later save would write nothing of the rejected file.
        QCOMPARE(data.packageversion(), QStringLiteral("1"));
        QCOMPARE(data.depends(), QString());
        QCOMPARE(data.projectfolder(), pkg.path());
    }

    // The old file is kept as the backup by a link (or a copy), not moved away: the control
    // file is never missing, and the new text replaces it only once it is complete on disk.
    void saveKeepsBackupBesideTheOldFile() {
        test::ModelEnv env;
        Package pkg;
        const QByteArray old = "[Product]\nid: old\n";
        writeBytes(pkg.control(), old);
        ControlFileData data(QStringLiteral("new"));
        data.set_projectfolder(pkg.path());
        data.save_data();
        // The backup name takes its timestamp from env's clock; the first save over an existing
        // file leaves exactly one backup with the old bytes.
        QCOMPARE(pkg.vesk(), (QStringList{"control", "control-20150427-123304.bak"}));
        QCOMPARE(readBytes(pkg.dir.filePath("VESK/control-20150427-123304.bak")), old);
        QCOMPARE(readBytes(pkg.control()), data.control_text().toUtf8());
#ifdef Q_OS_UNIX
        // The new file is made with the usual rights (not those of a private temporary file).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(pkg.control()).constData(), &st), 0);
        // umask can only be read by setting it, so it is set to 0 and put back at once. With a
        // umask of 022 the control file must have mode 0644.
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
#endif
    }

#ifdef Q_OS_UNIX
    // A save killed at its first write (here by the kernel: the file-size limit 0 sends
    // SIGXFSZ) leaves the old control file complete.
    void saveKilledAtFirstWriteKeepsOldFile() {
        test::ModelEnv env;
        Package pkg;
        const QByteArray old = readBytes(test::testData(QStringLiteral("model/example_control")));
        writeBytes(pkg.control(), old);
        ControlFileData data;
        data.load_data(pkg.path());
        data.set_advice(QStringLiteral("changed"));
        // The child gets its own copy of the loaded, changed record and does the save. Only the
        // parent checks the result, so QVERIFY and QCOMPARE are never run in the child.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The core limit of 0 keeps the killed child from leaving a core file; the file-size
            // limit of 0 makes its first write raise SIGXFSZ.
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            ::setrlimit(RLIMIT_FSIZE, &none);
            // The default action of SIGXFSZ ends the process, so the save cannot go on after its
            // first write.
            std::signal(SIGXFSZ, SIG_DFL);
            data.save_data();
            ::_exit(0); // not reached
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        // The parent sees the old bytes unchanged and a file that still loads with the fixture's
        // id.
        QCOMPARE(readBytes(pkg.control()), old);
        ControlFileData again;
        QSignalSpy loaded(&again, &ControlFileData::dataLoaded);
        again.load_data(pkg.path());
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(again.id(), QStringLiteral("testpak"));
    }
#endif

    void logLines() {
        test::ModelEnv env;
        Package pkg;
        auto capture = std::make_shared<Capture>();
        // The capture is added before both records are built, so their constructors' messages are
        // counted too.
        Logger::addDestination(capture);
        ControlFileData data(QStringLiteral("logged"));
        data.set_projectfolder(pkg.path());
        data.save_data();
        data.save_data();
        ControlFileData back;
        back.load_data(pkg.path());
        // A folder that does not exist makes the second load fail and log one error.
        back.load_data(pkg.dir.filePath(QStringLiteral("nothing")));
        // Removed before checking; the shared_ptr keeps the Capture alive while its lines are
        // read.
        Logger::removeDestination(capture.get());
        const QStringList& l = capture->lines;
        // Each of the two saves logs one success.
        QCOMPARE(l.count(QStringLiteral("DEBUG Emit dataSaved(True)")), 2);
        QVERIFY(l.contains(QStringLiteral("DEBUG Backend project to load: ") + pkg.path()));
        QVERIFY(l.contains(QStringLiteral("DEBUG ----- Raw control file data: -----")));
        QVERIFY(l.contains(QStringLiteral("DEBUG [Package]")));
        QVERIFY(l.contains(QStringLiteral("DEBUG Block: [PRODUCT]")));
        QVERIFY(l.contains(QStringLiteral("DEBUG Param: id /// Value: (logged)")));
        // The logged count is one less than the number of newlines in the written text: a text
        // with 10 newlines must log "Lines count: 9".
        QVERIFY(l.contains(QStringLiteral("DEBUG Lines count: ") +
                           QString::number(back.control_text().count(QLatin1Char('\n')) - 1)));
        QCOMPARE(l.count(QStringLiteral("INFO Control file read successfully")), 1);
        QCOMPARE(l.count(QStringLiteral("ERROR Error reading control file")), 1);
        // Both constructions (init_data) and the successful load announce themselves.
        QCOMPARE(l.count(QStringLiteral("DEBUG Emit dataLoaded(True)")), 3);
    }

    void backupsAccumulate() {
        test::ModelEnv env;
        Package pkg;
        // The old file gives the first save something to back up.
        writeBytes(pkg.control(), "[Product]\nid: old\n");
        ControlFileData data(QStringLiteral("bak"));
        data.set_projectfolder(pkg.path());
        // The clock moves one second between the first and second saves, which gives the two
        // backup names.
        env.setTime(QDateTime(QDate(2015, 4, 27), QTime(12, 33, 4)));
        data.save_data();
        const QByteArray first = readBytes(pkg.control());
        env.setTime(QDateTime(QDate(2015, 4, 27), QTime(12, 33, 5)));
        data.set_advice(QStringLiteral("second"));
        data.save_data();
        const QByteArray second = readBytes(pkg.control());
        data.set_advice(QStringLiteral("third"));
        // The third save backs up the second save's output under the same name, so the first
        // save's output is kept in no backup; the test checks first != second so the two cannot be
        // mixed up.
        data.save_data(); // same second: replaces that second's backup
        QCOMPARE(pkg.vesk(),
                 (QStringList{"control", "control-20150427-123304.bak", "control-20150427-123305.bak"}));
        QCOMPARE(readBytes(pkg.dir.filePath("VESK/control-20150427-123304.bak")),
                 QByteArray("[Product]\nid: old\n"));
        QCOMPARE(readBytes(pkg.dir.filePath("VESK/control-20150427-123305.bak")), second);
        QVERIFY(first != second);
        QVERIFY(readBytes(pkg.control()).contains("advice: third\n"));
    }

    void saveFailures_data() {
        QTest::addColumn<QString>("fault");
        // Each row names a fault the test sets up before the save.
        QTest::newRow("no VESK folder") << "novesk";
        QTest::newRow("backup name taken by a folder") << "rename";
#ifdef Q_OS_UNIX
        QTest::newRow("disk full while writing") << "write";
#endif
    }
    void saveFailures() {
        QFETCH(QString, fault);
        test::ModelEnv env;
        Package pkg;
        const QByteArray old = "[Product]\nid: old\n";
        // Only the "novesk" row starts without a control file: it removes the VESK folder instead.
        if (fault == QLatin1String("novesk"))
            QVERIFY(QDir(pkg.dir.filePath("VESK")).removeRecursively());
        else
            writeBytes(pkg.control(), old);
        if (fault == QLatin1String("rename")) {
            // A non-empty folder where the backup should go: the rename fails even for root.
            QVERIFY(QDir().mkpath(pkg.dir.filePath("VESK/control-20150427-123304.bak/inner")));
        }
        ControlFileData data(QStringLiteral("big"));
        data.set_projectfolder(pkg.path());
        // A 20000-character description makes the file larger than the 4096-byte limit of the
        // "write" row, so the write fails part way.
        data.set_description(QString(20000, QLatin1Char('x')));
        QSignalSpy saved(&data, &ControlFileData::dataSaved);
#ifdef Q_OS_UNIX
        rlimit before{};
        if (fault == QLatin1String("write")) {
            // The file-size limit makes write() fail with EFBIG part way through the file.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit small = before;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
#endif
        data.save_data();
#ifdef Q_OS_UNIX
        // The old limit is put back right after the save, before the checks, so the checks and
        // later tests can write normally.
        if (fault == QLatin1String("write"))
            setrlimit(RLIMIT_FSIZE, &before);
#endif
        // Every fault gives exactly one dataSaved emission, with false.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), false);
        if (fault == QLatin1String("novesk")) {
            // Without VESK no control file is created.
            QVERIFY(!QFile::exists(pkg.control()));
            return;
        }
        // The previous file is in place, whole, and no partial file or stray backup is left.
        QCOMPARE(readBytes(pkg.control()), old);
        // Only the control file remains: no temporary file (hidden ones are listed too) and no
        // backup from the failed attempt.
        QStringList expected{"control"};
        QCOMPARE(pkg.vesk(), expected);
    }
};

// Runs the slots without a GUI application object; the .moc include that follows supplies the
// meta-object code for TestControlFile, which is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestControlFile)
#include "tst_controlfile.moc"
