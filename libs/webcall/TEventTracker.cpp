/*
 * Builds usage events as compact JSON and fetches feature flags. An event passes the enabled
 * check, is written to the trace file if one is named, and is then posted if its target has what
 * it needs. The setters only store values; these are read when an event or a flag request is made,
 * so the machine id, key and addresses must be set before the call that relies on them. Flags from
 * the service or from a local file go through the same parser and end in setFeatures(), which
 * announces real changes only. Network access is created on first use and shared by events and
 * flag requests.
 */
#include "TEventTracker.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QtDebug>

#include "WebcallConfig.h"

namespace {

// A blank or all-space build setting gives an empty QUrl, which the later checks read as "no
// service".
QUrl configuredUrl(const char *text)
{
    const QString address = QString::fromUtf8(text).trimmed();
    return address.isEmpty() ? QUrl() : QUrl(address);
}

bool isUsable(const QUrl &url)
{
    return url.isValid() && !url.isEmpty();
}

} // namespace

TEventTracker::TEventTracker(QObject *parent)
    : QObject(parent),
      m_serviceKey(QString::fromUtf8(WebcallConfig::webApiKey)),
      m_serviceUrl(configuredUrl(WebcallConfig::eventServiceUrl)),
      m_featuresUrl(configuredUrl(WebcallConfig::featureServiceUrl))
{
    // The crash-report address is put together only when both parts are set. The token becomes a
    // part of the path, which is why trackBacktrace() posts without the key header.
    const QString crashUrl = QString::fromUtf8(WebcallConfig::crashUploadUrl);
    const QString crashToken = QString::fromUtf8(WebcallConfig::crashUploadToken);
    if (!crashUrl.isEmpty() && !crashToken.isEmpty())
        m_backtraceUrl = QUrl(crashUrl + QStringLiteral("/vornelabs/") + crashToken + QStringLiteral("/event"));
}

TEventTracker::~TEventTracker() = default;

// Like the setters below, returns early on an equal value, so the change signal fires only on a
// real change and bindings that write the same value back do not loop.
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

// The key and the three addresses share serviceChanged(), so a listener has to read again
// whichever of them it uses. Requests already under way keep the old values.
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

void TEventTracker::setFeaturesUrl(const QUrl &url)
{
    if (m_featuresUrl == url)
        return;
    m_featuresUrl = url;
    emit serviceChanged();
}

void TEventTracker::setBacktraceUrl(const QUrl &url)
{
    if (m_backtraceUrl == url)
        return;
    m_backtraceUrl = url;
    emit serviceChanged();
}

// Covers the event service only. The trace file needs just m_enabled, and the crash-report service
// has its own address and needs no key.
bool TEventTracker::isSending() const
{
    return m_enabled && !m_serviceKey.isEmpty() && m_serviceUrl.isValid() && !m_serviceUrl.isEmpty();
}

// The machine id, the dev flag and the UTC time are taken at the moment of the call, so the body
// describes the state when the event happened and not when the post completes.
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

// Checks neither the address nor m_enabled; callers do that first. Nobody waits for the outcome: a
// failed post is neither logged nor tried again, and the reply deletes itself once finished. The
// manager is a child of the tracker and goes with it.
void TEventTracker::post(const QUrl &url, const QByteArray &body, bool withKey)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (withKey)
        request.setRawHeader("X-Api-Key", m_serviceKey.toUtf8());
    QNetworkReply *reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// The variable is read on each call, and the file is opened and closed for each event, so a line
// is on disk before the call returns. A file that cannot be opened costs a warning and the trace
// line, but the event is still posted.
void TEventTracker::trace(const QString &name, const QVariantMap &properties) const
{
    const QString path = qEnvironmentVariable("VORNE_EVENT_TRACE");
    if (path.isEmpty())
        return;
    QJsonObject line;
    line.insert(QStringLiteral("name"), name);
    line.insert(QStringLiteral("properties"), QJsonObject::fromVariantMap(properties));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "Could not append to the event trace" << path;
        return;
    }
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

// The trace comes before the isSending() check, so events can be followed in the file even when no
// service is configured.
void TEventTracker::track(const QString &name, const QVariantMap &properties)
{
    if (!m_enabled)
        return;
    trace(name, properties);
    if (isSending())
        post(m_serviceUrl, eventBody(name, properties), true);
}

void TEventTracker::trackBacktrace(const QString &name, const QVariantMap &properties)
{
    // Like every event, a launch report goes nowhere while tracking is off.
    if (!m_enabled)
        return;
    trace(name, properties);
    if (isUsable(m_backtraceUrl))
        post(m_backtraceUrl, eventBody(name, properties), false);
}

// All three texts must be non-empty. The event is traced even when false is returned for want of a
// service. True means that the request was handed to the network, not that the service accepted
// it.
bool TEventTracker::repairUserIdentity(const QString &machineId, const QString &email, const QString &uniqueId)
{
    if (!m_enabled || machineId.isEmpty() || email.isEmpty() || uniqueId.isEmpty())
        return false;
    const QString name = QStringLiteral("User Identity Repaired");
    const QVariantMap properties = {{QStringLiteral("previous_id"), uniqueId}, {QStringLiteral("email"), email}};
    trace(name, properties);
    if (!isSending())
        return false;
    // eventBody() fills in m_machineId, so the body is opened again and the caller's id put in its
    // place. With m_machineId "A" and the argument "B", the request carries "B".
    QJsonObject body = QJsonDocument::fromJson(eventBody(name, properties)).object();
    body.insert(QStringLiteral("machine_id"), machineId);
    post(m_serviceUrl, QJsonDocument(body).toJson(QJsonDocument::Compact), true);
    return true;
}

// For example, {"beta": {"key": "on", "payload": 3}, "theme": "dark", "limit": 5} gives beta with
// key "on" and payload 3, theme with key "dark" and an invalid payload, and no entry for limit, as
// a number is neither object nor text. Unreadable input gives an empty map, so callers need `ok`
// to tell it from a valid empty object, which clears all flags.
QVariantMap TEventTracker::parseFeatures(const QByteArray &json, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError && document.isObject();
    QVariantMap flags;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject()) {
            const QJsonObject flag = it.value().toObject();
            flags.insert(it.key(), QVariantMap{{QStringLiteral("key"), flag.value(QLatin1String("key")).toVariant()},
                                               {QStringLiteral("payload"), flag.value(QLatin1String("payload")).toVariant()}});
        } else if (it.value().isString()) {
            flags.insert(it.key(), QVariantMap{{QStringLiteral("key"), it.value().toString()},
                                               {QStringLiteral("payload"), QVariant()}});
        }
    }
    return flags;
}

void TEventTracker::setFeatures(const QVariantMap &features)
{
    if (m_features == features)
        return;
    m_features = features;
    emit featuresChanged();
}

void TEventTracker::getFeatures(const QString &machineId)
{
    if (isUsable(m_featuresUrl) && !m_serviceKey.isEmpty()) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        // The earlier request is dropped so that its late answer cannot replace the flags of the
        // newer one. Its handler still runs and logs the cancelled request as a failure.
        if (m_featuresReply)
            m_featuresReply->abort();
        QUrl url = m_featuresUrl;
        // Starting from the address's own query keeps parameters it already has: "?a=1" becomes
        // "?a=1&machine_id=...".
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("machine_id"), machineId);
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("X-Api-Key", m_serviceKey.toUtf8());
        QNetworkReply *reply = m_network->get(request);
        m_featuresReply = reply;
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            // The plain pointer must not outlive the reply, but a reply that has been replaced
            // must not clear the pointer to its successor.
            if (m_featuresReply == reply)
                m_featuresReply = nullptr;
            if (reply->error() != QNetworkReply::NoError) {
                qWarning().noquote() << "Could not fetch the feature flags:" << reply->errorString();
                return;
            }
            bool ok = false;
            const QVariantMap flags = parseFeatures(reply->readAll(), &ok);
            // After a network error or an unreadable answer the flags fetched earlier stay in
            // force.
            if (ok)
                setFeatures(flags);
            else
                qWarning() << "The feature flags service answered no JSON object";
        });
        return;
    }
    // The file is used only when the flag service lacks an address or a key; a service that fails
    // does not fall back to it.
    const QString path = qEnvironmentVariable("VORNE_FEATURE_FLAGS");
    if (path.isEmpty())
        return;
    // Read now, answered on the next turn, as the service would.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Could not read the feature flags file" << path;
        return;
    }
    bool ok = false;
    const QVariantMap flags = parseFeatures(file.readAll(), &ok);
    if (!ok) {
        qWarning().noquote() << "The feature flags file holds no JSON object:" << path;
        return;
    }
    // The flags are copied into the callback, and `this` as its context drops the call if the
    // tracker is destroyed first.
    QTimer::singleShot(0, this, [this, flags] { setFeatures(flags); });
}
