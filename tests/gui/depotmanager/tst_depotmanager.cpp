// The depot manager window against the simulated vesk server: real depot and repository
// listings over SSH, actions on the active side, questions answered through the msgbox seam.
// Every depot name of the sandbox resolves to the sandbox; the names the jobs asked for
// show on which depot each job ran.
#include "constants.h"
#include "depotmanager/depotmanagerdialog.h"
#include "depotmanager/reportselectordialog.h"
#include "jobsandbox.h"
#include "splash.h"
#include "standinhost.h"

#include "htmlview.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kyt;

// Registering the answer type lets QList<MsgAnswer> serve as a data column in
// shutdownPromptsCancelled_data.
Q_DECLARE_METATYPE(kyt::MsgAnswer)

namespace {
const QString kRepo = QStringLiteral("/var/lib/vesk/repository");
// All three depot names end in ".sandbox.test", so the resolve seam maps each to the one sandbox
// host. North and south therefore share a single repository directory, kRepo.
const QString kNorth = QStringLiteral("depot-north.sandbox.test");
const QString kSouth = QStringLiteral("depot-south.sandbox.test");
const QString kConfig = QStringLiteral("vesk-config.sandbox.test");
// The text the checksum column shows for a package without a .md5 file. The double space is part
// of it and is compared exactly.
const QString kNoMd5 = QStringLiteral("Error  / MD5 file unaccessible");
} // namespace

// The private slots run in declaration order against one sandbox, one host and one dialog. Each
// test starts from the choosers, side modes and compare state the previous test left. For example,
// otherDepotRefetches relies on the right side still showing repository content after
// repositoryAgainstDepot, so reordering or running a single test changes the outcome.
class TestDepotManager : public QObject {
    Q_OBJECT

    test::JobSandbox m_env;
    std::unique_ptr<test::StandInHost> m_host;
    DepotManagerComponent* m_dm = nullptr;
    DepotManagerDialog* m_window = nullptr;
    // Filled only by the resolve seam. Tests clear it right before an action and then check it
    // with ranOn.
    QStringList m_resolved; // server names the jobs connected to, in order

    sim::SandboxFixture& sb() { return m_env.sb(); }
    DepotManagerDialog* dlg() { return m_window; }

    // QVERIFY2 returns from this helper only. A failed command marks the test failed, but the
    // calling slot goes on to its next line.
    void rootShell(const QString& command) {
        const sim::SandboxRun r = sb().shell(command);
        QVERIFY2(r.ok(), qPrintable(command + QStringLiteral(": ") + r.errText()));
    }

    // Must be installed before any job runs, which initTestCase ensures. Every name ending in
    // ".sandbox.test" is logged and answered with the sandbox address. Any other name gets no
    // address from the seam.
    void useSeams() {
        VeskProcessing::NetworkSeams s;
        const QString host = sb().host();
        s.resolve = [this, host](const QString& name) -> std::optional<QString> {
            if (!name.endsWith(QLatin1String(".sandbox.test")))
                return std::nullopt;
            // Only sandbox names are logged, so m_resolved lists just the depots the jobs asked
            // for.
            m_resolved << name;
            return host;
        };
        // An address from the range reserved for documentation, fixed for every job.
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        s.loopbackIsLocal = false;
        VeskProcessing::setNetworkSeams(s);
    }

    // Items read "name (description)", for example "depot-north.sandbox.test (Depot North)".
    // Matching the name followed by " (" keeps a name from matching a longer name that starts with
    // it. setCurrentIndex emits a change only when the index differs, so picking the depot already
    // shown triggers no reload.
    void choose(const QString& side, const QString& depot) {
        QComboBox* combo = dlg()->combo_of(side);
        const int i = combo->findText(depot + QStringLiteral(" ("), Qt::MatchStartsWith);
        QVERIFY2(i >= 0, qPrintable(depot));
        combo->setCurrentIndex(i);
    }

    // Exact match on the display text of column 0, first hit wins, -1 when no row matches. It is a
    // linear scan on each call.
    static int rowOf(const QStandardItemModel* model, const QString& id) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == id)
                return r;
        }
        return -1;
    }

    // A click on the row: the side becomes active and the row selected.
    void clickRow(const QString& side, const QString& id) {
        QTableView* table = dlg()->table_of(side);
        // The tables are expected to carry QStandardItemModel models, as the component's
        // model_left and model_right are used the same way elsewhere.
        const int r = rowOf(static_cast<QStandardItemModel*>(table->model()), id);
        QVERIFY2(r >= 0, qPrintable(id));
        // Scrolling first keeps the row's visual rectangle inside the viewport, so the click at
        // its centre lands on that row.
        table->scrollTo(table->model()->index(r, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(r, 0)).center());
        QCOMPARE(m_dm->_active_side, side);
    }

    // A snapshot of every cell as display text, row by row, used for whole-table comparisons with
    // QCOMPARE.
    static QList<QStringList> rows(const QStandardItemModel* model) {
        QList<QStringList> out;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            out << cells;
        }
        return out;
    }

    // What the depot table of a depot must show, from the server's own store.
    QList<QStringList> depotRows(const QString& depot) {
        QList<QStringList> out;
        for (const QJsonValue& v : sb().store().value(QStringLiteral("productOnDepots")).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("depotId")).toString() == depot)
                out << QStringList{o.value(QStringLiteral("productId")).toString(),
                                   o.value(QStringLiteral("productVersion")).toString(),
                                   o.value(QStringLiteral("packageVersion")).toString(),
                                   o.value(QStringLiteral("productType")).toString()};
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The jobs since the last clear connected to depot, and only to it.
    bool ranOn(const QString& depot) const {
        // True only when something was resolved and every entry is this depot. For example,
        // {south, south} gives true, {south, config} gives false, and an empty list gives false.
        return !m_resolved.isEmpty() && m_resolved.count(depot) == m_resolved.size();
    }

    // Counts the tool's recorded invocations on the sandbox since its last clearCalls.
    int callCount(const QString& tool) { return sb().calls(tool).size(); }

    bool red(const QStandardItemModel* model, int row) {
        // A row without a foreground role yields a default QBrush, whose colour is black, so
        // unmarked rows count as not red.
        return model->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
    }

private slots:
    // The steps run in a fixed order. Seams and depot functions are set before any job. The shared
    // static caches are cleared so the dialog loads from the server. The startup dialog is then
    // shown, which openAndSelect and refreshAndClose later check for hiding and returning.
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported();
        QString why;
        // On failure the reason the sandbox could not start is written into why and printed.
        QVERIFY2(m_env.start(sim::SandboxFixture::Options(), &why), qPrintable(why));
        useSeams();
        m_env.cfg().set_use_depot_funcs(QStringLiteral("True"));
        // These caches are static and shared between controllers. They are cleared here, in
        // cleanupTestCase and in fromMainWindow so no stale listing leaks between controllers or
        // runs.
        BaseController::productsondepotslist.reset();
        BaseController::depotlist_dict.reset();
        m_host = std::make_unique<test::StandInHost>();
        m_host->useStartDialog();
        m_dm = new DepotManagerComponent(m_host.get(), m_host.get());
        m_window = new DepotManagerDialog(m_dm, m_host->mainWindow());
        m_host->window()->show();
        m_host->startup()->come_back();
        QVERIFY(m_host->startup()->isVisible());
    }

    void cleanupTestCase() {
        // The host and its windows go first, while the sandbox they talked to still exists.
        m_host.reset();
        BaseController::productsondepotslist.reset();
        BaseController::depotlist_dict.reset();
        m_env.stop();
    }

    // Runs before every test function and every data row, so message and answer indices in each
    // test start at zero. services is not cleared here; mainWindowActions clears it itself.
    void init() {
        m_host->answers.clear();
        m_host->messages.clear();
        m_host->preloads.clear();
    }

    // Opening loads the depots and the products on them; each chooser then fills its side.
    void openAndSelect() {
        // The spy must exist before show_ so the single opening signal is caught.
        QSignalSpy opened(dlg(), &DepotManagerDialog::dialogOpened);
        dlg()->show_();
        QCOMPARE(opened.count(), 1);
        QVERIFY(dlg()->isVisible());
        QVERIFY(!m_host->startup()->isVisible());
        // The routine queries of the opening report in the status line, not in boxes.
        QVERIFY(m_host->shown(MsgEnum::MS_STAT,
                              QStringLiteral("Getting vesk depots: Action completed successfully!")));
        // No message of the opening may be an information box. Each entry is a pair of box type
        // and text.
        for (const auto& [type, text] : m_host->messages)
            QVERIFY2(type != MsgEnum::MS_INFO, qPrintable(text));
        QCOMPARE(dlg()->cmbDepotLeft->count(), 3);
        QCOMPARE(dlg()->cmbDepotLeft->itemText(0), kNorth + QStringLiteral(" (Depot North)"));
        // Nothing is preselected, so both models stay empty and the depot buttons start disabled.
        QCOMPARE(dlg()->cmbDepotLeft->currentIndex(), -1);
        QCOMPARE(dlg()->cmbDepotRight->currentIndex(), -1);
        QCOMPARE(m_dm->model_left->rowCount(), 0);
        for (QPushButton* b : {dlg()->btnFetchRepoLeft, dlg()->btnCompare, dlg()->btnInstall,
                               dlg()->btnReboot, dlg()->btnUnregister, dlg()->btnGenMD5})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(dlg()->splash()->isHidden());

        // The right side is chosen last, which makes it the active side checked below.
        choose(QStringLiteral("left"), kNorth);
        choose(QStringLiteral("right"), kSouth);
        QCOMPARE(rows(m_dm->model_left), depotRows(kNorth));
        QCOMPARE(rows(m_dm->model_right), depotRows(kSouth));
        QVERIFY(!depotRows(kNorth).isEmpty());
        // Column 3 holds product types while a side shows depot content. It switches to checksums
        // for repository content.
        QCOMPARE(m_dm->model_left->headerData(3, Qt::Horizontal).toString(), QStringLiteral("type"));
        QCOMPARE(m_dm->_active_side, QStringLiteral("right"));
        for (QPushButton* b :
             {dlg()->btnInstall, dlg()->btnUninstall, dlg()->btnUpload, dlg()->btnReboot, dlg()->btnPoweroff,
              dlg()->btnOnlineCheck, dlg()->btnUnregister, dlg()->btnCompare})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // With depot content on the active side, these three stay disabled. GenMD5 only enables
        // once repository content is shown.
        for (QPushButton* b : {dlg()->btnSetRights, dlg()->btnRunProdUpdater, dlg()->btnGenMD5})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The label reads "&Uninstall" for depot content and "&Delete" for repository content, as
        // repositoryAgainstDepot checks.
        QCOMPARE(dlg()->btnUninstall->text(), QStringLiteral("&Uninstall"));
        QCOMPARE(dlg()->btnFetchRepoRight->text(), QStringLiteral("Fetch REPO content"));
    }

    // With both sides on north, the compare view shows only differences, so both tables empty out.
    void compareSameDepot() {
        choose(QStringLiteral("right"), kNorth);
        dlg()->btnCompare->click();
        QVERIFY(m_dm->_compare);
        QCOMPARE(m_dm->model_left->rowCount(), 0);
        QCOMPARE(m_dm->model_right->rowCount(), 0);
        // The dynamic property dispState marks compare mode green; leaving compare mode clears it
        // to an empty string.
        QCOMPARE(dlg()->btnCompare->property("dispState").toString(), QStringLiteral("green"));
        // Installing is disabled in compare mode, while reboot stays available.
        QVERIFY(!dlg()->btnInstall->isEnabled());
        QVERIFY(dlg()->btnReboot->isEnabled());
        // The second click leaves compare mode and restores the full listing of the right depot.
        dlg()->btnCompare->click();
        QCOMPARE(rows(m_dm->model_right), depotRows(kNorth));
        QCOMPARE(dlg()->btnCompare->property("dispState").toString(), QString());
    }

    // The repository of the right depot, fetched on that depot: a file without checksum is
    // red; compared with depot content only ids and versions count.
    void repositoryAgainstDepot() {
        choose(QStringLiteral("right"), kSouth);
        m_resolved.clear();
        dlg()->btnFetchRepoRight->click();
        QVERIFY2(ranOn(kSouth), qPrintable(m_resolved.join(QLatin1Char(' '))));
        // After fetching, the button offers the way back to depot content, and its blue state
        // marks the side as showing repository content.
        QCOMPARE(dlg()->btnFetchRepoRight->text(), QStringLiteral("Fetch DEPOT content"));
        QCOMPARE(dlg()->btnFetchRepoRight->property("dispState").toString(), QStringLiteral("blue"));
        const int tools = rowOf(m_dm->model_right, QStringLiteral("demo-tools"));
        QVERIFY(tools >= 0);
        QCOMPARE(
            rows(m_dm->model_right).at(tools),
            (QStringList{QStringLiteral("demo-tools"), QStringLiteral("1.0"), QStringLiteral("1"), kNoMd5}));
        QVERIFY(red(m_dm->model_right, tools));
        const int office = rowOf(m_dm->model_right, QStringLiteral("demo-office"));
        QVERIFY(!red(m_dm->model_right, office));
        // A hex-encoded MD5 digest has 32 characters, so a full checksum shows for a package that
        // has its .md5 file.
        QCOMPARE(m_dm->model_right->index(office, 3).data().toString().size(), 32);
        // The column holds checksums and says so; the depot side keeps its product types.
        QCOMPARE(m_dm->model_right->headerData(3, Qt::Horizontal).toString(), QStringLiteral("MD5 checksum"));
        QCOMPARE(m_dm->model_left->headerData(3, Qt::Horizontal).toString(), QStringLiteral("type"));
        QCOMPARE(dlg()->btnUninstall->text(), QStringLiteral("&Delete"));
        QVERIFY(dlg()->btnGenMD5->isEnabled());

        // The left side is north's depot content and the right side is south's repository, which
        // is the same sandbox directory.
        dlg()->btnCompare->click();
        // North has demo-office and demo-runtime installed, the repository holds both and demo-tools.
        QCOMPARE(rows(m_dm->model_left), QList<QStringList>());
        // The checksum column gives way to the difference marker. demo-tools is the only
        // repository package that north lacks.
        QCOMPARE(rows(m_dm->model_right),
                 (QList<QStringList>{{QStringLiteral("demo-tools"), QStringLiteral("1.0"),
                                      QStringLiteral("1"), QStringLiteral("(repo<->depo)")}}));
        // Checksum generation is disabled while compare mode is on.
        QVERIFY(!dlg()->btnGenMD5->isEnabled());
        dlg()->btnCompare->click();
        // The right side stays in repository mode after leaving compare mode, which the next test
        // depends on.
        QVERIFY(!m_dm->_compare);
    }

    // Another depot in a chooser that shows repository content fetches that depot's files.
    void otherDepotRefetches() {
        m_resolved.clear();
        choose(QStringLiteral("right"), kConfig);
        QVERIFY2(ranOn(kConfig), qPrintable(m_resolved.join(QLatin1Char(' '))));
        // The component tracks the chosen right depot by its plain name, without the description.
        QCOMPARE(m_dm->_select_right, kConfig);
        m_resolved.clear();
        choose(QStringLiteral("right"), kSouth);
        QVERIFY2(ranOn(kSouth), qPrintable(m_resolved.join(QLatin1Char(' '))));
    }

    // Deleting on the right acts on the right depot and refetches that side only.
    void deleteFromRightPane() {
        // The package and its checksum are written straight into the shared repository, and chown
        // gives them to the sandbox user's id.
        rootShell(QStringLiteral("cd %1 && printf x > kytdel_1.0-1.vesk && printf y > kytdel_1.0-1.vesk.md5 "
                                 "&& chown %2 kytdel*")
                      .arg(kRepo)
                      .arg(sb().userId()));
        choose(QStringLiteral("right"), kNorth); // a new depot: the repository is read again
        QVERIFY(rowOf(m_dm->model_right, QStringLiteral("kytdel")) >= 0);
        // Choosing south again refetches south's repository. Because it is the same directory, it
        // now lists kytdel.
        choose(QStringLiteral("right"), kSouth);
        clickRow(QStringLiteral("right"), QStringLiteral("kytdel"));
        // The left table is captured before the deletion to show it is not reloaded or changed.
        const QList<QStringList> left = rows(m_dm->model_left);
        m_host->answers << MsgAnswer::yesNo(true);
        m_resolved.clear();
        dlg()->btnUninstall->click();
        // The prompt lists the package by its file name without the .vesk extension.
        QVERIFY(m_host->shown(
            MsgEnum::MS_QUEST_YESNO,
            QStringLiteral("Remove selected packages from repository now?\n\nSelected depot:\n") + kSouth +
                QStringLiteral("\n\nSelected packages:\nkytdel_1.0-1")));
        QVERIFY2(ranOn(kSouth),
                 qPrintable(m_resolved.join(QLatin1Char(' ')))); // the deletion, then the listing
        // The package file is checked on the sandbox itself, not only in the table.
        QVERIFY(!sb().repositoryFiles().contains(QStringLiteral("kytdel_1.0-1.vesk")));
        QCOMPARE(rowOf(m_dm->model_right, QStringLiteral("kytdel")), -1);
        QCOMPARE(rows(m_dm->model_left), left);
        QVERIFY(dlg()->splash()->isHidden());
    }

    // The right side still shows south's repository from the previous test, where demo-tools has
    // no checksum.
    void generateMd5ThenRefetch() {
        clickRow(QStringLiteral("right"), QStringLiteral("demo-tools"));
        m_host->answers << MsgAnswer::yesNo(false);
        dlg()->btnGenMD5->click();
        // Answering no must leave the repository without a checksum file for demo-tools.
        QVERIFY(!sb().repositoryFiles().contains(QStringLiteral("demo-tools_1.0-1.vesk.md5")));
        m_host->answers << MsgAnswer::yesNo(true);
        dlg()->btnGenMD5->click();
        QVERIFY(m_host->shown(MsgEnum::MS_QUEST_YESNO,
                              QStringLiteral("Generate MD5 checksums now?\n\nSelected depot:\n") + kSouth +
                                  QStringLiteral("\n\nSelected packages:\ndemo-tools_1.0-1")));
        QFile file(sb().hostPath(kRepo + QStringLiteral("/demo-tools_1.0-1.vesk")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected digest is computed locally from the sandbox's copy of the package file.
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
        const int tools = rowOf(m_dm->model_right, QStringLiteral("demo-tools"));
        // The table shows the new digest without another fetch click, so the dialog reloads after
        // generating.
        QCOMPARE(m_dm->model_right->index(tools, 3).data().toString(), md5);
        // The row is no longer red once the checksum exists.
        QVERIFY(!red(m_dm->model_right, tools));
    }

    // The user prompt of reboot and power-off: asked until answered, cancelling starts no job.
    void shutdownPromptsCancelled_data() {
        QTest::addColumn<bool>("reboot");
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<QString>("preload");
        // The input answers carry a text and an accepted flag. userCancelled confirms, then
        // cancels the user prompt.
        const QList<MsgAnswer> userCancelled{MsgAnswer::yesNo(true), MsgAnswer::input(QString(), false)};
        // Traced in order: confirm, empty user accepted (asked again), "admin" accepted, empty
        // password accepted (asked again), then cancel. That yields five messages, with the
        // password prompt at index 3.
        const QList<MsgAnswer> passCancelled{MsgAnswer::yesNo(true), MsgAnswer::input(QString(), true),
                                             MsgAnswer::input(QStringLiteral("admin"), true),
                                             MsgAnswer::input(QString(), true),
                                             MsgAnswer::input(QString(), false)};
        // Declining the confirmation asks nothing more.
        QTest::newRow("reboot: no") << true << QList<MsgAnswer>{MsgAnswer::yesNo(false)} << QString();
        QTest::newRow("reboot: user cancelled") << true << userCancelled << QString();
        // The user prompt of power-off is expected prefilled with "root", while reboot's is
        // expected empty.
        QTest::newRow("power-off: user cancelled") << false << userCancelled << QStringLiteral("root");
        QTest::newRow("power-off: password cancelled") << false << passCancelled << QStringLiteral("root");
    }
    void shutdownPromptsCancelled() {
        QFETCH(bool, reboot);
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(QString, preload);
        sb().clearCalls();
        m_host->answers = answers;
        (reboot ? dlg()->btnReboot : dlg()->btnPoweroff)->click();
        // An empty queue means the dialog asked exactly as many questions as answers were queued.
        // Together with the size check below, no more and no fewer were asked.
        QVERIFY(m_host->answers.isEmpty());
        QCOMPARE(callCount(QStringLiteral("shutdown")), 0);
        // Unlike the delete and MD5 prompts, a blank line follows "Selected depot:" here.
        QCOMPARE(m_host->messages.first().second,
                 (reboot ? QStringLiteral("Do you really want to reboot the selected depot?")
                         : QStringLiteral("Do you really want to power off the selected depot?")) +
                     QStringLiteral("\n\nSelected depot:\n\n") + kSouth);
        if (answers.size() > 1) {
            QVERIFY(m_host->messages.at(1) ==
                    qMakePair(MsgEnum::MS_QUEST_PHRASE,
                              QStringLiteral("Please enter username with sufficient priviledges:")));
            // preloads runs parallel to messages. Index 1 is the prefilled text of the first user
            // prompt.
            QCOMPARE(m_host->preloads.at(1), preload);
        }
        if (answers.size() > 3)
            QVERIFY(m_host->messages.at(3) ==
                    qMakePair(MsgEnum::MS_QUEST_PASS, QStringLiteral("Please enter password:")));
        QCOMPARE(m_host->messages.size(), answers.size());
    }

    // Reboot reaches the depot's shutdown stand-in with the user and password given.
    void rebootRunsOnDepot() {
        QTemporaryDir guard; // a shutdown of this machine would be found first in PATH
        QFile fake(guard.filePath(QStringLiteral("shutdown")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The script writes its arguments into "ran" beside itself. The file's absence at the end
        // proves no local shutdown ran.
        fake.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
        fake.close();
        // Only the owner may read and execute it, which is enough for the test process.
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", guard.path().toUtf8() + ':' + path);
        // The configured user differs from the sandbox account, so a successful run shows the user
        // typed into the prompt was used.
        m_env.cfg().set_vesk_user(QStringLiteral("nobody-here"));
        sb().clearCalls();
        m_resolved.clear();
        m_host->answers << MsgAnswer::yesNo(true) << MsgAnswer::input(sb().user(), true)
                        << MsgAnswer::input(sb().password(), true);
        dlg()->btnReboot->click();
        // Config and PATH are restored right after the click and before any check. A failing check
        // returns early and would otherwise leave them changed.
        m_env.cfg().set_vesk_user(sb().user());
        qputenv("PATH", path);
        QVERIFY(
            m_host->shown(MsgEnum::MS_INFO, QStringLiteral("Reboot depot: Action completed successfully!")));
        QVERIFY2(ranOn(kSouth), qPrintable(m_resolved.join(QLatin1Char(' '))));
        const auto calls = sb().calls(QStringLiteral("shutdown"));
        // Exactly one shutdown is recorded on the depot, and its arguments include "-r".
        QCOMPARE(calls.size(), 1);
        QVERIFY(
            calls.first().toObject().value(QStringLiteral("args")).toArray().contains(QStringLiteral("-r")));
        QVERIFY(!QFile::exists(guard.filePath(QStringLiteral("ran"))));
        // The password given at the prompt must not appear in the job log.
        QVERIFY(!m_env.logText().contains(sb().password()));
    }

    void onlineCheck() {
        dlg()->btnOnlineCheck->click();
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY(m_host->messages.first().first == MsgEnum::MS_ALWAYS);
        // Only the start of the text is fixed; what follows the depot name is not compared.
        QVERIFY(m_host->messages.first().second.startsWith(
            QStringLiteral("The selected depot is OFFLINE.\n\nSelected depot:\n") + kSouth +
            QStringLiteral("\n\n")));
        // A depot that answers on the SSH port (the sandbox's sshd).
        m_host->messages.clear();
        // The selected name is replaced by the sandbox's own address for this one check and put
        // back right after the click, before the checks, so later tests act on south again.
        m_dm->_select_right = sb().host();
        dlg()->btnOnlineCheck->click();
        m_dm->_select_right = kSouth;
        QVERIFY(m_host->shown(MsgEnum::MS_ALWAYS,
                              QStringLiteral("The selected depot is ONLINE.\n\nSelected depot:\n") +
                                  sb().host()));
    }

    // Without depot functions the package tools ignore the depot: nothing is run then.
    void depotFunctionsOff() {
        choose(QStringLiteral("left"), kNorth);
        clickRow(QStringLiteral("left"), QStringLiteral("demo-office"));
        m_env.cfg().set_use_depot_funcs(QStringLiteral("False"));
        sb().clearCalls();
        // A stub path keeps Install from opening a file dialog; the file is never read because
        // nothing runs.
        m_dm->packageFileChooser = [] {
            return QStringLiteral("/nonexistent/x_1.0-1.vesk");
        };
        m_host->answers << MsgAnswer::yesNo(true);
        dlg()->btnUninstall->click();
        dlg()->btnInstall->click();
        // Chooser and setting are restored before the checks, so a failure cannot leave depot
        // functions off.
        m_dm->packageFileChooser = nullptr;
        m_env.cfg().set_use_depot_funcs(QStringLiteral("True"));
        QCOMPARE(callCount(QStringLiteral("vesk-package-manager")), 0);
        // Both uninstall and install must stop at the same switched-off notice.
        QCOMPARE(m_host->messages.size(), 2);
        for (const auto& m : qAsConst(m_host->messages))
            QVERIFY(m.first == MsgEnum::MS_ALWAYS &&
                    m.second.startsWith(QStringLiteral("Depot functions are switched off")));
        QVERIFY(rowOf(m_dm->model_left, QStringLiteral("demo-office")) >= 0);
    }

    void uninstallFromDepot() {
        // The store is saved because the uninstall changes the server's data. It is put back at
        // the end for the later tests.
        const QJsonObject saved = sb().store();
        choose(QStringLiteral("left"), kNorth);
        dlg()->btnFetchRepoRight->click(); // the right side back to depot content
        clickRow(QStringLiteral("left"), QStringLiteral("demo-office"));
        m_host->answers << MsgAnswer::yesNo(true);
        m_resolved.clear();
        dlg()->btnUninstall->click();
        QVERIFY(
            m_host->shown(MsgEnum::MS_QUEST_YESNO,
                          QStringLiteral("Uninstall selected packages from depot now?\n\nSelected depot:\n") +
                              kNorth + QStringLiteral("\n\nSelected packages:\ndemo-office")));
        const auto calls = sb().calls(QStringLiteral("vesk-package-manager"));
        QVERIFY(!calls.isEmpty());
        const QJsonArray args = calls.last().toObject().value(QStringLiteral("args")).toArray();
        // The package manager gets the remove flag and north's name as arguments.
        QVERIFY(args.contains(QStringLiteral("-r")) && args.contains(kNorth));
        QVERIFY(!m_resolved.contains(kNorth)); // run on the config server, not on the depot
        QCOMPARE(rowOf(m_dm->model_left, QStringLiteral("demo-office")), -1);
        // After the uninstall, both tables are reloaded and match the server's store again.
        QCOMPARE(rows(m_dm->model_left), depotRows(kNorth));
        QCOMPARE(rows(m_dm->model_right), depotRows(kSouth));
        QVERIFY(sb().setStore(saved));
    }

    void installPackageFile() {
        m_dm->packageFileChooser = [] {
            // An empty path stands for a cancelled file choice. Nothing is run and no message is
            // shown.
            return QString();
        };
        sb().clearCalls();
        dlg()->btnInstall->click();
        QCOMPARE(callCount(QStringLiteral("vesk-package-manager")), 0);
        QVERIFY(m_host->messages.isEmpty());

        const QJsonObject saved = sb().store();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("demo-tools_1.0-1.vesk"));
        // The package is copied out of the repository so the install reads a local file, as a
        // user's chosen file would be.
        QVERIFY(QFile::copy(sb().hostPath(kRepo + QStringLiteral("/demo-tools_1.0-1.vesk")), file));
        m_dm->packageFileChooser = [file] {
            return file;
        };
        QCOMPARE(rowOf(m_dm->model_left, QStringLiteral("demo-tools")), -1);
        dlg()->btnInstall->click();
        m_dm->packageFileChooser = nullptr;
        // On failure, the last message shown is printed to help diagnose it.
        QVERIFY2(
            m_host->shown(MsgEnum::MS_INFO, QStringLiteral("Installation: Action completed successfully!")),
            qPrintable(m_host->messages.last().second));
        QVERIFY(rowOf(m_dm->model_left, QStringLiteral("demo-tools")) >= 0);
        QVERIFY(sb().setStore(saved));
    }

    void mainWindowActions() {
        // The host records the services asked of the main window, in order.
        m_host->services.clear();
        dlg()->btnUpload->click();
        dlg()->btnShowLog->click();
        QCOMPARE(m_host->services, (QStringList{QStringLiteral("upload"), QStringLiteral("show log")}));
    }

    // Unregistering asks twice in rich text; only two yes answers remove the depot.
    void unregisterDepot() {
        const QJsonObject saved = sb().store();
        choose(QStringLiteral("right"), kSouth);
        clickRow(QStringLiteral("right"), QStringLiteral("demo-runtime"));
        sb().clearCalls();
        // The first yes leads to the second question, and the no there stops the unregistering.
        m_host->answers << MsgAnswer::yesNo(true) << MsgAnswer::yesNo(false);
        dlg()->btnUnregister->click();
        QCOMPARE(m_host->messages.size(), 2);
        const QString first = m_host->messages.first().second;
        QVERIFY(first.contains(QStringLiteral("class=\"warning\"")));
        QVERIFY(first.contains(QStringLiteral(
            "Do you really want to unregister the depot from the config server? This CAN'T be undone!")));
        // The warning names both the depot and the sandbox's config server.
        QVERIFY(first.contains(kSouth) && first.contains(test::JobSandbox::serverName()));
        QVERIFY(m_host->messages.last().second.contains(QStringLiteral("Are you absolutely sure?")));
        QCOMPARE(sb().calls(QStringLiteral("vesk-admin")).size(), 0);

        m_host->answers << MsgAnswer::yesNo(true) << MsgAnswer::yesNo(true);
        dlg()->btnUnregister->click();
        QVERIFY(m_host->shown(
            MsgEnum::MS_INFO,
            QStringLiteral("Remove depot registration from config server: Action completed successfully!")));
        // The unregistered depot leaves both choosers. The active side and its buttons are reset.
        QCOMPARE(dlg()->cmbDepotLeft->count(), 2);
        QCOMPARE(dlg()->cmbDepotRight->findText(kSouth, Qt::MatchStartsWith), -1);
        QVERIFY(m_dm->_active_side.isEmpty());
        QVERIFY(!dlg()->btnReboot->isEnabled());
        // The store is restored, but the dialog's lists still lack south until the refresh in
        // reportToPdf.
        QVERIFY(sb().setStore(saved));
    }

    // A report over the sandbox's depots, printed to PDF: the reference's differences to the
    // other two, in the order they were selected. KYT_REPORT_PDF keeps the file.
    void reportToPdf() {
        ReportSelectorDialog* sel = dlg()->report_dialog();
        dlg()->btnRefresh->click(); // the depot restored after unregistering is listed again
        dlg()->btnReport->click();
        QVERIFY(sel->isVisible());
        // All three sandbox depots are listed again after the refresh.
        QCOMPARE(sel->tblSrvLeft->model()->rowCount(), 3);
        // Finds the server by exact display text in column 0, takes the first hit and selects its
        // whole row.
        const auto pick = [sel](QTableView* table, const QString& server) {
            const QModelIndexList hit = sel->tblSrvLeft->model()->match(
                sel->tblSrvLeft->model()->index(0, 0), Qt::DisplayRole, server, 1, Qt::MatchExactly);
            QVERIFY(!hit.isEmpty());
            table->selectionModel()->select(hit.first(),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        pick(sel->tblSrvLeft, kNorth);
        pick(sel->tblSrvRight, kSouth);
        pick(sel->tblSrvRight, kConfig);
        // last_html returns the report's HTML, so the content is checked before any printing.
        sel->btnGenerate->click();
        const QString html = sel->last_html();
        QVERIFY(html.contains(QStringLiteral("<title>Compare depots: ") + kNorth));
        // The right-hand servers appear in the order they were picked, south before config.
        QVERIFY(html.indexOf(QStringLiteral("Depot: ") + kSouth) <
                html.indexOf(QStringLiteral("Depot: ") + kConfig));
        QVERIFY(sel->viewer()->isVisible());

        QTemporaryDir dir;
        // When KYT_REPORT_PDF is set, the PDF goes to that path and outlives the temporary
        // directory.
        const QByteArray keep = qgetenv("KYT_REPORT_PDF");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(keep.isEmpty() ? dir.filePath(QStringLiteral("report.pdf"))
                                                 : QString::fromLocal8Bit(keep));
        // Printing the preview onto the PDF printer writes the file synchronously before it is
        // read back.
        sel->viewer()->view()->printPreview(&printer);
        QFile pdf(printer.outputFileName());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file starts with "%PDF-".
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) not installed");
        QProcess p;
        // The output file "-" makes pdftotext write the extracted text to standard output.
        p.start(pdftotext, {printer.outputFileName(), QStringLiteral("-")});
        // Allows up to 30 seconds for the extraction.
        QVERIFY(p.waitForFinished(30000));
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Cells wrap on A4, and the extraction drops the hyphen at a line end and keeps the
        // font's ligatures: compare compatibility-normalised text without blanks and hyphens.
        text = text.normalized(QString::NormalizationForm_KC); // ligatures such as "ffi" apart
        text.remove(QRegularExpression(QStringLiteral("[\\s-]")));
        // South lacks demo-office, which north has; south has demo-tools and demo-legacy.
        for (const QString& cell : {QStringLiteral("demooffice"), QStringLiteral("demotools"),
                                    QStringLiteral("demolegacy"), QStringLiteral("2.13")})
            QVERIFY2(text.contains(cell), qPrintable(text));
        // Escape closes the selector; the report viewer is a separate window and is closed
        // explicitly.
        QTest::keyClick(sel, Qt::Key_Escape);
        QVERIFY(!sel->isVisible());
        sel->viewer()->close();
    }

    // The main window's action opens the depot manager of the main window controller, which
    // loads through the controller's own jobs.
    void fromMainWindow() {
        QStringList shown;
        // Every box the controller would show is recorded and answered with none, so any box at
        // all lands in shown.
        MainWindowController::setBoxAnswerer([&shown](const QString& text, MsgEnum, const QString&) {
            shown << text;
            return MsgAnswer::none();
        });
        BaseController::productsondepotslist.reset();
        // With the product cache and the depot cache emptied, the controller has to load through
        // its own jobs.
        m_env.cfg().set_depotcache(QMap<QString, QString>());
        {
            // The braces destroy the controller before the box answerer is removed.
            MainWindowController main{CommandLineArgs()};
            QVERIFY(main.depotmanager.available());
            QVERIFY(main.ui()->actionDepotManager->isEnabled());
            main.ui()->actionDepotManager->trigger();
            DepotManagerDialog* window = main.depotmanager.get();
            // QTRY_VERIFY keeps processing events until the window shows, as opening may finish
            // through the event loop.
            QTRY_VERIFY(window->isVisible());
            QCOMPARE(window->parentWidget(), main.mainWindow());
            QCOMPARE(window->cmbDepotLeft->count(), 3);
            // The routine queries of the opening end in the status line; no box is shown.
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
            QVERIFY2(main.ui()->Kyt_statBar->currentMessage().endsWith(
                         QStringLiteral(": Action completed successfully!")),
                     qPrintable(main.ui()->Kyt_statBar->currentMessage()));
            QVERIFY(!main.startup()->isVisible());
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
            // Closing the depot manager brings the controller's startup dialog back.
            QVERIFY(main.startup()->isVisible());
        }
        MainWindowController::setBoxAnswerer({});
    }

    void refreshAndClose() {
        // A refresh clears both choosers and returns each side to depot content, dropping the
        // fetched repository data.
        dlg()->btnRefresh->click();
        QCOMPARE(dlg()->cmbDepotLeft->count(), 3);
        QCOMPARE(dlg()->cmbDepotLeft->currentIndex(), -1);
        QCOMPARE(m_dm->_type_left, QStringLiteral("depot"));
        QVERIFY(m_dm->_repo_data_right.isEmpty());
        // The spy is set before Escape so the one closing signal is counted.
        QSignalSpy closed(dlg(), &DepotManagerDialog::dialogClosed);
        QTest::keyClick(dlg(), Qt::Key_Escape);
        QVERIFY(!dlg()->isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_host->startup()->isVisible());
    }
};

// The report viewer is a web view: its GL attribute must be set before the application.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Called before QApplication is created, like the attribute above.
    register_report_scheme();
    QApplication app(argc, argv);
    // Resources are loaded only once the application object exists.
    initGuiResources();
    TestDepotManager test;
    // qExec runs the private slots in declaration order and takes test selection from the command
    // line.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_depotmanager.moc"
