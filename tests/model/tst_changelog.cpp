// Changelog entries, footer, rendering, splitting into table and entry form, adding.
#include "datadefinition.h"
#include "errors.h"
#include "modelenv.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kyt;

namespace {

// Expected footer, built from the maintainer name, mail address and pinned clock that ModelEnv
// sets up. It opens with two newlines and closes with one. Rendered changelogs hold it trimmed, as
// a line that starts with a single space.
const QString FOOTER =
    QStringLiteral("\n\n -- Package Maintainer <maintainer@example.org>  Mon, 27 Apr 2015 12:33:04 +0000\n");
// Five spaces, fifty dashes and a newline. In table form this line frames converted free text
// above and below; the entry form in convertedFreeText does not use it.
const QString SNIP = QString(5, QLatin1Char(' ')) + QString(50, QLatin1Char('-')) + QLatin1Char('\n');

ChangelogEntry makeEntry(const QString& id, const QString& body,
                         const QString& status = QStringLiteral("stable"),
                         const QString& urgency = QStringLiteral("urgency=low")) {
    ChangelogEntry e(id);
    e.set_version(QStringLiteral("(1.0-1)"));
    e.set_status(status);
    e.set_urgency(urgency);
    e.set_text(QStringLiteral("\n") + body + changelog_footer());
    return e;
}

// Returns the ValidationError message, or an empty string when f finishes. The data tables use
// that empty string to mean success. Other exception types are not caught and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ValidationError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestChangelog : public QObject {
    Q_OBJECT

private slots:
    void footer() {
        // The environment must outlive the call because the footer reads the configured maintainer
        // and the pinned clock.
        test::ModelEnv env;
        QCOMPARE(changelog_footer(), FOOTER);
    }

    void entryRules_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("urgency");
        QTest::addColumn<QString>("error");
        // Status passes only in its exact lowercase form, with surrounding blanks allowed. The
        // urgency passes if it contains the marker anywhere, in any letter case.
        QTest::newRow("standard") << "stable"
                                  << "urgency=low"
                                  << "";
        QTest::newRow("blanks kept") << " testing "
                                     << "URGENCY=HIGH"
                                     << "";
        QTest::newRow("experimental") << "experimental"
                                      << "x urgency=middle"
                                      << "";
        QTest::newRow("status case") << "Stable"
                                     << "urgency=low"
                                     << "Status must be testing or stable: Stable";
        // An urgency without the marker is rejected, and the message quotes it untrimmed-free as
        // "low" along with the marker in force.
        QTest::newRow("no marker")
            << "stable"
            << " low "
            << "Urgency doesn't contain block marker for extended mode: low (Marker: urgency=)";
    }
    void entryRules() {
        QFETCH(QString, status);
        QFETCH(QString, urgency);
        QFETCH(QString, error);
        test::ModelEnv env;
        ChangelogEntry e(QStringLiteral("p"));
        // Both setters share one lambda. When the status is rejected, set_urgency never runs.
        QCOMPARE(errorOf([&] {
                     e.set_status(status);
                     e.set_urgency(urgency);
                 }),
                 error);
        if (error.isEmpty()) {
            QCOMPARE(e.status(), status); // stored as given
            QCOMPARE(e.urgency(), urgency);
        }
    }

    void emptyChangelogGivesInitialEntry() {
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("pak"));
        // Text that is only whitespace counts as empty, so both forms create one initial entry
        // from the package id.
        data.set_changelog(QStringLiteral(" \n\t"));
        const QList<QStringList> rows = data.changelog_gettable();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0),
                 (QStringList{"pak", "(1.0-1)", "stable", "urgency=low", "\n * Initial entry" + FOOTER}));
        const QList<ChangelogEntry> entries = data.changelog_getobjects();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).header(), QStringLiteral("pak (1.0-1) stable; urgency=low"));
    }

    void appendRenderSplitRoundTrip() {
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("pak"));
        data.changelog_append(makeEntry("pak", " * one"));
        data.changelog_append(makeEntry("pak", " * two\n * two b", "testing", "urgency=high"));
        const QString two = data.changelog();
        data.changelog_append(makeEntry("pak", " * three"));
        const QString footerLine = FOOTER.trimmed();
        QCOMPARE(data.changelog(), "pak (1.0-1) stable; urgency=low\n\n * three\n\n " + footerLine +
                                       "\n\npak (1.0-1) testing; urgency=high\n\n * two\n * two b\n\n " +
                                       footerLine + "\n\npak (1.0-1) stable; urgency=low\n\n * one\n\n " +
                                       footerLine);
        QVERIFY(data.changelog().endsWith(two.mid(two.indexOf(QStringLiteral("pak (1.0-1) testing")))));
        // With default settings the style is extended, the form in which the table and entry views
        // work.
        QCOMPARE(data.changelog_style(), QStringLiteral("extended"));

        const QList<QStringList> rows = data.changelog_gettable();
        QCOMPARE(rows.size(), 3);
        // Split bodies gain a trailing newline, because the rendered text stops right after the
        // footer.
        QCOMPARE(rows.at(1), (QStringList{"pak", "(1.0-1)", "testing", "urgency=high",
                                          "\n * two\n * two b\n\n " + footerLine + "\n"}));
        // Entries split from the text render back to the same text.
        const QList<ChangelogEntry> entries = data.changelog_getobjects();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(2).text(), "\n * one\n\n " + footerLine + "\n");
        const QString before = data.changelog();
        // Rendering the split entries again must give the exact same text, for example a blank
        // line between entries and no trailing newline.
        data.set_changelog(entries);
        QCOMPARE(data.changelog(), before);
    }

    void convertedFreeText() {
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("pak"));
        data.set_productversion(QStringLiteral("2.0"));
        data.set_packageversion(QStringLiteral("3"));
        // Lines before the first header are free text. They become one "Converted" entry placed
        // first, with version (productversion-packageversion), here (2.0-3).
        data.set_changelog(
            QStringLiteral("some notes\n  more notes\n\npak (1.0-1) stable; urgency=low\n\n * x\n"));
        const QString intro = QStringLiteral("\nConverted freetext changelog entries:\n\n");

        const QList<QStringList> rows = data.changelog_gettable();
        QCOMPARE(rows.size(), 2);
        // Table form quotes each free-text line as six spaces and "> " between SNIP lines. Inner
        // blanks are kept, so "  more notes" becomes ">   more notes".
        QCOMPARE(rows.at(0),
                 (QStringList{"Converted", "(2.0-3)", "stable", "urgency=low",
                              intro + SNIP + "      > some notes\n      >   more notes\n" + SNIP + FOOTER}));
        QCOMPARE(rows.at(1), (QStringList{"pak", "(1.0-1)", "stable", "urgency=low", "\n * x\n"}));

        const QList<ChangelogEntry> entries = data.changelog_getobjects();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).productId(), QStringLiteral("Converted"));
        // Entry form quotes with " > " and leaves out the SNIP frame. Both forms end the converted
        // text with the full FOOTER.
        QCOMPARE(entries.at(0).text(), intro + " > some notes\n >   more notes\n" + FOOTER);

        // Free text only: one converted entry. Adding the first entry keeps the text below it.
        data.set_changelog(QStringLiteral("just notes"));
        QCOMPARE(data.changelog_gettable().size(), 1);
        data.changelog_append(makeEntry("pak", " * new"));
        const QList<ChangelogEntry> after = data.changelog_getobjects();
        QCOMPARE(after.size(), 2);
        // The new entry comes first. The old free text, still below it, is split back out as a
        // converted entry.
        QCOMPARE(after.at(0).text(), "\n * new" + FOOTER);
        QVERIFY(after.at(1).text().contains(QStringLiteral(" > just notes\n")));
    }

    void headerWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QString>("entryError"); // empty: entry form works
        // Header words are split on blanks and semicolons with empty pieces dropped. The body is
        // whatever follows the header line, plus a newline.
        QTest::newRow("extra semicolons")
            << "p (1.0-1) ;testing;; urgency=high\n body"
            << QStringList{"p", "(1.0-1)", "testing", "urgency=high", " body\n"} << "";
        // Words after the fourth become extra columns. With no body, the body is just "\n", and
        // the entry form still accepts it.
        QTest::newRow("more words") << "p (1.0-1) stable; urgency=low extra words"
                                    << QStringList{"p",     "(1.0-1)", "stable", "urgency=low",
                                                   "extra", "words",   "\n"}
                                    << "";
        // A header holding only the marker gives a one-word row. Table form tolerates this, but
        // entry form rejects it.
        QTest::newRow("fewer words") << "  urgency=low  \n x" << QStringList{"urgency=low", " x\n"}
                                     << "Changelog header has too few words: urgency=low";
        // The marker is matched in any letter case, so the body line starts a second header. Its
        // third word, "URGENCY=high", is then read as the status and fails.
        QTest::newRow("marker in body line") << "p (1.0-1) stable; urgency=low\n * raise URGENCY=high later"
                                             << QStringList{"p", "(1.0-1)", "stable", "urgency=low", "\n"}
                                             << "Status must be testing or stable: URGENCY=high";
    }
    void headerWords() {
        QFETCH(QString, text);
        QFETCH(QStringList, firstRow);
        QFETCH(QString, entryError);
        test::ModelEnv env;
        ControlFileData data(QStringLiteral("p"));
        data.set_changelog(text);
        QCOMPARE(data.changelog_gettable().at(0), firstRow);
        QCOMPARE(errorOf([&] { data.changelog_getobjects(); }), entryError);
        if (!entryError.isEmpty()) {
            // Adding fails as a whole and leaves the text alone (held trimmed, as the file keeps it).
            QCOMPARE(errorOf([&] { data.changelog_append(makeEntry("p", " * y")); }), entryError);
            // set_changelog stores the text trimmed, and a failed append leaves it exactly so.
            QCOMPARE(data.changelog(), text.trimmed());
        }
    }

    void simpleStyle() {
        test::ModelEnv env;
        // With the extended setting off, the text is kept as free text. Only appending and saving
        // work on it.
        env.cfg().set_use_extended_changelog(QStringLiteral("False"));
        QTemporaryDir dir;
        // save_data writes into the VESK folder under the project folder, so the test creates that
        // folder first.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("VESK")));
        ControlFileData data(QStringLiteral("pak"));
        data.set_projectfolder(dir.path());
        data.set_changelog(QStringLiteral("my own notes\nwritten freely"));
        QCOMPARE(errorOf([&] { data.changelog_gettable(); }),
                 QStringLiteral("changelog_gettable cannot be used for simple changelog format"));
        QCOMPARE(errorOf([&] { data.changelog_getobjects(); }),
                 QStringLiteral("changelog_getlist cannot be used for simple changelog format"));

        // Adding puts the rendered entry in front of the free text; the next save works.
        data.changelog_append(makeEntry("pak", " * SAVE COMMENT: c"));
        // The rendered entry and a blank line go in front of the free text, which stays untouched.
        QCOMPARE(data.changelog(), "pak (1.0-1) stable; urgency=low\n\n * SAVE COMMENT: c\n\n " +
                                       FOOTER.trimmed() + "\n\nmy own notes\nwritten freely");
        QCOMPARE(data.changelog_style(), QStringLiteral("simple"));
        QSignalSpy saved(&data, &ControlFileData::dataSaved);
        data.save_data();
        // The first argument of dataSaved reports success.
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        ControlFileData back;
        back.load_data(dir.path());
        QCOMPARE(back.changelog(), data.changelog());

        ControlFileData fresh(QStringLiteral("pak"));
        fresh.changelog_append(makeEntry("pak", " * first"));
        // Appending to an empty changelog gives just the rendered entry, with no initial entry and
        // no trailing blank lines.
        QCOMPARE(fresh.changelog(), "pak (1.0-1) stable; urgency=low\n\n * first\n\n " + FOOTER.trimmed());
    }

    // A block marker of the user's own: headers are recognised by it, entries made here
    // carry it, and no text is ever dropped.
    void customBlockMarker() {
        test::ModelEnv env;
        env.cfg().set_chlog_block_marker(QStringLiteral("prio="));
        ControlFileData data(QStringLiteral("pak"));
        const QString text = QStringLiteral("pak (1.0-1) stable; prio=high\n\n * old entry\n\n -- someone");
        data.set_changelog(text);
        // Headers are found by the custom marker alone.
        QCOMPARE(data.changelog_gettable().at(0).mid(0, 4),
                 (QStringList{"pak", "(1.0-1)", "stable", "prio=high"}));
        // The default "urgency=low" no longer holds the marker, so building the entry fails.
        QCOMPARE(errorOf([&] { makeEntry("pak", "x"); }),
                 QStringLiteral(
                     "Urgency doesn't contain block marker for extended mode: urgency=low (Marker: prio=)"));
        data.changelog_append(makeEntry("pak", " * new", "stable", "prio=low"));
        QVERIFY(data.changelog().startsWith(QStringLiteral("pak (1.0-1) stable; prio=low\n\n * new")));
        // The old text, including its partial footer, stays verbatim as the tail.
        QVERIFY(data.changelog().endsWith(text));

        ControlFileData empty(QStringLiteral("e"));
        // The initial entry's urgency is the marker followed by "low".
        QCOMPARE(empty.changelog_gettable().at(0).at(3), QStringLiteral("prio=low"));
        QCOMPARE(empty.changelog_getobjects().size(), 1);

        // An empty marker setting falls back to the standard one (else every line would be a header).
        env.cfg().set_chlog_block_marker(QString());
        QCOMPARE(changelog_block_marker(), QStringLiteral("urgency="));
    }

    void individualHeader() {
        test::ModelEnv env;
        ChangelogEntry e = makeEntry("p", " * body");
        // The individual line replaces the generated header word for word when rendering.
        e.set_individual(QStringLiteral("my own header line urgency=low"));
        QCOMPARE(changelog::render({e}), "my own header line urgency=low\n\n * body\n\n " + FOOTER.trimmed());
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestChangelog)
#include "tst_changelog.moc"
