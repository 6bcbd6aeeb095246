#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSize>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// Mask overlay of the preview and the navigator: the engine's selection mask
// and the strokes painted on top of it, tinted with `maskColor`, drawn in the
// same crop window, rotation and visible area as the image beneath, with the
// brush outline at the hovered position.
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

public:
    explicit TSelectionPreview(QQuickItem *parent = nullptr);

    QColor maskColor() const { return m_maskColor; }
    void setMaskColor(const QColor &c) { set(m_maskColor, c); }
    QVariantList strokes() const { return m_strokes; }
    void setStrokes(const QVariantList &s) { set(m_strokes, s); }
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
    void setImageSize(const QSize &s) { set(m_imageSize, s); }
    qreal maskRotation() const { return m_rotation; }
    void setMaskRotation(qreal r) { set(m_rotation, r); }
    QPointF padding() const { return m_padding; }
    void setPadding(const QPointF &p) { set(m_padding, p); }
    qreal brushSize() const { return m_brushSize; }
    void setBrushSize(qreal s) { set(m_brushSize, s); }
    qreal feathering() const { return m_feathering; }
    void setFeathering(qreal f) { set(m_feathering, f); }
    QPointF hoveredPosition() const { return m_hovered; }
    void setHoveredPosition(const QPointF &p) { set(m_hovered, p); }
    int hoveredIndex() const { return m_hoveredIndex; }
    void setHoveredIndex(int i) { set(m_hoveredIndex, i); }
    QVariantMap maskTextures() const { return m_maskTextures; }
    void setMaskTextures(const QVariantMap &t);
    QVariant hoverMask() const { return m_hoverMask; }
    void setHoverMask(const QVariant &m);

    void paint(QPainter *painter) override;

    // Maps image pixels to item coordinates (exposed for tests).
    QTransform imageToItem() const;

signals:
    void changed();

private:
    template<typename T> void set(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
        update();
    }
    static QImage maskImage(const QVariant &image, const QColor &color);
    void paintStroke(QPainter &p, const QVariantMap &stroke) const;
    double radiusFor(const QVariantMap &stroke) const;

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
    QImage m_mask;       // tinted mask, image-sized or smaller
    QImage m_hoverImage; // tinted hover mask
};
