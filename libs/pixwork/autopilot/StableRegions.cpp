#include "StableRegions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstring>

namespace autopilot {

static_assert(sizeof(StableRegions::History) == 24, "a growth record is six words");

namespace {

// A pixel's word: the next neighbour to look at (1..4, 5 when done; 0 when
// not reached yet) in the top bits, the next pixel of its component below.
constexpr int kDirShift = 29;
constexpr std::uint32_t kNextMask = (1u << kDirShift) - 1;

inline bool reached(std::uint32_t v) { return (v & ~kNextMask) != 0; }
inline int dirOf(std::uint32_t v) { return int(v >> kDirShift); }
inline void setNext(std::uint32_t &v, std::uint32_t next) { v = (v & ~kNextMask) | next; }

template<typename T>
void giveBack(std::vector<T> &v, std::size_t used)
{
    // Keep a quarter more than was used, so that pictures of about the same
    // size do not make the buffer again.
    if (v.capacity() > used + used / 4 + 1024) {
        std::vector<T> smaller;
        smaller.reserve(used);
        smaller.assign(v.begin(), v.begin() + long(std::min(used, v.size())));
        v.swap(smaller);
    }
}

} // namespace

std::size_t StableRegions::heldBytes() const
{
    std::size_t stacks = 0;
    for (const std::vector<std::uint32_t> &s : m_stacks)
        stacks += s.capacity();
    return m_pixels.capacity() * sizeof(std::uint32_t) + stacks * sizeof(std::uint32_t)
           + m_history.capacity() * sizeof(History) + m_copy.capacity() + m_regions.capacity() * sizeof(Region);
}

void StableRegions::trim()
{
    // What the pixel words and stacks hold is not needed between pictures:
    // they are let go, not copied.
    if (m_pixels.capacity() > m_usedPixels + m_usedPixels / 4 + 1024)
        std::vector<std::uint32_t>().swap(m_pixels);
    for (int g = 0; g < 256; ++g) {
        std::vector<std::uint32_t> &s = m_stacks[size_t(g)];
        if (s.capacity() > m_usedStack[g] + m_usedStack[g] / 4 + 64)
            std::vector<std::uint32_t>().swap(s);
        m_usedStack[g] = 0;
    }
    giveBack(m_history, m_usedHistory);
    if (m_copy.capacity() > m_usedCopy + m_usedCopy / 4 + 4096)
        std::vector<uchar>().swap(m_copy);
    giveBack(m_regions, m_usedRegions);
    m_usedPixels = m_usedHistory = m_usedCopy = m_usedRegions = 0;
}

void StableRegions::detect(const cv::Mat &gray, const Keep &keep, const Take &take)
{
    CV_Assert(gray.type() == CV_8UC1);
    CV_Assert(gray.rows >= 3 && gray.cols >= 3);
    CV_Assert(gray.total() < (std::size_t(1) << 24));
    m_regions.clear();

    const int w = gray.cols, h = gray.rows;
    const std::size_t n = gray.total();
    const uchar *img = gray.data;
    if (!gray.isContinuous()) {
        m_copy.resize(n);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_copy.data() + std::size_t(y) * std::size_t(w), gray.ptr<uchar>(y), std::size_t(w));
        img = m_copy.data();
        m_usedCopy = std::max(m_usedCopy, n);
    }
    m_width = w;
    m_pixels.resize(n);
    m_usedPixels = std::max(m_usedPixels, n);

    // Dark on light: the frame is marked done and never entered.
    const std::uint32_t frame = 5u << kDirShift;
    std::fill(m_pixels.begin(), m_pixels.begin() + w, frame);
    std::fill(m_pixels.begin() + long(n) - w, m_pixels.end(), frame);
    for (int y = 1; y < h - 1; ++y) {
        std::uint32_t *p = m_pixels.data() + std::size_t(y) * std::size_t(w);
        p[0] = p[w - 1] = frame;
        std::fill_n(p + 1, w - 2, 0u);
    }
    pass(img, w, 0, keep);
    handOver(take);

    // Light on dark: the same search over the inverted levels.
    for (int y = 1; y < h - 1; ++y)
        std::fill_n(m_pixels.data() + std::size_t(y) * std::size_t(w) + 1, w - 2, 0u);
    pass(img, w, 255, keep);
    handOver(take);
}

// A search's regions to the caller while their pixel links still hold:
// the next search starts them afresh.
void StableRegions::handOver(const Take &take)
{
    m_usedRegions = std::max(m_usedRegions, m_regions.size());
    if (take)
        for (const Region &r : m_regions)
            take(r);
    m_regions.clear();
}

void StableRegions::pointsOf(const Region &region, std::vector<cv::Point> &points) const
{
    // A component's pixels stay first in its list as it grows and merges:
    // later pixels and components are joined after its tail.
    points.resize(std::size_t(region.size));
    std::uint32_t p = region.head;
    for (int j = 0; j < region.size; ++j, p = m_pixels[p] & kNextMask) {
        const int y = int(p) / m_width;
        points[std::size_t(j)] = cv::Point(int(p) - y * m_width, y);
    }
}

std::uint32_t StableRegions::newHistory()
{
    m_history.emplace_back();
    m_usedHistory = std::max(m_usedHistory, m_history.size());
    return std::uint32_t(m_history.size() - 1);
}

// The linear-time search: flood from the first inside pixel, always into the
// lowest boundary pixel, keeping a stack of components of rising levels.
void StableRegions::pass(const uchar *img, int width, int flip, const Keep &keep)
{
    m_history.clear();
    m_history.emplace_back();   // record 0 stands for none
    std::uint32_t *pix = m_pixels.data();
    // The boundary: one stack of pixels per level, each as deep as it gets
    // (a few per cent of the pixels in all), not one place per pixel.
    std::vector<std::uint32_t> *stacks = m_stacks.data();
    for (int g = 0; g < 256; ++g)
        stacks[g].clear();
    const auto pop = [&](int g) {
        std::vector<std::uint32_t> &s = stacks[g];
        m_usedStack[g] = std::max(m_usedStack[g], s.size());
        const std::uint32_t q = s.back();
        s.pop_back();
        return q;
    };
    const auto greyOf = [&](std::uint32_t p) { return int(img[p]) ^ flip; };

    Component comps[257];
    Component *c = comps;
    c->grey = 256;
    ++c;
    std::uint32_t p = std::uint32_t(width) + 1;
    c->grey = greyOf(p);
    pix[p] = (pix[p] & kNextMask) | (1u << kDirShift);
    const long step[5] = {0, 1, width, -1, -width};
    for (;;) {
        int grey = greyOf(p);
        int k = dirOf(pix[p]);
        for (; k <= 4; ++k) {
            const std::uint32_t q = std::uint32_t(long(p) + step[k]);
            if (reached(pix[q]))
                continue;
            pix[q] = 1u << kDirShift;
            const int g = greyOf(q);
            if (g < grey) {
                // A lower neighbour: this pixel waits on the boundary, the
                // neighbour starts a new component.
                stacks[grey].push_back(p);
                pix[p] = std::uint32_t(k + 1) << kDirShift;
                p = q;
                ++c;
                c->init(g);
                grey = g;
                k = 0;
                continue;
            }
            stacks[g].push_back(q);
        }
        pix[p] = std::uint32_t(k) << kDirShift;
        if (c->tail)
            setNext(pix[c->tail], p);
        else
            c->head = p;
        c->tail = p;
        ++c->size;

        if (!stacks[grey].empty()) {
            p = pop(grey);
            continue;
        }
        for (++grey; grey < 256; ++grey)
            if (!stacks[grey].empty())
                break;
        if (grey >= 256)
            break;
        p = pop(grey);
        if (grey < c[-1].grey) {
            grow(*c, grey, false, keep);
        } else {
            // The boundary reached the level of the component below: one.
            --c;
            merge(c, c, c + 1, keep);
        }
    }
    for (; c->grey != 256; --c)
        grow(*c, 256, true, keep);
}

void StableRegions::grow(Component &c, int newGrey, bool final, const Keep &keep)
{
    if (newGrey < c.grey)
        newGrey = c.grey;
    std::uint32_t h;
    if (c.history && int(m_history[c.history].val) == c.grey) {
        h = c.history;
    } else {
        h = newHistory();
        History &r = m_history[h];
        r.parent = 0;
        r.child = c.history;
        r.next = 0;
        if (c.history)
            m_history[c.history].parent = h;
    }
    History &r = m_history[h];
    r.val = std::uint32_t(c.grey);
    r.size = std::uint32_t(c.size);
    r.head = c.head;
    r.var = FLT_MAX;
    r.checked = 1;
    if (c.size >= m_params.minArea) {
        r.var = -1.f;
        r.checked = 0;
    }
    c.grey = newGrey;
    c.history = h;
    if (int(r.val) != c.grey)
        updateTree(h, nullptr, nullptr, final, keep);
}

void StableRegions::merge(Component *self, Component *a, Component *b, const Keep &keep)
{
    if (a->grey < b->grey)
        std::swap(a, b);
    self->grey = a->grey;
    grow(*a, self->grey, false, keep);
    grow(*b, self->grey, false, keep);
    if (a->size == 0) {
        self->head = b->head;
        self->tail = b->tail;
    } else {
        self->head = a->head;
        setNext(m_pixels[a->tail], b->head);
        self->tail = b->tail;
    }
    self->size = a->size + b->size;
    self->history = a->history;

    const std::uint32_t h1 = m_history[self->history].child;
    const std::uint32_t h2 = b->history;
    // The first child is the largest.
    if (h1 && m_history[h1].size > m_history[h2].size) {
        if (int(m_history[h2].size) >= m_params.minArea) {
            m_history[h2].next = m_history[h1].next;
            m_history[h1].next = h2;
            m_history[h2].parent = self->history;
        }
    } else {
        m_history[self->history].child = h2;
        m_history[h2].parent = self->history;
        if (h1 && int(m_history[h1].size) >= m_params.minArea)
            m_history[h2].next = h1;
    }
}

void StableRegions::updateTree(std::uint32_t h, std::uint32_t *h0Out, std::uint32_t *h1Out, bool final, const Keep &keep)
{
    // Records are only added while a component grows, never here, so the
    // references below stay valid.
    History *H = m_history.data();
    if (H[h].var >= 0.f)
        return;
    const int delta = m_params.delta;
    const int val = int(H[h].val);
    std::uint32_t h0c = 0, h1c = 0;
    if (int(H[h].size) >= m_params.minArea) {
        for (std::uint32_t c = H[h].child; c != 0; c = H[c].next) {
            if (H[c].var < 0.f) {
                const bool first = c == H[h].child;
                updateTree(c, first ? &h0c : nullptr, first ? &h1c : nullptr, final, keep);
            }
            if (H[c].var < 0.f)
                return;
        }
    }
    // h0: the record of this component delta levels back; h1: delta
    // levels on, as far as the search has come.
    std::uint32_t h0 = h, h1 = h1c && H[h1c].size > H[h].size ? h1c : h;
    if (h0c) {
        for (h0 = h0c; h0 != h && int(H[h0].val) < val - delta; h0 = H[h0].parent)
            ;
    } else {
        for (; H[h0].child && int(H[H[h0].child].val) >= val - delta; h0 = H[h0].child)
            ;
    }
    for (; H[h1].parent && int(H[H[h1].parent].val) <= val + delta; h1 = H[h1].parent)
        ;
    if (h0Out)
        *h0Out = h0;
    if (h1Out)
        *h1Out = h1;
    if (!final && !H[h1].parent && int(H[h1].val) < val + delta)
        return;
    H[h].var = float(int(H[h1].size) - int(H[h0].size)) / float(int(H[h].size));
    for (std::uint32_t c = H[h].child; c != 0; c = H[c].next)
        checkAndCapture(c, keep);
    if (final && !H[h].parent)
        checkAndCapture(h, keep);
}

void StableRegions::checkAndCapture(std::uint32_t h, const Keep &keep)
{
    History &r = m_history[h];
    if (r.checked)
        return;
    r.checked = 1;
    const int size = int(r.size);
    if (size < m_params.minArea || size > m_params.maxArea || r.var < 0.f || double(r.var) > m_params.maxVariation)
        return;
    for (std::uint32_t c = r.child; c != 0; c = m_history[c].next)
        if (m_history[c].var >= 0.f && r.var > m_history[c].var)
            return;
    if (r.var > 0.f && r.parent && m_history[r.parent].var >= 0.f && r.var >= m_history[r.parent].var)
        return;
    int xmin = INT_MAX, ymin = INT_MAX, xmax = INT_MIN, ymax = INT_MIN;
    std::uint32_t p = r.head;
    for (int j = 0; j < size; ++j, p = m_pixels[p] & kNextMask) {
        const int y = int(p) / m_width;
        const int x = int(p) - y * m_width;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const cv::Rect box(xmin, ymin, xmax - xmin + 1, ymax - ymin + 1);
    if (keep && !keep(box, size))
        return;
    m_regions.push_back({box, size, std::uint32_t(r.head)});
}

} // namespace autopilot
