// The repair filters: Remove passes, spot healing and dust and scratches,
// rendered through the pipeline on generated photographs.

#include "EngineFixtures.h"
#include "engine/Pipeline.h"
#include "engine/ops/Repair.h"
#include "masks/Strokes.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace pixwork;

namespace {

// The fixture geometry is shared by the painting, the strokes and the regions below. The disc
// covers x 58 to 82 and y 313 to 337, well away from the scratch, so a test can treat either one
// alone. Moving a point means checking the fixed regions in the data tables too.
constexpr int kWidth = 512, kHeight = 384;
const cv::Point kDisc(70, 325);
constexpr int kDiscRadius = 12;
const cv::Point kScratchFrom(300, 250), kScratchTo(420, 300);

// The brush size whose radius on the fixture is `radius` pixels.
double brushFor(int radius)
{
    // This inverts radius = (brush - 0.5) * base / 49.5 + 0.5, with base taken from the longer
    // side: 512 / 32 = 16. A radius of 14 gives 13.5 * 49.5 / 16 + 0.5, about 42.3.
    const double base = std::max(kWidth, kHeight) / 32.0;
    return (radius - 0.5) * 49.5 / base + 0.5;
}

QVariantMap stroke(const std::vector<cv::Point> &points, int radius, const QString &mode = "basic-add")
{
    QVariantList list;
    for (const cv::Point &p : points)
        list.append(QVariant(QVariantList {p.x, p.y}));
    return {{"mode", mode}, {"brushSize", brushFor(radius)}, {"points", list}};
}

// Two pixels wider than the painted disc, so its soft edge lies inside the hole and is not left as
// a dark rim.
QVariantMap discStroke() { return stroke({kDisc}, kDiscRadius + 2); }

QVariantMap scratchStroke()
{
    std::vector<cv::Point> points;
    // Multiplying before dividing matters because these are integer points: step 1 is (120, 50) /
    // 12 = (10, 4), yet step 12 still lands exactly on kScratchTo. Dividing first would end at
    // (120, 48).
    for (int i = 0; i <= 12; ++i)
        points.push_back(kScratchFrom + (kScratchTo - kScratchFrom) * i / 12);
    return stroke(points, 3);
}

// The seed is fixed by default, so two renders of one pass can be compared pixel for pixel.
QVariantMap pass(const QVariantList &strokes, double steps = 16.5, int seed = 1)
{
    return {{"strokes", strokes}, {"steps", steps}, {"seed", seed}};
}

// The clean photograph in the given format: 8-bit or 16-bit RGB, or grey.
cv::Mat cleanPhoto(int type)
{
    const cv::Mat rgb8 = testimages::syntheticScene(kWidth, kHeight, 11);
    cv::Mat out;
    if (CV_MAT_CN(type) == 1)
        cv::cvtColor(rgb8, out, cv::COLOR_RGB2GRAY);
    else
        out = rgb8;
    if (CV_MAT_DEPTH(type) == CV_16U) {
        cv::Mat wide;
        // A factor of 257 maps 255 to 65535, so the 8-bit range fills the 16-bit range exactly.
        out.convertTo(wide, CV_MAKETYPE(CV_16U, out.channels()), 257.0);
        // Detail below the 8-bit steps, so that a 16-bit round trip shows.
        cv::Mat ramp(wide.size(), CV_MAKETYPE(CV_16U, wide.channels()));
        // The rows add 0 to 199, less than the 257 of one 8-bit step. Code that drops to 8 bits on
        // the way would lose these values.
        for (int y = 0; y < ramp.rows; ++y)
            ramp.row(y).setTo(cv::Scalar::all(y % 200));
        // cv::add saturates, so a white pixel stays at 65535 instead of wrapping round to black.
        cv::add(wide, ramp, out);
    }
    return out;
}

// The photograph with a dark disc and a 3-px scratch painted on it.
cv::Mat damaged(const cv::Mat &clean)
{
    // Painting on a clone keeps the clean photograph intact, as the tests score against it
    // afterwards.
    cv::Mat out = clean.clone();
    // Scales the 8-bit paint values to the depth of the photograph: the dark 15 becomes 3855 and
    // the light 235 becomes 60395 in 16 bits.
    const double unit = clean.depth() == CV_16U ? 257.0 : 1.0;
    cv::circle(out, kDisc, kDiscRadius, cv::Scalar::all(15 * unit), cv::FILLED, cv::LINE_AA);
    cv::line(out, kScratchFrom, kScratchTo, cv::Scalar::all(235 * unit), 3, cv::LINE_AA);
    return out;
}

// Where the strokes reach, as the engine paints them.
cv::Mat strokeArea(const QVariantList &strokes)
{
    // The mask has the size of the fixture, so it fits only images of kWidth by kHeight.
    cv::Mat mask = cv::Mat::zeros(kHeight, kWidth, CV_8U);
    ::masks::paintStrokes(mask, ::masks::parseStrokes(strokes), {});
    return mask;
}

// Peak signal-to-noise ratio in dB over the pixels where the mask is set, with a peak value of
// 1.0. Higher means closer: a gain of 10 dB is a mean squared error ten times smaller.
double maskedPsnr(const cv::Mat &a, const cv::Mat &b, const cv::Mat &mask)
{
    cv::Mat fa = fixtures::toFloat(a), fb = fixtures::toFloat(b), d;
    cv::absdiff(fa, fb, d);
    d = d.mul(d);
    const double mse = cv::mean(d, mask)[0];
    // The floor on the error avoids a division by zero for identical images and caps the result at
    // 120 dB.
    return 10.0 * std::log10(1.0 / std::max(mse, 1e-12));
}

// Passes are keyed "apply1", "apply2" and so on. An empty map leaves the filter in place with
// nothing to repair.
QVariantMap removeFilter(const QVariantMap &passes)
{
    return fixtures::filter("Inpaint", "Inpaint", passes);
}

// Here the strokes travel in "subjectSettings" beside the filter's own parameters, which stay
// empty, unlike the Remove filter, whose strokes sit inside its passes.
QVariantMap subjectFilter(const QString &category, const QString &model, const QVariantList &strokes)
{
    QVariantMap f = fixtures::filter(category, model, {});
    f.insert("subjectSettings", QVariantMap {{"strokes", strokes}, {"feather", 100}});
    return f;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to supply the
// rows of the test it is named after. The pipelines are local to the tests or to render(), so no
// cached image passes from one test to another; the request counter is the only member they share.
class TestEngineRepair : public QObject
{
    Q_OBJECT

private:
    // Counts up across all the tests, so every request gets a uid of its own, even when one
    // pipeline runs the same parameters twice.
    int requests = 0;

    PipelineRequest request(const cv::Mat &pixels, const QVariantMap &params, QRect roi = {},
                            const QStringList &order = {})
    {
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(pixels);
        r.imageUid = QStringLiteral("repair");
        r.params = params;
        // QVariantMap returns its keys sorted, so the default order is alphabetical. A test that
        // needs "Sharpen" before "Inpaint", or "Exposure Adjust" before "Dust Removal", must pass
        // the order itself.
        r.filterOrder = order.isEmpty() ? params.keys() : order;
        // A default QRect is null and stands for the whole image.
        r.roi = roi.isNull() ? QRect(0, 0, pixels.cols, pixels.rows) : roi;
        return r;
    }

    cv::Mat render(Pipeline &pipeline, const cv::Mat &pixels, const QVariantMap &params, QRect roi = {},
                   QStringList *steps = nullptr)
    {
        // Records each report as "status:step", the form the step name tests compare with. Without
        // a list the reports are dropped.
        const StepFn onStep = [steps](const QString &status, const QString &step) {
            if (steps)
                steps->append(status + QLatin1Char(':') + step);
        };
        // The clone gives the caller pixels of its own, which stay valid and unchanged when the
        // pipeline runs again or is destroyed.
        return pipeline.run(request(pixels, params, roi), ProcessContext(), onStep).image.pixels().clone();
    }

    // Uses a new pipeline for the call, so the result cannot come from an earlier render. The
    // tests take their reference images this way.
    cv::Mat render(const cv::Mat &pixels, const QVariantMap &params, QRect roi = {})
    {
        Pipeline pipeline;
        return render(pipeline, pixels, params, roi);
    }

private slots:
    void removeFillsTheStrokesAndKeepsTheRest_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("steps");
        QTest::newRow("8-bit balanced") << int(CV_8UC3) << 16.5;
        QTest::newRow("8-bit speed") << int(CV_8UC3) << 9.7;
        QTest::newRow("8-bit quality") << int(CV_8UC3) << 25.0;
        QTest::newRow("16-bit balanced") << int(CV_16UC3) << 31.0;
        QTest::newRow("grey quality") << int(CV_8UC1) << 50.0;
    }
    void removeFillsTheStrokesAndKeepsTheRest()
    {
        QFETCH(int, type);
        QFETCH(double, steps);
        const cv::Mat clean = cleanPhoto(type);
        const cv::Mat input = damaged(clean);
        const QVariantList strokes {discStroke(), scratchStroke()};
        const cv::Mat out = render(input, {{"Inpaint", removeFilter({{"apply1", pass(strokes, steps)}})}});
        QCOMPARE(out.type(), input.type());
        QCOMPARE(out.size(), input.size());

        const cv::Mat area = strokeArea(strokes);
        cv::Mat scored;
        // A 9 x 9 ellipse reaches 4 px beyond the strokes, so the score also covers the seam
        // between the fill and the photograph.
        cv::dilate(area, scored, cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
        const double before = maskedPsnr(input, clean, scored), after = maskedPsnr(out, clean, scored);
        // Comparing with the damaged input, not with a fixed score, lets one limit serve every
        // format and step count in the table.
        QVERIFY2(after >= before + 10.0, qPrintable(QString("PSNR %1 -> %2 dB").arg(before).arg(after)));

        // Farther than 16 px from the strokes nothing changes.
        cv::Mat near, far, diff;
        // A 33 x 33 ellipse reaches 16 px from its centre, which is the distance the check allows.
        cv::dilate(area, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {33, 33}));
        cv::bitwise_not(near, far);
        cv::absdiff(out, input, diff);
        std::vector<cv::Mat> planes;
        cv::split(diff, planes);
        cv::Mat changed = cv::Mat::zeros(diff.size(), CV_8U);
        // The channels are joined with OR, so a change in a single channel marks the pixel. In the
        // far area the count must be exactly zero, with no tolerance.
        for (const cv::Mat &plane : planes)
            changed |= plane != 0;
        QCOMPARE(cv::countNonZero(changed & far), 0);
    }

    void passesApplyInOrderAndRepeatExactly()
    {
        const cv::Mat input = damaged(cleanPhoto(CV_8UC3));
        // Overlapping passes: the second fills a hole whose surroundings the
        // first has just repaired.
        const QVariantMap first = pass({discStroke()}, 16.5, 1);
        // The second hole is centred at x = 88 with radius 10 and starts at 78, while the first
        // reaches 84, so the two overlap by about 6 px.
        const QVariantMap second = pass({stroke({kDisc + cv::Point(18, 0)}, 10)}, 16.5, 2);

        const cv::Mat both = render(input, {{"Inpaint", removeFilter({{"apply1", first}, {"apply2", second}})}});
        const cv::Mat one = render(input, {{"Inpaint", removeFilter({{"apply1", first}})}});
        // Rendering the second pass on the finished result of the first must equal both passes in
        // one request.
        const cv::Mat inTurn = render(one, {{"Inpaint", removeFilter({{"apply1", second}})}});
        QVERIFY(cv::norm(both, inTurn, cv::NORM_INF) == 0);
        const cv::Mat reversed = render(render(input, {{"Inpaint", removeFilter({{"apply1", second}})}}),
                                        {{"Inpaint", removeFilter({{"apply1", first}})}});
        // Guards the check above: if the order made no difference here, equality would not show
        // that the passes ran in order.
        QVERIFY(cv::norm(both, reversed, cv::NORM_INF) > 0);

        // An empty or missing pass between them is skipped.
        const cv::Mat gap = render(input, {{"Inpaint", removeFilter({{"apply1", first}, {"apply2", QVariantMap()},
                                                                        {"apply3", second}})}});
        QVERIFY(cv::norm(both, gap, cv::NORM_INF) == 0);

        // The same pass gives the same pixels, in a fresh pipeline and from the cache.
        Pipeline pipeline;
        const QVariantMap params {{"Inpaint", removeFilter({{"apply1", first}, {"apply2", second}})}};
        // The first render through this pipeline starts with nothing kept; the second repeats the
        // request, so a result reused from the first must match as well.
        QVERIFY(cv::norm(both, render(pipeline, input, params), cv::NORM_INF) == 0);
        QVERIFY(cv::norm(both, render(pipeline, input, params), cv::NORM_INF) == 0);
    }

    void regionsAndUndoAgreeWithTheWholeRender_data()
    {
        QTest::addColumn<QRect>("roi");
        QTest::newRow("over the disc") << QRect(30, 280, 120, 90);
        // This region starts at the centre of the disc, so its left border runs through the hole.
        // The other two hold their damage whole.
        QTest::newRow("cutting the disc") << QRect(kDisc.x, kDisc.y - 30, 100, 60);
        QTest::newRow("over the scratch") << QRect(280, 230, 160, 100);
    }
    void regionsAndUndoAgreeWithTheWholeRender()
    {
        QFETCH(QRect, roi);
        const cv::Mat input = damaged(cleanPhoto(CV_8UC3));
        const QVariantMap withPass {{"Inpaint", removeFilter({{"apply1", pass({discStroke(), scratchStroke()})}})}};
        const cv::Mat whole = render(input, withPass);

        Pipeline pipeline;
        // The region goes through a pipeline that has not rendered the whole image, so it cannot
        // simply be cut out of an earlier full result.
        const cv::Mat region = render(pipeline, input, withPass, roi);
        const cv::Rect r(roi.x(), roi.y(), roi.width(), roi.height());
        QVERIFY(cv::norm(region, whole(r), cv::NORM_INF) == 0);

        // Undoing the pass (its key removed) gives the image of today back.
        const cv::Mat undone = render(pipeline, input, {{"Inpaint", removeFilter({})}}, roi);
        QVERIFY(cv::norm(undone, input(r), cv::NORM_INF) == 0);
    }

    // After a filter that changes pixels, regions still agree with the whole
    // render: the repair reads the whole image as that filter left it, and a
    // change of that filter's settings is a different repaired image.
    void regionsAgreeAfterPixelChangingFilters_data()
    {
        QTest::addColumn<QString>("upstream");
        QTest::addColumn<QString>("repair");
        QTest::newRow("sharpen, remove") << "Sharpen" << "Inpaint";
        QTest::newRow("exposure, remove") << "Exposure Adjust" << "Inpaint";
        QTest::newRow("exposure, dust") << "Exposure Adjust" << "Dust Removal";
    }
    void regionsAgreeAfterPixelChangingFilters()
    {
        QFETCH(QString, upstream);
        QFETCH(QString, repair);
        const cv::Mat input = damaged(cleanPhoto(CV_8UC3));
        // The strength reaches only the first filter. The repair settings stay equal, so a
        // repaired image looked up by those settings alone would be the wrong one.
        const auto params = [&](double strength) {
            const QVariantMap first = upstream == "Sharpen"
                ? fixtures::filter("Sharpen", "Lens Blur v2", {{"param2", strength}, {"isLens", true}})
                : fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", strength}});
            const QVariantMap second = repair == "Inpaint"
                ? removeFilter({{"apply1", pass({discStroke(), scratchStroke()})}})
                : subjectFilter("Dust Removal", "dswn", {discStroke(), scratchStroke()});
            return QVariantMap {{upstream, first}, {repair, second}};
        };
        // Passed explicitly, since sorted keys would put the repair first in two of the three
        // rows.
        const QStringList order {upstream, repair};
        const auto run = [&](Pipeline &pipeline, double strength, QRect roi) {
            return pipeline.run(request(input, params(strength), roi, order), ProcessContext(),
                                [](const QString &, const QString &) {})
                .image.pixels()
                .clone();
        };
        const QRect all(0, 0, kWidth, kHeight);
        // Separate pipelines for the two references, so neither can affect the other.
        Pipeline fresh, again;
        const cv::Mat whole = run(fresh, 0.8, all), otherWhole = run(again, 0.3, all);
        // The two strengths must give different images, or the loop below could not notice a
        // mix-up between them.
        QVERIFY(cv::norm(whole, otherWhole, cv::NORM_INF) > 0);

        Pipeline pipeline;
        // The first region starts at x = 84, just right of the disc, the second holds the end of
        // the scratch, and the whole image comes last, so the regions are rendered before any full
        // result exists in this pipeline.
        for (const QRect &roi : {QRect(kDisc.x + 14, kDisc.y - 20, 60, 40), QRect(400, 270, 50, 50), all}) {
            const cv::Rect r(roi.x(), roi.y(), roi.width(), roi.height());
            QVERIFY(cv::norm(run(pipeline, 0.8, roi), whole(r), cv::NORM_INF) == 0);
            // Another setting of the filter before: not the repaired image of the first.
            QVERIFY(cv::norm(run(pipeline, 0.3, roi), otherWhole(r), cv::NORM_INF) == 0);
        }
    }

    void spotHealingFillsSmallSpots_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("8-bit") << int(CV_8UC3);
        QTest::newRow("16-bit") << int(CV_16UC3);
        QTest::newRow("grey") << int(CV_8UC1);
    }
    void spotHealingFillsSmallSpots()
    {
        QFETCH(int, type);
        const cv::Mat clean = cleanPhoto(type);
        const cv::Mat input = damaged(clean);
        // Only the disc is stroked. The scratch stays in the picture but lies outside the scored
        // area.
        const QVariantList strokes {discStroke()};
        QStringList steps;
        Pipeline pipeline;
        const cv::Mat out = render(pipeline, input, {{"GAN Removal", subjectFilter("GAN Removal", "GAN Removal", strokes)}},
                                   {}, &steps);
        QCOMPARE(out.type(), input.type());
        cv::Mat scored;
        cv::dilate(strokeArea(strokes), scored, cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
        const double before = maskedPsnr(input, clean, scored), after = maskedPsnr(out, clean, scored);
        QVERIFY2(after >= before + 10.0, qPrintable(QString("PSNR %1 -> %2 dB").arg(before).arg(after)));
        // The whole list is compared, so an additional step report would fail the test too.
        QCOMPARE(steps, QStringList {"Removing spots:GAN Removal-GAN Removal"});
        // Repeatable.
        QVERIFY(cv::norm(out, render(input, {{"GAN Removal", subjectFilter("GAN Removal", "GAN Removal", strokes)}}),
                         cv::NORM_INF) == 0);
    }

    void stepNamesOfTheRepairs()
    {
        const cv::Mat input = damaged(cleanPhoto(CV_8UC3));
        QStringList steps;
        Pipeline pipeline;
        render(pipeline, input, {{"Inpaint", removeFilter({{"apply1", pass({discStroke()})}})}}, {}, &steps);
        QCOMPARE(steps, QStringList {"Removing objects:Inpaint-Inpaint"});
        // The recorder appends, so the list must be emptied before the next render.
        steps.clear();
        render(pipeline, input, {{"Dust Removal", subjectFilter("Dust Removal", "dswn", {})}}, {}, &steps);
        // The parentheses are needed: QCOMPARE is a macro, and the comma between the two strings
        // would otherwise split its arguments.
        QCOMPARE(steps, (QStringList {"Initializing:Dust Removal-dustRemoval", "Removing dust:Dust Removal-Dust Removal"}));
    }

    void dustStrokesAddAndRemove()
    {
        // A blot larger than any speck is repaired once a stroke covers it.
        const cv::Mat clean = cleanPhoto(CV_8UC3);
        const cv::Mat input = damaged(clean);
        const QVariantList strokes {discStroke()};
        const cv::Mat out = render(input, {{"Dust Removal", subjectFilter("Dust Removal", "dswn", strokes)}});
        cv::Mat scored;
        cv::dilate(strokeArea(strokes), scored, cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
        QVERIFY(maskedPsnr(out, clean, scored) >= maskedPsnr(input, clean, scored) + 10.0);
    }

    void dustWithoutStrokesCleansSpecksAndScratches()
    {
        // 80 seeded specks of radius 1-3 and four 1-px scratches.
        cv::Mat clean;
        cv::cvtColor(testimages::photo(kWidth, kHeight, 5, CV_8U), clean, cv::COLOR_BGR2RGB);
        cv::Mat input = clean.clone(), grey;
        cv::cvtColor(clean, grey, cv::COLOR_RGB2GRAY);
        cv::Mat specks = cv::Mat::zeros(clean.size(), CV_8U);
        // A fixed seed repeats the same dust on every run. Adding or removing a draw shifts all
        // the later ones and so changes the whole pattern.
        cv::RNG rng(23);
        for (int i = 0; i < 80; ++i) {
            // The margin of 8 px keeps a speck of radius 3 fully inside the image.
            const cv::Point c(rng.uniform(8, kWidth - 8), rng.uniform(8, kHeight - 8));
            // The upper bound of uniform() is exclusive, so the radius is 1, 2 or 3.
            const int r = rng.uniform(1, 4);
            // Dark on light ground, light on dark: they stand out.
            const int v = grey.at<uint8_t>(c) > 128 ? 10 : 245;
            cv::circle(input, c, r, cv::Scalar::all(v), cv::FILLED);
            cv::circle(specks, c, r, cv::Scalar(255), cv::FILLED);
        }
        for (int i = 0; i < 4; ++i) {
            const cv::Point a(rng.uniform(20, kWidth - 20), rng.uniform(20, kHeight - 20));
            // The end may fall outside the picture, as the start can be 20 px from the border and
            // the offset up to 60; cv::line clips it.
            const cv::Point b = a + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60));
            cv::line(input, a, b, cv::Scalar::all(grey.at<uint8_t>(a) > 128 ? 5 : 250), 1);
            // The mask is drawn with the same geometry and without smoothing, so it marks exactly
            // the painted pixels.
            cv::line(specks, a, b, cv::Scalar(255), 1);
        }
        const cv::Mat out = render(input, {{"Dust Removal", subjectFilter("Dust Removal", "dswn", {})}});
        QCOMPARE(out.type(), input.type());
        const double before = maskedPsnr(input, clean, specks), after = maskedPsnr(out, clean, specks);
        QVERIFY2(after >= before + 10.0, qPrintable(QString("PSNR %1 -> %2 dB").arg(before).arg(after)));

        // Away from the dust (farther than 3 px) the picture keeps its pixels:
        // at most 0.2 % of the image changes by more than 8/255.
        cv::Mat near, diff, changed;
        // A 7 x 7 ellipse reaches 3 px, the distance named above.
        cv::dilate(specks, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
        std::vector<cv::Mat> planes;
        cv::absdiff(out, input, diff);
        cv::split(diff, planes);
        changed = cv::Mat::zeros(diff.size(), CV_8U);
        for (const cv::Mat &plane : planes)
            changed |= plane > 8;
        // The share is taken of the whole image, not of the area away from the dust: of 512 * 384
        // = 196608 pixels, at most 393 may change.
        const double share = double(cv::countNonZero(changed & ~near)) / double(changed.total());
        QVERIFY2(share <= 0.002, qPrintable(QString("%1 % changed away from the dust").arg(share * 100.0)));
    }

    // The repaired whole image a repair keeps counts in the request's
    // memory estimate, even for a small region of a large input.
    void repairedImageCountsInTheMemoryEstimate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("remove") << "Inpaint";
        QTest::newRow("dust") << "Dust Removal";
    }
    void repairedImageCountsInTheMemoryEstimate()
    {
        QFETCH(QString, name);
        const cv::Mat input(3000, 4000, CV_8UC3, cv::Scalar(90, 120, 150));   // 36 MB
        const QVariantMap repair = name == "Inpaint" ? removeFilter({{"apply1", pass({discStroke()})}})
                                                     : subjectFilter("Dust Removal", "dswn", {});
        Pipeline pipeline;
        // The budget grows with the number of OpenCV threads, plus a fixed 30 MiB. That fixed
        // part, 31457280 bytes, is smaller than the 36000000 bytes of one whole image. The 64-bit
        // casts matter: 48 MiB times 43 threads would already overflow a 32-bit int.
        pipeline.setMemoryBudget(qint64(std::max(1, cv::getNumThreads())) * (qint64(48) << 20) + (qint64(30) << 20));
        // Returns the message of the refusal, or an empty string when the request runs through.
        // Other exceptions are not caught here.
        const auto refusal = [&](const QVariantMap &params) {
            try {
                pipeline.run(request(input, params, QRect(0, 0, 100, 100)), ProcessContext(),
                             [](const QString &, const QString &) {});
            } catch (const Refused &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        // The control: the same small region without a repair fits the budget, so the refusal on
        // the next line comes from the repair.
        QCOMPARE(refusal({}), QString());
        QCOMPARE(refusal({{name, repair}}), QStringLiteral("Out of memory"));
    }

    void cancelDuringAPassGivesNoResult()
    {
        const cv::Mat input = damaged(cleanPhoto(CV_8UC3));
        // Many holes: the pass looks at the cancel flag between them.
        QVariantList strokes;
        // The centres are 40 px apart and the radius is 6, which leaves about 28 px between
        // neighbours, so they stay twelve separate holes. The last one, at x = 470, still fits the
        // width.
        for (int i = 0; i < 12; ++i)
            strokes.append(stroke({cv::Point(30 + 40 * i, 40)}, 6));
        const QVariantMap params {{"Inpaint", removeFilter({{"apply1", pass(strokes)}})}};
        // The flag is shared by the context, which is cancelled through it, and by the progress
        // callback, which sets it.
        auto flag = std::make_shared<std::atomic_bool>(false);
        ProcessContext ctx(flag, [flag](double done) {
            // Waiting for progress beyond 0.2 makes the cancel arrive while the work is under way,
            // not before it starts.
            if (done > 0.2)
                flag->store(true);
        });
        Pipeline pipeline;
        QVERIFY_THROWS_EXCEPTION(Cancelled, pipeline.run(request(input, params), ctx, [](const QString &, const QString &) {}));
        // Nothing half-done was kept: the next render is whole and equals a fresh one.
        const cv::Mat after = render(pipeline, input, params);
        QVERIFY(cv::norm(after, render(input, params), cv::NORM_INF) == 0);
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineRepair)
#include "tst_engine_repair.moc"
