/*
 * Builds the application's long-lived objects, owns them and puts them in the QML root context.
 * Calls go in a fixed order: the constructor makes the objects that need no engine, createEngine()
 * makes the engine, and publish() sets the context properties on it. AppContext comes first
 * because TAuth and the two handlers are built from its keys and flags. TIntegrations and
 * TIntercom belong to the caller and are only passed through.
 */
#include "ContextObjects.h"

#include <QQmlContext>

#include "Listeners.h"
#include "MacUtils.h"
#include "QWKQuick.h"
#include "SystemInfo.h"
#include "TIntegrations.h"
#include "TIntercom.h"

ContextObjects::ContextObjects(const QString &modelDirectory, const QString &logDirectory,
                               const QString &sampleImagesDirectory, bool checkCrash)
{
    m_appContext = std::make_unique<AppContext>(modelDirectory, logDirectory, sampleImagesDirectory);
    m_appState = std::make_unique<AppState>(logDirectory, QStringLiteral("lastSession.json"), checkCrash);

    const AppContext &ctx = *m_appContext;
    TAuth::Identity identity;
    // Filled after AppContext has settled developer mode: with isDev set, webApiKey, oauthClientID
    // and jwtPubKey are already the developer values. A later call to an AppContext setter does
    // not update this identity.
    identity.webApiKey = ctx.webApiKey();
    identity.modelDirectory = ctx.modelDirectory();
    identity.appVersion = ctx.appVersion();
    identity.jwtPubKey = ctx.jwtPubKey();
    identity.machineId = aiutils::SystemInfo::instance().machineId;
    identity.oauthClientID = ctx.oauthClientID();
    identity.googleClientID = ctx.googleClientID();
    identity.appleClientID = ctx.appleClientID();
    identity.isAlpha = ctx.isAlpha();
    identity.isZidi = ctx.isZidi();
    identity.isDev = ctx.isDev();
    m_auth = std::make_unique<TAuth>(identity, true);

    m_imageCollectionHandler = std::make_unique<ImageCollectionHandler>(ctx.webApiKey(), ctx.isDev(), ctx.appVersion());
    m_supportHandler = std::make_unique<SupportHandler>(ctx.webApiKey(), ctx.isDev());
    m_format = std::make_unique<TFormat>();
    m_mathUtils = std::make_unique<TMathUtils>();
}

// Must run before engine() or publish(), which dereference m_engine; it is null until then.
void ContextObjects::createEngine()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    QWK::registerTypes(m_engine.get());
    // addImportPath() puts a new path at the front of the list, so ":/" below is searched before
    // this one.
    m_engine->addImportPath(QStringLiteral(":/BrisaUI"));
    // The application module lies at the resource root; its views in
    // subfolders import it by name.
    m_engine->addImportPath(QStringLiteral(":/"));
}

// This list and publish() are written out separately: a property added, renamed or moved there
// needs the same change here.
const QStringList &ContextObjects::contextPropertyNames()
{
    static const QStringList names = {
        QStringLiteral("appContext"), QStringLiteral("appState"), QStringLiteral("tAuth"),
        QStringLiteral("imageCollectionHandler"), QStringLiteral("supportHandler"), QStringLiteral("tIntegrations"),
        QStringLiteral("tIntercom"), QStringLiteral("TFormat"), QStringLiteral("TMathUtils"),
        QStringLiteral("macUtils"), QStringLiteral("themeListener"), QStringLiteral("filterGenerator"),
    };
    return names;
}

void ContextObjects::publish(TIntegrations &integrations, TIntercom *intercom, const QString &filterStatisticsPath)
{
    QQmlContext *root = m_engine->rootContext();
    root->setContextProperty(QStringLiteral("appContext"), m_appContext.get());
    root->setContextProperty(QStringLiteral("appState"), m_appState.get());
    root->setContextProperty(QStringLiteral("tAuth"), m_auth.get());
    root->setContextProperty(QStringLiteral("imageCollectionHandler"), m_imageCollectionHandler.get());
    root->setContextProperty(QStringLiteral("supportHandler"), m_supportHandler.get());
    // The context takes no ownership, so the caller must keep this object and intercom alive while
    // QML can use them.
    root->setContextProperty(QStringLiteral("tIntegrations"), &integrations);
    root->setContextProperty(QStringLiteral("tIntercom"), intercom);
    root->setContextProperty(QStringLiteral("TFormat"), m_format.get());
    root->setContextProperty(QStringLiteral("TMathUtils"), m_mathUtils.get());
    // Live until the process ends.
    root->setContextProperty(QStringLiteral("macUtils"), new MacUtils);
    root->setContextProperty(QStringLiteral("themeListener"), new MacThemeListener);
    // Made here and not in the constructor, so filterGenerator() may be called only after
    // publish().
    m_filterGenerator = std::make_unique<TFilterGenerator>();
    root->setContextProperty(QStringLiteral("filterGenerator"), m_filterGenerator.get());
    m_filterGenerator->load(filterStatisticsPath);
}
