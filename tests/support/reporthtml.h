// Reads the tables back out of a depot report page: per table its header cells (with their
// column spans) and its data rows as plain texts.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kyt::test {

// One entry per table on the page; header and spans run in parallel, one entry per header cell,
// and each row holds the cell texts of one body row.
struct HtmlTable {
    QStringList header;
    QList<int> spans;
    QList<QStringList> rows;
};

// The cell text with its entities decoded and its blanks kept as written.
inline QString plainCell(QString html) {
    // &amp; is decoded last so that an escaped entity stays literal: "&amp;lt;" becomes "&lt;",
    // not "<".
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

inline QList<HtmlTable> parseTables(const QString& page) {
    QList<HtmlTable> tables;
    // Lazy .*? with dot-matches-everything makes each match stop at the first closing tag, across
    // line breaks; static, so each pattern is compiled once.
    static const QRegularExpression tableRe(QStringLiteral("<table[^>]*>(.*?)</table>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression headRe(QStringLiteral("<thead>(.*?)</thead>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyRe(QStringLiteral("<tbody>(.*?)</tbody>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Only th cells that carry a quoted colspan attribute are read; others are skipped, keeping
    // header and spans aligned.
    static const QRegularExpression thRe(QStringLiteral("<th[^>]*colspan=\"(\\d+)\"[^>]*>(.*?)</th>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression trRe(QStringLiteral("<tr>(.*?)</tr>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Only bare <td> tags without attributes count as cells.
    static const QRegularExpression tdRe(QStringLiteral("<td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    auto it = tableRe.globalMatch(page);
    while (it.hasNext()) {
        const QString table = it.next().captured(1);
        HtmlTable t;
        // Without a thead the capture is empty, so header and spans stay empty.
        auto th = thRe.globalMatch(headRe.match(table).captured(1));
        while (th.hasNext()) {
            const auto m = th.next();
            t.spans << m.captured(1).toInt();
            t.header << plainCell(m.captured(2));
        }
        // Rows are taken from tbody only, so header rows never appear in rows.
        auto tr = trRe.globalMatch(bodyRe.match(table).captured(1));
        while (tr.hasNext()) {
            QStringList cells;
            auto td = tdRe.globalMatch(tr.next().captured(1));
            while (td.hasNext())
                cells << plainCell(td.next().captured(1));
            // A row without td cells is still added, as an empty list.
            t.rows << cells;
        }
        tables << t;
    }
    return tables;
}

} // namespace kyt::test
