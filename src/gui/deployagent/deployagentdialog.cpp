/*
 * Drives the client agent deployment window: it collects the destinations from the single-line or
 * the multi-line field, the account, the flags, the pre-action and the post-action, and hands them
 * to its component, which asks for the server and starts the job. Opening the window hides the
 * start dialog and closing it shows the start dialog again, after the pre-action list has been
 * written to the settings.
 */
#include "deployagentdialog.h"

#include "confighandler.h"
#include "constants.h"
#include "deployagentcomponent.h"
#include "processing/deployjob.h"

#include <QCloseEvent>

namespace kyt {

DeployAgentDialog::DeployAgentDialog(DeployAgentComponent* component, QWidget* parent)
    : ToolDialog(parent)
    , m_component(component) {
    setupUi(this);
    setEventOwner(component);
    component->set_window(this);
    // The group is set from the multi-destination checkbox now and again on every click, so the
    // group and the checkbox never disagree about which destination field is in use.
    m_destinationGroup =
        new SpecialOptionButtonGroup(chkDeployToMulti, nullptr, {inpDestMulti}, {inpDestSingle}, this);
    m_destinationGroup->setChecked(chkDeployToMulti->isChecked());
    connect(chkDeployToMulti, &QCheckBox::clicked, this,
            [this] { m_destinationGroup->setChecked(chkDeployToMulti->isChecked()); });
    // This runs for every way the dialog finishes, so the pre-actions are stored before the start
    // dialog comes back.
    connect(this, &QDialog::finished, this, [this] {
        storePreActions();
        emit dialogClosed();
    });
    connect(this, &ToolDialog::dialogOpened, component, &ToolComponent::hideStartup);
    connect(this, &ToolDialog::dialogClosed, component, &ToolComponent::showStartup);
    // The main window's own log window, as from its menu.
    connect(btnShowLog, &QPushButton::clicked, component, &ToolComponent::show_log);
    connect(btnDeploy, &QPushButton::clicked, this, &DeployAgentDialog::deploy);
    connect(btnClose, &QPushButton::clicked, this, &DeployAgentDialog::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_DEPLOY); });
}

void DeployAgentDialog::show_() {
    logger().debug(QStringLiteral("Open deploy agent dialog"));
    emit dialogOpened();
    // The list is refilled on each opening: first an empty entry, so that no pre-action is the
    // default, then the stored commands.
    cmbPreExec->clear();
    cmbPreExec->addItem(QString());
    cmbPreExec->addItems(ConfigHandler::cfg()->predeploycmds());
    show();
    raise();
    activateWindow();
}

QStringList DeployAgentDialog::destinationLines() const {
    QStringList out;
    if (chkDeployToMulti->isChecked()) {
        // Blank and whitespace-only lines are dropped, and trimming also removes a trailing
        // carriage return.
        for (const QString& raw : inpDestMulti->toPlainText().split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (!line.isEmpty())
                out << line;
        }
    } else {
        const QString single = inpDestSingle->text().trimmed();
        if (!single.isEmpty())
            out << single;
    }
    return out;
}

QStringList DeployAgentDialog::destinations() const {
    // A single destination is not checked, so it goes out as typed.
    if (!chkDeployToMulti->isChecked())
        return destinationLines();
    // The whole line: an address found inside "x 10.1.2.3" is no destination, nor 10.1.2.300.
    return deployjob::checkClients(destinationLines()).clients;
}

DeployOptions DeployAgentDialog::options() const {
    DeployOptions o;
    o.pre_action = cmbPreExec->currentText().trimmed();
    o.user = inpUser->text().trimmed();
    o.pass = inpPass->text().trimmed();
    o.usefqdn = chkUseFQDN->isChecked();
    o.ignoreping = chkIgnorePing->isChecked();
    o.skipexisting = chkSkipExisting->isChecked();
    // When none of the three post-action buttons is checked, post_action is left unset.
    if (rdStartVeskclientd->isChecked())
        o.post_action = QStringLiteral("startclient");
    else if (rdReboot->isChecked())
        o.post_action = QStringLiteral("reboot");
    else if (rdShutdown->isChecked())
        o.post_action = QStringLiteral("shutdown");
    o.proceed = chkProceed->isChecked();
    return o;
}

void DeployAgentDialog::deploy() {
    logger().debug(QStringLiteral("Deploy client agent"));
    // The job gets every line: it deploys each client once and lists the lines it skipped in
    // its result.
    const QStringList lines = destinationLines();
    if (lines.isEmpty()) {
        logger().info(QStringLiteral("No destination."));
        return;
    }
    // Here dest only feeds the log line; the component is given the raw lines.
    const QStringList dest = destinations();
    // The splash stays up while start_deploy runs, including its server question, and is closed
    // once that call returns.
    splash()->show_();
    QStringList quoted;
    for (const QString& d : dest)
        quoted << QLatin1Char('\'') + d + QLatin1Char('\'');
    logger().info(QStringLiteral("Possible destinations: [") + quoted.join(QStringLiteral(", ")) +
                  QLatin1Char(']'));
    m_component->start_deploy(lines, options());
    splash()->close();
}

QStringList DeployAgentDialog::preActions() const {
    QStringList kept;
    for (int i = 0; i < cmbPreExec->count(); ++i) {
        const QString entry = cmbPreExec->itemText(i).trimmed();
        // Entries are compared after trimming, so " ls" and "ls" count once and the first of them
        // keeps its place; with entries "", "ls", "dir" and current text "ping" the result is ls,
        // dir, ping.
        if (!entry.isEmpty() && !kept.contains(entry))
            kept << entry;
    }
    const QString current = cmbPreExec->currentText().trimmed();
    if (!current.isEmpty() && !kept.contains(current))
        kept << current;
    // The oldest entries are dropped first: with ten kept and a new current text, the first entry
    // goes.
    while (kept.size() > MAX_PREDEPLOYCMDS)
        kept.removeFirst();
    return kept;
}

void DeployAgentDialog::storePreActions() {
    // Written only when the list changed: opening and closing the window leaves the settings
    // file as it was.
    const QStringList commands = preActions();
    if (commands != ConfigHandler::cfg()->predeploycmds())
        ConfigHandler::cfg()->set_predeploycmds(commands);
}

void DeployAgentDialog::closeEvent(QCloseEvent* event) {
    logger().debug(QStringLiteral("Closing dialog"));
    ToolDialog::closeEvent(event);
}

} // namespace kyt
