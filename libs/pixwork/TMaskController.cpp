/*
 * Turns pointer events into stroke records and keeps the brush sizes, hover state and preview
 * boxes that QML binds to. A stroke runs through startStroke, mouseMoved and endStroke: m_points
 * gathers the positions, m_stroke holds the record so far, and a non-empty m_stroke is what marks
 * a stroke as under way. The label under the pointer is looked up again whenever the pointer, the
 * label image or the input size changes, so these can arrive in any order.
 */
#include "TMaskController.h"

#include "ImageData.h"

#include <QUuid>
#include <QtMath>

#include <algorithm>

TMaskController::TMaskController(QObject *parent) : QObject(parent) {}

bool TMaskController::isObjectBrush() const
{
    return m_mode.contains(QLatin1String("select"));
}

bool TMaskController::isBasicBrush() const
{
    return !isObjectBrush() && m_mode.contains(QLatin1String("basic-"));
}

void TMaskController::setMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
    emit brushLimitsChanged();
}

void TMaskController::setBasicBrushSize(double size)
{
    size = std::clamp(size, kMinBasicBrush, kMaxBasicBrush);
    // Comparing after the clamp makes a request beyond a limit already reached a no-op: 120 at
    // size 100 emits nothing.
    if (qFuzzyCompare(m_basicBrushSize, size))
        return;
    m_basicBrushSize = size;
    emit basicBrushSizeChanged();
    emit brushLimitsChanged();
}

void TMaskController::setBrushSize(double size)
{
    size = std::clamp(size, kFinestGrain, kCoarsestGrain);
    if (qFuzzyCompare(m_brushSize, size))
        return;
    m_brushSize = size;
    emit brushSizeChanged();
    emit brushLimitsChanged();
}

// Regular and Object brushes step their size in units; the super-pixel
// brush steps its grain in the order of its tiles, "Small" (0.5) to "Large"
// (0.125): a larger brush is a smaller grain value.
bool TMaskController::canIncreaseBrushSize() const
{
    if (m_mode.contains(QLatin1String("basic-")))
        return m_basicBrushSize < kMaxBasicBrush;
    return m_brushSize > kFinestGrain;
}

bool TMaskController::canDecreaseBrushSize() const
{
    if (m_mode.contains(QLatin1String("basic-")))
        return m_basicBrushSize > kMinBasicBrush;
    return m_brushSize < kCoarsestGrain;
}

void TMaskController::increaseBrushSize()
{
    if (!canIncreaseBrushSize())
        return;
    // Steps are a factor of 1.25, and the setter's clamp shortens the last one: 50, 62.5, 78.125,
    // 97.65625, then 100. The grain halves from 0.25 to its limit of 0.125 in a single step.
    if (m_mode.contains(QLatin1String("basic-")))
        setBasicBrushSize(m_basicBrushSize * 1.25);
    else
        setBrushSize(m_brushSize / 2.0);
}

void TMaskController::decreaseBrushSize()
{
    if (!canDecreaseBrushSize())
        return;
    if (m_mode.contains(QLatin1String("basic-")))
        setBasicBrushSize(m_basicBrushSize / 1.25);
    else
        setBrushSize(m_brushSize * 2.0);
}

void TMaskController::setGenerativePreviewSize(double size)
{
    if (qFuzzyCompare(m_generativePreviewSize, size))
        return;
    m_generativePreviewSize = size;
    emit generativePreviewSizeChanged();
}

void TMaskController::setDownscaling(double value)
{
    // qFuzzyCompare is no use against zero, and 0 is this field's default, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(m_downscaling + 1.0, value + 1.0))
        return;
    m_downscaling = value;
    emit downscalingChanged();
}

void TMaskController::appendPoint(const QPointF &point)
{
    // The pair is wrapped in a QVariant because appending a bare QVariantList would join its two
    // numbers to m_points instead of nesting them as one [x, y] entry.
    m_points.append(QVariant::fromValue(QVariantList {point.x(), point.y()}));
    m_stroke.insert(QStringLiteral("points"), m_points);
    emit currentStrokeChanged();
}

void TMaskController::startStroke(const QPointF &point, bool invert)
{
    QString mode = m_mode;
    // Inverting swaps the mode for this stroke alone, "basic-add" giving "basic-sub"; m_mode stays
    // as it is. A mode with neither word is left unchanged.
    if (invert) {
        if (mode.contains(QLatin1String("add")))
            mode.replace(QLatin1String("add"), QLatin1String("sub"));
        else
            mode.replace(QLatin1String("sub"), QLatin1String("add"));
    }
    // Read before m_stroke is refilled, since isBrushing() tests that map. A start during a
    // running stroke replaces it without addStroke, and isBrushing does not change.
    const bool wasBrushing = isBrushing();
    m_points.clear();
    // The id names the stroke's own area in the engine's brush textures.
    m_stroke = {
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("brushSize"), m_basicBrushSize},
        {QStringLiteral("grain"), m_brushSize},
    };
    if (inside(point))
        appendPoint(point);
    else
        emit currentStrokeChanged();
    if (!wasBrushing)
        emit isBrushingChanged();
}

void TMaskController::mouseMoved(const QPointF &point)
{
    if (m_hovered != point) {
        m_hovered = point;
        emit hoveredPositionChanged();
        updateHoveredIndex();
        if (isObjectBrush() && inside(point))
            emit selectionMaskPositionChanged(point);
    }
    if (!m_stroke.isEmpty() && inside(point))
        appendPoint(point);
}

void TMaskController::endStroke()
{
    if (m_stroke.isEmpty())
        return;
    // Copied and cleared before the signals, so handlers of addStroke already see isBrushing as
    // false and can start another stroke.
    const QVariantMap stroke = m_stroke;
    m_stroke.clear();
    m_points.clear();
    emit currentStrokeChanged();
    emit isBrushingChanged();
    if (!stroke.value(QStringLiteral("points")).toList().isEmpty())
        emit addStroke(stroke);
}

void TMaskController::setBoundingBox(const QRectF &box)
{
    if (m_boundingBox == box)
        return;
    m_boundingBox = box;
    emit boundingBoxChanged();
}

QString TMaskController::generativePreviewUid(const QString &imageUid, const QPointF &center, double size)
{
    // The multi-string arg() fills the places in one pass, so a "%2" inside imageUid is not taken
    // for a place. "abc" with centre (100.5, 200) and side 256 gives "abc#100.5,200,256".
    return QStringLiteral("%1#%2,%3,%4")
        .arg(imageUid, QString::number(center.x(), 'g', 10), QString::number(center.y(), 'g', 10),
             QString::number(size, 'g', 10));
}

void TMaskController::addGeneratedPreview(const QString &uid, const QPointF &center, double scale)
{
    // The default of 0 means no division: 512 stays 512, while a downscaling of 2 gives a side of
    // 256. Later changes to either property leave existing records alone.
    const double divisor = m_downscaling > 0 ? m_downscaling : 1.0;
    const double size = m_generativePreviewSize / divisor;
    m_previews.append(QVariantMap {
        {QStringLiteral("uid"), generativePreviewUid(uid, center, size)},
        {QStringLiteral("size"), size},
        {QStringLiteral("center"), center},
        {QStringLiteral("scale"), scale},
    });
    emit generativePreviewsChanged();
}

void TMaskController::removeGeneratedPreview(int index)
{
    if (index < 0 || index >= m_previews.size())
        return;
    m_previews.removeAt(index);
    emit generativePreviewsChanged();
}

void TMaskController::clearGeneratedPreviews()
{
    if (m_previews.isEmpty())
        return;
    m_previews.clear();
    emit generativePreviewsChanged();
}

void TMaskController::setSuperpixels(const QVariant &labels)
{
    m_superpixels = labels;
    emit superpixelsChanged();
    updateHoveredIndex();
}

void TMaskController::setImageSize(const QSize &size)
{
    if (m_imageSize == size)
        return;
    m_imageSize = size;
    emit imageSizeChanged();
    updateHoveredIndex();
}

void TMaskController::setTotalInpaintCount(int count)
{
    if (m_totalInpaintCount == count)
        return;
    m_totalInpaintCount = count;
    emit totalInpaintCountChanged();
}

void TMaskController::setMaskTextures(const QVariantMap &textures)
{
    m_maskTextures = textures;
    emit maskTexturesChanged();
}

void TMaskController::updateHoveredIndex()
{
    int index = -1;
    const ImageData labels = ImageData::fromVariant(m_superpixels);
    if (!labels.isNull() && inside(m_hovered) && m_imageSize.width() > 0 && m_imageSize.height() > 0) {
        // The labels cover the input image on a reduced grid.
        const int x = int(m_hovered.x() * labels.width() / m_imageSize.width());
        // With an input 4000 high and labels 1000 high, y = 2002 gives row 500. y = 4000 gives row
        // 1000, one past the end, and needs the check below, as inside() only turns away negative
        // coordinates.
        const int y = int(m_hovered.y() * labels.height() / m_imageSize.height());
        if (x >= 0 && y >= 0 && x < labels.width() && y < labels.height()) {
            const cv::Mat &m = labels.pixels();
            // ptr() indexes single values, so the column is multiplied by the channel count to
            // reach a pixel's first channel. Other depths leave the index at -1.
            switch (m.depth()) {
            case CV_32F: index = int(m.ptr<float>(y)[x * m.channels()]); break;
            case CV_32S: index = m.ptr<int>(y)[x * m.channels()]; break;
            case CV_16U: index = m.ptr<ushort>(y)[x * m.channels()]; break;
            case CV_8U: index = m.ptr<uchar>(y)[x * m.channels()]; break;
            default: break;
            }
        }
    }
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    emit hoveredIndexChanged();
}
