// The server queries, depot operations and the client agent deployment end to end
// against the simulated vesk server (real sshd, real files): what the tools receive, what
// the jobs make of their answers, and what they leave behind.
#include "jobsandbox.h"

#include "base.h"
#include "constants.h"
#include "processing/deployjob.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <thread>

using namespace kyt;

namespace {

// Repository directory on the simulated server; the repository tests create package files here as
// root and read them back through hostPath.
const QString kRepo = QStringLiteral("/var/lib/vesk/repository");
// Depot id used in lock filters, in unlock and unregister jobs, and in the store's productOnDepots
// entries.
const QString kNorth = QStringLiteral("depot-north.sandbox.test");
const QString kSouth = QStringLiteral("depot-south.sandbox.test");
// Blanks, quotes and a command substitution in the SSH password and the Windows one.
const QString kSshPassword = QStringLiteral("Kyt q'\"$(touch /tmp/pwned) x");
// Set as the server's windowsPassword in initTestCase and sent as the deploy password, so a deploy
// logs on only when it arrives unchanged; cleanupTestCase checks that neither it nor its
// shell_quote form is in the log.
const QString kAdminPassword = QStringLiteral("Adm1n 'pw' $(id) ;x");
// Expected message when a failing tool's output was scanned: the queries marked scanned, and the
// unlock that stops at a backend error.
const QString kUndefined = QStringLiteral("Undefined error occurred. Check log.");

// Builds a fault object for sb().addFault: the tool prints the text on stderr and exits with
// exitCode. The tests pass a method name or a fragment of a filter as match to aim the fault at
// certain calls.
QJsonObject fault(const QString& tool, const QString& print, int exitCode = 1,
                  const QString& match = QString()) {
    QJsonObject f{{QStringLiteral("tool"), tool},
                  {QStringLiteral("print"), print},
                  {QStringLiteral("stream"), QStringLiteral("stderr")},
                  {QStringLiteral("exitCode"), exitCode}};
    // With the default empty match the key is left out entirely, so the fault object carries no
    // match at all.
    if (!match.isEmpty())
        f.insert(QStringLiteral("match"), match);
    return f;
}

// Reads the "args" array of one recorded call as strings; a call with no args entry gives an empty
// list.
QStringList argsOf(const QJsonValue& call) {
    QStringList out;
    for (const QJsonValue& v : call.toObject().value(QStringLiteral("args")).toArray())
        out << v.toString();
    return out;
}

// A missing key or a non-string value gives an empty QString, since QJsonValue::toString returns
// one for anything that is not a string.
QString field(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The fields a caller reads from each object, as one text per object.
QStringList keys(const JsonObjectList& objects, const QList<const char*>& fields) {
    QStringList out;
    // Each object becomes its chosen fields joined by '|', with a missing field as empty text. For
    // example {"id":"lab"} read with id and parentGroupId gives "lab|", which the groups query
    // checks for.
    for (const QJsonObject& o : objects) {
        QStringList values;
        for (const char* f : fields)
            values << field(o, f);
        out << values.join(QLatin1Char('|'));
    }
    // Sorted so that job output and store contents compare equal whatever order each lists the
    // objects in.
    return sorted(out);
}

} // namespace

// Qt Test case that runs server jobs through test::JobSandbox against the simulated server and
// checks the JobResult (ret, rettype, retmsg, data), the tool calls the sandbox recorded, the
// store and the files left on the server. The helpers below read the store, pick out recorded
// calls and build options. Tests that change locks, config, credentials, PATH, the store or files
// in /tmp put them back themselves; init resets faults and the run mode before each test.
class TestServerJobs : public QObject {
    Q_OBJECT

    test::JobSandbox m_env;

    // Shortcuts to the sandbox's simulated server and to the configuration the jobs read.
    sim::SandboxFixture& sb() { return m_env.sb(); }
    ConfigHandler& cfg() { return m_env.cfg(); }
    // Runs one job of the given action with default options unless given, through the sandbox.
    JobResult run(OpEnum action, const JobOptions& o = JobOptions()) { return m_env.run(action, o); }

    // Reads the named array from the server's store as objects; an entry that is not an object
    // becomes an empty object, and an unknown name gives an empty list.
    JsonObjectList storeList(const QString& name) {
        JsonObjectList out;
        for (const QJsonValue& v : sb().store().value(name).toArray())
            out << v.toObject();
        return out;
    }

    // Gives the locked flag of the first productOnDepots entry for this product and depot.
    // std::nullopt when no such pair exists, so a test can tell "unlocked" from "not on that
    // depot".
    std::optional<bool> lockedOn(const QString& product, const QString& depot) {
        for (const QJsonObject& o : storeList(QStringLiteral("productOnDepots"))) {
            if (field(o, "productId") == product && field(o, "depotId") == depot)
                return o.value(QStringLiteral("locked")).toBool();
        }
        return std::nullopt;
    }

    // Maps the server-side path to its place on this host before checking it.
    bool existsOnServer(const QString& path) { return QFileInfo::exists(sb().hostPath(path)); }

    // As root inside the sandbox; the test fails when the command does.
    void rootShell(const QString& command) {
        // The message carries the command and the shell's error text, so a failed setup step is
        // readable in the test output.
        const sim::SandboxRun r = sb().shell(command);
        QVERIFY2(r.ok(), qPrintable(command + QStringLiteral(": ") + r.errText()));
    }

    // An empty depot string still makes a set optional; unregisterDepot relies on that to send an
    // empty depot id.
    static JobOptions depotOption(const QString& depot) {
        JobOptions o;
        o.depot = std::optional<QString>(depot);
        return o;
    }

    // Deploy options that log on as Administrator with kAdminPassword; pre-action and proceed vary
    // per test.
    DeployOptions deployOptions(const QString& pre = QString(), bool proceed = false) {
        DeployOptions d;
        d.user = QStringLiteral("Administrator");
        d.pass = kAdminPassword;
        d.pre_action = pre;
        d.proceed = proceed;
        return d;
    }

    // Recorded calls that belong to a deployment, in call order: every vesk-deploy-client-agent
    // call and every winexe call except one with --help. Keeping the order lets tests pair each
    // client's winexe call with its deploy call.
    QJsonArray deployCalls() {
        QJsonArray out;
        for (const QJsonValue& c : sb().calls()) {
            const QString tool = c.toObject().value(QStringLiteral("tool")).toString();
            // A winexe call with --help is left out, so only winexe calls that target a client are
            // counted.
            if (tool == QLatin1String("vesk-deploy-client-agent") ||
                (tool == QLatin1String("winexe") && !argsOf(c).contains(QStringLiteral("--help"))))
                out << c;
        }
        return out;
    }

private slots:
    // Skips the whole case where the sandbox cannot run. Starts the server with kSshPassword as
    // the SSH password and sets its Windows password to kAdminPassword, so deploy logons succeed
    // unless a test changes it (deployFailure does, and puts it back).
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported();
        sim::SandboxFixture::Options options;
        options.password = kSshPassword;
        QString why;
        QVERIFY2(m_env.start(options, &why), qPrintable(why));
        QVERIFY(sb().setConfig(QStringLiteral("windowsPassword"), kAdminPassword));
    }

    // No password of any job in clear anywhere in the log, and nothing of them executed.
    void cleanupTestCase() {
        // Checked before stopping: none of the quoted passwords or ids in any test ran the touch
        // they contain.
        QVERIFY(!existsOnServer(QStringLiteral("/tmp/pwned")));
        m_env.stop();
        const QString log = m_env.logText();
        // Proves the log really holds job output, so the absence checks that follow cannot pass on
        // an empty log.
        QVERIFY(log.contains(QLatin1String("--------------------ACTION: ")));
        QVERIFY(!log.contains(kSshPassword));
        QVERIFY(!log.contains(kAdminPassword));
        // The shell-quoted form is checked too, since a command line could carry the password
        // quoted rather than bare.
        QVERIFY(!log.contains(shell_quote(kAdminPassword)));
    }

    // Before each test: no faults left from the last one and SSH mode, since queries switches some
    // rows to the local shell.
    void init() {
        QVERIFY(sb().setFaults({}));
        m_env.setMode(false);
    }

    // ---- queries --------------------------------------------------------------------

    // Each query gives the store's objects with the fields its callers read, over SSH
    // and in the local shell.
    void queries_data() {
        // Fourteen rows: each of the seven queries once over SSH and once in the local shell,
        // named for example "local: " plus the action's text.
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("action");
        for (bool local : {false, true}) {
            const char* m = local ? "local" : "ssh";
            for (OpEnum a : {OpEnum::DO_GETDEPOTS, OpEnum::DO_GETCLIENTS, OpEnum::DO_GETGROUPS,
                             OpEnum::DO_GETCLIENTGROUPS, OpEnum::DO_GETPRODUCTS,
                             OpEnum::DO_GETCLIENTSONDEPOTS, OpEnum::DO_GETPRODUCTSONDEPOTS})
                QTest::addRow("%s: %s", m, qPrintable(toString(a))) << local << int(a);
        }
    }
    void queries() {
        QFETCH(bool, local);
        QFETCH(int, action);
        // The action is stored as int in the data table and cast back to OpEnum here.
        const auto a = static_cast<OpEnum>(action);
        m_env.setMode(local);
        const JobResult r = run(a);
        QCOMPARE(r.ret, int(RET_OK));

        const JsonObjectList hosts = storeList(QStringLiteral("hosts"));
        // Filters the store's hosts by their "type" field; used for depots and clients below.
        const auto hostsOfType = [&hosts](const QStringList& types) {
            JsonObjectList out;
            for (const QJsonObject& h : hosts) {
                if (types.contains(field(h, "type")))
                    out << h;
            }
            return out;
        };
        // This query gives a QStringList, not objects: one text per entry with
        // productId;productType;productVersion;packageVersion;depotId joined by ';', so the
        // expected texts are built the same way from the store.
        if (a == OpEnum::DO_GETPRODUCTSONDEPOTS) {
            QStringList expected;
            for (const QJsonObject& o : storeList(QStringLiteral("productOnDepots")))
                expected << QStringList{field(o, "productId"), field(o, "productType"),
                                        field(o, "productVersion"), field(o, "packageVersion"),
                                        field(o, "depotId")}
                                .join(QLatin1Char(';'));
            // At least eight entries, so the comparison runs over a store with real content and
            // not over two empty lists.
            QVERIFY(expected.size() >= 8);
            QCOMPARE(sorted(std::get<QStringList>(r.data)), sorted(expected));
            return;
        }
        // Every other query gives a JsonObjectList; std::get throws std::bad_variant_access if the
        // job produced another alternative.
        const JsonObjectList data = std::get<JsonObjectList>(r.data);
        switch (a) {
        case OpEnum::DO_GETDEPOTS: {
            const JsonObjectList depots =
                hostsOfType({QStringLiteral("VeskDepotserver"), QStringLiteral("VeskConfigserver")});
            // Depot servers and the config server together: three in the store, and the query has
            // to list each with its id and description.
            QCOMPARE(depots.size(), 3);
            QCOMPARE(keys(data, {"id", "description"}), keys(depots, {"id", "description"}));
            break;
        }
        case OpEnum::DO_GETCLIENTS:
            QCOMPARE(keys(data, {"id", "description"}),
                     keys(hostsOfType({QStringLiteral("VeskClient")}), {"id", "description"}));
            // The store holds six clients; the count guards against both sides being empty.
            QCOMPARE(data.size(), 6);
            break;
        case OpEnum::DO_GETGROUPS:
            QCOMPARE(keys(data, {"id", "parentGroupId"}),
                     keys(storeList(QStringLiteral("groups")), {"id", "parentGroupId"}));
            // "lab|" is group lab with an empty parentGroupId, so a group without a parent must
            // also come through.
            QVERIFY(keys(data, {"id", "parentGroupId"}).contains(QStringLiteral("lab|")));
            break;
        case OpEnum::DO_GETCLIENTGROUPS:
            QCOMPARE(keys(data, {"groupId", "objectId"}),
                     keys(storeList(QStringLiteral("objectToGroups")), {"groupId", "objectId"}));
            break;
        case OpEnum::DO_GETPRODUCTS: {
            const QList<const char*> f{"id", "name", "productVersion", "packageVersion"};
            QCOMPARE(keys(data, f), keys(storeList(QStringLiteral("products")), f));
            QVERIFY(keys(data, {"id", "name"}).contains(QStringLiteral("demo-office|Demo Office Suite")));
            break;
        }
        case OpEnum::DO_GETCLIENTSONDEPOTS: {
            QStringList clients;
            for (const QJsonObject& h : hostsOfType({QStringLiteral("VeskClient")}))
                clients << field(h, "id");
            // Each client of the store appears exactly once in the answer, no more and no fewer.
            QCOMPARE(keys(data, {"clientId"}), sorted(clients));
            // lab-001 is assigned to the south depot in the store; the pair checks that depotId is
            // read, not just clientId.
            QVERIFY(keys(data, {"clientId", "depotId"})
                        .contains(QStringLiteral("lab-001.sandbox.test|") + kSouth));
            break;
        }
        default:
            QFAIL("no expectation for this query");
        }
    }

    // A tool that fails gives an error result and no data: with an error text the scan's
    // message and the tool's words, without one its exit status and last words. The product
    // list is not scanned, but its exit status counts. Output that is no complete list
    // gives no data at all.
    void queryFailures_data() {
        // Eight rows, one per query. method is set only for the locked-products query, whose fault
        // is aimed at productOnDepot_getObjects; scanned is false only for DO_GETPRODUCTS.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("scanned");
        for (OpEnum a : {OpEnum::DO_GETDEPOTS, OpEnum::DO_GETCLIENTS, OpEnum::DO_GETGROUPS,
                         OpEnum::DO_GETCLIENTGROUPS, OpEnum::DO_GETPRODUCTS, OpEnum::DO_GETCLIENTSONDEPOTS,
                         OpEnum::DO_GETPRODUCTSONDEPOTS, OpEnum::DO_GETLOCKEDPRODUCTS})
            QTest::addRow("%s", qPrintable(toString(a)))
                << int(a)
                << (a == OpEnum::DO_GETLOCKEDPRODUCTS ? QStringLiteral("productOnDepot_getObjects")
                                                      : QString())
                << (a != OpEnum::DO_GETPRODUCTS);
    }
    void queryFailures() {
        QFETCH(int, action);
        QFETCH(QString, method);
        QFETCH(bool, scanned);
        const auto a = static_cast<OpEnum>(action);
        // True when the result holds an empty list of either kind; any other alternative counts as
        // not empty, so a job that returned EmptyList would fail these checks.
        const auto empty = [](const JobData& d) {
            if (const auto* l = std::get_if<JsonObjectList>(&d))
                return l->isEmpty();
            if (const auto* t = std::get_if<QStringList>(&d))
                return t->isEmpty();
            return false;
        };
        // The unscanned form of the message; for a row with scanned false the expected text is
        // this plus said.
        const QString failed = QStringLiteral("The command failed on the server (exit status 1).");
        const QString said = QStringLiteral("\nThe server said: ERROR: Backend unavailable");
        QVERIFY(sb().addFault(
            fault(QStringLiteral("vesk-admin"), QStringLiteral("ERROR: Backend unavailable"), 1, method)));
        JobResult r = run(a);
        QVERIFY(empty(r.data));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        // For DO_GETPRODUCTS the expected text is "The command failed on the server (exit status
        // 1)." followed by "\nThe server said: ERROR: Backend unavailable"; for every other query
        // kUndefined takes the first part.
        QCOMPARE(r.retmsg, (scanned ? kUndefined : failed) + said);

        // Silent: nothing on either stream, exit status 1.
        QJsonObject silent{{QStringLiteral("tool"), QStringLiteral("vesk-admin")},
                           {QStringLiteral("exitCode"), 1}};
        // Aimed like the first fault: only at the getObjects call for the locked-products row.
        if (!method.isEmpty())
            silent.insert(QStringLiteral("match"), method);
        QVERIFY(sb().addFault(silent));
        r = run(a);
        QVERIFY(empty(r.data));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        // With no text on either stream, only the exit status and a pointer to the log remain.
        QCOMPARE(r.retmsg, failed + QStringLiteral(" It said nothing. See Log for details."));

        // A cut-off answer on standard output, exit status 0: nothing of it is kept.
        QJsonObject cut{{QStringLiteral("tool"), QStringLiteral("vesk-admin")},
                        {QStringLiteral("print"), QStringLiteral("[{\"id\": \"half\"},")},
                        {QStringLiteral("exitCode"), 0}};
        if (!method.isEmpty())
            cut.insert(QStringLiteral("match"), method);
        QVERIFY(sb().addFault(cut));
        r = run(a);
        // Exit status 0 makes the result RET_OK, but the half list "[{\"id\": \"half\"}," must not
        // yield even the one complete object.
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(empty(r.data));
    }

    // ALL sends only the locked filter, a depot id adds the depot; the filter arrives
    // cut at its blanks.
    void lockedProducts() {
        // Adds a second locked entry beside demo-legacy on the south depot, which the store
        // already holds locked, as the check below shows.
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, true));
        const QList<const char*> f{"productId", "depotId", "productVersion", "packageVersion"};
        JsonObjectList locked;
        for (const QJsonObject& o : storeList(QStringLiteral("productOnDepots"))) {
            if (o.value(QStringLiteral("locked")).toBool())
                locked << o;
        }
        QCOMPARE(keys(locked, {"productId", "depotId"}),
                 sorted({QStringLiteral("demo-legacy|") + kSouth, QStringLiteral("demo-office|") + kNorth}));
        // ALL asks for every locked product on every depot.
        JobResult r = run(OpEnum::DO_GETLOCKEDPRODUCTS, depotOption(QStringLiteral("ALL")));
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(keys(std::get<JsonObjectList>(r.data), f), keys(locked, f));
        // As recorded, the shell quotes are part of the arguments: '[]' arrives as the text "'[]'"
        // and the filter as two pieces.
        QCOMPARE(argsOf(sb().calls(QStringLiteral("vesk-admin")).last()),
                 (QStringList{QStringLiteral("-d"), QStringLiteral("method"),
                              QStringLiteral("productOnDepot_getObjects"), QStringLiteral("'[]'"),
                              QStringLiteral("'{\"locked\":"), QStringLiteral("true}'")}));

        r = run(OpEnum::DO_GETLOCKEDPRODUCTS, depotOption(kSouth));
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(keys(std::get<JsonObjectList>(r.data), {"productId", "depotId"}),
                 QStringList{QStringLiteral("demo-legacy|") + kSouth});
        // mid(4) skips -d, method, the method name and the '[]' argument; with a depot the filter
        // gains "depotId" after "true,".
        QCOMPARE(argsOf(sb().calls(QStringLiteral("vesk-admin")).last()).mid(4),
                 (QStringList{QStringLiteral("'{\"locked\":"), QStringLiteral("true,"),
                              QStringLiteral("\"depotId\":\"") + kSouth + QStringLiteral("\"}'")}));

        // Without a depot the job's server is the depot: the config server has none locked.
        r = run(OpEnum::DO_GETLOCKEDPRODUCTS);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(std::get<JsonObjectList>(r.data).isEmpty());
        // Without a depot option the filter names test::JobSandbox::serverName().
        QVERIFY(argsOf(sb().calls(QStringLiteral("vesk-admin")).last())
                    .contains(QStringLiteral("\"depotId\":\"") + test::JobSandbox::serverName() +
                              QStringLiteral("\"}'")));
        // Puts demo-office back to unlocked so later tests see the store's original locks.
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, false));
    }

    // The server set by address (the window offers "<address> (only config server)"): the
    // filter holds the config server's id as the server reports it, although a depot has
    // that address in the store; a name no depot has is said to match nothing.
    void lockedProductsOfServerByAddress() {
        // Serves as the server address in the config; the seams below make it resolve to the
        // sandbox host.
        const QString address = QStringLiteral("10.231.77.2");
        const QString configId = sb().configServerId();
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-tools"), configId, true));
        const QString host = sb().host();
        VeskProcessing::NetworkSeams seams;
        // Only the address and the sandbox's server name resolve, both to the sandbox host; any
        // other name resolves to nothing.
        seams.resolve = [host, address](const QString& name) {
            return name == address || name == test::JobSandbox::serverName() ? std::optional<QString>(host)
                                                                             : std::nullopt;
        };
        // A local address other than the server's, with loopback not counted as local, so the
        // server is not taken for this machine.
        seams.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        seams.loopbackIsLocal = false;
        VeskProcessing::setNetworkSeams(seams);
        // The job's server is now given by its address instead of its name.
        cfg().set_vesk_server(address);
        JobResult byServer = run(OpEnum::DO_GETLOCKEDPRODUCTS);
        JobResult byOption = run(OpEnum::DO_GETLOCKEDPRODUCTS, depotOption(address));
        // Read right after the run with the depot option, before the unknown-depot run records
        // anything.
        const QStringList lastArgs = argsOf(sb().calls(QStringLiteral("vesk-admin")).last());
        const JobResult unknown =
            run(OpEnum::DO_GETLOCKEDPRODUCTS, depotOption(QStringLiteral("depot-west.test")));
        // Config and lock are put back before the checks, because a failing QCOMPARE returns from
        // the test and would skip them.
        cfg().set_vesk_server(test::JobSandbox::serverName());
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-tools"), configId, false));
        for (const JobResult& r : {byServer, byOption}) {
            QCOMPARE(r.ret, int(RET_OK));
            QCOMPARE(keys(std::get<JsonObjectList>(r.data), {"productId", "depotId"}),
                     QStringList{QStringLiteral("demo-tools|") + configId});
        }
        // The filter carries the config server's id, not the address it was given.
        QCOMPARE(lastArgs.last(), QStringLiteral("\"depotId\":\"") + configId + QStringLiteral("\"}'"));
        // A depot name that matches nothing is an error with an explanatory message and an empty
        // list, not an empty success.
        QCOMPARE(unknown.ret, int(RET_SSHCMDERR));
        QCOMPARE(
            unknown.retmsg,
            QStringLiteral("No depot of the server matches \"depot-west.test\": no locked products listed."));
        QVERIFY(std::get<JsonObjectList>(unknown.data).isEmpty());
    }

    // ---- unlocking ------------------------------------------------------------------

    // The object read fails with a non-zero exit status and no error text: the job ends
    // with RET_PUNLOCK, names the product and writes no objects.
    void unlockReadFailsSilently() {
        // demo-office must be locked for the unlock to have work to do; the fault makes only its
        // getObjects read exit 1 with no text.
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, true));
        QVERIFY(sb().addFault({{QStringLiteral("tool"), QStringLiteral("vesk-admin")},
                               {QStringLiteral("match"), QStringLiteral("productOnDepot_getObjects")},
                               {QStringLiteral("exitCode"), 1}}));
        // Cleared so that the method list below holds only this job's calls.
        sb().clearCalls();
        JobOptions o = depotOption(kNorth);
        o.productlist = QStringList{QStringLiteral("demo-office")};
        const JobResult r = run(OpEnum::DO_UNLOCKPRODUCTS, o);
        QCOMPARE(r.ret, int(RET_PUNLOCK));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QVERIFY2(r.retmsg.contains(QLatin1String("demo-office")) &&
                     r.retmsg.contains(QLatin1String("exit status 1")),
                 qPrintable(r.retmsg));
        // The method name is the third argument, after -d and method; value(2) gives an empty text
        // for a shorter call.
        QStringList methods;
        for (const QJsonValue& c : sb().calls(QStringLiteral("vesk-admin")))
            methods << argsOf(c).value(2);
        // Only the read ran; no update followed it.
        QCOMPARE(methods, QStringList{QStringLiteral("productOnDepot_getObjects")});
        // The product stays locked after the failed read.
        QCOMPARE(lockedOn(QStringLiteral("demo-office"), kNorth), std::optional<bool>(true));
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, false));
    }

    // The second product's first step fails: the first is unlocked, the second untouched.
    void unlockStopsAtFailure() {
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, true));
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-runtime"), kNorth, true));
        // The fault matches the filter fragment of demo-runtime only, so demo-office's read and
        // update go through.
        QVERIFY(
            sb().addFault(fault(QStringLiteral("vesk-admin"), QStringLiteral("ERROR: Backend unavailable"), 1,
                                QStringLiteral("\"productId\":\"demo-runtime\""))));
        sb().clearCalls();
        JobOptions o = depotOption(kNorth);
        o.productlist = QStringList{QStringLiteral("demo-office"), QStringLiteral("demo-runtime")};
        const JobResult r = run(OpEnum::DO_UNLOCKPRODUCTS, o);
        QCOMPARE(r.ret, int(RET_PUNLOCK));
        QCOMPARE(r.retmsg, kUndefined);
        QCOMPARE(lockedOn(QStringLiteral("demo-office"), kNorth), std::optional<bool>(false));
        QCOMPARE(lockedOn(QStringLiteral("demo-runtime"), kNorth), std::optional<bool>(true));
        QStringList methods;
        for (const QJsonValue& c : sb().calls(QStringLiteral("vesk-admin")))
            methods << argsOf(c).value(2);
        // Read and update for demo-office, then the read for demo-runtime fails and the job stops
        // before its update.
        QCOMPARE(methods, (QStringList{QStringLiteral("productOnDepot_getObjects"),
                                       QStringLiteral("productOnDepot_updateObjects"),
                                       QStringLiteral("productOnDepot_getObjects")}));
        // Only demo-runtime needs resetting; the job already unlocked demo-office.
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-runtime"), kNorth, false));
    }

    // The filter reaches the tool as one JSON argument with the ids escaped; an id full of
    // shell and JSON characters neither breaks the filter nor runs anything.
    void unlockQuotesIds() {
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-tools"), kSouth, true));
        // An id made of quotes, a brace, a semicolon, a command substitution and a trailing
        // backslash, kept as it stands.
        const QString hostile = QStringLiteral("x\"}' ; touch /tmp/pwned; echo '$(id)\\");
        sb().clearCalls();
        JobOptions o = depotOption(kSouth);
        // The odd id comes first; a product that matches nothing must not fail the job, so
        // demo-tools is still unlocked.
        o.productlist = QStringList{hostile, QStringLiteral("demo-tools")};
        const JobResult r = run(OpEnum::DO_UNLOCKPRODUCTS, o);
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(lockedOn(QStringLiteral("demo-tools"), kSouth), std::optional<bool>(false));
        // demo-legacy, locked on the same depot, stays locked: the odd id did not widen the
        // filter.
        QCOMPARE(lockedOn(QStringLiteral("demo-legacy"), kSouth), std::optional<bool>(true));
        const QStringList first = argsOf(sb().calls(QStringLiteral("vesk-admin")).first());
        // Five arguments: -d, method, the method name, the object list and the filter as one
        // argument. Here "[]" arrives without quotes, unlike in the locked-products query.
        QCOMPARE(first.size(), 5);
        QCOMPARE(first.at(3), QStringLiteral("[]"));
        // Parsing the argument back as JSON must give the odd id unchanged and the depot id, which
        // proves the escaping held.
        const QJsonObject filter = QJsonDocument::fromJson(first.at(4).toUtf8()).object();
        QCOMPARE(filter.value(QStringLiteral("productId")).toString(), hostile);
        QCOMPARE(filter.value(QStringLiteral("depotId")).toString(), kSouth);
        QVERIFY(!existsOnServer(QStringLiteral("/tmp/pwned")));
    }

    // The update file in the shared /tmp belongs to the second user (a file with objects
    // of another product, or a link): nothing is unlocked, the objects found there are
    // never written back, the file stays as it was.
    void unlockNeverAppliesForeignObjects_data() {
        // One row with a copy of the file, one with a symbolic link to it, both placed by the
        // second user.
        QTest::addColumn<bool>("link");
        QTest::newRow("other user's file") << false;
        QTest::newRow("other user's link") << true;
    }
    void unlockNeverAppliesForeignObjects() {
        QFETCH(bool, link);
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, true));
        // Precondition: demo-legacy is locked on the south depot, so an applied foreign file would
        // visibly unlock it.
        QCOMPARE(lockedOn(QStringLiteral("demo-legacy"), kSouth), std::optional<bool>(true));
        const QString objects = QStringLiteral("/tmp/foreign-objects.json");
        // As root: clears the fixed name, writes demo-legacy's objects with locked turned to false
        // into a file owned by the second user and readable by all.
        rootShell(QStringLiteral(
                      "rm -f /tmp/update_objects.json; vesk-admin -d method productOnDepot_getObjects '[]' "
                      "'{\"productId\":\"demo-legacy\"}' | sed -e 's/\"locked\": true/\"locked\": "
                      "false/' > %1 && chown %2: %1 && chmod 644 %1")
                      .arg(objects, sb().otherUser()));
        // The second user places the file, or a link to it, at the fixed name the unlock uses.
        const sim::SandboxRun planted =
            sb().shellAsOtherUser(link ? QStringLiteral("ln -s %1 /tmp/update_objects.json").arg(objects)
                                       : QStringLiteral("cp %1 /tmp/update_objects.json").arg(objects));
        QVERIFY2(planted.ok(), planted.err.constData());
        // Kept to prove after the job that the file was not touched.
        const QString before = test::readFile(sb().hostPath(objects));
        QVERIFY(before.contains(QLatin1String("demo-legacy")));
        sb().clearCalls();
        JobOptions o = depotOption(kNorth);
        o.productlist = QStringList{QStringLiteral("demo-office")};
        const JobResult r = run(OpEnum::DO_UNLOCKPRODUCTS, o);
        QCOMPARE(r.ret, int(RET_PUNLOCK));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QVERIFY2(r.retmsg.contains(QLatin1String("/tmp/update_objects.json")), qPrintable(r.retmsg));
        // Neither the product asked for nor the one in the foreign file changed its lock.
        QCOMPARE(lockedOn(QStringLiteral("demo-office"), kNorth), std::optional<bool>(true));
        QCOMPARE(lockedOn(QStringLiteral("demo-legacy"), kSouth), std::optional<bool>(true));
        // vesk-admin was never called, not even for the read: the job stopped at the file.
        QVERIFY(sb().calls(QStringLiteral("vesk-admin")).isEmpty());
        QCOMPARE(test::readFile(sb().hostPath(objects)), before);
        // Removes the planted name and the source file as root, since the second user owns them.
        rootShell(QStringLiteral("rm -f /tmp/update_objects.json ") + objects);
        QVERIFY(sb().setProductLocked(QStringLiteral("demo-office"), kNorth, false));
    }

    // ---- repository -------------------------------------------------------------------

    // Listing with and without checksums and with bad version data, checksums generated
    // and listed, files removed with their .md5 and .zsync, and the empty repository.
    void repository() {
        // As root: kytq with a checksum and a zsync file, kytq-nomd5 without a checksum,
        // kytq-badver whose name has no release part, all owned by the SSH user and
        // group-writable.
        rootShell(
            QStringLiteral("cd %1 && printf one > kytq_1.0-2.vesk && printf 0123abc > kytq_1.0-2.vesk.md5 && "
                           "printf z > kytq_1.0-2.vesk.zsync && printf two > kytq-nomd5_1.0-2.vesk && "
                           "printf three > kytq-badver_1.0.vesk && printf 99 > kytq-badver_1.0.vesk.md5 && "
                           "chown %2 kytq* && chmod 664 kytq*")
                .arg(kRepo)
                .arg(sb().userId()));
        JobResult r = run(OpEnum::DO_GETREPOCONTENT);
        // The listing still returns data; a bad entry only turns the result into RET_NOREPO with
        // an info message.
        QCOMPARE(r.ret, int(RET_NOREPO));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_INFO));
        QCOMPARE(r.retmsg, QStringLiteral("Error during command execution. Check Log for details."));
        QStringList entries = std::get<QStringList>(r.data);
        // Entries are name;md5;version;release: kytq_1.0-2.vesk with the checksum text 0123abc
        // gives "kytq;0123abc;1.0;2".
        QVERIFY(entries.contains(QStringLiteral("kytq;0123abc;1.0;2")));
        // A missing checksum puts an error text into the md5 column and keeps version and release.
        QVERIFY(entries.contains(QStringLiteral("kytq-nomd5;Error  / MD5 file unaccessible;1.0;2")));
        // A name without "-release" gives an error text and (unavail) for version and release.
        QVERIFY(
            entries.contains(QStringLiteral("kytq-badver;Error incorrect version data;(unavail);(unavail)")));
        // demo-tools is already in the repository without a checksum.
        QVERIFY(entries.contains(QStringLiteral("demo-tools;Error  / MD5 file unaccessible;1.0;1")));
        // Six in all: the three written here and three already in the repository, demo-tools among
        // them.
        QCOMPARE(entries.size(), 6);
        // The log joins the hint and the file name with no blank between them.
        QVERIFY(m_env.logText().contains(QStringLiteral(
            "You have to generate MD5 file or set rights on repository folder.kytq-nomd5_1.0-2.vesk")));

        // Checksums for the two without one.
        JobOptions o;
        // Packages are named by their stem, without the .vesk extension.
        o.packages = QStringList{QStringLiteral("kytq-nomd5_1.0-2"), QStringLiteral("demo-tools_1.0-1")};
        r = run(OpEnum::DO_GENMD5, o);
        QCOMPARE(r.ret, int(RET_OK));
        // MD5 of the file on this host as lowercase hex, or an empty text if it cannot be opened.
        const auto md5 = [this](const QString& name) {
            QFile f(sb().hostPath(kRepo + QLatin1Char('/') + name));
            return f.open(QIODevice::ReadOnly)
                       ? QString::fromLatin1(
                             QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex())
                       : QString();
        };
        // The generated .md5 file holds the package's digest as its text.
        QCOMPARE(test::readFile(sb().hostPath(kRepo + QStringLiteral("/kytq-nomd5_1.0-2.vesk.md5"))),
                 md5(QStringLiteral("kytq-nomd5_1.0-2.vesk")));
        r = run(OpEnum::DO_GETREPOCONTENT);
        entries = std::get<QStringList>(r.data);
        QVERIFY(entries.contains(QStringLiteral("kytq-nomd5;") +
                                 md5(QStringLiteral("kytq-nomd5_1.0-2.vesk")) + QStringLiteral(";1.0;2")));
        QVERIFY(entries.contains(QStringLiteral("demo-tools;") +
                                 md5(QStringLiteral("demo-tools_1.0-1.vesk")) + QStringLiteral(";1.0;1")));
        QCOMPARE(r.ret, int(RET_NOREPO)); // the bad version is still there

        // Removal takes the package file, its checksum and its zsync file.
        o.packages = QStringList{QStringLiteral("kytq_1.0-2"), QStringLiteral("kytq-badver_1.0")};
        r = run(OpEnum::DO_DELETEFILEFROMREPO, o);
        QCOMPARE(r.ret, int(RET_OK));
        // kytq takes its .md5 and .zsync with it; kytq-badver had no zsync to take.
        for (const QString& gone :
             {QStringLiteral("kytq_1.0-2.vesk"), QStringLiteral("kytq_1.0-2.vesk.md5"),
              QStringLiteral("kytq_1.0-2.vesk.zsync"), QStringLiteral("kytq-badver_1.0.vesk"),
              QStringLiteral("kytq-badver_1.0.vesk.md5")})
            QVERIFY2(!sb().repositoryFiles().contains(gone), qPrintable(gone));
        r = run(OpEnum::DO_GETREPOCONTENT);
        QCOMPARE(r.ret, int(RET_OK));
        // Four left: six minus kytq and kytq-badver.
        QCOMPARE(std::get<QStringList>(r.data).size(), 4);

        // Everything removed: an empty list and no fault.
        QStringList stems;
        // Stems of the remaining packages: chopped(5) drops ".vesk", so "demo-tools_1.0-1.vesk"
        // gives "demo-tools_1.0-1".
        for (const QString& f : sb().repositoryFiles()) {
            if (f.endsWith(QLatin1String(".vesk")))
                stems << f.chopped(5);
        }
        o.packages = stems;
        QCOMPARE(run(OpEnum::DO_DELETEFILEFROMREPO, o).ret, int(RET_OK));
        // Checksum files went with their packages, so nothing is left.
        QVERIFY(sb().repositoryFiles().isEmpty());
        r = run(OpEnum::DO_GETREPOCONTENT);
        QCOMPARE(r.ret, int(RET_OK));
        // An empty repository gives RET_OK and an empty list, not RET_NOREPO.
        QCOMPARE(std::get<QStringList>(r.data), QStringList());
    }

    // The repository commands expand the names unquoted: a name with a wildcard, blank or
    // slash is refused before anything runs.
    void repositoryRefusesOddNames_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("stem");
        // A wildcard, a path leading out of the repository, and a blank; each row pairs one of
        // them with a valid name.
        QTest::newRow("delete *") << int(OpEnum::DO_DELETEFILEFROMREPO) << QStringLiteral("*");
        QTest::newRow("delete ../") << int(OpEnum::DO_DELETEFILEFROMREPO) << QStringLiteral("../depot/x");
        QTest::newRow("md5 blank") << int(OpEnum::DO_GENMD5) << QStringLiteral("a b");
    }
    void repositoryRefusesOddNames() {
        QFETCH(int, action);
        QFETCH(QString, stem);
        // A valid package beside the odd name shows the whole request is refused, not only the odd
        // entry.
        rootShell(QStringLiteral("cd %1 && printf one > keep_1.0-1.vesk").arg(kRepo));
        // Log length before the run, so that only the text this job writes is searched below.
        const QString log = m_env.logText();
        JobOptions o;
        o.packages = QStringList{QStringLiteral("keep_1.0-1"), stem};
        const JobResult r = run(static_cast<OpEnum>(action), o);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral("Invalid package name. See Log for details."));
        QVERIFY(sb().repositoryFiles().contains(QStringLiteral("keep_1.0-1.vesk")));
        // Not even the valid package got a checksum.
        QVERIFY(!sb().repositoryFiles().contains(QStringLiteral("keep_1.0-1.vesk.md5")));
        // The job logged no command execution at all.
        QVERIFY(!m_env.logText().mid(log.size()).contains(QLatin1String("Trying to execute command")));
        rootShell(QStringLiteral("rm -f %1/keep_1.0-1.vesk").arg(kRepo));
    }

    // Rights on the repository are set through sudo: -S takes the password on standard input, and
    // vesk-set-rights gets the repository path.
    void repositoryRights() {
        sb().clearCalls();
        const JobResult r = run(OpEnum::DO_SETRIGHTS_REPO);
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(argsOf(sb().calls(QStringLiteral("sudo")).last()),
                 (QStringList{QStringLiteral("-S"), QStringLiteral("vesk-set-rights"), kRepo}));
        QVERIFY(m_env.logText().contains(QLatin1String("ACTION: SET RIGHTS ON REPO")));
    }

    // ---- package updater, unregistering --------------------------------------------------

    void productUpdater() {
        QVERIFY(sb().setConfig(QStringLiteral("updaterSeconds"), 8));
        // Looks for a running "vesk-package-updater update" in the server's process list, leaving
        // out the grep line itself.
        const auto running = [this] {
            return sb()
                .shell(QStringLiteral("ps -elf | grep 'vesk-package-updater update' | grep -v grep"))
                .ok();
        };
        QVERIFY(!running());
        JobResult r = run(OpEnum::DO_PRODUPDATER);
        QCOMPARE(r.ret, int(RET_OK));
        // Polled with QTRY_VERIFY because the job returns before the updater shows up in the
        // process list.
        QTRY_VERIFY(running());
        const int started = sb().calls(QStringLiteral("vesk-package-updater")).size();
        QCOMPARE(started, 1);

        // While the first updater still runs, a second start is refused and no second updater call
        // is recorded.
        r = run(OpEnum::DO_PRODUPDATER);
        QCOMPARE(r.ret, int(RET_PRODUPDRUN));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        QCOMPARE(r.retmsg, QStringLiteral("vesk package update process already running."));
        QCOMPARE(sb().calls(QStringLiteral("vesk-package-updater")).size(), started);
    }

    void unregisterDepot() {
        // The whole store is saved, since the job below deletes a depot from it.
        const QJsonObject saved = sb().store();
        // An empty depot id gives RET_OK with EmptyList data.
        JobResult r = run(OpEnum::DO_UNREGISTERDEPOT, depotOption(QString()));
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(std::holds_alternative<EmptyList>(r.data));
        sb().clearCalls();
        r = run(OpEnum::DO_UNREGISTERDEPOT, depotOption(kNorth));
        QCOMPARE(r.ret, int(RET_OK));
        // host_delete gets the depot id as its only parameter.
        QCOMPARE(argsOf(sb().calls(QStringLiteral("vesk-admin")).last()),
                 (QStringList{QStringLiteral("-d"), QStringLiteral("method"), QStringLiteral("host_delete"),
                              kNorth}));
        for (const QJsonObject& h : storeList(QStringLiteral("hosts")))
            QVERIFY(field(h, "id") != kNorth);
        // The depot is gone, so a second delete fails.
        r = run(OpEnum::DO_UNREGISTERDEPOT, depotOption(kNorth));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY(sb().setStore(saved));
    }

    // ---- reboot and power-off ------------------------------------------------------------

    // Sent only to the sandbox's stand-in, logged in with the user and password given for
    // the job. A fake shutdown first in this process's PATH catches a command that would
    // wrongly run on this machine.
    void shutdownDepot_data() {
        // shutdown's -r restarts and -h halts; both are sent with "now".
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("flag");
        QTest::newRow("reboot") << int(OpEnum::DO_REBOOT) << QStringLiteral("-r");
        QTest::newRow("power-off") << int(OpEnum::DO_POWEROFF) << QStringLiteral("-h");
    }
    void shutdownDepot() {
        QFETCH(int, action);
        QFETCH(QString, flag);
        // The first directory of the sandbox's PATH plus /shutdown: the SSH shell must find
        // shutdown there, and it must resolve to vesk-simtool.
        const QString standIn =
            sb().pathInside().section(QLatin1Char(':'), 0, 0) + QStringLiteral("/shutdown");
        QCOMPARE(sb().ssh(QStringLiteral("command -v shutdown")).outText().trimmed(), standIn);
        QCOMPARE(
            QFileInfo(sb().ssh(QStringLiteral("readlink -f \"$(command -v shutdown)\"")).outText().trimmed())
                .fileName(),
            QStringLiteral("vesk-simtool"));
        // Only the SSH mode is tested here; init set it.
        QVERIFY(!m_env.local());

        QTemporaryDir guard;
        QFile fake(guard.filePath(QStringLiteral("shutdown")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The fake shutdown writes its arguments to a file named ran next to itself, so any local
        // run leaves a trace.
        fake.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
        fake.close();
        // Readable and executable for the owner only.
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", guard.path().toUtf8() + ':' + path);

        cfg().set_vesk_user(QStringLiteral("nobody-here"));
        cfg().set_vesk_pass(QStringLiteral("wrong"));
        sb().clearCalls();
        JobOptions o;
        o.alt_user = sb().user();
        o.alt_pass = sb().password();
        const JobResult r = run(static_cast<OpEnum>(action), o);
        // Credentials and PATH are put back before the checks, which would return early on
        // failure.
        cfg().set_vesk_user(sb().user());
        cfg().set_vesk_pass(sb().password());
        qputenv("PATH", path);

        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(!QFileInfo::exists(guard.filePath(QStringLiteral("ran"))));
        const QJsonArray calls = sb().calls(QStringLiteral("shutdown"));
        QCOMPARE(calls.size(), 1);
        // One call with the action's flag and "now".
        QCOMPARE(argsOf(calls.first()), (QStringList{flag, QStringLiteral("now")}));
        QCOMPARE(calls.first().toObject().value(QStringLiteral("user")).toString(), sb().user());

        // A server that refuses (logind asks for authentication): the job fails.
        QVERIFY(sb().addFault(
            fault(QStringLiteral("shutdown"),
                  QStringLiteral("Failed to set wall message, ignoring: Interactive "
                                 "authentication required.\nFailed to reboot system via logind: "
                                 "Interactive authentication required."))));
        const JobResult refused = run(static_cast<OpEnum>(action), o);
        QCOMPARE(refused.ret, int(RET_SSHCMDERR));
        QCOMPARE(refused.retmsg,
                 QStringLiteral("The server refused to shut down or restart. See Log for details."));
    }

    // ---- client agent deployment ----------------------------------------------------------

    // With a pre-action, waiting: per client the winexe call and the deploy call, in
    // order; the script was readable only by the SSH user and is gone afterwards.
    void deployWithPreAction() {
        sb().clearCalls();
        // Each deploy call is delayed, so the script stays on the server long enough for the loop
        // below to see it.
        QVERIFY(sb().addFault({{QStringLiteral("tool"), QStringLiteral("vesk-deploy-client-agent")},
                               {QStringLiteral("delayMs"), 1500},
                               {QStringLiteral("skipWork"), false}}));
        JobOptions o;
        o.clientlist =
            QStringList{QStringLiteral("new-001.sandbox.test"), QStringLiteral("new-002.sandbox.test")};
        o.options = deployOptions(QStringLiteral("echo hi"));
        const QString script = sb().hostPath(deployjob::kDeployScript);
        JobResult r;
        // The job runs on its own thread so this one can stat the script meanwhile; r is read only
        // after join.
        std::thread job([&] { r = run(OpEnum::DO_DEPLOY, o); });
        struct stat st {};
        bool seen = false;
        // Up to 2000 tries 5 ms apart, at least 10 seconds in all; st keeps the stat of the first
        // non-empty sighting.
        for (int i = 0; i < 2000 && !seen; ++i) {
            seen = ::stat(QFile::encodeName(script).constData(), &st) == 0 && st.st_size > 0;
            if (!seen)
                QThread::msleep(5);
        }
        job.join();
        QVERIFY(seen);
        // The script belongs to the SSH user.
        QCOMPARE(uint(st.st_uid), sb().userId());
        // 0066 selects the read and write bits of group and others: 0600 & 0066 gives 0, while
        // 0644 would give 0044 and fail.
        QCOMPARE(int(st.st_mode & 0066), 0);

        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(!QFileInfo::exists(script));
        const QJsonArray calls = deployCalls();
        // Two clients, each with one winexe call and one deploy call.
        QCOMPARE(calls.size(), 4);
        const QString admin = QStringLiteral("Administrator");
        for (int i = 0; i < 2; ++i) {
            const QString client = o.clientlist->at(i);
            // The winexe call gets the password verbatim as one argument, quotes and $(id)
            // included, the client as "//" plus its name, and the pre-action wrapped in "cmd /c".
            QCOMPARE(argsOf(calls.at(2 * i)),
                     (QStringList{QStringLiteral("--debug-stderr"), QStringLiteral("--user"), admin,
                                  QStringLiteral("--password"), kAdminPassword, QStringLiteral("//") + client,
                                  QStringLiteral("cmd /c echo hi")}));
            // The deploy call for the same client follows its winexe call.
            QCOMPARE(argsOf(calls.at(2 * i + 1)),
                     (QStringList{QStringLiteral("-u"), admin, QStringLiteral("-p"), kAdminPassword,
                                  QStringLiteral("-v"), client}));
        }
        QVERIFY(m_env.logText().contains(QLatin1String("vesk-client-agent successfully deployed.")));
    }

    // Without a pre-action, in the background: the job returns, the deployment goes on
    // and writes its log; the script is removed.
    void deployProceeding() {
        sb().clearCalls();
        JobOptions o;
        o.clientlist =
            QStringList{QStringLiteral("new-003.sandbox.test"), QStringLiteral("new-004.sandbox.test")};
        DeployOptions d = deployOptions();
        d.proceed = true;
        d.skipexisting = true;
        d.post_action = QStringLiteral("reboot");
        o.options = d;
        // In proceed mode the job returns at once with RET_OK while the deployment goes on.
        const JobResult r = run(OpEnum::DO_DEPLOY, o);
        QCOMPARE(r.ret, int(RET_OK));
        QVERIFY(m_env.logText().contains(
            QLatin1String("Deploy initiated, see /tmp folder of vesk server for detailed deployment logs")));
        // Polled, because the deploy calls happen after the job returned; no pre-action means no
        // winexe calls.
        QTRY_COMPARE(deployCalls().size(), 2);
        // Beside the user, password and -v, the calls carry -S and -r, the two options this test
        // sets beyond the default ones (skipexisting and the reboot post-action).
        for (int i = 0; i < 2; ++i)
            QCOMPARE(argsOf(deployCalls().at(i)),
                     (QStringList{QStringLiteral("-u"), QStringLiteral("Administrator"), QStringLiteral("-p"),
                                  kAdminPassword, QStringLiteral("-S"), QStringLiteral("-v"),
                                  QStringLiteral("-r"), o.clientlist->at(i)}));
        // The background deployment writes its progress to /tmp/kyt-deploy.log; the last client's
        // line shows it finished.
        QTRY_VERIFY(test::readFile(sb().hostPath(QStringLiteral("/tmp/kyt-deploy.log")))
                        .contains(QLatin1String("vesk-client-agent deployed to 'new-004.sandbox.test'")));
        QVERIFY(!existsOnServer(deployjob::kDeployScript));
    }

    // A refused logon fails the job; the script is removed all the same.
    void deployFailure() {
        // The server's Windows password no longer matches kAdminPassword, so the logon is refused;
        // it is put back before the checks.
        QVERIFY(sb().setConfig(QStringLiteral("windowsPassword"), QStringLiteral("another one")));
        JobOptions o;
        o.clientlist = QStringList{QStringLiteral("new-005.sandbox.test")};
        o.options = deployOptions();
        const JobResult r = run(OpEnum::DO_DEPLOY, o);
        QVERIFY(sb().setConfig(QStringLiteral("windowsPassword"), kAdminPassword));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral("Network logon failed. Check log."));
        QVERIFY(!existsOnServer(deployjob::kDeployScript));

        // A tool that repeats the administrator password: the logged error line masks it.
        QVERIFY(sb().addFault(
            fault(QStringLiteral("vesk-deploy-client-agent"),
                  QStringLiteral("ERROR: password ") + kAdminPassword + QStringLiteral(" refused"))));
        QCOMPARE(run(OpEnum::DO_DEPLOY, o).ret, int(RET_SSHCMDERR));
        QVERIFY(m_env.logText().contains(QLatin1String("ERROR: password ***SECRET*** refused")));
        QVERIFY(!existsOnServer(deployjob::kDeployScript));
    }

    // Client lines: a client given twice is deployed once, an address with an octet over
    // 255 and a line that names no host are skipped and listed in the result; with no
    // client left nothing is written or run.
    void deploySkipsLines() {
        sb().clearCalls();
        JobOptions o;
        // The third line repeats the first in other letter case, the second has an octet of 300,
        // and the fourth is no host name.
        o.clientlist =
            QStringList{QStringLiteral("new-010.sandbox.test"), QStringLiteral("10.1.2.300"),
                        QStringLiteral("NEW-010.sandbox.test"), QStringLiteral("x; touch /tmp/pwned")};
        o.options = deployOptions();
        JobResult r = run(OpEnum::DO_DEPLOY, o);
        // A partial deployment still ends with RET_SSHCMDERR, but only as a warning.
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY(r.rettype == MsgEnum::MS_WARN);
        // The skipped lines are listed in input order, one "- " line each.
        QCOMPARE(r.retmsg, QStringLiteral("These lines were skipped (no valid client name or IPv4 address):\n"
                                          "- 10.1.2.300\n- x; touch /tmp/pwned"));
        QJsonArray calls = deployCalls();
        QCOMPARE(calls.size(), 1);
        // Only one deploy for the repeated client, under the spelling given first.
        QCOMPARE(argsOf(calls.at(0)).last(), QStringLiteral("new-010.sandbox.test"));
        QVERIFY(!existsOnServer(deployjob::kDeployScript));

        sb().clearCalls();
        // With only an invalid line the result turns into an error and says nothing was deployed.
        o.clientlist = QStringList{QStringLiteral("10.1.2.300")};
        const QString log = m_env.logText();
        r = run(OpEnum::DO_DEPLOY, o);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QCOMPARE(r.retmsg, QStringLiteral("These lines were skipped (no valid client name or IPv4 address):\n"
                                          "- 10.1.2.300\nNothing was deployed."));
        QVERIFY(deployCalls().isEmpty());
        // No copy step appears in this job's log, so the script was never written.
        QVERIFY(!m_env.logText().mid(log.size()).contains(QLatin1String("Copying file")));
    }

    // Without winexe nothing is written and nothing deployed.
    void deployWithoutWinexe() {
        // The sandbox hides winexe; it is put back before the checks.
        QVERIFY(sb().setToolPresent(QStringLiteral("winexe"), false));
        sb().clearCalls();
        JobOptions o;
        o.clientlist = QStringList{QStringLiteral("new-006.sandbox.test")};
        o.options = deployOptions();
        const QString log = m_env.logText();
        const JobResult r = run(OpEnum::DO_DEPLOY, o);
        QVERIFY(sb().setToolPresent(QStringLiteral("winexe"), true));
        QCOMPARE(r.ret, int(RET_NOWINEXE));
        // The numeric value is checked too, so a change to the enum's numbering fails this test.
        QCOMPARE(r.ret, 57);
        QCOMPARE(r.retmsg, QStringLiteral("Command not found. See Log for details."));
        QVERIFY(sb().calls(QStringLiteral("vesk-deploy-client-agent")).isEmpty());
        QVERIFY(!existsOnServer(deployjob::kDeployScript));
        QVERIFY(!m_env.logText().mid(log.size()).contains(QLatin1String("Copying file")));
    }

    // A script of an earlier job that cannot be replaced is never run.
    void deployNeverRunsStaleScript() {
        // As root: a world-executable /tmp/deploy.sh that the SSH user cannot replace and that
        // would leave /tmp/stale-ran if it ran.
        rootShell(QStringLiteral("rm -f /tmp/deploy.sh && printf 'touch /tmp/stale-ran\\n' > /tmp/deploy.sh "
                                 "&& chmod 755 /tmp/deploy.sh"));
        sb().clearCalls();
        JobOptions o;
        o.clientlist = QStringList{QStringLiteral("new-007.sandbox.test")};
        o.options = deployOptions();
        const JobResult r = run(OpEnum::DO_DEPLOY, o);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral(
                               "The deploy script could not be written to the server. See Log for details."));
        QVERIFY(!existsOnServer(QStringLiteral("/tmp/stale-ran")));
        QVERIFY(sb().calls(QStringLiteral("vesk-deploy-client-agent")).isEmpty());
        // Removed as root, since the SSH user cannot.
        rootShell(QStringLiteral("rm -f /tmp/deploy.sh"));
    }

    // The second user plants a link at a fixed name a job writes in the shared /tmp,
    // pointing at a file of the SSH user: the job ends with its error, runs nothing, and
    // the file keeps its content.
    void plantedLinksNeverFollowed_data() {
        // One row per fixed /tmp name a job writes, with the result expected when a link sits
        // there. The package row ends in RET_SSHCONNERR with the connection message.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ret");
        QTest::addColumn<QString>("message");
        QTest::newRow("deploy script")
            << deployjob::kDeployScript << int(RET_SSHCMDERR)
            << QStringLiteral("The deploy script could not be written to the server. See Log for details.");
        QTest::newRow("deploy log") << deployjob::kDeployLog << int(RET_SSHCMDERR)
                                    << QStringLiteral(
                                           "The deploy log /tmp/kyt-deploy.log could not be created "
                                           "on the server. See Log for details.");
        QTest::newRow("at job script")
            << QStringLiteral("/tmp/atjob.lst") << int(RET_SSHCMDERR)
            << QStringLiteral("The job script could not be written to the server. See Log for details.");
        QTest::newRow("package file")
            << QStringLiteral("/tmp/kyt-planted_1.0-1.vesk") << int(RET_SSHCONNERR)
            << QStringLiteral("Error establishing SSH connection. See Log for details.");
    }
    void plantedLinksNeverFollowed() {
        QFETCH(QString, name);
        QFETCH(int, ret);
        QFETCH(QString, message);
        // A file in the SSH user's home; each planted link points at it.
        const QString victim = QStringLiteral("/home/%1/victim").arg(sb().user());
        QVERIFY(sb().shell(QStringLiteral("echo victim > ") + victim, {}, true).ok());
        // Clears the name, then the second user places a link there to the victim file.
        rootShell(QStringLiteral("rm -f ") + name);
        const sim::SandboxRun planted =
            sb().shellAsOtherUser(QStringLiteral("ln -s %1 %2").arg(victim, name));
        QVERIFY2(planted.ok(), planted.err.constData());
        // The at queue D before the job, to show afterwards that no job was queued.
        const QString queueBefore = sb().ssh(QStringLiteral("atq -q D")).outText();
        sb().clearCalls();

        JobOptions o;
        OpEnum action = OpEnum::DO_DEPLOY;
        QTemporaryDir own;
        // The at-job row creates a job for one client and product on a far-off date and time.
        if (name == QLatin1String("/tmp/atjob.lst")) {
            action = OpEnum::DO_CREATEJOBS;
            o.clients = QStringList{QStringLiteral("pc-001.sandbox.test")};
            o.products = QStringList{QStringLiteral("demo-tools")};
            o.ataction = QStringLiteral("setup");
            o.dateVal = QStringLiteral("29991231");
            o.timeVal = QStringLiteral("2350");
        } else if (name.endsWith(QLatin1String(".vesk"))) {
            action = OpEnum::DO_QUICKINST;
            const QString local = own.filePath(QStringLiteral("kyt-planted_1.0-1.vesk"));
            QFile f(local); // refused before anything reads it
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not read");
            o.packagefile = local;
        } else {
            o.clientlist = QStringList{QStringLiteral("new-008.sandbox.test")};
            DeployOptions d = deployOptions();
            // The deploy log row runs in proceed mode, where the deployment writes
            // /tmp/kyt-deploy.log; the script row waits instead.
            d.proceed = name == deployjob::kDeployLog;
            o.options = d;
        }
        const JobResult r = run(action, o);
        QCOMPARE(r.ret, ret);
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QCOMPARE(r.retmsg, message);
        // The victim file still holds its one line.
        QCOMPARE(sb().shell(QStringLiteral("cat ") + victim).outText(), QStringLiteral("victim\n"));
        QVERIFY(deployCalls().isEmpty());
        QVERIFY(sb().calls(QStringLiteral("vesk-package-manager")).isEmpty());
        QCOMPARE(sb().ssh(QStringLiteral("atq -q D")).outText(), queueBefore);
        // For every row but the script's, the deploy script is not left behind either.
        if (name != deployjob::kDeployScript)
            QVERIFY(!existsOnServer(deployjob::kDeployScript));
        rootShell(QStringLiteral("rm -f ") + name);
    }

    // The script ran but cannot be removed afterwards: the job says so, with the file's
    // name, instead of reporting plain success.
    void deployReportsScriptLeftBehind() {
        // An rm in the sandbox's bin directory that prints a refusal for its second argument and
        // exits 1.
        const QString fakeRm = sb().sandboxDir() + QStringLiteral("/bin/rm");
        {
            QFile f(fakeRm);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho \"rm: cannot remove '$2': Operation not permitted\" >&2\nexit 1\n");
        }
        // Readable and executable by everyone, so the SSH user can run it.
        QVERIFY(QFile::setPermissions(fakeRm, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        sb().clearCalls();
        JobOptions o;
        o.clientlist = QStringList{QStringLiteral("new-009.sandbox.test")};
        o.options = deployOptions();
        const JobResult r = run(OpEnum::DO_DEPLOY, o);
        // Taken out right after the run, so that the cleanup below can remove the script.
        QFile::remove(fakeRm);
        // The script is still there, and is removed as root.
        QVERIFY(existsOnServer(deployjob::kDeployScript));
        rootShell(QStringLiteral("rm -f ") + deployjob::kDeployScript);
        // The deployment itself ran once; only the cleanup failed.
        QCOMPARE(deployCalls().size(), 1);
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        // A warning with the file's name and a hint to remove it by hand, not plain success.
        QVERIFY(r.rettype == MsgEnum::MS_WARN);
        QCOMPARE(r.retmsg,
                 QStringLiteral("The deploy script /tmp/deploy.sh could not be removed from the server; "
                                "it holds the administrator password. Remove it by hand."));
    }

    // ---- the project controller's wrappers ------------------------------------------------

    // The run mode picks how an unknown host key is treated: without a window it is
    // refused at once, in the window the user is asked (and here says no).
    void hostKeyPolicyOfRunMode_data() {
        // Only the window mode asks; no-gui and quiet refuse without asking.
        QTest::addColumn<bool>("nogui");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<int>("questions");
        QTest::newRow("window") << false << false << 1;
        QTest::newRow("no-gui") << true << false << 0;
        QTest::newRow("quiet") << false << true << 0;
    }
    void hostKeyPolicyOfRunMode() {
        QFETCH(bool, nogui);
        QFETCH(bool, quiet);
        QFETCH(int, questions);
        // known_hosts is saved and removed so that the server's host key is unknown; it is written
        // back after the run.
        const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        const QString saved = test::readFile(knownHosts);
        QVERIFY(QFile::remove(knownHosts));
        int asked = 0;
        // Counts the questions and always answers no.
        VeskProcessing::setHostKeyQuestion([&asked](const HostKeyInfo&) {
            ++asked;
            return false;
        });
        CommandLineArgs args;
        args.nogui = nogui;
        args.quiet = quiet;
        // EXITCODE is a global; it is reset before the run and again at the end.
        EXITCODE = RET_OK;
        QVERIFY(sb().clearCalls());
        {
            // The controller lives in its own scope, so it is destroyed before the question
            // callback is cleared and known_hosts is restored.
            BaseController c(args);
            c._do(OpEnum::DO_GETDEPOTS, QStringLiteral("Loading depots..."), JobOptions());
        }
        VeskProcessing::setHostKeyQuestion({});
        QFile kh(knownHosts);
        QVERIFY(kh.open(QIODevice::WriteOnly));
        kh.write(saved.toUtf8());
        kh.close();
        QCOMPARE(asked, questions);
        // A refused host key ends as a connection error.
        QCOMPARE(EXITCODE, int(RET_SSHCONNERR));
        QVERIFY(sb().calls().isEmpty()); // nothing ran on the server
        EXITCODE = RET_OK;
    }

    void controllerCaches() {
        CommandLineArgs args;
        args.nogui = true;
        // no-gui mode, so no dialogs are shown.
        BaseController c(args);
        const JsonObjectList depots = c.do_getdepots();
        QCOMPARE(depots.size(), 3);
        // The depots returned are also kept in the static depotlist_dict.
        QCOMPARE(BaseController::depotlist_dict, std::optional<JsonObjectList>(depots));
        // The config's depot cache maps each depot id to its description, three entries in all.
        QCOMPARE(cfg().depotcache().value(kNorth), QStringLiteral("Depot North"));
        QCOMPARE(cfg().depotcache().size(), 3);
        c.do_getclients();
        int clients = 0;
        for (const QJsonObject& h : storeList(QStringLiteral("hosts")))
            clients += field(h, "type") == QLatin1String("VeskClient");
        QCOMPARE(BaseController::clientlist_dict->size(), clients);
        c.do_getlockedproducts(QStringLiteral("ALL"));
        // Only demo-legacy is locked here, since the tests before this one put their locks back.
        QCOMPARE(keys(*BaseController::lockedproductlist_dict, {"productId"}),
                 QStringList{QStringLiteral("demo-legacy")});
        QCOMPARE(EXITCODE, int(RET_OK));
    }
};

// Builds main with a QCoreApplication and no GUI, and runs every private slot of the case.
QTEST_GUILESS_MAIN(TestServerJobs)
#include "tst_serverjobs.moc"
