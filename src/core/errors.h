#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kyt {

// A broken rule of the package model; carries the translated message for the user and,
// where known, the field (or control-file key) the rejected value belongs to and the line
// of the control file it stands on.
class ValidationError : public std::exception {
public:
    explicit ValidationError(QString message, QString field = QString(), int line = 0)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString())
        , m_field(std::move(field))
        , m_line(line) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    const QString& message() const { return m_message; }
    // Empty when the rule does not belong to one field.
    const QString& field() const { return m_field; }
    // 1-based line of the control file; 0 when the value did not come from a file.
    int line() const { return m_line; }

private:
    QString m_message;
    std::string m_utf8;
    QString m_field;
    int m_line = 0;
};

} // namespace kyt
