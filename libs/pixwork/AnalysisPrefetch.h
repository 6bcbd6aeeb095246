#pragma once

#include "ImageData.h"
#include "autopilot/AutoPilotPreferences.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AutoPilotAnalyzer;

// Analyses run ahead of an image's turn in a batch. The reports of each run
// are kept by the image (its pixel buffer, held while the entry lives), the
// kind of analysis, its options and the preferences it ran with. A later
// request for the same analysis of the same image takes them instead of
// running again: the reports are handed out once more, in their order and
// under the request's uid, at once when the run has ended, else when it
// ends; of the problem reports, each holding the keys of those before it,
// only the last. A run ahead emits nothing by itself.
class AnalysisPrefetch : public QObject
{
    Q_OBJECT
public:
    enum class Kind { AutoPilot, ImageUnderstanding };

    explicit AnalysisPrefetch(QObject *parent = nullptr);
    ~AnalysisPrefetch() override;   // waits for the runs ahead

    // Starts `kind` on `imageMap` (a reader image-data map) unless the same
    // run is held already. An image without pixels starts nothing.
    void start(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
               const AutoPilotPreferences &preferences, const QVariantMap &modelParamInfo);

    // Whether the request is answered from a run ahead; it then gets its
    // reports through this object's signals, never in the caller's stack.
    bool answer(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
                const AutoPilotPreferences &preferences);

    // Forgets every run ahead; a run a request still waits for answers it
    // first and is forgotten then.
    void clear();

    // Runs held, ended or not (tests).
    int heldCount() const { return int(m_entries.size()); }

    // At most this many runs are held; the oldest that no request waits for
    // go first.
    static constexpr int kMaxEntries = 8;

signals:
    void problemsUpdated(const QString &uid, const QVariantMap &problems);
    void finished(const QString &uid, const QVariantMap &settings);
    void imageUnderstandingFinished(const QString &uid, const QVariantMap &extractions);
    void embeddingIntelligenceFinished(const QString &uid, const QVariantMap &intelligence);

private:
    enum class Report { Problems, Finished, Understanding, Intelligence };
    struct Entry
    {
        Kind kind = Kind::AutoPilot;
        ImageData image;               // keeps the buffer, so its address names it
        bool raw = false;
        double resolution = 0;
        QVariantMap options;
        QVariantMap preferences;
        QString runUid;                // the uid the run ahead carries
        QList<QPair<Report, QVariantMap>> reports;
        bool ended = false;
        bool forgotten = false;        // cleared while a request waited
        QStringList waiting;           // request uids to answer when it ends
        QString path;                  // the image's file, for the stage timeline
        qint64 started = -1;           // StageTimeline::now() at the start
    };

    static QVariantMap preferenceMap(const AutoPilotPreferences &preferences);
    Entry *find(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
                const QVariantMap &preferences);
    Entry *entryOf(const QString &runUid);
    void record(const QString &runUid, Report report, const QVariantMap &value, bool ends);
    void replay(const Entry &entry, const QString &uid);
    void trim();

    std::unique_ptr<AutoPilotAnalyzer> m_analyzer;
    std::vector<std::unique_ptr<Entry>> m_entries;   // oldest first
    quint64 m_runs = 0;
};
