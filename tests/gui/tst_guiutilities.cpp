// Shared GUI utilities: product table model, option-button group, script validator,
// HTML builder, language-change handling and the translator.
#include "logwindow.h"
#include "utilities.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace kyt;

namespace {
// Builds one table row of plain text items; appendRow on the model takes ownership of every item,
// so nothing here is deleted.
QList<QStandardItem*> makeRow(const QStringList& texts) {
    QList<QStandardItem*> row;
    for (const QString& t : texts)
        row << new QStandardItem(t);
    return row;
}

// True only when each existing cell of the row has the given foreground colour; cells past the
// row's own width are null and skipped.
bool rowColoured(const QStandardItemModel& model, int row, const QColor& color) {
    for (int c = 0; c < model.columnCount(); ++c) {
        const QStandardItem* item = model.item(row, c);
        if (item && item->data(Qt::ForegroundRole).value<QBrush>().color() != color)
            return false;
    }
    // A cell with no foreground yields a default brush whose colour is black, so with black as the
    // colour the loop alone would accept an uncoloured row; the first cell must really carry a
    // ForegroundRole value. The row must have a first cell.
    return model.item(row, 0)->data(Qt::ForegroundRole).isValid();
}

// A window with counters for the language-change steps.
class Probe : public QWidget, public EventMixin {
public:
    // Records each retranslation step in call order, so a test can check both which steps ran and
    // their sequence.
    QStringList calls;
    // When set, retranslateUi throws after recording itself, to show that later steps still run.
    bool failUi = false;
    void retranslateMsg() override { calls << QStringLiteral("msg"); }

protected:
    void retranslateUi() override {
        calls << QStringLiteral("ui");
        if (failUi)
            throw std::runtime_error("half-built form");
    }
    // Hands the event to handleChangeEvent first, then to QWidget so the base class still sees it.
    void changeEvent(QEvent* e) override {
        handleChangeEvent(e);
        QWidget::changeEvent(e);
    }
};

// Stands in for a window's owner: it records "owner" and then always throws. Its calls pointer
// must be set before any language change reaches it, since it is dereferenced unchecked.
class Controller : public QObject, public Retranslatable {
public:
    QStringList* calls = nullptr;
    void retranslateMsg() override {
        *calls << QStringLiteral("owner");
        throw std::runtime_error("controller not ready");
    }
};
} // namespace

class TestGuiUtilities : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every later slot can rely on the GUI resources.
    void initTestCase() { initGuiResources(); }

    void markerRule_data();
    void markerRule();
    void markerListKeepsOneCopy();
    void wideRowWidensModel();

    void optionGroup_data();
    void optionGroup();
    void optionGroupThroughMapper();

    void scriptValidator_data();
    void scriptValidator();

    void tableEdgeRules_data();
    void tableEdgeRules();
    void tableContents();
    void pageHead();

    void languageChangeSteps();

    // QtTest runs slots in declaration order; this slot creates the Translator instance that the
    // three slots after it fetch with the argument-less instance().
    void systemWithoutCatalogueFallsBackToEnglish();
    void languageComboBox();
    void languageSetsLocaleOfQtWidgets();
    void switchingToGermanRetranslatesOpenDialog();
};

// ---- VeskProductTableModel -------------------------------------------------------------------

void TestGuiUtilities::markerRule_data() {
    // The markers to add, the error column (or -1), the row to append, and whether its foreground
    // should end up in the error colour.
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<int>("column"); // -1: unset
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("coloured");
    const QStringList depotRow = {QStringLiteral("prod"), QStringLiteral("1.0"), QStringLiteral("1"),
                                  QStringLiteral("install ERROR: checksum")};
    // "error" matches "ERROR" in column 3, so the marker test ignores case.
    QTest::newRow("lower marker, upper text in column") << QStringList{"error"} << 3 << depotRow << true;
    // "prod" is only in column 0; with the column set to 3 it is not searched, so the row stays
    // uncoloured.
    QTest::newRow("marker in another column only") << QStringList{"prod"} << 3 << depotRow << false;
    QTest::newRow("column beyond the row") << QStringList{"error"} << 7 << depotRow << false;
    // With no column set, every cell is searched: "CHECKSUM" is found in the fourth cell's text,
    // ignoring case.
    QTest::newRow("no column: any cell") << QStringList{"CHECKSUM"} << -1 << depotRow << true;
    QTest::newRow("no match") << QStringList{"missing"} << -1 << depotRow << false;
    // Only one marker needs to match: "1.0" in column 1 colours the row though "nothing" is found
    // nowhere.
    QTest::newRow("second marker matches") << QStringList{"nothing", "1.0"} << 1 << depotRow << true;
    QTest::newRow("no markers") << QStringList{} << -1 << depotRow << false;
}

void TestGuiUtilities::markerRule() {
    QFETCH(QStringList, markers);
    QFETCH(int, column);
    QFETCH(QStringList, row);
    QFETCH(bool, coloured);
    // Zero rows and three columns, while the rows appended here have four cells.
    VeskProductTableModel model(0, 3);
    model.set_error_color(QStringLiteral("#ce34da"));
    for (const QString& m : markers)
        model.append_error_marker(m);
    // Left unset for -1, so the model's own default column rule applies.
    if (column >= 0)
        model.set_error_column(column);
    model.appendRow(makeRow(row));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.item(0, 0)->text(), row.first());
    QCOMPARE(rowColoured(model, 0, QColor(QStringLiteral("#ce34da"))), coloured);
    // An uncoloured row must carry no foreground at all, not merely another colour.
    if (!coloured)
        QVERIFY(!model.item(0, 0)->data(Qt::ForegroundRole).isValid());
}

void TestGuiUtilities::markerListKeepsOneCopy() {
    VeskProductTableModel model(0, 3);
    // Before any set_error_color the colour is black.
    QCOMPARE(model.error_color().color(), QColor(QStringLiteral("#000000")));
    model.append_error_marker(QStringLiteral("Error"));
    // The second "Error" is dropped: the list keeps first-insertion order with one copy of each
    // marker.
    model.append_error_marker(QStringLiteral("Error"));
    model.append_error_marker(QStringLiteral("Failed"));
    QCOMPARE(model.error_markers(), (QStringList{"Error", "Failed"}));
    model.set_error_color(Qt::red);
    QCOMPARE(model.error_color().color(), QColor(Qt::red));
}

void TestGuiUtilities::wideRowWidensModel() {
    // The depot manager's models have three columns and a fourth, status column per row.
    VeskProductTableModel model(0, 3);
    // Checks the model's signals and counts after each change, failing the test on any
    // inconsistency, which matters when a four-cell row widens a three-column model.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set_error_column(3);
    model.append_error_marker(QStringLiteral("Error"));
    model.set_error_color(Qt::red);
    model.appendRow(makeRow({"a", "1", "2", "ok"}));
    model.appendRow(makeRow({"b", "1", "2", "Error"}));
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 2);
    // The "ok" row has no marker in column 3 and stays uncoloured; the "Error" row is red in every
    // cell.
    QVERIFY(!rowColoured(model, 0, Qt::red));
    QVERIFY(rowColoured(model, 1, Qt::red));
}

// ---- SpecialOptionButtonGroup ----------------------------------------------------------------------

void TestGuiUtilities::optionGroup_data() {
    // True gives a radio pair; false gives a lone check box with no right button.
    QTest::addColumn<bool>("withRightButton");
    QTest::addColumn<bool>("value");
    QTest::newRow("radio pair, true") << true << true;
    QTest::newRow("radio pair, false") << true << false;
    QTest::newRow("check box only, false") << false << false;
    QTest::newRow("check box only, true") << false << true;
}

void TestGuiUtilities::optionGroup() {
    QFETCH(bool, withRightButton);
    QFETCH(bool, value);
    QWidget form;
    // The left button controls the first list of widgets, the right button (if any) the second
    // list.
    QAbstractButton* left = withRightButton ? static_cast<QAbstractButton*>(new QRadioButton(&form))
                                            : static_cast<QAbstractButton*>(new QCheckBox(&form));
    QRadioButton* right = withRightButton ? new QRadioButton(&form) : nullptr;
    auto* first = new QLineEdit(&form);
    auto* second1 = new QLineEdit(&form);
    auto* second2 = new QLineEdit(&form);
    SpecialOptionButtonGroup group(left, right, {first}, {second1, second2}, &form);
    // A new group starts checked.
    QVERIFY(group.getChecked());
    // Flipping first makes the next call a real change, so the checks below cannot pass on the
    // initial state alone.
    group.setChecked(!value); // start from the opposite state
    group.setChecked(value);
    QCOMPARE(group.getChecked(), value);
    // The same state is readable as the "checked" property, which QDataWidgetMapper uses.
    QCOMPARE(group.property("checked").toBool(), value);
    QCOMPARE(left->isChecked(), value);
    if (right)
        QCOMPARE(right->isChecked(), !value);
    QCOMPARE(first->isEnabled(), value);
    QCOMPARE(second1->isEnabled(), !value);
    QCOMPARE(second2->isEnabled(), !value);
    form.show();
    // The group is never shown even with its form, because it only carries the state.
    QVERIFY(!group.isVisible()); // only a mapping target
}

void TestGuiUtilities::optionGroupThroughMapper() {
    QWidget form;
    auto* yes = new QRadioButton(&form);
    auto* no = new QRadioButton(&form);
    auto* dependent = new QLineEdit(&form);
    SpecialOptionButtonGroup group(yes, no, {dependent}, {}, &form);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), false);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    // Binds model column 0 to the group's "checked" property, so the mapper writes the bool into
    // the group.
    mapper.addMapping(&group, 0, "checked");
    mapper.toFirst();
    // The false value from the model checks the right button and disables the dependent field.
    QVERIFY(!yes->isChecked());
    QVERIFY(no->isChecked());
    QVERIFY(!dependent->isEnabled());
    // The dialog writes the model when a button is clicked; the mapper re-applies the enabling.
    model.setData(model.index(0, 0), true);
    QVERIFY(yes->isChecked());
    QVERIFY(dependent->isEnabled());
}

// ---- ScriptFileValidator --------------------------------------------------------------------------

void TestGuiUtilities::scriptValidator_data() {
    // The entered script name, whether the package folder exists, whether the folder is written
    // with backslashes, and the expected validator state.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("backslashes");
    QTest::addColumn<int>("state");
    // An empty field is Intermediate whether or not the folder exists, so the user can still type.
    QTest::newRow("empty") << QString() << true << false << int(QValidator::Intermediate);
    QTest::newRow("empty, folder missing") << QString() << false << false << int(QValidator::Intermediate);
    QTest::newRow("existing file") << "setup.veskscript" << true << false << int(QValidator::Acceptable);
    QTest::newRow("existing file in a subfolder")
        << "sub/helper.veskinc" << true << false << int(QValidator::Acceptable);
    QTest::newRow("label with backslashes")
        << "setup.veskscript" << true << true << int(QValidator::Acceptable);
    QTest::newRow("missing file") << "uninstall.veskscript" << true << false << int(QValidator::Invalid);
    // "sub" exists under CLIENT_DATA but is a directory, which is rejected.
    QTest::newRow("a folder is not a script") << "sub" << true << false << int(QValidator::Invalid);
    QTest::newRow("folder missing") << "setup.veskscript" << false << false << int(QValidator::Invalid);
}

void TestGuiUtilities::scriptValidator() {
    QFETCH(QString, text);
    QFETCH(bool, folderExists);
    QFETCH(bool, backslashes);
    QFETCH(int, state);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pkg/CLIENT_DATA/sub")));
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(dir.filePath(QStringLiteral("pkg/CLIENT_DATA/setup.veskscript"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("pkg/CLIENT_DATA/sub/helper.veskinc"))).open(QIODevice::WriteOnly);
    QString folder = dir.filePath(folderExists ? QStringLiteral("pkg") : QStringLiteral("nope"));
    // Turns every slash of the folder path into a backslash.
    if (backslashes)
        folder.replace(QLatin1Char('/'), QLatin1Char('\\'));

    QWidget mainWindow;
    auto* label = new QLabel(folder, &mainWindow);
    // The folder reaches the validator only through this label in the main window; the field
    // itself is not given a path.
    label->setObjectName(QStringLiteral("lblPacketFolder"));
    auto* field = new QLineEdit(&mainWindow);
    ScriptFileValidator validator(&mainWindow, field);
    QString input = text;
    // validate must leave both the text and the cursor position as they were; 3 is an arbitrary
    // position.
    int pos = 3;
    QCOMPARE(int(validator.validate(input, pos)), state);
    QCOMPARE(input, text);
    QCOMPARE(pos, 3);
}

// ---- HtmlTools ---------------------------------------------------------------------------------------

void TestGuiUtilities::tableEdgeRules_data() {
    using Rows = QList<HtmlTools::Row>;
    // headerCells of -1 means the output must be empty, not merely without cells.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<int>("headerCells");
    QTest::addColumn<int>("dataCells");
    // Neither an empty list nor a header-only list produces a table.
    QTest::newRow("empty list") << Rows{} << true << -1 << -1;
    QTest::newRow("single header row") << Rows{{"Depot", "Repo"}} << true << -1 << -1;
    QTest::newRow("single row, headers off") << Rows{{"a", "b"}} << false << 0 << 2;
    // The two header cells are not padded to the data rows' width: 2 th cells and 2 x 4 = 8 td
    // cells.
    QTest::newRow("short header over wide rows")
        << Rows{{"left", "right"}, {"p1", "1.0", "p2", "2.0"}, {"p3", "1.1", "p4", "2.1"}} << true << 2 << 8;
    // The column count comes from the data rows: the three-cell header is cut to 2 th cells over 2
    // td cells.
    QTest::newRow("long header cut to column count") << Rows{{"a", "b", "c"}, {"x", "y"}} << true << 2 << 2;
    // The one-cell data row is padded to the header's width: 3 + 3 = 6 td cells.
    QTest::newRow("short data row padded")
        << Rows{{"h1", "h2", "h3"}, {"1", "2", "3"}, {"4"}} << true << 3 << 6;
}

void TestGuiUtilities::tableEdgeRules() {
    QFETCH(QList<HtmlTools::Row>, rows);
    QFETCH(bool, headers);
    QFETCH(int, headerCells);
    QFETCH(int, dataCells);
    // The 2 becomes each header cell's colspan; with an empty title and these flags the result is
    // a bare table fragment with no page around it.
    const QString table = HtmlTools::Array2HTMLTable(
        rows, 2, QString(), QStringLiteral("#ffffff"), QStringLiteral("#F0F9FF"), QStringLiteral("#007EE5"),
        QStringLiteral("#000000"), QStringLiteral("#ffffff"), headers, true);
    if (headerCells < 0) {
        QVERIFY(table.isEmpty());
        return;
    }
    QCOMPARE(table.count(QStringLiteral("<th align=\"left\" colspan=\"2\">")), headerCells);
    QCOMPARE(table.count(QStringLiteral("<td>")), dataCells);
    QVERIFY(table.startsWith(QStringLiteral("<p align=\"left\">")));
    QVERIFY(
        table.contains(QStringLiteral("<table class=\"hilite\" id=\"highlight\" style=\"width: 80%;\">")));
    QVERIFY(!table.contains(QStringLiteral("<html")));
}

void TestGuiUtilities::tableContents() {
    // A null QVariant becomes an empty cell and the number 42 becomes its text.
    const QList<HtmlTools::Row> rows = {{"Product", "Version"}, {"firefox", QVariant()}, {"a<b>&c", 42}};
    const QString page =
        HtmlTools::Array2HTMLTable(rows, QStringLiteral("1"), QStringLiteral("Depot content:"));
    QVERIFY(page.startsWith(HtmlTools::HTMLHeader(QStringLiteral("Depot content:"))));
    // The tail is the footer from pageHead, after the table's closing tags.
    QVERIFY(page.endsWith(QStringLiteral("</table>\n</p>\n\r\n</body></html>")));
    QVERIFY(page.contains(QStringLiteral("<thead>\n<tr><th align=\"left\" colspan=\"1\">Product</th>"
                                         "<th align=\"left\" colspan=\"1\">Version</th></tr>\n</thead>")));
    QVERIFY(page.contains(QStringLiteral("<tr><td>firefox</td><td></td></tr>")));
    // Server data is text: markup in it is shown, not interpreted.
    QVERIFY(page.contains(QStringLiteral("<tr><td>a&lt;b&gt;&amp;c</td><td>42</td></tr>")));
}

void TestGuiUtilities::pageHead() {
    QCOMPARE(HtmlTools::HTMLFooter(), QStringLiteral("\r\n</body></html>"));
    // With no title the title element is empty and no h2 heading is written.
    const QString plain = HtmlTools::HTMLHeader();
    QVERIFY(plain.startsWith(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title></title>")));
    QVERIFY(!plain.contains(QStringLiteral("<h2")));
    QVERIFY(plain.endsWith(QStringLiteral("<body>\n")));
    QCOMPARE(plain.count(QStringLiteral("<style")), 1);
    QCOMPARE(plain.count(QStringLiteral("<script")), 1);
    // Each of these rules and script fragments must appear verbatim with the default colours.
    for (const char* rule :
         {"table { margin: 1em; border-collapse: collapse; }",
          "td, th { padding: .3em; border: 1px #ccc solid; }",
          "thead { background: #007EE5; color: #ffffff; }", "tbody { background: #ffffff; color: #000000; }",
          "#highlight tr.hilight { background: #F0F9FF; }", "h2 { font-size: 100%; }",
          "body { font-size: 94%; font-family: Helvetica, Arial, sans-serif; line-height: 100%; }",
          "  h2 { font-size: 94%; }", "  thead { background: #000000; color: #ffffff; }",
          "  body { border: 1px solid #ccc; }", "className != 'hilite'", "this.className = 'hilight'",
          "this.className = ''", "nodeName != 'TBODY'"})
        QVERIFY2(plain.contains(QString::fromUtf8(rule)), rule);

    const QString titled = HtmlTools::HTMLHeader(
        QStringLiteral("Compare depots: a & b"), QStringLiteral("#111111"), QStringLiteral("#222222"),
        QStringLiteral("#333333"), QStringLiteral("#444444"), QStringLiteral("#aaaaaa"));
    // The title is HTML-escaped both in the title element and in the h2.
    QVERIFY(titled.contains(QStringLiteral("<title>Compare depots: a &amp; b</title>")));
    QVERIFY(titled.endsWith(QStringLiteral("<body>\n<h2 align=\"center\">Compare depots: a &amp; b</h2>\n")));
    QVERIFY(titled.contains(QStringLiteral("thead { background: #333333; color: #aaaaaa; }")));
    QVERIFY(titled.contains(QStringLiteral("tbody { background: #111111; color: #444444; }")));
    QVERIFY(titled.contains(QStringLiteral("#highlight tr.hilight { background: #222222; }")));
}

// ---- EventMixin ----------------------------------------------------------------------------------------

void TestGuiUtilities::languageChangeSteps() {
    Probe probe;
    Controller controller;
    controller.calls = &probe.calls;
    probe.setEventOwner(&controller);
    probe.failUi = true; // a failing step does not stop the others
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&probe, &change);
    // The UI step fails, yet the message step and the owner's step still run, in that order; the
    // owner's throw is absorbed as well.
    QCOMPARE(probe.calls, (QStringList{"ui", "msg", "owner"}));
    probe.calls.clear();
    QEvent other(QEvent::FontChange);
    QApplication::sendEvent(&probe, &other);
    // Only LanguageChange triggers the steps; a font change records nothing.
    QVERIFY(probe.calls.isEmpty());
}

// ---- Translator ------------------------------------------------------------------------------------------

void TestGuiUtilities::systemWithoutCatalogueFallsBackToEnglish() {
    // The test runs with a French system locale, for which there is no catalogue.
    Translator* translator = Translator::instance(qApp, QStringLiteral("veskcrateforge"));
    // Without arguments instance() returns the object created by the call above.
    QCOMPARE(Translator::instance(), translator);
    QCOMPARE(translator->system_language(), QStringLiteral("fr"));
    QVERIFY(translator->available_languages().contains(QStringLiteral("de")));
    translator->install_translations(QStringLiteral("de"));
    QCOMPARE(translator->current_language(), QStringLiteral("de"));
    // "System" maps to the French system language, which has no catalogue, so English is used.
    translator->install_translations(QStringLiteral("System"));
    QCOMPARE(translator->current_language(), QStringLiteral("en"));
    // Under English, translate returns the source text unchanged.
    QCOMPARE(QCoreApplication::translate("LogDialog", "Log level:"), QStringLiteral("Log level:"));
}

void TestGuiUtilities::languageComboBox() {
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    Translator* translator = Translator::instance();
    translator->setup_language_combobox(&dialog, combo);
    // Filling twice must not duplicate the entries: still exactly "System" and "de".
    translator->setup_language_combobox(&dialog, combo); // a reopened settings dialog fills it again
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("System"));
    QCOMPARE(combo->itemText(1), QStringLiteral("de"));
    // "System" has no catalogue path; "de" carries the resource path of its catalogue.
    QCOMPARE(combo->itemData(0).toString(), QString());
    QCOMPARE(combo->itemData(1).toString(), QStringLiteral(":locale/veskcrateforge_de.qm"));
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(combo->model());
    QVERIFY(proxy);
    // The combo's sorting proxy is owned by the dialog and can be found there by its object name.
    QCOMPARE(proxy->parent(), &dialog);
    QCOMPARE(dialog.findChild<QSortFilterProxyModel*>(QStringLiteral("sortFilterProxyModelLanguage")), proxy);

    // Changing the selection installs that language at once.
    combo->setCurrentIndex(1);
    QCOMPARE(translator->current_language(), QStringLiteral("de"));
    combo->setCurrentIndex(0);
    QCOMPARE(translator->current_language(), QStringLiteral("en"));
}

// Calendars, date and number fields of every open window follow the language, not the system.
void TestGuiUtilities::languageSetsLocaleOfQtWidgets() {
    Translator* translator = Translator::instance();
    translator->install_translations(QStringLiteral("System")); // French system: English
    QDialog dialog;
    auto* calendar = new QCalendarWidget(&dialog);
    // 13 December 2999 is a Friday; the format spells out the weekday and month so the language
    // shows in the text.
    auto* date = new QDateEdit(QDate(2999, 12, 13), &dialog);
    date->setDisplayFormat(QStringLiteral("dddd, d. MMMM yyyy"));
    auto* number = new QDoubleSpinBox(&dialog);
    number->setValue(1.5);
    dialog.show();
    QCOMPARE(date->text(), QStringLiteral("Friday, 13. December 2999"));

    translator->install_translations(QStringLiteral("de"));
    // A dialog created after the switch gets German too, so the language also sets the default
    // locale for new widgets.
    QDialog later; // a window opened after the switch
    for (QWidget* w : std::initializer_list<QWidget*>{calendar, date, number, &later})
        QTRY_COMPARE(w->locale().language(), QLocale::German);
    QTRY_COMPARE(date->text(), QStringLiteral("Freitag, 13. Dezember 2999"));
    // German uses a decimal comma; the spin box shows its default two decimals.
    QCOMPARE(number->text(), QStringLiteral("1,50"));

    translator->install_translations(QStringLiteral("System"));
    QTRY_COMPARE(date->text(), QStringLiteral("Friday, 13. December 2999"));
    // Switching back also resets the default QLocale to English.
    QCOMPARE(QLocale().language(), QLocale::English);
}

void TestGuiUtilities::switchingToGermanRetranslatesOpenDialog() {
    LogDialog dialog;
    dialog.show();
    // The ampersand marks the mnemonic letter, which the translation moves as well.
    QCOMPARE(dialog.lblLogLevel->text(), QStringLiteral("Log &level:"));
    Translator::instance()->install_translations(QStringLiteral("de"));
    QTRY_COMPARE(dialog.lblLogLevel->text(), QStringLiteral("Protokoll&stufe:"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("vesk Crateforge - Protokoll"));
    // Index 6 holds a level name, which is shown untranslated in any language.
    QCOMPARE(dialog.cmbLogLevel->itemText(6), QStringLiteral("DEBUG")); // level names stay
    // Restores English so no German text remains after the last test.
    Translator::instance()->install_translations(QStringLiteral("en"));
    QTRY_COMPARE(dialog.lblLogLevel->text(), QStringLiteral("Log &level:"));
}

// Creates the application object and runs the slots in declaration order, which the translator
// tests depend on.
QTEST_MAIN(TestGuiUtilities)
#include "tst_guiutilities.moc"
