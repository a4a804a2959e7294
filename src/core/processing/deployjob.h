// Deployment of the client agent from the config server to Windows clients.
#pragma once

#include "jobtypes.h"

#include <QString>
#include <QStringList>

namespace kyt {

namespace deployjob {

// Where the deploy script is written on the server (readable only by the SSH user: it
// holds the administrator password) and the log of a deployment left running.
inline const QString kDeployScript = QStringLiteral("/tmp/deploy.sh");
inline const QString kDeployLog = QStringLiteral("/tmp/kyt-deploy.log");

// A line of the client list that names a client: an IPv4 address (four octets of 0 to
// 255) or a host name.
bool isClientAddressOrName(const QString& text);
// The client lines as the job deploys to them: trimmed, blank lines dropped, each client
// once (the first spelling), the lines that name no client apart.
struct ClientCheck {
    QStringList clients;
    QStringList skipped;    // no client name or address
    QStringList duplicates; // given before
};
ClientCheck checkClients(const QStringList& lines);

// The deploy tool's command line for options, without the client.
QString deployCommand(const DeployOptions& options);

// The script that deploys to every client in order (with the pre-action run through
// winexe first when there is one); empty for no clients.
QString deployScript(const QStringList& clients, const DeployOptions& options);

} // namespace deployjob

} // namespace kyt
