/*
 * Keeps the user's settings as an ordered list of INI sections in memory, filled from one file,
 * and writes them back in the same order. The constructor parses the file with parseIni, fills
 * every key the file lacks from the defaults table, runs the format upgrades that the stored
 * version calls for, and then turns the stored passwords into their in-memory form through
 * Helper::decrypt. Every getter and setter, including the macro-made ones, goes through value()
 * and setValue(), so section names match exactly while keys are compared in lower case. save()
 * passes the passwords through Helper::encrypt only while rendering the text and restores them
 * afterwards. The first object constructed becomes the process-wide instance returned by cfg().
 */
#include "confighandler.h"

#include "constants.h"
#include "tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace kyt {

namespace {
// Returns a reference to a function-local pointer so that the constructor, destructor and
// resetShared() can assign it and cfg() can read it.
ConfigHandler*& shared() {
    static ConfigHandler* instance = nullptr;
    return instance;
}

// The spellings used for every boolean setting stored in the file; comparisons elsewhere test for
// exactly these strings.
const QString T = QStringLiteral("True");
const QString F = QStringLiteral("False");
const QString DEFAULT_SCRIPTEDITOR =
    QStringLiteral("C:\\Program Files (x86)\\vesk Crateforge\\ScriptEditor.exe");

struct PasswordKey {
    const char* section;
    const char* key;
};
// The settings that passwords() transforms and that log_config() masks; both walk this same table.
constexpr PasswordKey PASSWORD_KEYS[] = {{"server", "pass"}, {"server", "rootpw"}, {"inet", "pass"}};

// "section/key"
QString settingKey(const QString& section, const QString& key) {
    // The "section/key" form is the one addMissingDefaults() returns and convertOldFormat() looks
    // up, so both must build it here.
    QString text = section;
    text += QLatin1Char('/');
    text += key;
    return text;
}
} // namespace

const QVector<ConfigHandler::Default>& ConfigHandler::defaults() {
    const auto d = [](const char* s, const char* k, const QString& v) {
        return Default{QString::fromUtf8(s), QString::fromUtf8(k), v};
    };
    // Built once on first call; its order is the order in which missing keys are appended to a new
    // or sparse file.
    static const QVector<Default> table = {
        d("version", "ini", PROGRAM_VERSION),
        d("version", "firstrun", T),
        d("server", "name", QStringLiteral("veskserver.local.lan")),
        d("server", "user", QStringLiteral("veskadmin")),
        d("server", "pass", {}),
        d("server", "rootpw", {}),
        d("server", "age", T),
        d("server", "sudo", F),
        d("server", "usenetdrive", F),
        d("server", "sshport", QStringLiteral("22")),
        d("server", "usekeyfile", F),
        d("server", "keyfilename", {}),
        d("server", "is_vesk41", T),
        d("server", "wb_new", T),
        d("maintainer", "name", QStringLiteral("Package Maintainer")),
        d("maintainer", "email", QStringLiteral("packager@veskserver.local.lan")),
        d("package", "dev_dir", {}),
        d("package", "local_share_base", QStringLiteral("/mnt/vesk_dev_share")),
        d("package", "build", KYT_BUILD41),
        d("package", "install", KYT_INSTALL),
        d("package", "instsetup", KYT_INSTSETUP),
        d("package", "uninstall", KYT_UNINSTALL),
        d("package", "upload", KYT_UPLOAD),
        d("package", "showplink", T),
        d("package", "reloadforat", F),
        d("package", "wolleadtime", QStringLiteral("15")),
        d("package", "usedepotfuncs", F),
        d("package", "depotcache", {}),
        d("tools", "extchlog", T),
        d("tools", "scripteditor", DEFAULT_SCRIPTEDITOR),
        d("tools", "editoroptions", QStringLiteral("-x=vesk -s --path=")),
        d("tools", "attachdirect", T),
        d("tools", "editintern", F),
        d("tools", "editstyle", T),
        d("tools", "editfold", F),
        d("tools", "chlogrecognition", CHLOG_BLOCKMARKER),
        d("tools", "chlogonbuild", F),
        d("tools", "chlogonsave", F),
        d("tools", "checkonbuild", T),
        d("tools", "predeploycmds", {}),
        d("messages", "noerror", F),
        d("messages", "nowarning", F),
        d("messages", "noinfo", F),
        d("messages", "noatwarn", F),
        d("language", "lang", QStringLiteral("System")),
        d("log", "logalways", F),
        d("log", "logfile", QStringLiteral("kyt-session.log")),
        d("log", "loglevel", QStringLiteral("INFO")),
        d("log", "panelines", QStringLiteral("20000")),
        d("inet", "useproxy", F),
        d("inet", "chkupdstartup", F),
        d("inet", "updatesrv", UPDATER_HOST),
        d("inet", "srv", {}),
        d("inet", "port", {}),
        d("inet", "user", {}),
        d("inet", "pass", {}),
        d("window", "posx", QStringLiteral("0")),
        d("window", "posy", QStringLiteral("0")),
        d("window", "width", QStringLiteral("745")),
        d("window", "height", QStringLiteral("650")),
        d("window", "recentfiles", {}),
    };
    return table;
}

// ---- INI text ----------------------------------------------------------------------

QVector<ConfigHandler::Section> ConfigHandler::parseIni(const QString& text) {
    QVector<Section> sections;
    Section* current = nullptr;
    QString* lastValue = nullptr;
    // Splitting on '\n' and chopping a trailing '\r' below lets files with CRLF line ends parse
    // the same as LF files.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString stripped = line.trimmed();
        const auto fail = [&](const QString& why) {
            return ConfigParseError(
                QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line).toStdString());
        };
        // Blank and comment lines do not reset lastValue, so an indented line after a comment
        // still continues the entry above it.
        if (stripped.isEmpty() || stripped.startsWith(QLatin1Char('#')) ||
            stripped.startsWith(QLatin1Char(';'))) {
            continue;
        }
        // stripped is not empty here, so the line has a first character; leading whitespace marks
        // a continuation, e.g. "cmds = a" then "\tb" gives the value "a\nb".
        if (line.at(0).isSpace()) {
            if (!lastValue)
                throw fail(QStringLiteral("continuation line without an entry"));
            *lastValue += QLatin1Char('\n') + stripped;
            continue;
        }
        // Any non-continuation line ends the running value, so an indented line straight after a
        // section header throws.
        lastValue = nullptr;
        // Section names are kept as written and compared case-sensitively, unlike keys; a repeated
        // name throws instead of merging.
        if (stripped.startsWith(QLatin1Char('[')) && stripped.endsWith(QLatin1Char(']'))) {
            const QString name = stripped.mid(1, stripped.size() - 2);
            for (const Section& s : qAsConst(sections))
                if (s.first == name)
                    throw fail(QStringLiteral("section repeated"));
            sections.append({name, {}});
            // current is taken again after each append, because appending to sections may move its
            // elements.
            current = &sections.last();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const int colon = line.indexOf(QLatin1Char(':'));
        // The separator is whichever of '=' and ':' comes first, e.g. "url: a=b" gives key "url"
        // and value "a=b"; a line starting with a separator gives 0 and throws.
        const int sep = eq < 0 ? colon : (colon < 0 ? eq : std::min(eq, colon));
        if (sep <= 0)
            throw fail(QStringLiteral("neither a section, an entry nor a comment"));
        if (!current)
            throw fail(QStringLiteral("entry before the first section header"));
        // Keys are lowercased, so "Name" and "name" in one section count as a repeat.
        const QString key = line.left(sep).trimmed().toLower();
        if (key.isEmpty())
            throw fail(QStringLiteral("entry without a key"));
        for (const auto& entry : qAsConst(current->second))
            if (entry.first == key)
                throw fail(QStringLiteral("key repeated"));
        // The value is trimmed, so leading and trailing spaces of a stored value do not survive a
        // round trip; an empty value is allowed.
        current->second.append({key, line.mid(sep + 1).trimmed()});
        // Points at the value just appended so that following indented lines can extend it.
        lastValue = &current->second.last().second;
    }
    return sections;
}

QString ConfigHandler::toIniText() const {
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.first + QStringLiteral("]\n");
        for (const auto& entry : s.second) {
            QString v = entry.second;
            // Each embedded newline is written as "\n\t", which parseIni reads back as a
            // continuation line, restoring the same value.
            v.replace(QLatin1Char('\n'), QStringLiteral("\n\t"));
            text += entry.first + QStringLiteral(" = ") + v + QLatin1Char('\n');
        }
        // A blank line after every section, which parseIni skips.
        text += QLatin1Char('\n');
    }
    return text;
}

// ---- Raw access ----------------------------------------------------------------------

QString ConfigHandler::value(const QString& section, const QString& key) const {
    // A missing key and an empty value both return an empty string; hasKey() tells them apart.
    const QString k = key.toLower();
    for (const Section& s : m_sections) {
        if (s.first != section)
            continue;
        for (const auto& entry : s.second)
            if (entry.first == k)
                return entry.second;
    }
    return {};
}

bool ConfigHandler::hasKey(const QString& section, const QString& key) const {
    const QString k = key.toLower();
    for (const Section& s : m_sections)
        if (s.first == section)
            for (const auto& entry : s.second)
                if (entry.first == k)
                    return true;
    return false;
}

// Updates the key in place when present, otherwise appends it to the end of that section,
// otherwise appends a new section at the end, so file order follows first insertion.
void ConfigHandler::setValue(const QString& section, const QString& key, const QString& v) {
    const QString k = key.toLower();
    for (Section& s : m_sections) {
        if (s.first != section)
            continue;
        for (auto& entry : s.second) {
            if (entry.first == k) {
                entry.second = v;
                return;
            }
        }
        s.second.append({k, v});
        return;
    }
    m_sections.append({section, {{k, v}}});
}

void ConfigHandler::removeKey(const QString& section, const QString& key) {
    const QString k = key.toLower();
    // Removes matching keys but leaves the section itself, even when it becomes empty; an empty
    // section is still written by toIniText.
    for (Section& s : m_sections)
        if (s.first == section)
            s.second.erase(std::remove_if(s.second.begin(), s.second.end(),
                                          [&k](const auto& entry) { return entry.first == k; }),
                           s.second.end());
}

QStringList ConfigHandler::sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.first;
    return names;
}

QStringList ConfigHandler::keys(const QString& section) const {
    QStringList names;
    for (const Section& s : m_sections)
        if (s.first == section)
            for (const auto& entry : s.second)
                names << entry.first;
    return names;
}

// ---- Loading ----------------------------------------------------------------------------

ConfigHandler::ConfigHandler(const QString& path)
    : m_path(path) {
    logger().debug(QStringLiteral("Trying to read configuration file: ") + path);
    QFile file(path);
    // When the file cannot be opened the store starts empty and the whole defaults table is added
    // below; a parse failure throws out of the constructor before the shared instance is set.
    if (file.open(QIODevice::ReadOnly)) {
        m_sections = parseIni([&file] {
            const QByteArray bytes = file.readAll();
            // Decoded with the local 8-bit codec, matching the toLocal8Bit encoding save() writes.
            return QString::fromLocal8Bit(bytes.constData(), bytes.size());
        }());
        logger().info(QStringLiteral("Configuration file successfully loaded."));
    } else {
        logger().error(QStringLiteral("Configuration file could not be loaded."));
    }
    // Must run before the upgrades: they read and rewrite values that may only exist as defaults,
    // and need to know which keys came from the defaults.
    const QSet<QString> fromDefaults = addMissingDefaults();

    // Read once, so convertOldFormat() setting the current version does not stop convertTo825()
    // from running next; a file at "7.1" gets both upgrades in that order. A file without a
    // version receives the current one from the defaults and gets neither.
    const QString readVersion = prg_version();
    if (compareVersions(readVersion, QStringLiteral("8.0.0")) < 0)
        convertOldFormat(fromDefaults);
    if (compareVersions(readVersion, QStringLiteral("8.2.5")) < 0)
        convertTo825();
    // Read again here, so after an upgrade the version is already current; otherwise only the
    // in-memory version is raised and nothing is saved at this point.
    if (compareVersions(prg_version(), PROGRAM_VERSION) < 0) {
        logger().debug(QStringLiteral("Old version: ") + prg_version());
        logger().debug(QStringLiteral("Current version: ") + PROGRAM_VERSION);
        set_prg_version(PROGRAM_VERSION);
    }
    // The flag is set only after decrypting, so the save() calls inside the upgrades above write
    // the passwords in their in-memory form without an encrypt pass.
    passwords(QStringLiteral("decrypt"));
    m_passwordsPlain = true;
    // Later objects never replace an existing shared instance.
    if (!shared())
        shared() = this;
}

ConfigHandler::~ConfigHandler() {
    // Destroying any other object leaves the shared pointer alone.
    if (shared() == this)
        shared() = nullptr;
}

ConfigHandler* ConfigHandler::cfg() {
    return shared();
}

void ConfigHandler::resetShared() {
    // Only forgets the pointer; the object itself is not destroyed.
    shared() = nullptr;
}

QSet<QString> ConfigHandler::addMissingDefaults() {
    QSet<QString> added;
    for (const Default& d : defaults()) {
        // A key present in the file with an empty value counts as present and is not filled.
        if (!hasKey(d.section, d.key)) {
            setValue(d.section, d.key, d.value);
            added.insert(settingKey(d.section, d.key));
        }
    }
    return added;
}

int ConfigHandler::compareVersions(const QString& a, const QString& b) {
    return Helper::compare_versions(a, b);
}

void ConfigHandler::convertOldFormat(const QSet<QString>& fromDefaults) {
    logger().debug(QStringLiteral("Convert old config.ini format..."));
    // Only values read from the file are in the old form; a key added from the defaults
    // already holds its new-form default and keeps it.
    const auto stored = [&fromDefaults](const QString& section, const QString& key) {
        // True for keys read from the file, false for those just filled from the defaults.
        return !fromDefaults.contains(settingKey(section, key));
    };
    const auto zeroIsFalse = [this, &stored](const QString& section, const QString& key) {
        // "0" becomes "False" and any other stored text, empty included, becomes "True"; e.g. "1"
        // → "True".
        if (stored(section, key))
            setValue(section, key, value(section, key) == QLatin1String("0") ? F : T);
    };
    const QString s = QStringLiteral("server"), p = QStringLiteral("package"), t = QStringLiteral("tools"),
                  m = QStringLiteral("messages"), i = QStringLiteral("inet");

    if (stored(s, QStringLiteral("usenetdrive")))
        set_usenetdrive(usenetdrive() == QLatin1String("4") ? F : T);
    for (const char* key : {"age", "sudo", "usekeyfile"})
        zeroIsFalse(s, QString::fromUtf8(key));
    for (const char* key : {"showplink", "reloadforat", "usedepotfuncs"})
        zeroIsFalse(p, QString::fromUtf8(key));
    for (const char* key : {"extchlog", "editintern", "editstyle", "editfold"})
        zeroIsFalse(t, QString::fromUtf8(key));
    bool portOk = false;
    // A non-numeric or empty port is replaced by "22".
    sshport().toInt(&portOk);
    if (!portOk)
        set_sshport(QStringLiteral("22"));
    // The block marker is reset to its default whether or not the file had one.
    set_chlog_block_marker(CHLOG_BLOCKMARKER);
    // editintern was already converted above and defaults to "False", so this branch runs only
    // when the file held a value other than "0"; it then turns the internal editor off and
    // restores the external editor settings.
    if (editor_intern() == T) {
        set_editor_intern(F);
        set_scripteditor(DEFAULT_SCRIPTEDITOR);
        set_editor_options(QStringLiteral("-x=vesk -s --path="));
        set_editor_attachdirect(T);
    }
    for (const char* key : {"chlogonbuild", "chlogonsave"})
        zeroIsFalse(t, QString::fromUtf8(key));
    for (const char* key : {"noerror", "nowarning", "noinfo", "noatwarn"})
        zeroIsFalse(m, QString::fromUtf8(key));
    if (stored(QStringLiteral("language"), QStringLiteral("lang")))
        set_language(language() == QLatin1String("Deutsch") ? QStringLiteral("de") : QStringLiteral("en"));
    for (const char* key : {"useproxy", "chkupdstartup"})
        zeroIsFalse(i, QString::fromUtf8(key));
    for (const char* key : {"rec0", "rec1", "rec2", "rec3", "rec4"})
        removeKey(QStringLiteral("recent"), QString::fromUtf8(key));
    removeKey(QStringLiteral("language"), QStringLiteral("path"));
    removeKey(p, QStringLiteral("noutf8check"));
    // The depot cache and all three passwords are cleared unconditionally, so the user must enter
    // the passwords again.
    set_depotcache(QString());
    set_vesk_pass(QString());
    set_root_pass(QString());
    set_proxy_pass(QString());

    set_prg_version(PROGRAM_VERSION);
    // Saved at once so the upgraded form is on disk even if the run ends before a later save.
    save();
}

void ConfigHandler::convertTo825() {
    logger().debug(QStringLiteral("Upgrade config-new.ini to 8.2.5..."));
    const QString s = QStringLiteral("server");
    if (hasKey(s, QStringLiteral("is_sles"))) {
        // A stored "True" for the old key carries over; any other stored text gives "False", and
        // no old key gives "True".
        set_wb_new(value(s, QStringLiteral("is_sles")) == T ? T : F);
        removeKey(s, QStringLiteral("is_sles"));
    } else {
        set_wb_new(T);
    }
    // Setting "False" through the setter also rewrites the build command into its KYT_BUILD40
    // form.
    set_is_vesk41(F);
    set_prg_version(PROGRAM_VERSION);
    save();
}

// ---- Properties with more effect ---------------------------------------------------------------

QString ConfigHandler::stripTrailingSeparator(const QString& v) {
    // Leaves strings shorter than two characters and drive roots such as "D:\" untouched;
    // otherwise one trailing '/' or '\' is dropped, e.g. "/mnt/dev/" → "/mnt/dev", "a//" → "a/".
    if (v.size() < 2 || v.at(v.size() - 2) == QLatin1Char(':'))
        return v;
    if (v.endsWith(QLatin1Char('/')) || v.endsWith(QLatin1Char('\\')))
        return v.left(v.size() - 1);
    return v;
}

QString ConfigHandler::dev_dir() const {
    return value(QStringLiteral("package"), QStringLiteral("dev_dir"));
}
void ConfigHandler::set_dev_dir(const QString& v) {
    setValue(QStringLiteral("package"), QStringLiteral("dev_dir"), stripTrailingSeparator(v));
}
QString ConfigHandler::local_share_base() const {
    return value(QStringLiteral("package"), QStringLiteral("local_share_base"));
}
void ConfigHandler::set_local_share_base(const QString& v) {
    setValue(QStringLiteral("package"), QStringLiteral("local_share_base"), stripTrailingSeparator(v));
}

QString ConfigHandler::is_vesk41() const {
    return value(QStringLiteral("server"), QStringLiteral("is_vesk41"));
}
void ConfigHandler::set_is_vesk41(const QString& v) {
    // The build command is rewritten before the flag is stored; switching back to "True" swaps the
    // command name but does not add the two removed options again.
    QString command = buildcommand();
    if (v == T) {
        command.replace(KYT_BUILD40, KYT_BUILD41);
    } else {
        command.replace(KYT_BUILD41, KYT_BUILD40);
        command.remove(QStringLiteral("--no-md5"));
        command.remove(QStringLiteral("--no-zsync"));
    }
    set_buildcommand(command);
    setValue(QStringLiteral("server"), QStringLiteral("is_vesk41"), v);
}

QString ConfigHandler::use_depot_funcs() const {
    return value(QStringLiteral("package"), QStringLiteral("usedepotfuncs"));
}
void ConfigHandler::set_use_depot_funcs(const QString& v) {
    // Turning the depot functions off also empties the cache.
    if (v == F)
        set_depotcache(QString());
    setValue(QStringLiteral("package"), QStringLiteral("usedepotfuncs"), v);
}

QMap<QString, QString> ConfigHandler::depotcache() const {
    QMap<QString, QString> depots;
    const QString text = value(QStringLiteral("package"), QStringLiteral("depotcache"));
    if (text.trimmed().isEmpty())
        return depots;
    // Stored as a compact JSON object; text that is not a JSON object gives an empty map, and
    // non-string values become empty strings.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        depots.insert(it.key(), it.value().toString());
    return depots;
}
void ConfigHandler::set_depotcache(const QMap<QString, QString>& depots) {
    QJsonObject object;
    for (auto it = depots.begin(); it != depots.end(); ++it)
        object.insert(it.key(), it.value());
    set_depotcache(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}
void ConfigHandler::set_depotcache(const QString& text) {
    setValue(QStringLiteral("package"), QStringLiteral("depotcache"), text);
}

QStringList ConfigHandler::predeploycmds() const {
    QStringList commands;
    const QString text = value(QStringLiteral("tools"), QStringLiteral("predeploycmds"));
    if (text.trimmed().isEmpty())
        return commands;
    // Stored as a JSON array; text that is not an array gives an empty list.
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        commands << v.toString();
    return commands;
}
void ConfigHandler::set_predeploycmds(const QStringList& commands) {
    set_predeploycmds(QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(commands)).toJson(QJsonDocument::Compact)));
}
void ConfigHandler::set_predeploycmds(const QString& text) {
    setValue(QStringLiteral("tools"), QStringLiteral("predeploycmds"), text);
}

QStringList ConfigHandler::recent() const {
    const QString text = value(QStringLiteral("window"), QStringLiteral("recentfiles"));
    if (text.trimmed().isEmpty())
        return {};
    // Paths are ';'-separated and empty parts are skipped, so "a;;b" gives two entries.
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
void ConfigHandler::set_recent(const QStringList& paths) {
    setValue(QStringLiteral("window"), QStringLiteral("recentfiles"), paths.join(QLatin1Char(';')));
}

// All four integer properties live in the "window" section; non-numeric text reads as 0.
#define KYT_INT_PROPERTY(prop, key)                                                                          \
    int ConfigHandler::prop() const {                                                                        \
        return value(QStringLiteral("window"), QStringLiteral(key)).toInt();                                 \
    }                                                                                                        \
    void ConfigHandler::set_##prop(int v) {                                                                  \
        setValue(QStringLiteral("window"), QStringLiteral(key), QString::number(v));                         \
    }
KYT_INT_PROPERTY(posX, "posx")
KYT_INT_PROPERTY(posY, "posy")
KYT_INT_PROPERTY(width, "width")
KYT_INT_PROPERTY(height, "height")
#undef KYT_INT_PROPERTY

// ---- Passwords, saving, dump ------------------------------------------------------------------

void ConfigHandler::passwords(const QString& mode) {
    // Any mode other than "encrypt" decrypts.
    const bool encrypting = mode == QLatin1String("encrypt");
    for (const PasswordKey& pk : PASSWORD_KEYS) {
        const QString section = QString::fromUtf8(pk.section);
        const QString key = QString::fromUtf8(pk.key);
        const QString v = value(section, key);
        // Empty or blank passwords are skipped, so they stay empty in both directions.
        if (v.trimmed().isEmpty())
            continue;
        setValue(section, key, encrypting ? Helper::encrypt(v) : Helper::decrypt(v));
    }
}

bool ConfigHandler::save() {
    // Passwords are encrypted only for rendering and decrypted straight back, so the in-memory
    // values stay plain after saving.
    if (m_passwordsPlain)
        passwords(QStringLiteral("encrypt"));
    const QString text = toIniText();
    if (m_passwordsPlain)
        passwords(QStringLiteral("decrypt"));

    const QString folder = QFileInfo(m_path).absolutePath();
    QString error;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create folder ") + folder;
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed write leaves the old file in place.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toLocal8Bit()) < 0 || !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        logger().error(QStringLiteral("Configuration could not be saved: ") + m_path);
        logger().error(error);
        return false;
    }
    logger().debug(QStringLiteral("Configuration successfully saved: ") + m_path);
    return true;
}

void ConfigHandler::log_config() const {
    logger().debug(QStringLiteral("Current configuration values:"));
    for (const Section& s : m_sections) {
        logger().debug(QLatin1Char('[') + s.first + QLatin1Char(']'));
        for (const auto& entry : s.second) {
            bool secret = false;
            for (const PasswordKey& pk : PASSWORD_KEYS)
                secret |= s.first == QLatin1String(pk.section) && entry.first == QLatin1String(pk.key);
            const QString shown =
                secret && !entry.second.trimmed().isEmpty() ? QStringLiteral("***SECRET***") : entry.second;
            logger().debug(QLatin1Char('\t') + entry.first + QStringLiteral(" = ") + shown);
        }
    }
}

} // namespace kyt
