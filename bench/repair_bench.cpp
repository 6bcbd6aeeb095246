// Benchmark of the repair filters (not a test) on a generated 24 MP photo:
// Remove of about 5 % of the image in 60 holes through the pipeline, beside
// the library's own whole-image Telea fill of the same holes, the dust and
// scratch detection, and the whole dust and scratch filter.
//
//   repair_bench [RUNS]
//
// Prints one line per case: "<case> median_s=<s> cpu_s=<s> peak_mb=<MB>".
//
//   repair_bench dust [IMAGE...]
//
// How well the dust detection tells dust from detail: 600 seeded specks of
// radius 1-3 and six 1-px scratches are added to each photograph (the
// generated 24 MP one without arguments), and one line per image gives the
// share of the specks found, of their pixels, and of the other pixels
// flagged (farther than 3 px from any speck or scratch).

#include "engine/Pipeline.h"
#include "engine/ops/DustDetect.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QElapsedTimer>

#include "ProcessUsage.h"
#include "TestImages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A photo-like 6000 x 4000 picture: a lit gradient, shapes and fine noise.
cv::Mat photo()
{
    cv::Mat img(4000, 6000, CV_8UC3);
    for (int y = 0; y < img.rows; ++y)
        img.row(y).setTo(cv::Scalar(90 + y / 40, 120 + y / 60, 170 - y / 50));
    cv::RNG rng(5);
    for (int i = 0; i < 300; ++i) {
        const cv::Point c(rng.uniform(0, img.cols), rng.uniform(0, img.rows));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        if (i % 3 == 0)
            cv::circle(img, c, rng.uniform(20, 400), colour, cv::FILLED, cv::LINE_AA);
        else if (i % 3 == 1)
            cv::rectangle(img, cv::Rect(c, cv::Size(rng.uniform(20, 600), rng.uniform(20, 600))), colour, cv::FILLED);
        else
            cv::line(img, c, c + cv::Point(rng.uniform(-2000, 2000), rng.uniform(-2000, 2000)), colour,
                     rng.uniform(2, 12), cv::LINE_AA);
    }
    cv::Mat noise(img.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    cv::add(img, noise, img);
    return img;
}

// 600 seeded specks (radius 1 to 3) and six short scratches on an 8-bit BGR
// photograph; `specks` counts the specks and scratches.
cv::Mat dustyCopy(const cv::Mat &clean, cv::Mat &truth, cv::Mat &touched, int &specks)
{
    cv::Mat img;
    clean.convertTo(img, CV_32FC3, 1.0 / 255.0);
    testimages::Dust dust;
    dust.seed = 600;
    dust.specks = 600;
    dust.scratches = 6;
    dust.minLength = 0.05;
    dust.maxLength = 0.15;
    dust.bgr = true;
    testimages::addDust(img, dust, truth, touched);
    specks = dust.specks + dust.scratches;
    cv::Mat out;
    img.convertTo(out, CV_8UC3, 255.0);
    return out;
}

void dustPrecision(const std::string &name, const cv::Mat &bgr)
{
    cv::Mat truth, touched, rgb;
    int count = 0;
    cv::cvtColor(dustyCopy(bgr, truth, touched, count), rgb, cv::COLOR_BGR2RGB);
    QElapsedTimer timer;
    timer.start();
    const cv::Mat mask = pixwork::detectDust(rgb);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    cv::Mat labels;
    const int parts = cv::connectedComponents(truth, labels, 8, CV_32S);
    std::vector<int> area(size_t(parts), 0), hit(size_t(parts), 0);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x) {
            const int l = labels.at<int>(y, x);
            ++area[size_t(l)];
            if (mask.at<uint8_t>(y, x))
                ++hit[size_t(l)];
        }
    int found = 0;
    for (int i = 1; i < parts; ++i)
        found += hit[size_t(i)] * 2 >= area[size_t(i)];
    cv::Mat near;
    cv::dilate(touched, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
    const double rest = double(mask.total()) - cv::countNonZero(near);
    std::printf("%-24s %dx%d specks_found=%.1f%% of %d speck_px_found=%.1f%% false_marked=%.3f%% seconds=%.2f\n",
                name.c_str(), bgr.cols, bgr.rows, 100.0 * found / std::max(1, parts - 1), parts - 1,
                100.0 * cv::countNonZero(mask & truth) / std::max(1, cv::countNonZero(truth)),
                100.0 * cv::countNonZero(mask & ~near) / rest, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace pixwork;
    if (argc > 1 && std::string(argv[1]) == "dust") {
        if (argc == 2)
            dustPrecision("generated 24 MP", photo());
        for (int i = 2; i < argc; ++i) {
            const cv::Mat bgr = cv::imread(argv[i], cv::IMREAD_COLOR);
            if (bgr.empty()) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            std::string name = argv[i];
            name = name.substr(name.find_last_of('/') + 1);
            dustPrecision(name, bgr);
        }
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const cv::Mat image = photo();

    // 60 discs of radius 80 spread over the image: 5 % of its pixels.
    const double base = std::max(image.cols, image.rows) / 32.0;
    const int radius = 80;
    QVariantList strokes;
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8U);
    for (int i = 0; i < 60; ++i) {
        const cv::Point c(300 + (i % 10) * 580, 300 + (i / 10) * 660);
        strokes.append(QVariantMap {{"mode", "basic-add"},
                                    {"brushSize", (radius - 0.5) * 49.5 / base + 0.5},
                                    {"points", QVariantList {QVariant(QVariantList {c.x, c.y})}}});
        cv::circle(mask, c, radius + 2, cv::Scalar(255), cv::FILLED);
    }
    std::printf("holes: %.1f %% of %dx%d\n", 100.0 * cv::countNonZero(mask) / double(mask.total()), image.cols,
                image.rows);

    const QVariantMap pass {{"strokes", strokes}, {"steps", 16.5}, {"seed", 1}};
    const QVariantMap filter {{"category", "Inpaint"}, {"model", "Inpaint"}, {"enabled", true},
                              {"params", QVariantMap {{"apply1", pass}}}};
    PipelineRequest request;
    request.image = ImageData(image);
    request.imageUid = QStringLiteral("bench");
    request.params = {{"Inpaint", filter}};
    request.filterOrder = {"Inpaint"};
    request.roi = QRect(0, 0, image.cols, image.rows);
    request.exporting = true;
    timeCase("remove_24mp_60_holes", runs, [&] {
        Pipeline pipeline;   // a new one each run: nothing comes from the cache
        pipeline.run(request, ProcessContext(), [](const QString &, const QString &) {});
    });
    timeCase("opencv_telea_whole_image", 1, [&] {
        cv::Mat out;
        cv::inpaint(image, mask, out, 3, cv::INPAINT_TELEA);
    });
    timeCase("dust_detect_24mp", runs, [&] { detectDust(image); });

    // The whole dust and scratch filter on the photo with 600 specks and six
    // scratches added: detection, then every hole filled.
    cv::Mat truth, touched;
    int specks = 0;
    PipelineRequest dusty = request;
    dusty.image = ImageData(dustyCopy(image, truth, touched, specks));
    dusty.params = {{"Dust Removal", QVariantMap {{"category", "Dust Removal"}, {"model", "dswn"}, {"enabled", true},
                                                  {"params", QVariantMap()}}}};
    dusty.filterOrder = {"Dust Removal"};
    timeCase("dust_filter_24mp", runs, [&] {
        Pipeline pipeline;
        pipeline.run(dusty, ProcessContext(), [](const QString &, const QString &) {});
    });
    return 0;
}
