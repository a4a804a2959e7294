/*
 * Splits changelog text into entries at lines that contain the configured block marker, and turns
 * them into table rows or validated ChangelogEntry objects. split() is the single pass behind both
 * table() and entries(). An empty text yields one made-up initial entry, and text in front of the
 * first header line becomes a made-up "Converted" entry whose body is quoted and given a footer.
 * The marker, maintainer name and mail address come from ConfigHandler when an instance exists;
 * otherwise defaults apply.
 */
#include "changelog.h"

#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "tools.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace kyt {

namespace {

// Reads a setting through a member-function pointer, and returns the fallback when
// ConfigHandler::cfg() yields no instance.
QString settingOrDefault(QString (ConfigHandler::*getter)() const, const QString& fallback) {
    const ConfigHandler* cfg = ConfigHandler::cfg();
    return cfg ? (cfg->*getter)() : fallback;
}

// Python-style rstrip(): trailing white space removed.
QString rstripped(const QString& text) {
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The lines of a text without their line ends (LF, CR LF or a lone CR).
QStringList textLines(const QString& text) {
    // The order of the alternatives matters: \r\n is tried before \n and \r, so a CR LF gives one
    // break, not an extra empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = text.split(lineEnd);
    // A final line end does not open another line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString defaultUrgency() {
    const QString marker = changelog_block_marker();
    // A configured marker that differs from the default only in case still gets the default's
    // spelling.
    if (marker.compare(CHLOG_BLOCKMARKER, Qt::CaseInsensitive) == 0)
        return CHLOG_BLOCKMARKER + CHLOG_URGENCIES.first();
    // Entries made here must pass the urgency rule under a marker of the user's own.
    return marker + CHLOG_URGENCIES.first();
}

QString productVersionText(const changelog::ProductInfo& p) {
    // For example, product version 1.0 and package version 1 give "(1.0-1)".
    return QLatin1Char('(') + p.productversion + QLatin1Char('-') + p.packageversion + QLatin1Char(')');
}

// One entry of the split before it is turned into a row or a ChangelogEntry.
struct RawEntry {
    QStringList words;
    QString details;
    // Set only on the entry made from free text in front of the first header; split() later
    // rewrites its details into the quoted form.
    bool converted = false;
};

QString convertedDetails(const QString& freeText, bool tableForm) {
    const QString intro =
        QStringLiteral("\n") +
        QCoreApplication::translate("ControlFileData", "Converted freetext changelog entries:") +
        QStringLiteral("\n\n");
    // Trailing white space is cut before splitting, so "foo\n\n" quotes as a single line with no
    // empty "> " lines after it.
    const QStringList lines = rstripped(freeText).split(QLatin1Char('\n'));
    QString out = intro;
    if (tableForm) {
        // Table form frames the quoted lines with rules of 50 dashes indented 5 spaces and indents
        // each line further; the entry form uses a plain " > " prefix.
        const QString snip = QString(5, QLatin1Char(' ')) + QString(50, QLatin1Char('-')) + QLatin1Char('\n');
        out += snip;
        for (const QString& line : lines)
            out += QStringLiteral("      > ") + line + QLatin1Char('\n');
        out += snip;
    } else {
        for (const QString& line : lines)
            out += QStringLiteral(" > ") + line + QLatin1Char('\n');
    }
    return out + changelog_footer();
}

// Walks the lines once; details are taken when an entry ends, not after every line, so
// a long entry costs linear time.
QList<RawEntry> split(const QString& text, const changelog::ProductInfo& product, bool tableForm) {
    QList<RawEntry> result;
    // Text of only white space counts as empty and gets one initial entry built from the product
    // id and versions, the first status and the default urgency.
    if (text.trimmed().isEmpty()) {
        RawEntry initial;
        initial.words =
            QStringList{product.id, productVersionText(product), CHLOG_STATI.first(), defaultUrgency()};
        initial.details = QStringLiteral("\n") +
                          QCoreApplication::translate("ControlFileData", " * Initial entry") +
                          changelog_footer();
        result << initial;
        return result;
    }
    const QString marker = changelog_block_marker();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString accumulated;
    // Stores the text gathered since the previous header in the last entry, with trailing white
    // space cut to a single line feed; with no entry yet it does nothing.
    auto closeLast = [&]() {
        if (!result.isEmpty())
            result.last().details = rstripped(accumulated) + QLatin1Char('\n');
    };
    for (const QString& line : textLines(text)) {
        // A line containing the marker anywhere, in any case, starts a new entry; this is why
        // set_text forbids the marker in bodies.
        if (line.contains(marker, Qt::CaseInsensitive)) {
            closeLast();
            accumulated.clear();
            // Words are split at runs of white space, e.g. "testpak (1.0-1) stable; urgency=low"
            // gives four words, the third being "stable;".
            QStringList words = line.trimmed().split(blanks, Qt::SkipEmptyParts);
            if (words.size() >= 3) {
                QString& status = words[2];
                int from = 0;
                int to = status.size();
                // Semicolons are stripped from both ends of the status word only, so "stable;"
                // becomes "stable" while "sta;ble" stays as it is.
                while (from < to && status.at(from) == QLatin1Char(';'))
                    ++from;
                while (to > from && status.at(to - 1) == QLatin1Char(';'))
                    --to;
                status = status.mid(from, to - from);
            }
            RawEntry entry;
            entry.words = words;
            result << entry;
        } else {
            accumulated += line;
            accumulated += QLatin1Char('\n');
            // Lines before any header create the converted entry once; later lines keep adding to
            // its text until the first header closes it.
            if (result.isEmpty()) {
                RawEntry converted;
                converted.converted = true;
                converted.words =
                    QStringList{QCoreApplication::translate("ControlFileData", "Converted"),
                                productVersionText(product), CHLOG_STATI.first(), defaultUrgency()};
                result << converted;
            }
        }
    }
    // The final entry has no following header to close it, so it is closed here.
    closeLast();
    // Only the first entry can be a converted one, since that entry is created only while the
    // result is still empty.
    if (!result.isEmpty() && result.first().converted)
        result.first().details = convertedDetails(result.first().details, tableForm);
    return result;
}

} // namespace

ChangelogEntry::ChangelogEntry(const QString& productId)
    : m_productId(productId) {}

void ChangelogEntry::set_status(const QString& value) {
    const QString trimmed = value.trimmed();
    // Only the trimmed value is checked, but the value as given is stored, so " stable " passes
    // and keeps its spaces.
    if (!CHLOG_STATI.contains(trimmed))
        throw ValidationError(
            QCoreApplication::translate("ChangelogEntry", "Status must be testing or stable: ") + trimmed);
    m_status = value;
}

void ChangelogEntry::set_urgency(const QString& value) {
    const QString marker = changelog_block_marker();
    // A case-insensitive substring test: any value containing the marker anywhere passes.
    if (!value.contains(marker, Qt::CaseInsensitive))
        throw ValidationError(
            QCoreApplication::translate("ChangelogEntry",
                                        "Urgency doesn't contain block marker for extended mode: ") +
            value.trimmed() + QStringLiteral(" (Marker: ") + marker + QLatin1Char(')'));
    m_urgency = value;
}

void ChangelogEntry::set_text(const QString& value) {
    // Every line with the marker opens an entry when the text is split again: such a line in
    // the body would turn into a header of its own (mostly a malformed one, which then
    // blocks adding entries to the changelog).
    const QString marker = changelog_block_marker();
    if (value.contains(marker, Qt::CaseInsensitive))
        throw ValidationError(
            QCoreApplication::translate("ChangelogEntry",
                                        "The details of an entry cannot contain the block marker: ") +
                marker,
            QStringLiteral("details"));
    m_text = value;
}

QString ChangelogEntry::header() const {
    // The semicolon after the status is written here, matching the one split() strips from the
    // status word.
    return m_productId + QLatin1Char(' ') + m_version + QLatin1Char(' ') + m_status + QStringLiteral("; ") +
           m_urgency;
}

bool ChangelogEntry::operator==(const ChangelogEntry& o) const {
    return m_productId == o.m_productId && m_version == o.m_version && m_status == o.m_status &&
           m_urgency == o.m_urgency && m_individual == o.m_individual && m_text == o.m_text;
}

QString changelog_footer() {
    const QString name = settingOrDefault(&ConfigHandler::packagemaintainer, QString());
    const QString mail = settingOrDefault(&ConfigHandler::mailaddress, QString());
    // An empty name or address still produces " -- " and the angle brackets; the time stamp is
    // taken at call time, so two calls may differ.
    return QStringLiteral("\n\n -- ") + name + QStringLiteral(" <") + mail + QStringLiteral(">  ") +
           Helper::timestamp_changelog() + QLatin1Char('\n');
}

QString changelog_block_marker() {
    const QString marker = settingOrDefault(&ConfigHandler::chlog_block_marker, CHLOG_BLOCKMARKER);
    // A present config whose setting is empty also falls back to the default marker.
    return marker.isEmpty() ? CHLOG_BLOCKMARKER : marker;
}

namespace changelog {

QString render(const QList<ChangelogEntry>& entries) {
    QString out;
    for (const ChangelogEntry& e : entries) {
        out += QLatin1Char('\n');
        out += e.individual().isEmpty() ? e.header() : e.individual();
        out += QLatin1Char('\n');
        out += e.text();
    }
    // Trimming removes the leading line feed of the first entry and trailing white space after the
    // last body.
    return out.trimmed();
}

QList<QStringList> table(const QString& text, const ProductInfo& product) {
    QList<QStringList> rows;
    const QList<RawEntry> raw = split(text, product, true);
    rows.reserve(raw.size());
    for (const RawEntry& r : raw)
        rows << (QStringList(r.words) << r.details);
    return rows;
}

QList<ChangelogEntry> entries(const QString& text, const ProductInfo& product) {
    QList<ChangelogEntry> result;
    const QList<RawEntry> raw = split(text, product, false);
    result.reserve(raw.size());
    for (const RawEntry& r : raw) {
        // Fewer than four words means product, version, status or urgency is missing; words beyond
        // the fourth are ignored.
        if (r.words.size() < 4)
            throw ValidationError(
                QCoreApplication::translate("ControlFileData", "Changelog header has too few words: ") +
                r.words.join(QLatin1Char(' ')));
        ChangelogEntry e(r.words.at(0));
        e.set_version(r.words.at(1));
        e.set_status(r.words.at(2));
        e.set_urgency(r.words.at(3));
        e.set_text(r.details);
        result << e;
    }
    return result;
}

bool converts(const QString& text) {
    if (text.trimmed().isEmpty())
        return true;
    const QStringList lines = textLines(text);
    // Matches split(): a first line without the marker, even a blank one, ends up in the converted
    // entry.
    return lines.isEmpty() || !lines.first().contains(changelog_block_marker(), Qt::CaseInsensitive);
}

} // namespace changelog

} // namespace kyt
