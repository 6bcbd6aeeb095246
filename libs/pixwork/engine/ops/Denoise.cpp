// Denoise: edge-preserving luma passes and half-resolution chroma smoothing.

#include "engine/Kernels.h"

#include "CategoryFacts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pixwork {

using namespace kernels;

TileOp denoiseOp(const OpContext &filter)
{
    const QString &model = filter.model;
    // Any other model denoises as "Low Light Zidi".
    const ModelParams params = filterParams(pixfacts::Category::Denoise, model, filter.params);
    double s, d, h;
    int radius;
    bool halfLuma = false, chromaMedian = false;
    if (model == QLatin1String("Severe Noise Zidi")) {
        s = params.number("param1_strongv2");
        d = params.number("param2_strongv2");
        h = 5 + 30 * s;
        radius = 3;
        chromaMedian = true;
    } else if (model == QLatin1String("Severe Noise")) {
        s = params.number("param1");
        d = params.number("param2");
        h = 10 + 40 * s;
        radius = 3;
        halfLuma = true;
        chromaMedian = true;
    } else {
        s = params.number("param1_normalv2");
        d = params.number("param2_normalv2");
        h = 2 + 18 * s;
        radius = 2;
    }
    const double detail = params.number("recover_detail");
    // h is in 8-bit steps. Luma: two edge-preserving bilateral passes whose
    // range sigma follows h; chroma: a guided filter at half resolution.
    const double rangeSigma = 1.8 * h / 255.0;
    const double eps = std::pow(0.6 * h / 255.0, 2);
    const int lumaRadius = std::max(1, radius - 1);
    const ProcessContext *ctx = &filter.process;

    // Reach of the filters below, in full-resolution pixels: the half
    // resolution guided filter (two box passes), the median and the
    // upsampling make up about 22; the luma passes stay within that.
    // A tile takes a dozen passes: the cancel flag is looked at between them.
    return makeOp(24, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
        // Working planes live as long as the thread: tiles have the same
        // size, so nothing is allocated (or faulted in) per tile.
        thread_local TileBuffer buffers[11];
        const cv::Size full = in.size(), half((in.cols + 1) / 2, (in.rows + 1) / 2);
        cv::Mat &y = buffers[0].get(full, CV_32F), &cb = buffers[1].get(full, CV_32F), &cr = buffers[2].get(full, CV_32F);
        cv::Mat &yd = buffers[3].get(full, CV_32F), &yh = buffers[4].get(half, CV_32F);
        cv::Mat &cbh = buffers[5].get(half, CV_32F), &crh = buffers[6].get(half, CV_32F);
        splitOpponent(in, y, cb, cr);
        ctx->checkCancel();
        auto bilateral2 = [&](const cv::Mat &src1, cv::Mat &dst1) {
            cv::Mat &t = buffers[10].get(src1.size(), CV_32F);
            ctx->checkCancel();
            bilateralFloat(src1, t, 2 * lumaRadius + 1, rangeSigma, lumaRadius);
            ctx->checkCancel();
            bilateralFloat(t, dst1, 2 * lumaRadius + 1, 0.5 * rangeSigma, lumaRadius);
        };
        if (halfLuma) {
            // Coarse noise at half resolution, edges back from the full image.
            cv::Mat &ydh = buffers[7].get(half, CV_32F), &up = buffers[8].get(full, CV_32F);
            halfSize(y, yh);
            bilateral2(yh, ydh);
            ctx->checkCancel();
            upTo(ydh, up, y.size());
            ctx->checkCancel();
            guidedJoint(up, y, yd, 1, eps * 0.25);
        } else {
            bilateral2(y, yd);
        }
        ctx->checkCancel();
        halfSize(y, yh);
        halfSize(cb, cbh);
        halfSize(cr, crh);
        ctx->checkCancel();
        guidedJoint(yh, cbh, cbh, radius + 1, eps * 2.0);
        ctx->checkCancel();
        guidedJoint(yh, crh, crh, radius + 1, eps * 2.0);
        if (chromaMedian) {
            ctx->checkCancel();
            cv::medianBlur(cbh, cbh, 3);
            cv::medianBlur(crh, crh, 3);
        }
        ctx->checkCancel();
        upTo(cbh, cb, y.size());
        upTo(crh, cr, y.size());
        ctx->checkCancel();
        if (d > 0.0) {
            cv::Mat &b = buffers[9].get(full, CV_32F);
            gaussian(yd, b, 1.0);
            addScaledDifference(yd, yd, b, 1.5 * d);
        }
        if (detail > 0.0) {
            ctx->checkCancel();
            cv::Mat &b = buffers[9].get(full, CV_32F);
            gaussian(y, b, 1.5);
            addScaledDifference(yd, y, b, detail);
        }
        ctx->checkCancel();
        mergeOpponent(yd, cb, cr, out);
    });
}

} // namespace pixwork
