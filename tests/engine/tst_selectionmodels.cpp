/*
 * Checks the selection masks computed from a picture, along with the superpixels, object brush,
 * hover, feather and two reimplemented OpenCV steps beneath them. The scene builders return a
 * picture together with the exact mask it was drawn from, and the tests score a model's mask by
 * its overlap with that truth. ColourCut and areaReduce8u3 are held to a stricter rule: their
 * results must equal grabCut and INTER_AREA resizing value for value. Everything random is seeded,
 * and both cuts start from the same state of the thread's generator, since otherwise their
 * starting clusters could differ.
 */
#include "masks/SelectionModels.h"
#include "masks/AreaReduce.h"
#include "masks/ColourCut.h"

#include "TestImages.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Intersection over union of the pixels at 128 or more, so a soft edge counts from half strength.
// A mask covering 90 of 100 true pixels and nothing else scores 0.9. Both images must have the
// same size.
double iou(const cv::Mat &mask, const cv::Mat &truth)
{
    const cv::Mat a = mask >= 128, b = truth >= 128;
    const double inter = cv::countNonZero(a & b), uni = cv::countNonZero(a | b);
    // Two empty selections agree completely, and this also avoids dividing by zero.
    return uni > 0 ? inter / uni : 1.0;
}

// A textured, coloured shape standing in front of a blurred photograph.
// `truth` receives the shape (0/255).
cv::Mat subjectScene(int shape, cv::Mat &truth)
{
    const int w = 480, h = 360;
    cv::Mat background;
    // The blur removes fine detail from the ground, so the striped shape differs from it in
    // texture as well as in colour. The seed follows the shape, which gives each scene its own
    // background.
    cv::cvtColor(testimages::withBlur(testimages::photo(w, h, 3 + shape), 6.0), background, cv::COLOR_BGR2RGB);
    truth = cv::Mat::zeros(h, w, CV_8U);
    switch (shape) {
    case 0:
        cv::ellipse(truth, cv::Point(240, 190), cv::Size(110, 130), 15, 0, 360, cv::Scalar(255), cv::FILLED);
        break;
    case 1: {
        const std::vector<cv::Point> star = {{300, 60}, {335, 150}, {430, 160}, {355, 220}, {385, 320},
                                             {300, 260}, {215, 320}, {245, 220}, {170, 160}, {265, 150}};
        cv::fillPoly(truth, std::vector<std::vector<cv::Point>>{star}, cv::Scalar(255));
        break;
    }
    default:
        cv::rectangle(truth, cv::Rect(90, 80, 200, 230), cv::Scalar(255), cv::FILLED);
        break;
    }
    // The shape's surface: a saturated colour under fine stripes and grain.
    const cv::Vec3f colours[3] = {{0.85f, 0.2f, 0.55f}, {0.95f, 0.55f, 0.05f}, {0.2f, 0.75f, 0.3f}};
    cv::Mat surface(h, w, CV_32FC3);
    // A seed per shape keeps the grain the same from run to run, so the overlap scores do not
    // wander.
    cv::RNG rng(99 + uint64(shape));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division makes diagonal stripes three pixels wide: in row 0, columns 0 to 2
            // get 0.8 and columns 3 to 5 get 1.0. Each row further down shifts the pattern by two
            // pixels.
            const float stripe = 0.8f + 0.2f * float(((x + 2 * y) / 3) % 2);
            surface.at<cv::Vec3f>(y, x) = colours[shape % 3] * stripe;
        }
    cv::Mat grain(h, w, CV_32FC3);
    rng.fill(grain, cv::RNG::NORMAL, 0.0, 0.05);
    surface += grain;
    cv::Mat surface8;
    // The conversion saturates, so grain that pushes a bright channel above 1 ends at 255 instead
    // of wrapping round to dark.
    surface.convertTo(surface8, CV_8U, 255.0);
    cv::Mat image = background.clone();
    // Copies just the pixels set in `truth`, so the shape's edge in the picture is hard and
    // matches the truth exactly.
    surface8.copyTo(image, truth);
    return image;
}

// A sky over hilly, textured land; `truth` receives the sky (0/255).
cv::Mat skyScene(int kind, cv::Mat &truth)
{
    const int w = 480, h = 320;
    cv::Mat image(h, w, CV_32FC3);
    truth = cv::Mat::zeros(h, w, CV_8U);
    cv::RNG rng(5 + uint64(kind));
    cv::Mat land(h, w, CV_32FC3);
    rng.fill(land, cv::RNG::NORMAL, 0.0, 0.12);
    // A slight blur joins neighbouring noise values into small clumps, which look more like ground
    // than single-pixel noise does.
    cv::GaussianBlur(land, land, cv::Size(0, 0), 0.8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // With h = 320 the horizon lies around row 144 and swings by at most 25.6 + 9.6 rows,
            // so it stays between about 109 and 179. Sky always touches the top edge and land the
            // bottom one.
            const double horizon = h * (0.45 + 0.08 * std::sin(x * 0.02 + kind) + 0.03 * std::sin(x * 0.09));
            const float t = float(y) / float(h);
            cv::Vec3f &p = image.at<cv::Vec3f>(y, x);
            if (y < horizon) {
                truth.at<uchar>(y, x) = 255;
                // Kind 1 is a nearly grey overcast sky that brightens downwards; the others are
                // blue and grow paler towards the horizon, as `t` rises from 0 at the top.
                p = kind == 1 ? cv::Vec3f(0.78f, 0.79f, 0.81f) + cv::Vec3f(0.1f, 0.1f, 0.1f) * t
                              : cv::Vec3f(0.3f + 0.4f * t, 0.5f + 0.3f * t, 0.9f);
            } else {
                p = cv::Vec3f(0.25f, 0.4f, 0.15f) + land.at<cv::Vec3f>(y, x);
                // Cells of 23 x 17 pixels, every third one along a row brown instead of green,
                // give the land edges and colour changes that the sky lacks.
                if (((x / 23) + (y / 17)) % 3 == 0)   // fields and trees
                    p = cv::Vec3f(0.35f, 0.28f, 0.15f) + land.at<cv::Vec3f>(y, x);
            }
        }
    }
    // The ellipse covers rows 27 to 63, well above the highest point of the horizon even after the
    // blur. `truth` is left alone, because the cloud counts as sky.
    if (kind == 2) {   // a soft cloud in the sky
        cv::Mat cloud = cv::Mat::zeros(h, w, CV_32F);
        cv::ellipse(cloud, cv::Point(150, 45), cv::Size(60, 18), 0, 0, 360, cv::Scalar(1), cv::FILLED);
        cv::GaussianBlur(cloud, cloud, cv::Size(0, 0), 6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float c = cloud.at<float>(y, x);
                cv::Vec3f &p = image.at<cv::Vec3f>(y, x);
                // Blends towards near-white by the blurred coverage, so the cloud has no hard
                // outline that would cut it off from the sky.
                p = p * (1 - c) + cv::Vec3f(0.97f, 0.97f, 0.97f) * c;
            }
    }
    cv::Mat out;
    testimages::withNoise(image, 0.008, 21).convertTo(out, CV_8U, 255.0);
    return out;
}

cv::Mat inFormat(const cv::Mat &rgb8, int depth, int channels)
{
    cv::Mat c = rgb8;
    if (channels == 1)
        cv::cvtColor(rgb8, c, cv::COLOR_RGB2GRAY);
    else if (channels == 4)
        cv::cvtColor(rgb8, c, cv::COLOR_RGB2RGBA);
    cv::Mat out;
    // Scales full range to full range: 255 becomes 65535 with the factor 257, and 1.0 in float. An
    // added alpha channel is 255 before this step and so ends fully opaque. Depths other than
    // 8-bit and 16-bit unsigned take the float scale.
    c.convertTo(out, depth, depth == CV_8U ? 1.0 : depth == CV_16U ? 257.0 : 1.0 / 255.0);
    return out;
}

// Every label a single 4-connected region.
bool eachLabelConnected(const cv::Mat &labels, int count)
{
    // Scans for pixels not yet reached and floods the region around each one. Labels index
    // `regions` directly, so they must lie between 0 and count - 1.
    cv::Mat seen = cv::Mat::zeros(labels.size(), CV_8U);
    std::vector<int> regions(size_t(count), 0);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x) {
            if (seen.at<uchar>(y, x))
                continue;
            const int value = labels.at<int>(y, x);
            // Reaching an unseen pixel means that a new region starts. If its label already had
            // one, the label is split in two parts and the check fails.
            if (++regions[size_t(value)] > 1)
                return false;
            // An explicit stack instead of recursion, since a region can span a large part of the
            // picture and the depth would grow with it.
            std::vector<cv::Point> stack {{x, y}};
            seen.at<uchar>(y, x) = 1;
            while (!stack.empty()) {
                const cv::Point p = stack.back();
                stack.pop_back();
                for (const cv::Point d : {cv::Point(1, 0), cv::Point(-1, 0), cv::Point(0, 1), cv::Point(0, -1)}) {
                    const cv::Point q = p + d;
                    if (q.x < 0 || q.y < 0 || q.x >= labels.cols || q.y >= labels.rows || seen.at<uchar>(q)
                        || labels.at<int>(q) != value)
                        continue;
                    // Marked when pushed, not when popped, so a pixel next to several flooded ones
                    // is stacked just once.
                    seen.at<uchar>(q) = 1;
                    stack.push_back(q);
                }
            }
        }
    // A label without any pixel passes here; superpixelsPartitionTheImage() checks for those by
    // counting the labels present.
    return true;
}

// Size and type come first, because cv::norm throws when they differ and the test should get a
// plain false.
bool identical(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}


// The image library's grabCut as the masks ran it before: one iteration per
// call, the first starting from the mask, from a fixed generator state; a
// failure leaves the mask as the last finished iteration left it.
cv::Mat libraryCut(const cv::Mat &image, const cv::Mat &trimap, int iterations)
{
    cv::Mat mask = trimap.clone(), bgd, fgd;
    // grabCut clusters its first samples with k-means, which draws from this thread's generator.
    // ourCut() sets the same value, and without that the two could start from different clusters
    // and legitimately disagree.
    cv::theRNG().state = 0x5eed5eedULL;
    try {
        // The first call builds the colour models from the mask; later ones pass GC_EVAL and go on
        // with the `bgd` and `fgd` of the call before.
        for (int i = 0; i < iterations; ++i)
            cv::grabCut(image, mask, cv::Rect(), bgd, fgd, 1, i == 0 ? cv::GC_INIT_WITH_MASK : cv::GC_EVAL);
    } catch (const cv::Exception &) {
    }
    return mask;
}

cv::Mat ourCut(const cv::Mat &image, const cv::Mat &trimap, int iterations, int *done = nullptr)
{
    // ColourCut writes its result into the mask it is given, so it works on a clone and the
    // caller's trimap stays as the reference.
    cv::Mat mask = trimap.clone();
    cv::theRNG().state = 0x5eed5eedULL;
    // run() returns the number of iterations it finished, which the tests compare with the number
    // they expect.
    const int n = masks::ColourCut(image, mask).run(iterations);
    if (done)
        *done = n;
    return mask;
}

// Inputs for the colour cut: a picture and a trimap of the given kind.
void cutCase(const QString &kind, cv::Mat &image, cv::Mat &trimap)
{
    // Builds one named input. The picture is 8-bit with three channels, and the trimap holds the
    // four GC_ values at the same size. A name that matches no branch gets the case without
    // foreground.
    cv::Mat truth;
    if (kind == "scene" || kind == "scene view") {
        image = subjectScene(1, truth);
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        cv::Mat grown;
        // An empty kernel means 3 x 3, so six rounds grow the shape by six pixels. The band around
        // the true edge then starts on the wrong side, which gives the cut something to correct.
        cv::dilate(truth, grown, cv::Mat(), cv::Point(-1, -1), 6);
        trimap.setTo(cv::GC_PR_FGD, grown);
        cv::Mat core;
        cv::erode(truth, core, cv::Mat(), cv::Point(-1, -1), 20);
        // Painted after the grown shape, so the core overrides it: 20 pixels or more inside the
        // star is fixed foreground, the rest stays open to the cut.
        trimap.setTo(cv::GC_FGD, core);
        trimap(cv::Rect(0, 0, image.cols, 12)).setTo(cv::GC_BGD);
        trimap(cv::Rect(0, image.rows - 12, image.cols, 12)).setTo(cv::GC_BGD);
        if (kind == "scene view") {   // a part of a larger picture, rows not contiguous
            // The view starts at row 30 and ends before row 280, so both 12-row strips of fixed
            // background fall outside it. This case has probable background only.
            image = image(cv::Rect(40, 30, 300, 250));
            trimap = trimap(cv::Rect(40, 30, 300, 250)).clone();
        }
    } else if (kind == "noise in a box") {
        image = testimages::withNoise(testimages::photo(160, 120, 4), 0.2);
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_BGD));
        trimap(cv::Rect(30, 20, 90, 70)).setTo(cv::GC_PR_FGD);
    } else if (kind == "flat colours") {   // clusters of one colour: their covariance needs the added noise
        image = cv::Mat(60, 80, CV_8UC3, cv::Scalar(200, 30, 30));
        image(cv::Rect(20, 15, 40, 30)).setTo(cv::Scalar(20, 180, 40));
        image(cv::Rect(30, 20, 10, 10)).setTo(cv::Scalar(90, 90, 250));
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        // The probable foreground reaches two pixels past the coloured rectangle on each side, so
        // some flat background is mixed into its samples.
        trimap(cv::Rect(18, 13, 44, 34)).setTo(cv::GC_PR_FGD);
        trimap.row(0).setTo(cv::GC_BGD);
    } else if (kind == "one colour" || kind == "two colours") {
        // Every link and likelihood ties: the search's order alone decides.
        image = cv::Mat(30, 40, CV_8UC3, cv::Scalar(120, 120, 120));
        // A single step in one channel between the halves: almost no contrast, yet no longer a
        // picture of one colour.
        if (kind == "two colours")
            image(cv::Rect(0, 0, 40, 15)).setTo(cv::Scalar(120, 121, 120));
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        trimap(cv::Rect(15, 8, 12, 14)).setTo(cv::GC_PR_FGD);
        // Opposite columns are fixed to background and foreground, so a cut has to run somewhere
        // between them although no place is better by colour.
        trimap.col(0).setTo(cv::GC_BGD);
        trimap.col(39).setTo(cv::GC_FGD);
    } else if (kind == "three foreground pixels") {   // fewer samples than components
        image = testimages::withNoise(testimages::photo(64, 48, 2), 0.05);
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        trimap.at<uchar>(20, 30) = trimap.at<uchar>(21, 30) = trimap.at<uchar>(20, 31) = cv::GC_FGD;
    } else if (kind == "one column" || kind == "one row" || kind == "two by two" || kind == "two columns"
               || kind == "two rows") {
        // Narrow pictures: the diagonal neighbours of one side are the
        // other side's pixels, and a step past a side must not wrap round.
        const cv::Size size = kind == "one column" ? cv::Size(1, 40)
            : kind == "one row"                    ? cv::Size(40, 1)
            : kind == "two columns"                ? cv::Size(2, 40)
            : kind == "two rows"                   ? cv::Size(40, 2)
                                                   : cv::Size(2, 2);
        image = cv::Mat(size, CV_8UC3);
        cv::RNG rng(3);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        trimap = cv::Mat(size, CV_8U, cv::Scalar(cv::GC_PR_BGD));
        // The first pixel is fixed foreground and the last fixed background, so both sides have
        // samples even in the smallest case. In the 2 x 2 picture, pixel 2 becomes probable
        // foreground and pixel 1 stays probable background.
        trimap.at<uchar>(0) = cv::GC_FGD;
        trimap.at<uchar>(int(trimap.total()) - 1) = cv::GC_BGD;
        if (trimap.total() > 3)
            trimap.at<uchar>(int(trimap.total()) / 2) = cv::GC_PR_FGD;
    } else {   // "no foreground": the library's cut throws, ours leaves the trimap
        image = testimages::photo(50, 40, 5);
        trimap = cv::Mat(image.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    }
}

} // namespace

class TestSelectionModels : public QObject
{
    Q_OBJECT

private slots:
    void subjectFindsTheShape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("ellipse in the middle") << 0;
        QTest::newRow("star right of the middle") << 1;
        QTest::newRow("square left of the middle") << 2;
    }

    void subjectFindsTheShape()
    {
        QFETCH(int, shape);
        cv::Mat truth;
        const cv::Mat image = subjectScene(shape, truth);
        const cv::Mat subject = masks::modelMask(image, "Subject", 0.5, {});
        QCOMPARE(subject.type(), CV_8UC1);
        QCOMPARE(subject.size(), image.size());
        const double overlap = iou(subject, truth);
        // The message carries the measured overlap, so a failure shows how far the mask fell
        // short.
        QVERIFY2(overlap >= 0.85, qPrintable(QString("IoU %1").arg(overlap)));

        // The background is exactly what the subject leaves.
        const cv::Mat background = masks::modelMask(image, "Background", 0.5, {});
        cv::Mat sum;
        // Added in 16 bits because an 8-bit sum saturates: 200 + 100 would come out as 255 and
        // hide an overlap, while here it is 300 and fails.
        cv::add(subject, background, sum, cv::noArray(), CV_16U);
        QCOMPARE(cv::countNonZero(sum != 255), 0);
    }

    void sensitivityMovesTheSubject()
    {
        cv::Mat truth;
        const cv::Mat image = subjectScene(0, truth);
        // Sums the mask values instead of counting pixels, so partly selected edge pixels weigh in
        // as well. Each step up in sensitivity must select strictly more.
        const double low = cv::sum(masks::modelMask(image, "Subject", 0.1, {}))[0];
        const double mid = cv::sum(masks::modelMask(image, "Subject", 0.5, {}))[0];
        const double high = cv::sum(masks::modelMask(image, "Subject", 0.9, {}))[0];
        QVERIFY2(low < mid && mid < high, qPrintable(QString("%1 %2 %3").arg(low).arg(mid).arg(high)));
    }

    void skyFindsTheSky_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("blue sky") << 0;
        QTest::newRow("overcast sky") << 1;
        QTest::newRow("blue sky with a cloud") << 2;
    }

    void skyFindsTheSky()
    {
        QFETCH(int, kind);
        cv::Mat truth;
        const cv::Mat image = skyScene(kind, truth);
        const cv::Mat sky = masks::modelMask(image, "Sky", 0.5, {});
        QCOMPARE(sky.size(), image.size());
        const double overlap = iou(sky, truth);
        // The horizon's two waves are part of the truth, so a straight cut across the picture
        // loses overlap along them.
        QVERIFY2(overlap >= 0.9, qPrintable(QString("IoU %1").arg(overlap)));
    }

    void skyNeedsTheTopEdge()
    {
        // The same land with the sky turned upside down: a calm bright area
        // at the bottom is no sky.
        cv::Mat truth;
        cv::Mat image = skyScene(0, truth);
        cv::flip(image, image, 0);
        const cv::Mat sky = masks::modelMask(image, "Sky", 0.5, {});
        // Finding no sky is still an answer: the mask has to exist and be nearly empty. An empty
        // Mat would mean that the model gave nothing.
        QVERIFY(!sky.empty());
        // At most one pixel in fifty may be selected, here fewer than 3072 of 153600, so a few
        // stray pixels do not fail the test.
        QVERIFY(cv::countNonZero(sky >= 128) < int(sky.total() / 50));
    }

    // Names are matched exactly, including their case. An unknown name gives an empty Mat, which
    // differs from "none", whose mask exists and is all zero.
    void fixedAndUnknownModels_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("expected");   // -1 an empty Mat, else the value of every pixel
        QTest::newRow("All") << "All" << 255;
        QTest::newRow("none") << "none" << 0;
        QTest::newRow("unknown") << "Clouds" << -1;
        QTest::newRow("wrong case") << "subject" << -1;
        QTest::newRow("empty name") << "" << -1;
    }

    void fixedAndUnknownModels()
    {
        QFETCH(QString, model);
        QFETCH(int, expected);
        // A 16-bit picture on purpose: the mask must be 8-bit whatever the depth of the input.
        const cv::Mat image = testimages::pattern(64, 48, 3, CV_16U);
        const cv::Mat mask = masks::modelMask(image, model.toStdString(), 0.5, {});
        if (expected < 0) {
            QVERIFY(mask.empty());
            return;
        }
        QCOMPARE(mask.type(), CV_8UC1);
        QCOMPARE(mask.size(), image.size());
        QCOMPARE(cv::countNonZero(mask != expected), 0);
    }

    // "All" and "none" are listed too: a cancelled call must return nothing even where the mask is
    // a constant fill.
    void cancelledGivesNothing_data()
    {
        QTest::addColumn<QString>("model");
        for (const char *m : {"All", "none", "Subject", "Background", "Portrait", "Landscape", "Sky", "Text Recovery"})
            QTest::newRow(m) << m;
    }

    void cancelledGivesNothing()
    {
        QFETCH(QString, model);
        cv::Mat truth;
        const cv::Mat image = subjectScene(0, truth);
        // The flag is set before the call, so this covers a request that is already cancelled when
        // it starts, not one stopped halfway.
        const std::atomic_bool cancel {true};
        QVERIFY(masks::modelMask(image, model.toStdString(), 0.5, {}, &cancel).empty());
        // The same call with a flag that stays false must give a mask, which shows that the empty
        // result above came from the cancel.
        const std::atomic_bool go {false};
        QVERIFY(!masks::modelMask(image, model.toStdString(), 0.5, {}, &go).empty());
    }

    void everyPixelFormat_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("channels");
        QTest::newRow("8-bit RGB") << int(CV_8U) << 3;
        QTest::newRow("16-bit RGB") << int(CV_16U) << 3;
        QTest::newRow("float RGB") << int(CV_32F) << 3;
        QTest::newRow("16-bit RGBA") << int(CV_16U) << 4;
        QTest::newRow("float RGBA") << int(CV_32F) << 4;
        QTest::newRow("8-bit grey") << int(CV_8U) << 1;
        QTest::newRow("float grey") << int(CV_32F) << 1;
    }

    void everyPixelFormat()
    {
        QFETCH(int, depth);
        QFETCH(int, channels);
        cv::Mat truth;
        const cv::Mat image = inFormat(subjectScene(2, truth), depth, channels);
        // This scene has no sky and no face to score against, so these models are held to the
        // mask's type and size; the overlap is measured for "Subject" alone, below.
        for (const char *model : {"Subject", "Sky", "Portrait"}) {
            const cv::Mat mask = masks::modelMask(image, model, 0.5, {});
            QCOMPARE(mask.type(), CV_8UC1);
            QCOMPARE(mask.size(), image.size());
        }
        // The shape stands out in every format, in grey by its stripes and
        // its brightness against the blurred ground.
        const double overlap = iou(masks::modelMask(image, "Subject", 0.5, {}), truth);
        // The floor is lower than in subjectFindsTheShape() because the grey formats lose the
        // colour difference.
        QVERIFY2(overlap >= 0.8, qPrintable(QString("IoU %1").arg(overlap)));
    }

    void tinyImages_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1 x 1") << 1 << 1;
        QTest::newRow("2 x 3") << 2 << 3;
        QTest::newRow("9 x 1") << 9 << 1;
        QTest::newRow("17 x 11") << 17 << 11;
    }

    void tinyImages()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // The pattern is made at least 2 x 2 and then cut down by nearest neighbour: the 9 x 1
        // case starts from a 9 x 2 pattern. No new values are mixed in by the reduction.
        cv::Mat image = testimages::pattern(std::max(width, 2), std::max(height, 2), 3, CV_8U);
        cv::resize(image, image, cv::Size(width, height), 0, 0, cv::INTER_NEAREST);
        for (const char *model : {"Subject", "Background", "Portrait", "Landscape", "Sky", "Text Recovery"}) {
            const cv::Mat mask = masks::modelMask(image, model, 0.5, {});
            QCOMPARE(mask.size(), image.size());
            QCOMPARE(mask.type(), CV_8UC1);
        }
        masks::ModelHints face;
        // The face fills the whole picture, so whatever is added around it for head and shoulders
        // has to be clipped at every side.
        face.faces.push_back(cv::Rect2d(0, 0, width, height));
        QCOMPARE(masks::modelMask(image, "Portrait", 0.5, face).size(), image.size());

        const masks::Superpixels sp = masks::superpixels(image, 0.125);
        // Pictures this small are labelled at their own size, not in a reduced copy.
        QCOMPARE(sp.labels.size(), image.size());
        QVERIFY(sp.count >= 1);
        QVERIFY(eachLabelConnected(sp.labels, sp.count));

        const masks::ObjectEncoder encoder = masks::prepareObjectEncoder(image);
        // The stroke covers every pixel, which leaves no unmarked area to serve as background.
        const cv::Mat seed(image.size(), CV_8U, cv::Scalar(255));
        QCOMPARE(masks::objectMask(encoder, seed, image.size()).size(), image.size());
        // The two results differ in size: objectMask() returns the size it is asked for,
        // objectAtPoint() that of the encoder's picture.
        QCOMPARE(masks::objectAtPoint(encoder, cv::Point2d(0, 0)).size(), encoder.image.size());
    }


    // Our colour cut gives the library's grabCut trimap to the pixel,
    // iteration by iteration, including its corner cases.
    void colourCutIsTheLibrarysCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("expectedDone");
        QTest::newRow("scene, one iteration") << "scene" << 1 << 1;
        QTest::newRow("scene, three iterations") << "scene" << 3 << 3;
        QTest::newRow("scene, a view into a larger picture") << "scene view" << 3 << 3;
        QTest::newRow("noise in a box") << "noise in a box" << 3 << 3;
        QTest::newRow("flat colours") << "flat colours" << 3 << 3;
        QTest::newRow("one colour") << "one colour" << 3 << 3;
        QTest::newRow("two colours") << "two colours" << 3 << 3;
        QTest::newRow("three foreground pixels") << "three foreground pixels" << 3 << 3;
        QTest::newRow("one column") << "one column" << 3 << 3;
        QTest::newRow("one row") << "one row" << 3 << 3;
        QTest::newRow("two by two") << "two by two" << 2 << 2;
        QTest::newRow("two columns") << "two columns" << 3 << 3;
        QTest::newRow("two rows") << "two rows" << 3 << 3;
        // The one case with zero finished iterations. The library throws in its first call,
        // libraryCut() catches it and returns its untouched clone, and ours has to match that
        // trimap.
        QTest::newRow("no foreground") << "no foreground" << 3 << 0;
    }

    void colourCutIsTheLibrarysCut()
    {
        QFETCH(QString, kind);
        QFETCH(int, iterations);
        QFETCH(int, expectedDone);
        cv::Mat image, trimap;
        cutCase(kind, image, trimap);
        const cv::Mat library = libraryCut(image, trimap, iterations);
        // Starts at a value that run() is never expected to return, so a count that was not passed
        // on cannot pass for a real one.
        int done = -1;
        const cv::Mat ours = ourCut(image, trimap, iterations, &done);
        const int differ = cv::countNonZero(library != ours);
        QVERIFY2(differ == 0, qPrintable(QString("%1 of %2 pixels differ from the library's cut").arg(differ).arg(int(ours.total()))));
        QCOMPARE(done, expectedDone);
        // Two cuts that both left the trimap alone would be equal as well. For the scenes, some
        // pixels must have changed sides.
        if (expectedDone > 0 && kind.startsWith("scene"))   // the cut decided something
            QVERIFY(cv::countNonZero(ours != trimap) > 0);
    }

    // The models' reduced copies are the library's INTER_AREA reductions to
    // the bit: fractional cells (the reduction of a 4000 x 3000 photograph
    // to 1333 x 1000 is 3.0008 x 3), whole factors, one side kept, cells of
    // many pixels, a view into a larger picture; and where it declines, the
    // library's own reduction is what the models get.
    void areaReductionIsTheLibrarys_data()
    {
        // `taken` tells whether areaReduce8u3 does the reduction itself. For 400 x 300 to 133 x
        // 100 a cell is 3.008 x 3 pixels and it does; for 640 x 480 to 21 x 16 a cell is about 30
        // x 30 and it declines.
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<bool>("taken");
        QTest::newRow("fraction along x, whole along y") << QSize(400, 300) << QSize(133, 100) << true;
        QTest::newRow("fractions both ways") << QSize(401, 301) << QSize(133, 100) << true;
        QTest::newRow("by three") << QSize(360, 240) << QSize(120, 80) << true;
        QTest::newRow("by four") << QSize(400, 300) << QSize(100, 75) << true;
        QTest::newRow("by two and three") << QSize(200, 300) << QSize(100, 100) << true;
        QTest::newRow("one side kept") << QSize(300, 200) << QSize(299, 200) << true;
        QTest::newRow("long side to 1024") << QSize(1500, 1000) << QSize(1024, 683) << true;
        QTest::newRow("cells of nine and more pixels") << QSize(640, 480) << QSize(71, 53) << true;
        QTest::newRow("a few pixels") << QSize(7, 5) << QSize(2, 1) << true;
        QTest::newRow("one column") << QSize(1, 50) << QSize(1, 7) << true;
        QTest::newRow("cells beyond the taps it keeps") << QSize(640, 480) << QSize(21, 16) << false;
        QTest::newRow("halving: the library's own rounding") << QSize(200, 100) << QSize(100, 50) << false;
        QTest::newRow("enlarging") << QSize(100, 80) << QSize(120, 80) << false;
        QTest::newRow("same size") << QSize(100, 80) << QSize(100, 80) << false;
    }

    void areaReductionIsTheLibrarys()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(bool, taken);
        // Noise over a picture: every rounding case turns up; and a view
        // whose rows are not contiguous.
        const cv::Mat large = testimages::withNoise(testimages::photo(from.width() + 9, from.height() + 5, 3), 0.25);
        // The larger picture leaves columns and rows on every side of the view, so code that reads
        // past the view or assumes contiguous rows picks up foreign pixels and differs.
        const cv::Mat image = large(cv::Rect(5, 3, from.width(), from.height()));
        QCOMPARE(image.type(), CV_8UC3);
        const cv::Size size(to.width(), to.height());
        cv::Mat library, ours;
        cv::resize(image, library, size, 0, 0, cv::INTER_AREA);
        // Asks the fast path alone first. It must decline exactly where the table says, and leave
        // the output empty when it does.
        QCOMPARE(masks::areaReduce8u3(image, size, ours), taken);
        if (!taken)
            QVERIFY(ours.empty());
        // The entry that takes every case: whether or not the fast path accepted the size, the
        // result has to equal the library's.
        masks::reduceArea(image, size, ours);
        QCOMPARE(ours.size(), library.size());
        const cv::Mat unequal = library != ours;
        // countNonZero takes one channel, so the comparison is viewed as single values. The total
        // in the message is multiplied by three for the same reason.
        const int differ = cv::countNonZero(unequal.reshape(1));
        QVERIFY2(differ == 0, qPrintable(QString("%1 of %2 values differ from the library's").arg(differ).arg(int(ours.total() * 3))));
    }

    // From the second iteration on, the cut starts from the last one's flow
    // and keeps what it finds only where every pixel's side is settled by a
    // clear margin; where two cuts tie, it cuts again from nothing, as the
    // library does, so that the tie falls the library's way.
    void colourCutStartsFromTheLastFlow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cutAgain");
        QTest::newRow("scene: the last flow is kept") << "scene" << false;
        QTest::newRow("a view into a larger picture: the last flow is kept") << "scene view" << false;
        QTest::newRow("one colour: every weight ties") << "one colour" << true;
        QTest::newRow("two colours: every weight ties") << "two colours" << true;
    }

    void colourCutStartsFromTheLastFlow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cutAgain);
        cv::Mat image, trimap;
        cutCase(kind, image, trimap);
        cv::Mat ours = trimap.clone();
        // The same starting state as in libraryCut(), which the result is compared with at the
        // end.
        cv::theRNG().state = 0x5eed5eedULL;
        // A named object, unlike in ourCut(), because its counters are read after the run.
        masks::ColourCut cut(image, ours);
        QCOMPARE(cut.run(3), 3);
        // Three iterations allow at most two fallbacks, as the first has no earlier flow to start
        // from. The tied cases need at least one and the scenes none.
        const int again = cut.counts().fallbacks;
        QVERIFY2((again > 0) == cutAgain, qPrintable(QString("cut again from nothing %1 of 2 times").arg(again)));
        // Whichever way an iteration was solved, the final trimap must still be the library's;
        // starting from the last flow may save work but not change a pixel.
        const int differ = cv::countNonZero(libraryCut(image, trimap, 3) != ours);
        QVERIFY2(differ == 0, qPrintable(QString("%1 pixels differ from the library's cut").arg(differ)));
    }

    // The cut is stopped between iterations by a cancel, and the thread's
    // generator is the only state it reads.
    void colourCutStopsOnCancel()
    {
        cv::Mat image, trimap;
        cutCase("scene", image, trimap);
        std::atomic_bool cancel {true};
        cv::Mat mask = trimap.clone();
        // With the flag already set, no iteration finishes and the trimap must come back
        // untouched, not half updated.
        QCOMPARE(masks::ColourCut(image, mask).run(3, &cancel), 0);
        QVERIFY(identical(mask, trimap));
        // Two runs from the same generator state must agree, so nothing may be carried from one
        // run to the next.
        QVERIFY(identical(ourCut(image, trimap, 3), ourCut(image, trimap, 3)));
    }

    void sameMaskOnEveryThread()
    {
        // The mask worker may run beside the analysis and other workers: the
        // models share no state, and grabCut's random start is fixed.
        cv::Mat truth;
        const cv::Mat image = subjectScene(1, truth);
        const cv::Mat alone = masks::modelMask(image, "Subject", 0.5, {});
        const masks::Superpixels aloneSp = masks::superpixels(image, 0.25);
        // Sized before the threads start, so the vectors never reallocate. Each thread writes its
        // own slot, which makes a lock unnecessary.
        std::vector<cv::Mat> results(4), labels(4);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&, i] {
                // OpenCV keeps one generator per thread. Each gets a different state here, so a
                // mask that depended on it would differ from the one computed alone.
                cv::theRNG().state = 1234 + i;   // whatever the thread's generator holds
                results[i] = masks::modelMask(image, i % 2 ? "Subject" : "Sky", 0.5, {});
                if (i % 2)
                    labels[i] = masks::superpixels(image, 0.25).labels;
            });
        // All threads are joined before the first check, because a failing QVERIFY returns at once
        // and destroying a running std::thread ends the program.
        for (std::thread &t : threads)
            t.join();
        const cv::Mat sky = masks::modelMask(image, "Sky", 0.5, {});
        // Odd slots hold "Subject" masks with their labels, even ones "Sky" masks, following the
        // same `i % 2` choice as in the threads.
        for (size_t i = 0; i < results.size(); ++i) {
            QVERIFY(identical(results[i], i % 2 ? alone : sky));
            if (i % 2)
                QVERIFY(identical(labels[i], aloneSp.labels));
        }
    }

    void unsupportedPixelsGiveNothing()
    {
        // An empty picture, signed 16-bit values and two channels are refused with an empty Mat.
        // The first goes through "All", so even the constant model has to look at its input.
        QVERIFY(masks::modelMask(cv::Mat(), "All", 0.5, {}).empty());
        QVERIFY(masks::modelMask(cv::Mat(20, 20, CV_16SC3, cv::Scalar(3)), "Subject", 0.5, {}).empty());
        QVERIFY(masks::modelMask(cv::Mat(20, 20, CV_8UC2, cv::Scalar(3)), "Sky", 0.5, {}).empty());
    }

    void portraitCoversTheFace_data()
    {
        QTest::addColumn<QRect>("face");
        QTest::newRow("face in the middle") << QRect(200, 90, 70, 84);
        QTest::newRow("face at the top left") << QRect(20, 10, 60, 70);
    }

    void portraitCoversTheFace()
    {
        QFETCH(QRect, face);
        cv::Mat truth;
        const cv::Mat image = subjectScene(0, truth);
        masks::ModelHints hints;
        hints.faces.push_back(cv::Rect2d(face.x(), face.y(), face.width(), face.height()));
        const cv::Mat portrait = masks::modelMask(image, "Portrait", 0.5, hints);
        QCOMPARE(portrait.size(), image.size());
        // The face box in whole pixels. At least 95 of 100 pixels in it must be selected, which
        // leaves room for a rounded outline at the corners.
        const cv::Rect box(face.x(), face.y(), face.width(), face.height());
        const double covered = double(cv::countNonZero(portrait(box) >= 128)) / box.area();
        QVERIFY2(covered >= 0.95, qPrintable(QString("covered %1").arg(covered)));
        // Head and shoulders, not the whole picture.
        QVERIFY(cv::countNonZero(portrait >= 128) < int(portrait.total() * 3 / 4));

        const cv::Mat landscape = masks::modelMask(image, "Landscape", 0.5, hints);
        cv::Mat sum;
        // "Landscape" must be the exact complement of "Portrait" for the same hints; the sum is
        // taken in 16 bits so that an overlap cannot saturate at 255.
        cv::add(portrait, landscape, sum, cv::noArray(), CV_16U);
        QCOMPARE(cv::countNonZero(sum != 255), 0);
    }

    void portraitWithoutFaceIsTheSubject()
    {
        cv::Mat truth;
        const cv::Mat image = subjectScene(1, truth);
        // Without a face hint the two names must give the same mask to the last value, not merely
        // a similar one.
        QVERIFY(identical(masks::modelMask(image, "Portrait", 0.5, {}), masks::modelMask(image, "Subject", 0.5, {})));
    }

    void textRegionsAreSelected()
    {
        // Given regions: each grown a little, nothing far from them.
        const cv::Mat image(300, 400, CV_8UC3, cv::Scalar(128, 128, 128));
        masks::ModelHints hints;
        hints.textRegions = {cv::Rect(40, 50, 200, 24), cv::Rect(100, 200, 120, 40)};
        const cv::Mat mask = masks::modelMask(image, "Text Recovery", 0.5, hints);
        QCOMPARE(mask.size(), image.size());
        for (const cv::Rect &r : hints.textRegions) {
            QCOMPARE(cv::countNonZero(mask(r) != 255), 0);
            // The region with two more pixels on each side, which must be fully selected: (40, 50,
            // 200, 24) becomes (38, 48, 204, 28).
            const cv::Rect ring = cv::Rect(r.x - 2, r.y - 2, r.width + 4, r.height + 4);
            QCOMPARE(cv::countNonZero(mask(ring) != 255), 0);
        }
        // The regions end at columns 240 and 220, so from column 300 on nothing may be selected.
        // The next check does the same for rows 120 to 179, which lie between the two.
        QCOMPARE(cv::countNonZero(mask(cv::Rect(300, 0, 100, 300))), 0);
        QCOMPARE(cv::countNonZero(mask(cv::Rect(0, 120, 400, 60))), 0);

        // Measured: a line of letters on a plain page.
        cv::Mat page(360, 640, CV_8UC3, cv::Scalar(235, 235, 235));
        cv::putText(page, "QUICK BROWN FOXES JUMP", cv::Point(30, 120), cv::FONT_HERSHEY_SIMPLEX, 1.4,
                    cv::Scalar(20, 20, 20), 3, cv::LINE_AA);
        const cv::Mat measured = masks::modelMask(page, "Text Recovery", 0.5, {});
        QCOMPARE(measured.size(), page.size());
        // A box in the body of the text line, just above its baseline at row 120. Over nine tenths
        // must be selected, so the gaps between letters and words have to be filled as well.
        const cv::Rect line(60, 90, 480, 30);
        QVERIFY2(cv::countNonZero(measured(line) >= 128) > line.area() * 9 / 10,
                 qPrintable(QString::number(cv::countNonZero(measured(line) >= 128))));
        QCOMPARE(cv::countNonZero(measured(cv::Rect(0, 220, 640, 140))), 0);

        // No text: nothing selected, but an answer.
        const cv::Mat plain = masks::modelMask(image, "Text Recovery", 0.5, {});
        QCOMPARE(plain.size(), image.size());
        // A plain page gives a mask of the right size that is all zero, not the empty Mat of an
        // unknown model or a cancelled call.
        QCOMPARE(cv::countNonZero(plain), 0);
    }

    void superpixelsPartitionTheImage_data()
    {
        QTest::addColumn<double>("grain");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("coarse") << 0.5 << 640 << 400;
        QTest::newRow("medium") << 0.25 << 640 << 400;
        QTest::newRow("fine") << 0.125 << 640 << 400;
        QTest::newRow("fine, reduced copy") << 0.125 << 2000 << 1200;
        QTest::newRow("tall and thin") << 0.25 << 30 << 500;
    }

    void superpixelsPartitionTheImage()
    {
        QFETCH(double, grain);
        QFETCH(int, width);
        QFETCH(int, height);
        const cv::Mat image = testimages::syntheticScene(width, height, 3);
        const masks::Superpixels sp = masks::superpixels(image, grain);
        QCOMPARE(sp.labels.type(), CV_32SC1);
        QVERIFY(sp.count > 1);
        // Labels are made on a copy of at most 1024 pixels a side. The 2000 x 1200 row has to be
        // reduced for this, and `scale` is what leads back to the picture.
        QVERIFY(sp.labels.cols <= 1024 && sp.labels.rows <= 1024);
        // One pixel of slack allows for rounding: a scale of 0.512 would turn a height of 1200
        // into 614.4, which no whole number of rows can match.
        QVERIFY(std::abs(sp.labels.cols - width * sp.scale) <= 1.0);
        QVERIFY(std::abs(sp.labels.rows - height * sp.scale) <= 1.0);

        double lo = 0, hi = 0;
        cv::minMaxLoc(sp.labels, &lo, &hi);
        QCOMPARE(int(lo), 0);
        QCOMPARE(int(hi), sp.count - 1);
        // With the range known to be 0 to count - 1, as many distinct labels as `count` means that
        // no number is skipped. The range check also has to come before eachLabelConnected(),
        // which uses labels as indices.
        std::set<int> present(sp.labels.begin<int>(), sp.labels.end<int>());
        QCOMPARE(int(present.size()), sp.count);
        QVERIFY(eachLabelConnected(sp.labels, sp.count));

        // A second run must give the very same labels, not just the same number of them.
        const masks::Superpixels again = masks::superpixels(image, grain);
        QCOMPARE(again.count, sp.count);
        QVERIFY(identical(again.labels, sp.labels));
    }

    void finerGrainGivesMoreSuperpixels()
    {
        // One picture for all three grains, so the counts depend on the grain alone: a smaller
        // value means smaller pieces and more of them.
        const cv::Mat image = testimages::syntheticScene(640, 400, 3);
        const int coarse = masks::superpixels(image, 0.5).count;
        const int medium = masks::superpixels(image, 0.25).count;
        const int fine = masks::superpixels(image, 0.125).count;
        QVERIFY2(coarse < medium && medium < fine, qPrintable(QString("%1 %2 %3").arg(coarse).arg(medium).arg(fine)));
    }

    void objectBrushFindsTheShape()
    {
        cv::Mat truth;
        const cv::Mat image = subjectScene(0, truth);
        const masks::ObjectEncoder encoder = masks::prepareObjectEncoder(image);
        QVERIFY(!encoder.image.empty());
        // The encoder may hold a reduced picture but never an enlarged one.
        QVERIFY(encoder.scale > 0 && encoder.scale <= 1.0);

        // A short stroke across the middle of the shape.
        cv::Mat seed = cv::Mat::zeros(image.size(), CV_8U);
        // The stroke is drawn in picture coordinates and covers a small part of the ellipse, so
        // the rest of the shape has to come from the model.
        cv::line(seed, cv::Point(200, 170), cv::Point(280, 210), cv::Scalar(255), 12);
        const cv::Mat object = masks::objectMask(encoder, seed, image.size());
        QCOMPARE(object.type(), CV_8UC1);
        QCOMPARE(object.size(), image.size());
        const double overlap = iou(object, truth);
        QVERIFY2(overlap >= 0.8, qPrintable(QString("IoU %1").arg(overlap)));
        // A corner far from the shape stays fully unselected, which the overlap score alone would
        // not guarantee.
        QCOMPARE(cv::countNonZero(object(cv::Rect(0, 0, 60, 60))), 0);

        // No stroke, no object.
        QCOMPARE(cv::countNonZero(masks::objectMask(encoder, cv::Mat::zeros(image.size(), CV_8U), image.size())), 0);
    }

    void hoverShowsThePartUnderThePoint()
    {
        cv::Mat truth;
        const cv::Mat image = subjectScene(2, truth);
        const masks::ObjectEncoder encoder = masks::prepareObjectEncoder(image);
        const cv::Mat inside = masks::objectAtPoint(encoder, cv::Point2d(190, 195));
        QCOMPARE(inside.type(), CV_8UC1);
        QCOMPARE(inside.size(), encoder.image.size());
        // The point is given in picture coordinates but the mask is in the encoder's: at a scale
        // of 0.5, (190, 195) would be looked up at (95, 97).
        const cv::Point p(int(190 * encoder.scale), int(195 * encoder.scale));
        QCOMPARE(int(inside.at<uchar>(p)), 255);
        // The part lies within the shape (its edge blurred by the reduction).
        cv::Mat small;
        cv::resize(truth, small, encoder.image.size(), 0, 0, cv::INTER_AREA);
        // Two rounds of 3 x 3 allow the part to reach two pixels past the reduced shape.
        cv::dilate(small, small, cv::Mat(), cv::Point(-1, -1), 2);
        QCOMPARE(cv::countNonZero(inside & ~small), 0);

        QVERIFY(masks::objectAtPoint(encoder, cv::Point2d(-5, 10)).empty());
        // The picture is 360 rows high, so row 360 is the first one outside. A point beyond any
        // side gives an empty Mat, as does an encoder without a picture.
        QVERIFY(masks::objectAtPoint(encoder, cv::Point2d(10, 360)).empty());
        QVERIFY(masks::objectAtPoint(masks::ObjectEncoder(), cv::Point2d(10, 10)).empty());
    }

    void featherSoftensOnlyNearTheEdge_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("none") << 0.0;
        QTest::newRow("one pixel") << 1.0;
        QTest::newRow("five pixels") << 5.0;
        QTest::newRow("forty pixels") << 40.0;
        // A fractional radius: the test uses its whole part, 12, and so demands untouched pixels
        // from that distance on.
        QTest::newRow("fractional") << 12.6;
    }

    void featherSoftensOnlyNearTheEdge()
    {
        QFETCH(double, radius);
        cv::Mat mask = cv::Mat::zeros(200, 300, CV_8U);
        // The selection runs to the top, bottom and right borders, so the edge at column 100 is
        // the only one. Softening along the picture's borders would fail the checks on the far
        // columns.
        mask(cv::Rect(100, 0, 200, 200)).setTo(255);
        const cv::Mat feathered = masks::featherMask(mask, radius);
        QCOMPARE(feathered.type(), mask.type());
        QCOMPARE(feathered.size(), mask.size());
        // Below one pixel there is nothing to soften, and the mask must come back unchanged.
        if (radius < 1) {
            QVERIFY(identical(feathered, mask));
            return;
        }
        const int r = int(radius);
        // Farther than the radius from the edge: exactly as before.
        QCOMPARE(cv::countNonZero(feathered.colRange(0, 100 - r)), 0);
        // With a radius of 5, columns 0 to 94 stay 0 and columns 105 to 299 stay 255; only the ten
        // columns between may change.
        QCOMPARE(cv::countNonZero(feathered.colRange(100 + r, 300) != 255), 0);
        // At the edge: between, rising across it.
        const uchar *row = feathered.ptr<uchar>(100);
        // Both pixels beside the edge must have moved from their old values, so returning the mask
        // unchanged fails for any radius from 1 on.
        QVERIFY(row[99] > 0 && row[100] < 255);
        // The ramp may have flat steps but must never fall while crossing from outside to inside.
        for (int x = 100 - r; x < 100 + r; ++x)
            QVERIFY(row[x] <= row[x + 1]);
    }
};

QTEST_GUILESS_MAIN(TestSelectionModels)
#include "tst_selectionmodels.moc"
