#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QtTest>

#include "Listeners.h"

namespace {

// Records every event it receives, in order.
class Recorder : public QObject
{
public:
    QList<QEvent::Type> events;
    bool event(QEvent *event) override
    {
        events.append(event->type());
        return true;
    }
};

void send(QObject *target, QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        break;
    }
    case QEvent::Enter: {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(target, &event);
        break;
    }
    default: {
        QEvent event(type);
        QCoreApplication::sendEvent(target, &event);
        break;
    }
    }
}

} // namespace

class TestListeners : public QObject
{
    Q_OBJECT

private slots:
    void mouseStates_data()
    {
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("released");
        QTest::addColumn<bool>("exited");
        QTest::addColumn<int>("notifications");

        const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease;
        const int enter = QEvent::Enter, leave = QEvent::Leave, other = QEvent::KeyPress;
        QTest::newRow("press") << QList<int>{press} << true << false << false << 1;
        QTest::newRow("press, release") << QList<int>{press, release} << false << true << false << 2;
        QTest::newRow("press, leave") << QList<int>{press, leave} << false << false << true << 2;
        QTest::newRow("leave, press keeps exited") << QList<int>{leave, press} << true << false << true << 2;
        QTest::newRow("leave, enter") << QList<int>{leave, enter} << false << false << false << 2;
        QTest::newRow("other events ignored") << QList<int>{other, other} << false << false << false << 0;
    }

    void mouseStates()
    {
        QFETCH(QList<int>, events);
        QFETCH(bool, pressed);
        QFETCH(bool, released);
        QFETCH(bool, exited);
        QFETCH(int, notifications);

        Recorder watched;
        MouseListener listener;
        listener.listenTo(&watched);
        QSignalSpy spy(&listener, &MouseListener::isMousePressedChanged);
        for (int type : events)
            send(&watched, QEvent::Type(type));

        QCOMPARE(listener.isMousePressed(), pressed);
        QCOMPARE(listener.isMouseReleased(), released);
        QCOMPARE(listener.isMouseExited(), exited);
        QCOMPARE(spy.count(), notifications);
        // Nothing is consumed: the watched object saw every event.
        QCOMPARE(watched.events.size(), events.size());
    }

    void penReleaseAddsMouseReleaseFirst()
    {
        Recorder receiver;
        TabletListener listener;
        listener.listenTo(qApp);

        const auto *device = QPointingDevice::primaryPointingDevice();
        QTabletEvent press(QEvent::TabletPress, device, QPointF(3, 4), QPointF(3, 4), 0.5, 0, 0, 0, 0, 0,
                           Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::sendEvent(&receiver, &press);
        QCOMPARE(receiver.events, QList<QEvent::Type>{QEvent::TabletPress});

        QTabletEvent release(QEvent::TabletRelease, device, QPointF(3, 4), QPointF(3, 4), 0, 0, 0, 0, 0, 0,
                             Qt::NoModifier, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::sendEvent(&receiver, &release);
        QCOMPARE(receiver.events, (QList<QEvent::Type>{QEvent::TabletPress, QEvent::MouseButtonRelease,
                                                       QEvent::TabletRelease}));
    }

    void themeFollowsThePalette()
    {
        MacThemeListener listener;
        QSignalSpy spy(&listener, &MacThemeListener::themeChanged);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(18, 20, 25));
        QGuiApplication::setPalette(dark);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.last().first().toString(), QStringLiteral("dark"));
        QCOMPARE(listener.getTheme(), QStringLiteral("dark"));

        QPalette light;
        light.setColor(QPalette::Window, QColor(240, 240, 240));
        QGuiApplication::setPalette(light);
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(listener.getTheme(), QStringLiteral("light"));
    }
};

QTEST_MAIN(TestListeners)
#include "tst_listeners.moc"
