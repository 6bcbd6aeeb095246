/*
 * Feeds small synthetic pictures through the engine's request pipeline and judges what comes back:
 * by a measure such as PSNR, median luma or acutance, by size and format, or against a second
 * rendering that must agree. Most tests go through run() or runOne(), which build a request and
 * return the result's pixels; a few call kernels, tile operations or the face functions directly.
 * One Pipeline serves the whole test object, so its memory budget, render cache and result buffers
 * carry over from one test to the next. Tests that switch the vector kernels do so for the whole
 * process and switch them back through a scope guard, which also runs when a check returns early.
 */
#include "EngineFixtures.h"

#include "autopilot/ImageMeasurements.h"
#include "engine/Kernels.h"
#include "engine/ModelInfo.h"
#include "engine/Pipeline.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <tiffio.h>

#include <sys/mman.h>

using namespace pixwork;

namespace {

// A small Bayer DNG: vertical stripes over a horizontal ramp.
bool writeBayerDng(const QString &path, int w, int h)
{
    // Writes one uncompressed 16-bit plane. Returns false when the file cannot be created, and
    // callers check that before they hand the path to a request.
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    static const uint8_t version[4] = {1, 4, 0, 0};
    static const uint16_t dim[2] = {2, 2};
    static const uint8_t pattern[4] = {0, 1, 1, 2};
    static const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const float neutral[3] = {1, 1, 1};
    uint16_t white = 65535;
    // TIFFSetField takes its values as variable arguments, so the compiler checks neither their
    // type nor whether a count comes first. Some calls here pass a bare value or array, others a
    // count and then a pointer, as the tag demands. Keep the form when changing a tag.
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, 1);
    // As many rows per strip as the picture has makes the whole picture a single strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_MAKE, "Vorne");
    TIFFSetField(t, TIFFTAG_MODEL, "Synthetic");
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Vorne Synthetic");
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<uint16_t> row(w);
    // The fixed seed gives the same noise, and so the same file, for the same size on every run.
    cv::RNG rng(3);
    for (int y = 0; y < h; ++y) {
        // A ramp from left to right, 9000 more in every second band of 12 columns, plus noise with
        // a deviation of 900. At width 96, before the noise, column 0 is 8000, column 12 is 8000 +
        // 2500 + 9000 = 19500 and column 95 about 36800, far from the white level of 65535. Rows
        // differ in noise alone.
        for (int x = 0; x < w; ++x)
            row[x] = cv::saturate_cast<uint16_t>(8000 + 20000.0 * x / w + ((x / 12) % 2) * 9000 + rng.gaussian(900));
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Closing is what writes the directory with the tags, so the file can be read only after this.
    TIFFClose(t);
    return true;
}

// Text Refine written out at twice the size: Lanczos up, an unsharp mask
// and the detail over a guided smoothing on the luma of the colour image,
// area down, kept within 0..1 as every result. The filter must give these
// pixels.
cv::Mat textRefineAtTwiceTheSize(const cv::Mat &in, double s)
{
    // The weights add up to 1. Adding the same amount to R, G and B therefore raises the luma by
    // that amount and leaves the differences between the channels alone, which is what lets the
    // steps below work on the luma and write back into the colour image.
    const auto luma = [](const cv::Mat &rgb) {
        cv::Mat y;
        cv::transform(rgb, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
        return y;
    };
    const auto addToEachChannel = [](cv::Mat &rgb, const cv::Mat &d) {
        cv::Mat d3;
        cv::merge(std::vector<cv::Mat>{d, d, d}, d3);
        rgb += d3;
    };
    // A normalised mean over 25 x 25 pixels, radius 12. It stands for radius 6 at the picture's
    // own size, the radius textRefineStepByStep passes to guidedSmooth; change the two together.
    const auto box = [](const cv::Mat &m) {
        cv::Mat out;
        cv::boxFilter(m, out, CV_32F, cv::Size(25, 25), cv::Point(-1, -1), true, cv::BORDER_REFLECT);
        return out;
    };
    cv::Mat up;
    cv::resize(in, up, in.size() * 2, 0, 0, cv::INTER_LANCZOS4);
    cv::Mat y = luma(up), blur;
    cv::GaussianBlur(y, blur, cv::Size(), 1.4, 1.4, cv::BORDER_REFLECT);
    // The gain runs from 1 at strength 0 to 3 at strength 1, so even the weakest setting sharpens.
    // The test at strength 0 therefore still compares a real change.
    addToEachChannel(up, (1.0 + 2.0 * s) * (y - blur));
    // The luma is taken again because the unsharp mask has just changed the picture; the smoothing
    // below has to work on the sharpened luma.
    y = luma(up);
    const double eps = 0.05 * 0.05;
    const cv::Mat mean = box(y), meanSq = box(y.mul(y));
    // The share of local contrast the smoothing keeps: variance / (variance + eps), with eps
    // 0.0025. A flat patch has variance 0, so the share is 0 and the base is the local mean.
    // Across a strong edge with variance 0.04 it is 0.04 / 0.0425, about 0.94, so the edge stays
    // in the base and is not boosted as detail.
    const cv::Mat a = (meanSq - mean.mul(mean)) / (meanSq - mean.mul(mean) + eps);
    const cv::Mat b = mean - a.mul(mean);
    const cv::Mat base = box(a).mul(y) + box(b);
    // What the smoothing removed is added back at up to 0.6 times its size. At strength 0 this
    // adds nothing and the unsharp mask alone remains.
    addToEachChannel(up, 0.6 * s * (y - base));
    cv::Mat out;
    cv::resize(up, out, in.size(), 0, 0, cv::INTER_AREA);
    // Clamped after the way down, not before: overshoots at twice the size first average with
    // their neighbours, and clipping them earlier would give other pixels.
    cv::max(out, 0.0, out);
    cv::min(out, 1.0, out);
    return out;
}

// Text Refine at the tile's own size as separate whole-plane steps: the
// colour and the luma through the round trip, the unsharp mask of the luma,
// the detail over its guided smoothing by itself, the change of the luma
// added to each channel. The operation does the same in one pass down the
// tile, so the two differ by float rounding only.
cv::Mat textRefineStepByStep(const cv::Mat &in, double s)
{
    // Both kernels work at the picture's own size. The 1.4 is the sigma textRefineAtTwiceTheSize
    // gives its Gaussian blur on the enlarged luma.
    const cv::Mat roundTrip = kernels::lanczosRoundTripKernel(), blurTrip = kernels::roundTripKernel(1.4);
    cv::Mat luma, out, kept, blur, base;
    lumaOf(in, luma);
    // The borders follow the work at twice the size: cv::resize repeats the edge pixel, so the
    // colour uses BORDER_REPLICATE, while the blur there mirrors, so the luma's blur below uses
    // BORDER_REFLECT. Swapping either changes the outermost rows and columns.
    cv::sepFilter2D(in, out, CV_32F, roundTrip, roundTrip, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    lumaOf(out, kept);
    cv::sepFilter2D(luma, blur, CV_32F, blurTrip, blurTrip, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    // The same gain of 1 + 2s as in textRefineAtTwiceTheSize. The blur is taken from the input's
    // luma, not from the luma after the round trip, because blurTrip already contains the trip.
    const cv::Mat sharp = kept + (1.0 + 2.0 * s) * (kept - blur);
    guidedSmooth(sharp, base, 6, 0.05 * 0.05);
    // The change is measured against the luma the colour picture already has. Adding it to the
    // three channels moves that luma to the sharpened one plus its detail; without subtracting it
    // here the luma would be counted twice.
    const cv::Mat d = sharp + 0.6 * s * (sharp - base) - kept;
    cv::Mat d3;
    cv::merge(std::vector<cv::Mat> {d, d, d}, d3);
    out += d3;
    clamp01(out);
    return out;
}

} // namespace

// What each enhancement does to pixels, through the request pipeline.
class TestEngineFilters : public QObject
{
    Q_OBJECT

private:
    // Shared by every test and data row. A budget set in one test stays in force for the next, so
    // tests with large outputs set their own first, and cache counts are compared with a reading
    // taken beforehand instead of with fixed numbers.
    Pipeline pipeline;
    int requests = 0;

    // Builds a complete request around the pixels and runs it to the end. A null region means the
    // whole picture; scale, when given, receives the output scale the pipeline reports. Refused
    // and Cancelled are not caught here, so tests of refusals see them directly.
    cv::Mat run(const cv::Mat &pixels, const QVariantMap &filters, const QStringList &order, QRect roi = {},
                double *scale = nullptr)
    {
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(pixels);
        // The identity comes from the address of the pixels. Two runs on the same matrix are the
        // same image to the pipeline, which longRenderIsReused depends on, while a clone that is
        // alive at the same time counts as another image.
        r.imageUid = QStringLiteral("fixture-%1").arg(quintptr(pixels.data));
        r.params = filters;
        r.filterOrder = order;
        r.roi = roi.isNull() ? QRect(0, 0, pixels.cols, pixels.rows) : roi;
        const PipelineResult out = pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {});
        if (scale)
            *scale = out.scale;
        // Hands out a matrix header that shares the result's buffer instead of copying it. Holding
        // it keeps the buffer in use, the condition heldResultsAreNeverOverwritten checks.
        return out.image.pixels();
    }

    // Runs a single filter. The category serves both as the key in the filter map and as the one
    // entry of the order, so the two cannot disagree.
    cv::Mat runOne(const cv::Mat &pixels, const QString &category, const QString &model, const QVariantMap &params,
                   QRect roi = {})
    {
        return run(pixels, {{category, fixtures::filter(category, model, params)}}, {category}, roi);
    }

private slots:
    void denoiseRaisesPsnr_data()
    {
        // Each model reads its strength from a key of its own, so the key travels with the model.
        // The stronger the model, the more noise its row adds.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("strengthKey");
        QTest::addColumn<double>("noise");
        QTest::newRow("normal") << "Low Light Zidi" << "param1_normalv2" << 0.05;
        QTest::newRow("strong") << "Severe Noise Zidi" << "param1_strongv2" << 0.08;
        QTest::newRow("extreme") << "Severe Noise" << "param1" << 0.12;
    }
    void denoiseRaisesPsnr()
    {
        QFETCH(QString, model);
        QFETCH(QString, strengthKey);
        QFETCH(double, noise);
        const cv::Mat clean = fixtures::scene(320, 240);
        const cv::Mat noisy = fixtures::to8u(fixtures::noisy(clean, noise));
        const cv::Mat out = runOne(noisy, QStringLiteral("Denoise"), model, {{strengthKey, 0.5}});
        QCOMPARE(out.type(), CV_8UC3);
        const double before = fixtures::psnr(noisy, clean), after = fixtures::psnr(out, clean);
        // A gain of 3 dB means the mean squared error against the clean scene has at least halved,
        // so a filter that merely touches the noise does not pass.
        QVERIFY2(after > before + 3.0, qPrintable(QStringLiteral("%1 dB -> %2 dB").arg(before).arg(after)));
    }

    // Runs the same models as denoiseRaisesPsnr, but on more noise, for instance 0.08 instead of
    // 0.05 for the normal one. That leaves room for the strong setting to do visibly better than
    // the one at strength 0.
    void denoiseStrengthMatters_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("strengthKey");
        QTest::addColumn<double>("noise");
        QTest::newRow("normal") << "Low Light Zidi" << "param1_normalv2" << 0.08;
        QTest::newRow("strong") << "Severe Noise Zidi" << "param1_strongv2" << 0.15;
        QTest::newRow("extreme") << "Severe Noise" << "param1" << 0.3;
    }
    void denoiseStrengthMatters()
    {
        QFETCH(QString, model);
        QFETCH(QString, strengthKey);
        QFETCH(double, noise);
        const cv::Mat clean = fixtures::scene(320, 240);
        const cv::Mat noisy = fixtures::to8u(fixtures::noisy(clean, noise));
        const double weak = fixtures::psnr(runOne(noisy, "Denoise", model, {{strengthKey, 0.0}}), clean);
        const double strong = fixtures::psnr(runOne(noisy, "Denoise", model, {{strengthKey, 0.8}}), clean);
        // One dB is about a fifth less mean squared error. The check fails both when the strength
        // key is ignored and when more strength merely blurs the scene away.
        QVERIFY2(strong > weak + 1.0, qPrintable(QStringLiteral("%1 vs %2").arg(weak).arg(strong)));
    }

    // When the raw file cannot be converted for a raw denoise, the reader's
    // pixels are denoised by the matching ordinary model at the raw filter's
    // strength.
    void rawFallbackDenoisesAtTheRawStrength_data()
    {
        QTest::addColumn<QString>("rawModel");
        QTest::addColumn<QVariantMap>("rawParams");
        QTest::addColumn<QString>("denoiseModel");
        QTest::addColumn<QVariantMap>("denoiseParams");
        // A row pairs the raw filter's keys with the ordinary model's keys for the same two
        // values. The pairing is what is tested: param1_native 0.7 has to act like param1_normalv2
        // 0.7.
        QTest::newRow("native") << "RAW Native" << QVariantMap{{"param1_native", 0.7}, {"param2_native", 0.4}}
                                << "Low Light Zidi" << QVariantMap{{"param1_normalv2", 0.7}, {"param2_normalv2", 0.4}};
        QTest::newRow("standard") << "RAW Standard" << QVariantMap{{"param1_standard", 0.7}, {"param2_standard", 0.4}}
                                  << "Severe Noise" << QVariantMap{{"param1", 0.7}, {"param2", 0.4}};
    }
    void rawFallbackDenoisesAtTheRawStrength()
    {
        QFETCH(QString, rawModel);
        QFETCH(QVariantMap, rawParams);
        QFETCH(QString, denoiseModel);
        QFETCH(QVariantMap, denoiseParams);
        QTemporaryDir dir;
        const QString path = dir.filePath("frame.dng");
        QVERIFY(writeBayerDng(path, 96, 64));
        // The reader's decode, turned against the raw data: the conversion is not used.
        cv::Mat decoded;
        // The raw file is 96 wide and 64 high, this decode 64 wide and 96 high. The sizes do not
        // match, so the converted raw data cannot stand in for the reader's pixels and the
        // fallback path is taken.
        fixtures::noisy(fixtures::scene(64, 96), 0.1).convertTo(decoded, CV_16UC3, 65535.0);
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(decoded);
        r.imageUid = path + "#" + rawModel;
        r.filepath = path;
        r.canOpenRaw = true;
        r.params = {{"RAW", fixtures::filter("RAW", rawModel, rawParams)}};
        r.filterOrder = {"RAW"};
        r.roi = QRect(0, 0, 64, 96);
        // The copy makes the result independent of the two runs that follow on the same pipeline.
        const cv::Mat fallback = pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels().clone();
        const cv::Mat direct = runOne(decoded, "Denoise", denoiseModel, denoiseParams);
        QCOMPARE(fallback.type(), direct.type());
        QCOMPARE(cv::norm(fallback, direct, cv::NORM_INF), 0.0);
        // Guards the comparison above against passing for nothing: with the model's default
        // strengths the result must differ, so the 0.7 and 0.4 really reached the denoiser.
        QVERIFY(cv::norm(fallback, runOne(decoded, "Denoise", denoiseModel, {}), cv::NORM_INF) > 0);
    }

    // Builds a picture whose three channels are equal, tints it, and measures the channel means.
    // With a grey original, any red to green or blue to green ratio other than 1 is cast.
    void whiteBalanceRemovesCast()
    {
        const cv::Mat neutral = fixtures::scene(300, 200);
        cv::Mat grey;
        cv::Mat y;
        cv::transform(neutral, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
        // A grey world scene with texture, under a warm cast.
        cv::Mat ch[3] = {y, y, y};
        cv::merge(ch, 3, grey);
        // Red is raised by 18 % and blue lowered by 22 %, with green as the reference. Clipping at
        // 1 then eats a little of the red in the highlights.
        cv::Mat cast = grey.mul(cv::Scalar(1.18, 1.0, 0.78));
        cv::min(cast, 1.0, cast);
        const cv::Mat out = runOne(fixtures::to8u(cast), "White Balance Adjust", "White Balance",
                                   {{"temperature", 0.5}, {"strength", 1.0}});
        const cv::Scalar before = cv::mean(cast), after = cv::mean(fixtures::toFloat(out));
        // Makes sure clipping left most of the 1.18 in place; a cast already gone would let the
        // checks below pass without any correction.
        QVERIFY(before[0] / before[1] > 1.15);
        QVERIFY2(std::abs(after[0] / after[1] - 1.0) < 0.03, qPrintable(QString::number(after[0] / after[1])));
        QVERIFY2(std::abs(after[2] / after[1] - 1.0) < 0.03, qPrintable(QString::number(after[2] / after[1])));

        // Temperature then warms; opacity 0 leaves the image alone.
        const cv::Mat warm = runOne(fixtures::to8u(cast), "White Balance Adjust", "White Balance",
                                    {{"temperature", 0.9}, {"strength", 1.0}});
        // Warmth is read as red over blue, since a warmer picture gains the one and loses the
        // other. The ratio has to exceed the one at temperature 0.5 by a clear 0.05.
        const cv::Scalar w = cv::mean(fixtures::toFloat(warm));
        QVERIFY(w[0] / w[2] > after[0] / after[2] + 0.05);
        const cv::Mat none = runOne(fixtures::to8u(cast), "White Balance Adjust", "White Balance", {{"strength", 0.0}});
        QVERIFY(cv::norm(none, fixtures::to8u(cast), cv::NORM_INF) <= 1);
    }

    // Covers dark scenes and one bright one (brightness 1.6), so a filter that only ever brightens
    // fails. Rows with an empty map check that the model's defaults are enough to correct the
    // picture.
    void exposureMovesMedianTowardMidGrey_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<double>("brightness");
        QTest::newRow("v1 dark") << "Exposure G" << QVariantMap {{"param1", 0.5}} << 0.3;
        QTest::newRow("v1 default dark") << "Exposure G" << QVariantMap {} << 0.3;
        QTest::newRow("v1 bright") << "Exposure G" << QVariantMap {{"param1", 0.6}} << 1.6;
        QTest::newRow("v2 exposure") << "Color Light General" << QVariantMap {{"lighting", 1.5}} << 0.3;
        QTest::newRow("v2 shadows") << "Color Light General" << QVariantMap {{"shadow", 1.8}} << 0.3;
        QTest::newRow("v3 automatic") << "Color Light Underexposed" << QVariantMap {} << 0.25;
    }
    void exposureMovesMedianTowardMidGrey()
    {
        QFETCH(QString, model);
        QFETCH(QVariantMap, params);
        QFETCH(double, brightness);
        const cv::Mat in = fixtures::to8u(fixtures::scene(300, 200, brightness));
        const cv::Mat out = runOne(in, "Exposure Adjust", model, params);
        // The distance from 0.5 counts, not the direction. A median of 0.2 is 0.3 away, so the
        // result has to land between 0.25 and 0.75; overshooting to the other side by as much as
        // before fails too.
        const double before = std::abs(fixtures::medianLuma(in) - 0.5), after = std::abs(fixtures::medianLuma(out) - 0.5);
        QVERIFY2(after < before - 0.05, qPrintable(QStringLiteral("distance %1 -> %2").arg(before).arg(after)));
    }

    // The counterpart of the test above: a negative strength must widen the distance from mid
    // grey. Brightness 0.5 starts the scene off centre.
    void exposureNegativeStrengthPushesAway()
    {
        const cv::Mat in = fixtures::to8u(fixtures::scene(300, 200, 0.5));
        const cv::Mat out = runOne(in, "Exposure Adjust", "Exposure G", {{"param1", -0.25}});
        QVERIFY(std::abs(fixtures::medianLuma(out) - 0.5) > std::abs(fixtures::medianLuma(in) - 0.5));
    }

    // Two rows use the model name Sharpen Standard and differ in isLens alone, which is what tells
    // lens blur from motion blur. The flag must therefore reach the filter along with the name.
    void sharpenRaisesAcutance_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("isLens");
        QTest::newRow("standard") << "Sharpen Standard v2" << false;
        QTest::newRow("strong") << "Sharpen Strong" << false;
        QTest::newRow("lens blur") << "Sharpen Standard" << true;
        QTest::newRow("lens blur v2") << "Lens Blur v2" << true;
        QTest::newRow("motion blur") << "Sharpen Standard" << false;
        QTest::newRow("natural") << "Sharpen Natural" << false;
        QTest::newRow("refocus") << "Sharpen Refocus" << false;
        QTest::newRow("animal") << "Sharpen Standard v2 Animals" << false;
        QTest::newRow("portrait") << "Sharpen Standard v2 Portrait" << false;
    }
    void sharpenRaisesAcutance()
    {
        QFETCH(QString, model);
        QFETCH(bool, isLens);
        cv::Mat blurred;
        // The scene is blurred with sigma 2 before rounding to 8 bits, so there is lost sharpness
        // to bring back and the input holds the rounding a real file would.
        cv::GaussianBlur(fixtures::scene(320, 240), blurred, cv::Size(), 2.0);
        const cv::Mat in = fixtures::to8u(blurred);
        // param1 is kept at 0.01, the value the 8-bit against float test below uses for no
        // denoise, so the acutance measures sharpening alone.
        const cv::Mat out = runOne(in, "Sharpen", model, {{"param2", 0.8}, {"param1", 0.01}, {"isLens", isLens}});
        const double before = fixtures::acutance(in), after = fixtures::acutance(out);
        QVERIFY2(after > before * 1.08, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // Opacity 0 returns the input.
        const cv::Mat none = runOne(in, "Sharpen", model, {{"param2", 0.8}, {"isLens", isLens}, {"strength", 0.0}});
        QVERIFY(cv::norm(none, in, cv::NORM_INF) <= 1);
    }

    void bilateralFromEightBitMatchesFloat_data()
    {
        // The 8-bit entry of the minor denoise must give what the float
        // filter gives on the converted tile, for every width (vector and
        // remainder columns) and at tile borders.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigmaColor");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<bool>("vector");
        // Every case runs twice, with the vector code and with the portable code, so a fault in
        // one of them shows up under its own row name.
        for (const bool vector : {true, false}) {
            const char *kind = vector ? "vector: " : "portable: ";
            // With one pixel the whole 5 x 5 window comes from the mirrored border. Five columns
            // are fewer than a vector holds, and 37 leave a remainder, so the scalar tail is
            // reached as well.
            QTest::addRow("%sone pixel", kind) << QSize(1, 1) << 0.04 << false << vector;
            QTest::addRow("%snarrower than a vector", kind) << QSize(5, 3) << 0.04 << false << vector;
            QTest::addRow("%sodd tile", kind) << QSize(37, 29) << 0.04 << false << vector;
            QTest::addRow("%schain tile, weak", kind) << QSize(404, 404) << 0.01 << false << vector;
            QTest::addRow("%schain tile, strong", kind) << QSize(404, 404) << 0.5 << false << vector;
            QTest::addRow("%sflat", kind) << QSize(20, 12) << 0.04 << true << vector;
        }
    }
    void bilateralFromEightBitMatchesFloat()
    {
        QFETCH(QSize, size);
        QFETCH(double, sigmaColor);
        QFETCH(bool, constant);
        QFETCH(bool, vector);
        // The switch is global. The guard has to be set up before the first check, because a
        // failing QCOMPARE or QVERIFY returns from the function at once and would leave the
        // portable code on for the tests that follow.
        setVectorKernelsEnabled(vector);
        auto restore = qScopeGuard([] { setVectorKernelsEnabled(true); });
        cv::Mat tile8(size.height(), size.width(), CV_8UC3);
        if (constant) {
            tile8.setTo(cv::Scalar(40, 128, 250));
        } else {
            // Nearest neighbour copies pixels without mixing them, so the noise keeps its strength
            // when the scene is stretched, for example to 404 x 404. Interpolation would smooth it
            // and leave the range weights little to do.
            cv::resize(fixtures::to8u(fixtures::noisy(fixtures::scene(160, 120), 0.06)), tile8, tile8.size(), 0, 0,
                       cv::INTER_NEAREST);
        }
        cv::Mat f, expected, got;
        tile8.convertTo(f, CV_32F, 1.0 / 255.0);
        // The reference is OpenCV's float filter on the converted tile, with the same diameter 5,
        // spatial sigma 3 and mirrored border that the 8-bit entry has to reproduce.
        cv::bilateralFilter(f, expected, 5, sigmaColor, 3.0, cv::BORDER_REFLECT);
        bilateral5U8(tile8, got, sigmaColor, 3.0);
        QCOMPARE(got.type(), CV_32FC3);
        QCOMPARE(got.size(), tile8.size());
        const double err = cv::norm(got, expected, cv::NORM_INF);
        // 5e-6 is nearly eight hundred times smaller than one 8-bit level (1/255, about 0.0039),
        // which leaves room for float rounding but not for a wrong weight or a missed neighbour.
        QVERIFY2(err < 5e-6, qPrintable(QString::number(err)));
    }

    void bilateralFloatMatchesOpenCv_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("diameter");
        QTest::addColumn<double>("sigmaColor");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<bool>("vector");
        for (const bool vector : {true, false}) {
            const char *kind = vector ? "vector: " : "portable: ";
            QTest::addRow("%sluma, radius 2", kind) << 1 << QSize(308, 308) << 5 << 0.15 << false << vector;
            QTest::addRow("%sluma, radius 1", kind) << 1 << QSize(61, 47) << 3 << 0.03 << false << vector;
            QTest::addRow("%sluma, narrow", kind) << 1 << QSize(6, 9) << 5 << 0.08 << false << vector;
            QTest::addRow("%sluma, flat", kind) << 1 << QSize(30, 20) << 5 << 0.08 << true << vector;
            QTest::addRow("%scolour", kind) << 3 << QSize(133, 71) << 5 << 0.04 << false << vector;
            // A picture of 3 x 2 pixels is smaller than the window in both directions, so mirrored
            // pixels are read on all sides at once.
            QTest::addRow("%scolour, wide range", kind) << 3 << QSize(3, 2) << 5 << 0.9 << false << vector;
        }
    }
    void bilateralFloatMatchesOpenCv()
    {
        QFETCH(int, channels);
        QFETCH(QSize, size);
        QFETCH(int, diameter);
        QFETCH(double, sigmaColor);
        QFETCH(bool, constant);
        QFETCH(bool, vector);
        setVectorKernelsEnabled(vector);
        auto restore = qScopeGuard([] { setVectorKernelsEnabled(true); });
        cv::Mat src(size.height(), size.width(), CV_32FC(channels));
        if (constant) {
            src.setTo(cv::Scalar::all(0.42));
        } else {
            cv::Mat scene;
            cv::resize(fixtures::noisy(fixtures::scene(160, 120), 0.05), scene, src.size(), 0, 0, cv::INTER_NEAREST);
            if (channels == 1)
                cv::cvtColor(scene, src, cv::COLOR_RGB2GRAY);
            else
                src = scene;
        }
        cv::Mat expected, got;
        // The spatial sigma is an integer division, so diameter 5 gives 2 and diameter 3 gives 1.
        // Both calls must use the same expression or they filter with different weights.
        cv::bilateralFilter(src, expected, diameter, sigmaColor, diameter / 2, cv::BORDER_REFLECT);
        bilateralFloat(src, got, diameter, sigmaColor, diameter / 2);
        QCOMPARE(got.type(), src.type());
        const double err = cv::norm(got, expected, cv::NORM_INF);
        QVERIFY2(err < 5e-6, qPrintable(QString::number(err)));
    }

    void sharpenOfEightBitInputMatchesFloatInput_data()
    {
        QTest::addColumn<double>("noise");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("vector");
        // param1 at 0.25 turns the minor denoise on and 0.01 leaves it off, and opacity below 1
        // adds the blend with the input. Together the rows reach the different ways an 8-bit tile
        // can enter the operation.
        for (const bool vector : {true, false}) {
            const char *kind = vector ? "vector: " : "portable: ";
            QTest::addRow("%sminor denoise", kind) << 0.25 << 1.0 << vector;
            QTest::addRow("%sminor denoise, opacity", kind) << 0.25 << 0.6 << vector;
            QTest::addRow("%sno denoise", kind) << 0.01 << 1.0 << vector;
            QTest::addRow("%sno denoise, opacity", kind) << 0.01 << 0.5 << vector;
        }
    }
    void sharpenOfEightBitInputMatchesFloatInput()
    {
        // 8-bit input takes the operation's 8-bit entry, float input the
        // float one: the pictures must agree.
        QFETCH(double, noise);
        QFETCH(double, opacity);
        QFETCH(bool, vector);
        setVectorKernelsEnabled(vector);
        auto restore = qScopeGuard([] { setVectorKernelsEnabled(true); });
        // 530 columns reach past the tile seam at column 512, so the comparison covers more than
        // one tile.
        const cv::Mat in8 = fixtures::to8u(fixtures::noisy(fixtures::scene(530, 410), 0.03));
        const QVariantMap params {{"param1", noise}, {"param2", 0.6}, {"strength", opacity}};
        const cv::Mat out8 = runOne(in8, "Sharpen", "Sharpen Standard v2", params);
        const cv::Mat outF = runOne(fixtures::toFloat(in8), "Sharpen", "Sharpen Standard v2", params);
        QCOMPARE(out8.type(), CV_8UC3);
        QCOMPARE(outF.type(), CV_32FC3);
        // The float result is rounded to 8 bits before comparing. One level of difference is
        // allowed because two values a hair apart can round to different sides.
        const double err = cv::norm(out8, fixtures::to8u(outF), cv::NORM_INF);
        QVERIFY2(err <= 1, qPrintable(QString::number(err)));
        // Shows that the picture really changed; two entries that both did nothing would otherwise
        // agree.
        QVERIFY(cv::norm(out8, in8, cv::NORM_INF) > 10);
    }

    void enhanceOutputSizes_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<double>("scale");
        const QRect whole(0, 0, 300, 200);
        QTest::newRow("scale 2") << QVariantMap {{"scale", 2.0}, {"mode", "scale"}} << whole << QSize(600, 400) << 2.0;
        // Halves round up: 101 x 1.5 = 151.5 becomes 152 and 51 x 1.5 = 76.5 becomes 77.
        QTest::newRow("scale 1.5 region") << QVariantMap {{"scale", 1.5}} << QRect(10, 20, 101, 51) << QSize(152, 77) << 1.5;
        QTest::newRow("scale 0.5") << QVariantMap {{"scale", 0.5}} << whole << QSize(150, 100) << 0.5;
        // Scales below 0.2 are raised to 0.2. The 0.05 asked for would give 15 x 10; the result is
        // 60 x 40 and the reported scale is 0.2.
        QTest::newRow("below minimum scale") << QVariantMap {{"scale", 0.05}} << whole << QSize(60, 40) << 0.2;
        QTest::newRow("width mode") << QVariantMap {{"scale", 451.0 / 300}, {"width", 451.0}, {"height", 300.6667}, {"mode", "width"}}
                                    << whole << QSize(451, 301) << 451.0 / 300;
        // The scale is 333 / 200 = 1.665. The height comes out exactly as asked, and the width of
        // 499.5 is rounded up to 500.
        QTest::newRow("height mode") << QVariantMap {{"scale", 333.0 / 200}, {"width", 499.5}, {"height", 333.0}, {"mode", "height"}}
                                     << whole << QSize(500, 333) << 333.0 / 200;
        // 160 x 200 = 32000 is the largest side allowed, so this size must still be accepted;
        // 60000 is refused in outputBeyondTheLimitsIsRefused.
        QTest::newRow("largest side") << QVariantMap {{"scale", 200.0}} << QRect(0, 0, 160, 2) << QSize(32000, 400) << 200.0;
        // The mode names the quantity that sets the size, whatever the other
        // keys hold; a region is scaled like the whole image.
        QTest::newRow("width mode against scale") << QVariantMap {{"scale", 3.0}, {"width", 450.0}, {"height", 10.0}, {"mode", "width"}}
                                                  << whole << QSize(450, 300) << 1.5;
        // The scale is taken from the whole image, not from the region: 100 / 200 = 0.5. The
        // region then becomes 50.5 x 25.5, rounded to 51 x 26.
        QTest::newRow("height mode region") << QVariantMap {{"scale", 4.0}, {"width", 1.0}, {"height", 100.0}, {"mode", "height"}}
                                            << QRect(10, 20, 101, 51) << QSize(51, 26) << 0.5;
        // The minimum also holds for a scale worked out from a size: 30 / 300 = 0.1 is raised to
        // 0.2, which gives 60 pixels instead of the 30 asked for.
        QTest::newRow("width mode below minimum scale") << QVariantMap {{"scale", 2.0}, {"width", 30.0}, {"mode", "width"}}
                                                        << whole << QSize(60, 40) << 0.2;
        QTest::newRow("scale mode against size") << QVariantMap {{"scale", 1.5}, {"width", 1000.0}, {"height", 1000.0}, {"mode", "scale"}}
                                                 << whole << QSize(450, 300) << 1.5;
    }
    void enhanceOutputSizes()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QRect, roi);
        QFETCH(QSize, expected);
        QFETCH(double, scale);
        // 4 GiB. The cast comes before the shift because 4 << 30 does not fit in an int. It is set
        // here since an earlier test may have left another budget in the shared pipeline.
        pipeline.setMemoryBudget(qint64(4) << 30);
        double gotScale = 0;
        const cv::Mat out = run(fixtures::to8u(fixtures::scene(300, 200)),
                                {{"Enhance", fixtures::filter("Enhance", "Standard V2", params)}}, {"Enhance"}, roi, &gotScale);
        QCOMPARE(QSize(out.cols, out.rows), expected);
        // QCOMPARE compares doubles with a small relative tolerance, so ratios such as 451 / 300
        // need not match to the last bit.
        QCOMPARE(gotScale, scale);
    }

    // Sides are worked out in floating point: a size over 2^31 samples, or a
    // wild scale, comes out whole instead of wrapped around in an int.
    void outputSizeOfLargeOutputs_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<QSize>("expected");
        // 150 x 200 = 30000 a side, and 30000 x 30000 x 3 = 2.7e9 samples, more than the
        // 2147483647 an int holds.
        QTest::newRow("2.7e9 samples") << 200.0 << QRect(0, 0, 150, 150) << QSize(30000, 30000);
        QTest::newRow("largest square") << 6.4 << QRect(0, 0, 5000, 5000) << QSize(32000, 32000);
        QTest::newRow("input beyond an int of pixels") << 0.5 << QRect(0, 0, 50000, 50000) << QSize(25000, 25000);
    }
    void outputSizeOfLargeOutputs()
    {
        QFETCH(double, scale);
        QFETCH(QRect, roi);
        QFETCH(QSize, expected);
        const QVariantMap params {{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", scale}})}};
        // Works from the parameters and the region alone, so sizes of billions of pixels can be
        // checked without a picture or a buffer.
        const cv::Size size = Pipeline::outputSize(params, {"Enhance"}, roi);
        QCOMPARE(QSize(size.width, size.height), expected);
        QCOMPARE(Pipeline::outputScale(params, {"Enhance"}), scale);
    }

    // An upscale whose output would break the size limits is refused for the
    // image, never squeezed into a degenerate one.
    void outputBeyondTheLimitsIsRefused_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<QString>("message");
        const QString larger = QStringLiteral("The output of %1 pixels is larger than the largest output of 32000 pixels a side");
        const QString shorter = QStringLiteral("The output of %1 pixels has a side shorter than one pixel");
        QTest::newRow("one side beyond") << QVariantMap {{"scale", 200.0}} << QRect(0, 0, 300, 2) << larger.arg("60000 x 400");
        // At scale 100 the limit of 32000 allows 320 input rows; the region has 321, one too many,
        // and would come out 32100 high.
        QTest::newRow("one pixel beyond") << QVariantMap {{"scale", 100.0}} << QRect(0, 0, 300, 321) << larger.arg("30000 x 32100");
        QTest::newRow("wild scale") << QVariantMap {{"scale", 1e9}} << QRect(0, 0, 100, 80)
                                    << larger.arg("100000000000 x 80000000000");
        // 2 rows x 0.2 = 0.4, which rounds to 0. The message has to show that zero instead of a
        // side quietly raised to 1.
        QTest::newRow("side below one pixel") << QVariantMap {{"scale", 0.2}} << QRect(0, 0, 300, 2) << shorter.arg("60 x 0");
        // Width mode takes its scale from 60 / 300 = 0.2, so the height of 0.4 is not what
        // decides. The 2 rows of the region again round to 0.
        QTest::newRow("exact size with a zero side")
            << QVariantMap {{"scale", 0.2}, {"width", 60.0}, {"height", 0.4}, {"mode", "width"}} << QRect(0, 0, 300, 2)
            << shorter.arg("60 x 0");
    }
    void outputBeyondTheLimitsIsRefused()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QRect, roi);
        QFETCH(QString, message);
        pipeline.setMemoryBudget(qint64(4) << 30);
        // 400 rows hold the tallest region of the table, 321. With a shorter scene that request
        // would reach outside the image, and a different refusal could answer it.
        const cv::Mat in = fixtures::to8u(fixtures::scene(300, 400));
        // Stays empty when nothing is thrown, so a request that is wrongly accepted fails the
        // comparison below.
        QString refusal;
        try {
            run(in, {{"Enhance", fixtures::filter("Enhance", "Standard V2", params)}}, {"Enhance"}, roi);
        } catch (const Refused &e) {
            refusal = QString::fromUtf8(e.what());
        }
        QCOMPARE(refusal, message);
    }

    // The budget is checked on sizes alone, in 64 bits, before any pixel is
    // touched or any buffer allocated: the inputs here are address space
    // that faults on every access.
    void beyondTheBudgetIsRefusedBeforeTouchingPixels_data()
    {
        QTest::addColumn<QSize>("inputSize");
        QTest::addColumn<int>("inputType");
        QTest::addColumn<double>("scale");   // 0: no upscale
        QTest::addColumn<qint64>("budget");
        // 50000 x 50000 pixels x 3 bytes = 7.5e9 bytes, over the 4 GiB budget. The pixel count of
        // 2.5e9 alone already exceeds an int, so a size worked out in 32 bits would wrap and might
        // look small enough.
        QTest::newRow("input beyond an int of pixels") << QSize(50000, 50000) << int(CV_8UC3) << 0.0 << (qint64(4) << 30);
        // The output of 30000 x 30000 keeps within the limit of 32000 a side, so the budget has to
        // refuse it: 2.7e9 bytes against 2147483648.
        QTest::newRow("2.7e9 output samples") << QSize(150, 150) << int(CV_8UC3) << 200.0 << (qint64(2) << 30);
        // 32000 x 32000 x 4 channels x 2 bytes = 8.19e9 bytes, against a budget of about 6.44e9.
        QTest::newRow("8 GB of 16-bit RGBA output") << QSize(160, 160) << int(CV_16UC4) << 200.0 << (qint64(6) << 30);
        // 27000 x 27000 x 3 = 2.187e9 bytes, less than 2 % over the budget of 2.147e9. No filter
        // is set, so the input's own size is what counts.
        QTest::newRow("27000 px RGB") << QSize(27000, 27000) << int(CV_8UC3) << 0.0 << (qint64(2) << 30);
    }
    void beyondTheBudgetIsRefusedBeforeTouchingPixels()
    {
        QFETCH(QSize, inputSize);
        QFETCH(int, inputType);
        QFETCH(double, scale);
        QFETCH(qint64, budget);
        // Each side is widened first; 50000 x 50000 multiplied as int would overflow before the
        // result reached size_t.
        const size_t bytes = size_t(inputSize.width()) * size_t(inputSize.height()) * CV_ELEM_SIZE(inputType);
        // Reserves addresses without memory behind them. PROT_NONE makes any read or write end in
        // a signal, so touching a pixel too early kills the test program instead of passing
        // unnoticed.
        void *untouchable = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(untouchable != MAP_FAILED);
        const auto unmap = qScopeGuard([&] { ::munmap(untouchable, bytes); });
        // A matrix built on given memory does not own it and does not free it, which is why the
        // guard above does the unmapping.
        const cv::Mat in(inputSize.height(), inputSize.width(), inputType, untouchable);
        const QVariantMap filters = scale > 0
            ? QVariantMap {{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", scale}})}}
            : QVariantMap {};
        const QStringList order = scale > 0 ? QStringList {"Enhance"} : QStringList {};
        pipeline.setMemoryBudget(budget);
        QString refusal;
        try {
            run(in, filters, order);
        } catch (const Refused &e) {
            refusal = QString::fromUtf8(e.what());
        }
        // Put back before the check, not after it: a failing QCOMPARE returns at once and would
        // leave the small budget in the shared pipeline.
        pipeline.setMemoryBudget(qint64(4) << 30);
        QCOMPARE(refusal, QStringLiteral("Out of memory"));
    }

    void everyUpscaleModelScales_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        // The rows come from the engine's own table, so a model added there is tested without a
        // change here.
        const QVariantMap models = buildModelParamInfo().value("Enhance").toMap();
        for (auto it = models.begin(); it != models.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << "Enhance" << it.key();
        // The cloud models sit in the Enhance slot: the filter map's key and the order say
        // Enhance, and the category inside the filter says Cloud. The request must find them by
        // the key and run them by the category.
        QTest::newRow("cloud StandardMax") << "Cloud" << "StandardMax";
        QTest::newRow("cloud Brisa") << "Cloud" << "Brisa";
    }
    void everyUpscaleModelScales()
    {
        QFETCH(QString, category);
        QFETCH(QString, model);
        const cv::Mat clean = fixtures::scene(160, 120);
        const cv::Mat in = fixtures::to8u(clean);
        const cv::Mat out = run(in, {{"Enhance", fixtures::filter(category, model, {{"scale", 2.0}})}}, {"Enhance"});
        QCOMPARE(QSize(out.cols, out.rows), QSize(320, 240));
        // Resembles the input: downscaled back it is close to the source.
        cv::Mat back;
        cv::resize(out, back, in.size(), 0, 0, cv::INTER_AREA);
        // 24 dB is a root mean square error of about 0.063, some 16 levels of 255. That is loose
        // enough for models that change the look and tight enough to catch a shifted or empty
        // picture.
        QVERIFY2(fixtures::psnr(back, clean) > 24.0, qPrintable(QString::number(fixtures::psnr(back, clean))));
    }

    void longRenderIsReused()
    {
        // A region of a finished long render comes from the render itself,
        // also when only interface keys changed; a setting change renders again.
        pipeline.setMemoryBudget(qint64(4) << 30);
        const cv::Mat in = fixtures::to8u(fixtures::noisy(fixtures::scene(400, 300), 0.02));
        // hasRendered and process_id are the interface's keys, strength and scale are settings.
        // The first may change without costing a render, the second may not.
        QVariantMap p {{"scale", 2.0}, {"strength", 1.0}, {"hasRendered", false}, {"process_id", ""}};
        QVariantMap filters {{"Enhance", fixtures::filter("Enhance", "StandardMax", p)}};
        const cv::Mat whole = run(in, filters, {"Enhance"});
        p.insert("hasRendered", true);
        filters = {{"Enhance", fixtures::filter("Enhance", "StandardMax", p)}};
        // Also works as a check: QtTest fails the test when an announced message does not arrive.
        // The region must therefore come from the cache, not from a second render that happens to
        // match.
        QTest::ignoreMessage(QtInfoMsg, "[ENGINE] Using the cached render of \"Enhance\"");
        const cv::Mat part = run(in, filters, {"Enhance"}, QRect(50, 40, 200, 100));
        // At scale 2 the region at 50,40 of 200 x 100 lies at 100,80 of 400 x 200 in the whole
        // render.
        QVERIFY(cv::norm(part, whole(cv::Rect(100, 80, 400, 200)), cv::NORM_INF) <= 1.0);

        p.insert("strength", 0.5);
        filters = {{"Enhance", fixtures::filter("Enhance", "StandardMax", p)}};
        const cv::Mat weaker = run(in, filters, {"Enhance"}, QRect(50, 40, 200, 100));
        // Any difference will do; it proves that the new strength was rendered and the kept result
        // was not handed out again.
        QVERIFY(cv::norm(weaker, part, cv::NORM_INF) > 0);
    }

    void exportKeepsNoRender()
    {
        // An export's long render is not kept: the next request renders anew.
        pipeline.setMemoryBudget(qint64(4) << 30);
        const cv::Mat in = fixtures::to8u(fixtures::noisy(fixtures::scene(300, 200), 0.02));
        const QVariantMap filters {{"Enhance", fixtures::filter("Enhance", "StandardMax", {{"scale", 2.0}})}};
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(in);
        r.imageUid = QStringLiteral("export-fixture");
        r.params = filters;
        r.filterOrder = {"Enhance"};
        r.roi = QRect(0, 0, in.cols, in.rows);
        r.exporting = true;
        // Taken before the export because earlier tests on the same pipeline have already counted;
        // only the change since then says something.
        const Pipeline::RenderCacheCounts before = pipeline.renderCacheCounts();
        const cv::Mat exported = pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels();
        QCOMPARE(pipeline.renderCacheCounts().kept, before.kept);

        // The same request again, with the same image and settings but no longer an export. If the
        // export's render had been kept, this would be served from it and the reused count would
        // rise.
        r.requestUid = ++requests;
        r.exporting = false;
        r.roi = QRect(20, 10, 100, 80);
        const cv::Mat part = pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels();
        // Rendered anew, and this render (not an export) is kept.
        QCOMPARE(pipeline.renderCacheCounts().reused, before.reused);
        QCOMPARE(pipeline.renderCacheCounts().kept, before.kept + 1);
        QCOMPARE(QSize(exported.cols, exported.rows), QSize(600, 400));
        QCOMPARE(QSize(part.cols, part.rows), QSize(200, 160));
    }

    void regionMatchesWholeRender()
    {
        // A region processed on its own must show the same pixels as the same
        // place in a render of the whole image (margins, tiles, statistics).
        const cv::Mat in = fixtures::to8u(fixtures::noisy(fixtures::scene(700, 560, 0.6), 0.04));
        const QVariantMap filters {
            {"Denoise", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.6}})},
            {"Exposure Adjust", fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})},
            {"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}})},
        };
        const QStringList order {"Denoise", "Exposure Adjust", "Sharpen"};
        const cv::Mat whole = run(in, filters, order);
        // An odd offset and odd height keep the region's tiles from lining up with those of the
        // whole render, so seams and margins fall on different pixels.
        const QRect roi(213, 131, 300, 257);
        const cv::Mat part = run(in, filters, order, roi);
        cv::Mat diff;
        cv::absdiff(part, whole(cv::Rect(roi.x(), roi.y(), roi.width(), roi.height())), diff);
        // A mean of half a level, read from the first channel, and at most 8 levels anywhere. The
        // tolerance is wider than in upscaledRegionMatchesWholeRender, which demands equal pixels
        // from a single filter.
        QVERIFY2(cv::mean(diff)[0] < 0.5, qPrintable(QString::number(cv::mean(diff)[0])));
        QVERIFY2(cv::norm(diff, cv::NORM_INF) <= 8, qPrintable(QString::number(cv::norm(diff, cv::NORM_INF))));
    }

    void upscaledRegionMatchesWholeRender_data()
    {
        // Upscales whose detail pass runs on the output pixels: a region
        // away from the edges, one at the image's corner, and a model with
        // another kernel.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QRect>("roi");
        QTest::newRow("middle") << "Standard V2" << QRect(101, 67, 150, 91);
        QTest::newRow("corner") << "Standard V2" << QRect(0, 0, 120, 80);
        // 180 + 120 = 300 and 130 + 70 = 200, so this region ends exactly at the right and bottom
        // edges and its margins there have to come from the border rule.
        QTest::newRow("far corner, cubic") << "Standard" << QRect(180, 130, 120, 70);
    }
    void upscaledRegionMatchesWholeRender()
    {
        QFETCH(QString, model);
        QFETCH(QRect, roi);
        pipeline.setMemoryBudget(qint64(4) << 30);
        const cv::Mat in = fixtures::to8u(fixtures::noisy(fixtures::scene(300, 200), 0.03));
        const QVariantMap filters {{"Enhance", fixtures::filter("Enhance", model, {{"scale", 2.0}})}};
        const cv::Mat whole = run(in, filters, {"Enhance"});
        const cv::Mat part = run(in, filters, {"Enhance"}, roi);
        QCOMPARE(QSize(part.cols, part.rows), roi.size() * 2);
        const cv::Mat same = whole(cv::Rect(roi.x() * 2, roi.y() * 2, roi.width() * 2, roi.height() * 2));
        // No tolerance: where a region starts must not show in a single pixel, or panning over an
        // upscaled picture would make it shimmer.
        QCOMPARE(cv::norm(part, same, cv::NORM_INF), 0.0);
    }

    void chainEqualsStepByStep_data()
    {
        // A chain works on tiles and hands each step only what the previous
        // step left exact; the picture must be the one of the steps run one
        // after the other on whole images. Odd sizes put tiles at odd places.
        QTest::addColumn<QVariantMap>("first");
        QTest::addColumn<QVariantMap>("second");
        QTest::addColumn<QSize>("size");
        const QVariantMap denoise = fixtures::filter("Denoise", "Severe Noise Zidi", {{"param1_strongv2", 0.6}, {"param2_strongv2", 0.1}});
        const QVariantMap sharpen = fixtures::filter("Sharpen", "Sharpen Standard v2", {{"param1", 0.25}, {"param2", 0.4}});
        const QVariantMap extreme = fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.5}, {"recover_detail", 0.3}});
        // (No filter that reads whole-image statistics: a chain takes them
        // from its input, step by step each step from its own.)
        const QVariantMap text = fixtures::filter("Text Recovery", "Text Refine Noisy", {{"param2_noisy", 0.4}});
        QTest::newRow("denoise, sharpen") << denoise << sharpen << QSize(613, 437);
        QTest::newRow("extreme denoise, text") << extreme << text << QSize(530, 301);
        QTest::newRow("sharpen, denoise") << sharpen << denoise << QSize(401, 263);
    }
    void chainEqualsStepByStep()
    {
        QFETCH(QVariantMap, first);
        QFETCH(QVariantMap, second);
        QFETCH(QSize, size);
        // Rounded to 8 bits and then turned into float. The result keeps the input's format, so
        // with an 8-bit input the step by step run would round between the two filters and the
        // chain would not.
        const cv::Mat in = fixtures::toFloat(fixtures::to8u(fixtures::noisy(fixtures::scene(size.width(), size.height(), 0.7), 0.05)));
        const QString a = first.value("category").toString(), b = second.value("category").toString();
        // The keys are plain labels here. Order and filters are matched by key, and the kind of
        // filter comes from the category inside each map.
        const cv::Mat chained = run(in, {{"A", first}, {"B", second}}, {"A", "B"});
        // The copy gives the second step a picture with a buffer, and so an identity, of its own.
        const cv::Mat once = run(in, {{"A", first}}, {"A"}).clone();
        const cv::Mat twice = run(once, {{"B", second}}, {"B"});
        const double err = cv::norm(chained, twice, cv::NORM_INF);
        QVERIFY2(err < 1e-6, qPrintable(QStringLiteral("%1 then %2: %3").arg(a, b).arg(err)));
    }

    void formatsAreKept_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("8-bit RGB") << int(CV_8UC3);
        QTest::newRow("16-bit RGB") << int(CV_16UC3);
        QTest::newRow("float RGB") << int(CV_32FC3);
        QTest::newRow("8-bit grey") << int(CV_8UC1);
        QTest::newRow("16-bit RGBA") << int(CV_16UC4);
    }
    void formatsAreKept()
    {
        QFETCH(int, type);
        const cv::Mat rgb = fixtures::scene(120, 90);
        cv::Mat in;
        const int depth = CV_MAT_DEPTH(type), cn = CV_MAT_CN(type);
        // Every format gets its full range: 0..255, 0..65535 or 0..1. The grey and alpha versions
        // are made afterwards from the scaled picture, so cvtColor fills the alpha with that
        // format's opaque value.
        rgb.convertTo(in, depth, depth == CV_8U ? 255.0 : depth == CV_16U ? 65535.0 : 1.0);
        if (cn == 1)
            cv::cvtColor(in, in, cv::COLOR_RGB2GRAY);
        else if (cn == 4)
            cv::cvtColor(in, in, cv::COLOR_RGB2RGBA);
        const QVariantMap filters {
            {"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.3}})},
            {"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}})},
        };
        const cv::Mat out = run(in, filters, {"Sharpen", "Enhance"});
        QCOMPARE(out.type(), type);
        QCOMPARE(QSize(out.cols, out.rows), QSize(240, 180));
        if (cn == 4) {
            cv::Mat alpha;
            cv::extractChannel(out, alpha, 3);
            // A fully opaque picture must stay so through sharpening and the upscale; one alpha
            // sample off 65535 would mean alpha had been filtered like a colour.
            QCOMPARE(cv::countNonZero(alpha != 65535), 0);
        }
    }

    void greyAndAlphaMatchColourResult_data()
    {
        // Grey and RGBA results are written tile by tile; they must be the
        // colour result converted (grey) or with the input's alpha.
        QTest::addColumn<int>("type");
        QTest::newRow("8-bit grey") << int(CV_8UC1);
        QTest::newRow("16-bit grey") << int(CV_16UC1);
        QTest::newRow("8-bit RGBA") << int(CV_8UC4);
        QTest::newRow("16-bit RGBA") << int(CV_16UC4);
    }
    void greyAndAlphaMatchColourResult()
    {
        QFETCH(int, type);
        const int depth = CV_MAT_DEPTH(type), cn = CV_MAT_CN(type);
        cv::Mat rgb;
        fixtures::noisy(fixtures::scene(397, 283), 0.03).convertTo(rgb, depth, depth == CV_8U ? 255.0 : 65535.0);
        cv::Mat in, colour;
        if (cn == 1) {
            cv::cvtColor(rgb, in, cv::COLOR_RGB2GRAY);
            // The grey picture repeated in three channels is what the grey input stands for, so
            // the colour run sees the same values as the grey one.
            cv::cvtColor(in, colour, cv::COLOR_GRAY2RGB);
        } else {
            cv::Mat alpha(rgb.size(), CV_MAKETYPE(depth, 1));
            // Random alpha makes a shifted or swapped tile visible; a constant one would look
            // right wherever it was copied from.
            cv::randu(alpha, 0, depth == CV_8U ? 255 : 65535);
            const cv::Mat planes[2] = {rgb, alpha};
            // mixChannels writes into existing matrices and does not allocate them, so the target
            // must be created first.
            in.create(rgb.size(), type);
            // Pairs of source and target channel. The sources are numbered through both matrices,
            // so 0 to 2 are the colours and 3 is the alpha plane.
            const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
            cv::mixChannels(planes, 2, &in, 1, fromTo, 4);
            colour = rgb;
        }
        const QVariantMap filters {{"Sharpen", fixtures::filter("Sharpen", "Sharpen Strong", {{"param2", 0.7}})}};
        const cv::Mat out = run(in, filters, {"Sharpen"}).clone();
        const cv::Mat ref = run(colour, filters, {"Sharpen"});
        QCOMPARE(out.type(), type);
        cv::Mat expected;
        if (cn == 1) {
            cv::cvtColor(ref, expected, cv::COLOR_RGB2GRAY);
        } else {
            cv::Mat alpha;
            cv::extractChannel(in, alpha, 3);
            const cv::Mat planes[2] = {ref, alpha};
            expected.create(ref.size(), type);
            const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
            cv::mixChannels(planes, 2, &expected, 1, fromTo, 4);
        }
        QCOMPARE(cv::norm(out, expected, cv::NORM_INF), 0.0);
        QVERIFY(cv::norm(out, in, cv::NORM_INF) > 0);
    }

    void everyCategoryRuns_data()
    {
        // Every model the engine publishes is accepted, keeps the size and
        // changes nothing it should not (disabled filters change nothing).
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        const QVariantMap info = buildModelParamInfo();
        for (auto c = info.begin(); c != info.end(); ++c) {
            // The upscale categories change the size and would fail the check below;
            // everyUpscaleModelScales covers them.
            if (c.key() == "Auto Param" || c.key() == "Enhance" || c.key() == "Cloud")
                continue;
            const QVariantMap models = c.value().toMap();
            for (auto m = models.begin(); m != models.end(); ++m)
                QTest::newRow(qPrintable(c.key() + "/" + m.key())) << c.key() << m.key();
        }
    }
    void everyCategoryRuns()
    {
        QFETCH(QString, category);
        QFETCH(QString, model);
        const cv::Mat in = fixtures::to8u(fixtures::scene(160, 120));
        const cv::Mat out = runOne(in, category, model, {});
        QCOMPARE(QSize(out.cols, out.rows), QSize(160, 120));
        // The last argument switches the filter off. A disabled filter must give back the input to
        // the bit, not merely close to it.
        const cv::Mat off = run(in, {{category, fixtures::filter(category, model, {}, false)}}, {category});
        QCOMPARE(cv::norm(off, in, cv::NORM_INF), 0.0);
    }

    void facesAreRecoveredOnlyWhenChosen()
    {
        // No face detector hit on a synthetic scene: a chosen id that does
        // not exist changes nothing, and the option "none" never does.
        const cv::Mat in = fixtures::to8u(fixtures::noisy(fixtures::scene(200, 160), 0.03));
        const cv::Mat none = runOne(in, "Face Recovery", "Face Recovery", {{"param1", 1.0}, {"faceOption", "none"}});
        QCOMPARE(cv::norm(none, in, cv::NORM_INF), 0.0);
        const cv::Mat custom = runOne(in, "Face Recovery", "Face Recovery",
                                      {{"param1", 1.0}, {"faceOption", "custom"}, {"selectedFaces", QStringList {"7"}}});
        QCOMPARE(cv::norm(custom, in, cv::NORM_INF), 0.0);

        // A known face box is smoothed inside its ellipse only.
        QList<DetectedFace> faces {{QStringLiteral("0"), cv::Rect(60, 50, 60, 60)}};
        cv::Mat f = fixtures::toFloat(in), out;
        // Called directly with a given box, so the result does not depend on a detector finding a
        // face in the scene.
        recoverFaces(f, out, {{"param1", 1.0}, {"faceOption", "all"}}, faces, cv::Point(0, 0), ProcessContext());
        // The box spans 60..120 by 50..110, so this square of 20 pixels sits at its centre. The
        // strip checked next lies at the lower left edge of the picture, well outside the box, and
        // has to stay equal to the bit.
        QVERIFY(cv::norm(out(cv::Rect(80, 70, 20, 20)), f(cv::Rect(80, 70, 20, 20))) > 0.05);
        QCOMPARE(cv::norm(out(cv::Rect(0, 140, 40, 20)), f(cv::Rect(0, 140, 40, 20))), 0.0);
    }

    void facesAreRecoveredInTheirAreasOnly()
    {
        // A photograph with a face: recovery changes the face's area only, and
        // a region around it shows the pixels of the whole render.
        cv::Mat bgr = cv::imread(ENGINE_SAMPLES "/data/messi5.jpg"), rgb;
        QVERIFY2(!bgr.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        const cv::Mat in = fixtures::toFloat(rgb);
        const QVariantMap denoise {{"Denoise", fixtures::filter("Denoise", "Severe Noise Zidi", {{"param1_strongv2", 0.5}})}};
        QVariantMap both = denoise;
        both.insert("Face Recovery", fixtures::filter("Face Recovery", "Face Recovery", {{"param1", 0.8}, {"faceOption", "all"}}));
        const QStringList order {"Denoise", "Face Recovery"};
        // The baseline is the denoised picture, not the input. Its difference from the run with
        // both filters is then the work of the face recovery alone.
        const cv::Mat plain = run(in, denoise, {"Denoise"});
        const cv::Mat faced = run(in, both, order);

        cv::Mat diff, changed;
        cv::absdiff(faced, plain, diff);
        // The three channel differences are added up, so a pixel counts as changed when any one of
        // them moved.
        cv::transform(diff, diff, cv::Matx13f(1, 1, 1));
        changed = diff > 1e-6f;
        const int count = cv::countNonZero(changed);
        QVERIFY2(count > 500, qPrintable(QString::number(count)));
        // Less than a fifth of the picture may change; together with the lower limit of 500 pixels
        // this tells a recovered face from both no effect and a filter run over everything.
        QVERIFY2(count < int(in.total() / 5), qPrintable(QString::number(count)));

        const cv::Rect area = cv::boundingRect(changed);
        // Extends the changed area by 61 to the left, 57 up, 133 - 61 = 72 to the right and 119 -
        // 57 = 62 down, cut to the image. The uneven amounts put the region's tiles in other
        // places than the whole render's.
        const cv::Rect roi = cv::Rect(area.x - 61, area.y - 57, area.width + 133, area.height + 119)
            & cv::Rect(0, 0, in.cols, in.rows);
        const cv::Mat part = run(in, both, order, QRect(roi.x, roi.y, roi.width, roi.height));
        const double err = cv::norm(part, faced(roi), cv::NORM_INF);
        QVERIFY2(err < 1e-4, qPrintable(QString::number(err)));
    }

    // Faces the analysis found in an image are the ones recovered in those
    // pixels: not looked for again (a scene no detector finds a face in gets
    // the face it was told about), and only for the same pixels.
    void facesFoundByTheAnalysisAreRecovered()
    {
        const cv::Mat in = fixtures::toFloat(fixtures::to8u(fixtures::noisy(fixtures::scene(320, 240), 0.04)));
        const QVariantMap faces {{"Face Recovery", fixtures::filter("Face Recovery", "Face Recovery",
                                                                    {{"param1", 0.8}, {"faceOption", "all"}})}};
        // Run first, without any remembered face, to show that the scene has none of its own. The
        // change after rememberFaces can then come from the told face alone.
        const cv::Mat before = run(in, faces, {"Face Recovery"}).clone();
        QCOMPARE(cv::norm(before, in, cv::NORM_INF), 0.0);   // no face of its own

        autopilot::Face told;
        told.box = cv::Rect2d(100, 60, 80, 90);
        told.confidence = 0.9;
        // The faces are tied to this very buffer and to the scaling flag. The checks below confirm
        // both: asking with the other flag or with a clone of the same values recalls nothing.
        autopilot::rememberFaces(in, false, {told});
        std::vector<autopilot::Face> recalled;
        QVERIFY(autopilot::recallFaces(in, false, &recalled));
        QCOMPARE(recalled.size(), size_t(1));
        QVERIFY(!autopilot::recallFaces(in, true, &recalled));         // other scaling
        QVERIFY(!autopilot::recallFaces(in.clone(), false, &recalled)); // other buffer

        const cv::Mat after = run(in, faces, {"Face Recovery"});
        cv::Mat diff;
        cv::absdiff(after, in, diff);
        cv::transform(diff, diff, cv::Matx13f(1, 1, 1));
        const cv::Mat changed = diff > 1e-6f;
        QVERIFY2(cv::countNonZero(changed) > 500, qPrintable(QString::number(cv::countNonZero(changed))));
        const cv::Rect area = cv::boundingRect(changed);
        // The intersection equals the area exactly when the area lies inside 80..200 by 20..200.
        // Around the told box that leaves 20 pixels at each side, 40 above and 50 below.
        QVERIFY2((area & cv::Rect(80, 20, 120, 180)) == area,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(area.x).arg(area.y).arg(area.width).arg(area.height)));

        // The same values in another buffer are looked at afresh (the face
        // area around the box reaches up for hair and down for the neck).
        const cv::Mat copy = in.clone();
        QCOMPARE(cv::norm(run(copy, faces, {"Face Recovery"}), copy, cv::NORM_INF), 0.0);
    }

    void refusesWhatItCannotDo()
    {
        // 64 MiB. At scale 6 the output is 6000 x 4800 x 3 = 86.4 million bytes against a budget
        // of 67.1 million, while the side limit of 32000 is far off, so the budget is the reason
        // for the refusal.
        pipeline.setMemoryBudget(qint64(64) << 20);
        const cv::Mat in = fixtures::to8u(fixtures::scene(1000, 800));
        QVERIFY_THROWS_EXCEPTION(Refused, run(in, {{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 6.0}})}}, {"Enhance"}));
        // Restored before the remaining refusals, which concern a region outside the image and an
        // empty picture and not memory.
        pipeline.setMemoryBudget(qint64(4) << 30);
        QVERIFY_THROWS_EXCEPTION(Refused, run(in, {}, {}, QRect(2000, 2000, 10, 10)));
        QVERIFY_THROWS_EXCEPTION(Refused, run(cv::Mat(), {}, {}, QRect(0, 0, 10, 10)));
    }

    void rawDenoiseConvertsTheRawFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("frame.dng");
        QVERIFY(writeBayerDng(path, 256, 192));
        // The reader's decode of the same file, as the window hands it over.
        const cv::Mat decoded(192, 256, CV_16UC3, cv::Scalar::all(1000));
        // Runs one raw filter over the flat decode. The file's path is also the image's identity,
        // and the copy lets results of several runs be compared side by side.
        auto runRaw = [&](const QString &model, const QVariantMap &params, bool canOpen, const QString &file) {
            PipelineRequest r;
            r.requestUid = ++requests;
            r.image = ImageData(decoded);
            r.imageUid = file;
            r.filepath = file;
            r.canOpenRaw = canOpen;
            r.params = {{"RAW", fixtures::filter("RAW", model, params)}};
            r.filterOrder = {"RAW"};
            r.roi = QRect(0, 0, 256, 192);
            return pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels().clone();
        };
        const cv::Mat native = runRaw("RAW Native", {{"param1_native", 0.3}}, true, path);
        QCOMPARE(native.type(), CV_16UC3);
        QCOMPARE(QSize(native.cols, native.rows), QSize(256, 192));
        // The decode is flat at 1000 while the raw samples start around 8000, so a mean above 5000
        // can only come from the converted file.
        QVERIFY(cv::mean(native)[1] > 5000);   // converted from the raw data, not the reader's pixels
        const cv::Mat standard = runRaw("RAW Standard", {{"param1_standard", 0.9}, {"param2_standard", 0.8},
                                                         {"param3_standard", 0.8}}, true, path);
        QVERIFY(cv::norm(native, standard, cv::NORM_L1) > 0);
        // Not a raw file, or a file gone: the reader's pixels pass unchanged.
        QCOMPARE(cv::norm(runRaw("RAW Native", {}, false, path), decoded, cv::NORM_INF), 0.0);
        // The flag says the file can be opened as raw, yet it does not exist. With no strength
        // given the reader's pixels come back unchanged instead of an error.
        QCOMPARE(cv::norm(runRaw("RAW Native", {}, true, dir.filePath("gone.dng")), decoded, cv::NORM_INF), 0.0);

        // A reader decode in another orientation: never stretched into place;
        // the reader's own pixels are denoised instead.
        cv::Mat portrait;
        fixtures::noisy(fixtures::scene(192, 256), 0.05).convertTo(portrait, CV_16UC3, 65535.0);
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(portrait);
        r.imageUid = path + "#portrait";
        r.filepath = path;
        r.canOpenRaw = true;
        r.params = {{"RAW", fixtures::filter("RAW", "RAW Native", {{"param1_native", 0.6}})}};
        r.filterOrder = {"RAW"};
        r.roi = QRect(0, 0, 192, 256);
        const cv::Mat fallback = pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels();
        QCOMPARE(QSize(fallback.cols, fallback.rows), QSize(192, 256));
        // The size alone would also fit the untouched decode. Being 2 dB closer to the clean scene
        // shows that the fallback denoised it.
        QVERIFY(fixtures::psnr(fallback, fixtures::scene(192, 256)) > fixtures::psnr(portrait, fixtures::scene(192, 256)) + 2.0);
    }

    void heldResultsAreNeverOverwritten()
    {
        // Result buffers are reused only once nobody holds the result.
        const cv::Mat in = fixtures::to8u(fixtures::scene(300, 200));
        const QVariantMap sharpen {{"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.9}})}};
        const QVariantMap balance {{"White Balance Adjust", fixtures::filter("White Balance Adjust", "White Balance", {{"temperature", 0.9}})}};
        // held shares the result buffers, copies owns its pixels. If the pipeline wrote into a
        // buffer that is still held, the two would differ.
        std::vector<cv::Mat> held, copies;
        for (int i = 0; i < 6; ++i) {
            // Even turns run the white balance and odd turns the sharpening, so neighbouring
            // results differ and an overwritten buffer cannot go unnoticed. It also makes
            // copies[1] a sharpened picture, which the last check relies on.
            held.push_back(i % 2 ? run(in, sharpen, {"Sharpen"}) : run(in, balance, {"White Balance Adjust"}));
            copies.push_back(held.back().clone());
        }
        for (size_t i = 0; i < held.size(); ++i)
            QCOMPARE(cv::norm(held[i], copies[i], cv::NORM_INF), 0.0);
        // Releases the buffers, so the next run may take one that still contains an old picture.
        // The result must be complete, without remains of it.
        held.clear();
        const cv::Mat again = run(in, sharpen, {"Sharpen"});
        QCOMPARE(cv::norm(again, copies[1], cv::NORM_INF), 0.0);
    }

    void textRefineMatchesItsWorkAtTwiceTheSize_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<QSize>("size");
        QTest::newRow("weak, one tile") << 0.0 << QSize(211, 150);
        QTest::newRow("medium, one tile") << 0.5 << QSize(240, 173);
        QTest::newRow("strong, odd size") << 1.0 << QSize(97, 61);
    }
    void textRefineMatchesItsWorkAtTwiceTheSize()
    {
        QFETCH(double, strength);
        QFETCH(QSize, size);
        // Letters: dark strokes on a light, noisy ground.
        cv::Mat page(size.height(), size.width(), CV_8UC3, cv::Scalar(225, 222, 210));
        // The letters grow with the page: 240 columns give a font scale of 1.5 and 97 about 0.6,
        // so the text fills a similar share of each size.
        cv::putText(page, "Vorne 42", cv::Point(6, size.height() / 2), cv::FONT_HERSHEY_SIMPLEX, size.width() / 160.0,
                    cv::Scalar(30, 40, 60), 2, cv::LINE_AA);
        const cv::Mat in = fixtures::noisy(fixtures::toFloat(page), 0.02);
        const cv::Mat out = runOne(in, "Text Recovery", "Text Refine", {{"param2_normal", strength}});
        QCOMPARE(out.type(), CV_32FC3);
        const cv::Mat expected = textRefineAtTwiceTheSize(in, strength);
        // Everywhere, the borders included: the work is done at the tile's
        // own size, which keeps every pixel within a grey level and a half of
        // the work at twice the size, and the mean within a quarter level.
        const double err = cv::norm(out, expected, cv::NORM_INF);
        // The L1 norm adds up the samples of the three channels, so it is divided by pixels times
        // 3 to give the mean per sample.
        const double mean = cv::norm(out, expected, cv::NORM_L1) / double(out.total() * 3);
        QVERIFY2(err < 1.5 / 255.0 && mean < 0.25 / 255.0,
                 qPrintable(QStringLiteral("largest difference %1, mean %2").arg(err).arg(mean)));
        // And it does refine: the strokes get crisper than the input.
        QVERIFY(strength == 0.0 || fixtures::acutance(out) > fixtures::acutance(in) * 1.2);
    }

    void textRefineIsItsStepsInOnePass_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("strength");
        QTest::addColumn<bool>("vector");
        for (const bool vector : {true, false}) {
            const char *kind = vector ? "vector: " : "portable: ";
            // Fewer rows or columns than every filter reads: mirrored and
            // repeated borders on both sides at once.
            QTest::addRow("%sone pixel", kind) << QSize(1, 1) << 0.5 << vector;
            QTest::addRow("%sthree rows", kind) << QSize(41, 3) << 1.0 << vector;
            QTest::addRow("%stwo columns", kind) << QSize(2, 37) << 0.5 << vector;
            // More rows than the rings hold; then tiles of the chain, each
            // with its margin.
            QTest::addRow("%sone tile", kind) << QSize(97, 150) << 0.7 << vector;
            QTest::addRow("%sseveral tiles", kind) << QSize(530, 300) << 0.3 << vector;
        }
    }
    void textRefineIsItsStepsInOnePass()
    {
        QFETCH(QSize, size);
        QFETCH(double, strength);
        QFETCH(bool, vector);
        setVectorKernelsEnabled(vector);
        auto restore = qScopeGuard([] { setVectorKernelsEnabled(true); });
        cv::Mat in(size.height(), size.width(), CV_32FC3);
        // Independent random samples give every neighbour a different value, so reading a wrong
        // row or column changes the result instead of hiding in a smooth area.
        cv::randu(in, 0.0, 1.0);
        const cv::Mat out = runOne(in, "Text Recovery", "Text Refine", {{"param2_normal", strength}});
        const cv::Mat expected = textRefineStepByStep(in, strength);
        const double err = cv::norm(out, expected, cv::NORM_INF);
        QVERIFY2(err < 5e-6, qPrintable(QStringLiteral("largest difference %1").arg(err)));
    }

    void textRefineTileByTileIsTheWholePicture()
    {
        // Tiles exactly the operation's margin wide: the first and last
        // rows and columns of each tile's core read the farthest pixels the
        // operation declares it reads, so a margin one short shows there.
        cv::Mat in(60, 1100, CV_32FC3);
        cv::randu(in, 0.0, 1.0);
        // Around the seam at column 512, faint strokes on a ramp: where the
        // smoothing is most sensitive to what lies beyond the margin.
        for (int x = 470; x < 560; ++x)
            for (int y = 0; y < in.rows; ++y) {
                // A ramp from 0.3 to about 0.66 over 90 columns, with strokes of 0.06 one pixel
                // wide in every seventh column. The strokes move one column to the left every four
                // rows, so different rows place them differently against the seam.
                const float v = 0.3f + 0.004f * float(x - 470) + ((x + y / 4) % 7 == 0 ? 0.06f : 0.f);
                in.at<cv::Vec3f>(y, x) = cv::Vec3f(v, v, v);
            }
        // The transposed picture is 60 wide and 1100 high. It puts the seam between rows, so the
        // margin is tested in both directions.
        const cv::Mat inT = in.t();
        const QString model = QStringLiteral("Text Refine");
        const QVariantMap params {{"param2_normal", 1.0}};
        for (const cv::Mat &pic : {in, inT}) {
            const ImageStats st = computeStats(pic, pic.size());
            // The return type has to be spelled out. Without it the lambda would return a copy,
            // and the function would hand out a reference to a temporary.
            const std::function<const ImageStats &()> stats = [&]() -> const ImageStats & { return st; };
            const ProcessContext ctx;
            const TileOp op = textOp({model, params, stats, ctx});
            QCOMPARE(op.margin % 2, 0);
            cv::Mat out;
            // Applied directly instead of through a request, so this one operation's declared
            // margin is what the tiles are cut with.
            applyOp(pic, out, op, cv::Point(0, 0), ctx);
            const double err = cv::norm(out, textRefineStepByStep(pic, 1.0), cv::NORM_INF);
            QVERIFY2(err < 5e-6, qPrintable(QStringLiteral("largest difference %1").arg(err)));
        }
    }

    void textRefineOfEightBitInputIsItsFloatInput()
    {
        // The 8-bit entry reads the tile without a float copy: the picture
        // must be the float entry's to the bit.
        const cv::Mat in8 = fixtures::to8u(fixtures::noisy(fixtures::scene(530, 300), 0.03));
        const QVariantMap params {{"param2_normal", 0.6}};
        const cv::Mat out8 = runOne(in8, "Text Recovery", "Text Refine", params);
        const cv::Mat outF = runOne(fixtures::toFloat(in8), "Text Recovery", "Text Refine", params);
        QCOMPARE(out8.type(), CV_8UC3);
        QCOMPARE(cv::norm(out8, fixtures::to8u(outF), cv::NORM_INF), 0.0);
        // Confirms that the text filter did some work; otherwise two untouched pictures would pass
        // the exact comparison.
        QVERIFY(cv::norm(out8, in8, cv::NORM_INF) > 10);
    }

    void guidedSmoothIsTheGuidedFilterOfThePictureByItself_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("eps");
        // eps is compared with the local variance, as in textRefineAtTwiceTheSize. A texture with
        // deviation 0.05 has variance 0.0025: with eps 0.0009 about 74 % of it is kept, with eps
        // 0.0225 just 10 %, so the two rows lie on either side of keeping detail.
        QTest::newRow("small radius, fine detail") << 2 << 0.03 * 0.03;
        QTest::newRow("large radius, edges only") << 12 << 0.15 * 0.15;
    }
    void guidedSmoothIsTheGuidedFilterOfThePictureByItself()
    {
        QFETCH(int, radius);
        QFETCH(double, eps);
        cv::Mat y;
        cv::transform(fixtures::noisy(fixtures::toFloat(fixtures::to8u(fixtures::scene(161, 97))), 0.03), y,
                      cv::Matx13f(0.299f, 0.587f, 0.114f));
        cv::Mat smooth, joint;
        guidedSmooth(y, smooth, radius, eps);
        // The general filter takes a guide and a picture. Given the same luma for both it must
        // match guidedSmooth to the bit, so a change to the arithmetic of one has to be made in
        // the other.
        kernels::guidedJoint(y, y, joint, radius, eps);
        QCOMPARE(cv::norm(smooth, joint, cv::NORM_INF), 0.0);
        QVERIFY(cv::norm(smooth, y, cv::NORM_INF) > 0.01);   // it does smooth
    }

    void cancelStopsBetweenTiles()
    {
        // The flag is already set when the request starts, so the test needs no timing and no
        // second thread: the run has to notice it and throw Cancelled instead of returning a
        // picture.
        auto flag = std::make_shared<std::atomic_bool>(true);
        PipelineRequest r;
        r.image = ImageData(fixtures::to8u(fixtures::scene(300, 200)));
        r.params = {{"Denoise", fixtures::filter("Denoise", "Severe Noise", {})}};
        r.filterOrder = {"Denoise"};
        r.roi = QRect(0, 0, 300, 200);
        QVERIFY_THROWS_EXCEPTION(Cancelled, pipeline.run(r, ProcessContext(flag), [](const QString &, const QString &) {}));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The include after it brings
// in the generated meta-object code, which a Q_OBJECT class defined in a .cpp file needs in the
// same file.
QTEST_GUILESS_MAIN(TestEngineFilters)
#include "tst_engine_filters.moc"
