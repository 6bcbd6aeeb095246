#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Support tickets. Off without a key. A submission is reported through
// `busy` (true while it runs), `progress` (0 to 100 of the upload) and
// `lastResult` (a sentence saying how it ended); a submission that cannot
// start reports a start and an end all the same, so a status view opened by
// the change of `busy` always sees one.
class SupportHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create support handler from QML")
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString lastResult READ lastResult NOTIFY lastResultChanged)
public:
    SupportHandler(const QString &webApiKey, bool isDev, QObject *parent = nullptr);
    bool enabled() const { return !m_webApiKey.isEmpty(); }
    bool busy() const { return m_busy; }
    double progress() const { return m_progress; }
    QString lastResult() const { return m_lastResult; }

    // Starts a ticket with an optional attachment ("" for none). This build
    // has no ticket service: the submission ends on the next turn of the
    // event loop, unsent, with the reason in `lastResult`.
    Q_INVOKABLE void submitTicket(const QString &email, const QString &subject, const QString &message,
                                  const QString &token, const QString &attachmentPath);
    // Whether the running or last submission carries an attachment.
    Q_INVOKABLE bool haveAttachment() const { return m_haveAttachment; }
    // Stops a running submission; it ends as cancelled.
    Q_INVOKABLE void abortUpload();

signals:
    void busyChanged();
    void progressChanged();
    void lastResultChanged();

private:
    void finish(const QString &result);
    void setBusy(bool busy);

    QString m_webApiKey;
    bool m_isDev = false;
    bool m_busy = false;
    bool m_haveAttachment = false;
    double m_progress = 0;
    QString m_lastResult;
    quint64 m_submission = 0;
};
