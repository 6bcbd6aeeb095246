#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Support tickets. Off without a key.
class SupportHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create support handler from QML")
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
public:
    SupportHandler(const QString &webApiKey, bool isDev, QObject *parent = nullptr);
    bool enabled() const { return !m_webApiKey.isEmpty(); }

private:
    QString m_webApiKey;
    bool m_isDev = false;
};
