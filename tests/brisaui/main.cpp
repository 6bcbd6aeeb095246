// Qt Quick Test runner for the BrisaUI library.
//
// The library is linked statically; the engine finds it under ":/BrisaUI".
// Every engine also gets the harness objects of Harness.qml as context
// properties, named after their objectName, so components that reach for
// window-level ids (as they would inside the main window) find them.

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "QmlStandIns.h"

Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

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

        addQmlStandIns(*engine, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(brisaui, Setup)

#include "main.moc"
