// The main window against the simulated vesk server over real SSH: a build and an install
// started from the window's buttons, with the unknown host key accepted in its dialog, and
// the import of a package file into the development folder.
#include "constants.h"
#include "jobsandbox.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "processing/runners.h"
#include "splash.h"
#include "startup/startupdialog.h"
#include "tools.h"
#include "utilities.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kyt;

namespace {
const QString kWorkbench = QStringLiteral("/var/lib/vesk/workbench");

// Acts on the next modal widget as soon as it shows (polls the event loop; no fixed wait).
void onNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}
} // namespace

class TestMainWindowSandbox : public QObject {
    Q_OBJECT

    test::JobSandbox m_s;
    QStringList m_shown;

    // A fresh package folder in the sandbox's development folder, owned by the sandbox user.
    QString project(const QString& id) {
        const QString dir = kWorkbench + QLatin1Char('/') + id;
        const sim::SandboxRun r = m_s.sb().shell(
            QStringLiteral(
                "rm -rf %1 && cp -r %2/kyt-demo %1 && sed -i 's/^id: kyt-demo$/id: %3/' %1/VESK/control")
                .arg(shell_quote(dir), kWorkbench, id),
            {}, true);
        if (!r.ok())
            qFatal("cannot create project %s: %s", qPrintable(id), r.err.constData());
        return m_s.sb().hostPath(dir);
    }
    bool shown(const QString& part) const {
        for (const QString& s : m_shown)
            if (s.contains(part))
                return true;
        return false;
    }

    // Boxes are recorded and answered: the first depot, yes.
    void recordBoxes() {
        MainWindowController::setBoxAnswerer([this](const QString& text, MsgEnum type, const QString&) {
            m_shown << text;
            if (type == MsgEnum::MS_QUEST_DEPOT)
                return MsgAnswer::input(text.section(QLatin1Char('\n'), 0, 0), true);
            if (type == MsgEnum::MS_QUEST_YESNO)
                return MsgAnswer::yesNo(true);
            return MsgAnswer::none();
        });
    }

private slots:
    void initTestCase() {
        initGuiResources();
        QString why;
        if (!sim::SandboxFixture::isSupported(&why))
            QSKIP(qPrintable(QStringLiteral("no sandbox here: ") + why));
        sim::SandboxFixture::Options options;
        QVERIFY2(m_s.start(options, &why), qPrintable(why));
        m_s.cfg().set_local_share_base(m_s.sb().hostPath(kWorkbench));
        m_s.cfg().set_dev_dir(m_s.sb().hostPath(kWorkbench));
        m_s.cfg().set_use_depot_funcs(QStringLiteral("False"));
        m_s.cfg().set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_s.cfg().set_mailaddress(QStringLiteral("pat@example.lan"));
        NETMODE = QStringLiteral("online");
        recordBoxes();
    }
    void cleanupTestCase() {
        MainWindowController::setBoxAnswerer({});
        m_s.stop();
    }

    // The depot question's real box shows every entry whole, "(only config server)" included,
    // and answers the entry chosen.
    void depotQuestionShowsEntriesWhole() {
        const QString longest =
            QStringLiteral("depot-with-a-rather-long-name.branch-office.sandbox.test (only config server)");
        CommandLineArgs args;
        args.noupdate = true;
        MainWindowController ctr(args);
        MainWindowController::setBoxAnswerer({});
        int fits = -1;
        onNextModal([&](QWidget* modal) {
            auto* combo = modal->findChild<QComboBox*>();
            QVERIFY(combo);
            fits = combo->width() >= combo->fontMetrics().horizontalAdvance(longest) ? 1 : 0;
            combo->setCurrentIndex(1);
            QTest::keyClick(modal, Qt::Key_Return);
        });
        const MsgAnswer answer =
            ctr.msgbox(QStringLiteral("ALL (every depot)\n") + longest, MsgEnum::MS_QUEST_DEPOT, nullptr);
        recordBoxes();
        QCOMPARE(fits, 1);
        QVERIFY(answer.accepted);
        QCOMPARE(answer.text, longest);
    }

    // Build and install from the buttons; the first connection meets an unknown host key,
    // which is shown with its fingerprint, accepted and stored.
    void buildAndInstallWithHostKeyQuestion() {
        const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        QFile::remove(knownHosts);
        const QString folder = project(QStringLiteral("kyt-gui-build"));
        MainWindowController ctr{CommandLineArgs()};
        MainWindow* w = ctr.ui();
        ctr.project_load(folder);
        QVERIFY(ctr.activeProject());
        QVERIFY(!w->btnInstall->isEnabled());

        bool disabledWhileRunning = false;
        connect(&ctr, &BaseController::processingStarted, this,
                [&] { disabledWhileRunning = !w->isEnabled() && !w->splash->isHidden(); });
        QString fingerprint;
        QString host;
        onNextModal([&](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("HostKeyDialog"));
            fingerprint = modal->findChild<QLabel*>(QStringLiteral("lblFingerprint"))->text();
            host = modal->findChild<QLabel*>(QStringLiteral("lblHost"))->text();
            modal->findChild<QPushButton*>(QStringLiteral("btnAccept"))->click();
        });
        QTest::mouseClick(w->btnBuild, Qt::LeftButton);
        QVERIFY(shown(QStringLiteral("Start packeting process?")));
        QVERIFY2(fingerprint.startsWith(QLatin1String("SHA256:")), qPrintable(fingerprint));
        QVERIFY(!host.isEmpty());
        QVERIFY(disabledWhileRunning);
        QVERIFY(w->isEnabled());
        QVERIFY(w->splash->isHidden());
        QVERIFY2(w->Kyt_statBar->currentMessage().endsWith(
                     QStringLiteral("] Build: Action completed successfully!")),
                 qPrintable(w->Kyt_statBar->currentMessage()));
        QCOMPARE(EXITCODE, int(RET_OK));
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + ctr.controlData()->packagename()));
        QVERIFY(test::readFile(knownHosts).contains(QStringLiteral("ssh-")));
        // The package file is there: the install buttons are on.
        QVERIFY(w->btnInstall->isEnabled());

        // Install: the key is known now, so no question; the depot comes from the depot question.
        m_s.sb().clearCalls();
        QTest::mouseClick(w->btnInstall, Qt::LeftButton);
        QVERIFY2(w->Kyt_statBar->currentMessage().endsWith(
                     QStringLiteral("] Installation: Action completed successfully!")),
                 qPrintable(w->Kyt_statBar->currentMessage()));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!m_s.sb().calls(QStringLiteral("vesk-package-manager")).isEmpty());
    }

    // A rejected key ends the job with the connection error and stores nothing.
    void rejectedHostKeyStoresNothing() {
        const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        QFile::remove(knownHosts);
        const QString folder = project(QStringLiteral("kyt-gui-reject"));
        MainWindowController ctr{CommandLineArgs()};
        ctr.project_load(folder);
        onNextModal(
            [](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("btnReject"))->click(); });
        QTest::mouseClick(ctr.ui()->btnBuild, Qt::LeftButton);
        QVERIFY(EXITCODE != RET_OK);
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + ctr.controlData()->packagename()));
        QVERIFY(!test::readFile(knownHosts).contains(QStringLiteral("ssh-")));
        QVERIFY(ctr.ui()->isEnabled());
    }

    // Import: the package file built on the server is imported into the development folder,
    // extracted there with rights set, and opened. On Linux the development folder is the
    // server's own path, so this runs with the server as this machine (the local shell), the
    // test thread inside the sandbox.
    void importOpensPackage() {
        const QString id = QStringLiteral("kyt-gui-import");
        project(id);
        m_s.setMode(true);
        m_s.sb().clearCalls();
        bool rightsSet = false;
        {
            test::JobSandbox::Inside inside(m_s);
            m_s.cfg().set_dev_dir(kWorkbench);
            m_s.cfg().set_local_share_base(kWorkbench);
            QString packagefile;
            {
                MainWindowController ctr{CommandLineArgs()};
                ctr.project_load(id);
                QVERIFY(ctr.activeProject());
                ctr.do_build();
                QCOMPARE(EXITCODE, int(RET_OK));
                packagefile =
                    kWorkbench + QLatin1Char('/') + id + QLatin1Char('/') + ctr.controlData()->packagename();
                QVERIFY(QFileInfo::exists(packagefile));
                QVERIFY(ctr.project_close(false));
            }
            const QString target = kWorkbench + QStringLiteral("/imported");
            QVERIFY(QDir().mkpath(target));
            m_s.cfg().set_dev_dir(target);

            MainWindowController ctr{CommandLineArgs()};
            QVERIFY(ctr.startup()->isVisible());
            ctr.package_import(packagefile);
            QCOMPARE(EXITCODE, int(RET_OK));
            QVERIFY(QFileInfo::exists(target + QLatin1Char('/') + id + QStringLiteral("/VESK/control")));
            QVERIFY(ctr.activeProject());
            QCOMPARE(ctr.controlData()->id(), id);
            QCOMPARE(ctr.ui()->inpProductId->text(), id);
            QVERIFY(!ctr.startup()->isVisible());

            // A second import fails in the extraction: nothing is opened, the start dialog returns.
            QVERIFY(ctr.project_close(true));
            ctr.package_import(packagefile);
            QVERIFY(EXITCODE != RET_OK);
            QVERIFY(!ctr.activeProject());
            QVERIFY(ctr.startup()->isVisible());
            rightsSet = true;
        }
        m_s.setMode(false);
        QVERIFY(rightsSet);
        bool importedRights = false;
        for (const QJsonValue& call : m_s.sb().calls(QStringLiteral("vesk-set-rights")))
            importedRights |= call.toObject().value(QStringLiteral("args")).toArray().last().toString() ==
                              kWorkbench + QStringLiteral("/imported/") + id;
        QVERIFY(importedRights);
    }
};

QTEST_MAIN(TestMainWindowSandbox)
#include "tst_mainwindow_sandbox.moc"
