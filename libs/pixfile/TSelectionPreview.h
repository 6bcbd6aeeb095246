#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QPainterPath>
#include <QSize>
#include <QThreadPool>
#include <QTransform>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

class ImageData;
class TSelectionMaskLayer;

// Mask overlay of the preview and the navigator: the engine's selection mask
// and the strokes painted on top of it, tinted with `maskColor`, drawn in the
// same crop window, rotation and visible area as the image beneath, with the
// brush outline at the hovered position and the outline of the hovered
// super-pixel.
//
// The mask, the finished strokes, the feathering and the hover mask are
// composed and tinted in image space on a worker thread; in a window the
// result is a texture drawn under the view's transform by a child item, so
// that panning only moves it. Painted content is only what changes with the
// pointer: the stroke in progress (grown segment by segment), finished
// strokes the texture does not hold yet, and the outlines. Outside a window
// (a grab, a test) paint() composes in place and draws everything.
class TSelectionPreview : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor maskColor READ maskColor WRITE setMaskColor NOTIFY changed)
    Q_PROPERTY(QVariantList strokes READ strokes WRITE setStrokes NOTIFY changed)
    Q_PROPERTY(QVariantMap currentStroke READ currentStroke WRITE setCurrentStroke NOTIFY changed)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QPointF previewCenter READ previewCenter WRITE setPreviewCenter NOTIFY changed)
    // Visible part of the crop window: x, y, width and height as fractions.
    Q_PROPERTY(QRectF roi READ roi WRITE setRoi NOTIFY changed)
    // Kept part of the image in fractions of it (0, 0, 1, 1: all of it).
    Q_PROPERTY(QRectF cropRect READ cropRect WRITE setCropRect NOTIFY changed)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize NOTIFY changed)
    // The image's turn in radians, clockwise on screen about the crop centre
    // (the item itself does not turn).
    Q_PROPERTY(qreal rotation READ maskRotation WRITE setMaskRotation NOTIFY changed)
    // Margins around an image smaller than the view, as fractions of the item.
    Q_PROPERTY(QPointF padding READ padding WRITE setPadding NOTIFY changed)
    // Brush size in brush units; 0 hides the outline.
    Q_PROPERTY(qreal brushSize READ brushSize WRITE setBrushSize NOTIFY changed)
    Q_PROPERTY(qreal feathering READ feathering WRITE setFeathering NOTIFY changed)
    // Pointer position in image pixels; (Infinity, Infinity) or (-1, -1) for none.
    Q_PROPERTY(QPointF hoveredPosition READ hoveredPosition WRITE setHoveredPosition NOTIFY changed)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex WRITE setHoveredIndex NOTIFY changed)
    // {"mask": image, "maskid", "uid", "brushTextures"}.
    Q_PROPERTY(QVariantMap maskTextures READ maskTextures WRITE setMaskTextures NOTIFY changed)
    Q_PROPERTY(QVariant hoverMask READ hoverMask WRITE setHoverMask NOTIFY changed)
    // The super-pixel label image (one channel of label numbers, any size);
    // the label `hoveredIndex` is outlined.
    Q_PROPERTY(QVariant superpixels READ superpixels WRITE setSuperpixels NOTIFY changed)

public:
    explicit TSelectionPreview(QQuickItem *parent = nullptr);
    ~TSelectionPreview() override;

    QColor maskColor() const { return m_maskColor; }
    void setMaskColor(const QColor &c) { setComposed(m_maskColor, c); }
    QVariantList strokes() const { return m_strokes; }
    void setStrokes(const QVariantList &s) { setComposed(m_strokes, s); }
    QVariantMap currentStroke() const { return m_currentStroke; }
    void setCurrentStroke(const QVariantMap &s) { set(m_currentStroke, s); }
    QString mode() const { return m_mode; }
    void setMode(const QString &m) { set(m_mode, m); }
    QPointF previewCenter() const { return m_previewCenter; }
    void setPreviewCenter(const QPointF &p) { set(m_previewCenter, p); }
    QRectF roi() const { return m_roi; }
    void setRoi(const QRectF &r) { set(m_roi, r); }
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &r) { set(m_cropRect, r); }
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize &s) { setComposed(m_imageSize, s); }
    qreal maskRotation() const { return m_rotation; }
    void setMaskRotation(qreal r) { set(m_rotation, r); }
    QPointF padding() const { return m_padding; }
    void setPadding(const QPointF &p) { set(m_padding, p); }
    qreal brushSize() const { return m_brushSize; }
    void setBrushSize(qreal s) { set(m_brushSize, s); }
    qreal feathering() const { return m_feathering; }
    void setFeathering(qreal f) { setComposed(m_feathering, f); }
    QPointF hoveredPosition() const { return m_hovered; }
    void setHoveredPosition(const QPointF &p) { set(m_hovered, p); }
    int hoveredIndex() const { return m_hoveredIndex; }
    void setHoveredIndex(int i) { set(m_hoveredIndex, i); }
    QVariantMap maskTextures() const { return m_maskTextures; }
    void setMaskTextures(const QVariantMap &t);
    QVariant hoverMask() const { return m_hoverMask; }
    void setHoverMask(const QVariant &m);
    QVariant superpixels() const { return m_superpixels; }
    void setSuperpixels(const QVariant &labels);

    void paint(QPainter *painter) override;

    // Maps image pixels to item coordinates (exposed for tests).
    QTransform imageToItem() const;
    // For tests and benchmarks: a composition is waiting for or running on
    // the worker; the last composed image (tinted, premultiplied RGBA, in
    // image space, at most 4096 pixels a side) and the strokes it holds.
    bool isComposing() const { return m_running || m_composedGeneration != m_generation; }
    QImage composedMask() const { return m_composed; }
    QVariantList composedStrokes() const { return m_composedStrokes; }

    // Everything that goes into the composed image.
    struct Composition
    {
        QVariant mask;
        QVariant hover;
        QVariantList strokes;
        QColor color;
        double feathering = 0;
        double brushSize = 0;
        QSize imageSize;
    };
    // The composed, tinted image of `c` (null when there is nothing to draw
    // on); runs on any thread.
    static QImage compose(const Composition &c);
    // The outline of label `index` of `labels`, in image pixels.
    static QPainterPath labelOutline(const QVariant &labels, int index, QSize imageSize);

signals:
    void changed();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    friend class TSelectionMaskLayer;
    template<typename T> void set(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
        moved();
    }
    template<typename T> void setComposed(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
        scheduleCompose();
    }
    void moved();
    void scheduleCompose();
    void startCompose();
    void composed(const QImage &image, const QVariantList &strokes, quint64 generation);
    Composition composition() const;
    // Strokes of `strokes` that the composed image does not hold yet.
    QVariantList pendingStrokes() const;
    static void paintStroke(QPainter &p, const QVariantMap &stroke, QSize imageSize, double brushSize,
                            const QColor &color, int from = 0);
    static double radiusFor(const QVariantMap &stroke, QSize imageSize, double brushSize);
    void paintCurrentStroke(QPainter *painter, const QTransform &toItem);
    void paintOutlines(QPainter *painter, const QTransform &toItem);

    QColor m_maskColor = Qt::red;
    QVariantList m_strokes;
    QVariantMap m_currentStroke;
    QString m_mode;
    QPointF m_previewCenter{-1, -1};
    QRectF m_roi{0, 0, 1, 1};
    QRectF m_cropRect{0, 0, 1, 1};
    QSize m_imageSize;
    qreal m_rotation = 0;
    QPointF m_padding;
    qreal m_brushSize = 0;
    qreal m_feathering = 0;
    QPointF m_hovered{-1, -1};
    int m_hoveredIndex = -1;
    QVariantMap m_maskTextures;
    QVariant m_hoverMask;
    QVariant m_superpixels;

    TSelectionMaskLayer *m_layer = nullptr;
    QThreadPool m_pool;
    bool m_running = false;
    quint64 m_generation = 1;
    quint64 m_composedGeneration = 0;
    QImage m_composed;
    QVariantList m_composedStrokes;

    // The stroke in progress, painted in item space and grown by the new
    // segments while the transform and the brush stay the same.
    QImage m_strokeCache;
    QTransform m_cacheTransform;
    QString m_cacheKey;
    int m_cachePoints = 0;

    QPainterPath m_outline;
    QString m_outlineKey;
};
