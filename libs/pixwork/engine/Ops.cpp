/*
 * Builds the engine's image operations on RGB float images in 0..1 and runs them in parallel. Each
 * operation function reads its parameters and any whole-image statistics once, then returns a
 * TileOp: a margin and a function that filters one tile. applyOp cuts the image into tiles, hands
 * each to that function with its margin around it, clamps the result and keeps the tile's core.
 * Values that must agree between tiles, such as gains, curves and blur kernels, are therefore
 * fixed before the first tile runs. Face recovery works outside this scheme, on one box per chosen
 * face. Working buffers are thread-local, and several filters have an AVX2 form beside a portable
 * one.
 */
#include "Ops.h"

#include <QStringList>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

// Qt's "emit" keyword would clash with a function of the same name in TBB.
#pragma push_macro("emit")
#undef emit
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#pragma pop_macro("emit")

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace pixwork {

namespace {

// Edge of a tile's core in pixels. It is even, so each core starts on even coordinates, which the
// half-resolution grid of the denoiser relies on.
constexpr int kTile = 512;

#if defined(__x86_64__)
// Run-time switch behind setVectorKernelsEnabled(). Relaxed loads are enough because no other data
// is published through it.
std::atomic<bool> vectorKernels {true};

// The vector kernels below use AVX2 and FMA.
bool hasAvx2()
{
    // The processor is asked once, on the first call; the switch is loaded on every call, so
    // changing it takes effect at the next question.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2 && vectorKernels.load(std::memory_order_relaxed);
}

// exp(x) for x <= 0, 8 at a time, relative error about 1e-7 (Cephes expf);
// 0 below the smallest normal float.
__attribute__((target("avx2,fma"))) inline __m256 expAvx2(__m256 x)
{
    // The mask has to be taken before the clamp below, which would hide which lanes were too
    // small. The last line uses it to set those lanes to 0.
    const __m256 tooSmall = _mm256_cmp_ps(x, _mm256_set1_ps(-87.0f), _CMP_LT_OQ);
    // The clamp keeps n at -126 or above: -87 * 1.4427 + 0.5 is about -125.01, whose floor is
    // -126. That is the lowest exponent a normal float can hold.
    x = _mm256_max_ps(x, _mm256_set1_ps(-87.0f));
    // Writes exp(x) as 2^n * exp(r), with n the whole number nearest x / ln 2. For x = -1:
    // floor(-1.443 + 0.5) = -1, so r = -1 + 0.693 = -0.307, and exp(-0.307) * 2^-1 = 0.368.
    const __m256 n = _mm256_floor_ps(_mm256_fmadd_ps(x, _mm256_set1_ps(1.44269504088896341f), _mm256_set1_ps(0.5f)));
    // ln 2 is subtracted in two parts. The first has few mantissa bits, so n times it is exact;
    // the second puts back the small rest (0.693359375 - 0.000212194 = 0.693147). A single
    // constant would lose digits of r when n is large.
    x = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    x = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), x);
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(5.0000001201e-1f));
    // The last two terms of the series, x and 1, are added here, after the polynomial has been
    // multiplied by x squared.
    p = _mm256_add_ps(_mm256_fmadd_ps(_mm256_mul_ps(p, x), x, x), _mm256_set1_ps(1.0f));
    // Forms 2^n by placing n + 127 in the exponent bits of a float. With n = -126 the field is 1,
    // still a normal number.
    const __m256i e = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_andnot_ps(tooSmall, _mm256_mul_ps(p, _mm256_castsi256_ps(e)));
}

// One row of sharpenLumaOver for the pixels that fill whole vectors; returns
// the first pixel left to the scalar loop. The same float operations in the
// same order as the scalar loop.
__attribute__((target("avx2"))) int sharpenRowAvx2(const float *pb, const float *pu, const float *py, const float *pk,
                                                   float *po, int cols, float a, float t, float u, bool full)
{
    // Eight luma differences serve 24 interleaved floats, three vectors of eight. Each index list
    // repeats a pixel's difference for its three channels, so the third pixel (index 2) is split
    // between the first and second vector.
    const __m256i spread[3] = {_mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2), _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                               _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)};
    const __m256 va = _mm256_set1_ps(a), vt = _mm256_set1_ps(t), vu = _mm256_set1_ps(u);
    int c = 0;
    // Runs while eight whole pixels remain. With 20 columns it handles 0..15 and returns 16, where
    // the caller's scalar loop goes on.
    for (; c + 8 <= cols; c += 8) {
        const __m256 d = _mm256_mul_ps(va, _mm256_sub_ps(_mm256_loadu_ps(py + c), _mm256_loadu_ps(pk + c)));
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * c + 8 * k;
            const __m256 v = _mm256_add_ps(_mm256_loadu_ps(pb + i), _mm256_permutevar8x32_ps(d, spread[k]));
            // Multiply and add stay separate, as in the scalar loop: a fused step rounds once
            // instead of twice and could change the last bit. At full opacity pu is not read.
            _mm256_storeu_ps(po + i, full ? v : _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(pu + i), vu),
                                                               _mm256_mul_ps(v, vt)));
        }
    }
    return c;
}
#endif

// True where the vector kernels may run: x86-64 with AVX2 and FMA, unless
// switched off (tests compare them with the portable paths).
bool useVectorKernels()
{
#if defined(__x86_64__)
    return hasAvx2();
#else
    return false;
#endif
}

// Origin aligned to even pixels so that half-resolution work inside a tile
// lands on the same grid in every tile.
cv::Rect evenExpanded(const cv::Rect &core, int margin, cv::Size bounds)
{
    // The origin is rounded down after clipping and the size grows by the same amount, so the
    // right and bottom edges stay put. An x of 489 becomes 488 with one more column. Zero is even,
    // so the result never leaves the image. An odd right or bottom edge is left to halfSize.
    cv::Rect r = expanded(core, margin, bounds);
    const int x = r.x & ~1, y = r.y & ~1;
    r.width += r.x - x;
    r.height += r.y - y;
    r.x = x;
    r.y = y;
    return r;
}

void gaussian(const cv::Mat &src, cv::Mat &dst, double sigma)
{
    // The empty size lets OpenCV derive the kernel from sigma; for float images it reaches about 4
    // sigma to each side (5 pixels for sigma 1.2). Tile margins have to cover that reach. sigma
    // must be above 0.
    cv::GaussianBlur(src, dst, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
}

void boxMean(const cv::Mat &src, cv::Mat &dst, int r)
{
    // Normalised mean over a square of 2r + 1 pixels, so r = 1 averages 9 values. The box filter
    // uses running sums, which keeps its cost nearly independent of r.
    cv::boxFilter(src, dst, CV_32F, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), true, cv::BORDER_REFLECT);
}

// Guided filter of p with guide I (both single channel float). q may be p or I.
void guidedJoint(const cv::Mat &I, const cv::Mat &p, cv::Mat &q, int r, double eps)
{
    thread_local TileBuffer buffers[5];
    cv::Mat &mI = buffers[0].get(I.size(), CV_32F), &mp = buffers[1].get(I.size(), CV_32F);
    cv::Mat &mIp = buffers[2].get(I.size(), CV_32F), &mII = buffers[3].get(I.size(), CV_32F);
    cv::Mat &prod = buffers[4].get(I.size(), CV_32F);
    boxMean(I, mI, r);
    boxMean(p, mp, r);
    cv::multiply(I, p, prod);
    boxMean(prod, mIp, r);
    cv::multiply(I, I, prod);
    boxMean(prod, mII, r);
    // Coefficients a (into mIp) and b (into mII) in one pass.
    const float e = float(eps);
    for (int y = 0; y < I.rows; ++y) {
        const float *pI = mI.ptr<float>(y), *pp = mp.ptr<float>(y);
        float *pa = mIp.ptr<float>(y), *pb = mII.ptr<float>(y);
        for (int x = 0; x < I.cols; ++x) {
            // Both inputs of the pixel are read before the same places receive a and b, so the
            // order of these lines matters.
            const float cov = pa[x] - pI[x] * pp[x];
            const float var = pb[x] - pI[x] * pI[x];
            const float a = cov / (var + e);
            pa[x] = a;
            pb[x] = pp[x] - a * pI[x];
        }
    }
    // The means are no longer needed, so mI and mp take the averaged coefficients. This second
    // averaging brings the filter's reach to 2r pixels.
    boxMean(mIp, mI, r);
    boxMean(mII, mp, r);
    q.create(I.size(), CV_32F);
    for (int y = 0; y < I.rows; ++y) {
        const float *pa = mI.ptr<float>(y), *pb = mp.ptr<float>(y), *pI = I.ptr<float>(y);
        float *pq = q.ptr<float>(y);
        for (int x = 0; x < I.cols; ++x)
            pq[x] = pa[x] * pI[x] + pb[x];
    }
}

void splitOpponent(const cv::Mat &rgb, cv::Mat &y, cv::Mat &cb, cv::Mat &cr)
{
    // The colour planes are plain differences from luma, blue - Y and red - Y, so any grey pixel
    // gives 0 in both. They can be negative. Green is not stored: mergeOpponent gets it back from
    // the luma equation.
    y.create(rgb.size(), CV_32F);
    cb.create(rgb.size(), CV_32F);
    cr.create(rgb.size(), CV_32F);
    for (int r = 0; r < rgb.rows; ++r) {
        const float *p = rgb.ptr<float>(r);
        float *py = y.ptr<float>(r), *pb = cb.ptr<float>(r), *pr = cr.ptr<float>(r);
        for (int c = 0; c < rgb.cols; ++c, p += 3) {
            const float l = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
            py[c] = l;
            pb[c] = p[2] - l;
            pr[c] = p[0] - l;
        }
    }
}

void mergeOpponent(const cv::Mat &y, const cv::Mat &cb, const cv::Mat &cr, cv::Mat &rgb)
{
    rgb.create(y.size(), CV_32FC3);
    for (int r = 0; r < y.rows; ++r) {
        const float *py = y.ptr<float>(r), *pb = cb.ptr<float>(r), *pr = cr.ptr<float>(r);
        float *p = rgb.ptr<float>(r);
        for (int c = 0; c < y.cols; ++c, p += 3) {
            // Red and blue come straight from their differences and green is solved from the luma
            // weights. (0.8, 0.4, 0.2) has Y = 0.4968; coming back, (0.4968 - 0.2392 - 0.0228) /
            // 0.587 = 0.4. The weights must match splitOpponent.
            const float red = py[c] + pr[c], blue = py[c] + pb[c];
            p[0] = red;
            p[1] = (py[c] - 0.299f * red - 0.114f * blue) * (1.0f / 0.587f);
            p[2] = blue;
        }
    }
}

// dst += k * (a - b), single channel float; dst may be a.
void addScaledDifference(cv::Mat &dst, const cv::Mat &a, const cv::Mat &b, double k)
{
    // Each element is read before it is written, which is why dst may be a. In that case the call
    // is an unsharp mask: a + k * (a - b).
    const float kf = float(k);
    for (int y = 0; y < dst.rows; ++y) {
        const float *pa = a.ptr<float>(y), *pb = b.ptr<float>(y);
        float *pd = dst.ptr<float>(y);
        for (int x = 0; x < dst.cols; ++x)
            pd[x] += kf * (pa[x] - pb[x]);
    }
}

// Half resolution on the 2x2 grid of the tile, for odd sizes too (the last
// row or column is repeated), so every tile of an image shares one grid.
void halfSize(const cv::Mat &src, cv::Mat &dst)
{
    // The lowest bit of the combined sizes is set when either is odd. Even sizes need no padding:
    // area resizing averages each 2x2 block.
    if (((src.cols | src.rows) & 1) == 0) {
        cv::resize(src, dst, cv::Size(src.cols / 2, src.rows / 2), 0, 0, cv::INTER_AREA);
        return;
    }
    thread_local TileBuffer paddedBuffer;
    cv::Mat &padded = paddedBuffer.get(cv::Size(src.cols + (src.cols & 1), src.rows + (src.rows & 1)), src.type());
    // An odd side gains one repeated row or column, so 5 columns become 6 and then 3. The result
    // has (size + 1) / 2 entries, the half size the denoiser allocates its planes with.
    cv::copyMakeBorder(src, padded, 0, src.rows & 1, 0, src.cols & 1, cv::BORDER_REPLICATE);
    cv::resize(padded, dst, cv::Size(padded.cols / 2, padded.rows / 2), 0, 0, cv::INTER_AREA);
}

// Back to full resolution from a grid made by halfSize: exactly twice the
// size, cut to `size`.
void upTo(const cv::Mat &src, cv::Mat &dst, cv::Size size)
{
    // A side of 5 was halved to 3 and comes back as 6, cut to 5. Resizing 3 straight to 5 would
    // scale by 5/3 and move the samples off the grid. src must come from halfSize of an image of
    // `size`, otherwise the cut does not fit.
    const cv::Size twice(src.cols * 2, src.rows * 2);
    if (twice == size) {
        cv::resize(src, dst, size, 0, 0, cv::INTER_LINEAR);
        return;
    }
    thread_local TileBuffer upBuffer;
    cv::Mat &up = upBuffer.get(twice, src.type());
    cv::resize(src, up, twice, 0, 0, cv::INTER_LINEAR);
    up(cv::Rect(0, 0, size.width, size.height)).copyTo(dst);
}

TileOp makeOp(int margin, std::function<void(const cv::Mat &, cv::Mat &, cv::Point)> fn)
{
    // The margin is counted in full-resolution pixels on each side. Fields not set here keep
    // TileOp's own defaults; sharpenOp fills in fnU8 afterwards for one kind.
    TileOp op;
    op.margin = margin;
    op.fn = std::move(fn);
    return op;
}

cv::Mat to8u(const cv::Mat &rgb)
{
    cv::Mat out;
    // The conversion rounds and saturates, so values outside 0..1 end as 0 or 255 instead of
    // wrapping round.
    rgb.convertTo(out, CV_8UC3, 255.0);
    return out;
}

} // namespace

void setVectorKernelsEnabled(bool enabled)
{
#if defined(__x86_64__)
    // Enabling cannot force the vector code onto a processor without AVX2 and FMA, because
    // hasAvx2() combines both conditions. The bilateral filters ask once per call, sharpenLumaOver
    // once per row.
    vectorKernels = enabled;
#else
    Q_UNUSED(enabled)
#endif
}

// ---------------------------------------------------------------- tiling

namespace {

// Runs fn(0) ... fn(total - 1) on the pixel threads. The image library's own
// parallel loop is not used here: it runs a loop whole on the calling thread
// whenever any other thread of the process is inside one of its loops at
// that moment (an analysis or a reader beside the engine), which left whole
// requests on one core in a batch. Work stealing shares the cores between
// the engine and whatever else runs.
void runParallel(int total, const std::function<void(int)> &fn)
{
    // The calls run on several threads in no fixed order, so fn must cope with being called
    // concurrently. The loop returns when all of them have finished.
    const auto loop = [&] { tbb::parallel_for(0, total, [&](int i) { fn(i); }); };
    // The image library's thread setting also limits this loop. A separate arena is made only when
    // that limit is below what the current arena offers; otherwise the loop runs where it is.
    const int budget = cv::getNumThreads();
    if (budget > 0 && budget < tbb::this_task_arena::max_concurrency()) {
        tbb::task_arena arena(budget);
        arena.execute(loop);
    } else {
        loop();
    }
}

} // namespace

void forEachTile(cv::Size size, int tile, const ProcessContext &ctx,
                 const std::function<void(const cv::Rect &core)> &fn)
{
    // Cancellation is looked at in three places: before the work, at the start of each tile, and
    // after the loop. Tiles skipped by the middle check leave their part of the output unwritten,
    // so the closing check must come before the result is used.
    ctx.checkCancel();
    if (size.width <= 0 || size.height <= 0)
        return;
    // Rounds up so that a partial tile counts: a width of 1300 with 512-pixel tiles gives 1811 /
    // 512 = 3 columns, the last one 1300 - 1024 = 276 wide. tile must be above 0.
    const int nx = (size.width + tile - 1) / tile;
    const int ny = (size.height + tile - 1) / tile;
    const int total = nx * ny;
    // Tiles finish out of order on different threads, so progress counts finished tiles instead of
    // using the index. The callback can be entered by several threads at once.
    std::atomic<int> done {0};
    runParallel(total, [&](int i) {
        if (ctx.cancelled())
            return;
        // Tiles are numbered row by row: with nx = 3, tile 4 is column 1 of row 1.
        const int tx = i % nx, ty = i / nx;
        const cv::Rect core(tx * tile, ty * tile, std::min(tile, size.width - tx * tile),
                            std::min(tile, size.height - ty * tile));
        fn(core);
        ctx.progress(double(++done) / total);
    });
    ctx.checkCancel();
}

void forEachStrip(int height, int rows, const ProcessContext &ctx, const std::function<void(int, int)> &fn)
{
    ctx.checkCancel();
    if (height <= 0)
        return;
    // Strips are rounded up like tiles: 100 rows in strips of 32 make 4, the last covering 96 to
    // 100. fn receives the first row and the row after the last. rows must be above 0.
    const int total = (height + rows - 1) / rows;
    std::atomic<int> done {0};
    runParallel(total, [&](int i) {
        if (ctx.cancelled())
            return;
        fn(i * rows, std::min(height, (i + 1) * rows));
        ctx.progress(double(++done) / total);
    });
    ctx.checkCancel();
}

void applyOp(const cv::Mat &src, cv::Mat &dst, const TileOp &op, cv::Point origin, const ProcessContext &ctx)
{
    // dst must not share pixels with src. Neighbouring tiles read each other's area as margin, and
    // with shared memory they would pick up pixels that are already filtered.
    dst.create(src.size(), CV_32FC3);
    forEachTile(src.size(), kTile, ctx, [&](const cv::Rect &core) {
        // A core starting at x = 512 with margin 24 is read from 488, and its filtered core is
        // later taken at offset 24. At the left image edge the margin is clipped away and the
        // offset is 0.
        const cv::Rect ext = evenExpanded(core, op.margin, src.size());
        cv::Mat out;
        // The operation must produce an image of the extended tile's size. The position it gets is
        // the tile's corner in the whole image: origin places src there, and ext.tl() the tile
        // within src.
        op.fn(src(ext), out, origin + ext.tl());
        // Sharpening and gains may leave 0..1, and the operations hand back such values. This is
        // where they are brought into range.
        clamp01(out);
        out(cv::Rect(core.x - ext.x, core.y - ext.y, core.width, core.height)).copyTo(dst(core));
    });
}

cv::Rect expanded(const cv::Rect &r, int margin, cv::Size bounds)
{
    // Grows on all four sides, then cuts to the image: a 512-pixel core at the corner (0, 0) with
    // margin 24 covers 0..536. A rectangle wholly outside the bounds comes back empty.
    cv::Rect e(r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin);
    return e & cv::Rect(0, 0, bounds.width, bounds.height);
}

// ---------------------------------------------------------------- params

double paramNumber(const QVariantMap &params, const QString &key, double fallback)
{
    // Absent, null, unconvertible and non-finite values all give the fallback; text such as "0.3"
    // is converted. No range is applied here, so callers clamp where they need one.
    const QVariant v = params.value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

bool paramBool(const QVariantMap &params, const QString &key, bool fallback)
{
    const QVariant v = params.value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    // Text is handled before toBool(), which would take nearly any non-empty text as true. Here
    // exactly "true" and "1" count; other text is false and does not give the fallback.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return v.toBool();
}

QString paramString(const QVariantMap &params, const QString &key, const QString &fallback)
{
    // Values of other types are converted to text, so a number stored under the key is returned as
    // its digits.
    const QVariant v = params.value(key);
    return v.isValid() && !v.isNull() ? v.toString() : fallback;
}

// ---------------------------------------------------------------- helpers

void lumaOf(const cv::Mat &rgb, cv::Mat &y)
{
    // The weights add up to 1, so a grey pixel keeps its value as luma. Channels are expected in
    // the order red, green, blue. splitOpponent uses the same weights.
    cv::transform(rgb, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
}

void addLumaDelta(cv::Mat &rgb, const cv::Mat &yOld, const cv::Mat &yNew)
{
    // Adding one amount to all three channels raises luma by exactly that amount, because the
    // weights sum to 1, and leaves the differences between channels alone. (0.8, 0.4, 0.2) plus
    // 0.1 goes from luma 0.4968 to 0.5968. The sum may leave 0..1.
    cv::Mat delta = yNew - yOld;
    cv::Mat d3;
    cv::Mat ch[3] = {delta, delta, delta};
    cv::merge(ch, 3, d3);
    rgb += d3;
}

void clamp01(cv::Mat &m)
{
    cv::max(m, 0.0, m);
    cv::min(m, 1.0, m);
}

void blendInto(const cv::Mat &a, const cv::Mat &b, double t, cv::Mat &dst)
{
    // From 1 on, b is taken exactly, and the copy is dropped when dst already is b. Below that, t
    // is the share of b: 0.8 gives 0.2 * a + 0.8 * b.
    if (t >= 1.0) {
        if (dst.data != b.data)
            b.copyTo(dst);
        return;
    }
    cv::addWeighted(a, 1.0 - t, b, t, 0.0, dst);
}

void guidedSmooth(const cv::Mat &src, cv::Mat &dst, int radius, double eps)
{
    // The image guides itself, so contrast well below sqrt(eps) is smoothed and contrast well
    // above it stays. src must have a single channel; dst may be src.
    guidedJoint(src, src, dst, radius, eps);
}

// ---------------------------------------------------------------- bilateral

namespace {

// The 13 pixels within radius 2 and their ring (squared distance 0, 1, 2, 4).
struct Tap
{
    // ring is an index, not a distance: ring 3 stands for squared distance 4. It selects the
    // spatial weight in both versions.
    int dy, dx, ring;
};
// Both versions add the taps in this order. Offsets such as (1, 2) are left out because their
// squared distance, 5, exceeds 2 squared.
constexpr std::array<Tap, 13> kTaps {{{-2, 0, 3}, {-1, -1, 2}, {-1, 0, 1}, {-1, 1, 2}, {0, -2, 3}, {0, -1, 1},
                                      {0, 0, 0}, {0, 1, 1}, {0, 2, 3}, {1, -1, 2}, {1, 0, 1}, {1, 1, 2},
                                      {2, 0, 3}}};
constexpr int kLutSize = 768;   // sum of three 8-bit differences: 0..765

// Rows [y0, y1) of the filtered tile. planes: three float planes of the tile
// with a 2-pixel border, stride `ps` floats (at least 8 more than the bordered
// width, zero there: the vector version reads whole vectors past the end of
// a row); lut: kLutSize weights per ring. The vector version computes the
// same weights with a vector exp instead of the table (within 1e-6).
void bilateralRowsScalar(const float *const planes[3], int ps, const float *lut, int w, int y0, int y1,
                         float *dst, size_t dstStep, int xFrom)
{
    for (int y = y0; y < y1; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        // Index of the row's first real pixel: two border rows down and two border columns in.
        // Every tap offset therefore stays inside the plane.
        const int c0 = (y + 2) * ps + 2;
        for (int x = xFrom; x < w; ++x) {
            const float cr = planes[0][c0 + x], cg = planes[1][c0 + x], cb = planes[2][c0 + x];
            float sw = 0, sr = 0, sg = 0, sb = 0;
            for (const Tap &t : kTaps) {
                const int i = c0 + t.dy * ps + t.dx + x;
                const float nr = planes[0][i], ng = planes[1][i], nb = planes[2][i];
                const float d = std::abs(nr - cr) + std::abs(ng - cg) + std::abs(nb - cb);
                // The planes hold whole 8-bit values, so d is a whole number up to 765 and int(d)
                // is an exact table index.
                const float wt = lut[t.ring * kLutSize + int(d)];
                sw = sw + wt;
                sr = sr + wt * nr;
                sg = sg + wt * ng;
                sb = sb + wt * nb;
            }
            // The centre tap has distance 0 and weight 1, so sw is at least 1 and the division
            // cannot fail. The same factor brings the values from 0..255 to 0..1.
            const float k = (1.0f / 255.0f) / sw;
            o[3 * x] = sr * k;
            o[3 * x + 1] = sg * k;
            o[3 * x + 2] = sb * k;
        }
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void bilateralRowsAvx2(const float *const planes[3], int ps, int w, int y0, int y1,
                                                            float *dst, size_t dstStep, const float *ringWeight,
                                                            float gaussColor255)
{
    // Clearing the sign bit with andnot gives the absolute value.
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 gc = _mm256_set1_ps(gaussColor255);
    alignas(32) float r[8], g[8], b[8];
    for (int y = y0; y < y1; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        const int c0 = (y + 2) * ps + 2;
        // The last step may start with fewer than eight pixels left. Its furthest read is column w
        // + 10 of the bordered row, and the stride is w + 12, so it ends in the zeroed columns and
        // stays in its row.
        for (int x = 0; x < w; x += 8) {
            const __m256 cr = _mm256_loadu_ps(planes[0] + c0 + x);
            const __m256 cg = _mm256_loadu_ps(planes[1] + c0 + x);
            const __m256 cb = _mm256_loadu_ps(planes[2] + c0 + x);
            __m256 sw = _mm256_setzero_ps(), sr = sw, sg = sw, sb = sw;
            for (const Tap &t : kTaps) {
                const int i = c0 + t.dy * ps + t.dx + x;
                const __m256 nr = _mm256_loadu_ps(planes[0] + i);
                const __m256 ng = _mm256_loadu_ps(planes[1] + i);
                const __m256 nb = _mm256_loadu_ps(planes[2] + i);
                const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(signMask, _mm256_sub_ps(nr, cr)),
                                                             _mm256_andnot_ps(signMask, _mm256_sub_ps(ng, cg))),
                                               _mm256_andnot_ps(signMask, _mm256_sub_ps(nb, cb)));
                // ringWeight is the spatial part. gc already contains 1 / 255², because the
                // differences are in 8-bit steps: with a colour sigma of 0.1, a difference of 25.5
                // weighs exp(-0.5) = 0.61.
                const __m256 wt = _mm256_mul_ps(_mm256_set1_ps(ringWeight[t.ring]),
                                                expAvx2(_mm256_mul_ps(gc, _mm256_mul_ps(d, d))));
                sw = _mm256_add_ps(sw, wt);
                sr = _mm256_add_ps(sr, _mm256_mul_ps(wt, nr));
                sg = _mm256_add_ps(sg, _mm256_mul_ps(wt, ng));
                sb = _mm256_add_ps(sb, _mm256_mul_ps(wt, nb));
            }
            const __m256 k = _mm256_div_ps(_mm256_set1_ps(1.0f / 255.0f), sw);
            _mm256_store_ps(r, _mm256_mul_ps(sr, k));
            _mm256_store_ps(g, _mm256_mul_ps(sg, k));
            _mm256_store_ps(b, _mm256_mul_ps(sb, k));
            // Lanes past the row's end were computed from padding and are dropped. With w = 20 the
            // step at x = 16 writes 4 pixels.
            const int n = std::min(8, w - x);
            for (int j = 0; j < n; ++j) {
                o[3 * (x + j)] = r[j];
                o[3 * (x + j) + 1] = g[j];
                o[3 * (x + j) + 2] = b[j];
            }
        }
    }
}
#endif

} // namespace

void bilateral5U8(const cv::Mat &src8, cv::Mat &dst, double sigmaColor, double sigmaSpace)
{
    // Takes 8-bit pixels and returns floats in 0..1. sigmaColor is on the 0..1 scale and applies
    // to the sum of the three channel differences, which can reach 3.
    CV_Assert(src8.type() == CV_8UC3);
    const int w = src8.cols, h = src8.rows;
    dst.create(src8.size(), CV_32FC3);
    if (w == 0 || h == 0)
        return;
    // Weights per ring and summed difference, as cv::bilateralFilter forms them.
    const bool vector = useVectorKernels();
    // The table is kept per thread and rebuilt only when a sigma changes, since successive tiles
    // of a request use the same pair. The vector path neither fills nor reads it.
    thread_local std::vector<float> lut;
    thread_local double lutSigmas[2] = {-1, -1};
    if (!vector && (lut.empty() || lutSigmas[0] != sigmaColor || lutSigmas[1] != sigmaSpace)) {
        lut.assign(4 * kLutSize, 0.0f);
        // A sigma of zero or below is replaced by 1, which also keeps the divisions below finite.
        const double sc = sigmaColor > 0 ? sigmaColor : 1.0, ss = sigmaSpace > 0 ? sigmaSpace : 1.0;
        const double gc = -0.5 / (sc * sc), gs = -0.5 / (ss * ss);
        const int r2[4] = {0, 1, 2, 4};
        for (int ring = 0; ring < 4; ++ring) {
            const float space = float(std::exp(r2[ring] * gs));
            for (int d = 0; d < kLutSize; ++d) {
                const double v = d / 255.0;
                // One table section of kLutSize entries per ring. With sigmaColor 0.1, gc is -50,
                // so a summed difference of 51 (v = 0.2) gets exp(-2) = 0.135 times the ring's
                // spatial weight.
                lut[ring * kLutSize + d] = space * float(std::exp(v * v * gc));
            }
        }
        lutSigmas[0] = sigmaColor;
        lutSigmas[1] = sigmaSpace;
    }
    // Float planes with the tile's own reflected border.
    thread_local TileBuffer paddedBuffer;
    thread_local cv::Mat planeStore;
    cv::Mat &padded = paddedBuffer.get(cv::Size(w + 4, h + 4), CV_8UC3);
    // BORDER_ISOLATED makes the border come from the tile itself. Without it, OpenCV would use the
    // real neighbours when src8 is a view into a larger image.
    cv::copyMakeBorder(src8, padded, 2, 2, 2, 2, cv::BORDER_REFLECT | cv::BORDER_ISOLATED);
    const int pw = w + 4, ph = h + 4;
    const int ps = pw + 8;
    const size_t plane = size_t(ps) * ph;
    // The store only grows in size, so a smaller tile reuses a larger one's memory. The plane
    // offsets are computed afresh for each call.
    if (planeStore.total() < 3 * plane || planeStore.type() != CV_32F)
        planeStore.create(1, int(3 * plane), CV_32F);
    float *base = planeStore.ptr<float>();
    const float *planes[3] = {base, base + plane, base + 2 * plane};
    for (int y = 0; y < ph; ++y) {
        const uchar *p = padded.ptr<uchar>(y);
        float *pr = base + y * ps, *pg = pr + plane, *pb = pg + plane;
        for (int x = 0; x < pw; ++x) {
            pr[x] = p[3 * x];
            pg[x] = p[3 * x + 1];
            pb[x] = p[3 * x + 2];
        }
        // These columns are read only by vector lanes whose results are dropped. They are cleared
        // because the memory may still hold an earlier tile.
        for (int x = pw; x < ps; ++x)
            pr[x] = pg[x] = pb[x] = 0.0f;
    }
#if defined(__x86_64__)
    if (vector) {
        const double sc = sigmaColor > 0 ? sigmaColor : 1.0, ss = sigmaSpace > 0 ? sigmaSpace : 1.0;
        // exp(-r² / (2 * ss²)) for squared distances 0, 1, 2 and 4. With ss = 3 the weights are 1,
        // 0.946, 0.895 and 0.801.
        const float ringWeight[4] = {1.0f, float(std::exp(-0.5 / (ss * ss))), float(std::exp(-1.0 / (ss * ss))),
                                     float(std::exp(-2.0 / (ss * ss)))};
        bilateralRowsAvx2(planes, ps, w, 0, h, dst.ptr<float>(), dst.step, ringWeight,
                          float(-0.5 / (sc * sc) / (255.0 * 255.0)));
        return;
    }
#endif
    bilateralRowsScalar(planes, ps, lut.data(), w, 0, h, dst.ptr<float>(), dst.step, 0);
}

namespace {

// Float bilateral in the way cv::bilateralFilter computes it: weights from a
// table over the tile's value range (4096 bins per channel, interpolated),
// colour distance the sum of the channel differences, the tile's own
// reflected border. Planes with the border, stride `ps` (vectors may read up
// to 8 values past a row; those hold valid values).
struct FloatBilateral
{
    // Filled once by bilateralFloat and only read by the row functions. The pointers lead into
    // thread-local storage, so the struct is valid only during that call.
    const float *planes[3];
    int cn;
    int ps;
    int w, h, radius;
    // Read by the scalar version alone; the vector version computes its weights from gaussColor.
    const float *lut;
    // Table positions per unit of summed colour difference.
    float scaleIndex;
    float lutLast;   // largest table position with a successor
    float gaussColor;
    // offsets and spaceWeights run in parallel: entry k of one belongs to entry k of the other.
    std::vector<cv::Point> offsets;
    std::vector<float> spaceWeights;
};

void floatBilateralScalar(const FloatBilateral &f, float *dst, size_t dstStep, int xFrom)
{
    for (int y = 0; y < f.h; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        // Skips `radius` border rows and columns, so offsets up to the radius in any direction
        // stay inside the plane.
        const int c0 = (y + f.radius) * f.ps + f.radius;
        for (int x = xFrom; x < f.w; ++x) {
            float v0[3] = {0, 0, 0};
            for (int c = 0; c < f.cn; ++c)
                v0[c] = f.planes[c][c0 + x];
            float sw = 0, s[3] = {0, 0, 0};
            for (size_t k = 0; k < f.offsets.size(); ++k) {
                const int i = c0 + f.offsets[k].y * f.ps + f.offsets[k].x + x;
                float d = 0;
                for (int c = 0; c < f.cn; ++c)
                    d = d + std::abs(f.planes[c][i] - v0[c]);
                // Within the table also for values outside the tile's range
                // (not-a-number included).
                float alpha = d * f.scaleIndex;
                // The comparison is written so that not-a-number fails it and becomes position 0;
                // a plain std::min would not ensure that, and the conversion to int needs a finite
                // value.
                alpha = alpha >= 0.0f ? std::min(alpha, f.lutLast) : 0.0f;
                const int idx = int(std::floor(alpha));
                alpha = alpha - float(idx);
                // Linear interpolation between two neighbouring entries. idx can be as high as
                // lutLast, so the table needs one entry beyond it.
                const float wt = f.spaceWeights[k] * (f.lut[idx] + alpha * (f.lut[idx + 1] - f.lut[idx]));
                sw = sw + wt;
                for (int c = 0; c < f.cn; ++c)
                    s[c] = s[c] + wt * f.planes[c][i];
            }
            for (int c = 0; c < f.cn; ++c)
                o[f.cn * x + c] = s[c] / sw;
        }
    }
}

#if defined(__x86_64__)
// The channel count is a template argument so that the inner channel loops have a fixed length.
// bilateralFloat uses it with 1 and 3.
template<int CN>
__attribute__((target("avx2,fma"))) void floatBilateralAvx2(const FloatBilateral &f, float *dst, size_t dstStep)
{
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 gc = _mm256_set1_ps(f.gaussColor);
    alignas(32) float out[3][8];
    for (int y = 0; y < f.h; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        const int c0 = (y + f.radius) * f.ps + f.radius;
        // As in the 8-bit version, the last step may read past the row. The furthest column is w +
        // 2 * radius + 6, inside the stride of w + 2 * radius + 8.
        for (int x = 0; x < f.w; x += 8) {
            __m256 v0[3];
            for (int c = 0; c < CN; ++c)
                v0[c] = _mm256_loadu_ps(f.planes[c] + c0 + x);
            __m256 sw = _mm256_setzero_ps(), s[3] = {sw, sw, sw};
            for (size_t k = 0; k < f.offsets.size(); ++k) {
                const int i = c0 + f.offsets[k].y * f.ps + f.offsets[k].x + x;
                __m256 v[3];
                __m256 d = _mm256_setzero_ps();
                for (int c = 0; c < CN; ++c) {
                    v[c] = _mm256_loadu_ps(f.planes[c] + i);
                    d = _mm256_add_ps(d, _mm256_andnot_ps(signMask, _mm256_sub_ps(v[c], v0[c])));
                }
                // The table interpolates exp(gaussColor * d^2); computing it
                // directly is as exact and needs no gathers.
                const __m256 wt = _mm256_mul_ps(_mm256_set1_ps(f.spaceWeights[k]),
                                                expAvx2(_mm256_mul_ps(gc, _mm256_mul_ps(d, d))));
                sw = _mm256_add_ps(sw, wt);
                for (int c = 0; c < CN; ++c)
                    s[c] = _mm256_add_ps(s[c], _mm256_mul_ps(wt, v[c]));
            }
            for (int c = 0; c < CN; ++c)
                _mm256_store_ps(out[c], _mm256_div_ps(s[c], sw));
            // Only lanes that belong to real pixels are written; dst has no room for the rest.
            const int n = std::min(8, f.w - x);
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < CN; ++c)
                    o[CN * (x + j) + c] = out[c][j];
        }
    }
}
#endif

} // namespace

void bilateralFloat(const cv::Mat &src, cv::Mat &dst, int d, double sigmaColor, double sigmaSpace)
{
    const int cn = src.channels();
    // dst must not be src's buffer, so a caller that filters twice needs a second plane, as the
    // denoiser's bilateral2 does.
    CV_Assert(src.depth() == CV_32F && (cn == 1 || cn == 3) && src.data != dst.data);
    double minVal = 0, maxVal = 0;
    cv::minMaxLoc(src.reshape(1), &minVal, &maxVal);
    // A flat tile has nothing to smooth, and its value range of 0 would make the table scale below
    // divide by zero.
    if (std::abs(minVal - maxVal) < FLT_EPSILON) {
        src.copyTo(dst);
        return;
    }
    dst.create(src.size(), src.type());
    if (sigmaColor <= 0)
        sigmaColor = 1;
    if (sigmaSpace <= 0)
        sigmaSpace = 1;
    const double gaussColor = -0.5 / (sigmaColor * sigmaColor), gaussSpace = -0.5 / (sigmaSpace * sigmaSpace);
    // d is the window's diameter: 5 gives radius 2 and 3 gives radius 1. With d at 0 or below the
    // radius follows sigmaSpace, and it is at least 1 in either case.
    const int radius = std::max(d <= 0 ? cvRound(sigmaSpace * 1.5) : d / 2, 1);

    FloatBilateral f;
    f.cn = cn;
    f.w = src.cols;
    f.h = src.rows;
    f.radius = radius;
    // Bins and range both grow with the channel count. Three channels over 0..1 give 12288 bins
    // for differences up to 3, which is 4096 bins per unit, so a difference of 0.5 falls on
    // position 2048.
    const int bins = (1 << 12) * cn;
    const float len = float(maxVal - minVal) * cn;
    f.scaleIndex = bins / len;
    f.lutLast = float(bins);
    const bool vector = useVectorKernels();
    thread_local std::vector<float> lut;
    if (!vector) {
        // Two entries more than bins: position `bins` itself can occur, and interpolation reads
        // the one after it. The loop ends as soon as a weight underflows to 0, since assign() has
        // already zeroed the rest.
        lut.assign(bins + 2, 0.0f);
        float last = 1.0f;
        for (int i = 0; i < bins + 2 && last > 0.0f; ++i) {
            const double v = i / f.scaleIndex;
            lut[i] = last = float(std::exp(v * v * gaussColor));
        }
    }
    f.lut = lut.data();
    f.gaussColor = float(gaussColor);
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j) {
            // Keeps a round window: radius 1 leaves 5 offsets and radius 2 leaves 13. The centre
            // is among them with weight 1, so the sum of weights cannot be 0 for ordinary values.
            const double r = std::sqrt(double(i) * i + double(j) * j);
            if (r > radius)
                continue;
            f.offsets.emplace_back(j, i);
            f.spaceWeights.push_back(float(std::exp(r * r * gaussSpace)));
        }

    // Planes with the tile's own reflected border (as cv::copyMakeBorder
    // with BORDER_REFLECT makes it) and 8 more columns repeating the last.
    const int pw = f.w + 2 * radius, ph = f.h + 2 * radius;
    f.ps = pw + 8;
    const size_t plane = size_t(f.ps) * ph;
    thread_local cv::Mat planeStore;
    if (planeStore.total() < cn * plane || planeStore.type() != CV_32F)
        planeStore.create(1, int(cn * plane), CV_32F);
    float *base = planeStore.ptr<float>();
    for (int c = 0; c < cn; ++c)
        f.planes[c] = base + c * plane;
    // Source column for each bordered column, worked out once and used for every row. Reflection
    // repeats the edge pixel: with radius 2, columns -2 and -1 take pixels 1 and 0.
    thread_local std::vector<int> columns;
    columns.resize(pw);
    for (int x = 0; x < pw; ++x)
        columns[x] = cv::borderInterpolate(x - radius, f.w, cv::BORDER_REFLECT);
    for (int y = 0; y < ph; ++y) {
        // Rows are reflected in the same way, by choosing the source row, so no bordered copy of
        // the image is needed.
        const float *p = src.ptr<float>(cv::borderInterpolate(y - radius, f.h, cv::BORDER_REFLECT));
        for (int c = 0; c < cn; ++c) {
            float *row = base + c * plane + size_t(y) * f.ps;
            // Only the two borders go through the column table; the middle part maps one to one
            // and is copied directly.
            for (int x = 0; x < radius; ++x)
                row[x] = p[cn * columns[x] + c];
            for (int x = radius; x < radius + f.w; ++x)
                row[x] = p[cn * (x - radius) + c];
            for (int x = radius + f.w; x < pw; ++x)
                row[x] = p[cn * columns[x] + c];
            for (int x = pw; x < f.ps; ++x)
                row[x] = row[pw - 1];
        }
    }
#if defined(__x86_64__)
    if (vector) {
        if (cn == 1)
            floatBilateralAvx2<1>(f, dst.ptr<float>(), dst.step);
        else
            floatBilateralAvx2<3>(f, dst.ptr<float>(), dst.step);
        return;
    }
#endif
    floatBilateralScalar(f, dst.ptr<float>(), dst.step, 0);
}

void unsharpLuma(cv::Mat &rgb, double sigma, double amount)
{
    // Works in place on luma and adds the difference to all channels, which keeps colour
    // differences unchanged. An amount of zero or below leaves the image as it is. The result is
    // not clamped.
    if (amount <= 0.0)
        return;
    cv::Mat y, blur;
    lumaOf(rgb, y);
    gaussian(y, blur, sigma);
    cv::Mat ySharp = y + amount * (y - blur);
    addLumaDelta(rgb, y, ySharp);
}

namespace {

// out = blend of `under` toward (base + amount * (Y - blur(Y))), Y the luma
// of base, by opacity: unsharpLuma and blendInto in one pass over the tile.
void sharpenLumaOver(const cv::Mat &base, const cv::Mat &under, double sigma, double amount, double opacity,
                     cv::Mat &out)
{
    // Without sharpening only the blend remains, and no luma or blur is computed.
    if (amount <= 0.0) {
        blendInto(under, base, opacity, out);
        return;
    }
    thread_local TileBuffer yBuffer, blurBuffer;
    cv::Mat &y = yBuffer.get(base.size(), CV_32F), &blur = blurBuffer.get(base.size(), CV_32F);
    lumaOf(base, y);
    gaussian(y, blur, sigma);
    out.create(base.size(), CV_32FC3);
    const float a = float(amount), t = float(opacity), u = float(1.0 - opacity);
    // At full opacity v is stored as it is. This saves the blend and keeps `under` from being
    // read.
    const bool full = opacity >= 1.0;
    for (int r = 0; r < base.rows; ++r) {
        const float *pb = base.ptr<float>(r), *pu = under.ptr<float>(r);
        const float *py = y.ptr<float>(r), *pk = blur.ptr<float>(r);
        float *po = out.ptr<float>(r);
        int c = 0;
#if defined(__x86_64__)
        if (hasAvx2())
            c = sharpenRowAvx2(pb, pu, py, pk, po, base.cols, a, t, u, full);
#endif
        // Finishes the columns the vector row left over, or does the whole row when the vector
        // code did not run.
        for (; c < base.cols; ++c) {
            const float d = a * (py[c] - pk[c]);
            for (int k = 0; k < 3; ++k) {
                const float v = pb[3 * c + k] + d;
                po[3 * c + k] = full ? v : pu[3 * c + k] * u + v * t;
            }
        }
    }
}

// Richardson-Lucy on a single channel with a caller-supplied blur (the PSF).
void richardsonLucy(const cv::Mat &observed, cv::Mat &estimate, int iterations, double damping,
                    const std::function<void(const cv::Mat &, cv::Mat &)> &blur,
                    const std::function<void(const cv::Mat &, cv::Mat &)> &blurFlipped, const ProcessContext *ctx)
{
    // The floor keeps ratios finite. It also matters because the updates multiply: an estimate of
    // exactly 0 could never rise again.
    const cv::Mat obs = cv::max(observed, 1e-4);
    estimate = obs.clone();
    cv::Mat conv, ratio, corr;
    for (int i = 0; i < iterations; ++i) {
        // The result of a cancelled request is thrown away: stop early.
        if (ctx && ctx->cancelled())
            return;
        // One step: blur the estimate as the lens would, compare it with the observation, and
        // spread the ratio back through the flipped kernel. Where the observation is brighter than
        // the prediction the ratio is above 1 and the estimate goes up.
        blur(estimate, conv);
        cv::divide(obs, cv::max(conv, 1e-4), ratio);
        blurFlipped(ratio, corr);
        if (damping > 0.0) {
            // Pulls the correction toward 1, which slows the build-up of noise: with damping 0.2 a
            // factor of 1.5 becomes 1.4.
            corr = 1.0 + (corr - 1.0) * (1.0 - damping);
        }
        // No pixel can more than double or halve in one iteration, which limits runaway values at
        // hard edges.
        cv::min(cv::max(corr, 0.5), 2.0, corr);
        estimate = estimate.mul(corr);
    }
}

void rlGaussianLuma(cv::Mat &rgb, double sigma, int iterations, double damping, double amount,
                    const ProcessContext *ctx)
{
    cv::Mat y, est;
    lumaOf(rgb, y);
    // A Gaussian is symmetric, so the same blur serves as its own flipped version.
    auto g = [sigma](const cv::Mat &s, cv::Mat &d) { gaussian(s, d, sigma); };
    richardsonLucy(y, est, iterations, damping, g, g, ctx);
    // amount blends between the original luma and the restored one; 1 takes the restoration in
    // full.
    cv::Mat yNew = y + amount * (est - y);
    addLumaDelta(rgb, y, yNew);
}

cv::Mat linePsf(double length, double angle)
{
    // Setting the lowest bit makes the size odd so that the kernel has a centre pixel: length 3
    // gives 3, length 12.4 gives 13, length 4 gives 5.
    const int size = int(std::ceil(length)) | 1;
    cv::Mat k = cv::Mat::zeros(size, size, CV_32F);
    const cv::Point2d c(size / 2.0, size / 2.0);
    // Half the line to each side of the centre, angle in radians. The 0.5 taken off below turns
    // the centre 2.5 of a 5-pixel kernel into pixel index 2.
    const cv::Point2d d(std::cos(angle) * length / 2.0, std::sin(angle) * length / 2.0);
    cv::line(k, cv::Point(cvRound(c.x - d.x - 0.5), cvRound(c.y - d.y - 0.5)),
             cv::Point(cvRound(c.x + d.x - 0.5), cvRound(c.y + d.y - 0.5)), cv::Scalar(1.0), 1, cv::LINE_AA);
    // The kernel is scaled to sum 1 so that blurring keeps the brightness. If nothing was drawn, a
    // single centre pixel stands in, which blurs nothing.
    const double s = cv::sum(k)[0];
    if (s <= 0)
        k.at<float>(size / 2, size / 2) = 1.0f;
    else
        k /= s;
    return k;
}

// Pixels that look like skin (YCrCb box), softened.
cv::Mat skinMask(const cv::Mat &rgb)
{
    cv::Mat ycc;
    cv::cvtColor(rgb, ycc, cv::COLOR_RGB2YCrCb);
    cv::Mat m;
    // The limits are 8-bit values divided by 255 because the image is float, in the order Y, Cr,
    // Cb. The lower Y limit leaves out very dark pixels, where the colour part says little.
    cv::inRange(ycc, cv::Scalar(0.08, 133 / 255.0, 77 / 255.0), cv::Scalar(1.0, 173 / 255.0, 127 / 255.0), m);
    cv::Mat f;
    m.convertTo(f, CV_32F, 1.0 / 255.0);
    // Blurring turns the yes-or-no mask into weights between 0 and 1, so the sharpening does not
    // change abruptly at the edge of the skin.
    gaussian(f, f, 2.0);
    return f;
}

} // namespace

void richardsonLucyLuma(cv::Mat &rgb, const cv::Mat &psf, int iterations, double damping, const ProcessContext *ctx)
{
    cv::Mat flipped;
    // Flipping both axes turns the kernel by 180 degrees. Richardson-Lucy needs this counterpart
    // for its backward step; filter2D itself does not flip kernels.
    cv::flip(psf, flipped, -1);
    cv::Mat y, est;
    lumaOf(rgb, y);
    richardsonLucy(
        y, est, iterations, damping,
        [&](const cv::Mat &s, cv::Mat &d) { cv::filter2D(s, d, CV_32F, psf, cv::Point(-1, -1), 0, cv::BORDER_REFLECT); },
        [&](const cv::Mat &s, cv::Mat &d) { cv::filter2D(s, d, CV_32F, flipped, cv::Point(-1, -1), 0, cv::BORDER_REFLECT); },
        ctx);
    // The restored luma replaces the old one in full. There is no amount here; sharpenOp applies
    // its opacity afterwards.
    addLumaDelta(rgb, y, est);
}

// ---------------------------------------------------------------- statistics

ImageStats computeStats(const cv::Mat &thumb, cv::Size fullSize)
{
    ImageStats st;
    // Assigning a cv::Mat shares the pixels, so the caller must not change the thumbnail while the
    // statistics are in use. fullSize is kept so that tile positions can be mapped onto it.
    st.thumb = thumb;
    st.fullSize = fullSize;
    // Without a thumbnail the remaining fields keep the defaults of ImageStats.
    if (thumb.empty())
        return st;

    cv::Mat y;
    lumaOf(thumb, y);
    st.meanLuma = cv::mean(y)[0];

    // Median from a 1024-bin histogram.
    {
        std::vector<int> hist(1024, 0);
        for (int r = 0; r < y.rows; ++r) {
            const float *p = y.ptr<float>(r);
            for (int c = 0; c < y.cols; ++c)
                ++hist[std::clamp(int(p[c] * 1023.0f + 0.5f), 0, 1023)];
        }
        const long half = long(y.total()) / 2;
        long acc = 0;
        for (int i = 0; i < 1024; ++i) {
            acc += hist[i];
            // Stops at the first bin that takes the count past half: with 5 pixels that is the
            // third smallest, with 4 the upper of the middle two.
            if (acc > half) {
                st.medianLuma = i / 1023.0;
                break;
            }
        }
    }

    // Gray world over well-exposed pixels; gains keep the mean luma.
    {
        cv::Mat mx, mn;
        cv::Mat ch[3];
        cv::split(thumb, ch);
        cv::max(ch[0], ch[1], mx);
        cv::max(mx, ch[2], mx);
        cv::min(ch[0], ch[1], mn);
        cv::min(mn, ch[2], mn);
        // Pixels with a nearly clipped or nearly black channel would falsify the colour average.
        // If fewer than one in twenty pass, the empty mask makes the mean cover the whole
        // thumbnail.
        cv::Mat mask = (mx < 0.96) & (mn > 0.02);
        if (cv::countNonZero(mask) < int(thumb.total() / 20))
            mask = cv::Mat();
        const cv::Scalar m = cv::mean(thumb, mask);
        // The gains bring each channel's mean to the luma of the means. Means of (0.5, 0.4, 0.3)
        // have luma 0.4185 and give gains of 0.837, 1.046 and 1.395. The clamp limits the effect
        // of strongly coloured scenes, and a nearly empty channel keeps gain 1.
        const double lum = 0.299 * m[0] + 0.587 * m[1] + 0.114 * m[2];
        for (int c = 0; c < 3; ++c)
            st.grayWorldGains[c] = m[c] > 1e-4 ? std::clamp(lum / m[c], 0.25, 4.0) : 1.0;
    }

    // Dominant gradient direction; motion blur runs across it.
    {
        cv::Mat gx, gy;
        cv::Sobel(y, gx, CV_32F, 1, 0);
        cv::Sobel(y, gy, CV_32F, 0, 1);
        // Sums of squared and mixed gradients over the whole thumbnail. Opposite gradients add up
        // here instead of cancelling, as they would in a plain average.
        const double jxx = cv::sum(gx.mul(gx))[0], jyy = cv::sum(gy.mul(gy))[0], jxy = cv::sum(gx.mul(gy))[0];
        // Half the atan2 gives the main gradient direction, and a quarter turn gives the direction
        // across it. If brightness changes only along x, jyy and jxy are 0 and the result is pi /
        // 2, a vertical line in linePsf.
        st.motionAngle = 0.5 * std::atan2(2 * jxy, jxx - jyy) + CV_PI / 2;
    }
    return st;
}

// ---------------------------------------------------------------- denoise

TileOp denoiseOp(const OpContext &filter)
{
    const QString &model = filter.model;
    const QVariantMap &params = filter.params;
    const ProcessContext &ctx = filter.process;
    double s, d, h;
    int radius;
    bool halfLuma = false, chromaMedian = false;
    // The model decides which keys are read, how h follows s, and the extra steps. s = 0.5 gives h
    // = 20 here, 30 for "Severe Noise" and 11 for the last branch, which also takes any other
    // model name. At s = 0, h is still 5, 10 or 2, so some smoothing remains.
    if (model == QLatin1String("Severe Noise Zidi")) {
        s = paramNumber(params, QStringLiteral("param1_strongv2"), 0.0);
        d = paramNumber(params, QStringLiteral("param2_strongv2"), 0.0);
        h = 5 + 30 * s;
        radius = 3;
        chromaMedian = true;
    } else if (model == QLatin1String("Severe Noise")) {
        s = paramNumber(params, QStringLiteral("param1"), 0.01);
        d = paramNumber(params, QStringLiteral("param2"), 0.01);
        h = 10 + 40 * s;
        radius = 3;
        halfLuma = true;
        chromaMedian = true;
    } else {
        s = paramNumber(params, QStringLiteral("param1_normalv2"), 0.0);
        d = paramNumber(params, QStringLiteral("param2_normalv2"), 0.0);
        h = 2 + 18 * s;
        radius = 2;
    }
    const double detail = std::clamp(paramNumber(params, QStringLiteral("recover_detail"), 0.0), 0.0, 1.0);
    d = std::clamp(d, 0.0, 1.0);
    // h is in 8-bit steps. Luma: two edge-preserving bilateral passes whose
    // range sigma follows h; chroma: a guided filter at half resolution.
    const double rangeSigma = 1.8 * h / 255.0;
    // The guided filter compares eps with a variance, hence the square: h = 20 gives (0.6 * 20 /
    // 255)² = 0.0022, while the bilateral range sigma is 0.141.
    const double eps = std::pow(0.6 * h / 255.0, 2);
    // Radius 3 becomes 2 and radius 2 becomes 1, so the luma window is 5 or 3 pixels wide.
    const int lumaRadius = std::max(1, radius - 1);

    // Reach of the filters below, in full-resolution pixels: the half
    // resolution guided filter (two box passes), the median and the
    // upsampling make up about 22; the luma passes stay within that.
    return makeOp(24, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
        // Working planes live as long as the thread: tiles have the same
        // size, so nothing is allocated (or faulted in) per tile.
        thread_local TileBuffer buffers[11];
        // Half sizes are rounded up as in halfSize, so the planes fit what it writes for odd tiles
        // too.
        const cv::Size full = in.size(), half((in.cols + 1) / 2, (in.rows + 1) / 2);
        // Each buffer index has its own role because the planes are in use together. Index 9 is
        // shared by the two blurs near the end, which is possible because the first has been used
        // up before the second is made.
        cv::Mat &y = buffers[0].get(full, CV_32F), &cb = buffers[1].get(full, CV_32F), &cr = buffers[2].get(full, CV_32F);
        cv::Mat &yd = buffers[3].get(full, CV_32F), &yh = buffers[4].get(half, CV_32F);
        cv::Mat &cbh = buffers[5].get(half, CV_32F), &crh = buffers[6].get(half, CV_32F);
        // y keeps the unfiltered luma to the end: it guides the colour planes and is the source of
        // the recovered detail. cb and cr are overwritten once their half-size copies are
        // filtered.
        splitOpponent(in, y, cb, cr);
        auto bilateral2 = [&](const cv::Mat &src1, cv::Mat &dst1) {
            // The intermediate plane is required because bilateralFloat rejects equal buffers. The
            // second pass uses half the range sigma, since the first has already removed much of
            // the noise.
            cv::Mat &t = buffers[10].get(src1.size(), CV_32F);
            bilateralFloat(src1, t, 2 * lumaRadius + 1, rangeSigma, lumaRadius);
            bilateralFloat(t, dst1, 2 * lumaRadius + 1, 0.5 * rangeSigma, lumaRadius);
        };
        if (halfLuma) {
            // Coarse noise at half resolution, edges back from the full image.
            cv::Mat &ydh = buffers[7].get(half, CV_32F), &up = buffers[8].get(full, CV_32F);
            halfSize(y, yh);
            bilateral2(yh, ydh);
            upTo(ydh, up, y.size());
            // The smoothed, enlarged luma is the guide and the noisy full-size luma the input. The
            // result follows the clean image locally, with its contrast fitted to the original.
            guidedJoint(up, y, yd, 1, eps * 0.25);
        } else {
            bilateral2(y, yd);
        }
        // Taken from the unfiltered luma, so the colour smoothing below stops at the edges of the
        // original brightness.
        halfSize(y, yh);
        halfSize(cb, cbh);
        halfSize(cr, crh);
        // The output may overwrite its input here; guidedJoint allows that.
        guidedJoint(yh, cbh, cbh, radius + 1, eps * 2.0);
        guidedJoint(yh, crh, crh, radius + 1, eps * 2.0);
        if (chromaMedian) {
            // Removes single-pixel colour specks, which an averaging filter would only spread.
            cv::medianBlur(cbh, cbh, 3);
            cv::medianBlur(crh, crh, 3);
        }
        upTo(cbh, cb, y.size());
        upTo(crh, cr, y.size());
        // Sharpens the cleaned luma, so mainly edges that survived the smoothing gain contrast.
        if (d > 0.0) {
            cv::Mat &b = buffers[9].get(full, CV_32F);
            gaussian(yd, b, 1.0);
            addScaledDifference(yd, yd, b, 1.5 * d);
        }
        // Brings back fine structure from the original luma, noise included, in proportion to
        // detail. It comes after the step above, which would otherwise sharpen the returned noise
        // as well.
        if (detail > 0.0) {
            cv::Mat &b = buffers[9].get(full, CV_32F);
            gaussian(y, b, 1.5);
            addScaledDifference(yd, y, b, detail);
        }
        mergeOpponent(yd, cb, cr, out);
    });
}

// ---------------------------------------------------------------- sharpen

namespace {

// Whether sharpening reads the statistics for this model (motion blur does).
bool sharpenNeedsStats(const QString &model, const QVariantMap &params)
{
    // True exactly when sharpenOp will choose its Motion kind, the one that needs motionAngle. For
    // the others the statistics are not requested.
    return model == QLatin1String("Sharpen Standard") && !paramBool(params, QStringLiteral("isLens"), false);
}

} // namespace

TileOp sharpenOp(const OpContext &filter)
{
    // Static, so that the reference below stays valid. Both sides of the conditional are lvalues
    // of one type, so nothing is copied.
    static const ImageStats kNoStats;
    const QString &model = filter.model;
    const QVariantMap &params = filter.params;
    const ImageStats &stats = sharpenNeedsStats(model, params) ? filter.stats() : kNoStats;
    const ProcessContext &ctx = filter.process;
    const bool isLens = paramBool(params, QStringLiteral("isLens"), false);
    const bool portrait = model == QLatin1String("Sharpen Standard v2 Portrait");
    const double s = std::clamp(paramNumber(params, QStringLiteral("param2"), 0.01), 0.0, 1.0);
    const double n = std::clamp(paramNumber(params, QStringLiteral("param1"), 0.01), 0.0, 1.0);
    // The key "strength" is the opacity of the result; the sharpening amount s comes from "param2"
    // and the noise level n from "param1".
    const double opacity = std::clamp(paramNumber(params, QStringLiteral("strength"), portrait ? 0.8 : 1.0), 0.0, 1.0);

    // A model name not listed below stays Standard.
    enum class Kind { Standard, Strong, Lens, LensV2, Motion, Natural, Refocus, Animal, Portrait } kind = Kind::Standard;
    if (model == QLatin1String("Sharpen Strong"))
        kind = Kind::Strong;
    else if (model == QLatin1String("Sharpen Standard"))
        kind = isLens ? Kind::Lens : Kind::Motion;
    else if (model == QLatin1String("Lens Blur v2"))
        kind = Kind::LensV2;
    else if (model == QLatin1String("Sharpen Natural"))
        kind = Kind::Natural;
    else if (model == QLatin1String("Sharpen Refocus"))
        kind = Kind::Refocus;
    else if (model == QLatin1String("Sharpen Standard v2 Animals"))
        kind = Kind::Animal;
    else if (portrait)
        kind = Kind::Portrait;

    // The default n of 0.01 lies below the limit, so the denoise runs only when a larger value is
    // asked for.
    const bool minorDenoise = n >= 0.02 && kind != Kind::Strong;
    // A blur line of 3 to 15 pixels (9 for s = 0.5), built once. The tiles share this kernel and
    // only read it.
    const cv::Mat motion = kind == Kind::Motion ? linePsf(3 + 12 * s, stats.motionAngle) : cv::Mat();
    // Reach of each kind: the minor denoise (2) plus its blurs; the
    // deconvolutions spread further with every iteration.
    int margin = 24;
    // Denoise radius 2 plus 5 for the blur with sigma 1.2 makes 7. Strong needs 8 + 3 for its two
    // blurs, Refocus 2 + 12. The 24 left for Natural covers 2 + 16 + 4. Raising a sigma or radius
    // below means checking these numbers again.
    if (kind == Kind::Standard)
        margin = 8;
    else if (kind == Kind::Strong)
        margin = 12;
    else if (kind == Kind::Refocus)
        margin = 16;
    else if (kind == Kind::Lens || kind == Kind::LensV2 || kind == Kind::Motion)
        margin = 48;

    // 40 * n in 8-bit steps: n = 0.5 gives 20 steps, or 0.078.
    const double rangeSigma = 20.0 * n / 255.0 * 2.0;
    // The context is captured as a pointer so that the deconvolutions see a cancellation made
    // later. It must therefore outlive the returned operation.
    TileOp op = makeOp(margin, [=, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) {
        if (kind == Kind::Standard) {
            thread_local TileBuffer denoisedBuffer;
            cv::Mat &denoised = denoisedBuffer.get(in.size(), CV_32FC3);
            if (minorDenoise)
                bilateralFloat(in, denoised, 5, rangeSigma, 3.0);
            // Sharpens the denoised image but blends over the untouched input, so lower opacity
            // also brings back the original grain.
            sharpenLumaOver(minorDenoise ? denoised : in, in, 1.2, 2.0 * s, opacity, out);
            return;
        }
        // The input is a view of the source image, which other tiles read at the same time. The
        // steps below change `work` in place, so without the denoise it has to be a real copy.
        cv::Mat work;
        if (minorDenoise)
            bilateralFloat(in, work, 5, rangeSigma, 3.0);
        else
            work = in.clone();
        switch (kind) {
        case Kind::Standard:   // handled above
            break;
        case Kind::Strong:
            // First coarse, then fine contrast; the second call works on the result of the first.
            unsharpLuma(work, 2.0, 3.5 * s);
            unsharpLuma(work, 0.8, s);
            break;
        case Kind::Lens:
            // Assumed blur: sigma 0.5 at s = 0, 1.5 at s = 0.5 and 2.5 at s = 1. The second lens
            // kind uses the same blur with twice the iterations and some damping.
            rlGaussianLuma(work, 0.5 * (1 + 4 * s), 10, 0.0, 1.0, ctxp);
            break;
        case Kind::LensV2:
            rlGaussianLuma(work, 0.5 * (1 + 4 * s), 20, 0.3, 1.0, ctxp);
            break;
        case Kind::Motion:
            richardsonLucyLuma(work, motion, 10, 0.2, ctxp);
            break;
        case Kind::Natural: {
            cv::Mat y, baseY;
            lumaOf(work, y);
            // The guided filter leaves strong edges in the base, so y - baseY is mostly texture.
            // Raising that brings out detail with little halo along edges.
            guidedSmooth(y, baseY, 8, 0.15 * 0.15);
            cv::Mat yNew = y + 1.5 * s * (y - baseY);
            addLumaDelta(work, y, yNew);
            unsharpLuma(work, 1.0, 0.5 * s);
            break;
        }
        case Kind::Refocus: {
            cv::Mat y, b1, b3;
            lumaOf(work, y);
            gaussian(y, b1, 1.0);
            gaussian(y, b3, 3.0);
            // b1 - b3 is the band between the two blurs, which gets most of the gain; the finest
            // detail, y - b1, where noise sits, gets a quarter of it.
            cv::Mat yNew = y + 2.0 * s * (b1 - b3) + 0.5 * s * (y - b1);
            addLumaDelta(work, y, yNew);
            break;
        }
        case Kind::Animal: {
            // Sharpens near edges only. Canny needs 8-bit input; its edge lines are widened with a
            // 5-pixel ellipse and softened into a weight that is 0 away from edges, so smooth
            // backgrounds stay as they are.
            cv::Mat y, y8, edges, w, blur;
            lumaOf(work, y);
            y.convertTo(y8, CV_8U, 255.0);
            cv::Canny(y8, edges, 30, 90);
            cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
            edges.convertTo(w, CV_32F, 1.0 / 255.0);
            gaussian(w, w, 1.5);
            gaussian(y, blur, 1.2);
            cv::Mat yNew = y + (2.5 * s) * w.mul(y - blur);
            addLumaDelta(work, y, yNew);
            break;
        }
        case Kind::Portrait: {
            cv::Mat y, blur;
            lumaOf(work, y);
            gaussian(y, blur, 1.2);
            // Full weight away from skin and 0.3 where the mask is 1, so pores and blemishes are
            // sharpened less than eyes and hair.
            const cv::Mat w = 1.0 - 0.7 * skinMask(work);
            cv::Mat yNew = y + (2.0 * s) * w.mul(y - blur);
            addLumaDelta(work, y, yNew);
            break;
        }
        }
        // Opacity over the (minor-denoised) input.
        blendInto(in, work, opacity, out);
    });
    if (kind == Kind::Standard) {
        // The same steps for 8-bit tiles, which spares the caller a float copy of the image.
        // Changes to the Standard branch above belong here too.
        op.fnU8 = [=](const cv::Mat &in8, cv::Mat &out, cv::Point) {
            thread_local TileBuffer baseBuffer, underBuffer;
            cv::Mat &base = baseBuffer.get(in8.size(), CV_32FC3), &under = underBuffer.get(in8.size(), CV_32FC3);
            if (minorDenoise)
                bilateral5U8(in8, base, rangeSigma, 3.0);
            else
                in8.convertTo(base, CV_32F, 1.0 / 255.0);
            // The original is needed apart from the base only if the base was denoised and shows
            // through the opacity. Otherwise base stands in for it and a conversion is saved.
            const bool needUnder = minorDenoise && opacity < 1.0;
            if (needUnder)
                in8.convertTo(under, CV_32F, 1.0 / 255.0);
            sharpenLumaOver(base, needUnder ? under : base, 1.2, 2.0 * s, opacity, out);
        };
    }
    return op;
}

// ---------------------------------------------------------------- exposure

namespace {

// Local lightness gain from an equalised copy of the whole image, sampled at
// the tile's position so every region of the image agrees.
cv::Mat localGainMap(const ImageStats &stats, double clip)
{
    cv::Mat y, y8, eq, g;
    lumaOf(stats.thumb, y);
    y.convertTo(y8, CV_8U, 255.0);
    auto clahe = cv::createCLAHE(clip, cv::Size(8, 8));
    clahe->apply(y8, eq);
    cv::Mat eqf, yf;
    eq.convertTo(eqf, CV_32F, 1.0 / 255.0);
    // 0.02 on both sides keeps the gain bounded in black areas: luma 0.1 equalised to 0.2 gives
    // 0.22 / 0.12 = 1.83.
    cv::Mat num = eqf + 0.02, den = y + 0.02;
    cv::divide(num, den, g);
    // Blurred so that the gain changes gradually once the small map is stretched over the full
    // image.
    gaussian(g, g, 3.0);
    return g;
}

cv::Mat sampleMap(const cv::Mat &map, const ImageStats &stats, cv::Point origin, cv::Size size)
{
    // Width and height get their own scale, because the thumbnail's sides are whole numbers and
    // need not keep the exact ratio.
    const double k = double(map.cols) / std::max(1, stats.fullSize.width);
    const double ky = double(map.rows) / std::max(1, stats.fullSize.height);
    // Maps pixel centres onto pixel centres. With a map 100 wide for an image 1000 wide, k is 0.1
    // and the pixel at x = 500 reads position 0.1 * 500.5 - 0.5 = 49.55. Depending on the image
    // position is what makes neighbouring tiles meet without a seam.
    cv::Matx23d m(k, 0, k * (origin.x + 0.5) - 0.5, 0, ky, ky * (origin.y + 0.5) - 0.5);
    cv::Mat out;
    cv::warpAffine(map, out, m, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return out;
}

void applyLumaCurve(cv::Mat &rgb, const cv::Mat &y, const cv::Mat &yNew)
{
    // Scale colour with lightness; near black, shift instead of scaling.
    cv::Mat ratio;
    // 0.01 on both sides keeps the ratio finite at black: luma 0.1 raised to 0.2 gives 0.21 / 0.11
    // = 1.91. All channels get the same factor, so their proportions stay.
    cv::divide(yNew + 0.01, y + 0.01, ratio);
    cv::Mat ch[3];
    cv::split(rgb, ch);
    for (auto &c : ch)
        c = c.mul(ratio);
    cv::merge(ch, 3, rgb);
}

} // namespace

TileOp exposureOp(const OpContext &filter)
{
    const QString &model = filter.model;
    const QVariantMap &params = filter.params;
    const ImageStats &stats = filter.stats();
    if (model == QLatin1String("Color Light General") || model == QLatin1String("Color Light Underexposed")) {
        const bool under = model == QLatin1String("Color Light Underexposed");
        const double lighting = paramNumber(params, QStringLiteral("lighting"), 1.0);
        const double highlight = paramNumber(params, QStringLiteral("highlight"), 1.0);
        const double shadow = paramNumber(params, QStringLiteral("shadow"), 1.0);
        const bool adjustColor = paramBool(params, QStringLiteral("adjustColor"), false);
        // 1 is neutral for the three sliders. Lighting 1.5 gives a gain of 2 and lighting 0.5 a
        // gain of 0.5, one stop per half unit.
        double gain = std::pow(2.0, 2.0 * (lighting - 1.0));
        double shadowLift = 0.0;
        if (under) {
            // Aims the median at 0.42: a median of 0.14 gives a gain of 3. The lower limit of 1
            // keeps an image that is already bright from being darkened.
            gain *= std::clamp(0.42 / std::max(0.02, stats.medianLuma), 1.0, 4.0);
            shadowLift = 0.3;
        }
        cv::Vec3f colorGain(1, 1, 1);
        if (adjustColor)
            for (int c = 0; c < 3; ++c)
                colorGain[c] = float(1.0 + 0.3 * (stats.grayWorldGains[c] - 1.0));
        const float hs = float(0.5 * (highlight - 1.0)), ss = float(0.5 * (shadow - 1.0) + shadowLift);
        const float g = float(gain);
        return makeOp(0, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
            cv::Mat y, yNew(in.size(), CV_32F);
            lumaOf(in, y);
            for (int r = 0; r < y.rows; ++r) {
                const float *p = y.ptr<float>(r);
                float *q = yNew.ptr<float>(r);
                for (int c = 0; c < y.cols; ++c) {
                    // The shoulder begins at 0.8 with the same slope as the straight part, so no
                    // step is visible. A value of 1.0 becomes 0.8 + 0.2 * tanh(1) = 0.952.
                    float v = p[c] * g;
                    // Soft shoulder instead of a hard clip above white.
                    if (v > 0.8f)
                        v = 0.8f + 0.2f * std::tanh((v - 0.8f) / 0.2f);
                    // Both weights are 0 at black and at white, so the end points hold. The shadow
                    // weight peaks at v = 1/3 and the highlight weight at 2/3, each at 0.593; a
                    // shadow lift of 0.3 thus adds at most 0.178.
                    const float sb = 4.0f * v * (1 - v) * (1 - v);
                    const float hb = 4.0f * v * v * (1 - v);
                    q[c] = std::clamp(v + ss * sb + hs * hb, 0.0f, 1.0f);
                }
            }
            in.copyTo(out);
            applyLumaCurve(out, y, yNew);
            if (adjustColor)
                cv::multiply(out, cv::Scalar(colorGain[0], colorGain[1], colorGain[2]), out);
        });
    }

    // "Exposure G": pull the mean lightness toward mid-grey by p, with a
    // local contrast equalisation blended by |p|.
    const double p = paramNumber(params, QStringLiteral("param1"), 0.5);
    // Kept away from 0 and 1, where the logarithm below would be infinite or zero.
    const double mean = std::clamp(stats.meanLuma, 0.02, 0.98);
    const double gamma = std::log(0.5) / std::log(mean);
    // gamma is the exponent that takes the mean to 0.5: a mean of 0.25 gives 0.5. p moves from no
    // change toward it, so p = 0.5 gives e = 0.75. A negative p moves the mean the other way.
    const double e = std::clamp(1.0 + p * (gamma - 1.0), 0.2, 5.0);
    const double a = std::min(1.0, std::abs(p));
    // Built once for the whole image and only read by the tiles. Where |p| is at most 0.01 the map
    // stays empty and its step is skipped.
    const cv::Mat gainMap = a > 0.01 ? localGainMap(stats, 1.0 + 2.0 * std::abs(p)) : cv::Mat();
    return makeOp(0, [=](const cv::Mat &in, cv::Mat &out, cv::Point origin) {
        cv::Mat y, yNew;
        lumaOf(in, y);
        cv::pow(cv::max(y, 1e-6), e, yNew);
        if (!gainMap.empty()) {
            // The operation uses its position here. stats is captured by value, so its size
            // information lives as long as the operation.
            const cv::Mat localGain = sampleMap(gainMap, stats, origin, in.size());
            cv::Mat eq = yNew.mul(localGain);
            // Goes at most half the way to the equalised luma: p = 0.5 takes a quarter of the
            // difference.
            yNew = yNew + 0.5 * a * (eq - yNew);
        }
        in.copyTo(out);
        applyLumaCurve(out, y, yNew);
    });
}

// ---------------------------------------------------------------- white balance

TileOp balanceOp(const OpContext &filter)
{
    const QVariantMap &params = filter.params;
    const ImageStats &stats = filter.stats();
    const double t = std::clamp(paramNumber(params, QStringLiteral("temperature"), 0.5), 0.0, 1.0);
    const double strength = std::clamp(paramNumber(params, QStringLiteral("strength"), 1.0), 0.0, 1.0);
    // Temperature acts in linear light; for a power-law encoding a linear
    // gain g is the encoded gain g^(1/2.2).
    const double warmR = std::pow(1.0 + 0.4 * (t - 0.5), 1.0 / 2.2);
    // t = 0.5 is neutral. At t = 1 the linear gains of 1.2 for red and 0.8 for blue become 1.086
    // and 0.904 on encoded values.
    const double warmB = std::pow(1.0 - 0.4 * (t - 0.5), 1.0 / 2.2);
    // A copy, since the shared statistics must stay as they are for other operations.
    cv::Vec3d g = stats.grayWorldGains;
    g[0] *= warmR;
    g[2] *= warmB;
    // strength moves all gains toward 1, temperature included: a gain of 1.4 at strength 0.5
    // becomes 1.2, and strength 0 changes nothing.
    const cv::Scalar gains(1 + strength * (g[0] - 1), 1 + strength * (g[1] - 1), 1 + strength * (g[2] - 1));
    return makeOp(0, [=](const cv::Mat &in, cv::Mat &out, cv::Point) { cv::multiply(in, gains, out); });
}

// ---------------------------------------------------------------- text

TileOp textOp(const OpContext &filter)
{
    const QString &model = filter.model;
    const QVariantMap &params = filter.params;
    const ProcessContext &ctx = filter.process;
    if (model == QLatin1String("Text Refine")) {
        const double s = std::clamp(paramNumber(params, QStringLiteral("param2_normal"), 0.5), 0.0, 1.0);
        return makeOp(16, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
            cv::Mat up;
            // Works at twice the size so that thin strokes span more pixels for the filters below.
            // Their sigmas and radii count in enlarged pixels: 1.4 here is 0.7 in the tile.
            cv::resize(in, up, in.size() * 2, 0, 0, cv::INTER_LANCZOS4);
            unsharpLuma(up, 1.4, 1.0 + 2.0 * s);
            cv::Mat y, base;
            lumaOf(up, y);
            guidedSmooth(y, base, 12, 0.05 * 0.05);
            cv::Mat yNew = y + 0.6 * s * (y - base);
            addLumaDelta(up, y, yNew);
            // Averages the 2x2 blocks back to the input size, which applyOp needs to cut out the
            // core.
            cv::resize(up, out, in.size(), 0, 0, cv::INTER_AREA);
        });
    } else if (model == QLatin1String("Text Refine Blurry")) {
        const double s = std::clamp(paramNumber(params, QStringLiteral("param2_blurry"), 0.25), 0.0, 1.0);
        return makeOp(32, [=, ctxp = &ctx](const cv::Mat &in, cv::Mat &out, cv::Point) {
            // The deconvolution works in place, so it gets a copy and not the view of the source.
            // s = 0.25 assumes a blur of sigma 0.8.
            in.copyTo(out);
            rlGaussianLuma(out, 0.6 + 0.8 * s, 8, 0.1, 1.0, ctxp);
        });
    } else {
        const double s = std::clamp(paramNumber(params, QStringLiteral("param2_noisy"), 0.25), 0.0, 1.0);
        return makeOp(16, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
            // Smooths first so that the sharpening below does not amplify the noise. The range
            // sigma corresponds to 30 steps of 8 bits. This branch also takes model names not
            // matched above, and it still sharpens by 0.3 at s = 0.
            bilateralFloat(in, out, 5, 10.0 / 255.0 * 3.0, 3.0);
            unsharpLuma(out, 1.0, 1.5 * s + 0.3);
        });
    }
}

// ---------------------------------------------------------------- faces

QList<DetectedFace> chosenFaces(const QVariantMap &params, const QList<DetectedFace> &faces)
{
    const QString option = paramString(params, QStringLiteral("faceOption"), QStringLiteral("none"));
    const QStringList selected = params.value(QStringLiteral("selectedFaces")).toStringList();
    QList<DetectedFace> chosen;
    // "all" takes each face and "none", the default, takes none. Any other option takes the faces
    // whose id is in selectedFaces; ids without a matching face are ignored.
    for (const auto &f : faces)
        if (option == QLatin1String("all") || (option != QLatin1String("none") && selected.contains(f.id)))
            chosen.append(f);
    return chosen;
}

cv::Rect faceArea(const QVariantMap &params, const cv::Rect &face)
{
    // An absent list means hair and necks, while a list that is present but empty means neither
    // and leaves a tenth of the height above and below.
    const QVariant partsValue = params.value(QStringLiteral("faceParts"));
    const QStringList parts = partsValue.isValid() ? partsValue.toStringList()
                                                   : QStringList {QStringLiteral("hair"), QStringLiteral("necks")};
    const int up = parts.contains(QLatin1String("hair")) ? int(face.height * 0.4) : int(face.height * 0.1);
    const int down = parts.contains(QLatin1String("necks")) ? int(face.height * 0.5) : int(face.height * 0.1);
    const int side = int(face.width * 0.15);
    // A 200 x 300 face with both parts grows by 120 above, 150 below and 30 on each side, to 260 x
    // 570. The result may extend beyond the image, so the caller has to cut it.
    return cv::Rect(face.x - side, face.y - up, face.width + 2 * side, face.height + up + down);
}

void recoverFaces(const cv::Mat &src, cv::Mat &dst, const QVariantMap &params, const QList<DetectedFace> &faces,
                  cv::Point roiOffset, const ProcessContext &ctx)
{
    // Everything outside the face boxes is this plain copy. The loop reads from src and writes to
    // dst.
    src.copyTo(dst);
    const double s = std::clamp(paramNumber(params, QStringLiteral("param1"), 0.01), 0.0, 1.0);
    const int version = int(paramNumber(params, QStringLiteral("version"), 1));
    const bool creative = version == 2 && paramNumber(params, QStringLiteral("creativity"), 0) >= 1;
    const QList<DetectedFace> chosen = chosenFaces(params, faces);

    // Face boxes are in whole-image coordinates while src may be a cut-out, so boxes are compared
    // with the region and then shifted by roiOffset.
    const cv::Rect region(roiOffset, src.size());
    int done = 0;
    for (const auto &f : chosen) {
        ctx.checkCancel();
        const cv::Rect box = faceArea(params, f.box);
        const cv::Rect hit = box & region;
        // Faces outside the region are passed over without counting as done, which is why progress
        // is set to 1 after the loop.
        if (hit.area() <= 0)
            continue;
        const cv::Rect local(hit.tl() - roiOffset, hit.size());
        cv::Mat face8 = to8u(src(local));
        cv::Mat clean8;
        // Strength in 8-bit steps, as the denoiser works on 8-bit pixels: s = 0.5 gives 6.5, or
        // 10.5 in the creative mode.
        const float h = float(3 + 7 * s + (creative ? 4 : 0));
        cv::fastNlMeansDenoisingColored(face8, clean8, h, h, 5, 15);
        if (creative)
            cv::detailEnhance(clean8, clean8, 10.0f, 0.15f);
        cv::Mat clean;
        clean8.convertTo(clean, CV_32FC3, 1.0 / 255.0);
        // The sigma follows the face's size, 2 for a box 400 wide and at least 1. It uses the
        // whole box and not the visible part, so a face cut by the region gets the same sigma.
        unsharpLuma(clean, std::max(1.0, box.width / 200.0), 0.6 + (version == 2 ? 0.6 : 0.3) * s);
        clamp01(clean);

        // Feathered ellipse over the whole enlarged box, cut to the region.
        cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
        cv::ellipse(mask, cv::Point(box.width / 2, box.height / 2), cv::Size(box.width / 2 * 0.9, box.height / 2 * 0.9),
                    0, 0, 360, cv::Scalar(1.0), cv::FILLED);
        // The edge gets softer with larger faces, and the ellipse covers 90 percent of the half
        // axes to leave room for the fade.
        gaussian(mask, mask, std::max(2.0, box.width / 12.0));
        // Drawn for the whole box and cut afterwards, so the ellipse stays centred on the face.
        // The factor s makes the strength act as opacity as well: at 0 the face keeps its original
        // pixels.
        mask = mask(cv::Rect(hit.tl() - box.tl(), hit.size())) * s;
        cv::Mat m3;
        cv::Mat mch[3] = {mask, mask, mask};
        cv::merge(mch, 3, m3);
        cv::Mat orig = src(local);
        // Mixes per pixel between the original (mask 0) and the cleaned face (mask 1).
        cv::Mat blended = orig + m3.mul(clean - orig);
        blended.copyTo(dst(local));
        ctx.progress(double(++done) / chosen.size());
    }
    ctx.progress(1.0);
}

} // namespace pixwork
