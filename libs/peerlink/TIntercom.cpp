#include "TIntercom.h"

TIntercom::TIntercom(QCoreApplication *application, QObject *parent) : QObject(parent)
{
    Q_UNUSED(application)
}

bool TIntercom::send(const QString &message, int timeoutMs)
{
    Q_UNUSED(message)
    Q_UNUSED(timeoutMs)
    return false;
}

bool TIntercom::waitForContinue()
{
    return true;
}

void TIntercom::setExternalEditor(const QString &key)
{
    m_externalEditorKey = key;
}

void TIntercom::raiseToFront() {}
