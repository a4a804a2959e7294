// The server tools' windows driven through their real widgets against the simulated vesk
// server (real sshd, real atd): quick uninstall, locked products, bundle creator, scheduler
// and client agent deployment. Questions are answered through the msgbox seam of a stand-in
// for the main window's controller.
#include "jobsandbox.h"

#include "bundle/bundlecomponent.h"
#include "bundle/bundledialog.h"
#include "constants.h"
#include "deployagent/deployagentcomponent.h"
#include "deployagent/deployagentdialog.h"
#include "lockedproducts/lockedproductscomponent.h"
#include "lockedproducts/lockedproductsdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "quickuninstall/quickuninstallcomponent.h"
#include "quickuninstall/quickuninstalldialog.h"
#include "scheduler/schedulercomponent.h"
#include "scheduler/schedulerdialog.h"
#include "settings/settingscontroller.h"
#include "settings/settingsdialog.h"
#include "standinhost.h"
#include "startup/startupdialog.h"
#include "utilities.h"

#include <QJsonArray>
#include <QMainWindow>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

using namespace kyt;

namespace {

// Product ids of the sandbox. By id their sorted order is legacy, office, runtime, tools, the
// order the product tables are expected to show.
const QString kOffice = QStringLiteral("demo-office");
const QString kRuntime = QStringLiteral("demo-runtime");
const QString kTools = QStringLiteral("demo-tools");
const QString kLegacy = QStringLiteral("demo-legacy");
// Depot ids of the sandbox. Locks on these depots are listed in the depot column of the locked
// products table.
const QString kNorth = QStringLiteral("depot-north.sandbox.test");
const QString kSouth = QStringLiteral("depot-south.sandbox.test");
// Client ids that the scheduler tests look up in the client tree.
const QString kPc1 = QStringLiteral("pc-001.sandbox.test");
const QString kPc2 = QStringLiteral("pc-002.sandbox.test");
// The quotes, "$(id)" and ";" are shell metacharacters. cleanupTestCase checks that neither this
// text nor its shell_quote form appears anywhere in the run's log.
const QString kAdminPassword = QStringLiteral("Adm1n 'pw' $(id) ;x");

// Answers queued in m_host->answers are consumed one per question, in the order the code asks
// them.
MsgAnswer yes() {
    return MsgAnswer::yesNo(true);
}
MsgAnswer no() {
    return MsgAnswer::yesNo(false);
}
// An input answer. ok=false is the cancelled dialog, which the tools report as "canceled" and act
// on no further.
MsgAnswer text(const QString& t, bool ok = true) {
    return MsgAnswer::input(t, ok);
}

// Reads the display text of one column for every top-level row. Tree children are not included.
QStringList column(const QAbstractItemModel* model, int col) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, col).data().toString();
    return out;
}

// Selects whole rows of a view by the text of their first column, in the given order.
void selectRows(QAbstractItemView* view, const QStringList& ids) {
    // Clearing first makes the selection exactly the given ids, whatever the view had selected
    // before.
    view->clearSelection();
    const QAbstractItemModel* model = view->model();
    for (const QString& id : ids) {
        // Searches column 0 from row 0 for an exact display match and stops at the first hit. A
        // missing id records a failure carrying the id and leaves this helper early.
        const QModelIndexList hits =
            model->match(model->index(0, 0), Qt::DisplayRole, id, 1, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(id));
        // Select adds to the selection rather than replacing it, and Rows widens it to the whole
        // row. The selection order therefore follows ids, which the bundle test relies on for
        // dependency order.
        view->selectionModel()->select(hits.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Reads the whole file as text. The bundle tests use it to inspect a generated control file.
QString readFile(const QString& path) {
    return test::readFile(path);
}

} // namespace

// One sandbox serves the whole run: initTestCase starts it and cleanupTestCase stops it. init
// returns the shared host, caches and settings to a known state before every test, and tests that
// change the sandbox's store, faults, locks or at queue put them back themselves.
class TestServerTools : public QObject {
    Q_OBJECT

    test::JobSandbox m_env;
    // Created in initTestCase after the sandbox is running, and destroyed in cleanupTestCase
    // before the sandbox stops. Tests queue answers on it and read back the messages, preloads and
    // job counts it recorded.
    std::unique_ptr<test::StandInHost> m_host;
    // Used as the development directory, so bundle project folders are created here. QTemporaryDir
    // removes the directory by default when it is destroyed.
    QTemporaryDir m_devDir;

    sim::SandboxFixture& sb() { return m_env.sb(); }
    ConfigHandler& cfg() { return m_env.cfg(); }

    // With depot functions off, this "<server> (only config server)" text is the choice the depot
    // question offers for the configured server.
    QString depotLine() { return cfg().vesk_server() + QStringLiteral(" (only config server)"); }

    // Answer to the depot question when the depot functions are off: the configured server.
    MsgAnswer server() { return text(depotLine()); }

    // Scans the store's productOnDepots entries for the product and depot pair. An absent array
    // scans as empty and gives false.
    bool onDepot(const QString& product, const QString& depot) {
        for (const QJsonValue& v : sb().store().value(QStringLiteral("productOnDepots")).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("productId")).toString() == product &&
                o.value(QStringLiteral("depotId")).toString() == depot)
                return true;
        }
        return false;
    }
    // Returns nullopt when the pair is not in the store at all, so "not on the depot" differs from
    // "not locked". An entry without a "locked" key reads as false.
    std::optional<bool> lockedOn(const QString& product, const QString& depot) {
        for (const QJsonValue& v : sb().store().value(QStringLiteral("productOnDepots")).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("productId")).toString() == product &&
                o.value(QStringLiteral("depotId")).toString() == depot)
                return o.value(QStringLiteral("locked")).toBool();
        }
        return std::nullopt;
    }

    // "atq -q D" lists queue D, "cut -f 1" keeps the job numbers and atrm removes them. With an
    // empty queue atrm gets no arguments, and its error output is discarded.
    void clearQueue() { sb().ssh(QStringLiteral("atrm $(atq -q D | cut -f 1) 2>/dev/null")); }
    // atq prints one line per queued job, so the count of non-empty lines is the number of jobs in
    // queue D.
    int queued() {
        return sb()
            .ssh(QStringLiteral("atq -q D"))
            .outText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }

    // These caches are static and shared by every component. Without the reset a test would reuse
    // the previous test's lists, and job counts such as a single "Getting vesk product list" would
    // not hold.
    static void resetCaches() {
        BaseController::clientlist_dict.reset();
        BaseController::clientgroups_dict.reset();
        BaseController::groups_dict.reset();
        BaseController::productlist_dict.reset();
        BaseController::lockedproductlist_dict.reset();
        BaseController::joblist.clear();
    }

    // The sandbox's clients plus "pc 004.example" in office, and pc-001 in lab too; the
    // store is put back when the returned guard ends.
    struct StoreBack {
        // Held by reference, so the guard must not outlive the fixture.
        sim::SandboxFixture& sb;
        // The whole store as it was when the guard was made.
        QJsonObject before;
        // Writing the snapshot back on destruction undoes every store change made while the guard
        // lived, also when a failed check leaves the test early.
        ~StoreBack() { sb.setStore(before); }
    };
    // The guard takes its snapshot before anything is changed. The caller must keep the returned
    // pointer alive for as long as the extra clients are needed.
    std::unique_ptr<StoreBack> addOddClients() {
        auto back = std::make_unique<StoreBack>(StoreBack{sb(), sb().store()});
        QJsonObject store = back->before;
        QJsonArray hosts = store.value(QStringLiteral("hosts")).toArray();
        hosts.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("pc 004.example")},
                                 {QStringLiteral("type"), QStringLiteral("VeskClient")},
                                 {QStringLiteral("description"), QStringLiteral("Spaced PC")},
                                 {QStringLiteral("notes"), QString()},
                                 {QStringLiteral("ipAddress"), QString()},
                                 {QStringLiteral("hardwareAddress"), QStringLiteral("52:54:00:00:00:04")}});
        store.insert(QStringLiteral("hosts"), hosts);
        QJsonArray links = store.value(QStringLiteral("objectToGroups")).toArray();
        // Each pair is "group|client", split on '|' into group id and object id.
        for (const char* pair : {"lab|pc-001.sandbox.test", "office|pc 004.example"}) {
            const QStringList p = QString::fromLatin1(pair).split(QLatin1Char('|'));
            links.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("ObjectToGroup")},
                                     {QStringLiteral("groupType"), QStringLiteral("HostGroup")},
                                     {QStringLiteral("groupId"), p.at(0)},
                                     {QStringLiteral("objectId"), p.at(1)}});
        }
        store.insert(QStringLiteral("objectToGroups"), links);
        // The changed store only takes effect on the server once it is set here.
        sb().setStore(store);
        return back;
    }

private slots:
    // Skips the whole class where the sandbox cannot run, before anything is started.
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported();
        // The workbench and the server in different zones: moments are the server's.
        qputenv("TZ", "America/New_York");
        // tzset makes the C library's local time follow the new TZ value within this already
        // running process.
        tzset();
        QString why;
        sim::SandboxFixture::Options options;
        // The server runs in Berlin and the workbench in New York. The scheduler tests rely on
        // this gap, for example when checking that the creator shows the server's minute rather
        // than the local one.
        options.timeZone = QStringLiteral("Europe/Berlin");
        // On failure, why holds the reason and becomes the failure message.
        QVERIFY2(m_env.start(options, &why), qPrintable(why));
        // Puts the password with shell metacharacters into the server's configuration, so the log
        // check in cleanupTestCase covers it.
        QVERIFY(sb().setConfig(QStringLiteral("windowsPassword"), kAdminPassword));
        cfg().set_dev_dir(m_devDir.path());
        CommandLineArgs args;
        m_host = std::make_unique<test::StandInHost>(args);
        // Makes the start dialog part of the host, so tests can check that it hides while a tool
        // is open and returns when the tool closes.
        m_host->useStartDialog();
    }

    // No administrator password in clear anywhere in the log of the whole run.
    void cleanupTestCase() {
        // The host goes first, because its components talk to the sandbox that stops next.
        m_host.reset();
        m_env.stop();
        // The log is read after the stop, so it covers the whole run.
        const QString log = m_env.logText();
        QVERIFY(!log.contains(kAdminPassword));
        QVERIFY(!log.contains(shell_quote(kAdminPassword)));
    }

    // Runs before every test function, so each test starts with no recorded messages or answers,
    // no open or unsaved project, empty caches and the same settings.
    void init() {
        m_host->reset();
        m_host->unsaved = false;
        m_host->projectOpen = false;
        resetCaches();
        // With depot functions off, the depot question is answered by server(). Tests that list
        // depots switch this on themselves.
        cfg().set_use_depot_funcs(QStringLiteral("False"));
        cfg().set_chlog_on_save(QStringLiteral("False"));
        // scheduler sets this to False and then expects an MS_ALWAYS message about queue D as the
        // first message. True keeps the other tests free of that message.
        cfg().set_no_at_warning_msg(QStringLiteral("True"));
        cfg().set_reload_for_at(QStringLiteral("False"));
        cfg().set_depotcache(QMap<QString, QString>());
        // Each test starts with the start dialog shown, so opening a tool can be seen to hide it.
        m_host->startup()->present();
    }

    // ---- quick uninstall ------------------------------------------------------------------

    // The product list is fetched once for every opening, sorted by id; refresh fetches again.
    // Nothing selected: the window closes, nothing is asked, the start dialog is back. No runs
    // no job; yes removes the products from the chosen depot.
    void quickUninstall() {
        // The component holds the product model, and the dialog shows it with the host's main
        // window as parent.
        QuickUninstallComponent c(m_host.get());
        UninstallDialog window(&c, m_host->mainWindow());
        UninstallDialog* d = &window;
        // Opening fetches the product list, which counts as one "Getting vesk product list" job,
        // and hides the start dialog.
        d->show_();
        QVERIFY(d->isVisible());
        QVERIFY(!m_host->startup()->isVisible());
        QCOMPARE(m_host->jobs(QStringLiteral("Getting vesk product list")), 1);
        QCOMPARE(column(c.model_products, 0), (QStringList{kLegacy, kOffice, kRuntime, kTools}));
        // Row 1 is demo-office after sorting, and column 1 holds its version.
        QCOMPARE(c.model_products->index(1, 1).data().toString(), QStringLiteral("2.1-3"));
        // Column 2's header is the field name "description" as it stands.
        QCOMPARE(c.model_products->headerData(2, Qt::Horizontal).toString(), QStringLiteral("description"));

        // Uninstall with nothing selected closes the window without asking, so the yes/no count
        // stays at 0.
        d->btnUninstall->click();
        QVERIFY(!d->isVisible());
        QVERIFY(m_host->startup()->isVisible());
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_YESNO), 0);

        // The second opening adds no fetch job: the count stays 1. Only the refresh button raises
        // it to 2.
        d->show_();
        QCOMPARE(m_host->jobs(QStringLiteral("Getting vesk product list")), 1);
        d->btnRefresh->click();
        QCOMPARE(m_host->jobs(QStringLiteral("Getting vesk product list")), 2);

        selectRows(d->tblProducts, {kTools});
        // The single answer goes to the yes/no confirmation. No declines, so no "Deinstallation"
        // job runs and the product stays on the config server's depot.
        m_host->answers = {no()};
        d->btnUninstall->click();
        QCOMPARE(m_host->jobs(QStringLiteral("Deinstallation")), 0);
        QVERIFY(onDepot(kTools, sb().configServerId()));

        d->show_();
        selectRows(d->tblProducts, {kTools});
        // Clears the recorded messages and counters, so messages.at(0) below is this run's
        // confirmation.
        m_host->reset();
        // Two questions in order: the confirmation, then the depot question, which server()
        // answers with the config server.
        m_host->answers = {yes(), server()};
        d->btnUninstall->click();
        // The chosen products follow the fixed question text, one per line. Here there is only
        // demo-tools.
        QCOMPARE(m_host->messages.at(0).second,
                 QStringLiteral("Do you really want to remove the selected product(s)? This can't be undone!"
                                "\n\nChosen products:\n\n") +
                     kTools);
        QCOMPARE(m_host->jobs(QStringLiteral("Deinstallation")), 1);
        QVERIFY(m_host->shown(MsgEnum::MS_INFO,
                              QStringLiteral("Deinstallation: Action completed successfully!")));
        // After the job the product is gone from the config server's depot, and the tool has
        // closed back to the start dialog.
        QVERIFY(!onDepot(kTools, sb().configServerId()));
        QVERIFY(m_host->startup()->isVisible());
    }

    // A product the server fails to remove stops the run: the error names it, the products
    // removed before and those not attempted, and those stay on the depot.
    void quickUninstallFailure() {
        // A stack guard: the store is written back when this test returns, however it ends.
        StoreBack back{sb(), sb().store()};
        // Makes the package manager call whose arguments match demo-office print the error to
        // stderr and exit with 1. Calls for other products run normally.
        QVERIFY(sb().setFaults(
            QJsonArray{QJsonObject{{QStringLiteral("tool"), QStringLiteral("vesk-package-manager")},
                                   {QStringLiteral("match"), kOffice},
                                   {QStringLiteral("print"), QStringLiteral("ERROR: product is locked")},
                                   {QStringLiteral("stream"), QStringLiteral("stderr")},
                                   {QStringLiteral("exitCode"), 1}}}));
        QuickUninstallComponent c(m_host.get());
        UninstallDialog d(&c, m_host->mainWindow());
        d.show_();
        // Office is selected first, so it fails first. Runtime then is never tried, which the
        // error's "Not attempted" part must say.
        selectRows(d.tblProducts, {kOffice, kRuntime});
        m_host->reset();
        m_host->answers = {yes(), server()};
        d.btnUninstall->click();
        // The faults are cleared right after the run, so later calls in this and other tests
        // behave normally.
        QVERIFY(sb().setFaults(QJsonArray()));
        QString shown;
        // Keeps the last recorded message that starts with "Deinstallation", which is the job's
        // result.
        for (const auto& m : m_host->messages) {
            if (m.second.startsWith(QLatin1String("Deinstallation")))
                shown = m.second;
        }
        QVERIFY2(shown.contains(QLatin1String("ERROR: product is locked")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("Product %1 was not uninstalled.").arg(kOffice)));
        QVERIFY(shown.contains(QStringLiteral("Not attempted: %1").arg(kRuntime)));
        QVERIFY(!m_host->shown(MsgEnum::MS_INFO,
                               QStringLiteral("Deinstallation running: Action completed successfully!")));
        // Both products stay on the depot: the failed one and the one never attempted.
        QVERIFY(onDepot(kOffice, sb().configServerId()));
        QVERIFY(onDepot(kRuntime, sb().configServerId()));
    }

    // ---- locked products ---------------------------------------------------------------------

    // "ALL" lists the locks of every depot; two rows on two depots are unlocked on their own
    // depots, one job each, and the same depot is listed again without asking.
    void lockedProducts() {
        // Office gets a lock on the north depot. The sandbox already has legacy locked on the
        // south depot, which the next line confirms.
        QVERIFY(sb().setProductLocked(kOffice, kNorth, true));
        QCOMPARE(lockedOn(kLegacy, kSouth), std::optional<bool>(true));
        // With depot functions on, the depot question offers the depots and the "ALL" choice.
        cfg().set_use_depot_funcs(QStringLiteral("True"));
        LockedProductsComponent c(m_host.get());
        LockedProductsDialog window(&c, m_host->mainWindow());
        LockedProductsDialog* d = &window;
        // The answer's text up to the first blank is taken as the depot, so "ALL (every depot)"
        // selects "ALL".
        m_host->answers = {text(QStringLiteral("ALL (every depot)"))};
        d->show_();
        QCOMPARE(c.selected_depot(), std::optional<QString>(QStringLiteral("ALL")));
        QVERIFY(d->windowTitle().endsWith(QLatin1String(" - Selected depot: ALL")));
        // Column 0 holds the product and column 2 the depot of each lock. Rows come sorted by
        // product, giving south/legacy before north/office.
        QCOMPARE(column(c.model_products, 0), (QStringList{kLegacy, kOffice}));
        QCOMPARE(column(c.model_products, 2), (QStringList{kSouth, kNorth}));
        // The busy splash is hidden again once the list is loaded.
        QVERIFY(d->splash()->isHidden());

        // No selection: nothing is asked, the window stays.
        m_host->reset();
        // Unlock with no selection asks nothing and leaves the window open.
        d->btnUnlock->click();
        QVERIFY(m_host->messages.isEmpty());
        QVERIFY(d->isVisible());

        // Both rows selected. The confirmation lists each as "depot: product" on its own line, in
        // table order.
        d->tblProducts->selectAll();
        m_host->answers = {yes()};
        d->btnUnlock->click();
        QCOMPARE(m_host->messages.at(0).second,
                 QStringLiteral("Do you really want to unlock selected product(s) now?\n\n\n") + kSouth +
                     QStringLiteral(": ") + kLegacy + QLatin1Char('\n') + kNorth + QStringLiteral(": ") +
                     kOffice);
        // One "Unlocking products" job per distinct depot: 2 here for south and north.
        QCOMPARE(m_host->jobs(QStringLiteral("Unlocking products")), 2);
        QCOMPARE(lockedOn(kLegacy, kSouth), std::optional<bool>(false));
        QCOMPARE(lockedOn(kOffice, kNorth), std::optional<bool>(false));
        // No depot question: each row is unlocked on its own depot, and the list is fetched again
        // once for the remembered "ALL".
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_DEPOT), 0);
        QCOMPARE(m_host->jobs(QStringLiteral("Get locked products on depot")), 1);
        // With both locks gone, the refreshed list is empty.
        QCOMPARE(c.model_products->rowCount(), 0);

        // Closing forgets the depot; a cancelled question leaves a usable window.
        d->btnClose->click();
        // Closing forgets the chosen depot and drops the shared locked-products cache, so the next
        // opening asks and fetches again.
        QCOMPARE(c.selected_depot(), std::nullopt);
        QVERIFY(!BaseController::lockedproductlist_dict);
        // A lock is put back so the later refresh has something to list.
        QVERIFY(sb().setProductLocked(kLegacy, kSouth, true));
        m_host->reset();
        // The depot question is cancelled: no depot, a "No depot selected" title, a "Processing
        // canceled!" note and no fetch job.
        m_host->answers = {text(QString(), false)};
        d->show_();
        QCOMPARE(c.selected_depot(), std::nullopt);
        QVERIFY(d->windowTitle().endsWith(QLatin1String(" - No depot selected")));
        QVERIFY(m_host->shown(MsgEnum::MS_ALWAYS, QStringLiteral("Processing canceled!")));
        QCOMPARE(m_host->jobs(QStringLiteral("Get locked products on depot")), 0);
        QVERIFY(d->splash()->isHidden());
        // Refresh asks the depot question again. "depot-south... (Depot South)" selects the south
        // depot by the text before the blank.
        m_host->answers = {text(kSouth + QStringLiteral(" (Depot South)"))};
        d->btnRefresh->click();
        QCOMPARE(column(c.model_products, 0), QStringList{kLegacy});
        // Escape closes the dialog like its close button and brings the start dialog back.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QVERIFY(m_host->startup()->isVisible());
        // Unlocks again so the sandbox is back to its state from before the test.
        QVERIFY(sb().setProductLocked(kLegacy, kSouth, false));
    }

    // The config server chosen by its address lists its locks under its own id; a name no
    // depot of the server has is an error saying so, with an empty table.
    void lockedProductsByAddress() {
        // A lock on the config server's own depot id.
        QVERIFY(sb().setProductLocked(kOffice, sb().configServerId(), true));
        cfg().set_use_depot_funcs(QStringLiteral("True"));
        // The depot cache maps names to descriptions. The first entry is the config server's
        // address, the second a name that no depot of the server has.
        cfg().set_depotcache({{sb().host(), QStringLiteral("only config server")},
                              {QStringLiteral("depot-nowhere.example"), QStringLiteral("gone")}});
        LockedProductsComponent c(m_host.get());
        LockedProductsDialog d(&c, m_host->mainWindow());
        // Chosen by its address, the config server's locks are still listed with its id in the
        // depot column.
        m_host->answers = {text(sb().host() + QStringLiteral(" (only config server)"))};
        d.show_();
        QCOMPARE(column(c.model_products, 0), QStringList{kOffice});
        QCOMPARE(column(c.model_products, 2), QStringList{sb().configServerId()});

        m_host->reset();
        // A name that is in the cache but matches no depot of the server.
        m_host->answers = {text(QStringLiteral("depot-nowhere.example (only config server)"))};
        d.btnRefresh->click();
        // All recorded texts, joined with '|' into the failure message if the expected error is
        // missing.
        QStringList said;
        for (const auto& m : m_host->messages)
            said << m.second;
        QVERIFY2(m_host->shown(MsgEnum::MS_ERR,
                               QStringLiteral("Get locked products on depot: No depot of the server matches "
                                              "\"depot-nowhere.example\": no locked products listed.")),
                 qPrintable(said.join(QLatin1Char('|'))));
        // The error replaces the success message, so both checks are needed.
        QVERIFY(
            !m_host->shown(MsgEnum::MS_INFO,
                           QStringLiteral("Get locked products on depot: Action completed successfully!")));
        QCOMPARE(c.model_products->rowCount(), 0);
        d.btnClose->click();
        // Puts the lock back to its state from before the test.
        QVERIFY(sb().setProductLocked(kOffice, sb().configServerId(), false));
    }

    // ---- bundle ---------------------------------------------------------------------------------

    // Three products in the order of selection become three setup-before dependencies; an
    // invalid name is asked again with the text kept, an existing folder with "meta-" again.
    void bundle() {
        // The existing "meta-taken" folder in the development directory makes that name count as
        // taken.
        QDir(m_devDir.path()).mkpath(QStringLiteral("meta-taken"));
        BundleComponent c(m_host.get());
        BundleDialog window(&c, m_host->mainWindow());
        BundleDialog* d = &window;
        d->show_();
        QCOMPARE(column(c.model_products, 0), (QStringList{kLegacy, kOffice, kRuntime, kTools}));
        // Selected as tools, office, runtime, which differs from the table's sorted order. The
        // dependencies must follow this selection order.
        selectRows(d->tblProducts, {kTools, kOffice, kRuntime});
        m_host->reset();
        // Four answers in order: yes to create; "Meta-Office", which is refused for its capitals;
        // "meta-taken", which is refused because its folder exists; and "meta-office", which is
        // accepted.
        m_host->answers = {yes(), text(QStringLiteral("Meta-Office")), text(QStringLiteral("meta-taken")),
                           text(QStringLiteral("meta-office"))};
        d->btnCreate->click();
        QVERIFY(!d->isVisible());
        // The recorded messages run 0 confirmation, 1 name prompt, 2 invalid name, 3 prompt, 4
        // name exists, 5 prompt. preloads shares these indexes: "meta-" at 1, the refused text
        // "Meta-Office" kept at 3, and "meta-" again at 5.
        QCOMPARE(m_host->messages.at(0).second,
                 QStringLiteral("Create product bundle now?\n\nChosen products:\n\n") +
                     (QStringList{kTools, kOffice, kRuntime}.join(QLatin1Char('\n'))));
        const QString prompt =
            QStringLiteral("Please enter package name (allowed characters: a-z, 0-9, -_.):");
        QCOMPARE(m_host->preloads.at(1), QStringLiteral("meta-"));
        QVERIFY(m_host->shown(MsgEnum::MS_ALWAYS, QStringLiteral("Package name is no valid product id!")));
        QCOMPARE(m_host->messages.at(3).second, prompt);
        QCOMPARE(m_host->preloads.at(3), QStringLiteral("Meta-Office"));
        QVERIFY(m_host->shown(
            MsgEnum::MS_ALWAYS,
            QStringLiteral("Package name already exists. Please choose another package name!")));
        QCOMPARE(m_host->preloads.at(5), QStringLiteral("meta-"));

        const QString folder = QDir(m_devDir.path()).filePath(QStringLiteral("meta-office"));
        // The new bundle becomes the host's project, in a folder named after the package inside
        // the development directory.
        QCOMPARE(m_host->controlData()->projectfolder(), folder);
        const QString control = readFile(folder + QStringLiteral("/VESK/control"));
        QStringList required;
        // Splitting on the section header and dropping part 0, the text before the first
        // dependency, leaves one block per dependency.
        for (const QString& block : control.split(QStringLiteral("[ProductDependency]")).mid(1)) {
            QVERIFY(block.contains(QLatin1String("action: setup\n")));
            QVERIFY(block.contains(QLatin1String("requiredStatus: installed\n")));
            QVERIFY(block.contains(QLatin1String("requirementType: before\n")));
            QVERIFY(!block.contains(QLatin1String("requiredAction")));
            // The text after "requiredProduct: " up to the end of its line.
            required
                << block.section(QStringLiteral("requiredProduct: "), 1).section(QLatin1Char('\n'), 0, 0);
        }
        QCOMPARE(required, (QStringList{kTools, kOffice, kRuntime}));
        // The generated control file also carries this priority, the dummy setup script and the
        // accepted id.
        QVERIFY(control.contains(QLatin1String("priority: -100\n")));
        QVERIFY(control.contains(QLatin1String("setupScript: dummy.veskscript\n")));
        QVERIFY(control.contains(QLatin1String("id: meta-office\n")));
        // The script named in the control file must also exist as a file in CLIENT_DATA.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/CLIENT_DATA/dummy.veskscript")));
    }

    // The unchanged proposal is a valid name; with comments on save the user is asked twice.
    // Unsaved changes kept: nothing is created and the open project gets nothing.
    void bundleEdges() {
        // With comments on save, each save of the new project asks for a comment. Together with
        // the name question that makes the 3 phrase questions checked below.
        cfg().set_chlog_on_save(QStringLiteral("True"));
        BundleComponent c(m_host.get());
        // Answers: yes to create, the unchanged proposal "meta-" as name, then one comment for
        // each of the two saves.
        m_host->answers = {yes(), text(QStringLiteral("meta-")), text(QStringLiteral("first save")),
                           text(QStringLiteral("second save"))};
        // Called on the component directly, without opening the dialog.
        c.create_bundle({kRuntime});
        // The unchanged proposal "meta-" is accepted as it stands and becomes the folder name.
        const QString folder = QDir(m_devDir.path()).filePath(QStringLiteral("meta-"));
        QCOMPARE(m_host->controlData()->projectfolder(), folder);
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_PHRASE), 3);
        const QString control = readFile(folder + QStringLiteral("/VESK/control"));
        QVERIFY(control.contains(QLatin1String("SAVE COMMENT: first save")));
        QVERIFY(control.contains(QLatin1String("SAVE COMMENT: second save")));
        // Turned off again so the rest of this test asks for no comments.
        cfg().set_chlog_on_save(QStringLiteral("False"));

        m_host->reset();
        // The host now reports unsaved changes, so creating a bundle first asks about them.
        m_host->unsaved = true;
        // The dependency count of the open project before the attempt, for comparison afterwards.
        const int dependencies = m_host->controlData()->dependencies().size();
        // The third answer declines at the unsaved-changes question: no folder is made, and the
        // open project keeps its folder and dependencies.
        m_host->answers = {yes(), text(QStringLiteral("meta-kept")), no()};
        c.create_bundle({kOffice, kTools});
        QVERIFY(!QFileInfo::exists(QDir(m_devDir.path()).filePath(QStringLiteral("meta-kept"))));
        QCOMPARE(m_host->controlData()->projectfolder(), folder);
        QCOMPARE(m_host->controlData()->dependencies().size(), dependencies);

        // Cancelling the name: the start dialog comes back, nothing is created.
        m_host->reset();
        // With no open project and the start dialog hidden, the check below shows that the cancel
        // path brings the start dialog back.
        m_host->projectOpen = false;
        m_host->startup()->hide();
        // The name question is cancelled with ok=false.
        m_host->answers = {yes(), text(QStringLiteral("meta-x"), false)};
        c.create_bundle({kOffice});
        QVERIFY(m_host->shown(MsgEnum::MS_ALWAYS, QStringLiteral("Package creation canceled!")));
        QVERIFY(m_host->startup()->isVisible());
        QVERIFY(!QFileInfo::exists(QDir(m_devDir.path()).filePath(QStringLiteral("meta-x"))));
    }

    // ---- scheduler: client tree -------------------------------------------------------------------

    void clientTree_data() {
        // Host groups as the server lists them, each with a parent group id or null for a top
        // group.
        QTest::addColumn<QJsonArray>("groups");
        // Group and client links, each giving a group id and a client id.
        QTest::addColumn<QJsonArray>("links");
        QTest::addColumn<QStringList>("tree"); // "parent/child" paths of the model, depth first
        QTest::addColumn<bool>("collector");   // a "_not_assigned" group was added
        // Builds a host group object. A null parent makes a top group.
        const auto group = [](const char* id, const QJsonValue& parent) {
            return QJsonObject{{QStringLiteral("id"), QString::fromUtf8(id)},
                               {QStringLiteral("parentGroupId"), parent},
                               {QStringLiteral("type"), QStringLiteral("HostGroup")}};
        };
        const auto link = [](const char* groupId, const char* client) {
            return QJsonObject{{QStringLiteral("groupId"), QString::fromUtf8(groupId)},
                               {QStringLiteral("objectId"), QString::fromUtf8(client)}};
        };
        // With no links every client is unassigned. The three clients appear under a
        // "_not_assigned" group below clientdirectory, and that group is added to the groups
        // cache.
        QTest::newRow("no links: all unassigned")
            << QJsonArray{group("clientdirectory", QJsonValue::Null)} << QJsonArray{}
            << QStringList{QStringLiteral("Root"),
                           QStringLiteral("Root/clientdirectory"),
                           QStringLiteral("Root/clientdirectory/_not_assigned"),
                           QStringLiteral("Root/clientdirectory/_not_assigned/c1"),
                           QStringLiteral("Root/clientdirectory/_not_assigned/c2"),
                           QStringLiteral("Root/clientdirectory/_not_assigned/c3")}
            << true;
        // "orphan" has a parent that does not exist, so it and its link for c2 do not appear. c1
        // appears under office and under floor2. Within a group, subgroups come before clients,
        // and clients keep link order, so c3 comes before c1. Every client has a link, so no
        // collector is added.
        QTest::newRow("subgroups and a direct client")
            << QJsonArray{group("clientdirectory", QJsonValue::Null), group("office", "clientdirectory"),
                          group("floor1", "office"), group("floor2", "office"), group("orphan", "missing")}
            << QJsonArray{link("office", "c1"), link("floor1", "c2"), link("floor2", "c3"),
                          link("floor2", "c1"), link("orphan", "c2")}
            << QStringList{QStringLiteral("Root"),
                           QStringLiteral("Root/clientdirectory"),
                           QStringLiteral("Root/clientdirectory/office"),
                           QStringLiteral("Root/clientdirectory/office/floor1"),
                           QStringLiteral("Root/clientdirectory/office/floor1/c2"),
                           QStringLiteral("Root/clientdirectory/office/floor2"),
                           QStringLiteral("Root/clientdirectory/office/floor2/c3"),
                           QStringLiteral("Root/clientdirectory/office/floor2/c1"),
                           QStringLiteral("Root/clientdirectory/office/c1")}
            << false;
        // Without a clientdirectory group the unassigned clients c2 and c3 are not shown, yet the
        // "_not_assigned" group is still added to the groups cache.
        QTest::newRow("no clientdirectory: unassigned not shown")
            << QJsonArray{group("lab", QJsonValue::Null)} << QJsonArray{link("lab", "c1")}
            << QStringList{QStringLiteral("Root"), QStringLiteral("Root/lab"), QStringLiteral("Root/lab/c1")}
            << true;
    }
    // Built from the caches: only leaves are selectable, descriptions come from the clients, and
    // a second build from the same caches adds no second "_not_assigned".
    void clientTree() {
        QFETCH(QJsonArray, groups);
        QFETCH(QJsonArray, links);
        QFETCH(QStringList, tree);
        QFETCH(bool, collector);
        // Turns a JSON array into the cache's list type. Non-object values become empty objects.
        const auto list = [](const QJsonArray& a) {
            JsonObjectList out;
            for (const QJsonValue& v : a)
                out << v.toObject();
            return out;
        };
        // Three clients c1 to c3 with descriptions "desc c1" and so on.
        JsonObjectList clients;
        for (const char* id : {"c1", "c2", "c3"})
            clients << QJsonObject{
                {QStringLiteral("id"), QString::fromUtf8(id)},
                {QStringLiteral("description"), QString(QStringLiteral("desc ") + QString::fromUtf8(id))}};
        // The caches are filled directly, so the tree is built without asking the server.
        BaseController::clientlist_dict = clients;
        BaseController::groups_dict = list(groups);
        BaseController::clientgroups_dict = list(links);
        SchedulerComponent c(m_host.get());
        // Two builds from the same caches must give the same tree. The second build must not add
        // another "_not_assigned" group.
        for (int round = 0; round < 2; ++round) {
            c.update_model_data_clients();
            QStringList paths;
            // Depth first: each row's path is recorded before its children are walked. Paths are
            // joined with '/' from the invisible root.
            std::function<void(const QModelIndex&, const QString&)> walk = [&](const QModelIndex& parent,
                                                                               const QString& prefix) {
                for (int r = 0; r < c.model_clients->rowCount(parent); ++r) {
                    const QModelIndex idx = c.model_clients->index(r, 0, parent);
                    const QString path = prefix + idx.data().toString();
                    paths << path;
                    const QStandardItem* item = c.model_clients->itemFromIndex(idx);
                    const QStandardItem* desc = c.model_clients->itemFromIndex(idx.siblingAtColumn(1));
                    // Only leaves can be selected. Group rows with children cannot, and no row can
                    // be edited.
                    QCOMPARE(item->isSelectable(), !item->hasChildren());
                    QVERIFY(!item->isEditable());
                    QVERIFY(!desc->isSelectable());
                    // A row counts as a client when its last path part starts with 'c', it has no
                    // children, it lies deeper than one level and it is not "clientdirectory". For
                    // example, "Root/clientdirectory/_not_assigned/c1" is a client and "Root/lab"
                    // is not. Only clients show a description.
                    const bool client =
                        path.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('c')) &&
                        !item->hasChildren() && path.count(QLatin1Char('/')) > 1 &&
                        path.section(QLatin1Char('/'), -1) != QLatin1String("clientdirectory");
                    QCOMPARE(desc->text(),
                             client ? QStringLiteral("desc ") + idx.data().toString() : QString());
                    walk(idx, path + QLatin1Char('/'));
                }
            };
            walk(QModelIndex(), QString());
            QCOMPARE(paths, tree);
        }
        // Counts "_not_assigned" entries in the groups cache after both builds: 1 when a collector
        // was expected, otherwise 0.
        int notAssigned = 0;
        for (const QJsonObject& g : *BaseController::groups_dict)
            notAssigned += g.value(QStringLiteral("id")).toString() == SchedulerComponent::NOT_ASSIGNED;
        QCOMPARE(notAssigned, collector ? 1 : 0);
    }

    // ---- scheduler against atd ---------------------------------------------------------------------

    // Two clients and two products with wake-up and on-demand: twelve jobs, listed with their
    // moments after the server is asked again; remove selected, a foreign job, clear all, and a
    // cancelled server question that leaves the list as it was.
    void scheduler() {
        // Starts from an empty queue D, so the counts below are this test's jobs only.
        clearQueue();
        // Wake-up jobs go 15 minutes before the chosen moment.
        cfg().set_wol_lead_time(QStringLiteral("15"));
        // With the warning on, opening the list first shows an MS_ALWAYS message about queue D.
        cfg().set_no_at_warning_msg(QStringLiteral("False"));
        SchedulerComponent c(m_host.get());
        JobListDialog window(&c, m_host->mainWindow());
        JobListDialog* list = &window;
        JobCreatorDialog* creator = window.creator();
        // Opening the list asks which server runs the jobs, and server() picks the configured one.
        m_host->answers = {server()};
        list->show_();
        QVERIFY(m_host->messages.at(0).first == MsgEnum::MS_ALWAYS);
        QVERIFY(m_host->messages.at(0).second.contains(QLatin1String("queue D")));
        QVERIFY(!m_host->startup()->isVisible());
        QCOMPARE(c.at_server(), cfg().vesk_server());
        QCOMPARE(list->windowTitle(), QStringLiteral("Job list - Current server: ") + cfg().vesk_server());
        QCOMPARE(c.model_jobs->rowCount(), 0);

        list->btnCreate->click();
        QVERIFY(creator->isVisible());
        // The sandbox has no "clientdirectory": groups below the top groups only.
        const QModelIndexList pc1 = c.model_clients->match(c.model_clients->index(0, 0), Qt::DisplayRole,
                                                           kPc1, -1, Qt::MatchExactly | Qt::MatchRecursive);
        const QModelIndexList pc2 = c.model_clients->match(c.model_clients->index(0, 0), Qt::DisplayRole,
                                                           kPc2, -1, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(pc1.size(), 1);
        QCOMPARE(pc2.size(), 1);
        QCOMPARE(pc1.first().siblingAtColumn(1).data().toString().isNull(), false);
        // The root row is expanded when the creator opens.
        QVERIFY(creator->tblClients->isExpanded(c.model_clients->index(0, 0)));
        creator->tblClients->selectionModel()->select(pc1.first(), QItemSelectionModel::Select);
        creator->tblClients->selectionModel()->select(pc2.first(), QItemSelectionModel::Select);
        selectRows(creator->tblProducts, {kOffice, kRuntime});
        // 13 Dec 2999 00:05 on the server, so the wake-up moment 15 minutes earlier is 12 Dec 2999
        // 23:50.
        creator->dateSelector->setSelectedDate(QDate(2999, 12, 13));
        creator->timeSelector->setTime(QTime(0, 5));
        creator->rdUpdate->setChecked(true);
        creator->chkWOL->setChecked(true);
        creator->chkOnDemand->setChecked(true);
        m_host->reset();
        // Yes to "Create AT jobs now?", then the depot question for the list that reloads
        // afterwards.
        m_host->answers = {yes(), server()};
        creator->btnCreate->click();
        QVERIFY(!creator->isVisible());
        QVERIFY(m_host->messages.at(0) ==
                qMakePair(MsgEnum::MS_QUEST_YESNO, QStringLiteral("Create AT jobs now?")));
        QCOMPARE(m_host->jobs(QStringLiteral("Create AT jobs")), 1);
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_DEPOT), 1);
        // 2 clients × 2 products × 3 jobs (wake-up, update, on demand) gives 12 jobs, 4 of each
        // kind.
        QCOMPARE(queued(), 12);
        QCOMPARE(c.model_jobs->rowCount(), 12);
        // Sorted by job id in the view; wake-up 15 minutes earlier, on the day before.
        QStringList ids;
        // Column 5 holds the at job id. In the view's order the ids must rise numerically.
        for (int r = 0; r < 12; ++r) {
            const QModelIndex i = list->tblJobs->model()->index(r, 5);
            ids << i.data().toString();
        }
        for (int r = 1; r < 12; ++r)
            QVERIFY(ids.at(r - 1).toInt() < ids.at(r).toInt());
        const QAbstractItemModel* view = list->tblJobs->model();
        QMap<QString, int> kinds;
        for (int r = 0; r < 12; ++r) {
            const QString action = view->index(r, 2).data().toString();
            ++kinds[action];
            const QString when =
                view->index(r, 3).data().toString() + QLatin1Char(' ') + view->index(r, 4).data().toString();
            // Column 3 holds the date and column 4 the time. Wake-up jobs show the earlier moment,
            // and update and on-demand jobs show the chosen one.
            QCOMPARE(when, action == QLatin1String("wol") ? QStringLiteral("12 Dec 2999 23:50:00")
                                                          : QStringLiteral("13 Dec 2999 00:05:00"));
            // Column 6 is the server account that owns the job.
            QCOMPARE(view->index(r, 6).data().toString(), sb().user());
        }
        QCOMPARE(kinds.value(QStringLiteral("wol")), 4);
        QCOMPARE(kinds.value(QStringLiteral("update")), 4);
        QCOMPARE(kinds.value(QStringLiteral("on_demand")), 4);

        // Remove two selected jobs: fetched again without asking for the server.
        list->tblJobs->selectionModel()->select(view->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->tblJobs->selectionModel()->select(view->index(3, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QStringList removed{ids.at(0), ids.at(3)};
        m_host->reset();
        m_host->answers = {yes()};
        list->btnRemove->click();
        QCOMPARE(
            m_host->messages.at(0).second,
            QStringLiteral("Do you really want to remove the selected job id(s)? This can't be undone!"));
        // Removing refetches the list for the remembered server without asking for one.
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_DEPOT), 0);
        QCOMPARE(queued(), 10);
        QCOMPARE(c.model_jobs->rowCount(), 10);
        for (const QString& id : removed)
            QVERIFY(!column(c.model_jobs, 5).contains(id));

        // A job of the queue that the workbench did not make.
        QVERIFY(sb().ssh(QStringLiteral("echo %1 | at -q D -t 299912312359")
                             .arg(shell_quote(QStringLiteral("vesk-admin -d method host_delete a b c"))))
                    .ok());
        m_host->reset();
        m_host->answers = {server()};
        list->btnRefresh->click();
        QCOMPARE(c.model_jobs->rowCount(), 11);
        // Column 0, the client, shows "N/A" for this job because no client could be read from its
        // command.
        QCOMPARE(column(c.model_jobs, 0).count(QStringLiteral("N/A")), 1);

        // Refresh cancelled: no job, the list and its server stay.
        m_host->reset();
        // A cancelled server question starts no fetch job, keeps the 11 rows and keeps the
        // remembered server.
        m_host->answers = {text(QString(), false)};
        list->btnRefresh->click();
        QCOMPARE(m_host->jobs(QStringLiteral("Getting AT job list")), 0);
        QCOMPARE(c.model_jobs->rowCount(), 11);
        QCOMPARE(c.at_server(), cfg().vesk_server());

        // Clear all: no answers no, yes empties the queue.
        m_host->reset();
        // No leaves all 11 jobs queued. Yes removes every job of the queue, the one made outside
        // the workbench included.
        m_host->answers = {no()};
        list->btnClearAll->click();
        QCOMPARE(queued(), 11);
        m_host->answers = {yes()};
        list->btnClearAll->click();
        QCOMPARE(queued(), 0);
        QCOMPARE(c.model_jobs->rowCount(), 0);

        // Nothing selected in the creator: a warning, no job, the creator closes all the same
        // and the list asks for the server again.
        list->btnCreate->click();
        creator->tblClients->clearSelection();
        m_host->reset();
        m_host->answers = {server()};
        creator->btnCreate->click();
        QVERIFY(m_host->shown(MsgEnum::MS_WARN, QStringLiteral("No vesk client selected.")));
        QVERIFY(!creator->isVisible());
        QCOMPARE(m_host->asked(MsgEnum::MS_QUEST_DEPOT), 1);
        QCOMPARE(queued(), 0);

        // Escape closes the list and brings the start dialog back.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(m_host->startup()->isVisible());
    }

    // The server's wall clock in its own zone, as a moment without zone.
    static QDateTime serverWall() {
        // The current moment as a Berlin wall clock reading.
        const QDateTime berlin = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Berlin"));
        // The Berlin reading is stored as if it were UTC, so it can be compared with chosen(),
        // which is built the same way. For example, 14:30 in Berlin becomes 14:30 UTC.
        return QDateTime(berlin.date(), berlin.time(), Qt::UTC);
    }
    static QDateTime chosen(const JobCreatorDialog* creator) {
        // The creator's date and minute read as UTC, with no zone conversion.
        return QDateTime(creator->dateSelector->selectedDate(), creator->timeSelector->time(), Qt::UTC);
    }

    // The workbench in New York, the server in Berlin: the creator starts at the server's current
    // minute on every opening and shows the server's zone; a moment in the past of the server's
    // clock (hours ahead of this computer's) is asked about and, declined, creates nothing and
    // leaves the creator open with its choices. The server's current minute is no past moment.
    void creatorMoment() {
        // An empty queue, so the count stays 0 while nothing is created.
        clearQueue();
        SchedulerComponent c(m_host.get());
        JobListDialog window(&c, m_host->mainWindow());
        JobListDialog* list = &window;
        JobCreatorDialog* creator = window.creator();
        m_host->answers = {server()};
        list->show_();
        list->btnCreate->click();
        QVERIFY(creator->isVisible());
        // Opening the creator reads the server's time with one job.
        QCOMPARE(m_host->jobs(QStringLiteral("Reading the server's time")), 1);
        // Within 60 seconds of the server's wall clock, which allows for the dropped seconds and
        // for the run time between the two readings.
        QVERIFY2(qAbs(chosen(creator).secsTo(serverWall())) <= 60,
                 qPrintable(chosen(creator).toString(Qt::ISODate)));
        // The label names the server's zone, then its abbreviation starting with "CE", and ends
        // with the offset "UTC+01:00" or "UTC+02:00".
        QVERIFY2(creator->lblZone->text().startsWith(QLatin1String("Server time: Europe/Berlin, CE")),
                 qPrintable(creator->lblZone->text()));
        QVERIFY(creator->lblZone->text().contains(QRegularExpression(QStringLiteral("UTC\\+0[12]:00$"))));

        const QAbstractItemModel* tree = creator->tblClients->model();
        const QModelIndexList pc1 =
            tree->match(tree->index(0, 0), Qt::DisplayRole, kPc1, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(pc1.size(), 1);
        creator->tblClients->selectionModel()->select(pc1.first(), QItemSelectionModel::Select);
        selectRows(creator->tblProducts, {kOffice});
        // Two hours ago in Berlin is four hours ahead in New York.
        const QDateTime past = serverWall().addSecs(-2 * 3600);
        creator->dateSelector->setSelectedDate(past.date());
        creator->timeSelector->setTime(QTime(past.time().hour(), past.time().minute()));
        m_host->reset();
        // Declining the past-moment question is the only message. The creator stays open with its
        // client selection, and nothing is queued.
        m_host->answers = {no()};
        creator->btnCreate->click();
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY(m_host->messages.at(0).first == MsgEnum::MS_QUEST_YESNO);
        // The question starts with the chosen moment in "yyyy-MM-dd hh:mm" form followed by the
        // zone abbreviation.
        const QString expected =
            QStringLiteral("The chosen moment %1 CE").arg(past.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        QVERIFY2(m_host->messages.at(0).second.startsWith(expected),
                 qPrintable(m_host->messages.at(0).second));
        QVERIFY(m_host->messages.at(0).second.contains(QLatin1String("lies in the past")));
        QVERIFY(creator->isVisible());
        QCOMPARE(creator->tblClients->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(queued(), 0);

        // The server's current minute itself is no past moment.
        const QDateTime now = serverWall();
        creator->dateSelector->setSelectedDate(now.date());
        creator->timeSelector->setTime(QTime(now.time().hour(), now.time().minute()));
        m_host->reset();
        // The current minute brings no past-moment question, only "Create AT jobs now?". Declining
        // it queues nothing but still closes the creator.
        m_host->answers = {no(), server()};
        creator->btnCreate->click();
        QVERIFY(m_host->shown(MsgEnum::MS_QUEST_YESNO, QStringLiteral("Create AT jobs now?")));
        QVERIFY(!creator->isVisible());
        QCOMPARE(queued(), 0);

        // Opened again: the server's current minute again, whatever was chosen before.
        creator->dateSelector->setSelectedDate(QDate(2999, 1, 1));
        list->btnCreate->click();
        QVERIFY(qAbs(chosen(creator).secsTo(serverWall())) <= 60);
        // The host was reset before the last attempt, so 1 means this opening read the server's
        // time again.
        QCOMPARE(m_host->jobs(QStringLiteral("Reading the server's time")), 1);
        // Closes the creator before the list, so both are gone when the test ends.
        creator->reject();
        QTest::keyClick(list, Qt::Key_Escape);
    }

    // "Remove all" refused by the server: an error in the server's words; the list that cannot
    // be read afterwards says so and keeps the jobs it showed, which are all still queued.
    void removeAllRefused() {
        clearQueue();
        // Three jobs queued outside the workbench, far ahead so that none of them runs during the
        // test.
        for (int i = 0; i < 3; ++i)
            QVERIFY(sb().ssh(QStringLiteral("echo true | at -q D -t 299912312359")).ok());
        SchedulerComponent c(m_host.get());
        JobListDialog window(&c, m_host->mainWindow());
        JobListDialog* list = &window;
        m_host->answers = {server()};
        list->show_();
        QCOMPARE(c.model_jobs->rowCount(), 3);
        QVERIFY(list->lblListState->isHidden());

        // From now on the server refuses at and atq to the user.
        QVERIFY(sb().setAtDenied(true));
        m_host->reset();
        m_host->answers = {yes()};
        list->btnClearAll->click();
        QString removal;
        for (const auto& m : m_host->messages) {
            // Keeps the last error of the delete job.
            if (m.first == MsgEnum::MS_ERR && m.second.startsWith(QLatin1String("Delete every AT job: ")))
                removal = m.second;
        }
        QVERIFY2(removal.contains(QLatin1String("You do not have permission to use at")),
                 qPrintable(removal));
        QVERIFY(!m_host->shown(MsgEnum::MS_INFO,
                               QStringLiteral("Delete every AT job: Action completed successfully!")));
        // The refetch after the failed removal is refused as well, and it reports its own error.
        QVERIFY(m_host->shown(
            MsgEnum::MS_ERR,
            QStringLiteral("Getting AT job list: The server refused to list the AT jobs: You do "
                           "not have permission to use atq.")));
        // The list keeps the three rows it showed, and the state label says that the list could
        // not be read.
        QCOMPARE(c.model_jobs->rowCount(), 3);
        QVERIFY(!list->lblListState->isHidden());
        QVERIFY(list->lblListState->text().startsWith(QLatin1String("The job list could not be read")));
        QVERIFY(sb().setAtDenied(false));
        // With at allowed again, all three jobs are still queued.
        QCOMPARE(queued(), 3);

        m_host->reset();
        m_host->answers = {server()};
        // A successful refresh hides the state label again.
        list->btnRefresh->click();
        QVERIFY(list->lblListState->isHidden());
        QCOMPARE(c.model_jobs->rowCount(), 3);
        m_host->answers = {yes()};
        list->btnClearAll->click();
        QCOMPARE(queued(), 0);
        QCOMPARE(c.model_jobs->rowCount(), 0);
        QTest::keyClick(list, Qt::Key_Escape);
    }

    // The date column sorts by the moment, not by its text, and shows the month in the
    // program's language.
    void jobListDates() {
        clearQueue();
        // Moments in at's CCYYMMDDhhmm form. As text, "01 Feb 2999" sorts before "01 Jan 3000" and
        // that before "31 Dec 2999". Sorted by moment, the order must be Feb 2999, 31 Dec 08:00,
        // 31 Dec 23:59, 1 Jan 3000.
        for (const char* moment : {"299912312359", "299902011200", "300001010000", "299912310800"})
            QVERIFY(
                sb().ssh(QStringLiteral("echo true | at -q D -t %1").arg(QString::fromLatin1(moment))).ok());
        // Makes the translation resources available to the translator.
        initGuiResources();
        Translator* translator = Translator::instance(qApp);
        // The guard reinstalls English when the test returns, also after a failed check.
        struct English {
            Translator* t;
            ~English() { t->install_translations(QStringLiteral("en")); }
        } english{translator};
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("de")}) {
            translator->install_translations(language);
            // Waits until the language change has reached the default locale.
            QTRY_COMPARE(QLocale().language(),
                         language == QLatin1String("de") ? QLocale::German : QLocale::English);
            // Each language gets fresh caches and its own component and dialog.
            resetCaches();
            SchedulerComponent c(m_host.get());
            JobListDialog list(&c, m_host->mainWindow());
            m_host->answers = {server()};
            list.show_();
            // Sorting the date column ascending must order the rows by moment, not by text.
            list.tblJobs->sortByColumn(SchedulerComponent::DATE_COLUMN, Qt::AscendingOrder);
            const QAbstractItemModel* view = list.tblJobs->model();
            QStringList shown;
            for (int r = 0; r < view->rowCount(); ++r)
                shown << view->index(r, SchedulerComponent::DATE_COLUMN).data().toString() +
                             QLatin1Char(' ') +
                             view->index(r, SchedulerComponent::TIME_COLUMN).data().toString();
            const QLocale here;
            // Expected text for a moment in the current locale, using the component's date format
            // and the given time.
            const auto at = [&here](int y, int m, int d, const char* time) {
                return QString(here.toString(QDate(y, m, d), SchedulerComponent::DATE_FORMAT) +
                               QLatin1Char(' ') + QString::fromLatin1(time));
            };
            QCOMPARE(shown, (QStringList{at(2999, 2, 1, "12:00:00"), at(2999, 12, 31, "08:00:00"),
                                         at(2999, 12, 31, "23:59:00"), at(3000, 1, 1, "00:00:00")}));
            // In German the month appears as "Dez". In English the exact text is checked.
            if (language == QLatin1String("de"))
                QVERIFY2(shown.at(1).startsWith(QLatin1String("31 Dez")), qPrintable(shown.at(1)));
            else
                QCOMPARE(shown.at(1), QStringLiteral("31 Dec 2999 08:00:00"));
            // Descending puts the latest moment, 1 Jan 3000, first.
            list.tblJobs->sortByColumn(SchedulerComponent::DATE_COLUMN, Qt::DescendingOrder);
            QCOMPARE(view->index(0, SchedulerComponent::DATE_COLUMN).data().toString(),
                     here.toString(QDate(3000, 1, 1), SchedulerComponent::DATE_FORMAT));
            QTest::keyClick(&list, Qt::Key_Escape);
        }
        // Removes the four jobs for later tests.
        clearQueue();
    }

    // A to Z on every level of the client tree.
    void clientTreeOrder() {
        SchedulerComponent c(m_host.get());
        JobListDialog list(&c, m_host->mainWindow());
        m_host->answers = {server()};
        list.show_();
        list.btnCreate->click();
        const QAbstractItemModel* tree = list.creator()->tblClients->model();
        // At each level the names must equal their own sort. std::sort on QString compares UTF-16
        // code units, so capitals sort before lower case.
        std::function<void(const QModelIndex&)> ascending = [&](const QModelIndex& parent) {
            QStringList names;
            for (int r = 0; r < tree->rowCount(parent); ++r) {
                names << tree->index(r, 0, parent).data().toString();
                ascending(tree->index(r, 0, parent));
            }
            QStringList sorted = names;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(names, sorted);
        };
        ascending(QModelIndex());
        const QModelIndex root = tree->index(0, 0);
        // The root has two groups, and "lab" comes first.
        QCOMPARE(tree->rowCount(root), 2);
        QCOMPARE(tree->index(0, 0, root).data().toString(), QStringLiteral("lab"));
        // Closes the creator, then the list.
        list.creator()->reject();
        QTest::keyClick(&list, Qt::Key_Escape);
    }

    // A client picked under two groups is scheduled once, a name with a blank whole; with at
    // denied to the user the window shows an error in the server's words, not a success.
    void creatorClients() {
        clearQueue();
        // The guard lives until the function returns, so the extra clients exist for the whole
        // test and the store is then put back.
        const std::unique_ptr<StoreBack> back = addOddClients();
        SchedulerComponent c(m_host.get());
        JobListDialog window(&c, m_host->mainWindow());
        JobListDialog* list = &window;
        JobCreatorDialog* creator = window.creator();
        m_host->answers = {server()};
        list->show_();
        list->btnCreate->click();
        const QAbstractItemModel* tree = creator->tblClients->model();
        const QModelIndex root = tree->index(0, 0);
        const QModelIndexList pc1 =
            tree->match(root, Qt::DisplayRole, kPc1, -1, Qt::MatchExactly | Qt::MatchRecursive);
        const QModelIndexList spaced = tree->match(root, Qt::DisplayRole, QStringLiteral("pc 004.example"),
                                                   -1, Qt::MatchExactly | Qt::MatchRecursive);
        // pc-001 is found twice, under its sandbox group and under "lab". The client with a blank
        // in its id is found once.
        QCOMPARE(pc1.size(), 2);
        QCOMPARE(spaced.size(), 1);
        // Three tree rows are selected for two distinct clients.
        for (const QModelIndex& i : pc1 + spaced)
            creator->tblClients->selectionModel()->select(i, QItemSelectionModel::Select);
        selectRows(creator->tblProducts, {kOffice});
        // One product at one moment: one job per client.
        creator->dateSelector->setSelectedDate(QDate(2999, 12, 13));
        creator->timeSelector->setTime(QTime(0, 5));
        m_host->reset();
        m_host->answers = {yes(), server()};
        creator->btnCreate->click();
        QVERIFY(!creator->isVisible());
        QCOMPARE(m_host->jobs(QStringLiteral("Create AT jobs")), 1);
        // 2 jobs: pc-001, picked twice, is scheduled once.
        QCOMPARE(queued(), 2);
        // Column 0 is the client. After sorting, "pc 004.example" comes before pc-001 because a
        // blank sorts before '-'.
        QStringList clients = column(c.model_jobs, 0);
        clients.sort();
        QCOMPARE(clients, (QStringList{QStringLiteral("pc 004.example"), kPc1}));

        // Denied at: an error naming the refusal, for the jobs and for the list.
        list->btnCreate->click();
        QVERIFY(sb().setAtDenied(true));
        const QModelIndexList pc1Again =
            tree->match(tree->index(0, 0), Qt::DisplayRole, kPc1, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(pc1Again.size(), 1);
        creator->tblClients->selectionModel()->select(pc1Again.first(), QItemSelectionModel::Select);
        selectRows(creator->tblProducts, {kRuntime});
        creator->dateSelector->setSelectedDate(QDate(2999, 12, 13));
        m_host->reset();
        m_host->answers = {yes(), server()};
        creator->btnCreate->click();
        QVERIFY(sb().setAtDenied(false));
        // The create job still runs once and reports the refusal in the server's words.
        QCOMPARE(m_host->jobs(QStringLiteral("Create AT jobs")), 1);
        QString shown;
        for (const auto& m : m_host->messages) {
            if (m.first == MsgEnum::MS_ERR && m.second.startsWith(QLatin1String("Create AT jobs: ")))
                shown = m.second;
        }
        QVERIFY2(shown.contains(QLatin1String("You do not have permission to use at.")), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("No AT job was created.")));
        QVERIFY(!m_host->shown(MsgEnum::MS_INFO,
                               QStringLiteral("Create AT jobs: Action completed successfully!")));
        QVERIFY(m_host->shown(
            MsgEnum::MS_ERR,
            QStringLiteral("Getting AT job list: The server refused to list the AT jobs: You do "
                           "not have permission to use atq.")));
        // The two jobs from before are all that is queued.
        QCOMPARE(queued(), 2);
        QTest::keyClick(list, Qt::Key_Escape);
        // Empties the queue. The store guard then restores the store as the function returns.
        clearQueue();
    }

    // ---- from the main window -------------------------------------------------------------------

    // Each tool opens from its menu action and from its start dialog button, lists what the
    // sandbox has, hides the start dialog while open and brings it back when closed.
    void fromTheWindow() {
        // The tools need online mode to be offered from the window.
        NETMODE = QStringLiteral("online");
        QList<QPair<MsgEnum, QString>> shown;
        // Every message box of the real controller goes through this callback, which records it.
        // Depot questions get the configured server, yes/no questions yes, and phrase questions
        // the bundle name "meta-window". Other boxes get no answer.
        MainWindowController::setBoxAnswerer([&](const QString& msg, MsgEnum type, const QString&) {
            shown << qMakePair(type, msg);
            if (type == MsgEnum::MS_QUEST_DEPOT)
                return text(depotLine());
            if (type == MsgEnum::MS_QUEST_YESNO)
                return yes();
            if (type == MsgEnum::MS_QUEST_PHRASE)
                return text(QStringLiteral("meta-window"));
            return MsgAnswer::none();
        });
        CommandLineArgs args;
        // Skips the update check on start.
        args.noupdate = true;
        {
            // A scope of its own, so the controller and its windows are destroyed before the
            // callback is removed below.
            MainWindowController ctr(args);
            MainWindow* w = ctr.ui();
            StartupDialog* start = ctr.startup();
            QTRY_VERIFY(start->isVisible());
            // One tool: its menu action, the object name of its start dialog button, its dialog,
            // and a row count that must be positive. Tools whose content is not counted return 1.
            struct Tool {
                QAction* action;
                const char* button;
                QDialog* dialog;
                std::function<int()> rows;
            };
            const QList<Tool> tools = {
                {w->actionUninstall, "btnStartUninstall", ctr.quickuninstall.get(),
                 [&] {
                     return ctr.quickuninstall->component()->model_products->rowCount();
                 }},
                {w->actionLockedProducts, "btnStartUnlock", ctr.lockedproducts.get(),
                 [] {
                     return 1;
                 }},
                {w->actionBundleCreation, "btnStartBundle", ctr.bundle.get(),
                 [&] {
                     return ctr.bundle->component()->model_products->rowCount();
                 }},
                {w->actionScheduler, "btnStartJobSched", ctr.scheduler.get(),
                 [] {
                     return 1;
                 }},
                {w->actionDeploy, "btnStartDeploy", ctr.deployagent.get(),
                 [] {
                     return 1;
                 }},
            };
            // Each tool is opened twice, once by its action and once by its start dialog button.
            // Each time Escape must bring the start dialog back.
            for (const Tool& tool : tools) {
                // The dialog's class name labels every failure message of this loop.
                const QString name = tool.dialog->metaObject()->className();
                QVERIFY2(tool.action->isEnabled(), qPrintable(name));
                tool.action->trigger();
                QTRY_VERIFY2(tool.dialog->isVisible(), qPrintable(name));
                QVERIFY2(!start->isVisible(), qPrintable(name));
                QVERIFY2(tool.rows() > 0, qPrintable(name));
                QTest::keyClick(tool.dialog, Qt::Key_Escape);
                QTRY_VERIFY2(!tool.dialog->isVisible(), qPrintable(name));
                QTRY_VERIFY2(start->isVisible(), qPrintable(name));

                // The button is found by object name among the start dialog's children.
                auto* button = start->findChild<QAbstractButton*>(QString::fromLatin1(tool.button));
                QVERIFY2(button && button->isEnabled(), tool.button);
                button->click();
                QTRY_VERIFY2(tool.dialog->isVisible(), qPrintable(name));
                QTest::keyClick(tool.dialog, Qt::Key_Escape);
                QTRY_VERIFY2(start->isVisible(), qPrintable(name));
            }
            // The depot question was answered with the configured server, so both titles end with
            // it.
            QVERIFY(ctr.lockedproducts.get()->windowTitle().endsWith(cfg().vesk_server()));
            QVERIFY(ctr.scheduler.get()->windowTitle().endsWith(cfg().vesk_server()));

            // A bundle becomes the window's open project, its dependencies shown in the window.
            ctr.bundle->component()->create_bundle({kOffice, kRuntime});
            QVERIFY(ctr.activeProject());
            QCOMPARE(ctr.controlData()->projectfolder(),
                     QDir(m_devDir.path()).filePath(QStringLiteral("meta-window")));
            // The two products become the window's two dependencies, and the project counts as
            // unchanged.
            QCOMPARE(ctr.model_dependencies->rowCount(), 2);
            QVERIFY(!ctr.modelDataChanged());
            QVERIFY(!start->isVisible());
        }
        // Removes the callback so later message boxes are no longer answered by it.
        MainWindowController::setBoxAnswerer({});
    }

    // ---- language ------------------------------------------------------------------------------------

    // A language change re-translates the forms, the busy text and the components' headers.
    void languageChange() {
        // Loads the resources that hold the translations.
        initGuiResources();
        QuickUninstallComponent uninstall(m_host.get());
        UninstallDialog uninstallWindow(&uninstall, m_host->mainWindow());
        SchedulerComponent scheduler(m_host.get());
        JobListDialog schedulerWindow(&scheduler, m_host->mainWindow());
        Translator* translator = Translator::instance(qApp);
        // The forms are retranslated on the change event, so the checks below wait with QTRY.
        translator->install_translations(QStringLiteral("de"));
        QTRY_COMPARE(uninstall.model_products->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Produkt-ID"));
        QTRY_COMPARE(uninstallWindow.btnUninstall->text(), QStringLiteral("&Deinstallieren"));
        QTRY_COMPARE(uninstallWindow.splash()->message(), QStringLiteral("Bitte warten..."));
        QTRY_COMPARE(scheduler.model_jobs->headerData(5, Qt::Horizontal).toString(),
                     QStringLiteral("AT-Job-ID"));
        // The creator's date selector follows the language with its locale.
        QTRY_COMPARE(schedulerWindow.creator()->dateSelector->locale().language(), QLocale::German);
        // Back to English, so the following tests see English texts.
        translator->install_translations(QStringLiteral("en"));
        QTRY_COMPARE(uninstall.model_products->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("product id"));
        QTRY_COMPARE(schedulerWindow.creator()->rdInstall->text(), QStringLiteral("&Install (setup)"));
    }

    // ---- settings of the scheduler -------------------------------------------------------------------

    // The wake-on-LAN lead time takes whole minutes, no sign.
    void wolLeadTime() {
        SettingsController settings(m_host.get());
        // The lead time field is found by object name in the settings form.
        auto* lead = settings.ui()->findChild<QLineEdit*>(QStringLiteral("inpWOLLeadTime"));
        QVERIFY(lead);
        lead->clear();
        // keyClicks types one key at a time. The field refuses '-' and later 'x', so both inputs
        // end as "15".
        QTest::keyClicks(lead, QStringLiteral("-15"));
        QCOMPARE(lead->text(), QStringLiteral("15"));
        lead->clear();
        QTest::keyClicks(lead, QStringLiteral("1x5"));
        QCOMPARE(lead->text(), QStringLiteral("15"));
    }

    // ---- deployment --------------------------------------------------------------------------------

    // Only lines with a host name or an address (four octets up to 255) are kept, each client
    // once whatever its case; a single destination is taken as typed.
    void deployDestinations() {
        DeployAgentComponent c(m_host.get());
        DeployAgentDialog window(&c, m_host->mainWindow());
        DeployAgentDialog* d = &window;
        // The check box switches between the multi-line field and the single field, enabling only
        // one of them.
        d->chkDeployToMulti->click();
        QVERIFY(d->inpDestMulti->isEnabled());
        QVERIFY(!d->inpDestSingle->isEnabled());
        d->inpDestMulti->setPlainText(
            QStringLiteral("\n  client-1.domain.local  \nbad host\n\n10.1.2.3\n_under_score\n"
                           "x 10.1.2.4\n10.1.2.300\nCLIENT-1.domain.local\n10.1.2.3\n"));
        QCOMPARE(d->destinations(),
                 (QStringList{QStringLiteral("client-1.domain.local"), QStringLiteral("10.1.2.3")}));
        d->chkDeployToMulti->click();
        QVERIFY(!d->inpDestMulti->isEnabled());
        // The single field is trimmed but not validated, so "bad host" is taken as typed.
        d->inpDestSingle->setText(QStringLiteral("  bad host  "));
        QCOMPARE(d->destinations(), QStringList{QStringLiteral("bad host")});
        // Blanks only give no destination at all.
        d->inpDestSingle->setText(QStringLiteral("   "));
        QCOMPARE(d->destinations(), QStringList());
    }

    // Twelve pre-actions used in turn leave the last ten in the setting.
    void deployPreActions() {
        // Starts the history empty.
        cfg().set_predeploycmds(QStringList());
        DeployAgentComponent c(m_host.get());
        DeployAgentDialog window(&c, m_host->mainWindow());
        DeployAgentDialog* d = &window;
        // Opening shows an empty first item, then up to ten used commands. Before round i there
        // are min(i-1, 10) of them, for example 11 items in round 12. Closing stores the typed
        // command.
        for (int i = 1; i <= 12; ++i) {
            d->show_();
            QCOMPARE(d->cmbPreExec->itemText(0), QString());
            QCOMPARE(d->cmbPreExec->count(), std::min(i - 1, 10) + 1);
            d->cmbPreExec->setEditText(QStringLiteral("echo %1").arg(i));
            d->close();
            QVERIFY(!d->isVisible());
        }
        // After twelve rounds the two oldest are gone: "echo 3" to "echo 12".
        QStringList expected;
        for (int i = 3; i <= 12; ++i)
            expected << QStringLiteral("echo %1").arg(i);
        QCOMPARE(cfg().predeploycmds(), expected);
        // Used again: kept once, in its place.
        d->show_();
        // "echo 5" is already in the history, so closing with Escape leaves the list and its order
        // as they were.
        d->cmbPreExec->setEditText(QStringLiteral("echo 5"));
        QTest::keyClick(d, Qt::Key_Escape);
        QCOMPARE(cfg().predeploycmds(), expected);
        QVERIFY(m_host->startup()->isVisible());
    }

    // Opening and closing the window changes no setting: the settings file stays byte for byte
    // as it was, also where the stored list is spelled otherwise than the program writes it.
    void untouchedDeployWindowKeepsSettingsFile() {
        DeployAgentComponent c(m_host.get());
        DeployAgentDialog window(&c, m_host->mainWindow());
        // Two stored forms: empty, and a list spelled with blanks inside the brackets.
        for (const QString& stored : {QString(), QStringLiteral("[ \"echo 1\" ]")}) {
            cfg().set_predeploycmds(stored);
            QVERIFY(cfg().save());
            // The settings file as bytes after a save with this value.
            const QByteArray before = test::readFile(cfg().path()).toUtf8();
            // Closed once by close() and once by Escape, so both ways of leaving are covered.
            window.show_();
            window.close();
            window.show_();
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY(!window.isVisible());
            QVERIFY(cfg().save());
            // Saving after the untouched window must write the same bytes.
            QCOMPARE(test::readFile(cfg().path()).toUtf8(), before);
        }
    }

    // The job reaches the server's deploy tool with the options of the window; a cancelled
    // server question starts nothing.
    void deploy() {
        DeployAgentComponent c(m_host.get());
        DeployAgentDialog window(&c, m_host->mainWindow());
        DeployAgentDialog* d = &window;
        d->show_();
        QVERIFY(!m_host->startup()->isVisible());
        // Makes sure the single destination field is in use.
        if (d->chkDeployToMulti->isChecked())
            d->chkDeployToMulti->click();
        // The blanks around the destination and the user name are trimmed before they reach the
        // tool.
        d->inpDestSingle->setText(QStringLiteral(" new-010.sandbox.test "));
        d->inpUser->setText(QStringLiteral(" Administrator "));
        d->inpPass->setText(kAdminPassword);
        d->chkSkipExisting->setChecked(true);
        d->rdReboot->setChecked(true);
        sb().clearCalls();
        // With the server question cancelled, the deploy tool is never called.
        m_host->answers = {text(QString(), false)};
        d->btnDeploy->click();
        QVERIFY(sb().calls(QStringLiteral("vesk-deploy-client-agent")).isEmpty());

        m_host->reset();
        m_host->answers = {server()};
        d->btnDeploy->click();
        // After deploying the window stays open and its busy splash is hidden.
        QVERIFY(d->isVisible());
        QVERIFY(d->splash()->isHidden());
        QCOMPARE(m_host->jobs(QStringLiteral("Deploy vesk-client agent from config server")), 1);
        // The job logs the destinations it will deploy to.
        QVERIFY(m_env.logText().contains(QLatin1String("Possible destinations: ['new-010.sandbox.test']")));
        const QJsonArray calls = sb().calls(QStringLiteral("vesk-deploy-client-agent"));
        QCOMPARE(calls.size(), 1);
        QStringList args;
        for (const QJsonValue& v : calls.at(0).toObject().value(QStringLiteral("args")).toArray())
            args << v.toString();
        // The arguments are compared whole and in order: user and password each as their own
        // argument, the option flags, and the destination last.
        QCOMPARE(args,
                 (QStringList{QStringLiteral("-u"), QStringLiteral("Administrator"), QStringLiteral("-p"),
                              kAdminPassword, QStringLiteral("-S"), QStringLiteral("-v"),
                              QStringLiteral("-r"), QStringLiteral("new-010.sandbox.test")}));

        // Several lines: one with a blank before an address and an octet over 255 are skipped,
        // not deployed to, and listed in the result; a client given twice is deployed once.
        d->chkDeployToMulti->click();
        d->inpDestMulti->setPlainText(
            QStringLiteral("x 10.1.2.3\nnew-011.sandbox.test\n10.1.2.300\nNEW-011.sandbox.test\n"));
        sb().clearCalls();
        m_host->reset();
        m_host->answers = {server()};
        d->btnDeploy->click();
        QStringList targets;
        for (const QJsonValue& v : sb().calls(QStringLiteral("vesk-deploy-client-agent")))
            targets << v.toObject().value(QStringLiteral("args")).toArray().last().toString();
        QCOMPARE(targets, QStringList{QStringLiteral("new-011.sandbox.test")});
        QVERIFY(m_env.logText().contains(QLatin1String("Possible destinations: ['new-011.sandbox.test']")));
        // The warning lists the skipped lines in input order. The repeated client is not listed,
        // because it is a duplicate rather than an invalid line.
        QVERIFY(m_host->shown(MsgEnum::MS_WARN,
                              QStringLiteral("Deploy vesk-client agent from config server: These lines were "
                                             "skipped (no valid client name or IPv4 address):\n- x 10.1.2.3\n"
                                             "- 10.1.2.300")));
        // No host was created under the skipped line's text.
        for (const QJsonValue& v : sb().store().value(QStringLiteral("hosts")).toArray())
            QVERIFY(v.toObject().value(QStringLiteral("id")).toString() != QLatin1String("x 10.1.2.3"));
        // Back to the single field, then close: the start dialog returns.
        d->chkDeployToMulti->click();
        d->btnClose->click();
        QVERIFY(m_host->startup()->isVisible());
    }
};

// Runs every private slot of the class, with initTestCase first and cleanupTestCase last, and init
// before each test.
QTEST_MAIN(TestServerTools)
#include "tst_servertools.moc"
