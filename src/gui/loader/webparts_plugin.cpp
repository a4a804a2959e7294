// The web part as the plug-in libveskcrateforge-web.so beside the GUI plug-in. The web part
// resolves the GUI's symbols in this plug-in, which is therefore made visible to later loads
// first (the executable loads it with local symbols).
#include "webparts.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace kyt {

WebParts* load_web_parts() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&load_web_parts), &self) == 0 || !self.dli_fname)
        throw std::runtime_error("The web views could not be loaded: the GUI part is not found");
    if (!dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL))
        throw std::runtime_error(std::string("The web views could not be loaded: ") + dlerror());
    const QString folder = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).canonicalPath();
    const QByteArray path = (folder + QStringLiteral("/libveskcrateforge-web.so")).toLocal8Bit();
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL); // stays loaded
    if (!library)
        throw std::runtime_error(std::string("The web views could not be loaded: ") + dlerror());
    using Factory = WebParts* (*)();
    auto factory = reinterpret_cast<Factory>(dlsym(library, "kyt_create_web_parts"));
    if (!factory)
        throw std::runtime_error(std::string("The web views could not be loaded: ") + dlerror());
    return factory();
}

} // namespace kyt
