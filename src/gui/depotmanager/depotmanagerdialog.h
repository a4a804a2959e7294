// The depot manager window: a depot chooser, a fetch button and a table per side, the
// comparison, the report selector and the actions on the active side. The window decides
// nothing itself; it hands every request to its DepotManagerComponent.
#pragma once

#include "depotmanagercomponent.h"
#include "ui_depotmanager.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableView;
class QComboBox;

namespace kyt {

class HelpAccess;
class ReportSelectorDialog;
class Splash;

class DepotManagerDialog : public QDialog, public Ui::DepotManagerDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.depotmanager.DepotManagerDialog")

    DepotManagerDialog(DepotManagerComponent* component, QWidget* parent = nullptr);
    ~DepotManagerDialog() override;

    DepotManagerComponent* component() const { return m_component; }
    // The report selector, a window of its own over this one.
    ReportSelectorDialog* report_dialog() const { return m_report; }
    Splash* splash() const { return m_splash; }

    // Opens the window and loads what is missing (both sides start without a depot).
    void show_();
    // Refills both depot choosers from the depot cache, without a selection.
    void update_fields();
    // Enables the buttons for the active side, the comparison mode and what each side shows.
    void update_ui();
    // A side's chooser changed (origin Combo) or its fetch button was pressed (FetchButton).
    void switch_content(const QString& side, DepotManagerComponent::Origin origin);
    void compare_sides();
    void set_active_side(const QString& side);
    // Sets the style-sheet state of a mode button ("green", "blue", ... or empty).
    static void decorate_button(QPushButton* button, const QString& state);
    // Checksums for the selected rows of the active side (repository content only).
    void generate_md5();
    void remove_delegate();
    // The depot of a side: the first word of its chooser's text.
    QString depot_of(const QString& side) const;
    QTableView* table_of(const QString& side) const;
    QComboBox* combo_of(const QString& side) const;
    QPushButton* fetch_of(const QString& side) const;

    void retranslateMsg() override;

signals:
    void dialogOpened();
    void dialogClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    void connectSignals();
    void connectCombos(bool connected);
    void resizeTables();
    void refresh();
    QModelIndexList selectedRows() const;

    DepotManagerComponent* m_component;
    Splash* m_splash = nullptr;
    HelpAccess* m_help = nullptr;
    ReportSelectorDialog* m_report = nullptr;
    QList<QMetaObject::Connection> m_comboConnections;
};

} // namespace kyt
