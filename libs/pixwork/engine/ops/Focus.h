#pragma once

// Vozid Udizi: refocusing of soft photographs by iterative deconvolution
// with a Gaussian point spread estimated from the image's edges, and (V2)
// detail synthesised from a seeded generator along the local gradient.

#include "../Ops.h"

namespace pixwork {

struct FocusSettings
{
    bool v2 = true;
    double amount = 0.5;        // V1: "superFocusStrength" 0, 0.5, 1
    double downscaling = 1.0;   // the first phase runs at this scale
    double detail = 0.5;        // V2: synthesised detail
    double opacity = 1.0;       // V2: blend of the result over its input
    qint64 seed = 0;
};
FocusSettings focusSettings(const QString &model, const QVariantMap &params);

// The width (Gaussian sigma, pixels) of the blur of an image, from the ratio
// of its edges' gradients before and after a known extra blur; 1 when the
// image has no edge to measure. Float RGB in 0..1.
double estimateBlurSigma(const cv::Mat &rgb);

// V2's detail: noise from the seeded generator (one block per 64 x 64 block
// of the whole image, placed by `origin`), added to the luma where the image
// has edges. Made in strips of `stripRows` rows on the worker pool, with a
// look at the cancel flag before each; the pixels do not depend on the
// strips.
// dst gets src with the detail; with an opacity below 1 it is blended over
// what dst holds (dst's own rows are read before they are written), else
// dst is made anew. src and dst are not one buffer.
void synthesiseDetail(const cv::Mat &src, cv::Mat &dst, cv::Point origin, const FocusSettings &settings,
                      const ProcessContext &ctx, int stripRows = 64);

// Refocuses a float RGB image in place; `origin` is the place of img(0,0)
// in the whole image at this scale (the synthesised detail is tied to it, so
// a region and the whole image agree), `sigma` the blur at this scale.
// `scratch` is a working buffer the caller keeps (img and scratch swap), so
// that a cancel does not free a picture's worth of memory on its way out.
// Progress runs from 0 to 1 in each phase: with "downscaling" below 1 the
// full-size phase starts again from 0.
void refocus(cv::Mat &img, cv::Mat &scratch, cv::Point origin, double sigma, const FocusSettings &settings,
             const ProcessContext &ctx);

} // namespace pixwork
