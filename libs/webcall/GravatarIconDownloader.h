#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Account avatar picture for an e-mail address. Without network access the
// avatar stays empty and the views draw their initials instead.
class GravatarIconDownloader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
public:
    explicit GravatarIconDownloader(QObject *parent = nullptr);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString source() const { return m_source; }

signals:
    void emailChanged();
    void sourceChanged();

private:
    QString m_email;
    QString m_source;
};
