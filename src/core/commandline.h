// The workbench's command line: option table, help text and argument errors.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace kyt {

struct CommandLineArgs {
    QString path;
    std::optional<QString> dev_dir;
    bool nonetdrive = false;
    bool noexcepthook = false;
    std::optional<QString> build_mode;
    std::optional<QStringList> packetaction;
    bool setrights = false;
    bool nogui = false;
    bool quiet = false;
    bool noupdate = false;
    std::optional<QString> log_file;
    QString log_level = QStringLiteral("NOTSET");
    bool check = false;
    // "text" (default), "json" or "junit"; absent when not given.
    std::optional<QString> check_format;
    // Folder mode: the folder whose package folders are checked (empty: the development folder).
    std::optional<QString> check_all;
    // "error" (default) or "warning": what makes the check fail.
    std::optional<QString> fail_on;
    // A code of the package check to explain (the run ends after the explanation).
    std::optional<QString> explain;

    // Destination name and value as text, in the order of the option table.
    QVector<QPair<QString, QString>> destinations() const;
};

class CommandLine {
public:
    enum class Kind { Flag, Value, OptionalValue, Action };
    struct Option {
        QString longName;  // "--path"
        QString shortName; // "-p" or empty
        QString dest;
        Kind kind;
        QString help;
        QStringList choices;
        QString actionWord; // for the install/instsetup/uninstall group
    };

    // Result of parsing without leaving the process (getArgs() prints and exits instead).
    struct Outcome {
        std::optional<CommandLineArgs> args; // absent when the run must end
        int exitCode = 0;                    // 0 after --help, 2 after an argument error
        QString out;                         // text for the standard output stream
        QString err;                         // text for the standard error stream
    };

    CommandLine();

    // Parses the process arguments; prints the help (exit 0) or usage + error (exit 2) and ends the process.
    CommandLineArgs getArgs(const QStringList& arguments) const;
    // Parses arguments without the program name.
    Outcome parse(QStringList arguments) const;
    const QVector<Option>& getParser() const { return m_options; }

    QString usage() const;
    QString help() const;
    static QString epilog();

private:
    QVector<Option> m_options;
};

} // namespace kyt
