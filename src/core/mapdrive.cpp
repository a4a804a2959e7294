#include "mapdrive.h"

#include <QDir>
#include <QSysInfo>

namespace kyt {

QString Platform::name() const {
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("darwin");
#else
    return QStringLiteral("linux");
#endif
}

std::optional<QStringList> Platform::subdirectories(const QString& folder) const {
#ifdef Q_OS_WIN
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

std::optional<QString> Platform::msiProperty(const QString&, const QString&) const {
    return std::nullopt;
}

QStringList Platform::availableDriveLetters() const {
    return {};
}

DriveResult Platform::mapDrive(const QString&, const QString&, const QString&, const QString&) {
    return {1, QStringLiteral("Network drives are only available on Windows")};
}

DriveResult Platform::unMapDrive(const QString&) {
    return {1, QStringLiteral("Network drives are only available on Windows")};
}

namespace {
Platform*& current() {
    static Platform* p = nullptr;
    return p;
}
} // namespace

Platform& platform() {
    static Platform real;
    return current() ? *current() : real;
}

void setPlatform(Platform* replacement) {
    current() = replacement;
}

} // namespace kyt
