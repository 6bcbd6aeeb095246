#pragma once

#include <QQmlApplicationEngine>
#include <QString>

#include <memory>

#include "AppContext.h"
#include "AppState.h"
#include "ImageCollectionHandler.h"
#include "SupportHandler.h"
#include "TAuth.h"
#include "TFilterGenerator.h"
#include "TFormat.h"
#include "TMathUtils.h"

class TIntegrations;
class TIntercom;
class MacUtils;
class MacThemeListener;

// The objects the entry function publishes to QML, created in start-up
// order and, as members, destroyed in reverse order. MacUtils and the theme
// listener live until the process ends.
class ContextObjects
{
public:
    ContextObjects(const QString &modelDirectory, const QString &logDirectory,
                   const QString &sampleImagesDirectory, bool checkCrash);

    AppContext &appContext() { return *m_appContext; }
    AppState &appState() { return *m_appState; }
    QQmlApplicationEngine &engine() { return *m_engine; }
    TFilterGenerator &filterGenerator() { return *m_filterGenerator; }

    // Creates the QML engine with the library import path.
    void createEngine();
    // Sets the root-context properties in their fixed order, then loads the
    // filter statistics.
    void publish(TIntegrations &integrations, TIntercom *intercom, const QString &filterStatisticsPath);

    // The names of the root-context properties, in the order they are set.
    static const QStringList &contextPropertyNames();

private:
    std::unique_ptr<AppContext> m_appContext;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<TAuth> m_auth;
    std::unique_ptr<ImageCollectionHandler> m_imageCollectionHandler;
    std::unique_ptr<SupportHandler> m_supportHandler;
    std::unique_ptr<TFormat> m_format;
    std::unique_ptr<TMathUtils> m_mathUtils;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TFilterGenerator> m_filterGenerator;
};
