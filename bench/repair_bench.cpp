// Benchmark of the repair filters (not a test) on a generated 24 MP photo:
// Remove of about 5 % of the image in 60 holes through the pipeline, beside
// the library's own whole-image Telea fill of the same holes, and the dust
// and scratch detection.
//
//   repair_bench [RUNS]
//
// Prints one line per case: "<case> median_s=<s> cpu_s=<s> peak_mb=<MB>".

#include "engine/Pipeline.h"
#include "engine/ops/DustDetect.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QElapsedTimer>

#include "ProcessUsage.h"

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

} // namespace

int main(int argc, char **argv)
{
    using namespace pixwork;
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
    return 0;
}
