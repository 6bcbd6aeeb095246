#include "QmlRegistration.h"

#include <QtQml/qqml.h>

#include "AppContext.h"
#include "AppState.h"
#include "CropOverlay.h"
#include "GravatarIconDownloader.h"
#include "ImageCollectionHandler.h"
#include "ImageDataUtils.h"
#include "Listeners.h"
#include "PropertyLinker.h"
#include "PropertyTracker.h"
#include "SupportHandler.h"
#include "TAuth.h"
#include "TControls.h"
#include "TEngineController.h"
#include "TImageIO.h"
#include "TImageSettings.h"
#include "TIntegrations.h"
#include "TMaskController.h"
#include "TPresetsManager.h"

void registerQmlTypes()
{
    qmlRegisterUncreatableType<AppContext>("AppContext", 1, 0, "AppContext",
                                           QStringLiteral("Cannot create AppContext from QML"));
    qmlRegisterUncreatableType<AppState>("AppState", 1, 0, "AppState",
                                         QStringLiteral("Cannot create AppState from QML"));
    qmlRegisterUncreatableType<TAuth>("TAuth", 1, 0, "TAuth", QStringLiteral("Cannot create TAuth from QML"));
    qmlRegisterUncreatableType<ImageCollectionHandler>("ImageCollectionHandler", 1, 0, "ImageCollectionHandler",
                                                       QStringLiteral("Cannot create image collection from QML"));
    qmlRegisterUncreatableType<SupportHandler>("SupportHandler", 1, 0, "SupportHandler",
                                               QStringLiteral("Cannot create support handler from QML"));
    qmlRegisterType<TControls>("TControls", 1, 0, "TControls");
    qmlRegisterType<TEngineController>("TEngineController", 1, 0, "TEngineController");
    qmlRegisterType<TMaskController>("TMaskController", 1, 0, "TMaskController");
    qmlRegisterType<TPresetsManager>("TPresetsManager", 1, 0, "TPresetsManager");
    // The name only: the working element comes from the file utilities.
    qmlRegisterTypeNotAvailable("FileUtils", 1, 0, "FileUtils",
                                QStringLiteral("FileUtils is provided by the file utilities module"));
    qmlRegisterType<ImageDataUtils>("ImageDataUtils", 1, 0, "ImageDataUtils");
    qmlRegisterType<PropertyLinker>("PropertyLinker", 1, 0, "PropertyLinker");
    qmlRegisterType<PropertyTracker>("PropertyTracker", 1, 0, "PropertyTracker");
    qmlRegisterType<MouseListener>("MouseListener", 1, 0, "MouseListener");
    qmlRegisterType<GravatarIconDownloader>("GravatarIconDownloader", 1, 0, "GravatarIconDownloader");
    qmlRegisterUncreatableMetaObject(TImageSettings::staticMetaObject, "TImageSettings", 1, 0, "TImageSettings",
                                     QStringLiteral("Cannot create TImageSettings"));
    qmlRegisterUncreatableType<TIntegrations>("TIntegrations", 1, 0, "TIntegrations",
                                              QStringLiteral("Cannot create TIntegrations from QML"));
    qmlRegisterType<CropOverlay>("CropOverlay", 1, 0, "CropOverlay");

    // Modules of the libraries: image files (the engine's module registers
    // itself when the application object is created).
    TImageIO::registerTypes();
}
