// The help viewer: the program's manual (a Qt help collection) in a window of its own, with
// contents, keyword index, full-text search and a web view whose qthelp:// requests are
// answered from the collection. One viewer per process; every window shows its pages in it.
#pragma once

#include "logging.h"
#include "webparts.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

class QDialog;
class QHelpContentWidget;
class QHelpEngine;
class QHelpEngineCore;
class QHelpIndexWidget;
class QHelpLink;
class QHelpSearchEngine;
class QHelpSearchQueryWidget;
class QHelpSearchResultWidget;
class QPushButton;
class QSplitter;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class QWebEngineView;

namespace kyt {

// The URL scheme of the help pages.
inline const QByteArray HELP_SCHEME = QByteArrayLiteral("qthelp");

// Registers the qthelp scheme with the web engine (a local scheme that may reach local
// content). Call it before the first web view or profile exists (before the QApplication, it
// also sets Qt::AA_ShareOpenGLContexts); calling it again does nothing.
void register_help_scheme();

// One answer to a qthelp:// request: the page's bytes (or the "Error 404..." page) in a
// read-only in-memory buffer, with its MIME type. Emits closed() when the reader closes it.
class HelpSchemeReply : public QIODevice {
    Q_OBJECT
public:
    // Answers the job's address from the engine.
    HelpSchemeReply(QWebEngineUrlRequestJob* job, const QHelpEngineCore& engine, QObject* parent = nullptr);
    // Answers any address from the engine (what the job constructor does).
    HelpSchemeReply(const QUrl& url, const QHelpEngineCore& engine, QObject* parent = nullptr);

    QByteArray mimeType() const { return m_mimeType; }
    // The address the data was looked up for (after the /qdoc correction).
    QUrl url() const { return m_url; }
    // False when the answer is the error page.
    bool found() const { return m_found; }

    // MIME type by file extension: the platform's MIME database, then a fixed table of
    // common web types (extension compared in lower case), then "application/octet-stream".
    static QByteArray mimeTypeFor(const QUrl& url);
    // The error page for an address that is not in the collection.
    static QByteArray notFoundPage(const QUrl& url);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_buffer.size(); }
    bool seek(qint64 pos) override;
    qint64 bytesAvailable() const override { return m_buffer.bytesAvailable(); }
    void close() override;

signals:
    void closed();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QBuffer m_buffer;
    QByteArray m_mimeType;
    QUrl m_url;
    bool m_found = false;
};

// Answers qthelp:// requests of the web view from the help collection.
class HelpSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.helpviewer.HelpSchemeHandler")

    explicit HelpSchemeHandler(const QHelpEngineCore& engine, QObject* parent = nullptr);

    // Each reply belongs to its job (the engine deletes the job when it is done with it).
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const QHelpEngineCore& m_engine;
};

// The viewer window: help engine, contents, index, search and the page view.
class HelpDialog : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.helpviewer.HelpDialog")

    explicit HelpDialog(const QString& collectionFile, QObject* parent = nullptr);
    ~HelpDialog() override;

    // Loads the address into the view and shows the window (maximised or in its normal size).
    void showPage(const QUrl& url, bool maximized);
    void close();
    bool isVisible() const;

    QHelpEngine* helpEngine() const { return m_engine; }
    QDialog* window() const { return m_ui; }
    QWebEngineView* webView() const { return m_view; }
    QHelpContentWidget* contentWidget() const { return m_contents; }
    QHelpIndexWidget* indexWidget() const { return m_index; }
    QHelpSearchQueryWidget* queryWidget() const { return m_query; }
    QHelpSearchResultWidget* resultWidget() const { return m_results; }
    QPushButton* resetButton() const { return m_reset; }
    HelpSchemeHandler* schemeHandler() const { return m_handler; }

public slots:
    // Leaves the search results: index back, results and reset button hidden.
    void resetResults();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void searchFinished(int hits);
    void openDocuments(const QList<QHelpLink>& documents);
    void setRowProportions(int top, int middle, int bottom);
    void retranslate();

    QHelpEngine* m_engine = nullptr;
    QDialog* m_ui = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    HelpSchemeHandler* m_handler = nullptr;
    QHelpContentWidget* m_contents = nullptr;
    QHelpIndexWidget* m_index = nullptr;
    QHelpSearchEngine* m_search = nullptr;
    QHelpSearchQueryWidget* m_query = nullptr;
    QHelpSearchResultWidget* m_results = nullptr;
    QPushButton* m_reset = nullptr;
    QSplitter* m_rows = nullptr;
    QSplitter* m_top = nullptr;
    QSplitter* m_middle = nullptr;
    QSplitter* m_bottom = nullptr;
    bool m_proportionsSet = false;
};

// Access to the process's help viewer. The first Help constructed becomes the one instance
// and holds the window; every other Help forwards to it, so a later collection path or
// prefix changes nothing. Should the instance go away, the next Help that is used takes over.
class Help : public HelpAccess {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.helpviewer.Help")

    Help(const QString& collectionFile, const QString& prefix, QObject* parent = nullptr);
    ~Help() override;

    // The one instance (null before the first construction).
    static Help* hlp();

    // Shows prefix + page ("index.html" for an empty page), maximised or in the normal size.
    void showHelp(const QString& page = QString(), bool maximized = true) override;
    void close() override;
    bool isVisible() const override;

    // The window of the one instance (created on first use).
    HelpDialog* dialog();
    QString prefix() const;
    QString collectionFile() const;

private:
    Help* shared();

    QString m_collectionFile;
    QString m_prefix;
    std::unique_ptr<HelpDialog> m_dialog;
    static QPointer<Help> s_instance;
};

} // namespace kyt
