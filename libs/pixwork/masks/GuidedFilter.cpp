#include "masks/Regions.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <type_traits>

namespace masks {

namespace {

// The mean over the (2r+1)² window, the borders reflected with their edge
// pixel repeated; in place where src and dst are one plane, as the
// reference filter averages.
void boxMean(const cv::Mat &src, cv::Mat &dst, int radius)
{
    cv::boxFilter(src, dst, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT);
}

// The plane of a symmetric 3x3 entry: (i, j) and (j, i) share it.
constexpr int sym(int i, int j)
{
    return i < j ? j * (j + 1) / 2 + i : i * (i + 1) / 2 + j;
}

} // namespace

// The guide's per-pixel 3x3 covariance (plus eps on the diagonal) is
// inverted by cofactors over its determinant, the source's covariance with
// the guide gives the coefficients a, the source's mean less a·mean gives b,
// and both are averaged again before a·I + b. Every step is the reference's
// float operation in its order; the one place its row loops differ between
// their four-lane part and their last w % 4 columns (how eps joins the
// variance) is kept. The per-pixel loops write planes none of them reads
// (ivdep), so they run four lanes at a time, or eight where the processor
// has them: each lane does the same float steps, no product and sum fused,
// so the result is the same to the bit.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
cv::Mat guidedFilter(const cv::Mat &guide, const cv::Mat &src, int radius, double eps)
{
    CV_Assert(guide.type() == CV_8UC3 && src.type() == CV_32FC1 && guide.size() == src.size() && radius >= 0
              && eps >= 0);
    const int h = src.rows, w = src.cols;
    const int laneEnd = w & ~3;
    const float epsf = float(eps);

    std::array<cv::Mat, 3> I, m;
    {
        std::array<cv::Mat, 3> planes;
        cv::split(guide, planes.data());
        for (int c = 0; c < 3; ++c) {
            planes[size_t(c)].convertTo(I[size_t(c)], CV_32F);
            boxMean(I[size_t(c)], m[size_t(c)], radius);
        }
    }

    // The guide's second moments, averaged.
    std::array<cv::Mat, 6> cov;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            cv::Mat &p = cov[size_t(sym(i, j))];
            p.create(h, w, CV_32F);
            for (int y = 0; y < h; ++y) {
                const float *a = I[size_t(i)].ptr<float>(y), *b = I[size_t(j)].ptr<float>(y);
                float *d = p.ptr<float>(y);
                #pragma GCC ivdep
                for (int x = 0; x < w; ++x)
                    d[x] = a[x] * b[x];
            }
            boxMean(p, p, radius);
        }

    // Covariance, its cofactors and determinant, and the inverse in `inv`:
    // written out per entry so that the loops run four lanes at a time.
    std::array<cv::Mat, 6> inv;
    for (cv::Mat &p : inv)
        p.create(h, w, CV_32F);
    const bool guardDet = eps < 1e-2;
    for (int y = 0; y < h; ++y) {
        const float *m0 = m[0].ptr<float>(y), *m1 = m[1].ptr<float>(y), *m2 = m[2].ptr<float>(y);
        const float *c00 = cov[size_t(sym(0, 0))].ptr<float>(y), *c10 = cov[size_t(sym(1, 0))].ptr<float>(y);
        const float *c11 = cov[size_t(sym(1, 1))].ptr<float>(y), *c20 = cov[size_t(sym(2, 0))].ptr<float>(y);
        const float *c21 = cov[size_t(sym(2, 1))].ptr<float>(y), *c22 = cov[size_t(sym(2, 2))].ptr<float>(y);
        float *i00 = inv[size_t(sym(0, 0))].ptr<float>(y), *i10 = inv[size_t(sym(1, 0))].ptr<float>(y);
        float *i11 = inv[size_t(sym(1, 1))].ptr<float>(y), *i20 = inv[size_t(sym(2, 0))].ptr<float>(y);
        float *i21 = inv[size_t(sym(2, 1))].ptr<float>(y), *i22 = inv[size_t(sym(2, 2))].ptr<float>(y);
        // The choices are made per span, not per pixel, so that the loop
        // holds no branch.
        auto span = [&](int from, int to, auto lanesTag, auto guardTag) {
            constexpr bool lanes = decltype(lanesTag)::value, guard = decltype(guardTag)::value;
            #pragma GCC ivdep
            for (int x = from; x < to; ++x) {
                const float a0 = m0[x], a1 = m1[x], a2 = m2[x];
                const float d0 = a0 * a0, d1 = a1 * a1, d2 = a2 * a2;
                float v00, v11, v22;
                if constexpr (lanes) {
                    v00 = (c00[x] - (-epsf)) - d0;
                    v11 = (c11[x] - (-epsf)) - d1;
                    v22 = (c22[x] - (-epsf)) - d2;
                } else {
                    v00 = c00[x] - (d0 + (-epsf));
                    v11 = c11[x] - (d1 + (-epsf));
                    v22 = c22[x] - (d2 + (-epsf));
                }
                const float v10 = c10[x] - a0 * a1, v20 = c20[x] - a0 * a2, v21 = c21[x] - a2 * a1;
                const float f00 = v11 * v22 - v21 * v21;
                const float f10 = v21 * v20 - v22 * v10;
                const float f11 = v22 * v00 - v20 * v20;
                const float f20 = v10 * v21 - v20 * v11;
                const float f21 = v20 * v10 - v00 * v21;
                const float f22 = v00 * v11 - v10 * v10;
                float det = v00 * f00;
                det = det + v10 * f10;
                det = det + v20 * f20;
                if constexpr (guard)
                    det = std::abs(det) < 1e-6f ? 1.f : det;
                i00[x] = f00 / det;
                i10[x] = f10 / det;
                i11[x] = f11 / det;
                i20[x] = f20 / det;
                i21[x] = f21 / det;
                i22[x] = f22 / det;
            }
        };
        using Yes = std::true_type;
        using No = std::false_type;
        if (guardDet) {
            span(0, laneEnd, Yes(), Yes());
            span(laneEnd, w, No(), Yes());
        } else {
            span(0, laneEnd, Yes(), No());
            span(laneEnd, w, No(), No());
        }
    }
    for (cv::Mat &p : cov)
        p.release();

    // The source: its mean and its covariance with each guide channel.
    cv::Mat mean = src.clone();
    std::array<cv::Mat, 3> cs;
    for (int c = 0; c < 3; ++c) {
        cv::Mat &p = cs[size_t(c)];
        p.create(h, w, CV_32F);
        for (int y = 0; y < h; ++y) {
            const float *s = mean.ptr<float>(y), *g = I[size_t(c)].ptr<float>(y);
            float *d = p.ptr<float>(y);
            #pragma GCC ivdep
            for (int x = 0; x < w; ++x)
                d[x] = s[x] * g[x];
        }
    }
    boxMean(mean, mean, radius);
    for (cv::Mat &p : cs)
        boxMean(p, p, radius);

    // a = Σ⁻¹·cov(I, p), b = mean(p) − a·mean(I); a replaces cs, b mean.
    for (int y = 0; y < h; ++y) {
        const float *m0 = m[0].ptr<float>(y), *m1 = m[1].ptr<float>(y), *m2 = m[2].ptr<float>(y);
        const float *i00 = inv[size_t(sym(0, 0))].ptr<float>(y), *i10 = inv[size_t(sym(1, 0))].ptr<float>(y);
        const float *i11 = inv[size_t(sym(1, 1))].ptr<float>(y), *i20 = inv[size_t(sym(2, 0))].ptr<float>(y);
        const float *i21 = inv[size_t(sym(2, 1))].ptr<float>(y), *i22 = inv[size_t(sym(2, 2))].ptr<float>(y);
        float *s0 = cs[0].ptr<float>(y), *s1 = cs[1].ptr<float>(y), *s2 = cs[2].ptr<float>(y);
        float *b = mean.ptr<float>(y);
        #pragma GCC ivdep
        for (int x = 0; x < w; ++x) {
            const float mb = b[x];
            const float v0 = s0[x] - mb * m0[x], v1 = s1[x] - mb * m1[x], v2 = s2[x] - mb * m2[x];
            float a0 = i00[x] * v0;
            a0 = a0 + i10[x] * v1;
            a0 = a0 + i20[x] * v2;
            float a1 = i10[x] * v0;
            a1 = a1 + i11[x] * v1;
            a1 = a1 + i21[x] * v2;
            float a2 = i20[x] * v0;
            a2 = a2 + i21[x] * v1;
            a2 = a2 + i22[x] * v2;
            float bb = mb - a0 * m0[x];
            bb = bb - a1 * m1[x];
            bb = bb - a2 * m2[x];
            s0[x] = a0;
            s1[x] = a1;
            s2[x] = a2;
            b[x] = bb;
        }
    }
    for (cv::Mat &p : inv)
        p.release();
    boxMean(mean, mean, radius);
    for (cv::Mat &p : cs)
        boxMean(p, p, radius);

    for (int y = 0; y < h; ++y) {
        float *b = mean.ptr<float>(y);
        for (int c = 0; c < 3; ++c) {
            const float *a = cs[size_t(c)].ptr<float>(y), *g = I[size_t(c)].ptr<float>(y);
            #pragma GCC ivdep
            for (int x = 0; x < w; ++x)
                b[x] = b[x] + a[x] * g[x];
        }
    }
    return mean;
}

} // namespace masks
