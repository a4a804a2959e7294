// Field rules, rows and derived values of the product data.
#include "constants.h"
#include "datadefinition.h"
#include "errors.h"
#include "modelenv.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kyt;

namespace {

// Assigns input to one field and returns what the field reads back, or "ERROR: " + message.
// A rejected assignment must leave the previous value in place.
QString assign(const QString& target, const QString& field, const QString& type, const QString& input) {
    // A fresh property, dependency and control object is built on every call, so no row sees state
    // left by another; only the one chosen by target is used.
    ProductProperty prop(QStringLiteral("p"));
    // The type is set before the tested field because several setters behave differently for a
    // bool property, e.g. multivalue "False" reads back empty when the type is bool.
    if (!type.isEmpty())
        prop.set_type(type);
    ProductDependency dep;
    ControlFileData data;

    using Access = QPair<std::function<void(const QString&)>, std::function<QString()>>;
    // Maps a field name to its setter and getter. The lambdas capture the local objects by
    // reference, so the map is only usable inside this call.
    QHash<QString, Access> fields;
    // Any target other than "property" or "dependency", such as "control", selects the
    // ControlFileData fields.
    if (target == QLatin1String("property")) {
        fields = {
            {"name",
             {[&](const QString& v) { prop.set_name(v); },
              [&] {
                  return prop.name();
              }}},
            {"type",
             {[&](const QString& v) { prop.set_type(v); },
              [&] {
                  return prop.type();
              }}},
            {"multivalue",
             {[&](const QString& v) { prop.set_multivalue(v); },
              [&] {
                  return prop.multivalue();
              }}},
            {"editable",
             {[&](const QString& v) { prop.set_editable(v); },
              [&] {
                  return prop.editable();
              }}},
            {"values",
             {[&](const QString& v) { prop.set_values(v); },
              [&] {
                  // values and default are QVariant, so they are turned into text here to be
                  // compared with the expected column.
                  return prop.values().toString();
              }}},
            {"default",
             {[&](const QString& v) { prop.set_default(v); },
              [&] {
                  return prop.default_value().toString();
              }}},
        };
    } else if (target == QLatin1String("dependency")) {
        fields = {
            {"dependencyForAction",
             {[&](const QString& v) { dep.set_dependencyForAction(v); },
              [&] {
                  return dep.dependencyForAction();
              }}},
            {"requiredProductId",
             {[&](const QString& v) { dep.set_requiredProductId(v); },
              [&] {
                  return dep.requiredProductId();
              }}},
            {"requiredAction",
             {[&](const QString& v) { dep.set_requiredAction(v); },
              [&] {
                  return dep.requiredAction();
              }}},
            {"requiredInstallationStatus",
             {[&](const QString& v) { dep.set_requiredInstallationStatus(v); },
              [&] {
                  return dep.requiredInstallationStatus();
              }}},
            {"requirementType",
             {[&](const QString& v) { dep.set_requirementType(v); },
              [&] {
                  return dep.requirementType();
              }}},
        };
    } else {
        fields = {
            {"id",
             {[&](const QString& v) { data.set_id(v); },
              [&] {
                  return data.id();
              }}},
            {"name",
             {[&](const QString& v) { data.set_name(v); },
              [&] {
                  return data.name();
              }}},
            {"type",
             {[&](const QString& v) { data.set_type(v); },
              [&] {
                  return data.type();
              }}},
            {"productversion",
             {[&](const QString& v) { data.set_productversion(v); },
              [&] {
                  return data.productversion();
              }}},
            {"packageversion",
             {[&](const QString& v) { data.set_packageversion(v); },
              [&] {
                  return data.packageversion();
              }}},
            {"licenseRequired",
             {[&](const QString& v) { data.set_licenseRequired(v); },
              [&] {
                  return data.licenseRequired();
              }}},
            {"productClasses",
             {[&](const QString& v) { data.set_productClasses(v); },
              [&] {
                  return data.productClasses();
              }}},
            {"setupScript",
             {[&](const QString& v) { data.set_setupScript(v); },
              [&] {
                  return data.setupScript();
              }}},
            {"uninstallScript",
             {[&](const QString& v) { data.set_uninstallScript(v); },
              [&] {
                  return data.uninstallScript();
              }}},
            {"customScript",
             {[&](const QString& v) { data.set_customScript(v); },
              [&] {
                  return data.customScript();
              }}},
            {"userLoginScript",
             {[&](const QString& v) { data.set_userLoginScript(v); },
              [&] {
                  return data.userLoginScript();
              }}},
            {"changelog_style",
             {[&](const QString& v) { data.set_changelog_style(v); },
              [&] {
                  return data.changelog_style();
              }}},
        };
    }
    // An unknown field name yields a default-constructed pair whose std::function members are
    // empty; the check below catches that instead of calling an empty function.
    const Access access = fields.value(field);
    if (!access.first)
        return QStringLiteral("NO SUCH FIELD");
    // Snapshot of the current value, so a rejected assignment can be checked for leaving the field
    // untouched.
    const QString before = access.second();
    try {
        access.first(input);
    } catch (const ValidationError& e) {
        // "CHANGED ON ERROR" never equals an expected value, so a setter that throws after
        // modifying its field fails the row.
        if (access.second() != before)
            return QStringLiteral("CHANGED ON ERROR");
        return QStringLiteral("ERROR: ") + e.message();
    }
    // The value read back shows the setter's normalisation, e.g. " update " for
    // dependencyForAction becomes "update".
    return access.second();
}

// Builds a property row whose type (unicode), multivalue ("False"), editable ("True") and
// description ("d") are fixed; only name, values and default vary. propertyNormalisation builds a
// ProductProperty with the same fixed fields so that del_property can match one of these rows.
PropertyRow prow(const QString& name, const QVariant& values = QString(), const QVariant& def = QString()) {
    return PropertyRow{name,
                       QStringLiteral("unicode"),
                       QStringLiteral("False"),
                       QStringLiteral("True"),
                       QStringLiteral("d"),
                       values,
                       def};
}

} // namespace

class TestProductData : public QObject {
    Q_OBJECT

private slots:
    // Each row names the object, the field, an optional property type, the input and the expected
    // result: either the value read back or "ERROR: " followed by the ValidationError message.
    void setters_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // QTest::newRow takes the tag and then values in column order; the const char* arguments
        // fill the QString columns.
        auto row = [](const char* tag, const char* target, const char* field, const char* type,
                      const QString& in, const QString& out) {
            QTest::newRow(tag) << target << field << type << in << out;
        };
        // ProductProperty
        row("prop name kept as given", "property", "name", "", " Mixed ", " Mixed ");
        row("prop name blank", "property", "name", "", "  ", "ERROR: Name cannot be an empty string.");
        row("prop type trimmed", "property", "type", "", "unicode ", "unicode");
        // The type is trimmed and then compared case-sensitively, so " Bool " fails and the
        // message shows the trimmed "Bool".
        row("prop type case", "property", "type", "", " Bool ", "ERROR: Type must be unicode or bool: Bool");
        row("prop multivalue trimmed", "property", "multivalue", "unicode", "True ", "True");
        row("prop multivalue lower", "property", "multivalue", "unicode", "true",
            "ERROR: Multivalue must be True or False: true");
        // For a bool property, multivalue, editable and values ignore their input and read back
        // empty, even for input that is otherwise invalid, such as "x".
        row("prop multivalue bool ignored", "property", "multivalue", "bool", "False", "");
        row("prop editable bool ignored", "property", "editable", "bool", "x", "");
        row("prop editable bad", "property", "editable", "unicode", "yes",
            "ERROR: Editable must be True or False: yes");
        row("prop values bool ignored", "property", "values", "bool", "a", "");
        // A blank bool default becomes "False"; a valid one is stored with its blanks, while the
        // error message for a bad one shows it trimmed.
        row("prop default bool empty", "property", "default", "bool", " ", "False");
        row("prop default bool as given", "property", "default", "bool", " True ", " True ");
        row("prop default bool bad", "property", "default", "bool", " yes ",
            "ERROR: Default must be True or False, if type=bool: yes");
        row("prop default unicode free", "property", "default", "unicode", "yes", "yes");
        // ProductDependency
        row("dep action trimmed", "dependency", "dependencyForAction", "", " update ", "update");
        row("dep action empty", "dependency", "dependencyForAction", "", "",
            "ERROR: Incorrect value for dependencyForAction: ");
        row("dep action case", "dependency", "dependencyForAction", "", "Setup",
            "ERROR: Incorrect value for dependencyForAction: Setup");
        row("dep product", "dependency", "requiredProductId", "", " javavm ", "javavm");
        row("dep product empty", "dependency", "requiredProductId", "", " ",
            "ERROR: requiredProductId cannot be empty");
        // Unlike dependencyForAction, requiredAction accepts the empty string.
        row("dep reqaction empty", "dependency", "requiredAction", "", "", "");
        row("dep reqaction once", "dependency", "requiredAction", "", "once", "once");
        row("dep reqaction none", "dependency", "requiredAction", "", "none",
            "ERROR: Incorrect value for requiredAction: none");
        row("dep status", "dependency", "requiredInstallationStatus", "", "not_installed ", "not_installed");
        row("dep status bad", "dependency", "requiredInstallationStatus", "", "unknown",
            "ERROR: Incorrect value for requiredInstallationStatus: unknown");
        row("dep type", "dependency", "requirementType", "", "after", "after");
        row("dep type bad", "dependency", "requirementType", "", "during",
            "ERROR: Incorrect value for requirementType: during");
        // ControlFileData
        row("id trimmed", "control", "id", "", " x ", "x");
        row("id blank", "control", "id", "", " ", "ERROR: id cannot be empty");
        row("name blank", "control", "name", "", "", "ERROR: name cannot be empty");
        row("type trailing blank", "control", "type", "", "netboot ", "netboot");
        row("type case", "control", "type", "", "Netboot", "ERROR: type must be netboot or localboot");
        row("productversion blank", "control", "productversion", "", "\t",
            "ERROR: product version cannot be empty");
        // packageversion is stored in lower case: "2A" reads back "2a".
        row("packageversion lowered", "control", "packageversion", "", "2A", "2a");
        row("packageversion blank", "control", "packageversion", "", "",
            "ERROR: package version cannot be empty");
        // A blank licenseRequired becomes "False", as for a blank bool default.
        row("license empty", "control", "licenseRequired", "", " ", "False");
        row("license trimmed", "control", "licenseRequired", "", " True ", "True");
        row("license bad", "control", "licenseRequired", "", "yes",
            "ERROR: licenseRequired must be True or False");
        // productClasses discards whatever is assigned and reads back empty.
        row("productClasses dropped", "control", "productClasses", "", "abc", "");
        // The script extension check ignores case, and an empty script name is allowed.
        row("script upper ext", "control", "setupScript", "", "setup.VESKSCRIPT", "setup.VESKSCRIPT");
        row("script empty", "control", "setupScript", "", "", "");
        row("script py", "control", "uninstallScript", "", "u.py", "u.py");
        row("script txt", "control", "setupScript", "", "setup.txt",
            "ERROR: setup script has invalid file extension");
        row("script no ext", "control", "setupScript", "", "setup",
            "ERROR: setup script has invalid file extension");
        row("script custom", "control", "customScript", "", "x.doc",
            "ERROR: custom script has invalid file extension");
        // Only the last extension counts: "a.ins.txt" is rejected. The message names the script
        // kind being set.
        row("script userlogin", "control", "userLoginScript", "", "a.ins.txt",
            "ERROR: userLogin script has invalid file extension");
        row("chlog style", "control", "changelog_style", "", "fancy",
            "ERROR: changelog_style must be 'simple' or 'extended'");
    }
    // Runs once per row of setters_data.
    void setters() {
        QFETCH(QString, target);
        QFETCH(QString, field);
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(assign(target, field, type, input), expected);
    }

    // A unicode property accepts lists for values and default and keeps the default as a
    // QStringList. After switching to bool, a list for values is dropped (reads back as an empty
    // QString) and a list default is rejected, the message printing the list in brackets.
    void listValuesAndBoolDefault() {
        ProductProperty p(QStringLiteral("p"));
        p.set_type(QStringLiteral("unicode"));
        p.set_values(QStringList{"a", "b"});
        p.set_default(QStringList{"a"});
        QCOMPARE(p.values().toStringList(), (QStringList{"a", "b"}));
        QCOMPARE(p.default_value().userType(), int(QMetaType::QStringList));
        p.set_type(QStringLiteral("bool"));
        p.set_values(QStringList{"x"});
        QCOMPARE(p.values(), QVariant(QString()));
        try {
            p.set_default(QStringList{"True"});
            QFAIL("a list default of a bool property was accepted");
        } catch (const ValidationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Default must be True or False, if type=bool: [\"True\"]"));
        }
    }

    // Integers outside -100..100 are clamped rather than refused, even 2^40; a double with no
    // fraction is taken as an int, while text, a fraction or a bool is refused with the error text
    // held in the expected column.
    void priority_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected"); // int, or the error text
        const QString err = QStringLiteral("priority must be integer between -100 and 100");
        QTest::newRow("101") << QVariant(101) << QVariant(100);
        QTest::newRow("-101") << QVariant(-101) << QVariant(-100);
        QTest::newRow("100") << QVariant(100) << QVariant(100);
        QTest::newRow("-100") << QVariant(-100) << QVariant(-100);
        QTest::newRow("huge") << QVariant(qlonglong(1) << 40) << QVariant(100);
        QTest::newRow("whole double") << QVariant(5.0) << QVariant(5);
        QTest::newRow("text") << QVariant(QStringLiteral("5")) << QVariant(err);
        QTest::newRow("fraction") << QVariant(2.5) << QVariant(err);
        QTest::newRow("bool") << QVariant(true) << QVariant(err);
    }
    void priority() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        ControlFileData data;
        // A known earlier value, so a refused input can be shown to leave the priority at 7.
        data.set_priority(7);
        try {
            data.set_priority(input);
            // Reached only when set_priority did not throw; an error row then fails here because
            // an int is compared with the error text.
            QCOMPARE(QVariant(data.priority()), expected);
        } catch (const ValidationError& e) {
            QCOMPARE(QVariant(e.message()), expected);
            QCOMPARE(data.priority(), 7);
        }
    }

    // The text form accepts an optional sign and digits, clamping any magnitude, even one too long
    // for 64 bits. Anything else, including a digit outside ASCII, is refused; 999 in the expected
    // column marks such a row.
    void priorityFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 999: refused
        QTest::newRow("plain") << "5" << 5;
        QTest::newRow("signed") << "-7" << -7;
        QTest::newRow("plus") << "+3" << 3;
        QTest::newRow("clamped") << "250" << 100;
        QTest::newRow("beyond 64 bit") << "-123456789012345678901234567890" << -100;
        QTest::newRow("fraction") << "1.5" << 999;
        QTest::newRow("word") << "high" << 999;
        QTest::newRow("empty") << "" << 999;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0665") << 999;
    }
    void priorityFromText() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        try {
            QCOMPARE(ControlFileData::priority_from_text(text), expected);
        } catch (const ValidationError& e) {
            // A thrown error is only acceptable for a row marked as refused.
            QCOMPARE(expected, 999);
            QCOMPARE(e.message(), QStringLiteral("priority must be integer between -100 and 100"));
        }
    }

    // The part before the first dot is the base; the rest is a counter, optionally wrapped in
    // "corr...corr", which is raised by one and always written back wrapped. Traces: "2.3" gives
    // base "2" and counter 3+1, "2.corr4corr"; "1" and "4." have no counter and start at 1;
    // "1.007" drops the leading zeros, giving 8; "3.99999999999999999999" grows past 64 bits to
    // 100000000000000000000. Letters or a second dot give "99999error".
    void incPackageversion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "1"
                               << "1.corr1corr";
        QTest::newRow("base takes all digits") << "12"
                                               << "12.corr1corr";
        QTest::newRow("dotted") << "2.3"
                                << "2.corr4corr";
        QTest::newRow("corr") << "1.corr1corr"
                              << "1.corr2corr";
        QTest::newRow("corr carry") << "1.corr12corr"
                                    << "1.corr13corr";
        QTest::newRow("no base") << ".5"
                                 << ".corr6corr";
        QTest::newRow("letters") << "1a"
                                 << "99999error";
        QTest::newRow("two dots") << "1.2.3"
                                  << "99999error";
        QTest::newRow("corr without number") << "1.corrcorr"
                                             << "1.corr1corr";
        QTest::newRow("leading zeros") << "1.007"
                                       << "1.corr8corr";
        QTest::newRow("nines") << "1.corr99corr"
                               << "1.corr100corr";
        QTest::newRow("longer than 64 bit") << "3.99999999999999999999"
                                            << "3.corr100000000000000000000corr";
        QTest::newRow("empty counter after dot") << "4."
                                                 << "4.corr1corr";
    }
    void incPackageversion() {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        // The static function and the member inc_packageversion must agree on every row.
        QCOMPARE(ControlFileData::incremented_packageversion(version), expected);
        ControlFileData data;
        data.set_packageversion(version);
        data.inc_packageversion();
        QCOMPARE(data.packageversion(), expected);
    }

    // set_properties lowers names and then keeps only the first of rows that are equal, so of six
    // rows four remain: "Lang" and "lang" merge, "LANG" with ["x"] merges with "lang" with ["x"],
    // while values ["x"] and "x" stay distinct rows.
    void propertyNormalisation() {
        ControlFileData data;
        QVERIFY(data.properties().isEmpty());
        data.set_properties({prow("Lang"), prow("lang"), prow("lang", QStringList{"x"}),
                             prow("lang", QString("x")), prow("other"), prow("LANG", QStringList{"x"})});
        const QList<PropertyRow> expected{prow("lang"), prow("lang", QStringList{"x"}),
                                          prow("lang", QString("x")), prow("other")};
        QList<PropertyRow> rows = data.properties();
        QCOMPARE(rows.size(), expected.size());
        // The failure message is the index of the row that differs.
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(rows_equal(rows.at(i), expected.at(i)), qPrintable(QString::number(i)));
        // The stored list itself was replaced.
        QCOMPARE(data.properties().size(), 4);

        // Built with the same fields as prow("lang", QString("x")) so that del_property finds
        // exactly that row.
        ProductProperty p(QStringLiteral("lang"));
        p.set_type(QStringLiteral("unicode"));
        p.set_multivalue(QStringLiteral("False"));
        p.set_editable(QStringLiteral("True"));
        p.set_description(QStringLiteral("d"));
        p.set_values(QString("x"));
        // Removes only the row with string value "x"; the row whose value is the list ["x"] is not
        // equal and stays.
        data.del_property(p);
        rows = data.properties();
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows_equal(rows.at(1), prow("lang", QStringList{"x"}))); // the list twin stays
        // Deleting a property that matches no row changes nothing and does not throw.
        data.del_property(p);                                            // nothing equal left
        QCOMPARE(data.properties().size(), 3);
    }

    // A dependency equal to one already stored is not appended again, while a change of status
    // alone makes a new row. Rows are string lists in the order action, product, requiredAction,
    // status, requirement type, with the unset requiredAction empty.
    void dependencyRows() {
        ControlFileData data;
        auto dep = [](const QString& product, const QString& status) {
            ProductDependency d;
            d.set_dependencyForAction(QStringLiteral("setup"));
            d.set_requiredProductId(product);
            d.set_requiredInstallationStatus(status);
            d.set_requirementType(QStringLiteral("before"));
            return d;
        };
        data.dependencies_append(dep("a", "installed"));
        data.dependencies_append(dep("b", "installed"));
        data.dependencies_append(dep("a", "installed"));
        data.dependencies_append(dep("a", "not_installed"));
        const QList<DependencyRow> rows = data.dependencies();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), (DependencyRow{"setup", "a", "", "installed", "before"}));
        QCOMPARE(rows.at(2).at(3), QStringLiteral("not_installed"));
        data.del_dependency(dep("b", "installed"));
        QCOMPARE(data.dependencies().size(), 2);
        // Converting a row to a ProductDependency and back gives the same row.
        QCOMPARE(ProductDependency::fromRow(rows.at(1)).row(), rows.at(1));
    }

    // packagename joins id, product version and package version, e.g. "a", "1.0" and "corr1corr"
    // give "a_1.0-corr1corr.vesk"; the local path turns the folder's backslashes into slashes
    // before appending it.
    void derivedNames() {
        ControlFileData data(QStringLiteral("a"));
        data.set_packageversion(QStringLiteral("corr1corr"));
        QCOMPARE(data.packagename(), QStringLiteral("a_1.0-corr1corr.vesk"));
        data.set_projectfolder(QStringLiteral("W:\\dev\\a"));
        QCOMPARE(data.local_package_path(), QStringLiteral("W:/dev/a/a_1.0-corr1corr.vesk"));
    }

    // Maps a local project folder onto the server base. Windows rules drop the drive and turn
    // backslashes into slashes; Posix rules strip the share prefix when the folder lies under it
    // and keep the whole path otherwise. "//" is replaced in a single pass, so "///a///b" after
    // the base becomes "//a//b".
    void serverPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("share");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("expected");
        const QString share = QStringLiteral("/mnt/vesk_dev_share");
        QTest::newRow("windows drive") << "W:\\testpak"
                                       << "" << true << "/var/lib/vesk/workbench/testpak";
        QTest::newRow("windows nested") << "W:\\dev\\my pak"
                                        << "" << true << "/var/lib/vesk/workbench/dev/my pak";
        QTest::newRow("linux share") << "/mnt/vesk_dev_share/testpak" << share << false
                                     << "/var/lib/vesk/workbench/testpak";
        QTest::newRow("linux outside") << "/home/u/x" << share << false << "/var/lib/vesk/workbench/home/u/x";
        QTest::newRow("mac as it is") << "/Volumes/s/p"
                                      << "" << false << "/var/lib/vesk/workbench/Volumes/s/p";
        QTest::newRow("one pass of // to /") << "//a///b"
                                             << "" << false << "/var/lib/vesk/workbench//a//b";
    }
    void serverPath() {
        QFETCH(QString, folder);
        QFETCH(QString, share);
        QFETCH(bool, windows);
        QFETCH(QString, expected);
        // The path rules are passed explicitly, so the result does not depend on the system the
        // test runs on.
        QCOMPARE(ControlFileData::server_path(folder, DEV_BASE_VESK41, share,
                                              windows ? ControlFileData::PathRules::Windows
                                                      : ControlFileData::PathRules::Posix),
                 expected);
    }

    // path_on_server reads the share base and the wb_new setting when called, so changing the
    // configuration after setting the folder still changes the result; DEV_BASE follows the same
    // setting.
    void pathOnServerFollowsSettings() {
        test::ModelEnv env;
        ControlFileData data;
        data.set_projectfolder(QStringLiteral("/srv/share/pak"));
        env.cfg().set_local_share_base(QStringLiteral("/srv/share"));
        env.cfg().set_wb_new(QStringLiteral("False"));
        QCOMPARE(data.path_on_server(), QStringLiteral("/home/veskproducts/pak"));
        QCOMPARE(DEV_BASE, DEV_BASE_VESK40);
        env.cfg().set_wb_new(QStringLiteral("True"));
        QCOMPARE(data.path_on_server(), QStringLiteral("/var/lib/vesk/workbench/pak"));
        QCOMPARE(DEV_BASE, DEV_BASE_VESK41);
    }

    // create_script_stub writes into CLIENT_DATA under the project folder. Without that folder it
    // only logs and creates nothing; with it, it writes a header framed by "; " plus 64 hyphens,
    // an [Actions] section and a comment naming the file; an existing file is left as it is.
    void scriptStub() {
        QTemporaryDir dir;
        ControlFileData data;
        data.set_projectfolder(dir.path());
        // No CLIENT_DATA folder: logged, nothing thrown, nothing created.
        data.create_script_stub(QStringLiteral("dummy.veskscript"));
        QVERIFY(!QFile::exists(dir.filePath("CLIENT_DATA/dummy.veskscript")));

        QDir(dir.path()).mkdir(QStringLiteral("CLIENT_DATA"));
        data.create_script_stub(QStringLiteral("dummy.veskscript"));
        const QString hyphens = QStringLiteral("; ") + QString(64, '-');
        QCOMPARE(test::readFile(dir.filePath("CLIENT_DATA/dummy.veskscript")),
                 QString(hyphens + "\n;    Script stub created via vesk Crateforge\n" + hyphens +
                         "\n\n[Actions]\n\ncomment \"Script stub: dummy.veskscript\"\n\n"));

        QFile existing(dir.filePath("CLIENT_DATA/own.veskscript"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        data.create_script_stub(QStringLiteral("own.veskscript"));
        QCOMPARE(test::readFile(existing.fileName()), QStringLiteral("mine"));
    }

    // deepcopy must give an object without a parent that carries every field; the id " pak " was
    // trimmed on construction. The copy's init_data must not touch the original or emit the
    // original's dataLoaded, while init_data on the original emits it once with true and restores
    // the new-product defaults.
    void initDataAndDeepCopy() {
        ControlFileData data(QStringLiteral(" pak "));
        QSignalSpy loaded(&data, &ControlFileData::dataLoaded);
        data.set_description(QStringLiteral("one\ntwo"));
        data.set_priority(-20);
        data.set_onceScript(QStringLiteral("o.veskscript"));
        data.set_projectfolder(QStringLiteral("/p"));
        data.set_changelog(QStringLiteral("free"));
        ProductProperty p(QStringLiteral("lang"));
        p.set_type(QStringLiteral("unicode"));
        p.set_values(QStringList{"de", "en"});
        data.properties_append(p);
        IgnoredConfigs ignored;
        ignored[QStringLiteral("[PRODUCT]")].insert(QStringLiteral("X"),
                                                    {QStringLiteral("x"), QStringLiteral("1")});
        data.set_ignoredConfigs(ignored);

        // deepcopy returns ownership to the caller; the copy is freed at the end of this function.
        const std::unique_ptr<ControlFileData> copy = data.deepcopy();
        QCOMPARE(copy->parent(), nullptr);
        QCOMPARE(copy->id(), QStringLiteral("pak"));
        QCOMPARE(copy->description(), data.description());
        QCOMPARE(copy->priority(), -20);
        QCOMPARE(copy->onceScript(), QStringLiteral("o.veskscript"));
        QCOMPARE(copy->projectfolder(), QStringLiteral("/p"));
        QCOMPARE(copy->changelog(), QStringLiteral("free"));
        QCOMPARE(copy->changelog_style(), QStringLiteral("simple"));
        QVERIFY(copy->ignoredConfigs() == ignored);
        QCOMPARE(copy->control_text(), data.control_text());

        // Independent: changes and signals of the copy do not reach the original.
        copy->init_data(QStringLiteral("other"));
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(data.properties().size(), 1);
        QCOMPARE(data.id(), QStringLiteral("pak"));

        data.init_data();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(data.id(), QStringLiteral("new_product"));
        QCOMPARE(data.name(), QStringLiteral("new_product"));
        QCOMPARE(data.description(), QStringLiteral("Please ad a valuable description."));
        QCOMPARE(data.type(), QStringLiteral("localboot"));
        QCOMPARE(data.packageversion(), QStringLiteral("1"));
        QCOMPARE(data.priority(), 0);
        QVERIFY(data.properties().isEmpty() && data.changelog().isEmpty() && data.ignoredConfigs().isEmpty());
        QVERIFY(data.projectfolder().isEmpty() && data.onceScript().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProductData)
#include "tst_productdata.moc"
