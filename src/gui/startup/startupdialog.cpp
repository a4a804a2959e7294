/*
 * Builds the start panel from its form, tags the buttons for the style sheet, and wires each one
 * to the main window action that buttonActions names. In offline mode the server buttons and
 * gBoxMiddle are hidden. present and dismiss also lock and unlock the main window's central widget
 * and menu bar; step_aside and come_back only hide and show the panel. An event filter on the main
 * window re-centres the panel after each move or resize, and the window's minimum width is kept
 * large enough to hold it. Escape and spontaneous close events are refused, so only the program's
 * own calls remove the panel.
 */
#include "startupdialog.h"

#include "constants.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace kyt {

// Order matters only for iteration. An empty action marks Recent, whose menu opens on click, and
// Exit, which gets its own connection.
const QList<QPair<QString, QString>>& StartupDialog::buttonActions() {
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("btnStartNew"), QStringLiteral("actionNew")},
        {QStringLiteral("btnStartOpen"), QStringLiteral("actionOpen")},
        {QStringLiteral("btnStartSettings"), QStringLiteral("actionSettings")},
        {QStringLiteral("btnStartRecent"), QString()},
        {QStringLiteral("btnStartShowLog"), QStringLiteral("actionShowLog")},
        {QStringLiteral("btnStartHelp"), QStringLiteral("actionHelp")},
        {QStringLiteral("btnStartExit"), QString()},
        {QStringLiteral("btnStartBundle"), QStringLiteral("actionBundleCreation")},
        {QStringLiteral("btnStartDepotMgmt"), QStringLiteral("actionDepotManager")},
        {QStringLiteral("btnStartJobSched"), QStringLiteral("actionScheduler")},
        {QStringLiteral("btnStartInstall"), QStringLiteral("actionInstall")},
        {QStringLiteral("btnStartUpload"), QStringLiteral("actionUpload")},
        {QStringLiteral("btnStartUninstall"), QStringLiteral("actionUninstall")},
        {QStringLiteral("btnStartUnlock"), QStringLiteral("actionLockedProducts")},
        {QStringLiteral("btnStartDeploy"), QStringLiteral("actionDeploy")},
        {QStringLiteral("btnStartImport"), QStringLiteral("actionImport")},
    };
    return table;
}

// These names take effect only if they also have an action in buttonActions, since connectButtons
// checks this list inside that loop.
const QStringList& StartupDialog::serverButtons() {
    static const QStringList names = {
        QStringLiteral("btnStartBundle"),   QStringLiteral("btnStartDepotMgmt"),
        QStringLiteral("btnStartJobSched"), QStringLiteral("btnStartInstall"),
        QStringLiteral("btnStartUpload"),   QStringLiteral("btnStartUninstall"),
        QStringLiteral("btnStartUnlock"),   QStringLiteral("btnStartDeploy"),
        QStringLiteral("btnStartImport"),
    };
    return names;
}

StartupDialog::StartupDialog(QMainWindow* mainWindow, std::function<bool()> activeProject,
                             QObject* controller)
    : QDialog(mainWindow)
    , m_mainWindow(mainWindow)
    , m_activeProject(std::move(activeProject)) {
    setupUi(this);
    setEventOwner(controller);
#ifdef Q_OS_LINUX
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
#else
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
#endif
    menuRecent = new QMenu(this);
    menuRecent->setObjectName(QStringLiteral("menuRecent"));
    btnStartRecent->setMenu(menuRecent);
    // The manual stays reachable while the window's menus are locked: this button and F1.
    btnStartHelp->setProperty("helpButton", true);
    HelpKeyFilter::install();

    for (const auto& entry : buttonActions()) {
        if (auto* button = findChild<QAbstractButton*>(entry.first)) {
            // Setting a dynamic property alone does not restyle a widget; unpolish and polish make
            // the style sheet's property selectors match again.
            button->setProperty("startbtn", QStringLiteral("set"));
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    }
    connectButtons();
    updateSubtitle();
    // The form's size is a guess: the style sheet and the language decide what the texts need.
    ensurePolished();
    // Polishing first makes sizeHint reflect the style sheet's fonts and padding, and expandedTo
    // keeps the result from falling below the minimum hint.
    resize(sizeHint().expandedTo(minimumSizeHint()));
    widenMainWindow();
    if (m_mainWindow)
        m_mainWindow->installEventFilter(this);
    m_mainWindowObject = m_mainWindow.data();
}

void StartupDialog::widenMainWindow() {
    // The panel stands over the middle of the main window: the window is never narrower, or
    // the panel would overhang its edges.
    constexpr int margin = 12;
    // A panel 600 wide raises a smaller minimum to 624; a window whose minimum is already 700 is
    // left alone.
    if (m_mainWindow && m_mainWindow->minimumWidth() < width() + 2 * margin)
        m_mainWindow->setMinimumWidth(width() + 2 * margin);
}

void StartupDialog::connectButtons() {
    const bool offline = NETMODE == QLatin1String("offline");
    if (offline)
        gBoxMiddle->hide();
    for (const auto& [buttonName, actionName] : buttonActions()) {
        auto* button = findChild<QAbstractButton*>(buttonName);
        // Buttons missing from the form are skipped, and so are those with no action name.
        if (!button || actionName.isEmpty())
            continue;
        if (offline && serverButtons().contains(buttonName)) {
            button->hide();
            continue;
        }
        connect(button, &QAbstractButton::clicked, this,
                [this, action = actionName] { triggerAction(action); });
    }
    // Exit closes the main window itself, not just this panel.
    connect(btnStartExit, &QPushButton::clicked, this, [this] {
        if (m_mainWindow)
            m_mainWindow->close();
    });
}

void StartupDialog::triggerAction(const QString& actionName) {
    // findChild searches the whole child tree of the main window. With no such action, or no main
    // window, the name goes out as a signal instead.
    QAction* action = m_mainWindow ? m_mainWindow->findChild<QAction*>(actionName) : nullptr;
    if (action)
        action->trigger();
    else
        emit actionRequested(actionName);
}

void StartupDialog::setMainEnabled(bool enabled) {
    if (!m_mainWindow)
        return;
    if (QWidget* central = m_mainWindow->centralWidget())
        central->setEnabled(enabled);
    QMenuBar* bar = m_mainWindow->findChild<QMenuBar*>(QStringLiteral("Kyt_menu"));
    // QMainWindow::menuBar creates a bar when none exists, so bar is never null here.
    if (!bar)
        bar = m_mainWindow->menuBar();
    bar->setEnabled(enabled);
}

void StartupDialog::present() {
    logger().debug(QStringLiteral("Show startup window and deactivate main"));
    // Positioned before show(), so the panel does not appear elsewhere first.
    set_position();
    setMainEnabled(false);
    show();
    raise();
    activateWindow();
}

void StartupDialog::dismiss() {
    logger().debug(QStringLiteral("Hide startup window and activate main"));
    // This close() is not spontaneous, so closeEvent lets it through.
    close();
    setMainEnabled(true);
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void StartupDialog::step_aside() {
    // Without an activeProject callback this is always false, so the panel can always step aside.
    if (projectOpen())
        return;
    logger().debug(QStringLiteral("Temporarily hide startup window"));
    hide();
}

void StartupDialog::come_back() {
    if (projectOpen())
        return;
    logger().debug(QStringLiteral("Show temporarily hidden startup window"));
    show();
}

void StartupDialog::set_position() {
    if (!m_mainWindow)
        return;
    // With the window centred at (800,450) and a 400x300 panel (rect centre (199,149)), the
    // panel's top-left goes to (601,301).
    move(m_mainWindow->geometry().center() - rect().center());
}

void StartupDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the start dialog stays open; it is left through its buttons
        return;
    }
    QDialog::keyPressEvent(event);
}

void StartupDialog::closeEvent(QCloseEvent* event) {
    // Alt+F4 and the like arrive as spontaneous events; the program's own close() does not.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void StartupDialog::updateSubtitle() {
    // Offline the server tools are hidden: the subtitle must not offer them. (The form's
    // context, not the namespaced class name tr() would use.)
    if (NETMODE == QLatin1String("offline"))
        lblStartSubtitle->setText(QCoreApplication::translate(
            "StartupDialog", "Offline mode: start a new project or open an existing one."));
    else
        lblStartSubtitle->setText(
            QCoreApplication::translate("StartupDialog", "Start a project or open one of the server tools."));
}

void StartupDialog::retranslateUi() {
    Ui::StartupDialog::retranslateUi(this);
    updateSubtitle();
    // Texts of another language may need more room.
    resize(size().expandedTo(sizeHint()));
    widenMainWindow();
    if (isVisible())
        set_position();
}

void StartupDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

bool StartupDialog::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's result is returned, so the main window still receives the events.
    if (watched == m_mainWindowObject && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        set_position();
    return QDialog::eventFilter(watched, event);
}

} // namespace kyt
