// The two forms of the changelog editor: a table of entries with detail fields (extended) and
// one text field with the whole changelog (simple). Both show the model of their
// ChangelogEditorComponent, observe its signals and leave every decision to it.
#pragma once

#include "ui_changelogeditorextended.h"
#include "ui_changelogeditorsimple.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

class QDataWidgetMapper;
class QItemSelection;

namespace kyt {

class ChangelogEditorComponent;
class HelpAccess;

class ChangelogEditorDialog : public QDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.changelog.ChangelogEditorDialog")

    ChangelogEditorDialog(ChangelogEditorComponent* component, QWidget* mainWindow);
    ~ChangelogEditorDialog() override;

    // The window of the component's style (extended or simple) over the main window.
    static ChangelogEditorDialog* create(ChangelogEditorComponent* component, QWidget* mainWindow);

    ChangelogEditorComponent* component() const { return m_component; }

    QDataWidgetMapper* datamapper() const { return m_mapper; }
    // Closing through the component (close button, Escape, the window manager).
    void allowClose() { m_closeAllowed = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Writes the detail fields into the model, then lets the component close.
    void requestClose();
    void showHelp(const QString& page);

    QPointer<ChangelogEditorComponent> m_component;
    QDataWidgetMapper* m_mapper = nullptr;

private:
    HelpAccess* m_help = nullptr;
    bool m_closeAllowed = false;
};

class ChangelogEditorDialogExtended : public ChangelogEditorDialog, public Ui::ChangelogEditorDialogExtended {
    Q_OBJECT
public:
    ChangelogEditorDialogExtended(ChangelogEditorComponent* component, QWidget* mainWindow);

    // Mapper back to the first row, details column hidden, row 0 selected, sizes fitted.
    void reset_datamapper_and_display();
    // Shows the first selected row in the detail fields (the first row for no selection).
    void update_fields(const QItemSelection& selected);
    // The row of the table's current selection, -1 without one.
    int selectedRow() const;

protected:
    void retranslateUi() override;

private:
    void addEntry();
    void removeEntry();
    void selectRow(int row);
    // Fits the rows and columns to the texts (after every fill, Add and Apply).
    void fitColumns();
};

class ChangelogEditorDialogSmall : public ChangelogEditorDialog, public Ui::ChangelogEditorDialogSmall {
    Q_OBJECT
public:
    ChangelogEditorDialogSmall(ChangelogEditorComponent* component, QWidget* mainWindow);

protected:
    void retranslateUi() override;
};

} // namespace kyt
