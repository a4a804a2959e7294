// The update check as the main window runs it: the menu action against an update service on
// loopback, --no-update, the progress reaching the window, and quitting during a download.
#include "confighandler.h"
#include "constants.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "startup/startupdialog.h"
#include "testsupport.h"
#include "update/programupdate.h"

#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kyt;

namespace {

// Serves one version file and one updater; the updater's body comes in two parts, the
// second only when release() is called, so a test can act while the download runs.
class UpdateService : public QTcpServer {
public:
    QByteArray version = PROGRAM_VERSION.toUtf8();
    QByteArray firstPart = QByteArray(9000, 'u'), secondPart = QByteArray(1000, 'v');
    QTcpSocket* held = nullptr;
    UpdateService() { QVERIFY(listen(QHostAddress::LocalHost, 0)); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    void release() {
        held->write(secondPart);
        held->disconnectFromHost();
    }

protected:
    void incomingConnection(qintptr handle) override {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(handle);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            const QByteArray request = s->readAll();
            if (request.contains(" /veskcrateforge/veskCrateforge/version.ini ")) {
                const QByteArray body = "[Version]\nVersion = " + version +
                                        "\ndownload = " + base().toUtf8() + "/files/Setup.exe\n";
                s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            } else {
                s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(firstPart.size() + secondPart.size()) + "\r\n\r\n" + firstPart);
                held = s;
            }
        });
    }
};

} // namespace

class TestMainUpdate : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
    std::unique_ptr<MainWindowController> m_ctr;
    std::unique_ptr<UpdateService> m_service;
    QList<QPair<MsgEnum, QString>> m_shown;
    QList<MsgAnswer> m_queue;

    MainWindowController* make(const CommandLineArgs& args = CommandLineArgs()) {
        m_ctr = std::make_unique<MainWindowController>(args);
        QCoreApplication::processEvents();
        return m_ctr.get();
    }

private slots:
    void init() {
        NETMODE = QStringLiteral("online");
        m_home = std::make_unique<test::TempHome>();
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        m_service = std::make_unique<UpdateService>();
        m_cfg->set_update_server(m_service->base());
        m_shown.clear();
        m_queue.clear();
        MainWindowController::setBoxAnswerer([this](const QString& text, MsgEnum type, const QString&) {
            m_shown << qMakePair(type, text);
            if (type == MsgEnum::MS_QUEST_YESNO)
                return m_queue.isEmpty() ? MsgAnswer::yesNo(false) : m_queue.takeFirst();
            return MsgAnswer::none();
        });
    }
    void cleanup() {
        m_ctr.reset();
        MainWindowController::setBoxAnswerer({});
        m_service.reset();
        m_cfg.reset();
        ConfigHandler::resetShared();
        m_home.reset();
    }

    void menuActionChecksForUpdates() {
        make();
        QVERIFY(m_ctr->ui()->actionSearchForUpdates->isEnabled());
        m_ctr->ui()->actionSearchForUpdates->trigger();
        QVERIFY(m_ctr->ui()->statusBar()->currentMessage().contains(
            QStringLiteral("No new program version available!")));
    }

    void noUpdateDisablesActionAndCheck() {
        CommandLineArgs args;
        args.noupdate = true;
        make(args);
        QVERIFY(!m_ctr->ui()->actionSearchForUpdates->isEnabled());
        m_ctr->update_check(); // the start-up path
        QVERIFY(!m_ctr->ui()->statusBar()->currentMessage().contains(QStringLiteral("Update check")));
        QCOMPARE(m_service->held, nullptr);
    }

    // Yes to the newer version: while the updater arrives the window gets progress and
    // quitting is refused; afterwards quitting is possible and nothing downloaded is run.
    void quittingDuringDownloadIsRefused() {
        m_service->version = "99.0";
        make();
        QTemporaryDir target;
        m_ctr->programUpdate()->set_folder_chooser(
            [&](QWidget*, const QString&, const QString&) { return target.path(); });
        m_queue << MsgAnswer::yesNo(true);
        QSignalSpy progress(m_ctr.get(), &MainWindowController::progressChanged);
        bool refused = false;
        connect(m_ctr.get(), &MainWindowController::progressChanged, this, [&] {
            if (refused || !m_service->held) // the version file's own progress comes first
                return;
            refused = !m_ctr->ui()->close();
            m_service->release();
        });
        m_ctr->update_check();
        QVERIFY(refused);
        bool noticed = false;
        for (const auto& m : m_shown)
            noticed |= m.first == MsgEnum::MS_ALWAYS &&
                       m.second.startsWith(QStringLiteral("There is an active download."));
        QVERIFY(noticed);
        QCOMPARE(progress.size(), 3); // the version file in one block, the updater in two
        QVERIFY(!m_ctr->downloadInProgress());
        QCOMPARE(QFileInfo(target.filePath(QStringLiteral("Setup.exe"))).size(), qint64(10000));
        QVERIFY(m_ctr->runUpdater().isEmpty()); // never run on this system
    }
};

QTEST_MAIN(TestMainUpdate)
#include "tst_mainupdate.moc"
