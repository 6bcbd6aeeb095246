#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include <cstdlib>

#include "AppIdentity.h"
#include "MacUtils.h"
#include "TIntegrations.h"
#include "TIntercom.h"
#include "TLogger.h"

QStringList getArgList(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));
    return args;
}

QString logDirectoryPath()
{
    // Computed before the application names are set (and also after, by the
    // command-line mode): the generic location with both names appended
    // here gives the same per-user data folder either way.
    const QString base = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(0);
    return base + QStringLiteral("/Vorne Labs LLC/%1/Logs").arg(AppIdentity::applicationName);
}

QString initializeLogging(bool plain, int level, bool)
{
    qputenv("QT_LOGGING_RULES", "qt.qml.binding.removal.info=true");
    const QString dir = logDirectoryPath();
    TLogger::initialize(dir, level, plain);
    qInstallMessageHandler(TLogger::logHandler);
    qInfo() << "Log directory:" << dir;
    return dir;
}

namespace {
QString bundleDir(const char *subfolder)
{
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (appDir.isEmpty()) {
        MacUtils().showAlert(QStringLiteral("Could not initialize application"),
                             QStringLiteral("Please contact support"), true);
        qFatal("Application dir path is empty. Make sure this is called after a QApplication instance is created.");
    }
    return appDir + QLatin1String(subfolder);
}
} // namespace

QString getModelDir(bool)
{
    return bundleDir("/../Resources/models");
}

QString getFilterDataDir(bool)
{
    return bundleDir("/../Resources/filterData");
}

QString getSampleImagesDir(bool)
{
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0)
        + QStringLiteral("/Sample Images");
}

void setAppFont()
{
    const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-Light.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-Medium.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-Bold.ttf"));

    QFont font;
    if (regular < 0) {
        qCritical() << "Could not load Inter font from resources. Default font may not look correct. ID:" << regular;
        font = QFont(QStringLiteral("Inter"));
        font.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    } else {
        qInfo() << "Loaded Inter font from resources";
        font = QFont(QFontDatabase::applicationFontFamilies(regular).value(0));
    }
    font.setPointSize(12);
    QGuiApplication::setFont(font);
}

void limitTextureAtlas()
{
    for (const char *name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "512");
    }
}

void setAppStyle()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(18, 20, 25));
    palette.setColor(QPalette::WindowText, QColor(242, 244, 248));
    palette.setColor(QPalette::ButtonText, QColor(242, 244, 248));
    QGuiApplication::setPalette(palette);
}

void executeShellCommand(const QString &command)
{
    // The text goes to the shell exactly as given and nothing is added to
    // it here. Callers pass a fixed command, never one put together from a
    // path or another outside value; a program with arguments is started
    // with QProcess instead.
    const int status = std::system(command.toLocal8Bit().constData());
    // One line once the command has ended: the command as written, then the
    // shell's status as waitpid reports it.
    qInfo().noquote() << "Running cmd:" << command << status;
}

void writeCleanExitMarker(const QString &logDirectory)
{
    QFile marker(logDirectory + QStringLiteral("/graceful"));
    marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
    marker.close();
}

void exitDeveloperMode(TIntercom *channel, TIntegrations &integrations, const QString &logDirectory)
{
    qInfo() << "Disabling developer mode";
    {
        QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
        settings.setValue(QStringLiteral("developerMode"), false);
        settings.sync();
    }
    delete channel;

    // Relaunch the running executable directly: no shell, no command string.
    const QString program = QCoreApplication::applicationFilePath();
    qInfo().noquote() << "Attempting to restart app" << program;

    // This run ends on purpose: it must not count as a crash next time.
    writeCleanExitMarker(logDirectory);
    integrations.cleanup();

    qint64 pid = 0;
    if (QProcess::startDetached(program, {}, QString(), &pid))
        qInfo() << "Started a new instance, process id" << pid;
    else
        qWarning().noquote() << "Could not start a new instance of" << program;
    std::exit(0);
}
