// A stand-in for the main window's controller as the windows and tools built on it see it
// (ComponentHost, and so the tools' ToolHost): a project controller whose msgbox records every
// message and answers questions from a script, a bare main window with what the windows look up
// by name (the package-folder label lblPacketFolder and the settings action), a start dialog
// when a test asks for one, and the window's services recorded instead of done.
#pragma once

#include "componenthost.h"
#include "scriptedcontroller.h"
#include "startup/startupdialog.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>

#include <memory>

namespace kyt::test {

class StandInHost : public ScriptedController, public ComponentHost {
public:
    // window: a main window of the test's own instead of the stand-in's.
    explicit StandInHost(const CommandLineArgs& args = CommandLineArgs(), QWidget* window = nullptr)
        : ScriptedController(args)
        , m_window(window) {
        if (m_window)
            return;
        m_ownWindow = std::make_unique<QMainWindow>();
        m_ownWindow->setObjectName(QStringLiteral("MainWindow"));
        auto* label = new QLabel(m_ownWindow.get());
        label->setObjectName(QStringLiteral("lblPacketFolder"));
        m_ownWindow->setCentralWidget(label);
        actionSettings = m_ownWindow->menuBar()->addAction(QStringLiteral("Settings"));
        actionSettings->setObjectName(QStringLiteral("actionSettings"));
        QObject::connect(actionSettings, &QAction::triggered, [this] { ++settingsOpened; });
        m_ownWindow->resize(1000, 660);
        m_window = m_ownWindow.get();
    }
    // A start dialog over the window (a window without one until this is called).
    StartupDialog* useStartDialog() {
        if (!m_start && m_ownWindow)
            m_start = std::make_unique<StartupDialog>(m_ownWindow.get(), [this] { return projectOpen; });
        return m_start.get();
    }

    // ---- ComponentHost --------------------------------------------------------------------------
    BaseController* controller() override { return this; }
    StartupDialog* startup() override { return m_start.get(); }
    void model_data_changed() override {
        ++changes;
        unsaved = true;
    }

    // ---- ToolHost ---------------------------------------------------------------------------------
    JobData run_job(OpEnum op, const QString& message, const JobOptions& options) override {
        return _do(op, message, options);
    }
    MsgAnswer msgbox(const QString& msgtext, MsgEnum typ, QObject* parent, const QString& preload) override {
        preloads << preload;
        parents << parent;
        return ScriptedController::msgbox(msgtext, typ, parent, preload);
    }
    std::optional<QString> ask_depot(bool with_all, QObject* parent, bool with_repo) override {
        return query_depot(with_all, parent, with_repo);
    }
    QWidget* mainWindow() override { return m_window; }
    void set_start_dialog_aside(bool aside) override {
        if (!m_start)
            return;
        if (aside)
            m_start->step_aside();
        else
            m_start->come_back();
    }
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) override {
        fill_table_model(model, rows);
    }
    bool show_log() override {
        services << QStringLiteral("show log");
        return true;
    }
    bool upload_package() override {
        services << QStringLiteral("upload");
        return true;
    }
    // As the window does it: with unsaved changes it asks first; a failed creation keeps the
    // project that is open.
    void project_create(const QString& folder) override {
        if (unsaved && !msgbox(QStringLiteral("close?"), MsgEnum::MS_QUEST_YESNO, nullptr, QString()).yes)
            return;
        try {
            create_backend(folder);
            projectOpen = true;
            unsaved = false;
        } catch (...) {
        }
    }
    BaseController* project() override { return this; }

    // ---- For the tests ------------------------------------------------------------------------------
    QMainWindow* window() const { return m_ownWindow.get(); }
    void setPackageFolder(const QString& folder) {
        m_window->findChild<QLabel*>(QStringLiteral("lblPacketFolder"))->setText(folder);
    }
    // How many jobs of this kind finished (the result line of the job).
    int jobs(const QString& message) const {
        const QString done = message + QStringLiteral(": ");
        int n = 0;
        for (const auto& m : messages)
            n += m.second.startsWith(done);
        return n;
    }
    int asked(MsgEnum typ) const {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == typ;
        return n;
    }
    // Forgets the messages, answers and services so far.
    void reset() {
        messages.clear();
        answers.clear();
        preloads.clear();
        parents.clear();
        services.clear();
    }

    QAction* actionSettings = nullptr;
    int settingsOpened = 0;
    int changes = 0;
    bool unsaved = false;
    bool projectOpen = false;
    QStringList preloads;    // preload text of every message, in order
    QList<QObject*> parents; // parent of every message, in order
    QStringList services;    // the window's services the tools asked for ("show log", "upload")

private:
    std::unique_ptr<QMainWindow> m_ownWindow;
    QWidget* m_window = nullptr;
    std::unique_ptr<StartupDialog> m_start;
};

} // namespace kyt::test
