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

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace kyt;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A package folder with VESK and CLIENT_DATA in a temporary folder.
struct Package {
    QTemporaryDir dir;
    Package() {
        QDir(dir.path()).mkpath(QStringLiteral("VESK"));
        QDir(dir.path()).mkpath(QStringLiteral("CLIENT_DATA"));
    }
    QString path() const { return dir.path(); }
    QString control() const { return dir.filePath(QStringLiteral("VESK/control")); }
    QStringList vesk() const {
        return QDir(dir.filePath(QStringLiteral("VESK"))).entryList(QDir::Files, QDir::Name);
    }
};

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
    data.changelog_append(entry(data.id(), QStringLiteral("Project created with vesk Crate Forge 8.5.0")));
}

// Messages of the product data's logger, as "LEVEL message".
class Capture : public LogDestination {
public:
    Capture()
        : LogDestination(LOG_DEBUG, LogLayout::Message) {}
    void emitRecord(const LogRecord& r) override {
        if (r.loggerName == QLatin1String("Kyt.core.datadefinition.ControlFileData"))
            lines << r.levelName() + QLatin1Char(' ') + r.message;
    }
    QStringList lines;
};

// Loads control file bytes into a fresh record and returns what that record would write.
QString rewrite(const QByteArray& bytes) {
    ControlFileData data;
    data.load_control_bytes(bytes);
    return data.control_text();
}

} // namespace

class TestControlFile : public QObject {
    Q_OBJECT

private slots:
    void exampleFileByteForByte() {
        test::ModelEnv env;
        Package pkg;
        ControlFileData data(QStringLiteral("testpak"));
        data.set_projectfolder(pkg.path());
        fillExample(data);
        QSignalSpy saved(&data, &ControlFileData::dataSaved);
        data.save_data();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        const QByteArray expected = readBytes(test::testData(QStringLiteral("model/example_control")));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readBytes(pkg.control()), expected);
        QCOMPARE(pkg.vesk(), QStringList{"control"}); // nothing to back up on the first save

        // Files in the writer's own form come back unchanged.
        ControlFileData again;
        QSignalSpy loaded(&again, &ControlFileData::dataLoaded);
        again.load_data(pkg.path());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(again.projectfolder(), pkg.path());
        QCOMPARE(again.control_text().toUtf8(), expected);
    }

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
        QCOMPARE(rewrite(in).toUtf8(), out);
        // The written form is stable.
        QCOMPARE(rewrite(out).toUtf8(), out);
    }

    void readerDetails() {
        ControlFileData data;
        data.load_control_bytes(
            "[Package]\nversion: 3\npriority: 5\n[Product]\nversion: 7.1\nDescription: line one\n"
            "line two\n\nadvice: x\nid : y\n[pRoDuCtPrOpErTy]\ntype: bool\nname: b\ndefault: True\n"
            "[ProductProperty]\ntype: unicode\nname: u\ndefault: [\"a\"]\nvalues: \"one\"\n"
            "[Changelog]");
        QCOMPARE(data.packageversion(), QStringLiteral("3"));
        QCOMPARE(data.productversion(), QStringLiteral("7.1"));
        QCOMPARE(data.priority(), 5);
        QCOMPARE(data.description(), QStringLiteral("line one\nline two\n"));
        QCOMPARE(data.advice(), QStringLiteral("x"));
        QCOMPARE(data.ignoredConfigs().value(QStringLiteral("[PRODUCT]")).value(QStringLiteral("ID ")).key,
                 QStringLiteral("id "));
        const QList<PropertyRow> props = data.properties();
        QCOMPARE(props.size(), 2);
        QCOMPARE(props.at(0).at(6), QVariant(QStringLiteral("True")));
        QCOMPARE(props.at(1).at(6), QVariant(QStringList{"a"}));
        // A JSON text instead of a list is kept as text and written back as JSON text.
        QCOMPARE(props.at(1).at(5), QVariant(QStringLiteral("one")));
        QVERIFY(data.control_text().contains(QStringLiteral("\nvalues: \"one\"\ndefault: [\"a\"]\n")));
        QVERIFY(data.changelog().isEmpty());
    }

    // A key counts as known when its upper-case form is the known name: also where that form is
    // more than the ASCII letters changed in case.
    void keysCompareInUpperCase_data() {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("status");
        QTest::newRow("mixed case") << QByteArray("ReQuIrEdStAtUs: installed") << "installed";
        QTest::newRow("blanks around the key") << QByteArray("  requiredStatus\t : installed") << "installed";
        QTest::newRow("long s") << QByteArray("required\xc5\xbftatus: installed") << "installed";
        QTest::newRow("dotless i") << QByteArray("requ\xc4\xb1redStatus: installed") << "installed";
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
        data.load_control_bytes("[pRoDuCtDePeNdEnCy]\nAcTiOn: setup\nrequiredProduct: x\n" + statusLine +
                                "\n[Changelog]\n");
        QCOMPARE(data.dependencies(), (QList<DependencyRow>{{"setup", "x", "", status, ""}}));
    }

    // Everything the record holds survives a write and a read (productClasses excepted).
    void roundTripKeepsEveryField() {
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
        data.set_priority(-55);
        data.set_licenseRequired(QStringLiteral("True"));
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
        multi.set_values(
            QStringList{QString::fromUtf8("Ä\u00df\U0001F600"), "a, b", "quote\"back\\slash", ""});
        multi.set_default(QStringList{});
        data.properties_append(multi);
        data.changelog_append(entry(data.id(), QStringLiteral(" * second")));
        IgnoredConfigs ignored;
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
        for (int i = 0; i < a.size(); ++i)
            QVERIFY2(rows_equal(a.at(i), b.at(i)), qPrintable(QString::number(i)));
        QCOMPARE(back.changelog(), data.changelog());
        QVERIFY(back.ignoredConfigs() == data.ignoredConfigs());
        QCOMPARE(back.control_text(), data.control_text());
    }

    // What a write followed by a read changes, by design of the format.
    void roundTripLosses() {
        test::ModelEnv env;
        Package pkg;
        ControlFileData data(QStringLiteral("loss"));
        data.set_projectfolder(pkg.path());
        // A later description line with a colon turns into a key line: unknown, or a known key.
        data.set_description(QStringLiteral("first\nNote: kept as a key\nname: renamed"));
        ProductProperty prop(QStringLiteral("p"));
        prop.set_type(QStringLiteral("unicode"));
        prop.set_multivalue(QStringLiteral("False"));
        prop.set_editable(QStringLiteral("False"));
        prop.set_description(QStringLiteral("one\ntwo"));
        data.properties_append(prop);
        ProductDependency dep;
        dep.set_dependencyForAction(QStringLiteral("setup"));
        dep.set_requiredProductId(QStringLiteral("x"));
        dep.set_requiredAction(QStringLiteral("setup"));
        dep.set_requiredInstallationStatus(QStringLiteral("installed"));
        data.dependencies_append(dep);
        data.set_changelog(
            QStringLiteral("x (1.0-1) stable; urgency=low\n\n * kept\n  [bracket] ends it\n * lost"));
        data.save_data();

        ControlFileData back;
        back.load_data(pkg.path());
        QCOMPARE(back.description(), QStringLiteral("first"));
        QCOMPARE(back.name(), QStringLiteral("renamed"));
        QCOMPARE(back.ignoredConfigs().value(QStringLiteral("[PRODUCT]")).value(QStringLiteral("NOTE")).value,
                 QStringLiteral("kept as a key"));
        QCOMPARE(back.properties().at(0).at(4), QVariant(QStringLiteral("one")));
        QCOMPARE(back.dependencies().at(0), (DependencyRow{"setup", "x", "setup", "", ""}));
        QCOMPARE(back.changelog(), QStringLiteral("x (1.0-1) stable; urgency=low\n\n * kept"));
    }

    void unreadableFiles_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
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
        QCOMPARE(loaded.at(0).at(0).toBool(), false);
        QCOMPARE(data.projectfolder(), pkg.path());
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
            QFAIL("no validation error");
        } catch (const ValidationError& e) {
            // The field's own text, then where the rejected value stands.
            QVERIFY2(e.message().startsWith(message + QStringLiteral(" (line ")), qPrintable(e.message()));
            const int line = e.message().mid(message.size() + 7).section(QLatin1Char(':'), 0, 0).toInt();
            const QString text =
                QString::fromUtf8(bytes).section(QLatin1Char('\n'), line - 1, line - 1).trimmed();
            QVERIFY(!text.isEmpty());
            QVERIFY2(e.message().endsWith(QStringLiteral(": ") + text + QLatin1Char(')')),
                     qPrintable(e.message()));
        }
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(data.packageversion(), QStringLiteral("9")); // what was read before the error stays
    }

    void logLines() {
        test::ModelEnv env;
        Package pkg;
        auto capture = std::make_shared<Capture>();
        Logger::addDestination(capture);
        ControlFileData data(QStringLiteral("logged"));
        data.set_projectfolder(pkg.path());
        data.save_data();
        data.save_data();
        ControlFileData back;
        back.load_data(pkg.path());
        back.load_data(pkg.dir.filePath(QStringLiteral("nothing")));
        Logger::removeDestination(capture.get());
        const QStringList& l = capture->lines;
        QCOMPARE(l.count(QStringLiteral("DEBUG Emit dataSaved(True)")), 2);
        QVERIFY(l.contains(QStringLiteral("DEBUG Backend project to load: ") + pkg.path()));
        QVERIFY(l.contains(QStringLiteral("DEBUG ----- Raw control file data: -----")));
        QVERIFY(l.contains(QStringLiteral("DEBUG [Package]")));
        QVERIFY(l.contains(QStringLiteral("DEBUG Block: [PRODUCT]")));
        QVERIFY(l.contains(QStringLiteral("DEBUG Param: id /// Value: (logged)")));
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
        writeBytes(pkg.control(), "[Product]\nid: old\n");
        ControlFileData data(QStringLiteral("bak"));
        data.set_projectfolder(pkg.path());
        env.setTime(QDateTime(QDate(2015, 4, 27), QTime(12, 33, 4)));
        data.save_data();
        const QByteArray first = readBytes(pkg.control());
        env.setTime(QDateTime(QDate(2015, 4, 27), QTime(12, 33, 5)));
        data.set_advice(QStringLiteral("second"));
        data.save_data();
        const QByteArray second = readBytes(pkg.control());
        data.set_advice(QStringLiteral("third"));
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
        if (fault == QLatin1String("write"))
            setrlimit(RLIMIT_FSIZE, &before);
#endif
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), false);
        if (fault == QLatin1String("novesk")) {
            QVERIFY(!QFile::exists(pkg.control()));
            return;
        }
        // The previous file is in place, whole, and no partial file or stray backup is left.
        QCOMPARE(readBytes(pkg.control()), old);
        QStringList expected{"control"};
        QCOMPARE(pkg.vesk(), expected);
    }
};

QTEST_GUILESS_MAIN(TestControlFile)
#include "tst_controlfile.moc"
