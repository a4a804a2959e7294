// Depot reports from recorded server answers: the comparison rule, the page head, the tables
// read back from the HTML, the selector's checks and order, and the print path to PDF.
// WebEngine (the report viewer) needs its GL attribute before the application: own main().
#include "clock.h"
#include "confighandler.h"
#include "depotmanager/depotmanagerdialog.h"
#include "depotmanager/reportselectordialog.h"
#include "htmlview.h"
#include "reporthtml.h"
#include "splash.h"
#include "standinhost.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace kyt;
using kyt::test::HtmlTable;

namespace {
// Each depot server name serves as a depot cache key, as the suffix of a product line and as the
// text matched in the report model. Every fixture and assertion uses these constants.
const QString kA = QStringLiteral("depot-a.example.test");
const QString kB = QStringLiteral("depot-b.example.test");
const QString kC = QStringLiteral("depot-c.example.test");
const QString kD = QStringLiteral("depot-d.example.test");
} // namespace

// One depot component, one window and one selector serve every slot in run order. Repository data
// added in one slot stays in m_repos for later slots. init() restores only the report mode and the
// fetch log.
class TestDepotReport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir; // the settings file (HOME stays: the web view keeps files there until the end)
    // Config handler on a file inside m_dir. cleanupTestCase resets it before the shared config is
    // reset again.
    std::unique_ptr<ConfigHandler> m_cfg;
    std::unique_ptr<test::StandInHost> m_host;
    // Raw pointers, not deleted by this class. They are created in initTestCase and used by every
    // later slot.
    DepotManagerComponent* m_dm = nullptr;
    DepotManagerDialog* m_window = nullptr;
    // Repository lines per depot, answered by repoFetcher. The expected tables show
    // "office;aa11;2.1;3" turning into name "office", version "2.1-3" and checksum "aa11".
    QMap<QString, QStringList> m_repos;
    // Depots in the order repoFetcher was asked for them. repositories() checks that the reference
    // comes first and each server is fetched once.
    QStringList m_repoCalls;

    // The selector is always reached through the window, so each slot sees the same instance.
    ReportSelectorDialog* sel() { return m_window->report_dialog(); }

    // Adds whole rows, so rows selected earlier stay selected and the order of `servers` is the
    // selection order. A server without an exact match in column 0 fails the test, and the
    // remaining servers are still selected.
    void selectRows(QTableView* table, const QStringList& servers) {
        for (const QString& server : servers) {
            const QModelIndexList hit = m_dm->model_report->match(
                m_dm->model_report->index(0, 0), Qt::DisplayRole, server, 1, Qt::MatchExactly);
            QVERIFY2(!hit.isEmpty(), qPrintable(server));
            table->selectionModel()->select(hit.first(),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Both selections are cleared first, so rows left by an earlier slot never join the
    // comparison. Messages are cleared so callers see only this click's messages. If generation is
    // refused, the tables come from the previous page.
    QList<HtmlTable> generate(const QString& reference, const QStringList& compared) {
        sel()->tblSrvLeft->clearSelection();
        sel()->tblSrvRight->clearSelection();
        selectRows(sel()->tblSrvLeft, {reference});
        selectRows(sel()->tblSrvRight, compared);
        m_host->messages.clear();
        sel()->btnGenerate->click();
        return test::parseTables(sel()->last_html());
    }

private slots:
    // Order matters here. The shared config is reset before the new file is opened. The fetcher
    // and the clock are set before the selector is shown. The four model rows match the four
    // cached depots.
    void initTestCase() {
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_dir.filePath(QStringLiteral("config-new.ini")));
        m_cfg->set_depotcache(QMap<QString, QString>{{kA, QStringLiteral("Depot A")},
                                                     {kB, QStringLiteral("Depot B")},
                                                     {kC, QStringLiteral("Depot C")},
                                                     {kD, QStringLiteral("Depot D")}});
        // Product lines hold name;type;version;release;server. kA and kD hold the same products.
        // kB has runtime 8.1-1 instead of 8.0-2. kC has only tools, so A against C differs in
        // every product.
        BaseController::productsondepotslist = QStringList{
            QStringLiteral("office;localboot;2.1;3;") + kA,  QStringLiteral("runtime;localboot;8.0;2;") + kA,
            QStringLiteral("office;localboot;2.1;3;") + kB,  QStringLiteral("runtime;localboot;8.1;1;") + kB,
            QStringLiteral("tools;netboot;1.0;1;") + kC,     QStringLiteral("office;localboot;2.1;3;") + kD,
            QStringLiteral("runtime;localboot;8.0;2;") + kD,
        };
        // kA lists tools with an error text in the checksum place. kB's runtime differs from kA's
        // only by checksum, bb22 against cc33.
        m_repos[kA] = QStringList{QStringLiteral("office;aa11;2.1;3"), QStringLiteral("runtime;bb22;8.0;2"),
                                  QStringLiteral("tools;Error  / MD5 file unaccessible;1.0;1")};
        m_repos[kB] = QStringList{QStringLiteral("office;aa11;2.1;3"), QStringLiteral("runtime;cc33;8.0;2")};
        m_host = std::make_unique<test::StandInHost>();
        m_host->useStartDialog();
        m_dm = new DepotManagerComponent(m_host.get(), m_host.get());
        m_window = new DepotManagerDialog(m_dm, m_host->mainWindow());
        // Replaces the real fetch. A depot without an entry answers an empty list, which is
        // QMap::value's default.
        m_dm->repoFetcher = [this](const QString& depot) {
            m_repoCalls << depot;
            return m_repos.value(depot);
        };
        // A fixed time makes titles predictable: 456 ms shows up as ".456000" in pageHead.
        Clock::setNow([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30, 456)); });
        sel()->show_();
        QCOMPARE(m_dm->model_report->rowCount(), 4);
    }

    // Undoes initTestCase roughly in reverse. The fixed clock and the product list must not
    // outlive this case.
    void cleanupTestCase() {
        Clock::setNow({});
        m_host.reset();
        BaseController::productsondepotslist.reset();
        m_cfg.reset();
        ConfigHandler::resetShared();
    }

    // contentLeft and repositories switch the mode, so each slot starts again from depot reports
    // with an empty fetch log.
    void init() {
        sel()->rdDepot->setChecked(true);
        m_repoCalls.clear();
    }

    // The pairing rule on its own: differences side by side, fill texts where a side ran out.
    void compareRule_data() {
        // Each expected row holds the cells of both sides as strings. Equal lists yield the single
        // "(no differences found)" row.
        QTest::addColumn<QList<report::Item>>("left");
        QTest::addColumn<QList<report::Item>>("right");
        QTest::addColumn<QList<QStringList>>("expected");
        using I = report::Item;
        QTest::newRow("equal lists") << QList<I>{{"a", "1-1"}, {"b", "2-1"}}
                                     << QList<I>{{"b", "2-1"}, {"a", "1-1"}}
                                     << QList<QStringList>{{"(no differences found)", ""}};
        QTest::newRow("both empty") << QList<I>{} << QList<I>{}
                                    << QList<QStringList>{{"(no differences found)", ""}};
        QTest::newRow("version differs")
            << QList<I>{{"a", "1-1"}, {"b", "2-1"}} << QList<I>{{"a", "1-2"}, {"b", "2-1"}}
            << QList<QStringList>{{"a", "1-1", "a", "1-2"}};
        // Pairing goes by position among the differences, not by name: a meets z. The left items
        // without a partner get the fill text "-" in both right cells.
        QTest::newRow("right runs out")
            << QList<I>{{"a", "1-1"}, {"c", "3-1"}, {"d", "4-1"}} << QList<I>{{"z", "9-9"}}
            << QList<QStringList>{{"a", "1-1", "z", "9-9"}, {"c", "3-1", "-", "-"}, {"d", "4-1", "-", "-"}};
        QTest::newRow("left empty") << QList<I>{} << QList<I>{{"z", "9-9"}, {"y", "8-8"}}
                                    << QList<QStringList>{{"-", "-", "z", "9-9"}, {"-", "-", "y", "8-8"}};
    }
    void compareRule() {
        QFETCH(QList<report::Item>, left);
        QFETCH(QList<report::Item>, right);
        QFETCH(QList<QStringList>, expected);
        QList<QStringList> got;
        // Rows come back as QVariant cells. Turning them into strings lets them compare against
        // the expected string lists.
        for (const HtmlTools::Row& row : report::compare(left, right, QStringLiteral("-"), 2, 2)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            got << cells;
        }
        QCOMPARE(got, expected);
    }

    void timeStamp() {
        const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5));
        // The second argument appears as a six-digit fraction: 7 gives ".000007", 456000 gives
        // ".456000", and 0 leaves no fraction.
        QCOMPARE(report::time_stamp(t, 0), QStringLiteral("2026-01-02 03:04:05"));
        QCOMPARE(report::time_stamp(t, 7), QStringLiteral("2026-01-02 03:04:05.000007"));
        QCOMPARE(report::time_stamp(t, 456000), QStringLiteral("2026-01-02 03:04:05.456000"));
    }

    // The page head: colours and the title with the reference server and the time.
    void pageHead() {
        // kA and kD hold the same products, so the page has one table with the no-differences row.
        const QList<HtmlTable> tables = generate(kA, {kD});
        const QString html = sel()->last_html();
        const QString title =
            QStringLiteral("Compare depots: ") + kA + QStringLiteral(" / 2026-12-14 10:20:30.456000");
        // The same title text appears in both the title tag and the centred heading.
        QVERIFY(html.contains(QStringLiteral("<title>") + title + QStringLiteral("</title>")));
        QVERIFY(html.contains(QStringLiteral("<h2 align=\"center\">") + title + QStringLiteral("</h2>")));
        QVERIFY(html.contains(QStringLiteral("thead { background: #007EE5; color: #aaaaaa; }")));
        QVERIFY(html.contains(QStringLiteral("tbody { background: #ffffff; color: #000000; }")));
        QVERIFY(html.contains(QStringLiteral("background: #F0F9FF")));
        QVERIFY(html.trimmed().endsWith(QStringLiteral("</body></html>")));
        QVERIFY(sel()->viewer()->isVisible());
        // A depot with the same products: one table, no differences.
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].header,
                 (QStringList{QStringLiteral("Reference: ") + kA, QStringLiteral("Depot: ") + kD}));
        QCOMPARE(tables[0].spans, (QList<int>{1, 1}));
        QCOMPARE(tables[0].rows, (QList<QStringList>{{QStringLiteral("(no differences found)"), QString()}}));
        QVERIFY(m_repoCalls.isEmpty()); // depot reports use the cached list only
    }

    // Comparing the reference with itself must still run both progress steps and produce one
    // table.
    void selfCompare() {
        const QList<HtmlTable> tables = generate(kA, {kA});
        // Two steps (the reference, one compared server) of 50 each; the overlay is gone again.
        QCOMPARE(sel()->splash()->progress(), 100.0);
        QVERIFY(sel()->splash()->isHidden());
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].rows, (QList<QStringList>{{QStringLiteral("(no differences found)"), QString()}}));
    }

    // Versions differing and three compared servers, in the order they were selected; the
    // header cells span half of the data row each.
    void threeServersInSelectionOrder() {
        // Selected as C, B, D. Tables follow this order rather than the model's A to D order.
        const QList<HtmlTable> tables = generate(kA, {kC, kB, kD});
        QCOMPARE(tables.size(), 3);
        QCOMPARE(tables[0].header.last(), QStringLiteral("Depot: ") + kC);
        QCOMPARE(tables[1].header.last(), QStringLiteral("Depot: ") + kB);
        QCOMPARE(tables[2].header.last(), QStringLiteral("Depot: ") + kD);
        for (const HtmlTable& t : tables) {
            // Each header cell spans half the data row. For the C table, four cells give spans of
            // 2 and 2.
            const int half = t.rows.first().size() / 2;
            QCOMPARE(t.spans, (QList<int>{half, half}));
        }
        QCOMPARE(tables[0].spans, (QList<int>{2, 2}));
        // A differs from C in office 2.1-3 and runtime 8.0-2, and C differs from A in tools 1.0-1.
        // Paired by position this gives office/tools, then runtime with empty cells, since the
        // report's fill here is empty.
        QCOMPARE(tables[0].rows,
                 (QList<QStringList>{{"office", "2.1-3", "tools", "1.0-1"}, {"runtime", "8.0-2", "", ""}}));
        // office is equal on both sides and drops out. Only runtime, 8.0-2 against 8.1-1, stays.
        QCOMPARE(tables[1].rows, (QList<QStringList>{{"runtime", "8.0-2", "runtime", "8.1-1"}}));
        QCOMPARE(tables[2].rows, (QList<QStringList>{{"(no differences found)", ""}}));
    }

    // Repository reports fetch each server once and compare checksums too.
    void repositories() {
        // init() sets depot mode back for the next slot.
        sel()->rdRepo->setChecked(true);
        const QList<HtmlTable> tables = generate(kA, {kB});
        QVERIFY(sel()->last_html().contains(QStringLiteral("<title>Compare repositories: ") + kA));
        QCOMPARE(m_repoCalls, (QStringList{kA, kB}));
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].spans, (QList<int>{3, 3}));
        // office has the same checksum aa11 on both sides and is dropped. runtime has equal
        // versions, but checksums bb22 and cc33 differ. tools exists only on A, so the right side
        // stays empty.
        QCOMPARE(tables[0].rows,
                 (QList<QStringList>{{"runtime", "8.0-2", "bb22", "runtime", "8.0-2", "cc33"},
                                     {"tools", "1.0-1", "Error  / MD5 file unaccessible", "", "", ""}}));
    }

    // content_left: the depot products beside the repository files of one server; the right
    // table is off and its selection ignored.
    void contentLeft() {
        // The row is selected before the mode switch, so the following check shows that the switch
        // itself clears it.
        selectRows(sel()->tblSrvRight, {kB});
        sel()->rdContentLeft->setChecked(true);
        QVERIFY(!sel()->tblSrvRight->isEnabled());
        QVERIFY(sel()->tblSrvRight->selectionModel()->selectedRows().isEmpty());
        // Added only here, and it stays in m_repos for later slots.
        m_repos[kC] = QStringList{QStringLiteral("tools;dd44;1.0;1"), QStringLiteral("extra;ee55;3.0;1"),
                                  QStringLiteral("more;ff66;4.0;2")};
        // No compared servers and no error message: in this mode the empty right selection is
        // accepted, unlike missingSelections.
        const QList<HtmlTable> tables = generate(kC, {});
        QVERIFY(m_host->messages.isEmpty());
        QVERIFY(sel()->last_html().contains(QStringLiteral("<title>Depot content: ") + kC));
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].header,
                 (QStringList{QStringLiteral("Depot: ") + kC, QStringLiteral("Repository: ") + kC}));
        QCOMPARE(tables[0].spans, (QList<int>{2, 2}));
        // Depot rows have two cells (name, version) and repository rows three (name, version,
        // checksum). Products only in the repository get empty depot cells.
        QCOMPARE(tables[0].rows, (QList<QStringList>{{"tools", "1.0-1", "tools", "1.0-1", "dd44"},
                                                     {"", "", "extra", "3.0-1", "ee55"},
                                                     {"", "", "more", "4.0-2", "ff66"}}));
        // Leaving content mode must enable the right table again.
        sel()->rdDepot->setChecked(true);
        QVERIFY(sel()->tblSrvRight->isEnabled());
    }

    void missingSelections() {
        sel()->tblSrvLeft->clearSelection();
        selectRows(sel()->tblSrvRight, {kB});
        m_host->messages.clear();
        // Kept to show that neither refused click writes a new page.
        const QString before = sel()->last_html();
        sel()->btnGenerate->click();
        QVERIFY(m_host->shown(MsgEnum::MS_ERR, QStringLiteral("No reference server selected!")));
        sel()->tblSrvRight->clearSelection();
        selectRows(sel()->tblSrvLeft, {kA});
        sel()->btnGenerate->click();
        QVERIFY(m_host->shown(
            MsgEnum::MS_ERR,
            QStringLiteral("Please select one or more server names on the right side for comparison!")));
        QCOMPARE(sel()->last_html(), before);
    }

    void selectAllAndNone() {
        // compared_servers lists all four in model order, A to D.
        sel()->select(true);
        QVERIFY(sel()->btnSelAll->isHidden());
        QVERIFY(!sel()->btnSelNone->isHidden());
        QCOMPARE(sel()->compared_servers(), (QStringList{kA, kB, kC, kD}));
        sel()->btnSelNone->click();
        QVERIFY(sel()->compared_servers().isEmpty());
        QVERIFY(!sel()->btnSelAll->isHidden());
    }

    // The viewer's print path writes a PDF whose text holds the table.
    void printsPdf() {
        // Produces a report, so the viewer has a page to print.
        generate(kA, {kB});
        HtmlView* view = sel()->viewer()->view();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
        // With the PDF output format set, the print path writes the file. Its first five bytes are
        // checked before pdftotext is needed.
        view->printPreview(&printer);
        QFile pdf(printer.outputFileName());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The PDF header check above has already run, so skipping loses only the text checks.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) not installed");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), printer.outputFileName(), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Compare depots: ") + kA), qPrintable(text));
        // Long names wrap inside their cell on A4.
        QVERIFY2(text.contains(QStringLiteral("Reference: depot-")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Depot: ") + kB));
        // Cells are matched with any whitespace between them, since -layout spacing depends on
        // column widths.
        QVERIFY(QRegularExpression(QStringLiteral("runtime\\s+8\\.0-2\\s+runtime\\s+8\\.1-1"))
                    .match(text)
                    .hasMatch());
    }

    // The depot tables size every column to its widest cell, also one far below the rows Qt
    // samples, and scroll sideways instead of squeezing the last column into the window.
    void depotTablesShowWholeCells() {
        // 3000 lines with the long error text only at row 2900, far from the first rows.
        QStringList repo;
        for (int i = 0; i < 3000; ++i)
            repo << QStringLiteral("p%1;%2;1.0;1")
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(i == 2900 ? QStringLiteral("Error  / MD5 file unaccessible")
                                       : QStringLiteral("abc"));
        m_repos[kD] = repo;
        DepotManagerDialog* dlg = m_window;
        dlg->resize(520, 400);
        dlg->show_();
        // Combo entries start with the server name, hence MatchStartsWith instead of an exact
        // match.
        dlg->cmbDepotLeft->setCurrentIndex(dlg->cmbDepotLeft->findText(kD, Qt::MatchStartsWith));
        dlg->btnFetchRepoLeft->click();
        QTableView* table = dlg->tblDepotLeft;
        QCOMPARE(table->model()->rowCount(), 3000);
        QCOMPARE(table->model()->index(2900, 3).data().toString(),
                 QStringLiteral("Error  / MD5 file unaccessible"));
        const int errorWidth = table->sizeHintForIndex(table->model()->index(2900, 3)).width();
        QVERIFY2(table->columnWidth(3) >= errorWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(3)).arg(errorWidth)));
        // Also wider than the text before the last word, which guards against a cut-off cell whose
        // size hint would be small.
        QVERIFY(table->columnWidth(3) >
                table->fontMetrics().horizontalAdvance(QStringLiteral("Error  / MD5 file")));
        // The first three columns must hold at least the cells of row 0.
        for (int c = 0; c < 3; ++c)
            QVERIFY(table->columnWidth(c) >= table->sizeHintForIndex(table->model()->index(0, c)).width());
        QVERIFY(!table->horizontalHeader()->stretchLastSection());
        // Wider than the window: the table scrolls.
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
        dlg->close();
    }

    void escapeCloses() {
        // Escape must hide the selector and emit dialogClosed exactly once.
        QSignalSpy closed(sel(), &ReportSelectorDialog::dialogClosed);
        QTest::keyClick(sel(), Qt::Key_Escape);
        QVERIFY(!sel()->isVisible());
        QCOMPARE(closed.count(), 1);
    }
};

int main(int argc, char** argv) {
    // Attributes must be set, and the scheme registered, before QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    register_report_scheme();
    QApplication app(argc, argv);
    initGuiResources();
    TestDepotReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_depotreport.moc"
