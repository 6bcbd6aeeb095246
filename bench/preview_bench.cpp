// Benchmark of the live preview: the image item's work on the GUI thread,
// and the engine's answers to the region a 1920x1080 view (dpr 1) shows.
// Not a test: it prints figures and marks each target "ok" or "MISS".
//
//   preview_bench view IN [N]     GUI-thread time of QImageView::setImageData for IN as 8-bit and as
//                                 16-bit linear data (target <= 5 ms), the time until the converted
//                                 image arrives, and how many of a burst of five reach the item
//   preview_bench region IN [N [CASE]]  per filter (or only CASE: exposure, whitebalance, sharpen,
//                                 denoise-lowlight, denoise-severe-zidi, denoise-severe, enhance-2x), a region request after each pan or zoom step -> result
//                                 (Exposure Adjust, White Balance Adjust, Sharpen: <= 0.15 s median;
//                                 each Denoise model: <= 0.5 s; Enhance x2 reported), the fit view's
//                                 whole-image request, and the region result against the same crop of
//                                 the whole-image render (max |delta| <= 2 on < 0.5 % of the pixels)
//                                 with how deep inside the region a difference lies
//   preview_bench stop IN [N]     a running request superseded by a new one: time until it stops; and
//                                 cancelProc -> canceled (both <= 0.1 s at the 95th percentile, as
//                                 engine_bench's cancel case)
//   preview_bench all IN [N]      the three in turn
//
// IN is run-bench.sh's 24 MP photograph (engine_bench photo OUT.jpg). Every
// timed line gives the median, the 95th percentile and the range (min..max)
// of N runs (default 5).

#include "ImageData.h"
#include "QImageView.h"
#include "TEngineController.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "EngineRequests.h"
#include "ProcessUsage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

using bench::inputMap;
using bench::process;
using bench::readRgb;

const QSize View(1920, 1080);

struct Range
{
    double median = 0, p95 = 0, min = 0, max = 0;
};

Range rangeOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t p95 = std::max<size_t>(1, size_t(std::ceil(0.95 * double(v.size())))) - 1;
    return {median(v), v[p95], v.front(), v.back()};
}

enum class Holds { Median, P95 };

// "<name> median_s=.. p95_s=.. min_s=.. max_s=.. runs=N [target_s=T ok|MISS]";
// the target holds for the median or for the 95th percentile.
void report(const std::string &name, const std::vector<double> &seconds, double target = 0, Holds holds = Holds::Median)
{
    const Range r = rangeOf(seconds);
    std::printf("%-34s median_s=%.4f p95_s=%.4f min_s=%.4f max_s=%.4f runs=%zu", name.c_str(), r.median, r.p95, r.min,
                r.max, seconds.size());
    const double measured = holds == Holds::Median ? r.median : r.p95;
    if (target > 0)
        std::printf(" target_%s_s=%.3f %s", holds == Holds::Median ? "median" : "p95", target,
                    !seconds.empty() && measured <= target ? "ok" : "MISS");
    std::printf(" peak_mb=%.0f\n", peakMb());
    std::fflush(stdout);
}

// Waits for `signal` of `sender`, at most `ms`; false on time-out.
template<typename Signal>
bool waitFor(const QObject *sender, Signal signal, int ms = 60000)
{
    QEventLoop loop;
    bool fired = false;
    auto c = QObject::connect(static_cast<const typename QtPrivate::FunctionPointer<Signal>::Object *>(sender), signal,
                              &loop, [&] {
                                  fired = true;
                                  loop.quit();
                              });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return fired;
}

// ------------------------------------------------------------------ view

void benchView(const cv::Mat &rgb, int runs)
{
    cv::Mat sixteen;
    rgb.convertTo(sixteen, CV_16UC3, 257.0);
    struct Kind
    {
        const char *name;
        ImageData image;
    };
    const std::vector<Kind> kinds {{"8bit", ImageData(rgb)}, {"16bit-linear", ImageData(sixteen).withRawLinear(true)}};
    for (const Kind &kind : kinds) {
        QImageView view;
        std::vector<double> call, arrive;
        for (int i = 0; i < runs; ++i) {
            // A new image each time, as a new result is.
            const QVariantMap data {{"image", ImageData(kind.image.pixels()).withRawLinear(kind.image.isRawLinear()).toVariant()}};
            QEventLoop loop;
            auto c = QObject::connect(&view, &QImageView::pixmapChanged, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            view.setImageData(data);
            call.push_back(t.nsecsElapsed() / 1e9);
            loop.exec();
            arrive.push_back(t.nsecsElapsed() / 1e9);
            QObject::disconnect(c);
            view.setImageData({});
        }
        report(std::string("setImageData-gui-") + kind.name, call, 0.005);
        report(std::string("converted-") + kind.name, arrive);

        // Five images in a row: only the newest is converted to the end.
        int arrived = 0;
        auto c = QObject::connect(&view, &QImageView::pixmapChanged, [&] { ++arrived; });
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 5; ++i)
            view.setImageData({{"image", ImageData(kind.image.pixels()).withRawLinear(kind.image.isRawLinear()).toVariant()}});
        const double burst = t.nsecsElapsed() / 1e9;
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        QObject::disconnect(c);
        std::printf("%-34s gui_s=%.4f arrived=%d/5 %s\n", (std::string("burst-of-5-") + kind.name).c_str(), burst,
                    arrived, arrived == 1 ? "ok" : "MISS");
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------- engine

QVariantMap filter(const QString &category, const QString &model, const QVariantMap &params)
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", true}, {"locked", false},
            {"subjectSettings", QVariantMap()}};
}

struct FilterCase
{
    std::string name;
    QString category;
    QVariantMap settings;
    double target; // seconds, 0 for reported only
    double scale;
};

std::vector<FilterCase> filterCases()
{
    return {
        {"exposure", "Exposure Adjust", filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}}), 0.15, 1},
        {"whitebalance", "White Balance Adjust",
         filter("White Balance Adjust", "White Balance", {{"temperature", 0.55}}), 0.15, 1},
        {"sharpen", "Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}, {"param1", 0.01}}), 0.15, 1},
        {"denoise-lowlight", "Denoise", filter("Denoise", "Low Light Zidi", {{"param1_normalv2", 0.5}}), 0.5, 1},
        {"denoise-severe-zidi", "Denoise", filter("Denoise", "Severe Noise Zidi", {{"param1_strongv2", 0.5}}), 0.5, 1},
        {"denoise-severe", "Denoise", filter("Denoise", "Severe Noise", {{"param1", 0.5}}), 0.5, 1},
        {"enhance-2x", "Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}}), 0, 2},
    };
}

// The region in input pixels that a `View` at `zoom` (output pixels per
// device pixel) shows around `centre`, kept inside the image, whole pixels
// outward as the layer's bounding rectangle is.
QRectF visibleRegion(QPointF centre, double zoom, double scale, QSize image)
{
    const double w = std::min<double>(image.width(), View.width() / (zoom * scale));
    const double h = std::min<double>(image.height(), View.height() / (zoom * scale));
    double x = std::clamp(centre.x() - w / 2, 0.0, image.width() - w);
    double y = std::clamp(centre.y() - h / 2, 0.0, image.height() - h);
    return QRectF(std::floor(x), std::floor(y), std::ceil(w), std::ceil(h));
}

// max |delta| and the share of pixels that differ at all, `region` against
// `crop` of `whole`.
void compareCrops(const std::string &name, const cv::Mat &region, const cv::Mat &whole, const QRect &crop)
{
    if (region.size() != cv::Size(crop.width(), crop.height()) || crop.right() >= whole.cols
        || crop.bottom() >= whole.rows) {
        std::printf("%-34s region %dx%d does not fit the crop %d,%d %dx%d of %dx%d MISS\n", name.c_str(), region.cols,
                    region.rows, crop.x(), crop.y(), crop.width(), crop.height(), whole.cols, whole.rows);
        return;
    }
    cv::Mat diff;
    cv::absdiff(region, whole(cv::Rect(crop.x(), crop.y(), crop.width(), crop.height())), diff);
    double maxDelta = 0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &maxDelta);
    cv::Mat perPixel;
    diff.convertTo(diff, CV_32F);
    cv::transform(diff, perPixel, cv::Matx13f(1, 1, 1));
    const double share = 100.0 * cv::countNonZero(perPixel) / double(perPixel.total());
    // How far inside the region the differences reach (a region rendered
    // without the context around it differs along its edges).
    int inside = -1;
    for (int y = 0; y < perPixel.rows; ++y)
        for (int x = 0; x < perPixel.cols; ++x)
            if (perPixel.at<float>(y, x) > 0)
                inside = std::max(inside, std::min({x, y, perPixel.cols - 1 - x, perPixel.rows - 1 - y}));
    std::printf("%-34s max_delta=%.0f differing_pct=%.4f deepest_from_edge_px=%d %s\n", name.c_str(), maxDelta, share,
                inside, maxDelta <= 2 && share < 0.5 ? "ok" : "MISS");
    std::fflush(stdout);
}

cv::Mat resultPixels(const TEngineController &engine)
{
    const cv::Mat m = ImageData::fromVariant(engine.procResult().value("image")).pixels();
    cv::Mat eight;
    if (m.depth() == CV_8U)
        eight = m;
    else
        m.convertTo(eight, CV_8U, m.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
    return eight;
}

void benchRegion(const cv::Mat &rgb, int runs, const QString &only)
{
    const QSize size(rgb.cols, rgb.rows);
    int changes = 0;
    for (const FilterCase &fc : filterCases()) {
        if (!only.isEmpty() && only.toStdString() != fc.name)
            continue;
        TEngineController engine;
        engine.setInputImage(inputMap(rgb));
        engine.setParams({{fc.category, fc.settings}, {"changesCount", ++changes}});
        const QStringList order {fc.category};
        // The view starts at 100 % in the middle; one request for it first
        // (models loaded, caches warm), then a pan or a zoom step before each
        // timed request, as the preview asks once a move ends.
        QPointF centre(size.width() / 2.0, size.height() / 2.0);
        double zoom = 1.0;
        if (process(engine, visibleRegion(centre, zoom, fc.scale, size), order) < 0)
            std::exit(1);
        std::vector<double> times;
        QRectF roi;
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0)
                centre += QPointF(i % 4 == 0 ? 240 : -180, 135) / fc.scale;
            else
                zoom *= i % 4 == 1 ? 1.05 : 1 / 1.05;
            roi = visibleRegion(centre, zoom, fc.scale, size);
            const double s = process(engine, roi, order);
            if (s < 0)
                std::exit(1);
            times.push_back(s);
        }
        report("region-" + fc.name, times, fc.target);
        const cv::Mat region = resultPixels(engine).clone();
        const QRectF requested = engine.procResult().value("requestRoi").toRectF();
        const double scale = engine.procResult().value("scale").toDouble();

        // The fit view: the whole image, once or twice (it is long).
        std::vector<double> whole;
        for (int i = 0; i < std::min(runs, 2); ++i) {
            const double s = process(engine, QRectF(QPointF(0, 0), QSizeF(size)), order);
            if (s < 0)
                std::exit(1);
            whole.push_back(s);
        }
        report("whole-" + fc.name, whole);
        const QRect crop(int(std::lround(requested.x() * scale)), int(std::lround(requested.y() * scale)),
                         int(std::lround(requested.width() * scale)), int(std::lround(requested.height() * scale)));
        compareCrops("region-vs-whole-" + fc.name, region, resultPixels(engine), crop);
    }
}

// ------------------------------------------------------------------ stop

void benchStop(const cv::Mat &rgb, int runs)
{
    const QSize size(rgb.cols, rgb.rows);
    // When the worker lets go of each request (by its number), on its own
    // thread: declared before the engine, which joins that thread.
    std::mutex mutex;
    std::map<quint64, std::chrono::steady_clock::time_point> done;
    TEngineController engine;
    engine.setInputImage(inputMap(rgb));
    engine.setRequestDoneHook([&](quint64 uid) {
        std::lock_guard lock(mutex);
        done[uid] = std::chrono::steady_clock::now();
    });
    // Long requests, stopped at different moments: the fit view's whole
    // image through a denoise and a sharpen, and through an upscale, and an
    // upscale with back-projection of the region on screen.
    struct Kind
    {
        const char *name;
        QVariantMap settings;
        QStringList order;
        QRectF roi;
    };
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    const std::vector<Kind> kinds {
        {"denoise+sharpen-whole",
         {{"Denoise", filter("Denoise", "Severe Noise", {{"param1", 0.8}})},
          {"Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}})}},
         {"Denoise", "Sharpen"},
         whole},
        {"enhance-2x-whole", {{"Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}})}}, {"Enhance"}, whole},
        {"enhance-hifi-region", {{"Enhance", filter("Enhance", "High Fidelity V2", {{"scale", 2.0}})}}, {"Enhance"},
         visibleRegion(QPointF(size.width() / 2.0, size.height() / 2.0), 0.5, 2, size)},
    };
    const QVariantMap cheap = filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}});
    std::vector<double> superseded, cancelled;
    int supersededLate = 0, cancelledLate = 0;
    const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    for (int i = 0; i < runs * int(kinds.size()); ++i) {
        const Kind &kind = kinds[size_t(i) % kinds.size()];
        const int delay = 80 + 40 * (i / int(kinds.size()) % 6);

        // A new request while this one runs: the time until the worker lets
        // it go (it then takes the new one).
        QVariantMap params = kind.settings;
        params.insert("Exposure Adjust", cheap);
        params.insert("changesCount", 2 * i);
        engine.setParams(params);
        engine.procRequest(kind.roi, kind.order);
        QEventLoop pause;
        QTimer::singleShot(delay, &pause, &QEventLoop::quit);
        pause.exec();
        const auto t0 = std::chrono::steady_clock::now();
        engine.procRequest(visibleRegion(QPointF(1000, 1000), 1, 1, size), {"Exposure Adjust"});
        if (!waitFor(&engine, &TEngineController::procResultChanged)) {
            std::fprintf(stderr, "no result after a superseded request\n");
            std::exit(1);
        }
        {
            // The request before the one answered is the superseded one; the
            // worker let go of it before it took the new one.
            const quint64 old = quint64(engine.procResult().value("requestUid").toLongLong()) - 1;
            std::lock_guard lock(mutex);
            const auto it = done.find(old);
            const double s = it == done.end() ? -1 : std::chrono::duration<double>(it->second - t0).count();
            if (s < 0) {
                ++supersededLate; // finished before it was superseded
            } else {
                superseded.push_back(s);
                if (trace)
                    std::fprintf(stderr, "%s superseded after %d ms: stopped in %.3f s\n", kind.name, delay, s);
            }
        }

        // cancelProc while it runs: the time until `canceled`. The answer is
        // watched from the request on: one that finishes before the cancel
        // counts for nothing.
        QEventLoop loop;
        bool wasCancelled = false, answered = false;
        auto c = QObject::connect(&engine, &TEngineController::canceled, &loop, [&] {
            wasCancelled = answered = true;
            loop.quit();
        });
        auto r = QObject::connect(&engine, &TEngineController::procResultChanged, &loop, [&] {
            answered = true;
            loop.quit();
        });
        params = kind.settings;
        params.insert("changesCount", 2 * i + 1);
        engine.setParams(params);
        engine.procRequest(kind.roi, kind.order);
        QTimer::singleShot(delay, &pause, &QEventLoop::quit);
        pause.exec();
        QElapsedTimer t;
        const QString step = engine.finishedFilter();
        t.start();
        if (!answered) {
            emit engine.cancelProc();
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QObject::disconnect(c);
        QObject::disconnect(r);
        if (wasCancelled)
            cancelled.push_back(t.nsecsElapsed() / 1e9);
        else
            ++cancelledLate;
        if (trace && wasCancelled)
            std::fprintf(stderr, "%s cancelled after %d ms in %s: canceled in %.3f s\n", kind.name, delay,
                         qPrintable(step), cancelled.back());
    }
    report("superseded-request-stops", superseded, 0.1, Holds::P95);
    report("cancelProc-to-canceled", cancelled, 0.1, Holds::P95);
    std::printf("%-34s superseded=%d cancelled=%d\n", "finished-before-the-stop", supersededLate, cancelledLate);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: see the comment at the top of preview_bench.cpp\n");
        return 2;
    }
    const QString mode = args[1];
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    const cv::Mat rgb = readRgb(argv[2]);
    std::printf("preview_bench on %d x %d, view %d x %d at dpr 1, %d runs\n", rgb.cols, rgb.rows, View.width(),
                View.height(), runs);
    if (mode == "view" || mode == "all")
        benchView(rgb, runs);
    if (mode == "region" || mode == "all")
        benchRegion(rgb, runs, args.size() > 4 ? args[4] : QString());
    if (mode == "stop" || mode == "all")
        benchStop(rgb, runs);
    if (mode != "view" && mode != "region" && mode != "stop" && mode != "all") {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    return 0;
}
