#include "TSelectionPreview.h"

#include "ImageData.h"
#include "TMathUtils.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

TSelectionPreview::TSelectionPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TSelectionPreview::setMaskTextures(const QVariantMap &t)
{
    m_maskTextures = t;
    m_mask = maskImage(t.value(QStringLiteral("mask")), m_maskColor);
    emit changed();
    update();
}

void TSelectionPreview::setHoverMask(const QVariant &m)
{
    m_hoverMask = m;
    m_hoverImage = maskImage(m, m_maskColor.lighter(150));
    emit changed();
    update();
}

QImage TSelectionPreview::maskImage(const QVariant &value, const QColor &color)
{
    const ImageData image = ImageData::fromVariant(value);
    if (image.isNull())
        return {};
    cv::Mat grey = image.pixels();
    if (grey.channels() == 3)
        cv::cvtColor(grey, grey, cv::COLOR_RGB2GRAY);
    else if (grey.channels() == 4)
        cv::extractChannel(grey, grey, 3);
    if (grey.depth() != CV_8U)
        grey.convertTo(grey, CV_8U, grey.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
    // The mask's value becomes the alpha of the tint (premultiplied).
    QImage out(grey.cols, grey.rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar *src = grey.ptr<uchar>(y);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < grey.cols; ++x) {
            const int a = src[x];
            dst[x] = qRgba(color.red() * a / 255, color.green() * a / 255, color.blue() * a / 255, a);
        }
    }
    return out;
}

QTransform TSelectionPreview::imageToItem() const
{
    const double w = m_imageSize.width();
    const double h = m_imageSize.height();
    QTransform t;
    if (w <= 0 || h <= 0)
        return t;
    const QRectF crop(m_cropRect.x() * w, m_cropRect.y() * h, m_cropRect.width() * w, m_cropRect.height() * h);
    const QRectF roi = m_roi.isValid() ? m_roi : QRectF(0, 0, 1, 1);
    const QRectF area(m_padding.x() * width(), m_padding.y() * height(), width() * (1 - 2 * m_padding.x()),
                      height() * (1 - 2 * m_padding.y()));
    const QPointF centre = crop.center();
    // Read from the bottom: turn about the crop centre, move the crop's
    // visible part to the origin, scale it onto the item's image area.
    t.translate(area.x(), area.y());
    t.scale(area.width() / (roi.width() * crop.width()), area.height() / (roi.height() * crop.height()));
    t.translate(-roi.x() * crop.width() - crop.x() + centre.x(), -roi.y() * crop.height() - crop.y() + centre.y());
    t.rotateRadians(m_rotation);
    t.translate(-centre.x(), -centre.y());
    return t;
}

double TSelectionPreview::radiusFor(const QVariantMap &stroke) const
{
    const double size = stroke.value(QStringLiteral("brushSize"), m_brushSize).toDouble();
    return std::max(1, TMathUtils::mapBrushSize(size > 0 ? size : 1, m_imageSize));
}

void TSelectionPreview::paintStroke(QPainter &p, const QVariantMap &stroke) const
{
    const QString mode = stroke.value(QStringLiteral("mode")).toString();
    const QRectF whole(QPointF(0, 0), QSizeF(m_imageSize));
    if (mode == QLatin1String("fill")) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(whole, m_maskColor);
        return;
    }
    if (mode == QLatin1String("empty")) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(whole, Qt::transparent);
        return;
    }
    const QVariantList points = stroke.value(QStringLiteral("points")).toList();
    if (points.isEmpty())
        return;
    QPainterPath path;
    for (int i = 0; i < points.size(); ++i) {
        const QVariantList xy = points.at(i).toList();
        const QPointF pt(xy.value(0).toDouble(), xy.value(1).toDouble());
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    if (points.size() == 1)
        path.lineTo(path.currentPosition() + QPointF(0.01, 0));
    const bool removing = mode.contains(QLatin1String("sub"));
    p.setCompositionMode(removing ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
    QPen pen(m_maskColor, 2 * radiusFor(stroke) + 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

void TSelectionPreview::paint(QPainter *painter)
{
    if (m_imageSize.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const QTransform toItem = imageToItem();

    // The selection is built in a layer of its own, so that removing strokes
    // clear the mask but nothing beneath the item.
    QImage layer(QSize(int(std::ceil(width())), int(std::ceil(height()))), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(toItem);
        const QRectF whole(QPointF(0, 0), QSizeF(m_imageSize));
        if (!m_mask.isNull())
            p.drawImage(whole, m_mask);
        for (const QVariant &stroke : m_strokes)
            paintStroke(p, stroke.toMap());
        if (!m_currentStroke.isEmpty())
            paintStroke(p, m_currentStroke);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (!m_hoverImage.isNull())
            p.drawImage(whole, m_hoverImage);
    }
    painter->drawImage(QPointF(0, 0), layer);

    // Brush outline at the pointer.
    const bool hovering = std::isfinite(m_hovered.x()) && std::isfinite(m_hovered.y()) && m_hovered.x() >= 0
                       && m_hovered.y() >= 0;
    if (hovering && m_brushSize > 0) {
        const double r = radiusFor({{QStringLiteral("brushSize"), m_brushSize}});
        const QPointF centre = toItem.map(m_hovered);
        const double scale = std::hypot(toItem.m11(), toItem.m12());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, r * scale, r * scale);
    }
}
