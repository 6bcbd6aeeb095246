#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// Brush state and stroke capture of the selection tools, and the list of
// generative preview boxes. Points are in input-image pixels; (-1, -1) means
// outside the image.
class TMaskController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(double basicBrushSize READ basicBrushSize WRITE setBasicBrushSize NOTIFY basicBrushSizeChanged)
    Q_PROPERTY(double brushSize READ brushSize WRITE setBrushSize NOTIFY brushSizeChanged)
    Q_PROPERTY(bool canIncreaseBrushSize READ canIncreaseBrushSize NOTIFY brushLimitsChanged)
    Q_PROPERTY(bool canDecreaseBrushSize READ canDecreaseBrushSize NOTIFY brushLimitsChanged)
    Q_PROPERTY(QPointF hoveredPosition READ hoveredPosition NOTIFY hoveredPositionChanged)
    Q_PROPERTY(QVariantMap currentStroke READ currentStroke NOTIFY currentStrokeChanged)
    Q_PROPERTY(QVariantMap currentBasicStroke READ currentBasicStroke NOTIFY currentStrokeChanged)
    Q_PROPERTY(double generativePreviewSize READ generativePreviewSize WRITE setGenerativePreviewSize NOTIFY generativePreviewSizeChanged)
    Q_PROPERTY(double downscaling READ downscaling WRITE setDownscaling NOTIFY downscalingChanged)
    Q_PROPERTY(QVariantList generativePreviews READ generativePreviews NOTIFY generativePreviewsChanged)
    // A stroke is under way: started and not yet ended.
    Q_PROPERTY(bool isBrushing READ isBrushing NOTIFY isBrushingChanged)
    // The box around the Remove strokes (input pixels), set by the preview
    // from the engine's answer; `empty` while it has no area.
    Q_PROPERTY(QRectF boundingBox READ boundingBox WRITE setBoundingBox NOTIFY boundingBoxChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY boundingBoxChanged)
    // Set by the preview: the engine's super-pixel label image (a reduced
    // copy of the input, one channel of label numbers), the input's size in
    // pixels, the engine's Remove count and its mask textures.
    Q_PROPERTY(QVariant superpixels READ superpixels WRITE setSuperpixels NOTIFY superpixelsChanged)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize NOTIFY imageSizeChanged)
    Q_PROPERTY(int totalInpaintCount READ totalInpaintCount WRITE setTotalInpaintCount NOTIFY totalInpaintCountChanged)
    Q_PROPERTY(QVariantMap maskTextures READ maskTextures WRITE setMaskTextures NOTIFY maskTexturesChanged)
    // The super-pixel label under `hoveredPosition`; -1 outside the image or
    // without labels.
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)

public:
    static constexpr double kMinBasicBrush = 0.5;
    static constexpr double kMaxBasicBrush = 100.0;
    static constexpr double kFinestGrain = 0.125;
    static constexpr double kCoarsestGrain = 0.5;

    explicit TMaskController(QObject *parent = nullptr);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    double basicBrushSize() const { return m_basicBrushSize; }
    void setBasicBrushSize(double size);
    double brushSize() const { return m_brushSize; }
    void setBrushSize(double size);
    bool canIncreaseBrushSize() const;
    bool canDecreaseBrushSize() const;
    QPointF hoveredPosition() const { return m_hovered; }
    QVariantMap currentStroke() const { return m_stroke; }
    QVariantMap currentBasicStroke() const { return isBasicBrush() ? m_stroke : QVariantMap(); }
    double generativePreviewSize() const { return m_generativePreviewSize; }
    void setGenerativePreviewSize(double size);
    double downscaling() const { return m_downscaling; }
    void setDownscaling(double value);
    QVariantList generativePreviews() const { return m_previews; }
    bool isBrushing() const { return !m_stroke.isEmpty(); }
    QRectF boundingBox() const { return m_boundingBox; }
    void setBoundingBox(const QRectF &box);
    bool empty() const { return !(m_boundingBox.width() > 0 && m_boundingBox.height() > 0); }
    QVariant superpixels() const { return m_superpixels; }
    void setSuperpixels(const QVariant &labels);
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize &size);
    int totalInpaintCount() const { return m_totalInpaintCount; }
    void setTotalInpaintCount(int count);
    QVariantMap maskTextures() const { return m_maskTextures; }
    void setMaskTextures(const QVariantMap &textures);
    int hoveredIndex() const { return m_hoveredIndex; }

    Q_INVOKABLE void startStroke(const QPointF &point, bool invert);
    Q_INVOKABLE void mouseMoved(const QPointF &point);
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void increaseBrushSize();
    Q_INVOKABLE void decreaseBrushSize();

    // A record's uid: the image's uid, "#", the centre and the side, so that
    // each box has its own; the engine answers a preview under the same text.
    static QString generativePreviewUid(const QString &imageUid, const QPointF &center, double size);
    // Appends a record for the image `uid` (its own uid built from it).
    Q_INVOKABLE void addGeneratedPreview(const QString &uid, const QPointF &center, double scale);
    Q_INVOKABLE void removeGeneratedPreview(int index);
    Q_INVOKABLE void clearGeneratedPreviews();

signals:
    void modeChanged();
    void basicBrushSizeChanged();
    void brushSizeChanged();
    void brushLimitsChanged();
    void hoveredPositionChanged();
    void currentStrokeChanged();
    void generativePreviewSizeChanged();
    void downscalingChanged();
    void generativePreviewsChanged();
    void isBrushingChanged();
    void boundingBoxChanged();
    void superpixelsChanged();
    void imageSizeChanged();
    void totalInpaintCountChanged();
    void maskTexturesChanged();
    void hoveredIndexChanged();
    // A finished stroke record: {"id", "mode", "points", "brushSize", "grain"}.
    void addStroke(const QVariantMap &stroke);
    void selectionMaskPositionChanged(const QPointF &pos);

private:
    bool isBasicBrush() const;
    bool isObjectBrush() const;
    static bool inside(const QPointF &p) { return p.x() >= 0 && p.y() >= 0; }
    void appendPoint(const QPointF &point);
    void updateHoveredIndex();

    QString m_mode = QStringLiteral("basic-add");
    double m_basicBrushSize = 50.0;
    double m_brushSize = 0.25;
    QPointF m_hovered {-1, -1};
    QVariantMap m_stroke;
    QVariantList m_points;
    double m_generativePreviewSize = 512.0;
    double m_downscaling = 0.0;
    QVariantList m_previews;
    QRectF m_boundingBox;
    QVariant m_superpixels;
    QSize m_imageSize;
    int m_totalInpaintCount = 0;
    QVariantMap m_maskTextures;
    int m_hoveredIndex = -1;
};
