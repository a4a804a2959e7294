/*
 * Finds the sub, include_append, include_insert and importlib statements in a package's action
 * scripts, in two ways. ScriptTree builds an outline. get_script_structure makes one Script node
 * for each non-empty name, paired with its header. _scan_script then reads that file under the
 * project's CLIENT_DATA folder and follows each reference it finds, keeping a path of file
 * identities that stops include cycles. script_references reads one file the way the client does,
 * with a looser argument parser and a Latin-1 fallback, and returns flat records with line
 * numbers. Both use clearReference to give references the form they are shown in.
 */
#include "scriptscanner.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <array>
#include <optional>

namespace kyt {

namespace {

// One statement the tree scan knows: the whole-line pattern, the text put before the cleared
// reference in the node value and in the debug log, and the node kind it makes.
struct Statement {
    QRegularExpression pattern;
    QString nodePrefix; // "Sub: "
    QString logPrefix;  // "Found Sub: "
    ScriptNode::Kind kind;
};

// The keyword with each letter in either case: "sub" -> "[sS][uU][bB]".
QString anyCase(const QString& keyword) {
    QString out;
    // Only letters get a bracket pair; "_" and other marks are copied as they are, so
    // "include_append" keeps a literal underscore.
    for (const QChar c : keyword) {
        if (c.isLetter())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// Group 1 is the keyword plus its blanks, and group 2 is the reference. The reference may be
// quoted, and it may hold only letters, digits, "_", "%", "$", ".", "\" and "-", with nothing
// after it but blanks. So `  Sub "%ScriptPath%\a.ins"` captures `%ScriptPath%\a.ins`. A line with
// a comment, a blank inside quotes or a forward slash does not match and is left out of the tree.
QRegularExpression statementPattern(const QString& keyword) {
    return QRegularExpression(QStringLiteral("^\\s*(") + anyCase(keyword) +
                                  QStringLiteral("\\s+)\"?([a-zA-Z0-9_%\\$\\.\\\\-]*)\"?\\s*$"),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// Built once on first use; _scan_script tries the entries in this order and stops at the first one
// that matches.
const std::array<Statement, 4>& statements() {
    static const std::array<Statement, 4> list = {{
        {statementPattern(QStringLiteral("sub")), QStringLiteral("Sub: "), QStringLiteral("Found Sub: "),
         ScriptNode::Kind::Sub},
        {statementPattern(QStringLiteral("include_append")), QStringLiteral("Include_append: "),
         QStringLiteral("Found include_append: "), ScriptNode::Kind::IncludeAppend},
        {statementPattern(QStringLiteral("include_insert")), QStringLiteral("Include_insert: "),
         QStringLiteral("Found include_insert: "), ScriptNode::Kind::IncludeInsert},
        {statementPattern(QStringLiteral("importlib")), QStringLiteral("Importlib: "),
         QStringLiteral("Found importlib: "), ScriptNode::Kind::Importlib},
    }};
    return list;
}

// Backslashes become slashes first, so the marker checks below only need forward slashes. For
// example, "%ScriptPath%\sub\a.ins" becomes "sub/a.ins", and "%TrovaDir%\lib\x.ins" becomes
// "(External) %TrovaDir%/lib/x.ins".
QString clearReference(QString reference) {
    reference.replace(QLatin1Char('\\'), QLatin1Char('/'));
    reference.remove(QStringLiteral("%scriptpath%/"), Qt::CaseInsensitive);
    // Markers are compared with the lower-cased text, so "%TROVADIR%\LIB" counts as well. The
    // returned reference keeps its original case.
    const QString lower = reference.toLower();
    static const QStringList externals = {QStringLiteral("%veskscripthelperpath%/lib"),
                                          QStringLiteral("%trovadir%/lib"), QStringLiteral("%scriptdrive%/"),
                                          QStringLiteral("%/")};
    // "%/" matches any placeholder directly before a slash, such as "%Other%/x". This check runs
    // after "%scriptpath%/" has been removed, so script-relative references stay inside the
    // package.
    for (const QString& marker : externals) {
        if (lower.contains(marker))
            return QStringLiteral("(External) ") + reference;
    }
    return reference;
}

// Lines of a script; invalid UTF-8 bytes become replacement characters, a missing or
// unreadable file gives no lines.
QStringList readLines(const QString& path) {
    QFile file(path);
    // A folder, a missing path or a failed open all give an empty list, so the reference gets a
    // node with no children.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // The UTF-8 byte-order mark is dropped so that it does not stay in front of the first line's
    // text, where the statement pattern could not match.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // "\r\n" comes first in the alternation so that a Windows line end gives one break, not an
    // extra empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    return QString::fromUtf8(bytes).split(lineEnd);
}

// The file's identity for the cycle check: symbolic links and ".." resolved when it exists.
QString identity(const QString& path) {
    // canonicalFilePath is empty for a path that does not exist; the absolute path then serves as
    // the key, so the cycle check still works.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

namespace {

// The lines of a script as the client reads them: UTF-8, or Latin-1 when the file is not
// valid UTF-8 (scripts written by Windows editors), so that a name with an umlaut keeps it.
QStringList clientLines(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Decodes with the UTF-8 codec through a converter state, so invalid bytes are counted rather
    // than silently replaced.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    // One invalid sequence, or a sequence cut off at the end, makes the whole file Latin-1, not
    // just the bad line.
    if (state.invalidChars != 0 || state.remainingChars != 0)
        text = QString::fromLatin1(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    return text.split(lineEnd);
}

// The reference of a statement's argument text: one quoted text (blanks allowed) or one word,
// each optionally followed by a comment. Nothing when the text is of another form (further
// words, an open quote): then the line is no statement that names a file.
std::optional<QString> statementArgument(const QString& text) {
    QString rest = text.trimmed();
    QString reference;
    if (rest.startsWith(QLatin1Char('"'))) {
        // The first closing quote ends the reference: `"my file.ins" ; note` gives "my file.ins"
        // with "; note" left over.
        const int close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            return std::nullopt;
        reference = rest.mid(1, close - 1);
        rest = rest.mid(close + 1).trimmed();
    } else {
        // Without quotes, the reference is the text before the first semicolon: `lib.ins ; x`
        // gives "lib.ins", while `a b.ins` is rejected because of the blank.
        const int semicolon = rest.indexOf(QLatin1Char(';'));
        reference = (semicolon < 0 ? rest : rest.left(semicolon)).trimmed();
        if (reference.contains(QRegularExpression(QStringLiteral("\\s"))))
            return std::nullopt;
        rest = semicolon < 0 ? QString() : rest.mid(semicolon);
    }
    // After a quoted reference, only a comment may follow, so `"a" b` is rejected. An argument
    // that is only a comment gives an empty reference, which is still returned.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')))
        return std::nullopt;
    return reference;
}

} // namespace

QList<ScriptReference> script_references(const QString& file) {
    // Case-insensitive keyword followed by at least one blank; everything after that goes to
    // statementArgument to be parsed.
    static const QRegularExpression statement(
        QStringLiteral("^\\s*(sub|include_append|include_insert|importlib)\\s+(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<ScriptReference> found;
    const QStringList lines = clientLines(file);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        // Most lines name no keyword at all: skip them before the pattern.
        if (!line.contains(QLatin1String("sub"), Qt::CaseInsensitive) &&
            !line.contains(QLatin1String("include"), Qt::CaseInsensitive) &&
            !line.contains(QLatin1String("importlib"), Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch m = statement.match(line);
        if (!m.hasMatch())
            continue;
        const std::optional<QString> argument = statementArgument(m.captured(2));
        if (!argument)
            continue;
        ScriptReference ref;
        // Lower-cased so that "Include_Append" gives the same keyword as ScriptTree::keyword.
        ref.keyword = m.captured(1).toLower();
        ref.reference = clearReference(*argument);
        // n counts from zero, so the first line of the file reports 1.
        ref.line = n + 1;
        // Checked on the raw argument, after clearReference has set the external prefix. An
        // external reference is never marked variable, even if it holds "$".
        ref.variable = !ref.external() && argument->contains(QLatin1Char('$'));
        found.append(ref);
    }
    return found;
}

ScriptNode::ScriptNode(const QString& v, const QList<ScriptNode>& c)
    : value(v)
    , children(c) {}

// Recurses depth first. A root with one child gives "'(tree root)'\n\t'child'\n".
QString ScriptNode::toString(int depth) const {
    QString out = QString(depth, QLatin1Char('\t')) + QLatin1Char('\'') + value + QStringLiteral("'\n");
    for (const ScriptNode& child : children)
        out += child.toString(depth + 1);
    return out;
}

const QStringList& ScriptTree::scriptHeaders() {
    // Position i here pairs with position i of the script list; with seven headers, at most seven
    // scripts are scanned.
    static const QStringList headers = {QStringLiteral("Setup"),    QStringLiteral("Uninstall"),
                                        QStringLiteral("Update"),   QStringLiteral("Always"),
                                        QStringLiteral("Once"),     QStringLiteral("Custom"),
                                        QStringLiteral("UserLogin")};
    return headers;
}

QString ScriptTree::keyword(ScriptNode::Kind kind) {
    switch (kind) {
    case ScriptNode::Kind::Sub:
        return QStringLiteral("sub");
    case ScriptNode::Kind::IncludeAppend:
        return QStringLiteral("include_append");
    case ScriptNode::Kind::IncludeInsert:
        return QStringLiteral("include_insert");
    case ScriptNode::Kind::Importlib:
        return QStringLiteral("importlib");
    // Root and Script have no keyword and fall through to the empty string.
    case ScriptNode::Kind::Root:
    case ScriptNode::Kind::Script:
        break;
    }
    return QString();
}

ScriptTree::ScriptTree(const QString& projectfolder, const QStringList& scripts)
    : m_projectfolder(projectfolder)
    , m_scripts(scripts) {
    // The scan runs in the constructor, so root() already holds the complete outline.
    get_script_structure();
}

ScriptTree::~ScriptTree() = default;

void ScriptTree::get_script_structure() {
    logger().debug(QStringLiteral("Scan script structure recursively"));
    // Reset first, so calling this again rebuilds the tree instead of adding to it.
    m_root = ScriptNode(QStringLiteral("(tree root)"));
    const QStringList& headers = scriptHeaders();
    // Stops at the shorter list, so names after the seventh are ignored.
    for (int i = 0; i < m_scripts.size() && i < headers.size(); ++i) {
        const QString& name = m_scripts.at(i);
        // A skipped empty name still uses up its index. An empty setup followed by "u.ins" gives
        // "u.ins(Uninstall)".
        if (name.isEmpty())
            continue;
        ScriptNode script(name + QLatin1Char('(') + headers.at(i) + QLatin1Char(')'));
        script.kind = ScriptNode::Kind::Script;
        script.reference = name;
        script.header = headers.at(i);
        m_root.children.append(script);
        QStringList path;
        // Scans through children.last() so that the statements found land in the node held by the
        // tree, not in the local script. Each top-level script starts with an empty path, so an
        // include shared by two scripts is scanned under both.
        _scan_script(name, m_root.children.last(), 0, path);
    }
}

void ScriptTree::_scan_script(const QString& reference, ScriptNode& parentNode, int level,
                              QStringList& path) {
    QString folder = m_projectfolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Every reference, including one with subfolders like "sub/a.ins", is read relative to
    // CLIENT_DATA in the project folder.
    const QString file = folder + QStringLiteral("/CLIENT_DATA/") + reference;
    const QString indent(2 * level, QLatin1Char('\t'));
    logger().debug(indent + QStringLiteral("Scanning script, current recursion level: ") +
                   QString::number(level) + QLatin1Char('(') + file + QLatin1Char(')'));
    logger().debug(indent + QStringLiteral("Current script: ") + file);

    // Never enter a file that is already being scanned further up: an include cycle
    // shows its repeated file as a leaf.
    const QString id = identity(file);
    // Only files on the current chain count. If a includes b and b includes a, the inner a gets a
    // node, appended by the caller, but no children.
    if (path.contains(id))
        return;
    path.append(id);

    // Each line makes at most one node, because the first matching statement ends the inner loop.
    for (const QString& line : readLines(file)) {
        for (const Statement& st : statements()) {
            const QRegularExpressionMatch m = st.pattern.match(line);
            if (!m.hasMatch())
                continue;
            const QString cleared = clearReference(m.captured(2));
            ScriptNode node(st.nodePrefix + cleared);
            node.kind = st.kind;
            node.reference = cleared;
            parentNode.children.append(node);
            logger().debug(indent + st.logPrefix + cleared);
            // References with "(" are shown but not opened; this covers every "(External) "
            // reference.
            if (!cleared.contains(QLatin1Char('(')))
                _scan_script(cleared, parentNode.children.last(), level + 1, path);
            break;
        }
    }
    // Popped after the last line so that sibling references are checked against the right chain. A
    // file included twice by siblings is scanned both times.
    path.removeLast();
}

} // namespace kyt
