#include "deployagentcomponent.h"

#include "deployagentdialog.h"

#include <QAction>
#include <QWidget>

namespace kyt {

DeployAgentComponent::DeployAgentComponent(ComponentHost* host)
    : ToolComponent(host) {
    m_dialog = new DeployAgentDialog(this, host->mainWindow());
    set_ui(m_dialog);
    connect(m_dialog, &ToolDialog::dialogOpened, this, &ToolComponent::hideStartup);
    connect(m_dialog, &ToolDialog::dialogClosed, this, &ToolComponent::showStartup);
    connect(m_dialog, &DeployAgentDialog::showLogRequested, this, [this] {
        // The main window's own action, so the log window behaves as from the menu.
        if (QWidget* window = this->host()->mainWindow()) {
            if (auto* action = window->findChild<QAction*>(QStringLiteral("actionShowLog")))
                action->trigger();
        }
    });
}

DeployAgentComponent::~DeployAgentComponent() {
    delete m_dialog;
}

void DeployAgentComponent::start_deploy(const QStringList& destinations, const DeployOptions& options) {
    const std::optional<QString> server = parentController()->query_depot(false, m_dialog, false);
    if (!server)
        return;
    parentController()->do_deploy(destinations, options, *server);
}

} // namespace kyt
