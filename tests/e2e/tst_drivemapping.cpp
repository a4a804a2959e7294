// The network drive of a Windows run, through the real start-up with a stand-in for the
// Windows calls: which letter is chosen, what is mapped, and that the mapping is removed.
#include "confighandler.h"
#include "constants.h"
#include "mapdrive.h"
#include "runner.h"
#include "testsupport.h"
#include "tools.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kyt;

namespace {

// A Windows machine as far as start-up can tell: drives in use, remembered connections,
// and the calls that map and unmap, recorded instead of made.
class WindowsStandIn : public Platform {
public:
    // Bit mask of drives in use, bit 0 for A, as letters() builds it.
    quint32 drives = 0;
    QStringList remembered;
    // Zero lets unMapDrive succeed; any other value makes it fail with this code and the
    // open-files message.
    int unmapCode = 0;
    // One line per map or unmap call, in call order, so a test can compare the whole sequence.
    QStringList calls;
    QString name() const override { return QStringLiteral("win32"); }
    quint32 logicalDrives() const override { return drives; }
    QStringList rememberedConnections() const override { return remembered; }
    // Drive, share, user and password joined by spaces; an empty password leaves a trailing space,
    // as in the expected "packer ".
    DriveResult mapDrive(const QString& drive, const QString& share, const QString& user,
                         const QString& password) override {
        calls << QStringLiteral("map %1 %2 %3 %4").arg(drive, share, user, password);
        // The default result is taken as success: the run then logs "Network drive successfully
        // mounted".
        return {};
    }
    DriveResult unMapDrive(const QString& drive) override {
        calls << QStringLiteral("unmap ") + drive;
        if (unmapCode)
            return {unmapCode, QStringLiteral("There are open files on the drive.")};
        return {};
    }
};

// Sets one bit per upper-case letter counted from A, e.g. "CD" gives (1<<2)|(1<<3) = 12.
quint32 letters(const char* list) {
    quint32 mask = 0;
    for (const char* c = list; *c; ++c)
        mask |= 1u << (*c - 'A');
    return mask;
}

// A listening port on loopback (the "SSH port" start-up probes); no event loop needed.
class Listener {
public:
    // The port in a{} is left at zero, so the system picks a free one; getsockname then reads
    // which port was given.
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_fd, 8);
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    // Closing the socket ends the listening, so the port is open only while the Listener lives.
    ~Listener() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

class TestDriveMapping : public QObject {
    Q_OBJECT

    // Runs the workbench headless against the stand-in; returns the log text.
    QString runStartup(WindowsStandIn& standIn, const QString& extraSettings = QString(),
                       const QStringList& extraArgs = {}) {
        // Declared first so it outlives Main and is still listening during the whole run.
        Listener ssh;
        test::TempHome home;
        // The user name set here is what mapDrive receives; extraSettings lands inside the
        // [server] section.
        home.writeConfig(QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\nuser = packer\n%2")
                             .arg(ssh.port())
                             .arg(extraSettings));
        const QString logFile = QDir(home.path()).filePath(QStringLiteral("run.log"));
        setPlatform(&standIn);
        QStringList args = {QStringLiteral("veskcrateforge"), QStringLiteral("--no-gui"),
                            QStringLiteral("--log-level"), QStringLiteral("INFO"),
                            QStringLiteral("--log=") + logFile};
        args << extraArgs;
        // argv holds raw pointers into these byte arrays, so storage must stay alive until Main is
        // done; argv ends with a null pointer that argc does not count.
        std::vector<QByteArray> storage;
        for (const QString& a : args)
            storage.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : storage)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        int argc = int(storage.size());
        NETDRV.reset();
        {
            Main run(argc, argv.data());
            m_exitCode = run.exitCode();
        }
        setPlatform(nullptr);
        return test::readFile(logFile);
    }
    // Exit code of the last runStartup; -1 before any run.
    int m_exitCode = -1;

private slots:
    void freeLetters_data() {
        QTest::addColumn<quint32>("drives");
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<QString>("expected");
        // Expected letters are those neither in the mask nor remembered; remembered names match
        // regardless of case, so "z" removes Z.
        QTest::newRow("nothing used") << 0u << QStringList() << "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QTest::newRow("C, D, remembered z") << letters("CD") << QStringList{"z"} << "ABEFGHIJKLMNOPQRSTUVWXY";
        QTest::newRow("remembered and in use")
            << letters("ACZ") << QStringList{"Z", "y"} << "BDEFGHIJKLMNOPQRSTUVWX";
        // Entries that are not a single letter A–Z remove nothing.
        QTest::newRow("odd registry names take nothing")
            << letters("C") << QStringList{"ZZ", "", "1", "ß"} << "ABDEFGHIJKLMNOPQRSTUVWXYZ";
        // With all 26 letters in use the list is empty and joins to "".
        QTest::newRow("all used") << letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << QStringList() << "";
    }
    void freeLetters() {
        QFETCH(quint32, drives);
        QFETCH(QStringList, remembered);
        QFETCH(QString, expected);
        QCOMPARE(Platform::freeDriveLetters(drives, remembered).join(QString()), expected);
    }

    // Off Windows no drive letter is offered at all.
    void otherSystemsOfferNone() {
        if (Platform().name() == QLatin1String("win32"))
            QSKIP("this is Windows");
        QCOMPARE(Helper::get_available_drive_letters(), QStringList());
    }

    // C and D in use, Z remembered from a run that was killed: Y is mapped, and removed at the end.
    void rememberedLetterIsSkipped() {
        WindowsStandIn standIn;
        standIn.drives = letters("CD");
        standIn.remembered = QStringList{QStringLiteral("z")};
        const QString log = runStartup(standIn);
        // The start-up takes the highest free letter: Z is remembered, so Y; the share is built
        // from the server name.
        QCOMPARE(standIn.calls, (QStringList{QStringLiteral("map Y: \\\\127.0.0.1\\vesk_workbench packer "),
                                             QStringLiteral("unmap Y:")}));
        QVERIFY2(log.contains(QStringLiteral("INFO - Using drive letter: Y\n")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("INFO - Trying to mount path: \\\\127.0.0.1\\vesk_workbench\n")));
        QVERIFY(log.contains(QStringLiteral("INFO - Network drive successfully mounted\n")));
        QVERIFY(log.contains(QStringLiteral("INFO - Network drive successfully unmounted\n")));
        QCOMPARE(m_exitCode, 54); // no project given: the run's own code
    }

    // An unmap failing with code 2401 is logged with its code and message, and the exit code stays
    // 54.
    void failedUnmapIsLoggedAndTheRunEndsWithItsCode() {
        WindowsStandIn standIn;
        standIn.drives = letters("C");
        standIn.unmapCode = 2401;
        const QString log = runStartup(standIn);
        // With only C in use, Z is the highest free letter, so it is the one mapped and unmapped.
        QCOMPARE(standIn.calls.last(), QStringLiteral("unmap Z:"));
        QVERIFY2(log.contains(QStringLiteral(
                     "ERROR - Error unmounting path: 2401 There are open files on the drive.\n")),
                 qPrintable(log));
        QCOMPARE(m_exitCode, 54);
    }

    void noMappingWhenNotWanted_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("logged");
        QTest::newRow("--no-netdrv") << QString() << QStringList{QStringLiteral("--no-netdrv")}
                                     << "INFO - Mounting of network drive via command line disabled\n";
        QTest::newRow("user maps himself") << "usenetdrive = True\n"
                                           << QStringList() << "INFO - Using existing network drive\n";
    }
    void noMappingWhenNotWanted() {
        QFETCH(QString, settings);
        QFETCH(QStringList, args);
        QFETCH(QString, logged);
        WindowsStandIn standIn;
        const QString log = runStartup(standIn, settings, args);
        QCOMPARE(standIn.calls, QStringList());
        QVERIFY2(log.contains(logged), qPrintable(log));
    }

    // With every letter in use neither map nor unmap is called; only the error line is logged.
    void noFreeLetter() {
        WindowsStandIn standIn;
        standIn.drives = letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const QString log = runStartup(standIn);
        QCOMPARE(standIn.calls, QStringList());
        QVERIFY(log.contains(QStringLiteral("ERROR - No free drive letter found\n")));
    }
};

QTEST_APPLESS_MAIN(TestDriveMapping)
#include "tst_drivemapping.moc"
