#include "Focus.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pixwork {

FocusSettings focusSettings(const QString &model, const QVariantMap &params)
{
    // A model this engine does not know reads as V2.
    const QString vozid = pixfacts::categoryName(pixfacts::Category::VozidUdizi);
    const ModelParams declared = filterParams(pixfacts::Category::VozidUdizi,
                                              findModelDecl(vozid, model) ? model : QStringLiteral("SuperFocusV2"), params);
    FocusSettings s;
    s.v2 = model != QLatin1String("SuperFocusDec") && model != QLatin1String("SuperFocusV1");
    s.amount = declared.number("superFocusStrength");
    s.downscaling = declared.number("downscaling");
    s.detail = declared.number("detail");
    s.opacity = declared.number("strength");
    s.seed = qint64(declared.number("seed"));
    return s;
}

namespace {

void gradientMagnitude(const cv::Mat &y, cv::Mat &mag)
{
    cv::Mat gx, gy;
    cv::Sobel(y, gx, CV_32F, 1, 0, 3, 1.0 / 8.0, 0, cv::BORDER_REFLECT);
    cv::Sobel(y, gy, CV_32F, 0, 1, 3, 1.0 / 8.0, 0, cv::BORDER_REFLECT);
    cv::magnitude(gx, gy, mag);
}

cv::Mat gaussianPsf(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    const cv::Mat k = cv::getGaussianKernel(2 * radius + 1, sigma, CV_32F);
    cv::Mat psf = k * k.t();
    return psf / cv::sum(psf)[0];
}

// Richardson-Lucy on the luma, then with a third of the iterations on the
// two colour differences (kept positive), which edges of colour need too.
void deconvolveTile(cv::Mat &t, const cv::Mat &psf, int iterations, double damping, const ProcessContext &ctx)
{
    cv::Mat y0, y1;
    lumaOf(t, y0);
    cv::Mat ch[3];
    cv::split(t, ch);
    cv::Mat red = ch[0] - y0 + 0.5f, blue = ch[2] - y0 + 0.5f;
    richardsonLucyLuma(t, psf, iterations, damping, &ctx);
    lumaOf(t, y1);
    const int chromaIterations = std::max(2, iterations / 3);
    for (cv::Mat *plane : {&red, &blue}) {
        // The luma of three equal channels is the channel itself.
        cv::Mat three;
        cv::merge(std::vector<cv::Mat> {*plane, *plane, *plane}, three);
        richardsonLucyLuma(three, psf, chromaIterations, damping, &ctx);
        cv::extractChannel(three, *plane, 0);
    }
    ch[0] = y1 + red - 0.5f;
    ch[2] = y1 + blue - 0.5f;
    ch[1] = (y1 - 0.299f * ch[0] - 0.114f * ch[2]) * (1.0f / 0.587f);
    cv::merge(ch, 3, t);
}

// Tile by tile, with a margin as wide as the iterations spread the point
// spread function.
void deconvolve(cv::Mat &img, double sigma, int iterations, double damping, const ProcessContext &ctx)
{
    const cv::Mat psf = gaussianPsf(sigma);
    const int margin = std::min(96, psf.rows / 2 * std::max(2, iterations / 2) + 8);
    cv::Mat out(img.size(), CV_32FC3);
    forEachTile(img.size(), 384, ctx, [&](const cv::Rect &core) {
        const cv::Rect ext = expanded(core, margin, img.size());
        cv::Mat t = img(ext).clone();
        deconvolveTile(t, psf, iterations, damping, ctx);
        t(cv::Rect(core.tl() - ext.tl(), core.size())).copyTo(out(core));
    });
    img = out;
}

// Detail from the seeded generator: one block of normal values per 64 x 64
// block of the whole image, so the same pixel gets the same value whatever
// region is rendered.
void synthesiseDetail(cv::Mat &img, cv::Point origin, const FocusSettings &s)
{
    constexpr int kBlock = 64;
    cv::Mat y, mag, noise(img.size(), CV_32F);
    lumaOf(img, y);
    gradientMagnitude(y, mag);
    cv::GaussianBlur(mag, mag, cv::Size(), 1.5, 0, cv::BORDER_REFLECT);
    const int bx0 = origin.x / kBlock, by0 = origin.y / kBlock;
    const int bx1 = (origin.x + img.cols - 1) / kBlock, by1 = (origin.y + img.rows - 1) / kBlock;
    cv::Mat block(kBlock, kBlock, CV_32F);
    for (int by = by0; by <= by1; ++by) {
        for (int bx = bx0; bx <= bx1; ++bx) {
            const uint64 state = uint64(s.seed) * 0x9E3779B97F4A7C15ull ^ (uint64(uint32_t(by)) << 32 | uint32_t(bx));
            cv::RNG rng(state ? state : 1);
            rng.fill(block, cv::RNG::NORMAL, 0.0, 1.0);
            const cv::Rect whole(bx * kBlock - origin.x, by * kBlock - origin.y, kBlock, kBlock);
            const cv::Rect r = whole & cv::Rect(0, 0, img.cols, img.rows);
            block(cv::Rect(r.tl() - whole.tl(), r.size())).copyTo(noise(r));
        }
    }
    cv::GaussianBlur(noise, noise, cv::Size(), 0.6, 0, cv::BORDER_REFLECT);
    // Texture where the image has structure, none on flat areas.
    cv::Mat weight = mag / (mag + 0.02f);
    cv::Mat yNew = y + noise.mul(weight) * float(0.06 * s.detail);
    addLumaDelta(img, y, yNew);
    clamp01(img);
}

} // namespace

double estimateBlurSigma(const cv::Mat &rgb)
{
    if (rgb.rows < 16 || rgb.cols < 16)
        return 1.0;
    constexpr double kExtra = 1.5;
    cv::Mat y, yb, m1, m2, peak;
    lumaOf(rgb, y);
    cv::GaussianBlur(y, yb, cv::Size(), kExtra, 0, cv::BORDER_REFLECT);
    gradientMagnitude(y, m1);
    gradientMagnitude(yb, m2);
    double maxGrad = 0;
    cv::minMaxLoc(m1, nullptr, &maxGrad);
    const float threshold = float(std::max(0.004, 0.2 * maxGrad));
    cv::dilate(m1, peak, cv::Mat());
    std::vector<float> widths;
    for (int r = 2; r < y.rows - 2; ++r) {
        const float *a = m1.ptr<float>(r);
        const float *b = m2.ptr<float>(r);
        const float *p = peak.ptr<float>(r);
        for (int c = 2; c < y.cols - 2; ++c) {
            // The edges' centres: local maxima of the gradient among the strong ones.
            if (a[c] < threshold || a[c] < p[c] || b[c] <= 0)
                continue;
            const double ratio = a[c] / b[c];
            if (ratio > 1.01)
                widths.push_back(float(kExtra / std::sqrt(ratio * ratio - 1.0)));
        }
    }
    if (widths.size() < 8)
        return 1.0;
    std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
    return std::clamp(double(widths[widths.size() / 2]), 0.5, 6.0);
}

void refocus(cv::Mat &img, cv::Point origin, double sigma, const FocusSettings &s, const ProcessContext &ctx)
{
    const cv::Mat input = img.clone();
    // V1's strength sets how far the deconvolution goes; V2 goes all the way
    // and adds detail.
    const double amount = s.v2 ? 0.6 : s.amount;
    const int iterations = int(std::lround(8 + 32 * amount));
    const double damping = 0.05;
    const bool boost = s.downscaling < 0.999;
    if (boost) {
        const cv::Size small(std::max(8, int(std::lround(img.cols * s.downscaling))),
                             std::max(8, int(std::lround(img.rows * s.downscaling))));
        cv::Mat reduced;
        cv::resize(img, reduced, small, 0, 0, cv::INTER_AREA);
        deconvolve(reduced, std::max(0.4, sigma * s.downscaling), iterations, damping, ctx);
        cv::resize(reduced, img, img.size(), 0, 0, cv::INTER_LANCZOS4);
        clamp01(img);
        // The extra refocus at full size: its progress starts again.
        ctx.progress(0.0);
    }
    deconvolve(img, boost ? std::max(0.5, 0.6 * sigma) : sigma, boost ? std::max(4, iterations / 2) : iterations,
               damping, ctx);
    clamp01(img);
    if (s.v2) {
        ctx.checkCancel();
        synthesiseDetail(img, origin, s);
        if (s.opacity < 1.0)
            blendInto(input, img, s.opacity, img);
    }
    ctx.progress(1.0);
}

} // namespace pixwork
