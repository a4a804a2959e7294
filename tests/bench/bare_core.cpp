// The baseline of scripts/bench-startup.sh: a QtCore-only program that parses its command line,
// prints a help text or a line and ends, as the workbench's --help and --no-gui runs do.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QtCore-only baseline"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption nogui(QStringLiteral("no-gui"), QStringLiteral("Run without a window."));
    parser.addOption(help);
    parser.addOption(nogui);
    parser.process(app);
    const QByteArray out = parser.isSet(help) ? parser.helpText().toLocal8Bit() : QByteArray("no project\n");
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return parser.isSet(help) ? 0 : 54;
}
