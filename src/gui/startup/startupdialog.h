// The start dialog: a frameless panel over the middle of the main window offering the entry
// points while no project is open. Each button triggers the main window's action of the same
// meaning (looked up by object name when clicked), so it behaves exactly like the menu entry.
#pragma once

#include "ui_startup.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QMainWindow;
class QMenu;
class QPushButton;

namespace kyt {

class StartupDialog : public QDialog, public Ui::StartupDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.startup.StartupDialog")

    // mainWindow is the dialog's parent; activeProject tells whether a project is open (the
    // controller's _active_project; absent: never). controller receives retranslateMsg.
    explicit StartupDialog(QMainWindow* mainWindow, std::function<bool()> activeProject = {},
                           QObject* controller = nullptr);

    // Button object name -> main window action object name ("" for the buttons handled here).
    static const QList<QPair<QString, QString>>& buttonActions();
    // The nine buttons that need the server (hidden with gBoxMiddle in offline mode).
    static const QStringList& serverButtons();

    QMenu* menuRecent = nullptr;

    // While no project is open the panel stands over the window, whose menus and fields take
    // no input meanwhile; dismiss() takes it away and gives the window back.
    void present();
    void dismiss();
    // While a tool window or the settings are open (and for the quit question) the panel
    // steps aside, the window staying locked, and comes back afterwards. Both do nothing while
    // a project is open.
    void step_aside();
    void come_back();
    void set_position();

signals:
    // A button whose main window action does not exist (yet); the action's object name.
    void actionRequested(const QString& actionName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslateUi() override;

private:
    void connectButtons();
    void updateSubtitle();
    void triggerAction(const QString& actionName);
    bool projectOpen() const { return m_activeProject && m_activeProject(); }
    void setMainEnabled(bool enabled);
    void widenMainWindow();

    QPointer<QMainWindow> m_mainWindow;
    // For the event filter's identity check, which also runs while the window is being
    // destroyed (no longer a QMainWindow then); never dereferenced.
    const QObject* m_mainWindowObject = nullptr;
    std::function<bool()> m_activeProject;
};

} // namespace kyt
