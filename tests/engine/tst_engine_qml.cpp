#include "TEngineController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// The library's QML module as documents use it.
class TestEngineQml : public QObject
{
    Q_OBJECT

private slots:
    void moduleTypesAndCancelSignal()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import TImageProcessor
            QtObject {
                id: root
                property int cancels: 0
                property var engine: TEngineController {
                    onCancelProc: root.cancels += 1
                }
                property var mask: TMaskController { mode: "basic-sub" }
                function cancelTwice() { engine.cancelProc(); engine.cancelProc() }
            }
        )", QUrl(QStringLiteral("qrc:/test.qml")));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(QMetaObject::invokeMethod(root.data(), "cancelTwice"));
        QCOMPARE(root->property("cancels").toInt(), 2);

        auto *processor = qvariant_cast<QObject *>(root->property("engine"));
        QVERIFY(qobject_cast<TEngineController *>(processor));
        QCOMPARE(processor->property("status").toString(), QString());
        QCOMPARE(processor->property("processing").toBool(), false);
        QCOMPARE(processor->property("downloadingModels").toBool(), false);
        QCOMPARE(processor->property("procResult").toMap().value("requestUid", 0).toInt(), 0);
        QVERIFY(!processor->property("modelParamInfo").toMap().isEmpty());
        auto *mask = qvariant_cast<QObject *>(root->property("mask"));
        QCOMPARE(mask->property("mode").toString(), QStringLiteral("basic-sub"));
        QCOMPARE(mask->property("brushSize").toDouble(), 0.25);
    }
};

QTEST_GUILESS_MAIN(TestEngineQml)
#include "tst_engine_qml.moc"
