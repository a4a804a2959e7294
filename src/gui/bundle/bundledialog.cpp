#include "bundledialog.h"

#include "bundlecomponent.h"
#include "constants.h"

namespace kyt {

BundleDialog::BundleDialog(BundleComponent* component, QWidget* parent)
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
    connect(btnCreate, &QPushButton::clicked, this, &BundleDialog::create);
    connect(btnCancel, &QPushButton::clicked, this, &BundleDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_BUNDLE); });
}

void BundleDialog::show_() {
    logger().debug(QStringLiteral("Open bundle creation dialog"));
    open_();
}

void BundleDialog::update_ui() {
    splash()->show_();
    m_component->update_model_data();
    resizeTable();
    splash()->close();
}

void BundleDialog::create() {
    const QStringList prods = selectedTexts(tblProducts, 0);
    done(QDialog::Accepted);
    m_component->create_bundle(prods);
    // Every way out ends like Cancel: with nothing created (nothing selected, No, a name not
    // given) the start dialog comes back; a created bundle is the open project.
    emit dialogClosed();
}

void BundleDialog::assign_model() {
    tblProducts->setModel(m_component->model_products);
}

void BundleDialog::resizeTable() {
    fitTable(tblProducts);
}

void BundleDialog::reject() {
    QDialog::reject();
    emit dialogClosed();
}

} // namespace kyt
