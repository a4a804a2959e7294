/*
 * Keeps replaceable sources for the current time and for random characters in function-local
 * statics. Each public call uses the installed function when one is set, and otherwise the system
 * clock or QRandomGenerator.
 */
#include "clock.h"

#include <QRandomGenerator>

namespace kyt::Clock {

namespace {
std::function<QDateTime()>& nowSource() {
    static std::function<QDateTime()> f;
    return f;
}
std::function<QString(int)>& randomSource() {
    static std::function<QString(int)> f;
    return f;
}
} // namespace

QDateTime now() {
    return nowSource() ? nowSource()() : QDateTime::currentDateTime();
}

void setNow(std::function<QDateTime()> source) {
    nowSource() = std::move(source);
}

QString randomChars(int n) {
    if (randomSource())
        return randomSource()(n);
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += alphabet.at(static_cast<int>(QRandomGenerator::global()->bounded(alphabet.size())));
    return s;
}

void setRandom(std::function<QString(int)> source) {
    randomSource() = std::move(source);
}

} // namespace kyt::Clock
