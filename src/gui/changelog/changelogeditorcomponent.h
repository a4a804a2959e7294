// The changelog editor: an item model of the loaded package's changelog (a table of entries
// in the extended style, one text in the simple style) and the write-back into the product data
// when the editor closes. The window of the style (ChangelogEditorDialog::create) observes it.
#pragma once

#include "logging.h"
#include "utilities.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QStandardItemModel;

namespace kyt {

class ComponentHost;

class ChangelogEditorComponent : public QObject, public Retranslatable {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.changelog.ChangelogEditorComponent")

    // Model columns of the extended style; the details column is hidden in the view.
    enum Column { ColProductId = 0, ColVersion, ColStatus, ColUrgency, ColDetails, ColumnCount };

    // Builds the model of the style in effect (setting use_extended_changelog) and fills the
    // table. parent: usually the main window controller.
    explicit ChangelogEditorComponent(ComponentHost* host, QObject* parent = nullptr);

    bool extended() const { return m_extended; }
    QStandardItemModel* model() const { return m_model; }
    // The window that shows the editor: the parent of its error message.
    void set_window(QWidget* window) { m_window = window; }
    // Unsaved edits in the model (the first fill of the table sets it).
    bool modelDataChanged() const { return _modelDataChanged; }

    // Inserts a new entry for the loaded product at the top.
    void add_entry();
    // Removes a row unless it is the last one (-1: nothing).
    void remove_entry(int row);
    // Writes the model into the product data; throws ValidationError for a broken entry and
    // then leaves the product data unchanged.
    void update_backend_data();
    // Has the window submit its fields (pendingEditsWanted) and writes the model back when it
    // was changed. A rejected
    // entry is named in an error message (and selected through entryRejected); the product
    // data then stays as it was and false is returned.
    bool apply_edits();
    // Writes back when changed, has the window close (closeAccepted) and emits changelogClosed;
    // a rejected entry keeps the window open.
    void close_dialog();
    // Shows the changelog of the product data again (after it was saved); no change pending.
    void reload();
    // Replaces the rows of the model by the given rows (read-only items, list values joined
    // by ", ") and emits modelDataUpdated.
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows);

    void retranslateMsg() override;

signals:
    void modelDataUpdated();
    // What the window's fields still hold is wanted in the model now.
    void pendingEditsWanted();
    // The editor's data is written back: the window closes.
    void closeAccepted();
    void changelogClosed();
    // Writing back failed at this row.
    void entryRejected(int row);
    // Writing back changed the changelog of the product data.
    void changelogWritten();

private:
    // One model row from a row of the table form: id, version, status, urgency, details.
    static QVariantList tableRow(const QStringList& row);
    void setChanged();
    void connectItemChanged(bool on);

    ComponentHost* m_host;
    bool m_extended = true;
    QStandardItemModel* m_model = nullptr;
    QPointer<QWidget> m_window;
    bool _modelDataChanged = false;
    int m_errorRow = -1;
    QMetaObject::Connection m_itemChanged;
};

} // namespace kyt
