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
};

void TestImageView::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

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
    QVERIFY(at(17, 2).green() > 2 * at(17, 2).red());  // green quadrant
    QVERIFY(at(2, 12).blue() > 2 * at(2, 12).red());   // blue quadrant
    QVERIFY(at(17, 12).red() > 100 && at(17, 12).blue() > 100);
    QCOMPARE(at(25, 5), QColor(Qt::black));            // beyond the image
    QCOMPARE(at(5, 20), QColor(Qt::black));
}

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
    const QImage plain = QImageView::toDisplayImage(ImageData(mid).toVariant());
    QCOMPARE(QColor(plain.pixel(0, 0)).red(), 46);
}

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
    QCOMPARE(QColor(view.pixmap().pixel(3, 3)), QColor(20, 40, 60));
    // Set directly, a pixmap supersedes the conversion under way.
    view.setImageData({{"image", last}});
    QImage red(5, 5, QImage::Format_RGB888);
    red.fill(Qt::red);
    view.setPixmap(red);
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

void TestImageView::conversionMatchesWholeImageArithmetic()
{
    QFETCH(int, depth);
    QFETCH(bool, linear);
    QFETCH(int, channels);
    // Rows in several bands, a part of a larger image (rows not contiguous),
    // values beyond the range of the type for floats.
    cv::Mat whole(300, 97, CV_MAKETYPE(depth, channels));
    cv::RNG rng(5);
    if (depth == CV_32F)
        rng.fill(whole, cv::RNG::UNIFORM, -0.2, 1.2);
    else
        rng.fill(whole, cv::RNG::UNIFORM, 0, depth == CV_8U ? 256 : 65536);
    const cv::Mat src = whole(cv::Rect(3, 7, 90, 141));
    const double scale8 = depth == CV_8U ? 1.0 : depth == CV_16U ? 1.0 / 257.0 : 255.0;
    const double scale16 = depth == CV_8U ? 257.0 : depth == CV_16U ? 1.0 : 65535.0;
    cv::Mat expected;
    if (!linear) {
        src.convertTo(expected, CV_8U, scale8);
    } else {
        cv::Mat sixteen;
        src.convertTo(sixteen, CV_16U, scale16);
        expected.create(src.size(), CV_MAKETYPE(CV_8U, channels));
        for (int y = 0; y < src.rows; ++y)
            for (int i = 0; i < src.cols * channels; ++i) {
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
    for (int y = 0; y < src.rows; ++y)
        QVERIFY2(std::memcmp(shown.constScanLine(y), expected.ptr(y), size_t(src.cols * channels)) == 0,
                 qPrintable(QString("row %1").arg(y)));
}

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
    QVERIFY(clear(img, 10, 50) && clear(img, 90, 50));
    overlay.setCropRect(QRectF(0, 0, 1, 1));

    // A removing stroke clears the mask under it, an adding one paints.
    QVERIFY(TMathUtils::mapBrushSize(50, QSize(200, 200)) >= 4);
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
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(root->property("writer").value<QObject *>()->property("canWrite").toBool());
}

QTEST_MAIN(TestImageView)
#include "tst_imageview.moc"
