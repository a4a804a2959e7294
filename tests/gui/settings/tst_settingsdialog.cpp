// The settings dialog and its controller: every column to its widget and back, option buttons,
// the build command switch, depot functions, choosers, closing with and without changes, the
// language restored on cancel, and the fields that depend on the platform.
#include "constants.h"
#include "mapdrive.h"
#include "settings/settingscontroller.h"
#include "settings/settingsdialog.h"
#include "settingsenv.h"
#include "splash.h"
#include "standinhost.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace kyt;
using kyt::test::StandInHost;

namespace {
// A Platform whose name() returns the string given to the constructor. Tests pass one to
// setPlatform so the dialog enables or disables its platform-dependent fields as it would on that
// platform, and cleanup() sets the platform back to nullptr.
class NamedPlatform : public Platform {
public:
    explicit NamedPlatform(const QString& name)
        : m_name(name) {}
    QString name() const override { return m_name; }

private:
    QString m_name;
};

// The exact question the controller puts to the host when the dialog is closed while the model
// holds changes; asked() looks for it among the yes/no messages the host has shown.
const QString UNSAVED = QStringLiteral("There are unsaved changes! Do you really want to continue?");

// Returns the whole file, or an empty array when it cannot be opened, so that comparing it with
// stored bytes fails instead of stopping the test.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsEnv> m_env;
    // Records every message the controller shows and answers questions from its queued answers;
    // its main window is the parent of the dialog.
    std::unique_ptr<StandInHost> m_host;
    // Replaced by each call to open(), so a second open() in one test destroys the first
    // controller and builds a new one that reads the configuration as it is now.
    std::unique_ptr<SettingsController> m_ctr;

    // Builds a controller over the host, shows its dialog and returns it. Everything after this
    // reads the model and widgets that this controller filled from the configuration.
    SettingsDialog* open() {
        m_ctr = std::make_unique<SettingsController>(m_host.get());
        m_ctr->ui()->show();
        return m_ctr->ui();
    }
    // The model holds one row with one column per setting, so row 0 at the setting's column is the
    // text the controller will write back.
    QString modelText(const char* setting) const {
        return m_ctr->model()->item(0, SettingsController::columnOf(QLatin1String(setting)))->text();
    }
    // Checks the host's recorded messages, which stay recorded, so tests clear m_host->messages
    // before checking for a later question.
    bool asked() const { return m_host->shown(MsgEnum::MS_QUEST_YESNO, UNSAVED); }

private slots:
    void initTestCase() { kyt::test::failOnConnectWarnings(); }
    // Runs before every test function. The server name ends in .invalid, a reserved top-level
    // domain that never resolves, so jobs that contact the server fail here.
    void init() {
        m_env = std::make_unique<test::SettingsEnv>();
        m_env->cfg().set_vesk_server(QStringLiteral("name.invalid"));
        m_env->cfg().set_dev_dir(m_env->home());
        m_host = std::make_unique<StandInHost>();
    }
    // The controller goes first, before the platform, host and environment it was built over.
    // EXITCODE is reset because a failed job, as in the depot refresh test, leaves it at an error
    // value.
    void cleanup() {
        m_ctr.reset();
        setPlatform(nullptr);
        m_host.reset();
        m_env.reset();
        EXITCODE = RET_OK;
    }

    // One row per column, named after its setting, so a failing row names the setting.
    void everyColumnRoundTrips_data() {
        QTest::addColumn<int>("column");
        const auto& columns = SettingsController::columns();
        for (int i = 0; i < columns.size(); ++i)
            QTest::newRow(columns.at(i).setting) << i;
    }
    // Follows one column through every step: configuration to model on open, model to widget
    // through the mapper, widget to model on submit(), and model to configuration in
    // update_backend_data(). Pinning the count at 50 makes this test fail when a column is added
    // or removed.
    void everyColumnRoundTrips() {
        QFETCH(int, column);
        QCOMPARE(SettingsController::columns().size(), 50);
        const SettingsController::Column& col = SettingsController::columns().at(column);
        SettingsDialog* dlg = open();
        QStandardItem* item = m_ctr->model()->item(0, column);
        QCOMPARE(item->text(), (m_env->cfg().*col.get)());
        const QString name = QLatin1String(col.widget);
        // Names that start with optionGroup are resolved through the dialog's optionGroup() rather
        // than as child widgets found by name.
        QWidget* widget = name.startsWith(QLatin1String("optionGroup"))
                              ? static_cast<QWidget*>(dlg->optionGroup(name))
                              : dlg->findChild<QWidget*>(name);
        QVERIFY2(widget, col.widget);
        // The mapper must tie this widget to exactly this column, not just to some column.
        QCOMPARE(dlg->datamapper()->mappedSection(widget), column);

        QString typed;
        switch (col.mapped) {
        // A text field shows what the model holds, then the typed text, for example "typed-3" for
        // column 3, is the value expected in the model and the configuration.
        case SettingsController::Mapped::Text: {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            QVERIFY(edit);
            item->setText(QStringLiteral("from-model-%1").arg(column));
            QCOMPARE(edit->text(), item->text());
            typed = QStringLiteral("typed-%1").arg(column);
            edit->setText(typed);
            break;
        }
        // Setting "False" and then "True" in the item must uncheck and then check the widget. The
        // widget is then unchecked by hand, and the write-back is expected as the title-case text
        // "False".
        case SettingsController::Mapped::Checked: {
            const QByteArray prop("checked");
            for (const QString& value : {QStringLiteral("False"), QStringLiteral("True")}) {
                item->setText(value);
                QCOMPARE(widget->property(prop).toBool(), value == QLatin1String("True"));
            }
            widget->setProperty(prop, false);
            typed = QStringLiteral("False");
            break;
        }
        // The language combo is set to "System" in both directions, which leaves the language as
        // it was; selecting another language switches the translator at once, as
        // languageRestoredOnCancel shows. Every other combo receives "ERROR" from the model and
        // then has "SSH" chosen.
        case SettingsController::Mapped::CurrentText: {
            auto* combo = qobject_cast<QComboBox*>(widget);
            QVERIFY(combo);
            const QString value =
                name == QLatin1String("cmbLanguage") ? QStringLiteral("System") : QStringLiteral("ERROR");
            item->setText(value);
            QCOMPARE(combo->currentText(), value);
            typed = name == QLatin1String("cmbLanguage") ? QStringLiteral("System") : QStringLiteral("SSH");
            combo->setCurrentText(typed);
            break;
        }
        }
        // Pushes the widget's value into the model; the item must then hold exactly what was typed
        // or chosen.
        dlg->datamapper()->submit();
        QCOMPARE(item->text(), typed);
        m_ctr->update_backend_data();
        // For the depot-functions switch, which the loop above unchecked, writing the data back
        // also empties the depot cache.
        if (name == QLatin1String("optionGroupDepotFuncs"))
            QCOMPARE(m_env->cfg().depotcache().size(), 0);
        QCOMPARE((m_env->cfg().*col.get)(), typed);
    }

    // A widget can leave a raw bool in the model. On write-back it is stored in title case, so
    // true becomes "True", and title_case turns "fALSE" into "False".
    void titleCaseWriteBack() {
        open();
        const int column = SettingsController::columnOf(QStringLiteral("showoutput"));
        m_ctr->model()->item(0, column)->setData(true, Qt::EditRole); // a widget's raw state
        m_ctr->update_backend_data();
        QCOMPARE(m_env->cfg().showoutput(), QStringLiteral("True"));
        QCOMPARE(SettingsController::title_case(QStringLiteral("fALSE")), QStringLiteral("False"));
    }

    // Checks the form as it opens: parented to the host's main window, on the first tab, with the
    // block-recognition widgets and the splash hidden, the three passwords masked, "System" first
    // in the language list, and seven log levels.
    void setUpOfTheForm() {
        SettingsDialog* dlg = open();
        QCOMPARE(dlg->parentWidget(), m_host->mainWindow());
        QCOMPARE(dlg->tabWidget->currentIndex(), 0);
        QVERIFY(dlg->lblBlockRecognition->isHidden());
        QVERIFY(dlg->inpBlockMarker->isHidden());
        QVERIFY(dlg->btnResetRecognition->isHidden());
        QVERIFY(dlg->splash()->isHidden());
        for (QLineEdit* pass : {dlg->inpVeskPass, dlg->inpRootPass, dlg->inpProxyPass})
            QCOMPARE(pass->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg->cmbLanguage->itemText(0), QStringLiteral("System"));
        QVERIFY(dlg->cmbLanguage->findText(QStringLiteral("de")) > 0);
        QCOMPARE(dlg->cmbLogLevel->count(), 7);
        // Real platform here: Linux.
        QVERIFY(!dlg->chkUseNetworkDrive->isEnabled());
        QVERIFY(dlg->inpLocalShareBase->isEnabled());
    }

    // win32 enables the network-drive switch and disables the local share base, linux does the
    // reverse, and darwin enables both.
    void platformDisablesFields_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("networkDrive");
        QTest::addColumn<bool>("shareBase");
        QTest::newRow("linux") << "linux" << false << true;
        QTest::newRow("win32") << "win32" << true << false;
        QTest::newRow("darwin") << "darwin" << true << true;
    }
    void platformDisablesFields() {
        QFETCH(QString, platform);
        QFETCH(bool, networkDrive);
        QFETCH(bool, shareBase);
        // Declared in the test function's scope so that it outlives the dialog opened below.
        NamedPlatform stand(platform);
        setPlatform(&stand);
        SettingsDialog* dlg = open();
        QCOMPARE(dlg->chkUseNetworkDrive->isEnabled(), networkDrive);
        QCOMPARE(dlg->inpLocalShareBase->isEnabled(), shareBase);
    }

    // Each option button writes the model as soon as it is clicked, with no save, and enables or
    // disables the fields that depend on it. Here age starts as "True", and clicking the
    // old-server button writes "False", disables rdSUDOWithPass and enables the root password.
    void optionButtonsWriteTheModel() {
        m_env->cfg().set_age(QStringLiteral("True"));
        m_env->cfg().set_editor_intern(QStringLiteral("False"));
        SettingsDialog* dlg = open();
        QVERIFY(dlg->rdSUDOWithPass->isEnabled() && !dlg->inpRootPass->isEnabled());
        QTest::mouseClick(dlg->rdVeskSrvOld, Qt::LeftButton);
        QCOMPARE(modelText("age"), QStringLiteral("False"));
        QVERIFY(!dlg->rdSUDOWithPass->isEnabled() && dlg->inpRootPass->isEnabled());
        QVERIFY(dlg->rdVeskSrvOld->isChecked() && !dlg->rdVeskSrvNew->isChecked());
        // A click alone marks the controller as changed.
        QVERIFY(m_ctr->changed());

        QVERIFY(dlg->inpExternalEditor->isEnabled() && !dlg->chkSyntaxHighlight->isEnabled());
        QTest::mouseClick(dlg->rdEditorInternal, Qt::LeftButton);
        QCOMPARE(modelText("editor_intern"), QStringLiteral("True"));
        QVERIFY(!dlg->inpExternalEditor->isEnabled() && dlg->chkSyntaxHighlight->isEnabled());

        // The proxy state comes from whatever the environment stored, so the expected text is the
        // opposite of the state found here.
        const bool proxy = dlg->chkUseProxy->isChecked();
        QTest::mouseClick(dlg->chkUseProxy, Qt::LeftButton);
        QCOMPARE(modelText("useproxy"), proxy ? QStringLiteral("False") : QStringLiteral("True"));
        QCOMPARE(dlg->inpProxyServer->isEnabled(), !proxy);
        QTest::mouseClick(dlg->rdWBOld, Qt::LeftButton);
        QCOMPARE(modelText("wb_new"), QStringLiteral("False"));
    }

    // Choosing a package format replaces the build command with that format's default, so the
    // custom command is lost. Saving after switching back to 4.0 stores KYT_BUILD40 and is_vesk41
    // "False".
    void buildCommandFollowsPackageFormat() {
        m_env->cfg().set_is_vesk41(QStringLiteral("True"));
        m_env->cfg().set_buildcommand(QStringLiteral("my-own-build --fast"));
        SettingsDialog* dlg = open();
        QTest::mouseClick(dlg->rdVesk40, Qt::LeftButton);
        QCOMPARE(dlg->inpBuildCommand->text(), QStringLiteral("vesk-makeproductfile -v"));
        QCOMPARE(modelText("buildcommand"), QStringLiteral("vesk-makeproductfile -v"));
        QTest::mouseClick(dlg->rdVesk41, Qt::LeftButton);
        QCOMPARE(dlg->inpBuildCommand->text(), QStringLiteral("vesk-makepackage -v --no-md5 --no-zsync"));
        QTest::mouseClick(dlg->rdVesk40, Qt::LeftButton);
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        QCOMPARE(m_env->cfg().buildcommand(), KYT_BUILD40);
        QCOMPARE(m_env->cfg().is_vesk41(), QStringLiteral("False"));

        // A 4.0 command typed while 4.1 is chosen: the setter turns it into the 4.1 form on save.
        dlg = open();
        // This is a new controller over the configuration just saved, so the dialog opens on 4.0
        // again.
        QTest::mouseClick(dlg->rdVesk41, Qt::LeftButton);
        dlg->inpBuildCommand->setText(QStringLiteral("vesk-makeproductfile -v --keep"));
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        QCOMPARE(m_env->cfg().buildcommand(),
                 QStringLiteral("vesk-makepackage -v --no-md5 --no-zsync --keep"));
        // The kept option must reach the file on disk, not just the in-memory configuration.
        QVERIFY(test::readFile(m_env->cfg().path()).contains(QStringLiteral("--keep")));
        // The model shows what was stored.
        QCOMPARE(modelText("buildcommand"), m_env->cfg().buildcommand());
        // After a save the controller holds no changes, so a later cancel asks nothing.
        QVERIFY(!m_ctr->changed());
    }

    // Unchecking depot functions enables the four command fields and disables the refresh button
    // at once, but the cache stays until the save. The save then empties it, closes the dialog
    // once, and asks nothing because no unsaved changes remain.
    void depotFunctionsOffEmptiesCache() {
        m_env->cfg().set_use_depot_funcs(QStringLiteral("True"));
        m_env->cfg().set_depotcache(
            QMap<QString, QString>{{QStringLiteral("depot1.lan"), QStringLiteral("One")}});
        SettingsDialog* dlg = open();
        // Created after open(), so it counts only closes caused from here on.
        QSignalSpy closed(m_ctr.get(), &SettingsController::settingsClosed);
        QVERIFY(dlg->btnRefreshDepotCache->isEnabled());
        QVERIFY(!dlg->inpInstallCommand->isEnabled());
        QTest::mouseClick(dlg->chkUseDepotFunctions, Qt::LeftButton);
        QCOMPARE(modelText("use_depot_funcs"), QStringLiteral("False"));
        QVERIFY(!dlg->btnRefreshDepotCache->isEnabled());
        for (QLineEdit* edit : {dlg->inpInstallCommand, dlg->inpInstSetupCommand, dlg->inpUninstallCommand,
                                dlg->inpUploadCommand})
            QVERIFY(edit->isEnabled());
        QCOMPARE(m_env->cfg().depotcache().size(), 1); // nothing stored before the save
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        QCOMPARE(m_env->cfg().depotcache().size(), 0);
        QCOMPARE(m_env->cfg().use_depot_funcs(), QStringLiteral("False"));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!asked());
    }

    // The splash must be visible when processing starts and hidden again after it ends. Because
    // the server name does not resolve, the refresh fails, EXITCODE is left at an error value, and
    // the stored depot list stays as it was.
    void refreshDepotCacheShowsWaitAndKeepsListOnFailure() {
        m_env->cfg().set_use_depot_funcs(QStringLiteral("True"));
        m_env->cfg().set_depotcache(
            QMap<QString, QString>{{QStringLiteral("depot1.lan"), QStringLiteral("One")}});
        SettingsDialog* dlg = open();
        bool shownWhileRunning = false;
        // The lambda captures the flag and the dialog by reference. It uses this as its context,
        // so the connection ends with the test object.
        connect(m_host.get(), &BaseController::processingStarted, this,
                [&] { shownWhileRunning = !dlg->splash()->isHidden(); });
        QSignalSpy ended(m_host.get(), &BaseController::processingEnded);
        QTest::mouseClick(dlg->btnRefreshDepotCache, Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        QVERIFY(shownWhileRunning);
        QVERIFY(dlg->splash()->isHidden());
        // The server cannot be reached here: the job failed and the list stays.
        QVERIFY(EXITCODE != RET_OK);
        QCOMPARE(m_env->cfg().depotcache().value(QStringLiteral("depot1.lan")), QStringLiteral("One"));
    }

    // Cancel with no changes closes at once. After an edit, answering no keeps the dialog open and
    // the change in place. Answering yes closes it, leaves the configuration untouched, and
    // refills the form from the stored settings, so the next cancel asks nothing.
    void cancelAsksOnlyWithChanges() {
        SettingsDialog* dlg = open();
        QSignalSpy closed(m_ctr.get(), &SettingsController::settingsClosed);
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        QVERIFY(!asked());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg->isVisible());

        const QString stored = m_env->cfg().packagemaintainer();
        dlg->show();
        dlg->inpMaintainer->setText(QStringLiteral("Somebody Else"));
        // The host uses queued answers in order for the next questions it is asked.
        m_host->answers << MsgAnswer::yesNo(false);
        QTest::keyClick(dlg->inpMaintainer, Qt::Key_Escape);
        QVERIFY(asked());
        QVERIFY(dlg->isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_ctr->changed());

        // Cleared so that asked() sees only the question raised by the close below.
        m_host->messages.clear();
        m_host->answers << MsgAnswer::yesNo(true);
        dlg->close(); // the title bar's close button takes the same road
        QVERIFY(asked());
        QCOMPARE(closed.count(), 2);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(m_env->cfg().packagemaintainer(), stored);
        // Discarded: the next opening shows the stored settings and asks nothing.
        dlg->show();
        QCOMPARE(dlg->inpMaintainer->text(), stored);
        m_host->messages.clear();
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        QVERIFY(!asked());
    }

    // Values read from a migrated file that the widgets cannot show as read must survive. Moving
    // focus submits each field without marking a change or rewriting the file. Saving one
    // unrelated field leaves every other byte as it was: the stored file differs from the saved
    // one only by the maintainer, which is "Pat Packager" before the edit.
    void valuesTheWidgetsCannotShowAreKept() {
        // A migrated file: English as "en", a lower-case level, yes/no texts in switches.
        ConfigHandler& cfg = m_env->cfg();
        cfg.set_language(QStringLiteral("en"));
        cfg.set_log_level(QStringLiteral("warning"));
        cfg.set_showoutput(QStringLiteral("true"));
        cfg.set_updatecheck(QStringLiteral("yes"));
        cfg.set_reload_for_at(QStringLiteral("no"));
        QVERIFY(cfg.save());
        const QByteArray stored = readBytes(cfg.path());
        QVERIFY(stored.contains("lang = en"));

        // Looked at and cancelled: nothing asked, nothing written.
        SettingsDialog* dlg = open();
        QCOMPARE(dlg->cmbLanguage->currentText(), QStringLiteral("en"));
        QCOMPARE(dlg->cmbLogLevel->currentText(), QStringLiteral("WARNING"));
        QVERIFY(dlg->chkShowOutput->isChecked());
        QVERIFY(dlg->chkUpdates->isChecked());
        QVERIFY(!dlg->chkAlwaysReload->isChecked());
        for (QWidget* field : QList<QWidget*>{dlg->cmbLanguage, dlg->cmbLogLevel, dlg->chkShowOutput,
                                              dlg->inpMaintainer, dlg->btnCancel}) {
            field->setFocus(); // focus moving through the fields submits each one
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        QVERIFY(!asked());
        QVERIFY(!m_ctr->changed());
        QCOMPARE(readBytes(cfg.path()), stored);
        QCOMPARE(cfg.language(), QStringLiteral("en"));

        // One unrelated field changed and saved: the others go back as they were read.
        dlg->show();
        dlg->inpMaintainer->setText(QStringLiteral("Somebody Else"));
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        const QByteArray saved = readBytes(cfg.path());
        QVERIFY(saved.contains("Somebody Else"));
        for (const char* line : {"lang = en", "loglevel = warning", "showplink = true", "chkupdstartup = yes",
                                 "reloadforat = no"})
            QVERIFY2(saved.contains(line), line);
        QCOMPARE(QString::fromLocal8Bit(saved).replace(QStringLiteral("Somebody Else"),
                                                       QStringLiteral("Pat Packager")),
                 QString::fromLocal8Bit(stored));

        // Changed widgets write what they show.
        dlg = open();
        // Only the widgets changed here write what they show, "ERROR" and "True"; the untouched
        // language and the lower-case "true" stay as they were read.
        dlg->cmbLogLevel->setCurrentText(QStringLiteral("ERROR"));
        dlg->chkAlwaysReload->setChecked(true);
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        QCOMPARE(cfg.log_level(), QStringLiteral("ERROR"));
        QCOMPARE(cfg.reload_for_at(), QStringLiteral("True"));
        QCOMPARE(cfg.language(), QStringLiteral("en"));
        QCOMPARE(cfg.showoutput(), QStringLiteral("true"));
    }

    // Choosing German switches the translator at once; QTRY waits until the buttons are translated
    // again. Cancelling asks its question in German, then puts back the language that was active
    // before, and both the model and the configuration keep "System".
    void languageRestoredOnCancel() {
        m_env->cfg().set_language(QStringLiteral("System"));
        SettingsDialog* dlg = open();
        Translator* translator = Translator::instance();
        const QString before = translator->current_language();
        QVERIFY(before != QLatin1String("de"));
        dlg->cmbLanguage->setCurrentIndex(dlg->cmbLanguage->findText(QStringLiteral("de")));
        QCOMPARE(translator->current_language(), QStringLiteral("de"));
        QTRY_COMPARE(dlg->btnCancel->text(), QStringLiteral("&Abbrechen"));
        m_host->answers << MsgAnswer::yesNo(true);
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        // Asked in the language chosen a moment ago.
        QVERIFY(m_host->shown(MsgEnum::MS_QUEST_YESNO, QStringLiteral("Es gibt ungespeicherte Änderungen! "
                                                                      "Wirklich fortfahren?")));
        QCOMPARE(translator->current_language(), before);
        QCOMPARE(modelText("language"), QStringLiteral("System"));
        QCOMPARE(m_env->cfg().language(), QStringLiteral("System"));
        QTRY_COMPARE(dlg->btnCancel->text(), QStringLiteral("&Cancel"));
    }

    // The dialog's chooser members are replaced by lambdas that record the title, start folder and
    // filter and return answer. An empty answer counts as a cancel and leaves the field and
    // changed() alone. "/srv/workbench/" loses its trailing slash and also fills the local share
    // base, while "/" stays "/".
    void choosers() {
        SettingsDialog* dlg = open();
        QString title, folder, filter, answer;
        dlg->chooseDirectory = [&](QWidget*, const QString& t, const QString& f) {
            title = t;
            folder = f;
            return answer;
        };
        dlg->chooseFile = [&](QWidget*, const QString& t, const QString& f, const QString& fl) {
            title = t;
            folder = f;
            filter = fl;
            return answer;
        };
        const QString before = dlg->inpDevFolder->text();
        dlg->select_dev_dir(); // cancelled
        QCOMPARE(title, QStringLiteral("Select development folder"));
        QCOMPARE(folder, m_env->cfg().dev_dir());
        QCOMPARE(dlg->inpDevFolder->text(), before);
        QVERIFY(!m_ctr->changed());

        answer = QStringLiteral("/srv/workbench/");
        QTest::mouseClick(dlg->btnSetDevFolder, Qt::LeftButton);
        QCOMPARE(dlg->inpDevFolder->text(), QStringLiteral("/srv/workbench"));
        QCOMPARE(dlg->inpLocalShareBase->text(), QStringLiteral("/srv/workbench"));
        QCOMPARE(modelText("dev_dir"), QStringLiteral("/srv/workbench"));
        QCOMPARE(modelText("local_share_base"), QStringLiteral("/srv/workbench"));
        answer = QStringLiteral("/");
        dlg->select_dev_dir();
        QCOMPARE(dlg->inpDevFolder->text(), QStringLiteral("/"));

        answer = QStringLiteral("/home/pat/.ssh/id_ed25519");
        dlg->chkUseKeyFile->setChecked(true);
        dlg->select_keyfile();
        QCOMPARE(title, QStringLiteral("Choose keyfile"));
        QVERIFY(filter.startsWith(QStringLiteral("Private key file (*.ppk)")));
        QCOMPARE(modelText("keyfilename"), answer);

        answer = QStringLiteral("/usr/bin/vesk-editor");
        dlg->select_externaleditor();
        QCOMPARE(title, QStringLiteral("Choose Scripteditor"));
        QCOMPARE(filter, QStringLiteral("Any (*)"));
        QCOMPARE(modelText("scripteditor"), answer);

        // The chosen folder gets the session log name appended: "/var/log/kyt" becomes
        // "/var/log/kyt/kyt-session.log" in the model.
        answer = QStringLiteral("/var/log/kyt");
        dlg->select_logfile();
        QCOMPARE(title, QStringLiteral("Select logfile folder"));
        QCOMPARE(modelText("log_file"), QStringLiteral("/var/log/kyt/kyt-session.log"));
        QVERIFY(m_ctr->changed());

        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        QCOMPARE(m_env->cfg().dev_dir(), QStringLiteral("/"));
        QCOMPARE(m_env->cfg().scripteditor(), QStringLiteral("/usr/bin/vesk-editor"));
        QCOMPARE(m_env->cfg().log_file(), QStringLiteral("/var/log/kyt/kyt-session.log"));
    }

    // With the platform named win32, the editor chooser offers "Program (*.exe)" instead of the
    // "Any (*)" filter checked in choosers().
    void windowsChoosers() {
        NamedPlatform stand(QStringLiteral("win32"));
        setPlatform(&stand);
        SettingsDialog* dlg = open();
        QString filter;
        dlg->chooseFile = [&](QWidget*, const QString&, const QString&, const QString& f) {
            filter = f;
            return QString();
        };
        dlg->select_externaleditor();
        QCOMPARE(filter, QStringLiteral("Program (*.exe)"));
    }
};

// Creates the application and runs every private slot, calling init() before and cleanup() after
// each test function.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
