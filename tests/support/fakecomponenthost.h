// A stand-in for the main window controller as the server-tool components see it: a project
// controller that records messages and answers questions from a script, a bare main window
// with the actions the tools trigger, and a start dialog.
#pragma once

#include "componenthost.h"
#include "scriptedcontroller.h"
#include "startup/startupdialog.h"

#include <QAction>
#include <QMainWindow>
#include <QStandardItemModel>

#include <memory>

namespace kyt::test {

class FakeHost : public ScriptedController, public ComponentHost {
public:
    FakeHost()
        : ScriptedController(CommandLineArgs()) {
        window.setObjectName(QStringLiteral("MainWindow"));
        auto* central = new QWidget(&window);
        central->setObjectName(QStringLiteral("centralwidget"));
        window.setCentralWidget(central);
        for (const char* name : {"actionUpload", "actionShowLog"}) {
            auto* action = new QAction(QString::fromLatin1(name), &window);
            action->setObjectName(QString::fromLatin1(name));
            QObject::connect(action, &QAction::triggered, &window,
                             [this, name] { triggered << QString::fromLatin1(name); });
            window.addAction(action);
        }
        window.resize(1000, 660);
        start = std::make_unique<StartupDialog>(&window);
    }

    BaseController* controller() override { return this; }
    QWidget* mainWindow() override { return &window; }
    StartupDialog* startup() override { return start.get(); }
    void update_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) override {
        fill_table_model(model, rows);
    }
    void model_data_changed() override {}
    MsgAnswer msgbox(const QString& msgtext, MsgEnum typ, QObject* parent, const QString& preload) override {
        preloads << preload;
        parents << parent;
        return ScriptedController::msgbox(msgtext, typ, parent, preload);
    }
    void project_create(const QString&) override {}

    QMainWindow window;
    std::unique_ptr<StartupDialog> start;
    QStringList triggered; // main window actions the tools triggered
    QStringList preloads;  // preload text of every message, in order
    QList<QObject*> parents;
};

} // namespace kyt::test
