#include "Listeners.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPointingDevice>
#include <QTabletEvent>

// ---------------------------------------------------------------- theme

MacThemeListener::MacThemeListener(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QString MacThemeListener::getTheme() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QStringLiteral("light");
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? QStringLiteral("dark") : QStringLiteral("light");
}

bool MacThemeListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit themeChanged(getTheme());
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- tablet

TabletListener::TabletListener(QObject *parent) : QObject(parent) {}

void TabletListener::listenTo(QObject *object)
{
    if (object)
        object->installEventFilter(this);
}

bool TabletListener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::TabletRelease) {
        const auto *tablet = static_cast<QTabletEvent *>(event);
        QMouseEvent release(QEvent::MouseButtonRelease, tablet->position(), tablet->globalPosition(),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                            QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(watched, &release);
    }
    return QObject::eventFilter(watched, event);
}
