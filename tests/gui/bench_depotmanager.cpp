// Depot manager and depot report timings from recorded server answers (no server time):
//   build/tests/kyt_bench_depotmanager [products] [runs]
// Two depots of <products> (default 5,000) installed products each: both tables filled and
// compared, shown in the window; a report over a reference and three compared servers of
// that size. Prints the median of <runs> (default 5) and exits 1 above the limits
// (0.3 s for tables and comparison, 0.5 s for the report).
#include "componenthost.h"
#include "confighandler.h"
#include "depotmanager.h"
#include "report.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kyt;

namespace {
QString depotName(int d) {
    return QStringLiteral("depot-%1.example.test").arg(d);
}

// Products of one depot: the same ids everywhere, every tenth in another version per depot.
QStringList productsOn(int depot, int n) {
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int pkg = i % 10 == depot ? 2 : 1;
        out << QStringLiteral("product-%1;localboot;%2.0;%3;%4")
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg(i % 7)
                   .arg(pkg)
                   .arg(depotName(depot));
    }
    return out;
}

QStringList repoOf(int depot, int n) {
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString sum =
            i % 97 == 0 ? QStringLiteral("Error  / MD5 file unaccessible")
                        : QStringLiteral("%1").arg(uint(qHash(i * 31 + depot)), 32, 16, QLatin1Char('a'));
        out << QStringLiteral("product-%1;%2;%3.0;%4")
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg(sum)
                   .arg(i % 7)
                   .arg(i % 10 == depot ? 2 : 1);
    }
    return out;
}

// CPU time of this thread: on a shared machine wall time also counts the other processes.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    initGuiResources();
    Logger::setBootstrapMode(false);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    test::TempHome home;
    ConfigHandler cfg(home.configIni());
    QMap<QString, QString> depots;
    QStringList all;
    QMap<QString, QStringList> repos;
    for (int d = 0; d < 4; ++d) {
        depots.insert(depotName(d), QStringLiteral("Depot %1").arg(d));
        all << productsOn(d, n);
        repos.insert(depotName(d), repoOf(d, n));
    }
    cfg.set_depotcache(depots);
    BaseController::productsondepotslist = all;
    BaseController::depotlist_dict = JsonObjectList();

    test::FakeHost host;
    auto* dm = new DepotManagerComponent(&host, &host);
    dm->repoFetcher = [&repos](const QString& depot) {
        return repos.value(depot);
    };
    dm->dialog()->resize(1100, 640);
    dm->dialog()->show_();
    QCoreApplication::processEvents();

    std::vector<double> tables, tablesRepo, report, reportDepot;
    std::vector<double> cTables, cTablesRepo, cReport, cReportDepot;
    int leftRows = 0, rightRows = 0;
    for (int r = 0; r < runs; ++r) {
        // Depot content on both sides, then the comparison, as the window does it.
        dm->_select_left.clear();
        dm->_select_right.clear();
        dm->_compare = false;
        QElapsedTimer t;
        t.start();
        double c0 = cpuNow();
        dm->switch_content(depotName(0), QStringLiteral("left"), DepotManagerComponent::Origin::Combo);
        dm->switch_content(depotName(1), QStringLiteral("right"), DepotManagerComponent::Origin::Combo);
        dm->_compare = true;
        dm->compare_leftright();
        QCoreApplication::processEvents();
        tables.push_back(t.nsecsElapsed() / 1e9);
        cTables.push_back(cpuNow() - c0);
        leftRows = dm->model_left->rowCount();
        rightRows = dm->model_right->rowCount();

        // Depot content against repository content (every entry rewritten before comparing).
        dm->_compare = false;
        dm->_repo_data_right.clear();
        t.start();
        c0 = cpuNow();
        dm->switch_content(depotName(1), QStringLiteral("right"), DepotManagerComponent::Origin::FetchButton);
        dm->_compare = true;
        dm->compare_leftright();
        QCoreApplication::processEvents();
        tablesRepo.push_back(t.nsecsElapsed() / 1e9);
        cTablesRepo.push_back(cpuNow() - c0);
        dm->_type_right = QStringLiteral("depot");

        t.start();
        c0 = cpuNow();
        const QString html = dm->report_dialog()->build_report(QStringLiteral("repo"), depotName(0),
                                                               {depotName(1), depotName(2), depotName(3)});
        report.push_back(t.nsecsElapsed() / 1e9);
        cReport.push_back(cpuNow() - c0);
        t.start();
        c0 = cpuNow();
        const QString html2 = dm->report_dialog()->build_report(QStringLiteral("depot"), depotName(0),
                                                                {depotName(1), depotName(2), depotName(3)});
        reportDepot.push_back(t.nsecsElapsed() / 1e9);
        cReportDepot.push_back(cpuNow() - c0);
        if (r == 0)
            std::printf("report sizes: repo %d KB, depot %d KB\n", int(html.size() / 512),
                        int(html2.size() / 512));
    }
    const double a = median(cTables), b = median(cTablesRepo), c = median(cReport), d = median(cReportDepot);
    std::printf("%d products per depot, median of %d runs: CPU time (wall time)\n", n, runs);
    std::printf("tables + comparison, depot vs depot:  %.3f s (%.3f s), %d / %d rows differ\n", a,
                median(tables), leftRows, rightRows);
    std::printf("tables + comparison, depot vs repo:   %.3f s (%.3f s)\n", b, median(tablesRepo));
    std::printf("report, repositories, 1 + 3 servers:  %.3f s (%.3f s)\n", c, median(report));
    std::printf("report, depots, 1 + 3 servers:        %.3f s (%.3f s)\n", d, median(reportDepot));
    const bool ok = a < 0.3 && b < 0.3 && c < 0.5 && d < 0.5;
    std::printf("%s\n", ok ? "within limits" : "OVER LIMIT");
    delete dm;
    return ok ? 0 : 1;
}
