#include "packagecheck.h"

#include "changelog.h"
#include "datadefinition.h"
#include "scriptscanner.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kyt {

namespace {

struct PackageCheckTexts {
    Q_DECLARE_TR_FUNCTIONS(PackageCheck)
};

const QString CLIENT_DATA = QStringLiteral("CLIENT_DATA");

// The file names of the client's script languages (the payload may hold other programs'
// files with script extensions, such as Python modules; those are not ours to judge).
bool isClientScript(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".veskscript")) || lower.endsWith(QLatin1String(".veskinc")) ||
           lower.endsWith(QLatin1String(".ins"));
}

// The property value as a list of texts (a text is one value, the empty text none).
QStringList valueList(const QVariant& value) {
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    const QString text = value.toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// Collects the findings of one run; kept apart so that run() reads as the list of rules.
class Checker {
public:
    Checker(const ControlFileData& data, const QString& folder)
        : m_data(data)
        , m_folder(QDir::fromNativeSeparators(folder)) {}

    CheckFindings run(const std::optional<JsonObjectList>& products) {
        walkClientData();
        checkScripts();
        checkProperties();
        checkDependencies();
        checkChangelog();
        checkPackageFile();
        if (products)
            checkAgainstServer(*products);
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const CheckFinding& a, const CheckFinding& b) {
                             return static_cast<int>(a.severity) < static_cast<int>(b.severity);
                         });
        return m_findings;
    }

private:
    void add(CheckSeverity severity, const char* code, const QString& message, const CheckLocation& where) {
        m_findings.append({severity, QString::fromLatin1(code), message, where});
    }

    QString absolute(const QString& relative) const { return m_folder + QLatin1Char('/') + relative; }

    // "CLIENT_DATA/" + reference, cleaned; empty when the reference leaves CLIENT_DATA.
    static QString inClientData(const QString& reference) {
        const QString cleaned = QDir::cleanPath(CLIENT_DATA + QLatin1Char('/') + reference);
        return cleaned.startsWith(CLIENT_DATA + QLatin1Char('/')) ? cleaned : QString();
    }

    // The file as the package holds it: exactly, or in another case (the clients' file
    // systems do not tell case apart). Empty when there is no such file.
    QString lookup(const QString& relative) const {
        if (relative.isEmpty())
            return QString();
        if (m_files.contains(relative))
            return relative;
        const QString other = m_filesByLowerCase.value(relative.toLower());
        if (!other.isEmpty())
            return other;
        // Below a linked folder, which the walk does not enter.
        return QFileInfo(absolute(relative)).isFile() ? relative : QString();
    }

    // One pass over CLIENT_DATA: the file list for every lookup, and the rules on each entry.
    void walkClientData() {
        static const QRegularExpression portable(QStringLiteral("^[A-Za-z0-9._-]+$"));
        const QString base = absolute(CLIENT_DATA);
        const int cut = m_folder.size() + 1;
        QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString relative = fi.filePath().mid(cut);
            if (!portable.match(fi.fileName()).hasMatch())
                add(CheckSeverity::Warning, "bad-file-name",
                    PackageCheckTexts::tr(
                        "The name \"%1\" holds blanks or characters outside A-Z, a-z, 0-9, \".\", \"_\" and "
                        "\"-\": the server's tools may mishandle it.")
                        .arg(fi.fileName()),
                    CheckLocation::atFile(relative));
            if (fi.isSymLink() && !fi.exists()) {
                add(CheckSeverity::Error, "dangling-link",
                    PackageCheckTexts::tr("The symbolic link points to \"%1\", which does not exist.")
                        .arg(fi.symLinkTarget()),
                    CheckLocation::atFile(relative));
                continue;
            }
            // No read bit at all: the server's build user cannot read it either, whoever we are.
            const bool anyRead =
                fi.permissions() & (QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (fi.isDir()) {
                if (!anyRead || !fi.isReadable() || !fi.isExecutable())
                    add(CheckSeverity::Error, "unreadable-file",
                        PackageCheckTexts::tr("The build cannot read this folder."),
                        CheckLocation::atFile(relative));
                continue;
            }
            if (!anyRead || !fi.isReadable())
                add(CheckSeverity::Error, "unreadable-file",
                    PackageCheckTexts::tr("The build cannot read this file."),
                    CheckLocation::atFile(relative));
            m_files.insert(relative);
            m_filesByLowerCase.insert(relative.toLower(), relative);
            if (isClientScript(fi.fileName()))
                m_clientScripts << relative;
        }
    }

    void checkScripts() {
        static const QStringList fields = {
            QStringLiteral("setupScript"),    QStringLiteral("uninstallScript"),
            QStringLiteral("updateScript"),   QStringLiteral("alwaysScript"),
            QStringLiteral("onceScript"),     QStringLiteral("customScript"),
            QStringLiteral("userLoginScript")};
        // The script kinds as the main window labels them.
        const QStringList headers = {PackageCheckTexts::tr("Setup"),     PackageCheckTexts::tr("Uninstall"),
                                     PackageCheckTexts::tr("Update"),    PackageCheckTexts::tr("Always"),
                                     PackageCheckTexts::tr("Once"),      PackageCheckTexts::tr("Custom"),
                                     PackageCheckTexts::tr("User login")};
        const QStringList scripts = m_data.scripts();
        QStringList queue;
        for (int i = 0; i < scripts.size() && i < fields.size(); ++i) {
            const QString& name = scripts.at(i);
            if (name.isEmpty())
                continue;
            const QString found = lookup(inClientData(name));
            if (found.isEmpty()) {
                add(CheckSeverity::Error, "missing-script",
                    PackageCheckTexts::tr("The %1 script \"%2\" is not in CLIENT_DATA.")
                        .arg(headers.value(i), name),
                    CheckLocation::atField(fields.at(i)));
                continue;
            }
            queue << found;
        }
        // Each file is read once, however many statements name it; so include cycles end too.
        QSet<QString> scanned;
        while (!queue.isEmpty()) {
            const QString script = queue.takeFirst();
            if (scanned.contains(script))
                continue;
            scanned.insert(script);
            m_newestScript = std::max(m_newestScript, QFileInfo(absolute(script)).lastModified());
            for (const ScriptReference& ref : script_references(absolute(script))) {
                if (ref.external() || ref.reference.isEmpty())
                    continue;
                const QString found = lookup(inClientData(ref.reference));
                if (found.isEmpty()) {
                    add(CheckSeverity::Error, "missing-subscript",
                        PackageCheckTexts::tr("The %1 statement names \"%2\", which is not in CLIENT_DATA.")
                            .arg(ref.keyword, ref.reference),
                        CheckLocation::atFile(script, ref.line));
                    continue;
                }
                if (!scanned.contains(found))
                    queue << found;
            }
        }
        for (const QString& file : qAsConst(m_clientScripts)) {
            if (!scanned.contains(file))
                add(CheckSeverity::Warning, "unreferenced-script",
                    PackageCheckTexts::tr("No script field and no other script names this script."),
                    CheckLocation::atFile(file));
        }
    }

    void checkProperties() {
        const QList<PropertyRow> rows = m_data.properties();
        QHash<QString, int> seen;
        seen.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const PropertyRow& row = rows.at(r);
            const QString name = row.value(0).toString();
            const QString type = row.value(1).toString();
            const CheckLocation where = CheckLocation::atProperty(r, name);
            if (seen.contains(name))
                add(CheckSeverity::Error, "duplicate-property",
                    PackageCheckTexts::tr("Property \"%1\" is defined more than once (first in row %2).")
                        .arg(name)
                        .arg(seen.value(name) + 1),
                    where);
            else
                seen.insert(name, r);
            const QStringList defaults = valueList(row.value(6));
            if (type == QLatin1String("bool")) {
                const QString value = defaults.size() == 1 ? defaults.first().trimmed() : QString();
                if (value != QLatin1String("True") && value != QLatin1String("False"))
                    add(CheckSeverity::Error, "bool-default",
                        PackageCheckTexts::tr(
                            "The default of the bool property \"%1\" is \"%2\", not True or False.")
                            .arg(name, defaults.join(QStringLiteral(", "))),
                        where);
                continue;
            }
            if (row.value(2).toString() == QLatin1String("False") && defaults.size() > 1)
                add(CheckSeverity::Error, "multiple-defaults",
                    PackageCheckTexts::tr("Property \"%1\" takes a single value but has %2 defaults.")
                        .arg(name)
                        .arg(defaults.size()),
                    where);
            if (row.value(3).toString() == QLatin1String("False")) {
                const QStringList values = valueList(row.value(5));
                for (const QString& d : defaults) {
                    if (!values.contains(d)) {
                        add(CheckSeverity::Error, "default-not-in-values",
                            PackageCheckTexts::tr(
                                "The default \"%1\" of property \"%2\" is not among its values, and the "
                                "property is not editable.")
                                .arg(d, name),
                            where);
                        break;
                    }
                }
            }
        }
    }

    void checkDependencies() {
        const QList<DependencyRow> rows = m_data.dependencies();
        QHash<QString, int> seen;
        seen.reserve(rows.size());
        const QString self = m_data.id();
        for (int r = 0; r < rows.size(); ++r) {
            const DependencyRow& row = rows.at(r);
            const QString action = row.value(0);
            const QString product = row.value(1);
            const CheckLocation where = CheckLocation::atDependency(r, product);
            if (product.compare(self, Qt::CaseInsensitive) == 0)
                add(CheckSeverity::Error, "self-dependency",
                    PackageCheckTexts::tr("The %1 action depends on the product itself.").arg(action), where);
            const QString key = action + QLatin1Char('\n') + product.toLower();
            const auto it = seen.constFind(key);
            if (it != seen.constEnd())
                add(CheckSeverity::Error, "duplicate-dependency",
                    PackageCheckTexts::tr("The %1 action depends on \"%2\" twice (first in row %3).")
                        .arg(action, product)
                        .arg(it.value() + 1),
                    where);
            else
                seen.insert(key, r);
        }
    }

    void checkChangelog() {
        if (m_data.changelog().trimmed().isEmpty())
            return;
        const changelog::ProductInfo product{m_data.id(), m_data.productversion(), m_data.packageversion()};
        const QList<QStringList> table = changelog::table(m_data.changelog(), product);
        if (table.isEmpty() || table.first().size() < 2)
            return;
        const QString expected = QLatin1Char('(') + m_data.productversion() + QLatin1Char('-') +
                                 m_data.packageversion() + QLatin1Char(')');
        const QString newest = table.first().at(1);
        if (newest != expected)
            add(CheckSeverity::Warning, "changelog-version",
                PackageCheckTexts::tr("The newest changelog entry is for version %1, the package is %2.")
                    .arg(newest, expected),
                CheckLocation::atField(QStringLiteral("changelog")));
    }

    void checkPackageFile() {
        const QString name = m_data.packagename();
        const QFileInfo package(absolute(name));
        if (!package.isFile())
            return;
        const QDateTime built = package.lastModified();
        const QDateTime control = QFileInfo(absolute(QStringLiteral("VESK/control"))).lastModified();
        QString message;
        if (control.isValid() && control > built)
            message = PackageCheckTexts::tr(
                "The package file of this version already exists and is older than the control file: "
                "a build has to rebuild it, add a version or stop.");
        else if (m_newestScript.isValid() && m_newestScript > built)
            message = PackageCheckTexts::tr(
                "The package file of this version already exists and is older than a script: a build "
                "has to rebuild it, add a version or stop.");
        if (!message.isEmpty())
            add(CheckSeverity::Warning, "stale-package-file", message, CheckLocation::atFile(name));
    }

    void checkAgainstServer(const JsonObjectList& products) {
        QSet<QString> known;
        const QString self = m_data.id();
        QString newest;
        QString newestText;
        const auto versionOf = [](const QJsonObject& o) {
            return QPair<QString, QString>(o.value(QStringLiteral("productVersion")).toString(),
                                           o.value(QStringLiteral("packageVersion")).toString());
        };
        const auto newer = [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
            const int c = packagecheck::compareVersions(a.first, b.first);
            return c != 0 ? c > 0 : packagecheck::compareVersions(a.second, b.second) > 0;
        };
        const QPair<QString, QString> local(m_data.productversion(), m_data.packageversion());
        QPair<QString, QString> highest = local;
        for (const QJsonObject& o : products) {
            const QString id = o.value(QStringLiteral("id")).toString();
            known.insert(id.toLower());
            if (id.compare(self, Qt::CaseInsensitive) == 0 && newer(versionOf(o), highest))
                highest = versionOf(o);
        }
        if (highest != local)
            add(CheckSeverity::Warning, "downgrade",
                PackageCheckTexts::tr(
                    "The config server has %1 in version %2, newer than %3: installing this package is a "
                    "downgrade.")
                    .arg(self, highest.first + QLatin1Char('-') + highest.second,
                         local.first + QLatin1Char('-') + local.second),
                CheckLocation::atField(QStringLiteral("productVersion")));
        const QList<DependencyRow> rows = m_data.dependencies();
        for (int r = 0; r < rows.size(); ++r) {
            const QString product = rows.at(r).value(1);
            if (!known.contains(product.toLower()))
                add(CheckSeverity::Error, "unknown-dependency",
                    PackageCheckTexts::tr("The config server does not know the product \"%1\".").arg(product),
                    CheckLocation::atDependency(r, product));
        }
    }

    const ControlFileData& m_data;
    QString m_folder;
    CheckFindings m_findings;
    QSet<QString> m_files;
    QHash<QString, QString> m_filesByLowerCase;
    QStringList m_clientScripts;
    QDateTime m_newestScript;
};

} // namespace

// ---- CheckLocation ------------------------------------------------------------------------

CheckLocation CheckLocation::atField(const QString& field) {
    CheckLocation l;
    l.kind = Kind::Field;
    l.field = field;
    return l;
}

CheckLocation CheckLocation::atDependency(int row, const QString& product) {
    CheckLocation l;
    l.kind = Kind::Dependency;
    l.row = row;
    l.name = product;
    return l;
}

CheckLocation CheckLocation::atProperty(int row, const QString& name) {
    CheckLocation l;
    l.kind = Kind::Property;
    l.row = row;
    l.name = name;
    return l;
}

CheckLocation CheckLocation::atFile(const QString& file, int line) {
    CheckLocation l;
    l.kind = Kind::File;
    l.file = file;
    l.line = line;
    return l;
}

QString CheckLocation::text() const {
    switch (kind) {
    case Kind::Package:
        return QString(); // the package as a whole: nothing to point at
    case Kind::Field:
        return PackageCheckTexts::tr("field %1").arg(field);
    case Kind::Dependency:
        return PackageCheckTexts::tr("dependency %1 (%2)").arg(row + 1).arg(name);
    case Kind::Property:
        return PackageCheckTexts::tr("property %1 (%2)").arg(row + 1).arg(name);
    case Kind::File:
        return line > 0 ? file + QLatin1Char(':') + QString::number(line) : file;
    }
    return QString();
}

bool CheckLocation::operator==(const CheckLocation& o) const {
    return kind == o.kind && field == o.field && row == o.row && name == o.name && file == o.file &&
           line == o.line;
}

// ---- packagecheck ---------------------------------------------------------------------------

namespace packagecheck {

const QList<QPair<QString, CheckSeverity>>& codes() {
    using S = CheckSeverity;
    static const QList<QPair<QString, CheckSeverity>> list = {
        {QStringLiteral("missing-script"), S::Error},
        {QStringLiteral("missing-subscript"), S::Error},
        {QStringLiteral("default-not-in-values"), S::Error},
        {QStringLiteral("multiple-defaults"), S::Error},
        {QStringLiteral("bool-default"), S::Error},
        {QStringLiteral("duplicate-property"), S::Error},
        {QStringLiteral("self-dependency"), S::Error},
        {QStringLiteral("duplicate-dependency"), S::Error},
        {QStringLiteral("unreadable-file"), S::Error},
        {QStringLiteral("dangling-link"), S::Error},
        {QStringLiteral("changelog-version"), S::Warning},
        {QStringLiteral("stale-package-file"), S::Warning},
        {QStringLiteral("bad-file-name"), S::Warning},
        {QStringLiteral("unreferenced-script"), S::Warning},
        {QStringLiteral("unknown-dependency"), S::Error},
        {QStringLiteral("downgrade"), S::Warning},
        {QStringLiteral("server-check-skipped"), S::Note},
    };
    return list;
}

QString severityName(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error:
        return QStringLiteral("ERROR");
    case CheckSeverity::Warning:
        return QStringLiteral("WARNING");
    case CheckSeverity::Note:
        return QStringLiteral("NOTE");
    }
    return QString();
}

QString severityText(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error:
        return PackageCheckTexts::tr("Error");
    case CheckSeverity::Warning:
        return PackageCheckTexts::tr("Warning");
    case CheckSeverity::Note:
        return PackageCheckTexts::tr("Note");
    }
    return QString();
}

CheckFindings run(const ControlFileData& data, const QString& folder,
                  const std::optional<JsonObjectList>& serverProducts) {
    return Checker(data, folder).run(serverProducts);
}

int count(const CheckFindings& findings, CheckSeverity severity) {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(),
                      [severity](const CheckFinding& f) { return f.severity == severity; }));
}

QString toText(const CheckFindings& findings) {
    QString out;
    for (const CheckFinding& f : findings) {
        out += severityName(f.severity) + QLatin1Char(' ') + f.code + QStringLiteral(": ") + f.message;
        const QString where = f.where.text();
        if (!where.isEmpty())
            out += QStringLiteral(" (") + where + QLatin1Char(')');
        out += QLatin1Char('\n');
    }
    out += QStringLiteral("%1 errors, %2 warnings\n")
               .arg(count(findings, CheckSeverity::Error))
               .arg(count(findings, CheckSeverity::Warning));
    return out;
}

QByteArray toJson(const CheckFindings& findings) {
    static const char* const kinds[] = {"package", "field", "dependency", "property", "file"};
    QJsonArray array;
    for (const CheckFinding& f : findings) {
        QJsonObject o;
        o.insert(QStringLiteral("severity"), severityName(f.severity).toLower());
        o.insert(QStringLiteral("code"), f.code);
        o.insert(QStringLiteral("message"), f.message);
        o.insert(QStringLiteral("where"), f.where.text());
        o.insert(QStringLiteral("kind"), QString::fromLatin1(kinds[static_cast<int>(f.where.kind)]));
        if (!f.where.field.isEmpty())
            o.insert(QStringLiteral("field"), f.where.field);
        if (f.where.row >= 0)
            o.insert(QStringLiteral("row"), f.where.row + 1);
        if (!f.where.file.isEmpty())
            o.insert(QStringLiteral("file"), f.where.file);
        if (f.where.line > 0)
            o.insert(QStringLiteral("line"), f.where.line);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

int compareVersions(const QString& a, const QString& b) {
    return Helper::compare_versions(a, b);
}

} // namespace packagecheck

} // namespace kyt
