// The script structure of the loaded package as a fully expanded tree; a double click opens
// the script of that row in the external script editor.
#pragma once

#include "ui_scripttree.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QStandardItemModel;

namespace kyt {

class ComponentHost;
class ScriptNode;

// The scan as the dialog shows it: two columns, the tree (with icons; rows of the package's
// scripts read "Setup: name", statements "name (sub)") and each row's plain file name. Only the
// rows of scripts and sub statements are read-only in the first column.
std::unique_ptr<QStandardItemModel> scriptTreeModel(const ScriptNode& root);

class ScriptTreeDialog : public QDialog, public Ui::ScriptTreeDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.scripttree.ScriptTreeDialog")

    // A child of the host's main window; messages go through the host's controller.
    explicit ScriptTreeDialog(ComponentHost* host, QObject* controller = nullptr);
    ~ScriptTreeDialog() override;

    // Shows a scan result: the dialog takes the model over (replacing the previous one),
    // hides the plain-name column and expands every row.
    void assign_model(std::unique_ptr<QStandardItemModel> model);
    QStandardItemModel* model() const { return m_model.get(); }

    // Opens the script of the view's current row in the external editor.
    void open_scripteditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    QString packageFolder() const;

    ComponentHost* m_host;
    std::unique_ptr<QStandardItemModel> m_model;
};

} // namespace kyt
