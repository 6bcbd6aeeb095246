/*
 * Takes render, mask and analysis requests, hands the heavy work to background threads and brings
 * the answers back as queued calls that update properties and emit signals. A render goes from
 * submitRequest() to EngineWorker, whose thread runs the Pipeline and answers through
 * workerStep(), workerProgress() and one of workerFinished(), workerFailed() or workerCancelled().
 * The request uid ties both sides together: an answer whose uid is no longer registered is
 * dropped. Mask tasks and renders share one SelectionCache, so a selection made for the overlay or
 * ahead of time can serve a later render under the same key.
 */
#include "TEngineController.h"

#include "AnalysisPrefetch.h"
#include "ImageData.h"
#include "StageTimeline.h"
#include "TMaskController.h"
#include "engine/MaskWorker.h"
#include "engine/ModelInfo.h"
#include "engine/Pipeline.h"
#include "engine/Selection.h"
#include "masks/SelectionModels.h"
#include "masks/Strokes.h"
#include "PixelMemory.h"

#include <opencv2/imgproc.hpp>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "autopilot/AutoPilotAnalyzer.h"

namespace pixwork {

// A snapshot of one request, taken when it is submitted, so that the worker thread needs none of
// the controller's changing members while it renders.
struct EngineJob
{
    PipelineRequest request;
    // Shared by the job, the worker's m_running and the ProcessContext. Storing true from another
    // thread asks the run to stop.
    std::shared_ptr<std::atomic_bool> cancel;
    // Entries that describe the request. run() adds the image, the scale and an empty error to a
    // copy of it and sends that back as the result.
    QVariantMap resultBase;
    // Number of enabled filters, at least 1, as the total progress is divided by it.
    int stepCount = 1;
    bool preview = false;
};

// One thread that runs the newest region request; a region request submitted
// while another is waiting replaces it, and one submitted while another runs
// cancels it. Generative previews wait in a queue of their own, first in
// first out, run before a waiting region request and are never replaced or
// cancelled by one.
class EngineWorker
{
public:
    EngineWorker(TEngineController *owner, std::shared_ptr<SelectionCache> selections)
        : m_owner(owner), m_thread([this] { loop(); })
    {
        // The thread is already running here, but it finds no work until a job is submitted, and
        // that needs the finished object. So the cache is in place before the first render.
        std::lock_guard lock(m_mutex);
        m_pipeline.setSelectionCache(std::move(selections));
    }

    // Raises the cancel flags and m_stop under the mutex, then wakes the thread and waits for it.
    // loop() tests m_stop before it takes a job, so waiting jobs are neither run nor reported.
    ~EngineWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            if (m_running)
                m_running->store(true);
            if (m_pending)
                m_pending->cancel->store(true);
            m_previews.clear();
        }
        m_cv.notify_all();
        m_thread.join();
    }

    void submit(EngineJob job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (job.preview) {
                m_previews.push_back(std::move(job));
            } else {
                if (m_running && !m_runningPreview)
                    m_running->store(true);
                // A waiting job that is overwritten here sends no answer. None is needed:
                // submitRequest() has already made the new uid the active one, so the old uid
                // would be ignored.
                m_pending = std::move(job);
            }
        }
        m_cv.notify_all();
    }

    // Stops the running request and drops the waiting ones; all report cancelled.
    void cancelAll()
    {
        std::lock_guard lock(m_mutex);
        // The running job is not reported from here. It notices the flag at its next cancel check
        // and run() posts the report itself.
        if (m_running)
            m_running->store(true);
        TEngineController *owner = m_owner;
        for (const EngineJob &job : m_previews) {
            // The queued call captures the uid alone, because the job is gone by the time the call
            // runs.
            const quint64 uid = job.request.requestUid;
            post([owner, uid] { owner->workerCancelled(uid); });
        }
        m_previews.clear();
        if (m_pending) {
            const quint64 uid = m_pending->request.requestUid;
            m_pending.reset();
            post([owner, uid] { owner->workerCancelled(uid); });
        }
    }

    void clearCaches()
    {
        {
            std::lock_guard lock(m_mutex);
            // Only a flag: the pipeline may be in the middle of a render on the worker thread, so
            // loop() clears the caches there, between two jobs.
            m_clear = true;
        }
        m_cv.notify_all();
    }

    void setRequestDoneHook(std::function<void(quint64)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_requestDone = std::move(hook);
    }

    void setBudget(qint64 bytes)
    {
        std::lock_guard lock(m_mutex);
        m_budget = bytes;
    }
    qint64 budget()
    {
        std::lock_guard lock(m_mutex);
        // A new budget reaches the pipeline just before the next job. Until then the value that
        // was set is the one reported; without one the pipeline's own applies.
        return m_budget > 0 ? m_budget : m_pipeline.memoryBudget();
    }

private:
    template<typename F>
    void post(F &&f)
    {
        // Queued calls from one thread to one object run in the order they were posted, so the
        // progress of a job arrives before its end. Qt discards the calls still queued when the
        // owner is destroyed.
        QMetaObject::invokeMethod(m_owner, std::forward<F>(f), Qt::QueuedConnection);
    }

    void loop()
    {
        for (;;) {
            EngineJob job;
            {
                std::unique_lock lock(m_mutex);
                // A request to clear counts as work, so an idle worker frees its caches at once
                // instead of waiting for the next job.
                m_cv.wait(lock, [this] { return m_stop || m_pending || !m_previews.empty() || m_clear; });
                if (m_stop)
                    return;
                if (m_clear) {
                    m_pipeline.clearCaches();
                    m_clear = false;
                    // What the images left behind goes back to the system once
                    // the images handed away from the GUI thread are freed too.
                    lock.unlock();
                    // The mutex is free during this wait, so that submit() and cancelAll() do not
                    // block their caller. Jobs that arrive meanwhile are seen, because the queues
                    // are read after locking again.
                    PixelMemory::waitForReleases();
                    PixelMemory::trim();
                    PixelMemory::trim(); // buffers kept in this round as well
                    lock.lock();
                }
                if (!m_previews.empty()) {
                    job = std::move(m_previews.front());
                    m_previews.pop_front();
                } else if (m_pending) {
                    job = std::move(*m_pending);
                    m_pending.reset();
                } else {
                    // Woken only to clear. Going back to the wait also picks up an m_stop that was
                    // set while the mutex was free.
                    continue;
                }
                // Set under the same lock that took the job from its queue. A cancel therefore
                // finds the job either waiting or running, never in between.
                m_running = job.cancel;
                m_runningPreview = job.preview;
                if (m_budget > 0)
                    m_pipeline.setMemoryBudget(m_budget);
            }
            run(job);
            std::function<void(quint64)> done;
            {
                std::lock_guard lock(m_mutex);
                // From here on a cancel or a new region request has no running job to flag.
                m_running.reset();
                done = m_requestDone;
            }
            // Called without the mutex, so the hook may use the worker's methods without locking
            // itself out. It comes after the job's end was posted, for failed and cancelled runs
            // as well, but not for jobs dropped from a queue.
            if (done)
                done(job.request.requestUid);
        }
    }

    // Renders one job and turns each way it can end into one posted call. Without that call the
    // controller would keep the uid registered and go on showing that it is processing.
    void run(const EngineJob &job)
    {
        TEngineController *owner = m_owner;
        const quint64 uid = job.request.requestUid;
        int stepIndex = -1;
        QString lastFilter;
        // The negative start makes progressWorthReporting() let the first report through.
        double lastPosted = -1.0;
        QElapsedTimer sincePosted;
        std::mutex progressMutex;
        const double steps = std::max(1, job.stepCount);

        // The mutex guards the step index, the last value and the timer, which onStep changes too.
        // The total counts the filters done plus the share of the current one: with 4 steps, index
        // 1 and p = 0.5 it is (1 + 0.5) / 4 = 0.375. Before the first step the index is -1 and
        // counts as 0.
        auto onProgress = [&](double p) {
            std::lock_guard lock(progressMutex);
            if (!TEngineController::progressWorthReporting(p, lastPosted,
                                                            sincePosted.isValid() ? sincePosted.elapsed() : -1))
                return;
            lastPosted = p;
            sincePosted.start();
            const double total = std::min(1.0, (std::max(0, stepIndex) + p) / steps);
            post([owner, uid, p, total] { owner->workerProgress(uid, p, total); });
        };
        // A step's text up to the first dash names its filter, and only a change of that name
        // moves the index. So "a-load" followed by "a-run" counts as one step of the total. The
        // text passed on starts with the request, as in "p7-a-run" for uid 7, so equal steps of
        // two requests differ and setFinishedFilterText() signals both.
        auto onStep = [&](const QString &status, const QString &step) {
            std::lock_guard lock(progressMutex);
            const QString filter = step.section(QLatin1Char('-'), 0, 0);
            if (filter != lastFilter) {
                ++stepIndex;
                lastFilter = filter;
            }
            // workerStep() shows zero progress for the new step, so the next report is measured
            // from zero as well.
            lastPosted = 0.0;
            const QString finished = QStringLiteral("p%1-%2").arg(uid).arg(step);
            const double total = std::min(1.0, std::max(0, stepIndex) / steps);
            post([owner, uid, status, finished, total] { owner->workerStep(uid, status, finished, total); });
        };

        ProcessContext ctx(job.cancel, onProgress);
        // Copied because the job is const and the callback has to be added. The callback carries
        // the image's uid, by which workerRequestId() tells whether that image is still the input.
        PipelineRequest request = job.request;
        const QString imageUid = request.imageUid;
        request.cloudRequestId = [owner, uid, imageUid](const QString &filter, const QString &id) {
            QMetaObject::invokeMethod(
                owner, [owner, uid, imageUid, filter, id] { owner->workerRequestId(uid, imageUid, filter, id); },
                Qt::QueuedConnection);
        };
        try {
            // A job cancelled between leaving the queue and this point does no work. The second
            // check, after the pipeline, throws away a result that was finished too late.
            ctx.checkCancel();
            const PipelineResult result = m_pipeline.run(request, ctx, onStep);
            ctx.checkCancel();
            QVariantMap map = job.resultBase;
            map.insert(QStringLiteral("image"), result.image.toVariant());
            map.insert(QStringLiteral("scale"), result.scale);
            map.insert(QStringLiteral("error"), QString());
            post([owner, uid, map] { owner->workerFinished(uid, map); });
        } catch (const Cancelled &) {
            post([owner, uid] { owner->workerCancelled(uid); });
        } catch (const Refused &e) {
            // The message goes out as it is, without the "Processing failed" prefix. The true ends
            // up in m_errorRefusedImage and tells a refused image from a fault while processing.
            const QString message = QString::fromUtf8(e.what());
            post([owner, uid, message] { owner->workerFailed(uid, message, true); });
        } catch (const cv::Exception &e) {
            qCritical() << "[ENGINE] Processing failed:" << e.what();
            // An allocation the system refused is this image's size, not a fault of the engine.
            const bool noMemory = e.code == cv::Error::StsNoMem;
            const QString message = QStringLiteral("Processing failed: ") + QString::fromStdString(e.err);
            post([owner, uid, message, noMemory] { owner->workerFailed(uid, message, noMemory); });
        } catch (const std::bad_alloc &) {
            post([owner, uid] { owner->workerFailed(uid, QStringLiteral("Out of memory"), true); });
        } catch (const std::exception &e) {
            // This handler must stay last: cv::Exception and std::bad_alloc are std::exceptions
            // too, and if it stood above them they would lose their out-of-memory mark.
            qCritical() << "[ENGINE] Processing failed:" << e.what();
            const QString message = QStringLiteral("Processing failed: ") + QString::fromUtf8(e.what());
            post([owner, uid, message] { owner->workerFailed(uid, message); });
        }
    }

    TEngineController *m_owner;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // The one region request that may wait; a newer one takes its place.
    std::optional<EngineJob> m_pending;
    std::deque<EngineJob> m_previews;
    // Cancel flag of the job being run, empty while the worker is idle.
    std::shared_ptr<std::atomic_bool> m_running;
    bool m_runningPreview = false;
    bool m_stop = false;
    bool m_clear = false;
    // Zero means that no budget was set and the pipeline keeps its own.
    qint64 m_budget = 0;
    std::function<void(quint64)> m_requestDone;
    Pipeline m_pipeline;
    // Declared last so that it starts after the mutex, the queues and the pipeline are built, all
    // of which loop() uses from its first moment.
    std::thread m_thread;
};


} // namespace pixwork

using pixwork::EngineWorker;
using pixwork::MaskWorker;

// What a mask task sends back to maskFinished(). It travels by value in the queued call, so the
// two threads share no answer object.
struct TEngineController::MaskAnswer
{
    QString uid;
    // Number of the editSubjectMask() call. maskFinished() compares it with the image's latest
    // call to tell a current answer from an outdated one.
    quint64 call = 0;
    QString model;
    QString textureId;
    QVariant texture;
    // One texture for each stroke that has an id, stored under that id.
    QVariantMap strokeTextures;
    bool autoPilot = false;
    // Not made: the image was no longer the input (see MaskInput). The call
    // is kept to be asked again should the image be the input by now.
    bool dropped = false;
    QVariantMap image;
    QVariantMap subjectSettings;
};

// What the mask worker needs to know of the engine's state when a task
// starts: while exporting, nothing shows a mask for any image but the input,
// so a request for an earlier image is not made at all.
struct TEngineController::MaskInput
{
    // The controller writes and the mask worker reads. One lock over both values keeps a reader
    // from pairing a new uid with an old export state.
    std::mutex mutex;
    QString uid;
    bool exporting = false;

    void set(const QString &inputUid, bool isExporting)
    {
        std::lock_guard lock(mutex);
        uid = inputUid;
        exporting = isExporting;
    }
    bool superseded(const QString &imageUid)
    {
        std::lock_guard lock(mutex);
        // An empty uid means that there is no input, and then no image counts as left behind.
        // Outside an export the answer is always false.
        return exporting && !uid.isEmpty() && uid != imageUid;
    }
};

namespace {

// Overlay textures are at most this long on either side; the overlay scales them.
constexpr int kTextureSide = 2048;

// Shrinks a mask to fit the texture limit and never enlarges it: 6000 by 4000 gives k = 0.3413 and
// a texture of 2048 by 1365. The lower bound of one pixel matters for thin masks, as 10000 by 2
// would round to a height of 0. A mask that fits is cloned, so that the texture shares no pixels
// with the cached one.
QVariant textureOf(const cv::Mat &mask)
{
    if (mask.empty())
        return {};
    const double k = std::min(1.0, double(kTextureSide) / std::max(mask.cols, mask.rows));
    cv::Mat out;
    if (k < 1.0)
        cv::resize(mask, out, cv::Size(std::max(1, int(mask.cols * k + 0.5)), std::max(1, int(mask.rows * k + 0.5))),
                   0, 0, cv::INTER_AREA);
    else
        out = mask.clone();
    return ImageData(out).toVariant();
}

QString encoderKeyOf(const QString &imageKey, int inpaintCount)
{
    // The count is part of the key, as in "img#2", so an encoder made before the count changed is
    // not found again afterwards.
    return imageKey + QLatin1Char('#') + QString::number(inpaintCount);
}

} // namespace

TEngineController::TEngineController(QObject *parent)
    : QObject(parent)
    , m_modelParamInfo(pixwork::buildModelParamInfo())
    , m_selections(std::make_shared<pixwork::SelectionCache>())
    , m_worker(std::make_unique<EngineWorker>(this, m_selections))
    , m_maskWorker(std::make_unique<MaskWorker>())
    , m_maskInput(std::make_shared<MaskInput>())
    , m_hashPool(std::make_unique<QThreadPool>())
{
    // With a single thread the files are hashed one after another, in the order they were asked
    // for.
    m_hashPool->setMaxThreadCount(1);
    connect(this, &TEngineController::cancelProc, this, &TEngineController::onCancelProc);
    m_autopilot = new AutoPilotAnalyzer(this);
    m_autopilot->setModelParamInfo(m_modelParamInfo);
    // Queued, like the three connections below, so that receivers never run inside the call that
    // starts an analysis.
    connect(m_autopilot, &AutoPilotAnalyzer::problemsUpdated, this, &TEngineController::autoProblemsUpdated,
            Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::finished, this, &TEngineController::onAutoPilotFinished,
            Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::imageUnderstandingFinished, this,
            &TEngineController::imageUnderstandingFinished, Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::embeddingIntelligenceFinished, this,
            &TEngineController::embeddingIntelligenceFinished, Qt::QueuedConnection);
    // Queued, so that an object which connects right after construction still gets the signal.
    publishModelParamInfoLater();
}

// Background work is stopped or waited for before the members go, because the engine, mask and
// hash tasks call back through this object. The stop flag comes first, so that selections still in
// the pool's queue return at once instead of being made.
TEngineController::~TEngineController()
{
    m_selectionStop->store(true);
    if (m_selectionPool)
        m_selectionPool->waitForDone();
    delete m_autopilot;   // waits for running analyses
    m_autopilot = nullptr;
    m_maskWorker.reset();
    m_worker.reset();
    m_hashPool->waitForDone();
}

// ---------------------------------------------------------------- inputs

void TEngineController::setInputImage(const QVariantMap &image)
{
    m_inputImage = image;
    // The mask worker reads its own copy of the uid and the export state, so each setter that
    // changes one of them has to refresh it; setExporting() does the same for the other.
    m_maskInput->set(image.value(QStringLiteral("uid")).toString(), m_exporting);
    emit inputImageChanged();
    checkFreeSpace();
}

void TEngineController::setParams(const QVariantMap &params)
{
    m_params = params;
    emit paramsChanged();
}

void TEngineController::setModelDirectory(const QString &path)
{
    if (m_modelDirectory != path) {
        m_modelDirectory = path;
        emit modelDirectoryChanged();
    }
    // Sent even when the path is the same as before, unlike the signal above.
    publishModelParamInfoLater();
}

void TEngineController::setExporting(bool exporting)
{
    if (m_exporting == exporting)
        return;
    m_exporting = exporting;
    m_maskInput->set(m_inputImage.value(QStringLiteral("uid")).toString(), m_exporting);
    emit exportingChanged();
}

void TEngineController::setToken(const QString & value)
{
    // Here and in the setters below an unchanged value ends the call without a signal, so a
    // binding that writes the value back does not run in circles.
    if (m_token == value)
        return;
    m_token = value;
    emit tokenChanged();
}

void TEngineController::setAppVersion(const QString & value)
{
    if (m_appVersion == value)
        return;
    m_appVersion = value;
    emit appVersionChanged();
}

void TEngineController::setDeviceId(int value)
{
    if (m_deviceId == value)
        return;
    m_deviceId = value;
    emit deviceIdChanged();
}

void TEngineController::setExportIsDng(bool value)
{
    if (m_exportIsDng == value)
        return;
    m_exportIsDng = value;
    emit exportIsDngChanged();
}

void TEngineController::setOverlayColor(const QColor & value)
{
    if (m_overlayColor == value)
        return;
    m_overlayColor = value;
    emit overlayColorChanged();
}

void TEngineController::setIsCli(bool value)
{
    if (m_isCli == value)
        return;
    m_isCli = value;
    emit isCliChanged();
}

void TEngineController::setShowMinorSettings(bool value)
{
    if (m_showMinorSettings == value)
        return;
    m_showMinorSettings = value;
    emit showMinorSettingsChanged();
}

void TEngineController::setUseNeuralEngine(bool value)
{
    if (m_useNeuralEngine == value)
        return;
    m_useNeuralEngine = value;
    emit useNeuralEngineChanged();
}

void TEngineController::handPreferencesToAnalysis()
{
    // The pointer is null once the destructor has deleted the analyzer.
    if (m_autopilot)
        m_autopilot->setPreferences(m_preferences);
}

void TEngineController::publishModelParamInfoLater()
{
    QMetaObject::invokeMethod(this, [this] { emit modelParamInfoChanged(); }, Qt::QueuedConnection);
}

// Warns once for each volume and level when the cache volume runs low. With 3 GiB free the key
// ends in "|low" and later calls stay quiet; if the space then falls below 1 GiB the key ends in
// "|critical", which is new, and a second warning goes out. From 5 GiB on there is none.
void TEngineController::checkFreeSpace()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The folder must exist for its volume to be found, so it is created first. Where that fails,
    // the temporary folder's volume is measured instead.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    const QStorageInfo storage(dir);
    if (!storage.isValid())
        return;
    const qint64 available = storage.bytesAvailable();
    constexpr qint64 kGB = qint64(1) << 30;
    // A negative value means that the system could not tell, which is no reason to warn.
    if (available < 0 || available >= 5 * kGB)
        return;
    const bool critical = available < kGB;
    const QString volume = storage.displayName().isEmpty() ? storage.rootPath() : storage.displayName();
    const QString key = volume + (critical ? QStringLiteral("|critical") : QStringLiteral("|low"));
    if (m_warnedVolumes.contains(key))
        return;
    m_warnedVolumes.append(key);
    qWarning() << "[ENGINE] Low disk space on" << volume << available;
    QMetaObject::invokeMethod(this, [this, volume, critical] { emit lowSpaceWarning(volume, critical); },
                              Qt::QueuedConnection);
}

// ---------------------------------------------------------------- requests

void TEngineController::procRequest(const QRectF &roi, const QStringList &filterOrder)
{
    submitRequest(m_inputImage, m_params, roi, filterOrder, nullptr);
}

// Registers a new uid, checks the image and the region, and packs all the settings into a job.
// Without previewUid it is a region request and takes the place of the active one; with it, the
// uid joins m_previewUids and the active request stays. Registration comes before the checks, so
// that a refused request ends through workerFailed() like any other.
void TEngineController::submitRequest(const QVariantMap &input, const QVariantMap &params, const QRectF &roi,
                                      const QStringList &filterOrder, const QString *previewUid)
{
    const quint64 uid = ++m_requestCounter;
    // Read before the new uid is registered. A preview that starts while something else runs must
    // not set the visible progress back to zero.
    const bool wasIdle = m_activeUid == 0 && m_previewUids.isEmpty();
    if (previewUid) {
        m_previewUids.append(uid);
    } else {
        // The region request it replaces answers nothing.
        m_cancelledUids.remove(m_activeUid);
        m_activeUid = uid;
    }
    setErrorText(QString());
    if (wasIdle || !previewUid)
        setProgressValues(0.0, 0.0);
    setProcessing(true);

    const ImageData image = ImageData::fromVariant(input.value(QStringLiteral("image")));
    // Clip in floating point first: a wild rectangle must not overflow.
    const QRectF clipped = roi & QRectF(QPointF(0, 0), QSizeF(image.size()));
    // Rounds outwards, so that pixels touched in part are rendered whole: a span from 10.4 to 20.2
    // becomes 10 to 21.
    const QRect rect = clipped.toAlignedRect();
    QString problem;
    if (image.isNull())
        problem = QStringLiteral("No input image");
    else if (!std::isfinite(roi.x()) || !std::isfinite(roi.y()) || !std::isfinite(roi.width())
             || !std::isfinite(roi.height()) || !roi.isValid() || roi.isEmpty() || clipped.isEmpty() || rect.isEmpty())
        problem = QStringLiteral("Invalid processing region");
    if (!problem.isEmpty()) {
        qWarning() << "[ENGINE] Request refused:" << problem;
        // Queued, so that a refusal reaches the caller after this function has returned, just as
        // an answer from the worker does.
        QMetaObject::invokeMethod(this, [this, uid, problem] { workerFailed(uid, problem, true); }, Qt::QueuedConnection);
        return;
    }
    const QRect clamped = rect & QRect(QPoint(0, 0), image.size());

    pixwork::EngineJob job;
    job.request.requestUid = uid;
    job.request.image = image;
    job.request.imageUid = input.value(QStringLiteral("uid")).toString();
    job.request.filepath = input.value(QStringLiteral("filepath")).toString();
    job.request.canOpenRaw = input.value(QStringLiteral("canOpenInRAWPipeline")).toBool();
    job.request.params = params;
    job.request.filterOrder = filterOrder;
    job.request.roi = clamped;
    // Also set when m_isCli is, while the "export" entry of the result holds m_exporting alone.
    job.request.exporting = m_exporting || m_isCli;
    job.request.inpaintCount = m_totalInpaintCount;
    job.request.preview = previewUid != nullptr;
    job.request.cloudFolder = cloudFolder();
    job.request.cloudStoreBytes = m_cloudStoreBytes;
    job.preview = previewUid != nullptr;
    job.cancel = std::make_shared<std::atomic_bool>(false);
    // Only filters that have settings and are not switched off count; a missing "enabled" counts
    // as on. With three filters in the order and one of them off, the total progress is divided by
    // 2.
    int steps = 0;
    for (const QString &name : filterOrder) {
        const QVariantMap s = params.value(name).toMap();
        if (!s.isEmpty() && pixwork::paramBool(s, QStringLiteral("enabled"), true))
            ++steps;
    }
    job.stepCount = std::max(1, steps);
    job.resultBase = {
        {QStringLiteral("filepath"), job.request.filepath},
        {QStringLiteral("requestRoi"), QRectF(clamped)},
        {QStringLiteral("imageSize"), image.size()},
        {QStringLiteral("requestUid"), qint64(uid)},
        {QStringLiteral("changesCount"), params.value(QStringLiteral("changesCount"), 0)},
        {QStringLiteral("export"), m_exporting},
    };
    // The presence of this key is what makes workerFinished() treat the result as a preview and
    // leave m_procResult alone.
    if (previewUid)
        job.resultBase.insert(QString::fromLatin1(kGenerativePreviewKey), *previewUid);
    m_worker->submit(std::move(job));
}

double TEngineController::outputScale(const QVariantMap &controls, const QStringList &filterOrder) const
{
    return pixwork::Pipeline::outputScale(controls, filterOrder);
}

void TEngineController::startProc(const QVariantMap &input, const QRect &region, const QVariantMap &controls,
                                  const QStringList &filterOrder, bool full)
{
    // An unchanged input is not set again, which saves the signal and the check of the disk space.
    if (input != m_inputImage)
        setInputImage(input);
    setParams(controls);
    QRectF roi(region);
    // A full request without a region covers the whole image. A region that is given wins, even
    // when full is true.
    if (full && region.isEmpty()) {
        const ImageData image = ImageData::fromVariant(input.value(QStringLiteral("image")));
        roi = QRectF(QPointF(0, 0), QSizeF(image.size()));
    }
    procRequest(roi, filterOrder);
}

void TEngineController::onCancelProc()
{
    if (m_activeUid == 0 && m_previewUids.isEmpty())
        return;
    // The uids are marked before the worker is told. A job that has already finished may have its
    // answer in the queue, and workerFinished() turns that into a cancellation by finding the
    // mark.
    if (m_activeUid != 0)
        m_cancelledUids.insert(m_activeUid);
    for (quint64 uid : std::as_const(m_previewUids))
        m_cancelledUids.insert(uid);
    m_worker->cancelAll();
}

// Takes the uid off the books and returns false when it was not there, which is how the answers of
// a replaced request are recognised and ignored. Zero stands for no active request and is never
// given out, since the counter is raised before use.
bool TEngineController::endRequest(quint64 uid)
{
    if (uid != 0 && uid == m_activeUid)
        m_activeUid = 0;
    else if (!m_previewUids.removeOne(uid))
        return false;
    return true;
}

void TEngineController::setCloudStore(const QString &folder, qint64 bytes)
{
    m_cloudFolder = folder;
    m_cloudStoreBytes = bytes;
}

QString TEngineController::cloudFolder() const
{
    // A folder that was set wins. Otherwise it is "cloud" below the cache location, or empty when
    // the system names no such location.
    if (!m_cloudFolder.isEmpty())
        return m_cloudFolder;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("cloud"));
}

void TEngineController::workerRequestId(quint64 uid, const QString &imageUid, const QString &filter,
                                        const QString &requestId)
{
    // A request that was replaced or cancelled stores no id.
    if (!isLive(uid) || m_cancelledUids.contains(uid))
        return;
    if (m_inputImage.value(QStringLiteral("uid")).toString() != imageUid) {
        // The window stores the id on its current image: not on another one.
        qInfo() << "[ENGINE] Cloud request" << requestId << "belongs to an image that is no longer the input";
        return;
    }
    emit saveNetworkRequestId(filter, requestId);
}

void TEngineController::setMemoryBudget(qint64 bytes)
{
    m_worker->setBudget(bytes);
}

qint64 TEngineController::memoryBudget() const
{
    return m_worker->budget();
}

void TEngineController::setRequestDoneHook(std::function<void(quint64 requestUid)> hook)
{
    // The hook runs on the worker's thread, not on the caller's, so it must not touch objects that
    // belong to the latter without handing over.
    m_worker->setRequestDoneHook(std::move(hook));
}

void TEngineController::workerStep(quint64 uid, const QString &status, const QString &finishedFilter, double total)
{
    // Reports of a replaced request may still be in the queue. Dropping them keeps them from
    // overwriting the progress of the newer one.
    if (!isLive(uid))
        return;
    setFinishedFilterText(finishedFilter);
    setStatusText(status);
    setProgressValues(0.0, total);
}

void TEngineController::workerProgress(quint64 uid, double progress, double total)
{
    if (!isLive(uid))
        return;
    setProgressValues(progress, total);
}

void TEngineController::workerFinished(quint64 uid, const QVariantMap &result)
{
    if (!isLive(uid))
        return;
    if (m_cancelledUids.contains(uid)) {
        // Finished just before the cancel reached the worker: still no result.
        workerCancelled(uid);
        return;
    }
    // Must come before setProcessing(), which looks at what is still registered: when a preview
    // ends while a region request runs, processing stays true.
    endRequest(uid);
    setStatusText(QString());
    setProgressValues(1.0, 1.0);
    setProcessing(!(m_activeUid == 0 && m_previewUids.isEmpty()));
    const QString generativeKey = QString::fromLatin1(kGenerativePreviewKey);
    if (result.contains(generativeKey)) {
        // A generative preview: its image, never the preview's result.
        emit generativePreviewFinished(result.value(generativeKey).toString(), result.value(QStringLiteral("image")));
        return;
    }
    m_procResult = result;
    emit procResultChanged();
}

void TEngineController::workerFailed(quint64 uid, const QString &message, bool refusedImage)
{
    if (!endRequest(uid))
        return;
    m_cancelledUids.remove(uid);
    qWarning() << "[ENGINE] Processing error:" << message;
    // Set before the error text, whose signal may make a receiver read this flag at once.
    m_errorRefusedImage = refusedImage;
    setErrorText(message);
    setStatusText(QString());
    setProgressValues(0.0, 0.0);
    setProcessing(!(m_activeUid == 0 && m_previewUids.isEmpty()));
    emit procError(message);
}

// Ends one cancelled request. When uids 4, 5 and 6 were cancelled together, the first two answers
// leave m_cancelledUids filled and the third emits canceled(). A request that was cancelled by a
// newer one fails the first test and changes nothing visible.
void TEngineController::workerCancelled(quint64 uid)
{
    if (!endRequest(uid))
        return;
    setStatusText(QString());
    setProgressValues(0.0, 0.0);
    setProcessing(!(m_activeUid == 0 && m_previewUids.isEmpty()));
    // One signal for one cancelProc, once everything it ended has stopped.
    if (m_cancelledUids.remove(uid) && m_cancelledUids.isEmpty())
        emit canceled();
}

// Thins out progress reports to spare the receivers. The end, a step back and the first report
// pass at once; otherwise both a gain of 0.01 and the minimum interval are needed. After 0.500, a
// value of 0.505 is held back however much time has passed, and 0.520 waits for the interval.
bool TEngineController::progressWorthReporting(double progress, double lastReported, qint64 msSinceLast)
{
    if (progress >= 1.0 || progress < lastReported || lastReported < 0 || msSinceLast < 0)
        return true;
    return progress - lastReported >= 0.01 && msSinceLast >= progressIntervalMs;
}

void TEngineController::setProcessing(bool value)
{
    if (m_processing == value)
        return;
    m_processing = value;
    emit processingChanged();
}

void TEngineController::setProgressValues(double progress, double total)
{
    if (m_progress != progress) {
        m_progress = progress;
        emit progressChanged();
    }
    if (m_totalProgress != total) {
        m_totalProgress = total;
        emit totalProgressChanged();
    }
}

void TEngineController::setStatusText(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void TEngineController::setFinishedFilterText(const QString &step)
{
    if (m_finishedFilter == step)
        return;
    m_finishedFilter = step;
    emit finishedFilterChanged();
}

void TEngineController::setErrorText(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

// ---------------------------------------------------------------- analysis

void TEngineController::autoPilot(const QVariantMap &image, const QVariantMap &options)
{
    m_autopilot->setModelParamInfo(m_modelParamInfo);
    if (options.value(QStringLiteral("regenerateMask")).toBool()) {
        // The subject's mask is reported before the analysis' result.
        const QString uid = image.value(QStringLiteral("uid")).toString();
        // Entered before both calls that follow: editSubjectMask() reads it to mark its answer as
        // one an analysis waits for, and onAutoPilotFinished() reads it to hold the settings back.
        // Settings held from an earlier run for the same uid are discarded.
        m_autoMaskPending.insert(uid);
        m_heldAutoPilot.remove(uid);
        editSubjectMask(image, {{QStringLiteral("model"), QStringLiteral("Subject")}});
    }
    // A run ahead answers only if the image buffer, the options and the preferences all match. Its
    // result also passes through onAutoPilotFinished(), so the order of mask and settings is the
    // same either way.
    if (m_prefetch && m_prefetch->answer(AnalysisPrefetch::Kind::AutoPilot, image, options, m_preferences))
        return;
    m_autopilot->start(image, options);
}

void TEngineController::onAutoPilotFinished(const QString &uid, const QVariantMap &settings)
{
    if (m_autoMaskPending.contains(uid)) {
        // maskFinished() emits these settings once the mask is out.
        m_heldAutoPilot.insert(uid, settings);
        return;
    }
    emit autoPilotFinished(uid, settings);
}

void TEngineController::prepareAutoPilot(int analyses)
{
    m_autopilot->prepare(analyses);
    // Kept for prepareSelection(), which may create its pool only later. A pool that exists
    // already is resized right away.
    m_aheadJobs = std::max(1, analyses);
    if (m_selectionPool)
        m_selectionPool->setMaxThreadCount(m_aheadJobs);
}

void TEngineController::imageUnderstanding(const QVariantMap &image, const QVariantMap &options)
{
    if (m_prefetch && m_prefetch->answer(AnalysisPrefetch::Kind::ImageUnderstanding, image, options, m_preferences))
        return;
    m_autopilot->startImageUnderstanding(image, options);
}

void TEngineController::setTotalInpaintCount(int count)
{
    if (m_totalInpaintCount == count)
        return;
    m_totalInpaintCount = count;
    emit totalInpaintCountChanged();
}

void TEngineController::generateSuperpixels(const QVariantMap &image, double brushSize)
{
    const QString uid = image.value(QStringLiteral("uid")).toString();
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    // The task holds its own reference to the cache, so the cache lives at least as long as the
    // task.
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    m_maskWorker->submit(QStringLiteral("superpixels|") + uid, [this, cache, uid, data, brushSize](const std::atomic_bool &cancel) {
        QVariant labels;
        if (!data.isNull()) {
            const masks::Superpixels sp
                = cache->superpixels(pixwork::imageIdentity(uid, data.pixels()), data.pixels(), brushSize);
            if (!sp.labels.empty()) {
                cv::Mat numbers;
                // The label numbers become floats for the image value; whole numbers up to
                // 16777216 keep their exact value that way.
                sp.labels.convertTo(numbers, CV_32F);
                labels = ImageData(numbers).toVariant();
            }
        }
        // A cancelled task sends nothing. An image without pixels does get its signal, with an
        // invalid value for the labels.
        if (cancel.load())
            return;
        QMetaObject::invokeMethod(this, [this, uid, brushSize, labels] { emit superpixelsGenerated(uid, brushSize, labels); },
                                  Qt::QueuedConnection);
    });
}

// Makes the model's mask and the whole selection on the mask worker and sends their textures to
// maskFinished(). What the task needs from this object is read here and captured by value, since
// the members may change while it waits or runs.
void TEngineController::editSubjectMask(const QVariantMap &image, const QVariantMap &subjectSettings)
{
    const QString uid = image.value(QStringLiteral("uid")).toString();
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    const pixwork::SelectionSettings settings = pixwork::SelectionSettings::from(subjectSettings);
    // The call numbers rise across all images, while latestCall is kept for each image. An answer
    // with a lower number is thereby known to be outdated.
    const quint64 call = ++m_maskCalls;
    m_masks[uid].latestCall = call;
    // Moving the uid to the end keeps the list in order of last use. With images A, B, C and then
    // D, the textures of A are dropped, and a late answer for A finds no entry in maskFinished().
    m_maskImages.removeAll(uid);
    m_maskImages.append(uid);
    // The textures of the last few images stay for the overlay.
    while (m_maskImages.size() > 3)
        m_masks.remove(m_maskImages.takeFirst());

    const bool autoPilot = m_autoMaskPending.contains(uid);
    const int inpaintCount = m_totalInpaintCount;
    // An image read ahead keeps the masks made for it then.
    const QString aheadKey = aheadMaskKey(image.value(QStringLiteral("image")));
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    std::shared_ptr<MaskInput> input = m_maskInput;
    m_maskWorker->submit(QStringLiteral("mask|") + uid, [this, cache, input, uid, data, settings, call, autoPilot,
                                                         inpaintCount, aheadKey, image,
                                                         subjectSettings](const std::atomic_bool &cancel) {
        MaskAnswer answer;
        answer.uid = uid;
        answer.call = call;
        answer.model = settings.model;
        answer.autoPilot = autoPilot;
        // An analysis waits on this answer; anything else for an image the
        // batch has left is not worth the textures. Asked before the work
        // and again before each texture, as the input may move on meanwhile.
        const auto leftBehind = [&] {
            if (autoPilot || !input->superseded(uid))
                return false;
            // Carries the image and the settings along, because maskFinished() repeats the call
            // with them if the image has become the input again.
            MaskAnswer dropped;
            dropped.uid = uid;
            dropped.call = call;
            dropped.dropped = true;
            dropped.image = image;
            dropped.subjectSettings = subjectSettings;
            QMetaObject::invokeMethod(this, [this, dropped] { maskFinished(dropped); }, Qt::QueuedConnection);
            return true;
        };
        if (leftBehind())
            return;
        // An image without pixels skips the work but is still answered. maskFinished() then
        // reports the textures it has and releases an analysis that waits for the mask.
        if (!data.isNull()) {
            const cv::Mat &pixels = data.pixels();
            // The key prefetchSubjectMask() used is preferred when these very pixels were
            // prepared, since the cached masks are filed under it.
            const QString key = aheadKey.isEmpty() ? pixwork::imageIdentity(uid, pixels) : aheadKey;
            const cv::Mat model = cache->modelMask(key, pixels, settings.model, settings.sensitivity, &cancel);
            if (cancel.load() || model.empty() || leftBehind())
                return;
            // Made from the key, the model and the sensitivity, so a change of any of these gives
            // another id.
            answer.textureId = pixwork::textureId(key, settings.model, settings.sensitivity);
            answer.texture = textureOf(model);
            // The whole selection, made now for the renders that follow.
            const pixwork::SelectionCache::Selection selection
                = cache->selection(key, encoderKeyOf(key, inpaintCount), pixels, settings, &cancel);
            if (cancel.load() || selection.mask.empty() || leftBehind())
                return;
            // Strokes without an id are left out, as their textures could not be looked up.
            for (const masks::StrokeArea &area : selection.areas)
                if (!area.id.isEmpty())
                    answer.strokeTextures.insert(area.id, textureOf(area.area));
        }
        QMetaObject::invokeMethod(this, [this, answer] { maskFinished(answer); }, Qt::QueuedConnection);
    });
}

void TEngineController::maskFinished(const MaskAnswer &answer)
{
    auto it = m_masks.find(answer.uid);
    if (it == m_masks.end())
        return;   // an image whose textures were dropped since
    ImageMasks &masks = it.value();
    if (answer.dropped) {
        // The image was left behind when the task ran but may be the input again by now. The call
        // is repeated only if no newer one for the image has been made, as that one brings its own
        // answer.
        if (answer.call == masks.latestCall
            && m_inputImage.value(QStringLiteral("uid")).toString() == answer.uid)
            editSubjectMask(answer.image, answer.subjectSettings);
        return;
    }
    if (!answer.textureId.isEmpty()) {
        // Stored even for an outdated call: the texture belongs to its id, not to the call, and a
        // later report can use it.
        masks.hashes.insert(answer.model, answer.textureId);
        masks.modelTextures.insert(answer.textureId, answer.texture);
    }
    if (answer.call != masks.latestCall)
        return;   // a newer call for the image answers instead
    // The stroke textures go into a copy. In the stored map they would pile up and be reported
    // again after their strokes are gone.
    QVariantMap textures = masks.modelTextures;
    for (auto s = answer.strokeTextures.cbegin(); s != answer.strokeTextures.cend(); ++s)
        textures.insert(s.key(), s.value());
    emit maskGenerated(answer.uid, masks.hashes, textures);
    // The wait is over whether or not the analysis has finished. If it has, its settings are held
    // and go out now, after the mask. If it has not, onAutoPilotFinished() no longer finds the uid
    // and emits directly.
    if (m_autoMaskPending.remove(answer.uid)) {
        const auto held = m_heldAutoPilot.find(answer.uid);
        if (held != m_heldAutoPilot.end()) {
            // Copied and removed before the signal, because a receiver may start the next analysis
            // of the same image and change the map.
            const QVariantMap settings = held.value();
            m_heldAutoPilot.erase(held);
            emit autoPilotFinished(answer.uid, settings);
        }
    }
}

void TEngineController::updateSelectionMaskHover(const QVariantMap &image, const QVariantMap &subjectSettings,
                                                 const QPointF &point)
{
    Q_UNUSED(subjectSettings)
    const QString uid = image.value(QStringLiteral("uid")).toString();
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    const int inpaintCount = m_totalInpaintCount;
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    m_maskWorker->submit(QStringLiteral("hover"), [this, cache, uid, data, point, inpaintCount](const std::atomic_bool &cancel) {
        QVariant mask;
        // A point that is not finite is treated like one without an object: the signal still goes
        // out, with an invalid mask.
        if (!data.isNull() && std::isfinite(point.x()) && std::isfinite(point.y())) {
            const cv::Mat &pixels = data.pixels();
            // The encoder comes from the cache under the key that cacheSamEncoder() fills, so
            // after that call the hover need not wait for it to be made.
            const masks::ObjectEncoder encoder
                = cache->encoder(encoderKeyOf(pixwork::imageIdentity(uid, pixels), inpaintCount), pixels);
            const cv::Mat object = masks::objectAtPoint(encoder, cv::Point2d(point.x(), point.y()));
            if (!object.empty())
                mask = ImageData(object.clone()).toVariant();
        }
        if (cancel.load())
            return;
        QMetaObject::invokeMethod(this, [this, mask] { emit subjectMaskHoverUpdated(mask); }, Qt::QueuedConnection);
    });
}

void TEngineController::calculateBoundingBox(const QVariantMap &image, const QVariantMap &subjectSettings)
{
    const QString uid = image.value(QStringLiteral("uid")).toString();
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    const QVariantList strokes = subjectSettings.value(QStringLiteral("strokes")).toList();
    const int inpaintCount = m_totalInpaintCount;
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    m_maskWorker->submit(QStringLiteral("box|") + uid, [this, cache, uid, data, strokes, inpaintCount](const std::atomic_bool &cancel) {
        QRectF rect;
        // Strokes that stand for no selection leave the rectangle empty, and so does a box without
        // area. Both are reported as an empty rectangle.
        if (!data.isNull() && !masks::isNoSelection(strokes)) {
            const cv::Mat &pixels = data.pixels();
            const QString key = pixwork::imageIdentity(uid, pixels);
            // Superpixels and the encoder are made only when a stroke asks for them. Capturing by
            // reference is enough here, because the functions are used before the task returns.
            const masks::StrokeSources sources {
                [&](double grain) { return cache->superpixels(key, pixels, grain); },
                [&]() { return cache->encoder(encoderKeyOf(key, inpaintCount), pixels); },
            };
            const cv::Rect box = masks::strokesBoundingBox(masks::parseStrokes(strokes), pixels.size(), sources);
            if (box.area() > 0)
                rect = QRectF(box.x, box.y, box.width, box.height);
        }
        if (cancel.load())
            return;
        QMetaObject::invokeMethod(this, [this, rect] { emit boundingBoxCalculated(rect); }, Qt::QueuedConnection);
    });
}

void TEngineController::cacheSamEncoder(const QVariantMap &image)
{
    const QString uid = image.value(QStringLiteral("uid")).toString();
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    const int inpaintCount = m_totalInpaintCount;
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    // Queued before the task is submitted, so it arrives ahead of samDoneProcessing even when the
    // encoder is ready at once.
    QMetaObject::invokeMethod(this, [this] { emit samProcessing(); }, Qt::QueuedConnection);
    // Never replaced: every samProcessing has its samDoneProcessing.
    m_maskWorker->submit(QString(), [this, cache, uid, data, inpaintCount](const std::atomic_bool &) {
        if (!data.isNull()) {
            const cv::Mat &pixels = data.pixels();
            // The return value is not needed: the call is made for the entry it leaves in the
            // cache.
            cache->encoder(encoderKeyOf(pixwork::imageIdentity(uid, pixels), inpaintCount), pixels);
        }
        QMetaObject::invokeMethod(this, [this] { emit samDoneProcessing(); }, Qt::QueuedConnection);
    });
}

void TEngineController::generativePreview(const QVariantMap &image, double size, const QPointF &center,
                                          const QVariantMap &controls, const QStringList &filterOrder, int index)
{
    // The filters up to the one being edited (at `index`; all of them for an
    // index outside the order), that one on even while its card keeps it
    // off, then the first enabled upscale after it.
    const bool inOrder = index >= 0 && index < filterOrder.size();
    // For the order a, b, c, d with index 1, the list starts as a, b. If c is of another category
    // and d is an enabled one of the Enhance category, the loop below adds d and leaves c out.
    QStringList filters = inOrder ? filterOrder.mid(0, index + 1) : filterOrder;
    QVariantMap params = controls;
    if (inOrder) {
        // The changes go into a copy of the controls, so switching the filter on and swapping its
        // model affect this preview alone.
        QVariantMap edited = params.value(filterOrder.at(index)).toMap();
        edited.insert(QStringLiteral("enabled"), true);
        // A preview is rendered here, never as a cloud request.
        QString category, model;
        // cloudLocalModel() writes the category and the model to use instead. They replace the
        // filter's own only when its category is the cloud one.
        if (pixwork::cloudLocalModel(edited.value(QStringLiteral("model")).toString(), &category, &model)
            && edited.value(QStringLiteral("category")).toString() == pixfacts::categoryName(pixfacts::Category::Cloud)) {
            edited.insert(QStringLiteral("category"), category);
            edited.insert(QStringLiteral("model"), model);
        }
        params.insert(filterOrder.at(index), edited);
        for (int i = index + 1; i < filterOrder.size(); ++i) {
            const QVariantMap s = params.value(filterOrder.at(i)).toMap();
            const QString category = s.value(QStringLiteral("category")).toString();
            if (!s.isEmpty() && pixwork::paramBool(s, QStringLiteral("enabled"), true)
                && category == pixfacts::categoryName(pixfacts::Category::Enhance)) {
                filters.append(filterOrder.at(i));
                break;
            }
        }
    }
    // The square of `size` input pixels around `center`, moved into the
    // image as far as it fits.
    const double side = std::isfinite(size) ? std::max(1.0, size) : 1.0;
    const QSize imageSize = ImageData::fromVariant(image.value(QStringLiteral("image"))).size();
    // With an image 4000 wide and size 512, a centre at 100 would start at -156 and is moved to 0;
    // one at 3900 would start at 3644 and is moved to 3488. The inner max keeps the upper bound
    // from going negative, which std::clamp does not allow, when the square is wider than the
    // image. submitRequest() then clips what sticks out.
    const double x = std::clamp(center.x() - side / 2.0, 0.0, std::max(0.0, imageSize.width() - side));
    const double y = std::clamp(center.y() - side / 2.0, 0.0, std::max(0.0, imageSize.height() - side));
    const QRectF square(std::isfinite(x) ? x : 0.0, std::isfinite(y) ? y : 0.0, side, side);
    // Made from the centre and size as they were asked for, not from the moved square, so it names
    // the request rather than the area rendered.
    const QString uid
        = TMaskController::generativePreviewUid(image.value(QStringLiteral("uid")).toString(), center, size);
    submitRequest(image, params, square, filters, &uid);
}

// ---------------------------------------------------------------- utilities

void TEngineController::hashInstaller(const QString &url)
{
    m_hashPool->start([this, url] {
        // fromUserInput() accepts a plain absolute path as well as a URL, and either leads to one
        // direct candidate.
        const QUrl u = QUrl::fromUserInput(url);
        QStringList candidates;
        if (u.isLocalFile())
            candidates << u.toLocalFile();
        else if (QFileInfo(url).isAbsolute())
            candidates << url;
        // For a remote address only the last part of its path is used: one that ends in setup.exe
        // is looked for under that name in the download, cache and temporary folders, in this
        // order. Nothing is downloaded.
        const QString name = u.fileName();
        if (!name.isEmpty() && !u.isLocalFile()) {
            for (auto loc : {QStandardPaths::DownloadLocation, QStandardPaths::CacheLocation, QStandardPaths::TempLocation}) {
                const QString dir = QStandardPaths::writableLocation(loc);
                if (!dir.isEmpty())
                    candidates << QDir(dir).filePath(name);
            }
        }
        QString hex;
        for (const QString &path : candidates) {
            QFile file(path);
            if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
                continue;
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // Reads the file in pieces and returns false when reading fails; the next candidate is
            // then tried.
            if (hash.addData(&file)) {
                hex = QString::fromLatin1(hash.result().toHex());
                break;
            }
        }
        if (hex.isEmpty())
            qWarning() << "[ENGINE] No installer found for" << url;
        // Sent with an empty text as well when no candidate could be read, so each call gets an
        // answer.
        QMetaObject::invokeMethod(this, [this, url, hex] { emit hashCalculated(url, hex); }, Qt::QueuedConnection);
    });
}

void TEngineController::clearImageCache()
{
    m_worker->clearCaches();
    qInfo() << "[ENGINE] Image cache cleared";
}

void TEngineController::releaseClosedImages()
{
    clearPrefetchedAnalysis();
    // With the entries gone, mask answers still on their way find no image in maskFinished() and
    // are ignored.
    m_masks.clear();
    m_maskImages.clear();
    // Comes last because the worker returns memory to the system after clearing its caches, and
    // the pixels held by the lines above should be free by then.
    m_worker->clearCaches();
    // What the window frees after this (its textures, the strip, the script
    // engine's garbage) goes back a moment later; no image state is touched.
    QTimer::singleShot(3000, this, [] { QThreadPool::globalInstance()->start([] { PixelMemory::trim(); }); });
    qInfo() << "[ENGINE] Closed images released";
}

// ---------------------------------------------------------------- analysis ahead

void TEngineController::prefetchAnalysis(const QVariantMap &image, const QVariantMap &options)
{
    if (!m_prefetch) {
        m_prefetch = std::make_unique<AnalysisPrefetch>();
        AnalysisPrefetch *prefetch = m_prefetch.get();
        // Not queued, unlike the analyzer's own connections: answer() already makes sure that no
        // report is sent inside the caller's stack.
        connect(prefetch, &AnalysisPrefetch::problemsUpdated, this, &TEngineController::autoProblemsUpdated);
        // Through the same hold as a fresh analysis: a subject mask asked for
        // with it is reported first.
        connect(prefetch, &AnalysisPrefetch::finished, this, &TEngineController::onAutoPilotFinished);
        connect(prefetch, &AnalysisPrefetch::imageUnderstandingFinished, this,
                &TEngineController::imageUnderstandingFinished);
        connect(prefetch, &AnalysisPrefetch::embeddingIntelligenceFinished, this,
                &TEngineController::embeddingIntelligenceFinished);
    }
    // Each analysis runs only if the options hold an entry for it; an empty entry is enough.
    const auto autoPilotOptions = options.constFind(QStringLiteral("autoPilot"));
    if (autoPilotOptions != options.constEnd())
        m_prefetch->start(AnalysisPrefetch::Kind::AutoPilot, image, autoPilotOptions->toMap(), m_preferences,
                          m_modelParamInfo);
    if (autoPilotOptions != options.constEnd()
        && autoPilotOptions->toMap().value(QStringLiteral("regenerateMask")).toBool())
        prefetchSubjectMask(image);
    const auto understandingOptions = options.constFind(QStringLiteral("imageUnderstanding"));
    if (understandingOptions != options.constEnd())
        m_prefetch->start(AnalysisPrefetch::Kind::ImageUnderstanding, image, understandingOptions->toMap(),
                          m_preferences, m_modelParamInfo);
}

double TEngineController::timelineNow() const
{
    // A double holds whole numbers exactly up to 2^53, so the time survives the trip through
    // script code and back into timelineStage().
    return double(StageTimeline::now());
}

void TEngineController::timelineStage(double start, const QString &stage, const QString &image) const
{
    StageTimeline::recordNamed(qint64(start), stage, image);
}

void TEngineController::clearPrefetchedAnalysis()
{
    if (m_prefetch)
        m_prefetch->clear();
    // Each entry holds an image's pixels, and dropping it lets them go. Masks already made stay in
    // the shared cache.
    m_aheadMasks.clear();
}

// The subject mask and its selection, made on the mask worker into the
// shared cache under the image's key, as editSubjectMask() makes them.
void TEngineController::prefetchSubjectMask(const QVariantMap &image)
{
    const QVariant pixelsValue = image.value(QStringLiteral("image"));
    const ImageData data = ImageData::fromVariant(pixelsValue);
    // Pixels that are listed already have their task, so a second call for the same image adds
    // nothing.
    if (data.isNull() || !aheadMaskKey(pixelsValue).isEmpty())
        return;
    const QString key = pixwork::imageIdentity(image.value(QStringLiteral("uid")).toString(), data.pixels());
    // The value keeps the pixel buffer alive, which aheadMaskKey() depends on when it compares
    // addresses.
    m_aheadMasks.append({pixelsValue, key});
    // The image under way and the next one or two.
    while (m_aheadMasks.size() > 3)
        m_aheadMasks.removeFirst();
    // Must match the settings autoPilot() passes to editSubjectMask(); with others the cache would
    // be filled with a mask nobody asks for.
    const pixwork::SelectionSettings settings
        = pixwork::SelectionSettings::from({{QStringLiteral("model"), QStringLiteral("Subject")}});
    const int inpaintCount = m_totalInpaintCount;
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    m_maskWorker->submit(QStringLiteral("mask-ahead|") + key,
                         [cache, data, key, settings, inpaintCount](const std::atomic_bool &cancel) {
        const cv::Mat &pixels = data.pixels();
        // The selection is not tried when the model gives no mask, which includes a cancelled
        // task.
        if (cache->modelMask(key, pixels, settings.model, settings.sensitivity, &cancel).empty())
            return;
        cache->selection(key, encoderKeyOf(key, inpaintCount), pixels, settings, &cancel);
    }, MaskWorker::Priority::Background);
}

QString TEngineController::aheadMaskKey(const QVariant &image) const
{
    if (m_aheadMasks.isEmpty())
        return {};
    const ImageData data = ImageData::fromVariant(image);
    if (data.isNull())
        return {};
    const cv::Mat &pixels = data.pixels();
    // Looks for the same buffer rather than the same uid, so an image that comes back under
    // another uid still finds its masks.
    for (const AheadMask &ahead : m_aheadMasks) {
        // Held in a named variable because the matrix below is a reference into it.
        const ImageData heldImage = ImageData::fromVariant(ahead.image);
        const cv::Mat &held = heldImage.pixels();
        // The held image keeps its buffer alive: the same address and shape
        // are the same pixels.
        if (held.data == pixels.data && held.size == pixels.size && held.type() == pixels.type()
            && held.step == pixels.step)
            return ahead.key;
    }
    return {};
}

int TEngineController::prefetchedAnalysisCount() const
{
    return m_prefetch ? m_prefetch->heldCount() : 0;
}

// ---------------------------------------------------------------- selections ahead

void TEngineController::prepareSelection(const QVariantMap &image, const QVariantMap &subjectSettings)
{
    const pixwork::SelectionSettings settings = pixwork::SelectionSettings::from(subjectSettings);
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    // A selection of the whole image needs no mask, so nothing is prepared for it.
    if (settings.wholeImage() || data.isNull())
        return;
    if (!m_selectionPool) {
        m_selectionPool = std::make_unique<QThreadPool>();
        m_selectionPool->setMaxThreadCount(m_aheadJobs);
    }
    // The keys a render of this image object asks the cache with.
    const QString key = pixwork::imageIdentity(image.value(QStringLiteral("uid")).toString(), data.pixels());
    // Built here and not in the task, which runs on another thread while the count may change.
    const QString encoderKey = encoderKeyOf(key, m_totalInpaintCount);
    std::shared_ptr<pixwork::SelectionCache> cache = m_selections;
    std::shared_ptr<std::atomic_bool> stop = m_selectionStop;
    const QString path = image.value(QStringLiteral("filepath")).toString();
    // The task captures no pointer to this object; the cache and the stop flag are shared and live
    // as long as it does.
    m_selectionPool->start([cache, stop, data, key, encoderKey, settings, path] {
        // The destructor raises this flag and then waits for the pool, so tasks still queued end
        // here. One already running gets the same flag through the call below.
        if (stop->load())
            return;
        const StageTimeline::Scope stage("mask ahead", path);
        cache->selection(key, encoderKey, data.pixels(), settings, stop.get(), true);
        cache->forget(key, true);
    });
}

void TEngineController::forgetSelections(const QVariantMap &image)
{
    // The key is built from the uid and the pixels, as in prepareSelection(), so the image must be
    // passed with both unchanged for its selections to be found.
    const ImageData data = ImageData::fromVariant(image.value(QStringLiteral("image")));
    if (!data.isNull())
        m_selections->forget(pixwork::imageIdentity(image.value(QStringLiteral("uid")).toString(), data.pixels()));
}

int TEngineController::selectionsMadeCount() const
{
    return m_selections->madeCount();
}
