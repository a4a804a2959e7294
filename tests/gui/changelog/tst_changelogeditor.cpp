// The changelog editor: model per style, change marker, add/remove, mapper submits, write-back
// with its error path, and closing through the button, Escape and the window manager.
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "clock.h"
#include "constants.h"
#include "datadefinition.h"
#include "settingsenv.h"
#include "standinhost.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace kyt;
using kyt::test::StandInHost;

namespace {

// The changelog as the product data keeps it: as the control file gives it back (trimmed).
QString asStored(const QString& text) {
    // A throwaway ControlFileData runs the text through set_changelog and changelog, so
    // comparisons see the same stored form that the host's data produces from the raw text.
    ControlFileData data;
    data.set_changelog(text);
    return data.changelog();
}

const QString TWO_ENTRIES = QStringLiteral(
    "testpak (1.1-2) testing; urgency=middle\n\n * second\n\n -- Pat Packager <pat@example.lan>  Tue, 28 Apr "
    "2015 10:00:00 +0000\n\n"
    "testpak (1.0-1) stable; urgency=low\n\n * first\n\n -- Pat Packager <pat@example.lan>  Mon, 27 Apr 2015 "
    "12:33:04 +0000");
// Prepending 1.2-1 moves 1.0-1 to row 2, which is the row selectionChangeSubmitsDetails edits.
const QString THREE_ENTRIES =
    QStringLiteral("testpak (1.2-1) stable; urgency=high\n\n * third\n\n -- Pat Packager <pat@example.lan>  "
                   "Wed, 29 Apr 2015 09:00:00 +0000\n\n") +
    TWO_ENTRIES;
} // namespace

class TestChangelogEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsEnv> m_env;
    std::unique_ptr<StandInHost> m_host;
    // The window of each editor opened, as the main window makes it.
    QHash<ChangelogEditorComponent*, QPointer<ChangelogEditorDialog>> m_windows;

    // The style setting and the product data are set before the component is built. New entries
    // take their version from productversion and packageversion, so the tests expect "(1.3-4)".
    ChangelogEditorComponent* open(const QString& changelog, bool extended = true) {
        // The setting is stored as the text "True" or "False"; it decides whether the extended
        // dialog or the small one is created.
        m_env->cfg().set_use_extended_changelog(extended ? QStringLiteral("True") : QStringLiteral("False"));
        ControlFileData* data = m_host->controlData();
        data->set_id(QStringLiteral("testpak"));
        data->set_productversion(QStringLiteral("1.3"));
        data->set_packageversion(QStringLiteral("4"));
        data->set_changelog(changelog);
        auto* component = new ChangelogEditorComponent(m_host.get(), m_host.get());
        // The dialog is kept in a QPointer, so a dialog that has been destroyed reads back as null
        // rather than as a dangling pointer.
        m_windows.insert(component, ChangelogEditorDialog::create(component, m_host->mainWindow()));
        // Showing the window is needed for the visibility checks after closing and for the
        // selection and focus the tests use.
        ui(component)->show();
        return component;
    }
    // Returns null for a component that was never opened, because QHash::value default-constructs
    // the QPointer.
    ChangelogEditorDialog* ui(ChangelogEditorComponent* c) const { return m_windows.value(c); }
    // Null when the simple style made a ChangelogEditorDialogSmall; extendedModelShowsEntries
    // checks that with QVERIFY(dlg).
    ChangelogEditorDialogExtended* extended(ChangelogEditorComponent* c) const {
        return qobject_cast<ChangelogEditorDialogExtended*>(ui(c));
    }
    // The item is dereferenced unchecked, so row and column must exist in the model.
    static QString cell(ChangelogEditorComponent* c, int row, int column) {
        return c->model()->item(row, column)->text();
    }

private slots:
    // The clock is fixed to 2015-05-04 08:00 UTC before the host exists, so new entries carry the
    // trailer date "Mon, 04 May 2015 08:00:00 +0000" that twoAddsAreWrittenNewestFirst expects.
    void init() {
        m_env = std::make_unique<test::SettingsEnv>();
        Clock::setNow([] { return QDateTime(QDate(2015, 5, 4), QTime(8, 0, 0), Qt::UTC); });
        m_host = std::make_unique<StandInHost>();
    }
    // Teardown runs in the reverse order of init: the host first, then the window map, the clock
    // override and finally the settings environment.
    void cleanup() {
        m_host.reset();
        m_windows.clear();
        Clock::setNow({});
        m_env.reset();
    }

    // The extended model has one row per entry and five columns: product id, version, status,
    // urgency and details.
    void extendedModelShowsEntries() {
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        QVERIFY(c->extended());
        auto* dlg = extended(c);
        QVERIFY(dlg);
        QCOMPARE(c->model()->rowCount(), 2);
        QCOMPARE(c->model()->columnCount(), 5);
        QCOMPARE(c->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("product id"));
        QCOMPARE(c->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("urgency"));
        // The cells keep the header words as written: the version keeps its parentheses and the
        // urgency keeps its "urgency=" prefix.
        QCOMPARE(cell(c, 0, 1), QStringLiteral("(1.1-2)"));
        QCOMPARE(cell(c, 0, 2), QStringLiteral("testing"));
        QCOMPARE(cell(c, 1, 3), QStringLiteral("urgency=low"));
        // The product id column is read-only; only the other fields are edited.
        QVERIFY(!c->model()->item(0, 0)->isEditable());
        // The details column is hidden in the table and is edited through editDetail instead.
        QVERIFY(dlg->tblEntries->isColumnHidden(4));
        // A table that shows the changelog as it is holds no change.
        QVERIFY(!c->modelDataChanged());
        // Row 0 is selected and shown in the detail fields.
        QCOMPARE(dlg->selectedRow(), 0);
        // The detail fields show row 0, the newest entry, right after opening.
        QCOMPARE(dlg->cmbStatus->currentText(), QStringLiteral("testing"));
        QCOMPARE(dlg->cmbUrgency->currentText(), QStringLiteral("urgency=middle"));
        QVERIFY(dlg->editDetail->toPlainText().contains(QStringLiteral(" * second")));
        // The header label joins the product id and the version of the selected row.
        QCOMPARE(dlg->lblHeader->text(), QStringLiteral("testpak (1.1-2)"));
        // The boxes offer at least the valid values.
        for (const QString& s : CHLOG_STATI)
            QVERIFY(dlg->cmbStatus->findText(s) >= 0);
        // The urgency box lists the values with their "urgency=" prefix, as the model cells hold
        // them.
        for (const QString& u : CHLOG_URGENCIES)
            QVERIFY(dlg->cmbUrgency->findText(QStringLiteral("urgency=") + u) >= 0);
        // Title bar: minimise and maximise, no close button; the main window's icon.
        QVERIFY(dlg->windowFlags() & Qt::WindowMinMaxButtonsHint);
        // With no close button, the editor is closed through btnClose, Escape or a direct close().
        QVERIFY(!(dlg->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dlg->parentWidget(), m_host->mainWindow());
    }

    // A one-entry changelog: deleting is refused with a warning, and the single row stays.
    void lastEntryCannotBeDeleted() {
        ChangelogEditorComponent* c =
            open(QStringLiteral("testpak (1.0-1) stable; urgency=low\n\n * only\n"));
        auto* dlg = extended(c);
        QCOMPARE(c->model()->rowCount(), 1);
        QTest::mouseClick(dlg->btnDelete, Qt::LeftButton);
        QCOMPARE(c->model()->rowCount(), 1);
        QVERIFY(m_host->shown(MsgEnum::MS_WARN, QStringLiteral("Last entry can't be deleted!")));
        // With more rows the selected one goes and nothing is asked.
        c->add_entry();
        // Clearing the messages first means the isEmpty check below covers only the second delete.
        m_host->messages.clear();
        dlg->tblEntries->selectRow(1);
        QTest::mouseClick(dlg->btnDelete, Qt::LeftButton);
        QCOMPARE(c->model()->rowCount(), 1);
        QCOMPARE(cell(c, 0, 1), QStringLiteral("(1.3-4)"));
        QVERIFY(m_host->messages.isEmpty());
        // -1 stands for "no selection" and leaves the model untouched.
        c->remove_entry(-1); // no selection: nothing
        QCOMPARE(c->model()->rowCount(), 1);
    }

    // Each add inserts at row 0 and selects it, so two adds above two entries give four rows, and
    // closing writes the two new entries first.
    void twoAddsAreWrittenNewestFirst() {
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        auto* dlg = extended(c);
        QSignalSpy closed(c, &ChangelogEditorComponent::changelogClosed);
        QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
        QCOMPARE(dlg->selectedRow(), 0);
        QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
        QCOMPARE(c->model()->rowCount(), 4);
        // Closing through the button writes the model back and emits changelogClosed once.
        QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg->isVisible());

        const QList<ChangelogEntry> entries = m_host->controlData()->changelog_getobjects();
        QCOMPARE(entries.size(), 4);
        // The default body of a new entry. Its trailer date comes from the clock fixed in init.
        const QString body = QStringLiteral("\nPlease add a short description.\n\n -- Pat Packager "
                                            "<pat@example.lan>  Mon, 04 May 2015 08:00:00 +0000\n");
        // Both new entries have the same defaults: product id from the data id, version "(1.3-4)",
        // status stable and urgency=low.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(entries.at(i).productId(), QStringLiteral("testpak"));
            QCOMPARE(entries.at(i).version(), QStringLiteral("(1.3-4)"));
            QCOMPARE(entries.at(i).status(), QStringLiteral("stable"));
            QCOMPARE(entries.at(i).urgency(), QStringLiteral("urgency=low"));
        }
        QCOMPARE(c->model()->item(0, 4)->text(), body);
        QCOMPARE(entries.at(2).version(), QStringLiteral("(1.1-2)"));
        QCOMPARE(entries.at(3).version(), QStringLiteral("(1.0-1)"));
        QVERIFY(m_host->controlData()->changelog().startsWith(QStringLiteral(
            "testpak (1.3-4) stable; urgency=low\n\nPlease add a short description.\n\n -- Pat")));
    }

    // After Apply and Add the columns fit their texts again and the header still fills the width.
    void columnsFitAfterApplyAndAdd() {
        // A single entry whose version "(1-1)" is shorter than the "(1.3-4)" that Add brings in,
        // so the version column must widen.
        ChangelogEditorComponent* c = open(QStringLiteral("testpak (1-1) stable; urgency=low\n\n * first\n\n "
                                                          "-- Pat Packager <pat@example.lan>  Mon, 27 Apr "
                                                          "2015 12:33:04 +0000"));
        auto* dlg = extended(c);
        dlg->resize(700, 500);
        QTableView* table = dlg->tblEntries;
        // For every column before the urgency column, the present width must be at least what
        // resizeColumnToContents gives. The width is measured and then put back. All widths up to
        // urgency must add up to the viewport width, so the header reaches the right edge.
        const auto fitted = [table](const char* when) {
            const int last = ChangelogEditorComponent::ColUrgency;
            int sum = 0;
            for (int col = 0; col <= last; ++col) {
                sum += table->columnWidth(col);
                if (col == last)
                    continue;
                const int width = table->columnWidth(col);
                // Resizing to contents is only a measurement; the original width is restored on
                // the next line so later checks see the editor's own layout.
                table->resizeColumnToContents(col); // what the texts need
                const int needed = table->columnWidth(col);
                table->setColumnWidth(col, width);
                QVERIFY2(width >= needed,
                         qPrintable(QStringLiteral("%1: column %2 cut").arg(QLatin1String(when)).arg(col)));
            }
            QVERIFY2(
                sum >= table->viewport()->width(),
                qPrintable(QStringLiteral("%1: header ends before the right edge").arg(QLatin1String(when))));
        };
        fitted("opened");
        // "experimental" is longer than "stable", so applying it tests that the status column
        // grows.
        dlg->cmbStatus->setCurrentText(QStringLiteral("experimental"));
        QTest::mouseClick(dlg->btnSubmit, Qt::LeftButton);
        QCOMPARE(cell(c, 0, 2), QStringLiteral("experimental"));
        fitted("applied");
        QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
        QCOMPARE(cell(c, 0, 1), QStringLiteral("(1.3-4)"));
        fitted("added");
        dlg->resize(900, 500);
        // The resize is processed before measuring, so the check sees the layout after the width
        // change.
        QCoreApplication::processEvents();
        fitted("widened");
    }

    // An empty changelog still opens with one generated entry for the data id, and closing writes
    // it with version 1.3-4.
    void emptyChangelogGetsInitialEntry() {
        ChangelogEditorComponent* c = open(QString());
        QCOMPARE(c->model()->rowCount(), 1);
        QCOMPARE(cell(c, 0, 0), QStringLiteral("testpak"));
        c->close_dialog();
        const QString written = m_host->controlData()->changelog();
        QVERIFY(written.startsWith(QStringLiteral("testpak (1.3-4) ")));
        QCOMPARE(m_host->controlData()->changelog_getobjects().size(), 1);
    }

    // Moving the selection commits the detail fields of the row being left into the model, then
    // loads the new row into the fields.
    void selectionChangeSubmitsDetails() {
        ChangelogEditorComponent* c = open(THREE_ENTRIES);
        auto* dlg = extended(c);
        dlg->tblEntries->selectRow(2);
        QCOMPARE(dlg->lblHeader->text(), QStringLiteral("testpak (1.0-1)"));
        dlg->editDetail->moveCursor(QTextCursor::End);
        QTest::keyClicks(dlg->editDetail, QStringLiteral(" * edited"));
        dlg->cmbStatus->setCurrentText(QStringLiteral("experimental"));
        // No apply click happens here: the selection change alone stores row 2's typed text and
        // status.
        dlg->tblEntries->selectRow(1);
        QVERIFY(cell(c, 2, 4).endsWith(QStringLiteral(" * edited")));
        QCOMPARE(cell(c, 2, 2), QStringLiteral("experimental"));
        // Row 1 untouched and now in the fields.
        QCOMPARE(cell(c, 1, 2), QStringLiteral("testing"));
        QCOMPARE(dlg->cmbStatus->currentText(), QStringLiteral("testing"));
        QVERIFY(!dlg->editDetail->toPlainText().contains(QStringLiteral("edited")));
        // The apply button writes the fields of the shown row.
        dlg->cmbUrgency->setCurrentText(QStringLiteral("urgency=high"));
        QTest::mouseClick(dlg->btnSubmit, Qt::LeftButton);
        QCOMPARE(cell(c, 1, 3), QStringLiteral("urgency=high"));
        c->close_dialog();
        const QList<ChangelogEntry> entries = m_host->controlData()->changelog_getobjects();
        QCOMPARE(entries.at(2).status(), QStringLiteral("experimental"));
        QCOMPARE(entries.at(1).urgency(), QStringLiteral("urgency=high"));
    }

    // The column numbers match the model: 2 is status and 3 is urgency. Each value fails
    // validation only when the editor closes.
    void brokenEntryLeavesChangelogUnchanged_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("status") << 2 << QStringLiteral("bogus");
        QTest::newRow("urgency") << 3 << QStringLiteral("soon");
    }
    void brokenEntryLeavesChangelogUnchanged() {
        QFETCH(int, column);
        QFETCH(QString, value);
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        auto* dlg = extended(c);
        QSignalSpy closed(c, &ChangelogEditorComponent::changelogClosed);
        QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
        dlg->tblEntries->selectRow(2);
        (column == 2 ? dlg->cmbStatus : dlg->cmbUrgency)->setCurrentText(value);
        QTest::mouseClick(dlg->btnSubmit, Qt::LeftButton);
        QCOMPARE(cell(c, 2, column), value);
        dlg->tblEntries->selectRow(0);
        QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
        // The message names the entry and the reason; nothing is written, and the editor stays
        // open with every row typed, the rejected one selected.
        QCOMPARE(m_host->messages.size(), 1);
        // Each message is a pair of kind and text.
        const QString shown = m_host->messages.first().second;
        QVERIFY(m_host->messages.first().first == MsgEnum::MS_ERR);
        // Entries are counted from 1: model row 2 is reported as "Entry 3", followed by its header
        // "testpak (1.0-1)".
        QVERIFY2(
            shown.startsWith(QStringLiteral("Error in changelog data, check for erroneous changelog entries "
                                            "or use simple editor mode.@@Entry 3 (testpak (1.0-1)): ")),
            qPrintable(shown));
        QVERIFY2(shown.endsWith(column == 2
                                    ? QStringLiteral("Status must be testing or stable: bogus")
                                    : QStringLiteral("Urgency doesn't contain block marker for extended "
                                                     "mode: soon (Marker: urgency=)")),
                 qPrintable(shown));
        // A failed validation writes nothing: the stored changelog is still exactly TWO_ENTRIES,
        // and no close signal was sent.
        QCOMPARE(m_host->controlData()->changelog(), TWO_ENTRIES);
        QCOMPARE(closed.count(), 0);
        QVERIFY(dlg->isVisible());
        QCOMPARE(c->model()->rowCount(), 3);
        QCOMPARE(dlg->selectedRow(), 2);
        // Corrected, it closes and writes all three entries.
        (column == 2 ? dlg->cmbStatus : dlg->cmbUrgency)
            ->setCurrentText(column == 2 ? QStringLiteral("stable") : QStringLiteral("urgency=low"));
        // The corrected value is not applied by hand; closing through Escape takes the shown
        // fields, validates and writes all three rows.
        QTest::keyClick(dlg, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(m_host->controlData()->changelog_getobjects().size(), 3);
    }

    // Each row gives a changelog text and the details cell expected for its first entry.
    void untouchedEditorKeepsChangelog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body"); // what the first row holds as details
        // A fifth header word stays in the urgency part. The blank line after the header becomes
        // the leading "\n" of the details.
        QTest::newRow("header wider than four words")
            << QStringLiteral("pkg (1.0-3) stable; urgency=low extra\n\n * body line\n\n -- Pat Packager "
                              "<pat@example.lan>  Mon, 27 Apr 2015 12:33:04 +0000\n\n") +
                   TWO_ENTRIES
            << QStringLiteral(
                   "\n * body line\n\n -- Pat Packager <pat@example.lan>  Mon, 27 Apr 2015 12:33:04 "
                   "+0000\n");
        // Three header words and no blank line: the details start directly with the body line.
        QTest::newRow("header narrower than four words")
            << QStringLiteral("pkg (1.0-3) urgency=low\n * short header\n")
            << QStringLiteral(" * short header\n");
        // Carriage returns and trailing blanks are dropped in the model ("\n * first\n"), yet an
        // untouched editor must leave the stored text alone.
        QTest::newRow("carriage returns and trailing blanks")
            << QStringLiteral("testpak (1.0-1) stable; urgency=low\r\n\r\n * first  \r\n\r\n\r\n")
            << QStringLiteral("\n * first\n");
    }
    void untouchedEditorKeepsChangelog() {
        QFETCH(QString, text);
        QFETCH(QString, body);
        // Each close path gets its own editor; open resets the control data to the same text every
        // time.
        for (const char* way : {"button", "escape", "window"}) {
            ChangelogEditorComponent* c = open(text);
            auto* dlg = extended(c);
            QCOMPARE(c->model()->columnCount(), 5);
            QCOMPARE(cell(c, 0, ChangelogEditorComponent::ColDetails), body);
            QVERIFY(!c->modelDataChanged());
            QSignalSpy written(c, &ChangelogEditorComponent::changelogWritten);
            // way is a C string, so it is compared through QByteArray by content, not by pointer.
            if (way == QByteArray("button"))
                QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
            else if (way == QByteArray("escape"))
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                dlg->close();
            QVERIFY2(!dlg->isVisible(), way);
            // Nothing was written back: the stored text equals asStored(text), changelogWritten
            // stayed silent and no message appeared.
            QCOMPARE(m_host->controlData()->changelog(), asStored(text));
            QCOMPARE(written.count(), 0);
            QVERIFY(m_host->messages.isEmpty());
        }
    }

    // The five-word header keeps "urgency=low extra" in both the cell and the box. After an edit
    // the entry is rebuilt as header, one blank line and the body, so the result ends in "body
    // line\n * more" with no newline.
    void wideHeaderKeepsItsWordsAndBody() {
        const QString text = QStringLiteral("pkg (1.0-3) stable; urgency=low extra\n\n * body line\n");
        ChangelogEditorComponent* c = open(text);
        auto* dlg = extended(c);
        QCOMPARE(cell(c, 0, ChangelogEditorComponent::ColUrgency), QStringLiteral("urgency=low extra"));
        QCOMPARE(dlg->cmbUrgency->currentText(), QStringLiteral("urgency=low extra"));
        QSignalSpy written(c, &ChangelogEditorComponent::changelogWritten);
        dlg->editDetail->moveCursor(QTextCursor::End);
        QTest::keyClicks(dlg->editDetail, QStringLiteral(" * more"));
        QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
        QCOMPARE(m_host->controlData()->changelog(),
                 QStringLiteral("pkg (1.0-3) stable; urgency=low extra\n\n * body line\n * more"));
        QCOMPARE(written.count(), 1);
    }

    // Text that is not an entry differs from the model built from it. The editor counts as changed
    // from the start, and closing writes the converted text with each line indented as "      > ".
    void freeTextIsStillConverted() {
        // Opening the table on free text converts it; closing writes the conversion back.
        ChangelogEditorComponent* c = open(QStringLiteral("some notes\n"));
        QVERIFY(c->modelDataChanged());
        QSignalSpy written(c, &ChangelogEditorComponent::changelogWritten);
        c->close_dialog();
        QCOMPARE(written.count(), 1);
        QVERIFY(m_host->controlData()->changelog().contains(QStringLiteral("      > some notes")));
    }

    void escapeAndWindowCloseTakeTheCloseRoad() {
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        auto* dlg = extended(c);
        QSignalSpy closed(c, &ChangelogEditorComponent::changelogClosed);
        // Escape inside the details field still closes the editor and keeps what was typed.
        dlg->editDetail->setFocus();
        dlg->editDetail->moveCursor(QTextCursor::End);
        QTest::keyClicks(dlg->editDetail, QStringLiteral(" * late"));
        QTest::keyClick(dlg->editDetail, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg->isVisible());
        QVERIFY(
            m_host->controlData()->changelog_getobjects().first().text().contains(QStringLiteral(" * late")));

        // A second editor is opened alongside the first; m_windows holds both windows.
        ChangelogEditorComponent* again = open(TWO_ENTRIES);
        QSignalSpy closedAgain(again, &ChangelogEditorComponent::changelogClosed);
        ui(again)->close(); // the window manager's close
        QCOMPARE(closedAgain.count(), 1);
        QVERIFY(!ui(again)->isVisible());
    }

    // In the simple style the whole changelog is one text field over a one-row model. Closing
    // without typing keeps the stored form; typing marks a change, and the written text has its
    // "\r\n" turned into "\n".
    void simpleFormKeepsTextUntilTyped() {
        // Carriage returns and trailing blanks must survive an editor that was only looked at.
        const QString text = QStringLiteral("Free text line one\r\nline two  \r\n\r\n -- someone\n");
        ChangelogEditorComponent* c = open(text, false);
        auto* dlg = qobject_cast<ChangelogEditorDialogSmall*>(ui(c));
        QVERIFY(dlg);
        QCOMPARE(c->model()->rowCount(), 1);
        QVERIFY(dlg->editChangelog->toPlainText().contains(QStringLiteral("line two")));
        QVERIFY(!c->modelDataChanged());
        dlg->editChangelog->setFocus();
        QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
        QCOMPARE(m_host->controlData()->changelog(), asStored(text));
        QVERIFY(!c->modelDataChanged());

        ChangelogEditorComponent* typed = open(text, false);
        auto* dlg2 = qobject_cast<ChangelogEditorDialogSmall*>(ui(typed));
        dlg2->editChangelog->moveCursor(QTextCursor::Start);
        QTest::keyClicks(dlg2->editChangelog, QStringLiteral("NEW "));
        QTest::keyClick(dlg2, Qt::Key_Escape);
        QVERIFY(typed->modelDataChanged());
        QVERIFY(m_host->controlData()->changelog().startsWith(QStringLiteral("NEW Free text line one\n")));
        // The written changelog is marked with the style "simple".
        QCOMPARE(m_host->controlData()->changelog_style(), QStringLiteral("simple"));
    }

    // The language is switched at runtime. QTRY_COMPARE waits because the new header texts may
    // arrive only after events are handled.
    void languageChangeRetranslates() {
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        auto* dlg = extended(c);
        Translator* translator = Translator::instance();
        const QString before = translator->current_language();
        translator->install_translations(QStringLiteral("de"));
        QTRY_COMPARE(c->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Produkt-ID"));
        QCOMPARE(dlg->btnAdd->text(), QStringLiteral("Eintrag &hinzufügen"));
        // The rows stay as they were.
        QCOMPARE(c->model()->rowCount(), 2);
        QCOMPARE(dlg->cmbStatus->currentText(), QStringLiteral("testing"));
        // "en" is given back as "System"; any other language is restored as it was.
        translator->install_translations(before == QLatin1String("en") ? QStringLiteral("System") : before);
        QTRY_COMPARE(c->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("product id"));
    }

    // Only rowsInserted and rowsRemoved fire for one add and one remove, so the host counts
    // exactly 2 changes.
    void modelSignalsReachTheHost() {
        // What the main window controller connects: every model change marks the project.
        ChangelogEditorComponent* c = open(TWO_ENTRIES);
        QStandardItemModel* model = c->model();
        QObject::connect(model, &QStandardItemModel::itemChanged, [this] { m_host->model_data_changed(); });
        QObject::connect(model, &QStandardItemModel::rowsInserted, [this] { m_host->model_data_changed(); });
        QObject::connect(model, &QStandardItemModel::rowsRemoved, [this] { m_host->model_data_changed(); });
        c->add_entry();
        extended(c)->tblEntries->selectRow(0);
        c->remove_entry(0);
        QCOMPARE(m_host->changes, 2);
        // update_table_model replaces all rows with the given five-field rows, emits
        // modelDataUpdated once and selects row 0.
        QSignalSpy updated(c, &ChangelogEditorComponent::modelDataUpdated);
        c->update_table_model(model, {{QStringLiteral("a"), QStringLiteral("(1-1)"), QStringLiteral("stable"),
                                       QStringLiteral("urgency=low"), QStringLiteral("\n x")}});
        QCOMPARE(updated.count(), 1);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(extended(c)->selectedRow(), 0);
    }
};

// QTEST_MAIN creates the application object. The .moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestChangelogEditor)
#include "tst_changelogeditor.moc"
