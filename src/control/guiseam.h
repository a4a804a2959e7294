// The seam between start-up and the graphical side of the workbench. It lives below both
// (start-up in src/app implements the run, src/gui the windows), so that the GUI library never
// includes the start-up code and the console modes never load widgets.
#pragma once

#include "commandline.h"
#include "logging.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace kyt {

// What start-up needs from the graphical side. The console modes run without it, so the
// console path never creates widgets or needs a display.
class GuiSeam {
public:
    virtual ~GuiSeam() = default;
    // A QApplication (after AA_UseOpenGLES and whatever must precede it).
    virtual std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) = 0;
    virtual void showSplash() = 0;
    virtual void closeSplash() = 0;
    // The log window with its destinations (log pane, SSH pane, output pane), created hidden.
    virtual void createLogWindow(const QString& levelName, int threshold) = 0;
    // Start-up steps of the GUI mode: style sheet, translator, icon, main window, event loop.
    virtual void runGui(const CommandLineArgs& args) = 0;
    // Shows the failure notice in a plain modal message box.
    virtual void showNotice(const QString& text) = 0;
    // Called by instantiate_logger after it installed the run's destinations (either may be
    // null): the log window adds its pane destinations and steers these two with its level list.
    virtual void attachLogDestinations(const std::shared_ptr<LogDestination>& stderrDestination,
                                       const std::shared_ptr<LogDestination>& fileDestination) {
        Q_UNUSED(stderrDestination)
        Q_UNUSED(fileDestination)
    }
    // Failures inside event handlers of the running GUI go here (unless --no-except).
    virtual void setFailureHandler(std::function<void(std::exception_ptr)> handler) { Q_UNUSED(handler) }
};

} // namespace kyt
