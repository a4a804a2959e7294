/*
 * Shows the locked products of the component's table model and lets the user refresh or unlock
 * them. Opening the dialog loads the table, reusing any remembered depot. Refresh forces a new
 * depot question. Closing, by any way that ends in reject, resets the component so the depot is
 * forgotten.
 */
#include "lockedproductsdialog.h"

#include "constants.h"
#include "lockedproductscomponent.h"

#include <QCoreApplication>

namespace kyt {

LockedProductsDialog::LockedProductsDialog(LockedProductsComponent* component, QWidget* parent)
    : ToolDialog(parent)
    , m_component(component) {
    setupUi(this);
    setEventOwner(component);
    // The component's questions and message boxes then use this dialog as their parent.
    component->set_window(this);
    assign_model();
    connect(this, &ToolDialog::dialogOpened, this, [this] {
        m_component->hideStartup();
        update_ui();
    });
    // Closed: the depot is forgotten.
    connect(this, &ToolDialog::dialogClosed, component, [component] {
        component->showStartup();
        component->reset();
    });
    // Forced, so refreshing always asks for the depot again.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { update_ui(true); });
    connect(btnUnlock, &QPushButton::clicked, this, &LockedProductsDialog::unlock);
    connect(btnClose, &QPushButton::clicked, this, &LockedProductsDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_UNLOCK); });
}

void LockedProductsDialog::show_() {
    logger().debug(QStringLiteral("Open unlocked products dialog"));
    open_();
}

void LockedProductsDialog::update_ui(bool force) {
    // The splash stays up while the data loads. The title is set afterwards because the load may
    // have changed the depot.
    splash()->show_();
    m_component->update_model_data(force);
    updateTitle();
    resizeTable();
    splash()->close();
}

void LockedProductsDialog::updateTitle() {
    const std::optional<QString> depot = m_component->selected_depot();
    if (depot)
        setWindowTitle(QCoreApplication::translate("LockedProductsDialog", "Locked products") +
                       QCoreApplication::translate("LockedProductsDialog", " - Selected depot: ") + *depot);
    else
        setWindowTitle(QCoreApplication::translate("LockedProductsDialog", "Locked products") +
                       QCoreApplication::translate("LockedProductsDialog", " - No depot selected"));
}

void LockedProductsDialog::unlock() {
    QList<LockedProductsComponent::ProductOnDepot> pairs;
    if (tblProducts->selectionModel()) {
        // Column 0 holds the product id and column 2 the depot id, matching the component's header
        // order. Each pair is therefore (product, depot).
        for (const QModelIndex& index : tblProducts->selectionModel()->selectedRows(0))
            pairs << qMakePair(index.data().toString(), index.sibling(index.row(), 2).data().toString());
    }
    splash()->show_();
    m_component->unlock_selection(pairs);
    resizeTable();
    splash()->close();
}

void LockedProductsDialog::assign_model() {
    tblProducts->setModel(m_component->model_products);
}

void LockedProductsDialog::resizeTable() {
    fitTable(tblProducts);
}

void LockedProductsDialog::reject() {
    // dialogClosed is emitted after the dialog is hidden; the connected handler shows the startup
    // window again and resets the component.
    QDialog::reject();
    emit dialogClosed();
}

void LockedProductsDialog::retranslateUi() {
    Ui::LockedProductsDialog::retranslateUi(this);
    // The generated retranslation sets the form's own title, so the depot part is added back while
    // the dialog is shown.
    if (isVisible())
        updateTitle();
}

} // namespace kyt
