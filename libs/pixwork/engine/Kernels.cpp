// Shared kernels: vector-kernel switch, tiling, luma helpers, guided filter,
// unsharp masks, Richardson-Lucy and the whole-image statistics.

#include "Kernels.h"

#include "PixelThreads.h"
#include "autopilot/ImageMeasurements.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

// Qt's "emit" keyword would clash with a function of the same name in TBB.
#pragma push_macro("emit")
#undef emit
#pragma pop_macro("emit")

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace pixwork {

using namespace kernels;

namespace {

constexpr int kTile = 512;

#if defined(__x86_64__)
std::atomic<bool> vectorKernels {true};

// The vector kernels use AVX2 and FMA.
bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2 && vectorKernels.load(std::memory_order_relaxed);
}

// One row of sharpenLumaOver for the pixels that fill whole vectors; returns
// the first pixel left to the scalar loop. The same float operations in the
// same order as the scalar loop.
__attribute__((target("avx2"))) int sharpenRowAvx2(const float *pb, const float *pu, const float *py, const float *pk,
                                                   float *po, int cols, float a, float t, float u, bool full)
{
    const __m256i spread[3] = {_mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2), _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                               _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)};
    const __m256 va = _mm256_set1_ps(a), vt = _mm256_set1_ps(t), vu = _mm256_set1_ps(u);
    int c = 0;
    for (; c + 8 <= cols; c += 8) {
        const __m256 d = _mm256_mul_ps(va, _mm256_sub_ps(_mm256_loadu_ps(py + c), _mm256_loadu_ps(pk + c)));
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * c + 8 * k;
            const __m256 v = _mm256_add_ps(_mm256_loadu_ps(pb + i), _mm256_permutevar8x32_ps(d, spread[k]));
            _mm256_storeu_ps(po + i, full ? v : _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(pu + i), vu),
                                                               _mm256_mul_ps(v, vt)));
        }
    }
    return c;
}
#endif

} // namespace

void setVectorKernelsEnabled(bool enabled)
{
#if defined(__x86_64__)
    vectorKernels = enabled;
#else
    Q_UNUSED(enabled)
#endif
}

namespace kernels {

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
    cv::GaussianBlur(src, dst, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
}

void boxMean(const cv::Mat &src, cv::Mat &dst, int r)
{
    cv::boxFilter(src, dst, CV_32F, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), true, cv::BORDER_REFLECT);
}

// Guided filter of p with guide I (both single channel float). q may be p or I.
void guidedJoint(const cv::Mat &I, const cv::Mat &p, cv::Mat &q, int r, double eps, const ProcessContext *ctx)
{
    const auto look = [ctx] {
        if (ctx)
            ctx->checkCancel();
    };
    thread_local TileBuffer buffers[5];
    cv::Mat &mI = buffers[0].get(I.size(), CV_32F), &mp = buffers[1].get(I.size(), CV_32F);
    cv::Mat &mIp = buffers[2].get(I.size(), CV_32F), &mII = buffers[3].get(I.size(), CV_32F);
    cv::Mat &prod = buffers[4].get(I.size(), CV_32F);
    boxMean(I, mI, r);
    look();
    boxMean(p, mp, r);
    look();
    cv::multiply(I, p, prod);
    boxMean(prod, mIp, r);
    look();
    cv::multiply(I, I, prod);
    boxMean(prod, mII, r);
    look();
    // Coefficients a (into mIp) and b (into mII) in one pass.
    const float e = float(eps);
    for (int y = 0; y < I.rows; ++y) {
        const float *pI = mI.ptr<float>(y), *pp = mp.ptr<float>(y);
        float *pa = mIp.ptr<float>(y), *pb = mII.ptr<float>(y);
        for (int x = 0; x < I.cols; ++x) {
            const float cov = pa[x] - pI[x] * pp[x];
            const float var = pb[x] - pI[x] * pI[x];
            const float a = cov / (var + e);
            pa[x] = a;
            pb[x] = pp[x] - a * pI[x];
        }
    }
    look();
    boxMean(mIp, mI, r);
    look();
    boxMean(mII, mp, r);
    look();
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
    if (((src.cols | src.rows) & 1) == 0) {
        cv::resize(src, dst, cv::Size(src.cols / 2, src.rows / 2), 0, 0, cv::INTER_AREA);
        return;
    }
    thread_local TileBuffer paddedBuffer;
    cv::Mat &padded = paddedBuffer.get(cv::Size(src.cols + (src.cols & 1), src.rows + (src.rows & 1)), src.type());
    cv::copyMakeBorder(src, padded, 0, src.rows & 1, 0, src.cols & 1, cv::BORDER_REPLICATE);
    cv::resize(padded, dst, cv::Size(padded.cols / 2, padded.rows / 2), 0, 0, cv::INTER_AREA);
}

// Back to full resolution from a grid made by halfSize: exactly twice the
// size, cut to `size`.
void upTo(const cv::Mat &src, cv::Mat &dst, cv::Size size)
{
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
    TileOp op;
    op.margin = margin;
    op.fn = std::move(fn);
    return op;
}

} // namespace kernels

// ---------------------------------------------------------------- tiling

void forEachTile(cv::Size size, int tile, const ProcessContext &ctx,
                 const std::function<void(const cv::Rect &core)> &fn)
{
    ctx.checkCancel();
    if (size.width <= 0 || size.height <= 0)
        return;
    const int nx = (size.width + tile - 1) / tile;
    const int ny = (size.height + tile - 1) / tile;
    const int total = nx * ny;
    ItemProgress done(ctx, total);
    PixelThreads::runParallel(total, [&](int i) {
        ctx.checkCancel();
        const int tx = i % nx, ty = i / nx;
        const cv::Rect core(tx * tile, ty * tile, std::min(tile, size.width - tx * tile),
                            std::min(tile, size.height - ty * tile));
        fn(core);
        done.finished();
    });
    ctx.checkCancel();
}

void forEachStrip(int height, int rows, const ProcessContext &ctx, const std::function<void(int, int)> &fn)
{
    ctx.checkCancel();
    if (height <= 0)
        return;
    const int total = (height + rows - 1) / rows;
    ItemProgress done(ctx, total);
    PixelThreads::runParallel(total, [&](int i) {
        ctx.checkCancel();
        fn(i * rows, std::min(height, (i + 1) * rows));
        done.finished();
    });
    ctx.checkCancel();
}

void copyInStrips(const cv::Mat &src, cv::Mat &dst, const ProcessContext &ctx)
{
    CV_Assert(dst.data != src.data || dst.empty());
    dst.create(src.size(), src.type());
    forEachStrip(src.rows, 64, ctx.withProgress({}), [&](int y0, int y1) {
        src.rowRange(y0, y1).copyTo(dst.rowRange(y0, y1));
    });
}

namespace {

// One tap of an area reduction: source offset, destination offset (both in
// samples) and weight.
struct AreaTap
{
    int si;
    int di;
    float alpha;
};

// The taps of an area reduction along one axis, formed as cv::resize forms
// them (INTER_AREA at a scale that is not a whole number), so that the
// result is the same to the bit.
std::vector<AreaTap> areaTaps(int ssize, int dsize, int cn, double scale)
{
    std::vector<AreaTap> tab;
    tab.reserve(size_t(ssize) * 2);
    for (int dx = 0; dx < dsize; ++dx) {
        const double fsx1 = dx * scale;
        const double fsx2 = fsx1 + scale;
        const double cellWidth = std::min(scale, ssize - fsx1);
        int sx1 = cvCeil(fsx1), sx2 = cvFloor(fsx2);
        sx2 = std::min(sx2, ssize - 1);
        sx1 = std::min(sx1, sx2);
        if (sx1 - fsx1 > 1e-3)
            tab.push_back({(sx1 - 1) * cn, dx * cn, float((sx1 - fsx1) / cellWidth)});
        for (int sx = sx1; sx < sx2; ++sx)
            tab.push_back({sx * cn, dx * cn, float(1.0 / cellWidth)});
        if (fsx2 - sx2 > 1e-3)
            tab.push_back({sx2 * cn, dx * cn, float(std::min(std::min(fsx2 - sx2, 1.), cellWidth) / cellWidth)});
    }
    return tab;
}

// Destination rows [dy0, dy1) of an area reduction: every source row of
// a destination row weighted across, then the rows summed in order, with the
// same float operations in the same order as cv::resize.
template<typename T>
void areaRows(const cv::Mat &src, cv::Mat &dst, const std::vector<AreaTap> &xtab, const std::vector<AreaTap> &ytab,
              const std::vector<int> &rowStart, int dy0, int dy1, const ProcessContext &ctx)
{
    const int cn = dst.channels(), width = dst.cols * cn;
    thread_local std::vector<float> buffer;
    buffer.resize(size_t(width) * 2);
    float *buf = buffer.data(), *sum = buf + width;
    std::fill(sum, sum + width, 0.0f);
    const int jEnd = rowStart[dy1];
    int prev = ytab[rowStart[dy0]].di;
    for (int j = rowStart[dy0]; j < jEnd; ++j) {
        const float beta = ytab[j].alpha;
        const int dy = ytab[j].di;
        const T *S = src.ptr<T>(ytab[j].si);
        std::fill(buf, buf + width, 0.0f);
        if (cn == 1) {
            for (const AreaTap &t : xtab)
                buf[t.di] += S[t.si] * t.alpha;
        } else if (cn == 3) {
            for (const AreaTap &t : xtab) {
                const float t0 = buf[t.di] + S[t.si] * t.alpha;
                const float t1 = buf[t.di + 1] + S[t.si + 1] * t.alpha;
                const float t2 = buf[t.di + 2] + S[t.si + 2] * t.alpha;
                buf[t.di] = t0;
                buf[t.di + 1] = t1;
                buf[t.di + 2] = t2;
            }
        } else {
            for (const AreaTap &t : xtab)
                for (int c = 0; c < cn; ++c)
                    buf[t.di + c] += S[t.si + c] * t.alpha;
        }
        if (dy != prev) {
            T *D = dst.ptr<T>(prev);
            for (int x = 0; x < width; ++x) {
                D[x] = cv::saturate_cast<T>(sum[x]);
                sum[x] = beta * buf[x];
            }
            prev = dy;
            // A row of a large reduction reads many source rows.
            ctx.checkCancel();
        } else {
            for (int x = 0; x < width; ++x)
                sum[x] += beta * buf[x];
        }
    }
    T *D = dst.ptr<T>(prev);
    for (int x = 0; x < width; ++x)
        D[x] = cv::saturate_cast<T>(sum[x]);
}

} // namespace

namespace kernels {

void lanczosResize(const cv::Mat &src, cv::Mat &dst, cv::Size size, cv::Mat &across, const ProcessContext &ctx)
{
    CV_Assert(across.data != src.data || across.empty());
    // Along the rows first, strip by strip of rows (the other axis keeps
    // its size, which cv::resize takes as whole taps of weight 1), then down
    // the columns, strip by strip of columns: each pass's own taps, so each
    // pixel is the one-pass resize's to the bit.
    const ProcessContext quiet = ctx.withProgress({});
    across.create(src.rows, size.width, src.type());
    forEachStrip(src.rows, 64, quiet, [&](int y0, int y1) {
        cv::Mat out = across.rowRange(y0, y1);
        cv::resize(src.rowRange(y0, y1), out, out.size(), 0, 0, cv::INTER_LANCZOS4);
    });
    dst.create(size, src.type());
    constexpr int kColumns = 128;
    forEachStrip((size.width + kColumns - 1) / kColumns, 1, quiet, [&](int i0, int i1) {
        const cv::Range columns(i0 * kColumns, std::min(size.width, i1 * kColumns));
        cv::Mat out = dst.colRange(columns);
        cv::resize(across.colRange(columns), out, out.size(), 0, 0, cv::INTER_LANCZOS4);
    });
}

void areaResize(const cv::Mat &src, cv::Mat &dst, cv::Size size, const ProcessContext &ctx)
{
    ctx.checkCancel();
    const int cn = src.channels(), depth = src.depth();
    const double scaleX = 1.0 / (double(size.width) / src.cols), scaleY = 1.0 / (double(size.height) / src.rows);
    const bool supported = (depth == CV_8U || depth == CV_16U || depth == CV_32F) && cn <= 4;
    if (!supported || size == src.size() || scaleX < 1 || scaleY < 1) {
        // Copies, enlargements and other types: cv::resize in one pass.
        cv::resize(src, dst, size, 0, 0, cv::INTER_AREA);
        return;
    }
    const int rows = std::max(8, int((1 << 18) / std::max(1, size.width * cn)));
    const int ix = cv::saturate_cast<int>(scaleX), iy = cv::saturate_cast<int>(scaleY);
    if (std::abs(scaleX - ix) < DBL_EPSILON && std::abs(scaleY - iy) < DBL_EPSILON) {
        // A whole-number scale averages blocks: each strip of rows is
        // cv::resize of its own block of source rows.
        dst.create(size, src.type());
        forEachStrip(size.height, rows, ctx, [&](int y0, int y1) {
            cv::Mat part = dst.rowRange(y0, y1);
            cv::resize(src.rowRange(y0 * iy, y1 * iy), part, part.size(), 0, 0, cv::INTER_AREA);
        });
        return;
    }
    const std::vector<AreaTap> xtab = areaTaps(src.cols, size.width, cn, scaleX);
    const std::vector<AreaTap> ytab = areaTaps(src.rows, size.height, 1, scaleY);
    std::vector<int> rowStart(size_t(size.height) + 1);
    for (size_t k = 0, dy = 0; k < ytab.size(); ++k)
        if (k == 0 || ytab[k].di != ytab[k - 1].di)
            rowStart[dy++] = int(k);
    rowStart[size.height] = int(ytab.size());
    dst.create(size, src.type());
    forEachStrip(size.height, rows, ctx, [&](int y0, int y1) {
        if (depth == CV_8U)
            areaRows<uchar>(src, dst, xtab, ytab, rowStart, y0, y1, ctx);
        else if (depth == CV_16U)
            areaRows<ushort>(src, dst, xtab, ytab, rowStart, y0, y1, ctx);
        else
            areaRows<float>(src, dst, xtab, ytab, rowStart, y0, y1, ctx);
    });
}

} // namespace kernels

void applyOp(const cv::Mat &src, cv::Mat &dst, const TileOp &op, cv::Point origin, const ProcessContext &ctx)
{
    dst.create(src.size(), CV_32FC3);
    forEachTile(src.size(), kTile, ctx, [&](const cv::Rect &core) {
        const cv::Rect ext = evenExpanded(core, op.margin, src.size());
        cv::Mat out;
        op.fn(src(ext), out, origin + ext.tl());
        clamp01(out);
        out(cv::Rect(core.x - ext.x, core.y - ext.y, core.width, core.height)).copyTo(dst(core));
    });
}

cv::Rect expanded(const cv::Rect &r, int margin, cv::Size bounds)
{
    cv::Rect e(r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin);
    return e & cv::Rect(0, 0, bounds.width, bounds.height);
}

// ---------------------------------------------------------------- helpers

void lumaOf(const cv::Mat &rgb, cv::Mat &y)
{
    cv::transform(rgb, y, cv::Matx13f(0.299f, 0.587f, 0.114f));
}

void addLumaDelta(cv::Mat &rgb, const cv::Mat &yOld, const cv::Mat &yNew)
{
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
    if (t >= 1.0) {
        if (dst.data != b.data)
            b.copyTo(dst);
        return;
    }
    cv::addWeighted(a, 1.0 - t, b, t, 0.0, dst);
}

void guidedSmooth(const cv::Mat &src, cv::Mat &dst, int radius, double eps, const ProcessContext *ctx)
{
    // guidedJoint with the picture as its own guide: the mean and the mean
    // square serve for both the guide and the input, so two of its six box
    // filters are not needed (the same values).
    const auto look = [ctx] {
        if (ctx)
            ctx->checkCancel();
    };
    thread_local TileBuffer buffers[3];
    cv::Mat &mean = buffers[0].get(src.size(), CV_32F), &meanSq = buffers[1].get(src.size(), CV_32F);
    cv::Mat &prod = buffers[2].get(src.size(), CV_32F);
    kernels::boxMean(src, mean, radius);
    look();
    cv::multiply(src, src, prod);
    kernels::boxMean(prod, meanSq, radius);
    look();
    const float e = float(eps);
    for (int y = 0; y < src.rows; ++y) {
        float *pm = mean.ptr<float>(y), *ps = meanSq.ptr<float>(y);
        for (int x = 0; x < src.cols; ++x) {
            const float var = ps[x] - pm[x] * pm[x];
            const float a = var / (var + e);
            ps[x] = pm[x] - a * pm[x];   // b
            pm[x] = a;
        }
    }
    look();
    kernels::boxMean(mean, prod, radius);
    look();
    kernels::boxMean(meanSq, mean, radius);
    look();
    dst.create(src.size(), CV_32F);
    for (int y = 0; y < src.rows; ++y) {
        const float *pa = prod.ptr<float>(y), *pb = mean.ptr<float>(y), *pI = src.ptr<float>(y);
        float *pq = dst.ptr<float>(y);
        for (int x = 0; x < src.cols; ++x)
            pq[x] = pa[x] * pI[x] + pb[x];
    }
}

void unsharpLuma(cv::Mat &rgb, double sigma, double amount)
{
    if (amount <= 0.0)
        return;
    cv::Mat y, blur;
    lumaOf(rgb, y);
    gaussian(y, blur, sigma);
    cv::Mat ySharp = y + amount * (y - blur);
    addLumaDelta(rgb, y, ySharp);
}

namespace kernels {

// out = blend of `under` toward (base + amount * (Y - blur(Y))), Y the luma
// of base, by opacity: unsharpLuma and blendInto in one pass over the tile.
void sharpenLumaOver(const cv::Mat &base, const cv::Mat &under, double sigma, double amount, double opacity,
                     cv::Mat &out)
{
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
        for (; c < base.cols; ++c) {
            const float d = a * (py[c] - pk[c]);
            for (int k = 0; k < 3; ++k) {
                const float v = pb[3 * c + k] + d;
                po[3 * c + k] = full ? v : pu[3 * c + k] * u + v * t;
            }
        }
    }
}

namespace {

// Richardson-Lucy on a single channel with a caller-supplied blur (the PSF).
void richardsonLucy(const cv::Mat &observed, cv::Mat &estimate, int iterations, double damping,
                    const std::function<void(const cv::Mat &, cv::Mat &)> &blur,
                    const std::function<void(const cv::Mat &, cv::Mat &)> &blurFlipped, const ProcessContext *ctx)
{
    const cv::Mat obs = cv::max(observed, 1e-4);
    estimate = obs.clone();
    cv::Mat conv, ratio, corr;
    for (int i = 0; i < iterations; ++i) {
        // The result of a cancelled request is thrown away: stop early.
        if (ctx)
            ctx->checkCancel();
        blur(estimate, conv);
        cv::divide(obs, cv::max(conv, 1e-4), ratio);
        if (ctx)
            ctx->checkCancel();
        blurFlipped(ratio, corr);
        if (damping > 0.0) {
            corr = 1.0 + (corr - 1.0) * (1.0 - damping);
        }
        cv::min(cv::max(corr, 0.5), 2.0, corr);
        estimate = estimate.mul(corr);
    }
}

} // namespace

void correlateInStrips(const cv::Mat &src, cv::Mat &dst, const cv::Mat &kernel, const ProcessContext *ctx)
{
    CV_Assert(src.type() == CV_32FC1 && kernel.type() == CV_32FC1);
    const int ax = kernel.cols / 2, ay = kernel.rows / 2;
    // The taps that count, in the kernel's row order; every pixel sums them
    // in that order, whichever strip it falls in.
    struct Tap
    {
        int dy;
        int dx;
        float k;
    };
    std::vector<Tap> taps;
    for (int i = 0; i < kernel.rows; ++i)
        for (int j = 0; j < kernel.cols; ++j)
            if (const float k = kernel.at<float>(i, j); k != 0.0f)
                taps.push_back({i, j, k});
    thread_local TileBuffer paddedBuffer;
    cv::Mat &padded = paddedBuffer.get(cv::Size(src.cols + 2 * ax, src.rows + 2 * ay), CV_32F);
    cv::copyMakeBorder(src, padded, ay, ay, ax, ax, cv::BORDER_REFLECT);
    dst.create(src.size(), CV_32F);
    if (taps.empty()) {
        dst.setTo(0);
        return;
    }
    constexpr int kStripRows = 32;
    const int w = src.cols;
    for (int y0 = 0; y0 < src.rows; y0 += kStripRows) {
        if (ctx)
            ctx->checkCancel();
        for (int y = y0; y < std::min(src.rows, y0 + kStripRows); ++y) {
            float *__restrict d = dst.ptr<float>(y);
            const Tap &first = taps.front();
            const float *s = padded.ptr<float>(y + first.dy) + first.dx;
            for (int x = 0; x < w; ++x)
                d[x] = first.k * s[x];
            for (size_t t = 1; t < taps.size(); ++t) {
                const float k = taps[t].k;
                const float *__restrict p = padded.ptr<float>(y + taps[t].dy) + taps[t].dx;
                for (int x = 0; x < w; ++x)
                    d[x] += k * p[x];
            }
        }
    }
}

namespace {

// One row of a separable correlation: down the columns by ky over the rows
// `rows` (ny of them, the borders already mirrored), into `line` with ax
// mirrored columns on either side, then along the row by kx. Each sum starts
// from the first tap's product and adds the others' in the kernel's order;
// the portable and the AVX2 copies make the same floats (no fused
// multiply-add in either). What becomes of the row is the Finish's: a copy,
// or a step of Richardson-Lucy.
struct SeparableRow
{
    const float *kx;
    int nx;
    const float *ky;
    int ny;
    int w;
};

struct Finish
{
    enum Kind { Copy, Ratio, Correct } kind;
    float *out;            // the row written (Copy, Ratio) or corrected (Correct)
    const float *obs;      // Ratio: the observation's row
    float keep = 1.0f;     // Correct: the share of the correction kept
    bool damped = false;
};

__attribute__((always_inline)) inline void mirrorLine(float *line, int w, int ax)
{
    // BORDER_REFLECT: column -1 is column 0, column w is column w - 1.
    float *l = line + ax;
    for (int j = 1; j <= ax; ++j) {
        l[-j] = l[cv::borderInterpolate(-j, w, cv::BORDER_REFLECT)];
        l[w - 1 + j] = l[cv::borderInterpolate(w - 1 + j, w, cv::BORDER_REFLECT)];
    }
}

__attribute__((always_inline)) inline void finishRow(const Finish &f, const float *blurred, int w)
{
    float *__restrict out = f.out;
    switch (f.kind) {
    case Finish::Copy:
        for (int x = 0; x < w; ++x)
            out[x] = blurred[x];
        break;
    case Finish::Ratio:
        // observed / blur(estimate)
        for (int x = 0; x < w; ++x)
            out[x] = f.obs[x] / std::max(blurred[x], 1e-4f);
        break;
    case Finish::Correct:
        // estimate *= blur(ratio), damped toward 1 and kept within 0.5 .. 2
        for (int x = 0; x < w; ++x) {
            const float c = f.damped ? 1.0f + (blurred[x] - 1.0f) * f.keep : blurred[x];
            out[x] = out[x] * std::min(std::max(c, 0.5f), 2.0f);
        }
        break;
    }
}

// Σ taps[i] · base(i)[x], where base(i) is the start of the i-th source:
// a row above and below for the vertical pass, the line shifted by i for
// the horizontal one.
template <typename Base>
__attribute__((always_inline)) inline float tapSum(const float *taps, int n, Base base, int x)
{
    float acc = taps[0] * base(0)[x];
    for (int i = 1; i < n; ++i)
        acc = acc + taps[i] * base(i)[x];
    return acc;
}

void separableRowPortable(const SeparableRow &k, const float *const *rows, float *line, float *blurred,
                          const Finish &finish)
{
    const int ax = k.nx / 2;
    const auto row = [rows](int i) { return rows[i]; };
    const auto shifted = [line](int j) { return line + j; };
    for (int x = 0; x < k.w; ++x)
        line[ax + x] = tapSum(k.ky, k.ny, row, x);
    mirrorLine(line, k.w, ax);
    for (int x = 0; x < k.w; ++x)
        blurred[x] = tapSum(k.kx, k.nx, shifted, x);
    finishRow(finish, blurred, k.w);
}

#if defined(__x86_64__)
// out[x] = tapSum(taps, n, base, x) for x in [0, w), in the same order of
// additions: four vectors at a time, so four sums in flight hide the adds'
// latency.
template <typename Base>
__attribute__((target("avx2"), always_inline)) inline void tapSumsAvx2(const float *taps, int n, Base base, float *out,
                                                                     int w)
{
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        __m256 kv = _mm256_set1_ps(taps[0]);
        const float *b = base(0) + x;
        __m256 a0 = _mm256_mul_ps(kv, _mm256_loadu_ps(b));
        __m256 a1 = _mm256_mul_ps(kv, _mm256_loadu_ps(b + 8));
        __m256 a2 = _mm256_mul_ps(kv, _mm256_loadu_ps(b + 16));
        __m256 a3 = _mm256_mul_ps(kv, _mm256_loadu_ps(b + 24));
        for (int i = 1; i < n; ++i) {
            kv = _mm256_set1_ps(taps[i]);
            b = base(i) + x;
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(kv, _mm256_loadu_ps(b)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(kv, _mm256_loadu_ps(b + 8)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(kv, _mm256_loadu_ps(b + 16)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(kv, _mm256_loadu_ps(b + 24)));
        }
        _mm256_storeu_ps(out + x, a0);
        _mm256_storeu_ps(out + x + 8, a1);
        _mm256_storeu_ps(out + x + 16, a2);
        _mm256_storeu_ps(out + x + 24, a3);
    }
    for (; x + 8 <= w; x += 8) {
        __m256 a = _mm256_mul_ps(_mm256_set1_ps(taps[0]), _mm256_loadu_ps(base(0) + x));
        for (int i = 1; i < n; ++i)
            a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_set1_ps(taps[i]), _mm256_loadu_ps(base(i) + x)));
        _mm256_storeu_ps(out + x, a);
    }
    for (; x < w; ++x)
        out[x] = tapSum(taps, n, base, x);
}

__attribute__((target("avx2"))) void separableRowAvx2(const SeparableRow &k, const float *const *rows, float *line,
                                                      float *blurred, const Finish &finish)
{
    const int ax = k.nx / 2;
    tapSumsAvx2(k.ky, k.ny, [rows](int i) { return rows[i]; }, line + ax, k.w);
    mirrorLine(line, k.w, ax);
    tapSumsAvx2(k.kx, k.nx, [line](int j) { return line + j; }, blurred, k.w);
    finishRow(finish, blurred, k.w);
}
#endif

// Runs a separable correlation of `src` over its rows in strips of 32, with
// a look at the cancel flag before each strip; finishFor(y) says what
// becomes of row y.
template <typename FinishFor>
void separableInStrips(const cv::Mat &src, const cv::Mat &kx, const cv::Mat &ky, const ProcessContext *ctx,
                       FinishFor &&finishFor)
{
    CV_Assert(src.type() == CV_32FC1 && kx.type() == CV_32FC1 && ky.type() == CV_32FC1);
    CV_Assert(kx.isContinuous() && ky.isContinuous() && kx.total() > 0 && ky.total() > 0);
    const SeparableRow k {kx.ptr<float>(), int(kx.total()), ky.ptr<float>(), int(ky.total()), src.cols};
    const int ay = k.ny / 2;
    thread_local TileBuffer lineBuffer, rowBuffer;
    float *line = lineBuffer.get(cv::Size(src.cols + k.nx, 1), CV_32F).ptr<float>();
    float *blurred = rowBuffer.get(cv::Size(src.cols, 1), CV_32F).ptr<float>();
    std::vector<const float *> rows(size_t(k.ny));
#if defined(__x86_64__)
    const bool avx2 = hasAvx2();
#endif
    constexpr int kStripRows = 32;
    for (int y0 = 0; y0 < src.rows; y0 += kStripRows) {
        if (ctx)
            ctx->checkCancel();
        for (int y = y0; y < std::min(src.rows, y0 + kStripRows); ++y) {
            for (int i = 0; i < k.ny; ++i)
                rows[size_t(i)] = src.ptr<float>(cv::borderInterpolate(y - ay + i, src.rows, cv::BORDER_REFLECT));
            const Finish finish = finishFor(y);
#if defined(__x86_64__)
            if (avx2)
                separableRowAvx2(k, rows.data(), line, blurred, finish);
            else
#endif
                separableRowPortable(k, rows.data(), line, blurred, finish);
        }
    }
}

} // namespace

void correlateSeparableInStrips(const cv::Mat &src, cv::Mat &dst, const cv::Mat &kx, const cv::Mat &ky,
                                const ProcessContext *ctx)
{
    CV_Assert(dst.data != src.data || dst.empty());
    dst.create(src.size(), CV_32F);
    separableInStrips(src, kx, ky, ctx, [&](int y) { return Finish {Finish::Copy, dst.ptr<float>(y), nullptr}; });
}

void richardsonLucySeparable(const cv::Mat &observed, cv::Mat &estimate, const cv::Mat &kernel, int iterations,
                             double damping, const ProcessContext *ctx)
{
    CV_Assert(observed.type() == CV_32FC1);
    // The steps of richardsonLucy(), fused into the rows of the two blurs: a
    // symmetric kernel is its own mirror image, so the blur and its adjoint
    // are one.
    thread_local TileBuffer obsBuffer, ratioBuffer;
    cv::Mat &obs = obsBuffer.get(observed.size(), CV_32F);
    cv::max(observed, 1e-4, obs);
    cv::Mat &ratio = ratioBuffer.get(observed.size(), CV_32F);
    estimate.create(observed.size(), CV_32F);
    obs.copyTo(estimate);
    const bool damped = damping > 0.0;
    const float keep = float(1.0 - damping);
    for (int it = 0; it < iterations; ++it) {
        separableInStrips(estimate, kernel, kernel, ctx,
                          [&](int y) { return Finish {Finish::Ratio, ratio.ptr<float>(y), obs.ptr<float>(y)}; });
        separableInStrips(ratio, kernel, kernel, ctx, [&](int y) {
            return Finish {Finish::Correct, estimate.ptr<float>(y), nullptr, keep, damped};
        });
    }
}

void rlGaussianLuma(cv::Mat &rgb, double sigma, int iterations, double damping, double amount,
                    const ProcessContext *ctx)
{
    cv::Mat y, est;
    lumaOf(rgb, y);
    auto g = [sigma](const cv::Mat &s, cv::Mat &d) { gaussian(s, d, sigma); };
    richardsonLucy(y, est, iterations, damping, g, g, ctx);
    cv::Mat yNew = y + amount * (est - y);
    addLumaDelta(rgb, y, yNew);
}

} // namespace kernels

void richardsonLucyLuma(cv::Mat &rgb, const cv::Mat &psf, int iterations, double damping, const ProcessContext *ctx)
{
    cv::Mat flipped;
    cv::flip(psf, flipped, -1);
    cv::Mat y, est;
    lumaOf(rgb, y);
    // A line (a motion blur) has few taps: summed directly, in strips with
    // looks between them. A dense blur goes to OpenCV, which takes large
    // ones through the Fourier domain.
    const bool sparse = cv::countNonZero(psf) <= 2 * std::max(psf.rows, psf.cols) + 1;
    const auto blurWith = [&](const cv::Mat &k) {
        return [&k, sparse, ctx](const cv::Mat &s, cv::Mat &d) {
            if (sparse)
                kernels::correlateInStrips(s, d, k, ctx);
            else
                cv::filter2D(s, d, CV_32F, k, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
        };
    };
    richardsonLucy(y, est, iterations, damping, blurWith(psf), blurWith(flipped), ctx);
    addLumaDelta(rgb, y, est);
}

// ---------------------------------------------------------------- statistics

ImageStats computeStats(const cv::Mat &thumb, cv::Size fullSize, const ProcessContext *ctx)
{
    // Each reading below is a pass over the small copy: with a context, the
    // cancel flag is looked at between them.
    const auto look = [ctx] {
        if (ctx)
            ctx->checkCancel();
    };
    ImageStats st;
    st.thumb = thumb;
    st.fullSize = fullSize;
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
            if (acc > half) {
                st.medianLuma = i / 1023.0;
                break;
            }
        }
    }

    // Gray world over well-exposed pixels; gains keep the mean luma.
    // Every step writes a new buffer, whose first touch is slow on a loaded
    // machine: look between the steps.
    look();
    {
        cv::Mat mx, mn;
        cv::Mat ch[3];
        cv::split(thumb, ch);
        look();
        cv::max(ch[0], ch[1], mx);
        cv::max(mx, ch[2], mx);
        look();
        cv::min(ch[0], ch[1], mn);
        cv::min(mn, ch[2], mn);
        look();
        cv::Mat mask = (mx < 0.96) & (mn > 0.02);
        look();
        if (cv::countNonZero(mask) < int(thumb.total() / 20))
            mask = cv::Mat();
        const cv::Scalar m = cv::mean(thumb, mask);
        const double lum = 0.299 * m[0] + 0.587 * m[1] + 0.114 * m[2];
        for (int c = 0; c < 3; ++c)
            st.grayWorldGains[c] = m[c] > 1e-4 ? std::clamp(lum / m[c], 0.25, 4.0) : 1.0;
    }

    // The light's colour from the same estimate the analysis proposes by: it
    // is taken only where the readings agree on its direction, so a sunset
    // or a forest keeps its colour, and weighted by how far the shadows
    // share it. Estimated once per image, not per request.
    look();
    {
        const autopilot::IlluminantEstimate light = autopilot::estimateIlluminant(thumb);
        if (light.measured) {
            const double r = std::exp(light.correction[0]), b = std::exp(light.correction[1]);
            const double luma = 0.299 * r + 0.587 + 0.114 * b;
            st.balanceGains = cv::Vec3d(luma / r, luma, luma / b);
            for (int c = 0; c < 3; ++c)
                st.balanceGains[c] = std::clamp(st.balanceGains[c], 0.25, 4.0);
        }
    }

    // Dominant gradient direction; motion blur runs across it.
    look();
    {
        cv::Mat gx, gy;
        cv::Sobel(y, gx, CV_32F, 1, 0);
        cv::Sobel(y, gy, CV_32F, 0, 1);
        const double jxx = cv::sum(gx.mul(gx))[0], jyy = cv::sum(gy.mul(gy))[0], jxy = cv::sum(gx.mul(gy))[0];
        st.motionAngle = 0.5 * std::atan2(2 * jxy, jxx - jyy) + CV_PI / 2;
    }
    return st;
}

} // namespace pixwork
