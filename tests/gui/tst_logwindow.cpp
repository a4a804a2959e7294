// The log window: which destination receives which record, level and layout switching,
// and the redirected standard streams in the output pane.
#include "constants.h"
#include "logwindow.h"
#include "processing/progresshook.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <sstream>

#include <unistd.h>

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

// Points descriptors 1 and 2 at files while it lives: they stand for the terminal the program
// was started from. What a failing check printed meanwhile is passed on afterwards.
class TerminalStandIn {
public:
    explicit TerminalStandIn(const QString& dir)
        : m_out(dir + QStringLiteral("/terminal-out"))
        , m_err(dir + QStringLiteral("/terminal-err")) {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out.open(QIODevice::ReadWrite | QIODevice::Truncate);
        m_err.open(QIODevice::ReadWrite | QIODevice::Truncate);
        m_savedOut = ::dup(1);
        m_savedErr = ::dup(2);
        ::dup2(m_out.handle(), 1);
        ::dup2(m_err.handle(), 2);
    }
    ~TerminalStandIn() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, 1);
        ::dup2(m_savedErr, 2);
        ::close(m_savedOut);
        ::close(m_savedErr);
        if (QTest::currentTestFailed()) {
            const QByteArray text = read(m_out) + read(m_err);
            std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        }
    }
    QString out() const { return QString::fromUtf8(read(m_out)); }
    QString err() const { return QString::fromUtf8(read(m_err)); }

private:
    static QByteArray read(const QFile& file) {
        QFile copy(file.fileName());
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }
    QFile m_out;
    QFile m_err;
    int m_savedOut = -1;
    int m_savedErr = -1;
};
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
    void newTextLeavesTheSelectionAlone_data();
    void newTextLeavesTheSelectionAlone();
    void programOutputReachesThePane();
    void panesKeepTheNewestLines();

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
        // The streams outlive the outputs, which hand them back their buffers on destruction.
        std::ostream outStream(&outEcho);
        std::ostream errStream(&errEcho);
        LogOutput out(&edit, nullptr);
        LogOutput err(&edit, nullptr, QColor(Qt::red));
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

void TestLogWindow::newTextLeavesTheSelectionAlone_data() {
    QTest::addColumn<bool>("outputPane");
    QTest::newRow("log pane") << false;
    QTest::newRow("output pane") << true;
}

// What a user tried: double-click a word in a line, then toggle "Extended format" (which logs a
// record). The new text goes to the end; the word stays selected, in its line, in its colour.
void TestLogWindow::newTextLeavesTheSelectionAlone() {
    QFETCH(bool, outputPane);
    setUpRun(QStringLiteral("DEBUG"));
    LogOutput output(m_dialog->editOutput, nullptr, QColor(Qt::red));
    QTextEdit* pane = outputPane ? m_dialog->editOutput : m_dialog->editLog;
    const auto add = [&](const QString& text) {
        if (outputPane)
            output.write(text + QLatin1Char('\n'));
        else
            log().warning(text);
    };
    add(QStringLiteral("a line with a selectable word in it"));
    for (int i = 0; i < 40; ++i) // enough lines to scroll
        add(QStringLiteral("filler line %1").arg(i));
    m_dialog->tabLog->setCurrentIndex(outputPane ? 2 : 0);
    m_dialog->resize(800, 300);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));

    QTextCursor word = pane->document()->find(QStringLiteral("selectable"));
    QVERIFY(!word.isNull());
    word.setPosition(word.selectionStart() + 3);
    pane->setTextCursor(word); // brings the word into view
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(word).center());
    QCOMPARE(pane->textCursor().selectedText(), QStringLiteral("selectable"));
    const QColor wordColour = colourOf(pane, QStringLiteral("selectable"));
    const int scrolled = pane->verticalScrollBar()->value();
    QVERIFY(scrolled < pane->verticalScrollBar()->maximum());
    const QString before = pane->toPlainText();

    m_dialog->chkFormat->setChecked(true);
    add(QStringLiteral("a new piece of text"));

    const QString after = pane->toPlainText();
    QVERIFY2(after.startsWith(before), qPrintable(after.left(2000)));
    const QStringList lines = after.split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QString()); // ends with a line feed, the cursor-free last line
    QVERIFY2(lines.at(lines.size() - 2).contains(QStringLiteral("a new piece of text")),
             qPrintable(after.right(300)));
    QCOMPARE(pane->textCursor().selectedText(), QStringLiteral("selectable"));
    QCOMPARE(colourOf(pane, QStringLiteral("selectable")), wordColour);
    // The user is reading up there: the view stays.
    QCOMPARE(pane->verticalScrollBar()->value(), scrolled);

    // Without a selection the pane follows the new text again.
    QTextCursor plain = pane->textCursor();
    plain.clearSelection();
    pane->setTextCursor(plain);
    add(QStringLiteral("followed"));
    QVERIFY(pane->textCursor().atEnd());
    QVERIFY(pane->verticalScrollBar()->value() > scrolled);
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
}

// In GUI mode the job engine writes its progress texts with C stdio; they, C++ stream output
// and raw writes reach the output pane in the order written (the error stream in red) and the
// terminal as before, while log records stay out of the pane.
// A long session: each pane keeps the newest lines with a note that older ones went; the log
// file keeps every record.
void TestLogWindow::panesKeepTheNewestLines() {
    setUpRun(QStringLiteral("WARNING"));
    QCOMPARE(m_dialog->line_limit(), int(LogDialog::kDefaultLineLimit));
    m_dialog->set_line_limit(50);
    for (int i = 0; i < 40; ++i)
        log().warning(QStringLiteral("record %1").arg(i));
    QVERIFY(!m_dialog->editLog->toPlainText().contains(QStringLiteral("Older lines")));

    for (int i = 40; i < 200; ++i) {
        log().warning(QStringLiteral("record %1").arg(i));
        log().ssh(QStringLiteral("ssh %1").arg(i));
    }
    for (QTextEdit* pane : {m_dialog->editLog, m_dialog->editSSH}) {
        const QStringList lines = pane->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 51); // the note and the newest 50
        QVERIFY2(lines.first().contains(QStringLiteral("Older lines were removed")),
                 qPrintable(lines.first()));
        QVERIFY(lines.last().endsWith(QStringLiteral("ssh 199")));
        QCOMPARE(pane->toPlainText().count(QStringLiteral("Older lines were removed")), 1);
    }
    // The log pane's newest 50 lines are 25 records and 25 SSH lines, the oldest gone.
    QVERIFY(!m_dialog->editLog->toPlainText().contains(QStringLiteral("record 40\n")));
    QVERIFY(m_dialog->editLog->toPlainText().contains(QStringLiteral("record 199")));
    QVERIFY(!m_dialog->editLog->document()->isUndoAvailable());
    const QString file = fileText();
    for (int i = 0; i < 200; ++i)
        QVERIFY(file.contains(QStringLiteral("record %1\n").arg(i)));

    // Lowering the limit trims at once.
    m_dialog->set_line_limit(10);
    QCOMPARE(m_dialog->editSSH->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 11);
}

void TestLogWindow::programOutputReachesThePane() {
    TerminalStandIn terminal(m_dir->path());
    setUpRun(QStringLiteral("WARNING"));
    auto stderrRecords = std::make_shared<StderrDestination>(LOG_WARNING, LogLayout::Short);
    Logger::addDestination(stderrRecords);
    m_dialog->redirectStandardStreams();

    AnalyseProgressHook progress(nullptr, stdout, {});
    progress.write(QByteArrayLiteral("45"));
    progress.flush();
    std::fwrite("\nfrom fwrite\n", 1, 13, stdout);
    std::cout << "from std::cout" << std::endl;
    QVERIFY(::write(1, "from write(2)\n", 14) == 14);
    std::printf("from printf, gr\xc3");
    std::printf("\xbc\xc3\x9f\n"); // a character split over two writes
    std::fprintf(stderr, "from stderr\n");
    std::cerr << "from std::cerr" << std::endl;
    QThread* runner = QThread::create([] { std::fputs("from a runner thread\n", stdout); });
    runner->start();
    QVERIFY(runner->wait(5000));
    delete runner;
    log().error(QStringLiteral("a log record"));

    QTextEdit* pane = m_dialog->editOutput;
    QTRY_VERIFY2(pane->toPlainText().contains(QStringLiteral("from a runner thread")) &&
                     pane->toPlainText().contains(QStringLiteral("from std::cerr")),
                 qPrintable(pane->toPlainText()));
    const QString text = pane->toPlainText();
    const QStringList inOrder = {
        QStringLiteral("In progress:"),  QStringLiteral("[=========] 45.0%"),
        QStringLiteral("from fwrite"),   QStringLiteral("from std::cout"),
        QStringLiteral("from write(2)"), QStringLiteral("from printf, gr\u00fc\u00df")};
    int at = -1;
    for (const QString& piece : inOrder) {
        const int next = text.indexOf(piece, at + 1);
        QVERIFY2(next > at, qPrintable(piece + QStringLiteral(" in: ") + text));
        at = next;
    }
    QVERIFY(text.indexOf(QStringLiteral("from stderr")) < text.indexOf(QStringLiteral("from std::cerr")));
    QCOMPARE(colourOf(pane, QStringLiteral("from stderr")), QColor(KYT_COLOR_ERROR));
    QCOMPARE(colourOf(pane, QStringLiteral("from std::cerr")), QColor(KYT_COLOR_ERROR));
    QCOMPARE(colourOf(pane, QStringLiteral("from fwrite")).rgba(),
             pane->palette().color(QPalette::Text).rgba());
    QVERIFY(!text.contains(QStringLiteral("a log record")));

    // Echoed to the streams as they were; the record went to the error stream only.
    m_dialog->restoreStandardStreams();
    QCOMPARE(StderrDestination::stream(), stderr);
    QVERIFY(terminal.out().contains(QStringLiteral("from fwrite\nfrom std::cout\nfrom write(2)\n")));
    QVERIFY(terminal.out().contains(QStringLiteral("from a runner thread")));
    QVERIFY(terminal.err().contains(QStringLiteral("from stderr\nfrom std::cerr\n")));
    QVERIFY(terminal.err().contains(QStringLiteral("   ERROR - a log record")));

    // Restored: the descriptors lead to the terminal again, the pane hears nothing more.
    std::fputs("after the restore\n", stdout);
    std::fflush(stdout);
    QCoreApplication::processEvents();
    QVERIFY(terminal.out().contains(QStringLiteral("after the restore")));
    QVERIFY(!pane->toPlainText().contains(QStringLiteral("after the restore")));
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
