#include "TIntegrations.h"

#include <QtDebug>

TIntegrations::TIntegrations(const QStringList &arguments, QObject *parent)
    : QObject(parent), m_arguments(arguments)
{
}

void TIntegrations::setup(QCoreApplication *application, TIntercom *channel)
{
    Q_UNUSED(application)
    Q_UNUSED(channel)
}

void TIntegrations::cleanup() {}

void TIntegrations::mergeInstance(const QString &message)
{
    qInfo() << "Received request from another instance:" << message.section(QStringLiteral("::"), 0, 0);
}
