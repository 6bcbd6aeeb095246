#include "WAnimatedSVG.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {
const QString kColorToken = QStringLiteral("$color");
}

WAnimatedSVG::WAnimatedSVG(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // A child, so that the timer is found among the item's objects.
    m_renderTimer.setParent(this);
    connect(&m_renderTimer, &QTimer::timeout, this, &WAnimatedSVG::queueRender);
}

WAnimatedSVG::~WAnimatedSVG() = default;

void WAnimatedSVG::setSource(const QString &source)
{
    if (source == m_source)
        return;

    m_source = source;
    // QFile understands ":/path" but not "qrc:/path".
    if (m_source.startsWith(QLatin1String("qrc")))
        m_source.remove(0, 3);

    QFile file(m_source);
    m_svgText = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();

    makeRenderer();
    emit sourceChanged();
}

void WAnimatedSVG::setColor(const QString &color)
{
    if (color == m_color)
        return;

    m_color = color;
    makeRenderer();
    emit colorChanged();
}

void WAnimatedSVG::paint(QPainter *painter)
{
    if (!m_renderer)
        return;
    m_renderer->render(painter, QRectF(0, 0, width(), height()));
}

void WAnimatedSVG::queueRender()
{
    if (m_renderer)
        update();
}

void WAnimatedSVG::makeRenderer()
{
    delete m_renderer;
    m_renderer = nullptr;

    // A themed drawing without its colour would render in the SVG default
    // (black); draw nothing until both properties are known.
    if (m_svgText.isEmpty() || (m_svgText.contains(kColorToken) && m_color.isEmpty())) {
        update();
        return;
    }

    QString text = m_svgText;
    text.replace(kColorToken, m_color);
    m_renderer = new QSvgRenderer(text.toUtf8(), this);
    followVisibility();
    update();
}

// An animated drawing repaints at its own rate while shown; the animation's
// clock is the renderer's, so a spinner shown again continues in step.
void WAnimatedSVG::followVisibility()
{
    const int fps = m_renderer && m_renderer->animated() ? m_renderer->framesPerSecond() : 0;
    if (fps > 0 && isVisible()) {
        if (!m_renderTimer.isActive() || m_renderTimer.interval() != 1000 / fps)
            m_renderTimer.start(1000 / fps);
    } else {
        m_renderTimer.stop();
    }
}

void WAnimatedSVG::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged) {
        followVisibility();
        if (isVisible())
            update();
    }
}
