// Client agent deployment: a chosen server runs its deploy tool for every named Windows
// machine, with the administrator account, pre-action and post-action given.
#pragma once

#include "toolcomponent.h"

namespace kyt {

class DeployAgentComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.deployagent.DeployAgentComponent")

    explicit DeployAgentComponent(ToolHost* host, QObject* parent = nullptr);

    // Asks for the server and runs the deployment there; nothing runs when the question is cancelled.
    void start_deploy(const QStringList& destinations, const DeployOptions& options);
    void retranslateMsg() override {}
};

} // namespace kyt
