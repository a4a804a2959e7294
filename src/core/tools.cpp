/*
 * Static helpers of Helper that share no state. They check script extensions, and join paths by
 * Windows or POSIX rules whatever the host. They copy files keeping their attributes, and replace
 * a file by first writing a complete new copy beside it. Text helpers turn markup into line
 * breaks, apply a reversible XOR, base64 and hex encoding keyed by the login name, compare
 * versions, split quoted comma lists and strip terminal escape sequences. The key-less encrypt and
 * decrypt read the environment on each call, so a value decodes correctly only under the login
 * name it was encoded with.
 */
#include "tools.h"

#include "clock.h"
#include "constants.h"
#include "mapdrive.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace kyt {

// An empty name counts as a script. A name without a dot is compared whole, so "Setup.INS" checks
// "ins" and "ins" checks itself against SCRIPT_EXT.
bool Helper::extCheck(const QString& filename) {
    if (filename.isEmpty())
        return true;
    const QString lower = filename.toLower();
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? lower : lower.mid(dot + 1);
    return SCRIPT_EXT.contains(ext);
}

namespace {
// Joins and normalises like the platform's path functions: separators collapsed,
// "." components dropped, no trailing separator except on a root, an absolute
// second part replaces the base.
QString joinNormalised(const QString& base, const QString& name, bool windows) {
    const QChar sep = windows ? QLatin1Char('\\') : QLatin1Char('/');
    const auto isSep = [windows](QChar c) {
        return c == QLatin1Char('/') || (windows && c == QLatin1Char('\\'));
    };
    // A drive is a letter plus a colon, on Windows only; POSIX paths never have one.
    const auto driveOf = [windows](const QString& p) {
        return windows && p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter() ? p.left(2)
                                                                                             : QString();
    };

    QString a = base;
    QString b = name;
    QString drive = driveOf(a);
    if (!b.isEmpty()) {
        const QString bDrive = driveOf(b);
        const QString bRest = b.mid(bDrive.size());
        const bool bRooted = !bRest.isEmpty() && isSep(bRest.at(0));
        // A second part on another drive replaces the base: "C:\a" with "D:x" gives "D:x".
        if (!bDrive.isEmpty() && bDrive.compare(drive, Qt::CaseInsensitive) != 0) {
            a = b; // another drive: the second part replaces everything
            drive = bDrive;
            b.clear();
        } else if (bRooted) {
            a = drive + bRest;
            b.clear();
        } else {
            b = bRest;
        }
    }
    QString joined = a;
    if (!b.isEmpty()) {
        // No separator is added after a bare drive, so "C:" with "b" stays the drive-relative
        // "C:b".
        if (!joined.isEmpty() && !isSep(joined.back()) && !(windows && joined == drive))
            joined += sep;
        joined += b;
    }

    // Normalise the part after the drive.
    QString rest = joined.mid(drive.size());
    QString prefix = drive;
    int lead = 0;
    while (lead < rest.size() && isSep(rest.at(lead)))
        ++lead;
    if (lead > 0) {
        // POSIX keeps exactly two leading slashes; Windows UNC paths keep two as well.
        prefix += (lead == 2 && drive.isEmpty()) ? QString(2, sep) : QString(sep);
    }
    QStringList parts;
    for (const QString& piece :
         rest.mid(lead).split(QRegularExpression(windows ? QStringLiteral("[\\\\/]+") : QStringLiteral("/+")),
                              Qt::SkipEmptyParts)) {
        // Only "." is dropped; ".." stays, so "a/../b" is not shortened.
        if (piece == QLatin1String("."))
            continue;
        parts << piece;
    }
    QString result = prefix + parts.join(sep);
    // An empty result, for example from two empty inputs, becomes ".".
    if (result.isEmpty())
        return QStringLiteral(".");
    return result;
}
} // namespace

QString Helper::concat_path_windows(const QString& base, const QString& name) {
    QString b = base;
    // A bare drive gets a backslash, so "C:" with "x" gives "C:\x" instead of the drive-relative
    // "C:x".
    if (b.endsWith(QLatin1Char(':')))
        b += QLatin1Char('\\');
    return joinNormalised(b, name, true);
}

QString Helper::concat_path_posix(const QString& base, const QString& name) {
    return joinNormalised(base, name, false);
}

QString Helper::concat_path_native(const QString& base, const QString& name) {
#ifdef Q_OS_WIN
    return concat_path_windows(base, name);
#else
    return concat_path_posix(base, name);
#endif
}

QString Helper::get_file_from_path(const QString& path) {
#ifdef Q_OS_WIN
    // Windows accepts both separators. With none at all, the index is -1 and mid(0) returns the
    // whole path; a trailing separator gives an empty name.
    const int i = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#else
    const int i = path.lastIndexOf(QLatin1Char('/'));
#endif
    return path.mid(i + 1);
}

QString Helper::copy_file_keeping_attributes(const QString& from, const QString& to) {
    // The target is removed first because QFile::copy does not overwrite an existing file. An
    // empty return means success.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return QStringLiteral("%1 -> %2: copy failed").arg(from, to);
#ifndef Q_OS_WIN
    // QFile::copy sets the read/write/execute bits only; the set-id and sticky bits and the
    // time stamps come from the source here.
    struct stat st {};
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    // Failures of chmod and utime are ignored, and a failed stat leaves the copy as QFile::copy
    // made it. The 07777 mask keeps the permission, set-id and sticky bits but not the file type
    // bits.
    if (::stat(src.constData(), &st) == 0) {
        ::chmod(dst.constData(), st.st_mode & 07777);
        struct utimbuf times {};
        times.actime = st.st_atime;
        times.modtime = st.st_mtime;
        ::utime(dst.constData(), &times);
    }
#endif
    return QString();
}

QString Helper::parse_text(const QString& text) {
    QString t = text;
    // "@TAB" must be replaced before the lone "@", or its "@" would become "<br>". So "a@TABb@c"
    // gives "a" plus four &nbsp; plus "b<br>c".
    t.replace(QStringLiteral("@TAB"), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    t.replace(QLatin1Char('@'), QStringLiteral("<br>"));
    return t;
}

std::optional<QString> Helper::get_user() {
    // The first non-empty variable, in this order, wins.
    for (const char* name : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return std::nullopt;
}

namespace {
// XOR of code points with the repeating key. An empty key leaves the text as it is,
// so that obfuscation without a login name still round-trips.
QString xorWithKey(const QString& text, const QString& key) {
    // Works on whole code points, and the key index cycles: key "ab" on "xyz" gives x^a, y^b, z^a.
    // Applying it twice with the same key gives the text back.
    const QVector<uint> t = text.toUcs4();
    const QVector<uint> k = key.toUcs4();
    if (k.isEmpty())
        return text;
    QVector<uint> out(t.size());
    for (int i = 0; i < t.size(); ++i)
        out[i] = t[i] ^ k[i % k.size()];
    return QString::fromUcs4(out.constData(), out.size());
}

bool isHex(const QString& s) {
    // Accepts only an even number of hex digits, since each byte of the encoded form is two
    // digits.
    static const QRegularExpression re(QStringLiteral("^(?:[0-9a-fA-F]{2})*$"));
    return re.match(s).hasMatch();
}
} // namespace

QString Helper::encrypt(const QString& plain, const QString& key) {
    // XOR, then UTF-8, then base64, then hex. The result holds only 0-9 and a-f, so decrypt's
    // isHex check accepts it and reverses the steps in the opposite order.
    return QString::fromLatin1(xorWithKey(plain, key).toUtf8().toBase64().toHex());
}

QString Helper::decrypt(const QString& obfuscated, const QString& key) {
    // A value that is not our hex/base64 form is returned unchanged: it was most likely
    // typed into the file by hand as plain text.
    if (!isHex(obfuscated))
        return obfuscated;
    const QByteArray b64 = QByteArray::fromHex(obfuscated.toLatin1());
    // Strict decoding, so a hex string that is not valid base64 comes back unchanged instead of
    // being garbled.
    const auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return obfuscated;
    const QByteArray bytes = *decoded;
    return xorWithKey(QString::fromUtf8(bytes.constData(), bytes.size()), key);
}

QString Helper::encrypt(const QString& plain) {
    // Without a login name, the key is empty: the XOR leaves the text as it is and only the
    // encoding applies.
    return encrypt(plain, get_user().value_or(QString()));
}

QString Helper::decrypt(const QString& obfuscated) {
    return decrypt(obfuscated, get_user().value_or(QString()));
}

QString Helper::timestamp() {
    // The C locale keeps day and month names in English whatever the user's locale is.
    return QLocale::c().toString(Clock::now(), QStringLiteral("yyyyMMdd-HHmmss"));
}

QString Helper::timestamp_changelog() {
    // The zone is the fixed text "+0000", not one computed from the clock.
    return QLocale::c().toString(Clock::now(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss '+0000'"));
}

QStringList Helper::paramlist2list(const QString& text) {
    QVector<int> splits;
    bool inside = false;
    // Commas inside double quotes do not split, and the quotes stay in the pieces: `a, "b,c", d`
    // gives "a", `"b,c"` and "d".
    for (int i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            inside = !inside;
        else if (c == QLatin1Char(',') && !inside)
            splits << i;
    }
    if (splits.isEmpty())
        return {text};
    QStringList pieces;
    int start = 0;
    for (int pos : splits) {
        pieces << text.mid(start, pos - start).trimmed();
        start = pos + 1;
    }
    pieces << text.mid(start).trimmed();
    return pieces;
}

int Helper::compare_versions(const QString& a, const QString& b) {
    // Pieces are digit runs or runs of other characters. Blanks and ". - _ ~ +" only separate
    // pieces, so "1-2" and "1.2" compare equal.
    static const QRegularExpression pieces(QStringLiteral("[0-9]+|[^0-9\\s.\\-_~+]+"));
    const auto isNumber = [](const QString& piece) {
        return piece.at(0) >= QLatin1Char('0') && piece.at(0) <= QLatin1Char('9');
    };
    // Digits of any length: without leading zeros, the longer run is the larger number.
    const auto compareNumbers = [](QStringRef x, QStringRef y) {
        // Leading zeros are dropped but one digit is kept, so "007" equals "7" and "0" stays "0".
        while (x.size() > 1 && x.at(0) == QLatin1Char('0'))
            x = x.mid(1);
        while (y.size() > 1 && y.at(0) == QLatin1Char('0'))
            y = y.mid(1);
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    auto ia = pieces.globalMatch(a);
    auto ib = pieces.globalMatch(b);
    while (ia.hasNext() || ib.hasNext()) {
        // When all shared pieces are equal, the version with more pieces is larger. "1.0" is below
        // "1.0.1", and "2.0" is below "2.0rc1".
        if (!ia.hasNext())
            return -1;
        if (!ib.hasNext())
            return 1;
        const QString pa = ia.next().captured(0);
        const QString pb = ib.next().captured(0);
        const bool na = isNumber(pa);
        const bool nb = isNumber(pb);
        int c = 0;
        if (na && nb)
            c = compareNumbers(QStringRef(&pa), QStringRef(&pb));
        else if (na != nb)
            c = na ? 1 : -1;
        else
            c = pa.compare(pb) < 0 ? -1 : (pa.compare(pb) > 0 ? 1 : 0);
        if (c != 0)
            return c;
    }
    return 0;
}

namespace {

std::filesystem::path fsPath(const QString& path) {
    // encodeName gives the local 8-bit file-name bytes that std::filesystem expects.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString systemError(const std::error_code& ec) {
    return QString::fromLocal8Bit(ec.message().c_str());
}

// A name beside target that nothing else uses: target + ".tmp-" + random letters.
QString besideName(const QString& target) {
    // 48 random bits written in base 36. The temp file is opened NewOnly, so a clash fails instead
    // of overwriting another file.
    return target + QStringLiteral(".tmp-") +
           QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffull, 36);
}

#ifdef Q_OS_UNIX
// Makes the renames in folder durable; a failure only weakens the guarantee after a power cut.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

FileReplacement Helper::replace_file(const QString& path, const QList<QByteArray>& pieces,
                                     const QString& backupPath) {
    // The steps run in a fixed order. First the new content is written and synced to a hidden temp
    // file in the same folder, so the final rename stays on one file system. Then the optional
    // backup is made, then the temp is renamed over the target, and then the folder is synced. The
    // target is untouched unless the last rename succeeds. The failure kind tells which step
    // stopped.
    FileReplacement result;
    const QFileInfo info(path);
    const auto fail = [&result](FileReplacement::Failure failure, const QString& error) {
        result.failure = failure;
        result.error = error;
        return result;
    };

    // The new content, complete and on the disk, before anything else changes.
    const QString temp = besideName(info.absolutePath() + QStringLiteral("/.") + info.fileName());
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(FileReplacement::Failure::Write, file.errorString());
    QString error;
    // Cleared so that a leftover errno is not added to a write error.
    errno = 0;
    bool written = true;
    for (const QByteArray& piece : pieces) {
        if (file.write(piece) != piece.size()) {
            written = false;
            break;
        }
    }
    written = written && file.flush();
#ifdef Q_OS_UNIX
    if (written && ::fsync(file.handle()) != 0) {
        written = false;
        error = qt_error_string(errno);
    }
#endif
    // When the write or flush failed without an fsync message, the message is the file's error
    // string, plus the system message if errno was set.
    if (!written && error.isEmpty()) {
        const int code = errno;
        error = file.errorString();
        if (code != 0)
            error += QStringLiteral(" (") + qt_error_string(code) + QLatin1Char(')');
    }
    file.close();
    // Closing can still report an error for buffered data, so success is checked again after
    // close.
    if (written && file.error() != QFileDevice::NoError) {
        written = false;
        error = file.errorString();
    }
    if (!written) {
        QFile::remove(temp);
        return fail(FileReplacement::Failure::Write, error);
    }

    std::error_code ec;
    // A backup is made only when a backup name is given and the target exists, or is a symbolic
    // link.
    if (!backupPath.isEmpty() && (info.exists() || info.isSymLink())) {
        // Linked or copied under a name of its own first, then renamed: an older backup of
        // the same name is replaced in one step, and a failure leaves none half made.
        const QString backupTemp = besideName(backupPath);
        std::filesystem::create_hard_link(fsPath(path), fsPath(backupTemp), ec);
        // Falls back to a copy when the hard link fails. The link's error is the one reported if
        // the copy fails too.
        if (ec && !QFile::copy(path, backupTemp)) {
            QFile::remove(temp);
            return fail(FileReplacement::Failure::Backup, systemError(ec));
        }
        std::filesystem::rename(fsPath(backupTemp), fsPath(backupPath), ec);
        if (ec) {
            QFile::remove(backupTemp);
            QFile::remove(temp);
            return fail(FileReplacement::Failure::Backup, systemError(ec));
        }
    }
    // On success, the temp name is gone and the target holds the new content.
    std::filesystem::rename(fsPath(temp), fsPath(path), ec);
    if (ec) {
        QFile::remove(temp);
        return fail(FileReplacement::Failure::Replace, systemError(ec));
    }
#ifdef Q_OS_UNIX
    syncFolder(info.absolutePath());
#endif
    return result;
}

PortTestResult Helper::test_port(const QString& host, const QString& port, double timeoutSeconds) {
    bool ok = false;
    const uint portNumber = port.trimmed().toUInt(&ok);
    // Trimmed text of 0 to 65535 is accepted; anything else is reported without any network use.
    if (!ok || portNumber > 65535)
        return {false, QStringLiteral("invalid port number: ") + port};
    // For example, 2.5 seconds gives 2500 ms.
    const int timeoutMs = static_cast<int>(timeoutSeconds * 1000);

#ifdef Q_OS_WIN
    QHostAddress address;
    if (!address.setAddress(host)) {
        // The name lookup blocks, and only its first IPv4 address is used.
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError)
            return {false, info.errorString()};
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
        if (address.isNull())
            return {false, QStringLiteral("no IPv4 address for ") + host};
    }
    QTcpSocket socket;
    socket.connectToHost(address, static_cast<quint16>(portNumber));
    if (!socket.waitForConnected(timeoutMs)) {
        const QString error = socket.error() == QAbstractSocket::SocketTimeoutError
                                  ? QStringLiteral("timed out")
                                  : socket.errorString();
        socket.abort();
        return {false, error};
    }
    socket.disconnectFromHost();
    socket.abort();
    return {true, {}};
#else
    // Plain sockets: the console start runs this test, and QtNetwork would map Kerberos with it.
    // A numeric address of either family is used as given; a name is looked up for IPv4.
    const QByteArray name = host.toUtf8();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // First try: the host must already be a numeric address, of either family.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    const QByteArray service = QByteArray::number(portNumber);
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0) {
        // Second try: the name is looked up, limited to IPv4.
        hints.ai_flags = AI_NUMERICSERV;
        hints.ai_family = AF_INET;
        const int rc = getaddrinfo(name.constData(), service.constData(), &hints, &found);
        if (rc == EAI_NONAME)
            return {false, QStringLiteral("Host not found")};
        if (rc != 0)
            return {false, QStringLiteral("no IPv4 address for ") + host + QStringLiteral(": ") +
                               QString::fromLocal8Bit(gai_strerror(rc))};
    }
    // Frees the address list on every return below; only the first address is tried.
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
    const int fd = socket(found->ai_family, SOCK_STREAM, 0);
    if (fd < 0)
        return {false, QString::fromLocal8Bit(std::strerror(errno))};
    const auto fail = [fd](int code) {
        close(fd);
        return PortTestResult{false, QString::fromLocal8Bit(std::strerror(code))};
    };
    // Close-on-exec keeps child processes from inheriting the socket, and non-blocking mode lets
    // the timeout apply to connect.
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
        return fail(errno);
    // A connect that completes at once skips the wait.
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        const QDeadlineTimer deadline(timeoutMs);
        pollfd watched{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return fail(errno);
        if (ready == 0) {
            close(fd);
            return {false, QStringLiteral("timed out")};
        }
        int code = 0;
        socklen_t size = sizeof code;
        // SO_ERROR carries the result of the pending connect; zero means it succeeded.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
            return fail(errno);
        if (code != 0)
            return fail(code);
    }
    close(fd);
    return {true, {}};
#endif
}

QString Helper::strip_ansi_codes(const QString& input) {
    QString t = input;
    const auto remove = [&t](const char* pattern) {
        t.remove(QRegularExpression(QString::fromUtf8(pattern)));
    };
    t.replace(QStringLiteral("\\x1b"), QStringLiteral("\n\\x1b"));
    remove("\\x1b\\[\\d*;\\d*;\\d*m");
    remove("\\x1b\\[\\d*;\\d*[fmHr]");
    remove("\\x1b\\[\\d*[tGEFDBCAPMnXJKjam@Ldkel]");
    remove("\\x1b\\[\\?\\d*[hl]");
    remove("\\x1b\\[\\?\\w*");
    remove("\\x1b\\[>\\d*[hl]");
    remove("\\x1b\\[[Hsu]");
    remove("\\x1b\\(\\w*");
    remove("\\x1b\\]0;[\\w*]");
    remove("\\x1b[=>]");
    // Runs of line feeds collapse to one, and one leading and one trailing line feed are trimmed.
    t.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    if (t.startsWith(QLatin1Char('\n')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    t.replace(QRegularExpression(QStringLiteral("\x0b+")), QStringLiteral("\n"));
    t.remove(QChar(0x07));
    // Control sequences written with the single character 0x9b or with ESC "[", with parameter,
    // intermediate and final characters.
    remove("(\\x{9b}|\\x1b\\[)[0-?]*[ -\\/]*[@-~]");
    remove("\\x1b(\\[.*?[@-~]|\\].*?(\\x07|\\x1b\\\\))");
    static const QRegularExpression backspace(QStringLiteral("[^\n]\x08|\x1b\\[K"));
    // Each pass removes one character together with the backspace after it, or one "ESC [K". So
    // "ab\b\bc" becomes "a\bc" and then "c".
    for (;;) {
        const QRegularExpressionMatch m = backspace.match(t);
        if (!m.hasMatch())
            break;
        t.remove(m.capturedStart(), m.capturedLength());
    }
    return t;
}

std::optional<QStringList> Helper::get_subdirlist(const QString& folder) {
    // These lookups return platform()'s result unchanged.
    return platform().subdirectories(folder);
}

std::optional<QString> Helper::get_msi_property(const QString& msiPath, const QString& property) {
    return platform().msiProperty(msiPath, property);
}

QStringList Helper::get_available_drive_letters() {
    return platform().availableDriveLetters();
}

} // namespace kyt
