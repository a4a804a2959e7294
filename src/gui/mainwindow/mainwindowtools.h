// The local tools of the main window: a package script in the external script editor, the
// local script interpreter on the package folder, the product code of an installer file, and
// a product property as ready-to-paste script code. They work with local programs and the
// clipboard, not with the server; what they need of the window they find by object name
// (lblPacketFolder, the script fields, actionSettings), so the window wires them with attach().
#pragma once

#include "logging.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QDataWidgetMapper;
class QWidget;

namespace kyt {

class ComponentHost;

// Starting the external script editor, shared by the main window and the script tree.
namespace scripteditor {

// What an editor run left behind.
struct Result {
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The editor's arguments for one script: the white-space separated words of options, the
// script path glued to the last word when attachDirect is set, else an argument of its own
// (the only one without options).
QStringList arguments(const QString& scriptPath, const QString& options, bool attachDirect);
// The arguments from the settings editor_options and editor_attachdirect.
QStringList arguments(const QString& scriptPath);
// Runs the program directly (no shell), captures both streams as text and waits for its end.
// Output is logged at INFO, error output at ERROR.
Result run(const QString& program, const QStringList& args);
// The checks before a start, in order: the internal editor is selected (it is not available),
// no file exists at the setting scripteditor.
enum class Check { Ready, InternalEditor, EditorMissing };
Check check();
// The configured editor program.
QString program();
// Triggers the window's settings action (actionSettings), if it has one.
void openSettings(QWidget* window);

} // namespace scripteditor

class MainWindowTools : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.mainwindowtools.MainWindowTools")

    // The seven script kinds in the order of the window's script fields.
    static const QStringList& scriptKinds();
    // "setup" -> "inpScrSetup", "userlogin" -> "inpScrUserLogin".
    static QString scriptFieldName(const QString& kind);
    // "setup" -> "btnScrSetupEdit".
    static QString scriptEditButtonName(const QString& kind);

    explicit MainWindowTools(ComponentHost* host, QObject* parent = nullptr);

    // Connects the window's actionScriptEditor, actionStartTrova, actionMSIProductCode, the
    // seven Edit buttons and btnPropCopy (with the window's property mapper) to the tools and
    // enables them. Widgets the window does not have are skipped.
    void attach(QWidget* window, const QDataWidgetMapper* propertyMapper);

    // Opens <package folder>/CLIENT_DATA/<name> in the external editor: the field text, or
    // <kind>.veskscript for a blank field; an empty kind (the menu action) opens new.veskscript.
    void open_scripteditor(const QString& kind = QString(), const QString& fieldText = QString());
    void start_trova();
    void get_msiproductcode();
    // The property in the mapper's current row (nothing without one).
    void copy_property_as_veskscript(const QDataWidgetMapper* mapper);
    void copy_property_as_veskscript(const QAbstractItemModel* model, int row);

    // MyPropName2X for my-prop_name2x.
    static QString property_stem(const QString& name);
    // The script code for one property (every line ends with a line feed).
    static QString property_as_veskscript(const QString& name, const QString& description,
                                          const QString& defaultText, bool multivalue);

    // The package folder shown by the window (its label lblPacketFolder).
    QString packageFolder() const;

    // Seams: the file chooser (parent, title, folder, filter -> chosen path, empty when
    // cancelled) and the interpreter's path (KYT_TROVA_NT).
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> chooseFile;
    QString trovaPath;

private:
    QWidget* window() const;

    ComponentHost* m_host;
};

} // namespace kyt
