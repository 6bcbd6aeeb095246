/*
 * Composes a mask, its finished brush strokes, feathering and a hover mask into one tinted image,
 * and shows it over an item with outlines and the stroke in progress painted on top. While the
 * item is in a window, a one-thread pool does the composing and a child item beneath the painted
 * content shows the result as a texture. A change to the composed inputs raises m_generation. Each
 * result comes back with the generation it was made from, and a mismatch starts another round.
 * Until then, paint() adds the finished strokes the texture lacks. Without a window, paint()
 * composes in place instead.
 */
#include "TSelectionPreview.h"

#include "ImageData.h"
#include "TMathUtils.h"

#include <opencv2/imgproc.hpp>

#include <QMatrix4x4>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <QtMath>

#include <cmath>

namespace {

// The composed image's longest side: finer than any screen shows a whole
// image, coarse enough to tint and upload in a moment.
constexpr int MaxComposedSide = 4096;

// The image size decides, and the mask's own size only stands in when there is none. The longest
// side is capped and the other follows in proportion: 6000x4000 becomes 4096x2731. The lower bound
// of 1 keeps a very thin image from rounding to nothing, as 10000x1 would.
QSize composedSize(QSize imageSize, QSize maskSize)
{
    QSize size = imageSize.isEmpty() ? maskSize : imageSize;
    if (size.isEmpty())
        return {};
    const int longest = std::max(size.width(), size.height());
    if (longest > MaxComposedSide) {
        const double f = double(MaxComposedSide) / longest;
        size = QSize(std::max(1, int(std::lround(size.width() * f))), std::max(1, int(std::lround(size.height() * f))));
    }
    return size;
}

// One 8-bit channel of a mask image: grey, the alpha of four channels.
cv::Mat maskChannel(const ImageData &image)
{
    // Copying a cv::Mat shares its pixels. The conversions below change the channel count or
    // depth, so they allocate a new buffer and leave the source as it was.
    cv::Mat grey = image.pixels();
    if (grey.channels() == 3)
        cv::cvtColor(grey, grey, cv::COLOR_RGB2GRAY);
    else if (grey.channels() == 4)
        cv::extractChannel(grey, grey, 3);
    else if (grey.channels() == 2)
        cv::extractChannel(grey, grey, 0);
    // 16-bit values map their full range onto 8 bits (65535 / 257 = 255). Other depths are read as
    // 0 to 1, so 0.5 becomes about 128.
    if (grey.depth() != CV_8U)
        grey.convertTo(grey, CV_8U, grey.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
    // A mask that was already 8-bit with one channel can still share its buffer with the image
    // here, so callers must copy before they write.
    return grey;
}

// Returns a matrix with its own buffer even when the size already fits, because compose() paints
// strokes and blurs into the result and must not alter the source mask.
cv::Mat sized(const cv::Mat &m, cv::Size size)
{
    if (m.size() == size)
        return m.clone();
    cv::Mat out;
    // Area averaging when the width shrinks keeps fine mask detail from aliasing; enlarging
    // interpolates.
    cv::resize(m, out, size, 0, 0, m.cols > size.width ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

// The coverage `alpha` tinted with `color`, premultiplied, into `target`.
void tint(const cv::Mat &alpha, const QColor &color, QImage &target)
{
    // The matrix wraps the QImage's own memory, so the merge below writes straight into it. This
    // needs `target` to be RGBA8888 and of the same size as `alpha`; otherwise merge would
    // allocate another buffer and the image would stay unwritten.
    cv::Mat wrap(target.height(), target.width(), CV_8UC4, target.bits(), size_t(target.bytesPerLine()));
    cv::Mat channels[4];
    // Premultiplied colour is coverage times component: coverage 200 with red 0.5 gives 100. The
    // colour's own alpha plays no part, as the bare coverage becomes the alpha channel.
    alpha.convertTo(channels[0], CV_8U, color.redF());
    alpha.convertTo(channels[1], CV_8U, color.greenF());
    alpha.convertTo(channels[2], CV_8U, color.blueF());
    channels[3] = alpha;
    cv::merge(channels, 4, wrap);
}

// Whether `a` and `b` hold the same values, images by identity: an image
// variant has no equality of its own, and re-setting the same mask (as a
// binding re-evaluated on another property's change does) must not compose
// it again.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Values of different types count as different even where QVariant would call them equal, such
    // as int 1 and double 1.0. The cost is one needless composition at most.
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<ImageData>())
        return ImageData::fromVariant(a).isSharedWith(ImageData::fromVariant(b));
    if (a.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.size() != y.size())
            return false;
        // QVariantMap iterates in key order, so two equal maps can be walked in step and the first
        // differing key settles it.
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j)
            if (i.key() != j.key() || !sameValue(i.value(), j.value()))
                return false;
        return true;
    }
    if (a.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

// The composed mask as a texture under the overlay's image-to-item transform.
// Drawn beneath the owner's painted content (z -1), clipped to the item.
class TSelectionMaskLayer : public QQuickItem
{
public:
    // The owner is the parent item too, so the layer is destroyed with it and m_owner stays valid
    // for the layer's life. Without ItemHasContents the scene graph would not call
    // updatePaintNode().
    explicit TSelectionMaskLayer(TSelectionPreview *owner) : QQuickItem(owner), m_owner(owner)
    {
        setFlag(ItemHasContents);
        setClip(true);
        setZ(-1);
    }
    void setImage(const QImage &image)
    {
        m_image = image;
        // Only a new image needs a new texture. When just the view moves, updatePaintNode() keeps
        // the texture and rewrites the matrix.
        m_newImage = true;
        update();
    }

protected:
    // Qt calls this on the render thread while the GUI thread is blocked, which is why the owner's
    // members can be read here without a lock.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        if (m_image.isNull() || m_owner->m_imageSize.isEmpty() || !window()) {
            delete old;
            return nullptr;
        }
        auto *root = static_cast<QSGTransformNode *>(old);
        if (!root) {
            root = new QSGTransformNode;
            // A fresh root has no texture child, so one must be built even if the image was
            // uploaded before, for instance after the image size was empty for a while.
            m_newImage = true;
        }
        if (m_newImage) {
            // A new texture node owns its texture; the old node and its
            // texture go together.
            if (QSGNode *child = root->firstChild()) {
                root->removeChildNode(child);
                delete child;
            }
            auto *node = new QSGSimpleTextureNode;
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Linear);
            node->setTexture(window()->createTextureFromImage(m_image));
            // The rectangle is in pixels of the composed image; the matrix set below takes it to
            // image pixels and then to the item.
            node->setRect(QRectF(QPointF(0, 0), QSizeF(m_image.size())));
            root->appendChildNode(node);
            m_newImage = false;
        }
        const QSize image = m_owner->m_imageSize;
        QTransform t = m_owner->imageToItem();
        // Undoes the size cap before the shared transform applies: an image 8000 wide composed at
        // 4096 is stretched by 1.953125. QTransform::scale acts on the point before what `t`
        // already holds.
        t.scale(double(image.width()) / m_image.width(), double(image.height()) / m_image.height());
        root->setMatrix(QMatrix4x4(t));
        return root;
    }

private:
    TSelectionPreview *m_owner;
    QImage m_image;
    bool m_newImage = false;
};

TSelectionPreview::TSelectionPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_pool.setMaxThreadCount(1);
    m_layer = new TSelectionMaskLayer(this);
}

// A result already queued but not delivered needs no waiting for: Qt drops events posted to an
// object when that object is destroyed.
TSelectionPreview::~TSelectionPreview()
{
    // A composition under way posts its answer to this object; it must be
    // done before the object goes.
    m_pool.waitForDone();
}

void TSelectionPreview::setMaskTextures(const QVariantMap &t)
{
    if (sameValue(m_maskTextures, t))
        return;
    m_maskTextures = t;
    emit changed();
    scheduleCompose();
}

void TSelectionPreview::setHoverMask(const QVariant &m)
{
    if (sameValue(m_hoverMask, m))
        return;
    m_hoverMask = m;
    emit changed();
    scheduleCompose();
}

// Labels feed only the hover outline, not the composition, so a repaint is enough and the
// generation stays as it is.
void TSelectionPreview::setSuperpixels(const QVariant &labels)
{
    m_superpixels = labels;
    emit changed();
    moved();
}

// Repaints both halves, the painted content and the texture layer, so that they follow the same
// transform. Nothing is composed again.
void TSelectionPreview::moved()
{
    update();
    m_layer->update();
}

void TSelectionPreview::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The layer clips to its own size, which does not follow the parent by itself. Left at its
    // initial empty size, it would clip the whole texture away.
    m_layer->setSize(newGeometry.size());
    m_layer->update();
}

void TSelectionPreview::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Changes made outside a window only raised the generation, so the composition they need
    // starts when the item enters one. If a worker is still running, composed() sees the stale
    // generation and starts it.
    if (change == ItemSceneChange && value.window && !m_running && m_composedGeneration != m_generation)
        startCompose();
}

// A snapshot of everything compose() reads. The worker gets it by value and never touches the
// members, which may change while it runs.
TSelectionPreview::Composition TSelectionPreview::composition() const
{
    return {m_maskTextures.value(QStringLiteral("mask")), m_hoverMask, m_strokes, m_maskColor, m_feathering,
            m_brushSize, m_imageSize};
}

void TSelectionPreview::scheduleCompose()
{
    // Changes during a running composition collapse into one: if generation 5 is being composed
    // and 6 and 7 arrive, composed() next starts with 7 and 6 is skipped.
    ++m_generation;
    // Outside a window paint() composes in place; in one a worker does.
    if (window() && !m_running)
        startCompose();
    moved();
}

void TSelectionPreview::startCompose()
{
    m_running = true;
    const quint64 generation = m_generation;
    const Composition c = composition();
    m_pool.start([this, c, generation] {
        const QImage image = compose(c);
        // The queued call brings the result back to this object's thread, so the composed image,
        // strokes and running flag are changed there and need no lock.
        QMetaObject::invokeMethod(
            this, [this, image, strokes = c.strokes, generation] { composed(image, strokes, generation); },
            Qt::QueuedConnection);
    });
}

void TSelectionPreview::composed(const QImage &image, const QVariantList &strokes, quint64 generation)
{
    m_running = false;
    m_composed = image;
    // These are the strokes the image really holds, taken from the snapshot. pendingStrokes()
    // compares against them, so storing the current list would hide strokes finished meanwhile.
    m_composedStrokes = strokes;
    m_composedGeneration = generation;
    m_layer->setImage(image);
    // The painted content must change along with the texture: strokes now in the texture would
    // otherwise stay painted over it a second time.
    update();
    // Whatever changed meanwhile is composed next; until then the image just
    // made stands.
    if (generation != m_generation && window())
        startCompose();
}

// Example: with 3 strokes composed and 5 now, the last two are returned if the first three are
// unchanged. After an undo to 2 strokes nothing is pending, and the texture still shows all 3
// until the next one arrives.
QVariantList TSelectionPreview::pendingStrokes() const
{
    // Strokes are appended as they are finished: those beyond the composed
    // ones are pending. Any other change shows the composed strokes until
    // the next composition arrives.
    if (m_strokes.size() <= m_composedStrokes.size())
        return {};
    for (int i = 0; i < m_composedStrokes.size(); ++i)
        if (m_strokes.at(i) != m_composedStrokes.at(i))
            return {};
    return m_strokes.mid(m_composedStrokes.size());
}

QImage TSelectionPreview::compose(const Composition &c)
{
    const ImageData mask = ImageData::fromVariant(c.mask);
    const QSize size = composedSize(c.imageSize, mask.isNull() ? QSize() : mask.size());
    if (size.isEmpty())
        return {};
    // Stroke points and brush sizes are in image pixels. With no image size known, the composed
    // size takes its place and the stroke scale below becomes 1.
    const QSize imageSize = c.imageSize.isEmpty() ? size : c.imageSize;
    const cv::Size cvSize(size.width(), size.height());

    // Coverage: the mask, then the strokes in order.
    cv::Mat alpha = mask.isNull() ? cv::Mat(cvSize, CV_8U, cv::Scalar(0)) : sized(maskChannel(mask), cvSize);
    if (!alpha.isContinuous())
        alpha = alpha.clone();
    if (!c.strokes.isEmpty()) {
        // The view wraps alpha's memory, so painting into it edits the coverage directly. Alpha8
        // keeps only the alpha of what is drawn: opaque black sets full coverage and a clearing
        // stroke sets zero. The painter ends with this block, before the coverage is used again.
        QImage view(alpha.data, alpha.cols, alpha.rows, int(alpha.step), QImage::Format_Alpha8);
        QPainter p(&view);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(double(size.width()) / imageSize.width(), double(size.height()) / imageSize.height());
        for (const QVariant &stroke : c.strokes)
            paintStroke(p, stroke.toMap(), imageSize, c.brushSize, Qt::black);
    }
    // Feathering reaches `feathering` x 100 image pixels, as the engine's.
    if (c.feathering > 0) {
        // The reach is converted to composed pixels: feathering 0.2 on an image 8000 wide composed
        // at 4096 gives 20 * 4096 / 8000 = 10.24, so 10.
        const int radius = int(std::floor(c.feathering * 100.0 * size.width() / imageSize.width()));
        // Two box blurs in a row give a softer ramp than one, and their reaches add up to the
        // radius: 7 splits into 3 and 4. Radius 1 leaves a single pass and radius 0 none.
        // Replicating the border keeps a mask that touches the image edge from fading there.
        const int first = radius / 2, second = radius - first;
        for (const int reach : {first, second})
            if (reach > 0)
                cv::blur(alpha, alpha, cv::Size(2 * reach + 1, 2 * reach + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    }

    QImage out(size, QImage::Format_RGBA8888_Premultiplied);
    tint(alpha, c.color, out);

    const ImageData hover = ImageData::fromVariant(c.hover);
    if (!hover.isNull()) {
        const cv::Mat hoverAlpha = maskChannel(hover);
        QImage tinted(hoverAlpha.cols, hoverAlpha.rows, QImage::Format_RGBA8888_Premultiplied);
        // The hover mask is added after feathering, so its edge stays as given. It is tinted at
        // its own resolution in a lighter colour and then stretched over the whole image.
        tint(hoverAlpha, c.color.lighter(150), tinted);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), tinted);
    }
    return out;
}

// Returns the outline in image pixels, independent of zoom, so it can be kept while the view
// moves. The path is empty when no pixel carries the label.
QPainterPath TSelectionPreview::labelOutline(const QVariant &labels, int index, QSize imageSize)
{
    QPainterPath path;
    const ImageData image = ImageData::fromVariant(labels);
    if (image.isNull() || index < 0 || imageSize.isEmpty())
        return path;
    cv::Mat plane = image.pixels();
    if (plane.channels() > 1)
        cv::extractChannel(plane, plane, 0);
    cv::Mat inside;
    // findContours() needs an 8-bit image, which the comparison gives: 255 where the label
    // matches, 0 elsewhere. External retrieval leaves out holes inside the label.
    cv::compare(plane, double(index), inside, cv::CMP_EQ);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(inside, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double fx = double(imageSize.width()) / plane.cols, fy = double(imageSize.height()) / plane.rows;
    for (const auto &contour : contours) {
        // Around the label's pixels: each contour point is a pixel's corner.
        QPolygonF polygon;
        // Contour points are pixel indices. Half a pixel is added before scaling: with labels 1000
        // wide for an image 4000 wide, index 10 becomes 10.5 * 4 = 42.
        for (const cv::Point &pt : contour)
            polygon << QPointF((pt.x + 0.5) * fx, (pt.y + 0.5) * fy);
        if (!polygon.isEmpty())
            path.addPolygon(polygon), path.closeSubpath();
    }
    return path;
}

// The one mapping from image pixels to item coordinates, used by the texture layer and by painting
// alike, so both stay aligned. The crop is in fractions of the image, the visible part in
// fractions of the crop and the padding in fractions of the item. Without an image size it is the
// identity.
QTransform TSelectionPreview::imageToItem() const
{
    const double w = m_imageSize.width();
    const double h = m_imageSize.height();
    QTransform t;
    if (w <= 0 || h <= 0)
        return t;
    const QRectF crop(m_cropRect.x() * w, m_cropRect.y() * h, m_cropRect.width() * w, m_cropRect.height() * h);
    const QRectF roi = m_roi.isValid() ? m_roi : QRectF(0, 0, 1, 1);
    // Padding counts on both sides: 0.1 on an item 500 wide starts the area at 50 and leaves 400.
    const QRectF area(m_padding.x() * width(), m_padding.y() * height(), width() * (1 - 2 * m_padding.x()),
                      height() * (1 - 2 * m_padding.y()));
    const QPointF centre = crop.center();
    // Read from the bottom: turn about the crop centre, move the crop's
    // visible part to the origin, scale it onto the item's image area.
    t.translate(area.x(), area.y());
    t.scale(area.width() / (roi.width() * crop.width()), area.height() / (roi.height() * crop.height()));
    // After the turn, points are relative to the crop centre. With a crop from 100 to 900 and a
    // visible part starting at 0.25, the offset is -200 - 100 + 500 = 200. The visible left edge,
    // image x 300, is -200 from the centre and so lands on 0.
    t.translate(-roi.x() * crop.width() - crop.x() + centre.x(), -roi.y() * crop.height() - crop.y() + centre.y());
    t.rotateRadians(m_rotation);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// The size stored with a stroke wins over the current brush size, so finished strokes keep their
// width when the brush changes. Zero, negative or unreadable sizes count as 1, and the radius is
// at least one image pixel.
double TSelectionPreview::radiusFor(const QVariantMap &stroke, QSize imageSize, double brushSize)
{
    const double size = stroke.value(QStringLiteral("brushSize"), brushSize).toDouble();
    return std::max(1, TMathUtils::mapBrushSize(size > 0 ? size : 1, imageSize));
}

// Expects a painter whose transform takes image pixels to its target. `from` is the first point to
// draw, which lets a growing stroke be extended without repainting it; fill and empty cover the
// whole image and ignore it.
void TSelectionPreview::paintStroke(QPainter &p, const QVariantMap &stroke, QSize imageSize, double brushSize,
                                    const QColor &color, int from)
{
    const QString mode = stroke.value(QStringLiteral("mode")).toString();
    const QRectF whole(QPointF(0, 0), QSizeF(imageSize));
    if (mode == QLatin1String("fill")) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(whole, color);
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
    // The clamp leaves at least the last point to draw.
    from = std::clamp(from, 0, int(points.size()) - 1);
    QPainterPath path;
    for (int i = from; i < points.size(); ++i) {
        const QVariantList xy = points.at(i).toList();
        const QPointF pt(xy.value(0).toDouble(), xy.value(1).toDouble());
        if (i == from)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    // A single point gives a path without length, so a tiny segment is added for the round caps to
    // paint a dot.
    if (points.size() - from == 1)
        path.lineTo(path.currentPosition() + QPointF(0.01, 0));
    // Any mode containing "sub" removes; every other one that reaches this point, a missing mode
    // included, adds.
    const bool removing = mode.contains(QLatin1String("sub"));
    p.setCompositionMode(removing ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
    // The width covers the centre pixel and the radius on either side: radius 10 gives 21.
    QPen pen(color, 2 * radiusFor(stroke, imageSize, brushSize) + 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

// Keeps the stroke painted so far in an item-sized image and adds only the new segments, so a long
// stroke does not cost more with every point.
void TSelectionPreview::paintCurrentStroke(QPainter *painter, const QTransform &toItem)
{
    const QSize itemSize(int(std::ceil(width())), int(std::ceil(height())));
    const QVariantList points = m_currentStroke.value(QStringLiteral("points")).toList();
    const QString mode = m_currentStroke.value(QStringLiteral("mode")).toString();
    const bool removing = mode.contains(QLatin1String("sub"));
    // A stroke in progress that removes cannot clear the texture beneath: it
    // shows as a dark trail until the composed image without it arrives.
    const QColor color = removing ? QColor(0, 0, 0, 110) : m_maskColor;
    // Whatever alters the look of points already painted belongs in this key; the transform is
    // compared separately. A difference in either repaints the stroke from its first point.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5x%6")
                            .arg(m_currentStroke.value(QStringLiteral("id")).toString(), mode, color.name(QColor::HexArgb))
                            .arg(radiusFor(m_currentStroke, m_imageSize, m_brushSize))
                            .arg(itemSize.width())
                            .arg(itemSize.height());
    const bool grows = key == m_cacheKey && toItem == m_cacheTransform && points.size() >= m_cachePoints
                    && m_cachePoints > 0 && m_strokeCache.size() == itemSize;
    if (!grows) {
        if (m_strokeCache.size() != itemSize)
            m_strokeCache = QImage(itemSize, QImage::Format_ARGB32_Premultiplied);
        m_strokeCache.fill(Qt::transparent);
        m_cachePoints = 0;
    }
    if (points.size() > m_cachePoints || (!grows && !points.isEmpty())) {
        QPainter p(&m_strokeCache);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toItem);
        // The copy gets an adding mode because a removing one would clear the cache instead of
        // leaving the dark trail.
        QVariantMap stroke = m_currentStroke;
        stroke.insert(QStringLiteral("mode"), removing ? QStringLiteral("basic-add") : mode);
        // The new segments start at the last point painted.
        paintStroke(p, stroke, m_imageSize, m_brushSize, color, std::max(0, m_cachePoints - 1));
    }
    m_cacheKey = key;
    m_cacheTransform = toItem;
    m_cachePoints = int(points.size());
    painter->drawImage(QPointF(0, 0), m_strokeCache);
}

void TSelectionPreview::paintOutlines(QPainter *painter, const QTransform &toItem)
{
    if (m_hoveredIndex >= 0 && !m_superpixels.isNull()) {
        const ImageData labels = ImageData::fromVariant(m_superpixels);
        // The address of the label pixels stands for the label image, so contours are searched
        // again only when the image, the index or the image size changes, not on each pointer
        // move.
        const QString key = QStringLiteral("%1|%2|%3x%4")
                                .arg(quintptr(labels.isNull() ? nullptr : labels.pixels().data))
                                .arg(m_hoveredIndex)
                                .arg(m_imageSize.width())
                                .arg(m_imageSize.height());
        if (key != m_outlineKey) {
            m_outline = labelOutline(m_superpixels, m_hoveredIndex, m_imageSize);
            m_outlineKey = key;
        }
        if (!m_outline.isEmpty()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setTransform(toItem, true);
            QPen pen(Qt::white, 1.5);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(m_outline);
            painter->restore();
        }
    }

    // Brush outline at the pointer.
    const bool hovering = std::isfinite(m_hovered.x()) && std::isfinite(m_hovered.y()) && m_hovered.x() >= 0
                       && m_hovered.y() >= 0;
    // A negative or non-finite pointer position means there is no pointer over the image, and no
    // circle is drawn.
    if (hovering && m_brushSize > 0) {
        const double r = radiusFor({{QStringLiteral("brushSize"), m_brushSize}}, m_imageSize, m_brushSize);
        const QPointF centre = toItem.map(m_hovered);
        // The length of the transformed x axis gives the scale whatever the rotation: at scale 0.5
        // turned by 90 degrees, m11 is 0 and m12 is 0.5, so a radius of 20 image pixels is drawn
        // as 10.
        const double scale = std::hypot(toItem.m11(), toItem.m12());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, r * scale, r * scale);
    }
}

void TSelectionPreview::paint(QPainter *painter)
{
    if (m_imageSize.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const QTransform toItem = imageToItem();
    const QRectF whole(QPointF(0, 0), QSizeF(m_imageSize));

    if (!window()) {
        // No scene graph: compose here and draw it all, with the stroke in
        // progress in the same layer, so that a removing one clears the mask
        // but nothing beneath the item.
        if (m_composedGeneration != m_generation) {
            // The result is recorded with its generation, so further paints reuse it until an
            // input changes.
            m_composed = compose(composition());
            m_composedStrokes = m_strokes;
            m_composedGeneration = m_generation;
        }
        QImage layer(QSize(int(std::ceil(width())), int(std::ceil(height()))), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(toItem);
            // Drawn over the full image rectangle, which stretches a size-capped composition back
            // to image pixels.
            if (!m_composed.isNull())
                p.drawImage(whole, m_composed);
            if (!m_currentStroke.isEmpty())
                paintStroke(p, m_currentStroke, m_imageSize, m_brushSize, m_maskColor);
        }
        painter->drawImage(QPointF(0, 0), layer);
        paintOutlines(painter, toItem);
        return;
    }

    // Finished strokes the composed texture does not hold yet.
    const QVariantList pending = pendingStrokes();
    if (!pending.isEmpty()) {
        QImage layer(QSize(int(std::ceil(width())), int(std::ceil(height()))), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(toItem);
            for (const QVariant &s : pending) {
                QVariantMap stroke = s.toMap();
                const bool removing = stroke.value(QStringLiteral("mode")).toString().contains(QLatin1String("sub"));
                // Clearing in this layer could not reach the texture beneath, so a removing stroke
                // is painted as a dark trail by an adding one.
                if (removing)
                    stroke.insert(QStringLiteral("mode"), QStringLiteral("basic-add"));
                paintStroke(p, stroke, m_imageSize, m_brushSize, removing ? QColor(0, 0, 0, 110) : m_maskColor);
            }
        }
        painter->drawImage(QPointF(0, 0), layer);
    }
    // With no stroke in progress, the point count is reset so that the next stroke starts from an
    // empty cache, even if its key matches the last one.
    if (!m_currentStroke.isEmpty())
        paintCurrentStroke(painter, toItem);
    else
        m_cachePoints = 0;
    // Outlines come last so that no stroke covers them.
    paintOutlines(painter, toItem);
}
