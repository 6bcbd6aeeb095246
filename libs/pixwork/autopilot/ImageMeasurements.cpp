#include "ImageMeasurements.h"

#include "HaarCascade.h"
#include "StableRegions.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <type_traits>

namespace autopilot {

namespace {

constexpr float kLumaR = 0.2126f * 255.f;
constexpr float kLumaG = 0.7152f * 255.f;
constexpr float kLumaB = 0.0722f * 255.f;

// Rec. 709 luminance of float RGB, scaled to 0..255.
void lumaOf(const cv::Mat &rgb32f, cv::Mat &luma)
{
    cv::transform(rgb32f, luma, cv::Matx13f(kLumaR, kLumaG, kLumaB));
}

cv::Mat lumaOf(const cv::Mat &rgb32f)
{
    cv::Mat luma;
    lumaOf(rgb32f, luma);
    return luma;
}

// The weights of an area-average reduction along one axis: output d averages
// the inputs first[d] .. first[d] + count[d] - 1, each by the share of it that
// the output's footprint covers (the weights resize() uses with INTER_AREA).
struct AreaTaps
{
    std::vector<int> first, count, offset;
    std::vector<float> weight;
};

AreaTaps areaTaps(int inputLength, int outputLength)
{
    AreaTaps taps;
    const double scale = double(inputLength) / outputLength;
    for (int d = 0; d < outputLength; ++d) {
        const double f1 = d * scale, f2 = f1 + scale;
        const double cell = std::min(scale, inputLength - f1);
        const int s2 = std::min(int(std::floor(f2)), inputLength - 1);
        const int s1 = std::min(int(std::ceil(f1)), s2);
        taps.offset.push_back(int(taps.weight.size()));
        taps.first.push_back(s1 - f1 > 1e-3 ? s1 - 1 : s1);
        if (s1 - f1 > 1e-3)
            taps.weight.push_back(float((s1 - f1) / cell));
        for (int i = s1; i < s2; ++i)
            taps.weight.push_back(float(1.0 / cell));
        if (f2 - s2 > 1e-3)
            taps.weight.push_back(float(std::min(std::min(f2 - s2, 1.0), cell) / cell));
        taps.count.push_back(int(taps.weight.size()) - taps.offset.back());
    }
    return taps;
}

bool wideAvailable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
// a[i] += w * in[i] over whole runs of 32 values with AVX2 (a product, then a
// sum, as the narrower loops take them); returns how many were done.
__attribute__((target("avx2"))) int addWeightedRow8(const uchar *in, float w, float *a, int width)
{
    const __m256 vw = _mm256_set1_ps(w);
    int i = 0;
    for (; i + 32 <= width; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m128i parts[2] = {_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)};
        for (int h = 0; h < 2; ++h) {
            const __m256i low = _mm256_cvtepu8_epi32(parts[h]);
            const __m256i high = _mm256_cvtepu8_epi32(_mm_srli_si128(parts[h], 8));
            float *at = a + i + 16 * h;
            _mm256_storeu_ps(at, _mm256_add_ps(_mm256_loadu_ps(at), _mm256_mul_ps(_mm256_cvtepi32_ps(low), vw)));
            _mm256_storeu_ps(at + 8, _mm256_add_ps(_mm256_loadu_ps(at + 8), _mm256_mul_ps(_mm256_cvtepi32_ps(high), vw)));
        }
    }
    return i;
}
#else
int addWeightedRow8(const uchar *, float, float *, int)
{
    return 0;
}
#endif

// Area-average reduction of 8-bit pixels of any channel count into output's
// size: the footprints and arithmetic of resize() with INTER_AREA for factors
// that are not whole numbers, but the input rows are summed first, over
// contiguous memory, and a pixel's channels together.
void areaReduce8u(const cv::Mat &input, cv::Mat &output)
{
    const int cn = input.channels();
    const AreaTaps xs = areaTaps(input.cols, output.cols);
    const AreaTaps ys = areaTaps(input.rows, output.rows);
    const int width = input.cols * cn;
    const bool wide = wideAvailable();
    // On the calling thread: the analyses run beside each other and the
    // engine, where the pool's hand-overs cost more than they save.
    {
        std::vector<float> acc(static_cast<size_t>(width) + 4);   // a whole vector may be read at the end
        for (int dy = 0; dy < output.rows; ++dy) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            float *a = acc.data();
            for (int k = 0; k < ys.count[dy]; ++k) {
                const uchar *in = input.ptr<uchar>(ys.first[dy] + k);
                const float w = ys.weight[size_t(ys.offset[dy] + k)];
                int i = wide ? addWeightedRow8(in, w, a, width) : 0;
#if CV_SIMD128
                const cv::v_float32x4 vw = cv::v_setall_f32(w);
                for (; i + 16 <= width; i += 16) {
                    cv::v_uint16x8 low, high;
                    cv::v_expand(cv::v_load(in + i), low, high);
                    cv::v_uint32x4 q0, q1, q2, q3;
                    cv::v_expand(low, q0, q1);
                    cv::v_expand(high, q2, q3);
                    cv::v_store(a + i, cv::v_load(a + i) + cv::v_cvt_f32(cv::v_reinterpret_as_s32(q0)) * vw);
                    cv::v_store(a + i + 4, cv::v_load(a + i + 4) + cv::v_cvt_f32(cv::v_reinterpret_as_s32(q1)) * vw);
                    cv::v_store(a + i + 8, cv::v_load(a + i + 8) + cv::v_cvt_f32(cv::v_reinterpret_as_s32(q2)) * vw);
                    cv::v_store(a + i + 12, cv::v_load(a + i + 12) + cv::v_cvt_f32(cv::v_reinterpret_as_s32(q3)) * vw);
                }
#endif
                for (; i < width; ++i)
                    a[i] += w * float(in[i]);
            }
            uchar *out = output.ptr<uchar>(dy);
            int dx = 0;
#if CV_SIMD128
            if (cn == 3) {
                // The three channels of a pixel in one vector (its fourth lane unused).
                for (; dx < output.cols; ++dx) {
                    const float *w = xs.weight.data() + xs.offset[dx];
                    const float *column = a + size_t(xs.first[dx]) * 3;
                    cv::v_float32x4 sum = cv::v_setzero_f32();
                    for (int k = 0; k < xs.count[dx]; ++k)
                        sum = sum + cv::v_load(column + k * 3) * cv::v_setall_f32(w[k]);
                    float lanes[4];
                    cv::v_store(lanes, sum);
                    for (int c = 0; c < 3; ++c)
                        out[dx * 3 + c] = cv::saturate_cast<uchar>(lanes[c]);
                }
            }
#endif
            for (; dx < output.cols; ++dx) {
                const float *w = xs.weight.data() + xs.offset[dx];
                const float *column = a + size_t(xs.first[dx]) * cn;
                for (int c = 0; c < cn; ++c) {
                    float sum = 0;
                    for (int k = 0; k < xs.count[dx]; ++k)
                        sum += w[k] * column[k * cn + c];
                    out[dx * cn + c] = cv::saturate_cast<uchar>(sum);
                }
            }
        }
    }
}

// Any supported input block -> CV_32FC3 in 0..1 (square root for linear data),
// written into rgb.
bool toRgb32f(const cv::Mat &pixels, bool linear, cv::Mat &rgb)
{
    const int depth = pixels.depth();
    if (depth != CV_8U && depth != CV_16U && depth != CV_32F && depth != CV_64F)
        return false;
    if (pixels.channels() < 1 || pixels.channels() > 4)
        return false;
    if (depth == CV_8U || depth == CV_16U) {
        // Integer pixels are finite and in range once scaled: only the
        // channel layout is left, done before widening to float.
        cv::Mat three;
        switch (pixels.channels()) {
        case 1: cv::cvtColor(pixels, three, cv::COLOR_GRAY2RGB); break;
        case 2: {
            cv::Mat first;
            cv::extractChannel(pixels, first, 0);
            cv::cvtColor(first, three, cv::COLOR_GRAY2RGB);
            break;
        }
        case 3: three = pixels; break;
        default: cv::cvtColor(pixels, three, cv::COLOR_RGBA2RGB); break;
        }
        three.convertTo(rgb, CV_32F, depth == CV_8U ? 1.0 / 255.0 : 1.0 / 65535.0);
    } else {
        cv::Mat f;
        if (depth == CV_32F)
            pixels.copyTo(f);
        else
            pixels.convertTo(f, CV_32F);
        cv::patchNaNs(f, 0.0);
        switch (f.channels()) {
        case 1: cv::cvtColor(f, rgb, cv::COLOR_GRAY2RGB); break;
        case 2: {
            cv::Mat first;
            cv::extractChannel(f, first, 0);
            cv::cvtColor(first, rgb, cv::COLOR_GRAY2RGB);
            break;
        }
        case 3: f.copyTo(rgb); break;
        default: cv::cvtColor(f, rgb, cv::COLOR_RGBA2RGB); break;
        }
        cv::min(rgb, 1.0, rgb);
        cv::max(rgb, 0.0, rgb);
    }
    if (linear)
        cv::sqrt(rgb, rgb);
    return true;
}

cv::Mat toRgb32f(const cv::Mat &pixels, bool linear)
{
    cv::Mat rgb;
    return toRgb32f(pixels, linear, rgb) ? rgb : cv::Mat();
}

// One input pixel as display-referred 0..1 float.
template<typename T>
inline float unitOf(T v)
{
    if constexpr (std::is_same_v<T, uchar>)
        return float(v) * float(1.0 / 255.0);
    else if constexpr (std::is_same_v<T, ushort>)
        return float(v) * float(1.0 / 65535.0);
    else {
        const float f = float(v);
        return f == f ? std::clamp(f, 0.0f, 1.0f) : 0.0f;   // NaN reads as black
    }
}

template<typename T>
void planesOfRows(const cv::Mat &block, bool linear, cv::Mat &luma, cv::Mat *redGreen, cv::Mat *blueGreen)
{
    const int cn = block.channels();
    for (int y = 0; y < block.rows; ++y) {
        const T *in = block.ptr<T>(y);
        float *l = luma.ptr<float>(y);
        float *rg = redGreen ? redGreen->ptr<float>(y) : nullptr;
        float *bg = blueGreen ? blueGreen->ptr<float>(y) : nullptr;
        for (int x = 0; x < block.cols; ++x, in += cn) {
            float r = unitOf(in[0]);
            float g = cn >= 3 ? unitOf(in[1]) : r;
            float b = cn >= 3 ? unitOf(in[2]) : r;
            if (linear) {
                r = std::sqrt(r);
                g = std::sqrt(g);
                b = std::sqrt(b);
            }
            l[x] = kLumaR * r + kLumaG * g + kLumaB * b;
            if (rg) {
                rg[x] = (r - g) * 255.0f;
                bg[x] = (b - g) * 255.0f;
            }
        }
    }
}

// The same for display-referred 8-bit pixels of three or four channels,
// sixteen pixels at a time with the same arithmetic.
void planesOfRows8u(const cv::Mat &block, cv::Mat &luma, cv::Mat *redGreen, cv::Mat *blueGreen)
{
    const int cn = block.channels();
    for (int y = 0; y < block.rows; ++y) {
        const uchar *in = block.ptr<uchar>(y);
        float *l = luma.ptr<float>(y);
        float *rg = redGreen ? redGreen->ptr<float>(y) : nullptr;
        float *bg = blueGreen ? blueGreen->ptr<float>(y) : nullptr;
        int x = 0;
#if CV_SIMD128
        const cv::v_float32x4 unit = cv::v_setall_f32(float(1.0 / 255.0)), full = cv::v_setall_f32(255.0f);
        const cv::v_float32x4 kr = cv::v_setall_f32(kLumaR), kg = cv::v_setall_f32(kLumaG), kb = cv::v_setall_f32(kLumaB);
        const auto quarters = [&unit](const cv::v_uint8x16 &v, cv::v_float32x4 out[4]) {
            cv::v_uint16x8 low, high;
            cv::v_expand(v, low, high);
            cv::v_uint32x4 q[4];
            cv::v_expand(low, q[0], q[1]);
            cv::v_expand(high, q[2], q[3]);
            for (int k = 0; k < 4; ++k)
                out[k] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(q[k])) * unit;
        };
        for (; x + 16 <= block.cols; x += 16) {
            cv::v_uint8x16 r8, g8, b8, a8;
            if (cn == 3)
                cv::v_load_deinterleave(in + x * 3, r8, g8, b8);
            else
                cv::v_load_deinterleave(in + x * 4, r8, g8, b8, a8);
            cv::v_float32x4 r[4], g[4], b[4];
            quarters(r8, r);
            quarters(g8, g);
            quarters(b8, b);
            for (int k = 0; k < 4; ++k) {
                cv::v_store(l + x + 4 * k, kr * r[k] + kg * g[k] + kb * b[k]);
                if (rg) {
                    cv::v_store(rg + x + 4 * k, (r[k] - g[k]) * full);
                    cv::v_store(bg + x + 4 * k, (b[k] - g[k]) * full);
                }
            }
        }
#endif
        for (in += x * cn; x < block.cols; ++x, in += cn) {
            const float r = unitOf(in[0]), g = unitOf(in[1]), b = unitOf(in[2]);
            l[x] = kLumaR * r + kLumaG * g + kLumaB * b;
            if (rg) {
                rg[x] = (r - g) * 255.0f;
                bg[x] = (b - g) * 255.0f;
            }
        }
    }
}

// Full-resolution planes of a block of the input, straight from its pixels:
// luminance 0..255 and, when asked for, R-G and B-G in the same units.
bool inputPlanes(const cv::Mat &block, bool linear, cv::Mat &luma, cv::Mat *redGreen = nullptr, cv::Mat *blueGreen = nullptr)
{
    if (block.empty() || block.channels() < 1 || block.channels() > 4)
        return false;
    luma.create(block.size(), CV_32F);
    if (redGreen) {
        redGreen->create(block.size(), CV_32F);
        blueGreen->create(block.size(), CV_32F);
    }
    switch (block.depth()) {
    case CV_8U:
        if (!linear && block.channels() >= 3)
            planesOfRows8u(block, luma, redGreen, blueGreen);
        else
            planesOfRows<uchar>(block, linear, luma, redGreen, blueGreen);
        return true;
    case CV_16U: planesOfRows<ushort>(block, linear, luma, redGreen, blueGreen); return true;
    case CV_32F: planesOfRows<float>(block, linear, luma, redGreen, blueGreen); return true;
    case CV_64F: planesOfRows<double>(block, linear, luma, redGreen, blueGreen); return true;
    default: return false;
    }
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    const size_t k = std::min(values.size() - 1, size_t(std::max(0.0, p) * double(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

bool maskAt(const cv::Mat &mask, const AnalysisImage &image, double inputX, double inputY)
{
    if (mask.empty())
        return false;
    const int x = std::clamp(int(inputX * image.scale), 0, mask.cols - 1);
    const int y = std::clamp(int(inputY * image.scale), 0, mask.rows - 1);
    return mask.at<uchar>(y, x) != 0;
}

// Mean gradient magnitude: how much structure a luminance block holds.
// gx, gy and mag are the caller's work matrices.
double structureOf(const cv::Mat &luma, cv::Mat &gx, cv::Mat &gy, cv::Mat &mag)
{
    cv::Sobel(luma, gx, CV_32F, 1, 0, 3);
    cv::Sobel(luma, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, mag);
    return cv::mean(mag)[0];
}

cv::Mat grayAnalysis8u(const AnalysisImage &image)
{
    if (!image.gray.empty())
        return image.gray;
    cv::Mat gray;
    image.luma.convertTo(gray, CV_8U);
    return gray;
}

cv::Mat detectionGray(const AnalysisImage &image)
{
    if (!image.detectionGray.empty())
        return image.detectionGray;
    cv::Mat gray = grayAnalysis8u(image);
    const double s = std::min(1.0, double(AnalysisImage::kDetectionLongSide) / std::max(gray.cols, gray.rows));
    if (s < 1.0)
        cv::resize(gray, gray, cv::Size(), s, s, cv::INTER_AREA);
    return gray;
}

} // namespace

cv::Mat AnalysisImage::rgbCopy() const
{
    return rgbCopy(cv::Rect(0, 0, reduced.cols, reduced.rows));
}

cv::Mat AnalysisImage::rgbCopy(const cv::Rect &region) const
{
    const cv::Rect r = region & cv::Rect(0, 0, reduced.cols, reduced.rows);
    if (r.empty())
        return {};
    if (reducedIsRgb)
        return reduced(r).clone();
    cv::Mat rgb(r.size(), CV_32FC3);
    return toRgb32f(reduced(r), linear, rgb) ? rgb : cv::Mat();
}

cv::Mat AnalysisImage::lumaTile(const cv::Rect &inputRect) const
{
    const cv::Rect r = inputRect & cv::Rect(0, 0, source.cols, source.rows);
    if (r.empty())
        return {};
    cv::Mat luma;
    return inputPlanes(source(r), linear, luma) ? luma : cv::Mat();
}

AnalysisImage prepareAnalysisImage(const cv::Mat &pixels, bool linear)
{
    AnalysisImage image;
    if (pixels.empty() || pixels.dims != 2 || pixels.cols < 3 || pixels.rows < 3)
        return image;
    const int depth = pixels.depth();
    if (depth != CV_8U && depth != CV_16U && depth != CV_32F && depth != CV_64F)
        return image;
    if (pixels.channels() < 1 || pixels.channels() > 4)
        return image;

    image.source = pixels;
    image.linear = linear;
    image.identity = std::make_shared<AnalysisImage::Identity>();
    const int longSide = std::max(pixels.cols, pixels.rows);
    image.scale = std::min(1.0, double(AnalysisImage::kAnalysisLongSide) / longSide);
    cv::Mat reduced = pixels;
    cv::Mat rgb;
    if (image.scale < 1.0) {
        const cv::Size size(std::max(1, int(std::lround(pixels.cols * image.scale))),
                            std::max(1, int(std::lround(pixels.rows * image.scale))));
        if (depth == CV_64F || pixels.channels() == 2) {
            // resize cannot take these directly: reduce 0..1 float RGB, then
            // apply the transfer.
            cv::resize(toRgb32f(pixels, false), reduced, size, 0, 0, cv::INTER_AREA);
            rgb = reduced;
            if (linear)
                cv::sqrt(rgb, rgb);
            image.reducedIsRgb = true;
        } else {
            reduced = cv::Mat(size, pixels.type());
            // resize() has its own fast path for whole-number factors.
            if (depth == CV_8U && (pixels.cols % size.width != 0 || pixels.rows % size.height != 0))
                areaReduce8u(pixels, reduced);
            else
                cv::resize(pixels, reduced, size, 0, 0, cv::INTER_AREA);
        }
        image.scale = double(size.width) / pixels.cols;
    }
    if (rgb.empty()) {
        rgb = cv::Mat(reduced.size(), CV_32FC3);
        if (!toRgb32f(reduced, linear, rgb))
            return AnalysisImage();
    }
    image.reduced = reduced;
    // The float copy lives only while the copies read from it are made.
    image.luma = cv::Mat(rgb.size(), CV_32F);
    lumaOf(rgb, image.luma);
    {
        const double s = std::min(1.0, double(AnalysisImage::kSmallLongSide) / std::max(rgb.cols, rgb.rows));
        if (s < 1.0)
            cv::resize(rgb, image.small, cv::Size(), s, s, cv::INTER_AREA);
        else
            image.small = rgb.clone();
        const int width = AnalysisImage::kThumbnailWidth;
        cv::resize(rgb, image.thumbnail, cv::Size(width, std::max(1, width * rgb.rows / rgb.cols)), 0, 0, cv::INTER_AREA);
    }
    image.gray = cv::Mat(rgb.size(), CV_8U);
    image.luma.convertTo(image.gray, CV_8U);
    const double s = std::min(1.0, double(AnalysisImage::kDetectionLongSide) / std::max(image.gray.cols, image.gray.rows));
    if (s < 1.0) {
        // The size resize() gives for a factor, reserved ahead.
        const cv::Size size(cv::saturate_cast<int>(image.gray.cols * s), cv::saturate_cast<int>(image.gray.rows * s));
        image.detectionGray = cv::Mat(size, CV_8U);
        cv::resize(image.gray, image.detectionGray, cv::Size(), s, s, cv::INTER_AREA);
    } else {
        image.detectionGray = image.gray;
    }
    return image;
}

std::vector<cv::Rect> measurementTiles(cv::Size inputSize, int maxTiles)
{
    std::vector<cv::Rect> tiles;
    if (inputSize.width <= 0 || inputSize.height <= 0 || maxTiles <= 0)
        return tiles;
    const int side = AnalysisImage::kTileSide;
    const int tw = std::min(side, inputSize.width);
    const int th = std::min(side, inputSize.height);
    const int nx = (inputSize.width + side - 1) / side;
    const int ny = (inputSize.height + side - 1) / side;
    int gx = nx, gy = ny;
    if (nx * ny > maxTiles) {
        const double aspect = double(inputSize.width) / inputSize.height;
        gx = std::clamp(int(std::lround(std::sqrt(maxTiles * aspect))), 1, nx);
        gy = std::clamp(maxTiles / gx, 1, ny);
    }
    for (int j = 0; j < gy; ++j) {
        for (int i = 0; i < gx; ++i) {
            // Evenly spread tile origins, first and last tile at the borders.
            const int x = gx == 1 ? (inputSize.width - tw) / 2 : int(std::lround(double(inputSize.width - tw) * i / (gx - 1)));
            const int y = gy == 1 ? (inputSize.height - th) / 2 : int(std::lround(double(inputSize.height - th) * j / (gy - 1)));
            tiles.emplace_back(x, y, tw, th);
        }
    }
    return tiles;
}

// ---------------------------------------------------------------------------
// Noise

namespace {

// |Immerkaer Laplacian difference| of a float luminance image, borders
// reflected. The kernel is the second difference across the rows of the
// second difference along them: one pass with three rows of the latter.
void immerkaerResponse(const cv::Mat &luma, cv::Mat &response)
{
    const int w = luma.cols, h = luma.rows;
    response.create(luma.size(), CV_32F);
    if (w < 2 || h < 2) {
        static const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, -2, 1, -2, 4, -2, 1, -2, 1);
        cv::filter2D(luma, response, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
        cv::absdiff(response, cv::Scalar::all(0), response);
        return;
    }
    thread_local std::vector<float> rows;
    rows.resize(size_t(3) * w);
    // Row r's second difference along it, columns reflected at the ends.
    const auto along = [&](int r, float *out) {
        const float *l = luma.ptr<float>(r);
        out[0] = l[1] - 2.f * l[0] + l[0];
        for (int x = 1; x < w - 1; ++x)
            out[x] = l[x - 1] - 2.f * l[x] + l[x + 1];
        out[w - 1] = l[w - 2] - 2.f * l[w - 1] + l[w - 1];
    };
    float *buffers[3] = {rows.data(), rows.data() + w, rows.data() + 2 * w};
    int held[3] = {-1, -1, -1};
    const auto rowOf = [&](int r) {
        r = r < 0 ? 0 : (r >= h ? h - 1 : r);   // rows reflected at the ends
        float *b = buffers[r % 3];
        if (held[r % 3] != r) {
            along(r, b);
            held[r % 3] = r;
        }
        return b;
    };
    for (int y = 0; y < h; ++y) {
        const float *up = rowOf(y - 1), *mid = rowOf(y), *down = rowOf(y + 1);
        float *out = response.ptr<float>(y);
        for (int x = 0; x < w; ++x)
            out[x] = std::abs(up[x] - 2.f * mid[x] + down[x]);
    }
}

constexpr double kImmerkaerScale = 1.2533141373155001 / 6.0;   // sqrt(pi/2) / 6
constexpr int kNoiseBlock = 16;

// Means of an nx by ny grid of bs x bs blocks starting at (origin, origin),
// row by row.
std::vector<double> blockMeans(const cv::Mat &plane, int origin, int bs, int nx, int ny)
{
    std::vector<double> sums(size_t(nx) * ny, 0.0);
    for (int j = 0; j < ny; ++j) {
        double *out = sums.data() + size_t(j) * nx;
        for (int y = origin + j * bs; y < origin + (j + 1) * bs; ++y) {
            const float *p = plane.ptr<float>(y) + origin;
            for (int i = 0; i < nx; ++i, p += bs) {
                float s = 0;
                for (int k = 0; k < bs; ++k)
                    s += p[k];
                out[i] += s;
            }
        }
    }
    const double area = double(bs) * bs;
    for (double &v : sums)
        v /= area;
    return sums;
}

} // namespace

double immerkaerSigma(const cv::Mat &luma)
{
    if (luma.cols < 3 || luma.rows < 3)
        return 0;
    cv::Mat f;
    luma.convertTo(f, CV_32F);
    cv::Mat response;
    immerkaerResponse(f, response);
    const cv::Rect inner(1, 1, f.cols - 2, f.rows - 2);
    return kImmerkaerScale * cv::mean(response(inner))[0];
}

NoiseEstimate estimateNoise(const AnalysisImage &image, const cv::Mat &salientMask)
{
    NoiseEstimate estimate;
    if (!image.isValid())
        return estimate;

    // Per 16x16 block, three readings of Immerkaer's estimate:
    //  - full: luminance at full resolution; texture reads as noise too;
    //  - twoScale: from full and half resolution. White noise halves when 2x2
    //    pixels are averaged, texture hardly changes: n^2 = 4/3 (full^2 - half^2);
    //  - chroma: on R-G and B-G. Sensor noise lives in every channel on its
    //    own, while texture and edges are mostly the same in all three.
    struct Block { double full; double twoScale; double ratio; double chroma; bool salient; };
    std::vector<Block> blocks, clippedBlocks;
    bool colour = image.source.channels() >= 3;
    // Working planes of one tile, made for the first and taken again by the
    // others (the tiles are alike in size), given back when the estimate ends.
    cv::Mat luma, redGreen, blueGreen, half, response, halfResponse, chromaResponse;
    for (const cv::Rect &tile : measurementTiles(image.inputSize(), 12)) {
        const cv::Rect r0 = tile & cv::Rect(0, 0, image.source.cols, image.source.rows);
        if (r0.width < 8 || r0.height < 8)
            continue;
        if (!inputPlanes(image.source(r0), image.linear, luma, colour ? &redGreen : nullptr, &blueGreen))
            continue;
        const int bs = std::min({kNoiseBlock, (luma.cols - 4) & ~1, (luma.rows - 4) & ~1});
        if (bs < 4)
            continue;
        // Blocks from (2, 2) in steps of bs, two pixels clear of the tile's
        // edges; at half resolution the same blocks start at (1, 1).
        const int nx = (luma.cols - 4) / bs, ny = (luma.rows - 4) / bs;
        immerkaerResponse(luma, response);
        cv::resize(luma, half, cv::Size(luma.cols / 2, luma.rows / 2), 0, 0, cv::INTER_AREA);
        immerkaerResponse(half, halfResponse);
        const std::vector<double> level = blockMeans(luma, 2, bs, nx, ny);
        const std::vector<double> full = blockMeans(response, 2, bs, nx, ny);
        const std::vector<double> halfFull = blockMeans(halfResponse, 1, bs / 2, nx, ny);
        std::vector<double> rg, bg;
        if (colour) {
            immerkaerResponse(redGreen, chromaResponse);
            rg = blockMeans(chromaResponse, 2, bs, nx, ny);
            immerkaerResponse(blueGreen, chromaResponse);
            bg = blockMeans(chromaResponse, 2, bs, nx, ny);
        }
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                const size_t k = size_t(j) * nx + i;
                const int x = 2 + i * bs, y = 2 + j * bs;
                const double f = kImmerkaerScale * full[k];
                const double h = kImmerkaerScale * halfFull[k];
                const double chroma = colour ? kImmerkaerScale * 0.5 * (rg[k] + bg[k]) : 0.0;
                const Block block{f, std::sqrt(std::max(0.0, 4.0 / 3.0 * (f * f - h * h))),
                                  h / std::max(1e-6, f), chroma,
                                  maskAt(salientMask, image, r0.x + x + bs / 2.0, r0.y + y + bs / 2.0)};
                // Clipped blacks and whites carry no noise and would read as clean.
                (level[k] < 8.0 || level[k] > 247.0 ? clippedBlocks : blocks).push_back(block);
            }
        }
    }
    if (blocks.size() < 4)
        blocks.insert(blocks.end(), clippedBlocks.begin(), clippedBlocks.end());
    if (blocks.empty())
        return estimate;

    // The flattest quarter of the blocks carries the noise alone; on pure noise
    // their 25th percentile lies ~4 % below the mean. Channel-independent noise
    // of sigma s gives 0.749 s in luminance and 1.414 s in R-G: chroma readings
    // scale by 0.53 to luminance units.
    constexpr double kPercentileBias = 1.04;
    constexpr double kChromaToLuma = 0.53;
    auto sigmaOf = [&](auto pick) {
        std::vector<double> full, twoScale, ratio, chroma;
        for (const Block &b : blocks)
            if (pick(b)) {
                full.push_back(b.full);
                twoScale.push_back(b.twoScale);
                ratio.push_back(b.ratio);
                chroma.push_back(b.chroma);
            }
        if (full.size() < 8)
            return -1.0;
        const double fullSigma = kPercentileBias * percentile(full, 0.25);
        const double twoScaleSigma = percentile(twoScale, 0.5);
        if (colour && percentile(chroma, 0.9) > 0.05) {
            // Texture shows in luminance but hardly in chroma; noise shows in
            // both. Noise that neighbouring pixels share (demosaicing, JPEG)
            // escapes the two-scale reading but not this one.
            return std::max(twoScaleSigma, std::min(fullSigma, kChromaToLuma * kPercentileBias * percentile(chroma, 0.25)));
        }
        // Grey pictures: luminance alone, the two-scale reading where texture dominates.
        const double w = std::clamp((0.85 - percentile(ratio, 0.25)) / 0.25, 0.0, 1.0);
        return w * fullSigma + (1.0 - w) * twoScaleSigma;
    };
    estimate.sigma = sigmaOf([](const Block &) { return true; });
    if (estimate.sigma < 0) {
        double sum = 0;
        for (const Block &b : blocks)
            sum += b.full;
        estimate.sigma = sum / blocks.size();
    }
    const double salient = sigmaOf([](const Block &b) { return b.salient; });
    const double background = sigmaOf([](const Block &b) { return !b.salient; });
    estimate.sigmaSalient = salient >= 0 ? salient : estimate.sigma;
    estimate.sigmaBackground = background >= 0 ? background : estimate.sigma;
    return estimate;
}

// ---------------------------------------------------------------------------
// Blur

// Averages of 9 pixels along the columns, the rows and both diagonals of a
// block, borders reflected: the low-pass of the re-blur test along 90, 0, 45
// and 135 degrees. Along the columns and rows they are cv::blur's with a 1x9
// and a 9x1 box: the sums of nine values in doubles, times 1/9, which any
// order of addition gives alike while a double holds every sum exactly, as
// it does for values of 0 and from 2^-18 to 256 (every one a multiple of
// 2^-41, every sum below 2^12); other values go to cv::blur itself.
namespace {

// The work matrices of the re-blur test, made by its first tile and taken
// again by the others of one estimate.
struct ReblurWork
{
    cv::Mat converted, filtered, smooth, gx, gy, mag, edges, vertical, horizontal, rising, falling, padded;
};

void lineAverages(const cv::Mat &luma, cv::Mat &vertical, cv::Mat &horizontal, cv::Mat &rising, cv::Mat &falling,
                  cv::Mat &padded);
bool reblurDirections(const cv::Mat &lumaIn, double noiseSigma, double out[4], ReblurWork &work);

} // namespace

void lineAverages(const cv::Mat &luma, cv::Mat &vertical, cv::Mat &horizontal, cv::Mat &rising, cv::Mat &falling)
{
    cv::Mat padded;
    lineAverages(luma, vertical, horizontal, rising, falling, padded);
}

bool reblurDirections(const cv::Mat &luma, double noiseSigma, double out[4])
{
    ReblurWork work;
    return reblurDirections(luma, noiseSigma, out, work);
}

namespace {

void lineAverages(const cv::Mat &luma, cv::Mat &vertical, cv::Mat &horizontal, cv::Mat &rising, cv::Mat &falling,
                  cv::Mat &padded)
{
    CV_Assert(luma.type() == CV_32FC1);
    cv::copyMakeBorder(luma, padded, 4, 4, 4, 4, cv::BORDER_REFLECT);
    rising.create(luma.size(), CV_32F);
    falling.create(luma.size(), CV_32F);
    bool exact = true;
    const float smallest = std::ldexp(1.0f, -18);
    for (int y = 0; y < luma.rows && exact; ++y) {
        const float *l = luma.ptr<float>(y);
        int x = 0;
#if CV_SIMD128
        const cv::v_float32x4 zero = cv::v_setzero_f32(), low = cv::v_setall_f32(smallest), high = cv::v_setall_f32(256.f);
        cv::v_float32x4 outside = cv::v_setzero_f32();
        for (; x + 4 <= luma.cols; x += 4) {
            const cv::v_float32x4 v = cv::v_load(l + x);
            outside = outside | ((v != zero) & ((v < low) | (v > high)));
        }
        exact = cv::v_check_all(outside == zero);
#endif
        for (; x < luma.cols && exact; ++x)
            exact = l[x] == 0.f || (l[x] >= smallest && l[x] <= 256.f);
    }
    if (exact) {
        vertical.create(luma.size(), CV_32F);
        horizontal.create(luma.size(), CV_32F);
    } else {
        cv::blur(luma, vertical, cv::Size(1, 9), cv::Point(-1, -1), cv::BORDER_REFLECT);
        cv::blur(luma, horizontal, cv::Size(9, 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
    }
    const float ninth = 1.f / 9.f;
    const double ninthOfSum = 1.0 / 9.0;
    for (int y = 0; y < luma.rows; ++y) {
        const float *rows[9];
        for (int k = -4; k <= 4; ++k)
            rows[k + 4] = padded.ptr<float>(y + 4 + k) + 4;
        float *r = rising.ptr<float>(y), *f = falling.ptr<float>(y);
        int x = 0;
        // Each diagonal sum adds its nine pixels from the top row down, in floats.
#if CV_SIMD128
        const cv::v_float32x4 vninth = cv::v_setall_f32(ninth);
        for (; x + 4 <= luma.cols; x += 4) {
            cv::v_float32x4 up = cv::v_setzero_f32(), down = cv::v_setzero_f32();
            for (int k = -4; k <= 4; ++k) {
                up = up + cv::v_load(rows[k + 4] + x - k);     // up and to the right
                down = down + cv::v_load(rows[k + 4] + x + k);   // up and to the left
            }
            cv::v_store(r + x, up * vninth);
            cv::v_store(f + x, down * vninth);
        }
#endif
        for (; x < luma.cols; ++x) {
            float up = 0.f, down = 0.f;
            for (int k = -4; k <= 4; ++k) {
                up += rows[k + 4][x - k];
                down += rows[k + 4][x + k];
            }
            r[x] = up * ninth;
            f[x] = down * ninth;
        }
        if (!exact)
            continue;
        float *v = vertical.ptr<float>(y), *h = horizontal.ptr<float>(y);
        const float *c = rows[4];
        x = 0;
#if CV_SIMD128_64F
        const cv::v_float64x2 vninthOfSum = cv::v_setall_f64(ninthOfSum);
        // Nine values in doubles, lanes 0-1 and 2-3 apart.
        const auto sumOf = [](const cv::v_float32x4 values[9], cv::v_float64x2 &first, cv::v_float64x2 &second) {
            cv::v_float64x2 a[9], b[9];
            for (int k = 0; k < 9; ++k) {
                a[k] = cv::v_cvt_f64(values[k]);
                b[k] = cv::v_cvt_f64_high(values[k]);
            }
            first = ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7])) + a[8];
            second = ((b[0] + b[1]) + (b[2] + b[3])) + ((b[4] + b[5]) + (b[6] + b[7])) + b[8];
        };
        for (; x + 4 <= luma.cols; x += 4) {
            cv::v_float32x4 down[9], along[9];
            for (int k = 0; k < 9; ++k) {
                down[k] = cv::v_load(rows[k] + x);
                along[k] = cv::v_load(c + x - 4 + k);
            }
            cv::v_float64x2 first, second;
            sumOf(down, first, second);
            cv::v_store(v + x, cv::v_cvt_f32(first * vninthOfSum, second * vninthOfSum));
            sumOf(along, first, second);
            cv::v_store(h + x, cv::v_cvt_f32(first * vninthOfSum, second * vninthOfSum));
        }
#endif
        for (; x < luma.cols; ++x) {
            const double down = (double(rows[0][x]) + double(rows[1][x])) + (double(rows[2][x]) + double(rows[3][x]))
                                + ((double(rows[4][x]) + double(rows[5][x])) + (double(rows[6][x]) + double(rows[7][x])))
                                + double(rows[8][x]);
            const double along = (double(c[x - 4]) + double(c[x - 3])) + (double(c[x - 2]) + double(c[x - 1]))
                                 + ((double(c[x]) + double(c[x + 1])) + (double(c[x + 2]) + double(c[x + 3])))
                                 + double(c[x + 4]);
            v[x] = float(down * ninthOfSum);
            h[x] = float(along * ninthOfSum);
        }
    }
}

// The re-blur metric along 0, 45, 90 and 135 degrees (a smear along a
// direction shows as blur along it only).
bool reblurDirections(const cv::Mat &lumaIn, double noiseSigma, double out[4], ReblurWork &work)
{
    std::fill(out, out + 4, 0.0);
    if (lumaIn.cols < 12 || lumaIn.rows < 12)
        return false;
    cv::Mat &converted = work.converted, &filtered = work.filtered, &smooth = work.smooth, &gx = work.gx,
            &gy = work.gy, &mag = work.mag, &edges = work.edges, &bVer = work.vertical, &bHor = work.horizontal,
            &bRise = work.rising, &bFall = work.falling;
    cv::Mat luma = lumaIn;   // only read, or replaced below
    if (lumaIn.type() != CV_32F) {
        lumaIn.convertTo(converted, CV_32F);
        luma = converted;
    }
    // Noise adds neighbour differences that a low-pass removes and would read
    // as detail; a light pre-filter sized by the noise keeps it out.
    if (noiseSigma > 2.0) {
        cv::GaussianBlur(luma, filtered, cv::Size(0, 0), std::min(1.2, noiseSigma / 20.0));
        luma = filtered;
    }

    // Only pixels near real edges count: smooth gradients (sky, walls) would
    // read as blur in a sharp photo.
    cv::GaussianBlur(luma, smooth, cv::Size(0, 0), 1.0);
    cv::Sobel(smooth, gx, CV_32F, 1, 0, 3);
    cv::Sobel(smooth, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, mag);
    const double edgeThreshold = std::max(24.0, 6.0 * noiseSigma);
    cv::compare(mag, edgeThreshold, edges, cv::CMP_GT);
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    if (cv::countNonZero(edges) < 64)
        return false;   // nothing to judge sharpness by

    lineAverages(luma, bVer, bHor, bRise, bFall, work.padded);

    // Over the inner pixels near edges: the neighbour differences of the
    // image (F) and how much of them survives the further low-pass (V).
    const int w = luma.cols, h = luma.rows;
    double sF[4] = {0, 0, 0, 0}, sV[4] = {0, 0, 0, 0};
    for (int y = 1; y < h - 1; ++y) {
        const uchar *m = edges.ptr<uchar>(y);
        const float *l = luma.ptr<float>(y), *lUp = luma.ptr<float>(y - 1);
        const float *v = bVer.ptr<float>(y), *vUp = bVer.ptr<float>(y - 1);
        const float *hz = bHor.ptr<float>(y);
        const float *ri = bRise.ptr<float>(y), *riUp = bRise.ptr<float>(y - 1);
        const float *fa = bFall.ptr<float>(y), *faUp = bFall.ptr<float>(y - 1);
        float f[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
        int x = 1;
#if CV_SIMD128
        {
            // Four pixels at a time, those away from edges masked out.
            cv::v_float32x4 vf[4], vs[4];
            for (int i = 0; i < 4; ++i)
                vf[i] = vs[i] = cv::v_setzero_f32();
            const cv::v_float32x4 zero = cv::v_setzero_f32();
            for (; x + 4 <= w - 1; x += 4) {
                const cv::v_float32x4 keep = cv::v_reinterpret_as_f32(cv::v_load_expand_q(m + x) != cv::v_setzero_u32());
                const cv::v_float32x4 lx = cv::v_load(l + x);
                const cv::v_float32x4 d[4] = {cv::v_absdiff(lx, cv::v_load(l + x - 1)), cv::v_absdiff(lx, cv::v_load(lUp + x + 1)),
                                              cv::v_absdiff(lx, cv::v_load(lUp + x)), cv::v_absdiff(lx, cv::v_load(lUp + x - 1))};
                const cv::v_float32x4 b[4] = {cv::v_absdiff(cv::v_load(hz + x), cv::v_load(hz + x - 1)),
                                              cv::v_absdiff(cv::v_load(ri + x), cv::v_load(riUp + x + 1)),
                                              cv::v_absdiff(cv::v_load(v + x), cv::v_load(vUp + x)),
                                              cv::v_absdiff(cv::v_load(fa + x), cv::v_load(faUp + x - 1))};
                for (int i = 0; i < 4; ++i) {
                    vf[i] = vf[i] + (d[i] & keep);
                    vs[i] = vs[i] + (cv::v_max(d[i] - b[i], zero) & keep);
                }
            }
            for (int i = 0; i < 4; ++i) {
                f[i] = cv::v_reduce_sum(vf[i]);
                s[i] = cv::v_reduce_sum(vs[i]);
            }
        }
#endif
        for (; x < w - 1; ++x) {
            if (!m[x])
                continue;
            // Neighbour differences of the image and of its low-pass along
            // each direction; what the low-pass keeps of them is blur.
            const float d[4] = {std::abs(l[x] - l[x - 1]), std::abs(l[x] - lUp[x + 1]),
                                std::abs(l[x] - lUp[x]), std::abs(l[x] - lUp[x - 1])};
            const float b[4] = {std::abs(hz[x] - hz[x - 1]), std::abs(ri[x] - riUp[x + 1]),
                                std::abs(v[x] - vUp[x]), std::abs(fa[x] - faUp[x - 1])};
            for (int i = 0; i < 4; ++i) {
                f[i] += d[i];
                s[i] += std::max(d[i] - b[i], 0.f);
            }
        }
        for (int i = 0; i < 4; ++i) {
            sF[i] += f[i];
            sV[i] += s[i];
        }
    }
    for (int i = 0; i < 4; ++i)
        out[i] = sF[i] <= 1e-6 ? 0.0 : std::clamp((sF[i] - sV[i]) / sF[i], 0.0, 1.0);
    return true;
}

} // namespace

double reblurMetric(const cv::Mat &luma, double noiseSigma)
{
    double along[4];
    if (!reblurDirections(luma, noiseSigma, along))
        return 0;
    return std::max(along[0], along[2]);
}

namespace {

// Share of pixels whose 3x3 Sobel gradient magnitude exceeds the threshold,
// in one pass without gradient images (borders reflected as Sobel does).
double strongEdgeShare(const cv::Mat &luma, float threshold)
{
    const int w = luma.cols, h = luma.rows;
    if (w < 2 || h < 2)
        return 0;
    const float limit = threshold * threshold;
    size_t strong = 0;
    for (int y = 0; y < h; ++y) {
        const float *up = luma.ptr<float>(y > 0 ? y - 1 : 1);
        const float *mid = luma.ptr<float>(y);
        const float *down = luma.ptr<float>(y < h - 1 ? y + 1 : h - 2);
        auto at = [&](const float *row, int x) { return row[x < 0 ? 1 : (x >= w ? w - 2 : x)]; };
        auto count = [&](int x) {
            const float gx = (at(up, x + 1) - at(up, x - 1)) + 2.f * (at(mid, x + 1) - at(mid, x - 1))
                             + (at(down, x + 1) - at(down, x - 1));
            const float gy = (at(down, x - 1) - at(up, x - 1)) + 2.f * (down[x] - up[x])
                             + (at(down, x + 1) - at(up, x + 1));
            strong += gx * gx + gy * gy > limit;
        };
        count(0);
        for (int x = 1; x < w - 1; ++x) {
            const float gx = (up[x + 1] - up[x - 1]) + 2.f * (mid[x + 1] - mid[x - 1]) + (down[x + 1] - down[x - 1]);
            const float gy = (down[x - 1] - up[x - 1]) + 2.f * (down[x] - up[x]) + (down[x + 1] - up[x + 1]);
            strong += gx * gx + gy * gy > limit;
        }
        if (w > 1)
            count(w - 1);
    }
    return double(strong) / double(luma.total());
}

} // namespace

BlurEstimate estimateBlur(const AnalysisImage &image, const cv::Mat &salientMask, double noiseSigma)
{
    BlurEstimate estimate;
    if (!image.isValid())
        return estimate;

    estimate.strongEdgeShare = strongEdgeShare(image.luma, 160.0f);

    struct TileBlur { double structure; double blur; bool salient; double smear; };
    // The tiles' work matrices, given back when the estimate ends.
    cv::Mat luma, gx, gy, mag;
    ReblurWork work;
    std::vector<std::pair<cv::Rect, double>> candidates;
    for (const cv::Rect &tile : measurementTiles(image.inputSize(), 24)) {
        // Judge a tile's detail on a reduced copy; measure blur at full resolution.
        const cv::Rect small(int(tile.x * image.scale), int(tile.y * image.scale),
                             std::max(3, int(tile.width * image.scale)), std::max(3, int(tile.height * image.scale)));
        const cv::Rect clipped = small & cv::Rect(0, 0, image.luma.cols, image.luma.rows);
        if (clipped.width < 3 || clipped.height < 3)
            continue;
        candidates.emplace_back(tile, structureOf(image.luma(clipped), gx, gy, mag));
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    constexpr size_t kBlurTiles = 8;
    std::vector<TileBlur> measured;
    for (size_t i = 0; i < candidates.size() && measured.size() < kBlurTiles; ++i) {
        if (candidates[i].second < 2.0)
            break;   // featureless: nothing to sharpen
        const cv::Rect &tile = candidates[i].first;
        if (!inputPlanes(image.source(tile & cv::Rect(0, 0, image.source.cols, image.source.rows)), image.linear, luma))
            continue;
        double along[4];
        if (!reblurDirections(luma, noiseSigma, along, work))
            continue;
        // Blur along the most blurred direction, and how much less the
        // direction across it is blurred: a smear (motion) against defocus.
        const int most = int(std::max_element(along, along + 4) - along);
        const double m = along[most];
        if (m <= 0)
            continue;
        measured.push_back({candidates[i].second, m,
                            maskAt(salientMask, image, tile.x + tile.width / 2.0, tile.y + tile.height / 2.0),
                            m - along[(most + 2) % 4]});
    }
    auto combine = [&](auto pick) {
        double sw = 0, s = 0;
        for (const TileBlur &t : measured)
            if (pick(t)) {
                sw += t.structure;
                s += t.structure * t.blur;
            }
        return sw > 0 ? s / sw : -1.0;
    };
    estimate.blur = std::max(0.0, combine([](const TileBlur &) { return true; }));
    {
        double sw = 0, s = 0;
        for (const TileBlur &t : measured) {
            sw += t.structure;
            s += t.structure * t.smear;
        }
        estimate.smear = sw > 0 ? s / sw : 0.0;
    }
    // A smear spreads an edge further than the low-pass does along the
    // smear, so the blur along it reads too low: it counts on top.
    constexpr double kSmear = 0.1;   // clean and defocused photographs stay below 0.03
    estimate.motion = estimate.smear >= kSmear;
    const double extra = estimate.motion ? estimate.smear : 0.0;
    const double salient = combine([](const TileBlur &t) { return t.salient; });
    const double background = combine([](const TileBlur &t) { return !t.salient; });
    estimate.blurSalient = std::min(1.0, (salient >= 0 ? salient : estimate.blur) + extra);
    estimate.blurBackground = std::min(1.0, (background >= 0 ? background : estimate.blur) + extra);
    estimate.blur = std::min(1.0, estimate.blur + extra);
    return estimate;
}

// ---------------------------------------------------------------------------
// Subject

Saliency detectSaliency(const AnalysisImage &image)
{
    Saliency result;
    if (!image.isValid())
        return result;
    cv::Mat gray = grayAnalysis8u(image);
    cv::Mat small;
    const double s = std::min(1.0, 512.0 / std::max(gray.cols, gray.rows));
    cv::resize(gray, small, cv::Size(), s, s, cv::INTER_AREA);

    cv::Ptr<cv::saliency::StaticSaliencySpectralResidual> detector = cv::saliency::StaticSaliencySpectralResidual::create();
    cv::Mat map;
    if (!detector->computeSaliency(small, map) || map.empty()) {
        result.mask = cv::Mat::zeros(gray.size(), CV_8U);
        return result;
    }
    cv::GaussianBlur(map, map, cv::Size(0, 0), std::max(2.0, small.cols / 64.0));
    double minV = 0, maxV = 0;
    cv::minMaxLoc(map, &minV, &maxV);
    cv::Mat map8;
    if (maxV - minV < 1e-9) {
        result.mask = cv::Mat::zeros(gray.size(), CV_8U);
        return result;
    }
    map.convertTo(map8, CV_8U, 255.0 / (maxV - minV), -minV * 255.0 / (maxV - minV));
    cv::Mat mask;
    cv::threshold(map8, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

    // Keep the substantial blobs only.
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    cv::Mat kept = cv::Mat::zeros(mask.size(), CV_8U);
    const double minArea = 0.005 * double(mask.total());
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= minArea)
            kept.setTo(255, labels == i);

    const double ratio = double(cv::countNonZero(kept)) / double(kept.total());
    // A subject stands out: its saliency is well above the rest. Noise and
    // evenly busy images give Otsu blobs without that contrast.
    double contrast = 0;
    if (ratio > 0 && ratio < 1) {
        const double inside = cv::mean(map8, kept)[0];
        const double outside = cv::mean(map8, ~kept)[0];
        contrast = inside / std::max(1.0, outside);
    }
    result.exists = ratio >= 0.01 && ratio <= 0.85 && contrast >= 2.5;
    if (!result.exists)
        kept.setTo(0);
    result.ratio = result.exists ? ratio : 0.0;
    cv::resize(kept, result.mask, gray.size(), 0, 0, cv::INTER_NEAREST);
    return result;
}

// ---------------------------------------------------------------------------
// Faces

std::string cascadeDirectory()
{
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    if (const char *env = std::getenv("VORNE_CASCADE_DIR"))
        candidates.emplace_back(env);
#ifdef PIXWORK_CASCADE_DIR
    candidates.emplace_back(PIXWORK_CASCADE_DIR);
#endif
    candidates.emplace_back("/usr/share/opencv4/haarcascades");
    candidates.emplace_back("/usr/share/opencv/haarcascades");
    candidates.emplace_back("/usr/local/share/opencv4/haarcascades");
    for (const std::string &dir : candidates) {
        std::error_code ec;
        if (fs::exists(fs::path(dir) / "haarcascade_frontalface_default.xml", ec))
            return dir;
    }
    return {};
}

namespace {

struct Cascades
{
    const HaarCascade *fastPrimary = nullptr;   // the primary's own windows, found faster
    cv::CascadeClassifier primary;              // loaded only where the fast one cannot take the file
    cv::CascadeClassifier confirm;
    cv::CascadeClassifier eyes;
    bool ok = false;
};

// The fast primary cascade of a folder, read once for every thread (it is
// read-only once loaded); null where the file cannot be taken.
const HaarCascade *sharedFastPrimary(const std::string &dir)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<HaarCascade>> loaded;
    const std::lock_guard<std::mutex> lock(mutex);
    auto &cascade = loaded[dir];
    if (!cascade) {
        cascade = std::make_unique<HaarCascade>();
        cascade->load(dir + "/haarcascade_frontalface_default.xml");
    }
    return cascade->isLoaded() ? cascade.get() : nullptr;
}

// OpenCV's cascades are not safe to share between threads; each worker loads
// its own once.
Cascades &threadCascades()
{
    thread_local Cascades cascades;
    thread_local bool loaded = false;
    if (!loaded) {
        loaded = true;
        const std::string dir = cascadeDirectory();
        if (!dir.empty()) {
            cascades.fastPrimary = sharedFastPrimary(dir);
            cascades.ok = (cascades.fastPrimary || cascades.primary.load(dir + "/haarcascade_frontalface_default.xml"))
                          && cascades.confirm.load(dir + "/haarcascade_frontalface_alt2.xml")
                          && cascades.eyes.load(dir + "/haarcascade_eye.xml");
        }
    }
    return cascades;
}

} // namespace

void prepareFaceDetection()
{
    threadCascades();
}

namespace {

double iou(const cv::Rect &a, const cv::Rect &b)
{
    const double inter = (a & b).area();
    const double uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0;
}

} // namespace

namespace {

// Share of skin-coloured pixels (YCrCb box) in the centre of a face box of
// the analysis copy.
double skinShare(const AnalysisImage &image, const cv::Rect &box)
{
    const cv::Rect centre(box.x + box.width / 5, box.y + box.height / 5, box.width * 3 / 5, box.height * 3 / 5);
    const cv::Rect r = centre & cv::Rect(0, 0, image.reduced.cols, image.reduced.rows);
    if (r.empty())
        return 0;
    cv::Mat patch8, ycrcb;
    image.rgbCopy(r).convertTo(patch8, CV_8U, 255.0);
    cv::cvtColor(patch8, ycrcb, cv::COLOR_RGB2YCrCb);
    cv::Mat skin;
    cv::inRange(ycrcb, cv::Scalar(30, 133, 77), cv::Scalar(255, 180, 130), skin);
    return double(cv::countNonZero(skin)) / double(r.area());
}

} // namespace

namespace {

// What tells two images apart for the memory of readings: the buffer, its
// shape and a hash of all its values (a freed buffer may be reused for other
// pixels, and two pictures may differ in a few pixels only).
struct PixelsIdentity
{
    const uchar *data = nullptr;
    int cols = 0, rows = 0, type = 0;
    size_t step = 0;
    bool linear = false;
    uint64_t sample = 0;

    static PixelsIdentity of(const cv::Mat &pixels, bool linear)
    {
        PixelsIdentity id{pixels.data, pixels.cols, pixels.rows, pixels.type(), pixels.step, linear, 0};
        if (pixels.empty())
            return id;
        // Four independent lanes of 64-bit words keep the multiplier busy:
        // a few milliseconds for 24 megapixels.
        constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ull;
        uint64_t lanes[4] = {1469598103934665603ull, 0x84222325CBF29CE4ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
        const size_t rowBytes = size_t(pixels.cols) * pixels.elemSize();
        for (int y = 0; y < pixels.rows; ++y) {
            const uchar *row = pixels.ptr(y);
            size_t i = 0;
            for (; i + 32 <= rowBytes; i += 32)
                for (int l = 0; l < 4; ++l) {
                    uint64_t word;
                    std::memcpy(&word, row + i + 8 * l, 8);
                    lanes[l] = (lanes[l] ^ word) * kPrime;
                    lanes[l] ^= lanes[l] >> 29;
                }
            for (; i < rowBytes; ++i)
                lanes[0] = (lanes[0] ^ row[i]) * kPrime;
        }
        for (int l = 0; l < 4; ++l)
            id.sample = (id.sample ^ lanes[l]) * kPrime + uint64_t(l);
        return id;
    }
    bool operator==(const PixelsIdentity &o) const
    {
        return data == o.data && cols == o.cols && rows == o.rows && type == o.type && step == o.step
               && linear == o.linear && sample == o.sample;
    }
};

// Readings of the last few images, known by their pixels, so that the
// analysis, the image understanding and the engine's face recovery of one
// image take each reading once. A reading another thread is taking for the
// same pixels is waited for rather than taken again.
template<typename T>
class PixelsMemo
{
public:
    void remember(const PixelsIdentity &id, const T &value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        keep(id, value);
    }

    bool recall(const PixelsIdentity &id, T *value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return find(id, value);
    }

    // The remembered value, the one being taken now, or `take(&keep)`'s,
    // remembered when it sets keep.
    T valueOf(const PixelsIdentity &id, const std::function<T(bool *)> &take)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        T value;
        if (find(id, &value))
            return value;
        for (const auto &taking : m_taking)
            if (taking.first == id) {
                const std::shared_future<T> pending = taking.second;
                lock.unlock();
                return pending.get();
            }
        std::promise<T> promise;
        m_taking.emplace_back(id, promise.get_future().share());
        lock.unlock();
        bool keepIt = false;
        try {
            value = take(&keepIt);
        } catch (...) {
            lock.lock();
            drop(id);
            lock.unlock();
            promise.set_exception(std::current_exception());
            throw;
        }
        lock.lock();
        drop(id);
        if (keepIt)
            keep(id, value);
        lock.unlock();
        promise.set_value(value);
        return value;
    }

private:
    static constexpr size_t kRememberedImages = 8;

    bool find(const PixelsIdentity &id, T *value) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == id) {
                *value = entry.second;
                return true;
            }
        return false;
    }
    void keep(const PixelsIdentity &id, const T &value)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == id) {
                m_entries.erase(it);
                break;
            }
        m_entries.emplace_front(id, value);
        while (m_entries.size() > kRememberedImages)
            m_entries.pop_back();
    }
    void drop(const PixelsIdentity &id)
    {
        for (auto it = m_taking.begin(); it != m_taking.end(); ++it)
            if (it->first == id) {
                m_taking.erase(it);
                return;
            }
    }

    std::mutex m_mutex;
    std::deque<std::pair<PixelsIdentity, T>> m_entries;   // newest first
    std::vector<std::pair<PixelsIdentity, std::shared_future<T>>> m_taking;
};

struct FaceSearch
{
    std::vector<Face> faces;
    bool cascadesFound = false;
};

// The source's identity, hashed once for all the readings of one prepared image.
PixelsIdentity identityOf(const AnalysisImage &image);

PixelsMemo<FaceSearch> &faceMemory()
{
    static PixelsMemo<FaceSearch> memory;
    return memory;
}

PixelsMemo<TextEstimate> &textMemory()
{
    static PixelsMemo<TextEstimate> memory;
    return memory;
}

std::atomic<int> faceSearches{0};

} // namespace

struct AnalysisImage::Identity
{
    std::once_flag taken;
    PixelsIdentity id;
};

namespace {

PixelsIdentity identityOf(const AnalysisImage &image)
{
    if (!image.identity)
        return PixelsIdentity::of(image.source, image.linear);
    std::call_once(image.identity->taken, [&] { image.identity->id = PixelsIdentity::of(image.source, image.linear); });
    return image.identity->id;
}

} // namespace

void rememberFaces(const cv::Mat &pixels, bool linear, const std::vector<Face> &faces)
{
    if (!pixels.empty())
        faceMemory().remember(PixelsIdentity::of(pixels, linear), {faces, true});
}

bool recallFaces(const cv::Mat &pixels, bool linear, std::vector<Face> *faces)
{
    FaceSearch search;
    if (pixels.empty() || !faceMemory().recall(PixelsIdentity::of(pixels, linear), &search))
        return false;
    *faces = search.faces;
    return true;
}

std::vector<Face> facesOf(const AnalysisImage &image, const Saliency &saliency, bool *cascadesFound)
{
    if (!image.isValid())
        return detectFaces(image, saliency, cascadesFound);
    const FaceSearch search = faceMemory().valueOf(identityOf(image), [&](bool *keep) {
        FaceSearch s;
        s.faces = detectFaces(image, saliency, &s.cascadesFound);
        *keep = s.cascadesFound;   // a later look may find the cascades
        return s;
    });
    if (cascadesFound)
        *cascadesFound = search.cascadesFound;
    return search.faces;
}

int faceSearchCount()
{
    return faceSearches.load();
}

std::vector<Face> detectFaces(const AnalysisImage &image, const Saliency &saliency, bool *cascadesFound)
{
    std::vector<Face> faces;
    Cascades &cascades = threadCascades();
    if (cascadesFound)
        *cascadesFound = cascades.ok;
    if (!image.isValid() || !cascades.ok)
        return faces;
    ++faceSearches;

    // Detection runs on a copy of at most 1024 px: the cascade's 24 px window
    // then finds faces down to about 3 % of the short side. (The 1536 px copy
    // finds smaller faces but doubles the time and, on the sample
    // photographs, adds false faces in lettering.)
    const double s = std::min(1.0, double(AnalysisImage::kDetectionLongSide) / std::max(image.luma.cols, image.luma.rows));
    cv::Mat gray;
    cv::equalizeHist(detectionGray(image), gray);
    const int minSide = std::max(24, int(0.02 * std::min(gray.cols, gray.rows)));
    const cv::Size minSize(minSide, minSide);

    std::vector<cv::Rect> found;
    std::vector<int> rejectLevels;
    std::vector<double> weights;
    if (cascades.fastPrimary)
        cascades.fastPrimary->detect(gray, found, rejectLevels, weights, 1.15, 5, minSize);
    else
        cascades.primary.detectMultiScale(gray, found, rejectLevels, weights, 1.15, 5, 0, minSize, cv::Size(), true);
    if (found.empty())
        return faces;

    // Colour evidence only where the picture has colour.
    cv::Mat hsvSmall;
    cv::cvtColor(image.thumbnail, hsvSmall, cv::COLOR_RGB2HSV);
    const bool colourful = cv::mean(hsvSmall)[1] > 0.08;

    const double toAnalysis = 1.0 / s;            // detection copy -> analysis copy
    const double imageArea = double(gray.total());
    for (size_t i = 0; i < found.size(); ++i) {
        const cv::Rect &r = found[i];
        // A second cascade looks again around the candidate only.
        const int pad = r.width / 2;
        const cv::Rect around = cv::Rect(r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad)
                                & cv::Rect(0, 0, gray.cols, gray.rows);
        std::vector<cv::Rect> confirmations;
        cascades.confirm.detectMultiScale(gray(around), confirmations, 1.1, 3, 0,
                                          cv::Size(r.width * 2 / 3, r.height * 2 / 3), cv::Size(r.width * 3 / 2, r.height * 3 / 2));
        bool confirmed = false;
        for (const cv::Rect &c : confirmations)
            confirmed = confirmed || iou(r, c + around.tl()) >= 0.3;

        const cv::Rect inAnalysis(int(r.x * toAnalysis), int(r.y * toAnalysis), int(r.width * toAnalysis), int(r.height * toAnalysis));
        const double weight = i < weights.size() ? weights[i] : 0.0;
        const double skin = colourful ? std::clamp(skinShare(image, inAnalysis) / 0.4, 0.0, 1.0) : 0.3;
        // Eyes in the upper half, where the face is large enough to show them.
        double eyes = 0.5;
        if (r.width >= 48) {
            const cv::Rect upper(r.x, r.y, r.width, r.height / 2);
            std::vector<cv::Rect> found;
            cascades.eyes.detectMultiScale(gray(upper), found, 1.1, 3, 0, cv::Size(r.width / 8, r.width / 8), cv::Size(r.width / 2, r.width / 2));
            eyes = found.empty() ? 0.0 : 1.0;
        }
        // Evidence: a second cascade agreeing, the last stage's margin, skin
        // colour and eyes.
        double confidence = 0.3 * (confirmed ? 1.0 : 0.0) + 0.25 * std::clamp(weight / 6.0, 0.0, 1.0)
                            + 0.25 * skin + 0.2 * eyes;
        if (r.width >= 48 && eyes == 0.0)
            confidence *= 0.75;   // large enough to show eyes, and none there
        if (weight < 1.0)
            confidence = 0;       // barely passed the last stage
        if (confidence < 0.5)
            continue;

        Face face;
        face.confidence = confidence;
        face.box = cv::Rect2d(inAnalysis.x / image.scale, inAnalysis.y / image.scale,
                              inAnalysis.width / image.scale, inAnalysis.height / image.scale);

        // Quality: faces below ~64 px or soft faces gain most from recovery.
        const double sizeScore = std::clamp(std::log2(face.box.width / 48.0) / std::log2(384.0 / 48.0), 0.0, 1.0);
        const cv::Rect inputBox = cv::Rect(face.box) & cv::Rect(0, 0, image.source.cols, image.source.rows);
        cv::Mat faceLuma = image.lumaTile(inputBox);
        double sharpScore = 0.5;
        if (!faceLuma.empty()) {
            if (faceLuma.cols > 160)
                cv::resize(faceLuma, faceLuma, cv::Size(160, std::max(12, faceLuma.rows * 160 / faceLuma.cols)), 0, 0, cv::INTER_AREA);
            const double m = reblurMetric(faceLuma);
            sharpScore = m <= 0 ? 0.0 : std::clamp(1.0 - (m - 0.30) / 0.35, 0.0, 1.0);
        }
        face.quality = 0.5 * sizeScore + 0.5 * sharpScore;

        // In the subject: the subject blob covers a fifth of the box, or the face
        // is large enough to be the subject by itself.
        double covered = 0;
        if (!saliency.mask.empty()) {
            const cv::Rect inMask = inAnalysis & cv::Rect(0, 0, saliency.mask.cols, saliency.mask.rows);
            if (!inMask.empty())
                covered = double(cv::countNonZero(saliency.mask(inMask))) / double(std::max(1, inAnalysis.area()));
        }
        face.inSubject = covered >= 0.2 || double(r.area()) / imageArea >= 0.02;
        faces.push_back(face);
    }
    std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) {
        return a.box.x != b.box.x ? a.box.x < b.box.x : a.box.y < b.box.y;
    });
    return faces;
}

// ---------------------------------------------------------------------------
// Text

void chamferDistances(const cv::Mat &mask, cv::Mat &dist)
{
    CV_Assert(mask.type() == CV_8UC1);
    dist.create(mask.size(), CV_32F);
    const int w = mask.cols, h = mask.rows;
    // Steps of 0.955 across and 1.3693 along a diagonal, in 16-bit fixed
    // point, as OpenCV rounds them.
    constexpr int kShift = 16;
    const int across = cvRound(0.955f * float(1 << kShift)), diagonal = cvRound(1.3693f * float(1 << kShift));
    const float scale = 1.f / float(1 << kShift);
    thread_local std::vector<int> work;
    work.assign(size_t(w) * size_t(h), 0);
    const auto at = [&](int y) { return work.data() + size_t(y) * size_t(w); };
    // The frame is outside the region: every pixel inside it has its eight
    // neighbours, and the frame keeps distance 0.
    for (int y = 1; y < h - 1; ++y) {
        const uchar *m = mask.ptr<uchar>(y);
        const int *up = at(y - 1);
        int *t = at(y);
        for (int x = 1; x < w - 1; ++x)
            if (m[x])
                t[x] = std::min({up[x - 1] + diagonal, up[x] + across, up[x + 1] + diagonal, t[x - 1] + across});
    }
    for (int y = h - 2; y >= 1; --y) {
        const int *down = at(y + 1);
        int *t = at(y);
        for (int x = w - 2; x >= 1; --x)
            if (t[x] > across)
                t[x] = std::min({t[x], down[x + 1] + diagonal, down[x] + across, down[x - 1] + diagonal, t[x + 1] + across});
    }
    for (int y = 0; y < h; ++y) {
        const int *t = at(y);
        float *d = dist.ptr<float>(y);
        for (int x = 0; x < w; ++x)
            d[x] = float(t[x]) * scale;
    }
}

namespace {

struct Glyph
{
    cv::Rect box;
    double stroke = 0;
    double intensity = 0;   // mean grey level of the region
    double contrast = 0;    // against the ring around its box
    double ringSpread = 0;  // standard deviation of the grey levels of the ring
};

// Stroke width of a region: twice the distance transform along its ridge. A
// character has strokes of even width; foliage and texture do not.
bool strokeRegular(const cv::Point *points, int count, cv::Point offset, const cv::Rect &box, double *strokeWidth)
{
    // The mask and its distances in buffers the thread keeps: a busy picture
    // has thousands of regions to test.
    thread_local std::vector<uchar> maskData;
    thread_local std::vector<float> distData;
    const int w = box.width + 2, h = box.height + 2;
    maskData.assign(size_t(w) * size_t(h), 0);
    distData.resize(size_t(w) * size_t(h));
    cv::Mat mask(h, w, CV_8U, maskData.data());
    for (int i = 0; i < count; ++i)
        mask.at<uchar>(points[i].y + offset.y - box.y + 1, points[i].x + offset.x - box.x + 1) = 255;
    cv::Mat dist(h, w, CV_32F, distData.data());
    chamferDistances(mask, dist);
    // The ridge: distances no smaller than any of their eight neighbours.
    // The mask's frame is empty, so every pixel inside it has them all.
    thread_local std::vector<double> ridge;
    ridge.clear();
    for (int y = 1; y < h - 1; ++y) {
        const float *up = dist.ptr<float>(y - 1), *mid = dist.ptr<float>(y), *down = dist.ptr<float>(y + 1);
        for (int x = 1; x < w - 1; ++x) {
            const float d = mid[x];
            if (d > 0 && d >= std::max({up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x + 1], down[x - 1], down[x], down[x + 1]}))
                ridge.push_back(2.0 * d);
        }
    }
    if (ridge.size() < 3)
        return false;
    const double mean = std::accumulate(ridge.begin(), ridge.end(), 0.0) / ridge.size();
    double var = 0;
    for (double v : ridge)
        var += (v - mean) * (v - mean);
    const double cv = std::sqrt(var / ridge.size()) / std::max(1e-6, mean);
    *strokeWidth = mean;
    return cv < 0.55 && mean < 0.4 * box.height;
}

} // namespace

namespace {

// Where letters can be: a glyph differs from the ring around it by at least
// 60 grey levels on average, so somewhere near its outline the grey level
// spans most of that. Cells of kCell pixels whose range reaches kRange, with
// their neighbours (the ring) and a margin, grouped into disjoint rectangles.
// The whole image when most of it qualifies.
std::vector<cv::Rect> textAreas(const cv::Mat &gray)
{
    constexpr int kCell = 32;
    constexpr int kRange = 40;
    constexpr int kMargin = 12;
    const cv::Rect whole(0, 0, gray.cols, gray.rows);
    const int cx = (gray.cols + kCell - 1) / kCell, cy = (gray.rows + kCell - 1) / kCell;
    cv::Mat lo(cy, cx, CV_8U, cv::Scalar(255)), hi(cy, cx, CV_8U, cv::Scalar(0));
    for (int y = 0; y < gray.rows; ++y) {
        const uchar *p = gray.ptr<uchar>(y);
        uchar *l = lo.ptr<uchar>(y / kCell), *h = hi.ptr<uchar>(y / kCell);
        for (int x = 0; x < gray.cols; ++x) {
            l[x / kCell] = std::min(l[x / kCell], p[x]);
            h[x / kCell] = std::max(h[x / kCell], p[x]);
        }
    }
    cv::Mat candidate = (hi - lo) >= kRange;
    cv::dilate(candidate, candidate, cv::Mat());   // the neighbouring cells hold the ring
    if (cv::countNonZero(candidate) * 10 > int(candidate.total()) * 6)
        return {whole};

    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(candidate, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> areas;
    for (int i = 1; i < n; ++i) {
        const cv::Rect cells(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                             stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        areas.push_back(cv::Rect(cells.x * kCell - kMargin, cells.y * kCell - kMargin,
                                 cells.width * kCell + 2 * kMargin, cells.height * kCell + 2 * kMargin) & whole);
    }
    // Overlapping rectangles become one, so that no region is found twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                if ((areas[i] & areas[j]).area() > 0) {
                    areas[i] |= areas[j];
                    areas.erase(areas.begin() + long(j));
                    merged = true;
                }
    }
    long covered = 0;
    for (const cv::Rect &a : areas)
        covered += a.area();
    if (covered * 10 > long(whole.area()) * 6)
        return {whole};
    return areas;
}

// A page: dark marks on light, colourless paper, set in many small separate
// marks once the ruling (staves, grids, table lines) is taken away. Letters
// too soft or smeared for the glyph test still read as such marks.
bool looksLikePage(const AnalysisImage &image, int *marks)
{
    *marks = 0;
    const cv::Mat &small = image.small;
    if (small.cols < 64 || small.rows < 32)
        return false;
    // Paper has no colour: the mean spread between channels stays small.
    double chroma = 0;
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec3f *p = small.ptr<cv::Vec3f>(y);
        for (int x = 0; x < small.cols; ++x)
            chroma += std::max({p[x][0], p[x][1], p[x][2]}) - std::min({p[x][0], p[x][1], p[x][2]});
    }
    if (chroma / double(small.total()) > 0.08)
        return false;

    const cv::Mat gray = detectionGray(image);
    cv::Mat paper, ink;
    // The paper's own level, marks closed over; lighting may vary across it.
    const int k = std::max(15, std::max(gray.cols, gray.rows) / 20) | 1;
    cv::morphologyEx(gray, paper, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::blur(paper, paper, cv::Size(k, k));
    cv::Mat depth;
    cv::subtract(paper, gray, depth);   // how much darker than the paper
    const double area = double(gray.total());
    const double level = cv::mean(paper)[0], plain = cv::countNonZero(depth < 12) / area;
    if (level < 110.0 || plain < 0.5)
        return false;
    // Clean white paper, mostly bare: a page whatever is written on it
    // (notes on staves break up into marks that stand in no row).
    const bool whitePage = level >= 230.0 && plain >= 0.8;
    cv::compare(depth, 30, ink, cv::CMP_GT);
    const int inked = cv::countNonZero(ink);
    if (inked < 0.01 * area || inked > 0.45 * area)
        return false;
    // Ruling: straight runs a sixth of the page long.
    cv::Mat rows, columns;
    cv::morphologyEx(ink, rows, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(gray.cols / 6, 1)));
    cv::morphologyEx(ink, columns, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, gray.rows / 6)));
    cv::dilate(rows | columns, rows, cv::Mat());
    ink.setTo(0, rows);

    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int inMarks = 0, all = 0;
    std::vector<cv::Rect> boxes;
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int a = stats.at<int>(i, cv::CC_STAT_AREA);
        all += a;
        if (a < 6 || h < 3 || h > std::max(gray.rows, gray.cols) / 8 || w > gray.cols / 3)
            continue;
        boxes.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
        inMarks += a;
    }
    *marks = int(boxes.size());
    if (*marks < 12 || inMarks < 0.5 * all)
        return false;
    // Written marks stand in rows: most have a neighbour of about their
    // height beside them, on about the same line. Blotches of a soft photo
    // lie anywhere.
    std::vector<int> heights;
    for (const cv::Rect &b : boxes)
        heights.push_back(b.height);
    std::nth_element(heights.begin(), heights.begin() + long(heights.size() / 2), heights.end());
    const double typical = heights[heights.size() / 2];
    std::sort(boxes.begin(), boxes.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.x < b.x; });
    int inRows = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        bool found = false;
        for (size_t j = 0; j < boxes.size() && !found; ++j) {
            if (j == i)
                continue;
            const double gap = std::max(boxes[i].x, boxes[j].x)
                               - std::min(boxes[i].x + boxes[i].width, boxes[j].x + boxes[j].width);
            const int overlap = std::min(boxes[i].y + boxes[i].height, boxes[j].y + boxes[j].height)
                                - std::max(boxes[i].y, boxes[j].y);
            found = gap < 3.0 * typical && overlap >= 0.5 * std::min(boxes[i].height, boxes[j].height)
                    && std::max(boxes[i].height, boxes[j].height) <= 3 * std::min(boxes[i].height, boxes[j].height);
        }
        inRows += found;
    }
    return inRows >= 0.66 * double(boxes.size()) || whitePage;
}

// How many letters of a line stand side by side: among the regions of about
// the line's typical height and stroke, the most that do not overlap across it. A
// region inside another (a counter, a letter's part, a blob within a leaf)
// is not one more letter; foliage, fur and brick give nests of such regions
// that chain into a row, words give letters one after the other.
int separateLetters(const std::vector<Glyph> &glyphs, const std::vector<int> &members)
{
    std::vector<double> heights, strokes;
    for (int m : members) {
        heights.push_back(glyphs[m].box.height);
        strokes.push_back(glyphs[m].stroke);
    }
    const auto middle = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double height = middle(heights), stroke = middle(strokes);
    const auto near = [](double v, double typical) { return v >= typical / 1.5 && v <= typical * 1.5; };
    std::vector<std::pair<int, int>> spans;   // (right, left) of each region of the typical height and stroke
    for (int m : members) {
        const cv::Rect &b = glyphs[m].box;
        if (near(b.height, height) && near(glyphs[m].stroke, stroke))
            spans.emplace_back(b.x + b.width, b.x);
    }
    // The most spans that do not overlap (a pixel of contact allowed): by
    // their right ends, each one taken when it starts after the last taken.
    std::sort(spans.begin(), spans.end());
    int count = 0, end = INT_MIN / 2;
    for (const auto &[right, left] : spans)
        if (left >= end - 1) {
            ++count;
            end = right;
        }
    return count;
}

// The text measurement; `lineBoxes` (when given) receives the box of every
// line counted, in detection pixels.
TextEstimate measureText(const AnalysisImage &image, const cv::Mat &gray, std::vector<cv::Rect> *lineBoxes)
{
    TextEstimate result;
    // The detector's work buffers hold 6 to 11 bytes per pixel of the grey
    // copy on photographs (pixel links, the boundary, growth records). They
    // stay with the thread: made afresh for each image, they cost page faults.
    thread_local StableRegions mser({5, 30, 400, 0.25, 0.2});
    const int area = gray.cols * gray.rows;
    mser.setMaxArea(std::max(400, area / 200));
    const int maxHeight = std::max(12, gray.rows / 5);
    // The glyph tests that read only a region's box and size, as the
    // detector finds it: the points of the others are never read.
    const auto glyphShaped = [maxHeight](const cv::Rect &b, int size) {
        if (b.height < 8 || b.height > maxHeight || b.width < 2)
            return false;
        const double aspect = double(b.width) / b.height;
        if (aspect < 0.1 || aspect > 1.6)
            return false;
        const double fill = double(size) / b.area();
        return fill >= 0.15 && fill <= 0.9;
    };

    std::vector<Glyph> glyphs;
    std::vector<cv::Point> points;
    // A region of an area (at `offset`) as the search hands it over: the
    // regions in the order found, the areas one after the other.
    const auto takeGlyph = [&](const StableRegions::Region &region, cv::Point offset) {
        const cv::Rect b = region.box + offset;
        bool duplicate = false;
        for (const Glyph &g : glyphs)
            if (iou(g.box, b) > 0.6) {
                duplicate = true;
                break;
            }
        if (duplicate)
            return;
        mser.pointsOf(region, points);
        double sum = 0;
        for (const cv::Point &p : points)
            sum += gray.at<uchar>(p + offset);
        const double intensity = sum / region.size;
        // Letters stand out from their background.
        const int pad = std::max(2, b.height / 4);
        const cv::Rect ring = cv::Rect(b.x - pad, b.y - pad, b.width + 2 * pad, b.height + 2 * pad)
                              & cv::Rect(0, 0, gray.cols, gray.rows);
        const double ringMean = (cv::sum(gray(ring))[0] - cv::sum(gray(b))[0]) / std::max(1, ring.area() - b.area());
        const double contrast = std::abs(intensity - ringMean);
        if (contrast < 60.0)
            return;
        double stroke = 0;   // the costly tests last
        if (!strokeRegular(points.data(), region.size, offset, b, &stroke))
            return;
        cv::Scalar ringMeanAll, ringStd;
        {
            cv::Mat ringMask(ring.size(), CV_8U, cv::Scalar(255));
            ringMask(cv::Rect(b.tl() - ring.tl(), b.size())).setTo(0);
            cv::meanStdDev(gray(ring), ringMeanAll, ringStd, ringMask);
        }
        glyphs.push_back({b, stroke, intensity, contrast, ringStd[0]});
    };
    const std::vector<cv::Rect> areas = textAreas(gray);
    for (const cv::Rect &a : areas)
        mser.detect(gray(a), glyphShaped, [&](const StableRegions::Region &region) { takeGlyph(region, a.tl()); });
    mser.trim();

    // Characters of a line: similar heights and strokes, centres on one row,
    // small gaps. Union-find over the neighbours.
    std::vector<int> parent(glyphs.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const cv::Rect &a = glyphs[i].box, &b = glyphs[j].box;
            const double ha = a.height, hb = b.height;
            const double hMax = std::max(ha, hb);
            if (hMax / std::min(ha, hb) > 1.6)
                continue;
            const double cyA = a.y + ha / 2, cyB = b.y + hb / 2;
            if (std::abs(cyA - cyB) > 0.35 * hMax)
                continue;
            const double gap = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
            if (gap > 1.2 * hMax || gap < -0.3 * std::min(a.width, b.width))
                continue;
            const double sa = glyphs[i].stroke, sb = glyphs[j].stroke;
            if (std::max(sa, sb) / std::max(0.5, std::min(sa, sb)) > 1.6)
                continue;
            // One line of text is one colour on one baseline.
            if (std::abs(glyphs[i].intensity - glyphs[j].intensity) > 40.0)
                continue;
            if (std::abs((a.y + ha) - (b.y + hb)) > 0.25 * hMax && std::abs(a.y - b.y) > 0.25 * hMax)
                continue;
            parent[root(int(i))] = root(int(j));
        }
    }
    int plainLine = 0;   // glyphs of the longest line on a plain ground
    std::map<int, std::vector<int>> lines;
    for (size_t i = 0; i < glyphs.size(); ++i)
        lines[root(int(i))].push_back(int(i));
    for (const auto &entry : lines) {
        const std::vector<int> &members = entry.second;
        if (members.size() < 4)
            continue;
        int x0 = INT_MAX, x1 = INT_MIN;
        double h = 0;
        for (int m : members) {
            x0 = std::min(x0, glyphs[m].box.x);
            x1 = std::max(x1, glyphs[m].box.x + glyphs[m].box.width);
            h += glyphs[m].box.height;
        }
        h /= members.size();
        if (x1 - x0 < 2.5 * h)
            continue;
        if (lineBoxes) {
            int y0 = INT_MAX, y1 = INT_MIN;
            for (int m : members) {
                y0 = std::min(y0, glyphs[m].box.y);
                y1 = std::max(y1, glyphs[m].box.y + glyphs[m].box.height);
            }
            lineBoxes->push_back(cv::Rect(x0, y0, x1 - x0, y1 - y0));
        }
        // Letters stand on a plain ground (a sign, a page); strokes of a
        // painting or parts of a circuit board stand on more of the same.
        double spread = 0, contrast = 0;
        for (int m : members) {
            spread += glyphs[m].ringSpread;
            contrast += glyphs[m].contrast;
        }
        spread /= members.size();
        contrast /= members.size();
        if (spread < 40.0 || spread <= 0.5 * contrast)
            plainLine = std::max(plainLine, separateLetters(glyphs, members));
        ++result.lines;
        result.characters += int(members.size());
    }
    // Seven separate letters in a row on a plain ground: noise and busy colourful
    // pictures (leaves, wings, graffiti) make rows of five or six letter-like
    // blobs now and then, a word or a sign rarely has fewer than seven.
    result.exists = result.lines >= 1 && result.characters >= 6 && plainLine >= 7;
    int marks = 0;
    if (!result.exists && looksLikePage(image, &marks)) {
        result.exists = true;
        result.characters = std::max(result.characters, marks);
    }
    return result;
}

} // namespace

TextEstimate detectText(const AnalysisImage &image)
{
    if (!image.isValid())
        return {};
    return measureText(image, detectionGray(image), nullptr);
}

TextEstimate textOf(const AnalysisImage &image)
{
    if (!image.isValid())
        return {};
    return textMemory().valueOf(identityOf(image), [&](bool *keep) {
        *keep = true;
        return detectText(image);
    });
}

std::vector<cv::Rect> detectTextRegions(const AnalysisImage &image)
{
    if (!image.isValid())
        return {};
    const cv::Mat gray = detectionGray(image);
    std::vector<cv::Rect> lines;
    const TextEstimate text = measureText(image, gray, &lines);
    const cv::Rect whole(cv::Point(0, 0), image.inputSize());
    std::vector<cv::Rect> regions;
    if (!text.exists)
        return regions;
    // A page whose letters only the page test finds is text all over.
    if (lines.empty())
        return {whole};
    const double toInput = double(image.inputSize().width) / gray.cols;
    for (const cv::Rect &l : lines) {
        const cv::Point tl(int(std::floor(l.x * toInput)), int(std::floor(l.y * toInput)));
        const cv::Point br(int(std::ceil(l.br().x * toInput)), int(std::ceil(l.br().y * toInput)));
        const cv::Rect r = cv::Rect(tl, br) & whole;
        if (!r.empty())
            regions.push_back(r);
    }
    return regions;
}

// ---------------------------------------------------------------------------
// Lighting and colour

Lighting measureLighting(const AnalysisImage &image)
{
    Lighting l;
    if (!image.isValid())
        return l;
    cv::Mat gray = grayAnalysis8u(image);
    int histSize = 256;
    float range[] = {0, 256};
    const float *ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&gray, 1, nullptr, cv::Mat(), hist, 1, &histSize, ranges);
    const double total = double(gray.total());
    double acc = 0;
    bool medianFound = false;
    for (int i = 0; i < 256; ++i) {
        acc += hist.at<float>(i);
        if (!medianFound && acc >= total / 2) {
            l.median = i / 255.0;
            medianFound = true;
        }
        if (acc >= total * 0.99) {
            l.highlight = i / 255.0;
            break;
        }
    }

    // Clipped: every channel at the top, or every channel at the bottom.
    const float high = float(254.0 / 255.0), low = float(1.0 / 255.0);
    size_t highlights = 0, shadows = 0;
    for (int y = 0; y < image.reduced.rows; ++y) {
        const cv::Mat row = image.rgbCopy(cv::Rect(0, y, image.reduced.cols, 1));
        const cv::Vec3f *p = row.ptr<cv::Vec3f>();
        for (int x = 0; x < row.cols; ++x) {
            highlights += std::min({p[x][0], p[x][1], p[x][2]}) >= high;
            shadows += std::max({p[x][0], p[x][1], p[x][2]}) <= low;
        }
    }
    l.clippedHighlights = double(highlights) / total;
    l.clippedShadows = double(shadows) / total;
    l.underexposure = std::clamp(std::max((0.30 - l.median) / 0.30, l.clippedShadows / 0.10), 0.0, 1.0);
    l.overexposure = std::clamp(std::max((l.median - 0.60) / 0.40, l.clippedHighlights / 0.10), 0.0, 1.0);
    return l;
}

double ColorCast::strength() const
{
    if (!measured)
        return 0;
    return std::max(std::abs(redGreen - 1.0), std::abs(blueGreen - 1.0));
}

namespace {

// Chromaticity of a colour as (log R/G, log B/G).
cv::Vec2d logChroma(double r, double g, double b)
{
    if (r <= 1e-9 || g <= 1e-9 || b <= 1e-9)
        return {0, 0};
    return {std::log(r / g), std::log(b / g)};
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

IlluminantEstimate estimateIlluminant(const cv::Mat &rgb32f)
{
    IlluminantEstimate estimate;
    if (rgb32f.empty() || rgb32f.type() != CV_32FC3)
        return estimate;
    cv::Mat rgb;
    const double s = std::min(1.0, 512.0 / std::max(rgb32f.cols, rgb32f.rows));
    if (s < 1.0)
        cv::resize(rgb32f, rgb, cv::Size(), s, s, cv::INTER_AREA);
    else
        rgb = rgb32f.isContinuous() ? rgb32f : rgb32f.clone();
    const int n = int(rgb.total());
    const cv::Vec3f *px = rgb.ptr<cv::Vec3f>();

    // A cast multiplies every channel by its own gain, so every reading of
    // the illuminant moves with it, whereas the colours of the scene move
    // only some of them: the mean colour (grey world), the mean colour of
    // the edges (grey edge), the brightest surfaces, and the near-neutral
    // surfaces. A red apple or a green circuit board pulls one or two of
    // them, not the majority.
    std::vector<cv::Vec2d> &readings = estimate.readings;
    cv::Vec3d sum(0, 0, 0);
    int usable = 0;
    std::vector<std::pair<float, int>> bright;
    bright.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const cv::Vec3f &p = px[i];
        const float mx = std::max({p[0], p[1], p[2]});
        // A white clipped in one channel still shows the cast in the others.
        if (mx >= 0.06f && std::min({p[0], p[1], p[2]}) < 0.98f)
            bright.emplace_back(0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2], i);
        if (mx < 0.06f || mx > 0.98f)
            continue;
        sum += cv::Vec3d(p[0], p[1], p[2]);
        ++usable;
    }
    if (usable < n / 10)
        return estimate;   // too little of the picture is neither black nor clipped
    readings.push_back(logChroma(sum[0], sum[1], sum[2]));

    {
        // Edges on a half-size copy: they carry the cast alike, at a quarter of the cost.
        cv::Mat half, gx, gy;
        cv::resize(rgb, half, cv::Size(std::max(1, rgb.cols / 2), std::max(1, rgb.rows / 2)), 0, 0, cv::INTER_AREA);
        cv::Sobel(half, gx, CV_32F, 1, 0, 3);
        cv::Sobel(half, gy, CV_32F, 0, 1, 3);
        cv::Vec3d edges(0, 0, 0);
        for (int y = 0; y < half.rows; ++y) {
            const cv::Vec3f *p = half.ptr<cv::Vec3f>(y);
            const cv::Vec3f *dx = gx.ptr<cv::Vec3f>(y), *dy = gy.ptr<cv::Vec3f>(y);
            for (int x = 0; x < half.cols; ++x) {
                const float mx = std::max({p[x][0], p[x][1], p[x][2]});
                if (mx < 0.06f || mx > 0.98f)
                    continue;
                for (int c = 0; c < 3; ++c)
                    edges[c] += std::abs(dx[x][c]) + std::abs(dy[x][c]);
            }
        }
        if (edges[1] > 1e-6)
            readings.push_back(logChroma(edges[0], edges[1], edges[2]));
    }

    {
        // The brightest twentieth of the unclipped pixels.
        const size_t k = std::max<size_t>(1, bright.size() / 20);
        std::nth_element(bright.begin(), bright.begin() + long(k), bright.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        cv::Vec3d top(0, 0, 0);
        for (size_t i = 0; i < k; ++i)
            top += cv::Vec3d(px[bright[i].second][0], px[bright[i].second][1], px[bright[i].second][2]);
        readings.push_back(logChroma(top[0], top[1], top[2]));
    }

    // Near-neutral surfaces under the estimate so far, refined a few times.
    double u = medianOf({readings[0][0], readings[1 % readings.size()][0], readings.back()[0]});
    double v = medianOf({readings[0][1], readings[1 % readings.size()][1], readings.back()[1]});
    constexpr double kNeutralLimit = 0.15;   // saturation of "near-neutral" once corrected
    int used = 0;
    double rg = std::exp(u), bg = std::exp(v);
    for (int iteration = 0; iteration < 4; ++iteration) {
        double sr = 0, sg = 0, sb = 0;
        used = 0;
        for (int i = 0; i < n; ++i) {
            const cv::Vec3f &p = px[i];
            const float mx = std::max({p[0], p[1], p[2]});
            if (mx < 0.06f || mx > 0.98f)
                continue;
            const double r = p[0] / rg, g = p[1], b = p[2] / bg;
            const double cmax = std::max({r, g, b}), cmin = std::min({r, g, b});
            if ((cmax - cmin) / std::max(1e-6, cmax) > kNeutralLimit)
                continue;
            sr += p[0];
            sg += p[1];
            sb += p[2];
            ++used;
        }
        if (used < n / 20 || sg <= 1e-9) {
            used = 0;
            break;
        }
        rg = sr / sg;
        bg = sb / sg;
    }
    if (used > 0)
        readings.push_back(logChroma(rg, 1.0, bg));

    {
        // The light under which most surfaces would be grey: the densest
        // cluster of chromaticities among the colours a light can have (from
        // deep blue to deep amber, a little green or magenta). A green
        // forest or a red apple lies outside that band; the greys, whites
        // and blacks of a scene gather at the light wherever it moved them.
        constexpr double kLow = -1.2, kBin = 0.02;
        constexpr int kBins = 120, kRadius = 2;   // a candidate gathers +-0.05
        constexpr double kWarmMax = 0.45, kTintMin = -0.15, kTintMax = 0.1;
        cv::Mat hist = cv::Mat::zeros(kBins, kBins, CV_32F);
        int counted = 0;
        for (int i = 0; i < n; ++i) {
            const cv::Vec3f &p = px[i];
            const float mx = std::max({p[0], p[1], p[2]});
            // Dark pixels have no reliable colour.
            if (mx < 0.1f || mx > 0.98f || std::min({p[0], p[1], p[2]}) < 0.01f)
                continue;
            const int bu = int((std::log(double(p[0]) / p[1]) - kLow) / kBin);
            const int bv = int((std::log(double(p[2]) / p[1]) - kLow) / kBin);
            ++counted;
            if (bu >= 0 && bv >= 0 && bu < kBins && bv < kBins)
                hist.at<float>(bv, bu) += 1.f;
        }
        cv::Mat density;
        cv::boxFilter(hist, density, CV_32F, cv::Size(2 * kRadius + 1, 2 * kRadius + 1), cv::Point(-1, -1), false,
                      cv::BORDER_CONSTANT);
        auto centre = [&](int bin) { return kLow + (bin + 0.5) * kBin; };
        float best = 0;
        cv::Point peak(-1, -1);
        for (int y = 0; y < kBins; ++y) {
            const float *row = density.ptr<float>(y);
            for (int x = 0; x < kBins; ++x) {
                const double warm = (centre(x) - centre(y)) / 2, tint = (centre(x) + centre(y)) / 2;
                if (std::abs(warm) <= kWarmMax && tint >= kTintMin && tint <= kTintMax && row[x] > best) {
                    best = row[x];
                    peak = cv::Point(x, y);
                }
            }
        }
        if (peak.x >= 0 && counted > 0) {
            double su = 0, sv = 0, sw = 0;
            for (int y = std::max(0, peak.y - kRadius); y <= std::min(kBins - 1, peak.y + kRadius); ++y) {
                for (int x = std::max(0, peak.x - kRadius); x <= std::min(kBins - 1, peak.x + kRadius); ++x) {
                    const double h = hist.at<float>(y, x);
                    su += h * centre(x);
                    sv += h * centre(y);
                    sw += h;
                }
            }
            readings.push_back(cv::Vec2d(su / sw, sv / sw));
        }
    }

    // Along the warm axis (amber against blue, where lights differ most) and
    // the tint axis (green against magenta), the reading nearest to neutral
    // when all of them lean the same way, else none: the scene's own colours
    // lean some readings one way and others the other way, a cast leans them
    // all. The mean colour only seeds the search for neutral surfaces: it is
    // the reading a dominant colour pulls furthest, a sunset or a forest is
    // its own mean.
    auto agreed = [&](const std::function<double(const cv::Vec2d &)> &axis) {
        double nearest = axis(readings[1]);
        for (size_t i = 1; i < readings.size(); ++i) {
            const double value = axis(readings[i]);
            if ((value > 0) != (nearest > 0) || value == 0)
                return 0.0;
            if (std::abs(value) < std::abs(nearest))
                nearest = value;
        }
        return nearest;
    };
    const double warm = readings.size() > 2 ? agreed([](const cv::Vec2d &r) { return (r[0] - r[1]) / 2; }) : 0.0;
    const double tint = readings.size() > 2 ? agreed([](const cv::Vec2d &r) { return (r[0] + r[1]) / 2; }) : 0.0;
    estimate.warm = warm;
    estimate.tint = tint;
    // A light found on the warm axis takes its tint along; a tint alone is
    // a light's only beyond what foliage and skin lean every reading.
    const double lightTint = warm != 0 || std::abs(tint) > IlluminantEstimate::kTintFloor ? tint : 0.0;
    double middle = 0;

    if (warm != 0) {
        // A light colours the shadows as it colours the highlights (a cast
        // multiplies every level). Where the darkest tenth of the surfaces
        // leans the other way, the warmth or coolness is more likely the
        // scene's own: confidence falls by how far they lean, to none at
        // 0.1 (a tenth the other way).
        std::vector<std::pair<float, int>> dark;
        dark.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const cv::Vec3f &p = px[i];
            const float mx = std::max({p[0], p[1], p[2]});
            if (mx >= 0.06f && mx <= 0.98f)
                dark.emplace_back(0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2], i);
        }
        const size_t k = std::max<size_t>(1, dark.size() / 10);
        std::nth_element(dark.begin(), dark.begin() + long(k - 1), dark.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        cv::Vec3d low(0, 0, 0);
        for (size_t i = 0; i < k; ++i)
            low += cv::Vec3d(px[dark[i].second][0], px[dark[i].second][1], px[dark[i].second][2]);
        const cv::Vec2d shadows = logChroma(low[0], low[1], low[2]);
        const double shadowWarm = (shadows[0] - shadows[1]) / 2;
        if ((shadowWarm > 0) != (warm > 0))
            estimate.confidence = std::max(0.0, 1.0 - std::abs(shadowWarm) / 0.1);

        // The readings agree on the light's direction: the correction takes
        // the middle of them rather than the nearest.
        std::vector<double> warmth;
        for (size_t i = 1; i < readings.size(); ++i)
            warmth.push_back((readings[i][0] - readings[i][1]) / 2);
        middle = medianOf(warmth);
    }
    estimate.correction = cv::Vec2d(lightTint + middle, lightTint - middle) * estimate.confidence;
    estimate.neutralShare = double(used) / std::max(1, n);
    estimate.measured = true;
    return estimate;
}

ColorCast measureColorCast(const AnalysisImage &image)
{
    ColorCast cast;
    if (!image.isValid())
        return cast;
    const IlluminantEstimate estimate = estimateIlluminant(image.small);
    if (!estimate.measured)
        return cast;
    // What is proposed needs a cast beyond the scene's own lean: the warm
    // axis, and a tint only beyond the floor.
    const double tint = std::abs(estimate.tint) > IlluminantEstimate::kTintFloor ? estimate.tint : 0.0;
    cast.redGreen = std::exp(tint + estimate.warm);
    cast.blueGreen = std::exp(tint - estimate.warm);
    cast.neutralShare = estimate.neutralShare;
    cast.measured = true;
    return cast;
}

std::vector<double> colorTextureEmbedding(const AnalysisImage &image)
{
    std::vector<double> e;
    if (!image.isValid())
        return e;
    cv::Mat rgb;
    {
        const cv::Mat whole = image.rgbCopy();
        const double s = std::min(1.0, 256.0 / std::max(whole.cols, whole.rows));
        cv::resize(whole, rgb, cv::Size(), s, s, cv::INTER_AREA);
    }
    cv::Mat hsv;
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);   // H 0..360, S and V 0..1

    // 12 hue bins weighted by saturation, then saturation and value moments.
    std::vector<double> hue(12, 0.0);
    double satSum = 0;
    cv::Scalar meanHsv, stdHsv;
    cv::meanStdDev(hsv, meanHsv, stdHsv);
    for (int y = 0; y < hsv.rows; ++y)
        for (int x = 0; x < hsv.cols; ++x) {
            const cv::Vec3f &p = hsv.at<cv::Vec3f>(y, x);
            const int bin = std::clamp(int(p[0] / 30.0f), 0, 11);
            hue[bin] += p[1];
            satSum += p[1];
        }
    for (double &h : hue)
        e.push_back(satSum > 0 ? h / satSum : 0.0);
    e.push_back(meanHsv[1]);
    e.push_back(stdHsv[1]);
    e.push_back(meanHsv[2]);
    e.push_back(stdHsv[2]);

    // Mean colour.
    const cv::Scalar meanRgb = cv::mean(rgb);
    e.push_back(meanRgb[0]);
    e.push_back(meanRgb[1]);
    e.push_back(meanRgb[2]);

    // 8 gradient-orientation bins weighted by magnitude, and edge density.
    cv::Mat luma = lumaOf(rgb), gx, gy, mag, angle;
    cv::Sobel(luma, gx, CV_32F, 1, 0, 3);
    cv::Sobel(luma, gy, CV_32F, 0, 1, 3);
    cv::cartToPolar(gx, gy, mag, angle, true);
    std::vector<double> orient(8, 0.0);
    double magSum = 0;
    for (int y = 0; y < mag.rows; ++y)
        for (int x = 0; x < mag.cols; ++x) {
            const float m = mag.at<float>(y, x);
            const int bin = std::clamp(int(std::fmod(angle.at<float>(y, x), 180.0f) / 22.5f), 0, 7);
            orient[bin] += m;
            magSum += m;
        }
    for (double &o : orient)
        e.push_back(magSum > 0 ? o / magSum : 0.0);
    e.push_back(double(cv::countNonZero(mag > 100.0)) / double(mag.total()));

    // Colourfulness (Hasler-Suesstrunk) in 0..1 units.
    std::vector<cv::Mat> c;
    cv::split(rgb, c);
    cv::Mat rgDiff = c[0] - c[1];
    cv::Mat ybDiff = 0.5 * (c[0] + c[1]) - c[2];
    cv::Scalar mRg, sRg, mYb, sYb;
    cv::meanStdDev(rgDiff, mRg, sRg);
    cv::meanStdDev(ybDiff, mYb, sYb);
    e.push_back(std::sqrt(sRg[0] * sRg[0] + sYb[0] * sYb[0]) + 0.3 * std::sqrt(mRg[0] * mRg[0] + mYb[0] * mYb[0]));

    double norm = 0;
    for (double v : e)
        norm += v * v;
    norm = std::sqrt(norm);
    if (norm > 0)
        for (double &v : e)
            v /= norm;
    return e;
}

} // namespace autopilot
