// SPDX-License-Identifier: GPL-3.0-or-later
// Unit tests of the sandbox's own control reader and vesk-admin parameter
// parsing (no sandbox, no root).
#include "../core/control.h"
#include "../core/params.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace sim;

// QTest runs these private slots in declaration order. A slot with a matching _data slot runs once
// for each row that the companion adds, and reads that row through QFETCH.
class TestSimCore : public QObject {
    Q_OBJECT

private slots:
    void control_minimal();
    void control_fullFixture_data();
    void control_fullFixture();
    void control_broken_data();
    void control_broken();
    void control_crlfAndBom();
    void params_data();
    void params();
    void params_errors_data();
    void params_errors();
    void filter_data();
    void filter();
    void attributes();
};

void TestSimCore::control_minimal() {
    // The product block uses a capitalised Description key, a continuation line and a blank line
    // before advice. It has no type line, so the test also checks multi-line values and the
    // default type.
    const QByteArray text =
        "[Package]\nversion: 2\n\n[Product]\nid: prod\nversion: 1.0\nDescription: line one\nline two\n\n"
        "advice: x\n[ProductDependency]\naction: setup\nrequiredProduct: other\nrequiredStatus: installed\n"
        "[Changelog]\nprod (1.0-2) stable; urgency=low\n";
    ControlData d;
    QString error;
    QVERIFY2(parseControl(text, &d, &error), qPrintable(error));
    QCOMPARE(d.id, QStringLiteral("prod"));
    QCOMPARE(d.productVersion, QStringLiteral("1.0"));
    QCOMPARE(d.packageVersion, QStringLiteral("2"));
    // The text has no type line, so localboot is expected as the default.
    QCOMPARE(d.type, QStringLiteral("localboot"));
    // The continuation line is joined with a newline, and the blank line before advice leaves one
    // trailing newline in the value.
    QCOMPARE(d.description, QStringLiteral("line one\nline two\n"));
    QCOMPARE(d.advice, QStringLiteral("x"));
    // The expected name is built from the id, the product version and the package version: prod,
    // 1.0 and 2 give prod_1.0-2.vesk.
    QCOMPARE(d.packageFileName(), QStringLiteral("prod_1.0-2.vesk"));
    QCOMPARE(d.dependencies.size(), 1);
    QCOMPARE(d.dependencies.at(0).requiredProduct, QStringLiteral("other"));
    // The changelog section is expected as its text without the trailing newline.
    QCOMPARE(d.changelog, QStringLiteral("prod (1.0-2) stable; urgency=low"));
    const QJsonObject p = d.toProductObject();
    QCOMPARE(p.value(QStringLiteral("id")).toString(), QStringLiteral("prod"));
    // The product object spells the type as LocalbootProduct, while the parsed field holds
    // localboot.
    QCOMPARE(p.value(QStringLiteral("type")).toString(), QStringLiteral("LocalbootProduct"));
    QCOMPARE(p.value(QStringLiteral("dependencies")).toArray().size(), 1);
}

// Adds one row per fixture package; the row name doubles as the product id that the slot checks.
void TestSimCore::control_fullFixture_data() {
    QTest::addColumn<QString>("id");
    for (const char* id : {"demo-office", "demo-runtime", "demo-tools", "demo-legacy", "kyt-demo"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TestSimCore::control_fullFixture() {
    QFETCH(QString, id);
    ControlData d;
    QString error;
    // The path is the fixtures directory, then /default/packages/, the id and /VESK/control. A
    // failed read reports its error through QVERIFY2.
    QVERIFY2(readControlFile(QStringLiteral(SIM_FIXTURES_DIR "/default/packages/") + id +
                                 QStringLiteral("/VESK/control"),
                             &d, &error),
             qPrintable(error));
    QCOMPARE(d.id, id);
    // Every listed fixture is expected to declare exactly one property, offering de and en.
    QCOMPARE(d.properties.size(), 1);
    QCOMPARE(d.properties.at(0).values, (QJsonArray{QStringLiteral("de"), QStringLiteral("en")}));
    // Descriptions of the fixture must not trip the workbench's error scan.
    for (const char* word : {"error", "not found", "failed to execute", "permission denied"})
        QVERIFY(!d.description.contains(QLatin1String(word), Qt::CaseInsensitive));
}

// Each row is control text that parseControl must reject, plus a fragment that must appear in its
// error message. The fragment is matched as a substring, not as the whole message.
void TestSimCore::control_broken_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // An empty input is expected to fail on the missing product block.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("[Product] is missing");
    QTest::newRow("no id") << QByteArray("[Package]\nversion: 1\n[Product]\nversion: 1.0\n")
                           << QStringLiteral("id is missing");
    QTest::newRow("bad id") << QByteArray("[Package]\nversion: 1\n[Product]\nid: Bad Id\nversion: 1.0\n")
                            << QStringLiteral("invalid");
    QTest::newRow("no product version") << QByteArray("[Package]\nversion: 1\n[Product]\nid: p\n")
                                        << QStringLiteral("product version is missing");
    QTest::newRow("no package version")
        << QByteArray("[Product]\nid: p\nversion: 1.0\n") << QStringLiteral("package version is missing");
    // All other fields are valid, so only the unknown type can cause the failure.
    QTest::newRow("bad type") << QByteArray(
                                     "[Package]\nversion: 1\n[Product]\ntype: server\nid: p\nversion: 1.0\n")
                              << QStringLiteral("type 'server'");
    QTest::newRow("bad priority")
        << QByteArray("[Package]\nversion: 1\n[Product]\nid: p\nversion: 1.0\npriority: x\n")
        << QStringLiteral("priority");
    // The values list opens a JSON string that is never closed, so it cannot be parsed.
    QTest::newRow("bad values") << QByteArray("[Package]\nversion: 1\n[Product]\nid: p\nversion: 1.0\n"
                                              "[ProductProperty]\ntype: unicode\nname: x\nvalues: [\"a\n")
                                << QStringLiteral("values");
}

void TestSimCore::control_broken() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    ControlData d;
    QString error;
    QVERIFY(!parseControl(text, &d, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestSimCore::control_crlfAndBom() {
    ControlData d;
    QString error;
    // The text starts with the UTF-8 byte order mark and uses CRLF line ends. The first section
    // must still be found, and the versions must come out without a stray carriage return.
    QVERIFY2(parseControl("\xEF\xBB\xBF[Package]\r\nversion: 1\r\n[Product]\r\nid: p\r\nversion: 2.0\r\n", &d,
                          &error),
             qPrintable(error));
    QCOMPARE(d.productVersion, QStringLiteral("2.0"));
    QCOMPARE(d.packageVersion, QStringLiteral("1"));
}

// Each row gives the words as parseAdminParams receives them and the JSON array it must yield.
// Expected is compared after parsing, so its spacing does not matter.
void TestSimCore::params_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("expected"); // JSON array
    // Split form: the single quotes arrive with the words.
    QTest::newRow("depots") << QStringList{QStringLiteral("'[]'"),
                                           QStringLiteral("'{\"type\":\"VeskDepotserver\"}'")}
                            << QByteArray(R"([[], {"type": "VeskDepotserver"}])");
    // The object was split at its blank into two words, so the parser must rejoin words until the
    // closing single quote.
    QTest::newRow("locked, cut at the blank")
        << QStringList{QStringLiteral("'[]'"), QStringLiteral("'{\"locked\":"), QStringLiteral("true}'")}
        << QByteArray(R"([[], {"locked": true}])");
    // The object is rebuilt here from three words, up to the one ending in the quote.
    QTest::newRow("locked on a depot")
        << QStringList{QStringLiteral("'[]'"), QStringLiteral("'{\"locked\":"), QStringLiteral("true,"),
                       QStringLiteral("\"depotId\":\"d1\"}'")}
        << QByteArray(R"([[], {"locked": true, "depotId": "d1"}])");
    // Shell text form: the shell has removed the quotes.
    QTest::newRow("shell") << QStringList{QStringLiteral("[]"),
                                          QStringLiteral("{\"productId\":\"p\", \"depotId\":\"d\"}")}
                           << QByteArray(R"([[], {"productId": "p", "depotId": "d"}])");
    // at jobs: bare words.
    QTest::newRow("words") << QStringList{QStringLiteral("demo-office"), QStringLiteral("pc-1"),
                                          QStringLiteral("setup")}
                           << QByteArray(R"(["demo-office", "pc-1", "setup"])");
    // A quoted word that is not JSON becomes a plain string with its quotes removed.
    QTest::newRow("quoted word") << QStringList{QStringLiteral("'on_demand'"), QStringLiteral("pc-1")}
                                 << QByteArray(R"(["on_demand", "pc-1"])");
    // Bare true, 12 and null are read as JSON values, and a double-quoted word keeps its blank
    // inside the string.
    QTest::newRow("scalars") << QStringList{QStringLiteral("true"), QStringLiteral("12"),
                                            QStringLiteral("null"), QStringLiteral("\"a b\"")}
                             << QByteArray(R"([true, 12, null, "a b"])");
    // No words give an empty array, not a failure.
    QTest::newRow("none") << QStringList() << QByteArray("[]");
}

void TestSimCore::params() {
    QFETCH(QStringList, words);
    QFETCH(QByteArray, expected);
    QJsonArray out;
    QString error;
    QVERIFY2(parseAdminParams(words, &out, &error), qPrintable(error));
    // QJsonArray equality compares content, so the key order inside the expected objects is
    // irrelevant.
    QCOMPARE(out, QJsonDocument::fromJson(expected).array());
}

// Each row must make parseAdminParams fail. Only a non-empty error is required, not a particular
// message.
void TestSimCore::params_errors_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("unterminated quote") << QStringList{QStringLiteral("'[]")};
    QTest::newRow("broken object") << QStringList{QStringLiteral("'{\"type\":'")};
    // Unquoted text that starts like an object must be valid JSON; it does not fall back to a
    // plain string.
    QTest::newRow("broken bare") << QStringList{QStringLiteral("{\"a\":")};
    QTest::newRow("bad json in quotes") << QStringList{QStringLiteral("'[1,,2]'")};
}

void TestSimCore::params_errors() {
    QFETCH(QStringList, words);
    QJsonArray out;
    QString error;
    QVERIFY(!parseAdminParams(words, &out, &error));
    QVERIFY(!error.isEmpty());
}

// Rows pair an object, a filter and whether matchesFilter must accept it. The depot and config
// server objects are reused across rows.
void TestSimCore::filter_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<bool>("match");
    const QByteArray depot = R"({"id": "d1.test", "type": "VeskDepotserver", "locked": true, "n": 3})";
    const QByteArray config = R"({"id": "c.test", "type": "VeskConfigserver", "parentGroupId": null})";
    // An empty filter matches anything.
    QTest::newRow("empty") << depot << QByteArray("{}") << true;
    QTest::newRow("type") << depot << QByteArray(R"({"type": "VeskDepotserver"})") << true;
    // A config server object satisfies a depot type filter but not a client one, so type matching
    // is more than plain equality.
    QTest::newRow("config server is a depot")
        << config << QByteArray(R"({"type": "VeskDepotserver"})") << true;
    QTest::newRow("config server is no client") << config << QByteArray(R"({"type": "VeskClient"})") << false;
    // An asterisk in a filter string acts as a wildcard over the id.
    QTest::newRow("wildcard") << depot << QByteArray(R"({"id": "d*.test"})") << true;
    QTest::newRow("wildcard miss") << depot << QByteArray(R"({"id": "x*"})") << false;
    QTest::newRow("bool") << depot << QByteArray(R"({"locked": true})") << true;
    QTest::newRow("bool miss") << depot << QByteArray(R"({"locked": false})") << false;
    // A list in the filter matches when any of its elements equals the attribute.
    QTest::newRow("list") << depot << QByteArray(R"({"id": ["a", "d1.test"]})") << true;
    QTest::newRow("null") << config << QByteArray(R"({"parentGroupId": null})") << true;
    // A null filter value matches a null attribute (row above), but a filter on an attribute the
    // object lacks does not match.
    QTest::newRow("missing attribute") << depot << QByteArray(R"({"depotId": "x"})") << false;
    QTest::newRow("number") << depot << QByteArray(R"({"n": 3})") << true;
}

void TestSimCore::filter() {
    QFETCH(QByteArray, object);
    QFETCH(QByteArray, filter);
    QFETCH(bool, match);
    QCOMPARE(
        matchesFilter(QJsonDocument::fromJson(object).object(), QJsonDocument::fromJson(filter).object()),
        match);
}

void TestSimCore::attributes() {
    const QJsonObject o = QJsonDocument::fromJson(R"({"id": "a", "type": "T", "x": 1, "y": 2})").object();
    // An empty attribute list returns the whole object, whatever is kept.
    QCOMPARE(selectAttributes(o, QJsonArray(), {QStringLiteral("id")}), o);
    const QJsonObject s =
        selectAttributes(o, QJsonArray{QStringLiteral("x")}, {QStringLiteral("id"), QStringLiteral("type")});
    // With a list, the result holds the kept keys plus the requested ones, and y is dropped.
    // keys() is sorted, so id, type, x is the expected order.
    QCOMPARE(s.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("x")}));
}

// Provides main with a QCoreApplication, since the tests need no GUI.
QTEST_GUILESS_MAIN(TestSimCore)
#include "tst_simcore.moc"
