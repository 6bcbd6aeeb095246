#include "WAnimatedSVG.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QTimer>

namespace {
const QString kColorToken = QStringLiteral("$color");

// A timer shared by the drawings that repaint at its interval; it lives
// while any of them plays. GUI thread only, like the items.
class RepaintClock : public QTimer
{
public:
    int users = 0;
};

QHash<int, RepaintClock *> &clocks()
{
    static QHash<int, RepaintClock *> running;
    return running;
}

RepaintClock *joinClock(int interval)
{
    RepaintClock *&clock = clocks()[interval];
    if (!clock) {
        clock = new RepaintClock;
        clock->setInterval(interval);
        clock->start();
    }
    ++clock->users;
    return clock;
}

void leaveClock(int interval)
{
    const auto found = clocks().find(interval);
    if (found == clocks().end())
        return;
    if (--found.value()->users > 0)
        return;
    delete found.value();
    clocks().erase(found);
}
} // namespace

WAnimatedSVG::WAnimatedSVG(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

WAnimatedSVG::~WAnimatedSVG()
{
    leaveClock();
}

int WAnimatedSVG::repaintClockCount()
{
    return int(clocks().size());
}

void WAnimatedSVG::leaveClock()
{
    if (m_clockInterval == 0)
        return;
    disconnect(m_clockConnection);
    ::leaveClock(m_clockInterval);
    m_clockInterval = 0;
}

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

void WAnimatedSVG::setMaxFramesPerSecond(int value)
{
    value = qMax(0, value);
    if (value == m_maxFramesPerSecond)
        return;
    m_maxFramesPerSecond = value;
    updateTimer(window());
    emit maxFramesPerSecondChanged();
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
    const int rate = m_maxFramesPerSecond > 0 ? qMin(m_framesPerSecond, m_maxFramesPerSecond) : m_framesPerSecond;
    const int interval = play ? qMax(1, 1000 / rate) : 0;
    if (interval != m_clockInterval) {
        leaveClock();
        if (play) {
            m_clockConnection = connect(joinClock(interval), &QTimer::timeout, this, &WAnimatedSVG::queueRender);
            m_clockInterval = interval;
        }
    }
    if (play == m_playing)
        return;
    m_playing = play;
    // The frame of the moment, not the one it was hidden at.
    if (play)
        update();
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
