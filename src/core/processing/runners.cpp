/*
 * Builds and decodes the shell text used to run a command on the server. shell_quote quotes a
 * single word. remote_command_line wraps an argument vector in a cd check, a command -v check and
 * exec env. take_wrapper_failure recognises the wrapper's own failures afterwards. The wrapper and
 * the decoder share a marker text and the exit codes 125 and 127, so a wrapper failure can be told
 * apart from a program that itself exits with 125 or 127.
 */
#include "runners.h"

#include <algorithm>

namespace kyt {

namespace {

// Characters that shell_quote leaves bare: ASCII letters, digits and %+=:,./-_. Any other code
// unit, including any non-ASCII one, forces quoting.
bool isSafeShellChar(QChar c) {
    const ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    switch (u) {
    case '%':
    case '+':
    case '=':
    case ':':
    case ',':
    case '.':
    case '/':
    case '-':
    case '_':
        return true;
    default:
        return false;
    }
}

// Removes the first line equal to marker + suffix (with an optional CR) from data.
bool removeMarkerLine(QByteArray& data, const QByteArray& line) {
    // The search goes on after each hit that is not a whole line, so a later exact line can still
    // match. Example: in "xMk\nMk\r\n" with line Mk, the hit at 1 does not start a line; the hit
    // at 4 does, and "Mk\r\n" is removed, leaving "xMk\n".
    qsizetype from = 0;
    while (from <= data.size()) {
        const qsizetype at = data.indexOf(line, from);
        if (at < 0)
            return false;
        const bool startsLine = at == 0 || data.at(at - 1) == '\n';
        qsizetype end = at + line.size();
        if (end < data.size() && data.at(end) == '\r')
            ++end;
        const bool endsLine = end == data.size() || data.at(end) == '\n';
        if (startsLine && endsLine) {
            // The line's own newline is removed with it. A last line without a newline leaves the
            // text before it unchanged.
            if (end < data.size())
                ++end;
            data.remove(at, end - at);
            return true;
        }
        from = at + 1;
    }
    return false;
}

} // namespace

// Example: abc/def stays bare, it's becomes 'it'\''s', and the empty text becomes '' so that it
// still counts as one argument.
QString shell_quote(const QString& value) {
    if (!value.isEmpty() && std::all_of(value.cbegin(), value.cend(), isSafeShellChar))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString remote_command_line(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env,
                            const QString& marker) {
    // Every piece is quoted even when shell_quote would leave it bare: the line must not
    // depend on the login shell's rules for bare words (globbing, aliases, tilde).
    const auto q = [](const QString& v) -> QString {
        QString quoted = v;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    };
    QString line;
    if (cwd) {
        // The checks run in the remote shell before exec and exit with 125 and 127, the codes
        // take_wrapper_failure looks for. Only the marker is printed, on standard error.
        line += QStringLiteral("cd ") + q(*cwd) + QStringLiteral(" 2>/dev/null || { echo ") +
                q(marker + QStringLiteral("-cwd")) + QStringLiteral(" >&2; exit 125; }; ");
    }
    if (!argv.isEmpty()) {
        line += QStringLiteral("command -v ") + q(argv.first()) +
                QStringLiteral(" >/dev/null 2>&1 || { echo ") + q(marker + QStringLiteral("-notfound")) +
                QStringLiteral(" >&2; exit 127; }; ");
    }
    // exec replaces the shell with the program, so the program's own exit status or signal is what
    // the channel reports.
    line += QStringLiteral("exec");
    if (!env.isEmpty()) {
        // env adds the variables to the inherited environment. QMap iterates keys in sorted order,
        // so the same map always gives the same line.
        line += QStringLiteral(" env");
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            line += QLatin1Char(' ') + q(it.key() + QLatin1Char('=') + it.value());
    }
    for (const QString& arg : argv)
        line += QLatin1Char(' ') + q(arg);
    return line;
}

RunOutcome::Status take_wrapper_failure(const QString& marker, int exitStatus, QByteArray& stdoutData,
                                        QByteArray& stderrData) {
    struct Kind {
        int exit;
        const char* suffix;
        RunOutcome::Status status;
    };
    // Only an exit code that matches a kind is checked, and only a line exactly equal to marker
    // plus suffix counts. Otherwise the output stays untouched and Finished is returned, also for
    // a program that exits 125 or 127 on its own.
    static const Kind kinds[] = {{125, "-cwd", RunOutcome::Status::WorkingDirectoryFailed},
                                 {127, "-notfound", RunOutcome::Status::ProgramNotFound}};
    for (const Kind& k : kinds) {
        if (exitStatus != k.exit)
            continue;
        const QByteArray line = marker.toUtf8() + k.suffix;
        // With a pseudo-terminal the marker arrives on standard output.
        if (removeMarkerLine(stderrData, line) || removeMarkerLine(stdoutData, line))
            return k.status;
    }
    return RunOutcome::Status::Finished;
}

} // namespace kyt
