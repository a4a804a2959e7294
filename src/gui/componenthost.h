// What the server-tool components and the project dialogs use of the main window controller.
// The main window controller implements it; tests give the components a small stand-in, so
// every component can be driven without the whole main window.
#pragma once

#include "base.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class QStandardItem;
class QStandardItemModel;
class QWidget;

namespace kyt {

class StartupDialog;

class ComponentHost {
public:
    virtual ~ComponentHost() = default;

    // The project controller of the window: loaded package (controlData), msgbox, query_depot,
    // save_backend, add_setup_before_dependency, the job operations and the shared caches.
    virtual BaseController* controller() = 0;
    // The main window (`ui`): parent of every dialog of a component.
    virtual QWidget* mainWindow() = 0;
    // The start dialog (step_aside / come_back while a tool window is open); may be null in tests.
    virtual StartupDialog* startup() = 0;
    // Rebuilds a table model from rows of values (list values joined by ", ", read-only
    // items, appended through the model's own appendRow) and connects its change
    // notifications to model_data_changed.
    virtual void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) = 0;
    // Marks unsaved changes of the open project.
    virtual void model_data_changed() = 0;
    // Closes the open project (asking first while it has unsaved changes), then creates,
    // fills and saves a new one in folder (see BaseController::create_backend).
    virtual void project_create(const QString& folder) = 0;
};

// A value as a table cell shows it: list values joined by ", ".
QString cellText(const QVariant& value);

// One read-only item per value, showing its cell text.
QList<QStandardItem*> read_only_row(const QVariantList& values);

// The shared part of update_table_model without the change notifications: empties the model
// and appends one read-only row per entry (a VeskProductTableModel applies its marker rule);
// a TableModel is refilled in one reset.
void fill_table_model(QStandardItemModel* model, const QList<QVariantList>& rows);
// The same for rows of texts (no QVariant per cell).
void fill_text_table_model(QStandardItemModel* model, const QList<QStringList>& rows);

} // namespace kyt
