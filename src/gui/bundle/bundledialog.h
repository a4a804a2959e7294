// The window of the bundle creator: the server's products to choose from.
#pragma once

#include "tooldialog.h"
#include "ui_bundle.h"

namespace kyt {

class BundleComponent;

class BundleDialog : public ToolDialog, public Ui::BundleDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.bundle.BundleDialog")

    BundleDialog(BundleComponent* component, QWidget* parent);

    BundleComponent* component() const { return m_component; }

    void show_();
    void update_ui();
    void create();
    void assign_model();
    void resizeTable();

protected:
    void reject() override;
    void retranslateUi() override { Ui::BundleDialog::retranslateUi(this); }

private:
    BundleComponent* m_component;
};

} // namespace kyt
