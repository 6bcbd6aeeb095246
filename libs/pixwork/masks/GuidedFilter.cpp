#include "masks/Regions.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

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
// variance) is kept.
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
                for (int x = 0; x < w; ++x)
                    d[x] = a[x] * b[x];
            }
            boxMean(p, p, radius);
        }

    // Covariance, its cofactors and determinant, and the inverse in `inv`.
    std::array<cv::Mat, 6> inv;
    for (cv::Mat &p : inv)
        p.create(h, w, CV_32F);
    const bool guardDet = eps < 1e-2;
    for (int y = 0; y < h; ++y) {
        std::array<const float *, 3> mr;
        std::array<float *, 6> cr, ir;
        for (int c = 0; c < 3; ++c)
            mr[size_t(c)] = m[size_t(c)].ptr<float>(y);
        for (int k = 0; k < 6; ++k) {
            cr[size_t(k)] = cov[size_t(k)].ptr<float>(y);
            ir[size_t(k)] = inv[size_t(k)].ptr<float>(y);
        }
        for (int x = 0; x < w; ++x) {
            float c[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j <= i; ++j) {
                    const float moment = cr[size_t(sym(i, j))][x];
                    const float mm = mr[size_t(i)][x] * mr[size_t(j)][x];
                    float v;
                    if (i != j)
                        v = moment - mm;
                    else if (x < laneEnd)
                        v = (moment - (-epsf)) - mm;
                    else
                        v = moment - (mm + (-epsf));
                    c[i][j] = c[j][i] = v;
                }
            float cof[3][3];
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l <= k; ++l) {
                    const float a00 = c[(k + 1) % 3][(l + 1) % 3], a01 = c[(k + 1) % 3][(l + 2) % 3];
                    const float a10 = c[(k + 2) % 3][(l + 1) % 3], a11 = c[(k + 2) % 3][(l + 2) % 3];
                    cof[k][l] = a00 * a11 - a01 * a10;
                }
            float det = c[0][0] * cof[0][0];
            det = det + c[1][0] * cof[1][0];
            det = det + c[2][0] * cof[2][0];
            if (guardDet && std::abs(det) < 1e-6f)
                det = 1.f;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l <= k; ++l)
                    ir[size_t(sym(k, l))][x] = cof[k][l] / det;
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
            for (int x = 0; x < w; ++x)
                d[x] = s[x] * g[x];
        }
    }
    boxMean(mean, mean, radius);
    for (cv::Mat &p : cs)
        boxMean(p, p, radius);

    // a = Σ⁻¹·cov(I, p), b = mean(p) − a·mean(I); a replaces cs, b mean.
    for (int y = 0; y < h; ++y) {
        std::array<const float *, 3> mr;
        std::array<const float *, 6> ir;
        std::array<float *, 3> sr;
        for (int c = 0; c < 3; ++c) {
            mr[size_t(c)] = m[size_t(c)].ptr<float>(y);
            sr[size_t(c)] = cs[size_t(c)].ptr<float>(y);
        }
        for (int k = 0; k < 6; ++k)
            ir[size_t(k)] = inv[size_t(k)].ptr<float>(y);
        float *b = mean.ptr<float>(y);
        for (int x = 0; x < w; ++x) {
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = sr[size_t(c)][x] - b[x] * mr[size_t(c)][x];
            float a[3];
            for (int gi = 0; gi < 3; ++gi) {
                float s = ir[size_t(sym(gi, 0))][x] * v[0];
                s = s + ir[size_t(sym(gi, 1))][x] * v[1];
                s = s + ir[size_t(sym(gi, 2))][x] * v[2];
                a[gi] = s;
            }
            float bb = b[x];
            for (int gi = 0; gi < 3; ++gi) {
                bb = bb - a[gi] * mr[size_t(gi)][x];
                sr[size_t(gi)][x] = a[gi];
            }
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
            for (int x = 0; x < w; ++x)
                b[x] = b[x] + a[x] * g[x];
        }
    }
    return mean;
}

} // namespace masks
