// Dust and scratch detection on scans.
//
// Dust and scratches are narrow: a speck is smaller than a few pixels of the
// scan, a scratch is long but one or two pixels wide. An opening of the luma
// with a disc a little larger than the largest speck removes the bright ones
// (its top-hat keeps them), a closing removes the dark ones (the black-hat).
// The response of the picture itself (noise, texture, corners) sets the
// threshold through its median absolute deviation, so a grainy scan is not
// all dust. Specks grow from their strong core into their softer rim
// (hysteresis), and only components that are small or thin and long remain.
//
// The luma is kept as 16 bits throughout: the morphology is fastest there and
// a 16-bit scan keeps the precision it needs.

#include "engine/ops/DustDetect.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pixwork {

namespace {

constexpr double kFull = 65535.0;
// Threshold: the median of the response plus this many robust standard
// deviations (1.4826 x the median absolute deviation).
constexpr double kMadFactor = 6.0;
// Nothing fainter than this is dust, however clean the picture (8/255).
constexpr double kMinContrast = 8.0 / 255.0;
// The rim of a speck: connected response above the median plus this many.
constexpr double kRimFactor = 3.0;

bool cancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The radius of the disc: larger than the specks of a scan of this size.
int discRadius(cv::Size size)
{
    return std::max(5, cvRound(std::min(size.width, size.height) / 320.0));
}

template<typename T>
void lumaRows(const cv::Mat &src, cv::Mat &dst, double scale, const cv::Range &rows)
{
    const int cn = src.channels();
    const float s = float(scale);
    for (int y = rows.start; y < rows.end; ++y) {
        const T *in = src.ptr<T>(y);
        uint16_t *out = dst.ptr<uint16_t>(y);
        for (int x = 0; x < src.cols; ++x, in += cn) {
            const float v = cn >= 3 ? 0.299f * float(in[0]) + 0.587f * float(in[1]) + 0.114f * float(in[2])
                                    : float(in[0]);
            out[x] = cv::saturate_cast<uint16_t>(v * s);
        }
    }
}

// Luma (Rec. 601 weights on RGB, the first channel otherwise) in 0..65535.
cv::Mat luma16(const cv::Mat &pixels)
{
    cv::Mat out(pixels.size(), CV_16U);
    const int depth = pixels.depth();
    const double scale = depth == CV_8U ? kFull / 255.0 : depth == CV_16U ? 1.0 : kFull;
    cv::parallel_for_(cv::Range(0, pixels.rows), [&](const cv::Range &rows) {
        switch (depth) {
        case CV_8U: lumaRows<uint8_t>(pixels, out, scale, rows); break;
        case CV_16U: lumaRows<uint16_t>(pixels, out, scale, rows); break;
        case CV_32F: lumaRows<float>(pixels, out, scale, rows); break;
        default: lumaRows<double>(pixels, out, scale, rows); break;
        }
    });
    return out;
}

// Erosion or dilation by an octagon of the given radius, close to a disc: a
// square (separable, cheap) then a diamond grown by 3x3 crosses. A true disc
// costs its whole area per pixel, which is slow on a large scan.
void morphDisc(const cv::Mat &src, cv::Mat &dst, int radius, bool dilate)
{
    const int diamond = std::max(1, cvRound(radius * 0.586));
    const int square = std::max(0, radius - diamond);
    const auto op = [dilate](const cv::Mat &in, cv::Mat &out, const cv::Mat &kernel, int iterations) {
        if (dilate)
            cv::dilate(in, out, kernel, cv::Point(-1, -1), iterations);
        else
            cv::erode(in, out, kernel, cv::Point(-1, -1), iterations);
    };
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    if (square > 0) {
        op(src, dst, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * square + 1, 2 * square + 1)), 1);
        op(dst, dst, cross, diamond);
    } else {
        op(src, dst, cross, diamond);
    }
}

// The value below which `target` of the counts in `hist` lie. A value stands
// for the interval half-way to its occupied neighbours, so that the
// quantiles of a quantised response (an 8-bit grey scan holds only every
// 257th value) are not rounded to its steps.
double quantile(const std::vector<uint32_t> &hist, double target)
{
    const int n = int(hist.size());
    double seen = 0;
    int previous = -1;
    for (int v = 0; v < n; ++v) {
        if (!hist[size_t(v)])
            continue;
        if (seen + hist[size_t(v)] >= target) {
            int next = v + 1;
            while (next < n && !hist[size_t(next)])
                ++next;
            const double lo = previous < 0 ? v - 0.5 : (previous + v) / 2.0;
            const double hi = next >= n ? v + 0.5 : (v + next) / 2.0;
            return lo + (hi - lo) * std::clamp((target - seen) / hist[size_t(v)], 0.0, 1.0);
        }
        seen += hist[size_t(v)];
        previous = v;
    }
    return previous;
}

// The median and the median absolute deviation of a 16-bit image.
void medianAndMad(const cv::Mat &response, double &median, double &mad)
{
    std::vector<uint32_t> hist(65536, 0);
    for (int y = 0; y < response.rows; ++y) {
        const uint16_t *row = response.ptr<uint16_t>(y);
        for (int x = 0; x < response.cols; ++x)
            ++hist[row[x]];
    }
    const double half = double(response.total()) / 2.0;
    median = quantile(hist, half);
    std::vector<uint32_t> deviations(65536, 0);
    for (int v = 0; v < 65536; ++v)
        if (hist[size_t(v)])
            deviations[size_t(std::min(65535L, std::lround(std::abs(v - median))))] += hist[size_t(v)];
    mad = quantile(deviations, half);
}

} // namespace

cv::Mat detectDust(const cv::Mat &pixels, const std::atomic_bool *cancel)
{
    if (cancelled(cancel))
        return {};
    if (pixels.empty())
        return cv::Mat(pixels.size(), CV_8U);
    CV_Assert(pixels.depth() == CV_8U || pixels.depth() == CV_16U || pixels.depth() == CV_32F ||
              pixels.depth() == CV_64F);

    const cv::Mat luma = luma16(pixels);
    const int radius = discRadius(pixels.size());
    if (cancelled(cancel))
        return {};

    // Top-hat (bright specks) and black-hat (dark specks); the response of a
    // pixel is the larger of the two.
    cv::Mat response, tmp;
    morphDisc(luma, tmp, radius, false);
    morphDisc(tmp, tmp, radius, true);
    cv::subtract(luma, tmp, response);
    if (cancelled(cancel))
        return {};
    morphDisc(luma, tmp, radius, true);
    morphDisc(tmp, tmp, radius, false);
    cv::subtract(tmp, luma, tmp);
    cv::max(response, tmp, response);
    tmp.release();
    if (cancelled(cancel))
        return {};

    double median = 0, mad = 0;
    medianAndMad(response, median, mad);
    const double sigma = 1.4826 * mad;
    const double high = std::max(median + kMadFactor * sigma, kMinContrast * kFull);
    const double low = std::max(median + kRimFactor * sigma, kMinContrast * kFull * 0.5);

    // Cores above the threshold; their rims are the connected pixels above
    // the lower one, looked for only near a core.
    cv::Mat core = response >= high;
    cv::Mat near;
    cv::dilate(core, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    cv::Mat grown = (response >= low) & near;
    near.release();
    response.release();
    if (cancelled(cancel))
        return {};

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(grown, labels, stats, centroids, 8, CV_32S);
    // Per component: whether it holds a core, and how many of its pixels lie
    // deeper inside it than a scratch is wide.
    const int inner = std::max(2, radius / 4);
    cv::Mat thick;
    cv::erode(grown, thick, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * inner + 1, 2 * inner + 1)));
    std::vector<uint8_t> keep(size_t(count), 0);
    std::vector<int> deep(size_t(count), 0);
    for (int y = 0; y < core.rows; ++y) {
        const uint8_t *c = core.ptr<uint8_t>(y), *t = thick.ptr<uint8_t>(y);
        const int *l = labels.ptr<int>(y);
        for (int x = 0; x < core.cols; ++x) {
            if (c[x])
                keep[size_t(l[x])] = 1;
            if (t[x])
                ++deep[size_t(l[x])];
        }
    }
    core.release();
    thick.release();
    grown.release();
    if (cancelled(cancel))
        return {};

    // Small: no more than a disc's square of pixels (a speck, or a few close
    // together). Thin and long: longer than the disc and almost nothing
    // deeper than a scratch's width. Large thick ones are texture or the
    // picture's own detail.
    const int span = 2 * radius + 3;
    keep[0] = 0;
    for (int i = 1; i < count; ++i) {
        if (!keep[size_t(i)])
            continue;
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        const bool small = area <= span * span;
        const bool thin = std::max(w, h) >= 2 * radius && deep[size_t(i)] <= area / 10;
        keep[size_t(i)] = small || thin;
    }

    cv::Mat mask(pixels.size(), CV_8U);
    cv::parallel_for_(cv::Range(0, mask.rows), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const int *l = labels.ptr<int>(y);
            uint8_t *m = mask.ptr<uint8_t>(y);
            for (int x = 0; x < mask.cols; ++x)
                m[x] = keep[size_t(l[x])] ? 255 : 0;
        }
    });
    labels.release();
    if (cancelled(cancel))
        return {};
    // A one-pixel margin: the soft edge of a speck is part of it.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    return mask;
}

} // namespace pixwork
