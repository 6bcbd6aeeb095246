#include "engine/ops/DustDetect.h"

#include "TestImages.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <atomic>

namespace {

// Leaves seen from afar: small blobs (1-3 px) of greens and yellows,
// dark and light, with now and then a pale highlight, on a dark ground. Each
// leaf or gap alone looks like a speck to the morphology.
void paintFoliage(cv::Mat rgb)
{
    cv::RNG rng(77);
    rgb.setTo(cv::Scalar(0.08, 0.16, 0.05));
    const int count = rgb.cols * rgb.rows / 60;
    for (int i = 0; i < count; ++i) {
        const cv::Point c(rng.uniform(0, rgb.cols), rng.uniform(0, rgb.rows));
        const double light = rng.uniform(0.1, 0.8);
        cv::Scalar colour(light * rng.uniform(0.3, 0.8), light, light * rng.uniform(0.05, 0.4));
        if (rng.uniform(0, 12) == 0)
            colour = cv::Scalar(light + 0.15, light + 0.2, light + 0.05);
        cv::ellipse(rgb, c, cv::Size(rng.uniform(1, 4), rng.uniform(1, 3)), rng.uniform(0.0, 180.0), 0, 360,
                    colour, cv::FILLED, cv::LINE_AA);
    }
}

// A generated photograph with seeded dust: 80 specks (dark or light, whichever
// stands out from the place they land on, soft-edged, at sub-pixel places)
// and four 1-px scratches. Returned as float RGB in 0..1; `truth` gets the
// specks' and scratches' pixels (at least half covered), `touched` every
// pixel they change at all. With `foliage`, the lower right quarter is
// first covered by fine texture (see paintFoliage).
cv::Mat dustyPhoto(cv::Size size, int minRadius, int maxRadius, cv::Mat &truth, cv::Mat &touched,
                   bool foliage = false)
{
    cv::Mat bgr = testimages::photo(size.width, size.height, 5, CV_16U), rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    rgb.convertTo(rgb, CV_32FC3, 1.0 / 65535.0);
    if (foliage)
        paintFoliage(rgb(cv::Rect(size.width / 2, size.height / 2, size.width / 2, size.height / 2)));
    testimages::Dust dust;
    dust.seed = 2024;
    dust.minRadius = minRadius;
    dust.maxRadius = maxRadius;
    testimages::addDust(rgb, dust, truth, touched);
    return rgb;
}

// `rgb` (float RGB 0..1) in the given format.
cv::Mat inFormat(const cv::Mat &rgb, int channels, int depth)
{
    cv::Mat m = rgb;
    if (channels == 1)
        cv::cvtColor(rgb, m, cv::COLOR_RGB2GRAY);
    else if (channels == 4)
        cv::cvtColor(rgb, m, cv::COLOR_RGB2RGBA);
    cv::Mat out;
    m.convertTo(out, depth, depth == CV_8U ? 255.0 : depth == CV_16U ? 65535.0 : 1.0);
    return out;
}

} // namespace

class TestDustDetect : public QObject
{
    Q_OBJECT

private slots:
    void findsSpecksAndScratches_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("minRadius");
        QTest::addColumn<int>("maxRadius");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("depth");
        const QSize small(640, 480);
        QTest::newRow("rgb 8-bit") << small << 1 << 3 << 3 << CV_8U;
        QTest::newRow("rgb 16-bit") << small << 1 << 3 << 3 << CV_16U;
        QTest::newRow("rgb float") << small << 1 << 3 << 3 << CV_32F;
        QTest::newRow("rgba 8-bit") << small << 1 << 3 << 4 << CV_8U;
        QTest::newRow("grey 8-bit") << small << 1 << 3 << 1 << CV_8U;
        QTest::newRow("grey 16-bit") << small << 1 << 3 << 1 << CV_16U;
        // A larger scan has larger specks: the disc grows with the image.
        QTest::newRow("large scan, larger specks") << QSize(3200, 2400) << 4 << 7 << 3 << CV_16U;
    }
    void findsSpecksAndScratches()
    {
        QFETCH(QSize, size);
        QFETCH(int, minRadius);
        QFETCH(int, maxRadius);
        QFETCH(int, channels);
        QFETCH(int, depth);
        cv::Mat truth, touched;
        const cv::Mat rgb = dustyPhoto(cv::Size(size.width(), size.height()), minRadius, maxRadius, truth, touched);
        const cv::Mat pixels = inFormat(rgb, channels, depth);

        const cv::Mat mask = pixwork::detectDust(pixels);
        QCOMPARE(mask.type(), CV_8UC1);
        QCOMPARE(mask.size(), pixels.size());
        QCOMPARE(cv::countNonZero((mask != 0) & (mask != 255)), 0);

        const double found = cv::countNonZero(mask & truth), area = cv::countNonZero(truth);
        const double recall = found / area;
        cv::Mat near;
        cv::dilate(touched, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
        const double falseShare = double(cv::countNonZero(mask & ~near)) / double(mask.total());
        qInfo("recall %.4f of %d px, false positives %.4f %%", recall, int(area), falseShare * 100.0);
        QVERIFY2(recall >= 0.97, qPrintable(QString::number(recall)));
        QVERIFY2(falseShare <= 0.002, qPrintable(QString::number(falseShare)));
    }

    // Every speck, the smallest too, is found: a good share of the area could
    // otherwise hide the loss of all the one-pixel ones.
    void findsEachSpeck()
    {
        cv::Mat truth, touched;
        const cv::Mat rgb = dustyPhoto(cv::Size(640, 480), 1, 3, truth, touched);
        const cv::Mat mask = pixwork::detectDust(inFormat(rgb, 3, CV_8U));
        cv::Mat labels;
        const int count = cv::connectedComponents(truth, labels, 8, CV_32S);
        int missed = 0;
        for (int i = 1; i < count; ++i) {
            const cv::Mat part = labels == i;
            if (cv::countNonZero(part & mask) < cv::countNonZero(part) * 0.9)
                ++missed;
        }
        QCOMPARE(missed, 0);
    }

    // What is not dust: a blot larger than any speck, a wide band, and a
    // patch of fine texture whose pixels each respond like specks but which
    // together are neither small nor thin.
    void leavesWhatIsNotDust_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("blot") << 0;
        QTest::newRow("wide band") << 1;
        QTest::newRow("fine texture") << 2;
    }
    void leavesWhatIsNotDust()
    {
        QFETCH(int, kind);
        cv::Mat bgr = testimages::photo(640, 480, 9, CV_8U), rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        cv::Mat region = cv::Mat::zeros(rgb.size(), CV_8U);
        switch (kind) {
        case 0: cv::circle(region, cv::Point(200, 200), 24, cv::Scalar(255), cv::FILLED); break;
        case 1: cv::rectangle(region, cv::Rect(100, 300, 400, 14), cv::Scalar(255), cv::FILLED); break;
        default: {
            const cv::Rect box(300, 150, 80, 80);
            region(box).setTo(255);
            for (int y = box.y; y < box.br().y; ++y)
                for (int x = box.x; x < box.br().x; ++x)
                    if ((x + y) % 3 == 0)
                        rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(250, 250, 250);
            region.setTo(0, ~region); // keep only the patch
            break;
        }
        }
        if (kind != 2)
            rgb.setTo(cv::Scalar(15, 12, 10), region);
        const cv::Mat mask = pixwork::detectDust(rgb);
        // Its edge may keep a sliver or two; its inside is not dust.
        cv::Mat inside;
        cv::erode(region, inside, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
        const double flagged = double(cv::countNonZero(mask & inside)) / double(cv::countNonZero(inside));
        QVERIFY2(flagged <= 0.01, qPrintable(QString::number(flagged)));
    }

    // Fine texture (leaves seen from afar) is detail: each leaf or gap
    // responds like a speck, but so do its neighbours. The specks on the
    // smooth upper half are still found.
    void leavesFineTexture()
    {
        const cv::Size size(640, 480);
        cv::Mat truth, touched;
        const cv::Mat rgb = dustyPhoto(size, 1, 3, truth, touched, true);
        const cv::Mat mask = pixwork::detectDust(inFormat(rgb, 3, CV_8U));
        cv::Mat near;
        cv::dilate(touched, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
        const double falseShare = double(cv::countNonZero(mask & ~near)) / double(mask.total());
        const cv::Rect smooth(0, 0, size.width, size.height / 2 - 8);
        const double recall = double(cv::countNonZero(mask(smooth) & truth(smooth)))
            / double(cv::countNonZero(truth(smooth)));
        qInfo("false positives %.4f %%, recall on the smooth half %.4f", falseShare * 100.0, recall);
        QVERIFY2(falseShare <= 0.002, qPrintable(QString::number(falseShare)));
        QVERIFY2(recall >= 0.97, qPrintable(QString::number(recall)));
    }

    // Images smaller than the disc, and none at all.
    void tinyImages_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one pixel") << 1 << 1;
        QTest::newRow("one row") << 40 << 1;
        QTest::newRow("smaller than the disc") << 6 << 5;
    }
    void tinyImages()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        cv::Mat pixels(height, width, CV_8UC3, cv::Scalar(120, 130, 140));
        if (width >= 3 && height >= 3)
            pixels.at<cv::Vec3b>(height / 2, width / 2) = cv::Vec3b(0, 0, 0);
        const cv::Mat mask = pixwork::detectDust(pixels);
        QCOMPARE(mask.rows, height);
        QCOMPARE(mask.cols, width);
        if (!mask.empty())
            QCOMPARE(mask.type(), CV_8UC1);
    }

    void cancelledGivesNothing()
    {
        cv::Mat truth, touched;
        const cv::Mat pixels = inFormat(dustyPhoto(cv::Size(640, 480), 1, 3, truth, touched), 3, CV_8U);
        std::atomic_bool cancel{true};
        QVERIFY(pixwork::detectDust(pixels, &cancel).empty());
        cancel = false;
        QCOMPARE(pixwork::detectDust(pixels, &cancel).size(), pixels.size());
    }
};

QTEST_APPLESS_MAIN(TestDustDetect)
#include "tst_dustdetect.moc"
