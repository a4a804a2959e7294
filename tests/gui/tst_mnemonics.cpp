// The mnemonic checker that kyt-screenshot --mnemonics runs over every window: it must see each
// kind of clash (also on a tab page that does not show) and nothing else.
#include "mnemonics.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using kyt::test::mnemonicClashes;

// Each test row builds one fresh window, runs the checker once over it and compares the problem
// list with the row's expectation. labelWithoutBuddy covers the one problem that is not a clash.
class TestMnemonics : public QObject {
    Q_OBJECT

private slots:
    // Each control is written as "kind:text". The kind decides which widget clashesByKind creates
    // and where it goes. The clash column holds the expected shortcut, or is empty when no problem
    // may be reported.
    void clashesByKind_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("clash");
        // "&Server:" and "&Save" both underline S in the same window, so one problem naming Alt+S
        // is expected.
        QTest::newRow("label and button") << "label:&Server:"
                                          << "button:&Save"
                                          << "Alt+S";
        QTest::newRow("check box and group") << "check:&Verbose"
                                             << "group:&View"
                                             << "Alt+V";
        QTest::newRow("tab and menu title") << "tab:&Tools"
                                            << "menu:&Tools"
                                            << "Alt+T";
        // The "page" kind puts the label on the second tab, which is not the current one. Its "&t"
        // in "Upda&te:" still counts against the menu title "&Tools", so the letter is checked
        // case-insensitively and on pages that are not shown.
        QTest::newRow("hidden tab page") << "page:Upda&te:"
                                         << "menu:&Tools"
                                         << "Alt+T";
        // Both entries go into the same "&File" menu. "&log" and "&logo" both underline l, which
        // gives Alt+L.
        QTest::newRow("entries of one menu") << "entry:Show &log"
                                             << "entry:Refresh &logo"
                                             << "Alt+L";
        QTest::newRow("distinct letters") << "label:&Name:"
                                          << "button:&Save"
                                          << "";
        // "&&" is a literal ampersand, not a mnemonic, so neither button underlines a letter and
        // nothing may be reported.
        QTest::newRow("plain ampersands") << "button:Save && close"
                                          << "button:Search && replace"
                                          << "";
        // The "hidden" kind creates the button and then hides it, so its &Save must not count
        // against the visible &Save.
        QTest::newRow("hidden widget") << "hidden:&Save"
                                       << "button:&Save"
                                       << "";
        // "entry" goes into "&File" and "entry2" into "&Edit". The two O's are in separate menus
        // and must not clash.
        QTest::newRow("entries of two menus") << "entry:&Open"
                                              << "entry2:&Options"
                                              << "";
    }

    // The fixed skeleton already uses M and X (tabs) and F and E (menus). A new row should avoid
    // those letters, or the checker may report more than the single problem it expects.
    void clashesByKind() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, clash);
        QMainWindow window;
        // After setCentralWidget the window parents the central widget, so the window's
        // destruction at scope end deletes the whole widget tree.
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        window.setCentralWidget(central);
        auto* tabs = new QTabWidget;
        layout->addWidget(tabs);
        // The first tab added becomes current, so anything placed on the "E&xtra" page stays
        // unshown.
        tabs->addTab(new QWidget, QStringLiteral("&Main"));
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        tabs->addTab(page, QStringLiteral("E&xtra"));
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&File"));
        QMenu* menu2 = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        // Exactly two controls per row, taken from the row's first and second columns.
        for (const QString& control : {first, second}) {
            // section(':', 0, 0) keeps the text before the first colon, and section(':', 1) keeps
            // everything after it, further colons included. For example, "label:&Server:" gives
            // kind "label" and text "&Server:".
            const QString kind = control.section(QLatin1Char(':'), 0, 0);
            const QString text = control.section(QLatin1Char(':'), 1);
            // A label's mnemonic only takes effect with a buddy, so both label kinds get a
            // QLineEdit as buddy. A "page" label goes onto the hidden tab page, a "label" onto the
            // visible central layout.
            if (kind == QLatin1String("label") || kind == QLatin1String("page")) {
                auto* label = new QLabel(text);
                auto* edit = new QLineEdit;
                label->setBuddy(edit);
                (kind == QLatin1String("page") ? pageLayout : layout)->addWidget(label);
                (kind == QLatin1String("page") ? pageLayout : layout)->addWidget(edit);
            } else if (kind == QLatin1String("button") || kind == QLatin1String("hidden")) {
                // Added to the layout first and then hidden, so only the "button" kind stays
                // visible.
                auto* button = new QPushButton(text);
                layout->addWidget(button);
                button->setVisible(kind == QLatin1String("button"));
            } else if (kind == QLatin1String("check")) {
                layout->addWidget(new QCheckBox(text));
            } else if (kind == QLatin1String("group")) {
                layout->addWidget(new QGroupBox(text));
            } else if (kind == QLatin1String("tab")) {
                // A third tab whose title carries the row's mnemonic.
                tabs->addTab(new QWidget, text);
            } else if (kind == QLatin1String("menu")) {
                // A further top-level menu title beside &File and &Edit.
                window.menuBar()->addMenu(text);
            } else if (kind == QLatin1String("entry")) {
                menu->addAction(text);
            } else if (kind == QLatin1String("entry2")) {
                menu2->addAction(text);
            }
        }
        // The window is shown before the check, so visibility is real: the hidden button and the
        // non-current tab page differ from the visible widgets.
        window.show();
        // mnemonicClashes returns one human-readable string per problem. On failure the whole list
        // is joined with newlines into the test message.
        const QStringList problems = mnemonicClashes(&window);
        if (clash.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        } else {
            // A clash row must yield exactly one problem, and its text must contain for example
            // "Alt+S used 2 times".
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(clash + QStringLiteral(" used 2 times")),
                     qPrintable(problems.first()));
        }
        QCOMPARE(tabs->currentIndex(), 0); // the walk leaves the window as it found it
    }

    // A label without a buddy shows its ampersand instead of underlining a letter.
    void labelWithoutBuddy() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        // "&Server:" has no buddy, so its ampersand is shown literally instead of underlining a
        // letter. This is the one expected problem.
        layout->addWidget(new QLabel(QStringLiteral("&Server:")));
        // In rich text "&amp;" is an HTML entity for an ampersand, not a mnemonic marker, so this
        // label must not add a second problem.
        layout->addWidget(new QLabel(QStringLiteral("<b>Fish &amp; chips</b>")));
        dialog.show();
        const QStringList problems = mnemonicClashes(&dialog);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains(QStringLiteral("no buddy")));
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
