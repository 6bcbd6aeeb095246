/*
 * Sends single-filter requests through a Pipeline and compares the pixels, step names and progress
 * that come back with the input or with a second render. focus() builds the filter's map,
 * request() adds an image and a region, and run() executes the request and gathers what the
 * callbacks reported. The requests share one image uid, so a slot that must not meet an earlier
 * render uses a new Pipeline or clears the caches, while the reuse test depends on that sharing.
 * Blur estimation, detail synthesis and the tile and strip loops are also called directly, without
 * a pipeline.
 */
#include "EngineFixtures.h"

#include "engine/Pipeline.h"
#include "engine/ops/Focus.h"
#include "PixelThreads.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>

using namespace pixwork;

// Vozid Udizi through the request pipeline: refocusing, the seeded detail,
// the focus boost's two phases, the selection and the kept render.
class TestEngineFocus : public QObject
{
    Q_OBJECT

private:
    struct Outcome
    {
        // A deep copy, so it stays valid after a pipeline local to a lambda is gone.
        cv::Mat image;
        QStringList steps;         // "status|step"
        QList<double> progress;    // of the Vozid Udizi step
    };

    // The selection settings travel inside the filter's own map. Without a subject an empty map is
    // still inserted.
    static QVariantMap focus(const QString &model, const QVariantMap &params, const QVariantMap &subject = {})
    {
        QVariantMap f = fixtures::filter("Vozid Udizi", model, params);
        f.insert("subjectSettings", subject);
        return f;
    }

    // An empty roi stands for the whole image. The uids and changesCount are the same for each
    // request, so two requests to one pipeline differ only in pixels, filter and region.
    static PipelineRequest request(const cv::Mat &pixels, const QVariantMap &filter, QRect roi = {})
    {
        PipelineRequest r;
        r.requestUid = 1;
        r.image = ImageData(pixels);
        r.imageUid = QStringLiteral("focus-fixture");
        r.params = {{"Vozid Udizi", filter}, {"changesCount", 1}};
        r.filterOrder = {"Vozid Udizi"};
        r.roi = roi.isEmpty() ? QRect(0, 0, pixels.cols, pixels.rows) : roi;
        return r;
    }

    // Progress can arrive from several pixel threads, so both callbacks take the same mutex before
    // they touch out and focusing.
    static Outcome run(Pipeline &pipeline, const PipelineRequest &r)
    {
        Outcome out;
        std::mutex m;
        bool focusing = false;
        const ProcessContext ctx({}, [&](double p) {
            std::lock_guard lock(m);
            if (focusing)
                out.progress << p;
        });
        // The clone is taken in the same expression, while the temporary result that owns the
        // pixels is still alive.
        out.image = pipeline
                        .run(r, ctx,
                             [&](const QString &status, const QString &step) {
                                 std::lock_guard lock(m);
                                 out.steps << status + "|" + step;
                                 // Each announced step switches the recording on or off. "Vozid
                                 // Udizi-SuperFocusDec" lacks the suffix, so progress during
                                 // initialisation is dropped; "Vozid Udizi-Vozid Udizi" has it.
                                 focusing = step.endsWith("-Vozid Udizi");
                             })
                        .image.pixels()
                        .clone();
        return out;
    }

    // A sharp photograph-like scene and the same blurred by a Gaussian of sigma 2.
    static cv::Mat sharpScene() { return testimages::syntheticScene(320, 240, 5); }
    static cv::Mat blurred(const cv::Mat &sharp)
    {
        cv::Mat out;
        cv::GaussianBlur(sharp, out, cv::Size(), 2.0, 0, cv::BORDER_REFLECT);
        return out;
    }

private slots:
    void blurWidthIsMeasuredFromTheEdges_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
        QTest::newRow("3") << 3.0;
    }
    void blurWidthIsMeasuredFromTheEdges()
    {
        QFETCH(double, sigma);
        cv::Mat soft;
        // Converted to float before the blur, so that 8-bit rounding does not disturb the soft
        // edges being measured.
        cv::GaussianBlur(fixtures::toFloat(sharpScene()), soft, cv::Size(), sigma, 0, cv::BORDER_REFLECT);
        const double measured = estimateBlurSigma(soft);
        // The tolerance grows with the blur: sigma 1.5 may read from 0.975 to 2.025, sigma 3 from
        // 1.95 to 4.05.
        QVERIFY2(std::abs(measured - sigma) <= 0.35 * sigma, qPrintable(QString::number(measured)));
    }

    // Two measures work together: PSNR against the sharp scene must rise by 1 dB, and acutance
    // must reach 1.3 times that of the soft input. Edges raised in the wrong places could pass the
    // second but would cost the first.
    void v1HighRefocusesABlurredScene()
    {
        Pipeline pipeline;
        const cv::Mat sharp = sharpScene();
        const cv::Mat soft = blurred(sharp);
        const Outcome out = run(pipeline, request(soft, focus("SuperFocusDec", {{"superFocusStrength", 1.0}})));
        const double gain = fixtures::psnr(out.image, sharp) - fixtures::psnr(soft, sharp);
        const double acutance = fixtures::acutance(out.image) / fixtures::acutance(soft);
        QVERIFY2(gain >= 1.0, qPrintable(QString::number(gain)));
        QVERIFY2(acutance >= 1.3, qPrintable(QString::number(acutance)));
        QCOMPARE(out.steps, (QStringList {"Initializing|Vozid Udizi-SuperFocusDec", "Focusing|Vozid Udizi-Vozid Udizi"}));
        // "Low" refocuses less than "High".
        pipeline.clearCaches();
        const Outcome low = run(pipeline, request(soft, focus("SuperFocusDec", {{"superFocusStrength", 0.0}})));
        QVERIFY(fixtures::acutance(low.image) < fixtures::acutance(out.image));
    }

    void v2DetailFollowsTheSeed()
    {
        const cv::Mat soft = blurred(sharpScene());
        auto render = [&](int seed) {
            Pipeline pipeline;   // nothing kept from another render
            return run(pipeline, request(soft, focus("SuperFocusV2", {{"seed", seed}, {"detail", 0.8}}))).image;
        };
        // Each render has its own pipeline, so equal pixels for seed 41 show that the seed alone
        // decides the detail.
        const cv::Mat a = render(41), again = render(41), other = render(42);
        QCOMPARE(cv::norm(a, again, cv::NORM_INF), 0.0);
        QVERIFY(cv::norm(a, other, cv::NORM_INF) > 0);
        // The opacity blends the result back over its input.
        Pipeline pipeline;
        const cv::Mat faint
            = run(pipeline, request(soft, focus("SuperFocusV2", {{"seed", 41}, {"detail", 0.8}, {"strength", 0.1}}))).image;
        // At opacity 0.1 the summed change should be near a tenth of the full one; the bound of a
        // fifth leaves room for rounding.
        QVERIFY(cv::norm(faint, soft, cv::NORM_L1) < 0.2 * cv::norm(a, soft, cv::NORM_L1));
    }

    // V2's detail is made in strips of rows on bands around them: every
    // pixel is the one a single strip over the whole image gives, whatever
    // the strips, next to the image's edges and the generator's blocks too,
    // and blended over the picture the output holds.
    void detailInStripsIsTheOnePassDetail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<double>("opacity");

        // The origin places the cut-out in a larger picture's coordinates: 5 rows at y 62 stand
        // for rows 62 to 66 there.
        QTest::newRow("scene at the image's corner") << QSize(320, 240) << QPoint(0, 0) << 1.0;
        QTest::newRow("odd sides inside the image") << QSize(97, 131) << QPoint(37, 1013) << 1.0;
        QTest::newRow("fewer rows than the blurs reach") << QSize(150, 5) << QPoint(64, 62) << 1.0;
        QTest::newRow("blended over the input") << QSize(201, 90) << QPoint(5, 70) << 0.4;
    }
    void detailInStripsIsTheOnePassDetail()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        QFETCH(double, opacity);
        // OpenCV filters read past a sub-matrix into its parent. The clone makes the borders of
        // the cut-out real image edges.
        const cv::Mat soft = fixtures::toFloat(blurred(sharpScene()))(cv::Rect(0, 0, size.width(), size.height())).clone();
        // What the detail is blended over: another picture than its source.
        cv::Mat under;
        cv::GaussianBlur(soft, under, cv::Size(), 3.0, 0, cv::BORDER_REFLECT);
        FocusSettings s;
        s.seed = 77;
        s.detail = 0.9;
        s.opacity = opacity;
        const auto detail = [&](int rows) {
            // The output is also what the detail is blended over, so each call starts from a fresh
            // copy of it.
            cv::Mat out = under.clone();
            synthesiseDetail(soft, out, cv::Point(origin.x(), origin.y()), s, ProcessContext(), rows);
            return out;
        };
        const cv::Mat whole = detail(size.height());
        // Keeps the comparisons below from passing on an output to which no detail was added.
        QVERIFY(cv::norm(whole, opacity < 1.0 ? under : soft, cv::NORM_INF) > 0.01);
        if (opacity < 1.0) {
            // The blend's share of each.
            s.opacity = 1.0;
            // Left empty, since at opacity 1 nothing beneath shows through.
            cv::Mat full;
            synthesiseDetail(soft, full, cv::Point(origin.x(), origin.y()), s, ProcessContext(), size.height());
            // The lambda holds the settings by reference, so the opacity must be back in place
            // before the strips are rendered.
            s.opacity = opacity;
            QVERIFY(cv::norm(whole, under * (1.0 - opacity) + full * opacity, cv::NORM_INF) < 1e-6);
        }
        // One row is the smallest strip, 7 does not divide the heights used here, and 64 exceeds
        // the 5-row picture. Equality is exact, with no rounding allowance.
        for (const int rows : {1, 2, 7, 64}) {
            const cv::Mat strips = detail(rows);
            QVERIFY2(cv::norm(strips, whole, cv::NORM_INF) == 0.0,
                     qPrintable(QStringLiteral("strips of %1 rows: %2").arg(rows).arg(cv::norm(strips, whole, cv::NORM_INF))));
        }
    }

    void focusBoostRefocusesTwice_data()
    {
        QTest::addColumn<double>("downscaling");
        QTest::addColumn<int>("phases");
        QTest::newRow("none") << 1.0 << 1;
        QTest::newRow("boost 0.5") << 0.5 << 2;
    }
    void focusBoostRefocusesTwice()
    {
        QFETCH(double, downscaling);
        QFETCH(int, phases);
        Pipeline pipeline;
        const cv::Mat soft = blurred(sharpScene());
        const Outcome out
            = run(pipeline, request(soft, focus("SuperFocusV2", {{"seed", 1}, {"downscaling", downscaling}})));
        // A phase ends at 1; the next one starts again from 0 under the same step.
        int restarts = 0;
        // Only a fall of more than 0.5 counts as a restart. Reports of 0.5, 1, 0.1, 1 hold one
        // such fall, from 1 to 0.1, and so two phases.
        for (int i = 1; i < out.progress.size(); ++i)
            restarts += out.progress[i] < out.progress[i - 1] - 0.5 ? 1 : 0;
        QCOMPARE(restarts + 1, phases);
        QCOMPARE(out.steps.last(), QStringLiteral("Focusing|Vozid Udizi-Vozid Udizi"));
        QCOMPARE(out.image.size(), soft.size());
    }

    // The opacity blends the refocused picture over the input, with the
    // focus boost too (whose first phase writes over the picture before the
    // second one starts).
    void opacityBlendsOverTheInput_data()
    {
        QTest::addColumn<double>("downscaling");
        QTest::newRow("no boost") << 1.0;
        QTest::newRow("boost 0.5") << 0.5;
    }
    void opacityBlendsOverTheInput()
    {
        QFETCH(double, downscaling);
        const cv::Mat soft = blurred(sharpScene());
        const auto render = [&](double opacity) {
            Pipeline pipeline;
            // Seed and downscaling stay the same in both renders, so the opacity is the only
            // difference between them.
            const QVariantMap params {{"seed", 4}, {"downscaling", downscaling}, {"strength", opacity}};
            return fixtures::toFloat(run(pipeline, request(soft, focus("SuperFocusV2", params))).image);
        };
        const cv::Mat full = render(1.0), part = render(0.3);
        // If each render rounds to the nearest level, the full one brings in at most 0.3 * 0.5 and
        // the partial one 0.5, together 0.65 of a level, within the allowed 1.01.
        const cv::Mat expected = fixtures::toFloat(soft) * 0.7 + full * 0.3;
        // To the rounding of the 8-bit results.
        QVERIFY2(cv::norm(part, expected, cv::NORM_INF) <= 1.01 / 255,
                 qPrintable(QString::number(cv::norm(part, expected, cv::NORM_INF) * 255)));
        // A refocusing that hardly changed the input would satisfy the blend at any opacity, so a
        // difference above 20 levels is required somewhere.
        QVERIFY(cv::norm(full, fixtures::toFloat(soft), cv::NORM_INF) > 20.0 / 255);
    }

    void onlyTheSelectionIsRefocused()
    {
        Pipeline pipeline;
        const cv::Mat soft = blurred(sharpScene());
        const QVariantMap subject {{"model", "Subject"}};
        const PipelineRequest r = request(soft, focus("SuperFocusV2", {{"seed", 3}}, subject));
        const cv::Mat mask = pipeline.selectionMask(r, subject, ProcessContext());
        // The selection must cover a part of the picture, neither nothing nor everything, or one
        // of the two checks below would have no pixels to look at.
        QVERIFY(cv::countNonZero(mask) > 0 && cv::countNonZero(mask) < int(mask.total()));
        const cv::Mat out = run(pipeline, r).image;
        cv::Mat diff;
        cv::absdiff(out, soft, diff);
        cv::Mat changed;
        cv::cvtColor(diff, changed, cv::COLOR_RGB2GRAY);
        // Pixels with mask values between 0 and 255 are left out of both checks, as a partial
        // blend may or may not change them.
        QCOMPARE(cv::countNonZero(changed & (mask == 0)), 0);
        QVERIFY(cv::countNonZero(changed & (mask == 255)) > 0);
    }

    void aRegionOfTheRenderIsReused()
    {
        Pipeline pipeline;
        const cv::Mat soft = blurred(sharpScene());
        const QVariantMap filter = focus("SuperFocusV2", {{"seed", 9}});
        const cv::Mat whole = run(pipeline, request(soft, filter)).image;
        // Counted from here, so that reuse during the first render does not matter.
        const quint64 reused = pipeline.renderCacheCounts().reused;
        const cv::Mat part = run(pipeline, request(soft, filter, QRect(60, 40, 120, 100))).image;
        QCOMPARE(pipeline.renderCacheCounts().reused, reused + 1);
        QCOMPARE(cv::norm(part, whole(cv::Rect(60, 40, 120, 100)), cv::NORM_INF), 0.0);
        // Another seed renders anew.
        run(pipeline, request(soft, focus("SuperFocusV2", {{"seed", 10}}), QRect(60, 40, 120, 100)));
        QCOMPARE(pipeline.renderCacheCounts().reused, reused + 1);
    }
    // A step's progress falls only when a new pass begins (the progress
    // dialog reads a fall as the focus boost's second pass). The first
    // report of a loop is held until another thread could overtake it.
    void parallelProgressNeverFalls_data()
    {
        QTest::addColumn<bool>("strips");
        QTest::newRow("tiles") << false;
        QTest::newRow("strips") << true;
    }
    void parallelProgressNeverFalls()
    {
        QFETCH(bool, strips);
        // With a single thread no other report could overtake the held one, and the test would
        // only sit out its timeout.
        if (PixelThreads::effectiveCount() < 2)
            QSKIP("needs two pixel threads");
        std::mutex m;
        std::condition_variable arrived;
        QList<double> reports;
        bool first = true;
        const ProcessContext ctx({}, [&](double p) {
            std::unique_lock lock(m);
            if (first) {
                first = false;
                // Waiting releases the mutex, so another thread can report in the meantime. If the
                // loop keeps its reports in order by making others wait, none comes and the hold
                // ends after 500 ms.
                arrived.wait_for(lock, std::chrono::milliseconds(500), [&] { return !reports.isEmpty(); });
            }
            reports << p;
            arrived.notify_all();
        });
        if (strips)
            forEachStrip(64 * 8, 8, ctx, [](int, int) {});
        else
            forEachTile(cv::Size(16 * 16, 16 * 4), 16, ctx, [](const cv::Rect &) {});
        // Both loops have 64 parts: 512 rows in strips of 8, or 256 by 64 pixels in 16 by 4 tiles.
        // Each part reports once.
        QCOMPARE(reports.size(), 64);
        for (int i = 1; i < reports.size(); ++i)
            QVERIFY2(reports[i] > reports[i - 1], qPrintable(QString("report %1: %2 after %3").arg(i).arg(reports[i]).arg(reports[i - 1])));
        QCOMPARE(reports.last(), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestEngineFocus)
#include "tst_engine_focus.moc"
