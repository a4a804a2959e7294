// The settings dialog's controller: a one-row model of every user setting (filled from the
// settings store, written back on save), the dialog bound to it, and closing with the
// unsaved-changes question.
#pragma once

#include "logging.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QStandardItemModel;

namespace kyt {

class ComponentHost;
class ConfigHandler;
class SettingsDialog;

class SettingsController : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.settings.SettingsController")

    // How a column's widget shows the value and how the value goes back into the settings.
    enum class Mapped { Text, Checked, CurrentText };
    struct Column {
        const char* setting; // property name of the settings store
        const char* widget;  // object name in the form
        Mapped mapped;
        QString (ConfigHandler::*get)() const;
        void (ConfigHandler::*set)(const QString&);
        bool titleCase() const { return mapped == Mapped::Checked; }
    };
    // The 49 columns of the model, in column order.
    static const QVector<Column>& columns();
    static int columnOf(const QString& setting);
    // "true" -> "True", "FALSE" -> "False".
    static QString title_case(const QString& value);

    // Builds the model from the settings, creates the dialog below the host's main window and
    // connects the host controller's processing signals to the dialog's wait indicator.
    explicit SettingsController(ComponentHost* host, QObject* parent = nullptr);
    ~SettingsController() override;

    QStandardItemModel* model() const { return m_model; }
    SettingsDialog* ui() const;
    ComponentHost* host() const { return m_host; }
    bool changed() const { return m_changed; }

    // Runs the dialog modally (first tab, showing the model).
    int exec();

public slots:
    void model_data_changed();
    // Writes every column into the settings, in column order.
    void update_backend_data();
    void save_config();
    void close_dialog();
    void refresh_depot_cache();

signals:
    void settingsClosed();

private:
    // Fills the model from the settings; leaves the changed flag alone.
    void fill_model();
    void finish_close();

    ComponentHost* m_host;
    QStandardItemModel* m_model = nullptr;
    QPointer<SettingsDialog> m_ui;
    bool m_changed = false;
};

} // namespace kyt
