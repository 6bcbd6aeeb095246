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
