// The help-viewer executable as users start it: it opens the manual's index page (checked
// through its screenshot mode, which saves the window once the page has painted).
#include "testsupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The manual's title bar colour: present only when the page and its style sheet were shown.
bool showsTheManualsTitleBar(const QImage& image) {
    const QColor bar(QStringLiteral("#1d6b45"));
    int hits = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y) == bar)
                ++hits;
    return hits > 1000;
}

} // namespace

class TestHelpViewerApp : public QObject {
    Q_OBJECT

private slots:
    void opensTheIndexPage_data();
    void opensTheIndexPage();
};

void TestHelpViewerApp::opensTheIndexPage_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("title");
    const QString english = QStringLiteral("vesk Crateforge 8.5 Manual");
    QTest::newRow("no settings file") << QString() << english;
    // German as the language: the German start page.
    QTest::newRow("German") << QStringLiteral("[language]\nlang = de\n")
                            << QStringLiteral("Handbuch zu vesk Crateforge 8.5");
    // Settings that cannot be read do not keep the manual from showing.
    QTest::newRow("unreadable settings")
        << QStringLiteral("not a section\n[language]\nlang = de\n") << english;
}

void TestHelpViewerApp::opensTheIndexPage() {
    QFETCH(QString, settings);
    QFETCH(QString, title);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral(".veskCrateforge"));
    if (!settings.isEmpty()) {
        QFile ini(home.filePath(QStringLiteral(".veskCrateforge/config-new.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings.toUtf8());
    }
    // The program runs from a copy: the help engine writes into the collection's folder, and
    // the pair of help files must work wherever the program is installed.
    const QString bin = home.filePath(QStringLiteral("bin"));
    const QString program = QDir(bin).filePath(QStringLiteral("veskcrateforge-help"));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("bin/help")));
    QVERIFY(QFile::copy(kyt::test::executable(QStringLiteral("veskcrateforge-help")), program));
    const QDir builtHelp(QDir(qEnvironmentVariable("KYT_BIN_DIR")).filePath(QStringLiteral("help")));
    for (const QString& name : {QStringLiteral("veskcrateforge.qhc"), QStringLiteral("veskcrateforge.qch")})
        QVERIFY(QFile::copy(builtHelp.filePath(name), QDir(bin).filePath(QStringLiteral("help/") + name)));

    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString shot = home.filePath(QStringLiteral("help.png"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("KYT_HELP_SCREENSHOT"), shot);
    const kyt::test::RunResult result = kyt::test::run(program, {}, env, 60000);

    QVERIFY2(!result.timedOut, qPrintable(result.err));
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.err.contains(QLatin1Char('(') + title + QLatin1Char(')')), qPrintable(result.err));
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QVERIFY(showsTheManualsTitleBar(image));
}

QTEST_GUILESS_MAIN(TestHelpViewerApp)
#include "tst_helpviewer_app.moc"
