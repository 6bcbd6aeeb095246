#include "IconTintProvider.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QCache>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The size to render a drawing of `natural` size at, for a request as an
// Image makes it: a side of 0 or less is free and follows the other.
QSize targetSize(QSize natural, QSize requested, Qt::AspectRatioMode mode, bool scalable)
{
    if (natural.isEmpty())
        return {};
    const bool hasWidth = requested.width() > 0;
    const bool hasHeight = requested.height() > 0;
    QSize size = natural;
    if (hasWidth && hasHeight)
        size = natural.scaled(requested, mode);
    else if (hasWidth)
        size = QSize(requested.width(), qMax(1, qRound(double(natural.height()) * requested.width() / natural.width())));
    else if (hasHeight)
        size = QSize(qMax(1, qRound(double(natural.width()) * requested.height() / natural.height())), requested.height());
    if (!scalable && (size.width() > natural.width() || size.height() > natural.height()))
        size = natural; // a raster picture is never enlarged, as an Image does
    if (size.width() > IconTintProvider::MaxSide || size.height() > IconTintProvider::MaxSide)
        size = size.scaled(IconTintProvider::MaxSide, IconTintProvider::MaxSide, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

QImage readDrawing(const QString &file, QSize requested, Qt::AspectRatioMode mode)
{
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
        || file.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return {};
        const QSize size = targetSize(renderer.defaultSize(), requested, mode, true);
        if (size.isEmpty())
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }
    QImageReader reader(file);
    const QSize size = targetSize(reader.size(), requested, mode, false);
    if (size.isEmpty())
        return {};
    if (size != reader.size())
        reader.setScaledSize(size);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each pixel keeps its alpha; its colour becomes `tint`, mixed with its own
// by the tint's alpha (an alpha of 0 leaves the drawing's colours).
void tint(QImage &image, const QColor &tint)
{
    const float mix = float(tint.alphaF());
    const float tr = float(tint.redF()), tg = float(tint.greenF()), tb = float(tint.blueF());
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const auto channel = [&](int premultiplied, float target) {
                const float own = float(premultiplied) / float(alpha);
                const float value = (own + (target - own) * mix) * float(alpha);
                return std::clamp(int(value + 0.5f), 0, alpha);
            };
            line[x] = qRgba(channel(qRed(pixel), tr), channel(qGreen(pixel), tg), channel(qBlue(pixel), tb), alpha);
        }
    }
}

} // namespace

IconTintProvider::IconTintProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage IconTintProvider::tintedIcon(const QString &id, const QSize &requestedSize)
{
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString path = QDir::cleanPath(id.left(mark < 0 ? id.size() : mark));
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    // Only the application's resources: no scheme, no way out of ":/".
    if (path.isEmpty() || path.startsWith(QLatin1String("..")) || path.startsWith(QLatin1Char('/'))
        || path.contains(QLatin1Char(':')))
        return {};
    const QString file = QStringLiteral(":/") + path;
    if (!QFile::exists(file))
        return {};
    const QString hex = query.queryItemValue(QStringLiteral("color"));
    static const QRegularExpression colorPattern(QStringLiteral("^[0-9a-fA-F]{8}$"));
    if (!colorPattern.match(hex).hasMatch())
        return {};
    const QColor color(QStringLiteral("#") + hex);
    const QString fit = query.queryItemValue(QStringLiteral("fit"));
    const Qt::AspectRatioMode mode = fit == QLatin1String("ignore") ? Qt::IgnoreAspectRatio
                                     : fit == QLatin1String("crop") ? Qt::KeepAspectRatioByExpanding
                                                                    : Qt::KeepAspectRatio;
    // The drawing at one size serves every colour: a theme switch or a hover
    // tints again without reading the drawing again.
    static QMutex drawingsLock;
    static QCache<QString, QImage> drawings(8 * 1024 * 1024); // cost: bytes
    const QString key = path + QLatin1Char('|') + QString::number(requestedSize.width()) + QLatin1Char('x')
                        + QString::number(requestedSize.height()) + QLatin1Char('|') + fit;
    QImage image;
    {
        QMutexLocker locker(&drawingsLock);
        if (const QImage *drawn = drawings.object(key))
            image = *drawn;
    }
    if (image.isNull()) {
        image = readDrawing(file, requestedSize, mode);
        if (image.isNull())
            return image;
        QMutexLocker locker(&drawingsLock);
        drawings.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    tint(image, color);
    return image;
}

QImage IconTintProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image = tintedIcon(id, requestedSize);
    if (size)
        *size = image.size();
    return image;
}

QString IconTint::prefix() const
{
    // The engine made this singleton; the first read gives that engine the
    // provider, before any icon asks it for an image.
    if (!m_registered) {
        if (QQmlEngine *engine = qmlEngine(this)) {
            if (!engine->imageProvider(QStringLiteral("icons")))
                engine->addImageProvider(QStringLiteral("icons"), new IconTintProvider);
            m_registered = true;
        } else {
            qWarning("IconTint: no engine, no tinted icons");
        }
    }
    return QStringLiteral("image://icons/");
}
