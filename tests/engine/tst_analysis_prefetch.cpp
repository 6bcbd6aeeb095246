// Analyses run ahead of an image's turn: kept by image object, options and
// preferences, handed to the real request under its own uid, and nothing
// emitted by the run ahead itself.

#include "AnalysisPrefetch.h"
#include "EngineFixtures.h"
#include "TEngineController.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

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
    // a fresh analysis of the image gives, under its own uid.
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
        QCOMPARE(valuesOf(problems, 1), valuesOf(freshProblems, 1));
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
