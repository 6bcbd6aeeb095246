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
        QScopedPointer<QObject> root(component.createWithInitialProperties({{"input", input}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *processor = qobject_cast<TEngineController *>(qvariant_cast<QObject *>(root->property("engine")));
        QVERIFY(processor);

        // A request answered: its snapshot, the step it ran, processing on and off.
        QVERIFY(QMetaObject::invokeMethod(root.data(), "run"));
        QVERIFY(processor->processing());
        QTRY_COMPARE_WITH_TIMEOUT(root->property("results").toInt(), 1, 10000);
        QCOMPARE(root->property("trace").toString(), QStringLiteral("start end "));
        const QVariantMap result = processor->property("procResult").toMap();
        QCOMPARE(result.value("changesCount").toInt(), 4);
        QCOMPARE(result.value("scale").toDouble(), 2.0);
        QCOMPARE(result.value("requestRoi").toRectF(), QRectF(0, 0, 120, 80));
        QCOMPARE(result.value("filepath").toString(), QStringLiteral("/photos/test.jpg"));
        QCOMPARE(ImageData::fromVariant(result.value("image")).size(), QSize(240, 160));
        const QString step = root->property("lastStep").toString();
        QCOMPARE(step.section('-', 0, 0), QStringLiteral("p%1").arg(result.value("requestUid").toLongLong()));
        QCOMPARE(step.section('-', -2, -2), QStringLiteral("Enhance"));
        QCOMPARE(processor->property("status").toString(), QString());

        // A request cancelled from QML ends without a result.
        root->setProperty("trace", QString());
        QVERIFY(QMetaObject::invokeMethod(root.data(), "runAndCancel"));
        QCOMPARE(root->property("cancelRequests").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("cancels").toInt(), 1, 10000);
        QCOMPARE(root->property("trace").toString(), QStringLiteral("start end "));
        QVERIFY(!processor->processing());
        QTest::qWait(100);
        QCOMPARE(root->property("results").toInt(), 1);
        QCOMPARE(processor->property("procResult").toMap().value("requestUid"), result.value("requestUid"));
    }

    // The window skips a request when a result already covers it, testing
    // "requestUid" against 0 first: before any answer it must read 0.
    void noResultYetFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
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
        QVERIFY(QMetaObject::invokeMethod(root.data(), "noResultYet", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toBool(), true);
    }

    void maskBrushFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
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
        QCOMPARE(mask->basicBrushSize(), basic * 1.25);
        QCOMPARE(mask->brushSize(), grain);
        QCOMPARE(root->property("sizeChanges").toInt(), 0);

        // Outside the basic brush the same call doubles the grain.
        mask->setMode(QStringLiteral("sub"));
        QVERIFY(mask->canIncreaseBrushSize());
        QVERIFY(QMetaObject::invokeMethod(root.data(), "grow"));
        QCOMPARE(mask->brushSize(), std::min(grain * 2.0, TMaskController::kCoarsestGrain));
        QCOMPARE(root->property("sizeChanges").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEngineQml)
#include "tst_engine_qml.moc"
