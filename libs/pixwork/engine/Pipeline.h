#pragma once

// One processing request from snapshot to result image: region plus margin,
// every enabled filter in order, the output scale, the output format.
// Runs on the engine's worker thread; keeps its working buffers and
// whole-image facts between requests.

#include "CategoryFacts.h"
#include "ImageData.h"
#include "Ops.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pixwork {

class SelectionCache;

struct PipelineRequest
{
    quint64 requestUid = 0;
    ImageData image;
    QString imageUid;
    QString filepath;
    bool canOpenRaw = false;
    QVariantMap params;
    QStringList filterOrder;
    QRect roi;
    // The result goes to a file (export, command line): no part of it will
    // be asked for again, so nothing of it is kept for later requests.
    bool exporting = false;
    // Applies of the Remove filter so far: the object brush's encoder of the
    // image is made again after each.
    int inpaintCount = 0;
    // A generative preview: its upscale reports its steps as "Enhance-...".
    bool preview = false;
    // The simulated cloud: the folder its results are stored in (none: not
    // stored), the folder's size bound, and who hears a new request's id.
    QString cloudFolder;
    qint64 cloudStoreBytes = qint64(4) << 30;
    std::function<void(const QString &filter, const QString &requestId)> cloudRequestId;
};

struct PipelineResult
{
    ImageData image;
    double scale = 1.0;
};

// A step the pipeline is entering: status word and the dash-joined step name
// (without the request prefix).
using StepFn = std::function<void(const QString &status, const QString &step)>;

// Gives large buffers back to the system on a thread of its own: unmapping
// a few hundred megabytes takes 50 ms and more on a loaded machine, time a
// result or a cancel would otherwise wait for. The buffers handed over are
// freed in order; the destructor frees those still waiting.
class BufferReleaser
{
public:
    BufferReleaser();
    ~BufferReleaser();
    BufferReleaser(const BufferReleaser &) = delete;
    BufferReleaser &operator=(const BufferReleaser &) = delete;

    // Takes `buffer`'s reference (it is empty at return); the memory goes
    // when the last other reference to it does.
    void release(cv::Mat &buffer);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<cv::Mat> m_queue;
    bool m_stop = false;
    std::thread m_thread;
};

class Pipeline
{
public:
    Pipeline();

    PipelineResult run(const PipelineRequest &request, const ProcessContext &ctx, const StepFn &onStep);

    // Bytes the engine may hold for one request.
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }
    qint64 memoryBudget() const { return m_budget; }

    // Drops cached statistics, faces and raw conversions, selections, and the working buffers.
    void clearCaches();

    // The selections of selection-aware filters come from here (shared with
    // the mask worker, so a mask made for the overlay serves the render).
    void setSelectionCache(std::shared_ptr<SelectionCache> cache);
    // The selection mask the filters with these subject settings apply, over
    // the whole input: CV_8U; empty for the whole image.
    cv::Mat selectionMask(const PipelineRequest &request, const QVariantMap &subjectSettings,
                          const ProcessContext &ctx);

    // The largest side of an upscaled output: the same limit the session
    // controller publishes to the window.
    static constexpr int kOutputSideMax = pixfacts::enhancePixelMax;

    // Stored output scale of the parameters (1 without an upscale filter).
    static double outputScale(const QVariantMap &params, const QStringList &order);
    // Output size of a region of an image of size `image` (without one, the
    // image ends at the region's far corner). "mode" names the quantity that
    // sets the size: "scale", or "width" or "height" over the image's side,
    // whatever the other keys hold; a whole-crop request whose stored size
    // agrees with the scale gets exactly that size. With a size-changing
    // filter, throws Refused when a side would be longer than kOutputSideMax
    // or shorter than one pixel: such an output is never squeezed into shape.
    static cv::Size outputSize(const QVariantMap &params, const QStringList &order, const QRect &roi,
                               QSize image = {});

    // Long renders kept for later requests, and requests served from one.
    struct RenderCacheCounts
    {
        quint64 kept = 0;
        quint64 reused = 0;
    };
    RenderCacheCounts renderCacheCounts() const { return m_renderCounts; }

private:
    struct Run;

    struct Filter
    {
        QString name;
        QString category;
        QString model;
        QVariantMap params;
        QVariantMap subject;
    };
    QList<Filter> enabledFilters(const QVariantMap &params, const QStringList &order) const;
    const ImageStats &statsFor(const PipelineRequest &request, const cv::Mat &source, const ProcessContext &ctx);
    const QList<DetectedFace> &facesFor(const PipelineRequest &request, const cv::Mat &source);
    // The RAW conversion of the request's file; empty when it failed.
    [[nodiscard]] cv::Mat rawSource(const PipelineRequest &request, const Filter &raw, const ProcessContext &ctx);

    // A result buffer of the size and type, reusing one whose last result
    // has been released: fresh pages are expensive to touch. Buffers of more
    // samples than one matrix row holds are allocated on their own.
    cv::Mat outputBuffer(cv::Size size, int type);
    // The blur width of the request's source (its middle at full size),
    // measured once per image.
    double blurSigmaFor(const PipelineRequest &request, const cv::Mat &source);

    // Keeps the upscaled working copy as the last long render, unless it goes
    // to a file or takes more than a quarter of the budget.
    void keepRender(const QString &key, cv::Point origin, double scale, bool exporting);

    qint64 m_budget;
    std::shared_ptr<SelectionCache> m_selections;
    cv::Mat m_work, m_tmp, m_scaled;
    BufferReleaser m_releaser;
    std::vector<cv::Mat> m_pool;
    // Results come from m_pool; not for a batch's exports (see outputBuffer).
    bool m_poolOutputs = true;

    QString m_statsKey;
    ImageStats m_stats;
    QString m_facesKey;
    QList<DetectedFace> m_faces;
    QString m_rawKey;
    cv::Mat m_raw;

    // The last long render (Dudiradi ZER, Brisa) at output scale, so that
    // later requests for a part of it, or with later filters changed, reuse it.
    struct Render
    {
        QString key;
        cv::Point origin;   // position of image(0,0) at output scale
        double scale = 0;
        cv::Mat image;      // CV_16UC3
    } m_render;
    RenderCacheCounts m_renderCounts;
    // The last Vozid Udizi render (float, at the scale it ran at).
    Render m_focused;
    QString m_sigmaKey;
    double m_sigma = 1.0;
    // Cloud requests given an id and not stored yet: a request that comes
    // back with such an id (the window stores it, then asks again) goes on
    // under it instead of asking for yet another.
    QSet<QString> m_cloudJobs;

    // Whole images with their holes filled, newest first, by the image they
    // were repaired from and the repair filter's settings: region and whole
    // renders, preview and export take the same pixels.
    struct Repaired
    {
        QString key;
        cv::Mat image;
    };
    std::vector<Repaired> m_repaired;
    cv::Mat repaired(const QString &key);
    void keepRepaired(const QString &key, const cv::Mat &image);
};

// The local category and model a cloud model renders as; false for a model
// the simulated cloud does not know.
bool cloudLocalModel(const QString &model, QString *category, QString *localModel);

// Small float RGB copy (longest side <= maxSide) of an image of any depth
// and 1, 3 or 4 channels.
cv::Mat thumbnailOf(const cv::Mat &pixels, int maxSide, const ProcessContext &ctx = {});

} // namespace pixwork
