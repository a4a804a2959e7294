// Random product data through the control-file writer and reader: what the record holds is
// written so that the reader gives it back (write, read: equal), and the written form is
// stable (write, read, write: the same bytes). Texts hold what forms accept: commas, quotes,
// backslashes, brackets, blanks, carriage returns, non-ASCII, empty lists, and later lines that
// look like keys, section headers or escaped lines. One fixed seed and a few new ones per run;
// the seed is in the name of each data row, and KYT_RANDOM_SEED=<n> repeats one.
#include "datadefinition.h"
#include "errors.h"
#include "logging.h"
#include "modelenv.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace kyt;

namespace {

// Whether the reader keeps the line as a later line of an unknown key's value: not blank, not
// the start of a section, not a key it knows (the generator's keys, trimmed, in any case).
bool keptAfterUnknownKey(const QString& line) {
    // Compared with the upper-cased, trimmed text before the first colon, so "Type", " version"
    // and "ID" all match; "Custom", "note", "requiredProduct" and "values" from line() are not
    // listed and such lines count as kept.
    static const QStringList known = {"TYPE", "VERSION", "ID", "NAME", "DESCRIPTION", "ADVICE", "PRIORITY"};
    // colon > 0 makes a line that starts with a colon no key: ": x" is kept, " name: x" is not
    // (left part " name" gives "NAME"), and "  [a]" is not because it starts with a bracket after
    // trimming.
    const int colon = line.indexOf(QLatin1Char(':'));
    return !line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('[')) &&
           !(colon > 0 && known.contains(line.left(colon).trimmed().toUpper()));
}

// Wraps one seeded generator; fill() draws every value of a record from it in a fixed order, so
// the same seed gives the same 400 records.
class Generator {
public:
    explicit Generator(quint32 seed)
        : m_rng(seed) {}

    // Inclusive bound: upTo(n) gives 0 to n, e.g. upTo(3) one of 0, 1, 2, 3.
    int upTo(int n) { return static_cast<int>(m_rng.bounded(static_cast<quint32>(n + 1))); }
    // upTo(99) gives 100 equally likely values, so chance(70) is true for 70 of them.
    bool chance(int percent) { return upTo(99) < percent; }
    // upTo(size - 1) gives a valid index; an empty list would ask for a bound of 0.
    template <typename T> T pick(const QList<T>& list) { return list.at(upTo(list.size() - 1)); }

    // Length from min to max inclusive, e.g. chars(idChars, 1, 20) gives 1 to 20 characters; the
    // alphabet must not be empty and max must not be below min.
    QString chars(const QString& alphabet, int min, int max) {
        QString out;
        const int n = min + upTo(max - min);
        for (int i = 0; i < n; ++i)
            out += alphabet.at(upTo(alphabet.size() - 1));
        return out;
    }

    // One line of free text (no line feed).
    QString plain(int max = 8) {
        // The blank is listed twice, so it comes twice as often as any other piece; the words
        // match section names so lines can look like headers.
        static const QStringList pieces = {"a",
                                           "Z",
                                           "0",
                                           " ",
                                           " ",
                                           "\t",
                                           ",",
                                           "\"",
                                           "\\",
                                           "]",
                                           "{",
                                           "}",
                                           ";",
                                           "=",
                                           "-",
                                           "*",
                                           "/",
                                           "#",
                                           QString::fromUtf8("\xc3\xa9"),
                                           QString::fromUtf8("\xe2\x82\xac"),
                                           QString::fromUtf8("\xf0\x9f\x98\x80"),
                                           "Product",
                                           "Changelog",
                                           "word"};
        QString out;
        // 0 to max pieces, so the result may be empty or only blanks.
        const int n = upTo(max);
        for (int i = 0; i < n; ++i)
            out += pick(pieces);
        return out;
    }

    // A later line of a multi-line text: plain, or one the reader could take for a key, a
    // section header or the escape of one of those.
    QString line(bool markerAllowed = true) {
        // Keys in mixed case, known and unknown to the reader, plus one with a leading blank and
        // the empty key.
        static const QStringList keys = {"Type",   "version",  "ID",     "name", "description",
                                         "advice", "priority", "Custom", "note", "requiredProduct",
                                         "values", " x",       ""};
        // Draws again until a line passes the check at the end of the loop body.
        for (;;) {
            QString l;
            // upTo(6) gives 0 to 6; value 6 falls to the default case, the changelog-marker line.
            switch (upTo(6)) {
            case 0:
                l = plain();
                break;
            case 1:
                l = pick(keys) + QLatin1Char(':') + (chance(50) ? QStringLiteral(" ") : QString()) + plain();
                break;
            case 2:
                l = pick(QStringList{"", " ", "  ", "\t"}) + QLatin1Char('[') + plain(3) + QLatin1Char(']') +
                    plain();
                break;
            case 3:
                // Recursion prefixes a blank to a line that already passed the check; the prefixed
                // line is checked again, so chains of leading blanks can occur.
                l = QLatin1Char(' ') + line(markerAllowed);
                break;
            case 4:
                // Lines that are blank or hold only a carriage return, to test that such later
                // lines are kept exactly.
                l = pick(QStringList{"", " ", "\t", "\r", " \r"});
                break;
            case 5:
                // A line ending in a carriage return before the line feed that join() adds, to
                // test that the reader does not drop it.
                l = plain() + QLatin1Char('\r');
                break;
            default:
                // When markers are not allowed (changelog entry texts), a plain line stands in its
                // place.
                l = markerAllowed ? QStringLiteral("x (1.0-1) stable; urgency=low") : plain();
            }
            // Lines that are a section header cannot be written: the setters refuse them.
            static const QStringList headers = {"[PACKAGE]", "[PRODUCT]", "[PRODUCTDEPENDENCY]",
                                                "[PRODUCTPROPERTY]", "[CHANGELOG]"};
            // Refuses lines equal to one of the five section headers after trimming and
            // upper-casing, e.g. " [product] " gives "[PRODUCT]" and is drawn again while
            // "[Other]" passes; without markerAllowed, any "urgency=" in any case is refused too.
            if (!headers.contains(l.trimmed().toUpper()) &&
                (markerAllowed || !l.contains(QLatin1String("urgency="), Qt::CaseInsensitive)))
                return l;
        }
    }

    // First line plain in 70 of 100 cases, else one from line(); then 0 to maxLines later lines,
    // joined by line feeds with none at the end.
    QString text(int maxLines, bool markerAllowed = true) {
        QStringList lines{chance(70) ? plain() : line(markerAllowed)};
        const int n = upTo(maxLines);
        for (int i = 0; i < n; ++i)
            lines << line(markerAllowed);
        return lines.join(QLatin1Char('\n'));
    }

    // One line, non-empty after trimming.
    QString singleLine() {
        for (;;) {
            const QString l = plain(10);
            if (!l.trimmed().isEmpty())
                return l;
        }
    }

    // upTo(3) gives 0 to 3: 0 is an empty text, 1 an empty list, 2 and 3 a filled list, so a list
    // comes half the time.
    QVariant listValue() {
        switch (upTo(3)) {
        case 0:
            return QString(); // no values offered
        case 1:
            return QStringList();
        default: {
            static const QStringList pieces = {"a",
                                               "b",
                                               ",",
                                               ", ",
                                               "\"",
                                               "\\",
                                               "[",
                                               "]",
                                               " ",
                                               "\n",
                                               "\t",
                                               "\r",
                                               "/",
                                               "\x01",
                                               QString::fromUtf8("\xc3\xa4"),
                                               QString::fromUtf8("\xf0\x9f\x98\x80"),
                                               "Hello, world",
                                               ""};
            QStringList list;
            // 1 to 4 elements of 0 to 4 pieces each, so elements can be empty and can hold commas,
            // quotes, backslashes, brackets, line feeds and a control character.
            const int n = 1 + upTo(3);
            for (int i = 0; i < n; ++i) {
                QString element;
                const int m = upTo(4);
                for (int k = 0; k < m; ++k)
                    element += pick(pieces);
                list << element;
            }
            return list;
        }
        }
    }

    // Sets every field that difference() compares, each drawn from the generator in a fixed order.
    void fill(ControlFileData& d) {
        static const QString idChars = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-_.");
        static const QString versionChars = QStringLiteral("abcz0123456789.");
        d.set_id(chars(idChars, 1, 20));
        d.set_name(singleLine());
        // Texts with lines that cannot be written are refused (tested apart): another one.
        for (;;) {
            // If set_advice throws after set_description has worked, the next pass sets both
            // again, so the two kept texts come from the same pass.
            try {
                d.set_description(text(6));
                d.set_advice(chance(50) ? text(4) : QString());
                break;
            } catch (const ValidationError&) {
            }
        }
        d.set_type(pick(QStringList{"localboot", "netboot"}));
        d.set_productversion(chars(versionChars, 1, 10));
        d.set_packageversion(chars(versionChars, 1, 8));
        // upTo(200) - 100 gives -100 to 100.
        d.set_priority(upTo(200) - 100);
        d.set_licenseRequired(pick(QStringList{"True", "False"}));
        // Minimum length 0, so depends is empty in some records.
        d.set_depends(chars(idChars, 0, 8));
        d.set_incremental(pick(QStringList{"True", "False"}));
        // File names as a file dialog gives them (no blanks around: a value is read trimmed).
        const QString nameChars = QStringLiteral("abcXYZ09_-.[");
        // The name characters include "[", which tests that a bracket inside a value is not read
        // as a header.
        d.set_setupScript(chance(70) ? chars(nameChars, 1, 8) + QStringLiteral("x.veskscript") : QString());
        d.set_uninstallScript(chance(50) ? QStringLiteral("uninstall.ins") : QString());
        d.set_customScript(chance(30) ? chars(nameChars, 1, 5) + QStringLiteral("c.py") : QString());

        // 0 to 3 dependencies per record.
        const int dependencies = upTo(3);
        for (int i = 0; i < dependencies; ++i) {
            ProductDependency dep;
            dep.set_dependencyForAction(pick(QStringList{"setup", "update", "uninstall"}));
            dep.set_requiredProductId(chars(idChars, 1, 12));
            // Either the required action or the required status is set, never both in one
            // dependency.
            if (chance(50))
                dep.set_requiredAction(pick(QStringList{"setup", "uninstall", "update", "custom", "once"}));
            else
                dep.set_requiredInstallationStatus(pick(QStringList{"", "installed", "not_installed"}));
            dep.set_requirementType(pick(QStringList{"", "before", "after"}));
            d.dependencies_append(dep);
        }
        // 0 to 4 properties; the index appended as the last character keeps their names distinct
        // within a record.
        const int properties = upTo(4);
        for (int i = 0; i < properties; ++i) {
            ProductProperty p(chars(QStringLiteral("abcdXYZ0129-_"), 1, 12) + QString::number(i));
            // A text property in 70 of 100 cases, with its flags and list values; else a
            // truth-value property with only a default, which may be empty.
            if (chance(70)) {
                p.set_type(QStringLiteral("unicode"));
                p.set_multivalue(pick(QStringList{"True", "False"}));
                p.set_editable(pick(QStringList{"True", "False"}));
                p.set_values(listValue());
                p.set_default(listValue());
            } else {
                p.set_type(QStringLiteral("bool"));
                p.set_default(pick(QStringList{"True", "False", ""}));
            }
            p.set_description(plain(10));
            d.properties_append(p);
        }

        // Structured changelog entries in 60 of 100 records, else free text.
        if (chance(60)) {
            QList<ChangelogEntry> entries;
            const int n = 1 + upTo(2);
            for (int i = 0; i < n; ++i) {
                ChangelogEntry e(d.id());
                // One or two entries, versioned "(1.0-1)" and "(1.0-2)".
                e.set_version(QStringLiteral("(1.0-%1)").arg(i + 1));
                e.set_status(pick(QStringList{"stable", "testing", "experimental"}));
                e.set_urgency(QStringLiteral("urgency=") + pick(QStringList{"low", "middle", "high"}));
                // markerAllowed false keeps every later line free of "urgency=", so no line of the
                // text can be taken for the header of another entry.
                e.set_text(QLatin1Char('\n') + text(5, false) + changelog_footer());
                entries << e;
            }
            d.set_changelog(entries);
        } else {
            d.set_changelog(text(6));
        }

        IgnoredConfigs ignored;
        // Each of the two sections gets 0 to 2 unknown keys.
        for (const QString& section : {QStringLiteral("[PACKAGE]"), QStringLiteral("[PRODUCT]")}) {
            const int n = upTo(2);
            for (int i = 0; i < n; ++i) {
                // The index at the end keeps the keys of one section distinct, also after
                // upper-casing for the map key.
                const QString key =
                    QStringLiteral("X-") + chars(QStringLiteral("abcXYZ019"), 1, 6) + QString::number(i);
                // The first line is trimmed because the reader gives a value back trimmed; it may
                // be empty.
                QString value = plain().trimmed();
                // Later lines as the reader keeps them: not blank, not a section start, not a
                // known key (those lines would be read as what they look like).
                const int more = upTo(2);
                for (int k = 0; k < more; ++k) {
                    QString continuation;
                    // An empty string fails keptAfterUnknownKey, so at least one line is drawn.
                    while (!keptAfterUnknownKey(continuation))
                        continuation = line();
                    value += QLatin1Char('\n') + continuation;
                }
                // The map is keyed by the upper-cased key, while IgnoredConfig holds the original
                // spelling and the value.
                ignored[section].insert(key.toUpper(), IgnoredConfig{key, value});
            }
        }
        d.set_ignoredConfigs(ignored);
    }

private:
    QRandomGenerator m_rng;
};

// The prefix tells a list from a text, so an empty list and an empty text differ in the failure
// message.
QString quoted(const QVariant& v) {
    return v.userType() == QMetaType::QStringList
               ? QStringLiteral("list ") + v.toStringList().join(QStringLiteral("|"))
               : QStringLiteral("text ") + v.toString();
}

// The first field in which the two records differ, with both values; empty when equal.
QString difference(const ControlFileData& a, const ControlFileData& b) {
    // Gives an empty string for equal values, else "name: [x] != [y]".
    const auto field = [](const QString& name, const QString& x, const QString& y) {
        return x == y ? QString() : name + QStringLiteral(": [") + x + QStringLiteral("] != [") + y + ']';
    };
    // All fields are compared first; the first non-empty entry in this order is the one reported.
    const QStringList simple = {
        field("depends", a.depends(), b.depends()),
        field("incremental", a.incremental(), b.incremental()),
        field("id", a.id(), b.id()),
        field("name", a.name(), b.name()),
        field("description", a.description(), b.description()),
        field("advice", a.advice(), b.advice()),
        field("type", a.type(), b.type()),
        field("productversion", a.productversion(), b.productversion()),
        field("packageversion", a.packageversion(), b.packageversion()),
        field("priority", QString::number(a.priority()), QString::number(b.priority())),
        field("licenseRequired", a.licenseRequired(), b.licenseRequired()),
        field("scripts", a.scripts().join('|'), b.scripts().join('|')),
        field("changelog", a.changelog(), b.changelog()),
    };
    for (const QString& s : simple)
        if (!s.isEmpty())
            return s;
    if (a.dependencies() != b.dependencies())
        return QStringLiteral("dependencies");
    const QList<PropertyRow> pa = a.properties();
    const QList<PropertyRow> pb = b.properties();
    if (pa.size() != pb.size())
        return QStringLiteral("number of properties");
    for (int i = 0; i < pa.size(); ++i) {
        // On the first unequal row, the first seven columns of both rows are shown side by side.
        if (!rows_equal(pa.at(i), pb.at(i))) {
            QStringList fields;
            for (int f = 0; f < 7; ++f)
                fields << quoted(pa.at(i).value(f)) + QStringLiteral(" / ") + quoted(pb.at(i).value(f));
            return QStringLiteral("property %1: ").arg(i) + fields.join(QStringLiteral("; "));
        }
    }
    if (!(a.ignoredConfigs() == b.ignoredConfigs()))
        return QStringLiteral("unknown keys");
    return QString();
}

} // namespace

class TestControlFileRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Logger::setBootstrapMode(false); }

    void writeReadWrite_data() {
        // One data row per seed; a set KYT_RANDOM_SEED gives only that row.
        QTest::addColumn<quint32>("seed");
        bool repeat = false;
        const quint32 chosen = static_cast<quint32>(qEnvironmentVariableIntValue("KYT_RANDOM_SEED", &repeat));
        if (repeat) {
            QTest::addRow("seed %u", chosen) << chosen;
            return;
        }
        // The fixed seed is always a row; the three others come from the global generator and
        // differ from run to run, and each row's name holds its seed.
        QTest::addRow("seed %u", 20150427u) << 20150427u;
        for (int i = 0; i < 3; ++i) {
            const quint32 seed = QRandomGenerator::global()->generate();
            QTest::addRow("seed %u", seed) << seed;
        }
    }
    void writeReadWrite() {
        QFETCH(quint32, seed);
        test::ModelEnv env;
        Generator gen(seed);
        // 400 records per seed, each written, read back, compared and written again.
        for (int record = 0; record < 400; ++record) {
            ControlFileData data;
            gen.fill(data);
            // The UTF-8 bytes are what the reader gets and what the second write must reproduce.
            const QByteArray written = data.control_text().toUtf8();
            ControlFileData back;
            bool loaded = false;
            // loaded changes only through dataLoaded, so a missing signal and dataLoaded(false)
            // both fail the check below.
            connect(&back, &ControlFileData::dataLoaded, this, [&loaded](bool ok) { loaded = ok; });
            try {
                back.load_control_bytes(written);
            } catch (const ValidationError& e) {
                QFAIL(qPrintable(QStringLiteral("record %1: %2\n%3")
                                     .arg(record)
                                     .arg(e.message(), QString::fromUtf8(written))));
            }
            QVERIFY2(loaded,
                     qPrintable(QStringLiteral("record %1 not read: %2").arg(record).arg(back.load_error())));
            // Reading must give back every compared field: write, read, equal.
            const QString diff = difference(data, back);
            QVERIFY2(
                diff.isEmpty(),
                qPrintable(
                    QStringLiteral("record %1: %2\n%3").arg(record).arg(diff, QString::fromUtf8(written))));
            // Writing the read record again must give the same bytes: write, read, write, the
            // same.
            QCOMPARE(back.control_text().toUtf8(), written);
        }
    }
};

QTEST_GUILESS_MAIN(TestControlFileRoundTrip)
#include "tst_controlfile_roundtrip.moc"
