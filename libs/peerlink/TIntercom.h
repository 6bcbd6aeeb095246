#pragma once

#include <QObject>
#include <QString>

class QCoreApplication;

// The single-instance channel. This instance owns the channel (it is the
// server instance) and answers every later launch.
class TIntercom : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isServer READ isServer NOTIFY isServerChanged)

public:
    explicit TIntercom(QCoreApplication *application, QObject *parent = nullptr);

    bool isServer() const { return m_isServer; }

    // Delivers a message to the server instance; false when it could not.
    [[nodiscard]] bool send(const QString &message, int timeoutMs);
    // Blocks until the server instance answers; true when this instance is
    // to go on.
    [[nodiscard]] bool waitForContinue();
    Q_INVOKABLE void setExternalEditor(const QString &key);
    Q_INVOKABLE void raiseToFront();

signals:
    void isServerChanged();
    void mergeInstance(const QString &message);

private:
    bool m_isServer = true;
    QString m_externalEditorKey;
};
