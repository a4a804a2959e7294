#include "htmlview.h"

#include "ui_htmldialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace kyt {

namespace {

const QByteArray REPORT_SCHEME = QByteArrayLiteral("kytreport");
// Rows per table of the print document: small enough for Qt's table layout to stay linear.
constexpr int PRINT_ROWS_PER_TABLE = 25;
const QByteArray UTF8_BOM = QByteArrayLiteral("\xEF\xBB\xBF");

// The pages of the views, by view id: the generation tells a current request from a stale one.
struct PublishedPage {
    quint64 generation = 0;
    QByteArray data;
};
QHash<quint64, PublishedPage>& publishedPages() {
    static QHash<quint64, PublishedPage> pages;
    return pages;
}

// Answers kytreport:/<view>/<generation>.html from the published pages; anything else fails.
class ReportSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QStringList parts = job->requestUrl().path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        bool idOk = false, genOk = false;
        const quint64 id = parts.value(0).toULongLong(&idOk);
        const quint64 generation = parts.value(1).section(QLatin1Char('.'), 0, 0).toULongLong(&genOk);
        const auto it = publishedPages().constFind(id);
        if (parts.size() != 2 || !idOk || !genOk || it == publishedPages().constEnd() ||
            it->generation != generation) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(it->data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }
};

// One handler for every report view, on the profile the views use.
void installReportHandler(QWebEngineProfile* profile) {
    if (profile->urlSchemeHandler(REPORT_SCHEME))
        return;
    auto* handler = new ReportSchemeHandler(profile);
    profile->installUrlSchemeHandler(REPORT_SCHEME, handler);
}

// Text length of a cell's HTML (tags left out, an entity counts as one character).
int cellLength(const QString& cellHtml) {
    int length = 0;
    bool inTag = false, inEntity = false;
    for (const QChar c : cellHtml) {
        if (inTag) {
            inTag = c != QLatin1Char('>');
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else if (inEntity) {
            inEntity = c != QLatin1Char(';');
        } else {
            inEntity = c == QLatin1Char('&');
            ++length;
        }
    }
    return length;
}

// The cells' inner HTML of one "<tr>…</tr>" text.
QStringList rowCells(const QString& row) {
    QStringList cells;
    int pos = 0;
    while (true) {
        static const QRegularExpression cellRe(QStringLiteral("<td[\\s>]"));
        const int open = row.indexOf(cellRe, pos);
        if (open < 0)
            break;
        const int start = row.indexOf(QLatin1Char('>'), open);
        const int end = row.indexOf(QLatin1String("</td>"), start);
        if (start < 0 || end < 0)
            break;
        cells << row.mid(start + 1, end - start - 1);
        pos = end + 5;
    }
    return cells;
}

// One table of the page for the print document (see print_html); unchanged when it is not
// a table of the form the reports use.
QString printTable(const QString& openTag, const QString& inner) {
    const int bodyStart = inner.indexOf(QLatin1String("<tbody>"));
    const int bodyEnd = inner.lastIndexOf(QLatin1String("</tbody>"));
    if (bodyStart < 0 || bodyEnd < bodyStart)
        return openTag + inner + QStringLiteral("</table>");
    const QString head = inner.left(bodyStart);
    const QString tail = inner.mid(bodyEnd + 8);
    QList<QStringList> rows;
    int pos = bodyStart + 7;
    while (true) {
        const int open = inner.indexOf(QLatin1String("<tr"), pos);
        if (open < 0 || open > bodyEnd)
            break;
        const int close = inner.indexOf(QLatin1String("</tr>"), open);
        if (close < 0 || close > bodyEnd)
            break;
        rows << rowCells(inner.mid(open, close - open));
        pos = close + 5;
    }
    int columns = 0;
    for (const QStringList& row : rows)
        columns = qMax(columns, row.size());
    if (columns == 0)
        return openTag + inner + QStringLiteral("</table>");

    // Equal column widths in every piece: the share of each column's longest text.
    QVector<int> longest(columns, 3);
    for (const QStringList& row : rows) {
        for (int c = 0; c < row.size(); ++c)
            longest[c] = qMax(longest[c], cellLength(row.at(c)));
    }
    // A head cell (spanning its colspan columns) needs its text's room too.
    int headPos = 0, headColumn = 0;
    while (headColumn < columns) {
        static const QRegularExpression cellRe(QStringLiteral("<th[\\s>]"));
        const int open = head.indexOf(cellRe, headPos);
        const int start = open < 0 ? -1 : head.indexOf(QLatin1Char('>'), open);
        const int end = start < 0 ? -1 : head.indexOf(QLatin1String("</th>"), start);
        if (end < 0)
            break;
        static const QRegularExpression spanRe(QStringLiteral("colspan=\"(\\d+)\""));
        const int span = qMax(1, spanRe.match(head.mid(open, start - open)).captured(1).toInt());
        const int length = cellLength(head.mid(start + 1, end - start - 1));
        for (int c = headColumn; c < qMin(columns, headColumn + span); ++c)
            longest[c] = qMax(longest[c], (length + span - 1) / span);
        headColumn += span;
        headPos = end + 5;
    }
    int total = 0;
    for (int l : longest)
        total += l;
    QStringList widths;
    for (int l : longest)
        widths << QString::number(qMax(1, l * 100 / total));

    // A table that stays whole keeps Qt's own column widths.
    const bool split = rows.size() > PRINT_ROWS_PER_TABLE;
    QString tag = openTag;
    tag.insert(tag.size() - 1, QStringLiteral(" cellspacing=\"0\""));
    QString out;
    out.reserve(inner.size() + rows.size() * 20);
    for (int first = 0; first < rows.size(); first += PRINT_ROWS_PER_TABLE) {
        const bool isFirst = first == 0;
        const bool isLast = first + PRINT_ROWS_PER_TABLE >= rows.size();
        // The pieces follow each other without a gap; only the whole table keeps its margins.
        QString pieceTag = tag;
        if (!isFirst || !isLast) {
            const QString margins =
                QStringLiteral("%1%2").arg(isFirst ? QString() : QStringLiteral(" margin-top: 0;"),
                                           isLast ? QString() : QStringLiteral(" margin-bottom: 0;"));
            const int style = pieceTag.indexOf(QLatin1String("style=\""));
            if (style >= 0)
                pieceTag.insert(pieceTag.indexOf(QLatin1Char('"'), style + 7), margins);
            else
                pieceTag.insert(pieceTag.size() - 1, QStringLiteral(" style=\"%1\"").arg(margins.trimmed()));
        }
        if (!isFirst)
            pieceTag.remove(QStringLiteral(" id=\"highlight\""));
        out += pieceTag;
        if (isFirst)
            out += head;
        out += QStringLiteral("<tbody>\n");
        const int end = qMin(rows.size(), first + PRINT_ROWS_PER_TABLE);
        for (int r = first; r < end; ++r) {
            out += QStringLiteral("<tr>");
            const QStringList& row = rows.at(r);
            for (int c = 0; c < columns; ++c) {
                out += r == first && split ? QStringLiteral("<td width=\"%1%\">").arg(widths.at(c))
                                           : QStringLiteral("<td>");
                out += row.value(c);
                out += QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</tbody>\n");
        if (isLast)
            out += tail;
        out += QStringLiteral("</table>\n");
    }
    return out;
}

// The page of a report view: the web engine's own "Save page" needs a download handler that
// reports do not have; here it saves the report itself (context menu and shortcut alike).
class ReportPage : public QWebEnginePage {
public:
    ReportPage(std::function<void()> save, QObject* parent)
        : QWebEnginePage(parent)
        , m_save(std::move(save)) {}

    void triggerAction(WebAction action, bool checked = false) override {
        if (action == SavePage) {
            m_save();
            return;
        }
        QWebEnginePage::triggerAction(action, checked);
    }

private:
    std::function<void()> m_save;
};

} // namespace

void register_report_scheme() {
    if (!QWebEngineUrlScheme::schemeByName(REPORT_SCHEME).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(REPORT_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString print_html(const QString& html) {
    QString out;
    out.reserve(html.size() + html.size() / 8);
    int pos = 0;
    while (true) {
        const int open = html.indexOf(QLatin1String("<table"), pos);
        const int tagEnd = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
        const int close = tagEnd < 0 ? -1 : html.indexOf(QLatin1String("</table>"), tagEnd);
        if (close < 0)
            break;
        out += html.midRef(pos, open - pos);
        out += printTable(html.mid(open, tagEnd - open + 1), html.mid(tagEnd + 1, close - tagEnd - 1));
        pos = close + 8;
    }
    out += html.midRef(pos);
    out.replace(QLatin1String("border-collapse: collapse;"), QString());
    return out;
}

// ---- HtmlView ------------------------------------------------------------------------------

HtmlView::HtmlView(QWidget* parent, const QUrl& url)
    : QWebEngineView(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    static quint64 lastId = 0;
    m_id = ++lastId;
    // Before the page below brings up the web engine (does nothing when the executable did it).
    register_report_scheme();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("htmlPrintDocument"));
    m_textEdit->setReadOnly(true);
    m_textEdit->hide();
    chooseFile = [](QWidget* parentWidget, const QString& title, const QString& suggested,
                    const QString& filter) {
        return QFileDialog::getSaveFileName(parentWidget, title, suggested, filter);
    };
    setPage(new ReportPage([this] { save_page(); }, this));
    connect(this, &QWebEngineView::loadFinished, this, &HtmlView::loadFinishedHandler);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus || m_html.isEmpty())
                    return;
                showFailure(QCoreApplication::translate(
                                "HtmlView", "The page's display process ended unexpectedly (exit code %1).")
                                .arg(code));
            });
    if (!url.isEmpty()) {
        m_previewOnLoad = true;
        load(url);
    }
}

HtmlView::~HtmlView() {
    publishedPages().remove(m_id);
}

QPrintPreviewDialog* HtmlView::previewDialog() {
    if (!m_preview) {
        m_preview = new QPrintPreviewDialog(m_printer.get(), this);
        connect(m_preview, &QPrintPreviewDialog::paintRequested, this, &HtmlView::printPreview);
        m_previewCurrent = true; // renders when it first shows
    }
    return m_preview;
}

void HtmlView::setHtml_(const QString& html) {
    m_html = html;
    m_printCurrent = false;
    m_previewCurrent = false;
    m_pageShown = true;
    // Served through the report scheme rather than setHtml(), which silently shows nothing
    // new for pages over 2 MB.
    installReportHandler(page()->profile());
    ++m_generation;
    // The byte-order mark makes the engine read the page as UTF-8 (the reports declare no
    // charset, and a type with one is not understood by the scheme reply).
    publishedPages().insert(m_id, PublishedPage{m_generation, UTF8_BOM + html.toUtf8()});
    m_pageUrl = QUrl(
        QStringLiteral("%1:/%2/%3.html").arg(QString::fromLatin1(REPORT_SCHEME)).arg(m_id).arg(m_generation));
    m_load = Load::Started;
    m_loadFailed = false;
    load(m_pageUrl);
}

void HtmlView::loadFinishedHandler(bool ok) {
    if (m_previewOnLoad) {
        m_previewOnLoad = false;
        execpreview();
        return;
    }
    if (m_load != Load::Started)
        return;
    m_loadFailed = m_loadFailed || !ok;
    checkShown(m_generation, 0);
}

void HtmlView::checkShown(quint64 generation, int attempt) {
    // The ends of loads do not pair up with the pages when a new page replaces one that is
    // still loading (the end of the old one may come late, the new one may not report its
    // own): the page counts as shown once the document on screen is the new one, complete;
    // until then it is looked at again.
    const std::weak_ptr<char> alive = m_alive;
    HtmlView* self = this;
    page()->runJavaScript(
        QStringLiteral("document.readyState + '\\n' + document.URL"),
        [alive, self, generation, attempt](const QVariant& state) {
            if (alive.expired() || generation != self->m_generation || self->m_load != Load::Started)
                return;
            const QStringList parts = state.toString().split(QLatin1Char('\n'));
            const bool ours = QUrl(parts.value(1)) == self->m_pageUrl;
            if (ours && parts.value(0) == QLatin1String("complete")) {
                self->m_load = Load::Idle;
                emit self->pageLoaded(true);
                return;
            }
            // A load failed and the page has not come within two seconds (the failure may be
            // the end of the replaced page), or no page after two minutes.
            constexpr int RECHECK_MS = 100;
            if ((self->m_loadFailed && !ours && attempt * RECHECK_MS >= 2000) ||
                attempt * RECHECK_MS > 120000) {
                self->showFailure(QCoreApplication::translate("HtmlView", "The page could not be loaded."));
                return;
            }
            QTimer::singleShot(RECHECK_MS, self, [alive, self, generation, attempt] {
                if (!alive.expired())
                    self->checkShown(generation, attempt + 1);
            });
        });
}

void HtmlView::showFailure(const QString& reason) {
    logger().error(QStringLiteral("Report page not shown: ") + reason);
    m_pageShown = false;
    m_load = Load::Idle;
    const QString title = QCoreApplication::translate("HtmlView", "The report could not be shown");
    const QString hint =
        QCoreApplication::translate("HtmlView", "Print and Save as HTML still write the whole report.");
    const QString page = HtmlTools::HTMLHeader(title) + QStringLiteral("<p>") + reason.toHtmlEscaped() +
                         QStringLiteral("</p>\n<p>") + hint.toHtmlEscaped() + QStringLiteral("</p>") +
                         HtmlTools::HTMLFooter();
    // Not from inside the engine's signal: a page that lost its display process takes a new
    // one only once that signal has returned.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, page, generation] {
        if (generation == m_generation && !m_pageShown)
            setHtml(page);
    });
    emit pageLoaded(false);
}

void HtmlView::updatePrintDocument() {
    if (m_printCurrent)
        return;
    m_textEdit->setHtml(print_html(m_html));
    m_printCurrent = true;
}

QTextEdit* HtmlView::textEdit() {
    updatePrintDocument();
    return m_textEdit;
}

void HtmlView::execpreview() {
    QPrintPreviewDialog* preview = previewDialog();
    {
        // A report of thousands of rows takes a moment to lay out on pages.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        updatePrintDocument();
        if (!m_previewCurrent) {
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                widget->updatePreview();
            m_previewCurrent = true;
        }
        QApplication::restoreOverrideCursor();
    }
    preview->exec();
}

void HtmlView::printPreview(QPrinter* printer) {
    updatePrintDocument();
    m_textEdit->print(printer);
}

bool HtmlView::save_html(const QString& fileName, QString* error) const {
    QSaveFile file(fileName);
    // With a byte-order mark browsers read the page as UTF-8 without a charset declaration.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(UTF8_BOM) == UTF8_BOM.size() &&
                    file.write(m_html.toUtf8()) >= 0 && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

void HtmlView::save_page() {
    if (m_html.isEmpty())
        return;
    QString name = title().trimmed();
    name.replace(
        QRegularExpression(QStringLiteral("[^\\w.-]+"), QRegularExpression::UseUnicodePropertiesOption),
        QStringLiteral("_"));
    if (name.isEmpty() || !m_pageShown)
        name = QStringLiteral("report");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = chooseFile(this, QCoreApplication::translate("HtmlView", "Save report"),
                                      QDir(folder).filePath(name + QStringLiteral(".html")),
                                      QCoreApplication::translate("HtmlView", "HTML page (*.html *.htm)"));
    if (chosen.isEmpty()) {
        logger().debug(QStringLiteral("Dialog canceled."));
        return;
    }
    QString error;
    if (save_html(chosen, &error)) {
        logger().info(QStringLiteral("Report saved to ") + chosen);
        return;
    }
    logger().error(QStringLiteral("Report not saved to ") + chosen + QStringLiteral(": ") + error);
    QMessageBox::critical(this, QCoreApplication::translate("HtmlView", "Save report"),
                          QCoreApplication::translate("HtmlView", "The report could not be saved to %1:\n%2")
                              .arg(QDir::toNativeSeparators(chosen), error));
}

// ---- HtmlDialog ----------------------------------------------------------------------------

HtmlDialog::HtmlDialog(QWidget* parent)
    : ReportViewer(parent)
    , m_ui(std::make_unique<Ui::ReportDialog>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    connect(m_ui->btnPrint, &QPushButton::clicked, m_ui->webView, &HtmlView::execpreview);
    connect(m_ui->btnSave, &QPushButton::clicked, m_ui->webView, &HtmlView::save_page);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

HtmlDialog::~HtmlDialog() = default;

HtmlView* HtmlDialog::view() const {
    return m_ui->webView;
}

void HtmlDialog::showHtml(const QString& html) {
    m_ui->webView->setHtml_(html);
    show();
}

void HtmlDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

void HtmlDialog::retranslateUi() {
    m_ui->retranslateUi(this);
}

} // namespace kyt
