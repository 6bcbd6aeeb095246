#pragma once

// Synthetic photographs for the engine tests, generated deterministically.

#include "ImageData.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fixtures {

// A smooth scene: lit gradient background, coloured shapes, soft shading.
inline cv::Mat scene(int w, int h, double brightness = 1.0)
{
    cv::Mat img(h, w, CV_32FC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float gx = float(x) / w, gy = float(y) / h;
            img.at<cv::Vec3f>(y, x) = cv::Vec3f(0.25f + 0.4f * gx, 0.35f + 0.3f * gy, 0.55f - 0.3f * gx * gy);
        }
    cv::rectangle(img, cv::Rect(w / 8, h / 6, w / 4, h / 3), cv::Scalar(0.85, 0.2, 0.15), cv::FILLED);
    cv::circle(img, cv::Point(w * 2 / 3, h / 2), std::min(w, h) / 5, cv::Scalar(0.1, 0.6, 0.25), cv::FILLED);
    cv::rectangle(img, cv::Rect(w / 2, h * 3 / 4, w / 3, h / 8), cv::Scalar(0.9, 0.9, 0.85), cv::FILLED);
    cv::line(img, cv::Point(0, h - 1), cv::Point(w - 1, 0), cv::Scalar(0.05, 0.05, 0.1), 2);
    img *= brightness;
    cv::min(img, 1.0, img);
    return img;
}

inline cv::Mat noisy(const cv::Mat &clean, double sigma, uint64_t seed = 7)
{
    cv::Mat noise(clean.size(), CV_32FC3);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    cv::Mat out = clean + noise;
    cv::max(out, 0.0, out);
    cv::min(out, 1.0, out);
    return out;
}

inline cv::Mat to8u(const cv::Mat &f)
{
    cv::Mat out;
    f.convertTo(out, CV_8UC3, 255.0);
    return out;
}

inline cv::Mat toFloat(const cv::Mat &m)
{
    cv::Mat out;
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
    return {
        {QStringLiteral("uid"), uid},
        {QStringLiteral("image"), ImageData(pixels).toVariant()},
        {QStringLiteral("filepath"), uid},
        {QStringLiteral("canOpenInRAWPipeline"), false},
    };
}

} // namespace fixtures
