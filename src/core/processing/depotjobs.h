// Depot maintenance: unlocking products, repository checksums and files, rights on the
// repository, the package updater, unregistering, reboot and power-off of a depot.
#pragma once

#include <QString>
#include <QStringList>

namespace kyt {

namespace depotjobs {

// The file the unlocking pipeline writes the objects to and the update reads them from
// (named so in the command templates).
inline const QString kUpdateObjectsFile = QStringLiteral("/tmp/update_objects.json");

// The shell pipeline that writes the product's objects on depot, with "locked" set to
// false, to the update file of the server.
QString unlockCommand(const QString& product, const QString& depot);

// A package stem ("<product>_<version>-<package version>") that the repository
// commands can expand safely: no blanks, no wildcards, no slashes.
bool isPackageStem(const QString& stem);

// "PACKETS=<the stems>; " followed by a repository command that loops over them.
QString packetsCommand(const QStringList& stems, const QString& command);

} // namespace depotjobs

} // namespace kyt
