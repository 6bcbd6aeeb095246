#include "TAuth.h"

#include <QMetaMethod>
#include <QtDebug>

TAuth::TAuth(const Identity &identity, bool restoreSession, QObject *parent)
    : QObject(parent), m_identity(identity)
{
    // With an account service the account's switches hold, off until it
    // answers. Without one nobody is signed in, and the generative and
    // cloud-library features this build runs on the machine are on; usage
    // events follow the user's own setting alone.
    const bool local = !isServiceEnabled();
    m_features = {{QStringLiteral("pixvault"), local},
                  {QStringLiteral("genai"), local},
                  {QStringLiteral("tracking"), local}};
    if (local)
        qInfo() << "Account service is not configured; running signed out.";
    Q_UNUSED(restoreSession)
}

void TAuth::refresh(bool manual)
{
    // The account service is reached only with a configured key, and this
    // build has no client for it yet: nothing to reload.
    emit checkForUpdates(manual);
}

void TAuth::connectNotify(const QMetaMethod &signal)
{
    if (m_startCheckQueued || signal != QMetaMethod::fromSignal(&TAuth::checkForUpdates))
        return;
    m_startCheckQueued = true;
    QMetaObject::invokeMethod(this, [this] { emit checkForUpdates(false); }, Qt::QueuedConnection);
}
