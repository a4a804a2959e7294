// The job engine: runs one server job (build, install, queries, ...) on the vesk server
// over SSH, or in a local shell when the server is this machine.
#pragma once

#include "jobtypes.h"
#include "logging.h"
#include "runners.h"
#include "sshrunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QIODevice;

namespace kyt {

class ControlFileData;

// A command could not be started because its working directory cannot be entered on the
// server. Jobs with a catch-all for unexpected failures handle it as such; otherwise run()
// ends the job with the command's error code.
class WorkingDirectoryError : public std::runtime_error {
public:
    WorkingDirectoryError(int retval, const QString& description)
        : std::runtime_error(description.toStdString())
        , m_retval(retval)
        , m_description(description) {}
    int retval() const { return m_retval; }
    const QString& description() const { return m_description; }

private:
    int m_retval;
    QString m_description;
};

class VeskProcessing : public QObject {
    Q_OBJECT

public:
    KYT_LOGGER("Kyt.core.processing.VeskProcessing")

    // control: the loaded package (may be null for jobs that need none).
    VeskProcessing(ControlFileData* control, HostKeyPolicy hostkey_policy, QObject* parent = nullptr);
    ~VeskProcessing() override;

    // Runs the job of kind action and returns its result. Never throws.
    JobResult run(OpEnum action, const JobOptions& options = JobOptions());

    // Runs one command: cmd in split form (cut at runs of white space, each piece one
    // literal argument). cwd true runs it in the package folder on the server; input is
    // written to its standard input (followed by a line feed) and never logged. A cleanup
    // command runs after an earlier failure too and never changes the job's result.
    // Returns the standard output, or nothing when the command did not run.
    std::optional<QString> _processAction(const QString& cmd, OpEnum action, int retval, bool cwd = true,
                                          const std::optional<QString>& input = std::nullopt,
                                          bool cleanup = false);
    // The same with an argument vector (shellCommand() for the shell text form).
    std::optional<QString> _processAction(const QStringList& cmd, OpEnum action, int retval, bool cwd = true,
                                          const std::optional<QString>& input = std::nullopt,
                                          bool cleanup = false);

    // What became of the last command run by _processAction: its exit status (-1 when it
    // did not run or was ended by a signal) and its standard output and standard error
    // as received (empty when it did not run).
    int last_exit_status() const { return m_lastExit; }
    QString last_output() const { return m_lastOutput; }
    QString last_errors() const { return m_lastErrors; }

    // Scans output lines for known error texts: (found, the messages joined by line feeds).
    std::pair<bool, QString> hasErrors(const QStringList& lines,
                                       std::optional<int> info_logger = std::nullopt) const;
    // The line with every password of this job replaced by "***SECRET***".
    QString _obscurepass(const QString& line) const;

    // Copies a local file (or an open device from its current position) to remotefile on
    // the server, created anew with the permission bits mode (never written through a file
    // or link of another user: CommandRunner::openForWrite). Failures are logged; false then.
    bool copyToRemote(const QString& localfile, const QString& remotefile, int mode = 0644);
    bool copyToRemote(QIODevice& localopen, const QString& remotefile, int mode = 0644);

    // The runner of the current command (created on first use) and its disposal.
    CommandRunner* shell();
    void reset_shell();
    // The address used for the server (worked out once).
    QString ip();
    // This machine's address on the network (127.0.0.1 when there is none).
    static QString _get_local_ip();

    // ---- state shared with the job functions ----
    ControlFileData* control() const { return m_control; }
    HostKeyPolicy hostkey_policy() const { return m_hostkey_policy; }
    int ret() const { return m_ret; }
    MsgEnum rettype() const { return m_rettype; }
    QString retmsg() const { return m_retmsg; }
    void set_result(int ret, MsgEnum rettype, const QString& retmsg);
    QString server() const { return m_server; }
    QString sshuser() const { return m_sshuser; }
    void set_sshuser(const QString& user) { m_sshuser = user; }
    // The previous password stays masked in the log.
    void set_sshpass(const QString& pass);
    QString sshkey() const { return m_sshkey; }
    QString sshport() const { return m_sshport; }
    const EnvMap& env() const { return m_env; }
    // A password this job hands to a server tool: masked in every logged line.
    void add_secret(const QString& password);
    // The package folder on the server (path_on_server; the workbench base directory
    // when no package is loaded).
    QString working_dir() const;
    // Logs the banner line of a job ("----ACTION: BUILD----") at SSH.
    void logBanner(const QString& name) const;
    // Logs a failure that ends a job with RET_SSHCONNERR the way connection errors are.
    void failConnection(const QString& description, const QString& headline = QString());

    // ---- command forms ----
    static QStringList splitCommand(const QString& text);
    static QStringList shellCommand(const QString& text);

    // ---- process-wide settings ----
    // How the GUI answers the question for an unknown host key (policy ASK). Without an
    // answerer unknown keys are rejected.
    static void setHostKeyQuestion(HostKeyQuestion question);
    static HostKeyQuestion hostKeyQuestion();
    // Name resolution and the local address; replaceable for tests.
    struct NetworkSeams {
        std::function<std::optional<QString>(const QString& name)> resolve; // IPv4 text
        std::function<QString()> localAddress;
        bool loopbackIsLocal = true; // false: 127.x addresses are reached over SSH too
    };
    static void setNetworkSeams(NetworkSeams seams);
    static void resetNetworkSeams();
    // The streams the progress hooks write progress texts to (null: none).
    static void setProgressChannels(std::FILE* out, std::FILE* err);

signals:
    // Progress and status texts while a job runs (emitted in the thread that runs the job).
    void progressChanged(const QString& text);

private:
    std::unique_ptr<CommandRunner> _shell_local();
    std::unique_ptr<CommandRunner> _shell_remote_with_keyfile();
    std::unique_ptr<CommandRunner> _shell_remote_with_password();
    SshConnectionParams sshParams() const;
    bool copyDevice(QIODevice& source, const QString& localName, const QString& remotefile, int mode);
    void updateMasks();

    ControlFileData* m_control;
    HostKeyPolicy m_hostkey_policy;
    std::unique_ptr<CommandRunner> m_shell;
    QString m_server;
    std::optional<QString> m_ip;
    QString m_sshuser;
    QString m_sshpass;
    QString m_sshkey;
    QString m_sshport;
    EnvMap m_env;
    QStringList m_secrets;
    QStringList m_masks; // m_secrets and m_sshpass, longest first
    int m_lastExit = -1;
    QString m_lastOutput;
    QString m_lastErrors;
    int m_ret = RET_OK;
    MsgEnum m_rettype = MsgEnum::MS_INFO;
    QString m_retmsg;
};

} // namespace kyt
