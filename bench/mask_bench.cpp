// Benchmark of the selection models (not a test), on a photograph already in
// memory (decoding is not timed), beside a plain ximgproc SLIC call on the
// same photograph.
//
//   mask_bench IN [RUNS [OUTDIR]]
//
// Prints one line per case: "<case> median_s=<s> cpu_s=<s> peak_mb=<MB>"
// (median wall seconds of the runs, CPU seconds of all threads per run, peak
// memory of the process so far); the hover case prints p50_ms, p95_ms and
// max_ms over many points instead. The model cases run as the mask worker
// runs them: the analysis gives no hints. BENCH_THREADS=n runs the pixel work
// on n threads (default: all). OUTDIR receives each model's mask (PNG, a
// quarter of the size) to look at. MASK_REF=DIR holds the masks to those of
// another build: a model's full-size mask is written to DIR the first time
// and compared with it afterwards ("<case> vs ref mean=<levels>
// over8=<% of pixels more than 8 levels apart>"); only the models run then.

#include "masks/SelectionModels.h"
#include "ImageLibrary.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <QElapsedTimer>
#include <QFileInfo>

#include "ProcessUsage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes `mask` as DIR/NAME.png the first time, and prints how far it is from
// what is there the next times.
void holdToReference(const char *dir, const std::string &name, const cv::Mat &mask)
{
    const std::string path = std::string(dir) + "/" + name + ".png";
    const cv::Mat ref = QFileInfo::exists(QString::fromStdString(path)) ? cv::imread(path, cv::IMREAD_GRAYSCALE) : cv::Mat();
    if (ref.empty()) {
        cv::imwrite(path, mask);
        std::printf("  %s written as the reference\n", name.c_str());
        return;
    }
    if (ref.size() != mask.size()) {
        std::printf("  %s vs ref: sizes differ\n", name.c_str());
        return;
    }
    cv::Mat diff;
    cv::absdiff(ref, mask, diff);
    std::printf("  %s vs ref mean=%.3f over8=%.3f%%\n", name.c_str(), cv::mean(diff)[0],
                100.0 * cv::countNonZero(diff > 8) / double(diff.total()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mask_bench IN [RUNS [OUTDIR]]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (const char *threads = std::getenv("BENCH_THREADS"); threads && std::atoi(threads) > 0)
        cv::setNumThreads(std::atoi(threads));
    cv::Mat bgr = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (bgr.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    bgr.release();
    std::printf("selection models on %d x %d, %d threads\n", rgb.cols, rgb.rows, cv::getNumThreads());
    // The edges are refined by the image library, found beside the running
    // program only: a copy of this program elsewhere measures masks that
    // are not refined.
    if (!ImageLibrary::get())
        std::printf("the image library is missing: the masks are not refined\n");

    for (const char *model : {"Subject", "Sky", "Portrait", "Text Recovery"}) {
        cv::Mat mask;
        timeCase(std::string("model ") + model, runs, [&] { mask = masks::modelMask(rgb, model, 0.5, {}); });
        if (mask.size() != rgb.size()) {
            std::printf("%s gave no mask\n", model);
            return 1;
        }
        if (const char *refDir = std::getenv("MASK_REF"); refDir && *refDir) {
            std::string base = argv[1];
            base = base.substr(base.find_last_of('/') + 1);
            holdToReference(refDir, base + "-" + model, mask);
        }
        if (argc > 3) {
            cv::Mat small;
            cv::resize(mask, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
            cv::imwrite(std::string(argv[3]) + "/mask-" + model + ".png", small);
        }
    }
    if (const char *refDir = std::getenv("MASK_REF"); refDir && *refDir)
        return 0; // the masks only
    for (const double grain : {0.5, 0.25, 0.125}) {
        masks::Superpixels sp;
        char name[64];
        std::snprintf(name, sizeof name, "superpixels %.3f", grain);
        timeCase(name, runs, [&] { sp = masks::superpixels(rgb, grain); });
        std::printf("  %d regions on %d x %d\n", sp.count, sp.labels.cols, sp.labels.rows);
    }

    masks::ObjectEncoder encoder;
    timeCase("object encoder", runs, [&] { encoder = masks::prepareObjectEncoder(rgb); });
    {
        // The hover: points spread over the picture, as a moving pointer asks.
        std::vector<double> times;
        cv::RNG rng(7);
        for (int i = 0; i < 400; ++i) {
            const cv::Point2d p(rng.uniform(0.0, double(rgb.cols)), rng.uniform(0.0, double(rgb.rows)));
            QElapsedTimer timer;
            timer.start();
            const cv::Mat part = masks::objectAtPoint(encoder, p);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (part.empty())
                return 1;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-28s p50_ms=%.3f p95_ms=%.3f max_ms=%.3f\n", "object hover", times[times.size() / 2],
                    times[times.size() * 95 / 100], times.back());
    }
    {
        cv::Mat seed = cv::Mat::zeros(rgb.size(), CV_8U);
        const int r = std::max(8, rgb.cols / 100);
        cv::line(seed, cv::Point(rgb.cols * 4 / 10, rgb.rows / 2), cv::Point(rgb.cols * 6 / 10, rgb.rows * 55 / 100),
                 cv::Scalar(255), r);
        timeCase("object stroke", runs, [&] { (void)masks::objectMask(encoder, seed, rgb.size()); });
    }
    {
        cv::Mat mask(rgb.size(), CV_8U, cv::Scalar(0));
        mask(cv::Rect(rgb.cols / 4, rgb.rows / 4, rgb.cols / 2, rgb.rows / 2)).setTo(255);
        timeCase("feather 100 px", runs, [&] { (void)masks::featherMask(mask, 100); });
    }

    // The plain library call on the whole photograph: SLIC in Lab at the
    // coarse grain's region size at full resolution, ten iterations.
    {
        const int region = std::max(4, int(0.5 * std::max(rgb.cols, rgb.rows) / 16.0));
        int count = 0;
        timeCase("plain ximgproc SLIC", 1, [&] {
            cv::Mat lab;
            cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
            cv::Ptr<cv::ximgproc::SuperpixelSLIC> slic =
                cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, region);
            slic->iterate(10);
            count = slic->getNumberOfSuperpixels();
        });
        std::printf("  %d regions of %d px at full size\n", count, region);
    }
    return 0;
}
