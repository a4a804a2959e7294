/*
 * Qt Test cases for the static Helper functions in tools.h. They cover reversible password
 * encryption keyed by a login name, parameter-list splitting, text and timestamp formatting, path
 * joining under POSIX and Windows rules, stripping of terminal escape codes, version ordering,
 * file replacement with a backup, port probing, and copying a file with its attributes. The
 * timestamp case injects a fixed time through Clock::setNow and restores the clock and locale
 * afterwards. The file cases work in a QTemporaryDir that is removed when the case ends.
 */
#include "clock.h"
#include "testsupport.h"
#include "tools.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <utility>

using namespace kyt;

class TestHelper : public QObject {
    Q_OBJECT
private slots:
    void obfuscation_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Vectors computed independently (XOR with the repeating key, UTF-8, base64, hex).
        QTest::newRow("ascii") << "Secret-1"
                               << "packager"
                               << "497751414751515453454d3d";
        QTest::newRow("key shorter") << "Root!pw"
                                     << "packager"
                                     << "4967344d4830415845673d3d";
        QTest::newRow("non-ascii") << QString::fromUtf8("pröxy€") << "packager"
                                   << "414250436c524d59346f4f4c";
        // Empty plain text gives an empty stored string.
        QTest::newRow("empty") << ""
                               << "packager"
                               << "";
    }
    void obfuscation() {
        QFETCH(QString, plain);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Each row is checked in both directions: encrypt must give the expected string, and
        // decrypt must give back the plain text.
        QCOMPARE(Helper::encrypt(plain, key), expected);
        QCOMPARE(Helper::decrypt(expected, key), plain);
    }

    void obfuscationEdges() {
        const QString text = QString::fromUtf8("Grüße – 秘密");
        // Non-ASCII text survives a round trip under a non-ASCII key.
        QCOMPARE(Helper::decrypt(Helper::encrypt(text, QString::fromUtf8("jörg")), QString::fromUtf8("jörg")),
                 text);
        // Decrypting with a key other than the one used to encrypt must not give back the original
        // text.
        QVERIFY(Helper::decrypt(Helper::encrypt(text, "alice"), "bob") != text);
        // Without a login name the text round-trips unchanged in its encoded form.
        QCOMPARE(Helper::decrypt(Helper::encrypt("pw", QString()), QString()), QStringLiteral("pw"));
        // Values that are not our encoding come back as they are.
        QCOMPARE(Helper::decrypt("not hex!", "k"), QStringLiteral("not hex!"));
        // Input that is not valid hex comes back unchanged instead of failing.
        QCOMPARE(Helper::decrypt("zz", "k"), QStringLiteral("zz"));
        QCOMPARE(Helper::decrypt("2a2a2a", "k"), QStringLiteral("2a2a2a")); // "***" is not base64
        // The login name is the key.
        qputenv("LOGNAME", "packager");
        // Without an explicit key, encrypt uses the login name, and the result equals the "ascii"
        // row above.
        QCOMPARE(Helper::encrypt("Secret-1"), QStringLiteral("497751414751515453454d3d"));
        // get_user returns an optional; value_or turns an absent name into an empty string for the
        // comparison.
        QCOMPARE(Helper::get_user().value_or(QString()), QStringLiteral("packager"));
    }

    void paramlist_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Commas inside quotes do not split, and the quotes stay in the pieces.
        QTest::newRow("quoted commas") << R"("a,b", "c,d")" << QStringList{R"("a,b")", R"("c,d")"};
        // Only a comma followed by more text splits, so "a, b," leaves the trailing comma on "b,".
        QTest::newRow("trailing comma kept") << "a, b," << QStringList{"a", "b,"};
        // Text without a comma comes back untouched, blanks included.
        QTest::newRow("no comma unstripped") << "  one  " << QStringList{"  one  "};
        // When the text is split, each piece is trimmed: "de, en ,fr" gives "de", "en" and "fr".
        QTest::newRow("plain") << "de, en ,fr" << QStringList{"de", "en", "fr"};
        // Empty input gives one empty piece, not an empty list.
        QTest::newRow("empty") << "" << QStringList{""};
    }
    void paramlist() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(Helper::paramlist2list(text), pieces);
    }

    void textHelpers() {
        // "@TAB@" becomes four non-breaking spaces followed by a line break.
        QCOMPARE(Helper::parse_text("a@TAB@b"), QStringLiteral("a&nbsp;&nbsp;&nbsp;&nbsp;<br>b"));
        // The expected results accept empty text and script extensions in any case, refuse ".vesk"
        // and a name without a dot, and accept the bare text "py".
        QVERIFY(Helper::extCheck(""));
        QVERIFY(Helper::extCheck("setup.VESKSCRIPT"));
        QVERIFY(Helper::extCheck("lib.veskinc"));
        QVERIFY(!Helper::extCheck("pkg.vesk"));
        QVERIFY(Helper::extCheck("py"));
        QVERIFY(!Helper::extCheck("setup"));
        QCOMPARE(Helper::get_file_from_path("/a/b/c.vesk"), QStringLiteral("c.vesk"));
    }

    void timestamps() {
        Clock::setNow([] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); });
        // Under a German default locale, the expected changelog stamp still uses English day and
        // month names and a +0000 offset.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(Helper::timestamp(), QStringLiteral("20260305-070809"));
        QCOMPARE(Helper::timestamp_changelog(), QStringLiteral("Thu, 05 Mar 2026 07:08:09 +0000"));
        // Passing an empty function restores the real clock for later cases.
        Clock::setNow({});
        QLocale::setDefault(QLocale::c());
    }

    void paths_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("posix") << false << "/srv/work"
                               << "pak"
                               << "/srv/work/pak";
        // Doubled slashes, "./" and a trailing slash are normalised away in both parts.
        QTest::newRow("posix redundant") << false << "/srv//work/./"
                                         << "./pak/"
                                         << "/srv/work/pak";
        QTest::newRow("posix empty name") << false << "/srv/work/"
                                          << ""
                                          << "/srv/work";
        // An absolute name replaces the base completely.
        QTest::newRow("posix absolute name") << false << "/srv/work"
                                             << "/var/x"
                                             << "/var/x";
        QTest::newRow("posix root") << false << "/"
                                    << ""
                                    << "/";
        QTest::newRow("posix relative") << false << "a"
                                        << "b"
                                        << "a/b";
        // A bare drive gets a backslash before the name is appended.
        QTest::newRow("win bare drive") << true << "W:"
                                        << "vesk"
                                        << "W:\\vesk";
        // Forward slashes are turned into backslashes under Windows rules.
        QTest::newRow("win slashes") << true << "W:/vesk/"
                                     << "pak/CLIENT_DATA"
                                     << "W:\\vesk\\pak\\CLIENT_DATA";
        QTest::newRow("win empty name") << true << "C:\\dev\\"
                                        << ""
                                        << "C:\\dev";
        // A drive root keeps its backslash, while other trailing separators are dropped.
        QTest::newRow("win drive root") << true << "W:\\"
                                        << ""
                                        << "W:\\";
        QTest::newRow("win other drive") << true << "W:\\a"
                                         << "D:\\b"
                                         << "D:\\b";
        // A name rooted without a drive keeps the base's drive: "W:\a" joined with "\b" gives
        // "W:\b".
        QTest::newRow("win rooted name") << true << "W:\\a"
                                         << "\\b"
                                         << "W:\\b";
        // A UNC prefix keeps both of its leading backslashes.
        QTest::newRow("win unc") << true << "\\\\server\\share"
                                 << "pak"
                                 << "\\\\server\\share\\pak";
    }
    void paths() {
        QFETCH(bool, windows);
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(windows ? Helper::concat_path_windows(base, name) : Helper::concat_path_posix(base, name),
                 joined);
    }

    void ansi_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        const QString esc(QChar(0x1b));
        // SGR colour sequences are removed, and the text between them is kept.
        QTest::newRow("colour") << esc + "[1;31;40mred" + esc + "[0m text"
                                << "red text";
        QTest::newRow("cursor") << esc + "[2Kline" + esc + "[?25l"
                                << "line";
        // Runs of line feeds collapse to one, and line feeds at the start and end are dropped.
        QTest::newRow("line feeds") << "\n\na\n\n\nb\n\n"
                                    << "a\nb";
        // Vertical tabs count as line breaks and collapse the same way.
        QTest::newRow("vertical tab") << QStringLiteral("a\x0b\x0b") + "b"
                                      << "a\nb";
        // An OSC sequence ended by ESC backslash is removed along with its title text.
        QTest::newRow("osc") << esc + "]2;title" + esc + "\\x"
                             << "x";
        // Each backspace deletes the character before it: "abc" followed by two backspaces and "d"
        // gives "ad".
        QTest::newRow("backspace") << QStringLiteral("abc\x08\x08") + "d"
                                   << "ad";
        QTest::newRow("erase line") << "ab" + esc + "[K"
                                    << "ab";
        QTest::newRow("literal escape text") << "a\\x1b[0mb"
                                             << "a\n\\x1b[0mb";
    }
    void ansi() {
        QFETCH(QString, raw);
        QFETCH(QString, clean);
        QCOMPARE(Helper::strip_ansi_codes(raw), clean);
    }

    // One order for every version check of the program (settings, update check, package
    // check): numbers by value, a release above its pre-releases, the longer version newer.
    void versionOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Every row also runs swapped, expecting the negated result.
        QTest::newRow("equal") << "8.5.0"
                               << "8.5.0" << 0;
        QTest::newRow("numbers as numbers") << "8.10.0"
                                            << "8.9.9" << 1;
        QTest::newRow("more pieces is newer") << "8.2"
                                              << "8.2.5" << -1;
        QTest::newRow("release above pre-release") << "8.5.0"
                                                   << "8.5.beta" << 1;
        QTest::newRow("release above pre-release, dash") << "1.0"
                                                         << "1.0-rc1" << -1;
        QTest::newRow("letter suffix is newer") << "8.2.0b"
                                                << "8.2.0" << 1;
        // Non-numeric pieces compare as text, so "alpha" sorts below "beta".
        QTest::newRow("words as texts") << "2.0alpha"
                                        << "2.0beta" << -1;
        QTest::newRow("corrected package version") << "1.corr1corr"
                                                   << "1" << 1;
        QTest::newRow("blanks only separate") << " 9.0 "
                                              << "8.99.99" << 1;
        // Pieces compare by numeric value, so "01" equals "1".
        QTest::newRow("leading zeros") << "1.01"
                                       << "1.1" << 0;
        // Numbers beyond 64 bits must still compare by value.
        QTest::newRow("beyond 64 bits") << "1.100000000000000000000"
                                        << "1.99999999999999999999" << 1;
        // A non-ASCII word piece sorts below the number "0".
        QTest::newRow("non-ASCII word") << QString::fromUtf8("1.\xc3\xa9") << "1.0" << -1;
    }
    void versionOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(Helper::compare_versions(a, b), expected);
        QCOMPARE(Helper::compare_versions(b, a), -expected);
    }

    void replaceFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("file");
        const QString backup = dir.filePath("file.bak");
        // Returns "<missing>" when the file cannot be opened, so an absent file shows up as a
        // plain mismatch.
        const auto read = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        // Lists hidden files too, sorted by name, so a leftover temporary file would show up in
        // the comparisons.
        const auto files = [&dir] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        // No old file: nothing to back up.
        QVERIFY(Helper::replace_file(path, {"one ", "two"}, backup));
        QCOMPARE(read(path), QByteArray("one two"));
        QCOMPARE(files(), QStringList{"file"});
        // The old file goes to the backup, an older backup of that name is replaced.
        QVERIFY(Helper::replace_file(path, {"three"}, backup));
        // The second replacement moves "three" into the backup and overwrites the earlier backup,
        // which held "one two".
        QVERIFY(Helper::replace_file(path, {"four"}, backup));
        QCOMPARE(read(path), QByteArray("four"));
        QCOMPARE(read(backup), QByteArray("three"));
        QCOMPARE(files(), (QStringList{"file", "file.bak"}));
        // Without a backup name, no backup.
        QVERIFY(Helper::replace_file(path, {"five"}));
        QCOMPARE(read(backup), QByteArray("three"));

        // A backup that cannot be made: the file stays, no temporary file is left.
        QVERIFY(QDir(dir.path()).mkpath("taken.bak/inner"));
        FileReplacement r = Helper::replace_file(path, {"six"}, dir.filePath("taken.bak"));
        // FileReplacement tests true on success; on failure it carries the step that failed and an
        // error text.
        QCOMPARE(r.failure, FileReplacement::Failure::Backup);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(read(path), QByteArray("five"));
        QCOMPARE(files(), (QStringList{"file", "file.bak"}));
        // A folder that does not exist: nothing written.
        r = Helper::replace_file(dir.filePath("no/file"), {"x"});
        QCOMPARE(r.failure, FileReplacement::Failure::Write);
        // A folder in the file's place: the new content cannot replace it.
        QVERIFY(QDir(dir.path()).mkpath("folder/inner"));
        r = Helper::replace_file(dir.filePath("folder"), {"x"});
        // A folder at the target path can be written beside but not replaced, which gives the
        // Replace failure, and no temporary file may remain.
        QCOMPARE(r.failure, FileReplacement::Failure::Replace);
        QCOMPARE(files(), (QStringList{"file", "file.bak"}));
    }

    void portTest() {
        QTcpServer server;
        // Listening on port 0 lets the system pick a free port, which serverPort then reports.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const auto open = Helper::test_port("127.0.0.1", QString::number(server.serverPort()), 0.5);
        QVERIFY2(open.ok, qPrintable(open.error));

        QElapsedTimer timer;
        timer.start();
        const auto closed = Helper::test_port("127.0.0.1", QString::number(test::closedPort()), 0.5);
        QVERIFY(!closed.ok);
        QVERIFY(!closed.error.isEmpty());
        // A refused connection must be reported before the 0.5-second timeout runs out, not by
        // waiting for it.
        QVERIFY(timer.elapsed() < 500);

        // A port given as a service name instead of a number is not accepted.
        QVERIFY(!Helper::test_port("127.0.0.1", "ssh", 0.5).ok);
        // A name under ".invalid" cannot resolve, so the probe fails.
        QVERIFY(!Helper::test_port("name.invalid", "22", 0.5).ok);
    }

    // The copy replaces an existing file and keeps the mode (sticky bit too) and the
    // modification time; a failure comes back as text.
    void copyKeepsAttributes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString from = dir.filePath(QStringLiteral("setup.sh"));
        const QString to = dir.filePath(QStringLiteral("copy.sh"));
        for (const auto& [path, text] :
             {std::pair{from, "#!/bin/sh\n"}, std::pair{to, "old, longer text\n"}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const QByteArray source = QFile::encodeName(from);
        // Mode 01750 sets the sticky bit plus rwx for the owner and r-x for the group, so the
        // copy's mode shows whether special bits are kept.
        QCOMPARE(::chmod(source.constData(), 01750), 0);
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            QFile file(from);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }

        QCOMPARE(Helper::copy_file_keeping_attributes(from, to), QString());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(to).constData(), &st), 0);
        // Masking with 07777 keeps the permission bits and the special bits and drops the
        // file-type bits.
        QCOMPARE(st.st_mode & 07777, 01750u);
        QCOMPARE(QFileInfo(to).lastModified().toUTC(), old);
        QFile copy(to);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("#!/bin/sh\n"));

        const QString missing = dir.filePath(QStringLiteral("missing"));
        // On failure, the function returns the text "<from> -> <to>: copy failed" instead of an
        // empty string.
        QCOMPARE(Helper::copy_file_keeping_attributes(missing, to), missing + " -> " + to + ": copy failed");
    }
};

QTEST_GUILESS_MAIN(TestHelper)
#include "tst_helper.moc"
