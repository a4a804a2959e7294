/*
 * Checks a package folder, meaning its VESK/control file and its CLIENT_DATA tree, against the
 * server's and the client's rules, and turns the result into findings and reports. load() reads
 * the control file into ControlFileData and reports an encoding or reader failure as a finding.
 * run() builds a Checker, which walks CLIENT_DATA once, applies the rules in a fixed order and
 * sorts the findings by severity. ControlIndex re-reads the control file on its own, only when a
 * finding needs a line number. applyOverrides() then marks findings named in the folder's
 * check-overrides file, and the text, JSON and JUnit writers render the reports. codeTable() is
 * the single list of codes that explain(), the manual rows, override validation and the JUnit test
 * cases all read.
 */
#include "packagecheck.h"

#include "changelog.h"
#include "constants.h"
#include "datadefinition.h"
#include "errors.h"
#include "scriptscanner.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace kyt {

namespace {

// Gives the free functions below a tr() with the translation context "PackageCheck", so that every
// message of the check is translated under one context.
struct PackageCheckTexts {
    Q_DECLARE_TR_FUNCTIONS(PackageCheck)
};

// Both paths are relative to the package folder and are joined to it with '/'; finding locations
// keep them in this relative form.
const QString CLIENT_DATA = QStringLiteral("CLIENT_DATA");
const QString CONTROL_FILE = QStringLiteral("VESK/control");

// The file names of the client's script languages (the payload may hold other programs'
// files with script extensions, such as Python modules; those are not ours to judge).
bool isClientScript(const QString& name) {
    // The name is lower-cased once, so ".INS" and ".VeskScript" match as well; only the end of the
    // name is compared, never its folder.
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".veskscript")) || lower.endsWith(QLatin1String(".veskinc")) ||
           lower.endsWith(QLatin1String(".ins"));
}

// The property value as a list of texts (a text is one value, the empty text none).
QStringList valueList(const QVariant& value) {
    // A list value is returned as it stands, empty entries included. Any other value goes through
    // its text: "True" gives {"True"}, and an empty or null value gives an empty list rather than
    // a list with one empty text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    const QString text = value.toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

void sortBySeverity(CheckFindings& findings) {
    // A stable sort, so findings of equal severity keep the order in which the rules added them.
    // The order comes from the enumerators' integer values, lowest first.
    std::stable_sort(findings.begin(), findings.end(), [](const CheckFinding& a, const CheckFinding& b) {
        return static_cast<int>(a.severity) < static_cast<int>(b.severity);
    });
}

// ---- The control file as written -------------------------------------------------------------

// Where the values of the control file on disk stand, read the way the control file reader
// walks the file (sections, key lines), without its rules: the lines of the findings about the
// control data, and the sections the reader drops silently. The product data itself keeps no
// lines.
class ControlIndex {
public:
    // None marks lines outside any of the five known sections, including every line of a section
    // with an unknown header.
    enum class Block { None, Package, Product, Dependency, Property, Changelog };
    struct Key {
        int line = 0; // 1-based
        QString value;
    };
    // One [ProductDependency] or [ProductProperty] section, with its header line and the keys read
    // below it up to the next line that starts with '['.
    struct Section {
        int header = 0;           // line of "[ProductDependency]" or "[ProductProperty]"
        // insert() replaces, so a key written twice in one section keeps the line and value of its
        // last occurrence.
        QHash<QString, Key> keys; // upper-case key -> its last line
        // Keys are upper-cased and values trimmed before they are added here, so two sections that
        // differ only in the case of their keys or in blanks around their values count as equal.
        QString content;          // the key lines as read, for finding repeated sections
        // Points to the first earlier equal section, never to a chain: with contents X, Y, X, X
        // the values are -1, -1, 0, 0.
        int repeats = -1;         // index of an earlier section with the same content
        Key key(const char* upper) const { return keys.value(QString::fromLatin1(upper)); }
        // Falls back to the section's header line when the key is missing, so a location inside a
        // section always gets a line above 0.
        int lineOf(const char* upper) const {
            const int l = key(upper).line;
            return l > 0 ? l : header;
        }
    };
    // What parse() learned about one line of the file; lines outside known sections keep
    // Block::None, section -1 and an empty key.
    struct LineInfo {
        Block block = Block::None;
        int section = -1; // index into dependencies or properties
        QString key;      // upper case
    };

    // Reads folder's control file (a file that is not UTF-8 as Latin-1: only places are wanted).
    explicit ControlIndex(const QString& folder) {
        QFile file(folder + QLatin1Char('/') + CONTROL_FILE);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = file.readAll();
        // A UTF-8 byte order mark is dropped so that it does not hide a header on the first line.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QString text = QString::fromUtf8(bytes);
        // If UTF-8 decoding produced a replacement character, the bytes are decoded again as
        // Latin-1. Each byte then becomes one character, so the lines split at the same line feeds
        // and the line numbers still match the file.
        parse(text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text);
    }

    QHash<QString, Key> package; // [Package] keys
    QHash<QString, Key> product; // [Product] keys
    QList<Section> dependencies;
    QList<Section> properties;
    // The first non-blank line inside [Changelog]; 0 when the file has no such section or the
    // section holds only blank lines.
    int changelog = 0; // line of the newest changelog entry's header
    QVector<LineInfo> lines;
    QStringList texts; // the lines without their ends

    LineInfo info(int line) const {
        return line >= 1 && line <= lines.size() ? lines.at(line - 1) : LineInfo();
    }
    // The text still holds a carriage return at its end when the file uses CRLF line ends; callers
    // trim it.
    QString textOf(int line) const {
        return line >= 1 && line <= texts.size() ? texts.at(line - 1) : QString();
    }

    // The line of a control field ("productVersion", "setupScript", "changelog"); 0 if none.
    int fieldLine(const QString& field) const {
        if (field == QLatin1String("changelog"))
            return changelog;
        if (field == QLatin1String("packageVersion"))
            return package.value(QStringLiteral("VERSION")).line;
        if (field == QLatin1String("productVersion"))
            return product.value(QStringLiteral("VERSION")).line;
        const QString key = field == QLatin1String("productId") ? QStringLiteral("ID") : field.toUpper();
        const int inProduct = product.value(key).line;
        return inProduct > 0 ? inProduct : package.value(key).line;
    }

    // For each row the product data keeps, the section of the file it came from (-1: none, for
    // a row added in the window), matched by a key (action and product, property name) in the
    // order of the file. Repeated sections are not rows of their own.
    static QVector<int> rowSections(const QList<Section>& sections, const QStringList& rowKeys,
                                    const std::function<QString(const Section&)>& sectionKey) {
        QHash<QString, QList<int>> byKey;
        for (int s = 0; s < sections.size(); ++s) {
            // Repeats are left out, so a row is matched to the first of two equal sections and to
            // no later copy.
            if (sections.at(s).repeats < 0)
                byKey[sectionKey(sections.at(s))].append(s);
        }
        QVector<int> result(rowKeys.size(), -1);
        for (int r = 0; r < rowKeys.size(); ++r) {
            auto it = byKey.find(rowKeys.at(r));
            // A key with no section left, or with none at all, keeps -1 for that row.
            if (it != byKey.end() && !it->isEmpty())
                result[r] = it->takeFirst();
        }
        return result;
    }

private:
    // Blanks around the header and the case of its letters do not matter: "  [product] " counts as
    // [Product].
    static Block blockOf(const QString& line) {
        const QString t = line.trimmed().toUpper();
        if (t == QLatin1String("[PACKAGE]"))
            return Block::Package;
        if (t == QLatin1String("[PRODUCT]"))
            return Block::Product;
        if (t == QLatin1String("[PRODUCTDEPENDENCY]"))
            return Block::Dependency;
        if (t == QLatin1String("[PRODUCTPROPERTY]"))
            return Block::Property;
        if (t == QLatin1String("[CHANGELOG]"))
            return Block::Changelog;
        return Block::None;
    }

    void parse(const QString& text) {
        // Splitting at '\n' alone leaves a trailing '\r' on each line of a CRLF file; headers and
        // values are trimmed, which removes it.
        texts = text.split(QLatin1Char('\n'));
        if (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast(); // the line feed of the last line opens no line
        // lines gets one entry per text line, so info() indexes both lists with the same line
        // number.
        const int n = texts.size();
        lines.resize(n);
        int i = 0;
        while (i < n) {
            // As the reader: the last line is never taken as a header.
            const Block block = i < n - 1 ? blockOf(texts.at(i)) : Block::None;
            if (block == Block::None) {
                ++i;
                continue;
            }
            int end = i + 1;
            // The section ends at the next line that begins with '[' after trimming, whether or
            // not that line is a known header. A line such as "[Foo]" therefore ends it as well
            // and then starts a run of Block::None lines.
            while (end < n && !texts.at(end).trimmed().startsWith(QLatin1Char('[')))
                ++end;
            QList<Section>* list = block == Block::Dependency ? &dependencies
                                   : block == Block::Property ? &properties
                                                              : nullptr;
            // Only dependency and property sections are listed, because the file may hold several
            // of each; [Package] and [Product] keys go into one hash each.
            if (list) {
                Section section;
                // The header is stored 1-based, like every other line in this class.
                section.header = i + 1;
                list->append(section);
            }
            for (int k = i + 1; k < end; ++k) {
                LineInfo& li = lines[k];
                li.block = block;
                // The index of the section just appended, or -1 for a Package, Product or
                // Changelog line.
                li.section = list ? list->size() - 1 : -1;
                const QString& line = texts.at(k);
                if (block == Block::Changelog) {
                    // Only the first non-blank line is kept; later changelog lines still get their
                    // block but no key.
                    if (changelog == 0 && !line.trimmed().isEmpty())
                        changelog = k + 1;
                    continue;
                }
                const int colon = line.indexOf(QLatin1Char(':'));
                // A line with no colon, or one starting with a colon, keeps its block and section
                // but records no key.
                if (colon <= 0)
                    continue;
                const QString value = line.mid(colon + 1).trimmed();
                if (list) {
                    // Section keys are trimmed and upper-cased, so " Name :" and "NAME:" name the
                    // same key.
                    const QString key = line.left(colon).trimmed().toUpper();
                    li.key = key;
                    list->last().keys.insert(key, {k + 1, value});
                    list->last().content += key + QLatin1Char(':') + value + QLatin1Char('\n');
                } else {
                    // [Package] and [Product] keys stand as written, blanks included.
                    const QString key = line.left(colon).toUpper();
                    li.key = key;
                    (block == Block::Package ? package : product).insert(key, {k + 1, value});
                }
            }
            // Goes on at the line that ended the section; if that line is itself a known header,
            // it opens the next section.
            i = end;
        }
        // Marks the repeats after the whole file is read, comparing full section contents within
        // each kind on its own.
        for (QList<Section>* list : {&dependencies, &properties}) {
            QHash<QString, int> first;
            for (int s = 0; s < list->size(); ++s) {
                // first holds the earliest section for each content, so a third or fourth copy
                // also points back to that first one.
                const auto it = first.constFind((*list)[s].content);
                if (it != first.constEnd())
                    (*list)[s].repeats = it.value();
                else
                    first.insert((*list)[s].content, s);
            }
        }
    }
};

// ---- The rules -------------------------------------------------------------------------------

// Collects the findings of one run; kept apart so that run() reads as the list of rules.
class Checker {
public:
    // The folder is stored with '/' separators, so the relative paths cut from QDirIterator's
    // results and the paths built by absolute() have the same form. The rows are copied from the
    // data once, and every rule reads these copies.
    Checker(const ControlFileData& data, const QString& folder, const packagecheck::Options& options)
        : m_data(data)
        , m_folder(QDir::fromNativeSeparators(folder))
        , m_options(options) {
        m_dependencyRows = m_data.dependencies();
        m_propertyRows = m_data.properties();
        // Read at once from the raw file. ControlIndex itself is built only when a finding asks
        // for a location, or when this flag calls for the repeat checks.
        m_mayHoldRepeats = mayHoldRepeats();
    }

    // The order matters. walkClientData() fills the file list that lookup() and the
    // unreferenced-script rule need, and checkScripts() sets m_newestScript for
    // checkPackageFile(). Findings are sorted only once every rule has run.
    CheckFindings run(const std::optional<JsonObjectList>& products) {
        walkClientData();
        checkIdentity();
        checkScripts();
        checkProperties();
        checkDependencies();
        checkChangelog();
        checkPackageFile();
        // The server rules run only with a product list. An empty list is still a list, so then
        // every dependency counts as unknown.
        if (products)
            checkAgainstServer(*products);
        sortBySeverity(m_findings);
        return m_findings;
    }

private:
    // The code is a Latin-1 literal from the callers; it should match an entry of codeTable() for
    // explain() and overrides to find it.
    void add(CheckSeverity severity, const char* code, const QString& message, const CheckLocation& where) {
        m_findings.append({severity, QString::fromLatin1(code), message, where});
    }

    QString absolute(const QString& relative) const { return m_folder + QLatin1Char('/') + relative; }

    // The control file's places, read when a finding first needs one (a clean package needs none).
    const ControlIndex& index() {
        if (m_index)
            return *m_index;
        m_index.emplace(m_folder);
        QStringList dependencyKeys;
        // A dependency row's key is its action and its required product, both lower-cased and
        // joined by a line feed, the same form that the section lambda builds from ACTION and
        // REQUIREDPRODUCT.
        for (const DependencyRow& row : qAsConst(m_dependencyRows))
            dependencyKeys << row.value(0).toLower() + QLatin1Char('\n') + row.value(1).toLower();
        m_dependencySections = ControlIndex::rowSections(
            m_index->dependencies, dependencyKeys, [](const ControlIndex::Section& s) -> QString {
                return s.key("ACTION").value.toLower() + QLatin1Char('\n') +
                       s.key("REQUIREDPRODUCT").value.toLower();
            });
        QStringList propertyKeys;
        // Property rows are matched by their name alone, lower-cased on both sides.
        for (const PropertyRow& row : qAsConst(m_propertyRows))
            propertyKeys << row.value(0).toString().toLower();
        m_propertySections = ControlIndex::rowSections(
            m_index->properties, propertyKeys,
            [](const ControlIndex::Section& s) -> QString { return s.key("NAME").value.toLower(); });
        return *m_index;
    }

    // Whether the file on disk holds more sections of a kind than the data has rows: only then
    // can the reader have dropped a repeated one.
    bool mayHoldRepeats() const {
        QFile file(absolute(CONTROL_FILE));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray lower = file.readAll().toLower();
        return lower.count("[productdependency]") > m_dependencyRows.size() ||
               lower.count("[productproperty]") > m_propertyRows.size();
    }

    CheckLocation field(const QString& name) {
        // The line is 0 when the file lacks the key; inControlFile() then keeps the location as a
        // plain field.
        return CheckLocation::atField(name).inControlFile(index().fieldLine(name));
    }
    // key: the section's key whose line tells best (upper case).
    CheckLocation dependency(int row, const char* key = "REQUIREDPRODUCT") {
        // index() runs first in this expression, so m_dependencySections is filled before value()
        // reads it; a row past the matched list gives -1.
        const int s = index().dependencies.isEmpty() ? -1 : m_dependencySections.value(row, -1);
        return CheckLocation::atDependency(row, m_dependencyRows.at(row).value(1))
            .inControlFile(s >= 0 ? m_index->dependencies.at(s).lineOf(key) : 0);
    }
    CheckLocation property(int row, const char* key = "NAME") {
        // Same as dependency(), for property rows and their sections.
        const int s = index().properties.isEmpty() ? -1 : m_propertySections.value(row, -1);
        return CheckLocation::atProperty(row, m_propertyRows.at(row).value(0).toString())
            .inControlFile(s >= 0 ? m_index->properties.at(s).lineOf(key) : 0);
    }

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
        // When two files differ only in case, the map holds the one the walk inserted last.
        const QString other = m_filesByLowerCase.value(relative.toLower());
        if (!other.isEmpty())
            return other;
        // Below a linked folder, which the walk does not enter.
        return QFileInfo(absolute(relative)).isFile() ? relative : QString();
    }

    // One pass over CLIENT_DATA: the file list for every lookup, and the rules on each entry.
    void walkClientData() {
        // The pattern is applied to each entry's own name, not to its whole path, so a folder with
        // a bad name is reported once and its contents separately.
        static const QRegularExpression portable(QStringLiteral("^[A-Za-z0-9._-]+$"));
        const QString base = absolute(CLIENT_DATA);
        // Cuts the folder and its '/', so every relative path starts with "CLIENT_DATA/".
        const int cut = m_folder.size() + 1;
        // Hidden and System are included so that dot files and broken symbolic links are also
        // visited. Without FollowSymlinks the iterator does not descend into linked folders, which
        // is why lookup() falls back to the disk.
        QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString relative = fi.filePath().mid(cut);
            // Applies to folders and files alike, before any other rule on the entry.
            if (!portable.match(fi.fileName()).hasMatch())
                add(CheckSeverity::Warning, "bad-file-name",
                    PackageCheckTexts::tr(
                        "The name \"%1\" holds blanks or characters outside A-Z, a-z, 0-9, \".\", \"_\" and "
                        "\"-\": the server's tools may mishandle it.")
                        .arg(fi.fileName()),
                    CheckLocation::atFile(relative));
            // exists() follows the link, so false means its target is missing. Such a link is not
            // added to the file list, so references to it count as missing.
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
            // A folder needs read permission to be listed and execute permission to be entered.
            // Folders never go into the file list.
            if (fi.isDir()) {
                if (!anyRead || !fi.isReadable() || !fi.isExecutable())
                    add(CheckSeverity::Error, "unreadable-file",
                        PackageCheckTexts::tr("The build cannot read this folder."),
                        CheckLocation::atFile(relative));
                continue;
            }
            // An unreadable file is still recorded below, so a script naming it does not also get
            // a missing-subscript finding.
            if (!anyRead || !fi.isReadable())
                add(CheckSeverity::Error, "unreadable-file",
                    PackageCheckTexts::tr("The build cannot read this file."),
                    CheckLocation::atFile(relative));
            m_files.insert(relative);
            m_filesByLowerCase.insert(relative.toLower(), relative);
            if (isClientScript(fi.fileName()))
                m_clientScripts << relative;
            const QDateTime modified = fi.lastModified();
            // Keeps the latest modification time among the walked files, with the file that has
            // it, for the stale-package-file message.
            if (!m_newestData.isValid() || modified > m_newestData) {
                m_newestData = modified;
                m_newestDataFile = relative;
            }
        }
    }

    // The server's own validation of ids, versions and names: what it refuses fails the build
    // on the server, long after the check could have said so.
    void checkIdentity() {
        // As the entry fields apply them: to the whole text (the property patterns have no end anchor).
        const auto whole = [](const QString& pattern) {
            // anchoredPattern makes a match cover the whole text, so a pattern without '$' cannot
            // accept a valid prefix followed by bad characters.
            return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        };
        const QRegularExpression idPattern =
            whole(m_options.newServer ? KYT_PRODUCT_ID_REGEX_NEW : KYT_PRODUCT_ID_REGEX_OLD);
        const QRegularExpression propertyPattern =
            whole(m_options.newServer ? KYT_PROPERTY_REGEX_NEW : KYT_PROPERTY_REGEX_OLD);
        const auto accepts = [](const QRegularExpression& re, const QString& text) {
            return re.match(text).hasMatch();
        };
        // The version patterns are the same for both server generations and are compiled once per
        // process.
        static const QRegularExpression productVersion = whole(KYT_PRODUCT_VER_REGEX);
        static const QRegularExpression packageVersion = whole(KYT_PACKAGE_VER_REGEX);
        const int maxLength = m_options.newServer ? 128 : 32;
        const QString idRule =
            PackageCheckTexts::tr(
                "the server accepts 1 to %1 lower-case letters, digits, \"-\", \"_\" and \".\"")
                .arg(maxLength);
        if (!accepts(idPattern, m_data.id()))
            add(CheckSeverity::Error, "invalid-product-id",
                PackageCheckTexts::tr("The product id \"%1\" is refused by the server: %2.")
                    .arg(m_data.id(), idRule),
                field(QStringLiteral("productId")));
        if (!accepts(productVersion, m_data.productversion()))
            add(CheckSeverity::Error, "invalid-version",
                PackageCheckTexts::tr(
                    "The product version \"%1\" is refused by the server: it accepts 1 to 32 "
                    "lower-case letters, digits and \".\".")
                    .arg(m_data.productversion()),
                field(QStringLiteral("productVersion")));
        if (!accepts(packageVersion, m_data.packageversion()))
            add(CheckSeverity::Error, "invalid-version",
                PackageCheckTexts::tr(
                    "The package version \"%1\" is refused by the server: it accepts 1 to 16 "
                    "lower-case letters, digits and \".\".")
                    .arg(m_data.packageversion()),
                field(QStringLiteral("packageVersion")));
        // Every required product is checked with the product-id pattern of the chosen server
        // generation; each failing row gets its own finding.
        for (int r = 0; r < m_dependencyRows.size(); ++r) {
            const QString product = m_dependencyRows.at(r).value(1);
            if (!accepts(idPattern, product))
                add(CheckSeverity::Error, "invalid-product-id",
                    PackageCheckTexts::tr(
                        "The required product \"%1\" is no product id the server accepts: %2.")
                        .arg(product, idRule),
                    dependency(r));
        }
        for (int r = 0; r < m_propertyRows.size(); ++r) {
            const QString name = m_propertyRows.at(r).value(0).toString();
            if (!accepts(propertyPattern, name))
                add(CheckSeverity::Error, "invalid-property-name",
                    PackageCheckTexts::tr(
                        "The property name \"%1\" is refused by the server: it accepts 1 to %2 "
                        "letters, digits, \"-\" and \"_\".")
                        .arg(name)
                        .arg(maxLength),
                    property(r));
        }
    }

    void checkScripts() {
        // In the order of m_data.scripts(): entry i of that list is the script of fields[i], and
        // headers[i] labels it in the message.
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
        // Stops at the shorter of the two lists, so extra entries in scripts() are not checked.
        for (int i = 0; i < scripts.size() && i < fields.size(); ++i) {
            const QString& name = scripts.at(i);
            // An empty name means the action has no script, which is no finding.
            if (name.isEmpty())
                continue;
            // Names are resolved below CLIENT_DATA and matched without regard to case; a name that
            // leaves CLIENT_DATA counts as missing.
            const QString found = lookup(inClientData(name));
            if (found.isEmpty()) {
                add(CheckSeverity::Error, "missing-script",
                    PackageCheckTexts::tr("The %1 script \"%2\" is not in CLIENT_DATA.")
                        .arg(headers.value(i), name),
                    field(fields.at(i)));
                continue;
            }
            queue << found;
        }
        // Each file is read once, however many statements name it; so include cycles end too.
        QSet<QString> scanned;
        // A breadth-first walk from the named scripts through every statement that names another
        // file.
        while (!queue.isEmpty()) {
            const QString script = queue.takeFirst();
            if (scanned.contains(script))
                continue;
            scanned.insert(script);
            // The latest modification time of all scanned scripts feeds checkPackageFile().
            m_newestScript = std::max(m_newestScript, QFileInfo(absolute(script)).lastModified());
            for (const ScriptReference& ref : script_references(absolute(script))) {
                // External references (the client agent's libraries) and empty ones are not
                // followed.
                if (ref.external() || ref.reference.isEmpty())
                    continue;
                // A reference holding a run-time variable cannot be resolved, so it gets a note at
                // the script's line and is not followed.
                if (ref.variable) {
                    add(CheckSeverity::Note, "reference-not-checked",
                        PackageCheckTexts::tr(
                            "The %1 statement names \"%2\", which holds a variable set at run "
                            "time: the reference was not checked.")
                            .arg(ref.keyword, ref.reference),
                        CheckLocation::atFile(script, ref.line));
                    continue;
                }
                // Sub-script references are resolved from CLIENT_DATA itself, not from the folder
                // of the script that names them.
                const QString found = lookup(inClientData(ref.reference));
                if (found.isEmpty()) {
                    add(CheckSeverity::Error, "missing-subscript",
                        PackageCheckTexts::tr("The %1 statement names \"%2\", which is not in CLIENT_DATA.")
                            .arg(ref.keyword, ref.reference),
                        CheckLocation::atFile(script, ref.line));
                    continue;
                }
                // A file already in the set is not queued again; the check at the top of the loop
                // still drops one queued twice before it was scanned.
                if (!scanned.contains(found))
                    queue << found;
            }
        }
        for (const QString& file : qAsConst(m_clientScripts)) {
            // Any script file of the walk that was never scanned, so reached neither from a field
            // nor from another script, is reported.
            if (!scanned.contains(file))
                add(CheckSeverity::Warning, "unreferenced-script",
                    PackageCheckTexts::tr("No script field and no other script names this script."),
                    CheckLocation::atFile(file));
        }
    }

    // A section the reader drops without a word because an earlier one is the same.
    template <class Rows>
    void checkRepeatedSections(const QList<ControlIndex::Section>& sections, const QVector<int>& rowSections,
                               const Rows& rows, bool dependencies) {
        // Maps a section back to its row. Rows without a section add -1 as a key, which no repeat
        // index ever equals.
        QHash<int, int> rowOfSection;
        for (int r = 0; r < rowSections.size(); ++r)
            rowOfSection.insert(rowSections.at(r), r);
        for (int s = 0; s < sections.size(); ++s) {
            const int first = sections.at(s).repeats;
            // Only sections that repeat an earlier one are reported; -1 marks a first occurrence.
            if (first < 0)
                continue;
            const int row = rowOfSection.value(first, -1);
            // The finding is reported on the row of the first section, since the repeat itself
            // became no row.
            if (row < 0 || row >= rows.size())
                continue; // the first one is no row of the data any more (deleted in the window)
            const int line = sections.at(s).header;
            const int firstLine = sections.at(first).header;
            if (dependencies)
                add(CheckSeverity::Warning, "duplicate-dependency",
                    PackageCheckTexts::tr(
                        "The dependency section in line %1 repeats the one in line %2 byte for "
                        "byte; the control file reader keeps only the first.")
                        .arg(line)
                        .arg(firstLine),
                    CheckLocation::atDependency(row, m_dependencyRows.at(row).value(1)).inControlFile(line));
            else
                add(CheckSeverity::Warning, "duplicate-property",
                    PackageCheckTexts::tr(
                        "The property section in line %1 repeats the one in line %2 byte for "
                        "byte; the control file reader keeps only the first.")
                        .arg(line)
                        .arg(firstLine),
                    CheckLocation::atProperty(row, m_propertyRows.at(row).value(0).toString())
                        .inControlFile(line));
        }
    }

    // Columns as the messages read them: 0 name, 1 type, 2 multiple values ("False" = a single
    // value), 3 editable ("False" = not editable), 5 values, 6 defaults.
    void checkProperties() {
        const QList<PropertyRow>& rows = m_propertyRows;
        QHash<QString, int> seen;
        seen.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const PropertyRow& row = rows.at(r);
            const QString name = row.value(0).toString();
            const QString type = row.value(1).toString();
            // Names are compared exactly, with case; the message gives the first row 1-based, e.g.
            // a duplicate of row index 0 says "first in row 1".
            if (seen.contains(name))
                add(CheckSeverity::Error, "duplicate-property",
                    PackageCheckTexts::tr("Property \"%1\" is defined more than once (first in row %2).")
                        .arg(name)
                        .arg(seen.value(name) + 1),
                    property(r));
            else
                seen.insert(name, r);
            const QStringList defaults = valueList(row.value(6));
            if (type == QLatin1String("bool")) {
                // Exactly one default is needed, trimmed and compared with case: {"true"}, {} and
                // {"True", "False"} all give the finding.
                const QString value = defaults.size() == 1 ? defaults.first().trimmed() : QString();
                if (value != QLatin1String("True") && value != QLatin1String("False"))
                    add(CheckSeverity::Error, "bool-default",
                        PackageCheckTexts::tr(
                            "The default of the bool property \"%1\" is \"%2\", not True or False.")
                            .arg(name, defaults.join(QStringLiteral(", "))),
                        property(r, "DEFAULT"));
                // A bool property skips the remaining default rules, so it gets at most one
                // default finding.
                continue;
            }
            // The finding reports the number of defaults, e.g. "has 2 defaults".
            if (row.value(2).toString() == QLatin1String("False") && defaults.size() > 1)
                add(CheckSeverity::Error, "multiple-defaults",
                    PackageCheckTexts::tr("Property \"%1\" takes a single value but has %2 defaults.")
                        .arg(name)
                        .arg(defaults.size()),
                    property(r, "DEFAULT"));
            if (row.value(3).toString() == QLatin1String("False")) {
                const QStringList values = valueList(row.value(5));
                // Defaults are compared exactly with the values, untrimmed; only the first default
                // missing from them is reported, because of the break.
                for (const QString& d : defaults) {
                    if (!values.contains(d)) {
                        add(CheckSeverity::Error, "default-not-in-values",
                            PackageCheckTexts::tr(
                                "The default \"%1\" of property \"%2\" is not among its values, and the "
                                "property is not editable.")
                                .arg(d, name),
                            property(r, "DEFAULT"));
                        break;
                    }
                }
            }
        }
        // index() is only forced here when the file may hold more sections than the data has rows.
        if (m_mayHoldRepeats)
            checkRepeatedSections(index().properties, m_propertySections, rows, false);
    }

    void checkDependencies() {
        const QList<DependencyRow>& rows = m_dependencyRows;
        QHash<QString, int> seen;
        seen.reserve(rows.size());
        const QString self = m_data.id();
        for (int r = 0; r < rows.size(); ++r) {
            const DependencyRow& row = rows.at(r);
            const QString action = row.value(0);
            const QString product = row.value(1);
            // Case-insensitive, so "MyProd" against the id "myprod" is a self-dependency.
            if (product.compare(self, Qt::CaseInsensitive) == 0)
                add(CheckSeverity::Error, "self-dependency",
                    PackageCheckTexts::tr("The %1 action depends on the product itself.").arg(action),
                    dependency(r));
            // The action is taken as written and the product lower-cased: ("setup", "Foo") and
            // ("setup", "foo") collide, while "Setup" and "setup" do not.
            const QString key = action + QLatin1Char('\n') + product.toLower();
            const auto it = seen.constFind(key);
            if (it != seen.constEnd())
                add(CheckSeverity::Error, "duplicate-dependency",
                    PackageCheckTexts::tr("The %1 action depends on \"%2\" twice (first in row %3).")
                        .arg(action, product)
                        .arg(it.value() + 1),
                    dependency(r));
            else
                seen.insert(key, r);
        }
        if (m_mayHoldRepeats)
            checkRepeatedSections(index().dependencies, m_dependencySections, rows, true);
    }

    void checkChangelog() {
        // A blank changelog has nothing to compare, so no finding.
        if (m_data.changelog().trimmed().isEmpty())
            return;
        const changelog::ProductInfo product{m_data.id(), m_data.productversion(), m_data.packageversion()};
        const QList<QStringList> table = changelog::table(m_data.changelog(), product);
        // No entry, or a header row with fewer than two elements, gives no finding either.
        if (table.isEmpty() || table.first().size() < 2)
            return;
        // Example: product version 1.0 and package version 2 give "(1.0-2)".
        const QString expected = QLatin1Char('(') + m_data.productversion() + QLatin1Char('-') +
                                 m_data.packageversion() + QLatin1Char(')');
        // The version is the header's word in parentheses, wherever the id (which may hold a blank
        // when it is not valid) leaves it; the last element of a row is the entry's text.
        const QStringList& header = table.first();
        // The second element is the fallback when no word is wrapped in parentheses.
        QString newest = header.at(1);
        // Stops before the last element, which is the entry's text, and takes the first word in
        // parentheses; a header with "(1.0-1)" against "(1.0-2)" then gives the warning.
        for (int i = 0; i + 1 < header.size(); ++i) {
            const QString& word = header.at(i);
            if (word.startsWith(QLatin1Char('(')) && word.endsWith(QLatin1Char(')'))) {
                newest = word;
                break;
            }
        }
        if (newest != expected)
            add(CheckSeverity::Warning, "changelog-version",
                PackageCheckTexts::tr("The newest changelog entry is for version %1, the package is %2.")
                    .arg(newest, expected),
                field(QStringLiteral("changelog")));
    }

    void checkPackageFile() {
        const QString name = m_data.packagename();
        // The package file name comes from the data and is taken relative to the package folder;
        // no file there means nothing to compare.
        const QFileInfo package(absolute(name));
        if (!package.isFile())
            return;
        const QDateTime built = package.lastModified();
        const QDateTime control = QFileInfo(absolute(CONTROL_FILE)).lastModified();
        QString message;
        // Only the first cause in the order control file, scripts, other CLIENT_DATA files is
        // named, so one stale package gives at most one warning. A missing control file gives an
        // invalid time and is skipped.
        if (control.isValid() && control > built)
            message = PackageCheckTexts::tr(
                "The package file of this version already exists and is older than the control file: "
                "a build has to rebuild it, add a version or stop.");
        else if (m_newestScript.isValid() && m_newestScript > built)
            message = PackageCheckTexts::tr(
                "The package file of this version already exists and is older than a script: a build "
                "has to rebuild it, add a version or stop.");
        else if (m_newestData.isValid() && m_newestData > built)
            message =
                PackageCheckTexts::tr("The package file of this version already exists and is older than "
                                      "\"%1\": a build has to rebuild it, add a version or stop.")
                    .arg(m_newestDataFile);
        if (!message.isEmpty())
            add(CheckSeverity::Warning, "stale-package-file", message, CheckLocation::atFile(name));
    }

    void checkAgainstServer(const JsonObjectList& products) {
        QSet<QString> known;
        const QString self = m_data.id();
        // Missing keys read as empty texts, so such a product compares with empty versions.
        const auto versionOf = [](const QJsonObject& o) {
            return QPair<QString, QString>(o.value(QStringLiteral("productVersion")).toString(),
                                           o.value(QStringLiteral("packageVersion")).toString());
        };
        // The product version decides, and the package version only breaks a tie;
        // compareVersions() above 0 means the first is newer.
        const auto newer = [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
            const int c = packagecheck::compareVersions(a.first, b.first);
            return c != 0 ? c > 0 : packagecheck::compareVersions(a.second, b.second) > 0;
        };
        const QPair<QString, QString> local(m_data.productversion(), m_data.packageversion());
        QPair<QString, QString> highest = local;
        // Ids are stored lower-cased, so the dependency check below ignores case.
        for (const QJsonObject& o : products) {
            const QString id = o.value(QStringLiteral("id")).toString();
            known.insert(id.toLower());
            // Only strictly newer versions replace the highest; the same version on the server
            // leaves it equal to local, so no warning.
            if (id.compare(self, Qt::CaseInsensitive) == 0 && newer(versionOf(o), highest))
                highest = versionOf(o);
        }
        // Example: local 1.0-1 and the server holding 1.0-2 gives a downgrade warning naming
        // 1.0-2.
        if (highest != local)
            add(CheckSeverity::Warning, "downgrade",
                PackageCheckTexts::tr(
                    "The config server has %1 in version %2, newer than %3: installing this package is a "
                    "downgrade.")
                    .arg(self, highest.first + QLatin1Char('-') + highest.second,
                         local.first + QLatin1Char('-') + local.second),
                field(QStringLiteral("productVersion")));
        for (int r = 0; r < m_dependencyRows.size(); ++r) {
            const QString product = m_dependencyRows.at(r).value(1);
            // With an empty product list every dependency is unknown.
            if (!known.contains(product.toLower()))
                add(CheckSeverity::Error, "unknown-dependency",
                    PackageCheckTexts::tr("The config server does not know the product \"%1\".").arg(product),
                    dependency(r));
        }
    }

    // A reference to the caller's data: the Checker must not outlive it, which run() below keeps
    // by using a temporary.
    const ControlFileData& m_data;
    QString m_folder;
    packagecheck::Options m_options;
    // Empty until index() first builds it.
    std::optional<ControlIndex> m_index;
    bool m_mayHoldRepeats = false;
    QList<DependencyRow> m_dependencyRows;
    QList<PropertyRow> m_propertyRows;
    QVector<int> m_dependencySections;
    QVector<int> m_propertySections;
    CheckFindings m_findings;
    QSet<QString> m_files;
    // Lower-cased path to the path as walked, for lookup() without regard to case.
    QHash<QString, QString> m_filesByLowerCase;
    QStringList m_clientScripts;
    // Stays invalid when no script was scanned; checkPackageFile() skips invalid times.
    QDateTime m_newestScript;
    QDateTime m_newestData;
    QString m_newestDataFile;
};

// ---- Overrides -------------------------------------------------------------------------------

struct Override {
    // Must name a code of codeTable(); the override codes themselves are refused.
    QString code;
    QString where; // a wildcard pattern; empty: anywhere
    QString reason;
    // The 1-based line in the override file, used for its own findings.
    int line = 0;
    // Set once a finding matches; an override never set gives an unused-override note.
    bool used = false;
};

// The texts a "where" of an override may name: the file (with or without its line), the
// control field, the required product or the property.
bool overrideMatches(const Override& o, const CheckLocation& where) {
    // An override without a place matches every finding of its code.
    if (o.where.isEmpty())
        return true;
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(o.where)));
    QStringList candidates = {where.file, where.field, where.name};
    // Also offers "file:line", so an override such as "CLIENT_DATA/a.ins:12" picks one line of a
    // script.
    if (!where.file.isEmpty() && where.line > 0)
        candidates << where.file + QLatin1Char(':') + QString::number(where.line);
    return std::any_of(candidates.cbegin(), candidates.cend(),
                       [&pattern](const QString& c) { return !c.isEmpty() && pattern.match(c).hasMatch(); });
}

bool isOverrideCode(const QString& code) {
    // These two codes report on the override file itself; applyOverrides() neither lets them be
    // overridden nor accepts them in a line.
    return code == QLatin1String("bad-override") || code == QLatin1String("unused-override");
}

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

// Only a line above 0 moves the location into the control file; with 0 the location is returned
// unchanged.
CheckLocation CheckLocation::inControlFile(int controlLine) const {
    CheckLocation l = *this;
    if (controlLine > 0) {
        l.file = CONTROL_FILE;
        l.line = controlLine;
    }
    return l;
}

QString CheckLocation::text() const {
    const QString inFile = line > 0 ? file + QLatin1Char(':') + QString::number(line) : file;
    const auto withFile = [&inFile](const QString& place) -> QString {
        // For a field location with no file this gives "field setupScript"; with one, "field
        // setupScript, VESK/control:12".
        return inFile.isEmpty() ? place : place + QStringLiteral(", ") + inFile;
    };
    switch (kind) {
    case Kind::Package:
        return QString(); // the package as a whole: nothing to point at
    case Kind::Field:
        return withFile(PackageCheckTexts::tr("field %1").arg(field));
    case Kind::Dependency:
        // Rows are shown 1-based: row 0 with product "foo" reads "dependency 1 (foo)".
        return withFile(PackageCheckTexts::tr("dependency %1 (%2)").arg(row + 1).arg(name));
    case Kind::Property:
        return withFile(PackageCheckTexts::tr("property %1 (%2)").arg(row + 1).arg(name));
    case Kind::File:
        return inFile;
    }
    return QString();
}

bool CheckLocation::operator==(const CheckLocation& o) const {
    return kind == o.kind && field == o.field && row == o.row && name == o.name && file == o.file &&
           line == o.line;
}

// ---- packagecheck ---------------------------------------------------------------------------

namespace packagecheck {

// Built once, on the first call. The order of its entries is the order of the manual rows, of
// codes() and of the JUnit test cases.
const QList<CodeInfo>& codeTable() {
    using S = CheckSeverity;
    // The texts are decoded as UTF-8, which the German entries with umlauts need.
    const auto s = [](const char* text) {
        return QString::fromUtf8(text);
    };
    // The one source of the code descriptions: --explain prints them, and the manual's tables
    // (English and German) must hold exactly manualTableRows() (tst_packagecheck compares).
    static const QList<CodeInfo> table = {
        {s("missing-script"), S::Error, false, s("A script field names a file that is not in CLIENT_DATA."),
         s("The client cannot run the action: the package fails on every client that gets it."),
         s("Put the script into CLIENT_DATA or correct the name in the script field."),
         s("Ein Skriptfeld nennt eine Datei, die nicht in CLIENT_DATA liegt."),
         s("Legen Sie das Skript in CLIENT_DATA ab oder korrigieren Sie den Namen im Skriptfeld.")},
        {s("missing-subscript"), S::Error, false,
         s("A sub, include_append, include_insert or importlib statement names a file that is not in "
           "CLIENT_DATA (location: script and line). References to libraries of the client agent are not "
           "checked."),
         s("The script stops at that statement on the client."),
         s("Add the file to CLIENT_DATA or correct the statement."),
         s("Eine sub-, include_append-, include_insert- oder importlib-Anweisung nennt eine Datei, die nicht "
           "in CLIENT_DATA liegt (Stelle: Skript und Zeile). Verweise auf Bibliotheken des Client-Agenten "
           "werden nicht geprüft."),
         s("Legen Sie die Datei in CLIENT_DATA ab oder korrigieren Sie die Anweisung.")},
        {s("reference-not-checked"), S::Note, false,
         s("A statement names its file through a variable set at run time ($...$), so which file it is "
           "cannot be known before."),
         s("A missing file would show only on the client."),
         s("Nothing, if the variable is right. Where the file lies in the package, name it with "
           "%ScriptPath% so that the check can follow it."),
         s("Eine Anweisung nennt ihre Datei über eine Variable, die erst zur Laufzeit gesetzt wird ($...$); "
           "welche Datei es ist, lässt sich vorher nicht wissen."),
         s("Nichts, wenn die Variable stimmt. Liegt die Datei im Paket, nennen Sie sie mit %ScriptPath%, "
           "damit die Prüfung ihr folgen kann.")},
        {s("default-not-in-values"), S::Error, false,
         s("A property that is not editable has a default that is not among its values."),
         s("Clients get a value that cannot be chosen, and the server may refuse the product."),
         s("Add the default to the values, choose one of the values as default, or make the property "
           "editable."),
         s("Eine nicht editierbare Eigenschaft hat eine Vorgabe, die nicht unter ihren Werten steht."),
         s("Nehmen Sie die Vorgabe in die Werte auf, wählen Sie einen der Werte als Vorgabe oder machen Sie "
           "die Eigenschaft editierbar.")},
        {s("multiple-defaults"), S::Error, false,
         s("A property without multiple values has more than one default."),
         s("The server refuses such a property."), s("Keep one default, or allow multiple values."),
         s("Eine Eigenschaft ohne Mehrfachauswahl hat mehrere Vorgaben."),
         s("Behalten Sie eine Vorgabe oder erlauben Sie die Mehrfachauswahl.")},
        {s("bool-default"), S::Error, false,
         s("The default of a bool property is neither True nor False, also when the control file holds "
           "another word (the line is given)."),
         s("The server's tools cannot read the property: the build fails."),
         s("Set the default to True or False."),
         s("Die Vorgabe einer bool-Eigenschaft ist weder True noch False, auch wenn die Steuerdatei ein "
           "anderes Wort enthält (mit Zeilenangabe)."),
         s("Setzen Sie die Vorgabe auf True oder False.")},
        {s("duplicate-property"), S::Error, false,
         s("A property is defined more than once. A section repeated byte for byte is only a warning: the "
           "reader keeps the first."),
         s("Clients get one of the definitions, and which one is not certain."),
         s("Delete the extra definition."),
         s("Eine Eigenschaft ist mehrmals definiert. Ein Abschnitt, der sich Byte für Byte wiederholt, ist "
           "nur eine Warnung: der Leser behält den ersten."),
         s("Löschen Sie die überzählige Definition.")},
        {s("invalid-property-name"), S::Error, false,
         s("A property name is empty, holds characters other than letters, digits, - and _, or is longer "
           "than the server allows (128 characters, 32 for the old server generation)."),
         s("The server refuses the product when it is installed."),
         s("Rename the property, and the scripts that read it."),
         s("Ein Eigenschaftsname ist leer, enthält andere Zeichen als Buchstaben, Ziffern, - und _ oder ist "
           "länger, als der Server erlaubt (128 Zeichen, 32 bei der alten Servergeneration)."),
         s("Benennen Sie die Eigenschaft um, auch in den Skripten, die sie lesen.")},
        {s("self-dependency"), S::Error, false, s("The product depends on itself."),
         s("The server cannot resolve the dependency: actions on the product fail."),
         s("Delete the dependency."), s("Das Produkt hängt von sich selbst ab."),
         s("Löschen Sie die Abhängigkeit.")},
        {s("duplicate-dependency"), S::Error, false,
         s("The same action depends twice on the same product. A section repeated byte for byte is only a "
           "warning, with both lines: the reader drops it without a word."),
         s("Two differing requirements contradict each other, and the server keeps only one of them."),
         s("Delete the extra dependency."),
         s("Dieselbe Aktion hängt zweimal vom selben Produkt ab. Ein Abschnitt, der sich Byte für Byte "
           "wiederholt, ist nur eine Warnung, mit beiden Zeilen: der Leser verwirft ihn kommentarlos."),
         s("Löschen Sie die überzählige Abhängigkeit.")},
        {s("invalid-product-id"), S::Error, false,
         s("The product id, or a product a dependency requires, is empty, holds characters other than "
           "lower-case letters, digits, -, _ and ., or is longer than the server allows (128 characters, 32 "
           "for the old server generation)."),
         s("The server refuses the package: the build fails on the server."),
         s("Use an id of lower-case letters, digits, -, _ and . only (the folder's name may stay)."),
         s("Die Produkt-ID oder ein Produkt, das eine Abhängigkeit verlangt, ist leer, enthält andere "
           "Zeichen "
           "als Kleinbuchstaben, Ziffern, -, _ und . oder ist länger, als der Server erlaubt (128 Zeichen, "
           "32 "
           "bei der alten Servergeneration)."),
         s("Verwenden Sie eine ID nur aus Kleinbuchstaben, Ziffern, -, _ und . (der Ordnername darf "
           "bleiben).")},
        {s("invalid-version"), S::Error, false,
         s("The product version (up to 32 characters) or the package version (up to 16) holds characters "
           "other than lower-case letters, digits and full stops."),
         s("The server refuses the package: the build fails on the server."),
         s("Write the version with lower-case letters, digits and full stops only, e.g. 1.0beta instead of "
           "1.0-beta."),
         s("Die Produktversion (bis 32 Zeichen) oder die Paketversion (bis 16) enthält andere Zeichen als "
           "Kleinbuchstaben, Ziffern und Punkte."),
         s("Schreiben Sie die Version nur mit Kleinbuchstaben, Ziffern und Punkten, z. B. 1.0beta statt "
           "1.0-beta.")},
        {s("rejected-value"), S::Error, false,
         s("The control file reader refuses a value (the line and the reason are given): a type other than "
           "localboot or netboot, a priority that is no whole number, a True/False field with another word, "
           "values or defaults that are no JSON lists."),
         s("The package cannot be opened, built or checked any further until the value is corrected."),
         s("Correct the value in the named line of VESK/control."),
         s("Der Leser der Steuerdatei lehnt einen Wert ab (mit Zeile und Grund): ein anderer Typ als "
           "localboot oder netboot, eine Priorität, die keine ganze Zahl ist, ein True/False-Feld mit einem "
           "anderen Wort, Werte oder Vorgaben, die keine JSON-Listen sind."),
         s("Korrigieren Sie den Wert in der genannten Zeile von VESK/control.")},
        {s("unreadable-control-file"), S::Error, false,
         s("VESK/control cannot be read: it is missing, it is not UTF-8 (line, column and byte are given), "
           "or the reader failed."),
         s("Nothing else of the package can be checked, and the server cannot build it."),
         s("Save the file as UTF-8 (the encoding setting of the editor), or restore it from a backup "
           "control-*.bak beside it."),
         s("VESK/control ist nicht lesbar: die Datei fehlt, ist nicht UTF-8 (mit Zeile, Spalte und Byte) "
           "oder der Leser scheiterte."),
         s("Speichern Sie die Datei als UTF-8 (Kodierung im Editor) oder stellen Sie sie aus einer Sicherung "
           "control-*.bak daneben wieder her.")},
        {s("unreadable-file"), S::Error, false,
         s("A file or folder in CLIENT_DATA cannot be read (also: nobody has a read permission)."),
         s("The build on the server cannot pack it."),
         s("Give the file read permission (the set-rights action does so on the server)."),
         s("Eine Datei oder ein Ordner in CLIENT_DATA ist nicht lesbar (auch: für niemanden ein Leserecht "
           "gesetzt)."),
         s("Geben Sie der Datei ein Leserecht (auf dem Server tut das die Aktion Rechte setzen).")},
        {s("dangling-link"), S::Error, false, s("A symbolic link in CLIENT_DATA points nowhere."),
         s("The build on the server fails on it, or packs nothing in its place."),
         s("Remove the link or let it point to an existing file."),
         s("Ein symbolischer Link in CLIENT_DATA zeigt ins Leere."),
         s("Entfernen Sie den Link oder lassen Sie ihn auf eine vorhandene Datei zeigen.")},
        {s("changelog-version"), S::Warning, false,
         s("The newest changelog entry names another version than product and package version."),
         s("The changelog on the server tells of another version than the one installed."),
         s("Add a changelog entry for this version, or correct the version of the newest entry."),
         s("Der neueste Changelog-Eintrag nennt eine andere Version als Produkt- und Paketversion."),
         s("Fügen Sie einen Changelog-Eintrag für diese Version hinzu oder korrigieren Sie die Version des "
           "neuesten Eintrags.")},
        {s("stale-package-file"), S::Warning, false,
         s("The package file of this version exists and is older than the control file, a script or another "
           "file below CLIENT_DATA."),
         s("A build has to rebuild it, add a version or stop; installing the old file rolls out the old "
           "content."),
         s("Build again: rebuild, or add a version."),
         s("Die Paketdatei dieser Version gibt es schon, und sie ist älter als die Steuerdatei, ein Skript "
           "oder "
           "eine andere Datei unter CLIENT_DATA."),
         s("Bauen Sie neu: neu bauen oder eine Version hinzufügen.")},
        {s("bad-file-name"), S::Warning, false,
         s("A name in CLIENT_DATA holds blanks or characters other than A-Z, a-z, 0-9, ., _ and -."),
         s("The server's tools and some clients mishandle such names."),
         s("Rename the file, and the statements that name it."),
         s("Ein Name in CLIENT_DATA enthält Leerzeichen oder andere Zeichen als A-Z, a-z, 0-9, ., _ und -."),
         s("Benennen Sie die Datei um, auch in den Anweisungen, die sie nennen.")},
        {s("unreferenced-script"), S::Warning, false,
         s("A script (.veskscript, .veskinc, .ins) is named by no script field and no other script."),
         s("It is packed and shipped but never runs: often a leftover, or a reference with a typing error."),
         s("Delete the script, or name it where it should run."),
         s("Ein Skript (.veskscript, .veskinc, .ins) wird von keinem Skriptfeld und keinem anderen Skript "
           "verwendet."),
         s("Löschen Sie das Skript oder nennen Sie es dort, wo es laufen soll.")},
        {s("unknown-dependency"), S::Error, true,
         s("Online: the config server does not know a product that a dependency requires."),
         s("Installing the package on clients fails at the dependency."),
         s("Install the required product on the server first, or correct its id."),
         s("Online: Der Config-Server kennt ein Produkt nicht, das eine Abhängigkeit verlangt."),
         s("Installieren Sie zuerst das benötigte Produkt auf dem Server oder korrigieren Sie seine ID.")},
        {s("downgrade"), S::Warning, true,
         s("Online: the config server has the product in a higher product or package version."),
         s("Installing this package replaces the newer version on the server."),
         s("Raise the product or package version, unless a downgrade is meant."),
         s("Online: Der Config-Server hat das Produkt in einer höheren Produkt- oder Paketversion."),
         s("Erhöhen Sie Produkt- oder Paketversion, wenn kein Downgrade gewollt ist.")},
        {s("server-check-skipped"), S::Note, false,
         s("The checks against the server did not run: offline, or the server's product list could not be "
           "read (the reason is given)."),
         s("Unknown dependencies and downgrades were not looked for."),
         s("Check again with a connection to the server."),
         s("Die Prüfungen gegen den Server liefen nicht: offline, oder die Produktliste des Servers war "
           "nicht "
           "lesbar (mit Grund)."),
         s("Prüfen Sie erneut mit Verbindung zum Server.")},
        {s("bad-override"), S::Warning, false,
         s("A line of the override file check-overrides is not of the form \"code [where] # reason\", or "
           "names an unknown code."),
         s("The override does not apply: the finding it is meant for still counts."),
         s("Write the line as code, optional place and # reason, e.g. \"unreferenced-script "
           "CLIENT_DATA/old.veskscript # kept for reference\"."),
         s("Eine Zeile der Override-Datei check-overrides hat nicht die Form \"code [Stelle] # Grund\" oder "
           "nennt einen unbekannten Code."),
         s("Schreiben Sie die Zeile als Code, optionale Stelle und # Grund, z. B. \"unreferenced-script "
           "CLIENT_DATA/old.veskscript # bleibt als Vorlage\".")},
        {s("unused-override"), S::Note, false,
         s("An override of check-overrides matches no finding any more."),
         s("A stale override would hide a later finding of the same kind."),
         s("Delete the line from check-overrides."),
         s("Ein Override in check-overrides trifft keinen Befund mehr."),
         s("Löschen Sie die Zeile aus check-overrides.")},
    };
    // Each entry holds: code, usual severity, whether it needs the server, then meaning, why and
    // fix in English, then meaning and fix in German.
    return table;
}

const QList<QPair<QString, CheckSeverity>>& codes() {
    // Derived from codeTable() once, on the first call, and kept in the same order.
    static const QList<QPair<QString, CheckSeverity>> list = [] {
        QList<QPair<QString, CheckSeverity>> l;
        for (const CodeInfo& c : codeTable())
            l.append({c.code, c.severity});
        return l;
    }();
    return list;
}

// An unknown code gives an empty text. Example: "dangling-link (error)" followed by the What, Why
// and Fix lines.
QString explain(const QString& code) {
    for (const CodeInfo& c : codeTable()) {
        if (c.code != code)
            continue;
        return c.code + QStringLiteral(" (") + severityName(c.severity).toLower() +
               (c.server ? QStringLiteral(", needs the config server") : QString()) + QStringLiteral(")\n") +
               QStringLiteral("  What:  ") + c.meaning + QLatin1Char('\n') + QStringLiteral("  Why:   ") +
               c.why + QLatin1Char('\n') + QStringLiteral("  Fix:   ") + c.fix + QLatin1Char('\n');
    }
    return QString();
}

QString manualTableRows(const QString& language) {
    // Any language but "de" gives the English table.
    const bool german = language == QLatin1String("de");
    QString out;
    for (const CodeInfo& c : codeTable()) {
        QString severity;
        switch (c.severity) {
        case CheckSeverity::Error:
            severity = german ? QStringLiteral("Fehler") : QStringLiteral("Error");
            break;
        case CheckSeverity::Warning:
            severity = german ? QStringLiteral("Warnung") : QStringLiteral("Warning");
            break;
        case CheckSeverity::Note:
        // Overridden appears in no entry of the table but is mapped like a note so that every case
        // of the switch sets the text.
        case CheckSeverity::Overridden:
            severity = german ? QStringLiteral("Hinweis") : QStringLiteral("Note");
            break;
        }
        out += QStringLiteral(
                   "    <tr id=\"code-%1\"><td><code>%1</code></td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                   .arg(c.code, severity, (german ? c.meaningDe : c.meaning).toHtmlEscaped(),
                        (german ? c.fixDe : c.fix).toHtmlEscaped());
    }
    return out;
}

// Stable upper-case names for the text report; the JSON and JUnit output use them lower-cased.
QString severityName(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error:
        return QStringLiteral("ERROR");
    case CheckSeverity::Warning:
        return QStringLiteral("WARNING");
    case CheckSeverity::Note:
        return QStringLiteral("NOTE");
    case CheckSeverity::Overridden:
        return QStringLiteral("OVERRIDDEN");
    }
    return QString();
}

// Translated names for display, unlike severityName().
QString severityText(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error:
        return PackageCheckTexts::tr("Error");
    case CheckSeverity::Warning:
        return PackageCheckTexts::tr("Warning");
    case CheckSeverity::Note:
        return PackageCheckTexts::tr("Note");
    case CheckSeverity::Overridden:
        return PackageCheckTexts::tr("Overridden");
    }
    return QString();
}

CheckFindings run(const ControlFileData& data, const QString& folder,
                  const std::optional<JsonObjectList>& serverProducts, const Options& options) {
    // The Checker lives only for this call, so its reference to data is held no longer than the
    // caller's own.
    return Checker(data, folder, options).run(serverProducts);
}

// ---- Reading the control file ---------------------------------------------------------------

std::optional<CheckFinding> encodingProblem(const QString& folder) {
    QFile file(folder + QLatin1Char('/') + CONTROL_FILE);
    // An unopenable file gives no finding here; load() has already checked that the file exists.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = bytes.size();
    int line = 1;
    int lineStart = 0;
    // A leading byte order mark is skipped but still counted in lineStart, so positions on the
    // first line count its three bytes.
    int i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (c == '\n') {
                ++line;
                lineStart = i + 1;
            }
            ++i;
            continue;
        }
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF keep length 0 and so are invalid.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After 0xE0 the second byte must be 0xA0 or higher, which refuses overlong forms;
            // after 0xED it must be at most 0x9F, which refuses the surrogate range.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After 0xF0 the second byte must be 0x90 or higher, and after 0xF4 at most 0x8F,
            // which ends at U+10FFFF.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        // A sequence cut off at the end of the file is invalid too.
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = b[i + k];
            // Only the second byte has the narrowed range; the later ones need 0x80 to 0xBF.
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (!valid)
            return CheckFinding{
                CheckSeverity::Error, QStringLiteral("unreadable-control-file"),
                PackageCheckTexts::tr("The control file is not UTF-8: line %1 holds the byte 0x%2 at byte %3 "
                                      "of the line (saved as Latin-1 or Windows-1252?).")
                    .arg(line)
                    .arg(QString::number(c, 16).toUpper())
                    .arg(i - lineStart + 1),
                CheckLocation::atFile(CONTROL_FILE, line)};
        i += length;
    }
    return std::nullopt;
}

CheckFinding readerFailure(const QString& message, const QString& folder) {
    static const QRegularExpression linePattern(QStringLiteral(" \\(line (\\d+): "));
    int line = 0;
    QString reason = message;
    QRegularExpressionMatchIterator it = linePattern.globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        line = m.captured(1).toInt();
        // The reason is everything before the last match, trimmed.
        reason = message.left(m.capturedStart()).trimmed();
    }
    CheckFinding f{CheckSeverity::Error, QStringLiteral("rejected-value"), QString(),
                   CheckLocation::atFile(CONTROL_FILE, line)};
    // Without a line the finding points at the control file alone and the message gives the reason
    // only.
    if (line <= 0) {
        f.message = PackageCheckTexts::tr("The control file reader refuses the file: %1").arg(reason);
        return f;
    }
    // Re-reads the file to learn which section and key the line holds, so that a more specific
    // code than rejected-value can be chosen.
    const ControlIndex index(folder);
    const ControlIndex::LineInfo info = index.info(line);
    const QString text = index.textOf(line).trimmed();
    f.message = PackageCheckTexts::tr("The control file reader refuses line %1, \"%2\": %3")
                    .arg(line)
                    .arg(text, reason);
    using B = ControlIndex::Block;
    if (info.block == B::Property && info.section >= 0) {
        const ControlIndex::Section& section = index.properties.at(info.section);
        // The key must be DEFAULT and the section's type exactly "bool"; other types keep
        // rejected-value.
        if (info.key == QLatin1String("DEFAULT") && section.key("TYPE").value == QLatin1String("bool")) {
            f.code = QStringLiteral("bool-default");
            f.message =
                PackageCheckTexts::tr("The default of the bool property \"%1\" is \"%2\", not True or "
                                      "False (line %3).")
                    .arg(section.key("NAME").value, section.key("DEFAULT").value)
                    .arg(line);
        } else if (info.key == QLatin1String("NAME")) {
            f.code = QStringLiteral("invalid-property-name");
        }
    } else if ((info.block == B::Package || info.block == B::Product) && info.key == QLatin1String("ID")) {
        f.code = QStringLiteral("invalid-product-id");
    } else if (info.block == B::Dependency && info.key == QLatin1String("REQUIREDPRODUCT")) {
        f.code = QStringLiteral("invalid-product-id");
    } else if ((info.block == B::Package || info.block == B::Product) &&
               info.key == QLatin1String("VERSION")) {
        f.code = QStringLiteral("invalid-version");
    }
    return f;
}

// Reports on reading only: an empty result means the data now holds the file's content and *loaded
// is true. The existence check comes first, then the encoding check, and only then the reader.
CheckFindings load(ControlFileData& data, const QString& folder, bool* loaded) {
    if (loaded)
        *loaded = false;
    const QString path = folder + QLatin1Char('/') + CONTROL_FILE;
    const auto unreadable = [](const QString& message) {
        return CheckFindings{{CheckSeverity::Error, QStringLiteral("unreadable-control-file"), message,
                              CheckLocation::atFile(CONTROL_FILE)}};
    };
    if (!QFileInfo(path).isFile())
        return unreadable(PackageCheckTexts::tr("The package folder has no control file VESK/control."));
    // A file that is not UTF-8 is never given to the reader, so its one finding is the encoding
    // finding.
    if (const std::optional<CheckFinding> encoding = encodingProblem(folder))
        return {*encoding};
    bool read = false;
    // The dataLoaded signal is the only sign of success: read is set only if it arrives before the
    // disconnect below, that is during load_data().
    const QMetaObject::Connection connection =
        QObject::connect(&data, &ControlFileData::dataLoaded, &data, [&read](bool ok) { read = ok; });
    CheckFindings findings;
    try {
        data.load_data(folder);
    } catch (const ValidationError& e) {
        // A validation error keeps rejected-value or the more specific code that readerFailure()
        // chose.
        findings << readerFailure(e.message(), folder);
    } catch (const std::exception& e) {
        findings << readerFailure(QString::fromUtf8(e.what()), folder);
        // Any other exception is reported as unreadable, but keeps the line and message that
        // readerFailure() found.
        findings.last().code = QStringLiteral("unreadable-control-file");
    } catch (...) {
        findings << readerFailure(QStringLiteral("unknown failure"), folder);
        findings.last().code = QStringLiteral("unreadable-control-file");
    }
    QObject::disconnect(connection);
    if (!findings.isEmpty())
        return findings;
    // No exception and no success signal still counts as a file that cannot be read.
    if (!read)
        return unreadable(PackageCheckTexts::tr("The control file VESK/control cannot be read."));
    if (loaded)
        *loaded = true;
    return {};
}

// ---- Overrides -------------------------------------------------------------------------------

QString overrideFileName() {
    return QStringLiteral("check-overrides");
}

// Without an override file the findings are returned unchanged and unsorted. Otherwise each valid
// line marks the findings it matches as Overridden, and invalid or unused lines add findings of
// their own.
CheckFindings applyOverrides(const CheckFindings& findings, const QString& folder) {
    QFile file(folder + QLatin1Char('/') + overrideFileName());
    if (!file.open(QIODevice::ReadOnly))
        return findings;
    const QString name = overrideFileName();
    CheckFindings result = findings;
    QList<Override> overrides;
    // Trimming each line below also removes the carriage return of CRLF files.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QSet<QString> known;
    for (const CodeInfo& c : codeTable())
        known.insert(c.code);
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first '#' splits the line: "unreferenced-script CLIENT_DATA/old.veskscript # kept"
        // gives the code, the place and the reason "kept".
        const int hash = line.indexOf(QLatin1Char('#'));
        const QString head = (hash < 0 ? line : line.left(hash)).trimmed();
        Override o;
        o.line = n + 1;
        o.reason = hash < 0 ? QString() : line.mid(hash + 1).trimmed();
        const int blank = head.indexOf(QRegularExpression(QStringLiteral("\\s")));
        o.code = blank < 0 ? head : head.left(blank);
        // The place is the rest of the head after the first blank, trimmed, so blanks inside it
        // are kept.
        o.where = blank < 0 ? QString() : head.mid(blank).trimmed();
        QString problem;
        // An unknown code and an override code both get the same "no code" message.
        if (!known.contains(o.code) || isOverrideCode(o.code))
            problem = PackageCheckTexts::tr("\"%1\" is no code of the package check.").arg(o.code);
        else if (o.reason.isEmpty())
            problem =
                PackageCheckTexts::tr("The override of %1 gives no reason (\"# reason\" at the end of the "
                                      "line): it does not apply.")
                    .arg(o.code);
        if (!problem.isEmpty()) {
            result.append({CheckSeverity::Warning, QStringLiteral("bad-override"), problem,
                           CheckLocation::atFile(name, o.line)});
            // A refused line adds no override, so the finding it was meant for keeps its severity.
            continue;
        }
        overrides << o;
    }
    for (CheckFinding& f : result) {
        // Findings that are already overridden and the override file's own findings, including the
        // bad-override ones just appended, are left as they are.
        if (f.severity == CheckSeverity::Overridden || isOverrideCode(f.code))
            continue;
        // The first matching override in file order wins. One override may cover many findings,
        // but a finding takes only one override.
        for (Override& o : overrides) {
            if (o.code != f.code || !overrideMatches(o, f.where))
                continue;
            o.used = true;
            // The old severity is kept so that reports can show what the finding was.
            f.original = f.severity;
            f.severity = CheckSeverity::Overridden;
            f.reason = o.reason;
            break;
        }
    }
    for (const Override& o : qAsConst(overrides)) {
        if (!o.used)
            result.append({CheckSeverity::Note, QStringLiteral("unused-override"),
                           PackageCheckTexts::tr("The override of %1 matches no finding.").arg(o.code),
                           CheckLocation::atFile(name, o.line)});
    }
    // Re-sorted because Overridden findings and the appended notes and warnings change the
    // severity order.
    sortBySeverity(result);
    return result;
}

// ---- Reports ---------------------------------------------------------------------------------

int count(const CheckFindings& findings, CheckSeverity severity) {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(),
                      [severity](const CheckFinding& f) { return f.severity == severity; }));
}

// Any error fails. Warnings fail only with FailOn::Warning, and overridden findings never count.
bool fails(const CheckFindings& findings, FailOn failOn) {
    return count(findings, CheckSeverity::Error) > 0 ||
           (failOn == FailOn::Warning && count(findings, CheckSeverity::Warning) > 0);
}

namespace {

QString findingLine(const CheckFinding& f) {
    // Example: "ERROR missing-script: ... (field setupScript, VESK/control:3)".
    QString out = severityName(f.severity) + QLatin1Char(' ') + f.code + QStringLiteral(": ") + f.message;
    const QString where = f.where.text();
    if (!where.isEmpty())
        out += QStringLiteral(" (") + where + QLatin1Char(')');
    if (f.severity == CheckSeverity::Overridden)
        out += QStringLiteral(" [was ") + severityName(f.original) + QStringLiteral(", overridden: ") +
               f.reason + QLatin1Char(']');
    return out;
}

QString summaryLine(const CheckFindings& findings) {
    // Notes are left out of the summary; overridden findings appear only when there are some.
    QString out = QStringLiteral("%1 errors, %2 warnings")
                      .arg(count(findings, CheckSeverity::Error))
                      .arg(count(findings, CheckSeverity::Warning));
    const int overridden = count(findings, CheckSeverity::Overridden);
    if (overridden > 0)
        out += QStringLiteral(", %1 overridden").arg(overridden);
    return out;
}

QJsonArray findingsArray(const CheckFindings& findings) {
    // Indexed by the location kind's integer value, so this list follows the order of the Kind
    // enumerators: package, field, dependency, property, file.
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
        // The row is written 1-based, like text() shows it; a negative row is left out.
        if (f.where.row >= 0)
            o.insert(QStringLiteral("row"), f.where.row + 1);
        if (!f.where.name.isEmpty())
            o.insert(QStringLiteral("name"), f.where.name);
        if (!f.where.file.isEmpty())
            o.insert(QStringLiteral("file"), f.where.file);
        if (f.where.line > 0)
            o.insert(QStringLiteral("line"), f.where.line);
        if (f.severity == CheckSeverity::Overridden) {
            o.insert(QStringLiteral("overriddenSeverity"), severityName(f.original).toLower());
            o.insert(QStringLiteral("reason"), f.reason);
        }
        array.append(o);
    }
    return array;
}

} // namespace

QString toText(const CheckFindings& findings) {
    QString out;
    for (const CheckFinding& f : findings)
        out += findingLine(f) + QLatin1Char('\n');
    // The summary line follows the findings even when there are none, so the output always ends
    // with it.
    return out + summaryLine(findings) + QLatin1Char('\n');
}

QByteArray toJson(const CheckFindings& findings) {
    return QJsonDocument(findingsArray(findings)).toJson(QJsonDocument::Indented);
}

// Every subfolder with a VESK folder is checked, in name order. The rules run only on a control
// file that loaded; the same extra findings are added to every package before its overrides apply.
QList<PackageReport> checkAll(const QString& folder, const std::optional<JsonObjectList>& serverProducts,
                              const CheckFindings& extra, const Options& options) {
    QList<PackageReport> reports;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString package = dir.filePath(name);
        // A subfolder without a VESK folder gets no report at all.
        if (!QFileInfo(package + QStringLiteral("/VESK")).isDir())
            continue; // not a package folder
        ControlFileData data;
        bool loaded = false;
        CheckFindings findings = load(data, package, &loaded);
        if (loaded)
            findings = run(data, package, serverProducts, options);
        findings += extra;
        reports.append({name, package, applyOverrides(findings, package), loaded});
    }
    return reports;
}

QString foldersToText(const QList<PackageReport>& reports) {
    QString out;
    CheckFindings all;
    int failing = 0;
    for (const PackageReport& r : reports) {
        // Each package gets a header with its name and native folder path, then its own findings
        // and summary.
        out += QStringLiteral("== ") + r.package + QStringLiteral(" (") + QDir::toNativeSeparators(r.folder) +
               QStringLiteral(") ==\n") + toText(r.findings);
        all += r.findings;
        // Counted after the overrides, so a package whose errors are all overridden does not count
        // as failing.
        if (count(r.findings, CheckSeverity::Error) > 0)
            ++failing;
    }
    return out + QStringLiteral("%1 packages, %2 with errors: %3 in all\n")
                     .arg(reports.size())
                     .arg(failing)
                     .arg(summaryLine(all));
}

// The counts are taken per severity, with overridden findings counted apart from their old
// severity.
QByteArray foldersToJson(const QList<PackageReport>& reports) {
    QJsonArray array;
    for (const PackageReport& r : reports) {
        array.append(QJsonObject{
            {QStringLiteral("package"), r.package},
            {QStringLiteral("folder"), QDir::toNativeSeparators(r.folder)},
            {QStringLiteral("findings"), findingsArray(r.findings)},
            {QStringLiteral("errors"), count(r.findings, CheckSeverity::Error)},
            {QStringLiteral("warnings"), count(r.findings, CheckSeverity::Warning)},
            {QStringLiteral("notes"), count(r.findings, CheckSeverity::Note)},
            {QStringLiteral("overridden"), count(r.findings, CheckSeverity::Overridden)},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray toJUnit(const QList<PackageReport>& reports, FailOn failOn, const QDateTime& when) {
    // Errors always fail a test case; warnings only with FailOn::Warning. Overridden findings
    // never fail one.
    const auto failing = [failOn](const CheckFinding& f) {
        return f.severity == CheckSeverity::Error ||
               (failOn == FailOn::Warning && f.severity == CheckSeverity::Warning);
    };
    // One JUnit test case per code that ran for a package.
    struct Case {
        QString code;
        CheckFindings failures;
        CheckFindings others;
        QString skipped; // the reason when the check did not run
    };
    struct Suite {
        QList<Case> cases;
        CheckFindings loose; // findings of codes that are no test case (notes)
        int failures = 0;
        int skipped = 0;
    };
    QList<Suite> suites;
    int tests = 0;
    int failures = 0;
    int skipped = 0;
    for (const PackageReport& r : reports) {
        Suite suite;
        // The server-check-skipped note, when present, gives the reason for skipping the server's
        // cases.
        const auto skip = std::find_if(r.findings.cbegin(), r.findings.cend(), [](const CheckFinding& f) {
            return f.code == QLatin1String("server-check-skipped");
        });
        const bool loaded = r.loaded;
        // The codes that ran: with a readable control file every rule (the server's only with its
        // product list); otherwise only the reading.
        QStringList ran;
        for (const CodeInfo& c : codeTable()) {
            // Notes and the override codes are no test cases. With a loaded control file every
            // other code becomes one; otherwise only the codes that have findings.
            if (c.severity == CheckSeverity::Note || isOverrideCode(c.code))
                continue;
            if (loaded || std::any_of(r.findings.cbegin(), r.findings.cend(),
                                      [&c](const CheckFinding& f) { return f.code == c.code; }))
                ran << c.code;
        }
        for (const CheckFinding& f : r.findings) {
            // An overridden finding counts by its old severity, so a bad-override or other
            // non-note code with findings gets a case even when it was not in the list.
            const CheckSeverity severity = f.severity == CheckSeverity::Overridden ? f.original : f.severity;
            if (!ran.contains(f.code) && severity != CheckSeverity::Note)
                ran << f.code; // bad-override
        }
        for (const QString& code : qAsConst(ran)) {
            Case c;
            c.code = code;
            const bool server =
                std::any_of(codeTable().cbegin(), codeTable().cend(),
                            [&code](const CodeInfo& i) { return i.code == code && i.server; });
            // A server code is skipped when the server check was reported skipped, or when the
            // control file did not load.
            if (server && (skip != r.findings.cend() || !loaded))
                c.skipped = skip != r.findings.cend()
                                ? skip->message
                                : PackageCheckTexts::tr("The control file could not be read.");
            suite.cases << c;
        }
        // Each finding goes to its code's case, as a failure or as output; findings whose code has
        // no case, such as the notes, go into the suite's loose output.
        for (const CheckFinding& f : r.findings) {
            const auto c = std::find_if(suite.cases.begin(), suite.cases.end(),
                                        [&f](const Case& k) { return k.code == f.code; });
            if (c == suite.cases.end())
                suite.loose << f;
            else if (failing(f))
                c->failures << f;
            else
                c->others << f;
        }
        for (const Case& c : qAsConst(suite.cases)) {
            // A case with several failing findings counts as one failure.
            suite.failures += c.failures.isEmpty() ? 0 : 1;
            suite.skipped += c.skipped.isEmpty() ? 0 : 1;
        }
        tests += suite.cases.size();
        failures += suite.failures;
        skipped += suite.skipped;
        suites << suite;
    }

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("testsuites"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("package check"));
    w.writeAttribute(QStringLiteral("tests"), QString::number(tests));
    w.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    // Findings are reported as failures, never as JUnit errors, so the errors count is always 0;
    // no time is measured, so every time is 0.
    w.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    w.writeAttribute(QStringLiteral("time"), QStringLiteral("0"));
    const QString timestamp = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QString host = QSysInfo::machineHostName();
    const auto lines = [](const CheckFindings& findings) {
        QStringList out;
        for (const CheckFinding& f : findings)
            out << findingLine(f);
        return out.join(QLatin1Char('\n'));
    };
    for (int s = 0; s < suites.size(); ++s) {
        // suites was built in the order of reports, so index s names the same package in both.
        const PackageReport& r = reports.at(s);
        const Suite& suite = suites.at(s);
        w.writeStartElement(QStringLiteral("testsuite"));
        w.writeAttribute(QStringLiteral("name"), r.package);
        w.writeAttribute(QStringLiteral("package"), r.package);
        w.writeAttribute(QStringLiteral("id"), QString::number(s));
        w.writeAttribute(QStringLiteral("hostname"), host);
        w.writeAttribute(QStringLiteral("timestamp"), timestamp);
        w.writeAttribute(QStringLiteral("tests"), QString::number(suite.cases.size()));
        w.writeAttribute(QStringLiteral("failures"), QString::number(suite.failures));
        w.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("skipped"), QString::number(suite.skipped));
        w.writeAttribute(QStringLiteral("time"), QStringLiteral("0"));
        w.writeStartElement(QStringLiteral("properties"));
        w.writeEmptyElement(QStringLiteral("property"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("folder"));
        w.writeAttribute(QStringLiteral("value"), QDir::toNativeSeparators(r.folder));
        w.writeEndElement();
        for (const Case& c : suite.cases) {
            w.writeStartElement(QStringLiteral("testcase"));
            w.writeAttribute(QStringLiteral("name"), c.code);
            w.writeAttribute(QStringLiteral("classname"), r.package);
            w.writeAttribute(QStringLiteral("time"), QStringLiteral("0"));
            // A skipped case can still hold findings, and those are written after the skipped
            // element.
            if (!c.skipped.isEmpty()) {
                w.writeEmptyElement(QStringLiteral("skipped"));
                w.writeAttribute(QStringLiteral("message"), c.skipped);
            }
            if (!c.failures.isEmpty()) {
                // The failure element's message is the first failing finding with its location;
                // its body lists every failing finding, one per line.
                const CheckFinding& first = c.failures.first();
                const QString where = first.where.text();
                w.writeStartElement(QStringLiteral("failure"));
                w.writeAttribute(QStringLiteral("message"),
                                 where.isEmpty()
                                     ? first.message
                                     : first.message + QStringLiteral(" (") + where + QLatin1Char(')'));
                w.writeAttribute(QStringLiteral("type"), severityName(first.severity).toLower());
                w.writeCharacters(lines(c.failures));
                w.writeEndElement();
            }
            if (!c.others.isEmpty())
                w.writeTextElement(QStringLiteral("system-out"), lines(c.others));
            w.writeEndElement();
        }
        // Findings outside any case go into a suite-level output element after the cases.
        if (!suite.loose.isEmpty())
            w.writeTextElement(QStringLiteral("system-out"), lines(suite.loose));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Returns a value above 0 when a is newer than b, 0 when equal, and below 0 otherwise, as newer()
// in checkAgainstServer() reads it.
int compareVersions(const QString& a, const QString& b) {
    return Helper::compare_versions(a, b);
}

} // namespace packagecheck

} // namespace kyt
