// The user's settings: one INI file read at start-up, defaults for everything missing,
// upgrades of older files, obfuscated passwords on disk and plain ones in memory.
#pragma once

#include "logging.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

namespace kyt {

// The settings file is not valid INI text; start-up ends with exit code 1.
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Plain text settings: (property, section, key). Getter = property, setter = set_ + property.
#define KYT_CONFIG_PLAIN(X)                                                                                  \
    X(prg_version, "version", "ini")                                                                         \
    X(firstrun, "version", "firstrun")                                                                       \
    X(vesk_server, "server", "name")                                                                         \
    X(vesk_user, "server", "user")                                                                           \
    X(vesk_pass, "server", "pass")                                                                           \
    X(root_pass, "server", "rootpw")                                                                         \
    X(age, "server", "age")                                                                                  \
    X(sudo, "server", "sudo")                                                                                \
    X(usenetdrive, "server", "usenetdrive")                                                                  \
    X(sshport, "server", "sshport")                                                                          \
    X(usekeyfile, "server", "usekeyfile")                                                                    \
    X(keyfilename, "server", "keyfilename")                                                                  \
    X(wb_new, "server", "wb_new")                                                                            \
    X(packagemaintainer, "maintainer", "name")                                                               \
    X(mailaddress, "maintainer", "email")                                                                    \
    X(buildcommand, "package", "build")                                                                      \
    X(installcommand, "package", "install")                                                                  \
    X(instsetupcommand, "package", "instsetup")                                                              \
    X(uninstallcommand, "package", "uninstall")                                                              \
    X(uploadcommand, "package", "upload")                                                                    \
    X(showoutput, "package", "showplink")                                                                    \
    X(reload_for_at, "package", "reloadforat")                                                               \
    X(wol_lead_time, "package", "wolleadtime")                                                               \
    X(use_extended_changelog, "tools", "extchlog")                                                           \
    X(scripteditor, "tools", "scripteditor")                                                                 \
    X(editor_options, "tools", "editoroptions")                                                              \
    X(editor_attachdirect, "tools", "attachdirect")                                                          \
    X(editor_intern, "tools", "editintern")                                                                  \
    X(editor_use_styling, "tools", "editstyle")                                                              \
    X(editor_use_folding, "tools", "editfold")                                                               \
    X(chlog_block_marker, "tools", "chlogrecognition")                                                       \
    X(chlog_on_build, "tools", "chlogonbuild")                                                               \
    X(chlog_on_save, "tools", "chlogonsave")                                                                 \
    X(check_on_build, "tools", "checkonbuild")                                                               \
    X(no_error_msg, "messages", "noerror")                                                                   \
    X(no_warning_msg, "messages", "nowarning")                                                               \
    X(no_info_msg, "messages", "noinfo")                                                                     \
    X(no_at_warning_msg, "messages", "noatwarn")                                                             \
    X(language, "language", "lang")                                                                          \
    X(log_always, "log", "logalways")                                                                        \
    X(log_file, "log", "logfile")                                                                            \
    X(log_level, "log", "loglevel")                                                                          \
    X(log_pane_lines, "log", "panelines")                                                                    \
    X(useproxy, "inet", "useproxy")                                                                          \
    X(updatecheck, "inet", "chkupdstartup")                                                                  \
    X(update_server, "inet", "updatesrv")                                                                    \
    X(proxy_server, "inet", "srv")                                                                           \
    X(proxy_port, "inet", "port")                                                                            \
    X(proxy_user, "inet", "user")                                                                            \
    X(proxy_pass, "inet", "pass")

class ConfigHandler {
public:
    KYT_LOGGER("Kyt.core.confighandler.ConfigHandler")

    // Loads the file (defaults for what it lacks, upgrades of old files). Throws
    // ConfigParseError for a file that is not valid INI text. The first object
    // constructed becomes the shared instance cfg().
    explicit ConfigHandler(const QString& path);
    ~ConfigHandler();
    ConfigHandler(const ConfigHandler&) = delete;
    ConfigHandler& operator=(const ConfigHandler&) = delete;

    // The shared instance (nullptr before the first construction).
    static ConfigHandler* cfg();
    // Tests: forget the shared instance so that the next construction becomes it.
    static void resetShared();

    const QString& path() const { return m_path; }

#define KYT_DECLARE_PLAIN(prop, section, key)                                                                \
    QString prop() const {                                                                                   \
        return value(QStringLiteral(section), QStringLiteral(key));                                          \
    }                                                                                                        \
    void set_##prop(const QString& v) {                                                                      \
        setValue(QStringLiteral(section), QStringLiteral(key), v);                                           \
    }
    KYT_CONFIG_PLAIN(KYT_DECLARE_PLAIN)
#undef KYT_DECLARE_PLAIN

    QString dev_dir() const;
    void set_dev_dir(const QString& v);
    QString local_share_base() const;
    void set_local_share_base(const QString& v);
    QString is_vesk41() const;
    void set_is_vesk41(const QString& v);
    QString use_depot_funcs() const;
    void set_use_depot_funcs(const QString& v);

    QMap<QString, QString> depotcache() const;
    void set_depotcache(const QMap<QString, QString>& depots);
    void set_depotcache(const QString& text);
    QStringList predeploycmds() const;
    void set_predeploycmds(const QStringList& commands);
    void set_predeploycmds(const QString& text);
    QStringList recent() const;
    void set_recent(const QStringList& paths);

    int posX() const;
    void set_posX(int v);
    int posY() const;
    void set_posY(int v);
    int width() const;
    void set_width(int v);
    int height() const;
    void set_height(int v);

    // Writes the whole file (passwords obfuscated on disk); false when it could not be written.
    bool save();
    void log_config() const;
    // "encrypt" or "decrypt" the three stored passwords in memory.
    void passwords(const QString& mode);

    // Raw access to any section/key (unknown ones included); keys are case-insensitive.
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    bool hasKey(const QString& section, const QString& key) const;
    void removeKey(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Parses INI text as written by this store; throws ConfigParseError.
    using Section = QPair<QString, QVector<QPair<QString, QString>>>;
    static QVector<Section> parseIni(const QString& text);
    QString toIniText() const;

    // Component-wise version comparison: -1, 0 or 1.
    static int compareVersions(const QString& a, const QString& b);

    // Default values in table order: (section, key, default).
    struct Default {
        QString section;
        QString key;
        QString value;
    };
    static const QVector<Default>& defaults();

private:
    // Adds the missing keys with their defaults; returns them as "section/key".
    QSet<QString> addMissingDefaults();
    // fromDefaults: the keys that were not in the file (they keep their defaults).
    void convertOldFormat(const QSet<QString>& fromDefaults);
    void convertTo825();
    static QString stripTrailingSeparator(const QString& v);

    QString m_path;
    QVector<Section> m_sections;
    bool m_passwordsPlain = false;
};

} // namespace kyt
