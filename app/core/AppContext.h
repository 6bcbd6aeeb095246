#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// Build settings, platform flags, service identities and folders for QML and
// the start-up code.
class AppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create AppContext from QML")
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString cname READ cname CONSTANT)
    Q_PROPERTY(QString webApiKey READ webApiKey WRITE setWebApiKey NOTIFY webApiKeyChanged)
    Q_PROPERTY(QString oauthClientID READ oauthClientID WRITE setOauthClientID NOTIFY oauthClientIDChanged)
    Q_PROPERTY(QString jwtPubKey READ jwtPubKey WRITE setJwtPubKey NOTIFY jwtPubKeyChanged)
    Q_PROPERTY(QString googleClientID READ googleClientID CONSTANT)
    Q_PROPERTY(QString appleClientID READ appleClientID CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString copyrightYear READ copyrightYear CONSTANT)
    Q_PROPERTY(bool isAlpha READ isAlpha CONSTANT)
    Q_PROPERTY(bool isZidi READ isZidi CONSTANT)
    Q_PROPERTY(bool isDev READ isDev CONSTANT)
    Q_PROPERTY(bool isWindows READ isWindows CONSTANT)
    Q_PROPERTY(bool isMac READ isMac CONSTANT)
    Q_PROPERTY(bool isIntelMac READ isIntelMac CONSTANT)
    Q_PROPERTY(int headerHeight READ headerHeight CONSTANT)
    // Accounts of this mail domain see the developer preferences; empty: none.
    Q_PROPERTY(QString staffEmailDomain READ staffEmailDomain CONSTANT)
    // Base address of the documentation site; empty: no documentation links.
    Q_PROPERTY(QString docsUrl READ docsUrl CONSTANT)
    // Tutorial video channel and the account site (account, community pages);
    // empty: no such links.
    Q_PROPERTY(QString tutorialsUrl READ tutorialsUrl CONSTANT)
    Q_PROPERTY(QString accountUrl READ accountUrl CONSTANT)
    // Base address of the support site (https only); empty: no support links.
    Q_PROPERTY(QString supportUrl READ supportUrl CONSTANT)
    Q_PROPERTY(QString modelDirectory READ modelDirectory CONSTANT)
    Q_PROPERTY(QString logDirectory READ logDirectory CONSTANT)
    Q_PROPERTY(QString presetsDirectory READ presetsDirectory CONSTANT)
    Q_PROPERTY(QString sampleImagesDirectory READ sampleImagesDirectory CONSTANT)

public:
    // Requires the application object and its identity.
    AppContext(const QString &modelDirectory, const QString &logDirectory,
               const QString &sampleImagesDirectory, QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    QString cname() const { return m_cname; }
    QString webApiKey() const { return m_webApiKey; }
    void setWebApiKey(const QString &key);
    QString oauthClientID() const { return m_oauthClientID; }
    void setOauthClientID(const QString &id);
    QString jwtPubKey() const { return m_jwtPubKey; }
    void setJwtPubKey(const QString &key);
    QString googleClientID() const { return m_googleClientID; }
    QString appleClientID() const { return m_appleClientID; }
    QString appVersion() const;
    QString copyrightYear() const;
    bool isAlpha() const { return false; }
    bool isZidi() const { return true; }
    bool isDev() const { return m_isDev; }
    bool isWindows() const { return false; }
    bool isMac() const { return false; }
    bool isIntelMac() const { return false; }
    int headerHeight() const { return 49; }
    QString staffEmailDomain() const;
    QString docsUrl() const;
    QString tutorialsUrl() const;
    QString accountUrl() const;
    QString supportUrl() const;
    // The address when it is an https address with a host, else empty.
    static QString httpsOnly(const QString &address);
    QString modelDirectory() const { return m_modelDirectory; }
    QString logDirectory() const { return m_logDirectory; }
    QString presetsDirectory() const { return m_presetsDirectory; }
    QString sampleImagesDirectory() const { return m_sampleImagesDirectory; }

    // One-time migration from the family product's settings: copies the
    // listed keys that exist there, and returns every listed key with its old
    // value (an invalid value, null in QML, for a key the old store lacks).
    Q_INVOKABLE QVariantMap migrateSettings(const QStringList &keys);

signals:
    void webApiKeyChanged();
    void oauthClientIDChanged();
    void jwtPubKeyChanged();

private:
    QString m_appName;
    QString m_cname;
    QString m_webApiKey;
    QString m_oauthClientID;
    QString m_jwtPubKey;
    QString m_googleClientID;
    QString m_appleClientID;
    bool m_isDev = false;
    QString m_modelDirectory;
    QString m_logDirectory;
    QString m_presetsDirectory;
    QString m_sampleImagesDirectory;
};
