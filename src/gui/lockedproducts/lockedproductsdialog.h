// The window of the locked products: the locks of the chosen depot, refresh and unlock.
#pragma once

#include "tooldialog.h"
#include "ui_lockedproducts.h"

namespace kyt {

class LockedProductsComponent;

class LockedProductsDialog : public ToolDialog, public Ui::LockedProductsDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.lockedproducts.LockedProductsDialog")

    LockedProductsDialog(LockedProductsComponent* component, QWidget* parent);

    LockedProductsComponent* component() const { return m_component; }

    void show_();
    void update_ui(bool force = false);
    void unlock();
    void assign_model();
    void resizeTable();

protected:
    // Escape, the close button and the window's close button forget the depot.
    void reject() override;
    void retranslateUi() override;

private:
    void updateTitle();

    LockedProductsComponent* m_component;
};

} // namespace kyt
