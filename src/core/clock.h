// One injectable source of time and randomness, so that backup names, changelog
// footers, report stamps and temporary names can be pinned in tests.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kyt::Clock {

QDateTime now();
// Replaces the clock (tests); an empty function restores the system clock.
void setNow(std::function<QDateTime()> source);

// n random characters from [A-Za-z0-9_].
QString randomChars(int n);
void setRandom(std::function<QString(int)> source);

} // namespace kyt::Clock
