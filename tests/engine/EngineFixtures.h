/*
 * Makes noisy test pictures, measures them and packs pixels or filter settings into variant maps
 * for the engine. The measures convert through toFloat first, so 8-bit, 16-bit and float pictures
 * share one scale from 0 to 1.
 */
#pragma once

// Synthetic photographs for the engine tests, generated deterministically.

#include "ImageData.h"
#include "TestImages.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fixtures {

using testimages::scene;

// The engine tests' noise: seed 7 unless told.
inline cv::Mat noisy(const cv::Mat &clean, double sigma, uint64_t seed = 7)
{
    return testimages::withNoise(clean, sigma, seed);
}

inline cv::Mat to8u(const cv::Mat &f)
{
    cv::Mat out;
    // Scales 0..1 to 0..255 with rounding and clamping: 0.5 gives 128, 1.2 gives 255.
    f.convertTo(out, CV_8UC3, 255.0);
    return out;
}

inline cv::Mat toFloat(const cv::Mat &m)
{
    cv::Mat out;
    // The scale follows the depth: 8-bit 255 and 16-bit 65535 both become 1.0; other depths are
    // taken as already in 0..1.
    m.convertTo(out, CV_32F, m.depth() == CV_8U ? 1.0 / 255.0 : m.depth() == CV_16U ? 1.0 / 65535.0 : 1.0);
    return out;
}

inline double psnr(const cv::Mat &a, const cv::Mat &b)
{
    return cv::PSNR(toFloat(a), toFloat(b), 1.0);
}

inline double medianLuma(const cv::Mat &rgb)
{
    cv::Mat f = toFloat(rgb), y;
    cv::transform(f, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
    std::vector<float> v(y.begin<float>(), y.end<float>());
    // Only the middle element is put in place, which is enough here. For an even count it is the
    // upper of the two middle values, and the picture must not be empty.
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Mean gradient magnitude of the luma: higher for crisper edges.
inline double acutance(const cv::Mat &rgb)
{
    cv::Mat f = toFloat(rgb), y, gx, gy, mag;
    cv::transform(f, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
    cv::Sobel(y, gx, CV_32F, 1, 0);
    cv::Sobel(y, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, mag);
    return cv::mean(mag)[0];
}

// A category settings map.
inline QVariantMap filter(const QString &category, const QString &model, const QVariantMap &params,
                          bool enabled = true)
{
    return {
        {QStringLiteral("category"), category},
        {QStringLiteral("model"), model},
        {QStringLiteral("params"), params},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("locked"), false},
        {QStringLiteral("subjectSettings"), QVariantMap()},
    };
}

inline QVariantMap imageMap(const cv::Mat &pixels, const QString &uid = QStringLiteral("/photos/test.jpg"))
{
    // The uid doubles as the file path, so a uid with a suffix gives a path with that suffix.
    return {
        {QStringLiteral("uid"), uid},
        {QStringLiteral("image"), ImageData(pixels).toVariant()},
        {QStringLiteral("filepath"), uid},
        {QStringLiteral("canOpenInRAWPipeline"), false},
    };
}

} // namespace fixtures
