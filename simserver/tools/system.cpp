// SPDX-License-Identifier: GPL-3.0-or-later
// Rights, updaters, client agent deployment, winexe and the stand-ins that
// keep the machine safe (shutdown, sudo).
#include "tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

// The path is judged by its canonical form against the canonical roots, so a symlinked path counts
// by its real location. A root that does not exist resolves to empty and is skipped. The added "/"
// keeps "/home/veskproducts2" from matching.
bool insideAllowedRoots(const QString& canonical) {
    for (const QString& root : {veskBase(), QStringLiteral("/home/veskproducts")}) {
        const QString r = QFileInfo(root).canonicalFilePath();
        if (!r.isEmpty() && (canonical == r || canonical.startsWith(r + QLatin1Char('/'))))
            return true;
    }
    return false;
}

// Directories 2770, files 660, files with an execute bit 770; when run as root
// the owner becomes the sandbox user (the "file admin" of the sandbox).
int setRights(const QString& tool, const QString& path) {
    // canonicalFilePath is empty when the path does not exist, which covers a missing path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) {
        err(QStringLiteral("ERROR: %1: Path '%2' does not exist").arg(tool, path));
        return 1;
    }
    if (!insideAllowedRoots(canonical)) {
        err(QStringLiteral("ERROR: %1: Path '%2' is outside the vesk folders; rights not changed")
                .arg(tool, canonical));
        return 1;
    }
    // A value of -1 tells lchown to leave owner or group as they are. As root, both are taken from
    // the sim folder's owner.
    uid_t owner = uid_t(-1);
    gid_t group = gid_t(-1);
    if (isRoot()) {
        struct stat st;
        if (::stat(QFile::encodeName(simDir()).constData(), &st) == 0) {
            owner = st.st_uid;
            group = st.st_gid;
        }
    }
    out(QStringLiteral("Setting rights on '%1'").arg(canonical));
    int changed = 0;
    int failed = 0;
    auto apply = [&](const QString& p) {
        struct stat st;
        const QByteArray native = QFile::encodeName(p);
        // lstat is used and symbolic links are skipped, so links are never followed or changed.
        // Entries that are neither directories nor regular files are skipped too.
        if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            return;
        mode_t mode = 0;
        if (S_ISDIR(st.st_mode))
            mode = 02770;
        else if (S_ISREG(st.st_mode))
            mode = (st.st_mode & 0111) ? 0770 : 0660;
        else
            return;
        if (isRoot())
            if (::lchown(native.constData(), owner, group) != 0) {
            }
        // All of the lower twelve mode bits, setgid included, are compared. An entry already at
        // the wanted mode does not count as changed.
        if ((st.st_mode & 07777) == mode)
            return;
        if (::chmod(native.constData(), mode) != 0) {
            ++failed;
            err(QStringLiteral("Permission denied: '%1'").arg(p));
            return;
        }
        ++changed;
    };
    // The path itself is handled first, then every entry below it, hidden ones included.
    apply(canonical);
    if (QFileInfo(canonical).isDir()) {
        QDirIterator it(canonical, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            apply(it.next());
    }
    recordCall(tool + QStringLiteral(":result"), {canonical},
               QJsonObject{{QStringLiteral("changed"), changed}, {QStringLiteral("failed"), failed}});
    out(QStringLiteral("%1 entries changed").arg(changed));
    // One failed chmod makes the exit status 1, but the other entries are still changed.
    return failed ? 1 : 0;
}

// The Windows administrator password of the simulated clients: when the
// sandbox configuration names one ("windowsPassword"), any other is refused.
bool windowsLogonAccepted(const QString& password) {
    // When windowsPassword is missing or not a string, any password is accepted, the empty one
    // included.
    const QJsonValue want = config().value(QStringLiteral("windowsPassword"));
    return !want.isString() || want.toString() == password;
}

} // namespace

// Serves two tool names. The setup form needs exactly "--set-rights PATH" and root. The other form
// accepts only -v or --verbose as options and exactly one path.
int runSetRights(const QString& tool, const QStringList& args, const Fault&) {
    if (tool == QLatin1String("vesk-setup")) {
        if (args.size() != 2 || args.at(0) != QLatin1String("--set-rights")) {
            err(QStringLiteral("ERROR: vesk-setup: the sandbox knows only '--set-rights PATH'"));
            return 2;
        }
        if (!isRoot()) {
            err(QStringLiteral("ERROR: vesk-setup: Permission denied: must be run as root"));
            return 1;
        }
        return setRights(tool, args.at(1));
    }
    QStringList paths;
    for (const QString& a : args) {
        if (!a.startsWith(QLatin1Char('-')))
            paths << a;
        else if (a != QLatin1String("-v") && a != QLatin1String("--verbose")) {
            err(QStringLiteral("ERROR: vesk-set-rights: unknown option '%1'").arg(a));
            return 2;
        }
    }
    if (paths.size() != 1) {
        err(QStringLiteral("ERROR: usage: vesk-set-rights PATH"));
        return 2;
    }
    return setRights(tool, paths.at(0));
}

// Checks the arguments and prints a start line. It then detaches and stays alive for the
// configured time, 30 seconds unless set otherwise, before recording that it finished.
int runUpdater(const QString& tool, const QStringList& args, const Fault& fault) {
    for (const QString& a : args) {
        const bool known = a == QLatin1String("-v") || a == QLatin1String("-vv") ||
                           (tool == QLatin1String("vesk-package-updater") &&
                            (a == QLatin1String("update") || a == QLatin1String("list")));
        if (!known) {
            err(QStringLiteral("ERROR: %1: unknown option or command '%2'").arg(tool, a));
            return 2;
        }
    }
    if (tool == QLatin1String("vesk-package-updater") && !args.contains(QLatin1String("update")) &&
        !args.contains(QLatin1String("list"))) {
        err(QStringLiteral("ERROR: usage: vesk-package-updater [-v] update|list"));
        return 2;
    }
    out(QStringLiteral("%1: checking repositories for new packages").arg(tool));
    int seconds = config().value(QStringLiteral("updaterSeconds")).toInt(30);
    // A fault rule with runSeconds overrides the configured duration.
    if (fault.rule.contains(QStringLiteral("runSeconds")))
        seconds = fault.rule.value(QStringLiteral("runSeconds")).toInt();
    // Detach, so that the SSH session that started us with nohup can end
    // while we keep running (and show in ps -elf).
    ::setsid();
    // The standard streams are pointed at /dev/null so that writes after the session closes cannot
    // fail. The descriptor is kept if it is itself one of 0 to 2.
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        if (devnull > 2)
            ::close(devnull);
    }
    ::signal(SIGHUP, SIG_IGN);
    // Waits in 100 ms steps, so 30 seconds means 300 steps.
    for (int i = 0; i < seconds * 10; ++i)
        sleepMs(100);
    recordCall(tool + QStringLiteral(":finished"), args);
    return 0;
}

int runDeployClientAgent(const QStringList& args, const Fault&) {
    QString user;
    QString password;
    QStringList hosts;
    QStringList flags;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // -u and -p take the next argument only when one follows. A trailing "-u" falls through to
        // the option list and is rejected as unknown.
        if ((a == QLatin1String("-u") || a == QLatin1String("-p")) && i + 1 < args.size()) {
            if (a == QLatin1String("-u"))
                user = args.at(i + 1);
            else
                password = args.at(i + 1);
            ++i;
        } else if (a.startsWith(QLatin1Char('-'))) {
            static const QStringList known{QStringLiteral("-c"), QStringLiteral("-x"), QStringLiteral("-S"),
                                           QStringLiteral("-v"), QStringLiteral("-o"), QStringLiteral("-r"),
                                           QStringLiteral("-s")};
            if (!known.contains(a)) {
                err(QStringLiteral("ERROR: vesk-deploy-client-agent: unknown option '%1'").arg(a));
                return 2;
            }
            flags << a;
        } else
            hosts << a;
    }
    if (user.isEmpty() || hosts.isEmpty()) {
        err(QStringLiteral(
            "ERROR: usage: vesk-deploy-client-agent -u USER -p PASSWORD [-c] [-x] [-S] [-v] [-o|-r|-s] "
            "CLIENT..."));
        return 2;
    }
    for (const QString& h : hosts) {
        // Host names are lowercased, so "PC1" and "pc1" name the same client.
        const QString client = h.toLower();
        out(QStringLiteral("Deploying vesk-client-agent to '%1' as '%2'").arg(client, user));
        // The password is checked for each host. The first refusal ends the run and skips the
        // remaining hosts.
        if (!windowsLogonAccepted(password)) {
            err(QStringLiteral("ERROR: Failed to connect to '%1': NT_STATUS_LOGON_FAILURE").arg(client));
            return 1;
        }
        if (!flags.contains(QLatin1String("-x")))
            out(QStringLiteral("Host '%1' answers ping").arg(client));
        out(QStringLiteral("Copying installation files to '%1'").arg(client));
        // The state lock is taken for each host and released at the end of that pass.
        StateLock lock;
        Store store;
        QString e;
        if (!store.load(&e)) {
            err(QStringLiteral("ERROR: %1").arg(e));
            return 1;
        }
        // An existing client is skipped only with -S. Without it, the installation messages follow
        // as for a new client.
        if (store.host(client)) {
            if (flags.contains(QLatin1String("-S"))) {
                out(QStringLiteral("Client '%1' exists, skipped").arg(client));
                continue;
            }
        } else {
            QJsonArray hostList = store.list(QStringLiteral("hosts"));
            QJsonObject c;
            c.insert(QStringLiteral("id"), client);
            c.insert(QStringLiteral("type"), QStringLiteral("VeskClient"));
            c.insert(QStringLiteral("description"), QStringLiteral("deployed in the sandbox"));
            c.insert(QStringLiteral("notes"), QString());
            c.insert(QStringLiteral("hardwareAddress"), QString());
            c.insert(QStringLiteral("ipAddress"), QString());
            hostList.append(c);
            store.setList(QStringLiteral("hosts"), hostList);
            store.save(&e);
        }
        out(QStringLiteral("Running installation on '%1'").arg(client));
        // At most one after-install action is reported, in the order -r, then -s, then -o.
        if (flags.contains(QLatin1String("-r")))
            out(QStringLiteral("Rebooting '%1'").arg(client));
        else if (flags.contains(QLatin1String("-s")))
            out(QStringLiteral("Shutting down '%1'").arg(client));
        else if (flags.contains(QLatin1String("-o")))
            out(QStringLiteral("Starting vesk-client-agent on '%1'").arg(client));
        out(QStringLiteral("vesk-client-agent deployed to '%1'").arg(client));
    }
    return 0;
}

int runWinexe(const QStringList& args, const Fault&) {
    // Help is printed and 0 returned when there are no arguments or when -h or --help appears
    // anywhere.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")) || args.isEmpty()) {
        out(QStringLiteral("Usage: winexe [OPTION...] //host command"));
        out(QStringLiteral("  -U, --user=[DOMAIN/]USERNAME[%PASSWORD]   Set the network username"));
        out(QStringLiteral("      --password=STRING                   Password"));
        out(QStringLiteral("      --debug-stderr                      Send debug output to stderr"));
        out(QStringLiteral("      --system                            Use SYSTEM account"));
        out(QStringLiteral(
            "      --uninstall                         Uninstall winexe service after remote execution"));
        out(QStringLiteral(
            "      --reinstall                         Reinstall winexe service before remote execution"));
        return 0;
    }
    QString host;
    QString command;
    QString password;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // --user, -U and --password each use up the next argument, but only the --password value
        // is kept. The joined form "--user=x" counts as an unknown option.
        if (a == QLatin1String("--user") || a == QLatin1String("--password") || a == QLatin1String("-U")) {
            if (a == QLatin1String("--password") && i + 1 < args.size())
                password = args.at(i + 1);
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("--debug-stderr") &&
            a != QLatin1String("--system") && a != QLatin1String("--uninstall") &&
            a != QLatin1String("--reinstall")) {
            err(QStringLiteral("winexe: unknown option '%1'").arg(a));
            return 1;
        }
        // A later //host replaces an earlier one. All other words are joined with single spaces
        // into the command.
        if (a.startsWith(QLatin1String("//")))
            host = a.mid(2);
        else if (!a.startsWith(QLatin1Char('-')))
            command = command.isEmpty() ? a : command + QLatin1Char(' ') + a;
    }
    // The password is checked before host and command, so a refused password reports a logon
    // failure even when the host is missing.
    if (!windowsLogonAccepted(password)) {
        err(QStringLiteral("ERROR: Failed to open connection - NT_STATUS_LOGON_FAILURE"));
        return 1;
    }
    if (host.isEmpty() || command.isEmpty()) {
        err(QStringLiteral("ERROR: winexe: a host (//name) and a command are needed"));
        return 2;
    }
    out(QStringLiteral("winexe: ran '%1' on '%2'").arg(command, host));
    return 0;
}

int runShutdown(const QString& tool, const QStringList& args, const Fault&) {
    // Recorded by main(); nothing is ever done to the machine.
    static const QStringList known{QStringLiteral("-r"),         QStringLiteral("-h"),
                                   QStringLiteral("-H"),         QStringLiteral("-P"),
                                   QStringLiteral("-k"),         QStringLiteral("-c"),
                                   QStringLiteral("--reboot"),   QStringLiteral("--halt"),
                                   QStringLiteral("--poweroff"), QStringLiteral("--no-wall")};
    // Only options are checked. Words that do not start with "-", such as "now" or "+5", are
    // accepted.
    for (const QString& a : args) {
        if (a.startsWith(QLatin1Char('-')) && !known.contains(a)) {
            err(QStringLiteral("%1: unrecognized option '%2'").arg(tool, a));
            return 1;
        }
    }
    return 0;
}

// Option parsing stops at the first word not starting with "-" or right after "--". -u, -g and -p
// skip their value. Other letters may be bundled: S and n set flags, E, H and k are accepted, and
// anything else is an error.
int runSudo(int argc, char** argv, const Fault&) {
    bool readStdin = false;
    bool nonInteractive = false;
    int i = 1;
    for (; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        if (a[0] != '-')
            break;
        // These options must stand alone. "-uroot" goes to the letter loop and fails on "u".
        if (std::strcmp(a, "-u") == 0 || std::strcmp(a, "-g") == 0 || std::strcmp(a, "-p") == 0) {
            ++i;
            continue;
        }
        for (const char* c = a + 1; *c; ++c) {
            if (*c == 'S')
                readStdin = true;
            else if (*c == 'n')
                nonInteractive = true;
            else if (!std::strchr("EHk", *c)) {
                err(QStringLiteral("sudo: invalid option -- '%1'").arg(QLatin1Char(*c)));
                err(QStringLiteral(
                    "usage: sudo [-S] [-n] [-E] [-H] [-k] [-u user] [-g group] [-p prompt] command "
                    "[args...]"));
                return 1;
            }
        }
    }
    if (i >= argc) {
        err(QStringLiteral("usage: sudo [-S] [-n] command [args...]"));
        return 1;
    }
    const QJsonObject sudoCfg = config().value(QStringLiteral("sudo")).toObject();
    // needsPassword defaults to true, so a sudo section without that key still asks for a
    // password.
    const bool needsPassword = sudoCfg.value(QStringLiteral("needsPassword")).toBool(true);
    const QString user = userName();
    bool passwordOk = !needsPassword;
    if (needsPassword) {
        // With -n the run fails before any prompt.
        if (nonInteractive) {
            err(QStringLiteral("sudo: a password is required"));
            return 1;
        }
        if (!readStdin) {
            err(QStringLiteral(
                "sudo: a terminal is required to read the password; either use the -S option to read "
                "from standard input or configure an askpass helper"));
            err(QStringLiteral("sudo: a password is required"));
            return 1;
        }
        // Like sudo -S: the prompt on standard error (no line feed), one line of standard
        // input per attempt, three attempts; sudo's own texts and exit status.
        const QByteArray salt = sudoCfg.value(QStringLiteral("salt")).toString().toUtf8();
        const QByteArray want = sudoCfg.value(QStringLiteral("sha256")).toString().toLatin1();
        int wrong = 0;
        while (!passwordOk && wrong < 3) {
            const QByteArray prompt = QStringLiteral("[sudo] password for %1: ").arg(user).toLocal8Bit();
            if (::write(2, prompt.constData(), size_t(prompt.size())) < 0) {
            }
            QByteArray line;
            char ch;
            ssize_t n = 0;
            // Reading one byte at a time takes no more of standard input than the password line,
            // so the rest stays for the command started after exec.
            while ((n = ::read(0, &ch, 1)) == 1 && ch != '\n')
                line += ch;
            // End of input with nothing read ends the attempts. A last line without a line feed
            // still counts as an attempt.
            if (n != 1 && line.isEmpty()) {
                err(QString());
                err(QStringLiteral("sudo: no password was provided"));
                break;
            }
            if (line.endsWith('\r'))
                line.chop(1);
            // The lowercase hex SHA-256 of salt followed by the line is compared with the
            // configured value. An empty configured value never matches.
            const QByteArray got = QCryptographicHash::hash(salt + line, QCryptographicHash::Sha256).toHex();
            passwordOk = !want.isEmpty() && got == want;
            if (!passwordOk) {
                ++wrong;
                if (wrong < 3)
                    err(QStringLiteral("Sorry, try again."));
            } else {
                err(QString());
            }
        }
        // For example, two wrong lines followed by end of input print "2 incorrect password
        // attempts". End of input at the first prompt prints no count.
        if (!passwordOk && wrong > 0)
            err(QStringLiteral("sudo: %1 incorrect password attempt%2")
                    .arg(wrong)
                    .arg(wrong == 1 ? QString() : QStringLiteral("s")));
    }
    QStringList command;
    for (int k = i; k < argc; ++k)
        command << QString::fromLocal8Bit(argv[k]);
    // The result is recorded before exec, because exec replaces the process.
    recordCall(QStringLiteral("sudo:result"), command,
               QJsonObject{{QStringLiteral("passwordChecked"), needsPassword},
                           {QStringLiteral("passwordOk"), passwordOk}});
    if (!passwordOk)
        return 1;
    // Installed set-uid root in the sandbox: the command runs as root, as with sudo.
    // Without the set-uid bit it runs as the calling user.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0)) {
        err(QStringLiteral("sudo: unable to change to root: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    ::execvp(argv[i], argv + i);
    // This line runs only when execvp returns, and every failure is reported as "command not
    // found".
    err(QStringLiteral("sudo: %1: command not found").arg(QString::fromLocal8Bit(argv[i])));
    return 1;
}

} // namespace sim
