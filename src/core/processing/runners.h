// Command runners: run one program on the vesk server (over SSH) or on this machine,
// deliver its output while it runs, and open files there for writing.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kyt {

// Environment variables exported to a command (added to the login environment).
using EnvMap = QMap<QString, QString>;

// Receives a command's output as it arrives, in pieces of any size.
using OutputSink = std::function<void(const char* data, qsizetype size)>;

// What became of one command.
struct RunOutcome {
    enum class Status {
        Finished,               // the program ran; see exitStatus / exitSignal
        ProgramNotFound,        // the program does not exist on the target
        WorkingDirectoryFailed, // the working directory could not be entered
        ConnectionFailed,       // no connection, failed login, rejected host key, broken transfer
    };
    Status status = Status::Finished;
    QString error;       // description of the failure (may span lines)
    int exitStatus = -1; // -1 when the program did not run or was ended by a signal
    QString exitSignal;  // name of the ending signal ("KILL"), empty otherwise
    QByteArray stdoutData;
    QByteArray stderrData;
};

// A file opened for binary writing on the runner's target.
class RemoteFile {
public:
    virtual ~RemoteFile() = default;
    virtual bool write(const char* data, qint64 size) = 0;
    // Flushes and closes; false when the data did not reach the file.
    virtual bool close() = 0;
    virtual QString errorString() const = 0;
};

class CommandRunner {
public:
    CommandRunner() = default;
    virtual ~CommandRunner() = default;
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Runs argv[0] with the remaining pieces as literal arguments, in cwd (none: the
    // login/current directory), with env exported. stdinText, when given, is written to
    // the program's standard input, which is then closed. Output is handed to the sinks
    // in the calling thread as it arrives and also collected in the outcome. With a
    // pseudo-terminal the program's standard error arrives mixed into standard output.
    virtual RunOutcome run(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env,
                           bool pty, const std::optional<QByteArray>& stdinText, const OutputSink& stdoutSink,
                           const OutputSink& stderrSink) = 0;

    // Creates path anew for binary writing with the permission bits mode (less what the
    // target's umask takes away). Whatever stands at path is never written through: a
    // file or link of the target's own user is removed first, anything of another user
    // (or a folder) makes the call fail; the file is then created exclusively, without
    // following a link that appears in between. Null and *error set on failure.
    virtual std::unique_ptr<RemoteFile> openForWrite(const QString& path, int mode, QString* error) = 0;
};

// The value unchanged when it is a non-empty run of [A-Za-z0-9%+=:,./_-], otherwise in
// single quotes with every ' written as '\'' : safe to paste into a POSIX shell text.
QString shell_quote(const QString& value);

// The POSIX shell line that runs argv in cwd with env exported, every piece quoted, so
// that the argument vector arrives unchanged whatever the login shell's word splitting.
// A directory that cannot be entered or a program that cannot be found ends the line
// early with a line "<marker>-cwd" or "<marker>-notfound" on standard error.
QString remote_command_line(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env,
                            const QString& marker);

// How the remote side reported a failure of the wrapper of remote_command_line: the
// status and the output with the marker line removed.
RunOutcome::Status take_wrapper_failure(const QString& marker, int exitStatus, QByteArray& stdoutData,
                                        QByteArray& stderrData);

} // namespace kyt
