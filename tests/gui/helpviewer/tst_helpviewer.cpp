// The help viewer against the manual as the build produces it: pages, links, MIME types,
// the one-viewer rule and the search layout. WebEngine needs the scheme registered before
// the application object, hence the own main().
#include "constants.h"
#include "helpviewer/helpviewer.h"
#include "testsupport.h"
#include "utilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace kyt;

namespace {

const QString NOT_FOUND_TITLE = QStringLiteral("Error 404...");

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

QString pageText(const QHelpEngineCore& engine, const QUrl& url) {
    return QString::fromUtf8(engine.fileData(url));
}

QSet<QString> idsOf(const QString& html) {
    static const QRegularExpression idAttribute(QStringLiteral("\\bid=\"([^\"]+)\""));
    QSet<QString> ids;
    auto it = idAttribute.globalMatch(html);
    while (it.hasNext())
        ids.insert(it.next().captured(1));
    return ids;
}

// Every entry below a folder (hidden ones too) with a checksum of each file's bytes.
QMap<QString, QByteArray> treeOf(const QString& root) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray sum = QByteArrayLiteral("folder");
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            sum = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        tree.insert(QDir(root).relativeFilePath(path), sum);
    }
    return tree;
}

void collectContents(QHelpContentItem* item, QList<QUrl>& urls) {
    if (!item)
        return;
    if (item->url().isValid())
        urls.append(item->url());
    for (int i = 0; i < item->childCount(); ++i)
        collectContents(item->child(i), urls);
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void everyPageConstantIsInTheCollection_data();
    void everyPageConstantIsInTheCollection();
    void pagesShowInTheViewerWithTheirStyle();
    void escapeInsideThePageClosesTheViewer();
    void unknownPageShowsTheNotFoundPage();
    void mimeTypeByExtension_data();
    void mimeTypeByExtension();
    void everyLinkOfTheManualResolves();
    void secondHelpKeepsTheFirstCollection();
    void missingCollectionShowsTheNotFoundPage();
    void viewerClosedWhileItsPageLoads();
    void searchWithoutHitsKeepsTheIndex();
    void searchWithHitsShowsResultsUntilReset();
    void germanViewerHasNoEnglishText();
    void installedCollectionIsNeverWritten();
    void startPageInTheProgramsLanguage();

private:
    // Shows the page through the one viewer and waits until the view has loaded it.
    bool show(const QString& page);
    QWebEngineView* view() const { return m_help->dialog()->webView(); }
    int rowSize(int row) const;

    QTemporaryDir m_dir;
    QString m_collection;
    std::unique_ptr<Help> m_help;
    std::unique_ptr<QSignalSpy> m_indexing;
};

void TestHelpViewer::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The viewer keeps its search index beside the collection: work on a copy.
    const QDir built(QDir(qEnvironmentVariable("KYT_BIN_DIR")).filePath(QStringLiteral("help")));
    for (const QString& name : {QStringLiteral("veskcrateforge.qhc"), QStringLiteral("veskcrateforge.qch")})
        QVERIFY2(QFile::copy(built.filePath(name), m_dir.filePath(name)), qPrintable(built.filePath(name)));
    m_collection = m_dir.filePath(QStringLiteral("veskcrateforge.qhc"));

    m_help = std::make_unique<Help>(m_collection, HLP_PREFIX);
    QCOMPARE(Help::hlp(), m_help.get());
    m_indexing = std::make_unique<QSignalSpy>(m_help->dialog()->helpEngine()->searchEngine(),
                                              &QHelpSearchEngine::indexingFinished);
    QVERIFY(show(HLP_DST_INDEX));
}

bool TestHelpViewer::show(const QString& page) {
    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    m_help->showHelp(page, false);
    return loaded.wait(15000) && loaded.constLast().value(0).toBool();
}

int TestHelpViewer::rowSize(int row) const {
    auto* rows = m_help->dialog()->window()->findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
    return rows ? rows->sizes().value(row) : -1;
}

void TestHelpViewer::everyPageConstantIsInTheCollection_data() {
    QTest::addColumn<QString>("page");
    for (const QString& page : all_help_pages())
        QTest::newRow(qPrintable(page)) << page;
}

void TestHelpViewer::everyPageConstantIsInTheCollection() {
    QFETCH(QString, page);
    const QUrl url(HLP_PREFIX + page);
    HelpSchemeReply reply(url, *m_help->dialog()->helpEngine());
    QVERIFY2(reply.found(), qPrintable(url.toString()));
    QCOMPARE(reply.mimeType(), QByteArrayLiteral("text/html"));
    QVERIFY(reply.isOpen() && reply.isReadable());

    const QByteArray data = reply.readAll();
    QCOMPARE(data.size(), reply.size());
    QCOMPARE(reply.bytesAvailable(), 0);
    QSignalSpy closed(&reply, &HelpSchemeReply::closed);
    reply.close();
    reply.close();
    QCOMPARE(closed.count(), 1);
    const QString html = QString::fromUtf8(data);
    QVERIFY(!html.contains(NOT_FOUND_TITLE));
    QVERIFY(html.contains(QLatin1String("<title>")));
    if (url.hasFragment())
        QVERIFY2(idsOf(html).contains(url.fragment()), qPrintable(url.fragment()));
    // Every page but the two English ones lives in the language folder and is German.
    if (page.startsWith(HLP_LANG_DST + QLatin1Char('/')))
        QVERIFY(html.contains(QLatin1String("<html lang=\"de\">")));
}

void TestHelpViewer::pagesShowInTheViewerWithTheirStyle() {
    // Through the web view: the scheme handler answers pages and the style sheet they
    // refer to relatively (one folder up for the German pages).
    for (const QString& page : {HLP_DST_INDEX, HLP_DST_CHANGELOG, HLP_DST_SETTINGS, HLP_DST_JOBCREATOR}) {
        QVERIFY2(show(page), qPrintable(page));
        QVERIFY(!view()->title().isEmpty());
        QVERIFY2(view()->title() != NOT_FOUND_TITLE, qPrintable(page));
        QCOMPARE(evaluate(view()->page(),
                          QStringLiteral("getComputedStyle(document.querySelector('.topbar')).display"))
                     .toString(),
                 QStringLiteral("flex"));
    }
    // The job creator's page is the scheduler page at its section.
    QCOMPARE(view()->url().fragment(), QStringLiteral("auftrage-anlegen"));
    QVERIFY(evaluate(view()->page(), QStringLiteral("document.getElementById('auftrage-anlegen') !== null"))
                .toBool());
    QVERIFY(m_help->isVisible());
}

void TestHelpViewer::escapeInsideThePageClosesTheViewer() {
    QVERIFY(show(HLP_DST_INDEX));
    QWidget* window = m_help->dialog()->window();
    QTRY_VERIFY(window->isVisible() && view()->focusProxy());
    // Tab moves the focus from the contents into the page, which takes every key from there.
    QWidget* page = view()->focusProxy();
    page->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page, Qt::Key_Tab);
    QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    // Escape with a modifier is the page's own.
    QVERIFY(show(HLP_DST_INDEX));
    QTest::keyClick(view()->focusProxy(), Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(window->isVisible());
}

void TestHelpViewer::unknownPageShowsTheNotFoundPage() {
    const QUrl url(HLP_PREFIX + QStringLiteral("de/no-such-page.html"));
    const HelpSchemeReply reply(url, *m_help->dialog()->helpEngine());
    QVERIFY(!reply.found());
    QCOMPARE(reply.mimeType(), QByteArrayLiteral("text/html"));
    QVERIFY(HelpSchemeReply::notFoundPage(url).contains(url.toString().toUtf8()));

    QVERIFY(show(QStringLiteral("de/no-such-page.html")));
    QCOMPARE(view()->title(), NOT_FOUND_TITLE);
    QCOMPARE(evaluate(view()->page(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
             QStringLiteral("The page could not be found"));

    // The address is written into the page as text.
    const QByteArray page = HelpSchemeReply::notFoundPage(QUrl(HLP_PREFIX + QStringLiteral("a&b.html")));
    QVERIFY(page.contains("<h3>'qthelp://org.sphinx.veskcrateforge.8.0/doc/a&amp;b.html'</h3>"));
}

void TestHelpViewer::mimeTypeByExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("mime");
    QTest::newRow("png") << "images/logo.png" << QByteArrayLiteral("image/png");
    QTest::newRow("PNG upper case") << "images/LOGO.PNG" << QByteArrayLiteral("image/png");
    QTest::newRow("Png mixed case") << "images/Logo.Png" << QByteArrayLiteral("image/png");
    QTest::newRow("JPG upper case") << "photo.JPG" << QByteArrayLiteral("image/jpeg");
    QTest::newRow("css") << "_static/crateforge.css" << QByteArrayLiteral("text/css");
    QTest::newRow("HTML upper case") << "INDEX.HTML" << QByteArrayLiteral("text/html");
    QTest::newRow("svg") << "_static/logo.svg" << QByteArrayLiteral("image/svg+xml");
    QTest::newRow("with fragment") << "de/scheduler.html#auftrage-anlegen" << QByteArrayLiteral("text/html");
    QTest::newRow("unknown extension")
        << "data.kytunknownext" << QByteArrayLiteral("application/octet-stream");
    QTest::newRow("no extension") << "de/kytnoextension" << QByteArrayLiteral("application/octet-stream");
    QTest::newRow("dot in folder only")
        << "v8.5/kytnoextension" << QByteArrayLiteral("application/octet-stream");
}

void TestHelpViewer::mimeTypeByExtension() {
    QFETCH(QString, path);
    QFETCH(QByteArray, mime);
    QCOMPARE(HelpSchemeReply::mimeTypeFor(QUrl(HLP_PREFIX + path)), mime);
}

void TestHelpViewer::everyLinkOfTheManualResolves() {
    QHelpEngine* engine = m_help->dialog()->helpEngine();
    const QString ns = QHelpEngineCore::namespaceName(m_dir.filePath(QStringLiteral("veskcrateforge.qch")));
    QCOMPARE(ns, QStringLiteral("org.sphinx.veskcrateforge.8.0"));

    QList<QUrl> targets;
    // Table of contents and keyword index.
    if (engine->contentModel()->isCreatingContents())
        QVERIFY(QSignalSpy(engine->contentModel(), &QHelpContentModel::contentsCreated).wait(10000));
    QHelpContentItem* root = engine->contentModel()->contentItemAt(engine->contentModel()->index(0, 0));
    QVERIFY(root);
    collectContents(root, targets);
    QVERIFY(targets.size() > all_help_pages().size());
    if (engine->indexModel()->isCreatingIndex())
        QVERIFY(QSignalSpy(engine->indexModel(), &QHelpIndexModel::indexCreated).wait(10000));
    const QStringList keywords = engine->indexModel()->stringList();
    QVERIFY(keywords.contains(QStringLiteral("Zeitplaner")));
    QVERIFY(keywords.contains(QStringLiteral("exit codes")));
    for (const QString& keyword : keywords) {
        const QList<QHelpLink> documents = engine->documentsForKeyword(keyword);
        QVERIFY2(!documents.isEmpty(), qPrintable(keyword));
        for (const QHelpLink& document : documents)
            targets.append(document.url);
    }

    // Links and pictures of every page, resolved against the page.
    const QList<QUrl> pages = engine->files(ns, QString(), QStringLiteral("html"));
    QVERIFY(pages.size() >= all_help_pages().size() - 1); // two constants name the same page
    static const QRegularExpression reference(QStringLiteral("\\b(?:href|src)=\"([^\"]+)\""));
    for (const QUrl& page : pages) {
        auto it = reference.globalMatch(pageText(*engine, page));
        while (it.hasNext()) {
            const QString link = it.next().captured(1);
            const QUrl target = page.resolved(QUrl(link));
            if (target.scheme() == QLatin1String("qthelp"))
                targets.append(target);
            else
                QFAIL(qPrintable(page.toString() + QStringLiteral(" links outside the manual: ") + link));
        }
    }

    for (const QUrl& target : targets) {
        QUrl file = target;
        file.setFragment(QString());
        QVERIFY2(engine->findFile(file).isValid(), qPrintable(target.toString()));
        if (target.hasFragment())
            QVERIFY2(idsOf(pageText(*engine, file)).contains(target.fragment()),
                     qPrintable(target.toString()));
    }
}

void TestHelpViewer::secondHelpKeepsTheFirstCollection() {
    const QString otherPath = m_dir.filePath(QStringLiteral("other.qhc"));
    Help other(otherPath, QStringLiteral("qthelp://org.example.other/doc/"));
    QCOMPARE(Help::hlp(), m_help.get());
    QCOMPARE(other.collectionFile(), m_collection);
    QCOMPARE(other.prefix(), HLP_PREFIX);
    QCOMPARE(other.dialog(), m_help->dialog());

    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    other.showHelp(HLP_DST_BUNDLE, false);
    QVERIFY(loaded.wait(15000));
    QCOMPARE(view()->url(), QUrl(HLP_PREFIX + HLP_DST_BUNDLE));
    QCOMPARE(view()->title(), QStringLiteral("B\u00fcndel erstellen"));
    QVERIFY(other.isVisible());
    // No second engine was opened on the other path.
    QVERIFY(!QFile::exists(otherPath));
}

void TestHelpViewer::missingCollectionShowsTheNotFoundPage() {
    // A viewer window of its own (not the process's one) on a collection that is not there.
    HelpDialog dialog(m_dir.filePath(QStringLiteral("missing/veskcrateforge.qhc")));
    QCOMPARE(dialog.helpEngine()->contentModel()->rowCount(), 0);
    QVERIFY(dialog.helpEngine()->indexModel()->stringList().isEmpty());
    QVERIFY(!HelpSchemeReply(QUrl(HLP_PREFIX + HLP_DST_INDEX), *dialog.helpEngine()).found());

    QSignalSpy loaded(dialog.webView(), &QWebEngineView::loadFinished);
    dialog.showPage(QUrl(HLP_PREFIX + HLP_DST_INDEX), false);
    QVERIFY(loaded.wait(15000));
    QCOMPARE(dialog.webView()->title(), NOT_FOUND_TITLE);
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

// The engine reads each answer on its own thread until it is done with the request: a viewer
// (and its scheme handler) destroyed while its page and the page's images are still on their
// way must not take the answers with it.
void TestHelpViewer::viewerClosedWhileItsPageLoads() {
    // A collection of its own: each viewer starts indexing it, which must not touch the index of
    // the process's viewer.
    QTemporaryDir copy;
    for (const QString& name : {QStringLiteral("veskcrateforge.qhc"), QStringLiteral("veskcrateforge.qch")})
        QVERIFY(QFile::copy(m_dir.filePath(name), copy.filePath(name)));
    for (int round = 0; round < 20; ++round) {
        auto dialog = std::make_unique<HelpDialog>(copy.filePath(QStringLiteral("veskcrateforge.qhc")));
        QSignalSpy started(dialog->webView(), &QWebEngineView::loadStarted);
        dialog->showPage(QUrl(HLP_PREFIX + HLP_DST_INDEX), false);
        QVERIFY(started.wait(15000));
        QTest::qWait(round % 5); // at different points of the page's requests
        dialog.reset();
    }
    // The process's viewer still shows pages.
    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    m_help->showHelp(HLP_DST_INDEX, false);
    QVERIFY(loaded.wait(15000));
    QVERIFY(loaded.constLast().value(0).toBool());
}

void TestHelpViewer::searchWithoutHitsKeepsTheIndex() {
    HelpDialog* dialog = m_help->dialog();
    QVERIFY2(m_indexing->count() > 0 || m_indexing->wait(30000), "full-text index not built");

    QSignalSpy finished(dialog->helpEngine()->searchEngine(), &QHelpSearchEngine::searchingFinished);
    dialog->queryWidget()->setSearchInput(QStringLiteral("zzqxyzzy"));
    emit dialog->queryWidget()->search();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.constLast().value(0).toInt(), 0);

    QVERIFY(!dialog->indexWidget()->isHidden());
    QVERIFY(dialog->resultWidget()->isHidden());
    QVERIFY(dialog->resetButton()->isHidden());
    QVERIFY(rowSize(1) > 5 * rowSize(2));
}

void TestHelpViewer::searchWithHitsShowsResultsUntilReset() {
    HelpDialog* dialog = m_help->dialog();
    QSignalSpy finished(dialog->helpEngine()->searchEngine(), &QHelpSearchEngine::searchingFinished);
    dialog->queryWidget()->setSearchInput(QStringLiteral("Depot"));
    emit dialog->queryWidget()->search();
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.constLast().value(0).toInt() > 0);

    QVERIFY(dialog->indexWidget()->isHidden());
    QVERIFY(!dialog->resultWidget()->isHidden());
    QVERIFY(!dialog->resetButton()->isHidden());
    QVERIFY(qAbs(rowSize(1) - rowSize(2)) <= 2);

    // A hit opens its page in the view.
    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    emit dialog->resultWidget()->requestShowLink(QUrl(HLP_PREFIX + HLP_DST_DEPOTM));
    QVERIFY(loaded.wait(15000));
    QCOMPARE(view()->title(), QStringLiteral("Depotverwaltung"));

    QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
    QVERIFY(!dialog->indexWidget()->isHidden());
    QVERIFY(dialog->resultWidget()->isHidden());
    QVERIFY(dialog->resetButton()->isHidden());
    QVERIFY(rowSize(1) > 5 * rowSize(2));
}

// Every text of the viewer's own widgets (title, buttons, labels, tool tips, the error page)
// changes when the program switches to German, and comes back in English.
void TestHelpViewer::germanViewerHasNoEnglishText() {
    HelpDialog* dialog = m_help->dialog();
    QDialog* window = dialog->window();
    const auto texts = [window] {
        QMap<QString, QString> found; // widget and property -> text
        found.insert(QStringLiteral("window title"), window->windowTitle());
        const auto add = [&found](QObject* widget, const QString& what, const QString& text) {
            if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                found.insert(QString::asprintf("%p ", static_cast<void*>(widget)) + what + QLatin1Char(' ') +
                                 text,
                             text);
        };
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            add(button, QStringLiteral("text"), button->text());
            add(button, QStringLiteral("tool tip"), button->toolTip());
        }
        for (QLabel* label : window->findChildren<QLabel*>())
            add(label, QStringLiteral("text"), label->text());
        return found;
    };
    const QMap<QString, QString> english = texts();
    QCOMPARE(english.value(QStringLiteral("window title")), QStringLiteral("HelpViewer"));
    QVERIFY(english.values().contains(QStringLiteral("Reset")));
    QVERIFY(english.values().contains(QStringLiteral("Search"))); // the help engine's widgets count too

    Translator* translator = Translator::instance(qApp, QStringLiteral("veskcrateforge"));
    translator->install_translations(QStringLiteral("de"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Hilfeanzeige"));
    QCOMPARE(dialog->resetButton()->text(), QStringLiteral("Leeren"));
    QStringList stillEnglish;
    const QMap<QString, QString> german = texts();
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (german.contains(it.key()) && it.key() != QLatin1String("window title"))
            stillEnglish << it.value();
    }
    QVERIFY2(stillEnglish.isEmpty(), qPrintable(stillEnglish.join(QStringLiteral(" | "))));

    const QByteArray page =
        HelpSchemeReply::notFoundPage(QUrl(HLP_PREFIX + QStringLiteral("de/no-such-page.html")));
    QVERIFY(page.contains("<title>Fehler 404...</title>"));
    QVERIFY(page.contains("<h1>Die Seite wurde nicht gefunden</h1>"));
    QVERIFY(page.contains("<h3>'qthelp://org.sphinx.veskcrateforge.8.0/doc/de/no-such-page.html'</h3>"));
    QVERIFY(show(QStringLiteral("de/no-such-page.html")));
    QCOMPARE(view()->title(), QStringLiteral("Fehler 404..."));

    translator->install_translations(QStringLiteral("en"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("HelpViewer"));
    QCOMPARE(texts(), english);
}

void TestHelpViewer::installedCollectionIsNeverWritten() {
    // An installed manual that this user may write to (root, or the owner of the tree): opening
    // it, building the search index and searching leave every byte of it as it was. The
    // engine's collection and index live in the cache, made again when the installed files
    // change and kept as long as they do not.
    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    const QDir built(QDir(qEnvironmentVariable("KYT_BIN_DIR")).filePath(QStringLiteral("help")));
    for (const QString& name : {QStringLiteral("veskcrateforge.qhc"), QStringLiteral("veskcrateforge.qch")})
        QVERIFY(QFile::copy(built.filePath(name), installed.filePath(name)));
    const QString collection = installed.filePath(QStringLiteral("veskcrateforge.qhc"));
    const QMap<QString, QByteArray> before = treeOf(installed.path());

    QString cached;
    {
        HelpDialog dialog(collection);
        cached = dialog.helpEngine()->collectionFile();
        QSignalSpy indexed(dialog.helpEngine()->searchEngine(), &QHelpSearchEngine::indexingFinished);
        QVERIFY(indexed.count() > 0 || indexed.wait(60000));
        QSignalSpy searched(dialog.helpEngine()->searchEngine(), &QHelpSearchEngine::searchingFinished);
        dialog.queryWidget()->setSearchInput(QStringLiteral("Depot"));
        emit dialog.queryWidget()->search();
        QVERIFY(searched.wait(10000));
        QVERIFY(searched.constLast().value(0).toInt() > 0);
    }
    QCOMPARE(treeOf(installed.path()), before);
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY2(cached.startsWith(cacheRoot + QLatin1Char('/')), qPrintable(cached));
    const QDir cacheDir = QFileInfo(cached).dir();
    QVERIFY(cacheDir.exists(QStringLiteral(".veskcrateforge/fts")));

    // Unchanged installed files: the cached collection and its index are used again.
    const QString marker = cacheDir.filePath(QStringLiteral("marker"));
    QVERIFY(QFile(marker).open(QIODevice::WriteOnly));
    {
        HelpDialog again(collection);
        QCOMPARE(again.helpEngine()->collectionFile(), cached);
    }
    QVERIFY(QFile::exists(marker));

    // An update of the installed manual (here: a new modification time) makes them anew.
    QFile qch(installed.filePath(QStringLiteral("veskcrateforge.qch")));
    QVERIFY(qch.open(QIODevice::ReadWrite));
    QVERIFY(qch.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    qch.close();
    const QMap<QString, QByteArray> updated = treeOf(installed.path());
    // Making one also removes those of installed collections that are gone.
    QTemporaryDir gone;
    QVERIFY(QFile::copy(built.filePath(QStringLiteral("veskcrateforge.qhc")),
                        gone.filePath(QStringLiteral("veskcrateforge.qhc"))));
    const QString goneCache =
        QFileInfo(
            HelpDialog(gone.filePath(QStringLiteral("veskcrateforge.qhc"))).helpEngine()->collectionFile())
            .absolutePath();
    QVERIFY(QFileInfo::exists(goneCache));
    QVERIFY(gone.remove());
    {
        HelpDialog refreshed(collection);
        QCOMPARE(refreshed.helpEngine()->collectionFile(), cached);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(HelpSchemeReply(QUrl(HLP_PREFIX + HLP_DST_INDEX), *refreshed.helpEngine()).found());
    }
    QCOMPARE(treeOf(installed.path()), updated);
    QVERIFY(!QFileInfo::exists(goneCache));
    // The one of the viewer of this test case (whose collection is still there) stays.
    QVERIFY(QFileInfo::exists(m_help->dialog()->helpEngine()->collectionFile()));
}

// F1 and the manual entry open the German start page when German is the language; pages the
// manual has only in English (the release notes) stay English.
void TestHelpViewer::startPageInTheProgramsLanguage() {
    Translator* translator = Translator::instance(qApp, QStringLiteral("veskcrateforge"));
    translator->install_translations(QStringLiteral("de"));
    QVERIFY(show(HLP_DST_INDEX));
    QCOMPARE(view()->url().toString(), HLP_PREFIX + QStringLiteral("de/index.html"));
    QCOMPARE(view()->title(), QStringLiteral("Handbuch zu vesk Crateforge 8.5"));
    QVERIFY(show(QString())); // no page given: the start page too
    QCOMPARE(view()->url().toString(), HLP_PREFIX + QStringLiteral("de/index.html"));
    QVERIFY(show(HLP_DST_CHANGELOG));
    QCOMPARE(view()->url().toString(), QString(HLP_PREFIX + HLP_DST_CHANGELOG));
    QVERIFY(show(HLP_DST_TABPACKET)); // already in the language folder
    QCOMPARE(view()->url().toString(), HLP_PREFIX + HLP_DST_TABPACKET);

    translator->install_translations(QStringLiteral("en"));
    QVERIFY(show(HLP_DST_INDEX));
    QCOMPARE(view()->url().toString(), HLP_PREFIX + HLP_DST_INDEX);
    QCOMPARE(view()->title(), QStringLiteral("vesk Crateforge 8.5 Manual"));
}

int main(int argc, char** argv) {
    register_help_scheme();
    kyt::test::TempHome home;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestHelpViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpviewer.moc"
