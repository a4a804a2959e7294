// Build-time tool: renders SVG sources to the PNG and ICO files of the resource system.
// Usage: kyt-imagegen <source.svg> <output> <width> <height> [<output> <width> <height> ...]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // Text in the sources needs fonts, hence an application object; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5 || (args.size() - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: kyt-imagegen <source.svg> <output> <width> <height> [...]\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kyt-imagegen: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (int i = 2; i + 2 < args.size(); i += 3) {
        const QSize size(args.at(i + 1).toInt(), args.at(i + 2).toInt());
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        painter.end();
        if (!image.save(args.at(i))) {
            std::fprintf(stderr, "kyt-imagegen: cannot write %s\n", qPrintable(args.at(i)));
            return 1;
        }
    }
    return 0;
}
