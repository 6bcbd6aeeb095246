/*
 * Drives WAnimatedSVG items from C++ and checks them in two ways: by the pixels they paint into an
 * image, and by what they report through isPlaying(), their signals and the repaint clock count.
 * The drawings are the loader resource, which is animated, and small squares written to a
 * temporary folder, which are still. The playing tests put items under a QQuickWindow's content
 * item and change visibility, parent, colour or source one step at a time. The clock count is
 * static and so shared by all items, which is why tests compare it with a value read at their
 * start.
 */
#include "WAnimatedSVG.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Two spellings of one resource. QFile opens the ":/" form but not the "qrc:" URL, so tests that
// read the file use the path and tests that act as a caller use the URL.
const QString kLoaderUrl = QStringLiteral("qrc:/BrisaUI/BrisaUI/icons/loader.svg");
const QString kLoaderPath = QStringLiteral(":/BrisaUI/BrisaUI/icons/loader.svg");

// A filled square in the colour placeholder, and one in a fixed colour.
const QByteArray kTokenSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"$color\"/></svg>";
// Has neither the placeholder nor an animation, so it also serves as the still drawing in the
// playing tests.
const QByteArray kFixedSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>";

// Calls paint() directly, so pixels can be checked without a window or a rendered frame. The image
// takes the item's size, so a test must call setSize() first; an item of zero size would give a
// null image.
QImage render(WAnimatedSVG &item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Clearing it makes an alpha of 0 mean that the item
    // painted nothing there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name, which then runs once per row.
class TestWAnimatedSVG : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with it. Tests that use the same file name
    // overwrite each other's file, so a name should stand for one content.
    QTemporaryDir m_dir;

    // Returns an empty path when the file cannot be opened. The QFile is closed, and its data
    // flushed, as the function returns, so the caller can load the path at once.
    QString writeSvg(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return path;
    }

private slots:
    // Guards what the other tests take for granted about the resource: the placeholder occurs
    // once, as a whole fill value, and the animation lasts 0.4 s, which the wait in
    // spinnerRepaintsOnTimer depends on.
    void loaderDrawingHoldsOneColorToken()
    {
        QFile file(kLoaderPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count(QStringLiteral("$color")), 1);
        QVERIFY(text.contains(QStringLiteral("fill=\"$color\"")));
        QVERIFY(text.contains(QStringLiteral("dur=\"0.4s\"")));
    }

    void sourceDropsQrcScheme()
    {
        WAnimatedSVG item;
        QSignalSpy spy(&item, &WAnimatedSVG::sourceChanged);
        item.setSource(kLoaderUrl);
        QCOMPARE(item.source(), kLoaderPath);
        QCOMPARE(spy.count(), 1);

        // The stored text differs from the URL, so the same URL counts as new.
        item.setSource(kLoaderUrl);
        QCOMPARE(spy.count(), 2);
        // The stored text itself does not.
        item.setSource(kLoaderPath);
        QCOMPARE(spy.count(), 2);
    }

    void colorIsSubstituted_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("hex") << QStringLiteral("#ff0000") << QColor(255, 0, 0);
        QTest::newRow("named") << QStringLiteral("blue") << QColor(0, 0, 255);
    }

    // The source is set before the colour, so the second render also shows that a colour arriving
    // later is applied to a drawing that is already loaded.
    void colorIsSubstituted()
    {
        QFETCH(QString, color);
        QFETCH(QColor, expected);

        WAnimatedSVG item;
        item.setSize(QSizeF(10, 10));
        item.setSource(writeSvg(QStringLiteral("token.svg"), kTokenSvg));
        // Without a colour a themed drawing draws nothing.
        QCOMPARE(render(item).pixelColor(5, 5).alpha(), 0);

        item.setColor(color);
        // The square covers the whole 10 by 10 image, so its middle pixel is clear of any edge
        // smoothing. Each channel may be off by 2: for "blue", red and green may be 0 to 2, and
        // blue and alpha 253 to 255.
        const QColor pixel = render(item).pixelColor(5, 5);
        QVERIFY2(qAbs(pixel.red() - expected.red()) <= 2 && qAbs(pixel.green() - expected.green()) <= 2
                     && qAbs(pixel.blue() - expected.blue()) <= 2 && qAbs(pixel.alpha() - expected.alpha()) <= 2,
                 qPrintable(pixel.name(QColor::HexArgb)));
    }

    void drawingWithoutTokenIgnoresColor()
    {
        WAnimatedSVG item;
        item.setSize(QSizeF(10, 10));
        item.setSource(writeSvg(QStringLiteral("fixed.svg"), kFixedSvg));
        QCOMPARE(render(item).pixelColor(5, 5), QColor(0, 255, 0));
        item.setColor(QStringLiteral("#ff0000"));
        QCOMPARE(render(item).pixelColor(5, 5), QColor(0, 255, 0));
    }

    void missingFileDrawsNothing()
    {
        WAnimatedSVG item;
        item.setSize(QSizeF(10, 10));
        // With the colour already set, an empty image can only come from the missing file, not
        // from an unfilled placeholder.
        item.setColor(QStringLiteral("#ff0000"));
        QSignalSpy spy(&item, &WAnimatedSVG::sourceChanged);
        item.setSource(m_dir.filePath(QStringLiteral("absent.svg")));
        // The change of source is announced even though nothing can be loaded from it.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(render(item).pixelColor(5, 5).alpha(), 0);
    }

    void sameColorEmitsNothing()
    {
        WAnimatedSVG item;
        QSignalSpy spy(&item, &WAnimatedSVG::colorChanged);
        item.setColor(QStringLiteral("#123456"));
        item.setColor(QStringLiteral("#123456"));
        QCOMPARE(spy.count(), 1);
    }

    void spinnerRepaintsOnTimer()
    {
        WAnimatedSVG item;
        item.setSize(QSizeF(16, 16));
        item.setSource(kLoaderUrl);
        item.setColor(QStringLiteral("#ff0000"));
        // The arc turns: two renders a fraction of a turn apart differ.
        const QImage first = render(item);
        // 100 ms is a quarter of the 0.4 s animation. A wait close to a multiple of 0.4 s could
        // land on the same phase and make both images equal.
        QTest::qWait(100);
        const QImage second = render(item);
        QVERIFY(first != second);
    }

    // The repaint timer runs only for an animated drawing shown in a window:
    // a repaint asked of a hidden item still has its window draw a frame.
    void playsOnlyWhileShownInAWindow_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("parentVisible");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("playing");
        // The one row that plays. Each row after it changes a single condition, so a failure
        // points at the condition that was ignored.
        QTest::newRow("shown") << true << true << true << "#ff0000" << true << true;
        QTest::newRow("hidden") << true << false << true << "#ff0000" << true << false;
        QTest::newRow("under a hidden parent") << true << true << false << "#ff0000" << true << false;
        QTest::newRow("outside a window") << false << true << true << "#ff0000" << true << false;
        QTest::newRow("themed drawing without its colour") << true << true << true << "" << true << false;
        QTest::newRow("still drawing") << true << true << true << "#ff0000" << false << false;
    }

    void playsOnlyWhileShownInAWindow()
    {
        QFETCH(bool, inWindow);
        QFETCH(bool, visible);
        QFETCH(bool, parentVisible);
        QFETCH(QString, color);
        QFETCH(bool, animated);
        QFETCH(bool, playing);

        // The window is never shown: playing depends on the item having a window and being visible
        // within its item tree. Window, parent and item are declared in this order so that they
        // are destroyed in reverse, child first.
        QQuickWindow window;
        QQuickItem parent(inWindow ? window.contentItem() : nullptr);
        parent.setVisible(parentVisible);
        WAnimatedSVG item(&parent);
        item.setSize(QSizeF(16, 16));
        item.setVisible(visible);
        item.setSource(animated ? kLoaderUrl : writeSvg(QStringLiteral("still.svg"), kFixedSvg));
        item.setColor(color);
        QCOMPARE(item.isPlaying(), playing);
    }

    // Hiding, showing and leaving the window start and stop the timer, each
    // change told once.
    void followsVisibilityAndWindow()
    {
        QQuickWindow window;
        QQuickItem parent(window.contentItem());
        WAnimatedSVG item(&parent);
        item.setSource(kLoaderUrl);
        item.setColor(QStringLiteral("#ff0000"));
        // Created after the spinner has started, so that first start is not counted.
        QSignalSpy spy(&item, &WAnimatedSVG::playingChanged);
        QVERIFY(item.isPlaying());

        parent.setVisible(false);
        QVERIFY(!item.isPlaying());
        // The item is already stopped by its parent, so hiding it changes nothing yet. It matters
        // on the next line, where showing the parent must not start an item that is itself hidden.
        item.setVisible(false);
        parent.setVisible(true);
        QVERIFY(!item.isPlaying());
        item.setVisible(true);
        QVERIFY(item.isPlaying());
        // One stop when the parent was hidden and one start when the item was shown; the two steps
        // between them emit nothing.
        QCOMPARE(spy.count(), 2);

        // A new colour makes a new drawing; the timer goes on.
        item.setColor(QStringLiteral("#0000ff"));
        QVERIFY(item.isPlaying());
        QCOMPARE(spy.count(), 2);

        // Taking the parent out of the window takes the item out too, though the item's own parent
        // stays the same. This stop and the start after it raise the count from 2 to 4.
        parent.setParentItem(nullptr);
        QVERIFY(!item.isPlaying());
        parent.setParentItem(window.contentItem());
        QVERIFY(item.isPlaying());
        QCOMPARE(spy.count(), 4);
    }

    // Spinners shown together repaint on one clock, so that their window
    // draws one frame per tick; the clock stops with the last of them.
    void spinnersShareOneClock()
    {
        // A baseline, so that clocks held by items outside this test do not matter.
        const int before = WAnimatedSVG::repaintClockCount();
        QQuickWindow window;
        // Declared after the window, so the spinners are destroyed before it, also when a failed
        // check returns early. The pointers let the test destroy them one at a time.
        std::vector<std::unique_ptr<WAnimatedSVG>> spinners;
        for (int i = 0; i < 3; ++i) {
            spinners.push_back(std::make_unique<WAnimatedSVG>(window.contentItem()));
            spinners.back()->setSource(kLoaderUrl);
            spinners.back()->setColor(QStringLiteral("#ff0000"));
            QVERIFY(spinners.back()->isPlaying());
        }
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before + 1);

        // Spinner 0 is hidden and spinner 2 destroyed, which leaves spinner 1 alone on the clock.
        spinners[0]->setVisible(false);
        spinners.pop_back();
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before + 1);
        QVERIFY(spinners[1]->isPlaying());
        spinners[1]->setVisible(false);
        // Two spinners still exist here, but neither plays: the clock belongs to playing items,
        // not to existing ones.
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before);
        spinners[0]->setVisible(true);
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before + 1);
        // Destroys spinner 0 while it is playing, so the destructor must give up the clock as
        // hiding does.
        spinners.clear();
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before);
    }

    // A cap below the drawing's rate slows its repaints (a clock of its
    // own); a cap above it, or none, leaves the drawing's rate.
    void repaintRateFollowsTheCap_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("interval");
        // Intervals are in milliseconds. A cap of 15 gives 1000 / 15 = 66 after truncation, longer
        // than the drawing's 33, so it wins; a cap of 60 gives 16, shorter than 33, so the
        // drawing's interval stays.
        QTest::newRow("none") << 0 << 33;
        QTest::newRow("below the drawing's rate") << 15 << 66;
        QTest::newRow("above it") << 60 << 33;
    }

    void repaintRateFollowsTheCap()
    {
        QFETCH(int, cap);
        QFETCH(int, interval);
        const int before = WAnimatedSVG::repaintClockCount();
        QQuickWindow window;
        WAnimatedSVG plain(window.contentItem());
        plain.setSource(kLoaderUrl);
        plain.setColor(QStringLiteral("#ff0000"));
        WAnimatedSVG capped(window.contentItem());
        capped.setSource(kLoaderUrl);
        capped.setColor(QStringLiteral("#ff0000"));
        QSignalSpy spy(&capped, &WAnimatedSVG::maxFramesPerSecondChanged);
        capped.setMaxFramesPerSecond(cap);
        // A cap of 0 is what the item starts with, so setting it is no change and emits nothing.
        QCOMPARE(spy.count(), cap == 0 ? 0 : 1);
        QVERIFY(capped.isPlaying());
        QCOMPARE(capped.repaintInterval(), interval);
        // Items share a clock only when their intervals are equal: at 33 ms both use one, while at
        // 66 ms the capped item needs a second.
        QCOMPARE(WAnimatedSVG::repaintClockCount(), before + (interval == plain.repaintInterval() ? 1 : 2));
    }

    // Hidden by its parent or itself, the spinner stops; a still drawing
    // never starts the timer.
    void repaintTimerFollowsVisibility()
    {
        QQuickWindow window;
        QQuickItem parent(window.contentItem());
        WAnimatedSVG item(&parent);
        // Hidden before it has a drawing, so loading and colouring must not start the timer; only
        // the later setVisible(true) may.
        item.setVisible(false);
        item.setSource(kLoaderUrl);
        item.setColor(QStringLiteral("#ff0000"));
        QVERIFY(!item.isPlaying());
        item.setVisible(true);
        QVERIFY(item.isPlaying());
        parent.setVisible(false);
        QVERIFY(!item.isPlaying());
        parent.setVisible(true);
        QVERIFY(item.isPlaying());

        WAnimatedSVG still(window.contentItem());
        still.setSource(writeSvg(QStringLiteral("still.svg"), kFixedSvg));
        // Rules out visibility as the reason why the still drawing does not play.
        QVERIFY(still.isVisible());
        QVERIFY(!still.isPlaying());
    }
};

// Creates a GUI application object, which QQuickWindow needs.
QTEST_MAIN(TestWAnimatedSVG)
#include "tst_wanimatedsvg.moc"
