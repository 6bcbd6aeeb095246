#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// The signed-in account: e-mail, names and the account's feature switches.
// Without a web-service key the account service is off: nobody is signed in
// and the feature switches "genai", "pixvault" and "tracking" are on (this
// build runs those features locally; usage events then follow the user's
// setting alone). With a key the account's switches hold.
class TAuth : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create TAuth from QML")
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY accountChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY accountChanged)
    Q_PROPERTY(QVariantMap features READ features NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Identity {
        QString webApiKey;
        QString modelDirectory;
        QString appVersion;
        QString jwtPubKey;
        QString machineId;
        QString oauthClientID;
        QString googleClientID;
        QString appleClientID;
        bool isAlpha = false;
        bool isZidi = false;
        bool isDev = false;
    };

    TAuth(const Identity &identity, bool restoreSession, QObject *parent = nullptr);

    QString email() const { return m_email; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    QVariantMap features() const { return m_features; }
    bool busy() const { return false; }
    // Whether the account service answers; the window asks it as a function.
    Q_INVOKABLE bool isOnline() const { return false; }
    bool isServiceEnabled() const { return !m_identity.webApiKey.isEmpty(); }

    // Reloads the account from the service and asks for an update check:
    // manual when the user asked for it.
    Q_INVOKABLE void refresh(bool manual = false);

signals:
    void accountChanged();
    void busyChanged();
    void isOnlineChanged();
    void emailChanged();
    // An update check is due. The first receiver connected gets one
    // automatic check (manual false) on the next turn of the event loop,
    // once per run.
    void checkForUpdates(bool manual);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    Identity m_identity;
    QString m_email;
    QString m_firstName;
    QString m_lastName;
    QVariantMap m_features;
    bool m_startCheckQueued = false;
};
