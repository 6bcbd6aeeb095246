#pragma once

// The process set-up shared by the benchmarks that load the main window:
// settings, data and caches in a temporary folder of their own, the
// application's identity and the QML types the window imports.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "AppIdentity.h"
#include "QmlRegistration.h"

// `name` below `dir`, created if missing.
inline QString benchFolder(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.path() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

// Points the XDG folders into `dir`; call before the application exists.
inline void isolateBenchProcess(const QTemporaryDir &dir)
{
    qputenv("XDG_CONFIG_HOME", benchFolder(dir, QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", benchFolder(dir, QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", benchFolder(dir, QStringLiteral("cache")).toLocal8Bit());
}

// The identity and QML types of the real program, on an existing application.
inline void prepareWindowApplication()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setOrganizationName(AppIdentity::organizationName);
    QApplication::setApplicationName(AppIdentity::applicationName);
    QApplication::setApplicationVersion(AppIdentity::version);
    registerQmlTypes();
}
