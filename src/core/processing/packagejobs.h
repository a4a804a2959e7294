// The jobs that act on one package: build, install, uninstall, set rights, quick
// install, upload, quick uninstall and import.
#pragma once

#include "jobtypes.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace kyt {

class VeskProcessing;

namespace packagejobs {

// The depot-dependent command: the setting S when depot functions are off, the template
// T for NO_REPO, else T -d <depot>. arg and the depot stay one argument each, whatever
// characters they hold. Without the depot option the job's server is the depot.
QStringList depotCommand(const VeskProcessing& engine, const QString& templ, const QString& setting,
                         const JobOptions& options, const QString& arg);

// Sets the file rights below path on the server (sudo with the password on standard
// input, or as root when the setting age is not "True"). Returns the command's output.
// A password sudo refuses ends the job with RET_SSHCMDERR.
std::optional<QString> setRightsOn(VeskProcessing& engine, const QString& path, OpEnum action);

// True when the output of a sudo command shows that sudo refused to run it for want of
// the right password (wrong password, none given, none possible without a terminal).
bool sudoRefused(const QString& output);

// Folder and file on the server that an imported package file fileName goes to.
std::pair<QString, QString> importDestination(const QString& devDir, const QString& fileName, bool windows);

} // namespace packagejobs

} // namespace kyt
