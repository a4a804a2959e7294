#include "helpviewer.h"

#include "constants.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

namespace kyt {

namespace {

// Used when the platform's MIME database knows nothing about an extension.
const QHash<QString, QByteArray>& fallbackMimeTypes() {
    static const QHash<QString, QByteArray> table = {
        {QStringLiteral("bmp"), QByteArrayLiteral("image/bmp")},
        {QStringLiteral("css"), QByteArrayLiteral("text/css")},
        {QStringLiteral("gif"), QByteArrayLiteral("image/gif")},
        {QStringLiteral("html"), QByteArrayLiteral("text/html")},
        {QStringLiteral("htm"), QByteArrayLiteral("text/html")},
        {QStringLiteral("ico"), QByteArrayLiteral("image/x-icon")},
        {QStringLiteral("jpeg"), QByteArrayLiteral("image/jpeg")},
        {QStringLiteral("jpg"), QByteArrayLiteral("image/jpeg")},
        {QStringLiteral("js"), QByteArrayLiteral("application/x-javascript")},
        {QStringLiteral("mng"), QByteArrayLiteral("video/x-mng")},
        {QStringLiteral("pbm"), QByteArrayLiteral("image/x-portable-bitmap")},
        {QStringLiteral("pgm"), QByteArrayLiteral("image/x-portable-graymap")},
        {QStringLiteral("pdf"), QByteArrayLiteral("application/pdf")},
        {QStringLiteral("png"), QByteArrayLiteral("image/png")},
        {QStringLiteral("ppm"), QByteArrayLiteral("image/x-portable-pixmap")},
        {QStringLiteral("rss"), QByteArrayLiteral("application/rss+xml")},
        {QStringLiteral("svg"), QByteArrayLiteral("image/svg+xml")},
        {QStringLiteral("svgz"), QByteArrayLiteral("image/svg+xml")},
        {QStringLiteral("text"), QByteArrayLiteral("text/plain")},
        {QStringLiteral("txt"), QByteArrayLiteral("text/plain")},
        {QStringLiteral("tif"), QByteArrayLiteral("image/tiff")},
        {QStringLiteral("tiff"), QByteArrayLiteral("image/tiff")},
        {QStringLiteral("xbm"), QByteArrayLiteral("image/x-xbitmap")},
        {QStringLiteral("xml"), QByteArrayLiteral("text/xml")},
        {QStringLiteral("xpm"), QByteArrayLiteral("image/x-xpm")},
        {QStringLiteral("xsl"), QByteArrayLiteral("text/xsl")},
        {QStringLiteral("xhtml"), QByteArrayLiteral("application/xhtml+xml")},
        {QStringLiteral("wml"), QByteArrayLiteral("text/vnd.wap.wml")},
        {QStringLiteral("wmlc"), QByteArrayLiteral("application/vnd.wap.wmlc")},
    };
    return table;
}

const QByteArray OCTET_STREAM = QByteArrayLiteral("application/octet-stream");

// What a cached collection was made from: path, size and modification time of the installed
// collection and of every help file beside it. Any change (an update, a downgrade, a rebuild)
// gives another record.
QByteArray sourceRecord(const QFileInfo& collection, const QFileInfoList& helpFiles) {
    QByteArray record;
    for (const QFileInfo& file : QFileInfoList{collection} + helpFiles)
        record += file.absoluteFilePath().toUtf8() + '\t' +
                  QByteArray::number(file.exists() ? file.size() : -1) + '\t' +
                  QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n';
    return record;
}

// Removes the cached collections of installed collections that are gone (an uninstalled
// program, a removed build folder): their record names the collection first.
void removeStaleCollections(const QDir& helpCache, const Logger& log) {
    for (const QFileInfo& folder : helpCache.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile record(QDir(folder.absoluteFilePath()).filePath(QStringLiteral("source.txt")));
        if (!record.open(QIODevice::ReadOnly))
            continue; // being made, or not ours
        const QString source = QString::fromUtf8(record.readLine().split('\t').first());
        record.close();
        if (!source.isEmpty() && !QFileInfo::exists(source) &&
            QDir(folder.absoluteFilePath()).removeRecursively())
            log.debug(QStringLiteral("Removed the help collection of ") + source);
    }
}

// The engine writes into its collection and keeps the full-text index beside it, so it never
// opens the installed one (which root, or the owner of a copied tree, could write to): it works
// on a collection in the user's cache that registers the installed help files. There is one per
// installed collection (a folder named after a hash of its path), made anew whenever the
// installed files differ from the record kept beside it.
QString writableCollection(const QString& collectionFile, const Logger& log) {
    const QFileInfo info(collectionFile);
    const QString source = info.absoluteFilePath();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QDir cacheDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                        QStringLiteral("/help/") + key);
    const QString copy = cacheDir.filePath(info.fileName());
    const QString recordFile = cacheDir.filePath(QStringLiteral("source.txt"));

    const QFileInfoList helpFiles =
        info.absoluteDir().entryInfoList({QStringLiteral("*.qch")}, QDir::Files | QDir::Readable, QDir::Name);
    const QByteArray record = sourceRecord(info, helpFiles);
    QFile recorded(recordFile);
    if (QFileInfo::exists(copy) && recorded.open(QIODevice::ReadOnly) && recorded.readAll() == record)
        return copy;
    recorded.close();

    // Made anew, without the search index of the files it was made from before.
    QDir(cacheDir).removeRecursively();
    if (!QDir().mkpath(cacheDir.path())) {
        log.warning(QStringLiteral("Help collection could not be set up: no folder ") + cacheDir.path());
        return copy;
    }
    bool ok = true;
    {
        QHelpEngineCore engine(copy);
        ok = engine.setupData();
        for (const QFileInfo& helpFile : helpFiles)
            ok = ok && engine.registerDocumentation(helpFile.absoluteFilePath());
        if (!ok)
            log.warning(QStringLiteral("Help collection could not be set up in ") + copy +
                        QStringLiteral(": ") + engine.error());
    }
    // Written last: a collection that was not finished is made again by the next start.
    QSaveFile out(recordFile);
    if (ok && out.open(QIODevice::WriteOnly) && out.write(record) == record.size() && out.commit())
        log.debug(QStringLiteral("Help collection set up in ") + copy + QStringLiteral(" from ") + source);
    removeStaleCollections(QFileInfo(cacheDir.path()).dir(), log);
    return copy;
}

} // namespace

void register_help_scheme() {
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!QWebEngineUrlScheme::schemeByName(HELP_SCHEME).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(HELP_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// ---- HelpSchemeReply -------------------------------------------------------------------

HelpSchemeReply::HelpSchemeReply(QWebEngineUrlRequestJob* job, const QHelpEngineCore& engine, QObject* parent)
    : HelpSchemeReply(job->requestUrl(), engine, parent) {}

HelpSchemeReply::HelpSchemeReply(const QUrl& url, const QHelpEngineCore& engine, QObject* parent)
    : QIODevice(parent)
    , m_url(url) {
    // findFile() hands back addresses of its own namespaces even for files that are not
    // there; only the data tells whether the page exists.
    const auto lookup = [&engine](const QUrl& address) {
        const QUrl file = engine.findFile(address);
        return file.isValid() ? engine.fileData(file) : QByteArray();
    };

    QByteArray data = lookup(m_url);
    // Links into Qt's own manuals are written without the /qdoc folder they live in.
    if (data.isEmpty() && m_url.toString().startsWith(QLatin1String("qthelp://org.qt-project.")) &&
        !m_url.path().startsWith(QLatin1String("/qdoc/"))) {
        m_url.setPath(QStringLiteral("/qdoc") + m_url.path());
        data = lookup(m_url);
    }

    m_mimeType = mimeTypeFor(m_url);
    m_found = !data.isEmpty();
    if (!m_found) {
        data = notFoundPage(m_url);
        // Without a known type the web engine would offer the error page as a download.
        if (m_mimeType == OCTET_STREAM)
            m_mimeType = QByteArrayLiteral("text/html");
    }
    m_buffer.setData(data);
    m_buffer.open(QIODevice::ReadOnly);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QByteArray HelpSchemeReply::mimeTypeFor(const QUrl& url) {
    static const QMimeDatabase db;
    const QString text = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QMimeType type = db.mimeTypeForFile(text, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        return type.name().toLatin1();
    const QString path = url.path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fallbackMimeTypes().value(path.mid(dot + 1).toLower(), OCTET_STREAM);
    return OCTET_STREAM;
}

QByteArray HelpSchemeReply::notFoundPage(const QUrl& url) {
    QString page = QCoreApplication::translate(
        "HelpViewer", "<html><head><title>Error 404...</title></head><body><div align=\"center\"><br><br>"
                      "<h1>The page could not be found</h1><br><h3>'{0}'</h3></div></body></html>");
    // The address comes from a link; shown as text, never as markup.
    page.replace(QLatin1String("{0}"), url.toString().toHtmlEscaped());
    return page.toUtf8();
}

bool HelpSchemeReply::seek(qint64 pos) {
    return QIODevice::seek(pos) && m_buffer.seek(pos);
}

qint64 HelpSchemeReply::readData(char* data, qint64 maxSize) {
    return m_buffer.read(data, maxSize);
}

void HelpSchemeReply::close() {
    if (!isOpen())
        return;
    m_buffer.close();
    QIODevice::close();
    emit closed();
}

// ---- HelpSchemeHandler -----------------------------------------------------------------

HelpSchemeHandler::HelpSchemeHandler(const QHelpEngineCore& engine, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_engine(engine) {}

void HelpSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestUrl().scheme() != QLatin1String(HELP_SCHEME)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    // The engine reads the reply on its own thread until it deletes the job, also after it
    // closed the reply or this handler is gone: the reply goes with the job, not before.
    auto* reply = new HelpSchemeReply(job, m_engine, job);
    job->reply(reply->mimeType(), reply);
}

// ---- HelpDialog ------------------------------------------------------------------------

HelpDialog::HelpDialog(const QString& collectionFile, QObject* parent)
    : QObject(parent) {
    logger().debug(QStringLiteral("Help collection: ") + collectionFile);
    m_engine = new QHelpEngine(writableCollection(collectionFile, logger()), this);
    if (!m_engine->setupData())
        logger().warning(QStringLiteral("Help collection could not be opened: ") +
                         m_engine->collectionFile() + QStringLiteral(" (") + m_engine->error() +
                         QStringLiteral(")"));

    m_ui = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_ui->setObjectName(QStringLiteral("HelpViewer"));
    m_ui->setWindowIcon(QIcon(QStringLiteral(":/images/prog_icons/help/help.ico")));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_ui->resize(qMax(800, area.width() * 3 / 4), qMax(600, area.height() * 3 / 4));
    } else {
        m_ui->resize(1200, 800);
    }

    // Does nothing when the executable registered the scheme before the application object.
    register_help_scheme();
    m_view = new QWebEngineView(m_ui);
    // A profile of its own, so that the handler answers the viewer's requests and nobody else's.
    m_profile = new QWebEngineProfile(this);
    m_handler = new HelpSchemeHandler(*m_engine, this);
    m_profile->installUrlSchemeHandler(HELP_SCHEME, m_handler);
    m_view->setPage(new QWebEnginePage(m_profile, m_view));

    m_contents = m_engine->contentWidget();
    m_index = m_engine->indexWidget();
    m_search = m_engine->searchEngine();
    m_query = m_search->queryWidget();
    m_results = m_search->resultWidget();
    m_search->reindexDocumentation();
    connect(m_query, &QHelpSearchQueryWidget::search, this,
            [this] { m_search->search(m_query->searchInput()); });
    connect(m_search, &QHelpSearchEngine::searchingFinished, this, &HelpDialog::searchFinished);

    m_reset = new QPushButton;
    m_reset->setMaximumSize(100, 23);
    connect(m_reset, &QPushButton::clicked, this, &HelpDialog::resetResults);

    buildLayout();

    const auto load = [this](const QUrl& url) {
        m_view->setUrl(url);
    };
    connect(m_contents, &QHelpContentWidget::linkActivated, this, load);
    connect(m_index, &QHelpIndexWidget::documentActivated, this,
            [load](const QHelpLink& document, const QString&) { load(document.url); });
    connect(m_index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& documents, const QString&) { openDocuments(documents); });
    connect(m_results, &QHelpSearchResultWidget::requestShowLink, this, load);

    // The first level of the contents opens at once; deeper levels on demand.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this] { m_contents->expandToDepth(0); });

    m_ui->installEventFilter(this);
    // The page takes every key while it has the focus, Escape too: the application's filter
    // sees the key before the page does.
    qApp->installEventFilter(this);
    retranslate();
}

HelpDialog::~HelpDialog() {
    // The window's widgets use the engine's models and the view uses the profile: both go first.
    delete m_ui;
    // A profile that goes may still hand requests on their way to the handler, which answers
    // from the engine: the profile and the handler go before the engine does (with the
    // children).
    delete m_profile;
    delete m_handler;
}

void HelpDialog::buildLayout() {
    m_top = new QSplitter(Qt::Horizontal);
    m_top->addWidget(m_query);
    m_top->addWidget(m_reset);

    m_middle = new QSplitter(Qt::Horizontal);
    m_middle->addWidget(m_contents);
    m_middle->addWidget(m_view);
    m_middle->setStretchFactor(0, 1);
    m_middle->setStretchFactor(1, 3);

    m_bottom = new QSplitter(Qt::Horizontal);
    m_bottom->addWidget(m_index);
    m_bottom->addWidget(m_results);
    m_bottom->setStretchFactor(0, 1);
    m_bottom->setStretchFactor(1, 4);

    m_rows = new QSplitter(Qt::Vertical);
    m_rows->addWidget(m_top);
    m_rows->addWidget(m_middle);
    m_rows->addWidget(m_bottom);
    m_rows->setStretchFactor(0, 1);
    m_rows->setStretchFactor(1, 7);
    m_rows->setStretchFactor(2, 1);

    for (QSplitter* splitter : {m_top, m_middle, m_bottom, m_rows}) {
        splitter->setOpaqueResize(false);
        splitter->setChildrenCollapsible(false);
    }

    m_results->hide();
    m_reset->hide();

    auto* layout = new QVBoxLayout(m_ui);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_rows);

    const int width = m_ui->width();
    m_middle->setSizes({width / 4, width - width / 4});
    m_bottom->setSizes({width / 5, width - width / 5});
    setRowProportions(1, 7, 1);
}

void HelpDialog::setRowProportions(int top, int middle, int bottom) {
    const int total = top + middle + bottom;
    const int height = qMax(m_ui->height(), total);
    m_rows->setSizes({height * top / total, height * middle / total, height * bottom / total});
}

bool HelpDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != m_ui && watched->isWidgetType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
        static_cast<QWidget*>(watched)->window() == m_ui &&
        m_view->isAncestorOf(static_cast<QWidget*>(watched))) {
        m_ui->close();
        return true;
    }
    if (watched == m_ui) {
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
        } else if (event->type() == QEvent::Show && !m_proportionsSet) {
            // The first show knows the real window size.
            m_proportionsSet = true;
            const int width = m_ui->width();
            m_middle->setSizes({width / 4, width - width / 4});
            m_bottom->setSizes({width / 5, width - width / 5});
            if (m_index->isHidden())
                setRowProportions(1, 1, 1);
            else
                setRowProportions(1, 7, 1);
        }
    }
    return QObject::eventFilter(watched, event);
}

void HelpDialog::retranslate() {
    m_ui->setWindowTitle(QCoreApplication::translate("HelpViewer", "HelpViewer"));
    m_reset->setText(QCoreApplication::translate("HelpViewer", "Reset"));
    m_reset->setToolTip(
        QCoreApplication::translate("HelpViewer", "Hide the search results and show the index again"));
}

void HelpDialog::searchFinished(int hits) {
    logger().debug(QStringLiteral("Search finished, hits: ") + QString::number(hits));
    if (hits <= 0)
        return;
    m_index->hide();
    setRowProportions(1, 1, 1);
    m_results->show();
    m_reset->show();
}

void HelpDialog::resetResults() {
    m_results->hide();
    m_reset->hide();
    m_index->show();
    setRowProportions(1, 7, 1);
}

void HelpDialog::openDocuments(const QList<QHelpLink>& documents) {
    if (documents.isEmpty())
        return;
    if (documents.size() == 1) {
        m_view->setUrl(documents.first().url);
        return;
    }
    // A keyword of several pages: let the user pick one.
    QMenu menu(m_ui);
    for (const QHelpLink& document : documents) {
        QAction* action = menu.addAction(document.title.isEmpty() ? document.url.toString() : document.title);
        action->setData(document.url);
    }
    if (const QAction* chosen = menu.exec(QCursor::pos()))
        m_view->setUrl(chosen->data().toUrl());
}

void HelpDialog::showPage(const QUrl& url, bool maximized) {
    m_view->setUrl(url);
    if (maximized)
        m_ui->showMaximized();
    else
        m_ui->showNormal();
    m_ui->raise();
    m_ui->activateWindow();
}

void HelpDialog::close() {
    m_ui->close();
}

bool HelpDialog::isVisible() const {
    return m_ui->isVisible();
}

// ---- Help ------------------------------------------------------------------------------

QPointer<Help> Help::s_instance;

Help::Help(const QString& collectionFile, const QString& prefix, QObject* parent)
    : HelpAccess(parent)
    , m_collectionFile(collectionFile)
    , m_prefix(prefix) {
    if (!s_instance) {
        s_instance = this;
        m_dialog = std::make_unique<HelpDialog>(m_collectionFile);
    }
}

Help::~Help() = default;

Help* Help::hlp() {
    return s_instance.data();
}

Help* Help::shared() {
    if (!s_instance)
        s_instance = this;
    return s_instance.data();
}

HelpDialog* Help::dialog() {
    Help* one = shared();
    if (!one->m_dialog)
        one->m_dialog = std::make_unique<HelpDialog>(one->m_collectionFile);
    return one->m_dialog.get();
}

QString Help::prefix() const {
    return s_instance ? s_instance->m_prefix : m_prefix;
}

QString Help::collectionFile() const {
    return s_instance ? s_instance->m_collectionFile : m_collectionFile;
}

void Help::showHelp(const QString& page, bool maximized) {
    HelpDialog* window = dialog();
    QString target = page.isEmpty() ? QStringLiteral("index.html") : page;
    // In the program's language where the manual has the page in its language folder: with German
    // the start page is de/index.html (the per-window pages are German in any case).
    const QString folder = HLP_LANG_DST + QLatin1Char('/');
    if (QLocale().name().left(2) == HLP_LANG_DST && !target.startsWith(folder)) {
        QUrl file(shared()->m_prefix + folder + target);
        file.setFragment(QString());
        if (HelpSchemeReply(file, *window->helpEngine()).found())
            target.prepend(folder);
    }
    window->showPage(QUrl(shared()->m_prefix + target), maximized);
}

void Help::close() {
    if (Help* one = s_instance.data(); one && one->m_dialog)
        one->m_dialog->close();
}

bool Help::isVisible() const {
    const Help* one = s_instance.data();
    return one && one->m_dialog && one->m_dialog->isVisible();
}

} // namespace kyt
