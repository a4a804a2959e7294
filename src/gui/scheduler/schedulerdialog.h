// The windows of the scheduler: the job list of queue D on the chosen server, and the job
// creator with the client tree, the products, the moment and the action.
#pragma once

#include "tooldialog.h"
#include "ui_jobcreatortree.h"
#include "ui_joblist.h"

#include <QSortFilterProxyModel>

namespace kyt {

class JobCreatorDialog;
class SchedulerComponent;

// Sorts the job id column by number (job 10 after job 9), date and time by the moment, every
// other column as text.
class JobSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class JobListDialog : public ToolDialog, public Ui::JobListDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.scheduler.JobListDialog")

    // Creates the job creator's window too, over this one.
    JobListDialog(SchedulerComponent* component, QWidget* parent);

    SchedulerComponent* component() const { return m_component; }
    JobCreatorDialog* creator() const { return m_creator; }

    void show_();
    void update_ui(bool force = false);
    void delete_jobs();
    void assign_model();
    void resizeTable();

protected:
    void reject() override;
    void retranslateUi() override;

private:
    void updateTitle();
    // Says so under the table when the last reading of the list failed.
    void showListState();

    SchedulerComponent* m_component;
    JobSortModel* m_sorted;
    JobCreatorDialog* m_creator = nullptr;
};

class JobCreatorDialog : public ToolDialog, public Ui::JobCreatorDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.scheduler.JobCreatorDialog")

    JobCreatorDialog(SchedulerComponent* component, QWidget* parent);

    void show_();
    void update_ui();
    void create_jobs();
    void assign_model();
    void resizeTable();
    // "setup", "uninstall", "update" or "custom" after the chosen radio button.
    QString action() const;

protected:
    void retranslateUi() override;

private:
    // The date and time selectors at the current minute of the server's clock.
    void setMomentToNow();
    // The server's zone (or that it is not known) next to the time.
    void showZone();
    void spanRows(const QModelIndex& parent);

    SchedulerComponent* m_component;
};

} // namespace kyt
