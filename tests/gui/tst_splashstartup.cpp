// The please-wait overlay and the start dialog.
#include "constants.h"
#include "splash.h"
#include "startup/startupdialog.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <cmath>

using namespace kyt;

namespace {
// A main window as the start dialog and the overlay expect it.
struct MainWindowFixture {
    // The window both classes attach to. It is shown so that the visibility and geometry checks
    // see widgets that are actually on screen.
    QMainWindow window;
    // Ownership passes to the window through setCentralWidget. The overlay is centred on this
    // widget's geometry, and the start dialog disables it while it is presented.
    QWidget* central = new QWidget;
    MainWindowFixture() {
        // The central widget and the menu bar are named before show(), so the names are in place
        // before any Splash or StartupDialog is built on this window.
        central->setObjectName(QStringLiteral("centralwidget"));
        window.setCentralWidget(central);
        window.menuBar()->setObjectName(QStringLiteral("Kyt_menu"));
        // A menu gives the menu bar content and height. The central widget then sits below it, so
        // its centre differs from the window's centre.
        window.menuBar()->addMenu(QStringLiteral("File"));
        // A fixed 900×640 geometry at (100, 100) gives the centring checks a known start;
        // staysCentredOverMainWindow moves and resizes the window from here.
        window.setGeometry(100, 100, 900, 640);
        window.show();
        // Runs the pending show and layout events so that the geometries are settled before a test
        // reads them.
        QCoreApplication::processEvents();
    }
};
// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each sRGB channel in 0..1 is linearised and then weighted, with green
    // weighted most. Black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Up to the 0.03928 threshold a channel is linear; above it the gamma curve applies.
            // For example, 0.5 becomes (0.555 / 1.055)^2.4 ≈ 0.214.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes on top, so the order of the arguments does not matter. The added
    // 0.05 bounds the result between 1 (the same colour) and 21 (black on white: 1.05 / 0.05).
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
} // namespace

// Each test builds its own fixture and widgets. The only state shared between tests is the global
// NETMODE and the application style sheet, which init and cleanup put back.
class TestSplashStartup : public QObject {
    Q_OBJECT
private slots:
    // Loads the GUI resources once, before any widget in this class is created.
    void initTestCase() { initGuiResources(); }
    // NETMODE is global. Tests that switch it to offline would otherwise leave the next test
    // offline.
    void init() { NETMODE = QStringLiteral("online"); }
    // One test installs an application-wide sheet; clearing it keeps the later tests on the
    // default style.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void progressSums_data();
    void progressSums();
    void progressMapping();
    void closeKeepsProgress();
    void panelGeometryAndCentre();
    void setProgressWithoutValueHidesBar();
    void clicksDoNotHideTheOverlay();
    void percentageReadableOverBothParts_data();
    void percentageReadableOverBothParts();

    void buttonsCarryStartProperty();
    void escapeAndWindowCloseRefused();
    void serverButtonsFollowNetMode_data();
    void serverButtonsFollowNetMode();
    void subtitleFitsTheMode_data();
    void subtitleFitsTheMode();
    void buttonsTriggerMainWindowActions();
    void presentDisablesMainWindow();
    void temporaryHideOnlyWithoutProject();
    void staysCentredOverMainWindow();
};

// ---- Splash --------------------------------------------------------------------------------------------

void TestSplashStartup::progressSums_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("expected");
    // 7 × 100/7 in double precision ends just above 100, which starts the bar again at 0.
    QTest::newRow("7 x 100/7") << 7 << 0.0;
    // Three and four equal steps land on exactly 100, and the bar stays full.
    QTest::newRow("3 x 100/3") << 3 << 100.0;
    QTest::newRow("4 x 100/4") << 4 << 100.0;
    // In the test body the five-step row uses 25 per step, so the total reaches 125 and wraps to 0
    // instead of being clamped.
    QTest::newRow("5 x 100/4: above 100 starts at 0") << 5 << 0.0;
}

void TestSplashStartup::progressSums() {
    QFETCH(int, steps);
    QFETCH(double, expected);
    MainWindowFixture f;
    Splash splash(&f.window, QStringLiteral("Please wait..."));
    // Only the five-step row overshoots, by one step of 100/4. The other rows divide 100 evenly by
    // their step count.
    const double step = 100.0 / (steps == 5 ? 4 : steps);
    for (int i = 0; i < steps; ++i)
        splash.incProgress(step);
    // Exact double comparison: the summed steps must equal 100.0 exactly, not just nearly.
    QCOMPARE(splash.progress(), expected);
    // The bar holds an int, so 100.0 shows as 100 and 0.0 as 0.
    QCOMPARE(splash.progressBar()->value(), int(expected));
    // A progress call alone makes the overlay visible, even though show_() was never called.
    QVERIFY(!splash.isHidden());
    QVERIFY(splash.progressBar()->isVisible());
}

void TestSplashStartup::progressMapping() {
    // No owner is needed here because nothing is shown or centred; only the value mapping is
    // tested.
    Splash splash(nullptr);
    // Above 100 maps to 0, the same wrap that incProgress shows.
    splash.set_progress(100.5);
    QCOMPARE(splash.progress(), 0.0);
    // Negative input also maps to 0.
    splash.set_progress(-3);
    QCOMPARE(splash.progress(), 0.0);
    splash.set_progress(42.5);
    splash.set_progress(qQNaN()); // a value the bar cannot take is ignored
    // The fraction is kept in progress(), even though the bar can only display whole numbers.
    QCOMPARE(splash.progress(), 42.5);
}

void TestSplashStartup::closeKeepsProgress() {
    MainWindowFixture f;
    Splash splash(&f.window);
    // setProgress both shows the panel and sets the value.
    splash.setProgress(30);
    QVERIFY(splash.panel()->isVisible());
    splash.close(true);
    QVERIFY(splash.isHidden());
    QVERIFY(!splash.panel()->isVisible());
    // QProgressBar::reset() sets the value to minimum() − 1. With the default 0..100 range this
    // reads −1.
    QCOMPARE(splash.progressBar()->value(), splash.progressBar()->minimum() - 1); // reset
    QCOMPARE(splash.progress(), 30.0);
    // The next increment starts from the kept 30, not from the reset bar, and it reopens the
    // overlay.
    splash.incProgress(10);
    QVERIFY(!splash.isHidden());
    QVERIFY(splash.panel()->isVisible());
    QCOMPARE(splash.progress(), 40.0);
    QCOMPARE(splash.progressBar()->value(), 40);
}

void TestSplashStartup::panelGeometryAndCentre() {
    MainWindowFixture f;
    Splash splash(&f.window, QStringLiteral("Please wait..."));
    QVERIFY(splash.isHidden());
    QCOMPARE(splash.panel()->parentWidget(), &f.window); // drawn inside the owner
    // The panel is a child widget, not a top-level window, so it moves with its owner and is
    // clipped to it.
    QVERIFY(!splash.panel()->isWindow());
    // Fixed panel size. The bar is inset 38 px on each side (38 + 304 + 38 = 380) and spans y
    // 80..89 within the 100 px height.
    QCOMPARE(splash.panel()->size(), QSize(380, 100));
    QCOMPARE(splash.progressBar()->geometry(), QRect(38, 80, 304, 10));
    // Until a progress value is set the bar stays hidden, so show_() shows only the message.
    QVERIFY(splash.progressBar()->isHidden());
    // Without an argument, show_() uses the message given to the constructor.
    splash.show_();
    QCOMPARE(splash.panel()->message(), QStringLiteral("Please wait..."));
    // The panel is centred on the central widget, not on the whole window, so the menu bar's
    // height is left out.
    QCOMPARE(splash.panel()->geometry().center(), f.central->geometry().center());
    // A new message replaces the text on the panel that is already shown.
    splash.show_(QStringLiteral("Copying files"));
    QCOMPARE(splash.panel()->message(), QStringLiteral("Copying files"));
}

void TestSplashStartup::setProgressWithoutValueHidesBar() {
    MainWindowFixture f;
    Splash splash(&f.window);
    // Giving a value makes both the bar and its percentage text visible.
    splash.setProgress(50);
    QVERIFY(splash.progressBar()->isVisible());
    QVERIFY(splash.progressBar()->isTextVisible());
    // Called without a value, it hides the bar and its text but keeps the overlay up.
    splash.setProgress();
    QVERIFY(!splash.progressBar()->isVisible());
    QVERIFY(!splash.progressBar()->isTextVisible());
    QVERIFY(!splash.isHidden());
}

void TestSplashStartup::clicksDoNotHideTheOverlay() {
    MainWindowFixture f;
    Splash splash(&f.window, QStringLiteral("Please wait..."));
    splash.setProgress(20);
    // Single clicks, a double click and a click on the bar itself are all sent; none of them may
    // hide the overlay.
    QTest::mouseClick(splash.panel(), Qt::LeftButton);
    QTest::mouseDClick(splash.panel(), Qt::LeftButton);
    QTest::mouseClick(splash.progressBar(), Qt::LeftButton);
    // Delivers any events the clicks queued before visibility is checked.
    QCoreApplication::processEvents();
    QVERIFY(splash.panel()->isVisible());
    QVERIFY(!splash.isHidden());
    // Progress keeps accumulating after the clicks: 20 + 10 = 30.
    splash.incProgress(10);
    QVERIFY(splash.panel()->isVisible());
    QCOMPARE(splash.progressBar()->value(), 30);
    splash.close();
    QVERIFY(!splash.panel()->isVisible()); // only close hides it
}

void TestSplashStartup::percentageReadableOverBothParts_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("percent");
    // Both sheets are checked at both percentages, which gives four rows in all.
    for (const char* sheet : {"stylesheet.qss", "stylesheet-mac.qss"}) {
        // At 20 % the text stands on the empty track, at 80 % on the filled part.
        for (int percent : {20, 80})
            QTest::addRow("%s %d%%", sheet, percent) << QString::fromLatin1(sheet) << percent;
    }
}

// The percentage must be readable wherever the bar stands: WCAG AA asks 4.5:1 for text.
void TestSplashStartup::percentageReadableOverBothParts() {
    QFETCH(QString, sheet);
    QFETCH(int, percent);
    QFile file(QString::fromUtf8(KYT_UI_SOURCE_DIR "/") + sheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The sheet is applied before the fixture exists, so the splash is styled from creation;
    // cleanup removes it again.
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    MainWindowFixture f;
    Splash splash(&f.window, QStringLiteral("Please wait..."));
    splash.setProgress(percent);
    // The bar's text is the number followed by a percent sign, for example "20%".
    QCOMPARE(splash.progressBar()->text(), QStringLiteral("%1%").arg(percent));

    // The bar's geometry is relative to the panel, which is what grab() renders, so copy(bar) cuts
    // out exactly the bar.
    const QRect bar = splash.progressBar()->geometry();
    const QImage image = splash.panel()->grab().toImage().copy(bar);
    // The text stands in the middle; there the bar shows one part only.
    const QRect middle(bar.width() * 35 / 100, 0, bar.width() * 30 / 100, bar.height());
    // Builds a histogram of the pixel colours in the strip.
    QHash<QRgb, int> counts;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            ++counts[image.pixel(x, y)];
    // The most frequent colour is taken as the background, since the glyphs cover fewer pixels.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // The search starts at 1, the ratio of a colour with itself, so a strip of a single colour
    // fails the check.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrast(QColor(it.key()), QColor(background)));
    QVERIFY2(
        best >= 4.5,
        qPrintable(
            QStringLiteral("text contrast %1:1 on %2").arg(best, 0, 'f', 2).arg(QColor(background).name())));
}

// ---- StartupDialog -----------------------------------------------------------------------------------

void TestSplashStartup::buttonsCarryStartProperty() {
    MainWindowFixture f;
    StartupDialog dialog(&f.window);
    // Each pair in the table is a button's object name and an action name. findChild looks up the
    // button by that first member.
    QCOMPARE(StartupDialog::buttonActions().size(), 16);
    for (const auto& entry : StartupDialog::buttonActions()) {
        auto* button = dialog.findChild<QAbstractButton*>(entry.first);
        QVERIFY2(button, qPrintable(entry.first));
        // Every mapped button must carry the startbtn property with the value "set".
        QCOMPARE(button->property("startbtn").toString(), QStringLiteral("set"));
    }
    // The dialog has no window frame, so no title bar with its own close button is offered.
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The recent button carries the dialog's recent menu as its drop-down.
    QCOMPARE(dialog.btnStartRecent->menu(), dialog.menuRecent);
}

void TestSplashStartup::escapeAndWindowCloseRefused() {
    MainWindowFixture f;
    StartupDialog dialog(&f.window);
    dialog.present();
    // Escape would normally reject a QDialog; here it must leave the dialog open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());

    // Alt+F4 and the like: QWindow::close() goes through the window system interface, so the
    // dialog receives a spontaneous close event.
    QVERIFY(dialog.windowHandle());
    // QWindow::close() returns false when the close event is ignored, which is how the refusal is
    // seen here.
    QVERIFY(!dialog.windowHandle()->close());
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());

    QVERIFY(dialog.close()); // the program's own close is accepted
    QVERIFY(!dialog.isVisible());
}

void TestSplashStartup::serverButtonsFollowNetMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("online") << QStringLiteral("online");
    QTest::newRow("offline") << QStringLiteral("offline");
}

void TestSplashStartup::serverButtonsFollowNetMode() {
    QFETCH(QString, mode);
    // Set before the dialog is built and presented.
    NETMODE = mode;
    const bool offline = mode == QLatin1String("offline");
    MainWindowFixture f;
    // Gives the main window an actionInstall so that a click on the install start button can be
    // counted.
    auto* install = new QAction(&f.window);
    install->setObjectName(QStringLiteral("actionInstall"));
    f.window.addAction(install);
    QSignalSpy triggered(install, &QAction::triggered);
    StartupDialog dialog(&f.window);
    dialog.present();
    // 9 of the 16 buttons are server buttons. Offline hides all of them, leaving 16 − 9 = 7.
    QCOMPARE(StartupDialog::serverButtons().size(), 9);
    int shown = 0;
    for (const auto& entry : StartupDialog::buttonActions()) {
        auto* button = dialog.findChild<QAbstractButton*>(entry.first);
        const bool server = StartupDialog::serverButtons().contains(entry.first);
        QCOMPARE(button->isVisible(), !(offline && server));
        shown += button->isVisible() ? 1 : 0;
    }
    QCOMPARE(shown, offline ? 7 : 16);
    // The middle group box is shown or hidden with the mode as well.
    QCOMPARE(dialog.gBoxMiddle->isVisible(), !offline);
    dialog.btnStartInstall->click(); // hidden buttons are not connected either
    // click() still emits clicked on a hidden, enabled button, so a count of 0 when offline means
    // no connection leads to the action.
    QCOMPARE(triggered.count(), offline ? 0 : 1);
}

void TestSplashStartup::subtitleFitsTheMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("online, English") << "online"
                                     << "en"
                                     << QStringLiteral("Start a project or open one of the server tools.");
    QTest::newRow("offline, English")
        << "offline"
        << "en" << QStringLiteral("Offline mode: start a new project or open an existing one.");
    QTest::newRow("online, German")
        << "online"
        << "de" << QStringLiteral("Beginnen Sie ein Projekt oder \u00f6ffnen Sie eines der Serverwerkzeuge.");
    QTest::newRow("offline, German")
        << "offline"
        << "de"
        << QStringLiteral(
               "Offline-Modus: Beginnen Sie ein neues Projekt oder \u00f6ffnen Sie ein vorhandenes.");
}

// Offline the server tools are hidden, so the subtitle must not offer them; the text follows
// a change of language too.
void TestSplashStartup::subtitleFitsTheMode() {
    QFETCH(QString, mode);
    QFETCH(QString, language);
    QFETCH(QString, subtitle);
    // Set before the fixture and the dialog are built.
    NETMODE = mode;
    MainWindowFixture f;
    StartupDialog dialog(&f.window);
    dialog.present();
    // The language changes after present(). QTRY polls because the label follows the change
    // through events.
    Translator::instance(qApp)->install_translations(language);
    QTRY_COMPARE(dialog.lblStartSubtitle->text(), subtitle);
    // Switching back to English keeps later tests in English; after the switch only the
    // mode-dependent prefix is checked.
    Translator::instance()->install_translations(QStringLiteral("en"));
    QTRY_COMPARE(dialog.lblStartSubtitle->text().startsWith(QLatin1String("Offline")),
                 mode == QLatin1String("offline"));
}

void TestSplashStartup::buttonsTriggerMainWindowActions() {
    MainWindowFixture f;
    auto* newAction = new QAction(&f.window);
    newAction->setObjectName(QStringLiteral("actionNew"));
    f.window.addAction(newAction);
    // Counts triggers of the window's own actionNew to show that the button reached it.
    QSignalSpy newSpy(newAction, &QAction::triggered);
    StartupDialog dialog(&f.window);
    // The dialog emits actionRequested with an action name when the main window has no action of
    // that name.
    QSignalSpy requested(&dialog, &StartupDialog::actionRequested);
    dialog.present();
    dialog.btnStartNew->click();
    QCOMPARE(newSpy.count(), 1);
    dialog.btnStartDepotMgmt->click(); // the main window has no such action (yet)
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("actionDepotManager"));
    // Exit closes the main window itself, not only the dialog.
    dialog.btnStartExit->click();
    QVERIFY(!f.window.isVisible());
}

void TestSplashStartup::presentDisablesMainWindow() {
    MainWindowFixture f;
    bool projectOpen = true; // present works with a project open as well
    StartupDialog dialog(&f.window, [&] { return projectOpen; });
    dialog.present();
    QVERIFY(dialog.isVisible());
    // While the dialog is presented, the central widget and the menu bar are disabled, so the
    // window behind it cannot be used.
    QVERIFY(!f.central->isEnabled());
    QVERIFY(!f.window.menuBar()->isEnabled());
    // dismiss() hides the dialog and enables both parts again.
    dialog.dismiss();
    QVERIFY(!dialog.isVisible());
    QVERIFY(f.central->isEnabled());
    QVERIFY(f.window.menuBar()->isEnabled());
}

void TestSplashStartup::temporaryHideOnlyWithoutProject() {
    MainWindowFixture f;
    bool projectOpen = false;
    StartupDialog dialog(&f.window, [&] { return projectOpen; });
    dialog.present();
    // With no project open, step_aside() hides only the dialog.
    dialog.step_aside();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!f.central->isEnabled()); // the main window is left as it is
    dialog.come_back();
    QVERIFY(dialog.isVisible());

    projectOpen = true;
    // With a project open, step_aside() leaves the dialog visible.
    dialog.step_aside();
    QVERIFY(dialog.isVisible());
    dialog.dismiss();
    // After dismiss(), come_back() does not show the dialog again.
    dialog.come_back();
    QVERIFY(!dialog.isVisible());
}

void TestSplashStartup::staysCentredOverMainWindow() {
    MainWindowFixture f;
    StartupDialog dialog(&f.window);
    dialog.present();
    // The dialog is centred on the whole window geometry, unlike the splash, which uses the
    // central widget.
    QCOMPARE(dialog.geometry().center(), f.window.geometry().center());
    f.window.move(260, 180);
    // QTRY because re-centring follows the window's move and resize events.
    QTRY_COMPARE(dialog.geometry().center(), f.window.geometry().center());
    f.window.resize(1200, 800);
    QTRY_COMPARE(dialog.geometry().center(), f.window.geometry().center());
}

// QTEST_MAIN creates the QApplication that widget tests need and runs every private slot.
QTEST_MAIN(TestSplashStartup)
#include "tst_splashstartup.moc"
