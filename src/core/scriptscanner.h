// Follows the sub/include/importlib statements of a package's action scripts and
// builds the structure as an item model (for the script tree dialog) and an outline.
#pragma once

#include "logging.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QStandardItem;
class QStandardItemModel;

namespace kyt {

// Registers the core library's own Qt resources (script tree icons). Safe to call often;
// everything that shows those icons calls it first.
void initCoreResources();

class ScriptNode {
public:
    explicit ScriptNode(const QString& value = QString(), const QList<ScriptNode>& children = {});

    QString value;
    QList<ScriptNode> children;

    // One line per node: depth tabs, the value in single quotes, a line feed.
    QString toString(int depth = 0) const;
};

// One statement of a script that names another script file.
struct ScriptReference {
    QString keyword;   // "sub", "include_append", "include_insert", "importlib"
    QString reference; // cleared: slashes, "%ScriptPath%/" removed, "(External) " prefix
    int line = 0;      // 1-based
    // Outside the package (a library of the client agent): not followed.
    bool external() const { return reference.contains(QLatin1Char('(')); }
};

// The references of one script file in the order of its lines, without any item model;
// a missing or unreadable file has none.
QList<ScriptReference> script_references(const QString& file);

class ScriptTree {
    KYT_LOGGER("Kyt.core.scriptscanner.ScriptTree")

public:
    // Headers of the script kinds in the order of the script list.
    static const QStringList& scriptHeaders();

    // Scans at once; scripts are the seven names setup ... userLogin (empty: none).
    ScriptTree(const QString& projectfolder, const QStringList& scripts);
    ~ScriptTree();
    ScriptTree(const ScriptTree&) = delete;
    ScriptTree& operator=(const ScriptTree&) = delete;

    // Two columns: the tree (with icons) and each row's plain file name. Owned by the tree;
    // takeModel() hands it over (e.g. to a dialog).
    QStandardItemModel* model() const { return m_model.get(); }
    std::unique_ptr<QStandardItemModel> takeModel();
    const ScriptNode& root() const { return m_root; }

private:
    void get_script_structure();
    void _scan_script(const QString& reference, ScriptNode& parentNode, int level, QStandardItem* parentRow,
                      QStringList& path);

    QString m_projectfolder;
    QStringList m_scripts;
    std::unique_ptr<QStandardItemModel> m_model;
    ScriptNode m_root;
};

} // namespace kyt
