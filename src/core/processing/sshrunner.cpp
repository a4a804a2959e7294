/*
 * Runs commands on the server over SSH with libssh, which is loaded at runtime and called only
 * through the lib() function table. SshRunner keeps one session. connect opens it on first use,
 * checks the host key against knownHostsFile (asking params.ask about unknown keys) and
 * authenticates by key file or password. run and openForWrite both call connect first and then
 * reuse the session. run sends the line from remote_command_line over a new channel, writes
 * standard input and polls until the command ends, collecting output through the ExecContext
 * callbacks; openForWrite creates the file exclusively over SFTP and returns an SftpFile that owns
 * the SFTP session.
 */
#include "sshrunner.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QRandomGenerator>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <algorithm>

namespace kyt {

namespace {

// SFTP servers drop the session when one write exceeds their packet limit.
constexpr qint64 kSftpChunk = 128 * 1024;
// Upper bound for one ssh_channel_write of standard input; each write is also capped by the
// channel's current window.
constexpr qsizetype kStdinChunk = 32 * 1024;

// libssh, and with it libcrypto and Kerberos, is loaded with the first connection: console runs
// that never reach the server do not map it. Every function is called through this table.
#define KYT_LIBSSH_FUNCTIONS(X)                                                                              \
    X(sftp_attributes_free)                                                                                  \
    X(sftp_close)                                                                                            \
    X(sftp_free)                                                                                             \
    X(sftp_get_error)                                                                                        \
    X(sftp_init)                                                                                             \
    X(sftp_lstat)                                                                                            \
    X(sftp_new)                                                                                              \
    X(sftp_open)                                                                                             \
    X(sftp_unlink)                                                                                           \
    X(sftp_write)                                                                                            \
    X(ssh_channel_close)                                                                                     \
    X(ssh_channel_free)                                                                                      \
    X(ssh_channel_new)                                                                                       \
    X(ssh_channel_open_session)                                                                              \
    X(ssh_channel_request_exec)                                                                              \
    X(ssh_channel_request_pty_size)                                                                          \
    X(ssh_channel_send_eof)                                                                                  \
    X(ssh_channel_window_size)                                                                               \
    X(ssh_channel_write)                                                                                     \
    X(ssh_clean_pubkey_hash)                                                                                 \
    X(ssh_connect)                                                                                           \
    X(ssh_disconnect)                                                                                        \
    X(ssh_event_add_session)                                                                                 \
    X(ssh_event_dopoll)                                                                                      \
    X(ssh_event_free)                                                                                        \
    X(ssh_event_new)                                                                                         \
    X(ssh_event_remove_session)                                                                              \
    X(ssh_free)                                                                                              \
    X(ssh_get_error)                                                                                         \
    X(ssh_get_fingerprint_hash)                                                                              \
    X(ssh_get_publickey_hash)                                                                                \
    X(ssh_get_server_publickey)                                                                              \
    X(ssh_init)                                                                                              \
    X(ssh_key_free)                                                                                          \
    X(ssh_key_type)                                                                                          \
    X(ssh_key_type_to_char)                                                                                  \
    X(ssh_new)                                                                                               \
    X(ssh_options_set)                                                                                       \
    X(ssh_pki_import_privkey_file)                                                                           \
    X(ssh_remove_channel_callbacks)                                                                          \
    X(ssh_session_is_known_server)                                                                           \
    X(ssh_session_update_known_hosts)                                                                        \
    X(ssh_set_channel_callbacks)                                                                             \
    X(ssh_string_free_char)                                                                                  \
    X(ssh_userauth_kbdint)                                                                                   \
    X(ssh_userauth_kbdint_getnprompts)                                                                       \
    X(ssh_userauth_kbdint_getprompt)                                                                         \
    X(ssh_userauth_kbdint_setanswer)                                                                         \
    X(ssh_userauth_list)                                                                                     \
    X(ssh_userauth_none)                                                                                     \
    X(ssh_userauth_password)                                                                                 \
    X(ssh_userauth_publickey)

// Holds one function pointer for each name in KYT_LIBSSH_FUNCTIONS, typed with decltype of the
// header declaration, so every call through it is type-checked like a direct call.
struct LibSsh {
#define KYT_LIBSSH_DECLARE(f) decltype(&::f) f = nullptr;
    KYT_LIBSSH_FUNCTIONS(KYT_LIBSSH_DECLARE)
#undef KYT_LIBSSH_DECLARE
    QString error; // empty once every function is resolved and the library initialised
};

// Stops at the first failure: the load, then each resolve, then ssh_init. error holds that first
// reason and every later pointer stays null, so callers must test error before making any call.
LibSsh loadLibssh() {
    LibSsh api;
    // With version number 4, QLibrary looks for the library file of that major version on Unix,
    // such as libssh.so.4.
    QLibrary library(QStringLiteral("ssh"), 4);
    if (!library.load()) {
        api.error = library.errorString();
        return api;
    }
#define KYT_LIBSSH_RESOLVE(f)                                                                                \
    api.f = reinterpret_cast<decltype(&::f)>(library.resolve(#f));                                           \
    if (!api.f) {                                                                                            \
        api.error = library.errorString();                                                                   \
        return api;                                                                                          \
    }
    KYT_LIBSSH_FUNCTIONS(KYT_LIBSSH_RESOLVE)
#undef KYT_LIBSSH_RESOLVE
    if (api.ssh_init() != SSH_OK)
        api.error = QStringLiteral("libssh could not be initialised");
    return api;
}

// The library stays loaded for the rest of the process (QLibrary does not unload on destruction).
const LibSsh& lib() {
    // A function-local static is initialised once, even with concurrent callers, so the library is
    // loaded at the first lib() call only, and a failed load is never retried.
    static const LibSsh api = loadLibssh();
    return api;
}

QString sessionError(ssh_session s) {
    return QString::fromUtf8(lib().ssh_get_error(s));
}

QString sftpErrorText(sftp_session sftp, ssh_session s) {
    // Common SFTP status codes get a fixed text; any other code falls back to the SSH session's
    // error text.
    switch (lib().sftp_get_error(sftp)) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        return QStringLiteral("No such file or directory");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("Permission denied");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("File already exists");
    case SSH_FX_WRITE_PROTECT:
        return QStringLiteral("Write protected file system");
    case SSH_FX_NO_MEDIA:
        return QStringLiteral("No media");
    default:
        return sessionError(s);
    }
}

// State shared with the channel callbacks of one command.
struct ExecContext {
    // These point at run's sinks and at the outcome's buffers, and the callbacks write through
    // them, so a context is valid only while run executes.
    const OutputSink* stdoutSink = nullptr;
    const OutputSink* stderrSink = nullptr;
    QByteArray* out = nullptr;
    QByteArray* err = nullptr;
    // eof, closed and exitKnown are set by the callbacks below and decide when run's poll loop
    // ends.
    bool eof = false;
    bool closed = false;
    bool exitKnown = false;
    // Stays -1 until an exit status arrives; an exit signal sets it back to -1.
    int exitStatus = -1;
    QString exitSignal;
};

// Called by libssh inside ssh_event_dopoll, in run's thread. The data is stored first and then
// handed to the sink when one is set. Returning len tells libssh that every byte was consumed.
int onData(ssh_session, ssh_channel, void* data, uint32_t len, int isStderr, void* userdata) {
    auto* ctx = static_cast<ExecContext*>(userdata);
    const char* bytes = static_cast<const char*>(data);
    const qsizetype n = static_cast<qsizetype>(len);
    if (isStderr) {
        ctx->err->append(bytes, n);
        if (*ctx->stderrSink)
            (*ctx->stderrSink)(bytes, n);
    } else {
        ctx->out->append(bytes, n);
        if (*ctx->stdoutSink)
            (*ctx->stdoutSink)(bytes, n);
    }
    return static_cast<int>(len);
}

void onEof(ssh_session, ssh_channel, void* userdata) {
    static_cast<ExecContext*>(userdata)->eof = true;
}

void onClose(ssh_session, ssh_channel, void* userdata) {
    static_cast<ExecContext*>(userdata)->closed = true;
}

void onExitStatus(ssh_session, ssh_channel, int status, void* userdata) {
    auto* ctx = static_cast<ExecContext*>(userdata);
    ctx->exitStatus = status;
    ctx->exitKnown = true;
}

// Ignores the core-dump flag, the message and the language. The signal name is stored as the
// server sends it, such as KILL.
void onExitSignal(ssh_session, ssh_channel, const char* signal, int, const char*, const char*,
                  void* userdata) {
    auto* ctx = static_cast<ExecContext*>(userdata);
    ctx->exitStatus = -1;
    ctx->exitSignal = QString::fromUtf8(signal ? signal : "");
    ctx->exitKnown = true;
}

// Owns the SFTP session and the open file. The destructor closes the file when close was not
// called and always frees the SFTP session. The SSH session is only borrowed from SshRunner and
// must stay connected while the file exists.
class SftpFile : public RemoteFile {
public:
    SftpFile(ssh_session session, sftp_session sftp, sftp_file file, QString path)
        : m_session(session)
        , m_sftp(sftp)
        , m_file(file)
        , m_path(std::move(path)) {}
    ~SftpFile() override {
        if (m_file)
            lib().sftp_close(m_file);
        lib().sftp_free(m_sftp);
    }
    bool write(const char* data, qint64 size) override {
        while (size > 0) {
            // Writes at most kSftpChunk per call and advances by the count sftp_write reports, so
            // a short write is continued. Example: 300 KiB goes out as 128, 128 and 44 KiB.
            const qint64 piece = std::min(size, kSftpChunk);
            const ssize_t n = lib().sftp_write(m_file, data, static_cast<size_t>(piece));
            if (n <= 0) {
                m_error = m_path + QStringLiteral(": ") + sftpErrorText(m_sftp, m_session);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }
    bool close() override {
        // A second close returns the outcome of the first one, including any earlier write error.
        if (!m_file)
            return m_error.isEmpty();
        const int rc = lib().sftp_close(m_file);
        m_file = nullptr;
        // A write error recorded earlier keeps its text; a close error is stored only when none
        // was recorded.
        if (rc != SSH_NO_ERROR && m_error.isEmpty())
            m_error = m_path + QStringLiteral(": ") + sftpErrorText(m_sftp, m_session);
        return m_error.isEmpty();
    }
    QString errorString() const override { return m_error; }

private:
    ssh_session m_session;
    sftp_session m_sftp;
    sftp_file m_file;
    QString m_path;
    QString m_error;
};

} // namespace

SshRunner::SshRunner(SshConnectionParams params)
    : m_params(std::move(params)) {}

SshRunner::~SshRunner() {
    // Disconnecting frees the session, so any SftpFile that still uses it must be destroyed first.
    disconnect();
}

void SshRunner::disconnect() {
    if (m_session) {
        lib().ssh_disconnect(m_session);
        lib().ssh_free(m_session);
        m_session = nullptr;
    }
    // The cached uid is cleared so that a new connection reads it again.
    m_remoteUid.reset();
}

bool SshRunner::connect(QString* error) {
    // Returns at once when a session exists; only the first call for a session does the work
    // below.
    if (m_session)
        return true;
    if (!lib().error.isEmpty()) {
        *error = QStringLiteral("The SSH library could not be loaded: ") + lib().error;
        return false;
    }
    bool portOk = false;
    // The port must parse as 1 to 65535 after trimming. Example: " 22 " is accepted; 0 and 70000
    // are refused.
    const int port = m_params.port.trimmed().toInt(&portOk);
    if (!portOk || port <= 0 || port > 65535) {
        *error = QStringLiteral("Invalid SSH port: ") + m_params.port;
        return false;
    }
    if (m_params.host.isEmpty() || m_params.host == QLatin1String("0.0.0.0")) {
        *error = QStringLiteral("No address for the server (its name could not be resolved)");
        return false;
    }
    ssh_session s = lib().ssh_new();
    if (!s) {
        *error = QStringLiteral("Could not create an SSH session");
        return false;
    }
    const QByteArray host = m_params.host.toUtf8();
    const QByteArray user = m_params.user.toUtf8();
    const QByteArray knownHosts = m_params.knownHostsFile.toUtf8();
    // Turns off reading of the user's ssh configuration files, so only the options set below
    // apply.
    bool processConfig = false;
    unsigned int uport = static_cast<unsigned int>(port);
    long timeout = m_params.timeoutSeconds;
    int nodelay = 1;
    // The global known-hosts file is set to /dev/null, so only knownHostsFile decides whether a
    // key is known. The chain stops at the first option that is refused.
    const bool optionsOk =
        lib().ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_HOST, host.constData()) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_PORT, &uport) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_USER, user.constData()) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData()) == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") == SSH_OK &&
        lib().ssh_options_set(s, SSH_OPTIONS_NODELAY, &nodelay) == SSH_OK;
    if (!optionsOk) {
        *error = QStringLiteral("Invalid SSH options: ") + sessionError(s);
        lib().ssh_free(s);
        return false;
    }
    // m_session is set before ssh_connect so that disconnect() frees the session on any later
    // failure.
    m_session = s;
    if (lib().ssh_connect(s) != SSH_OK) {
        *error = QStringLiteral("Connection to %1 port %2 failed: %3")
                     .arg(m_params.host)
                     .arg(port)
                     .arg(sessionError(s));
        disconnect();
        return false;
    }
    if (!verifyHostKey(error) || !authenticate(error)) {
        disconnect();
        return false;
    }
    return true;
}

// Decides the host key in this order: a known matching key passes; a changed key, or a key of
// another type, is refused. An unknown key is refused under REFUSE; otherwise it goes to
// params.ask, and when accepted it is stored in knownHostsFile.
bool SshRunner::verifyHostKey(QString* error) {
    ssh_key serverKey = nullptr;
    if (lib().ssh_get_server_publickey(m_session, &serverKey) != SSH_OK) {
        *error = QStringLiteral("Could not read the server's host key: ") + sessionError(m_session);
        return false;
    }
    HostKeyInfo info;
    info.host = m_params.host;
    info.port = m_params.port.trimmed().toInt();
    info.keyType = QString::fromUtf8(lib().ssh_key_type_to_char(lib().ssh_key_type(serverKey)));
    unsigned char* hash = nullptr;
    size_t hashLen = 0;
    // When hashing fails, the fingerprint stays empty and the messages below show only the key
    // type.
    if (lib().ssh_get_publickey_hash(serverKey, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) == SSH_OK) {
        char* fp = lib().ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
        info.fingerprint = QString::fromUtf8(fp);
        lib().ssh_string_free_char(fp);
        lib().ssh_clean_pubkey_hash(&hash);
    }
    // The key is freed before the known-hosts check, which takes only the session.
    lib().ssh_key_free(serverKey);

    const QString who = QStringLiteral("%1 port %2").arg(info.host).arg(info.port);
    switch (lib().ssh_session_is_known_server(m_session)) {
    case SSH_KNOWN_HOSTS_OK:
        return true;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        *error = QStringLiteral("The host key of %1 has changed (now %2 %3).\nThis may be an attack on the "
                                "connection; it is refused.\nIf the change is expected, remove the old key "
                                "from %4.")
                     .arg(who, info.keyType, info.fingerprint, m_params.knownHostsFile);
        return false;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        // An unknown host and a missing known-hosts file both lead on to the policy check and the
        // question below.
        break;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        *error = QStringLiteral("Could not check the host key of %1: %2").arg(who, sessionError(m_session));
        return false;
    }
    if (m_params.policy == HostKeyPolicy::REFUSE) {
        *error = QStringLiteral("The host key of %1 is unknown (%2 %3); unknown keys are refused without a "
                                "window.\nConnect once from the graphical workbench to accept it.")
                     .arg(who, info.keyType, info.fingerprint);
        return false;
    }
    // A missing ask callback counts as a refusal.
    if (!m_params.ask || !m_params.ask(info)) {
        *error = QStringLiteral("The host key of %1 (%2 %3) was not accepted.")
                     .arg(who, info.keyType, info.fingerprint);
        return false;
    }
    if (lib().ssh_session_update_known_hosts(m_session) != SSH_OK) {
        // The user accepted the key for this connection; it is asked again next time.
        logger().warning(QStringLiteral("Could not store the host key in %1: %2")
                             .arg(m_params.knownHostsFile, sessionError(m_session)));
    }
    return true;
}

bool SshRunner::authenticate(QString* error) {
    // A configured key file rules out the password path: a failed key attempt is never followed by
    // a password attempt.
    if (m_params.keyFile) {
        ssh_key key = nullptr;
        const QByteArray path = m_params.keyFile->toUtf8();
        // No passphrase or callback is given. SSH_EOF is reported as a missing file, and any other
        // failure as an unreadable or encrypted key.
        const int rc = lib().ssh_pki_import_privkey_file(path.constData(), nullptr, nullptr, nullptr, &key);
        if (rc != SSH_OK) {
            *error = rc == SSH_EOF
                         ? QStringLiteral("Private key file not found: ") + *m_params.keyFile
                         : QStringLiteral("Private key file could not be read (encrypted or not a key): ") +
                               *m_params.keyFile;
            return false;
        }
        const int auth = lib().ssh_userauth_publickey(m_session, nullptr, key);
        // The key is freed right after the attempt, whatever its result.
        lib().ssh_key_free(key);
        if (auth != SSH_AUTH_SUCCESS) {
            *error =
                QStringLiteral("Key file authentication failed for user %1: %2")
                    .arg(m_params.user, auth == SSH_AUTH_DENIED ? QStringLiteral("key refused by the server")
                                                                : sessionError(m_session));
            return false;
        }
        return true;
    }
    // The password goes by the "password" method, or by "keyboard-interactive" for
    // servers that ask through PAM only.
    const QByteArray pass = m_params.password.toUtf8();
    // Tries the none method first. A server that accepts it needs no password, and the attempt
    // also lets ssh_userauth_list below return the methods the server offers.
    int auth = lib().ssh_userauth_none(m_session, nullptr);
    if (auth == SSH_AUTH_SUCCESS)
        return true;
    const auto failed = [&](const QString& why) {
        *error = QStringLiteral("Password authentication failed for user %1: %2").arg(m_params.user, why);
        return false;
    };
    if (auth == SSH_AUTH_ERROR)
        return failed(sessionError(m_session));
    const int methods = lib().ssh_userauth_list(m_session, nullptr);
    // The password method is also tried when the server lists neither password nor
    // keyboard-interactive. Example: with only publickey offered, password is true and interactive
    // is false.
    const bool password = (methods & SSH_AUTH_METHOD_PASSWORD) || !(methods & SSH_AUTH_METHOD_INTERACTIVE);
    const bool interactive = methods & SSH_AUTH_METHOD_INTERACTIVE;
    if (password) {
        auth = lib().ssh_userauth_password(m_session, nullptr, pass.constData());
        if (auth == SSH_AUTH_SUCCESS)
            return true;
        // A plain denial falls through to keyboard-interactive when the server offers it; only
        // SSH_AUTH_ERROR ends the attempt at once.
        if (auth == SSH_AUTH_ERROR)
            return failed(sessionError(m_session));
    }
    if (interactive) {
        QString refusal;
        auth = authenticateInteractive(pass, &refusal);
        if (auth == SSH_AUTH_SUCCESS)
            return true;
        // A refusal text from authenticateInteractive takes precedence over the generic messages,
        // because it names what the server asked for.
        if (!refusal.isEmpty())
            return failed(refusal);
        if (auth == SSH_AUTH_ERROR)
            return failed(sessionError(m_session));
    }
    return failed(QStringLiteral("access denied"));
}

int SshRunner::authenticateInteractive(const QByteArray& pass, QString* refusal) {
    // Each hidden prompt of the first round that asks anything is answered with the
    // password; the password is never sent in a later round (a second factor, a
    // demanded password change), nor to a prompt that echoes.
    constexpr int kMaxRounds = 8;
    bool answered = false;
    int rc = lib().ssh_userauth_kbdint(m_session, nullptr, nullptr);
    // The loop runs while the server answers SSH_AUTH_INFO. Rounds with zero prompts are passed
    // through and do not set answered.
    for (int round = 0; rc == SSH_AUTH_INFO; ++round) {
        const int prompts = lib().ssh_userauth_kbdint_getnprompts(m_session);
        // kMaxRounds caps the exchange even when no round has prompts. Example: in round 0 one
        // hidden prompt is answered; if round 1 brings another prompt, the attempt is refused.
        if (round >= kMaxRounds || (answered && prompts > 0)) {
            *refusal = QStringLiteral("the server asks for more than the password");
            return SSH_AUTH_DENIED;
        }
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            const char* text =
                lib().ssh_userauth_kbdint_getprompt(m_session, static_cast<unsigned int>(i), &echo);
            // A prompt that echoes is refused before any answer of its round is sent.
            if (echo) {
                *refusal = QStringLiteral("the server asks for more than the password (%1)")
                               .arg(QString::fromUtf8(text ? text : "").trimmed());
                return SSH_AUTH_DENIED;
            }
            if (lib().ssh_userauth_kbdint_setanswer(m_session, static_cast<unsigned int>(i),
                                                    pass.constData()) < 0)
                return SSH_AUTH_ERROR;
        }
        answered = answered || prompts > 0;
        rc = lib().ssh_userauth_kbdint(m_session, nullptr, nullptr);
    }
    return rc;
}

RunOutcome SshRunner::run(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env,
                          bool pty, const std::optional<QByteArray>& stdinText, const OutputSink& stdoutSink,
                          const OutputSink& stderrSink) {
    RunOutcome outcome;
    // An empty argv is reported as ProgramNotFound without connecting.
    if (argv.isEmpty()) {
        outcome.status = RunOutcome::Status::ProgramNotFound;
        outcome.error = QStringLiteral("Empty command");
        return outcome;
    }
    // Returns a copy of outcome with ConnectionFailed and the text set; any output collected so
    // far stays in it.
    const auto connectionFailure = [&outcome](const QString& text) {
        outcome.status = RunOutcome::Status::ConnectionFailed;
        outcome.error = text;
        return outcome;
    };
    QString error;
    if (!connect(&error))
        return connectionFailure(error);

    ssh_channel channel = lib().ssh_channel_new(m_session);
    if (!channel)
        return connectionFailure(QStringLiteral("Could not open a channel: ") + sessionError(m_session));
    // Every failure after the channel exists goes through here. The session error is read before
    // the channel is freed.
    const auto channelFailure = [&](const QString& what) {
        const QString text = what + QStringLiteral(": ") + sessionError(m_session);
        lib().ssh_channel_free(channel);
        return connectionFailure(text);
    };
    if (lib().ssh_channel_open_session(channel) != SSH_OK)
        return channelFailure(QStringLiteral("Could not open a session channel"));

    ExecContext ctx;
    ctx.stdoutSink = &stdoutSink;
    ctx.stderrSink = &stderrSink;
    ctx.out = &outcome.stdoutData;
    ctx.err = &outcome.stderrData;
    // cb and ctx are locals of run, so the channel must stop using them, by removing the callbacks
    // or freeing the channel, before run returns.
    ssh_channel_callbacks_struct cb{};
    cb.userdata = &ctx;
    cb.channel_data_function = onData;
    cb.channel_eof_function = onEof;
    cb.channel_close_function = onClose;
    cb.channel_exit_status_function = onExitStatus;
    cb.channel_exit_signal_function = onExitSignal;
    // ssh_callbacks_init sets the size field that libssh checks before it uses the struct.
    ssh_callbacks_init(&cb);
    if (lib().ssh_set_channel_callbacks(channel, &cb) != SSH_OK)
        return channelFailure(QStringLiteral("Could not watch the channel"));

    // Requests an xterm pseudo-terminal of 120 by 40. With it, the program's standard error
    // arrives in the stdout stream.
    if (pty && lib().ssh_channel_request_pty_size(channel, "xterm", 120, 40) != SSH_OK)
        return channelFailure(QStringLiteral("Could not get a pseudo-terminal"));

    // The marker of the wrapper must not be guessable by the program's own output.
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    // Appends 16 characters drawn by the system generator from a 36-character alphabet.
    QString marker = QStringLiteral("kyt-runner-");
    for (int i = 0; i < 16; ++i)
        marker += alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(alphabet.size())));
    const QByteArray line = remote_command_line(argv, cwd, env, marker).toUtf8();
    if (lib().ssh_channel_request_exec(channel, line.constData()) != SSH_OK)
        return channelFailure(QStringLiteral("Could not start the command"));

    QByteArray pending;
    if (stdinText) {
        pending = *stdinText;
        if (pty)
            pending += '\x04'; // end of input for a reader on a terminal
    }
    qsizetype written = 0;
    bool eofSent = false;
    ssh_event event = lib().ssh_event_new();
    lib().ssh_event_add_session(event, m_session);
    QElapsedTimer sinceExit;
    bool broken = false;
    QString brokenText;
    // Each pass writes as much pending input as the window allows, sends EOF once everything is
    // written, checks the end conditions and then polls up to 100 ms for incoming data and window
    // updates.
    for (;;) {
        if (!eofSent) {
            while (written < pending.size()) {
                // A zero window leaves the rest of the input for a later pass, after the poll has
                // processed the server's window updates.
                const uint32_t window = lib().ssh_channel_window_size(channel);
                if (window == 0)
                    break;
                const qsizetype piece = std::min<qsizetype>(
                    {pending.size() - written, kStdinChunk, static_cast<qsizetype>(window)});
                const int n = lib().ssh_channel_write(channel, pending.constData() + written,
                                                      static_cast<uint32_t>(piece));
                // A failed write drops the rest of the input and goes on to send EOF, so the
                // program still sees its input end.
                if (n < 0) {
                    written = pending.size();
                    break;
                }
                written += n;
            }
            if (written >= pending.size()) {
                // EOF is also sent at once when there is no stdinText, so the program's standard
                // input is closed from the start.
                lib().ssh_channel_send_eof(channel);
                eofSent = true;
            }
        }
        // The run is done when the channel closes, or when both EOF and the exit status have
        // arrived.
        if (ctx.closed || (ctx.eof && ctx.exitKnown))
            break;
        // With the exit status known but no EOF yet, output is still drained for up to
        // kDrainAfterExitMs. The timer starts at the first pass after the status arrives.
        if (ctx.exitKnown) {
            if (!sinceExit.isValid())
                sinceExit.start();
            else if (sinceExit.elapsed() >= kDrainAfterExitMs)
                break;
        }
        // SSH_ERROR from the poll marks the connection broken and ends the loop.
        if (lib().ssh_event_dopoll(event, 100) == SSH_ERROR) {
            broken = true;
            brokenText = QStringLiteral("Connection lost while the command ran: ") + sessionError(m_session);
            break;
        }
    }
    // Teardown order: stop polling the session, remove the callbacks so that nothing points at ctx
    // any more, then close and free the channel.
    lib().ssh_event_remove_session(event, m_session);
    lib().ssh_event_free(event);
    lib().ssh_remove_channel_callbacks(channel, &cb);
    // A broken connection gets no close request; the channel is only freed.
    if (!broken) {
        lib().ssh_channel_close(channel);
    }
    lib().ssh_channel_free(channel);
    // A break after the exit status has arrived still counts as a finished run, with the output
    // collected so far.
    if (broken && !ctx.exitKnown)
        return connectionFailure(brokenText);

    outcome.exitStatus = ctx.exitStatus;
    outcome.exitSignal = ctx.exitSignal;
    // The wrapper check tells a missing directory or program (exit 125 or 127 together with the
    // marker line) apart from the program's own exit code, and removes the marker line from the
    // output.
    outcome.status = take_wrapper_failure(marker, outcome.exitStatus, outcome.stdoutData, outcome.stderrData);
    if (outcome.status == RunOutcome::Status::WorkingDirectoryFailed)
        outcome.error =
            QStringLiteral("Cannot enter working directory on the server: ") + cwd.value_or(QString());
    else if (outcome.status == RunOutcome::Status::ProgramNotFound)
        outcome.error = QStringLiteral("Program not found on the server: ") + argv.first();
    return outcome;
}

// Runs id -u once per connection and caches the result. On any failure nothing is cached, so the
// next call tries again.
std::optional<uint32_t> SshRunner::remoteUid() {
    if (!m_remoteUid) {
        const RunOutcome r = run({QStringLiteral("id"), QStringLiteral("-u")}, std::nullopt, EnvMap(), false,
                                 std::nullopt, OutputSink(), OutputSink());
        bool ok = false;
        const uint id = QString::fromUtf8(r.stdoutData).trimmed().toUInt(&ok);
        if (r.status == RunOutcome::Status::Finished && r.exitStatus == 0 && ok)
            m_remoteUid = static_cast<uint32_t>(id);
    }
    return m_remoteUid;
}

std::unique_ptr<RemoteFile> SshRunner::openForWrite(const QString& path, int mode, QString* error) {
    QString err;
    if (!connect(&err)) {
        *error = err;
        return nullptr;
    }
    // Read before the SFTP session is opened, because remoteUid runs its own command on the
    // session. Without a uid, any existing entry at path is refused below.
    const std::optional<uint32_t> ownUid = remoteUid();
    sftp_session sftp = lib().sftp_new(m_session);
    if (!sftp) {
        *error = QStringLiteral("Could not start the file transfer: ") + sessionError(m_session);
        return nullptr;
    }
    if (lib().sftp_init(sftp) != SSH_OK) {
        *error = QStringLiteral("Could not start the file transfer: ") + sftpErrorText(sftp, m_session);
        lib().sftp_free(sftp);
        return nullptr;
    }
    // fail sets *error and frees the SFTP session. On success the session passes to SftpFile,
    // which frees it.
    const auto fail = [&](const QString& why) -> std::unique_ptr<RemoteFile> {
        *error = path + QStringLiteral(": ") + why;
        lib().sftp_free(sftp);
        return nullptr;
    };
    const QByteArray name = path.toUtf8();
    // A stale file of our own goes; in a shared folder such as /tmp another user cannot
    // swap it for something else before it is removed (sticky bit).
    if (sftp_attributes found = lib().sftp_lstat(sftp, name.constData())) {
        const uint32_t owner = found->uid;
        const uint8_t type = found->type;
        lib().sftp_attributes_free(found);
        // lstat does not follow links, so the uid compared here is that of the entry itself,
        // whether it is a link or a file.
        if (!ownUid || owner != *ownUid)
            return fail(
                QStringLiteral("a file or link of another user (uid %1) is in the way; it is not used")
                    .arg(owner));
        if (type == SSH_FILEXFER_TYPE_DIRECTORY)
            return fail(QStringLiteral("is a folder"));
        // A file that vanished between lstat and unlink counts as removed.
        if (lib().sftp_unlink(sftp, name.constData()) != SSH_OK &&
            lib().sftp_get_error(sftp) != SSH_FX_NO_SUCH_FILE)
            return fail(sftpErrorText(sftp, m_session));
    } else if (lib().sftp_get_error(sftp) != SSH_FX_NO_SUCH_FILE) {
        return fail(sftpErrorText(sftp, m_session));
    }
    // Exclusive creation (SSH_FXF_EXCL) never follows a link. The mode is given at
    // creation only: setting it later would go by path.
    sftp_file file =
        lib().sftp_open(sftp, name.constData(), O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
    if (!file)
        return fail(sftpErrorText(sftp, m_session));
    // The SftpFile borrows m_session, so it must be destroyed before this runner disconnects.
    return std::make_unique<SftpFile>(m_session, sftp, file, path);
}

} // namespace kyt
