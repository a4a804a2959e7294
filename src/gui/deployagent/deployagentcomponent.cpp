/*
 * Runs the agent deployment on a server chosen through the host's depot question, passing
 * destinations and options unchanged to do_deploy.
 */
#include "deployagentcomponent.h"

namespace kyt {

DeployAgentComponent::DeployAgentComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {}

void DeployAgentComponent::start_deploy(const QStringList& destinations, const DeployOptions& options) {
    const std::optional<QString> server = host()->ask_depot(false, window(), false);
    if (!server)
        return;
    do_deploy(destinations, options, *server);
}

} // namespace kyt
