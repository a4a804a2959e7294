/*
 * Performs the whole headless run in the constructor: a folder-wide check, a command-line error
 * without a project path, or the project's actions.
 */
#include "console.h"

#include "constants.h"

namespace kyt {

ConsoleController::ConsoleController(const CommandLineArgs& args, QObject* parent)
    : BaseController(args, parent) {
    logger().debug(QStringLiteral("Initialize console"));
    if (m_args.check_all) {
        run_check_all();
    } else if (m_args.path.trimmed().isEmpty()) {
        logger().error(QStringLiteral("No project name given"));
        EXITCODE = RET_CMDLINE;
    } else {
        run_command_line();
    }
    finished();
}

void ConsoleController::finished() {
    logger().info(QStringLiteral("Processing finished"));
}

} // namespace kyt
