// The headless controller of --no-gui and --quiet runs.
#pragma once

#include "commandline.h"
#include "logging.h"

#include <QObject>

namespace kyt {

class ConsoleController : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.console.ConsoleController")

    // Performs the whole headless run; EXITCODE holds its outcome afterwards.
    explicit ConsoleController(const CommandLineArgs& args, QObject* parent = nullptr);

    void finished();

private:
    CommandLineArgs m_args;
};

} // namespace kyt
