#include "TEventTracker.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TEventTracker::TEventTracker(QObject *parent) : QObject(parent) {}

TEventTracker::~TEventTracker() = default;

void TEventTracker::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void TEventTracker::setDev(bool isDev)
{
    if (m_isDev == isDev)
        return;
    m_isDev = isDev;
    emit isDevChanged();
}

void TEventTracker::setMachineId(const QString &machineId)
{
    if (m_machineId == machineId)
        return;
    m_machineId = machineId;
    emit machineIdChanged();
}

void TEventTracker::setApp(const QString &app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
}

void TEventTracker::setAppVersion(const QString &appVersion)
{
    if (m_appVersion == appVersion)
        return;
    m_appVersion = appVersion;
    emit appVersionChanged();
}

void TEventTracker::setServiceKey(const QString &key)
{
    if (m_serviceKey == key)
        return;
    m_serviceKey = key;
    emit serviceChanged();
}

void TEventTracker::setServiceUrl(const QUrl &url)
{
    if (m_serviceUrl == url)
        return;
    m_serviceUrl = url;
    emit serviceChanged();
}

bool TEventTracker::isSending() const
{
    return m_enabled && !m_serviceKey.isEmpty() && m_serviceUrl.isValid() && !m_serviceUrl.isEmpty();
}

QByteArray TEventTracker::eventBody(const QString &name, const QVariantMap &properties) const
{
    QJsonObject body;
    body.insert(QStringLiteral("event"), name);
    body.insert(QStringLiteral("properties"), QJsonObject::fromVariantMap(properties));
    body.insert(QStringLiteral("machine_id"), m_machineId);
    body.insert(QStringLiteral("dev"), m_isDev);
    body.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void TEventTracker::track(const QString &name, const QVariantMap &properties)
{
    if (!isSending())
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_serviceUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Api-Key", m_serviceKey.toUtf8());
    QNetworkReply *reply = m_network->post(request, eventBody(name, properties));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
