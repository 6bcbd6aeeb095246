/*
 * Runs analyses before they are asked for, keeps their reports and replays them to a later request
 * for the same work. start() files an entry and launches the analyzer under a uid of its own; the
 * analyzer's signals reach record(), which finds the entry by that uid and stores the report.
 * answer() looks an entry up by image, options and preferences, then replays it or puts the
 * request on its waiting list, which record() serves when the run ends. clear() and trim() never
 * remove an entry that a request waits for, and a late report for a removed entry is ignored.
 */
#include "AnalysisPrefetch.h"

#include "autopilot/AutoPilotAnalyzer.h"
#include "StageTimeline.h"

#include <QMetaObject>

#include <algorithm>

namespace {

const void *bufferOf(const ImageData &image)
{
    return image.isNull() ? nullptr : static_cast<const void *>(image.pixels().data);
}

} // namespace

AnalysisPrefetch::AnalysisPrefetch(QObject *parent)
    : QObject(parent), m_analyzer(std::make_unique<AutoPilotAnalyzer>())
{
    // The last argument of record() tells whether the report ends its run: finished does so for an
    // autopilot run, the embedding intelligence for an understanding run.
    AutoPilotAnalyzer *analyzer = m_analyzer.get();
    connect(analyzer, &AutoPilotAnalyzer::problemsUpdated, this,
            [this](const QString &uid, const QVariantMap &problems) { record(uid, Report::Problems, problems, false); });
    connect(analyzer, &AutoPilotAnalyzer::finished, this,
            [this](const QString &uid, const QVariantMap &settings) { record(uid, Report::Finished, settings, true); });
    connect(analyzer, &AutoPilotAnalyzer::imageUnderstandingFinished, this,
            [this](const QString &uid, const QVariantMap &extractions) {
                record(uid, Report::Understanding, extractions, false);
            });
    // Posted right after the understanding's answer: the run's last report.
    connect(analyzer, &AutoPilotAnalyzer::embeddingIntelligenceFinished, this,
            [this](const QString &uid, const QVariantMap &intelligence) {
                record(uid, Report::Intelligence, intelligence, true);
            });
}

AnalysisPrefetch::~AnalysisPrefetch()
{
    // The analyzer's reports go to this object: it goes first.
    m_analyzer.reset();
}

QVariantMap AnalysisPrefetch::preferenceMap(const AutoPilotPreferences &preferences)
{
    // Flattened into a map so that find() can compare the preferences by value with those an entry
    // ran with.
    QVariantMap map;
    for (const QString &name : AutoPilotPreferences::names())
        map.insert(name, preferences.get(name));
    return map;
}

AnalysisPrefetch::Entry *AnalysisPrefetch::find(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
                                                const QVariantMap &preferences)
{
    const ImageData image = ImageData::fromVariant(imageMap.value(QStringLiteral("image")));
    const void *buffer = bufferOf(image);
    if (!buffer)
        return nullptr;
    // The buffer address stands for the pixels. That works because each entry holds its image,
    // which keeps the address from being used again. The raw flag and the resolution are compared
    // too, as the same pixels may come with other values.
    const bool raw = imageMap.value(QStringLiteral("canOpenInRAWPipeline")).toBool();
    const double resolution = imageMap.value(QStringLiteral("resolution")).toDouble();
    for (const auto &entry : m_entries) {
        if (entry->forgotten || entry->kind != kind || bufferOf(entry->image) != buffer
            || entry->image.size() != image.size() || entry->raw != raw || entry->resolution != resolution
            || entry->options != options || entry->preferences != preferences)
            continue;
        return entry.get();
    }
    return nullptr;
}

AnalysisPrefetch::Entry *AnalysisPrefetch::entryOf(const QString &runUid)
{
    for (const auto &entry : m_entries) {
        if (entry->runUid == runUid)
            return entry.get();
    }
    return nullptr;
}

void AnalysisPrefetch::start(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
                             const AutoPilotPreferences &preferences, const QVariantMap &modelParamInfo)
{
    const QVariantMap preferenceValues = preferenceMap(preferences);
    if (find(kind, imageMap, options, preferenceValues))
        return;
    auto entry = std::make_unique<Entry>();
    entry->kind = kind;
    entry->image = ImageData::fromVariant(imageMap.value(QStringLiteral("image")));
    if (entry->image.isNull())
        return;
    entry->raw = imageMap.value(QStringLiteral("canOpenInRAWPipeline")).toBool();
    entry->resolution = imageMap.value(QStringLiteral("resolution")).toDouble();
    entry->options = options;
    entry->preferences = preferenceValues;
    entry->runUid = QStringLiteral("ahead|%1").arg(++m_runs);
    entry->path = imageMap.value(QStringLiteral("filepath")).toString();
    entry->started = StageTimeline::now();

    // The analyzer gets the map under the run's uid instead of the image's, so that its reports
    // lead back to this entry. The uid is read before the entry moves into the list, where trim()
    // may drop even the newest one.
    QVariantMap runMap = imageMap;
    runMap.insert(QStringLiteral("uid"), entry->runUid);
    m_entries.push_back(std::move(entry));
    trim();
    if (kind == Kind::AutoPilot) {
        m_analyzer->setPreferences(preferences);
        m_analyzer->setModelParamInfo(modelParamInfo);
        m_analyzer->start(runMap, options);
    } else {
        m_analyzer->startImageUnderstanding(runMap, options);
    }
}

bool AnalysisPrefetch::answer(Kind kind, const QVariantMap &imageMap, const QVariantMap &options,
                              const AutoPilotPreferences &preferences)
{
    Entry *entry = find(kind, imageMap, options, preferenceMap(preferences));
    if (!entry)
        return false;
    const QString uid = imageMap.value(QStringLiteral("uid")).toString();
    if (!entry->ended) {
        entry->waiting.append(uid);
        return true;
    }
    // A copy: the entry may be cleared before the answer goes out.
    QMetaObject::invokeMethod(this, [this, copy = *entry, uid] { replay(copy, uid); }, Qt::QueuedConnection);
    return true;
}

void AnalysisPrefetch::record(const QString &runUid, Report report, const QVariantMap &value, bool ends)
{
    Entry *entry = entryOf(runUid);
    if (!entry)
        return;   // cleared, or pushed out by newer runs
    entry->reports.append({report, value});
    if (!ends)
        return;
    entry->ended = true;
    StageTimeline::record(entry->started,
                          entry->kind == Kind::AutoPilot ? "analysis ahead" : "understanding ahead", entry->path);
    // What the replay needs is taken out first: receivers of the signals may call start(),
    // answer() or clear() and so change the list in which the entry lives.
    const QStringList waiting = std::exchange(entry->waiting, {});
    const Entry copy = *entry;
    // A cleared entry was kept only for its waiting requests, and those are now in the local list.
    if (entry->forgotten) {
        m_entries.erase(std::find_if(m_entries.begin(), m_entries.end(),
                                     [entry](const std::unique_ptr<Entry> &held) { return held.get() == entry; }));
    }
    for (const QString &uid : waiting)
        replay(copy, uid);
    // Entries held above the limit for their waiting requests can go now.
    trim();
}

void AnalysisPrefetch::replay(const Entry &entry, const QString &uid)
{
    const StageTimeline::Scope stage("gui:analysis-replay", entry.path);
    // Each problem report carries every key of the ones before it: the last
    // one alone leaves the receivers where all of them would, and every
    // report costs the window a round of updates.
    qsizetype lastProblems = -1;
    // For the reports problems, problems, finished the index becomes 1, so the receivers get the
    // second problem report and then the result. Without a problem report it stays -1 and matches
    // nothing.
    for (qsizetype i = 0; i < entry.reports.size(); ++i) {
        if (entry.reports.at(i).first == Report::Problems)
            lastProblems = i;
    }
    for (qsizetype i = 0; i < entry.reports.size(); ++i) {
        const auto &[report, value] = entry.reports.at(i);
        switch (report) {
        case Report::Problems:
            if (i == lastProblems)
                emit problemsUpdated(uid, value);
            break;
        case Report::Finished:
            emit finished(uid, value);
            break;
        case Report::Understanding:
            emit imageUnderstandingFinished(uid, value);
            break;
        case Report::Intelligence:
            emit embeddingIntelligenceFinished(uid, value);
            break;
        }
    }
}

void AnalysisPrefetch::clear()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // An entry with waiting requests stays until its run ends, but find() skips it from now
        // on, so no new request can join it.
        if ((*it)->waiting.isEmpty()) {
            it = m_entries.erase(it);
        } else {
            (*it)->forgotten = true;
            ++it;
        }
    }
}

void AnalysisPrefetch::trim()
{
    // Goes from the oldest entry onwards and stops once the limit is met. When requests wait on
    // too many entries, the list stays above the limit until a later call.
    for (auto it = m_entries.begin(); int(m_entries.size()) > kMaxEntries && it != m_entries.end();) {
        if ((*it)->waiting.isEmpty())
            it = m_entries.erase(it);
        else
            ++it;
    }
}
