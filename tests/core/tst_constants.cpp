/*
 * Checks constants.h: the "Enum.MEMBER" names and numbers that toString gives, shell command
 * templates whose exact spacing matters, validation patterns matched against whole strings, and
 * the update functions that repoint globals such as DEV_BASE and KYT_PROD_UPDATER. The switch case
 * changes shared globals, and they keep the last state set for the rest of the process.
 */
#include "constants.h"

#include <QtTest>

using namespace kyt;

class TestConstants : public QObject {
    Q_OBJECT
private slots:
    void enumText() {
        QCOMPARE(toString(OpEnum::DO_BUILD), QStringLiteral("OpEnum.DO_BUILD"));
        QCOMPARE(toString(OpEnum::DO_GETGROUPS), QStringLiteral("OpEnum.DO_GETGROUPS"));
        // The enum's numeric values are pinned as well as its names.
        QCOMPARE(static_cast<int>(OpEnum::DO_GETGROUPS), 31);
        QCOMPARE(toString(MsgEnum::MS_ABOUTQT), QStringLiteral("MsgEnum.MS_ABOUTQT"));
        QCOMPARE(static_cast<int>(MsgEnum::MS_ERR), 1);
        QCOMPARE(toString(BModEnum::BD_INTERACTIVE), QStringLiteral("BModEnum.BD_INTERACTIVE"));
    }

    void templatesKeepTheirBlanks() {
        // The double blanks in the templates are compared literally; collapsing them would change
        // the command text.
        QCOMPARE(KYT_METHOD_GETLOCKEDPRODUCTS,
                 QStringLiteral("vesk-admin -d method  productOnDepot_getObjects '[]'"));
        QVERIFY(KYT_METHOD_UNLOCKPRODUCTS.startsWith(QStringLiteral(" | sed  -e 's/")));
        QVERIFY(KYT_CALC_MD5.contains(
            QStringLiteral("MD5=\"`md5sum $PACKETPATH/$p.vesk 2>/dev/null | cut -d \" \" -f 1`\"")));
    }

    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::newRow("id new ok") << KYT_PRODUCT_ID_REGEX_NEW << "my-prod_1.x" << true;
        QTest::newRow("id upper") << KYT_PRODUCT_ID_REGEX_NEW << "MyProd" << false;
        // Lengths 128 and 129 mark the new id pattern's limit; the old pattern already refuses 33
        // characters.
        QTest::newRow("id 128") << KYT_PRODUCT_ID_REGEX_NEW << QString(128, 'a') << true;
        QTest::newRow("id 129") << KYT_PRODUCT_ID_REGEX_NEW << QString(129, 'a') << false;
        QTest::newRow("id old 33") << KYT_PRODUCT_ID_REGEX_OLD << QString(33, 'a') << false;
        QTest::newRow("prop 128") << KYT_PROPERTY_REGEX_NEW << QString(128, 'P') << true;
        // matches_whole requires the whole input to match, so a pattern that would match a
        // 128-character prefix still refuses 129 characters.
        QTest::newRow("prop 129 refused whole") << KYT_PROPERTY_REGEX_NEW << QString(129, 'P') << false;
        QTest::newRow("prop old 33") << KYT_PROPERTY_REGEX_OLD << QString(33, 'P') << false;
        QTest::newRow("prop dot") << KYT_PROPERTY_REGEX_NEW << "a.b" << false;
        QTest::newRow("prodver") << KYT_PRODUCT_VER_REGEX << "1.2.3a" << true;
        QTest::newRow("pkgver 17") << KYT_PACKAGE_VER_REGEX << QString(17, '1') << false;
        QTest::newRow("ip") << KYT_VALID_IP_ADDRESS_REGEX << "192.168.10.1" << true;
        QTest::newRow("ip 256") << KYT_VALID_IP_ADDRESS_REGEX << "192.168.10.256" << false;
        QTest::newRow("host") << KYT_VALID_HOSTNAME_REGEX << "client-01.example.lan" << true;
        QTest::newRow("host dash end") << KYT_VALID_HOSTNAME_REGEX << "client-.lan" << false;
    }
    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, input);
        QFETCH(bool, valid);
        // Each pattern must compile; otherwise its false rows would pass for the wrong reason.
        QVERIFY(QRegularExpression(pattern).isValid());
        QCOMPARE(matches_whole(pattern, input), valid);
    }

    void switches() {
        // update_dev_base("False") selects DEV_BASE_VESK40, and "True" selects DEV_BASE_VESK41.
        update_dev_base(QStringLiteral("False"));
        QCOMPARE(DEV_BASE, DEV_BASE_VESK40);
        update_dev_base(QStringLiteral("True"));
        QCOMPARE(DEV_BASE, DEV_BASE_VESK41);
        // wb_new and is_vesk41 are separate switches
        update_prod_updater(QStringLiteral("False"));
        QCOMPARE(KYT_PROD_UPDATER, KYT_PROD_UPDATER_40);
        // update_prod_updater leaves DEV_BASE at the value the previous call set.
        QCOMPARE(DEV_BASE, DEV_BASE_VESK41);
        update_prod_updater(QStringLiteral("True"));
        // The same switch also repoints KYT_GETPRODUPD_PID.
        QCOMPARE(KYT_GETPRODUPD_PID, KYT_GETPRODUPD41_PID);
        QCOMPARE(script_file_filter(), QStringLiteral("Scripts (*.veskscript *.veskinc *.ins *.py)"));
    }
};

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
