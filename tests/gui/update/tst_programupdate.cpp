// Downloads and the program update check against HTTP servers and a proxy on loopback.
// The servers run in this thread: a download waits in an event loop of its own, which
// serves them.
#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "logwindow.h"
#include "mapdrive.h"
#include "standinhost.h"
#include "testsupport.h"
#include "update/programupdate.h"

#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace kyt;
using kyt::test::StandInHost;

namespace {

// One answer of the test server.
struct Route {
    // HTTP status code for the status line; the reason phrase written after it is always the word
    // Status, whatever the code.
    int status = 200;
    QByteArray body;
    // When false no Content-Length header is sent, so the client can only find the end of the body
    // when the server closes the connection.
    bool withLength = true;
    QByteArray location;   // Location header (redirects)
    int sendOnly = -1;     // send only this many body bytes, then close (a broken transfer)
    // The socket is then parked in HttpServer::open, where a test can write the rest later or
    // leave it silent until the server is destroyed.
    bool stayOpen = false; // with sendOnly: keep the connection open and silent (a stalled server)
};

// Builds a Route from the fields most tests vary; sendOnly and stayOpen keep their defaults and
// are set on the returned copy where a test needs them.
Route route(int status, const QByteArray& body, bool withLength = true, const QByteArray& location = {}) {
    Route r;
    r.status = status;
    r.body = body;
    r.withLength = withLength;
    r.location = location;
    return r;
}

// What the server parsed from one request head, kept in HttpServer::seen so tests can count
// requests and read headers such as user-agent or proxy-authorization.
struct SeenRequest {
    QByteArray method, target;
    QMap<QByteArray, QByteArray> headers; // lower-case names
};

// A small HTTP/1.1 server: one request per connection, answered from a route table.
class HttpServer : public QTcpServer {
public:
    // Port 0 lets the system pick a free loopback port, which base() reads back through
    // serverPort(). QVERIFY in a constructor records a failed listen and returns from it early.
    HttpServer() { QVERIFY(listen(QHostAddress::LocalHost, 0)); }
    // Not virtual: HttpsServer hides it with an https variant, so callers must call base() on the
    // derived type to get that scheme.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // Keyed by the encoded URL path without the query; a path with no entry is answered 404 with
    // the body not here.
    QMap<QByteArray, Route> routes;
    QList<SeenRequest> seen;
    // The sockets are children of the server, so destroying the server closes and frees them.
    QList<QTcpSocket*> open; // stalled connections, closed at the end

protected:
    // Turns the descriptor into a socket; HttpsServer overrides it to hand back a TLS socket, and
    // everything after works through the plain QTcpSocket interface.
    virtual QTcpSocket* accept(qintptr handle) {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        return socket;
    }
    // Each connection gets its own buffer, shared with the readyRead handler, so a request head
    // split across several reads is joined before parsing.
    void incomingConnection(qintptr handle) override {
        QTcpSocket* socket = accept(handle);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            int end;
            // Loops because one read can hold more than one head, as with a retry on the same
            // connection after a 407; any body bytes would be taken as the start of the next head.
            while ((end = buffer->indexOf("\r\n\r\n")) >= 0) { // requests without a body
                // The head keeps its blank line; parse() cuts it off again before splitting.
                const QByteArray head = buffer->left(end + 4);
                buffer->remove(0, end + 4);
                answer(socket, parse(head));
            }
        });
    }
    // Splits on LF only, so each line still ends in CR; trimmed() removes it from the request line
    // and from header names and values. Lines without a colon, or starting with one, are skipped.
    static SeenRequest parse(const QByteArray& head) {
        SeenRequest r;
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        // For example GET /files/app.exe HTTP/1.1 gives method GET and target /files/app.exe; a
        // request sent to a proxy carries the absolute URL as target instead.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        // Starts at 1 to skip the request line; a repeated header name keeps only its last value,
        // since QMap::insert replaces.
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return r;
    }
    // Virtual so AuthProxy can forward instead of answering from the table. Every request is
    // recorded before the lookup, including ones that end in 404.
    virtual void answer(QTcpSocket* socket, const SeenRequest& request) {
        seen << request;
        // Reduces the raw target to its path, so an absolute proxy-style target and a plain path
        // look up the same route.
        const QByteArray path = QUrl::fromEncoded(request.target).path(QUrl::FullyEncoded).toUtf8();
        const Route found = routes.value(path, route(404, "not here"));
        const Route& r = found;
        // Connection: close ends the connection after each answer, which is why one request per
        // connection is enough.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Status\r\nConnection: close\r\n";
        if (r.withLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        if (!r.location.isEmpty())
            head += "Location: " + r.location + "\r\n";
        socket->write(head + "\r\n");
        // For sendOnly 20000 of a 50000-byte body the Content-Length still says 50000, so the
        // client sees the transfer end early.
        socket->write(r.sendOnly >= 0 ? r.body.left(r.sendOnly) : r.body);
        // A parked socket gets no disconnect, so the client keeps waiting for data that does not
        // come.
        if (r.stayOpen) {
            open << socket;
            return;
        }
        // disconnectFromHost waits until the written bytes have gone out before closing.
        socket->disconnectFromHost();
    }
};

// The same server speaking TLS with the given certificate.
class HttpsServer : public HttpServer {
public:
    // Keeps certificate and key for every accepted connection; the base constructor has already
    // started listening.
    HttpsServer(const QSslCertificate& certificate, const QSslKey& key)
        : m_certificate(certificate)
        , m_key(key) {}
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

protected:
    // Returns a QSslSocket through the QTcpSocket pointer, so the readyRead handler in
    // incomingConnection sees only decrypted bytes; the server side of the handshake starts at
    // once, before any request is read.
    QTcpSocket* accept(qintptr handle) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
        return socket;
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A forwarding HTTP proxy that insists on Basic authentication. Every host name is taken to
// be the loopback origin, so an address that resolves nowhere proves the proxy was used.
class AuthProxy : public HttpServer {
public:
    // The user:password pair the client must send; the expected header value is Basic plus its
    // Base64 form, matching the proxy user and password the test configures.
    QByteArray credentials = "proxyuser:Pr0xy-Secret";
    // Port of the origin HttpServer; the test sets it before the download so every forwarded
    // request lands there.
    quint16 originPort = 0;
    // Counts requests answered 407; the wrong-password test expects at least one.
    int refused = 0;

protected:
    // Records every request, refused ones included, then either answers 407 or opens a new
    // connection to the origin and relays its answer byte for byte.
    void answer(QTcpSocket* client, const SeenRequest& request) override {
        seen << request;
        // Header names were lower-cased by parse(); a missing header yields an empty value and is
        // refused like a wrong one.
        if (request.headers.value("proxy-authorization") != "Basic " + credentials.toBase64()) {
            ++refused;
            client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                          "realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
            return; // keep-alive: the client retries with credentials on this connection
        }
        const QUrl url = QUrl::fromEncoded(request.target);
        // Parented to the client socket, so the upstream connection is deleted together with the
        // client connection.
        auto* upstream = new QTcpSocket(client);
        // The forwarded request is rebuilt from method, path, host and user-agent only, so the
        // origin can check that the user-agent came through while proxy-authorization does not.
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, url, request] {
            upstream->write(request.method + ' ' + url.path(QUrl::FullyEncoded).toUtf8() +
                            " HTTP/1.1\r\nHost: " + url.host().toUtf8() + "\r\nUser-Agent: " +
                            request.headers.value("user-agent") + "\r\nConnection: close\r\n\r\n");
        });
        // The client is the context object, so the relay stops once the client socket is gone.
        connect(upstream, &QTcpSocket::readyRead, client,
                [upstream, client] { client->write(upstream->readAll()); });
        // The origin closes after its answer, and that closes the client side too, which also ends
        // a body sent without Content-Length.
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        // Always loopback, whatever host the URL names, so a name under the reserved .invalid
        // domain still reaches the origin.
        upstream->connectToHost(QHostAddress::LocalHost, originPort);
    }
};

// Collects every log record in memory; init() installs it as the only destination so tests can
// look for exact messages at a level.
class MemoryLog : public LogDestination {
public:
    void emitRecord(const LogRecord& record) override { records << record; }
    // Needs both the level and the whole message to match; tests that only know a prefix scan
    // records themselves.
    bool has(int level, const QString& text) const {
        for (const LogRecord& r : records)
            if (r.level == level && r.message == text)
                return true;
        return false;
    }
    // All messages one per line, used as failure text and to check that the proxy password never
    // appears in the log.
    QString all() const {
        QString t;
        for (const LogRecord& r : records)
            t += r.message + QLatin1Char('\n');
        return t;
    }
    QList<LogRecord> records;
};

// A platform whose signature check and program start are recorded, never real.
class RecordingPlatform : public Platform {
public:
    // False by default, so verifySignature fails and writes not signed into error when a pointer
    // is given.
    bool signatureValid = false;
    // Paths in call order: verified gets every signature check, started only programs that were
    // launched.
    QStringList verified, started;
    bool verifySignature(const QString& path, QString* error) const override {
        const_cast<RecordingPlatform*>(this)->verified << path;
        if (!signatureValid && error)
            *error = QStringLiteral("not signed");
        return signatureValid;
    }
    // Starts nothing: it records the program and reports success, so a test sees whether the
    // update code got as far as starting it.
    bool startDetached(const QString& program, QString*) override {
        started << program;
        return true;
    }
};

// A deterministic payload cycling a to z, e.g. bytes(28) ends in ab, so saved content can be
// compared byte for byte and a shifted or cut body shows up.
QByteArray bytes(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

// Yields the text <missing> when the file cannot be opened, so a comparison fails with a readable
// value instead of an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestProgramUpdate : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    // Pointed at the test server's base URL in init(); tests change its update server and proxy
    // settings to steer the code under test.
    std::unique_ptr<ConfigHandler> config;
    // messages holds type and text of everything shown to the user; tests queue replies to
    // questions in answers.
    std::unique_ptr<StandInHost> host;
    // The object under test; destroying it removes its emptied private temporary folder.
    std::unique_ptr<ProgramUpdate> update;
    std::unique_ptr<HttpServer> server;
    std::shared_ptr<MemoryLog> log;
    // A fresh, empty target folder per test; the failure tests check that it stays empty.
    std::unique_ptr<QTemporaryDir> destDir;

    // Only MS_STAT texts, in the order shown; tests compare the first and last to see how a
    // download began and ended.
    QStringList statusTexts() const {
        QStringList t;
        for (const auto& [type, text] : host->messages)
            if (type == MsgEnum::MS_STAT)
                t << text;
        return t;
    }
    void serveVersion(const QString& version, const QByteArray& download = "/files/Setup-9.exe") {
        server->routes["/veskcrateforge/veskCrateforge/version.ini"] =
            route(200, "[Version]\nVersion = " + version.toUtf8() +
                           "\ndownload = " + server->base().toUtf8() + download + "\n");
    }

private slots:
    // Order matters: the shared config state is reset before the new ConfigHandler is made, and
    // the server listens before its base URL is stored as the update server.
    void init() {
        home = std::make_unique<test::TempHome>();
        destDir = std::make_unique<QTemporaryDir>();
        ConfigHandler::resetShared();
        config = std::make_unique<ConfigHandler>(home->configIni());
        server = std::make_unique<HttpServer>();
        config->set_update_server(server->base());
        host = std::make_unique<StandInHost>();
        update = std::make_unique<ProgramUpdate>(host.get());
        log = std::make_shared<MemoryLog>();
        // Removes destinations left from before, so this test's records are the only ones in log.
        Logger::clearDestinations();
        Logger::addDestination(log);
    }
    // Detaches the log first, destroys update before the host it was built with, and clears the
    // platform so a RecordingPlatform on a test's stack is not left installed.
    void cleanup() {
        Logger::clearDestinations();
        update.reset();
        host.reset();
        server.reset();
        config.reset();
        ConfigHandler::resetShared();
        home.reset();
        setPlatform(nullptr);
    }

    void updaterUrlFromSetting() {
        config->set_update_server(QString());
        QCOMPARE(UPDATER_URL(),
                 QStringLiteral("https://updates.crateforge.vesk.example/veskcrateforge/veskCrateforge"));
        config->set_update_server(QStringLiteral("mirror.example.org"));
        QCOMPARE(ProgramUpdate::versionFileUrl(),
                 QStringLiteral("https://mirror.example.org/veskcrateforge/veskCrateforge/version.ini"));
        config->set_update_server(QStringLiteral("http://127.0.0.1:8080/"));
        QCOMPARE(UPDATER_URL(), QStringLiteral("http://127.0.0.1:8080/veskcrateforge/veskCrateforge"));
    }

    // Each row gives the expected sign of compare_versions(a, b); versionRule also checks that the
    // swapped order gives the negated value.
    void versionRule_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "8.5.0"
                               << "8.5.0" << 0;
        QTest::newRow("patch") << "8.5.0"
                               << "8.5.1" << -1;
        // Parts compare as numbers, 10 against 9, not as text, where 1 would sort before 9.
        QTest::newRow("numbers, not texts") << "8.10"
                                            << "8.9" << 1;
        QTest::newRow("longer is newer") << "8.5.0.1"
                                         << "8.5.0" << 1;
        QTest::newRow("letters") << "8.5b"
                                 << "8.5a" << 1;
        // At the same place a numeric part ranks above a lettered one: 0 above beta.
        QTest::newRow("release above its pre-release") << "8.5.0"
                                                       << "8.5.beta" << 1;
        // Blanks around are ignored and the first part decides: 9 above 8.
        QTest::newRow("blanks around") << " 9.0 "
                                       << "8.99.99" << 1;
    }
    void versionRule() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(ProgramUpdate::compare_versions(a, b), expected);
        QCOMPARE(ProgramUpdate::compare_versions(b, a), -expected);
    }

    // Saved file, its name, the progress increments and what the request carried.
    void download_data() {
        // increments is the number of progressChanged signals expected; whenever there is at least
        // one, their values must add up to 100.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("increments");
        // With 8192-byte blocks, 24676 bytes are three full blocks and a rest of 100, so four
        // increments.
        QTest::newRow("three blocks and a rest")
            << QByteArray("/files/tool.exe") << 3 * 8192 + 100 << true << "tool.exe" << 4;
        QTest::newRow("exactly one block") << QByteArray("/files/one.bin") << 8192 << true << "one.bin" << 1;
        // Without Content-Length no percentage can be worked out, so no progress is expected at
        // all.
        QTest::newRow("no Content-Length")
            << QByteArray("/files/nolength.bin") << 20000 << false << "nolength.bin" << 0;
        // A path with no file name part is saved as downloaded.file.
        QTest::newRow("path ends with a slash")
            << QByteArray("/files/") << 10 << true << "downloaded.file" << 1;
        // An empty body yields an empty file and no progress.
        QTest::newRow("empty body") << QByteArray("/files/empty.txt") << 0 << true << "empty.txt" << 0;
    }
    void download() {
        QFETCH(QByteArray, path);
        QFETCH(int, size);
        QFETCH(bool, withLength);
        QFETCH(QString, fileName);
        QFETCH(int, increments);
        const QByteArray body = bytes(size);
        server->routes[path] = route(200, body, withLength);
        // A stale file of that name is replaced.
        QFile stale(destDir->filePath(fileName));
        // The old text is longer than the 10-byte body, so leftover bytes would show if the file
        // were not truncated.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old content that is longer than some bodies");
        stale.close();
        // Spy and lambda are connected before the call; the download runs its own event loop, so
        // every signal during it reaches them.
        QSignalSpy progress(update.get(), &ProgramUpdate::progressChanged);
        bool inProgressSeen = false;
        // Samples the in-progress flag while progress is reported; it must be set then and cleared
        // once download_file returns.
        connect(update.get(), &ProgramUpdate::progressChanged, this,
                [&] { inProgressSeen = update->_download_in_progress(); });

        // An empty optional means failure; otherwise it holds the path inside the given folder.
        const auto saved = update->download_file(server->base() + QString::fromUtf8(path), destDir->path());
        QVERIFY(saved);
        QCOMPARE(*saved, destDir->filePath(fileName));
        QCOMPARE(readAll(*saved), body);
        QVERIFY(!update->_download_in_progress());
        QCOMPARE(progress.size(), increments);
        // Each signal carries an increment in percent, not a running total, so over a sized
        // download they sum to 100 within rounding.
        double sum = 0;
        for (const auto& args : progress)
            sum += args.at(0).toDouble();
        if (increments)
            QVERIFY(qAbs(sum - 100.0) < 1e-6);
        if (increments)
            QVERIFY(inProgressSeen);
        // Exactly one request: no retry and nothing sent before it.
        QCOMPARE(server->seen.size(), 1);
        QCOMPARE(server->seen.first().headers.value("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 6.1; Win64; x64)"));
        const QStringList texts = statusTexts();
        QVERIFY2(!texts.isEmpty(), "no status texts");
        // The first status names the URL and the announced size, or unknown without
        // Content-Length; the last gives bytes received of that total, e.g. Bytes: 20000 of
        // unknown.
        QCOMPARE(texts.first(), QStringLiteral("Downloading: %1 Bytes: %2")
                                    .arg(server->base() + QString::fromUtf8(path),
                                         withLength ? QString::number(size) : QStringLiteral("unknown")));
        if (size > 0)
            QCOMPARE(texts.last(), QStringLiteral("Downloading: %1 - Bytes: %2 of %3")
                                       .arg(server->base() + QString::fromUtf8(path), QString::number(size),
                                            withLength ? QString::number(size) : QStringLiteral("unknown")));
        QVERIFY(log->has(LOG_DEBUG, QStringLiteral("Trying to download file: ") + server->base() +
                                        QString::fromUtf8(path)));
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Using direct HTTP/HTTPS connect...")));
    }

    // Without a target folder the file goes into a prefixed folder under the system temp path that
    // only its owner can read and write.
    void downloadIntoPrivateTemporaryFolder() {
        server->routes["/version.ini"] = route(200, "x");
        const auto saved = update->download_file(server->base() + QStringLiteral("/version.ini"));
        QVERIFY(saved);
        const QFileInfo info(*saved);
        QCOMPARE(info.fileName(), QStringLiteral("version.ini"));
        QVERIFY(info.absolutePath().startsWith(QDir::tempPath() + QStringLiteral("/veskcrateforge-")));
        // Read and write bits for group and others must all be clear.
        QCOMPARE(QFileInfo(info.absolutePath()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        // Removed so the folder is empty when update is destroyed.
        QFile::remove(*saved);
        const QString folder = info.absolutePath();
        update.reset(); // the emptied folder goes with it
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A 302 with an absolute Location is followed, so two requests reach the server while the
    // saved name still comes from the first URL.
    void redirectIsFollowed() {
        server->routes["/old/app.exe"] =
            route(302, {}, true, (server->base() + QStringLiteral("/new/app-9.exe")).toUtf8());
        server->routes["/new/app-9.exe"] = route(200, "EXE");
        const auto saved =
            update->download_file(server->base() + QStringLiteral("/old/app.exe"), destDir->path());
        QVERIFY(saved);
        QCOMPARE(QFileInfo(*saved).fileName(),
                 QStringLiteral("app.exe")); // named after the address asked for
        QCOMPARE(readAll(*saved), QByteArray("EXE"));
        QCOMPARE(server->seen.size(), 2);
    }

    // HTTP error statuses against addresses that cannot be opened at all, and transfers that
    // break off: the caller gets nothing, no file is left, quitting is possible again.
    void failures_data() {
        // logStart is matched as the prefix of a warning record; statusText may contain {url},
        // replaced with the full address before comparing.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("logStart");
        // An error status gets the same fixed status text for either scheme, while the log carries
        // the code, e.g. 404.
        QTest::newRow("404") << "/missing.exe"
                             << "Error while opening HTTPS connection..."
                             << "Error while opening HTTP connection: 404";
        QTest::newRow("500") << "/broken.exe"
                             << "Error while opening HTTPS connection..."
                             << "Error while opening HTTP connection: 500";
        // A port from test::closedPort() gets the update-URL wording, unlike an answer with an
        // error status.
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/app.exe").arg(test::closedPort())
            << "Error while opening update URL..."
            << "Error while opening download URL: ";
        // The reserved .invalid domain never resolves, so this fails at name lookup.
        QTest::newRow("name does not resolve") << "http://updates.invalid/app.exe"
                                               << "Error while opening update URL..."
                                               << "Error while opening download URL: ";
        // Content-Length announces 50000 but 20000 bytes come before the close; the partial file
        // must not remain.
        QTest::newRow("body shorter than announced") << "/short.exe"
                                                     << "Download interrupted: {url}"
                                                     << "Download interrupted: ";
    }
    // The 500 and short routes are set for every row; rows given as a bare path are completed with
    // the server base, absolute rows go where they name.
    void failures() {
        QFETCH(QString, url);
        QFETCH(QString, statusText);
        QFETCH(QString, logStart);
        server->routes["/broken.exe"] = route(500, "oops");
        Route shortBody = route(200, bytes(50000));
        shortBody.sendOnly = 20000;
        server->routes["/short.exe"] = shortBody;
        if (url.startsWith(QLatin1Char('/')))
            url.prepend(server->base());
        const auto saved = update->download_file(url, destDir->path());
        QVERIFY(!saved);
        QVERIFY(!update->_download_in_progress());
        QCOMPARE(statusTexts().last(), QString(statusText).replace(QStringLiteral("{url}"), url));
        bool logged = false;
        for (const LogRecord& r : log->records)
            logged |= r.level == LOG_WARNING && r.message.startsWith(logStart);
        QVERIFY2(logged, qPrintable(log->all()));
        // Hidden files are listed too, so a partial file under a dot name would also fail the
        // check.
        QCOMPARE(QDir(destDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The target is a folder that does not exist inside destDir; the download must fail and clear
    // the in-progress flag.
    void destinationNotWritable() {
        server->routes["/app.exe"] = route(200, "EXE");
        const auto saved = update->download_file(server->base() + QStringLiteral("/app.exe"),
                                                 destDir->filePath(QStringLiteral("no/such")));
        QVERIFY(!saved);
        QVERIFY(!update->_download_in_progress());
    }

    // 9000 of 30000 bytes are sent and the socket then stays open and silent; with the stall
    // timeout set to 1 the download has to give up.
    void stalledServerIsGivenUp() {
        Route stall = route(200, bytes(30000));
        stall.sendOnly = 9000;
        stall.stayOpen = true;
        server->routes["/stall.exe"] = stall;
        update->set_stall_timeout(1);
        bool inProgressSeen = false;
        connect(update.get(), &ProgramUpdate::progressChanged, this,
                [&] { inProgressSeen = update->_download_in_progress(); });
        const auto saved =
            update->download_file(server->base() + QStringLiteral("/stall.exe"), destDir->path());
        QVERIFY(!saved);
        // Progress was reported for the first part, so the download had begun before it was
        // dropped.
        QVERIFY(inProgressSeen);
        QVERIFY(!update->_download_in_progress());
        QCOMPARE(QDir(destDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void bodyCompletedBehindAQuestionIsKept() {
        // The quit notice (a modal box) runs its own event loop on top of the download's; the
        // body completes meanwhile, and the box stays open longer than the no-data timeout.
        const QByteArray body = bytes(100000);
        // 20000 of 100000 bytes go first, and the socket is parked in server->open, where the
        // nested loop takes it to send the other 80000.
        Route late = route(200, body);
        late.sendOnly = 20000;
        late.stayOpen = true;
        server->routes["/late.exe"] = late;
        update->set_stall_timeout(1);
        // Progress fires again while the nested loop runs; only the first signal may open the box.
        bool nested = false;
        connect(update.get(), &ProgramUpdate::progressChanged, this, [&] {
            if (nested)
                return;
            nested = true;
            // Like the close request, the box opens from the download's own event loop; the
            // rest of the body arrives while it shows, and it stays longer than the timeout.
            QTimer::singleShot(0, this, [&] {
                // Stands in for a modal box's loop: it runs 2500 ms, and after 50 ms the rest of
                // the body is written and the connection closed.
                QEventLoop box;
                QTimer::singleShot(50, &box, [&] {
                    // The only parked socket is the one serving this download.
                    QTcpSocket* socket = server->open.takeLast();
                    socket->write(body.mid(20000));
                    socket->disconnectFromHost();
                });
                QTimer::singleShot(2500, &box, &QEventLoop::quit);
                box.exec();
            });
        });
        const auto saved =
            update->download_file(server->base() + QStringLiteral("/late.exe"), destDir->path());
        // The file must be complete although the box stayed open longer than the stall timeout.
        QVERIFY(nested);
        QVERIFY(saved);
        QFile file(*saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    // Only the password varies; user, host and port stay the same.
    void throughAuthenticatingProxy_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("right password") << "Pr0xy-Secret" << true;
        QTest::newRow("wrong password") << "wrong" << false;
    }
    // The settings are strings, useproxy as True; the URL's host resolves nowhere, so only
    // forwarding through the proxy to the origin can fetch it.
    void throughAuthenticatingProxy() {
        QFETCH(QString, password);
        QFETCH(bool, ok);
        AuthProxy proxy;
        proxy.originPort = server->serverPort();
        server->routes["/files/app.exe"] = route(200, "VIA PROXY");
        config->set_useproxy(QStringLiteral("True"));
        config->set_proxy_server(QStringLiteral("127.0.0.1"));
        config->set_proxy_port(QString::number(proxy.serverPort()));
        config->set_proxy_user(QStringLiteral("proxyuser"));
        config->set_proxy_pass(password);
        // The name resolves nowhere: only the proxy can reach it.
        const auto saved =
            update->download_file(QStringLiteral("http://updates.invalid/files/app.exe"), destDir->path());
        QCOMPARE(bool(saved), ok);
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Install HTTP/HTTPS proxy handler...")));
        QVERIFY(!proxy.seen.isEmpty());
        // The proxy saw the absolute URL as target, the form a client sends to a proxy.
        QCOMPARE(proxy.seen.last().target, QByteArray("http://updates.invalid/files/app.exe"));
        // The password, right or wrong, must appear in no log message.
        QVERIFY(!log->all().contains(password));
        if (ok) {
            QCOMPARE(readAll(*saved), QByteArray("VIA PROXY"));
            QCOMPARE(server->seen.size(), 1);
            QCOMPARE(server->seen.first().headers.value("user-agent"),
                     QByteArray("Mozilla/5.0 (Windows NT 6.1; Win64; x64)"));
        } else {
            // With a wrong password the proxy answered 407 and nothing was forwarded to the
            // origin.
            QVERIFY(proxy.refused >= 1);
            QVERIFY(server->seen.isEmpty());
            QVERIFY(!update->_download_in_progress());
        }
    }

    // HTTPS: the certificate is checked by the system's rules, and a redirect never leads
    // from HTTPS down to plain HTTP.
    void https_data() {
        // trusted adds the new certificate to the default CA list; downgrade makes the TLS server
        // redirect to the plain one.
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("downgrade");
        QTest::addColumn<bool>("ok");
        QTest::newRow("self-signed certificate") << false << false << false;
        QTest::newRow("trusted certificate") << true << false << true;
        QTest::newRow("redirect to plain HTTP") << true << true << false;
    }
    void https() {
        QFETCH(bool, trusted);
        QFETCH(bool, downgrade);
        QFETCH(bool, ok);
        if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("no TLS support or no openssl to make a certificate");
        QProcess openssl;
        openssl.setWorkingDirectory(destDir->path());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                       QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Up to 60 s for key and certificate generation.
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        // PEM is QSslCertificate's default format; the key is read as EC to match the ec key type
        // given to openssl.
        const QSslCertificate certificate(readAll(destDir->filePath(QStringLiteral("cert.pem"))));
        const QSslKey key(readAll(destDir->filePath(QStringLiteral("key.pem"))), QSsl::Ec);
        QVERIFY(!certificate.isNull() && !key.isNull());
        // Removed at once so the folder check at the end sees only a download.
        QFile::remove(destDir->filePath(QStringLiteral("cert.pem")));
        QFile::remove(destDir->filePath(QStringLiteral("key.pem")));
        // The default configuration is process-wide; it is kept to be restored right after the
        // download so later tests do not inherit the added CA.
        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration configuration = original;
            configuration.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(configuration);
        }
        HttpsServer tls(certificate, key);
        tls.routes["/files/app.exe"] = route(200, "OVER TLS");
        // The plain server serves other content, so any fallback to HTTP would show in the saved
        // file and in server->seen.
        server->routes["/files/app.exe"] = route(200, "PLAIN");
        if (downgrade)
            tls.routes["/files/app.exe"] =
                route(302, {}, true, (server->base() + QStringLiteral("/files/app.exe")).toUtf8());
        const auto saved =
            update->download_file(tls.base() + QStringLiteral("/files/app.exe"), destDir->path());
        // Restored before any check, since a failing QCOMPARE returns from the test and would skip
        // the restore.
        QSslConfiguration::setDefaultConfiguration(original);
        QCOMPARE(bool(saved), ok);
        if (ok)
            QCOMPARE(readAll(*saved), QByteArray("OVER TLS"));
        else
            QCOMPARE(statusTexts().last(), QStringLiteral("Error while opening update URL..."));
        QVERIFY(server->seen.isEmpty()); // plain HTTP was never asked
        QVERIFY(!update->_download_in_progress());
        QCOMPARE(QDir(destDir->path()).entryList(QDir::Files | QDir::Hidden),
                 ok ? QStringList{QStringLiteral("app.exe")} : QStringList());
    }

    // ---- update_check --------------------------------------------------------------------
    void sameVersionIsNotNewer() {
        // Serving PROGRAM_VERSION makes the remote version equal to the running one.
        serveVersion(PROGRAM_VERSION);
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        update->update_check();
        QCOMPARE(statusTexts().first(), QStringLiteral("Update check in progress..."));
        QCOMPARE(statusTexts().last(), QStringLiteral("No new program version available!"));
        QCOMPARE(ended.size(), 1);
        // processingEnded carries one bool: false here, true when a newer version was declined.
        QCOMPARE(ended.first().at(0).toBool(), false);
        QVERIFY(log->has(LOG_INFO, QStringLiteral("version.ini file successfully loaded.")));
        for (const auto& m : host->messages)
            QVERIFY(m.first == MsgEnum::MS_STAT); // no question, no box
        // The version file is not left lying around.
        QCOMPARE(QDir(update->temporaryFolder()).entryList(QDir::Files), QStringList());
    }

    // Each body is served with status 200, so the download succeeds and only reading the file
    // fails.
    void unreadableVersionFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no Version section") << QByteArray("[Other]\nVersion = 99\n");
        QTest::newRow("no download key") << QByteArray("[Version]\nVersion = 99\n");
        QTest::newRow("not INI") << QByteArray("<html>proxy login page</html>\n[unclosed\n");
    }
    void unreadableVersionFile() {
        QFETCH(QByteArray, content);
        server->routes["/veskcrateforge/veskCrateforge/version.ini"] = route(200, content);
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        update->update_check();
        QVERIFY(log->has(LOG_WARNING, QStringLiteral("version.ini file could not be loaded.")));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toBool(), false);
    }

    // Unlike an unreadable file, a version file that cannot be downloaded emits no processingEnded
    // and shows only status texts.
    void versionFileMissingEndsQuietly() {
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        update->update_check(); // no route: 404
        QCOMPARE(statusTexts().last(), QStringLiteral("Error while opening HTTPS connection..."));
        QCOMPARE(ended.size(), 0);
        for (const auto& m : host->messages)
            QVERIFY(m.first == MsgEnum::MS_STAT);
    }

    // A separate host built with noupdate set; even with a newer version served, the check must
    // not reach the server and must show nothing.
    void disabledByCommandLine() {
        CommandLineArgs args;
        args.noupdate = true;
        StandInHost noUpdate(args);
        ProgramUpdate u(&noUpdate);
        serveVersion(QStringLiteral("99.0"));
        u.update_check();
        QVERIFY(server->seen.isEmpty());
        QVERIFY(noUpdate.messages.isEmpty());
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Update check disabled via command line")));
    }

    // Answering No stops before the folder chooser and the updater download, so only the version
    // file is requested and processingEnded reports true.
    void newerVersionDeclined() {
        serveVersion(QStringLiteral("8.10.0"));
        host->answers << MsgAnswer::yesNo(false);
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        bool chooserCalled = false;
        update->set_folder_chooser([&](QWidget*, const QString&, const QString&) {
            chooserCalled = true;
            return QString();
        });
        update->update_check();
        QVERIFY(
            host->shown(MsgEnum::MS_STAT, QStringLiteral("New program version available! Update possible!")));
        QVERIFY(host->shown(MsgEnum::MS_QUEST_YESNO,
                            QStringLiteral("New program version available: 8.10.0\n\nDo you want to download "
                                           "and install the new version?")));
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Current program version is: ") + PROGRAM_VERSION));
        QVERIFY(log->has(LOG_INFO, QStringLiteral("version.ini file contains version: 8.10.0")));
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Program update canceled.")));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toBool(), true);
        QVERIFY(!chooserCalled);
        QCOMPARE(server->seen.size(), 1); // only the version file
    }

    // Yes and a chosen folder put Setup-9.exe there; the chooser's caption is checked too.
    void newerVersionDownloadedIntoChosenFolder() {
        serveVersion(QStringLiteral("9.0"));
        server->routes["/files/Setup-9.exe"] = route(200, "UPDATER");
        host->answers << MsgAnswer::yesNo(true);
        QString caption;
        update->set_folder_chooser([&](QWidget*, const QString& c, const QString&) {
            caption = c;
            return destDir->path();
        });
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        update->update_check();
        QCOMPARE(caption, QStringLiteral("Choose download directory"));
        const QString saved = destDir->filePath(QStringLiteral("Setup-9.exe"));
        QCOMPARE(readAll(saved), QByteArray("UPDATER"));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toBool(), false);
        QVERIFY(log->has(LOG_INFO, QStringLiteral("Updater executable retrieved successfully.")));
        QVERIFY(host->shown(MsgEnum::MS_STAT, QStringLiteral("File successfully saved to: ") + saved));
        // Nothing downloaded is run on this system: the box says where the file is and how
        // to install it, and no updater is pending for the quit.
        const auto last = host->messages.last();
        QVERIFY(last.first == MsgEnum::MS_ALWAYS);
        QVERIFY(last.second.startsWith(QStringLiteral("File successfully saved to:\n") + saved +
                                       QStringLiteral("\n\n")));
        QVERIFY(!last.second.contains(QStringLiteral("Quit application")));
        // No updater path is pending, so quitting has nothing to start.
        QVERIFY(update->_run_updater().isEmpty());
    }

    // An empty string from the chooser counts as cancel; the updater then lands in the private
    // temporary folder and is removed afterwards so that folder can go.
    void cancelledChooserDownloadsIntoTemporaryFolder() {
        serveVersion(QStringLiteral("9.0"));
        server->routes["/files/Setup-9.exe"] = route(200, "UPDATER");
        host->answers << MsgAnswer::yesNo(true);
        update->set_folder_chooser([](QWidget*, const QString&, const QString&) { return QString(); });
        update->update_check();
        const QString saved = QDir(update->temporaryFolder()).filePath(QStringLiteral("Setup-9.exe"));
        QCOMPARE(readAll(saved), QByteArray("UPDATER"));
        QFile::remove(saved);
    }

    // The updater named in the version file has no route and gets 404; the check ends with false
    // and leaves no updater pending.
    void updaterDownloadFails() {
        serveVersion(QStringLiteral("9.0")); // the updater itself is not there (404)
        host->answers << MsgAnswer::yesNo(true);
        update->set_folder_chooser([&](QWidget*, const QString&, const QString&) { return destDir->path(); });
        QSignalSpy ended(update.get(), &ProgramUpdate::processingEnded);
        update->update_check();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toBool(), false);
        QVERIFY(log->has(
            LOG_WARNING,
            QStringLiteral("Updater executable could not be retrieved or has been canceled manually.")));
        QVERIFY(update->_run_updater().isEmpty());
    }

    // The quit step: only a verified updater is started.
    void pendingUpdaterNeedsValidSignature_data() {
        QTest::addColumn<bool>("valid");
        QTest::newRow("unsigned") << false;
        QTest::newRow("signed") << true;
    }
    // The RecordingPlatform replaces the real one for the call; the path is checked once either
    // way, started only if the check passes, and an error is logged otherwise.
    void pendingUpdaterNeedsValidSignature() {
        QFETCH(bool, valid);
        RecordingPlatform p;
        p.signatureValid = valid;
        setPlatform(&p);
        const QString path = destDir->filePath(QStringLiteral("Setup-9.exe"));
        update->set_run_updater(path);
        QCOMPARE(update->start_pending_updater(), valid);
        QCOMPARE(p.verified, QStringList{path});
        QCOMPARE(p.started, valid ? QStringList{path} : QStringList());
        bool errorLogged = false;
        for (const LogRecord& r : log->records)
            errorLogged |= r.level == LOG_ERROR;
        QCOMPARE(errorLogged, !valid);
        QCOMPARE(log->has(LOG_INFO, QStringLiteral("Running product updater: ") + path), valid);
    }

    // On a platform other than win32 a pending updater is refused; had the script run, it would
    // have created a .ran file beside itself.
    void realPlatformNeverRunsDownloads() {
        if (platform().name() == QLatin1String("win32"))
            QSKIP("Windows verifies signatures for real");
        const QString path = destDir->filePath(QStringLiteral("marker.sh"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        f.close();
        // Made executable for the owner, so a refusal cannot come from missing permissions.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        update->set_run_updater(path);
        QVERIFY(!update->start_pending_updater());
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".ran")));
    }
};

// Generates main(), which creates the application object and runs each private slot as a test; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestProgramUpdate)
#include "tst_programupdate.moc"
