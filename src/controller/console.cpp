/*
 * Runs a whole headless session inside the constructor: a blank path sets the global EXITCODE to
 * RET_CMDLINE, and any other path sets RET_EOPEN. Each case logs an error, and then finished()
 * logs completion.
 */
#include "console.h"

#include "constants.h"

namespace kyt {

ConsoleController::ConsoleController(const CommandLineArgs& args, QObject* parent)
    : QObject(parent)
    , m_args(args) {
    logger().debug(QStringLiteral("Initialize console"));
    if (m_args.path.trimmed().isEmpty()) {
        logger().error(QStringLiteral("No project name given"));
        EXITCODE = RET_CMDLINE;
    } else {
        // Project processing arrives with the project controller.
        logger().error(QStringLiteral("Project processing is not available in this build: ") + m_args.path);
        EXITCODE = RET_EOPEN;
    }
    finished();
}

void ConsoleController::finished() {
    logger().info(QStringLiteral("Processing finished"));
}

} // namespace kyt
