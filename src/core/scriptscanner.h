// Follows the sub/include/importlib statements of a package's action scripts and
// builds the structure as an outline (the script tree dialog turns it into an item model).
#pragma once

#include "logging.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kyt {

class ScriptNode {
public:
    // What a node stands for: the root, one of the package's scripts, or a statement in a script.
    enum class Kind { Root, Script, Sub, IncludeAppend, IncludeInsert, Importlib };

    explicit ScriptNode(const QString& value = QString(), const QList<ScriptNode>& children = {});

    QString value;
    QList<ScriptNode> children;
    Kind kind = Kind::Root;
    // The script's file name, or the statement's reference as shown ("(External) ..." for
    // files outside the package); the script kind's header ("Setup") for a script.
    QString reference;
    QString header;

    // One line per node: depth tabs, the value in single quotes, a line feed.
    QString toString(int depth = 0) const;
};

// One statement of a script that names another script file.
struct ScriptReference {
    QString keyword;   // "sub", "include_append", "include_insert", "importlib"
    QString reference; // cleared: slashes, "%ScriptPath%/" removed, "(External) " prefix
    int line = 0;      // 1-based
    // The reference holds a variable the client sets at run time ("$Dir$\part.veskscript"):
    // which file it names cannot be known before.
    bool variable = false;
    // Outside the package (a library of the client agent): not followed.
    bool external() const { return reference.startsWith(QLatin1String("(External) ")); }
};

// The references of one script file in the order of its lines, without any item model; a
// missing or unreadable file has none. Reads every form the client accepts, more than the
// script tree shows: quoted references with blanks or forward slashes, a comment after the
// statement ("; ..."), and a file that is not UTF-8 read as Latin-1.
QList<ScriptReference> script_references(const QString& file);

class ScriptTree {
    KYT_LOGGER("Kyt.core.scriptscanner.ScriptTree")

public:
    // Headers of the script kinds in the order of the script list.
    static const QStringList& scriptHeaders();

    // The statement's keyword as written in lower case ("include_append"); empty for the
    // root and scripts.
    static QString keyword(ScriptNode::Kind kind);

    // Scans at once; scripts are the seven names setup ... userLogin (empty: none).
    ScriptTree(const QString& projectfolder, const QStringList& scripts);
    ~ScriptTree();
    ScriptTree(const ScriptTree&) = delete;
    ScriptTree& operator=(const ScriptTree&) = delete;

    const ScriptNode& root() const { return m_root; }

private:
    void get_script_structure();
    void _scan_script(const QString& reference, ScriptNode& parentNode, int level, QStringList& path);

    QString m_projectfolder;
    QStringList m_scripts;
    ScriptNode m_root;
};

} // namespace kyt
