// Benchmark driver for the processing engine. Each case runs in its own
// process so that its peak memory is its own; run-bench.sh runs them all
// beside the peer tools.
//
//   engine_bench photo OUT.jpg [WxH]       write the deterministic 24 MP test photo (or resized to WxH)
//   engine_bench dust IN [N [OUT.png]]     dust and scratch detection of IN with seeded specks and scratches,
//                                          as 8-bit, 16-bit and float RGB: seconds, the share of the dust
//                                          found and of the rest flagged (the photo's foliage and windows are
//                                          speck-sized too); OUT gets the 8-bit mask
//   engine_bench enhance IN OUT.jpg [N]    decode + Upscale 2x "Standard V2" + encode, end to end
//   engine_bench filter NAME IN [N]        one enhancement on the whole image (processing only)
//   engine_bench request NAME IN [N [OUT]] a whole-image export request as the command-line mode
//                                          sends it (cli-sharpen, cli-denoise, cli-denoise-sharpen,
//                                          cli-faces): wall and CPU seconds,
//                                          and the peak memory above the input; OUT gets the first result
//   engine_bench preview IN [N]            1920x1080 region with Denoise + Sharpen
//   engine_bench cancel IN [N]             time from cancelProc to `canceled` (p50, p95 and max; target
//                                          p95 <= 0.1 s with the machine loaded by a parallel build:
//                                          cancel-loaded.sh runs it as is and with every core kept busy)
//   engine_bench cancel-ops IN [N [OP...]] the same per operation: each one timed uncancelled (its second
//                                          run, with the image's statistics and faces known), then cancelled
//                                          N times at points spread over that time; p50, p95 and max per
//                                          operation (OP: a name of the table in cancelOps())
//   engine_bench exec CMD ARGS...          run a peer command, report its time and peak memory
//
// BENCH_THREADS=n runs the engine's pixel work on n threads (default: all);
// request cases use the command-line mode's memory settings unless BENCH_BATCH=0.
//
// Every case prints one line: "<case> median_s=<s> peak_mb=<MB>" (request
// cases add cpu_s=<CPU seconds>, the best wall and CPU seconds of the runs,
// and extra_mb=<peak MB above the input>; the cancel case prints p50_s and p95_s
// instead of median_s).

#include "ImageData.h"
#include "engine/ops/DustDetect.h"
#include "PixelMemory.h"
#include "TEngineController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "EngineRequests.h"
#include "ProcessUsage.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::inputMap;
using bench::process;
using bench::readRgb;

double cpuSeconds()
{
    return cpuMs() / 1e3;
}

// Resident set now, and its high-water mark since the last resetPeak(), in MB.
double statusMb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out);
}

// A 6000x4000 photograph-like scene: sky gradient, hills, foliage texture,
// buildings with windows, small print, a face-sized ellipse and sensor noise.
cv::Mat makePhoto()
{
    const int w = 6000, h = 4000;
    cv::Mat img(h, w, CV_32FC3);
    cv::RNG rng(20240611);
    for (int y = 0; y < h; ++y) {
        auto *p = img.ptr<cv::Vec3f>(y);
        const float t = float(y) / h;
        for (int x = 0; x < w; ++x)
            p[x] = cv::Vec3f(0.45f + 0.3f * t, 0.6f + 0.2f * t, 0.9f - 0.2f * t);
    }
    std::vector<cv::Point> hill;
    for (int x = 0; x <= w; x += 50)
        hill.emplace_back(x, int(h * 0.55 + 180 * std::sin(x / 700.0) + 90 * std::sin(x / 230.0)));
    hill.emplace_back(w, h);
    hill.emplace_back(0, h);
    cv::fillPoly(img, std::vector<std::vector<cv::Point>> {hill}, cv::Scalar(0.22, 0.42, 0.18));
    // Foliage: many small blobs.
    for (int i = 0; i < 60000; ++i) {
        const cv::Point c(rng.uniform(0, w), rng.uniform(int(h * 0.6), h));
        const float g = rng.uniform(0.2f, 0.6f);
        cv::circle(img, c, rng.uniform(2, 9), cv::Scalar(g * 0.5, g, g * 0.35), cv::FILLED, cv::LINE_AA);
    }
    // Buildings with windows.
    for (int b = 0; b < 14; ++b) {
        const int bx = 300 + b * 400, bw = 300, bh = rng.uniform(700, 1600), by = int(h * 0.62) - bh;
        const float shade = rng.uniform(0.35f, 0.75f);
        cv::rectangle(img, cv::Rect(bx, by, bw, bh), cv::Scalar(shade, shade * 0.95, shade * 0.9), cv::FILLED);
        for (int wy = by + 30; wy < by + bh - 40; wy += 60)
            for (int wx = bx + 20; wx < bx + bw - 30; wx += 50)
                cv::rectangle(img, cv::Rect(wx, wy, 25, 35), cv::Scalar(0.1, 0.12, 0.18), cv::FILLED);
    }
    // Small print.
    for (int i = 0; i < 40; ++i)
        cv::putText(img, "Vorne test line 0123456789", cv::Point(200 + (i % 4) * 1400, 3300 + (i / 4) * 60),
                    cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(0.95, 0.95, 0.95), 2, cv::LINE_AA);
    cv::ellipse(img, cv::Point(4800, 2600), cv::Size(180, 240), 0, 0, 360, cv::Scalar(0.85, 0.65, 0.55), cv::FILLED);
    cv::GaussianBlur(img, img, cv::Size(), 0.8);
    cv::Mat noise(img.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 0.025);
    img += noise;
    cv::Mat out;
    img.convertTo(out, CV_8UC3, 255.0);
    cv::cvtColor(out, out, cv::COLOR_RGB2BGR);
    return out;
}

// Seeded dust on an 8-bit RGB photo: specks of radius 2 to 9 (dark or light,
// whichever stands out where they land) and 1- and 2-px scratches, as on a
// 24 MP scan. `dust` receives their pixels; returns how many were painted.
int seedDust(cv::Mat &rgb, cv::Mat &dust)
{
    cv::RNG rng(424242);
    dust = cv::Mat::zeros(rgb.size(), CV_8U);
    const auto greyFor = [&](cv::Point p) {
        const cv::Vec3b c = rgb.at<cv::Vec3b>(p);
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] > 128 ? rng.uniform(5, 35) : rng.uniform(220, 250);
    };
    const int specks = 600, scratches = 16;
    for (int i = 0; i < specks; ++i) {
        const int r = rng.uniform(2, 10);
        const cv::Point c(rng.uniform(r + 2, rgb.cols - r - 2), rng.uniform(r + 2, rgb.rows - r - 2));
        const int g = greyFor(c);
        cv::circle(rgb, c, r, cv::Scalar(g, g, g), cv::FILLED, cv::LINE_AA);
        cv::circle(dust, c, r, cv::Scalar(255), cv::FILLED);
    }
    for (int i = 0; i < scratches; ++i) {
        const cv::Point a(rng.uniform(0, rgb.cols), rng.uniform(0, rgb.rows));
        const double angle = rng.uniform(0.0, CV_PI), length = rng.uniform(200.0, 1500.0);
        const cv::Point b(std::clamp(int(a.x + std::cos(angle) * length), 0, rgb.cols - 1),
                          std::clamp(int(a.y + std::sin(angle) * length), 0, rgb.rows - 1));
        const int g = greyFor((a + b) / 2), thickness = 1 + i % 2;
        cv::line(rgb, a, b, cv::Scalar(g, g, g), thickness, cv::LINE_8);
        cv::line(dust, a, b, cv::Scalar(255), thickness, cv::LINE_8);
    }
    return specks + scratches;
}

QVariantMap filter(const QString &category, const QString &model, const QVariantMap &params)
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", true}, {"locked", false},
            {"subjectSettings", QVariantMap()}};
}

struct Case
{
    QVariantMap filters;
    QStringList order;
};

Case filterCase(const QString &name)
{
    if (name == "denoise-normal")
        return {{{"Denoise", filter("Denoise", "Low Light Zidi", {{"param1_normalv2", 0.5}})}}, {"Denoise"}};
    if (name == "denoise-strong")
        return {{{"Denoise", filter("Denoise", "Severe Noise Zidi", {{"param1_strongv2", 0.5}})}}, {"Denoise"}};
    if (name == "denoise-extreme")
        return {{{"Denoise", filter("Denoise", "Severe Noise", {{"param1", 0.5}})}}, {"Denoise"}};
    if (name == "sharpen")
        return {{{"Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}, {"param1", 0.01}})}}, {"Sharpen"}};
    if (name == "text")
        return {{{"Text Recovery", filter("Text Recovery", "Text Refine", {{"param2_normal", 0.5}})}}, {"Text Recovery"}};
    if (name == "text-noisy")
        return {{{"Text Recovery", filter("Text Recovery", "Text Refine Noisy", {{"param2_noisy", 0.5}})}},
                {"Text Recovery"}};
    if (name == "exposure")
        return {{{"Exposure Adjust", filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})}}, {"Exposure Adjust"}};
    if (name == "whitebalance")
        return {{{"White Balance Adjust", filter("White Balance Adjust", "White Balance", {{"temperature", 0.55}})}},
                {"White Balance Adjust"}};
    if (name == "standardmax")
        return {{{"Enhance", filter("Enhance", "StandardMax", {{"scale", 2.0}})}}, {"Enhance"}};
    if (name == "hifi-v2")
        return {{{"Enhance", filter("Enhance", "High Fidelity V2", {{"scale", 2.0}})}}, {"Enhance"}};
    if (name == "pipeline") {
        // Denoise, lighting, colour, sharpen, then upscale 2x: a typical stack.
        return {{{"Denoise", filter("Denoise", "Low Light Zidi", {{"param1_normalv2", 0.5}})},
                 {"Exposure Adjust", filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})},
                 {"White Balance Adjust", filter("White Balance Adjust", "White Balance", {})},
                 {"Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.4}})},
                 {"Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}})}},
                {"Denoise", "Exposure Adjust", "White Balance Adjust", "Sharpen", "Enhance"}};
    }
    // What the command-line mode sends for a 12 MP JPEG: the analysis'
    // sharpen parameters, and the default denoise of its preferences.
    if (name == "cli-sharpen")
        return {{{"Sharpen", filter("Sharpen", "Sharpen Standard v2",
                                    {{"param1", 0.25}, {"param2", 0.2}, {"std_blur", 0.2}, {"std_noise", 0.25},
                                     {"strength", 1.0}, {"isLens", false}})}},
                {"Sharpen"}};
    if (name == "cli-denoise")
        return {{{"Denoise", filter("Denoise", "Severe Noise Zidi",
                                    {{"param1_strongv2", 0.55}, {"param2_strongv2", 0.06}, {"recover_detail", 0.0}})}},
                {"Denoise"}};
    // The default denoise followed by the analysis' sharpening.
    if (name == "cli-denoise-sharpen")
        return {{{"Denoise", filter("Denoise", "Severe Noise Zidi",
                                    {{"param1_strongv2", 0.55}, {"param2_strongv2", 0.06}, {"recover_detail", 0.0}})},
                 {"Sharpen", filter("Sharpen", "Sharpen Standard v2",
                                    {{"param1", 0.25}, {"param2", 0.2}, {"strength", 1.0}, {"isLens", false}})}},
                {"Denoise", "Sharpen"}};
    // The default denoise with every detected face recovered (for a portrait).
    if (name == "cli-faces")
        return {{{"Denoise", filter("Denoise", "Severe Noise Zidi",
                                    {{"param1_strongv2", 0.55}, {"param2_strongv2", 0.06}, {"recover_detail", 0.0}})},
                 {"Face Recovery", filter("Face Recovery", "Face Recovery",
                                          {{"param1", 0.8}, {"faceOption", "all"}, {"faceParts", QStringList {"hair", "necks"}}})}},
                {"Denoise", "Face Recovery"}};
    std::fprintf(stderr, "unknown filter case %s\n", qPrintable(name));
    std::exit(2);
}

// The operations whose long loops a cancel must interrupt, one filter each
// (a face recovery after no other step; an upscale of the middle quarter).
struct CancelOp
{
    QString name;
    QVariantMap filters;
    QStringList order;
    bool upscale = false;
    bool reseed = false;
};

std::vector<CancelOp> cancelOps()
{
    const auto one = [](const QString &name, const QString &category, const QString &model, const QVariantMap &params,
                        bool upscale = false) {
        return CancelOp {name, {{category, filter(category, model, params)}}, {category}, upscale};
    };
    return {
        one("denoise-normal", "Denoise", "Low Light Zidi", {{"param1_normalv2", 0.5}}),
        one("denoise-strong", "Denoise", "Severe Noise Zidi", {{"param1_strongv2", 0.55}, {"recover_detail", 0.3}}),
        one("denoise-extreme", "Denoise", "Severe Noise", {{"param1", 0.8}}),
        one("sharpen", "Sharpen", "Sharpen Standard v2", {{"param2", 0.5}, {"param1", 0.25}}),
        one("sharpen-strong", "Sharpen", "Sharpen Strong", {{"param2", 0.5}}),
        one("sharpen-lens", "Sharpen", "Lens Blur v2", {{"param2", 0.8}, {"isLens", true}}),
        one("sharpen-motion", "Sharpen", "Sharpen Standard", {{"param2", 0.8}}),
        one("sharpen-natural", "Sharpen", "Sharpen Natural", {{"param2", 0.8}}),
        one("sharpen-refocus", "Sharpen", "Sharpen Refocus", {{"param2", 0.8}}),
        one("sharpen-portrait", "Sharpen", "Sharpen Standard v2 Portrait", {{"param2", 0.8}}),
        one("exposure", "Exposure Adjust", "Exposure G", {{"param1", 0.5}}),
        one("color-light", "Exposure Adjust", "Color Light General", {{"adjustColor", true}}),
        one("whitebalance", "White Balance Adjust", "White Balance", {{"temperature", 0.55}}),
        one("faces", "Face Recovery", "Face Recovery",
            {{"param1", 0.8}, {"faceOption", "all"}, {"faceParts", QStringList {"hair", "necks"}}}),
        one("text", "Text Recovery", "Text Refine", {{"param2_normal", 0.5}}),
        [&] {
            CancelOp op = one("focus", "Vozid Udizi", "SuperFocusV2", {{"seed", 1}});
            op.reseed = true;
            return op;
        }(),
        // The focus boost: a first phase at half size, brought back up.
        [&] {
            CancelOp op = one("focus-boost", "Vozid Udizi", "SuperFocusV2", {{"seed", 1}, {"downscaling", 0.5}});
            op.reseed = true;
            return op;
        }(),
        one("upscale-standard", "Enhance", "Standard V2", {{"scale", 2.0}}, true),
        one("upscale-hifi", "Enhance", "High Fidelity V2", {{"scale", 2.5}, {"param2", 0.3}}, true),
        one("upscale-max", "Enhance", "StandardMax", {{"scale", 2.0}}, true),
        one("upscale-lowres", "Enhance", "Low Resolution", {{"scale", 2.0}}, true),
    };
}

// One request on `engine`, cancelled `delayMs` after it starts: the seconds
// from the cancel to `canceled`, or -1 when the request ended first. `step`
// receives the filter finished when the cancel went out.
double cancelLatency(TEngineController &engine, const QRectF &roi, const QStringList &order, int delayMs,
                     QString *step = nullptr)
{
    QEventLoop loop;
    QElapsedTimer t;
    bool cancelled = false;
    const auto c = QObject::connect(&engine, &TEngineController::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    // A request that finishes before the cancel counts for nothing.
    const auto r = QObject::connect(&engine, &TEngineController::procResultChanged, &loop, &QEventLoop::quit);
    const auto e = QObject::connect(&engine, &TEngineController::procError, &loop, &QEventLoop::quit);
    engine.procRequest(roi, order);
    QTimer::singleShot(delayMs, &loop, [&] {
        if (step)
            *step = engine.finishedFilter();
        t.start();
        emit engine.cancelProc();
    });
    loop.exec();
    QObject::disconnect(c);
    QObject::disconnect(r);
    QObject::disconnect(e);
    return cancelled ? t.nsecsElapsed() / 1e9 : -1.0;
}

// The 95th percentile of sorted `times`.
double p95Of(const std::vector<double> &times)
{
    return times.empty() ? 0.0 : times[std::max<size_t>(1, size_t(std::ceil(0.95 * times.size()))) - 1];
}

double loadAverage()
{
    double one = 0;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

int runExec(char **argv)
{
    timeval start {}, end {};
    gettimeofday(&start, nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage u {};
    wait4(pid, &status, 0, &u);
    gettimeofday(&end, nullptr);
    const double s = (end.tv_sec - start.tv_sec) + (end.tv_usec - start.tv_usec) / 1e6;
    std::printf("exec seconds=%.3f peak_mb=%.0f status=%d\n", s, u.ru_maxrss / 1024.0, WEXITSTATUS(status));
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "exec")
        return runExec(argv + 2);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: see the comment at the top of engine_bench.cpp\n");
        return 2;
    }
    const QString mode = args[1];

    if (mode == "photo") {
        cv::Mat photo = makePhoto();
        int w = 0, h = 0;
        if (argc > 3 && std::sscanf(argv[3], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            cv::resize(photo, photo, cv::Size(w, h), 0, 0, cv::INTER_AREA);
        cv::imwrite(argv[2], photo, {cv::IMWRITE_JPEG_QUALITY, 92});
        return 0;
    }

    if (qEnvironmentVariableIntValue("BENCH_THREADS") > 0)
        cv::setNumThreads(qEnvironmentVariableIntValue("BENCH_THREADS"));
    if (mode == "dust") {
        const int n = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
        cv::Mat rgb = readRgb(argv[2]), dust;
        const int specks = seedDust(rgb, dust);
        cv::Mat near;
        cv::dilate(dust, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
        std::printf("dust on %d x %d: %d specks and scratches, %d threads\n", rgb.cols, rgb.rows, specks,
                    cv::getNumThreads());
        for (const int depth : {CV_8U, CV_16U, CV_32F}) {
            cv::Mat pixels, mask;
            rgb.convertTo(pixels, CV_MAKETYPE(depth, 3), depth == CV_8U ? 1.0 : depth == CV_16U ? 257.0 : 1.0 / 255.0);
            std::vector<double> times;
            double cpu = 0;
            for (int i = 0; i < n; ++i) {
                const double cpu0 = cpuSeconds();
                QElapsedTimer t;
                t.start();
                mask = pixwork::detectDust(pixels);
                times.push_back(t.nsecsElapsed() / 1e9);
                cpu += cpuSeconds() - cpu0;
            }
            const double found = double(cv::countNonZero(mask & dust)) / std::max(1, cv::countNonZero(dust));
            const double stray = 100.0 * cv::countNonZero(mask & ~near) / double(mask.total());
            std::printf("dust-detect-%s median_s=%.3f cpu_s=%.3f peak_mb=%.0f found=%.4f stray_pct=%.4f\n",
                        depth == CV_8U ? "8bit" : depth == CV_16U ? "16bit" : "float", median(times), cpu / n,
                        peakMb(), found, stray);
            std::fflush(stdout);
            if (depth == CV_8U && argc > 4)
                cv::imwrite(argv[4], mask);
        }
        return 0;
    }

    TEngineController engine;

    if (mode == "enhance") {
        const int n = args.size() > 4 ? args[4].toInt() : 3;
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            const cv::Mat rgb = readRgb(argv[2]);
            engine.setInputImage(inputMap(rgb));
            engine.setParams({{"Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}})}, {"changesCount", i}});
            if (process(engine, QRectF(0, 0, rgb.cols, rgb.rows), {"Enhance"}) < 0)
                return 1;
            const cv::Mat out = ImageData::fromVariant(engine.procResult().value("image")).pixels();
            cv::Mat bgr;
            cv::cvtColor(out, bgr, cv::COLOR_RGB2BGR);
            cv::imwrite(argv[3], bgr, {cv::IMWRITE_JPEG_QUALITY, 92});
            engine.setInputImage({});
            times.push_back(t.nsecsElapsed() / 1e9);
        }
        std::printf("enhance-2x-e2e median_s=%.3f peak_mb=%.0f\n", median(times), peakMb());
        return 0;
    }

    if (mode == "filter") {
        const Case c = filterCase(args[2]);
        const cv::Mat rgb = readRgb(argv[3]);
        const int n = args.size() > 4 ? args[4].toInt() : 3;
        engine.setInputImage(inputMap(rgb));
        engine.setParams(c.filters);
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            const double s = process(engine, QRectF(0, 0, rgb.cols, rgb.rows), c.order);
            if (s < 0)
                return 1;
            times.push_back(s);
        }
        std::printf("%s median_s=%.3f peak_mb=%.0f\n", qPrintable(args[2]), median(times), peakMb());
        return 0;
    }

    if (mode == "request") {
        // The command-line mode's memory settings (BENCH_BATCH=0: the defaults).
        if (qEnvironmentVariable("BENCH_BATCH") != QLatin1String("0"))
            PixelMemory::configureForBatch();
        const Case c = filterCase(args[2]);
        const int n = args.size() > 4 ? args[4].toInt() : 3;
        engine.setIsCli(true);
        engine.setExporting(true);
        std::vector<double> times, cpu;
        double extra = 0.0;
        for (int i = 0; i < n; ++i) {
            // A fresh input each time, as in a batch; the result is dropped
            // before the next request as the writer does.
            QVariantMap input = inputMap(readRgb(argv[3]));
            input.insert("uid", QStringLiteral("/bench/photo-%1.jpg").arg(i));
            QVariantMap params = c.filters;
            params.insert("changesCount", i);
            const cv::Mat rgb = ImageData::fromVariant(input.value("image")).pixels();
            const double base = statusMb("VmRSS");
            const bool peakKnown = resetPeak();
            const double c0 = cpuSeconds();
            QEventLoop loop;
            bool failed = false;
            auto ok = QObject::connect(&engine, &TEngineController::procResultChanged, &loop, &QEventLoop::quit);
            auto bad = QObject::connect(&engine, &TEngineController::procError, &loop, [&](const QString &m) {
                std::fprintf(stderr, "error: %s\n", qPrintable(m));
                failed = true;
                loop.quit();
            });
            QElapsedTimer t;
            t.start();
            engine.startProc(input, QRect(0, 0, rgb.cols, rgb.rows), params, c.order, true);
            loop.exec();
            const double s = t.nsecsElapsed() / 1e9;
            QObject::disconnect(ok);
            QObject::disconnect(bad);
            if (failed)
                return 1;
            times.push_back(s);
            cpu.push_back(cpuSeconds() - c0);
            if (peakKnown)
                extra = std::max(extra, statusMb("VmHWM") - base);
            if (i == 0 && args.size() > 5) {
                const cv::Mat out = ImageData::fromVariant(engine.procResult().value("image")).pixels();
                cv::Mat bgr;
                cv::cvtColor(out, bgr, cv::COLOR_RGB2BGR);
                cv::imwrite(argv[5], bgr);
            }
            engine.setInputImage({});
        }
        std::printf("%s median_s=%.3f cpu_s=%.3f best_s=%.3f best_cpu_s=%.3f extra_mb=%.0f peak_mb=%.0f\n",
                    qPrintable(args[2]), median(times), median(cpu), *std::min_element(times.begin(), times.end()),
                    *std::min_element(cpu.begin(), cpu.end()), extra, peakMb());
        return 0;
    }

    if (mode == "preview") {
        const cv::Mat rgb = readRgb(argv[2]);
        const int n = args.size() > 3 ? args[3].toInt() : 10;
        engine.setInputImage(inputMap(rgb));
        engine.setParams({{"Denoise", filter("Denoise", "Low Light Zidi", {{"param1_normalv2", 0.5}})},
                          {"Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}})}});
        std::vector<double> times;
        for (int i = 0; i <= n; ++i) {
            // Pan a little each time, as the preview does.
            const QRectF roi(2000 + 16 * i, 1400 + 8 * i, 1920, 1080);
            const double s = process(engine, roi, {"Denoise", "Sharpen"});
            if (s < 0)
                return 1;
            if (i > 0)
                times.push_back(s);
        }
        std::printf("preview-1080p median_s=%.3f peak_mb=%.0f\n", median(times), peakMb());
        return 0;
    }

    if (mode == "cancel") {
        const cv::Mat rgb = readRgb(argv[2]);
        const int n = args.size() > 3 ? args[3].toInt() : 20;
        engine.setInputImage(inputMap(rgb));
        // Requests whose long loops a cancel must interrupt, taken in turn:
        // tiles of a denoise and a deconvolution, and an upscale pulled back
        // onto its source.
        struct Kind
        {
            QVariantMap params;
            QStringList order;
            QRectF roi;
        };
        const QRectF whole(0, 0, rgb.cols, rgb.rows);
        const std::vector<Kind> kinds {
            {{{"Denoise", filter("Denoise", "Severe Noise", {{"param1", 0.8}})},
              {"Sharpen", filter("Sharpen", "Lens Blur v2", {{"param2", 0.8}, {"isLens", true}})}},
             {"Denoise", "Sharpen"},
             whole},
            {{{"Enhance", filter("Enhance", "High Fidelity V2", {{"scale", 2.0}, {"param2", 0.3}})}},
             {"Enhance"},
             QRectF(rgb.cols / 4, rgb.rows / 4, rgb.cols / 2, rgb.rows / 2)},
        };
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            const Kind &kind = kinds[i % kinds.size()];
            QVariantMap params = kind.params;
            params.insert("changesCount", i);
            engine.setParams(params);
            // Cancels land at different stages of the requests.
            QString step;
            const double latency = cancelLatency(engine, kind.roi, kind.order, 150 + 45 * (i / int(kinds.size()) % 10), &step);
            if (latency >= 0)
                times.push_back(latency);
            if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::fprintf(stderr, "kind %d cancelled %d after %.3f s in %s\n", int(i % kinds.size()), int(latency >= 0),
                             std::max(latency, 0.0), qPrintable(step));
        }
        std::sort(times.begin(), times.end());
        const double p95 = p95Of(times);
        std::printf("cancel-latency p50_s=%.3f p95_s=%.3f max_s=%.3f cancelled=%zu/%d peak_mb=%.0f\n", median(times), p95,
                    times.empty() ? 0.0 : times.back(), times.size(), n, peakMb());
        return 0;
    }

    if (mode == "cancel-ops") {
        const cv::Mat rgb = readRgb(argv[2]);
        const int n = args.size() > 3 ? std::max(1, args[3].toInt()) : 20;
        const QStringList only = args.mid(4);
        engine.setInputImage(inputMap(rgb));
        const QRectF whole(0, 0, rgb.cols, rgb.rows);
        // An upscale renders the middle quarter: its result is the photo's size.
        const QRectF quarter(rgb.cols / 4, rgb.rows / 4, rgb.cols / 2, rgb.rows / 2);
        int changes = 0;
        for (const CancelOp &op : cancelOps()) {
            if (!only.isEmpty() && !only.contains(op.name))
                continue;
            const QRectF roi = op.upscale ? quarter : whole;
            QVariantMap params = op.filters;
            // A render kept for later requests (Vozid Udizi) is made anew for each one.
            const auto fresh = [&] {
                params.insert("changesCount", ++changes);
                if (op.reseed) {
                    QVariantMap f = params.value(op.order.first()).toMap();
                    QVariantMap p = f.value("params").toMap();
                    p.insert("seed", changes);
                    f.insert("params", p);
                    params.insert(op.order.first(), f);
                }
                engine.setParams(params);
            };
            // Timed the second time, as the cancelled requests run: with the
            // image's statistics and faces already known.
            fresh();
            if (process(engine, roi, op.order) < 0)
                return 1;
            fresh();
            const double full = process(engine, roi, op.order);
            if (full < 0)
                return 1;
            std::vector<double> times;
            for (int i = 0; i < n; ++i) {
                fresh();
                // Cancels spread evenly over the uncancelled request's time;
                // one that comes after the result dies with the loop.
                const double latency = cancelLatency(engine, roi, op.order, int(1000 * full * (i + 0.5) / n));
                if (latency >= 0)
                    times.push_back(latency);
            }
            std::sort(times.begin(), times.end());
            const double p95 = p95Of(times);
            std::printf("cancel-%s full_s=%.3f p50_s=%.3f p95_s=%.3f max_s=%.3f cancelled=%zu/%d load=%.1f\n",
                        qPrintable(op.name), full, median(times), p95, times.empty() ? 0.0 : times.back(),
                        times.size(), n, loadAverage());
            std::fflush(stdout);
        }
        return 0;
    }

    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
