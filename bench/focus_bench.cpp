// Vozid Udizi on a photograph beside a plain upscale of the same photograph:
//
//   focus_bench IN [N]
//
// prints one line per case, "<case> median_s=<s> peak_mb=<MB>":
//   upscale-2x        the whole photo through "Standard V2" at 2x (the plain upscale)
//   vozid-v2          the whole photo through Vozid Udizi V2
//   vozid-v2-preview  a 1024 px generative preview of Vozid Udizi V2 in the middle
// Make the 24 MP photo with `engine_bench photo OUT.jpg`.

#include "EngineRequests.h"
#include "ProcessUsage.h"
#include "TEngineController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace bench;

namespace {

QVariantMap filter(const QString &category, const QString &model, const QVariantMap &params, bool enabled = true)
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", enabled},
            {"subjectSettings", QVariantMap()}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: focus_bench IN [N]\n");
        return 2;
    }
    const cv::Mat rgb = readRgb(argv[1]);
    const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QRectF whole(0, 0, rgb.cols, rgb.rows);
    TEngineController engine;
    QVariantMap input = inputMap(rgb);
    engine.setInputImage(input);

    const auto report = [](const char *name, const std::vector<double> &times) {
        std::printf("%s median_s=%.3f peak_mb=%.0f\n", name, median(times), peakMb());
        std::fflush(stdout);
    };

    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        engine.setParams({{"Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}})}, {"changesCount", i}});
        const double s = process(engine, whole, {"Enhance"});
        if (s < 0)
            return 1;
        times.push_back(s);
    }
    report("upscale-2x", times);

    times.clear();
    for (int i = 0; i < n; ++i) {
        // A new seed each time: nothing comes from the kept render.
        engine.setParams({{"Vozid Udizi", filter("Vozid Udizi", "SuperFocusV2", {{"seed", i}})}, {"changesCount", i}});
        const double s = process(engine, whole, {"Vozid Udizi"});
        if (s < 0)
            return 1;
        times.push_back(s);
    }
    report("vozid-v2", times);

    times.clear();
    for (int i = 0; i < n; ++i) {
        const QVariantMap controls {
            {"Vozid Udizi", filter("Vozid Udizi", "SuperFocusV2", {{"seed", 100 + i}}, false)}, {"changesCount", i}};
        QEventLoop loop;
        auto done = QObject::connect(&engine, &TEngineController::generativePreviewFinished, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        engine.generativePreview(input, 1024, QPointF(rgb.cols / 2.0, rgb.rows / 2.0), controls, {"Vozid Udizi"}, 0);
        loop.exec();
        times.push_back(t.nsecsElapsed() / 1e9);
        QObject::disconnect(done);
    }
    report("vozid-v2-preview", times);
    return 0;
}
