/*
 * Routes log records and standard-stream output into the text panes of a log dialog.
 * LogStreamHandler formats each record and inserts it at the end of its pane, coloured by level
 * name, and hands records from other threads to the widget's thread through a queued call.
 * LogOutput replaces the buffer of a C++ stream: bytes collect in m_pending until a line end or a
 * flush, drain() holds back an unfinished UTF-8 character, and write() inserts the decoded text
 * into the pane and echoes the bytes to the stream's previous buffer. LogDialog builds the
 * log-pane and SSH-pane handlers, maps level-list indexes to thresholds and passes threshold
 * changes to the run destinations it holds weakly.
 */
#include "logging.h"

#include "../core/constants.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextEdit>
#include <QThread>

#include <iostream>

namespace kyt {

namespace {
// Built once on the first call; a level name without an entry leaves the pane's current colour in
// place.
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

// After a record ending in '\n' the last line is empty, so the cursor lands at its start and
// ensureCursorVisible scrolls the new record into view.
void scrollToLastLine(QTextEdit* widget) {
    QTextCursor cursor = widget->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfLine);
    widget->setTextCursor(cursor);
    widget->ensureCursorVisible();
}
} // namespace

// ---- LogStreamHandler ----------------------------------------------------------------------

LogStreamHandler::LogStreamHandler(QTextEdit* widget, QObject* startup)
    : LogDestination(LOG_NOTSET, LogLayout::Message)
    , m_widget(widget)
    , m_startup(startup)
    , m_colors(defaultColors())
    , m_defaultColor(widget ? widget->textColor() : QColor(Qt::black)) {}

// The record is copied into the queued lambda; the QPointer copy makes the later write a no-op if
// the widget was destroyed before the event loop ran it.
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

// The colour is set before inserting, so the whole record takes it; a level missing from m_colors
// keeps the previous record's colour.
void LogStreamHandler::write(const LogRecord& record) {
    // Recursive: a Qt message raised while writing comes back here through the message handler.
    QMutexLocker lock(&m_lock);
    if (m_colorize) {
        const auto color = m_colors.constFind(record.levelName());
        if (color != m_colors.constEnd())
            m_widget->setTextColor(*color);
    }
    // The text goes in at the widget's own cursor, which scrollToLastLine left at the end after
    // the previous record.
    m_widget->insertPlainText(formatRecord(record, layout()) + QLatin1Char('\n'));
    scrollToLastLine(m_widget);
}

// ---- LogOutput -----------------------------------------------------------------------------

LogOutput::LogOutput(QTextEdit* widget, std::streambuf* echo, std::optional<QColor> color)
    : m_widget(widget)
    , m_echo(echo)
    , m_color(std::move(color)) {}

// Restoring here keeps the redirected stream from pointing at a destroyed buffer.
LogOutput::~LogOutput() {
    restore();
}

// Restoring first hands a previously redirected stream its own buffer back; the buffer returned by
// rdbuf(this) becomes the echo and replaces the one given to the constructor.
void LogOutput::redirect(std::ostream& stream) {
    restore();
    m_echo = stream.rdbuf(this);
    m_redirected = &stream;
}

// Pending bytes are flushed into the pane before the stream gets its buffer back, and the buffer
// is only swapped back while it is still this one, so a later replacement by other code stays.
void LogOutput::restore() {
    if (!m_redirected)
        return;
    sync();
    if (m_redirected->rdbuf() == this)
        m_redirected->rdbuf(m_echo);
    m_redirected = nullptr;
}

// The lambda captures everything by value so that it can run later in the widget's thread.
void LogOutput::insert(const QString& text) {
    if (!m_widget)
        return;
    // Every piece sets its colour: the format at the end of the pane is that of the previous
    // piece, which may be the error stream's red.
    const auto doInsert = [widget = m_widget, color = m_color.value_or(m_normalColor), text] {
        if (!widget)
            return;
        QTextCursor cursor = widget->textCursor();
        cursor.movePosition(QTextCursor::End);
        widget->setTextCursor(cursor);
        widget->setTextColor(color);
        widget->insertPlainText(text);
    };
    if (onWidgetThread(m_widget))
        doInsert();
    else
        QMetaObject::invokeMethod(m_widget, doInsert, Qt::QueuedConnection);
}

// Each piece is flushed at once so the echo keeps pace with the pane.
void LogOutput::echoBytes(const QByteArray& bytes) {
    if (m_echo && !bytes.isEmpty()) {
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
    QTextCodec::ConverterState state;
    // Codec MIB 106 is UTF-8; one invalid or unfinished character drops the whole chunk from both
    // the pane and the echo.
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return;
    QMutexLocker lock(&m_mutex);
    insert(text);
    echoBytes(bytes);
}

namespace {
// Number of bytes at the end that start a UTF-8 sequence which is not complete yet.
int incompleteUtf8Tail(const QByteArray& bytes) {
    // Example: a tail E2 82 yields 2, because a continuation byte is followed by a three-byte lead
    // that is still short by one; E2 82 AC yields 0 because it is complete, and an ASCII last byte
    // yields 0.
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
} // namespace

// Bytes from the C++ stream are collected up to a line end or a flush; a character split over
// two writes waits for its remaining bytes.
void LogOutput::drain() {
    // The chunk is taken under the lock and written after it; write() locks the recursive mutex
    // again.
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

// With no put area, every character arrives here; EOF is answered with not_eof, which reports
// success.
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

// Only a block whose last byte is '\n' drains; a block with a line feed in the middle waits for
// the next line end or flush.
std::streamsize LogOutput::xsputn(const char* s, std::streamsize n) {
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(s, static_cast<int>(n));
    }
    if (n > 0 && s[n - 1] == '\n')
        drain();
    return n;
}

// Reached through flush() or std::endl on the stream; 0 reports success.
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
    // Unknown names fall back to 3, the WARNING entry.
    return table.value(levelName, 3);
}

int LogDialog::indexThreshold(int index) {
    static const int table[] = {LOG_CRITICAL, LOG_ERROR, LOG_SSH,  LOG_WARNING,
                                LOG_SSHINFO,  LOG_INFO,  LOG_DEBUG};
    // An index outside 0..6, such as -1 from a cleared list, gives LOG_ERROR.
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
    m_logHandler->set_colors(KYT_LOG_COLORS());
    // Example: no threshold and "INFO" gives index 5, and so LOG_INFO.
    m_logHandler->setLevel(threshold ? *threshold : indexThreshold(levelIndex(levelName)));

    m_sshHandler = std::make_shared<LogStreamHandler>(editSSH, startup);
    m_sshHandler->setFormatter(LogLayout::Ssh);
    // The SSH pane stays at LOG_SSHINFO; setLevel does not change it.
    m_sshHandler->setLevel(LOG_SSHINFO);

    // Select first, connect afterwards: the initial selection changes nothing.
    cmbLogLevel->setCurrentIndex(levelIndex(levelName));
    connect(cmbLogLevel, qOverload<int>(&QComboBox::currentIndexChanged), this, &LogDialog::changeLogLevel);
    connect(chkFormat, &QCheckBox::stateChanged, this, &LogDialog::changeFormat);
}

LogDialog::~LogDialog() {
    // The destinations may outlive the window in the logger: they hold guarded pointers.
    m_stdout.reset();
    // Each LogOutput's destructor restores the stream it took over.
    m_stderrOutput.reset();
}

void LogDialog::setRunDestinations(std::shared_ptr<LogDestination> stderrDestination,
                                   std::shared_ptr<LogDestination> fileDestination) {
    // Held weakly: the dialog does not keep these alive, and setLevel skips any that have expired.
    m_stderr = stderrDestination;
    m_file = fileDestination;
}

void LogDialog::redirectStandardStreams() {
    // Both outputs write into the same pane, with the error stream in KYT_COLOR_ERROR; their echo
    // starts null and redirect replaces it with the stream's previous buffer.
    m_stdout = std::make_unique<LogOutput>(editOutput);
    m_stdout->redirect(std::cout);
    m_stderrOutput = std::make_unique<LogOutput>(editOutput, nullptr, KYT_COLOR_ERROR);
    m_stderrOutput->redirect(std::cerr);
}

void LogDialog::changeLogLevel(int index) {
    const int threshold = indexThreshold(index);
    // Logged before the change, so the message passes or fails the old threshold.
    logger().debug(QStringLiteral("Set dialog log level to: ") + levelName(threshold));
    setLevel(threshold);
}

void LogDialog::setLevel(int threshold) {
    // The log pane, the error stream and the log file follow the list.
    m_logHandler->setLevel(threshold);
    if (auto destination = m_stderr.lock())
        destination->setLevel(threshold);
    if (auto destination = m_file.lock())
        destination->setLevel(threshold);
}

void LogDialog::changeFormat(int state) {
    // Only Checked selects the long layout; any other state gives the short one.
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
