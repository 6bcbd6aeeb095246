#include "QImageView.h"

#include "ImageData.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

// What the item shares with its conversions on the worker and with the
// render thread; it outlives the item while either still holds it.
struct QImageView::Shared
{
    // The newest conversion asked for: an older one stops and is dropped.
    std::atomic<quint64> latest {0};
    // A new texture went to the scene graph: flip `updated` once its frame is
    // on screen.
    std::atomic<bool> frameOwed {false};
    std::mutex mutex;
    QImageView *owner = nullptr; // under `mutex`; null once the item is gone

    // Runs `call` on the item's thread unless the item is gone.
    void post(std::function<void(QImageView *)> call)
    {
        std::lock_guard lock(mutex);
        if (QImageView *view = owner)
            QMetaObject::invokeMethod(view, [view, call = std::move(call)] { call(view); }, Qt::QueuedConnection);
    }
};

namespace {

// Conversions run here, never on the item's thread; two at once serve the
// input and the result of a preview.
QThreadPool &conversionPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        pool.setObjectName(QStringLiteral("QImageView conversion"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

// The sRGB tone curve from 16-bit linear values to 8 bits, made once.
const std::array<uchar, 65536> &toneCurve()
{
    static const std::array<uchar, 65536> table = [] {
        std::array<uchar, 65536> lut {};
        for (int i = 0; i < 65536; ++i) {
            const double v = i / 65535.0;
            const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            lut[size_t(i)] = uchar(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
        }
        return lut;
    }();
    return table;
}

QImage::Format formatFor(int channels)
{
    if (channels == 1)
        return QImage::Format_Grayscale8;
    if (channels == 4)
        return QImage::Format_RGBA8888;
    return QImage::Format_RGB888;
}

// A view of `rect` of `image` that shares its pixels.
QImage partOf(const QImage &image, const QRect &rect)
{
    if (rect == image.rect())
        return image;
    const uchar *first = image.constBits() + qsizetype(rect.y()) * image.bytesPerLine()
                         + qsizetype(rect.x()) * (image.depth() / 8);
    return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format(),
                  [](void *keep) { delete static_cast<QImage *>(keep); }, new QImage(image));
}

} // namespace

QImageView::QImageView(QQuickItem *parent) : QQuickItem(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    setFlag(ItemHasContents, true);
    // Made with a parent already in a window: no scene change follows.
    watchFrames(window());
}

QImageView::~QImageView()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    ++m_shared->latest;
    QObject::disconnect(m_frameConnection);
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
    const ImageData image = ImageData::fromVariant(data.value(QStringLiteral("image")));
    if (image.isNull()) {
        // The image being converted, or the last one, stays while the next
        // one is made.
        if (m_keepWhileEmpty && (!m_pixmap.isNull() || m_pending))
            return;
        dropConversion();
        showPixmap({});
        return;
    }
    const quint64 generation = ++m_shared->latest;
    m_pending = generation;
    m_pendingImage = image;
    conversionPool().start([shared = m_shared, generation, image] {
        const auto superseded = [&] { return shared->latest.load() != generation; };
        if (superseded())
            return;
        const QImage converted = toDisplayImage(image, superseded);
        if (converted.isNull() || superseded())
            return;
        shared->post([generation, converted](QImageView *view) { view->conversionDone(generation, converted); });
    });
}

void QImageView::conversionDone(quint64 generation, const QImage &image)
{
    if (generation != m_pending)
        return; // superseded, or finished by a reader of `pixmap`
    m_pending = 0;
    m_pendingImage = {};
    showPixmap(image);
}

void QImageView::dropConversion()
{
    if (!m_pending)
        return;
    ++m_shared->latest;
    m_pending = 0;
    m_pendingImage = {};
}

void QImageView::finishConversion()
{
    if (!m_pending)
        return;
    const ImageData image = m_pendingImage;
    dropConversion();
    m_pixmap = toDisplayImage(image, {});
    m_textureDirty = true;
    update();
    // The value is current for the reader; bindings learn of it next turn.
    QMetaObject::invokeMethod(this, &QImageView::pixmapChanged, Qt::QueuedConnection);
}

QImage QImageView::pixmap() const
{
    const_cast<QImageView *>(this)->finishConversion();
    return m_pixmap;
}

void QImageView::setPixmap(const QImage &pixmap)
{
    dropConversion();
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
    return toDisplayImage(ImageData::fromVariant(value), {});
}

QImage QImageView::toDisplayImage(const ImageData &image, const std::function<bool()> &stop)
{
    if (image.isNull())
        return {};
    const cv::Mat &src = image.pixels();
    const int channels = src.channels();
    if (channels != 1 && channels != 3 && channels != 4)
        return {};
    const QImage::Format format = formatFor(channels);
    if (!image.isRawLinear() && src.depth() == CV_8U) {
        // Drawn as they are: share the pixels instead of copying them.
        auto *keep = new cv::Mat(src);
        QImage shared(keep->data, keep->cols, keep->rows, int(keep->step), format,
                      [](void *m) { delete static_cast<cv::Mat *>(m); }, keep);
        if (shared.isNull())
            delete keep; // not taken: the pixels do not fit the format
        return shared;
    }

    QImage out(src.cols, src.rows, format);
    if (out.isNull() || out.bytesPerLine() < qsizetype(src.cols) * channels)
        return {};
    // Bands of rows, converted in parallel and each on its own, with the
    // same arithmetic as the whole image at once.
    constexpr int Band = 64;
    const int bands = (src.rows + Band - 1) / Band;
    std::atomic<bool> stopped {false};
    const bool linear = image.isRawLinear();
    const int depth = src.depth();
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range &range) {
        for (int b = range.start; b < range.end; ++b) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            if (stop && stop()) {
                stopped = true;
                return;
            }
            const int y0 = b * Band, y1 = std::min(src.rows, y0 + Band);
            const cv::Mat in = src.rowRange(y0, y1);
            cv::Mat dst(y1 - y0, src.cols, CV_MAKETYPE(CV_8U, channels), out.bits() + qsizetype(y0) * out.bytesPerLine(),
                        size_t(out.bytesPerLine()));
            if (!linear) {
                in.convertTo(dst, CV_8U, depth == CV_16U ? 1.0 / 257.0 : 255.0);
                continue;
            }
            // Linear data: the sRGB tone curve, through a table on 16 bits.
            cv::Mat sixteen;
            if (depth == CV_16U)
                sixteen = in;
            else
                in.convertTo(sixteen, CV_16U, depth == CV_8U ? 257.0 : depth == CV_32F ? 65535.0 : 1.0);
            const auto &lut = toneCurve();
            const int n = src.cols * channels;
            for (int y = 0; y < sixteen.rows; ++y) {
                const uint16_t *p = sixteen.ptr<uint16_t>(y);
                uchar *q = dst.ptr<uchar>(y);
                for (int i = 0; i < n; ++i)
                    q[i] = lut[p[i]];
            }
        }
    });
    if (stopped)
        return {};
    return out;
}

void QImageView::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watchFrames(value.window);
    QQuickItem::itemChange(change, value);
}

void QImageView::watchFrames(QQuickWindow *window)
{
    QObject::disconnect(m_frameConnection);
    if (!window)
        return;
    // Emitted on the render thread once a frame is on screen; only the
    // shared state is touched there.
    m_frameConnection = connect(
        window, &QQuickWindow::frameSwapped, window,
        [shared = m_shared] {
            if (shared->frameOwed.exchange(false))
                shared->post([](QImageView *view) {
                    view->m_updated = !view->m_updated;
                    emit view->updatedChanged();
                });
        },
        Qt::DirectConnection);
}

int QImageView::textureLimit() const
{
    int limit = MaxTextureSide;
    QSGRendererInterface *renderer = window() ? window()->rendererInterface() : nullptr;
    if (renderer && renderer->graphicsApi() == QSGRendererInterface::OpenGL) {
        if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
            GLint side = 0;
            context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
            if (side > 0)
                limit = std::min(limit, int(side));
        }
    }
    return limit;
}

QSGNode *QImageView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (m_pixmap.isNull()) {
        delete old;
        m_tiles.clear();
        if (m_textureDirty) {
            m_textureDirty = false;
            m_shared->frameOwed = true;
        }
        return nullptr;
    }
    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        m_textureDirty = true;
    }
    if (m_textureDirty) {
        while (QSGNode *child = root->firstChild()) {
            root->removeChildNode(child);
            delete child;
        }
        m_tiles.clear();
        // One texture per tile of at most the limit a side, at full resolution.
        const int side = textureLimit();
        for (int y = 0; y < m_pixmap.height(); y += side) {
            for (int x = 0; x < m_pixmap.width(); x += side) {
                const QRect tile(x, y, std::min(side, m_pixmap.width() - x), std::min(side, m_pixmap.height() - y));
                QSGImageNode *node = window()->createImageNode();
                node->setOwnsTexture(true);
                node->setTexture(window()->createTextureFromImage(partOf(m_pixmap, tile), QQuickWindow::TextureHasMipmaps));
                node->setFiltering(QSGTexture::Linear);
                node->setMipmapFiltering(QSGTexture::Linear);
                root->appendChildNode(node);
                m_tiles.push_back(tile);
            }
        }
        m_textureDirty = false;
        m_shared->frameOwed = true;
    }
    const QRectF whole(QPointF(0, 0), QSizeF(m_pixmap.size()));
    const QRectF source = m_cropRect.isEmpty() ? whole : m_cropRect.intersected(whole);
    int i = 0;
    for (QSGNode *child = root->firstChild(); child; child = child->nextSibling(), ++i) {
        auto *node = static_cast<QSGImageNode *>(child);
        const QRectF tile(m_tiles[size_t(i)]);
        const QRectF part = source.intersected(tile);
        if (part.isEmpty()) {
            node->setRect(QRectF());
            node->setSourceRect(QRectF());
            continue;
        }
        const QSizeF textureSize = node->texture()->textureSize();
        const double sx = textureSize.width() / tile.width();
        const double sy = textureSize.height() / tile.height();
        node->setSourceRect(QRectF((part.x() - tile.x()) * sx, (part.y() - tile.y()) * sy, part.width() * sx,
                                   part.height() * sy));
        node->setRect(QRectF((part.x() - source.x()) / m_dpr, (part.y() - source.y()) / m_dpr, part.width() / m_dpr,
                             part.height() / m_dpr));
    }
    return root;
}
