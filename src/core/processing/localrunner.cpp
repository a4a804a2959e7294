/*
 * Runs a program locally and writes local files, implementing the runner's run and openForWrite.
 * run finds the program on the child's PATH and prepares the arguments and environment before
 * fork(). It then starts the child on pipes or on a pseudo-terminal, and an O_CLOEXEC error pipe
 * brings chdir or exec failures back to the parent. A poll loop feeds standard input, collects the
 * output into the outcome and the sinks, and reaps the child, waiting at most kDrainAfterExitMs
 * after the exit for the streams to close. openForWrite creates the file exclusively and refuses
 * files and links owned by others, and LocalFile reports write and close errors.
 */
#include "localrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace kyt {

namespace {

// Size of the buffer for each read; output is collected chunk by chunk until the descriptor would
// block.
constexpr qsizetype kReadChunk = 64 * 1024;

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Closes a descriptor once; the value becomes -1.
void closeFd(int& fd) {
    // Setting the value to -1 makes a second call do nothing, so callers and the Fds destructor
    // can both call it.
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Owns the parent's ends of the child's streams and closes them when run() returns, on every path.
struct Fds {
    int in = -1;  // write end of the child's standard input (or the pty master for input)
    int out = -1; // read end of standard output (or the pty master)
    int err = -1; // read end of standard error (none with a pty)
    // With a pty, in and out hold the same master, so in is cleared first to keep the descriptor
    // from being closed twice.
    ~Fds() {
        // With a pty, in and out are the same descriptor.
        if (in == out)
            in = -1;
        closeFd(in);
        closeFd(out);
        closeFd(err);
    }
};

// The poll loop needs this so that drain can stop at EAGAIN instead of blocking.
bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A write that reports EPIPE instead of raising SIGPIPE: the signal is blocked for this
// thread around the write and a pending one is consumed before the mask is restored.
ssize_t writeNoSigpipe(int fd, const char* data, size_t size) {
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already pending belongs to someone else, so it is not consumed here and
    // is delivered once the old mask is back.
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    const ssize_t n = ::write(fd, data, size);
    const int savedErrno = errno;
    if (n < 0 && savedErrno == EPIPE && !alreadyPending) {
        const timespec zero{0, 0};
        // A zero timeout takes the SIGPIPE this write raised without waiting, retrying only when
        // interrupted.
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    // errno is restored because the mask calls may change it, and the poll loop reads it after a
    // failed write.
    errno = savedErrno;
    return n;
}

// access() checks the file with the process's real user and group ids.
bool isExecutableFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// A name containing a slash is taken relative to the child's working directory and is not searched
// for. Otherwise PATH entries are tried in order, and an empty entry means that working directory.
// For example, "ls" with PATH "/usr/bin::/bin" tries /usr/bin/ls, <cwd>/ls and then /bin/ls. The
// result is empty when nothing matches.
QString findProgram(const QString& program, const std::optional<QString>& cwd,
                    const QProcessEnvironment& env) {
    if (program.isEmpty())
        return QString();
    if (program.contains(QLatin1Char('/'))) {
        const QString path = QDir::isAbsolutePath(program)
                                 ? program
                                 : QDir(cwd ? *cwd : QDir::currentPath()).filePath(program);
        return isExecutableFile(path) ? path : QString();
    }
    const QString pathVar = env.value(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    const QStringList dirs = pathVar.split(QLatin1Char(':'));
    for (const QString& dir : dirs) {
        const QString base = dir.isEmpty() ? (cwd ? *cwd : QDir::currentPath()) : dir;
        const QString candidate = QDir(base).filePath(program);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QString();
}

// What the child reports through the error pipe before it would exec.
struct ChildFailure {
    // Selects the child's exit code and how run() reports the failure.
    char stage; // 'C' chdir, 'E' exec
    int err;
};

// The result of the write is ignored because the child can do nothing else about it. Exit code 125
// marks a chdir failure and 127 an exec failure.
[[noreturn]] void childFail(int pipeFd, char stage) {
    const ChildFailure f{stage, errno};
    const ssize_t ignored = ::write(pipeFd, &f, sizeof f);
    (void)ignored;
    ::_exit(stage == 'C' ? 125 : 127);
}

// Everything after fork() in the child: only async-signal-safe calls.
[[noreturn]] void childExec(int errPipe, const char* cwd, const char* prog, char* const* argv,
                            char* const* envp) {
    // The child inherits the forking thread's signal mask, and exec keeps an ignored SIGPIPE
    // ignored, so both are reset for the new program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    // Closes every descriptor from 3 up except the error pipe, keeping standard input, output and
    // error.
    if (errPipe > 2) {
        if (errPipe > 3)
            ::close_range(3, static_cast<unsigned>(errPipe - 1), 0);
        ::close_range(static_cast<unsigned>(errPipe + 1), ~0U, 0);
    }
    // chdir runs in the child, so the parent's working directory never changes.
    if (cwd && ::chdir(cwd) != 0)
        childFail(errPipe, 'C');
    ::execve(prog, argv, envp);
    childFail(errPipe, 'E');
}

class LocalFile : public RemoteFile {
public:
    LocalFile(int fd, QString path)
        : m_fd(fd)
        , m_path(std::move(path)) {}
    ~LocalFile() override { closeFd(m_fd); }
    // Loops until every byte is written and retries when interrupted. The first error is stored as
    // "<path>: <reason>" and the write returns false.
    bool write(const char* data, qint64 size) override {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = m_path + QStringLiteral(": ") + errnoText(errno);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }
    // A second call returns whether any error was recorded, so a write error also fails close().
    bool close() override {
        if (m_fd < 0)
            return m_error.isEmpty();
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) {
            m_error = m_path + QStringLiteral(": ") + errnoText(errno);
            return false;
        }
        return m_error.isEmpty();
    }
    QString errorString() const override { return m_error; }

private:
    int m_fd;
    QString m_path;
    QString m_error;
};

} // namespace

// Returns at once without starting a child when the working directory cannot be entered or the
// program is not found. Failures of pipe or fork are reported as ConnectionFailed.
RunOutcome LocalRunner::run(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env,
                            bool pty, const std::optional<QByteArray>& stdinText,
                            const OutputSink& stdoutSink, const OutputSink& stderrSink) {
    RunOutcome outcome;
    // A check before fork; the child's chdir can still fail, and that case is reported through the
    // error pipe.
    if (cwd && !(QFileInfo(*cwd).isDir() && ::access(QFile::encodeName(*cwd).constData(), X_OK) == 0)) {
        outcome.status = RunOutcome::Status::WorkingDirectoryFailed;
        outcome.error = QStringLiteral("Cannot enter working directory: ") + *cwd;
        return outcome;
    }
    // The given entries override or extend the current environment; they do not replace it.
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        penv.insert(it.key(), it.value());
    const QString program = argv.isEmpty() ? QString() : findProgram(argv.first(), cwd, penv);
    if (program.isEmpty()) {
        outcome.status = RunOutcome::Status::ProgramNotFound;
        outcome.error = QStringLiteral("Program not found: ") + (argv.isEmpty() ? QString() : argv.first());
        return outcome;
    }

    // Everything the child needs is prepared before fork().
    std::vector<QByteArray> argStore;
    // The byte arrays own the strings that argp points into. They are built before fork(), because
    // allocating in the child is not async-signal-safe.
    for (const QString& a : argv)
        argStore.push_back(a.toUtf8());
    std::vector<char*> argp;
    for (QByteArray& a : argStore)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<QByteArray> envStore;
    const QStringList envList = penv.toStringList();
    for (const QString& e : envList)
        envStore.push_back(e.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray progBytes = QFile::encodeName(program);
    const QByteArray cwdBytes = cwd ? QFile::encodeName(*cwd) : QByteArray();
    const char* cwdPtr = cwd ? cwdBytes.constData() : nullptr;

    // Reads errno when it is called, so the failure text reflects the last failing call.
    const auto systemFailure = [&outcome](const QString& what) {
        outcome.status = RunOutcome::Status::ConnectionFailed;
        outcome.error = what + QStringLiteral(": ") + errnoText(errno);
        return outcome;
    };

    int errPipe[2];
    // The error pipe's write end closes by itself on a successful execve, and the parent then
    // reads end of file.
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return systemFailure(QStringLiteral("pipe"));
    Fds fds;
    pid_t pid = -1;
    if (pty) {
        winsize ws{};
        // The terminal is given 40 rows by 120 columns.
        ws.ws_row = 40;
        ws.ws_col = 120;
        int master = -1;
        pid = ::forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0)
            childExec(errPipe[1], cwdPtr, progBytes.constData(), argp.data(), envp.data());
        if (pid > 0) {
            ::fcntl(master, F_SETFD, FD_CLOEXEC);
            // With a pty one descriptor carries input and output, and standard error goes to the
            // terminal too, so err stays -1.
            fds.in = fds.out = master;
        }
    } else {
        int inP[2], outP[2], errP[2];
        if (::pipe2(inP, O_CLOEXEC) != 0) {
            ::close(errPipe[0]);
            ::close(errPipe[1]);
            return systemFailure(QStringLiteral("pipe"));
        }
        if (::pipe2(outP, O_CLOEXEC) != 0 || ::pipe2(errP, O_CLOEXEC) != 0) {
            for (int fd : {inP[0], inP[1], errPipe[0], errPipe[1]})
                ::close(fd);
            return systemFailure(QStringLiteral("pipe"));
        }
        pid = ::fork();
        // The originals are O_CLOEXEC, so only the copies on 0, 1 and 2 survive the exec.
        if (pid == 0) {
            ::dup2(inP[0], 0);
            ::dup2(outP[1], 1);
            ::dup2(errP[1], 2);
            childExec(errPipe[1], cwdPtr, progBytes.constData(), argp.data(), envp.data());
        }
        ::close(inP[0]);
        ::close(outP[1]);
        ::close(errP[1]);
        fds.in = inP[1];
        fds.out = outP[0];
        fds.err = errP[0];
    }
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(errPipe[0]);
        return systemFailure(QStringLiteral("fork"));
    }

    // The error pipe closes on a successful exec; a record in it means chdir/exec failed.
    ChildFailure failure{};
    ssize_t got;
    do {
        // Blocks until exec succeeds (end of file) or the child writes its failure record.
        got = ::read(errPipe[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(errPipe[0]);
    // Only a complete record counts as a failure.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        int st;
        // Reaps the failed child so that it does not remain a zombie.
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        if (failure.stage == 'C') {
            outcome.status = RunOutcome::Status::WorkingDirectoryFailed;
            outcome.error = QStringLiteral("Cannot enter working directory: ") + *cwd + QStringLiteral(": ") +
                            errnoText(failure.err);
        } else if (failure.err == ENOENT) {
            outcome.status = RunOutcome::Status::ProgramNotFound;
            outcome.error = QStringLiteral("Program not found: ") + program;
        } else {
            // Other exec errors look like a shell's result: exit status 126 for EACCES and 127
            // otherwise, with the error text as standard error.
            outcome.status = RunOutcome::Status::Finished;
            outcome.exitStatus = failure.err == EACCES ? 126 : 127;
            outcome.stderrData = (program + QStringLiteral(": ") + errnoText(failure.err)).toUtf8() + '\n';
            if (stderrSink)
                stderrSink(outcome.stderrData.constData(), outcome.stderrData.size());
        }
        return outcome;
    }

    // Input: the text, then end of input (Ctrl-D on a terminal, closing the pipe otherwise).
    QByteArray pending;
    // On a terminal, \x04 ends the input, as Ctrl-D does in canonical mode.
    if (stdinText) {
        pending = *stdinText;
        if (pty)
            pending += '\x04';
    }
    // Without input, the pipe is closed at once so the child reads end of file; a pty master stays
    // open because it also carries output.
    if (!pty && pending.isEmpty())
        closeFd(fds.in);
    for (int fd : {fds.in, fds.out, fds.err}) {
        if (fd >= 0)
            setNonBlocking(fd);
    }

    bool exited = false;
    int status = 0;
    QElapsedTimer sinceExit;
    qsizetype written = 0;
    // Reads what is available; false when the stream has ended.
    std::vector<char> buffer(kReadChunk);
    // The collected output grows geometrically: large outputs are not copied over and over.
    const auto drain = [&](int fd, QByteArray& collected, const OutputSink& sink) {
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (collected.capacity() - collected.size() < n)
                    collected.reserve(std::max<qsizetype>(collected.capacity() * 2, collected.size() + n));
                collected.append(buffer.data(), static_cast<int>(n));
                if (sink)
                    sink(buffer.data(), n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            return false; // 0 = end of file; EIO = pty slave closed
        }
    };
    bool outOpen = true;
    bool errOpen = fds.err >= 0;
    // Loops while an output stream is open; with a pty only out is watched.
    while (outOpen || errOpen) {
        pollfd pfd[3];
        nfds_t n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) {
            outIdx = static_cast<int>(n);
            pfd[n++] = {fds.out, POLLIN, 0};
        }
        if (errOpen) {
            errIdx = static_cast<int>(n);
            pfd[n++] = {fds.err, POLLIN, 0};
        }
        // On a pty, write readiness is polled on the same master entry that is read.
        if (written < pending.size() && fds.in >= 0) {
            if (pty && outIdx >= 0) {
                pfd[outIdx].events |= POLLOUT;
            } else {
                inIdx = static_cast<int>(n);
                pfd[n++] = {fds.in, POLLOUT, 0};
            }
        }
        // A 50 ms timeout makes the loop check waitpid regularly even without output. After the
        // exit, the timeout is the drain time still left.
        int timeout = 50;
        if (exited)
            timeout = static_cast<int>(std::max<qint64>(0, kDrainAfterExitMs - sinceExit.elapsed()));
        const int r = ::poll(pfd, n, timeout);
        // A poll error other than an interruption ends the loop, and the child is then waited for
        // below.
        if (r < 0 && errno != EINTR)
            break;
        if (r > 0) {
            // POLLERR or POLLHUP on the input also leads to a write, whose error then drops the
            // remaining input.
            const bool canWrite = (inIdx >= 0 && (pfd[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) ||
                                  (pty && outIdx >= 0 && (pfd[outIdx].revents & POLLOUT));
            if (canWrite) {
                const ssize_t w = writeNoSigpipe(fds.in, pending.constData() + written,
                                                 static_cast<size_t>(pending.size() - written));
                if (w > 0)
                    written += w;
                else if (w < 0 && errno != EAGAIN && errno != EINTR)
                    written = pending.size(); // the program closed its input: drop the rest
                // A pty master is not closed here because it still carries output.
                if (written >= pending.size() && !pty)
                    closeFd(fds.in);
            }
            if (outIdx >= 0 && (pfd[outIdx].revents & (POLLIN | POLLHUP | POLLERR)))
                outOpen = drain(fds.out, outcome.stdoutData, stdoutSink);
            if (errIdx >= 0 && (pfd[errIdx].revents & (POLLIN | POLLHUP | POLLERR)))
                errOpen = drain(fds.err, outcome.stderrData, stderrSink);
        }
        if (!exited) {
            // WNOHANG lets the loop check for the exit without blocking.
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                exited = true;
                sinceExit.start();
            }
        } else if (sinceExit.elapsed() >= kDrainAfterExitMs) {
            break; // a background process holds the streams open: do not wait for it
        }
    }
    // A blocking wait when the loop ended before the exit was seen, for example after both streams
    // closed.
    if (!exited) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A normal exit gives its status. A signal gives -1 and the signal's abbreviation without the
    // SIG prefix, for example "TERM", or its number when there is no name.
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.exitStatus = -1;
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        outcome.exitSignal = name ? QString::fromLatin1(name) : QString::number(WTERMSIG(status));
    }
    return outcome;
}

// Returns null and sets *error, when error is given, to "<path>: <reason>" on any failure.
std::unique_ptr<RemoteFile> LocalRunner::openForWrite(const QString& path, int mode, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [&](const QString& why) -> std::unique_ptr<RemoteFile> {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return nullptr;
    };
    // A stale file of our own goes; in a shared folder such as /tmp another user cannot
    // swap it for something else before it is removed (sticky bit).
    struct stat st;
    // lstat does not follow links, so a link is judged by its own owner.
    if (::lstat(name.constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            return fail(
                QStringLiteral("a file or link of another user (uid %1) is in the way; it is not used")
                    .arg(st.st_uid));
        if (S_ISDIR(st.st_mode))
            return fail(QStringLiteral("is a folder"));
        // ENOENT is accepted because the file may already be gone.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return fail(errnoText(errno));
    } else if (errno != ENOENT) {
        return fail(errnoText(errno));
    }
    // O_EXCL fails if the name comes back between the unlink and the open, and O_NOFOLLOW refuses
    // a link.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return fail(errnoText(errno));
    // open() applies the umask to the mode, and fchmod sets it exactly; for example, 0666 under
    // umask 022 would otherwise become 0644.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(errnoText(saved));
    }
    // LocalFile owns the descriptor from here on and closes it when destroyed.
    return std::make_unique<LocalFile>(fd, path);
}

} // namespace kyt
