// SPDX-License-Identifier: GPL-3.0-or-later
#include "params.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace sim {

namespace {

// Uses the same bracket wrapping as the control reader, so bare scalars parse and text yielding
// more than one element is rejected.
bool parseJson(const QString& text, QJsonValue* out) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *out = doc.array().at(0);
    return true;
}

// End (exclusive) of the JSON value starting at pos, or -1 when it is unterminated.
int jsonEnd(const QString& s, int pos) {
    // For a string, escaped characters are skipped. For example, "a\"b" ends just after its last
    // quote, not at the escaped one.
    const QChar first = s.at(pos);
    if (first == QLatin1Char('"')) {
        for (int i = pos + 1; i < s.size(); ++i) {
            if (s.at(i) == QLatin1Char('\\'))
                ++i;
            else if (s.at(i) == QLatin1Char('"'))
                return i + 1;
        }
        return -1;
    }
    // Brackets and braces share one depth counter. Quotes switch off counting, so in {"a":"]"} the
    // ']' inside the string does not close anything. Mismatched pairs are left for parseJson to
    // reject.
    int depth = 0;
    bool inString = false;
    for (int i = pos; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

// Without '*' the match is exact and case-sensitive. Otherwise the escaped pattern has each '\*'
// turned into '.*' and is anchored, so "pc-*" matches "pc-001.sandbox.test" but not "xpc-1". Other
// regex characters stay literal.
bool wildcardMatch(const QString& text, const QString& pattern) {
    if (!pattern.contains(QLatin1Char('*')))
        return text == pattern;
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
    return re.match(text).hasMatch();
}

bool matchValue(const QString& key, const QJsonValue& actual, const QJsonValue& wanted) {
    // A list means any alternative may match, and an empty list matches everything.
    if (wanted.isArray()) {
        const QJsonArray alternatives = wanted.toArray();
        if (alternatives.isEmpty())
            return true;
        for (const QJsonValue& w : alternatives)
            if (matchValue(key, actual, w))
                return true;
        return false;
    }
    // A missing attribute arrives as undefined from QJsonObject::value, so a null filter matches
    // both a missing and a null attribute.
    if (wanted.isNull() || wanted.isUndefined())
        return actual.isNull() || actual.isUndefined();
    if (wanted.isString()) {
        const QString w = wanted.toString();
        if (key == QLatin1String("type") && w == QLatin1String("VeskDepotserver") &&
            actual.toString() == QLatin1String("VeskConfigserver"))
            return true;
        if (actual.isString())
            return wildcardMatch(actual.toString(), w);
        // A string filter against a bool compares case-insensitively, so "TRUE" matches true.
        if (actual.isBool())
            return w.compare(actual.toBool() ? QLatin1String("true") : QLatin1String("false"),
                             Qt::CaseInsensitive) == 0;
        // QString::number formats with six significant digits by default, so 2 gives "2" and the
        // filter "2.0" does not match.
        if (actual.isDouble())
            return w == QString::number(actual.toDouble());
        return false;
    }
    // A bool or number filter requires the same JSON type, so true does not match the string
    // "true".
    if (wanted.isBool())
        return actual.isBool() && actual.toBool() == wanted.toBool();
    if (wanted.isDouble())
        return actual.isDouble() && actual.toDouble() == wanted.toDouble();
    return actual == wanted;
}

} // namespace

bool parseAdminParams(const QStringList& words, QJsonArray* out, QString* error) {
    // Rejoining with single blanks recreates the text that was cut at blanks, so a quoted filter
    // split across words becomes whole again.
    const QString s = words.join(QLatin1Char(' '));
    QJsonArray result;
    int pos = 0;
    while (pos < s.size()) {
        if (s.at(pos).isSpace()) {
            ++pos;
            continue;
        }
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\'')) {
            // A quote closes at the next single quote; there is no escaping inside.
            const int close = s.indexOf(QLatin1Char('\''), pos + 1);
            if (close < 0) {
                if (error)
                    *error = QStringLiteral("unterminated quote in parameters: %1").arg(s.mid(pos));
                return false;
            }
            const QString inner = s.mid(pos + 1, close - pos - 1);
            QJsonValue v;
            const QString t = inner.trimmed();
            const bool looksJson = t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1Char('{')) ||
                                   t.startsWith(QLatin1Char('"'));
            // Text that starts like JSON must parse, or the call fails. Other quoted text becomes
            // JSON when it parses: '12' gives 12 and 'true' gives true. Otherwise it stays a
            // string, so 'pc-001' gives "pc-001" and '' gives "".
            if (looksJson) {
                if (!parseJson(t, &v)) {
                    if (error)
                        *error = QStringLiteral("invalid JSON parameter: %1").arg(inner);
                    return false;
                }
                result.append(v);
            } else if (!t.isEmpty() && parseJson(t, &v)) {
                result.append(v);
            } else {
                result.append(inner);
            }
            pos = close + 1;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('{') || c == QLatin1Char('"')) {
            // On an unterminated value the error shows the rest of the text; otherwise it shows
            // the broken value only.
            const int end = jsonEnd(s, pos);
            QJsonValue v;
            if (end < 0 || !parseJson(s.mid(pos, end - pos), &v)) {
                if (error)
                    *error = QStringLiteral("invalid JSON parameter: %1")
                                 .arg(end < 0 ? s.mid(pos) : s.mid(pos, end - pos));
                return false;
            }
            result.append(v);
            pos = end;
            continue;
        }
        // A bare word runs to the next blank. Only true, false, null and plain decimals become
        // JSON values, so 1e3 or +1 stay strings.
        int end = pos;
        while (end < s.size() && !s.at(end).isSpace())
            ++end;
        const QString word = s.mid(pos, end - pos);
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        QJsonValue v;
        if ((word == QLatin1String("true") || word == QLatin1String("false") ||
             word == QLatin1String("null") || number.match(word).hasMatch()) &&
            parseJson(word, &v))
            result.append(v);
        else
            result.append(word);
        pos = end;
    }
    *out = result;
    return true;
}

// Every filter key must match, and an empty filter matches every object.
bool matchesFilter(const QJsonObject& object, const QJsonObject& filter) {
    for (auto it = filter.constBegin(); it != filter.constEnd(); ++it)
        if (!matchValue(it.key(), object.value(it.key()), it.value()))
            return false;
    return true;
}

QJsonObject selectAttributes(const QJsonObject& object, const QJsonArray& attributes,
                             const QStringList& alwaysKept) {
    // With a non-empty list, the always-kept keys are copied first, then the listed ones; keys the
    // object lacks are skipped.
    if (attributes.isEmpty())
        return object;
    QJsonObject o;
    for (const QString& k : alwaysKept)
        if (object.contains(k))
            o.insert(k, object.value(k));
    for (const QJsonValue& a : attributes)
        if (object.contains(a.toString()))
            o.insert(a.toString(), object.value(a.toString()));
    return o;
}

} // namespace sim
