// A frameless window under a real window manager: dragging its header moves
// it, a double click on the header maximises it and another restores it.
//
// The test starts an X server of its own (Xvfb), so that windows of other
// tests running at the same time cannot come between the pointer and ours,
// then openbox on it, and moves the pointer with xdotool, so the events come
// from the X server like a user's. Screenshots of the whole screen before
// and after go to VORNE_SCREENS_DIR.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "QWKQuick.h"
#include "WindowAgent.h"

Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

using QWK::WindowAgent;

class TestFramelessDrag : public QObject
{
    Q_OBJECT

private:
    QProcess m_windowManager;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    static bool xdotool(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), args);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(VORNE_SCREENS_DIR));
        const QString path = QStringLiteral(VORNE_SCREENS_DIR "/") + name;
        QVERIFY(m_window->screen()->grabWindow(0).save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    // A point of the header that belongs to no interactive item, in screen
    // coordinates: between the centre slot and the window buttons.
    // Holds the button down at `end` until `arrived` holds (5 s at most),
    // then releases it. The window manager takes the pointer only once it
    // has handled the window's request to resize; on a busy machine that
    // comes after the pointer's motions, so it is given fresh ones. (A move
    // reports the window's new place only once the button is up.)
    template <typename Arrived> static bool releaseWhen(QPoint end, Arrived arrived)
    {
        QDeadlineTimer deadline(5000);
        for (int nudge = 1; !arrived() && !deadline.hasExpired(); nudge = -nudge) {
            if (!xdotool({"mousemove", QString::number(end.x() + nudge), QString::number(end.y())})
                || !xdotool({"mousemove", QString::number(end.x()), QString::number(end.y())}))
                return false;
            QTest::qWait(100);
        }
        return xdotool({"mouseup", "1"});
    }

    QPoint captionPoint() const
    {
        return m_window->mapToGlobal(QPoint(m_window->width() / 2 + 40, 24));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (Xvfb)");
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs openbox and xdotool (scripts/install-deps.sh)");

        // Without a configuration of its own openbox uses its defaults.
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager.waitForStarted());
        QTest::qWait(1500);

        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QWK::registerTypes(m_engine.get());
        m_engine->addImportPath(QStringLiteral(":/BrisaUI"));
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(VORNE_TEST_SOURCE_DIR "/FramelessWindow.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QMetaObject::invokeMethod(m_window, "register"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QTest::qWait(500);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            if (!m_windowManager.waitForFinished(5000))
                m_windowManager.kill();
        }
    }

    void dragMoves()
    {
        QCOMPARE(m_window->visibility(), QWindow::Windowed);
        const QPoint before = m_window->position();
        screenshot(QStringLiteral("frameless-1-before.png"));

        const QPoint start = captionPoint();
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(start.x()), QString::number(start.y())}));
        QTest::qWait(100);
        QVERIFY(xdotool({"mousedown", "1"}));
        const QPoint travel(200, 120);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = start + travel * i / steps;
            QVERIFY(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
            QTest::qWait(20);
        }
        QVERIFY(xdotool({"mouseup", "1"}));
        const auto followed = [&] { return (m_window->position() - before - travel).manhattanLength() <= 20; };

        // The window follows the pointer; the window manager may hold back
        // the first pixels of the motion.
        QTRY_VERIFY2_WITH_TIMEOUT(followed(),
                                  qPrintable(QStringLiteral("moved by (%1, %2), not (%3, %4)")
                                                 .arg(m_window->position().x() - before.x())
                                                 .arg(m_window->position().y() - before.y())
                                                 .arg(travel.x())
                                                 .arg(travel.y())),
                                  5000);
        QCOMPARE(m_window->size(), QSize(640, 400));
        QCOMPARE(m_window->visibility(), QWindow::Windowed);
        screenshot(QStringLiteral("frameless-2-after-drag.png"));
    }

    // A press at the bottom-right corner of the normal window resizes it
    // from that corner; the top-left corner stays.
    void cornerResizes()
    {
        const QRect before = m_window->geometry();
        const QPoint start = m_window->mapToGlobal(QPoint(before.width() - 2, before.height() - 2));
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(start.x()), QString::number(start.y())}));
        QTest::qWait(100);
        QVERIFY(xdotool({"mousedown", "1"}));
        const QPoint travel(100, 60);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = start + travel * i / steps;
            QVERIFY(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
            QTest::qWait(20);
        }
        const QSize grown = before.size() + QSize(travel.x(), travel.y());
        const auto resized = [&] {
            return qAbs(m_window->width() - grown.width()) + qAbs(m_window->height() - grown.height()) <= 20;
        };
        QVERIFY(releaseWhen(start + travel, resized));
        QTRY_VERIFY2_WITH_TIMEOUT(resized(),
                                  qPrintable(QStringLiteral("%1 x %2, not %3 x %4")
                                                 .arg(m_window->width())
                                                 .arg(m_window->height())
                                                 .arg(grown.width())
                                                 .arg(grown.height())),
                                  5000);
        QCOMPARE(m_window->position(), before.topLeft());
        QCOMPARE(m_window->visibility(), QWindow::Windowed);
    }

    void doubleClickMaximizes()
    {
        const QSize normalSize = m_window->size();
        const QRect available = m_window->screen()->availableGeometry();
        const QPoint at = captionPoint();
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
        QTest::qWait(300);
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->visibility(), QWindow::Maximized, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), available, 5000);
        auto *buttons = m_window->property("buttons").value<QQuickItem *>();
        auto *maximize = buttons->property("maximizeButton").value<QQuickItem *>();
        auto *glyph = maximize->property("glyphLabel").value<QObject *>();
        QCOMPARE(glyph->property("text").toString(), QStringLiteral("\uE923"));
        QTest::qWait(300);
        screenshot(QStringLiteral("frameless-3-after-double-click.png"));

        // A second double click on the header restores the window.
        const QPoint again = captionPoint();
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(again.x()), QString::number(again.y())}));
        QTest::qWait(600);
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->visibility(), QWindow::Windowed, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), normalSize, 5000);
    }
};

// An X server of the test's own on the first free display from :90 on.
// Returns the display's name, or nothing when no server could be started.
static QString startXServer(QProcess &server)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return {};
    for (int number = 90; number < 190; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!server.waitForStarted())
            return {};
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        for (int wait = 0; wait < 100 && server.state() == QProcess::Running; ++wait) {
            if (QFile::exists(socket))
                return display;
            QThread::msleep(50);
        }
        // Taken meanwhile by another server: try the next one.
        server.kill();
        server.waitForFinished();
    }
    return {};
}

int main(int argc, char *argv[])
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString display = startXServer(server);
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        TestFramelessDrag test;
        QTEST_SET_MAIN_SOURCE_PATH
        rc = QTest::qExec(&test, argc, argv);
    }
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    }
    return rc;
}

#include "tst_framelessdrag.moc"
