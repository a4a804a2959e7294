/*
 * The settings form: a delegate that turns stored text into widget values, option groups that
 * enable the widgets depending on a choice, a QDataWidgetMapper binding the widgets to the
 * controller's one-row model, and handlers for buttons and file pickers. A picked path is written
 * into its line edit and followed by dataChanged. That signal submits the mapper, so the text
 * reaches the model, whose itemChanged sets the controller's changed flag. Radio buttons and check
 * boxes write their columns directly through setColumn. Every close path (Cancel, Escape, the
 * title bar) goes through settingsAboutToBeClosed to the controller's close_dialog, which decides
 * whether the window may close.
 */
#include "settingsdialog.h"

#include "confighandler.h"
#include "constants.h"
#include "mapdrive.h"
#include "settingscontroller.h"
#include "splash.h"
#include "tools.h"
#include "webparts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFileDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QStandardItemModel>

#include <optional>

namespace kyt {

// ---- SettingsDelegate --------------------------------------------------------------------------

void SettingsDelegate::showValue(QWidget* editor, const QModelIndex& index) const {
    // The model keeps every setting as text, whatever widget shows it.
    const QString text = index.data(Qt::EditRole).toString();
    const QMetaProperty user = editor->metaObject()->userProperty();
    // Editors whose user property is a bool get "true", "yes", "1" or "on" (in any case, trimmed)
    // as true and anything else as false, so "True" checks the box and "" clears it.
    if (user.isValid() && user.type() == QVariant::Bool) {
        // A plain text-to-bool conversion takes "no" and "off" for true.
        const QString t = text.trimmed().toLower();
        user.write(editor, t == QLatin1String("true") || t == QLatin1String("yes") ||
                               t == QLatin1String("1") || t == QLatin1String("on"));
        return;
    }
    // Non-editable combo boxes try an exact, case-sensitive match first and then a
    // case-insensitive one. A non-empty value found in neither way is appended as a new item, so
    // it is not replaced by the first entry. Empty text leaves the current index as it is.
    if (auto* box = qobject_cast<QComboBox*>(editor); box && !box->isEditable()) {
        int found = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found < 0)
            found = box->findText(text, Qt::MatchFixedString); // "warning" is WARNING
        if (found < 0 && !text.isEmpty()) {
            box->addItem(text);
            found = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        }
        if (found >= 0)
            box->setCurrentIndex(found);
        return;
    }
    // Every other editor gets the base delegate's handling.
    KeepValueDelegate::showValue(editor, index);
}

// ---- SettingsDialog ----------------------------------------------------------------------------

namespace {
// The buttons whose clicks write the model: column, the text when checked (absent: the
// button's state), and whether the build command follows.
struct ButtonColumn {
    // The object name looked up in the form.
    const char* button;
    // The model column; this must match the order of SettingsController::columns().
    int column;
    // std::nullopt means the button writes its own checked state. A set value is written only when
    // the button becomes checked, so a radio pair writes one column with opposite values.
    std::optional<bool> value;
    // Only the Vesk 4.1 and 4.0 pair set this, which also rewrites the build command.
    bool buildCommand;
};
const QList<ButtonColumn>& buttonColumns() {
    static const QList<ButtonColumn> table = {
        {"rdVeskSrvNew", 5, true, false},
        {"rdVeskSrvOld", 5, false, false},
        {"rdSUDOWithPass", 6, true, false},
        {"rdSUDOWithoutPass", 6, false, false},
        {"rdEditorInternal", 25, true, false},
        {"rdEditorExternal", 25, false, false},
        {"chkUseKeyFile", 8, std::nullopt, false},
        {"chkUseDepotFunctions", 21, std::nullopt, false},
        {"chkUseProxy", 35, std::nullopt, false},
        {"chkWriteLog", 41, std::nullopt, false},
        {"rdWBNew", 47, true, false},
        {"rdWBOld", 47, false, false},
        {"rdVesk41", 48, true, true},
        {"rdVesk40", 48, false, true},
    };
    return table;
}

// The same form that title_case gives, so an unchanged value compares equal to the store's.
QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

SettingsDialog::SettingsDialog(SettingsController* controller, QWidget* mainWindow)
    : QDialog(mainWindow)
    , m_controller(controller) {
    setupUi(this);
    // The wake-up comes that many whole minutes before the action: no sign.
    inpWOLLeadTime->setValidator(new QIntValidator(0, 9999, inpWOLLeadTime));
    setEventOwner(controller);
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    // The splash starts hidden; the controller shows and closes it around its processing signals.
    m_splash = new Splash(this, QCoreApplication::translate("MainWindow", "Please wait..."));
    m_splash->close();

    // Replaceable pickers; by default they open the standard Qt file dialogs.
    chooseDirectory = [](QWidget* parent, const QString& title, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, title, folder, QFileDialog::ShowDirsOnly);
    };
    chooseFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };

    const QString system = platform().name();
    if (system == QLatin1String("linux"))
        chkUseNetworkDrive->setEnabled(false);
    if (system == QLatin1String("win32"))
        inpLocalShareBase->setEnabled(false);

    Translator::instance()->setup_language_combobox(this, cmbLanguage);
    // A fixed list of levels; showValue matches a stored "warning" to WARNING regardless of case.
    cmbLogLevel->addItems({QStringLiteral("DEBUG"), QStringLiteral("INFO"), QStringLiteral("SSHINFO"),
                           QStringLiteral("WARNING"), QStringLiteral("SSH"), QStringLiteral("ERROR"),
                           QStringLiteral("CRITICAL")});
    // The order matters: createMapper looks up option groups by name, and connectSignals connects
    // dataChanged to m_mapper, so each step needs the one before it.
    createOptionGroups();
    createMapper();
    connectSignals();
    tabWidget->setCurrentIndex(0);
    // These widgets are still mapped to their column; they are only hidden.
    lblBlockRecognition->hide();
    inpBlockMarker->hide();
    btnResetRecognition->hide();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::createOptionGroups() {
    // right is nullptr for single check boxes. Each group's object name is the widget name used in
    // the columns table, which is how createMapper finds it.
    auto group = [this](const char* name, QAbstractButton* left, QRadioButton* right,
                        const QList<QWidget*>& whenTrue, const QList<QWidget*>& whenFalse) {
        auto* g = new SpecialOptionButtonGroup(left, right, whenTrue, whenFalse, this);
        g->setObjectName(QLatin1String(name));
        m_groups << g;
    };
    group("optionGroupSrvVersion", rdVeskSrvNew, rdVeskSrvOld, {rdSUDOWithPass, rdSUDOWithoutPass},
          {inpRootPass});
    group("optionGroupVesk41", rdVesk41, rdVesk40, {}, {});
    group("optionGroupBaseOS", rdWBNew, rdWBOld, {}, {});
    group("optionGroupSUDO", rdSUDOWithPass, rdSUDOWithoutPass, {}, {});
    group("optionGroupEditorTyp", rdEditorInternal, rdEditorExternal, {chkSyntaxHighlight, chkCodeFolding},
          {btnExternalEditor, inpExternalEditor, inpEditorOptions, chkAttachDirect});
    group("optionGroupDepotFuncs", chkUseDepotFunctions, nullptr, {btnRefreshDepotCache},
          {inpInstallCommand, inpInstSetupCommand, inpUninstallCommand, inpUploadCommand});
    group("optionGroupProxy", chkUseProxy, nullptr,
          {inpProxyServer, inpProxyPort, inpProxyUser, inpProxyPass}, {});
    group("optionGroupSSHKeyFile", chkUseKeyFile, nullptr, {btnSetKeyFile, inpKeyFile}, {});
    group("optionGroupLogFile", chkWriteLog, nullptr, {btnLogFile, inpLogFile, cmbLogLevel}, {});
}

// A linear search by object name; an unknown name gives nullptr.
SpecialOptionButtonGroup* SettingsDialog::optionGroup(const QString& name) const {
    for (SpecialOptionButtonGroup* g : m_groups) {
        if (g->objectName() == name)
            return g;
    }
    return nullptr;
}

void SettingsDialog::createMapper() {
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setObjectName(QStringLiteral("datamapper"));
    m_mapper->setItemDelegate(new SettingsDelegate(m_mapper));
    // Without a controller the mapper has no model and no mappings.
    if (!m_controller)
        return;
    m_mapper->setModel(m_controller->model());
    const auto& columns = SettingsController::columns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = QLatin1String(columns.at(i).widget);
        QWidget* widget =
            name.startsWith(QLatin1String("optionGroup")) ? optionGroup(name) : findChild<QWidget*>(name);
        // A missing widget leaves its column unmapped, and the dialog still opens.
        if (!widget) {
            logger().error(QStringLiteral("Settings form lacks the widget ") + name);
            continue;
        }
        m_mapper->addMapping(widget, i);
    }
    // The mapper loads row 0 into the widgets.
    m_mapper->toFirst();
}

void SettingsDialog::connectSignals() {
    for (const ButtonColumn& entry : buttonColumns()) {
        // Buttons that the form lacks are skipped without a message.
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(entry.button)))
            connect(button, &QAbstractButton::clicked, this, &SettingsDialog::set_model_data);
    }
    connect(btnCancel, &QPushButton::clicked, this, &SettingsDialog::request_close_dialog);
    connect(btnSetDevFolder, &QAbstractButton::clicked, this, &SettingsDialog::select_dev_dir);
    connect(btnSetKeyFile, &QAbstractButton::clicked, this, &SettingsDialog::select_keyfile);
    connect(btnExternalEditor, &QAbstractButton::clicked, this, &SettingsDialog::select_externaleditor);
    connect(btnLogFile, &QAbstractButton::clicked, this, &SettingsDialog::select_logfile);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        // The help view is created on the first click and reused after that.
        if (!m_help)
            m_help = web_parts().createHelp(HLP_FILE(), HLP_PREFIX, this);
        m_help->showHelp(HLP_DST_SETTINGS, false);
    });
    // Text set from code does not reach the model until the mapper submits, so every handler that
    // fills a field emits dataChanged.
    connect(this, &SettingsDialog::dataChanged, m_mapper, &QDataWidgetMapper::submit);
    if (m_controller) {
        connect(btnSave, &QPushButton::clicked, m_controller, &SettingsController::save_config);
        connect(btnRefreshDepotCache, &QPushButton::clicked, m_controller,
                &SettingsController::refresh_depot_cache);
        connect(this, &SettingsDialog::settingsAboutToBeClosed, m_controller,
                &SettingsController::close_dialog);
    }
}

void SettingsDialog::setColumn(int column, const QString& value) {
    if (!m_controller)
        return;
    // Writing the item directly fires itemChanged, which sets the controller's flag. A column with
    // no item is ignored.
    if (QStandardItem* item = m_controller->model()->item(0, column))
        item->setText(value);
}

void SettingsDialog::set_model_data() {
    // The slot is shared by every button in buttonColumns(); the sender's object name picks the
    // entry.
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    logger().debug(QStringLiteral("Set model data values from button: ") + button->objectName());
    for (const ButtonColumn& entry : buttonColumns()) {
        if (button->objectName() != QLatin1String(entry.button))
            continue;
        if (!entry.value) {
            setColumn(entry.column, boolText(button->isChecked()));
        } else if (button->isChecked()) {
            setColumn(entry.column, boolText(*entry.value));
            if (entry.buildCommand)
                change_build_command();
        }
        return;
    }
}

void SettingsDialog::change_build_command() {
    SpecialOptionButtonGroup* group = optionGroup(QStringLiteral("optionGroupVesk41"));
    // KYT_BUILD41 is used when the Vesk 4.1 group reports checked; otherwise, including when there
    // is no group, KYT_BUILD40.
    inpBuildCommand->setText(group && group->getChecked() ? KYT_BUILD41 : KYT_BUILD40);
    emit dataChanged();
}

void SettingsDialog::request_close_dialog() {
    logger().debug(QStringLiteral("Emit signal settingsAboutToBeClosed"));
    emit settingsAboutToBeClosed();
}

QString SettingsDialog::startFolder() const {
    // Every picker starts in the stored development folder, or in the dialog's default when there
    // is no store.
    ConfigHandler* cfg = ConfigHandler::cfg();
    return cfg ? cfg->dev_dir() : QString();
}

void SettingsDialog::select_dev_dir() {
    const QString folder = chooseDirectory(
        this, QCoreApplication::translate("SettingsDialog", "Select development folder"), startFolder());
    if (folder.isEmpty()) {
        logger().debug(QStringLiteral("Dialog aborted."));
        return;
    }
    logger().info(QStringLiteral("Chosen directory: ") + folder);
    // Joining with an empty name gives the folder a trailing separator, which the next step trims.
    QString value = QDir::toNativeSeparators(Helper::concat_path_native(folder, QString()));
    // One trailing separator goes, except after a drive letter (W:\).
    if (value.size() >= 2 && (value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\'))) &&
        value.at(value.size() - 2) != QLatin1Char(':'))
        value.chop(1);
    inpDevFolder->setText(value);
    // The chosen folder also becomes the local share base.
    inpLocalShareBase->setText(value);
    emit dataChanged();
}

void SettingsDialog::select_keyfile() {
    // libssh reads OpenSSH and PEM keys, which have no fixed extension: "Any" is offered as well.
    const QString filter = QStringLiteral("Private key file (*.") + KEYFILE_EXT.join(QStringLiteral(" *.")) +
                           QStringLiteral(");;Any (*)");
    const QString file = chooseFile(this, QCoreApplication::translate("SettingsDialog", "Choose keyfile"),
                                    startFolder(), filter);
    if (file.isEmpty()) {
        logger().debug(QStringLiteral("Dialog aborted."));
        return;
    }
    logger().debug(QStringLiteral("Selected SSH keyfile: ") + file);
    inpKeyFile->setText(QDir::toNativeSeparators(file));
    emit dataChanged();
}

void SettingsDialog::select_externaleditor() {
    // Only on win32 are the offered programs limited to the PRG_EXT extensions.
    const QString filter =
        platform().name() == QLatin1String("win32")
            ? QStringLiteral("Program (*.") + PRG_EXT.join(QStringLiteral(" *.")) + QLatin1Char(')')
            : QStringLiteral("Any (*)");
    const QString file = chooseFile(
        this, QCoreApplication::translate("SettingsDialog", "Choose Scripteditor"), startFolder(), filter);
    if (file.isEmpty()) {
        logger().debug(QStringLiteral("Dialog aborted."));
        return;
    }
    logger().debug(QStringLiteral("Selected Scripeditor: ") + file);
    inpExternalEditor->setText(QDir::toNativeSeparators(file));
    emit dataChanged();
}

void SettingsDialog::select_logfile() {
    const QString folder = chooseDirectory(
        this, QCoreApplication::translate("SettingsDialog", "Select logfile folder"), startFolder());
    if (folder.isEmpty()) {
        logger().debug(QStringLiteral("Dialog aborted."));
        return;
    }
    logger().info(QStringLiteral("Chosen directory: ") + folder);
    // The log file is always named kyt-session.log inside the chosen folder.
    inpLogFile->setText(Helper::concat_path_native(folder, QStringLiteral("kyt-session.log")));
    emit dataChanged();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape asks just like Cancel, instead of rejecting the dialog straight away.
    if (event->key() == Qt::Key_Escape) {
        request_close_dialog();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
    // m_closeAllowed is set only by the controller's finish_close, through allowClose. If the user
    // answers no, it stays false and the close is ignored. Without a controller the dialog closes
    // without asking.
    if (!m_closeAllowed && m_controller) {
        // The title bar's close button asks like Cancel; the controller's own close() is
        // swallowed while this one runs, so this event decides.
        request_close_dialog();
        if (!m_closeAllowed) {
            event->ignore();
            return;
        }
    }
    // Clearing the flag makes the next close ask again.
    m_closeAllowed = false;
    QDialog::closeEvent(event);
}

void SettingsDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

void SettingsDialog::retranslateUi() {
    Ui::SettingsDialog::retranslateUi(this);
}

} // namespace kyt
