// One entry of an extended changelog, and the text rules of changelogs: header and
// footer lines, rendering a list of entries, and splitting a text into entries.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kyt {

class ChangelogEntry {
public:
    explicit ChangelogEntry(const QString& productId = QString());

    QString productId() const { return m_productId; }
    void set_productId(const QString& value) { m_productId = value; }
    // By convention "(" + product version + "-" + package version + ")".
    QString version() const { return m_version; }
    void set_version(const QString& value) { m_version = value; }
    // Trimmed value one of CHLOG_STATI; stored as given.
    QString status() const { return m_status; }
    void set_status(const QString& value);
    // Must contain the configured block marker (any case); stored as given.
    QString urgency() const { return m_urgency; }
    void set_urgency(const QString& value);
    // Header text used instead of the standard header line when it is not empty.
    QString individual() const { return m_individual; }
    void set_individual(const QString& value) { m_individual = value; }
    // The body: by convention a line feed, " * " lines and the footer. Must not contain the
    // configured block marker (any case): that line would be read as the next entry's header.
    QString text() const { return m_text; }
    void set_text(const QString& value);

    // "testpak (1.0-1) stable; urgency=low"
    QString header() const;

    bool operator==(const ChangelogEntry& other) const;
    bool operator!=(const ChangelogEntry& other) const { return !(*this == other); }

private:
    QString m_productId;
    QString m_version;
    QString m_status;
    QString m_urgency;
    QString m_individual;
    QString m_text;
};

// Two line feeds, " -- ", maintainer, " <", address, ">  ", long time stamp, line feed;
// from the settings and the clock of this moment.
QString changelog_footer();

// The block marker in effect: the setting chlog_block_marker, or CHLOG_BLOCKMARKER
// when the setting is empty (an empty marker would make every line a header).
QString changelog_block_marker();

// Pure text functions behind ControlFileData's changelog members; the record's id and
// versions are passed in for the initial and the converted entry.
namespace changelog {

struct ProductInfo {
    QString id;
    QString productversion;
    QString packageversion;
};

// Joins the entries: line feed, header (or individual text), line feed, body per entry;
// the whole trimmed.
QString render(const QList<ChangelogEntry>& entries);
// Table form: one row of header words + details per entry.
QList<QStringList> table(const QString& text, const ProductInfo& product);
// Entry form; throws ValidationError on a malformed header.
QList<ChangelogEntry> entries(const QString& text, const ProductInfo& product);
// Whether the table and entry forms hold an entry the text itself lacks: the initial entry
// of an empty text, or the converted free text in front of the first header line.
bool converts(const QString& text);

} // namespace changelog

} // namespace kyt
