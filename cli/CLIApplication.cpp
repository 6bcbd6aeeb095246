#include "CLIApplication.h"

#include <QTextStream>

#include "AppContext.h"
#include "AppIdentity.h"
#include "BuildConfig.h"

CLIApplication::CLIApplication(int &argc, char **argv)
    : m_app(std::make_unique<QCoreApplication>(argc, argv))
{
    QCoreApplication::setOrganizationName(AppIdentity::organizationName);
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(BuildConfig::organizationDomain));
    QCoreApplication::setApplicationName(AppIdentity::applicationName);
    QCoreApplication::setApplicationVersion(AppIdentity::version);
}

CLIApplication::~CLIApplication() = default;

int CLIApplication::run(const AppContext &appContext)
{
    Q_UNUSED(appContext)
    QTextStream(stderr) << "Command-line processing is not available in this build yet.\n";
    return -1;
}
