// HTML viewer with print preview (depot reports). The page is shown in a web view; what is
// printed is a hidden QTextEdit holding the same HTML, previewed as PDF on A4.
#pragma once

#include "utilities.h"

#include <QDialog>
#include <QPointer>
#include <QWebEngineView>

#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QTextEdit;

namespace Ui {
class ReportDialog;
}

namespace kyt {

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.htmlview.HtmlView")

    // A non-empty URL is loaded at once and its print preview opens when loading finishes.
    explicit HtmlView(QWidget* parent = nullptr, const QUrl& url = QUrl());
    ~HtmlView() override;

    void setHtml_(const QString& html);
    // Opens the print preview modally.
    void execpreview();
    // Prints the hidden text document on printer.
    void printPreview(QPrinter* printer);

    QString html() const { return m_html; }
    QTextEdit* textEdit() const { return m_textEdit; }
    QPrinter* printer() const { return m_printer.get(); }

private:
    QPrintPreviewDialog* previewDialog();

    QString m_html;
    QTextEdit* m_textEdit = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_previewOnLoad = false;
};

// Report viewer: "Print" and "Close" above one HtmlView.
class HtmlDialog : public QDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.htmlview.HtmlDialog")

    explicit HtmlDialog(QWidget* parent = nullptr);
    ~HtmlDialog() override;

    // Replaces the shown page and shows the dialog (not modal).
    void showHtml(const QString& html);
    HtmlView* view() const;

protected:
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    std::unique_ptr<Ui::ReportDialog> m_ui;
};

} // namespace kyt
