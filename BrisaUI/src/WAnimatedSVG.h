#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QMetaObject>
#include <QtQml/qqmlregistration.h>

class QSvgRenderer;

// Paints an SVG document and repaints it on a timer so that its SMIL
// animations play. Every "$color" token of the document is replaced by
// `color` before it is parsed, so one drawing serves every theme.
// A timer-driven raster repaint keeps a busy indicator cheap on the GPU,
// unlike a per-frame scene-graph animation. The timer runs only while the
// item is shown in a window: a repaint asked of a hidden item still makes
// its window draw a frame, so a hidden spinner would keep the window busy.
// Every drawing playing at one rate repaints on one shared clock, so that
// spinners shown together (the export queue's rows) make their window draw
// one frame per tick, not one per spinner.
class WAnimatedSVG : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged REQUIRED)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged REQUIRED)
    // At most this many repaints a second (0: the drawing's own rate). Every
    // repaint has the whole window drawn, so a spinner shown for long (a
    // batch's rows) repaints less often than the drawing could.
    Q_PROPERTY(int maxFramesPerSecond READ maxFramesPerSecond WRITE setMaxFramesPerSecond NOTIFY
                   maxFramesPerSecondChanged)
    // The drawing animates and is being repainted on its timer.
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)

public:
    explicit WAnimatedSVG(QQuickItem *parent = nullptr);
    ~WAnimatedSVG() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);

    QString color() const { return m_color; }
    void setColor(const QString &color);

    int maxFramesPerSecond() const { return m_maxFramesPerSecond; }
    void setMaxFramesPerSecond(int value);

    bool isPlaying() const { return m_playing; }
    // The time between two repaints while playing, in ms.
    int repaintInterval() const { return m_clockInterval; }
    // The shared repaint clocks running now (one per rate in use).
    static int repaintClockCount();

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void colorChanged();
    void playingChanged();
    void maxFramesPerSecondChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private slots:
    void queueRender();

private:
    void makeRenderer();
    // Starts the timer while an animated drawing is shown in `window`, stops
    // it otherwise.
    void updateTimer(const QQuickWindow *window);

    // Leaves the shared clock it repaints on, if any.
    void leaveClock();

    QSvgRenderer *m_renderer = nullptr;
    QMetaObject::Connection m_clockConnection;
    bool m_playing = false;
    int m_clockInterval = 0;
    int m_framesPerSecond = 0;
    int m_maxFramesPerSecond = 0;
    QString m_source;
    QString m_svgText;
    QString m_color;
};
