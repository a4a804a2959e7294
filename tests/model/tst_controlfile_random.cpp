// Bounded random inputs for the control-file reader: generated from the file's own
// vocabulary and mutated from the fixtures. Every input must end in a load, a validation
// error or dataLoaded(false), and whatever loads must be writable and readable again.
// KYT_RANDOM_SEED=<n> repeats a run.
#include "../fuzz/controlfilecheck.h"
#include "logging.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

using namespace kyt;

namespace {

// Returns a reference to a uniformly chosen element: the index is drawn from 0 to size minus one,
// so the list must hold at least one element and must outlive the reference (all lists passed here
// are static or live for the whole loop).
template <typename T> const T& pick(QRandomGenerator& rng, const QList<T>& list) {
    return list.at(static_cast<int>(rng.bounded(static_cast<quint32>(list.size()))));
}

// Draws the length from 0 to max inclusive (bound max + 1), then fills each byte with any of the
// 256 values, so the result may be empty and is usually not valid UTF-8; with max 4 the length is
// 0, 1, 2, 3 or 4.
QByteArray randomBytes(QRandomGenerator& rng, int max) {
    QByteArray b(static_cast<int>(rng.bounded(static_cast<quint32>(max + 1))), '\0');
    for (char& c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

// Text of the characters that matter to the reader, valid UTF-8.
QByteArray randomText(QRandomGenerator& rng, int max) {
    // Pieces are whole characters, so any concatenation stays valid UTF-8: separators and quoting
    // characters the reader splits on, digits and letters, a NUL byte, multi-byte sequences of
    // two, three and four bytes, and the marker text seen in changelog header lines.
    static const QList<QByteArray> pieces = {" ",
                                             "\t",
                                             "\r",
                                             ":",
                                             "[",
                                             "]",
                                             ";",
                                             "\"",
                                             "\\",
                                             "{",
                                             "}",
                                             ",",
                                             "0",
                                             "9",
                                             "a",
                                             "Z",
                                             "-",
                                             ".",
                                             QByteArray(1, '\0'),
                                             "\xc3\xa9",
                                             "\xe2\x82\xac",
                                             "\xf0\x9f\x98\x80",
                                             "urgency="};
    QByteArray out;
    // The count is of pieces, not bytes: with max 12 the text has 0 to 12 pieces, and since one
    // piece can be eight bytes ("urgency="), the byte length can reach 96.
    const int n = static_cast<int>(rng.bounded(static_cast<quint32>(max + 1)));
    for (int i = 0; i < n; ++i)
        out += pick(rng, pieces);
    return out;
}

// Builds a control-file-like text line by line from the reader's vocabulary: headers in several
// spellings, known and odd keys, values that are valid, out of range or JSON-like, and now and
// then raw bytes.
QByteArray generated(QRandomGenerator& rng) {
    // Mixed-case and upper-case spellings of the known sections, a section the reader does not
    // know, an unclosed bracket and a header padded with a blank and a tab.
    static const QList<QByteArray> headers = {
        "[Package]", "[product]", "[ProductDependency]", "[PRODUCTPROPERTY]", "[Changelog]",
        "[Other]",   "[",         " [Product]\t"};
    // Keys of all sections, plus a key with a trailing blank, one with a leading blank and the
    // empty key, which yields a line starting with the colon.
    static const QList<QByteArray> keys = {"version",
                                           "depends",
                                           "incremental",
                                           "type",
                                           "id",
                                           "name",
                                           "description",
                                           "advice",
                                           "priority",
                                           "licenseRequired",
                                           "productClasses",
                                           "setupScript",
                                           "customScript",
                                           "userLoginScript",
                                           "action",
                                           "requiredProduct",
                                           "requiredAction",
                                           "requiredStatus",
                                           "requirementType",
                                           "multivalue",
                                           "editable",
                                           "values",
                                           "default",
                                           "Custom",
                                           "id ",
                                           "",
                                           " NAME"};
    // Values valid for some key and wrong for others: words for type and status fields, truth
    // values in both cases, out-of-range priorities, JSON lists (also escaped ones), an unclosed
    // brace, changelog lines and a number too large for any integer.
    static const QList<QByteArray> values = {"",
                                             "1",
                                             "2.corr3corr",
                                             "localboot",
                                             "netboot",
                                             "server",
                                             "unicode",
                                             "bool",
                                             "True",
                                             "False",
                                             "true",
                                             "setup",
                                             "installed",
                                             "before",
                                             "-5",
                                             "101",
                                             "x.veskscript",
                                             "a.txt",
                                             "[\"a\", \"b\"]",
                                             "[]",
                                             "[1]",
                                             "\"t\"",
                                             "{",
                                             "urgency=low",
                                             "p (1.0-1) stable; urgency=low",
                                             " * text",
                                             "\xc3\xa9",
                                             "\r",
                                             ":",
                                             "[\"\\u00e9\\n\"]",
                                             "99999999999999999999"};
    QByteArray out;
    // About one input in 20 starts with these three bytes before the first line.
    if (rng.bounded(20) == 0)
        out += "\xef\xbb\xbf";
    // One line end is chosen for the whole input, CRLF in one case of four; other carriage returns
    // come only from the pieces and values.
    const QByteArray eol = rng.bounded(4) == 0 ? QByteArray("\r\n") : QByteArray("\n");
    // 0 to 59 lines, so an empty input is among the cases.
    const int lines = static_cast<int>(rng.bounded(60));
    for (int i = 0; i < lines; ++i) {
        // Of the ten outcomes, two give a header, one an empty line, one a bare value, one free
        // text and the remaining five (the default) a key and value line.
        switch (rng.bounded(10)) {
        case 0:
        case 1:
            out += pick(rng, headers);
            break;
        case 2:
            break; // empty line
        case 3:
            out += pick(rng, values); // continuation or changelog text
            break;
        case 4:
            // Raw bytes in one case of 30 are what makes some inputs invalid UTF-8, the path that
            // ends in dataLoaded(false).
            out += rng.bounded(30) == 0 ? randomBytes(rng, 6) : randomText(rng, 12);
            break;
        default:
            // The blank after the colon is there half the time; with the empty key the line is
            // just a colon and a value.
            out += pick(rng, keys) + ':' + (rng.bounded(2) ? " " : "") + pick(rng, values);
        }
        // Every line but the last ends with the line end; the last gets one half the time, so
        // inputs with and without a final line end both occur.
        if (i + 1 < lines || rng.bounded(2))
            out += eol;
    }
    return out;
}

// Takes the fixture by value, so the list of fixtures stays unchanged; applies 1 to 8 edits, each
// at a position drawn from the current size.
QByteArray mutated(QRandomGenerator& rng, QByteArray b) {
    const int edits = 1 + static_cast<int>(rng.bounded(8));
    // The loop stops once the array is empty, since no position can be drawn then; a truncation at
    // position 0 empties it.
    for (int i = 0; i < edits && !b.isEmpty(); ++i) {
        const int at = static_cast<int>(rng.bounded(static_cast<quint32>(b.size())));
        switch (rng.bounded(4)) {
        case 0:
            b[at] = static_cast<char>(rng.bounded(256));
            break;
        case 1:
            b.insert(at, randomBytes(rng, 4));
            break;
        case 2:
            // Removes 1 to 16 bytes starting at the position; a removal reaching past the end
            // stops at the end.
            b.remove(at, 1 + static_cast<int>(rng.bounded(16)));
            break;
        default:
            // Drops everything from the position on, so a fixture can end in the middle of a line
            // or of a multi-byte character.
            b.truncate(at);
        }
    }
    return b;
}

} // namespace

class TestControlFileRandom : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Logger::setBootstrapMode(false); }

    void randomInputs() {
        bool seeded = false;
        // qEnvironmentVariableIntValue clears seeded when the variable is unset or not an integer,
        // and then the fixed seed is used, so a plain run is repeatable; a negative value wraps to
        // a large seed through the conversion to quint32.
        const quint32 seed = qEnvironmentVariableIntValue("KYT_RANDOM_SEED", &seeded);
        QRandomGenerator rng(seeded ? seed : 20150427u);
        QList<QByteArray> fixtures;
        // Every file of the rewrite folder becomes a fixture, read as text and encoded back to
        // UTF-8, and the example control file is added last.
        const QString dir = test::testData(QStringLiteral("model/rewrite"));
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            fixtures << QByteArray(test::readFile(QDir(dir).filePath(name)).toUtf8());
        fixtures << QByteArray(
            test::readFile(test::testData(QStringLiteral("model/example_control"))).toUtf8());
        // The example file is always added, so two or more fixtures means the rewrite folder gave
        // at least one.
        QVERIFY(fixtures.size() >= 2);

        int loaded = 0, refused = 0, undecodable = 0, runs = 0;
        QElapsedTimer timer;
        timer.start();
        // Bounded by count and by time, so that sanitizer builds stay short.
        while (runs < 20000 && timer.elapsed() < 4000) {
            // runs is still the count before this input, so even counts (the first input included)
            // mutate a fixture and odd counts generate a text.
            const QByteArray input = runs % 2 ? generated(rng) : mutated(rng, pick(rng, fixtures));
            ++runs;
            const QString problem = fuzz::checkControlBytes(input);
            // The input goes into the message as Base64, so a failing input with NUL or invalid
            // bytes can be copied out and replayed.
            QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(" for input ") +
                                                   QString::fromLatin1(input.toBase64())));
            // Outcome counts, to be sure the inputs reach all three ends.
            ControlFileData data;
            bool ok = false;
            // A new object each pass: the connection ends when data is destroyed at the end of the
            // pass, so the lambda never writes to ok after it is gone.
            connect(&data, &ControlFileData::dataLoaded, this, [&](bool v) { ok = v; });
            try {
                data.load_control_bytes(input);
                // Without an exception the input counts as loaded only if dataLoaded(true) came;
                // dataLoaded(false) or no signal at all both count as not UTF-8.
                ++(ok ? loaded : undecodable);
            } catch (const ValidationError&) {
                // Only ValidationError is expected from a refused field; any other exception
                // leaves the test function and fails it.
                ++refused;
            }
        }
        qInfo("%d inputs: %d loaded, %d refused by a field, %d not UTF-8", runs, loaded, refused,
              undecodable);
        // The time limit can cut the loop short, but fewer than 500 inputs means the run proved
        // too little.
        QVERIFY(runs >= 500);
        // All three outcomes must occur at least once, so a change to the vocabularies that stops
        // reaching one of them fails here.
        QVERIFY(loaded > 0 && refused > 0 && undecodable > 0);
    }
};

QTEST_GUILESS_MAIN(TestControlFileRandom)
#include "tst_controlfile_random.moc"
