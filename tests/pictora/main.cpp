// Qt Quick Test runner for the application module's elements.
//
// Both modules are linked statically; the engine finds the library under
// ":/BrisaUI" and the application module at the resource root.
// Every engine also gets the harness objects of Harness.qml as context
// properties, named after their objectName, so components that reach for
// window-level ids (as they would inside the main window) find them.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)
Q_IMPORT_QML_PLUGIN(pictoraPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // The application's Controls style.
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/BrisaUI"));
        engine->addImportPath(QStringLiteral(":/"));

        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
        QObject *harness = component.create();
        if (!harness) {
            qCritical() << "Test harness could not be created:" << component.errorString();
            return;
        }
        harness->setParent(engine);
        const QList<QObject *> stands = harness->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
        for (QObject *stand : stands) {
            if (!stand->objectName().isEmpty())
                engine->rootContext()->setContextProperty(stand->objectName(), stand);
        }
    }
};

QUICK_TEST_MAIN_WITH_SETUP(pictora, Setup)

#include "main.moc"
