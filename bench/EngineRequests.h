#pragma once
// The engine as the benchmarks drive it: an input image as the reader hands
// it over, and one request waited for in an event loop.

#include "ImageData.h"
#include "TEngineController.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QVariantMap>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>

namespace bench {

// An RGB image as the reader's image-data map.
inline QVariantMap inputMap(const cv::Mat &rgb)
{
    return {{"uid", "/bench/photo.jpg"}, {"image", ImageData(rgb).toVariant()}, {"filepath", "/bench/photo.jpg"},
            {"canOpenInRAWPipeline", false}};
}

// A photograph as RGB; the benchmark ends (status 2) when it is unreadable.
inline cv::Mat readRgb(const char *path)
{
    cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR), rgb;
    if (bgr.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// Runs one request and waits for its answer; returns seconds, or -1 on error.
inline double process(TEngineController &engine, const QRectF &roi, const QStringList &order)
{
    QEventLoop loop;
    bool failed = false;
    auto done = QObject::connect(&engine, &TEngineController::procResultChanged, &loop, &QEventLoop::quit);
    auto error = QObject::connect(&engine, &TEngineController::procError, &loop, [&](const QString &m) {
        std::fprintf(stderr, "error: %s\n", qPrintable(m));
        failed = true;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    engine.procRequest(roi, order);
    loop.exec();
    const double s = t.nsecsElapsed() / 1e9;
    QObject::disconnect(done);
    QObject::disconnect(error);
    return failed ? -1.0 : s;
}

} // namespace bench
