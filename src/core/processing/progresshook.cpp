/*
 * Turns streamed command output into progress texts. write splits each chunk at line feeds into
 * pieces; each piece is checked as UTF-8 and fed to a per-line state machine that reads a leading
 * decimal number and parses it with from_chars. The state, number text and value persist across
 * pieces until a line-feed piece resets them, so a number may arrive spread over many writes.
 * After each piece of a line with a number, the text is passed to the callback and written to the
 * wrapped FILE, and is rebuilt only when the value changed.
 */
#include "progresshook.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace kyt {

namespace {

// More integer digits than this overflow a double anyway; more fraction digits than
// this no longer change it. Keeps the work per piece constant on absurd lines.
constexpr qsizetype kMaxIntegerDigits = 310;
// Caps the whole number text, point and fraction included; fraction digits past it are dropped.
constexpr qsizetype kMaxNumberText = 400;
// The bar stops at 100 %: a line that begins with a large number (a size, a checksum)
// must not produce a bar of millions of characters.
constexpr int kMaxBar = 20;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
bool validUtf8(const char* data, qsizetype size) {
    // Each piece is checked on its own, so a character whose bytes are split between two writes
    // makes both pieces invalid.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        unsigned int cp;
        // C0 and C1 are left out because they could only encode overlong two-byte forms; F5 and
        // above would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < len)
            return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is rejected as overlong; ED A0 80 decodes to
        // 0xD800, a surrogate.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += len;
    }
    return true;
}

} // namespace

AnalyseProgressHook::AnalyseProgressHook(QObject* parent, std::FILE* channel, Signal signal)
    : m_parent(parent)
    , m_channel(channel)
    , m_signal(std::move(signal)) {}

QString AnalyseProgressHook::progressText(double value) {
    int bar = 0;
    // Five percent per bar character: 12.5 gives 2, 100 or more (infinity too) gives 20, NaN or
    // zero or less gives 0.
    if (std::isnan(value) || value <= 0)
        bar = 0;
    else if (value >= kMaxBar * 5.0)
        bar = kMaxBar;
    else
        bar = static_cast<int>(value / 5.0);
    // Shortest text that reads back as the same value, with at least one digit after the
    // point for whole numbers: 45 -> "45.0", 12.5 -> "12.5".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString number = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
    // Infinity prints as "inf" and large values with an exponent, so neither gets ".0".
    if (std::isfinite(value) && !number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return QCoreApplication::translate("ProgressHook", "In progress:") + QStringLiteral(" \r[") +
           QString(bar, QLatin1Char('=')) + QStringLiteral("] ") + number + QLatin1Char('%');
}

void AnalyseProgressHook::write(const char* data, qsizetype size) {
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        // "12\n3" becomes the pieces "12", "\n" and "3".
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!nl) {
            piece(p, end - p);
            return;
        }
        const char* lf = static_cast<const char*>(nl);
        if (lf > p)
            piece(p, lf - p);
        piece(lf, 1);
        p = lf + 1;
    }
}

void AnalyseProgressHook::flush() {
    if (m_channel)
        std::fflush(m_channel);
}

void AnalyseProgressHook::piece(const char* data, qsizetype size) {
    if (size == 1 && data[0] == '\n') {
        m_state = State::Blank;
        m_number.clear();
        m_value = 0.0;
        return; // a new, empty line: nothing to report
    }
    if (!validUtf8(data, size))
        return;
    bool numberChanged = false;
    // Once a line is Done or NoNumber, the rest of its text is skipped until the next line feed.
    for (qsizetype i = 0; i < size && m_state != State::Done && m_state != State::NoNumber; ++i) {
        const char c = data[i];
        switch (m_state) {
        case State::Blank:
            if (isDigit(c)) {
                m_state = State::Integer;
                m_number.append(c);
                numberChanged = true;
            } else if (!isSpace(c)) {
                m_state = State::NoNumber;
            }
            break;
        case State::Integer:
            if (isDigit(c)) {
                if (m_number.size() < kMaxIntegerDigits) {
                    m_number.append(c);
                    numberChanged = true;
                } else if (m_value != std::numeric_limits<double>::infinity()) {
                    m_value = std::numeric_limits<double>::infinity();
                    m_number.append(c);
                }
            } else if (c == '.') {
                m_state = State::Fraction;
                m_number.append(c);
            } else {
                m_state = State::Done;
            }
            break;
        case State::Fraction:
            if (isDigit(c)) {
                if (m_number.size() < kMaxNumberText) {
                    m_number.append(c);
                    numberChanged = true;
                }
            } else {
                m_state = State::Done;
            }
            break;
        case State::Done:
        case State::NoNumber:
            break;
        }
    }
    // The whole number text is parsed again after each piece that grew it; "12." reads as 12.
    if (numberChanged && m_value != std::numeric_limits<double>::infinity()) {
        const auto res =
            std::from_chars(m_number.constData(), m_number.constData() + m_number.size(), m_value);
        if (res.ec == std::errc::result_out_of_range)
            m_value = std::numeric_limits<double>::infinity();
    }
    // Also emits for pieces that add nothing after the number, repeating the same text.
    if (m_state == State::Integer || m_state == State::Fraction || m_state == State::Done)
        emitProgress();
}

void AnalyseProgressHook::emitProgress() {
    // Compared bit for bit; m_text starts null, so the first call always builds the text.
    if (m_text.isNull() || std::memcmp(&m_textValue, &m_value, sizeof m_value) != 0) {
        m_text = progressText(m_value);
        m_textUtf8 = m_text.toUtf8();
        m_textValue = m_value;
    }
    if (m_signal)
        m_signal(m_text);
    if (m_channel)
        std::fwrite(m_textUtf8.constData(), 1, static_cast<size_t>(m_textUtf8.size()), m_channel);
}

} // namespace kyt
