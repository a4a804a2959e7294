/*
 * Qt Test cases for ConfigHandler, an INI-backed settings store. Each case makes a temporary home,
 * may write a config file there, builds a ConfigHandler on that path, and checks the getters, the
 * saved text and, for old files, the conversion result. Qt Test calls init before every case; it
 * clears the shared instance that the constructor registers and pins LOGNAME, because the stored
 * passwords are keyed on the login name. The helper fileValue reads a raw value back through
 * ConfigHandler::parseIni, so file contents are checked without the getters' decoding. Several
 * cases build a second handler after resetShared to show that a restart reads back what was saved
 * and rewrites nothing.
 */
#include "confighandler.h"
#include "constants.h"
#include "testsupport.h"
#include "tools.h"

#include <QtTest>

using namespace kyt;

namespace {
// Reads a file from the test data's "config/" folder, for example "config-7x.ini" becomes
// "config/config-7x.ini".
QString fixture(const QString& name) {
    return test::readFile(test::testData(QStringLiteral("config/") + name));
}
// Value of key in section as it stands in the file text.
QString fileValue(const QString& iniText, const QString& section, const QString& key) {
    // parseIni gives an ordered list of (section, list of (key, value)) pairs, and the loops
    // return the first match.
    const auto sections = ConfigHandler::parseIni(iniText);
    for (const auto& s : sections)
        if (s.first == section)
            for (const auto& e : s.second)
                if (e.first == key)
                    return e.second;
    // The sentinel keeps an absent key apart from one stored empty, because a check against
    // QString() would otherwise also pass when the key is missing.
    return QStringLiteral("<missing>");
}
} // namespace

// Each private slot runs as one test case; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestConfigHandler : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Without this reset, the handler from the previous case would stay the shared instance,
        // and the checks on ConfigHandler::cfg() would fail.
        ConfigHandler::resetShared();
        // Saving encrypts passwords with "packager" as the key, and reading decrypts with it; the
        // save test compares against Helper::encrypt with that same name.
        qputenv("LOGNAME", "packager");
    }

    // With no file on disk, every value comes from the defaults table, and constructing the
    // handler alone must not create the file.
    void missingFileGivesDefaultsAndWritesNothing() {
        test::TempHome home;
        ConfigHandler cfg(home.configIni());
        // The first handler built after resetShared registers itself as the shared instance.
        QCOMPARE(ConfigHandler::cfg(), &cfg);
        QCOMPARE(cfg.prg_version(), PROGRAM_VERSION);
        QCOMPARE(cfg.buildcommand(), KYT_BUILD41);
        QCOMPARE(cfg.wol_lead_time(), QStringLiteral("15"));
        QCOMPARE(cfg.width(), 745);
        // An empty recentfiles value gives an empty list, not a list holding one empty entry.
        QCOMPARE(cfg.recent(), QStringList());
        QVERIFY(cfg.depotcache().isEmpty());
        QVERIFY(!QFile::exists(home.configIni()));
        // Sections come in table order, keys too.
        QCOMPARE(cfg.sections(), (QStringList{"version", "server", "maintainer", "package", "tools",
                                              "messages", "language", "log", "inet", "window"}));
        // keys() keeps the table's order inside a section, just as sections() does across
        // sections.
        QCOMPARE(cfg.keys("window"), (QStringList{"posx", "posy", "width", "height", "recentfiles"}));
        // A second store does not replace the shared one.
        ConfigHandler other(home.configIni());
        QCOMPARE(ConfigHandler::cfg(), &cfg);
    }

    void roundTripKeepsUnknownAndLowersKeys() {
        test::TempHome home;
        // The input mixes key case, a ':' separator, an indented continuation line, two comment
        // styles and a section the table does not know.
        home.writeConfig(
            QStringLiteral("[version]\nini = 8.5.0\n\n[package]\nDepotCache = {\"d1\": \"Depot one\"}\n"
                           "devel = 100% sure\n\n[window]\nposX = 12\nPosY: 34\n# a comment\n"
                           "[mine]\nSomething = a\n  continued line\n; other comment\n"));
        {
            // The inner block ends the handler before the file is read; only the explicit save
            // call writes it.
            ConfigHandler cfg(home.configIni());
            QCOMPARE(cfg.depotcache().value("d1"), QStringLiteral("Depot one"));
            QCOMPARE(cfg.posX(), 12);
            QCOMPARE(cfg.posY(), 34);
            // "SOMETHING" finds the key written as "Something", so lookups ignore case; the
            // indented line is joined with a newline and loses its leading blanks.
            QCOMPARE(cfg.value("mine", "SOMETHING"), QStringLiteral("a\ncontinued line"));
            QVERIFY(cfg.save());
        }
        const QString text = test::readFile(home.configIni());
        // "100% sure" comes back unchanged, so '%' is written as it stands.
        QVERIFY(text.contains("[package]\ndepotcache = {\"d1\": \"Depot one\"}\ndevel = 100% sure\n"));
        QVERIFY(text.contains("posx = 12\nposy = 34\n"));
        // A continuation is written as a tab-indented line, and each section ends with a blank
        // line.
        QVERIFY(text.contains("[mine]\nsomething = a\n\tcontinued line\n\n"));
        QVERIFY(!text.contains("comment"));
        // The input had no pass key, so saving also writes table keys that the file lacked.
        QVERIFY(text.contains("pass = \n")); // empty values keep the blank after " = "
        ConfigHandler::resetShared();
        ConfigHandler again(home.configIni());
        QCOMPARE(again.value("mine", "something"), QStringLiteral("a\ncontinued line"));
        // Parsing and re-serialising the saved file gives the same text character for character,
        // so repeated saves do not drift.
        QCOMPARE(again.toIniText(), text);
    }

    void unparsable_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("entry before section") << "name = x\n[server]\n";
        QTest::newRow("repeated section") << "[server]\nname = a\n[server]\nuser = b\n";
        // The second key differs only in case, so duplicates are caught after keys are lowered.
        QTest::newRow("repeated key") << "[server]\nname = a\nNAME = b\n";
        QTest::newRow("garbage line") << "[server]\njust words\n";
        // An indented line with no entry before it has nothing to continue.
        QTest::newRow("continuation first") << "[server]\n  indented\n";
    }
    void unparsable() {
        QFETCH(QString, text);
        test::TempHome home;
        home.writeConfig(text);
        // The constructor itself throws, so no handler exists after bad input.
        QVERIFY_EXCEPTION_THROWN(ConfigHandler cfg(home.configIni()), ConfigParseError);
    }

    void oldFormatConversion() {
        test::TempHome home;
        // The 7.x fixture needs both conversion steps: the flags become "True"/"False" texts, the
        // passwords are emptied, obsolete keys are dropped, and the second step sets wb_new,
        // is_vesk41 and the build command.
        home.writeConfig(fixture("config-7x.ini"));
        {
            ConfigHandler cfg(home.configIni());
            QCOMPARE(cfg.prg_version(), PROGRAM_VERSION);
            QCOMPARE(cfg.usenetdrive(), QStringLiteral("False"));
            QCOMPARE(cfg.age(), QStringLiteral("True"));
            QCOMPARE(cfg.sudo(), QStringLiteral("False"));
            QCOMPARE(cfg.sshport(), QStringLiteral("22"));
            QCOMPARE(cfg.chlog_block_marker(), CHLOG_BLOCKMARKER);
            QCOMPARE(cfg.editor_intern(), QStringLiteral("False"));
            QCOMPARE(cfg.scripteditor(),
                     QStringLiteral("C:\\Program Files (x86)\\vesk Crateforge\\ScriptEditor.exe"));
            QCOMPARE(cfg.editor_use_styling(), QStringLiteral("False"));
            QCOMPARE(cfg.chlog_on_save(), QStringLiteral("True"));
            QCOMPARE(cfg.no_warning_msg(), QStringLiteral("True"));
            QCOMPARE(cfg.language(), QStringLiteral("de"));
            QCOMPARE(cfg.updatecheck(), QStringLiteral("True"));
            QCOMPARE(cfg.useproxy(), QStringLiteral("False"));
            // Passwords from the old file come back empty rather than decoded.
            QCOMPARE(cfg.vesk_pass(), QString());
            QCOMPARE(cfg.root_pass(), QString());
            QCOMPARE(cfg.proxy_pass(), QString());
            QVERIFY(cfg.depotcache().isEmpty());
            // The old format's recent, language path and noutf8check keys are removed.
            QVERIFY(!cfg.hasKey("recent", "rec0") && !cfg.hasKey("language", "path") &&
                    !cfg.hasKey("package", "noutf8check"));
            // second conversion ran as well
            QCOMPARE(cfg.wb_new(), QStringLiteral("True"));
            QCOMPARE(cfg.is_vesk41(), QStringLiteral("False"));
            QCOMPARE(cfg.buildcommand(), KYT_BUILD40);
        }
        // Nothing called save, yet the file on disk now holds the converted settings, so loading
        // an old file writes it back.
        const QString saved = test::readFile(home.configIni());
        QCOMPARE(fileValue(saved, "version", "ini"), PROGRAM_VERSION);
        QCOMPARE(fileValue(saved, "server", "pass"), QString());
        // A second start changes nothing.
        ConfigHandler::resetShared();
        { ConfigHandler cfg(home.configIni()); }
        // The stored version now equals PROGRAM_VERSION, and the test expects a second load to
        // leave the file text exactly as it was.
        QCOMPARE(test::readFile(home.configIni()), saved);
    }

    // The flags of the old format after conversion: a stored "0" is "False", any other stored
    // value "True"; a flag the file did not have keeps its default.
    void oldFormatFlags_data() {
        QTest::addColumn<QString>("text");
        // Each entry names section/key and its expected value, for example "server/sudo=True".
        QTest::addColumn<QStringList>("expected"); // "section/key=value"
        QTest::newRow("complete 7.x file") << fixture("config-7x.ini")
                                           << QStringList{"server/age=True",
                                                          "server/sudo=False",
                                                          "server/usekeyfile=False",
                                                          "server/usenetdrive=False",
                                                          "package/showplink=True",
                                                          "package/reloadforat=False",
                                                          "package/usedepotfuncs=True",
                                                          "tools/extchlog=True",
                                                          "tools/editintern=False",
                                                          "tools/editstyle=False",
                                                          "tools/editfold=False",
                                                          "tools/chlogonbuild=False",
                                                          "tools/chlogonsave=True",
                                                          "messages/noerror=False",
                                                          "messages/nowarning=True",
                                                          "messages/noinfo=False",
                                                          "messages/noatwarn=False",
                                                          "language/lang=de",
                                                          "inet/useproxy=False",
                                                          "inet/chkupdstartup=True"};
        // Only the version is stored, so every listed flag shows its default after conversion; for
        // example, usedepotfuncs is False here but True in the full fixture.
        QTest::newRow("minimal 7.x file") << QStringLiteral("[version]\nini = 7.4.2\n")
                                          << QStringList{"server/age=True",
                                                         "server/sudo=False",
                                                         "server/usekeyfile=False",
                                                         "server/usenetdrive=False",
                                                         "package/showplink=True",
                                                         "package/reloadforat=False",
                                                         "package/usedepotfuncs=False",
                                                         "tools/extchlog=True",
                                                         "tools/editintern=False",
                                                         "tools/editstyle=True",
                                                         "tools/editfold=False",
                                                         "tools/chlogonbuild=False",
                                                         "tools/chlogonsave=False",
                                                         "messages/noerror=False",
                                                         "messages/nowarning=False",
                                                         "messages/noinfo=False",
                                                         "messages/noatwarn=False",
                                                         "language/lang=System",
                                                         "inet/useproxy=False",
                                                         "inet/chkupdstartup=False"};
        // sudo = 2 is a non-zero stored value, so it reads as "True"; keys the file lacks keep
        // their defaults.
        QTest::newRow("one flag stored")
            << QStringLiteral("[version]\nini = 7.0\n[server]\nsudo = 2\nusenetdrive = 0\n")
            << QStringList{"server/sudo=True", "server/usenetdrive=True", "server/usekeyfile=False",
                           "messages/noerror=False", "language/lang=System"};
    }
    void oldFormatFlags() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        test::TempHome home;
        home.writeConfig(text);
        {
            ConfigHandler cfg(home.configIni());
            for (const QString& e : expected) {
                // For "server/sudo=True", the key is "server/sudo"; below, section(0,0) of it
                // gives "server" and section(1) gives "sudo".
                const QString key = e.section('=', 0, 0);
                // The expected text is rebuilt as "section/key=value", so a failing comparison
                // names the key in its message.
                QCOMPARE(key + '=' + cfg.value(key.section('/', 0, 0), key.section('/', 1)), e);
            }
        }
        const QString saved = test::readFile(home.configIni());
        for (const QString& e : expected) {
            const QString key = e.section('=', 0, 0);
            // The same values must also appear as raw text in the saved file, not only through the
            // getters.
            QCOMPARE(key + '=' + fileValue(saved, key.section('/', 0, 0), key.section('/', 1)), e);
        }
        // A second start changes nothing.
        ConfigHandler::resetShared();
        { ConfigHandler cfg(home.configIni()); }
        // A second load must leave the converted file untouched.
        QCOMPARE(test::readFile(home.configIni()), saved);
    }

    // A minimal old file: everything but what the two conversions set on purpose keeps its
    // default.
    void oldFormatKeepsDefaultsOfAbsentKeys() {
        test::TempHome home;
        home.writeConfig(QStringLiteral("[version]\nini = 7.4.2\n"));
        ConfigHandler cfg(home.configIni());
        // These are the only keys the two conversions set on purpose, so they are left out of the
        // default check.
        const QSet<QString> changedOnPurpose{"version/ini", "server/is_vesk41", "package/build"};
        // Walks every entry of the defaults table and checks each value the handler reports for
        // it.
        for (const ConfigHandler::Default& d : ConfigHandler::defaults()) {
            const QString key = d.section + '/' + d.key;
            if (!changedOnPurpose.contains(key))
                QCOMPARE(key + '=' + cfg.value(d.section, d.key), key + '=' + d.value);
        }
        QCOMPARE(cfg.is_vesk41(), QStringLiteral("False"));
        QCOMPARE(cfg.buildcommand(), KYT_BUILD40);
    }

    void upgradeTo825KeepsPasswords() {
        test::TempHome home;
        // The 8.2.0 fixture holds encrypted passwords and a custom section that the upgrade must
        // keep.
        const QString original = fixture("config-820.ini");
        home.writeConfig(original);
        {
            ConfigHandler cfg(home.configIni());
            QCOMPARE(cfg.wb_new(), QStringLiteral("True"));
            // The upgrade removes is_sles, sets is_vesk41 to "False" and switches the build
            // command to KYT_BUILD40.
            QVERIFY(!cfg.hasKey("server", "is_sles"));
            QCOMPARE(cfg.is_vesk41(), QStringLiteral("False"));
            QCOMPARE(cfg.buildcommand(), KYT_BUILD40);
            QCOMPARE(cfg.vesk_pass(), QStringLiteral("Secret-1"));
            QCOMPARE(cfg.root_pass(), QStringLiteral("Root!pw"));
            // The stored proxy password decodes to non-ASCII text, so decoding runs through UTF-8.
            QCOMPARE(cfg.proxy_pass(), QString::fromUtf8("pröxy€"));
            QCOMPARE(cfg.value("custom", "some key"), QStringLiteral("kept value"));
        }
        const QString saved = test::readFile(home.configIni());
        // obfuscated once, exactly as read
        QCOMPARE(fileValue(saved, "server", "pass"), fileValue(original, "server", "pass"));
        QCOMPARE(fileValue(saved, "inet", "pass"), fileValue(original, "inet", "pass"));
        QCOMPARE(fileValue(saved, "version", "ini"), PROGRAM_VERSION);
        // another login name decodes to wrong texts
        ConfigHandler::resetShared();
        // A different login name changes the key; the test only expects the decoded text to
        // differ, not any particular value.
        qputenv("LOGNAME", "intruder");
        ConfigHandler other(home.configIni());
        QVERIFY(other.vesk_pass() != QStringLiteral("Secret-1"));
    }

    void saveObfuscatesAndKeepsMemoryPlain() {
        test::TempHome home;
        ConfigHandler cfg(home.configIni());
        // Setters take plain text; encryption happens only when the file is written.
        cfg.set_vesk_pass(QStringLiteral("p@ss word"));
        cfg.set_proxy_pass(QStringLiteral("   "));
        QVERIFY(cfg.save());
        QVERIFY(cfg.save()); // saving twice never obfuscates twice
        // After saving, the in-memory value is still the plain text.
        QCOMPARE(cfg.vesk_pass(), QStringLiteral("p@ss word"));
        const QString text = test::readFile(home.configIni());
        // The stored value equals Helper::encrypt with the login name that init set.
        QCOMPARE(fileValue(text, "server", "pass"), Helper::encrypt(QStringLiteral("p@ss word"), "packager"));
        QCOMPARE(fileValue(text, "inet", "pass"),
                 QString()); // blanks are stored as they are (trimmed by INI)
        // The plain password must not appear anywhere in the file text.
        QVERIFY(!text.contains("p@ss word"));
    }

    void saveFailureIsReported() {
        test::TempHome home;
        // A regular file named "blocker" sits where a folder is needed, so nothing below it can be
        // created.
        QFile blocker(home.path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ConfigHandler cfg(home.path() + "/blocker/sub/config-new.ini");
        cfg.set_vesk_pass(QStringLiteral("secret"));
        // save reports the failure by returning false instead of throwing, and the in-memory
        // password stays plain.
        QVERIFY(!cfg.save());
        QCOMPARE(cfg.vesk_pass(), QStringLiteral("secret"));
    }

    void settersWithEffects_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        // A trailing separator is dropped unless the path is a drive root such as "W:\" or a
        // single character such as "/".
        QTest::newRow("drive root") << "W:\\"
                                    << "W:\\";
        QTest::newRow("posix trailing") << "/srv/work/"
                                        << "/srv/work";
        QTest::newRow("windows trailing") << "C:\\dev\\"
                                          << "C:\\dev";
        QTest::newRow("single char") << "/"
                                     << "/";
        QTest::newRow("no separator") << "/srv/work"
                                      << "/srv/work";
    }
    void settersWithEffects() {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        test::TempHome home;
        ConfigHandler cfg(home.configIni());
        // dev_dir and local_share_base must apply the same trimming rule.
        cfg.set_dev_dir(input);
        QCOMPARE(cfg.dev_dir(), stored);
        cfg.set_local_share_base(input);
        QCOMPARE(cfg.local_share_base(), stored);
    }

    void buildCommandFollowsGeneration() {
        test::TempHome home;
        ConfigHandler cfg(home.configIni());
        // Switching is_vesk41 swaps the build command between the two generations.
        cfg.set_is_vesk41(QStringLiteral("False"));
        QCOMPARE(cfg.buildcommand(), QStringLiteral("vesk-makeproductfile -v"));
        cfg.set_is_vesk41(QStringLiteral("True"));
        QCOMPARE(cfg.buildcommand(), QStringLiteral("vesk-makepackage -v --no-md5 --no-zsync"));
        // In this worked example, "nice vesk-makepackage -v --no-md5 --no-zsync --keep" becomes
        // "nice vesk-makeproductfile -v --keep": the other generation's command replaces the
        // current one, and the "nice " prefix and the "--keep" extra survive.
        cfg.set_buildcommand(QStringLiteral("nice vesk-makepackage -v --no-md5 --no-zsync --keep"));
        cfg.set_is_vesk41(QStringLiteral("False"));
        QCOMPARE(cfg.buildcommand(), QStringLiteral("nice vesk-makeproductfile -v --keep"));
    }

    void encodedValues() {
        test::TempHome home;
        ConfigHandler cfg(home.configIni());
        // The value is split on ';', with empty pieces dropped and inner blanks kept, so ";/a;;/b
        // c;" gives "/a" and "/b c".
        cfg.setValue("window", "recentfiles", ";/a;;/b c;");
        QCOMPARE(cfg.recent(), (QStringList{"/a", "/b c"}));
        // A value of blanks only gives an empty list.
        cfg.setValue("window", "recentfiles", "   ");
        QCOMPARE(cfg.recent(), QStringList());
        // The depot cache is a map stored as encoded text and must keep non-ASCII names.
        cfg.set_depotcache(QMap<QString, QString>{{"depot1", "Depot Ä"}});
        QCOMPARE(cfg.depotcache().value("depot1"), QString::fromUtf8("Depot Ä"));
        cfg.set_use_depot_funcs(QStringLiteral("True"));
        QCOMPARE(cfg.depotcache().size(), 1);
        // Turning use_depot_funcs off clears the cache, down to an empty raw value.
        cfg.set_use_depot_funcs(QStringLiteral("False"));
        QVERIFY(cfg.depotcache().isEmpty());
        QCOMPARE(cfg.value("package", "depotcache"), QString());
        cfg.set_predeploycmds(QStringList{"echo 'a'", "ls"});
        QCOMPARE(cfg.predeploycmds(), (QStringList{"echo 'a'", "ls"}));
        // An empty string given to set_predeploycmds gives an empty list, not one empty command.
        cfg.set_predeploycmds(QString());
        QCOMPARE(cfg.predeploycmds(), QStringList());
    }

    void versions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // Example: "8.2" sorts below "8.2.5", so a version with more pieces is newer.
        QTest::newRow("prefix lower") << "8.2"
                                      << "8.2.5" << -1;
        QTest::newRow("numeric") << "8.10.0"
                                 << "8.9.9" << 1;
        QTest::newRow("equal") << "8.5.0"
                               << "8.5.0" << 0;
        QTest::newRow("letters") << "8.2.0b"
                                 << "8.2.0" << 1;
        QTest::newRow("old") << "7.4.2"
                             << "8.0.0" << -1;
        // The order of the update check and the package check: a release above its pre-release.
        QTest::newRow("release above pre-release") << "8.5.0"
                                                   << "8.5.beta" << 1;
    }
    void versions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        // compareVersions returns -1, 0 or 1, and swapping the arguments must negate the result.
        QCOMPARE(ConfigHandler::compareVersions(a, b), result);
        QCOMPARE(ConfigHandler::compareVersions(b, a), -result);
    }
};

QTEST_GUILESS_MAIN(TestConfigHandler)
#include "tst_confighandler.moc"
