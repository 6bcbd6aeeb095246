#include "QImageView.h"

#include "ImageData.h"

#include <opencv2/imgproc.hpp>

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <vector>

namespace {

// Largest texture side drawn; bigger images are drawn from a reduced copy
// over the same area.
constexpr int MaxTextureSide = 16384;

} // namespace

QImageView::QImageView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void QImageView::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void QImageView::setDevicePixelRatio(qreal dpr)
{
    if (!(dpr > 0) || qFuzzyCompare(dpr, m_dpr))
        return;
    m_dpr = dpr;
    emit devicePixelRatioChanged();
    update();
}

void QImageView::setImageData(const QVariantMap &data)
{
    m_imageData = data;
    emit imageDataChanged();
    const QImage image = toDisplayImage(data.value(QStringLiteral("image")));
    if (image.isNull() && m_keepWhileEmpty && !m_pixmap.isNull())
        return;
    showPixmap(image);
}

void QImageView::setPixmap(const QImage &pixmap)
{
    showPixmap(pixmap);
}

void QImageView::showPixmap(const QImage &pixmap)
{
    m_pixmap = pixmap;
    m_textureDirty = true;
    emit pixmapChanged();
    update();
}

void QImageView::setCropRect(const QRectF &rect)
{
    if (rect == m_cropRect)
        return;
    m_cropRect = rect;
    emit cropRectChanged();
    update();
}

void QImageView::setDontHideWhileGenerating(bool keep)
{
    if (keep == m_keepWhileEmpty)
        return;
    m_keepWhileEmpty = keep;
    emit dontHideWhileGeneratingChanged();
}

QImage QImageView::toDisplayImage(const QVariant &value)
{
    const ImageData image = ImageData::fromVariant(value);
    if (image.isNull())
        return {};
    cv::Mat src = image.pixels();
    cv::Mat eight;
    if (image.isRawLinear()) {
        // Linear data: the sRGB tone curve, through a table on 16 bits.
        cv::Mat sixteen;
        src.convertTo(sixteen, CV_16U, src.depth() == CV_8U ? 257.0 : src.depth() == CV_32F ? 65535.0 : 1.0);
        std::vector<uchar> lut(65536);
        for (int i = 0; i < 65536; ++i) {
            const double v = i / 65535.0;
            const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            lut[size_t(i)] = uchar(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
        }
        eight.create(sixteen.size(), CV_MAKETYPE(CV_8U, sixteen.channels()));
        const size_t n = sixteen.total() * size_t(sixteen.channels());
        const uint16_t *in = sixteen.ptr<uint16_t>();
        uchar *out = eight.ptr<uchar>();
        for (size_t i = 0; i < n; ++i)
            out[i] = lut[in[i]];
    } else if (src.depth() == CV_8U) {
        eight = src;
    } else {
        src.convertTo(eight, CV_8U, src.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
    }
    QImage::Format format = QImage::Format_RGB888;
    if (eight.channels() == 1)
        format = QImage::Format_Grayscale8;
    else if (eight.channels() == 4)
        format = QImage::Format_RGBA8888;
    if (!eight.isContinuous())
        eight = eight.clone();
    // Own a copy: the matrix may be a temporary.
    return QImage(eight.data, eight.cols, eight.rows, int(eight.step), format).copy();
}

QSGNode *QImageView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_pixmap.isNull()) {
        delete node;
        if (m_textureDirty) {
            m_textureDirty = false;
            QMetaObject::invokeMethod(this, [this] { m_updated = !m_updated; emit updatedChanged(); }, Qt::QueuedConnection);
        }
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_textureDirty = true;
    }
    if (m_textureDirty) {
        QImage image = m_pixmap;
        if (image.width() > MaxTextureSide || image.height() > MaxTextureSide)
            image = image.scaled(MaxTextureSide, MaxTextureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        node->setTexture(window()->createTextureFromImage(image));
        node->setFiltering(QSGTexture::Linear);
        m_textureDirty = false;
        QMetaObject::invokeMethod(this, [this] { m_updated = !m_updated; emit updatedChanged(); }, Qt::QueuedConnection);
    }
    const QSizeF imageSize = m_pixmap.size();
    QRectF source = m_cropRect.isEmpty() ? QRectF(QPointF(0, 0), imageSize) : m_cropRect.intersected(QRectF(QPointF(0, 0), imageSize));
    const QSizeF textureSize = node->texture()->textureSize();
    const double sx = textureSize.width() / imageSize.width();
    const double sy = textureSize.height() / imageSize.height();
    node->setSourceRect(QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy));
    node->setRect(QRectF(0, 0, source.width() / m_dpr, source.height() / m_dpr));
    return node;
}
