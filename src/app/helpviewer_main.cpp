// veskcrateforge-help: shows the manual on its own, in the language of the settings.
#include "confighandler.h"
#include "constants.h"
#include "helpviewer/helpviewer.h"
#include "utilities.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <utility>

namespace kyt {

// Runs the help viewer; the process ends with exitCode(), the event loop's result.
class HelpViewerMain {
public:
    HelpViewerMain(int& argc, char** argv) {
        register_help_scheme();
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        QApplication app(argc, argv);
        // The workbench's names: one cache (the help collection and its index) for both.
        QCoreApplication::setOrganizationName(DISPLAY_NAME);
        QCoreApplication::setApplicationName(DISPLAY_NAME);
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
        const QString screenshot = qEnvironmentVariable("KYT_HELP_SCREENSHOT");
        if (!screenshot.isEmpty())
            takeScreenshotWhenLoaded(help, screenshot);
        help.showHelp(HLP_DST_INDEX, false);
        m_exitCode = QApplication::exec();
    }

    int exitCode() const { return m_exitCode; }

private:
    // KYT_HELP_SCREENSHOT=<file.png>: once the first page has loaded and painted, the window
    // is saved to the file and the program ends: 0 when a page of the manual was shown and
    // saved, 1 otherwise (also when nothing loaded within 30 seconds). For looking at the
    // viewer offscreen or under Xvfb.
    static void takeScreenshotWhenLoaded(Help& help, const QString& file) {
        HelpDialog* dialog = help.dialog();
        auto taken = std::make_shared<bool>(false);
        QObject::connect(
            dialog->webView(), &QWebEngineView::loadFinished, dialog, [dialog, file, taken](bool ok) {
                if (std::exchange(*taken, true))
                    return; // the first page only
                QTimer::singleShot(800, dialog, [dialog, file, ok] {
                    const bool found = ok && dialog->webView()->title() != QLatin1String("Error 404...");
                    const bool saved = dialog->window()->grab().save(file);
                    std::fprintf(stderr, "%s %s (%s)\n", saved ? "wrote" : "could not write",
                                 qPrintable(file), qPrintable(dialog->webView()->title()));
                    QCoreApplication::exit(found && saved ? 0 : 1);
                });
            });
        QTimer::singleShot(30000, dialog, [] { QCoreApplication::exit(1); });
    }

    int m_exitCode = 0;
};

} // namespace kyt

int main(int argc, char** argv) {
    return kyt::HelpViewerMain(argc, argv).exitCode();
}
