/*
 * Keeps every user setting in a single row of a QStandardItemModel, one column per entry of the
 * columns() table, which the settings dialog's mapper binds to its widgets. fill_model copies
 * values from the ConfigHandler store into the row. Any itemChanged signal sets m_changed. On
 * save, update_backend_data writes back only the values that differ from the store and then
 * refills the row. Both save and close call submit on the mapper first, so a field still being
 * edited counts; close asks before dropping changes and then refills from the store. finish_close
 * emits settingsClosed and lets the dialog close itself.
 */
#include "settingscontroller.h"

#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "settingsdialog.h"
#include "splash.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QStandardItemModel>

namespace kyt {

namespace {
using C = ConfigHandler;
using M = SettingsController::Mapped;
// For example, KYT_SETTINGS_COLUMN(age, w, m) becomes {"age", w, m, &C::age, &C::set_age}, so each
// property needs a getter and a setter named after it.
#define KYT_SETTINGS_COLUMN(prop, widget, mapped)                                                            \
    { #prop, widget, mapped, &C::prop, &C::set_##prop }
} // namespace

const QVector<SettingsController::Column>& SettingsController::columns() {
    // An entry's position is its model column. SettingsDialog's button table refers to columns by
    // number (5 is age, 21 use_depot_funcs, 48 is_vesk41), so inserting or reordering entries here
    // shifts those numbers.
    static const QVector<Column> table = {
        KYT_SETTINGS_COLUMN(vesk_server, "inpConfigServer", M::Text),
        KYT_SETTINGS_COLUMN(vesk_user, "inpVeskUser", M::Text),
        KYT_SETTINGS_COLUMN(vesk_pass, "inpVeskPass", M::Text),
        KYT_SETTINGS_COLUMN(root_pass, "inpRootPass", M::Text),
        KYT_SETTINGS_COLUMN(usenetdrive, "chkUseNetworkDrive", M::Checked),
        KYT_SETTINGS_COLUMN(age, "optionGroupSrvVersion", M::Checked),
        KYT_SETTINGS_COLUMN(sudo, "optionGroupSUDO", M::Checked),
        KYT_SETTINGS_COLUMN(sshport, "inpSSHPort", M::Text),
        KYT_SETTINGS_COLUMN(usekeyfile, "optionGroupSSHKeyFile", M::Checked),
        KYT_SETTINGS_COLUMN(keyfilename, "inpKeyFile", M::Text),
        KYT_SETTINGS_COLUMN(packagemaintainer, "inpMaintainer", M::Text),
        KYT_SETTINGS_COLUMN(mailaddress, "inpMailAddress", M::Text),
        KYT_SETTINGS_COLUMN(dev_dir, "inpDevFolder", M::Text),
        KYT_SETTINGS_COLUMN(buildcommand, "inpBuildCommand", M::Text),
        KYT_SETTINGS_COLUMN(installcommand, "inpInstallCommand", M::Text),
        KYT_SETTINGS_COLUMN(uninstallcommand, "inpUninstallCommand", M::Text),
        KYT_SETTINGS_COLUMN(showoutput, "chkShowOutput", M::Checked),
        KYT_SETTINGS_COLUMN(reload_for_at, "chkAlwaysReload", M::Checked),
        KYT_SETTINGS_COLUMN(wol_lead_time, "inpWOLLeadTime", M::Text),
        KYT_SETTINGS_COLUMN(uploadcommand, "inpUploadCommand", M::Text),
        KYT_SETTINGS_COLUMN(instsetupcommand, "inpInstSetupCommand", M::Text),
        KYT_SETTINGS_COLUMN(use_depot_funcs, "optionGroupDepotFuncs", M::Checked),
        KYT_SETTINGS_COLUMN(use_extended_changelog, "chkExtendedEditor", M::Checked),
        KYT_SETTINGS_COLUMN(scripteditor, "inpExternalEditor", M::Text),
        KYT_SETTINGS_COLUMN(chlog_block_marker, "inpBlockMarker", M::Text),
        KYT_SETTINGS_COLUMN(editor_intern, "optionGroupEditorTyp", M::Checked),
        KYT_SETTINGS_COLUMN(editor_use_styling, "chkSyntaxHighlight", M::Checked),
        KYT_SETTINGS_COLUMN(editor_use_folding, "chkCodeFolding", M::Checked),
        KYT_SETTINGS_COLUMN(chlog_on_build, "chkForceEntryBuild", M::Checked),
        KYT_SETTINGS_COLUMN(chlog_on_save, "chkForceEntrySave", M::Checked),
        KYT_SETTINGS_COLUMN(no_error_msg, "chkMsgError", M::Checked),
        KYT_SETTINGS_COLUMN(no_warning_msg, "chkMsgWarning", M::Checked),
        KYT_SETTINGS_COLUMN(no_info_msg, "chkMsgInfo", M::Checked),
        KYT_SETTINGS_COLUMN(no_at_warning_msg, "chkMsgAT", M::Checked),
        KYT_SETTINGS_COLUMN(language, "cmbLanguage", M::CurrentText),
        KYT_SETTINGS_COLUMN(useproxy, "optionGroupProxy", M::Checked),
        KYT_SETTINGS_COLUMN(updatecheck, "chkUpdates", M::Checked),
        KYT_SETTINGS_COLUMN(proxy_server, "inpProxyServer", M::Text),
        KYT_SETTINGS_COLUMN(proxy_port, "inpProxyPort", M::Text),
        KYT_SETTINGS_COLUMN(proxy_user, "inpProxyUser", M::Text),
        KYT_SETTINGS_COLUMN(proxy_pass, "inpProxyPass", M::Text),
        KYT_SETTINGS_COLUMN(log_always, "optionGroupLogFile", M::Checked),
        KYT_SETTINGS_COLUMN(log_file, "inpLogFile", M::Text),
        KYT_SETTINGS_COLUMN(log_level, "cmbLogLevel", M::CurrentText),
        KYT_SETTINGS_COLUMN(editor_options, "inpEditorOptions", M::Text),
        KYT_SETTINGS_COLUMN(editor_attachdirect, "chkAttachDirect", M::Checked),
        KYT_SETTINGS_COLUMN(local_share_base, "inpLocalShareBase", M::Text),
        KYT_SETTINGS_COLUMN(wb_new, "optionGroupBaseOS", M::Checked),
        KYT_SETTINGS_COLUMN(is_vesk41, "optionGroupVesk41", M::Checked),
        KYT_SETTINGS_COLUMN(check_on_build, "chkCheckOnBuild", M::Checked),
    };
    // A function-local static, built once on the first call and shared by the model, the mapper
    // and the setting lookups.
    return table;
}
#undef KYT_SETTINGS_COLUMN

// A linear search by property name; an unknown name gives -1.
int SettingsController::columnOf(const QString& setting) {
    const QVector<Column>& all = columns();
    for (int i = 0; i < all.size(); ++i) {
        if (setting == QLatin1String(all.at(i).setting))
            return i;
    }
    return -1;
}

QString SettingsController::title_case(const QString& value) {
    // An empty value stays empty; "tRUE" becomes "True".
    return value.left(1).toUpper() + value.mid(1).toLower();
}

SettingsController::SettingsController(ComponentHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host) {
    logger().debug(QStringLiteral("Initialize settings controller"));
    // The model is a child of the controller, so it lives as long as the controller does.
    m_model = new QStandardItemModel(1, columns().size(), this);
    m_model->setObjectName(QStringLiteral("model_settings"));
    // The fill runs before itemChanged is connected, so the initial values do not mark the
    // settings as changed. It also runs before the dialog exists, so the mapper set up in the
    // dialog's constructor shows real values.
    fill_model();
    // The dialog is parented to the main window, not to this controller, so the destructor deletes
    // it explicitly.
    m_ui = new SettingsDialog(this, host ? host->mainWindow() : nullptr);
    connect(m_model, &QStandardItemModel::itemChanged, this, &SettingsController::model_data_changed);
    if (BaseController* ctr = host ? host->controller() : nullptr) {
        // With m_ui as the context object, these connections end when the dialog is destroyed.
        connect(ctr, &BaseController::processingStarted, m_ui, [this] { m_ui->splash()->show_(); });
        connect(ctr, &BaseController::processingEnded, m_ui, [this](bool ok) { m_ui->splash()->close(ok); });
    }
}

SettingsController::~SettingsController() {
    // The QPointer is null if the main window has already destroyed the dialog, and deleting null
    // does nothing.
    delete m_ui.data();
}

SettingsDialog* SettingsController::ui() const {
    return m_ui;
}

void SettingsController::fill_model() {
    ConfigHandler* cfg = ConfigHandler::cfg();
    const QVector<Column>& all = columns();
    for (int i = 0; i < all.size(); ++i) {
        // The getter is called through the member pointer. With no settings store, every cell
        // becomes an empty string.
        const QString value = cfg ? (cfg->*all.at(i).get)() : QString();
        // Later fills reuse the existing items, so only the first fill creates them.
        if (QStandardItem* item = m_model->item(0, i))
            item->setText(value);
        else
            m_model->setItem(0, i, new QStandardItem(value));
    }
}

int SettingsController::exec() {
    m_ui->tabWidget->setCurrentIndex(0);
    // The mapper reloads row 0 into the widgets, so a refill done after the last showing appears.
    m_ui->datamapper()->toFirst();
    return m_ui->exec();
}

void SettingsController::model_data_changed() {
    m_changed = true;
}

void SettingsController::update_backend_data() {
    ConfigHandler* cfg = ConfigHandler::cfg();
    if (!cfg)
        return;
    logger().debug(QStringLiteral("Update config backend"));
    const QVector<Column>& all = columns();
    for (int i = 0; i < all.size(); ++i) {
        const QStandardItem* item = m_model->item(0, i);
        // EditRole returns the text that the mapper wrote.
        QString value = item ? item->data(Qt::EditRole).toString() : QString();
        // A value nobody changed goes back as it was read ("true" stays "true").
        if (value == (cfg->*all.at(i).get)())
            continue;
        // Only Checked columns are title-cased, and only after the comparison: a box switched on
        // is stored as "True", whatever form the widget wrote.
        if (all.at(i).titleCase())
            value = title_case(value);
        (cfg->*all.at(i).set)(value);
    }
}

// Nothing is written when nothing changed, but the dialog still closes.
void SettingsController::save_config() {
    // What is still in an edited field counts as entered.
    m_ui->datamapper()->submit();
    if (m_changed) {
        update_backend_data();
        // The setters may adjust what they store, such as trailing separators or the build
        // command.
        if (ConfigHandler* cfg = ConfigHandler::cfg())
            cfg->save();
        // The setters may adjust what they store (trailing separators, the build command).
        fill_model();
        m_changed = false;
    }
    finish_close();
}

void SettingsController::close_dialog() {
    m_ui->datamapper()->submit();
    if (m_changed) {
        // Answering no returns without allowing the close, so the dialog's closeEvent ignores the
        // close and the edits stay.
        const MsgAnswer answer = m_host->controller()->msgbox(
            QCoreApplication::translate("settingsController",
                                        "There are unsaved changes! Do you really want to continue?"),
            MsgEnum::MS_QUEST_YESNO, m_ui);
        if (!answer.yes) {
            logger().debug(QStringLiteral("Unsaved changes have been ignored."));
            return;
        }
    }
    ConfigHandler* cfg = ConfigHandler::cfg();
    const int languageColumn = columnOf(QStringLiteral("language"));
    // The language column always has an item, because fill_model created one in every column.
    if (cfg && m_model->item(0, languageColumn)->text() != cfg->language()) {
        // Through the mapper this switches the interface back to the stored language.
        m_model->item(0, languageColumn)->setText(cfg->language());
    }
    // Discarded edits are gone: the dialog shows the stored settings the next time.
    fill_model();
    m_changed = false;
    finish_close();
}

// allowClose must come before close(), otherwise the dialog's closeEvent would ask again.
void SettingsController::finish_close() {
    logger().debug(QStringLiteral("Emit signal settingsClosed"));
    emit settingsClosed();
    logger().debug(QStringLiteral("Close settings dialog"));
    m_ui->allowClose();
    m_ui->close();
}

// Needs both a host controller and a settings store; without either it does nothing.
void SettingsController::refresh_depot_cache() {
    logger().debug(QStringLiteral("Refresh depot cache"));
    BaseController* ctr = m_host ? m_host->controller() : nullptr;
    ConfigHandler* cfg = ConfigHandler::cfg();
    if (!ctr || !cfg)
        return;
    // A failed query leaves the list the program had (the job has shown its error).
    const QMap<QString, QString> previous = cfg->depotcache();
    // Afterwards the global EXITCODE holds the job's result; anything but RET_OK puts the previous
    // depot map back.
    ctr->do_getdepots();
    if (EXITCODE != RET_OK)
        cfg->set_depotcache(previous);
}

} // namespace kyt
