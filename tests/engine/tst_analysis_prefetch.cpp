// Analyses run ahead of an image's turn: kept by image object, options and
// preferences, handed to the real request under its own uid, and nothing
// emitted by the run ahead itself.

#include "AnalysisPrefetch.h"
#include "EngineFixtures.h"
#include "TEngineController.h"
#include "engine/MaskWorker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <semaphore>

namespace {

const QVariantMap kMaskOptions{{QStringLiteral("regenerateMask"), true}};
const QVariantMap kUnderstandingOptions{{QStringLiteral("runEmbeddings"), true}, {QStringLiteral("runGenre"), true}};

// The same image object under another uid, as a load of a read-ahead file
// gives it.
QVariantMap withUid(QVariantMap map, const QString &uid)
{
    map.insert(QStringLiteral("uid"), uid);
    return map;
}

QVariantList uidsOf(const QSignalSpy &spy)
{
    QVariantList uids;
    for (const auto &args : spy)
        uids.append(args.at(0));
    return uids;
}

QVariantList valuesOf(const QSignalSpy &spy, int argument)
{
    QVariantList values;
    for (const auto &args : spy)
        values.append(args.at(argument));
    return values;
}

// Lets every queued answer of the event loop out, without waiting for
// threads: an answer held ahead arrives, a fresh analysis does not.
void deliverQueued()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestAnalysisPrefetch : public QObject
{
    Q_OBJECT

private slots:
    // The run ahead says nothing; the real call of the loaded image (same
    // pixels, new uid) is answered without a new analysis, with the reports
    // a fresh analysis of the image gives (of the problem reports the last),
    // under its own uid.
    void realCallTakesTheReportsAhead()
    {
        const QVariantMap ahead = fixtures::imageMap(fixtures::to8u(fixtures::scene(480, 360)), "/photos/a.jpg|ahead");
        TEngineController engine;
        QSignalSpy problems(&engine, &TEngineController::autoProblemsUpdated);
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        QSignalSpy understood(&engine, &TEngineController::imageUnderstandingFinished);
        QSignalSpy intelligence(&engine, &TEngineController::embeddingIntelligenceFinished);
        engine.prefetchAnalysis(ahead, {{"autoPilot", kMaskOptions}, {"imageUnderstanding", kUnderstandingOptions}});
        QCOMPARE(engine.prefetchedAnalysisCount(), 2);
        QTest::qWait(3000);
        QCOMPARE(problems.count() + finished.count() + understood.count() + intelligence.count(), 0);

        const QVariantMap loaded = withUid(ahead, QStringLiteral("/photos/a.jpg|7"));
        engine.setInputImage(loaded);
        engine.autoPilot(loaded, kMaskOptions);
        engine.imageUnderstanding(loaded, kUnderstandingOptions);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);   // after the subject mask
        QTRY_COMPARE_WITH_TIMEOUT(intelligence.count(), 1, 20000);
        QCOMPARE(understood.count(), 1);
        for (const QSignalSpy *spy : {&problems, &finished, &understood, &intelligence})
            for (const QVariant &uid : uidsOf(*spy))
                QCOMPARE(uid.toString(), QStringLiteral("/photos/a.jpg|7"));

        // The same answers as an engine that analyses the image itself.
        TEngineController fresh;
        QSignalSpy freshProblems(&fresh, &TEngineController::autoProblemsUpdated);
        QSignalSpy freshFinished(&fresh, &TEngineController::autoPilotFinished);
        QSignalSpy freshUnderstood(&fresh, &TEngineController::imageUnderstandingFinished);
        QSignalSpy freshIntelligence(&fresh, &TEngineController::embeddingIntelligenceFinished);
        fresh.setInputImage(loaded);
        fresh.autoPilot(loaded, kMaskOptions);
        fresh.imageUnderstanding(loaded, kUnderstandingOptions);
        QTRY_COMPARE_WITH_TIMEOUT(freshFinished.count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(freshIntelligence.count(), 1, 20000);
        // Of the problem reports, each holding every key of those before
        // it, only the last goes out: the record the window merges from
        // them is the fresh analysis' whole record.
        QVERIFY2(freshProblems.count() > 1, qPrintable(QString::number(freshProblems.count())));
        QCOMPARE(problems.count(), 1);
        QVariantMap merged;
        for (const QVariant &report : valuesOf(freshProblems, 1)) {
            const QVariantMap map = report.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                merged.insert(it.key(), it.value());
        }
        QCOMPARE(problems.at(0).at(1).toMap(), merged);
        QCOMPARE(problems.at(0).at(1), freshProblems.last().at(1));
        QCOMPARE(valuesOf(finished, 1), valuesOf(freshFinished, 1));
        QCOMPARE(valuesOf(understood, 1), valuesOf(freshUnderstood, 1));
        QCOMPARE(valuesOf(intelligence, 1), valuesOf(freshIntelligence, 1));
    }

    // Held reports go out in the next turn of the event loop, never inside
    // the caller's call; a second image's request keeps to its own uid.
    void heldReportsGoOutAtOnce()
    {
        const QVariantMap ahead = fixtures::imageMap(fixtures::to8u(fixtures::scene(400, 300)), "/photos/b.jpg|ahead");
        TEngineController engine;
        engine.prefetchAnalysis(ahead, {{"autoPilot", QVariantMap()}});
        engine.prefetchAnalysis(ahead, {{"autoPilot", QVariantMap()}});   // held already: not run twice
        QCOMPARE(engine.prefetchedAnalysisCount(), 1);
        // A request while the run is under way waits for it.
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        engine.autoPilot(withUid(ahead, QStringLiteral("first")), {});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("first"));

        engine.autoPilot(withUid(ahead, QStringLiteral("second")), {});
        QCOMPARE(finished.count(), 1);
        deliverQueued();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("second"));
        QCOMPARE(finished.at(1).at(1), finished.at(0).at(1));
        QTest::qWait(200);
        QCOMPARE(finished.count(), 2);   // each request answered once
    }

    // What a held run is kept by: the image object, the kind, the options,
    // the preferences and the image's raw flag and resolution.
    void keptByImageOptionsAndPreferences_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same image, new uid") << "" << true;
        QTest::newRow("a copy of the pixels") << "copy" << false;
        QTest::newRow("other options") << "options" << false;
        QTest::newRow("other preferences") << "preferences" << false;
        QTest::newRow("raw flag") << "raw" << false;
        QTest::newRow("resolution") << "resolution" << false;
        QTest::newRow("the other analysis") << "kind" << false;
        QTest::newRow("after clearing") << "clear" << false;
    }

    void keptByImageOptionsAndPreferences()
    {
        QFETCH(QString, change);
        QFETCH(bool, taken);
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(160, 120));
        const QVariantMap ahead = fixtures::imageMap(pixels, "/photos/c.jpg|ahead");
        AutoPilotPreferences preferences;
        AnalysisPrefetch prefetch;
        prefetch.start(AnalysisPrefetch::Kind::AutoPilot, ahead, kMaskOptions, preferences, {});
        QSignalSpy finished(&prefetch, &AnalysisPrefetch::finished);

        QVariantMap request = withUid(ahead, QStringLiteral("request"));
        QVariantMap options = kMaskOptions;
        AnalysisPrefetch::Kind kind = AnalysisPrefetch::Kind::AutoPilot;
        if (change == "copy")
            request.insert(QStringLiteral("image"), ImageData(pixels.clone()).toVariant());
        else if (change == "options")
            options.insert(QStringLiteral("forceFaceDetect"), true);
        else if (change == "preferences")
            preferences.faceStrength = 50;
        else if (change == "raw")
            request.insert(QStringLiteral("canOpenInRAWPipeline"), true);
        else if (change == "resolution")
            request.insert(QStringLiteral("resolution"), 300.0);
        else if (change == "kind")
            kind = AnalysisPrefetch::Kind::ImageUnderstanding;
        else if (change == "clear")
            prefetch.clear();
        QCOMPARE(prefetch.answer(kind, request, options, preferences), taken);
        if (taken) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
            QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("request"));
        }
    }

    // A batch that ends while a request waits for its run ahead still gets
    // its answer; then the run is gone.
    void clearingKeepsAWaitingRequest()
    {
        const QVariantMap ahead = fixtures::imageMap(fixtures::to8u(fixtures::scene(400, 300)), "/photos/d.jpg|ahead");
        TEngineController engine;
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        engine.prefetchAnalysis(ahead, {{"autoPilot", QVariantMap()}});
        engine.autoPilot(withUid(ahead, QStringLiteral("waiting")), {});
        engine.clearPrefetchedAnalysis();
        QCOMPARE(engine.prefetchedAnalysisCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("waiting"));
        QCOMPARE(engine.prefetchedAnalysisCount(), 0);
    }

    // With the mask asked for, the subject mask of the image read ahead is
    // made ahead too: the loaded image (same pixels, new uid) is given that
    // very mask. Pixels merely alike, a run ahead without the mask and a
    // cleared batch get masks of their own.
    void subjectMaskMadeAhead_data()
    {
        QTest::addColumn<bool>("maskAhead");
        QTest::addColumn<bool>("samePixels");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("shared");
        QTest::newRow("the image read ahead") << true << true << false << true;
        QTest::newRow("a copy of its pixels") << true << false << false << false;
        QTest::newRow("run ahead without the mask") << false << true << false << false;
        QTest::newRow("batch cleared") << true << true << true << false;
    }

    void subjectMaskMadeAhead()
    {
        QFETCH(bool, maskAhead);
        QFETCH(bool, samePixels);
        QFETCH(bool, cleared);
        QFETCH(bool, shared);
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(320, 240));
        const QVariantMap ahead = fixtures::imageMap(pixels, "/photos/m.jpg|ahead");
        TEngineController engine;
        QSignalSpy masks(&engine, &TEngineController::maskGenerated);
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        engine.prefetchAnalysis(ahead, {{"autoPilot", maskAhead ? kMaskOptions : QVariantMap()}});
        if (cleared)
            engine.clearPrefetchedAnalysis();

        const QVariantMap loaded = samePixels ? withUid(ahead, QStringLiteral("/photos/m.jpg|3"))
                                              : fixtures::imageMap(pixels.clone(), "/photos/m.jpg|3");
        engine.setInputImage(loaded);
        engine.autoPilot(loaded, kMaskOptions);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(masks.count(), 1);
        const QString loadedMask = masks.at(0).at(1).toMap().value(QStringLiteral("Subject")).toString();
        QVERIFY(!loadedMask.isEmpty());

        // The mask kept for the image read ahead, asked for under its own uid.
        engine.editSubjectMask(ahead, {{QStringLiteral("model"), QStringLiteral("Subject")}});
        QTRY_COMPARE_WITH_TIMEOUT(masks.count(), 2, 20000);
        QCOMPARE(masks.at(1).at(0).toString(), QStringLiteral("/photos/m.jpg|ahead"));
        const QString aheadMask = masks.at(1).at(1).toMap().value(QStringLiteral("Subject")).toString();
        QCOMPARE(loadedMask == aheadMask, shared);
    }

    // The worker's order with a task running and others waiting: "B" tasks
    // are masks made ahead, "N" tasks requests the window waits on, given in
    // the order of the string.
    void maskWorkerOrder_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a request given after a mask made ahead") << "B1 N1" << "N1 B1";
        QTest::newRow("requests keep their order") << "N1 B1 N2 B2" << "N1 N2 B1 B2";
        QTest::newRow("nothing else waits") << "B1 B2" << "B1 B2";
        QTest::newRow("passed over often enough, it runs") << "B1 N1 N2 N3 N4 N5 N6" << "N1 N2 N3 N4 B1 N5 N6";
    }

    void maskWorkerOrder()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        using pixwork::MaskWorker;
        std::mutex mutex;
        QStringList ran;
        std::binary_semaphore started(0), release(0), last(0);
        const QStringList names = given.split(QLatin1Char(' '));
        {
            MaskWorker worker;
            worker.submit(QString(), [&](const std::atomic_bool &) {
                started.release();
                release.acquire();
            });
            started.acquire();   // the first task runs; the others wait
            int left = int(names.size());
            for (const QString &name : names)
                worker.submit(QStringLiteral("slot|") + name, [&, name](const std::atomic_bool &) {
                    std::lock_guard lock(mutex);
                    ran.append(name);
                    if (--left == 0)
                        last.release();
                }, name.startsWith(QLatin1Char('B')) ? MaskWorker::Priority::Background : MaskWorker::Priority::Normal);
            release.release();
            QVERIFY(last.try_acquire_for(std::chrono::seconds(20)));
        }
        QCOMPARE(ran.join(QLatin1Char(' ')), expected);
    }

    // During an export a mask request for an image that is no longer the
    // engine's input is not made; otherwise, or when an analysis waits on
    // it, it is answered. Work given after it on the worker ends after any
    // answer for it has arrived.
    void maskForAnImageLeftBehind_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<bool>("analysis");
        QTest::addColumn<bool>("answered");
        QTest::newRow("exporting, the batch moved on") << true << false << false << false;
        QTest::newRow("exporting, an analysis waits on it") << true << false << true << true;
        QTest::newRow("exporting, the image is the input") << true << true << false << true;
        QTest::newRow("not exporting") << false << false << false << true;
    }

    void maskForAnImageLeftBehind()
    {
        QFETCH(bool, exporting);
        QFETCH(bool, isInput);
        QFETCH(bool, analysis);
        QFETCH(bool, answered);
        const QVariantMap earlier = fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/a.jpg|1");
        const QVariantMap current = fixtures::imageMap(fixtures::to8u(fixtures::scene(128, 96)), "/photos/b.jpg|2");
        TEngineController engine;
        QSignalSpy masks(&engine, &TEngineController::maskGenerated);
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        QSignalSpy workDone(&engine, &TEngineController::samDoneProcessing);
        engine.setExporting(exporting);
        engine.setInputImage(isInput ? earlier : current);
        if (analysis)
            engine.autoPilot(earlier, kMaskOptions);
        else
            engine.editSubjectMask(earlier, {{QStringLiteral("model"), QStringLiteral("Subject")}});
        engine.cacheSamEncoder(current);
        QTRY_COMPARE_WITH_TIMEOUT(workDone.count(), 1, 20000);
        if (analysis)
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(uidsOf(masks), answered ? QVariantList {earlier.value("uid")} : QVariantList());
    }

    // A request left undone because the batch had moved on is made after all
    // when its image is the input again, whichever came first on the worker.
    void maskAskedAgainForTheInput()
    {
        const QVariantMap earlier = fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/a.jpg|1");
        const QVariantMap current = fixtures::imageMap(fixtures::to8u(fixtures::scene(128, 96)), "/photos/b.jpg|2");
        TEngineController engine;
        QSignalSpy masks(&engine, &TEngineController::maskGenerated);
        engine.setExporting(true);
        engine.setInputImage(current);
        engine.editSubjectMask(earlier, {{QStringLiteral("model"), QStringLiteral("Subject")}});
        engine.setInputImage(earlier);
        QTRY_COMPARE_WITH_TIMEOUT(masks.count(), 1, 20000);
        QCOMPARE(masks.at(0).at(0), earlier.value("uid"));
        QVERIFY(!masks.at(0).at(1).toMap().value(QStringLiteral("Subject")).toString().isEmpty());
    }

    // Only so many runs are held; the oldest goes first.
    void holdsABoundedNumber()
    {
        AnalysisPrefetch prefetch;
        std::vector<QVariantMap> images;
        for (int i = 0; i <= AnalysisPrefetch::kMaxEntries; ++i) {
            images.push_back(fixtures::imageMap(fixtures::to8u(fixtures::scene(64 + i, 48)), QStringLiteral("/p/%1").arg(i)));
            prefetch.start(AnalysisPrefetch::Kind::ImageUnderstanding, images.back(), {}, {}, {});
        }
        QCOMPARE(prefetch.heldCount(), AnalysisPrefetch::kMaxEntries);
        QVERIFY(!prefetch.answer(AnalysisPrefetch::Kind::ImageUnderstanding, images.front(), {}, {}));
        QVERIFY(prefetch.answer(AnalysisPrefetch::Kind::ImageUnderstanding, images.back(), {}, {}));
        QSignalSpy understood(&prefetch, &AnalysisPrefetch::imageUnderstandingFinished);
        QTRY_COMPARE_WITH_TIMEOUT(understood.count(), 1, 20000);
    }
};

QTEST_GUILESS_MAIN(TestAnalysisPrefetch)
#include "tst_analysis_prefetch.moc"
