#pragma once

// Kernels the engine's operations share beyond those Ops.h publishes: tile
// geometry, opponent colour planes, half-resolution grids, the guided
// filter, fused sharpening and Richardson-Lucy deconvolution. Float images
// unless said otherwise.

#include "Ops.h"

namespace pixwork::kernels {

// True where the vector kernels may run: x86-64 with AVX2 and FMA, unless
// switched off (tests compare them with the portable paths).
bool useVectorKernels();

// Origin aligned to even pixels so that half-resolution work inside a tile
// lands on the same grid in every tile.
cv::Rect evenExpanded(const cv::Rect &core, int margin, cv::Size bounds);

TileOp makeOp(int margin, std::function<void(const cv::Mat &, cv::Mat &, cv::Point)> fn);

void gaussian(const cv::Mat &src, cv::Mat &dst, double sigma);
void boxMean(const cv::Mat &src, cv::Mat &dst, int r);

// Guided filter of p with guide I (both single channel float). q may be p or I.
// With a context, the cancel flag is looked at between its passes (a wide
// strip takes a while for each on a loaded machine).
void guidedJoint(const cv::Mat &I, const cv::Mat &p, cv::Mat &q, int r, double eps,
                 const ProcessContext *ctx = nullptr);

// Luma and the blue and red differences, and back.
void splitOpponent(const cv::Mat &rgb, cv::Mat &y, cv::Mat &cb, cv::Mat &cr);
void mergeOpponent(const cv::Mat &y, const cv::Mat &cb, const cv::Mat &cr, cv::Mat &rgb);

// dst += k * (a - b), single channel float; dst may be a.
void addScaledDifference(cv::Mat &dst, const cv::Mat &a, const cv::Mat &b, double k);

// Half resolution on the 2x2 grid of the tile, for odd sizes too (the last
// row or column is repeated), so every tile of an image shares one grid.
void halfSize(const cv::Mat &src, cv::Mat &dst);

// Back to full resolution from a grid made by halfSize: exactly twice the
// size, cut to `size`.
void upTo(const cv::Mat &src, cv::Mat &dst, cv::Size size);

// out = blend of `under` toward (base + amount * (Y - blur(Y))), Y the luma
// of base, by opacity: unsharpLuma and blendInto in one pass over the tile.
void sharpenLumaOver(const cv::Mat &base, const cv::Mat &under, double sigma, double amount, double opacity,
                     cv::Mat &out);

// cv::resize(src, dst, size, 0, 0, INTER_AREA), the same pixels, made in
// strips of rows on the worker pool: the cancel flag is looked at between
// destination rows (progress as forEachStrip reports it).
void areaResize(const cv::Mat &src, cv::Mat &dst, cv::Size size, const ProcessContext &ctx);

// cv::resize(src, dst, size, 0, 0, INTER_LANCZOS4), the same pixels, made as
// its two passes, each in strips on the worker pool with a look at the
// cancel flag before each; `across` holds the first pass (the caller may
// keep it, or lend the memory of a buffer of at least its size). src is read
// in the first pass only: dst may have src's memory.
void lanczosResize(const cv::Mat &src, cv::Mat &dst, cv::Size size, cv::Mat &across, const ProcessContext &ctx);

// cv::fastNlMeansDenoisingColored(src8, dst8, h, h, 5, 15), the same pixels,
// made in strips of rows that carry the rows the filter reads around them,
// with a look at the cancel flag before each strip (a large face takes long).
void denoiseFaceInStrips(const cv::Mat &src8, cv::Mat &dst8, float h, const ProcessContext &ctx);

// cv::filter2D(src, dst, CV_32F, kernel) with the kernel's centre as anchor
// and mirrored borders (BORDER_REFLECT), single channel float, summed over
// the kernel's non-zero taps only: fast for a line, slow for a dense kernel.
// Rows are made in strips, with a look at the cancel flag before each; a
// pixel's value does not depend on the strips.
void correlateInStrips(const cv::Mat &src, cv::Mat &dst, const cv::Mat &kernel, const ProcessContext *ctx);

// cv::sepFilter2D(src, dst, CV_32F, kx, ky) with the kernels' centres as
// anchor and mirrored borders (BORDER_REFLECT), single channel float: down
// the columns by ky, then along the rows by kx (as a dense kernel ky * kx',
// to float rounding). Rows are made in strips, with a look at the cancel
// flag before each; a pixel's value does not depend on the strips, nor on
// the vector kernels being on.
void correlateSeparableInStrips(const cv::Mat &src, cv::Mat &dst, const cv::Mat &kx, const cv::Mat &ky,
                                const ProcessContext *ctx);

// Richardson-Lucy on one plane whose blur is `kernel` (1-D, symmetric) down
// the columns and along the rows, a Gaussian's for one; the estimate starts
// from the observation. The cancel flag is looked at between strips of
// every blur.
void richardsonLucySeparable(const cv::Mat &observed, cv::Mat &estimate, const cv::Mat &kernel, int iterations,
                             double damping, const ProcessContext *ctx);

// Richardson-Lucy on the luma with a Gaussian blur of `sigma` as the PSF;
// the result moves the luma by `amount` toward the estimate.
void rlGaussianLuma(cv::Mat &rgb, double sigma, int iterations, double damping, double amount,
                    const ProcessContext *ctx);

// One axis of a Lanczos-4 upscale by two and an area reduction by two, as
// one 9-tap filter at the original size; and the 11-tap one with a Gaussian
// of `sigma` (in the pixels of twice the size) in between.
cv::Mat lanczosRoundTripKernel();
cv::Mat roundTripKernel(double sigma);

} // namespace pixwork::kernels
