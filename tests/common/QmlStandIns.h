#pragma once

#include <QDebug>
#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

// Creates the QML document at `harness` and gives every engine context the
// document's direct children that have an objectName as context properties
// of that name: stand-ins for the main window's objects, which components
// reach by id. The document lives as long as the engine.
inline bool addQmlStandIns(QQmlEngine &engine, const QUrl &harness)
{
    QQmlComponent component(&engine, harness);
    QObject *root = component.create();
    if (!root) {
        qCritical() << "Stand-ins could not be created:" << component.errorString();
        return false;
    }
    root->setParent(&engine);
    const QList<QObject *> stands = root->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *stand : stands) {
        if (!stand->objectName().isEmpty())
            engine.rootContext()->setContextProperty(stand->objectName(), stand);
    }
    return true;
}
