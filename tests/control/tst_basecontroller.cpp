/*
 * Qt Test cases for the controller's load, save, build, depot and changelog steps, run through
 * ScriptedController. That controller records each shown message as a (type, text) pair in
 * `messages` and answers questions from the queued `answers` list. Before each test, `init` makes
 * a fresh home with its own config and a "testpak" project copied from the example control file.
 * The tests then check the global EXITCODE, the processing signals through QSignalSpy, and the
 * bytes left on disk. Window arguments make the controller ask questions, while console arguments
 * make it use fixed answers.
 */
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

// Needed so that buildDecisions_data can declare a column of this type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Default arguments: the controller runs as with a window, so it asks its questions through
// msgbox.
CommandLineArgs windowArgs() {
    return CommandLineArgs();
}
// Console run, optionally with a build mode such as "rebuild", "add" or "cancel".
CommandLineArgs consoleArgs(const std::optional<QString>& buildMode = std::nullopt) {
    CommandLineArgs a;
    a.nogui = true;
    a.build_mode = buildMode;
    return a;
}
// Creates the parent folders first, so a file can be written into a project or folder that does
// not exist yet.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
// Returns an empty array when the file cannot be opened, so a comparison with the expected bytes
// fails instead of throwing.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The text of the first message of that type that starts with the given text; null if none.
QString shownStarting(const ScriptedController& c, MsgEnum typ, const QString& start) {
    // Messages are kept in the order shown, so the earliest match wins.
    for (const auto& m : c.messages)
        if (m.first == typ && m.second.startsWith(start))
            return m.second;
    return QString();
}
// Records what a comment question offered as its preset text.
class PresetRecorder : public ScriptedController {
public:
    using ScriptedController::ScriptedController;
    // Records the preset only for comment questions, then hands on to the scripted answer, so the
    // queued answers still drive the dialog.
    MsgAnswer msgbox(const QString& msgtext, MsgEnum typ, QObject* parent, const QString& preload) override {
        if (typ == MsgEnum::MS_QUEST_PHRASE)
            presets << preload;
        return ScriptedController::msgbox(msgtext, typ, parent, preload);
    }
    QStringList presets;
};
} // namespace

// Each slot runs between init and cleanup, so no test sees another's files, config or exit code.
class TestBaseController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
    QString m_project;

private slots:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        // Drops the shared config, so the new handler reads this home's ini and not one left from
        // an earlier test.
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        // Nothing listens here: any job that gets as far as connecting fails quickly.
        m_cfg->set_vesk_server(QStringLiteral("name.invalid"));
        // The development folder is the home, so a relative name like "testpak" resolves to
        // m_project.
        m_cfg->set_dev_dir(m_home->path());
        // The maintainer and mail given here show up in changelog trailers (see
        // createBackendNamesProduct).
        m_cfg->set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_cfg->set_mailaddress(QStringLiteral("pat@example.lan"));
        // EXITCODE is process-wide; it is reset so that each test starts from RET_OK.
        EXITCODE = RET_OK;
        m_project = m_home->path() + QStringLiteral("/testpak");
        writeFile(m_project + QStringLiteral("/VESK/control"),
                  test::readFile(test::testData(QStringLiteral("model/example_control"))).toUtf8());
        QDir().mkpath(m_project + QStringLiteral("/CLIENT_DATA"));
    }
    // The config handler is released before the home folder that holds its ini is removed.
    void cleanup() {
        m_cfg.reset();
        m_home.reset();
        EXITCODE = RET_OK;
    }

    void createBackendNamesProduct() {
        ScriptedController c(windowArgs());
        const QString folder = m_home->path() + QStringLiteral("/My Product");
        // The space in "My Product" becomes an underscore in both id and name: "My_Product".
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
        // A plain file stands where the parent folder would be, so the project folder below it
        // cannot be created.
        writeFile(m_home->path() + QStringLiteral("/blocker"), "x");
        QVERIFY_EXCEPTION_THROWN(c.create_backend(m_home->path() + QStringLiteral("/blocker/pak")),
                                 std::exception);
        QVERIFY(c.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be created!")));
        // After the failure the controller is back to the default new product.
        QCOMPARE(c.controlData()->id(), QStringLiteral("new_product"));
    }

    void loadBackend() {
        ScriptedController c(consoleArgs());
        // The relative name is resolved below dev_dir, the home.
        c.load_backend(QStringLiteral("testpak")); // relative: below dev_dir
        QCOMPARE(c.dataLoadedFlag(), std::optional<bool>(true));
        QCOMPARE(c.controlData()->id(), QStringLiteral("testpak"));
        QVERIFY(c.shown(MsgEnum::MS_STAT, QStringLiteral("Project loaded successfully!")));

        ScriptedController missing(consoleArgs());
        // A missing control file sets RET_EOPEN, and the message names the path of the file it
        // tried.
        missing.load_backend(m_home->path() + QStringLiteral("/nothing-here"));
        QCOMPARE(missing.dataLoadedFlag(), std::optional<bool>(false));
        QCOMPARE(EXITCODE, RET_EOPEN);
        const QString shown =
            shownStarting(missing, MsgEnum::MS_ERR, QStringLiteral("Project could not be loaded!"));
        QVERIFY2(shown.contains(m_home->path() + QStringLiteral("/nothing-here/VESK/control: ")),
                 qPrintable(shown));
    }

    // A control file the reader refuses is a load error like a missing one: exit code 10, the
    // file, line and reason told, and no half-read package left that a save could write out.
    void refusedControlFileIsALoadError_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        // Each row gives a text to replace in the example file, its replacement, and the reason
        // the error must end with.
        QTest::newRow("product type") << "type: localboot"
                                      << "type: server"
                                      << "type must be netboot or localboot (line 7: type: server)";
        QTest::newRow("priority word")
            << "priority: 0"
            << "priority: high"
            << "priority must be integer between -100 and 100 (line 13: priority: high)";
        QTest::newRow("multivalue word")
            << "multivalue: False"
            << "multivalue: yes"
            << "Multivalue must be True or False: yes (line 33: multivalue: yes)";
        QTest::newRow("empty id") << "id: testpak"
                                  << "id: "
                                  << "id cannot be empty (line 8: id:)";
        QTest::newRow("values not JSON")
            << "values: [\"de\", \"en\"]"
            << "values: [de, en]"
            << "Values must be a JSON list of texts: [de, en] (line 36: values: [de, en])";
        // Empty texts mean the whole file is cleared.
        QTest::newRow("empty file") << QString() << QString() << "The control file is empty.";
    }
    void refusedControlFileIsALoadError() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        const QString file = m_project + QStringLiteral("/VESK/control");
        QString text = test::readFile(file);
        if (from.isEmpty())
            text.clear();
        else
            text.replace(from, to);
        writeFile(file, text.toUtf8());
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak"));
        QCOMPARE(EXITCODE, RET_EOPEN);
        QCOMPARE(c.dataLoadedFlag(), std::optional<bool>(false));
        const QString shown =
            shownStarting(c, MsgEnum::MS_ERR, QStringLiteral("Project could not be loaded!"));
        // The message ends with the file, ": " and the reason escaped as HTML.
        QVERIFY2(shown.endsWith(file + QStringLiteral(": ") + reason.toHtmlEscaped()), qPrintable(shown));
        // The refused load leaves the controller on the empty default product, with no folder to
        // save into.
        QCOMPARE(c.controlData()->id(), QStringLiteral("new_product"));
        QCOMPARE(c.controlData()->projectfolder(), QString());

        // Nothing is written over the package by a save that follows.
        c.save_backend();
        // The save after the refused load leaves the file byte for byte as written.
        QCOMPARE(readBytes(file), text.toUtf8());
    }

    // A changelog that refuses the save's entry (an entry of another status in the text) is a
    // failed save: the reason is told, nothing is written, the typed comment is offered again.
    void refusedChangelogEntryIsASaveError() {
        // With this setting each save asks for a comment first.
        m_cfg->set_chlog_on_save(QStringLiteral("True"));
        const QString file = m_project + QStringLiteral("/VESK/control");
        QString text = test::readFile(file);
        // Changing the entry's status to unstable is what makes the changelog refuse the save's
        // new entry.
        text.replace(QStringLiteral("testpak (1.0-1) stable;"), QStringLiteral("testpak (1.0-1) unstable;"));
        writeFile(file, text.toUtf8());
        PresetRecorder c(windowArgs());
        c.load_backend(QStringLiteral("testpak"));
        // One answer: a comment typed and accepted.
        c.answers = {MsgAnswer::input(QStringLiteral("fixed the icon"), true)};
        c.save_backend();
        QCOMPARE(c.dataSavedFlag(), std::optional<bool>(false));
        QCOMPARE(EXITCODE, RET_BSAVE);
        const QString shown =
            shownStarting(c, MsgEnum::MS_ERR, QStringLiteral("Project could not be saved successfully!"));
        QVERIFY2(shown.contains(QStringLiteral("Status must be testing or stable: unstable")),
                 qPrintable(shown));
        QCOMPARE(readBytes(file), text.toUtf8());
        // Only "control" remains in VESK, so the failed save left no backup or temporary file
        // behind.
        QCOMPARE(QDir(m_project + QStringLiteral("/VESK")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"control"});
        QVERIFY(!c.controlData()->changelog().contains(QStringLiteral("fixed the icon")));
        c.answers = {MsgAnswer::input(QStringLiteral("again"), true)};
        c.save_backend();
        // The first question offered an empty preset; the one after the failure offered the
        // refused comment again.
        QCOMPARE(c.presets, (QStringList{QString(), QStringLiteral("fixed the icon")}));

        // The same for the build comment: no build runs.
        EXITCODE = RET_OK;
        m_cfg->set_chlog_on_save(QStringLiteral("False"));
        m_cfg->set_chlog_on_build(QStringLiteral("True"));
        // A console rebuild with a build comment: the save for that comment fails, so no job
        // signal may follow.
        ScriptedController console(consoleArgs(QStringLiteral("rebuild")));
        console.load_backend(QStringLiteral("testpak"));
        QSignalSpy started(&console, &BaseController::processingStarted);
        console.do_build();
        QCOMPARE(EXITCODE, RET_BSAVE);
        QCOMPARE(started.count(), 0);
        QCOMPARE(readBytes(file), text.toUtf8());
    }

    void saveCommentIsAskedUntilGiven() {
        m_cfg->set_chlog_on_save(QStringLiteral("True"));
        ScriptedController c(windowArgs());
        c.load_backend(QStringLiteral("testpak"));
        // An empty accepted comment and a cancelled one are both asked again; only the third
        // answer ends the question, which the empty queue confirms.
        c.answers = {MsgAnswer::input(QString(), true), MsgAnswer::input(QStringLiteral("typed"), false),
                     MsgAnswer::input(QStringLiteral("fixed the icon"), true)};
        c.save_backend();
        QVERIFY(c.answers.isEmpty());
        QVERIFY(c.controlData()->changelog().contains(QStringLiteral(" * SAVE COMMENT: fixed the icon")));

        // On the console no question is asked; a fixed text becomes the save comment.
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
        // The folder does not exist, so writing the control file fails.
        c.controlData()->set_projectfolder(m_home->path() + QStringLiteral("/gone/away"));
        c.save_backend();
        QCOMPARE(EXITCODE, RET_BSAVE);
        QVERIFY(c.shown(MsgEnum::MS_ERR, QStringLiteral("Project could not be saved successfully!")));
    }

    void buildDecisions_data() {
        // A missing mode means a window run with a build question. An answer of -1 queues no
        // answer, and an exit code of -1 means a build job is expected to run.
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
        // An upper-case mode is accepted like the lower-case one, and the package version changes
        // to the given value.
        QTest::newRow("ADD any case") << std::optional<QString>(QStringLiteral("ADD")) << -1 << -1 << true
                                      << QStringLiteral("1.corr1corr");
    }
    void buildDecisions() {
        QFETCH(std::optional<QString>, mode);
        QFETCH(int, answer);
        QFETCH(int, exitcode);
        QFETCH(bool, fileKept);
        QFETCH(QString, packageversion);
        // With a mode, a console build uses it; without one, a window build asks which way to go.
        ScriptedController c(mode ? consoleArgs(mode) : windowArgs());
        c.load_backend(QStringLiteral("testpak"));
        const QString existing = c.controlData()->local_package_path();
        writeFile(existing, "old package");
        if (answer >= 0)
            c.answers = {MsgAnswer::choose(answer)};
        QSignalSpy started(&c, &BaseController::processingStarted);
        c.do_build();
        // The rebuild deletes the old package; cancel and add keep it.
        QCOMPARE(QFile::exists(existing), fileKept);
        QCOMPARE(c.controlData()->packageversion(), packageversion);
        if (exitcode >= 0) {
            QCOMPARE(EXITCODE, exitcode);
            QCOMPARE(started.count(), 0); // no job ran
        } else {
            QCOMPARE(started.count(), 1); // the build job ran (and failed: no server here)
            QVERIFY(EXITCODE != RET_BCANCEL);
        }
        // A changed version must already be saved in the control file when the build starts.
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
        // Either the save of the new version or the save of the build comment is the one that
        // fails.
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
        // Read and execute for everyone. The home stays writable by its owner, while the project
        // folder becomes read-only, so the package file in it cannot be deleted.
        const auto rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                        QFile::ReadGroup | QFile::ExeGroup;
        QVERIFY(QFile::setPermissions(m_home->path(), rx | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(m_project, rx));
        // Done in a child process, so dropping privileges does not affect the rest of the test
        // run.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Exit code 100 means the switch to nobody failed.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(100);
            QSignalSpy started(&c, &BaseController::processingStarted);
            c.do_build();
            const bool told = c.shown(MsgEnum::MS_ERR, QStringLiteral("Could not delete old package!"));
            ::_exit(started.count() == 0 && told ? EXITCODE : 101);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Write permission is given back so that cleanup can remove the temporary home.
        QFile::setPermissions(m_project, rx | QFile::WriteOwner);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(RET_BFILEDEL));
        QVERIFY(QFile::exists(existing));
    }

    void buildCommentFromCommandLine() {
        // A console build with build comments on writes a fixed automatic entry instead of asking.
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
        // A value no step sets, so an unchanged EXITCODE shows the cancel left it alone.
        EXITCODE = 42;
        JobOptions o;
        // An empty depot is taken as a cancelled depot choice: an empty result and no job.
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
        // No package was built, so the install job fails: one processingEnded with false, and
        // RET_PINSTALL.
        c.do_install(QString());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(status.first().first().toString(), QStringLiteral("Installation running..."));
        QCOMPARE(EXITCODE, RET_PINSTALL); // the package file was never built
        const auto last = c.messages.last();
        // The result names the finished job, not the running one.
        QVERIFY2(last.second.startsWith(QStringLiteral("Installation: ")), qPrintable(last.second));
        QVERIFY2(!last.second.contains(QStringLiteral("running")), qPrintable(last.second));
    }

    void queryDepotOrder() {
        m_cfg->set_use_depot_funcs(QStringLiteral("True"));
        // QMap keeps its keys in order, so depot-a is listed before depot-b.
        m_cfg->set_depotcache(QMap<QString, QString>{{"depot-b", "Bee"}, {"depot-a", "Ay"}});
        ScriptedController c(windowArgs());
        // The answer is the shown line; only the depot id before the space is returned.
        c.answers = {MsgAnswer::input(QStringLiteral("depot-a (Ay)"), true)};
        QCOMPARE(c.query_depot(), std::optional<QString>(QStringLiteral("depot-a")));
        QVERIFY(c.messages.first().first == MsgEnum::MS_QUEST_DEPOT);
        QCOMPARE(c.messages.first().second,
                 QStringLiteral("NO_REPO (only config server - no repository usage)\n"
                                "ALL (vesk-package-manager commands only: -d ALL)\n"
                                "depot-a (Ay)\ndepot-b (Bee)"));
        c.answers = {MsgAnswer::input(QString(), false)};
        // With the third argument false, the NO_REPO and ALL lines are left out; the cancelled
        // answer gives no depot and an info message.
        QCOMPARE(c.query_depot(false, nullptr, false), std::optional<QString>());
        QVERIFY(c.messages.contains(
            qMakePair(MsgEnum::MS_QUEST_DEPOT, QStringLiteral("depot-a (Ay)\ndepot-b (Bee)"))));
        QVERIFY(c.shown(MsgEnum::MS_INFO, QStringLiteral("Processing canceled!")));

        m_cfg->set_use_depot_funcs(QStringLiteral("False"));
        c.answers = {MsgAnswer::input(QStringLiteral("whatever"), true)};
        // With depot functions off, no question is used and the configured server is returned.
        QCOMPARE(c.query_depot(), std::optional<QString>(QStringLiteral("name.invalid")));
    }

    void entryWithOtherBlockMarker() {
        // The configured marker replaces "urgency=" in the header of the new entry.
        m_cfg->set_chlog_block_marker(QStringLiteral("priority="));
        ScriptedController c(consoleArgs());
        c.load_backend(QStringLiteral("testpak"));
        c.add_changelog_entry(QStringLiteral(" * changed"));
        QVERIFY(
            c.controlData()->changelog().startsWith(QStringLiteral("testpak (1.0-1) stable; priority=low")));
    }

    void setupBeforeDependency() {
        ScriptedController c(windowArgs());
        // On a fresh controller with default data, exactly one dependency is added.
        c.add_setup_before_dependency(QStringLiteral("javavm"));
        const auto deps = c.controlData()->dependencies();
        QCOMPARE(deps.size(), 1);
    }
};

// Runs the tests with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(TestBaseController)
#include "tst_basecontroller.moc"
