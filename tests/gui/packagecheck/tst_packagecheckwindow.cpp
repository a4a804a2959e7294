// The package check in the window, offscreen with the real main window and controller: F7
// opens the findings list beside the window, a double click goes to the field, row or script,
// "Check again" shows the new findings, the build asks first, and the box of a missing script
// offers the list. Boxes are answered through the controller's seam.
#include "confighandler.h"
#include "constants.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "packagecheck/packagecheckdialog.h"
#include "startup/startupdialog.h"
#include "testsupport.h"
#include "utilities.h"

#include <QTableWidget>
#include <QtTest>

using namespace kyt;

namespace {

// Every package test starts from this control file; writePackage fills in %ONCE%. The two
// dependency entries differ only in requirementType, so the check reports a duplicate that belongs
// to the second ("after") row. The property's default "fr" is not among its values. The
// changelog's newest entry is for 1.0, which the typed-version test relies on.
const char* const kControl = R"([Package]
version: 1
depends:
incremental: False

[Product]
type: localboot
id: checkpak
name: checkpak
description: A package
advice:
version: 1.0
priority: 0
licenseRequired: False
productClasses:
setupScript: setup.veskscript
uninstallScript:
updateScript:
alwaysScript:
onceScript: %ONCE%
customScript:
userLoginScript:

[ProductDependency]
action: setup
requiredProduct: javavm
requiredStatus: installed
requirementType: before

[ProductDependency]
action: setup
requiredProduct: javavm
requiredStatus: installed
requirementType: after

[ProductProperty]
type: unicode
name: language
multivalue: False
editable: False
description: UI language
values: ["de", "en"]
default: ["fr"]

[Changelog]
checkpak (1.0-1) stable; urgency=low

  * First release

 -- Pat Packager <pat@example.lan>  Mon, 27 Apr 2015 12:33:04 +0000
)";

// External script editor: writes each argument on its own line to a file "args" beside itself and
// exits with 0, so a test can see which script the window asked it to open.
const QByteArray kEditor =
    "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\nexit 0\n";

// One box the controller would have shown, recorded by the answerer installed in init(), in the
// order shown.
struct Shown {
    MsgEnum type;
    QString text;
    QString preload;
};

} // namespace

class TestPackageCheckWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Made per test in init() on the temporary home's config file and dropped in cleanup().
    std::unique_ptr<ConfigHandler> m_cfg;
    // Rebuilt by open() in each test, so no window state carries over from one test to the next.
    std::unique_ptr<MainWindowController> m_ctr;
    // Every box raised since init(), whether or not it was a question; asked() searches this list.
    QList<Shown> m_shown;
    // Answers for yes/no questions and OFFER_CHECK boxes, taken from the front; once it is empty
    // such a box is answered "no".
    QList<MsgAnswer> m_queue;
    // Package folder under the dev dir set in init(); writeFile() paths are relative to it.
    QString m_package;

    MainWindow* w() { return m_ctr->ui(); }
    PackageCheckDialog* dlg() { return m_ctr->checkdlg.get(); }
    QTableWidget* list() { return dlg()->tblFindings; }

    // Creates the file's folders first, so a nested path such as "CLIENT_DATA/parts/..." can be
    // written into a package that lacks them.
    void writeFile(const QString& relative, const QByteArray& text) {
        const QString path = QDir(m_package).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The setup script's second line calls a sub-script that is never written, which gives the
    // missing-subscript finding at "setup.veskscript:2". Only once.veskscript is written, so any
    // other onceScript name gives a missing-script finding.
    void writePackage(const QString& onceScript) {
        writeFile("VESK/control", QString::fromUtf8(kControl).replace("%ONCE%", onceScript).toUtf8());
        writeFile("CLIENT_DATA/setup.veskscript", "Message \"setup\"\nsub \"parts\\missing.veskscript\"\n");
        writeFile("CLIENT_DATA/once.veskscript", "Message \"once\"\n");
    }
    // Loads the project by its folder name under the dev dir, then lets the events posted while
    // loading be handled before the test looks at the window.
    void open() {
        m_ctr = std::make_unique<MainWindowController>(CommandLineArgs());
        m_ctr->project_load(QStringLiteral("checkpak"));
        QVERIFY(m_ctr->activeProject());
        QCoreApplication::processEvents();
    }
    // Index in the check's findings, or -1. doubleClick() uses it as the table row, so it relies
    // on the table listing findings in that order.
    int rowOf(const QString& code) {
        for (int r = 0; r < dlg()->findings().size(); ++r)
            if (dlg()->findings().at(r).code == code)
                return r;
        return -1;
    }
    // Scrolls first so the cell has an on-screen rectangle, then clicks once to select the row and
    // double-clicks to go to the finding. The events are then handled so the window has moved
    // before the test checks it.
    void doubleClick(const QString& code) {
        const int row = rowOf(code);
        QVERIFY2(row >= 0, qPrintable(code));
        list()->scrollToItem(list()->item(row, 1));
        const QRect rect = list()->visualItemRect(list()->item(row, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
    // Substring match over every recorded box, of any type.
    bool asked(const QString& part) const {
        for (const Shown& s : m_shown)
            if (s.text.contains(part))
                return true;
        return false;
    }

private slots:
    void initTestCase() { initGuiResources(); }
    // NETMODE and EXITCODE are globals that outlive a test, so they are reset here. The shared
    // config is reset before a new handler is made on a fresh home.
    void init() {
        NETMODE = QStringLiteral("offline");
        EXITCODE = 0;
        m_shown.clear();
        m_queue.clear();
        m_home = std::make_unique<test::TempHome>();
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        const QString dev = m_home->path() + QStringLiteral("/workbench");
        m_cfg->set_dev_dir(dev);
        // Error and info boxes stay enabled so they reach the answerer and show up in m_shown.
        m_cfg->set_no_error_msg(QStringLiteral("False"));
        m_cfg->set_no_info_msg(QStringLiteral("False"));
        m_package = dev + QStringLiteral("/checkpak");
        // The editor script needs the owner's execute bit, or the external editor could not be
        // started.
        const QString editor = m_home->path() + QStringLiteral("/editor.sh");
        QFile f(editor);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kEditor);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_cfg->set_editor_intern(QStringLiteral("False"));
        m_cfg->set_scripteditor(editor);
        m_cfg->set_editor_options(QString());
        // Every box goes through this answerer instead of a real dialog; anything other than a
        // question or an offer of the check gets MsgAnswer::none().
        MainWindowController::setBoxAnswerer(
            [this](const QString& text, MsgEnum type, const QString& preload) {
                m_shown << Shown{type, text, preload};
                if (type == MsgEnum::MS_QUEST_YESNO || preload == MainWindowController::OFFER_CHECK)
                    return m_queue.isEmpty() ? MsgAnswer::yesNo(false) : m_queue.takeFirst();
                return MsgAnswer::none();
            });
    }
    // The controller goes first, while the answerer and configuration it was built with still
    // exist. The home goes last because the config file lies in it.
    void cleanup() {
        m_ctr.reset();
        MainWindowController::setBoxAnswerer({});
        m_cfg.reset();
        ConfigHandler::resetShared();
        m_home.reset();
    }

    // Offline, so the server part of the check is skipped and gives the fourth finding, a note.
    // The other three findings are errors, hence "errors: 3, ... notes: 1".
    void f7ListsTheFindingsAndGoesToThem() {
        writePackage(QStringLiteral("once.veskscript"));
        open();
        QCOMPARE(w()->actionCheckPackage->shortcut(), QKeySequence(Qt::Key_F7));
        QVERIFY(w()->menuPackage->actions().contains(w()->actionCheckPackage));
        QVERIFY(!dlg()->isVisible());
        w()->actionCheckPackage->trigger();
        QVERIFY(dlg()->isVisible());
        QVERIFY(!dlg()->isModal());
        QStringList codes;
        for (const CheckFinding& f : dlg()->findings())
            codes << f.code;
        QCOMPARE(codes, (QStringList{"missing-subscript", "default-not-in-values", "duplicate-dependency",
                                     "server-check-skipped"}));
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(list()->item(0, 0)->text(), QStringLiteral("Error"));
        QCOMPARE(list()->item(0, 2)->text(), QStringLiteral("CLIENT_DATA/setup.veskscript:2"));
        QVERIFY(dlg()->lblCheckSummary->text().contains("errors: 3, warnings: 0, notes: 1"));

        // The duplicate is the second dependency, so tab 1 opens on row 1 and the editor shows
        // that row's "after".
        doubleClick("duplicate-dependency");
        QCOMPARE(w()->tabWidget->currentIndex(), 1);
        QCOMPARE(w()->tblDependencies->currentIndex().row(), 1);
        QCOMPARE(w()->cmbDepRequirement->currentText(), QStringLiteral("after"));

        doubleClick("default-not-in-values");
        QCOMPARE(w()->tabWidget->currentIndex(), 2);
        QCOMPARE(w()->tblProperties->currentIndex().row(), 0);
        QCOMPARE(w()->inpPropName->text(), QStringLiteral("language"));

        // A script finding opens the external editor, a separate process, so the args file is
        // waited for with QTRY_VERIFY.
        doubleClick("missing-subscript");
        QTRY_VERIFY(QFile::exists(m_home->path() + "/args"));
        QVERIFY(test::readFile(m_home->path() + "/args").contains("CLIENT_DATA/setup.veskscript"));
        // Still open beside the window, which stays usable.
        QVERIFY(dlg()->isVisible());
        // The list is not modal, so the main window keeps taking input.
        QVERIFY(w()->isEnabled());
    }

    // The check counts a row added twice once (the product data keeps it once); the table still
    // shows both: a finding goes to its own row, not to the one its number has in the table.
    void findingGoesToItsRowPastACopiedRow() {
        writePackage(QStringLiteral("once.veskscript"));
        open();
        // Each model gets a copy of its first row. For properties only the name's case differs,
        // which the check still counts as the same property.
        for (QStandardItemModel* model : {m_ctr->model_dependencies, m_ctr->model_properties}) {
            QVariantList copy;
            for (int c = 0; c < model->columnCount(); ++c)
                copy << model->item(0, c)->text();
            if (model == m_ctr->model_properties)
                copy[0] = copy[0].toString().toUpper(); // a property name counts in any case
            m_ctr->model_append_row(model, copy);       // before the first row
        }
        // Two dependencies from the control file plus the copy.
        QCOMPARE(m_ctr->model_dependencies->rowCount(), 3);
        w()->actionCheckPackage->trigger();
        doubleClick("duplicate-dependency");
        QCOMPARE(w()->tabWidget->currentIndex(), 1);
        // Row 2 is where the "after" entry sits in the table. Going by the finding's number in the
        // check's own list would give 1.
        QCOMPARE(w()->tblDependencies->currentIndex().row(), 2);
        QCOMPARE(w()->cmbDepRequirement->currentText(), QStringLiteral("after"));
        doubleClick("default-not-in-values");
        QCOMPARE(w()->tabWidget->currentIndex(), 2);
        QCOMPARE(w()->tblProperties->currentIndex().row(), 0);
    }

    // F7 while a field is still being edited checks what the field shows, as Save and Build do.
    void f7ChecksTheFieldBeingEdited() {
        writePackage(QStringLiteral("once.veskscript"));
        open();
        // Shown and exposed so focus and key clicks reach a real field; QTRY_VERIFY waits because
        // activation arrives asynchronously.
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        w()->tabWidget->setCurrentIndex(0);
        w()->activateWindow();
        w()->inpProductVer->setFocus();
        QTRY_VERIFY(w()->inpProductVer->hasFocus());
        // selectAll() makes the typed "1.1" replace "1.0" instead of being added to it; the edit
        // is not committed before F7.
        w()->inpProductVer->selectAll();
        QTest::keyClicks(w()->inpProductVer, QStringLiteral("1.1"));
        QVERIFY(w()->inpProductVer->hasFocus());
        w()->actionCheckPackage->trigger();
        // The changelog's newest entry is for 1.0: the check compares it with the typed 1.1.
        const int row = rowOf(QStringLiteral("changelog-version"));
        QVERIFY2(row >= 0, "the typed product version was not checked");
        // The control file's package version 1 with the typed product version gives "(1.1-1)".
        QVERIFY(dlg()->findings().at(row).message.contains(QStringLiteral("(1.1-1)")));
    }

    void checkAgainShowsTheNewFindings() {
        writePackage(QStringLiteral("once.veskscript"));
        open();
        w()->actionCheckPackage->trigger();
        // Same four findings as in the first test.
        QCOMPARE(dlg()->findings().size(), 4);
        // Fixed on disk and in the window (unsaved): the check sees the window's data.
        writeFile("CLIENT_DATA/parts/missing.veskscript", "Message \"here\"\n");
        // With the sub-script on disk and the second dependency removed, only
        // default-not-in-values and the offline note are left: 4 becomes 2, with one error.
        m_ctr->remove_dependency(1);
        dlg()->btnCheckAgain->click();
        QCOMPARE(dlg()->findings().size(), 2);
        QCOMPARE(dlg()->findings().first().code, QStringLiteral("default-not-in-values"));
        QCOMPARE(list()->rowCount(), 2);
        QVERIFY(dlg()->lblCheckSummary->text().contains("errors: 1,"));
        // A field finding goes to its field.
        m_ctr->model_fields->item(0, 14)->setText(QStringLiteral("gone.veskscript"));
        QCOMPARE(w()->inpScrOnce->text(), QStringLiteral("gone.veskscript"));
        m_shown.clear();
        dlg()->btnCheckAgain->click();
        doubleClick("missing-script");
        QCOMPARE(w()->tabWidget->currentIndex(), 0);
        // A field finding puts the focus in the field itself, on tab 0.
        QCOMPARE(QApplication::focusWidget(), w()->inpScrOnce);
    }

    void buildAsksBeforeBuildingWithErrors() {
        writePackage(QStringLiteral("once.veskscript"));
        open();
        // The one "no" answers the errors question, so the build stops before its usual question.
        m_queue << MsgAnswer::yesNo(false);
        m_ctr->project_build();
        QVERIFY(asked("The package check found 3 errors"));
        // The errors question is raised with DEFAULT_NO as its preload.
        QCOMPARE(m_shown.last().preload, MainWindowController::DEFAULT_NO);
        QVERIFY(!asked("Start packeting process?"));
        // Stopping for errors leaves the findings list open.
        QVERIFY(dlg()->isVisible());
        QCOMPARE(EXITCODE, 0);

        // "Build anyway" goes on to the usual question; without the setting nothing is checked.
        m_shown.clear();
        // "Yes" builds despite the errors; the following "no" declines the usual question, so
        // nothing is built.
        m_queue << MsgAnswer::yesNo(true) << MsgAnswer::yesNo(false);
        m_ctr->project_build();
        QVERIFY(asked("The package check found 3 errors"));
        QVERIFY(asked("Start packeting process?"));
        // With check_on_build off, project_build goes straight to the usual question.
        m_cfg->set_check_on_build(QStringLiteral("False"));
        m_shown.clear();
        m_queue << MsgAnswer::yesNo(false);
        m_ctr->project_build();
        QVERIFY(!asked("The package check found"));
        QVERIFY(asked("Start packeting process?"));
    }

    // Online, the product list is read with the engine's query; a failed query is a note, no
    // result of the run, and the window is usable again afterwards.
    void serverListUnreadableIsANote() {
        writePackage(QStringLiteral("once.veskscript"));
        NETMODE = QStringLiteral("online");
        // A name that never resolves: the query fails before anything runs anywhere.
        m_cfg->set_vesk_server(QStringLiteral("name.invalid"));
        open();
        w()->actionCheckPackage->trigger();
        const CheckFinding& last = dlg()->findings().last();
        QCOMPARE(last.code, QStringLiteral("server-check-skipped"));
        QVERIFY2(last.message.contains("could not be read"), qPrintable(last.message));
        // A failed query leaves EXITCODE at 0 and the window enabled, as the assertions check.
        QCOMPARE(EXITCODE, 0);
        QVERIFY(w()->isEnabled());
        // No box with the product-list text may appear during the check.
        QVERIFY(!asked("Getting vesk product list"));
        // Closing the project empties and closes the list.
        QVERIFY(m_ctr->project_close(false));
        QVERIFY(!dlg()->isVisible());
        QVERIFY(dlg()->findings().isEmpty());
    }

    void missingScriptBoxOffersTheCheck() {
        writePackage(QStringLiteral("nosuch.veskscript"));
        // Queued before open() because the missing-script box appears while the project loads;
        // "yes" accepts the offer to open the check.
        m_queue << MsgAnswer::yesNo(true);
        open();
        bool offered = false;
        for (const Shown& s : m_shown)
            offered |= s.type == MsgEnum::MS_ERR && s.preload == MainWindowController::OFFER_CHECK &&
                       s.text.contains("The script has to be inside the CLIENT_DATA folder of the package!");
        QVERIFY(offered);
        QVERIFY(dlg()->isVisible());
        QCOMPARE(dlg()->findings().first().code, QStringLiteral("missing-script"));
        // The finding names the control file field that holds the missing script.
        QCOMPARE(dlg()->findings().first().where.field, QStringLiteral("onceScript"));
    }
};

// Creates the application and runs each private slot, with init() before and cleanup() after every
// test.
QTEST_MAIN(TestPackageCheckWindow)
#include "tst_packagecheckwindow.moc"
