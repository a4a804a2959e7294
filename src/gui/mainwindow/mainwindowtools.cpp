/*
 * Runs the main window's local tools: a package script in the external editor, the local
 * interpreter on the package folder, the product code of a chosen installer file, and a property
 * copied to the clipboard as script code. open_scripteditor goes through scripteditor::check, then
 * arguments, then run, and reads every setting through setting(). attach() finds the window's
 * actions and buttons by object name and connects them to the tool methods. The methods show their
 * results through the host's controller msgbox and take the package folder from the window's
 * label.
 */
#include "mainwindowtools.h"

#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "mapdrive.h"
#include "tools.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

namespace kyt {

namespace {
// Reads one setting through a member-function pointer. Without a ConfigHandler instance every
// setting reads as empty, so check() then reports a missing editor and every "True" test fails.
QString setting(QString (ConfigHandler::*getter)() const) {
    ConfigHandler* cfg = ConfigHandler::cfg();
    return cfg ? (cfg->*getter)() : QString();
}

// "[program, arg, ...]" for the log.
QString commandText(const QString& program, const QStringList& args) {
    // Each word is wrapped in single quotes without escaping, for example ("ed", {"-n", "a b"})
    // gives ['ed', '-n', 'a b'].
    QStringList quoted;
    quoted << QLatin1Char('\'') + program + QLatin1Char('\'');
    for (const QString& a : args)
        quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Replaces {0} ... {3} and {desc} in one pass, so that values holding such braces stay as they are.
QString fillTemplate(const QString& tmpl, const QStringList& values, const QString& desc) {
    // Only single digits {0} to {9} and {desc} match. Only the template is scanned, so text
    // inserted from a value is never searched again.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d|desc)\\}"));
    QString out;
    int last = 0;
    auto it = placeholder.globalMatch(tmpl);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += tmpl.midRef(last, m.capturedStart() - last);
        const QString key = m.captured(1);
        // A digit without a value stays as written, for example {3} with three values is copied as
        // "{3}".
        if (key == QLatin1String("desc"))
            out += desc;
        else if (key.toInt() < values.size())
            out += values.at(key.toInt());
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    // The text after the last placeholder, or the whole template when nothing matched.
    out += tmpl.midRef(last);
    return out;
}
} // namespace

// ---- scripteditor ------------------------------------------------------------------------------

namespace scripteditor {

QStringList arguments(const QString& scriptPath, const QString& options, bool attachDirect) {
    // Runs of white space separate the words and empty pieces are dropped, so quotes in the
    // options do not group words. With options "-n  -f" and attachDirect the result is ["-n",
    // "-f<path>"]; without attachDirect it is ["-n", "-f", "<path>"]. Empty options give [path]
    // either way.
    QStringList args = options.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!args.isEmpty() && attachDirect)
        args.last() += scriptPath;
    else
        args << scriptPath;
    return args;
}

QStringList arguments(const QString& scriptPath) {
    // Only the exact text "True" turns attachDirect on; any other value, including "true", turns
    // it off.
    return arguments(scriptPath, setting(&ConfigHandler::editor_options),
                     setting(&ConfigHandler::editor_attachdirect) == QLatin1String("True"));
}

QString program() {
    return setting(&ConfigHandler::scripteditor);
}

Check check() {
    // The internal-editor setting is tested first, so it wins even when a valid external program
    // is configured.
    if (setting(&ConfigHandler::editor_intern) == QLatin1String("True"))
        return Check::InternalEditor;
    const QString editor = program();
    // Only checks that a regular file exists at the path, not that it can be executed.
    if (editor.isEmpty() || !QFileInfo(editor).isFile())
        return Check::EditorMissing;
    return Check::Ready;
}

void openSettings(QWidget* window) {
    if (!window)
        return;
    if (auto* action = window->findChild<QAction*>(QStringLiteral("actionSettings")))
        action->trigger();
}

Result run(const QString& prog, const QStringList& args) {
    // Fetched once on the first run and then reused.
    static const Logger& log = Logger::get(QStringLiteral("Kyt.gui.mainwindowtools.scripteditor"));
    Result result;
    QProcess process;
    process.setProgram(prog);
    process.setArguments(args);
    process.start(QIODevice::ReadOnly);
    // Neither wait has a timeout, so the caller, the GUI thread when called from the tools, is
    // blocked until the editor exits.
    result.started = process.waitForStarted(-1);
    if (result.started) {
        process.waitForFinished(-1);
        // A crash is reported as -1, the same exit code as a program that never started.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    // In both cases (not started, or crashed) errorString is appended on its own line after any
    // captured error output.
    if (!result.started || process.exitStatus() != QProcess::NormalExit) {
        // A program that could not run leaves its reason where its error output would be.
        if (!result.err.isEmpty() && !result.err.endsWith(QLatin1Char('\n')))
            result.err += QLatin1Char('\n');
        result.err += process.errorString();
    }
    if (!result.out.isEmpty())
        log.info(result.out);
    if (!result.err.isEmpty())
        log.error(result.err);
    return result;
}

} // namespace scripteditor

// ---- MainWindowTools ---------------------------------------------------------------------------

const QStringList& MainWindowTools::scriptKinds() {
    // The order in which attach() walks the script fields and Edit buttons.
    static const QStringList kinds = {QStringLiteral("setup"),    QStringLiteral("uninstall"),
                                      QStringLiteral("update"),   QStringLiteral("always"),
                                      QStringLiteral("once"),     QStringLiteral("custom"),
                                      QStringLiteral("userlogin")};
    return kinds;
}

namespace {
QString widgetStem(const QString& kind) {
    // Needs a special case because plain capitalisation would give "Userlogin". Every other kind
    // only has its first letter raised, for example "setup" gives "Setup".
    if (kind == QLatin1String("userlogin"))
        return QStringLiteral("UserLogin");
    return kind.left(1).toUpper() + kind.mid(1);
}
} // namespace

QString MainWindowTools::scriptFieldName(const QString& kind) {
    return QStringLiteral("inpScr") + widgetStem(kind);
}

QString MainWindowTools::scriptEditButtonName(const QString& kind) {
    return QStringLiteral("btnScr") + widgetStem(kind) + QStringLiteral("Edit");
}

MainWindowTools::MainWindowTools(ComponentHost* host, QObject* parent)
    : QObject(parent)
    , trovaPath(KYT_TROVA_NT)
    , m_host(host) {
    // By default this is the native open-file dialog. Tests can assign another function here.
    chooseFile = [](QWidget* parentWidget, const QString& title, const QString& folder,
                    const QString& filter) {
        return QFileDialog::getOpenFileName(parentWidget, title, folder, filter);
    };
}

QWidget* MainWindowTools::window() const {
    return m_host ? m_host->mainWindow() : nullptr;
}

QString MainWindowTools::packageFolder() const {
    QWidget* w = window();
    // Empty when there is no window or no lblPacketFolder label.
    const auto* label = w ? w->findChild<QLabel*>(QStringLiteral("lblPacketFolder")) : nullptr;
    return label ? label->text() : QString();
}

void MainWindowTools::attach(QWidget* w, const QDataWidgetMapper* propertyMapper) {
    if (!w)
        return;
    // findChild searches all of w's descendants, not only its direct children.
    auto action = [w](const char* name) {
        return w->findChild<QAction*>(QLatin1String(name));
    };
    if (QAction* a = action("actionScriptEditor")) {
        // A lambda is used so that the default arguments apply. The menu action therefore opens
        // new.veskscript.
        connect(a, &QAction::triggered, this, [this] { open_scripteditor(); });
        a->setEnabled(true);
    }
    if (QAction* a = action("actionStartTrova")) {
        connect(a, &QAction::triggered, this, &MainWindowTools::start_trova);
        a->setEnabled(true);
    }
    if (QAction* a = action("actionMSIProductCode")) {
        connect(a, &QAction::triggered, this, &MainWindowTools::get_msiproductcode);
        a->setEnabled(true);
    }
    // Each call of attach adds new connections, so attaching twice makes every click run its tool
    // twice.
    for (const QString& kind : scriptKinds()) {
        auto* button = w->findChild<QAbstractButton*>(scriptEditButtonName(kind));
        if (!button)
            continue;
        // The field text is read when the button is clicked, not when attach runs. If the field
        // has been deleted, the QPointer gives an empty text, which leads to <kind>.veskscript.
        QPointer<QLineEdit> field = w->findChild<QLineEdit*>(scriptFieldName(kind));
        connect(button, &QAbstractButton::clicked, this,
                [this, kind, field] { open_scripteditor(kind, field ? field->text() : QString()); });
        button->setEnabled(true);
    }
    if (auto* button = w->findChild<QAbstractButton*>(QStringLiteral("btnPropCopy"))) {
        // Once the mapper is destroyed, the QPointer becomes null and the button does nothing.
        QPointer<const QDataWidgetMapper> mapper = propertyMapper;
        connect(button, &QAbstractButton::clicked, this, [this, mapper] {
            if (mapper)
                copy_property_as_veskscript(mapper.data());
        });
        button->setEnabled(true);
    }
}

void MainWindowTools::open_scripteditor(const QString& kind, const QString& fieldText) {
    BaseController* ctr = m_host->controller();
    // Nothing is started unless the check passes. For the internal editor the user is told so and
    // the settings are opened; for a missing editor the configured path is shown as an error.
    switch (scripteditor::check()) {
    case scripteditor::Check::InternalEditor:
        ctr->msgbox(
            QCoreApplication::translate(
                "MainWindow", "Internal editor not available at the moment. Use external editor instead!"),
            MsgEnum::MS_ALWAYS, window());
        scripteditor::openSettings(window());
        return;
    case scripteditor::Check::EditorMissing:
        ctr->msgbox(
            QCoreApplication::translate("MainWindow", "Editor not found: %1").arg(scripteditor::program()),
            MsgEnum::MS_ERR, window());
        return;
    case scripteditor::Check::Ready:
        break;
    }
    QString name;
    // For example, kind "setup" with field text "  " gives "setup.veskscript". A non-blank field
    // text is used as it is, without trimming.
    if (kind.isEmpty())
        name = QStringLiteral("new.veskscript");
    else if (fieldText.trimmed().isEmpty())
        name = kind + QStringLiteral(".veskscript");
    else
        name = fieldText;
    const QString script = Helper::concat_path_native(
        Helper::concat_path_native(packageFolder(), QStringLiteral("CLIENT_DATA")), name);
    const QString prog = scripteditor::program();
    const QStringList args = scripteditor::arguments(script);
    logger().debug(QStringLiteral("Opening script: ") + script);
    logger().debug(QStringLiteral("Executing subprocess: ") + commandText(prog, args));
    const scripteditor::Result result = scripteditor::run(prog, args);
    // Exit codes 0 and 555 count as success. Everything else, including a program that never
    // started (-1), shows both captured streams and the code.
    if (result.started && (result.exitCode == 0 || result.exitCode == 555))
        return;
    ctr->msgbox(QCoreApplication::translate("MainWindow", "Editor did not exit as expected.\n\nThe following "
                                                          "message(s) returned:\n\nStandard Out:\n%1\n"
                                                          "Standard Err:\n%2\n\nReturn code: %3")
                    .arg(result.out, result.err, QString::number(result.exitCode)),
                MsgEnum::MS_WARN, window());
}

namespace {
// "Linux", "Darwin", ...: the system's name as the platform layer gives it, capitalised.
QString systemName() {
    // Raises only the first letter of the platform name, for example "linux" gives "Linux".
    const QString name = platform().name();
    return name.left(1).toUpper() + name.mid(1);
}
bool onWindows() {
    // Only the exact name "win32" counts as Windows.
    return platform().name() == QLatin1String("win32");
}
} // namespace

void MainWindowTools::start_trova() {
    BaseController* ctr = m_host->controller();
    if (!onWindows()) {
        ctr->msgbox(
            QCoreApplication::translate("MainWindow", "Function not available at the moment for system: %1")
                .arg(systemName()),
            MsgEnum::MS_ALWAYS, window());
        return;
    }
    // Checks that trovaPath names an existing file. Tests can point trovaPath elsewhere.
    if (!QFileInfo(trovaPath).isFile()) {
        ctr->msgbox(
            QCoreApplication::translate(
                "MainWindow", "Local vesk-trova installation not found or client-agent not installed!"),
            MsgEnum::MS_ERR, window());
        return;
    }
    QString folder = packageFolder();
    // Backslashes become forward slashes before the folder is passed as the only argument.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    logger().debug(QStringLiteral("Executing subprocess: ") + commandText(trovaPath, {folder}));
    // Blocks until the interpreter ends; its exit code is not used.
    QProcess::execute(trovaPath, {folder});
}

void MainWindowTools::get_msiproductcode() {
    BaseController* ctr = m_host->controller();
    if (!onWindows()) {
        ctr->msgbox(
            QCoreApplication::translate("MainWindow", "Function not available at the moment for system: %1")
                .arg(systemName()),
            MsgEnum::MS_ALWAYS, window());
        return;
    }
    ConfigHandler* cfg = ConfigHandler::cfg();
    // Starts in the configured development folder, or in the dialog's default folder when there is
    // no configuration.
    const QString msi = chooseFile(window(), QCoreApplication::translate("MainWindow", "Choose package file"),
                                   cfg ? cfg->dev_dir() : QString(), QStringLiteral("MSI Package (*.msi)"));
    // An empty path means the dialog was cancelled.
    if (msi.isEmpty()) {
        logger().debug(QStringLiteral("Dialog aborted."));
        return;
    }
    // When no product code is found, the message is still shown, with an empty product code.
    const std::optional<QString> code = Helper::get_msi_property(msi);
    logger().debug(QStringLiteral("Product code of ") + msi + QStringLiteral(": ") +
                   code.value_or(QString()));
    ctr->msgbox(QCoreApplication::translate("MainWindow", "Selected MSI: %1\n\nProduct Code:  %2")
                    .arg(QDir::toNativeSeparators(msi), code.value_or(QString())),
                MsgEnum::MS_ALWAYS, window());
}

void MainWindowTools::copy_property_as_veskscript(const QDataWidgetMapper* mapper) {
    if (!mapper)
        return;
    // currentIndex is -1 when the mapper has no current row, and the overload below rejects that.
    copy_property_as_veskscript(mapper->model(), mapper->currentIndex());
}

void MainWindowTools::copy_property_as_veskscript(const QAbstractItemModel* model, int row) {
    // Rejects a missing model, an out-of-range row, and a model whose row has no valid first cell.
    if (!model || row < 0 || row >= model->rowCount() || !model->index(row, 0).isValid())
        return;
    // Reads display text. Columns 0, 2, 4 and 6 are PropertyColumn Name, Multivalue, Description
    // and Default, so the default arrives as its cell text: joined with ", " or as JSON list text.
    auto cell = [&](int column) {
        return model->index(row, column).data().toString();
    };
    const QString text =
        property_as_veskscript(cell(0), cell(4), cell(6), cell(2).toLower() == QLatin1String("true"));
    logger().debug(QStringLiteral("Copy property to clipboard: ") + cell(0));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString MainWindowTools::property_stem(const QString& name) {
    QString stem;
    // '-' is treated like '_', and both separators are dropped. In each part the first letter and
    // any letter after a digit are raised, other letters are lowered, and non-letters are kept.
    // For example "my-prop_name2x" splits into my, prop and name2x and gives "MyPropName2X".
    const QStringList parts =
        QString(name).replace(QLatin1Char('-'), QLatin1Char('_')).split(QLatin1Char('_'));
    for (const QString& part : parts) {
        bool firstLetter = true;
        QChar previous;
        for (const QChar c : part) {
            if (c.isLetter()) {
                stem += (firstLetter || previous.isDigit()) ? c.toUpper() : c.toLower();
                firstLetter = false;
            } else {
                stem += c;
            }
            previous = c;
        }
    }
    return stem;
}

QString MainWindowTools::property_as_veskscript(const QString& name, const QString& description,
                                                const QString& defaultText, bool multivalue) {
    const QString stem = property_stem(name);
    if (!multivalue) {
        static const QString single = QStringLiteral("; {desc}\n"
                                                     "DefVar ${0}$\n"
                                                     "Set ${0}$ = GetProductProperty(\"{1}\", \"{2}\")\n");
        return fillTemplate(single, {stem, name, defaultText}, description);
    }
    QStringList parts;
    // With a comma, the default is split into trimmed parts, so "a, b" gives {2} = "a" and {3} =
    // "'a', 'b'". Without a comma the whole text is one part and is not trimmed. An empty default
    // gives one empty part, so parts.first() always exists.
    if (defaultText.contains(QLatin1Char(','))) {
        for (const QString& part : defaultText.split(QLatin1Char(',')))
            parts << part.trimmed();
    } else {
        parts << defaultText;
    }
    QStringList quoted;
    for (const QString& part : parts)
        quoted << QLatin1Char('\'') + part + QLatin1Char('\'');
    // The two lines starting with ';' are commented-out alternatives in the output, left for the
    // user to switch on.
    static const QString multi =
        QStringLiteral("; {desc}\n"
                       "DefVar ${0}$\n"
                       "DefStringList ${0}_propertyList$\n"
                       "Set ${0}$ = GetProductProperty(\"{1}\", \"{2}\")\n"
                       ";Set ${0}_propertyList$ = GetProductPropertyList(\"{1}\", emptylist())\n"
                       ";Set ${0}_propertyList$ = GetProductPropertyList(\"{1}\", createStringList({3}))\n"
                       "Set ${0}_propertyList$ = GetProductPropertyList(\"{1}\", \"{2}\")\n");
    return fillTemplate(multi, {stem, name, parts.first(), quoted.join(QStringLiteral(", "))}, description);
}

} // namespace kyt
