#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace autopilot {

// Maximally stable extremal regions of an 8-bit grey picture, dark on light
// first, then light on dark: the same regions, points and boxes, in the same
// order, as cv::MSER::detectRegions with the same five parameters, and like
// it blind to the picture's outermost rows and columns.
//
// What it holds between pictures is compact: 4 bytes per pixel for the
// pixel links, 4 per boundary pixel at the deepest (a few per cent of the
// pixels), and 24 per growth record (only as many as the picture makes, not
// one per pixel). Regions are handed over, not stored: after each of the two
// searches, those the caller's `keep` accepts by their box and size go to
// its `take`, which reads their points from the search's own links. The
// buffers stay with the object; `trim` gives back what the pictures since
// the last trim did not need.
class StableRegions
{
public:
    struct Params
    {
        int delta = 5;
        int minArea = 60;
        int maxArea = 14400;
        double maxVariation = 0.25;
        double minDiversity = 0.2;   // as cv::MSER takes it; the grey search does not read it
    };

    struct Region
    {
        cv::Rect box;
        int size = 0;           // how many points
        std::uint32_t head = 0; // its first pixel in the search's links
    };

    using Keep = std::function<bool(const cv::Rect &box, int size)>;
    using Take = std::function<void(const Region &region)>;

    StableRegions() = default;
    explicit StableRegions(const Params &params) : m_params(params) {}

    void setMaxArea(int maxArea) { m_params.maxArea = maxArea; }
    const Params &params() const { return m_params; }

    // The regions of `gray` (CV_8UC1, at least 3 x 3, fewer than 2^24
    // pixels), each handed to `take` in the order found. Regions `keep`
    // refuses are left out (all are taken when it is empty).
    void detect(const cv::Mat &gray, const Keep &keep, const Take &take);

    // Within `take`: the region's points, in the order found.
    void pointsOf(const Region &region, std::vector<cv::Point> &points) const;

    // Bytes of work buffers held now (capacities).
    std::size_t heldBytes() const;
    // Shrinks every buffer to what the largest picture since the last trim
    // used, when it holds noticeably more.
    void trim();

    // A growth record: one per (component, grey level) the search passes.
    struct History
    {
        std::uint32_t child = 0;   // 0: none (record 0 is never used)
        std::uint32_t parent = 0;
        std::uint32_t next = 0;    // the next sibling
        std::uint32_t head : 24;   // first pixel of the component's list
        std::uint32_t val : 8;     // grey level
        std::uint32_t size : 31;
        std::uint32_t checked : 1;
        float var = -1.f;
        History() : head(0), val(0), size(0), checked(0) {}
    };

private:
    struct Component
    {
        std::uint32_t head = 0, tail = 0;
        std::uint32_t history = 0;
        int grey = 0;
        int size = 0;
        void init(int g)
        {
            head = tail = history = 0;
            size = 0;
            grey = g;
        }
    };

    void pass(const uchar *img, int width, int flip, const Keep &keep);
    void grow(Component &c, int newGrey, bool final, const Keep &keep);
    void merge(Component *self, Component *a, Component *b, const Keep &keep);
    void updateTree(std::uint32_t h, std::uint32_t *h0Out, std::uint32_t *h1Out, bool final, const Keep &keep);
    void checkAndCapture(std::uint32_t h, const Keep &keep);
    void handOver(const Take &take);
    std::uint32_t newHistory();

    Params m_params;
    int m_width = 0;
    std::vector<std::uint32_t> m_pixels;   // visit state (3 high bits) and the next pixel of a component
    std::array<std::vector<std::uint32_t>, 256> m_stacks;   // boundary pixels, one stack per grey level
    std::vector<History> m_history;
    std::vector<uchar> m_copy;             // a region of interest made continuous
    std::vector<Region> m_regions;         // those one search found, until taken
    // The most each buffer needed since the last trim.
    std::size_t m_usedPixels = 0, m_usedHistory = 0, m_usedCopy = 0, m_usedRegions = 0;
    std::size_t m_usedStack[256] = {};
};

} // namespace autopilot
