// Renders the module's PNG icons from the library's SVG drawings at build time.
//
//   pictora_render_icons <svg> <png> <size> [<x> <y> <w> <h>]
//
// Writes <png> at size x size (or at the width and height of a size given as
// "<width>x<height>") and, beside it, the @2x file at twice the size.
// The optional rectangle is the part of the drawing's view box to render, so
// that a small icon can fill its square with the drawing's strokes.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>

static bool render(QSvgRenderer &svg, const QString &path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 8) {
        std::fprintf(stderr, "usage: %s <svg> <png> <size> [<x> <y> <w> <h>]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (argc == 8)
        svg.setViewBox(QRectF(atof(argv[4]), atof(argv[5]), atof(argv[6]), atof(argv[7])));

    const QString png = QString::fromLocal8Bit(argv[2]);
    const QStringList sides = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
    const QSize size(sides.first().toInt(), sides.last().toInt());
    if (sides.size() > 2 || size.isEmpty()) {
        std::fprintf(stderr, "bad size %s\n", argv[3]);
        return 2;
    }
    const QFileInfo info(png);
    const QString png2x = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.png");
    return render(svg, png, size) && render(svg, png2x, 2 * size) ? 0 : 1;
}
