#pragma once

// Upscaling and downscaling for the "Enhance" category (and Brisa): a
// separable windowed-sinc resampler that works in output strips, so a large
// output is produced straight into its final pixel format without a
// full-size floating-point copy.

#include "Ops.h"

namespace pixwork {

struct EnhanceRecipe
{
    int lobes = 3;             // 2: cubic-like, 3/4: Lanczos
    double usmSigma = 1.0;     // unsharp mask in output pixels
    double usmAmount = 0.5;
    double wideSigma = 0.0;    // optional second, wider band
    double wideAmount = 0.0;
    double localContrast = 0.0;
    int backProjection = 0;    // iterations pulling the result back onto the source
    double backProjectionGain = 1.0;
};

// The recipe of an upscale model for its parameters.
EnhanceRecipe enhanceRecipe(const QString &model, const QVariantMap &params);

// Float pre-pass before resampling (minor denoise, compression fix, flat
// colour smoothing, Brisa's automatic denoise). Returns false when the
// model and parameters ask for none (dst untouched).
[[nodiscard]] bool enhancePrepass(const cv::Mat &src, cv::Mat &dst, const QString &model, const QVariantMap &params,
                                  const ImageStats &stats, const ProcessContext &ctx);

bool enhancePrepassNeeded(const QString &model, const QVariantMap &params, const ImageStats &stats);

// Resamples src(srcRect) (3 channels, 8U/16U/32F; values of integer types
// are normalised) to outSize, post-processes with the recipe and writes dst
// (3 channels of outDepth, allocated here when its size or type differs).
// Pixels of src outside srcRect serve as real neighbours at the edges.
void resampleEnhance(const cv::Mat &src, const cv::Rect &srcRect, cv::Size outSize, const EnhanceRecipe &recipe,
                     int outDepth, cv::Mat &dst, const ProcessContext &ctx);

// Iterative back-projection: corrects `scaled` (float, the upscale of
// source(srcRect)) until its area-downscale matches the source. The
// source-sized error image is made in `scratch`, a buffer of the caller's
// (its corner when it is float RGB and large enough; otherwise it is made
// anew there), so that a cancel does not wait for that buffer to be freed.
void backProject(const cv::Mat &source, const cv::Rect &srcRect, cv::Mat &scaled, const EnhanceRecipe &recipe,
                 cv::Mat &scratch, const ProcessContext &ctx);

// The recipe's detail pass (unsharp bands, local contrast) as a tile operation.
TileOp enhancePostOp(const EnhanceRecipe &recipe);

} // namespace pixwork
