/*
 * Drives QImageView and TSelectionPreview through Qt's software renderer and compares window
 * grabs, painted images and composed masks with values that can be worked out by hand. The
 * QImageView tests hand over pixels in a map under "image" and wait for its signals or compare
 * with the static toDisplayImage(). An overlay without a window is painted straight away with
 * paint(); one inside a window composes in the background, so those tests wait until isComposing()
 * is false before they read composedMask(). Helpers in the unnamed namespace build masks and
 * strokes and count differing pixels, and the _data slots supply the rows for the test of the same
 * name.
 */
#include "Fixtures.h"

#include "ImageData.h"
#include "QImageView.h"
#include "TImageIO.h"
#include "TMathUtils.h"
#include "TSelectionPreview.h"

#include <QPainter>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// of its own: it fills the table that its namesake is then run with, once per row.
class TestImageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsOneImagePixelPerDevicePixel();
    void keepsLastImageWhileGenerating();
    void linearDataGetsToneCurve();
    void convertsOffTheCallersThreadAndShowsOnlyTheNewest();
    void conversionMatchesWholeImageArithmetic_data();
    void conversionMatchesWholeImageArithmetic();
    void selectionFollowsCropRotationAndStrokes();
    void registeredForQml();
    void selectionRetintsWhenTheColourChanges();
    void selectionIsTintedOffTheCallersThread();
    void selectionTextureFollowsTheView_data();
    void selectionTextureFollowsTheView();
    void growingStrokeMatchesOneDrawnWhole_data();
    void growingStrokeMatchesOneDrawnWhole();
    void finishedStrokeShowsUntilComposed();
    void hoveredSuperpixelIsOutlined_data();
    void hoveredSuperpixelIsOutlined();
    void featheringSoftensTheEdge_data();
    void featheringSoftensTheEdge();
    void sameMaskIsNotComposedAgain_data();
    void sameMaskIsNotComposedAgain();
};

// Qt accepts a choice of graphics API only before the first window exists, and Qt Test calls this
// slot ahead of every test. The software renderer needs no graphics hardware, so grabWindow()
// works without any.
void TestImageView::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The spy is set up before the image is handed over, and the window is shown only after the size
// check, so pixmap() has to answer before anything was rendered.
void TestImageView::drawsOneImagePixelPerDevicePixel()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(100, 100);
    QImageView view(window.contentItem());
    view.setDevicePixelRatio(2.0);
    QSignalSpy updated(&view, &QImageView::updatedChanged);
    view.setImageData({{"image", ImageData(Fixtures::pattern(40, 30, 3, CV_8U)).toVariant()}});
    QCOMPARE(view.pixmap().size(), QSize(40, 30));
    window.show();
    QVERIFY(updated.wait(5000));

    const QImage shot = window.grabWindow();
    auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    // 40 × 30 image pixels at a ratio of 2 cover 20 × 15 logical pixels.
    QVERIFY(at(2, 2).red() > 2 * at(2, 2).green());    // red quadrant
    // The samples lie 2 or 3 logical pixels inside the corners of the 20 × 15 area. Asking only
    // that one channel is at least twice another keeps the check independent of the exact shades
    // of the pattern.
    QVERIFY(at(17, 2).green() > 2 * at(17, 2).red());  // green quadrant
    QVERIFY(at(2, 12).blue() > 2 * at(2, 12).red());   // blue quadrant
    QVERIFY(at(17, 12).red() > 100 && at(17, 12).blue() > 100);
    // x = 25 lies right of the 20 logical pixels the image covers, and y = 20 in the next check
    // lies below its 15. Without the ratio of 2 the image would reach both points.
    QCOMPARE(at(25, 5), QColor(Qt::black));            // beyond the image
    QCOMPARE(at(5, 20), QColor(Qt::black));
}

// The same empty map is given twice and only the flag differs: with it set the 8 × 6 image stays,
// with it cleared the next empty map removes the image.
void TestImageView::keepsLastImageWhileGenerating()
{
    QImageView view;
    view.setImageData({{"image", ImageData(Fixtures::pattern(8, 6, 3, CV_8U)).toVariant()}});
    view.setDontHideWhileGenerating(true);
    view.setImageData({});
    QCOMPARE(view.pixmap().size(), QSize(8, 6));
    view.setDontHideWhileGenerating(false);
    view.setImageData({});
    QVERIFY(view.pixmap().isNull());
}

void TestImageView::linearDataGetsToneCurve()
{
    cv::Mat mid(2, 2, CV_16UC3, cv::Scalar(11796, 11796, 11796)); // 18 % grey, linear
    const QImage shown = QImageView::toDisplayImage(ImageData(mid).withRawLinear(true).toVariant());
    QVERIFY(std::abs(QColor(shown.pixel(0, 0)).red() - 118) <= 1); // sRGB value of 18 % grey
    // Without the linear flag the value is only scaled: 11796 / 257 = 45.9, which rounds to 46.
    const QImage plain = QImageView::toDisplayImage(ImageData(mid).toVariant());
    QCOMPARE(QColor(plain.pixel(0, 0)).red(), 46);
}

// Conversions must not block setImageData(), and a newer image must replace those still under way.
// The first count is taken before the event loop runs again, so a signal seen there would mean the
// work was done inside the call.
void TestImageView::convertsOffTheCallersThreadAndShowsOnlyTheNewest()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(64, 64);
    QImageView view(window.contentItem());
    QSignalSpy changed(&view, &QImageView::pixmapChanged);
    QSignalSpy updated(&view, &QImageView::updatedChanged);
    // Three linear 16-bit images in a row, each a flat grey of its own.
    QVariant last;
    // The large size makes each conversion take a while, so the next image arrives before the
    // previous one is done. Each has its own level, so the comparison below can tell which one was
    // shown.
    for (const int level : {9000, 30000, 52000}) {
        cv::Mat grey(1200, 1600, CV_16UC3, cv::Scalar::all(level));
        last = ImageData(grey).withRawLinear(true).toVariant();
        view.setImageData({{"image", last}});
    }
    // Nothing was converted on this thread.
    QCOMPARE(changed.count(), 0);
    window.show();
    QVERIFY(updated.wait(5000));
    // Only the newest image arrived; the older conversions never do.
    QTest::qWait(300);
    // The 300 ms give a superseded conversion time to turn up; a second signal here would mean
    // that an outdated image had been shown.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updated.count(), 1);
    const QImage expected = QImageView::toDisplayImage(last);
    QCOMPARE(view.pixmap(), expected);
    QCOMPARE(QColor(window.grabWindow().pixel(10, 10)).red(), QColor(expected.pixel(0, 0)).red());

    // An empty result while generating keeps the image in conversion.
    view.setDontHideWhileGenerating(true);
    cv::Mat dark(40, 40, CV_8UC3, cv::Scalar(20, 40, 60));
    view.setImageData({{"image", ImageData(dark).toVariant()}});
    view.setImageData({});
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(view.pixmap().size(), QSize(40, 40));
    // Plain 8-bit data is neither scaled nor given a curve, so the colour comes back exactly, in
    // the order red, green, blue.
    QCOMPARE(QColor(view.pixmap().pixel(3, 3)), QColor(20, 40, 60));
    // Set directly, a pixmap supersedes the conversion under way.
    view.setImageData({{"image", last}});
    QImage red(5, 5, QImage::Format_RGB888);
    red.fill(Qt::red);
    view.setPixmap(red);
    // If the conversion under way were still applied, the 5 × 5 red image would be replaced by the
    // 1600 × 1200 grey one within this wait.
    QTest::qWait(300);
    QCOMPARE(view.pixmap(), red);
}

void TestImageView::conversionMatchesWholeImageArithmetic_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("linear");
    QTest::addColumn<int>("channels");
    for (const int depth : {CV_8U, CV_16U, CV_32F})
        for (const bool linear : {false, true})
            for (const int channels : {1, 3, 4})
                QTest::addRow("depth%d-%s-%dch", depth, linear ? "linear" : "plain", channels) << depth << linear << channels;
}

// The expected bytes come from simple arithmetic over the whole image, so a converter that splits
// the work into bands must give the same bytes at each band border. The comparison allows no
// tolerance.
void TestImageView::conversionMatchesWholeImageArithmetic()
{
    QFETCH(int, depth);
    QFETCH(bool, linear);
    QFETCH(int, channels);
    // Rows in several bands, a part of a larger image (rows not contiguous),
    // values beyond the range of the type for floats.
    cv::Mat whole(300, 97, CV_MAKETYPE(depth, channels));
    // A fixed seed gives the same pixels on each run, so a failing row can be reproduced.
    cv::RNG rng(5);
    // For floats the range goes past 0 and 1 on both sides to exercise clamping. For integers the
    // upper bound is exclusive, so 256 and 65536 let the largest value of the type occur.
    if (depth == CV_32F)
        rng.fill(whole, cv::RNG::UNIFORM, -0.2, 1.2);
    else
        rng.fill(whole, cv::RNG::UNIFORM, 0, depth == CV_8U ? 256 : 65536);
    // The cut shares memory with the larger image: its rows hold 90 pixels but start 97 pixels
    // apart, so code that treats the data as one block reads the wrong columns.
    const cv::Mat src = whole(cv::Rect(3, 7, 90, 141));
    const double scale8 = depth == CV_8U ? 1.0 : depth == CV_16U ? 1.0 / 257.0 : 255.0;
    const double scale16 = depth == CV_8U ? 257.0 : depth == CV_16U ? 1.0 : 65535.0;
    cv::Mat expected;
    if (!linear) {
        // convertTo rounds and saturates in one step: a float of 1.2 becomes 306 and is stored as
        // 255, and −0.2 becomes 0.
        src.convertTo(expected, CV_8U, scale8);
    } else {
        // Linear data is first rounded to 16 bits and only then sent through the curve. The order
        // matters, because applying the curve to the unrounded value could change the last bit of
        // a result.
        cv::Mat sixteen;
        src.convertTo(sixteen, CV_16U, scale16);
        expected.create(src.size(), CV_MAKETYPE(CV_8U, channels));
        for (int y = 0; y < src.rows; ++y)
            for (int i = 0; i < src.cols * channels; ++i) {
                // Traced for an 8-bit 128: it becomes 128 × 257 = 32896, so v is 0.502, s is 0.737
                // and the stored byte is 188.
                const double v = sixteen.ptr<uint16_t>(y)[i] / 65535.0;
                const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
                expected.ptr<uchar>(y)[i] = uchar(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
            }
    }
    const QImage shown = QImageView::toDisplayImage(ImageData(src).withRawLinear(linear).toVariant());
    QCOMPARE(shown.size(), QSize(src.cols, src.rows));
    QCOMPARE(shown.format(), channels == 1 ? QImage::Format_Grayscale8
                             : channels == 3 ? QImage::Format_RGB888
                                             : QImage::Format_RGBA8888);
    // Rows are compared one at a time because a QImage may pad its scan lines, for instance from
    // 270 to 272 bytes for 90 RGB pixels.
    for (int y = 0; y < src.rows; ++y)
        QVERIFY2(std::memcmp(shown.constScanLine(y), expected.ptr(y), size_t(src.cols * channels)) == 0,
                 qPrintable(QString("row %1").arg(y)));
}

// Item coordinates are half the mask coordinates: x = 20 on screen reads mask column 40, which is
// selected, and x = 80 reads column 160, which is not. Each change of the view is undone before
// the next, so the steps do not mix.
void TestImageView::selectionFollowsCropRotationAndStrokes()
{
    // A 200 × 200 mask whose left half is selected, drawn on a 100 × 100 item.
    cv::Mat mask(200, 200, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(0, 0, 100, 200)).setTo(255);
    TSelectionPreview overlay;
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(200, 200));
    overlay.setMaskColor(Qt::red);
    overlay.setMaskTextures({{"mask", ImageData(mask).toVariant()}});

    // The target starts fully transparent, so an alpha of 0 afterwards means that the overlay drew
    // nothing at that pixel.
    auto render = [&] {
        QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        overlay.paint(&p);
        return img;
    };
    auto selected = [](const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) > 200; };
    auto clear = [](const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)) == 0; };

    QImage img = render();
    QVERIFY(selected(img, 20, 50));
    QVERIFY(clear(img, 80, 50));

    // Half a turn: the selected half is now on the right.
    overlay.setMaskRotation(M_PI);
    img = render();
    QVERIFY(clear(img, 20, 50));
    QVERIFY(selected(img, 80, 50));
    overlay.setMaskRotation(0);

    // Cropped to the right half of the image: nothing selected on screen.
    overlay.setCropRect(QRectF(0.5, 0, 0.5, 1));
    img = render();
    // The crop is given in fractions of the image. Screen column 10 now shows 0.5 + 0.1 × 0.5 =
    // 0.55 of the width and column 90 shows 0.95, both in the unselected half.
    QVERIFY(clear(img, 10, 50) && clear(img, 90, 50));
    overlay.setCropRect(QRectF(0, 0, 1, 1));

    // A removing stroke clears the mask under it, an adding one paints.
    QVERIFY(TMathUtils::mapBrushSize(50, QSize(200, 200)) >= 4);
    // Stroke points are in image pixels: (40, 100) lands at (20, 50) on screen, and the segment
    // from 160 to 170 covers screen columns 80 to 85, so the sample at 82 lies on it.
    overlay.setStrokes({QVariantMap{{"mode", "basic-sub"}, {"brushSize", 50}, {"points", QVariantList{QVariantList{40, 100}}}},
                        QVariantMap{{"mode", "basic-add"}, {"brushSize", 50}, {"points", QVariantList{QVariantList{160, 100}, QVariantList{170, 100}}}}});
    img = render();
    QVERIFY(clear(img, 20, 50));
    QVERIFY(selected(img, 5, 5));
    QVERIFY(selected(img, 82, 50));
    QVERIFY(clear(img, 95, 95));
}

void TestImageView::registeredForQml()
{
    TImageIO::registerTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport TImageIO 1.0\nItem { property var reader: TImageReader {}\n"
                      " property var writer: TImageWriter {}\n property var thumbs: TThumbnailWriter {}\n"
                      " QImageView { name: \"Original Image\"; devicePixelRatio: 2 }\n"
                      " TSelectionPreview { rotation: 0.5; maskColor: \"red\" } }",
                      QUrl());
    // create() returns null when the QML does not load, and the component then holds the reason.
    // Declared after the engine and the component, the pointer deletes the object before either of
    // them goes.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(root->property("writer").value<QObject *>()->property("canWrite").toBool());
}

namespace {

// A square mask whose left half is selected.
QVariant leftHalfMask(int side)
{
    cv::Mat mask(side, side, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(0, 0, side / 2, side)).setTo(255);
    return ImageData(mask).toVariant();
}

// Returns what paint() draws at this moment, at the item's own size, so setSize() has to come
// first. For an overlay in a window, content already moved into the composed texture is not in
// this image.
QImage paintDetached(TSelectionPreview &overlay)
{
    QImage img(overlay.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    overlay.paint(&p);
    return img;
}

QVariantMap lineStroke(const QString &id, const QString &mode, const QList<QPointF> &points, double brush = 20)
{
    QVariantList list;
    // The inner list is wrapped in a QVariant so that it is appended as one element; appending a
    // QVariantList directly would add its two numbers one by one.
    for (const QPointF &pt : points)
        list.append(QVariant(QVariantList {pt.x(), pt.y()}));
    return {{"id", id}, {"mode", mode}, {"brushSize", brush}, {"points", list}};
}

// Compares alpha and red only, which suits callers that tint in red. The loops follow the size of
// the first image, so the second must be at least as large; a difference equal to the tolerance
// still counts as the same.
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qAlpha(p) - qAlpha(q)) > tolerance || std::abs(qRed(p) - qRed(q)) > tolerance)
                ++n;
        }
    return n;
}

} // namespace

void TestImageView::selectionRetintsWhenTheColourChanges()
{
    // A new colour shows on the mask already given, without a new mask.
    TSelectionPreview overlay;
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(200, 200));
    overlay.setMaskColor(Qt::red);
    overlay.setMaskTextures({{"mask", leftHalfMask(200)}});
    QColor shown = QColor::fromRgba(paintDetached(overlay).pixel(20, 50));
    QVERIFY(shown.red() > 200 && shown.blue() < 50);
    overlay.setMaskColor(Qt::blue);
    shown = QColor::fromRgba(paintDetached(overlay).pixel(20, 50));
    QVERIFY2(shown.blue() > 200 && shown.red() < 50, qPrintable(shown.name(QColor::HexArgb)));
    // The unselected half must stay transparent whatever the colour; the tint applies to selected
    // pixels only.
    QCOMPARE(qAlpha(paintDetached(overlay).pixel(80, 50)), 0);
}

void TestImageView::selectionIsTintedOffTheCallersThread()
{
    QQuickWindow window;
    window.resize(100, 100);
    TSelectionPreview overlay(window.contentItem());
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(200, 200));
    overlay.setMaskColor(Qt::red);
    overlay.setMaskTextures({{"mask", leftHalfMask(200)}});
    // The call returns before the tint exists; the worker hands it over.
    QVERIFY(overlay.isComposing());
    QVERIFY(overlay.composedMask().isNull());
    QTRY_VERIFY(!overlay.isComposing());
    QImage composed = overlay.composedMask();
    QCOMPARE(composed.size(), QSize(200, 200));
    QCOMPARE(QColor::fromRgba(composed.pixel(10, 10)), QColor(Qt::red));
    QCOMPARE(qAlpha(composed.pixel(150, 10)), 0);

    // Changes while a tint runs end in one image holding all of them.
    overlay.setMaskColor(Qt::green);
    overlay.setStrokes({lineStroke("a", "basic-add", {{150, 100}}, 30)});
    overlay.setMaskColor(Qt::blue);
    QTRY_VERIFY(!overlay.isComposing());
    composed = overlay.composedMask();
    QCOMPARE(QColor::fromRgba(composed.pixel(10, 10)), QColor(Qt::blue));
    // Column 150 lies in the half the mask leaves out, so this pixel can only come from the
    // stroke. Its blue shows that the stroke and the last of the colours ended in the same image.
    QCOMPARE(QColor::fromRgba(composed.pixel(150, 100)), QColor(Qt::blue));
    QCOMPARE(overlay.composedStrokes().size(), 1);

    // A large mask is composed at most 4096 pixels a side.
    overlay.setImageSize(QSize(9000, 3000));
    QTRY_VERIFY(!overlay.isComposing());
    // The longer side is cut to 4096 and the other follows: 3000 × 4096 / 9000 = 1365.3, giving
    // 1365.
    QCOMPARE(overlay.composedMask().size(), QSize(4096, 1365));
}

// The test samples window columns 15 and 85, which show the image fractions start + 0.15 × width
// and start + 0.85 × width of the visible part. For the left quarter that is 0.04 and 0.21, both
// selected; for the right half it is 0.575 and 0.925, both unselected.
void TestImageView::selectionTextureFollowsTheView_data()
{
    QTest::addColumn<QRectF>("roi");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("leftSelected");
    QTest::addColumn<bool>("rightSelected");
    QTest::newRow("whole image") << QRectF(0, 0, 1, 1) << QRectF(0, 0, 1, 1) << 0.0 << true << false;
    QTest::newRow("half a turn") << QRectF(0, 0, 1, 1) << QRectF(0, 0, 1, 1) << M_PI << false << true;
    QTest::newRow("zoomed on the left quarter") << QRectF(0, 0, 0.25, 1) << QRectF(0, 0, 1, 1) << 0.0 << true << true;
    QTest::newRow("panned to the right half") << QRectF(0.5, 0, 0.5, 1) << QRectF(0, 0, 1, 1) << 0.0 << false << false;
    QTest::newRow("cropped to the left half") << QRectF(0, 0, 1, 1) << QRectF(0, 0, 0.5, 1) << 0.0 << true << true;
}

void TestImageView::selectionTextureFollowsTheView()
{
    QFETCH(QRectF, roi);
    QFETCH(QRectF, crop);
    QFETCH(double, rotation);
    QFETCH(bool, leftSelected);
    QFETCH(bool, rightSelected);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(100, 100);
    TSelectionPreview overlay(window.contentItem());
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(200, 200));
    overlay.setMaskColor(Qt::red);
    overlay.setMaskTextures({{"mask", leftHalfMask(200)}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!overlay.isComposing());
    // Moving the view only moves the texture: nothing is composed again.
    overlay.setRoi(roi);
    overlay.setCropRect(crop);
    overlay.setMaskRotation(rotation);
    // Read right after the three setters, with no event handled in between, so a composition
    // started by one of them would still be seen as running.
    QVERIFY(!overlay.isComposing());
    const QImage shot = window.grabWindow();
    auto red = [&](int x, int y) { return QColor(shot.pixel(x, y)).red() > 200; };
    QCOMPARE(red(15, 50), leftSelected);
    QCOMPARE(red(85, 50), rightSelected);
}

void TestImageView::growingStrokeMatchesOneDrawnWhole_data()
{
    QTest::addColumn<QRectF>("roiWhileGrowing");
    QTest::addColumn<QString>("idOfTheRest");
    QTest::newRow("grown in place") << QRectF(0, 0, 1, 1) << "s";
    // The fourth point is painted while only the middle of the image is in view, then the view
    // goes back. Parts painted under the other view must not stay behind at the wrong place or
    // scale.
    QTest::newRow("view panned halfway") << QRectF(0.1, 0.1, 0.8, 0.8) << "s";
    QTest::newRow("another stroke with the same points") << QRectF(0, 0, 1, 1) << "t";
}

void TestImageView::growingStrokeMatchesOneDrawnWhole()
{
    QFETCH(QRectF, roiWhileGrowing);
    QFETCH(QString, idOfTheRest);
    const QList<QPointF> points {{20, 30}, {60, 40}, {100, 90}, {140, 100}, {170, 160}, {60, 170}};
    QQuickWindow window;
    window.resize(200, 200);
    auto setUp = [&](TSelectionPreview &o) {
        o.setSize(QSizeF(200, 200));
        o.setImageSize(QSize(200, 200));
        o.setMaskColor(Qt::red);
    };
    TSelectionPreview growing(window.contentItem());
    setUp(growing);
    // The paint inside the loop matters: without it the shorter strokes would never be drawn, and
    // nothing would be left of the growing that the test is about.
    for (int n = 1; n <= 3; ++n) {
        growing.setCurrentStroke(lineStroke("s", "basic-add", points.mid(0, n)));
        paintDetached(growing);
    }
    growing.setRoi(roiWhileGrowing);
    growing.setCurrentStroke(lineStroke("s", "basic-add", points.mid(0, 4)));
    paintDetached(growing);
    growing.setRoi(QRectF(0, 0, 1, 1));
    growing.setCurrentStroke(lineStroke(idOfTheRest, "basic-add", points));
    const QImage grown = paintDetached(growing);

    TSelectionPreview whole(window.contentItem());
    setUp(whole);
    whole.setCurrentStroke(lineStroke(idOfTheRest, "basic-add", points));
    const QImage drawn = paintDetached(whole);
    // Guards the comparison below, since two empty images would match as well: the reference must
    // be opaque on two of its points and empty in a far corner.
    QVERIFY(qAlpha(drawn.pixel(170, 160)) == 255 && qAlpha(drawn.pixel(60, 40)) == 255);
    QVERIFY(qAlpha(drawn.pixel(190, 10)) == 0);
    // Joins of segments drawn one by one may differ at a few edge pixels.
    const int differing = differingPixels(grown, drawn, 40);
    // The images hold 200 × 200 = 40000 pixels, so fewer than 40 differing ones is below 0.1 %.
    QVERIFY2(differing < 40, qPrintable(QString::number(differing)));
}

// Follows one stroke from painted to composed. The first wait ends any composition caused by the
// setup, so the one seen afterwards belongs to the stroke.
void TestImageView::finishedStrokeShowsUntilComposed()
{
    QQuickWindow window;
    window.resize(100, 100);
    TSelectionPreview overlay(window.contentItem());
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(100, 100));
    overlay.setMaskColor(Qt::red);
    QTRY_VERIFY(!overlay.isComposing());
    overlay.setStrokes({lineStroke("a", "basic-add", {{70, 70}}, 20)});
    // Painted content until the composed texture holds it, then only there.
    QVERIFY(overlay.isComposing());
    QVERIFY(qAlpha(paintDetached(overlay).pixel(70, 70)) > 200);
    QTRY_VERIFY(!overlay.isComposing());
    // Once the texture holds the stroke, painting it as well would draw it twice.
    QCOMPARE(qAlpha(paintDetached(overlay).pixel(70, 70)), 0);
    QVERIFY(qAlpha(overlay.composedMask().pixel(70, 70)) > 200);
}

void TestImageView::hoveredSuperpixelIsOutlined_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRectF>("bounds"); // in image pixels
    // Labels on a 4 x 4 grid of a 100 x 100 image, numbered row by row.
    QTest::newRow("first") << 0 << QRectF(0, 0, 25, 25);
    QTest::newRow("inner") << 5 << QRectF(25, 25, 25, 25);
    QTest::newRow("last") << 15 << QRectF(75, 75, 25, 25);
    QTest::newRow("no such label") << 99 << QRectF();
    QTest::newRow("none hovered") << -1 << QRectF();
}

void TestImageView::hoveredSuperpixelIsOutlined()
{
    QFETCH(int, index);
    QFETCH(QRectF, bounds);
    // The label image is a reduced copy: 8 x 8 for a 100 x 100 image.
    cv::Mat labels(8, 8, CV_32F);
    // Each label covers 2 × 2 label pixels, and one label pixel stands for 12.5 image pixels.
    // Label 5 sits at x = 2..3 and y = 2..3, which gives the bounds 25 to 50.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            labels.at<float>(y, x) = float((y / 2) * 4 + x / 2);
    const QVariant label = ImageData(labels).toVariant();
    const QPainterPath path = TSelectionPreview::labelOutline(label, index, QSize(100, 100));
    if (bounds.isNull()) {
        QVERIFY(path.isEmpty());
    } else {
        const QRectF r = path.boundingRect();
        // The tolerance of 7 is a little more than half a label pixel (6.25), which leaves an
        // outline room to be smoothed or to run through pixel centres.
        QVERIFY2(std::abs(r.left() - bounds.left()) < 7 && std::abs(r.right() - bounds.right()) < 7
                     && std::abs(r.top() - bounds.top()) < 7 && std::abs(r.bottom() - bounds.bottom()) < 7,
                 qPrintable(QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    TSelectionPreview overlay;
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(100, 100));
    overlay.setSuperpixels(label);
    overlay.setHoveredIndex(index);
    const QImage img = paintDetached(overlay);
    int outlined = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (qAlpha(img.pixel(x, y)) > 100) {
                ++outlined;
                QVERIFY2(bounds.adjusted(-8, -8, 8, 8).contains(QPointF(x, y)), qPrintable(QString("%1,%2").arg(x).arg(y)));
            }
    // For a row without bounds this count decides: not a single outlined pixel may be drawn.
    QCOMPARE(outlined > 0, !bounds.isNull());
}

void TestImageView::featheringSoftensTheEdge_data()
{
    QTest::addColumn<double>("feathering");
    QTest::addColumn<int>("minEdge");
    QTest::addColumn<int>("maxEdge");
    QTest::addColumn<int>("deepInside");
    QTest::newRow("none: a hard edge") << 0.0 << 255 << 255 << 255;
    QTest::newRow("0.1: 10 px ramp") << 0.1 << 60 << 200 << 255;
    QTest::newRow("0.3: 30 px ramp") << 0.3 << 60 << 200 << 255;
}

// Calls the static compose() directly, so no item, window or waiting is involved. Column 99 is the
// last selected one, while columns 20 and 180 lie about 80 pixels from the edge, outside even the
// 30-pixel ramp.
void TestImageView::featheringSoftensTheEdge()
{
    QFETCH(double, feathering);
    QFETCH(int, minEdge);
    QFETCH(int, maxEdge);
    QFETCH(int, deepInside);
    TSelectionPreview::Composition c;
    c.mask = leftHalfMask(200);
    c.color = Qt::red;
    c.imageSize = QSize(200, 200);
    c.feathering = feathering;
    const QImage composed = TSelectionPreview::compose(c);
    const int edge = qAlpha(composed.pixel(99, 100));
    QVERIFY2(edge >= minEdge && edge <= maxEdge, qPrintable(QString::number(edge)));
    QCOMPARE(qAlpha(composed.pixel(20, 100)), deepInside);
    QCOMPARE(qAlpha(composed.pixel(180, 100)), 0);
}

// A binding that reads another overlay's properties is re-evaluated on every
// change of that overlay (a pointer move): handing over the same mask and
// hover mask again, as a new map around the same images, composes nothing;
// another image does.
void TestImageView::sameMaskIsNotComposedAgain_data()
{
    QTest::addColumn<bool>("newMask");
    QTest::addColumn<bool>("newHover");
    QTest::addColumn<bool>("composes");
    QTest::newRow("same mask and hover") << false << false << false;
    QTest::newRow("another mask image") << true << false << true;
    QTest::newRow("another hover image") << false << true << true;
}

// The key of the composed image tells whether it was made anew: copies of a QImage share their
// cacheKey(), while another image has another key.
void TestImageView::sameMaskIsNotComposedAgain()
{
    QFETCH(bool, newMask);
    QFETCH(bool, newHover);
    QFETCH(bool, composes);
    QQuickWindow window;
    window.resize(100, 100);
    TSelectionPreview overlay(window.contentItem());
    overlay.setSize(QSizeF(100, 100));
    overlay.setImageSize(QSize(200, 200));
    const QVariant mask = leftHalfMask(200);
    const QVariant hover = leftHalfMask(200);
    overlay.setMaskTextures({{"mask", mask}, {"maskid", "a"}, {"brushTextures", QVariantMap {{"a", mask}}}});
    overlay.setHoverMask(hover);
    QTRY_VERIFY(!overlay.isComposing());
    const qint64 composed = overlay.composedMask().cacheKey();

    QSignalSpy changed(&overlay, &TSelectionPreview::changed);
    // The replacement has the same pixels as the mask before it and is still expected to compose,
    // so what counts is whether it is the same image, not whether the content is equal.
    const QVariant nextMask = newMask ? leftHalfMask(200) : mask;
    overlay.setMaskTextures({{"mask", nextMask}, {"maskid", "a"}, {"brushTextures", QVariantMap {{"a", nextMask}}}});
    overlay.setHoverMask(newHover ? leftHalfMask(200) : hover);
    QCOMPARE(overlay.isComposing(), composes);
    QCOMPARE(changed.isEmpty(), !composes);
    QTRY_VERIFY(!overlay.isComposing());
    QCOMPARE(overlay.composedMask().cacheKey() != composed, composes);
}

// A class with Q_OBJECT that is defined in a source file needs its moc output included in that
// same file, below the class.
QTEST_MAIN(TestImageView)
#include "tst_imageview.moc"
