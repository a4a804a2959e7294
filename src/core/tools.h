// Stateless helpers shared by many parts of the workbench.
#pragma once

#include <QByteArray>
#include <QList>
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

// Outcome of replace_file: which step failed (None on success) and the system's reason.
struct FileReplacement {
    enum class Failure { None, Backup, Write, Replace };
    Failure failure = Failure::None;
    QString error;
    explicit operator bool() const { return failure == Failure::None; }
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

    // The one version order of the program: -1, 0 or 1. Versions are split into pieces: runs
    // of digits and runs of other characters; ".", "-", "_", "~", "+" and white space only
    // separate. Pieces compare in order: two numbers by value (any length), two words as
    // texts (case-sensitive), and a number ranks above a word, so a release is newer than
    // its pre-releases ("1.0" > "1.beta", "8.5.0" > "8.5.beta"). When one version runs out
    // of pieces first, the longer one is newer ("1.0.1" > "1.0", "8.2.0b" > "8.2.0").
    static int compare_versions(const QString& a, const QString& b);

    // Replaces the file at path by the given bytes so that, whatever happens during the
    // call (failure, crash, power cut), path holds either its old or its new content in
    // full: the bytes go to a new temporary file in the same folder, are flushed and
    // synced, then renamed over path. When backupPath is not empty and path exists, the
    // old file is first kept under backupPath (a hard link, or a copy where the file system
    // has none), replacing an older file of that name. On failure path is unchanged and
    // no temporary file is left behind.
    static FileReplacement replace_file(const QString& path, const QList<QByteArray>& pieces,
                                        const QString& backupPath = QString());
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
