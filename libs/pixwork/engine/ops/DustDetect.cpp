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
// Dust responds this many times more than the texture around it.
constexpr double kTextureFactor = 2.0;
// At most this share of the surroundings is as bright (or dark) as dust.
constexpr double kAlikeShare = 0.15;
// Dust is no more colourful than its ground plus this share of its contrast.
constexpr double kChromaShare = 0.5;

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

// The side of the blocks whose response sets the thresholds: large enough
// for steady statistics, small enough to tell a sky from the trees below it.
int blockSide(int radius)
{
    return std::max(64, 12 * radius);
}

// Per block of `side` pixels, the median and robust deviation (1.4826 x the
// median absolute deviation) of the response; `high` and `low` get the core
// and rim thresholds as 16-bit images of the response's size, blended
// smoothly between the blocks' centres. Returns the deviations per block.
cv::Mat blockLevels(const cv::Mat &response, int side, double highFactor, double lowFactor, cv::Mat &high,
                    cv::Mat &low)
{
    const int rows = (response.rows + side - 1) / side, cols = (response.cols + side - 1) / side;
    cv::Mat medians(rows, cols, CV_32F), sigmas(rows, cols, CV_32F);
    cv::parallel_for_(cv::Range(0, rows * cols), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            const int by = i / cols, bx = i % cols;
            const cv::Rect block = cv::Rect(bx * side, by * side, side, side)
                & cv::Rect(0, 0, response.cols, response.rows);
            double median = 0, mad = 0;
            medianAndMad(response(block), median, mad);
            medians.at<float>(by, bx) = float(median);
            sigmas.at<float>(by, bx) = float(1.4826 * mad);
        }
    });
    const auto level = [&](double factor, double least, cv::Mat &out) {
        cv::Mat small = medians + sigmas * factor;
        small = cv::max(small, least);
        cv::resize(small, out, response.size(), 0, 0, cv::INTER_LINEAR);
        out.convertTo(out, CV_16U);
    };
    level(highFactor, kMinContrast * kFull, high);
    level(lowFactor, kMinContrast * kFull * 0.5, low);
    return sigmas;
}

// Colourfulness of a pixel (the spread of its RGB values) in 0..65535.
double chromaAt(const cv::Mat &pixels, int y, int x)
{
    const int cn = pixels.channels();
    if (cn < 3)
        return 0.0;
    double c[3];
    switch (pixels.depth()) {
    case CV_8U: for (int k = 0; k < 3; ++k) c[k] = pixels.ptr<uint8_t>(y)[x * cn + k] * (kFull / 255.0); break;
    case CV_16U: for (int k = 0; k < 3; ++k) c[k] = pixels.ptr<uint16_t>(y)[x * cn + k]; break;
    case CV_32F: for (int k = 0; k < 3; ++k) c[k] = pixels.ptr<float>(y)[x * cn + k] * kFull; break;
    default: for (int k = 0; k < 3; ++k) c[k] = pixels.ptr<double>(y)[x * cn + k] * kFull; break;
    }
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

double quantileOf(std::vector<double> &values, double q)
{
    if (values.empty())
        return 0.0;
    const size_t n = std::min(values.size() - 1, size_t(q * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(n), values.end());
    return values[n];
}

// Whether candidate `label` is dust rather than detail, judged against its
// surroundings (the pixels 2 to 5 px from it, its soft rim left out):
// - it stands out from them far more than their own texture does (their
//   response: the leaves around a leaf respond as much as it does);
// - it is a lone blob: almost none of them is as bright (or dark) as it is,
//   which a corner of a shape or a gap between leaves is not;
// - it is a luminance defect: not more colourful than the ground around it
//   beyond what its contrast allows (a lit window, a flower is coloured).
// A thin one (a scratch) crosses many grounds: it is not judged a lone blob.
// `own` is the response of its kind (bright or dark), `response` the larger
// of both; `floor` is the least texture level assumed: the picture's own
// noise.
bool standsAlone(const cv::Mat &pixels, const cv::Mat &luma, const cv::Mat &own, const cv::Mat &response,
                 const cv::Mat &labels, const cv::Mat &stats, int label, double floor, bool thin)
{
    constexpr int kGap = 2, kReach = 5;
    const cv::Rect image(0, 0, labels.cols, labels.rows);
    const cv::Rect extent(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                       stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
    const cv::Rect box = cv::Rect(extent.x - kReach, extent.y - kReach, extent.width + 2 * kReach,
                                  extent.height + 2 * kReach)
        & image;
    const cv::Mat part = labels(box) == label;
    cv::Mat inner, outer;
    cv::dilate(part, inner, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * kGap + 1, 2 * kGap + 1)),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::dilate(part, outer, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kReach + 1, 2 * kReach + 1)),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));

    // Its core: the pixels responding at least half as much as its strongest.
    uint16_t peak = 0;
    for (int y = 0; y < box.height; ++y) {
        const uint8_t *m = part.ptr<uint8_t>(y);
        const uint16_t *o = own.ptr<uint16_t>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x)
            if (m[x])
                peak = std::max(peak, o[x]);
    }
    double coreLuma = 0, coreResponse = 0, coreChroma = 0;
    int coreCount = 0;
    std::vector<double> ringLuma, ringResponse, ringChroma;
    for (int y = 0; y < box.height; ++y) {
        const uint8_t *m = part.ptr<uint8_t>(y), *in = inner.ptr<uint8_t>(y), *out = outer.ptr<uint8_t>(y);
        const uint16_t *l = luma.ptr<uint16_t>(box.y + y) + box.x;
        const uint16_t *o = own.ptr<uint16_t>(box.y + y) + box.x;
        const uint16_t *r = response.ptr<uint16_t>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x) {
            if (m[x] && 2 * o[x] >= peak) {
                coreLuma += l[x];
                coreResponse += o[x];
                coreChroma += chromaAt(pixels, box.y + y, box.x + x);
                ++coreCount;
            } else if (out[x] && !in[x]) {
                ringLuma.push_back(l[x]);
                ringResponse.push_back(r[x]);
                ringChroma.push_back(chromaAt(pixels, box.y + y, box.x + x));
            }
        }
    }
    if (coreCount == 0 || ringLuma.size() < 8)
        return true;   // nothing around it to judge by
    coreLuma /= coreCount;
    coreResponse /= coreCount;
    coreChroma /= coreCount;

    const double texture = std::max(quantileOf(ringResponse, 0.75), floor);
    if (coreResponse < kTextureFactor * texture)
        return false;

    const double ground = quantileOf(ringLuma, 0.5);
    const double contrast = std::abs(coreLuma - ground);
    const bool bright = coreLuma > ground;
    size_t alike = 0;
    for (const double v : ringLuma)
        alike += bright ? v >= ground + contrast / 2 : v <= ground - contrast / 2;
    if (double(alike) > kAlikeShare * double(ringLuma.size()) && !thin)
        return false;

    return coreChroma <= quantileOf(ringChroma, 0.5) + kChromaShare * contrast;
}

// The candidates of a response: cores above `high`, grown into the connected
// pixels above `low` near a core. `shape` gets per label 0 (no core, or
// large and thick: texture or the picture's own detail), 1 (small: no more
// than a disc's square of pixels, a speck or a few close together) or 2
// (thin and long: longer than the disc, almost nothing deeper than a
// scratch's width). Returns the number of labels.
int candidates(const cv::Mat &own, const cv::Mat &high, const cv::Mat &low, int radius, cv::Mat &labels,
               cv::Mat &stats, cv::Mat &centroids, std::vector<uint8_t> &shape)
{
    const cv::Mat core = own >= high;
    cv::Mat near;
    cv::dilate(core, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    const cv::Mat grown = (own >= low) & near;
    near.release();

    const int count = cv::connectedComponentsWithStats(grown, labels, stats, centroids, 8, CV_32S);
    // Per component: whether it holds a core, and how many of its pixels lie
    // deeper inside it than a scratch is wide.
    const int inner = std::max(2, radius / 4);
    cv::Mat thick;
    cv::erode(grown, thick, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * inner + 1, 2 * inner + 1)));
    shape.assign(size_t(count), 0);
    std::vector<int> deep(size_t(count), 0);
    for (int y = 0; y < core.rows; ++y) {
        const uint8_t *c = core.ptr<uint8_t>(y), *t = thick.ptr<uint8_t>(y);
        const int *l = labels.ptr<int>(y);
        for (int x = 0; x < core.cols; ++x) {
            if (c[x])
                shape[size_t(l[x])] = 1;
            if (t[x])
                ++deep[size_t(l[x])];
        }
    }
    const int span = 2 * radius + 3;
    shape[0] = 0;
    for (int i = 1; i < count; ++i) {
        if (!shape[size_t(i)])
            continue;
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        const bool small = area <= span * span;
        const bool thin = std::max(w, h) >= 2 * radius && deep[size_t(i)] <= area / 10;
        shape[size_t(i)] = small ? 1 : thin ? 2 : 0;
    }
    return count;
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
    cv::Mat bright, dark, response, tmp;
    morphDisc(luma, tmp, radius, false);
    morphDisc(tmp, tmp, radius, true);
    cv::subtract(luma, tmp, bright);
    if (cancelled(cancel))
        return {};
    morphDisc(luma, tmp, radius, true);
    morphDisc(tmp, tmp, radius, false);
    cv::subtract(tmp, luma, dark);
    tmp.release();
    cv::max(bright, dark, response);
    if (cancelled(cancel))
        return {};

    // The thresholds follow the picture: per block, the median of the
    // response plus so many robust deviations of it, blended between blocks.
    cv::Mat high, low;
    const cv::Mat sigmas = blockLevels(response, blockSide(radius), kMadFactor, kRimFactor, high, low);
    const auto noiseAt = [&](cv::Point p) {
        const int b = blockSide(radius);
        return double(sigmas.at<float>(std::min(p.y / b, sigmas.rows - 1), std::min(p.x / b, sigmas.cols - 1)));
    };
    if (cancelled(cancel))
        return {};

    // Both kinds together first: leaves and the gaps between them make one
    // large thick component, which is texture, not dust.
    cv::Mat together, stats, centroids;
    std::vector<uint8_t> togetherShape;
    candidates(response, high, low, radius, together, stats, centroids, togetherShape);
    if (cancelled(cancel))
        return {};

    // Then bright and dark apart, each judged against its surroundings: a
    // dark speck next to a narrow light gap (which the top-hat takes for a
    // bright structure) is a speck of its own. What is left stands out from
    // the picture as a whole; dust also stands out from its own
    // surroundings, which fine detail (foliage, lit windows, the corners of
    // shapes) does not.
    cv::Mat mask = cv::Mat::zeros(pixels.size(), CV_8U);
    for (const cv::Mat *own : {&bright, &dark}) {
        cv::Mat labels;
        std::vector<uint8_t> keep;
        const int count = candidates(*own, high, low, radius, labels, stats, centroids, keep);
        if (cancelled(cancel))
            return {};
        cv::parallel_for_(cv::Range(1, count), [&](const cv::Range &range) {
            for (int i = range.start; i < range.end; ++i) {
                if (!keep[size_t(i)])
                    continue;
                const cv::Point centre(int(centroids.at<double>(i, 0)), int(centroids.at<double>(i, 1)));
                const double floor = std::max(noiseAt(centre), kMinContrast * kFull / 8.0);
                keep[size_t(i)] = standsAlone(pixels, luma, *own, response, labels, stats, i, floor,
                                              keep[size_t(i)] == 2);
            }
        });
        cv::parallel_for_(cv::Range(0, mask.rows), [&](const cv::Range &rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const int *l = labels.ptr<int>(y), *t = together.ptr<int>(y);
                uint8_t *m = mask.ptr<uint8_t>(y);
                for (int x = 0; x < mask.cols; ++x)
                    if (keep[size_t(l[x])] && togetherShape[size_t(t[x])])
                        m[x] = 255;
            }
        });
        if (cancelled(cancel))
            return {};
    }
    // A one-pixel margin: the soft edge of a speck is part of it.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    return mask;
}

} // namespace pixwork
