// The package editor window: three tabs (package, dependencies, properties) bound to the item
// models of its controller through QDataWidgetMapper, validators on the typed fields, the
// project and server actions of menu and buttons, the recent-projects list and the status bar.
#pragma once

#include "ui_mainwindow.h"
#include "utilities.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QSet>

#include <functional>

class QAction;
class QDataWidgetMapper;
class QItemSelection;

namespace kyt {

class HelpAccess;
class MainWindowController;
class MainWindowTools;
class Splash;
struct ToolRegistration;

// Maps (receiving widget, key) to an operation; one table shared by every instance. The key
// press still reaches the widget afterwards.
class TableKeyEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void set_action(QObject* receiver, int key, std::function<void()> action);
    static void remove_receiver(QObject* receiver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QHash<QPair<QObject*, int>, std::function<void()>>& table();
};

class MainWindow : public QMainWindow, public Ui::MainWindow, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.mainwindow.MainWindow")

    static constexpr int MaxRecentFiles = 5;

    explicit MainWindow(MainWindowController* controller);
    ~MainWindow() override;

    MainWindowController* controller() const { return m_controller; }
    QDataWidgetMapper* datamapper = nullptr;
    QDataWidgetMapper* datamapper_dependencies = nullptr;
    QDataWidgetMapper* datamapper_properties = nullptr;
    // open_scripteditor, start_trova, get_msiproductcode, copy_property_as_veskscript.
    MainWindowTools* windowTools = nullptr;
    QList<QAction*> recentFileActions;
    Splash* splash = nullptr;
    HelpAccess* helpviewer = nullptr; // created when help is first asked for
    TableKeyEventFilter* tblFilter = nullptr;

    // Recent projects (shared with the start dialog's menu).
    void init_recent();
    void update_recent_file_actions();
    void set_current_project(const QString& folder);
    void open_recent_project();

    void set_statbar_text(const QString& text);
    void set_button_state();
    void set_project_logo(const QStringList& paths);
    void set_dev_folder();
    void reset_datamapper_and_display(int tab = -1);
    void update_dependency_fields();
    void update_property_fields();
    void edit_dependency();
    void edit_property();
    void submit_dependencies();
    void submit_properties();
    void add_dependency();
    void add_property();
    void check_combobox_selection(int index);
    void submit_main_and_save();
    // Writes what is typed into the fields (including an open detail area) into the models,
    // before the project is closed or replaced.
    void submit_pending_edits();
    void fill_cmbDepProdID();

    // Project dialogs and package file actions.
    void open_project();
    void new_project();
    void save_as();
    void quickinstall();
    void upload();
    void package_import();
    void select_script_dialog(const QString& kind, bool choose = true);
    void open_project_folder();

    // Connects the actions of the controller's registered tool windows.
    void attach_tools(const QList<ToolRegistration>& tools);

    void not_working();
    void aboutqt();
    // Help › About: a window-modal box (object name aboutBox) with the controller's about_text.
    void about();
    void offline();
    void retranslateMsg() override;

    // Validation state of a field: "ACC", "INT" or "ERR" (its dynamic property checkState).
    static QString checkStateOf(QWidget* field);
    // Whether the detail areas are in edit mode.
    bool dependencyEditMode() const { return m_depEdit; }
    bool propertyEditMode() const { return m_propEdit; }

signals:
    void showLogRequested();
    void windowMoved();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    void setup_widgets();
    void setup_mappers();
    void connect_actions();
    void connect_validators();
    void check_state(QWidget* field);
    void bind_property_default(bool boolType);
    void fit_table_columns();
    // Runs op in online mode; shows the offline notice otherwise.
    void server(const std::function<void()>& op);
    void help(const QString& page);
    QString chooseFolder(const QString& title);
    QWidget* dialogParent() const;
    bool startupShowing() const;

    QPointer<MainWindowController> m_controller;
    bool m_depEdit = false;
    bool m_propEdit = false;
    QSet<QTableView*> m_columnsToFit;
    QList<QMetaObject::Connection> m_depComboConnections;
    QMetaObject::Connection m_propTypeConnection;
};

} // namespace kyt
