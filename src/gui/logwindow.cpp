#include "logwindow.h"

#include "confighandler.h"
#include "constants.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <iostream>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace kyt {

namespace {
const QHash<QString, QColor>& defaultColors() {
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("DEBUG"), QColor(Qt::darkGreen)},    {QStringLiteral("INFO"), QColor(Qt::black)},
        {QStringLiteral("WARNING"), QColor(Qt::darkYellow)}, {QStringLiteral("ERROR"), QColor(Qt::darkRed)},
        {QStringLiteral("CRITICAL"), QColor(Qt::red)},
    };
    return colors;
}

bool onWidgetThread(const QObject* widget) {
    return widget && widget->thread() == QThread::currentThread();
}

enum class Colour { Keep, Normal, Set };

void dropOldLines(QTextEdit* widget);

// Appends text at the end of the pane through a cursor of its own: the user's cursor and
// selection stay as they are (inserting at the user's cursor would replace a selected word
// and split its line).
void appendAtEnd(QTextEdit* widget, const QString& text, Colour colour, const QColor& color = QColor()) {
    QTextCursor end(widget->document());
    end.movePosition(QTextCursor::End);
    if (colour != Colour::Keep) {
        QTextCharFormat format = end.charFormat();
        if (colour == Colour::Set)
            format.setForeground(color);
        else
            format.clearForeground(); // the pane's own text colour
        end.setCharFormat(format);
    }
    end.insertText(text);
    dropOldLines(widget);
}

// A pane keeps its newest lines (LogDialog::set_line_limit); the first time older ones go,
// a note at its top says so. The log file keeps everything.
const char* const kLineLimit = "kytLineLimit";
const char* const kDroppedNote = "kytDroppedNote";

void dropOldLines(QTextEdit* widget) {
    const int limit = widget->property(kLineLimit).toInt();
    if (limit <= 0)
        return;
    QTextDocument* doc = widget->document();
    const bool noted = widget->property(kDroppedNote).toBool();
    const int first = noted ? 1 : 0;
    // Text ending in a line feed leaves an empty last block that is no line yet.
    const int lines = doc->blockCount() - first - (doc->lastBlock().length() <= 1 ? 1 : 0);
    if (lines <= limit)
        return;
    QTextCursor cut(doc->findBlockByNumber(first));
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, lines - limit);
    cut.removeSelectedText();
    if (!noted) {
        QTextCursor top(doc);
        QTextCharFormat format;
        format.setForeground(QColor(Qt::gray));
        format.setFontItalic(true);
        top.insertText(
            LogDialog::tr("[Older lines were removed from this pane; it keeps the newest %1 lines. "
                          "The log file keeps everything.]")
                .arg(limit),
            format);
        top.insertBlock(QTextBlockFormat(), QTextCharFormat());
        widget->setProperty(kDroppedNote, true);
    }
}

// The user's cursor follows the new text unless the user has selected something; then the
// selection stays, and the view follows only if it was showing the end already.
void followEnd(QTextEdit* widget, bool startOfLine, bool wasAtBottom) {
    QTextCursor cursor = widget->textCursor();
    if (cursor.hasSelection()) {
        if (wasAtBottom)
            widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->maximum());
        return;
    }
    cursor.movePosition(QTextCursor::End);
    if (startOfLine)
        cursor.movePosition(QTextCursor::StartOfLine);
    widget->setTextCursor(cursor);
    widget->ensureCursorVisible();
}

bool atBottom(const QTextEdit* widget) {
    const QScrollBar* bar = widget->verticalScrollBar();
    return !bar || bar->value() >= bar->maximum();
}

// Number of bytes at the end that start a UTF-8 sequence which is not complete yet.
int incompleteUtf8Tail(const QByteArray& bytes) {
    const int size = bytes.size();
    for (int back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(bytes.at(size - back));
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead byte
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Decodes UTF-8 line by line; lines that cannot be decoded are left out of both results.
void decodeLines(const QByteArray& bytes, QString& text, QByteArray& valid) {
    const QTextCodec* utf8 = QTextCodec::codecForMib(106);
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        QTextCodec::ConverterState state;
        const QString line = utf8->toUnicode(bytes.constData() + start, end - start, &state);
        if (state.invalidChars == 0 && state.remainingChars == 0) {
            text += line;
            valid.append(bytes.constData() + start, end - start);
        }
        start = end;
    }
}

#ifdef Q_OS_WIN
int sysDup(int fd) {
    return _dup(fd);
}
int sysDup2(int from, int to) {
    return _dup2(from, to);
}
int sysClose(int fd) {
    return _close(fd);
}
#else
int sysDup(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
int sysDup2(int from, int to) {
    int result;
    do
        result = ::dup2(from, to);
    while (result < 0 && errno == EINTR);
    return result;
}
int sysClose(int fd) {
    return ::close(fd);
}
#endif
} // namespace

// ---- LogStreamHandler ----------------------------------------------------------------------

LogStreamHandler::LogStreamHandler(QTextEdit* widget, QObject* startup)
    : LogDestination(LOG_NOTSET, LogLayout::Message)
    , m_widget(widget)
    , m_startup(startup)
    , m_colors(defaultColors())
    , m_defaultColor(widget ? widget->textColor() : QColor(Qt::black)) {}

void LogStreamHandler::emitRecord(const LogRecord& record) {
    if (!m_widget)
        return;
    if (!onWidgetThread(m_widget)) {
        // Widgets live in the GUI thread: hand the record over.
        QPointer<QTextEdit> widget = m_widget;
        QMetaObject::invokeMethod(
            m_widget,
            [this, widget, record] {
                if (widget)
                    write(record);
            },
            Qt::QueuedConnection);
        return;
    }
    write(record);
}

void LogStreamHandler::write(const LogRecord& record) {
    // Recursive: a Qt message raised while writing comes back here through the message handler.
    QMutexLocker lock(&m_lock);
    const bool wasAtBottom = atBottom(m_widget);
    Colour colour = Colour::Keep; // without a colour of its own a record continues in the pane's current one
    QColor color;
    if (m_colorize) {
        const auto found = m_colors.constFind(record.levelName());
        if (found != m_colors.constEnd()) {
            colour = Colour::Set;
            color = *found;
        }
    }
    appendAtEnd(m_widget, formatRecord(record, layout()) + QLatin1Char('\n'), colour, color);
    followEnd(m_widget, true, wasAtBottom);
}

// ---- LogOutput -----------------------------------------------------------------------------

LogOutput::LogOutput(QTextEdit* widget, std::streambuf* echo, std::optional<QColor> color)
    : m_widget(widget)
    , m_echo(echo)
    , m_color(std::move(color)) {}

LogOutput::~LogOutput() {
    restore();
}

void LogOutput::redirect(std::ostream& stream) {
    restore();
    m_echo = stream.rdbuf(this);
    m_redirected = &stream;
}

bool LogOutput::redirect(std::FILE* stream) {
    restore();
    if (!stream)
        return false;
    std::fflush(stream);
#ifdef Q_OS_WIN
    // A program without a console has streams that lead nowhere: give them a descriptor.
    if (_fileno(stream) < 0 && !std::freopen("NUL", "w", stream))
        return false;
    const int fd = _fileno(stream);
    int fds[2];
    if (fd < 0 || _pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) != 0)
        return false;
#else
    const int fd = ::fileno(stream);
    int fds[2];
    if (fd < 0 || ::pipe(fds) != 0)
        return false;
    if (::pipe(m_wakeFds) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    for (int end : {fds[0], m_wakeFds[0], m_wakeFds[1]})
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC); // only the copy on fd is inherited
#endif
    // Where the descriptor led so far (nothing when it was closed) becomes the echo.
    const int saved = sysDup(fd);
    if (saved >= 0) {
#ifdef Q_OS_WIN
        m_echoFile = _fdopen(saved, "wb");
#else
        m_echoFile = ::fdopen(saved, "w");
#endif
        if (!m_echoFile)
            sysClose(saved);
    }
    if (sysDup2(fds[1], fd) < 0) {
        sysClose(fds[0]);
        sysClose(fds[1]);
        if (m_echoFile)
            std::fclose(m_echoFile);
        m_echoFile = nullptr;
#ifndef Q_OS_WIN
        ::close(m_wakeFds[0]);
        ::close(m_wakeFds[1]);
        m_wakeFds[0] = m_wakeFds[1] = -1;
#endif
        return false;
    }
    sysClose(fds[1]);
    m_stream = stream;
    m_fd = fd;
    m_readFd = fds[0];
    // Text reaches the pane as it is written, not when a buffer happens to fill up (a pipe
    // would make stdout fully buffered).
    std::setvbuf(stream, nullptr, _IONBF, 0);
    m_reader.reset(QThread::create([this] { readPipe(); }));
    m_reader->setObjectName(QStringLiteral("kyt-output-reader"));
    m_reader->start();
    return true;
}

void LogOutput::readPipe() {
    char buffer[4096];
#ifdef Q_OS_WIN
    for (;;) {
        const int n = _read(m_readFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        append(buffer, n);
    }
#else
    bool stopping = false;
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            append(buffer, n);
            continue;
        }
        if (n == 0)
            break; // every writer is gone
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        if (stopping)
            break; // restored and drained: what is still to come belongs to the old target
        pollfd fds[2] = {{m_readFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // Data first, so that nothing written before the restore is lost.
        if (fds[1].revents != 0)
            stopping = true;
    }
#endif
    drain();
}

void LogOutput::restoreDescriptor() {
    if (!m_stream)
        return;
    std::fflush(m_stream);
    if (m_echoFile) {
        std::fflush(m_echoFile);
        sysDup2(
#ifdef Q_OS_WIN
            _fileno(m_echoFile),
#else
            ::fileno(m_echoFile),
#endif
            m_fd);
    } else {
        // The descriptor led nowhere before: close the pipe's write end.
        sysClose(m_fd);
    }
#ifndef Q_OS_WIN
    const char stop = 's';
    while (::write(m_wakeFds[1], &stop, 1) < 0 && errno == EINTR) {
    }
#endif
    m_reader->wait();
    m_reader.reset();
    sysClose(m_readFd);
#ifndef Q_OS_WIN
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    m_wakeFds[0] = m_wakeFds[1] = -1;
#endif
    if (m_echoFile)
        std::fclose(m_echoFile);
    m_echoFile = nullptr;
    m_readFd = -1;
    m_fd = -1;
    m_stream = nullptr;
}

void LogOutput::restore() {
    restoreDescriptor();
    if (!m_redirected)
        return;
    sync();
    if (m_redirected->rdbuf() == this)
        m_redirected->rdbuf(m_echo);
    m_redirected = nullptr;
}

void LogOutput::insert(const QString& text) {
    if (!m_widget || text.isEmpty())
        return;
    // Every piece sets its colour: the format at the end of the pane is that of the previous
    // piece, which may be the error stream's red.
    const auto doInsert = [widget = m_widget, color = m_color, text] {
        if (!widget)
            return;
        const bool wasAtBottom = atBottom(widget);
        appendAtEnd(widget, text, color ? Colour::Set : Colour::Normal, color.value_or(QColor()));
        followEnd(widget, false, wasAtBottom);
    };
    if (onWidgetThread(m_widget))
        doInsert();
    else
        QMetaObject::invokeMethod(m_widget, doInsert, Qt::QueuedConnection);
}

void LogOutput::echoBytes(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    if (m_echoFile) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_echoFile);
        std::fflush(m_echoFile);
    } else if (m_echo) {
        m_echo->sputn(bytes.constData(), bytes.size());
        m_echo->pubsync();
    }
}

void LogOutput::write(const QString& text) {
    QMutexLocker lock(&m_mutex);
    insert(text);
    echoBytes(text.toUtf8());
}

void LogOutput::write(const QByteArray& bytes) {
    QString text;
    QByteArray valid;
    decodeLines(bytes, text, valid);
    QMutexLocker lock(&m_mutex);
    insert(text);
    echoBytes(valid);
}

void LogOutput::append(const char* data, qsizetype size) {
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(data, static_cast<int>(size));
    }
    drain();
}

// Bytes are collected up to a line end or a flush (from the C++ stream) or as they come (from
// the pipe); a character split over two writes waits for its remaining bytes.
void LogOutput::drain() {
    QByteArray chunk;
    {
        QMutexLocker lock(&m_mutex);
        const int keep = incompleteUtf8Tail(m_pending);
        chunk = m_pending.left(m_pending.size() - keep);
        m_pending = m_pending.right(keep);
    }
    if (!chunk.isEmpty())
        write(chunk);
}

LogOutput::int_type LogOutput::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(c);
    }
    if (c == '\n')
        drain();
    return ch;
}

std::streamsize LogOutput::xsputn(const char* s, std::streamsize n) {
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(s, static_cast<int>(n));
    }
    if (n > 0 && s[n - 1] == '\n')
        drain();
    return n;
}

int LogOutput::sync() {
    drain();
    return 0;
}

// ---- LogDialog -----------------------------------------------------------------------------

int LogDialog::levelIndex(const QString& levelName) {
    static const QHash<QString, int> table = {
        {QStringLiteral("DEBUG"), 6},    {QStringLiteral("INFO"), 5}, {QStringLiteral("SSHINFO"), 4},
        {QStringLiteral("WARNING"), 3},  {QStringLiteral("SSH"), 2},  {QStringLiteral("ERROR"), 1},
        {QStringLiteral("CRITICAL"), 0},
    };
    return table.value(levelName, 3);
}

int LogDialog::indexThreshold(int index) {
    static const int table[] = {LOG_CRITICAL, LOG_ERROR, LOG_SSH,  LOG_WARNING,
                                LOG_SSHINFO,  LOG_INFO,  LOG_DEBUG};
    return index >= 0 && index < 7 ? table[index] : LOG_ERROR;
}

LogDialog::LogDialog(QWidget* parent, QObject* startup, const QString& levelName,
                     std::optional<int> threshold)
    : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    m_logHandler = std::make_shared<LogStreamHandler>(editLog, startup);
    m_logHandler->setFormatter(LogLayout::Short);
    m_logHandler->set_colorize(true);
    QHash<QString, QColor> colors;
    for (auto it = KYT_LOG_COLORS().cbegin(); it != KYT_LOG_COLORS().cend(); ++it)
        colors.insert(it.key(), QColor(it.value()));
    m_logHandler->set_colors(colors);
    m_logHandler->setLevel(threshold ? *threshold : indexThreshold(levelIndex(levelName)));

    m_sshHandler = std::make_shared<LogStreamHandler>(editSSH, startup);
    m_sshHandler->setFormatter(LogLayout::Ssh);
    m_sshHandler->setLevel(LOG_SSHINFO);

    // The panes keep a bounded number of lines and no undo history of what they were given.
    for (QTextEdit* pane : {editLog, editSSH, editOutput})
        pane->setUndoRedoEnabled(false);
    bool ok = false;
    const int limit = ConfigHandler::cfg() ? ConfigHandler::cfg()->log_pane_lines().toInt(&ok) : 0;
    set_line_limit(ok && limit > 0 ? limit : kDefaultLineLimit);

    // Select first, connect afterwards: the initial selection changes nothing.
    cmbLogLevel->setCurrentIndex(levelIndex(levelName));
    connect(cmbLogLevel, qOverload<int>(&QComboBox::currentIndexChanged), this, &LogDialog::changeLogLevel);
    connect(chkFormat, &QCheckBox::stateChanged, this, &LogDialog::changeFormat);
}

LogDialog::~LogDialog() {
    // The destinations may outlive the window in the logger: they hold guarded pointers.
    restoreStandardStreams();
}

void LogDialog::set_line_limit(int lines) {
    for (QTextEdit* pane : {editLog, editSSH, editOutput}) {
        pane->setProperty(kLineLimit, lines);
        dropOldLines(pane);
    }
}

int LogDialog::line_limit() const {
    return editLog->property(kLineLimit).toInt();
}

void LogDialog::setRunDestinations(std::shared_ptr<LogDestination> stderrDestination,
                                   std::shared_ptr<LogDestination> fileDestination) {
    m_stderr = stderrDestination;
    m_file = fileDestination;
}

void LogDialog::redirectStandardStreams() {
    restoreStandardStreams();
    m_stdout = std::make_unique<LogOutput>(editOutput);
    m_stderrOutput = std::make_unique<LogOutput>(editOutput, nullptr, KYT_COLOR_ERROR);
    // At the descriptors: the job engine's progress texts (C stdio), std::cout / std::cerr
    // (synced with stdio) and whatever else the program writes all take the same road.
    if (m_stdout->redirect(stdout) && m_stderrOutput->redirect(stderr)) {
        // Log records keep going to the error stream as it was, not into the pane.
        StderrDestination::setStream(m_stderrOutput->echoStream());
        return;
    }
    logger().warning(QStringLiteral("Standard streams could not be redirected; only C++ stream output "
                                    "reaches the output pane"));
    m_stdout = std::make_unique<LogOutput>(editOutput);
    m_stdout->redirect(std::cout);
    m_stderrOutput = std::make_unique<LogOutput>(editOutput, nullptr, KYT_COLOR_ERROR);
    m_stderrOutput->redirect(std::cerr);
}

void LogDialog::restoreStandardStreams() {
    if (m_stderrOutput && m_stderrOutput->echoStream() &&
        StderrDestination::stream() == m_stderrOutput->echoStream())
        StderrDestination::setStream(nullptr);
    m_stdout.reset();
    m_stderrOutput.reset();
}

void LogDialog::changeLogLevel(int index) {
    const int threshold = indexThreshold(index);
    logger().debug(QStringLiteral("Set dialog log level to: ") + levelName(threshold));
    setLevel(threshold);
}

void LogDialog::setLevel(int threshold) {
    m_logHandler->setLevel(threshold);
    if (auto destination = m_stderr.lock())
        destination->setLevel(threshold);
    if (auto destination = m_file.lock())
        destination->setLevel(threshold);
}

void LogDialog::changeFormat(int state) {
    if (state == Qt::Checked) {
        m_logHandler->setFormatter(LogLayout::Long);
        logger().debug(QStringLiteral("Set dialog log format to: LONG"));
    } else {
        m_logHandler->setFormatter(LogLayout::Short);
        logger().debug(QStringLiteral("Set dialog log format to: SHORT"));
    }
}

void LogDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

} // namespace kyt
