// The analysis end to end: reports, levels, faces, text and the proposal's
// shape, on synthetic fixtures with known noise and blur and on the sample
// photographs of the opencv-doc package.

#include "autopilot/AutoPilotAnalyzer.h"
#include "autopilot/AutoPilotProposal.h"
#include "autopilot/HaarCascade.h"
#include "autopilot/ImageMeasurements.h"
#include "autopilot/StableRegions.h"

#include "ImageData.h"
#include "TestImages.h"

#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <tuple>

// Makes cv::Scalar usable as a test data column, for the gains of the colour tests. It has to
// stand outside the unnamed namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(cv::Scalar)

namespace {

// The order in which a complete analysis goes through its steps.
// reportsAreCumulativeAndEndWithDone compares the whole list, so a step added, dropped or moved in
// the analyzer has to be changed here as well.
const QStringList kSteps = {"init", "subject", "strokes", "faces", "params", "final", "done"};
// The keys of the settings that finished delivers. tinyImagesStillGetAProposal relies on their
// number and everyCategoryHasTheSixKeys on the names, so a new category belongs in this list.
const QStringList kCategories = {"RAW", "Exposure Adjust", "White Balance Adjust", "Denoise", "Sharpen",
                                 "Face Recovery", "Text Recovery", "Enhance", "Dust Removal", "GAN Removal", "Brisa"};

using testimages::syntheticScene;
using testimages::withBlur;
using testimages::withNoise;

// Returns an empty matrix when the photograph is missing or cannot be decoded. Callers have to
// check for that before use: some tests fail on it, others skip the row.
cv::Mat samplePhoto(const QString &relative)
{
    const QString path = QStringLiteral(AUTOPILOT_SAMPLES "/") + relative;
    if (!QFileInfo::exists(path))
        return {};
    // Reading as colour gives three 8-bit channels even for a grey file, so the tests can treat
    // the photographs alike. OpenCV delivers them as blue, green, red, while the analysis takes
    // red first, hence the swap below.
    cv::Mat bgr = cv::imread(path.toStdString(), cv::IMREAD_COLOR);
    cv::Mat rgb;
    if (!bgr.empty())
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// Builds the map that start and startImageUnderstanding take. The uid doubles as the file path, so
// it need not name a file that exists.
QVariantMap imageMap(const QString &uid, const cv::Mat &pixels, bool raw = false)
{
    return {{"uid", uid}, {"image", ImageData(pixels).toVariant()}, {"canOpenInRAWPipeline", raw},
            {"filepath", uid}};
}

// What one analysis sent out, gathered by analyse(). The entries of reports and reportUids belong
// together by index, in the order they were received.
struct Run
{
    QList<QVariantMap> reports;
    QList<QString> reportUids;
    QVariantMap settings;
    QString finishedUid;
    int finishedCount = 0;
    // Set when finished arrives, from the newest report at that moment. A "done" that came only
    // after finished would leave it false.
    bool finishedAfterDone = false;

    // With no reports this is an empty map, so lookups on it give default values instead of
    // reading past the list.
    QVariantMap last() const { return reports.isEmpty() ? QVariantMap() : reports.last(); }
};

// Runs one analysis to its end with an analyzer of its own and returns what it sent. Nothing
// carries over in the analyzer from one call to the next, so tests can compare runs with different
// pixels, preferences or options.
Run analyse(const QVariantMap &map, const AutoPilotPreferences &prefs = {}, const QVariantMap &options = {})
{
    AutoPilotAnalyzer analyzer;
    analyzer.setPreferences(prefs);
    Run run;
    // Connected without a receiver object, so the lambda runs directly in the thread that emits.
    // Both connections are made before start, so that no early report is lost.
    QObject::connect(&analyzer, &AutoPilotAnalyzer::problemsUpdated, [&](const QString &uid, const QVariantMap &p) {
        run.reports << p;
        run.reportUids << uid;
    });
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, [&](const QString &uid, const QVariantMap &s) {
        run.settings = s;
        run.finishedUid = uid;
        ++run.finishedCount;
        run.finishedAfterDone = run.last().value("currentStep") == QLatin1String("done");
    });
    // The wait looks for an emission that comes after it has begun. A finished sent from within
    // start would still be recorded in run, but the wait would then last its full minute and end
    // in the warning. A timeout does not fail here; the caller sees it in finishedCount or in the
    // missing settings.
    QSignalSpy finished(&analyzer, &AutoPilotAnalyzer::finished);
    analyzer.start(map, options);
    if (!finished.wait(60000))
        qWarning("analysis did not finish");
    // The lambdas write into run, a local of this function, so the analysis has to be over before
    // the function is left.
    analyzer.waitForDone();
    return run;
}

} // namespace

// Qt Test runs these slots in the order they are declared. A slot whose name ends in _data is no
// test of its own: it fills the table, and the slot of the same name then runs once for each row.
class TestAutoPilotAnalyzer : public QObject
{
    Q_OBJECT

private slots:
    void reportsAreCumulativeAndEndWithDone();
    void unusablePixelsFinishWithEmptySettings_data();
    void unusablePixelsFinishWithEmptySettings();
    void tinyImagesStillGetAProposal_data();
    void tinyImagesStillGetAProposal();
    void overlappingRunsKeepTheirOwnUid();
    void batchGivesEachAnalysisAHelper_data();
    void batchGivesEachAnalysisAHelper();
    void destroyedWhileAnalysing();
    void noiseLevelFollowsAddedNoise_data();
    void noiseLevelFollowsAddedNoise();
    void noiseEstimateTracksKnownSigma_data();
    void noiseEstimateTracksKnownSigma();
    void noiseIsToldFromTexture_data();
    void noiseIsToldFromTexture();
    void blurLevelFollowsBlur_data();
    void blurLevelFollowsBlur();
    void facesInPhotographs_data();
    void facesInPhotographs();
    void faceDetectionCanBeSwitchedOff();
    void textIsFound_data();
    void textIsFound();
    void textIsFoundWhereverItStands_data();
    void textIsFoundWhereverItStands();
    void analysisCopiesStayWithTheirImage();
    void analysisCopyIsTheAreaAverage_data();
    void analysisCopyIsTheAreaAverage();
    void pixelFormatsMeasureAlike_data();
    void pixelFormatsMeasureAlike();
    void lightingAndColourCast_data();
    void lightingAndColourCast();
    void exposureIsProposedForLightingFaults_data();
    void exposureIsProposedForLightingFaults();
    void colourCastsOnPhotographs_data();
    void colourCastsOnPhotographs();
    void whiteGroundsAreNotBurntOut_data();
    void whiteGroundsAreNotBurntOut();
    void pagesAndPaintings_data();
    void pagesAndPaintings();
    void busyPicturesHoldNoText_data();
    void busyPicturesHoldNoText();
    void texturesHoldNoText_data();
    void texturesHoldNoText();
    void smearedPhotographsGetTheMotionSharpen_data();
    void smearedPhotographsGetTheMotionSharpen();
    void everyCategoryHasTheSixKeys();
    void imageUnderstanding();
    void understandingTakesTheAnalysisFaces();
    void oneChangedValueIsAnotherImage();
    void faceCascadeFindsWhatOpenCVFinds_data();
    void faceCascadeFindsWhatOpenCVFinds();
    void noiseResponseIsTheLaplacianDifference_data();
    void noiseResponseIsTheLaplacianDifference();
    void faceCascadeTakesOnlyExactStageSums_data();
    void faceCascadeTakesOnlyExactStageSums();
    void fullResolutionLumaIsPerPixel_data();
    void fullResolutionLumaIsPerPixel();
    void strokeDistancesAreOpenCVs_data();
    void strokeDistancesAreOpenCVs();
    void blurLowPassIsTheBoxAverage_data();
    void blurLowPassIsTheBoxAverage();
    void floatCopyIsTheSameInParts_data();
    void floatCopyIsTheSameInParts();
    void stableRegionsAreOpenCVs_data();
    void stableRegionsAreOpenCVs();
    void stableRegionsKeepOnlyWhatIsAskedFor();
    void stableRegionsHoldLittleBetweenPictures();
};

void TestAutoPilotAnalyzer::reportsAreCumulativeAndEndWithDone()
{
    const Run run = analyse(imageMap("scene.png", syntheticScene()));
    QCOMPARE(run.finishedCount, 1);
    QCOMPARE(run.finishedUid, QStringLiteral("scene.png"));
    QVERIFY(run.finishedAfterDone);

    // Steps arrive in order, each report carries every key of the one before.
    QStringList steps;
    // A step may send several reports in a row, which count as one here. Going back to an earlier
    // step would add it a second time and fail the comparison with kSteps.
    for (int i = 0; i < run.reports.size(); ++i) {
        QCOMPARE(run.reportUids.at(i), QStringLiteral("scene.png"));
        const QString step = run.reports.at(i).value("currentStep").toString();
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
        // Comparing neighbours is enough: if no report loses a key of the one before it, the last
        // report holds the keys of them all.
        if (i > 0)
            for (const QString &key : run.reports.at(i - 1).keys())
                QVERIFY2(run.reports.at(i).contains(key), qPrintable("report lost " + key));
    }
    QCOMPARE(steps, kSteps);

    const QVariantMap done = run.last();
    // The keys a reader of the final report may count on. Only their presence is checked here;
    // most of their values are the subject of other tests.
    for (const char *key : {"faceCount", "autoFaces", "subjectFaces", "faceLandmarks", "existText", "salientRatio",
                            "existSalient", "noise_level", "blur_level", "ap_params", "noise_estimation",
                            "lighting_estimation", "auto_noise_level", "auto_blur_level"})
        QVERIFY2(done.contains(key), key);
    const QVariantMap ap = done.value("ap_params").toMap();
    // Amounts on a scale from 0 to 1, for the picture as a whole, its subject and its background.
    // The levels are separate whole numbers, such as 0 for low.
    for (const char *key : {"noise", "blur", "blur_salient", "blur_background", "noise_salient", "noise_background"}) {
        QVERIFY2(ap.contains(key), key);
        QVERIFY(ap.value(key).toDouble() >= 0 && ap.value(key).toDouble() <= 1);
    }
    // With default preferences and no level set by hand, the level in use is the one that was
    // measured.
    QCOMPARE(done.value("auto_noise_level"), done.value("noise_level"));
    // The levels only arrive with the last report.
    for (const QVariantMap &r : run.reports.mid(0, run.reports.size() - 1))
        QVERIFY(!r.contains("noise_level"));
}

void TestAutoPilotAnalyzer::unusablePixelsFinishWithEmptySettings_data()
{
    // Whole maps are the test data, because the first row has no image entry at all, which
    // imageMap could not express.
    QTest::addColumn<QVariantMap>("map");
    QTest::newRow("no image") << QVariantMap{{"uid", "none.png"}};
    QTest::newRow("null image") << imageMap("none.png", cv::Mat());
    // One row of two pixels is too little to measure, while the 3 x 3 picture of
    // tinyImagesStillGetAProposal has to work. Together the two tests mark the limit between
    // refusal and a full proposal.
    QTest::newRow("two pixels") << imageMap("none.png", cv::Mat(1, 2, CV_8UC3, cv::Scalar(1, 2, 3)));
    QTest::newRow("five channels") << imageMap("none.png", cv::Mat::zeros(20, 20, CV_8UC(5)));
}

void TestAutoPilotAnalyzer::unusablePixelsFinishWithEmptySettings()
{
    QFETCH(QVariantMap, map);
    const Run run = analyse(map);
    QCOMPARE(run.finishedCount, 1);
    QCOMPARE(run.finishedUid, QStringLiteral("none.png"));
    // An unusable picture is still answered, so a caller that waits for finished is not left
    // hanging. Empty settings are the sign that there is no proposal, and "done" is reported as in
    // any other run.
    QVERIFY(run.settings.isEmpty());
    QCOMPARE(run.last().value("currentStep").toString(), QStringLiteral("done"));
}

void TestAutoPilotAnalyzer::tinyImagesStillGetAProposal_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("3 x 3") << QSize(3, 3);
    // The strips are far shorter in one direction than in the other, which tries windows and
    // reduced copies that have hardly any room on one side.
    QTest::newRow("strip 300 x 4") << QSize(300, 4);
    QTest::newRow("strip 4 x 300") << QSize(4, 300);
    QTest::newRow("icon 32 x 32") << QSize(32, 32);
}

void TestAutoPilotAnalyzer::tinyImagesStillGetAProposal()
{
    QFETCH(QSize, size);
    // cv::Mat takes rows before columns, so the height goes first: QSize(300, 4) becomes 4 rows of
    // 300 pixels. The ground is one flat colour, which leaves the added noise as the only detail.
    cv::Mat pixels = withNoise(cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar(90, 140, 200)), 6);
    const Run run = analyse(imageMap("tiny.png", pixels));
    QCOMPARE(run.finishedCount, 1);
    // A tiny picture gets the complete set of categories, not a shortened one.
    QCOMPARE(run.settings.size(), kCategories.size());
    // Small pictures are what upscaling is for.
    QVERIFY(run.settings.value("Enhance").toMap().value("enabled").toBool());
}

void TestAutoPilotAnalyzer::overlappingRunsKeepTheirOwnUid()
{
    AutoPilotAnalyzer analyzer;
    QHash<QString, int> finished;
    QHash<QString, QStringList> steps;
    // Reports of different runs come mixed together, so they are sorted by the uid they carry. If
    // a run reported under the uid of another, the counts below would not come out.
    QObject::connect(&analyzer, &AutoPilotAnalyzer::problemsUpdated, [&](const QString &uid, const QVariantMap &p) {
        steps[uid] << p.value("currentStep").toString();
    });
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, [&](const QString &uid, const QVariantMap &) {
        ++finished[uid];
        // Every answer comes after its run's "done"; the two runs of one
        // image report under one uid, so the other run's steps may come between.
        QVERIFY(steps.value(uid).count(QStringLiteral("done")) >= finished.value(uid));
    });
    const cv::Mat scene = syntheticScene(640, 480);
    analyzer.start(imageMap("a.png", scene));
    analyzer.start(imageMap("b.png", withNoise(scene, 10)));
    analyzer.start(imageMap("a.png", scene));   // the same image again: answered twice
    // Three starts must bring three answers: the second start of a.png neither replaces the first
    // nor is merged with it. The sum is awaited because the order in which the runs end is open.
    QTRY_COMPARE_WITH_TIMEOUT(finished.value("a.png") + finished.value("b.png"), 3, 60000);
    analyzer.waitForDone();
    QCOMPARE(finished.value("a.png"), 2);
    QCOMPARE(finished.value("b.png"), 1);
    // The steps of b.png belong to a single run, so their start can be checked exactly. Those of
    // a.png come from two runs and may be interleaved.
    QCOMPARE(steps.value("b.png").first(), QStringLiteral("init"));
    QCOMPARE(analyzer.runningCount(), 0);
}

void TestAutoPilotAnalyzer::batchGivesEachAnalysisAHelper_data()
{
    QTest::addColumn<int>("prepared");   // 0: not prepared, as in the window
    QTest::addColumn<int>("analyses");
    QTest::addColumn<int>("helpers");
    // In the window two analyses run at once but share one helper. The batch rows have as many
    // helpers as analyses, even for a batch of one.
    QTest::newRow("window") << 0 << 2 << 1;
    QTest::newRow("batch of one") << 1 << 1 << 1;
    QTest::newRow("batch of two") << 2 << 2 << 2;
    QTest::newRow("batch of three") << 3 << 3 << 3;
}

// A batch gives each analysis run at once a helper of its own, so that no
// analysis waits in another's queue for its text search and readings; the
// window keeps one shared helper. The answers of analyses run at once are
// those each gives alone, whichever helper measured them.
void TestAutoPilotAnalyzer::batchGivesEachAnalysisAHelper()
{
    QFETCH(int, prepared);
    QFETCH(int, analyses);
    QFETCH(int, helpers);
    AutoPilotAnalyzer analyzer;
    // The row with 0 leaves prepare out altogether, so it checks the numbers an analyzer has right
    // after it is made.
    if (prepared > 0)
        analyzer.prepare(prepared);
    QCOMPARE(analyzer.analysisThreads(), analyses);
    QCOMPARE(analyzer.helperThreads(), helpers);

    const cv::Mat scene = syntheticScene(640, 480);
    // Three pictures in every row, also where only one or two analyses may run at once, so that
    // some have to wait their turn. One is clean, one noisy and one blurred, so answers handed to
    // the wrong picture would show.
    const std::vector<cv::Mat> images{scene, withNoise(scene, 12), withBlur(scene, 2.5)};
    QHash<QString, QVariantMap> together;
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished,
                     [&](const QString &uid, const QVariantMap &settings) { together.insert(uid, settings); });
    // Copies: the analysis remembers text and faces by the pixels' buffer.
    for (size_t i = 0; i < images.size(); ++i)
        analyzer.start(imageMap(QStringLiteral("together%1.png").arg(i), images[i].clone()));
    QTRY_COMPARE_WITH_TIMEOUT(together.size(), int(images.size()), 60000);
    for (size_t i = 0; i < images.size(); ++i) {
        // The analyzer made in analyse() is not prepared for a batch, which makes its answer the
        // reference. The uids and paths differ between the two runs, so equal settings also mean
        // that these do not find their way into the settings.
        const Run alone = analyse(imageMap(QStringLiteral("alone%1.png").arg(i), images[i].clone()));
        // Two empty maps would compare equal, so a failed analysis has to be ruled out first.
        QVERIFY(!alone.settings.isEmpty());
        QCOMPARE(together.value(QStringLiteral("together%1.png").arg(i)), alone.settings);
    }
}

// The engine may go away with analyses running or queued: nothing may be
// delivered afterwards and nothing may crash.
void TestAutoPilotAnalyzer::destroyedWhileAnalysing()
{
    // Declared outside the inner block, so the lambdas that count into it never refer to a
    // variable that is gone, however late they are called.
    int delivered = 0;
    {
        auto *analyzer = new AutoPilotAnalyzer;
        QObject::connect(analyzer, &AutoPilotAnalyzer::problemsUpdated, [&] { ++delivered; });
        QObject::connect(analyzer, &AutoPilotAnalyzer::finished, [&] { ++delivered; });
        const cv::Mat scene = syntheticScene(2000, 1500);
        // Four analyses are more than the two that an unprepared analyzer runs at once, so some
        // are still queued when it is deleted. The picture is large to keep the others busy at
        // that moment.
        for (int i = 0; i < 4; ++i)
            analyzer->start(imageMap(QStringLiteral("gone%1.png").arg(i), scene));
        analyzer->startImageUnderstanding(imageMap("gone.png", scene), {{"runEmbeddings", true}});
        // The event loop does not turn between the first start and this line. The count of 0 below
        // therefore also means that nothing is emitted from within start or by the destructor.
        delete analyzer;
    }
    // Gives deliveries that were already posted to this thread their chance to arrive; without
    // this they would go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

void TestAutoPilotAnalyzer::noiseLevelFollowsAddedNoise_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("synthetic scene") << QString();
    QTest::newRow("photograph") << QStringLiteral("data/fruits.jpg");
}

// Noise of sigma 0, 5, 10, 20 per channel: the level never goes down, a
// clean image reads "low" and sigma 20 at least "high".
void TestAutoPilotAnalyzer::noiseLevelFollowsAddedNoise()
{
    QFETCH(QString, base);
    const cv::Mat clean = base.isEmpty() ? syntheticScene() : samplePhoto(base);
    QVERIFY2(!clean.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    QList<int> levels;
    // Each level comes from an analysis of its own. The row for the synthetic scene has no file
    // name, and an empty name selects the scene.
    for (double sigma : {0.0, 5.0, 10.0, 20.0}) {
        const Run run = analyse(imageMap("noise.png", withNoise(clean, sigma)));
        levels << run.last().value("noise_level").toInt();
        const bool denoise = run.settings.value("Denoise").toMap().value("enabled").toBool();
        // Default preferences switch Denoise on from "medium".
        QCOMPARE(denoise, levels.last() >= 1);
    }
    for (int i = 1; i < levels.size(); ++i)
        QVERIFY2(levels.at(i) >= levels.at(i - 1), qPrintable(QStringLiteral("levels %1 %2 %3 %4").arg(levels[0]).arg(levels[1]).arg(levels[2]).arg(levels[3])));
    QCOMPARE(levels.first(), 0);
    QVERIFY(levels.last() >= 2);
}

void TestAutoPilotAnalyzer::noiseEstimateTracksKnownSigma_data()
{
    QTest::addColumn<double>("sigma");
    QTest::addColumn<bool>("flat");
    // Six rows from three strengths, each on a flat ground and on a scene. The scene shows whether
    // the picture's own edges are mistaken for noise.
    for (double sigma : {3.0, 8.0, 16.0}) {
        QTest::addRow("flat grey, sigma %g", sigma) << sigma << true;
        QTest::addRow("scene, sigma %g", sigma) << sigma << false;
    }
}

// The estimate is in luminance units: noise of sigma s in each channel gives
// s * |(0.2126, 0.7152, 0.0722)| = 0.749 s in luminance.
void TestAutoPilotAnalyzer::noiseEstimateTracksKnownSigma()
{
    QFETCH(double, sigma);
    QFETCH(bool, flat);
    // The flat colour lies near the middle of the range. Even at sigma 16 the channel of 110 is
    // almost seven sigmas above 0, so practically no noise is clipped, which would make the
    // measured sigma too small.
    const cv::Mat base = flat ? cv::Mat(600, 800, CV_8UC3, cv::Scalar(120, 128, 110)) : syntheticScene(800, 600);
    // The second argument says whether the pixels are linear; false takes the values as they are.
    // The estimate is called directly here, without an analyzer and its threads.
    const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(withNoise(base, sigma), false);
    const double measured = autopilot::estimateNoise(image, cv::Mat()).sigma;
    const double expected = 0.7494 * sigma;
    // The tolerance is 15 percent either way. For sigma 8 about 6.0 is expected, so anything from
    // roughly 5.1 to 6.9 passes.
    QVERIFY2(std::abs(measured - expected) < 0.15 * expected,
             qPrintable(QStringLiteral("measured %1, expected %2").arg(measured).arg(expected)));
}

void TestAutoPilotAnalyzer::noiseIsToldFromTexture_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("correlation");   // blur of the noise: neighbours share it
    QTest::addColumn<bool>("grey");
    QTest::addColumn<int>("minLevel");
    QTest::addColumn<int>("maxLevel");
    // Fine fur and brush strokes vary from pixel to pixel much as noise does. Clean pictures of
    // them have to read exactly level 0, so a rule that merely measures fine detail would fail
    // here.
    QTest::newRow("fur, clean") << "data/baboon.jpg" << 0.0 << 0.0 << false << 0 << 0;
    QTest::newRow("brush strokes, clean") << "data/starry_night.jpg" << 0.0 << 0.0 << false << 0 << 0;
    QTest::newRow("fur, clean, grey") << "data/baboon.jpg" << 0.0 << 0.0 << true << 0 << 0;
    // Noise shared by neighbours is smoother and harder to tell from detail, so the range is wider
    // than for independent noise: it has to be noticed, but level 1 is enough.
    QTest::newRow("fruit, demosaiced-like noise") << "data/fruits.jpg" << 12.0 << 0.5 << false << 1 << 3;
    QTest::newRow("fur, noise") << "data/baboon.jpg" << 12.0 << 0.0 << false << 2 << 3;
    QTest::newRow("building, noise, grey") << "data/building.jpg" << 10.0 << 0.0 << true << 2 << 3;
}

void TestAutoPilotAnalyzer::noiseIsToldFromTexture()
{
    QFETCH(QString, photo);
    QFETCH(double, sigma);
    QFETCH(double, correlation);
    QFETCH(bool, grey);
    QFETCH(int, minLevel);
    QFETCH(int, maxLevel);
    cv::Mat pixels = samplePhoto(photo);
    QVERIFY2(!pixels.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    // Made grey before the noise is added, so the noise goes straight into the one channel and is
    // not averaged over three.
    if (grey)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2GRAY);
    pixels = withNoise(pixels, sigma, 5, correlation);
    const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(pixels, false);
    const double measured = autopilot::estimateNoise(image, cv::Mat()).sigma;
    // The path from sigma to level in two steps, first to an amount and then to a level. Without a
    // full analysis, a failing row points to the measurement or to these two conversions.
    const int level = autopilot::noiseLevelForAmount(autopilot::noiseAmountForSigma(measured));
    QVERIFY2(level >= minLevel && level <= maxLevel,
             qPrintable(QStringLiteral("sigma %1 reads level %2").arg(measured).arg(level)));
}

void TestAutoPilotAnalyzer::blurLevelFollowsBlur_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("synthetic scene") << QString();
    QTest::newRow("photograph") << QStringLiteral("data/building.jpg");
}

// Gaussian blur of sigma 0, 2, 5: the level never goes down, sharp reads
// "low" and sigma 5 "high"; a sharp clean image gets neither Sharpen nor Denoise.
void TestAutoPilotAnalyzer::blurLevelFollowsBlur()
{
    QFETCH(QString, base);
    const cv::Mat sharp = base.isEmpty() ? syntheticScene() : samplePhoto(base);
    QVERIFY2(!sharp.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    QList<int> levels;
    // The zero is written out as a constant, so the exact comparison with 0 below is sound.
    for (double sigma : {0.0, 2.0, 5.0}) {
        const Run run = analyse(imageMap("blur.png", withBlur(sharp, sigma)));
        levels << run.last().value("blur_level").toInt();
        if (sigma == 0) {
            // Checked on the unblurred picture only, because from sigma 2 on Sharpen may well be
            // wanted.
            QVERIFY(!run.settings.value("Sharpen").toMap().value("enabled").toBool());
            QVERIFY(!run.settings.value("Denoise").toMap().value("enabled").toBool());
        }
    }
    QCOMPARE(levels.first(), 0);
    // The middle blur may read low or higher; what counts is that it does not read below the sharp
    // picture. The two ends are fixed at 0 and 2.
    QVERIFY(levels.at(1) >= levels.at(0));
    QCOMPARE(levels.last(), 2);
}

void TestAutoPilotAnalyzer::facesInPhotographs_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("hasFaces");
    QTest::newRow("footballer") << "data/messi5.jpg" << true;
    // A grey photograph reaches the analysis as three equal channels. It has no skin colour to
    // offer, so the face has to be accepted on other evidence.
    QTest::newRow("player, grey") << "data/basketball1.png" << true;
    QTest::newRow("fruit") << "data/fruits.jpg" << false;
    QTest::newRow("street sign") << "text/scenetext02.jpg" << false;
    QTest::newRow("building") << "data/building.jpg" << false;
}

void TestAutoPilotAnalyzer::facesInPhotographs()
{
    QFETCH(QString, photo);
    QFETCH(bool, hasFaces);
    const cv::Mat pixels = samplePhoto(photo);
    QVERIFY2(!pixels.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    // Kept in a variable because the pixels are needed again after the analysis: recallFaces is
    // asked about the very pixels that went in.
    const QVariantMap map = imageMap(photo, pixels);
    const Run run = analyse(map);   // default: faces within the subject
    const QVariantMap problems = run.last();
    const int faceCount = problems.value("faceCount").toInt();
    // The engine's face recovery of these pixels is handed the same faces.
    std::vector<autopilot::Face> remembered;
    // The analysis remembers its faces even when it found none. The call therefore has to succeed
    // in the rows without faces too, with an empty list.
    QVERIFY(autopilot::recallFaces(ImageData::fromVariant(map.value("image")).pixels(), false, &remembered));
    QCOMPARE(int(remembered.size()), faceCount);
    // The remembered boxes have fractions while the report has whole pixels, so the left edge is
    // rounded before comparing. Going through both lists by index also checks that they are in the
    // same order.
    for (int i = 0; i < faceCount; ++i)
        QCOMPARE(int(std::lround(remembered[size_t(i)].box.x)), problems.value("faceLandmarks").toList().at(i).toList().at(0).toInt());
    const QVariantMap face = run.settings.value("Face Recovery").toMap();
    const QVariantMap params = face.value("params").toMap();
    if (hasFaces) {
        QVERIFY(faceCount >= 1);
        QCOMPARE(problems.value("faceLandmarks").toList().size(), faceCount);
        const QVariantList box = problems.value("faceLandmarks").toList().first().toList();
        // One entry holds left, top, right, bottom and a confidence above 0 and up to 1. The third
        // and fourth values are edges and not width and height, as the next check shows.
        QCOMPARE(box.size(), 5);
        QVERIFY(box.at(2).toInt() > box.at(0).toInt() && box.at(3).toInt() > box.at(1).toInt());
        QVERIFY(box.at(4).toDouble() > 0 && box.at(4).toDouble() <= 1);
        QVERIFY(face.value("enabled").toBool());
        QVERIFY(!params.value("highConfidenceFaces").toList().isEmpty());
        QCOMPARE(params.value("faceOption").toString(), QStringLiteral("subject"));
        QVERIFY(!params.value("selectedFaces").toList().isEmpty());
        // Selected faces are given as indices. With the option "subject", an index has to be among
        // the confident faces and among those of the subject, so neither condition alone is
        // enough.
        for (const QVariant &i : params.value("selectedFaces").toList())
            QVERIFY(params.value("highConfidenceFaces").toList().contains(i)
                    && problems.value("subjectFaces").toList().contains(i));
    } else {
        QCOMPARE(faceCount, 0);
        QVERIFY(!face.value("enabled").toBool());
        // With no face there is nothing to select; a leftover index would point into an empty
        // list.
        QVERIFY(params.value("selectedFaces").toList().isEmpty());
    }
}

void TestAutoPilotAnalyzer::faceDetectionCanBeSwitchedOff()
{
    const cv::Mat pixels = samplePhoto("data/messi5.jpg");
    QVERIFY2(!pixels.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    AutoPilotPreferences prefs;
    prefs.faceDetection = QStringLiteral("none");
    Run run = analyse(imageMap("messi5.jpg", pixels), prefs);
    // The count is -1 when no search was made, which keeps it apart from 0, a search that found
    // nothing. Code that reads faceCount has to treat the two differently.
    QCOMPARE(run.last().value("faceCount").toInt(), -1);
    QVERIFY(!run.settings.value("Face Recovery").toMap().value("enabled").toBool());

    // Asked for explicitly, faces are found even then; the preference still
    // keeps the filter off.
    run = analyse(imageMap("messi5.jpg", pixels), prefs, {{"forceFaceDetect", true}});
    QVERIFY(run.last().value("faceCount").toInt() >= 1);
    // The forced search fills in the list of confident faces for whoever asked, even though the
    // preferences say "none".
    QVERIFY(!run.settings.value("Face Recovery").toMap().value("params").toMap().value("highConfidenceFaces").toList().isEmpty());
}

void TestAutoPilotAnalyzer::textIsFound_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("hasText");
    // The photo column has two special values: an empty name draws lines of text, and "scene"
    // takes the synthetic scene. Anything else is a file among the samples.
    QTest::newRow("drawn text") << QString() << true;
    QTest::newRow("street sign") << "text/scenetext02.jpg" << true;
    QTest::newRow("shop front") << "text/scenetext01.jpg" << true;
    QTest::newRow("fruit") << "data/fruits.jpg" << false;
    QTest::newRow("fur") << "data/baboon.jpg" << false;
    QTest::newRow("synthetic scene") << "scene" << false;
}

void TestAutoPilotAnalyzer::textIsFound()
{
    QFETCH(QString, photo);
    QFETCH(bool, hasText);
    cv::Mat pixels;
    if (photo.isEmpty()) {
        pixels = cv::Mat(600, 900, CV_8UC3, cv::Scalar(235, 232, 225));
        const char *lines[] = {"Opening hours Monday to Friday", "Deliveries at the rear entrance", "Thank you"};
        // The baselines come out at 150, 270 and 390, well apart and inside the 600 rows. Dark
        // letters on a light ground make this the easy case.
        for (int i = 0; i < 3; ++i)
            cv::putText(pixels, lines[i], cv::Point(40, 150 + 120 * i), cv::FONT_HERSHEY_SIMPLEX, 1.4,
                        cv::Scalar(30, 30, 40), 3, cv::LINE_AA);
    } else if (photo == QLatin1String("scene")) {
        pixels = syntheticScene();
    } else {
        pixels = samplePhoto(photo);
    }
    QVERIFY2(!pixels.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    const Run run = analyse(imageMap("text.png", pixels));
    QCOMPARE(run.last().value("existText").toBool(), hasText);
    const QVariantMap text = run.settings.value("Text Recovery").toMap();
    QCOMPARE(text.value("enabled").toBool(), hasText);
    // The entry names its model also when no text was found and the filter is off, so switching it
    // on by hand needs nothing more.
    QCOMPARE(text.value("subjectSettings").toMap().value("model").toString(), QStringLiteral("Text Recovery"));
}

void TestAutoPilotAnalyzer::textIsFoundWhereverItStands_data()
{
    // The position is a share of the room left beside the block, in thousandths, so 0 and 1000
    // touch the borders whatever the block's size. The row with -1 draws no text, and its position
    // is not used.
    QTest::addColumn<QPoint>("origin");   // of the text block, 0..1000 of the width and height
    QTest::addColumn<bool>("hasText");
    QTest::newRow("top left, at the border") << QPoint(0, 0) << true;
    QTest::newRow("middle") << QPoint(420, 470) << true;
    QTest::newRow("bottom right, at the border") << QPoint(1000, 1000) << true;
    QTest::newRow("none") << QPoint(-1, -1) << false;
}

// A large, calm picture with one small sign of text: the text must be found
// wherever it stands, also against the image's edges.
void TestAutoPilotAnalyzer::textIsFoundWhereverItStands()
{
    QFETCH(QPoint, origin);
    QFETCH(bool, hasText);
    cv::Mat pixels(2400, 3600, CV_8UC3);
    // A slow change from top to bottom: red rises from 90 towards 170 while blue falls from 200
    // towards 110. No edge arises that could pass for a letter.
    for (int y = 0; y < pixels.rows; ++y)
        pixels.row(y).setTo(cv::Scalar(90 + 80.0 * y / pixels.rows, 120 + 50.0 * y / pixels.rows, 200 - 90.0 * y / pixels.rows));
    cv::ellipse(pixels, cv::Point(2500, 2300), cv::Size(1600, 700), 0, 0, 360, cv::Scalar(70, 110, 60), cv::FILLED, cv::LINE_AA);
    // Softens the outline of the hill. It has to come before the sign is drawn, or the letters
    // would be blurred as well.
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), 6);
    if (hasText) {
        const cv::Size block(1500, 420);
        // For 1000, 1000 this gives (2100, 1980), and with the block of 1500 x 420 the sign ends
        // exactly at 3600 and 2400, the right and lower borders of the picture.
        const cv::Point tl(origin.x() * (pixels.cols - block.width) / 1000, origin.y() * (pixels.rows - block.height) / 1000);
        cv::rectangle(pixels, cv::Rect(tl, block), cv::Scalar(240, 238, 230), cv::FILLED);
        cv::putText(pixels, "Harbour Road", tl + cv::Point(40, 170), cv::FONT_HERSHEY_SIMPLEX, 4.2, cv::Scalar(25, 25, 35), 10, cv::LINE_AA);
        cv::putText(pixels, "Ferry 2 km", tl + cv::Point(40, 360), cv::FONT_HERSHEY_SIMPLEX, 4.2, cv::Scalar(25, 25, 35), 10, cv::LINE_AA);
    }
    // Light noise over the finished picture keeps the ground from being perfectly smooth. Only the
    // text search is run, on the prepared copy.
    const autopilot::TextEstimate text = autopilot::detectText(autopilot::prepareAnalysisImage(withNoise(pixels, 3), false));
    QCOMPARE(text.exists, hasText);
}

// Analysis copies may share working memory between images of one size; a
// copy still held must keep its own pixels when the next image is prepared.
void TestAutoPilotAnalyzer::analysisCopiesStayWithTheirImage()
{
    const cv::Mat first = syntheticScene(1800, 1200, 1);
    const cv::Mat second = syntheticScene(1800, 1200, 2);
    // Stays alive through the loop below. This is the point of the test: a working buffer may be
    // used again only when nobody holds it any more.
    const autopilot::AnalysisImage held = autopilot::prepareAnalysisImage(first, false);
    // Deep copies, taken before the next picture is prepared. Plain cv::Mat assignments would
    // share the memory and change along with it, and the comparison would prove nothing.
    const cv::Mat rgb = held.rgbCopy(), luma = held.luma.clone(), gray = held.gray.clone();
    const cv::Mat detection = held.detectionGray.clone();
    // Two rounds, because the copy of the first round is gone when the second begins. Memory it
    // gave back may then be taken again while held is still in use.
    for (int i = 0; i < 2; ++i) {
        const autopilot::AnalysisImage next = autopilot::prepareAnalysisImage(second, false);
        // Makes sure that the second picture really differs, by more than 10 levels somewhere.
        // Otherwise overwritten pixels could look unchanged.
        QVERIFY(cv::norm(next.luma, luma, cv::NORM_INF) > 10);
    }
    QCOMPARE(cv::norm(held.rgbCopy(), rgb, cv::NORM_INF), 0.0);
    QCOMPARE(cv::norm(held.luma, luma, cv::NORM_INF), 0.0);
    QCOMPARE(cv::norm(held.gray, gray, cv::NORM_INF), 0.0);
    QCOMPARE(cv::norm(held.detectionGray, detection, cv::NORM_INF), 0.0);
}

void TestAutoPilotAnalyzer::analysisCopyIsTheAreaAverage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");
    QTest::newRow("12 MP, odd sizes, RGB") << QSize(4001, 2999) << 3;
    QTest::newRow("portrait, RGBA") << QSize(2300, 3100) << 4;
    // Barely larger than the copy, so each output pixel covers little more than one input pixel
    // and the weights at its borders matter most.
    QTest::newRow("just above the copy's size, grey") << QSize(1600, 1599) << 1;
    QTest::newRow("panorama, RGB") << QSize(5000, 1700) << 3;
    QTest::newRow("whole-number factor, RGB") << QSize(3072, 2304) << 3;
}

// The reduced copy the measurements work on is the area average of the
// input, whatever its size and channels.
void TestAutoPilotAnalyzer::analysisCopyIsTheAreaAverage()
{
    QFETCH(QSize, size);
    QFETCH(int, channels);
    cv::Mat pixels = syntheticScene(size.width(), size.height(), 5);
    cv::Mat grain(pixels.size(), pixels.type());
    // Random values from 0 to 23 are added to each channel. Smooth areas alone would average to
    // the same value even if the weights were slightly wrong.
    cv::randu(grain, 0, 24);   // every sum a different fraction
    pixels += grain;
    if (channels == 1)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2GRAY);
    else if (channels == 4)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2RGBA);
    const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(pixels, false);
    QVERIFY(image.isValid());
    const cv::Mat rgb = image.rgbCopy();
    // Holds for each row here, since these pictures are larger than the copy. A smaller picture is
    // not enlarged, as the rows of floatCopyIsTheSameInParts with small sizes assume.
    QCOMPARE(std::max(rgb.cols, rgb.rows), int(autopilot::AnalysisImage::kAnalysisLongSide));
    cv::Mat expected;
    // The reference is reduced in the input's own channels and 8-bit depth, and only then brought
    // to three channels and to 0..1. Converting first would round at another place and give other
    // values.
    cv::resize(pixels, expected, rgb.size(), 0, 0, cv::INTER_AREA);
    if (channels == 1)
        cv::cvtColor(expected, expected, cv::COLOR_GRAY2RGB);
    else if (channels == 4)
        cv::cvtColor(expected, expected, cv::COLOR_RGBA2RGB);
    expected.convertTo(expected, CV_32F, 1.0 / 255.0);
    // Rounding may differ by one level where a sum falls on a half.
    QVERIFY(cv::norm(rgb, expected, cv::NORM_INF) <= 1.0 / 255.0 + 1e-6);
    // The mean difference also has to stay tiny. One level is about 0.0039, so a mean below 0.0001
    // allows at most about one value in 39 to be off by a level, which rules out a steady shift.
    QVERIFY(cv::norm(rgb, expected, cv::NORM_L1) / double(expected.total() * 3) < 1e-4);
}

void TestAutoPilotAnalyzer::pixelFormatsMeasureAlike_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("channels");
    QTest::newRow("8-bit RGB") << CV_8U << 3;
    QTest::newRow("16-bit RGB") << CV_16U << 3;
    QTest::newRow("float RGB") << CV_32F << 3;
    QTest::newRow("8-bit RGBA") << CV_8U << 4;
    QTest::newRow("8-bit grey") << CV_8U << 1;
    QTest::newRow("16-bit grey") << CV_16U << 1;
}

// The reader hands over 8-bit, 16-bit or float pixels with 1, 3 or 4
// channels: the same picture must read the same.
void TestAutoPilotAnalyzer::pixelFormatsMeasureAlike()
{
    QFETCH(int, depth);
    QFETCH(int, channels);
    // The noise goes in before the conversions, so the formats of equal channel count carry the
    // same noise and differ only in how they store it.
    cv::Mat pixels = withNoise(syntheticScene(800, 600), 12);
    if (channels == 1)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2GRAY);
    else if (channels == 4)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2RGBA);
    // The full range has to map to the full range: 255 x 257 = 65535 for 16 bits, and 255 becomes
    // 1.0 for float. With another factor the picture would count as darker and its noise as
    // weaker.
    if (depth == CV_16U)
        pixels.convertTo(pixels, CV_16U, 257.0);
    else if (depth == CV_32F)
        pixels.convertTo(pixels, CV_32F, 1.0 / 255.0);
    const Run run = analyse(imageMap("format.png", pixels));
    const QVariantMap done = run.last();
    // Colour noise of sigma 12 is about 8-9 in luminance (grey conversion included): "high".
    QCOMPARE(done.value("noise_level").toInt(), 2);
    QCOMPARE(done.value("blur_level").toInt(), 0);
    QCOMPARE(run.settings.value("Denoise").toMap().value("enabled").toBool(), true);
}

void TestAutoPilotAnalyzer::lightingAndColourCast_data()
{
    // The gain multiplies red, green and blue in this order. More red and less blue is the warm
    // cast, and an equal gain changes the brightness alone.
    QTest::addColumn<cv::Scalar>("gain");
    QTest::addColumn<bool>("exposure");
    QTest::addColumn<bool>("balance");
    QTest::newRow("neutral, well exposed") << cv::Scalar(1, 1, 1) << false << false;
    QTest::newRow("warm cast") << cv::Scalar(1.15, 1.0, 0.85) << false << true;
    QTest::newRow("underexposed") << cv::Scalar(0.3, 0.3, 0.3) << true << false;
}

// A grey scene (ramps and grey shapes, a little colour) under a gain.
void TestAutoPilotAnalyzer::lightingAndColourCast()
{
    QFETCH(cv::Scalar, gain);
    cv::Mat grey(600, 800, CV_8UC3);
    // A ramp from 60 to almost 190 across the width, equal in all channels, so any colour in the
    // grey parts comes from the gain.
    for (int x = 0; x < grey.cols; ++x)
        grey.col(x).setTo(cv::Scalar::all(60 + 130.0 * x / grey.cols));
    cv::RNG rng(3);
    for (int i = 0; i < 20; ++i)
        cv::circle(grey, cv::Point(rng.uniform(0, 800), rng.uniform(0, 600)), rng.uniform(10, 80),
                   cv::Scalar::all(rng.uniform(40, 220)), cv::FILLED, cv::LINE_AA);
    // The one coloured patch, 120 x 80 of 800 x 600 pixels, or 2 percent. A little real colour
    // must not be taken for a cast.
    cv::rectangle(grey, cv::Rect(50, 50, 120, 80), cv::Scalar(200, 60, 50), cv::FILLED);
    cv::Mat lit;
    // The gain is applied in float and rounded once at the end. The brightest disc has at most
    // 219, and 219 x 1.15 is about 252, so the warm cast clips nothing and leaves no trace of
    // overexposure.
    grey.convertTo(lit, CV_32FC3);
    cv::multiply(lit, gain, lit);
    lit.convertTo(lit, CV_8UC3);
    const Run run = analyse(imageMap("light.png", lit));
    QTEST(run.settings.value("Exposure Adjust").toMap().value("enabled").toBool(), "exposure");
    QTEST(run.settings.value("White Balance Adjust").toMap().value("enabled").toBool(), "balance");
    const QVariantMap lighting = run.last().value("lighting_estimation").toMap();
    // Of the rows only the gain of 0.3 lies below 0.5, so underexposure must be above zero there
    // and not above zero in the others.
    QCOMPARE(lighting.value("underexposure").toDouble() > 0, gain[0] < 0.5);
}

void TestAutoPilotAnalyzer::exposureIsProposedForLightingFaults_data()
{
    QTest::addColumn<int>("low");    // the scene's grey levels span low..high
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("lights");   // share of the picture taken by bright lit signs
    QTest::addColumn<double>("black");    // share of the picture that is pure black
    QTest::addColumn<bool>("exposure");
    QTest::newRow("well exposed") << 40 << 210 << 0.0 << 0.0 << false;
    QTest::newRow("underexposed") << 5 << 70 << 0.0 << 0.0 << true;
    // As dark as the row before, but with bright signs over 3 percent of the picture. Lamps show
    // that the darkness belongs to the scene, so no correction is proposed.
    QTest::newRow("night scene with lamps") << 5 << 70 << 0.03 << 0.0 << false;
    // The ramp from 90 to 400 passes 255 at about column 426 of 800, so nearly half of it ends up
    // pure white.
    QTest::newRow("burnt out") << 90 << 400 << 0.0 << 0.0 << true;
    QTest::newRow("high key, nothing burnt") << 140 << 250 << 0.0 << 0.0 << false;
    QTest::newRow("deep black shadows") << 40 << 210 << 0.0 << 0.06 << false;
}

// Grey ramps and discs between two levels (above 255 they clip), lit signs
// and pure black areas on top.
void TestAutoPilotAnalyzer::exposureIsProposedForLightingFaults()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, lights);
    QFETCH(double, black);
    // Kept in float so that levels above 255 survive until the conversion to 8 bits clips them, as
    // a burnt-out exposure would.
    cv::Mat scene(600, 800, CV_32FC3);
    for (int x = 0; x < scene.cols; ++x)
        scene.col(x).setTo(cv::Scalar::all(low + (high - low) * double(x) / scene.cols));
    cv::RNG rng(5);
    for (int i = 0; i < 25; ++i)
        cv::circle(scene, cv::Point(rng.uniform(0, 800), rng.uniform(0, 600)), rng.uniform(10, 60),
                   cv::Scalar(rng.uniform(low, high), rng.uniform(low, high), rng.uniform(low, high)), cv::FILLED);
    // The bands run across the full width, so a share of the height is the same share of the area:
    // 0.03 of 600 rows is 18, and 0.06 is 36. A share of 0 gives an empty range, and nothing is
    // painted.
    const int band = int(std::lround(scene.rows * lights)), shade = int(std::lround(scene.rows * black));
    scene.rowRange(0, band).setTo(cv::Scalar::all(235));
    scene.rowRange(scene.rows - shade, scene.rows).setTo(cv::Scalar::all(0));
    cv::Mat pixels;
    scene.convertTo(pixels, CV_8UC3);
    const Run run = analyse(imageMap("light.png", pixels));
    QTEST(run.settings.value("Exposure Adjust").toMap().value("enabled").toBool(), "exposure");
}

void TestAutoPilotAnalyzer::colourCastsOnPhotographs_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<cv::Scalar>("gain");
    QTest::addColumn<bool>("balance");
    // A colourful wall of graffiti and a greyish street.
    for (const char *photo : {"data/graf1.png", "data/building.jpg"}) {
        QTest::addRow("%s, neutral", photo) << photo << cv::Scalar(1, 1, 1) << false;
        // A cast of 0.1 means red times 1.1 and blue times 0.9 with green unchanged, so the
        // brightness stays roughly the same.
        for (double cast : {0.05, 0.10, 0.20, 0.40})
            QTest::addRow("%s, warm %g", photo, cast) << photo << cv::Scalar(1 + cast, 1, 1 - cast) << true;
        QTest::addRow("%s, cool 0.4", photo) << photo << cv::Scalar(0.6, 1, 1.4) << true;
    }
    QTest::newRow("portrait, warm 0.25") << "data/messi5.jpg" << cv::Scalar(1.25, 1, 0.75) << true;
    QTest::newRow("fur, warm 0.4") << "data/baboon.jpg" << cv::Scalar(1.4, 1, 0.6) << true;
    QTest::newRow("fur, neutral") << "data/baboon.jpg" << cv::Scalar(1, 1, 1) << false;
    QTest::newRow("fruit, cool 0.4") << "data/fruits.jpg" << cv::Scalar(0.6, 1, 1.4) << true;
    QTest::newRow("fruit, neutral") << "data/fruits.jpg" << cv::Scalar(1, 1, 1) << false;
    // Small casts on colourful photos.
    QTest::newRow("butterfly, warm 0.05") << "data/butterfly.jpg" << cv::Scalar(1.05, 1, 0.95) << true;
    QTest::newRow("fur, cool 0.1") << "data/baboon.jpg" << cv::Scalar(0.9, 1, 1.1) << true;
    QTest::newRow("aerial view, warm 0.05") << "data/aero1.jpg" << cv::Scalar(1.05, 1, 0.95) << true;
    QTest::newRow("house, warm 0.1") << "data/home.jpg" << cv::Scalar(1.1, 1, 0.9) << true;
    // A dominant colour is the scene's own: a yellow butterfly on green
    // leaves, a squirrel in foliage, a warm still life.
    QTest::newRow("butterfly, neutral") << "data/butterfly.jpg" << cv::Scalar(1, 1, 1) << false;
    QTest::newRow("squirrel, neutral") << "data/squirrel_cls.jpg" << cv::Scalar(1, 1, 1) << false;
    // Twice the light: the burnt-out highlights are no colour cast.
    QTest::newRow("street, overexposed") << "data/building.jpg" << cv::Scalar(2, 2, 2) << false;
    QTest::newRow("square, overexposed") << "data/leuvenA.jpg" << cv::Scalar(2, 2, 2) << false;
}

void TestAutoPilotAnalyzer::colourCastsOnPhotographs()
{
    QFETCH(QString, photo);
    QFETCH(cv::Scalar, gain);
    cv::Mat pixels = samplePhoto(photo);
    // A missing photograph skips the row here instead of failing it, so a machine without the
    // samples reports these rows as skipped and not as passed.
    if (pixels.empty())
        QSKIP("sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    pixels.convertTo(pixels, CV_32FC3);
    cv::multiply(pixels, gain, pixels);
    // The conversion clips at 255. With a gain of 2 any value from 128 up becomes 255, which is
    // how the overexposed rows get their burnt-out areas.
    pixels.convertTo(pixels, CV_8UC3);
    const Run run = analyse(imageMap("cast.jpg", pixels));
    QTEST(run.settings.value("White Balance Adjust").toMap().value("enabled").toBool(), "balance");
}

void TestAutoPilotAnalyzer::whiteGroundsAreNotBurntOut_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("exposure");
    // The first two rows have large white areas that belong to the motif; the last two become
    // white because their light is doubled. The share of white alone cannot decide between them.
    QTest::newRow("sweets on a white backdrop") << "data/smarties.png" << 1.0 << false;
    QTest::newRow("printed page") << "data/imageTextR.png" << 1.0 << false;
    QTest::newRow("square, overexposed") << "data/leuvenA.jpg" << 2.0 << true;
    QTest::newRow("portrait, overexposed") << "data/messi5.jpg" << 2.0 << true;
}

void TestAutoPilotAnalyzer::whiteGroundsAreNotBurntOut()
{
    QFETCH(QString, photo);
    QFETCH(double, gain);
    cv::Mat pixels = samplePhoto(photo);
    if (pixels.empty())
        QSKIP("sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    // Scales and clips in one step. With a gain of 1 the pixels stay as they were read.
    pixels.convertTo(pixels, CV_8UC3, gain);
    const Run run = analyse(imageMap("white.png", pixels));
    QTEST(run.settings.value("Exposure Adjust").toMap().value("enabled").toBool(), "exposure");
}

void TestAutoPilotAnalyzer::pagesAndPaintings_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("hasText");
    // Text in a wide sense: music and a sudoku grid count as pages, and so does print that is out
    // of focus or smeared. The last three rows have dense, regular shapes but no writing.
    QTest::newRow("printed page") << "data/imageTextN.png" << true;
    QTest::newRow("page out of focus") << "data/text_defocus.jpg" << true;
    QTest::newRow("page smeared by motion") << "data/text_motion.jpg" << true;
    QTest::newRow("sudoku grid") << "data/sudoku.png" << true;
    QTest::newRow("sheet music") << "data/notes.png" << true;
    QTest::newRow("painting") << "data/starry_night.jpg" << false;
    QTest::newRow("circuit board") << "data/board.jpg" << false;
    QTest::newRow("chessboard") << "data/chessboard.png" << false;
}

void TestAutoPilotAnalyzer::pagesAndPaintings()
{
    QFETCH(QString, photo);
    QFETCH(bool, hasText);
    const cv::Mat pixels = samplePhoto(photo);
    if (pixels.empty())
        QSKIP("sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    const Run run = analyse(imageMap(photo, pixels));
    QCOMPARE(run.last().value("existText").toBool(), hasText);
    // The switch of the filter has to follow the finding; checking both tells a missed text from a
    // wrong proposal.
    QCOMPARE(run.settings.value("Text Recovery").toMap().value("enabled").toBool(), hasText);
}

void TestAutoPilotAnalyzer::busyPicturesHoldNoText_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<double>("gain");    // on every channel
    QTest::addColumn<double>("noise");   // sigma per channel, 8-bit units
    QTest::addColumn<bool>("hasText");
    QTest::newRow("graffiti, noisy") << "data/graf1.png" << 1.0 << 20.0 << false;
    QTest::newRow("checkerboard, noisy") << "data/left01.jpg" << 1.0 << 20.0 << false;
    QTest::newRow("fur, overexposed") << "data/baboon.jpg" << 2.0 << 0.0 << false;
    QTest::newRow("graffiti, overexposed") << "data/graf1.png" << 2.0 << 0.0 << false;
    QTest::newRow("wings, noisy") << "data/butterfly.jpg" << 1.0 << 5.0 << false;
    QTest::newRow("street sign") << "text/scenetext01.jpg" << 1.0 << 0.0 << true;
    QTest::newRow("shop front") << "text/scenetext06.jpg" << 1.0 << 0.0 << true;
}

// Noise and colourful texture form short rows of letter-like blobs; a sign
// or a word still reads as text.
void TestAutoPilotAnalyzer::busyPicturesHoldNoText()
{
    QFETCH(QString, photo);
    QFETCH(double, gain);
    QFETCH(double, noise);
    QFETCH(bool, hasText);
    cv::Mat pixels = samplePhoto(photo);
    if (pixels.empty())
        QSKIP("sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    cv::Mat f;
    // Gain and noise are both applied in float, and the values are rounded and clipped once at the
    // end. In 8 bits the negative half of the noise would be lost.
    pixels.convertTo(f, CV_32FC3, gain);
    if (noise > 0) {
        cv::Mat n(f.size(), f.type());
        // A fixed seed, so a row that passes once sees the same noise on the next run.
        cv::RNG rng(11);
        rng.fill(n, cv::RNG::NORMAL, 0.0, noise);
        f += n;
    }
    f.convertTo(pixels, CV_8UC3);
    const Run run = analyse(imageMap(photo, pixels));
    QCOMPARE(run.last().value("existText").toBool(), hasText);
    QCOMPARE(run.settings.value("Text Recovery").toMap().value("enabled").toBool(), hasText);
}

void TestAutoPilotAnalyzer::smearedPhotographsGetTheMotionSharpen_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("length");   // of the smear, 0 for a Gaussian blur of sigma 3
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("motion");
    // A length of -1 leaves the photograph as it is, because this page was smeared when it was
    // taken. It matches neither branch in the test.
    QTest::newRow("page smeared by motion") << "data/text_motion.jpg" << -1 << 0.0 << true;
    QTest::newRow("street, level smear") << "data/building.jpg" << 15 << 0.0 << true;
    QTest::newRow("street, diagonal smear") << "data/building.jpg" << 15 << 45.0 << true;
    QTest::newRow("street, upright smear") << "data/building.jpg" << 15 << 90.0 << true;
    QTest::newRow("fruit, diagonal smear") << "data/fruits.jpg" << 15 << 135.0 << true;
    QTest::newRow("street, defocus") << "data/building.jpg" << 0 << 0.0 << false;
    QTest::newRow("fruit, defocus") << "data/fruits.jpg" << 0 << 0.0 << false;
}

// A smear in any direction raises the blur level as a defocus does, and
// Sharpen then takes its motion type ("Sharpen Standard" without the lens flag).
void TestAutoPilotAnalyzer::smearedPhotographsGetTheMotionSharpen()
{
    QFETCH(QString, photo);
    QFETCH(int, length);
    QFETCH(double, angle);
    QFETCH(bool, motion);
    cv::Mat pixels = samplePhoto(photo);
    if (pixels.empty())
        QSKIP("sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    if (length == 0) {
        pixels = withBlur(pixels, 3);
    } else if (length > 0) {
        cv::Mat kernel = cv::Mat::zeros(length, length, CV_32F);
        const double a = angle * CV_PI / 180.0, c = (length - 1) / 2.0;
        // The line runs through the middle of the kernel. For 15 pixels at 45 degrees c is 7 and
        // the ends round to (2, 12) and (12, 2). The sine is subtracted at the far end because
        // rows count downwards.
        cv::line(kernel, cv::Point2d(c - std::cos(a) * c, c + std::sin(a) * c),
                 cv::Point2d(c + std::cos(a) * c, c - std::sin(a) * c), cv::Scalar(1.0), 1, cv::LINE_AA);
        // Weights that sum to 1 keep the brightness. Otherwise the smear would also lighten the
        // picture, and the test would mix two faults.
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(pixels, pixels, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    }
    const Run run = analyse(imageMap(photo, pixels));
    // A smear and a defocus both have to be noticed as blur before their kind matters; a sharp
    // reading would leave Sharpen off.
    QVERIFY(run.last().value("blur_level").toInt() >= 1);
    const QVariantMap sharpen = run.settings.value("Sharpen").toMap();
    QVERIFY(sharpen.value("enabled").toBool());
    // It takes both parts to mean motion: the standard model and no lens flag. The same model with
    // the flag set stands for defocus, so the model name alone is not enough.
    const bool isMotionType = sharpen.value("model").toString() == QLatin1String("Sharpen Standard")
                              && !sharpen.value("params").toMap().value("isLens").toBool();
    QCOMPARE(isMotionType, motion);
}

void TestAutoPilotAnalyzer::everyCategoryHasTheSixKeys()
{
    const Run run = analyse(imageMap("scene.png", withNoise(withBlur(syntheticScene(), 2), 8)));
    // The keys of a QVariantMap come sorted, so the expected list is sorted too. Equality means
    // that no category is missing and that none has been added.
    QCOMPARE(run.settings.keys(), [] { QStringList c = kCategories; c.sort(); return c; }());
    // In alphabetical order, as keys() returns them; a new key has to be entered at its sorted
    // place.
    const QStringList six = {"category", "enabled", "locked", "model", "params", "subjectSettings"};
    for (const QString &category : kCategories) {
        const QVariantMap entry = run.settings.value(category).toMap();
        QCOMPARE(entry.keys(), six);
        // Two entries share the category "Enhance": the one of that name and "Brisa". Code that
        // looks up an entry has to use the map key, since the category field is not unique.
        QCOMPARE(entry.value("category").toString(), category == "Brisa" ? QStringLiteral("Enhance") : category);
        QCOMPARE(entry.value("locked").toBool(), false);
        QCOMPARE(entry.value("subjectSettings").toMap().keys(),
                 QStringList({"feathering", "model", "originalSubjectPath", "sensitivity", "strokes"}));
    }
}

void TestAutoPilotAnalyzer::imageUnderstanding()
{
    AutoPilotAnalyzer analyzer;
    QSignalSpy extractions(&analyzer, &AutoPilotAnalyzer::imageUnderstandingFinished);
    QSignalSpy intelligence(&analyzer, &AutoPilotAnalyzer::embeddingIntelligenceFinished);
    const QVariantMap map = imageMap("scene.png", syntheticScene(640, 480));
    analyzer.startImageUnderstanding(map, {{"runEmbeddings", true}, {"runGenre", true}});
    // The first answer is awaited before the second request goes out, so index 0 belongs to the
    // full request and index 1 to the one with everything switched off.
    QTRY_COMPARE_WITH_TIMEOUT(extractions.size(), 1, 30000);
    analyzer.startImageUnderstanding(map, {{"runEmbeddings", false}, {"runGenre", false}});
    QTRY_COMPARE_WITH_TIMEOUT(extractions.size(), 2, 30000);
    // Both requests get this second signal, even the one that asked for nothing. It is checked
    // without a wait, so it has to be there by the time the second extraction has arrived.
    QCOMPARE(intelligence.size(), 2);

    const QVariantMap full = extractions.at(0).at(1).toMap();
    const QVariantList embedding = full.value("embeddings").toList();
    QVERIFY(embedding.size() >= 16);
    double norm = 0, total = 0;
    for (const QVariant &v : embedding)
        norm += v.toDouble() * v.toDouble();
    // The squares must add up to 1, so the embedding has unit length and two of them can be
    // compared by their dot product.
    QVERIFY(std::abs(norm - 1.0) < 0.01);
    const QVariantMap genre = full.value("genre").toMap();
    QVERIFY(genre.size() >= 3);
    for (const QVariant &p : genre)
        total += p.toDouble();
    // The genre values are shares that add up to 1, so they compare within one picture.
    QVERIFY(std::abs(total - 1.0) < 0.01);

    const QVariantMap none = extractions.at(1).at(1).toMap();
    QVERIFY(none.value("embeddings").toList().isEmpty());
    QVERIFY(none.value("genre").toMap().isEmpty());
    const QString decision = intelligence.at(0).at(1).toMap().value("subjectDecision").toString();
    QVERIFY(QStringList({"All", "Subject", "Portrait", "Landscape"}).contains(decision));
}

void TestAutoPilotAnalyzer::texturesHoldNoText_data()
{
    // The kind is stored as a number to keep the data column a plain int; the test turns it back
    // into the enumeration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("sign");   // a plain sign with a word on it over the texture
    QTest::newRow("leaves 2") << int(testimages::Texture::Leaves) << 2 << false;
    QTest::newRow("leaves 3") << int(testimages::Texture::Leaves) << 3 << false;
    QTest::newRow("bricks") << int(testimages::Texture::Bricks) << 1 << false;
    QTest::newRow("sign among leaves") << int(testimages::Texture::Leaves) << 2 << true;
    QTest::newRow("sign on fur") << int(testimages::Texture::Fur) << 1 << true;
}

// Leaves and stones make rows of letter-sized shapes, many of them nested in
// one another (a leaf's middle in the leaf): fewer letters stand side by side
// than the row has shapes, and the row is no word. A sign in front of such a
// texture still reads as text.
void TestAutoPilotAnalyzer::texturesHoldNoText()
{
    QFETCH(int, kind);
    QFETCH(int, seed);
    QFETCH(bool, sign);
    cv::Mat pixels = testimages::texture(testimages::Texture(kind), 1200, 900, uint64_t(seed));
    // The row "leaves 2" and the sign among leaves use the same texture and seed, so the sign is
    // the only difference between no text and text.
    if (sign) {
        cv::rectangle(pixels, cv::Rect(300, 380, 560, 110), cv::Scalar(238, 236, 228), cv::FILLED);
        cv::putText(pixels, "Parkside", cv::Point(330, 460), cv::FONT_HERSHEY_SIMPLEX, 2.2, cv::Scalar(30, 30, 40), 5,
                    cv::LINE_AA);
    }
    const autopilot::TextEstimate text = autopilot::detectText(autopilot::prepareAnalysisImage(pixels, false));
    QCOMPARE(text.exists, sign);
}

void TestAutoPilotAnalyzer::floatCopyIsTheSameInParts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("linear");
    QTest::newRow("8-bit RGB, reduced by a fraction") << QSize(4001, 2999) << int(CV_8UC3) << false;
    QTest::newRow("8-bit RGB, linear") << QSize(3000, 2000) << int(CV_8UC3) << true;
    QTest::newRow("16-bit RGBA") << QSize(2300, 3100) << int(CV_16UC4) << false;
    QTest::newRow("float RGB, linear") << QSize(2000, 1700) << int(CV_32FC3) << true;
    // The rows span depths, one to four channels, and sizes above and below the reduced copies,
    // because each of these may take another way through the preparation.
    QTest::newRow("double grey, reduced as float") << QSize(1800, 1300) << int(CV_64FC1) << false;
    QTest::newRow("two channels, linear") << QSize(1700, 1600) << int(CV_32FC2) << true;
    QTest::newRow("8-bit grey, not reduced") << QSize(900, 700) << int(CV_8UC1) << false;
    QTest::newRow("smaller than the small copy") << QSize(300, 200) << int(CV_8UC3) << false;
}

// The analysis keeps no float copy of its reduced picture: each reading
// makes the part it needs. A part must hold the values of the same place
// of the whole copy, and the small copies made while preparing (the colour
// cast's and the page test's, the faces' colour evidence) must be the
// whole copy's reduced.
void TestAutoPilotAnalyzer::floatCopyIsTheSameInParts()
{
    QFETCH(QSize, size);
    QFETCH(int, type);
    QFETCH(bool, linear);
    cv::Mat scene = syntheticScene(size.width(), size.height(), 9);
    cv::Mat grain(scene.size(), scene.type());
    cv::randu(grain, 0, 24);
    scene += grain;
    cv::Mat pixels;
    const int channels = CV_MAT_CN(type), depth = CV_MAT_DEPTH(type);
    // The scene is drawn in colour, so for one or two channels it is made grey and the grey plane
    // repeated as often as needed.
    if (channels == 1 || channels == 2) {
        cv::Mat grey;
        cv::cvtColor(scene, grey, cv::COLOR_RGB2GRAY);
        std::vector<cv::Mat> planes(size_t(channels), grey);
        cv::merge(planes, scene);
    } else if (channels == 4) {
        cv::cvtColor(scene, scene, cv::COLOR_RGB2RGBA);
    }
    // Brings the 8-bit scene to the range of its target type: unchanged, up to 65535, or up to 1.0
    // for both float and double.
    const double unit = depth == CV_8U ? 1.0 : depth == CV_16U ? 257.0 : 1.0 / 255.0;
    scene.convertTo(pixels, depth, unit);

    const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(pixels, linear);
    QVERIFY(image.isValid());
    const cv::Mat whole = image.rgbCopy();
    QCOMPARE(whole.type(), CV_32FC3);
    QCOMPARE(whole.size(), image.luma.size());
    double lowest = 0, highest = 0;
    cv::minMaxLoc(whole.reshape(1), &lowest, &highest);
    // Besides the range this asks for a bright value somewhere. Otherwise a copy that came out
    // black could match its parts and pass.
    QVERIFY2(lowest >= 0.0 && highest <= 1.0 && highest > 0.5, qPrintable(QStringLiteral("values %1..%2").arg(lowest).arg(highest)));

    const int w = whole.cols, h = whole.rows;
    // The first and last rows and the last column try the borders, then come two inner parts, and
    // the last one reaches beyond the lower right corner, where only 7 x 9 of its 40 x 40 pixels
    // exist.
    const cv::Rect parts[] = {{0, 0, w, 1}, {0, h - 1, w, 1}, {w - 1, 0, 1, h}, {3, 5, 17, 11},
                              {w / 3, h / 4, w / 2 + 1, h / 3}, {w - 7, h - 9, 40, 40}};
    for (const cv::Rect &part : parts) {
        const cv::Rect inside = part & cv::Rect(0, 0, w, h);
        const cv::Mat copy = image.rgbCopy(part);
        QCOMPARE(copy.size(), inside.size());
        // No tolerance: readings made from parts have to agree exactly with those made from the
        // whole picture, or results would depend on how the work is divided.
        QVERIFY2(cv::norm(copy, whole(inside), cv::NORM_INF) == 0.0,
                 qPrintable(QStringLiteral("part %1,%2 %3x%4 differs by %5").arg(inside.x).arg(inside.y)
                                .arg(inside.width).arg(inside.height).arg(cv::norm(copy, whole(inside), cv::NORM_INF))));
    }
    // A part that lies wholly outside gives an empty matrix, so callers can test for that.
    QVERIFY(image.rgbCopy(cv::Rect(w, h, 5, 5)).empty());

    cv::Mat small = whole;
    // Limited to 1, so a picture already below the small size is used as it is and never enlarged.
    // The resize is given the factor and not a size, because OpenCV takes its sampling step from
    // whichever it is given.
    const double s = std::min(1.0, double(autopilot::AnalysisImage::kSmallLongSide) / std::max(w, h));
    if (s < 1.0)
        cv::resize(whole, small, cv::Size(), s, s, cv::INTER_AREA);
    QCOMPARE(image.small.size(), small.size());
    QCOMPARE(cv::norm(image.small, small, cv::NORM_INF), 0.0);
    cv::Mat thumbnail;
    // The width is fixed and the height follows the proportions, in whole numbers. The lower limit
    // of 1 keeps a very wide strip from ending up with no rows.
    const int tw = autopilot::AnalysisImage::kThumbnailWidth;
    cv::resize(whole, thumbnail, cv::Size(tw, std::max(1, tw * h / w)), 0, 0, cv::INTER_AREA);
    QCOMPARE(image.thumbnail.size(), thumbnail.size());
    QCOMPARE(cv::norm(image.thumbnail, thumbnail, cv::NORM_INF), 0.0);
}

// The tests defined below are still included, since the class declares them further up. The moc
// file at the end is needed because the class with Q_OBJECT stands in this source file.
QTEST_GUILESS_MAIN(TestAutoPilotAnalyzer)
// The analysis and the image understanding of one image, started together as
// the window does, look for faces once between them, and the understanding
// answers as it does for pixels it reads alone.
void TestAutoPilotAnalyzer::understandingTakesTheAnalysisFaces()
{
    const cv::Mat pixels = samplePhoto("data/messi5.jpg");
    QVERIFY2(!pixels.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    AutoPilotAnalyzer analyzer;
    QSignalSpy problems(&analyzer, &AutoPilotAnalyzer::problemsUpdated);
    QSignalSpy finished(&analyzer, &AutoPilotAnalyzer::finished);
    QSignalSpy understood(&analyzer, &AutoPilotAnalyzer::imageUnderstandingFinished);
    QSignalSpy intelligence(&analyzer, &AutoPilotAnalyzer::embeddingIntelligenceFinished);
    const QVariantMap options{{"runEmbeddings", true}, {"runGenre", true}};
    // One map for both calls, so the analysis and the understanding get the same pixels. That is
    // what lets one take over the faces of the other.
    const QVariantMap map = imageMap("both.png", pixels);
    // The counter goes on across the tests of this program, so only the difference from here on
    // says anything.
    const int before = autopilot::faceSearchCount();
    analyzer.start(map);
    analyzer.startImageUnderstanding(map, options);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1 && understood.size() == 1, 30000);
    // Exactly one search, whichever of the two gets to the faces first. A count of 2 would mean
    // that both looked without waiting for each other.
    QCOMPARE(autopilot::faceSearchCount() - before, 1);
    QVERIFY(problems.last().at(1).toMap().value("faceCount").toInt() > 0);

    // Another buffer with the same values is read afresh, with the same answer.
    analyzer.startImageUnderstanding(imageMap("alone.png", pixels.clone()), options);
    QTRY_COMPARE_WITH_TIMEOUT(understood.size(), 2, 30000);
    // The clone has equal values at another address. The second search shows that what is
    // remembered belongs to the buffer and is not found by content alone.
    QCOMPARE(autopilot::faceSearchCount() - before, 2);
    QCOMPARE(understood.at(1).at(1).toMap(), understood.at(0).at(1).toMap());
    QCOMPARE(intelligence.at(1).at(1).toMap(), intelligence.at(0).at(1).toMap());
}

// What is remembered of an image's pixels is never handed to other pixels in
// the same buffer, however few values differ.
void TestAutoPilotAnalyzer::oneChangedValueIsAnotherImage()
{
    cv::Mat pixels = syntheticScene(640, 480);
    QCOMPARE(pixels.type(), CV_8UC3);
    // An invented face in a scene, so what is recalled can only come from rememberFaces and not
    // from a search.
    autopilot::Face told;
    told.box = cv::Rect2d(40, 30, 80, 90);
    autopilot::rememberFaces(pixels, false, {told});
    std::vector<autopilot::Face> recalled;
    QVERIFY(autopilot::recallFaces(pixels, false, &recalled));
    QCOMPARE(recalled.size(), size_t(1));
    // Flips the lowest bit of one green value, the smallest change an 8-bit picture can have, in
    // the same buffer. A check that samples only some pixels would miss it.
    pixels.at<cv::Vec3b>(123, 457)[1] ^= 1;
    QVERIFY(!autopilot::recallFaces(pixels, false, &recalled));
    // The same flip again restores the value. The faces then have to be there once more, so the
    // refusal before must not have thrown them away.
    pixels.at<cv::Vec3b>(123, 457)[1] ^= 1;
    QVERIFY(autopilot::recallFaces(pixels, false, &recalled));
}

void TestAutoPilotAnalyzer::faceCascadeFindsWhatOpenCVFinds_data()
{
    QTest::addColumn<QString>("photo");   // a sample photograph, else a made picture
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("minSide");
    // A width and height of 0 keep the photograph at its own size.
    QTest::newRow("faces") << "data/messi5.jpg" << 0 << 0 << 24;
    QTest::newRow("faces at twice the size") << "data/messi5.jpg" << 1096 << 684 << 24;
    // Wide and short: few levels, their rows long beside their height.
    QTest::newRow("wide and short") << "data/messi5.jpg" << 1096 << 420 << 24;
    QTest::newRow("lettering") << "data/imageTextN.png" << 0 << 0 << 24;
    QTest::newRow("scene") << "" << 700 << 500 << 24;
    QTest::newRow("flat") << "flat" << 300 << 200 << 24;
    // The cascade's window is 24 x 24, and this picture is only 20 high, so no position fits. This
    // row and the next one ask for an empty result without a failure.
    QTest::newRow("smaller than the window") << "" << 30 << 20 << 24;
    QTest::newRow("every size below the smallest asked") << "" << 80 << 60 << 100;
}

// The analysis' face cascade finds the windows OpenCV's classifier finds,
// with the same last-stage sums, and the same faces once grouped.
void TestAutoPilotAnalyzer::faceCascadeFindsWhatOpenCVFinds()
{
    QFETCH(QString, photo);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, minSide);
    const std::string path = autopilot::cascadeDirectory() + "/haarcascade_frontalface_default.xml";
    autopilot::HaarCascade ours;
    cv::CascadeClassifier theirs;
    QVERIFY2(ours.load(path) && theirs.load(path), "face cascades missing (opencv-data)");
    // A cascade of another kind has to be refused, and after that nothing may remain loaded, not
    // even the good cascade from before. That is why it is loaded again below.
    QVERIFY(!ours.load(autopilot::cascadeDirectory() + "/../lbpcascades/lbpcascade_frontalface.xml"));
    QVERIFY(!ours.isLoaded());
    QVERIFY(ours.load(path));

    cv::Mat rgb;
    if (photo == "flat")
        rgb = cv::Mat(height, width, CV_8UC3, cv::Scalar(90, 90, 90));
    else if (photo.isEmpty())
        rgb = syntheticScene(std::max(width, 640), std::max(height, 480));
    else
        rgb = samplePhoto(photo);
    QVERIFY2(!rgb.empty(), "sample photographs missing: run scripts/install-deps.sh (opencv-doc)");
    // Enlarging and reducing use different filters, chosen by the width. Both detectors get the
    // same pixels afterwards, so the choice affects what is tested and not whether the results
    // agree.
    if (width > 0 && rgb.size() != cv::Size(width, height))
        cv::resize(rgb, rgb, cv::Size(width, height), 0, 0, width > rgb.cols ? cv::INTER_CUBIC : cv::INTER_AREA);
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    cv::equalizeHist(gray, gray);

    using Window = std::tuple<int, int, int, int, int, double>;
    // With 0 neighbours the raw windows are compared one by one; with 5 the grouped faces are. The
    // first shows where a difference begins, the second what the analysis gets to see.
    for (int neighbours : {0, 5}) {
        std::vector<cv::Rect> r1, r2;
        std::vector<int> l1, l2;
        std::vector<double> w1, w2;
        ours.detect(gray, r1, l1, w1, 1.15, neighbours, cv::Size(minSide, minSide));
        // The final true asks for the stage levels and sums, without which there would be nothing
        // to compare the weights with.
        theirs.detectMultiScale(gray, r2, l2, w2, 1.15, neighbours, 0, cv::Size(minSide, minSide), cv::Size(), true);
        // Ungrouped, OpenCV's levels all read 1: the windows and sums count.
        const auto windows = [neighbours](const std::vector<cv::Rect> &r, const std::vector<int> &l, const std::vector<double> &w) {
            std::vector<Window> all;
            for (size_t i = 0; i < r.size(); ++i)
                all.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height, neighbours ? l[i] : 0, w[i]);
            // Sorted, because the order in which windows are found is no part of the promise. The
            // sums are compared exactly, so even a difference in the last bit fails.
            std::sort(all.begin(), all.end());
            return all;
        };
        QCOMPARE(r1.size(), r2.size());
        QVERIFY(windows(r1, l1, w1) == windows(r2, l2, w2));
        // Guards against two empty results agreeing: this photograph has to give more than 10 raw
        // windows.
        if (photo == "data/messi5.jpg" && neighbours == 0)
            QVERIFY(r1.size() > 10);
    }
}

void TestAutoPilotAnalyzer::noiseResponseIsTheLaplacianDifference_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("noise");
    QTest::newRow("noisy scene") << 301 << 203 << 12.0;
    QTest::newRow("clean scene") << 256 << 128 << 0.0;
    // Three rows or three columns leave a single inner line, the smallest picture that has
    // anything to average.
    QTest::newRow("three rows") << 97 << 3 << 8.0;
    QTest::newRow("three columns") << 3 << 64 << 8.0;
}

// Immerkaer's estimate on a luminance image: the mean of the 3x3 Laplacian
// difference over the inner pixels, whatever way it is computed.
void TestAutoPilotAnalyzer::noiseResponseIsTheLaplacianDifference()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, noise);
    cv::Mat rgb = syntheticScene(640, 480);
    if (noise > 0)
        rgb = withNoise(rgb, noise);
    cv::Mat luma;
    cv::cvtColor(rgb(cv::Rect(17, 11, width, height)), luma, cv::COLOR_RGB2GRAY);
    luma.convertTo(luma, CV_32F);

    // The squares of these weights add up to 36, so independent noise of sigma s gives a response
    // of sigma 6 s. It is zero on flat areas and even slopes, which leaves noise and fine detail.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, -2, 1, -2, 4, -2, 1, -2, 1);
    cv::Mat response;
    cv::filter2D(luma, response, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    // The factor is the square root of pi/2, divided by 6. The mean absolute value of normal noise
    // is its sigma times 0.798, and this factor turns the mean response back into the sigma of the
    // noise. The outermost pixels are left out, so the border mode of the filter has no influence.
    const double expected = 1.2533141373155001 / 6.0
                            * cv::mean(cv::abs(response(cv::Rect(1, 1, width - 2, height - 2))))[0];
    const double measured = autopilot::immerkaerSigma(luma);
    // The tolerance is relative for results above 1 and fixed at 0.00001 below, because a clean
    // scene can come close to zero, where a relative limit would be too strict.
    QVERIFY2(std::abs(measured - expected) <= 1e-5 * std::max(1.0, expected),
             qPrintable(QStringLiteral("%1 against %2").arg(measured, 0, 'g', 10).arg(expected, 0, 'g', 10)));
    if (noise > 0)
        QVERIFY(measured > 1.0);
}

void TestAutoPilotAnalyzer::faceCascadeTakesOnlyExactStageSums_data()
{
    QTest::addColumn<QString>("leaf");   // the first stump's left leaf
    QTest::addColumn<bool>("taken");
    QTest::newRow("as shipped") << "2.0875380039215088e+00" << true;
    // This leaf is about 14 powers of two below its neighbour of 2.2. Together with the 24 bits of
    // a float leaf that fits into the 53 bits of a double. The leaf of the last row is about 66
    // powers below and does not fit.
    QTest::newRow("a small leaf a double still adds exactly") << "1.0e-04" << true;
    QTest::newRow("a leaf too small beside the others") << "2.0875380039215088e-20" << false;
}

// The cascade adds a stage's stumps in its own order, which gives the
// classifier's sums only while a double holds them exactly; a cascade whose
// leaves span too many powers of two is left to OpenCV's classifier.
void TestAutoPilotAnalyzer::faceCascadeTakesOnlyExactStageSums()
{
    QFETCH(QString, leaf);
    QFETCH(bool, taken);
    QFile shipped(QString::fromStdString(autopilot::cascadeDirectory() + "/haarcascade_frontalface_default.xml"));
    QVERIFY2(shipped.open(QIODevice::ReadOnly), "face cascades missing (opencv-data)");
    QByteArray text = shipped.readAll();
    const QByteArray first = "2.0875380039215088e+00 -2.2172100543975830e+00";
    // The replacement relies on this exact text. If the installed cascade were written
    // differently, the test would stop here instead of loading an unchanged file.
    QVERIFY(text.contains(first));
    // Replaces the first occurrence only and keeps the right leaf, so the file stays well formed
    // and differs in a single number.
    text.replace(text.indexOf(first), first.size(), leaf.toLatin1() + " -2.2172100543975830e+00");
    QTemporaryDir dir;
    QFile changed(dir.filePath("cascade.xml"));
    QVERIFY(changed.open(QIODevice::WriteOnly) && changed.write(text) == text.size());
    // Closed before loading, so that the buffered bytes have reached the file when the cascade
    // opens it by name.
    changed.close();
    autopilot::HaarCascade cascade;
    QCOMPARE(cascade.load(changed.fileName().toStdString()), taken);
    QCOMPARE(cascade.isLoaded(), taken);
}

void TestAutoPilotAnalyzer::fullResolutionLumaIsPerPixel_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QRect>("tile");
    QTest::newRow("RGB, whole runs of sixteen") << 3 << QRect(16, 8, 64, 20);
    // 37 pixels are two runs of sixteen and a tail of five, and the tile starts at an odd column.
    // The other rows have no tail, one run with a tail of 13, or a tail alone.
    QTest::newRow("RGB, a run and a tail") << 3 << QRect(5, 3, 37, 11);
    QTest::newRow("RGBA, a run and a tail") << 4 << QRect(0, 0, 29, 7);
    QTest::newRow("RGB, narrower than a run") << 3 << QRect(60, 40, 9, 5);
}

// The luminance of full-resolution tiles (faces' sharpness, noise, blur) is
// Rec. 709 of each pixel's 0..1 values, to the last bit, wherever the tile
// starts and however wide it is.
void TestAutoPilotAnalyzer::fullResolutionLumaIsPerPixel()
{
    QFETCH(int, channels);
    QFETCH(QRect, tile);
    cv::Mat pixels(64, 96, CV_8UC(channels));
    // Random values in all channels, including the alpha of the RGBA row. An alpha that slipped
    // into the sum would show at once.
    cv::randu(pixels, 0, 256);
    const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(pixels, false);
    QVERIFY(image.isValid());
    const cv::Rect r(tile.x(), tile.y(), tile.width(), tile.height());
    const cv::Mat luma = image.lumaTile(r);
    QCOMPARE(luma.size(), r.size());
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uchar *p = pixels.ptr<uchar>(r.y + y) + size_t(r.x + x) * channels;
            // The way of calculating is part of the expectation: multiplied by a rounded 1/255 and
            // not divided by 255, and summed from left to right. Written another way, the last bit
            // could differ and the exact comparison would fail.
            const float red = float(p[0]) * float(1.0 / 255.0), green = float(p[1]) * float(1.0 / 255.0),
                        blue = float(p[2]) * float(1.0 / 255.0);
            const float expected = 0.2126f * 255.f * red + 0.7152f * 255.f * green + 0.0722f * 255.f * blue;
            if (luma.at<float>(y, x) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y)
                                     .arg(luma.at<float>(y, x), 0, 'g', 9).arg(expected, 0, 'g', 9)));
        }
}

void TestAutoPilotAnalyzer::strokeDistancesAreOpenCVs_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QSize>("size");
    QTest::newRow("letters") << "letters" << QSize(120, 40);
    QTest::newRow("large block") << "block" << QSize(181, 97);
    QTest::newRow("one pixel") << "pixel" << QSize(5, 5);
    QTest::newRow("one-pixel line") << "line" << QSize(64, 9);
    QTest::newRow("ring") << "ring" << QSize(71, 71);
    QTest::newRow("noise blobs") << "noise" << QSize(90, 60);
    // In a mask of 3 x 3 the empty frame leaves one pixel in the middle, the least there can be to
    // measure.
    QTest::newRow("smallest mask") << "block" << QSize(3, 3);
}

// The text reading's stroke widths take OpenCV's 3x3 chamfer distances,
// to the last bit, for any region inside an empty frame.
void TestAutoPilotAnalyzer::strokeDistancesAreOpenCVs()
{
    QFETCH(QString, shape);
    QFETCH(QSize, size);
    cv::Mat mask = cv::Mat::zeros(size.height(), size.width(), CV_8U);
    // The area inside a frame one pixel wide. The block fills it completely, so the distances run
    // up against the frame on all four sides.
    const cv::Rect inner(1, 1, size.width() - 2, size.height() - 2);
    if (shape == "letters") {
        cv::putText(mask, "Keg 8", cv::Point(4, 32), cv::FONT_HERSHEY_SIMPLEX, 1.1, cv::Scalar(255), 3);
    } else if (shape == "block") {
        mask(inner).setTo(255);
    } else if (shape == "pixel") {
        mask.at<uchar>(2, 2) = 255;
    } else if (shape == "line") {
        cv::line(mask, cv::Point(1, 4), cv::Point(62, 4), cv::Scalar(255), 1);
    } else if (shape == "ring") {
        cv::circle(mask, cv::Point(35, 35), 25, cv::Scalar(255), 9);
    } else {
        // Blurring random values and cutting them at 128 gives irregular blobs with holes and thin
        // bridges, shapes that the drawn figures do not have.
        cv::Mat noise(size.height(), size.width(), CV_8U);
        cv::randu(noise, 0, 256);
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), 2.0);
        mask = noise > 128;
    }
    // The distances are promised only for masks with an empty frame. The blobs reach the border,
    // so the frame is cleared here for whichever shape was drawn.
    mask.row(0).setTo(0);
    mask.row(mask.rows - 1).setTo(0);
    mask.col(0).setTo(0);
    mask.col(mask.cols - 1).setTo(0);
    QVERIFY(cv::countNonZero(mask) > 0);

    cv::Mat ours, theirs;
    autopilot::chamferDistances(mask, ours);
    // The mask size of 3 selects OpenCV's 3 x 3 chamfer approximation, not the true Euclidean
    // distance, so that is what has to be matched.
    cv::distanceTransform(mask, theirs, cv::DIST_L2, 3);
    QCOMPARE(ours.size(), theirs.size());
    QCOMPARE(ours.type(), theirs.type());
    // Used in the failure message alone, to show how large the distances of the shape are beside
    // the difference.
    double largest = 0;
    cv::minMaxLoc(theirs, nullptr, &largest);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (ours.at<float>(y, x) != theirs.at<float>(y, x))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 against %4 (largest distance %5)").arg(x).arg(y)
                                     .arg(ours.at<float>(y, x), 0, 'g', 9).arg(theirs.at<float>(y, x), 0, 'g', 9)
                                     .arg(largest)));
}

void TestAutoPilotAnalyzer::blurLowPassIsTheBoxAverage_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QSize>("size");
    QTest::newRow("photograph's luminance") << "scene" << QSize(512, 512);
    QTest::newRow("odd size") << "scene" << QSize(97, 61);
    QTest::newRow("smallest block") << "scene" << QSize(12, 12);
    QTest::newRow("after the noise pre-filter") << "prefiltered" << QSize(200, 150);
    QTest::newRow("white and black") << "extremes" << QSize(64, 48);
    QTest::newRow("out of range values") << "wide" << QSize(80, 40);
}

// The re-blur test's low-pass along the columns and rows is cv::blur's, to
// the last bit, and along the diagonals the nine pixels added from the top
// row down, whatever the block holds.
void TestAutoPilotAnalyzer::blurLowPassIsTheBoxAverage()
{
    QFETCH(QString, tile);
    QFETCH(QSize, size);
    // The scene is made at least 160 x 120 and then cut, so that the smallest blocks are parts of
    // a normal picture and not a scene squeezed into 12 pixels.
    const cv::Mat scene = withNoise(syntheticScene(std::max(size.width(), 160), std::max(size.height(), 120), 3), 9.0);
    cv::Mat luma;
    cv::cvtColor(scene(cv::Rect(0, 0, size.width(), size.height())), luma, cv::COLOR_RGB2GRAY);
    luma.convertTo(luma, CV_32F, 255.0 / 256.0);   // fractions as the luminance has them
    if (tile == "prefiltered") {
        luma.setTo(0, luma < 40);   // black areas, whose blurred edges fade to tiny values
        cv::GaussianBlur(luma, luma, cv::Size(0, 0), 1.2);
    } else if (tile == "extremes") {
        // Leaves two values, 0 and 255, for the hardest steps that 8-bit pixels can make.
        luma.setTo(0, luma < 100);
        luma.setTo(255, luma >= 100);
    } else if (tile == "wide") {
        luma = luma * 7.5 - 300.0;   // beyond what a double adds exactly by any order
        // One tiny value among numbers in the hundreds. Whether it is lost in a sum depends on the
        // order of the additions, so this pixel shows a change of that order.
        luma.at<float>(3, 5) = 1e-30f;
    }
    cv::Mat vertical, horizontal, rising, falling;
    autopilot::lineAverages(luma, vertical, horizontal, rising, falling);
    cv::Mat expectedVertical, expectedHorizontal, padded;
    // Sizes are width before height, so 1 x 9 averages along the column and 9 x 1 along the row.
    cv::blur(luma, expectedVertical, cv::Size(1, 9), cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::blur(luma, expectedHorizontal, cv::Size(9, 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
    // Four pixels are added on each side with the same reflection as above, so the diagonals can
    // reach 4 beyond the block without checks at the border.
    cv::copyMakeBorder(luma, padded, 4, 4, 4, 4, cv::BORDER_REFLECT);
    for (int y = 0; y < luma.rows; ++y)
        for (int x = 0; x < luma.cols; ++x) {
            float up = 0.f, down = 0.f;
            for (int k = -4; k <= 4; ++k) {
                // k runs from the top row down. For the rising diagonal the top pixel lies to the
                // right, for the falling one to the left. Float sums depend on the order, so this
                // loop must not be turned round.
                up += padded.at<float>(y + 4 + k, x + 4 - k);
                down += padded.at<float>(y + 4 + k, x + 4 + k);
            }
            const float expected[4] = {expectedVertical.at<float>(y, x), expectedHorizontal.at<float>(y, x),
                                       up * (1.f / 9.f), down * (1.f / 9.f)};
            const float got[4] = {vertical.at<float>(y, x), horizontal.at<float>(y, x), rising.at<float>(y, x),
                                  falling.at<float>(y, x)};
            for (int d = 0; d < 4; ++d)
                if (got[d] != expected[d])
                    QFAIL(qPrintable(QStringLiteral("direction %1 at (%2, %3): %4 against %5").arg(d).arg(x).arg(y)
                                         .arg(got[d], 0, 'g', 9).arg(expected[d], 0, 'g', 9)));
        }
}

namespace {

// A grey picture for the region search: a photograph's luminance, or a
// drawn one.
cv::Mat regionFixture(const QString &kind, QSize size)
{
    cv::Mat gray;
    if (kind.startsWith("photo:")) {
        // The 6 characters of "photo:" are cut off, and the rest is the path among the samples. A
        // missing file gives an empty picture, on which the caller skips the row.
        const cv::Mat rgb = samplePhoto(kind.mid(6));
        if (rgb.empty())
            return {};
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        // An invalid size, as QSize() is, keeps the photograph at its own size.
        if (size.isValid())
            cv::resize(gray, gray, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_AREA);
        return gray;
    }
    // Middle grey everywhere; the kind "flat" matches none of the branches and stays like this.
    gray = cv::Mat(size.height(), size.width(), CV_8U, cv::Scalar(128));
    if (kind == "sign") {
        cv::Mat noise(gray.size(), CV_8U);
        // The noise goes into unsigned bytes, so its negative half becomes 0. Subtracting it then
        // darkens about half of the pixels and leaves the others unchanged.
        cv::RNG(17).fill(noise, cv::RNG::NORMAL, 0, 12);
        gray.setTo(200);
        cv::putText(gray, "EXIT 42 Keg", cv::Point(10, gray.rows / 2), cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(30), 3);
        cv::putText(gray, "open", cv::Point(20, gray.rows - 12), cv::FONT_HERSHEY_PLAIN, 1.5, cv::Scalar(235), 2);
        gray -= noise;
    } else if (kind == "noise") {
        // The seed comes from the size, so different sizes give different pictures, while the same
        // size gives the same one in each run.
        cv::RNG(uint64(size.width() * 31 + size.height())).fill(gray, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(gray, gray, cv::Size(0, 0), 2.5);
        // The blur pulls the values towards the middle; stretching them to 0..255 brings back the
        // full range of levels for regions to grow through.
        cv::normalize(gray, gray, 0, 255, cv::NORM_MINMAX);
    } else if (kind == "grain") {
        cv::RNG(5).fill(gray, cv::RNG::UNIFORM, 0, 256);
    } else if (kind == "steps") {
        // Plateaus of equal levels: components meet at the same level.
        for (int y = 0; y < gray.rows; ++y)
            for (int x = 0; x < gray.cols; ++x)
                gray.at<uchar>(y, x) = uchar(((x / 7 + y / 5) % 6) * 40 + ((x * y) % 3));
    } else if (kind == "extremes") {
        gray.setTo(0);
        // A white disc with a black core on black: two black areas that are apart, and no levels
        // in between. With 48 rows the radii are 16 and 8.
        cv::circle(gray, cv::Point(gray.cols / 2, gray.rows / 2), gray.rows / 3, cv::Scalar(255), cv::FILLED);
        cv::circle(gray, cv::Point(gray.cols / 2, gray.rows / 2), gray.rows / 6, cv::Scalar(0), cv::FILLED);
    }
    return gray;
}

// Both vectors grow together in the callback of findRegions, so the points at an index belong to
// the region at the same index.
struct FoundRegions
{
    std::vector<autopilot::StableRegions::Region> regions;
    std::vector<std::vector<cv::Point>> points;
};

// Every region the search hands over (those `keep` accepts), with its points.
FoundRegions findRegions(autopilot::StableRegions &search, const cv::Mat &gray,
                         const autopilot::StableRegions::Keep &keep = {})
{
    FoundRegions found;
    search.detect(gray, keep, [&](const autopilot::StableRegions::Region &r) {
        found.regions.push_back(r);
        found.points.emplace_back();
        search.pointsOf(r, found.points.back());
    });
    return found;
}

} // namespace

void TestAutoPilotAnalyzer::stableRegionsAreOpenCVs_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    // A default QRect is not valid and means the whole picture.
    QTest::addColumn<QRect>("part");   // a region of interest, when valid
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("minArea");
    QTest::addColumn<int>("maxArea");
    const QRect whole;
    QTest::newRow("sign, text reading's settings") << "sign" << QSize(320, 90) << whole << 5 << 30 << 400;
    // The upper limit is the area of the picture, 320 x 90 = 28800, so no region is refused for
    // being too large. The row before has the same picture with a narrow limit.
    QTest::newRow("sign, large regions") << "sign" << QSize(320, 90) << whole << 5 << 30 << 28800;
    QTest::newRow("blurred noise") << "noise" << QSize(160, 120) << whole << 5 << 30 << 2000;
    QTest::newRow("plateaus, delta 1") << "steps" << QSize(97, 61) << whole << 1 << 10 << 3000;
    QTest::newRow("plateaus, delta 12") << "steps" << QSize(97, 61) << whole << 12 << 60 << 5000;
    QTest::newRow("black and white") << "extremes" << QSize(64, 48) << whole << 5 << 5 << 4000;
    QTest::newRow("flat") << "flat" << QSize(40, 30) << whole << 5 << 1 << 2000;
    QTest::newRow("smallest picture") << "noise" << QSize(3, 3) << whole << 1 << 0 << 10;
    QTest::newRow("one row inside") << "noise" << QSize(50, 3) << whole << 1 << 1 << 100;
    QTest::newRow("building, defaults") << "photo:data/building.jpg" << QSize(512, 384) << whole << 5 << 60 << 14400;
    QTest::newRow("licence plate, text reading's settings") << "photo:data/licenseplate_motion.jpg" << QSize() << whole
                                                         << 5 << 30 << 1200;
    QTest::newRow("fruits, a part") << "photo:data/fruits.jpg" << QSize() << QRect(37, 51, 211, 143) << 5 << 30 << 900;
    QTest::newRow("baboon, fur") << "photo:data/baboon.jpg" << QSize() << whole << 5 << 30 << 1300;
}

// The text reading's region search finds what OpenCV's MSER finds on grey
// pictures: the same regions in the same order, each with its points in the
// same order and its box.
void TestAutoPilotAnalyzer::stableRegionsAreOpenCVs()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    QFETCH(QRect, part);
    QFETCH(int, delta);
    QFETCH(int, minArea);
    QFETCH(int, maxArea);
    cv::Mat gray = regionFixture(picture, size);
    if (gray.empty())
        QSKIP("the sample photograph is not installed");
    // The part is a view into the photograph, and its rows still lie as far apart in memory as
    // those of the full picture. A search that took them to be adjacent would read wrong pixels.
    if (part.isValid())
        gray = gray(cv::Rect(part.x(), part.y(), part.width(), part.height()));

    std::vector<std::vector<cv::Point>> theirs;
    std::vector<cv::Rect> theirBoxes;
    // The last two values are the largest variation and the least diversity. Both searches get the
    // same five settings in the same order.
    cv::MSER::create(delta, minArea, maxArea, 0.25, 0.2)->detectRegions(gray, theirs, theirBoxes);
    autopilot::StableRegions search({delta, minArea, maxArea, 0.25, 0.2});
    const FoundRegions ours = findRegions(search, gray);
    const auto &regions = ours.regions;
    // Keeps two empty results from passing as agreement. It applies to rows that name a size wider
    // than 3; photographs at their own size have a width of -1 here and are not covered.
    if (size.width() > 3 && picture != "flat")
        QVERIFY2(!theirs.empty(), "the fixture should have regions");
    QCOMPARE(int(regions.size()), int(theirs.size()));
    for (size_t i = 0; i < theirs.size(); ++i) {
        const autopilot::StableRegions::Region &r = regions[i];
        // Boxes and sizes are compared first, since a difference there says more than the first
        // point that differs.
        if (r.box != theirBoxes[i] || r.size != int(theirs[i].size()))
            QFAIL(qPrintable(QStringLiteral("region %1: box (%2, %3) %4 x %5 of %6 points against (%7, %8) %9 x %10 of %11")
                                 .arg(i).arg(r.box.x).arg(r.box.y).arg(r.box.width).arg(r.box.height).arg(r.size)
                                 .arg(theirBoxes[i].x).arg(theirBoxes[i].y).arg(theirBoxes[i].width)
                                 .arg(theirBoxes[i].height).arg(theirs[i].size())));
        const std::vector<cv::Point> &points = ours.points[i];
        QCOMPARE(int(points.size()), r.size);
        // The order of the points counts as well, so code that goes through a region pixel by
        // pixel behaves as it would with OpenCV's list.
        for (int j = 0; j < r.size; ++j)
            if (points[j] != theirs[i][size_t(j)])
                QFAIL(qPrintable(QStringLiteral("region %1, point %2: (%3, %4) against (%5, %6)").arg(i).arg(j)
                                     .arg(points[j].x).arg(points[j].y).arg(theirs[i][size_t(j)].x)
                                     .arg(theirs[i][size_t(j)].y)));
    }
}

// Regions refused by the caller are left out, and the others keep their
// order and points.
void TestAutoPilotAnalyzer::stableRegionsKeepOnlyWhatIsAskedFor()
{
    const cv::Mat gray = regionFixture("sign", QSize(320, 90));
    autopilot::StableRegions search({5, 30, 2000, 0.25, 0.2});
    const FoundRegions all = findRegions(search, gray);
    // Looks at the height of the box alone; the size is passed too but not needed here.
    const auto tall = [](const cv::Rect &box, int) { return box.height >= 12; };
    const FoundRegions some = findRegions(search, gray, tall);

    std::vector<size_t> expected;
    // The expected list is made by filtering the full result afterwards. Refusing a region during
    // the search must come to the same, so a refusal must not affect the regions around it.
    for (size_t i = 0; i < all.regions.size(); ++i)
        if (tall(all.regions[i].box, all.regions[i].size))
            expected.push_back(i);
    // The filter has to accept some regions and refuse others, or the test would not show
    // anything.
    QVERIFY2(!expected.empty() && expected.size() < all.regions.size(),
             qPrintable(QStringLiteral("%1 of %2 regions are tall").arg(expected.size()).arg(all.regions.size())));
    QCOMPARE(some.regions.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const auto &a = all.regions[expected[k]], &b = some.regions[k];
        QCOMPARE(b.box, a.box);
        QCOMPARE(b.size, a.size);
        QVERIFY(some.points[k] == all.points[expected[k]]);
    }
}

// Between pictures the search holds a few bytes per pixel of the largest
// recent one, and gives back what a large picture needed once smaller ones
// follow it.
void TestAutoPilotAnalyzer::stableRegionsHoldLittleBetweenPictures()
{
    // Grain makes the most growth records: components at every level.
    const cv::Mat large = regionFixture("grain", QSize(1024, 768));
    autopilot::StableRegions search({5, 30, 400, 0.25, 0.2});
    // All regions are refused, so the empty output callback is never called. The search itself
    // still runs in full and takes the memory it needs.
    search.detect(large, [](const cv::Rect &, int) { return false; }, {});
    search.trim();
    // Measured after trim, which is the state between pictures. While a search runs it may hold
    // more.
    const double perPixel = double(search.heldBytes()) / double(large.total());
    // Four bytes of pixel word, four of stack, and growth records: two for
    // every three pixels of grain, a few per hundred on photographs.
    QVERIFY2(perPixel < 28.0, qPrintable(QStringLiteral("%1 bytes per pixel held after a picture of grain").arg(perPixel)));

    const cv::Mat small = regionFixture("sign", QSize(320, 90));
    QVERIFY2(!findRegions(search, small).regions.empty(), "the sign has regions");
    search.trim();
    // Now divided by the 28800 pixels of the small picture. Memory kept from the grain, which has
    // 786432 pixels, would show up as a value far above the limit.
    const double afterSmall = double(search.heldBytes()) / double(small.total());
    qDebug("held: %.1f bytes per pixel after %d x %d grain, %.1f after the %d x %d sign", perPixel, large.cols,
           large.rows, afterSmall, small.cols, small.rows);
    // The added term allows for a fixed reserve of 4096 entries of 4 bytes, which weighs little on
    // a large picture but about 0.57 bytes per pixel on this one. The limit is then about 28.6
    // bytes per pixel, or some 820 kB.
    QVERIFY2(afterSmall < 28.0 + 4096.0 * 4 / double(small.total()),
             qPrintable(QStringLiteral("%1 bytes per pixel of the small picture held after it").arg(afterSmall)));
}

#include "tst_autopilotanalyzer.moc"
