// The image item drawn by the graphics system of the screen (run under a
// virtual X display), read back from the window.

#include "ImageData.h"
#include "QImageView.h"

#include <opencv2/core.hpp>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

class TestImageViewGl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wideImageIsExactAtFullResolution_data();
    void wideImageIsExactAtFullResolution();
    void fineDetailBelowOneToOneIsAveraged();
};

namespace {

// Shows `data` in a `size` window with the item at `position`; the window's
// pixels once the image is on screen.
struct Shown
{
    QQuickWindow window;
    QImageView view;
    Shown(QSize size, QPointF position, qreal scale, const QVariantMap &data)
        : view(window.contentItem())
    {
        window.setColor(Qt::black);
        window.resize(size);
        view.setTransformOrigin(QQuickItem::TopLeft);
        view.setPosition(position);
        view.setScale(scale);
        QSignalSpy updated(&view, &QImageView::updatedChanged);
        view.setImageData(data);
        window.show();
        ok = QTest::qWaitForWindowExposed(&window) && (updated.count() > 0 || updated.wait(10000));
    }
    QImage grab() { return window.grabWindow().convertToFormat(QImage::Format_RGB888); }
    bool ok = false;
};

} // namespace

void TestImageViewGl::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void TestImageViewGl::wideImageIsExactAtFullResolution_data()
{
    QTest::addColumn<int>("first");
    // The first image column on screen: the end of the image, and across
    // the largest texture side.
    QTest::newRow("right end") << 19000;
    QTest::newRow("across the texture limit") << 16384 - 500;
}

void TestImageViewGl::wideImageIsExactAtFullResolution()
{
    QFETCH(int, first);
    // 20000 × 64 stripes: each column a colour of its own.
    cv::Mat stripes(64, 20000, CV_8UC3);
    for (int x = 0; x < stripes.cols; ++x)
        stripes.col(x).setTo(cv::Scalar(x % 256, (x / 256) * 3 % 256, (x * 7 + 40) % 256));
    Shown shown(QSize(1000, 64), QPointF(-first, 0), 1.0, {{"image", ImageData(stripes).toVariant()}});
    QVERIFY(shown.ok);
    QCOMPARE(shown.window.devicePixelRatio(), 1.0);
    const QImage shot = shown.grab();
    for (int wx = 0; wx < 1000; ++wx) {
        const int x = first + wx;
        const cv::Vec3b want = stripes.at<cv::Vec3b>(32, x);
        const QColor got(shot.pixel(wx, 32));
        QVERIFY2(got == QColor(want[0], want[1], want[2]),
                 qPrintable(QString("image column %1: %2 instead of %3,%4,%5")
                                .arg(x).arg(got.name()).arg(want[0]).arg(want[1]).arg(want[2])));
    }
}

void TestImageViewGl::fineDetailBelowOneToOneIsAveraged()
{
    // A one-pixel checker drawn at 1:4, sampled at texel centres (a half
    // pixel into the image): without averaging, every screen pixel would
    // take one texel of the same colour.
    cv::Mat checker(1024, 1024, CV_8UC3);
    for (int y = 0; y < checker.rows; ++y)
        for (int x = 0; x < checker.cols; ++x)
            checker.at<cv::Vec3b>(y, x) = (x + y) % 2 ? cv::Vec3b(255, 255, 255) : cv::Vec3b(0, 0, 0);
    QVariantMap data {{"image", ImageData(checker).toVariant()}};
    Shown shown(QSize(300, 300), QPointF(0, 0), 0.25, data);
    shown.view.setCropRect(QRectF(0.5, 0.5, 1023, 1023));
    QSignalSpy frame(&shown.window, &QQuickWindow::frameSwapped);
    QVERIFY(frame.wait(5000));
    QVERIFY(shown.ok);
    const QImage shot = shown.grab();
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 20; y < 236; ++y)
        for (int x = 20; x < 236; ++x) {
            const int v = qRed(shot.pixel(x, y));
            sum += v;
            sum2 += double(v) * v;
            ++n;
        }
    const double mean = sum / n, deviation = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    QVERIFY2(std::abs(mean - 127.5) < 8 && deviation < 6,
             qPrintable(QString("mean %1, deviation %2").arg(mean).arg(deviation)));
}

QTEST_MAIN(TestImageViewGl)
#include "tst_imageview_gl.moc"
