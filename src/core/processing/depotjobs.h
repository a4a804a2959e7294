// Depot maintenance: unlocking products, repository checksums and files, rights on the
// repository, the package updater, unregistering, reboot and power-off of a depot.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

namespace depotjobs {

// The file the unlocking pipeline writes the objects to and the update reads them from
// (named so in the command templates).
inline const QString kUpdateObjectsFile = QStringLiteral("/tmp/update_objects.json");

// The shell pipeline that writes the product's objects on depot, with "locked" set to
// false, to the update file of the server. The pipeline's exit status is that of the
// write: a failed read reports its own status on standard error as a line
// "kUnlockReadMarker <status>".
QString unlockCommand(const QString& product, const QString& depot);
inline const QString kUnlockReadMarker = QStringLiteral("kyt-unlock-read-status");
// The exit status reported by that line; nothing when the read did not fail.
std::optional<int> unlockReadFailure(const QString& errorOutput);

// A package stem ("<product>_<version>-<package version>") that the repository
// commands can expand safely: no blanks, no wildcards, no slashes.
bool isPackageStem(const QString& stem);

// "PACKETS=<the stems>; " followed by a repository command that loops over them.
QString packetsCommand(const QStringList& stems, const QString& command);

} // namespace depotjobs

} // namespace kyt
