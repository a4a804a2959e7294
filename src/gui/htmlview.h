// HTML viewer with print preview (depot reports). The page is shown in a web view; what is
// printed is a hidden QTextEdit holding the same HTML, previewed as PDF on A4.
#pragma once

#include "utilities.h"
#include "webparts.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QTextEdit;

namespace Ui {
class ReportDialog;
}

namespace kyt {

// The URL scheme through which report pages reach the web view: setHtml() carries at most
// 2 MB, a report over four depots is larger. Registered before the first web view exists
// (every executable calls it with the help scheme); later calls do nothing.
void register_report_scheme();

// The page as the hidden print document gets it. Qt's text layout takes quadratic time for
// tables of thousands of rows and for collapsed borders, so every table body is split into
// tables of a few rows with the same column widths (in per cent of the page), borders are
// drawn per cell and rows are not split across pages. The result prints like the page.
QString print_html(const QString& html);

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.htmlview.HtmlView")

    // A non-empty URL is loaded at once and its print preview opens when loading finishes.
    explicit HtmlView(QWidget* parent = nullptr, const QUrl& url = QUrl());
    ~HtmlView() override;

    // Shows the page, whatever its size; the print document follows when it is needed.
    void setHtml_(const QString& html);
    // Opens the print preview modally (the print document and the preview are brought up to
    // date first: only here, not for every page shown).
    void execpreview();
    // Prints the hidden text document on printer.
    void printPreview(QPrinter* printer);
    // Asks for a file name and saves the page there (HTML with its own styles); also what
    // "Save page" of the context menu does.
    void save_page();
    // Writes the page to fileName as UTF-8; false (and the reason in error) when it could not.
    bool save_html(const QString& fileName, QString* error = nullptr) const;

    QString html() const { return m_html; }
    // The hidden print document, brought up to date with the page.
    QTextEdit* textEdit();
    QPrinter* printer() const { return m_printer.get(); }
    // The address the current page is served under (empty before the first page).
    QUrl pageUrl() const { return m_pageUrl; }
    // False after a page could not be shown (the view then says so).
    bool pageShown() const { return m_pageShown; }

    // Seam: the file chooser of save_page (parent, title, suggested path, filter -> chosen
    // path, empty when cancelled).
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> chooseFile;

signals:
    // A page handed to setHtml_ is on screen (true) or could not be shown (false).
    void pageLoaded(bool ok);

private:
    QPrintPreviewDialog* previewDialog();
    void updatePrintDocument();
    void loadFinishedHandler(bool ok);
    void checkShown(quint64 generation, int attempt);
    void showFailure(const QString& reason);

    QString m_html;
    QTextEdit* m_textEdit = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_previewOnLoad = false;
    bool m_printCurrent = true;   // the print document holds m_html
    bool m_previewCurrent = true; // the preview shows the print document
    quint64 m_id = 0;
    quint64 m_generation = 0;
    QUrl m_pageUrl;
    // The page of setHtml_ is on its way (Started) or shown or given up (Idle).
    enum class Load { Idle, Started };
    Load m_load = Load::Idle;
    bool m_loadFailed = false; // a load ended unsuccessfully since the page was set
    bool m_pageShown = true;
    // Expires when the view's own destructor has run: answers of the page that arrive while the
    // base classes are being torn down must not touch the view (a QPointer still holds it then).
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// Report viewer: "Print", "Save" and "Close" above one HtmlView.
class HtmlDialog : public ReportViewer, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.htmlview.HtmlDialog")

    explicit HtmlDialog(QWidget* parent = nullptr);
    ~HtmlDialog() override;

    // Replaces the shown page and shows the dialog (not modal).
    void showHtml(const QString& html) override;
    HtmlView* view() const override;

protected:
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    std::unique_ptr<Ui::ReportDialog> m_ui;
};

} // namespace kyt
