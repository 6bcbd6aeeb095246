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
// item is shown: hidden spinners (every combo box holds one) never wake the
// GUI thread.
class WAnimatedSVG : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged REQUIRED)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged REQUIRED)

public:
    explicit WAnimatedSVG(QQuickItem *parent = nullptr);
    ~WAnimatedSVG() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);

    QString color() const { return m_color; }
    void setColor(const QString &color);

    void paint(QPainter *painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

signals:
    void sourceChanged();
    void colorChanged();

private slots:
    void queueRender();

private:
    void makeRenderer();
    void followVisibility();

    QSvgRenderer *m_renderer = nullptr;
    QTimer m_renderTimer;
    QString m_source;
    QString m_svgText;
    QString m_color;
};
