// Entry of the application: the command-line mode or the windowed
// application with its start-up and shut-down order.

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QSurfaceFormat>
#include <QtDebug>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <memory>

#include "AppContext.h"
#include "AppIdentity.h"
#include "BuildConfig.h"
#include "CLIApplication.h"
#include "ContextObjects.h"
#include "CrashReporter.h"
#include "DeveloperToken.h"
#include "FileNames.h"
#include "Listeners.h"
#include "PixelMemory.h"
#include "PixelThreads.h"
#include "QmlRegistration.h"
#include "SecretStore.h"
#include "StageTimeline.h"
#include "StallProbe.h"
#include "Startup.h"
#include "TIntegrations.h"
#include "TIntercom.h"
#include "TerminationSignals.h"

// Picks between two ways to run: with `--cli` the process builds only a command-line application
// and returns its result, otherwise it goes through the window's start-up, event loop and
// shut-down. On the window path logging comes up first, then the crash handler and the
// QApplication. A second instance may hand its work to the running one and leave before any QML
// engine exists. The log directory carries state between runs: its `graceful` file is read and
// removed early, and its absence makes the session start in recovery.
Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

#ifndef VORNE_MAIN_DOCUMENT
#define VORNE_MAIN_DOCUMENT "qrc:/pictora/main.qml"
#endif

namespace {

// Matches a whole argument, ignoring case: `--CLI` counts as `--cli`, but `--cli=1` does not.
bool hasArgument(const QStringList &args, const QString &name)
{
    for (const QString &arg : args) {
        if (arg.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int runCommandLine(int &argc, char **argv)
{
    CLIApplication cli(argc, argv);
    // Declared after the application object, so it is destroyed before it.
    const AppContext appContext(getModelDir(), logDirectoryPath(), getSampleImagesDir());
    return cli.run(appContext);
}

// Only a verified staff account may start in developer mode.
bool developerModeAllowed(QSettings &settings)
{
    qInfo() << "Checking if user is eligible to enter developer mode...";
    if (settings.value(QStringLiteral("developerClient")).toString().isEmpty()) {
        qInfo() << "Client identifier is not set.";
        return false;
    }
    SecretStore &secrets = SecretStore::instance();
    // An absent secret becomes an empty string, so absent and empty values are refused alike.
    if (secrets.read(QStringLiteral("developerCode")).value_or(QString()).isEmpty()) {
        qInfo() << "Client secret is not set.";
        return false;
    }
    const QString token = secrets.read(QStringLiteral("token")).value_or(QString());
    if (token.isEmpty())
        return false;
    // Tokens may have been issued before developer mode was switched on, so
    // the production key verifies them.
    switch (DeveloperToken::check(token, QString::fromUtf8(BuildConfig::jwtPubKey),
                                  QString::fromUtf8(BuildConfig::staffEmailDomain))) {
    case DeveloperToken::Result::NotSignedIn:
        qInfo() << "User is not logged in.";
        return false;
    case DeveloperToken::Result::NotEligibleAccount:
        qInfo() << "User is not logged in to an eligible account.";
        return false;
    case DeveloperToken::Result::Eligible:
        qInfo() << "Developer mode is enabled!";
        return true;
    }
    // Reached only if the result is none of the cases above; the answer is then a refusal.
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread starts: the C library's arenas are made per thread.
    PixelMemory::configureAllocator();
    const QStringList args = getArgList(argc, argv);
    const bool recover = hasArgument(args, QStringLiteral("--recover"));
    // Decided before an application object exists, because the two modes build different ones.
    // This branch also returns before the marker below is touched.
    if (hasArgument(args, QStringLiteral("--cli")))
        return runCommandLine(argc, argv);

    // A console that went away (a closed terminal, the pipe of a launcher
    // that ended) must not end the program on its next log line.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit fails the export that crosses it instead of ending
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const QString logDirectory = initializeLogging(false, 0);

    // The answer is kept before the file is removed, since it is needed much later for `objects`.
    // Removing it at once means a run that dies midway leaves no marker behind.
    const bool markerExisted = QFile::exists(logDirectory + QStringLiteral("/graceful"));
    QFile::remove(logDirectory + QStringLiteral("/graceful"));

    // Logged before QApplication is constructed, which strips the options Qt itself recognises
    // from argc and argv.
    qInfo() << "Command line arguments:";
    for (int i = 0; i < argc; ++i)
        qInfo() << "argv[" << i << "/" << argc << "]:" << argv[i];
    qInfo() << "Processed args list:" << args;

    QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);

    // Filled in here but logged only after the program's name and version. A failed handler start
    // does not stop the program, as the result is discarded.
    QString crashReporterStatus;
    if (crashReporterBypassed(qgetenv("VORNE_BYPASS_CRASHPAD"), settings))
        crashReporterStatus = QStringLiteral("Bypassing crashpad initialization");
    else
        (void)startCrashpadHandler(logDirectory, FileNames::decode(QByteArray(argv[0])), crashReporterStatus);

    QApplication app(argc, argv);
    PixelThreads::setCount(0);
    // A photograph's buffers are given back away from the GUI thread.
    PixelMemory::releaseAwayFromThisThread();
    qInfo().noquote() << "Starting" << AppIdentity::applicationName << AppIdentity::version;
    qInfo().noquote() << crashReporterStatus;

    TIntegrations integrations(QApplication::arguments());
    std::unique_ptr<TIntercom> intercom = std::make_unique<TIntercom>(&app);
    QObject::connect(intercom.get(), &TIntercom::mergeInstance, &integrations, &TIntegrations::mergeInstance);

    // Single-instance hand-off.
    if (integrations.hasIntegration() && integrations.canMergeInstance()) {
        // The server only records the key. A client sends one message, so key `k` and payload `p`
        // travel as `plugin:k::p`.
        if (intercom->isServer())
            intercom->setExternalEditor(integrations.mergableInstanceKey());
        else // the answer awaited below decides whether this instance goes on
            (void)intercom->send(QStringLiteral("plugin:") + integrations.mergableInstanceKey() + QStringLiteral("::")
                                     + integrations.mergePayload(),
                                 5000);
    }
    // The server never waits, as the first test short-circuits. A client that gets no go-ahead
    // ends with status 0, before integrations are set up or the event loop runs.
    if (!intercom->isServer() && !intercom->waitForContinue()) {
        integrations.cleanup();
        intercom.reset();
        return 0;
    }

    integrations.setup(&app, intercom.get());

    limitTextureAtlas();
    // The default format applies only to surfaces created later, so it must be set before the main
    // document creates its window.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(1);
    QSurfaceFormat::setDefaultFormat(format);
    qInfo() << "Using Graphics API Index" << int(QQuickWindow::graphicsApi());

    QApplication::setOrganizationName(AppIdentity::organizationName);
    QApplication::setOrganizationDomain(QString::fromUtf8(BuildConfig::organizationDomain));
    QApplication::setApplicationName(AppIdentity::applicationName);
    QApplication::setApplicationVersion(AppIdentity::version);
    setAppFont();

    qInfo() << "Initializing QML engine";
    registerQmlTypes();

    // Must precede the developer check, which looks for the code and the token in the secret store
    // and not in the settings.
    SecretStore::migrateFromSettings(settings, secretSettingKeys, SecretStore::instance());
    if (settings.value(QStringLiteral("developerMode"), false).toBool() && !developerModeAllowed(settings))
        exitDeveloperMode(intercom.release(), integrations, logDirectory);

    // Recovery is on when asked for or when no marker was found, so a very first start, which has
    // none either, also passes true.
    ContextObjects objects(getModelDir(), logDirectory, getSampleImagesDir(), recover || !markerExisted);
    // The engine must exist before objects are published to it, and both steps come before load()
    // so that the document's bindings can find them.
    objects.createEngine();
    objects.publish(integrations, intercom.get(), getFilterDataDir() + QStringLiteral("/likely_f_sel_combs.json"));

    QQmlApplicationEngine &engine = objects.engine();
    const QUrl mainDocument(QStringLiteral(VORNE_MAIN_DOCUMENT));
    // A null object means the document failed to load. The connection is queued because load()
    // runs before exec(), and exit() has no effect without a running event loop; the queued call
    // arrives once the loop has started.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainDocument](QObject *object, const QUrl &url) {
            if (!object && url == mainDocument)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);

    TabletListener tabletListener;
    tabletListener.listenTo(&app);
    TerminationSignals terminationSignals;

    qInfo() << "QML engine initialized";
    engine.load(mainDocument);
    qInfo() << "QML engine loaded";

    // The GUI thread's heartbeat, only when asked for (benchmarks).
    std::unique_ptr<StallProbe> stallProbe;
    if (const int threshold = StallProbe::thresholdFromEnvironment(); threshold > 0) {
        stallProbe = std::make_unique<StallProbe>(threshold);
        StallProbe *probe = stallProbe.get();
        // Root objects exist only after load(). With the threaded render loop frameSwapped comes
        // from the render thread, and the direct connection runs frameDrawn() there instead of
        // waiting for the GUI thread being measured.
        for (QObject *root : engine.rootObjects()) {
            if (auto *window = qobject_cast<QQuickWindow *>(root))
                QObject::connect(window, &QQuickWindow::frameSwapped, probe, [probe] { probe->frameDrawn(); },
                                 Qt::DirectConnection);
        }
        stallProbe->start();
    }

    const int exitCode = QApplication::exec();
    // Ends the probe before the shut-down work, and with it the frame connections, which have the
    // probe as their context object.
    stallProbe.reset();
    // The window's stage record, when VORNE_STAGE_TIMELINE asks for one.
    StageTimeline::write();

    writeCleanExitMarker(logDirectory);
    integrations.cleanup();
    qInfo() << "Exiting app:" << exitCode;
    intercom.reset();
    // The remaining locals are destroyed in reverse order, so the QML engine's owner goes before
    // the integrations and the QApplication.
    return exitCode;
}
