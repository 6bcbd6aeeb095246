#include "Focus.h"

#include "../Kernels.h"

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

// The point spread function: a Gaussian, as one 1-D kernel (sum 1) taken
// down the columns and along the rows.
cv::Mat gaussianKernel(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    return cv::getGaussianKernel(2 * radius + 1, sigma, CV_32F);
}

// Runs fn on strips of rows of an image `rows` high, on the worker pool, with
// a look at the cancel flag before each; no progress (the step's progress
// belongs to the deconvolution's tiles).
void inStrips(int rows, const ProcessContext &ctx, const std::function<void(const cv::Range &)> &fn, int stripRows = 64)
{
    forEachStrip(rows, stripRows, ctx.withProgress({}), [&](int y0, int y1) { fn(cv::Range(y0, y1)); });
}

void clampInStrips(cv::Mat &img, const ProcessContext &ctx)
{
    inStrips(img.rows, ctx, [&](const cv::Range &r) {
        cv::Mat band = img.rowRange(r);
        clamp01(band);
    });
}

// Richardson-Lucy on the luma, then with a third of the iterations on the
// two colour differences (kept positive), which edges of colour need too.
void deconvolveTile(cv::Mat &t, const cv::Mat &kernel, int iterations, double damping, const ProcessContext &ctx)
{
    cv::Mat y0, y1, estimate;
    lumaOf(t, y0);
    cv::Mat ch[3];
    cv::split(t, ch);
    cv::Mat red = ch[0] - y0 + 0.5f, blue = ch[2] - y0 + 0.5f;
    kernels::richardsonLucySeparable(y0, estimate, kernel, iterations, damping, &ctx);
    addLumaDelta(t, y0, estimate);
    lumaOf(t, y1);
    const int chromaIterations = std::max(2, iterations / 3);
    for (cv::Mat *plane : {&red, &blue}) {
        kernels::richardsonLucySeparable(*plane, estimate, kernel, chromaIterations, damping, &ctx);
        *plane = estimate.clone();
    }
    ch[0] = y1 + red - 0.5f;
    ch[2] = y1 + blue - 0.5f;
    ch[1] = (y1 - 0.299f * ch[0] - 0.114f * ch[2]) * (1.0f / 0.587f);
    cv::merge(ch, 3, t);
}

// Tile by tile into `out`, with a margin as wide as the iterations spread
// the point spread function.
void deconvolve(const cv::Mat &img, cv::Mat &out, double sigma, int iterations, double damping,
                const ProcessContext &ctx)
{
    CV_Assert(out.data != img.data || out.empty());
    const cv::Mat kernel = gaussianKernel(sigma);
    const int margin = std::min(96, int(kernel.total()) / 2 * std::max(2, iterations / 2) + 8);
    out.create(img.size(), CV_32FC3);
    forEachTile(img.size(), 384, ctx, [&](const cv::Rect &core) {
        const cv::Rect ext = expanded(core, margin, img.size());
        cv::Mat t = img(ext).clone();
        deconvolveTile(t, kernel, iterations, damping, ctx);
        t(cv::Rect(core.tl() - ext.tl(), core.size())).copyTo(out(core));
    });
}

} // namespace

void synthesiseDetail(const cv::Mat &src, cv::Mat &dst, cv::Point origin, const FocusSettings &s,
                      const ProcessContext &ctx, int stripRows)
{
    CV_Assert(src.type() == CV_32FC3 && dst.data != src.data);
    const bool blend = s.opacity < 1.0;
    if (blend)
        CV_Assert(dst.size() == src.size() && dst.type() == src.type());
    else
        dst.create(src.size(), src.type());
    constexpr int kBlock = 64;
    // The rows a strip's steps read around it: the blur of the gradient's
    // magnitude 6, the gradient 1 more, the blur of the noise 3. Each strip
    // makes its steps on a band of rows that far around it: a band's own
    // edge mirrors wrong rows, but only into the rows around the strip,
    // while at the image's edges the band's edge is the image's. So every
    // pixel is the one a pass over the whole image gives, and no plane of
    // the whole image is held.
    constexpr int kSoftReach = 6, kGradientReach = 1, kGrainReach = 3;
    const cv::Size size = src.size();
    const int bx0 = origin.x / kBlock, bx1 = (origin.x + size.width - 1) / kBlock;
    inStrips(size.height, ctx, [&](const cv::Range &strip) {
        thread_local TileBuffer yBuffer, magBuffer, softBuffer, noiseBuffer, grainBuffer, detailedBuffer;
        const int a = std::max(0, strip.start - kSoftReach - kGradientReach);
        const int b = std::min(size.height, strip.end + kSoftReach + kGradientReach);
        cv::Mat &y = yBuffer.get(cv::Size(size.width, b - a), CV_32F);
        lumaOf(src.rowRange(a, b), y);
        cv::Mat &mag = magBuffer.get(y.size(), CV_32F);
        gradientMagnitude(y, mag);
        cv::Mat &soft = softBuffer.get(y.size(), CV_32F);
        cv::GaussianBlur(mag, soft, cv::Size(2 * kSoftReach + 1, 2 * kSoftReach + 1), 1.5, 0, cv::BORDER_REFLECT);

        // One block of normal values per 64 x 64 block of the whole image,
        // so the same pixel gets the same value whatever region is rendered.
        const int c = std::max(0, strip.start - kGrainReach), d = std::min(size.height, strip.end + kGrainReach);
        cv::Mat &noise = noiseBuffer.get(cv::Size(size.width, d - c), CV_32F);
        cv::Mat block(kBlock, kBlock, CV_32F);
        for (int by = (origin.y + c) / kBlock; by <= (origin.y + d - 1) / kBlock; ++by) {
            for (int bx = bx0; bx <= bx1; ++bx) {
                const uint64 state = uint64(s.seed) * 0x9E3779B97F4A7C15ull ^ (uint64(uint32_t(by)) << 32 | uint32_t(bx));
                cv::RNG rng(state ? state : 1);
                rng.fill(block, cv::RNG::NORMAL, 0.0, 1.0);
                const cv::Rect whole(bx * kBlock - origin.x, by * kBlock - origin.y, kBlock, kBlock);
                const cv::Rect r = whole & cv::Rect(0, c, size.width, d - c);
                block(cv::Rect(r.tl() - whole.tl(), r.size())).copyTo(noise(r - cv::Point(0, c)));
            }
        }
        cv::Mat &grain = grainBuffer.get(noise.size(), CV_32F);
        cv::GaussianBlur(noise, grain, cv::Size(2 * kGrainReach + 1, 2 * kGrainReach + 1), 0.6, 0, cv::BORDER_REFLECT);

        // Texture where the image has structure, none on flat areas.
        const cv::Range inY(strip.start - a, strip.end - a), inGrain(strip.start - c, strip.end - c);
        const cv::Mat yBand = y.rowRange(inY), softBand = soft.rowRange(inY);
        const cv::Mat weight = softBand / (softBand + 0.02f);
        const cv::Mat yNew = yBand + grain.rowRange(inGrain).mul(weight) * float(0.06 * s.detail);
        cv::Mat &detailed = detailedBuffer.get(cv::Size(size.width, strip.size()), CV_32FC3);
        src.rowRange(strip).copyTo(detailed);
        addLumaDelta(detailed, yBand, yNew);
        clamp01(detailed);
        cv::Mat out = dst.rowRange(strip);
        if (blend)
            blendInto(out, detailed, s.opacity, out);
        else
            detailed.copyTo(out);
    }, stripRows);
}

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

void refocus(cv::Mat &img, cv::Mat &scratch, cv::Point origin, double sigma, const FocusSettings &s,
             const ProcessContext &ctx)
{
    // V1's strength sets how far the deconvolution goes; V2 goes all the way
    // and adds detail.
    const double amount = s.v2 ? 0.6 : s.amount;
    const int iterations = int(std::lround(8 + 32 * amount));
    const double damping = 0.05;
    const bool boost = s.downscaling < 0.999;
    const bool blend = s.v2 && s.opacity < 1.0;
    // The input, for the opacity's blend: after the last deconvolution it is
    // left in `scratch`, unless the focus boost has written over it first.
    cv::Mat input;
    if (boost && blend)
        copyInStrips(img, input, ctx);
    if (boost) {
        const cv::Size small(std::max(8, int(std::lround(img.cols * s.downscaling))),
                             std::max(8, int(std::lround(img.rows * s.downscaling))));
        // The first phase borrows the memory of the two pictures' buffers
        // (a cancel then frees nothing): the reduced picture and later the
        // enlargement's first pass in `scratch`, the reduced picture's
        // refocus in `img`, whose pixels are not needed once reduced.
        scratch.create(img.size(), CV_32FC3);
        const auto borrow = [](cv::Mat &buffer, cv::Size size) {
            const bool fits = buffer.isContinuous() && size.width <= buffer.cols && size.height <= buffer.rows;
            return fits ? cv::Mat(size, CV_32FC3, buffer.data) : cv::Mat(size, CV_32FC3);
        };
        cv::Mat reduced = borrow(scratch, small);
        kernels::areaResize(img, reduced, small, ctx.withProgress({}));
        cv::Mat refocused = borrow(img, small);
        deconvolve(reduced, refocused, std::max(0.4, sigma * s.downscaling), iterations, damping, ctx);
        cv::Mat across = borrow(scratch, cv::Size(img.cols, small.height));
        kernels::lanczosResize(refocused, img, img.size(), across, ctx);
        clampInStrips(img, ctx);
        // The extra refocus at full size: its progress starts again.
        ctx.progress(0.0);
    }
    deconvolve(img, scratch, boost ? std::max(0.5, 0.6 * sigma) : sigma,
               boost ? std::max(4, iterations / 2) : iterations, damping, ctx);
    std::swap(img, scratch);
    clampInStrips(img, ctx);
    if (s.v2) {
        // Blended over the input where it is to be, else over nothing.
        cv::Mat &out = input.empty() ? scratch : input;
        synthesiseDetail(img, out, origin, s, ctx);
        std::swap(img, out);
    }
    ctx.progress(1.0);
}

} // namespace pixwork
