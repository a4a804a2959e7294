// Runs commands on the vesk server over SSH (libssh): one connection per runner.
#pragma once

#include "logging.h"
#include "runners.h"

#include <functional>

struct ssh_session_struct;

namespace kyt {

// How an unknown server host key is treated.
enum class HostKeyPolicy {
    ASK,    // shown to the user, who accepts (key stored) or rejects it
    REFUSE, // fails the connection
};

// What the user is shown for an unknown host key.
struct HostKeyInfo {
    QString host;
    int port = 22;
    QString keyType;     // "ssh-ed25519"
    QString fingerprint; // "SHA256:..." as ssh-keygen -lf prints it
};

// Answers the host-key question: true accepts the key.
using HostKeyQuestion = std::function<bool(const HostKeyInfo&)>;

struct SshConnectionParams {
    QString host; // address to connect to
    QString port; // converted to a whole number when connecting
    QString user;
    QString password;               // used unless keyFile is set
    std::optional<QString> keyFile; // the only private key offered (no agent, no default keys)
    QString knownHostsFile;         // the user's known-hosts store
    HostKeyPolicy policy = HostKeyPolicy::REFUSE;
    HostKeyQuestion ask; // consulted for unknown keys under ASK (none: rejected)
    long timeoutSeconds = 15;
};

class SshRunner : public CommandRunner {
public:
    KYT_LOGGER("Kyt.core.processing.SshRunner")

    explicit SshRunner(SshConnectionParams params);
    ~SshRunner() override;

    RunOutcome run(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env, bool pty,
                   const std::optional<QByteArray>& stdinText, const OutputSink& stdoutSink,
                   const OutputSink& stderrSink) override;
    std::unique_ptr<RemoteFile> openForWrite(const QString& path, int mode, QString* error) override;

    // Connects and authenticates unless connected; false and *error on failure.
    bool connect(QString* error);
    void disconnect();

    // How long output is still read after the exit status arrived while a process left in
    // the background keeps the channel open.
    static constexpr int kDrainAfterExitMs = 1000;

private:
    bool verifyHostKey(QString* error);
    bool authenticate(QString* error);
    // Keyboard-interactive login answered with the password; an SSH_AUTH_* code, and
    // *refusal set when the server asked for more than the password.
    int authenticateInteractive(const QByteArray& pass, QString* refusal);
    // The numeric id of the login on the server (asked once per connection).
    std::optional<uint32_t> remoteUid();

    SshConnectionParams m_params;
    ssh_session_struct* m_session = nullptr;
    std::optional<uint32_t> m_remoteUid;
};

} // namespace kyt
