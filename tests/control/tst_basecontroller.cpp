#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "scriptedcontroller.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace kyt;
using kyt::test::ScriptedController;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
CommandLineArgs windowArgs() {
    return CommandLineArgs();
}
CommandLineArgs consoleArgs(const std::optional<QString>& buildMode = std::nullopt) {
    CommandLineArgs a;
    a.nogui = true;
    a.build_mode = buildMode;
    return a;
}
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

class TestBaseController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
    QString m_project;

private slots:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        // Nothing listens here: any job that gets as far as connecting fails quickly.
        m_cfg->set_vesk_server(QStringLiteral("name.invalid"));
        m_cfg->set_dev_dir(m_home->path());
        m_cfg->set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_cfg->set_mailaddress(QStringLiteral("pat@example.lan"));
        EXITCODE = RET_OK;
        m_project = m_home->path() + QStringLiteral("/testpak");
        writeFile(m_project + QStringLiteral("/VESK/control"),
                  test::readFile(test::testData(QStringLiteral("model/example_control"))).toUtf8());
        QDir().mkpath(m_project + QStringLiteral("/CLIENT_DATA"));
    }
    void cleanup() {
        m_cfg.reset();
        m_home.reset();
        EXITCODE = RET_OK;
    }

    void createBackendNamesProduct() {
        ScriptedController c(windowArgs());
        const QString folder = m_home->path() + QStringLiteral("/My Product");
        c.create_backend(folder);
        QVERIFY(QFileInfo(folder + QStringLiteral("/VESK")).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("/CLIENT_DATA")).isDir());
        QCOMPARE(c.controlData()->id(), QStringLiteral("My_Product"));
        QCOMPARE(c.controlData()->name(), QStringLiteral("My_Product"));
        const QString control = test::readFile(folder + QStringLiteral("/VESK/control"));
        QVERIFY(control.contains(QStringLiteral("Project created with vesk Crate Forge 8.5.0")));
        QVERIFY(control.contains(QStringLiteral(" -- Pat Packager <pat@example.lan>  ")));
        QVERIFY(c.shown(MsgEnum::MS_INFO, QStringLiteral("Project saved successfully!")));
        QCOMPARE(EXITCODE, RET_OK);
    }

    void createBackendFailureResetsAndRethrows() {
        ScriptedController c(windowArgs());
        writeFile(m_home->path() + QStringLiteral("/blocker"), "x");
        QVERIFY_EXCEPTION_THROWN(c.create_backend(m_home->path() + QStringLiteral("/blocker/pak")),
                                 std::exception);
        QVERIFY(c.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be created!")));
        QCOMPARE(c.controlData()->id(), QStringLiteral("new_product"));
    }

    void loadBackend() {
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak")); // relative: below dev_dir
        QCOMPARE(c.dataLoadedFlag(), std::optional<bool>(true));
        QCOMPARE(c.controlData()->id(), QStringLiteral("testpak"));
        QVERIFY(c.shown(MsgEnum::MS_STAT, QStringLiteral("Project loaded successfully!")));

        ScriptedController missing(consoleArgs());
        missing.load_backend(m_home->path() + QStringLiteral("/nothing-here"));
        QCOMPARE(missing.dataLoadedFlag(), std::optional<bool>(false));
        QCOMPARE(EXITCODE, RET_EOPEN);
        QVERIFY(missing.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be loaded!")));
    }

    void rejectedValueNamesTheFile() {
        QString text = test::readFile(m_project + QStringLiteral("/VESK/control"));
        text.replace(QStringLiteral("type: localboot"), QStringLiteral("type: server"));
        writeFile(m_project + QStringLiteral("/VESK/control"), text.toUtf8());
        ScriptedController c(consoleArgs());
        try {
            c.load_backend(QStringLiteral("testpak"));
            QFAIL("a rejected value must reach the caller");
        } catch (const ValidationError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("type must be netboot or localboot")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(m_project + QStringLiteral("/VESK/control")),
                     qPrintable(e.message()));
        }
    }

    void saveCommentIsAskedUntilGiven() {
        m_cfg->set_chlog_on_save(QStringLiteral("True"));
        ScriptedController c(windowArgs());
        c.load_backend(QStringLiteral("testpak"));
        c.answers = {MsgAnswer::input(QString(), true), MsgAnswer::input(QStringLiteral("typed"), false),
                     MsgAnswer::input(QStringLiteral("fixed the icon"), true)};
        c.save_backend();
        QVERIFY(c.answers.isEmpty());
        QVERIFY(c.controlData()->changelog().contains(QStringLiteral(" * SAVE COMMENT: fixed the icon")));

        ScriptedController console(consoleArgs());
        console.load_backend(QStringLiteral("testpak"));
        console.save_backend();
        QVERIFY(console.controlData()->changelog().contains(
            QStringLiteral(" * SAVE COMMENT: Auto-save project from command line")));
        QVERIFY(!console.shown(MsgEnum::MS_QUEST_PHRASE, QStringLiteral("Please enter a short comment:")));
    }

    void saveFailure() {
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak"));
        c.controlData()->set_projectfolder(m_home->path() + QStringLiteral("/gone/away"));
        c.save_backend();
        QCOMPARE(EXITCODE, RET_BSAVE);
        QVERIFY(c.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be saved successfully!")));
    }

    void buildDecisions_data() {
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitcode");
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<QString>("packageversion");
        QTest::newRow("cancel option") << std::optional<QString>(QStringLiteral("cancel")) << -1
                                       << int(RET_BCANCEL) << true << QStringLiteral("1");
        QTest::newRow("question cancel")
            << std::optional<QString>() << 0 << int(RET_BCANCEL) << true << QStringLiteral("1");
        QTest::newRow("question rebuild")
            << std::optional<QString>() << 1 << -1 << false << QStringLiteral("1");
        QTest::newRow("ADD any case") << std::optional<QString>(QStringLiteral("ADD")) << -1 << -1 << true
                                      << QStringLiteral("1.corr1corr");
    }
    void buildDecisions() {
        QFETCH(std::optional<QString>, mode);
        QFETCH(int, answer);
        QFETCH(int, exitcode);
        QFETCH(bool, fileKept);
        QFETCH(QString, packageversion);
        ScriptedController c(mode ? consoleArgs(mode) : windowArgs());
        c.load_backend(QStringLiteral("testpak"));
        const QString existing = c.controlData()->local_package_path();
        writeFile(existing, "old package");
        if (answer >= 0)
            c.answers = {MsgAnswer::choose(answer)};
        QSignalSpy started(&c, &BaseController::processingStarted);
        c.do_build();
        QCOMPARE(QFile::exists(existing), fileKept);
        QCOMPARE(c.controlData()->packageversion(), packageversion);
        if (exitcode >= 0) {
            QCOMPARE(EXITCODE, exitcode);
            QCOMPARE(started.count(), 0); // no job ran
        } else {
            QCOMPARE(started.count(), 1); // the build job ran (and failed: no server here)
            QVERIFY(EXITCODE != RET_BCANCEL);
        }
        if (packageversion != QLatin1String("1"))
            QVERIFY(test::readFile(m_project + QStringLiteral("/VESK/control"))
                        .contains(QStringLiteral("\nversion: ") + packageversion + '\n'));
        if (!mode)
            QVERIFY(c.messages.first().first == MsgEnum::MS_STAT); // load message, then the build question
    }

    // Saves before the build (new package version, build comment) that fail stop it.
    void buildStopsWhenSaveFails_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("comment");
        QTest::newRow("add version") << QStringLiteral("add") << false;
        QTest::newRow("build comment") << QStringLiteral("rebuild") << true;
    }
    void buildStopsWhenSaveFails() {
        QFETCH(QString, mode);
        QFETCH(bool, comment);
        m_cfg->set_chlog_on_build(comment ? QStringLiteral("True") : QStringLiteral("False"));
        ScriptedController c(consoleArgs(mode));
        c.load_backend(QStringLiteral("testpak"));
        writeFile(c.controlData()->local_package_path(), "old package");
        // The control file cannot be written: a file stands in the place of its folder.
        QVERIFY(QDir(m_project + QStringLiteral("/VESK")).removeRecursively());
        writeFile(m_project + QStringLiteral("/VESK"), "not a folder");
        QSignalSpy started(&c, &BaseController::processingStarted);
        c.do_build();
        QCOMPARE(EXITCODE, int(RET_BSAVE));
        QCOMPARE(started.count(), 0);
        QVERIFY(c.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be saved successfully!")));
    }

    // An old package file that cannot be deleted: no build, exit code 21. Root may delete
    // anything, so the build runs as nobody in a child process, in a folder it may list
    // but not change.
    void oldPackageCannotBeDeleted() {
        ScriptedController c(consoleArgs(QStringLiteral("rebuild")));
        c.load_backend(QStringLiteral("testpak"));
        const QString existing = c.controlData()->local_package_path();
        writeFile(existing, "old package");
        const auto rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                        QFile::ReadGroup | QFile::ExeGroup;
        QVERIFY(QFile::setPermissions(m_home->path(), rx | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(m_project, rx));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(100);
            QSignalSpy started(&c, &BaseController::processingStarted);
            c.do_build();
            const bool told = c.shown(MsgEnum::MS_ERR, QStringLiteral("Could not delete old package!"));
            ::_exit(started.count() == 0 && told ? EXITCODE : 101);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QFile::setPermissions(m_project, rx | QFile::WriteOwner);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(RET_BFILEDEL));
        QVERIFY(QFile::exists(existing));
    }

    void buildCommentFromCommandLine() {
        m_cfg->set_chlog_on_build(QStringLiteral("True"));
        ScriptedController c(consoleArgs(QStringLiteral("rebuild")));
        c.load_backend(QStringLiteral("testpak"));
        c.do_build();
        QVERIFY(test::readFile(m_project + QStringLiteral("/VESK/control"))
                    .contains(QStringLiteral(
                        " * BUILD COMMENT: Automatic entry: command line building initiated")));
    }

    void cancelledDepotRunsNoJob() {
        ScriptedController c(consoleArgs());
        QSignalSpy started(&c, &BaseController::processingStarted);
        EXITCODE = 42;
        JobOptions o;
        o.depot = std::optional<QString>();
        const JobData data = c._do(OpEnum::DO_INSTALL, QStringLiteral("Installation running..."), o);
        QVERIFY(std::holds_alternative<EmptyList>(data));
        QCOMPARE(started.count(), 0);
        QCOMPARE(EXITCODE, 42);
        QVERIFY(c.shown(MsgEnum::MS_ALWAYS, QStringLiteral("Processing canceled!")));
    }

    void failedJobMessage() {
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak"));
        QSignalSpy ended(&c, &BaseController::processingEnded);
        QSignalSpy status(&c, &BaseController::msgSend);
        c.do_install(QString());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(status.first().first().toString(), QStringLiteral("Installation running..."));
        QCOMPARE(EXITCODE, RET_PINSTALL); // the package file was never built
        const auto last = c.messages.last();
        QVERIFY2(last.second.startsWith(QStringLiteral("Installation running: ")), qPrintable(last.second));
    }

    void queryDepotOrder() {
        m_cfg->set_use_depot_funcs(QStringLiteral("True"));
        m_cfg->set_depotcache(QMap<QString, QString>{{"depot-b", "Bee"}, {"depot-a", "Ay"}});
        ScriptedController c(windowArgs());
        c.answers = {MsgAnswer::input(QStringLiteral("depot-a (Ay)"), true)};
        QCOMPARE(c.query_depot(), std::optional<QString>(QStringLiteral("depot-a")));
        QVERIFY(c.messages.first().first == MsgEnum::MS_QUEST_DEPOT);
        QCOMPARE(c.messages.first().second,
                 QStringLiteral("NO_REPO (only config server - no repository usage)\n"
                                "ALL (vesk-package-manager commands only: -d ALL)\n"
                                "depot-a (Ay)\ndepot-b (Bee)"));
        c.answers = {MsgAnswer::input(QString(), false)};
        QCOMPARE(c.query_depot(false, nullptr, false), std::optional<QString>());
        QVERIFY(c.messages.contains(
            qMakePair(MsgEnum::MS_QUEST_DEPOT, QStringLiteral("depot-a (Ay)\ndepot-b (Bee)"))));
        QVERIFY(c.shown(MsgEnum::MS_INFO, QStringLiteral("Processing canceled!")));

        m_cfg->set_use_depot_funcs(QStringLiteral("False"));
        c.answers = {MsgAnswer::input(QStringLiteral("whatever"), true)};
        QCOMPARE(c.query_depot(), std::optional<QString>(QStringLiteral("name.invalid")));
    }

    void entryWithOtherBlockMarker() {
        m_cfg->set_chlog_block_marker(QStringLiteral("priority="));
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak"));
        c.add_changelog_entry(QStringLiteral(" * changed"));
        QVERIFY(
            c.controlData()->changelog().startsWith(QStringLiteral("testpak (1.0-1) stable; priority=low")));
    }

    void setupBeforeDependency() {
        ScriptedController c(windowArgs());
        c.add_setup_before_dependency(QStringLiteral("javavm"));
        const auto deps = c.controlData()->dependencies();
        QCOMPARE(deps.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBaseController)
#include "tst_basecontroller.moc"
