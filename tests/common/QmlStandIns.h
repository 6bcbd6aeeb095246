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

// Counts the warnings, criticals and fatals logged from the call of
// `countQmlWarnings()` on, passing each to the handler before it: the
// screenshot tools fail when any component reported one.
namespace qmlwarnings {
inline int count = 0;
inline QtMessageHandler previous = nullptr;
inline void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        ++count;
    if (previous)
        previous(type, context, message);
}
} // namespace qmlwarnings

inline void countQmlWarnings()
{
    qmlwarnings::previous = qInstallMessageHandler(qmlwarnings::handler);
}

inline int qmlWarningCount()
{
    return qmlwarnings::count;
}
