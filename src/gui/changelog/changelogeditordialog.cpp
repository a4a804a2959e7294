/*
 * Windows of the changelog editor. The base dialog keeps a QDataWidgetMapper on the component's
 * model and routes every way of closing (Escape, close button, window manager) through
 * requestClose. That submits the fields and lets the component write back; the window closes only
 * when the component emits closeAccepted. create picks the extended dialog (entry table plus
 * status, urgency and detail fields for the selected row) or the small one (one text mapped to the
 * model's single item).
 */
#include "changelogeditordialog.h"

#include "changelog.h"
#include "changelogeditorcomponent.h"
#include "constants.h"
#include "webparts.h"

#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTextEdit>

namespace kyt {

// ---- ChangelogEditorDialog ---------------------------------------------------------------------

ChangelogEditorDialog::ChangelogEditorDialog(ChangelogEditorComponent* component, QWidget* mainWindow)
    : QDialog(mainWindow)
    , m_component(component) {
    // Minimise and maximise, no close button: the editor closes through its own button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    setEventOwner(component);
    // The component parents its error message on this window.
    component->set_window(this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setObjectName(QStringLiteral("datamapper"));
    m_mapper->setItemDelegate(new PlainTextDelegate(m_mapper));
    m_mapper->setModel(component->model());
    // Makes apply_edits see text still sitting in the fields.
    connect(component, &ChangelogEditorComponent::pendingEditsWanted, m_mapper, &QDataWidgetMapper::submit);
    // allowClose comes before close(); closeEvent lets a close through without asking the
    // component only when m_closeAllowed is set.
    connect(component, &ChangelogEditorComponent::closeAccepted, this, [this] {
        allowClose();
        close();
    });
}

ChangelogEditorDialog::~ChangelogEditorDialog() = default;

// The window follows the component's style: table form for extended, one text otherwise.
ChangelogEditorDialog* ChangelogEditorDialog::create(ChangelogEditorComponent* component,
                                                     QWidget* mainWindow) {
    if (component->extended())
        return new ChangelogEditorDialogExtended(component, mainWindow);
    return new ChangelogEditorDialogSmall(component, mainWindow);
}

// Submitting first puts typed but unsubmitted text into the model before the component checks for
// changes.
void ChangelogEditorDialog::requestClose() {
    m_mapper->submit();
    if (m_component)
        m_component->close_dialog();
}

void ChangelogEditorDialog::showHelp(const QString& page) {
    // Created on first use: the viewer's window is only built when someone asks for help.
    if (!m_help)
        m_help = web_parts().createHelp(HLP_FILE(), HLP_PREFIX, this);
    m_help->showHelp(page, false);
}

// QDialog's default handling of Escape rejects the dialog, skipping the write-back; here Escape
// takes the close-button path.
void ChangelogEditorDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        logger().debug(QStringLiteral("Escape key pressed"));
        requestClose();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ChangelogEditorDialog::closeEvent(QCloseEvent* event) {
    if (!m_closeAllowed && m_component) {
        // A close from the window manager takes the same road as the close button; the
        // component's own close() is swallowed while this one runs, so this event decides.
        requestClose();
        // The component refused, for example over a rejected entry, so the window stays open with
        // everything typed.
        if (!m_closeAllowed) {
            event->ignore();
            return;
        }
    }
    // Reset so that the next close is again checked by the component.
    m_closeAllowed = false;
    QDialog::closeEvent(event);
}

void ChangelogEditorDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

// ---- ChangelogEditorDialogExtended -------------------------------------------------------------

ChangelogEditorDialogExtended::ChangelogEditorDialogExtended(ChangelogEditorComponent* component,
                                                             QWidget* mainWindow)
    : ChangelogEditorDialog(component, mainWindow) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    editDetail->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmbStatus->addItems(CHLOG_STATI);
    // Items carry the block marker prefix, matching the urgency cell text that add_entry writes,
    // so the mapper can show the cell in the combo box.
    const QString marker = changelog_block_marker();
    for (const QString& urgency : CHLOG_URGENCIES)
        cmbUrgency->addItem(marker + urgency);
    splitterChlog->setStretchFactor(0, 1);
    splitterChlog->setStretchFactor(1, 1);

    tblEntries->setModel(component->model());
    // Details are edited in editDetail, so the table hides that column.
    tblEntries->setColumnHidden(ChangelogEditorComponent::ColDetails, true);
    m_mapper->addMapping(cmbStatus, ChangelogEditorComponent::ColStatus);
    m_mapper->addMapping(cmbUrgency, ChangelogEditorComponent::ColUrgency);
    m_mapper->addMapping(editDetail, ChangelogEditorComponent::ColDetails);
    // Fields start on row 0.
    m_mapper->toFirst();

    // In this order: the fields go into the row they were showing, then show the new row.
    connect(tblEntries->selectionModel(), &QItemSelectionModel::selectionChanged, m_mapper,
            &QDataWidgetMapper::submit);
    connect(tblEntries->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { update_fields(selected); });
    // After the component replaces all rows, mapper, selection and columns are set up again.
    connect(component, &ChangelogEditorComponent::modelDataUpdated, this,
            &ChangelogEditorDialogExtended::reset_datamapper_and_display);
    connect(btnAdd, &QPushButton::clicked, this, &ChangelogEditorDialogExtended::addEntry);
    connect(btnDelete, &QPushButton::clicked, this, &ChangelogEditorDialogExtended::removeEntry);
    connect(btnSubmit, &QPushButton::clicked, m_mapper, &QDataWidgetMapper::submit);
    // Submitting can change texts, so columns are refitted after it.
    connect(btnSubmit, &QPushButton::clicked, this, &ChangelogEditorDialogExtended::fitColumns);
    connect(btnClose, &QPushButton::clicked, this, &ChangelogEditorDialogExtended::requestClose);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_CHLOGEXT); });
    // A rejected entry is shown, so that it can be corrected right away.
    connect(component, &ChangelogEditorComponent::entryRejected, this,
            &ChangelogEditorDialogExtended::selectRow);
    reset_datamapper_and_display();
}

void ChangelogEditorDialogExtended::retranslateUi() {
    Ui::ChangelogEditorDialogExtended::retranslateUi(this);
}

// With no rows, selectRow does nothing and update_fields falls back to toFirst with an empty
// selection.
void ChangelogEditorDialogExtended::reset_datamapper_and_display() {
    m_mapper->toFirst();
    tblEntries->setColumnHidden(ChangelogEditorComponent::ColDetails, true);
    selectRow(0);
    update_fields(tblEntries->selectionModel()->selection());
    fitColumns();
}

void ChangelogEditorDialogExtended::fitColumns() {
    // Every column as wide as its texts; the last visible one fills the rest of the width.
    tblEntries->resizeRowsToContents();
    // Columns 0 to 2 only; urgency is the last visible column and stretches.
    for (int column = 0; column < ChangelogEditorComponent::ColUrgency; ++column)
        tblEntries->resizeColumnToContents(column);
    QHeaderView* header = tblEntries->horizontalHeader();
    // Turning the stretch off and on makes the header apply it again after the resizes; setting
    // true alone when already true changes nothing.
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

void ChangelogEditorDialogExtended::update_fields(const QItemSelection& selected) {
    const QModelIndexList indexes = selected.indexes();
    // With nothing selected the fields go back to row 0 and the header label keeps its text.
    if (indexes.isEmpty()) {
        m_mapper->toFirst();
        return;
    }
    const int row = indexes.first().row();
    m_mapper->setCurrentIndex(row);
    const QAbstractItemModel* model = m_mapper->model();
    // Header label is "product id version" of the shown row.
    lblHeader->setText(model->index(row, ChangelogEditorComponent::ColProductId).data().toString() +
                       QLatin1Char(' ') +
                       model->index(row, ChangelogEditorComponent::ColVersion).data().toString());
}

// Prefers fully selected rows, else the row of any selected cell; -1 without a selection, which
// remove_entry treats as nothing to remove.
int ChangelogEditorDialogExtended::selectedRow() const {
    const QItemSelectionModel* selection = tblEntries->selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return selection->selectedIndexes().first().row();
}

void ChangelogEditorDialogExtended::selectRow(int row) {
    const QAbstractItemModel* model = tblEntries->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Selecting the whole row fires selectionChanged, which submits the fields to the old row and
    // shows the new one.
    tblEntries->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
}

void ChangelogEditorDialogExtended::addEntry() {
    // Fields go into their row before the insert shifts the rows down.
    m_mapper->submit();
    if (!m_component)
        return;
    m_component->add_entry();
    // The new entry is inserted at the top, so row 0 is selected to show it.
    selectRow(0);
    fitColumns();
}

void ChangelogEditorDialogExtended::removeEntry() {
    if (!m_component)
        return;
    const int row = selectedRow();
    const int before = m_mapper->model()->rowCount();
    m_component->remove_entry(row);
    const int count = m_mapper->model()->rowCount();
    // Counts are compared because remove_entry may refuse the last entry or ignore -1. Example: 3
    // rows, row 2 removed, count 2, row 1 selected.
    if (count != before)
        selectRow(qMin(row, count - 1));
}

// ---- ChangelogEditorDialogSmall ----------------------------------------------------------------

ChangelogEditorDialogSmall::ChangelogEditorDialogSmall(ChangelogEditorComponent* component,
                                                       QWidget* mainWindow)
    : ChangelogEditorDialog(component, mainWindow) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    editChangelog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The simple style has one item, row 0 column 0, holding the whole changelog text.
    m_mapper->addMapping(editChangelog, 0);
    m_mapper->toFirst();
    connect(btnClose, &QPushButton::clicked, this, &ChangelogEditorDialogSmall::requestClose);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_CHLOGSIMPLE); });
}

void ChangelogEditorDialogSmall::retranslateUi() {
    Ui::ChangelogEditorDialogSmall::retranslateUi(this);
}

} // namespace kyt
