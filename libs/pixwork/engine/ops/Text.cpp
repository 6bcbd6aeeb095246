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

} // namespace

TileOp textOp(const OpContext &filter)
{
    const QString &model = filter.model;
    // Any other model refines as "Text Refine Noisy".
    const ModelParams params = filterParams(pixfacts::Category::TextRecovery, model, filter.params);
    const ProcessContext &ctx = filter.process;
    if (model == QLatin1String("Text Refine")) {
        const double s = params.number("param2_normal");
        // Strokes are refined on the luma at twice the tile's size (an
        // unsharp mask, then the detail over a guided smoothing), and the
        // change of the luma comes back at the tile's size. Every step is
        // linear in the colour, so the colour itself takes the twice-sized
        // round trip (Lanczos up, area down) as one 9-tap filter at its own
        // size, and only the luma is worked on at twice the size.
        static const cv::Mat roundTrip = lanczosRoundTripKernel();
        return makeOp(16, [=, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) {
            thread_local TileBuffer lumaBuffer, upBuffer, blurBuffer, baseBuffer;
            cv::Mat &luma = lumaBuffer.get(in.size(), CV_32F);
            lumaOf(in, luma);
            cv::Mat &y = upBuffer.get(in.size() * 2, CV_32F);
            cv::resize(luma, y, in.size() * 2, 0, 0, cv::INTER_LANCZOS4);
            ctxp->checkCancel();
            // y1 = y + amount * (y - blur(y)), then y2 = y1 + 0.6 s (y1 - guided(y1));
            // the tile moves by the area mean of y2 - y.
            const float amount = float(1.0 + 2.0 * s), detail = float(0.6 * s);
            cv::Mat &blur = blurBuffer.get(y.size(), CV_32F);
            gaussian(y, blur, 1.4);
            for (int r = 0; r < y.rows; ++r) {
                const float *py = y.ptr<float>(r);
                float *pb = blur.ptr<float>(r);
                for (int c = 0; c < y.cols; ++c)
                    pb[c] = py[c] + amount * (py[c] - pb[c]);   // y1, in place of the blur
            }
            ctxp->checkCancel();
            cv::Mat &base = baseBuffer.get(y.size(), CV_32F);
            guidedSmooth(blur, base, 12, 0.05 * 0.05);
            ctxp->checkCancel();
            for (int r = 0; r < y.rows; ++r) {
                const float *py = y.ptr<float>(r), *p1 = blur.ptr<float>(r);
                float *pd = base.ptr<float>(r);
                for (int c = 0; c < y.cols; ++c)
                    pd[c] = p1[c] + detail * (p1[c] - pd[c]) - py[c];   // y2 - y
            }
            cv::Mat &delta = lumaBuffer.get(in.size(), CV_32F);
            cv::resize(base, delta, in.size(), 0, 0, cv::INTER_AREA);
            cv::sepFilter2D(in, out, CV_32F, roundTrip, roundTrip, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            for (int r = 0; r < out.rows; ++r) {
                const float *pd = delta.ptr<float>(r);
                float *po = out.ptr<float>(r);
                for (int c = 0; c < out.cols; ++c)
                    for (int k = 0; k < 3; ++k)
                        po[3 * c + k] += pd[c];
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
