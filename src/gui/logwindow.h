// The log window and the destinations that write into its panes: the log pane and the
// server-output pane receive records of the application logger; the output pane shows what
// the program writes to std::cout (normal colour) and std::cerr (red).
#pragma once

#include "logging.h"
#include "ui_log.h"
#include "utilities.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRecursiveMutex>

#include <memory>
#include <optional>
#include <streambuf>
#include <vector>

class QTextEdit;
class QThread;

namespace kyt {

// A destination that writes records into a text widget, optionally coloured per level.
class LogStreamHandler : public LogDestination {
public:
    LogStreamHandler(QTextEdit* widget, QObject* startup = nullptr);

    bool colorize() const { return m_colorize; }
    void set_colorize(bool on) { m_colorize = on; }
    const QHash<QString, QColor>& colors() const { return m_colors; }
    void set_colors(const QHash<QString, QColor>& colors) { m_colors = colors; }
    QColor defaultColor() const { return m_defaultColor; }
    QTextEdit* widget() const { return m_widget; }

    void emitRecord(const LogRecord& record) override;

private:
    void write(const LogRecord& record);

    QPointer<QTextEdit> m_widget;
    QPointer<QObject> m_startup;
    bool m_colorize = false;
    QHash<QString, QColor> m_colors;
    QColor m_defaultColor;
    QRecursiveMutex m_lock;
};

// Replacement of a standard stream: text goes into a text widget (in the GUI thread, also
// when written from another thread) and is echoed to the stream as it was before.
//
// Two ways in: redirect(std::ostream&) swaps a C++ stream's buffer; redirect(std::FILE*)
// points the stream's file descriptor at a pipe that a reader thread of this object drains,
// so that everything written to the descriptor arrives (C stdio, C++ streams synced with
// it, raw writes, programs that inherit it), in the order it was written.
class LogOutput : public std::streambuf {
public:
    LogOutput(QTextEdit* widget, std::streambuf* echo = nullptr, std::optional<QColor> color = std::nullopt);
    ~LogOutput() override;

    void write(const QString& text);
    // UTF-8; a line that cannot be decoded is dropped (in the widget and the echo).
    void write(const QByteArray& bytes);
    void flush() {}

    // Points the stream at this output until restore() or destruction; the stream's
    // previous buffer becomes the echo.
    void redirect(std::ostream& stream);
    // Points stdout or stderr at this output at the file-descriptor level; what the
    // descriptor led to before becomes the echo (echoStream()). False when the descriptor
    // cannot be redirected (nothing is changed then).
    bool redirect(std::FILE* stream);
    void restore();

    // While a descriptor is redirected: a stream to where it led before (else null).
    std::FILE* echoStream() const { return m_echoFile; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void insert(const QString& text);
    void echoBytes(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    void drain();
    void readPipe();
    void restoreDescriptor();

    QPointer<QTextEdit> m_widget;
    std::streambuf* m_echo;
    std::optional<QColor> m_color;
    std::ostream* m_redirected = nullptr;
    QByteArray m_pending;
    QRecursiveMutex m_mutex;

    // File-descriptor redirection.
    std::FILE* m_stream = nullptr; // stdout or stderr while redirected
    int m_fd = -1;                 // its descriptor
    int m_readFd = -1;             // read end of the pipe now behind m_fd
    int m_wakeFds[2] = {-1, -1};   // ends the reader on restore
    std::FILE* m_echoFile = nullptr;
    std::unique_ptr<QThread> m_reader;
};

// The log window. It owns the log-pane and SSH-pane destinations; the error-stream and file
// destinations of the run are handed to it so that its level list steers them too.
class LogDialog : public QDialog, public Ui::LogDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.logging.LogDialog")

    // levelName selects the initial entry of the level list ("CRITICAL", ..., "DEBUG").
    LogDialog(QWidget* parent = nullptr, QObject* startup = nullptr,
              const QString& levelName = QStringLiteral("WARNING"),
              std::optional<int> threshold = std::nullopt);
    ~LogDialog() override;

    static int levelIndex(const QString& levelName);
    static int indexThreshold(int index);

    std::shared_ptr<LogStreamHandler> logHandler() const { return m_logHandler; }
    std::shared_ptr<LogStreamHandler> sshHandler() const { return m_sshHandler; }
    // The pane destinations, to be registered with the application logger.
    std::vector<std::shared_ptr<LogDestination>> paneDestinations() const {
        return {m_logHandler, m_sshHandler};
    }
    // The error-stream and file destinations of the run (either may be null).
    void setRunDestinations(std::shared_ptr<LogDestination> stderrDestination,
                            std::shared_ptr<LogDestination> fileDestination);

    // Routes everything written to stdout / stderr into the output pane (GUI mode), echoed
    // to where the streams led before; restoreStandardStreams() (or the destruction) ends it.
    void redirectStandardStreams();
    void restoreStandardStreams();

    // Each pane keeps its newest `lines` lines (setting log_pane_lines; the log file keeps
    // everything); a note at the pane's top says when older ones were removed.
    static constexpr int kDefaultLineLimit = 20000;
    void set_line_limit(int lines);
    int line_limit() const;

    // Re-applies the form's texts (start-up does this after installing the translations).
    void retranslate() { retranslateUi(); }

public slots:
    void changeLogLevel(int index);
    void setLevel(int threshold);
    void changeFormat(int state);

protected:
    void changeEvent(QEvent* event) override;
    void retranslateUi() override { Ui::LogDialog::retranslateUi(this); }

private:
    std::shared_ptr<LogStreamHandler> m_logHandler;
    std::shared_ptr<LogStreamHandler> m_sshHandler;
    std::weak_ptr<LogDestination> m_stderr;
    std::weak_ptr<LogDestination> m_file;
    std::unique_ptr<LogOutput> m_stdout;
    std::unique_ptr<LogOutput> m_stderrOutput;
};

} // namespace kyt
