#include "webparts.h"

#include <QCoreApplication>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Qt's own (exported, without a public header): the context that Qt::AA_ShareOpenGLContexts
// makes when the application is created, and that the web engine shares its textures through.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace kyt {

namespace {
WebParts*& loadedParts() {
    static WebParts* parts = nullptr;
    return parts;
}

// The start creates no OpenGL context (Qt::AA_ShareOpenGLContexts is not set): the shared
// context the web engine needs is made here, before the engine is loaded, as the engine does
// itself when it is loaded before the application exists.
void createShareContext() {
    if (qt_gl_global_share_context() || !QCoreApplication::instance())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create(); // an invalid context makes the engine compose in software
    qt_gl_set_global_share_context(context);
}
} // namespace

WebParts& web_parts() {
    WebParts*& parts = loadedParts();
    if (!parts) {
        // Windows made from now on may hold web views, which compose OpenGL textures: they must
        // not be plain raster surfaces (the start makes its windows so, guistartup.cpp).
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
        createShareContext();
        parts = load_web_parts(); // throws when the part is missing
    }
    return *parts;
}

bool web_parts_loaded() {
    return loadedParts() != nullptr;
}

} // namespace kyt
