#include "masks/AreaReduce.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace masks {

namespace {

// A destination cell's source pixels along one axis: consecutive, with
// their weights in the order they are summed (a part-covered first pixel,
// the whole ones, a part-covered last pixel).
constexpr int kMaxTaps = 16;

struct Cell
{
    int first = 0, count = 0;
    float weight[kMaxTaps] {};
};

// The cells of `dsize` destination pixels over `ssize` source pixels at
// `scale` source pixels per destination pixel, weighed as the library's area
// table weighs them (in double, then rounded to float). False when a cell
// takes more source pixels than kMaxTaps (reductions by fifteen and more).
bool cellsOf(int ssize, int dsize, double scale, std::vector<Cell> &cells)
{
    cells.assign(size_t(dsize), Cell {});
    for (int d = 0; d < dsize; ++d) {
        const double f1 = d * scale, f2 = f1 + scale;
        const double width = std::min(scale, ssize - f1);
        int s1 = cvCeil(f1), s2 = cvFloor(f2);
        s2 = std::min(s2, ssize - 1);
        s1 = std::min(s1, s2);
        Cell &c = cells[size_t(d)];
        auto add = [&c](int s, float weight) {
            if (c.count == kMaxTaps || (c.count > 0 && s != c.first + c.count))
                return false;
            if (c.count == 0)
                c.first = s;
            c.weight[c.count++] = weight;
            return true;
        };
        if (s1 - f1 > 1e-3 && !add(s1 - 1, float((s1 - f1) / width)))
            return false;
        for (int s = s1; s < s2; ++s)
            if (!add(s, float(1.0 / width)))
                return false;
        if (f2 - s2 > 1e-3 && !add(s2, float(std::min(std::min(f2 - s2, 1.), width) / width)))
            return false;
        if (c.count == 0)
            return false;
    }
    return true;
}

// Whole factors: each cell's integer sum times the float reciprocal of its
// area, rounded. Integer sums are the same in any order, so the rows are
// summed first and the columns after.
void reduceByWholeFactors(const cv::Mat &src, int fx, int fy, cv::Mat &dst)
{
    const int width = dst.cols * fx * 3;
    const float scale = 1.f / float(fx * fy);
    cv::parallel_for_(cv::Range(0, dst.rows), [&](const cv::Range &range) {
        // The row length as a local: through the captured reference, every
        // write to the sums might change it, and the loops would not
        // vectorise.
        const int n = width;
        std::vector<int> rows(static_cast<size_t>(n));
        for (int dy = range.start; dy < range.end; ++dy) {
            int *r = rows.data();
            const uchar *s0 = src.ptr<uchar>(dy * fy);
            for (int i = 0; i < n; ++i)
                r[i] = s0[i];
            for (int j = 1; j < fy; ++j) {
                const uchar *s = src.ptr<uchar>(dy * fy + j);
                for (int i = 0; i < n; ++i)
                    r[i] += s[i];
            }
            uchar *d = dst.ptr<uchar>(dy);
            for (int dx = 0; dx < dst.cols; ++dx, r += 3 * fx, d += 3) {
                int a = 0, b = 0, c = 0;
                for (int k = 0; k < 3 * fx; k += 3) {
                    a += r[k];
                    b += r[k + 1];
                    c += r[k + 2];
                }
                d[0] = cv::saturate_cast<uchar>(float(a) * scale);
                d[1] = cv::saturate_cast<uchar>(float(b) * scale);
                d[2] = cv::saturate_cast<uchar>(float(c) * scale);
            }
        }
    }, std::max(1, dst.rows / 32));
}

// One source row's cells along x: ((p0 w0 + p1 w1) + p2 w2) + ..., each
// product and sum rounded to float, three channels at a time.
void sumAlongRow(const uchar *row, int cols, const std::vector<Cell> &cells, float *out)
{
    const int n = int(cells.size());
    int dx = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto pixel = [&zero](const uchar *p) {
        int v;
        std::memcpy(&v, p, 4);
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero));
    };
    // Four bytes are read per pixel: the cells whose last pixel has another
    // one after it.
    for (; dx < n && cells[size_t(dx)].first + cells[size_t(dx)].count < cols; ++dx, out += 3) {
        const Cell &c = cells[size_t(dx)];
        const uchar *p = row + 3 * c.first;
        __m128 sum = _mm_mul_ps(pixel(p), _mm_set1_ps(c.weight[0]));
        for (int k = 1; k < c.count; ++k)
            sum = _mm_add_ps(sum, _mm_mul_ps(pixel(p + 3 * k), _mm_set1_ps(c.weight[k])));
        float lanes[4];
        _mm_storeu_ps(lanes, sum);
        out[0] = lanes[0];
        out[1] = lanes[1];
        out[2] = lanes[2];
    }
#endif
    for (; dx < n; ++dx, out += 3) {
        const Cell &c = cells[size_t(dx)];
        const uchar *p = row + 3 * c.first;
        float a = p[0] * c.weight[0], b = p[1] * c.weight[0], d = p[2] * c.weight[0];
        for (int k = 1; k < c.count; ++k) {
            p += 3;
            a = a + p[0] * c.weight[k];
            b = b + p[1] * c.weight[k];
            d = d + p[2] * c.weight[k];
        }
        out[0] = a;
        out[1] = b;
        out[2] = d;
    }
}

} // namespace

bool areaReduce8u3(const cv::Mat &src, cv::Size size, cv::Mat &dst)
{
    if (src.type() != CV_8UC3 || src.dims != 2 || size.width <= 0 || size.height <= 0 || size.width > src.cols
        || size.height > src.rows || size == src.size())
        return false;
    // The scales as the library works them out.
    const double scaleX = 1. / (double(size.width) / src.cols), scaleY = 1. / (double(size.height) / src.rows);
    const int wholeX = cv::saturate_cast<int>(scaleX), wholeY = cv::saturate_cast<int>(scaleY);
    if (std::abs(scaleX - wholeX) < DBL_EPSILON && std::abs(scaleY - wholeY) < DBL_EPSILON) {
        if (wholeX == 2 && wholeY == 2)
            return false;
        cv::Mat out(size, CV_8UC3);
        reduceByWholeFactors(src, wholeX, wholeY, out);
        dst = out;
        return true;
    }
    std::vector<Cell> columns, rows;
    if (!cellsOf(src.cols, size.width, scaleX, columns) || !cellsOf(src.rows, size.height, scaleY, rows))
        return false;
    // Each destination row: its source rows' cell sums weighed and added in
    // order, as floats. Rows are made apart from each other, so bands of
    // them go to the pool's threads.
    cv::Mat out(size, CV_8UC3);
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &range) {
        const int width = size.width * 3;   // a local, for the loops to vectorise
        std::vector<float> along(static_cast<size_t>(width)), sum(static_cast<size_t>(width));
        for (int dy = range.start; dy < range.end; ++dy) {
            const Cell &r = rows[size_t(dy)];
            for (int j = 0; j < r.count; ++j) {
                sumAlongRow(src.ptr<uchar>(r.first + j), src.cols, columns, along.data());
                const float beta = r.weight[j];
                float *s = sum.data();
                const float *a = along.data();
                if (j == 0)
                    for (int i = 0; i < width; ++i)
                        s[i] = beta * a[i];
                else
                    for (int i = 0; i < width; ++i)
                        s[i] += beta * a[i];
            }
            uchar *d = out.ptr<uchar>(dy);
            for (int i = 0; i < width; ++i)
                d[i] = cv::saturate_cast<uchar>(sum[size_t(i)]);
        }
    }, std::max(1, size.height / 32));
    dst = out;
    return true;
}

void reduceArea(const cv::Mat &src, cv::Size size, cv::Mat &dst)
{
    if (!areaReduce8u3(src, size, dst))
        cv::resize(src, dst, size, 0, 0, cv::INTER_AREA);
}

} // namespace masks
