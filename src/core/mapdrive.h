// Thin layer over the Windows-only facilities: drive letters and network drive mapping,
// folder listing of UNC shares, installer databases, the console window, code signatures
// and detached program starts. Other systems get a layer whose calls fail or do nothing;
// tests install a stand-in.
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
    // The Value of the row of the installer database's Property table named property; absent
    // when the database cannot be read or has no such row.
    virtual std::optional<QString> msiProperty(const QString& msiPath, const QString& property) const;

    // Bit mask of the drives in use (bit 0 is A, bit 25 is Z); 0 on other systems.
    virtual quint32 logicalDrives() const;
    // Names of the network connections remembered in the user's profile (subkeys of
    // HKEY_CURRENT_USER\Network, normally drive letters); empty when the key cannot be read.
    virtual QStringList rememberedConnections() const;
    // Drive letters ("D", ...) that are neither in use nor remembered as network connections,
    // upper case in alphabetical order; empty on other systems.
    virtual QStringList availableDriveLetters() const;
    // The letters of A..Z whose bit is clear once the remembered connections are added to mask.
    static QStringList freeDriveLetters(quint32 mask, const QStringList& remembered);

    // Maps share (\\server\share) to drive ("Z:"), remembered in the user's profile.
    virtual DriveResult mapDrive(const QString& drive, const QString& share, const QString& user,
                                 const QString& password);
    // Removes the mapping of drive (also from the profile); open files make it fail.
    virtual DriveResult unMapDrive(const QString& drive);

    // Hides / shows the console window of the process, if it has one.
    virtual void hideConsole();
    virtual void showConsole();

    // True when the file carries a valid code signature that the system trusts; error
    // receives the reason otherwise. Always false on systems without such a service.
    virtual bool verifySignature(const QString& path, QString* error) const;
    // Starts program without arguments, detached and without the program's console.
    virtual bool startDetached(const QString& program, QString* error);

    // The client agent's local script interpreter (KYT_TROVA_NT) when it is installed.
    virtual std::optional<QString> scriptInterpreter() const;
};

// The layer in use; setPlatform() replaces it (tests), nullptr restores the real one.
Platform& platform();
void setPlatform(Platform* replacement);

} // namespace kyt
