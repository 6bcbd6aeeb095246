#include "HaarCascade.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdint>
#include <limits>

namespace autopilot {

namespace {

constexpr int kLanes = 8;
// What a window's state holds beyond the stage that ended it.
constexpr signed char kFlat = -1;          // too flat to judge
constexpr signed char kPassed = 127;       // passed every stage

// A rectangle's four corners as offsets into an integral image.
struct Corners
{
    int o[4];
};

Corners cornersOf(int x, int y, int width, int height, int step)
{
    return {{x + step * y, x + width + step * y, x + step * (y + height), x + width + step * (y + height)}};
}

// The same in a row whose even columns come first and odd ones from
// `half` on: eight windows two columns apart then read eight neighbours.
Corners halvesCornersOf(int x, int y, int width, int height, int step, int half)
{
    const auto at = [&](int column, int row) { return row * step + (column % 2 ? half + column / 2 : column / 2); };
    return {{at(x, y), at(x + width, y), at(x, y + height), at(x + width, y + height)}};
}

inline int sumAt(const int *p, const Corners &c)
{
    return p[c.o[0]] - p[c.o[1]] - p[c.o[2]] + p[c.o[3]];
}

// The same with the wrap-around of sums of squares beyond 32 bits.
inline unsigned wrappedSumAt(const int *p, const Corners &c)
{
    return unsigned(p[c.o[0]]) - unsigned(p[c.o[1]]) - unsigned(p[c.o[2]]) + unsigned(p[c.o[3]]);
}

struct Placed
{
    Corners corners[3];
    float weight[3];
};

// A stump with its feature placed, as the eight-window stages read it.
struct PlacedStump
{
    Corners corners[3];
    float weight[3];
    float threshold, left, right;
};

// A stage's stumps in the eight-window order: those of two rectangles first,
// then those of three.
struct PlacedStage
{
    int first = 0, twoRects = 0, count = 0;
    double threshold = 0;
};

// A rectangle's sum in eight neighbouring windows.
__attribute__((target("avx2"), always_inline)) inline __m256i rectSum8(const int *base, const Corners &c)
{
    const __m256i *at[4];
    for (int k = 0; k < 4; ++k)
        at[k] = reinterpret_cast<const __m256i *>(base + c.o[k]);
    return _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(_mm256_loadu_si256(at[0]), _mm256_loadu_si256(at[1])),
                                             _mm256_loadu_si256(at[2])),
                            _mm256_loadu_si256(at[3]));
}

// One level of the pyramid: the picture reduced by `scale`, its integral
// images in rows of one common step, padded so that eight windows past the
// last still read inside the buffer.
struct Level
{
    float scale = 1;
    int ystep = 2;
    cv::Size working;   // window positions
    cv::Size window;    // the window in the picture's pixels
    cv::Mat sum, squares;
    cv::Mat sumHalves, squaresHalves;   // the same with even and odd columns apart (ystep 2, with AVX2)
};

struct Found
{
    std::vector<cv::Rect> rects;
    std::vector<double> weights;
};

class Evaluator
{
public:
    Evaluator(const std::vector<HaarCascade::Feature> &features, const std::vector<HaarCascade::Stump> &stumps,
              const std::vector<HaarCascade::Stage> &stages, cv::Size window, int step)
        : m_stumps(stumps), m_stages(stages)
    {
        for (const HaarCascade::Feature &f : features) {
            Placed p, h;
            for (int k = 0; k < 3; ++k) {
                const HaarCascade::Rect &r = f.rects[k];
                p.corners[k] = cornersOf(r.x, r.y, r.width, r.height, step);
                h.corners[k] = halvesCornersOf(r.x, r.y, r.width, r.height, step, step / 2);
                p.weight[k] = h.weight[k] = r.weight;
            }
            m_placed[0].push_back(p);
            m_placed[1].push_back(h);
        }
        // A stage's sum is the same whatever order its stumps are added in
        // (HaarCascade::load keeps only cascades whose sums a double holds
        // exactly): the eight-window stages take the stumps of two
        // rectangles first and need no test for a third.
        for (const HaarCascade::Stage &stage : stages) {
            PlacedStage placed;
            placed.first = int(m_wideStumps[0].size());
            placed.count = stage.count;
            placed.threshold = double(stage.threshold);
            for (int pass = 0; pass < 2; ++pass)
                for (int i = stage.first; i < stage.first + stage.count; ++i) {
                    const HaarCascade::Stump &stump = stumps[size_t(i)];
                    if ((m_placed[0][size_t(stump.feature)].weight[2] != 0.0f) != (pass == 1))
                        continue;
                    for (int layout = 0; layout < 2; ++layout) {
                        const Placed &f = m_placed[layout][size_t(stump.feature)];
                        m_wideStumps[layout].push_back({{f.corners[0], f.corners[1], f.corners[2]},
                                                        {f.weight[0], f.weight[1], f.weight[2]},
                                                        stump.threshold, stump.left, stump.right});
                    }
                    if (pass == 0)
                        ++placed.twoRects;
                }
            m_wideStages.push_back(placed);
        }
        const cv::Rect norm(1, 1, window.width - 2, window.height - 2);
        m_norm[0] = cornersOf(norm.x, norm.y, norm.width, norm.height, step);
        m_norm[1] = halvesCornersOf(norm.x, norm.y, norm.width, norm.height, step, step / 2);
        m_normArea = double(norm.area());
#if defined(__x86_64__) || defined(__i386__)
        m_wide = __builtin_cpu_supports("avx2");
#endif
    }

    bool wide() const { return m_wide; }
    static bool wideAvailable()
    {
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }

    // One row of window positions one window at a time (without AVX2): what
    // each window gives, in the order the classifier visits them (a window
    // that fails the first stage makes the next one be skipped).
    void row(const Level &level, int y, Found &found) const
    {
        const int *p = level.sum.ptr<int>(y);
        const int *q = level.squares.ptr<int>(y);
        for (int x = 0; x < level.working.width; x += level.ystep) {
            double weight = 0;
            float norm;
            const int result = windowNorm(p + x, q + x, norm) ? narrow(p + x, norm, weight) : -1;
            if (result == 1) {
                found.rects.emplace_back(cvRound(float(x) * level.scale), cvRound(float(y) * level.scale),
                                         level.window.width, level.window.height);
                found.weights.push_back(weight);
            }
            if (result == 0)
                x += level.ystep;
        }
    }

    // Work rows of one row of window positions, kept between rows.
    struct Lists
    {
        std::vector<signed char> state;
        std::vector<float> norms;
        std::vector<double> sums;
        std::vector<char> visited;   // a window of the row the classifier takes (not skipped, not flat)
    };

    // The windows of rows y0 .. y1 of a level (with AVX2). The first stage
    // runs on eight neighbouring windows at a time over the whole row; it
    // alone decides which windows the classifier skips. The later stages
    // then take eight neighbours at a time again, with the skipped ones left
    // out from the start, until none of them is left in. (Packing the
    // windows still in from all over the band into full vectors was tried:
    // reading their sums from scattered places cost more than the lanes it
    // saved.) Found windows come out in the classifier's order, with the
    // same arithmetic per window.
    void band(const Level &level, int y0, int y1, Found &found, Lists &l) const
    {
        const int positions = (level.working.width + level.ystep - 1) / level.ystep;
        l.state.resize(size_t(positions + kLanes));
        l.norms.resize(size_t(positions + kLanes));
        l.sums.resize(size_t(positions + kLanes));
        l.visited.resize(size_t(positions + kLanes));
        const int stages = int(m_stages.size());
        // Windows two columns apart read neighbouring sums in the rows of
        // even and odd columns apart.
        const bool halves = !level.sumHalves.empty();
        const cv::Mat &sums = halves ? level.sumHalves : level.sum;
        const cv::Mat &squares = halves ? level.squaresHalves : level.squares;
        CV_DbgAssert(halves || level.ystep == 1);   // neighbouring windows' sums lie side by side
        for (int y = (y0 + level.ystep - 1) / level.ystep * level.ystep; y < y1; y += level.ystep) {
            const int *p = sums.ptr<int>(y);
            const int *q = squares.ptr<int>(y);
            for (int n = 0; n < positions; n += kLanes)
                firstStage(p + n, q + n, &l.state[size_t(n)], &l.norms[size_t(n)], &l.sums[size_t(n)], halves);
            std::fill(l.visited.begin(), l.visited.end(), 0);
            for (int n = 0; n < positions; ++n) {
                const signed char st = l.state[size_t(n)];
                if (st == 0)
                    ++n;   // rejected by the first stage: the next window is skipped
                else if (st == kPassed)
                    l.visited[size_t(n)] = 1;
            }
            for (int n = 0; n < positions; n += kLanes) {
                int alive = 0;
                for (int j = 0; j < kLanes; ++j)
                    alive |= l.visited[size_t(n + j)] << j;
                if (alive && stages > 1)
                    laterStages(p + n, &l.norms[size_t(n)], alive, &l.sums[size_t(n)], halves);
                for (int j = 0; j < kLanes; ++j)
                    if (alive >> j & 1) {
                        found.rects.emplace_back(cvRound(float((n + j) * level.ystep) * level.scale),
                                                 cvRound(float(y) * level.scale), level.window.width,
                                                 level.window.height);
                        found.weights.push_back(l.sums[size_t(n + j)]);
                    }
            }
        }
    }

private:
    // What one stump adds to the sums of eight neighbouring windows: its
    // feature's value in each, normalised, against its threshold.
    template<int Rects>
    __attribute__((target("avx2"), always_inline)) static inline __m256 stumpAdds8(const PlacedStump &f, const int *p,
                                                                                   __m256 norm)
    {
        __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(f.weight[0]), _mm256_cvtepi32_ps(rectSum8(p, f.corners[0]))),
                                     _mm256_mul_ps(_mm256_set1_ps(f.weight[1]), _mm256_cvtepi32_ps(rectSum8(p, f.corners[1]))));
        if constexpr (Rects == 3)
            value = _mm256_add_ps(value, _mm256_mul_ps(_mm256_set1_ps(f.weight[2]), _mm256_cvtepi32_ps(rectSum8(p, f.corners[2]))));
        value = _mm256_mul_ps(value, norm);
        const __m256 below = _mm256_cmp_ps(value, _mm256_set1_ps(f.threshold), _CMP_LT_OQ);
        return _mm256_blendv_ps(_mm256_set1_ps(f.right), _mm256_set1_ps(f.left), below);
    }

    // Stumps first .. end - 1 added into the running sums, two at a time
    // into two pairs of them so that no addition waits for the one before.
    template<int Rects>
    __attribute__((target("avx2"), always_inline)) static inline void addStumps8(const PlacedStump *first,
                                                                                 const PlacedStump *end, const int *p,
                                                                                 __m256 norm, __m256d sums[4])
    {
        for (; first + 2 <= end; first += 2) {
            const __m256 a = stumpAdds8<Rects>(first[0], p, norm);
            const __m256 b = stumpAdds8<Rects>(first[1], p, norm);
            sums[0] = _mm256_add_pd(sums[0], _mm256_cvtps_pd(_mm256_castps256_ps128(a)));
            sums[1] = _mm256_add_pd(sums[1], _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)));
            sums[2] = _mm256_add_pd(sums[2], _mm256_cvtps_pd(_mm256_castps256_ps128(b)));
            sums[3] = _mm256_add_pd(sums[3], _mm256_cvtps_pd(_mm256_extractf128_ps(b, 1)));
        }
        if (first < end) {
            const __m256 a = stumpAdds8<Rects>(first[0], p, norm);
            sums[0] = _mm256_add_pd(sums[0], _mm256_cvtps_pd(_mm256_castps256_ps128(a)));
            sums[1] = _mm256_add_pd(sums[1], _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)));
        }
    }

    // The sums of one stage's stumps over eight neighbouring windows: lanes
    // 0-3 in `low`, 4-7 in `high`, in doubles as the classifier adds them.
    __attribute__((target("avx2"), always_inline)) inline void stageSums8(int s, bool halves, const int *p, __m256 norm,
                                                                         __m256d &low, __m256d &high) const
    {
        const PlacedStage &stage = m_wideStages[size_t(s)];
        const PlacedStump *first = m_wideStumps[halves].data() + stage.first;
        __m256d sums[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
        addStumps8<2>(first, first + stage.twoRects, p, norm, sums);
        addStumps8<3>(first + stage.twoRects, first + stage.count, p, norm, sums);
        low = _mm256_add_pd(sums[0], sums[2]);
        high = _mm256_add_pd(sums[1], sums[3]);
    }

    // Eight neighbouring windows `alive` through the stages after the first
    // until none is left in: `alive` then holds those that passed them all,
    // their last stage's sums in `sums`.
    __attribute__((target("avx2"))) void laterStages(const int *p, const float *norms, int &alive,
                                                     double *sums, bool halves) const
    {
        const __m256 norm = _mm256_loadu_ps(norms);
        const int stages = int(m_wideStages.size());
        for (int s = 1; s < stages && alive; ++s) {
            __m256d low, high;
            stageSums8(s, halves, p, norm, low, high);
            const __m256d threshold = _mm256_set1_pd(m_wideStages[size_t(s)].threshold);
            alive &= ~(_mm256_movemask_pd(_mm256_cmp_pd(low, threshold, _CMP_LT_OQ))
                       | _mm256_movemask_pd(_mm256_cmp_pd(high, threshold, _CMP_LT_OQ)) << 4);
            if (s == stages - 1 && alive) {
                _mm256_storeu_pd(sums, low);
                _mm256_storeu_pd(sums + 4, high);
            }
        }
    }

    bool windowNorm(const int *p, const int *q, float &norm) const
    {
        const int valsum = sumAt(p, m_norm[0]);
        const unsigned valsqsum = wrappedSumAt(q, m_norm[0]);
        double nf = m_normArea * valsqsum - double(valsum) * valsum;
        if (nf > 0.) {
            nf = std::sqrt(nf);
            norm = float(1. / nf);
            return m_normArea * norm < 1e-1;
        }
        norm = 1.f;
        return false;
    }

    inline float featureAt(const int *p, const Placed &f) const
    {
        float value = f.weight[0] * float(sumAt(p, f.corners[0])) + f.weight[1] * float(sumAt(p, f.corners[1]));
        if (f.weight[2] != 0.0f)
            value += f.weight[2] * float(sumAt(p, f.corners[2]));
        return value;
    }

    // The stages for one window (without AVX2): 1 when it passes them all,
    // else minus the stage that ends it; `weight` the last stage's sum.
    int narrow(const int *p, float norm, double &weight) const
    {
        double sum = 0;
        for (int s = 0; s < int(m_stages.size()); ++s) {
            const HaarCascade::Stage &stage = m_stages[size_t(s)];
            sum = 0;
            for (int i = stage.first; i < stage.first + stage.count; ++i) {
                const HaarCascade::Stump &stump = m_stumps[size_t(i)];
                const double value = featureAt(p, m_placed[0][size_t(stump.feature)]) * norm;
                sum += value < stump.threshold ? stump.left : stump.right;
            }
            if (sum < stage.threshold) {
                weight = sum;
                return -s;
            }
        }
        weight = sum;
        return 1;
    }

    // Eight windows `ystep` apart through the first stage: each one's state
    // (kFlat, 0 when the stage ends it, else kPassed, with the stage's sum in
    // `sums` when it is the only one), and `norms` their variance
    // normalisation.
    __attribute__((target("avx2"))) void firstStage(const int *p, const int *q, signed char *state,
                                                    float *norms, double *sums, bool halves) const
    {
        const Corners &normCorners = m_norm[halves];
        // Variance normalisation, in doubles as the classifier takes it.
        const __m256i valsum = rectSum8(p, normCorners);
        const __m256i valsq = _mm256_xor_si256(rectSum8(q, normCorners), _mm256_set1_epi32(int(0x80000000u)));
        const __m256d area = _mm256_set1_pd(m_normArea);
        __m128 norm4[2];
        int usable = 0;
        for (int h = 0; h < 2; ++h) {
            const __m128i s32 = h ? _mm256_extracti128_si256(valsum, 1) : _mm256_castsi256_si128(valsum);
            const __m128i q32 = h ? _mm256_extracti128_si256(valsq, 1) : _mm256_castsi256_si128(valsq);
            const __m256d s = _mm256_cvtepi32_pd(s32);
            const __m256d sq = _mm256_add_pd(_mm256_cvtepi32_pd(q32), _mm256_set1_pd(2147483648.0));
            const __m256d nf = _mm256_sub_pd(_mm256_mul_pd(area, sq), _mm256_mul_pd(s, s));
            // nf is a whole number: a positive one is at least 1, and the
            // others take the factor 1 without a square root.
            const __m256d positive = _mm256_cmp_pd(nf, _mm256_setzero_pd(), _CMP_GT_OQ);
            const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(_mm256_max_pd(nf, _mm256_set1_pd(1.0))));
            const __m128 n = _mm256_cvtpd_ps(_mm256_blendv_pd(_mm256_set1_pd(1.0), inverse, positive));
            const __m256d enough = _mm256_cmp_pd(_mm256_mul_pd(area, _mm256_cvtps_pd(n)), _mm256_set1_pd(1e-1), _CMP_LT_OQ);
            usable |= _mm256_movemask_pd(_mm256_and_pd(positive, enough)) << (4 * h);
            norm4[h] = n;
        }
        const __m256 norm = _mm256_set_m128(norm4[1], norm4[0]);
        _mm256_storeu_ps(norms, norm);

        for (int j = 0; j < kLanes; ++j)
            state[j] = (usable >> j & 1) ? kPassed : kFlat;
        if (usable) {
            __m256d low, high;
            stageSums8(0, halves, p, norm, low, high);
            const __m256d threshold = _mm256_set1_pd(m_wideStages[0].threshold);
            const int ended = _mm256_movemask_pd(_mm256_cmp_pd(low, threshold, _CMP_LT_OQ))
                              | _mm256_movemask_pd(_mm256_cmp_pd(high, threshold, _CMP_LT_OQ)) << 4;
            for (int j = 0; j < kLanes; ++j)
                if ((usable >> j & 1) && (ended >> j & 1))
                    state[j] = 0;
            if (m_stages.size() == 1) {
                _mm256_storeu_pd(sums, low);
                _mm256_storeu_pd(sums + 4, high);
            }
        }
    }

    const std::vector<HaarCascade::Stump> &m_stumps;
    const std::vector<HaarCascade::Stage> &m_stages;
    std::vector<Placed> m_placed[2];   // [1]: in rows of even columns, then odd ones
    std::vector<PlacedStump> m_wideStumps[2];
    std::vector<PlacedStage> m_wideStages;
    Corners m_norm[2] {};
    double m_normArea = 0;
    bool m_wide = false;
};

} // namespace

namespace {

// Whether a double holds every partial sum of every stage exactly, whatever
// the order the stumps are added in: each leaf is a multiple of the smallest
// leaf's last bit, and no sum grows beyond the largest leaf times the
// stage's stump count.
bool stageSumsExact(const std::vector<HaarCascade::Stump> &stumps, const std::vector<HaarCascade::Stage> &stages)
{
    int lowest = INT_MAX, highest = INT_MIN, longest = 0;
    for (const HaarCascade::Stump &s : stumps)
        for (const float leaf : {s.left, s.right}) {
            if (!std::isfinite(leaf))
                return false;
            if (leaf == 0.0f)
                continue;
            int exponent = 0;
            std::frexp(leaf, &exponent);   // 2^(exponent - 1) <= |leaf| < 2^exponent
            lowest = std::min(lowest, exponent - std::numeric_limits<float>::digits);
            highest = std::max(highest, exponent);
        }
    for (const HaarCascade::Stage &stage : stages)
        longest = std::max(longest, stage.count);
    if (lowest == INT_MAX)
        return true;   // every leaf is 0
    int countBits = 0;
    while ((1 << countBits) < longest)
        ++countBits;
    return highest + countBits - lowest <= std::numeric_limits<double>::digits;
}

} // namespace

bool HaarCascade::load(const std::string &path)
{
    m_features.clear();
    m_stumps.clear();
    m_stages.clear();
    cv::FileStorage fs;
    try {
        if (!fs.open(path, cv::FileStorage::READ))
            return false;
        const cv::FileNode root = fs.getFirstTopLevelNode();
        if (std::string(root["stageType"]) != "BOOST" || std::string(root["featureType"]) != "HAAR")
            return false;
        m_window = cv::Size(int(root["width"]), int(root["height"]));
        if (m_window.width <= 2 || m_window.height <= 2 || int(root["featureParams"]["maxCatCount"]) != 0)
            return false;
        std::vector<Stump> stumps;
        std::vector<Stage> stages;
        for (const cv::FileNode &stageNode : root["stages"]) {
            Stage stage;
            stage.threshold = float(stageNode["stageThreshold"]) - 1e-5f;
            stage.first = int(stumps.size());
            for (const cv::FileNode &weak : stageNode["weakClassifiers"]) {
                const cv::FileNode nodes = weak["internalNodes"], leaves = weak["leafValues"];
                if (nodes.size() != 4 || leaves.size() != 2)
                    return false;   // not a stump
                Stump stump;
                stump.feature = int(nodes[2]);
                stump.threshold = float(nodes[3]);
                stump.left = float(leaves[0]);
                stump.right = float(leaves[1]);
                stumps.push_back(stump);
            }
            stage.count = int(stumps.size()) - stage.first;
            if (stage.count == 0)
                return false;
            stages.push_back(stage);
        }
        std::vector<Feature> features;
        for (const cv::FileNode &node : root["features"]) {
            if (!node["tilted"].empty() && int(node["tilted"]) != 0)
                return false;
            Feature feature;
            int k = 0;
            for (const cv::FileNode &r : node["rects"]) {
                if (k == 3 || r.size() != 5)
                    return false;
                feature.rects[k] = {int(r[0]), int(r[1]), int(r[2]), int(r[3]), float(r[4])};
                ++k;
            }
            features.push_back(feature);
        }
        for (const Stump &s : stumps)
            if (s.feature < 0 || s.feature >= int(features.size()))
                return false;
        if (stages.empty() || !stageSumsExact(stumps, stages))
            return false;
        m_features = std::move(features);
        m_stumps = std::move(stumps);
        m_stages = std::move(stages);
        return true;
    } catch (const cv::Exception &) {
        return false;
    }
}

void HaarCascade::candidates(const cv::Mat &gray, std::vector<cv::Rect> &found, std::vector<int> &rejectLevels,
                             std::vector<double> &weights, double scaleFactor, cv::Size minSize) const
{
    found.clear();
    rejectLevels.clear();
    weights.clear();
    const cv::Size image = gray.size();
    if (!isLoaded() || gray.type() != CV_8UC1 || image.width < m_window.width || image.height < m_window.height)
        return;

    // The scales the classifier takes: every step of the factor whose window
    // fits, less those below the smallest size asked for (or the nearest when
    // none is left).
    std::vector<float> all, scales;
    for (double factor = 1;; factor *= scaleFactor) {
        const cv::Size w(cvRound(m_window.width * factor), cvRound(m_window.height * factor));
        if (w.width > image.width || w.height > image.height)
            break;
        all.push_back(float(factor));
    }
    for (float f : all) {
        const cv::Size w(cvRound(float(m_window.width) * f), cvRound(float(m_window.height) * f));
        if (w.width > image.width || w.height > image.height)
            break;
        if (w.width < minSize.width || w.height < minSize.height)
            continue;
        scales.push_back(f);
    }
    if (scales.empty() && !all.empty()) {
        size_t best = 0;
        double bestDistance = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const cv::Size w(cvRound(float(m_window.width) * all[i]), cvRound(float(m_window.height) * all[i]));
            const double d = (minSize.width - w.width) * (minSize.width - w.width)
                             + (minSize.height - w.height) * (minSize.height - w.height);
            if (i == 0 || bestDistance > d) {
                best = i;
                bestDistance = d;
            }
        }
        scales.push_back(all[best]);
    }

    // The pyramid one level at a time, each level's integral images in one
    // buffer of the largest level's size, in rows of one common step, so
    // that a search touches the memory of one level only. What lies beyond a
    // level's sums is read only by lanes left unused: the buffer needs no
    // clearing.
    const int step = int(cv::alignSize(cvRound(float(image.width) / scales[0]) + 1 + 64, 16));
    const bool wide = Evaluator::wideAvailable();
    const int largestRows = cvRound(float(image.height) / scales[0]) + 2;
    const cv::Mat buffer(2 * largestRows, step, CV_32S);
    const cv::Mat reducedBuffer(largestRows, step, CV_8UC1);
    const Evaluator evaluator(m_features, m_stumps, m_stages, m_window, step);
    CV_Assert(evaluator.wide() == wide);
    std::vector<int> row;
    Evaluator::Lists lists;
    for (const float sc : scales) {
        Level level;
        level.scale = sc;
        const cv::Size size(cvRound(float(image.width) / sc), cvRound(float(image.height) / sc));
        level.ystep = sc >= 2 ? 1 : 2;
        level.working = cv::Size(std::max(size.width + 1 - m_window.width, 0), std::max(size.height + 1 - m_window.height, 0));
        level.window = cv::Size(cvRound(float(m_window.width) * sc), cvRound(float(m_window.height) * sc));
        cv::Mat reduced = reducedBuffer(cv::Rect(0, 0, size.width, size.height));
        cv::resize(gray, reduced, reduced.size(), 1. / sc, 1. / sc, cv::INTER_LINEAR_EXACT);
        const int rows = size.height + 2;
        level.sum = buffer(cv::Rect(0, 0, size.width + 1, size.height + 1));
        level.squares = buffer(cv::Rect(0, rows, size.width + 1, size.height + 1));
        cv::Mat sum = level.sum, squares = level.squares;
        cv::integral(reduced, sum, squares, CV_32S, CV_32S);
        CV_Assert(sum.data == level.sum.data && squares.data == level.squares.data);
        if (wide && level.ystep == 2) {
            // Even and odd columns apart, in place (the rows in the ordinary
            // order are not read then).
            level.sumHalves = buffer(cv::Rect(0, 0, step, size.height + 1));
            level.squaresHalves = buffer(cv::Rect(0, rows, step, size.height + 1));
            row.resize(size_t(size.width) + 1);
            for (cv::Mat *plane : {&level.sumHalves, &level.squaresHalves})
                for (int y = 0; y <= size.height; ++y) {
                    int *even = plane->ptr<int>(y), *odd = even + step / 2;
                    std::copy_n(even, row.size(), row.begin());
                    for (int x = 0; x <= size.width; x += 2)
                        even[x / 2] = row[size_t(x)];
                    for (int x = 1; x <= size.width; x += 2)
                        odd[x / 2] = row[size_t(x)];
                }
            level.sum = level.squares = cv::Mat();
        }

        // The level's rows on the calling thread, in the classifier's order.
        // An analysis runs beside others and beside the engine: spreading a
        // level's rows over the pool cost half the search's processor time
        // again, for a wait the readings beside it hide.
        Found results;
        if (evaluator.wide()) {
            evaluator.band(level, 0, level.working.height, results, lists);
        } else {
            for (int y = 0; y < level.working.height; y += level.ystep)
                evaluator.row(level, y, results);
        }
        found.insert(found.end(), results.rects.begin(), results.rects.end());
        weights.insert(weights.end(), results.weights.begin(), results.weights.end());
    }
    rejectLevels.assign(found.size(), int(m_stages.size()));
}

void HaarCascade::detect(const cv::Mat &gray, std::vector<cv::Rect> &found, std::vector<int> &rejectLevels,
                         std::vector<double> &weights, double scaleFactor, int minNeighbors, cv::Size minSize) const
{
    candidates(gray, found, rejectLevels, weights, scaleFactor, minSize);
    cv::groupRectangles(found, rejectLevels, weights, minNeighbors, 0.2);
    // Within the picture, and nothing empty.
    const cv::Rect whole(0, 0, gray.cols, gray.rows);
    size_t kept = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const cv::Rect r = whole & found[i];
        if (r.area() <= 0)
            continue;
        found[kept] = r;
        rejectLevels[kept] = rejectLevels[i];
        weights[kept] = weights[i];
        ++kept;
    }
    found.resize(kept);
    rejectLevels.resize(kept);
    weights.resize(kept);
}

} // namespace autopilot
