/*
 * Gathers build constants, stored settings and the start-up folders into one object for C++ and
 * QML. The constructor settles the stored values: build constants first, then the developer
 * replacements, then the presets folder. Afterwards only the API key, the OAuth client and the JWT
 * key can change, through setters that signal a real change. The file also checks the support
 * address and copies settings from the older application's store.
 */
#include "AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QUrl>

#include "AppIdentity.h"
#include "BuildConfig.h"
#include "SecretStore.h"

AppContext::AppContext(const QString &modelDirectory, const QString &logDirectory,
                       const QString &sampleImagesDirectory, QObject *parent)
    : QObject(parent),
      m_appName(QCoreApplication::applicationName()),
      m_cname(QString::fromUtf8(BuildConfig::cname)),
      m_webApiKey(QString::fromUtf8(BuildConfig::webApiKey)),
      m_oauthClientID(QString::fromUtf8(BuildConfig::oauthClientID)),
      m_jwtPubKey(QString::fromUtf8(BuildConfig::jwtPubKey)),
      m_googleClientID(QString::fromUtf8(BuildConfig::googleClientID)),
      m_appleClientID(QString::fromUtf8(BuildConfig::appleClientID)),
      m_modelDirectory(modelDirectory),
      m_logDirectory(logDirectory),
      m_sampleImagesDirectory(sampleImagesDirectory)
{
    QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
    m_isDev = settings.value(QStringLiteral("developerMode"), false).toBool();
    // Developer mode replaces three build values with no way back to them: a missing developer
    // code or client leaves an empty string, not the build's own value. The mode is read once, so
    // changing the setting takes effect when the next AppContext is made.
    if (m_isDev) {
        // The developer key is a secret and comes from the credential store.
        m_webApiKey = SecretStore::instance().read(QStringLiteral("developerCode")).value_or(QString());
        m_oauthClientID = settings.value(QStringLiteral("developerClient")).toString();
        m_jwtPubKey = QString::fromUtf8(BuildConfig::jwtDevPubKey);
    }

    QDir presets(logDirectory);
    // The fallback, set first so that a failure below still leaves a path: for logs in /data/Logs
    // it is /data.
    m_presetsDirectory = QDir::cleanPath(presets.absoluteFilePath(QStringLiteral("..")));
    // The steps depend on their order: cd() fails on a folder that does not exist, so mkpath()
    // comes before it; mkpath() also succeeds when the folder is already there. /data/Logs thus
    // gives /data/Presets.
    if (presets.cdUp() && presets.mkpath(QStringLiteral("Presets")) && presets.cd(QStringLiteral("Presets")))
        m_presetsDirectory = presets.absolutePath();
}

QString AppContext::appVersion() const
{
    return AppIdentity::version;
}

QString AppContext::staffEmailDomain() const
{
    return QString::fromUtf8(BuildConfig::staffEmailDomain);
}

QString AppContext::docsUrl() const
{
    return QString::fromUtf8(BuildConfig::docsUrl);
}

QString AppContext::tutorialsUrl() const
{
    return QString::fromUtf8(BuildConfig::tutorialsUrl);
}

QString AppContext::accountUrl() const
{
    return QString::fromUtf8(BuildConfig::accountUrl);
}

QString AppContext::supportUrl() const
{
    return httpsOnly(QString::fromUtf8(BuildConfig::supportUrl));
}

QString AppContext::httpsOnly(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // QUrl lowercases the scheme, so "HTTPS" passes too. The host test refuses an address that has
    // only a path.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return address.trimmed();
}

QString AppContext::copyrightYear() const
{
    return AppIdentity::copyrightYear;
}

// Like the two setters below, this changes the value in memory only and stores nothing. An equal
// value emits no signal, so QML bindings are not evaluated again for nothing.
void AppContext::setWebApiKey(const QString &key)
{
    if (m_webApiKey == key)
        return;
    m_webApiKey = key;
    emit webApiKeyChanged();
}

void AppContext::setOauthClientID(const QString &id)
{
    if (m_oauthClientID == id)
        return;
    m_oauthClientID = id;
    emit oauthClientIDChanged();
}

void AppContext::setJwtPubKey(const QString &key)
{
    if (m_jwtPubKey == key)
        return;
    m_jwtPubKey = key;
    emit jwtPubKeyChanged();
}

QVariantMap AppContext::migrateSettings(const QStringList &keys)
{
    QSettings current(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
    const QSettings old(AppIdentity::settingsOrganization, AppIdentity::familyApplication);
    QVariantMap result;
    for (const QString &key : keys) {
        // A key the old store has overwrites the current value, even one set since.
        const QVariant value = old.value(key);
        result.insert(key, value);
        // Only keys the old store has are copied: writing an invalid value
        // would replace the current default with an unreadable one.
        if (old.contains(key))
            current.setValue(key, value);
    }
    // Nothing here reads this flag: the caller must check it, since a second call would copy the
    // old values over newer ones.
    current.setValue(QStringLiteral("hasMigrated"), true);
    current.sync();
    return result;
}
