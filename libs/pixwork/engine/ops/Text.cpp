// Text recovery: crisp strokes by supersampled sharpening or deconvolution.

#include "engine/Kernels.h"

#include "CategoryFacts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pixwork {

using namespace kernels;

namespace {

// OpenCV's Lanczos-4 weights at the fraction x of a pixel (as cv::resize
// computes them for float images).
void lanczos4(double x, float coeffs[8])
{
    static const double s45 = 0.70710678118654752440084436210485;
    static const double cs[8][2] = {{1, 0}, {-s45, -s45}, {0, 1}, {s45, -s45}, {-1, 0}, {s45, s45}, {0, -1}, {-s45, s45}};
    const double y0 = -(x + 3) * CV_PI * 0.25, s0 = std::sin(y0), c0 = std::cos(y0);
    float sum = 0;
    for (int i = 0; i < 8; ++i) {
        const double y = -(x + 3 - i) * CV_PI * 0.25;
        coeffs[i] = float((cs[i][0] * s0 + cs[i][1] * c0) / (y * y));
        sum += coeffs[i];
    }
    sum = 1.f / sum;
    for (int i = 0; i < 8; ++i)
        coeffs[i] *= sum;
}

// One axis of a Lanczos-4 upscale by two followed by an area reduction by
// two: pixel i is the mean of the upscaled pixels 2i (at i - 0.25, weights
// on i-4..i+3) and 2i+1 (at i + 0.25, weights on i-3..i+4).
cv::Mat lanczosRoundTripKernel()
{
    float even[8], odd[8];
    lanczos4(0.75, even);
    lanczos4(0.25, odd);
    cv::Mat k = cv::Mat::zeros(9, 1, CV_32F);
    for (int i = 0; i < 8; ++i) {
        k.at<float>(i) += 0.5f * even[i];
        k.at<float>(i + 1) += 0.5f * odd[i];
    }
    return k;
}

// One axis of the Lanczos-4 upscale by two, a Gaussian of `sigma` (in the
// pixels of twice the size) and the area reduction by two, as one filter at
// the original size: the response of the three steps to one lit pixel.
cv::Mat roundTripKernel(double sigma)
{
    // Taps beyond five pixels are below 2e-5: left out.
    constexpr int n = 64, centre = 32, half = 5;
    cv::Mat impulse = cv::Mat::zeros(1, n, CV_32F);
    impulse.at<float>(centre) = 1.f;
    cv::Mat up, blurred, down;
    cv::resize(impulse, up, cv::Size(2 * n, 1), 0, 0, cv::INTER_LANCZOS4);
    cv::GaussianBlur(up, blurred, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
    cv::resize(blurred, down, cv::Size(n, 1), 0, 0, cv::INTER_AREA);
    // The filter's taps are the response read backwards.
    cv::Mat k(2 * half + 1, 1, CV_32F);
    for (int i = 0; i <= 2 * half; ++i)
        k.at<float>(i) = down.at<float>(centre + half - i);
    return k;
}

} // namespace

TileOp textOp(const OpContext &filter)
{
    const QString &model = filter.model;
    // Any other model refines as "Text Refine Noisy".
    const ModelParams params = filterParams(pixfacts::Category::TextRecovery, model, filter.params);
    const ProcessContext &ctx = filter.process;
    if (model == QLatin1String("Text Refine")) {
        const double s = params.number("param2_normal");
        // Strokes are refined as on the luma at twice the tile's size (an
        // unsharp mask, then the detail over a guided smoothing), and the
        // change of the luma comes back at the tile's size. The linear steps
        // (Lanczos up, the Gaussian, area down) are each one 9- or 11-tap
        // filter at the tile's own size; the guided smoothing, whose
        // coefficients vary slowly, is taken at the tile's size too (half the
        // radius), which moves the result by far less than a grey level.
        static const cv::Mat roundTrip = lanczosRoundTripKernel();
        static const cv::Mat blurTrip = roundTripKernel(1.4);
        return makeOp(16, [=, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) {
            thread_local TileBuffer lumaBuffer, keptBuffer, blurBuffer, baseBuffer;
            cv::Mat &luma = lumaBuffer.get(in.size(), CV_32F);
            lumaOf(in, luma);
            // The colour through the round trip; kept, the luma through it,
            // is the luma of that (every step is linear); blur, the luma with
            // the Gaussian at twice the size in between.
            cv::sepFilter2D(in, out, CV_32F, roundTrip, roundTrip, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::Mat &kept = keptBuffer.get(in.size(), CV_32F);
            lumaOf(out, kept);
            cv::Mat &blur = blurBuffer.get(in.size(), CV_32F);
            cv::sepFilter2D(luma, blur, CV_32F, blurTrip, blurTrip, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
            ctxp->checkCancel();
            // y1 = y + amount * (y - blur(y)), then y2 = y1 + 0.6 s (y1 - guided(y1));
            // the tile moves by y2 - y.
            const float amount = float(1.0 + 2.0 * s), detail = float(0.6 * s);
            for (int r = 0; r < in.rows; ++r) {
                const float *pk = kept.ptr<float>(r);
                float *pb = blur.ptr<float>(r);
                for (int c = 0; c < in.cols; ++c)
                    pb[c] = pk[c] + amount * (pk[c] - pb[c]);   // y1, in place of the blur
            }
            cv::Mat &base = baseBuffer.get(in.size(), CV_32F);
            guidedSmooth(blur, base, 6, 0.05 * 0.05);
            ctxp->checkCancel();
            for (int r = 0; r < out.rows; ++r) {
                const float *pk = kept.ptr<float>(r), *p1 = blur.ptr<float>(r), *pg = base.ptr<float>(r);
                float *po = out.ptr<float>(r);
                for (int c = 0; c < out.cols; ++c) {
                    const float d = p1[c] + detail * (p1[c] - pg[c]) - pk[c];   // y2 - y
                    for (int k = 0; k < 3; ++k)
                        po[3 * c + k] += d;
                }
            }
        });
    } else if (model == QLatin1String("Text Refine Blurry")) {
        const double s = params.number("param2_blurry");
        return makeOp(32, [=, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) {
            in.copyTo(out);
            rlGaussianLuma(out, 0.6 + 0.8 * s, 8, 0.1, 1.0, ctxp);
        });
    } else {
        const double s = params.number("param2_noisy");
        return makeOp(16, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
            bilateralFloat(in, out, 5, 10.0 / 255.0 * 3.0, 3.0);
            unsharpLuma(out, 1.0, 1.5 * s + 0.3);
        });
    }
}

} // namespace pixwork
