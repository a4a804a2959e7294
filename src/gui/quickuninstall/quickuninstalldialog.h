// The window of the quick uninstall: the server's products, refresh and uninstall.
#pragma once

#include "tooldialog.h"
#include "ui_quickuninstall.h"

namespace kyt {

class QuickUninstallComponent;

class UninstallDialog : public ToolDialog, public Ui::UninstallDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.quickuninstall.UninstallDialog")

    UninstallDialog(QuickUninstallComponent* component, QWidget* parent);

    QuickUninstallComponent* component() const { return m_component; }

    void show_();
    void update_ui(bool force = false);
    void uninstall();
    void assign_model();
    void resizeTable();

protected:
    // Escape and the window's close button: the start dialog comes back.
    void reject() override;
    void retranslateUi() override { Ui::UninstallDialog::retranslateUi(this); }

private:
    QuickUninstallComponent* m_component;
};

} // namespace kyt
