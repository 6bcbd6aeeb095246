#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

class QNetworkAccessManager;
class QNetworkReply;

// Cloud time estimates of a render. A request goes to the cloud service only
// when one is configured (the build's address by default, see
// cmake/BuildSettings.cmake); there a new request replaces the one under way:
// only the last answer arrives. Without a service the cloud is the one the
// engine simulates on this computer, and every request of a known model is
// answered from its own table about 200 ms later, in the order asked.
class TCloud : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDev READ isDev WRITE setDev NOTIFY isDevChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)

public:
    explicit TCloud(QObject *parent = nullptr);

    bool isDev() const { return m_isDev; }
    void setDev(bool isDev);
    QString version() const { return m_version; }
    void setVersion(const QString &version);
    QString token() const { return m_token; }
    void setToken(const QString &token);
    QUrl serviceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QUrl &url);

    bool isConfigured() const;
    // The account token travels only encrypted, or to this computer.
    static bool mayCarryToken(const QUrl &url);
    // The JSON body of an estimate request.
    QByteArray estimateBody(const QSize &imageSize, const QString &model, const QString &kind, double strength,
                            const QSize &outputSize) const;
    // The simulated cloud's time of a render in seconds: ceil(a + b x output
    // megapixels x g), g = strength squared for Vozid Udizi, else 1; -1 for
    // a model it does not render.
    static int simulatedSeconds(const QString &model, double strength, const QSize &outputSize);

    // Asks for the processing time of a render; the answer arrives as
    // estimateReceived.
    Q_INVOKABLE void getEstimate(const QSize &imageSize, const QString &model, const QString &kind, double strength,
                                 const QSize &outputSize);

signals:
    // seconds: the processing time in the cloud.
    void estimateReceived(int seconds, const QString &model, const QString &kind);
    void isDevChanged();
    void versionChanged();
    void tokenChanged();
    void serviceUrlChanged();

private:
    bool m_isDev = false;
    QString m_version;
    QString m_token;
    QUrl m_serviceUrl;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_pending;
    struct LocalAnswer
    {
        int seconds;
        QString model;
        QString kind;
    };
    QList<LocalAnswer> m_localAnswers;   // oldest first
};
