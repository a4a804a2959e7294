#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kyt {

// A broken rule of the package model; carries the translated message for the user.
class ValidationError : public std::exception {
public:
    explicit ValidationError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString()) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    std::string m_utf8;
};

} // namespace kyt
