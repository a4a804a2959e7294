// Switches the language of open windows to German and back, walking every widget for texts
// that stayed English (a text missing from the catalogue, a widget that ignores the change
// of language, a text glued together outside tr()).
#include "confighandler.h"
#include "constants.h"
#include "logwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowcontroller.h"
#include "startup/startupdialog.h"
#include "utilities.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtTest>

#include "testsupport.h"

using namespace kyt;

namespace {

// Every visible text of a widget tree, keyed by where it is shown.
QMap<QString, QString> visibleTexts(QWidget* root) {
    // Keyed by widget class and object name plus a suffix. Unnamed widgets of the same class share
    // a key, and insert() keeps the last one.
    QMap<QString, QString> texts;
    // Rich text is reduced to plain text, mnemonic ampersands are dropped, and blank texts are
    // skipped, so "<b>&Save</b>" is stored as "Save".
    const auto put = [&texts](const QString& where, QString text) {
        if (Qt::mightBeRichText(text)) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        text.remove(QLatin1Char('&'));
        if (!text.trimmed().isEmpty())
            texts.insert(where, text.trimmed());
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is added in front so that its own window title is collected too.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->window()->isVisible())
            continue; // closed tool windows set some texts only when they open
        const QString id =
            QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
        if (w->isWindow())
            put(id + QStringLiteral(":title"), w->windowTitle());
        put(id + QStringLiteral(":tooltip"), w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            put(id + QStringLiteral(":text"), l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            put(id + QStringLiteral(":text"), b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            put(id + QStringLiteral(":title"), g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            put(id + QStringLiteral(":placeholder"), e->placeholderText());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                put(id + QStringLiteral(":tab%1").arg(i), t->tabText(i));
        // Only views that have a model are read; each column's horizontal header becomes one
        // entry.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                put(id + QStringLiteral(":header%1").arg(c),
                    v->model()->headerData(c, Qt::Horizontal).toString());
        // Actions are keyed under their owning widget, and both text and tooltip count as visible.
        for (QAction* a : w->actions()) {
            const QString aid = id + QStringLiteral("/action:") + a->objectName();
            put(aid, a->text());
            put(aid + QStringLiteral(":tooltip"), a->toolTip());
        }
    }
    return texts;
}

// Texts that are the same in both languages on purpose: finished German translations that
// equal their source (perhaps with another mnemonic), in any catalogue of the project.
QSet<QString> sameInGerman() {
    // Reads every .ts file below the translations directory. The last source seen is paired with
    // the next translation; when that translation is finished and equals its source with
    // ampersands ignored, the source without ampersands is recorded.
    QSet<QString> same;
    QDirIterator it(QStringLiteral(KYT_TRANSLATIONS_DIR), {QStringLiteral("*.ts")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation") &&
                     xml.attributes().value(QStringLiteral("type")) != QLatin1String("unfinished") &&
                     xml.readElementText().remove(QLatin1Char('&')) ==
                         QString(source).remove(QLatin1Char('&')))
                same.insert(QString(source).remove(QLatin1Char('&')));
        }
    }
    return same;
}

// Texts that are not words of a language: names, numbers, level names, paths.
bool languageNeutral(const QString& text) {
    // Matches texts with no letters at all, such as "42 %", all-capital words such as "ERROR", the
    // product name with an optional version, and absolute paths without spaces.
    static const QRegularExpression neutral(
        QStringLiteral("^[^A-Za-z]*$|^[A-Z]+$|^vesk Crateforge( v?[0-9.]+)?$|^/\\S*$"));
    return neutral.match(text).hasMatch();
}

} // namespace

class TestGermanWindows : public QObject {
    Q_OBJECT

    // English texts, then German ones after the switch, then English again.
    void checkWindow(QWidget* window) {
        // The English texts are the baseline for both checks below and must not be empty, or the
        // comparisons would prove nothing.
        Translator* translator = Translator::instance();
        translator->install_translations(QStringLiteral("en"));
        QCoreApplication::processEvents();
        const QMap<QString, QString> english = visibleTexts(window);
        QVERIFY(!english.isEmpty());

        translator->install_translations(QStringLiteral("de"));
        // Waits until retranslation has changed at least one text, then lets the remaining events
        // run before collecting the German texts.
        QTRY_VERIFY(visibleTexts(window) != english);
        QCoreApplication::processEvents();
        const QMap<QString, QString> german = visibleTexts(window);
        const QSet<QString> same = sameInGerman();
        QStringList leftovers;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString now = german.value(it.key());
            // A leftover is a text unchanged under the same key that is neither language-neutral
            // nor translated to itself on purpose.
            if (now == it.value() && !languageNeutral(now) && !same.contains(now))
                leftovers << it.key() + QStringLiteral(": ") + now;
        }
        QVERIFY2(leftovers.isEmpty(),
                 qPrintable(QStringLiteral("English left in German:\n") + leftovers.join(QLatin1Char('\n'))));

        // Back in English, every baseline key must show its first text again; a text that
        // disappeared compares as empty and is reported.
        translator->install_translations(QStringLiteral("en"));
        QTRY_VERIFY(visibleTexts(window) != german);
        QCoreApplication::processEvents();
        const QMap<QString, QString> back = visibleTexts(window);
        QStringList changed;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (back.value(it.key()) != it.value())
                changed << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") +
                               back.value(it.key());
        QVERIFY2(changed.isEmpty(),
                 qPrintable(QStringLiteral("Not English again:\n") + changed.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() {
        initGuiResources();
        // Created once, before any window, with the application passed in.
        Translator::instance(qApp);
    }

    // The start dialog is opened over a main window with an empty central widget as its parent.
    void startDialog() {
        QMainWindow main;
        main.setCentralWidget(new QWidget);
        StartupDialog dialog(&main);
        dialog.show();
        checkWindow(&dialog);
    }

    // The main window with a project open (every tab and detail area filled).
    void mainWindow() {
        // Runs online with a temporary home and a fresh shared configuration. The box answerer
        // says yes to every yes/no question and gives no answer otherwise, so creating the project
        // needs no user. The controller is scoped so that it is destroyed before the answerer and
        // the configuration are reset.
        NETMODE = QStringLiteral("online");
        test::TempHome home;
        ConfigHandler::resetShared();
        auto cfg = std::make_unique<ConfigHandler>(home.configIni());
        const QString dev = home.path() + QStringLiteral("/workbench");
        QDir().mkpath(dev);
        cfg->set_dev_dir(dev);
        MainWindowController::setBoxAnswerer([](const QString&, MsgEnum type, const QString&) {
            return type == MsgEnum::MS_QUEST_YESNO ? MsgAnswer::yesNo(true) : MsgAnswer::none();
        });
        {
            MainWindowController controller{CommandLineArgs()};
            controller.project_create(QDir(dev).filePath(QStringLiteral("walkpak")));
            QCoreApplication::processEvents();
            checkWindow(controller.ui());
        }
        MainWindowController::setBoxAnswerer({});
        cfg.reset();
        ConfigHandler::resetShared();
    }

    // The log window is checked on its own, shown without a parent.
    void logWindow() {
        LogDialog log;
        log.show();
        checkWindow(&log);
    }
};

// Creates the application and runs the three window checks after initTestCase().
QTEST_MAIN(TestGermanWindows)
#include "tst_germanwindows.moc"
