#include "masks/Regions.h"
#include "masks/SelectionModels.h"

#include "ImageLibrary.h"
#include "TestImages.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>
#include <opencv2/ximgproc/segmentation.hpp>

namespace {

// An 8-bit RGB picture of `size`. "photograph": a crop of a sample
// photograph (resized first when it is smaller); "generated": the test
// photo; "flat": one colour; "blocks": a chequerboard of 3-pixel squares in
// two colours; "stripes": 2-pixel columns in two colours; "noise": every
// value random. The last three are full of equal distances and weights.
// With `view`, the picture is a view into a larger one whose rows are not
// contiguous.
cv::Mat picture(const QString &kind, cv::Size size, bool view = false)
{
    const cv::Size full = view ? cv::Size(size.width + 13, size.height + 7) : size;
    cv::Mat rgb;
    if (kind == "photograph") {
        const cv::Mat bgr = cv::imread(ENGINE_SAMPLES "/data/baboon.jpg", cv::IMREAD_COLOR);
        if (bgr.empty())
            return {};
        cv::Mat source = bgr;
        if (source.cols < full.width || source.rows < full.height) {
            const double s = std::max(double(full.width) / source.cols, double(full.height) / source.rows);
            cv::resize(bgr, source, cv::Size(), s * 1.01, s * 1.01, cv::INTER_LINEAR);
        }
        cv::cvtColor(source(cv::Rect(cv::Point(source.cols - full.width, 0), full)), rgb, cv::COLOR_BGR2RGB);
    } else if (kind == "generated") {
        cv::cvtColor(testimages::photo(full.width, full.height, 5), rgb, cv::COLOR_BGR2RGB);
    } else if (kind == "flat") {
        rgb = cv::Mat(full, CV_8UC3, cv::Scalar(120, 80, 200));
    } else if (kind == "blocks" || kind == "stripes") {
        rgb.create(full, CV_8UC3);
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x) {
                const bool odd = kind == "blocks" ? ((x / 3 + y / 3) % 2) != 0 : ((x / 2) % 2) != 0;
                rgb.at<cv::Vec3b>(y, x) = odd ? cv::Vec3b(30, 160, 90) : cv::Vec3b(200, 60, 140);
            }
    } else if (kind == "noise") {
        rgb.create(full, CV_8UC3);
        cv::RNG rng(17);
        rng.fill(rgb, cv::RNG::UNIFORM, 0, 256);
    }
    return view ? rgb(cv::Rect(cv::Point(9, 4), size)) : rgb;
}

// A soft coarse selection as the edge refinement gets it: a disc, 0 to 1.
cv::Mat softDisc(cv::Size size)
{
    cv::Mat disc = cv::Mat::zeros(size, CV_32F);
    cv::circle(disc, cv::Point(size.width / 2, size.height / 2), std::max(1, std::min(size.width, size.height) / 3),
               cv::Scalar(1), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(disc, disc, cv::Size(5, 5), 0);
    return disc;
}

int differing(const cv::Mat &a, const cv::Mat &b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    return cv::countNonZero(cv::Mat(a != b).reshape(1));
}

QString sizeText(const cv::Mat &m)
{
    return QString("%1 x %2").arg(m.cols).arg(m.rows);
}

} // namespace

class TestSelectionRegions : public QObject
{
    Q_OBJECT

private slots:
    // The guided filter gives the library's floats to the bit: the edge
    // refinement's radius and eps on photographs, widths on either side of
    // a multiple of four (the library adds eps in another order in the last
    // columns), a tiny eps where the determinant guard acts, windows larger
    // than the picture, one pixel, one row, one column and a view.
    void guidedFilterIsTheLibrarys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("eps");
        QTest::addColumn<bool>("view");
        const double refineEps = 0.04 * 255 * 0.04 * 255;
        QTest::newRow("photograph, the refinement's window") << "photograph" << QSize(240, 180) << 11 << refineEps << false;
        QTest::newRow("photograph, width 4n + 1") << "photograph" << QSize(241, 97) << 11 << refineEps << false;
        QTest::newRow("photograph, width 4n + 2") << "photograph" << QSize(202, 75) << 4 << refineEps << false;
        QTest::newRow("generated, width 4n + 3, the brush's window") << "generated" << QSize(203, 64) << 2 << refineEps << false;
        QTest::newRow("noise") << "noise" << QSize(150, 101) << 3 << refineEps << false;
        QTest::newRow("noise, narrow and tall: the last columns") << "noise" << QSize(7, 301) << 3 << refineEps << false;
        QTest::newRow("blocks") << "blocks" << QSize(96, 64) << 6 << refineEps << false;
        QTest::newRow("flat") << "flat" << QSize(64, 48) << 5 << refineEps << false;
        QTest::newRow("flat, tiny eps: the determinant guard") << "flat" << QSize(37, 29) << 3 << 1e-4 << false;
        QTest::newRow("window larger than the picture") << "generated" << QSize(15, 9) << 11 << refineEps << false;
        QTest::newRow("one pixel") << "generated" << QSize(1, 1) << 2 << refineEps << false;
        QTest::newRow("one row") << "generated" << QSize(17, 1) << 3 << refineEps << false;
        QTest::newRow("one column") << "generated" << QSize(1, 13) << 3 << refineEps << false;
        QTest::newRow("a view into a larger picture") << "photograph" << QSize(121, 90) << 5 << refineEps << true;
    }

    void guidedFilterIsTheLibrarys()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(double, eps);
        QFETCH(bool, view);
        const cv::Mat guide = picture(kind, cv::Size(size.width(), size.height()), view);
        QVERIFY2(!guide.empty(), "the sample photograph is missing");
        cv::Mat srcBig = softDisc(cv::Size(size.width() + 6, size.height() + 4));
        const cv::Mat src = view ? srcBig(cv::Rect(cv::Point(3, 2), guide.size())) : srcBig(cv::Rect(cv::Point(0, 0), guide.size())).clone();
        cv::Mat library;
        cv::ximgproc::guidedFilter(guide, src, library, radius, eps);
        const cv::Mat ours = masks::guidedFilter(guide, src, radius, eps);
        const int differ = differing(library, ours);
        QVERIFY2(differ == 0, qPrintable(QString("%1 of %2 values differ from the library's (%3)")
                                             .arg(differ).arg(int(library.total())).arg(sizeText(ours))));
    }

    // SLICO labels are the library's: the superpixels' own input (Lab,
    // blurred) on photographs at their working size with small, odd and
    // large regions, one round, pictures of equal colours where every
    // distance ties, a tiny picture, a region wider than the picture, a view.
    void slicoLabelsAreTheLibrarys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<bool>("view");
        QTest::newRow("photograph, the finest grain") << "photograph" << QSize(512, 384) << 4 << 10 << false;
        QTest::newRow("photograph, odd region") << "photograph" << QSize(331, 217) << 31 << 10 << false;
        QTest::newRow("generated at the working size") << "generated" << QSize(1024, 683) << 32 << 10 << false;
        QTest::newRow("generated, one round") << "generated" << QSize(200, 150) << 10 << 1 << false;
        QTest::newRow("noise") << "noise" << QSize(120, 90) << 8 << 10 << false;
        QTest::newRow("flat") << "flat" << QSize(64, 48) << 8 << 10 << false;
        QTest::newRow("blocks") << "blocks" << QSize(96, 72) << 12 << 10 << false;
        QTest::newRow("stripes") << "stripes" << QSize(90, 70) << 10 << 3 << false;
        QTest::newRow("tiny") << "generated" << QSize(5, 4) << 4 << 10 << false;
        QTest::newRow("region wider than the picture") << "generated" << QSize(20, 12) << 22 << 10 << false;
        QTest::newRow("a view into a larger picture") << "photograph" << QSize(160, 121) << 10 << 10 << true;
    }

    void slicoLabelsAreTheLibrarys()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(int, region);
        QFETCH(int, iterations);
        QFETCH(bool, view);
        const cv::Mat rgb = picture(kind, cv::Size(size.width(), size.height()), view);
        QVERIFY2(!rgb.empty(), "the sample photograph is missing");
        cv::Mat lab;
        cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
        if (kind == "photograph" || kind == "generated")
            cv::GaussianBlur(lab, lab, cv::Size(3, 3), 0);
        cv::Ptr<cv::ximgproc::SuperpixelSLIC> slic = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, region);
        slic->iterate(iterations);
        cv::Mat library;
        slic->getLabels(library);
        const cv::Mat ours = masks::slicoLabels(view ? rgbView(lab) : lab, region, iterations);
        const int differ = differing(library, ours);
        QVERIFY2(differ == 0, qPrintable(QString("%1 of %2 labels differ from the library's (%3, %4 seeds)")
                                             .arg(differ).arg(int(library.total())).arg(sizeText(ours))
                                             .arg(slic->getNumberOfSuperpixels())));
    }

    // Graph segments are the library's, numbered alike: the object brush's
    // parameters on photographs at its working size, noise full of small
    // parts, pictures whose equal weights decide which small parts join
    // which, a flat picture, a minimum larger than the picture, sigma 0
    // (taken as 0.001), tiny pictures and a view.
    void graphSegmentsAreTheLibrarys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<float>("k");
        QTest::addColumn<int>("minSize");
        QTest::addColumn<bool>("view");
        QTest::newRow("photograph at the brush's size") << "photograph" << QSize(512, 390) << 0.8 << 400.f << 100 << false;
        QTest::newRow("generated") << "generated" << QSize(301, 200) << 0.8 << 400.f << 30 << false;
        QTest::newRow("noise") << "noise" << QSize(120, 90) << 0.8 << 400.f << 16 << false;
        QTest::newRow("noise, small k") << "noise" << QSize(97, 61) << 0.8 << 20.f << 16 << false;
        QTest::newRow("blocks") << "blocks" << QSize(64, 48) << 0.8 << 400.f << 16 << false;
        QTest::newRow("blocks, small k: equal weights decide the joins") << "blocks" << QSize(64, 48) << 0.8 << 5.f << 16 << false;
        QTest::newRow("stripes") << "stripes" << QSize(50, 31) << 0.8 << 400.f << 16 << false;
        QTest::newRow("flat") << "flat" << QSize(50, 40) << 0.8 << 400.f << 16 << false;
        QTest::newRow("minimum larger than the picture") << "generated" << QSize(20, 15) << 0.8 << 400.f << 1000 << false;
        QTest::newRow("sigma 0") << "generated" << QSize(40, 30) << 0.0 << 400.f << 16 << false;
        QTest::newRow("one pixel") << "generated" << QSize(1, 1) << 0.8 << 400.f << 16 << false;
        QTest::newRow("one row") << "noise" << QSize(6, 1) << 0.8 << 400.f << 2 << false;
        QTest::newRow("three by two") << "noise" << QSize(3, 2) << 0.8 << 400.f << 2 << false;
        QTest::newRow("a view into a larger picture") << "photograph" << QSize(160, 121) << 0.8 << 400.f << 30 << true;
    }

    void graphSegmentsAreTheLibrarys()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(double, sigma);
        QFETCH(float, k);
        QFETCH(int, minSize);
        QFETCH(bool, view);
        const cv::Mat rgb = picture(kind, cv::Size(size.width(), size.height()), view);
        QVERIFY2(!rgb.empty(), "the sample photograph is missing");
        cv::Mat library;
        cv::ximgproc::segmentation::createGraphSegmentation(sigma, k, minSize)->processImage(rgb, library);
        const cv::Mat ours = masks::graphSegments(rgb, sigma, k, minSize);
        const int differ = differing(library, ours);
        double parts = 0;
        cv::minMaxLoc(library, nullptr, &parts);
        QVERIFY2(differ == 0, qPrintable(QString("%1 of %2 labels differ from the library's (%3, %4 parts)")
                                             .arg(differ).arg(int(library.total())).arg(sizeText(ours)).arg(parts + 1)));
    }

    // The selection models never load the image library's plug-in: the
    // subject's edges are refined, superpixels and the brush's parts found
    // without it.
    void selectionLoadsNoImageLibrary()
    {
        QVERIFY2(!ImageLibrary::isLoaded(), "the image library was loaded before this test");
        cv::Mat rgb;
        cv::cvtColor(testimages::photo(640, 480, 3), rgb, cv::COLOR_BGR2RGB);

        const cv::Mat subject = masks::modelMask(rgb, "Subject", 0.5, {});
        QCOMPARE(subject.size(), rgb.size());
        // A refined edge passes through values between the two sides.
        const int soft = cv::countNonZero((subject > 0) & (subject < 255));
        QVERIFY2(soft > 0, "the subject's edge was not refined");

        const masks::Superpixels sp = masks::superpixels(rgb, 0.25);
        QVERIFY2(sp.count > 10, qPrintable(QString("%1 superpixels").arg(sp.count)));

        const masks::ObjectEncoder encoder = masks::prepareObjectEncoder(rgb);
        double parts = 0;
        cv::minMaxLoc(encoder.regions, nullptr, &parts);
        QVERIFY2(parts > 1, "the brush's picture is one part");

        QVERIFY2(!ImageLibrary::isLoaded(), "the selection models loaded the image library");
    }

private:
    static cv::Mat rgbView(const cv::Mat &lab)
    {
        // The same pixels inside a larger picture, its rows not contiguous.
        cv::Mat larger(lab.rows + 3, lab.cols + 5, lab.type(), cv::Scalar::all(7));
        lab.copyTo(larger(cv::Rect(2, 1, lab.cols, lab.rows)));
        return larger(cv::Rect(2, 1, lab.cols, lab.rows));
    }
};

QTEST_GUILESS_MAIN(TestSelectionRegions)
#include "tst_selectionregions.moc"
