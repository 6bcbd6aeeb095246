#include "EngineFixtures.h"

#include "engine/Kernels.h"
#include "engine/Pipeline.h"
#include "engine/Resample.h"

#include <QtTest>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

using namespace pixwork;

// A cancel stops a request at the look at the cancel flag that sees it, deep
// inside a long operation too; long operations look often; and a cancelled
// request leaves nothing half made behind for the next one. The engine runs
// on one thread here, so that the looks come in the same order every time.
class TestEngineCancel : public QObject
{
    Q_OBJECT

private:
    // Counts the looks at the cancel flag and raises the flag at look
    // `cancelAt` (never when 0).
    struct Looks
    {
        std::shared_ptr<std::atomic_bool> flag = std::make_shared<std::atomic_bool>(false);
        std::atomic<int> count {0};
        int cancelAt = 0;

        ProcessContext context()
        {
            ProcessContext ctx(flag);
            ctx.setLookHook([this] {
                if (++count == cancelAt)
                    flag->store(true);
            });
            return ctx;
        }
    };

    static cv::Mat run(Pipeline &pipeline, const PipelineRequest &request, Looks &looks)
    {
        const ProcessContext ctx = looks.context();
        return pipeline.run(request, ctx, [](const QString &, const QString &) {}).image.pixels().clone();
    }

private slots:
    void initTestCase() { cv::setNumThreads(1); }
    void cleanupTestCase() { cv::setNumThreads(-1); }

    void cancelStopsAtTheLookThatSeesIt_data()
    {
        QTest::addColumn<QVariantMap>("filters");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<int>("minLooks");

        // Twelve tiles of a dozen passes each.
        QTest::newRow("denoise") << QVariantMap {{"Denoise", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.8}})}}
                                 << QSize(1024, 768) << QRect(0, 0, 1024, 768) << 80;
        // Twenty iterations in each of six tiles.
        QTest::newRow("deconvolution")
            << QVariantMap {{"Sharpen", fixtures::filter("Sharpen", "Lens Blur v2", {{"param2", 0.8}, {"isLens", true}})}}
            << QSize(600, 400) << QRect(0, 0, 600, 400) << 120;
        // Strips of the convolutions of a motion deconvolution.
        QTest::newRow("motion deconvolution")
            << QVariantMap {{"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard", {{"param2", 0.8}})}}
            << QSize(600, 400) << QRect(0, 0, 600, 400) << 300;
        // One small tile, after the statistics of the whole image: 683 rows of
        // its small copy.
        QTest::newRow("whole-image statistics")
            << QVariantMap {{"Exposure Adjust", fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})}}
            << QSize(2400, 1600) << QRect(1200, 800, 64, 64) << 300;
        // Vozid Udizi: the strips of the blurs of every iteration in four
        // tiles, then the strips of each step of the synthesised detail.
        QTest::newRow("refocus")
            << QVariantMap {{"Vozid Udizi", fixtures::filter("Vozid Udizi", "SuperFocusV2", {{"seed", 5}})}}
            << QSize(600, 400) << QRect(0, 0, 600, 400) << 2700;
        // Three back-projections at a scale that is not a whole number: the
        // resample's rows, then the reduction's 300 rows, each time.
        QTest::newRow("back-projection")
            << QVariantMap {{"Enhance", fixtures::filter("Enhance", "High Fidelity V2", {{"scale", 2.5}})}}
            << QSize(400, 300) << QRect(0, 0, 400, 300) << 5000;
    }

    void cancelStopsAtTheLookThatSeesIt()
    {
        QFETCH(QVariantMap, filters);
        QFETCH(QSize, size);
        QFETCH(QRect, roi);
        QFETCH(int, minLooks);

        PipelineRequest request;
        request.image = ImageData(fixtures::to8u(fixtures::noisy(fixtures::scene(size.width(), size.height()), 0.04)));
        request.imageUid = QStringLiteral("/photos/cancel.jpg");
        request.params = filters;
        request.filterOrder = filters.keys();
        request.roi = roi;

        Pipeline whole;
        Looks uncancelled;
        const cv::Mat reference = run(whole, request, uncancelled);
        const int total = uncancelled.count;
        QVERIFY2(total >= minLooks, qPrintable(QStringLiteral("%1 looks").arg(total)));

        for (const int at : {1, total / 4, total / 2, 3 * total / 4, total}) {
            Pipeline pipeline;   // nothing cached: every run makes the same looks
            Looks looks;
            looks.cancelAt = at;
            QVERIFY_THROWS_EXCEPTION(Cancelled, run(pipeline, request, looks));
            // Nothing ran on to look again after the look that saw the cancel.
            QCOMPARE(looks.count.load(), at);
            // And nothing it left behind changes the next request.
            Looks again;
            const cv::Mat next = run(pipeline, request, again);
            QCOMPARE(next.size(), reference.size());
            QCOMPARE(cv::norm(next, reference, cv::NORM_INF), 0.0);
        }
    }

    // The statistics' small copy and the back-projection's reduction are
    // made in strips, with the pixels of cv::resize in one pass.
    void stripReductionIsTheOnePassReduction_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");

        QTest::newRow("8-bit colour, 24 MP to its statistics copy") << int(CV_8UC3) << QSize(6000, 4000) << QSize(1024, 683);
        QTest::newRow("8-bit colour, odd sides") << int(CV_8UC3) << QSize(1003, 757) << QSize(171, 129);
        QTest::newRow("8-bit grey, one side kept") << int(CV_8UC1) << QSize(1025, 3) << QSize(1024, 3);
        QTest::newRow("16-bit grey") << int(CV_16UC1) << QSize(640, 480) << QSize(333, 250);
        QTest::newRow("16-bit with alpha") << int(CV_16UC4) << QSize(700, 500) << QSize(301, 215);
        QTest::newRow("float colour, scale 2.5") << int(CV_32FC3) << QSize(1000, 750) << QSize(400, 300);
        QTest::newRow("float colour, scale 2") << int(CV_32FC3) << QSize(800, 600) << QSize(400, 300);
        QTest::newRow("8-bit colour, scale 3 by 2") << int(CV_8UC3) << QSize(900, 600) << QSize(300, 300);
    }

    void stripReductionIsTheOnePassReduction()
    {
        QFETCH(int, type);
        QFETCH(QSize, from);
        QFETCH(QSize, to);

        cv::Mat src(from.height(), from.width(), type);
        cv::randu(src, 0.0, CV_MAT_DEPTH(type) == CV_8U ? 256.0 : CV_MAT_DEPTH(type) == CV_16U ? 65536.0 : 1.0);
        cv::Mat expected, strips;
        cv::resize(src, expected, cv::Size(to.width(), to.height()), 0, 0, cv::INTER_AREA);
        kernels::areaResize(src, strips, cv::Size(to.width(), to.height()), ProcessContext());
        QCOMPARE(strips.type(), expected.type());
        QCOMPARE(strips.size(), expected.size());
        QCOMPARE(cv::norm(strips, expected, cv::NORM_INF), 0.0);
    }

    // The focus boost's enlargement is made as its two passes in strips, with
    // the pixels of cv::resize in one pass.
    void stripLanczosIsTheOnePassLanczos_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");

        QTest::newRow("twice the size") << QSize(300, 200) << QSize(600, 400);
        QTest::newRow("odd sides, scale 1.43") << QSize(211, 97) << QSize(301, 139);
        QTest::newRow("wider than a column strip, one row") << QSize(150, 1) << QSize(397, 3);
        QTest::newRow("one side kept") << QSize(64, 50) << QSize(64, 170);
    }

    void stripLanczosIsTheOnePassLanczos()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);

        cv::Mat src(from.height(), from.width(), CV_32FC3);
        cv::randu(src, 0.0, 1.0);
        cv::Mat expected, strips, across;
        cv::resize(src, expected, cv::Size(to.width(), to.height()), 0, 0, cv::INTER_LANCZOS4);
        kernels::lanczosResize(src, strips, cv::Size(to.width(), to.height()), across, ProcessContext());
        QCOMPARE(strips.size(), expected.size());
        QCOMPARE(cv::norm(strips, expected, cv::NORM_INF), 0.0);
    }

    // The back-projection makes its error image in a buffer of the caller's
    // (so that a cancel frees nothing that large): a buffer big enough is
    // used as it is, whatever it held, another is made anew; the pixels are
    // those made with no buffer at all, to the bit.
    void backProjectionInABorrowedBufferIsTheSame_data()
    {
        QTest::addColumn<QSize>("scratchSize");
        QTest::addColumn<int>("scratchType");
        QTest::addColumn<bool>("kept");

        QTest::newRow("larger, holding other pixels") << QSize(320, 240) << int(CV_32FC3) << true;
        QTest::newRow("the region's size") << QSize(203, 151) << int(CV_32FC3) << true;
        QTest::newRow("too narrow") << QSize(150, 400) << int(CV_32FC3) << false;
        QTest::newRow("one row short") << QSize(400, 150) << int(CV_32FC3) << false;
        QTest::newRow("large, 8-bit") << QSize(400, 400) << int(CV_8UC3) << false;
    }

    void backProjectionInABorrowedBufferIsTheSame()
    {
        QFETCH(QSize, scratchSize);
        QFETCH(int, scratchType);
        QFETCH(bool, kept);

        cv::Mat source(220, 300, CV_32FC3);
        cv::randu(source, 0.0, 1.0);
        const cv::Rect region(11, 7, 203, 151);
        const EnhanceRecipe recipe = enhanceRecipe("High Fidelity V2", {});
        QVERIFY(recipe.backProjection > 0);
        cv::Mat upscaled;
        resampleEnhance(source, region, cv::Size(508, 378), recipe, CV_32F, upscaled, ProcessContext());

        cv::Mat expected = upscaled.clone(), none;
        backProject(source, region, expected, recipe, none, ProcessContext());

        cv::Mat scratch(scratchSize.height(), scratchSize.width(), scratchType, cv::Scalar::all(7));
        // Held here too, so that a buffer made anew cannot land on its memory.
        const cv::Mat before = scratch;
        cv::Mat corrected = upscaled.clone();
        backProject(source, region, corrected, recipe, scratch, ProcessContext());
        QCOMPARE(cv::norm(corrected, expected, cv::NORM_INF), 0.0);
        QCOMPARE(scratch.data == before.data, kept);
        QCOMPARE(scratch.type(), int(CV_32FC3));
        QVERIFY(scratch.cols >= region.width && scratch.rows >= region.height);
        // It did correct something.
        QVERIFY(cv::norm(corrected, upscaled, cv::NORM_INF) > 0.0);
    }

    // Large buffers are freed on the releaser's thread: the caller's header
    // is empty at once, the memory goes with its last reference, and the
    // releaser frees what it still holds when it goes.
    void releaserFreesOnItsOwnThread()
    {
        // A picture-sized buffer another reference holds: its pixels stay.
        cv::Mat held(2048, 2048, CV_32FC3, cv::Scalar::all(1)), alsoHeld(32, 32, CV_8UC3);
        {
            BufferReleaser releaser;
            cv::Mat handed = held, empty;
            QCOMPARE(held.u->refcount, 2);
            releaser.release(handed);
            QVERIFY(handed.empty());
            QVERIFY(handed.data == nullptr);
            QTRY_COMPARE(held.u->refcount, 1);
            QCOMPARE(cv::countNonZero(held.reshape(1)), int(held.total() * 3));
            releaser.release(empty);
            QVERIFY(empty.empty());
            // The last reference: freed.
            cv::Mat alone(2048, 2048, CV_32FC3, cv::Scalar::all(1));
            releaser.release(alone);
            QVERIFY(alone.empty());
            // Handed over just before the releaser goes.
            for (int i = 0; i < 20; ++i) {
                cv::Mat more = alsoHeld;
                releaser.release(more);
            }
        }
        QCOMPARE(alsoHeld.u->refcount, 1);
        QCOMPARE(held.u->refcount, 1);
    }

    // A motion blur's convolution is made in strips of rows, each pixel the
    // same whichever strip it falls in, and the picture cv::filter2D makes
    // (to float rounding: it takes a kernel of 13 x 13 and more through the
    // Fourier domain).
    void stripCorrelationIsTheOnePassCorrelation_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("angle");

        QTest::newRow("short, level") << QSize(352, 352) << 3.0 << 0.0;
        QTest::newRow("medium, steep, odd sides") << QSize(301, 97) << 9.0 << 1.2;
        QTest::newRow("long, diagonal") << QSize(257, 200) << 13.0 << 0.78;
        QTest::newRow("longer than the tile is high") << QSize(120, 9) << 15.0 << 2.5;
        QTest::newRow("one strip and a row") << QSize(64, 33) << 11.0 << 0.3;
    }

    void stripCorrelationIsTheOnePassCorrelation()
    {
        QFETCH(QSize, size);
        QFETCH(double, length);
        QFETCH(double, angle);

        cv::Mat src(size.height(), size.width(), CV_32F);
        cv::randu(src, 0.0, 1.0);
        // A line, anti-aliased, as a motion blur draws it; off-centre, so a
        // kernel flipped or anchored wrong shows.
        const int n = int(std::ceil(length)) | 1;
        cv::Mat kernel = cv::Mat::zeros(n, n, CV_32F);
        const cv::Point2d c(n / 2.0, n / 2.0), d(std::cos(angle) * length / 2.0, std::sin(angle) * length / 2.0);
        cv::line(kernel, cv::Point(cvRound(c.x - d.x), cvRound(c.y - d.y)), cv::Point(cvRound(c.x), cvRound(c.y)),
                 cv::Scalar(1.0), 1, cv::LINE_AA);
        kernel /= cv::sum(kernel)[0];

        cv::Mat strips, expected;
        kernels::correlateInStrips(src, strips, kernel, nullptr);
        cv::filter2D(src, expected, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
        QCOMPARE(strips.size(), expected.size());
        QVERIFY2(cv::norm(strips, expected, cv::NORM_INF) < 1e-6,
                 qPrintable(QString::number(cv::norm(strips, expected, cv::NORM_INF))));
        // Any band of rows made on its own, with as many rows around it as
        // the kernel reaches (fewer at the image's edges), gives the same
        // pixels to the bit.
        for (const int y0 : {0, 5, size.height() / 2}) {
            const int y1 = std::min(size.height(), y0 + 37);
            const int top = std::max(0, y0 - n / 2), bottom = std::min(size.height(), y1 + n / 2);
            cv::Mat band;
            kernels::correlateInStrips(src.rowRange(top, bottom), band, kernel, nullptr);
            QCOMPARE(cv::norm(band.rowRange(y0 - top, y1 - top), strips.rowRange(y0, y1), cv::NORM_INF), 0.0);
        }
    }

    // A Gaussian's blur is made as two 1-D passes in strips of rows: the
    // picture of the dense kernel ky * kx' (to float rounding), each pixel the
    // same whichever strip it falls in and whether the vector kernels run.
    void separableStripCorrelationIsTheDenseCorrelation_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigmaX");
        QTest::addColumn<double>("sigmaY");

        QTest::newRow("narrow, square tile") << QSize(352, 352) << 1.0 << 1.0;
        // Different kernels on the two axes: a swap of the axes shows.
        QTest::newRow("wider down than across, odd sides") << QSize(301, 97) << 0.5 << 2.5;
        QTest::newRow("wider across than down") << QSize(257, 200) << 3.0 << 1.2;
        QTest::newRow("taller kernel than the tile") << QSize(120, 9) << 1.0 << 4.0;
        QTest::newRow("one strip and a row") << QSize(64, 33) << 2.0 << 2.0;
        QTest::newRow("one column") << QSize(1, 70) << 1.5 << 1.5;
    }

    void separableStripCorrelationIsTheDenseCorrelation()
    {
        QFETCH(QSize, size);
        QFETCH(double, sigmaX);
        QFETCH(double, sigmaY);

        cv::Mat src(size.height(), size.width(), CV_32F);
        cv::randu(src, 0.0, 1.0);
        const auto gaussian1d = [](double sigma) {
            return cv::getGaussianKernel(2 * int(std::ceil(3.0 * sigma)) + 1, sigma, CV_32F);
        };
        const cv::Mat kx = gaussian1d(sigmaX), ky = gaussian1d(sigmaY);
        const int ay = int(ky.total()) / 2;

        cv::Mat strips, expected;
        kernels::correlateSeparableInStrips(src, strips, kx, ky, nullptr);
        const cv::Mat dense = ky * kx.t();
        cv::filter2D(src, expected, CV_32F, dense, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
        QCOMPARE(strips.size(), expected.size());
        QVERIFY2(cv::norm(strips, expected, cv::NORM_INF) < 1e-6,
                 qPrintable(QString::number(cv::norm(strips, expected, cv::NORM_INF))));

        // A band made on its own, with as many rows around it as the kernel
        // reaches (fewer at the tile's edges): the same pixels to the bit, at
        // the top edge, inside and at the bottom edge.
        for (const int y0 : {0, size.height() / 3, std::max(0, size.height() - 20)}) {
            const int y1 = std::min(size.height(), y0 + 20);
            const int top = std::max(0, y0 - ay), bottom = std::min(size.height(), y1 + ay);
            cv::Mat band;
            kernels::correlateSeparableInStrips(src.rowRange(top, bottom), band, kx, ky, nullptr);
            QCOMPARE(cv::norm(band.rowRange(y0 - top, y1 - top), strips.rowRange(y0, y1), cv::NORM_INF), 0.0);
        }

        // The portable loops give the vector loops' floats.
        setVectorKernelsEnabled(false);
        cv::Mat portable;
        kernels::correlateSeparableInStrips(src, portable, kx, ky, nullptr);
        setVectorKernelsEnabled(true);
        QCOMPARE(cv::norm(portable, strips, cv::NORM_INF), 0.0);
    }

    // The refocus' deconvolution with a Gaussian, its steps fused into the
    // rows of its two separable blurs, is the general Richardson-Lucy with
    // the dense kernel, to float rounding over the iterations.
    void separableDeconvolutionIsTheDenseOne_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<double>("damping");

        QTest::newRow("focus' luma") << QSize(200, 150) << 1.0 << 27 << 0.05;
        QTest::newRow("wide blur, odd sides, undamped") << QSize(97, 61) << 2.5 << 9 << 0.0;
        QTest::newRow("fewer rows than the kernel") << QSize(80, 4) << 1.5 << 12 << 0.2;
    }

    void separableDeconvolutionIsTheDenseOne()
    {
        QFETCH(QSize, size);
        QFETCH(double, sigma);
        QFETCH(int, iterations);
        QFETCH(double, damping);

        // A blurred scene's luma, and in one corner black (below the floor of
        // 1e-4) wider than the kernel beside sharp specks, so the floors and
        // the clamp of the correction act.
        cv::Mat grey;
        cv::cvtColor(fixtures::toFloat(fixtures::scene(std::max(size.width(), 64), std::max(size.height(), 64))), grey,
                     cv::COLOR_RGB2GRAY);
        grey = grey(cv::Rect(0, 0, size.width(), size.height())).clone();
        cv::GaussianBlur(grey, grey, cv::Size(), sigma, 0, cv::BORDER_REFLECT);
        cv::Mat specks = grey(cv::Rect(0, 0, std::min(32, size.width()), std::min(16, size.height())));
        cv::RNG rng(3);
        rng.fill(specks, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::pow(specks, 8.0, specks);
        specks.colRange(0, std::min(12, specks.cols)).setTo(0.0);
        const cv::Mat kernel = cv::getGaussianKernel(2 * int(std::ceil(3.0 * sigma)) + 1, sigma, CV_32F);

        cv::Mat estimate;
        kernels::richardsonLucySeparable(grey, estimate, kernel, iterations, damping, nullptr);
        // The general one works on the luma of a colour image: three equal
        // channels.
        cv::Mat rgb;
        cv::merge(std::vector<cv::Mat> {grey, grey, grey}, rgb);
        richardsonLucyLuma(rgb, kernel * kernel.t(), iterations, damping, nullptr);
        cv::Mat expected;
        cv::extractChannel(rgb, expected, 0);
        QCOMPARE(estimate.size(), expected.size());
        QVERIFY(cv::norm(estimate, grey, cv::NORM_INF) > 0.01);
        // Relative to the value (above the floor): the specks' black is far
        // below the scene.
        cv::Mat error;
        cv::absdiff(estimate, expected, error);
        cv::divide(error, cv::max(expected, 1e-4), error);
        double worst = 0;
        cv::minMaxLoc(error, nullptr, &worst);
        QVERIFY2(worst < 1e-4, qPrintable(QString::number(worst)));

        setVectorKernelsEnabled(false);
        cv::Mat portable;
        kernels::richardsonLucySeparable(grey, portable, kernel, iterations, damping, nullptr);
        setVectorKernelsEnabled(true);
        QCOMPARE(cv::norm(portable, estimate, cv::NORM_INF), 0.0);
    }

    // Face recovery looks at the cancel flag between the strips of a large
    // face's denoise, and stops at the look that sees the cancel.
    void largeFaceStopsBetweenStrips()
    {
        const cv::Mat image = fixtures::noisy(fixtures::scene(700, 900), 0.05);
        const QVariantMap params {{"param1", 0.8}, {"faceOption", "all"}};
        const QList<DetectedFace> faces {{QStringLiteral("0"), cv::Rect(100, 150, 500, 600)}};
        cv::Mat out;
        Looks all;
        recoverFaces(image, out, params, faces, cv::Point(0, 0), all.context());
        // One look per strip of 128 rows of the face's area, at least.
        QVERIFY2(all.count >= 6, qPrintable(QStringLiteral("%1 looks").arg(all.count.load())));

        Looks looks;
        looks.cancelAt = all.count / 2;
        QVERIFY_THROWS_EXCEPTION(Cancelled, recoverFaces(image, out, params, faces, cv::Point(0, 0), looks.context()));
        QCOMPARE(looks.count.load(), all.count / 2);
    }

    // A face is denoised in strips of rows, with the pixels of one pass.
    void stripFaceDenoiseIsTheOnePassDenoise_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("h");

        QTest::newRow("large face") << QSize(420, 530) << 9.0;
        QTest::newRow("strip and a few rows") << QSize(200, 131) << 4.0;
        QTest::newRow("fewer rows than the filter reads") << QSize(90, 7) << 12.0;
    }

    void stripFaceDenoiseIsTheOnePassDenoise()
    {
        QFETCH(QSize, size);
        QFETCH(double, h);

        const cv::Mat face = fixtures::to8u(fixtures::noisy(fixtures::scene(size.width(), size.height()), 0.05));
        cv::Mat expected, strips;
        cv::fastNlMeansDenoisingColored(face, expected, float(h), float(h), 5, 15);
        kernels::denoiseFaceInStrips(face, strips, float(h), ProcessContext());
        QCOMPARE(strips.type(), expected.type());
        QCOMPARE(strips.size(), expected.size());
        QCOMPARE(cv::norm(strips, expected, cv::NORM_INF), 0.0);
    }

    // A pass that takes long on its own has looks inside it, not only
    // around it: one tile of each long operation, counted on a fresh engine
    // (so the statistics of the new image are made too). A cancel then waits
    // for at most one step of a tile on every worker.
    void eachStepOfALongPassLooks_data()
    {
        QTest::addColumn<QVariantMap>("filters");
        QTest::addColumn<int>("minLooks");

        // The statistics alone: the small copy's rows, then a look before
        // each of its readings.
        QTest::newRow("statistics") << QVariantMap {{"Exposure Adjust", fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})}}
                                    << 11;
        // Every pass of a denoise tile: split, two bilateral passes, the
        // guided chroma, the upsampling, the detail and the merge.
        QTest::newRow("denoise") << QVariantMap {{"Denoise", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.8}, {"recover_detail", 0.3}})}}
                                 << 21;
        // Both blurs of every deconvolution iteration.
        QTest::newRow("deconvolution")
            << QVariantMap {{"Sharpen", fixtures::filter("Sharpen", "Lens Blur v2", {{"param2", 0.8}, {"isLens", true}})}}
            << 50;
        // Each strip of 32 rows of both convolutions of every iteration of a
        // motion deconvolution: 10 x 2 x 5 (without them, 42 in all).
        QTest::newRow("motion deconvolution")
            << QVariantMap {{"Sharpen", fixtures::filter("Sharpen", "Sharpen Standard", {{"param2", 0.8}})}} << 130;
        // Each strip of an upscale once more before it is written out.
        QTest::newRow("upscale") << QVariantMap {{"Enhance", fixtures::filter("Enhance", "High Fidelity V2", {{"scale", 2.0}})}}
                                 << 2077;
        // Writing to memory not touched before takes long on a loaded
        // machine: each step of the statistics' readings, each strip of the
        // full-resolution noise sample, and every row an upscale writes out.
        QTest::newRow("statistics, step by step") << QVariantMap {{"Exposure Adjust", fixtures::filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})}}
                                                  << 20;
        QTest::newRow("upscale, row by row") << QVariantMap {{"Enhance", fixtures::filter("Enhance", "High Fidelity V2", {{"scale", 2.0}})}}
                                             << 3309;
        // Each strip of 32 rows of both blurs of every Richardson-Lucy
        // iteration of a refocus, on the luma and on the two colour
        // differences: 5 x 2 x 45; then each strip of its clamp and its
        // detail (without the blurs' strips 118 in all).
        QTest::newRow("refocus") << QVariantMap {{"Vozid Udizi", fixtures::filter("Vozid Udizi", "SuperFocusV2", {{"seed", 5}})}}
                                 << 470;
        // Every pass of a guided filter: in a sharpen's tile, and in the
        // local contrast of an upscale's detail on each strip (the smoothing
        // of a picture by itself has four box passes; without a look between
        // them these count 10 and 9013).
        QTest::newRow("guided filter") << QVariantMap {{"Sharpen", fixtures::filter("Sharpen", "Sharpen Natural", {{"param2", 0.8}})}}
                                       << 15;
        QTest::newRow("upscale detail") << QVariantMap {{"Enhance", fixtures::filter("Enhance", "StandardMax", {{"scale", 2.0}})}}
                                        << 9028;
    }

    void eachStepOfALongPassLooks()
    {
        QFETCH(QVariantMap, filters);
        QFETCH(int, minLooks);

        PipelineRequest request;
        request.image = ImageData(fixtures::to8u(fixtures::noisy(fixtures::scene(200, 150), 0.04)));
        request.imageUid = QStringLiteral("/photos/looks.jpg");
        request.params = filters;
        request.filterOrder = filters.keys();
        request.roi = QRect(0, 0, 200, 150);

        Pipeline pipeline;
        Looks looks;
        run(pipeline, request, looks);
        QVERIFY2(looks.count >= minLooks, qPrintable(QStringLiteral("%1 looks, %2 wanted").arg(looks.count).arg(minLooks)));
    }
};

QTEST_GUILESS_MAIN(TestEngineCancel)
#include "tst_engine_cancel.moc"
