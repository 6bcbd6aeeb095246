#include "masks/Regions.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace masks {

namespace {

// Disjoint sets with their sizes. Which member stands for a set does not
// change any decision below (thresholds and sizes belong to the set), so the
// sets are joined by size and paths halved.
struct Sets
{
    std::vector<int> parent, size;
    explicit Sets(int count) : parent(size_t(count)), size(size_t(count), 1)
    {
        for (int i = 0; i < count; ++i)
            parent[size_t(i)] = i;
    }
    int find(int p)
    {
        while (parent[size_t(p)] != p) {
            parent[size_t(p)] = parent[size_t(parent[size_t(p)])];
            p = parent[size_t(p)];
        }
        return p;
    }
    int join(int a, int b)
    {
        if (size[size_t(a)] < size[size_t(b)])
            std::swap(a, b);
        parent[size_t(b)] = a;
        size[size_t(a)] += size[size_t(b)];
        return a;
    }
};

// The weight of the edge between two pixels of `channels` floats: the root
// of the float sum of the float squares of the differences, channel by
// channel. (Squares or sums in double order some equal-looking edges
// differently from the reference, and with them which parts join.)
inline float edgeWeight(const float *p, const float *q, int channels)
{
    float total = 0;
    for (int c = 0; c < channels; ++c) {
        const float d = p[c] - q[c];
        total = total + d * d;
    }
    return std::sqrt(total);
}

} // namespace

// The edges are listed as the reference lists them (each pixel's upper,
// left, lower and right neighbour, so every edge twice) and put in order by
// the same sort with the same comparison, so that edges of equal weight,
// whose order decides which small parts join which, come in the same order.
// Each entry is 64 bits: the weight's bits above (a weight is never negative,
// so its bits order as it does) and the pixel and direction below.
cv::Mat graphSegments(const cv::Mat &image, double sigma, float k, int minSize)
{
    CV_Assert(image.depth() == CV_8U && image.channels() <= 4 && !image.empty());
    if (sigma <= 0)
        sigma = 0.001;
    const int h = image.rows, w = image.cols, cn = image.channels();
    const int total = w * h;

    cv::Mat converted, blurred;
    image.convertTo(converted, CV_32F);
    cv::GaussianBlur(converted, blurred, cv::Size(0, 0), sigma, sigma);
    converted.release();

    // The weights of the edges to the right (wr) and below (wd) of each pixel;
    // a weight is the same both ways.
    std::vector<float> wr(size_t(total), 0.f), wd(size_t(total), 0.f);
    for (int y = 0; y < h; ++y) {
        const float *p = blurred.ptr<float>(y);
        const float *q = y + 1 < h ? blurred.ptr<float>(y + 1) : nullptr;
        for (int x = 0; x < w; ++x) {
            if (x + 1 < w)
                wr[size_t(y) * w + x] = edgeWeight(p + x * cn, p + (x + 1) * cn, cn);
            if (q)
                wd[size_t(y) * w + x] = edgeWeight(p + x * cn, q + x * cn, cn);
        }
    }
    blurred.release();

    // Directions: 0 up, 1 left, 2 down, 3 right.
    std::vector<uint64_t> edges;
    edges.reserve(size_t(total) * 4);
    auto entry = [](float weight, int pixel, int direction) {
        uint32_t bits;
        std::memcpy(&bits, &weight, sizeof bits);
        return (uint64_t(bits) << 32) | (uint64_t(uint32_t(pixel)) << 2) | uint64_t(direction);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int p = y * w + x;
            if (y > 0)
                edges.push_back(entry(wd[size_t(p - w)], p, 0));
            if (x > 0)
                edges.push_back(entry(wr[size_t(p - 1)], p, 1));
            if (y + 1 < h)
                edges.push_back(entry(wd[size_t(p)], p, 2));
            if (x + 1 < w)
                edges.push_back(entry(wr[size_t(p)], p, 3));
        }
    wr = {};
    wd = {};
    std::sort(edges.begin(), edges.end(), [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });

    auto weightOf = [](uint64_t e) {
        const uint32_t bits = uint32_t(e >> 32);
        float weight;
        std::memcpy(&weight, &bits, sizeof weight);
        return weight;
    };
    auto ends = [w](uint64_t e, int &from, int &to) {
        from = int(uint32_t(e) >> 2);
        static const int step[4] = {0, -1, 0, 1};
        const int d = int(e & 3);
        to = d == 0 ? from - w : d == 2 ? from + w : from + step[d];
    };

    // Parts join along an edge no heavier than either part's threshold; a
    // joined part's threshold is the edge's weight plus k over its size.
    // An edge that joined two parts is marked (weight bits cleared).
    Sets sets(total);
    std::vector<float> threshold(size_t(total), k);
    for (uint64_t &e : edges) {
        int from, to;
        ends(e, from, to);
        const int a = sets.find(from), b = sets.find(to);
        if (a == b)
            continue;
        const float weight = weightOf(e);
        if (weight <= threshold[size_t(a)] && weight <= threshold[size_t(b)]) {
            const int r = sets.join(a, b);
            threshold[size_t(r)] = weight + k / float(sets.size[size_t(r)]);
            e &= 0xffffffffu;
        }
    }
    threshold = {};

    // Parts under minSize join a neighbour, in edge order, along unmarked
    // edges of nonzero weight.
    for (const uint64_t e : edges) {
        if (!(weightOf(e) > 0))
            continue;
        int from, to;
        ends(e, from, to);
        const int a = sets.find(from), b = sets.find(to);
        if (a != b && (sets.size[size_t(a)] < minSize || sets.size[size_t(b)] < minSize))
            sets.join(a, b);
    }
    edges = {};

    cv::Mat labels(h, w, CV_32S);
    std::vector<int> id(size_t(total), -1);
    int next = 0;
    for (int y = 0; y < h; ++y) {
        int *l = labels.ptr<int>(y);
        for (int x = 0; x < w; ++x) {
            int &mapped = id[size_t(sets.find(y * w + x))];
            if (mapped < 0)
                mapped = next++;
            l[x] = mapped;
        }
    }
    return labels;
}

} // namespace masks
