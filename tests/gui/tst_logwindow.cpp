// The log window: which destination receives which record, level and layout switching,
// and the redirected standard streams in the output pane.
#include "logging.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

#include <iostream>
#include <sstream>

using namespace kyt;

namespace {
// Stands in for the error-stream destination.
class CaptureDestination : public LogDestination {
public:
    using LogDestination::LogDestination;
    QStringList lines;
    void emitRecord(const LogRecord& record) override { lines << formatRecord(record, layout()); }
};

// Colour of the first character of the line that contains text.
QColor colourOf(QTextEdit* edit, const QString& text) {
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(text);
        if (at < 0)
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + at + 1);
        return cursor.charFormat().foreground().color();
    }
    return QColor();
}

const Logger& log() {
    return Logger::get(QStringLiteral("Kyt.tests.gui.LogWindow"));
}
} // namespace

class TestLogWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void levelTables();
    void initialSelectionChangesNothing();
    void recordsReachTheirDestinations();
    void switchingLevelReachesErrorStreamAndFile();
    void longLayoutOnlyInLogPane();
    void standardStreamsInOutputPane();
    void outputFromAnotherThread();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogDialog> m_dialog;
    std::shared_ptr<CaptureDestination> m_stderr;
    std::shared_ptr<FileDestination> m_file;

    void setUpRun(const QString& levelName);
    QString fileText() const {
        QFile f(m_file->path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

// As start-up does it: window first, then error stream and file, then the panes join.
void TestLogWindow::setUpRun(const QString& levelName) {
    const int threshold = levelName == QLatin1String("CRITICAL")
                              ? LOG_WARNING
                              : LogDialog::indexThreshold(LogDialog::levelIndex(levelName));
    m_dialog = std::make_unique<LogDialog>(nullptr, nullptr, levelName, threshold);
    m_stderr = std::make_shared<CaptureDestination>(threshold, LogLayout::Short);
    m_file = std::make_shared<FileDestination>(m_dir->filePath(QStringLiteral("kyt-session.log")), threshold);
    QVERIFY(m_file->isOpen());
    Logger::addDestination(m_stderr);
    Logger::addDestination(m_file);
    for (const auto& d : m_dialog->paneDestinations())
        Logger::addDestination(d);
    m_dialog->setRunDestinations(m_stderr, m_file);
}

void TestLogWindow::init() {
    Logger::clearDestinations();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestLogWindow::cleanup() {
    Logger::clearDestinations();
    m_dialog.reset();
    m_file.reset();
}

void TestLogWindow::levelTables() {
    const QStringList names = {"CRITICAL", "ERROR", "SSH", "WARNING", "SSHINFO", "INFO", "DEBUG"};
    const QList<int> thresholds = {LOG_CRITICAL, LOG_ERROR, LOG_SSH,  LOG_WARNING,
                                   LOG_SSHINFO,  LOG_INFO,  LOG_DEBUG};
    LogDialog dialog;
    QCOMPARE(dialog.cmbLogLevel->count(), 7);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(dialog.cmbLogLevel->itemText(i), names.at(i));
        QCOMPARE(LogDialog::levelIndex(names.at(i)), i);
        QCOMPARE(LogDialog::indexThreshold(i), thresholds.at(i));
    }
    QCOMPARE(LogDialog::levelIndex(QStringLiteral("info")), 3);
    QCOMPARE(LogDialog::indexThreshold(9), int(LOG_ERROR));
}

void TestLogWindow::initialSelectionChangesNothing() {
    // A default run: "CRITICAL" is shown while warnings pass (start-up maps it to WARNING).
    setUpRun(QStringLiteral("CRITICAL"));
    QCOMPARE(m_dialog->cmbLogLevel->currentIndex(), 0);
    QCOMPARE(m_dialog->logHandler()->threshold(), int(LOG_WARNING));
    QCOMPARE(m_stderr->threshold(), int(LOG_WARNING));
    QCOMPARE(m_dialog->sshHandler()->threshold(), int(LOG_SSHINFO));
    log().warning(QStringLiteral("disk almost full"));
    QVERIFY(m_dialog->editLog->toPlainText().contains(QStringLiteral("disk almost full")));
}

void TestLogWindow::recordsReachTheirDestinations() {
    setUpRun(QStringLiteral("WARNING"));
    log().ssh(QStringLiteral("vesk-makepackage: done"));
    log().sshinfo(QStringLiteral("running vesk-makepackage"));
    log().debug(QStringLiteral("internal step"));
    log().error(QStringLiteral("build failed"));

    const QString pane = m_dialog->editLog->toPlainText();
    const QString ssh = m_dialog->editSSH->toPlainText();
    const QString errors = m_stderr->lines.join(QLatin1Char('\n'));
    // SSH (35) passes WARNING: log pane in dark blue, SSH pane, error stream.
    QVERIFY(pane.contains(QStringLiteral("     SSH - vesk-makepackage: done")));
    QCOMPARE(colourOf(m_dialog->editLog, QStringLiteral("vesk-makepackage: done")), QColor(Qt::darkBlue));
    QCOMPARE(colourOf(m_dialog->editLog, QStringLiteral("build failed")), QColor(Qt::darkRed));
    QVERIFY(ssh.contains(QRegularExpression(QStringLiteral("^\\[[^]]+ [AP]M\\] - vesk-makepackage: done$"),
                                            QRegularExpression::MultilineOption)));
    QVERIFY(errors.contains(QStringLiteral("vesk-makepackage: done")));
    // SSHINFO only in the SSH pane.
    QVERIFY(ssh.contains(QStringLiteral("] - running vesk-makepackage")));
    QVERIFY(!pane.contains(QStringLiteral("running vesk-makepackage")));
    QVERIFY(!errors.contains(QStringLiteral("running vesk-makepackage")));
    // DEBUG nowhere at WARNING, and never in the SSH pane.
    QVERIFY(!pane.contains(QStringLiteral("internal step")));
    QVERIFY(!ssh.contains(QStringLiteral("internal step")));
    // The cursor waits at the start of the last, empty line.
    QTextCursor cursor = m_dialog->editLog->textCursor();
    QVERIFY(cursor.atEnd());
    QVERIFY(cursor.atBlockStart());
}

void TestLogWindow::switchingLevelReachesErrorStreamAndFile() {
    setUpRun(QStringLiteral("WARNING"));
    log().debug(QStringLiteral("before the switch"));
    m_dialog->cmbLogLevel->setCurrentIndex(6); // DEBUG
    log().debug(QStringLiteral("after the switch"));
    QVERIFY(!fileText().contains(QStringLiteral("before the switch")));
    QVERIFY(fileText().contains(QStringLiteral("   DEBUG - after the switch")));
    QVERIFY(m_stderr->lines.join(QLatin1Char('\n')).contains(QStringLiteral("after the switch")));
    QVERIFY(m_dialog->editLog->toPlainText().contains(QStringLiteral("after the switch")));
    QVERIFY(!m_dialog->editSSH->toPlainText().contains(QStringLiteral("after the switch")));
    QCOMPARE(m_dialog->sshHandler()->threshold(), int(LOG_SSHINFO));

    m_dialog->cmbLogLevel->setCurrentIndex(0); // a true CRITICAL
    QCOMPARE(m_file->threshold(), int(LOG_CRITICAL));
    QVERIFY(
        fileText().contains(QStringLiteral("Set dialog log level to: CRITICAL"))); // logged before the switch
    log().error(QStringLiteral("an error below critical"));
    QVERIFY(!fileText().contains(QStringLiteral("an error below critical")));
}

void TestLogWindow::longLayoutOnlyInLogPane() {
    setUpRun(QStringLiteral("DEBUG"));
    m_dialog->chkFormat->setChecked(true);
    QCOMPARE(m_dialog->logHandler()->layout(), LogLayout::Long);
    log().info(QStringLiteral("long line"));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QVERIFY(m_dialog->editLog->toPlainText().contains(
        QRegularExpression(QStringLiteral("long line \\(tst_logwindow: \\S+ - line \\d+, process ") + pid +
                           QStringLiteral("\\)"))));
    QVERIFY(m_dialog->editLog->toPlainText().contains(QStringLiteral("Set dialog log format to: LONG")));
    QVERIFY(fileText().contains(QStringLiteral("    INFO - long line\n")));
    QVERIFY(m_stderr->lines.last().endsWith(QStringLiteral("    INFO - long line")));
    m_dialog->chkFormat->setChecked(false);
    QCOMPARE(m_dialog->logHandler()->layout(), LogLayout::Short);
}

void TestLogWindow::standardStreamsInOutputPane() {
    QTextEdit edit;
    std::stringbuf outEcho;
    std::stringbuf errEcho;
    {
        LogOutput out(&edit, nullptr);
        LogOutput err(&edit, nullptr, QColor(Qt::red));
        std::ostream outStream(&outEcho);
        std::ostream errStream(&errEcho);
        out.redirect(outStream);
        err.redirect(errStream);
        outStream << "plain text " << 42 << std::endl;
        errStream << "warning: gr\xc3" << std::flush; // an umlaut split over two writes
        errStream << "\xbc\xc3\x9f" << std::endl;
        err.write(QByteArray("bad \xff byte\n"));
        out.write(QStringLiteral("written directly\n"));
        QCOMPARE(outStream.rdbuf(), static_cast<std::streambuf*>(&out));
    }
    const QString text = edit.toPlainText();
    QCOMPARE(text, QStringLiteral("plain text 42\nwarning: gr\u00fc\u00df\nwritten directly\n"));
    QCOMPARE(QString::fromStdString(outEcho.str()), QStringLiteral("plain text 42\nwritten directly\n"));
    QCOMPARE(QString::fromUtf8(errEcho.str().c_str()), QStringLiteral("warning: gr\u00fc\u00df\n"));
    QCOMPARE(colourOf(&edit, QStringLiteral("warning")), QColor(Qt::red));
    QCOMPARE(colourOf(&edit, QStringLiteral("written directly")).rgba(),
             edit.palette().color(QPalette::Text).rgba());

    // The dialog routes std::cout and std::cerr while it lives, and restores them.
    std::streambuf* before = std::cout.rdbuf();
    {
        LogDialog dialog;
        dialog.redirectStandardStreams();
        QVERIFY(std::cout.rdbuf() != before);
        std::cout << "to the pane" << std::endl;
        QVERIFY(dialog.editOutput->toPlainText().contains(QStringLiteral("to the pane")));
    }
    QCOMPARE(std::cout.rdbuf(), before);
}

void TestLogWindow::outputFromAnotherThread() {
    QTextEdit edit;
    std::stringbuf echo;
    LogOutput out(&edit, &echo);
    QThread* worker = QThread::create([&out] { out.write(QStringLiteral("from the runner thread\n")); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QCOMPARE(QString::fromStdString(echo.str()),
             QStringLiteral("from the runner thread\n"));                         // echoed at once
    QTRY_COMPARE(edit.toPlainText(), QStringLiteral("from the runner thread\n")); // widget in GUI thread
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
