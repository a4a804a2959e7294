/*
 * Parses the program's arguments against a fixed option table built in the constructor, producing
 * a CommandLineArgs or text to print with an exit code. parse() resolves long names by unique
 * prefix and short names with attached values or flag clusters. It also checks choices and the
 * exclusive install/instsetup/uninstall group, then applies the --explain and --check-all rules
 * after the loop. usage() and help() render the same table. getArgs() drops the program name,
 * prints any text and exits the process when no arguments result.
 */
#include "commandline.h"

#include "constants.h"
#include "packagecheck.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

// A small parser of our own: no packaged library gives prefix abbreviation, optional
// values, choices and exclusive groups with these exit codes and texts.

namespace kyt {

namespace {
const QString PROG = QStringLiteral("veskCrateforge");

// Absent optional values print as None and booleans as True or False, the forms destinations()
// reports.
QString pyText(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("None");
}
QString pyBool(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString defaultLogFile() {
    // The default log file lies in CONFIG_PATH() and is shown with native separators; it also
    // fills a bare --log.
    return QDir::toNativeSeparators(QDir(CONFIG_PATH()).filePath(QStringLiteral("kyt-session.log")));
}
} // namespace

QVector<QPair<QString, QString>> CommandLineArgs::destinations() const {
    // packetaction prints as a bracketed list of quoted words, e.g. ['install'], or as None when
    // unset.
    QString actions = QStringLiteral("None");
    if (packetaction) {
        QStringList quoted;
        for (const QString& a : *packetaction)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        actions = QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // One pair per CommandLineArgs field, in a fixed order, with every value turned into display
    // text.
    return {
        {QStringLiteral("path"), path},
        {QStringLiteral("dev_dir"), pyText(dev_dir)},
        {QStringLiteral("nonetdrive"), pyBool(nonetdrive)},
        {QStringLiteral("noexcepthook"), pyBool(noexcepthook)},
        {QStringLiteral("build_mode"), pyText(build_mode)},
        {QStringLiteral("packetaction"), actions},
        {QStringLiteral("setrights"), pyBool(setrights)},
        {QStringLiteral("nogui"), pyBool(nogui)},
        {QStringLiteral("quiet"), pyBool(quiet)},
        {QStringLiteral("noupdate"), pyBool(noupdate)},
        {QStringLiteral("log_file"), pyText(log_file)},
        {QStringLiteral("log_level"), log_level},
        {QStringLiteral("check"), pyBool(check)},
        {QStringLiteral("check_format"), pyText(check_format)},
        {QStringLiteral("check_all"), pyText(check_all)},
        {QStringLiteral("fail_on"), pyText(fail_on)},
        {QStringLiteral("explain"), pyText(explain)},
    };
}

CommandLine::CommandLine() {
    using K = Kind;
    const auto s = [](const char* t) {
        return QString::fromUtf8(t);
    };
    // Each row gives the long name, the short name (possibly empty), the destination field, the
    // kind, the help text, the allowed choices and, for actions, the word stored in packetaction;
    // the row order sets the order in usage and help.
    m_options = {
        {s("--path"), s("-p"), s("path"), K::Value, s("Path to package root directory"), {}, {}},
        {s("--dev-dir"),
         {},
         s("dev_dir"),
         K::Value,
         s("Overwrite development directory from config file"),
         {},
         {}},
        {s("--no-netdrv"),
         s("-w"),
         s("nonetdrive"),
         K::Flag,
         s("Don't mount development drive (only Windows)"),
         {},
         {}},
        {s("--no-except"),
         s("-e"),
         s("noexcepthook"),
         K::Flag,
         s("Disable excepthook - ONLY for debugging purpose!"),
         {},
         {}},
        {s("--build"),
         s("-b"),
         s("build_mode"),
         K::Value,
         s("Build package (see suboptions)"),
         {s("cancel"), s("rebuild"), s("add")},
         {}},
        {s("--install"), s("-i"), s("packetaction"), K::Action, s("Install package"), {}, s("install")},
        {s("--instsetup"),
         s("-s"),
         s("packetaction"),
         K::Action,
         s("Install package and set clients to setup if installed previously"),
         {},
         s("instsetup")},
        {s("--uninstall"), s("-u"), s("packetaction"), K::Action, s("Uninstall package"), {}, s("uninstall")},
        {s("--set-rights"),
         s("-r"),
         s("setrights"),
         K::Flag,
         s("Set rights on server-side package directory"),
         {},
         {}},
        {s("--no-gui"),
         s("-n"),
         s("nogui"),
         K::Flag,
         s("Don't open GUI, log messages to command line"),
         {},
         {}},
        {s("--quiet"), s("-q"), s("quiet"), K::Flag, s("Don't show any message (forces --no-gui)"), {}, {}},
        {s("--no-update"),
         s("-x"),
         s("noupdate"),
         K::Flag,
         s("Don't run update check regardless of INI setting"),
         {},
         {}},
        {s("--log"),
         s("-l"),
         s("log_file"),
         K::OptionalValue,
         s("Write logfile (optional: specify logfile name)"),
         {},
         {}},
        {s("--log-level"),
         {},
         s("log_level"),
         K::Value,
         s("Specify log level"),
         {s("CRITICAL"), s("ERROR"), s("SSH"), s("WARNING"), s("SSHINFO"), s("INFO"), s("DEBUG")},
         {}},
        {s("--check"),
         {},
         s("check"),
         K::Flag,
         s("Check the package first; errors stop the run (exit code 60)"),
         {},
         {}},
        {s("--check-format"),
         {},
         s("check_format"),
         K::Value,
         s("Findings of --check and --check-all as text lines (default), JSON or JUnit XML"),
         {s("text"), s("json"), s("junit")},
         {}},
        {s("--check-all"),
         {},
         s("check_all"),
         K::OptionalValue,
         s("Check every package folder in FOLDER (default: the development folder) in one report; "
           "errors give exit code 60"),
         {},
         {}},
        {s("--fail-on"),
         {},
         s("fail_on"),
         K::Value,
         s("What makes the check fail (exit code 60): errors (default) or also warnings"),
         {s("error"), s("warning")},
         {}},
        {s("--explain"),
         {},
         s("explain"),
         K::Value,
         s("Explain a code of the package check and exit"),
         {},
         {}},
    };
}

QString CommandLine::epilog() {
#ifdef Q_OS_WIN
    // The example path in the tip differs by platform.
    const QString example = QStringLiteral("w:\\vesk\\testpak");
#else
    const QString example = QStringLiteral("/home/veskproducts/testpak");
#endif
    return QStringLiteral(
               "Processing order, if you specify --build, --install, --uninstall and --set-rights together:\n"
               "1. Set rights -> 2. Build -> 3. Uninstall (existing) -> 4. Install (new)\n"
               "NOTICE: If you dont specify --no-gui, every action will take place after opening the GUI.\n"
               "\n"
               "Suboptions for --build:\n"
               "\tcancel:\tdon't overwrite an existing package\n"
               "\trebuild:\trebuild (overwrite) an existing package\n"
               "\tadd        :\tcreate new package, append timestamp to package version\n"
               "If you dont specify any suboption, the default value is 'cancel'.\n"
               "\n"
               "Default LOG file path: ") +
           defaultLogFile() +
           QStringLiteral("\n"
                          "\n"
                          "Tipp:\n"
                          "\tIf you just specify --path=<name of packagefolder> it will get expanded\n"
                          "\tto the full development folder path. (Don't combine with --no-netdrv!)\n"
                          "\tExample: --path=testpak    ==>   --path=") +
           example;
}

static QString metavar(const CommandLine::Option& o) {
    // Choices give "{a,b,c}", check_all and explain get fixed names, and any other option gets its
    // destination in upper case, e.g. LOG_FILE.
    if (!o.choices.isEmpty())
        return QLatin1Char('{') + o.choices.join(QLatin1Char(',')) + QLatin1Char('}');
    if (o.dest == QLatin1String("check_all"))
        return QStringLiteral("FOLDER");
    if (o.dest == QLatin1String("explain"))
        return QStringLiteral("CODE");
    return o.dest.toUpper();
}

static QString invocation(const CommandLine::Option& o, bool withValue) {
    QStringList names;
    // Short name first, then long, skipping an empty one; with values it gives e.g. "-p PATH,
    // --path PATH" or just "--dev-dir DEV_DIR".
    for (const QString& n : {o.shortName, o.longName}) {
        if (n.isEmpty())
            continue;
        QString item = n;
        if (withValue && o.kind == CommandLine::Kind::Value)
            item += QLatin1Char(' ') + metavar(o);
        else if (withValue && o.kind == CommandLine::Kind::OptionalValue)
            item += QStringLiteral(" [") + metavar(o) + QLatin1Char(']');
        names << item;
    }
    return names.join(QStringLiteral(", "));
}

QString CommandLine::usage() const {
    QStringList parts{QStringLiteral("[-h]")};
    QStringList group;
    for (const Option& o : m_options) {
        // Usage shows the short name whenever there is one.
        const QString name = o.shortName.isEmpty() ? o.longName : o.shortName;
        // Action options collect into one bracket group that is closed at the uninstall row, e.g.
        // [-i | -s | -u]; this relies on uninstall being the last of the three in m_options.
        if (o.kind == Kind::Action) {
            group << name;
            if (o.actionWord == QLatin1String("uninstall"))
                parts << QLatin1Char('[') + group.join(QStringLiteral(" | ")) + QLatin1Char(']');
            continue;
        }
        QString item = name;
        if (o.kind == Kind::Value)
            item += QLatin1Char(' ') + metavar(o);
        else if (o.kind == Kind::OptionalValue)
            item += QStringLiteral(" [") + metavar(o) + QLatin1Char(']');
        parts << QLatin1Char('[') + item + QLatin1Char(']');
    }
    const QString head = QStringLiteral("usage: ") + PROG + QLatin1Char(' ');
    const QString indent(head.size(), QLatin1Char(' '));
    QString text = head;
    int column = head.size();
    // Greedy wrap: a part moves to a new line, indented to the width of the head, when a space
    // plus the part would pass column 80; the first part always stays on the head line.
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0 && column + 1 + parts[i].size() > 80) {
            text += QLatin1Char('\n') + indent;
            column = indent.size();
        } else if (i > 0) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += parts[i];
        column += parts[i].size();
    }
    return text + QLatin1Char('\n');
}

QString CommandLine::help() const {
    QString text = usage() + QLatin1Char('\n') + DISPLAY_NAME + QLatin1Char(' ') + PROGRAM_VERSION +
                   QStringLiteral(" Command Line Interface\n\noptions:\n");
    const auto row = [&text](const QString& inv, const QString& helpText) {
        // Invocations of up to 22 characters share the line with their help text at column 24;
        // longer ones put the help on the next line, indented 24 spaces.
        if (inv.size() <= 22) {
            text += QStringLiteral("  ") + inv.leftJustified(22) + helpText + QLatin1Char('\n');
        } else {
            text += QStringLiteral("  ") + inv + QLatin1Char('\n') + QString(24, QLatin1Char(' ')) +
                    helpText + QLatin1Char('\n');
        }
    };
    // -h/--help is not in m_options; it is listed here and recognised separately in parse().
    row(QStringLiteral("-h, --help"), QStringLiteral("show this help message and exit"));
    for (const Option& o : m_options)
        row(invocation(o, true), o.help);
    return text + QLatin1Char('\n') + epilog() + QLatin1Char('\n');
}

CommandLine::Outcome CommandLine::parse(QStringList arguments) const {
    Outcome outcome;
    CommandLineArgs args;
    const Option* actionGiven = nullptr;

    // Any failure discards the parsed args, sets exit code 2 and puts the usage plus an error line
    // in err.
    const auto fail = [this, &outcome](const QString& message) {
        outcome.args.reset();
        outcome.exitCode = 2;
        outcome.err = usage() + PROG + QStringLiteral(": error: ") + message + QLatin1Char('\n');
        return outcome;
    };
    const auto looksLikeOption = [](const QString& a) {
        // A lone "-" counts as a value, not an option, so it can follow a value option.
        return a.size() > 1 && a.startsWith(QLatin1Char('-'));
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        const Option* opt = nullptr;
        std::optional<QString> attached;
        bool isHelp = false;

        // A long name may carry "=value"; only the part before the first = is matched.
        if (arg.startsWith(QStringLiteral("--")) && arg.size() > 2) {
            const int eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? arg : arg.left(eq);
            if (eq >= 0)
                attached = arg.mid(eq + 1);
            QVector<const Option*> candidates;
            bool helpCandidate = false;
            // An exact match ends the search with a single candidate; otherwise each option whose
            // long name starts with the typed text is a candidate, e.g. "--check" hits exactly,
            // while "--chec" matches --check, --check-format and --check-all.
            for (const Option& o : m_options) {
                if (o.longName == name) {
                    candidates = {&o};
                    break;
                }
                if (o.longName.startsWith(name))
                    candidates << &o;
            }
            // --help takes part like any long option: the exact name wins outright, while a prefix
            // of it is one more candidate unless a real option matched exactly, so "--he" alone
            // means help.
            if (QStringLiteral("--help") == name) {
                candidates.clear();
                helpCandidate = true;
            } else if (QStringLiteral("--help").startsWith(name) &&
                       !(candidates.size() == 1 && candidates.front()->longName == name)) {
                helpCandidate = true;
            }
            // For example, "--no" matches four options and fails as ambiguous.
            const int count = candidates.size() + (helpCandidate ? 1 : 0);
            if (count == 0)
                return fail(QStringLiteral("unrecognized arguments: ") + arg);
            if (count > 1) {
                QStringList names;
                if (helpCandidate)
                    names << QStringLiteral("--help");
                for (const Option* c : candidates)
                    names << c->longName;
                return fail(QStringLiteral("ambiguous option: %1 could match %2")
                                .arg(name, names.join(QStringLiteral(", "))));
            }
            if (helpCandidate)
                isHelp = true;
            else
                opt = candidates.front();
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && arg != QStringLiteral("--")) {
            // A short option is named by its first two characters only.
            const QString name = arg.left(2);
            if (name == QStringLiteral("-h")) {
                isHelp = true;
            } else {
                for (const Option& o : m_options)
                    if (o.shortName == name)
                        opt = &o;
                if (!opt)
                    return fail(QStringLiteral("unrecognized arguments: ") + arg);
                if (arg.size() > 2) {
                    QString rest = arg.mid(2);
                    // For value kinds the rest is the value, with an optional leading =, so -pfoo
                    // and -p=foo both give foo.
                    if (opt->kind == Kind::Value || opt->kind == Kind::OptionalValue) {
                        attached = rest.startsWith(QLatin1Char('=')) ? rest.mid(1) : rest;
                    } else {
                        // A cluster of flags such as -nq: the rest is read as the next argument.
                        arguments.insert(i + 1, QLatin1Char('-') + rest);
                    }
                }
            }
        } else {
            // Positional arguments and a bare "--" are rejected.
            return fail(QStringLiteral("unrecognized arguments: ") + arg);
        }

        // Help stops parsing at once: later arguments are not checked, but errors met earlier have
        // already returned.
        if (isHelp) {
            outcome.args.reset();
            outcome.exitCode = 0;
            outcome.out = help();
            return outcome;
        }

        // Messages name the option as e.g. "-p/--path", or by the long name alone when there is no
        // short one.
        const QString display = invocation(*opt, false).replace(QStringLiteral(", "), QStringLiteral("/"));
        std::optional<QString> value;
        switch (opt->kind) {
        case Kind::Flag:
        case Kind::Action:
            // Flags and actions take no value, so "--quiet=x" fails.
            if (attached)
                return fail(
                    QStringLiteral("argument %1: ignored explicit argument '%2'").arg(display, *attached));
            break;
        case Kind::Value:
            if (attached) {
                value = attached;
            } else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1))) {
                value = arguments.at(++i);
            } else {
                return fail(QStringLiteral("argument %1: expected one argument").arg(display));
            }
            break;
        case Kind::OptionalValue:
            if (attached)
                value = attached;
            else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1)))
                value = arguments.at(++i);
            else
                value = opt->dest == QLatin1String("check_all") ? QString() : defaultLogFile();
            break;
        }
        // Choices are compared exactly and case-sensitively, so "--log-level debug" is rejected.
        if (!opt->choices.isEmpty() && value && !opt->choices.contains(*value)) {
            QStringList quoted;
            for (const QString& c : opt->choices)
                quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
            return fail(QStringLiteral("argument %1: invalid choice: '%2' (choose from %3)")
                            .arg(display, *value, quoted.join(QStringLiteral(", "))));
        }

        const QString& d = opt->dest;
        if (opt->kind == Kind::Action) {
            // Repeating the same action is allowed; mixing two different ones, e.g. -i -u, fails.
            if (actionGiven && actionGiven != opt) {
                const QString other =
                    invocation(*actionGiven, false).replace(QStringLiteral(", "), QStringLiteral("/"));
                return fail(QStringLiteral("argument %1: not allowed with argument %2").arg(display, other));
            }
            actionGiven = opt;
            args.packetaction = QStringList{opt->actionWord};
        } else if (d == QLatin1String("path")) {
            // A repeated value option overwrites the earlier value.
            args.path = *value;
        } else if (d == QLatin1String("dev_dir")) {
            args.dev_dir = value;
        } else if (d == QLatin1String("nonetdrive")) {
            args.nonetdrive = true;
        } else if (d == QLatin1String("noexcepthook")) {
            args.noexcepthook = true;
        } else if (d == QLatin1String("build_mode")) {
            args.build_mode = value;
        } else if (d == QLatin1String("setrights")) {
            args.setrights = true;
        } else if (d == QLatin1String("nogui")) {
            args.nogui = true;
        } else if (d == QLatin1String("quiet")) {
            args.quiet = true;
        } else if (d == QLatin1String("noupdate")) {
            args.noupdate = true;
        } else if (d == QLatin1String("log_file")) {
            args.log_file = value;
        } else if (d == QLatin1String("log_level")) {
            args.log_level = *value;
        } else if (d == QLatin1String("check")) {
            args.check = true;
        } else if (d == QLatin1String("check_format")) {
            args.check_format = value;
        } else if (d == QLatin1String("check_all")) {
            args.check_all = value;
        } else if (d == QLatin1String("fail_on")) {
            args.fail_on = value;
        } else if (d == QLatin1String("explain")) {
            args.explain = value;
        }
    }
    // --explain is handled after the loop, so any parse error returns first; after that it
    // overrides every other option, and an unknown code fails with a list of the known ones.
    if (args.explain) {
        const QString text = packagecheck::explain(*args.explain);
        if (text.isEmpty()) {
            QStringList known;
            for (const auto& code : packagecheck::codes())
                known << code.first;
            return fail(QStringLiteral("argument --explain: unknown code '%1' (one of: %2)")
                            .arg(*args.explain, known.join(QStringLiteral(", "))));
        }
        outcome.args.reset();
        outcome.exitCode = 0;
        outcome.out = text;
        return outcome;
    }
    // The folder mode checks and reports, nothing else: actions on one package do not mix in.
    if (args.check_all) {
        // Parallel lists: given[i] tells whether single[i] was set, so both must keep the same
        // order.
        const QStringList single = {QStringLiteral("--path"),      QStringLiteral("--set-rights"),
                                    QStringLiteral("--build"),     QStringLiteral("--install"),
                                    QStringLiteral("--instsetup"), QStringLiteral("--uninstall")};
        // The path counts as given only when it is not empty.
        const QList<bool> given = {!args.path.isEmpty(),
                                   args.setrights,
                                   args.build_mode.has_value(),
                                   args.packetaction == QStringList{QStringLiteral("install")},
                                   args.packetaction == QStringList{QStringLiteral("instsetup")},
                                   args.packetaction == QStringList{QStringLiteral("uninstall")}};
        for (int i = 0; i < single.size(); ++i) {
            if (given.at(i))
                return fail(
                    QStringLiteral("argument --check-all: not allowed with argument %1").arg(single.at(i)));
        }
        // A folder report is for the console (and CI), never a window.
        args.nogui = true;
    }
    outcome.args = args;
    return outcome;
}

CommandLineArgs CommandLine::getArgs(const QStringList& arguments) const {
    // The first argument is the program name and is skipped.
    const Outcome outcome = parse(arguments.mid(1));
    // Without args, out and err go to stdout and stderr in local 8-bit encoding and are flushed,
    // then the process exits with the outcome's code (0 for help or explain, 2 for errors).
    if (outcome.args)
        return *outcome.args;
    const QByteArray out = outcome.out.toLocal8Bit();
    const QByteArray err = outcome.err.toLocal8Bit();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fwrite(err.constData(), 1, static_cast<size_t>(err.size()), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(outcome.exitCode);
}

} // namespace kyt
