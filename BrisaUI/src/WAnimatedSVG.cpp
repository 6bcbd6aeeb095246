#include "WAnimatedSVG.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {
const QString kColorToken = QStringLiteral("$color");
}

WAnimatedSVG::WAnimatedSVG(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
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

void WAnimatedSVG::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        updateTimer(value.window);
    else if (change == ItemVisibleHasChanged)
        updateTimer(window());
}

void WAnimatedSVG::updateTimer(const QQuickWindow *window)
{
    const bool play = m_renderer && m_framesPerSecond > 0 && window && isVisible();
    if (play)
        m_renderTimer.setInterval(1000 / m_framesPerSecond);
    if (play == m_renderTimer.isActive())
        return;
    if (play) {
        m_renderTimer.start();
        // The frame of the moment, not the one it was hidden at.
        update();
    } else {
        m_renderTimer.stop();
    }
    emit playingChanged();
}

void WAnimatedSVG::makeRenderer()
{
    delete m_renderer;
    m_renderer = nullptr;
    m_framesPerSecond = 0;

    // A themed drawing without its colour would render in the SVG default
    // (black); draw nothing until both properties are known.
    if (!m_svgText.isEmpty() && !(m_svgText.contains(kColorToken) && m_color.isEmpty())) {
        QString text = m_svgText;
        text.replace(kColorToken, m_color);
        m_renderer = new QSvgRenderer(text.toUtf8(), this);
        // A still drawing needs no repaint: a document reports a rate even so.
        m_framesPerSecond = m_renderer->animated() ? m_renderer->framesPerSecond() : 0;
    }
    updateTimer(window());
    update();
}
