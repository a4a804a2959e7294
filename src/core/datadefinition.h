// The control data of one package: product fields, property and dependency rows,
// changelog text, unknown keys kept for writing back, and the values derived from them.
// The control file reader and writer live here too (load_data, save_data).
#pragma once

#include "changelog.h"
#include "logging.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace kyt {

// name, type, multivalue, editable, description, values, default. Every field is a
// QString except values and default, which hold a QString or a QStringList.
using PropertyRow = QVariantList;
// dependencyForAction, requiredProductId, requiredAction, requiredInstallationStatus,
// requirementType.
using DependencyRow = QStringList;

// Strict row equality: a text and a one-element list are different values (QVariant's
// own operator== would convert between them).
bool rows_equal(const PropertyRow& a, const PropertyRow& b);

class ProductProperty {
public:
    explicit ProductProperty(const QString& name = QStringLiteral("new"));

    QString name() const { return m_name; }
    void set_name(const QString& value);
    // "unicode" or "bool", stored trimmed. Set it before the fields below: their rules
    // depend on the type held at that moment.
    QString type() const { return m_type; }
    void set_type(const QString& value);
    QString multivalue() const { return m_multivalue; }
    void set_multivalue(const QString& value);
    QString editable() const { return m_editable; }
    void set_editable(const QString& value);
    QString description() const { return m_description; }
    // One line, stored trimmed (as the control file gives it back); a line feed is refused.
    void set_description(const QString& value);
    // A QStringList, or a QString (empty text: no values offered).
    QVariant values() const { return m_values; }
    void set_values(const QVariant& value);
    // "default" is a C++ keyword, hence the getter's name. Bool type: "True"/"False" text;
    // otherwise a QStringList or a QString.
    QVariant default_value() const { return m_default; }
    void set_default(const QVariant& value);

    PropertyRow row() const;
    // Builds a property through the setters, type first (throws ValidationError).
    static ProductProperty fromRow(const PropertyRow& row);

private:
    QString m_name;
    QString m_type;
    QString m_multivalue;
    QString m_editable;
    QString m_description;
    QVariant m_values = QString();
    QVariant m_default = QString();
};

class ProductDependency {
public:
    ProductDependency() = default;

    QString dependencyForAction() const { return m_dependencyForAction; }
    void set_dependencyForAction(const QString& value);
    QString requiredProductId() const { return m_requiredProductId; }
    void set_requiredProductId(const QString& value);
    QString requiredAction() const { return m_requiredAction; }
    void set_requiredAction(const QString& value);
    QString requiredInstallationStatus() const { return m_requiredInstallationStatus; }
    void set_requiredInstallationStatus(const QString& value);
    QString requirementType() const { return m_requirementType; }
    void set_requirementType(const QString& value);

    DependencyRow row() const;
    // Builds a dependency through the setters (throws ValidationError).
    static ProductDependency fromRow(const DependencyRow& row);

private:
    QString m_dependencyForAction;
    QString m_requiredProductId;
    QString m_requiredAction;
    QString m_requiredInstallationStatus;
    QString m_requirementType;
};

// One unknown key of [Package] or [Product]: the key as spelled in the file and its value.
struct IgnoredConfig {
    QString key;
    QString value;
    bool operator==(const IgnoredConfig& o) const { return key == o.key && value == o.value; }
};

// The unknown keys of one section, in the order first seen, looked up by upper-case key.
class IgnoredSection {
public:
    // Replaces the pair of an upper-case key already present (keeping its place) or appends.
    void insert(const QString& upperKey, const IgnoredConfig& entry);
    bool contains(const QString& upperKey) const { return m_index.contains(upperKey); }
    IgnoredConfig value(const QString& upperKey) const;
    // Appends a line feed and the text to the stored value of the key.
    void appendLine(const QString& upperKey, const QString& line);
    // (upper-case key, pair) in first-seen order.
    const QVector<QPair<QString, IgnoredConfig>>& entries() const { return m_entries; }
    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool operator==(const IgnoredSection& o) const { return m_entries == o.m_entries; }

private:
    QVector<QPair<QString, IgnoredConfig>> m_entries;
    QHash<QString, int> m_index;
};

// Section header in upper case ("[PACKAGE]", "[PRODUCT]") -> its unknown keys.
using IgnoredConfigs = QMap<QString, IgnoredSection>;

class ControlFileData : public QObject {
    Q_OBJECT
    KYT_LOGGER("Kyt.core.datadefinition.ControlFileData")

public:
    explicit ControlFileData(const QString& productId = QStringLiteral("new_product"),
                             QObject* parent = nullptr);
    ~ControlFileData() override;

    // A new, independent record with equal values (own signals, no connections, no parent).
    std::unique_ptr<ControlFileData> deepcopy() const;

    // Every field back to its initial value; emits dataLoaded(true).
    void init_data(const QString& productId = QStringLiteral("new_product"));

    // ---- Product fields (setters throw ValidationError and keep the old value) ----
    QString depends() const { return m_depends; }
    void set_depends(const QString& value) { m_depends = value; }
    QString incremental() const { return m_incremental; }
    void set_incremental(const QString& value) { m_incremental = value; }
    QString id() const { return m_id; }
    void set_id(const QString& value);
    QString name() const { return m_name; }
    void set_name(const QString& value);
    // Several lines. Stored with the first line trimmed, as the control file gives it back;
    // a later line that is a section header ("[Product]", any case) is refused.
    QString description() const { return m_description; }
    void set_description(const QString& value);
    QString advice() const { return m_advice; }
    void set_advice(const QString& value);
    QString type() const { return m_type; }
    void set_type(const QString& value);
    QString productversion() const { return m_productversion; }
    void set_productversion(const QString& value);
    QString packageversion() const { return m_packageversion.toLower(); }
    void set_packageversion(const QString& value);
    int priority() const { return m_priority; }
    // Clamped to -100..100.
    void set_priority(qint64 value);
    void set_priority(int value) { set_priority(static_cast<qint64>(value)); }
    // Accepts numbers only: a text (even "5") is refused, as is a fractional number.
    void set_priority(const QVariant& value);
    // A whole decimal number as written in the control file (clamped); throws otherwise.
    static int priority_from_text(const QString& text);
    QString licenseRequired() const { return m_licenseRequired; }
    void set_licenseRequired(const QString& value);
    // Product classes are not supported: always empty.
    QString productClasses() const { return QString(); }
    void set_productClasses(const QString&) {}
    QString setupScript() const { return m_setupScript; }
    void set_setupScript(const QString& value);
    QString uninstallScript() const { return m_uninstallScript; }
    void set_uninstallScript(const QString& value);
    QString updateScript() const { return m_updateScript; }
    void set_updateScript(const QString& value);
    QString alwaysScript() const { return m_alwaysScript; }
    void set_alwaysScript(const QString& value);
    QString onceScript() const { return m_onceScript; }
    void set_onceScript(const QString& value);
    QString customScript() const { return m_customScript; }
    void set_customScript(const QString& value);
    QString userLoginScript() const { return m_userLoginScript; }
    void set_userLoginScript(const QString& value);
    // The seven script names in the order setup, uninstall, update, always, once, custom, userLogin.
    QStringList scripts() const;

    QString projectfolder() const { return m_projectfolder; }
    void set_projectfolder(const QString& value) { m_projectfolder = value; }
    const IgnoredConfigs& ignoredConfigs() const { return m_ignoredConfigs; }
    void set_ignoredConfigs(const IgnoredConfigs& value) { m_ignoredConfigs = value; }

    // ---- Rows ----
    // Normalised on every read: names in lower case, later duplicates of a row dropped.
    QList<PropertyRow> properties() const;
    void set_properties(const QList<PropertyRow>& rows) { m_properties = rows; }
    void properties_append(const ProductProperty& prop);
    // Removes the first row equal to prop's seven values.
    void del_property(const ProductProperty& prop);
    // Normalised on every read: later duplicates of a row dropped.
    QList<DependencyRow> dependencies() const;
    void set_dependencies(const QList<DependencyRow>& rows) { m_dependencies = rows; }
    void dependencies_append(const ProductDependency& dep);
    void del_dependency(const ProductDependency& dep);

    // ---- Changelog ----
    QString changelog() const { return m_changelog; }
    // Extended style: renders the entries; changelog_style becomes "extended".
    // Both forms store the text trimmed (as the control file gives it back) and refuse a text
    // with a line that is a section header ("[Product]", any case).
    void set_changelog(const QList<ChangelogEntry>& entries);
    // Simple style: stores the text; changelog_style becomes "simple".
    void set_changelog(const QString& text);
    QString changelog_style() const { return m_changelog_style; }
    void set_changelog_style(const QString& value);
    // Extended style only (the setting use_extended_changelog); throw otherwise.
    QList<QStringList> changelog_gettable() const;
    QList<ChangelogEntry> changelog_getobjects() const;
    // Puts the entry in front of the existing ones (simple style: its rendering in front
    // of the free text). A malformed header in the text throws and changes nothing.
    void changelog_append(const ChangelogEntry& entry);

    // ---- Derived values ----
    // id_productversion-packageversion.vesk
    QString packagename() const;
    QString local_package_path() const;
    // Also sets DEV_BASE from the setting wb_new.
    QString path_on_server() const;
    enum class PathRules { Posix, Windows };
    // The server path rules, usable for any platform: share base removed (when not empty),
    // Windows: drive letter dropped and slashes; Posix: joined with "/" and "//" collapsed.
    static QString server_path(const QString& projectfolder, const QString& devBase, const QString& shareBase,
                               PathRules rules);
    void inc_packageversion();
    // The increment rule alone: "1" -> "1.corr1corr", "2.3" -> "2.corr4corr", bad -> "99999error".
    static QString incremented_packageversion(const QString& version);
    // Creates CLIENT_DATA/<scriptname> with a skeleton unless it exists; logs, never throws.
    void create_script_stub(const QString& scriptname) const;

    // ---- Control file ----
    // Reads <projectfolder>/VESK/control into this (freshly initialised) record. Emits
    // dataLoaded(true/false): false for a file that cannot be read or decoded, and for one
    // without a [Product] section (an empty file among them), which leaves the initial
    // values; load_error() says why. A rejected value throws ValidationError (with the line
    // and the key) and emits nothing.
    void load_data(const QString& projectfolder);
    // The same reading for file content already in memory (projectfolder is left as it is).
    void load_control_bytes(const QByteArray& bytes);
    // Why the last load emitted dataLoaded(false); empty otherwise.
    QString load_error() const { return m_loadError; }
    // Writes <projectfolder>/VESK/control: the new text goes to a temporary file in VESK,
    // synced, then replaces the old file in one step; the old file is kept as
    // control-<timestamp>.bak beside it. A failed save leaves the old file as it was.
    // Emits dataSaved with the outcome; never throws.
    void save_data();
    // The control file text that save_data writes.
    QString control_text() const;
    // The same up to and including the "[Changelog]" line.
    QString control_head() const;

signals:
    void dataLoaded(bool loaded);
    void dataSaved(bool saved);

private:
    // Every field to its initial value, without a signal (projectfolder stays).
    void reset_fields(const QString& productId);
    // Reads the decoded file into this record; true when it held a [Product] section. On
    // success the text is used up: a changelog that runs to its end becomes the changelog
    // without a copy.
    bool parse_control(QString& text);
    void load_failed(const QString& reason);
    // The changelog as written after the "[Changelog]" line (lines escaped where needed).
    QString changelog_text() const;
    // The JSON text of a property's values (field 'V') or default ('D'): as the file had it
    // when it was read and the value is still the same, else the writer's own form.
    QString json_spelling(const QString& name, char field, const QVariant& value) const;
    void remember_json_spelling(const QString& name, char field, const QVariant& value,
                                const QString& written);
    static QString spellingKey(const QString& name, char field, const QString& canonical);

    int m_parseLine = -1; // index of the line being read, for error messages
    QString m_loadError;
    // spellingKey -> JSON text as read, for values the reader met in another form than the
    // writer's (no blank after a comma, escaped letters), so that an untouched value is written
    // back as it was read.
    QHash<QString, QString> m_jsonSpellings;
    QString m_depends;
    QString m_incremental;
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_advice;
    QString m_type;
    QString m_productversion;
    QString m_packageversion;
    int m_priority = 0;
    QString m_licenseRequired;
    QString m_setupScript;
    QString m_uninstallScript;
    QString m_updateScript;
    QString m_alwaysScript;
    QString m_onceScript;
    QString m_customScript;
    QString m_userLoginScript;
    mutable QList<PropertyRow> m_properties;
    mutable QList<DependencyRow> m_dependencies;
    QString m_changelog;
    QString m_changelog_style;
    QString m_projectfolder;
    IgnoredConfigs m_ignoredConfigs;
};

} // namespace kyt
