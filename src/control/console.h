// The headless controller of --no-gui and --quiet runs.
#pragma once

#include "base.h"

namespace kyt {

class ConsoleController : public BaseController {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.console.ConsoleController")

    // Performs the whole headless run; EXITCODE holds its outcome afterwards.
    explicit ConsoleController(const CommandLineArgs& args, QObject* parent = nullptr);

    void finished();
};

} // namespace kyt
