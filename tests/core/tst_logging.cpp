/*
 * Tests the logging module: how a record is formatted in each layout, each destination's level
 * threshold, file destinations, and that the clock is read only when some destination takes a
 * record. Logger destinations and the Clock override are global and static, so each test installs
 * its own and cleanup resets both after every slot. That way no destination or fixed time leaks
 * into the next test.
 */
#include "clock.h"
#include "logging.h"
#include "testsupport.h"

#include <QtTest>

using namespace kyt;

namespace {
// Collects formatted records in memory.
class MemoryDestination : public LogDestination {
public:
    using LogDestination::LogDestination;
    // Formats with the destination's own layout(), so what lands in lines depends on the layout
    // given to the constructor. With LogLayout::Message it is the bare message.
    void emitRecord(const LogRecord& r) override { lines << formatRecord(r, layout()); }
    QStringList lines;
};
} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test slot. Clearing the destinations also closes any FileDestination, and
    // passing an empty function to setNow drops the test's fixed clock.
    void cleanup() {
        Logger::clearDestinations();
        Clock::setNow({});
    }

    void shortLayoutInAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.log");
        // The fixed clock makes the timestamp predictable: 15:04:05 is printed in 12-hour form as
        // 03:04:05 PM.
        Clock::setNow([] { return QDateTime(QDate(2026, 1, 2), QTime(15, 4, 5)); });
        Logger::addDestination(std::make_shared<FileDestination>(path, LOG_DEBUG));
        Logger::get("Kyt.core.sample.Sample").ssh("server said hi");
        // "Kyt." plus 60 characters is 64 characters, longer than the padded name column checked
        // below.
        const QString longName = "Kyt." + QString(60, 'x');
        Logger::get(longName).info("pushed");
        Logger::clearDestinations(); // closes the file
        const QStringList lines = test::readFile(path).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The short layout pads the logger name to 45 characters: "Kyt.core.sample.Sample" has 22,
        // so 23 spaces follow. The level is right-aligned in 8 characters, so "SSH" gets 5 leading
        // spaces.
        QCOMPARE(lines[0], QStringLiteral("[2026-01-02 03:04:05 PM] - Kyt.core.sample.Sample") +
                               QString(23, ' ') + " -      SSH - server said hi");
        // A name longer than the column is written whole with no padding. "INFO" gets 4 spaces to
        // fill its 8 characters.
        QCOMPARE(lines[1], "[2026-01-02 03:04:05 PM] - " + longName + " -     INFO - pushed");
    }

    void otherLayouts() {
        LogRecord r;
        r.level = LOG_SSHINFO;
        r.loggerName = "Kyt.a";
        r.message = "m";
        r.time = QDateTime(QDate(2026, 1, 2), QTime(0, 4, 5));
        r.file = "/src/core/tools.cpp";
        r.function = "run";
        r.line = 7;
        r.pid = 42;
        // The Ssh layout keeps only the timestamp and the message. Hour 0 prints as 12 AM.
        QCOMPARE(formatRecord(r, LogLayout::Ssh), QStringLiteral("[2026-01-02 12:04:05 AM] - m"));
        QVERIFY(
            formatRecord(r, LogLayout::Long).endsWith(" -  SSHINFO - m (tools: run - line 7, process 42)"));
        QCOMPARE(formatRecord(r, LogLayout::Message), QStringLiteral("m"));
    }

    void thresholds() {
        auto warning = std::make_shared<MemoryDestination>(LOG_WARNING, LogLayout::Message);
        auto sshPane = std::make_shared<MemoryDestination>(LOG_SSHINFO, LogLayout::Message);
        Logger::addDestination(warning);
        Logger::addDestination(sshPane);
        Logger& l = Logger::get("Kyt.t");
        l.debug("d");
        l.info("i");
        l.sshinfo("si");
        l.warning("w");
        l.ssh("s");
        l.error("e");
        l.critical("c");
        // The level order implied here is debug < info < sshinfo < warning < ssh < error <
        // critical. A destination takes records at or above its level, so the warning destination
        // misses "si" and the SSHINFO pane takes it.
        QCOMPARE(warning->lines, (QStringList{"w", "s", "e", "c"}));
        QCOMPARE(sshPane->lines, (QStringList{"si", "w", "s", "e", "c"}));
        // setLevel acts at once on the shared destination object, and the next record already uses
        // the new threshold.
        warning->setLevel(LOG_DEBUG);
        l.debug("d2");
        QCOMPARE(warning->lines.last(), QStringLiteral("d2"));
        QCOMPARE(sshPane->lines.last(), QStringLiteral("c"));
        // A record that no destination takes is not even stamped (the clock reads the time zone).
        warning->setLevel(LOG_ERROR);
        sshPane->setLevel(LOG_ERROR);
        int stamps = 0;
        Clock::setNow([&stamps] {
            ++stamps;
            return QDateTime(QDate(2026, 1, 2), QTime(0, 0));
        });
        l.info("dropped");
        l.warning("dropped too");
        // Neither record reaches the ERROR threshold of either destination, so the counting clock
        // is never called.
        QCOMPARE(stamps, 0);
        l.error("kept");
        QCOMPARE(stamps, 1);
        QCOMPARE(warning->lines.last(), QStringLiteral("kept"));
    }

    void unopenableFile() {
        FileDestination f("/nonexistent-folder/x.log", LOG_DEBUG);
        // An unopenable path does not throw. The failure is reported through isOpen and
        // errorString instead.
        QVERIFY(!f.isOpen());
        QVERIFY(!f.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
