// Text recovery: crisp strokes by supersampled sharpening or deconvolution.

#include "engine/Kernels.h"

#include "CategoryFacts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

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

} // namespace

namespace kernels {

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

} // namespace kernels

namespace {

// Text Refine in one pass down the tile. Each row of the input goes through
// the round trip (9 taps) and the blur (11 taps) across, then down, the
// guided smoothing's two box passes (13 rows each) follow a few rows behind,
// and the change of the luma is added to the output row once its smoothing
// is known. Only the rows a filter still reads are kept, in rings of
// kRing rows: the tile's own size is never held more than once (the output).

constexpr int kRing = 16;
constexpr int kRoundTaps = 9, kBlurTaps = 11, kBoxRadius = 6, kBoxTaps = 2 * kBoxRadius + 1;
// How many rows each stage runs behind the one reading the input (the
// stage down the rows, which works two rows at a time, one more than its
// filters reach).
constexpr int kAcrossDelay = 0, kDownDelay = kBlurTaps / 2 + 1, kMeanDelay = kDownDelay + kBoxRadius,
              kBaseDelay = kMeanDelay + kBoxRadius;
// The furthest any filter reads beyond a row (the box's sums down the rows
// drop the row before their window), and how often those sums start anew.
constexpr int kRowReach = kBoxRadius + 1, kRestart = 16;
// How many rows ahead of the one being read the input is fetched.
constexpr int kPrefetchAhead = 2;
// How far from a pixel the filters read in all: the two box passes and the
// blur, rounded up to even (the engine trims tiles by even margins).
constexpr int kReach = 2 * kBoxRadius + kBlurTaps / 2, kMargin = (kReach + 1) & ~1;

struct RefineFilters
{
    float roundTrip[kRoundTaps];
    float blurTrip[kBlurTaps];
    float amount;
    float detail;
    float eps;
};

// dst[x] = sum over t of k[t] * src[x + t * step], for x in [0, n).
template<int N>
[[gnu::always_inline]] inline void correlate(const float *__restrict src, int step, const float *taps,
                                             float *__restrict dst, int n)
{
    float k[N];
    for (int t = 0; t < N; ++t)
        k[t] = taps[t];
    for (int x = 0; x < n; ++x) {
        float s = k[0] * src[x];
        for (int t = 1; t < N; ++t)
            s += k[t] * src[x + t * step];
        dst[x] = s;
    }
}

// dst[x] = sum over t of k[t] * rows[t][x].
template<int N>
[[gnu::always_inline]] inline void combineRows(const float *const *rowsIn, const float *taps, float *__restrict dst,
                                               int n)
{
    const float *r[N];
    float k[N];
    for (int t = 0; t < N; ++t) {
        r[t] = rowsIn[t];
        k[t] = taps[t];
    }
    for (int x = 0; x < n; ++x) {
        float s = k[0] * r[0][x];
        for (int t = 1; t < N; ++t)
            s += k[t] * r[t][x];
        dst[x] = s;
    }
}

// combineRows for two rows at once: dst0 from rows[0..N), dst1 from
// rows[1..N], each with the same operations in the same order as alone.
template<int N>
[[gnu::always_inline]] inline void combineRowPair(const float *const *rowsIn, const float *taps, float *__restrict dst0,
                                                  float *__restrict dst1, int n)
{
    const float *r[N + 1];
    float k[N];
    for (int t = 0; t <= N; ++t)
        r[t] = rowsIn[t];
    for (int t = 0; t < N; ++t)
        k[t] = taps[t];
    for (int x = 0; x < n; ++x) {
        float s0 = k[0] * r[0][x], s1 = k[0] * r[1][x];
        for (int t = 1; t < N; ++t) {
            s0 += k[t] * r[t][x];
            s1 += k[t] * r[t + 1][x];
        }
        dst0[x] = s0;
        dst1[x] = s1;
    }
}

// dst[x] = sum of rows[0..N)[x].
template<int N>
[[gnu::always_inline]] inline void sumRows(const float *const *rowsIn, float *__restrict dst, int n)
{
    const float *r[N];
    for (int t = 0; t < N; ++t)
        r[t] = rowsIn[t];
    for (int x = 0; x < n; ++x) {
        float s = r[0][x];
        for (int t = 1; t < N; ++t)
            s += r[t][x];
        dst[x] = s;
    }
}

// dst[x] = src[x] + ... + src[x + 12], from sums of pairs and of fours
// (`two` and `four` hold n + 10 and n + 8 values).
[[gnu::always_inline]] inline void sumAcross13(const float *__restrict src, float *__restrict two,
                                               float *__restrict four, float *__restrict dst, int n)
{
    for (int x = 0; x < n + 10; ++x)
        two[x] = src[x] + src[x + 1];
    for (int x = 0; x < n + 8; ++x)
        four[x] = two[x] + two[x + 2];
    for (int x = 0; x < n; ++x)
        dst[x] = four[x] + four[x + 4] + four[x + 8] + src[x + 12];
}

// The sum of a window of rows moved down by one: `in` comes in, `out` goes.
[[gnu::always_inline]] inline void slideRows(float *__restrict sum, const float *__restrict in,
                                             const float *__restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        sum[x] = sum[x] + in[x] - out[x];
}

// The sum over the 13 x 13 box around each pixel of row i of a ring of
// rows (`slotOf` gives the ring slot of every row, mirrored ones included):
// down the rows into `down` (summed anew every kRestart rows, otherwise
// moved on by the row that enters and the one that leaves), then, with the
// row's ends mirrored (`mirror`), across.
[[gnu::always_inline]] inline void boxSum(const float *plane, int i, int w, const int *slotOf, const int *mirror,
                                          float *down, float *two, float *four, float *sum)
{
    float *inner = down + kBoxRadius;
    if (i % kRestart == 0) {
        const float *rows[kBoxTaps];
        for (int k = 0; k < kBoxTaps; ++k)
            rows[k] = plane + size_t(slotOf[i + k - kBoxRadius]) * w;
        sumRows<kBoxTaps>(rows, inner, w);
    } else {
        slideRows(inner, plane + size_t(slotOf[i + kBoxRadius]) * w, plane + size_t(slotOf[i - kBoxRadius - 1]) * w, w);
    }
    for (int k = 0; k < kBoxRadius; ++k) {
        down[k] = inner[mirror[k]];
        inner[w + k] = inner[mirror[kBoxRadius + k]];
    }
    sumAcross13(down, two, four, sum, w);
}

// The luma of RGB pixels.
[[gnu::always_inline]] inline void lumaRow(const float *__restrict rgb, float *__restrict y, int n)
{
    for (int x = 0; x < n; ++x)
        y[x] = 0.299f * rgb[3 * x] + 0.587f * rgb[3 * x + 1] + 0.114f * rgb[3 * x + 2];
}

// `kept`, the luma of the round trip, and `sharp` with its square: the luma
// after the unsharp mask.
[[gnu::always_inline]] inline void unsharpRow(const float *__restrict rgb, const float *__restrict blur, float amount,
                                              float *__restrict kept, float *__restrict sharp,
                                              float *__restrict sharpSq, int n)
{
    for (int x = 0; x < n; ++x) {
        const float k = 0.299f * rgb[3 * x] + 0.587f * rgb[3 * x + 1] + 0.114f * rgb[3 * x + 2];
        const float y = k + amount * (k - blur[x]);
        kept[x] = k;
        sharp[x] = y;
        sharpSq[x] = y * y;
    }
}

// The guided smoothing's coefficients a and b from the sums of y and y^2
// over the box (`inv` its area's inverse).
[[gnu::always_inline]] inline void coefficientsRow(const float *__restrict sum, const float *__restrict sumSq, float inv,
                                                   float e, float *__restrict a, float *__restrict b, int n)
{
    for (int x = 0; x < n; ++x) {
        const float mean = sum[x] * inv, meanSq = sumSq[x] * inv;
        const float var = meanSq - mean * mean;
        const float ax = var / (var + e);
        a[x] = ax;
        b[x] = mean - ax * mean;
    }
}

// y2 - y from the sums of the coefficients over the box, added to every
// channel of the output row.
[[gnu::always_inline]] inline void addDetailRow(const float *__restrict sumA, const float *__restrict sumB, float inv,
                                                const float *__restrict sharp, const float *__restrict kept,
                                                float detail, float *__restrict rgb, int n)
{
    for (int x = 0; x < n; ++x) {
        const float base = sumA[x] * inv * sharp[x] + sumB[x] * inv;
        const float d = sharp[x] + detail * (sharp[x] - base) - kept[x];
        rgb[3 * x] += d;
        rgb[3 * x + 1] += d;
        rgb[3 * x + 2] += d;
    }
}

// The rows of one thread's tiles: rings of the rows the next stage reads,
// and a few rows of scratch.
struct RefineRows
{
    std::vector<float> store;
    std::vector<int> reflectBlur, reflectBox, reflectRows, replicateRows;

    float *take(size_t &at, size_t n)
    {
        float *p = store.data() + at;
        at += n;
        return p;
    }
};

// Text Refine of one tile (8-bit or float RGB) into out (float RGB, the
// tile's size); the cancel flag is looked at every 64 rows.
template<typename T>
[[gnu::always_inline]] inline void refineTile(const cv::Mat &in, cv::Mat &out, const RefineFilters &f,
                                              const ProcessContext *ctx)
{
    constexpr int roundHalf = kRoundTaps / 2, blurHalf = kBlurTaps / 2;
    const int w = in.cols, h = in.rows, w3 = 3 * w;
    out.create(in.size(), CV_32FC3);
    if (w <= 0 || h <= 0)
        return;
    thread_local RefineRows rows;
    const size_t ring = size_t(kRing) * w;
    const size_t padded = size_t(w + 2 * kBoxRadius);
    rows.store.resize(size_t(3 * (w + 2 * roundHalf)) + size_t(w + 2 * blurHalf) + 9 * ring + 6 * padded
                      + 4 * size_t(w));
    size_t at = 0;
    float *rgbPad = rows.take(at, size_t(3 * (w + 2 * roundHalf)));
    float *lumaPad = rows.take(at, size_t(w + 2 * blurHalf));
    float *across = rows.take(at, 3 * ring);
    float *blurAcross = rows.take(at, ring);
    float *kept = rows.take(at, ring), *sharp = rows.take(at, ring), *sharpSq = rows.take(at, ring);
    float *coefA = rows.take(at, ring), *coefB = rows.take(at, ring);
    // The sums down the box's rows of each of the four planes, padded for
    // the sums across, and two rows of partial sums across.
    float *downSharp = rows.take(at, padded), *downSharpSq = rows.take(at, padded);
    float *downA = rows.take(at, padded), *downB = rows.take(at, padded);
    float *two = rows.take(at, padded), *four = rows.take(at, padded);
    float *blurRow = rows.take(at, size_t(2 * w)), *sumA = rows.take(at, size_t(w)), *sumB = rows.take(at, size_t(w));

    // Mirrored columns (the border the blur and the box filters read) as
    // indices into the row they pad.
    const auto reflectColumns = [w](std::vector<int> &map, int half) {
        map.resize(size_t(2 * half));
        for (int k = 0; k < half; ++k) {
            map[size_t(k)] = cv::borderInterpolate(k - half, w, cv::BORDER_REFLECT);
            map[size_t(half + k)] = cv::borderInterpolate(w + k, w, cv::BORDER_REFLECT);
        }
    };
    reflectColumns(rows.reflectBlur, blurHalf);
    reflectColumns(rows.reflectBox, kBoxRadius);
    const auto padMirrored = [w](float *padded, int half, const std::vector<int> &map) {
        float *row = padded + half;
        for (int k = 0; k < half; ++k) {
            padded[k] = row[map[size_t(k)]];
            row[w + k] = row[map[size_t(half + k)]];
        }
    };
    // The ring slot of every row a filter reads, the mirrored and repeated
    // ones beyond the tile's edges included.
    rows.reflectRows.resize(size_t(h + 2 * kRowReach));
    rows.replicateRows.resize(size_t(h + 2 * kRowReach));
    for (int r = -kRowReach; r < h + kRowReach; ++r) {
        rows.reflectRows[size_t(r + kRowReach)] = cv::borderInterpolate(r, h, cv::BORDER_REFLECT) % kRing;
        rows.replicateRows[size_t(r + kRowReach)] = std::clamp(r, 0, h - 1) % kRing;
    }
    const int *reflectSlot = rows.reflectRows.data() + kRowReach, *replicateSlot = rows.replicateRows.data() + kRowReach;
    const auto reflectRow = [reflectSlot](int r) { return reflectSlot[r]; };
    const auto replicateRow = [replicateSlot](int r) { return replicateSlot[r]; };
    const float inv = 1.0f / float(kBoxTaps * kBoxTaps), e = f.eps;
    const float *ringRows[kBoxTaps];

    for (int t = 0; t < h + kBaseDelay; ++t) {
        if (ctx && (t & 63) == 63)
            ctx->checkCancel();
        // Across: the round trip of the colour (the edge pixel repeated) and
        // the blur of the luma (mirrored at the edge).
        if (const int r = t - kAcrossDelay; r < h) {
            const T *src = in.ptr<T>(r);
            // The tile's rows lie far apart in the image: ask for a later
            // one now, which the processor would not guess.
            if (r + kPrefetchAhead < h) {
                const char *next = reinterpret_cast<const char *>(in.ptr<T>(r + kPrefetchAhead));
                for (size_t b = 0; b < size_t(w3) * sizeof(T); b += 64)
                    __builtin_prefetch(next + b);
            }
            float *row = rgbPad + 3 * roundHalf;
            if constexpr (std::is_same_v<T, uchar>) {
                const float scale = float(1.0 / 255.0);
                for (int j = 0; j < w3; ++j)
                    row[j] = float(src[j]) * scale;
            } else {
                std::copy(src, src + w3, row);
            }
            for (int k = 1; k <= roundHalf; ++k)
                for (int c = 0; c < 3; ++c) {
                    row[-3 * k + c] = row[c];
                    row[w3 + 3 * (k - 1) + c] = row[w3 - 3 + c];
                }
            lumaRow(row, lumaPad + blurHalf, w);
            padMirrored(lumaPad, blurHalf, rows.reflectBlur);
            correlate<kRoundTaps>(rgbPad, 3, f.roundTrip, across + size_t(r % kRing) * w3, w3);
            correlate<kBlurTaps>(lumaPad, 1, f.blurTrip, blurAcross + size_t(r % kRing) * w, w);
        }
        // Down: the colour's round trip is the output so far; its luma is
        // `kept`, and `sharp` the luma after the unsharp mask. Two rows at a
        // time, which share all but one of the rows they read.
        if (const int i = t - kDownDelay; i >= 0 && i < h && i % 2 == 0) {
            const int n = i + 1 < h ? 2 : 1;
            float *po = out.ptr<float>(i);
            for (int k = 0; k <= kRoundTaps; ++k)
                ringRows[k] = across + size_t(replicateRow(i + k - roundHalf)) * w3;
            if (n == 2)
                combineRowPair<kRoundTaps>(ringRows, f.roundTrip, po, out.ptr<float>(i + 1), w3);
            else
                combineRows<kRoundTaps>(ringRows, f.roundTrip, po, w3);
            for (int k = 0; k <= kBlurTaps; ++k)
                ringRows[k] = blurAcross + size_t(reflectRow(i + k - blurHalf)) * w;
            if (n == 2)
                combineRowPair<kBlurTaps>(ringRows, f.blurTrip, blurRow, blurRow + w, w);
            else
                combineRows<kBlurTaps>(ringRows, f.blurTrip, blurRow, w);
            for (int k = 0; k < n; ++k) {
                const size_t slot = size_t((i + k) % kRing) * w;
                unsharpRow(out.ptr<float>(i + k), blurRow + size_t(k) * w, f.amount, kept + slot, sharp + slot,
                           sharpSq + slot, w);
            }
        }
        // The guided smoothing's coefficients from the mean and the mean
        // square of `sharp` over 13 x 13 pixels.
        if (const int i = t - kMeanDelay; i >= 0 && i < h) {
            boxSum(sharp, i, w, reflectSlot, rows.reflectBox.data(), downSharp, two, four, sumA);
            boxSum(sharpSq, i, w, reflectSlot, rows.reflectBox.data(), downSharpSq, two, four, sumB);
            const size_t slot = size_t(i % kRing) * w;
            coefficientsRow(sumA, sumB, inv, e, coefA + slot, coefB + slot, w);
        }
        // The smoothing itself from the coefficients' means, and the change
        // of the luma (y2 - y) added to every channel.
        if (const int i = t - kBaseDelay; i >= 0) {
            boxSum(coefA, i, w, reflectSlot, rows.reflectBox.data(), downA, two, four, sumA);
            boxSum(coefB, i, w, reflectSlot, rows.reflectBox.data(), downB, two, four, sumB);
            const size_t slot = size_t(i % kRing) * w;
            addDetailRow(sumA, sumB, inv, sharp + slot, kept + slot, f.detail, out.ptr<float>(i), w);
        }
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"), optimize("fp-contract=fast"))) void refineAvx2(const cv::Mat &in, cv::Mat &out, const RefineFilters &f,
                                                const ProcessContext *ctx)
{
    if (in.depth() == CV_8U)
        refineTile<uchar>(in, out, f, ctx);
    else
        refineTile<float>(in, out, f, ctx);
}
#endif

void refinePortable(const cv::Mat &in, cv::Mat &out, const RefineFilters &f, const ProcessContext *ctx)
{
    if (in.depth() == CV_8U)
        refineTile<uchar>(in, out, f, ctx);
    else
        refineTile<float>(in, out, f, ctx);
}

void refine(const cv::Mat &in, cv::Mat &out, const RefineFilters &f, const ProcessContext *ctx)
{
#if defined(__x86_64__)
    if (useVectorKernels()) {
        refineAvx2(in, out, f, ctx);
        return;
    }
#endif
    refinePortable(in, out, f, ctx);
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
        RefineFilters f;
        std::copy_n(roundTrip.ptr<float>(), kRoundTaps, f.roundTrip);
        std::copy_n(blurTrip.ptr<float>(), kBlurTaps, f.blurTrip);
        // y1 = y + amount * (y - blur(y)), then y2 = y1 + 0.6 s (y1 - guided(y1)).
        f.amount = float(1.0 + 2.0 * s);
        f.detail = float(0.6 * s);
        f.eps = float(0.05 * 0.05);
        TileOp op = makeOp(kMargin, [f, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) { refine(in, out, f, ctxp); });
        op.fnU8 = [f, ctxp = &ctx](const cv::Mat &in8, cv::Mat &out, cv::Point) { refine(in8, out, f, ctxp); };
        return op;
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
