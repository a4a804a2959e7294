// The main window and its controller with real widgets, offscreen: projects created, edited,
// saved, reopened, copied and closed; the detail areas; the recent list; every message type;
// quitting. Questions are answered through the controller's box seam, or (for the message
// boxes themselves) by acting on the modal box once it shows.
#include "bundle/bundlecomponent.h"
#include "bundle/bundledialog.h"
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "confighandler.h"
#include "constants.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "mainwindow/mainwindowmodels.h"
#include "splash.h"
#include "startup/startupdialog.h"
#include "testsupport.h"
#include "utilities.h"

#include <QAbstractItemModelTester>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace kyt;

namespace {

// One record per box the answerer intercepted, with its message type and text, kept in the order
// the boxes came so asked() and count() can search them.
struct Shown {
    MsgEnum type;
    QString text;
};

// Answers every box in place of showing it; questions take the next queued answer (Yes when
// the queue is empty) and every message is recorded.
struct Answers {
    // Every intercepted box in arrival order; tests clear it before a step so that later checks
    // see only the boxes that step produced.
    QList<Shown> shown;
    // Answers consumed front to back by question types only, so a test that queues two answers
    // depends on the code asking its questions in exactly that order; plain messages never take
    // one.
    QList<MsgAnswer> queue;
    // setBoxAnswerer is static on MainWindowController and the lambda captures this, so this
    // object must outlive every box the controller can show; cleanup() resets the controller
    // before m_answers for that reason.
    Answers() {
        MainWindowController::setBoxAnswerer([this](const QString& text, MsgEnum type, const QString&) {
            shown << Shown{type, text};
            // Yes/No and OK/Cancel questions default to yes when nothing is queued, so a test that
            // queues nothing keeps following the confirming path, e.g. "Copy files now?" goes on
            // to copy.
            if (type == MsgEnum::MS_QUEST_YESNO || type == MsgEnum::MS_QUEST_OKCANCEL)
                return queue.isEmpty() ? MsgAnswer::yesNo(true) : queue.takeFirst();
            // Choice, phrase, password and depot questions default to none(), an unanswered
            // result, so an unqueued input question acts like a dialog the user dismissed.
            if (type == MsgEnum::MS_QUEST_CTC || type == MsgEnum::MS_QUEST_PHRASE ||
                type == MsgEnum::MS_QUEST_PASS || type == MsgEnum::MS_QUEST_DEPOT)
                return queue.isEmpty() ? MsgAnswer::none() : queue.takeFirst();
            // Errors, warnings, infos and the other message types need no answer; they are only
            // recorded.
            return MsgAnswer::none();
        });
    }
    // Clearing the static answerer on destruction means the next test, or messageBoxes(), which
    // clears it itself, gets real boxes and never a lambda pointing at a destroyed object.
    ~Answers() { MainWindowController::setBoxAnswerer({}); }
    // Substring match over every recorded text, so a check can name a phrase inside a longer
    // message; true at the first hit, false when nothing was shown.
    bool asked(const QString& part) const {
        for (const Shown& s : shown)
            if (s.text.contains(part))
                return true;
        return false;
    }
    // Counts recorded texts containing part, for checks that one action gives exactly one notice,
    // e.g. offlineServerEntries expects 1 per button: neither silence nor a duplicate.
    int count(const QString& part) const {
        int n = 0;
        for (const Shown& s : shown)
            n += s.text.contains(part) ? 1 : 0;
        return n;
    }
};

// Acts on the next modal widget as soon as it shows (polls the event loop; no fixed wait).
void onNextModal(std::function<void(QWidget*)> act) {
    // Created without a parent on the heap because it has to outlive this call: the caller goes on
    // to open the box, whose modal loop is where the ticks fire; the timer removes itself with
    // deleteLater once it has acted.
    auto* timer = new QTimer;
    // Polling every 5 ms, the first tick that finds a visible modal acts, so no test depends on a
    // guessed delay.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // An active modal widget may exist before it is shown; acting on it then could click or
        // accept before its loop runs, so the tick waits for visibility.
        if (!modal || !modal->isVisible())
            return;
        // Stopping before act() matters: act may close the box or open another loop, and a still
        // running timer would fire again and act on whatever modal comes next.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// Mnemonic ampersands are removed before comparing, so a button shown as "&Yes" matches "Yes";
// nullptr when nothing matches, which messageBoxes reports with the action text.
QAbstractButton* buttonWithText(QWidget* box, const QString& text) {
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

QString readText(const QString& path) {
    return test::readFile(path);
}

// Raw bytes for byte-for-byte comparisons; a file that cannot be opened reads as an empty array,
// which differs from any nonempty snapshot taken earlier.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below a folder with its size, to compare a tree before and after.
QStringList treeListing(const QString& folder) {
    // Each entry is "relative path size"; hidden and system entries are included, so a new file or
    // folder anywhere below, or a changed size, makes two listings differ, while equal-size
    // content changes do not.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(' ') +
                       QString::number(it.fileInfo().size());
    }
    // QDirIterator gives no fixed order, so sorting is what makes two listings of an unchanged
    // tree compare equal.
    entries.sort();
    return entries;
}

} // namespace

// Each test gets a fresh temporary home, config, answerer and development folder from init(), and
// builds its controller with make() only after adjusting the config it needs; cleanup() tears all
// of it down in a fixed order.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Config bound to the temporary home's ini file; tests change settings here before make(), and
    // some read values back after the controller wrote them.
    std::unique_ptr<ConfigHandler> m_cfg;
    // Installed last in init() so its answerer wraps a fully set up config; removed in cleanup()
    // right after the controller.
    std::unique_ptr<Answers> m_answers;
    // Replaced by every make(); tests that need a second construction reset it first so two
    // controllers never exist at once.
    std::unique_ptr<MainWindowController> m_ctr;
    // The development folder "workbench" inside the temporary home; create() and devPath() put
    // package folders here, and project_load resolves bare names against it.
    QString m_dev;

    ConfigHandler& cfg() { return *m_cfg; }
    // Valid only after make(); every widget check goes through the controller's current window.
    MainWindow* w() { return m_ctr->ui(); }

    // processEvents lets work queued during construction run, such as showing the start dialog or
    // a deferred load, before the test checks what is visible.
    MainWindowController* make(const CommandLineArgs& args = CommandLineArgs()) {
        m_ctr = std::make_unique<MainWindowController>(args);
        QCoreApplication::processEvents();
        return m_ctr.get();
    }
    QString devPath(const QString& name) const { return QDir(m_dev).filePath(name); }
    // Returns the path whether or not creation succeeded; tests confirm with activeProject() or by
    // reading the control file.
    QString create(const QString& name) {
        m_ctr->project_create(devPath(name));
        return devPath(name);
    }

private slots:
    // Runs once per process: connection warnings become failures, GUI resources are registered,
    // and line edits whose checkState property is "ERR" get a red text rule.
    void initTestCase() {
        test::failOnConnectWarnings();
        initGuiResources();
        qApp->setStyleSheet(QStringLiteral("QLineEdit[checkState=\"ERR\"] { color: red; }"));
    }
    // NETMODE and EXITCODE are process-wide globals; they are reset before each test because
    // offline tests change NETMODE and would otherwise leak into later ones.
    void init() {
        NETMODE = QStringLiteral("online");
        EXITCODE = 0;
        m_home = std::make_unique<test::TempHome>();
        // The shared config is dropped before a handler is made on the new ini, so nothing from
        // the previous test's home is reused.
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        m_dev = m_home->path() + QStringLiteral("/workbench");
        QDir().mkpath(m_dev);
        cfg().set_dev_dir(m_dev);
        // A name under the reserved .invalid domain never resolves, so nothing in these tests
        // reaches a real server by that name.
        cfg().set_vesk_server(QStringLiteral("name.invalid"));
        cfg().set_age(QStringLiteral("True"));
        cfg().set_packagemaintainer(QStringLiteral("Pat Packager"));
        cfg().set_mailaddress(QStringLiteral("pat@example.lan"));
        // All three message kinds stay enabled so errors, warnings and infos reach the answerer;
        // suppressedBoxesKeepStatusText turns them off one at a time.
        cfg().set_no_error_msg(QStringLiteral("False"));
        cfg().set_no_warning_msg(QStringLiteral("False"));
        cfg().set_no_info_msg(QStringLiteral("False"));
        m_answers = std::make_unique<Answers>();
    }
    // The controller goes first, while the answerer and config it may use still exist; the shared
    // config is reset again and the temporary home is removed last, after everything that could
    // write into it.
    void cleanup() {
        m_ctr.reset();
        m_answers.reset();
        m_cfg.reset();
        ConfigHandler::resetShared();
        m_home.reset();
    }

    // Slots with a _data companion are data-driven: QtTest runs them once per row added there and
    // the test reads the row with QFETCH.
    void constructionShowsStartDialogAndModels();
    void createEditSaveReopen();
    void productIdLengthFollowsServerAge_data();
    void productIdLengthFollowsServerAge();
    void closeAsksOnlyWithUnsavedChanges_data();
    void closeAsksOnlyWithUnsavedChanges();
    void dependencyEditing();
    void propertyEditing();
    void installButtonsFollowPackageFile();
    void recentProjects();
    void saveAsOutsideDevFolderOpensCopyThere();
    void saveAsCopiesFilesWithAttributes();
    void saveAsWithoutCopyAndEmptyClientData();
    void saveAsRefusesExistingClientData();
    void sizeText_data();
    void sizeText();
    void propertiesFromScriptsAndLogos();
    void commandLinePathOpensProject();
    void messageBoxes_data();
    void messageBoxes();
    void suppressedBoxesKeepStatusText_data();
    void suppressedBoxesKeepStatusText();
    void quitWritesGeometry();
    void quitRefusedKeepsWindow();
    void offlineServerEntries();
    void loadsLargePackageFast();
    void workbenchOpensCommandLinePackage();
    void hostKeyDialogDefaultsToReject();
    void languageChangeRetranslates();
    void aboutBoxNamesVersionsAndAddresses();
    void yesNoFieldsShowWordsAndWriteFileValues();
    // Data safety: nothing typed or stored is lost or rewritten behind the user's back.
    void untouchedChangelogEditorKeepsControlFile();
    void saveWritesOpenChangelogEditor();
    void typedTextCountsBeforeClosing_data();
    void typedTextCountsBeforeClosing();
    void typedTextIsSavedBeforeBuild();
    void saveTakesOpenDependencyEdit();
    void untouchedFieldsAreNoChange();
    void saveAsRefusesDestinationInsideProject_data();
    void saveAsRefusesDestinationInsideProject();
    void quitAnsweredNoLeavesStartDialog();
    void bundleCreatorExitsBringStartDialogBack_data();
    void bundleCreatorExitsBringStartDialogBack();
    void rejectedValueLeavesNothingToSave_data();
    void rejectedValueLeavesNothingToSave();
    void refusedSaveWritesNothingAndKeepsComment_data();
    void refusedSaveWritesNothingAndKeepsComment();
    void untouchedPropertyListsSaveByteForByte();
    void editedPropertyListKeepsItsElements();
    void newProjectLeavesExistingPackageAlone();
    void failedLoadLeavesRecentList();
    void changedOnDiskIsNotOverwrittenUnasked_data();
    void changedOnDiskIsNotOverwrittenUnasked();
};

void TestMainWindow::constructionShowsStartDialogAndModels() {
    QElapsedTimer timer;
    timer.start();
    make();
    // restart() returns the first build's time and begins timing the second; m_ctr is reset before
    // the second make() so both builds start from no controller.
    const qint64 first = timer.restart();
    m_ctr.reset();
    make();
    qInfo("main window controller, window and start dialog built and shown: %lld ms (first in the process), "
          "%lld ms (again)",
          first, timer.elapsed());
    // Fixed model shapes: the fields model is a single row of 17 columns, dependencies have 5
    // columns and properties 7, with header 6 "default" and header 3 "installation status".
    QCOMPARE(m_ctr->model_fields->columnCount(), 17);
    QCOMPARE(m_ctr->model_fields->rowCount(), 1);
    QCOMPARE(m_ctr->model_dependencies->columnCount(), 5);
    QCOMPARE(m_ctr->model_properties->columnCount(), 7);
    QCOMPARE(m_ctr->model_properties->headerData(6, Qt::Horizontal).toString(), QStringLiteral("default"));
    QCOMPARE(m_ctr->model_dependencies->headerData(3, Qt::Horizontal).toString(),
             QStringLiteral("installation status"));
    QVERIFY(w()->isVisible());
    QVERIFY(m_ctr->startup()->isVisible());
    // Without an open project the central form is disabled and the start dialog is shown over the
    // visible window.
    QVERIFY(!w()->centralWidget()->isEnabled());
    QVERIFY(!m_ctr->activeProject());
    QVERIFY(!m_ctr->modelDataChanged()); // filling the models is no change
    QCOMPARE(w()->windowTitle(), QStringLiteral("vesk Crateforge v") + PROGRAM_VERSION);
    // Every server tool is built in and offered.
    for (QAction* tool : {w()->actionUninstall, w()->actionScheduler, w()->actionDeploy,
                          w()->actionDepotManager, w()->actionBundleCreation, w()->actionLockedProducts})
        QVERIFY2(tool->isEnabled(), qPrintable(tool->objectName()));
    QVERIFY(m_ctr->startup()->btnStartNew->isEnabled());
    // The testers watch both models from here until the end of the function, so creating a project
    // and adding a property and a dependency run QtTest's model consistency checks on those
    // inserts and resets.
    QAbstractItemModelTester depTester(m_ctr->model_dependencies);
    QAbstractItemModelTester propTester(m_ctr->model_properties);
    create(QStringLiteral("tested"));
    m_ctr->add_property();
    m_ctr->add_dependency();
}

void TestMainWindow::createEditSaveReopen() {
    make();
    const QString folder = create(QStringLiteral("mypak"));
    QVERIFY(m_ctr->activeProject());
    QVERIFY(!m_ctr->startup()->isVisible());
    QVERIFY(w()->centralWidget()->isEnabled());
    QCOMPARE(w()->inpProductId->text(), QStringLiteral("mypak"));
    QCOMPARE(w()->lblPacketFolder->text(), folder);
    QVERIFY(QFileInfo(folder + QStringLiteral("/VESK/control")).isFile());
    QVERIFY(!m_ctr->modelDataChanged());

    // Typing goes through the widgets; the mapper writes on submit.
    w()->inpProductName->setFocus();
    w()->inpProductName->selectAll();
    QTest::keyClicks(w()->inpProductName, QStringLiteral("My Package"));
    w()->inpProductVer->selectAll();
    QTest::keyClicks(w()->inpProductVer, QStringLiteral("2.4"));
    w()->editDesc->setPlainText(QStringLiteral("Line one\nLine two"));
    w()->cmbProductType->setCurrentText(QStringLiteral("netboot"));
    w()->sldPrio->setValue(-35);
    QTest::mouseClick(w()->btnSave, Qt::LeftButton);
    // The success text is an info box recorded by the answerer, and after saving the change flag
    // is clear again.
    QVERIFY(m_answers->asked(QStringLiteral("Project saved successfully!")));
    QVERIFY(!m_ctr->modelDataChanged());
    const QString control = readText(folder + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("name: My Package")), qPrintable(control));
    QVERIFY(control.contains(QStringLiteral("version: 2.4")));
    QVERIFY(control.contains(QStringLiteral("type: netboot")));
    QVERIFY(control.contains(QStringLiteral("priority: -35")));
    QVERIFY(control.contains(QStringLiteral("Line two")));
    // The status bar puts a bracketed prefix before each message, so only the ending is compared.
    QVERIFY(w()->Kyt_statBar->currentMessage().endsWith(QStringLiteral("] Project saved successfully!")));

    // Reopen: closing without changes asks nothing.
    m_answers->shown.clear();
    QVERIFY(m_ctr->project_close());
    QVERIFY(m_answers->shown.isEmpty());
    QVERIFY(m_ctr->startup()->isVisible());
    // After closing, the form shows the default id "new_product" again, so nothing left in the
    // widgets carries over into the next project.
    QCOMPARE(w()->inpProductId->text(), QStringLiteral("new_product"));
    // A bare name is resolved in the development folder; other tests pass absolute folders,
    // including ones outside it.
    m_ctr->project_load(QStringLiteral("mypak"));
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(w()->inpProductName->text(), QStringLiteral("My Package"));
    QCOMPARE(w()->sldPrio->value(), -35);
    QCOMPARE(w()->cmbProductType->currentText(), QStringLiteral("netboot"));
    QCOMPARE(w()->editDesc->toPlainText(), QStringLiteral("Line one\nLine two"));
}

void TestMainWindow::productIdLengthFollowsServerAge_data() {
    QTest::addColumn<QString>("age");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    // With age "True" the id takes at most 128 characters, so the 129th of 129 typed is refused;
    // with "False" the limit is 32, so 33 typed keep 32.
    QTest::newRow("new server: 128 of 129") << QStringLiteral("True") << 129 << 128;
    QTest::newRow("old server: 32 of 33") << QStringLiteral("False") << 33 << 32;
}

void TestMainWindow::productIdLengthFollowsServerAge() {
    QFETCH(QString, age);
    QFETCH(int, typed);
    QFETCH(int, kept);
    cfg().set_age(age);
    make();
    create(QStringLiteral("agepak"));
    w()->inpProductId->setFocus();
    w()->inpProductId->clear();
    // An empty id is intermediate ("INT"): not acceptable yet but not rejected; after the typed
    // characters it is acceptable ("ACC").
    QCOMPARE(MainWindow::checkStateOf(w()->inpProductId), QStringLiteral("INT"));
    QTest::keyClicks(w()->inpProductId, QString(typed, QLatin1Char('a')));
    QCOMPARE(w()->inpProductId->text().size(), kept);
    QCOMPARE(MainWindow::checkStateOf(w()->inpProductId), QStringLiteral("ACC"));
    // Characters outside the rule cannot be typed at all.
    QTest::keyClicks(w()->inpProductId, QStringLiteral("X"));
    QCOMPARE(w()->inpProductId->text().size(), kept);
    // An intermediate version is shown as such and not written into the model on leaving.
    w()->inpProductVer->setFocus();
    w()->inpProductVer->clear();
    QCOMPARE(MainWindow::checkStateOf(w()->inpProductVer), QStringLiteral("INT"));
    w()->inpProductName->setFocus();
    // The model still holds the "1.0" the new project started with: leaving an intermediate
    // version does not write the empty text into the model.
    QCOMPARE(m_ctr->model_fields->item(0, FieldColumn::ProductVersion)->text(), QStringLiteral("1.0"));
}

void TestMainWindow::closeAsksOnlyWithUnsavedChanges_data() {
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("No keeps the project") << false;
    QTest::newRow("Yes closes it") << true;
}

void TestMainWindow::closeAsksOnlyWithUnsavedChanges() {
    QFETCH(bool, answerYes);
    make();
    create(QStringLiteral("closepak"));
    // Only the file name of a full path is stored in the SetupScript column; that store is a model
    // change, so closing has to ask.
    m_ctr->set_selected_script(QStringLiteral("/some/where/setup.veskscript"), QStringLiteral("setup"));
    QCOMPARE(m_ctr->model_fields->item(0, FieldColumn::SetupScript)->text(),
             QStringLiteral("setup.veskscript"));
    QVERIFY(m_ctr->modelDataChanged());
    // The queued answer goes to the unsaved-changes question: yes closes and shows the start
    // dialog with an empty script field, no keeps the project, its change flag and the typed
    // script name.
    m_answers->queue << MsgAnswer::yesNo(answerYes);
    QCOMPARE(m_ctr->project_close(), answerYes);
    QVERIFY(m_answers->asked(QStringLiteral("There are possibly unsaved changes!")));
    QCOMPARE(m_ctr->activeProject(), !answerYes);
    QCOMPARE(m_ctr->modelDataChanged(), !answerYes);
    QCOMPARE(m_ctr->startup()->isVisible(), answerYes);
    QCOMPARE(w()->inpScrSetup->text(), answerYes ? QString() : QStringLiteral("setup.veskscript"));
}

void TestMainWindow::dependencyEditing() {
    make();
    const QString folder = create(QStringLiteral("deppak"));
    // Edit needs a selected row, so it is off while the table is empty.
    QVERIFY(!w()->btnDepEdit->isEnabled()); // no rows
    // Add switches to tab 1, creates a "new_dependency" row and enters edit mode; Save and Add
    // stay off while editing so a half-edited row cannot be written or stacked.
    QTest::mouseClick(w()->btnDepAdd, Qt::LeftButton);
    QCOMPARE(w()->tabWidget->currentIndex(), 1);
    QVERIFY(w()->dependencyEditMode());
    QVERIFY(m_ctr->modelDataChanged());
    QCOMPARE(m_ctr->model_dependencies->item(0, 1)->text(), QStringLiteral("new_dependency"));
    QVERIFY(w()->cmbDepProdID->isEnabled());
    QVERIFY(w()->btnDepModify->isEnabled());
    QVERIFY(!w()->btnDepAdd->isEnabled());
    QVERIFY(!w()->btnSave->isEnabled());
    QCOMPARE(w()->cmbDepInstState->currentText(), QStringLiteral("installed"));

    // A required action and an installation status exclude each other.
    w()->cmbDepReqAction->setCurrentText(QStringLiteral("setup"));
    // Choosing a required action resets the installation status to index 0, and choosing a status
    // resets the action; so the row ends with status "not_installed" in column 3 and an empty
    // column 2.
    QCOMPARE(w()->cmbDepInstState->currentIndex(), 0);
    w()->cmbDepInstState->setCurrentText(QStringLiteral("not_installed"));
    QCOMPARE(w()->cmbDepReqAction->currentIndex(), 0);
    w()->cmbDepProdID->setEditText(QStringLiteral("other-product"));
    w()->cmbDepRequirement->setCurrentText(QStringLiteral("after"));
    // Modify commits the editor into the row, leaves edit mode and enables Save again.
    QTest::mouseClick(w()->btnDepModify, Qt::LeftButton);
    QVERIFY(!w()->dependencyEditMode());
    QVERIFY(!w()->cmbDepProdID->isEnabled());
    QVERIFY(w()->btnSave->isEnabled());
    QCOMPARE(m_ctr->model_dependencies->item(0, 1)->text(), QStringLiteral("other-product"));
    QCOMPARE(m_ctr->model_dependencies->item(0, 3)->text(), QStringLiteral("not_installed"));
    QCOMPARE(m_ctr->model_dependencies->item(0, 2)->text(), QString());

    // A second one goes on top; F2 edits the selected one; an edit left without Modify is dropped.
    m_ctr->add_dependency();
    QCOMPARE(m_ctr->model_dependencies->rowCount(), 2);
    QCOMPARE(m_ctr->model_dependencies->item(1, 1)->text(), QStringLiteral("other-product"));
    w()->reset_datamapper_and_display(1);
    w()->tblDependencies->selectRow(1);
    QTest::keyClick(w()->tblDependencies, Qt::Key_F2);
    QVERIFY(w()->dependencyEditMode());
    QCOMPARE(w()->cmbDepProdID->currentText(), QStringLiteral("other-product"));
    w()->cmbDepProdID->setEditText(QStringLiteral("dropped-edit"));
    // Leaving edit mode with -1 instead of Modify drops what was typed: row 1 still names
    // "other-product".
    w()->reset_datamapper_and_display(-1);
    QCOMPARE(m_ctr->model_dependencies->item(1, 1)->text(), QStringLiteral("other-product"));

    // Delete the new one, save: the file has the edited dependency.
    w()->tblDependencies->selectRow(0);
    QTest::mouseClick(w()->btnDepDelete, Qt::LeftButton);
    QCOMPARE(m_ctr->model_dependencies->rowCount(), 1);
    w()->submit_main_and_save();
    const QString control = readText(folder + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("requiredProduct: other-product")), qPrintable(control));
    QVERIFY(control.contains(QStringLiteral("requiredStatus: not_installed")));
    QVERIFY(control.contains(QStringLiteral("requirementType: after")));
    QVERIFY(!control.contains(QStringLiteral("new_dependency")));
}

void TestMainWindow::propertyEditing() {
    make();
    const QString folder = create(QStringLiteral("proppak"));
    // Add opens tab 2 in edit mode on "new_property"; a new property is unicode, so the value
    // field is on and the bool default combo is off.
    QTest::mouseClick(w()->btnPropAdd, Qt::LeftButton);
    QCOMPARE(w()->tabWidget->currentIndex(), 2);
    QVERIFY(w()->propertyEditMode());
    QCOMPARE(w()->inpPropName->text(), QStringLiteral("new_property"));
    QVERIFY(w()->inpPropVal->isEnabled());
    QVERIFY(!w()->cmbPropDef->isEnabled());

    // bool empties and disables values and default; unicode enables them again.
    w()->inpPropVal->setText(QStringLiteral("[\"a\", \"b\"]"));
    // Index 1 is bool and index 0 unicode: bool empties the values and turns off values, text
    // default and multivalue while enabling the combo default; unicode reverses that.
    w()->cmbPropType->setCurrentIndex(1);
    QCOMPARE(w()->inpPropVal->text(), QString());
    QVERIFY(!w()->inpPropVal->isEnabled());
    QVERIFY(!w()->inpPropDef->isEnabled());
    QVERIFY(!w()->cmbPropMulti->isEnabled());
    QVERIFY(w()->cmbPropDef->isEnabled());
    w()->cmbPropType->setCurrentIndex(0);
    QVERIFY(w()->inpPropVal->isEnabled());
    QVERIFY(w()->inpPropDef->isEnabled());
    QVERIFY(!w()->cmbPropDef->isEnabled());

    // A unicode property with values and default.
    w()->inpPropName->clear();
    QTest::keyClicks(w()->inpPropName, QStringLiteral("language"));
    // Values typed as "de, en" are written to the file as the JSON list ["de", "en"], and the
    // default "en" as ["en"].
    w()->inpPropVal->setText(QStringLiteral("de, en"));
    w()->inpPropDef->setText(QStringLiteral("en"));
    w()->inpPropDesc->setText(QStringLiteral("Which language"));
    QTest::mouseClick(w()->btnPropModify, Qt::LeftButton);
    QVERIFY(!w()->propertyEditMode());
    QCOMPARE(m_ctr->model_properties->item(0, 0)->text(), QStringLiteral("language"));

    // A bool property: the default comes from the combo box.
    m_ctr->add_property(QStringLiteral("reboot"));
    w()->edit_property();
    w()->cmbPropType->setCurrentIndex(1);
    w()->cmbPropDef->setCurrentText(QStringLiteral("False"));
    w()->submit_properties();
    QCOMPARE(m_ctr->model_properties->item(0, 1)->text(), QStringLiteral("bool"));
    QCOMPARE(m_ctr->model_properties->item(0, 6)->text(), QStringLiteral("False"));
    // Editing it again binds the combo box (bool) at once.
    w()->edit_property();
    QVERIFY(w()->cmbPropDef->isEnabled());
    QVERIFY(!w()->inpPropDef->isEnabled());
    // Leaving edit mode before the next add keeps "doomed" out of the property being edited.
    w()->reset_datamapper_and_display(-1);

    // The third row also lands at index 0, so remove_property(0) removes "doomed" and leaves the
    // language and reboot properties for the save.
    m_ctr->add_property(QStringLiteral("doomed"));
    QCOMPARE(m_ctr->model_properties->rowCount(), 3);
    m_ctr->remove_property(0);
    QCOMPARE(m_ctr->model_properties->rowCount(), 2);
    w()->submit_main_and_save();
    const QString control = readText(folder + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("name: language")), qPrintable(control));
    QVERIFY(control.contains(QStringLiteral("values: [\"de\", \"en\"]")));
    QVERIFY(control.contains(QStringLiteral("default: [\"en\"]")));
    QVERIFY(control.contains(QStringLiteral("name: reboot")));
    QVERIFY(!control.contains(QStringLiteral("doomed")));
    // And back: the reloaded models show the list values joined.
    QVERIFY(m_ctr->project_close());
    m_ctr->project_load(QStringLiteral("proppak"));
    // Rows are looked up by name because their order after reloading is not what this test checks;
    // column 5 shows the values joined with ", ".
    bool found = false;
    for (int r = 0; r < m_ctr->model_properties->rowCount(); ++r)
        if (m_ctr->model_properties->item(r, 0)->text() == QLatin1String("language")) {
            QCOMPARE(m_ctr->model_properties->item(r, 5)->text(), QStringLiteral("de, en"));
            found = true;
        }
    QVERIFY(found);
}

void TestMainWindow::installButtonsFollowPackageFile() {
    make();
    const QString folder = create(QStringLiteral("instpak"));
    // With no package file in the folder, install is off.
    w()->set_button_state();
    QVERIFY(!w()->btnInstall->isEnabled());
    // An empty file named id_productversion-packageversion.vesk, here instpak_1.0-1.vesk, is
    // enough to turn on install and install-with-setup.
    QFile f(folder + QStringLiteral("/instpak_1.0-1.vesk"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    w()->set_button_state();
    QVERIFY(w()->btnInstall->isEnabled());
    QVERIFY(w()->btnInstSetup->isEnabled());
    // Package version 12 makes the expected name instpak_1.0-12.vesk, which does not exist; the
    // button follows the edit by itself, without another set_button_state call, and comes back on
    // for 1.
    w()->inpPackageVer->setText(QStringLiteral("12"));
    QVERIFY(!w()->btnInstall->isEnabled());
    w()->inpPackageVer->setText(QStringLiteral("1"));
    QVERIFY(w()->btnInstall->isEnabled());
    // Without an open project the buttons stay off.
    QVERIFY(m_ctr->project_close());
    w()->set_button_state();
    QVERIFY(!w()->btnInstall->isEnabled());
}

void TestMainWindow::recentProjects() {
    make();
    const QStringList names = {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"),
                               QStringLiteral("p4"), QStringLiteral("p5"), QStringLiteral("p6")};
    // Each project is created, closed without asking and loaded again; six loads against a list of
    // five push the oldest, p1, out.
    for (const QString& name : names) {
        create(name);
        QVERIFY(m_ctr->project_close(false));
        m_ctr->project_load(name);
        QVERIFY(m_ctr->activeProject());
    }
    QStringList recent = cfg().recent();
    QCOMPARE(recent.size(), 5);
    QCOMPARE(recent.first(), devPath(QStringLiteral("p6")));
    QVERIFY(!recent.contains(devPath(QStringLiteral("p1"))));
    // Action texts are "&" plus the position as a mnemonic, then the folder name.
    QCOMPARE(w()->recentFileActions.first()->text(), QStringLiteral("&1 p6"));
    // The start dialog's menu holds the same actions.
    QCOMPARE(m_ctr->startup()->menuRecent->actions(), w()->recentFileActions);
    // Reopening an entry moves it to the front.
    QAction* p3 = w()->recentFileActions.at(3);
    // Newest first the list is p6, p5, p4, p3, p2, so index 3 is p3; reopening it moves it to the
    // front while the size stays 5, as no duplicate entry is added.
    QCOMPARE(p3->data().toString(), devPath(QStringLiteral("p3")));
    p3->trigger();
    QCOMPARE(m_ctr->controlData()->id(), QStringLiteral("p3"));
    recent = cfg().recent();
    QCOMPARE(recent.first(), devPath(QStringLiteral("p3")));
    QCOMPARE(recent.size(), 5);
    QCOMPARE(w()->recentFileActions.first()->text(), QStringLiteral("&1 p3"));
}

void TestMainWindow::saveAsOutsideDevFolderOpensCopyThere() {
    // With the block marker "priority=", the copy's new changelog header reads "stable;
    // priority=low", as checked below.
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    cfg().set_chlog_block_marker(QStringLiteral("priority="));
    make();
    create(QStringLiteral("origin"));
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("my copy"));
    const QStringList devBefore = treeListing(m_dev);
    // Typed and still in the focused field: it goes into the copy.
    QApplication::setActiveWindow(w());
    w()->inpProductName->setFocus();
    w()->inpProductName->selectAll();
    QTest::keyClicks(w()->inpProductName, QStringLiteral("ZZ"));
    // The folder name "my copy" becomes the id "my_copy".
    m_ctr->project_copy(target);
    const QString control = readText(target + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("id: my_copy")), qPrintable(control));
    QVERIFY(control.contains(QStringLiteral("name: ZZ\n")));
    // The copy's changelog notes the package file it came from, origin_1.0-1.vesk.
    QVERIFY(control.contains(QStringLiteral("Project copied from: origin_1.0-1.vesk")));
    QVERIFY(control.contains(QStringLiteral("my_copy (1.0-1) stable; priority=low")));
    // Opened from where it was written; nothing written into the development folder.
    QVERIFY(!m_answers->asked(QStringLiteral("Project could not be loaded!")));
    QVERIFY(!m_answers->asked(QStringLiteral("There are possibly unsaved changes!")));
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(m_ctr->controlData()->projectfolder(), target);
    QCOMPARE(w()->lblPacketFolder->text(), target);
    QCOMPARE(w()->inpProductName->text(), QStringLiteral("ZZ"));
    // An unchanged listing of the development folder proves the copy outside it wrote nothing
    // there, not even into the origin project.
    QCOMPARE(treeListing(m_dev), devBefore);
    QVERIFY(w()->isEnabled()); // the overlay's lock is gone
    QVERIFY(w()->splash->isHidden());
}

void TestMainWindow::saveAsCopiesFilesWithAttributes() {
    make();
    const QString origin = create(QStringLiteral("origin"));
    const QString data = origin + QStringLiteral("/CLIENT_DATA");
    QDir().mkpath(data + QStringLiteral("/sub/empty"));
    QFile big(data + QStringLiteral("/sub/payload.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 1536*1024-10 bytes plus the 13-byte script make 1572867 bytes in 2 files, which size_text
    // renders as "1.5MiB"; the empty folder sub/empty holds no file but must exist in the copy.
    big.write(QByteArray(1536 * 1024 - 10, 'x'));
    big.close();
    QFile script(data + QStringLiteral("/setup.veskscript"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("Message \"hi\"\n");
    script.close();
    // Owner read, write and execute, so the copy must keep the execute bit.
    QVERIFY(QFile::setPermissions(script.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A fixed past modification time the copy has to keep.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1500000000);
    QVERIFY(QFile(script.fileName()).open(QIODevice::ReadWrite));
    {
        // The time is set through a separate handle in its own scope, which closes it before the
        // copy starts.
        QFile touch(script.fileName());
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Progress comes once per file: two files give two signals, the first at 50.0 percent, and
    // processingEnded once when the copy is done.
    QSignalSpy progress(m_ctr.get(), &MainWindowController::progressChanged);
    QSignalSpy ended(m_ctr.get(), &BaseController::processingEnded);
    const QString target = devPath(QStringLiteral("copied"));
    m_ctr->project_copy(target);
    QVERIFY(m_answers->asked(
                QStringLiteral("Copy files now? This can't be canceled.<br><br>Total: 2<br>1.5MiB")) ||
            m_answers->asked(QStringLiteral("Total: 2")));
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.first().first().toDouble(), 50.0);
    QCOMPARE(ended.size(), 1);
    const QString copied = target + QStringLiteral("/CLIENT_DATA/setup.veskscript");
    QCOMPARE(readText(copied), QStringLiteral("Message \"hi\"\n"));
    // 0x0700 selects QFileDevice's ReadUser, WriteUser and ExeUser flags, compared between source
    // and copy.
    QCOMPARE(QFileInfo(copied).permissions() & 0x0700, QFileInfo(script.fileName()).permissions() & 0x0700);
    QVERIFY(QFileInfo(copied).permissions().testFlag(QFile::ExeOwner));
    QCOMPARE(QFileInfo(copied).lastModified(), old);
    QVERIFY(QFileInfo(target + QStringLiteral("/CLIENT_DATA/sub/empty")).isDir());
    QCOMPARE(QFileInfo(target + QStringLiteral("/CLIENT_DATA/sub/payload.bin")).size(), 1536 * 1024 - 10);
    // The copy is open now, under its own id.
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(m_ctr->controlData()->id(), QStringLiteral("copied"));
    QCOMPARE(w()->inpProductId->text(), QStringLiteral("copied"));
}

void TestMainWindow::saveAsWithoutCopyAndEmptyClientData() {
    make();
    const QString origin = create(QStringLiteral("origin"));
    QFile f(origin + QStringLiteral("/CLIENT_DATA/setup.veskscript"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QSignalSpy ended(m_ctr.get(), &BaseController::processingEnded);
    // The copy is still created and opened under id "nocopy", but its CLIENT_DATA stays empty.
    m_answers->queue << MsgAnswer::yesNo(false); // "Copy files now?"
    m_ctr->project_copy(devPath(QStringLiteral("nocopy")));
    QCOMPARE(ended.size(), 1);
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(m_ctr->controlData()->id(), QStringLiteral("nocopy"));
    QVERIFY(QDir(devPath(QStringLiteral("nocopy/CLIENT_DATA"))).isEmpty());

    // A project whose CLIENT_DATA holds no files: the overlay still ends, the copy opens.
    m_ctr->project_copy(devPath(QStringLiteral("emptycopy")));
    QCOMPARE(ended.size(), 2);
    QVERIFY(m_answers->asked(QStringLiteral("Total: 0")));
    QVERIFY(m_answers->asked(QStringLiteral("0.0B")));
    QCOMPARE(m_ctr->controlData()->id(), QStringLiteral("emptycopy"));
    QVERIFY(w()->isEnabled());
}

void TestMainWindow::saveAsRefusesExistingClientData() {
    make();
    create(QStringLiteral("origin"));
    const QString target = devPath(QStringLiteral("occupied"));
    // An existing CLIENT_DATA at the destination is refused before processing starts: no
    // processingStarted, no VESK folder written, and the origin stays open.
    QDir().mkpath(target + QStringLiteral("/CLIENT_DATA"));
    QSignalSpy started(m_ctr.get(), &BaseController::processingStarted);
    m_ctr->project_copy(target);
    QVERIFY(m_answers->asked(QStringLiteral("CLIENT_DATA subdirectory in destination folder detected.")));
    QCOMPARE(started.size(), 0);
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/VESK")));
    QCOMPARE(m_ctr->controlData()->id(), QStringLiteral("origin"));
}

void TestMainWindow::sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Units are powers of 1024 with one decimal: 1023 stays bytes as "1023.0B", exactly 1024
    // becomes "1.0KiB".
    QTest::newRow("0") << qint64(0) << QStringLiteral("0.0B");
    QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023.0B");
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0KiB");
    QTest::newRow("1.5 MiB") << qint64(1536 * 1024) << QStringLiteral("1.5MiB");
    // The qint64 casts come before the multiplications so the products are computed in 64 bits;
    // 2*1024^6 is 2^61, within qint64, and shows as "2.0EiB".
    QTest::newRow("3 GiB") << qint64(3) * 1024 * 1024 * 1024 << QStringLiteral("3.0GiB");
    QTest::newRow("2 EiB") << qint64(2) * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 << QStringLiteral("2.0EiB");
}

void TestMainWindow::sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(MainWindowController::size_text(bytes), text);
}

void TestMainWindow::propertiesFromScriptsAndLogos() {
    make();
    const QString folder = create(QStringLiteral("scanpak"));
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(folder + QStringLiteral("/CLIENT_DATA/") + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // "alpha" appears twice and "present" already exists; the expected list holds each once, so
    // read properties are not duplicated.
    write(QStringLiteral("setup.veskscript"),
          "Set $a$ = GetProductProperty(\"alpha\", \"x\")\nSet $b$ = GetProductProperty(\"alpha\", \"y\")\n"
          "Set $c$ = GetProductProperty(\"present\", \"\")\n");
    write(QStringLiteral("uninstall.veskscript"), "Set $d$ = GetProductProperty(\"beta\", \"\")\n");
    write(QStringLiteral("login.veskscript"), "Set $e$ = GetProductProperty(\"loginonly\", \"\")\n");
    // Every script field counts, not only setup, uninstall and user login.
    const QStringList otherKinds = {QStringLiteral("update"), QStringLiteral("always"),
                                    QStringLiteral("once"), QStringLiteral("custom")};
    for (const QString& kind : otherKinds)
        write(kind + QStringLiteral(".veskscript"),
              "Set $v$ = GetProductProperty(\"" + kind.toUtf8() + "-prop\", \"\")\n");
    // Only "scanpak.png" is reported below; "scanpak-logo.PNG" and "other.png" are not.
    write(QStringLiteral("scanpak.png"), QByteArray());
    write(QStringLiteral("scanpak-logo.PNG"), QByteArray());
    write(QStringLiteral("other.png"), QByteArray());
    m_ctr->set_selected_script(QStringLiteral("setup.veskscript"), QStringLiteral("setup"));
    m_ctr->set_selected_script(QStringLiteral("uninstall.veskscript"), QStringLiteral("uninstall"));
    m_ctr->set_selected_script(QStringLiteral("login.veskscript"), QStringLiteral("userlogin"));
    for (const QString& kind : otherKinds)
        m_ctr->set_selected_script(kind + QStringLiteral(".veskscript"), kind);
    // An unknown script kind is ignored.
    m_ctr->set_selected_script(QStringLiteral("x.veskscript"), QStringLiteral("nonsense")); // ignored
    m_ctr->add_property(QStringLiteral("present"));
    QTest::mouseClick(w()->btnPropRead, Qt::LeftButton);
    QStringList names;
    for (int r = 0; r < m_ctr->model_properties->rowCount(); ++r)
        names << m_ctr->model_properties->item(r, 0)->text();
    names.sort();
    QCOMPARE(names,
             (QStringList{QStringLiteral("alpha"), QStringLiteral("always-prop"), QStringLiteral("beta"),
                          QStringLiteral("custom-prop"), QStringLiteral("once-prop"),
                          QStringLiteral("present"), QStringLiteral("update-prop")}));

    QSignalSpy logos(m_ctr.get(), &MainWindowController::projectImageLoaded);
    w()->actionRefreshLogo->trigger();
    QCOMPARE(logos.size(), 1);
    QCOMPARE(logos.first().first().toStringList(),
             QStringList{folder + QStringLiteral("/CLIENT_DATA/scanpak.png")});
    // An unreadable picture leaves the placeholder text.
    QCOMPARE(w()->lblImage->text(), QStringLiteral("NO IMAGE (F6)"));
    // A real 320 by 200 picture replaces the empty file; the label then shows a pixmap of 160 by
    // 100, half of each side.
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(folder + QStringLiteral("/CLIENT_DATA/scanpak.png")));
    // Reloads the logo directly, the same path the refresh action took above.
    m_ctr->get_package_logos();
    QVERIFY(!w()->lblImage->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(w()->lblImage->pixmap(Qt::ReturnByValue).width(), 160);
    QCOMPARE(w()->lblImage->pixmap(Qt::ReturnByValue).height(), 100);
}

void TestMainWindow::commandLinePathOpensProject() {
    {
        // The first controller creates clipak and is destroyed, so the second starts fresh with
        // only the command line naming the package.
        make();
        create(QStringLiteral("clipak"));
        QVERIFY(m_ctr->project_close(false));
        m_ctr.reset();
    }
    CommandLineArgs args;
    args.path = QStringLiteral("clipak");
    make(args);
    QVERIFY(m_ctr->activeProject());
    QVERIFY(!m_ctr->startup()->isVisible());
    QCOMPARE(w()->inpProductId->text(), QStringLiteral("clipak"));
    // A load from the command line also puts the full folder path first in the recent list.
    QCOMPARE(cfg().recent().first(), devPath(QStringLiteral("clipak")));
    m_ctr.reset();
    // A missing package: the error, and the start dialog instead of an empty form.
    args.path = QStringLiteral("nothere");
    make(args);
    QVERIFY(m_answers->asked(QStringLiteral("Project could not be loaded!")));
    QVERIFY(!m_ctr->activeProject());
    QVERIFY(m_ctr->startup()->isVisible());
}

void TestMainWindow::messageBoxes_data() {
    QTest::addColumn<int>("type");
    // "Escape" presses Escape, "type:<text>" appends " <text>" to the input dialog's preload and
    // accepts it, anything else is a button text to click.
    QTest::addColumn<QString>("action"); // button text, "Escape", or "type:<text>"
    QTest::addColumn<QString>("title");
    // answered/yes/choice/text/accepted from MsgAnswer; e.g. "ctc rebuild" gives 1/0/1//0:
    // answered, not yes, choice 1, no text, not accepted.
    QTest::addColumn<QString>("expected"); // answered/yes/choice/text/accepted
    // QTest columns hold int here, so the enum is cast.
    const auto t = [](MsgEnum e) {
        return static_cast<int>(e);
    };
    QTest::newRow("error") << t(MsgEnum::MS_ERR) << "OK"
                           << "Error"
                           << "0/0/-1//0";
    QTest::newRow("warning") << t(MsgEnum::MS_WARN) << "OK"
                             << "Warning"
                             << "0/0/-1//0";
    QTest::newRow("info") << t(MsgEnum::MS_INFO) << "OK"
                          << "Message"
                          << "0/0/-1//0";
    QTest::newRow("always") << t(MsgEnum::MS_ALWAYS) << "OK"
                            << "Message"
                            << "0/0/-1//0";
    QTest::newRow("yes") << t(MsgEnum::MS_QUEST_YESNO) << "Yes"
                         << "Question"
                         << "1/1/-1//0";
    QTest::newRow("no") << t(MsgEnum::MS_QUEST_YESNO) << "No"
                        << "Question"
                        << "1/0/-1//0";
    QTest::newRow("yes/no escape") << t(MsgEnum::MS_QUEST_YESNO) << "Escape"
                                   << "Question"
                                   << "1/0/-1//0";
    QTest::newRow("ok") << t(MsgEnum::MS_QUEST_OKCANCEL) << "OK"
                        << "Question"
                        << "1/1/-1//0";
    QTest::newRow("cancel") << t(MsgEnum::MS_QUEST_OKCANCEL) << "Cancel"
                            << "Question"
                            << "1/0/-1//0";
    QTest::newRow("ok/cancel escape") << t(MsgEnum::MS_QUEST_OKCANCEL) << "Escape"
                                      << "Question"
                                      << "1/0/-1//0";
    // Escape on the three-way question gives choice 0, the same as Cancel.
    QTest::newRow("ctc cancel") << t(MsgEnum::MS_QUEST_CTC) << "Cancel"
                                << "Question"
                                << "1/0/0//0";
    QTest::newRow("ctc rebuild") << t(MsgEnum::MS_QUEST_CTC) << "Rebuild"
                                 << "Question"
                                 << "1/0/1//0";
    QTest::newRow("ctc add") << t(MsgEnum::MS_QUEST_CTC) << "Add version"
                             << "Question"
                             << "1/0/2//0";
    QTest::newRow("ctc escape") << t(MsgEnum::MS_QUEST_CTC) << "Escape"
                                << "Question"
                                << "1/0/0//0";
    // The preload "pre" plus the appended " more" becomes the answer text "pre more", with
    // accepted set.
    QTest::newRow("phrase") << t(MsgEnum::MS_QUEST_PHRASE) << "type:more"
                            << "Additional information"
                            << "1/0/-1/pre more/1";
    QTest::newRow("phrase cancelled") << t(MsgEnum::MS_QUEST_PHRASE) << "Escape"
                                      << "Additional information"
                                      << "1/0/-1//0";
    QTest::newRow("password") << t(MsgEnum::MS_QUEST_PASS) << "type:secret"
                              << "Additional information"
                              << "1/0/-1/pre secret/1";
    // OK without typing returns the preselected line, the one naming the config's server.
    QTest::newRow("depot: server preselected") << t(MsgEnum::MS_QUEST_DEPOT) << "OK"
                                               << "Question"
                                               << "1/0/-1/name.invalid (only config server)/1";
    QTest::newRow("about qt") << t(MsgEnum::MS_ABOUTQT) << "OK"
                              << "About Qt"
                              << "0/0/-1//0";
}

void TestMainWindow::messageBoxes() {
    QFETCH(int, type);
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    make();
    // Clears the answerer init() installed so msgbox shows real modal widgets; the Answers
    // destructor clears it again later.
    MainWindowController::setBoxAnswerer({}); // the real boxes
    const MsgEnum typ = static_cast<MsgEnum>(type);
    QString seenTitle;
    QString echo;
    // The lambda runs inside msgbox's modal loop, and msgbox returns only after the box is closed,
    // so the locals captured by reference are still alive.
    onNextModal([&](QWidget* modal) {
        seenTitle = modal->windowTitle();
        // The echo mode is recorded so the password row can check that its input is hidden.
        if (auto* input = qobject_cast<QInputDialog*>(modal))
            echo = QString::number(input->textEchoMode());
        if (action == QLatin1String("Escape")) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (action.startsWith(QLatin1String("type:"))) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            QVERIFY(input);
            input->setTextValue(input->textValue() + QLatin1Char(' ') + action.mid(5));
            input->accept();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->accept();
        } else {
            QAbstractButton* b = buttonWithText(modal, action);
            QVERIFY2(b, qPrintable(action));
            b->click();
        }
    });
    // For depot asks the text is one line per choice; for the others the "@" in the text shows as
    // a space in the status bar, as the last check expects.
    const QString text =
        typ == MsgEnum::MS_QUEST_DEPOT
            ? QStringLiteral("depot-a (first)\nname.invalid (only config server)\ndepot-z (z)")
            : QStringLiteral("Some text@with a break");
    // No parent widget; "pre" is the preload text that phrase and password inputs start with.
    const MsgAnswer a = m_ctr->msgbox(text, typ, nullptr, QStringLiteral("pre"));
    QCOMPARE(seenTitle, title);
    // Built in the same order as the data column so one comparison checks all five fields.
    const QString got = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(int(a.answered))
                            .arg(int(a.yes))
                            .arg(a.choice)
                            .arg(a.text)
                            .arg(int(a.accepted));
    QCOMPARE(got, expected);
    if (typ == MsgEnum::MS_QUEST_PASS)
        QCOMPARE(echo, QString::number(QLineEdit::Password));
    // Only error, warning and info reach the status bar.
    const bool status = typ == MsgEnum::MS_ERR || typ == MsgEnum::MS_WARN || typ == MsgEnum::MS_INFO;
    QCOMPARE(w()->Kyt_statBar->currentMessage().endsWith(QStringLiteral("Some text with a break")), status);
}

void TestMainWindow::suppressedBoxesKeepStatusText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("setting");
    QTest::newRow("error") << int(MsgEnum::MS_ERR) << QStringLiteral("noerror");
    QTest::newRow("warning") << int(MsgEnum::MS_WARN) << QStringLiteral("nowarning");
    QTest::newRow("info") << int(MsgEnum::MS_INFO) << QStringLiteral("noinfo");
}

void TestMainWindow::suppressedBoxesKeepStatusText() {
    QFETCH(int, type);
    QFETCH(QString, setting);
    make();
    // The setting goes straight into the "messages" group of the config the controller already
    // uses, and takes effect without rebuilding the controller.
    cfg().setValue(QStringLiteral("messages"), setting, QStringLiteral("True"));
    m_answers->shown.clear();
    const MsgAnswer a = m_ctr->msgbox(QStringLiteral("quiet text"), static_cast<MsgEnum>(type));
    // A suppressed box is unanswered and never reaches the answerer, yet its text still goes to
    // the status bar with the bracketed prefix.
    QVERIFY(!a.answered);
    QVERIFY(m_answers->shown.isEmpty()); // no box at all
    QVERIFY(w()->Kyt_statBar->currentMessage().endsWith(QStringLiteral("] quiet text")));
    // MS_STAT never shows a box; MS_PARSE returns the converted text only.
    QCOMPARE(m_ctr->msgbox(QStringLiteral("a@TABb"), MsgEnum::MS_PARSE).text,
             QStringLiteral("a&nbsp;&nbsp;&nbsp;&nbsp;b"));
    QVERIFY(w()->Kyt_statBar->currentMessage().endsWith(QStringLiteral("] quiet text")));
    QVERIFY(m_answers->shown.isEmpty());
    // Going through a menu (entries without a status tip) leaves the message until the next one.
    w()->menuFile->popup(w()->mapToGlobal(QPoint(10, 10)));
    w()->menuFile->setActiveAction(w()->actionOpen);
    w()->menuFile->setActiveAction(w()->actionSave);
    w()->menuFile->hide();
    QVERIFY(w()->Kyt_statBar->currentMessage().endsWith(QStringLiteral("] quiet text")));
}

void TestMainWindow::quitWritesGeometry() {
    make();
    create(QStringLiteral("quitpak"));
    // The added property is an unsaved change, so closing asks about it first and then "Are you
    // sure?", one queued yes each.
    m_ctr->add_property();
    w()->setGeometry(40, 50, 800, 660);
    m_answers->queue << MsgAnswer::yesNo(true) << MsgAnswer::yesNo(true);
    QSignalSpy closing(m_ctr.get(), &BaseController::closeAppRequested);
    QVERIFY(w()->close());
    QVERIFY(m_answers->asked(QStringLiteral("There are possibly unsaved changes!")));
    QVERIFY(m_answers->asked(QStringLiteral("Are you sure?")));
    QCOMPARE(closing.size(), 1);
    QVERIFY(!w()->isVisible());
    const QString ini = readText(m_home->configIni());
    // Compared with the window's actual geometry rather than the requested 40, 50, 800, 660.
    const QRect g = w()->geometry();
    QCOMPARE(cfg().width(), g.width());
    QCOMPARE(cfg().posX(), g.x());
    // Either spacing around "=" is accepted in the ini file.
    QVERIFY2(ini.contains(QStringLiteral("width = %1").arg(g.width())) ||
                 ini.contains(QStringLiteral("width=%1").arg(g.width())),
             qPrintable(ini));
}

void TestMainWindow::quitRefusedKeepsWindow() {
    make();
    create(QStringLiteral("quitpak"));
    m_ctr->add_dependency();
    // Keeping unsaved changes refuses the close.
    m_answers->queue << MsgAnswer::yesNo(false);
    // No to the unsaved-changes question refuses the close before "Are you sure?" is ever asked.
    QVERIFY(!w()->close());
    QVERIFY(w()->isVisible());
    QVERIFY(m_ctr->activeProject());
    QVERIFY(!m_answers->asked(QStringLiteral("Are you sure?")));
    // With the start dialog showing, No to "Are you sure (update pending)?" shows it again.
    m_answers->queue << MsgAnswer::yesNo(true);
    QVERIFY(m_ctr->project_close());
    m_ctr->set_run_updater(QStringLiteral("/tmp/updater"));
    m_answers->queue << MsgAnswer::yesNo(false);
    QVERIFY(!w()->close());
    QVERIFY(m_answers->asked(QStringLiteral("Are you sure (update pending)?")));
    QVERIFY(m_ctr->startup()->isVisible());
    QCOMPARE(m_ctr->runUpdater(), QStringLiteral("/tmp/updater"));
    // A running download refuses quitting with a notice.
    m_ctr->set_download_in_progress(true);
    QVERIFY(!w()->close());
    QVERIFY(m_answers->asked(QStringLiteral("There is an active download.")));
}

void TestMainWindow::offlineServerEntries() {
    // NETMODE is read at construction, so it is set before make() for the title to carry the
    // offline suffix.
    NETMODE = QStringLiteral("offline");
    make();
    QVERIFY(w()->windowTitle().endsWith(QStringLiteral(" ( OFFLINE MODE )")));
    create(QStringLiteral("offpak"));
    QSignalSpy started(m_ctr.get(), &BaseController::processingStarted);
    // Each server action must give exactly one offline notice and start no processing.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(w()->btnBuild), static_cast<QAbstractButton*>(w()->btnUninstall)}) {
        m_answers->shown.clear();
        b->click();
        QCOMPARE(
            m_answers->count(QStringLiteral("You are working in offline mode. Functionality not available!")),
            1);
    }
    m_answers->shown.clear();
    w()->actionSetRights->trigger();
    QCOMPARE(m_answers->count(QStringLiteral("offline mode")), 1);
    QCOMPARE(started.size(), 0);
}

void TestMainWindow::loadsLargePackageFast() {
    make();
    const QString folder = create(QStringLiteral("bigpak"));
    // 2,000 dependencies and 2,000 properties written through the model and read back.
    ControlFileData* d = m_ctr->controlData();
    // Runs of equal cells and cells that change from row to row.
    for (int i = 0; i < 2000; ++i) {
        ProductDependency dep;
        dep.set_dependencyForAction(i < 1000 ? QStringLiteral("setup") : QStringLiteral("uninstall"));
        dep.set_requiredProductId(QStringLiteral("product-%1").arg(i));
        if (i % 7 == 3)
            dep.set_requiredAction(QStringLiteral("setup"));
        else
            dep.set_requiredInstallationStatus(QStringLiteral("installed"));
        dep.set_requirementType(i % 3 ? QStringLiteral("before") : QStringLiteral("after"));
        d->dependencies_append(dep);
        ProductProperty p(QStringLiteral("prop%1").arg(i));
        p.set_type(i % 5 ? QStringLiteral("unicode") : QStringLiteral("bool"));
        p.set_multivalue(QStringLiteral("False"));
        p.set_editable(QStringLiteral("True"));
        p.set_description(QStringLiteral("Property number %1").arg(i));
        // The third value is i/10, so row 6 has "a", "b", "0" and shows as "a, b, 0" below.
        p.set_values(QStringList{QStringLiteral("a"), QStringLiteral("b"), QString::number(i / 10)});
        p.set_default(i % 5 ? QVariant(QStringList{QStringLiteral("a")}) : QVariant(QStringLiteral("True")));
        d->properties_append(p);
    }
    // Written straight through the data object; these bytes are what an unedited save must
    // reproduce later.
    d->save_data();
    const QByteArray written = readBytes(folder + QStringLiteral("/VESK/control"));
    QVERIFY(m_ctr->project_close());
    QElapsedTimer timer;
    timer.start();
    {
        ControlFileData alone;
        alone.load_data(folder);
    }
    const qint64 fileMs = timer.restart();
    m_ctr->project_load(folder);
    QCoreApplication::processEvents();
    const qint64 ms = timer.elapsed();
    QCOMPARE(m_ctr->model_dependencies->rowCount(), 2000);
    QCOMPARE(m_ctr->model_properties->rowCount(), 2000);
    qInfo("2000/2000 rows: reading the control file %lld ms, opening it in the window %lld ms", fileMs, ms);
    QVERIFY(!m_ctr->modelDataChanged());
    // Every row in file order, every cell as the package holds it, read-only.
    const auto check = [](QStandardItemModel* model, int row, int column, const QString& text) {
        const QStandardItem* item = model->item(row, column);
        if (!item || item->text() != text || item->isEditable())
            qWarning("row %d, column %d: %s", row, column,
                     qPrintable(item ? item->text() : QStringLiteral("-")));
        return item && item->text() == text && !item->isEditable();
    };
    // Expected cells come from the data object in file order; property cells go through cellText
    // to get their shown text.
    const QList<DependencyRow> deps = m_ctr->controlData()->dependencies();
    for (int r = 0; r < 2000; ++r)
        for (int c = 0; c < 5; ++c)
            QVERIFY(check(m_ctr->model_dependencies, r, c, deps.at(r).at(c)));
    const QList<PropertyRow> props = m_ctr->controlData()->properties();
    for (int r = 0; r < 2000; ++r)
        for (int c = 0; c < 7; ++c)
            QVERIFY(check(m_ctr->model_properties, r, c, cellText(props.at(r).at(c))));
    QCOMPARE(m_ctr->model_dependencies->item(1999, 1)->text(), QStringLiteral("product-1999"));
    QCOMPARE(m_ctr->model_properties->item(6, 5)->text(), QStringLiteral("a, b, 0"));
    // Saved without an edit: the same bytes.
    m_ctr->project_save();
    QCOMPARE(readBytes(folder + QStringLiteral("/VESK/control")), written);
    // A cell equal to its neighbours changes alone.
    m_ctr->model_dependencies->item(1, 0)->setText(QStringLiteral("update"));
    QCOMPARE(m_ctr->model_dependencies->item(0, 0)->text(), QStringLiteral("setup"));
    QCOMPARE(m_ctr->model_dependencies->item(1, 0)->text(), QStringLiteral("update"));
    QCOMPARE(m_ctr->model_dependencies->item(2, 0)->text(), QStringLiteral("setup"));
    QVERIFY(m_ctr->modelDataChanged());
    // The hidden tab's table is fitted when it shows.
    w()->tabWidget->setCurrentIndex(2);
    QVERIFY(w()->tblProperties->columnWidth(0) > 20);
    // The 3000 ms limit applies to opening in the window only; both timings are printed above
    // either way.
    QVERIFY2(ms < 3000, "far too slow: quadratic work per row?");
}

// The real workbench in GUI mode: the package named on the command line is opened in the window
// (no start dialog), and the run ends with the exit code once the window has painted.
void TestMainWindow::workbenchOpensCommandLinePackage() {
    make();
    create(QStringLiteral("clirun"));
    QVERIFY(m_ctr->project_close(false));
    m_ctr.reset();
    // The run points at the loopback address on the port test::closedPort() gives, and the config
    // is saved because the child process reads the ini from the temporary home.
    cfg().set_sshport(QString::number(test::closedPort()));
    cfg().set_vesk_server(QStringLiteral("127.0.0.1"));
    QVERIFY(cfg().save());
    // A fresh environment with only these two variables, not the system one.
    QProcessEnvironment env;
    env.insert(QStringLiteral("KYT_EXIT_WHEN_PAINTED"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const test::RunResult r = test::runWorkbench(
        {QStringLiteral("--path=clirun"), QStringLiteral("--log-level=DEBUG")}, m_home->path(), 60000, env);
    // Only the last 2000 characters of the log are printed on a timeout.
    QVERIFY2(!r.timedOut, qPrintable(r.err.right(2000)));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains(QStringLiteral("Project given via command line: clirun")));
    QVERIFY(r.err.contains(QStringLiteral("Backend data loaded")));
    QVERIFY(!r.err.contains(QStringLiteral("Show startup window")));
    QVERIFY(r.err.contains(QStringLiteral("Exit code: 0")));
}

void TestMainWindow::hostKeyDialogDefaultsToReject() {
    make();
    HostKeyInfo info;
    info.host = QStringLiteral("server.example.lan");
    info.port = 2222;
    info.keyType = QStringLiteral("ssh-ed25519");
    info.fingerprint = QStringLiteral("SHA256:abc");
    // Enter rejects; the shown values are the key's.
    onNextModal([](QWidget* modal) {
        QCOMPARE(modal->findChild<QLabel*>(QStringLiteral("lblPort"))->text(), QStringLiteral("2222"));
        QCOMPARE(modal->findChild<QLabel*>(QStringLiteral("lblFingerprint"))->text(),
                 QStringLiteral("SHA256:abc"));
        // Return goes to the focused widget, or to the dialog when nothing has focus; with reject
        // as the default, ask_host_key returns false.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
    });
    QVERIFY(!m_ctr->ask_host_key(info));
    onNextModal([](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("btnAccept"))->click(); });
    QVERIFY(m_ctr->ask_host_key(info));
    // After both asks the window is enabled, so the dialog leaves no lock behind.
    QVERIFY(w()->isEnabled());
}

// A change of language re-applies the form's texts, the window's own and the controller's.
void TestMainWindow::languageChangeRetranslates() {
    NETMODE = QStringLiteral("offline");
    make();
    // QTRY_COMPARE waits because the new texts arrive through events after install_translations;
    // the language is switched back to English so later tests see English texts.
    Translator* translator = Translator::instance(qApp);
    translator->install_translations(QStringLiteral("de"));
    QTRY_COMPARE(w()->tabWidget->tabText(1), QStringLiteral("&Abhängigkeiten"));
    QCOMPARE(m_ctr->model_dependencies->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Produkt-ID"));
    QCOMPARE(w()->lblImage->text(), QStringLiteral("KEIN BILD (F6)"));
    QVERIFY(w()->windowTitle().endsWith(QStringLiteral(" ( OFFLINE MODE )")));
    translator->install_translations(QStringLiteral("en"));
    QTRY_COMPARE(w()->tabWidget->tabText(1), QStringLiteral("&Dependencies"));
    QCOMPARE(m_ctr->model_dependencies->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("product id"));
}

void TestMainWindow::aboutBoxNamesVersionsAndAddresses() {
    make();
    create(QStringLiteral("aboutpak"));
    const auto openAbout = [this]() -> QString {
        w()->actionAbout->trigger();
        // Found by its object name; deleted after reading so the next findChild cannot return the
        // old box.
        auto* box = w()->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        if (!box || !box->isVisible())
            return QString();
        const QString text = box->text();
        box->accept();
        delete box; // the next box is a new one
        return text;
    };
    // Nothing has connected yet: the box must not load the SSH library to name it.
    QVERIFY(!MainWindowController::loaded_libssh_version());
    QString text = openAbout();
    for (const QString& part :
         {PROGRAM_VERSION, QString::fromLatin1(qVersion()), QStringLiteral("GPL-3+"),
          QStringLiteral("libssh version: not loaded yet"), SUPPORT_FORUM_URL, UPDATER_URL()})
        QVERIFY2(text.contains(part.toHtmlEscaped()), qPrintable(part + QStringLiteral(" in ") + text));
    QVERIFY(!MainWindowController::loaded_libssh_version());
    QVERIFY(!text.contains(QStringLiteral("not available")));

    // Loading "ssh" with major version 4 puts libssh.so.4 in the process, after which
    // loaded_libssh_version reports it; the rest is skipped where the library is missing.
    QLibrary libssh(QStringLiteral("ssh"), 4);
    if (!libssh.load())
        QSKIP("libssh.so.4 is not installed");
    const std::optional<QString> version = MainWindowController::loaded_libssh_version();
    QVERIFY(version);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(*version).hasMatch(),
             qPrintable(*version));
    text = openAbout();
    QVERIFY2(text.contains(QStringLiteral("libssh version: ") + version->toHtmlEscaped()), qPrintable(text));

    Translator* translator = Translator::instance(qApp);
    translator->install_translations(QStringLiteral("de"));
    text = openAbout();
    // Switched back to English before the check so a failing assertion leaves later steps in
    // English.
    translator->install_translations(QStringLiteral("en"));
    QVERIFY2(text.contains(QStringLiteral("Lizenz:")) && text.contains(QStringLiteral("libssh-Version: ")),
             qPrintable(text));
}

void TestMainWindow::yesNoFieldsShowWordsAndWriteFileValues() {
    make();
    const QString folder = create(QStringLiteral("yesnopak"));
    // The model holds the file word "False" while the combo shows "No", or "Nein" in German;
    // editorText gives back the file word.
    QCOMPARE(m_ctr->controlData()->licenseRequired(), QStringLiteral("False"));
    QCOMPARE(w()->cmbLicense->currentText(), QStringLiteral("No"));
    QCOMPARE(KeepValueDelegate::editorText(w()->cmbLicense), QStringLiteral("False"));
    Translator* translator = Translator::instance(qApp);
    translator->install_translations(QStringLiteral("de"));
    QTRY_COMPARE(w()->cmbLicense->currentText(), QStringLiteral("Nein"));
    translator->install_translations(QStringLiteral("en"));
    QTRY_COMPARE(w()->cmbLicense->currentText(), QStringLiteral("No"));
    // Looking is no change; choosing Yes writes the file's word.
    w()->datamapper->submit();
    QVERIFY(!m_ctr->modelDataChanged());
    w()->cmbLicense->setCurrentIndex(w()->cmbLicense->findText(QStringLiteral("Yes")));
    w()->submit_main_and_save();
    QVERIFY(
        readText(folder + QStringLiteral("/VESK/control")).contains(QStringLiteral("licenseRequired: True")));
    QVERIFY(m_ctr->project_close(false));
    m_ctr->project_load(QStringLiteral("yesnopak"));
    QCOMPARE(w()->cmbLicense->currentText(), QStringLiteral("Yes"));
}

namespace {
// A header with a word beyond the urgency, a body and a footer.
const QString WIDE_CHANGELOG = QStringLiteral(
    "widepak (1.0-3) stable; urgency=low extra\n\n * keeps its body\n\n -- Pat Packager <pat@example.lan>  "
    "Mon, 27 Apr 2015 12:33:04 +0000\n\n"
    "widepak (1.0-2) testing; urgency=middle\n\n * older\n\n -- Pat Packager <pat@example.lan>  Sun, 26 "
    "Apr 2015 12:33:04 +0000");
// The unsaved-changes question, searched by several tests below.
const QString UNSAVED = QStringLiteral("There are possibly unsaved changes!");
} // namespace

void TestMainWindow::untouchedChangelogEditorKeepsControlFile() {
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    // chlog_on_save is off here, unlike refusedSaveWritesNothingAndKeepsComment, which turns it on
    // and queues a phrase answer for its saves.
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("widepak"));
    // Written once through project_save, so the later comparison starts from bytes this program
    // wrote, including the extra header word and the body.
    m_ctr->controlData()->set_changelog(WIDE_CHANGELOG);
    m_ctr->project_save();
    const QString control = folder + QStringLiteral("/VESK/control");
    const QByteArray before = readBytes(control);
    QVERIFY(before.contains("urgency=low extra\n\n * keeps its body"));
    QVERIFY(m_ctr->project_close());
    m_ctr->project_load(folder);
    QVERIFY(m_ctr->activeProject());

    // Opened and closed without edits, then saved: the file stays as it was, byte for byte.
    m_ctr->show_changelogeditor();
    auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
    QVERIFY(dlg && dlg->isVisible());
    // The details of row 0 hold everything between its header and the next entry, body and footer
    // lines, starting and ending with a newline.
    QCOMPARE(m_ctr->chLogEditor->model()->item(0, ChangelogEditorComponent::ColDetails)->text(),
             QStringLiteral("\n * keeps its body\n\n -- Pat Packager <pat@example.lan>  Mon, 27 Apr 2015 "
                            "12:33:04 +0000\n"));
    // Closing without edits leaves no change, so the save that follows must write the same bytes.
    QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!m_ctr->modelDataChanged());
    w()->actionSave->trigger();
    QCOMPARE(readBytes(control), before);

    // Escape takes the same road.
    m_ctr->show_changelogeditor();
    QTest::keyClick(m_ctr->chLogEditorWindow.data(), Qt::Key_Escape);
    QVERIFY(!m_ctr->chLogEditorWindow->isVisible());
    w()->actionSave->trigger();
    QCOMPARE(readBytes(control), before);
}

void TestMainWindow::saveWritesOpenChangelogEditor() {
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("openchlog"));
    m_ctr->project_save();
    m_ctr->show_changelogeditor();
    auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
    QVERIFY(dlg);
    // Add creates a new entry; the text typed into the focused detail field is not submitted yet,
    // and Save has to take it from the open editor.
    QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
    dlg->editDetail->setFocus();
    dlg->editDetail->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->editDetail, QStringLiteral(" * typed in the open editor"));
    w()->actionSave->trigger();
    const QString control = folder + QStringLiteral("/VESK/control");
    QVERIFY2(readText(control).contains(QStringLiteral(" * typed in the open editor")),
             qPrintable(readText(control)));
    QVERIFY(dlg->isVisible());
    QVERIFY(!m_ctr->modelDataChanged());
    // The editor shows what was saved; closing it now changes nothing more.
    QCOMPARE(m_ctr->chLogEditor->model()->rowCount(), 2);
    QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
    QVERIFY(!m_ctr->modelDataChanged());

    // A rejected entry stops the save and keeps the editor open with what was typed.
    m_ctr->show_changelogeditor();
    dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
    const QByteArray saved = readBytes(control);
    // The status "bogus" is submitted into the editor; the next save stops on it with the reason,
    // leaves the file as it was, keeps the editor open and the change flag set.
    dlg->cmbStatus->setCurrentText(QStringLiteral("bogus"));
    QTest::mouseClick(dlg->btnSubmit, Qt::LeftButton);
    m_answers->shown.clear();
    w()->actionSave->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("Status must be testing or stable: bogus")));
    QCOMPARE(readBytes(control), saved);
    QVERIFY(dlg->isVisible());
    QVERIFY(m_ctr->modelDataChanged());
}

void TestMainWindow::typedTextCountsBeforeClosing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("path");
    // Two fields times four paths give eight rows, each named "field path".
    for (const char* field : {"inpProductName", "editDesc"})
        for (const char* path : {"close", "quit", "recent", "close with editor"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(field), QLatin1String(path))))
                << QString::fromLatin1(field) << QString::fromLatin1(path);
}

void TestMainWindow::typedTextCountsBeforeClosing() {
    QFETCH(QString, field);
    QFETCH(QString, path);
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    make();
    const QString other = create(QStringLiteral("otherpak"));
    m_ctr->project_save();
    QVERIFY(m_ctr->project_close());
    const QString folder = create(QStringLiteral("typedpak"));
    m_ctr->project_save();
    // The first recent action is expected to name otherpak, which the "recent" path opens.
    w()->update_recent_file_actions();
    QVERIFY(!m_ctr->modelDataChanged());
    QApplication::setActiveWindow(w());
    // Found by object name; for the editor path the changelog editor's detail field replaces it.
    QWidget* edit = w()->findChild<QWidget*>(field);
    if (path == QLatin1String("close with editor")) {
        // Typed into the open changelog editor's details instead, still focused there.
        m_ctr->show_changelogeditor();
        auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
        edit = dlg->editDetail;
    }
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("X"));
    QVERIFY(!m_ctr->modelDataChanged()); // nothing submitted yet: the field keeps its focus
    // No to the unsaved-changes question on every path: the typed "X" must already count as a
    // change when the question comes, so the project stays open with the change flag set.
    m_answers->queue << MsgAnswer::yesNo(false);
    if (path == QLatin1String("quit")) {
        w()->actionQuit->trigger();
        QVERIFY(w()->isVisible());
    } else if (path == QLatin1String("recent")) {
        QAction* recent = w()->recentFileActions.first();
        QCOMPARE(recent->data().toString(), other);
        recent->trigger();
    } else {
        w()->actionClose->trigger();
    }
    QVERIFY(m_answers->asked(UNSAVED));
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(m_ctr->controlData()->projectfolder(), folder);
    QVERIFY(m_ctr->modelDataChanged());
}

void TestMainWindow::typedTextIsSavedBeforeBuild() {
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("buildpak"));
    m_ctr->project_save();
    QApplication::setActiveWindow(w());
    w()->inpProductName->setFocus();
    // The name edit and the changelog detail are both typed and unsubmitted when the build starts.
    QTest::keyClicks(w()->inpProductName, QStringLiteral(" typed"));
    m_ctr->show_changelogeditor();
    auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
    dlg->editDetail->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->editDetail, QStringLiteral(" * typed before the build"));
    m_answers->queue << MsgAnswer::yesNo(false); // "Start packeting process?"
    m_ctr->project_build();
    QVERIFY(m_answers->asked(QStringLiteral("Start packeting process?")));
    // The file holds both typed texts even though the build question was answered No.
    const QString control = readText(folder + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("name: buildpak typed")), qPrintable(control));
    QVERIFY(control.contains(QStringLiteral(" * typed before the build")));
}

// Ctrl+S while a dependency is being edited saves what is typed there and closes the edit.
void TestMainWindow::saveTakesOpenDependencyEdit() {
    make();
    const QString folder = create(QStringLiteral("editpak"));
    QTest::mouseClick(w()->btnDepAdd, Qt::LeftButton);
    QVERIFY(w()->dependencyEditMode());
    w()->cmbDepProdID->setEditText(QStringLiteral("typed-product"));
    // Save during an edit commits the typed product, leaves edit mode, re-enables Save and leaves
    // no change behind.
    w()->actionSave->trigger();
    QVERIFY(!w()->dependencyEditMode());
    QVERIFY(w()->btnSave->isEnabled());
    QVERIFY(!m_ctr->modelDataChanged());
    const QString control = readText(folder + QStringLiteral("/VESK/control"));
    QVERIFY2(control.contains(QStringLiteral("requiredProduct: typed-product")), qPrintable(control));
}

void TestMainWindow::untouchedFieldsAreNoChange() {
    make();
    const QString folder = create(QStringLiteral("priopak"));
    m_ctr->project_save();
    QVERIFY(!m_ctr->modelDataChanged());
    // A click on the slider handle, focus in and out of fields, a submit: no edit.
    QApplication::setActiveWindow(w());
    w()->sldPrio->setFocus();
    w()->inpProductName->setFocus();
    w()->datamapper->submit();
    QVERIFY(!m_ctr->modelDataChanged());
    // The priority is stored as the text "0" in the edit role, and focus changes and a submit
    // leave it so.
    QCOMPARE(m_ctr->model_fields->item(0, FieldColumn::Priority)->data(Qt::EditRole),
             QVariant(QStringLiteral("0")));
    // A moved slider is an edit, stored as text like every field.
    w()->sldPrio->setValue(-20);
    w()->datamapper->submit();
    QVERIFY(m_ctr->modelDataChanged());
    QCOMPARE(m_ctr->model_fields->item(0, FieldColumn::Priority)->data(Qt::EditRole),
             QVariant(QStringLiteral("-20")));
    w()->actionSave->trigger();
    QVERIFY(readText(folder + QStringLiteral("/VESK/control")).contains(QStringLiteral("priority: -20")));
}

void TestMainWindow::saveAsRefusesDestinationInsideProject_data() {
    QTest::addColumn<QString>("destination"); // relative to the project folder; "@link" through a link
    // Destinations inside the project that already exist; the deep one is left missing and must be
    // refused all the same.
    QTest::newRow("inside CLIENT_DATA") << "CLIENT_DATA/copy";
    QTest::newRow("deep, not there yet") << "CLIENT_DATA/a/b/new";
    QTest::newRow("the project itself") << ".";
    QTest::newRow("the VESK folder") << "VESK";
    QTest::newRow("through a link") << "@link/copy";
}

void TestMainWindow::saveAsRefusesDestinationInsideProject() {
    QFETCH(QString, destination);
    make();
    const QString folder = create(QStringLiteral("selfpak"));
    QDir().mkpath(folder + QStringLiteral("/CLIENT_DATA/sub"));
    QFile script(folder + QStringLiteral("/CLIENT_DATA/sub/setup.veskscript"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("Message \"hello\"\n");
    script.close();
    // "." resolves to the project folder itself.
    QString target = QDir(folder).filePath(destination);
    if (destination.startsWith(QLatin1Char('@'))) {
        // A link outside the project that points into it.
        QVERIFY(QFile::link(folder + QStringLiteral("/CLIENT_DATA"), devPath(QStringLiteral("link"))));
        target = devPath(QStringLiteral("link/copy"));
    }
    // Every destination is created beforehand except the missing deep path and the link one, whose
    // copy folder stays missing.
    if (!destination.contains(QStringLiteral("not there")) && !destination.startsWith(QLatin1Char('@')))
        QDir().mkpath(target);
    const QStringList before = treeListing(folder);
    QSignalSpy started(m_ctr.get(), &BaseController::processingStarted);
    m_ctr->project_copy(target);
    // The refusal comes before processing starts: no processingStarted, the project tree as
    // before, the same project open.
    QVERIFY(
        m_answers->asked(QStringLiteral("The destination folder is the current project or lies inside it.")));
    QCOMPARE(started.size(), 0);
    QCOMPARE(treeListing(folder), before);
    QCOMPARE(m_ctr->controlData()->projectfolder(), folder);
    // A sibling folder is fine.
    m_answers->shown.clear();
    // A sibling folder gets two yes answers and copies the nested script, while the source tree
    // stays unchanged.
    m_answers->queue << MsgAnswer::yesNo(true) << MsgAnswer::yesNo(true);
    m_ctr->project_copy(devPath(QStringLiteral("selfpak-copy")));
    QVERIFY(!m_answers->asked(QStringLiteral("The destination folder is the current project")));
    QVERIFY(QFileInfo::exists(devPath(QStringLiteral("selfpak-copy/CLIENT_DATA/sub/setup.veskscript"))));
    QCOMPARE(treeListing(folder), before);
}

void TestMainWindow::quitAnsweredNoLeavesStartDialog() {
    make();
    create(QStringLiteral("quitno"));
    QVERIFY(w()->centralWidget()->isEnabled());
    // With no unsaved changes the project closes before the question, so after No the window is in
    // its no-project state: start dialog shown, form and menu bar disabled.
    m_answers->queue << MsgAnswer::yesNo(false); // "Are you sure?"
    w()->actionQuit->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("Are you sure?")));
    QVERIFY(w()->isVisible());
    // The project was closed on the way: the window is as after closing a project.
    QVERIFY(!m_ctr->activeProject());
    QVERIFY(m_ctr->startup()->isVisible());
    QVERIFY(!w()->centralWidget()->isEnabled());
    QVERIFY(!w()->menuBar()->isEnabled());

    // The same when a running download refuses the quit after the project was closed.
    m_ctr->startup()->dismiss();
    create(QStringLiteral("quitdownload"));
    m_ctr->set_download_in_progress(true);
    w()->actionQuit->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("There is an active download.")));
    m_ctr->set_download_in_progress(false);
    QVERIFY(!m_ctr->activeProject());
    QVERIFY(m_ctr->startup()->isVisible());
    QVERIFY(!w()->centralWidget()->isEnabled());
}

void TestMainWindow::bundleCreatorExitsBringStartDialogBack_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("create with nothing selected") << "nothing";
    QTest::newRow("no to the question") << "no";
    QTest::newRow("name not given") << "noname";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("window closed") << "close";
}

void TestMainWindow::bundleCreatorExitsBringStartDialogBack() {
    QFETCH(QString, way);
    // A minimal product entry with the four keys the bundle list is given here.
    const auto product = [](const char* id) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), QLatin1String(id));
        o.insert(QStringLiteral("productVersion"), QStringLiteral("1.0"));
        o.insert(QStringLiteral("packageVersion"), QStringLiteral("1"));
        o.insert(QStringLiteral("name"), QLatin1String(id));
        return o;
    };
    // productlist_dict is static on BaseController, so it is set before make() and reset at the
    // end.
    BaseController::productlist_dict = JsonObjectList{product("firefox"), product("7zip")};
    make();
    QVERIFY(m_ctr->startup()->isVisible());
    // The bundle button hides the start dialog and shows the bundle dialog.
    m_ctr->startup()->btnStartBundle->click();
    BundleDialog* dlg = m_ctr->bundle.get();
    QVERIFY(dlg->isVisible());
    QVERIFY(!m_ctr->startup()->isVisible());
    if (way == QLatin1String("cancel")) {
        dlg->btnCancel->click();
    } else if (way == QLatin1String("close")) {
        dlg->close();
    } else {
        // Every way but "nothing" selects row 0; "no" queues No to the question, "noname" queues
        // yes and then an unaccepted empty name.
        if (way != QLatin1String("nothing"))
            dlg->tblProducts->selectRow(0);
        if (way == QLatin1String("no"))
            m_answers->queue << MsgAnswer::yesNo(false);
        if (way == QLatin1String("noname"))
            m_answers->queue << MsgAnswer::yesNo(true) << MsgAnswer::input(QString(), false);
        dlg->btnCreate->click();
    }
    // Whichever way the dialog ends, it is hidden, no project is open and the start dialog is back
    // over a disabled form.
    QVERIFY(!dlg->isVisible());
    QVERIFY(!m_ctr->activeProject());
    QVERIFY(m_ctr->startup()->isVisible());
    QVERIFY(!w()->centralWidget()->isEnabled());
    BaseController::productlist_dict.reset();
}

namespace {
// Replaces the first line starting with `key` in a package's control file.
void setControlLine(const QString& folder, const QString& key, const QString& line) {
    // Only the first line starting with key is replaced; the file is rewritten even when no line
    // matches.
    const QString path = folder + QStringLiteral("/VESK/control");
    // Splitting and joining on '\n' keeps a trailing newline: "a\n" splits to "a" and "", which
    // join back to "a\n".
    QStringList lines = readText(path).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.startsWith(key)) {
            l = line;
            break;
        }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
}
} // namespace

void TestMainWindow::rejectedValueLeavesNothingToSave_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line");
    // Values the reader refuses: type "server", priority "high" and an empty id.
    QTest::newRow("type") << "type:"
                          << "type: server";
    QTest::newRow("priority") << "priority:"
                              << "priority: high";
    QTest::newRow("id") << "id:"
                        << "id: ";
}

// A package with a value the reader refuses, opened while another is open: the load error
// names file, line and reason; the start dialog is back and a save writes nowhere.
void TestMainWindow::rejectedValueLeavesNothingToSave() {
    QFETCH(QString, key);
    QFETCH(QString, line);
    make();
    const QString bad = create(QStringLiteral("badpak"));
    QVERIFY(m_ctr->project_close(false));
    setControlLine(bad, key, line);
    const QString good = create(QStringLiteral("goodpak"));
    // Snapshots of both control files and the development tree, taken before the failed load.
    const QByteArray badBytes = readBytes(bad + QStringLiteral("/VESK/control"));
    const QByteArray goodBytes = readBytes(good + QStringLiteral("/VESK/control"));
    const QStringList devBefore = treeListing(m_dev);

    m_answers->shown.clear();
    QVERIFY(m_ctr->project_close(false));
    const QStringList recentBefore = cfg().recent();
    // The load error names "line " and the refused line itself; the load flag is false and the
    // recent list unchanged.
    m_ctr->project_load(bad);
    QVERIFY(m_answers->asked(QStringLiteral("Project could not be loaded!")));
    QVERIFY(m_answers->asked(QStringLiteral("line ")));
    QVERIFY(m_answers->asked(line.trimmed()));
    QVERIFY(!m_ctr->activeProject());
    QCOMPARE(m_ctr->dataLoadedFlag(), std::optional<bool>(false));
    QVERIFY(m_ctr->startup()->isVisible());
    QVERIFY(!w()->centralWidget()->isEnabled());
    QCOMPARE(cfg().recent(), recentBefore);

    m_answers->shown.clear();
    // Neither save route writes anywhere after the failed load: no success message, both files and
    // the tree unchanged, and no VESK folder relative to the working directory or at the root.
    w()->actionSave->trigger();
    m_ctr->project_save();
    QVERIFY(!m_answers->asked(QStringLiteral("Project saved successfully!")));
    QCOMPARE(readBytes(bad + QStringLiteral("/VESK/control")), badBytes);
    QCOMPARE(readBytes(good + QStringLiteral("/VESK/control")), goodBytes);
    QCOMPARE(treeListing(m_dev), devBefore);
    QVERIFY(!QFileInfo::exists(QStringLiteral("VESK")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/VESK/control")));
}

void TestMainWindow::refusedSaveWritesNothingAndKeepsComment_data() {
    QTest::addColumn<QString>("refusal"); // what makes the save fail
    QTest::newRow("empty product version") << "version";
    QTest::newRow("comment next to an unstable entry") << "unstable";
}

// A value or entry the product data refuses at save time is a save error: the reason shown,
// nothing written, the typed comment offered again.
void TestMainWindow::refusedSaveWritesNothingAndKeepsComment() {
    QFETCH(QString, refusal);
    cfg().set_use_extended_changelog(QStringLiteral("True"));
    cfg().set_chlog_on_save(QStringLiteral("True"));
    make();
    // With chlog_on_save on, creating the project asks for a changelog comment, answered with
    // "first".
    m_answers->queue << MsgAnswer::input(QStringLiteral("first"), true);
    const QString folder = create(QStringLiteral("refusedpak"));
    const QString control = folder + QStringLiteral("/VESK/control");
    // "unstable" rewrites every entry's status and reloads; the other case clears the product
    // version and submits it.
    if (refusal == QLatin1String("unstable")) {
        QString text = readText(control);
        text.replace(QStringLiteral(" stable; urgency="), QStringLiteral(" unstable; urgency="));
        text.replace(QStringLiteral(" testing; urgency="), QStringLiteral(" unstable; urgency="));
        QFile file(control);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        QVERIFY(m_ctr->project_close(false));
        m_ctr->project_load(folder);
        QVERIFY(m_ctr->activeProject());
    } else {
        w()->inpProductVer->clear();
        w()->datamapper->submit();
    }
    const QByteArray before = readBytes(control);
    const QStringList tree = treeListing(folder);
    m_answers->shown.clear();
    // The comment typed at this save must not be lost when the save is refused.
    m_answers->queue << MsgAnswer::input(QStringLiteral("typed comment"), true);
    w()->actionSave->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("Project could not be saved successfully!")));
    QCOMPARE(readBytes(control), before);
    QCOMPARE(treeListing(folder), tree);
    QCOMPARE(m_ctr->dataSavedFlag(), std::optional<bool>(false));
    QVERIFY(m_ctr->activeProject());
    if (refusal == QLatin1String("unstable")) {
        // Asked again, the comment typed before is offered.
        QString preload;
        // A replacement answerer captures the preload of the phrase question and returns none, so
        // that save goes no further; the Answers member still clears the answerer on destruction.
        MainWindowController::setBoxAnswerer([&preload](const QString&, MsgEnum type, const QString& pre) {
            if (type == MsgEnum::MS_QUEST_PHRASE)
                preload = pre;
            return MsgAnswer::none();
        });
        w()->actionSave->trigger();
        QCOMPARE(preload, QStringLiteral("typed comment"));
    }
}

namespace {
// Four properties: elements containing commas, one element with a comma, an empty JSON list, and
// empty values; each line must survive an unedited save.
const QString LIST_PROPERTIES = QStringLiteral(
    "[ProductProperty]\ntype: unicode\nname: commas\nmultivalue: True\neditable: True\ndescription: \n"
    "values: [\"a, b\", \"c\"]\ndefault: [\"a, b\"]\n\n"
    "[ProductProperty]\ntype: unicode\nname: greeting\nmultivalue: False\neditable: True\ndescription: \n"
    "values: [\"Hello, world\"]\ndefault: [\"Hello, world\"]\n\n"
    "[ProductProperty]\ntype: unicode\nname: emptylist\nmultivalue: False\neditable: True\ndescription: \n"
    "values: []\ndefault: []\n\n"
    "[ProductProperty]\ntype: unicode\nname: novalues\nmultivalue: False\neditable: True\ndescription: \n"
    "values: \ndefault: \n\n");

// The block goes in front of the "[Changelog]" section; without that marker nothing is inserted,
// and the path is returned either way.
QString withListProperties(const QString& folder) {
    const QString path = folder + QStringLiteral("/VESK/control");
    QString text = readText(path);
    text.replace(QStringLiteral("[Changelog]"), LIST_PROPERTIES + QStringLiteral("[Changelog]"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    return path;
}
} // namespace

// Property values are lists: a save without edits writes them back as read, byte for byte.
void TestMainWindow::untouchedPropertyListsSaveByteForByte() {
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("listpak"));
    QVERIFY(m_ctr->project_close(false));
    const QString control = withListProperties(folder);
    const QByteArray before = readBytes(control);
    m_ctr->project_load(folder);
    QVERIFY(m_ctr->activeProject());
    QCOMPARE(m_ctr->model_properties->rowCount(), 4);
    // Clicking through the rows and their detail fields is no edit.
    QApplication::setActiveWindow(w());
    w()->tabWidget->setCurrentIndex(2);
    // Each row is opened with Edit and closed with Modify without changes, which must not count as
    // an edit.
    for (int r = 0; r < m_ctr->model_properties->rowCount(); ++r) {
        w()->tblProperties->selectRow(r);
        QTest::mouseClick(w()->btnPropEdit, Qt::LeftButton);
        QTest::mouseClick(w()->btnPropModify, Qt::LeftButton);
    }
    QTest::keyClick(w(), Qt::Key_S, Qt::ControlModifier);
    w()->actionSave->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("Project saved successfully!")));
    // Compared as text so a failure prints both versions readably.
    QCOMPARE(QString::fromUtf8(readBytes(control)), QString::fromUtf8(before));
}

// A list edited in the detail field keeps elements with commas when written as a JSON list.
void TestMainWindow::editedPropertyListKeepsItsElements() {
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("editlist"));
    QVERIFY(m_ctr->project_close(false));
    const QString control = withListProperties(folder);
    m_ctr->project_load(folder);
    w()->tabWidget->setCurrentIndex(2);
    int row = -1;
    // The row is found by name rather than by position.
    for (int r = 0; r < m_ctr->model_properties->rowCount(); ++r)
        if (m_ctr->model_properties->item(r, PropertyColumn::Name)->text() == QLatin1String("commas"))
            row = r;
    QVERIFY(row >= 0);
    w()->tblProperties->selectRow(row);
    QTest::mouseClick(w()->btnPropEdit, Qt::LeftButton);
    w()->inpPropVal->setText(QStringLiteral("[\"a, b\", \"c\", \"d\"]"));
    QTest::mouseClick(w()->btnPropModify, Qt::LeftButton);
    w()->actionSave->trigger();
    const QString text = readText(control);
    // The edited list keeps "a, b" as one element, the default is untouched, and the empty list is
    // still written as "values: []".
    QVERIFY2(text.contains(QStringLiteral("values: [\"a, b\", \"c\", \"d\"]\ndefault: [\"a, b\"]\n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("name: emptylist\nmultivalue: False\neditable: True\ndescription: \n"
                                         "values: []\n")));
}

// A new project into a package folder, or into the development folder itself, writes nothing.
void TestMainWindow::newProjectLeavesExistingPackageAlone() {
    make();
    const QString folder = create(QStringLiteral("existing"));
    // The saved dependency makes the existing file differ from what a new project would write.
    m_ctr->add_dependency();
    m_ctr->project_save();
    const QByteArray before = readBytes(folder + QStringLiteral("/VESK/control"));
    QVERIFY(before.contains("requiredProduct: new_dependency"));
    const QStringList tree = treeListing(m_dev);
    m_answers->shown.clear();
    // A new project into a folder that holds a package is refused with a message, nothing is
    // written and the open project stays open.
    m_ctr->project_create(folder);
    QVERIFY(m_answers->asked(QStringLiteral("The folder holds a package already.")));
    QVERIFY(!m_answers->asked(QStringLiteral("Project saved successfully!")));
    QCOMPARE(readBytes(folder + QStringLiteral("/VESK/control")), before);
    QVERIFY(m_ctr->activeProject()); // the open project stays open
    QCOMPARE(m_ctr->controlData()->projectfolder(), folder);
    m_ctr->project_create(m_dev);
    QVERIFY(m_answers->asked(QStringLiteral("The development folder itself cannot hold a package.")));
    QCOMPARE(treeListing(m_dev), tree);
}

// Only folders that loaded go into the recent list: a failed load changes nothing there.
void TestMainWindow::failedLoadLeavesRecentList() {
    make();
    // Three projects are created and closed; "gone" is then removed from disk while still first in
    // the recent list.
    for (const char* name : {"r1", "r2", "gone"}) {
        create(QString::fromLatin1(name));
        QVERIFY(m_ctr->project_close(false));
    }
    QVERIFY(QDir(devPath(QStringLiteral("gone"))).removeRecursively());
    const QStringList before = cfg().recent();
    QCOMPARE(before.first(), devPath(QStringLiteral("gone")));
    // Loading "/" and a missing folder both fail and leave the list unchanged.
    m_ctr->project_load(QStringLiteral("/"));
    m_ctr->project_load(devPath(QStringLiteral("nothing-here")));
    QCOMPARE(cfg().recent(), before);
    // The stale first entry fails to load too; it opens nothing and is not dropped from the list.
    w()->recentFileActions.first()->trigger();
    QVERIFY(!m_ctr->activeProject());
    QCOMPARE(cfg().recent(), before);
}

void TestMainWindow::changedOnDiskIsNotOverwrittenUnasked_data() {
    QTest::addColumn<QString>("answer"); // overwrite, reload, cancel
    QTest::newRow("overwrite") << "overwrite";
    QTest::newRow("reload") << "reload";
    QTest::newRow("cancel") << "cancel";
}

// A control file another program changed while it was open: a save asks first.
void TestMainWindow::changedOnDiskIsNotOverwrittenUnasked() {
    QFETCH(QString, answer);
    cfg().set_chlog_on_save(QStringLiteral("False"));
    make();
    const QString folder = create(QStringLiteral("shared"));
    const QString control = folder + QStringLiteral("/VESK/control");
    // An untouched open project saves without a question.
    w()->actionSave->trigger();
    QVERIFY(!m_answers->asked(QStringLiteral("changed by another program")));
    // The name line is changed behind the window's back, and the edited version makes the window's
    // data differ as well.
    setControlLine(folder, QStringLiteral("name:"), QStringLiteral("name: from elsewhere"));
    const QByteArray theirs = readBytes(control);
    w()->inpProductVer->setText(QStringLiteral("7.0"));
    w()->datamapper->submit();
    m_answers->shown.clear();
    // Overwrite is one yes to the changed-on-disk question; otherwise No is followed by a second
    // yes/no that picks reload or cancel.
    if (answer == QLatin1String("overwrite"))
        m_answers->queue << MsgAnswer::yesNo(true);
    else
        m_answers->queue << MsgAnswer::yesNo(false) << MsgAnswer::yesNo(answer == QLatin1String("reload"));
    w()->actionSave->trigger();
    QVERIFY(m_answers->asked(QStringLiteral("The control file was changed by another program")));
    const QString now = readText(control);
    // Overwriting writes the window's version; the window wrote the file last, so the next save
    // asks nothing.
    if (answer == QLatin1String("overwrite")) {
        QVERIFY(now.contains(QStringLiteral("version: 7.0")));
        QVERIFY(!now.contains(QStringLiteral("from elsewhere")));
        // Written by this window now: the next save asks nothing.
        m_answers->shown.clear();
        w()->actionSave->trigger();
        QVERIFY(!m_answers->asked(QStringLiteral("changed by another program")));
    } else {
        // In both other cases the file keeps the other program's bytes: reload takes its name and
        // leaves no change, cancel keeps the typed version and the change flag.
        QCOMPARE(readBytes(control), theirs);
        QVERIFY(m_ctr->activeProject());
        if (answer == QLatin1String("reload")) {
            QCOMPARE(w()->inpProductName->text(), QStringLiteral("from elsewhere"));
            QVERIFY(!m_ctr->modelDataChanged());
        } else {
            QCOMPARE(w()->inpProductVer->text(), QStringLiteral("7.0"));
            QVERIFY(m_ctr->modelDataChanged());
        }
    }
}

// QTEST_MAIN with widgets creates the QApplication that the windows, dialogs and modal loops above
// need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
