#pragma once

#include "ImageData.h"

#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <vector>

// Draws an image at one image pixel per device pixel from the item's
// top-left corner: image pixel (u, v) lands on logical (u / dpr, v / dpr).
// The image comes from `imageData` ("image": a shared image) or directly
// from `pixmap`; `updated` flips each time a newly set image is on screen.
//
// Image data is converted for drawing on a worker thread: `setImageData`
// returns at once, and a conversion that a newer image makes useless is
// dropped. Images wider or taller than the graphics system's texture limit
// are drawn as several full-resolution textures; textures carry mipmaps so
// that an image drawn smaller than 1:1 does not alias.
class QImageView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(QVariantMap imageData READ imageData WRITE setImageData NOTIFY imageDataChanged)
    // The image converted for drawing; set it to show an image directly.
    // While the conversion of new image data is under way, reading it
    // finishes that conversion on the calling thread.
    Q_PROPERTY(QImage pixmap READ pixmap WRITE setPixmap NOTIFY pixmapChanged)
    // Part of the image to show, in image pixels; empty for all of it.
    Q_PROPERTY(QRectF cropRect READ cropRect WRITE setCropRect NOTIFY cropRectChanged)
    // Keep the last image on screen while the data holds none (a new
    // result is being made).
    Q_PROPERTY(bool dontHideWhileGenerating READ dontHideWhileGenerating WRITE setDontHideWhileGenerating NOTIFY dontHideWhileGeneratingChanged)
    Q_PROPERTY(bool updated READ updated NOTIFY updatedChanged)

public:
    explicit QImageView(QQuickItem *parent = nullptr);
    ~QImageView() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal devicePixelRatio() const { return m_dpr; }
    void setDevicePixelRatio(qreal dpr);
    QVariantMap imageData() const { return m_imageData; }
    void setImageData(const QVariantMap &data);
    QImage pixmap() const;
    void setPixmap(const QImage &pixmap);
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect);
    bool dontHideWhileGenerating() const { return m_keepWhileEmpty; }
    void setDontHideWhileGenerating(bool keep);
    bool updated() const { return m_updated; }

    // An 8-bit image for drawing, the tone curve applied to linear data.
    static QImage toDisplayImage(const QVariant &image);
    // The same for a shared image; a null image once `stop` answers true
    // (asked between bands of rows).
    static QImage toDisplayImage(const ImageData &image, const std::function<bool()> &stop);

    // Largest texture side drawn in one piece (the graphics system's limit
    // may be lower).
    static constexpr int MaxTextureSide = 16384;

signals:
    void nameChanged();
    void devicePixelRatioChanged();
    void imageDataChanged();
    void pixmapChanged();
    void cropRectChanged();
    void dontHideWhileGeneratingChanged();
    void updatedChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Shared;

    void showPixmap(const QImage &pixmap);
    void dropConversion();
    void finishConversion();
    void conversionDone(quint64 generation, const QImage &image);
    void watchFrames(QQuickWindow *window);
    int textureLimit() const;

    QString m_name;
    qreal m_dpr = 1.0;
    QVariantMap m_imageData;
    QImage m_pixmap;
    QRectF m_cropRect;
    bool m_keepWhileEmpty = false;
    bool m_updated = false;
    bool m_textureDirty = false;
    // The conversion under way for `m_imageData`, 0 for none.
    quint64 m_pending = 0;
    ImageData m_pendingImage;
    std::shared_ptr<Shared> m_shared;
    QMetaObject::Connection m_frameConnection;
    // Scene-graph side: the image's part drawn by each child node.
    std::vector<QRect> m_tiles;
};
