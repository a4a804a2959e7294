// The settings dialog: every user setting on tabs, bound to the controller's one-row model by a
// data mapper. Radio pairs and switch boxes act through option groups that also enable the
// widgets depending on them.
#pragma once

#include "ui_settings.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QDataWidgetMapper;

namespace kyt {

class HelpAccess;
class SettingsController;
class SpecialOptionButtonGroup;
class Splash;

// Writes a widget's value into the model as text ("True"/"False" for check states), and only
// when the user changed the widget: a stored value that a widget cannot show exactly ("en" in
// the language box, "warning" for the log level, "yes" for a switch) is kept as it is until
// that widget is changed. A combo box shows a value it lacks as an extra entry; leaves Escape
// to the dialog.
class SettingsDelegate : public PlainTextDelegate {
    Q_OBJECT
public:
    using PlainTextDelegate::PlainTextDelegate;

protected:
    void showValue(QWidget* editor, const QModelIndex& index) const override;
};

class SettingsDialog : public QDialog, public Ui::SettingsDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.settings.SettingsDialog")

    SettingsDialog(SettingsController* controller, QWidget* mainWindow);
    ~SettingsDialog() override;

    QDataWidgetMapper* datamapper() const { return m_mapper; }
    Splash* splash() const { return m_splash; }
    // The option group mapped to a column's setting, by its object name ("optionGroupProxy").
    SpecialOptionButtonGroup* optionGroup(const QString& name) const;
    // Closing through the controller (Save, Cancel, Escape, the window's close button).
    void allowClose() { m_closeAllowed = true; }

    // Seams for the choosers: (parent, title, folder) -> folder; (parent, title, folder,
    // filter) -> file; an empty result means cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> chooseDirectory;
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> chooseFile;

public slots:
    // Writes the model column of the clicked option button.
    void set_model_data();
    // Build command of the package format chosen (4.1 or 4.0).
    void change_build_command();
    void request_close_dialog();
    void select_dev_dir();
    void select_keyfile();
    void select_externaleditor();
    void select_logfile();

signals:
    void settingsAboutToBeClosed();
    void dataChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    void createOptionGroups();
    void createMapper();
    void connectSignals();
    void setColumn(int column, const QString& value);
    QString startFolder() const;

    QPointer<SettingsController> m_controller;
    QDataWidgetMapper* m_mapper = nullptr;
    Splash* m_splash = nullptr;
    HelpAccess* m_help = nullptr;
    QList<SpecialOptionButtonGroup*> m_groups;
    bool m_closeAllowed = false;
};

} // namespace kyt
