#pragma once

#include "AutoPilotPreferences.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <memory>

class QThreadPool;

// Vureruviz analysis: measures noise, blur, faces, subject, text, lighting and
// colour cast of an image on a worker thread and proposes the enhancements,
// models and strengths, following the preferences.
//
// Every start() answers with problemsUpdated() reports (each cumulative: it
// carries every key known so far) and then exactly one finished(). Signals are
// emitted on the analyzer's thread and carry the uid of the image they belong
// to, also when that image is no longer the engine's input.
class AutoPilotAnalyzer : public QObject
{
    Q_OBJECT
public:
    explicit AutoPilotAnalyzer(QObject *parent = nullptr);
    ~AutoPilotAnalyzer() override;   // waits for running analyses

    AutoPilotPreferences preferences() const { return m_preferences; }
    void setPreferences(const AutoPilotPreferences &preferences);
    [[nodiscard]] bool setPreference(const QString &name, const QVariant &value) { return m_preferences.set(name, value); }

    // The engine's model information (category -> model -> {"gui": {"parameters": ...}}).
    // Used for the defaults of proposed parameters and for categories whose
    // model the analysis does not choose itself.
    QVariantMap modelParamInfo() const { return m_modelParamInfo; }
    void setModelParamInfo(const QVariantMap &info) { m_modelParamInfo = info; }

    // imageMap: a reader image-data map ("uid", "image" holding an ImageData,
    // "canOpenInRAWPipeline", "resolution", ...). options: empty,
    // {"regenerateMask": true} or {"forceFaceDetect": true}.
    void start(const QVariantMap &imageMap, const QVariantMap &options = {});

    // Colour/texture embedding and genre probabilities; options
    // {"runEmbeddings": bool, "runGenre": bool}.
    void startImageUnderstanding(const QVariantMap &imageMap, const QVariantMap &options = {});

    // Analyses started and not finished yet.
    int runningCount() const { return m_running.load(); }
    // Analyses run at once, and helper threads beside them.
    int analysisThreads() const;
    int helperThreads() const;

    // Blocks until every started analysis has posted its signals (tests, shutdown).
    void waitForDone();

    // For a batch: lets `analyses` analyses run at once (two by default),
    // each with a helper of its own (one by default, shared), and loads what
    // each analysis thread keeps (the face cascades) in the background, so
    // that the first analyses do not wait for it.
    void prepare(int analyses);

signals:
    void problemsUpdated(const QString &uid, const QVariantMap &problems);
    void finished(const QString &uid, const QVariantMap &settings);
    void imageUnderstandingFinished(const QString &uid, const QVariantMap &extractions);
    void embeddingIntelligenceFinished(const QString &uid, const QVariantMap &intelligence);
    void runningChanged();

private:
    AutoPilotPreferences m_preferences;
    QVariantMap m_modelParamInfo;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<QThreadPool> m_helpers;   // measurements beside an analysis
    std::shared_ptr<std::atomic<bool>> m_abort;
    std::atomic<int> m_running{0};
};
