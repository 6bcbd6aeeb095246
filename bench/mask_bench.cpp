// Benchmark of the selection models (not a test), on a photograph already in
// memory (decoding is not timed), beside a plain ximgproc SLIC call on the
// same photograph.
//
//   mask_bench IN [RUNS [OUTDIR]]
//   mask_bench cut IN...
//   mask_bench regions IN...
//   mask_bench text IN...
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
// over8=<% of pixels more than 8 levels apart> differ=<pixels that differ at
// all>"); only the models run then.
//
// "cut" takes the subject's colour cut apart on each photograph's real input
// (the cut copy and the trimap the subject model makes): the image library's
// grabCut run as the masks ran it before (three calls of one iteration, the
// first with its k-means start timed alone), then our cut step by step (the
// k-means start and models, components, learning, graph, maximum flow, and
// each iteration's flow alone: the first from nothing, the later ones from
// the last cut's flow), the graph's size and search, how many later flows
// were found again from nothing because cuts tied, and whether the two give
// the same trimap; and
// the whole subject mask beside its input alone, the rest being the specks,
// the edge refinement and the upscale to full size. Medians over CUT_RUNS
// runs (default 3); CUT_CPU=1 times them in CPU seconds of the thread.
//
// "regions" times our guided filter, SLICO superpixels and graph segmentation
// beside the library's (OpenCV's extended image processing) on each
// photograph's real inputs, in CPU seconds of the process on one thread
// (medians of CUT_RUNS, ours and the library's alternated): the guided
// filter over every tile of the edge refinement (the refine copy of at most
// 2 MP, a soft selection from its luminance, the models' radius and eps),
// SLICO at the superpixels' working size at the middle grain, and the graph
// segmentation at the object brush's size; and whether each result is the
// library's to the bit.
//
// "text" times the Text model's own text search beside the analysis' copy
// of the same photograph and the lines found on it, and tells how far the
// mask made from those lines is from the model's own.

#include "masks/SelectionModels.h"
#include "masks/ColourCut.h"
#include "masks/Regions.h"
#include "autopilot/ImageMeasurements.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>
#include <opencv2/ximgproc/segmentation.hpp>

#include <QElapsedTimer>
#include <QFileInfo>

#include "ProcessUsage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <ctime>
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
    std::printf("  %s vs ref mean=%.3f over8=%.3f%% differ=%d px\n", name.c_str(), cv::mean(diff)[0],
                100.0 * cv::countNonZero(diff > 8) / double(diff.total()), cv::countNonZero(diff));
}

// Wall seconds of `work`, or with CUT_CPU=1 the CPU seconds of this thread
// (with BENCH_THREADS=1 all the cut's work), which a busy machine disturbs
// less.
double secondsOf(const std::function<void()> &work)
{
    static const bool cpu = std::getenv("CUT_CPU") && std::atoi(std::getenv("CUT_CPU")) > 0;
    if (cpu) {
        timespec a {}, b {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
    }
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Repetitions of the cut and text cases (CUT_RUNS, 3 by default).
int cutRuns()
{
    return std::getenv("CUT_RUNS") ? std::max(1, std::atoi(std::getenv("CUT_RUNS"))) : 3;
}

// A photograph as RGB, or nothing (with a message) when it cannot be read.
cv::Mat readRgb(const char *path)
{
    const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    cv::Mat rgb;
    if (bgr.empty())
        std::fprintf(stderr, "cannot read %s\n", path);
    else
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

int cutParts(int count, char **paths)
{
    const int runs = cutRuns();
    int differing = 0;
    for (int i = 0; i < count; ++i) {
        const cv::Mat rgb = readRgb(paths[i]);
        if (rgb.empty())
            return 1;
        // The whole subject mask and its input alone: what is neither the
        // input nor the cut is the specks, the edge refinement and the
        // upscale to full size.
        std::vector<double> wholeTimes, inputTimes;
        masks::CutInput in;
        for (int r = 0; r < runs; ++r) {
            inputTimes.push_back(secondsOf([&] { in = masks::subjectCutInput(rgb, 0.5, {}); }));
            wholeTimes.push_back(secondsOf([&] { (void)masks::modelMask(rgb, "Subject", 0.5, {}); }));
        }
        std::string name = paths[i];
        name = name.substr(name.find_last_of('/') + 1);
        if (in.trimap.empty()) {
            std::printf("%s: nothing stands out\n", name.c_str());
            continue;
        }
        const int unknown = cv::countNonZero(in.trimap == cv::GC_PR_BGD) + cv::countNonZero(in.trimap == cv::GC_PR_FGD);
        std::printf("%s: %d x %d input, cut %d x %d (%d px), %d unknown (%.0f %%)\n", name.c_str(), rgb.cols, rgb.rows,
                    in.image.cols, in.image.rows, int(in.image.total()), unknown, 100.0 * unknown / double(in.image.total()));
        cv::RNG &rng = cv::theRNG();
        std::vector<double> refInit, refAll, init, assign, learn, build, flow, all;
        cv::Mat ref, ours;
        masks::ColourCut::FlowCounts counts;
        for (int r = 0; r < runs; ++r) {
            ref = in.trimap.clone();
            cv::Mat bgd, fgd;
            rng.state = 0x5eed5eedULL;
            refInit.push_back(secondsOf([&] { cv::grabCut(in.image, ref, cv::Rect(), bgd, fgd, 0, cv::GC_INIT_WITH_MASK); }));
            ref = in.trimap.clone();
            rng.state = 0x5eed5eedULL;
            refAll.push_back(secondsOf([&] {
                try {
                    cv::Mat b, f;
                    for (int it = 0; it < 3; ++it)
                        cv::grabCut(in.image, ref, cv::Rect(), b, f, 1, it == 0 ? cv::GC_INIT_WITH_MASK : cv::GC_EVAL);
                } catch (const cv::Exception &) {
                }
            }));
            ours = in.trimap.clone();
            rng.state = 0x5eed5eedULL;
            double a = 0, l = 0, b = 0, f = 0;
            bool ok = true;
            all.push_back(secondsOf([&] {
                masks::ColourCut cut(in.image, ours);
                init.push_back(secondsOf([&] { ok = cut.initModels(); }));
                for (int it = 0; it < 3 && ok; ++it) {
                    a += secondsOf([&] { cut.assignComponents(); });
                    l += secondsOf([&] { ok = cut.learnModels(); });
                    if (!ok)
                        break;
                    b += secondsOf([&] { cut.buildGraph(); });
                    const double fi = secondsOf([&] { cut.cut(); });
                    f += fi;
                    if (r == 0)
                        std::printf("  flow of iteration %d: %.3f s, %lld augmentations, %lld path steps, %lld orphans\n", it + 1, fi,
                                    cut.counts().augmentations, cut.counts().pathSteps, cut.counts().orphans);
                }
                counts = cut.counts();
            }));
            assign.push_back(a);
            learn.push_back(l);
            build.push_back(b);
            flow.push_back(f);
        }
        const int diff = cv::countNonZero(ref != ours);
        differing += diff > 0;
        std::printf("  library grabCut  %.3f s (k-means start %.3f s)\n", median(refAll), median(refInit));
        std::printf("  ours             %.3f s: start %.3f, components %.3f, learning %.3f, graph %.3f, flow %.3f\n",
                    median(all), median(init), median(assign), median(learn), median(build), median(flow));
        std::printf("  subject mask     %.3f s: work copies and trimap %.3f, cut %.3f, the rest %.3f\n", median(wholeTimes),
                    median(inputTimes), median(all), median(wholeTimes) - median(inputTimes) - median(all));
        std::printf("  last flow: %lld augmentations, %lld path steps, %lld orphans, %d cut again from nothing; trimaps %s (%d px differ)\n",
                    counts.augmentations, counts.pathSteps, counts.orphans, counts.fallbacks,
                    diff ? "DIFFER" : "identical", diff);
        std::fflush(stdout);
    }
    return differing ? 3 : 0;
}

// The Text model's own text detection (on its refine copy) beside what the
// analysis' copy of the same photograph finds: the time of each, and how
// the mask made from the analysis' lines differs from the model's own.
int textParts(int count, char **paths)
{
    const int runs = cutRuns();
    for (int i = 0; i < count; ++i) {
        const cv::Mat rgb = readRgb(paths[i]);
        if (rgb.empty())
            return 1;
        std::string name = paths[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%s: %d x %d\n", name.c_str(), rgb.cols, rgb.rows);
        cv::Mat own, shared;
        std::vector<cv::Rect> lines;
        timeCase("  Text model, its own search", runs, [&] { own = masks::modelMask(rgb, "Text Recovery", 0.5, {}); });
        timeCase("  analysis copy and its lines", runs, [&] {
            const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(rgb, false);
            lines = autopilot::detectTextRegions(image);
        });
        masks::ModelHints hints;
        hints.textRegions = lines;
        timeCase("  Text model from those lines", runs, [&] {
            shared = lines.empty() ? cv::Mat::zeros(rgb.size(), CV_8U) : masks::modelMask(rgb, "Text Recovery", 0.5, hints);
        });
        const double ownShare = 100.0 * cv::countNonZero(own) / double(own.total());
        const double sharedShare = 100.0 * cv::countNonZero(shared) / double(shared.total());
        std::printf("  text: own %.2f %% of the picture, from the analysis' %zu lines %.2f %%; %.2f %% of pixels differ\n",
                    ownShare, lines.size(), sharedShare, 100.0 * cv::countNonZero(own != shared) / double(own.total()));
        std::fflush(stdout);
    }
    return 0;
}

// CPU seconds of the whole process spent in `work`.
double processCpuOf(const std::function<void()> &work)
{
    timespec a {}, b {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int regionParts(int count, char **paths)
{
    const int runs = cutRuns();
    cv::setNumThreads(1);
    int differing = 0;
    auto report = [&](const char *name, const std::function<cv::Mat()> &ours, const std::function<cv::Mat()> &library) {
        std::vector<double> o, l;
        cv::Mat a, b;
        for (int r = 0; r < runs; ++r) {
            o.push_back(processCpuOf([&] { a = ours(); }));
            l.push_back(processCpuOf([&] { b = library(); }));
        }
        const int differ = a.size() == b.size() && a.type() == b.type() ? cv::countNonZero(cv::Mat(a != b).reshape(1)) : -1;
        differing += differ != 0;
        std::printf("  %-28s ours_cpu_s=%.4f library_cpu_s=%.4f ratio=%.2f differ=%d\n", name, medianOf(o), medianOf(l),
                    medianOf(o) / std::max(1e-9, medianOf(l)), differ);
        std::fflush(stdout);
    };
    for (int i = 0; i < count; ++i) {
        const cv::Mat rgb = readRgb(paths[i]);
        if (rgb.empty())
            return 1;
        std::printf("%s (%d x %d)\n", paths[i], rgb.cols, rgb.rows);

        // The edge refinement: its copy, a soft selection, its tiles.
        const double factor = std::ceil(std::sqrt(std::max(1.0, double(rgb.total()) / 2.0e6)) - 1e-9);
        cv::Mat refine, grey, soft;
        cv::resize(rgb, refine, cv::Size(int(rgb.cols / factor), int(rgb.rows / factor)), 0, 0, cv::INTER_AREA);
        cv::cvtColor(refine, grey, cv::COLOR_RGB2GRAY);
        cv::Mat(grey > cv::mean(grey)[0]).convertTo(soft, CV_32F, 1.0 / 255.0);
        cv::GaussianBlur(soft, soft, cv::Size(0, 0), 4.0);
        const int radius = std::max(2, int(std::lround(std::max(refine.cols, refine.rows) / 160.0)));
        const double eps = 0.04 * 255 * 0.04 * 255;
        const int tile = 192, margin = 2 * radius + 1;
        const cv::Rect whole(cv::Point(0, 0), refine.size());
        std::vector<cv::Rect> around;
        for (int y = 0; y < refine.rows; y += tile)
            for (int x = 0; x < refine.cols; x += tile)
                around.push_back(cv::Rect(x - margin, y - margin, tile + 2 * margin, tile + 2 * margin) & whole);
        auto tiles = [&](bool ours) {
            cv::Mat out(refine.size(), CV_32F);
            for (const cv::Rect &r : around) {
                cv::Mat f;
                if (ours)
                    f = masks::guidedFilter(refine(r), soft(r), radius, eps);
                else
                    cv::ximgproc::guidedFilter(refine(r), soft(r), f, radius, eps);
                f.copyTo(out(r));
            }
            return out;
        };
        char name[64];
        std::snprintf(name, sizeof name, "guided, %zu tiles r=%d", around.size(), radius);
        report(name, [&] { return tiles(true); }, [&] { return tiles(false); });

        // The superpixels' input at the middle grain.
        const double s = std::min(1.0, 1024.0 / std::max(rgb.cols, rgb.rows));
        cv::Mat lab;
        cv::resize(rgb, lab, cv::Size(std::max(1, int(std::lround(rgb.cols * s))), std::max(1, int(std::lround(rgb.rows * s)))),
                   0, 0, cv::INTER_AREA);
        cv::cvtColor(lab, lab, cv::COLOR_RGB2Lab);
        cv::GaussianBlur(lab, lab, cv::Size(3, 3), 0);
        const int region = std::max(4, int(std::lround(0.25 * std::max(lab.cols, lab.rows) / 16.0)));
        std::snprintf(name, sizeof name, "SLICO region %d", region);
        report(name, [&] { return masks::slicoLabels(lab, region, 10); }, [&] {
            cv::Ptr<cv::ximgproc::SuperpixelSLIC> slic = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, region);
            slic->iterate(10);
            cv::Mat labels;
            slic->getLabels(labels);
            return labels;
        });

        // The object brush's picture.
        const double e = std::min(1.0, std::sqrt(0.2e6 / double(rgb.total())));
        cv::Mat small;
        cv::resize(rgb, small, cv::Size(std::max(1, int(std::lround(rgb.cols * e))), std::max(1, int(std::lround(rgb.rows * e)))),
                   0, 0, cv::INTER_AREA);
        const int minSize = std::max(16, int(small.total() / 2000));
        report("graph segments", [&] { return masks::graphSegments(small, 0.8, 400.f, minSize); }, [&] {
            cv::Mat labels;
            cv::ximgproc::segmentation::createGraphSegmentation(0.8, 400.f, minSize)->processImage(small, labels);
            return labels;
        });
    }
    std::printf("%d results differ from the library's\n", differing);
    return differing ? 3 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "regions")
        return regionParts(argc - 2, argv + 2);
    if (argc > 2 && std::string(argv[1]) == "cut") {
        if (const char *threads = std::getenv("BENCH_THREADS"); threads && std::atoi(threads) > 0)
            cv::setNumThreads(std::atoi(threads));
        return cutParts(argc - 2, argv + 2);
    }
    if (argc > 2 && std::string(argv[1]) == "text") {
        if (const char *threads = std::getenv("BENCH_THREADS"); threads && std::atoi(threads) > 0)
            cv::setNumThreads(std::atoi(threads));
        return textParts(argc - 2, argv + 2);
    }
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
