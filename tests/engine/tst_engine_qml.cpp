/*
 * Builds small QML documents from inline source, creates them on a QQmlEngine and checks from C++
 * what their handlers recorded. Handlers write into properties of the root object; the tests call
 * the root's functions through invokeMethod and then read those properties back. What a call does
 * before returning is checked at once, while later answers are awaited with the QTRY macros, which
 * keep the event loop running. Each test builds its own QML engine and root, so no recorded state
 * passes from one to the next.
 */
#include "EngineFixtures.h"

#include "TEngineController.h"
#include "TMaskController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// The library's QML module as documents use it: requests made, cancelled and
// answered from QML, and the mask brush driven from QML.
class TestEngineQml : public QObject
{
    Q_OBJECT

private slots:
    void requestsFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The handlers leave their evidence in root properties: trace collects "start " and "end "
        // as processing flips, and the counters tell results, cancel requests and completed
        // cancels apart. The empty finishedFilter is skipped so that a reset does not wipe the
        // last step.
        component.setData(R"(
            import QtQml
            import TImageProcessor
            QtObject {
                id: root
                property var input
                property int cancelRequests: 0
                property int cancels: 0
                property int results: 0
                property string trace: ""
                property string lastStep: ""
                property var engine: TEngineController {
                    inputImage: root.input
                    params: ({
                        changesCount: 4,
                        autoPilot: 3,
                        Enhance: { category: "Enhance", model: "Standard V2", params: { scale: 2.0 },
                                   enabled: true, locked: false, subjectSettings: {} }
                    })
                    onProcessingChanged: root.trace += processing ? "start " : "end "
                    onFinishedFilterChanged: if (finishedFilter !== "") root.lastStep = finishedFilter
                    onProcResultChanged: root.results += 1
                    onCancelProc: root.cancelRequests += 1
                    onCanceled: root.cancels += 1
                }
                function run() { engine.procRequest(Qt.rect(0, 0, 120, 80), ["Enhance"]) }
                function runAndCancel() { run(); engine.cancelProc() }
            }
        )", QUrl(QStringLiteral("qrc:/test.qml")));
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)));
        // The input is set as an initial property so that the inputImage binding has a picture by
        // the time creation finishes. The caller owns the created object; declared after the QML
        // engine, it is deleted before it.
        QScopedPointer<QObject> root(component.createWithInitialProperties({{"input", input}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        // A QML var property holds the controller as a QObject pointer inside a QVariant, hence
        // the two casts; a wrong type ends as null and is caught by the next check.
        auto *processor = qobject_cast<TEngineController *>(qvariant_cast<QObject *>(root->property("engine")));
        QVERIFY(processor);

        // A request answered: its snapshot, the step it ran, processing on and off.
        QVERIFY(QMetaObject::invokeMethod(root.data(), "run"));
        // Checked without waiting: processing must already be on when procRequest returns to its
        // caller.
        QVERIFY(processor->processing());
        // The answer needs the event loop, which this macro runs while polling, for up to ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(root->property("results").toInt(), 1, 10000);
        QCOMPARE(root->property("trace").toString(), QStringLiteral("start end "));
        const QVariantMap result = processor->property("procResult").toMap();
        // The result carries the changesCount of the params it was requested with, which ties an
        // answer to the state of the settings at that time.
        QCOMPARE(result.value("changesCount").toInt(), 4);
        QCOMPARE(result.value("scale").toDouble(), 2.0);
        QCOMPARE(result.value("requestRoi").toRectF(), QRectF(0, 0, 120, 80));
        QCOMPARE(result.value("filepath").toString(), QStringLiteral("/photos/test.jpg"));
        // The image covers only the requested rectangle at the requested scale: 120 x 80 times 2
        // gives 240 x 160, whereas the whole 160 x 120 picture would give 320 x 240.
        QCOMPARE(ImageData::fromVariant(result.value("image")).size(), QSize(240, 160));
        const QString step = root->property("lastStep").toString();
        // A step name is a list of fields joined by dashes. The first is "p" and the request's
        // uid, so uid 7 gives "p7"; the filter is the second field from the end, which is why it
        // is counted backwards.
        QCOMPARE(step.section('-', 0, 0), QStringLiteral("p%1").arg(result.value("requestUid").toLongLong()));
        QCOMPARE(step.section('-', -2, -2), QStringLiteral("Enhance"));
        QCOMPARE(processor->property("status").toString(), QString());

        // A request cancelled from QML ends without a result.
        root->setProperty("trace", QString());
        QVERIFY(QMetaObject::invokeMethod(root.data(), "runAndCancel"));
        // The request to cancel is signalled during the call itself, so a plain comparison is
        // enough; the confirmation counted in cancels may come later and is awaited.
        QCOMPARE(root->property("cancelRequests").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("cancels").toInt(), 1, 10000);
        QCOMPARE(root->property("trace").toString(), QStringLiteral("start end "));
        QVERIFY(!processor->processing());
        // Keeps the event loop running a little longer, so that a result delivered late would
        // still be counted and fail the next line.
        QTest::qWait(100);
        QCOMPARE(root->property("results").toInt(), 1);
        // The cancelled request leaves the earlier answer in place: procResult still has the uid
        // of the first request.
        QCOMPARE(processor->property("procResult").toMap().value("requestUid"), result.value("requestUid"));
    }

    // The window skips a request when a result already covers it, testing
    // "requestUid" against 0 first: before any answer it must read 0.
    void noResultYetFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The strict === makes a missing field fail: undefined is not identical to 0, so
        // procResult must hold a numeric requestUid from the start.
        component.setData(R"(
            import QtQml
            import TImageProcessor
            QtObject {
                property var engine: TEngineController {}
                function noResultYet() { return engine.procResult.requestUid === 0 }
            }
        )", QUrl(QStringLiteral("qrc:/test.qml")));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVariant answer;
        // A QML function without declared types returns a QVariant, so the return argument has to
        // be of that type to match.
        QVERIFY(QMetaObject::invokeMethod(root.data(), "noResultYet", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toBool(), true);
    }

    // Every member the main window uses, from QML as the window writes it:
    // each bound input, each call, and each answer's handler with its
    // arguments by name; the answers of analysis and masks carry the uid of
    // their image.
    void windowContractFromQml()
    {
        QQmlEngine engine;
        QList<QQmlError> warnings;
        // Errors thrown inside a handler or binding do not make a call fail; the QML engine only
        // reports them as warnings. They are collected here so that the last check of the test can
        // turn them into a failure.
        QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                         [&warnings](const QList<QQmlError> &list) { warnings += list; });
        QQmlComponent component(&engine);
        // Assigning every input makes a renamed or removed property fail at creation. note() files
        // each answer in one map under the signal's name, so the order of arrival does not matter
        // and a repeated answer replaces the one before. readAll() returns its values in a fixed
        // order that the checks below address by index.
        component.setData(R"(
            import QtQml
            import TImageProcessor
            QtObject {
                id: root
                property var input
                property string installerUrl
                property var seen: ({})
                property int paramsChanges: 0
                function note(name, value) { const s = seen; s[name] = value; seen = s }
                property var engine: TEngineController {
                    inputImage: root.input
                    params: ({ changesCount: 1 })
                    token: ""
                    appVersion: "1.0"
                    deviceId: -1
                    modelDirectory: ""
                    exporting: false
                    exportIsDng: false
                    overlayColor: Qt.rgba(1, 0, 0, 0.5)
                    recommendFilters: true
                    faceDetection: "auto"
                    faceParts: ["eyes"]
                    faceStrength: -1
                    sharpeningModel: "Standard"
                    sharpenBlurs: ["motion"]
                    showMinorSettings: false
                    useNeuralEngine: true
                    upscalingModel: "Standard V2"
                    enableDownscaling: false
                    upscalingType: "scale"
                    upscalingFactor: 2
                    upscalingParam1Strength: 0
                    upscalingParam2Strength: 0
                    resizingSupported: true
                    resolutionUnit: 1
                    resolution: 300
                    denoisingModel: "Standard"
                    denoiseLevels: ["low"]
                    denoisingRawModel: "Standard"
                    denoiseRawLevels: ["low"]
                    denoiseRawStrength: 50
                    conflictResolutionPref: "quality"
                    adjustColor: false
                    exposureStrength: 50
                    exposureRAWStrength: 50
                    temperatureValue: 0
                    opacityValue: 100
                    textModel: "Standard"
                    textStrength: 50
                    personalizations: ({ rollingParamStrengths: {}, rollingModelSelections: {} })

                    onParamsChanged: root.paramsChanges += 1
                    onAutoProblemsUpdated: (uid, problems) => root.note("autoProblemsUpdated", uid)
                    onMaskGenerated: (uid, maskHashes, brushTextures) => root.note("maskGenerated", uid)
                    onAutoPilotFinished: (uid, settings) => root.note("autoPilotFinished", uid)
                    onImageUnderstandingFinished: (uid, extractions) => root.note("imageUnderstandingFinished", uid)
                    onEmbeddingIntelligenceFinished: (uid, intelligence) => root.note("embeddingIntelligenceFinished", uid)
                    onSuperpixelsGenerated: (uid, brushSize, image) => root.note("superpixelsGenerated", uid + "@" + brushSize)
                    onSubjectMaskHoverUpdated: mask => root.note("subjectMaskHoverUpdated", "answered")
                    onGenerativePreviewFinished: (uid, imageData) => root.note("generativePreviewFinished", uid)
                    onHashCalculated: (url, hash) => root.note("hashCalculated", url + "=" + hash)
                    onBoundingBoxCalculated: rect => root.note("boundingBoxCalculated", "answered")
                    onProcError: msg => root.note("procError", msg)
                    onLowSpaceWarning: (volume, critical) => root.note("lowSpaceWarning", volume)
                    onSaveNetworkRequestId: (filter, requestId) => root.note("saveNetworkRequestId", requestId)
                    onSamProcessing: root.note("samProcessing", true)
                    onSamDoneProcessing: root.note("samDoneProcessing", true)
                    onDownloadingModelsChanged: root.note("downloadingModelsChanged", downloadingModels)
                    onCancelProc: root.note("cancelProc", true)
                }
                function readAll() {
                    return [engine.processing, engine.progress, engine.totalProgress, engine.status, engine.error,
                            engine.finishedFilter, engine.downloadingModels, engine.modelParamInfo,
                            engine.totalInpaintCount, engine.procResult.requestUid]
                }
                function callAll() {
                    const image = engine.inputImage
                    engine.procRequest(Qt.rect(0, 0, 64, 48), [])
                    engine.cancelProc()
                    engine.paramsChanged()
                    engine.autoPilot(image, { "regenerateMask": true })
                    engine.imageUnderstanding(image, { "runEmbeddings": true, "runGenre": true })
                    engine.generateSuperpixels(image, 0.5)
                    engine.editSubjectMask(image, { "model": "Subject" })
                    engine.updateSelectionMaskHover(image, { "model": "Subject" }, Qt.point(40, 30))
                    engine.generativePreview(image, 32, Qt.point(40, 30), engine.params, [], 0)
                    engine.hashInstaller(root.installerUrl)
                }
            }
        )", QUrl(QStringLiteral("qrc:/contract.qml")));
        // The path given here is also the uid that the answers are expected to carry, so it
        // differs from the default path of the other test.
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/contract.jpg");
        const QString installer = QStringLiteral("https://example.com/missing-installer.bin");
        // Both values are passed in as initial properties, so the document text itself stays free
        // of test data.
        QScopedPointer<QObject> root(
            component.createWithInitialProperties({{"input", input}, {"installerUrl", installer}}));
        QVERIFY2(root, qPrintable(component.errorString()));

        QVariant values;
        QVERIFY(QMetaObject::invokeMethod(root.data(), "readAll", Q_RETURN_ARG(QVariant, values)));
        const QVariantList read = values.toList();
        // The size must match the list in readAll(). Index 0 is processing, 6 is downloadingModels
        // and 9 is procResult.requestUid, which reads 0 because nothing has been requested yet.
        QCOMPARE(read.size(), 10);
        QCOMPARE(read.at(0).toBool(), false);
        QCOMPARE(read.at(6).toBool(), false);
        QCOMPARE(read.at(9).toLongLong(), 0);

        // Emitted from QML, the change signal reaches every handler.
        const int paramsChanges = root->property("paramsChanges").toInt();
        QVERIFY(QMetaObject::invokeMethod(root.data(), "callAll"));
        QCOMPARE(root->property("paramsChanges").toInt(), paramsChanges + 1);
        // Reads the map anew at each call, so the waiting macros see answers as they arrive. A
        // name not yet noted gives an empty string, which matches none of the expected values.
        const auto seen = [&root](const char *name) { return root->property("seen").toMap().value(name).toString(); };
        // No waiting here: the handler has run by the time callAll() returns, and the boolean it
        // noted reads as "true".
        QCOMPARE(seen("cancelProc"), QStringLiteral("true"));
        const QString uid = QStringLiteral("/photos/contract.jpg");
        // These answers may come in any order. Waiting for them one after the other still works,
        // since an answer that came early stays in the map.
        for (const char *name : {"autoProblemsUpdated", "maskGenerated", "autoPilotFinished",
                                 "imageUnderstandingFinished", "embeddingIntelligenceFinished"})
            QTRY_VERIFY2_WITH_TIMEOUT(seen(name) == uid, name, 30000);
        // A preview answers under its record's uid: the image's, its centre and side.
        QTRY_COMPARE_WITH_TIMEOUT(seen("generativePreviewFinished"), uid + QStringLiteral("#40,30,32"), 30000);
        // The handler joins uid and brush size with "@", so this checks that the 0.5 passed in
        // callAll() comes back with the answer.
        QTRY_COMPARE_WITH_TIMEOUT(seen("superpixelsGenerated"), uid + QStringLiteral("@0.5"), 30000);
        // The hover signal passes a mask and no uid, so only its arrival can be checked.
        QTRY_COMPARE_WITH_TIMEOUT(seen("subjectMaskHoverUpdated"), QStringLiteral("answered"), 30000);
        // No installer file: answered with an empty hash.
        QTRY_COMPARE_WITH_TIMEOUT(seen("hashCalculated"), installer + QLatin1Char('='), 30000);
        // Kept for the end, after the awaited answers, so that it also covers handlers which ran
        // late, such as one using an argument name its signal handler does not declare.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
    }

    void maskBrushFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The mode is set in the document, so the controller starts with the basic brush. The
        // counter listens to brushSize alone, which is the super-pixel grain and not the basic
        // brush's size.
        component.setData(R"(
            import QtQml
            import TImageProcessor
            QtObject {
                id: root
                property int sizeChanges: 0
                property var mask: TMaskController {
                    mode: "basic-sub"
                    onBrushSizeChanged: root.sizeChanges += 1
                }
                function grow() { mask.increaseBrushSize() }
            }
        )", QUrl(QStringLiteral("qrc:/test.qml")));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *mask = qobject_cast<TMaskController *>(qvariant_cast<QObject *>(root->property("mask")));
        QVERIFY(mask);
        QCOMPARE(mask->mode(), QStringLiteral("basic-sub"));

        // The basic brush grows in steps of a quarter; the super-pixel grain stays.
        const double basic = mask->basicBrushSize();
        const double grain = mask->brushSize();
        QVERIFY(mask->canIncreaseBrushSize());
        QVERIFY(QMetaObject::invokeMethod(root.data(), "grow"));
        // A factor of 1.25, so a size of 20 would become 25.
        QCOMPARE(mask->basicBrushSize(), basic * 1.25);
        QCOMPARE(mask->brushSize(), grain);
        // The basic brush has grown, yet the grain did not move, so its change signal must stay
        // silent.
        QCOMPARE(root->property("sizeChanges").toInt(), 0);

        // Outside the basic brush the same call halves the grain (the next
        // tile towards "Large").
        mask->setMode(QStringLiteral("sub"));
        // Asked again after the switch, because room to grow in one mode says nothing about the
        // other.
        QVERIFY(mask->canIncreaseBrushSize());
        QVERIFY(QMetaObject::invokeMethod(root.data(), "grow"));
        // Increasing the brush lowers this number: a grain of 0.5 goes to 0.25, unless
        // kFinestGrain is larger, in which case it stops there.
        QCOMPARE(mask->brushSize(), std::max(grain / 2.0, TMaskController::kFinestGrain));
        // Exactly one notification over the whole test: none from the basic step, one from the
        // grain step.
        QCOMPARE(root->property("sizeChanges").toInt(), 1);
    }
};

// Runs the tests on a QCoreApplication, which supplies the event loop the waiting macros need
// without requiring a display.
QTEST_GUILESS_MAIN(TestEngineQml)
#include "tst_engine_qml.moc"
