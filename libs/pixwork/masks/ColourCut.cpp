#include "masks/ColourCut.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace masks {

namespace {

constexpr int kComponents = 5;
constexpr double kGamma = 50;
constexpr double kLambda = 9 * kGamma;
constexpr int kTerminal = -1, kOrphan = -2;

// A vertex's link slots: down-right, down, down-left, right, up-left, up,
// up-right, left, so that slot s ^ 4 points the opposite way. The search
// visits the neighbours in the order the reference cut's adjacency lists
// hold them (its links in the reverse of the order the pixels add them).
enum Slot { kDownRight, kDown, kDownLeft, kRight, kUpLeft, kUp, kUpRight, kLeft };
constexpr int kVisit[8] = {kDownRight, kDown, kDownLeft, kRight, kUpRight, kUp, kUpLeft, kLeft};

// What one side's pixels add up to per component: sums and products of the
// 8-bit channels are whole numbers, so integers hold them exactly and in any
// order.
struct Moments
{
    long long sums[kComponents][3] {};
    long long prods[kComponents][3][3] {};
    int counts[kComponents] {};
    int total = 0;
    void add(int ci, const uchar *c)
    {
        const long long c0 = c[0], c1 = c[1], c2 = c[2];
        sums[ci][0] += c0;
        sums[ci][1] += c1;
        sums[ci][2] += c2;
        prods[ci][0][0] += c0 * c0;
        prods[ci][0][1] += c0 * c1;
        prods[ci][0][2] += c0 * c2;
        prods[ci][1][1] += c1 * c1;
        prods[ci][1][2] += c1 * c2;
        prods[ci][2][2] += c2 * c2;
        ++counts[ci];
        ++total;
    }
};

// A mixture of five Gaussians in RGB. The arithmetic below is written term
// for term in the order the cut's reference computes it: the likelihoods
// decide ties and feed the flow, so they must agree to the last bit.
struct Model
{
    double coefs[kComponents] {};
    double mean[kComponents][3] {};
    double cov[kComponents][9] {};
    double inverse[kComponents][3][3] {};
    double scale[kComponents] {};   // 1 / sqrt(determinant)

    // The inverse and determinant of a component's covariance; a nearly
    // singular one (a flat cluster) first gets a little white noise when
    // `singularFix` is given.
    bool invert(int ci, double singularFix)
    {
        double *c = cov[ci];
        double det = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6])
            + c[2] * (c[3] * c[7] - c[4] * c[6]);
        if (det <= 1e-6 && singularFix > 0) {
            c[0] += singularFix;
            c[4] += singularFix;
            c[8] += singularFix;
            det = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6])
                + c[2] * (c[3] * c[7] - c[4] * c[6]);
        }
        if (!(det > std::numeric_limits<double>::epsilon()))
            return false;
        const double invDet = 1.0 / det;
        double(&i)[3][3] = inverse[ci];
        i[0][0] = (c[4] * c[8] - c[5] * c[7]) * invDet;
        i[1][0] = -(c[3] * c[8] - c[5] * c[6]) * invDet;
        i[2][0] = (c[3] * c[7] - c[4] * c[6]) * invDet;
        i[0][1] = -(c[1] * c[8] - c[2] * c[7]) * invDet;
        i[1][1] = (c[0] * c[8] - c[2] * c[6]) * invDet;
        i[2][1] = -(c[0] * c[7] - c[1] * c[6]) * invDet;
        i[0][2] = (c[1] * c[5] - c[2] * c[4]) * invDet;
        i[1][2] = -(c[0] * c[5] - c[2] * c[3]) * invDet;
        i[2][2] = (c[0] * c[4] - c[1] * c[3]) * invDet;
        scale[ci] = 1.0 / std::sqrt(det);
        return true;
    }

    bool learn(const Moments &m)
    {
        for (int ci = 0; ci < kComponents; ++ci) {
            const int n = m.counts[ci];
            if (n == 0) {
                coefs[ci] = 0;
                continue;
            }
            const double invN = 1.0 / n;
            coefs[ci] = double(n) / m.total;
            double *mu = mean[ci];
            mu[0] = double(m.sums[ci][0]) * invN;
            mu[1] = double(m.sums[ci][1]) * invN;
            mu[2] = double(m.sums[ci][2]) * invN;
            const double p00 = double(m.prods[ci][0][0]), p01 = double(m.prods[ci][0][1]), p02 = double(m.prods[ci][0][2]);
            const double p11 = double(m.prods[ci][1][1]), p12 = double(m.prods[ci][1][2]), p22 = double(m.prods[ci][2][2]);
            double *c = cov[ci];
            c[0] = p00 * invN - mu[0] * mu[0];
            c[1] = p01 * invN - mu[0] * mu[1];
            c[2] = p02 * invN - mu[0] * mu[2];
            c[3] = p01 * invN - mu[1] * mu[0];
            c[4] = p11 * invN - mu[1] * mu[1];
            c[5] = p12 * invN - mu[1] * mu[2];
            c[6] = p02 * invN - mu[2] * mu[0];
            c[7] = p12 * invN - mu[2] * mu[1];
            c[8] = p22 * invN - mu[2] * mu[2];
            if (!invert(ci, 0.01))
                return false;
        }
        return true;
    }

    // Each component's likelihood of `colour` (0 for an empty component).
    void likelihoods(const uchar *colour, double out[kComponents]) const
    {
        for (int ci = 0; ci < kComponents; ++ci) {
            if (!(coefs[ci] > 0)) {
                out[ci] = 0;
                continue;
            }
            const double d0 = double(colour[0]) - mean[ci][0], d1 = double(colour[1]) - mean[ci][1],
                         d2 = double(colour[2]) - mean[ci][2];
            const double(&i)[3][3] = inverse[ci];
            const double mult = d0 * (d0 * i[0][0] + d1 * i[1][0] + d2 * i[2][0])
                + d1 * (d0 * i[0][1] + d1 * i[1][1] + d2 * i[2][1])
                + d2 * (d0 * i[0][2] + d1 * i[1][2] + d2 * i[2][2]);
            out[ci] = scale[ci] * std::exp(-0.5 * mult);
        }
    }
};

// The first component of the largest likelihood (0 when all are 0).
inline int likeliest(const double p[kComponents])
{
    int k = 0;
    double best = 0;
    for (int ci = 0; ci < kComponents; ++ci)
        if (p[ci] > best) {
            k = ci;
            best = p[ci];
        }
    return k;
}

inline double mixture(const Model &m, const double p[kComponents])
{
    double res = 0;
    for (int ci = 0; ci < kComponents; ++ci)
        res += m.coefs[ci] * p[ci];
    return res;
}

inline bool backgroundSide(uchar g) { return g == cv::GC_BGD || g == cv::GC_PR_BGD; }
inline bool unknown(uchar g) { return g == cv::GC_PR_BGD || g == cv::GC_PR_FGD; }

} // namespace

// The cut's per-pixel and per-vertex arrays. They live on between cuts:
// about 190 bytes per pixel, all of it written by every cut, and fresh pages
// cost more to hand out than to write. Every cut sets what it reads first.
struct CutArrays
{
    std::vector<uchar> comp;   // each pixel's component
    // Each pixel's likeliest component under the current models, per side
    // (filled by buildGraph for the sides a pixel may take after the cut).
    std::vector<uchar> nextComp[2];
    // Each pixel's distinct colour (set once per cut).
    std::vector<int> colourOf;
    std::vector<double> neighbourWeights;   // the links' capacities, 8 per vertex
    // The flow's state.
    std::vector<double> weights;   // residual capacity per link
    // Per vertex, in arrays of what is read together (one more vertex for
    // the queue's end marker): the walks up the trees read only the links.
    struct Link { int parent; /* 1 + the slot of the link to the parent, kTerminal, kOrphan, or 0 for none */ int pv; /* its vertex */ };
    struct Stamp { int ts, dist; /* when the distance to the root was last known, and that distance */ };
    std::vector<Link> links;
    std::vector<Stamp> stamps;
    std::vector<double> terminal;  // to the source (> 0) or the sink (< 0)
    // The terminal weights this iteration's graph was given (per pixel);
    // with `flowed`, `weights` and `terminal` hold the last cut's residual
    // graph.
    std::vector<double> given;
    std::vector<int> queue;        // the next active vertex, -1 when not queued
    std::vector<uchar> tree;       // 0 source, 1 sink
    std::vector<int> orphans, paths[2];
    std::vector<int> colourKeys, colourIds;   // findColours' table
};

struct ColourCut::Data : CutArrays
{
    const cv::Mat &image;
    cv::Mat &trimap;
    int w = 0, h = 0, n = 0;
    Model models[2];   // 0 background, 1 foreground
    bool nextReady = false;
    // The picture's distinct colours (each pixel's is `colourOf`): the
    // likelihoods are worked out once per colour.
    std::vector<cv::Vec3b> colours;
    // Per distinct colour under the current models: -log of each model's
    // mixture and each model's likeliest component.
    struct Likely { double background, foreground; uchar comp[2]; };
    std::vector<Likely> likely;

    // The graph's fixed shape: the pixels on a grid with a border of one
    // vertex that has no links (so that no step needs a bounds test), each
    // vertex's eight outgoing links side by side. Slot s of a vertex leads
    // to the neighbour at offset[s], and the link back is that neighbour's
    // slot s ^ 4. The search visits a vertex's neighbours in `kVisit` order.
    bool shaped = false;
    int W = 0, H = 0, N = 0;       // the bordered grid
    int offset[8] {};
    bool flowed = false, warm = false;
    FlowCounts counts;

    // One set of arrays is kept for the process: a cut takes it when no
    // other cut holds it, and gives its own back when none is kept.
    static std::unique_ptr<CutArrays> exchange(std::unique_ptr<CutArrays> arrays)
    {
        static std::mutex mutex;
        static std::unique_ptr<CutArrays> *kept = new std::unique_ptr<CutArrays>;   // outlives every cut
        std::lock_guard lock(mutex);
        if (!arrays)
            return std::move(*kept);
        if (!*kept)
            *kept = std::move(arrays);
        return arrays;
    }
    // Trades the arrays with `a`.
    void trade(CutArrays &a) { std::swap(static_cast<CutArrays &>(*this), a); }

    int vertex(int x, int y) const { return (y + 1) * W + x + 1; }
    Data(const cv::Mat &im, cv::Mat &tm) : image(im), trimap(tm), w(im.cols), h(im.rows), n(im.cols * im.rows)
    {
        if (std::unique_ptr<CutArrays> kept = exchange(nullptr))
            trade(*kept);
    }
    ~Data()
    {
        // Arrays of a much larger cut than this one are not kept: a small
        // cut after a large one lets that memory go.
        if (shaped && neighbourWeights.capacity() > 2 * neighbourWeights.size())
            return;
        auto mine = std::make_unique<CutArrays>();
        trade(*mine);
        exchange(std::move(mine));
    }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    const uchar *pixel(int y) const { return image.ptr<uchar>(y); }
    void shape();
    void findColours();
    void maxFlow();
    bool decisive();
};

ColourCut::ColourCut(const cv::Mat &image, cv::Mat &trimap) : d(std::make_unique<Data>(image, trimap))
{
    CV_Assert(image.type() == CV_8UC3 && trimap.type() == CV_8UC1 && trimap.size() == image.size());
    d->comp.assign(size_t(d->n), 0);
}

ColourCut::~ColourCut() = default;

ColourCut::FlowCounts ColourCut::counts() const { return d->counts; }

bool ColourCut::initModels()
{
    Data &D = *d;
    std::vector<cv::Vec3f> samples[2];
    for (int y = 0; y < D.h; ++y) {
        const uchar *c = D.pixel(y);
        const uchar *g = D.trimap.ptr<uchar>(y);
        for (int x = 0; x < D.w; ++x, c += 3)
            samples[backgroundSide(g[x]) ? 0 : 1].push_back(cv::Vec3f(c[0], c[1], c[2]));
    }
    if (samples[0].empty() || samples[1].empty())
        return false;
    for (int side = 0; side < 2; ++side) {
        cv::Mat labels;
        const cv::Mat rows(int(samples[side].size()), 3, CV_32FC1, &samples[side][0][0]);
        cv::kmeans(rows, std::min(kComponents, rows.rows), labels,
                   cv::TermCriteria(cv::TermCriteria::MAX_ITER, 10, 0.0), 0, cv::KMEANS_PP_CENTERS);
        Moments m;
        for (int i = 0; i < rows.rows; ++i) {
            const uchar c[3] = {uchar(samples[side][size_t(i)][0]), uchar(samples[side][size_t(i)][1]),
                                uchar(samples[side][size_t(i)][2])};
            m.add(labels.at<int>(i), c);
        }
        if (!D.models[side].learn(m))
            return false;
    }
    D.nextReady = false;
    return true;
}

void ColourCut::assignComponents()
{
    Data &D = *d;
    for (int y = 0, i = 0; y < D.h; ++y) {
        const uchar *c = D.pixel(y);
        const uchar *g = D.trimap.ptr<uchar>(y);
        for (int x = 0; x < D.w; ++x, ++i, c += 3) {
            const int side = backgroundSide(g[x]) ? 0 : 1;
            if (D.nextReady) {
                D.comp[size_t(i)] = D.nextComp[side][size_t(i)];
            } else {
                double p[kComponents];
                D.models[side].likelihoods(c, p);
                D.comp[size_t(i)] = uchar(likeliest(p));
            }
        }
    }
}

bool ColourCut::learnModels()
{
    Data &D = *d;
    Moments m[2];
    for (int y = 0, i = 0; y < D.h; ++y) {
        const uchar *c = D.pixel(y);
        const uchar *g = D.trimap.ptr<uchar>(y);
        for (int x = 0; x < D.w; ++x, ++i, c += 3)
            m[backgroundSide(g[x]) ? 0 : 1].add(D.comp[size_t(i)], c);
    }
    D.nextReady = false;
    return D.models[0].learn(m[0]) && D.models[1].learn(m[1]);
}

void ColourCut::Data::shape()
{
    // The neighbour weights: gamma * exp(-beta * |step|^2), beta from the
    // mean squared step over all neighbour pairs (whole numbers again).
    long long total = 0;
    auto step = [&](const uchar *a, const uchar *b) {
        const long long d0 = int(a[0]) - int(b[0]), d1 = int(a[1]) - int(b[1]), d2 = int(a[2]) - int(b[2]);
        return d0 * d0 + d1 * d1 + d2 * d2;
    };
    for (int y = 0; y < h; ++y) {
        const uchar *row = pixel(y), *up = y > 0 ? pixel(y - 1) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uchar *c = row + 3 * x;
            if (x > 0)
                total += step(c, c - 3);
            if (y > 0 && x > 0)
                total += step(c, up + 3 * (x - 1));
            if (y > 0)
                total += step(c, up + 3 * x);
            if (y > 0 && x < w - 1)
                total += step(c, up + 3 * (x + 1));
        }
    }
    double beta = double(total);
    if (beta <= std::numeric_limits<double>::epsilon())
        beta = 0;
    else
        beta = 1.f / (2 * beta / (4 * w * h - 3 * w - 3 * h + 2));
    const double gammaDivSqrt2 = kGamma / std::sqrt(2.0f);

    // Each neighbour pair's weight on both of its links; the border's links
    // stay 0, which no step of the search or the margin test follows.
    W = w + 2;
    H = h + 2;
    CV_Assert(double(W) * H * 8 < double(INT_MAX));
    N = W * H;
    const int o[8] = {W + 1, W, W - 1, 1, -W - 1, -W, -W + 1, -1};
    std::copy(o, o + 8, offset);
    neighbourWeights.assign(size_t(N) * 8, 0.0);
    double *nw = neighbourWeights.data();
    auto setPair = [&](int p, int slot, double weight) {
        nw[size_t(p) * 8 + size_t(slot)] = weight;
        nw[size_t(p + offset[slot]) * 8 + size_t(slot ^ 4)] = weight;
    };
    for (int y = 0; y < h; ++y) {
        const uchar *row = pixel(y), *up = y > 0 ? pixel(y - 1) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uchar *c = row + 3 * x;
            const int p = vertex(x, y);
            if (x > 0)
                setPair(p, kLeft, kGamma * std::exp(-beta * double(step(c, c - 3))));
            if (x > 0 && y > 0)
                setPair(p, kUpLeft, gammaDivSqrt2 * std::exp(-beta * double(step(c, up + 3 * (x - 1)))));
            if (y > 0)
                setPair(p, kUp, kGamma * std::exp(-beta * double(step(c, up + 3 * x))));
            if (x < w - 1 && y > 0)
                setPair(p, kUpRight, gammaDivSqrt2 * std::exp(-beta * double(step(c, up + 3 * (x + 1)))));
        }
    }
    weights.resize(neighbourWeights.size());
    links.assign(size_t(N) + 1, Link {});
    stamps.assign(size_t(N) + 1, Stamp {});
    terminal.assign(size_t(N) + 1, 0.0);
    given.assign(size_t(n), 0.0);
    queue.assign(size_t(N) + 1, -1);
    tree.assign(size_t(N) + 1, 0);
    for (int s = 0; s < 2; ++s)
        nextComp[s].assign(size_t(n), 0);
    findColours();
    shaped = true;
}

void ColourCut::Data::findColours()
{
    // An open-addressed table of the colours seen, at most half full.
    size_t size = 1024;
    while (size < 2 * size_t(n))
        size *= 2;
    std::vector<int> &keys = colourKeys, &ids = colourIds;
    keys.assign(size, -1);
    ids.assign(size, 0);
    colourOf.resize(size_t(n));
    colours.clear();
    for (int y = 0, i = 0; y < h; ++y) {
        const uchar *c = pixel(y);
        for (int x = 0; x < w; ++x, ++i, c += 3) {
            const int key = c[0] << 16 | c[1] << 8 | c[2];
            size_t slot = (uint32_t(key) * 2654435761u) & (size - 1);
            while (keys[slot] != key && keys[slot] != -1)
                slot = (slot + 1) & (size - 1);
            if (keys[slot] == -1) {
                keys[slot] = key;
                ids[slot] = int(colours.size());
                colours.push_back(cv::Vec3b(c[0], c[1], c[2]));
            }
            colourOf[size_t(i)] = ids[slot];
        }
    }
    likely.resize(colours.size());
}

void ColourCut::buildGraph()
{
    Data &D = *d;
    if (!D.shaped)
        D.shape();
    D.warm = D.flowed;
    if (!D.warm)
        std::copy(D.neighbourWeights.begin(), D.neighbourWeights.end(), D.weights.begin());
    // Each colour's likelihoods under both models, in parallel.
    cv::parallel_for_(cv::Range(0, int(D.colours.size())), [&](const cv::Range &range) {
        for (int k = range.start; k < range.end; ++k) {
            const uchar *c = D.colours[size_t(k)].val;
            double pb[kComponents], pf[kComponents];
            D.models[0].likelihoods(c, pb);
            D.models[1].likelihoods(c, pf);
            Data::Likely &l = D.likely[size_t(k)];
            l.background = -std::log(mixture(D.models[0], pb));
            l.foreground = -std::log(mixture(D.models[1], pf));
            l.comp[0] = uchar(likeliest(pb));
            l.comp[1] = uchar(likeliest(pf));
        }
    });
    // Rows in parallel: each pixel's weights depend on it alone.
    std::atomic_int unknownCount {0};
    cv::parallel_for_(cv::Range(0, D.h), [&](const cv::Range &rows) {
        int count = 0;
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar *g = D.trimap.ptr<uchar>(y);
            for (int x = 0, i = y * D.w; x < D.w; ++x, ++i) {
                const Data::Likely &l = D.likely[size_t(D.colourOf[size_t(i)])];
                double fromSource, toSink;
                if (unknown(g[x])) {
                    ++count;
                    fromSource = l.background;
                    toSink = l.foreground;
                    D.nextComp[0][size_t(i)] = l.comp[0];
                    D.nextComp[1][size_t(i)] = l.comp[1];
                } else {
                    const int side = backgroundSide(g[x]) ? 0 : 1;
                    D.nextComp[side][size_t(i)] = l.comp[side];
                    fromSource = side == 0 ? 0 : kLambda;
                    toSink = side == 0 ? kLambda : 0;
                }
                const double t = fromSource - toSink;
                double &tw = D.terminal[size_t(D.vertex(x, y))];
                tw = D.warm ? t - (D.given[size_t(i)] - tw) : t;
                D.given[size_t(i)] = t;
            }
        }
        unknownCount += count;
    });
    D.counts.unknown = unknownCount;
    D.nextReady = true;
}

// The max-flow search of the reference cut (two search trees grown from the
// terminals, augmentation along the path where they meet, adoption of the
// orphans), with its visiting order and its tests kept exactly: which pixels
// end in the source's tree, and which stay free with the tree they last had,
// depends on them. Each vertex keeps its parent vertex beside the slot of
// its link to the parent, so that the walks up the trees read one record per
// step, and the bottleneck walk keeps the path for the augmentation. A link
// from v through slot s is v * 8 + s in `weights`; the link back is
// u * 8 + (s ^ 4), u = v + offset[s].
void ColourCut::Data::maxFlow()
{
    const int nil = N;   // the queue's end marker
    Link *LK = links.data();
    Stamp *ST = stamps.data();
    double *TW = terminal.data();
    int *NX = queue.data();
    uchar *TT = tree.data();
    int first = nil, last = nil;
    NX[nil] = nil;
    for (int i = 0; i < N; ++i) {
        ST[i].ts = 0;
        ST[i].dist = 0;
        NX[i] = -1;
        TT[i] = 0;
        if (TW[i] != 0) {
            NX[last] = i;
            last = i;
            ST[i].dist = 1;
            LK[i].parent = kTerminal;
            LK[i].pv = -1;
            TT[i] = TW[i] < 0;
        } else {
            LK[i].parent = 0;
            LK[i].pv = 0;
        }
    }
    first = NX[nil];
    NX[last] = nil;
    NX[nil] = -1;

    double *wt = weights.data();
    const int *off = offset;
    int currTs = 0;
    counts.augmentations = counts.pathSteps = counts.orphans = 0;
    orphans.clear();
    auto enqueue = [&](int u) {
        NX[u] = nil;
        NX[last] = u;
        last = u;
    };
    auto cap = [wt](int v, int slot) -> double & { return wt[size_t(v) * 8 + size_t(slot)]; };

    for (;;) {
        // The link where the trees meet: from `ea` (the source's side)
        // through slot `es`.
        int ea = -1, es = 0;
        // Grow both trees until they meet.
        while (first != nil) {
            const int v = first;
            if (LK[v].parent) {
                const uchar vt = TT[v];
                for (const int s : kVisit) {
                    const int u = v + off[s];
                    if ((vt ? cap(u, s ^ 4) : cap(v, s)) == 0)
                        continue;
                    if (!LK[u].parent) {
                        TT[u] = vt;
                        LK[u].parent = (s ^ 4) + 1;
                        LK[u].pv = v;
                        ST[u].ts = ST[v].ts;
                        ST[u].dist = ST[v].dist + 1;
                        if (NX[u] == -1)
                            enqueue(u);
                        continue;
                    }
                    if (TT[u] != vt) {
                        ea = vt ? u : v;
                        es = vt ? s ^ 4 : s;
                        break;
                    }
                    if (ST[u].dist > ST[v].dist + 1 && ST[u].ts <= ST[v].ts) {
                        LK[u].parent = (s ^ 4) + 1;
                        LK[u].pv = v;
                        ST[u].ts = ST[v].ts;
                        ST[u].dist = ST[v].dist + 1;
                    }
                }
                if (ea >= 0)
                    break;
            }
            first = NX[v];
            NX[v] = -1;
        }
        if (ea < 0)
            break;
        const int eb = ea + off[es];

        // The bottleneck of the path; the path is kept for the push. On the
        // source's side the flow runs from parent to child, on the sink's
        // from child to parent.
        double minWeight = cap(ea, es);
        int ends[2];
        for (int k = 1; k >= 0; k--) {
            std::vector<int> &path = paths[k];
            path.clear();
            int v = k ? ea : eb;
            for (;;) {
                const int pe = LK[v].parent;
                if (pe < 0)
                    break;
                path.push_back(v);
                const int ps = pe - 1;
                const double weight = k ? cap(LK[v].pv, ps ^ 4) : cap(v, ps);
                minWeight = minWeight > weight ? weight : minWeight;
                v = LK[v].pv;
            }
            ends[k] = v;
            const double weight = std::fabs(TW[v]);
            minWeight = minWeight > weight ? weight : minWeight;
            counts.pathSteps += long(path.size());
        }

        // Push it through; saturated links leave orphans.
        cap(ea, es) -= minWeight;
        cap(eb, es ^ 4) += minWeight;
        ++counts.augmentations;
        for (int k = 1; k >= 0; k--) {
            for (const int v : paths[k]) {
                const int ps = LK[v].parent - 1;
                double &toParent = cap(v, ps), &toChild = cap(LK[v].pv, ps ^ 4);
                double &freed = k ? toParent : toChild, &used = k ? toChild : toParent;
                freed += minWeight;
                if ((used -= minWeight) == 0) {
                    orphans.push_back(v);
                    LK[v].parent = kOrphan;
                }
            }
            const int r = ends[k];
            TW[r] = TW[r] + minWeight * (1 - k * 2);
            if (TW[r] == 0) {
                orphans.push_back(r);
                LK[r].parent = kOrphan;
            }
        }

        // Find the orphans new parents, or free them.
        currTs++;
        while (!orphans.empty()) {
            const int v = orphans.back();
            orphans.pop_back();
            ++counts.orphans;
            int minDist = INT_MAX;
            int best = 0;   // 1 + the slot of the new parent
            const uchar vt = TT[v];
            for (const int s : kVisit) {
                const int u0 = v + off[s];
                // The link that would carry flow from the parent to v (the
                // source's tree) or from v to the parent (the sink's).
                if ((vt ? cap(v, s) : cap(u0, s ^ 4)) == 0)
                    continue;
                int u = u0;
                if (TT[u] != vt || LK[u].parent == 0)
                    continue;
                // The distance to the tree's root.
                int d = 0;
                for (;;) {
                    if (ST[u].ts == currTs) {
                        d += ST[u].dist;
                        break;
                    }
                    const int ej = LK[u].parent;
                    d++;
                    if (ej < 0) {
                        if (ej == kOrphan)
                            d = INT_MAX - 1;
                        else {
                            ST[u].ts = currTs;
                            ST[u].dist = 1;
                        }
                        break;
                    }
                    u = LK[u].pv;
                }
                if (++d < INT_MAX) {
                    if (d < minDist) {
                        minDist = d;
                        best = s + 1;
                    }
                    for (u = u0; ST[u].ts != currTs; u = LK[u].pv) {
                        ST[u].ts = currTs;
                        ST[u].dist = --d;
                    }
                }
            }
            LK[v].parent = best;
            if (best > 0) {
                LK[v].pv = v + off[best - 1];
                ST[v].ts = currTs;
                ST[v].dist = minDist;
                continue;
            }
            LK[v].pv = 0;
            // No parent: the neighbours that could lead here search again.
            ST[v].ts = 0;
            for (const int s : kVisit) {
                const int u = v + off[s];
                const int ej = LK[u].parent;
                if (TT[u] != vt || !ej)
                    continue;
                if ((vt ? cap(v, s) : cap(u, s ^ 4)) != 0 && NX[u] == -1)
                    enqueue(u);
                if (ej > 0 && LK[u].pv == v) {
                    orphans.push_back(u);
                    LK[u].parent = kOrphan;
                }
            }
        }
    }
}

// Whether every pixel's side is settled by a clear margin: reached from the
// source, or reaching the sink, along residual capacities above rounding
// noise. Then the minimum cut is the only one, and any maximum flow gives it.
bool ColourCut::Data::decisive()
{
    constexpr double kMargin = 1e-9;
    const double *wt = weights.data();
    const double *TW = terminal.data();
    std::vector<uchar> side(size_t(N), 0);   // 1 source, 2 sink
    std::vector<int> &stack = orphans;
    for (int k = 0; k < 2; ++k) {
        const uchar mark = uchar(k + 1);
        stack.clear();
        for (int i = 0; i < N; ++i)
            if (k == 0 ? TW[i] > kMargin : TW[i] < -kMargin) {
                if (side[size_t(i)])
                    return false;
                side[size_t(i)] = mark;
                stack.push_back(i);
            }
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            for (int s = 0; s < 8; ++s) {
                const int u = v + offset[s];
                // The source's side grows along v -> u, the sink's along u -> v.
                if ((k == 0 ? wt[size_t(v) * 8 + size_t(s)] : wt[size_t(u) * 8 + size_t(s ^ 4)]) <= kMargin)
                    continue;
                if (side[size_t(u)] == mark)
                    continue;
                if (side[size_t(u)])
                    return false;
                side[size_t(u)] = mark;
                stack.push_back(u);
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t v = size_t(vertex(x, y));
            if (!side[v] || (side[v] == 1) != (tree[v] == 0))
                return false;
        }
    return true;
}

// From the second iteration on, the search starts from the last cut's
// residual graph: each pixel's terminal weight moved by how much its new
// weight differs from the last, the flow through the neighbour links kept.
// That is a flow of the new graph, so the search only adds what is missing.
// Which of several tying cuts a search ends in depends on its history, so a
// result that is not decisive is found again from nothing.
void ColourCut::cut()
{
    Data &D = *d;
    D.maxFlow();
    if (D.warm && !D.decisive()) {
        ++D.counts.fallbacks;
        std::copy(D.neighbourWeights.begin(), D.neighbourWeights.end(), D.weights.begin());
        for (int y = 0, i = 0; y < D.h; ++y)
            for (int x = 0; x < D.w; ++x, ++i)
                D.terminal[size_t(D.vertex(x, y))] = D.given[size_t(i)];
        D.maxFlow();
    }
    D.flowed = true;
    for (int y = 0, i = 0; y < D.h; ++y) {
        uchar *g = D.trimap.ptr<uchar>(y);
        for (int x = 0; x < D.w; ++x, ++i)
            if (unknown(g[x]))
                g[x] = D.tree[size_t(D.vertex(x, y))] == 0 ? uchar(cv::GC_PR_FGD) : uchar(cv::GC_PR_BGD);
    }
}

int ColourCut::run(int iterations, const std::atomic_bool *cancel)
{
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (iterations <= 0 || cancelled() || !initModels())
        return 0;
    int done = 0;
    for (; done < iterations && !cancelled(); ++done) {
        assignComponents();
        if (!learnModels())
            break;
        buildGraph();
        cut();
    }
    return done;
}

} // namespace masks
