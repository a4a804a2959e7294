#include "programupdate.h"

#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "mapdrive.h"
#include "startup/startupdialog.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace kyt {

namespace {

constexpr qint64 BLOCK_SIZE = 8192;
const QByteArray USER_AGENT = QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1; Win64; x64)");

struct MainWindowTexts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// Fills the placeholders {0}, {1}, ... of a translated text in one pass (a value that
// itself contains "{1}" stays as it is).
QString fill(const QString& text, const QStringList& values) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d)\\}"));
    QString out;
    int last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int index = m.captured(1).toInt();
        out += text.mid(last, m.capturedStart() - last);
        out += index < values.size() ? values.at(index) : m.captured();
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}

// The file name a download is saved under: the last component of the address's path, or
// "downloaded.file" when that is empty or would lead out of the destination folder.
QString targetFileName(const QUrl& url) {
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QStringLiteral("downloaded.file");
    return name;
}

} // namespace

ProgramUpdate::ProgramUpdate(ComponentHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host) {
    m_chooseFolder = [](QWidget* parentWidget, const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(parentWidget, caption, start, QFileDialog::ShowDirsOnly);
    };
}

ProgramUpdate::~ProgramUpdate() {
    // The private download folder goes when nothing in it is still needed.
    if (m_tempDir && QDir(m_tempDir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir().rmdir(m_tempDir->path());
}

QString ProgramUpdate::versionFileUrl() {
    return UPDATER_URL() + QStringLiteral("/version.ini");
}

QString ProgramUpdate::temporaryFolder() {
    // The temporary folder is shared with every other user of the machine: downloads go into
    // a folder of our own (mode 0700) so that nobody can plant or swap the files we read or run.
    if (!m_tempDir) {
        m_tempDir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/veskcrateforge-XXXXXX"));
        m_tempDir->setAutoRemove(false); // a pending updater must outlive this object
        if (!m_tempDir->isValid()) {
            logger().warning(QStringLiteral("Temporary download folder could not be created: ") +
                             m_tempDir->errorString());
            m_tempDir.reset();
            return QString();
        }
    }
    return m_tempDir->path();
}

void ProgramUpdate::status(const QString& text) {
    if (BaseController* c = m_host ? m_host->controller() : nullptr)
        c->msgbox(text, MsgEnum::MS_STAT);
}

int ProgramUpdate::compare_versions(const QString& a, const QString& b) {
    return Helper::compare_versions(a, b);
}

std::optional<QString> ProgramUpdate::download_file(const QString& url, const QString& folder) {
    logger().debug(QStringLiteral("Trying to download file: ") + url);
    if (m_busy) {
        // The window keeps painting while a download runs; a second one must wait for it.
        logger().warning(QStringLiteral("Another download is running: ") + url);
        return std::nullopt;
    }
    const QUrl address(url);

    // Created with the first download: its construction loads the network bearer plug-ins,
    // which the start of the workbench does not need.
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this);
    if (cfg().useproxy() == QLatin1String("True")) {
        logger().info(QStringLiteral("Install HTTP/HTTPS proxy handler..."));
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, cfg().proxy_server(), cfg().proxy_port().toUShort(),
                            cfg().proxy_user(), cfg().proxy_pass());
        m_nam->setProxy(proxy);
    } else {
        logger().info(QStringLiteral("Using direct HTTP/HTTPS connect..."));
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    // A fresh connection per download: a changed proxy setting takes effect at once.
    m_nam->clearConnectionCache();

    QString destFolder = folder;
    if (destFolder.isEmpty())
        destFolder = temporaryFolder();
    const QString target = QDir(destFolder).absoluteFilePath(targetFileName(address));

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, USER_AGENT);
    // The bytes as the server holds them: no transparent decompression, and Content-Length
    // counts what is written.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // Redirects are followed, but never from HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    m_busy = true;
    QNetworkReply* reply = m_nam->get(request);
    QSaveFile file(target);
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    bool bodyStarted = false, writeFailed = false, stalled = false;
    qint64 expected = -1, received = 0;
    QString expectedText;

    const auto httpStatus = [reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // Headers of the final answer are there: open the file and announce the download.
    const auto beginBody = [&] {
        bodyStarted = true;
        const QList<QByteArray> lengths = [reply] {
            QList<QByteArray> values;
            for (const auto& pair : reply->rawHeaderPairs())
                if (pair.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    values << pair.second;
            return values;
        }();
        bool ok = false;
        if (!lengths.isEmpty()) {
            const qint64 length = lengths.first().trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                expected = length;
        }
        expectedText = expected >= 0 ? QString::number(expected) : MainWindowTexts::tr("unknown");
        status(fill(MainWindowTexts::tr("Downloading: {0} Bytes: {1}"), {url, expectedText}));
        if (!file.open(QIODevice::WriteOnly)) {
            writeFailed = true;
            logger().warning(QStringLiteral("Download file could not be written: ") + target +
                             QStringLiteral(": ") + file.errorString());
            reply->abort();
            return;
        }
        m_downloadInProgress = true;
    };
    const auto writeBlock = [&](const QByteArray& block) {
        if (file.write(block) != block.size()) {
            writeFailed = true;
            logger().warning(QStringLiteral("Download file could not be written: ") + target +
                             QStringLiteral(": ") + file.errorString());
            reply->abort();
            return;
        }
        received += block.size();
        if (expected > 0)
            emit progressChanged(double(block.size()) * 100.0 / double(expected));
        status(fill(MainWindowTexts::tr("Downloading: {0} - Bytes: {1} of {2}"),
                    {url, QString::number(received), expectedText}));
    };
    // Reads whole blocks while they are there; the rest of the body once it has ended.
    const auto drain = [&](bool atEnd) {
        if (writeFailed)
            return;
        const int code = httpStatus();
        if (code >= 300 || reply->error() != QNetworkReply::NoError)
            return; // an error page or a redirect answer: its body is not the file
        if (!bodyStarted)
            beginBody();
        while (!writeFailed &&
               (reply->bytesAvailable() >= BLOCK_SIZE || (atEnd && reply->bytesAvailable() > 0))) {
            const QByteArray block = reply->read(BLOCK_SIZE);
            if (block.isEmpty())
                break; // an aborted reply still counts its buffer but gives nothing
            writeBlock(block);
        }
    };

    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (m_stallTimeout > 0)
            stall.start(m_stallTimeout * 1000);
        drain(false);
    });
    // The no-data timer ends with the body: the loop may return much later (a question box
    // opened meanwhile runs its own loop on top of this one), and a complete body is kept.
    connect(reply, &QNetworkReply::finished, &loop, [&] {
        stall.stop();
        loop.quit();
    });
    connect(&stall, &QTimer::timeout, &loop, [&] {
        if (reply->isFinished())
            return;
        stalled = true;
        reply->abort();
    });
    if (m_stallTimeout > 0)
        stall.start(m_stallTimeout * 1000);
    // The window keeps painting but takes no input meanwhile, as while a server job runs; a
    // request to close it still arrives (and is refused while the body is received).
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stall.stop();

    std::optional<QString> result;
    const int code = httpStatus();
    const QNetworkReply::NetworkError error = reply->error();
    if (!writeFailed && !stalled && error == QNetworkReply::NoError && code < 300) {
        drain(true);
        if (!bodyStarted && !writeFailed)
            beginBody(); // an empty body still gives an (empty) file
        if (!writeFailed && file.commit())
            result = target;
        else if (!writeFailed)
            logger().warning(QStringLiteral("Download file could not be written: ") + target +
                             QStringLiteral(": ") + file.errorString());
    } else if (code >= 400) {
        logger().warning(QStringLiteral("Error while opening HTTP connection: ") + QString::number(code) +
                         QLatin1Char(' ') +
                         reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        status(MainWindowTexts::tr("Error while opening HTTPS connection..."));
    } else if (!bodyStarted && !writeFailed) {
        logger().warning(QStringLiteral("Error while opening download URL: ") +
                         (stalled ? QStringLiteral("no answer from the server") : reply->errorString()));
        status(MainWindowTexts::tr("Error while opening update URL..."));
    } else if (!writeFailed) {
        // The transfer broke off in the middle of the body.
        logger().warning(QStringLiteral("Download interrupted: ") +
                         (stalled ? QStringLiteral("no data from the server") : reply->errorString()));
        status(fill(MainWindowTexts::tr("Download interrupted: {0}"), {url}));
    }
    if (!result)
        file.cancelWriting(); // no half-written file is left behind
    m_downloadInProgress = false;
    m_busy = false;
    reply->deleteLater();
    return result;
}

QString ProgramUpdate::downloadStartFolder() const {
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        return QDir(profile).filePath(QStringLiteral("Desktop"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

void ProgramUpdate::update_check() {
    BaseController* c = m_host->controller();
    if (c->args().noupdate) {
        logger().info(QStringLiteral("Update check disabled via command line"));
        return;
    }
    logger().debug(QStringLiteral("Downloading version.ini"));
    status(MainWindowTexts::tr("Update check in progress..."));
    const std::optional<QString> versionFile = download_file(versionFileUrl());
    if (!versionFile)
        return;

    QString version, download;
    bool loaded = false;
    {
        QFile f(*versionFile);
        if (f.open(QIODevice::ReadOnly)) {
            try {
                for (const auto& section : ConfigHandler::parseIni(QString::fromUtf8(f.readAll()))) {
                    if (section.first.compare(QLatin1String("Version"), Qt::CaseInsensitive) != 0)
                        continue;
                    for (const auto& [key, value] : section.second) {
                        if (key.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
                            version = value.trimmed();
                        else if (key.compare(QLatin1String("download"), Qt::CaseInsensitive) == 0)
                            download = value.trimmed();
                    }
                }
                loaded = !version.isEmpty() && !download.isEmpty();
            } catch (const std::exception&) {
                loaded = false;
            }
        }
        f.close();
        QFile::remove(*versionFile); // read once; nothing else uses it
    }
    if (!loaded) {
        logger().warning(QStringLiteral("version.ini file could not be loaded."));
        emit processingEnded(false);
        return;
    }
    logger().info(QStringLiteral("version.ini file successfully loaded."));

    if (compare_versions(version, PROGRAM_VERSION) <= 0) {
        emit processingEnded(false);
        status(MainWindowTexts::tr("No new program version available!"));
        return;
    }
    status(MainWindowTexts::tr("New program version available! Update possible!"));
    logger().info(QStringLiteral("New program version available! Update possible!"));
    logger().info(QStringLiteral("Current program version is: ") + PROGRAM_VERSION);
    logger().info(QStringLiteral("version.ini file contains version: ") + version);

    QWidget* dialogParent = m_host->startup();
    if (!dialogParent)
        dialogParent = m_host->mainWindow();
    const MsgAnswer answer =
        c->msgbox(MainWindowTexts::tr("New program version available:") + QLatin1Char(' ') + version +
                      QStringLiteral("\n\n") +
                      MainWindowTexts::tr("Do you want to download and install the new version?"),
                  MsgEnum::MS_QUEST_YESNO, dialogParent);
    if (!answer.yes) {
        emit processingEnded(true);
        logger().info(QStringLiteral("Program update canceled."));
        return;
    }
    const QString folder =
        m_chooseFolder(dialogParent, MainWindowTexts::tr("Choose download directory"), downloadStartFolder());
    const std::optional<QString> updater = download_file(download, folder);
    emit processingEnded(false);
    if (!updater) {
        logger().warning(
            QStringLiteral("Updater executable could not be retrieved or has been canceled manually."));
        return;
    }
    logger().info(QStringLiteral("Updater executable retrieved successfully."));
    QString shown = *updater;
    shown.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (platform().name() != QLatin1String("win32")) {
        // Downloaded code is never run here: the user installs it himself.
        shown = QDir::toNativeSeparators(*updater);
        status(MainWindowTexts::tr("File successfully saved to:") + QLatin1Char(' ') + shown);
        const QString how =
            updater->endsWith(QLatin1String(".deb"), Qt::CaseInsensitive)
                ? MainWindowTexts::tr("Install it with your package manager, for example:") +
                      QStringLiteral("\n    sudo apt install ") + QFileInfo(*updater).absoluteFilePath()
                : MainWindowTexts::tr(
                      "Install the new version from this file with the tools of your system.");
        c->msgbox(MainWindowTexts::tr("File successfully saved to:") + QLatin1Char('\n') + shown +
                      QStringLiteral("\n\n") + how,
                  MsgEnum::MS_ALWAYS);
        return;
    }
    status(MainWindowTexts::tr("File successfully saved to:") + QLatin1Char(' ') + shown);
    c->msgbox(MainWindowTexts::tr("File successfully saved to:") + QLatin1Char('\n') + shown +
                  QStringLiteral("\n\n") +
                  MainWindowTexts::tr("Quit application to start the update process."),
              MsgEnum::MS_ALWAYS);
    m_runUpdater = QString(*updater).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool ProgramUpdate::start_pending_updater() {
    if (m_runUpdater.isEmpty())
        return false;
    QString error;
    if (!platform().verifySignature(m_runUpdater, &error)) {
        logger().error(QStringLiteral("Updater not started, its code signature could not be verified: ") +
                       m_runUpdater + QStringLiteral(" (") + error + QLatin1Char(')'));
        return false;
    }
    logger().info(QStringLiteral("Running product updater: ") + m_runUpdater);
    if (!platform().startDetached(m_runUpdater, &error)) {
        logger().error(QStringLiteral("Updater could not be started: ") + error);
        return false;
    }
    return true;
}

} // namespace kyt
