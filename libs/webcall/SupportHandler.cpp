#include "SupportHandler.h"

SupportHandler::SupportHandler(const QString &webApiKey, bool isDev, QObject *parent)
    : QObject(parent), m_webApiKey(webApiKey), m_isDev(isDev)
{
}
