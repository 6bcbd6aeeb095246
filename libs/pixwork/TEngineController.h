#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

#include "autopilot/AutoPilotPreferences.h"

class QThreadPool;
class AutoPilotAnalyzer;
class AnalysisPrefetch;

namespace pixwork {
class EngineWorker;
class MaskWorker;
class SelectionCache;
}

// The processing engine: takes the current input image and the controls map,
// processes a region of the image (or the whole crop) through the enabled
// filters on a worker thread and answers with `procResult`. Runs the
// image analysis that proposes enhancements. Every call returns at once;
// answers arrive as queued signals and property changes on this object's thread.
class TEngineController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap inputImage READ inputImage WRITE setInputImage NOTIFY inputImageChanged)
    Q_PROPERTY(QVariantMap params READ params WRITE setParams NOTIFY paramsChanged)
    Q_PROPERTY(QString modelDirectory READ modelDirectory WRITE setModelDirectory NOTIFY modelDirectoryChanged)
    Q_PROPERTY(bool exporting READ exporting WRITE setExporting NOTIFY exportingChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString appVersion READ appVersion WRITE setAppVersion NOTIFY appVersionChanged)
    Q_PROPERTY(int deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(bool exportIsDng READ exportIsDng WRITE setExportIsDng NOTIFY exportIsDngChanged)
    Q_PROPERTY(QColor overlayColor READ overlayColor WRITE setOverlayColor NOTIFY overlayColorChanged)
    Q_PROPERTY(bool isCli READ isCli WRITE setIsCli NOTIFY isCliChanged)
    Q_PROPERTY(bool showMinorSettings READ showMinorSettings WRITE setShowMinorSettings NOTIFY showMinorSettingsChanged)
    Q_PROPERTY(bool useNeuralEngine READ useNeuralEngine WRITE setUseNeuralEngine NOTIFY useNeuralEngineChanged)
    Q_PROPERTY(bool recommendFilters READ recommendFilters WRITE setRecommendFilters NOTIFY recommendFiltersChanged)
    Q_PROPERTY(QString faceDetection READ faceDetection WRITE setFaceDetection NOTIFY faceDetectionChanged)
    Q_PROPERTY(QStringList faceParts READ faceParts WRITE setFaceParts NOTIFY facePartsChanged)
    Q_PROPERTY(int faceStrength READ faceStrength WRITE setFaceStrength NOTIFY faceStrengthChanged)
    Q_PROPERTY(QString sharpeningModel READ sharpeningModel WRITE setSharpeningModel NOTIFY sharpeningModelChanged)
    Q_PROPERTY(QStringList sharpenBlurs READ sharpenBlurs WRITE setSharpenBlurs NOTIFY sharpenBlursChanged)
    Q_PROPERTY(QString upscalingModel READ upscalingModel WRITE setUpscalingModel NOTIFY upscalingModelChanged)
    Q_PROPERTY(bool enableDownscaling READ enableDownscaling WRITE setEnableDownscaling NOTIFY enableDownscalingChanged)
    Q_PROPERTY(QString upscalingType READ upscalingType WRITE setUpscalingType NOTIFY upscalingTypeChanged)
    Q_PROPERTY(double upscalingFactor READ upscalingFactor WRITE setUpscalingFactor NOTIFY upscalingFactorChanged)
    Q_PROPERTY(int upscalingParam1Strength READ upscalingParam1Strength WRITE setUpscalingParam1Strength NOTIFY upscalingParam1StrengthChanged)
    Q_PROPERTY(int upscalingParam2Strength READ upscalingParam2Strength WRITE setUpscalingParam2Strength NOTIFY upscalingParam2StrengthChanged)
    Q_PROPERTY(bool resizingSupported READ resizingSupported WRITE setResizingSupported NOTIFY resizingSupportedChanged)
    Q_PROPERTY(int resolutionUnit READ resolutionUnit WRITE setResolutionUnit NOTIFY resolutionUnitChanged)
    Q_PROPERTY(double resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(QString denoisingModel READ denoisingModel WRITE setDenoisingModel NOTIFY denoisingModelChanged)
    Q_PROPERTY(QStringList denoiseLevels READ denoiseLevels WRITE setDenoiseLevels NOTIFY denoiseLevelsChanged)
    Q_PROPERTY(QString denoisingRawModel READ denoisingRawModel WRITE setDenoisingRawModel NOTIFY denoisingRawModelChanged)
    Q_PROPERTY(QStringList denoiseRawLevels READ denoiseRawLevels WRITE setDenoiseRawLevels NOTIFY denoiseRawLevelsChanged)
    Q_PROPERTY(int denoiseRawStrength READ denoiseRawStrength WRITE setDenoiseRawStrength NOTIFY denoiseRawStrengthChanged)
    Q_PROPERTY(QString conflictResolutionPref READ conflictResolutionPref WRITE setConflictResolutionPref NOTIFY conflictResolutionPrefChanged)
    Q_PROPERTY(bool adjustColor READ adjustColor WRITE setAdjustColor NOTIFY adjustColorChanged)
    Q_PROPERTY(int exposureStrength READ exposureStrength WRITE setExposureStrength NOTIFY exposureStrengthChanged)
    Q_PROPERTY(int exposureRAWStrength READ exposureRAWStrength WRITE setExposureRAWStrength NOTIFY exposureRAWStrengthChanged)
    Q_PROPERTY(int temperatureValue READ temperatureValue WRITE setTemperatureValue NOTIFY temperatureValueChanged)
    Q_PROPERTY(int opacityValue READ opacityValue WRITE setOpacityValue NOTIFY opacityValueChanged)
    Q_PROPERTY(QString textModel READ textModel WRITE setTextModel NOTIFY textModelChanged)
    Q_PROPERTY(int textStrength READ textStrength WRITE setTextStrength NOTIFY textStrengthChanged)
    Q_PROPERTY(QVariantMap personalizations READ personalizations WRITE setPersonalizations NOTIFY personalizationsChanged)

    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double totalProgress READ totalProgress NOTIFY totalProgressChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString finishedFilter READ finishedFilter NOTIFY finishedFilterChanged)
    Q_PROPERTY(bool downloadingModels READ downloadingModels NOTIFY downloadingModelsChanged)
    Q_PROPERTY(QVariantMap modelParamInfo READ modelParamInfo NOTIFY modelParamInfoChanged)
    Q_PROPERTY(QVariantMap procResult READ procResult NOTIFY procResultChanged)
    Q_PROPERTY(int totalInpaintCount READ totalInpaintCount NOTIFY totalInpaintCountChanged)

public:
    // A step's progress reaches the window at most once per this many ms
    // (and by at least a hundredth), its end always: each report changes
    // what the views bind to, and every change has the window drawn again.
    static constexpr qint64 progressIntervalMs = 100;
    // Whether a worker's progress is passed on, given the last one passed
    // on (-1 for none yet) and the time since.
    static bool progressWorthReporting(double progress, double lastReported, qint64 msSinceLast);

    explicit TEngineController(QObject *parent = nullptr);
    ~TEngineController() override;

    QVariantMap inputImage() const { return m_inputImage; }
    void setInputImage(const QVariantMap &image);
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params);
    QString modelDirectory() const { return m_modelDirectory; }
    void setModelDirectory(const QString &path);
    bool exporting() const { return m_exporting; }
    void setExporting(bool exporting);
    QString token() const { return m_token; }
    void setToken(const QString & value);
    QString appVersion() const { return m_appVersion; }
    void setAppVersion(const QString & value);
    int deviceId() const { return m_deviceId; }
    void setDeviceId(int value);
    bool exportIsDng() const { return m_exportIsDng; }
    void setExportIsDng(bool value);
    QColor overlayColor() const { return m_overlayColor; }
    void setOverlayColor(const QColor & value);
    bool isCli() const { return m_isCli; }
    void setIsCli(bool value);
    bool showMinorSettings() const { return m_showMinorSettings; }
    void setShowMinorSettings(bool value);
    bool useNeuralEngine() const { return m_useNeuralEngine; }
    void setUseNeuralEngine(bool value);

    // The Vureruviz preferences (AutoPilotPreferences): the engine holds them
    // for the analysis, and each change reaches the analysis before its
    // notification.
#define ENGINE_PREFERENCE(Type, name, setter) \
    Type name() const { return m_preferences.name; } \
    void setter(const Type &value) \
    { \
        setPreference(&AutoPilotPreferences::name, value, &TEngineController::name##Changed); \
    }
    ENGINE_PREFERENCE(bool, recommendFilters, setRecommendFilters)
    ENGINE_PREFERENCE(QString, faceDetection, setFaceDetection)
    ENGINE_PREFERENCE(QStringList, faceParts, setFaceParts)
    ENGINE_PREFERENCE(int, faceStrength, setFaceStrength)
    ENGINE_PREFERENCE(QString, sharpeningModel, setSharpeningModel)
    ENGINE_PREFERENCE(QStringList, sharpenBlurs, setSharpenBlurs)
    ENGINE_PREFERENCE(QString, upscalingModel, setUpscalingModel)
    ENGINE_PREFERENCE(bool, enableDownscaling, setEnableDownscaling)
    ENGINE_PREFERENCE(QString, upscalingType, setUpscalingType)
    ENGINE_PREFERENCE(double, upscalingFactor, setUpscalingFactor)
    ENGINE_PREFERENCE(int, upscalingParam1Strength, setUpscalingParam1Strength)
    ENGINE_PREFERENCE(int, upscalingParam2Strength, setUpscalingParam2Strength)
    ENGINE_PREFERENCE(bool, resizingSupported, setResizingSupported)
    ENGINE_PREFERENCE(int, resolutionUnit, setResolutionUnit)
    ENGINE_PREFERENCE(double, resolution, setResolution)
    ENGINE_PREFERENCE(QString, denoisingModel, setDenoisingModel)
    ENGINE_PREFERENCE(QStringList, denoiseLevels, setDenoiseLevels)
    ENGINE_PREFERENCE(QString, denoisingRawModel, setDenoisingRawModel)
    ENGINE_PREFERENCE(QStringList, denoiseRawLevels, setDenoiseRawLevels)
    ENGINE_PREFERENCE(int, denoiseRawStrength, setDenoiseRawStrength)
    ENGINE_PREFERENCE(QString, conflictResolutionPref, setConflictResolutionPref)
    ENGINE_PREFERENCE(bool, adjustColor, setAdjustColor)
    ENGINE_PREFERENCE(int, exposureStrength, setExposureStrength)
    ENGINE_PREFERENCE(int, exposureRAWStrength, setExposureRAWStrength)
    ENGINE_PREFERENCE(int, temperatureValue, setTemperatureValue)
    ENGINE_PREFERENCE(int, opacityValue, setOpacityValue)
    ENGINE_PREFERENCE(QString, textModel, setTextModel)
    ENGINE_PREFERENCE(int, textStrength, setTextStrength)
    ENGINE_PREFERENCE(QVariantMap, personalizations, setPersonalizations)
#undef ENGINE_PREFERENCE

    bool processing() const { return m_processing; }
    double progress() const { return m_progress; }
    double totalProgress() const { return m_totalProgress; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    QString finishedFilter() const { return m_finishedFilter; }
    bool downloadingModels() const { return false; }
    QVariantMap modelParamInfo() const { return m_modelParamInfo; }
    QVariantMap procResult() const { return m_procResult; }
    int totalInpaintCount() const { return m_totalInpaintCount; }
    // Applies of the Remove filter to the current image so far: the object
    // brush's encoder is made anew for each count.
    Q_INVOKABLE void setTotalInpaintCount(int count);

    // Processing of `roi` (input pixels) through the filters of `filterOrder`.
    // A new request replaces a running one, which then reports nothing.
    Q_INVOKABLE void procRequest(const QRectF &roi, const QStringList &filterOrder);
    // The "scale" a result of these controls and filter order carries: that
    // of the first enabled filter of the order that changes the size, else 1.
    Q_INVOKABLE double outputScale(const QVariantMap &controls, const QStringList &filterOrder) const;
    // Command-line form: sets input and controls, then requests `region`, or
    // the whole image when `full` is true and the region is empty.
    Q_INVOKABLE void startProc(const QVariantMap &input, const QRect &region, const QVariantMap &controls,
                               const QStringList &filterOrder, bool full);

    Q_INVOKABLE void autoPilot(const QVariantMap &image, const QVariantMap &options = {});
    // Gets the analysis ready in the background ahead of a batch in which
    // `analyses` images are analysed at once.
    void prepareAutoPilot(int analyses);
    Q_INVOKABLE void imageUnderstanding(const QVariantMap &image, const QVariantMap &options = {});
    // Runs ahead, for an image read ahead of its turn in a batch, the analyses
    // the window will ask for: options {"autoPilot": its options,
    // "imageUnderstanding": its options}, each key present starting one. A
    // later autoPilot() or imageUnderstanding() of the same image object with
    // the same options and preferences takes the kept reports, under its own
    // uid, instead of running again. The run ahead itself emits nothing.
    // With "regenerateMask" in the analysis' options the subject mask of the
    // image is made ahead too, and the later mask request of the same image
    // object takes it.
    Q_INVOKABLE void prefetchAnalysis(const QVariantMap &image, const QVariantMap &options);
    // Forgets the analyses run ahead (a batch ended or was reset).
    Q_INVOKABLE void clearPrefetchedAnalysis();
    // The window's own stages in the stage timeline (VORNE_STAGE_TIMELINE):
    // the clock in microseconds (-1 while the timeline is off), and a stage
    // of the image `image` that began at `start` and ends now, on the
    // calling thread.
    Q_INVOKABLE double timelineNow() const;
    Q_INVOKABLE void timelineStage(double start, const QString &stage, const QString &image) const;
    // Makes the selection `subjectSettings` asks for over `image` (a reader
    // image-data map) ahead of the render that applies it, on threads of its
    // own (as many as analyses run at once, see prepareAutoPilot), into the
    // cache the renders read: a render of the same image object takes it,
    // waiting for it while it is being made. A whole-image selection needs
    // nothing.
    // The model mask the selection was made from is not kept: only the
    // selection serves the render.
    void prepareSelection(const QVariantMap &image, const QVariantMap &subjectSettings);
    // Drops the masks kept of `image` (a reader image-data map) once nothing
    // will ask for them again (the command line's image has been rendered).
    void forgetSelections(const QVariantMap &image);
    // Selection masks made from pixels so far by renders, mask requests and
    // prepareSelection (tests).
    int selectionsMadeCount() const;
    // Analyses run ahead and held (tests).
    int prefetchedAnalysisCount() const;
    // Mask work runs on a worker of its own, never behind a render; every
    // answer carries its image's uid. A newer request of the same kind for
    // the same image replaces one not yet answered.
    //
    // superpixelsGenerated(uid, brushSize, labels): the label image at the
    // grain `brushSize` (0.5, 0.25, 0.125), one float channel of label
    // numbers on a reduced copy of the image.
    Q_INVOKABLE void generateSuperpixels(const QVariantMap &image, double brushSize);
    // maskGenerated(uid, maskHashes, brushTextures): every model computed for
    // the image so far -> its texture id; texture ids -> 8-bit masks of at
    // most 2048 pixels a side (the models' masks, and the area of each
    // Super-pixel and Object stroke under the stroke's "id"). Each call is
    // answered once, unless a newer call for the same image replaces it.
    Q_INVOKABLE void editSubjectMask(const QVariantMap &image, const QVariantMap &subjectSettings);
    // subjectMaskHoverUpdated(mask): the object under `point` (input pixels)
    // as an 8-bit mask on the encoder's reduced image; null for none.
    Q_INVOKABLE void updateSelectionMaskHover(const QVariantMap &image, const QVariantMap &subjectSettings,
                                              const QPointF &point);
    // boundingBoxCalculated(rect): the box of the strokes' areas in input
    // pixels, empty for none.
    Q_INVOKABLE void calculateBoundingBox(const QVariantMap &image, const QVariantMap &subjectSettings);
    // Prepares the object brush's encoder of the image, between samProcessing
    // and samDoneProcessing.
    Q_INVOKABLE void cacheSamEncoder(const QVariantMap &image);
    // generativePreviewFinished(uid, image): the square of `size` input
    // pixels around `center` of `image` (moved into the image) through the
    // filters of `filterOrder` up to `index` (the filter being edited, forced
    // on), then the first enabled upscale after it, with `controls`; uid is
    // TMaskController::generativePreviewUid of the image, centre and size.
    // Previews wait in their own first-in first-out queue, run before a
    // waiting region request, are never replaced by one and leave procResult
    // alone; cancelProc ends them with the rest.
    Q_INVOKABLE void generativePreview(const QVariantMap &image, double size, const QPointF &center,
                                       const QVariantMap &controls, const QStringList &filterOrder, int index);
    // Answers hashCalculated(url, sha256 hex), "" when no installer file is present.
    Q_INVOKABLE void hashInstaller(const QString &url);
    Q_INVOKABLE void clearImageCache();
    // Every image is closed: what the engine, the analyses and the masks
    // kept for them goes, and the memory it held goes back to the system.
    Q_INVOKABLE void releaseClosedImages();

    // Bytes one request may use; larger requests fail with "Out of memory".
    // Without a budget set, PixelMemory::requestBudget().
    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const;
    // Called on the worker thread once a request has posted its answer, before
    // the worker takes the next one (tests hold the worker there).
    void setRequestDoneHook(std::function<void(quint64 requestUid)> hook);
    // The simulated cloud's store: "cloud" under the cache folder unless
    // set, holding at most `bytes` (4 GiB unless set).
    void setCloudStore(const QString &folder, qint64 bytes);
    QString cloudFolder() const;

    // Whether the last procError refused the request's image before
    // processing it (its size, its pixel format, its region, or more memory
    // than the budget allows) rather than reporting a failure of the engine:
    // a batch can go on with its next image.
    bool errorRefusedImage() const { return m_errorRefusedImage; }

signals:
    void inputImageChanged();
    void paramsChanged();
    void modelDirectoryChanged();
    void exportingChanged();
    void tokenChanged();
    void appVersionChanged();
    void deviceIdChanged();
    void exportIsDngChanged();
    void overlayColorChanged();
    void isCliChanged();
    void showMinorSettingsChanged();
    void useNeuralEngineChanged();
    void recommendFiltersChanged();
    void faceDetectionChanged();
    void facePartsChanged();
    void faceStrengthChanged();
    void sharpeningModelChanged();
    void sharpenBlursChanged();
    void upscalingModelChanged();
    void enableDownscalingChanged();
    void upscalingTypeChanged();
    void upscalingFactorChanged();
    void upscalingParam1StrengthChanged();
    void upscalingParam2StrengthChanged();
    void resizingSupportedChanged();
    void resolutionUnitChanged();
    void resolutionChanged();
    void denoisingModelChanged();
    void denoiseLevelsChanged();
    void denoisingRawModelChanged();
    void denoiseRawLevelsChanged();
    void denoiseRawStrengthChanged();
    void conflictResolutionPrefChanged();
    void adjustColorChanged();
    void exposureStrengthChanged();
    void exposureRAWStrengthChanged();
    void temperatureValueChanged();
    void opacityValueChanged();
    void textModelChanged();
    void textStrengthChanged();
    void personalizationsChanged();

    void processingChanged();
    void progressChanged();
    void totalProgressChanged();
    void statusChanged();
    void errorChanged();
    void finishedFilterChanged();
    void downloadingModelsChanged();
    void modelParamInfoChanged();
    void procResultChanged();
    void totalInpaintCountChanged();

    // Stops the running request (callable from QML; every handler sees it).
    void cancelProc();
    // A request ended by cancelProc, without a result.
    void canceled();
    void procError(const QString &message);
    void hashCalculated(const QString &url, const QString &hash);
    void lowSpaceWarning(const QString &volume, bool critical);
    void saveNetworkRequestId(const QString &filter, const QString &requestId);

    void autoProblemsUpdated(const QString &uid, const QVariantMap &problems);
    void autoPilotFinished(const QString &uid, const QVariantMap &settings);
    void maskGenerated(const QString &uid, const QVariantMap &maskHashes, const QVariantMap &brushTextures);
    void imageUnderstandingFinished(const QString &uid, const QVariantMap &extractions);
    void embeddingIntelligenceFinished(const QString &uid, const QVariantMap &intelligence);
    void superpixelsGenerated(const QString &uid, double brushSize, const QVariant &image);
    void subjectMaskHoverUpdated(const QVariant &mask);
    void generativePreviewFinished(const QString &uid, const QVariant &imageData);
    void boundingBoxCalculated(const QRectF &rect);
    void samProcessing();
    void samDoneProcessing();

private:
    friend class pixwork::EngineWorker;
    void onCancelProc();
    // Marks a request's result as a generative preview's (its uid); a
    // request without previewUid is the preview's.
    static constexpr const char *kGenerativePreviewKey = "generativePreviewUid";
    void submitRequest(const QVariantMap &input, const QVariantMap &params, const QRectF &roi,
                       const QStringList &filterOrder, const QString *previewUid);
    // A request queued or running whose answer is still awaited.
    bool isLive(quint64 uid) const { return (uid != 0 && uid == m_activeUid) || m_previewUids.contains(uid); }
    // Forgets a request that has answered; false when it was not awaited.
    bool endRequest(quint64 uid);
    // The one setter behind every preference property: a changed value goes
    // to the analysis, then its property notifies.
    template<typename T>
    void setPreference(T AutoPilotPreferences::*field, const T &value, void (TEngineController::*changed)())
    {
        if (m_preferences.*field == value)
            return;
        m_preferences.*field = value;
        handPreferencesToAnalysis();
        emit (this->*changed)();
    }
    void handPreferencesToAnalysis();
    void checkFreeSpace();
    void publishModelParamInfoLater();

    // Called on this object's thread by the worker.
    void workerStep(quint64 uid, const QString &status, const QString &finishedFilter, double totalProgress);
    void workerProgress(quint64 uid, double progress, double totalProgress);
    void workerFinished(quint64 uid, const QVariantMap &result);
    void workerFailed(quint64 uid, const QString &message, bool refusedImage = false);
    void workerCancelled(quint64 uid);
    // A cloud request's new id, reported only for a request still awaited
    // whose image is still the input: the id is stored on the current image.
    void workerRequestId(quint64 uid, const QString &imageUid, const QString &filter, const QString &requestId);

    // A selection mask made on the mask worker, merged into the image's
    // textures on this object's thread.
    struct MaskAnswer;
    void maskFinished(const MaskAnswer &answer);
    void onAutoPilotFinished(const QString &uid, const QVariantMap &settings);

    void setProcessing(bool value);
    void setProgressValues(double progress, double total);
    void setStatusText(const QString &status);
    void setFinishedFilterText(const QString &step);
    void setErrorText(const QString &error);

    QVariantMap m_inputImage;
    QVariantMap m_params;
    QString m_modelDirectory;
    bool m_exporting = false;
    QString m_token = QString();
    QString m_appVersion = QString();
    int m_deviceId = -1;
    bool m_exportIsDng = false;
    QColor m_overlayColor = QColor(QStringLiteral("#80ff0000"));
    bool m_isCli = false;
    bool m_showMinorSettings = false;
    bool m_useNeuralEngine = true;
    AutoPilotPreferences m_preferences;

    bool m_processing = false;
    double m_progress = 0.0;
    double m_totalProgress = 0.0;
    QString m_status;
    QString m_error;
    bool m_errorRefusedImage = false;
    QString m_finishedFilter;
    QVariantMap m_modelParamInfo;
    // Before the first result: no request answered yet.
    QVariantMap m_procResult {{QStringLiteral("requestUid"), qint64(0)}};

    quint64 m_requestCounter = 0;
    // The awaited region request (0: none) and previews, in order.
    quint64 m_activeUid = 0;
    QList<quint64> m_previewUids;
    // Requests ended by cancelProc whose end has not been reported yet.
    QSet<quint64> m_cancelledUids;
    QString m_cloudFolder;
    qint64 m_cloudStoreBytes = qint64(4) << 30;
    QStringList m_warnedVolumes;

    int m_totalInpaintCount = 0;
    // The masks of the last images: model -> texture id, id -> texture.
    struct ImageMasks
    {
        QVariantMap hashes;
        QVariantMap modelTextures;
        quint64 latestCall = 0;
    };
    QHash<QString, ImageMasks> m_masks;
    QStringList m_maskImages;   // most recent last
    quint64 m_maskCalls = 0;
    // Analyses asked to report the "Subject" mask first, and their held results.
    QHash<QString, QVariantMap> m_heldAutoPilot;
    QSet<QString> m_autoMaskPending;

    std::shared_ptr<pixwork::SelectionCache> m_selections;
    std::unique_ptr<pixwork::EngineWorker> m_worker;
    std::unique_ptr<pixwork::MaskWorker> m_maskWorker;
    struct MaskInput;
    std::shared_ptr<MaskInput> m_maskInput;
    std::unique_ptr<QThreadPool> m_hashPool;
    AutoPilotAnalyzer *m_autopilot = nullptr;
    // The analyses run ahead; made by the first prefetchAnalysis().
    std::unique_ptr<AnalysisPrefetch> m_prefetch;
    // Images whose subject mask was made ahead, newest last: the image (held,
    // so that its pixels cannot be freed and their address given to another
    // image) and the key its masks are kept under.
    struct AheadMask {
        QVariant image;
        QString key;
    };
    QList<AheadMask> m_aheadMasks;
    void prefetchSubjectMask(const QVariantMap &image);
    // The key of the masks made ahead for these very pixels, else empty.
    QString aheadMaskKey(const QVariant &image) const;
    // prepareSelection's threads (made by its first call) and the flag that
    // stops their work when the engine goes.
    int m_aheadJobs = 1;
    std::unique_ptr<QThreadPool> m_selectionPool;
    std::shared_ptr<std::atomic_bool> m_selectionStop = std::make_shared<std::atomic_bool>(false);
};
