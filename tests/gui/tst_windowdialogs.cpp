// The changelog editor, the script tree, the settings dialog and the local tools opened from
// the real main window: the controller builds them, the window's buttons and actions open
// them, and what they change reaches the project.
#include "bundle/bundledialog.h"
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "confighandler.h"
#include "constants.h"
#include "lockedproducts/lockedproductsdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "mainwindow/mainwindowtools.h"
#include "quickuninstall/quickuninstalldialog.h"
#include "scripttree/scripttreedialog.h"
#include "settings/settingscontroller.h"
#include "settings/settingsdialog.h"
#include "startup/startupdialog.h"
#include "testsupport.h"
#include "utilities.h"

#include <QClipboard>
#include <QDataWidgetMapper>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

using namespace kyt;

namespace {
// Acts on the next modal widget as soon as it shows (polls the event loop; no fixed wait).
void onNextModal(std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself once it has acted. If no modal ever shows, it
    // keeps polling.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // act is captured by value; anything act captures by reference must stay alive until a modal
    // appears.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks are skipped until a modal widget exists and is visible.
        if (!modal || !modal->isVisible())
            return;
        // The timer is stopped before act runs, because act usually clicks or presses keys that
        // run nested events in which the timer could fire a second time.
        timer->stop();
        timer->deleteLater();
        // The caller is normally blocked in the modal's exec(), so act runs inside that modal
        // loop.
        act(modal);
    });
    timer->start();
}
} // namespace

class TestWindowDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
    std::unique_ptr<MainWindowController> m_ctr;
    // Every message box the controller would show, recorded as a type and text pair by the
    // answerer set in init.
    QList<QPair<MsgEnum, QString>> m_shown;
    // The development folder under the temporary home; create() puts projects inside it.
    QString m_dev;

    MainWindow* w() { return m_ctr->ui(); }
    QString create(const QString& name) {
        const QString folder = QDir(m_dev).filePath(name);
        // Creates the project inside the development folder and returns the full path for file
        // checks.
        m_ctr->project_create(folder);
        return folder;
    }
    // Matches both the box type and the exact text.
    bool shown(MsgEnum type, const QString& text) const { return m_shown.contains(qMakePair(type, text)); }

private slots:
    void initTestCase() { initGuiResources(); }
    void init() {
        NETMODE = QStringLiteral("online");
        m_home = std::make_unique<test::TempHome>();
        // The shared config is cleared before the new handler is built, so nothing carries over
        // from an earlier test.
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        m_dev = m_home->path() + QStringLiteral("/workbench");
        QDir().mkpath(m_dev);
        m_cfg->set_dev_dir(m_dev);
        // The .invalid top-level domain is reserved and never resolves, so no server is reached.
        m_cfg->set_vesk_server(QStringLiteral("name.invalid"));
        m_cfg->set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_cfg->set_mailaddress(QStringLiteral("pat@example.lan"));
        m_cfg->set_use_extended_changelog(QStringLiteral("True"));
        m_shown.clear();
        // Installed before the controller exists, so boxes shown during construction are recorded
        // too. Yes/no questions are answered yes; every other box gets no answer.
        MainWindowController::setBoxAnswerer([this](const QString& text, MsgEnum type, const QString&) {
            m_shown << qMakePair(type, text);
            return type == MsgEnum::MS_QUEST_YESNO ? MsgAnswer::yesNo(true) : MsgAnswer::none();
        });
        // The controller is built last, on the prepared config. processEvents lets its start-up
        // settle, including showing the start dialog.
        m_ctr = std::make_unique<MainWindowController>(CommandLineArgs());
        QCoreApplication::processEvents();
    }
    void cleanup() {
        // Teardown runs in reverse: the controller goes first while the config still exists, and
        // the temporary home goes last, taking its files with it.
        m_ctr.reset();
        MainWindowController::setBoxAnswerer({});
        m_cfg.reset();
        ConfigHandler::resetShared();
        m_home.reset();
    }

    // The start builds only what the first screen shows: every tool is created on first use,
    // once, and its actions are enabled before that.
    void toolsAreCreatedWhenFirstOpened() {
        // Neither the pointer test nor created() may show a settings controller before first use.
        QVERIFY(!m_ctr->settingsCtr && !m_ctr->settingsCtr.created());
        QVERIFY(!m_ctr->treedlg.created());
        QVERIFY(!m_ctr->quickuninstall.created());
        QVERIFY(!m_ctr->scheduler.created());
        QVERIFY(!m_ctr->deployagent.created());
        QVERIFY(!m_ctr->depotmanager.created());
        QVERIFY(!m_ctr->bundle.created());
        QVERIFY(!m_ctr->lockedproducts.created());
        QVERIFY(w()->findChildren<ScriptTreeDialog*>().isEmpty());
        // The actions are enabled before their tools exist, so the first trigger can create them.
        QVERIFY(w()->actionDepotManager->isEnabled() && w()->actionScheduler->isEnabled());
        QVERIFY(m_ctr->startup()->btnStartSettings->isEnabled());
        // One registration per server tool names the action and the start button that open it.
        QCOMPARE(m_ctr->tools().size(), 6);
        for (const ToolRegistration& tool : m_ctr->tools()) {
            auto* action = w()->findChild<QAction*>(tool.action);
            // Each registration's action must exist on the window, be enabled and report
            // available().
            QVERIFY2(action && action->isEnabled() && tool.available(), qPrintable(tool.action));
            // Each registration's start button and action must appear as a pair in the start
            // dialog's button table.
            QVERIFY2(StartupDialog::buttonActions().contains(qMakePair(tool.startButton, tool.action)),
                     qPrintable(tool.startButton));
        }
        m_ctr->open_tool(QStringLiteral("actionNoSuchTool")); // nothing to open, nothing made
        QVERIFY(!m_ctr->bundle.created() && !m_ctr->depotmanager.created());

        // The first call creates the tree dialog and shows it.
        m_ctr->show_scripttree();
        QVERIFY(m_ctr->treedlg.created());
        ScriptTreeDialog* tree = m_ctr->treedlg.get();
        QVERIFY(tree->isVisible());
        tree->close();
        // A second call after closing reuses the same instance, and the window still has only one
        // tree dialog child.
        m_ctr->show_scripttree();
        QCOMPARE(m_ctr->treedlg.get(), tree);
        QCOMPARE(w()->findChildren<ScriptTreeDialog*>().size(), 1);
        QVERIFY(!m_ctr->settingsCtr.created()); // opening one tool creates no other
        tree->close();
    }

    void builtInAndEnabled() {
        QVERIFY(m_ctr->settingsCtr.available());
        QVERIFY(m_ctr->treedlg.available());
        // The tree dialog is parented to the main window.
        QCOMPARE(m_ctr->treedlg->parentWidget(), static_cast<QWidget*>(w()));
        QVERIFY(w()->actionSettings->isEnabled());
        QVERIFY(m_ctr->startup()->btnStartSettings->isEnabled());
        create(QStringLiteral("enabled")); // the window's central widget is enabled with a project
        QVERIFY(w()->btnChangelogEdit->isEnabled());
        QVERIFY(w()->btnShowScrStruct->isEnabled());
        // Each of these actions must be enabled once a project exists.
        for (QAction* a : {w()->actionScriptEditor, w()->actionStartTrova, w()->actionMSIProductCode})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(w()->btnPropCopy->isEnabled());
        QVERIFY(w()->btnScrSetupEdit->isEnabled());
    }

    // With the keyboard alone: Alt+T opens the Tools menu (no field shares the letter), S the
    // settings, in both languages (Alt+W, E in German).
    void keyboardOpensSettings_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<int>("entryKey");
        QTest::newRow("English") << QStringLiteral("en") << int(Qt::Key_T) << int(Qt::Key_S);
        QTest::newRow("German") << QStringLiteral("de") << int(Qt::Key_W) << int(Qt::Key_E);
    }
    void keyboardOpensSettings() {
        QFETCH(QString, language);
        QFETCH(int, menuKey);
        QFETCH(int, entryKey);
        // The language is installed before the project opens, so the menus and their mnemonics are
        // in that language.
        Translator::instance(qApp)->install_translations(language);
        create(QStringLiteral("keyspak"));
        w()->show();
        // Alt shortcuts reach the menu bar only in the active window.
        QApplication::setActiveWindow(w());
        QVERIFY(QTest::qWaitForWindowActive(w()));
        // Focus sits in a line edit, so a letter that the menu failed to take would be typed here;
        // the text check after the loop catches that.
        w()->inpProductName->setFocus();
        const QString name = w()->inpProductName->text();

        // Every press opens the menu: with a second widget on the letter Qt would take turns.
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(w()->inpProductName, static_cast<Qt::Key>(menuKey), Qt::AltModifier);
            QTRY_VERIFY2(w()->menuTools->isVisible(), qPrintable(QStringLiteral("press %1").arg(press + 1)));
            if (press < 2) {
                // The first Escape closes the menu and the second leaves menu-bar navigation; then
                // focus goes back to the field.
                QTest::keyClick(w()->menuTools, Qt::Key_Escape);
                QTest::keyClick(w()->menuBar(), Qt::Key_Escape);
                QTRY_VERIFY(!w()->menuTools->isVisible());
                w()->inpProductName->setFocus();
            }
        }
        QCOMPARE(w()->inpProductName->text(), name); // nothing typed into a field
        QString opened;
        // Armed before the key press because the settings dialog runs modally, and keyClick does
        // not return until it closes.
        onNextModal([&opened](QWidget* modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            // Escape rejects the dialog, which ends its modal loop so the key press returns.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::keyClick(w()->menuTools, static_cast<Qt::Key>(entryKey));
        QTRY_COMPARE(opened, QStringLiteral("kyt::SettingsDialog"));
        // No modal may remain once the dialog has closed.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        Translator::instance()->install_translations(QStringLiteral("en"));
    }

    void changelogEditorFromWindow() {
        create(QStringLiteral("chlogpak"));
        // A freshly created project starts unchanged.
        QVERIFY(!m_ctr->modelDataChanged());
        w()->inpProductVer->setText(QStringLiteral("2.0"));
        // submit() pushes the typed version into the model, so the changelog editor sees 2.0.
        w()->datamapper->submit();
        QTest::mouseClick(w()->btnChangelogEdit, Qt::LeftButton);
        ChangelogEditorComponent* editor = m_ctr->chLogEditor;
        QVERIFY(editor);
        auto* dlg = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->parentWidget(), static_cast<QWidget*>(w()));
        // One entry already exists from project creation.
        QCOMPARE(editor->model()->rowCount(), 1);
        // A second click brings the open editor forward instead of a fresh one.
        QTest::mouseClick(w()->btnChangelogEdit, Qt::LeftButton);
        // The second click brings back the same editor rather than a new one.
        QCOMPARE(m_ctr->chLogEditor, editor);

        QTest::mouseClick(dlg->btnAdd, Qt::LeftButton);
        QVERIFY(m_ctr->modelDataChanged()); // the editor's edits mark the project
        // The new entry takes the version typed in the window a moment ago.
        QCOMPARE(editor->model()->item(0, 1)->text(), QStringLiteral("(2.0-1)"));
        QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        // Two entries after closing: the one from creation and the one just added.
        QCOMPARE(m_ctr->controlData()->changelog_getobjects().size(), 2);
        m_ctr->project_save();
        const QString control =
            test::readFile(m_ctr->controlData()->projectfolder() + QStringLiteral("/VESK/control"));
        // The saved control file must contain the new header with the package name and version,
        // followed by the default text.
        QVERIFY(control.contains(
            QStringLiteral("chlogpak (2.0-1) stable; urgency=low\n\nPlease add a short description.")));

        // A new opening builds a new editor; closing the project closes it without writing back.
        QTest::mouseClick(w()->btnChangelogEdit, Qt::LeftButton);
        QVERIFY(m_ctr->chLogEditor != editor);
        QVERIFY(m_ctr->chLogEditorWindow->isVisible());
        // Closing the project also closes the open editor.
        QVERIFY(m_ctr->project_close(false));
        QVERIFY(!m_ctr->chLogEditorWindow->isVisible());
    }

    void scriptTreeFromWindow() {
        const QString folder = create(QStringLiteral("treepak"));
        QFile setup(folder + QStringLiteral("/CLIENT_DATA/setup.veskscript"));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        // One sub line and one include whose path lies outside the project folder.
        setup.write("sub sub1.veskscript\ninclude_insert \"%ScriptDrive%\\lib\\x.veskinc\"\n");
        setup.close();
        // The script is selected before the click because the tree is built from the selected
        // script.
        m_ctr->set_selected_script(setup.fileName(), QStringLiteral("setup"));
        QTest::mouseClick(w()->btnShowScrStruct, Qt::LeftButton);
        ScriptTreeDialog* tree = m_ctr->treedlg.get();
        QVERIFY(tree->isVisible());
        // One root row for the script, with two children: the sub script and the include.
        QCOMPARE(tree->model()->rowCount(), 1);
        QCOMPARE(tree->model()->item(0)->rowCount(), 2);
        QVERIFY(tree->treeView->isExpanded(tree->model()->index(0, 0)));
        // The external include is refused through the window's message boxes.
        const QModelIndex external = tree->model()->index(1, 0, tree->model()->index(0, 0));
        tree->treeView->setCurrentIndex(external);
        tree->open_scripteditor();
        // The refusal reaches the answerer as an error box with this exact text.
        QVERIFY(shown(MsgEnum::MS_ERR,
                      QStringLiteral("Sorry! You cannot edit a script outside the project folder!")));
        QVERIFY(m_ctr->project_close(false));
        // Closing the project hides the tree as well.
        QVERIFY(!tree->isVisible());
    }

    void settingsFromWindow() {
        // No project: the start dialog steps aside while the settings run and comes back.
        QVERIFY(m_ctr->startup()->isVisible());
        bool startupHidden = false;
        bool modalIsSettings = false;
        const QString newDev = m_home->path() + QStringLiteral("/other-workbench");
        // Armed before the click because the settings dialog runs modally inside the click.
        onNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<SettingsDialog*>(modal);
            modalIsSettings = dlg != nullptr;
            // Checked while the settings dialog is still open.
            startupHidden = !m_ctr->startup()->isVisible();
            if (!dlg)
                return;
            dlg->inpDevFolder->setText(newDev);
            // Save closes the dialog after the new folder is stored, so the click returns.
            QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        });
        QTest::mouseClick(m_ctr->startup()->btnStartSettings, Qt::LeftButton);
        QVERIFY(modalIsSettings);
        QVERIFY(startupHidden);
        // The start dialog is back once the settings have closed.
        QVERIFY(m_ctr->startup()->isVisible());
        QCOMPARE(m_cfg->dev_dir(), newDev);
        // settingsClosed shows the new development folder in the window.
        QCOMPARE(w()->lblDevFolder->text(), newDev);
        // The new folder is also written to the config file on disk.
        QVERIFY(test::readFile(m_cfg->path()).contains(newDev));
    }

    // F1 in a dialog does what its Help button does (the button's own page); the start dialog
    // offers the manual while the window's menus are locked. The buttons' page connections are
    // cut here so that no help window opens.
    void f1PressesTheDialogsHelpButton() {
        // The helper is true only if F1 presses the help button exactly once; Shift+F1 must not
        // add a second click.
        const auto pressesHelp = [](QWidget* dialog, QAbstractButton* help) {
            // All clicked connections are cut so no help page opens; the spy still counts the
            // emissions.
            QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicked(help, &QAbstractButton::clicked);
            // The key goes to the focused widget, as a user's key press would, falling back to the
            // dialog itself.
            QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(target, Qt::Key_F1);
            QTest::keyClick(target, Qt::Key_F1, Qt::ShiftModifier); // What's This, not help
            return clicked.count() == 1;
        };

        StartupDialog* start = m_ctr->startup();
        QVERIFY(start->isVisible() && !w()->menuBar()->isEnabled());
        QVERIFY(start->btnStartHelp->isVisible() && start->btnStartHelp->isEnabled());
        QCOMPARE(HelpKeyFilter::helpButtonOf(start), static_cast<QAbstractButton*>(start->btnStartHelp));
        // The manual action is cut off from its slots, and the spy counts its triggers.
        QObject::disconnect(w()->actionHelp, &QAction::triggered, nullptr, nullptr);
        QSignalSpy manual(w()->actionHelp, &QAction::triggered);
        QTest::mouseClick(start->btnStartHelp, Qt::LeftButton);
        // F1 on another start button also triggers the manual: one click plus one F1 gives 2.
        QTest::keyClick(start->btnStartOpen, Qt::Key_F1);
        QCOMPARE(manual.count(), 2);

        bool settingsHelp = false;
        onNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<SettingsDialog*>(modal);
            if (!dlg)
                return;
            // Focus is put inside the dialog so F1 arrives at a child widget rather than the
            // dialog.
            dlg->inpDevFolder->setFocus();
            settingsHelp = pressesHelp(dlg, dlg->btnHelp);
            // Cancel ends the modal loop so the test can go on.
            QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(start->btnStartSettings, Qt::LeftButton);
        QVERIFY(settingsHelp);

        // The changelog button needs an open project.
        create(QStringLiteral("helppak"));
        QTest::mouseClick(w()->btnChangelogEdit, Qt::LeftButton);
        auto* chlog = qobject_cast<ChangelogEditorDialogExtended*>(m_ctr->chLogEditorWindow.data());
        QVERIFY(chlog && chlog->isVisible());
        QCOMPARE(HelpKeyFilter::helpButtonOf(chlog), static_cast<QAbstractButton*>(chlog->btnHelp));
        QVERIFY2(chlog->btnHelp->isVisible() && chlog->btnHelp->isEnabled(), "help button usable");
        QVERIFY(pressesHelp(chlog, chlog->btnHelp));
        chlog->close();

        UninstallDialog* uninstall = m_ctr->quickuninstall.get();
        BundleDialog* bundle = m_ctr->bundle.get();
        LockedProductsDialog* locked = m_ctr->lockedproducts.get();
        const QList<QPair<QDialog*, QAbstractButton*>> tools = {
            {uninstall, uninstall->btnHelp}, {bundle, bundle->btnHelp}, {locked, locked->btnHelp}};
        for (const auto& [dialog, help] : tools) {
            // Each tool is shown on its own for the key press and hidden again afterwards.
            dialog->show();
            QVERIFY2(pressesHelp(dialog, help), dialog->metaObject()->className());
            dialog->hide();
        }
    }

    void localToolsFromWindow() {
        create(QStringLiteral("toolpak"));
        // This tool is not offered on Linux, and the box names the system.
        w()->actionStartTrova->trigger();
        QVERIFY(shown(MsgEnum::MS_ALWAYS,
                      QStringLiteral("Function not available at the moment for system: Linux")));

        // The internal editor opens the settings instead.
        m_cfg->set_editor_intern(QStringLiteral("True"));
        bool settingsOpened = false;
        // The settings dialog opens modally from inside the click.
        onNextModal([&](QWidget* modal) {
            settingsOpened = qobject_cast<SettingsDialog*>(modal) != nullptr;
            if (auto* dlg = qobject_cast<SettingsDialog*>(modal))
                QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(w()->btnScrSetupEdit, Qt::LeftButton);
        QVERIFY(shown(MsgEnum::MS_ALWAYS, QStringLiteral("Internal editor not available at the moment. "
                                                         "Use external editor instead!")));
        QVERIFY(settingsOpened);

        // A property is added and the mapper moved to the first record, so the copy button acts on
        // it.
        m_ctr->add_property(QStringLiteral("install-dir"));
        w()->datamapper_properties->toFirst();
        // The clipboard is cleared so the check sees only what the copy writes.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w()->btnPropCopy, Qt::LeftButton);
        // The copied text declares the property as a variable: install-dir appears as
        // $InstallDir$.
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("DefVar $InstallDir$\n")));
    }
};

// QTEST_MAIN creates the QApplication; init and cleanup run around every test slot.
QTEST_MAIN(TestWindowDialogs)
#include "tst_windowdialogs.moc"
