#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;

// Usage events. An event is a name and a property map; it is posted as JSON
// to the event service only while the tracker is enabled and the service is
// configured (address and key). Builds without a service key send nothing.
class TEventTracker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isDev READ isDev WRITE setDev NOTIFY isDevChanged)
    Q_PROPERTY(QString machineId READ machineId WRITE setMachineId NOTIFY machineIdChanged)
    Q_PROPERTY(QString app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString appVersion READ appVersion WRITE setAppVersion NOTIFY appVersionChanged)
    Q_PROPERTY(QString serviceKey READ serviceKey WRITE setServiceKey NOTIFY serviceChanged)
    Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceChanged)

public:
    explicit TEventTracker(QObject *parent = nullptr);
    ~TEventTracker() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isDev() const { return m_isDev; }
    void setDev(bool isDev);
    QString machineId() const { return m_machineId; }
    void setMachineId(const QString &machineId);
    QString app() const { return m_app; }
    void setApp(const QString &app);
    QString appVersion() const { return m_appVersion; }
    void setAppVersion(const QString &appVersion);
    QString serviceKey() const { return m_serviceKey; }
    void setServiceKey(const QString &key);
    QUrl serviceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QUrl &url);

    // Whether events would leave the machine: enabled, with an address and a key.
    bool isSending() const;
    // The JSON body of one event.
    QByteArray eventBody(const QString &name, const QVariantMap &properties) const;

    // Sends one event; does nothing while isSending() is false.
    Q_INVOKABLE void track(const QString &name, const QVariantMap &properties = {});

signals:
    void enabledChanged();
    void isDevChanged();
    void machineIdChanged();
    void appChanged();
    void appVersionChanged();
    void serviceChanged();

private:
    bool m_enabled = false;
    bool m_isDev = false;
    QString m_machineId;
    QString m_app;
    QString m_appVersion;
    QString m_serviceKey;
    QUrl m_serviceUrl;
    QNetworkAccessManager *m_network = nullptr;
};
