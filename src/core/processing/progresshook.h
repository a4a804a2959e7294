// Turns a command's output into progress texts while it arrives.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdio>
#include <functional>

namespace kyt {

// A sink for one output stream of a command. Every piece of output is appended to the
// current line (a piece that is exactly a line feed starts a new line; a piece that is
// no valid UTF-8 is ignored). After each piece, a line that begins (after blanks) with a
// number yields the progress text "In progress: \r[==] 12.5%", which is emitted and
// written to the wrapped stream. A chunk holding several lines counts as the pieces
// between its line feeds, so byte-wise and chunked delivery give the same lines.
class AnalyseProgressHook {
public:
    using Signal = std::function<void(const QString&)>;

    // channel: the program's own stream that the hook wraps (may be null).
    AnalyseProgressHook(QObject* parent, std::FILE* channel, Signal signal);

    void write(const char* data, qsizetype size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    void flush();

    QObject* parent() const { return m_parent; }

    // The progress text for a value (also the bar length rule).
    static QString progressText(double value);

private:
    void piece(const char* data, qsizetype size);
    void emitProgress();

    enum class State {
        Blank,    // only white space so far
        Integer,  // leading digits
        Fraction, // digits, a point, maybe more digits
        Done,     // the number is complete: the value is fixed for this line
        NoNumber, // the line does not begin with a number
    };

    QObject* m_parent;
    std::FILE* m_channel;
    Signal m_signal;
    State m_state = State::Blank;
    QByteArray m_number; // the number text of the current line (bounded)
    double m_value = 0.0;
    double m_textValue = -1.0;
    QString m_text;
    QByteArray m_textUtf8;
};

} // namespace kyt
