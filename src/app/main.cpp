/*
 * Starts the program through kyt::Main and hands it a GUI seam chosen at build time: a plug-in
 * loaded on demand, the statically linked GuiStartup, or none. In the plug-in build, GuiPlugin
 * forwards each seam call to an object made by the library's factory. Only createApplication loads
 * that library, so the other forwarding methods, except closeSplash and showNotice, assume it has
 * already run.
 */
#include "runner.h"

#if defined(KYT_GUI_PLUGIN)
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <stdexcept>
#elif defined(KYT_GUI_STATIC)
#include "guistartup.h"
#endif

namespace {

#if defined(KYT_GUI_PLUGIN)
// Stands in for the GUI until start-up asks for the application object: only then is the
// plug-in (Widgets, WebEngine) loaded, so console runs stay fast.
class GuiPlugin : public kyt::GuiSeam {
public:
    // The seam made by the factory is owned here and deleted with this object.
    ~GuiPlugin() override { delete m_seam; }

    std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) override {
        load();
        return m_seam->createApplication(argc, argv);
    }
    void showSplash() override { m_seam->showSplash(); }
    void closeSplash() override {
        // Failure reporting can call this before anything was loaded, so it does nothing then.
        if (m_seam)
            m_seam->closeSplash();
    }
    void createLogWindow(const QString& levelName, int threshold) override {
        m_seam->createLogWindow(levelName, threshold);
    }
    void attachLogDestinations(const std::shared_ptr<kyt::LogDestination>& stderrDestination,
                               const std::shared_ptr<kyt::LogDestination>& fileDestination) override {
        m_seam->attachLogDestinations(stderrDestination, fileDestination);
    }
    void runGui(const kyt::CommandLineArgs& args) override { m_seam->runGui(args); }
    void setFailureHandler(std::function<void(std::exception_ptr)> handler) override {
        m_seam->setFailureHandler(std::move(handler));
    }
    void showNotice(const QString& text) override {
        // Without the library, the notice goes to standard output as local 8-bit text.
        if (m_seam) {
            m_seam->showNotice(text);
        } else {
            const QByteArray bytes = text.toLocal8Bit() + '\n';
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        }
    }

private:
    void load() {
        if (m_seam)
            return;
        // The folder of the running executable, with the link resolved:
        // "/opt/x/bin/veskcrateforge" gives "/opt/x/bin".
        const QString folder =
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
        QLibrary library(folder + QStringLiteral("/libveskcrateforge-gui.so"));
        using Factory = kyt::GuiSeam* (*)();
        auto factory = reinterpret_cast<Factory>(library.resolve("kyt_create_gui_seam"));
        // A missing library or symbol makes resolve return null, and the exception reaches Main's
        // failure handling.
        if (!factory)
            throw std::runtime_error("The graphical part could not be loaded: " +
                                     library.errorString().toStdString());
        m_seam = factory(); // the library stays loaded for the rest of the process
    }

    kyt::GuiSeam* m_seam = nullptr;
};
#elif defined(KYT_GUI_STATIC)
using GuiPlugin = kyt::GuiStartup;
#endif

} // namespace

int main(int argc, char** argv) {
    int code = 0;
    {
#if defined(KYT_GUI_PLUGIN) || defined(KYT_GUI_STATIC)
        // The GUI object is declared before run, so it outlives the Main object.
        GuiPlugin gui;
        kyt::Main run(argc, argv, &gui);
#else
        kyt::Main run(argc, argv, nullptr);
#endif
        // The code is copied out inside the block, so both objects are destroyed before main
        // returns.
        code = run.exitCode();
    }
    return code;
}
