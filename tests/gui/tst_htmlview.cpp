// The report viewer: web view, hidden print document and PDF output. WebEngine needs the
// GL attribute before the application exists, hence an own main().
#include "htmlview.h"

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace kyt;

class TestHtmlView : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsPageAndPrintsPdf();
};

void TestHtmlView::dialogShowsPageAndPrintsPdf() {
    HtmlDialog dialog;
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("btnPrint"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(print && close);
    QCOMPARE(print->text(), QStringLiteral("Print"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QCOMPARE(print->maximumWidth(), 100);
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    const QList<HtmlTools::Row> rows = {{"Product", "Version"}, {"firefox", "115.0-1"}, {"7zip", "23.01-2"}};
    const QString page = HtmlTools::Array2HTMLTable(rows, 1, QStringLiteral("Depot content: depot1"));
    QSignalSpy loaded(dialog.view(), &QWebEngineView::loadFinished);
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
    close->click();
    QVERIFY(!dialog.isVisible());
}

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    initGuiResources();
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlview.moc"
