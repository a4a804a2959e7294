// Thin layer over the Windows-only facilities (drive letters, network drive mapping,
// folder listing of UNC shares, installer databases). Other systems get a layer whose
// calls fail; tests install a stand-in.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

struct DriveResult {
    int code = 0;    // 0 on success, the system's error code otherwise
    QString message; // the system's message text
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual QString name() const; // "linux", "darwin", "win32"
    virtual std::optional<QStringList> subdirectories(const QString& folder) const;
    virtual std::optional<QString> msiProperty(const QString& msiPath, const QString& property) const;
    // Drive letters ("D:", ...) that are neither in use nor remembered as network connections.
    virtual QStringList availableDriveLetters() const;
    virtual DriveResult mapDrive(const QString& drive, const QString& share, const QString& user,
                                 const QString& password);
    virtual DriveResult unMapDrive(const QString& drive);
};

// The layer in use; setPlatform() replaces it (tests), nullptr restores the real one.
Platform& platform();
void setPlatform(Platform* replacement);

} // namespace kyt
