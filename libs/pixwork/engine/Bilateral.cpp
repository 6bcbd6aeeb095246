// The bilateral filters of 8-bit and float tiles, with their vector (AVX2)
// forms: attribute-selected target code, chosen at run time.

#include "Kernels.h"

#include <opencv2/imgproc.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace pixwork {

using namespace kernels;

namespace {

#if defined(__x86_64__)
// exp(x) for x <= 0, 8 at a time, relative error about 1e-7 (Cephes expf);
// 0 below the smallest normal float.
__attribute__((target("avx2,fma"))) inline __m256 expAvx2(__m256 x)
{
    // The mask is taken from the original x, before the next line clamps it. At the clamp of -87,
    // n comes out as -126, so n + 127 is 1 and the exponent built below is still that of a normal
    // float.
    const __m256 tooSmall = _mm256_cmp_ps(x, _mm256_set1_ps(-87.0f), _CMP_LT_OQ);
    x = _mm256_max_ps(x, _mm256_set1_ps(-87.0f));
    // n is x / ln 2 rounded to the nearest integer, so that exp(x) = 2^n * exp(r) with r no larger
    // than about 0.35 either way. For x = -1: -1.443 + 0.5 = -0.943, floor gives n = -1 and r =
    // -0.307; exp(r) = 0.736, halved, is 0.368.
    const __m256 n = _mm256_floor_ps(_mm256_fmadd_ps(x, _mm256_set1_ps(1.44269504088896341f), _mm256_set1_ps(0.5f)));
    // ln 2 is subtracted in two parts: 0.693359375 has few significant bits, so its product with n
    // carries no rounding error, and the next line puts back the small remainder. One rounded
    // constant would lose digits of r when n is large.
    x = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    x = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), x);
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, x, _mm256_set1_ps(5.0000001201e-1f));
    // The Horner steps above gave the factor of x^2 and higher; this adds the two leading terms,
    // as p * x^2 + x + 1.
    p = _mm256_add_ps(_mm256_fmadd_ps(_mm256_mul_ps(p, x), x, x), _mm256_set1_ps(1.0f));
    // 2^n is made by writing the biased exponent n + 127 straight into bits 23 and up of a float.
    // n is already integral, so the conversion does not round.
    const __m256i e = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_andnot_ps(tooSmall, _mm256_mul_ps(p, _mm256_castsi256_ps(e)));
}
#endif

// The 13 pixels within radius 2 and their ring (squared distance 0, 1, 2, 4).
struct Tap
{
    // ring is an index into the weight tables, not the squared distance itself: ring 3 stands for
    // squared distance 4.
    int dy, dx, ring;
};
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
        // Index of output pixel (0, y) in the bordered planes: two rows down and two columns in.
        // With w = 10 and ps = 22, row 0 starts at 46. The largest tap offset is 2, so the taps
        // stay within the border.
        const int c0 = (y + 2) * ps + 2;
        for (int x = xFrom; x < w; ++x) {
            const float cr = planes[0][c0 + x], cg = planes[1][c0 + x], cb = planes[2][c0 + x];
            float sw = 0, sr = 0, sg = 0, sb = 0;
            for (const Tap &t : kTaps) {
                const int i = c0 + t.dy * ps + t.dx + x;
                const float nr = planes[0][i], ng = planes[1][i], nb = planes[2][i];
                // The planes hold whole numbers 0..255, so this sum is exact and int(d) below
                // loses nothing. Its largest value, 765, stays inside the ring's 768 entries.
                const float d = std::abs(nr - cr) + std::abs(ng - cg) + std::abs(nb - cb);
                const float wt = lut[t.ring * kLutSize + int(d)];
                sw = sw + wt;
                sr = sr + wt * nr;
                sg = sg + wt * ng;
                sb = sb + wt * nb;
            }
            // sw is at least 1, because the centre tap has distance 0 and weight 1, so the
            // division needs no guard. The factor 1/255 also brings the 0..255 sums to the 0..1
            // range of the output.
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
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 gc = _mm256_set1_ps(gaussColor255);
    alignas(32) float r[8], g[8], b[8];
    for (int y = y0; y < y1; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        const int c0 = (y + 2) * ps + 2;
        // The last step may start less than 8 pixels before the end of the row. Its furthest lane,
        // with the tap two to the right, reads column w + 10 of the plane, which the stride of w +
        // 12 still covers.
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
                // Clearing the sign bit gives the absolute value. d stays in 0..255 units per
                // channel here, unlike the table, which is built from d / 255; gaussColor255
                // carries the missing 1/255^2.
                const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(signMask, _mm256_sub_ps(nr, cr)),
                                                             _mm256_andnot_ps(signMask, _mm256_sub_ps(ng, cg))),
                                               _mm256_andnot_ps(signMask, _mm256_sub_ps(nb, cb)));
                const __m256 wt = _mm256_mul_ps(_mm256_set1_ps(ringWeight[t.ring]),
                                                expAvx2(_mm256_mul_ps(gc, _mm256_mul_ps(d, d))));
                sw = _mm256_add_ps(sw, wt);
                sr = _mm256_add_ps(sr, _mm256_mul_ps(wt, nr));
                sg = _mm256_add_ps(sg, _mm256_mul_ps(wt, ng));
                sb = _mm256_add_ps(sb, _mm256_mul_ps(wt, nb));
            }
            // Lanes past the end of the row also have a centre weight of 1, so they divide by a
            // nonzero sum too; their results are dropped below.
            const __m256 k = _mm256_div_ps(_mm256_set1_ps(1.0f / 255.0f), sw);
            _mm256_store_ps(r, _mm256_mul_ps(sr, k));
            _mm256_store_ps(g, _mm256_mul_ps(sg, k));
            _mm256_store_ps(b, _mm256_mul_ps(sb, k));
            // Only lanes inside the row are written, since dst has no room past it. With w = 21
            // the step at x = 16 stores 5 pixels.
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

// Filters with the 13-tap disc and writes floats in 0..1, channels in the order of src8. dst has
// to be another Mat object than src8, because it is made again as CV_32FC3 before the source is
// read.
void bilateral5U8(const cv::Mat &src8, cv::Mat &dst, double sigmaColor, double sigmaSpace)
{
    CV_Assert(src8.type() == CV_8UC3);
    const int w = src8.cols, h = src8.rows;
    dst.create(src8.size(), CV_32FC3);
    if (w == 0 || h == 0)
        return;
    // Weights per ring and summed difference, as cv::bilateralFilter forms them.
    const bool vector = useVectorKernels();
    // Each thread keeps its own table and the sigmas it was built for, so tiles filtered with the
    // same settings reuse it without locking.
    thread_local std::vector<float> lut;
    thread_local double lutSigmas[2] = {-1, -1};
    // The sigmas are compared as passed in, before nonpositive ones are replaced by 1. The test
    // for an empty table is needed as well: a first call with both sigmas at -1 would otherwise
    // match the starting values.
    if (!vector && (lut.empty() || lutSigmas[0] != sigmaColor || lutSigmas[1] != sigmaSpace)) {
        lut.assign(4 * kLutSize, 0.0f);
        const double sc = sigmaColor > 0 ? sigmaColor : 1.0, ss = sigmaSpace > 0 ? sigmaSpace : 1.0;
        const double gc = -0.5 / (sc * sc), gs = -0.5 / (ss * ss);
        const int r2[4] = {0, 1, 2, 4};
        for (int ring = 0; ring < 4; ++ring) {
            const float space = float(std::exp(r2[ring] * gs));
            for (int d = 0; d < kLutSize; ++d) {
                // sigmaColor is therefore in units of the 0..1 range. With sigmaColor 0.1, d = 51
                // gives v = 0.2 and a colour weight of exp(-0.04 * 50) = exp(-2), about 0.135.
                const double v = d / 255.0;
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
    // BORDER_ISOLATED matters when src8 is a region of a larger picture: without it the border
    // would be taken from the pixels around the region instead of mirrored from the tile.
    cv::copyMakeBorder(src8, padded, 2, 2, 2, 2, cv::BORDER_REFLECT | cv::BORDER_ISOLATED);
    const int pw = w + 4, ph = h + 4;
    const int ps = pw + 8;
    const size_t plane = size_t(ps) * ph;
    // The store grows but is not made smaller, so it may be larger than this tile needs. Planes
    // are therefore placed by `plane`, not by the size of the Mat.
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
        // The store is reused, so these columns may still hold values of an earlier tile; vector
        // loads reach into them.
        for (int x = pw; x < ps; ++x)
            pr[x] = pg[x] = pb[x] = 0.0f;
    }
#if defined(__x86_64__)
    if (vector) {
        // The same fallback for nonpositive sigmas as in the table, so both versions filter alike.
        // The ring weights are exp(-r^2 / (2 ss^2)) for r^2 = 1, 2 and 4, hence the factors 0.5, 1
        // and 2.
        const double sc = sigmaColor > 0 ? sigmaColor : 1.0, ss = sigmaSpace > 0 ? sigmaSpace : 1.0;
        const float ringWeight[4] = {1.0f, float(std::exp(-0.5 / (ss * ss))), float(std::exp(-1.0 / (ss * ss))),
                                     float(std::exp(-2.0 / (ss * ss)))};
        bilateralRowsAvx2(planes, ps, w, 0, h, dst.ptr<float>(), dst.step, ringWeight,
                          float(-0.5 / (sc * sc) / (255.0 * 255.0)));
        return;
    }
#endif
    // This needs the table, which is filled only when `vector` is false; a build without the
    // vector code relies on useVectorKernels() returning false.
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
    // Only the first cn entries are set; for one channel the other two must not be read.
    const float *planes[3];
    int cn;
    int ps;
    int w, h, radius;
    // Belongs to the calling thread's table and is read by the scalar version only; when the
    // vector version runs, the table is not prepared.
    const float *lut;
    float scaleIndex;
    float lutLast;   // largest table position with a successor
    float gaussColor;
    // Runs in parallel with spaceWeights: entry k of both describes the same neighbour.
    std::vector<cv::Point> offsets;
    std::vector<float> spaceWeights;
};

void floatBilateralScalar(const FloatBilateral &f, float *dst, size_t dstStep, int xFrom)
{
    for (int y = 0; y < f.h; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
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
                // A not-a-number fails the comparison and goes to position 0, and an infinite
                // distance is capped at lutLast. Without this, idx could point outside the table.
                alpha = alpha >= 0.0f ? std::min(alpha, f.lutLast) : 0.0f;
                const int idx = int(std::floor(alpha));
                alpha = alpha - float(idx);
                // Linear interpolation between two entries: position 10.25 takes 0.75 of lut[10]
                // and 0.25 of lut[11]. At lutLast, idx + 1 is the table's final entry.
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
// CN repeats f.cn as a compile-time constant, so the channel loops have fixed bounds; the caller
// must pick the instance that matches f.cn.
template<int CN>
__attribute__((target("avx2,fma"))) void floatBilateralAvx2(const FloatBilateral &f, float *dst, size_t dstStep)
{
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 gc = _mm256_set1_ps(f.gaussColor);
    alignas(32) float out[3][8];
    for (int y = 0; y < f.h; ++y) {
        float *o = reinterpret_cast<float *>(reinterpret_cast<uchar *>(dst) + y * dstStep);
        const int c0 = (y + f.radius) * f.ps + f.radius;
        // Whole vectors run past the row here too: the furthest lane reads column w + 2 * radius +
        // 6, inside the 8 extra columns of the stride.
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
    CV_Assert(src.depth() == CV_32F && (cn == 1 || cn == 3) && src.data != dst.data);
    double minVal = 0, maxVal = 0;
    // reshape(1) views the channels as one, so the range covers all values of the tile together.
    cv::minMaxLoc(src.reshape(1), &minVal, &maxVal);
    // A flat tile would come out unchanged, and its range of about 0 would make the table scale
    // below divide by zero or blow up.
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
    // Runs after sigmaSpace has its fallback, since the radius may come from it: d = 0 with
    // sigmaSpace 2 gives 3, d = 5 gives 2, and d = 1 is raised to 1.
    const int radius = std::max(d <= 0 ? cvRound(sigmaSpace * 1.5) : d / 2, 1);

    FloatBilateral f;
    f.cn = cn;
    f.w = src.cols;
    f.h = src.rows;
    f.radius = radius;
    const int bins = (1 << 12) * cn;
    // The largest distance two pixels of the tile can have: the full range in each channel. With
    // range 0.5 and 3 channels len is 1.5 and scaleIndex 12288 / 1.5 = 8192, so a distance of
    // 0.375 falls on position 3072.
    const float len = float(maxVal - minVal) * cn;
    f.scaleIndex = bins / len;
    f.lutLast = float(bins);
    const bool vector = useVectorKernels();
    thread_local std::vector<float> lut;
    // Unlike the 8-bit table this one is rebuilt on each scalar call, because its scale follows
    // the tile's own value range.
    if (!vector) {
        lut.assign(bins + 2, 0.0f);
        float last = 1.0f;
        // The weights only fall with distance, so once one is 0 as a float the rest stay at the 0
        // that assign gave them. The two entries beyond `bins` let position lutLast be
        // interpolated.
        for (int i = 0; i < bins + 2 && last > 0.0f; ++i) {
            const double v = i / f.scaleIndex;
            lut[i] = last = float(std::exp(v * v * gaussColor));
        }
    }
    f.lut = lut.data();
    f.gaussColor = float(gaussColor);
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j) {
            const double r = std::sqrt(double(i) * i + double(j) * j);
            // Keeps a disc instead of the square: radius 1 leaves 5 neighbours, radius 2 leaves
            // 13. The centre is among them with weight 1, so the sum of weights is not zero.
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
    thread_local std::vector<int> columns;
    columns.resize(pw);
    // Source column for each bordered column, worked out once for the whole tile. With radius 2,
    // columns 0 and 1 map to source columns 1 and 0: the edge pixel itself is repeated by the
    // mirror.
    for (int x = 0; x < pw; ++x)
        columns[x] = cv::borderInterpolate(x - radius, f.w, cv::BORDER_REFLECT);
    for (int y = 0; y < ph; ++y) {
        const float *p = src.ptr<float>(cv::borderInterpolate(y - radius, f.h, cv::BORDER_REFLECT));
        for (int c = 0; c < cn; ++c) {
            float *row = base + c * plane + size_t(y) * f.ps;
            // Only the two borders go through the column map; the middle run copies straight from
            // the source row, splitting the channels into planes.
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
    // The assertion at the top allows 1 or 3 channels, so the other branch is the three-channel
    // one.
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

} // namespace pixwork
