#include "Pipeline.h"

#include "CategoryEngine.h"
#include "PixelMemory.h"
#include "Kernels.h"
#include "Resample.h"
#include "Selection.h"
#include "CloudStore.h"
#include "ops/DustDetect.h"
#include "ops/Focus.h"
#include "ops/Repair.h"
#include "FileNames.h"
#include "ImageLibrary.h"
#include "StageTimeline.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <opencv2/imgproc.hpp>


#include "autopilot/ImageMeasurements.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#ifndef PIXWORK_ENGINE_CASCADE_DIR
#define PIXWORK_ENGINE_CASCADE_DIR "/usr/share/opencv4"
#endif

namespace pixwork {

namespace {

// The declared parameters of a size-changing filter (an upscale or a cloud render).
ModelParams sizeParams(const QString &category, const QString &model, const QVariantMap &params)
{
    const pixfacts::CategoryFacts *row = pixfacts::findCategory(category);
    return filterParams(row ? row->id : pixfacts::Category::Enhance, model, params);
}

ModelParams rawParams(const QString &model, const QVariantMap &params)
{
    return filterParams(pixfacts::Category::Raw, model, params);
}

// The keys of a RAW model's three strengths: "RAW Standard" has its own,
// every other model reads the native ones.
struct RawStrengths
{
    explicit RawStrengths(const QString &model)
        : standard(model == QLatin1String("RAW Standard")),
          param1(standard ? "param1_standard" : "param1_native"),
          param2(standard ? "param2_standard" : "param2_native"),
          param3(standard ? "param3_standard" : "param3_native")
    {
    }
    bool standard;
    const char *param1;
    const char *param2;
    const char *param3;
};

constexpr int kMargin = 48;

double normOf(int depth)
{
    return depth == CV_8U ? 1.0 / 255.0 : depth == CV_16U ? 1.0 / 65535.0 : 1.0;
}

// Converts a region of any supported image to 3-channel float.
void toFloatRgb(const cv::Mat &src, cv::Mat &dst)
{
    const double n = normOf(src.depth());
    if (src.channels() == 3) {
        src.convertTo(dst, CV_32F, n);
        return;
    }
    cv::Mat f;
    src.convertTo(f, CV_32F, n);
    if (f.channels() == 1)
        cv::cvtColor(f, dst, cv::COLOR_GRAY2RGB);
    else
        cv::cvtColor(f, dst, cv::COLOR_RGBA2RGB);
}

// Immerkaer's fast noise estimate on the luma of a full-resolution sample.
// With a context, the cancel flag is looked at between the passes.
double estimateNoise(const cv::Mat &rgbFloat, const ProcessContext *ctx = nullptr)
{
    if (rgbFloat.rows < 3 || rgbFloat.cols < 3)
        return 0.0;
    const auto look = [ctx] {
        if (ctx)
            ctx->checkCancel();
    };
    cv::Mat y, r;
    lumaOf(rgbFloat, y);
    look();
    const cv::Matx33f k(1, -2, 1, -2, 4, -2, 1, -2, 1);
    cv::filter2D(y, r, CV_32F, k);
    look();
    const double sum = cv::sum(cv::abs(r))[0];
    return sum * std::sqrt(CV_PI / 2.0) / (6.0 * (y.cols - 2) * (y.rows - 2));
}

QString imageKey(const PipelineRequest &request, const cv::Mat &source)
{
    return imageIdentity(request.imageUid, source);
}

// The selection weights of a tile: the whole-input mask sampled at the
// tile's pixels of a stage `k` times the input's size, 0..1.
void tileWeights(const cv::Mat &mask, double k, cv::Point origin, cv::Size size, cv::Mat &weights)
{
    thread_local cv::Mat sampled;
    if (k == 1.0) {
        const cv::Rect r(origin, size);
        if ((r & cv::Rect(0, 0, mask.cols, mask.rows)) == r) {
            mask(r).convertTo(weights, CV_32F, 1.0 / 255.0);
            return;
        }
    }
    const cv::Matx23d toMask(1.0 / k, 0, origin.x / k, 0, 1.0 / k, origin.y / k);
    cv::warpAffine(mask, sampled, toMask, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    sampled.convertTo(weights, CV_32F, 1.0 / 255.0);
}

// out = w * out + (1 - w) * in: exactly `in` where nothing is selected and
// exactly the filter's result where all is.
void blendSelected(const cv::Mat &in, cv::Mat &out, const cv::Mat &weights)
{
    for (int y = 0; y < out.rows; ++y) {
        const float *a = in.ptr<float>(y);
        float *b = out.ptr<float>(y);
        const float *w = weights.ptr<float>(y);
        for (int x = 0; x < out.cols; ++x) {
            const float m = w[x];
            if (m >= 1.0f)
                continue;
            for (int c = 0; c < 3; ++c)
                b[3 * x + c] = m <= 0.0f ? a[3 * x + c] : m * b[3 * x + c] + (1.0f - m) * a[3 * x + c];
        }
    }
}

// A tile operation limited to a selection: the same margin, the result
// blended with its input by the mask.
TileOp maskedOp(const TileOp &op, const cv::Mat &mask, double k)
{
    TileOp masked;
    masked.margin = op.margin;
    masked.fn = [op, mask, k](const cv::Mat &in, cv::Mat &out, cv::Point origin) {
        op.fn(in, out, origin);
        thread_local cv::Mat weights;
        tileWeights(mask, k, origin, in.size(), weights);
        blendSelected(in, out, weights);
    };
    if (op.fnU8) {
        masked.fnU8 = [op, mask, k](const cv::Mat &in8, cv::Mat &out, cv::Point origin) {
            op.fnU8(in8, out, origin);
            thread_local cv::Mat weights, in;
            in8.convertTo(in, CV_32F, 1.0 / 255.0);
            tileWeights(mask, k, origin, in8.size(), weights);
            blendSelected(in, out, weights);
        };
    }
    return masked;
}

} // namespace

// ---------------------------------------------------------------- helpers

cv::Mat thumbnailOf(const cv::Mat &pixels, int maxSide, const ProcessContext &ctx)
{
    if (pixels.empty())
        return {};
    const double k = std::min(1.0, double(maxSide) / std::max(pixels.cols, pixels.rows));
    cv::Mat small;
    // In strips of rows: the reduction of a large image reads all of it.
    if (k < 1.0)
        kernels::areaResize(pixels, small,
                            cv::Size(std::max(1, int(pixels.cols * k + 0.5)), std::max(1, int(pixels.rows * k + 0.5))), ctx);
    else
        small = pixels;
    cv::Mat out;
    toFloatRgb(small, out);
    return out;
}


// ---------------------------------------------------------------- pipeline

BufferReleaser::BufferReleaser()
    : m_thread([this] {
          std::unique_lock lock(m_mutex);
          for (;;) {
              m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
              if (m_queue.empty())
                  return;
              cv::Mat buffer = std::move(m_queue.front());
              m_queue.pop_front();
              lock.unlock();
              buffer.release();
              lock.lock();
          }
      })
{
}

BufferReleaser::~BufferReleaser()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void BufferReleaser::release(cv::Mat &buffer)
{
    if (buffer.empty()) {
        buffer.release();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(buffer));
    }
    buffer = cv::Mat();
    m_cv.notify_one();
}

Pipeline::Pipeline() : m_budget(PixelMemory::requestBudget()), m_selections(std::make_shared<SelectionCache>()) {}

void Pipeline::setSelectionCache(std::shared_ptr<SelectionCache> cache)
{
    m_selections = cache ? std::move(cache) : std::make_shared<SelectionCache>();
}

cv::Mat Pipeline::selectionMask(const PipelineRequest &request, const QVariantMap &subjectSettings,
                                const ProcessContext &ctx)
{
    const SelectionSettings settings = SelectionSettings::from(subjectSettings);
    if (settings.wholeImage())
        return {};
    const cv::Mat &pixels = request.image.pixels();
    const QString key = imageKey(request, pixels);
    const std::shared_ptr<std::atomic_bool> cancel = ctx.cancelFlag();
    const StageTimeline::Scope stage("mask (engine)", request.filepath);
    const SelectionCache::Selection selection = m_selections->selection(
        key, key + QLatin1Char('#') + QString::number(request.inpaintCount), pixels, settings, cancel.get());
    ctx.checkCancel();
    if (selection.mask.empty())
        throw Cancelled();
    return selection.mask;
}

void Pipeline::clearCaches()
{
    m_statsKey.clear();
    m_stats = {};
    m_facesKey.clear();
    m_faces.clear();
    m_rawKey.clear();
    m_raw.release();
    m_render = {};
    m_focused = {};
    m_sigmaKey.clear();
    m_repaired.clear();
    m_selections->clear();
    m_pool.clear();
    m_work.release();
    m_tmp.release();
}

QList<Pipeline::Filter> Pipeline::enabledFilters(const QVariantMap &params, const QStringList &order) const
{
    QList<Filter> filters;
    for (const QString &name : order) {
        const QVariantMap settings = params.value(name).toMap();
        if (settings.isEmpty()) {
            qWarning() << "[ENGINE] Filter in order has no settings:" << name;
            continue;
        }
        if (!paramBool(settings, QStringLiteral("enabled"), true))
            continue;
        filters.append({name, settings.value(QStringLiteral("category")).toString(),
                        settings.value(QStringLiteral("model")).toString(),
                        settings.value(QStringLiteral("params")).toMap(),
                        settings.value(QStringLiteral("subjectSettings")).toMap()});
    }
    return filters;
}

double Pipeline::outputScale(const QVariantMap &params, const QStringList &order)
{
    for (const QString &name : order) {
        const QVariantMap s = params.value(name).toMap();
        if (s.isEmpty() || !paramBool(s, QStringLiteral("enabled"), true))
            continue;
        const QString category = s.value(QStringLiteral("category")).toString();
        const QString model = s.value(QStringLiteral("model")).toString();
        if (pixfacts::changesSize(category, model)) {
            const QVariantMap p = s.value(QStringLiteral("params")).toMap();
            return sizeParams(category, model, p).number("scale");
        }
    }
    return 1.0;
}

namespace {

// What the first size-changing filter asks for: the scale and the output
// sides of the region, still in floating point so that a wild scale cannot
// wrap around in an int.
struct OutputPlan
{
    bool resized = false;
    double scale = 1.0;
    double width = 0;
    double height = 0;
};

OutputPlan planOutput(const QVariantMap &params, const QStringList &order, const QRect &roi, const QSize &image)
{
    OutputPlan plan {false, 1.0, double(roi.width()), double(roi.height())};
    for (const QString &name : order) {
        const QVariantMap s = params.value(name).toMap();
        if (s.isEmpty() || !paramBool(s, QStringLiteral("enabled"), true))
            continue;
        const QString category = s.value(QStringLiteral("category")).toString();
        const QString model = s.value(QStringLiteral("model")).toString();
        if (!pixfacts::changesSize(category, model))
            continue;
        const QVariantMap p = s.value(QStringLiteral("params")).toMap();
        const ModelParams declared = sizeParams(category, model, p);
        const QString mode = declared.text("mode");
        const double pw = declared.number("width"), ph = declared.number("height");
        double scale = declared.number("scale");
        // A request for the whole crop whose stored size agrees with the
        // scale gets exactly the stored pixel size.
        const bool agrees = pw > 0 && ph > 0 && std::abs(pw - roi.width() * scale) <= 1.0
            && std::abs(ph - roi.height() * scale) <= 1.0;
        // Sized by width or height: that side of the whole image sets the
        // scale, whatever the other keys hold, so a region of it is scaled
        // like the whole.
        const bool byWidth = mode == QLatin1String("width") && pw > 0 && image.width() > 0;
        const bool byHeight = mode == QLatin1String("height") && ph > 0 && image.height() > 0;
        if (!agrees && (byWidth || byHeight))
            scale = std::max(pixfacts::enhanceScaleMin, byWidth ? pw / image.width() : ph / image.height());
        plan.resized = true;
        plan.scale = scale;
        plan.width = agrees ? std::round(pw) : std::round(roi.width() * scale);
        plan.height = agrees ? std::round(ph) : std::round(roi.height() * scale);
        break;
    }
    return plan;
}

// The output size of a plan, or Refused when it breaks the size limits.
cv::Size checkedSize(const OutputPlan &plan, const QRect &roi)
{
    if (!plan.resized)
        return {roi.width(), roi.height()};
    const double w = plan.width, h = plan.height;
    if (!(w <= Pipeline::kOutputSideMax && h <= Pipeline::kOutputSideMax)) {
        throw Refused(QStringLiteral("The output of %1 x %2 pixels is larger than the largest output of %3 pixels a side")
                          .arg(w, 0, 'f', 0)
                          .arg(h, 0, 'f', 0)
                          .arg(Pipeline::kOutputSideMax)
                          .toStdString());
    }
    if (!(w >= 1 && h >= 1)) {
        throw Refused(QStringLiteral("The output of %1 x %2 pixels has a side shorter than one pixel")
                          .arg(w, 0, 'f', 0)
                          .arg(h, 0, 'f', 0)
                          .toStdString());
    }
    return {int(w), int(h)};
}

} // namespace

cv::Size Pipeline::outputSize(const QVariantMap &params, const QStringList &order, const QRect &roi, QSize image)
{
    if (image.isEmpty())
        image = QSize(roi.x() + roi.width(), roi.y() + roi.height());
    return checkedSize(planOutput(params, order, roi, image), roi);
}

const ImageStats &Pipeline::statsFor(const PipelineRequest &request, const cv::Mat &source, const ProcessContext &ctx)
{
    const QString key = imageKey(request, source);
    if (key != m_statsKey) {
        const StageTimeline::Scope stage("stats", request.filepath);
        // The small copy reads the whole image: it looks at the cancel flag
        // between rows, and a cancel leaves the cached statistics as they were.
        const ProcessContext quiet = ctx.withProgress({});
        ImageStats stats = computeStats(thumbnailOf(source, 1024, quiet), source.size(), &quiet);
        // Noise from a full-resolution sample in the middle of the image.
        const cv::Rect mid = cv::Rect(source.cols / 2 - 512, source.rows / 2 - 512, 1024, 1024)
            & cv::Rect(0, 0, source.cols, source.rows);
        // Converted in strips: the first touch of a new buffer is slow on a
        // loaded machine, and each strip is a place to stop.
        cv::Mat sample(mid.size(), CV_32FC3);
        for (int y = 0; y < mid.height; y += 64) {
            quiet.checkCancel();
            const int rows = std::min(64, mid.height - y);
            cv::Mat part = sample.rowRange(y, y + rows);
            toFloatRgb(source(mid).rowRange(y, y + rows), part);
        }
        stats.noiseSigma = estimateNoise(sample, &quiet);
        m_stats = stats;
        m_statsKey = key;
    }
    return m_stats;
}

const QList<DetectedFace> &Pipeline::facesFor(const PipelineRequest &request, const cv::Mat &source)
{
    const QString key = imageKey(request, source);
    // The analysis numbers the faces it proposes; recover the same faces
    // under the same ids, as the analysis found them in these pixels (even
    // after an earlier request looked for them), or looked for the same way.
    std::vector<autopilot::Face> found;
    const bool told = autopilot::recallFaces(source, request.image.isRawLinear(), &found);
    if (told || key != m_facesKey) {
        if (!told) {
            const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(source, request.image.isRawLinear());
            const autopilot::Saliency saliency = autopilot::detectSaliency(image);
            found = autopilot::detectFaces(image, saliency);
        }
        m_faces.clear();
        for (size_t i = 0; i < found.size(); ++i)
            m_faces.append({QString::number(i), cv::Rect(found[i].box)});
        m_facesKey = key;
    }
    return m_faces;
}

cv::Mat Pipeline::rawSource(const PipelineRequest &request, const Filter &raw, const ProcessContext &ctx)
{
    const RawStrengths keys(raw.model);
    const ModelParams declared = rawParams(raw.model, raw.params);
    const double p1 = declared.number(keys.param1);
    const double p2 = declared.number(keys.param2);
    const double p3 = declared.number(keys.param3);
    const QString key = request.filepath + QLatin1Char('|') + raw.model + QLatin1Char('|') + QString::number(p1)
        + QLatin1Char('|') + QString::number(p2) + QLatin1Char('|') + QString::number(p3);
    if (key == m_rawKey && !m_raw.empty())
        return m_raw;

    const cv::Size expected(request.image.width(), request.image.height());
    if (qint64(expected.width) * expected.height * 6 * 3 > m_budget)
        throw Refused("Out of memory");

    QString libraryError;
    ImageLibrary *library = ImageLibrary::get(&libraryError);
    if (!library) {
        qWarning() << "[ENGINE] RAW conversion failed:" << libraryError;
        return {};
    }
    RawDevelopSettings settings;
    settings.threshold = float(keys.standard ? 100 + 900 * p1 : 50 + 450 * p1);
    settings.fbddNoiseReduction = p1 < 0.34 ? 0 : p1 < 0.67 ? 1 : 2;
    settings.medianPasses = p3 <= 0.01 ? 0 : 1 + int(p3 * 2.0 + 0.5);
    const RawDevelopResult developed = library->developRaw(
        request.filepath, settings, [&ctx] { return ctx.cancelled(); },
        [&ctx](double done) { ctx.progress(std::min(0.9, 0.9 * done)); });
    ctx.checkCancel();
    if (!developed.error.isEmpty()) {
        qWarning() << "[ENGINE] RAW conversion failed:" << developed.error << request.filepath;
        return {};
    }
    const cv::Mat &decoded = developed.image;
    cv::Mat result;
    const double aspect = double(decoded.cols) / decoded.rows, wanted = double(expected.width) / expected.height;
    if (std::abs(aspect - wanted) > 0.02 * wanted) {
        // Another orientation or crop than the reader's: the region the window
        // asks for would not match. Denoise the reader's pixels instead.
        qWarning() << "[ENGINE] RAW conversion" << decoded.cols << decoded.rows << "does not match the input"
                   << expected.width << expected.height;
        return {};
    }
    if (decoded.size() != expected) {
        qInfo() << "[ENGINE] RAW conversion size" << decoded.cols << decoded.rows << "resized to the input"
                << expected.width << expected.height;
        cv::resize(decoded, result, expected, 0, 0, cv::INTER_AREA);
    } else {
        result = decoded;
    }

    // Minor deblur and large grain on the converted image.
    if (p2 > 0.02 || p3 > 0.02) {
        cv::Mat f;
        result.convertTo(f, CV_32F, 1.0 / 65535.0);
        cv::Mat out;
        {
            out.create(f.size(), CV_32FC3);
            forEachTile(f.size(), 512, ctx, [&](const cv::Rect &core) {
                const cv::Rect ext = expanded(core, 24, f.size());
                cv::Mat t = f(ext).clone();
                if (p3 > 0.02) {
                    cv::Mat ycc;
                    cv::cvtColor(t, ycc, cv::COLOR_RGB2YCrCb);
                    cv::Mat ch[3];
                    cv::split(ycc, ch);
                    for (int c = 1; c < 3; ++c) {
                        cv::Mat half, smooth;
                        cv::resize(ch[c], half, cv::Size((ch[c].cols + 1) / 2, (ch[c].rows + 1) / 2), 0, 0, cv::INTER_AREA);
                        guidedSmooth(half, smooth, 3, std::pow(0.02 + 0.06 * p3, 2));
                        cv::resize(smooth, ch[c], ch[c].size(), 0, 0, cv::INTER_LINEAR);
                    }
                    cv::merge(ch, 3, ycc);
                    cv::cvtColor(ycc, t, cv::COLOR_YCrCb2RGB);
                }
                if (p2 > 0.02)
                    unsharpLuma(t, 1.0, 1.5 * p2);
                clamp01(t);
                t(cv::Rect(core.x - ext.x, core.y - ext.y, core.width, core.height)).copyTo(out(core));
            });
        }
        out.convertTo(result, CV_16U, 65535.0);
    }
    m_raw = result;
    m_rawKey = key;
    return m_raw;
}

cv::Mat Pipeline::outputBuffer(cv::Size size, int type)
{
    const int depth = CV_MAT_DEPTH(type), cn = CV_MAT_CN(type);
    const size_t count = size_t(size.width) * size_t(size.height) * size_t(cn);
    // A pool buffer is one row of samples; a matrix row holds at most INT_MAX.
    if (count > size_t(std::numeric_limits<int>::max()))
        return cv::Mat(size, type);
    auto isFree = [](const cv::Mat &m) { return m.u && CV_XADD(&m.u->refcount, 0) == 1; };
    if (!m_poolOutputs) {
        // A batch's results go to files, and the batch allocator keeps freed
        // buffers for the next request of their size: a pool beside it would
        // only hold more idle buffers of that size.
        m_pool.erase(std::remove_if(m_pool.begin(), m_pool.end(), isFree), m_pool.end());
        return cv::Mat(size, type);
    }
    for (const cv::Mat &b : m_pool)
        if (b.depth() == depth && isFree(b) && b.total() >= count)
            return b.colRange(0, int(count)).reshape(cn, size.height);
    // Nothing reusable: drop free buffers beyond two, then allocate.
    constexpr size_t kPoolBuffers = 3;
    m_pool.erase(std::remove_if(m_pool.begin(), m_pool.end(),
                                [&](const cv::Mat &m) { return isFree(m) && (m_pool.size() >= kPoolBuffers || m.depth() != depth); }),
                 m_pool.end());
    if (m_pool.size() >= kPoolBuffers)
        return cv::Mat(size, type);
    m_pool.emplace_back(1, int(count), CV_MAKETYPE(depth, 1));
    return m_pool.back().colRange(0, int(count)).reshape(cn, size.height);
}

namespace {

struct ChainStep
{
    TileOp op;
    QString status;
    QString step;
};

// Runs a chain of tile operations over `region` of `src` (whose (0,0) lies at
// `origin` in whole-image pixels) and writes the result into dst (region
// size, 3 channels, any depth). Tiles carry the summed margin, so nothing but
// the output is ever held at full size.
void runChain(const cv::Mat &src, cv::Point origin, const cv::Rect &region, const std::vector<ChainStep> &steps,
              bool linearIn, bool linearOut, cv::Mat &dst, const ProcessContext &ctx, const StepFn &onStep,
              const cv::Mat &alpha = cv::Mat())
{
    int margin = 2;
    for (const auto &s : steps)
        margin += s.op.margin;
    const double outScale = dst.depth() == CV_8U ? 255.0 : dst.depth() == CV_16U ? 65535.0 : 1.0;
    const int n = int(steps.size());
    std::mutex stepMutex;
    int reported = -1;
    auto report = [&](int k) {
        std::lock_guard lock(stepMutex);
        while (reported < k && reported + 1 < n) {
            ++reported;
            onStep(steps[reported].status, steps[reported].step);
        }
    };
    report(0);
    // Tile progress maps onto the steps of the chain in turn.
    const ProcessContext chainCtx = ctx.withProgress([&](double p) {
        const double x = p * n;
        const int k = std::min(n - 1, int(x));
        report(k);
        ctx.progress(k == n - 1 ? std::min(1.0, x - k) : x - k);
    });
    forEachTile(region.size(), 256, chainCtx, [&](const cv::Rect &tile) {
        const cv::Rect core(tile.x + region.x, tile.y + region.y, tile.width, tile.height);
        cv::Rect ext = expanded(core, margin, src.size());
        // Even origin in whole-image pixels keeps half-resolution grids aligned.
        if ((ext.x + origin.x) & 1) {
            --ext.x;
            ++ext.width;
        }
        if ((ext.y + origin.y) & 1) {
            --ext.y;
            ++ext.height;
        }
        ext &= cv::Rect(0, 0, src.cols, src.rows);
        // Tile buffers live as long as the thread: every tile has (nearly)
        // the same size, so they are allocated and faulted in once.
        thread_local TileBuffer storeA, storeB;
        TileBuffer *spare = &storeB;
        cv::Mat in;
        const bool fromU8 = !steps.empty() && steps.front().op.fnU8 && src.type() == CV_8UC3 && !linearIn;
        if (!fromU8) {
            in = storeA.get(ext.size(), CV_32FC3);
            toFloatRgb(src(ext), in);
            if (linearIn)
                cv::pow(cv::max(in, 0.0), 1.0 / 2.2, in);
        }
        // A step's result is exact `margin` inside the part it was given, and
        // up to the edges of the source itself: the next step gets only that
        // part (even insets keep half-resolution grids aligned).
        cv::Rect part = ext;
        TileBuffer *inStore = &storeA;
        for (size_t k = 0; k < steps.size(); ++k) {
            ctx.checkCancel();
            cv::Mat &out = spare->get(part.size(), CV_32FC3);
            if (k == 0 && fromU8)
                steps[k].op.fnU8(src(ext), out, origin + part.tl());
            else
                steps[k].op.fn(in, out, origin + part.tl());
            // Integer results saturate on conversion, which is the same clamp.
            if (k + 1 < steps.size() || linearOut || dst.depth() == CV_32F)
                clamp01(out);
            const int m = steps[k].op.margin & ~1;
            const int left = part.x > 0 ? m : 0, top = part.y > 0 ? m : 0;
            const int right = part.x + part.width < src.cols ? m : 0, bottom = part.y + part.height < src.rows ? m : 0;
            const cv::Rect next(part.x + left, part.y + top, part.width - left - right, part.height - top - bottom);
            in = out(cv::Rect(next.x - part.x, next.y - part.y, next.width, next.height));
            part = next;
            std::swap(inStore, spare);
        }
        cv::Mat c = in(cv::Rect(core.x - part.x, core.y - part.y, core.width, core.height));
        if (linearOut)
            cv::pow(c, 2.2, c);
        cv::Mat target = dst(tile);
        if (dst.channels() == 3) {
            c.convertTo(target, dst.type(), outScale);
            return;
        }
        // Grey, or colour with the alpha of `alpha` (region sized), written
        // tile by tile: no whole-image colour copy to convert afterwards.
        thread_local TileBuffer rgbBuffer;
        cv::Mat &rgb = rgbBuffer.get(tile.size(), CV_MAKETYPE(dst.depth(), 3));
        c.convertTo(rgb, rgb.type(), outScale);
        if (dst.channels() == 1) {
            cv::cvtColor(rgb, target, cv::COLOR_RGB2GRAY);
        } else {
            const cv::Mat sources[2] = {rgb, alpha(tile)};
            const int fromTo[] = {0, 0, 1, 1, 2, 2, 6, 3};
            cv::mixChannels(sources, 2, &target, 1, fromTo, 4);
        }
    });
}

} // namespace

namespace {

// Settings of every filter up to and including `last`, without the keys that
// only steer the user interface or the cloud.
QString renderKey(const QString &imageKey, const QVariantMap &params, const QStringList &order, const QString &last)
{
    static const QStringList ignored {"enabled", "locked", "hasRendered", "lastRenderOption", "flattened", "process_id"};
    QVariantList parts;
    for (const QString &name : order) {
        QVariantMap s = params.value(name).toMap();
        if (s.isEmpty() || !paramBool(s, QStringLiteral("enabled"), true))
            continue;
        QVariantMap p = s.value(QStringLiteral("params")).toMap();
        for (const QString &k : ignored) {
            p.remove(k);
            s.remove(k);
        }
        s.insert(QStringLiteral("params"), p);
        // The selection only of the filters that apply one, and only where
        // it is not the whole image.
        const SelectionSettings selection = SelectionSettings::from(s.value(QStringLiteral("subjectSettings")).toMap());
        const pixfacts::CategoryFacts *facts = pixfacts::findCategory(s.value(QStringLiteral("category")).toString());
        s.remove(QStringLiteral("subjectSettings"));
        if (facts && appliesSelection(facts->id) && !selection.wholeImage())
            s.insert(QStringLiteral("selection"), selection.key());
        parts.append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("settings"), s}});
        if (name == last)
            break;
    }
    return imageKey + QLatin1Char('|')
        + QString::fromUtf8(QJsonDocument::fromVariant(parts).toJson(QJsonDocument::Compact));
}

} // namespace

// The state of one request on its way through the pipeline: the region, the
// enabled filters, where the image being worked on lives, and the tile
// operations waiting to run as one chain.
struct Pipeline::Run
{
    enum class Stage { Source, Work, Scaled };

    Run(Pipeline &pipeline, const PipelineRequest &request, const ProcessContext &ctx, const StepFn &onStep);
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    int filterCount() const { return int(filters.size()); }
    void estimateMemory() const;
    void prepareSource();
    void runFilter(int i);
    void finalPixels();
    void releaseBuffers();
    PipelineResult result() const;

private:
    void upscale(int i, const CategoryEngine &row);
    void recoverFaceAreas(const Filter &f);
    void passThrough(const Filter &f, const CategoryEngine *row);
    void cloudPassThrough(const Filter &f);
    void cloud(int i);
    cv::Mat renderLocally(const Filter &f, const QString &category, const QString &model);
    void refocus(const Filter &f, const CategoryEngine &row);
    void repair(const Filter &f, const CategoryEngine &row);
    std::vector<RepairPass> repairPasses(const Filter &f, const cv::Mat &image);
    QString upstreamKey(const Filter &f) const;

    const cv::Mat &stageMat() const
    {
        return stage == Stage::Source ? source : stage == Stage::Work ? p.m_work : p.m_scaled;
    }
    cv::Point stageOrigin() const
    {
        return stage == Stage::Source ? cv::Point(0, 0) : stage == Stage::Work ? ext.tl() : scaledOrigin;
    }
    static QString stepName(const Filter &f) { return f.name + QLatin1Char('-') + f.category; }
    void materialize();

    Pipeline &p;
    const PipelineRequest &request;
    const ProcessContext &ctx;
    const StepFn &onStep;
    const cv::Mat &pixels;
    cv::Rect roi;
    cv::Rect ext;
    cv::Rect core;
    QList<Filter> filters;
    cv::Size outSize;
    double scale = 1.0;
    int outDepth = CV_8U;
    int outChannels = 3;
    int outType = CV_8UC3;
    int scaleIndex = -1;

    cv::Mat source;
    const Filter *rawFilter = nullptr;
    bool rawLinear = false;
    bool rawFallback = false;
    bool linearOut = false;

    // Whole-image statistics cost a pass over the image: only filters that
    // read them ask for them.
    const ImageStats *statsCache = nullptr;
    std::function<const ImageStats &()> stats;
    // The statistics at the scale of the current stage.
    std::function<const ImageStats &()> stageStats;
    ImageStats scaledStats;

    // Where the image being worked on currently lives.
    Stage stage = Stage::Source;
    double k = 1.0;
    cv::Point scaledOrigin;
    std::vector<ChainStep> pending;
    cv::Mat output;
};

Pipeline::Run::Run(Pipeline &pipeline, const PipelineRequest &request, const ProcessContext &ctx, const StepFn &onStep)
    : p(pipeline), request(request), ctx(ctx), onStep(onStep), pixels(request.image.pixels())
{
    if (pixels.empty())
        throw Refused("No input image");
    if (pixels.depth() != CV_8U && pixels.depth() != CV_16U && pixels.depth() != CV_32F)
        throw Refused("Unsupported pixel format");
    if (pixels.channels() != 1 && pixels.channels() != 3 && pixels.channels() != 4)
        throw Refused("Unsupported pixel format");
    const cv::Rect imageRect(0, 0, pixels.cols, pixels.rows);
    roi = cv::Rect(request.roi.x(), request.roi.y(), request.roi.width(), request.roi.height()) & imageRect;
    if (roi.width <= 0 || roi.height <= 0)
        throw Refused("Invalid processing region");

    filters = p.enabledFilters(request.params, request.filterOrder);
    const QRect region(roi.x, roi.y, roi.width, roi.height);
    const OutputPlan plan = planOutput(request.params, request.filterOrder, region, QSize(pixels.cols, pixels.rows));
    outSize = checkedSize(plan, region);
    scale = plan.scale;
    outDepth = pixels.depth();
    outChannels = pixels.channels();
    outType = CV_MAKETYPE(outDepth, 3);
    for (int i = 0; i < filters.size(); ++i) {
        if (scaleIndex < 0 && pixfacts::changesSize(filters[i].category, filters[i].model))
            scaleIndex = i;
    }
    ext = expanded(roi, kMargin, imageRect.size());
    core = cv::Rect(roi.x - ext.x, roi.y - ext.y, roi.width, roi.height);
    k = double(outSize.width) / roi.width;
    scaledOrigin = cv::Point(int(std::lround(roi.x * k)), int(std::lround(roi.y * k)));

    stats = [this]() -> const ImageStats & {
        if (!statsCache)
            statsCache = &p.statsFor(this->request, source, this->ctx);
        return *statsCache;
    };
    stageStats = [this]() -> const ImageStats & {
        if (stage != Stage::Scaled)
            return stats();
        scaledStats = stats();
        scaledStats.fullSize = cv::Size(int(scaledStats.fullSize.width * k), int(scaledStats.fullSize.height * k));
        return scaledStats;
    };
}

// Estimate before allocating anything large.
void Pipeline::Run::estimateMemory() const
{
    // Pixel counts in 64 bits: a side of 46341 pixels squared is beyond an int.
    const auto pixels = [](cv::Size s) { return qint64(s.width) * s.height; };
    const qint64 threads = std::max(1, cv::getNumThreads());
    qint64 need = threads * (qint64(48) << 20);
    need += pixels(outSize) * outChannels * CV_ELEM_SIZE1(outDepth);
    if (scaleIndex >= 0)
        need += pixels(ext.size()) * 12 * 2;
    if (scaleIndex >= 0 && scaleIndex + 1 < filters.size())
        need += pixels(outSize) * 12 * 2;
    else if (scaleIndex >= 0 && enhanceRecipe(filters[scaleIndex].model, filters[scaleIndex].params).backProjection > 0)
        need += pixels(outSize) * 12 + pixels(roi.size()) * 12 * 2;
    // Each repair keeps a whole repaired image: a copy of the input, or the
    // filters before it in 16 bits (float for a float input).
    const qint64 repairedBytes = std::max<qint64>(qint64(this->pixels.elemSize()),
                                                  3 * (outDepth == CV_32F ? 4 : 2));
    for (const Filter &f : filters) {
        const CategoryEngine *row = findEngineRow(f.category);
        if (row && row->handling == Handling::Repair)
            need += pixels(this->pixels.size()) * repairedBytes;
        // Refocusing holds the working copy three more times in float (its
        // input, the result and the selection's reference).
        if (row && row->handling == Handling::Focus)
            need += pixels(scaleIndex >= 0 ? outSize : ext.size()) * 12 * 3;
    }
    if (need > p.m_budget) {
        qWarning() << "[ENGINE] Request needs about" << (need >> 20) << "MB, more than the budget of"
                   << (p.m_budget >> 20) << "MB";
        throw Refused("Out of memory");
    }
}

// Source pixels: the input, or the RAW conversion when a RAW filter asks for it.
void Pipeline::Run::prepareSource()
{
    source = pixels;
    rawLinear = request.image.isRawLinear();
    for (const Filter &f : filters) {
        const CategoryEngine *row = findEngineRow(f.category);
        if (!row || row->handling != Handling::RawSource)
            continue;
        rawFilter = &f;
        onStep(pixfacts::statusWord(f.category), stepName(f));
        if (request.canOpenRaw && QFileInfo::exists(request.filepath)) {
            const cv::Mat raw = p.rawSource(request, f, ctx);
            if (!raw.empty()) {
                source = raw;
                rawLinear = false;
            } else {
                rawFallback = true;
            }
        } else {
            qInfo() << "[ENGINE] RAW denoise skipped: the input is not a RAW file";
        }
        ctx.progress(1.0);
        break;
    }
    ctx.checkCancel();
    linearOut = rawLinear;   // the result keeps the input's encoding

    if (rawFallback) {
        // The conversion failed: the same strength as an ordinary denoise.
        const Filter &f = *rawFilter;
        const RawStrengths keys(f.model);
        const bool standard = keys.standard;
        const ModelParams declared = rawParams(f.model, f.params);
        const QVariantMap strength {
            {QStringLiteral("param1"), declared.unclamped(keys.param1)},
            {QStringLiteral("param2"), declared.unclamped(keys.param2)},
        };
        const QString model = standard ? QStringLiteral("Severe Noise") : QStringLiteral("Low Light Zidi");
        const QVariantMap params = standard
            ? strength
            : QVariantMap {{QStringLiteral("param1_normalv2"), strength.value(QStringLiteral("param1"))},
                           {QStringLiteral("param2_normalv2"), strength.value(QStringLiteral("param2"))}};
        pending.push_back({denoiseOp({model, params, stats, ctx}), pixfacts::statusWord(f.category), stepName(f)});
    }
}

// Brings the image into a float buffer, running the pending operations on the way.
void Pipeline::Run::materialize()
{
    if (stage == Stage::Source) {
        p.m_work.create(ext.size(), CV_32FC3);
        runChain(source, cv::Point(0, 0), ext, pending, rawLinear, false, p.m_work, ctx, onStep);
        stage = Stage::Work;
    } else if (!pending.empty()) {
        cv::Mat &cur = stage == Stage::Work ? p.m_work : p.m_scaled;
        p.m_tmp.create(cur.size(), CV_32FC3);
        runChain(cur, stageOrigin(), cv::Rect(0, 0, cur.cols, cur.rows), pending, false, false, p.m_tmp, ctx, onStep);
        std::swap(cur, p.m_tmp);
    }
    pending.clear();
}

void Pipeline::Run::runFilter(int i)
{
    const Filter &f = filters[i];
    ctx.checkCancel();
    const CategoryEngine *row = findEngineRow(f.category);
    if (row && row->handling == Handling::RawSource)
        return;   // made the source already
    if (row && row->handling == Handling::Cloud
        && (i == scaleIndex || !pixfacts::changesSize(f.category, f.model))) {
        cloud(i);
        ctx.progress(1.0);
        return;
    }
    if (i == scaleIndex) {
        upscale(i, *row);
        ctx.progress(1.0);
        return;
    }
    if (pixfacts::changesSize(f.category, f.model)) {
        qInfo() << "[ENGINE] Only the first upscale filter sets the size; skipping" << f.name;
        return;
    }
    switch (row ? row->handling : Handling::PassThrough) {
    case Handling::Tiles: {
        TileOp op = row->op({f.model, f.params, stageStats, ctx});
        if (appliesSelection(row->category)) {
            const cv::Mat mask = p.selectionMask(request, f.subject, ctx);
            if (!mask.empty())
                op = maskedOp(op, mask, stage == Stage::Scaled ? k : 1.0);
        }
        pending.push_back({op, pixfacts::facts(row->category).status, stepName(f)});
        break;
    }
    case Handling::FaceAreas:
        recoverFaceAreas(f);
        break;
    case Handling::Cloud:
        cloudPassThrough(f);
        break;
    case Handling::Focus:
        refocus(f, *row);
        break;
    case Handling::Repair:
        repair(f, *row);
        break;
    case Handling::RawSource:
    case Handling::Upscale:
    case Handling::PassThrough:
        passThrough(f, row);
        break;
    }
    ctx.progress(1.0);
}

// The first size-changing filter: resamples to the output size, straight
// from the input when nothing else runs, and keeps long renders for later
// requests.
void Pipeline::Run::upscale(int i, const CategoryEngine &row)
{
    Q_UNUSED(row)
    const Filter &f = filters[i];
    const QString model = f.model;
    const bool last = i + 1 == filters.size();
    const bool longRender = model == QLatin1String("StandardMax") || model == QLatin1String("irwn");
    const QString computing = model == QLatin1String("StandardMax") ? QStringLiteral("Enhance")
                                                                     : pixfacts::statusWord(f.category);
    // A generative preview names its upscale "Enhance", whatever the filter is called.
    const auto named = [this](const QString &step) {
        return request.preview ? QStringLiteral("Enhance-") + step.section(QLatin1Char('-'), -1) : step;
    };
    const QString computingStep = named(model == QLatin1String("StandardMax") ? f.name + QStringLiteral("-stdmax")
        : model == QLatin1String("irwn")
        ? QStringLiteral("Brisa-Enhance")
        : f.name + QLatin1Char('-') + pixfacts::categoryName(pixfacts::Category::Enhance));
    QString cacheKey;
    const cv::Point cacheOrigin(int(std::lround(roi.x * scale)), int(std::lround(roi.y * scale)));
    if (longRender) {
        cacheKey = renderKey(imageKey(request, source), request.params, request.filterOrder, f.name);
        const Render &render = p.m_render;
        const cv::Rect want(cacheOrigin - render.origin, outSize);
        if (render.key == cacheKey && render.scale == scale
            && (want & cv::Rect(0, 0, render.image.cols, render.image.rows)) == want) {
            qInfo() << "[ENGINE] Using the cached render of" << f.name;
            ++p.m_renderCounts.reused;
            pending.clear();
            onStep(computing, computingStep);
            if (last) {
                output = p.outputBuffer(outSize, outType);
                render.image(want).convertTo(output, outType, outDepth == CV_8U ? 1.0 / 257.0
                                                              : outDepth == CV_16U ? 1.0 : 1.0 / 65535.0);
            } else {
                render.image(want).convertTo(p.m_scaled, CV_32FC3, 1.0 / 65535.0);
                stage = Stage::Scaled;
            }
            return;
        }
    }
    const EnhanceRecipe recipe = enhanceRecipe(model, f.params);
    const bool direct = !longRender && recipe.backProjection == 0 && stage == Stage::Source && pending.empty()
        && last && !rawLinear && source.channels() == 3 && !enhancePrepassNeeded(model, f.params, stats());
    if (!direct)
        materialize();
    if (model == QLatin1String("StandardMax"))
        onStep(QStringLiteral("Initializing"), named(f.name + QStringLiteral("-stdmax")));
    else if (model == QLatin1String("irwn"))
        onStep(QStringLiteral("Initializing"), named(f.name + QStringLiteral("-Brisa")));
    onStep(computing, computingStep);
    if (recipe.backProjection > 0) {
        // Upscale, pull the result back onto the source, then add detail.
        if (enhancePrepass(p.m_work, p.m_tmp, model, f.params, stats(), ctx))
            std::swap(p.m_work, p.m_tmp);
        EnhanceRecipe plain = recipe;
        plain.usmAmount = plain.wideAmount = plain.localContrast = 0;
        resampleEnhance(p.m_work, core, outSize, plain, CV_32F, p.m_scaled, ctx);
        backProject(p.m_work, core, p.m_scaled, recipe, p.m_tmp, ctx);
        stage = Stage::Scaled;
        pending.push_back({enhancePostOp(recipe), computing, computingStep});
        if (longRender) {
            materialize();
            p.keepRender(cacheKey, cacheOrigin, scale, request.exporting);
        }
        return;
    }
    if (direct) {
        output = p.outputBuffer(outSize, outType);
        resampleEnhance(source, roi, outSize, recipe, outDepth, output, ctx);
        return;
    }
    if (enhancePrepass(p.m_work, p.m_tmp, model, f.params, stats(), ctx))
        std::swap(p.m_work, p.m_tmp);
    if (last && !longRender) {
        output = p.outputBuffer(outSize, outType);
        resampleEnhance(p.m_work, core, outSize, recipe, outDepth, output, ctx);
    } else {
        resampleEnhance(p.m_work, core, outSize, recipe, CV_32F, p.m_scaled, ctx);
        stage = Stage::Scaled;
        if (longRender)
            p.keepRender(cacheKey, cacheOrigin, scale, request.exporting);
    }
}

void Pipeline::Run::recoverFaceAreas(const Filter &f)
{
    const QString status = pixfacts::statusWord(f.category);
    if (stage == Stage::Source) {
        // Faces are small: render the image up to here on each face's
        // area only, recover it there and paste the result into the
        // chain's tiles, instead of holding the whole image in float.
        const QList<DetectedFace> chosen = chosenFaces(f.params, p.facesFor(request, source));
        const ProcessContext quiet = ctx.withProgress({});
        const StepFn noSteps = [](const QString &, const QString &) {};
        auto crops = std::make_shared<std::vector<std::pair<cv::Rect, cv::Mat>>>();
        for (const DetectedFace &face : chosen) {
            const cv::Rect area = faceArea(f.params, face.box) & ext;
            if (area.area() <= 0)
                continue;
            cv::Mat before(area.size(), CV_32FC3), after;
            runChain(source, cv::Point(0, 0), area, pending, rawLinear, false, before, quiet, noSteps);
            recoverFaces(before, after, f.params, {face}, area.tl(), quiet);
            crops->emplace_back(area, after);
        }
        TileOp paste;
        paste.fn = [crops](const cv::Mat &in, cv::Mat &out, cv::Point origin) {
            in.copyTo(out);
            const cv::Rect tile(origin, in.size());
            for (const auto &[area, pixels] : *crops) {
                const cv::Rect r = area & tile;
                if (r.area() > 0)
                    pixels(cv::Rect(r.tl() - area.tl(), r.size())).copyTo(out(cv::Rect(r.tl() - origin, r.size())));
            }
        };
        pending.push_back({paste, status, stepName(f)});
        return;
    }
    materialize();
    onStep(status, stepName(f));
    QList<DetectedFace> faces = p.facesFor(request, source);
    if (stage == Stage::Scaled)
        for (auto &face : faces)
            face.box = cv::Rect(int(face.box.x * k), int(face.box.y * k), int(face.box.width * k),
                                int(face.box.height * k));
    cv::Mat &cur = stage == Stage::Work ? p.m_work : p.m_scaled;
    recoverFaces(cur, p.m_tmp, f.params, faces, stageOrigin(), ctx);
    std::swap(cur, p.m_tmp);
}

void Pipeline::Run::passThrough(const Filter &f, const CategoryEngine *row)
{
    if (row && row->initStep)
        onStep(QStringLiteral("Initializing"), f.name + QLatin1Char('-') + QLatin1String(row->initStep));
    onStep(pixfacts::statusWord(f.category), stepName(f));
    if (row && row->unavailable)
        qInfo() << "[ENGINE]" << row->unavailable;
    else
        qInfo() << "[ENGINE]" << f.category << "is not available yet; image passed through for" << f.name;
}

namespace {

// The Remove passes "apply1", "apply2", ... in their order; a missing or
// empty one is skipped.
std::vector<std::pair<int, QVariantMap>> removePasses(const QVariantMap &params)
{
    static const QRegularExpression applyKey(QStringLiteral("^apply([0-9]+)$"));
    std::vector<std::pair<int, QVariantMap>> passes;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QRegularExpressionMatch m = applyKey.match(it.key());
        const QVariantMap pass = it.value().toMap();
        if (m.hasMatch() && !pass.isEmpty())
            passes.emplace_back(m.captured(1).toInt(), pass);
    }
    std::sort(passes.begin(), passes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return passes;
}

// Strokes turned into a repair mask, kept sharp with a margin of two pixels.
cv::Mat holeMask(cv::Mat mask)
{
    if (cv::countNonZero(mask) > 0)
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    return mask;
}

} // namespace

std::vector<RepairPass> Pipeline::Run::repairPasses(const Filter &f, const cv::Mat &image)
{
    const QString key = imageKey(request, pixels);
    const QString encoderKey = key + QLatin1Char('#') + QString::number(request.inpaintCount);
    const masks::StrokeSources sources {
        [&](double grain) { return p.m_selections->superpixels(key, pixels, grain); },
        [&]() { return p.m_selections->encoder(encoderKey, pixels); },
    };
    const auto strokeMask = [&](const QVariantList &strokes, cv::Mat base) {
        if (base.empty())
            base = cv::Mat::zeros(image.size(), CV_8U);
        masks::paintStrokes(base, masks::parseStrokes(strokes), sources);
        return base;
    };
    std::vector<RepairPass> passes;
    const pixfacts::Category category = pixfacts::findCategory(f.category)->id;
    if (category == pixfacts::Category::Inpaint) {
        for (const auto &[n, record] : removePasses(f.params)) {
            RepairPass pass;
            pass.mask = holeMask(strokeMask(record.value(QStringLiteral("strokes")).toList(), {}));
            pass.quality = repairQuality(record.value(QStringLiteral("steps"), 16.5).toDouble());
            pass.seed = uint64_t(record.value(QStringLiteral("seed"), n).toLongLong());
            passes.push_back(pass);
        }
        return passes;
    }
    const QVariantList strokes = f.subject.value(QStringLiteral("strokes")).toList();
    RepairPass pass;
    if (category == pixfacts::Category::DustRemoval) {
        const std::shared_ptr<std::atomic_bool> cancel = ctx.cancelFlag();
        cv::Mat found = detectDust(image, cancel.get());
        ctx.checkCancel();
        if (found.empty())
            found = cv::Mat::zeros(image.size(), CV_8U);
        // The user's strokes add to what was found; removing strokes take away.
        // What was found has its soft rim already: one more pixel of margin
        // is enough there, the strokes get the usual two.
        cv::Mat mask = strokeMask(strokes, found);
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_CROSS, {3, 3}));
        if (!strokes.isEmpty())
            mask |= holeMask(strokeMask(strokes, {}));
        pass.mask = mask;
    } else {
        pass.mask = holeMask(strokeMask(strokes, {}));
        pass.heal = true;
    }
    passes.push_back(pass);
    return passes;
}

// The settings of the filters before `f`, for the repair cache.
QString Pipeline::Run::upstreamKey(const Filter &f) const
{
    QVariantList parts;
    for (const Filter &g : filters) {
        if (g.name == f.name)
            break;
        parts.append(QVariantMap {{QStringLiteral("name"), g.name},
                                  {QStringLiteral("category"), g.category},
                                  {QStringLiteral("model"), g.model},
                                  {QStringLiteral("params"), g.params},
                                  {QStringLiteral("subject"), g.subject}});
    }
    return QString::fromUtf8(QJsonDocument::fromVariant(parts).toJson(QJsonDocument::Compact));
}

// Repairs read the whole image around each hole, whatever region is asked
// for: they fill the holes of the input (or of the image as the filters
// before them left it) once, and keep the result for later requests.
void Pipeline::Run::repair(const Filter &f, const CategoryEngine &row)
{
    if (row.initStep)
        onStep(QStringLiteral("Initializing"), f.name + QLatin1Char('-') + QLatin1String(row.initStep));
    onStep(pixfacts::statusWord(f.category), stepName(f));
    const bool dust = row.category == pixfacts::Category::DustRemoval;
    const bool nothing = row.category == pixfacts::Category::Inpaint
        ? removePasses(f.params).empty()
        : !dust && f.subject.value(QStringLiteral("strokes")).toList().isEmpty();
    if (nothing)
        return;
    if (stage == Stage::Source) {
        QVariantMap settings {{QStringLiteral("category"), f.category}, {QStringLiteral("params"), f.params}};
        if (row.category != pixfacts::Category::Inpaint)
            settings.insert(QStringLiteral("strokes"), f.subject.value(QStringLiteral("strokes")));
        QString key = imageKey(request, source) + QLatin1Char('|')
            + QString::fromUtf8(QJsonDocument::fromVariant(settings).toJson(QJsonDocument::Compact));
        // Filters before it that change pixels: their settings are part of
        // what was repaired.
        if (!pending.empty())
            key += QLatin1Char('|') + upstreamKey(f);
        cv::Mat done = p.repaired(key);
        if (done.empty()) {
            if (pending.empty()) {
                done = source.clone();
            } else {
                // The filters before it over the whole image, kept in 16 bits
                // (float for a float input).
                done.create(source.size(), source.depth() == CV_32F ? CV_32FC3 : CV_16UC3);
                runChain(source, cv::Point(0, 0), cv::Rect(0, 0, source.cols, source.rows), pending, rawLinear, false,
                         done, ctx, onStep);
            }
            for (const RepairPass &pass : repairPasses(f, done))
                fillHoles(done, pass, ctx);
            p.keepRepaired(key, done);
        } else {
            qInfo() << "[ENGINE] Using the repaired image of" << f.name;
            for (const ChainStep &step : pending)
                onStep(step.status, step.step);
        }
        if (!pending.empty()) {
            pending.clear();
            rawLinear = false;   // the chain's result is in the working encoding
        }
        source = done;
        return;
    }
    // After filters that changed the working copy: fill the holes within it.
    materialize();
    cv::Mat &cur = stage == Stage::Work ? p.m_work : p.m_scaled;
    for (RepairPass &pass : repairPasses(f, pixels)) {
        cv::Mat mask = pass.mask(ext);
        if (stage == Stage::Scaled)
            cv::resize(pass.mask, mask, cv::Size(int(std::lround(pixels.cols * k)), int(std::lround(pixels.rows * k))),
                       0, 0, cv::INTER_NEAREST);
        if (stage == Stage::Scaled)
            mask = mask(cv::Rect(scaledOrigin, cur.size()) & cv::Rect(0, 0, mask.cols, mask.rows)).clone();
        if (mask.size() != cur.size())
            continue;
        pass.mask = mask;
        fillHoles(cur, pass, ctx);
    }
}

cv::Mat Pipeline::repaired(const QString &key)
{
    for (size_t i = 0; i < m_repaired.size(); ++i) {
        if (m_repaired[i].key == key) {
            std::rotate(m_repaired.begin(), m_repaired.begin() + long(i), m_repaired.begin() + long(i) + 1);
            return m_repaired.front().image;
        }
    }
    return {};
}

void Pipeline::keepRepaired(const QString &key, const cv::Mat &image)
{
    m_repaired.insert(m_repaired.begin(), {key, image});
    // Two images: the one shown and the one before it (an undone pass).
    if (m_repaired.size() > 2)
        m_repaired.resize(2);
}

// A cloud render of an unknown model, or one after an upscale: reported as
// the category it stands for.
void Pipeline::Run::cloudPassThrough(const Filter &f)
{
    const pixfacts::CategoryFacts &as = pixfacts::facts(f.model == QLatin1String("DustScratch")
                                                            ? pixfacts::Category::DustRemoval
                                                            : pixfacts::Category::VozidUdizi);
    onStep(as.status, f.name + QLatin1Char('-') + as.name);
    qInfo() << "[ENGINE] The cloud model" << f.model << "cannot be rendered here; image passed through for" << f.name;
}

double Pipeline::blurSigmaFor(const PipelineRequest &request, const cv::Mat &source)
{
    const QString key = imageKey(request, source);
    if (key != m_sigmaKey) {
        const cv::Rect mid = cv::Rect(source.cols / 2 - 512, source.rows / 2 - 512, 1024, 1024)
            & cv::Rect(0, 0, source.cols, source.rows);
        cv::Mat sample;
        toFloatRgb(source(mid), sample);
        m_sigma = estimateBlurSigma(sample);
        m_sigmaKey = key;
        qInfo() << "[ENGINE] Estimated blur width" << m_sigma << "px";
    }
    return m_sigma;
}

// Vozid Udizi refocuses the whole working copy (region plus margin) at the
// scale it has reached, within the filter's selection; the result is kept,
// like a long upscale, for later requests of a part of it.
void Pipeline::Run::refocus(const Filter &f, const CategoryEngine &row)
{
    materialize();
    if (row.initStep)
        onStep(QStringLiteral("Initializing"), f.name + QLatin1Char('-') + QLatin1String(row.initStep));
    const FocusSettings settings = focusSettings(f.model, f.params);
    const double stageScale = stage == Stage::Scaled ? k : 1.0;
    const double sigma = p.blurSigmaFor(request, source) * stageScale;
    const cv::Mat mask = p.selectionMask(request, f.subject, ctx);
    cv::Mat &cur = stage == Stage::Work ? p.m_work : p.m_scaled;
    const cv::Point origin = stageOrigin();
    const QString key = renderKey(imageKey(request, source), request.params, request.filterOrder, f.name)
        + QLatin1Char('|') + QString::number(stageScale, 'g', 17);
    const Render &kept = p.m_focused;
    const cv::Rect want(origin - kept.origin, cur.size());
    onStep(pixfacts::statusWord(f.category), stepName(f));
    if (kept.key == key && (want & cv::Rect(0, 0, kept.image.cols, kept.image.rows)) == want) {
        qInfo() << "[ENGINE] Using the cached render of" << f.name;
        ++p.m_renderCounts.reused;
        kept.image(want).copyTo(cur);
        return;
    }
    // The copies and the blend of a whole picture are made in strips, with
    // looks at the cancel flag between them.
    const ProcessContext quiet = ctx.withProgress({});
    cv::Mat before;
    if (!mask.empty())
        copyInStrips(cur, before, quiet);
    pixwork::refocus(cur, p.m_tmp, origin, sigma, settings, ctx);
    if (!mask.empty()) {
        // Exactly the input where nothing is selected.
        cv::Mat weights;
        tileWeights(mask, stageScale, origin, cur.size(), weights);
        forEachStrip(cur.rows, 64, quiet, [&](int y0, int y1) {
            cv::Mat band = cur.rowRange(y0, y1);
            blendSelected(before.rowRange(y0, y1), band, weights.rowRange(y0, y1));
        });
    }
    if (!request.exporting && qint64(cur.total()) * 12 <= p.m_budget / 4) {
        // Into the kept render's own buffer where the size is the same; it
        // is no one's until the copy is whole.
        p.m_focused.key.clear();
        copyInStrips(cur, p.m_focused.image, quiet);
        p.m_focused.key = key;
        p.m_focused.origin = origin;
        p.m_focused.scale = stageScale;
        ++p.m_renderCounts.kept;
    }
}

namespace {

// What each cloud model renders on this computer, and the ending of its steps.
struct CloudModel
{
    const char *model;
    pixfacts::Category category;
    const char *localModel;
    const char *ending;
    bool named;   // the step starts with the filter's name
};

constexpr CloudModel kCloudModels[] = {
    {"StandardMax", pixfacts::Category::Enhance, "StandardMax", "stdmax-Cloud", true},
    {"Brisa", pixfacts::Category::Enhance, "irwn", "Brisa-Enhance-Cloud", false},
    {"DustScratch", pixfacts::Category::DustRemoval, "DustScratch", "Dust Removal-Cloud", true},
    {"SuperFocusV1", pixfacts::Category::VozidUdizi, "SuperFocusDec", "SuperFocusDec-Cloud", true},
    {"SuperFocusV2", pixfacts::Category::VozidUdizi, "SuperFocusV2", "Vozid Udizi-Cloud", true},
};

const CloudModel *findCloudModel(const QString &model)
{
    for (const CloudModel &m : kCloudModels)
        if (model == QLatin1String(m.model))
            return &m;
    return nullptr;
}

// The simulated transfer speed and the service's queue.
constexpr double kUploadBytesPerSecond = 30.0 * 1024 * 1024;
constexpr int kPendingMs = 1000;

// Waits `ms`, looking at the cancel flag every 20 ms; progress 0..1.
void simulatedWait(double ms, const ProcessContext &ctx)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        ctx.checkCancel();
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (elapsed >= ms)
            break;
        ctx.progress(elapsed / ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, int(ms - elapsed) + 1)));
    }
    ctx.progress(1.0);
}

} // namespace

bool cloudLocalModel(const QString &model, QString *category, QString *localModel)
{
    const CloudModel *m = findCloudModel(model);
    if (!m)
        return false;
    *category = pixfacts::categoryName(m->category);
    *localModel = QLatin1String(m->localModel);
    return true;
}

// The filters up to `f` over the whole image, `f` rendered as the local
// category and model: what the cloud computes.
cv::Mat Pipeline::Run::renderLocally(const Filter &f, const QString &category, const QString &model)
{
    PipelineRequest local = request;
    QVariantMap settings = request.params.value(f.name).toMap();
    settings.insert(QStringLiteral("category"), category);
    settings.insert(QStringLiteral("model"), model);
    local.params.insert(f.name, settings);
    local.filterOrder = request.filterOrder.mid(0, request.filterOrder.indexOf(f.name) + 1);
    local.roi = QRect(0, 0, pixels.cols, pixels.rows);
    local.preview = false;
    local.cloudRequestId = nullptr;
    const StepFn quiet = [](const QString &, const QString &) {};
    const PipelineResult rendered = p.run(local, ctx, quiet);
    cv::Mat stored;
    const cv::Mat &image = rendered.image.pixels();
    // The store's 16 bits: a result read back later is the same as this one.
    image.convertTo(stored, CV_MAKETYPE(CV_16U, image.channels()),
                    image.depth() == CV_8U ? 257.0 : image.depth() == CV_16U ? 1.0 : 65535.0);
    return stored;
}

// A cloud render, simulated on this computer behind the cloud's states:
// "Uploading" (the source file at 30 MB/s), a new request id, "Pending",
// "Processing" (the local render), "Downloading" (into the store). A filter
// whose "process_id" names a stored result only downloads it.
void Pipeline::Run::cloud(int i)
{
    const Filter &f = filters[i];
    const CloudModel *cm = findCloudModel(f.model);
    if (!cm || (scaleIndex >= 0 && scaleIndex < i)) {
        cloudPassThrough(f);
        return;
    }
    const QString step = (cm->named ? f.name + QLatin1Char('-') : QString()) + QLatin1String(cm->ending);
    const bool upscales = i == scaleIndex;
    const QString processId = f.params.value(QStringLiteral("process_id")).toString();
    const QString &folder = request.cloudFolder;
    // The size of the whole result.
    const cv::Size wholeSize = upscales ? outputSize(request.params, request.filterOrder,
                                                     QRect(0, 0, pixels.cols, pixels.rows), QSize(pixels.cols, pixels.rows))
                                        : pixels.size();
    cv::Mat result;
    if (!processId.isEmpty()) {
        const QString path = isCloudRequestId(processId) && !folder.isEmpty() ? cloudFilePath(folder, processId) : QString();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            onStep(QStringLiteral("Downloading"), step);
            result = readCloudResult(path);
            if (result.size() != wholeSize || result.channels() != pixels.channels()) {
                qWarning() << "[ENGINE] Cloud result" << processId << "does not fit the image; rendering it again";
                result.release();
            }
        } else if (p.m_cloudJobs.contains(processId)) {
            // Asked again while its render had not finished: it goes on under its id.
            onStep(QStringLiteral("Processing"), step);
            result = renderLocally(f, pixfacts::categoryName(cm->category), QLatin1String(cm->localModel));
            ctx.checkCancel();
            onStep(QStringLiteral("Downloading"), step);
            if (!folder.isEmpty() && writeCloudResult(path, result))
                trimCloudStore(folder, request.cloudStoreBytes, path);
            p.m_cloudJobs.remove(processId);
        } else {
            qWarning() << "[ENGINE] Cloud result" << processId << "is not stored; rendering it again";
        }
    }
    if (result.empty()) {
        onStep(QStringLiteral("Uploading"), step);
        const QFileInfo file(request.filepath);
        const qint64 bytes = file.isFile() ? file.size() : 0;
        simulatedWait(1000.0 * double(bytes) / kUploadBytesPerSecond, ctx);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        p.m_cloudJobs.insert(id);
        if (request.cloudRequestId)
            request.cloudRequestId(f.name, id);
        onStep(QStringLiteral("Pending"), step);
        simulatedWait(kPendingMs, ctx);
        onStep(QStringLiteral("Processing"), step);
        result = renderLocally(f, pixfacts::categoryName(cm->category), QLatin1String(cm->localModel));
        ctx.checkCancel();
        onStep(QStringLiteral("Downloading"), step);
        if (!folder.isEmpty()) {
            const QString path = cloudFilePath(folder, id);
            if (writeCloudResult(path, result))
                trimCloudStore(folder, request.cloudStoreBytes, path);
            else
                qWarning() << "[ENGINE] Could not store the cloud result" << id;
        }
        p.m_cloudJobs.remove(id);
    }
    ctx.checkCancel();
    pending.clear();
    if (upscales) {
        // The region's part of the whole upscaled result.
        const cv::Rect want(scaledOrigin, outSize);
        const cv::Rect have = want & cv::Rect(0, 0, result.cols, result.rows);
        cv::Mat part;
        toFloatRgb(result(have), part);
        if (part.size() != outSize)
            cv::resize(part, part, outSize, 0, 0, cv::INTER_LINEAR);
        if (linearOut)
            cv::pow(cv::max(part, 0.0), 1.0 / 2.2, part);
        p.m_scaled = part;
        stage = Stage::Scaled;
    } else {
        // The whole result becomes the source of the filters after it.
        cv::Mat px;
        result.convertTo(px, CV_MAKETYPE(pixels.depth(), result.channels()),
                         pixels.depth() == CV_8U ? 1.0 / 257.0 : pixels.depth() == CV_16U ? 1.0 : 1.0 / 65535.0);
        source = px;
        stage = Stage::Source;
        rawLinear = linearOut;
        statsCache = nullptr;
    }
    ctx.progress(1.0);
}

void Pipeline::Run::finalPixels()
{
    if (output.empty()) {
        if (stage == Stage::Source && pending.empty()) {
            // No filter changed anything: the input's own pixels.
            output = p.outputBuffer(roi.size(), source.type());
            source(roi).copyTo(output);
        } else {
            const cv::Rect region = stage == Stage::Source ? roi
                : stage == Stage::Work ? core : cv::Rect(0, 0, p.m_scaled.cols, p.m_scaled.rows);
            const bool lin = stage == Stage::Source && rawLinear;
            // At the input's scale the chain writes the input's channel layout itself.
            const bool layoutInChain = stage != Stage::Scaled && region.size() == roi.size()
                && (outChannels == 1 || (outChannels == 4 && pixels.channels() == 4));
            output = p.outputBuffer(region.size(), layoutInChain ? CV_MAKETYPE(outDepth, outChannels) : outType);
            runChain(stageMat(), stageOrigin(), region, pending, lin, linearOut, output, ctx, onStep,
                     layoutInChain && outChannels == 4 ? pixels(roi) : cv::Mat());
            pending.clear();
        }
    } else if (linearOut) {
        cv::Mat f;
        output.convertTo(f, CV_32F, normOf(outDepth));
        cv::pow(f, 2.2, f);
        f.convertTo(output, output.type(), 1.0 / normOf(outDepth));
    }
    ctx.checkCancel();

    // Channel layout of the input: grey stays grey, alpha is resampled.
    if (output.channels() == 3 && outChannels == 1) {
        cv::Mat grey;
        cv::cvtColor(output, grey, cv::COLOR_RGB2GRAY);
        output = grey;
    } else if (output.channels() == 3 && outChannels == 4) {
        std::vector<cv::Mat> planes;
        cv::split(output, planes);
        cv::Mat alpha;
        cv::extractChannel(pixels(roi), alpha, 3);
        if (alpha.size() != output.size())
            cv::resize(alpha, alpha, output.size(), 0, 0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
        planes.push_back(alpha);
        cv::Mat rgba;
        cv::merge(planes, rgba);
        output = rgba;
    }
}

// Upscaled working copies are large and rarely reused at the same size;
// after an export the working copies and the RAW conversion serve nothing.
void Pipeline::Run::releaseBuffers()
{
    if (request.exporting || p.m_scaled.total() * p.m_scaled.elemSize() > (size_t(256) << 20))
        p.m_releaser.release(p.m_scaled);
    if (request.exporting) {
        p.m_releaser.release(p.m_work);
        p.m_releaser.release(p.m_tmp);
        p.m_releaser.release(p.m_raw);
        p.m_rawKey.clear();
    }
}

PipelineResult Pipeline::Run::result() const
{
    PipelineResult result;
    ImageData image = request.image.withPixels(output).withRawLinear(linearOut);
    if (scaleIndex >= 0) {
        const Filter &f = filters[scaleIndex];
        const ModelParams declared = sizeParams(f.category, f.model, f.params);
        const int unit = int(declared.number("resolutionUnit"));
        const double res = declared.number("resolution");
        if ((unit == ImageData::Inches || unit == ImageData::Centimeters) && res > 0)
            image = image.withResolution(QPointF(res, res), ImageData::ResolutionUnit(unit));
    }
    result.image = image;
    result.scale = scale;
    return result;
}

void Pipeline::keepRender(const QString &key, cv::Point origin, double scale, bool exporting)
{
    if (exporting || qint64(m_scaled.total()) * 6 > m_budget / 4)
        return;
    m_render.key = key;
    m_render.origin = origin;
    m_render.scale = scale;
    m_scaled.convertTo(m_render.image, CV_16UC3, 65535.0);
    ++m_renderCounts.kept;
}

PipelineResult Pipeline::run(const PipelineRequest &request, const ProcessContext &ctx, const StepFn &onStep)
{
    m_poolOutputs = !(request.exporting && PixelMemory::isConfiguredForBatch());
    const StageTimeline::Scope whole("engine", request.filepath);
    Run run(*this, request, ctx, onStep);   // refuses a request it cannot serve
    run.estimateMemory();
    run.prepareSource();
    {
        const StageTimeline::Scope filters("filters", request.filepath);
        for (int i = 0; i < run.filterCount(); ++i)
            run.runFilter(i);
    }
    ctx.checkCancel();
    {
        const StageTimeline::Scope output("output", request.filepath);
        run.finalPixels();
    }
    run.releaseBuffers();
    return run.result();
}

} // namespace pixwork
