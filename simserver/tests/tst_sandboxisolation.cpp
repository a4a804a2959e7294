// SPDX-License-Identifier: GPL-3.0-or-later
// Isolation of the sandbox: after down, /var/lib/vesk, the at spool,
// /etc/passwd (and friends) and the running processes are as before up; the
// remains of crashed runs are cleaned by the next up.
#include "simtestutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace simtest;
using sim::SandboxFixture;
using sim::SandboxRun;

namespace {

const QStringList kAccountFiles{QStringLiteral("/etc/passwd"), QStringLiteral("/etc/shadow"),
                                QStringLiteral("/etc/group"), QStringLiteral("/etc/gshadow")};
const QStringList kSpools{QStringLiteral("/var/spool/cron/atjobs"),
                          QStringLiteral("/var/spool/cron/atspool")};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything of the machine the sandbox must leave as it was.
struct Snapshot {
    bool varLibVesk = false;
    QMap<QString, QByteArray> accounts; // file -> content
    QMap<QString, QString> spool;       // entry -> owner, size, mtime, checksum
    bool runSshd = false;

    static Snapshot take() {
        Snapshot s;
        s.varLibVesk = QFileInfo::exists(QStringLiteral("/var/lib/vesk"));
        for (const QString& f : kAccountFiles)
            s.accounts.insert(f, readAll(f));
        for (const QString& dir : kSpools) {
            QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QString path = it.next();
                struct stat st;
                ::lstat(QFile::encodeName(path).constData(), &st);
                s.spool.insert(
                    path, QStringLiteral("%1 %2 %3 %4")
                              .arg(st.st_uid)
                              .arg(st.st_size)
                              .arg(st.st_mtime)
                              .arg(QString::fromLatin1(
                                  QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex())));
            }
        }
        s.runSshd = QFileInfo::exists(QStringLiteral("/run/sshd"));
        return s;
    }
};

QString statusOf(qint64 pid) {
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("State:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QString();
}

bool running(qint64 pid) {
    const QString st = statusOf(pid);
    return !st.isEmpty() && !st.startsWith(QLatin1Char('Z')) && !st.startsWith(QLatin1Char('X'));
}

// Host PIDs of the processes whose mount namespace shows the sandbox's marker.
QList<qint64> sandboxProcesses(const QString& runId) {
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid == ::getpid())
            continue;
        if (readAll(QStringLiteral("/proc/%1/root/run/vesk-sandbox/.vesk-sandbox").arg(pid)).trimmed() ==
            runId.toUtf8())
            pids << pid;
    }
    return pids;
}

// Host processes whose command line names a path (the client-side helpers).
QList<qint64> processesMentioning(const QString& text) {
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid == ::getpid() || !running(pid))
            continue;
        QByteArray cmd = readAll(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmd.replace('\0', ' ');
        if (cmd.contains(text.toUtf8()))
            pids << pid;
    }
    return pids;
}

bool waitGone(const QList<qint64>& pids, int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool any = false;
        for (qint64 p : pids)
            any = any || running(p);
        if (!any)
            return true;
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
}

QString registryEntry(const QString& runId) {
    return QStringLiteral("/tmp/vesk-sandbox.runs/") + runId;
}

SandboxRun runScript(const QStringList& args, int timeoutMs = 60000) {
    const SandboxFixture probe; // only to find the script, the tool and the fixture
    QStringList all = args;
    if (args.first() == QLatin1String("up"))
        all << QStringLiteral("--tool") << probe.toolPath() << QStringLiteral("--fixture")
            << probe.fixtureDir();
    QProcess p;
    p.start(probe.scriptPath(), all);
    SandboxRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.timedOut = true;
    } else
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A TCP socket listening on a port of 127.0.0.1 that the kernel picked: the port stays
// taken while the object lives.
class HeldPort {
public:
    HeldPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(m_fd, 1) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~HeldPort() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// One login of the sandbox user with the OpenSSH client and the sandbox key.
SandboxRun sshLogin(const QMap<QString, QString>& env, const QString& command) {
    QProcess p;
    p.start(QStringLiteral("ssh"),
            {QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-i"),
             env.value(QStringLiteral("KEY")), QStringLiteral("-p"), env.value(QStringLiteral("PORT")),
             QStringLiteral("-o"),
             QStringLiteral("UserKnownHostsFile=") + env.value(QStringLiteral("KNOWN_HOSTS")),
             QStringLiteral("-o"), QStringLiteral("BatchMode=yes"), QStringLiteral("-o"),
             QStringLiteral("StrictHostKeyChecking=yes"),
             env.value(QStringLiteral("USER")) + QLatin1Char('@') + env.value(QStringLiteral("HOST")),
             command});
    SandboxRun r;
    if (p.waitForFinished(30000))
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QMap<QString, QString> parseEnv(const QByteArray& out) {
    // Values are written with printf %q; the ones read here hold no quoting.
    QMap<QString, QString> m;
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (line.startsWith("VESK_SANDBOX_") && eq > 0)
            m.insert(QString::fromUtf8(line.mid(13, eq - 13)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return m;
}

} // namespace

class TestSandboxIsolation : public QObject {
    Q_OBJECT

private slots:
    void downLeavesMachineAsBefore();
    void crashedOwnerIsCleanedByNextUp();
    void killedSandboxIsCleanedByNextUp();
    void twoSandboxesDoNotCollide();
    void networkNamespace();
    void sharedPaths();
    void folderAnywhere_data();
    void folderAnywhere();
    void failedNetworkSandboxNamesTheReason();
    void twoSandboxesStartAtOnce();
    void accountsSurviveReplacedMachineFiles();
};

void TestSandboxIsolation::downLeavesMachineAsBefore() {
    const Snapshot before = Snapshot::take();
    QVERIFY2(!before.varLibVesk, "this test expects a machine without /var/lib/vesk");

    // A process of this machine that the sandbox must not touch.
    QProcess canary;
    canary.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(canary.waitForStarted());

    auto sb = std::make_unique<SandboxFixture>();
    QString error;
    QVERIFY2(sb->start(&error), qPrintable(error));
    const QString runId = sb->runId();
    const QString dir = sb->sandboxDir();
    const QString user = sb->user();
    const QString uid = QString::number(sb->userId());

    // The account exists inside only.
    QVERIFY(!readAll(QStringLiteral("/etc/passwd")).contains((user + QLatin1Char(':')).toUtf8()));
    QCOMPARE(sb->ssh(QStringLiteral("getent passwd ") + user + QStringLiteral(" | cut -d: -f1"))
                 .outText()
                 .trimmed(),
             user);
    // Inside, ps shows the sandbox only (its own PID namespace).
    const SandboxRun ps = sb->ssh(QStringLiteral("ps -e -o pid=,comm="));
    QVERIFY(!ps.outText().contains(QStringLiteral("process_api")));
    QVERIFY(ps.outText().contains(QStringLiteral("atd")));

    // Leave work behind: at jobs, a running updater, a lingering local shell, root and password logins.
    QVERIFY(sb->setConfig(QStringLiteral("updaterSeconds"), 600));
    QVERIFY(
        sb->ssh(QStringLiteral(
                    "echo 'vesk-admin -d method powerOnHost pc-001.sandbox.test' | at -q D -t 299912302359"))
            .ok());
    QVERIFY(sb->ssh(shellForm(QStringLiteral("nohup /usr/bin/vesk-package-updater update &"))).ok());
    QVERIFY(sb->ssh(QStringLiteral("true"), QByteArray(), QStringLiteral("root")).ok());
    QVERIFY(sb->sshWithPassword(QStringLiteral("true"), sb->password()).ok());
    const QStringList lingering = sb->wrapCommand({QStringLiteral("sleep"), QStringLiteral("600")}, true);
    QVERIFY(QProcess::startDetached(lingering.first(), lingering.mid(1)));
    QElapsedTimer t;
    t.start();
    QList<qint64> inside;
    while (t.elapsed() < 5000) {
        inside = sandboxProcesses(runId);
        if (inside.size() >= 6)
            break;
        QThread::msleep(100);
    }
    QVERIFY2(
        inside.size() >= 6,
        qPrintable(
            QStringLiteral("%1 processes").arg(inside.size()))); // holder, atd, sshd, updater, sleep, ...
    QVERIFY(inside.contains(sb->namespacePid()));
    QVERIFY(
        !sb->ssh(QStringLiteral("ps -elf | grep vesk-package-updater | grep -v grep")).outText().isEmpty());

    sb.reset(); // down

    QVERIFY2(waitGone(inside, 10000), "processes of the sandbox outlived down");
    QVERIFY(sandboxProcesses(runId).isEmpty());
    QVERIFY2(processesMentioning(dir).isEmpty(), "client-side helpers (ssh masters) outlived down");
    QVERIFY2(running(canary.processId()), "down ended a process it did not start");
    canary.kill();
    canary.waitForFinished();
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(!QFileInfo::exists(registryEntry(runId)));

    const Snapshot after = Snapshot::take();
    QCOMPARE(after.varLibVesk, before.varLibVesk);
    QCOMPARE(after.runSshd, before.runSshd);
    for (const QString& f : kAccountFiles) {
        QVERIFY2(!after.accounts.value(f).contains((user + QLatin1Char(':')).toUtf8()), qPrintable(f));
        if (after.accounts.value(f) != before.accounts.value(f))
            qWarning("%s changed meanwhile, but not by the sandbox (no sandbox user in it)", qPrintable(f));
    }
    if (after.spool != before.spool) {
        // Another user of at on this machine may have changed the spool; the sandbox's jobs must not be
        // there.
        for (auto it = after.spool.constBegin(); it != after.spool.constEnd(); ++it)
            QVERIFY2(!it.value().startsWith(uid + QLatin1Char(' ')) || before.spool.contains(it.key()),
                     qPrintable(it.key()));
        qWarning("the at spool changed meanwhile, but holds no job of the sandbox");
    }
}

void TestSandboxIsolation::crashedOwnerIsCleanedByNextUp() {
    // A test process that died without down: its sandbox goes at the next up/cleanup.
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(owner.waitForStarted());
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/vesk-sandbox-crash-XXXXXX"));
    const QString dir = tmp.path() + QStringLiteral("/sb");
    SandboxRun r = runScript({QStringLiteral("up"), QStringLiteral("--quiet"), QStringLiteral("--dir"), dir,
                              QStringLiteral("--owner"), QString::number(owner.processId())});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const auto env = parseEnv(r.out);
    const QString runId = env.value(QStringLiteral("RUNID"));
    const QList<qint64> inside = sandboxProcesses(runId);
    QVERIFY(!inside.isEmpty());

    // While the owner lives, cleanup leaves it alone.
    r = runScript({QStringLiteral("cleanup")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!sandboxProcesses(runId).isEmpty());

    owner.kill();
    owner.waitForFinished();
    r = runScript({QStringLiteral("cleanup")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(waitGone(inside, 10000));
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(!QFileInfo::exists(registryEntry(runId)));
}

void TestSandboxIsolation::killedSandboxIsCleanedByNextUp() {
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/vesk-sandbox-crash-XXXXXX"));
    const QString dir = tmp.path() + QStringLiteral("/sb");
    SandboxRun r = runScript({QStringLiteral("up"), QStringLiteral("--quiet"), QStringLiteral("--dir"), dir});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const auto env = parseEnv(r.out);
    const QString runId = env.value(QStringLiteral("RUNID"));
    const qint64 holder = env.value(QStringLiteral("NSPID")).toLongLong();
    const QList<qint64> inside = sandboxProcesses(runId);
    QVERIFY(inside.contains(holder));

    // The sandbox crashes: its first process is killed (all its processes end with it).
    QVERIFY(::kill(pid_t(holder), SIGKILL) == 0);
    QVERIFY(waitGone(inside, 10000));
    QVERIFY(QFileInfo::exists(dir)); // remains
    r = runScript({QStringLiteral("status"), QStringLiteral("--dir"), dir});
    QCOMPARE(r.exitCode, 3);

    // The next up (here: into the same folder) removes the remains and starts afresh.
    r = runScript({QStringLiteral("up"), QStringLiteral("--quiet"), QStringLiteral("--dir"), dir});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(!QFileInfo::exists(registryEntry(runId)));
    const QString runId2 = parseEnv(r.out).value(QStringLiteral("RUNID"));
    QVERIFY(runId2 != runId);
    r = runScript({QStringLiteral("down"), QStringLiteral("--quiet"), QStringLiteral("--dir"), dir});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(sandboxProcesses(runId2).isEmpty());
    QVERIFY(!QFileInfo::exists(dir));
}

void TestSandboxIsolation::twoSandboxesDoNotCollide() {
    SandboxFixture a;
    SandboxFixture b;
    QString error;
    QVERIFY2(a.start(&error), qPrintable(error));
    QVERIFY2(b.start(&error), qPrintable(error));
    QVERIFY(a.port() != b.port());
    // Same literal paths, separate state.
    QVERIFY(
        a.ssh(QStringLiteral("echo a > /tmp/update_objects.json && echo 'vesk-admin -d method powerOnHost "
                             "pc-001.sandbox.test' | at -q D -t 299912302359"))
            .ok());
    QCOMPARE(b.ssh(QStringLiteral("cat /tmp/update_objects.json 2>/dev/null; atq -q D | wc -l")).outText(),
             QStringLiteral("0\n"));
    QVERIFY(a.ssh(shellForm(QStringLiteral("nohup /usr/bin/vesk-package-updater update &"))).ok());
    QCOMPARE(b.ssh(shellForm(QStringLiteral(
                       "VAR=$(ps -elf | grep vesk-package-updater | grep -v grep | awk '{print $4}'); "
                       "echo $VAR")))
                 .outText()
                 .trimmed(),
             QString());
    QVERIFY(
        a.ssh(splitForm(QStringLiteral("vesk-admin -d method host_delete depot-north.sandbox.test"))).ok());
    QCOMPARE(QJsonDocument::fromJson(b.ssh(QStringLiteral("vesk-admin -r -d method host_getIdents '[]' "
                                                          "'{\"type\":\"VeskDepotserver\"}'"))
                                         .out)
                 .array()
                 .size(),
             3);
}

void TestSandboxIsolation::networkNamespace() {
    // --netns: an address the workbench does not take for this machine; port 22.
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        QSKIP("--netns needs ip (iproute2)");
    SandboxFixture::Options options;
    options.networkNamespace = true;
    QString runId;
    QString hostInterface;
    {
        SandboxFixture sb(options);
        QString error;
        QVERIFY2(sb.start(&error), qPrintable(error));
        runId = sb.runId();
        QVERIFY2(sb.host().startsWith(QStringLiteral("10.231.77.")), qPrintable(sb.host()));
        QCOMPARE(sb.port(), quint16(22));
        QVERIFY(sb.knownHostsLine().startsWith(sb.host() + QLatin1Char(' ')));
        const SandboxRun r = sb.ssh(splitForm(
            QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskDepotserver\"}'")));
        QVERIFY2(r.ok(), r.err.constData());
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 3);
        // The address names the config server as a depot.
        QVERIFY(sb.ssh(QStringLiteral("cd /var/lib/vesk/repository && vesk-package-manager -v -u -d ") +
                       sb.host() + QStringLiteral(" demo-office_2.1-3.vesk"))
                    .ok());
        // Inside, only loopback and the sandbox's end of the pair.
        QCOMPARE(sb.shell(QStringLiteral("ip -4 -o addr | wc -l")).outText().trimmed(), QStringLiteral("2"));
        const QByteArray links = [] {
            QProcess p;
            p.start(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link")});
            p.waitForFinished();
            return p.readAllStandardOutput();
        }();
        hostInterface = QStringLiteral("vsb") + runId.left(8) + QLatin1Char('h');
        QVERIFY(links.contains(hostInterface.toUtf8()));
    }
    QProcess p;
    p.start(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link")});
    QVERIFY(p.waitForFinished());
    QVERIFY2(!p.readAllStandardOutput().contains(hostInterface.toUtf8()), "the veth pair outlived down");
    QVERIFY(sandboxProcesses(runId).isEmpty());
}

void TestSandboxIsolation::sharedPaths() {
    // A build tree below /tmp and one below /root (where a clone usually lies): inside they
    // stay at their paths, read-only, usable by the sandbox user; the sandbox's own /tmp and
    // /root stay its own.
    QTemporaryDir underTmp(QDir::tempPath() + QStringLiteral("/vesk-share-XXXXXX"));
    QTemporaryDir underRoot(QStringLiteral("/root/vesk-share-XXXXXX"));
    QVERIFY(underTmp.isValid() && underRoot.isValid());
    for (const QTemporaryDir* d : {&underTmp, &underRoot}) {
        QVERIFY(QFile::setPermissions(d->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
        QFile prog(d->filePath(QStringLiteral("prog")));
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.write("#!/bin/sh\necho ran\n");
        prog.close();
        QVERIFY(
            prog.setPermissions(prog.permissions() | QFile::ExeOwner | QFile::ExeOther | QFile::ReadOther));
    }
    QTemporaryDir hostOnly(QDir::tempPath() + QStringLiteral("/vesk-host-XXXXXX"));
    SandboxFixture::Options options;
    options.sharedPaths = QStringList{underTmp.path(), underRoot.path()};
    SandboxFixture sb(options);
    QString error;
    QVERIFY2(sb.start(&error), qPrintable(error));
    for (const QTemporaryDir* d : {&underTmp, &underRoot}) {
        const SandboxRun ran = sb.shell(
            QLatin1Char('\'') + d->filePath(QStringLiteral("prog")) + QLatin1Char('\''), QByteArray(), true);
        QVERIFY2(ran.ok() && ran.outText() == QStringLiteral("ran\n"), ran.err.constData());
        QVERIFY(!sb.shell(QStringLiteral("touch '%1/new'").arg(d->path())).ok()); // read-only, for root too
    }
    QVERIFY(!QFileInfo::exists(underTmp.filePath(QStringLiteral("new"))));
    QVERIFY(!sb.shell(QStringLiteral("ls /root"), QByteArray(), true).ok()); // traversable, not readable
    QVERIFY(!sb.shell(QStringLiteral("test -e '%1'").arg(hostOnly.path())).ok());
    sb.stop();

    // What would cover the sandbox's own folders or server paths is refused.
    for (const QString& share :
         {QStringLiteral("/tmp"), QStringLiteral("/root"), QStringLiteral("/etc/ssh")}) {
        QTemporaryDir dir;
        const SandboxRun r = runScript({QStringLiteral("up"), QStringLiteral("--dir"), dir.path(),
                                        QStringLiteral("--quiet"), QStringLiteral("--share"), share});
        QVERIFY2(r.exitCode != 0 && r.errText().contains(QStringLiteral("--share")), r.err.constData());
    }
}

void TestSandboxIsolation::folderAnywhere_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("netns");
    QTest::newRow("below /tmp") << QDir::tempPath() << false;
    QTest::newRow("below /root") << QStringLiteral("/root") << false;
    QTest::newRow("below a home folder") << QStringLiteral("/home") << false;
    QTest::newRow("below /root, own network") << QStringLiteral("/root") << true;
}

void TestSandboxIsolation::folderAnywhere() {
    // The sandbox hides the machine's /tmp, /home, /root and /run: its own folder may still lie
    // below any of them (where users keep their checkouts), with or without a network of its own.
    QFETCH(QString, parent);
    QFETCH(bool, netns);
    if (netns && QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        QSKIP("--netns needs ip (iproute2)");
    // A home folder of its own below /home, made and removed by this test.
    std::unique_ptr<QTemporaryDir> home;
    if (parent == QLatin1String("/home")) {
        home = std::make_unique<QTemporaryDir>(QStringLiteral("/home/vesk-i26-home-XXXXXX"));
        QVERIFY2(home->isValid(), qPrintable(home->errorString()));
        parent = home->path();
    }
    SandboxFixture::Options options;
    options.parentDir = parent;
    options.networkNamespace = netns;
    SandboxFixture sb(options);
    QString error;
    QVERIFY2(sb.start(&error), qPrintable(error));
    QVERIFY2(sb.sandboxDir().startsWith(parent + QLatin1Char('/')), qPrintable(sb.sandboxDir()));
    // A server command over SSH, the at queue (atd of the sandbox) and the state on the host.
    const SandboxRun r = sb.ssh(splitForm(
        QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskDepotserver\"}'")));
    QVERIFY2(r.ok(), r.err.constData());
    QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 3);
    QVERIFY(sb.ssh(QStringLiteral("echo true | at -q D -t 299912302359")).ok());
    QCOMPARE(sb.ssh(QStringLiteral("atq -q D | wc -l")).outText().trimmed(), QStringLiteral("1"));
    QVERIFY(QFileInfo(sb.stateDir()).isDir());
    // Inside, the machine's folder of that name is hidden as always.
    QVERIFY(!sb.shell(QStringLiteral("test -e '%1'").arg(sb.sandboxDir())).ok());
    const QString runId = sb.runId();
    const QString dir = sb.sandboxDir();
    sb.stop();
    QVERIFY(sandboxProcesses(runId).isEmpty());
    QVERIFY(!QFileInfo::exists(dir));
}

void TestSandboxIsolation::failedNetworkSandboxNamesTheReason() {
    // When the namespace fails while up waits to set up its network, up reports why (the
    // namespace's log), not only that the network could not be set up.
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        QSKIP("--netns needs ip (iproute2)");
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("broken-simtool"));
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'seeding failed on purpose' >&2\nexit 3\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeOther));
    SandboxFixture::Options options;
    options.networkNamespace = true;
    options.toolBinary = tool;
    SandboxFixture sb(options);
    QString error;
    QVERIFY(!sb.start(&error));
    QVERIFY2(error.contains(QStringLiteral("the network namespace could not be set up")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("seeding failed on purpose")), qPrintable(error));
}

void TestSandboxIsolation::twoSandboxesStartAtOnce() {
    // Two suites' sandboxes start at the same moment, both told to try first a port that
    // another process holds (sshd only finds out after it has detached): each ends up on a
    // port of its own and takes logins.
    HeldPort held;
    QVERIFY(held.port() != 0);
    qputenv("VESK_SANDBOX_FIRST_PORT", QByteArray::number(held.port()));
    const SandboxFixture probe;
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/vesk-sandbox-ports-XXXXXX"));
    QProcess ups[2];
    QStringList dirs;
    for (int i = 0; i < 2; ++i) {
        dirs << tmp.filePath(QStringLiteral("sb%1").arg(i));
        ups[i].start(probe.scriptPath(), {QStringLiteral("up"), QStringLiteral("--quiet"),
                                          QStringLiteral("--dir"), dirs.last(), QStringLiteral("--tool"),
                                          probe.toolPath(), QStringLiteral("--fixture"), probe.fixtureDir()});
    }
    qunsetenv("VESK_SANDBOX_FIRST_PORT");
    QList<QMap<QString, QString>> envs;
    for (QProcess& up : ups) {
        QVERIFY(up.waitForFinished(120000));
        QVERIFY2(up.exitCode() == 0, up.readAllStandardError().constData());
        envs << parseEnv(up.readAllStandardOutput());
    }
    const auto down = [&dirs] {
        for (const QString& d : dirs)
            runScript({QStringLiteral("down"), QStringLiteral("--quiet"), QStringLiteral("--dir"), d});
    };
    const QString portA = envs.at(0).value(QStringLiteral("PORT"));
    const QString portB = envs.at(1).value(QStringLiteral("PORT"));
    const bool distinct =
        portA != portB && portA != QString::number(held.port()) && portB != QString::number(held.port());
    const SandboxRun a = sshLogin(envs.at(0), QStringLiteral("id -un"));
    const SandboxRun b = sshLogin(envs.at(1), QStringLiteral("id -un"));
    down();
    QVERIFY2(distinct, qPrintable(portA + QLatin1Char(' ') + portB));
    QVERIFY2(a.ok() && a.outText() == QStringLiteral("vesksim\n"), a.err.constData());
    QVERIFY2(b.ok() && b.outText() == QStringLiteral("vesksim\n"), b.err.constData());

    // A port given with --port is that port or nothing: up fails and says why.
    QTemporaryDir other(QDir::tempPath() + QStringLiteral("/vesk-sandbox-ports-XXXXXX"));
    const SandboxRun r = runScript({QStringLiteral("up"), QStringLiteral("--quiet"), QStringLiteral("--dir"),
                                    other.filePath(QStringLiteral("sb")), QStringLiteral("--port"),
                                    QString::number(held.port())});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.errText().contains(QStringLiteral("could not listen on port %1").arg(held.port())),
             r.err.constData());
}

void TestSandboxIsolation::accountsSurviveReplacedMachineFiles() {
    // Another process replaces the machine's account files while the sandbox runs (useradd,
    // a package install: a new file renamed over the old one); the sandbox user still logs
    // in. The machine's real /etc stays untouched: the "machine" is a private mount
    // namespace of this test with a copy of /etc bound over it.
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("needs unshare");
    const SandboxFixture probe;
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vesk-sandbox-etc-XXXXXX"));
    const QString script = QStringLiteral(R"sh(set -e
script=$1 tool=$2 fixture=$3 work=$4
mkdir "$work/etc"
cp -a /etc/. "$work/etc/"
mount --bind "$work/etc" /etc
trap '"$script" down --quiet --dir "$work/sb"' EXIT
"$script" up --quiet --dir "$work/sb" --tool "$tool" --fixture "$fixture" >"$work/env"
. "$work/env"
login() {
    ssh -F /dev/null -i "$VESK_SANDBOX_KEY" -p "$VESK_SANDBOX_PORT" -o BatchMode=yes \
        -o UserKnownHostsFile="$VESK_SANDBOX_KNOWN_HOSTS" -o StrictHostKeyChecking=yes \
        "$VESK_SANDBOX_USER@$VESK_SANDBOX_HOST" 'echo "login $(id -un)"'
}
login
for f in passwd group shadow gshadow; do
    cp -a "/etc/$f" "/etc/$f.new" && mv "/etc/$f.new" "/etc/$f"
done
echo replaced
login
)sh");
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QStringLiteral("bash"), QStringLiteral("-c"), script, QStringLiteral("bash"), probe.scriptPath(),
             probe.toolPath(), probe.fixtureDir(), work.path()});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(out.contains(QStringLiteral("login vesksim\nreplaced\nlogin vesksim\n")),
             qPrintable(out + QString::fromUtf8(err)));
    QCOMPARE(p.exitCode(), 0);
}

SIM_SANDBOX_TEST_MAIN(TestSandboxIsolation)
#include "tst_sandboxisolation.moc"
