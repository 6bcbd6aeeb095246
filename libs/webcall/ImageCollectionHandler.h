#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Opt-in uploads of images to the image collection. Off without a key.
class ImageCollectionHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create image collection from QML")
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
public:
    ImageCollectionHandler(const QString &webApiKey, bool isDev, const QString &appVersion,
                           QObject *parent = nullptr);
    bool enabled() const { return !m_webApiKey.isEmpty(); }

private:
    QString m_webApiKey;
    bool m_isDev = false;
    QString m_appVersion;
};
