/*
 * Shows the component's product model in a table and refreshes it behind the splash when the
 * window opens or on Refresh. Uninstall hands the selected product ids to the component after the
 * window has closed. Both uninstall and reject emit dialogClosed, so the start dialog comes back
 * either way.
 */
#include "quickuninstalldialog.h"

#include "constants.h"
#include "quickuninstallcomponent.h"

namespace kyt {

UninstallDialog::UninstallDialog(QuickUninstallComponent* component, QWidget* parent)
    : ToolDialog(parent)
    , m_component(component) {
    setupUi(this);
    setEventOwner(component);
    component->set_window(this);
    assign_model();
    connect(this, &ToolDialog::dialogOpened, this, [this] {
        m_component->hideStartup();
        update_ui();
    });
    connect(this, &ToolDialog::dialogClosed, component, &ToolComponent::showStartup);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { update_ui(true); });
    connect(btnUninstall, &QPushButton::clicked, this, &UninstallDialog::uninstall);
    connect(btnClose, &QPushButton::clicked, this, &UninstallDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_QUNINST); });
}

void UninstallDialog::show_() {
    logger().debug(QStringLiteral("Open quick uninstall dialog"));
    open_();
}

void UninstallDialog::update_ui(bool force) {
    splash()->show_();
    m_component->update_model_data(force);
    resizeTable();
    splash()->close();
}

void UninstallDialog::uninstall() {
    // The selection is read before done() closes the window. dialogClosed follows the uninstall,
    // so the start dialog returns only once the uninstall call is done.
    const QStringList prods = selectedTexts(tblProducts, 0);
    done(QDialog::Accepted);
    m_component->uninstall_selection(prods);
    emit dialogClosed();
}

void UninstallDialog::assign_model() {
    tblProducts->setModel(m_component->model_products);
}

void UninstallDialog::resizeTable() {
    fitTable(tblProducts);
}

void UninstallDialog::reject() {
    QDialog::reject();
    emit dialogClosed();
}

} // namespace kyt
