#include "htmlview.h"

#include "ui_htmldialog.h"

#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextEdit>

namespace kyt {

HtmlView::HtmlView(QWidget* parent, const QUrl& url)
    : QWebEngineView(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("htmlPrintDocument"));
    m_textEdit->setReadOnly(true);
    m_textEdit->hide();
    if (!url.isEmpty()) {
        m_previewOnLoad = true;
        connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
            if (!m_previewOnLoad)
                return;
            m_previewOnLoad = false;
            execpreview();
        });
        load(url);
    }
}

HtmlView::~HtmlView() = default;

QPrintPreviewDialog* HtmlView::previewDialog() {
    if (!m_preview) {
        m_preview = new QPrintPreviewDialog(m_printer.get(), this);
        connect(m_preview, &QPrintPreviewDialog::paintRequested, this, &HtmlView::printPreview);
    }
    return m_preview;
}

void HtmlView::setHtml_(const QString& html) {
    m_html = html;
    setHtml(html);
    m_textEdit->setHtml(html);
    if (m_preview) {
        if (auto* widget = m_preview->findChild<QPrintPreviewWidget*>())
            widget->updatePreview();
    }
}

void HtmlView::execpreview() {
    previewDialog()->exec();
}

void HtmlView::printPreview(QPrinter* printer) {
    m_textEdit->print(printer);
}

HtmlDialog::HtmlDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportDialog>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    connect(m_ui->btnPrint, &QPushButton::clicked, m_ui->webView, &HtmlView::execpreview);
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
