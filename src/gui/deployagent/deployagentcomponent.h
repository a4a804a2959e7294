// Client agent deployment: a chosen server runs its deploy tool for every named Windows
// machine, with the administrator account, pre-action and post-action given.
#pragma once

#include "toolcomponent.h"

#include <QPointer>

namespace kyt {

class DeployAgentDialog;

class DeployAgentComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.deployagent.DeployAgentComponent")

    explicit DeployAgentComponent(ComponentHost* host);
    ~DeployAgentComponent() override;

    DeployAgentDialog* dialog() const { return m_dialog; }

    // Asks for the server and runs the deployment there; nothing runs when the question is cancelled.
    void start_deploy(const QStringList& destinations, const DeployOptions& options);
    void retranslateMsg() override {}

private:
    QPointer<DeployAgentDialog> m_dialog;
};

} // namespace kyt
