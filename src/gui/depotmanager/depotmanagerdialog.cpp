/*
 * Drives the depot manager window by wiring each button, table click and depot chooser to the
 * DepotManagerComponent, then redrawing from that component's state. Data flows one way: the
 * component fills model_left and model_right and emits dataAboutToBeAquired, dataAquired or
 * modelDataUpdated, and the window shows or closes its splash, refills the choosers, widens the
 * columns and re-enables buttons. The active side, the comparison flag and each side's type all
 * live in the component, and update_ui reads them back every time. Chooser connections are kept
 * apart so update_fields can cut them while it rebuilds the choosers.
 */
#include "depotmanagerdialog.h"

#include "constants.h"
#include "reportselectordialog.h"
#include "splash.h"
#include "webparts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace kyt {

namespace {
// Side and type names as the component takes them; update_ui compares side_type against REPO to
// tell a side that shows repository content.
const QString LEFT = QStringLiteral("left");
const QString RIGHT = QStringLiteral("right");
const QString REPO = QStringLiteral("repo");
} // namespace

DepotManagerDialog::DepotManagerDialog(DepotManagerComponent* component, QWidget* parent)
    : QDialog(parent)
    , m_component(component) {
    // setupUi must run first: every widget used below exists only after it.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setEventOwner(component);
    m_splash = new Splash(this, QCoreApplication::translate("DepotManagerDialog", "Please wait..."));

    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // The tables show the component's own models, so whatever the component refills appears here
    // without copying.
    tblDepotLeft->setModel(component->model_left);
    tblDepotRight->setModel(component->model_right);
    for (QTableView* table : {tblDepotLeft, tblDepotRight}) {
        // Every row is one line: a fixed height from the font sizes rows "to their contents"
        // without measuring thousands of them.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    }
    component->set_window(this);
    connectSignals();
    // The choosers are still empty (index -1), so the fetch and compare buttons start disabled.
    update_ui();
    m_report = new ReportSelectorDialog(component, this);
    // The start dialog steps aside while the depot manager is open.
    connect(this, &DepotManagerDialog::dialogOpened, component, &ToolComponent::hideStartup);
    connect(this, &DepotManagerDialog::dialogClosed, component, &ToolComponent::showStartup);
}

DepotManagerDialog::~DepotManagerDialog() = default;

void DepotManagerDialog::connectSignals() {
    DepotManagerComponent* c = m_component;
    connect(this, &QDialog::finished, this, &DepotManagerDialog::dialogClosed);
    // An invalid progress value puts the splash into an open-ended wait; a number is passed on as
    // its progress.
    connect(c, &ToolComponent::dataAboutToBeAquired, this, [this](const QVariant& progress) {
        if (progress.isValid())
            m_splash->setProgress(progress.toDouble());
        else
            m_splash->setProgress(std::nullopt);
        // The jobs run synchronously: let the overlay paint before one starts.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Columns are measured over every row, so only when the tables' contents change.
    connect(c, &ToolComponent::dataAquired, this, [this] {
        resizeTables();
        update_ui();
        m_splash->close();
    });
    // A full rebuild: refilling the choosers also clears both tables, then columns and buttons
    // follow the new contents.
    connect(c, &DepotManagerComponent::modelDataUpdated, this, [this] {
        update_fields();
        resizeTables();
        update_ui();
    });
    connect(btnRefresh, &QPushButton::clicked, this, &DepotManagerDialog::refresh);
    connect(btnCompare, &QPushButton::clicked, this, &DepotManagerDialog::compare_sides);
    connect(btnShowLog, &QPushButton::clicked, this, [this] {
        if (!m_component->show_log())
            logger().debug(QStringLiteral("Main window action not available: actionShowLog"));
    });
    connect(btnReport, &QPushButton::clicked, this, [this] { m_report->show_(); });
    connect(btnInstall, &QPushButton::clicked, c, &DepotManagerComponent::install);
    connect(btnUninstall, &QPushButton::clicked, this, &DepotManagerDialog::remove_delegate);
    connect(btnUpload, &QPushButton::clicked, this, [this] {
        if (!m_component->upload())
            logger().debug(QStringLiteral("Main window action not available: actionUpload"));
    });
    connect(btnUnregister, &QPushButton::clicked, c, &DepotManagerComponent::unregister_depot);
    connect(btnSetRights, &QPushButton::clicked, c, &DepotManagerComponent::set_rights);
    connect(btnRunProdUpdater, &QPushButton::clicked, c, &DepotManagerComponent::run_product_updater);
    connect(btnOnlineCheck, &QPushButton::clicked, c, &DepotManagerComponent::onlinecheck);
    connect(btnReboot, &QPushButton::clicked, c, &DepotManagerComponent::reboot_depot);
    connect(btnPoweroff, &QPushButton::clicked, c, &DepotManagerComponent::poweroff_depot);
    connect(btnGenMD5, &QPushButton::clicked, this, &DepotManagerDialog::generate_md5);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (!m_help)
            m_help = web_parts().createHelp(HLP_FILE(), HLP_PREFIX, this);
        m_help->showHelp(HLP_DST_DEPOTM, false);
    });
    connect(btnFetchRepoLeft, &QPushButton::clicked, this,
            [this] { switch_content(LEFT, DepotManagerComponent::Origin::FetchButton); });
    connect(btnFetchRepoRight, &QPushButton::clicked, this,
            [this] { switch_content(RIGHT, DepotManagerComponent::Origin::FetchButton); });
    connect(tblDepotLeft, &QTableView::clicked, this, [this] { set_active_side(LEFT); });
    connect(tblDepotRight, &QTableView::clicked, this, [this] { set_active_side(RIGHT); });
    // The chooser connections come last, once every other handler is in place.
    connectCombos(true);
}

// Existing connections are always dropped first, so calling this twice with true never doubles the
// handlers; with false the choosers stay cut off from switch_content.
void DepotManagerDialog::connectCombos(bool connected) {
    for (const auto& c : qAsConst(m_comboConnections))
        disconnect(c);
    m_comboConnections.clear();
    if (!connected)
        return;
    for (const QString& side : {LEFT, RIGHT}) {
        // A chooser change both switches that side's content and makes it the active side, so the
        // actions follow the depot chosen last.
        m_comboConnections << connect(combo_of(side), &QComboBox::currentTextChanged, this, [this, side] {
            switch_content(side, DepotManagerComponent::Origin::Combo);
            set_active_side(side);
        });
    }
}

void DepotManagerDialog::show_() {
    logger().debug(QStringLiteral("Open depot manager"));
    emit dialogOpened();
    show();
    // Equal weights: the splitter shares its width 50 : 50 whatever its size is now.
    splitter->setSizes({10000, 10000});
    // With resetgui left on, update_data emits modelDataUpdated; dataAquired is then emitted by
    // hand so the splash closes and columns resize even when nothing had to be loaded.
    m_component->update_data();
    emit m_component->dataAquired();
    // Both sides start without a depot; if a chooser still had one, the change reaches
    // switch_content through its connection and clears that side.
    for (const QString& side : {LEFT, RIGHT})
        combo_of(side)->setCurrentIndex(-1);
    resizeTables();
    raise();
    activateWindow();
}

void DepotManagerDialog::refresh() {
    // refresh=true reloads the depot cache and the product list and resets both sides, even when
    // they were already loaded.
    m_component->update_data(true, true);
    emit m_component->dataAquired();
}

void DepotManagerDialog::update_fields() {
    // Cut while rebuilding: clear and addItems change the current text, and each change would
    // otherwise run switch_content with a passing depot.
    connectCombos(false);
    const QStringList entries = m_component->depot_entries();
    for (const QString& side : {LEFT, RIGHT}) {
        QComboBox* combo = combo_of(side);
        combo->clear();
        combo->addItems(entries);
        combo->setCurrentIndex(-1);
    }
    // No selection on either side: both tables are cleared.
    for (const QString& side : {LEFT, RIGHT})
        m_component->switch_content(QString(), side, DepotManagerComponent::Origin::Combo);
    connectCombos(true);
}

QString DepotManagerDialog::depot_of(const QString& side) const {
    // The chooser text is "id (description)", so "dep1 (main depot)" gives "dep1"; with no
    // selection the text is empty and so is the depot.
    return combo_of(side)->currentText().section(QLatin1Char(' '), 0, 0);
}

// Any side name other than LEFT maps to the right-hand widgets.
QTableView* DepotManagerDialog::table_of(const QString& side) const {
    return side == LEFT ? tblDepotLeft : tblDepotRight;
}
QComboBox* DepotManagerDialog::combo_of(const QString& side) const {
    return side == LEFT ? cmbDepotLeft : cmbDepotRight;
}
QPushButton* DepotManagerDialog::fetch_of(const QString& side) const {
    return side == LEFT ? btnFetchRepoLeft : btnFetchRepoRight;
}

void DepotManagerDialog::switch_content(const QString& side, DepotManagerComponent::Origin origin) {
    m_component->switch_content(depot_of(side), side, origin);
}

void DepotManagerDialog::compare_sides() {
    // Comparing needs a depot on both sides; each press toggles the mode and compare_leftright
    // refills both tables, reduced or complete.
    if (cmbDepotLeft->currentIndex() < 0 || cmbDepotRight->currentIndex() < 0)
        return;
    m_component->_compare = !m_component->_compare;
    m_component->compare_leftright();
}

void DepotManagerDialog::set_active_side(const QString& side) {
    m_component->_active_side = side;
    update_ui();
}

void DepotManagerDialog::decorate_button(QPushButton* button, const QString& state) {
    // The style sheet selects on the dispState property; unpolish and polish are needed because Qt
    // does not re-apply property selectors when the property alone changes.
    button->setProperty("dispState", state);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void DepotManagerDialog::resizeTables() {
    for (QTableView* table : {tblDepotLeft, tblDepotRight}) {
        // Every column as wide as its widest cell; the table scrolls sideways when they do not
        // all fit (a stretched last column would squeeze the checksums and error texts).
        table->horizontalHeader()->setStretchLastSection(false);
        table->resizeColumnsToContents();
        // Qt measures a sample of the rows only: the widest text of each column, found by the
        // font's advance over all rows, gets the delegate's exact width as well.
        const QAbstractItemModel* model = table->model();
        const QFontMetrics metrics(table->font());
        for (int c = 0; c < model->columnCount(); ++c) {
            // Both stay -1 on a table without rows, and the column is then skipped.
            int widestRow = -1, widest = -1;
            for (int r = 0; r < model->rowCount(); ++r) {
                // Font advance is cheap enough for every row; only the one widest row per column
                // is then measured by the delegate.
                const int w = metrics.horizontalAdvance(model->index(r, c).data().toString());
                if (w > widest) {
                    widest = w;
                    widestRow = r;
                }
            }
            if (widestRow < 0)
                continue;
            const int hint =
                table->sizeHintForIndex(model->index(widestRow, c)).width() + (table->showGrid() ? 1 : 0);
            // Only ever widens: the width from resizeColumnsToContents, which also covers the
            // header text, is never reduced.
            if (hint > table->horizontalHeader()->sectionSize(c))
                table->horizontalHeader()->resizeSection(c, hint);
        }
    }
}

void DepotManagerDialog::update_ui() {
    const DepotManagerComponent* c = m_component;
    const bool left = cmbDepotLeft->currentIndex() >= 0;
    const bool right = cmbDepotRight->currentIndex() >= 0;
    btnFetchRepoLeft->setEnabled(left);
    btnFetchRepoRight->setEnabled(right);
    btnCompare->setEnabled(left && right);

    // Actions need a depot on the active side; a side that was clicked but has no depot chosen
    // counts as none.
    const bool active = !c->active_depot().isEmpty();
    const bool compare = c->_compare;
    const bool repo = active && c->side_type(c->_active_side) == REPO;
    // While comparing, install, uninstall and upload are off; the checks, unregistering and
    // shutdown need only an active depot.
    for (QPushButton* b : {btnInstall, btnUninstall, btnUpload})
        b->setEnabled(active && !compare);
    for (QPushButton* b : {btnUnregister, btnOnlineCheck, btnPoweroff, btnReboot})
        b->setEnabled(active);
    // Rights, product updater and checksums work on a repository only, and not while comparing.
    for (QPushButton* b : {btnSetRights, btnRunProdUpdater, btnGenMD5})
        b->setEnabled(repo && !compare);
    // The same button deletes from a repository and uninstalls from a depot; remove_delegate
    // chooses by the active side's type.
    btnUninstall->setText(repo ? QCoreApplication::translate("DepotManagerDialog", "&Delete")
                               : QCoreApplication::translate("DepotManagerDialog", "&Uninstall"));

    decorate_button(btnCompare, compare ? QStringLiteral("green") : QString());
    for (const QString& side : {LEFT, RIGHT}) {
        const bool showsRepo = c->side_type(side) == REPO;
        // The fetch button names the content it would switch to: a side showing its repository
        // offers to go back to depot content.
        decorate_button(fetch_of(side), showsRepo ? QStringLiteral("blue") : QString());
        fetch_of(side)->setText(
            showsRepo ? QCoreApplication::translate("DepotManagerDialog", "Fetch DEPOT content")
                      : QCoreApplication::translate("DepotManagerDialog", "Fetch REPO content"));
    }
}

QModelIndexList DepotManagerDialog::selectedRows() const {
    const QString side = m_component->_active_side;
    // No active side means no selection to act on.
    if (side.isEmpty())
        return {};
    QModelIndexList rows = table_of(side)->selectionModel()->selectedRows();
    // The selection model lists rows in the order they were selected; sorting puts them in table
    // order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return rows;
}

void DepotManagerDialog::remove_delegate() {
    m_component->remove_delegate(selectedRows());
}

void DepotManagerDialog::generate_md5() {
    // Guards the call as well when the button's enabled state is stale.
    if (m_component->side_type(m_component->_active_side) != REPO)
        return;
    m_component->generate_md5(m_component->stems_of(selectedRows()));
}

void DepotManagerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through close(), so the close event runs as with the window's own close
        // button.
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DepotManagerDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

void DepotManagerDialog::retranslateUi() {
    Ui::DepotManagerDialog::retranslateUi(this);
}

void DepotManagerDialog::retranslateMsg() {
    // The splash text is set in code, not in the ui file, so retranslateUi does not cover it.
    m_splash->set_message(QCoreApplication::translate("DepotManagerDialog", "Please wait..."));
    resizeTables(); // the headers' texts changed
    update_ui();
}

} // namespace kyt
