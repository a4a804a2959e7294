// Stateless helpers shared by many parts of the workbench.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kyt {

// Outcome of test_port: true, or the connection error text.
struct PortTestResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

class Helper {
public:
    static bool extCheck(const QString& filename);

    static QString concat_path_native(const QString& base, const QString& name);
    static QString concat_path_posix(const QString& base, const QString& name);
    // Windows joining rules, usable on every platform (what concat_path_native does on Windows).
    static QString concat_path_windows(const QString& base, const QString& name);
    static QString get_file_from_path(const QString& path);
    // Copies one file, replacing `to`, with its contents, permission bits and time stamps
    // (access and modification, whole seconds). Returns an error text, empty on success.
    static QString copy_file_keeping_attributes(const QString& from, const QString& to);

    static QString parse_text(const QString& text);
    static std::optional<QString> get_user();

    // Obfuscation of stored passwords, keyed with the login name (or an explicit key).
    static QString encrypt(const QString& plain);
    static QString decrypt(const QString& obfuscated);
    static QString encrypt(const QString& plain, const QString& key);
    static QString decrypt(const QString& obfuscated, const QString& key);

    static QString timestamp();
    static QString timestamp_changelog();

    static QStringList paramlist2list(const QString& text);
    static PortTestResult test_port(const QString& host, const QString& port, double timeoutSeconds = 2.0);
    static QString strip_ansi_codes(const QString& text);

    // Windows-only lookups; elsewhere they fail (absent result) and callers show nothing.
    static std::optional<QStringList> get_subdirlist(const QString& folder);
    static std::optional<QString> get_msi_property(const QString& msiPath,
                                                   const QString& property = QStringLiteral("ProductCode"));
    // Free drive letters ("Y", ...), upper case, alphabetical; empty on other systems.
    static QStringList get_available_drive_letters();
};

} // namespace kyt
