#include "TAuth.h"

#include <QtDebug>

TAuth::TAuth(const Identity &identity, bool restoreSession, QObject *parent)
    : QObject(parent), m_identity(identity)
{
    m_features = {{QStringLiteral("pixvault"), false},
                  {QStringLiteral("genai"), false},
                  {QStringLiteral("tracking"), false}};
    if (!isServiceEnabled())
        qInfo() << "Account service is not configured; running signed out.";
    Q_UNUSED(restoreSession)
}

void TAuth::refresh()
{
    // The account service is reached only with a configured key, and this
    // build has no client for it yet: nothing to reload.
}
