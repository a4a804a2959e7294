/*
 * Holds a product's control file in memory and converts it to and from text. ControlFileData keeps
 * the [Package] and [Product] fields, the property and dependency rows, the changelog, unknown
 * keys by section, and the file's own spellings of JSON values. Each setter checks its value and
 * throws ValidationError on refusal. load_data reads VESK/control, load_control_bytes decodes it
 * as UTF-8 and parse_control walks the sections through those setters. control_head followed by
 * changelog_text writes the file again, save_data replaces it on disk with a backup, and the
 * dataLoaded and dataSaved signals report each outcome. Lines of multi-line texts that the reader
 * would misread are written with one leading blank and read back without it, so a text survives a
 * save and a load unchanged.
 */
#include "datadefinition.h"

#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>

namespace kyt {

namespace {

// The flag spellings are compared case-sensitively, so "true" or "TRUE" is not a flag anywhere in
// this file.
const QString TRUE_TEXT = QStringLiteral("True");
const QString FALSE_TEXT = QStringLiteral("False");

// Expects text that is already trimmed; callers trim first.
bool isFlag(const QString& trimmed) {
    return trimmed == TRUE_TEXT || trimmed == FALSE_TEXT;
}

// Calls the given ConfigHandler getter through its member pointer, or returns the fallback when
// ConfigHandler::cfg() gives no object.
QString settingOrDefault(QString (ConfigHandler::*getter)() const, const QString& fallback) {
    const ConfigHandler* cfg = ConfigHandler::cfg();
    return cfg ? (cfg->*getter)() : fallback;
}

// Extended unless the setting holds something other than "True"; with no configuration object it
// counts as extended.
bool extendedChangelog() {
    return settingOrDefault(&ConfigHandler::use_extended_changelog, TRUE_TEXT) == TRUE_TEXT;
}

// Every refusal of a setter goes through here; the message carries no field name, so
// load_control_bytes takes the key from the rejected line.
[[noreturn]] void fail(const QString& message) {
    throw ValidationError(message);
}

// Value of a list field: a QStringList, or a QString (empty text for "no list").
QVariant listOrText(const QVariant& v) {
    // A QVariantList is converted element by element to texts. Any other type, an invalid QVariant
    // included, becomes its text, which is empty for an invalid one.
    if (v.userType() == QMetaType::QStringList)
        return v;
    if (v.userType() == QMetaType::QVariantList)
        return v.toStringList();
    return QVariant(v.toString());
}

// Only QStringList counts as a list; listOrText has already turned a QVariantList into one.
bool isList(const QVariant& v) {
    return v.userType() == QMetaType::QStringList;
}

// JSON as the server's tools write it: ", " between elements, non-ASCII as it is.
// Written by hand because QJsonDocument offers neither that separator nor bare values.
void appendJsonString(QString& out, const QString& s) {
    out += QLatin1Char('"');
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const ushort u = c.unicode();
        switch (u) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default: {
            bool escape = u < 0x20;
            // A surrogate without its partner cannot be written as UTF-8: keep it as an escape.
            if (c.isHighSurrogate())
                escape = !(i + 1 < s.size() && s.at(i + 1).isLowSurrogate());
            else if (c.isLowSurrogate())
                escape = !(i > 0 && s.at(i - 1).isHighSurrogate());
            if (escape)
                out += QStringLiteral("\\u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        }
    }
    out += QLatin1Char('"');
}

// A list gives ["a", "b"], and an empty list gives []. A text gives its quoted form, but an empty
// text gives an empty string rather than "", so an empty field writes nothing after its colon.
QString jsonText(const QVariant& v) {
    QString out;
    if (isList(v)) {
        const QStringList list = v.toStringList();
        out += QLatin1Char('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            appendJsonString(out, list.at(i));
        }
        out += QLatin1Char(']');
        return out;
    }
    const QString text = v.toString();
    if (text.isEmpty())
        return QString();
    appendJsonString(out, text);
    return out;
}

// Parses the value of a values/default line: a JSON array of texts gives a list, a JSON
// text gives that text; anything else is refused with the field's message.
QVariant parseJsonList(const QString& text, const QString& errorText) {
    QJsonParseError err{};
    // Qt's parser wants an array or object at the top; wrapping also admits a bare text.
    const QJsonDocument doc =
        QJsonDocument::fromJson((QByteArrayLiteral("[") + text.toUtf8() + QByteArrayLiteral("]")), &err);
    // Exactly one top-level value is accepted: "a","b" wraps to two elements and is refused, as is
    // any syntax error.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        fail(errorText + text);
    const QJsonValue value = doc.array().at(0);
    // A number, boolean or object at the top is refused below, since only a text or an array
    // passes.
    if (value.isString())
        return QVariant(value.toString());
    if (!value.isArray())
        fail(errorText + text);
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One non-text element, such as a number, refuses the whole value.
        if (!element.isString())
            fail(errorText + text);
        list << element.toString();
    }
    return list;
}

// Hash of a property row for the duplicate check; equal rows (rows_equal) hash equally.
uint rowHash(const PropertyRow& row) {
    // Mixes each field into the result with a factor of 31. A list field adds an extra constant
    // before its element hash, so the list ["x"] and the text "x" tend to hash apart. Colliding
    // hashes only cost a field-by-field comparison in properties().
    uint h = 0;
    for (const QVariant& field : row) {
        if (isList(field)) {
            const QStringList list = field.toStringList();
            h = h * 31u + 0x4cu + qHashRange(list.cbegin(), list.cend());
        } else {
            h = h * 31u + qHash(field.toString());
        }
    }
    return h;
}

bool fieldsEqual(const QVariant& a, const QVariant& b) {
    // A list never equals a text, not even a text holding that list's JSON.
    if (isList(a) != isList(b))
        return false;
    return isList(a) ? a.toStringList() == b.toStringList() : a.toString() == b.toString();
}

QString decimalIncrement(const QString& digits) {
    // Arbitrary length: a counter is digits in a file, not a machine integer.
    QString s = digits;
    // Leading zeros are dropped first, so "0099" becomes "99" and then "100"; an empty text counts
    // as "0" and gives "1".
    while (s.size() > 1 && s.at(0) == QLatin1Char('0'))
        s.remove(0, 1);
    if (s.isEmpty())
        s = QStringLiteral("0");
    int i = s.size() - 1;
    while (i >= 0) {
        if (s.at(i) == QLatin1Char('9')) {
            s[i] = QLatin1Char('0');
            --i;
        } else {
            // Carries from the right: "129" becomes "130" because the 9 turns into 0 and the 2
            // into 3.
            s[i] = QChar(s.at(i).unicode() + 1);
            return s;
        }
    }
    // Every digit was a 9 and is now 0, so a 1 goes in front: "999" gives "1000".
    return QLatin1Char('1') + s;
}

QString valueForMessage(const QVariant& v) {
    return isList(v) ? jsonText(v) : v.toString().trimmed();
}

// None stands for any line that is not one of the five known headers.
enum class Block { None, Package, Product, Dependency, Property, Changelog };

// A key (or section header) as written, compared the way its upper-case form compares with a
// known name. Keys are ASCII nearly always: those are put in upper case in a small buffer on
// the stack; others go through toUpper().
class LineKey {
public:
    // m_ascii is sized to the key's length and filled in upper case. The first character at or
    // above 0x80 stops the loop and switches to toUpper on the whole text; a non-null m_upper then
    // tells is() and upper() which form holds the key.
    explicit LineKey(const QStringRef& written)
        : m_ascii(written.size()) {
        for (int i = 0; i < written.size(); ++i) {
            const ushort c = written.at(i).unicode();
            if (c >= 0x80) {
                m_upper = written.toString().toUpper();
                return;
            }
            // Only a to z are shifted; digits, blanks and punctuation are kept as they are.
            m_ascii[i] = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        }
    }
    bool is(QLatin1String upper) const {
        // Compares with an upper-case literal, so "requiredProduct" matches "REQUIREDPRODUCT".
        return m_upper.isNull() ? QLatin1String(m_ascii.constData(), m_ascii.size()) == upper
                                : m_upper == upper;
    }
    QString upper() const {
        return m_upper.isNull() ? QString::fromLatin1(m_ascii.constData(), m_ascii.size()) : m_upper;
    }

private:
    QVarLengthArray<char, 32> m_ascii; // the upper-case form of an ASCII key
    QString m_upper;                   // the upper-case form of any other key
};

Block blockOf(const QStringRef& line) {
    const QStringRef t = line.trimmed();
    // The length check discards most lines cheaply: "[PACKAGE]" has 9 characters and
    // "[PRODUCTDEPENDENCY]" has 19, the shortest and longest headers.
    if (t.size() < 9 || t.size() > 19 || !t.startsWith(QLatin1Char('[')))
        return Block::None;
    // The whole trimmed line must be the header in any case, so "[product]" matches while
    // "[Product] extra" does not.
    const LineKey h(t);
    if (h.is(QLatin1String("[PACKAGE]")))
        return Block::Package;
    if (h.is(QLatin1String("[PRODUCT]")))
        return Block::Product;
    if (h.is(QLatin1String("[PRODUCTDEPENDENCY]")))
        return Block::Dependency;
    if (h.is(QLatin1String("[PRODUCTPROPERTY]")))
        return Block::Property;
    if (h.is(QLatin1String("[CHANGELOG]")))
        return Block::Changelog;
    return Block::None;
}

QString withoutLineFeed(const QString& line) {
    // Takes off one line feed only; a carriage return before it stays.
    return line.endsWith(QLatin1Char('\n')) ? line.left(line.size() - 1) : line;
}

// Lines split at line feeds only, each keeping its line feed (carriage returns stay).
QVector<QStringRef> splitKeepingEnds(const QString& text) {
    // "a\nb" gives "a\n" and "b". "a\n" gives one line with no empty line after it, and an empty
    // text gives no lines.
    QVector<QStringRef> lines;
    int start = 0;
    while (start < text.size()) {
        const int lf = text.indexOf(QLatin1Char('\n'), start);
        const int end = lf < 0 ? text.size() : lf + 1;
        lines.append(text.midRef(start, end - start));
        start = end;
    }
    return lines;
}

// Whether the first character that is not white space is a "[", without trimming the line.
bool startsWithBracket(const QStringRef& line) {
    // Blanks and tabs in front are skipped, so " [Fix]" counts as beginning with a bracket.
    const auto first = std::find_if(line.begin(), line.end(), [](QChar c) { return !c.isSpace(); });
    return first != line.end() && *first == QLatin1Char('[');
}

// The line after a section's header that ends its body. The changelog, the last section, runs
// to a "[" in the first column (any section, known or not) or a known header however indented:
// its other lines that begin with blanks and a "[" (" [Fix] ...") belong to it. Every other
// section ends at any line whose text begins with a "[", as the server's tools read it.
bool endsBody(const QStringRef& line, Block block) {
    if (block != Block::Changelog)
        return startsWithBracket(line);
    return (!line.isEmpty() && line.at(0) == QLatin1Char('[')) || blockOf(line) != Block::None;
}

// A key line of [Package] and [Product]: text before its first colon.
bool isKeyLine(const QStringRef& line) {
    // A colon in the first column (":x") does not make a key line.
    return line.indexOf(QLatin1Char(':')) > 0;
}

// A key line whose key, trimmed, is a key of [Package] or [Product] that this reader knows.
// The server's tools trim keys: whatever stands in front, such a line sets that field there.
bool isKnownKeyLine(const QStringRef& line) {
    // The key is trimmed and upper-cased before the lookup, so " Version : 2" counts as the known
    // key VERSION.
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    static const QStringList known = {QStringLiteral("VERSION"),
                                      QStringLiteral("DEPENDS"),
                                      QStringLiteral("INCREMENTAL"),
                                      QStringLiteral("TYPE"),
                                      QStringLiteral("ID"),
                                      QStringLiteral("NAME"),
                                      QStringLiteral("DESCRIPTION"),
                                      QStringLiteral("ADVICE"),
                                      QStringLiteral("PRIORITY"),
                                      QStringLiteral("LICENSEREQUIRED"),
                                      QStringLiteral("PRODUCTCLASSES"),
                                      QStringLiteral("SETUPSCRIPT"),
                                      QStringLiteral("UNINSTALLSCRIPT"),
                                      QStringLiteral("UPDATESCRIPT"),
                                      QStringLiteral("ALWAYSSCRIPT"),
                                      QStringLiteral("ONCESCRIPT"),
                                      QStringLiteral("CUSTOMSCRIPT"),
                                      QStringLiteral("USERLOGINSCRIPT")};
    return known.contains(line.left(colon).trimmed().toString().toUpper());
}

// Later lines of multi-line values (description, advice, unknown keys of [Package] and
// [Product]) and lines of the changelog are written as they stand, except those the reader
// would take for something else: in [Package] and [Product] a line with text before a colon
// ("see https://...", "Note: ..."), which would be an unknown key of its own; in the changelog
// a line whose text begins with a "[". Those get one blank in front, which the reader takes
// away again. A line that is the escape of another (a blank, then such a line) is itself
// escaped, so no text is read back changed. Lines that no blank can keep are refused when
// the text is set (see multiLineValue, changelogValue).
enum class TextKind { Continuation, Changelog };

bool needsEscape(const QStringRef& line, TextKind kind) {
    // In the changelog, any line whose text starts with "[" is escaped. In the other texts, a key
    // line is escaped unless its key is known: "Note: x" is escaped, while "Version: 2" is refused
    // by the setter instead.
    if (kind == TextKind::Changelog)
        return startsWithBracket(line);
    return isKeyLine(line) && !isKnownKeyLine(line);
}

// The text of a line as written in the file, without its line feed.
QStringRef unescapedLine(const QStringRef& line, TextKind kind) {
    // " Note: x" reads back as "Note: x". "  Note: x" reads back as " Note: x", because the line
    // after the first blank is itself an escape, which is how an escaped line round-trips.
    if (line.startsWith(QLatin1Char(' ')) && needsEscape(line.mid(1), kind))
        return line.mid(1);
    return line;
}

// Appends the lines of text from the given position on, separated by line feeds and escaped
// where needed.
void appendEscapedLines(QString& out, const QString& text, int from, TextKind kind) {
    // The loop runs while from equals the size too, so a trailing line feed yields a final empty
    // line; "a\n" is written as "a\n" followed by nothing.
    while (from <= text.size()) {
        int lf = text.indexOf(QLatin1Char('\n'), from);
        if (lf < 0)
            lf = text.size();
        const QStringRef line = text.midRef(from, lf - from);
        // Prefixing one blank is enough, since unescapedLine removes exactly one blank when the
        // rest needs escaping.
        if (needsEscape(line, kind))
            out += QLatin1Char(' ');
        out += line;
        if (lf < text.size())
            out += QLatin1Char('\n');
        from = lf + 1;
    }
}

// The first line of text, from the given line on (0 = the first), for which the predicate
// holds, trimmed; null if none.
template <typename Predicate> QString firstLine(const QString& text, int fromLine, Predicate holds) {
    int from = 0;
    // Walks the lines the same way appendEscapedLines does. fromLine 1 skips the first line, which
    // stands after the key and can hold anything.
    for (int n = 0; from <= text.size(); ++n) {
        int lf = text.indexOf(QLatin1Char('\n'), from);
        if (lf < 0)
            lf = text.size();
        const QStringRef line = text.midRef(from, lf - from);
        if (n >= fromLine && holds(line))
            return line.trimmed().toString();
        from = lf + 1;
    }
    return QString();
}

} // namespace

bool rows_equal(const PropertyRow& a, const PropertyRow& b) {
    // Rows of different length are unequal; otherwise fieldsEqual decides for each position.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!fieldsEqual(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// ---- ProductProperty -------------------------------------------------------------------

ProductProperty::ProductProperty(const QString& name) {
    // A blank name throws here, so no property is built without a name.
    set_name(name);
}

void ProductProperty::set_name(const QString& value) {
    if (value.trimmed().isEmpty())
        fail(QCoreApplication::translate("ProductProperty", "Name cannot be an empty string."));
    // Stored untrimmed and in its written case; properties() lowercases names when the rows are
    // read.
    m_name = value;
}

void ProductProperty::set_type(const QString& value) {
    const QString t = value.trimmed();
    if (t != QLatin1String("unicode") && t != QLatin1String("bool"))
        fail(QCoreApplication::translate("ProductProperty", "Type must be unicode or bool: ") + t);
    m_type = t;
}

void ProductProperty::set_multivalue(const QString& value) {
    // For type bool the value is ignored and the field emptied, so this depends on set_type having
    // run. fromRow sets the type first; while parsing, the order of the file's lines decides.
    if (m_type == QLatin1String("bool")) {
        m_multivalue.clear();
        return;
    }
    const QString t = value.trimmed();
    if (!isFlag(t))
        fail(QCoreApplication::translate("ProductProperty", "Multivalue must be True or False: ") + t);
    m_multivalue = t;
}

void ProductProperty::set_editable(const QString& value) {
    if (m_type == QLatin1String("bool")) {
        m_editable.clear();
        return;
    }
    const QString t = value.trimmed();
    if (!isFlag(t))
        fail(QCoreApplication::translate("ProductProperty", "Editable must be True or False: ") + t);
    m_editable = t;
}

void ProductProperty::set_description(const QString& value) {
    // One line in the control file, read trimmed.
    if (value.contains(QLatin1Char('\n')))
        throw ValidationError(
            QCoreApplication::translate("ProductProperty", "The description of a property must be one line."),
            QStringLiteral("description"));
    // Stored trimmed, since the control file holds the description on one line after its key.
    m_description = value.trimmed();
}

void ProductProperty::set_values(const QVariant& value) {
    // A bool property carries no list of values, only an empty text.
    m_values = m_type == QLatin1String("bool") ? QVariant(QString()) : listOrText(value);
}

void ProductProperty::set_default(const QVariant& value) {
    if (m_type != QLatin1String("bool")) {
        m_default = listOrText(value);
        return;
    }
    // A list default is refused for bool; only a text passes.
    if (isList(listOrText(value)))
        fail(QCoreApplication::translate("ProductProperty", "Default must be True or False, if type=bool: ") +
             valueForMessage(value));
    const QString text = value.toString();
    const QString t = text.trimmed();
    // An empty or blank default for bool becomes "False"; "True" or "False" is stored as it was
    // passed.
    if (t.isEmpty())
        m_default = FALSE_TEXT;
    else if (isFlag(t))
        m_default = text;
    else
        fail(QCoreApplication::translate("ProductProperty", "Default must be True or False, if type=bool: ") +
             t);
}

PropertyRow ProductProperty::row() const {
    // The field order 0 name, 1 type, 2 multivalue, 3 editable, 4 description, 5 values, 6 default
    // is relied on by index in properties(), control_head and fromRow.
    return PropertyRow{m_name, m_type, m_multivalue, m_editable, m_description, m_values, m_default};
}

ProductProperty ProductProperty::fromRow(const PropertyRow& row) {
    // Missing positions read as an invalid QVariant and so as empty text; a row shorter than two
    // fields fails at set_type.
    ProductProperty p(row.value(0).toString());
    // Type goes before multivalue, editable and default, since those setters depend on it.
    p.set_type(row.value(1).toString());
    p.set_multivalue(row.value(2).toString());
    p.set_editable(row.value(3).toString());
    p.set_description(row.value(4).toString());
    p.set_values(row.value(5));
    p.set_default(row.value(6));
    return p;
}

// ---- ProductDependency ---------------------------------------------------------------------

void ProductDependency::set_dependencyForAction(const QString& value) {
    const QString t = value.trimmed();
    static const QStringList allowed = {QStringLiteral("setup"), QStringLiteral("update"),
                                        QStringLiteral("uninstall")};
    if (!allowed.contains(t))
        fail(QCoreApplication::translate("ProductDependency", "Incorrect value for dependencyForAction: ") +
             t);
    m_dependencyForAction = t;
}

void ProductDependency::set_requiredProductId(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        fail(QCoreApplication::translate("ProductDependency", "requiredProductId cannot be empty"));
    m_requiredProductId = t;
}

void ProductDependency::set_requiredAction(const QString& value) {
    const QString t = value.trimmed();
    // The empty text is allowed, so a dependency can state a required status instead of an action.
    static const QStringList allowed = {QString(),
                                        QStringLiteral("setup"),
                                        QStringLiteral("uninstall"),
                                        QStringLiteral("update"),
                                        QStringLiteral("custom"),
                                        QStringLiteral("once")};
    if (!allowed.contains(t))
        fail(QCoreApplication::translate("ProductDependency", "Incorrect value for requiredAction: ") + t);
    m_requiredAction = t;
}

void ProductDependency::set_requiredInstallationStatus(const QString& value) {
    const QString t = value.trimmed();
    if (!t.isEmpty() && t != QLatin1String("installed") && t != QLatin1String("not_installed"))
        fail(QCoreApplication::translate("ProductDependency",
                                         "Incorrect value for requiredInstallationStatus: ") +
             t);
    m_requiredInstallationStatus = t;
}

void ProductDependency::set_requirementType(const QString& value) {
    const QString t = value.trimmed();
    if (!t.isEmpty() && t != QLatin1String("before") && t != QLatin1String("after"))
        fail(QCoreApplication::translate("ProductDependency", "Incorrect value for requirementType: ") + t);
    m_requirementType = t;
}

DependencyRow ProductDependency::row() const {
    return DependencyRow{m_dependencyForAction, m_requiredProductId, m_requiredAction,
                         m_requiredInstallationStatus, m_requirementType};
}

ProductDependency ProductDependency::fromRow(const DependencyRow& row) {
    ProductDependency d;
    d.set_dependencyForAction(row.value(0));
    d.set_requiredProductId(row.value(1));
    d.set_requiredAction(row.value(2));
    d.set_requiredInstallationStatus(row.value(3));
    d.set_requirementType(row.value(4));
    return d;
}

// ---- IgnoredSection ------------------------------------------------------------------------

void IgnoredSection::insert(const QString& upperKey, const IgnoredConfig& entry) {
    // m_index maps the upper-case key to its position in m_entries. A repeated key replaces the
    // entry in place, keeping the position where it first appeared, so unknown keys are written
    // back in the file's order.
    const auto it = m_index.constFind(upperKey);
    if (it != m_index.constEnd()) {
        m_entries[it.value()].second = entry;
        return;
    }
    m_index.insert(upperKey, m_entries.size());
    m_entries.append(qMakePair(upperKey, entry));
}

IgnoredConfig IgnoredSection::value(const QString& upperKey) const {
    const auto it = m_index.constFind(upperKey);
    return it == m_index.constEnd() ? IgnoredConfig{} : m_entries.at(it.value()).second;
}

void IgnoredSection::appendLine(const QString& upperKey, const QString& line) {
    const auto it = m_index.constFind(upperKey);
    // A line for a key that was never inserted is dropped without notice.
    if (it == m_index.constEnd())
        return;
    QString& value = m_entries[it.value()].second.value;
    // Each later line of an unknown key is added behind a line feed, giving the multi-line value
    // that control_head writes back.
    value += QLatin1Char('\n');
    value += line;
}

// ---- ControlFileData: fields -----------------------------------------------------------------

ControlFileData::ControlFileData(const QString& productId, QObject* parent)
    : QObject(parent) {
    // Resets every field to the defaults for productId and clears the folder and load error; a
    // blank productId throws from set_id.
    init_data(productId);
}

ControlFileData::~ControlFileData() = default;

std::unique_ptr<ControlFileData> ControlFileData::deepcopy() const {
    // The constructor fills in the defaults first, and each field is then overwritten from this
    // object. The copy has no parent, and its load error is the cleared one from init_data.
    auto copy = std::make_unique<ControlFileData>(m_id);
    copy->m_depends = m_depends;
    copy->m_incremental = m_incremental;
    copy->m_id = m_id;
    copy->m_name = m_name;
    copy->m_description = m_description;
    copy->m_advice = m_advice;
    copy->m_type = m_type;
    copy->m_productversion = m_productversion;
    copy->m_packageversion = m_packageversion;
    copy->m_priority = m_priority;
    copy->m_licenseRequired = m_licenseRequired;
    copy->m_setupScript = m_setupScript;
    copy->m_uninstallScript = m_uninstallScript;
    copy->m_updateScript = m_updateScript;
    copy->m_alwaysScript = m_alwaysScript;
    copy->m_onceScript = m_onceScript;
    copy->m_customScript = m_customScript;
    copy->m_userLoginScript = m_userLoginScript;
    // Qt containers share their data until written, so these are independent copies.
    copy->m_properties = m_properties;
    copy->m_dependencies = m_dependencies;
    copy->m_changelog = m_changelog;
    copy->m_changelog_style = m_changelog_style;
    copy->m_projectfolder = m_projectfolder;
    copy->m_ignoredConfigs = m_ignoredConfigs;
    copy->m_jsonSpellings = m_jsonSpellings;
    return copy;
}

void ControlFileData::init_data(const QString& productId) {
    reset_fields(productId);
    m_projectfolder.clear();
    m_loadError.clear();
    // Reports the record as loaded, the same signal that a successful load_control_bytes gives.
    logger().debug(QStringLiteral("Emit dataLoaded(True)"));
    emit dataLoaded(true);
}

void ControlFileData::reset_fields(const QString& productId) {
    // Goes through the setters, so the defaults pass the same checks as read values, and an empty
    // productId is refused at set_id before set_name runs.
    set_depends(QString());
    set_incremental(FALSE_TEXT);
    set_id(productId);
    set_name(productId);
    set_description(QStringLiteral("Please ad a valuable description."));
    set_advice(QString());
    set_type(QStringLiteral("localboot"));
    set_productversion(QStringLiteral("1.0"));
    set_packageversion(QStringLiteral("1"));
    set_priority(0);
    set_licenseRequired(FALSE_TEXT);
    // Script names are cleared directly: an empty name never has to pass Helper::extCheck.
    m_setupScript.clear();
    m_uninstallScript.clear();
    m_updateScript.clear();
    m_alwaysScript.clear();
    m_onceScript.clear();
    m_customScript.clear();
    m_userLoginScript.clear();
    m_properties.clear();
    m_dependencies.clear();
    m_changelog.clear();
    m_changelog_style = QStringLiteral("extended");
    m_ignoredConfigs.clear();
    m_jsonSpellings.clear();
}

namespace {

// The description and the advice as the control file holds them: the first line stands after
// its key and is read trimmed, so it is kept trimmed; later lines stay as they are. A later
// line that would end the section ("[" first) or set a field ("Version: 2") cannot be written
// as part of the text, neither for this reader nor for the server's tools, and is refused.
QString multiLineValue(const QString& value, const char* field, const char* refusal) {
    // Checks every line after the first. "Intro\n[Note]" and "Intro\nVersion: 2" are refused,
    // naming the offending line, while "Intro\nsee: x" is kept and is escaped when written.
    const QString line =
        firstLine(value, 1, [](const QStringRef& l) { return startsWithBracket(l) || isKnownKeyLine(l); });
    if (!line.isNull())
        throw ValidationError(QCoreApplication::translate("ControlFileData", refusal) + line,
                              QString::fromLatin1(field));
    const int lf = value.indexOf(QLatin1Char('\n'));
    if (lf < 0)
        return value.trimmed();
    // Only the first line is trimmed: "  Intro  \n  more" becomes "Intro\n  more".
    return value.leftRef(lf).trimmed() + value.midRef(lf);
}

} // namespace

void ControlFileData::set_description(const QString& value) {
    m_description = multiLineValue(
        value, "description",
        QT_TRANSLATE_NOOP(
            "ControlFileData",
            "A later line of the description cannot begin with \"[\" or with a key of the control file: "));
}

void ControlFileData::set_advice(const QString& value) {
    m_advice = multiLineValue(
        value, "advice",
        QT_TRANSLATE_NOOP(
            "ControlFileData",
            "A later line of the advice cannot begin with \"[\" or with a key of the control file: "));
}

void ControlFileData::set_id(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        fail(QCoreApplication::translate("ControlFileData", "id cannot be empty"));
    m_id = t;
}

void ControlFileData::set_name(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        fail(QCoreApplication::translate("ControlFileData", "name cannot be empty"));
    m_name = t;
}

void ControlFileData::set_type(const QString& value) {
    const QString t = value.trimmed();
    if (!PRODTYPES.contains(t))
        fail(QCoreApplication::translate("ControlFileData", "type must be netboot or localboot"));
    m_type = t;
}

void ControlFileData::set_productversion(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        fail(QCoreApplication::translate("ControlFileData", "product version cannot be empty"));
    m_productversion = t;
}

void ControlFileData::set_packageversion(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        fail(QCoreApplication::translate("ControlFileData", "package version cannot be empty"));
    // Lower-cased, so "1A" is stored as "1a".
    m_packageversion = t.toLower();
}

void ControlFileData::set_priority(qint64 value) {
    // Clamped rather than refused: 250 becomes 100 and -300 becomes -100.
    m_priority = static_cast<int>(qBound<qint64>(-100, value, 100));
}

void ControlFileData::set_priority(const QVariant& value) {
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        set_priority(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        // Capped before the cast, so the largest unsigned value becomes 100 instead of turning
        // negative as a qint64.
        const qulonglong u = value.toULongLong();
        set_priority(u > 100 ? qint64(100) : static_cast<qint64>(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Only finite whole numbers pass: 3.0 gives 3, while 3.5, NaN and infinity are refused.
        // The bound keeps the cast in range, and 1e20, bounded to 1e15, no longer equals itself
        // and is refused.
        if (qIsFinite(d) && d == static_cast<double>(static_cast<qint64>(qBound(-1e15, d, 1e15)))) {
            set_priority(static_cast<qint64>(d));
            return;
        }
        break;
    }
    default:
        break;
    }
    // Texts, booleans and every other type end here, so the QString "5" is refused; text goes
    // through priority_from_text.
    fail(QCoreApplication::translate("ControlFileData", "priority must be integer between -100 and 100"));
}

int ControlFileData::priority_from_text(const QString& text) {
    // An optional sign and digits only. " +7 " gives 7 after trimming, while "1e3", "7.0" and an
    // empty text are refused.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        fail(QCoreApplication::translate("ControlFileData", "priority must be integer between -100 and 100"));
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) // more digits than a 64-bit number holds: clamped like any large number
        return t.startsWith(QLatin1Char('-')) ? -100 : 100;
    return static_cast<int>(qBound<qlonglong>(-100, v, 100));
}

void ControlFileData::set_licenseRequired(const QString& value) {
    const QString t = value.trimmed();
    // An empty or blank value means "False"; any other text must be exactly "True" or "False".
    if (t.isEmpty()) {
        m_licenseRequired = FALSE_TEXT;
        return;
    }
    if (!isFlag(t))
        fail(QCoreApplication::translate("ControlFileData", "licenseRequired must be True or False"));
    m_licenseRequired = t;
}

void ControlFileData::set_setupScript(const QString& value) {
    // Stored untrimmed as passed once Helper::extCheck accepts it; the same holds for the other
    // script setters.
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "setup script has invalid file extension"));
    m_setupScript = value;
}

void ControlFileData::set_uninstallScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "uninstall script has invalid file extension"));
    m_uninstallScript = value;
}

void ControlFileData::set_updateScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "update script has invalid file extension"));
    m_updateScript = value;
}

void ControlFileData::set_alwaysScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "always script has invalid file extension"));
    m_alwaysScript = value;
}

void ControlFileData::set_onceScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "once script has invalid file extension"));
    m_onceScript = value;
}

void ControlFileData::set_customScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "custom script has invalid file extension"));
    m_customScript = value;
}

void ControlFileData::set_userLoginScript(const QString& value) {
    if (!Helper::extCheck(value))
        fail(QCoreApplication::translate("ControlFileData", "userLogin script has invalid file extension"));
    m_userLoginScript = value;
}

QStringList ControlFileData::scripts() const {
    // Always seven entries in this order, with empty texts for unset scripts.
    return {m_setupScript, m_uninstallScript, m_updateScript,   m_alwaysScript,
            m_onceScript,  m_customScript,    m_userLoginScript};
}

// ---- Rows ----------------------------------------------------------------------------------------

QList<PropertyRow> ControlFileData::properties() const {
    // Normalises the rows as it reads them. Names are lower-cased, and of equal rows only the
    // first is kept, so "Lang" and "lang" with the same other fields become one row. The result is
    // stored back, so the list shrinks for later callers, control_head among them.
    if (m_properties.isEmpty())
        return m_properties;
    QList<PropertyRow> kept;
    kept.reserve(m_properties.size());
    // Rows kept so far, by hash; rows of equal hash are compared field by field.
    QMultiHash<uint, int> keptByHash;
    keptByHash.reserve(m_properties.size());
    for (PropertyRow row : qAsConst(m_properties)) {
        if (!row.isEmpty()) {
            const QString name = row.at(0).toString();
            const QString lower = name.toLower();
            // A name of another type is also turned into a QString here.
            if (lower != name || row.at(0).userType() != QMetaType::QString)
                row[0] = lower; // only then: an untouched row stays shared, not copied
        }
        const uint h = rowHash(row);
        bool duplicate = false;
        // Only rows in the same hash bucket are compared field by field.
        for (auto it = keptByHash.constFind(h); !duplicate && it != keptByHash.constEnd() && it.key() == h;
             ++it)
            duplicate = rows_equal(kept.at(it.value()), row);
        if (!duplicate) {
            keptByHash.insert(h, kept.size());
            kept.append(row);
        }
    }
    m_properties = kept;
    return kept;
}

void ControlFileData::properties_append(const ProductProperty& prop) {
    m_properties.append(prop.row());
}

void ControlFileData::del_property(const ProductProperty& prop) {
    // Needs an exact match, name case included, and removes only the first equal row.
    const PropertyRow row = prop.row();
    for (int i = 0; i < m_properties.size(); ++i) {
        if (rows_equal(m_properties.at(i), row)) {
            m_properties.removeAt(i);
            return;
        }
    }
}

QList<DependencyRow> ControlFileData::dependencies() const {
    // Keeps the first of each equal row, in their order, and stores the result back like
    // properties().
    if (m_dependencies.isEmpty())
        return m_dependencies;
    QList<DependencyRow> kept;
    kept.reserve(m_dependencies.size());
    QSet<DependencyRow> seen;
    seen.reserve(m_dependencies.size());
    for (const DependencyRow& row : qAsConst(m_dependencies)) {
        if (!seen.contains(row)) {
            seen.insert(row);
            kept.append(row);
        }
    }
    m_dependencies = kept;
    return kept;
}

void ControlFileData::dependencies_append(const ProductDependency& dep) {
    m_dependencies.append(dep.row());
}

void ControlFileData::del_dependency(const ProductDependency& dep) {
    const int i = m_dependencies.indexOf(dep.row());
    if (i >= 0)
        m_dependencies.removeAt(i);
}

// ---- Changelog -------------------------------------------------------------------------------------

namespace {

// The changelog as the control file holds it: read trimmed, so kept trimmed; a line that is
// a section header would end it and is refused.
QString changelogValue(const QString& text) {
    // A line that is a known header, however indented and in any case, would end the changelog on
    // reading and is refused. "[Fix] x" is allowed and gets escaped when written.
    const QString header = firstLine(text, 0, [](const QStringRef& l) { return blockOf(l) != Block::None; });
    if (!header.isNull())
        throw ValidationError(QCoreApplication::translate(
                                  "ControlFileData", "A line of the changelog cannot be a section header: ") +
                                  header,
                              QStringLiteral("changelog"));
    return text.trimmed();
}

} // namespace

void ControlFileData::set_changelog(const QList<ChangelogEntry>& entries) {
    // Style follows the setter: entries give extended, free text gives simple.
    m_changelog = changelogValue(changelog::render(entries));
    m_changelog_style = QStringLiteral("extended");
}

void ControlFileData::set_changelog(const QString& text) {
    m_changelog = changelogValue(text);
    m_changelog_style = QStringLiteral("simple");
}

void ControlFileData::set_changelog_style(const QString& value) {
    if (value != QLatin1String("simple") && value != QLatin1String("extended"))
        fail(
            QCoreApplication::translate("ControlFileData", "changelog_style must be 'simple' or 'extended'"));
    m_changelog_style = value;
}

QList<QStringList> ControlFileData::changelog_gettable() const {
    // Which form is allowed depends on the setting use_extended_changelog, not on
    // m_changelog_style.
    if (!extendedChangelog())
        fail(QCoreApplication::translate("ControlFileData",
                                         "changelog_gettable cannot be used for simple changelog format"));
    return changelog::table(m_changelog, {m_id, m_productversion, packageversion()});
}

QList<ChangelogEntry> ControlFileData::changelog_getobjects() const {
    if (!extendedChangelog())
        fail(QCoreApplication::translate("ControlFileData",
                                         "changelog_getlist cannot be used for simple changelog format"));
    return changelog::entries(m_changelog, {m_id, m_productversion, packageversion()});
}

void ControlFileData::changelog_append(const ChangelogEntry& entry) {
    if (!extendedChangelog()) {
        // Free text stays free text: the rendered entry goes in front of it.
        QString text = changelog::render({entry});
        if (!m_changelog.trimmed().isEmpty())
            text += QStringLiteral("\n\n") + m_changelog;
        set_changelog(text);
        return;
    }
    QList<ChangelogEntry> list;
    // In extended mode the held text is parsed into entries, the new one goes first, and the list
    // is rendered again.
    if (!m_changelog.trimmed().isEmpty())
        list = changelog::entries(m_changelog, {m_id, m_productversion, packageversion()});
    list.prepend(entry);
    set_changelog(list);
}

// ---- Derived values --------------------------------------------------------------------------------

QString ControlFileData::packagename() const {
    // Example: id foo, product version 1.0, package version 3 gives foo_1.0-3.vesk.
    return m_id + QLatin1Char('_') + m_productversion + QLatin1Char('-') + packageversion() +
           QStringLiteral(".vesk");
}

QString ControlFileData::local_package_path() const {
    QString folder = m_projectfolder;
    // Backslashes become slashes, so a Windows folder gives a forward-slash path.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + QLatin1Char('/') + packagename();
}

QString ControlFileData::path_on_server() const {
    // Sets the global DEV_BASE from wb_new first, which any later reader of DEV_BASE sees as well;
    // without a configuration object the newer base is used.
    update_dev_base(settingOrDefault(&ConfigHandler::wb_new, TRUE_TEXT));
#if defined(Q_OS_WIN)
    return server_path(m_projectfolder, DEV_BASE, QString(), PathRules::Windows);
#elif defined(Q_OS_LINUX)
    return server_path(
        m_projectfolder, DEV_BASE,
        settingOrDefault(&ConfigHandler::local_share_base, QStringLiteral("/mnt/vesk_dev_share")),
        PathRules::Posix);
#else
    return server_path(m_projectfolder, DEV_BASE, QString(), PathRules::Posix);
#endif
}

QString ControlFileData::server_path(const QString& projectfolder, const QString& devBase,
                                     const QString& shareBase, PathRules rules) {
    QString folder = projectfolder;
    // The share base is removed wherever it occurs in the folder text.
    if (!shareBase.isEmpty())
        folder.remove(shareBase);
    if (rules == PathRules::Windows) {
        // Drops the first two characters, the drive and colon: "P:\\proj\\x" becomes DEV_BASE plus
        // "/proj/x".
        QString rest = folder.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return devBase + rest;
    }
    // "/mnt/vesk_dev_share/proj", with that share removed, leaves "/proj", and DEV_BASE + "/" +
    // "/proj" has its "//" merged into one slash.
    QString result = devBase + QLatin1Char('/') + folder;
    result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return result;
}

QString ControlFileData::incremented_packageversion(const QString& version) {
    // Matches an optional number, an optional dot and then digits or corrNcorr. "1" gives
    // "1.corr1corr", "2.5" gives "2.corr6corr" and "1.corr3corr" gives "1.corr4corr". A version
    // that does not match, such as "1.2.3", yields the fixed text 99999error.
    static const QRegularExpression rx(QStringLiteral("^(\\d*)\\.?((\\d*)|(corr\\d*corr))$"));
    const QRegularExpressionMatch m = rx.match(version);
    if (!m.hasMatch())
        return QStringLiteral("99999error");
    const QString base = m.captured(1);
    const QString counter = m.captured(2);
    QString next;
    if (counter.contains(QLatin1String("corr"))) {
        // "corrcorr" carries no number: counted as 0.
        next = decimalIncrement(counter.mid(4, counter.size() - 8));
    } else if (counter.isEmpty()) {
        next = QStringLiteral("1");
    } else {
        next = decimalIncrement(counter);
    }
    return base + QStringLiteral(".corr") + next + QStringLiteral("corr");
}

void ControlFileData::inc_packageversion() {
    set_packageversion(incremented_packageversion(packageversion()));
}

void ControlFileData::create_script_stub(const QString& scriptname) const {
    const QString target = m_projectfolder + QStringLiteral("/CLIENT_DATA/") + scriptname;
    // An existing script is left untouched with a warning.
    if (QFileInfo::exists(target)) {
        logger().warning(QStringLiteral("Script already exists."));
        return;
    }
    // A ruler line of 64 dashes after "; " goes above and below the stub's heading.
    const QString rule = QStringLiteral("; ") + QString(64, QLatin1Char('-')) + QLatin1Char('\n');
    const QString text = rule + QStringLiteral(";    Script stub created via ") + DISPLAY_NAME +
                         QLatin1Char('\n') + rule + QStringLiteral("\n[Actions]\n\ncomment \"Script stub: ") +
                         scriptname + QStringLiteral("\"\n\n");
    QFile file(target);
    // NewOnly refuses a file that appeared after the check above, so an existing script is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        logger().error(QStringLiteral("Error creating script stub: ") + file.errorString());
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // A short write or failed flush removes the partly written file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        logger().error(QStringLiteral("Error creating script stub: ") + file.errorString());
        file.close();
        file.remove();
        return;
    }
    file.close();
    logger().debug(QStringLiteral("Script stub created."));
}

// ---- Control file: reading ---------------------------------------------------------------------------

void ControlFileData::load_data(const QString& projectfolder) {
    // The folder is stored before reading, so load_failed can name it. When reading fails, every
    // field keeps its previous value and only dataLoaded(false) reports it.
    m_projectfolder = projectfolder;
    m_loadError.clear();
    logger().debug(QStringLiteral("Backend project to load: ") + projectfolder);
    QFile file(projectfolder + QStringLiteral("/VESK/control"));
    QByteArray bytes;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        // readAll returns what it got even on error, so the device error is checked as well.
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        load_failed(file.errorString());
        return;
    }
    load_control_bytes(bytes);
}

void ControlFileData::load_failed(const QString& reason) {
    m_loadError = reason;
    logger().error(QStringLiteral("Error reading control file"));
    logger().debug(m_projectfolder + QStringLiteral("/VESK/control: ") + reason);
    emit dataLoaded(false);
}

void ControlFileData::load_control_bytes(const QByteArray& bytes) {
    m_loadError.clear();
    // A byte-order mark would otherwise hide the header on the first line.
    const int skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text =
        QTextCodec::codecForMib(106)->toUnicode(bytes.constData() + skip, bytes.size() - skip, &state);
    // The text is decoded with MIB 106, UTF-8. invalidChars counts bad sequences; remainingChars
    // is non-zero when the bytes end inside a multi-byte character.
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        load_failed(QCoreApplication::translate("ControlFileData", "The control file is not valid UTF-8."));
        return;
    }
    // parse_control sets this to each line index it handles; an error raised before that is passed
    // on unchanged.
    m_parseLine = -1;
    bool productSection = false;
    try {
        // Parsing writes onto the current fields without resetting them first: rows are appended
        // and changelog text is added to what is already held.
        productSection = parse_control(text);
    } catch (const ValidationError& e) {
        // Tell the packager where the rejected value stands, not only what was wrong with it.
        if (m_parseLine < 0)
            throw;
        const QString line = text.section(QLatin1Char('\n'), m_parseLine, m_parseLine).trimmed();
        const QString key =
            line.contains(QLatin1Char(':')) ? line.section(QLatin1Char(':'), 0, 0).trimmed() : QString();
        throw ValidationError(e.message() + QStringLiteral(" (line %1: %2)").arg(m_parseLine + 1).arg(line),
                              e.field().isEmpty() ? key : e.field(), m_parseLine + 1);
    }
    if (!productSection) {
        // Nothing of a product was read (an empty file, a save cut short, another file): the
        // record must not pass for a package that a save could write out.
        const QString folder = m_projectfolder;
        reset_fields(QStringLiteral("new_product"));
        m_projectfolder = folder;
        // Blank bytes give the "empty" message; other content without a product section gives the
        // other one.
        load_failed(bytes.trimmed().isEmpty()
                        ? QCoreApplication::translate("ControlFileData", "The control file is empty.")
                        : QCoreApplication::translate("ControlFileData",
                                                      "The control file has no [Product] section."));
        return;
    }
    logger().info(QStringLiteral("Control file read successfully"));
    logger().debug(QStringLiteral("Emit dataLoaded(True)"));
    emit dataLoaded(true);
}

namespace {

// The values and defaults of properties repeat from row to row: each distinct text is read once.
class JsonListReader {
public:
    // errorText: the untranslated message (context "ProductProperty") of a refused text.
    QVariant read(const QString& text, const char* errorText) {
        // Cached by the exact written text; a refused text throws before it is stored, so it is
        // parsed again the next time.
        const auto known = m_read.constFind(text);
        if (known != m_read.constEnd())
            return known.value();
        const QVariant list = parseJsonList(text, QCoreApplication::translate("ProductProperty", errorText));
        m_read.insert(text, list);
        return list;
    }

private:
    QHash<QString, QVariant> m_read;
};

} // namespace

// text is taken by reference because a changelog reaching the end of the file is moved out of it
// at the end. Returns whether a [Product] header with a body was seen.
bool ControlFileData::parse_control(QString& text) {
    bool productSection = false;
    const QVector<QStringRef> lines = splitKeepingEnds(text);
    // A changelog that runs to the end of the file, as the writer puts it, is cut out of
    // the decoded text in place afterwards instead of being copied.
    int tailFrom = -1;
    int tailSize = 0;
    const int n = lines.size();
    const bool debug = logger().isEnabledFor(LOG_DEBUG);
    JsonListReader jsonLists;
    if (debug) {
        logger().debug(QStringLiteral("----- Raw control file data: -----"));
        for (const QStringRef& line : lines)
            logger().debug(withoutLineFeed(line.toString()));
        logger().debug(QStringLiteral("----- End of File -----"));
        logger().debug(QStringLiteral("Parsing control data"));
    }
    // splitKeepingEnds leaves no empty line after a final line feed, so this count is one less
    // than the lines of the file.
    logger().debug(QStringLiteral("Lines count: ") + QString::number(n - 1));

    int i = 0;
    while (i < n) {
        // A header on the very last line has no body and is not taken as a section, so a file
        // ending in "[Product]" counts as having no product section.
        const Block block = i < n - 1 ? blockOf(lines.at(i)) : Block::None;
        if (block == Block::None) {
            ++i;
            continue;
        }
        if (debug)
            logger().debug(QStringLiteral("Block: ") + lines.at(i).trimmed().toString().toUpper());
        int end = i + 1;
        // The body runs to the line that endsBody picks for this block, or to the end of the file.
        while (end < n && !endsBody(lines.at(end), block))
            ++end;

        if (block == Block::Package || block == Block::Product) {
            productSection = productSection || block == Block::Product;
            const QString section =
                block == Block::Package ? QStringLiteral("[PACKAGE]") : QStringLiteral("[PRODUCT]");
            QString lastKey;
            bool lastUnknown = false;
            for (int k = i + 1; k < end; ++k) {
                m_parseLine = k;
                // Only after description, advice or an unknown key can a line be an escaped
                // continuation; elsewhere a leading blank is kept as written.
                const bool textGoesOn = lastUnknown || lastKey == QLatin1String("DESCRIPTION") ||
                                        lastKey == QLatin1String("ADVICE");
                const QStringRef unescaped =
                    textGoesOn ? unescapedLine(lines.at(k), TextKind::Continuation) : lines.at(k);
                // A shorter line means one blank was removed, which makes it a continuation even
                // though it holds a colon.
                if (unescaped.size() != lines.at(k).size()) {
                    // An escaped line of the text: never a key line.
                    const QString continuation = withoutLineFeed(unescaped.toString());
                    if (lastKey == QLatin1String("DESCRIPTION"))
                        m_description += QLatin1Char('\n') + continuation;
                    else if (lastKey == QLatin1String("ADVICE"))
                        m_advice += QLatin1Char('\n') + continuation;
                    else
                        m_ignoredConfigs[section].appendLine(lastKey, continuation);
                    continue;
                }
                const QString line = lines.at(k).toString();
                const int colon = line.indexOf(QLatin1Char(':'));
                // The key is taken as written, not trimmed: " Version: 2" upper-cases to "
                // VERSION", matches no known key and is kept as an unknown key.
                if (colon > 0) {
                    const QString key = line.left(colon);
                    // Trimming the value also removes the line's line feed and any carriage
                    // return.
                    const QString value = line.mid(colon + 1).trimmed();
                    const QString upper = key.toUpper();
                    if (debug)
                        logger().debug(QStringLiteral("Param: ") + key + QStringLiteral(" /// Value: (") +
                                       value + QLatin1Char(')'));
                    // Every key line becomes the last key, so plain lines after it continue this
                    // key.
                    lastKey = upper;
                    lastUnknown = false;
                    if (upper == QLatin1String("VERSION")) {
                        if (block == Block::Package)
                            set_packageversion(value);
                        else
                            set_productversion(value);
                    } else if (upper == QLatin1String("DEPENDS")) {
                        set_depends(value);
                    } else if (upper == QLatin1String("INCREMENTAL")) {
                        set_incremental(value);
                    } else if (upper == QLatin1String("TYPE")) {
                        set_type(value);
                    } else if (upper == QLatin1String("ID")) {
                        set_id(value);
                    } else if (upper == QLatin1String("NAME")) {
                        set_name(value);
                    } else if (upper == QLatin1String("DESCRIPTION")) {
                        set_description(value);
                    } else if (upper == QLatin1String("ADVICE")) {
                        set_advice(value);
                    } else if (upper == QLatin1String("PRIORITY")) {
                        set_priority(priority_from_text(value));
                    } else if (upper == QLatin1String("LICENSEREQUIRED")) {
                        set_licenseRequired(value);
                    } else if (upper == QLatin1String("PRODUCTCLASSES")) {
                        // not supported: dropped
                    } else if (upper == QLatin1String("SETUPSCRIPT")) {
                        set_setupScript(value);
                    } else if (upper == QLatin1String("UNINSTALLSCRIPT")) {
                        set_uninstallScript(value);
                    } else if (upper == QLatin1String("UPDATESCRIPT")) {
                        set_updateScript(value);
                    } else if (upper == QLatin1String("ALWAYSSCRIPT")) {
                        set_alwaysScript(value);
                    } else if (upper == QLatin1String("ONCESCRIPT")) {
                        set_onceScript(value);
                    } else if (upper == QLatin1String("CUSTOMSCRIPT")) {
                        set_customScript(value);
                    } else if (upper == QLatin1String("USERLOGINSCRIPT")) {
                        set_userLoginScript(value);
                    } else {
                        // The written key is kept for writing back and the upper-case form indexes
                        // it, so "Foo" and "FOO" are one entry.
                        m_ignoredConfigs[section].insert(upper, IgnoredConfig{key, value});
                        lastUnknown = true;
                    }
                    continue;
                }
                // Continuation line.
                if (lastKey == QLatin1String("DESCRIPTION")) {
                    m_description += QLatin1Char('\n');
                    m_description += withoutLineFeed(line);
                } else if (lastKey == QLatin1String("ADVICE")) {
                    m_advice += QLatin1Char('\n');
                    m_advice += withoutLineFeed(line);
                } else if (lastUnknown && !line.trimmed().isEmpty()) {
                    m_ignoredConfigs[section].appendLine(lastKey, withoutLineFeed(line));
                }
            }
        } else if (block == Block::Dependency || block == Block::Property) {
            // Each such section yields at most one row, built from its lines in file order; lines
            // without a colon are skipped.
            ProductDependency dep;
            ProductProperty prop;
            QString typeText;
            QString valuesText;
            QString defaultText;
            bool anyKey = false;
            for (int k = i + 1; k < end; ++k) {
                m_parseLine = k;
                const QStringRef line = lines.at(k).trimmed();
                if (line.isEmpty())
                    continue;
                const int colon = line.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                // Unlike in [Product], the key is trimmed and compared in any case.
                const LineKey key(line.left(colon).trimmed());
                const QString value = line.mid(colon + 1).trimmed().toString();
                if (debug)
                    logger().debug(QStringLiteral("Param: ") + key.upper() + QStringLiteral(" /// Value: ") +
                                   value);
                if (block == Block::Dependency) {
                    if (key.is(QLatin1String("ACTION")))
                        dep.set_dependencyForAction(value);
                    else if (key.is(QLatin1String("REQUIREDPRODUCT")))
                        dep.set_requiredProductId(value);
                    else if (key.is(QLatin1String("REQUIREDACTION")))
                        dep.set_requiredAction(value);
                    else if (key.is(QLatin1String("REQUIREDSTATUS")))
                        dep.set_requiredInstallationStatus(value);
                    else if (key.is(QLatin1String("REQUIREMENTTYPE")))
                        dep.set_requirementType(value);
                    else
                        continue;
                } else {
                    if (key.is(QLatin1String("NAME"))) {
                        prop.set_name(value);
                    } else if (key.is(QLatin1String("MULTIVALUE"))) {
                        prop.set_multivalue(value);
                    } else if (key.is(QLatin1String("EDITABLE"))) {
                        prop.set_editable(value);
                    } else if (key.is(QLatin1String("DESCRIPTION"))) {
                        prop.set_description(value);
                    } else if (key.is(QLatin1String("TYPE"))) {
                        prop.set_type(value);
                        // Remembered so that a later default line is read as a flag for bool and
                        // as JSON otherwise; a default placed before type is read as JSON.
                        typeText = value;
                    } else if (key.is(QLatin1String("VALUES"))) {
                        // An empty values line leaves the values unset instead of parsing an empty
                        // JSON text.
                        if (!value.isEmpty()) {
                            prop.set_values(jsonLists.read(
                                value, QT_TRANSLATE_NOOP("ProductProperty",
                                                         "Values must be a JSON list of texts: ")));
                            valuesText = value;
                        }
                    } else if (key.is(QLatin1String("DEFAULT"))) {
                        if (typeText == QLatin1String("bool")) {
                            prop.set_default(value);
                        } else if (!value.isEmpty()) {
                            prop.set_default(jsonLists.read(
                                value, QT_TRANSLATE_NOOP("ProductProperty",
                                                         "Default must be a JSON list of texts: ")));
                            defaultText = value;
                        }
                    } else {
                        continue;
                    }
                }
                // Reached only for a known key; skipped and unknown keys do not count.
                anyKey = true;
            }
            // A section without any known key would add a row of empty fields that the
            // next read refuses; it is skipped.
            if (anyKey) {
                if (block == Block::Dependency) {
                    dependencies_append(dep);
                } else {
                    properties_append(prop);
                    // Keeps the file's own JSON text when it differs from jsonText's form, for
                    // example ["a","b"] against ["a", "b"], so a save writes the original spelling
                    // back.
                    remember_json_spelling(prop.name(), 'V', prop.values(), valuesText);
                    remember_json_spelling(prop.name(), 'D', prop.default_value(), defaultText);
                }
            }
        } else if (block == Block::Changelog) {
            if (debug) {
                for (int k = i + 1; k < end; ++k)
                    logger().debug(QStringLiteral("Param: ") + withoutLineFeed(lines.at(k).toString()));
            }
            bool escaped = false;
            // If any body line is an escape, the body is rebuilt from the unescaped lines with
            // their line feeds and then trimmed; otherwise the text is sliced.
            for (int k = i + 1; k < end && !escaped; ++k)
                escaped = unescapedLine(lines.at(k), TextKind::Changelog).size() != lines.at(k).size();
            if (escaped) {
                QString body;
                for (int k = i + 1; k < end; ++k)
                    body += unescapedLine(lines.at(k), TextKind::Changelog);
                m_changelog += body.trimmed();
            } else if (end > i + 1) {
                // The body lines stand next to each other in the text: one slice, not many appends.
                const int from = lines.at(i + 1).position();
                const int to = lines.at(end - 1).position() + lines.at(end - 1).size();
                const QStringRef body = text.midRef(from, to - from).trimmed();
                // The last section with no earlier changelog: only the position is kept, and the
                // loop's end turns text itself into m_changelog.
                if (end == n && m_changelog.isEmpty()) {
                    tailFrom = body.position();
                    tailSize = body.size();
                } else {
                    // Any other changelog section is added directly to what is already held, with
                    // nothing between.
                    m_changelog += body;
                }
            }
        }
        // Continues at the line that ended the body, so that line is checked as a header next.
        i = end;
    }
    if (tailFrom >= 0) {
        // The end is cut off first and then the front, which leaves just the trimmed body without
        // a copy.
        text.truncate(tailFrom + tailSize);
        text.remove(0, tailFrom);
        m_changelog = std::move(text);
    }
    return productSection;
}

// ---- Control file: writing ---------------------------------------------------------------------------

QString ControlFileData::control_text() const {
    return control_head() + changelog_text();
}

QString ControlFileData::changelog_text() const {
    const QVector<QStringRef> changelogLines = m_changelog.splitRef(QLatin1Char('\n'));
    // Returns the held text itself when no line starts with "[" after blanks; otherwise such lines
    // get one blank, so "[Fix] x" is written as " [Fix] x".
    const bool plain = std::none_of(changelogLines.cbegin(), changelogLines.cend(),
                                    [](const QStringRef& l) { return needsEscape(l, TextKind::Changelog); });
    if (plain)
        return m_changelog; // shared, not copied: the usual case
    QString out;
    // One extra character per line is the most escaping can add.
    out.reserve(m_changelog.size() + changelogLines.size());
    appendEscapedLines(out, m_changelog, 0, TextKind::Changelog);
    return out;
}

QString ControlFileData::json_spelling(const QString& name, char field, const QVariant& value) const {
    const QString canonical = jsonText(value);
    // No remembered spellings, or an empty value, means the canonical form is written.
    if (m_jsonSpellings.isEmpty() || canonical.isEmpty())
        return canonical;
    // Looked up by lower-cased name, field letter (V for values, D for default) and canonical
    // text; a value changed since loading misses and is written in canonical form.
    return m_jsonSpellings.value(spellingKey(name, field, canonical), canonical);
}

void ControlFileData::remember_json_spelling(const QString& name, char field, const QVariant& value,
                                             const QString& written) {
    if (written.isEmpty())
        return;
    const QString canonical = jsonText(value);
    // Only texts that differ from the writer's own form are kept: usually none.
    if (!canonical.isEmpty() && canonical != written)
        m_jsonSpellings.insert(spellingKey(name, field, canonical), written);
}

QString ControlFileData::spellingKey(const QString& name, char field, const QString& canonical) {
    // A control character separates the name, the field letter and the canonical text in the key.
    return name.toLower() + QChar(0x1f) + QLatin1Char(field) + QChar(0x1f) + canonical;
}

QString ControlFileData::control_head() const {
    QString out;
    // Room for the fixed lines and the rows, so the text grows in place.
    qsizetype rowsSize = 0;
    for (const IgnoredSection& section : m_ignoredConfigs)
        for (const auto& entry : section.entries())
            rowsSize += entry.second.key.size() + entry.second.value.size() + 4;
    // A rough size estimate only, with fixed room per dependency and property row, to limit
    // reallocation as the text grows.
    out.reserve(int(4096 + m_description.size() + m_advice.size() + rowsSize + 160 * m_dependencies.size() +
                    320 * m_properties.size()));
    auto line = [&out](const QString& key, const QString& value) {
        out += key;
        out += QStringLiteral(": ");
        out += value;
        out += QLatin1Char('\n');
    };
    // A value of several lines: its first line after the key, the others escaped where needed.
    auto lines = [&out](const QString& key, const QString& value) {
        const int lf = value.indexOf(QLatin1Char('\n'));
        out += key;
        out += QStringLiteral(": ");
        if (lf < 0) {
            out += value;
        } else {
            out += value.leftRef(lf);
            out += QLatin1Char('\n');
            appendEscapedLines(out, value, lf + 1, TextKind::Continuation);
        }
        out += QLatin1Char('\n');
    };
    auto ignored = [&](const QString& section) {
        const auto it = m_ignoredConfigs.constFind(section);
        if (it == m_ignoredConfigs.constEnd())
            return;
        // Unknown keys are written with their written key, in the order of their first appearance.
        for (const auto& entry : it.value().entries())
            lines(entry.second.key, entry.second.value);
    };

    out += QStringLiteral("[Package]\n");
    // Fields are written in a fixed order with lower-case keys, whatever order or case the file
    // had.
    line(QStringLiteral("version"), packageversion());
    line(QStringLiteral("depends"), m_depends);
    line(QStringLiteral("incremental"), m_incremental);
    ignored(QStringLiteral("[PACKAGE]"));
    out += QStringLiteral("\n[Product]\n");
    line(QStringLiteral("type"), m_type);
    line(QStringLiteral("id"), m_id);
    line(QStringLiteral("name"), m_name);
    lines(QStringLiteral("description"), m_description);
    lines(QStringLiteral("advice"), m_advice);
    line(QStringLiteral("version"), m_productversion);
    line(QStringLiteral("priority"), QString::number(m_priority));
    line(QStringLiteral("licenseRequired"), m_licenseRequired);
    line(QStringLiteral("productClasses"), productClasses());
    line(QStringLiteral("setupScript"), m_setupScript);
    line(QStringLiteral("uninstallScript"), m_uninstallScript);
    line(QStringLiteral("updateScript"), m_updateScript);
    line(QStringLiteral("alwaysScript"), m_alwaysScript);
    line(QStringLiteral("onceScript"), m_onceScript);
    line(QStringLiteral("customScript"), m_customScript);
    line(QStringLiteral("userLoginScript"), m_userLoginScript);
    ignored(QStringLiteral("[PRODUCT]"));

    // dependencies() also removes duplicates from the stored rows as it is called.
    for (const DependencyRow& dep : dependencies()) {
        out += QStringLiteral("\n[ProductDependency]\n");
        line(QStringLiteral("action"), dep.value(0));
        line(QStringLiteral("requiredProduct"), dep.value(1));
        const QString action = dep.value(2);
        // A required action other than empty or "none" wins; only without one is the required
        // status written, so a row holding both writes just the action.
        if (!action.isEmpty() && action != QLatin1String("none"))
            line(QStringLiteral("requiredAction"), action);
        else
            line(QStringLiteral("requiredStatus"), dep.value(3));
        line(QStringLiteral("requirementType"), dep.value(4));
    }
    for (const PropertyRow& prop : properties()) {
        const QString type = prop.value(1).toString();
        const bool unicode = type == QLatin1String("unicode");
        out += QStringLiteral("\n[ProductProperty]\n");
        line(QStringLiteral("type"), type);
        line(QStringLiteral("name"), prop.value(0).toString());
        // Multivalue and editable, and the JSON values, are written only for unicode; bool writes
        // its default as text.
        if (unicode) {
            line(QStringLiteral("multivalue"), prop.value(2).toString());
            line(QStringLiteral("editable"), prop.value(3).toString());
        }
        line(QStringLiteral("description"), prop.value(4).toString());
        if (unicode) {
            const QString name = prop.value(0).toString();
            line(QStringLiteral("values"), json_spelling(name, 'V', prop.value(5)));
            line(QStringLiteral("default"), json_spelling(name, 'D', prop.value(6)));
        } else {
            const QVariant def = prop.value(6);
            line(QStringLiteral("default"), isList(def) ? jsonText(def) : def.toString());
        }
    }
    // The header comes last, so the changelog that changelog_text adds runs to the end of the
    // file, the case parse_control reads without copying.
    out += QStringLiteral("\n[Changelog]\n");
    return out;
}

void ControlFileData::save_data() {
    const QString path = m_projectfolder + QStringLiteral("/VESK/control");
    // The backup sits next to the file as control-<timestamp>.bak.
    const QString backup = path + QLatin1Char('-') + Helper::timestamp() + QStringLiteral(".bak");
    // Two pieces: the changelog (the bulk of a long file) is not copied into the head.
    const FileReplacement replaced =
        Helper::replace_file(path, {control_head().toUtf8(), changelog_text().toUtf8()}, backup);
    // A failure to move the old file aside is logged apart from a failed write; dataSaved(false)
    // is emitted in both cases.
    if (replaced.failure == FileReplacement::Failure::Backup) {
        logger().error(QStringLiteral("Existing control file could not be renamed"));
        logger().debug(path + QStringLiteral(" -> ") + backup + QStringLiteral(": ") + replaced.error);
        emit dataSaved(false);
        return;
    }
    if (!replaced) {
        logger().error(QStringLiteral("Error writing control file: ") + replaced.error);
        emit dataSaved(false);
        return;
    }
    logger().debug(QStringLiteral("Emit dataSaved(True)"));
    emit dataSaved(true);
}

} // namespace kyt
