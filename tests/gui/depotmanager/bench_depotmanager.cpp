// Depot manager and depot report timings from recorded server answers (no server time):
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1
//   build/tests/kyt_bench_depotmanager [products] [runs]
// Two depots of <products> (default 5,000) installed products each: both tables filled and
// compared, shown in the window; a report over a reference and three compared servers of
// that size, built, and shown in the viewer from the click on "Generate" (the repository
// report, and a depot report against three depots that differ in every product), beside a
// bare web view loading the same page from a file; the PDF of a depot report of <products>
// rows, beside Qt's text document printing the page as it is (what the viewer printed
// before). Prints the median of <runs> (default 5) and exits 1 above the limits: 0.3 s for
// tables and comparison, 0.5 s for the report text; the reports shown no slower than the
// bare web view, the PDF in at most 0.57 of the CPU time of the unchanged page (4 s against
// 7 s), both measured in the same run because this machine is shared.
#include "confighandler.h"
#include "depotmanager/depotmanagerdialog.h"
#include "depotmanager/reportselectordialog.h"
#include "htmlview.h"
#include "standinhost.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kyt;

namespace {
QString depotName(int d) {
    return QStringLiteral("depot-%1.example.test").arg(d);
}

// Products of one depot: the same ids everywhere, every tenth in another version per depot;
// depots 4 to 6 have every product in another version.
QStringList productsOn(int depot, int n) {
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int pkg = depot >= 4 ? 3 : i % 10 == depot ? 2 : 1;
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

double processCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs start() and the event loop until done() holds; returns the wall time and stores the
// longest pause of the event loop meanwhile (how long the window could not repaint).
template <typename Start, typename Done> double waitFor(Start start, Done done, double* longestPause) {
    QElapsedTimer t, tick;
    t.start();
    tick.start();
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = qMax(longest, tick.restart()); });
    ticker.start(10);
    start();
    while (!done() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    longest = qMax(longest, tick.elapsed());
    if (longestPause)
        *longestPause = longest / 1000.0;
    return t.nsecsElapsed() / 1e9;
}

void selectServers(ReportSelectorDialog* sel, QTableView* table, const QStringList& servers) {
    table->clearSelection();
    for (const QString& server : servers) {
        const QModelIndexList hit =
            table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, server, 1, Qt::MatchExactly);
        if (!hit.isEmpty())
            table->selectionModel()->select(hit.first(),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    Q_UNUSED(sel)
}

int pdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    return data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") +
           data.count("/Type /Page>");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    register_report_scheme();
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
    for (int d = 0; d < 7; ++d) {
        depots.insert(depotName(d), QStringLiteral("Depot %1").arg(d));
        all << productsOn(d, n);
        repos.insert(depotName(d), repoOf(d, n));
    }
    cfg.set_depotcache(depots);
    BaseController::productsondepotslist = all;
    BaseController::depotlist_dict = JsonObjectList();

    test::StandInHost host;
    auto* dm = new DepotManagerComponent(&host, &host);
    auto* window = new DepotManagerDialog(dm, host.mainWindow());
    dm->repoFetcher = [&repos](const QString& depot) {
        return repos.value(depot);
    };
    window->resize(1100, 640);
    window->show_();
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
        const QString html = window->report_dialog()->build_report(
            QStringLiteral("repo"), depotName(0), {depotName(1), depotName(2), depotName(3)});
        report.push_back(t.nsecsElapsed() / 1e9);
        cReport.push_back(cpuNow() - c0);
        t.start();
        c0 = cpuNow();
        const QString html2 = window->report_dialog()->build_report(
            QStringLiteral("depot"), depotName(0), {depotName(1), depotName(2), depotName(3)});
        reportDepot.push_back(t.nsecsElapsed() / 1e9);
        cReportDepot.push_back(cpuNow() - c0);
        if (r == 0)
            std::printf("report sizes: repo %d KB, depot %d KB\n", int(html.size() / 512),
                        int(html2.size() / 512));
    }
    // The reports as the user gets them: from the click until the viewer has loaded the page.
    ReportSelectorDialog* sel = window->report_dialog();
    sel->show_();
    HtmlView* view = sel->viewer()->view();
    sel->viewer()->resize(1000, 700);
    QWebEngineView bare;
    bare.resize(1000, 700);
    QTemporaryDir tmp;
    std::vector<double> shownDepot, shownRepo, bareDepot, bareRepo, pauseDepot, pauseRepo, pdf, pdfBare;
    int depotRows = 0, repoRows = 0, pages = 0, pagesBare = 0;
    for (int r = 0; r < runs; ++r) {
        for (const bool repo : {false, true}) {
            (repo ? sel->rdRepo : sel->rdDepot)->setChecked(true);
            selectServers(sel, sel->tblSrvLeft, {depotName(0)});
            const QStringList compared = repo ? QStringList{depotName(1), depotName(2), depotName(3)}
                                              : QStringList{depotName(4), depotName(5), depotName(6)};
            selectServers(sel, sel->tblSrvRight, compared);
            bool loaded = false;
            const auto c = QObject::connect(view, &HtmlView::pageLoaded, [&loaded](bool ok) { loaded = ok; });
            double pause = 0;
            const double wall =
                waitFor([sel] { sel->btnGenerate->click(); }, [&loaded] { return loaded; }, &pause);
            QObject::disconnect(c);
            (repo ? shownRepo : shownDepot).push_back(wall);
            (repo ? pauseRepo : pauseDepot).push_back(pause);
            (repo ? repoRows : depotRows) = sel->last_html().count(QStringLiteral("<tr>")) - 3;

            // The same page in a bare web view, from a file.
            const QString file = tmp.filePath(QStringLiteral("page-%1-%2.html").arg(r).arg(repo));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write("\xEF\xBB\xBF" + sel->last_html().toUtf8());
            out.close();
            bool bareLoaded = false;
            const auto c2 = QObject::connect(&bare, &QWebEngineView::loadFinished,
                                             [&bareLoaded](bool) { bareLoaded = true; });
            (repo ? bareRepo : bareDepot)
                .push_back(waitFor([&] { bare.load(QUrl::fromLocalFile(file)); },
                                   [&bareLoaded] { return bareLoaded; }, nullptr));
            QObject::disconnect(c2);
        }

        // The PDF of a depot report of n rows: the viewer's print path against Qt's text
        // document printing the page unchanged (what the viewer printed before).
        sel->rdDepot->setChecked(true);
        selectServers(sel, sel->tblSrvLeft, {depotName(0)});
        selectServers(sel, sel->tblSrvRight, {depotName(4)});
        sel->btnGenerate->click();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(tmp.filePath(QStringLiteral("report.pdf")));
        double c0 = processCpuNow();
        view->printPreview(&printer);
        pdf.push_back(processCpuNow() - c0);
        pages = pdfPages(printer.outputFileName());
        const QString keep = qEnvironmentVariable("KYT_BENCH_PDF"); // keeps the viewer's PDF to look at
        if (!keep.isEmpty() && r == 0) {
            QFile::remove(keep);
            QFile::copy(printer.outputFileName(), keep);
        }
        printer.setOutputFileName(tmp.filePath(QStringLiteral("report-bare.pdf")));
        c0 = processCpuNow();
        {
            QTextDocument doc;
            doc.setHtml(sel->last_html());
            doc.print(&printer);
        }
        pdfBare.push_back(processCpuNow() - c0);
        pagesBare = pdfPages(printer.outputFileName());
    }

    const double a = median(cTables), b = median(cTablesRepo), c = median(cReport), d = median(cReportDepot);
    std::printf("%d products per depot, median of %d runs: CPU time (wall time)\n", n, runs);
    std::printf("tables + comparison, depot vs depot:  %.3f s (%.3f s), %d / %d rows differ\n", a,
                median(tables), leftRows, rightRows);
    std::printf("tables + comparison, depot vs repo:   %.3f s (%.3f s)\n", b, median(tablesRepo));
    std::printf("report, repositories, 1 + 3 servers:  %.3f s (%.3f s)\n", c, median(report));
    std::printf("report, depots, 1 + 3 servers:        %.3f s (%.3f s)\n", d, median(reportDepot));
    const double sd = median(shownDepot), sr = median(shownRepo), p = median(pdf);
    std::printf(
        "depot report shown, %5d rows:         %.3f s wall (bare web view from a file: %.3f s, %.2fx), "
        "longest event-loop pause %.3f s\n",
        depotRows, sd, median(bareDepot), sd / median(bareDepot), median(pauseDepot));
    std::printf(
        "repository report shown, %5d rows:    %.3f s wall (bare web view from a file: %.3f s, %.2fx), "
        "longest event-loop pause %.3f s\n",
        repoRows, sr, median(bareRepo), sr / median(bareRepo), median(pauseRepo));
    std::printf(
        "PDF of a depot report of %d rows:      %.3f s CPU, %d pages (Qt's text document, page as it is: "
        "%.3f s, %d pages, %.2fx)\n",
        n, p, pages, median(pdfBare), pagesBare, p / median(pdfBare));
    const bool ok = a < 0.3 && b < 0.3 && c < 0.5 && d < 0.5 && sd <= median(bareDepot) &&
                    sr <= median(bareRepo) && p <= 0.57 * median(pdfBare);
    std::printf("%s\n", ok ? "within limits" : "OVER LIMIT");
    sel->viewer()->close();
    delete dm;
    return ok ? 0 : 1;
}
