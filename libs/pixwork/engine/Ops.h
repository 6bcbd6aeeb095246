#pragma once

// Building blocks of the processing engine: the per-request context (cancel
// flag and progress), tiled parallel execution, parameter reading and the
// classical operations behind each enhancement (one source file per
// category under ops/, the shared kernels in Kernels.cpp and Bilateral.cpp).
//
// Working images are CV_32FC3, RGB, gamma-encoded values in 0..1.

#include "ModelInfo.h"

#include <QString>
#include <QVariantMap>

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace pixwork {

// Thrown inside the engine's worker when a request is cancelled or
// superseded; never leaves the worker.
struct Cancelled : std::exception
{
    const char *what() const noexcept override { return "cancelled"; }
};

// Thrown for a request the engine refuses (bad input, memory budget).
struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class ProcessContext
{
public:
    using ProgressFn = std::function<void(double)>;
    using LookFn = std::function<void()>;

    ProcessContext(std::shared_ptr<std::atomic_bool> cancel = {}, ProgressFn progress = {})
        : m_cancel(std::move(cancel)), m_progress(std::move(progress)) {}

    bool cancelled() const
    {
        if (m_onLook)
            (*m_onLook)();
        return m_cancel && m_cancel->load(std::memory_order_relaxed);
    }
    std::shared_ptr<std::atomic_bool> cancelFlag() const { return m_cancel; }
    // The same cancel flag (and look hook) with another progress report.
    ProcessContext withProgress(ProgressFn progress) const
    {
        ProcessContext c(m_cancel, std::move(progress));
        c.m_onLook = m_onLook;
        return c;
    }
    // Called on every look at the cancel flag, just before it, on the thread
    // that looks (tests count the looks and raise the flag at a chosen one).
    void setLookHook(LookFn hook) { m_onLook = hook ? std::make_shared<const LookFn>(std::move(hook)) : nullptr; }
    void checkCancel() const
    {
        if (cancelled())
            throw Cancelled();
    }
    // Progress of the running step, 0..1; safe from any thread.
    void progress(double value) const
    {
        if (m_progress)
            m_progress(value);
    }

private:
    std::shared_ptr<std::atomic_bool> m_cancel;
    ProgressFn m_progress;
    std::shared_ptr<const LookFn> m_onLook;
};

// Counts the finished items of a parallel loop and reports done / total.
// The count and its report go together, one thread at a time, so the step's
// progress never falls back between two items: a fall means a new pass.
class ItemProgress
{
public:
    ItemProgress(const ProcessContext &ctx, int total) : m_ctx(ctx), m_total(std::max(1, total)) {}
    void finished()
    {
        std::lock_guard lock(m_mutex);
        m_ctx.progress(double(++m_done) / m_total);
    }

private:
    const ProcessContext &m_ctx;
    const int m_total;
    int m_done = 0;
    std::mutex m_mutex;
};

// Splits `size` into tiles of about `tile` pixels and runs fn(coreRect) for
// each on the worker pool. The cancel flag is checked before every tile and
// once more at the end (throwing Cancelled); progress counts finished tiles.
// fn may throw Cancelled itself: the tiles not yet started are skipped.
void forEachTile(cv::Size size, int tile, const ProcessContext &ctx,
                 const std::function<void(const cv::Rect &core)> &fn);

// Row strips of about `rows` rows, same contract as forEachTile.
void forEachStrip(int height, int rows, const ProcessContext &ctx,
                  const std::function<void(int y0, int y1)> &fn);

// dst = a copy of src, made in strips of rows on the worker pool with a look
// at the cancel flag before each (no progress): a large picture's copy
// writes memory not touched before, which is slow on a loaded machine.
void copyInStrips(const cv::Mat &src, cv::Mat &dst, const ProcessContext &ctx);

// A per-thread working matrix for tiles of varying size. Its memory only
// grows, so a thread faults its pages in once, not on every tile whose size
// differs from the last one's. get() returns a view of the size and type
// that stays valid until the next get() on the same buffer.
class TileBuffer
{
public:
    cv::Mat &get(cv::Size size, int type)
    {
        const size_t bytes = size_t(std::max(0, size.width)) * size_t(std::max(0, size.height)) * CV_ELEM_SIZE(type);
        if (m_store.empty() || m_store.total() < bytes)
            m_store.create(1, int(std::max<size_t>(bytes, 64)), CV_8U);
        m_view = cv::Mat(size, type, m_store.data);
        return m_view;
    }

private:
    cv::Mat m_store;
    cv::Mat m_view;
};

// `r` grown by `margin` on every side and clipped to `bounds`.
cv::Rect expanded(const cv::Rect &r, int margin, cv::Size bounds);

// A value of a map, or `fallback` where it is absent or not of the kind
// asked. Model parameters are read through ModelParams (ModelInfo.h), which
// takes the fallback and the range from the model's declaration.
double paramNumber(const QVariantMap &params, const QString &key, double fallback);
bool paramBool(const QVariantMap &params, const QString &key, bool fallback);
QString paramString(const QVariantMap &params, const QString &key, const QString &fallback);

// Rec. 601 luma of an RGB float image.
void lumaOf(const cv::Mat &rgb, cv::Mat &y);
// Adds (yNew - yOld) to every channel: changes lightness, keeps colour.
void addLumaDelta(cv::Mat &rgb, const cv::Mat &yOld, const cv::Mat &yNew);
// Clamps every value to 0..1 in place.
void clamp01(cv::Mat &m);
// dst = a + t * (b - a)
void blendInto(const cv::Mat &a, const cv::Mat &b, double t, cv::Mat &dst);

// Whole-image facts that region requests need to stay consistent with a
// full render (statistics come from a small copy of the whole input).
struct ImageStats
{
    cv::Mat thumb;            // CV_32FC3, longest side <= 1024
    cv::Size fullSize;
    double meanLuma = 0.5;
    double medianLuma = 0.5;
    cv::Vec3d grayWorldGains {1, 1, 1};   // neutralising gains, luma preserving
    cv::Vec3d balanceGains {1, 1, 1};     // gains that turn the estimated light grey, luma preserving
    double noiseSigma = 0.0;  // estimated noise of the luma, 0..1 units
    double motionAngle = 0.0; // dominant blur direction in radians
};
ImageStats computeStats(const cv::Mat &thumb, cv::Size fullSize, const ProcessContext *ctx = nullptr);

// A per-enhancement operation on one tile: `in` is a float RGB tile, `out`
// receives the result of the same size; `origin` is the position of in(0,0)
// in pixels of the whole image at the current scale. Results are exact at
// least `margin` pixels inside the tile.
struct TileOp
{
    int margin = 0;
    std::function<void(const cv::Mat &in, cv::Mat &out, cv::Point origin)> fn;
    // Optional entry for an 8-bit RGB tile straight from the input (same
    // result as fn on its float conversion), used when the operation comes
    // first in a chain: it saves the conversion and lets the operation work
    // on exact 8-bit differences.
    std::function<void(const cv::Mat &in8, cv::Mat &out, cv::Point origin)> fnU8;
};

// Applies an operation to a whole float image, tile by tile.
void applyOp(const cv::Mat &src, cv::Mat &dst, const TileOp &op, cv::Point origin, const ProcessContext &ctx);

// What every operation factory is given: the filter's model and parameters,
// the whole-image statistics at the scale the operation runs at (computed on
// first use, since they cost a pass over the image) and the request's
// context, which only serves to stop long iterations early. The operation
// may run after its factory returns, and must not outlive the context.
struct OpContext
{
    const QString &model;
    const QVariantMap &params;
    const std::function<const ImageStats &()> &stats;
    const ProcessContext &process;
};
using OpFactory = TileOp (*)(const OpContext &);

// The operation of each enhancement for its model and parameters.
TileOp denoiseOp(const OpContext &filter);
TileOp sharpenOp(const OpContext &filter);
TileOp exposureOp(const OpContext &filter);
TileOp balanceOp(const OpContext &filter);
TileOp textOp(const OpContext &filter);

// Faces: boxes in full-image pixels; ids are the analysis' face numbers ("0", "1", ...)
struct DetectedFace
{
    QString id;
    cv::Rect box;
};
// The faces the parameters pick ("faceOption" all, or the "selectedFaces").
QList<DetectedFace> chosenFaces(const QVariantMap &params, const QList<DetectedFace> &faces);
// The area recovery changes around a face box: with hair and neck as chosen.
cv::Rect faceArea(const QVariantMap &params, const cv::Rect &face);
void recoverFaces(const cv::Mat &src, cv::Mat &dst, const QVariantMap &params,
                  const QList<DetectedFace> &faces, cv::Point roiOffset, const ProcessContext &ctx);

// The vector (AVX2) kernels run where the processor has them; turning them
// off runs the portable ones (tests check both give the same pictures).
void setVectorKernelsEnabled(bool enabled);

// Shared kernels.
// cv::bilateralFilter(d = 5, BORDER_REFLECT) of an 8-bit RGB tile converted to
// float 0..1, with colour weights from the exact 8-bit differences; dst is
// CV_32FC3. sigmaColor is in 0..1 units.
void bilateral5U8(const cv::Mat &src8, cv::Mat &dst, double sigmaColor, double sigmaSpace);
// cv::bilateralFilter(src, dst, d, sigmaColor, sigmaSpace, BORDER_REFLECT) of a
// 1- or 3-channel float tile, the same weights in vector form.
void bilateralFloat(const cv::Mat &src, cv::Mat &dst, int d, double sigmaColor, double sigmaSpace);
void guidedSmooth(const cv::Mat &src, cv::Mat &dst, int radius, double eps, const ProcessContext *ctx = nullptr);
void unsharpLuma(cv::Mat &rgb, double sigma, double amount);
void richardsonLucyLuma(cv::Mat &rgb, const cv::Mat &psf, int iterations, double damping,
                        const ProcessContext *ctx = nullptr);

} // namespace pixwork
