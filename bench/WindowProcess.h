#pragma once

// The process set-up shared by the benchmarks that load the main window:
// settings, data and caches in a temporary folder of their own, the
// application's identity and the QML types the window imports, an empty
// store and the window's published objects (VORNE_SOURCE_DIR names the
// source tree).

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "AppIdentity.h"
#include "ContextObjects.h"
#include "QmlRegistration.h"
#include "SecretStore.h"
#include "TIntegrations.h"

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

// An empty settings store and secrets kept in memory, as on a first start.
inline void freshWindowStore()
{
    QSettings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication).clear();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
}

// The window's context objects with their engine, on folders below `dir`,
// published as the program publishes them; the main document is not loaded.
inline std::unique_ptr<ContextObjects> publishWindowObjects(const QTemporaryDir &dir, TIntegrations &integrations)
{
    auto objects = std::make_unique<ContextObjects>(benchFolder(dir, QStringLiteral("models")), benchFolder(dir, QStringLiteral("logs")),
                                                    benchFolder(dir, QStringLiteral("samples")), false);
    objects->createEngine();
    objects->publish(integrations, nullptr, QStringLiteral(VORNE_SOURCE_DIR "/resources/filterData/likely_f_sel_combs.json"));
    return objects;
}

// An expression evaluated in `scope`'s QML context; an error is printed and
// gives an invalid value.
inline QVariant evaluateIn(QObject *scope, const QString &expression)
{
    QQmlExpression expr(qmlContext(scope), scope, expression);
    const QVariant value = expr.evaluate();
    if (expr.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(expr.error().toString()));
    return value;
}
