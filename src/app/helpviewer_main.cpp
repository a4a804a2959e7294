// veskcrateforge-help: shows the manual on its own, in the language of the settings.
#include "confighandler.h"
#include "constants.h"
#include "helpviewer.h"
#include "utilities.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <memory>

namespace kyt {

// Runs the help viewer; the process ends with exitCode(), the event loop's result.
class HelpViewerMain {
public:
    HelpViewerMain(int& argc, char** argv) {
        register_help_scheme();
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        QApplication app(argc, argv);
        init_kyt_base(QCoreApplication::applicationFilePath());
        initGuiResources();

        QString language = QStringLiteral("System");
        std::unique_ptr<ConfigHandler> cfg;
        try {
            cfg = std::make_unique<ConfigHandler>(CONFIG_INI());
            language = cfg->language();
        } catch (const ConfigParseError& error) {
            // The manual is still worth showing: in the system's language.
            std::fprintf(stderr, "%s\n", error.what());
        }
        Translator::instance(&app, QStringLiteral("veskcrateforge"))->install_translations(language);

        Help help(HLP_FILE(), HLP_PREFIX);
        // Closing the window (also with Escape) ends the program.
        QObject::connect(help.dialog()->window(), &QDialog::finished, &app, &QCoreApplication::quit);
        help.showHelp(HLP_DST_INDEX, false);
        m_exitCode = QApplication::exec();
    }

    int exitCode() const { return m_exitCode; }

private:
    int m_exitCode = 0;
};

} // namespace kyt

int main(int argc, char** argv) {
    return kyt::HelpViewerMain(argc, argv).exitCode();
}
