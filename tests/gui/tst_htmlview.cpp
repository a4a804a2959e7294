// The report viewer: web view, hidden print document and PDF output, pages over the web
// engine's 2 MB limit of setHtml, the print document built only for printing, saving the
// page and a page that cannot be shown. WebEngine needs the GL attribute and the report
// scheme before the application exists, hence an own main().
#include "htmlview.h"
#include "reporthtml.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace kyt;

namespace {
// A report-like page of rows rows (two tables), its title and the text of its last row.
QString bigPage(const QString& title, int rows) {
    QList<HtmlTools::Row> table{{QStringLiteral("Reference: depot-a"), QStringLiteral("Depot: depot-b")}};
    for (int r = 0; r < rows; ++r)
        table << HtmlTools::Row{QStringLiteral("product-%1").arg(r, 5, 10, QLatin1Char('0')),
                                QStringLiteral("1.0-1"),
                                QStringLiteral("%1").arg(uint(qHash(r)), 32, 16, QLatin1Char('c')),
                                QStringLiteral("product-%1").arg(r, 5, 10, QLatin1Char('0')),
                                QStringLiteral("1.0-2"),
                                QStringLiteral("Error  / MD5 file unaccessible")};
    table << HtmlTools::Row{QStringLiteral("the-last-row"),
                            QStringLiteral("9.9-9"),
                            QStringLiteral("ffff"),
                            QString(),
                            QString(),
                            QString()};
    return HtmlTools::HTMLHeader(title) +
           HtmlTools::Array2HTMLTable(table, 3, {}, {}, {}, {}, {}, {}, true, true) + HtmlTools::HTMLFooter();
}

QString runScript(QWebEngineView* view, const QString& script) {
    QString result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done ? result : QStringLiteral("(no answer from the page)");
}

// Closes the next modal dialog (the print preview) as soon as it runs.
void rejectNextModal() {
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            rejectNextModal();
    });
}

bool printDocumentEmpty(HtmlView* view) {
    return view->findChild<QTextEdit*>(QStringLiteral("htmlPrintDocument"))->document()->isEmpty();
}
} // namespace

class TestHtmlView : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsPageAndPrintsPdf();
    void largePageShownAndReplaced();
    void printDocumentOnlyForPrinting();
    void printPagesKeepTablesAndColumns();
    void savesPage();
    void pageNotShownSaysSo();
};

void TestHtmlView::dialogShowsPageAndPrintsPdf() {
    HtmlDialog dialog;
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("btnPrint"));
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("btnSave"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(print && save && close);
    QCOMPARE(print->text(), QStringLiteral("&Print")); // shown as "Print", Alt+P
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QCOMPARE(print->maximumWidth(), 100);
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    const QList<HtmlTools::Row> rows = {{"Product", "Version"}, {"firefox", "115.0-1"}, {"7zip", "23.01-2"}};
    const QString page = HtmlTools::Array2HTMLTable(rows, 1, QStringLiteral("Depot content: depot1"));
    QSignalSpy loaded(dialog.view(), &HtmlView::pageLoaded);
    dialog.showHtml(page);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QVERIFY(loaded.wait(30000) || loaded.count() > 0);
    QCOMPARE(loaded.last().at(0).toBool(), true);
    QTRY_COMPARE(dialog.view()->title(), QStringLiteral("Depot content: depot1"));
    QCOMPARE(dialog.view()->html(), page);
    QVERIFY(dialog.view()->textEdit()->isHidden());
    QVERIFY(dialog.view()->textEdit()->toPlainText().contains(QStringLiteral("115.0-1")));

    QCOMPARE(dialog.view()->printer()->outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(dialog.view()->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    dialog.view()->printPreview(&printer);
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 1000);

    // A second page replaces the first.
    dialog.showHtml(HtmlTools::HTMLHeader(QStringLiteral("Second")) + HtmlTools::HTMLFooter());
    QVERIFY(!dialog.view()->textEdit()->toPlainText().contains(QStringLiteral("115.0-1")));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.view()->title(), QStringLiteral("Second"), 30000);
    // Alt+C closes it, also while the page has the keyboard.
    dialog.activateWindow();
    dialog.view()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!dialog.isVisible());
}

// setHtml() of the web engine shows nothing new above 2 MB: such a page is shown whole, with
// its title (non-ASCII letters intact) and its last row, and a smaller page replaces it.
void TestHtmlView::largePageShownAndReplaced() {
    HtmlDialog dialog;
    dialog.resize(900, 600);
    const QString title = QStringLiteral("Compare repositories: depot-ä.example.test / Müller");
    const QString page = bigPage(title, 15000);
    QVERIFY2(page.toUtf8().size() > 2 * 1024 * 1024, QByteArray::number(page.toUtf8().size()));
    QSignalSpy loaded(dialog.view(), &HtmlView::pageLoaded);
    dialog.showHtml(QStringLiteral("<html><head><title>Old report</title></head><body>old</body></html>"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.view()->title(), QStringLiteral("Old report"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, 30000);
    loaded.clear();

    dialog.showHtml(page);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.view()->title(), title, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
    QCOMPARE(loaded.last().at(0).toBool(), true);
    QVERIFY(dialog.view()->pageShown());
    QCOMPARE(runScript(dialog.view(), QStringLiteral("document.querySelectorAll('tbody tr').length")),
             QStringLiteral("15001"));
    QCOMPARE(
        runScript(dialog.view(), QStringLiteral("document.querySelector('tbody tr:last-child').innerText")),
        QStringLiteral("the-last-row\t9.9-9\tffff\t\t\t"));

    dialog.showHtml(
        HtmlTools::Array2HTMLTable({{"Product"}, {"small-report-row"}}, 1, QStringLiteral("Small")));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.view()->title(), QStringLiteral("Small"), 30000);
    QCOMPARE(runScript(dialog.view(), QStringLiteral("document.body.innerText.indexOf('the-last-row')")),
             QStringLiteral("-1"));
    QVERIFY(runScript(dialog.view(), QStringLiteral("document.body.innerText")).contains("small-report-row"));

    // A new report while the large one still loads: the new one is shown, nothing reported
    // as failed, and the view does not fall back to the old page afterwards.
    loaded.clear();
    dialog.showHtml(page);
    dialog.showHtml(HtmlTools::Array2HTMLTable({{"Product"}, {"quick-row"}}, 1, QStringLiteral("Quick")));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
    QTest::qWait(1000);
    QCOMPARE(dialog.view()->title(), QStringLiteral("Quick"));
    QVERIFY(dialog.view()->pageShown());
    for (const QList<QVariant>& signal : loaded)
        QCOMPARE(signal.at(0).toBool(), true);
}

// Showing a page fills neither the print document nor the preview; printing does, and a
// preview opened before shows the new page the next time.
void TestHtmlView::printDocumentOnlyForPrinting() {
    HtmlView view;
    view.setHtml_(HtmlTools::Array2HTMLTable({{"Product"}, {"first-page-row"}}, 1, QStringLiteral("First")));
    QVERIFY(printDocumentEmpty(&view));
    rejectNextModal();
    view.execpreview();
    auto* preview = view.findChild<QPrintPreviewDialog*>();
    QVERIFY(preview);
    QVERIFY(view.findChild<QTextEdit*>()->toPlainText().contains(QStringLiteral("first-page-row")));
    int rendered = 0;
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [&rendered] { ++rendered; });

    view.setHtml_(
        HtmlTools::Array2HTMLTable({{"Product"}, {"second-page-row"}}, 1, QStringLiteral("Second")));
    view.setHtml_(HtmlTools::Array2HTMLTable({{"Product"}, {"third-page-row"}}, 1, QStringLiteral("Third")));
    QCOMPARE(rendered, 0);
    QVERIFY(view.findChild<QTextEdit*>()->toPlainText().contains(QStringLiteral("first-page-row")));
    rejectNextModal();
    view.execpreview();
    QCOMPARE(rendered, 1);
    QVERIFY(view.findChild<QTextEdit*>()->toPlainText().contains(QStringLiteral("third-page-row")));
}

// The print document splits long tables into pieces of equal column widths; together they
// hold every row and cell in order, the head once, and the page around them unchanged.
void TestHtmlView::printPagesKeepTablesAndColumns() {
    QList<HtmlTools::Row> rows{{"Reference: a", "Depot: b"}};
    for (int r = 0; r < 60; ++r)
        rows << HtmlTools::Row{QStringLiteral("p%1").arg(r), QStringLiteral("1.0-%1").arg(r),
                               QStringLiteral("<x> & y"), QString()};
    rows << HtmlTools::Row{QStringLiteral("a-much-longer-product-identifier"), QStringLiteral("1"), QString(),
                           QStringLiteral("z")};
    const QString table = HtmlTools::Array2HTMLTable(rows, 2, {}, {}, {}, {}, {}, {}, true, true);
    const QString page = HtmlTools::HTMLHeader(QStringLiteral("T")) + QStringLiteral("<p>between</p>") +
                         table + table + HtmlTools::HTMLFooter();
    const QString print = print_html(page);
    QVERIFY(!print.contains(QStringLiteral("border-collapse")));
    QVERIFY(print.contains(QStringLiteral("<p>between</p>")));
    QVERIFY(print.trimmed().endsWith(QStringLiteral("</body></html>")));

    QString cellsOnly = print;
    cellsOnly.remove(QRegularExpression(QStringLiteral(" width=\"\\d+%\"")));
    const QList<test::HtmlTable> pieces = test::parseTables(cellsOnly);
    QCOMPARE(pieces.size(), 2 * 3); // 61 rows: 25 + 25 + 11, twice
    QList<QStringList> all;
    int heads = 0;
    for (const test::HtmlTable& t : pieces) {
        heads += t.header.size();
        all << t.rows;
    }
    QCOMPARE(heads, 4);
    const QList<QStringList> original = test::parseTables(page).first().rows;
    QCOMPARE(all, original + original);
    QCOMPARE(all.at(1).at(2), QStringLiteral("<x> & y"));
    QVERIFY(pieces.at(1).header.isEmpty());

    // Every piece starts with the same widths; the long identifier's column is the widest.
    static const QRegularExpression widthRe(
        QStringLiteral("<tr><td width=\"(\\d+)%\">[^\\n]*?<td width=\"(\\d+)%\">"
                       "[^\\n]*?<td width=\"(\\d+)%\">[^\\n]*?<td width=\"(\\d+)%\">"));
    QStringList widths;
    auto it = widthRe.globalMatch(print);
    while (it.hasNext()) {
        const auto m = it.next();
        widths << m.captured(1) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(3) +
                      QLatin1Char('/') + m.captured(4);
    }
    QCOMPARE(widths.size(), 6);
    QCOMPARE(widths.count(widths.first()), 6);
    const QStringList first = widths.first().split(QLatin1Char('/'));
    QVERIFY(first.at(0).toInt() > first.at(1).toInt() && first.at(0).toInt() > first.at(3).toInt());

    // A long head cell widens the columns it spans.
    QList<HtmlTools::Row> headedRows{{"Reference: a-very-long-reference-server-name", "Depot: b"}};
    for (int r = 0; r < 30; ++r)
        headedRows << HtmlTools::Row{"x", "1", "y", "2"};
    const QString headed =
        print_html(HtmlTools::Array2HTMLTable(headedRows, 2, {}, {}, {}, {}, {}, {}, true, true));
    const auto m = widthRe.match(headed);
    QVERIFY2(m.hasMatch(), qPrintable(headed));
    QVERIFY2(m.captured(1).toInt() > 2 * m.captured(3).toInt() &&
                 m.captured(2).toInt() > 2 * m.captured(4).toInt(),
             qPrintable(headed));

    // A short table stays whole, with Qt's own column widths.
    const QString shortTable =
        HtmlTools::Array2HTMLTable({{"a", "b"}, {"x", "1"}}, 1, {}, {}, {}, {}, {}, {}, true, true);
    QCOMPARE(test::parseTables(print_html(shortTable)).size(), 1);
    QVERIFY(!print_html(shortTable).contains(QStringLiteral("width=\"")));

    // A page without tables, and one whose table is not of the reports' form, stay as they are.
    const QString plain =
        QStringLiteral("<html><body><p>no table</p><table><tr><td>x</td></tr></table></body></html>");
    QCOMPARE(print_html(plain), plain);
}

// "Save as HTML" and the context menu's "Save page" write the page with its own styles as
// UTF-8; cancelling writes nothing; an unwritable place is reported.
void TestHtmlView::savesPage() {
    HtmlDialog dialog;
    const QString page = bigPage(QStringLiteral("Compare depots: Ärger"), 3);
    dialog.showHtml(page);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.view()->title(), QStringLiteral("Compare depots: Ärger"), 30000);
    QTemporaryDir dir;
    QStringList asked;
    QString answer = dir.filePath(QStringLiteral("saved.html"));
    dialog.view()->chooseFile = [&](QWidget*, const QString& title, const QString& suggested,
                                    const QString& filter) {
        asked << title << QFileInfo(suggested).fileName() << filter;
        return answer;
    };
    dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QCOMPARE(asked, (QStringList{QStringLiteral("Save report"), QStringLiteral("Compare_depots_Ärger.html"),
                                 QStringLiteral("HTML page (*.html *.htm)")}));
    QFile saved(answer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("\xEF\xBB\xBF") + page.toUtf8());
    saved.close();
    QVERIFY(page.contains(QStringLiteral("<style type=\"text/css\">")));

    asked.clear();
    answer = dir.filePath(QStringLiteral("from-menu.html"));
    dialog.view()->page()->triggerAction(QWebEnginePage::SavePage);
    QCOMPARE(asked.size(), 3);
    QVERIFY(QFileInfo(answer).size() > page.size());

    answer.clear(); // cancelled
    dialog.view()->page()->triggerAction(QWebEnginePage::SavePage);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    QString error;
    QVERIFY(!dialog.view()->save_html(dir.filePath(QStringLiteral("missing/folder/x.html")), &error));
    QVERIFY(!error.isEmpty());
}

// When the page's display process dies, the view says that the report is not shown instead
// of leaving the previous page (whose title would pass for the new report's).
void TestHtmlView::pageNotShownSaysSo() {
    HtmlView view;
    view.resize(600, 400);
    view.show();
    view.setHtml_(HtmlTools::Array2HTMLTable({{"Product"}, {"old-row"}}, 1, QStringLiteral("Old report")));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("Old report"), 30000);
    QSignalSpy loaded(&view, &HtmlView::pageLoaded);
    view.load(QUrl(QStringLiteral("chrome://crash")));
    QTRY_VERIFY_WITH_TIMEOUT(!view.pageShown(), 30000);
    QCOMPARE(loaded.last().at(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("The report could not be shown"), 30000);
    QVERIFY(runScript(&view, QStringLiteral("document.body.innerText"))
                .contains(QStringLiteral("Print and Save")));

    // The next report is shown again.
    view.setHtml_(HtmlTools::Array2HTMLTable({{"Product"}, {"new-row"}}, 1, QStringLiteral("New report")));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("New report"), 30000);
    QVERIFY(view.pageShown());
}

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    register_report_scheme();
    QApplication app(argc, argv);
    initGuiResources();
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlview.moc"
