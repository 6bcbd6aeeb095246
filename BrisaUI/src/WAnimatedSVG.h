#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QSvgRenderer;

// Paints an SVG document and repaints it on a timer so that its SMIL
// animations play. Every "$color" token of the document is replaced by
// `color` before it is parsed, so one drawing serves every theme.
// A timer-driven raster repaint keeps a busy indicator cheap on the GPU,
// unlike a per-frame scene-graph animation. The timer runs only while the
// item is shown in a window: a repaint asked of a hidden item still makes
// its window draw a frame, so a hidden spinner would keep the window busy.
class WAnimatedSVG : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged REQUIRED)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged REQUIRED)
    // The drawing animates and is being repainted on its timer.
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)

public:
    explicit WAnimatedSVG(QQuickItem *parent = nullptr);
    ~WAnimatedSVG() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);

    QString color() const { return m_color; }
    void setColor(const QString &color);

    bool isPlaying() const { return m_renderTimer.isActive(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void colorChanged();
    void playingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private slots:
    void queueRender();

private:
    void makeRenderer();
    // Starts the timer while an animated drawing is shown in `window`, stops
    // it otherwise.
    void updateTimer(const QQuickWindow *window);

    QSvgRenderer *m_renderer = nullptr;
    QTimer m_renderTimer;
    int m_framesPerSecond = 0;
    QString m_source;
    QString m_svgText;
    QString m_color;
};
