#include "masks/Regions.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace masks {

namespace {

// Reflection without repeating the edge pixel (OpenCV's default border);
// a side of one pixel reflects onto itself.
int reflect101(int i, int n)
{
    if (n == 1)
        return 0;
    if (i < 0)
        return -i;
    if (i >= n)
        return 2 * n - 2 - i;
    return i;
}

struct Seed
{
    float l, a, b, x, y;
};

} // namespace

// Seeds on rows regionSize apart, every other row shifted by half a region,
// each moved to the neighbour with the weakest edge when that neighbour lies
// diagonally. Each round every seed claims the pixels within regionSize of
// it (in seed order, the first of equal distances keeping a pixel) by colour
// distance over the largest colour distance its region had so far plus
// spatial distance over regionSize², and moves to its region's centroid.
// As in the reference, a pixel's kept distances are those of the last seed
// that looked at it, and a region's largest colour distance is taken over
// those; a seed whose region is empty goes to (0, 0) with colour 0.
cv::Mat slicoLabels(const cv::Mat &lab, int regionSize, int iterations)
{
    CV_Assert(lab.type() == CV_8UC3 && regionSize > 0);
    const int w = lab.cols, h = lab.rows, R = regionSize;
    cv::Mat labels(h, w, CV_32S, cv::Scalar(0));

    // The channels as float planes (exact), for the distance loops.
    std::vector<float> L(size_t(w) * h), A(L.size()), B(L.size());
    for (int y = 0; y < h; ++y) {
        const uchar *p = lab.ptr<uchar>(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            L[i] = p[3 * x];
            A[i] = p[3 * x + 1];
            B[i] = p[3 * x + 2];
        }
    }

    // The seeds of the hexagonal grid.
    std::vector<Seed> seeds;
    {
        const int off = R / 2;
        int row = 0;
        for (int y = 0; off + int64_t(y) * R <= h - 1; ++y) {
            const int Y = y * R + off;
            const int shift = off << (row & 1);
            for (int x = 0; shift + int64_t(x) * R <= w - 1; ++x) {
                const int X = x * R + shift;
                const size_t i = size_t(Y) * w + X;
                seeds.push_back({L[i], A[i], B[i], float(X), float(Y)});
            }
            ++row;
        }
    }
    const int n = int(seeds.size());
    if (n == 0)
        return labels;

    // Off the edges: the squared central differences summed over channels,
    // exact in integers as in the reference's float sums.
    {
        auto edge = [&](int x, int y) {
            const uchar *row = lab.ptr<uchar>(y);
            const uchar *up = lab.ptr<uchar>(reflect101(y - 1, h)), *down = lab.ptr<uchar>(reflect101(y + 1, h));
            const int xl = reflect101(x - 1, w), xr = reflect101(x + 1, w);
            int s = 0;
            for (int c = 0; c < 3; ++c) {
                const int dx = row[3 * xr + c] - row[3 * xl + c], dy = down[3 * x + c] - up[3 * x + c];
                s += dx * dx + dy * dy;
            }
            return s;
        };
        static const int dx8[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        static const int dy8[8] = {0, -1, -1, -1, 0, 1, 1, 1};
        for (Seed &s : seeds) {
            const int ox = int(s.x), oy = int(s.y);
            int bx = ox, by = oy, best = edge(ox, oy);
            for (int i = 0; i < 8; ++i) {
                const int nx = ox + dx8[i], ny = oy + dy8[i];
                if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                    continue;
                const int e = edge(nx, ny);
                if (e < best) {
                    best = e;
                    bx = nx;
                    by = ny;
                }
            }
            // Only a diagonal move is taken.
            if (bx != ox && by != oy) {
                const size_t i = size_t(by) * w + bx;
                s = {L[i], A[i], B[i], float(bx), float(by)};
            }
        }
    }

    std::vector<float> distChans(L.size(), FLT_MAX), distXy(L.size(), FLT_MAX), distVec(L.size());
    std::vector<float> maxChans(size_t(n), FLT_MIN);
    const float xywt = float(R * R);
    int *lbl = labels.ptr<int>(0);

    // Bands of rows are grown in parallel, each visiting the seeds in order.
    const int bandRows = std::max(8, R);
    const int bands = (h + bandRows - 1) / bandRows;
    std::vector<int64_t> sums;
    for (int itr = 0; itr < iterations; ++itr) {
        std::fill(distVec.begin(), distVec.end(), FLT_MAX);
        cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range &range) {
            for (int band = range.start; band < range.end; ++band) {
                const int ya = band * bandRows, yb = std::min(h, ya + bandRows);
                for (int k = 0; k < n; ++k) {
                    const Seed s = seeds[size_t(k)];
                    const int y1 = std::max(std::max(0, int(s.y) - R), ya);
                    const int y2 = std::min(std::min(h, int(s.y) + R), yb);
                    const int x1 = std::max(0, int(s.x) - R), x2 = std::min(w, int(s.x) + R);
                    const float maxc = maxChans[size_t(k)];
                    for (int y = y1; y < y2; ++y) {
                        const size_t base = size_t(y) * w;
                        const float *l = L.data() + base, *a = A.data() + base, *b = B.data() + base;
                        float *dc = distChans.data() + base, *dxy = distXy.data() + base, *dv = distVec.data() + base;
                        int *lb = lbl + base;
                        const float dy = float(y) - s.y;
                        const float dy2 = dy * dy;
                        for (int x = x1; x < x2; ++x) {
                            const float d0 = l[x] - s.l, d1 = a[x] - s.a, d2 = b[x] - s.b;
                            float c = d0 * d0;
                            c = c + d1 * d1;
                            c = c + d2 * d2;
                            const float dx = float(x) - s.x;
                            const float xy = dx * dx + dy2;
                            const float dist = c / maxc + xy / xywt;
                            dc[x] = c;
                            dxy[x] = xy;
                            const bool closer = dist < dv[x];
                            dv[x] = closer ? dist : dv[x];
                            lb[x] = closer ? k : lb[x];
                        }
                    }
                }
            }
        });

        if (itr == 0)
            std::fill(maxChans.begin(), maxChans.end(), FLT_MIN);
        for (size_t i = 0; i < L.size(); ++i) {
            float &mc = maxChans[size_t(lbl[i])];
            if (mc < distChans[i])
                mc = distChans[i];
        }

        // Centroids: integer sums are the reference's float sums while every
        // sum stays below 2^24, whatever order it adds them in; past that it
        // adds them as floats, column by column.
        sums.assign(size_t(n) * 6, 0);
        for (int y = 0; y < h; ++y) {
            const int *lr = lbl + size_t(y) * w;
            const uchar *p = lab.ptr<uchar>(y);
            for (int x = 0; x < w; ++x) {
                int64_t *s = &sums[size_t(lr[x]) * 6];
                s[0] += p[3 * x];
                s[1] += p[3 * x + 1];
                s[2] += p[3 * x + 2];
                s[3] += x;
                s[4] += y;
                s[5] += 1;
            }
        }
        const bool exact = *std::max_element(sums.begin(), sums.end()) < (int64_t(1) << 24);
        std::vector<float> fsums(sums.size());
        if (exact) {
            for (size_t i = 0; i < sums.size(); ++i)
                fsums[i] = float(sums[i]);
        } else {
            std::fill(fsums.begin(), fsums.end(), 0.f);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const uchar *p = lab.ptr<uchar>(y) + 3 * x;
                    float *s = &fsums[size_t(lbl[size_t(y) * w + x]) * 6];
                    s[0] += p[0];
                    s[1] += p[1];
                    s[2] += p[2];
                    s[3] += x;
                    s[4] += y;
                }
            for (int k = 0; k < n; ++k)
                fsums[size_t(k) * 6 + 5] = float(sums[size_t(k) * 6 + 5]);
        }
        for (int k = 0; k < n; ++k) {
            const float *s = &fsums[size_t(k) * 6];
            const int64_t count = std::max<int64_t>(1, sums[size_t(k) * 6 + 5]);
            const float c = float(int(count));
            seeds[size_t(k)] = {s[0] / c, s[1] / c, s[2] / c, s[3] / c, s[4] / c};
        }
    }
    return labels;
}

} // namespace masks
