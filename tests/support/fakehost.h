// A stand-in for the main window controller: a scripted project controller (messages recorded,
// questions answered from a list) with a small main window that has what the tools look up
// by name: the package-folder label lblPacketFolder and the settings action.
#pragma once

#include "componenthost.h"
#include "confighandler.h"
#include "scriptedcontroller.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include <memory>

namespace kyt::test {

class FakeHost : public ScriptedController, public ComponentHost {
public:
    FakeHost()
        : ScriptedController(CommandLineArgs()) {
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(QStringLiteral("MainWindow"));
        auto* label = new QLabel(m_window.get());
        label->setObjectName(QStringLiteral("lblPacketFolder"));
        m_window->setCentralWidget(label);
        actionSettings = m_window->menuBar()->addAction(QStringLiteral("Settings"));
        actionSettings->setObjectName(QStringLiteral("actionSettings"));
        QObject::connect(actionSettings, &QAction::triggered, [this] { ++settingsOpened; });
    }

    BaseController* controller() override { return this; }
    QWidget* mainWindow() override { return m_window.get(); }
    StartupDialog* startup() override { return nullptr; }
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) override {
        fill_table_model(model, rows);
    }
    void model_data_changed() override { ++changes; }
    void project_create(const QString&) override {}

    QMainWindow* window() const { return m_window.get(); }
    void setPackageFolder(const QString& folder) {
        m_window->findChild<QLabel*>(QStringLiteral("lblPacketFolder"))->setText(folder);
    }

    QAction* actionSettings = nullptr;
    int settingsOpened = 0;
    int changes = 0;

private:
    std::unique_ptr<QMainWindow> m_window;
};

// A temporary home with its own settings store (the shared one while it lives).
class SettingsEnv {
public:
    SettingsEnv() {
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home.configIni());
        m_cfg->set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_cfg->set_mailaddress(QStringLiteral("pat@example.lan"));
    }
    ~SettingsEnv() {
        m_cfg.reset();
        ConfigHandler::resetShared();
    }
    ConfigHandler& cfg() { return *m_cfg; }
    QString home() const { return m_home.path(); }

private:
    TempHome m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
};

} // namespace kyt::test
