// Benchmark driver for the Vureruviz analysis (not a test). Each case runs in
// its own process so that its peak memory is its own.
//
//   autopilot_bench stages IN [N]   each measurement on its own: wall and CPU ms
//   autopilot_bench analyse IN [N]  one whole analysis at a time, as the engine runs it
//   autopilot_bench pair IN [N]     two analyses at once (the command-line mode's pool)
//
// IN is any image OpenCV decodes (an 8-bit JPEG from samples/make-photo.sh is
// the command-line case). CPU time is the process's, all threads included.
// Every case prints lines "<case> median_ms=<ms> cpu_ms=<ms> peak_mb=<MB>
// resident_mb=<MB>", after a line "input ..." with the memory the decoded
// image and the libraries take before any analysis.

#include "ImageData.h"
#include "autopilot/AutoPilotAnalyzer.h"
#include "autopilot/ImageMeasurements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double cpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double peakMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Resident memory now, from /proc (what the process keeps between images).
double residentMb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Timing
{
    std::vector<double> wall, cpu;
};

void measure(Timing &t, const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double c0 = cpuMs();
    timer.start();
    work();
    t.wall.push_back(timer.nsecsElapsed() / 1e6);
    t.cpu.push_back(cpuMs() - c0);
}

void print(const char *name, const Timing &t)
{
    std::printf("%-18s median_ms=%.1f cpu_ms=%.1f peak_mb=%.0f resident_mb=%.0f\n", name, median(t.wall), median(t.cpu),
                peakMb(), residentMb());
}

int runStages(const cv::Mat &pixels, int runs)
{
    using namespace autopilot;
    Timing prepare, saliency, text, faces, noise, blur, lighting, cast;
    for (int i = 0; i < runs; ++i) {
        AnalysisImage image;
        Saliency subject;
        NoiseEstimate n;
        measure(prepare, [&] { image = prepareAnalysisImage(pixels, false); });
        measure(saliency, [&] { subject = detectSaliency(image); });
        measure(text, [&] { detectText(image); });
        measure(faces, [&] { detectFaces(image, subject); });
        measure(noise, [&] { n = estimateNoise(image, subject.mask); });
        measure(blur, [&] { estimateBlur(image, subject.mask, n.sigma); });
        measure(lighting, [&] { measureLighting(image); });
        measure(cast, [&] { measureColorCast(image); });
    }
    print("prepare", prepare);
    print("saliency", saliency);
    print("text", text);
    print("faces", faces);
    print("noise", noise);
    print("blur", blur);
    print("lighting", lighting);
    print("cast", cast);
    return 0;
}

// `parallel` analyses at once, `runs` times; both of the analyzer's threads
// (their cascades and kept buffers) are warmed up first, as in a batch.
int runAnalyses(const cv::Mat &pixels, int runs, int parallel)
{
    AutoPilotAnalyzer analyzer;
    const QVariant image = ImageData(pixels).toVariant();
    int pending = 0;
    QEventLoop loop;
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, &loop, [&] {
        if (--pending == 0)
            loop.quit();
    });
    auto batch = [&](int count) {
        pending = count;
        for (int p = 0; p < count; ++p)
            analyzer.start({{"uid", QStringLiteral("bench-%1").arg(p)}, {"image", image}});
        loop.exec();
    };
    auto once = [&] { batch(parallel); };
    batch(2);
    batch(2);
    Timing t;
    for (int i = 0; i < runs; ++i)
        measure(t, once);
    print(parallel == 1 ? "analyse" : "pair", t);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s stages|analyse|pair IN [N]\n", argv[0]);
        return 2;
    }
    cv::Mat bgr = cv::imread(argv[2], cv::IMREAD_UNCHANGED);
    if (bgr.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    cv::Mat pixels;
    if (bgr.channels() == 3)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGB);
    else if (bgr.channels() == 4)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGRA2RGBA);
    else
        pixels = bgr;
    bgr.release();
    std::printf("%-18s %dx%d, %d channels, depth %d, peak_mb=%.0f resident_mb=%.0f\n", "input", pixels.cols, pixels.rows,
                pixels.channels(), pixels.depth(), peakMb(), residentMb());
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (std::strcmp(argv[1], "stages") == 0)
        return runStages(pixels, runs);
    if (std::strcmp(argv[1], "analyse") == 0)
        return runAnalyses(pixels, runs, 1);
    if (std::strcmp(argv[1], "pair") == 0)
        return runAnalyses(pixels, runs, 2);
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
    return 2;
}
