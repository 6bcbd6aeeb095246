// The main window loaded as the entry function loads it: the root-context
// objects of ContextObjects, the settings store and the credential store of
// this run's own, and no QML warning allowed.

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQmlContext>
#include <QQmlExpression>
#include <QRectF>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "AppIdentity.h"
#include "ContextObjects.h"
#include "QmlRegistration.h"
#include "SecretStore.h"
#include "TIntegrations.h"

Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

namespace {

QTemporaryDir *folders = nullptr;
QStringList *warnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (warnings && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        warnings->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

QString folder(const QString &name)
{
    const QString path = folders->path() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

    QStringList m_warnings;
    MemorySecretStore *m_secrets = nullptr;
    std::unique_ptr<TIntegrations> m_integrations;
    std::unique_ptr<ContextObjects> m_objects;
    QObject *m_window = nullptr;
    QString m_loadedFor;

    // Creates the root-context objects in the entry function's order and
    // loads the window over them.
    QObject *loadWindow()
    {
        m_integrations = std::make_unique<TIntegrations>(QStringList{QStringLiteral("tst_window")});
        m_objects = std::make_unique<ContextObjects>(folder(QStringLiteral("models")), folder(QStringLiteral("logs")),
                                                     folder(QStringLiteral("samples")), false);
        m_objects->createEngine();
        m_objects->publish(*m_integrations, nullptr, QStringLiteral(VORNE_TEST_SOURCE_DIR "/../../resources/filterData/likely_f_sel_combs.json"));
        QQmlApplicationEngine &engine = m_objects->engine();
        connect(&engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                m_warnings.append(error.toString());
        });
        engine.load(QUrl(QStringLiteral("qrc:/pictora/main.qml")));
        if (engine.rootObjects().isEmpty())
            return nullptr;
        m_window = engine.rootObjects().constFirst();
        return m_window;
    }

    void unload()
    {
        m_window = nullptr;
        m_objects.reset();
        m_integrations.reset();
    }

    QObject *settingsObject() const { return m_window->findChild<QObject *>(QStringLiteral("mainSettings")); }

    QVariant evaluate(const QString &expression)
    {
        QQmlExpression expr(qmlContext(m_window), m_window, expression);
        bool undefined = false;
        const QVariant value = expr.evaluate(&undefined);
        if (expr.hasError())
            m_warnings.append(expr.error().toString());
        return value;
    }

private slots:
    // The test library installs its own message handler when it starts;
    // ours goes in front of it.
    void initTestCase() { previousHandler = qInstallMessageHandler(collectWarnings); }

    // Each test function gets a fresh store and window; the rows of a table
    // share theirs, as they only read.
    void init()
    {
        if (m_window && m_loadedFor == QLatin1String(QTest::currentTestFunction()))
            return;
        unload();
        m_loadedFor = QLatin1String(QTest::currentTestFunction());
        m_warnings.clear();
        warnings = &m_warnings;
        QSettings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication).clear();
        auto secrets = std::make_unique<MemorySecretStore>();
        m_secrets = secrets.get();
        SecretStore::setInstance(std::move(secrets));
        QVERIFY(loadWindow());
    }

    void cleanup() { QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n'))); }

    void cleanupTestCase()
    {
        unload();
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *key, const QVariant &value) { QTest::newRow(key) << QString::fromUtf8(key) << value; };
        const QStringList originalAndBrowse;
        row("windowGeometry", QRectF(0, 0, 0, 0));
        row("windowVisibility", 2);
        row("lastAppVersion", QString());
        row("hasMigrated", false);
        row("sessionCount", 0);
        row("colorScheme", QStringLiteral("auto"));
        row("zoomSetting", QStringLiteral("100"));
        row("updateZoomAfterUpscale", false);
        row("lastViewMode", 1);
        row("dragState", QPointF(0, 0));
        row("controlsPanelAttached", true);
        row("rightPanelCollapsed", false);
        row("recentFiles", QVariantList());
        row("preferencesSection", QStringLiteral("General"));
        row("exitBehavior", QStringLiteral("ask"));
        row("recoverFromCrashes", true);
        row("firstLaunchWithCrashRecovery", true);
        row("showDemoImages", true);
        row("featureFlags", QVariantMap());
        row("dismissedTips", QVariantMap());
        row("snoozeUpdateDialogUntil", QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        row("legacyModels", false);
        row("showHelpPrompts", true);
        row("promptRawLRC", true);
        row("deviceId", -2);
        row("useNeuralEngine", true);
        row("lensCorrectionEnabled", true);
        row("hotPixelCorrection", false);
        row("checkDiskSpace", true);
        row("modelDownloads", true);
        row("srgbFallback", false);
        row("resolutionUnit", 1);
        row("token", QString());
        row("allowGenAi", true);
        row("allowCloud", true);
        row("allowEventTracking", true);
        row("defaultCanUploadImages", false);
        row("developerMode", false);
        row("developerCode", QString());
        row("developerClient", QString());
        row("autopilotRecommendFilters", false);
        row("showMinorSettings", false);
        row("autopilotSubjectType", QStringLiteral("Auto"));
        row("autopilotFaceDetectOption", QStringLiteral("subject"));
        row("faceParts", QVariantList{QStringLiteral("hair"), QStringLiteral("necks")});
        row("autopilotFaceStrengthBasedonFaceSize", true);
        row("autopilotManualFaceStrength", 80);
        row("autopilotSharpeningModel", QStringLiteral("Auto"));
        row("autopilotSharpenBlurs", QVariantList{QStringLiteral("medium"), QStringLiteral("high")});
        row("autopilotEnableDownscaling", false);
        row("autopilotUpscalingModel", QStringLiteral("Auto"));
        row("autopilotUpscalingType", QStringLiteral("auto"));
        row("autopilotUpscalingFactor", 2.0);
        row("autopilotUpscalingParam1Strength", 3);
        row("autopilotUpscalingParam2Strength", 3);
        row("autopilotOutputResolutionType", QStringLiteral("original"));
        row("autopilotResolutionUnit", 1);
        row("autopilotDefaultResolution", -1.0);
        row("autopilotDenoisingModel", QStringLiteral("Auto"));
        row("autopilotDenoiseLevels", QVariantList{QStringLiteral("medium"), QStringLiteral("high"), QStringLiteral("severe")});
        row("autopilotDenoisingRawModel", QStringLiteral("Auto"));
        row("autopilotDenoiseRawLevels", QVariantList{QStringLiteral("low"), QStringLiteral("medium"),
                                                      QStringLiteral("high"), QStringLiteral("severe")});
        row("autopilotDenoiseRawStrength", 3);
        row("autopilotConflictResolutionPref", QStringLiteral("auto"));
        row("autopilotNonRAWExposureStrength", 25);
        row("autopilotRAWExposureStrength", 8);
        row("autopilotTemperatureValue", 50);
        row("autopilotOpacityValue", 100);
        row("autopilotTextModel", QStringLiteral("Auto"));
        row("autopilotTextStrength", 3);
        row("autopilotAdjustColor", false);
        row("personalizationsEnabled", true);
        row("rollingModelSelections", QVariantMap());
        row("rollingPresetSelections", QVariantMap());
        row("imagesUsedForPersonalization", 0);
        row("imagesUsedForPresets", 0);
        row("aiBrush", true);
        row("subjectMaskBrush", QStringLiteral("basic-add"));
        row("inpaintMaskBrush", QStringLiteral("basic-add"));
        row("textMaskBrush", QStringLiteral("basic-add"));
        row("maskOverlayColor", QColor(Qt::red));
        row("maskOverlayOpacity", 0.5);
        row("savePrefix", QString());
        row("saveSuffix", QStringLiteral("-vorne"));
        row("saveAppendFilters", true);
        row("saveAllowOverwrite", false);
        row("saveFolderValue", QStringLiteral("preserve"));
        row("saveImageFormat", QStringLiteral("preserve"));
        row("saveJpegQuality", 95);
        row("savePngCompression", 2);
        row("savePngBitDepth", QStringLiteral("16"));
        row("saveTiffCompression", QStringLiteral("zip"));
        row("saveTiffBitDepth", QStringLiteral("16"));
        row("saveHeifCompression", 95);
        row("saveDngCompression", QStringLiteral("1"));
        row("useJpg", false);
        row("useTif", false);
        row("useAdobeDng", true);
        row("autoCloseImages", false);
        row("outputFolderList",
            QVariantList{QVariantMap{{QStringLiteral("text"), QStringLiteral("Original folder")},
                                     {QStringLiteral("value"), QStringLiteral("preserve")}},
                         QVariantMap{{QStringLiteral("text"), QStringLiteral("Browse...")},
                                     {QStringLiteral("value"), QStringLiteral("browse")}}});
        row("addToCollections", -1);
        row("exportsCount", 0);
        row("showSuggestionTutorial", true);
        row("neverShowSuperFocusTip", false);
        row("neverShowSuperFocusSelectionTutorial", false);
        row("neverShowSuperFocusReeditTutorial", false);
        row("neverShowSuperFocusWarning", false);
        row("welcomeModalNeverShowAgain", false);
        row("newFeatureWelcomeModalShown", false);
        row("neverShowAgainImageCollection", false);
        row("numPendingCollect", 0);
        row("autopilotTogglePromptShown", false);
        row("standardMaxRenderOption", QString());
        row("quentaDialogShown", false);
        row("pluginFixShown", false);
        row("pluginFixNotWorked", false);
    }

    // An empty store gives every default.
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QObject *settings = settingsObject();
        QVERIFY(settings);
        QVariant value = settings->property(qPrintable(key));
        QVERIFY2(value.isValid(), qPrintable(key));
        if (value.metaType().id() == qMetaTypeId<QJSValue>())
            value = value.value<QJSValue>().toVariant();
        if (expected.metaType().id() == QMetaType::QVariantList || expected.metaType().id() == QMetaType::QVariantMap) {
            QCOMPARE(value.toJsonValue(), expected.toJsonValue());
        } else {
            QVERIFY2(value.convert(expected.metaType()), qPrintable(key));
            QCOMPARE(value, expected);
        }
    }

    // The learned strengths start as a copy of the defaults, not the table
    // itself: learning must leave the defaults alone.
    void rollingStrengthsAreACopy()
    {
        QCOMPARE(evaluate(QStringLiteral("Object.keys(mainSettings.rollingParamStrengths).length")).toInt(), 30);
        QCOMPARE(evaluate(QStringLiteral("mainSettings.rollingParamStrengths[\"Denoise-3-Low Light Zidi-param1_normalv2\"]"))
                     .toDouble(),
                 -0.06);
        QCOMPARE(evaluate(QStringLiteral("mainSettings.rollingParamStrengths[\"Sharpen-2-Sharpen Standard v2-std_blur\"]"))
                     .toDouble(),
                 -0.13);
        QVERIFY(!evaluate(QStringLiteral("Object.keys(mainSettings.rollingParamStrengths)"
                                         ".some(k => k.startsWith(\"Sharpen-3-\"))"))
                     .toBool());
        evaluate(QStringLiteral("mainSettings.rollingParamStrengths[\"Sharpen-2-Sharpen Standard v2-std_blur\"] = 0.5"));
        QCOMPARE(evaluate(QStringLiteral("_state.defaultFilterStrengths[\"Sharpen-2-Sharpen Standard v2-std_blur\"]"))
                     .toDouble(),
                 -0.13);
    }

    // The token goes to the credential store and never into the file.
    void tokenStaysOutOfTheFile()
    {
        QObject *settings = settingsObject();
        QVERIFY(settings);
        settings->setProperty("token", QStringLiteral("secret-token"));
        settings->setProperty("developerCode", QStringLiteral("secret-code"));
        QVERIFY(QMetaObject::invokeMethod(settings, "sync"));
        QCOMPARE(m_secrets->read(QStringLiteral("token")).value_or(QString()), QStringLiteral("secret-token"));
        QCOMPARE(m_secrets->read(QStringLiteral("developerCode")).value_or(QString()), QStringLiteral("secret-code"));
        QSettings file(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
        QVERIFY(file.contains(QStringLiteral("sessionCount")));
        QVERIFY(!file.contains(QStringLiteral("token")));
        QVERIFY(!file.contains(QStringLiteral("developerCode")));
        QFile raw(file.fileName());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray text = raw.readAll();
        QVERIFY(!text.contains("secret-token"));
        QVERIFY(!text.contains("secret-code"));
    }

    void darkModeFollowsColorScheme_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("expected"); // "dark", "light" or "system"
        QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("light");
        QTest::newRow("unknown word") << QStringLiteral("sepia") << QStringLiteral("light");
        QTest::newRow("auto") << QStringLiteral("auto") << QStringLiteral("system");
    }

    void darkModeFollowsColorScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, expected);
        QObject *settings = settingsObject();
        QVERIFY(settings);
        // Start from the opposite of what is expected, so a binding that
        // does not follow is caught.
        settings->setProperty("colorScheme", expected == QStringLiteral("dark") ? QStringLiteral("light")
                                                                                 : QStringLiteral("dark"));
        settings->setProperty("colorScheme", scheme);
        const bool systemDark = evaluate(QStringLiteral("themeListener.theme === \"dark\"")).toBool();
        const bool wanted = expected == QStringLiteral("system") ? systemDark : expected == QStringLiteral("dark");
        QCOMPARE(evaluate(QStringLiteral("BrisaStyle.darkMode")).toBool(), wanted);
    }

    // The tooltip plane is the library's plane once the window is complete.
    void tooltipPlaneIsRegistered()
    {
        QObject *plane = m_window->findChild<QObject *>(QStringLiteral("globalTooltipPlane"));
        QVERIFY(plane);
        QCOMPARE(evaluate(QStringLiteral("BrisaStyle.tooltipPlane")).value<QObject *>(), plane);
        QCOMPARE(evaluate(QStringLiteral("baseTheme.isWindows")).toBool(), false);
    }

    void skeleton_data()
    {
        QTest::addColumn<QString>("id");
        const char *ids[] = {
            "mainSettings", "controlState", "presetsManager", "imageProcessor", "imageReader", "imageWriter",
            "thumbnailWriter", "imageExporter", "eventTracker", "tCloud", "imageUtils", "imageDataUtils", "osUtils",
            "mouseListener", "windowAgent", "appMenuHandler", "_state", "_private", "appStartedTimer",
            "instanceMergingTimer", "selectionBrushHoverTimer", "globalFocus", "visibleControls",
            "previewPanelLayout", "previewPanel", "openFilesView", "rightPanelLayout", "rightPanel", "toaster",
            "saveDialog", "verifyingModelsDialogLoader", "presetEditorLoader", "updateDialogLoader",
            "standardMaxProgressDialogLoader", "brisaProgressDialogLoader", "dustRemovalProgressDialogLoader",
            "superFocusProgressDialogLoader", "superFocusWarningsLoader", "supportDialogLoader",
            "imageCollectionLoader", "supportStatusDialogLoader", "welcomeModalLoader", "quentaDialogLoader",
            "aboutDialogLoader", "addToCollectionsDialogLoader", "menuLoader", "debugConsoleLoader", "dropArea",
            "openImageDialog", "titleBar", "winWindowHeader",
            "globalTooltipPlane", "preferencesDialog", "deletePresetWarning", "runAutopilotWarning",
            "enableAutopilotPrompt", "saveSessionPrompt", "crashRecoveryPrompt", "adobePluginPermissionDialog",
            "noUpdatesDialog", "exitWarningPrompt", "applyAutopilotToSelectedPrompt",
            "applyCurrentSettingsToSelectedPrompt", "closeWarningPrompt", "closeSelectedImagesPrompt",
            "closeAllImagesPrompt", "invalidImagesErrorPrompt", "imageReadErrorPrompt", "cannotLocateFilePrompt",
            "showFileErrorPrompt",
        };
        for (const char *id : ids)
            QTest::newRow(id) << QString::fromUtf8(id);
    }

    // Every window-level object is found by its id's name, and the id
    // reaches the same object.
    void skeleton()
    {
        QFETCH(QString, id);
        QObject *object = m_window->findChild<QObject *>(id);
        QVERIFY2(object, qPrintable(id));
        QCOMPARE(evaluate(id).value<QObject *>(), object);
    }

    // The full-window hosts are drawn in their fixed order above the
    // content pane, the title bar and header above them, the tooltip plane
    // on top.
    void stackingOrder()
    {
        const QStringList order = {
            QStringLiteral("visibleControls"), QStringLiteral("toaster"), QStringLiteral("saveDialog"),
            QStringLiteral("verifyingModelsDialogLoader"), QStringLiteral("presetEditorLoader"),
            QStringLiteral("updateDialogLoader"), QStringLiteral("standardMaxProgressDialogLoader"),
            QStringLiteral("brisaProgressDialogLoader"), QStringLiteral("dustRemovalProgressDialogLoader"),
            QStringLiteral("superFocusProgressDialogLoader"), QStringLiteral("superFocusWarningsLoader"),
            QStringLiteral("supportDialogLoader"), QStringLiteral("imageCollectionLoader"),
            QStringLiteral("supportStatusDialogLoader"), QStringLiteral("titleBar"),
            QStringLiteral("winWindowHeader"), QStringLiteral("globalTooltipPlane"),
        };
        QQuickItem *content = evaluate(QStringLiteral("appWindow.contentItem")).value<QQuickItem *>();
        QVERIFY(content);
        const QList<QQuickItem *> children = content->childItems();
        int previous = -1;
        for (const QString &name : order) {
            int index = -1;
            for (int i = 0; i < children.size(); ++i) {
                if (children.at(i)->objectName() == name)
                    index = i;
            }
            QVERIFY2(index > previous, qPrintable(name));
            previous = index;
        }
        // The loaders of the dialogs are inactive at start.
        for (const QString &name : order) {
            if (name.endsWith(QStringLiteral("Loader")))
                QCOMPARE(m_window->findChild<QObject *>(name)->property("active").toBool(), false);
        }
        QVERIFY(!m_window->findChild<QObject *>(QStringLiteral("saveDialog"))->property("visible").toBool());
    }

    // The title bar off macOS is the stand-in with the window buttons,
    // registered with the window agent as the window's title bar.
    void titleBarRegistered()
    {
        QObject *titleBar = m_window->findChild<QObject *>(QStringLiteral("titleBar"));
        QVERIFY(titleBar);
        QCOMPARE(titleBar->property("height").toInt(), 32);
        QVERIFY(evaluate(QStringLiteral("titleBar.item !== null")).toBool());
        QVERIFY(evaluate(QStringLiteral("windowAgent.titleBar() !== null")).toBool());
        for (const char *key : {"isDownloading", "isVerifying", "finished"})
            QCOMPARE(titleBar->property(key).toBool(), false);
        for (const char *key : {"currDownloadAmount", "fullDownloadAmount"})
            QCOMPARE(titleBar->property(key).toInt(), 0);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    folders = &dir;
    qputenv("XDG_CONFIG_HOME", folder(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", folder(QStringLiteral("cache")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(AppIdentity::organizationName);
    QApplication::setApplicationName(AppIdentity::applicationName);
    QApplication::setApplicationVersion(AppIdentity::version);
    registerQmlTypes();
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
