#include "TEngineController.h"

#include "ImageData.h"
#include "engine/ModelInfo.h"
#include "engine/Pipeline.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUrl>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "autopilot/AutoPilotAnalyzer.h"

namespace pixwork {

struct EngineJob
{
    PipelineRequest request;
    std::shared_ptr<std::atomic_bool> cancel;
    QVariantMap resultBase;
    int stepCount = 1;
};

// One thread that runs the newest request; a request submitted while another
// is waiting replaces it, and one submitted while another runs cancels it.
class EngineWorker
{
public:
    explicit EngineWorker(TEngineController *owner) : m_owner(owner), m_thread([this] { loop(); }) {}

    ~EngineWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            if (m_running)
                m_running->store(true);
            if (m_pending)
                m_pending->cancel->store(true);
        }
        m_cv.notify_all();
        m_thread.join();
    }

    void submit(EngineJob job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_running)
                m_running->store(true);
            m_pending = std::move(job);
        }
        m_cv.notify_all();
    }

    // Stops the running request and drops a waiting one; both report cancelled.
    void cancelAll()
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            m_running->store(true);
        if (m_pending) {
            TEngineController *owner = m_owner;
            const quint64 uid = m_pending->request.requestUid;
            m_pending.reset();
            post([owner, uid] { owner->workerCancelled(uid); });
        }
    }

    void clearCaches()
    {
        {
            std::lock_guard lock(m_mutex);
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
        return m_budget > 0 ? m_budget : m_pipeline.memoryBudget();
    }

private:
    template<typename F>
    void post(F &&f)
    {
        QMetaObject::invokeMethod(m_owner, std::forward<F>(f), Qt::QueuedConnection);
    }

    void loop()
    {
        for (;;) {
            EngineJob job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || m_pending || m_clear; });
                if (m_stop)
                    return;
                if (m_clear) {
                    m_pipeline.clearCaches();
                    m_clear = false;
                }
                if (!m_pending)
                    continue;
                job = std::move(*m_pending);
                m_pending.reset();
                m_running = job.cancel;
                if (m_budget > 0)
                    m_pipeline.setMemoryBudget(m_budget);
            }
            run(job);
            std::function<void(quint64)> done;
            {
                std::lock_guard lock(m_mutex);
                m_running.reset();
                done = m_requestDone;
            }
            if (done)
                done(job.request.requestUid);
        }
    }

    void run(const EngineJob &job)
    {
        TEngineController *owner = m_owner;
        const quint64 uid = job.request.requestUid;
        int stepIndex = -1;
        QString lastFilter;
        double lastPosted = -1.0;
        std::mutex progressMutex;
        const double steps = std::max(1, job.stepCount);

        auto onProgress = [&](double p) {
            std::lock_guard lock(progressMutex);
            if (p < 1.0 && p - lastPosted < 0.01 && p >= lastPosted)
                return;
            lastPosted = p;
            const double total = std::min(1.0, (std::max(0, stepIndex) + p) / steps);
            post([owner, uid, p, total] { owner->workerProgress(uid, p, total); });
        };
        auto onStep = [&](const QString &status, const QString &step) {
            std::lock_guard lock(progressMutex);
            const QString filter = step.section(QLatin1Char('-'), 0, 0);
            if (filter != lastFilter) {
                ++stepIndex;
                lastFilter = filter;
            }
            lastPosted = 0.0;
            const QString finished = QStringLiteral("p%1-%2").arg(uid).arg(step);
            const double total = std::min(1.0, std::max(0, stepIndex) / steps);
            post([owner, uid, status, finished, total] { owner->workerStep(uid, status, finished, total); });
        };

        ProcessContext ctx(job.cancel, onProgress);
        try {
            ctx.checkCancel();
            const PipelineResult result = m_pipeline.run(job.request, ctx, onStep);
            ctx.checkCancel();
            QVariantMap map = job.resultBase;
            map.insert(QStringLiteral("image"), result.image.toVariant());
            map.insert(QStringLiteral("scale"), result.scale);
            map.insert(QStringLiteral("error"), QString());
            post([owner, uid, map] { owner->workerFinished(uid, map); });
        } catch (const Cancelled &) {
            post([owner, uid] { owner->workerCancelled(uid); });
        } catch (const Refused &e) {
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
            qCritical() << "[ENGINE] Processing failed:" << e.what();
            const QString message = QStringLiteral("Processing failed: ") + QString::fromUtf8(e.what());
            post([owner, uid, message] { owner->workerFailed(uid, message); });
        }
    }

    TEngineController *m_owner;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<EngineJob> m_pending;
    std::shared_ptr<std::atomic_bool> m_running;
    bool m_stop = false;
    bool m_clear = false;
    qint64 m_budget = 0;
    std::function<void(quint64)> m_requestDone;
    Pipeline m_pipeline;
    std::thread m_thread;
};

} // namespace pixwork

using pixwork::EngineWorker;

TEngineController::TEngineController(QObject *parent)
    : QObject(parent)
    , m_modelParamInfo(pixwork::buildModelParamInfo())
    , m_worker(std::make_unique<EngineWorker>(this))
    , m_hashPool(std::make_unique<QThreadPool>())
{
    m_hashPool->setMaxThreadCount(1);
    connect(this, &TEngineController::cancelProc, this, &TEngineController::onCancelProc);
    m_autopilot = new AutoPilotAnalyzer(this);
    m_autopilot->setModelParamInfo(m_modelParamInfo);
    connect(m_autopilot, &AutoPilotAnalyzer::problemsUpdated, this, &TEngineController::autoProblemsUpdated,
            Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::finished, this, &TEngineController::autoPilotFinished,
            Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::imageUnderstandingFinished, this,
            &TEngineController::imageUnderstandingFinished, Qt::QueuedConnection);
    connect(m_autopilot, &AutoPilotAnalyzer::embeddingIntelligenceFinished, this,
            &TEngineController::embeddingIntelligenceFinished, Qt::QueuedConnection);
    publishModelParamInfoLater();
}

TEngineController::~TEngineController()
{
    delete m_autopilot;   // waits for running analyses
    m_autopilot = nullptr;
    m_worker.reset();
    m_hashPool->waitForDone();
}

// ---------------------------------------------------------------- inputs

void TEngineController::setInputImage(const QVariantMap &image)
{
    m_inputImage = image;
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
    publishModelParamInfoLater();
}

void TEngineController::setExporting(bool exporting)
{
    if (m_exporting == exporting)
        return;
    m_exporting = exporting;
    emit exportingChanged();
}

void TEngineController::setToken(const QString & value)
{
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
    if (m_autopilot)
        m_autopilot->setPreferences(m_preferences);
}

void TEngineController::publishModelParamInfoLater()
{
    QMetaObject::invokeMethod(this, [this] { emit modelParamInfoChanged(); }, Qt::QueuedConnection);
}

void TEngineController::checkFreeSpace()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    const QStorageInfo storage(dir);
    if (!storage.isValid())
        return;
    const qint64 available = storage.bytesAvailable();
    constexpr qint64 kGB = qint64(1) << 30;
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
    const quint64 uid = ++m_requestCounter;
    m_activeUid = uid;
    setErrorText(QString());
    setProgressValues(0.0, 0.0);
    setProcessing(true);

    const ImageData image = ImageData::fromVariant(m_inputImage.value(QStringLiteral("image")));
    // Clip in floating point first: a wild rectangle must not overflow.
    const QRectF clipped = roi & QRectF(QPointF(0, 0), QSizeF(image.size()));
    const QRect rect = clipped.toAlignedRect();
    QString problem;
    if (image.isNull())
        problem = QStringLiteral("No input image");
    else if (!std::isfinite(roi.x()) || !std::isfinite(roi.y()) || !std::isfinite(roi.width())
             || !std::isfinite(roi.height()) || !roi.isValid() || roi.isEmpty() || clipped.isEmpty() || rect.isEmpty())
        problem = QStringLiteral("Invalid processing region");
    if (!problem.isEmpty()) {
        qWarning() << "[ENGINE] Request refused:" << problem;
        QMetaObject::invokeMethod(this, [this, uid, problem] { workerFailed(uid, problem, true); }, Qt::QueuedConnection);
        return;
    }
    const QRect clamped = rect & QRect(QPoint(0, 0), image.size());

    pixwork::EngineJob job;
    job.request.requestUid = uid;
    job.request.image = image;
    job.request.imageUid = m_inputImage.value(QStringLiteral("uid")).toString();
    job.request.filepath = m_inputImage.value(QStringLiteral("filepath")).toString();
    job.request.canOpenRaw = m_inputImage.value(QStringLiteral("canOpenInRAWPipeline")).toBool();
    job.request.params = m_params;
    job.request.filterOrder = filterOrder;
    job.request.roi = clamped;
    job.request.exporting = m_exporting || m_isCli;
    job.cancel = std::make_shared<std::atomic_bool>(false);
    int steps = 0;
    for (const QString &name : filterOrder) {
        const QVariantMap s = m_params.value(name).toMap();
        if (!s.isEmpty() && pixwork::paramBool(s, QStringLiteral("enabled"), true))
            ++steps;
    }
    job.stepCount = std::max(1, steps);
    job.resultBase = {
        {QStringLiteral("filepath"), job.request.filepath},
        {QStringLiteral("requestRoi"), QRectF(clamped)},
        {QStringLiteral("requestUid"), qint64(uid)},
        {QStringLiteral("changesCount"), m_params.value(QStringLiteral("changesCount"), 0)},
        {QStringLiteral("export"), m_exporting},
    };
    m_worker->submit(std::move(job));
}

void TEngineController::startProc(const QVariantMap &input, const QRect &region, const QVariantMap &controls,
                                  const QStringList &filterOrder, bool full)
{
    if (input != m_inputImage)
        setInputImage(input);
    setParams(controls);
    QRectF roi(region);
    if (full && region.isEmpty()) {
        const ImageData image = ImageData::fromVariant(input.value(QStringLiteral("image")));
        roi = QRectF(QPointF(0, 0), QSizeF(image.size()));
    }
    procRequest(roi, filterOrder);
}

void TEngineController::onCancelProc()
{
    if (!m_processing || m_activeUid == 0)
        return;
    m_cancelledUid = m_activeUid;
    m_worker->cancelAll();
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
    m_worker->setRequestDoneHook(std::move(hook));
}

void TEngineController::workerStep(quint64 uid, const QString &status, const QString &finishedFilter, double total)
{
    if (uid != m_activeUid || !m_processing)
        return;
    setFinishedFilterText(finishedFilter);
    setStatusText(status);
    setProgressValues(0.0, total);
}

void TEngineController::workerProgress(quint64 uid, double progress, double total)
{
    if (uid != m_activeUid || !m_processing)
        return;
    setProgressValues(progress, total);
}

void TEngineController::workerFinished(quint64 uid, const QVariantMap &result)
{
    if (uid != m_activeUid || !m_processing)
        return;
    if (uid == m_cancelledUid) {
        // Finished just before the cancel reached the worker: still no result.
        workerCancelled(uid);
        return;
    }
    m_procResult = result;
    setStatusText(QString());
    setProgressValues(1.0, 1.0);
    setProcessing(false);
    emit procResultChanged();
}

void TEngineController::workerFailed(quint64 uid, const QString &message, bool refusedImage)
{
    if (uid != m_activeUid || !m_processing)
        return;
    qWarning() << "[ENGINE] Processing error:" << message;
    m_errorRefusedImage = refusedImage;
    setErrorText(message);
    setStatusText(QString());
    setProgressValues(0.0, 0.0);
    setProcessing(false);
    emit procError(message);
}

void TEngineController::workerCancelled(quint64 uid)
{
    if (uid != m_activeUid || !m_processing)
        return;
    setStatusText(QString());
    setProgressValues(0.0, 0.0);
    setProcessing(false);
    if (uid == m_cancelledUid)
        emit canceled();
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
    m_autopilot->start(image, options);
}

void TEngineController::prepareAutoPilot(int analyses)
{
    m_autopilot->prepare(analyses);
}

void TEngineController::imageUnderstanding(const QVariantMap &image, const QVariantMap &options)
{
    m_autopilot->startImageUnderstanding(image, options);
}

void TEngineController::generateSuperpixels(const QVariantMap &image, double brushSize)
{
    Q_UNUSED(image)
    Q_UNUSED(brushSize)
    qInfo() << "[ENGINE] Superpixels are not available yet";
}

void TEngineController::editSubjectMask(const QVariantMap &image, const QVariantMap &subjectSettings)
{
    Q_UNUSED(image)
    Q_UNUSED(subjectSettings)
    qInfo() << "[ENGINE] Selection masks are not available yet";
}

void TEngineController::updateSelectionMaskHover(const QVariantMap &image, const QVariantMap &subjectSettings,
                                                 const QPointF &point)
{
    Q_UNUSED(image)
    Q_UNUSED(subjectSettings)
    Q_UNUSED(point)
}

void TEngineController::generativePreview(const QVariantMap &image, int size, const QPointF &center,
                                          const QVariantMap &controls, const QStringList &filterOrder, int index)
{
    Q_UNUSED(image)
    Q_UNUSED(size)
    Q_UNUSED(center)
    Q_UNUSED(controls)
    Q_UNUSED(filterOrder)
    Q_UNUSED(index)
    qInfo() << "[ENGINE] Generative previews are not available yet";
}

// ---------------------------------------------------------------- utilities

void TEngineController::hashInstaller(const QString &url)
{
    m_hashPool->start([this, url] {
        const QUrl u = QUrl::fromUserInput(url);
        QStringList candidates;
        if (u.isLocalFile())
            candidates << u.toLocalFile();
        else if (QFileInfo(url).isAbsolute())
            candidates << url;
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
            if (hash.addData(&file)) {
                hex = QString::fromLatin1(hash.result().toHex());
                break;
            }
        }
        if (hex.isEmpty())
            qWarning() << "[ENGINE] No installer found for" << url;
        QMetaObject::invokeMethod(this, [this, url, hex] { emit hashCalculated(url, hex); }, Qt::QueuedConnection);
    });
}

void TEngineController::clearImageCache()
{
    m_worker->clearCaches();
    qInfo() << "[ENGINE] Image cache cleared";
}
