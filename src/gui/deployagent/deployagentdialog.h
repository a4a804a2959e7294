// The window of the client agent deployment: destinations, administrator account, options,
// pre-action (the last ten are remembered) and post-action.
#pragma once

#include "tooldialog.h"
#include "ui_deployagent.h"

#include "processing/jobtypes.h"

namespace kyt {

class DeployAgentComponent;
class SpecialOptionButtonGroup;

class DeployAgentDialog : public ToolDialog, public Ui::DeployAgentDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.deployagent.DeployAgentDialog")

    // How many pre-actions the settings keep.
    static constexpr int MAX_PREDEPLOYCMDS = 10;

    DeployAgentDialog(DeployAgentComponent* component, QWidget* parent);

    DeployAgentComponent* component() const { return m_component; }

    void show_();
    void deploy();
    // The non-empty lines of the destination field in use, trimmed.
    QStringList destinationLines() const;
    // The clients deployed to: each client line once (host names in any case), no line that
    // names no host (digits and dots must be four octets up to 255); a single destination as
    // typed.
    QStringList destinations() const;
    DeployOptions options() const;
    // The pre-actions to keep: the combo box's entries in order, then the current text, each
    // once, the last ten of them.
    QStringList preActions() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void retranslateUi() override { Ui::DeployAgentDialog::retranslateUi(this); }

private:
    void storePreActions();

    DeployAgentComponent* m_component;
    SpecialOptionButtonGroup* m_destinationGroup;
};

} // namespace kyt
