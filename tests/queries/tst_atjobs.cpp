// The at jobs end to end against the simulated vesk server's real atd: jobs created in
// queue D with the right texts and moments, listed, deleted one by one and all at once.
#include "jobsandbox.h"

#include "constants.h"
#include "processing/atjobs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QtTest>

using namespace kyt;

namespace {

const QString kOffice = QStringLiteral("demo-office");
const QString kRuntime = QStringLiteral("demo-runtime");
const QString kPc1 = QStringLiteral("pc-001.sandbox.test");
const QString kPc2 = QStringLiteral("pc-002.sandbox.test");
// The workbench's own zone differs from the server's: moments are the server's wall clock.
const char* const kWorkbenchZone = "EST5EDT,M3.2.0,M11.1.0";
QString serverZone() {
    return QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"))
               ? QStringLiteral("Europe/Berlin")
               : QString::fromLatin1(test::kCentralEuropeanTime);
}

struct QueuedJob {
    QString id;
    QString when; // "12 Dec 2999 23:50:00"
    QString command;
};

// "12 Dec 2999" and "23:50:00" of a moment yyyyMMddhhmm, as atq prints them.
QStringList atqMoment(const QString& moment) {
    const QDateTime t = QDateTime::fromString(moment, QStringLiteral("yyyyMMddhhmm"));
    return {QString::number(t.date().day()) + QLatin1Char(' ') +
                QLocale::c().toString(t, QStringLiteral("MMM yyyy")),
            t.toString(QStringLiteral("hh:mm:ss"))};
}

} // namespace

class TestAtJobs : public QObject {
    Q_OBJECT

    test::JobSandbox m_env;

    sim::SandboxFixture& sb() { return m_env.sb(); }
    JobResult run(OpEnum action, const JobOptions& o = JobOptions()) { return m_env.run(action, o); }

    // The sandbox user's jobs in queue D, by id, with their command as at stores it (read
    // as root, so that it works while the user is denied at too).
    QVector<QueuedJob> queue() {
        QVector<QueuedJob> jobs;
        const sim::SandboxRun q = sb().shell(QStringLiteral("atq -q D"));
        for (const QString& line : q.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            QueuedJob j;
            j.id = f.at(0);
            j.when = f.at(3) + QLatin1Char(' ') + f.at(2) + QLatin1Char(' ') + f.at(5) + QLatin1Char(' ') +
                     f.at(4);
            j.command = commandOf(j.id);
            jobs << j;
        }
        std::sort(jobs.begin(), jobs.end(),
                  [](const QueuedJob& a, const QueuedJob& b) { return a.id.toInt() < b.id.toInt(); });
        return jobs;
    }

    // The command line of a job: the last line of its script.
    QString commandOf(const QString& id) {
        const QStringList lines = sb().shell(QStringLiteral("at -q D -c ") + id)
                                      .outText()
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    void addForeignJob(const QString& command) {
        const sim::SandboxRun r =
            sb().ssh(QStringLiteral("echo %1 | at -q D -t 299912312359").arg(shell_quote(command)));
        QVERIFY2(r.ok(), r.err.constData());
    }

    void clearQueue() {
        sb().shell(QStringLiteral("atrm $(atq -q D | cut -f 1) 2>/dev/null"));
        QCOMPARE(queue().size(), 0);
    }

    static JobOptions createOptions(const QStringList& clients, const QStringList& products, bool wol,
                                    bool onDemand, const QString& date = QStringLiteral("29991213"),
                                    const QString& time = QStringLiteral("0005")) {
        JobOptions o;
        o.clients = clients;
        o.products = products;
        o.ataction = QStringLiteral("update");
        o.dateVal = date;
        o.timeVal = time;
        o.wol = wol;
        o.on_demand = onDemand;
        return o;
    }

    QString newLog(const QString& before) { return m_env.logText().mid(before.size()); }

private slots:
    void initTestCase() {
        test::JobSandbox::skipUnlessSupported();
        // Both off UTC with daylight saving time, changed on other days: a mix-up of local
        // time, UTC and the server's time in the job moments shows.
        test::setLocalTimeZone(kWorkbenchZone);
        sim::SandboxFixture::Options options;
        options.timeZone = serverZone();
        QString why;
        QVERIFY2(m_env.start(options, &why), qPrintable(why));
        QCOMPARE(sb().ssh(QStringLiteral("date -d @1806195900 +%H:%M")).outText().trimmed(),
                 QStringLiteral("03:05"));
    }
    void cleanupTestCase() { m_env.stop(); }
    void init() {
        m_env.setMode(false);
        m_env.cfg().set_wol_lead_time(QStringLiteral("15"));
    }

    // Two clients, two products, wake-up and on-demand: twelve jobs in queue D, in the
    // order wake-up, action, on-demand per pair, the wake-up 15 minutes earlier (before
    // midnight); the listing gives them all with their fields.
    void createAndList() {
        clearQueue();
        JobResult r =
            run(OpEnum::DO_CREATEJOBS, createOptions({kPc1, kPc2}, {kOffice, kRuntime}, true, true));
        QCOMPARE(r.ret, int(RET_OK));

        const QStringList wake = atqMoment(QStringLiteral("299912122350"));
        const QStringList action = atqMoment(QStringLiteral("299912130005"));
        QVector<QStringList> expected; // command, date, time
        for (const QString& c : {kPc1, kPc2}) {
            for (const QString& p : {kOffice, kRuntime}) {
                expected << (QStringList{KYT_METHOD_WOL + QLatin1Char(' ') + c} + wake)
                         << (QStringList{KYT_METHOD_PRODUCTACTION +
                                         QStringLiteral(" %1 %2 update").arg(p, c)} +
                             action)
                         << (QStringList{KYT_METHOD_ONDEMAND + QLatin1Char(' ') + c} + action);
            }
        }
        const QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 12);
        for (int i = 0; i < jobs.size(); ++i) {
            QCOMPARE(jobs.at(i).command, expected.at(i).at(0));
            QCOMPARE(jobs.at(i).when, expected.at(i).at(1) + QLatin1Char(' ') + expected.at(i).at(2));
        }

        r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        TextRows rows = std::get<TextRows>(r.data);
        std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
            return a.at(5).toInt() < b.at(5).toInt();
        });
        QCOMPARE(rows.size(), 12);
        for (int i = 0; i < rows.size(); ++i) {
            const int pair = i / 3;
            const QString client = pair < 2 ? kPc1 : kPc2;
            const QString product = pair % 2 == 0 ? kOffice : kRuntime;
            const QStringList fields[] = {{client, QString(), QStringLiteral("wol")},
                                          {client, product, QStringLiteral("update")},
                                          {client, QString(), QStringLiteral("on_demand")}};
            const QStringList want =
                fields[i % 3] + expected.at(i).mid(1) + QStringList{jobs.at(i).id, sb().user()};
            QCOMPARE(rows.at(i), want);
        }
    }

    // A job of the queue that is no workbench call is listed as "N/A" beside the others, and
    // so is one without any vesk-admin line.
    void foreignJobs() {
        const JobResult before = run(OpEnum::DO_GETATJOBS);
        const TextRows own = std::get<TextRows>(before.data);
        QVERIFY(!own.isEmpty());
        addForeignJob(QStringLiteral("vesk-admin -d method host_delete a b c"));
        JobResult r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        TextRows rows = std::get<TextRows>(r.data);
        QCOMPARE(rows.size(), own.size() + 1);
        int foreign = 0;
        for (const QStringList& row : rows) {
            if (row.at(0) == QLatin1String("N/A")) {
                ++foreign;
                QCOMPARE(row.mid(1, 4),
                         (QStringList{QStringLiteral("N/A"),
                                      QStringLiteral("vesk-admin -d method host_delete a b c")} +
                          atqMoment(QStringLiteral("299912312359"))));
            } else {
                QVERIFY(own.contains(row));
            }
        }
        QCOMPARE(foreign, 1);

        addForeignJob(QStringLiteral("echo hello"));
        r = run(OpEnum::DO_GETATJOBS);
        rows = std::get<TextRows>(r.data);
        QCOMPARE(rows.size(), own.size() + 2);
        const QString last = queue().last().id;
        for (const QStringList& row : rows) {
            if (row.at(5) == last)
                QCOMPARE(row.mid(0, 3).join(QLatin1Char('|')), QStringLiteral("N/A|N/A|echo hello"));
        }
        sb().ssh(QStringLiteral("atrm ") + last);
    }

    void deleteSelected() {
        const QVector<QueuedJob> jobs = queue();
        QVERIFY(jobs.size() >= 4);
        JobOptions o;
        o.joblist = QStringList{jobs.at(1).id, jobs.at(3).id};
        const JobResult r = run(OpEnum::DO_DELETEJOBS, o);
        QCOMPARE(r.ret, int(RET_OK));
        QStringList left;
        for (const QueuedJob& j : queue())
            left << j.id;
        QCOMPARE(left.size(), jobs.size() - 2);
        QVERIFY(!left.contains(jobs.at(1).id));
        QVERIFY(!left.contains(jobs.at(3).id));
        QVERIFY(left.contains(jobs.at(0).id));
        QVERIFY(left.contains(jobs.at(2).id));
    }

    // Every job of queue D goes; the empty queue lists nothing and needs no detail command.
    void deleteAll() {
        QVERIFY(!queue().isEmpty());
        JobResult r = run(OpEnum::DO_DELETEALLJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(queue().size(), 0);
        const QString log = m_env.logText();
        r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        QCOMPARE(std::get<TextRows>(r.data), TextRows());
        QVERIFY(newLog(log).contains(QLatin1String("Trying to execute command: atq -q D")));
        QVERIFY(!newLog(log).contains(QLatin1String("xargs")));
    }

    // A lead time that is no whole number wakes the client at the action's moment.
    void leadTimeNotANumber() {
        m_env.cfg().set_wol_lead_time(QStringLiteral("abc"));
        const JobResult r =
            run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, true, false,
                                                     QStringLiteral("29991224"), QStringLiteral("1800")));
        QCOMPARE(r.ret, int(RET_OK));
        const QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 2);
        const QStringList when = atqMoment(QStringLiteral("299912241800"));
        QCOMPARE(jobs.at(0).when, when.join(QLatin1Char(' ')));
        QCOMPARE(jobs.at(1).when, when.join(QLatin1Char(' ')));
        QCOMPARE(jobs.at(0).command, KYT_METHOD_WOL + QLatin1Char(' ') + kPc1);
        clearQueue();
    }

    // Ids with quotes, ";" and "$()" are stored literally: run, the job's command hands them
    // to vesk-admin as single arguments, and nothing else runs.
    void hostileIds() {
        const QString client = QStringLiteral("pc'1;touch /tmp/pwned-a $(touch /tmp/pwned-b)");
        const QString product = QStringLiteral("p`touch /tmp/pwned-c`\"x");
        JobOptions o = createOptions({client}, {product}, false, true);
        o.ataction = QStringLiteral("setup; touch /tmp/pwned-d");
        const JobResult r = run(OpEnum::DO_CREATEJOBS, o);
        QCOMPARE(r.ret, int(RET_OK));
        const QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).command, KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + shell_quote(product) +
                                         QLatin1Char(' ') + shell_quote(client) + QLatin1Char(' ') +
                                         shell_quote(*o.ataction));
        QCOMPARE(jobs.at(1).command, KYT_METHOD_ONDEMAND + QLatin1Char(' ') + shell_quote(client));

        // Run the stored command lines the way atd would.
        sb().clearCalls();
        for (const QueuedJob& j : jobs)
            sb().shell(j.command, {}, true);
        const QJsonArray calls = sb().calls(QStringLiteral("vesk-admin"));
        QCOMPARE(calls.size(), 2);
        const auto args = [&calls](int i) {
            QStringList out;
            for (const QJsonValue& v : calls.at(i).toObject().value(QStringLiteral("args")).toArray())
                out << v.toString();
            return out;
        };
        QCOMPARE(args(0), (QStringList{QStringLiteral("-d"), QStringLiteral("method"),
                                       QStringLiteral("setProductActionRequestWithDependencies"), product,
                                       client, *o.ataction}));
        QCOMPARE(args(1),
                 (QStringList{QStringLiteral("-d"), QStringLiteral("method"),
                              QStringLiteral("hostControl_fireEvent"), QStringLiteral("on_demand"), client}));
        for (const char* f : {"/tmp/pwned-a", "/tmp/pwned-b", "/tmp/pwned-c", "/tmp/pwned-d"})
            QVERIFY2(!QFileInfo::exists(sb().hostPath(QLatin1String(f))), f);

        // Deleting by a hostile id removes nothing, runs nothing and says so in atrm's words.
        JobOptions d;
        d.joblist = QStringList{jobs.at(0).id + QStringLiteral(";touch /tmp/pwned-e")};
        const JobResult removal = run(OpEnum::DO_DELETEJOBS, d);
        QCOMPARE(removal.ret, int(RET_SSHCMDERR));
        QVERIFY2(removal.retmsg.startsWith(QLatin1String("The server did not remove every AT job: ")),
                 qPrintable(removal.retmsg));
        QCOMPARE(queue().size(), 2);
        QVERIFY(!QFileInfo::exists(sb().hostPath(QStringLiteral("/tmp/pwned-e"))));
        clearQueue();
    }

    // A script file of an earlier job that cannot be replaced is never run; a moment that
    // is no date and time copies nothing.
    void refusals() {
        clearQueue();
        QVERIFY(
            sb()
                .shell(QStringLiteral(
                    "rm -f /tmp/atjob.lst && printf 'touch /tmp/stale-ran\\n' > /tmp/atjob.lst && chmod 644 "
                    "/tmp/atjob.lst"))
                .ok());
        JobResult r = run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, false, false));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        QCOMPARE(r.retmsg,
                 QStringLiteral("The job script could not be written to the server. See Log for details."));
        JobOptions d;
        d.joblist = QStringList{QStringLiteral("1")};
        QCOMPARE(run(OpEnum::DO_DELETEJOBS, d).ret, int(RET_SSHCMDERR));
        QVERIFY(!QFileInfo::exists(sb().hostPath(QStringLiteral("/tmp/stale-ran"))));
        QCOMPARE(queue().size(), 0);
        QVERIFY(sb().shell(QStringLiteral("rm -f /tmp/atjob.lst")).ok());

        const QString log = m_env.logText();
        r = run(OpEnum::DO_CREATEJOBS,
                createOptions({kPc1}, {kOffice}, true, false, QStringLiteral("29990230")));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(r.retmsg, QStringLiteral("Invalid date or time for the jobs. See Log for details."));
        QVERIFY(!newLog(log).contains(QLatin1String("Copying file")));
        QCOMPARE(queue().size(), 0);
    }

    // Every job is listed with its own command, found by its job id: a job with two
    // vesk-admin lines, and one whose environment mentions vesk-admin, shift no other row.
    void listingByJobId() {
        clearQueue();
        QVERIFY(sb().ssh(QStringLiteral("printf 'vesk-admin -d method host_delete a\\nvesk-admin -d method "
                                        "host_delete b\\n' | at -q D -t 299912312359"))
                    .ok());
        QVERIFY(
            sb().ssh(QStringLiteral("NOTE='vesk-admin -d method getDepotId'; export NOTE; echo "
                                    "'vesk-admin -d method powerOnHost pc-009' | at -q D -t 299912312358"))
                .ok());
        QCOMPARE(run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, false, true)).ret, int(RET_OK));
        const QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 4);
        const JobResult r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        QMap<QString, QStringList> byId;
        for (const QStringList& row : std::get<TextRows>(r.data))
            byId.insert(row.at(5), row.mid(0, 3));
        QCOMPARE(byId.size(), 4);
        const QString na = QStringLiteral("N/A");
        QCOMPARE(
            byId.value(jobs.at(0).id),
            (QStringList{
                na, na,
                QStringLiteral("vesk-admin -d method host_delete a; vesk-admin -d method host_delete b")}));
        QCOMPARE(byId.value(jobs.at(1).id),
                 (QStringList{QStringLiteral("pc-009"), QString(), QStringLiteral("wol")}));
        QCOMPARE(byId.value(jobs.at(2).id), (QStringList{kPc1, kOffice, QStringLiteral("update")}));
        QCOMPARE(byId.value(jobs.at(3).id), (QStringList{kPc1, QString(), QStringLiteral("on_demand")}));

        // Removing the foreign job by its listed id leaves the own ones.
        JobOptions d;
        d.joblist = QStringList{jobs.at(0).id};
        QCOMPARE(run(OpEnum::DO_DELETEJOBS, d).ret, int(RET_OK));
        QCOMPARE(queue().size(), 3);
        QCOMPARE(queue().at(1).command, KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + kOffice +
                                            QLatin1Char(' ') + kPc1 + QStringLiteral(" update"));
        clearQueue();
    }

    // A client given twice (picked under two groups) is scheduled once; a name with a blank
    // reaches vesk-admin whole and is listed whole.
    void clientsOnceAndWhole() {
        clearQueue();
        const QString spaced = QStringLiteral("pc 004.example");
        JobResult r =
            run(OpEnum::DO_CREATEJOBS, createOptions({spaced, kPc1, kPc1}, {kOffice}, false, false));
        QCOMPARE(r.ret, int(RET_OK));
        const QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).command, KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + kOffice +
                                         QStringLiteral(" 'pc 004.example' update"));
        sb().clearCalls();
        sb().shell(jobs.at(0).command, {}, true);
        const QJsonArray calls = sb().calls(QStringLiteral("vesk-admin"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).toObject().value(QStringLiteral("args")).toArray().at(4).toString(), spaced);
        r = run(OpEnum::DO_GETATJOBS);
        TextRows rows = std::get<TextRows>(r.data);
        std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
            return a.at(5).toInt() < b.at(5).toInt();
        });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).mid(0, 3), (QStringList{spaced, kOffice, QStringLiteral("update")}));
        clearQueue();
    }

    // Denied at (listed in the server's at.deny): no job is made, the job fails with the
    // server's words, and so does the listing.
    void refusedByAt() {
        clearQueue();
        QVERIFY(sb().setAtDenied(true));
        JobResult r = run(OpEnum::DO_CREATEJOBS, createOptions({kPc1, kPc2}, {kOffice}, false, false));
        QVERIFY(sb().setAtDenied(false));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QCOMPARE(toString(r.rettype), toString(MsgEnum::MS_ERR));
        QVERIFY2(r.retmsg.startsWith(QLatin1String("The server refused 2 of 2 AT jobs:")),
                 qPrintable(r.retmsg));
        QVERIFY(r.retmsg.contains(QLatin1String("You do not have permission to use at.")));
        QVERIFY(r.retmsg.contains(QLatin1String("No AT job was created.")));
        QVERIFY(r.retmsg.contains(QStringLiteral("- 2999-12-13 00:05 ") + KYT_METHOD_PRODUCTACTION +
                                  QLatin1Char(' ') + kOffice + QLatin1Char(' ') + kPc2 +
                                  QStringLiteral(" update: You do not have permission to use at.")));
        QVERIFY(!r.retmsg.contains(QLatin1Char('@'))); // a line break in message boxes
        QCOMPARE(queue().size(), 0);

        QVERIFY(sb().setAtDenied(true));
        r = run(OpEnum::DO_GETATJOBS);
        JobOptions d;
        d.joblist = QStringList{QStringLiteral("1")};
        const JobResult removal = run(OpEnum::DO_DELETEJOBS, d);
        QVERIFY(sb().setAtDenied(false));
        QCOMPARE(removal.ret, int(RET_SSHCMDERR));
        QCOMPARE(removal.retmsg,
                 QStringLiteral(
                     "The server did not remove every AT job: You do not have permission to use atrm."));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY2(r.retmsg.contains(QLatin1String("You do not have permission to use atq.")),
                 qPrintable(r.retmsg));
        QCOMPARE(std::get<TextRows>(r.data), TextRows());
        QCOMPARE(run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, false, false)).ret, int(RET_OK));
        QCOMPARE(queue().size(), 1);
        clearQueue();
    }

    // The server in Europe/Berlin: an action at 03:05 on the day its clocks spring forward
    // wakes the client 15 minutes earlier in real time, at 01:50; a moment the clock skips
    // is refused in the server's words, and nothing is created.
    void wakeUpOverTheSpringGap() {
        clearQueue();
        JobResult r =
            run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, true, false,
                                                     QStringLiteral("20270328"), QStringLiteral("0305")));
        QCOMPARE(r.ret, int(RET_OK));
        QVector<QueuedJob> jobs = queue();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).command, KYT_METHOD_WOL + QLatin1Char(' ') + kPc1);
        QCOMPARE(jobs.at(0).when, QStringLiteral("28 Mar 2027 01:50:00"));
        QCOMPARE(jobs.at(1).when, QStringLiteral("28 Mar 2027 03:05:00"));
        clearQueue();

        for (bool wol : {true, false}) {
            r = run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, wol, false,
                                                         QStringLiteral("20270328"), QStringLiteral("0230")));
            QCOMPARE(r.ret, int(RET_SSHCMDERR));
            QVERIFY2(r.retmsg.contains(QLatin1String("could not work out the time 2027-03-28 02:30")),
                     qPrintable(r.retmsg));
            QVERIFY(r.retmsg.contains(QLatin1String("invalid date")));
            QVERIFY(r.retmsg.contains(QLatin1String("No AT job was created.")));
            QCOMPARE(queue().size(), 0);
        }
    }

    // The clocks go back: 02:10 on that day comes twice. The action is at the moment the
    // server's date names (the second one, 01:10 UTC) and the wake-up 15 minutes of real
    // time before it, never after; at's own reading of the wall clock is not asked.
    void wakeUpInTheAutumnOverlap() {
        clearQueue();
        const JobResult r =
            run(OpEnum::DO_CREATEJOBS, createOptions({kPc1}, {kOffice}, true, true,
                                                     QStringLiteral("20271031"), QStringLiteral("0210")));
        QCOMPARE(r.ret, int(RET_OK));
        QMap<QString, qint64> due; // command -> seconds since 1970
        for (const QString& line : sb().shell(QStringLiteral("atq -q D -o %s"))
                                       .outText()
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            due.insert(commandOf(f.at(0)), f.at(1).toLongLong());
        }
        QCOMPARE(due.size(), 3);
        const qint64 action = due.value(KYT_METHOD_PRODUCTACTION + QLatin1Char(' ') + kOffice +
                                        QLatin1Char(' ') + kPc1 + QStringLiteral(" update"));
        const qint64 wake = due.value(KYT_METHOD_WOL + QLatin1Char(' ') + kPc1);
        const qint64 onDemand = due.value(KYT_METHOD_ONDEMAND + QLatin1Char(' ') + kPc1);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(action, Qt::UTC),
                 QDateTime(QDate(2027, 10, 31), QTime(1, 10), Qt::UTC));
        QCOMPARE(onDemand, action);
        QCOMPARE(wake, action - 15 * 60);
        clearQueue();
    }

    // The server's clock in its own zone, for a window in another one.
    void serverTime() {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const JobResult r = run(OpEnum::DO_GETSERVERTIME);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(r.ret, int(RET_OK));
        const JsonObjectList data = std::get<JsonObjectList>(r.data);
        QCOMPARE(data.size(), 1);
        const QJsonObject c = data.first();
        QCOMPARE(c.value(QStringLiteral("zone")).toString(), serverZone());
        const qint64 epoch = qint64(c.value(QStringLiteral("epoch")).toDouble());
        QVERIFY(epoch >= before && epoch <= after);
        const QString offset = sb().ssh(QStringLiteral("date -d @%1 +%z").arg(epoch)).outText().trimmed();
        QCOMPARE(c.value(QStringLiteral("utcOffset")).toString(), offset);
        const int seconds = c.value(QStringLiteral("offsetSeconds")).toInt();
        QVERIFY(seconds == 3600 || seconds == 7200);
        // Its wall clock, not the workbench's (New York's).
        QCOMPARE(c.value(QStringLiteral("now")).toString(),
                 QDateTime::fromSecsSinceEpoch(epoch, Qt::OffsetFromUTC, seconds)
                     .toString(QStringLiteral("yyyyMMddhhmmss")));
    }

    // A host group is no client: a group without clients picked in the tree is refused
    // before anything is scheduled.
    void hostGroupRefused() {
        clearQueue();
        QJsonObject store = sb().store();
        QJsonArray groups = store.value(QStringLiteral("groups")).toArray();
        groups.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("empty-room")},
                                  {QStringLiteral("type"), QStringLiteral("HostGroup")},
                                  {QStringLiteral("parentGroupId"), QStringLiteral("sandbox")},
                                  {QStringLiteral("description"), QStringLiteral("No clients")},
                                  {QStringLiteral("notes"), QString()}});
        store.insert(QStringLiteral("groups"), groups);
        QVERIFY(sb().setStore(store));
        const JobResult r = run(OpEnum::DO_CREATEJOBS,
                                createOptions({kPc1, QStringLiteral("empty-room")}, {kOffice}, false, false));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY2(r.retmsg.startsWith(
                     QLatin1String("These are host groups of the server, not clients: empty-room")),
                 qPrintable(r.retmsg));
        QVERIFY(r.retmsg.contains(QLatin1String("No AT job was created.")));
        QCOMPARE(queue().size(), 0);
    }

    // "Remove all" refused by atd's deny list: the job fails with the server's words and
    // every job stays; on an empty queue there is nothing to remove and nothing fails.
    void deleteAllRefused() {
        clearQueue();
        QCOMPARE(run(OpEnum::DO_CREATEJOBS, createOptions({kPc1, kPc2}, {kOffice}, false, false)).ret,
                 int(RET_OK));
        QCOMPARE(queue().size(), 2);
        QVERIFY(sb().setAtDenied(true));
        const JobResult r = run(OpEnum::DO_DELETEALLJOBS);
        QVERIFY(sb().setAtDenied(false));
        QCOMPARE(r.ret, int(RET_SSHCMDERR));
        QVERIFY(r.rettype == MsgEnum::MS_ERR);
        QVERIFY2(r.retmsg.contains(QLatin1String("You do not have permission to use atq.")),
                 qPrintable(r.retmsg));
        QCOMPARE(queue().size(), 2);
        QCOMPARE(run(OpEnum::DO_DELETEALLJOBS).ret, int(RET_OK));
        QCOMPARE(queue().size(), 0);
        QCOMPARE(run(OpEnum::DO_DELETEALLJOBS).ret, int(RET_OK));
    }

    // A queue listing that cannot be read is an error, not an empty list.
    void unreadableListing() {
        const QString fakeAtq = sb().sandboxDir() + QStringLiteral("/bin/atq");
        {
            QFile f(fakeAtq);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho 'queue is being rebuilt'\n");
        }
        QVERIFY(QFile::setPermissions(fakeAtq, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        const JobResult list = run(OpEnum::DO_GETATJOBS);
        const JobResult removal = run(OpEnum::DO_DELETEALLJOBS);
        QFile::remove(fakeAtq);
        for (const JobResult& r : {list, removal}) {
            QCOMPARE(r.ret, int(RET_SSHCMDERR));
            QCOMPARE(r.retmsg,
                     QStringLiteral("The AT job list of the server could not be read. See Log for details."));
        }
        QCOMPARE(std::get<TextRows>(list.data), TextRows());
    }

    // The same round trip in the local shell, when the server is this machine.
    void localShell() {
        clearQueue();
        // The local shell runs as root here: the sandbox user's script of the jobs before
        // is another user's file, which is never written through.
        QVERIFY(sb().shell(QStringLiteral("rm -f /tmp/atjob.lst")).ok());
        m_env.setMode(true);
        JobResult r = run(OpEnum::DO_CREATEJOBS, createOptions({kPc2}, {kRuntime}, false, false));
        QVERIFY2(r.ret == RET_OK, qPrintable(r.retmsg));
        r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(r.ret, int(RET_OK));
        const TextRows rows = std::get<TextRows>(r.data);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().mid(0, 5), (QStringList{kPc2, kRuntime, QStringLiteral("update")} +
                                          atqMoment(QStringLiteral("299912130005"))));
        QCOMPARE(run(OpEnum::DO_DELETEALLJOBS).ret, int(RET_OK));
        r = run(OpEnum::DO_GETATJOBS);
        QCOMPARE(std::get<TextRows>(r.data), TextRows());
    }
};

QTEST_GUILESS_MAIN(TestAtJobs)
#include "tst_atjobs.moc"
