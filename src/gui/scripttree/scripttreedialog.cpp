/*
 * Turns a script scan (a tree of ScriptNode) into a two-column item model and shows it in a dialog
 * whose double click opens the chosen script in the external editor. scriptTreeModel builds the
 * model: one top row per script, with its statements nested below it recursively by
 * appendStatements. The dialog owns the model through a unique_ptr while the tree view holds only
 * a raw pointer to it, so the view is pointed at the new model before the old one is freed, and
 * detached in the destructor. open_scripteditor reads the hidden second column, checks the editor
 * and runs it, reporting every refusal or failure through the host controller's message box.
 */
#include "scripttreedialog.h"

#include "componenthost.h"
#include "mainwindow/mainwindowtools.h"
#include "scriptscanner.h"
#include "tools.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>

namespace kyt {

namespace {

// Items built here cannot be edited in the view; the model that receives the row takes ownership
// of the item.
QStandardItem* readOnlyItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// One set of icons, shared by every row of a single model.
struct RowIcons {
    QIcon script{QStringLiteral(":/images/smallIcons_1712.ico")};
    QIcon sub{QStringLiteral(":/images/smallIcons_1127.ico")};
    QIcon include{QStringLiteral(":/images/smallIcons_1453.ico")};
};

// Depth first: each child becomes a row under parentRow, and its own children go under that new
// row before the next sibling is added. The first column reads "reference (keyword)"; only Sub
// rows are made read-only, so include rows stay editable there.
void appendStatements(QStandardItem* parentRow, const ScriptNode& parentNode, const RowIcons& icons) {
    for (const ScriptNode& node : parentNode.children) {
        const bool sub = node.kind == ScriptNode::Kind::Sub;
        auto* item = new QStandardItem(sub ? icons.sub : icons.include,
                                       node.reference + QStringLiteral(" (") +
                                           ScriptTree::keyword(node.kind) + QLatin1Char(')'));
        if (sub)
            item->setEditable(false);
        // The second column holds the bare reference, so open_scripteditor never has to strip the
        // " (keyword)" suffix off the display text.
        parentRow->appendRow({item, readOnlyItem(node.reference)});
        appendStatements(item, node, icons);
    }
}

} // namespace

// The children of root are the scripts; each one's text is "header: reference". A root with no
// children yields an empty model that still has its two columns and its header.
std::unique_ptr<QStandardItemModel> scriptTreeModel(const ScriptNode& root) {
    // Runs before RowIcons is built from the ":/images" resource paths.
    initGuiResources();
    const RowIcons icons; // each image is read once per model, not once per row
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    for (const ScriptNode& script : root.children) {
        QStandardItem* item = readOnlyItem(script.header + QStringLiteral(": ") + script.reference);
        item->setIcon(icons.script);
        model->appendRow({item, readOnlyItem(script.reference)});
        appendStatements(item, script, icons);
    }
    // Only the first column gets a label; the second one is hidden by assign_model.
    model->setHorizontalHeaderLabels({QCoreApplication::translate("ScriptTree", "Script structure")});
    return model;
}

ScriptTreeDialog::ScriptTreeDialog(ComponentHost* host, QObject* controller)
    : QDialog(host ? host->mainWindow() : nullptr)
    , m_host(host) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Without a host the dialog has no parent and keeps its default icon.
    if (QWidget* window = host ? host->mainWindow() : nullptr)
        setWindowIcon(window->windowIcon());
    setEventOwner(controller);
    // A double click also makes the clicked cell current, and open_scripteditor reads that current
    // index.
    connect(treeView, &QTreeView::doubleClicked, this, [this] { open_scripteditor(); });
}

ScriptTreeDialog::~ScriptTreeDialog() {
    // m_model is destroyed after this body while treeView is still alive, so the view must let go
    // of it first.
    treeView->setModel(nullptr);
}

void ScriptTreeDialog::assign_model(std::unique_ptr<QStandardItemModel> model) {
    // The view gets the new model before m_model is replaced, so it never points at the freed old
    // one. A null model just clears the view.
    treeView->setModel(model.get());
    m_model = std::move(model);
    if (!m_model)
        return;
    treeView->setColumnHidden(1, true);
    treeView->expandAll();
    treeView->header()->setStretchLastSection(true);
}

QString ScriptTreeDialog::packageFolder() const {
    QWidget* window = m_host ? m_host->mainWindow() : nullptr;
    // The package folder is the text of the main window's "lblPacketFolder" label; with no window
    // or no such label it is empty.
    const auto* label = window ? window->findChild<QLabel*>(QStringLiteral("lblPacketFolder")) : nullptr;
    return label ? label->text() : QString();
}

void ScriptTreeDialog::open_scripteditor() {
    logger().debug(QStringLiteral("Start scripteditor"));
    const QModelIndex current = treeView->currentIndex();
    if (!current.isValid() || !m_host)
        return;
    // Reading column 1 of the current row works whichever column was double-clicked.
    const QString reference = current.sibling(current.row(), 1).data().toString();
    BaseController* ctr = m_host->controller();
    if (reference.contains(QLatin1String("(External)"))) {
        ctr->msgbox(QCoreApplication::translate(
                        "ScriptTreeDialog", "Sorry! You cannot edit a script outside the project folder!"),
                    MsgEnum::MS_ERR, this);
        return;
    }
    // InternalEditor opens the editor settings after its message, EditorMissing names the
    // configured program, and only Ready goes on.
    switch (scripteditor::check()) {
    case scripteditor::Check::InternalEditor:
        ctr->msgbox(QCoreApplication::translate(
                        "ScriptTreeDialog",
                        "Internal editor not available at the moment. Use external editor instead!"),
                    MsgEnum::MS_ALWAYS, this);
        scripteditor::openSettings(m_host->mainWindow());
        return;
    case scripteditor::Check::EditorMissing:
        ctr->msgbox(QCoreApplication::translate("ScriptTreeDialog", "Editor not found: %1")
                        .arg(scripteditor::program()),
                    MsgEnum::MS_ERR, this);
        return;
    case scripteditor::Check::Ready:
        break;
    }
    // For example, folder "P" and reference "setup.ins" become "P/CLIENT_DATA/setup.ins", with
    // native separators.
    const QString script = Helper::concat_path_native(
        Helper::concat_path_native(packageFolder(), QStringLiteral("CLIENT_DATA")), reference);
    logger().debug(QStringLiteral("Opening script: ") + script);
    const QString program = scripteditor::program();
    const QStringList args = scripteditor::arguments(script);
    logger().debug(QStringLiteral("Executing subprocess: ") +
                   (QStringList(program) + args).join(QStringLiteral(" ")));
    const scripteditor::Result result = scripteditor::run(program, args);
    // The editor counts as successful only when it started and exited with code 0; otherwise its
    // standard output and error are shown in a warning.
    if (result.started && result.exitCode == 0)
        return;
    ctr->msgbox(QCoreApplication::translate(
                    "ScriptTreeDialog",
                    "Editor startup did not cleanup correctly.\n\nThe following message(s) returned:\n\n"
                    "Standard Out:\n%1\n\nStandard Err:\n%2")
                    .arg(result.out, result.err),
                MsgEnum::MS_WARN, this);
}

void ScriptTreeDialog::keyPressEvent(QKeyEvent* event) {
    // Escape goes through close() instead of the base class's handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ScriptTreeDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

void ScriptTreeDialog::retranslateUi() {
    Ui::ScriptTreeDialog::retranslateUi(this);
}

} // namespace kyt
