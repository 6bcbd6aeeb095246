#include "Resample.h"

#include "CategoryFacts.h"
#include "Kernels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pixwork {

namespace {

double sinc(double x)
{
    if (std::abs(x) < 1e-8)
        return 1.0;
    x *= CV_PI;
    return std::sin(x) / x;
}

double kernel(double x, int lobes)
{
    x = std::abs(x);
    if (lobes == 2) {
        // Catmull-Rom cubic.
        if (x < 1)
            return 1.5 * x * x * x - 2.5 * x * x + 1;
        if (x < 2)
            return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
        return 0;
    }
    return x < lobes ? sinc(x) * sinc(x / lobes) : 0.0;
}

// Taps of every output position along one axis, in full-image coordinates of
// the source (offset added), clamped to the source extent. The axis covers
// `before` positions ahead of the output and `after` beyond it, at the same
// scale; entry j is output position j - before.
struct Axis
{
    int taps = 0;
    std::vector<int> index;
    std::vector<float> weight;
};

Axis buildAxis(int outLen, int srcLen, int srcOffset, int srcExtent, int lobes, int before = 0, int after = 0)
{
    Axis a;
    const double scale = double(outLen) / srcLen;
    // Widen the kernel when shrinking so it also filters.
    const double support = scale < 1.0 ? lobes / scale : lobes;
    const double stretch = scale < 1.0 ? scale : 1.0;
    const int len = before + outLen + after;
    a.taps = int(std::ceil(support)) * 2;
    a.index.resize(size_t(len) * a.taps);
    a.weight.resize(size_t(len) * a.taps);
    for (int j = 0; j < len; ++j) {
        const double center = (j - before + 0.5) / scale - 0.5;
        const int first = int(std::floor(center)) - a.taps / 2 + 1;
        double sum = 0;
        for (int k = 0; k < a.taps; ++k) {
            const int s = first + k;
            const double w = kernel((center - s) * stretch, lobes);
            a.index[size_t(j) * a.taps + k] = std::clamp(s + srcOffset, 0, srcExtent - 1);
            a.weight[size_t(j) * a.taps + k] = float(w);
            sum += w;
        }
        for (int k = 0; k < a.taps; ++k)
            a.weight[size_t(j) * a.taps + k] = float(a.weight[size_t(j) * a.taps + k] / sum);
    }
    return a;
}

template<typename T>
void horizontalRow(const T *src, float norm, const Axis &ax, int outW, float *dst)
{
    const int taps = ax.taps;
    for (int x = 0; x < outW; ++x) {
        const int *idx = &ax.index[size_t(x) * taps];
        const float *w = &ax.weight[size_t(x) * taps];
        float r = 0, g = 0, b = 0;
        for (int k = 0; k < taps; ++k) {
            const T *p = src + idx[k] * 3;
            r += w[k] * float(p[0]);
            g += w[k] * float(p[1]);
            b += w[k] * float(p[2]);
        }
        dst[x * 3] = r * norm;
        dst[x * 3 + 1] = g * norm;
        dst[x * 3 + 2] = b * norm;
    }
}

// Rows of context the detail pass reads around a tile.
int detailMargin(const EnhanceRecipe &recipe)
{
    int margin = int(std::ceil(3 * std::max(recipe.usmSigma, recipe.wideSigma))) + 1;
    if (recipe.localContrast > 0)
        margin = std::max(margin, 2 * 6 + 2);   // two box passes of the guided filter
    return margin;
}

// The recipe's detail pass on luminance: unsharp mask, wide unsharp mask and
// local contrast, added back to the RGB pixels in place. With a context, the
// cancel flag is looked at between the passes (a strip of a wide output
// takes a while for each).
void applyDetail(cv::Mat &rgb, const EnhanceRecipe &recipe, const ProcessContext *ctx = nullptr)
{
    if (recipe.usmAmount <= 0 && recipe.wideAmount <= 0 && recipe.localContrast <= 0)
        return;
    const auto look = [ctx] {
        if (ctx)
            ctx->checkCancel();
    };
    cv::Mat y, yNew, blur;
    lumaOf(rgb, y);
    yNew = y.clone();
    if (recipe.usmAmount > 0) {
        look();
        cv::GaussianBlur(y, blur, cv::Size(), recipe.usmSigma, recipe.usmSigma, cv::BORDER_REFLECT);
        yNew += recipe.usmAmount * (y - blur);
    }
    if (recipe.wideAmount > 0 && recipe.wideSigma > 0) {
        look();
        cv::GaussianBlur(y, blur, cv::Size(), recipe.wideSigma, recipe.wideSigma, cv::BORDER_REFLECT);
        yNew += recipe.wideAmount * (y - blur);
    }
    if (recipe.localContrast > 0) {
        look();
        cv::Mat base;
        guidedSmooth(y, base, 6, 0.08 * 0.08, ctx);
        yNew += recipe.localContrast * (y - base);
    }
    look();
    addLumaDelta(rgb, y, yNew);
}

template<typename T>
void resampleStrips(const cv::Mat &src, const cv::Rect &srcRect, cv::Size outSize, const EnhanceRecipe &recipe,
                    int outDepth, cv::Mat &dst, const ProcessContext &ctx, float norm, double accumulate = 0.0)
{
    const int margin = detailMargin(recipe);
    // The detail pass reads `margin` output pixels around each one: where
    // the source goes on beyond the region, they are resampled too, so that
    // a region has the pixels of the same part of the whole image.
    const bool detail = recipe.usmAmount > 0 || recipe.wideAmount > 0 || recipe.localContrast > 0;
    const double sx = double(outSize.width) / srcRect.width, sy = double(outSize.height) / srcRect.height;
    const auto room = [&](int srcPixels, double scale) {
        return detail ? std::min(margin, int(std::floor(srcPixels * scale + 1e-6))) : 0;
    };
    const int left = room(srcRect.x, sx), right = room(src.cols - srcRect.x - srcRect.width, sx);
    const int top = room(srcRect.y, sy), bottom = room(src.rows - srcRect.y - srcRect.height, sy);
    const Axis ax = buildAxis(outSize.width, srcRect.width, srcRect.x, src.cols, recipe.lobes, left, right);
    const Axis ay = buildAxis(outSize.height, srcRect.height, srcRect.y, src.rows, recipe.lobes, top, bottom);
    const int width = left + outSize.width + right;
    const double outScale = outDepth == CV_8U ? 255.0 : outDepth == CV_16U ? 65535.0 : 1.0;
    const int stripRows = std::max(16, std::min(128, int(4'000'000 / std::max(1, outSize.width * 3))));

    forEachStrip(outSize.height, stripRows, ctx, [&](int y0, int y1) {
        // Output rows of the strip with their context (row -top is the
        // axis' first entry).
        const int e0 = std::max(-top, y0 - margin), e1 = std::min(outSize.height + bottom, y1 + margin);
        // Source rows this strip reads.
        int s0 = src.rows, s1 = -1;
        for (int i = e0; i < e1; ++i)
            for (int k = 0; k < ay.taps; ++k) {
                const int s = ay.index[size_t(i + top) * ay.taps + k];
                s0 = std::min(s0, s);
                s1 = std::max(s1, s);
            }
        // A strip of a wide output takes long: the cancel flag is looked at
        // on every row. Its buffers live as long as the thread, so that no
        // strip waits for fresh pages or gives them back.
        thread_local TileBuffer horizBuffer, stripBuffer;
        cv::Mat &horiz = horizBuffer.get(cv::Size(width, s1 - s0 + 1), CV_32FC3);
        for (int r = s0; r <= s1; ++r) {
            ctx.checkCancel();
            horizontalRow(src.ptr<T>(r), norm, ax, width, horiz.ptr<float>(r - s0));
        }

        cv::Mat &strip = stripBuffer.get(cv::Size(width, e1 - e0), CV_32FC3);
        const int n = width * 3;
        for (int i = e0; i < e1; ++i) {
            ctx.checkCancel();
            float *out = strip.ptr<float>(i - e0);
            std::fill(out, out + n, 0.0f);
            for (int k = 0; k < ay.taps; ++k) {
                const float w = ay.weight[size_t(i + top) * ay.taps + k];
                if (w == 0.0f)
                    continue;
                const float *in = horiz.ptr<float>(ay.index[size_t(i + top) * ay.taps + k] - s0);
                for (int x = 0; x < n; ++x)
                    out[x] += w * in[x];
            }
        }

        applyDetail(strip, recipe, &ctx);
        // The destination is often freshly allocated: the first write to a
        // row of a wide output faults its pages in, which takes long on a
        // loaded machine, so the cancel flag is looked at on every row here too.
        for (int y = y0; y < y1; ++y) {
            ctx.checkCancel();
            const cv::Mat core = strip(cv::Rect(left, y - e0, outSize.width, 1));
            cv::Mat row = dst.rowRange(y, y + 1);
            if (accumulate != 0.0) {
                cv::scaleAdd(core, accumulate, row, row);
                continue;
            }
            core.convertTo(row, CV_MAKETYPE(outDepth, 3), outScale);
            if (outDepth == CV_32F)
                clamp01(row);
        }
    });
}

// The parameters of an upscale model (another model gets the recipe of the
// category's stand-in).
ModelParams upscaleParams(const QString &model, const QVariantMap &params)
{
    return filterParams(pixfacts::Category::Enhance, model, params);
}

} // namespace

EnhanceRecipe enhanceRecipe(const QString &model, const QVariantMap &params)
{
    const ModelParams p = upscaleParams(model, params);
    const double p2 = p.number("param2");
    EnhanceRecipe r;
    if (model == QLatin1String("Standard")) {
        r.lobes = 2;
        r.usmAmount = 0.6 + p2;
    } else if (model == QLatin1String("High Fidelity")) {
        r.lobes = 3;
        r.usmAmount = 0.25 + p2;
    } else if (model == QLatin1String("High Fidelity V2")) {
        r.lobes = 4;
        r.usmAmount = 0.35 + p2;
        r.wideSigma = 2.5;
        r.wideAmount = 0.15;
        r.backProjection = 3;
    } else if (model == QLatin1String("Low Resolution")) {
        r.lobes = 3;
        r.usmSigma = 1.3;
        r.usmAmount = 0.8 + p2;
    } else if (model == QLatin1String("CGI")) {
        r.lobes = 2;
        r.usmAmount = 0.3 + p2;
    } else if (model == QLatin1String("StandardMax")) {
        // Opacity blends against the plain resample: scale the added detail.
        const double opacity = p.number("strength");
        r.lobes = 4;
        r.usmSigma = 1.2;
        r.usmAmount = 0.9 * opacity;
        r.wideSigma = 3.0;
        r.wideAmount = 0.3 * opacity;
        r.localContrast = 0.1 * opacity;
        r.backProjection = 10;
        r.backProjectionGain = opacity;
    } else if (model == QLatin1String("irwn")) {
        r.lobes = 3;
        r.usmSigma = 1.1;
        r.usmAmount = 0.7 + 0.5 * p2;
        r.localContrast = 0.2;
    } else { // "Standard V2" and anything unknown
        r.lobes = 3;
        r.usmAmount = 0.5 + p2;
    }
    return r;
}

namespace {

struct Prepass
{
    double noise = 0;
    double deblock = 0;
    bool flat = false;
    bool any() const { return noise > 0 || deblock > 0 || flat; }
};

Prepass prepassFor(const QString &model, const QVariantMap &params, const ImageStats &stats)
{
    const ModelParams read = upscaleParams(model, params);
    const double p1 = read.number("param1");
    const double p3 = read.number("param3");
    const bool fixesCompression = model == QLatin1String("Standard") || model == QLatin1String("High Fidelity")
        || model == QLatin1String("Standard V2") || model == QLatin1String("High Fidelity V2")
        || model == QLatin1String("Low Resolution");
    Prepass p;
    p.noise = p1 >= 0.02 ? (3 + 10 * p1) / 255.0 : 0.0;
    if (model == QLatin1String("irwn") || model == QLatin1String("StandardMax"))
        p.noise = std::max(p.noise, 1.5 * stats.noiseSigma);
    p.deblock = fixesCompression && p3 >= 0.02 ? p3 : 0.0;
    if (model == QLatin1String("Low Resolution"))
        p.deblock = std::max(p.deblock, 0.3);
    p.flat = model == QLatin1String("CGI");
    return p;
}

} // namespace

bool enhancePrepassNeeded(const QString &model, const QVariantMap &params, const ImageStats &stats)
{
    return prepassFor(model, params, stats).any();
}

bool enhancePrepass(const cv::Mat &src, cv::Mat &dst, const QString &model, const QVariantMap &params,
                    const ImageStats &stats, const ProcessContext &ctx)
{
    const Prepass pp = prepassFor(model, params, stats);
    if (!pp.any())
        return false;
    const double noise = pp.noise, deblock = pp.deblock;
    const bool flat = pp.flat;

    dst.create(src.size(), CV_32FC3);
    forEachTile(src.size(), 512, ctx, [&](const cv::Rect &core) {
        const cv::Rect ext = expanded(core, 24, src.size());
        cv::Mat in = src(ext), out = in.clone();
        cv::Mat ch[3];
        cv::split(out, ch);
        // Each pass over a large tile takes a while: look at the cancel
        // flag between them.
        if (noise > 0) {
            const double eps = (1.6 * noise) * (1.6 * noise);
            for (auto &c : ch) {
                ctx.checkCancel();
                guidedSmooth(c, c, 2, eps, &ctx);
            }
        }
        if (deblock > 0) {
            // Smooth across the 8x8 block grid of the source, weighted by the strength.
            cv::Mat w(in.size(), CV_32F);
            for (int r = 0; r < w.rows; ++r) {
                float *p = w.ptr<float>(r);
                const int gy = (ext.y + r) % 8;
                for (int c = 0; c < w.cols; ++c) {
                    const int gx = (ext.x + c) % 8;
                    const bool edge = gx == 0 || gx == 7 || gy == 0 || gy == 7;
                    p[c] = float(edge ? deblock : 0.35 * deblock);
                }
            }
            for (auto &c : ch) {
                ctx.checkCancel();
                cv::Mat smooth;
                guidedSmooth(c, smooth, 3, 0.02 * 0.02, &ctx);
                c = c + w.mul(smooth - c);
            }
        }
        if (flat) {
            for (auto &c : ch) {
                ctx.checkCancel();
                guidedSmooth(c, c, 2, 0.03 * 0.03, &ctx);
            }
        }
        cv::merge(ch, 3, out);
        clamp01(out);
        out(cv::Rect(core.x - ext.x, core.y - ext.y, core.width, core.height)).copyTo(dst(core));
    });
    return true;
}

namespace {

// Rows of the whole-image passes of the back-projection done between two
// looks at the cancel flag (a pass may write memory not touched before).
constexpr int kPassRows = 16;

} // namespace

void backProject(const cv::Mat &source, const cv::Rect &srcRect, cv::Mat &scaled, const EnhanceRecipe &recipe,
                 cv::Mat &scratch, const ProcessContext &ctx)
{
    EnhanceRecipe plain;
    plain.lobes = recipe.lobes;
    plain.usmAmount = 0;
    const ProcessContext quiet = ctx.withProgress({});
    // The downscale and then, in place, the error are made in the caller's
    // buffer: freeing one of this size on a cancel took tens of
    // milliseconds on a loaded machine.
    if (scratch.type() != CV_32FC3 || scratch.cols < srcRect.width || scratch.rows < srcRect.height)
        scratch.create(srcRect.size(), CV_32FC3);
    cv::Mat down = scratch(cv::Rect(cv::Point(0, 0), srcRect.size()));
    cv::Mat &err = down;
    // Every pass over the whole image goes in strips, so that a cancel
    // stops it between strips; the results are those of one pass.
    const cv::Mat target = source(srcRect);
    for (int i = 0; i < recipe.backProjection; ++i) {
        ctx.checkCancel();
        kernels::areaResize(scaled, down, srcRect.size(), quiet);
        forEachStrip(err.rows, kPassRows, quiet, [&](int y0, int y1) {
            cv::Mat rows = err.rowRange(y0, y1);
            cv::subtract(target.rowRange(y0, y1), down.rowRange(y0, y1), rows);
        });
        resampleStrips<float>(err, cv::Rect(0, 0, err.cols, err.rows), scaled.size(), plain, CV_32F, scaled, quiet, 1.0f,
                              recipe.backProjectionGain);
        ctx.progress(double(i + 1) / recipe.backProjection);
    }
    forEachStrip(scaled.rows, kPassRows, quiet, [&](int y0, int y1) {
        cv::Mat rows = scaled.rowRange(y0, y1);
        clamp01(rows);
    });
}

TileOp enhancePostOp(const EnhanceRecipe &recipe)
{
    TileOp op;
    op.margin = detailMargin(recipe);
    op.fn = [recipe](const cv::Mat &in, cv::Mat &out, cv::Point) {
        in.copyTo(out);
        applyDetail(out, recipe);
    };
    return op;
}

void resampleEnhance(const cv::Mat &src, const cv::Rect &srcRect, cv::Size outSize, const EnhanceRecipe &recipe,
                     int outDepth, cv::Mat &dst, const ProcessContext &ctx)
{
    CV_Assert(src.channels() == 3);
    dst.create(outSize, CV_MAKETYPE(outDepth, 3));
    switch (src.depth()) {
    case CV_8U:
        resampleStrips<uchar>(src, srcRect, outSize, recipe, outDepth, dst, ctx, 1.0f / 255.0f);
        break;
    case CV_16U:
        resampleStrips<ushort>(src, srcRect, outSize, recipe, outDepth, dst, ctx, 1.0f / 65535.0f);
        break;
    default:
        resampleStrips<float>(src, srcRect, outSize, recipe, outDepth, dst, ctx, 1.0f);
        break;
    }
}

} // namespace pixwork
