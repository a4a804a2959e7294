/*
 * Holds the scheduler's two windows and the job list's sorting. JobListDialog shows model_jobs
 * through JobSortModel, reads it on opening and Refresh, and owns a JobCreatorDialog. When the
 * creator finishes, however that happens, the list asks for the server again and rereads it.
 * JobCreatorDialog reads the server clock in show_, presets date and time from it, fills the
 * client tree and the product table, and passes the selection to SchedulerComponent::create_jobs,
 * closing only when that returns true.
 */
#include "schedulerdialog.h"

#include "confighandler.h"
#include "constants.h"
#include "schedulercomponent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>

namespace kyt {

namespace {
constexpr int JOBID_COLUMN = SchedulerComponent::JOBID_COLUMN;

// The hint is looked up by its key; without a catalogue for the language (English) the key
// comes back and the English text is shown.
QString infoAt() {
    const QString hint = QCoreApplication::translate("infoMessages", "infoAT");
    if (hint != QLatin1String("infoAT"))
        return hint;
    return QStringLiteral(
        "The scheduler keeps its jobs as at jobs in queue D on the chosen vesk server.@@"
        "At the chosen moment each job runs vesk-admin there as the SSH user of the workbench, so:@"
        "@TAB- the server's atd must be running,@"
        "@TAB- the user must be allowed to use at (/etc/at.allow, /etc/at.deny),@"
        "@TAB- date and time are the server's local time.@@"
        "Only the jobs of this user are listed. A wake-on-LAN job starts the lead time of the settings "
        "earlier; an on-demand event makes the clients run the action at once.@@"
        "This hint can be switched off in the settings.");
}
} // namespace

namespace {
// The moment of a job list row, read back from its date and time cells as shown.
QDateTime rowMoment(const QModelIndex& index) {
    // The date is parsed with the current locale, matching what job_rows writes, and the time as
    // hh:mm:ss. A cell in another form yields an invalid moment.
    const QDate date =
        QLocale().toDate(index.siblingAtColumn(SchedulerComponent::DATE_COLUMN).data().toString(),
                         SchedulerComponent::DATE_FORMAT);
    const QTime time = QTime::fromString(
        index.siblingAtColumn(SchedulerComponent::TIME_COLUMN).data().toString(), QStringLiteral("hh:mm:ss"));
    // UTC keeps any zone change from shifting the comparison.
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

// The date and time columns sort by the row's whole moment, so sorting by time still orders by
// date first. Job ids sort numerically: 9 comes before 10, where text order would put it after.
// Cells that don't parse fall back to the default comparison.
bool JobSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (left.column() == SchedulerComponent::DATE_COLUMN ||
        left.column() == SchedulerComponent::TIME_COLUMN) {
        const QDateTime a = rowMoment(left);
        const QDateTime b = rowMoment(right);
        if (a.isValid() && b.isValid())
            return a < b;
    }
    if (left.column() == JOBID_COLUMN) {
        bool okLeft = false;
        bool okRight = false;
        const qlonglong a = left.data().toString().toLongLong(&okLeft);
        const qlonglong b = right.data().toString().toLongLong(&okRight);
        if (okLeft && okRight)
            return a < b;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

// ---- job list --------------------------------------------------------------------------------

JobListDialog::JobListDialog(SchedulerComponent* component, QWidget* parent)
    : ToolDialog(parent)
    , m_component(component)
    , m_sorted(new JobSortModel(this)) {
    setupUi(this);
    // The state label appears only after a failed read, through showListState.
    lblListState->hide();
    setEventOwner(component);
    component->set_window(this);
    assign_model();
    // The creator is a child of the list and shares its component.
    m_creator = new JobCreatorDialog(component, this);
    connect(this, &ToolDialog::dialogOpened, this, [this] {
        m_component->hideStartup();
        update_ui();
    });
    connect(this, &ToolDialog::dialogClosed, component, &ToolComponent::showStartup);
    // However the creator closes, the list asks for the server again and shows its jobs.
    connect(m_creator, &QDialog::finished, this, [this] { update_ui(true); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { update_ui(true); });
    connect(btnCreate, &QPushButton::clicked, m_creator, &JobCreatorDialog::show_);
    connect(btnRemove, &QPushButton::clicked, this, &JobListDialog::delete_jobs);
    connect(btnClearAll, &QPushButton::clicked, m_component, &SchedulerComponent::delete_all_jobs);
    connect(btnClose, &QPushButton::clicked, this, &JobListDialog::reject);
    connect(component, &SchedulerComponent::jobListRead, this, &JobListDialog::showListState);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_JOBLIST); });
}

void JobListDialog::show_() {
    logger().debug(QStringLiteral("Show job list dialog"));
    // Only the exact text "False" shows the hint.
    if (ConfigHandler::cfg()->no_at_warning_msg() == QLatin1String("False"))
        m_component->msgbox(infoAt(), MsgEnum::MS_ALWAYS, this);
    open_();
}

// update_model_data_jobs is called with querydepot left at true, so opening, Refresh and the
// creator's closing each ask for a server.
void JobListDialog::update_ui(bool force) {
    splash()->setProgress(50);
    m_component->update_model_data_jobs(force);
    updateTitle();
    resizeTable();
    // Sorting by job id after every fill replaces any sort column the user chose.
    tblJobs->sortByColumn(JOBID_COLUMN, Qt::AscendingOrder);
    splash()->close();
}

void JobListDialog::showListState() {
    // The text is set even while hidden, and visibility follows the last read, so retranslateUi
    // can call this at any time.
    lblListState->setVisible(!m_component->joblist_read());
    lblListState->setText(QCoreApplication::translate(
        "JobListDialog", "The job list could not be read from the server: the table shows the jobs as "
                         "last read from it. See Log for details."));
}

void JobListDialog::updateTitle() {
    setWindowTitle(QCoreApplication::translate("JobListDialog", "Job list") +
                   QCoreApplication::translate("JobListDialog", " - Current server: ") +
                   m_component->at_server());
}

void JobListDialog::delete_jobs() {
    QStringList ids;
    if (tblJobs->selectionModel()) {
        // One id per selected row, taken from the job id column through the proxy. An empty
        // selection reaches the component, which only logs the cancel.
        for (const QModelIndex& index : tblJobs->selectionModel()->selectedRows(JOBID_COLUMN))
            ids << index.data().toString();
    }
    m_component->delete_jobs(ids);
    resizeTable();
}

void JobListDialog::assign_model() {
    // The proxy sorts the view without reordering the model the component fills.
    m_sorted->setSourceModel(m_component->model_jobs);
    tblJobs->setModel(m_sorted);
}

void JobListDialog::resizeTable() {
    fitTable(tblJobs);
}

void JobListDialog::reject() {
    QDialog::reject();
    emit dialogClosed();
}

void JobListDialog::retranslateUi() {
    Ui::JobListDialog::retranslateUi(this);
    showListState();
    updateTitle();
}

// ---- job creator -------------------------------------------------------------------------------

JobCreatorDialog::JobCreatorDialog(SchedulerComponent* component, QWidget* parent)
    : ToolDialog(parent)
    , m_component(component) {
    setupUi(this);
    setEventOwner(component);
    // The questions of create_jobs appear over this window, not over the list.
    component->set_creator_window(this);
    assign_model();
    connect(this, &ToolDialog::dialogOpened, this, &JobCreatorDialog::update_ui);
    // Each read in update_model_data_clients advances the splash by its step of 10.
    connect(component, &ToolComponent::dataAboutToBeAquired, this,
            [this](const QVariant& step) { splash()->incProgress(step.toDouble()); });
    tblClients->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // If no clock has been read yet, server_now gives this computer's clock here.
    setMomentToNow();
    connect(btnCreate, &QPushButton::clicked, this, &JobCreatorDialog::create_jobs);
    connect(btnCancel, &QPushButton::clicked, this, &JobCreatorDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_JOBCREATOR); });
}

void JobCreatorDialog::show_() {
    logger().debug(QStringLiteral("Show job creator dialog"));
    // The clock is read before showZone and setMomentToNow, so both use this opening's reading; if
    // the read fails, both use this computer's clock.
    m_component->read_server_clock();
    showZone();
    setMomentToNow();
    show();
    const int width = splitter->width();
    // Sized after show(), once the splitter has its width: at 1000 px this gives 400 and 600.
    splitter->setSizes({width * 40 / 100, width - width * 40 / 100});
    raise();
    activateWindow();
    // Emitting this by hand runs update_ui through the constructor's connection.
    emit dialogOpened();
}

void JobCreatorDialog::update_ui() {
    // No read is forced, so the lists come from the cache unless reloadForAt applies. Progress
    // goes 10, plus three steps of 10 from the reads, then 80.
    splash()->setProgress(10);
    m_component->update_model_data_clients();
    splash()->setProgress(80);
    m_component->update_model_data_products();
    auto* clients = m_component->model_clients;
    // Expands the root, so the first level of groups shows.
    if (clients->rowCount() > 0)
        tblClients->expand(clients->index(0, 0));
    resizeTable();
    // Turning sorting on keeps the view's sort order, which starts descending.
    tblClients->sortByColumn(0, Qt::AscendingOrder);
    tblClients->setSortingEnabled(true);
    spanRows(QModelIndex());
    splash()->close();
}

// Groups with members and the rows named clientdirectory and software-on-demand span both columns,
// since they carry no description. The recursion reaches every level, and leaf clients keep two
// columns.
void JobCreatorDialog::spanRows(const QModelIndex& parent) {
    const QAbstractItemModel* model = tblClients->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString name = index.data().toString();
        const bool hasChildren = model->hasChildren(index);
        if (hasChildren || name == QLatin1String("clientdirectory") ||
            name == QLatin1String("software-on-demand"))
            tblClients->setFirstColumnSpanned(row, parent, true);
        if (hasChildren)
            spanRows(index);
    }
}

QString JobCreatorDialog::action() const {
    if (rdUninstall->isChecked())
        return QStringLiteral("uninstall");
    if (rdUpdate->isChecked())
        return QStringLiteral("update");
    if (rdCustom->isChecked())
        return QStringLiteral("custom");
    // Setup is chosen when none of the other three buttons is checked.
    return QStringLiteral("setup");
}

void JobCreatorDialog::create_jobs() {
    splash()->show_();
    QStringList clients;
    if (tblClients->selectionModel()) {
        // Only column 0 is kept, so each selected row gives one id.
        for (const QModelIndex& index : tblClients->selectionModel()->selectedIndexes()) {
            // The whole id: a name with a blank is one client, quoted for the server.
            if (index.column() == 0)
                clients << index.data().toString();
        }
    }
    const QStringList products = selectedTexts(tblProducts, 0);
    // The date and time formats match the ones create_jobs parses. A true result closes the
    // creator, and a false one keeps it open for a new moment.
    const bool close = m_component->create_jobs(
        clients, products, dateSelector->selectedDate().toString(QStringLiteral("yyyyMMdd")),
        timeSelector->time().toString(QStringLiteral("hhmm")), action(), chkOnDemand->isChecked(),
        chkWOL->isChecked());
    splash()->close();
    if (close)
        done(QDialog::Accepted);
}

void JobCreatorDialog::setMomentToNow() {
    const QDateTime now = m_component->server_now();
    dateSelector->setSelectedDate(now.date());
    // Seconds are dropped, because the time selector works in hours and minutes, like the job's
    // "hhmm".
    timeSelector->setTime(QTime(now.time().hour(), now.time().minute()));
}

void JobCreatorDialog::showZone() {
    const QString zone = m_component->server_zone();
    // An empty zone means no clock reading was stored.
    lblZone->setText(zone.isEmpty()
                         ? QCoreApplication::translate("JobCreatorDialog",
                                                       "The server's time could not be read: date and time "
                                                       "are taken from this computer's clock.")
                         : QCoreApplication::translate("JobCreatorDialog", "Server time: %1").arg(zone));
}

void JobCreatorDialog::retranslateUi() {
    Ui::JobCreatorDialog::retranslateUi(this);
    showZone();
}

void JobCreatorDialog::assign_model() {
    tblClients->setModel(m_component->model_clients);
    tblProducts->setModel(m_component->model_products);
}

void JobCreatorDialog::resizeTable() {
    // Only the product table is fitted; the client tree's first column sizes itself through the
    // header mode set in the constructor.
    fitTable(tblProducts);
}

} // namespace kyt
