#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

class QNetworkAccessManager;
class QNetworkReply;

// Usage events and remote feature flags. An event is a name and a property
// map; nothing is sent while the tracker is disabled. While it is enabled,
// each event is posted as JSON to the event service when one is configured
// (address and key; the build's by default, see cmake/BuildSettings.cmake),
// and, when the environment variable VORNE_EVENT_TRACE names a file, appended
// to that file at once as one JSON line {"name", "properties"}. Builds
// without a service key send nothing over the network.
//
// Feature flags (`features`, flag name -> {"key", "payload"}) come from the
// flag service when one is configured, else from the JSON file named by the
// environment variable VORNE_FEATURE_FLAGS.
class TEventTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isDev READ isDev WRITE setDev NOTIFY isDevChanged)
    Q_PROPERTY(QString machineId READ machineId WRITE setMachineId NOTIFY machineIdChanged)
    Q_PROPERTY(QString app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString appVersion READ appVersion WRITE setAppVersion NOTIFY appVersionChanged)
    Q_PROPERTY(QString serviceKey READ serviceKey WRITE setServiceKey NOTIFY serviceChanged)
    Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceChanged)
    Q_PROPERTY(QUrl featuresUrl READ featuresUrl WRITE setFeaturesUrl NOTIFY serviceChanged)
    Q_PROPERTY(QUrl backtraceUrl READ backtraceUrl WRITE setBacktraceUrl NOTIFY serviceChanged)
    Q_PROPERTY(QVariantMap features READ features NOTIFY featuresChanged)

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
    // Where the feature flags are asked for (GET, ?machine_id=).
    QUrl featuresUrl() const { return m_featuresUrl; }
    void setFeaturesUrl(const QUrl &url);
    // Where the crash-report service takes events.
    QUrl backtraceUrl() const { return m_backtraceUrl; }
    void setBacktraceUrl(const QUrl &url);
    QVariantMap features() const { return m_features; }

    // Whether events would leave the machine: enabled, with an address and a key.
    bool isSending() const;
    // The JSON body of one event.
    QByteArray eventBody(const QString &name, const QVariantMap &properties) const;

    // Sends one event; does nothing while isSending() is false.
    Q_INVOKABLE void track(const QString &name, const QVariantMap &properties = {});
    // Sends one event to the crash-report service; nothing while disabled.
    Q_INVOKABLE void trackBacktrace(const QString &name, const QVariantMap &properties = {});
    // Fetches the feature flags; the answer arrives as a change of `features`
    // (on a later turn of the event loop).
    Q_INVOKABLE void getFeatures(const QString &machineId);
    // Ties the identity of earlier versions (`uniqueId`) to this machine and
    // account. True when the request went to the event service.
    Q_INVOKABLE bool repairUserIdentity(const QString &machineId, const QString &email, const QString &uniqueId);

    // The flags of a JSON answer or file: an object of flag name ->
    // {"key", "payload"} (a bare text counts as the key).
    static QVariantMap parseFeatures(const QByteArray &json, bool *ok = nullptr);

signals:
    void enabledChanged();
    void isDevChanged();
    void machineIdChanged();
    void appChanged();
    void appVersionChanged();
    void serviceChanged();
    void featuresChanged();

private:
    void setFeatures(const QVariantMap &features);
    // Appends the event to the trace file, when one is named.
    void trace(const QString &name, const QVariantMap &properties) const;
    void post(const QUrl &url, const QByteArray &body, bool withKey);

    bool m_enabled = false;
    bool m_isDev = false;
    QString m_machineId;
    QString m_app;
    QString m_appVersion;
    QString m_serviceKey;
    QUrl m_serviceUrl;
    QUrl m_featuresUrl;
    QUrl m_backtraceUrl;
    QVariantMap m_features;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_featuresReply = nullptr;
};
