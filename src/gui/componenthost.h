// What the main window's controller offers the parts built on it. The server tools get the
// narrow ToolHost (their jobs, messages and questions, and a few services of the window); the
// project dialogs (settings, script tree, changelog editor, the window's local tools, the
// program update) get the ComponentHost, which adds the project controller and the start
// dialog. The main window controller implements both; tests give the parts one small stand-in,
// so every part can be driven without the whole main window.
#pragma once

#include "base.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QStandardItem;
class QStandardItemModel;
class QWidget;

namespace kyt {

class StartupDialog;

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // ---- Jobs, messages and questions ----------------------------------------------------------
    // Runs one job as the window runs its own (progress in the status bar and on the please-wait
    // overlay, EXITCODE, the outcome reported through msgbox) and returns its data. A depot
    // option given but absent (the depot question was cancelled) cancels the job.
    virtual JobData run_job(OpEnum op, const QString& message, const JobOptions& options) = 0;
    // Shows a message or asks a question, as the window does (see BaseController::msgbox).
    virtual MsgAnswer msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                             const QString& preload) = 0;
    // Asks which depot to use (see BaseController::query_depot); absent when cancelled.
    virtual std::optional<QString> ask_depot(bool with_all, QObject* parent, bool with_repo) = 0;

    // ---- Services of the window ----------------------------------------------------------------
    // The main window (`ui`): parent of every tool window.
    virtual QWidget* mainWindow() = 0;
    // The start dialog steps aside while a tool window is open (aside) and comes back after it.
    virtual void set_start_dialog_aside(bool aside) = 0;
    // Rebuilds a table model from rows of values (list values joined by ", ", read-only
    // items, appended through the model's own appendRow) and connects its change
    // notifications to the window's change tracking.
    virtual void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) = 0;
    // Opens the log window as the main window's menu entry does; false when it is not available.
    virtual bool show_log() = 0;
    // Starts the main window's package upload as its menu entry does; false when it is not available.
    virtual bool upload_package() = 0;
    // Closes the open project (asking first while it has unsaved changes), then creates,
    // fills and saves a new one in folder (see BaseController::create_backend).
    virtual void project_create(const QString& folder) = 0;
    // The window's project controller, for a tool that fills the project it created.
    virtual BaseController* project() = 0;
};

class ComponentHost : public ToolHost {
public:
    // The project controller of the window: loaded package (controlData), msgbox, save_backend
    // and the job operations.
    virtual BaseController* controller() = 0;
    // The start dialog (hide_ / show_ while a window is open); may be null in tests.
    virtual StartupDialog* startup() = 0;
    // Marks unsaved changes of the open project.
    virtual void model_data_changed() = 0;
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
