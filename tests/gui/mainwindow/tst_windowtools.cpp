// The script tree dialog and the main window's local tools: external script editor (argument
// vectors, refusals, exit codes), the Windows-only tools behind the platform layer, and a
// product property copied as script code.
#include "constants.h"
#include "mainwindow/mainwindowtools.h"
#include "mapdrive.h"
#include "scriptscanner.h"
#include "scripttree/scripttreedialog.h"
#include "settingsenv.h"
#include "standinhost.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDataWidgetMapper>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace kyt;
using kyt::test::StandInHost;

namespace {
// Records its arguments one per line next to itself, prints "out-text" and "err-text" and ends
// with the code in the file "exitcode" (0 without one).
const char* EDITOR_SCRIPT = "#!/bin/sh\n"
                            "dir=$(dirname \"$0\")\n"
                            ": > \"$dir/args\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$dir/args\"; done\n"
                            "printf 'out-text'\n"
                            "printf 'err-text' >&2\n"
                            "exit $(cat \"$dir/exitcode\" 2>/dev/null || echo 0)\n";

// A Platform whose name() is set by the test. Its msiProperty writes the MSI path and property it
// was asked for into lastMsi and returns a fixed product code. The tests use it to pick which
// branch MainWindowTools takes for Windows-only tools, and to see which file and property were
// requested.
class NamedPlatform : public Platform {
public:
    explicit NamedPlatform(const QString& name)
        : m_name(name) {}
    QString name() const override { return m_name; }
    // The path and property are joined with '|' so one string comparison checks both, e.g.
    // "/pkgs/setup.msi|ProductCode". The answer is the same whatever the input.
    std::optional<QString> msiProperty(const QString& msiPath, const QString& property) const override {
        lastMsi = msiPath + QLatin1Char('|') + property;
        return QStringLiteral("{12345678-ABCD-EF00-1234-56789ABCDEF0}");
    }
    // mutable because msiProperty is a const override; each call overwrites it, so only the last
    // request is visible.
    mutable QString lastMsi;

private:
    QString m_name;
};

// ScriptTree takes seven script names; only setup and uninstall are filled here. The row counts in
// the tests show that an empty entry yields no root row: two names give 2 rows, uninstall alone
// gives 1, none gives 0.
QStringList sevenScripts(const QString& setup, const QString& uninstall) {
    return {setup, uninstall, QString(), QString(), QString(), QString(), QString()};
}
} // namespace

class TestWindowTools : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsEnv> m_env;
    // Collects the message boxes and settings openings that the code under test produces, and
    // supplies the main window and the package folder.
    std::unique_ptr<StandInHost> m_host;
    // Holds editor.sh and the files it reads and writes next to itself: args, and exitcode when a
    // test sets one.
    std::unique_ptr<QTemporaryDir> m_bin;
    QString m_editor;
    // The fixture package folder; every expected script path is this folder plus "/CLIENT_DATA/".
    QString m_project;

    // With no args file the editor never ran. That case comes back as the single marker "<not
    // started>", so a failed QCOMPARE shows it plainly instead of an empty list.
    QStringList editorArgs() const {
        QFile f(m_bin->filePath(QStringLiteral("args")));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not started>")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The script writes a newline after each argument, so split() leaves one empty trailing
        // element; dropping it leaves exactly the arguments. With zero arguments the file is
        // empty, split gives {""}, and the result is an empty list.
        lines.removeLast();
        return lines;
    }
    // The code is written with no newline, and the script's `cat` turns it into its exit status. A
    // QVERIFY failure here only returns from this helper, but QtTest still records the test as
    // failed.
    void setEditorExit(int code) {
        QFile f(m_bin->filePath(QStringLiteral("exitcode")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(code));
    }
    // Switches to the external editor and points it at the recording script. The options string
    // and the attach flag ("True"/"False") decide how the argument vector is built, as the data
    // rows of scriptTreeEditorArguments show.
    void useEditor(const QString& options, const QString& attach) {
        m_env->cfg().set_editor_intern(QStringLiteral("False"));
        m_env->cfg().set_scripteditor(m_editor);
        m_env->cfg().set_editor_options(options);
        m_env->cfg().set_editor_attachdirect(attach);
    }
    // The script tree of the fixture package, with the row of column-1 text `reference` current.
    void selectReference(ScriptTreeDialog& dlg, const QString& reference) {
        QStandardItemModel* model = dlg.model();
        // Searches column 1, which holds the plain reference, exactly and through all levels, and
        // keeps only the first hit.
        const QModelIndexList hits = model->match(model->index(0, 1), Qt::DisplayRole, reference, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!hits.isEmpty(), qPrintable(reference));
        // Column 1 is hidden in the view, so the current index is set on column 0 of the same row,
        // where a user's click would land.
        dlg.treeView->setCurrentIndex(hits.first().sibling(hits.first().row(), 0));
    }

private slots:
    void initTestCase() { kyt::test::failOnConnectWarnings(); }
    // Runs before each test function and each data row, so every test gets a fresh editor script
    // and empty args and exitcode files.
    void init() {
        m_env = std::make_unique<test::SettingsEnv>();
        m_host = std::make_unique<StandInHost>();
        m_bin = std::make_unique<QTemporaryDir>();
        m_editor = m_bin->filePath(QStringLiteral("editor.sh"));
        QFile f(m_editor);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(EDITOR_SCRIPT);
        f.close();
        // Permissions are set after close(). Without ExeOwner the editor process could not start,
        // and every argument check would see "<not started>".
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_project = test::testData(QStringLiteral("model/scripts"));
        m_host->setPackageFolder(m_project);
        // Cleared so that the copy tests can tell "nothing copied" from earlier clipboard text.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        // The Windows tool tests install a NamedPlatform that lives on their own stack and is gone
        // once the test returns. Resetting the platform here keeps later tests from reaching that
        // destroyed object.
        setPlatform(nullptr);
        m_host.reset();
        m_bin.reset();
        m_env.reset();
    }

    // ---- Script tree -------------------------------------------------------------------------

    void scriptTreeShowsScanExpanded() {
        ScriptTreeDialog dlg(m_host.get());
        // The dialog is parented to the host's main window and keeps a close button in its title
        // bar.
        QCOMPARE(dlg.parentWidget(), m_host->mainWindow());
        QVERIFY(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        ScriptTree tree(m_project, sevenScripts(QStringLiteral("setup.veskscript"),
                                                QStringLiteral("uninstall.veskscript")));
        dlg.assign_model(scriptTreeModel(tree.root()));
        dlg.show();
        // Two root rows, one each for setup and uninstall. Column 1 holds the plain names the
        // dialog works with and stays hidden.
        QCOMPARE(dlg.model()->rowCount(), 2);
        QVERIFY(dlg.treeView->isColumnHidden(1));
        QVERIFY(!dlg.treeView->isColumnHidden(0));
        // Every row with children is expanded, down to the cycle's leaf.
        int parents = 0;
        // Recurses through column 0, counting every row that has children and requiring each one
        // to be expanded. At least 7 such rows are expected from the fixture.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < dlg.model()->rowCount(parent); ++r) {
                const QModelIndex idx = dlg.model()->index(r, 0, parent);
                if (dlg.model()->hasChildren(idx)) {
                    ++parents;
                    QVERIFY2(dlg.treeView->isExpanded(idx), qPrintable(idx.data().toString()));
                    walk(idx);
                }
            }
        };
        walk(QModelIndex());
        QVERIFY(parents >= 7);
        // A second scan replaces the first.
        ScriptTree other(m_project, sevenScripts(QString(), QStringLiteral("uninstall.veskscript")));
        // Assigning a new model replaces the old one. Setup is empty here, so one root remains,
        // and column 1 must be hidden again after the swap.
        dlg.assign_model(scriptTreeModel(other.root()));
        QCOMPARE(dlg.model()->rowCount(), 1);
        QVERIFY(dlg.treeView->isColumnHidden(1));
        // Escape closes the dialog like any QDialog reject.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    }

    // The dialog's model built from the scan of the fixture package: texts, plain names, icons
    // and which rows can be edited.
    void scriptTreeModelOfScan() {
        // The icons come from compiled resources, which must be registered before QImage can load
        // them; each one must load and be 16×16.
        initGuiResources();
        for (const char* name : {":/images/smallIcons_1712.ico", ":/images/smallIcons_1127.ico",
                                 ":/images/smallIcons_1453.ico"}) {
            const QImage image(QString::fromLatin1(name));
            QVERIFY2(!image.isNull(), name);
            QCOMPARE(image.size(), QSize(16, 16));
        }
        const ScriptTree tree(m_project, sevenScripts(QStringLiteral("setup.veskscript"),
                                                      QStringLiteral("uninstall.veskscript")));
        const std::unique_ptr<QStandardItemModel> model = scriptTreeModel(tree.root());
        // The tester checks the model's structural consistency as rows are read, and reports
        // violations as QtTest failures in this test.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->horizontalHeaderItem(0)->text(), QStringLiteral("Script structure"));
        // A root row reads "Kind: file" in column 0 and the bare file name in column 1; neither
        // cell is editable.
        QStandardItem* setup = model->item(0, 0);
        QCOMPARE(setup->text(), QStringLiteral("Setup: setup.veskscript"));
        QCOMPARE(model->item(0, 1)->text(), QStringLiteral("setup.veskscript"));
        QVERIFY(!setup->isEditable() && !model->item(0, 1)->isEditable());
        QVERIFY(!setup->icon().isNull());
        QCOMPARE(model->item(1, 0)->text(), QStringLiteral("Uninstall: uninstall.veskscript"));

        // The fixture's setup script has nine references. Row 0 is a sub, row 1 leads into the
        // cycle, row 2 is external, row 4 is an importlib and row 8 is the self-include.
        QCOMPARE(setup->rowCount(), 9);
        QStandardItem* sub = setup->child(0, 0);
        QCOMPARE(sub->text(), QStringLiteral("sub1.veskscript (sub)"));
        QCOMPARE(setup->child(0, 1)->text(), QStringLiteral("sub1.veskscript"));
        QVERIFY(!sub->isEditable());
        QVERIFY(!sub->icon().isNull());
        // Child labels follow "name (reference kind)", while column 1 keeps the bare name.
        QCOMPARE(sub->child(0, 0)->text(), QStringLiteral("inc1.veskinc (include_insert)"));
        QVERIFY(sub->child(0, 0)->isEditable()); // only sub rows are read-only in column 0
        QVERIFY(!sub->child(0, 0)->icon().isNull());
        // An external reference keeps its unresolved %ScriptDrive% path with an "(External)"
        // prefix in both columns. It has no children, since its file is not scanned.
        QStandardItem* external = setup->child(2, 0);
        QCOMPARE(external->text(),
                 QStringLiteral("(External) %ScriptDrive%/lib/helpers.veskscript (include_append)"));
        QCOMPARE(setup->child(2, 1)->text(),
                 QStringLiteral("(External) %ScriptDrive%/lib/helpers.veskscript"));
        QVERIFY(!setup->child(2, 1)->isEditable());
        QCOMPARE(external->rowCount(), 0);
        QCOMPARE(setup->child(4, 0)->text(), QStringLiteral("mylib.veskinc (importlib)"));
        QCOMPARE(setup->child(8, 0)->rowCount(), 0); // the self-include is a leaf
        // The cycle a -> b -> a ends in a leaf under b.
        QStandardItem* cycleA = setup->child(1, 0)->child(0, 0);
        // In cycle_a → b → cycle_a, the second cycle_a is a leaf, which is where the scan's
        // recursion stops.
        QCOMPARE(cycleA->text(), QStringLiteral("cycle_a.veskscript (sub)"));
        QCOMPARE(cycleA->child(0, 0)->child(0, 0)->text(), QStringLiteral("cycle_a.veskscript (sub)"));
        QCOMPARE(cycleA->child(0, 0)->child(0, 0)->rowCount(), 0);

        // A missing folder with no script names still yields a valid model: no rows, but both
        // columns.
        const ScriptTree none(QStringLiteral("/nonexistent/folder"), sevenScripts(QString(), QString()));
        const std::unique_ptr<QStandardItemModel> empty = scriptTreeModel(none.root());
        QCOMPARE(empty->rowCount(), 0);
        QCOMPARE(empty->columnCount(), 2);
    }

    // Three refusals in turn: an external script, the internal editor setting, and a missing
    // editor binary. None of them starts a process.
    void scriptTreeRefusals() {
        ScriptTreeDialog dlg(m_host.get());
        ScriptTree tree(m_project, sevenScripts(QStringLiteral("setup.veskscript"), QString()));
        dlg.assign_model(scriptTreeModel(tree.root()));
        useEditor(QStringLiteral("-x=vesk -s --path="), QStringLiteral("True"));

        selectReference(dlg, QStringLiteral("(External) %ScriptDrive%/lib/helpers.veskscript"));
        // Emitting the view's signal directly runs the dialog's double-click handler without
        // needing on-screen geometry.
        emit dlg.treeView->doubleClicked(dlg.treeView->currentIndex());
        QVERIFY(m_host->shown(MsgEnum::MS_ERR,
                              QStringLiteral("Sorry! You cannot edit a script outside the project folder!")));
        QCOMPARE(editorArgs(), QStringList(QStringLiteral("<not started>")));

        selectReference(dlg, QStringLiteral("sub1.veskscript"));
        // The internal editor setting gets an informational box and opens the settings once; the
        // count is 1 because the host is fresh for each test.
        m_env->cfg().set_editor_intern(QStringLiteral("True"));
        dlg.open_scripteditor();
        QVERIFY(
            m_host->shown(MsgEnum::MS_ALWAYS, QStringLiteral("Internal editor not available at the moment. "
                                                             "Use external editor instead!")));
        QCOMPARE(m_host->settingsOpened, 1);

        m_env->cfg().set_editor_intern(QStringLiteral("False"));
        // The missing editor is reported with its full path, and no args file appears.
        m_env->cfg().set_scripteditor(m_bin->filePath(QStringLiteral("missing-editor")));
        dlg.open_scripteditor();
        QVERIFY(m_host->shown(MsgEnum::MS_ERR, QStringLiteral("Editor not found: ") +
                                                   m_bin->filePath(QStringLiteral("missing-editor"))));
        QCOMPARE(editorArgs(), QStringList(QStringLiteral("<not started>")));
    }

    // The options are split on blanks. Attached ("True") glues the script path onto the last
    // option; separate ("False") adds it as its own argument. For example, "-x=vesk -s --path="
    // with True gives {"-x=vesk", "-s", "--path=<script>"}. Blank options leave only the path.
    void scriptTreeEditorArguments_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("attach");
        QTest::addColumn<QStringList>("expected"); // %s: the script path
        QTest::newRow("attached") << "-x=vesk -s --path="
                                  << "True" << QStringList{"-x=vesk", "-s", "--path=%s"};
        QTest::newRow("separate") << "-x=vesk -s --path="
                                  << "False" << QStringList{"-x=vesk", "-s", "--path=", "%s"};
        QTest::newRow("no options") << "  "
                                    << "True" << QStringList{"%s"};
        QTest::newRow("blanks between") << " --a   --b "
                                        << "False" << QStringList{"--a", "--b", "%s"};
    }
    void scriptTreeEditorArguments() {
        QFETCH(QString, options);
        QFETCH(QString, attach);
        QFETCH(QStringList, expected);
        ScriptTreeDialog dlg(m_host.get());
        ScriptTree tree(m_project, sevenScripts(QStringLiteral("setup.veskscript"), QString()));
        dlg.assign_model(scriptTreeModel(tree.root()));
        useEditor(options, attach);
        // Selected by its reference "parts/a.veskscript"; the editor must receive the full path
        // below CLIENT_DATA.
        selectReference(dlg, QStringLiteral("parts/a.veskscript"));
        dlg.open_scripteditor();
        const QString script = m_project + QStringLiteral("/CLIENT_DATA/parts/a.veskscript");
        expected.replaceInStrings(QStringLiteral("%s"), script);
        QCOMPARE(editorArgs(), expected);
        // The script exits 0 when there is no exitcode file, so no warning may be shown.
        QVERIFY(m_host->messages.isEmpty());
    }

    // In the dialog, a nonzero exit gives one warning with the editor's stdout and stderr. Its
    // wording differs from the main window's warning checked in editorNamesAndExitCodes.
    void scriptTreeEditorFailureWarns() {
        ScriptTreeDialog dlg(m_host.get());
        ScriptTree tree(m_project, sevenScripts(QStringLiteral("setup.veskscript"), QString()));
        dlg.assign_model(scriptTreeModel(tree.root()));
        useEditor(QString(), QStringLiteral("True"));
        setEditorExit(1);
        selectReference(dlg, QStringLiteral("setup.veskscript"));
        dlg.open_scripteditor();
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY(m_host->messages.first().first == MsgEnum::MS_WARN);
        QCOMPARE(
            m_host->messages.first().second,
            QStringLiteral("Editor startup did not cleanup correctly.\n\nThe following message(s) returned:"
                           "\n\nStandard Out:\nout-text\n\nStandard Err:\nerr-text"));
    }

    // ---- Main window: script editor ----------------------------------------------------------

    void editButtonsOpenTheKindsScript_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("file");
        QTest::newRow("empty setup field") << "setup"
                                           << ""
                                           << "setup.veskscript";
        QTest::newRow("blank user login field") << "userlogin"
                                                << "   "
                                                << "userlogin.veskscript";
        QTest::newRow("custom field") << "custom"
                                      << "my custom.veskscript"
                                      << "my custom.veskscript";
        QTest::newRow("menu action") << ""
                                     << ""
                                     << "new.veskscript";
    }
    // Builds a bare window holding only widgets with the expected object names. attach() finds
    // them by those names, so each one starts disabled to prove that attach() turns it on.
    void editButtonsOpenTheKindsScript() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, file);
        // The window has the fields and buttons by their names; attach() wires them.
        QWidget* window = m_host->mainWindow();
        // The menu action is looked up as "actionScriptEditor". The "menu action" data row
        // triggers it and expects new.veskscript.
        auto* action = new QAction(window);
        action->setObjectName(QStringLiteral("actionScriptEditor"));
        action->setEnabled(false);
        // One line edit and one edit button per script kind, named by the same helpers the tools
        // use, e.g. "userlogin" gives "inpScrUserLogin".
        for (const QString& k : MainWindowTools::scriptKinds()) {
            auto* edit = new QLineEdit(window);
            edit->setObjectName(MainWindowTools::scriptFieldName(k));
            auto* button = new QPushButton(window);
            button->setObjectName(MainWindowTools::scriptEditButtonName(k));
            button->setEnabled(false);
        }
        MainWindowTools tools(m_host.get());
        // No property mapper is needed for the script buttons.
        tools.attach(window, nullptr);
        QVERIFY(action->isEnabled());
        useEditor(QStringLiteral("-x=vesk -s --path="), QStringLiteral("True"));
        // An empty or blank field opens "<kind>.veskscript", and a custom text is used as the file
        // name as it stands, spaces included.
        if (kind.isEmpty()) {
            action->trigger();
        } else {
            window->findChild<QLineEdit*>(MainWindowTools::scriptFieldName(kind))->setText(field);
            auto* button = window->findChild<QPushButton*>(MainWindowTools::scriptEditButtonName(kind));
            QVERIFY(button->isEnabled());
            button->click();
        }
        QCOMPARE(editorArgs(), (QStringList{QStringLiteral("-x=vesk"), QStringLiteral("-s"),
                                            QStringLiteral("--path=") + m_project +
                                                QStringLiteral("/CLIENT_DATA/") + file}));
        QVERIFY(m_host->messages.isEmpty());
    }

    // Covers the widget-name helpers, the main window's editor path, its nonzero-exit warning and
    // its two refusals.
    void editorNamesAndExitCodes() {
        QCOMPARE(MainWindowTools::scriptFieldName(QStringLiteral("userlogin")),
                 QStringLiteral("inpScrUserLogin"));
        QCOMPARE(MainWindowTools::scriptEditButtonName(QStringLiteral("setup")),
                 QStringLiteral("btnScrSetupEdit"));
        MainWindowTools tools(m_host.get());
        useEditor(QStringLiteral("--one --two="), QStringLiteral("False"));
        // (555, the other normal end, is a Windows exit code; exit statuses here have 8 bits.)
        tools.open_scripteditor(QStringLiteral("once"), QString());
        // Kind "once" with no file name gives once.veskscript, and the "False" attach flag passes
        // the path as a separate argument.
        QCOMPARE(editorArgs(), (QStringList{QStringLiteral("--one"), QStringLiteral("--two="),
                                            m_project + QStringLiteral("/CLIENT_DATA/once.veskscript")}));
        QVERIFY(m_host->messages.isEmpty());

        setEditorExit(1);
        tools.open_scripteditor(QStringLiteral("setup"), QStringLiteral("setup.veskscript"));
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY(m_host->messages.first().first == MsgEnum::MS_WARN);
        // Unlike the dialog's text, this warning ends with "Return code: 1", taken from the
        // script's exit status.
        QCOMPARE(m_host->messages.first().second,
                 QStringLiteral("Editor did not exit as expected.\n\nThe following message(s) returned:\n\n"
                                "Standard Out:\nout-text\nStandard Err:\nerr-text\n\nReturn code: 1"));

        m_host->messages.clear();
        m_env->cfg().set_editor_intern(QStringLiteral("True"));
        tools.open_scripteditor();
        QVERIFY(
            m_host->shown(MsgEnum::MS_ALWAYS, QStringLiteral("Internal editor not available at the moment. "
                                                             "Use external editor instead!")));
        QCOMPARE(m_host->settingsOpened, 1);
        m_env->cfg().set_editor_intern(QStringLiteral("False"));
        // An empty editor setting still counts as not found; the message then ends after "Editor
        // not found: ".
        m_env->cfg().set_scripteditor(QString());
        tools.open_scripteditor();
        QVERIFY(m_host->shown(MsgEnum::MS_ERR, QStringLiteral("Editor not found: ")));
    }

    // ---- Main window: Windows-only tools ------------------------------------------------------

    void windowsToolsElsewhere_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("linux") << "linux"
                               << "Linux";
        QTest::newRow("darwin") << "darwin"
                                << "Darwin";
    }
    // For any platform name other than "win32", both tools refuse with one MS_ALWAYS box each
    // naming the system capitalised, e.g. "linux" shows "Linux". The chooser is replaced by a
    // lambda that fails the test, so a file dialog opening would be caught.
    void windowsToolsElsewhere() {
        QFETCH(QString, platform);
        QFETCH(QString, shownName);
        NamedPlatform stand(platform);
        setPlatform(&stand);
        MainWindowTools tools(m_host.get());
        tools.chooseFile = [](QWidget*, const QString&, const QString&, const QString&) -> QString {
            QTest::qFail("no chooser outside Windows", __FILE__, __LINE__);
            return {};
        };
        tools.start_trova();
        tools.get_msiproductcode();
        const QString text = QStringLiteral("Function not available at the moment for system: ") + shownName;
        QCOMPARE(m_host->messages.size(), 2);
        for (const auto& message : m_host->messages) {
            QVERIFY(message.first == MsgEnum::MS_ALWAYS);
            QCOMPARE(message.second, text);
        }
    }

    void windowsToolsOnWindows() {
        NamedPlatform stand(QStringLiteral("win32"));
        setPlatform(&stand);
        MainWindowTools tools(m_host.get());
        // The default path is the KYT_TROVA_NT constant. It is then pointed at a file that does
        // not exist, to get the error box.
        QCOMPARE(tools.trovaPath, KYT_TROVA_NT);
        tools.trovaPath = m_bin->filePath(QStringLiteral("no-trova.exe"));
        tools.start_trova();
        QVERIFY(m_host->shown(MsgEnum::MS_ERR, QStringLiteral("Local vesk-trova installation not found or "
                                                              "client-agent not installed!")));
        // The interpreter gets the package folder with forward slashes.
        tools.trovaPath = m_editor;
        m_host->setPackageFolder(QStringLiteral("W:\\testpak"));
        tools.start_trova();
        QCOMPARE(editorArgs(), QStringList(QStringLiteral("W:/testpak")));

        QString title, filter;
        QString answer;
        // Records the dialog title and filter and returns `answer`; an empty answer behaves as a
        // cancelled dialog.
        tools.chooseFile = [&](QWidget*, const QString& t, const QString&, const QString& f) {
            title = t;
            filter = f;
            return answer;
        };
        m_host->messages.clear();
        tools.get_msiproductcode(); // cancelled
        QCOMPARE(title, QStringLiteral("Choose package file"));
        QCOMPARE(filter, QStringLiteral("MSI Package (*.msi)"));
        // A cancelled choice shows nothing and does not query the platform.
        QVERIFY(m_host->messages.isEmpty());
        answer = QStringLiteral("/pkgs/setup.msi");
        tools.get_msiproductcode();
        // The tools asked the platform for the ProductCode property of the chosen file, and the
        // box shows both the file and the returned code.
        QCOMPARE(stand.lastMsi, QStringLiteral("/pkgs/setup.msi|ProductCode"));
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY(m_host->messages.first().first == MsgEnum::MS_ALWAYS);
        QCOMPARE(
            m_host->messages.first().second,
            QStringLiteral(
                "Selected MSI: /pkgs/setup.msi\n\nProduct Code:  {12345678-ABCD-EF00-1234-56789ABCDEF0}"));
    }

    // ---- Main window: property as script code -------------------------------------------------

    void propertyStems_data() {
        // Words are split at '_' and '-' and each is capitalised with the rest lowercased, as in
        // "INSTALL_DIR" → "InstallDir". A letter after a digit is uppercased too ("name2x" →
        // "Name2X"), and repeated separators leave no empty words ("a__b--c" → "ABC").
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("hyphen, digit") << "my-prop_name2x"
                                       << "MyPropName2X";
        QTest::newRow("upper case") << "INSTALL_DIR"
                                    << "InstallDir";
        QTest::newRow("single") << "silent"
                                << "Silent";
        QTest::newRow("leading digit") << "64bit_only"
                                       << "64BitOnly";
        QTest::newRow("doubled separators") << "a__b--c"
                                            << "ABC";
    }
    void propertyStems() {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(MainWindowTools::property_stem(name), stem);
    }

    // Single-value form: the description as a comment, DefVar and one Set with the default, with
    // "{0}" in the description kept literally. Multivalue adds a string list variable and takes
    // the first comma element ("de") as the single value. It gives two commented-out list
    // alternatives, with trimmed elements ('de', 'en'), then an active list Set using that first
    // element.
    void propertyTemplates() {
        QCOMPARE(MainWindowTools::property_as_veskscript(QStringLiteral("install-dir"),
                                                         QStringLiteral("Where {0} goes"),
                                                         QStringLiteral("C:\\Program Files"), false),
                 QStringLiteral(
                     "; Where {0} goes\n"
                     "DefVar $InstallDir$\n"
                     "Set $InstallDir$ = GetProductProperty(\"install-dir\", \"C:\\Program Files\")\n"));
        QCOMPARE(MainWindowTools::property_as_veskscript(QStringLiteral("lang_list"),
                                                         QStringLiteral("Languages"),
                                                         QStringLiteral("de,  en "), true),
                 QStringLiteral(
                     "; Languages\n"
                     "DefVar $LangList$\n"
                     "DefStringList $LangList_propertyList$\n"
                     "Set $LangList$ = GetProductProperty(\"lang_list\", \"de\")\n"
                     ";Set $LangList_propertyList$ = GetProductPropertyList(\"lang_list\", emptylist())\n"
                     ";Set $LangList_propertyList$ = GetProductPropertyList(\"lang_list\", "
                     "createStringList('de', 'en'))\n"
                     "Set $LangList_propertyList$ = GetProductPropertyList(\"lang_list\", \"de\")\n"));
        // Without a comma the whole default is both the value and the one list element.
        QVERIFY(MainWindowTools::property_as_veskscript(QStringLiteral("x"), QString(),
                                                        QStringLiteral("only"), true)
                    .contains(QStringLiteral("createStringList('only'))\n")));
    }

    // The mapper's current row selects the property to copy, and attach() finds the copy button by
    // the name btnPropCopy.
    void copyPropertyFromMapperRow() {
        // The window's property model (name, type, multivalue, editable, description, values, default).
        QStandardItemModel model(0, 7);
        model.appendRow({new QStandardItem("first_prop"), new QStandardItem("unicode"),
                         new QStandardItem("False"), new QStandardItem("True"),
                         new QStandardItem("The first"), new QStandardItem(""), new QStandardItem("one")});
        model.appendRow({new QStandardItem("multi-prop"), new QStandardItem("unicode"),
                         new QStandardItem("TRUE"), new QStandardItem("True"), new QStandardItem("Many"),
                         new QStandardItem("a, b, c"), new QStandardItem("a, b")});
        QDataWidgetMapper mapper;
        mapper.setModel(&model);
        QWidget window;
        auto* copy = new QPushButton(&window);
        copy->setObjectName(QStringLiteral("btnPropCopy"));
        MainWindowTools tools(m_host.get());
        tools.attach(&window, &mapper);

        // With no current mapper row the click copies nothing, so the clipboard stays empty.
        copy->click(); // no current row yet
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        mapper.toFirst();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("; The first\nDefVar $FirstProp$\n"
                                "Set $FirstProp$ = GetProductProperty(\"first_prop\", \"one\")\n"));
        mapper.setCurrentIndex(1);
        copy->click();
        const QString text = QGuiApplication::clipboard()->text();
        // Seven lines is the multivalue form, which shows that "TRUE" in the multivalue column
        // counts as true.
        QCOMPARE(text.count(QLatin1Char('\n')), 7);
        QVERIFY(
            text.contains(QStringLiteral("Set $MultiProp$ = GetProductProperty(\"multi-prop\", \"a\")\n")));
        QVERIFY(text.contains(QStringLiteral("createStringList('a', 'b'))\n")));
    }
};

// QTEST_MAIN creates the application object that the widgets and the clipboard need before any
// test runs.
QTEST_MAIN(TestWindowTools)
#include "tst_windowtools.moc"
