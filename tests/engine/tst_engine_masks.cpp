// Selection masks in the engine: strokes over the models, the mask worker's
// answers and signals, and the filters that apply a selection.

#include "EngineFixtures.h"

#include "TEngineController.h"
#include "TMaskController.h"
#include "TMathUtils.h"
#include "TSelectionPreview.h"
#include "engine/Pipeline.h"
#include "engine/Selection.h"
#include "masks/Strokes.h"

#include <QPainter>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <thread>

namespace {

using Points = QList<QPointF>;

// Points become lists of [x, y]. The id key is left out when empty; only the Super-pixel strokes
// in these tests pass one. Each stroke carries grain 0.25, the Regular ones too, and the
// superpixel test builds its reference with that same value.
QVariantMap stroke(const QString &mode, const Points &points, double brushSize = 50, const QString &id = QString())
{
    QVariantList list;
    for (const QPointF &p : points)
        list.append(QVariant(QVariantList {p.x(), p.y()}));
    QVariantMap s {{"mode", mode}, {"points", list}, {"brushSize", brushSize}, {"grain", 0.25}};
    if (!id.isEmpty())
        s.insert("id", id);
    return s;
}

// The fixed sensitivity of 0.5 is also what the cache test passes to modelMask(). Feathering is a
// fraction: 0.1 corresponds to 10.0 in featherMask().
QVariantMap subject(const QString &model, const QVariantList &strokes = {}, double feathering = 0)
{
    return {{"model", model}, {"sensitivity", 0.5}, {"feathering", feathering}, {"strokes", strokes}};
}

// The selection the engine's filters apply for these settings.
cv::Mat engineSelection(const cv::Mat &pixels, const QVariantMap &settings)
{
    // A cache of its own for each call, so no mask from an earlier comparison can be returned.
    pixwork::SelectionCache cache;
    const QString key = pixwork::imageIdentity("/photos/masks.png", pixels);
    return cache.selection(key, key + "#0", pixels, pixwork::SelectionSettings::from(settings)).mask;
}

// Overlap of two masks as intersection over union, counting values from 128 up as selected. With
// 90 pixels in both and 100 in either, the result is 0.9. Two empty masks agree fully, which also
// avoids dividing by zero.
double iou(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat ia, ib, both, any;
    cv::compare(a, 127, ia, cv::CMP_GT);
    cv::compare(b, 127, ib, cv::CMP_GT);
    cv::bitwise_and(ia, ib, both);
    cv::bitwise_or(ia, ib, any);
    const int u = cv::countNonZero(any);
    return u == 0 ? 1.0 : double(cv::countNonZero(both)) / u;
}

// The same threshold as in iou(). In a 320 by 240 mask, 1536 selected pixels of 76800 give 0.02.
double selectedShare(const cv::Mat &mask)
{
    cv::Mat on;
    cv::compare(mask, 127, on, cv::CMP_GT);
    return double(cv::countNonZero(on)) / double(mask.total());
}

QVariantMap filterWith(const QString &category, const QString &model, const QVariantMap &params,
                       const QVariantMap &subjectSettings)
{
    QVariantMap f = fixtures::filter(category, model, params);
    f.insert("subjectSettings", subjectSettings);
    return f;
}

// Runs one request and blocks until the engine signals a result. An empty region asks for the
// whole image. After 30 seconds without a result the returned matrix is empty, which callers
// notice by its size or with empty().
cv::Mat render(TEngineController &engine, const cv::Mat &input, const QVariantMap &filters, const QStringList &order,
               const QRect &region = QRect())
{
    // Set up before the request starts, so the signal cannot come too early to be counted.
    QSignalSpy done(&engine, &TEngineController::procResultChanged);
    QVariantMap controls = filters;
    controls.insert("changesCount", 1);
    engine.startProc(fixtures::imageMap(input), region, controls, order, true);
    if (!done.wait(30000))
        return {};
    return ImageData::fromVariant(engine.procResult().value("image")).pixels();
}

// A clear blue sky over the upper third of fields and trees, 8-bit RGB.
cv::Mat skyOverLand(int width, int height)
{
    // The generator's seed is fixed, so each call with the same size gives the same picture.
    cv::Mat image(height, width, CV_8UC3);
    cv::RNG rng(3);
    cv::Mat grain(height, width, CV_8UC3);
    // The upper bound is exclusive, so the grain runs from 0 to 59. Added to the land's highest
    // base value of 100 it stays below 255.
    rng.fill(grain, cv::RNG::UNIFORM, 0, 60);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The horizon waves between 0.35 and 0.45 of the height. At 240 rows that is row 84 to
            // row 108, so the top 60 rows, which the denoise test looks at, are sky in each
            // column.
            const int horizon = int(height * (0.4 + 0.05 * std::sin(x * 0.03)));
            const double t = double(y) / height;
            cv::Vec3b &p = image.at<cv::Vec3b>(y, x);
            // The sky gets no grain, only a vertical gradient, from (80, 130, 230) in the top row
            // to about (120, 158, 230) at 0.4 of the height.
            if (y < horizon)
                p = cv::Vec3b(uchar(80 + 100 * t), uchar(130 + 70 * t), 230);
            else if (((x / 21) + (y / 15)) % 3 == 0)
                p = cv::Vec3b(90, 70, 40) + grain.at<cv::Vec3b>(y, x);
            else
                p = cv::Vec3b(60, 100, 40) + grain.at<cv::Vec3b>(y, x);
        }
    return image;
}

// Grain: the mean absolute difference to the image's own local mean, over a mask.
double roughness(const cv::Mat &image, const cv::Mat &where)
{
    // Averages the difference for each channel over the non-zero pixels of the mask and adds the
    // three. The sum also contains real texture, so it is only compared between two pictures over
    // the same mask.
    cv::Mat local, d;
    cv::blur(image, local, cv::Size(5, 5));
    cv::absdiff(image, local, d);
    const cv::Scalar m = cv::mean(d, where);
    return m[0] + m[1] + m[2];
}

} // namespace

// Engine calls answer through signals, so these slots attach a spy or a lambda first, make the
// call, and then let the event loop run until the answer arrives. Tests of the selection cache,
// the pipeline and the brush arithmetic call those directly and need no waiting.
class TestEngineMasks : public QObject
{
    Q_OBJECT

private slots:
    // The brush radius is half the diameter the size slider shows.
    void brushRadiusIsHalfTheSliderDiameter_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("radius");
        // The diameter follows the longer side L, whichever way the image lies. At 640 by 480, 50
        // units are 640 / 16 = 40 px across, a radius of 20. A radius that is not whole is
        // rounded: 39.38 px across gives 19.69 and so 20.
        QTest::newRow("smallest") << 0.5 << QSize(3200, 2000) << 1;
        QTest::newRow("10 units") << 10.0 << QSize(3200, 2000) << 20;     // 39.38 px across
        QTest::newRow("25 units") << 25.0 << QSize(2000, 3200) << 50;     // 99.99 px across
        QTest::newRow("50 units") << 50.0 << QSize(3200, 2000) << 100;    // L / 16 across
        // Above 50 units the diameter grows evenly from L / 16 to L / 4. Halfway, at L 3200, that
        // is 200 + 0.5 * 600 = 500 px, a radius of 250.
        QTest::newRow("75 units") << 75.0 << QSize(3200, 2000) << 250;
        QTest::newRow("largest") << 100.0 << QSize(3200, 2000) << 400;   // L / 4 across
        // Sizes above 100 units are held at the largest brush.
        QTest::newRow("beyond") << 250.0 << QSize(3200, 2000) << 400;
        QTest::newRow("other image") << 50.0 << QSize(640, 480) << 20;
    }
    void brushRadiusIsHalfTheSliderDiameter()
    {
        QFETCH(double, size);
        QFETCH(QSize, image);
        QFETCH(int, radius);
        QCOMPARE(TMathUtils::mapBrushSize(size, image), radius);
    }

    // The size slider's conversions: units to diameter and back, with the
    // step just below 50 units that the two branches leave.
    void brushDiameterAndUnits_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("diameter");
        // The rows below 50 units lie on a line from 1 px at 0.5 units with a slope of 200 / 49.5
        // px for L 3200. At 10 units: 1 + 9.5 * 200 / 49.5 = 39.38.
        QTest::newRow("0.5 units") << 0.5 << QSize(3200, 2000) << 1.0;
        QTest::newRow("10 units") << 10.0 << QSize(3200, 2000) << 39.38;
        QTest::newRow("25 units") << 25.0 << QSize(2000, 3200) << 99.99;
        QTest::newRow("50 units") << 50.0 << QSize(3200, 2000) << 200.0;
        QTest::newRow("75 units") << 75.0 << QSize(3200, 2000) << 500.0;
        QTest::newRow("100 units") << 100.0 << QSize(3200, 2000) << 800.0;
        QTest::newRow("50 units, 6000 px") << 50.0 << QSize(6000, 4000) << 375.0;
        QTest::newRow("100 units, 6000 px") << 100.0 << QSize(4000, 6000) << 1500.0;
        // On the lower line, 1 + 46.7775 * 200 / 49.5 = 190. That line approaches 201 px just
        // under 50 units, while 50 units themselves give 200, which is the step between the
        // branches.
        QTest::newRow("190 px") << 47.2775 << QSize(3200, 2000) << 190.0;
        QTest::newRow("210 px") << 50.8333 << QSize(3200, 2000) << 210.0;
        // An image without a size has no longer side to scale by, so both conversions give 0.
        QTest::newRow("no image") << 50.0 << QSize(-1, -1) << 0.0;
    }
    void brushDiameterAndUnits()
    {
        QFETCH(double, size);
        QFETCH(QSize, image);
        QFETCH(double, diameter);
        QVERIFY2(std::abs(TMathUtils::brushDiameter(size, image) - diameter) < 0.01,
                 qPrintable(QString::number(TMathUtils::brushDiameter(size, image))));
        // Starts from the table's diameter and not from the one just computed, so that an error in
        // one direction cannot cancel an error in the other.
        const double back = TMathUtils::brushUnits(diameter, image);
        QVERIFY2(std::abs(back - (image.width() > 0 ? size : 0.0)) < 0.001, qPrintable(QString::number(back)));
    }

    // Stepping down from a 1 px brush gives -1 px: below 0.5 units, which the
    // slider clamps, so the brush stays at 1 px.
    void brushUnitsBelowOnePixel()
    {
        QVERIFY(TMathUtils::brushUnits(-1, QSize(3200, 2000)) < 0.5);
        // The lower end of the scale is exact: 1 px and 0.5 units belong together in both
        // directions.
        QCOMPARE(TMathUtils::brushUnits(1, QSize(3200, 2000)), 0.5);
    }

    // The engine paints a Regular stroke where the overlay draws it.
    void regularStrokeAgreesWithTheOverlay_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("brushSize");
        QTest::addColumn<Points>("points");
        // A single point must still leave a disc. The other rows add joined segments, a brush that
        // reaches past the border, and a thin brush on a picture taller than it is wide.
        QTest::newRow("dab") << QSize(320, 240) << 50.0 << Points {{100, 120}};
        QTest::newRow("line") << QSize(320, 240) << 30.0 << Points {{40, 40}, {120, 60}, {200, 180}};
        QTest::newRow("large brush at the edge") << QSize(400, 300) << 90.0 << Points {{10, 150}, {60, 290}};
        QTest::newRow("tall image, fine brush") << QSize(180, 360) << 12.0 << Points {{20, 20}, {160, 340}};
    }
    void regularStrokeAgreesWithTheOverlay()
    {
        QFETCH(QSize, image);
        QFETCH(double, brushSize);
        QFETCH(Points, points);
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(image.width(), image.height()));
        const QVariantMap s = stroke("basic-add", points, brushSize);
        const cv::Mat engineMask = engineSelection(pixels, subject("none", {s}));
        QVERIFY(cv::countNonZero(engineMask) > 0);

        TSelectionPreview overlay;
        // The overlay is as large as the image, so its item coordinates are image pixels and no
        // scaling enters the comparison.
        overlay.setSize(QSizeF(image));
        overlay.setImageSize(image);
        overlay.setMaskColor(Qt::red);
        overlay.setStrokes({s});
        QImage painted(image, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground the alpha channel holds only what the overlay painted. The mask
        // colour is opaque, so a fully covered pixel reads 255.
        painted.fill(Qt::transparent);
        {
            // The scope ends the painter before the pixels are read.
            QPainter p(&painted);
            overlay.paint(&p);
        }
        cv::Mat overlayMask(image.height(), image.width(), CV_8U);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                overlayMask.at<uchar>(y, x) = uchar(qAlpha(painted.pixel(x, y)));
        const double agreement = iou(engineMask, overlayMask);
        // The remaining 2 percent allow for rim pixels that the two painters may round
        // differently.
        QVERIFY2(agreement >= 0.98, qPrintable(QString::number(agreement)));
    }

    // Strokes in order over the model; the special strokes.
    void strokesOverTheModel_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<double>("minShare");
        QTest::addColumn<double>("maxShare");
        const QVariantMap add = stroke("basic-add", {{100, 100}, {200, 120}}, 60);
        const QVariantMap sub = stroke("basic-sub", {{100, 100}, {200, 120}}, 60);
        const QVariantMap empty {{"mode", "empty"}};
        const QVariantMap fill {{"mode", "fill"}};
        QTest::newRow("nothing") << subject("none") << 0.0 << 0.0;
        QTest::newRow("everything") << subject("All") << 1.0 << 1.0;
        // At this image size 60 units are 32 px across. A path about 102 px long covers some 4070
        // of 76800 pixels, or 5 percent, well inside the bounds.
        QTest::newRow("add") << subject("none", {add}) << 0.02 << 0.5;
        // Same path and same size, so the later stroke must remove the earlier one to the last
        // pixel. This also shows that strokes apply in the order of the list.
        QTest::newRow("sub after add clears") << subject("none", {add, sub}) << 0.0 << 0.0;
        // Taking that 5 percent from the whole leaves about 95 percent, below the upper bound of
        // 0.98. A subtraction without effect would leave 1.0 and fail.
        QTest::newRow("sub from everything") << subject("All", {sub}) << 0.5 << 0.98;
        // The "empty" stroke clears what the model selected, even the whole image. Strokes after
        // it start from nothing, as the next row shows.
        QTest::newRow("empty alone is no selection") << subject("All", {empty}) << 0.0 << 0.0;
        QTest::newRow("empty then add") << subject("none", {empty, add}) << 0.02 << 0.5;
        QTest::newRow("fill") << subject("none", {fill}) << 1.0 << 1.0;
        QTest::newRow("fill then sub") << subject("none", {fill, sub}) << 0.5 << 0.98;
        // A record with a super-pixel mode but no points and no indices is accepted and selects
        // nothing.
        QTest::newRow("placeholder") << subject("none", {QVariantMap {{"mode", "add"}, {"grain", 0.25}, {"indices", QVariantList()}}})
                                     << 0.0 << 0.0;
        // An unrecognised model name gives an empty mask of the normal size and type instead of an
        // error.
        QTest::newRow("unknown model") << subject("Nothing like it") << 0.0 << 0.0;
    }
    void strokesOverTheModel()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(double, minShare);
        QFETCH(double, maxShare);
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(320, 240));
        const cv::Mat mask = engineSelection(pixels, settings);
        QCOMPARE(mask.size(), pixels.size());
        QCOMPARE(mask.type(), CV_8U);
        const double share = selectedShare(mask);
        QVERIFY2(share >= minShare && share <= maxShare, qPrintable(QString::number(share)));
    }

    // A Super-pixel stroke selects the whole superpixels its points touch.
    void superpixelStrokeSelectsWholeSuperpixels()
    {
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(320, 240));
        const QVariantMap s = stroke("add", {{50, 60}, {52, 61}}, 50, "sp-1");
        const cv::Mat mask = engineSelection(pixels, subject("none", {s}));
        // Computed with the grain that stroke() writes into its records. Another grain would cut
        // the picture differently, and the labels could not be compared with the mask.
        const masks::Superpixels sp = masks::superpixels(pixels, 0.25);
        QVERIFY(sp.count > 0);
        cv::Mat labels;
        // The labels can be smaller than the picture. Nearest-neighbour scaling repeats whole
        // labels, where an interpolating one would blend two numbers into a third that names an
        // unrelated superpixel.
        cv::resize(sp.labels, labels, pixels.size(), 0, 0, cv::INTER_NEAREST);
        // Matrix access takes the row first, so the stroke point (50, 60) is read at (60, 50).
        const int touched = labels.at<int>(60, 50);
        cv::Mat expected;
        cv::compare(labels, touched, expected, cv::CMP_EQ);
        cv::Mat selected;
        cv::compare(mask, 127, selected, cv::CMP_GT);
        // Every pixel of the touched superpixel is selected; nothing far from the stroke is.
        cv::Mat missing;
        // Only selected pixels that are lacking count here, not additional ones, because the
        // stroke's second point may lie in a neighbouring superpixel that is then rightly selected
        // as well.
        cv::bitwise_and(expected, ~selected, missing);
        QCOMPARE(cv::countNonZero(missing), 0);
        QCOMPARE(int(mask.at<uchar>(230, 310)), 0);
        // "sub" of the same superpixels clears them again.
        const cv::Mat cleared = engineSelection(pixels, subject("none", {s, stroke("sub", {{50, 60}}, 50, "sp-2")}));
        // The clearing stroke has one point only, in the superpixel of the first stroke's first
        // point, so just that pixel is checked.
        QCOMPARE(int(cleared.at<uchar>(60, 50)), 0);
    }

    // Each call is answered once with its image's uid; a newer call for the
    // same image replaces an unanswered one; earlier models stay listed.
    void everyMaskCallIsAnsweredOnce()
    {
        TEngineController engine;
        QSignalSpy answers(&engine, &TEngineController::maskGenerated);
        // At 2600 pixels this image is wider than the 2048 that a texture may measure, so its
        // answers also exercise the reduction in size.
        const QVariantMap wide = fixtures::imageMap(fixtures::to8u(fixtures::scene(2600, 120)), "/photos/wide.png");
        const QVariantMap small = fixtures::imageMap(fixtures::to8u(fixtures::scene(200, 150)), "/photos/small.png");

        auto answersFor = [&](const QString &uid) {
            QList<QList<QVariant>> found;
            for (const auto &a : answers)
                if (a.at(0).toString() == uid)
                    found.append(a);
            return found;
        };
        // The spy is not emptied between steps, so the expected number is the total since the
        // start: 2, then 3, then 4. The additional wait catches a surplus answer that arrives
        // late.
        auto settle = [&](int expected) {
            QTRY_COMPARE_WITH_TIMEOUT(answers.count(), expected, 20000);
            QTest::qWait(300);   // and nothing more arrives
            QCOMPARE(answers.count(), expected);
        };
        // An answer holds two maps: the first leads from model name to texture id, the second from
        // texture id to image. Each listed model must have its texture in the same answer, as one
        // channel within the size limit.
        auto checkTextures = [](const QList<QVariant> &answer) {
            const QVariantMap hashes = answer.at(1).toMap();
            const QVariantMap textures = answer.at(2).toMap();
            for (const QVariant &id : hashes) {
                const ImageData t = ImageData::fromVariant(textures.value(id.toString()));
                QVERIFY(!t.isNull());
                QCOMPARE(t.channels(), 1);
                QVERIFY(std::max(t.width(), t.height()) <= 2048);
            }
        };

        // The first call for the wide image is replaced before it could answer.
        engine.editSubjectMask(wide, subject("All"));
        // Follows at once for the same image, so it takes the place of the waiting "All" call. The
        // small image's call is separate and keeps its own answer, which makes two in all.
        engine.editSubjectMask(wide, subject("none"));
        engine.editSubjectMask(small, subject("All"));
        settle(2);
        QCOMPARE(answersFor("/photos/wide.png").size(), 1);
        // The single answer for the wide image must belong to the newer of its two calls.
        QVERIFY(answersFor("/photos/wide.png").at(0).at(1).toMap().contains("none"));
        QCOMPARE(answersFor("/photos/small.png").size(), 1);
        QVERIFY(answersFor("/photos/small.png").at(0).at(1).toMap().contains("All"));
        checkTextures(answersFor("/photos/wide.png").at(0));

        // A model already made is answered from the cache; earlier models stay.
        engine.editSubjectMask(wide, subject("All"));
        settle(3);
        engine.editSubjectMask(wide, subject("none", {stroke("add", {{30, 30}}, 50, "stroke-a")}));
        settle(4);
        const QList<QVariant> last = answers.last();
        QCOMPARE(last.at(0).toString(), QStringLiteral("/photos/wide.png"));
        const QVariantMap hashes = last.at(1).toMap();
        QVERIFY(hashes.contains("none") && hashes.contains("All"));
        // Different masks need different texture ids, or one would be shown in place of the other.
        QVERIFY(hashes.value("none") != hashes.value("All"));
        checkTextures(last);
        // The Super-pixel stroke's own area is a texture under its id.
        const ImageData area = ImageData::fromVariant(last.at(2).toMap().value("stroke-a"));
        QVERIFY(!area.isNull());
        QVERIFY(cv::countNonZero(area.pixels()) > 0);
        // The later calls for the wide image brought no further answer for the small one.
        QCOMPARE(answersFor("/photos/small.png").size(), 1);
    }

    // Denoise limited to a selection: less noise inside, the input's own
    // bytes beyond the feathered edge, and region renders agree with the whole.
    void denoiseStaysInsideItsSelection_data()
    {
        QTest::addColumn<bool>("skyPicture");
        QTest::addColumn<QVariantMap>("selection");
        // On the 360-pixel picture 50 units are 22.5 px across and 100 units are 90. Thus 80 units
        // give 22.5 + 0.6 * 67.5 = 63 px, a radius of 32 once rounded.
        const QVariantList disc {stroke("basic-add", {{90, 120}}, 80)};   // a disc of radius 32
        QTest::newRow("stroke, sharp edge") << false << subject("none", disc);
        QTest::newRow("stroke, feathered") << false << subject("none", disc, 0.08);
        QTest::newRow("sky") << true << subject("Sky", {}, 0.05);
    }
    void denoiseStaysInsideItsSelection()
    {
        QFETCH(bool, skyPicture);
        QFETCH(QVariantMap, selection);
        const cv::Mat noisy = skyPicture ? fixtures::noisy(skyOverLand(360, 240), 5.0)
                                         : fixtures::noisy(fixtures::to8u(fixtures::scene(360, 240)), 12.0);
        const QVariantMap filters {
            {"Denoise", filterWith("Denoise", "Severe Noise", {{"param1", 0.8}, {"param2", 0.01}}, selection)}};
        TEngineController engine;
        engine.setExporting(true);
        const cv::Mat out = render(engine, noisy, filters, {"Denoise"});
        // A render that timed out is empty and stops the test here.
        QCOMPARE(out.size(), noisy.size());

        // The selection before feathering: the sky must be found for the test to mean anything.
        const double feathering = selection.value("feathering").toDouble();
        QVariantMap sharp = selection;
        sharp.insert("feathering", 0);
        cv::Mat inside;
        // Made from the noisy picture, the same input the engine selected from, since a model may
        // decide differently on other pixels.
        cv::compare(engineSelection(noisy, sharp), 127, inside, cv::CMP_GT);
        if (skyPicture)
            QVERIFY(cv::countNonZero(inside(cv::Rect(0, 0, 360, 60))) > 0.9 * 360 * 60);
        cv::Mat core;
        // Takes 3 pixels off the rim. roughness() looks 2 pixels to each side, so its windows then
        // stay within the selection and do not mix in unprocessed neighbours.
        cv::erode(inside, core, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
        QVERIFY(cv::countNonZero(core) > 1000);
        QVERIFY(roughness(out, core) < 0.6 * roughness(noisy, core));

        // Beyond the feather every byte is the input's.
        const int reach = int(std::ceil(feathering * 100)) + 2;
        cv::Mat near;
        cv::dilate(inside, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
        // At least a tenth of the picture must lie outside, or the check for untouched bytes would
        // compare next to nothing.
        QVERIFY(cv::countNonZero(near) < int(near.total()) * 0.9);
        cv::Mat diff;
        cv::absdiff(out, noisy, diff);
        cv::Mat changed;
        // Adds the three channels into one, so a change in a single channel is enough to count.
        // The 8-bit sum saturates at 255 and cannot wrap round to 0.
        cv::transform(diff, changed, cv::Matx13f(1, 1, 1));
        changed.setTo(0, near);
        QCOMPARE(cv::countNonZero(changed), 0);

        // A region render gives the same pixels as the whole render there.
        const QRect region(40, 60, 120, 100);
        const cv::Mat part = render(engine, noisy, filters, {"Denoise"}, region);
        QCOMPARE(part.size(), cv::Size(region.width(), region.height()));
        cv::Mat partDiff;
        cv::absdiff(part, out(cv::Rect(region.x(), region.y(), region.width(), region.height())), partDiff);
        double worst = 0;
        // minMaxLoc() takes a single channel, so the channels are laid side by side first. One
        // level of difference is allowed, as region and whole may round differently.
        cv::minMaxLoc(partDiff.reshape(1), nullptr, &worst);
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }

    // "All" without strokes is exactly the render without a selection.
    void wholeImageSelectionIsTheUnmaskedRender()
    {
        const cv::Mat input = fixtures::noisy(fixtures::to8u(fixtures::scene(300, 200)), 8.0);
        const QStringList order {"Denoise", "Exposure Adjust", "Sharpen", "White Balance Adjust"};
        // With an empty selection the key is not added at all, so the plain render is one whose
        // filters were given no selection, not one with a default selection.
        auto filters = [](const QVariantMap &selection) {
            QVariantMap f {
                {"Denoise", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.6}})},
                {"Exposure Adjust", fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", 0.7}})},
                {"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard v2", {{"std_blur", 0.6}})},
                {"White Balance Adjust", fixtures::filter("White Balance Adjust", "White Balance", {{"temperature", 0.7}})},
            };
            if (!selection.isEmpty())
                for (auto it = f.begin(); it != f.end(); ++it) {
                    // The map's value is converted to a copy, so the changed copy has to be
                    // written back through the iterator.
                    QVariantMap m = it.value().toMap();
                    m.insert("subjectSettings", selection);
                    it.value() = m;
                }
            return f;
        };
        TEngineController engine;
        engine.setExporting(true);
        const cv::Mat plain = render(engine, input, filters({}), order);
        // Feathering is at its highest here. With the whole image selected it must still not fade
        // the filters towards the picture's borders.
        const cv::Mat all = render(engine, input, filters(subject("All", {}, 1.0)), order);
        QVERIFY(!plain.empty());
        cv::Mat diff;
        cv::absdiff(plain, all, diff);
        QCOMPARE(cv::countNonZero(diff.reshape(1)), 0);
        // While a selection of nothing leaves the input as it was.
        const cv::Mat nothing = render(engine, input, filters(subject("none")), order);
        cv::absdiff(nothing, input, diff);
        QCOMPARE(cv::countNonZero(diff.reshape(1)), 0);
    }

    // A long render kept for later requests is reused only for the same selection.
    void renderCacheKnowsTheSelection()
    {
        const cv::Mat input = fixtures::noisy(fixtures::to8u(fixtures::scene(160, 120)), 10.0);
        pixwork::Pipeline pipeline;
        // Pixels, uid, order and parameters are the same in each call; only the selection on
        // Denoise varies. A cache key that left the selection out would therefore return the wrong
        // picture.
        auto run = [&](const QVariantMap &selection) {
            pixwork::PipelineRequest r;
            r.requestUid = 1;
            r.image = ImageData(input);
            r.imageUid = "/photos/cache.png";
            r.params = {
                {"Denoise", filterWith("Denoise", "Severe Noise", {{"param1", 0.8}}, selection)},
                {"Enhance", fixtures::filter("Enhance", "StandardMax", {{"scale", 2.0}})},
            };
            r.filterOrder = {"Denoise", "Enhance"};
            r.roi = QRect(0, 0, input.cols, input.rows);
            return pipeline.run(r, {}, [](const QString &, const QString &) {}).image.pixels().clone();
        };
        const cv::Mat left = run(subject("none", {stroke("basic-add", {{40, 60}}, 60)}));
        const quint64 kept = pipeline.renderCacheCounts().kept;
        // Something must have been kept, or the zero reuse checked below would prove nothing.
        QVERIFY(kept >= 1);
        const cv::Mat right = run(subject("none", {stroke("basic-add", {{120, 60}}, 60)}));
        QCOMPARE(pipeline.renderCacheCounts().reused, quint64(0));
        cv::Mat diff;
        cv::absdiff(left, right, diff);
        QVERIFY(cv::countNonZero(diff.reshape(1)) > 0);
        // Repeats the second request exactly. The counter going from 0 to 1 shows that the entry
        // is found when the selection is equal, not only passed over when it differs.
        run(subject("none", {stroke("basic-add", {{120, 60}}, 60)}));
        QCOMPARE(pipeline.renderCacheCounts().reused, quint64(1));
    }

    // The box of the strokes' areas in input pixels.
    void boundingBoxOfStrokes_data()
    {
        QTest::addColumn<QVariantList>("strokes");
        QTest::addColumn<QRectF>("box");
        const QSize image(400, 300);
        const int r1 = TMathUtils::mapBrushSize(20, image), r2 = TMathUtils::mapBrushSize(60, image);
        // Points at pixel centres: each disc covers the pixels within r of its centre.
        auto disc = [](double x, double y, int r) { return QRectF(x - 0.5 - r, y - 0.5 - r, 2 * r + 1, 2 * r + 1); };
        // A subtracting stroke widens the box just as an adding one does. The discs at the ends of
        // a straight segment already bound everything between them.
        QTest::newRow("two strokes")
            << QVariantList {stroke("basic-add", {{100.5, 80.5}, {140.5, 90.5}}, 20), stroke("basic-sub", {{300.5, 200.5}}, 60)}
            << (disc(100.5, 80.5, r1) | disc(140.5, 90.5, r1) | disc(300.5, 200.5, r2));
        // The disc alone would run from (-15, 270) to (26, 311). Cut to the image, 26 by 30 pixels
        // remain.
        QTest::newRow("clipped at the edge")
            << QVariantList {stroke("basic-add", {{5.5, 290.5}}, 60)}
            << (disc(5.5, 290.5, r2) & QRectF(0, 0, 400, 300));
        QTest::newRow("none") << QVariantList {} << QRectF();
        // A stroke record without points has no area, so the box stays null as it does for an
        // empty list.
        QTest::newRow("empty") << QVariantList {QVariantMap {{"mode", "empty"}}} << QRectF();
    }
    void boundingBoxOfStrokes()
    {
        QFETCH(QVariantList, strokes);
        QFETCH(QRectF, box);
        TEngineController engine;
        QSignalSpy boxes(&engine, &TEngineController::boundingBoxCalculated);
        const QVariantMap image = fixtures::imageMap(fixtures::to8u(fixtures::scene(400, 300)));
        engine.calculateBoundingBox(image, {{"model", "None"}, {"strokes", strokes}, {"feathering", 0}});
        QVERIFY(boxes.wait(10000));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.at(0).at(0).toRectF(), box);
    }

    // Setting the value already held sends no signal, so two calls give one. The count is also
    // read by property name, the way a QML binding reaches it.
    void inpaintCountNotifies()
    {
        TEngineController engine;
        QSignalSpy changed(&engine, &TEngineController::totalInpaintCountChanged);
        QCOMPARE(engine.totalInpaintCount(), 0);
        engine.setTotalInpaintCount(2);
        engine.setTotalInpaintCount(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(engine.totalInpaintCount(), 2);
        QCOMPARE(engine.property("totalInpaintCount").toInt(), 2);
    }

    void encoderCacheIsBracketedBySamSignals()
    {
        TEngineController engine;
        QStringList events;
        // With this object as context the lambdas run on the test's own thread, so the list needs
        // no lock even if the engine works elsewhere.
        connect(&engine, &TEngineController::samProcessing, this, [&] { events << "processing"; });
        connect(&engine, &TEngineController::samDoneProcessing, this, [&] { events << "done"; });
        const QVariantMap image = fixtures::imageMap(fixtures::to8u(fixtures::scene(320, 240)));
        engine.cacheSamEncoder(image);
        engine.cacheSamEncoder(image);   // already made: answered all the same
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 20000);
        QCOMPARE(events.count("processing"), 2);
        // Only the first and last events are fixed. The second call's start may come before or
        // after the first call's end, so both orders of the middle two pass.
        QCOMPARE(events.first(), QStringLiteral("processing"));
        QCOMPARE(events.last(), QStringLiteral("done"));
        QVERIFY(events.indexOf("done") > events.indexOf("processing"));
    }

    void superpixelsCarryTheirLabels()
    {
        TEngineController engine;
        QSignalSpy generated(&engine, &TEngineController::superpixelsGenerated);
        const QVariantMap image = fixtures::imageMap(fixtures::to8u(fixtures::scene(320, 240)), "/photos/sp.png");
        engine.generateSuperpixels(image, 0.25);
        QVERIFY(generated.wait(20000));
        QCOMPARE(generated.at(0).at(0).toString(), QStringLiteral("/photos/sp.png"));
        QCOMPARE(generated.at(0).at(1).toDouble(), 0.25);
        const ImageData labels = ImageData::fromVariant(generated.at(0).at(2));
        QVERIFY(!labels.isNull());
        QCOMPARE(labels.channels(), 1);
        double lo = 0, hi = 0;
        // Labels start at 0, and a highest label of at least 1 means that the picture was divided
        // into two superpixels or more.
        cv::minMaxLoc(labels.pixels(), &lo, &hi);
        QCOMPARE(lo, 0.0);
        QVERIFY(hi >= 1);
    }

    void hoverIsAnswered()
    {
        TEngineController engine;
        QSignalSpy hover(&engine, &TEngineController::subjectMaskHoverUpdated);
        const QVariantMap image = fixtures::imageMap(fixtures::to8u(fixtures::scene(320, 240)));
        engine.updateSelectionMaskHover(image, subject("Subject"), QPointF(10, 10));
        // Called before control returns to the event loop, so the first position is still
        // unanswered when this one arrives.
        engine.updateSelectionMaskHover(image, subject("Subject"), QPointF(160, 120));
        QVERIFY(hover.wait(20000));
        QTest::qWait(200);
        QCOMPARE(hover.count(), 1);   // the newer position replaced the older
    }

    // "regenerateMask": the subject's mask comes before the analysis' result.
    void regeneratedMaskComesFirst()
    {
        TEngineController engine;
        QStringList events;
        // The lambda takes only the leading arguments of the signal. Any mask for another model
        // would be recorded as "other" and break the exact comparison at the end.
        connect(&engine, &TEngineController::maskGenerated, this,
                [&](const QString &, const QVariantMap &hashes) { events << (hashes.contains("Subject") ? "mask" : "other"); });
        connect(&engine, &TEngineController::autoPilotFinished, this, [&] { events << "finished"; });
        engine.autoPilot(fixtures::imageMap(fixtures::to8u(fixtures::scene(320, 240)), "/photos/auto.png"),
                         {{"regenerateMask", true}});
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("finished"), 60000);
        QCOMPARE(events, (QStringList {"mask", "finished"}));
    }

    void selectionModelsSayMask()
    {
        TEngineController engine;
        const QVariantMap info = engine.modelParamInfo();
        auto maskOf = [&](const QString &category, const QString &model) {
            // A missing key at any level yields an empty map and finally an invalid QVariant,
            // which is what the last two checks look for.
            return info.value(category).toMap().value(model).toMap().value("gui").toMap().value("parameters").toMap().value("mask");
        };
        // The default must be true, not merely present, for these filters that work within a
        // selection.
        for (const auto &[category, model] : std::initializer_list<std::pair<QString, QString>> {
                 {"Denoise", "Severe Noise"}, {"Sharpen", "Lens Blur v2"}, {"Exposure Adjust", "Exposure G"},
                 {"White Balance Adjust", "White Balance"}, {"Text Recovery", "Text Refine"}, {"Vozid Udizi", "SuperFocusV2"}})
            QCOMPARE(maskOf(category, model).toMap().value("default").toBool(), true);
        QVERIFY(!maskOf("Face Recovery", "Face Recovery").isValid());
        QVERIFY(!maskOf("Enhance", "Standard V2").isValid());
    }

    // A selection made ahead serves the render of the same image object: the
    // render makes no mask of its own and gives the pixels of a render that
    // made the selection itself; asked for at once, it waits for it.
    void selectionMadeAheadServesTheRender_data()
    {
        QTest::addColumn<bool>("madeFirst");
        QTest::newRow("made before the render") << true;
        QTest::newRow("render asked at once") << false;
    }
    void selectionMadeAheadServesTheRender()
    {
        QFETCH(bool, madeFirst);
        const cv::Mat input = fixtures::noisy(fixtures::to8u(fixtures::scene(320, 240)), 6.0);
        const QVariantMap selection = subject("Subject", {}, 0.1);
        const QVariantMap filters {
            {"Sharpen", filterWith("Sharpen", "Sharpen Standard v2", {{"std_blur", 0.6}}, selection)}};
        // The reference comes from an engine that prepared nothing, so its render makes the
        // selection by itself.
        TEngineController fresh;
        fresh.setExporting(true);
        const cv::Mat expected = render(fresh, input, filters, {"Sharpen"});
        QVERIFY(!expected.empty());
        QCOMPARE(fresh.selectionsMadeCount(), 2);   // the model's mask and the feathered selection

        TEngineController engine;
        engine.setExporting(true);
        const QVariantMap image = fixtures::imageMap(input);
        // Image and selection must be the ones the render uses later. The map is built once and
        // passed to both calls so that they refer to the same image object.
        engine.prepareSelection(image, selection);
        // Skipped in the second row, where the render is requested while the selection may still
        // be in the making.
        if (madeFirst)
            QTRY_COMPARE_WITH_TIMEOUT(engine.selectionsMadeCount(), 2, 30000);
        QSignalSpy done(&engine, &TEngineController::procResultChanged);
        QVariantMap controls = filters;
        auto renderAgain = [&](int changes) {
            // A different number for each render, so the second one is not the same request
            // repeated.
            controls.insert("changesCount", changes);
            engine.startProc(image, QRect(), controls, {"Sharpen"}, true);
            return done.wait(30000) ? ImageData::fromVariant(engine.procResult().value("image")).pixels().clone()
                                    : cv::Mat();
        };
        auto same = [&](const cv::Mat &out) {
            cv::Mat diff;
            cv::absdiff(out, expected, diff);
            return out.size() == expected.size() && cv::countNonZero(diff.reshape(1)) == 0;
        };
        QVERIFY(same(renderAgain(1)));
        // Still 2, and both were made by the preparation. A render that started a making of its
        // own would have raised the number.
        QCOMPARE(engine.selectionsMadeCount(), 2);
        // The whole image needs no mask.
        engine.prepareSelection(image, subject("All", {}, 1.0));
        QCOMPARE(engine.selectionsMadeCount(), 2);
        // Forgotten once rendered: a later render makes its mask again, and
        // the model's mask was not kept beside the selection made ahead.
        engine.forgetSelections(image);
        QVERIFY(same(renderAgain(2)));
        // Two more than before: the model's mask and the feathered selection. Had the model's mask
        // been kept, only the latter would be new and the count would be 3.
        QCOMPARE(engine.selectionsMadeCount(), 4);
    }

    // Callers asking at once for the same selection share one making of it;
    // a caller cancelled before it starts makes nothing and leaves the turn
    // to the next.
    void selectionIsMadeOnceForCallersAtOnce()
    {
        const cv::Mat input = fixtures::to8u(fixtures::scene(320, 240));
        const pixwork::SelectionSettings settings = pixwork::SelectionSettings::from(subject("Subject", {}, 0.1));
        pixwork::SelectionCache cache;
        const QString key = pixwork::imageIdentity("/photos/shared.png", input);
        // Set before the call, so the caller is already cancelled when its turn comes. It receives
        // an empty mask, and the counter stays at 0.
        const std::atomic_bool cancelled {true};
        QVERIFY(cache.selection(key, key + "#0", input, settings, &cancelled).mask.empty());
        QCOMPARE(cache.madeCount(), 0);

        std::vector<cv::Mat> masks(4);
        std::vector<std::thread> callers;
        // The vector has its full size beforehand and each thread writes only to its own element,
        // so no lock is needed. The index is captured by value because the loop goes on changing
        // it.
        for (size_t i = 0; i < masks.size(); ++i)
            callers.emplace_back([&, i] { masks[i] = cache.selection(key, key + "#0", input, settings).mask; });
        for (std::thread &caller : callers)
            caller.join();
        // Four callers, but only the model's mask and its feathered form were made.
        QCOMPARE(cache.madeCount(), 2);
        for (const cv::Mat &mask : masks) {
            QCOMPARE(mask.size(), input.size());
            // The same memory and not just equal pixels: the callers share one matrix, so none of
            // them may write into it.
            QCOMPARE(mask.data, masks.front().data);
        }
        // The feathered selection without strokes is the model's mask feathered.
        const cv::Mat model = cache.modelMask(key, input, "Subject", 0.5);
        QCOMPARE(cache.madeCount(), 2);
        cv::Mat diff;
        cv::absdiff(masks.front(), masks::featherMask(model, 10.0), diff);
        QCOMPARE(cv::countNonZero(diff), 0);
    }

    // A batch makes the selections of several images ahead of their renders:
    // the first render must still find its selection when more were made
    // after it than the cache keeps of others. Once taken, they are ordinary
    // entries again, which later ones push out.
    void selectionsMadeAheadWaitForTheirRender()
    {
        const pixwork::SelectionSettings settings = pixwork::SelectionSettings::from(subject("Subject", {}, 0.1));
        pixwork::SelectionCache cache;
        std::vector<cv::Mat> images;
        std::vector<QString> keys;
        for (int i = 0; i < 6; ++i) {
            // The scenes differ in their third argument, from 0.6 to 1.1, and the paths differ
            // too, so no two images share an identity.
            images.push_back(fixtures::to8u(fixtures::scene(160, 120, 0.6 + 0.1 * i)));
            keys.push_back(pixwork::imageIdentity(QStringLiteral("/photos/ahead-%1.png").arg(i), images.back()));
        }
        // Five made ahead, more than the three ordinary selections kept.
        std::vector<cv::Mat> ahead;
        for (int i = 0; i < 5; ++i)
            ahead.push_back(cache.selection(keys[i], keys[i] + "#0", images[i], settings, nullptr, true).mask);
        const int madeAhead = cache.madeCount();
        for (int i = 0; i < 5; ++i) {
            // Asking without that mark is what a render does. It takes the entry, which from then
            // on counts as an ordinary one.
            const cv::Mat rendered = cache.selection(keys[i], keys[i] + "#0", images[i], settings).mask;
            // Comparing addresses shows that the very mask made ahead came back, where equal
            // pixels could also come from a second making.
            QVERIFY2(rendered.data == ahead[i].data,
                     qPrintable(QStringLiteral("image %1 was made again: %2 masks made, %3 ahead")
                                    .arg(i).arg(cache.madeCount()).arg(madeAhead)));
        }
        QCOMPARE(cache.madeCount(), madeAhead);
        // Taken, they are bounded again: a further selection pushes the oldest out.
        cache.selection(keys[5], keys[5] + "#0", images[5], settings);
        const int madeAfter = cache.madeCount();
        const cv::Mat again = cache.selection(keys[0], keys[0] + "#0", images[0], settings).mask;
        // The old mask is still held in the vector, so its memory cannot have been given to the
        // new one. A different address therefore proves a new making, and the counter confirms it.
        QVERIFY2(again.data != ahead[0].data && cache.madeCount() > madeAfter,
                 qPrintable(QStringLiteral("%1 masks made before, %2 after").arg(madeAfter).arg(cache.madeCount())));
    }

    // Each stroke record carries an id of its own.
    void strokesHaveIds()
    {
        TMaskController mask;
        QSignalSpy strokes(&mask, &TMaskController::addStroke);
        // Both strokes are identical, begun and ended at the same point without a move between.
        // Each is still reported once, and only the id tells them apart.
        for (int i = 0; i < 2; ++i) {
            mask.startStroke(QPointF(10, 10), false);
            mask.endStroke();
        }
        QCOMPARE(strokes.count(), 2);
        const QString a = strokes.at(0).at(0).toMap().value("id").toString();
        const QString b = strokes.at(1).at(0).toMap().value("id").toString();
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    }
};

// Unlike the guiless variant, this main can provide a GUI application, under which the overlay is
// painted. It also supplies the event loop that the spies wait in.
QTEST_MAIN(TestEngineMasks)
#include "tst_engine_masks.moc"
