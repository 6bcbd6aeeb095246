// The main window loaded as the entry function loads it: the root-context
// objects of ContextObjects, the settings store and the credential store of
// this run's own, and no QML warning allowed.

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <memory>

#include "AppIdentity.h"
#include "AppState.h"
#include "ImageData.h"
#include "ContextObjects.h"
#include "QmlRegistration.h"
#include "SecretStore.h"
#include "TIntegrations.h"
#include "TestImages.h"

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

// Runs a function each time a connected signal fires.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(std::function<void()> action) : m_action(std::move(action)) {}
public slots:
    void record() { m_action(); }

private:
    std::function<void()> m_action;
};

class TestWindow : public QObject
{
    Q_OBJECT

    QStringList m_warnings;
    // What the last wait that ran out saw, for the failure message: a log
    // cut to its tail keeps the message but not the lines before it.
    QString m_waitState;
    MemorySecretStore *m_secrets = nullptr;
    std::unique_ptr<TIntegrations> m_integrations;
    std::unique_ptr<ContextObjects> m_objects;
    QObject *m_window = nullptr;
    QString m_loadedFor;
    // Whether the run before this one ended without its clean-exit marker.
    bool m_checkCrash = false;

    // Creates the root-context objects in the entry function's order and
    // loads the window over them.
    QObject *loadWindow(bool makeEditingScreen = true)
    {
        m_integrations = std::make_unique<TIntegrations>(QStringList{QStringLiteral("tst_window")});
        m_objects = std::make_unique<ContextObjects>(folder(QStringLiteral("models")), folder(QStringLiteral("logs")),
                                                     folder(QStringLiteral("samples")), m_checkCrash);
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
        // The window makes its editing screen after its first frame; the
        // tests reach into it, so it is made here before any event is
        // handled, as it was made with the window.
        if (makeEditingScreen && !makeEditingScreenNow())
            return nullptr;
        return m_window;
    }

    // Makes what the window makes after its first frame: the prompts, the
    // editing screen and the preferences dialog.
    bool makeEditingScreenNow()
    {
        evaluate(QStringLiteral("_private.makeEditingScreen()"));
        evaluate(QStringLiteral("_private.makePreferences()"));
        if (m_window->findChild<QObject *>(QStringLiteral("rightPanel")))
            return true;
        m_warnings.append(QStringLiteral("the editing screen was not made"));
        return false;
    }

    void unload()
    {
        m_window = nullptr;
        m_objects.reset();
        m_integrations.reset();
    }

    // Evaluates within the preferences dialog, whose pages are its own ids.
    QVariant evaluateInPreferences(const QString &expression)
    {
        QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("preferencesDialog"));
        if (!dialog) {
            m_warnings.append(QStringLiteral("the preferences dialog was not made"));
            return {};
        }
        QQmlExpression expr(qmlContext(dialog), dialog, expression);
        const QVariant value = expr.evaluate();
        if (expr.hasError())
            m_warnings.append(expr.error().toString());
        return value;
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
        // The window reads what it opens and keeps its session: each test
        // starts without a session, on photographs that exist.
        QFile::remove(sessionFile());
        writePhotos();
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
        // The first start-up has counted itself, stored its version and
        // migrated (there was nothing to take over).
        row("lastAppVersion", QStringLiteral("1.1.0.2b"));
        row("hasMigrated", true);
        row("sessionCount", 1);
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
        row("newFeatureWelcomeModalShown", true); // set by the first start-up
        row("neverShowAgainImageCollection", false);
        row("numPendingCollect", 0);
        row("autopilotTogglePromptShown", false);
        row("standardMaxRenderOption", QString());
        row("quentaDialogShown", true); // set by the first start-up
        row("pluginFixShown", false);
        row("pluginFixNotWorked", false);
    }

    // An empty store gives every default, but for what the first start-up
    // writes.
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

    // The header's account picture is the theme's avatar already cut to the
    // circle, drawn with no shader effect (none to compile for the first frame).
    void headerAvatarNeedsNoShader_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("picture");
        QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("BrisaStyle.icon.avatarDarkRound");
        QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("BrisaStyle.icon.avatarLightRound");
    }

    void headerAvatarNeedsNoShader()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, picture);
        QObject *settings = settingsObject();
        QVERIFY(settings);
        const QVariant before = settings->property("colorScheme");
        settings->setProperty("colorScheme", scheme);
        QObject *icon = m_window->findChild<QObject *>(QStringLiteral("userIcon"));
        QVERIFY(icon);
        QVERIFY(icon->property("preCropped").toBool());
        QCOMPARE(icon->property("iconSource").toUrl().toString(), evaluate(picture).toString());
        for (const QObject *child : icon->findChildren<QObject *>())
            QVERIFY2(!QByteArray(child->metaObject()->className()).contains("ShaderEffect"),
                     child->metaObject()->className());
        settings->setProperty("colorScheme", before);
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
        QTest::addColumn<QString>("within");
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
            "showFileErrorPrompt", "subtitleBar", "rightClickMenu",
        };
        for (const char *id : ids)
            QTest::newRow(id) << QString::fromUtf8(id) << QString();
        // The preferences dialog's pages are its own ids: it is made after
        // the first frame, and nothing outside it reaches them.
        const char *pages[] = {
            "generalPreferences", "exportPreferences",
            "privacyPreferences", "lightroomClassicPreferences", "developerPreferences", "autopilotPreferences",
            "personalizationPreferences", "upscalePreferences", "denoisePreferences", "rawPreferences",
            "sharpenPreferences", "highQualityPreferences", "facePreferences", "textPreferences",
            "lightingPreferences", "colorPreferences", "generalShortcuts", "fileShortcuts", "viewShortcuts",
            "selectShortcuts", "maskingShortcuts", "croppingShortcuts",
        };
        for (const char *id : pages)
            QTest::newRow(id) << QString::fromUtf8(id) << QStringLiteral("preferencesDialog");
    }

    // Every window-level object is found by its id's name, and the id
    // reaches the same object (a page of the preferences dialog, within
    // that dialog).
    void skeleton()
    {
        QFETCH(QString, id);
        QFETCH(QString, within);
        QObject *object = m_window->findChild<QObject *>(id);
        QVERIFY2(object, qPrintable(id));
        if (within.isEmpty()) {
            QCOMPARE(evaluate(id).value<QObject *>(), object);
            return;
        }
        QObject *scope = m_window->findChild<QObject *>(within);
        QVERIFY2(scope, qPrintable(within));
        QQmlExpression expression(qmlContext(scope), scope, id);
        QCOMPARE(expression.evaluate().value<QObject *>(), object);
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

    // ---- Start-up, closing and usage events -------------------------------

private:
    static QString tracePath() { return folders->path() + QStringLiteral("/trace/events.jsonl"); }

    static void clearTrace() { QFile::remove(tracePath()); }

    // The events traced since the last clear, oldest first.
    static QList<QJsonObject> tracedEvents()
    {
        QList<QJsonObject> events;
        QFile file(tracePath());
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        }
        return events;
    }

    static QStringList tracedNames()
    {
        QStringList names;
        for (const QJsonObject &event : tracedEvents())
            names.append(event.value(QStringLiteral("name")).toString());
        return names;
    }

    static QJsonObject tracedEvent(const QString &name)
    {
        for (const QJsonObject &event : tracedEvents()) {
            if (event.value(QStringLiteral("name")).toString() == name)
                return event.value(QStringLiteral("properties")).toObject();
        }
        return {};
    }

    static void replaceStore(const QString &application, const QVariantMap &values)
    {
        QSettings store(AppIdentity::settingsOrganization, application);
        store.clear();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setValue(it.key(), it.value());
        store.sync();
    }

    // Ends this run as the program ends (the settings object writes on its
    // destruction) and starts the next one on the store as it was left.
    bool restart()
    {
        unload();
        clearTrace();
        return loadWindow() != nullptr;
    }

    // The next run starts on `seed` as its store and `family` as the family
    // product's store.
    bool restartWith(const QVariantMap &seed, const QVariantMap &family = {})
    {
        unload();
        replaceStore(AppIdentity::settingsApplication, seed);
        replaceStore(AppIdentity::familyApplication, family);
        clearTrace();
        return loadWindow() != nullptr;
    }

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window); }

    QString sessionFile() const { return folders->path() + QStringLiteral("/logs/lastSession.json"); }

    void writeSession(const QStringList &images) const
    {
        QFile file(sessionFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("loadedImages"), QJsonArray::fromStringList(images)}})
                       .toJson());
    }

    QString json(const QString &expression) { return evaluate(QStringLiteral("JSON.stringify(%1)").arg(expression)).toString(); }

private slots:
    // A first start counts itself, stores the version, migrates once, shows
    // the one-time prompt and the what's-new dialog; the next start only
    // counts.
    void firstAndSecondStart()
    {
        QVERIFY(window()->isVisible());
        QObject *settings = settingsObject();
        QCOMPARE(settings->property("sessionCount").toInt(), 1);
        QCOMPARE(settings->property("lastAppVersion").toString(), QStringLiteral("1.1.0.2b"));
        QCOMPARE(settings->property("hasMigrated").toBool(), true);
        QCOMPARE(settings->property("quentaDialogShown").toBool(), true);
        QCOMPARE(settings->property("newFeatureWelcomeModalShown").toBool(), true);
        QVERIFY(evaluate(QStringLiteral("quentaDialogLoader.active")).toBool());
        QVERIFY(evaluate(QStringLiteral("enableAutopilotPrompt.opened || enableAutopilotPrompt.visible")).toBool());
        QVERIFY(evaluate(QStringLiteral("appStartedTimer.running")).toBool());
        QCOMPARE(evaluate(QStringLiteral("appStartedTimer.interval")).toInt(), 5000);
        // Nothing of the start-up reaches the family product's version or a
        // fix-up on the first start.
        QCOMPARE(settings->property("autopilotRecommendFilters").toBool(), false);

        settings->setProperty("autopilotTogglePromptShown", true);
        QVERIFY(restart());
        settings = settingsObject();
        QCOMPARE(settings->property("sessionCount").toInt(), 2);
        QVERIFY(!evaluate(QStringLiteral("quentaDialogLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("enableAutopilotPrompt.opened || enableAutopilotPrompt.visible")).toBool());
    }

    // The family product's settings are copied once: a flag only from
    // "true", numbers from their text, never a secret or the version.
    void migrationRunsOnce()
    {
        const QVariantMap family = {
            {QStringLiteral("useJpg"), QStringLiteral("true")},
            {QStringLiteral("showHelpPrompts"), QStringLiteral("yes")},
            {QStringLiteral("saveSuffix"), QStringLiteral("-family")},
            {QStringLiteral("deviceId"), QStringLiteral("3")},
            {QStringLiteral("lastAppVersion"), QStringLiteral("1.0.0")},
            {QStringLiteral("token"), QStringLiteral("family-token")},
            {QStringLiteral("developerCode"), QStringLiteral("family-code")},
        };
        // The family store must not reach the windows of later tests.
        const auto forgetFamily = qScopeGuard([] { replaceStore(AppIdentity::familyApplication, {}); });
        QVERIFY(restartWith({}, family));
        QObject *settings = settingsObject();
        QCOMPARE(settings->property("useJpg").toBool(), true);
        QCOMPARE(settings->property("showHelpPrompts").toBool(), false);
        QCOMPARE(settings->property("saveSuffix").toString(), QStringLiteral("-family"));
        QCOMPARE(settings->property("deviceId").toInt(), 3);
        QCOMPARE(settings->property("hasMigrated").toBool(), true);
        // The family's version is not ours: no fix-up ran for "1.".
        QCOMPARE(settings->property("lastAppVersion").toString(), QStringLiteral("1.1.0.2b"));
        QCOMPARE(settings->property("token").toString(), QString());
        QCOMPARE(settings->property("developerCode").toString(), QString());
        QVERIFY(QMetaObject::invokeMethod(settings, "sync"));
        QVERIFY(!m_secrets->read(QStringLiteral("developerCode")).has_value()
                || m_secrets->read(QStringLiteral("developerCode"))->isEmpty());
        {
            QSettings file(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
            QVERIFY(!file.contains(QStringLiteral("developerCode")));
            QVERIFY(!file.contains(QStringLiteral("token")));
            QCOMPARE(file.value(QStringLiteral("hasMigrated")).toBool(), true);
        }

        // A later start leaves the family store alone.
        replaceStore(AppIdentity::familyApplication, {{QStringLiteral("saveSuffix"), QStringLiteral("-later")}});
        QVERIFY(restart());
        QCOMPARE(settingsObject()->property("saveSuffix").toString(), QStringLiteral("-family"));
    }

    void versionFixups_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<int>("images");
        QTest::addColumn<bool>("recommend");
        QTest::addColumn<bool>("reset");
        QTest::newRow("first start") << QString() << 3 << true << false;
        QTest::newRow("same version") << QStringLiteral("1.1.0.2b") << 3 << true << false;
        QTest::newRow("1.x") << QStringLiteral("1.0.9") << 3 << false << false;
        QTest::newRow("2.x") << QStringLiteral("2.4.1") << 3 << false << false;
        QTest::newRow("3.0") << QStringLiteral("3.0.2") << 3 << false << false;
        QTest::newRow("3.1") << QStringLiteral("3.1.0") << 3 << true << false;
        QTest::newRow("10.x is no 1.") << QStringLiteral("10.2") << 3 << true << false;
        QTest::newRow("3.2 below 10 images") << QStringLiteral("3.2.1") << 9 << true << true;
        QTest::newRow("3.2 with 10 images") << QStringLiteral("3.2.1") << 10 << true << false;
    }

    // A change of version turns recommended filters off after 1., 2. and
    // 3.0 and forgets little learning after 3.2; the version is stored.
    void versionFixups()
    {
        QFETCH(QString, previous);
        QFETCH(int, images);
        QFETCH(bool, recommend);
        QFETCH(bool, reset);
        const QString learnedKey = QStringLiteral("Sharpen-2-Sharpen Standard v2-std_blur");
        QVariantMap seed = {
            {QStringLiteral("hasMigrated"), true},
            {QStringLiteral("autopilotRecommendFilters"), true},
            {QStringLiteral("imagesUsedForPersonalization"), images},
            {QStringLiteral("rollingParamStrengths"), QVariantMap{{learnedKey, 0.25}}},
        };
        if (!previous.isEmpty())
            seed.insert(QStringLiteral("lastAppVersion"), previous);
        QVERIFY(restartWith(seed));
        QObject *settings = settingsObject();
        QCOMPARE(settings->property("lastAppVersion").toString(), QStringLiteral("1.1.0.2b"));
        QCOMPARE(settings->property("autopilotRecommendFilters").toBool(), recommend);
        QCOMPARE(settings->property("imagesUsedForPersonalization").toInt(), reset ? 0 : images);
        const QString strengths = json(QStringLiteral("mainSettings.rollingParamStrengths"));
        if (reset) {
            QCOMPARE(strengths, json(QStringLiteral("_state.defaultFilterStrengths")));
            evaluate(QStringLiteral("mainSettings.rollingParamStrengths[\"%1\"] = 0.5").arg(learnedKey));
            QCOMPARE(evaluate(QStringLiteral("_state.defaultFilterStrengths[\"%1\"]").arg(learnedKey)).toDouble(), -0.13);
        } else {
            QCOMPARE(strengths, QStringLiteral("{\"%1\":0.25}").arg(learnedKey));
        }
    }

    void subjectTypeNormalised_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << QStringLiteral("all") << QStringLiteral("All");
        QTest::newRow("none") << QStringLiteral("none") << QStringLiteral("All");
        QTest::newRow("Auto kept") << QStringLiteral("Auto") << QStringLiteral("Auto");
    }

    void subjectTypeNormalised()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true}, {QStringLiteral("autopilotSubjectType"), stored}}));
        QCOMPARE(settingsObject()->property("autopilotSubjectType").toString(), expected);
    }

    // The stored rectangle is applied as it is (no frame compensation, so
    // the window never creeps), and every close request stores the window's
    // rectangle, even one that is refused.
    void geometryRestoredAndStored()
    {
        const QRect stored(60, 40, 1300, 760);
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true}, {QStringLiteral("windowGeometry"), QRectF(stored)}}));
        QCOMPARE(evaluate(QStringLiteral("osUtils.geometry()")).toRect(), stored);
        QCOMPARE(settingsObject()->property("windowGeometry").toRectF(), QRectF(stored));

        const QRect moved(30, 20, 1290, 730);
        evaluate(QStringLiteral("osUtils.setGeometry(Qt.rect(30, 20, 1290, 730))"));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/nowhere/a.jpg\"])")));
        QVERIFY(QMetaObject::invokeMethod(m_window, "close"));
        QVERIFY(window()->isVisible());
        QCOMPARE(settingsObject()->property("windowGeometry").toRectF(), QRectF(moved));

        // The next run puts the window where the last one left it.
        QVERIFY(restart());
        QCOMPARE(evaluate(QStringLiteral("osUtils.geometry()")).toRect(), moved);
    }

    // A minimised window comes back maximised when it was; Hidden and
    // Minimized are never stored.
    void visibilityHandler()
    {
        QObject *settings = settingsObject();
        QTRY_COMPARE(evaluate(QStringLiteral("appWindow.previousVisibility")).toInt(), int(QWindow::Windowed));
        settings->setProperty("windowVisibility", int(QWindow::Maximized));
        QVERIFY(QMetaObject::invokeMethod(m_window, "visibilityChanged", Q_ARG(QWindow::Visibility, QWindow::Minimized)));
        QCOMPARE(settings->property("windowVisibility").toInt(), int(QWindow::Maximized));
        QCOMPARE(evaluate(QStringLiteral("appWindow.previousVisibility")).toInt(), int(QWindow::Minimized));
        QVERIFY(QMetaObject::invokeMethod(m_window, "visibilityChanged", Q_ARG(QWindow::Visibility, QWindow::Windowed)));
        QTRY_COMPARE(window()->visibility(), QWindow::Maximized);
        QCOMPARE(settings->property("windowVisibility").toInt(), int(QWindow::Maximized));

        // A window shown normally is stored as such.
        window()->showNormal();
        QTRY_COMPARE(settings->property("windowVisibility").toInt(), int(QWindow::Windowed));
    }

    void visibilityRestored_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("windowed") << int(QWindow::Windowed) << int(QWindow::Windowed);
        QTest::newRow("maximised") << int(QWindow::Maximized) << int(QWindow::Maximized);
        QTest::newRow("full screen") << int(QWindow::FullScreen) << int(QWindow::FullScreen);
        QTest::newRow("hidden still shows") << int(QWindow::Hidden) << int(QWindow::Windowed);
    }

    // The window starts in its stored state, and shown whatever was stored.
    void visibilityRestored()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true}, {QStringLiteral("windowVisibility"), stored}}));
        QTRY_COMPARE(int(window()->visibility()), shown);
        QVERIFY(window()->isVisible());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("imageOpen");
        QTest::addColumn<QString>("exitBehavior");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("nothing open, ask") << false << QStringLiteral("ask") << false << true << true;
        QTest::newRow("nothing open, never") << false << QStringLiteral("never") << false << true << false;
        QTest::newRow("image open, ask") << true << QStringLiteral("ask") << false << false << true;
        QTest::newRow("image open, ask, confirmed") << true << QStringLiteral("ask") << true << true << true;
        QTest::newRow("image open, always") << true << QStringLiteral("always") << false << true << true;
        QTest::newRow("image open, never") << true << QStringLiteral("never") << false << true << false;
    }

    // The close decides by what is open, the exit behaviour and an earlier
    // confirmation; an accepted close keeps or deletes the session and sends
    // the close event, a refused one asks to save the session.
    void closing()
    {
        QFETCH(bool, imageOpen);
        QFETCH(QString, exitBehavior);
        QFETCH(bool, confirmed);
        QFETCH(bool, accepted);
        QFETCH(bool, sessionKept);
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true},
                             {QStringLiteral("exitBehavior"), exitBehavior},
                             {QStringLiteral("autopilotTogglePromptShown"), true}}));
        if (imageOpen)
            evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/nowhere/a.jpg\"])")));
        evaluate(QStringLiteral("_private.exitWarningShown = %1").arg(confirmed ? "true" : "false"));
        writeSession({withPhotos(QStringLiteral("/nowhere/a.jpg"))});
        // Two panel toggles and a video click of this run go with the event.
        evaluate(QStringLiteral("mainSettings.rightPanelCollapsed = true"));
        evaluate(QStringLiteral("mainSettings.rightPanelCollapsed = false"));
        evaluate(QStringLiteral("mainSettings.controlsPanelAttached = false"));
        evaluate(QStringLiteral("_private.welcomeVideoClicked += 1"));
        evaluate(QStringLiteral("rightPanel.numOfRender = 4"));

        QVERIFY(QMetaObject::invokeMethod(m_window, "close"));
        QCOMPARE(window()->isVisible(), !accepted);
        QCOMPARE(evaluate(QStringLiteral("saveSessionPrompt.opened || saveSessionPrompt.visible")).toBool(), !accepted);
        QCOMPARE(QFile::exists(sessionFile()), sessionKept);
        QCOMPARE(tracedNames().contains(QStringLiteral("Application Closed")), accepted);
        if (!accepted)
            return;
        const QJsonObject closed = tracedEvent(QStringLiteral("Application Closed"));
        QVERIFY2(closed.value(QStringLiteral("os")).toString().startsWith(QStringLiteral("Linux ")),
                 qPrintable(closed.value(QStringLiteral("os")).toString()));
        QCOMPARE(closed.value(QStringLiteral("sidebar_toggled_count")).toInt(), 2);
        QCOMPARE(closed.value(QStringLiteral("menu_docked_toggled_count")).toInt(), 1);
        QCOMPARE(closed.value(QStringLiteral("welcomeVideoClicked")).toInt(), 1);
        QCOMPARE(closed.value(QStringLiteral("superFocusRenderClicked")).toInt(), 4);
        QCOMPARE(closed.value(QStringLiteral("superFocusEnter")).toInt(), 0);
        QCOMPARE(closed.value(QStringLiteral("superFocusPreviewRequested")).toInt(), 0);
    }

    // A close with an installer ready starts it and closes on the next turn.
    void closeInstallsReadyUpdate()
    {
        evaluate(QStringLiteral("titleBar.isDownloading = true"));
        evaluate(QStringLiteral("titleBar.finished = true"));
        clearTrace();
        QVERIFY(QMetaObject::invokeMethod(m_window, "close"));
        QVERIFY(window()->isVisible());
        QVERIFY(!evaluate(QStringLiteral("titleBar.finished")).toBool());
        QVERIFY(!evaluate(QStringLiteral("titleBar.isDownloading")).toBool());
        QVERIFY(tracedNames().isEmpty());
        QTRY_VERIFY(!window()->isVisible());
        QCOMPARE(tracedNames(), QStringList{QStringLiteral("Application Closed")});
    }

    void sessionDecision_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<bool>("recover");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("restored");
        QTest::newRow("no session") << false << false << true << false << false;
        QTest::newRow("clean exit") << true << false << true << false << true;
        QTest::newRow("crash, recovery on") << true << true << true << true << false;
        QTest::newRow("crash, recovery off") << true << true << false << false << false;
    }

    // A session after a clean exit comes back at once; after a crash the
    // user is asked, unless crash recovery is off.
    void sessionDecision()
    {
        QFETCH(bool, session);
        QFETCH(bool, crashed);
        QFETCH(bool, recover);
        QFETCH(bool, prompt);
        QFETCH(bool, restored);
        unload();
        if (session)
            writeSession({withPhotos(QStringLiteral("/nowhere/a.jpg"))});
        else
            QFile::remove(sessionFile());
        m_checkCrash = crashed;
        const bool started = restartWith({{QStringLiteral("hasMigrated"), true},
                                          {QStringLiteral("recoverFromCrashes"), recover}});
        m_checkCrash = false;
        QVERIFY(started);
        QCOMPARE(evaluate(QStringLiteral("crashRecoveryPrompt.opened || crashRecoveryPrompt.visible")).toBool(), prompt);
        QCOMPARE(tracedNames().contains(QStringLiteral("Session Restored")), restored);
        QFile::remove(sessionFile());
    }

    void startEvent_data()
    {
        QTest::addColumn<int>("deviceOffset"); // from the number of GPUs, or -2 and -1 as they are
        QTest::addColumn<QString>("deviceText");
        QTest::newRow("auto") << -2 << QStringLiteral("Auto");
        QTest::newRow("cpu") << -1 << QStringLiteral("CPU");
        QTest::newRow("all GPUs") << 0 << QStringLiteral("All GPUs");
        QTest::newRow("beyond") << 1 << QStringLiteral("Invalid");
    }

    // The start event carries the system, the device as text, the memory
    // figures as text and the preferences; the launch report follows it.
    void startEvent()
    {
        QFETCH(int, deviceOffset);
        QFETCH(QString, deviceText);
        const int gpus = evaluate(QStringLiteral("osUtils.gpuList().length")).toInt();
        const int deviceId = deviceOffset < 0 ? deviceOffset : gpus + deviceOffset;
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true}, {QStringLiteral("deviceId"), deviceId}}));
        QCOMPARE(settingsObject()->property("firstLaunchWithCrashRecovery").toBool(), true);
        evaluate(QStringLiteral("appStartedTimer.stop(); appStartedTimer.triggered()"));
        QCOMPARE(tracedNames(), (QStringList{QStringLiteral("Application Started"), QStringLiteral("Application Launches")}));
        const QJsonObject started = tracedEvent(QStringLiteral("Application Started"));
        QCOMPARE(started.value(QStringLiteral("currentGpu")).toString(), deviceText);
        QVERIFY(started.value(QStringLiteral("os")).toString().startsWith(QStringLiteral("Linux ")));
        QVERIFY(started.value(QStringLiteral("max_cpu_memory")).isString());
        QVERIFY(started.value(QStringLiteral("max_gpu_vram")).isString());
        QVERIFY(started.value(QStringLiteral("max_cpu_memory")).toString().toDouble() > 0);
        QCOMPARE(started.value(QStringLiteral("recovering_from_crash")).toBool(), false);
        QCOMPARE(started.value(QStringLiteral("menu_docked")).toBool(), false);
        QCOMPARE(started.value(QStringLiteral("plugin")).toString(), QString());
        QCOMPARE(started.value(QStringLiteral("app_width")).toInt(), window()->width());
        const QJsonObject preferences = started.value(QStringLiteral("preferences")).toObject();
        QCOMPARE(preferences.value(QStringLiteral("general")).toObject().value(QStringLiteral("deviceId")).toInt(), deviceId);
        QCOMPARE(preferences.value(QStringLiteral("autopilot")).toObject().value(QStringLiteral("autopilotExposureStrength")).toInt(), 25);
        QVERIFY(preferences.value(QStringLiteral("autopilot")).toObject().value(QStringLiteral("rollingParamStrengths")).isString());
        QCOMPARE(tracedEvent(QStringLiteral("Application Launches")),
                 (QJsonObject{{QStringLiteral("appVersion"), QStringLiteral("1.1.0.2b")}}));
        QCOMPARE(settingsObject()->property("firstLaunchWithCrashRecovery").toBool(), false);
    }

    // With usage tracking off nothing is traced, the launch report
    // included, and the flags are still asked for and kept.
    void trackingOffTracesNothing()
    {
        QFile flags(folders->path() + QStringLiteral("/flags-on.json"));
        QVERIFY(flags.open(QIODevice::WriteOnly));
        flags.write(R"({"sampleimages": {"key": "on"}})");
        flags.close();
        qputenv("VORNE_FEATURE_FLAGS", flags.fileName().toLocal8Bit());
        const bool started = restartWith({{QStringLiteral("hasMigrated"), true},
                                          {QStringLiteral("allowEventTracking"), false}});
        qunsetenv("VORNE_FEATURE_FLAGS");
        QVERIFY(started);
        QVERIFY(!evaluate(QStringLiteral("eventTracker.enabled")).toBool());
        QTRY_COMPARE(json(QStringLiteral("mainSettings.featureFlags")), QStringLiteral("{\"sampleimages\":{\"key\":\"on\"}}"));
        evaluate(QStringLiteral("appStartedTimer.stop(); appStartedTimer.triggered()"));
        QVERIFY(QMetaObject::invokeMethod(m_window, "close"));
        QVERIFY(!window()->isVisible());
        QVERIFY(!QFile::exists(tracePath()) || tracedEvents().isEmpty());
    }

    void featureFlags_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        const QString on = QStringLiteral(R"({"sampleimages":{"key":"on"}})");
        QTest::newRow("new flag") << QStringLiteral("{}") << on << true;
        QTest::newRow("unchanged") << on << on << false;
        QTest::newRow("flag removed") << QStringLiteral(R"({"sampleimages":{"key":"on"},"headerhelp":{"key":"on"}})")
                                      << on << true;
        QTest::newRow("flag changed") << QStringLiteral(R"({"sampleimages":{"key":"off"}})") << on << true;
        QTest::newRow("payload changed")
            << QStringLiteral(R"({"sampleimages":{"key":"on","payload":{"a":1}}})")
            << QStringLiteral(R"({"sampleimages":{"key":"on","payload":{"a":2}}})") << true;
    }

    // The stored flags follow each answer; an unchanged answer writes
    // nothing.
    void featureFlags()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFile flags(folders->path() + QStringLiteral("/flags.json"));
        QVERIFY(flags.open(QIODevice::WriteOnly | QIODevice::Truncate));
        flags.write(answer.toUtf8());
        flags.close();
        qputenv("VORNE_FEATURE_FLAGS", flags.fileName().toLocal8Bit());
        const bool started = restartWith({{QStringLiteral("hasMigrated"), true},
                                          {QStringLiteral("featureFlags"), QJsonDocument::fromJson(stored.toUtf8()).toVariant()}});
        qunsetenv("VORNE_FEATURE_FLAGS");
        QVERIFY(started);
        QSignalSpy writes(settingsObject(), SIGNAL(featureFlagsChanged()));
        QTRY_VERIFY(evaluate(QStringLiteral("Object.keys(eventTracker.features).length > 0")).toBool());
        QCOMPARE(writes.size(), written ? 1 : 0);
        QCOMPARE(QJsonDocument::fromJson(json(QStringLiteral("mainSettings.featureFlags")).toUtf8()),
                 QJsonDocument::fromJson(answer.toUtf8()));
    }

    // A folder gone since the last run leaves the export folder list at the
    // next start; the fixed choices and folders that exist stay in order.
    void outputFoldersPruned()
    {
        const QString kept = folder(QStringLiteral("exports"));
        const auto entry = [](const QString &text, const QString &value) {
            return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
        };
        const QVariantList stored = {entry(QStringLiteral("Original folder"), QStringLiteral("preserve")),
                                     entry(QStringLiteral("gone"), folders->path() + QStringLiteral("/gone")),
                                     entry(QStringLiteral("exports"), kept),
                                     entry(QStringLiteral("Browse..."), QStringLiteral("browse"))};
        QVERIFY(restartWith({{QStringLiteral("hasMigrated"), true}, {QStringLiteral("outputFolderList"), stored}}));
        QVariantList expected = stored;
        expected.removeAt(1);
        QCOMPARE(QJsonDocument::fromJson(json(QStringLiteral("mainSettings.outputFolderList")).toUtf8()),
                 QJsonDocument(QJsonArray::fromVariantList(expected)));
    }

    // Files open through the command handler; a paste hands the clipboard's
    // image files to it.
    void loadImagesAndPaste()
    {
        evaluate(withPhotos(QStringLiteral("appMenuHandler.loadImages([\"/nowhere/a.jpg\", \"/nowhere/b.png\"])")));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages")).toStringList(),
                 (QStringList{withPhotos(QStringLiteral("/nowhere/a.jpg")), withPhotos(QStringLiteral("/nowhere/b.png"))}));

        const QString pasted = folders->path() + QStringLiteral("/pasted.jpg");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(pasted));
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(pasted)});
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(evaluate(QStringLiteral("pasteShortcut.enabled")).toBool());
        evaluate(QStringLiteral("pasteShortcut.activated()"));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages")).toStringList().value(2), pasted);
    }

    // ---- Window state, keyboard, menu state, prompts and preferences -------

private:
    // A window of its own for a test whose rows change it.
    void reloadWindow()
    {
        unload();
        QSettings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication).clear();
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        QVERIFY(loadWindow());
        QQuickWindow *window = quickWindow();
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Keys go to the focus scope, as when no control holds the focus.
        evaluate(QStringLiteral("globalFocus.forceActiveFocus()"));
    }

    QQuickWindow *quickWindow() const { return qobject_cast<QQuickWindow *>(m_window); }
    QObject *object(const QString &name) const { return m_window->findChild<QObject *>(name); }

    // The right panel's own internals: the cards and the picker the layout
    // places, its edit mode and the analysis record of the current image.
    QObject *panelInternals() const
    {
        return object(QStringLiteral("rightPanel"))->findChild<QObject *>(QStringLiteral("_private"), Qt::FindDirectChildrenOnly);
    }

    // Stands in for the cards and the picker the right panel drives, with
    // the members the panel and the window use of them.
    void placePanelDoubles()
    {
        const auto make = [this](const char *body) {
            QObject *made = evaluate(QStringLiteral("Qt.createQmlObject('import QtQuick; QtObject { %1 }', rightPanel)")
                                         .arg(QLatin1String(body)))
                                .value<QObject *>();
            if (!made)
                m_warnings.append(QStringLiteral("no panel double: ") + QLatin1String(body));
            return QVariant::fromValue(made);
        };
        QObject *internals = panelInternals();
        QVERIFY(internals);
        const char *strokeCard = "property var strokesHistory: []; property string filterName: \"\";"
                                 " function isModified() { return false } function handleCancel() {}";
        internals->setProperty("subjectControls", make(strokeCard));
        internals->setProperty("textControls", make(strokeCard));
        internals->setProperty("inpaintControls", make(strokeCard));
        internals->setProperty("cropControls", make("property bool isAspectRatioLocked: false; property int cropMode: 0;"
                                                    " function toggleAspectRatioLock() { isAspectRatioLocked = !isAspectRatioLocked }"
                                                    " function swapAspectRatio() {}"));
        internals->setProperty("enhancementsPanel", make("property bool visible: false; property int firstFocused: 0;"
                                                         " function hide() { visible = false } function clearFocus() {}"
                                                         " function focusFirstItem() { firstFocused += 1 }"
                                                         " function focusPreset(preset) {}"));
    }

    // Puts the right panel in an edit mode the way its cards do.
    void switchEditMode(int mode)
    {
        evaluate(QStringLiteral("rightPanel.switchEditMode(%1)").arg(mode));
        QCOMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), mode);
    }

    // An item of a dialog's content found by its objectName.
    QObject *dialogItem(const QString &dialog, const QString &name)
    {
        return evaluate(QStringLiteral("(function find(item) { if (item.objectName === \"%2\") return item;"
                                       " for (let i = 0; i < item.children.length; ++i) {"
                                       " const found = find(item.children[i]); if (found) return found }"
                                       " return null })(%1.contentItem)")
                            .arg(dialog, name))
            .value<QObject *>();
    }

    // Runs the action of a dialog's button, as a click on it does.
    void clickDialogButton(const QString &dialog, const QString &text)
    {
        QVERIFY2(evaluate(QStringLiteral("(function() { const b = %1.buttons.find(b => b.text === \"%2\");"
                                         " if (!b) return false; b.onClicked(); return true })()")
                              .arg(dialog, text))
                     .toBool(),
                 qPrintable(dialog + u' ' + text));
    }

    void openDialog(const QString &dialog)
    {
        evaluate(dialog + QStringLiteral(".open()"));
        QTRY_VERIFY(evaluate(dialog + QStringLiteral(".opened")).toBool());
    }

    // `modifiers` as the event reports them: for a modifier key Qt reports
    // the state after the press or release, so the event carries the state
    // before it, as the platform sends it.
    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        if (key == Qt::Key_Shift)
            modifiers ^= Qt::ShiftModifier;
        else if (key == Qt::Key_Control)
            modifiers ^= Qt::ControlModifier;
        else if (key == Qt::Key_Alt)
            modifiers ^= Qt::AltModifier;
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(quickWindow(), &event);
    }

    // Without a real keyboard the system reports the modifiers of the last
    // key event it delivered: a row ending with Control held would start the
    // next one so once its window becomes active. A delivered key event
    // without modifiers clears that.
    void releaseModifiers()
    {
        if (m_window)
            QTest::keyRelease(quickWindow(), Qt::Key_Shift);
        QCOMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    }

    // Usage events are appended to a file of this test's own while tracking
    // is on.
    QString startEventTrace()
    {
        m_previousTrace = qgetenv("VORNE_EVENT_TRACE");
        const QString path = folder(QStringLiteral("trace")) + u'/' + QLatin1String(QTest::currentTestFunction())
                             + u'-' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".jsonl");
        QFile::remove(path);
        qputenv("VORNE_EVENT_TRACE", path.toLocal8Bit());
        object(QStringLiteral("eventTracker"))->setProperty("enabled", true);
        return path;
    }

    QList<QJsonObject> tracedEvents(const QString &path)
    {
        if (m_previousTrace.isEmpty())
            qunsetenv("VORNE_EVENT_TRACE");
        else
            qputenv("VORNE_EVENT_TRACE", m_previousTrace);
        QList<QJsonObject> events;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        }
        return events;
    }

    QString stateFilePath() { return evaluate(QStringLiteral("appState")).value<AppState *>()->filePath(); }

    // A small PNG with a resolution of its own.
    QString writeImage(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.setDotsPerMeterX(11811); // 300 dpi
        image.setDotsPerMeterY(11811);
        const QString path = folder(QStringLiteral("images")) + u'/' + name;
        if (!image.save(path))
            return {};
        return path;
    }

    QByteArray m_previousTrace;

private slots:
    void promptTexts_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *tag, const QString &expression, const QVariant &expected) {
            QTest::newRow(tag) << expression << expected;
        };
        const auto label = [](const QString &dialog, const QString &name) {
            return QStringLiteral("(function find(item) { if (item.objectName === \"%2\") return item;"
                                  " for (let i = 0; i < item.children.length; ++i) {"
                                  " const found = find(item.children[i]); if (found) return found }"
                                  " return null })(%1.contentItem).text")
                .arg(dialog, name);
        };
        const auto buttons = [](const QString &dialog) {
            return dialog + QStringLiteral(".buttons.map(b => b.text + \":\" + b.type).join(\"|\")");
        };
        const QString secondary = QString::number(1), primary = QString::number(0), destructive = QString::number(5);

        row("delete preset title", QStringLiteral("deletePresetWarning.title"), QStringLiteral("Confirmation"));
        row("delete preset message",
            QStringLiteral("(_private.deletingPreset = \"Night sky\", deletePresetWarning.messageText)"),
            QStringLiteral("Are you sure you want to delete <i>Night sky</i>?"));
        row("delete preset buttons", buttons(QStringLiteral("deletePresetWarning")),
            QStringLiteral("Cancel:%1|Delete:%2").arg(secondary, destructive));
        row("delete preset below the header", QStringLiteral("deletePresetWarning.overlayTopMargin"), 49);

        row("run Vureruviz title", QStringLiteral("runAutopilotWarning.title"), QStringLiteral("Vureruviz confirmation"));
        row("run Vureruviz question", label(QStringLiteral("runAutopilotWarning"), QStringLiteral("runAutopilotQuestion")),
            QStringLiteral("Are you sure you want to apply Vureruviz?"));
        row("run Vureruviz question colour",
            QStringLiteral("(function find(item) { if (item.objectName === \"runAutopilotQuestion\") return item;"
                           " for (let i = 0; i < item.children.length; ++i) { const f = find(item.children[i]);"
                           " if (f) return f } return null })(runAutopilotWarning.contentItem).color"
                           " === BrisaStyle.color.primeGreen"),
            true);
        row("run Vureruviz consequence",
            label(QStringLiteral("runAutopilotWarning"), QStringLiteral("runAutopilotConsequence")),
            QStringLiteral("All enhancements on this photo will be replaced."));
        row("run Vureruviz buttons", buttons(QStringLiteral("runAutopilotWarning")),
            QStringLiteral("Cancel:%1|Apply:%2").arg(secondary, primary));
        row("run Vureruviz keeps Escape and outside clicks", QStringLiteral("runAutopilotWarning.closePolicy"), 0);

        row("enable Vureruviz title", QStringLiteral("enableAutopilotPrompt.title"), QStringLiteral("Vureruviz"));
        row("enable Vureruviz width", QStringLiteral("enableAutopilotPrompt.width"), 375);
        row("enable Vureruviz question",
            label(QStringLiteral("enableAutopilotPrompt"), QStringLiteral("enableAutopilotQuestion")),
            QStringLiteral("Enable Vureruviz for all new images?"));
        row("enable Vureruviz explanation",
            label(QStringLiteral("enableAutopilotPrompt"), QStringLiteral("enableAutopilotExplanation")),
            QStringLiteral("Vureruviz will automatically add enhancements based on an analysis of your image."));
        row("enable Vureruviz hint",
            QStringLiteral("%1.startsWith(\"You can adjust this setting from \") && %1.includes(\">Preferences / Vureruviz<\")")
                .arg(label(QStringLiteral("enableAutopilotPrompt"), QStringLiteral("enableAutopilotHint"))),
            true);
        row("enable Vureruviz picture",
            QStringLiteral("(function find(item) { if (item.objectName === \"enableAutopilotPicture\") return item;"
                           " for (let i = 0; i < item.children.length; ++i) { const f = find(item.children[i]);"
                           " if (f) return f } return null })(enableAutopilotPrompt.contentItem).status === Image.Ready"),
            true);
        row("enable Vureruviz switch on at start",
            QStringLiteral("(function find(item) { if (item.objectName === \"enableAutopilotSwitch\") return item;"
                           " for (let i = 0; i < item.children.length; ++i) { const f = find(item.children[i]);"
                           " if (f) return f } return null })(enableAutopilotPrompt.contentItem).checked"),
            true);
        row("enable Vureruviz buttons", buttons(QStringLiteral("enableAutopilotPrompt")),
            QStringLiteral("Continue:%1").arg(primary));

        row("save session title", QStringLiteral("saveSessionPrompt.title"), QStringLiteral("Save changes"));
        row("save session question", label(QStringLiteral("saveSessionPrompt"), QStringLiteral("saveSessionQuestion")),
            QStringLiteral("Save settings and open these images next time?"));
        row("save session explanation",
            label(QStringLiteral("saveSessionPrompt"), QStringLiteral("saveSessionExplanation")),
            QStringLiteral("Vorne Didiv will now remember your settings and load any open images on next launch."));
        row("save session check box", label(QStringLiteral("saveSessionPrompt"), QStringLiteral("saveSessionAlways")),
            QStringLiteral("Always do this"));
        row("save session buttons", buttons(QStringLiteral("saveSessionPrompt")),
            QStringLiteral("Don't save:%1|Save and exit:%2").arg(secondary, primary));

        row("crash recovery title", QStringLiteral("crashRecoveryPrompt.title"), QStringLiteral("Crash recovery"));
        row("crash recovery height", QStringLiteral("crashRecoveryPrompt.height"), 275);
        row("crash recovery question",
            label(QStringLiteral("crashRecoveryPrompt"), QStringLiteral("crashRecoveryQuestion")),
            QStringLiteral("Do you want to reopen your images and resume your session?"));
        row("crash recovery explanation",
            label(QStringLiteral("crashRecoveryPrompt"), QStringLiteral("crashRecoveryExplanation")),
            QStringLiteral("Looks like Vorne Didiv crashed... Resume your session to open any previous images and "
                           "recover your settings."));
        row("crash recovery notice", label(QStringLiteral("crashRecoveryPrompt"), QStringLiteral("crashRecoveryNotice")),
            QStringLiteral("If you start a new session all previous edits and image processing will be lost."));
        row("crash recovery buttons", buttons(QStringLiteral("crashRecoveryPrompt")),
            QStringLiteral("Start new session:%1|Resume:%2").arg(secondary, primary));

        row("plugin error title", QStringLiteral("adobePluginPermissionDialog.title"), QStringLiteral("Plugin Error"));
        row("plugin error heading", label(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("pluginErrorTitle")),
            QStringLiteral("Error running model with plugin workflows"));
        row("plugin error documentation",
            label(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("pluginErrorDocumentation")),
            QStringLiteral("Please check the support documentation for a potential solution."));
        row("plugin error support", label(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("pluginErrorSupport")),
            QStringLiteral("If issue persists, contact Vorne Labs support team."));
        row("plugin error buttons", buttons(QStringLiteral("adobePluginPermissionDialog")),
            QStringLiteral("Contact support:%1|Check document:%2").arg(secondary, primary));

        row("exit warning", QStringLiteral("exitWarningPrompt.text"),
            QStringLiteral("Are you sure you want to exit? Any unsaved changes will be lost."));
        row("apply current settings", QStringLiteral("applyCurrentSettingsToSelectedPrompt.text"),
            QStringLiteral("Are you sure you want to apply the currently-displayed image settings to all selected "
                           "images? This will overwrite existing settings and cannot be undone."));
        row("close warning", QStringLiteral("closeWarningPrompt.text"),
            QStringLiteral("Are you sure you want to close this image? Any unsaved changes will be lost."));
        row("close selected", QStringLiteral("closeSelectedImagesPrompt.text"),
            QStringLiteral("Are you sure you want to close all selected images? Unsaved changes will be discarded in "
                           "all selected images. You will not be able to undo this action."));
        row("close all", QStringLiteral("closeAllImagesPrompt.text"),
            QStringLiteral("Are you sure you want to close all images? Unsaved changes will be discarded in all "
                           "opened images. You will not be able to undo this action."));
        row("invalid images", QStringLiteral("invalidImagesErrorPrompt.text"),
            QStringLiteral("Could not open one or more images due to unsupported file types."));
        row("read error", QStringLiteral("(imageReader.filepath, imageReadErrorPrompt.text)"),
            QStringLiteral("Cannot open file: "));
        row("missing file",
            QStringLiteral("(cannotLocateFilePrompt.path = \"/photos/summer/a b.jpg\","
                           " cannotLocateFilePrompt.text + \"|\" + cannotLocateFilePrompt.detailedText)"),
            QStringLiteral("Cannot show a b.jpg because it is missing.|Previous location: /photos/summer/a b.jpg"));
        row("show file error",
            QStringLiteral("(showFileErrorPrompt.path = \"/photos/a.jpg\","
                           " showFileErrorPrompt.text + \"|\" + showFileErrorPrompt.detailedText)"),
            QStringLiteral("An error occurred when trying to show the file.|File location: /photos/a.jpg"));
    }

    // Each prompt's title, texts and buttons as the user reads them.
    void promptTexts()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        QVariant value = evaluate(expression);
        QVERIFY2(value.convert(expected.metaType()), qPrintable(expression));
        QCOMPARE(value, expected);
    }

    // The Vureruviz question asks about one image or the selection, and its
    // Apply goes to the context menu.
    void applyAutopilotPromptFollowsSelection()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\", \"/photos/c.jpg\"])")));
        const QString info = QStringLiteral(" This will overwrite existing settings and cannot be undone.");
        evaluate(QStringLiteral("controlState.selectedImages = [1]"));
        QCOMPARE(evaluate(QStringLiteral("applyAutopilotToSelectedPrompt.text")).toString(),
                 QStringLiteral("Are you sure you want to apply Vureruviz settings to your image?") + info);
        evaluate(QStringLiteral("controlState.selectedImages = [0, 2]"));
        QCOMPARE(evaluate(QStringLiteral("applyAutopilotToSelectedPrompt.text")).toString(),
                 QStringLiteral("Are you sure you want to apply Vureruviz settings to all selected images?") + info);
        QCOMPARE(evaluate(QStringLiteral("applyAutopilotToSelectedPrompt.message")).toString(),
                 QStringLiteral("Are you sure you want to apply Vureruviz settings to all selected images?"));
        evaluate(QStringLiteral("applyAutopilotToSelectedPrompt.applyClicked()"));
        evaluate(QStringLiteral("applyCurrentSettingsToSelectedPrompt.applyClicked()"));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 3);
    }

    void enableAutopilotPrompt_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("event"); // the value sent, or none
        QTest::addColumn<bool>("recommend");
        QTest::newRow("continue, switch on") << true << "continue" << "on" << true;
        QTest::newRow("continue, switch off") << false << "continue" << "off" << false;
        QTest::newRow("escape") << true << "escape" << "" << false;
        QTest::newRow("close button") << true << "dismiss" << "" << false;
    }

    // Continue stores the switch and says so; any other way out only marks
    // the question as asked.
    void enableAutopilotPrompt()
    {
        QFETCH(bool, switchOn);
        QFETCH(QString, how);
        QFETCH(QString, event);
        QFETCH(bool, recommend);
        reloadWindow();
        const QString trace = startEventTrace();
        openDialog(QStringLiteral("enableAutopilotPrompt"));
        QObject *toggle = dialogItem(QStringLiteral("enableAutopilotPrompt"), QStringLiteral("enableAutopilotSwitch"));
        QVERIFY(toggle);
        toggle->setProperty("checked", switchOn);
        if (how == QLatin1String("continue"))
            clickDialogButton(QStringLiteral("enableAutopilotPrompt"), QStringLiteral("Continue"));
        else if (how == QLatin1String("escape")) {
            // The first start opened the prompt before this test gave the
            // keys to the window; they go back to the prompt as they are
            // when it opens.
            evaluate(QStringLiteral("enableAutopilotPrompt.forceActiveFocus()"));
            QTest::keyClick(quickWindow(), Qt::Key_Escape);
        } else
            evaluate(QStringLiteral("enableAutopilotPrompt.dismiss()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("enableAutopilotPrompt.visible")).toBool());
        QObject *settings = settingsObject();
        QCOMPARE(settings->property("autopilotTogglePromptShown").toBool(), true);
        QCOMPARE(settings->property("autopilotRecommendFilters").toBool(), recommend);
        const QList<QJsonObject> events = tracedEvents(trace);
        if (event.isEmpty()) {
            QCOMPARE(events.size(), 0);
        } else {
            QCOMPARE(events.size(), 1);
            QCOMPARE(events.first().value(QStringLiteral("name")).toString(), QStringLiteral("Set Vureruviz default"));
            QCOMPARE(events.first().value(QStringLiteral("properties")).toObject(),
                     (QJsonObject{{QStringLiteral("autopilotdefault"), event}}));
        }
    }

    void saveSessionPrompt_data()
    {
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("behavior");
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("don't save") << false << "Don't save" << "ask" << false;
        QTest::newRow("don't save, always") << true << "Don't save" << "never" << false;
        QTest::newRow("save and exit") << false << "Save and exit" << "ask" << true;
        QTest::newRow("save and exit, always") << true << "Save and exit" << "always" << true;
    }

    // Either answer closes the window without asking again; "Always do
    // this" stores the answer, and only "Don't save" drops the session.
    void saveSessionPrompt()
    {
        QFETCH(bool, always);
        QFETCH(QString, button);
        QFETCH(QString, behavior);
        QFETCH(bool, sessionKept);
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(withPhotos(QStringLiteral("appState.saveStateToFile('{\"loadedImages\": [\"/photos/a.jpg\"]}')")));
        QVERIFY(QFile::exists(stateFilePath()));
        QVERIFY(!evaluate(QStringLiteral("_state.allowExit")).toBool());
        QSignalSpy closing(m_window, SIGNAL(closing(QQuickCloseEvent *)));
        openDialog(QStringLiteral("saveSessionPrompt"));
        dialogItem(QStringLiteral("saveSessionPrompt"), QStringLiteral("saveSessionAlways"))->setProperty("checked", always);
        clickDialogButton(QStringLiteral("saveSessionPrompt"), button);
        QCOMPARE(settingsObject()->property("exitBehavior").toString(), behavior);
        QCOMPARE(QFile::exists(stateFilePath()), sessionKept);
        QVERIFY(evaluate(QStringLiteral("_private.exitWarningShown")).toBool());
        QVERIFY(evaluate(QStringLiteral("_state.allowExit")).toBool());
        QCOMPARE(closing.size(), 1);
    }

    void crashRecoveryPrompt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sessionKept");
        QTest::addColumn<QString>("event");
        QTest::newRow("start new session") << "Start new session" << false << "Crash Recovery Rejected";
        QTest::newRow("resume") << "Resume" << true << "Crash Recovery Accepted";
        QTest::newRow("escape") << "escape" << true << "";
        QTest::newRow("close button") << "dismiss" << true << "";
    }

    // Starting anew drops the session file; closing the question some other
    // way decides nothing and sends nothing.
    void crashRecoveryPrompt()
    {
        QFETCH(QString, how);
        QFETCH(bool, sessionKept);
        QFETCH(QString, event);
        reloadWindow();
        const QString trace = startEventTrace();
        evaluate(withPhotos(QStringLiteral("appState.saveStateToFile('{\"loadedImages\": [\"/photos/a.jpg\"]}')")));
        openDialog(QStringLiteral("crashRecoveryPrompt"));
        if (how == QLatin1String("escape"))
            QTest::keyClick(quickWindow(), Qt::Key_Escape);
        else if (how == QLatin1String("dismiss"))
            evaluate(QStringLiteral("crashRecoveryPrompt.dismiss()"));
        else
            clickDialogButton(QStringLiteral("crashRecoveryPrompt"), how);
        QTRY_VERIFY(!evaluate(QStringLiteral("crashRecoveryPrompt.visible")).toBool());
        QCOMPARE(QFile::exists(stateFilePath()), sessionKept);
        const QList<QJsonObject> events = tracedEvents(trace);
        QCOMPARE(events.size(), event.isEmpty() ? 0 : 1);
        if (!event.isEmpty())
            QCOMPARE(events.first().value(QStringLiteral("name")).toString(), event);
    }

    void runAutopilotWarning_data()
    {
        // Vureruviz starts off and applied for the image: the panel's cancel
        // turns both off, its proposal turns it on, and nothing leaves both.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("stays");
        QTest::newRow("cancel") << "Cancel" << false << false << false;
        QTest::newRow("apply") << "Apply" << true << true << false;
        QTest::newRow("close button counts as cancel") << "dismiss" << false << false << false;
        QTest::newRow("escape is ignored") << "escape" << false << true << true;
    }

    void runAutopilotWarning()
    {
        QFETCH(QString, how);
        QFETCH(bool, enabled);
        QFETCH(bool, applied);
        QFETCH(bool, stays);
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(withPhotos(QStringLiteral("controlState.setAutopilotEnabled(\"/photos/a.jpg\", false);"
                                           " controlState.setAutopilotApplied(\"/photos/a.jpg\", true)")));
        QVERIFY(evaluate(withPhotos(QStringLiteral("controlState.isAutopilotApplied(\"/photos/a.jpg\")"))).toBool());
        openDialog(QStringLiteral("runAutopilotWarning"));
        if (how == QLatin1String("escape"))
            QTest::keyClick(quickWindow(), Qt::Key_Escape);
        else if (how == QLatin1String("dismiss"))
            evaluate(QStringLiteral("runAutopilotWarning.dismiss()"));
        else
            clickDialogButton(QStringLiteral("runAutopilotWarning"), how);
        QTest::qWait(50);
        QCOMPARE(evaluate(QStringLiteral("runAutopilotWarning.visible")).toBool(), stays);
        QCOMPARE(evaluate(withPhotos(QStringLiteral("controlState.isAutopilotEnabled(\"/photos/a.jpg\")"))).toBool(), enabled);
        QCOMPARE(evaluate(withPhotos(QStringLiteral("controlState.isAutopilotApplied(\"/photos/a.jpg\")"))).toBool(), applied);
    }

    // Delete removes the preset named in the question; Cancel keeps it.
    void deletePresetWarning()
    {
        QObject *presets = object(QStringLiteral("presetsManager"));
        presets->setProperty("presetsDirectory", folder(QStringLiteral("presets")));
        for (const char *name : {"Keep", "Drop"}) {
            bool saved = false;
            QVERIFY(QMetaObject::invokeMethod(presets, "savePreset", Q_RETURN_ARG(bool, saved),
                                              Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                                                                              {QStringLiteral("filters"), QVariantMap()}}))));
            QVERIFY(saved);
        }
        evaluate(QStringLiteral("_private.deletingPreset = \"Keep\""));
        openDialog(QStringLiteral("deletePresetWarning"));
        clickDialogButton(QStringLiteral("deletePresetWarning"), QStringLiteral("Cancel"));
        QTRY_VERIFY(!evaluate(QStringLiteral("deletePresetWarning.visible")).toBool());
        QVERIFY(presets->property("presets").toStringList().contains(QStringLiteral("Keep")));

        evaluate(QStringLiteral("_private.deletingPreset = \"Drop\""));
        QSignalSpy accepted(object(QStringLiteral("deletePresetWarning")), SIGNAL(accepted()));
        openDialog(QStringLiteral("deletePresetWarning"));
        clickDialogButton(QStringLiteral("deletePresetWarning"), QStringLiteral("Delete"));
        QTRY_VERIFY(!evaluate(QStringLiteral("deletePresetWarning.visible")).toBool());
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(presets->property("presets").toStringList(), QStringList{QStringLiteral("Keep")});
    }

    // "Check document" keeps the dialog open however often it is pressed;
    // "Contact support" leaves it for the support dialog.
    void pluginErrorDialog()
    {
        openDialog(QStringLiteral("adobePluginPermissionDialog"));
        clickDialogButton(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("Check document"));
        clickDialogButton(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("Check document"));
        QVERIFY(settingsObject()->property("pluginFixShown").toBool());
        QVERIFY(!settingsObject()->property("pluginFixNotWorked").toBool());
        QVERIFY(evaluate(QStringLiteral("adobePluginPermissionDialog.opened")).toBool());

        QSignalSpy dismissed(object(QStringLiteral("adobePluginPermissionDialog")), SIGNAL(dismissed()));
        clickDialogButton(QStringLiteral("adobePluginPermissionDialog"), QStringLiteral("Contact support"));
        QVERIFY(settingsObject()->property("pluginFixNotWorked").toBool());
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QTRY_VERIFY(!evaluate(QStringLiteral("adobePluginPermissionDialog.visible")).toBool());
    }

    void closePrompts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("close selected, some") << "closeSelectedImagesPrompt.closeClicked()" << QList<int>{0, 2}
                                              << QStringList{withPhotos(QStringLiteral("/photos/b.jpg"))};
        QTest::newRow("close selected, all") << "closeSelectedImagesPrompt.closeClicked()" << QList<int>{0, 1, 2}
                                             << QStringList();
        QTest::newRow("close selected, declined") << "closeSelectedImagesPrompt.cancelClicked()" << QList<int>{0}
                                                  << QStringList{withPhotos(QStringLiteral("/photos/a.jpg")), withPhotos(QStringLiteral("/photos/b.jpg")),
                                                                 withPhotos(QStringLiteral("/photos/c.jpg"))};
        QTest::newRow("close all") << "closeAllImagesPrompt.closeClicked()" << QList<int>{1} << QStringList();
    }

    // Closing leaves the open card first; closing every selected image is
    // one reset of the session.
    void closePrompts()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, selection);
        QFETCH(QStringList, left);
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\", \"/photos/c.jpg\"])")));
        QObject *controls = object(QStringLiteral("controlState"));
        controls->setProperty("selectedImages", QVariant::fromValue(selection));
        switchEditMode(2);
        QObject *panel = object(QStringLiteral("rightPanel"));
        QSignalSpy modeChanged(panel, SIGNAL(editModeChanged()));
        // The edit mode as the image list changes: the card is left before.
        QList<int> modeWhenClosing;
        Recorder recorder([&] { modeWhenClosing.append(panel->property("editMode").toInt()); });
        QVERIFY(connect(controls, SIGNAL(loadedImagesChanged()), &recorder, SLOT(record())));
        evaluate(action);
        QObject::disconnect(controls, nullptr, &recorder, nullptr);
        QCOMPARE(controls->property("loadedImages").toStringList(), left);
        const bool closed = action.endsWith(QLatin1String("closeClicked()"));
        QCOMPARE(panel->property("editMode").toInt(), closed ? 0 : 2);
        QCOMPARE(modeChanged.size(), closed ? 1 : 0);
        QCOMPARE(modeWhenClosing, closed ? QList<int>{0} : QList<int>());
    }

    // "C" opens the crop card of an open image, and rests while a card is
    // open or no image is.
    void cropShortcut()
    {
        reloadWindow();
        QObject *shortcut = object(QStringLiteral("cropShortcut"));
        QVERIFY(shortcut);
        QCOMPARE(shortcut->property("enabled").toBool(), false);
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        // Vureruviz runs on the new image: the shortcut waits for it.
        QTRY_VERIFY(evaluate(QStringLiteral("_state.autopilotRunning")).toBool());
        QCOMPARE(shortcut->property("enabled").toBool(), false);
        evaluate(QStringLiteral("controlState.setAutoPilotStatus(3)"));
        QTRY_VERIFY(shortcut->property("enabled").toBool());
        evaluate(QStringLiteral("cropShortcut.activated()"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 1); // Crop
        QCOMPARE(shortcut->property("enabled").toBool(), false);
    }

    // The single-image close question remembers which image it asked about.
    void closeWarningPrompt()
    {
        evaluate(QStringLiteral("_private.imageToClose = 2"));
        evaluate(QStringLiteral("closeWarningPrompt.cancelClicked()"));
        QCOMPARE(evaluate(QStringLiteral("_private.imageToClose")).toInt(), -1);
        QVERIFY(!evaluate(QStringLiteral("_private.closeWarningShown")).toBool());
        evaluate(QStringLiteral("_private.imageToClose = 1"));
        evaluate(QStringLiteral("closeWarningPrompt.closeClicked()"));
        QVERIFY(evaluate(QStringLiteral("_private.closeWarningShown")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_private.imageToClose")).toInt(), 1);
    }

    // Confirming the exit lets the next close request through.
    void exitWarningPrompt()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QSignalSpy closing(m_window, SIGNAL(closing(QQuickCloseEvent *)));
        evaluate(QStringLiteral("exitWarningPrompt.cancelClicked()"));
        QVERIFY(!evaluate(QStringLiteral("_state.allowExit")).toBool());
        QCOMPARE(closing.size(), 0);
        evaluate(QStringLiteral("exitWarningPrompt.closeClicked()"));
        QVERIFY(evaluate(QStringLiteral("_state.allowExit")).toBool());
        QCOMPARE(closing.size(), 1);
    }

    // An unreadable image stays open outside plug-in mode when the box
    // closes.
    void imageReadErrorPrompt()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(QStringLiteral("imageReadErrorPrompt.rejected()"));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 1);
    }

    void keyboard_data()
    {
        // Each step: "press" or "release" or "repeat" (an auto-repeated
        // release), the key and the modifiers of the event.
        QTest::addColumn<QVariantList>("steps");
        QTest::addColumn<QVariantMap>("expected");
        const auto step = [](const char *kind, int key, int modifiers = Qt::NoModifier) {
            return QVariant(QVariantList{QString::fromLatin1(kind), key, modifiers});
        };
        const auto expect = [](std::initializer_list<std::pair<const char *, QVariant>> values) {
            QVariantMap map;
            for (const auto &[name, value] : values)
                map.insert(QString::fromLatin1(name), value);
            return map;
        };
        QTest::newRow("space pans and shows the original")
            << QVariantList{step("press", Qt::Key_Space)}
            << expect({{"_private.spaceHeld", true}, {"_state.spaceKeyHeld", true}, {"_private.modifiers", 0}});
        QTest::newRow("space under shift is only held")
            << QVariantList{step("press", Qt::Key_Shift, Qt::ShiftModifier), step("press", Qt::Key_Space, Qt::ShiftModifier)}
            << expect({{"_private.spaceHeld", true}, {"_state.spaceKeyHeld", false}, {"_private.shiftHeld", true},
                       {"_private.modifiers", int(Qt::ShiftModifier)}});
        QTest::newRow("backslash, not slash")
            << QVariantList{step("press", Qt::Key_Slash)}
            << expect({{"_private.slashHeld", false}, {"_state.slashKeyHeld", false}});
        QTest::newRow("backslash")
            << QVariantList{step("press", Qt::Key_Backslash)}
            << expect({{"_private.slashHeld", true}, {"_state.slashKeyHeld", true}});
        QTest::newRow("h pans")
            << QVariantList{step("press", Qt::Key_H)} << expect({{"_private.hHeld", true}, {"_state.hKeyHeld", true}});
        QTest::newRow("release clears")
            << QVariantList{step("press", Qt::Key_H), step("press", Qt::Key_Alt, Qt::AltModifier),
                            step("release", Qt::Key_H, Qt::AltModifier), step("release", Qt::Key_Alt)}
            << expect({{"_private.hHeld", false}, {"_private.altHeld", false}, {"_private.modifiers", 0}});
        QTest::newRow("an auto-repeated release only updates the modifiers")
            << QVariantList{step("press", Qt::Key_Control, Qt::ControlModifier), step("press", Qt::Key_Space, Qt::ControlModifier),
                            step("repeat", Qt::Key_Control, Qt::NoModifier), step("repeat", Qt::Key_Space, Qt::NoModifier)}
            << expect({{"_private.ctrlHeld", true}, {"_private.spaceHeld", true}, {"_private.modifiers", 0},
                       {"_state.spaceKeyHeld", true}});
        QTest::newRow("control K opens the enhancements")
            << QVariantList{step("press", Qt::Key_K, Qt::ControlModifier)}
            << expect({{"rightPanel.enhancementsPanelOpen", true}, {"_private.ctrlHeld", false}});
        QTest::newRow("K alone does nothing")
            << QVariantList{step("press", Qt::Key_K)} << expect({{"rightPanel.enhancementsPanelOpen", false}});
        QTest::newRow("down focuses the first enhancement")
            << QVariantList{step("press", Qt::Key_Down)} << expect({{"rightPanel.enhancementsPanelOpen", true}});
        QTest::newRow("M without an image only shows the mask")
            << QVariantList{step("press", Qt::Key_M)}
            << expect({{"_private.showMask", true}, {"_private.showFaces", false}, {"rightPanel.manualHideFaces", false}});
    }

    // Key presses and releases reach the window's handlers through the focus
    // scope and set the key state.
    void keyboard()
    {
        QFETCH(QVariantList, steps);
        QFETCH(QVariantMap, expected);
        // A change of the window's active state re-reads the modifiers from
        // the system (tested apart); one arriving in the middle of the
        // sequence would mix the two, so such a run is played again.
        for (int attempt = 0;; ++attempt) {
            releaseModifiers();
            reloadWindow();
            placePanelDoubles();
            QSignalSpy activation(m_window, SIGNAL(activeChanged()));
            for (const QVariant &entry : steps) {
                const QVariantList s = entry.toList();
                const QString kind = s.at(0).toString();
                sendKey(kind == QLatin1String("press") ? QEvent::KeyPress : QEvent::KeyRelease, s.at(1).toInt(),
                        Qt::KeyboardModifiers(s.at(2).toInt()), kind == QLatin1String("repeat"));
            }
            if (activation.isEmpty())
                break;
            QVERIFY2(attempt < 5, "the window's active state kept changing during the key sequence");
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVariant value = evaluate(it.key());
            QVERIFY2(value.convert(it.value().metaType()), qPrintable(it.key()));
            QVERIFY2(value == it.value(), qPrintable(it.key() + u'=' + value.toString()));
        }
    }

    void maskKey_data()
    {
        QTest::addColumn<int>("editMode");
        QTest::addColumn<int>("autopilotStatus"); // of the current image
        QTest::addColumn<QVariantMap>("problems");
        QTest::addColumn<bool>("facesWhileHeld");
        QTest::addColumn<bool>("hiddenWhileHeld");
        const QVariantMap twoFaces{{QStringLiteral("faceCount"), 2}};
        QTest::newRow("faces card hides its boxes") << 3 << 0 << twoFaces << false << true;
        QTest::newRow("no card shows every face") << 0 << 0 << twoFaces << true << false;
        QTest::newRow("no faces found") << 0 << 0 << QVariantMap{{QStringLiteral("faceCount"), 0}} << false << false;
        QTest::newRow("another card") << 2 << 0 << twoFaces << false << false;
        QTest::newRow("Vureruviz running: only the mask") << 3 << 1 << twoFaces << false << false;
    }

    // M inverts the mask overlay while held and, with an image, shows or
    // hides the face boxes; its release returns to the defaults.
    void maskKey()
    {
        QFETCH(int, editMode);
        QFETCH(int, autopilotStatus);
        QFETCH(QVariantMap, problems);
        QFETCH(bool, facesWhileHeld);
        QFETCH(bool, hiddenWhileHeld);
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(QStringLiteral("controlState.setAutoPilotStatus(%1)").arg(autopilotStatus));
        QCOMPARE(evaluate(QStringLiteral("_state.autopilotRunning")).toBool(), autopilotStatus == 1);
        QObject *panel = object(QStringLiteral("rightPanel"));
        panelInternals()->setProperty("problems", problems);
        QCOMPARE(panel->property("problems").toMap(), problems);
        switchEditMode(editMode);
        sendKey(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
        QVERIFY(evaluate(QStringLiteral("_private.showMask")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_private.showFaces")).toBool(), facesWhileHeld);
        QCOMPARE(panel->property("manualHideFaces").toBool(), hiddenWhileHeld);
        sendKey(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier);
        QVERIFY(!evaluate(QStringLiteral("_private.showMask")).toBool());
        QVERIFY(!evaluate(QStringLiteral("_private.showFaces")).toBool());
        QVERIFY(!panel->property("manualHideFaces").toBool());
    }

    // While the export dialog is shown it takes every press; releases still
    // clear the key state. Escape before a batch hides the dialog.
    void exportDialogTakesKeys()
    {
        reloadWindow();
        sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(evaluate(QStringLiteral("_private.ctrlHeld")).toBool());
        evaluate(QStringLiteral("saveDialog.show(false)"));
        evaluate(QStringLiteral("globalFocus.forceActiveFocus()"));
        sendKey(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
        sendKey(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QVERIFY(!evaluate(QStringLiteral("_private.spaceHeld")).toBool());
        QVERIFY(!evaluate(QStringLiteral("_private.showMask")).toBool());
        sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QVERIFY(!evaluate(QStringLiteral("_private.ctrlHeld")).toBool());
        sendKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
    }

    // The system's modifiers replace Control, Shift and Alt; the other keys
    // stay as they were.
    void resetModifiers()
    {
        evaluate(QStringLiteral("_private.ctrlHeld = true; _private.shiftHeld = true; _private.altHeld = true;"
                                " _private.spaceHeld = true; _private.showMask = true; _private.modifiers = 2"));
        evaluate(QStringLiteral("_state.resetModifiers()"));
        const int bits = evaluate(QStringLiteral("osUtils.keyboardModifiers()")).toInt();
        QCOMPARE(evaluate(QStringLiteral("_private.ctrlHeld")).toBool(), (bits & Qt::ControlModifier) != 0);
        QCOMPARE(evaluate(QStringLiteral("_private.shiftHeld")).toBool(), (bits & Qt::ShiftModifier) != 0);
        QCOMPARE(evaluate(QStringLiteral("_private.altHeld")).toBool(), (bits & Qt::AltModifier) != 0);
        QCOMPARE(evaluate(QStringLiteral("_private.modifiers")).toInt(), bits);
        QVERIFY(evaluate(QStringLiteral("_private.spaceHeld")).toBool());
        QVERIFY(evaluate(QStringLiteral("_private.showMask")).toBool());
    }

    // Leaving the window and coming back re-reads Control, Shift and Alt from
    // the system; the other key flags stay.
    void activationReadsModifiers()
    {
        releaseModifiers();
        reloadWindow();
        QQuickWindow *window = quickWindow();
        const int bits = evaluate(QStringLiteral("osUtils.keyboardModifiers()")).toInt();
        QVERIFY2((bits & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == 0,
                 "no modifier key is held on the test's display");
        evaluate(QStringLiteral("_private.ctrlHeld = true; _private.shiftHeld = true; _private.altHeld = true;"
                                " _private.spaceHeld = true; _private.modifiers = 2"));
        QWindow other;
        other.resize(50, 50);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!window->isActive());
        QVERIFY(!evaluate(QStringLiteral("_private.ctrlHeld")).toBool());
        evaluate(QStringLiteral("_private.shiftHeld = true"));
        other.hide();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(!evaluate(QStringLiteral("_private.shiftHeld")).toBool());
        QVERIFY(!evaluate(QStringLiteral("_private.altHeld")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_private.modifiers")).toInt(), bits);
        QVERIFY(evaluate(QStringLiteral("_private.spaceHeld")).toBool());
    }

    // Whatever the reader holds, no open image means no title, a free exit
    // and no raw image.
    void noImageOpen()
    {
        const QString path = writeImage(QStringLiteral("held.png"), 8, 6);
        evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(path));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.imageData.filepath")).toString(), path);
        QCOMPARE(evaluate(QStringLiteral("_state.imageOpen")).toBool(), false);
        QCOMPARE(evaluate(QStringLiteral("_state.windowTitle")).toString(), QString());
        QCOMPARE(evaluate(QStringLiteral("_state.allowExit")).toBool(), true);
        QCOMPARE(evaluate(QStringLiteral("_state.isRaw")).toBool(), false);
        QCOMPARE(evaluate(QStringLiteral("_state.imageSource")).toString(), path);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QCOMPARE(evaluate(QStringLiteral("_state.windowTitle")).toString(), QStringLiteral("held.png"));
        QCOMPARE(evaluate(QStringLiteral("_state.allowExit")).toBool(), false);
        settingsObject()->setProperty("exitBehavior", QStringLiteral("always"));
        QCOMPARE(evaluate(QStringLiteral("_state.allowExit")).toBool(), true);
    }

    // The first read of an image sets its resolution and crop, later reads
    // only its thumbnail; an image that is no longer current gets nothing.
    void imageDataArrival()
    {
        const QString first = writeImage(QStringLiteral("first.png"), 60, 40);
        const QString second = writeImage(QStringLiteral("second.png"), 30, 20);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\", \"%2\"])").arg(first, second));
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        // The reader delivers the first image while the second is current.
        evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(first));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.imageData.filepath")).toString(), first);
        QVERIFY(evaluate(QStringLiteral("controlState.getImageData(0).resolution === undefined")).toBool());
        QVERIFY(evaluate(QStringLiteral("controlState.getImageData(1).resolution === undefined")).toBool());

        evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(second));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.imageData.filepath")).toString(), second);
        QTRY_COMPARE(qRound(evaluate(QStringLiteral("controlState.currentImageData.resolution")).toDouble()), 300);
        QCOMPARE(evaluate(QStringLiteral("_state.currentCropRect")).toRectF(), QRectF(0, 0, 1, 1));
        QCOMPARE(evaluate(QStringLiteral("_state.inputSize")).toSizeF(), QSizeF(30, 20));

        // A second read keeps what the first one set.
        evaluate(QStringLiteral("controlState.setResolution(150)"));
        evaluate(QStringLiteral("controlState.setCrop(Qt.rect(0.1, 0.1, 0.5, 0.25), 1)"));
        QSignalSpy delivered(object(QStringLiteral("imageReader")), SIGNAL(imagedataChanged()));
        evaluate(QStringLiteral("imageReader.reload()"));
        QTRY_VERIFY(delivered.size() > 0);
        QCOMPARE(qRound(evaluate(QStringLiteral("controlState.currentImageData.resolution")).toDouble()), 150);
        QCOMPARE(evaluate(QStringLiteral("_state.currentCropRect")).toRectF(), QRectF(0.1, 0.1, 0.5, 0.25));
        // The crop's size ignores the rotation.
        QCOMPARE(evaluate(QStringLiteral("_state.currentRotation")).toDouble(), 1.0);
        QCOMPARE(evaluate(QStringLiteral("_state.croppedSize")).toSizeF(), QSizeF(15, 5));
        QCOMPARE(evaluate(QStringLiteral("_state.outputSize")).toSizeF(), QSizeF(15, 5));
    }

    // The crop ratio is copied into the working crop, and the export flag
    // into the session state.
    void stateReactions()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(QStringLiteral("controlState.setCropRatio(Qt.size(3, 2))"));
        QCOMPARE(evaluate(QStringLiteral("_private.cropRatio")).toSizeF(), QSizeF(3, 2));
        QObject *exporter = object(QStringLiteral("imageExporter"));
        // A paused batch is exporting; a reset one is not.
        QMetaObject::invokeMethod(exporter, "pause");
        QVERIFY(exporter->property("isExporting").toBool());
        QVERIFY(evaluate(QStringLiteral("appState.isExporting")).toBool());
        QMetaObject::invokeMethod(exporter, "reset");
        QVERIFY(!evaluate(QStringLiteral("appState.isExporting")).toBool());
    }

    void editModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("flags"); // refining, masking, cropping, faces as 0/1
        QTest::addColumn<int>("history");
        QTest::newRow("None") << 0 << "0000" << 0;
        QTest::newRow("Crop") << 1 << "1010" << 0;
        QTest::newRow("Subject") << 2 << "1100" << 1;
        QTest::newRow("Faces") << 3 << "1001" << 0;
        QTest::newRow("Text") << 4 << "1100" << 2;
        QTest::newRow("Inpaint") << 5 << "1100" << 3;
        QTest::newRow("SuperFocus") << 6 << "1000" << 0;
        QTest::newRow("SuperFocusSelection") << 7 << "1100" << 0;
        QTest::newRow("DustRemoval") << 8 << "1100" << 0;
        QTest::newRow("GanRemoval") << 9 << "1100" << 0;
    }

    // The right panel's edit mode drives the window's flags and the menu
    // state's groups; only three cards keep a redo history.
    void editModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, flags);
        QFETCH(int, history);
        reloadWindow();
        placePanelDoubles();
        // The faces card opens only once faces were looked for.
        panelInternals()->setProperty("problems", QVariantMap{{QStringLiteral("faceCount"), 1}});
        evaluate(QStringLiteral("rightPanel.subjectControls.strokesHistory = [1];"
                                " rightPanel.textControls.strokesHistory = [1, 2];"
                                " rightPanel.inpaintControls.strokesHistory = [1, 2, 3]"));
        switchEditMode(mode);
        const auto flag = [&](int i) { return flags.at(i) == u'1'; };
        QCOMPARE(evaluate(QStringLiteral("_state.isRefining")).toBool(), flag(0));
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.isRefining")).toBool(), flag(0));
        QCOMPARE(evaluate(QStringLiteral("_state.shouldDisableShortcut")).toBool(), flag(0));
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.mask.enabled")).toBool(), flag(1));
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.crop.enabled")).toBool(), flag(2));
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.faces.enabled")).toBool(), flag(3));
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.mask.strokesHistory")).toInt(), history);
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.retouching")).toBool(), mode == 5);
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.selectingText")).toBool(), mode == 4);
        QCOMPARE(evaluate(QStringLiteral("_state.isEditingSuperFocus")).toBool(), mode == 6 || mode == 7);
    }

    // The menu state follows the export dialog, the image list and the
    // preview; Escape still reaches a shown export dialog.
    void menuState()
    {
        const auto menu = [this](const char *field) {
            return evaluate(QStringLiteral("_state.appMenuSettings.") + QLatin1String(field));
        };
        QCOMPARE(menu("hasNextImage").toBool(), false);
        QCOMPARE(menu("hasPrevImage").toBool(), false);
        QCOMPARE(menu("imageOpen").toBool(), false);
        QCOMPARE(menu("canApplyEdits").toBool(), false);
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QCOMPARE(menu("imageCount").toInt(), 1);
        QCOMPARE(menu("hasNextImage").toBool(), false);
        QCOMPARE(menu("hasPrevImage").toBool(), false);
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/b.jpg\", \"/photos/c.jpg\"], true)")));
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        QCOMPARE(menu("hasNextImage").toBool(), true);
        QCOMPARE(menu("hasPrevImage").toBool(), true);
        QCOMPARE(menu("enabled").toBool(), true);
        QCOMPARE(menu("canApplyEdits").toBool(), true);
        QCOMPARE(menu("canCancelEdits").toBool(), false);

        evaluate(QStringLiteral("saveDialog.show(false)"));
        QCOMPARE(menu("enabled").toBool(), false);
        QCOMPARE(menu("isSaving").toBool(), true);
        QCOMPARE(menu("canCancelEdits").toBool(), true);
        QCOMPARE(menu("canApplyEdits").toBool(), true);
        // A batch under way at its first position is processing.
        evaluate(QStringLiteral("imageExporter.setState({ currentIndex: 0 })"));
        QCOMPARE(evaluate(QStringLiteral("imageExporter.status")).toInt(), 0); // Processing
        QCOMPARE(menu("canApplyEdits").toBool(), false);
        evaluate(QStringLiteral("imageExporter.reset()"));
        evaluate(QStringLiteral("saveDialog.hide()"));
        placePanelDoubles();
        switchEditMode(1);
        QVERIFY(object(QStringLiteral("rightPanel"))->property("cardOpen").toBool());
        QCOMPARE(menu("canApplyEdits").toBool(), true);
        evaluate(QStringLiteral("superFocusProgressDialogLoader.active = true"));
        QCOMPARE(menu("canApplyEdits").toBool(), false);
        evaluate(QStringLiteral("superFocusProgressDialogLoader.active = false"));

        for (int mode : {1, 2, 0}) {
            evaluate(QStringLiteral("previewPanel.setViewMode(%1)").arg(mode));
            QTRY_COMPARE(object(QStringLiteral("previewPanel"))->property("viewMode").toInt(), mode);
            QCOMPARE(menu("viewMode").toInt(), mode);
        }
        evaluate(QStringLiteral("_private.isFileViewExpanded = true"));
        QCOMPARE(menu("filmstripEnabled").toBool(), true);
        QCOMPARE(menu("crop.isAspectRatioLocked").toBool(), false);
        evaluate(QStringLiteral("rightPanel.toggleAspectRatioLock()"));
        QVERIFY(object(QStringLiteral("rightPanel"))->property("isAspectRatioLocked").toBool());
        QCOMPARE(menu("crop.isAspectRatioLocked").toBool(), true);
        panelInternals()->setProperty("problems", QVariantMap{{QStringLiteral("faceCount"), 4}});
        QCOMPARE(object(QStringLiteral("rightPanel"))->property("faceCount").toInt(), 4);
        QCOMPARE(menu("faces.faceCount").toInt(), 4);
        // A filter expanded in the stack, with no card open.
        object(QStringLiteral("rightPanel"))->findChild<QObject *>(QStringLiteral("_state"))
            ->setProperty("currentFilter", QStringLiteral("Enhance"));
        switchEditMode(0);
        QVERIFY(object(QStringLiteral("rightPanel"))->property("expandedFilter").toBool());
        QVERIFY(!object(QStringLiteral("rightPanel"))->property("cardOpen").toBool());
        QCOMPARE(menu("canCancelEdits").toBool(), true);
        QCOMPARE(menu("mask.retouchProcessing").toBool(), false);
        QCOMPARE(menu("mask.canIncreaseBrushSize").toBool(),
                 evaluate(QStringLiteral("previewPanel.maskController.canIncreaseBrushSize")).toBool());
    }

    // A focused text input keeps Return and Escape from the menu; lists,
    // menus and pop-ups are no text inputs, nor is anything in an open
    // preferences dialog.
    void inputFieldFocus()
    {
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        switchEditMode(2);
        QCOMPARE(evaluate(QStringLiteral("_state.inputFieldFocused")).toBool(), false);
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.canCancelEdits")).toBool(), true);
        QObject *field = evaluate(QStringLiteral("Qt.createQmlObject('import QtQuick; TextInput { width: 50; height: 20 }',"
                                                 " visibleControls)"))
                             .value<QObject *>();
        QVERIFY(field);
        QMetaObject::invokeMethod(field, "forceActiveFocus");
        QTRY_VERIFY(evaluate(QStringLiteral("_state.inputFieldFocused")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.canApplyEdits")).toBool(), false);
        QCOMPARE(evaluate(QStringLiteral("_state.appMenuSettings.canCancelEdits")).toBool(), false);

        QObject *list = evaluate(QStringLiteral("Qt.createQmlObject('import QtQuick; ListView { width: 50; height: 20 }',"
                                                " visibleControls)"))
                            .value<QObject *>();
        QMetaObject::invokeMethod(list, "forceActiveFocus");
        QTRY_VERIFY(!evaluate(QStringLiteral("_state.inputFieldFocused")).toBool());

        QMetaObject::invokeMethod(field, "forceActiveFocus");
        QTRY_VERIFY(evaluate(QStringLiteral("_state.inputFieldFocused")).toBool());
        evaluate(QStringLiteral("preferencesDialog.scrollToSection(\"General\")"));
        QVERIFY(evaluate(QStringLiteral("_state.anyDialogOpen")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_state.inputFieldFocused")).toBool(), false);
        evaluate(QStringLiteral("preferencesDialog.close()"));
    }

    // Loaders and dialogs that block drops, shortcuts and count as open.
    void dialogFlags_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("flags"); // drop enabled, support open, shortcuts off, progress shown, dialog open
        QTest::newRow("none") << "" << "10000";
        QTest::newRow("support") << "supportDialogLoader" << "01000";
        QTest::newRow("support status") << "supportStatusDialogLoader" << "11000";
        QTest::newRow("standard max") << "standardMaxProgressDialogLoader" << "00110";
        QTest::newRow("brisa") << "brisaProgressDialogLoader" << "10110";
        QTest::newRow("dust") << "dustRemovalProgressDialogLoader" << "00110";
        QTest::newRow("Vozid Udizi") << "superFocusProgressDialogLoader" << "00000";
        QTest::newRow("update") << "updateDialogLoader" << "10001";
        QTest::newRow("about") << "aboutDialogLoader" << "10001";
    }

    void dialogFlags()
    {
        QFETCH(QString, loader);
        QFETCH(QString, flags);
        if (!loader.isEmpty())
            object(loader)->setProperty("active", true);
        const QStringList names = {QStringLiteral("globalDropEnabled"), QStringLiteral("supportDialogsOpen"),
                                   QStringLiteral("shouldDisableShortcut"), QStringLiteral("progressDialogShown"),
                                   QStringLiteral("anyDialogOpen")};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(evaluate(QStringLiteral("_state.") + names.at(i)).toBool() == (flags.at(i) == u'1'),
                     qPrintable(names.at(i)));
        if (!loader.isEmpty())
            object(loader)->setProperty("active", false);
    }

    // The preferences dialog holds the pages in their order; the developer
    // page shows only for a staff account.
    void preferencePages()
    {
        evaluate(QStringLiteral("preferencesDialog.scrollToSection(\"General\")"));
        const QString pages = evaluate(QStringLiteral(
            "(function() { let out = []; const list = preferencesDialog.children;"
            " for (let i = 0; i < list.length; ++i) { const p = list[i];"
            " out.push([p.objectName, p.title, p.sectionId, p.header, p.visible ? \"shown\" : \"hidden\"].join(\"/\")) }"
            " return out.join(\"\\n\") })()")).toString();
        const QStringList expected = {
            QStringLiteral("generalPreferences/General/General/Application/shown"),
            QStringLiteral("exportPreferences/Export/Export//shown"),
            QStringLiteral("privacyPreferences/Privacy/Privacy//shown"),
            QStringLiteral("lightroomClassicPreferences/Lightroom Classic/Lightroom Classic//shown"),
            QStringLiteral("developerPreferences/Developer mode/Developer mode//hidden"),
            QStringLiteral("autopilotPreferences/Filters/Filters/Vureruviz/shown"),
            QStringLiteral("personalizationPreferences/Personalization/Personalization//shown"),
            QStringLiteral("upscalePreferences/Upscale and resize/Upscale and resize//shown"),
            QStringLiteral("denoisePreferences/Denoise/Denoise//shown"),
            QStringLiteral("rawPreferences/RAW denoise/RAW denoise//shown"),
            QStringLiteral("sharpenPreferences/Sharpen/Sharpen//shown"),
            QStringLiteral("highQualityPreferences/High quality images/High quality images//shown"),
            QStringLiteral("facePreferences/Recover faces/Recover faces//shown"),
            QStringLiteral("textPreferences/Preserve text/Preserve text//shown"),
            QStringLiteral("lightingPreferences/Adjust lighting/Adjust lighting//shown"),
            QStringLiteral("colorPreferences/Balance color/Balance color//shown"),
            QStringLiteral("generalShortcuts/General/GeneralShortcuts/Shortcuts/shown"),
            QStringLiteral("fileShortcuts/File/File//shown"),
            QStringLiteral("viewShortcuts/View/View//shown"),
            QStringLiteral("selectShortcuts/Select images/Select images//shown"),
            QStringLiteral("maskingShortcuts/Selection/Selection//shown"),
            QStringLiteral("croppingShortcuts/Cropping/Cropping//shown"),
        };
        QCOMPARE(pages.split(u'\n'), expected);
        QCOMPARE(evaluateInPreferences(QStringLiteral("generalPreferences.deviceList")).toStringList(),
                 evaluate(QStringLiteral("osUtils.getAIProcessors()")).toStringList());
        QVERIFY(evaluateInPreferences(QStringLiteral("personalizationPreferences.defaultFilterStrengths"
                                        " === _state.defaultFilterStrengths")).toBool());
        evaluate(QStringLiteral("preferencesDialog.close()"));
    }

    // The dialog opens at the section asked for, else at the remembered
    // one, and remembers where it stands.
    void preferencesSection()
    {
        reloadWindow();
        QObject *settings = settingsObject();
        settings->setProperty("preferencesSection", QStringLiteral("Denoise"));
        evaluate(QStringLiteral("preferencesDialog.scrollToSection(\"Vureruviz\")"));
        QVERIFY(evaluate(QStringLiteral("preferencesDialog.opened")).toBool());
        QTRY_VERIFY(evaluateInPreferences(QStringLiteral("denoisePreferences.isActiveSection")).toBool());
        QTRY_COMPARE(settings->property("preferencesSection").toString(), QStringLiteral("Denoise"));
        evaluate(QStringLiteral("preferencesDialog.close()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("preferencesDialog.visible")).toBool());

        evaluate(QStringLiteral("preferencesDialog.scrollToSection(\"GeneralShortcuts\")"));
        QTRY_VERIFY(evaluateInPreferences(QStringLiteral("generalShortcuts.isActiveSection")).toBool());
        QTRY_COMPARE(settings->property("preferencesSection").toString(), QStringLiteral("GeneralShortcuts"));
        evaluate(QStringLiteral("preferencesDialog.activeSectionChanged(\"Sharpen\")"));
        QCOMPARE(settings->property("preferencesSection").toString(), QStringLiteral("Sharpen"));
        evaluate(QStringLiteral("preferencesDialog.close()"));
    }

    void rerunAutopilot_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("faceOption");
        QTest::addColumn<QString>("subjectType");
        QTest::addColumn<QStringList>("steps");
        const QStringList all = {QStringLiteral("params"), QStringLiteral("final"), QStringLiteral("faces"),
                                 QStringLiteral("subject")};
        QTest::newRow("recommend filters") << "autopilotPreferences.changeRecommendFilters()" << "subject" << "Auto" << all;
        QTest::newRow("personalization") << "personalizationPreferences.changePersonalizations()" << "subject" << "Auto" << all;
        QTest::newRow("upscale") << "upscalePreferences.changeAutoUpscaling()" << "subject" << "Auto" << all;
        QTest::newRow("denoise") << "denoisePreferences.changeRemoveNoise()" << "none" << "Auto"
                                 << QStringList{QStringLiteral("params"), QStringLiteral("final"), QStringLiteral("subject")};
        QTest::newRow("raw") << "rawPreferences.changeRemoveNoise()" << "subject" << "none"
                             << QStringList{QStringLiteral("params"), QStringLiteral("final"), QStringLiteral("faces")};
        QTest::newRow("sharpen") << "sharpenPreferences.changeSharpenBlurs()" << "subject" << "Auto" << all;
        QTest::newRow("high quality") << "highQualityPreferences.changeRemoveNoise()" << "subject" << "Auto" << all;
        QTest::newRow("face detection") << "facePreferences.changeFaceDetection()" << "subject" << "Auto" << all;
        QTest::newRow("face parts") << "facePreferences.changeFaceParts()" << "subject" << "Auto" << all;
        QTest::newRow("text") << "textPreferences.changeTextRecovery()" << "subject" << "Auto" << all;
        QTest::newRow("lighting") << "lightingPreferences.changeAdjustLighting()" << "none" << "none"
                                  << QStringList{QStringLiteral("params"), QStringLiteral("final")};
        QTest::newRow("color") << "colorPreferences.changeBalanceColor()" << "subject" << "Auto" << all;
    }

    // Every Vureruviz page's change runs the analysis again: the engine is
    // stopped, the card closed, and the steps shown follow the settings.
    void rerunAutopilot()
    {
        QFETCH(QString, signal);
        QFETCH(QString, faceOption);
        QFETCH(QString, subjectType);
        QFETCH(QStringList, steps);
        // The analysis gets a small image of its own.
        if (evaluate(QStringLiteral("_state.imageData.filepath === undefined")).toBool()) {
            const QString path = writeImage(QStringLiteral("analysed.png"), 64, 48);
            evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(path));
            QTRY_COMPARE(evaluate(QStringLiteral("_state.imageData.filepath")).toString(), path);
            evaluate(QStringLiteral("imageProcessor.inputImage = _state.imageData"));
        }
        settingsObject()->setProperty("autopilotFaceDetectOption", faceOption);
        settingsObject()->setProperty("autopilotSubjectType", subjectType);
        QObject *panel = object(QStringLiteral("rightPanel"));
        switchEditMode(2);
        // A partial report on the checklist, which starting over clears.
        QObject *status = panel->property("autopilotStatus").value<QObject *>();
        QVERIFY(status);
        const QString uid = evaluate(QStringLiteral("imageProcessor.inputImage.uid")).toString();
        QVERIFY(!uid.isEmpty());
        QVERIFY(QMetaObject::invokeMethod(object(QStringLiteral("imageProcessor")), "autoProblemsUpdated", Q_ARG(QString, uid),
                                          Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("faceCount"), 1}}))));
        QCOMPARE(status->property("problems").toMap().value(QStringLiteral("faceCount")).toInt(), 1);
        // The edit mode and the report as the checklist starts over: the
        // card is closed first.
        QList<QPair<int, bool>> restarts;
        Recorder recorder([&] {
            restarts.append({panel->property("editMode").toInt(), status->property("problems").toMap().isEmpty()});
        });
        QVERIFY(connect(status, SIGNAL(problemsChanged()), &recorder, SLOT(record())));
        QSignalSpy cancelled(object(QStringLiteral("imageProcessor")), SIGNAL(cancelProc()));
        evaluateInPreferences(signal);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(panel->property("editMode").toInt(), 0);
        QVERIFY(!restarts.isEmpty());
        QCOMPARE(restarts.first(), qMakePair(0, true));
        QCOMPARE(evaluate(QStringLiteral("WindowState.autopilotSteps(mainSettings.autopilotFaceDetectOption,"
                                         " mainSettings.autopilotSubjectType)"))
                     .toStringList(),
                 steps);
    }

    // A reading option reloads the open image, and only an open one.
    void reloadOnReadingOption()
    {
        const QString path = writeImage(QStringLiteral("reload.png"), 8, 6);
        evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(path));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.imageData.filepath")).toString(), path);
        QSignalSpy delivered(object(QStringLiteral("imageReader")), SIGNAL(imagedataChanged()));
        evaluateInPreferences(QStringLiteral("generalPreferences.reloadImage()"));
        QTest::qWait(200);
        QCOMPARE(delivered.size(), 0);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        evaluateInPreferences(QStringLiteral("rawPreferences.reloadImage()"));
        QTRY_VERIFY(delivered.size() > 0);
    }

    // While the tutorial modal is up it takes the key presses, and opened
    // images replace the open ones; outside plug-in mode an image opened
    // under it does not close it.
    void welcomeModalTakesKeys()
    {
        reloadWindow();
        const QString path = folder(QStringLiteral("standins")) + QStringLiteral("/WelcomeStandIn.qml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\n"
                   "Item {\n"
                   "    property var keys: []\n"
                   "    property int closed: 0\n"
                   "    function handleKey(event) { keys = keys.concat([event.key]) }\n"
                   "    function closeWelcomeModal() { closed += 1 }\n"
                   "}\n");
        file.close();
        QVERIFY(!evaluate(QStringLiteral("_state.shouldReplaceImages")).toBool());
        evaluate(QStringLiteral("welcomeModalLoader.source = \"%1\"; welcomeModalLoader.active = true")
                     .arg(QUrl::fromLocalFile(path).toString()));
        QTRY_VERIFY(evaluate(QStringLiteral("welcomeModalLoader.status === Loader.Ready")).toBool());
        evaluate(QStringLiteral("globalFocus.forceActiveFocus()"));
        QVERIFY(evaluate(QStringLiteral("_state.shouldReplaceImages")).toBool());
        sendKey(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        sendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCOMPARE(evaluate(QStringLiteral("welcomeModalLoader.item.keys")).toList(),
                 (QVariantList{int(Qt::Key_Right), int(Qt::Key_Space)}));
        QVERIFY(!evaluate(QStringLiteral("_private.spaceHeld")).toBool());
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QCOMPARE(evaluate(QStringLiteral("welcomeModalLoader.item.closed")).toInt(), 0);
        evaluate(QStringLiteral("welcomeModalLoader.active = false"));
        QVERIFY(!evaluate(QStringLiteral("_state.shouldReplaceImages")).toBool());
        evaluate(QStringLiteral("_private.samplesOpen = true"));
        QVERIFY(evaluate(QStringLiteral("_state.shouldReplaceImages")).toBool());
    }

    // The menu bar off macOS is handed the window's menu state.
    void menuBarGetsMenuState()
    {
        QVERIFY(evaluate(QStringLiteral("titleBar.item.menuBar === windowsAppMenu")).toBool());
        QObject *menu = evaluate(QStringLiteral("windowsAppMenu.createObject(null)")).value<QObject *>();
        QVERIFY(menu);
        QCOMPARE(menu->property("settings").value<QObject *>(),
                 evaluate(QStringLiteral("_state.appMenuSettings")).value<QObject *>());
        delete menu;
    }

    // ---- The editing screen and its hosts ----

    // Takes the warnings a step was expected to log out of the collected
    // ones: exactly `count` of them.
    void expectWarnings(const QString &text, int count)
    {
        QCOMPARE(m_warnings.removeIf([&text](const QString &warning) { return warning.contains(text); }), count);
    }

    // The start screen is up exactly while no image is open; the pane
    // replaces it, its preview column ends 273 px left of its right edge,
    // and the strip area shows only while expanded and nothing covers it.
    void editingScreenGeometry()
    {
        reloadWindow();
        QVERIFY(evaluate(QStringLiteral("welcomeScreenLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("visibleControls.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("visibleControls.y")).toInt(),
                 evaluate(QStringLiteral("titleBar.height + menuLoader.height + 1 + winWindowHeader.height + 1")).toInt());
        QCOMPARE(evaluate(QStringLiteral("welcomeScreenLoader.y")).toInt(),
                 evaluate(QStringLiteral("visibleControls.y")).toInt());

        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\"])")));
        QVERIFY(!evaluate(QStringLiteral("welcomeScreenLoader.active")).toBool());
        QVERIFY(evaluate(QStringLiteral("visibleControls.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("visibleControls.width - (previewPanelLayout.x + previewPanelLayout.width)")).toInt(),
                 273);
        QCOMPARE(evaluate(QStringLiteral("rightPanelLayout.width")).toInt(), 272);

        const auto strip = [this] {
            return evaluate(QStringLiteral("previewSeparator.visible ? previewSeparator.height : 0")).toInt();
        };
        evaluate(QStringLiteral("_private.isFileViewExpanded = true"));
        QTRY_COMPARE(strip(), 131);
        QCOMPARE(evaluate(QStringLiteral("previewPanel.height + 1 + 131")).toInt(),
                 evaluate(QStringLiteral("previewPanelLayout.height")).toInt());
        evaluate(QStringLiteral("imageExporter.setState({ currentIndex: 0 })"));
        QVERIFY(evaluate(QStringLiteral("imageExporter.isExporting")).toBool());
        QCOMPARE(strip(), 0);
        QVERIFY(!evaluate(QStringLiteral("previewPanel.visible || rightPanelLayout.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("Object.keys(previewPanel.beforeImageData).length")).toInt(), 0);
        evaluate(QStringLiteral("imageExporter.reset()"));
        QCOMPARE(strip(), 131);
        evaluate(QStringLiteral("saveDialog.show(false)"));
        QCOMPARE(strip(), 0);
        // The hidden right column keeps its place.
        QCOMPARE(evaluate(QStringLiteral("visibleControls.width - (previewPanelLayout.x + previewPanelLayout.width)")).toInt(),
                 273);
        evaluate(QStringLiteral("saveDialog.hide()"));
        evaluate(QStringLiteral("_private.isFileViewExpanded = false"));
        QCOMPARE(strip(), 0);

        evaluate(QStringLiteral("controlState.reset()"));
        QVERIFY(evaluate(QStringLiteral("welcomeScreenLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("visibleControls.visible")).toBool());
    }

    // A region request reaches the engine once, on the next turn, unless the
    // view moves, no image is open, the region is empty, the subtitle bar
    // slides or the Vozid Udizi dialog is up.
    void previewRequestGuards_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("roi");
        QTest::addColumn<int>("calls");
        QTest::newRow("quiet") << QString() << "Qt.rect(0, 0, 10, 10)" << 1;
        QTest::newRow("width 0") << QString() << "Qt.rect(0, 0, 0, 10)" << 0;
        QTest::newRow("height 0") << QString() << "Qt.rect(0, 0, 10, 0)" << 0;
        QTest::newRow("no image") << "controlState.reset()" << "Qt.rect(0, 0, 10, 10)" << 0;
        QTest::newRow("Vozid Udizi dialog") << "superFocusProgressDialogLoader.active = true"
                                            << "Qt.rect(0, 0, 10, 10)" << 0;
        QTest::newRow("slide running") << "subtitleBar.y = 5" << "Qt.rect(0, 0, 10, 10)" << 0;
    }

    void previewRequestGuards()
    {
        QFETCH(QString, setup);
        QFETCH(QString, roi);
        QFETCH(int, calls);
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        const auto requests = [this] { return evaluate(QStringLiteral("_private.previewProcCount")).toInt(); };
        QVERIFY(settles(requests));
        if (!setup.isEmpty())
            evaluate(setup);
        // A change of the pane's height moves the hidden bar, whose slide
        // ends in a request of its own.
        if (!setup.startsWith(QLatin1String("subtitleBar"))) {
            QTRY_VERIFY(!evaluate(QStringLiteral("subtitleBar.cardSlideInAnim.running")).toBool());
            QVERIFY(settles(requests));
        }
        const int before = requests();
        // Two requests of one turn are one call.
        evaluate(QStringLiteral("previewPanel.requestProc(%1); previewPanel.requestProc(%1)").arg(roi));
        QCOMPARE(evaluate(QStringLiteral("_private.previewProcCount")).toInt(), before);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCOMPARE(requests() - before, calls);
        evaluate(QStringLiteral("superFocusProgressDialogLoader.active = false"));
        QTRY_VERIFY(!evaluate(QStringLiteral("subtitleBar.cardSlideInAnim.running")).toBool());
    }

    // Twenty pointer moves of the object brush give one hover request, for
    // the last point, 50 ms after the last move.
    void hoverRequestDebounced()
    {
        QObject *timer = object(QStringLiteral("selectionBrushHoverTimer"));
        QVERIFY(timer);
        QSignalSpy fired(timer, SIGNAL(triggered()));
        for (int i = 0; i < 20; ++i)
            evaluate(QStringLiteral("previewPanel.selectionMaskPositionChanged(Qt.point(%1, 7))").arg(i));
        QCOMPARE(fired.count(), 0);
        QTRY_COMPARE(fired.count(), 1);
        QTest::qWait(120);
        QCOMPARE(fired.count(), 1);
        QCOMPARE(timer->property("pos").toPointF(), QPointF(19, 7));
    }

    // A face click outside the face mode changes nothing.
    void faceClickOutsideFaceMode()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        const QVariant before = evaluate(QStringLiteral("JSON.stringify(controlState.currentControls)"));
        evaluate(QStringLiteral("previewPanel.toggleFace(3)"));
        QCOMPARE(evaluate(QStringLiteral("JSON.stringify(controlState.currentControls)")), before);
    }

    // The crop commit stores the working crop and reports the areas: the
    // right half of an uncropped image removes 50 %, a crop turned by
    // -0.3 rad stays within 0 to 100.
    void cropAppliedAreas()
    {
        const QString path = writeImage(QStringLiteral("crop.png"), 400, 300);
        evaluate(QStringLiteral("imageReader.filepath = \"%1\"").arg(path));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.inputSize.width")).toInt(), 400);
        clearTrace();
        evaluate(QStringLiteral("_private.cropRect = Qt.rect(0.5, 0, 0.5, 1); _private.rotation = 0"));
        evaluate(QStringLiteral("rightPanel.cropApplied()"));
        QJsonObject event = tracedEvent(QStringLiteral("Crop Applied"));
        QCOMPARE(event.value("originalArea").toString(), QStringLiteral("120000"));
        QCOMPARE(event.value("previousArea").toString(), event.value("originalArea").toString());
        QCOMPARE(event.value("newArea").toString(), QStringLiteral("60000"));
        QCOMPARE(event.value("removedAreaPercent").toString(), QStringLiteral("50"));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentImageData.cropRoi.x")).toDouble(), 0.5);

        // Turned either way, the right half keeps the same positive area.
        QStringList areas;
        for (const char *rotation : {"-0.3", "0.3"}) {
            clearTrace();
            evaluate(QStringLiteral("_private.rotation = %1").arg(QLatin1String(rotation)));
            evaluate(QStringLiteral("rightPanel.cropApplied()"));
            event = tracedEvent(QStringLiteral("Crop Applied"));
            const int removed = event.value("removedAreaPercent").toString().toInt();
            QVERIFY2(removed >= 0 && removed <= 100, qPrintable(event.value("removedAreaPercent").toString()));
            QVERIFY(event.value("newArea").toString().toDouble() > 0);
            areas << event.value("newArea").toString();
        }
        QCOMPARE(areas.at(0), areas.at(1));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentImageData.rotation")).toDouble(), 0.3);
    }

    // The subtitle bar names the card and slides in; the end of its slide
    // asks for the region once. The crop card has no bar.
    void subtitleBar_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("zidi");
        QTest::newRow("Dust & scratch") << 8 << QStringLiteral("Dust & scratch") << true;
        QTest::newRow("Remove") << 5 << QStringLiteral("Remove tool") << false;
        QTest::newRow("Preserve text") << 4 << QStringLiteral("Preserve text - selecting text") << false;
        QTest::newRow("Crop") << 1 << QString() << false;
    }

    void subtitleBar()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(bool, zidi);
        reloadWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        placePanelDoubles();
        // Vureruviz's answer asks for the region too: start counting once it
        // has arrived and the requests have stopped for a moment.
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        const auto requests = [this] { return evaluate(QStringLiteral("_private.previewProcCount")).toInt(); };
        const auto quietFor300ms = [&requests] {
            const int seen = requests();
            QTest::qWait(300);
            return requests() == seen;
        };
        QTRY_VERIFY_WITH_TIMEOUT(quietFor300ms(), 10000);
        const int before = requests();
        switchEditMode(mode);
        QObject *bar = object(QStringLiteral("subtitleBar"));
        QCOMPARE(bar->property("visible").toBool(), !title.isEmpty());
        QCOMPARE(object(QStringLiteral("subtitleTitle"))->property("text").toString(), title);
        QCOMPARE(object(QStringLiteral("subtitleZidiTag"))->property("visible").toBool(), zidi);
        if (title.isEmpty())
            return;
        QVERIFY(evaluate(QStringLiteral("subtitleBar.cardSlideInAnim.running")).toBool());
        // No request while the bar slides, however long the slide takes on
        // a busy machine: both are read in one evaluation.
        const QString slidingRequests = QStringLiteral(
            "subtitleBar.cardSlideInAnim.running ? _private.previewProcCount : -1");
        for (int count = evaluate(slidingRequests).toInt(); count != -1; count = evaluate(slidingRequests).toInt()) {
            QCOMPARE(count, before);
            QTest::qWait(10);
        }
        QTRY_COMPARE(evaluate(QStringLiteral("_private.previewProcCount")).toInt(), before + 1);
        QTest::qWait(100);
        QCOMPARE(evaluate(QStringLiteral("_private.previewProcCount")).toInt(), before + 1);
        QCOMPARE(evaluate(QStringLiteral("previewPanelLayout.y")).toInt(), 48);
    }

    // The image menu hides its batch items with one image open and offers
    // Ctrl+W only for the image shown.
    void imageMenuItems()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QVERIFY(!evaluate(QStringLiteral("rightClickMenu.items.currentSettings.shown")).toBool());
        QVERIFY(!evaluate(QStringLiteral("rightClickMenu.items.closeAll.shown")).toBool());
        QVERIFY(!evaluate(QStringLiteral("rightClickMenu.items.preset.enabled")).toBool());
        QCOMPARE(evaluate(QStringLiteral("rightClickMenu.shortcuts.close")).toString(), QStringLiteral("Ctrl+W"));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/b.jpg\", \"/photos/c.jpg\"])")));
        QVERIFY(evaluate(QStringLiteral("rightClickMenu.items.currentSettings.shown")).toBool());
        QVERIFY(evaluate(QStringLiteral("rightClickMenu.items.closeAll.shown")).toBool());
        evaluate(withPhotos(QStringLiteral("rightClickMenu.targetImagePath = \"/photos/a.jpg\"")));
        QCOMPARE(evaluate(QStringLiteral("rightClickMenu.shortcuts.close")).toString(), QString());
        QCOMPARE(evaluate(QStringLiteral("rightClickMenu.shortcuts.reveal")).toString(), QString());
        QCOMPARE(object(QStringLiteral("revealItem"))->property("text").toString(), QStringLiteral("Show in explorer"));
    }

    // A preset warning on each of three selected images is three toasts.
    void presetWarningsToastEach()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\", \"/photos/c.jpg\"])")));
        evaluate(QStringLiteral("controlState.setSelectedImages([0, 1, 2])"));
        const int before = evaluate(QStringLiteral("toaster.toasts.count")).toInt();
        for (int i = 0; i < 3; ++i)
            evaluate(QStringLiteral("_private.toastPresetWarning({ \"title\": \"Preset warning\", \"message\": \"image %1\" })")
                         .arg(i));
        evaluate(QStringLiteral("_private.toastPresetWarning({ \"title\": \"\", \"message\": \"none\" })"));
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.count")).toInt() - before, 3);
    }

    // The update list decides the dialog: an automatic check needs six
    // compatible records and the snooze past; a manual check with nothing
    // newer shows the version.
    void updateChecks_data()
    {
        QTest::addColumn<int>("compatible");
        QTest::addColumn<int>("incompatible");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("snooze");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("automatic, five") << 5 << 0 << false << "new Date(1970, 0, 1)" << false;
        QTest::newRow("automatic, six") << 6 << 0 << false << "new Date(1970, 0, 1)" << true;
        QTest::newRow("automatic, six, snoozed") << 6 << 0 << false << "new Date(2999, 0, 1)" << false;
        QTest::newRow("incompatible never count") << 5 << 3 << false << "new Date(1970, 0, 1)" << false;
        QTest::newRow("manual, one") << 1 << 0 << true << "new Date(2999, 0, 1)" << true;
    }

    void updateChecks()
    {
        QFETCH(int, compatible);
        QFETCH(int, incompatible);
        QFETCH(bool, manual);
        QFETCH(QString, snooze);
        QFETCH(bool, dialog);
        QJsonArray records;
        for (int i = 0; i < compatible + incompatible; ++i)
            records.append(QJsonObject{{"version", QStringLiteral("2.0.%1").arg(i)}, {"is_compatible", i < compatible}});
        const QString list = folder(QStringLiteral("updates")) + QStringLiteral("/list.json");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(records).toJson());
        file.close();
        evaluate(QStringLiteral("updateDialogLoader.active = false"));
        evaluate(QStringLiteral("mainSettings.snoozeUpdateDialogUntil = %1").arg(snooze));
        evaluate(QStringLiteral("updateChecker.listUrl = \"%1\"").arg(QUrl::fromLocalFile(list).toString()));
        QSignalSpy available(object(QStringLiteral("updateChecker")), SIGNAL(updateAvailable(bool)));
        evaluate(QStringLiteral("tAuth.refresh(%1)").arg(manual ? "true" : "false"));
        QVERIFY(available.wait(5000));
        QCOMPARE(evaluate(QStringLiteral("updateDialogLoader.active")).toBool(), dialog);
        QCOMPARE(evaluate(QStringLiteral("updateDialogLoader.error")).toBool(), false);
        QVERIFY(evaluate(QStringLiteral("updateChecker.isUpdateAvailable")).toBool());
    }

    void noUpdatesNotice()
    {
        const QString list = folder(QStringLiteral("updates")) + QStringLiteral("/none.json");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[{\"version\": \"1.0.0\", \"is_compatible\": true}]");
        file.close();
        evaluate(QStringLiteral("updateChecker.listUrl = \"%1\"").arg(QUrl::fromLocalFile(list).toString()));
        QSignalSpy none(object(QStringLiteral("updateChecker")), SIGNAL(noUpdateAvailable(bool)));
        evaluate(QStringLiteral("tAuth.refresh(false)"));
        QVERIFY(none.wait(5000));
        QVERIFY(!evaluate(QStringLiteral("noUpdatesDialog.visible")).toBool());
        evaluate(QStringLiteral("tAuth.refresh(true)"));
        QVERIFY(none.wait(5000));
        QTRY_VERIFY(evaluate(QStringLiteral("noUpdatesDialog.opened")).toBool());
        QCOMPARE(evaluate(QStringLiteral("noUpdatesDialog.title")).toString(), QStringLiteral("No updates available"));
        QCOMPARE(dialogItem(QStringLiteral("noUpdatesDialog"), QStringLiteral("noUpdatesVersion"))->property("text").toString(),
                 QStringLiteral("Version 1.1.0.2b"));
        QCOMPARE(dialogItem(QStringLiteral("noUpdatesDialog"), QStringLiteral("noUpdatesBadge"))->property("text").toString(),
                 QStringLiteral("1"));
        evaluate(QStringLiteral("noUpdatesDialog.close()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("noUpdatesDialog.visible")).toBool());

        // Without a list a manual check opens the dialog in its error form.
        evaluate(QStringLiteral("updateChecker.listUrl = \"\""));
        evaluate(QStringLiteral("tAuth.refresh(true)"));
        QVERIFY(evaluate(QStringLiteral("updateDialogLoader.active && updateDialogLoader.error")).toBool());
        evaluate(QStringLiteral("updateDialogLoader.active = false"));
        expectWarnings(QStringLiteral("Failed to check for updates"), 1);
    }

    // An installer whose hash is not the record's is never offered: the
    // download ends in the error toast, which stays.
    void installerWithAnotherHash()
    {
        const QString installer = folder(QStringLiteral("updates")) + QStringLiteral("/setup.bin");
        QFile bytes(installer);
        QVERIFY(bytes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bytes.write("not the installer the list names");
        bytes.close();
        const QString url = QUrl::fromLocalFile(installer).toString();
        const QString list = folder(QStringLiteral("updates")) + QStringLiteral("/one.json");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonArray{QJsonObject{{"version", "9.0.0"}, {"is_compatible", true},
                                                        {"inapp_installer_url", url},
                                                        {"inapp_installer_sha256", QString(64, QLatin1Char('a'))}}})
                       .toJson());
        file.close();
        evaluate(QStringLiteral("updateChecker.listUrl = \"%1\"").arg(QUrl::fromLocalFile(list).toString()));
        QSignalSpy available(object(QStringLiteral("updateChecker")), SIGNAL(updateAvailable(bool)));
        evaluate(QStringLiteral("updateChecker.checkForUpdates(false)"));
        QVERIFY(available.wait(5000));
        evaluate(QStringLiteral("titleBar.isDownloading = true"));
        evaluate(QStringLiteral("updateChecker.startUpdate(\"%1\")").arg(url));
        QTRY_COMPARE(evaluate(QStringLiteral("toaster.toasts.count")).toInt(), 1);
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.get(0).title")).toString(),
                 QStringLiteral("Error downloading installer"));
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.get(0).timeout")).toInt(), -1);
        QVERIFY(!evaluate(QStringLiteral("titleBar.isDownloading || titleBar.finished")).toBool());
        QVERIFY(!evaluate(QStringLiteral("updateChecker.installUpdate()")).toBool());
        expectWarnings(QStringLiteral("Installer hash mismatch"), 1);
    }

    // The support form keeps file drops away from the host integration
    // while it is loaded, and hides the export dialog.
    void supportFormTurnsDropsOff()
    {
        evaluate(QStringLiteral("saveDialog.show(false)"));
        QVERIFY(m_integrations->isDropEnabled());
        evaluate(QStringLiteral("supportDialogLoader.active = true"));
        QVERIFY(!m_integrations->isDropEnabled());
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QVERIFY(!evaluate(QStringLiteral("dropArea.enabled")).toBool());
        evaluate(QStringLiteral("supportDialogLoader.active = false"));
        QVERIFY(m_integrations->isDropEnabled());
    }

    // A Dudiradi ZER render whose choice is skipped keeps the earlier
    // rendered flag for "Stop rendering", then sets the flag; without the
    // skip the flag waits for the user's choice.
    void standardMaxActivation_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("skipped, not rendered before") << true << false;
        QTest::newRow("skipped, rendered before") << true << true;
        QTest::newRow("choice asked") << false << false;
    }

    void standardMaxActivation()
    {
        QFETCH(bool, skip);
        QFETCH(bool, earlier);
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        evaluate(QStringLiteral("controlState.setControls(controlState.currentIndex, { \"Upscale\": { \"enabled\": true,"
                                " \"category\": \"Enhance\", \"params\": { \"hasRendered\": %1 } } })")
                     .arg(earlier ? "true" : "false"));
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Upscale\"])"));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.Upscale.params.hasRendered")).toBool(), earlier);
        evaluate(QStringLiteral("standardMaxProgressDialogLoader.filterName = \"Upscale\";"
                                " standardMaxProgressDialogLoader.skipProcessSelection = %1;"
                                " standardMaxProgressDialogLoader.active = true")
                     .arg(skip ? "true" : "false"));
        QCOMPARE(evaluate(QStringLiteral("standardMaxProgressDialogLoader.prevHasRendered")).toBool(), earlier);
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.Upscale.params.hasRendered")).toBool(),
                 skip || earlier);
        evaluate(QStringLiteral("standardMaxProgressDialogLoader.active = false"));
    }

    // The open dialog lists camera files named in capitals, starts with no
    // file chosen, and its files open through the session model.
    void openImageDialogFilter()
    {
        const QString filter = evaluate(QStringLiteral("openImageDialog.nameFilters[0]")).toString();
        QVERIFY2(filter.startsWith(QStringLiteral("Image file (*.jpg *.jpeg")), qPrintable(filter));
        QVERIFY2(filter.contains(QStringLiteral(" *.JPG ")), qPrintable(filter));
        QVERIFY(filter.endsWith(u')'));
        QCOMPARE(evaluate(QStringLiteral("openImageDialog.fileMode === Dialogs.FileDialog.OpenFiles")).toBool(), true);
    }

    // The what's-new dialog shows at the first start of a store only.
    void whatsNewOncePerStore()
    {
        reloadWindow();
        QVERIFY(evaluate(QStringLiteral("quentaDialogLoader.active")).toBool());
        QVERIFY(settingsObject()->property("quentaDialogShown").toBool());
        evaluate(QStringLiteral("quentaDialogLoader.active = false"));
        unload();
        QVERIFY(loadWindow());
        QVERIFY(!evaluate(QStringLiteral("quentaDialogLoader.active")).toBool());
    }

    // A changed e-mail repairs an identity of earlier versions once.
    void identityRepairedOnEmailChange()
    {
        QObject *settings = settingsObject();
        QVERIFY(QMetaObject::invokeMethod(settings, "setValue", Q_ARG(QString, QStringLiteral("uniqueId")),
                                          Q_ARG(QVariant, QStringLiteral("old-identity"))));
        evaluate(QStringLiteral("tAuth.emailChanged()"));
        QVariant value;
        QVERIFY(QMetaObject::invokeMethod(settings, "value", Q_RETURN_ARG(QVariant, value),
                                          Q_ARG(QString, QStringLiteral("uniqueId")), Q_ARG(QVariant, QVariant())));
        const bool repaired = evaluate(QStringLiteral("eventTracker.repairUserIdentity(osUtils.machineId, tAuth.email, \"x\")")).toBool();
        QCOMPARE(value.isValid(), !repaired);
    }

    void editingScreenAfterFirstFrame_data()
    {
        QTest::addColumn<QString>("asks");
        QTest::addColumn<bool>("madeAtOnce");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("an image from the menus") << QStringLiteral("menu") << true;
        QTest::newRow("a stored session") << QStringLiteral("session") << false;
    }

    // The window is made without its editing screen, which the first frame
    // does not show; it is made once that frame is on screen. An image asked
    // for before then makes it at once and opens; a stored session waits
    // for it and is restored.
    void editingScreenAfterFirstFrame()
    {
        QFETCH(QString, asks);
        QFETCH(bool, madeAtOnce);
        unload();
        const QString photo = photos() + QStringLiteral("/a.jpg");
        if (asks == QLatin1String("session"))
            writeSession({photo});
        QVERIFY(loadWindow(false));
        QVERIFY2(!m_window->findChild<QObject *>(QStringLiteral("rightPanel")), "made with the window");
        QVERIFY(evaluate(QStringLiteral("appWindow.rightPanel === null")).toBool());
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 0);

        QObject *loader = m_window->findChild<QObject *>(QStringLiteral("editingScreenLoader"));
        QVERIFY(loader);
        std::atomic<int> frames {0};
        const QMetaObject::Connection counting =
            connect(window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        const auto stopCounting = qScopeGuard([counting] { disconnect(counting); });
        int framesWhenMade = -1;
        Recorder made([&] { framesWhenMade = frames; });
        QVERIFY(connect(loader, SIGNAL(loaded()), &made, SLOT(record())));

        if (asks == QLatin1String("menu")) {
            evaluate(QStringLiteral("appMenuHandler.loadImages([\"%1\"])").arg(photo));
            QCOMPARE(framesWhenMade, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QObject *>(QStringLiteral("rightPanel")), 20000);
        QCOMPARE(evaluate(QStringLiteral("appWindow.rightPanel")).value<QObject *>(),
                 m_window->findChild<QObject *>(QStringLiteral("rightPanel")));
        if (!madeAtOnce)
            QVERIFY2(framesWhenMade >= 1, qPrintable(QStringLiteral("made after %1 frames").arg(framesWhenMade)));
        if (asks.isEmpty()) {
            QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 0);
        } else {
            QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentImage")).toString(), photo);
            QTRY_VERIFY(evaluate(QStringLiteral("!_state.isLoading && !!_state.imageData.image")).toBool());
        }
    }

    void partsAfterFirstFrame_data()
    {
        QTest::addColumn<QString>("asks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("the first start's question") << QStringLiteral("first start")
                                                    << QStringLiteral("enableAutopilotPrompt");
        QTest::newRow("preferences from the menus") << QStringLiteral("menu") << QStringLiteral("preferencesDialog");
        QTest::newRow("preferences on their key") << QStringLiteral("key") << QStringLiteral("preferencesDialog");
        QTest::newRow("no updates") << QStringLiteral("no updates") << QStringLiteral("noUpdatesDialog");
    }

    // The prompts and the preferences dialog are not made with the window:
    // after the first frame come the prompts, the editing screen and the
    // preferences dialog, in that order. A dialog asked for before then
    // (at start, from the menus, on a key, by the update check) is made at
    // once and shows.
    void partsAfterFirstFrame()
    {
        QFETCH(QString, asks);
        QFETCH(QString, shown);
        unload();
        // A first start's store is empty.
        QVariantMap store;
        if (asks != QLatin1String("first start"))
            store = {{QStringLiteral("hasMigrated"), true}, {QStringLiteral("autopilotTogglePromptShown"), true}};
        replaceStore(AppIdentity::settingsApplication, store);
        std::atomic<int> frames {0};
        QStringList made;
        QObject *window = loadWindow(false);
        QVERIFY(window);
        const QMetaObject::Connection counting = connect(
            quickWindow(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        const auto stopCounting = qScopeGuard([counting] { disconnect(counting); });
        const QStringList loaders = {QStringLiteral("promptsLoader"), QStringLiteral("editingScreenLoader"),
                                     QStringLiteral("preferencesLoader")};
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (const QString &name : loaders) {
            QObject *loader = window->findChild<QObject *>(name);
            QVERIFY2(loader, qPrintable(name));
            if (loader->property("active").toBool()) {
                made.append(name + QStringLiteral("@0"));
                continue;
            }
            recorders.push_back(std::make_unique<Recorder>([&made, &frames, name] {
                made.append(name + QLatin1Char('@') + QString::number(frames));
            }));
            QVERIFY(connect(loader, SIGNAL(loaded()), recorders.back().get(), SLOT(record())));
        }
        QVERIFY2(evaluate(QStringLiteral("appWindow.preferencesDialog === null")).toBool(), "made with the window");
        if (shown.isEmpty() || asks == QLatin1String("key")) {
            QVERIFY2(made.isEmpty(), qPrintable(made.join(u' ')));
            QVERIFY(evaluate(QStringLiteral("appWindow.crashRecoveryPrompt === null")).toBool());
        }

        if (asks == QLatin1String("menu")) {
            evaluate(QStringLiteral("appMenuHandler.openPreferences(\"Export\")"));
        } else if (asks == QLatin1String("no updates")) {
            evaluate(QStringLiteral("updateChecker.noUpdateAvailable(true)"));
        } else if (asks == QLatin1String("key")) {
            // Nothing is made after the first frame here: the key alone
            // must make the dialog.
            evaluate(QStringLiteral("_private.deferredPartsStarted = true"));
            quickWindow()->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(quickWindow()));
            QVERIFY2(evaluate(QStringLiteral("appWindow.preferencesDialog === null")).toBool(),
                     qPrintable(made.join(u' ')));
            QTest::keyClick(quickWindow(), Qt::Key_Slash, Qt::ControlModifier);
        }
        if (!shown.isEmpty()) {
            QObject *dialog = window->findChild<QObject *>(shown);
            QVERIFY2(dialog, qPrintable(QStringLiteral("%1 not made; made: %2").arg(shown, made.join(u' '))));
            QCOMPARE(evaluate(QStringLiteral("appWindow.") + shown).value<QObject *>(), dialog);
            if (asks != QLatin1String("key"))
                QVERIFY2(frames == 0, qPrintable(QStringLiteral("made after %1 frames").arg(frames)));
            QTRY_VERIFY(evaluate(shown + QStringLiteral(".opened")).toBool());
        }
        if (asks == QLatin1String("key"))
            return;

        // The rest follows the first frame, one part after the other.
        QTRY_VERIFY2_WITH_TIMEOUT(made.size() == loaders.size(), qPrintable(made.join(u' ')), 20000);
        QStringList order;
        QHash<QString, int> frameOf;
        for (const QString &entry : made) {
            order.append(entry.section(u'@', 0, 0));
            frameOf.insert(order.last(), entry.section(u'@', 1).toInt());
        }
        QStringList expected = loaders;
        if (shown == QLatin1String("preferencesDialog"))
            expected.move(2, 0);
        QCOMPARE(order, expected);
        QVERIFY2(frameOf.value(QStringLiteral("editingScreenLoader")) >= 1, qPrintable(made.join(u' ')));
        if (shown.isEmpty())
            QVERIFY2(frameOf.value(QStringLiteral("promptsLoader")) >= 1, qPrintable(made.join(u' ')));
        for (const QString &name : {QStringLiteral("deletePresetWarning"), QStringLiteral("crashRecoveryPrompt"),
                                    QStringLiteral("preferencesDialog"), QStringLiteral("rightPanel")})
            QCOMPARE(evaluate(QStringLiteral("appWindow.") + name).value<QObject *>(),
                     window->findChild<QObject *>(name));
    }

    // ---- The image road: reading, processing, the session file, hosts -----

private:
    // The folder of the photographs the tests open by their short names.
    static QString photos() { return folder(QStringLiteral("photos")); }

    // `text` with the short photograph folders "/photos/" and "/nowhere/"
    // made the generated one.
    static QString withPhotos(QString text)
    {
        const QString real = photos() + u'/';
        return text.replace(QLatin1String("/photos/"), real).replace(QLatin1String("/nowhere/"), real);
    }

    // `paths` under the folder "recent" of this test, each made a small
    // image if it is not there yet.
    static QStringList existingFiles(const QStringList &paths)
    {
        QStringList real;
        for (const QString &path : paths) {
            real.append(folder(QStringLiteral("recent")) + path);
            if (!QFileInfo::exists(real.constLast())) {
                QDir().mkpath(QFileInfo(real.constLast()).absolutePath());
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::gray);
                image.save(real.constLast());
            }
        }
        return real;
    }

    static void writePhotos()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "b.png"}) {
            const QString path = photos() + u'/' + QLatin1String(name);
            if (QFile::exists(path))
                continue;
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(90, 110, 70));
            image.save(path);
        }
    }

    // A window of its own, without the session an earlier one left.
    void freshWindow()
    {
        QFile::remove(sessionFile());
        reloadWindow();
    }

    // A JPEG of its own under images/.
    QString writeJpeg(const QString &name, int width = 48, int height = 32)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(120, 90, 60));
        const QString path = folder(QStringLiteral("images")) + u'/' + name;
        return image.save(path, "JPG") ? path : QString();
    }

    // Loads the window with a host double of QML in place of the integration
    // object; `members` are statements run when it is complete, which set
    // what differs from a standalone run.
    QObject *loadWindowWithHost(const QString &members)
    {
        unload();
        m_warnings.clear();
        QSettings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication).clear();
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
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
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\n"
"QtObject {\n"
"    property bool isPluginMode: false\n"
"    property int pluginType: 0\n"
"    property string pluginDisplayName: \"\"\n"
"    property string pluginTrackingID: \"\"\n"
"    property string mergableInstanceKey: \"\"\n"
"    property bool isDngSupported: true\n"
"    property bool resizingSupported: true\n"
"    property bool isAddingToCollectionsSupported: false\n"
"    property bool fileSizeEstimationSupported: true\n"
"    property bool shouldWarnAboutDuplicateFilters: false\n"
"    property bool isSilent: false\n"
"    property string currentImage: \"\"\n"
"    property bool loading: false\n"
"    property string loadingStatus: \"\"\n"
"    property string loadingError: \"\"\n"
"    property var imagedata: ({})\n"
"    property var records: ({})\n"
"    property var sizes: ({})\n"
"    property var stored: []\n"
"    signal pluginImagesAdded(var ids, bool mergingInstance)\n"
"    signal pluginImageSaved(string id)\n"
"    signal pluginImageSavingProgress(string id, real progress)\n"
"    signal pluginImageSavingError(string id, string error)\n"
"    signal trackEvent(string identifier, var params)\n"
"    signal invalidImages(var images)\n"
"    function start() {}\n"
"    function loadImage(path, exportingDng) {}\n"
"    function loadSettings(id) { return records[id] ?? { \"version\": 0 } }\n"
"    function saveSettings(id, controls, filterOrder) {\n"
"        stored = stored.concat([{ \"id\": id, \"controls\": controls, \"filterOrder\": filterOrder }])\n"
"    }\n"
"    function imageSize(id) { return sizes[id] ?? Qt.size(0, 0) }\n"
"    function saveImage(image, inputPath, outputPath, imageData, attributes) {}\n"
"    function notifyFilesLoadedFromCLI(paths) {}\n"
"    function setDropEnabledInCLIPluginData(enabled) {}\n"
"    Component.onCompleted: { %1 }\n"
"}\n"
"").arg(members).toUtf8(), QUrl(QStringLiteral("qrc:/tst_window/HostDouble.qml")));
        QObject *host = component.create();
        if (!host) {
            m_warnings.append(component.errorString());
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        host->setParent(&engine);
        engine.rootContext()->setContextProperty(QStringLiteral("tIntegrations"), host);
        engine.load(QUrl(QStringLiteral("qrc:/pictora/main.qml")));
        if (engine.rootObjects().isEmpty())
            return nullptr;
        m_window = engine.rootObjects().constFirst();
        m_loadedFor = QLatin1String(QTest::currentTestFunction());
        // As in loadWindow.
        if (!makeEditingScreenNow())
            return nullptr;
        return m_window;
    }

    QObject *host() { return evaluate(QStringLiteral("tIntegrations")).value<QObject *>(); }

    // The host double hands images over as the integration object does.
    void handOver(const QStringList &ids, bool mergingInstance)
    {
        QMetaObject::invokeMethod(host(), "pluginImagesAdded", Q_ARG(QVariant, QVariant(ids)),
                                  Q_ARG(bool, mergingInstance));
    }

    QStringList loaded() { return evaluate(QStringLiteral("controlState.loadedImages")).toStringList(); }

    // Runs `action` and counts the session writes it leads to in the turns
    // that follow.
    int sessionWrites(const std::function<void()> &action)
    {
        static int count = 0;
        static QtMessageHandler chained = nullptr;
        count = 0;
        chained = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.startsWith(QLatin1String("Saving state to file:")))
                ++count;
            chained(type, context, message);
        });
        action();
        QTest::qWait(100);
        qInstallMessageHandler(chained);
        return count;
    }

    QJsonObject sessionRecord() const
    {
        QFile file(sessionFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Waits until the current image has been read and Vureruviz has
    // finished for it.
    bool waitForAutopilot()
    {
        const bool done = QTest::qWaitFor([this] {
            return evaluate(QStringLiteral("controlState.currentControls.autoPilot === 3")).toBool();
        }, 20000);
        m_waitState = done ? QString() : evaluate(QStringLiteral(
            "'Vureruviz ' + controlState.currentControls.autoPilot + ' for ' + controlState.currentImage"
            " + ', loading ' + _state.isLoading + ', input ' + imageProcessor.inputImage.filepath")).toString();
        return done;
    }

    // Waits until `count` has stayed the same for `quiet` ms: the requests
    // an earlier step leads to have all been made, however late a busy
    // machine makes them.
    static bool settles(const std::function<int()> &count, int quiet = 300, int timeout = 15000)
    {
        return QTest::qWaitFor([&] {
            const int seen = count();
            QTest::qWait(quiet);
            return count() == seen;
        }, timeout);
    }

private slots:
    void recentFilesThroughWindow_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QStringList>("after");
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.append(QStringLiteral("/photos/%1.jpg").arg(i));
        QStringList lastTen;
        for (int i = 12; i >= 3; --i)
            lastTen.append(QStringLiteral("/photos/%1.jpg").arg(i));
        QTest::newRow("twelve at once") << QStringList() << twelve << false << lastTen;
        QTest::newRow("clipboard never stored")
            << QStringList{QStringLiteral("/old.jpg")}
            << QStringList{QStringLiteral("/photos/a.jpg"), QStringLiteral("/cache/temp/XQJD_Clipboard_3.png")} << false
            << QStringList{QStringLiteral("/photos/a.jpg"), QStringLiteral("/old.jpg")};
        QTest::newRow("re-opened moves to the front")
            << QStringList{QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")}
            << QStringList{QStringLiteral("/c.jpg")} << false
            << QStringList{QStringLiteral("/c.jpg"), QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
        QTest::newRow("samples open") << QStringList{QStringLiteral("/a.jpg")} << QStringList{QStringLiteral("/n.jpg")}
                                      << true << QStringList{QStringLiteral("/a.jpg")};
    }

    // Opening images through the controller puts them in front of the
    // recent files.
    void recentFilesThroughWindow()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, opened);
        QFETCH(bool, samples);
        QFETCH(QStringList, after);
        // Recent files that no longer exist are dropped whenever the start
        // screen comes or goes, so every path names a real file.
        before = existingFiles(before);
        opened = existingFiles(opened);
        after = existingFiles(after);
        evaluate(QStringLiteral("controlState.reset()"));
        settingsObject()->setProperty("recentFiles", before);
        evaluate(QStringLiteral("_private.samplesOpen = %1").arg(samples ? u"true" : u"false"));
        evaluate(QStringLiteral("controlState.loadImages(%1)").arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(opened)).toJson(QJsonDocument::Compact))));
        QCOMPARE(settingsObject()->property("recentFiles").toStringList(), after);
        evaluate(QStringLiteral("_private.samplesOpen = false"));
        evaluate(QStringLiteral("controlState.reset()"));
        QTest::qWait(50);
        m_warnings.clear(); // the made-up paths fail to read
    }

    // In plug-in mode the recent files stay as they are.
    void recentFilesUntouchedInPluginMode()
    {
        QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true")));
        const QStringList kept = existingFiles({QStringLiteral("/a.jpg")});
        settingsObject()->setProperty("recentFiles", kept);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(existingFiles({QStringLiteral("/n.jpg")}).constFirst()));
        QCOMPARE(settingsObject()->property("recentFiles").toStringList(), kept);
    }

    // The export counts: a crop counts unless it is the whole image.
    void exportDataCounts()
    {
        const QString a = writeJpeg(QStringLiteral("count-a.jpg"));
        const QString b = writeJpeg(QStringLiteral("count-b.jpg"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\", \"%2\"])").arg(a, b));
        evaluate(QStringLiteral("controlState.currentIndex = 0"));
        evaluate(QStringLiteral("controlState.setCrop(Qt.rect(0.1, 0, 0.9, 1), 0)"));
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        evaluate(QStringLiteral("controlState.setCrop(Qt.rect(0, 0, 1, 1), 0)"));
        const QVariantMap data = evaluate(QStringLiteral("controlState.getExportData()")).toMap();
        QCOMPARE(data.value(QStringLiteral("totalCropped")).toInt(), 1);
        QCOMPARE(data.size(), 6);
        for (const char *key : {"totalAiStroked", "totalBasicStroked", "totalSamStroked", "totalPresetApplied",
                                "totalPresetAppliedNoModifications"})
            QCOMPARE(data.value(QLatin1String(key)).toInt(), 0);
    }

    // Ten changes in one turn write the file once, with exactly its keys.
    void sessionWrittenOncePerTurn()
    {
        const QString a = writeJpeg(QStringLiteral("session-a.jpg"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(a));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        evaluate(QStringLiteral("controlState.initializeFilter(\"Denoise\", \"Denoise\")"));
        evaluate(QStringLiteral("controlState.setCrop(Qt.rect(0.25, 0, 0.5, 1), 0)"));
        // Vureruviz's late answers write the session too: count from the
        // first quiet moment, however busy the machine is.
        QTRY_VERIFY_WITH_TIMEOUT(sessionWrites([] {}) == 0, 10000);
        const int writes = sessionWrites([this] {
            for (int i = 0; i < 10; ++i)
                evaluate(QStringLiteral("controlState.setParam(\"Denoise\", \"strength\", %1)").arg(i * 5));
        });
        QCOMPARE(writes, 1);

        const QJsonObject record = sessionRecord();
        QStringList keys = record.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("controls"), QStringLiteral("currentIndex"),
                                    QStringLiteral("filterOrders"), QStringLiteral("imageData"),
                                    QStringLiteral("isExporting"), QStringLiteral("loadedImages"),
                                    QStringLiteral("selectedImages")}));
        QCOMPARE(record.value(QStringLiteral("currentIndex")).toInt(), 0);
        QCOMPARE(record.value(QStringLiteral("loadedImages")).toArray(), QJsonArray{a});
        const QJsonObject crop = record.value(QStringLiteral("imageData")).toObject().value(a).toObject()
                                     .value(QStringLiteral("cropRoi")).toObject();
        QStringList cropKeys = crop.keys();
        cropKeys.sort();
        QCOMPARE(cropKeys, (QStringList{QStringLiteral("height"), QStringLiteral("width"), QStringLiteral("x"),
                                        QStringLiteral("y")}));
        QCOMPARE(crop.value(QStringLiteral("x")).toDouble(), 0.25);
        QCOMPARE(record.value(QStringLiteral("controls")).toObject().value(a).toObject()
                     .value(QStringLiteral("Denoise")).toObject().value(QStringLiteral("params")).toObject()
                     .value(QStringLiteral("strength")).toInt(), 45);
        QFile::remove(sessionFile());
    }

    void sessionNotWritten_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("written");
        QTest::newRow("written") << QString() << true;
        QTest::newRow("samples open") << QStringLiteral("_private.samplesOpen = true") << false;
        QTest::newRow("crash prompt open") << QStringLiteral("crashRecoveryPrompt.open()") << false;
        QTest::newRow("recovery off, never kept")
            << QStringLiteral("mainSettings.recoverFromCrashes = false; mainSettings.exitBehavior = \"never\"") << false;
        QTest::newRow("recovery off, asked")
            << QStringLiteral("mainSettings.recoverFromCrashes = false; mainSettings.exitBehavior = \"ask\"") << true;
    }

    // Nothing is written where nothing would read it, nor over a session
    // the user is being asked about.
    void sessionNotWritten()
    {
        QFETCH(QString, setup);
        QFETCH(bool, written);
        freshWindow();
        if (!setup.isEmpty())
            evaluate(setup);
        const int writes = sessionWrites([this] {
            evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("quiet.jpg"))));
        });
        QCOMPARE(writes > 0, written);
        QCOMPARE(QFile::exists(sessionFile()), written);
        QFile::remove(sessionFile());
    }

    void hostSettingsMerge_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<bool>("resizing");
        QTest::addColumn<QString>("firstOrder");
        QTest::addColumn<QString>("firstEnhance");
        QTest::addColumn<bool>("secondDenoise");
        QTest::newRow("version 0 first stops the batch")
            << QStringLiteral("{\"A\": {\"version\": 0}, \"B\": {\"version\": 1, \"manual\": true, \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 0}\"}}")
            << true << QStringLiteral("[]") << QStringLiteral("null") << false;
        QTest::newRow("manual false applies nothing")
            << QStringLiteral("{\"A\": {\"version\": 1, \"manual\": false, \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 0}\"}}")
            << true << QStringLiteral("[]") << QStringLiteral("null") << false;
        QTest::newRow("holes close up")
            << QStringLiteral("{\"A\": {\"version\": 1, \"manual\": true, \"Enhance\": \"{\\\"enabled\\\": true, \\\"index\\\": 7}\", \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 2}\", \"Sharpen\": \"{\\\"enabled\\\": false, \\\"index\\\": 0}\"}}")
            << true << QStringLiteral("[\"Denoise\",\"Enhance\"]") << QStringLiteral("{}") << false;
        QTest::newRow("host cannot resize")
            << QStringLiteral("{\"A\": {\"version\": 1, \"manual\": true, \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 0}\"}}")
            << false << QStringLiteral("[\"Denoise\"]")
            << QStringLiteral("{\"height\":30,\"mode\":\"scale\",\"scale\":1,\"width\":40}") << false;
        QTest::newRow("autoPilot member ignored")
            << QStringLiteral("{\"A\": {\"version\": 1, \"manual\": true, \"autoPilot\": \"{\\\"enabled\\\": true, \\\"index\\\": 0}\", \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 1}\"}}")
            << true << QStringLiteral("[\"Denoise\"]") << QStringLiteral("null") << false;
        QTest::newRow("unknown version goes on")
            << QStringLiteral("{\"A\": {\"version\": 5}, \"B\": {\"version\": 1, \"manual\": true, \"Denoise\": \"{\\\"enabled\\\": true, \\\"index\\\": 0}\"}}")
            << true << QStringLiteral("[]") << QStringLiteral("null") << true;
    }

    // The settings a host stored for its images are merged as they arrive.
    void hostSettingsMerge()
    {
        QFETCH(QString, records);
        QFETCH(bool, resizing);
        QFETCH(QString, firstOrder);
        QFETCH(QString, firstEnhance);
        QFETCH(bool, secondDenoise);
        const QString a = writeJpeg(QStringLiteral("host-a.jpg"));
        const QString b = writeJpeg(QStringLiteral("host-b.jpg"));
        QString text = records;
        text.replace(QLatin1String("\"A\""), u'"' + a + u'"').replace(QLatin1String("\"B\""), u'"' + b + u'"');
        QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true; resizingSupported = %1; records = %2; "
                                                  "sizes = { \"%3\": Qt.size(40, 30) }")
                                       .arg(resizing ? u"true" : u"false", text, a)));
        handOver({a, b}, false);
        QCOMPARE(loaded(), (QStringList{a, b}));
        QCOMPARE(json(QStringLiteral("controlState.getFilterOrder(0)")), firstOrder);
        QCOMPARE(json(QStringLiteral("controlState.getControls(0).Enhance ? controlState.getControls(0).Enhance.params : null")),
                 firstEnhance);
        QCOMPARE(evaluate(QStringLiteral("controlState.getControls(1).Denoise !== undefined")).toBool(), secondDenoise);
        QVERIFY(evaluate(QStringLiteral("controlState.getControls(0).autoPilot === undefined")).toBool()
                || evaluate(QStringLiteral("typeof controlState.getControls(0).autoPilot === \"number\"")).toBool());
    }

    // Two second launches a moment apart, long after the start: the first
    // one's image becomes current, the second one's is only added.
    void mergedBatches()
    {
        const QString a = writeJpeg(QStringLiteral("merge-a.jpg"));
        const QString b = writeJpeg(QStringLiteral("merge-b.jpg"));
        const QString c = writeJpeg(QStringLiteral("merge-c.jpg"));
        QVERIFY(loadWindowWithHost(QString()));
        QVERIFY(evaluate(QStringLiteral("instanceMergingTimer.running")).toBool());
        QCOMPARE(evaluate(QStringLiteral("instanceMergingTimer.interval")).toInt(), 1000);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(a));
        evaluate(QStringLiteral("instanceMergingTimer.stop()"));

        handOver({b}, true);
        QCOMPARE(evaluate(QStringLiteral("controlState.currentImage")).toString(), b);
        QTest::qWait(200);
        handOver({c}, true);
        QCOMPARE(loaded(), (QStringList{a, b, c}));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentImage")).toString(), b);

        // The timer follows the animation clock, which falls behind while
        // frames are slow: a launch a second after the last one by the wall
        // clock is made current although the timer still runs.
        const QString e = writeJpeg(QStringLiteral("merge-e.jpg"));
        evaluate(QStringLiteral("instanceMergingTimer.restart()"));
        evaluate(QStringLiteral("_private.hostImagesAddedAt = Date.now() - 1500"));
        handOver({e}, true);
        QVERIFY2(evaluate(QStringLiteral("controlState.currentImage")).toString() == e,
                 qPrintable(QStringLiteral("current: ") + evaluate(QStringLiteral("controlState.currentImage")).toString()));

        // Images handed over at start, not by a second launch, become
        // current even while the timer runs.
        const QString d = writeJpeg(QStringLiteral("merge-d.jpg"));
        QVERIFY(evaluate(QStringLiteral("instanceMergingTimer.running")).toBool());
        handOver({d}, false);
        QCOMPARE(evaluate(QStringLiteral("controlState.currentImage")).toString(), d);
    }

    // A host save stores the controls of the image whose row was saved, not
    // those of the image current when the save ends.
    void hostSaveStoresItsOwnImage()
    {
        const QString a = writeJpeg(QStringLiteral("save-a.jpg"));
        const QString b = writeJpeg(QStringLiteral("save-b.jpg"));
        QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true")));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\", \"%2\"])").arg(a, b));
        evaluate(QStringLiteral("controlState.currentIndex = 0"));
        evaluate(QStringLiteral("controlState.initializeFilter(\"Denoise\", \"Denoise\")"));
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Denoise\"])"));
        evaluate(QStringLiteral("_private.savePluginImage(null, \"%1\", \"/out/a.jpg\", ({}), ({}))").arg(a));
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        evaluate(QStringLiteral("controlState.initializeFilter(\"Sharpen\", \"Sharpen\")"));
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Sharpen\"])"));

        // The exporter handed out the output path of the first row.
        QObject *exporter = object(QStringLiteral("imageExporter"));
        evaluate(QStringLiteral("imageExporter.stateObject.indexCache = ({ \"/out/a.jpg\": 0 })"));
        QMetaObject::invokeMethod(host(), "pluginImageSaved", Q_ARG(QString, QStringLiteral("/out/a.jpg")));
        QCOMPARE(json(QStringLiteral("tIntegrations.stored.map(s => s.id)")), QStringLiteral("[\"/out/a.jpg\"]"));
        QCOMPARE(json(QStringLiteral("tIntegrations.stored[0].filterOrder")), QStringLiteral("[\"Denoise\"]"));
        QVERIFY(evaluate(QStringLiteral("tIntegrations.stored[0].controls.Denoise !== undefined "
                                        "&& tIntegrations.stored[0].controls.Sharpen === undefined")).toBool());
        QCOMPARE(exporter->property("exportedImages").toInt(), 1);
        // Saved once: a second report finds nothing kept and stores nothing.
        QMetaObject::invokeMethod(host(), "pluginImageSaved", Q_ARG(QString, QStringLiteral("/out/a.jpg")));
        QCOMPARE(evaluate(QStringLiteral("tIntegrations.stored.length")).toInt(), 1);
        m_warnings.clear(); // the second report is warned about
    }

    // A held mouse button holds back the request of a slider; its release
    // sends exactly one.
    void sliderHeldRequestsOnRelease()
    {
        freshWindow();
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("slider.jpg"), 640, 480)));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        QTRY_VERIFY(evaluate(QStringLiteral("!!previewPanel.beforeImage && !imageUtils.isEmpty(previewPanel.procRoi)")).toBool());
        evaluate(QStringLiteral("controlState.initializeFilter(\"Denoise\", \"Denoise\")"));
        QObject *engine = object(QStringLiteral("imageProcessor"));
        QSignalSpy requests(engine, SIGNAL(currentProcChanged()));
        // The new filter's own request, and any other still on its way,
        // before the button goes down.
        QVERIFY(settles([&requests] { return int(requests.size()); }));
        requests.clear();

        QQuickWindow *window = quickWindow();
        const QPoint point(10, window->height() - 10);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
        QVERIFY(evaluate(QStringLiteral("mouseListener.isMousePressed")).toBool());
        for (int i = 1; i <= 5; ++i)
            evaluate(QStringLiteral("controlState.setParam(\"Denoise\", \"strength\", %1)").arg(i * 10));
        QTest::qWait(100);
        QCOMPARE(requests.size(), 0);
        QVERIFY(evaluate(QStringLiteral("_private.queuedProc")).toBool());
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
        QTRY_COMPARE(requests.size(), 1);
        QTest::qWait(100);
        QCOMPARE(requests.size(), 1);
        QVERIFY(!evaluate(QStringLiteral("_private.queuedProc")).toBool());
    }

    // The region request: refused, skipped or sent.
    void procCurrentRoiDecisions()
    {
        freshWindow();
        const QString path = writeJpeg(QStringLiteral("roi.jpg"), 640, 480);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        QTRY_VERIFY(evaluate(QStringLiteral("!imageUtils.isEmpty(previewPanel.procRoi)")).toBool());
        const QRectF roi = evaluate(QStringLiteral("previewPanel.procRoi")).toRectF();
        QObject *engine = object(QStringLiteral("imageProcessor"));
        QSignalSpy requests(engine, SIGNAL(currentProcChanged()));
        const auto changes = evaluate(QStringLiteral("controlState.currentControls.changesCount"));
        // A running request over a larger region covers this one.
        evaluate(QStringLiteral("imageProcessor.currentProc = ({ uid: \"%1\", changesCount: %2, roi: Qt.rect(%3, %4, %5, %6) })")
                     .arg(path).arg(changes.toInt()).arg(roi.x()).arg(roi.y()).arg(roi.width() * 1.5).arg(roi.height()));
        requests.clear();
        evaluate(QStringLiteral("imageProcessor.procCurrentRoi()"));
        QCOMPARE(requests.size(), 0);
        // Twice as wide: zoomed in past half the width, a new request.
        evaluate(QStringLiteral("imageProcessor.currentProc = ({ uid: \"%1\", changesCount: %2, roi: Qt.rect(%3, %4, %5, %6) })")
                     .arg(path).arg(changes.toInt()).arg(roi.x()).arg(roi.y()).arg(roi.width() * 2.5).arg(roi.height()));
        requests.clear();
        evaluate(QStringLiteral("imageProcessor.procCurrentRoi()"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(evaluate(QStringLiteral("imageProcessor.currentProc.roi")).toRectF(), roi);
        // While loading or exporting nothing is sent.
        evaluate(QStringLiteral("imageProcessor.currentProc = ({})"));
        evaluate(QStringLiteral("imageExporter.setState({ currentIndex: 0 })"));
        QVERIFY(evaluate(QStringLiteral("imageExporter.isExporting")).toBool());
        requests.clear();
        evaluate(QStringLiteral("imageProcessor.procCurrentRoi()"));
        QCOMPARE(requests.size(), 0);
        evaluate(QStringLiteral("imageExporter.reset()"));
    }

    void procFullBounds_data()
    {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("whole image") << QRectF(0, 0, 1, 1) << 0.0 << QRectF(0, 0, 200, 100);
        QTest::newRow("turned crop stays inside") << QRectF(0.5, 0, 0.5, 0.5) << 0.3 << QRectF(0, 0, 0, 0);
        QTest::newRow("too wide cut at x = 0") << QRectF(0, 0, 1, 1) << M_PI / 4 << QRectF(0, 0, 200, 100);
    }

    // The whole-image request keeps its region inside the image.
    void procFullBounds()
    {
        QFETCH(QRectF, crop);
        QFETCH(double, rotation);
        QFETCH(QRectF, expected);
        freshWindow();
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("full.jpg"), 200, 100)));
        QTRY_VERIFY(evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image).width === 200")).toBool());
        evaluate(QStringLiteral("controlState.setCrop(Qt.rect(%1, %2, %3, %4), %5)")
                     .arg(crop.x()).arg(crop.y()).arg(crop.width()).arg(crop.height()).arg(rotation));
        evaluate(QStringLiteral("imageProcessor.procFull()"));
        const QRectF roi = evaluate(QStringLiteral("imageProcessor.currentProc.roi")).toRectF();
        QVERIFY(roi.x() >= 0 && roi.y() >= 0);
        QVERIFY2(roi.right() <= 200.0001 && roi.bottom() <= 100.0001, qPrintable(QStringLiteral("%1 %2 %3 %4")
                 .arg(roi.x()).arg(roi.y()).arg(roi.width()).arg(roi.height())));
        if (!expected.isEmpty())
            QCOMPARE(roi, expected);
        else
            QVERIFY(roi.width() > 100 && roi.height() > 50);
    }

    // An analysis answer for an input that is no longer current changes
    // nothing.
    void staleAutopilotResult()
    {
        freshWindow();
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("stale.jpg"))));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        evaluate(QStringLiteral("controlState.setAutoPilotStatus(1)"));
        const QString before = json(QStringLiteral("imageProcessor.problems"));
        const QString masks = json(QStringLiteral("imageProcessor.maskTextures"));
        evaluate(QStringLiteral("imageProcessor.autoProblemsUpdated(\"/old/uid.jpg\", ({ faceCount: 3, faceLandmarks: [[1, 2, 3, 4, 1]] }))"));
        evaluate(QStringLiteral("imageProcessor.autoPilotFinished(\"/old/uid.jpg\", ({}))"));
        evaluate(QStringLiteral("imageProcessor.maskGenerated(\"/old/uid.jpg\", ({ a: 1 }), ({}))"));
        QCOMPARE(json(QStringLiteral("imageProcessor.problems")), before);
        QCOMPARE(json(QStringLiteral("imageProcessor.faceLandmarks")), QStringLiteral("[]"));
        QCOMPARE(json(QStringLiteral("imageProcessor.maskTextures")), masks);
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.autoPilot")).toInt(), 1);
        // The current input's answer is taken.
        evaluate(QStringLiteral("imageProcessor.autoProblemsUpdated(imageProcessor.inputImage.uid, ({ faceCount: 2, autoFaces: [1] }))"));
        QCOMPARE(json(QStringLiteral("imageProcessor.faceProblems")),
                 QStringLiteral("{\"autoFaces\":[1],\"subjectFaces\":[],\"totalFaces\":2}"));
    }

    // The image's subject decision, arriving after a Sharpen filter took
    // the "All" fallback under "Auto", becomes the filter's selection and
    // the image's; a late answer for another input changes neither.
    void lateSubjectDecision()
    {
        freshWindow();
        evaluate(QStringLiteral("mainSettings.autopilotSubjectType = \"Auto\""));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("decision.jpg"), 200, 100)));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        // The image's own analysis has answered: every later answer is the test's.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("typeof controlState.getEmbeddingIntelligence().subjectDecision"))
                                     .toString() == QLatin1String("string"), 20000);
        evaluate(QStringLiteral("controlState.setEmbeddingIntelligence({})"));
        const QString name = inPanel(QStringLiteral("_state.addFilterToHistory('Sharpen')")).toString();
        const QString model = QStringLiteral("controlState.getSubjectSettings(\"%1\").model").arg(name);
        const QString stored = QStringLiteral("controlState.getEmbeddingIntelligence().subjectDecision");
        QCOMPARE(evaluate(model).toString(), QStringLiteral("All"));
        evaluate(QStringLiteral("imageProcessor.embeddingIntelligenceFinished(\"/old/decision.jpg|1\", ({ subjectDecision: \"Sky\" }))"));
        QCOMPARE(evaluate(model).toString(), QStringLiteral("All"));
        QVERIFY(evaluate(stored).toString() != QLatin1String("Sky"));
        evaluate(QStringLiteral("imageProcessor.embeddingIntelligenceFinished(imageProcessor.inputImage.uid, ({ subjectDecision: \"Sky\" }))"));
        QCOMPARE(evaluate(model).toString(), QStringLiteral("Sky"));
        QCOMPARE(evaluate(stored).toString(), QStringLiteral("Sky"));
    }

    void loadingErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("exporterText");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("left");
        QTest::newRow("empty") << QString() << false << true << QString() << false << 1;
        QTest::newRow("exporting, file there") << QStringLiteral("bad data") << true << true
                                               << QStringLiteral("Could not read image") << false << 1;
        QTest::newRow("exporting, file gone") << QStringLiteral("bad data") << true << false
                                              << QStringLiteral("Image no longer exists") << false << 1;
        QTest::newRow("not exporting") << QStringLiteral("bad data") << false << true << QString() << true << 0;
    }

    // A failed read fails the export's row, or tells the user and closes
    // the image.
    void loadingErrors()
    {
        QFETCH(QString, error);
        QFETCH(bool, exporting);
        QFETCH(bool, fileExists);
        QFETCH(QString, exporterText);
        QFETCH(bool, prompt);
        QFETCH(int, left);
        freshWindow();
        const QString path = writeJpeg(QStringLiteral("error.jpg"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_COMPARE(evaluate(QStringLiteral("imageReader.loading")).toBool(), false);
        if (!fileExists)
            QFile::remove(path);
        // The export's row of the image, its batch under way or not started:
        // a restored snapshot is the whole list, in place of the row the
        // dialog made when the image opened.
        evaluate(QStringLiteral("controlState.selectedImages = [0]"));
        evaluate(QStringLiteral("saveDialog.exportModel.clear()"));
        evaluate(QStringLiteral("imageExporter.setState({ currentIndex: %1, model: [{ inputFile: \"%2\", status: \"Queued\" }] })")
                     .arg(exporting ? 0 : -1).arg(path));
        QCOMPARE(evaluate(QStringLiteral("imageExporter.isExporting")).toBool(), exporting);
        evaluate(QStringLiteral("_private.loadingError(\"%1\")").arg(error));
        // A closed image takes its row with it.
        QCOMPARE(evaluate(QStringLiteral("saveDialog.exportModel.count")).toInt(), left);
        if (left > 0)
            QCOMPARE(evaluate(QStringLiteral("saveDialog.exportModel.get(0).status")).toString(),
                     exporterText.isEmpty() ? QStringLiteral("Queued") : QStringLiteral("Error: ") + exporterText);
        // The exporter warns about the row it fails.
        m_warnings.removeIf([](const QString &warning) { return warning.startsWith(QLatin1String("Image proc error:")); });
        QCOMPARE(evaluate(QStringLiteral("imageReadErrorPrompt.visible")).toBool(), prompt);
        if (prompt) {
            QCOMPARE(evaluate(QStringLiteral("imageReadErrorPrompt.text")).toString(), QStringLiteral("Cannot open file: ") + path);
            QCOMPARE(evaluate(QStringLiteral("imageReadErrorPrompt.detailedText")).toString(), error);
            QCOMPARE(evaluate(QStringLiteral("imageReader.filepath")).toString(), QString());
            evaluate(QStringLiteral("imageReadErrorPrompt.close()"));
            // A message box shown on a platform without size hints says so.
            m_warnings.removeIf([](const QString &warning) { return warning.contains(QLatin1String("propagateSizeHints")); });
        }
        QCOMPARE(loaded().size(), left);
        evaluate(QStringLiteral("imageExporter.reset(); saveDialog.exportModel.clear()"));
    }

    void faceIndices_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("problems");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("written");
        QTest::newRow("same faces in another order")
            << QStringLiteral("{\"faceOption\": \"auto\", \"selectedFaces\": [10, 2]}")
            << QStringLiteral("{\"autoFaces\": [2, 10], \"subjectFaces\": []}") << QStringLiteral("[10,2]") << false;
        QTest::newRow("custom keeps its faces")
            << QStringLiteral("{\"faceOption\": \"custom\", \"selectedFaces\": [3]}")
            << QStringLiteral("{\"autoFaces\": [1], \"subjectFaces\": []}") << QStringLiteral("[3]") << false;
        QTest::newRow("subject faces taken, sorted as text")
            << QStringLiteral("{\"faceOption\": \"subject\", \"selectedFaces\": []}")
            << QStringLiteral("{\"autoFaces\": [], \"subjectFaces\": [2, 10]}") << QStringLiteral("[10,2]") << true;
        QTest::newRow("no option loses its faces")
            << QStringLiteral("{\"selectedFaces\": [1]}")
            << QStringLiteral("{\"autoFaces\": [1], \"subjectFaces\": []}") << QStringLiteral("[]") << true;
    }

    // Each face filter's selection follows its face option; an equal list
    // writes nothing.
    void faceIndices()
    {
        QFETCH(QString, params);
        QFETCH(QString, problems);
        QFETCH(QString, expected);
        QFETCH(bool, written);
        evaluate(QStringLiteral("controlState.reset()"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("faces.jpg"))));
        evaluate(QStringLiteral("controlState.initializeFilter(\"Face Recovery\", \"Face Recovery\")"));
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Face Recovery\"])"));
        evaluate(QStringLiteral("controlState.setParams(\"Face Recovery\", %1)").arg(params));
        evaluate(QStringLiteral("imageProcessor.faceProblems = %1").arg(problems));
        QSignalSpy changed(object(QStringLiteral("controlState")), SIGNAL(currentControlsChanged()));
        evaluate(QStringLiteral("_private.updateFaceIndices()"));
        QCOMPARE(changed.size() > 0, written);
        QCOMPARE(json(QStringLiteral("controlState.currentControls[\"Face Recovery\"].params.selectedFaces")), expected);
        evaluate(QStringLiteral("controlState.reset()"));
    }

    // The reader starts a read only for another file, or when forced.
    void readerLoadImage()
    {
        const QString path = writeJpeg(QStringLiteral("reader.jpg"));
        QVERIFY(evaluate(QStringLiteral("imageReader.loadImage(\"%1\")").arg(path)).toBool());
        QTRY_VERIFY(evaluate(QStringLiteral("imageReader.imagedata.filepath === \"%1\"").arg(path)).toBool());
        QSignalSpy reads(object(QStringLiteral("imageReader")), SIGNAL(filepathChanged()));
        QCOMPARE(evaluate(QStringLiteral("imageReader.loadImage(\"%1\")").arg(path)).toBool(), false);
        QCOMPARE(reads.size(), 0);
        QSignalSpy delivered(object(QStringLiteral("imageReader")), SIGNAL(imagedataChanged()));
        QCOMPARE(evaluate(QStringLiteral("imageReader.loadImage(\"%1\", true)").arg(path)).toBool(), true);
        QCOMPARE(reads.size(), 2);
        QTRY_VERIFY(evaluate(QStringLiteral("imageReader.imagedata.filepath === \"%1\"").arg(path)).toBool());
    }

    // A failed estimate reaches the export dialog only for a path whose
    // estimate is outstanding: its row shows the reason.
    void failedEstimates()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\"])")));
        QTRY_COMPARE(evaluate(QStringLiteral("saveDialog.exportModel.count")).toInt(), 2);
        evaluate(withPhotos(QStringLiteral("imageWriter.filesBeingEstimated = [\"/photos/a.jpg\", \"/photos/a.jpg\"]")));
        evaluate(withPhotos(QStringLiteral("imageWriter.errorSaving(\"/photos/b.jpg\", \"no space\")")));
        QCOMPARE(evaluate(QStringLiteral("saveDialog.exportModel.get(1).fileSizeError")).toString(), QString());
        QCOMPARE(json(QStringLiteral("imageWriter.filesBeingEstimated")),
                 withPhotos(QStringLiteral("[\"/photos/a.jpg\",\"/photos/a.jpg\"]")));
        evaluate(withPhotos(QStringLiteral("imageWriter.errorSaving(\"/photos/a.jpg\", \"no space\")")));
        QCOMPARE(evaluate(QStringLiteral("saveDialog.exportModel.get(0).fileSizeError")).toString(),
                 QStringLiteral("no space"));
        QCOMPARE(json(QStringLiteral("imageWriter.filesBeingEstimated")), QStringLiteral("[]"));
        // A request without a file asks nothing.
        evaluate(QStringLiteral("imageWriter.estimateFileSizeRequest(({}))"));
        QCOMPARE(json(QStringLiteral("imageWriter.filesBeingEstimated")), QStringLiteral("[]"));
        m_warnings.clear(); // the failures are logged as errors
    }

    void drops_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("drops on") << true;
        QTest::newRow("drops off") << false;
    }

    // A JPEG and a text file dropped on the window: the JPEG opens as the
    // current image and the text file is reported.
    void drops()
    {
        QFETCH(bool, enabled);
        freshWindow();
        m_integrations->setup(qApp, nullptr);
        m_integrations->setDropEnabledInCLIPluginData(enabled);
        const QString jpeg = writeJpeg(QStringLiteral("dropped.jpg"));
        const QString text = folder(QStringLiteral("images")) + QStringLiteral("/notes.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image");
        file.close();

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(text)});
        const QPointF point(400, 300);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(quickWindow(), &enter);
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(quickWindow(), &move);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(quickWindow(), &drop);
        QTest::qWait(200);
        if (enabled) {
            QCOMPARE(loaded(), QStringList{QFileInfo(jpeg).canonicalFilePath()});
            QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 0);
            QVERIFY(evaluate(QStringLiteral("invalidImagesErrorPrompt.visible")).toBool());
            evaluate(QStringLiteral("invalidImagesErrorPrompt.close()"));
            m_warnings.clear(); // the text file is warned about
        } else {
            QCOMPARE(loaded(), QStringList());
            QVERIFY(!evaluate(QStringLiteral("invalidImagesErrorPrompt.visible")).toBool());
        }
        m_integrations->cleanup();
        m_warnings.clear(); // the text file is warned about
    }

    // ---- The title bar, the header and the command handler ----

private:
    // The header's item of that objectName.
    QObject *headerItem(const QString &name) const
    {
        QObject *header = m_window->findChild<QObject *>(QStringLiteral("winWindowHeader"));
        return header ? header->findChild<QObject *>(name) : nullptr;
    }

    // Loads the photographs a, b, c (and d) of the test folder; `current`
    // becomes current.
    void openPhotos(int count, int current = 0)
    {
        QStringList paths;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "b.png"})
            paths.append(QStringLiteral("\"/photos/%1\"").arg(QLatin1String(name)));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([%1])").arg(paths.mid(0, count).join(u','))));
        evaluate(QStringLiteral("controlState.currentIndex = %1").arg(current));
        QCOMPARE(loaded().size(), count);
    }

    // The strip's selection, sorted.
    QList<int> stripSelection()
    {
        const QVariantList rows = evaluate(QStringLiteral("Array.from(openFilesView.imageModel.selectedItems).sort()"))
                                      .toList();
        QList<int> out;
        for (const QVariant &row : rows)
            out.append(row.toInt());
        return out;
    }

private slots:
    // Linux takes the title bar with the in-window menu bar and the header
    // row under it; the pane starts below both.
    void titleBarAndHeaderRow()
    {
        QObject *bar = evaluate(QStringLiteral("titleBar.item")).value<QObject *>();
        QVERIFY(bar);
        QCOMPARE(QString::fromUtf8(bar->metaObject()->className()).section(u'_', 0, 0), QStringLiteral("WinTitleBar"));
        QVERIFY(evaluate(QStringLiteral("titleBar.item.menuBarItem !== null")).toBool());
        QVERIFY(evaluate(QStringLiteral("windowAgent.titleBar() === titleBar.item")).toBool());
        QObject *row = object(QStringLiteral("winWindowHeader"));
        QVERIFY(row->property("active").toBool());
        QCOMPARE(row->property("height").toInt(), 48);
        QCOMPARE(row->property("y").toInt(), 33);
        QVERIFY(headerItem(QStringLiteral("exportButton")));
        QCOMPARE(evaluate(QStringLiteral("visibleControls.anchors.topMargin")).toInt(), 32 + 1 + 48 + 1);
    }

    // With no image only the Help button (while its flag is on and the
    // account service answers), the version and the account button remain.
    void headerWithoutImage()
    {
        for (const char *name : {"viewModeToggle", "exportButton", "imageFilename", "rawTag", "cameraProfileTag"})
            QVERIFY2(!headerItem(QLatin1String(name)) || !headerItem(QLatin1String(name))->property("visible").toBool(),
                     name);
        QObject *version = headerItem(QStringLiteral("versionLabel"));
        QVERIFY(version->property("visible").toBool());
        QCOMPARE(version->property("text").toString(),
                 QStringLiteral("v") + evaluate(QStringLiteral("appContext.appVersion")).toString());
        QVERIFY(headerItem(QStringLiteral("userInfo"))->property("visible").toBool());
        // The flag alone does not show Help: the account service is off.
        evaluate(QStringLiteral("mainSettings.featureFlags = { \"headerhelp\": { \"key\": \"on\" } }"));
        QVERIFY(!headerItem(QStringLiteral("getHelpButton"))->property("visible").toBool());
        QVERIFY(!headerItem(QStringLiteral("indicatorSlot"))->property("visible").toBool());

        openPhotos(1);
        QTRY_VERIFY(headerItem(QStringLiteral("exportButton"))->property("visible").toBool());
        QVERIFY(headerItem(QStringLiteral("viewModeToggle"))->property("visible").toBool());
        QObject *title = headerItem(QStringLiteral("imageFilename"));
        QVERIFY(title && title->property("visible").toBool());
        QCOMPARE(title->property("text").toString(), QStringLiteral("a.jpg"));
        QVERIFY(!headerItem(QStringLiteral("rawTag"))->property("visible").toBool());
        QVERIFY(!headerItem(QStringLiteral("cameraProfileTag"))->property("visible").toBool());
    }

    // The Export button opens the export dialog, not as a quick export, and
    // counts the export.
    void exportButtonOpensTheDialog()
    {
        openPhotos(1);
        QObject *button = headerItem(QStringLiteral("exportButton"));
        QTRY_VERIFY(button->property("visible").toBool());
        QVERIFY(button->property("enabled").toBool());
        const int count = evaluate(QStringLiteral("mainSettings.exportsCount")).toInt();
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("mainSettings.exportsCount")).toInt(), count + 1);
        evaluate(QStringLiteral("saveDialog.hide()"));
        // A long-render dialog disables it.
        evaluate(QStringLiteral("brisaProgressDialogLoader.active = true"));
        QVERIFY(!button->property("enabled").toBool());
        QVERIFY(!headerItem(QStringLiteral("viewModeToggle"))->property("enabled").toBool());
        evaluate(QStringLiteral("brisaProgressDialogLoader.active = false"));
    }

    void exportButtonText_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("standalone, one") << QString() << 1 << "Export image";
        QTest::newRow("standalone, three") << QString() << 3 << "Export 3 images";
        QTest::newRow("Lightroom Classic, one") << "Adobe Lightroom Classic" << 1 << "Export to Adobe LrC";
        QTest::newRow("Photoshop, two") << "Adobe Photoshop" << 2 << "Export 2 images to Adobe Photoshop";
    }

    void exportButtonText()
    {
        QFETCH(QString, host);
        QFETCH(int, selected);
        QFETCH(QString, text);
        if (host.isEmpty()) {
            freshWindow();
            openPhotos(3);
        } else {
            QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true; pluginDisplayName = \"%1\"").arg(host)));
            evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\","
                                               " \"/photos/c.jpg\"])")));
        }
        QList<int> rows;
        for (int i = 0; i < selected; ++i)
            rows.append(i);
        object(QStringLiteral("controlState"))->setProperty("selectedImages", QVariant::fromValue(rows));
        QTRY_COMPARE(headerItem(QStringLiteral("exportButton"))->property("text").toString(), text);
    }

    // At 1280 px the file name may take 324 px; a title of 28 characters
    // gets its hover tip, one of 27 not.
    void titleWidthAndTip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tip");
        QTest::newRow("27 characters") << "abcdefghijklmnopqrstuvw.jpg" << false;
        QTest::newRow("28 characters") << "abcdefghijklmnopqrstuvwx.jpg" << true;
    }

    void titleWidthAndTip()
    {
        QFETCH(QString, name);
        QFETCH(bool, tip);
        QCOMPARE(name.size(), tip ? 28 : 27);
        freshWindow();
        quickWindow()->setWidth(1280);
        // The start-up fits the window to this platform's 800 px screen; the
        // new width reaches the items through the event loop.
        QTRY_COMPARE(evaluate(QStringLiteral("titleBar.width")).toReal(), 1280.0);
        const QString path = writeJpeg(name);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QObject *title = headerItem(QStringLiteral("imageFilename"));
        QTRY_COMPARE(title->property("text").toString(), name);
        QCOMPARE(title->property("preferredWidth").toReal(), 324.0);
        QVERIFY(title->property("width").toReal() <= 324.0);
        QCOMPARE(headerItem(QStringLiteral("filenameTip"))->property("hoverEnabled").toBool(), tip);
    }

    // Total 0 keeps the update badge, a total above 0 or an installer
    // written shows the progress.
    void indicatorChoice()
    {
        QJsonArray records{QJsonObject{{"version", QStringLiteral("9.0.0")}, {"is_compatible", true}}};
        const QString list = folder(QStringLiteral("updates")) + QStringLiteral("/indicator.json");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(records).toJson());
        file.close();
        evaluate(QStringLiteral("mainSettings.snoozeUpdateDialogUntil = new Date(2999, 0, 1)"));
        evaluate(QStringLiteral("updateChecker.listUrl = \"%1\"").arg(QUrl::fromLocalFile(list).toString()));
        QSignalSpy available(object(QStringLiteral("updateChecker")), SIGNAL(updateAvailable(bool)));
        evaluate(QStringLiteral("tAuth.refresh(false)"));
        QVERIFY(available.wait(5000));
        QVERIFY(evaluate(QStringLiteral("updateChecker.isUpdateAvailable")).toBool());

        struct Step {
            const char *change;
            const char *shown;
        };
        const Step steps[] = {
            {"", "updateIndicatorComponent"},
            {"titleBar.isDownloading = true", "updateIndicatorComponent"},
            {"titleBar.fullDownloadAmount = 120", "downloadProgressIndicatorComponent"},
            {"titleBar.isDownloading = false; titleBar.fullDownloadAmount = 0", "updateIndicatorComponent"},
            {"titleBar.finished = true", "downloadProgressIndicatorComponent"},
            {"titleBar.finished = false; titleBar.isVerifying = true", "downloadProgressIndicatorComponent"},
        };
        QObject *slot = headerItem(QStringLiteral("indicatorSlot"));
        for (const Step &step : steps) {
            evaluate(QLatin1String(step.change));
            QVERIFY2(evaluate(QStringLiteral("titleBar.indicatorToShow === %1").arg(QLatin1String(step.shown))).toBool(),
                     step.change);
            QVERIFY(slot->property("visible").toBool());
            QVERIFY(slot->property("item").value<QObject *>());
            QVERIFY(slot->property("width").toReal() > 0);
        }
        evaluate(QStringLiteral("updateDialogLoader.active = false"));
    }

    // The toggle stores the mode picked and puts the preview in it; it
    // selects the stored mode whenever it shows again, also at the next
    // start.
    void viewModeToggle()
    {
        openPhotos(1);
        QObject *toggle = headerItem(QStringLiteral("viewModeToggle"));
        QTRY_VERIFY(toggle->property("visible").toBool());
        QCOMPARE(toggle->property("value").toInt(), 1); // the stored default
        QCOMPARE(evaluate(QStringLiteral("previewPanel.viewMode")).toInt(), 1);
        QObject *splitButton = nullptr;
        const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("toggleButton2"))
                    splitButton = child;
                find(child);
            }
        };
        find(qobject_cast<QQuickItem *>(toggle));
        QVERIFY(splitButton);
        QMetaObject::invokeMethod(splitButton, "clicked");
        QCOMPARE(evaluate(QStringLiteral("mainSettings.lastViewMode")).toInt(), 2);
        QCOMPARE(evaluate(QStringLiteral("previewPanel.viewMode")).toInt(), 2);

        // A crop hides it; the View menu's switch leaves it and the setting.
        placePanelDoubles();
        switchEditMode(1);
        QVERIFY(!toggle->property("visible").toBool());
        switchEditMode(0);
        QVERIFY(toggle->property("visible").toBool());
        QCOMPARE(toggle->property("value").toInt(), 2);
        evaluate(QStringLiteral("appMenuHandler.switchView(0)"));
        QCOMPARE(evaluate(QStringLiteral("previewPanel.viewMode")).toInt(), 0);
        QCOMPARE(toggle->property("value").toInt(), 2);
        QCOMPARE(evaluate(QStringLiteral("mainSettings.lastViewMode")).toInt(), 2);

        // The next start selects the stored mode and puts the preview in it.
        unload();
        QFile::remove(sessionFile());
        QVERIFY(loadWindow());
        openPhotos(1);
        toggle = headerItem(QStringLiteral("viewModeToggle"));
        QTRY_VERIFY(toggle->property("visible").toBool());
        QCOMPARE(toggle->property("value").toInt(), 2);
        QCOMPARE(evaluate(QStringLiteral("previewPanel.viewMode")).toInt(), 2);
    }

    // The window starts with no row in any menu of the bar; the menu opened
    // first makes its rows, every one, and no other menu's. Its keys work
    // before (partsAfterFirstFrame presses one).
    void menuRowsOnFirstOpen()
    {
        reloadWindow();
        QObject *bar = evaluate(QStringLiteral("titleBar.item.menuBarItem")).value<QObject *>();
        QVERIFY(bar);
        const QString menus = QStringLiteral(
            "(function() { const bar = titleBar.item.menuBarItem; const counts = [];"
            " for (let m = 0; m < bar.count; ++m) { const menu = bar.menuAt(m); counts.push(menu.count);"
            " for (let i = 0; i < menu.entries.length; ++i) if (menu.entries[i].entries)"
            " counts.push(menu.entries[i].count); }"
            " return counts.join(' '); })()");
        QCOMPARE(evaluate(menus).toString(), QStringLiteral("0 0 0 0 0 0 0 0"));
        evaluate(QStringLiteral("titleBar.item.menuBarItem.menuAt(0).open()"));
        QTRY_VERIFY(evaluate(QStringLiteral("titleBar.item.menuBarItem.menuAt(0).opened")).toBool());
        QCOMPARE(evaluate(menus).toString(), QStringLiteral("8 0 0 0 0 0 0 0"));
        QCOMPARE(evaluate(QStringLiteral("titleBar.item.menuBarItem.menuAt(0).itemAt(7).text")).toString(),
                 QStringLiteral("Exit"));
        evaluate(QStringLiteral("titleBar.item.menuBarItem.menuAt(0).close()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("titleBar.item.menuBarItem.menuAt(0).visible")).toBool());
    }

    // Every one of the forty menu signals is connected, and the handler has
    // the function it calls.
    void menuWiring_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("function");
        const QVariantList pairs = [] {
            QVariantList out;
            const char *names[][2] = {
                {"openAbout()", "openAbout"}, {"openPreferences(QString)", "openPreferences"},
                {"openFile()", "openFile"}, {"openRecentFile(QString)", "openRecentFile"}, {"save(bool)", "save"},
                {"closeImage()", "closeImage"}, {"closeSelectedImages()", "closeSelectedImages"},
                {"closeAllImages()", "closeAllImages"}, {"showFile()", "showFile"}, {"exit()", "exit"},
                {"checkForUpdates()", "checkForUpdates"}, {"undo()", "undo"}, {"redo()", "redo"},
                {"applyEdits()", "applyEdits"}, {"cancelEdits()", "cancelEdits"}, {"toggleMode()", "toggleMode"},
                {"switchBrushType()", "switchBrushType"}, {"decreaseBrush()", "decreaseBrush"},
                {"increaseBrush()", "increaseBrush"}, {"decreaseFeathering()", "decreaseFeathering"},
                {"increaseFeathering()", "increaseFeathering"}, {"resetCrop()", "resetCrop"},
                {"toggleCropAspectLock()", "toggleCropAspectLock"}, {"swapCropAspectRatio()", "swapCropAspectRatio"},
                {"zoomToFit()", "zoomToFit"}, {"resetZoom()", "resetZoom"}, {"zoomIn()", "zoomIn"},
                {"zoomOut()", "zoomOut"}, {"switchView(int)", "switchView"}, {"toggleFilmstrip()", "toggleFilmstrip"},
                {"selectAll()", "selectAllImages"}, {"deselectAll()", "deselectAllImages"},
                {"invertSelection()", "invertSelection"}, {"nextImage()", "rightArrowKey"},
                {"prevImage()", "leftArrowKey"}, {"openFeedbackUrl()", "openFeedbackUrl"},
                {"openIssueUrl()", "openIssueUrl"}, {"openUrl(QString)", "openUrl"}, {"openLogDir()", "openLogDir"},
                {"openPresetsDir()", "openPresetsDir"},
            };
            for (const auto &pair : names)
                out.append(QStringList{QLatin1String(pair[0]), QLatin1String(pair[1])});
            return out;
        }();
        QCOMPARE(pairs.size(), 40);
        for (const QVariant &pair : pairs) {
            const QStringList names = pair.toStringList();
            QTest::newRow(qPrintable(names.at(0))) << names.at(0) << names.at(1);
        }
    }

    void menuWiring()
    {
        QFETCH(QString, signal);
        QFETCH(QString, function);
        QObject *menu = evaluate(QStringLiteral("titleBar.item.menuBarItem")).value<QObject *>();
        QVERIFY(menu);
        const int index = menu->metaObject()->indexOfSignal(signal.toLatin1().constData());
        QVERIFY2(index >= 0, qPrintable(signal));
        // The protected test, reached through a class of our own.
        struct SignalPeek : QObject {
            static bool connected(const QObject *object, const QMetaMethod &method)
            {
                return (object->*(&SignalPeek::isSignalConnected))(method);
            }
        };
        QVERIFY(SignalPeek::connected(menu, menu->metaObject()->method(index)));
        QVERIFY(evaluate(QStringLiteral("typeof appMenuHandler.%1 === \"function\"").arg(function)).toBool());
    }

    // What some commands reach when the menu emits them.
    void menuCommands()
    {
        openPhotos(3, 1);
        QObject *menu = evaluate(QStringLiteral("titleBar.item.menuBarItem")).value<QObject *>();
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "nextImage");
        QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 2);
        QMetaObject::invokeMethod(menu, "prevImage");
        QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 1);
        QMetaObject::invokeMethod(menu, "switchView", Q_ARG(int, 2));
        QCOMPARE(evaluate(QStringLiteral("previewPanel.viewMode")).toInt(), 2);
        const bool expanded = evaluate(QStringLiteral("_private.isFileViewExpanded")).toBool();
        QMetaObject::invokeMethod(menu, "toggleFilmstrip");
        QCOMPARE(evaluate(QStringLiteral("_private.isFileViewExpanded")).toBool(), !expanded);
        QMetaObject::invokeMethod(menu, "openAbout");
        QVERIFY(evaluate(QStringLiteral("aboutDialogLoader.active")).toBool());
        evaluate(QStringLiteral("aboutDialogLoader.active = false"));
        QMetaObject::invokeMethod(menu, "save", Q_ARG(bool, true));
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        // The quick export starts its batch at once: Escape pauses it and
        // keeps the dialog; Escape again hides it.
        QCOMPARE(evaluate(QStringLiteral("imageExporter.status")).toInt(), 0);
        QMetaObject::invokeMethod(menu, "cancelEdits");
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("imageExporter.status")).toInt(), 2);
        QMetaObject::invokeMethod(menu, "cancelEdits");
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QMetaObject::invokeMethod(menu, "closeAllImages");
        QVERIFY(evaluate(QStringLiteral("closeAllImagesPrompt.visible")).toBool());
        // A message box shown on a platform without size hints says so.
        m_warnings.removeIf([](const QString &warning) { return warning.contains(QLatin1String("propagateSizeHints")); });
        evaluate(QStringLiteral("closeAllImagesPrompt.close()"));
        QMetaObject::invokeMethod(menu, "closeImage");
        QCOMPARE(loaded().size(), 2);
        // Save is ignored while an edit mode is open.
        placePanelDoubles();
        switchEditMode(1);
        QMetaObject::invokeMethod(menu, "save", Q_ARG(bool, false));
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        switchEditMode(0);
    }

    // Return and Escape pressed in the window reach the menu bar's keys:
    // Return starts the render of the open card, the first Escape asks to
    // stop it, the second stops it.
    void menuKeysInTheWindow()
    {
        reloadWindow();
        openPhotos(1);
        switchEditMode(6);
        QVERIFY2(evaluate(QStringLiteral("_state.appMenuSettings.canApplyEdits")).toBool(),
                 "Apply edits is off in the card");
        QTest::keyClick(quickWindow(), Qt::Key_Return);
        QTRY_VERIFY2(evaluate(QStringLiteral("superFocusProgressDialogLoader.item !== null")).toBool(),
                     "Return did not start the render");
        QVERIFY2(evaluate(QStringLiteral("_state.appMenuSettings.canCancelEdits")).toBool(),
                 "Cancel edits is off while a render dialog is shown");
        QTest::keyClick(quickWindow(), Qt::Key_Escape);
        QTRY_VERIFY2(evaluate(QStringLiteral("superFocusProgressDialogLoader.item.cancelling")).toBool(),
                     "the first Escape did not ask to stop the render");
        QTest::keyClick(quickWindow(), Qt::Key_Escape);
        QTRY_VERIFY2(!evaluate(QStringLiteral("superFocusProgressDialogLoader.active")).toBool(),
                     "the second Escape left the render dialog shown");
        switchEditMode(0);
    }

    // Nothing closes while an edit mode is open or for an index outside
    // the images; an unmodified image closes at once.
    void closeImageGuards_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("editMode");
        QTest::addColumn<QStringList>("left");
        const QStringList all{"a.jpg", "b.jpg", "c.jpg"};
        QTest::newRow("current") << "appMenuHandler.closeImage()" << 0 << QStringList{"a.jpg", "c.jpg"};
        QTest::newRow("by index") << "appMenuHandler.closeImage(2)" << 0 << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("index too large") << "appMenuHandler.closeImage(3)" << 0 << all;
        QTest::newRow("negative index") << "appMenuHandler.closeImage(-1)" << 0 << all;
        QTest::newRow("crop open") << "appMenuHandler.closeImage()" << 1 << all;
        QTest::newRow("long render shown") << "brisaProgressDialogLoader.active = true; appMenuHandler.closeImage()"
                                           << 0 << all;
    }

    void closeImageGuards()
    {
        QFETCH(QString, call);
        QFETCH(int, editMode);
        QFETCH(QStringList, left);
        freshWindow();
        openPhotos(3, 1);
        if (editMode != 0) {
            placePanelDoubles();
            switchEditMode(editMode);
        }
        evaluate(call);
        QStringList names;
        for (const QString &path : loaded())
            names.append(QFileInfo(path).fileName());
        QCOMPARE(names, left);
        QVERIFY(!evaluate(QStringLiteral("closeWarningPrompt.visible")).toBool());
        evaluate(QStringLiteral("brisaProgressDialogLoader.active = false"));
    }

    // A modified image asks first; the prompt's Close closes exactly the
    // image asked about, even after another became current.
    void closePromptClosesTheImageAskedAbout()
    {
        freshWindow();
        openPhotos(3, 0);
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Sharpen\"], controlState.loadedImages[2])"));
        const bool modified = evaluate(QStringLiteral("controlState.isModifiedFromAutopilot(controlState.loadedImages[2])"))
                                  .toBool();
        if (!modified)
            QSKIP("the controller does not count a filter order change as a modification");
        evaluate(QStringLiteral("appMenuHandler.closeImage(2)"));
        QVERIFY(evaluate(QStringLiteral("closeWarningPrompt.visible")).toBool());
        // A message box shown on a platform without size hints says so.
        m_warnings.removeIf([](const QString &warning) { return warning.contains(QLatin1String("propagateSizeHints")); });
        QCOMPARE(evaluate(QStringLiteral("_private.imageToClose")).toInt(), 2);
        QCOMPARE(loaded().size(), 3);
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        evaluate(QStringLiteral("closeWarningPrompt.closeClicked()"));
        QStringList names;
        for (const QString &path : loaded())
            names.append(QFileInfo(path).fileName());
        QCOMPARE(names, (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(evaluate(QStringLiteral("_private.imageToClose")).toInt(), -1);
        QVERIFY(!evaluate(QStringLiteral("_private.closeWarningShown")).toBool());
        evaluate(QStringLiteral("closeWarningPrompt.close()"));
    }

    // The arrows through the window: one selected image moves with the
    // current one; several are cycled and wrap; nothing at the last image.
    void arrowNavigation_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QList<int>>("newSelected");
        QTest::newRow("one selected moves right") << 0 << QList<int>{0} << int(Qt::Key_Right) << 1 << QList<int>{1};
        QTest::newRow("one selected moves left") << 2 << QList<int>{2} << int(Qt::Key_Left) << 1 << QList<int>{1};
        QTest::newRow("several cycle") << 0 << QList<int>{0, 2} << int(Qt::Key_Right) << 2 << QList<int>{0, 2};
        QTest::newRow("several wrap") << 2 << QList<int>{0, 2} << int(Qt::Key_Right) << 0 << QList<int>{0, 2};
        QTest::newRow("several wrap left") << 1 << QList<int>{1, 3} << int(Qt::Key_Left) << 3 << QList<int>{1, 3};
        QTest::newRow("nothing at the last image") << 3 << QList<int>{1, 3} << int(Qt::Key_Right) << 3
                                                   << QList<int>{1, 3};
        QTest::newRow("nothing at the first image") << 0 << QList<int>{0} << int(Qt::Key_Left) << 0 << QList<int>{0};
    }

    void arrowNavigation()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(int, key);
        QFETCH(int, newCurrent);
        QFETCH(QList<int>, newSelected);
        freshWindow();
        openPhotos(4, current);
        QStringList rows;
        for (int row : selected)
            rows.append(QString::number(row));
        // The strip's selection and the controller's, as the strip keeps them.
        evaluate(QStringLiteral("(function() { const s = openFilesView.imageModel.selectedItems; s.clear();"
                                " for (const r of [%1]) s.add(r); controlState.selectedImages = [%1] })()")
                     .arg(rows.join(u',')));
        QCOMPARE(evaluate(QStringLiteral("controlState.selectedImages.length")).toInt(), selected.size());
        sendKey(QEvent::KeyPress, key, Qt::NoModifier);
        sendKey(QEvent::KeyRelease, key, Qt::NoModifier);
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), newCurrent);
        QTRY_COMPARE(stripSelection(), newSelected);
    }

    // The learning step on the current image: a Denoise filter moved from
    // Vureruviz's value, its model counted, presets by the analysis's levels.
    void personalization_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QVariantMap>("models");
        QTest::addColumn<QVariantMap>("presetShares");
        QTest::addColumn<int>("used");
        QTest::newRow("denoise moved, no preset") << true << "Severe Noise" << QStringList() << 0.045
                                                  << QVariantMap{{"Denoise-2-Severe Noise", 0.01}} << QVariantMap()
                                                  << 1;
        QTest::newRow("irwn never counted") << true << "irwn" << QStringList() << 0.045 << QVariantMap()
                                            << QVariantMap() << 1;
        QTest::newRow("learning off") << false << "Severe Noise" << QStringList() << 0.04 << QVariantMap()
                                      << QVariantMap{{"1-2-0-", 0.5}} << 0;
    }

    void personalization()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, model);
        QFETCH(QStringList, presets);
        QFETCH(double, offset);
        QFETCH(QVariantMap, models);
        QFETCH(QVariantMap, presetShares);
        QFETCH(int, used);
        freshWindow();
        openPhotos(1);
        // Vureruviz's own report and filters come first; the fixture replaces them.
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        evaluate(QStringLiteral("mainSettings.personalizationsEnabled = %1").arg(enabled ? "true" : "false"));
        const QString key = QStringLiteral("Denoise-2-%1-param1").arg(model);
        evaluate(QStringLiteral("mainSettings.rollingParamStrengths = Object.assign({}, mainSettings.rollingParamStrengths,"
                                " { \"%1\": 0.04 })").arg(key));
        // The image as the controller holds it after Vureruviz: one Denoise
        // filter at 0.50 against the proposed 0.45.
        const QString controls = QStringLiteral(
            "{ \"Denoise\": { \"category\": \"Denoise\", \"model\": \"%1\", \"params\": { \"param1\": 0.5 },"
            " \"enabled\": true }, \"presetsApplied\": %2 }")
                                     .arg(model, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(presets))
                                                                       .toJson(QJsonDocument::Compact)));
        evaluate(QStringLiteral("imageProcessor.problems = { \"auto_blur_level\": 1, \"auto_noise_level\": 2 }"));
        evaluate(QStringLiteral("controlState.setControls(0, %1, true)").arg(controls));
        evaluate(QStringLiteral("controlState.setAutopilotSettings({ \"Denoise\": { \"category\": \"Denoise\","
                                " \"model\": \"%1\", \"params\": { \"param1\": 0.45 }, \"enabled\": true } })")
                     .arg(model));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.presetsApplied.length")).toInt(), presets.size());
        evaluate(QStringLiteral("controlState.setFilterOrder([\"Denoise\"], controlState.currentImage)"));
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder")).toStringList(), QStringList{"Denoise"});
        evaluate(QStringLiteral("mainSettings.rollingModelSelections = ({})"));
        // A bucket holding only its "no preset" entry.
        evaluate(QStringLiteral("mainSettings.rollingPresetSelections = ({ \"1-2-0-\": 0.5 })"));
        const int before = evaluate(QStringLiteral("mainSettings.imagesUsedForPersonalization")).toInt();
        const int presetsBefore = evaluate(QStringLiteral("mainSettings.imagesUsedForPresets")).toInt();

        evaluate(QStringLiteral("controlState.updateUsageForPersonalizations()"));

        QVERIFY(qAbs(evaluate(QStringLiteral("mainSettings.rollingParamStrengths[\"%1\"]").arg(key)).toDouble()
                     - offset) < 1e-9);
        const QVariantMap learnedModels = evaluate(QStringLiteral("mainSettings.rollingModelSelections")).toMap();
        QCOMPARE(learnedModels.keys(), models.keys());
        for (auto it = models.cbegin(); it != models.cend(); ++it)
            QVERIFY(qAbs(learnedModels.value(it.key()).toDouble() - it.value().toDouble()) < 1e-9);
        const QVariantMap learnedPresets = evaluate(QStringLiteral("mainSettings.rollingPresetSelections")).toMap();
        QCOMPARE(learnedPresets.keys(), presetShares.keys());
        QCOMPARE(evaluate(QStringLiteral("mainSettings.imagesUsedForPersonalization")).toInt(), before + used);
        QCOMPARE(evaluate(QStringLiteral("mainSettings.imagesUsedForPresets")).toInt(),
                 presetsBefore + (presets.isEmpty() ? 0 : used));
    }

    // A host that can add results to its collections asks once before the
    // first export; the answer is stored and the export dialog follows.
    void addToCollectionsAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("no") << "No" << 0;
        QTest::newRow("yes") << "Yes" << 1;
    }

    void addToCollectionsAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, stored);
        QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true; isAddingToCollectionsSupported = true;"
                                                  " pluginDisplayName = \"Adobe Lightroom Classic\"")));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        const int count = evaluate(QStringLiteral("mainSettings.exportsCount")).toInt();
        evaluate(QStringLiteral("appMenuHandler.save(true)"));
        QVERIFY(evaluate(QStringLiteral("addToCollectionsDialogLoader.active")).toBool());
        QVERIFY(evaluate(QStringLiteral("addToCollectionsDialogLoader.quick")).toBool());
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("mainSettings.exportsCount")).toInt(), count);
        QTRY_VERIFY(evaluate(QStringLiteral("addToCollectionsDialogLoader.item.opened")).toBool());
        QVERIFY(evaluate(QStringLiteral("addToCollectionsDialogLoader.item.buttons.find(b => b.text === \"%1\")"
                                        ".onClicked() === undefined").arg(answer)).toBool());
        QTRY_VERIFY(!evaluate(QStringLiteral("addToCollectionsDialogLoader.active")).toBool());
        QCOMPARE(evaluate(QStringLiteral("mainSettings.addToCollections")).toInt(), stored);
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        evaluate(QStringLiteral("saveDialog.hide()"));
        // Answered: the next export opens the dialog at once.
        evaluate(QStringLiteral("appMenuHandler.save(false)"));
        QVERIFY(!evaluate(QStringLiteral("addToCollectionsDialogLoader.active")).toBool());
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("mainSettings.exportsCount")).toInt(), count + 1);
        evaluate(QStringLiteral("saveDialog.hide()"));
    }

    // The forwarding commands of the handler that open nothing outside.
    void handlerFallsBackWithoutAddresses()
    {
        // A build without the account site opens no feedback page.
        QCOMPARE(evaluate(QStringLiteral("appMenuHandler.communityUrl(\"/community/new-topic?category=a&tags=b\")"))
                     .toString(),
                 evaluate(QStringLiteral("appContext.accountUrl")).toString().isEmpty()
                     ? QString()
                     : evaluate(QStringLiteral("appContext.accountUrl")).toString()
                           + QStringLiteral("/my-account?redirect_to=%2Fcommunity%2Fnew-topic%3Fcategory%3Da%26tags%3Db"));
    }

    // ---- The strip in the window ----

private:
    // A script expression for the strip's tile of a row (null while the
    // list has none).
    static QString tileAt(int index)
    {
        return QStringLiteral("Array.from(openFilesView.children).find(c => c.objectName === \"tileList\")"
                              ".itemAtIndex(%1)")
            .arg(index);
    }

    // Clicks a tile in its middle as a pointer does: it arrives, then the
    // button is held a moment (the tile list takes a press and release of
    // the same instant for the start of a flick).
    QPointF stripClick(int index, Qt::MouseButton button)
    {
        const QPointF at = evaluate(tileAt(index) + QStringLiteral(".mapToItem(null, 50, 50)")).toPointF();
        QTest::mouseMove(quickWindow(), at.toPoint());
        QTest::qWait(50);
        QTest::mousePress(quickWindow(), button, Qt::NoModifier, at.toPoint());
        QTest::qWait(50);
        QTest::mouseRelease(quickWindow(), button, Qt::NoModifier, at.toPoint());
        return at;
    }

    // The tiles load their thumbnails asynchronously; a load that ends
    // after its window was torn down (a recycled tile outlives the window
    // until the next turn) touches the window that is gone, so a test
    // lets them finish before the next one unloads.
    static void settleThumbnails() { QTest::qWait(500); }

    // A click on the strip after the last tile.
    void clickBeyondTile(int last)
    {
        const QPointF beyond = evaluate(tileAt(last) + QStringLiteral(".mapToItem(null, 250, 50)")).toPointF();
        QTest::mouseMove(quickWindow(), beyond.toPoint());
        QTest::qWait(50);
        QTest::mouseClick(quickWindow(), Qt::LeftButton, Qt::NoModifier, beyond.toPoint(), 50);
    }

private slots:

    // The strip area shows with two or more images and nothing over it; its
    // strip gets the window's controller, menu and hover card.
    void stripHost_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("cover"); // run before looking
        QTest::addColumn<bool>("shown");
        QTest::newRow("one image") << 1 << QString() << false;
        QTest::newRow("two images") << 2 << QString() << true;
        QTest::newRow("three images") << 3 << QString() << true;
        QTest::newRow("export dialog") << 2 << QStringLiteral("saveDialog.show(false)") << false;
        QTest::newRow("collapsed") << 2 << QStringLiteral("previewPanel.setFileViewExpanded(false)") << false;
    }

    void stripHost()
    {
        QFETCH(int, images);
        QFETCH(QString, cover);
        QFETCH(bool, shown);
        freshWindow();
        const QStringList names{QStringLiteral("\"/photos/a.jpg\""), QStringLiteral("\"/photos/b.jpg\""),
                                QStringLiteral("\"/photos/c.jpg\"")};
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([%1])").arg(names.mid(0, images).join(u','))));
        if (!cover.isEmpty())
            evaluate(cover);
        QCOMPARE(evaluate(QStringLiteral("previewSeparator.visible")).toBool(), shown);
        if (shown)
            QTRY_COMPARE(evaluate(QStringLiteral("previewSeparator.height")).toInt(), 131);
        QVERIFY(evaluate(QStringLiteral("openFilesView.tooltip === openFileTooltip"
                                        " && openFilesView.contextMenu === rightClickMenu"
                                        " && openFilesView.controlState === controlState")).toBool());
        QCOMPARE(evaluate(QStringLiteral("openFilesView.imageModel.count")).toInt(), images);
        // The card's bottom edge is 48 px above the strip area.
        QCOMPARE(evaluate(QStringLiteral("openFileTooltip.y + openFileTooltip.height")).toInt(), -48);
        QVERIFY(!evaluate(QStringLiteral("openFileTooltip.visible")).toBool());
    }

    // Tiles clicked with the pointer, with Control and Shift held through
    // the window's key state, make the selection the controller gets.
    void stripClicksSelect()
    {
        freshWindow();
        evaluate(QStringLiteral("quentaDialogLoader.active = false"));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\","
                                           " \"/photos/c.jpg\", \"/photos/b.png\"])")));
        QTRY_COMPARE(evaluate(tileAt(3) + QStringLiteral(" !== null")).toBool(), true);
        const auto click = [this](int index) {
            stripClick(index, Qt::LeftButton);
        };
        const auto selected = [this]() {
            QCoreApplication::processEvents(); // the hand-off runs a turn later
            QTest::qWait(20);
            return evaluate(QStringLiteral("Array.from(controlState.selectedImages).join(\",\")")).toString();
        };
        // A click beyond the last tile changes nothing.
        clickBeyondTile(3);
        QCOMPARE(selected(), QStringLiteral("0"));
        click(2);
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 2);
        QCOMPARE(selected(), QStringLiteral("2"));
        sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QVERIFY(evaluate(QStringLiteral("openFilesView.ctrlPressed")).toBool());
        click(0);
        sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(selected(), QStringLiteral("0,2"));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 2);
        sendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(evaluate(QStringLiteral("openFilesView.shiftPressed")).toBool());
        click(3);
        sendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(selected(), QStringLiteral("2,3"));
        releaseModifiers();
        settleThumbnails();
    }

    // The preview's select-all and deselect-all go through the strip, so
    // its tiles and the controller agree.
    void stripSelectAllAndNone()
    {
        freshWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\","
                                           " \"/photos/c.jpg\"])")));
        evaluate(QStringLiteral("controlState.currentIndex = 1"));
        evaluate(QStringLiteral("previewPanel.selectAllImages()"));
        QCOMPARE(evaluate(QStringLiteral("openFilesView.imageModel.selectedItems.size")).toInt(), 3);
        QTRY_COMPARE(evaluate(QStringLiteral("Array.from(controlState.selectedImages).join(\",\")")).toString(),
                     QStringLiteral("0,1,2"));
        evaluate(QStringLiteral("previewPanel.deselectAllImages()"));
        QCOMPARE(evaluate(QStringLiteral("Array.from(openFilesView.imageModel.selectedItems).join(\",\")")).toString(),
                 QStringLiteral("1"));
        QTRY_COMPARE(evaluate(QStringLiteral("Array.from(controlState.selectedImages).join(\",\")")).toString(),
                     QStringLiteral("1"));
    }

    // Applying to one image that is not current refreshes its tile.
    void stripTileFollowsApply()
    {
        freshWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\"])")));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 0);
        QVERIFY(!evaluate(QStringLiteral("openFilesView.imageModel.get(1).enhancementEnabled")).toBool());
        evaluate(QStringLiteral("rightClickMenu.applyPresetToIndex(1, \"Clean\", { \"Denoise\": { \"enabled\": true,"
                                " \"category\": \"Denoise\", \"params\": {} } }, [\"Denoise\"])"));
        QVERIFY(evaluate(QStringLiteral("controlState.getFilterOrder(1).indexOf(\"Denoise\") >= 0")).toBool());
        QVERIFY(evaluate(QStringLiteral("openFilesView.imageModel.get(1).enhancementEnabled")).toBool());
        QVERIFY(!evaluate(QStringLiteral("openFilesView.imageModel.get(0).enhancementEnabled")).toBool());
    }

    void presetOnTheShownImageNotifiesOnce_data()
    {
        QTest::addColumn<QString>("apply");
        QTest::newRow("to the image") << QStringLiteral("applyPresetToIndex(0, 'Clean', preset, order)");
        QTest::newRow("to the selection") << QStringLiteral("applyPresetToSelected('Clean', preset, order)");
    }

    // A preset applied to the shown image from its menu, or to a selection
    // that holds it, reaches the stack as one change of the controls map,
    // then one of the order, which already sees the finished stack with its
    // locks.
    void presetOnTheShownImageNotifiesOnce()
    {
        QFETCH(QString, apply);
        freshWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 0);
        evaluate(QStringLiteral("controlState.selectedImages = [0]"));
        const QString seen = evaluate(QStringLiteral(
            "(function() { const seen = [];"
            "  const controls = () => seen.push('controls');"
            "  const rebuilt = () => { const denoise = controlState.currentControls['Denoise'];"
            "                        seen.push('order ' + (denoise ? denoise.locked : 'none')) };"
            "  controlState.currentControlsChanged.connect(controls);"
            "  controlState.filterOrderChanged.connect(rebuilt);"
            "  const preset = { 'Denoise': { 'enabled': true, 'category': 'Denoise', 'params': {} },"
            "                   'Enhance': { 'enabled': true, 'category': 'Enhance', 'params': { 'scale': 2 } } };"
            "  const order = ['Denoise', 'Enhance'];"
            "  rightClickMenu.%1;"
            "  controlState.currentControlsChanged.disconnect(controls);"
            "  controlState.filterOrderChanged.disconnect(rebuilt);"
            "  return seen.join(', ') })()").arg(apply)).toString();
        QCOMPARE(seen, QStringLiteral("controls, order true"));
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder.join()")).toString(), QStringLiteral("Denoise,Enhance"));
    }

    // "Hide sample images" closes every image and keeps the samples from
    // opening at the next start.
    void stripHidesSamples()
    {
        freshWindow();
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\", \"/photos/b.jpg\"])")));
        evaluate(QStringLiteral("_private.samplesOpen = true"));
        QVERIFY(evaluate(QStringLiteral("openFilesView.samplesOpen")).toBool());
        evaluate(QStringLiteral("openFilesView.closeSamples()"));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 0);
        QVERIFY(!evaluate(QStringLiteral("_private.samplesOpen")).toBool());
        QVERIFY(!evaluate(QStringLiteral("mainSettings.showDemoImages")).toBool());
    }

    // ---- The update dialog's installer check ----

    // "Update" hashes the installer already on disk first: the record's
    // hash, in either case, makes it the verified one; any other hash, or
    // a record without one, starts a download instead.
    void updateChecksInstallerFirst_data()
    {
        QTest::addColumn<QString>("recordHash"); // "=": the file's, "=upper": in capitals
        QTest::addColumn<bool>("verified");
        QTest::newRow("same hash") << QStringLiteral("=") << true;
        QTest::newRow("same hash in capitals") << QStringLiteral("=upper") << true;
        QTest::newRow("other hash") << QString(64, QLatin1Char('b')) << false;
        QTest::newRow("no hash") << QString() << false;
    }

    void updateChecksInstallerFirst()
    {
        QFETCH(QString, recordHash);
        QFETCH(bool, verified);
        freshWindow();
        const QString url = QStringLiteral("https://downloads.invalid/updates/setup-9.bin");
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(QDir().mkpath(cache));
        const QString installer = cache + QStringLiteral("/setup-9.bin");
        QFile bytes(installer);
        QVERIFY(bytes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bytes.write("the installer of version 9");
        bytes.close();
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QString fileHash = QString::fromLatin1(QCryptographicHash::hash(bytes.readAll(),
                                                                              QCryptographicHash::Sha256).toHex());
        bytes.close();
        QSignalSpy hashed(object(QStringLiteral("imageProcessor")), SIGNAL(hashCalculated(QString,QString)));
        const QString hash = recordHash == QLatin1String("=") ? fileHash
                             : recordHash == QLatin1String("=upper") ? fileHash.toUpper() : recordHash;

        const QString list = folder(QStringLiteral("updates")) + QStringLiteral("/nine.json");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonArray{QJsonObject{{"version", "9.0.0"}, {"app_version", "9.0.0"}, {"is_compatible", true},
                                                        {"inapp_installer_url", url},
                                                        {"inapp_installer_sha256", hash}}})
                       .toJson());
        file.close();
        evaluate(QStringLiteral("updateChecker.listUrl = \"%1\"").arg(QUrl::fromLocalFile(list).toString()));
        QSignalSpy available(object(QStringLiteral("updateChecker")), SIGNAL(updateAvailable(bool)));
        evaluate(QStringLiteral("updateChecker.checkForUpdates(true)"));
        QVERIFY(available.wait(5000));
        QTRY_VERIFY(evaluate(QStringLiteral("updateDialogLoader.status === Loader.Ready")).toBool());

        evaluate(QStringLiteral("titleBar.finished = true"));
        QMetaObject::invokeMethod(evaluate(QStringLiteral("updateDialogLoader.item")).value<QObject *>(), "update",
                                  Q_ARG(QVariant, evaluate(QStringLiteral("updateChecker.updateVersions[0]"))));
        QVERIFY(evaluate(QStringLiteral("titleBar.isVerifying && !titleBar.finished")).toBool());
        QCOMPARE(evaluate(QStringLiteral("updateDialogLoader.hash")).toString(), hash);
        QVERIFY(hashed.wait(5000));
        QTRY_VERIFY(!evaluate(QStringLiteral("titleBar.isVerifying")).toBool());
        if (verified) {
            QTRY_VERIFY(evaluate(QStringLiteral("titleBar.finished")).toBool());
            QCOMPARE(evaluate(QStringLiteral("updateChecker.verifiedInstaller()")).toString(), installer);
            QVERIFY(!evaluate(QStringLiteral("titleBar.isDownloading")).toBool());
        } else {
            // The download of an address outside the update list's is refused.
            QTRY_COMPARE(evaluate(QStringLiteral("toaster.toasts.count")).toInt(), 1);
            QVERIFY(!evaluate(QStringLiteral("titleBar.finished")).toBool());
            QCOMPARE(evaluate(QStringLiteral("updateChecker.verifiedInstaller()")).toString(), QString());
            m_warnings.clear(); // the refused download is warned about
        }
        QFile::remove(installer);
    }

    // ---- Export driving: the write request, the end of a batch and the
    // usage event "Export Finished" ------------------------------------------

private:
    // Opens the given photographs and waits until the first is read and
    // handed to the engine.
    void openForExport(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(QStringLiteral("\"/photos/%1\"").arg(name));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([%1])").arg(paths.join(u','))));
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image ?? null).width === 64")).toBool(),
            30000);
    }

    // Shows the export dialog over the given selection; one export row per
    // open image, named "<base>-vorne<placeholder>.jpg" beside it, unless the
    // dialog made its rows; then the batch starts unless the dialog started it.
    void startExportOf(const QString &selection, bool quick)
    {
        // Without Vureruviz each image goes straight to its full processing;
        // a Denoise of its own gives it an edit, as an image without any is
        // skipped. The change asks the preview for a region it does not show
        // here, which the engine refuses: those reports end before the batch
        // starts.
        evaluate(QStringLiteral(
            "(function() { for (let i = 0; i < controlState.loadedImages.length; ++i) {"
            "  const controls = Object.assign({}, controlState.getControls(i), { 'autoPilot': 0 });"
            "  controls['Denoise'] = { 'category': 'Denoise', 'enabled': true, 'model': 'Low Light Zidi',"
            "                          'params': { 'param1': 0.3, 'param2': 0.4 } };"
            "  controlState.setControls(i, controls, true);"
            "  controlState.setFilterOrder(['Denoise'], controlState.loadedImages[i]) } })()"));
        QTest::qWait(1000);
        m_warnings.removeIf([](const QString &warning) { return warning.contains(QStringLiteral("Invalid processing region")); });
        evaluate(QStringLiteral("controlState.selectedImages = %1").arg(selection));
        evaluate(QStringLiteral("saveDialog.show(%1)").arg(quick ? u"true" : u"false"));
        QTest::qWait(50);
        evaluate(QStringLiteral(
            "(function() { if (saveDialog.exportModel.count > 0) return; for (let i = 0; i < controlState.loadedImages.length; ++i) {"
            "  const path = controlState.loadedImages[i];"
            "  const folder = path.slice(0, path.lastIndexOf('/'));"
            "  const base = path.slice(path.lastIndexOf('/') + 1, path.lastIndexOf('.'));"
            "  const composed = folder + '/' + base + '-vorne' + imageExporter.filterPlaceholderForFilename + '.jpg';"
            "  saveDialog.exportModel.append({ 'inputFile': path, 'originalExtension': 'jpg', 'originalFolder': folder,"
            "    'exportExtension': 'jpg', 'exportName': base + '.jpg', 'originalWidth': 64, 'originalHeight': 48,"
            "    'originalFileSize': 0, 'fileSize': 0, 'fileSizeError': '', 'filename': composed,"
            "    'originalFilename': composed, 'oiioOptions': { 'Compression': 'jpeg:90' }, 'thumbnail': path,"
            "    'autoPilot': 0, 'noFiltersActive': false, 'applyAutopilotOnceCalculated': false, 'newWidth': -1,"
            "    'newHeight': -1, 'status': 'Queued', 'index': i })"
            "} })()"));
        // A quick export starts its batch itself, and a batch of one small
        // image may have finished and been reset by now.
        if (!quick && evaluate(QStringLiteral("imageExporter.status")).toInt() == 1)
            evaluate(QStringLiteral("imageExporter.startExport()"));
    }

    QVariant invokeWrite(const QVariant &image, const QString &input, const QString &output)
    {
        QObject *exporter = object(QStringLiteral("imageExporter"));
        QVariant attributes = QVariantMap{};
        const bool called = QMetaObject::invokeMethod(exporter, "requestWrite", Q_ARG(QVariant, image),
                                                      Q_ARG(QString, input), Q_ARG(QString, output),
                                                      Q_ARG(QVariant, attributes));
        return called;
    }

private slots:
    // The map written with the image: the file's resolution as inches while
    // Upscale is off; Upscale's own resolution and a crop in its doubled
    // pixels at scale 2; the overwrite choice of the dialog.
    void exportWriteImageData()
    {
        openForExport({QStringLiteral("a.jpg")});
        QVariantMap data = evaluate(QStringLiteral("imageExporter.writeImageData()")).toMap();
        QCOMPARE(data.value("resolutionUnit").toInt(), 2);
        QCOMPARE(data.value("resolution").toDouble(), evaluate(QStringLiteral("_state.imageOriginalResolution")).toDouble());
        QCOMPARE(data.value("cropRect").toRectF(), QRectF(0, 0, 64, 48));
        QCOMPARE(data.value("overwrite").toBool(), false);
        QCOMPARE(data.value("filepath").toString(), evaluate(QStringLiteral("imageReader.filepath")).toString());

        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0));"
            "controls['Enhance'] = { 'category': 'Enhance', 'enabled': true, 'model': 'Standard',"
            "                        'params': { 'scale': 2, 'resolution': 300, 'resolutionUnit': 3 } };"
            "controlState.setControls(0, controls, true);"
            "controlState.setCrop(Qt.rect(0.5, 0, 0.5, 1), 0) })()"));
        QVERIFY(evaluate(QStringLiteral("controlState.currentControls.Enhance.enabled === true")).toBool());
        data = evaluate(QStringLiteral("imageExporter.writeImageData()")).toMap();
        QCOMPARE(data.value("resolution").toDouble(), 300.0);
        QCOMPARE(data.value("resolutionUnit").toInt(), 3);
        QCOMPARE(data.value("cropRect").toRectF(), QRectF(64, 0, 64, 96));
    }

    // The counters of the save requests: 16000 px is not oversize, 16001
    // is; a raw input whose image names no camera model adds no camera.
    void exportWriteCounters_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("oversize");
        QTest::addColumn<int>("dng");

        QTest::newRow("16000 px") << 16000 << "a.jpg" << "wide-16000.jpg" << 0 << 0;
        QTest::newRow("16001 px") << 16001 << "a.jpg" << "wide-16001.jpg" << 1 << 0;
        QTest::newRow("raw without a model") << 8 << "x.cr2" << "raw-out.jpg" << 0 << 0;
    }

    void exportWriteCounters()
    {
        QFETCH(int, width);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, oversize);
        QFETCH(int, dng);
        openForExport({QStringLiteral("a.jpg")});
        QObject *exporter = object(QStringLiteral("imageExporter"));
        for (const char *key : {"oversizeExports", "dngExports"})
            exporter->setProperty(key, 0);
        // The image is not the engine's: it is written uncropped, with a warning.
        const ImageData image(cv::Mat(2, width, CV_8UC3, cv::Scalar(40, 80, 120)));
        const QString target = folder(QStringLiteral("exports")) + u'/' + output;
        QVERIFY(invokeWrite(image.toVariant(), photos() + u'/' + input, target).toBool());
        QCOMPARE(exporter->property("oversizeExports").toInt(), oversize);
        QCOMPARE(exporter->property("dngExports").toInt(), dng);
        QCOMPARE(evaluate(QStringLiteral("imageExporter.cameraInfo.length")).toInt(), 0);
        QCOMPARE(evaluate(QStringLiteral("imageExporter.isoInfo.length")).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 30000);
        QTest::qWait(100);
        for (const QString &warning : std::as_const(m_warnings))
            QVERIFY2(warning.startsWith(QStringLiteral("Crop rectangle")), qPrintable(warning));
        m_warnings.clear();
    }

    // A quick export of the only image writes it, hides the dialog and
    // tells how many images were saved.
    void quickExportOfTheOnlyImage()
    {
        openForExport({QStringLiteral("a.jpg")});
        const int toasts = evaluate(QStringLiteral("toaster.toasts.count")).toInt();
        startExportOf(QStringLiteral("[0]"), true);
        // The quick batch hides its dialog when it ends, which resets the
        // exporter: the row keeps the outcome.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("saveDialog.exportModel.get(0).status")).toString(),
                                  QStringLiteral("Complete"), 60000);
        QTRY_VERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.count")).toInt(), toasts + 1);
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.get(%1).title").arg(toasts)).toString(), QStringLiteral("Export finished"));
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.get(%1).message").arg(toasts)).toString(), QStringLiteral("1 image saved."));
        QCOMPARE(evaluate(QStringLiteral("imageExporter.attentionRequests")).toInt(), 1);
        // The name carries the image's filter suffix.
        QVERIFY(QFileInfo::exists(photos() + QStringLiteral("/a-vorne-denoise.jpg")));
        QFile::remove(photos() + QStringLiteral("/a-vorne-denoise.jpg"));
    }

    // Two of three open images exported: the third row still reads
    // "Queued", so the batch is not clean: no notice, the dialog stays, and
    // the user's attention is asked for.
    void exportOfTwoOfThree()
    {
        openForExport({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        const int toasts = evaluate(QStringLiteral("toaster.toasts.count")).toInt();
        startExportOf(QStringLiteral("[0, 1]"), true);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("imageExporter.status")).toInt(), 3, 90000);
        QTest::qWait(100);
        QCOMPARE(evaluate(QStringLiteral("[0, 1, 2].map(i => saveDialog.exportModel.get(i).status).join()")).toString(),
                 QStringLiteral("Complete,Complete,Queued"));
        QCOMPARE(evaluate(QStringLiteral("toaster.toasts.count")).toInt(), toasts);
        QVERIFY(evaluate(QStringLiteral("saveDialog.visible")).toBool());
        QCOMPARE(evaluate(QStringLiteral("imageExporter.attentionRequests")).toInt(), 1);
        for (const char *name : {"/a-vorne-denoise.jpg", "/b-vorne-denoise.jpg"}) {
            QVERIFY(QFileInfo::exists(photos() + QLatin1String(name)));
            QFile::remove(photos() + QLatin1String(name));
        }
        QVERIFY(!QFileInfo::exists(photos() + QStringLiteral("/c-vorne-denoise.jpg")));
    }

    // "Export Finished" from a fixed stack: a second Denoise filter with
    // plain params, the version-2 face filter, three removal passes only, and
    // no cropped size for the whole image.
    void exportFinishedEvent()
    {
        openForExport({QStringLiteral("a.jpg")});
        object(QStringLiteral("eventTracker"))->setProperty("enabled", true);
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0));"
            "controls['Denoise'] = { 'category': 'Denoise', 'enabled': true, 'model': 'Low Light Zidi',"
            "  'params': { 'param1_normalv2': 0.3, 'param2_normalv2': 0.4, 'param1': 0.9 } };"
            "controls['Denoise2'] = { 'category': 'Denoise', 'enabled': true, 'model': 'Low Light Zidi',"
            "  'params': { 'param1': 0.1, 'param2': 0.2, 'param3': 0.3, 'param1_normalv2': 0.8 } };"
            "controls['Face Recovery'] = { 'category': 'Face Recovery', 'enabled': true, 'model': 'Face',"
            "  'params': { 'param1': 0.7, 'version': 2, 'selectedFaces': [0] } };"
            "controls['Inpaint'] = { 'category': 'Inpaint', 'enabled': true, 'model': '',"
            "  'params': { 'apply1': { 'steps': 3, 'strokes': [{}, {}] }, 'apply2': { 'steps': 1, 'strokes': [] },"
            "              'apply3': { 'steps': 2, 'strokes': [{}] }, 'apply4': { 'steps': 5, 'strokes': [{}] } } };"
            "controlState.setControls(0, controls, true);"
            "controlState.setFilterOrder(['Denoise', 'Denoise2', 'Face Recovery', 'Inpaint'], controlState.currentImage);"
            "controlState.selectedImages = [0] })()"));
        clearTrace();
        evaluate(QStringLiteral(
            "imageExporter.exportFinished({ 'imagesAuto': 1, 'imagesManual': 0, 'imageCloud': 0,"
            "  'imageSuperFocusV2': 0, 'imageSuperFocusV1': 0, 'imageAdjustLightingV2': 0, 'imageDustRemoval': 1,"
            "  'imageCloudDust': 1, 'imageStandardMax': 0, 'imageCloudStandardMax': 0, 'imageSpotHealing': 0 })"));
        QTRY_VERIFY(!tracedEvent(QStringLiteral("Export Finished")).isEmpty());
        const QJsonObject event = tracedEvent(QStringLiteral("Export Finished"));
        QVERIFY2(event.value("os").toString().startsWith(QStringLiteral("Linux ")), qPrintable(event.value("os").toString()));
        QCOMPARE(event.value("images_total").toInt(), 1);
        QCOMPARE(event.value("dustScratch").toInt(), 2);
        QVERIFY(!event.contains(QStringLiteral("input_image_size_cropped")));
        const QJsonArray applied = event.value("filters_applied").toArray();
        QCOMPARE(applied.size(), 4);
        QCOMPARE(applied.at(0).toObject().value("param1").toDouble(), 0.3);
        const QJsonObject second = applied.at(1).toObject();
        QCOMPARE(second.value("filter").toString(), QStringLiteral("Denoise2"));
        QCOMPARE(second.value("param1").toDouble(), 0.1);
        QCOMPARE(second.value("param3").toDouble(), 0.3);
        QCOMPARE(applied.at(2).toObject().value("filter").toString(), QStringLiteral("Face Recovery v2"));
        const QJsonObject inpaint = applied.at(3).toObject();
        QCOMPARE(inpaint.value("apply1").toObject().value("strokes").toInt(), 2);
        QCOMPARE(inpaint.value("apply3").toObject().value("steps").toInt(), 2);
        QVERIFY(inpaint.contains(QStringLiteral("apply2")));
        QVERIFY(!inpaint.contains(QStringLiteral("apply4")));
        QVERIFY(evaluate(QStringLiteral("_private.exitWarningShown")).toBool());
    }

    // ---- Tearing the window down after the strip, its menu and crop ----

private:
    // A script expression for the strip's tile list.
    static QString tileList()
    {
        return QStringLiteral("Array.from(openFilesView.children).find(c => c.objectName === \"tileList\")");
    }

    // An item under `root` (a script expression) found by its objectName,
    // searched through the children of items.
    QObject *itemNamed(const QString &root, const QString &name)
    {
        return evaluate(QStringLiteral("(function find(item) { if (item.objectName === \"%2\") return item;"
                                       " const children = item.children || [];"
                                       " for (let i = 0; i < children.length; ++i) {"
                                       " const found = find(children[i]); if (found) return found }"
                                       " return null })(%1)")
                            .arg(root, name))
            .value<QObject *>();
    }

    // Waits until the first `count` tiles show their thumbnails.
    void waitForThumbnails(int count)
    {
        for (int i = 0; i < count; ++i) {
            QTRY_COMPARE(itemNamed(tileAt(i), QStringLiteral("thumbnail"))->property("status").toInt(), 1); // Ready
        }
    }

    // A first start shows what is new and asks about Vureruviz; both hold
    // the keys and the pointer.
    void dismissFirstStartDialogs()
    {
        evaluate(QStringLiteral("quentaDialogLoader.active = false"));
        evaluate(QStringLiteral("enableAutopilotPrompt.dismiss()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("enableAutopilotPrompt.visible")).toBool());
        QTRY_COMPARE(shownPopups(), QStringList());
    }

    // The popups the window's overlay shows, by their content's names.
    QStringList shownPopups()
    {
        QStringList shown;
        QQuickItem *root = quickWindow()->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        for (QQuickItem *layer : root->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *item : layer->childItems()) {
                if (item->isVisible() && item->inherits("QQuickPopupItem")) {
                    QStringList names;
                    for (QQuickItem *child : item->childItems())
                        names << child->objectName();
                    shown << names.join(u'/');
                }
            }
        }
        return shown;
    }

    // Opens `names` from the photograph folder and waits for their tiles.
    void openInStrip(const QStringList &names)
    {
        dismissFirstStartDialogs();
        QStringList quoted;
        for (const QString &name : names)
            quoted << u'"' + photos() + u'/' + name + u'"';
        evaluate(QStringLiteral("controlState.loadImages([%1])").arg(quoted.join(u',')));
        QTRY_VERIFY(evaluate(tileAt(int(names.size()) - 1) + QStringLiteral(" !== null")).toBool());
    }

    // The selection the controller holds (handed over a turn after an edit)
    // and the current image, both as file names.
    QString selectedNames()
    {
        QCoreApplication::processEvents();
        QTest::qWait(20);
        return evaluate(QStringLiteral("Array.from(controlState.selectedImages).sort((a, b) => a - b)"
                                       ".map(i => imageUtils.getFilename(controlState.loadedImages[i])).join(\",\")"))
            .toString();
    }
    QString currentName()
    {
        return evaluate(QStringLiteral("imageUtils.getFilename(controlState.currentImage)")).toString();
    }

    // Opens the image menu from a tile, by a right click on it or a click on
    // its menu button, and clicks one of the menu's entries.
    void chooseFromTileMenu(int index, bool menuButton, const QString &entry)
    {
        if (menuButton) {
            QObject *button = itemNamed(tileAt(index), QStringLiteral("menuButton"));
            QVERIFY(button);
            const QPoint at = qobject_cast<QQuickItem *>(button)->mapToScene(QPointF(6, 6)).toPoint();
            QTest::mouseMove(quickWindow(), at);
            QTest::qWait(50);
            QTest::mouseClick(quickWindow(), Qt::LeftButton, Qt::NoModifier, at, 50);
        } else {
            stripClick(index, Qt::RightButton);
        }
        QTRY_VERIFY(evaluate(QStringLiteral("rightClickMenu.opened")).toBool());
        QCOMPARE(evaluate(QStringLiteral("imageUtils.getFilename(rightClickMenu.targetImagePath)")).toString(),
                 evaluate(QStringLiteral("imageUtils.getFilename(controlState.loadedImages[%1])").arg(index)).toString());
        auto *item = qobject_cast<QQuickItem *>(object(entry));
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->height() > 0);
        // As a click on the entry does: its action runs while the menu is
        // open, then the menu closes.
        QObject *action = item->property("action").value<QObject *>();
        QVERIFY(action);
        QVERIFY(QMetaObject::invokeMethod(action, "trigger", Q_ARG(QObject *, item)));
        evaluate(QStringLiteral("rightClickMenu.dismiss()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("rightClickMenu.visible")).toBool());
    }

    // Opens one generated photograph of `width` by `height` and waits until
    // it is read and crop mode may start.
    void openForCrop(int width, int height)
    {
        const QString path = writeImage(QStringLiteral("cropflow.png"), width, height);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_COMPARE(evaluate(QStringLiteral("_state.inputSize.width")).toInt(), width);
        QTRY_VERIFY(evaluate(QStringLiteral("_state.autopilotRunning")).toBool());
        evaluate(QStringLiteral("controlState.setAutoPilotStatus(3)"));
        QTRY_VERIFY(object(QStringLiteral("cropShortcut"))->property("enabled").toBool());
        dismissFirstStartDialogs();
    }

    // The crop view's pointer layer, while crop mode shows it.
    QQuickItem *cropHandles()
    {
        return qobject_cast<QQuickItem *>(itemNamed(QStringLiteral("previewPanel"), QStringLiteral("cropHandles")));
    }

    // Enters crop mode with the C key and waits for the crop view.
    void enterCrop()
    {
        QTest::keyClick(quickWindow(), Qt::Key_C);
        QTRY_COMPARE_WITH_TIMEOUT(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 1, 5000);
        QTRY_VERIFY(cropHandles() && cropHandles()->width() > 0);
    }

private slots:
    // The window torn down after an image was closed through a tile's menu,
    // once the pointer had been over the strip and the thumbnails shown.
    void teardownAfterStripClose()
    {
        freshWindow();
        openInStrip({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        waitForThumbnails(3);
        stripClick(2, Qt::LeftButton);
        stripClick(0, Qt::LeftButton);
        chooseFromTileMenu(1, false, QStringLiteral("closeImageItem"));
        QTRY_COMPARE(evaluate(QStringLiteral("openFilesView.imageModel.count")).toInt(), 2);
        // The window closes a moment later, as when the program quits.
        QTest::qWait(100);
        unload();
        QTest::qWait(200);
    }

    // "Close image" from a tile's menu closes that tile's photograph, and
    // the selection and the current image stay on the same photographs
    // under their new numbers. Four open: a, b, c, b.png; b and b.png
    // selected, b.png current.
    void stripCloseFromMenu_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("menuButton");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("current");
        QTest::newRow("unselected on the left") << 0 << false << "b.jpg,b.png" << "b.png";
        QTest::newRow("selected, not current") << 1 << true << "b.png" << "b.png";
        QTest::newRow("unselected between") << 2 << true << "b.jpg,b.png" << "b.png";
        QTest::newRow("current: nearest selected on its left") << 3 << false << "b.jpg" << "b.jpg";
    }

    void stripCloseFromMenu()
    {
        QFETCH(int, tile);
        QFETCH(bool, menuButton);
        QFETCH(QString, selected);
        QFETCH(QString, current);
        freshWindow();
        const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                QStringLiteral("b.png")};
        openInStrip(names);
        stripClick(3, Qt::LeftButton);
        sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        stripClick(1, Qt::LeftButton);
        sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(selectedNames(), QStringLiteral("b.jpg,b.png"));
        QCOMPARE(currentName(), QStringLiteral("b.png"));

        chooseFromTileMenu(tile, menuButton, QStringLiteral("closeImageItem"));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.loadedImages.length")).toInt(), 3);
        QStringList left = names;
        left.removeAt(tile);
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages.map(p => imageUtils.getFilename(p)).join(\",\")"))
                     .toString(),
                 left.join(u','));
        QCOMPARE(evaluate(QStringLiteral("openFilesView.imageModel.count")).toInt(), 3);
        QCOMPARE(selectedNames(), selected);
        QTRY_COMPARE(currentName(), current);
        // The tiles show the same: the current one and the selected ones.
        QTRY_COMPARE(evaluate(QStringLiteral("[0, 1, 2].filter(i => %1.itemAtIndex(i).selected).map(i =>"
                                             " imageUtils.getFilename(controlState.loadedImages[i])).join(\",\")")
                                  .arg(tileList()))
                         .toString(),
                     selected);
        QTRY_COMPARE(evaluate(QStringLiteral("imageUtils.getFilename(controlState.loadedImages[%1.currentIndex])")
                                  .arg(tileList()))
                         .toString(),
                     current);
        releaseModifiers();
        settleThumbnails();
    }

    // The window's Select all, Deselect all and Invert selection act on the
    // strip's tiles, and a click in a gap between tiles deselects all but
    // the current one.
    void stripSelectionCommands()
    {
        freshWindow();
        openInStrip({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                     QStringLiteral("b.png")});
        stripClick(1, Qt::LeftButton);
        QTRY_COMPARE(currentName(), QStringLiteral("b.jpg"));
        const QString list = tileList();
        QTRY_COMPARE(evaluate(list + QStringLiteral(".currentIndex")).toInt(), 1);
        const auto tilesSelected = [&]() {
            return evaluate(QStringLiteral("[0, 1, 2, 3].filter(i => %1.itemAtIndex(i).selected).join(\",\")").arg(list))
                .toString();
        };
        evaluate(QStringLiteral("appMenuHandler.selectAllImages()"));
        QCOMPARE(tilesSelected(), QStringLiteral("0,1,2,3"));
        QCOMPARE(selectedNames(), QStringLiteral("a.jpg,b.jpg,c.jpg,b.png"));
        // The gap between the second and the third tile.
        const QPoint gap = evaluate(tileAt(1) + QStringLiteral(".mapToItem(null, 100 + 8, 50)")).toPointF().toPoint();
        QTest::mouseMove(quickWindow(), gap);
        QTest::qWait(50);
        QTest::mouseClick(quickWindow(), Qt::LeftButton, Qt::NoModifier, gap, 50);
        QTRY_COMPARE(tilesSelected(), QStringLiteral("1"));
        QCOMPARE(selectedNames(), QStringLiteral("b.jpg"));
        evaluate(QStringLiteral("appMenuHandler.invertSelection()"));
        QCOMPARE(currentName(), QStringLiteral("a.jpg"));
        QCOMPARE(selectedNames(), QStringLiteral("a.jpg,c.jpg,b.png"));
        // The list takes the new current tile a turn later.
        QTRY_COMPARE(evaluate(list + QStringLiteral(".currentIndex")).toInt(), 0);
        QCOMPARE(tilesSelected(), QStringLiteral("0,2,3"));
        evaluate(QStringLiteral("appMenuHandler.deselectAllImages()"));
        QCOMPARE(tilesSelected(), QStringLiteral("0"));
        QCOMPARE(selectedNames(), QStringLiteral("a.jpg"));
        settleThumbnails();
    }

    // Crop through the real window: C opens the crop view and card, the
    // card's "1 : 1" makes the crop square, Apply stores it, reports
    // "Crop Applied" and shows the cropped image in the preview.
    void cropFlow()
    {
        freshWindow();
        openForCrop(600, 400);
        enterCrop();
        QCOMPARE(evaluate(QStringLiteral("previewPanel.cropping")).toBool(), true);
        QObject *selector = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("ratioSelector"));
        QVERIFY(selector);
        QCOMPARE(selector->property("model").toList().value(2).toMap().value("text").toString(), QStringLiteral("1 : 1"));
        clearTrace();
        selector->setProperty("currentIndex", 2);
        QMetaObject::invokeMethod(selector, "activated", Q_ARG(int, 2));
        // The square crop of a 600 by 400 image: 400 px wide, centred.
        QTRY_COMPARE(evaluate(QStringLiteral("_private.cropRatio.width / _private.cropRatio.height")).toDouble(), 1.0);
        QTRY_VERIFY(qAbs(evaluate(QStringLiteral("_private.cropRect.width")).toDouble() - 2.0 / 3) < 1e-6);
        QVERIFY(qAbs(evaluate(QStringLiteral("_private.cropRect.x")).toDouble() - 1.0 / 6) < 1e-6);
        QCOMPARE(evaluate(QStringLiteral("_private.cropRect.height")).toDouble(), 1.0);
        // Nothing is stored before Apply.
        QVERIFY(evaluate(QStringLiteral("controlState.currentImageData.cropRoi === undefined"
                                        " || controlState.currentImageData.cropRoi.width === 1")).toBool());

        QObject *apply = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("applyButton"));
        QVERIFY(apply);
        QMetaObject::invokeMethod(apply, "clicked");
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 0);
        const QJsonObject event = tracedEvent(QStringLiteral("Crop Applied"));
        QCOMPARE(event.value("originalArea").toString(), QStringLiteral("240000"));
        QCOMPARE(event.value("newArea").toString(), QStringLiteral("160000"));
        const QRectF stored = evaluate(QStringLiteral("Qt.rect(controlState.currentImageData.cropRoi.x,"
                                                      " controlState.currentImageData.cropRoi.y,"
                                                      " controlState.currentImageData.cropRoi.width,"
                                                      " controlState.currentImageData.cropRoi.height)"))
                                  .toRectF();
        QVERIFY2(qAbs(stored.x() - 1.0 / 6) < 1e-6 && qAbs(stored.width() - 2.0 / 3) < 1e-6
                     && stored.y() == 0 && stored.height() == 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(stored.x()).arg(stored.y()).arg(stored.width()).arg(stored.height())));
        // The preview leaves crop mode and shows the stored crop.
        QTRY_VERIFY(!evaluate(QStringLiteral("previewPanel.cropping")).toBool());
        QCOMPARE(evaluate(QStringLiteral("_state.currentCropRect")).toRectF(), stored);
        QCOMPARE(evaluate(QStringLiteral("_state.croppedSize")).toSizeF(), QSizeF(400, 400));
        QTRY_VERIFY(!itemNamed(QStringLiteral("previewPanel"), QStringLiteral("cropHandles")));
        QCOMPARE(evaluate(QStringLiteral("previewPanel.currentCropRect")).toRectF(), stored);
    }

    // ---- The right panel over the real engine -----------------------------
private:
    // A noisy synthetic photograph as a JPEG under images/.
    static QString writeNoisyJpeg(const QString &name)
    {
        const cv::Mat bgr = testimages::withNoise(testimages::photo(480, 320, 5), 24);
        const QImage image(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
        const QString path = folder(QStringLiteral("images")) + u'/' + name;
        return image.save(path, "JPG", 95) ? path : QString();
    }

    // An expression in the right panel's own scope (its ids and `_state`).
    QVariant inPanel(const QString &expression)
    {
        QObject *list = object(QStringLiteral("rightPanel"))->findChild<QObject *>(QStringLiteral("filtersAccordian"));
        QQmlExpression expr(qmlContext(list), list, expression);
        const QVariant value = expr.evaluate();
        if (expr.hasError())
            m_warnings.append(expr.error().toString());
        return value;
    }

    // The stack as the panel lists it, top row first.
    QStringList shownStack()
    {
        return inPanel(QStringLiteral("(function() { const out = []; for (let i = 0; i < enhancementsModel.count; ++i)"
                                      " out.push(enhancementsModel.get(i).filterName); return out })()"))
            .toStringList();
    }

    // The stack entry of row `row`, laid out.
    QQuickItem *stackEntry(int row)
    {
        return inPanel(QStringLiteral("(function() { filtersAccordian.forceLayout();"
                                      " const item = filtersAccordian.itemAtIndex(%1);"
                                      " return item ? item.children[0] : null })()").arg(row))
            .value<QQuickItem *>();
    }

    QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

    // What the preview and the engine hold, for a failure message.
    QString previewState()
    {
        return evaluate(QStringLiteral(
            "(function() { const r = imageProcessor.procResult, p = previewPanel.procResult;"
            "  return 'edits ' + controlState.currentControls.changesCount"
            "    + ', engine result ' + r.changesCount + ' of ' + r.requestRoi + ' uid ' + r.requestUid"
            "    + ', preview result ' + p.changesCount + (p.image ? '' : ' without an image')"
            "    + ', asked ' + imageProcessor.currentProc.changesCount + ' of ' + imageProcessor.currentProc.roi"
            "    + ', processing ' + imageProcessor.processing + ', error \"' + imageProcessor.error + '\"'"
            "    + ', input ' + imageDataUtils.imageSize(imageProcessor.inputImage.image)"
            "    + ', view ' + previewPanel.procRoi + ', bar sliding ' + subtitleBar.cardSlideInAnim.running })()"))
            .toString();
    }

    // The engine's result and the preview's follow the current edits, now.
    bool followsNow()
    {
        const QString state = QStringLiteral(
            "[controlState.currentControls.changesCount, imageProcessor.procResult.changesCount,"
            " previewPanel.procResult.changesCount, !!previewPanel.procResult.image, imageProcessor.processing]");
        return json(state) == QStringLiteral("[%1,%1,%1,true,false]")
                                  .arg(evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt());
    }

    // The engine's result and the preview's follow the current edits;
    // m_waitState says how they did not.
    bool previewFollows()
    {
        const bool follows = QTest::qWaitFor([&] { return followsNow(); }, 60000);
        m_waitState = follows ? QString() : previewState();
        return follows;
    }

    // As previewFollows, and the engine's result is the whole input image.
    // A request made while the view is still being laid out (the subtitle
    // bar sliding in) covers only what the view showed then; the view asks
    // for its region again once it has settled.
    bool wholeResultFollows()
    {
        const QString whole = QStringLiteral(
            "(function() { const size = imageDataUtils.imageSize(imageProcessor.inputImage.image);"
            "  const roi = imageProcessor.procResult.requestRoi;"
            "  return !!roi && roi.x === 0 && roi.y === 0 && roi.width === size.width && roi.height === size.height })()");
        const bool follows = QTest::qWaitFor([&] { return followsNow() && evaluate(whole).toBool(); }, 60000);
        m_waitState = follows ? QString() : previewState();
        return follows;
    }

private slots:
    void panelWholeFlow_data()
    {
        QTest::addColumn<bool>("recommend");
        QTest::newRow("proposal taken for a new image") << true;
        QTest::newRow("proposal added by the switch") << false;
    }

    // A noisy photograph through the real reader, engine and generator: the
    // checklist runs to Done, Vureruviz's proposal fills the stack newest on
    // top (at once, or when the switch is turned on), and removing,
    // duplicating, taking a suggestion and the eye each change the order or
    // the filter, ask for a render, and the preview shows it.
    void panelWholeFlow()
    {
        QFETCH(bool, recommend);
        freshWindow();
        evaluate(QStringLiteral("mainSettings.autopilotRecommendFilters = %1").arg(recommend));
        QObject *panel = object(QStringLiteral("rightPanel"));
        QObject *checklist = panel->findChild<QObject *>(QStringLiteral("autopilotStatus"));
        QSignalSpy steps(checklist, SIGNAL(currentStepChanged()));
        const QString path = writeNoisyJpeg(QStringLiteral("noisy-flow.jpg"));
        QVERIFY(!path.isEmpty());
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QVERIFY(QTest::qWaitFor([&] { return evaluate(QStringLiteral("rightPanel.autopilotStatus.currentStep"
                                                                     " === AutoPilotStatus.AutoPilotSteps.Done")).toBool(); },
                                120000));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        QVERIFY2(steps.size() >= 2, "the checklist went through its steps");
        for (const char *row : {"loadingStep", "subjectStep", "facesStep", "paramsStep", "finalStep"})
            QCOMPARE(checklist->findChild<QObject *>(QLatin1String(row))->property("status").toInt(), 2);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        const QStringList proposal = evaluate(QStringLiteral(
            "rightPanel.autopilotFilterOrdering.filter(c => { const s = controlState.currentControls.autoPilotSettings;"
            " return !!s && !!s[c] && s[c].enabled === true })")).toStringList();
        QVERIFY2(proposal.contains(QStringLiteral("Denoise")), qPrintable(proposal.join(u',')));
        QSignalSpy renders(panel, SIGNAL(requestProc()));
        if (!recommend) {
            QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder.length")).toInt(), 0);
            QCOMPARE(shownStack(), QStringList());
            QQuickItem *toggle = panel->findChild<QQuickItem *>(QStringLiteral("autopilotSwitch"));
            QVERIFY(toggle && toggle->isVisible());
            toggle->setProperty("checked", true);
            QVERIFY(QMetaObject::invokeMethod(toggle, "toggled"));
            QVERIFY(evaluate(QStringLiteral("controlState.isAutopilotEnabled(controlState.currentImage)")).toBool());
        }
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.filterOrder")).toStringList(), proposal);
        QStringList newestFirst = proposal;
        std::reverse(newestFirst.begin(), newestFirst.end());
        QTRY_COMPARE(shownStack(), newestFirst);
        if (!recommend)
            QTRY_VERIFY(renders.size() > 0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // Duplicating the bottom row copies the oldest filter onto the top.
        renders.clear();
        const int count = int(proposal.size());
        QVERIFY(QMetaObject::invokeMethod(stackEntry(count - 1), "duplicateFilter"));
        const QString copy = proposal.constFirst() + u'2';
        QTRY_COMPARE(shownStack().constFirst(), copy);
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder")).toStringList(), QStringList(proposal) << copy);
        QTRY_VERIFY(renders.size() > 0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // The eye of the top row (its click, sent to its area) hides the
        // copy and shows it again.
        QQuickItem *eye = stackEntry(0)->findChild<QQuickItem *>(QStringLiteral("eye"));
        QQuickItem *eyeArea = nullptr;
        for (QQuickItem *child : eye->parentItem()->childItems()) {
            if (QLatin1String(child->metaObject()->className()).startsWith(QLatin1String("QQuickMouseArea")))
                eyeArea = child;
        }
        QVERIFY(eyeArea);
        const QMetaMethod clicked = eyeArea->metaObject()->method(eyeArea->metaObject()->indexOfSignal("clicked(QQuickMouseEvent*)"));
        void *noEvent = nullptr;
        const QString enabled = QStringLiteral("controlState.currentControls[\"%1\"].enabled").arg(copy);
        QVERIFY(evaluate(enabled).toBool());
        for (const bool shown : {false, true}) {
            QVERIFY(clicked.invoke(eyeArea, Qt::DirectConnection, QGenericArgument("QQuickMouseEvent*", &noEvent)));
            QCOMPARE(evaluate(enabled).toBool(), shown);
            QVERIFY2(previewFollows(), qPrintable(m_waitState));
        }

        // Removing the copy leaves the proposal.
        renders.clear();
        QVERIFY(QMetaObject::invokeMethod(stackEntry(0), "removeFilter"));
        QTRY_COMPARE(shownStack(), newestFirst);
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder")).toStringList(), proposal);
        QTRY_VERIFY(renders.size() > 0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // Taking a suggestion puts its filter on top. The statistics draw at
        // random, so the image's list is set here.
        // A regeneration still under way from the steps above may replace
        // the list once more: the list is set again until its row shows.
        QObject *controller = panel->findChild<QObject *>(QStringLiteral("suggestionController"));
        QString shownName;
        const QVariant whiteBalance = QVariantMap{{QStringLiteral("filterName"), QStringLiteral("White Balance Adjust")}};
        QVERIFY(QMetaObject::invokeMethod(controller, "getFilterType", Q_RETURN_ARG(QString, shownName),
                                          Q_ARG(QVariant, whiteBalance)));
        QObject *suggestions = panel->findChild<QObject *>(QStringLiteral("suggestionList"));
        QObject *suggestion = nullptr;
        const auto suggestionShown = [&] {
            suggestion = nullptr;
            QQuickItem *row = nullptr;
            if (suggestions->property("visible").toBool() && suggestions->property("count").toInt() > 0)
                QMetaObject::invokeMethod(suggestions, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
            if (!row || !row->isVisible() || row->height() <= 0)
                return false;
            for (QQuickItem *child : row->childItems()) {
                if (QLatin1String(child->metaObject()->className()).startsWith(QLatin1String("SuggestiveFilterDelegate")))
                    suggestion = child;
            }
            return suggestion && suggestion->property("filterType").toString() == shownName;
        };
        QVERIFY(QTest::qWaitFor([&] {
            if (suggestionShown())
                return true;
            evaluate(QStringLiteral("controlState.setAutoPilotSuggestionOrder([{ \"filterName\": \"White Balance Adjust\","
                                    " \"subject\": \"All\" }], controlState.currentImage)"));
            QMetaObject::invokeMethod(controller, "imageChanged");
            QTest::qWait(100);
            return suggestionShown();
        }, 20000));
        renders.clear();
        QVERIFY(QMetaObject::invokeMethod(suggestion, "clicked"));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.filterOrder.length")).toInt(), count + 1);
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder[controlState.filterOrder.length - 1]")).toString(),
                 QStringLiteral("White Balance Adjust"));
        QTRY_COMPARE(shownStack().constFirst(), QStringLiteral("White Balance Adjust"));
        QTRY_VERIFY(renders.size() > 0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));
    }

    // ---- Export driving after the merge of the title bar and the batch
    // exporter ---------------------------------------------------------------

    // A quick export asked for before its image is read waits for the image
    // instead of asking the engine to process nothing: the row completes.
    void quickExportBeforeTheImageIsRead()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QVERIFY(evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image ?? null).width <= 0"))
                    .toBool());
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
            "  controls['Denoise'] = { 'category': 'Denoise', 'enabled': true, 'model': 'Low Light Zidi',"
            "                          'params': { 'param1': 0.3, 'param2': 0.4 } };"
            "  controlState.setControls(0, controls, true);"
            "  controlState.setFilterOrder(['Denoise'], controlState.loadedImages[0]);"
            "  controlState.selectedImages = [0] })()"));
        evaluate(QStringLiteral("appMenuHandler.save(true)"));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("saveDialog.exportModel.get(0).status")).toString(),
                                  QStringLiteral("Complete"), 60000);
        QTRY_VERIFY(!evaluate(QStringLiteral("imageExporter.isExporting")).toBool());
        QVERIFY(QFileInfo::exists(photos() + QStringLiteral("/a-vorne-denoise.jpg")));
        QFile::remove(photos() + QStringLiteral("/a-vorne-denoise.jpg"));
    }

    // Each image of a batch is rendered once: moving on to the next row
    // changes the filter list while the previous image is still the
    // engine's input, and that asks for no render of it (a request the
    // engine refuses with a warning, or whose late result would be taken
    // for the row under way).
    void exportRendersEachImageOnce()
    {
        openForExport({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        QObject *processor = object(QStringLiteral("imageProcessor"));
        QStringList rendered;
        bool batch = false;
        Recorder recorder([&] {
            if (batch)
                rendered.append(processor->property("procResult").toMap().value(QStringLiteral("filepath")).toString());
        });
        connect(processor, SIGNAL(procResultChanged()), &recorder, SLOT(record()));
        startExportOf(QStringLiteral("[0, 1, 2]"), false);
        batch = true;
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("imageExporter.status")).toInt(), 3, 90000);
        batch = false;
        QCOMPARE(rendered, QStringList({photos() + QStringLiteral("/a.jpg"), photos() + QStringLiteral("/b.jpg"),
                                        photos() + QStringLiteral("/c.jpg")}));
        for (const char *name : {"/a-vorne-denoise.jpg", "/b-vorne-denoise.jpg", "/c-vorne-denoise.jpg"}) {
            QVERIFY(QFileInfo::exists(photos() + QLatin1String(name)));
            QFile::remove(photos() + QLatin1String(name));
        }
    }

    // A batch builds no stack entries: the stack empties when the batch
    // starts, stays empty while its images come and go behind the export
    // panel, and shows the current image's filters again once the panel
    // closes.
    void exportBuildsNoStackEntries()
    {
        openForExport({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QObject *stack = object(QStringLiteral("filtersAccordian"));
        QVERIFY(stack);
        int shownDuringBatch = 0;
        bool batch = false;
        Recorder recorder([&] {
            if (batch)
                shownDuringBatch = qMax(shownDuringBatch, stack->property("count").toInt());
        });
        connect(stack, SIGNAL(countChanged()), &recorder, SLOT(record()));
        startExportOf(QStringLiteral("[0, 1]"), false);
        batch = true;
        recorder.record();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("imageExporter.status")).toInt(), 3, 90000);
        recorder.record();
        batch = false;
        QCOMPARE(shownDuringBatch, 0);
        evaluate(QStringLiteral("saveDialog.hide(false)"));
        QTRY_COMPARE(stack->property("count").toInt(), 1);
        for (const char *name : {"/a-vorne-denoise.jpg", "/b-vorne-denoise.jpg"}) {
            QVERIFY(QFileInfo::exists(photos() + QLatin1String(name)));
            QFile::remove(photos() + QLatin1String(name));
        }
    }

    // While a batch renders, the session record is written for its rows
    // (a row written, failed or paused), not for each change of the image
    // under way nor for a row handed to the writer, which restores as it
    // did while processed: one write per image. The record of the last row
    // written holds every row complete.
    void exportWritesTheSessionPerRow()
    {
        const QStringList names = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                   QStringLiteral("d.jpg"), QStringLiteral("e.jpg"), QStringLiteral("f.jpg")};
        for (const QString &name : names.mid(3))
            QVERIFY(QFile::copy(photos() + QStringLiteral("/a.jpg"), photos() + u'/' + name));
        openForExport(names);
        QObject *exporter = object(QStringLiteral("imageExporter"));
        QObject *controls = object(QStringLiteral("controlState"));
        int atStart = -1;
        int atEnd = -1;
        Recorder recorder([&] {
            const int status = exporter->property("status").toInt();
            const int writes = controls->property("sessionWrites").toInt();
            if (status == 0 && atStart < 0)
                atStart = writes;
            if (status == 3 && atEnd < 0)
                atEnd = writes;
        });
        connect(exporter, SIGNAL(statusChanged()), &recorder, SLOT(record()));
        startExportOf(QStringLiteral("[0, 1, 2, 3, 4, 5]"), false);
        QTRY_COMPARE_WITH_TIMEOUT(exporter->property("status").toInt(), 3, 90000);
        QVERIFY(atStart >= 0);
        QVERIFY(atEnd > atStart);
        // One for the start and one for each row written.
        QVERIFY2(atEnd - atStart <= 6 + 1, qPrintable(QString::number(atEnd - atStart)));
        // The batch's end is written in a turn after it.
        const auto statuses = [this] {
            QStringList found;
            const QJsonArray rows = sessionRecord().value(QStringLiteral("exportState")).toObject()
                                        .value(QStringLiteral("model")).toArray();
            for (const QJsonValue &row : rows)
                found.append(row.toObject().value(QStringLiteral("status")).toString());
            return found;
        };
        QTRY_COMPARE(statuses(), QStringList(6, QStringLiteral("Complete")));
        for (const QString &name : names) {
            const QString output = photos() + u'/' + name.chopped(4) + QStringLiteral("-vorne-denoise.jpg");
            QVERIFY2(QFileInfo::exists(output), qPrintable(output));
            QFile::remove(output);
        }
        for (const QString &name : names.mid(3))
            QFile::remove(photos() + u'/' + name);
        QFile::remove(sessionFile());
    }

    // While a batch runs under the export dialog, the editing screen is out
    // of the window: its hidden items change for every image, and each change
    // of an item in the window has a frame drawn. It is out whenever the
    // current image changes during the batch and while the dialog shows the
    // finished batch; once the dialog hides it is back in the window, in its
    // place under the dialogs, with its size, and the preview shows again.
    void exportTakesTheEditingScreenOutOfTheWindow()
    {
        openForExport({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        auto *screen = qobject_cast<QQuickItem *>(object(QStringLiteral("visibleControls")));
        QVERIFY(screen && screen->window());
        QQuickItem *content = screen->parentItem();
        const QRectF geometry(screen->position(), screen->size());
        // The screen's place in the drawing order: the window's items sorted
        // by z, those of one z in the order they were added.
        const auto order = [&] {
            QList<QQuickItem *> items = content->childItems();
            std::stable_sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
            return QStringLiteral("%1 of %2").arg(items.indexOf(screen)).arg(items.size());
        };
        const QString ordered = order();
        QStringList inWindow;
        Recorder recorder([&] {
            // Processing
            if (evaluate(QStringLiteral("imageExporter.status")).toInt() == 0)
                inWindow.append(QStringLiteral("%1: %2").arg(evaluate(QStringLiteral("controlState.currentIndex")).toInt())
                                    .arg(screen->window() ? u"in" : u"out"));
        });
        connect(object(QStringLiteral("controlState")), SIGNAL(currentIndexChanged()), &recorder, SLOT(record()));
        startExportOf(QStringLiteral("[0, 1]"), false);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("imageExporter.status")).toInt(), 3, 90000);
        QVERIFY2(!inWindow.isEmpty() && !inWindow.join(u',').contains(u"in"), qPrintable(inWindow.join(u',')));
        QVERIFY(!screen->window());
        evaluate(QStringLiteral("saveDialog.hide(false)"));
        QTRY_COMPARE(screen->window(), qobject_cast<QQuickWindow *>(m_window));
        QCOMPARE(screen->parentItem(), content);
        QCOMPARE(order(), ordered);
        QCOMPARE(QRectF(screen->position(), screen->size()), geometry);
        QTRY_VERIFY(qobject_cast<QQuickItem *>(object(QStringLiteral("previewPanel")))->isVisible());
        for (const char *name : {"/a-vorne-denoise.jpg", "/b-vorne-denoise.jpg"}) {
            QVERIFY(QFileInfo::exists(photos() + QLatin1String(name)));
            QFile::remove(photos() + QLatin1String(name));
        }
    }

    // ---- The developer console, the tutorial modal, the support hook and
    // the face selection through the window ----
private slots:
    // Clicking faces while faces are selected, through the real controller:
    // the stored list and "faceOption" after each click, from [1, 2] with
    // the confident faces [1, 2, 3].
    void faceToggleSequence()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentIndex")).toInt(), 0);
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0));"
            "controls['Face Recovery'] = { 'category': 'Face Recovery', 'enabled': true, 'model': 'Face',"
            "  'params': { 'param1': 0.7, 'selectedFaces': [1, 2], 'faceOption': 'custom' } };"
            "controlState.setControls(0, controls, true);"
            "controlState.setAutopilotSettings(Object.assign({}, controlState.currentControls['autoPilotSettings'] ?? {},"
            "  { 'Face Recovery': { 'params': { 'highConfidenceFaces': [3, 1, 2] } } }));"
            "controlState.setActiveCategory('Face Recovery') })()"));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentCategory")).toString(), QStringLiteral("Face Recovery"));
        // The faces card opens once faces were looked for.
        panelInternals()->setProperty("problems", QVariantMap{{QStringLiteral("faceCount"), 4}});
        switchEditMode(3); // Faces
        const struct { int face; const char *selected; const char *option; } steps[] = {
            {3, "[1,2,3]", "all"},
            {3, "[1,2]", "custom"},
            {1, "[2]", "custom"},
            {10, "[10,2]", "custom"},
            {10, "[2]", "custom"},
            {2, "[]", "none"},
            {1, "[1]", "custom"},
        };
        for (const auto &step : steps) {
            evaluate(QStringLiteral("previewPanel.toggleFace(%1)").arg(step.face));
            const QString params = QStringLiteral("controlState.currentControls['Face Recovery'].params");
            QCOMPARE(evaluate(QStringLiteral("JSON.stringify(%1.selectedFaces)").arg(params)).toString(),
                     QLatin1String(step.selected));
            QCOMPARE(evaluate(params + QStringLiteral(".faceOption")).toString(), QLatin1String(step.option));
        }
        switchEditMode(0);
    }

    // The console covers the preview column over the real controller and
    // the engine's result; "exit" removes it, and so does the second press
    // of its shortcut.
    void debugConsoleHost()
    {
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/a.jpg\"])")));
        QTRY_VERIFY(evaluate(QStringLiteral("_state.imageOpen")).toBool());
        evaluate(QStringLiteral("debugConsoleLoader.active = true"));
        QObject *console = evaluate(QStringLiteral("debugConsoleLoader.item")).value<QObject *>();
        QVERIFY(console);
        QCOMPARE(console->property("controlStateRef").value<QObject *>(), object(QStringLiteral("controlState")));
        QCOMPARE(console->property("currentIndex").toInt(), 0);
        QCOMPARE(evaluate(QStringLiteral("debugConsoleLoader.width")).toReal(),
                 evaluate(QStringLiteral("previewPanelLayout.width")).toReal());
        evaluate(QStringLiteral("debugConsoleLoader.item.processCommand('toast Hi,there')"));
        QCOMPARE(evaluate(QStringLiteral("debugConsoleLoader.item.commandHistory.length")).toInt(), 1);
        evaluate(QStringLiteral("debugConsoleLoader.item.processCommand('exit')"));
        QVERIFY(!evaluate(QStringLiteral("debugConsoleLoader.active")).toBool());
    }

    // The tutorial modal: keys step its carousel, a video click is counted,
    // its close button and its overlay keep the "Don't show again" box.
    void welcomeModalHost()
    {
        QObject *settings = settingsObject();
        QVERIFY(!settings->property("welcomeModalNeverShowAgain").toBool());
        evaluate(QStringLiteral("welcomeModalLoader.active = true"));
        QObject *modal = object(QStringLiteral("welcomeModal"));
        QVERIFY(modal);
        QCOMPARE(evaluate(QStringLiteral("welcomeModalLoader.item.objectName")).toString(),
                 QStringLiteral("welcomeModalItem"));
        QObject *carousel = modal->findChild<QObject *>(QStringLiteral("carousel"));
        QVERIFY(carousel);
        QCOMPARE(carousel->property("slideCount").toInt(), 2);
        QVERIFY(evaluate(QStringLiteral("_state.shouldReplaceImages")).toBool());
        QVERIFY(object(QStringLiteral("welcomeModalOverlay"))->property("visible").toBool());
        evaluate(QStringLiteral("welcomeModalLoader.item.handleKey({ 'key': Qt.Key_Right })"));
        QCOMPARE(carousel->property("currentIndex").toInt(), 1);
        evaluate(QStringLiteral("welcomeModalLoader.item.handleKey({ 'key': Qt.Key_Up })"));
        QCOMPARE(carousel->property("currentIndex").toInt(), 1);
        evaluate(QStringLiteral("welcomeModalLoader.item.handleKey({ 'key': Qt.Key_Left })"));
        QCOMPARE(carousel->property("currentIndex").toInt(), 0);
        const int counted = evaluate(QStringLiteral("_private.welcomeVideoClicked")).toInt();
        modal->setProperty("videoClicked", 1);
        QCOMPARE(evaluate(QStringLiteral("_private.welcomeVideoClicked")).toInt(), counted + 1);

        modal->findChild<QObject *>(QStringLiteral("dontShowAgain"))->setProperty("checked", true);
        QMetaObject::invokeMethod(modal, "closeWelcomeModal");
        QVERIFY(!evaluate(QStringLiteral("welcomeModalLoader.active")).toBool());
        QVERIFY(settings->property("welcomeModalNeverShowAgain").toBool());

        // Opened again, the box starts checked; closed unchecked, it is stored
        // unchecked.
        evaluate(QStringLiteral("welcomeModalLoader.active = true"));
        // The first modal may still wait for its deferred delete.
        QObject *again = evaluate(QStringLiteral("welcomeModalLoader.item")).value<QObject *>()
                             ->findChild<QObject *>(QStringLiteral("welcomeModal"));
        QObject *box = again->findChild<QObject *>(QStringLiteral("dontShowAgain"));
        QVERIFY(box->property("checked").toBool());
        box->setProperty("checked", false);
        QMetaObject::invokeMethod(again, "closeWelcomeModal");
        QVERIFY(!evaluate(QStringLiteral("welcomeModalLoader.active")).toBool());
        QVERIFY(!settings->property("welcomeModalNeverShowAgain").toBool());
    }

    // A ticket's start and end open the status card; its Close removes the
    // form as well; Cancel during the upload shows the form again alone.
    void supportHookAndStatus()
    {
        evaluate(QStringLiteral("supportDialogLoader.active = true; supportDialogLoader.visible = true"));
        QObject *form = evaluate(QStringLiteral("supportDialogLoader.item")).value<QObject *>();
        QVERIFY(form);
        QVERIFY(!evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());
        QObject *submit = form->findChild<QObject *>(QStringLiteral("submitButton"));
        QVERIFY(!submit->property("enabled").toBool());
        form->findChild<QObject *>(QStringLiteral("titleField"))->setProperty("text", QStringLiteral("Crash"));
        form->findChild<QObject *>(QStringLiteral("descriptionField"))->setProperty("text", QStringLiteral("On start"));
        QVERIFY(submit->property("enabled").toBool());

        // Cancel while submitting: the upload stops and the form comes back.
        evaluate(QStringLiteral("supportDialogLoader.item.submit()"));
        QVERIFY(!evaluate(QStringLiteral("supportDialogLoader.visible")).toBool());
        QVERIFY(evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());
        QCOMPARE(evaluate(QStringLiteral("supportStatusDialogLoader.item.phase")).toString(), QStringLiteral("submitting"));
        evaluate(QStringLiteral("supportStatusDialogLoader.item.pressButton()"));
        QVERIFY(!evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());
        QVERIFY(evaluate(QStringLiteral("supportDialogLoader.visible")).toBool());
        QVERIFY(evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QTest::qWait(50);
        QVERIFY(!evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());

        // Submitted again and left to end: the card shows the failure; its
        // header button closes it alone, the end brings it back.
        evaluate(QStringLiteral("supportDialogLoader.item.submit()"));
        evaluate(QStringLiteral("supportStatusDialogLoader.active = false"));
        QTRY_VERIFY(evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("supportHandler.busy")).toBool());
        QCOMPARE(evaluate(QStringLiteral("supportStatusDialogLoader.item.phase")).toString(), QStringLiteral("failed"));
        evaluate(QStringLiteral("supportStatusDialogLoader.item.pressButton()"));
        QVERIFY(!evaluate(QStringLiteral("supportStatusDialogLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
    }

    // ---- The repair cards through the real engine ---------------------------
private:
    // A synthetic photograph and the same with a dark blemish, both RGB.
    struct Blemished
    {
        cv::Mat clean, damaged;
        cv::Point centre;
        int radius = 0;
    };

    static Blemished blemishedPhoto()
    {
        Blemished made;
        made.clean = testimages::syntheticScene(512, 384, 11);
        made.damaged = made.clean.clone();
        made.centre = cv::Point(150, 200);
        made.radius = 12;
        cv::circle(made.damaged, made.centre, made.radius, cv::Scalar::all(15), cv::FILLED, cv::LINE_AA);
        return made;
    }

    // The PSNR of `a` against `b` (8-bit) over the disc around `centre`.
    static double discPsnr(const cv::Mat &a, const cv::Mat &b, cv::Point centre, int radius)
    {
        cv::Mat mask = cv::Mat::zeros(a.size(), CV_8U);
        cv::circle(mask, centre, radius, cv::Scalar(255), cv::FILLED);
        cv::Mat fa, fb, d;
        a.convertTo(fa, CV_32F, 1.0 / 255);
        b.convertTo(fb, CV_32F, 1.0 / 255);
        cv::absdiff(fa, fb, d);
        d = d.mul(d);
        const cv::Scalar m = cv::mean(d, mask);
        const double mse = (m[0] + m[1] + m[2]) / 3.0;
        return 10.0 * std::log10(1.0 / std::max(mse, 1e-12));
    }

private slots:
    void repairStrokeThroughTheEngine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spot healing") << 9 << "GAN Removal" << "GAN Removal" << "currentHealStrokes";
        QTest::newRow("dust & scratch, a blot larger than dust") << 8 << "Dust Removal" << "dswn" << "currentDustStrokes";
    }

    // One stroke of a repair card over a blemish of a photograph through
    // the real panel, preview routing and engine: the card stores the
    // stroke, the window renders it, the blemish is repaired, and the card
    // empties the display list when the result arrives. "Done" then leaves
    // no stroke of the mode to show on the next visit.
    void repairStrokeThroughTheEngine()
    {
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(QString, model);
        QFETCH(QString, shown);
        freshWindow();
        const Blemished photo = blemishedPhoto();
        const QImage image(photo.damaged.data, photo.damaged.cols, photo.damaged.rows, int(photo.damaged.step),
                           QImage::Format_RGB888);
        const QString path = folder(QStringLiteral("images")) + QStringLiteral("/blemish.png");
        QVERIFY(image.save(path, "PNG"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image"
                                                         " ?? null).width === 512")).toBool(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("previewPanel.maskController.imageSize.width === 512")).toBool(),
                                 30000);
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
            "  controls['%1'] = { 'category': '%1', 'enabled': true, 'model': '%2',"
            "                     'params': { 'hasRendered': true }, 'subjectSettings': { 'strokes': [] } };"
            "  controlState.setControls(0, controls, true);"
            "  controlState.setFilterOrder(['%1'], controlState.loadedImages[0]);"
            "  controlState.setActiveCategory('%1') })()").arg(filter, model));
        switchEditMode(mode);
        QCOMPARE(evaluate(QStringLiteral("previewPanel.maskController.basicBrushSize")).toDouble(), 15.0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // A brush a little wider than the blemish, one dab on it.
        evaluate(QStringLiteral("previewPanel.maskController.basicBrushSize"
                                " = TMathUtils.brushUnits(%1, Qt.size(512, 384))").arg(2 * (photo.radius + 3)));
        evaluate(QStringLiteral("previewPanel.maskController.startStroke(Qt.point(%1, %2), false);"
                                " previewPanel.maskController.endStroke()").arg(photo.centre.x).arg(photo.centre.y));
        const QString stored = QStringLiteral("controlState.currentControls['%1'].subjectSettings").arg(filter);
        QCOMPARE(evaluate(stored + QStringLiteral(".strokes.length")).toInt(), 1);
        QCOMPARE(evaluate(stored + QStringLiteral(".feather")).toInt(), 100);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.%1.length").arg(shown)).toInt(), 0);

        const QRectF roi = evaluate(QStringLiteral("imageProcessor.procResult.requestRoi")).toRectF();
        const cv::Mat result = ImageData::fromVariant(evaluate(QStringLiteral("imageProcessor.procResult.image"))).pixels();
        QCOMPARE(QSize(result.cols, result.rows), roi.size().toSize());
        const cv::Rect area(int(roi.x()), int(roi.y()), result.cols, result.rows);
        const cv::Point centre = photo.centre - area.tl();
        QCOMPARE(result.type(), CV_8UC3);
        const double before = discPsnr(photo.damaged(area), photo.clean(area), centre, photo.radius + 2);
        const double after = discPsnr(result, photo.clean(area), centre, photo.radius + 2);
        QVERIFY2(after >= before + 10.0, qPrintable(QStringLiteral("PSNR %1 -> %2 dB").arg(before).arg(after)));

        // "Done" empties the display list of the open mode (for spot
        // healing too, not only the dust one); the strokes stay.
        shown[0] = shown.at(0).toUpper();
        evaluate(QStringLiteral("controlState.set%1([{ 'id': 'pending' }])").arg(shown));
        QObject *done = object(QStringLiteral("dustRemovalSaveButton"));
        QVERIFY(done);
        QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
        QCOMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 0);
        shown[0] = shown.at(0).toLower();
        QCOMPARE(evaluate(QStringLiteral("controlState.%1.length").arg(shown)).toInt(), 0);
        QCOMPARE(evaluate(stored + QStringLiteral(".strokes.length")).toInt(), 1);
    }

    // ---- The long-render dialogs through the real engine ------------------
private:
    // A synthetic photograph with dust specks and scratches as a PNG under
    // images/.
    static QString writeDustyPng(const QString &name, int width = 320, int height = 240)
    {
        cv::Mat image = testimages::photo(width, height, 3, CV_32F);
        cv::Mat truth, touched;
        testimages::Dust dust;
        dust.specks = 40;
        dust.bgr = true;
        testimages::addDust(image, dust, truth, touched);
        cv::Mat bgr;
        image.convertTo(bgr, CV_8U, 255.0);
        const QImage out(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
        const QString path = folder(QStringLiteral("images")) + u'/' + name;
        return out.save(path, "PNG") ? path : QString();
    }

    // The share of pixels of two images of one size that differ by more
    // than 8 levels in some channel; -1 for images of different sizes.
    static double changedShare(const QVariant &a, const QVariant &b)
    {
        const ImageData first = ImageData::fromVariant(a);
        const ImageData second = ImageData::fromVariant(b);
        if (first.isNull() || second.isNull() || first.pixels().size() != second.pixels().size()
            || first.pixels().channels() != second.pixels().channels())
            return -1;
        const auto unit = [](const cv::Mat &m) {
            cv::Mat f;
            m.convertTo(f, CV_32F, m.depth() == CV_8U ? 1.0 / 255 : m.depth() == CV_16U ? 1.0 / 65535 : 1.0);
            return f;
        };
        cv::Mat diff;
        cv::absdiff(unit(first.pixels()), unit(second.pixels()), diff);
        cv::Mat channels[4];
        cv::split(diff.reshape(diff.channels()), channels);
        cv::Mat most = channels[0].clone();
        for (int c = 1; c < std::min(3, diff.channels()); ++c)
            most = cv::max(most, channels[c]);
        return double(cv::countNonZero(most > 8.0 / 255)) / double(most.total());
    }

private slots:
    void dustRenderDialog_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("on this computer") << false;
        QTest::newRow("in the cloud") << true;
    }

    // Adding a dust & scratch filter opens its dialog; a render chosen there
    // goes through the real engine (the cloud one uploads first), the status
    // line follows it and the dialog closes on the result of its commit,
    // which differs from the input. A cloud filter keeps the request's id.
    void dustRenderDialog()
    {
        QFETCH(bool, cloud);
        freshWindow();
        const QString path = writeDustyPng(QStringLiteral("dusty.png"));
        QVERIFY(!path.isEmpty());
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image ?? null).width === 320"))
                .toBool(), 30000);
        // The analysis writes its proposal into the edits when it ends.
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        const QString name = inPanel(QStringLiteral("_state.addFilterToHistory(\"Dust Removal\")")).toString();
        QCOMPARE(name, QStringLiteral("Dust Removal"));
        QVERIFY2(QTest::qWaitFor([&] { return evaluate(QStringLiteral("dustRemovalProgressDialogLoader.active")).toBool(); },
                                 5000), qPrintable(json(QStringLiteral("controlState.currentControls[\"%1\"]").arg(name))));
        QObject *dialog = evaluate(QStringLiteral("dustRemovalProgressDialogLoader.item")).value<QObject *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("filterName").toString(), name);
        // Every status line the dialog shows, kept past its end.
        QObject *recorder = evaluate(QStringLiteral(
            "(function() { const r = Qt.createQmlObject('import QtQml; QtObject { property var lines: [] }', appMenuHandler);"
            " const d = dustRemovalProgressDialogLoader.item;"
            " d.statusTextChanged.connect(() => { r.lines = r.lines.concat([d.statusText]) }); return r })()"))
                                .value<QObject *>();
        QVERIFY(recorder);
        const auto drop = qScopeGuard([recorder] { recorder->deleteLater(); });

        QObject *button = dialog->findChild<QObject *>(cloud ? QStringLiteral("cloudButton") : QStringLiteral("localButton"));
        QVERIFY(button && button->property("visible").toBool() && button->property("enabled").toBool());
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        const int renderId = dialog->property("renderId").toInt();
        QCOMPARE(renderId, evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt());
        QCOMPARE(dialog->property("pane").toInt(), 1);
        const bool closed = QTest::qWaitFor(
            [&] { return !evaluate(QStringLiteral("dustRemovalProgressDialogLoader.active")).toBool(); }, 60000);
        QVERIFY2(closed, qPrintable(QStringLiteral("render %1, edits, result, processing, lines: %2 %3")
                                        .arg(renderId)
                                        .arg(json(QStringLiteral("[controlState.currentControls.changesCount,"
                                                                 " imageProcessor.procResult.changesCount,"
                                                                 " imageProcessor.processing]")),
                                             json(QStringLiteral("dustRemovalProgressDialogLoader.item"
                                                                 " ? dustRemovalProgressDialogLoader.item.statusText : ''")))));
        // A cloud render's request id is stored one write after the commit:
        // the render's result may carry either count.
        const int resultCount = evaluate(QStringLiteral("imageProcessor.procResult.changesCount")).toInt();
        QVERIFY2(resultCount == renderId || (cloud && resultCount == renderId + 1), qPrintable(QString::number(resultCount)));
        const QStringList lines = recorder->property("lines").toStringList();

        const QVariantMap filter = evaluate(QStringLiteral("controlState.currentControls[\"%1\"]").arg(name)).toMap();
        QCOMPARE(filter.value(QStringLiteral("enabled")).toBool(), true);
        QCOMPARE(filter.value(QStringLiteral("params")).toMap().value(QStringLiteral("hasRendered")).toBool(), true);
        QCOMPARE(filter.value(QStringLiteral("category")).toString(),
                 cloud ? QStringLiteral("Cloud") : QStringLiteral("Dust Removal"));
        QCOMPARE(filter.value(QStringLiteral("model")).toString(),
                 cloud ? QStringLiteral("DustScratch") : QStringLiteral("dswn"));
        if (cloud) {
            QTRY_VERIFY(!evaluate(QStringLiteral("controlState.currentControls[\"%1\"].params.process_id").arg(name))
                             .toString().isEmpty());
            const qsizetype uploading = lines.indexOf(QStringLiteral("Uploading"));
            QVERIFY2(uploading >= 0, qPrintable(lines.join(u'|')));
            bool estimated = false;
            for (qsizetype i = uploading + 1; i < lines.size(); ++i)
                estimated = estimated || lines.at(i) == QLatin1String("Processing...")
                            || lines.at(i).startsWith(QLatin1String("About ")) || lines.at(i) == QLatin1String("Finishing soon...");
            QVERIFY2(estimated, qPrintable(lines.join(u'|')));
        } else {
            QVERIFY2(!lines.isEmpty(), "the status line followed the engine");
        }
        const double changed = changedShare(evaluate(QStringLiteral("imageProcessor.procResult.image")),
                                            evaluate(QStringLiteral("imageProcessor.inputImage.image")));
        // A result of another size than the input (the preview's region at
        // its scale) differs from it by its size.
        QVERIFY(!ImageData::fromVariant(evaluate(QStringLiteral("imageProcessor.procResult.image"))).isNull());
        QVERIFY2(changed == -1 || (changed > 0 && changed < 0.5), qPrintable(QString::number(changed)));

        // The card opened after the render lays no mask over the photograph:
        // the filter's selection ("All", with its mask at hand) is not drawn,
        // only the strokes painted in the card.
        inPanel(QStringLiteral("_state.setCurrentFilter(\"%1\")").arg(name));
        switchEditMode(8);
        QCOMPARE(json(QStringLiteral("controlState.subjectSettings.model")), QStringLiteral("\"All\""));
        QTRY_VERIFY(evaluate(QStringLiteral("!!(imageProcessor.maskTextures.maskHashes || {})['All']")).toBool());
        QObject *overlay = itemNamed(QStringLiteral("previewPanel"), QStringLiteral("maskPreview"));
        QVERIFY(overlay && overlay->property("visible").toBool());
        QCOMPARE(overlay->property("maskTextures").toMap().value(QStringLiteral("maskid")).toString(), QString());
        QCOMPARE(overlay->property("strokes").toList().size(), 0);
    }

    // Stopping a render the engine has started gives it up: the dust
    // dialog switches its filter off and removes it.
    void longRenderStop()
    {
        freshWindow();
        const QString path = writeDustyPng(QStringLiteral("dusty-stop.png"), 1600, 1200);
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image ?? null).width === 1600"))
                .toBool(), 30000);
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        const QString name = inPanel(QStringLiteral("_state.addFilterToHistory(\"Dust Removal\")")).toString();
        QTRY_VERIFY(evaluate(QStringLiteral("dustRemovalProgressDialogLoader.active")).toBool());
        QPointer<QObject> dialog = evaluate(QStringLiteral("dustRemovalProgressDialogLoader.item")).value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(dialog->findChild<QObject *>(QStringLiteral("localButton")), "clicked"));
        QVERIFY(evaluate(QStringLiteral("controlState.currentControls[\"%1\"].enabled").arg(name)).toBool());
        // The window asks the engine for the committed edits on its next turn.
        QTRY_VERIFY(!dialog || evaluate(QStringLiteral("imageProcessor.processing")).toBool());
        QVERIFY2(dialog, "stopped before the render ended");
        QMetaObject::invokeMethod(dialog, "askToCancel");
        QVERIFY(QMetaObject::invokeMethod(dialog->findChild<QObject *>(QStringLiteral("stopButton")), "clicked"));
        QVERIFY(!evaluate(QStringLiteral("dustRemovalProgressDialogLoader.active")).toBool());
        QVERIFY(!evaluate(QStringLiteral("controlState.filterOrder")).toStringList().contains(name));
        QVERIFY(!evaluate(QStringLiteral("controlState.currentControls")).toMap().contains(name));
    }


    // ---- The support form's closing and further files ---------------------

private slots:
    // The form keeps host drops off from the moment it opens until it is
    // closed, through the confirmation and while it is hidden after Submit;
    // they come back once "Close getting support" or Cancel closes it.
    void supportFormHoldsHostDrops()
    {
        const auto open = [this] {
            evaluate(QStringLiteral("supportDialogLoader.active = true; supportDialogLoader.visible = true"));
            QVERIFY(!m_integrations->isDropEnabled());
        };
        const auto form = [this](const QString &member) {
            return evaluate(QStringLiteral("supportDialogLoader.item.") + member);
        };
        QVERIFY(m_integrations->isDropEnabled());
        open();

        // The header's close button with nothing typed closes at once.
        form(QStringLiteral("requestClose()"));
        QVERIFY(!evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QVERIFY(m_integrations->isDropEnabled());

        // With a title typed it asks; the confirmation's Cancel returns to the
        // form, its "Close getting support" closes it.
        open();
        QObject *title = object(QStringLiteral("supportDialogLoader"))->property("item").value<QObject *>()
                             ->findChild<QObject *>(QStringLiteral("titleField"));
        QVERIFY(title);
        title->setProperty("text", QStringLiteral("Crash"));
        form(QStringLiteral("requestClose()"));
        QTRY_VERIFY(form(QStringLiteral("closingConfirmation.opened")).toBool());
        QVERIFY(evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QVERIFY(!m_integrations->isDropEnabled());
        QVERIFY(!object(QStringLiteral("supportDialogLoader"))->property("item").value<QObject *>()
                     ->findChild<QObject *>(QStringLiteral("card"))->property("visible").toBool());
        clickDialogButton(QStringLiteral("supportDialogLoader.item.closingConfirmation"), QStringLiteral("Cancel"));
        QTRY_VERIFY(!form(QStringLiteral("closingConfirmation.visible")).toBool());
        QVERIFY(evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QVERIFY(!m_integrations->isDropEnabled());
        form(QStringLiteral("requestClose()"));
        QTRY_VERIFY(form(QStringLiteral("closingConfirmation.opened")).toBool());
        clickDialogButton(QStringLiteral("supportDialogLoader.item.closingConfirmation"),
                          QStringLiteral("Close getting support"));
        QVERIFY(!evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QVERIFY(m_integrations->isDropEnabled());

        // Hidden after Submit the form still holds them; its Cancel, shown
        // again, gives them back without asking.
        open();
        evaluate(QStringLiteral("supportDialogLoader.visible = false"));
        QVERIFY(!m_integrations->isDropEnabled());
        evaluate(QStringLiteral("supportDialogLoader.visible = true"));
        QObject *cancel = object(QStringLiteral("supportDialogLoader"))->property("item").value<QObject *>()
                              ->findChild<QObject *>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QVERIFY(QMetaObject::invokeMethod(cancel, "clicked"));
        QVERIFY(!evaluate(QStringLiteral("supportDialogLoader.active")).toBool());
        QVERIFY(m_integrations->isDropEnabled());
    }

    // ---- Vozid udizi through the real engine ---------------------------------

private:
    // The preview's result as pixels (empty without one).
    cv::Mat previewPixels()
    {
        const QVariant image = evaluate(QStringLiteral("imageProcessor.procResult.image"));
        return image.canConvert<ImageData>() ? image.value<ImageData>().pixels().clone() : cv::Mat();
    }

    // A left click on the preview at `offset` from its centre.
    void clickPreview(QPointF offset)
    {
        const QPointF at = evaluate(QStringLiteral("previewPanel.mapToItem(null, previewPanel.width / 2 + %1,"
                                                   " previewPanel.height / 2 + %2)")
                                        .arg(offset.x())
                                        .arg(offset.y()))
                               .toPointF();
        QTest::mouseMove(quickWindow(), at.toPoint());
        QTest::qWait(50);
        QTest::mouseClick(quickWindow(), Qt::LeftButton, Qt::NoModifier, at.toPoint(), 50);
    }

private slots:
    // Each click on the preview while the card shows asks for a preview of
    // its own square, which arrives under that box's uid; a render on the
    // computer closes the progress dialog and the card, and its result
    // differs from the image without the filter.
    void superFocusPreviewsAndRender()
    {
        freshWindow();
        // The first start's survey would take the clicks.
        evaluate(QStringLiteral("quentaDialogLoader.active = false"));
        const cv::Mat bgr = testimages::photo(900, 760, 7);
        const QImage photo(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
        const QString path = folder(QStringLiteral("images")) + QStringLiteral("/soft-focus.jpg");
        QVERIFY(photo.save(path, "JPG", 95));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        QVERIFY2(previewFollows(), qPrintable(m_waitState));
        cv::Mat without = previewPixels();
        QVERIFY(!without.empty());

        evaluate(QStringLiteral("rightPanel.addSuperFocusFilter()"));
        QTRY_COMPARE(evaluate(QStringLiteral("rightPanel.editMode")).toInt(), 6);
        QObject *card = evaluate(QStringLiteral("rightPanel.superFocusControls")).value<QObject *>();
        QVERIFY(card && card->property("visible").toBool());
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls['Vozid Udizi'].enabled")).toBool(), false);
        // Version 1: its previews are 504 px squares, which this photograph holds.
        QObject *version = card->findChild<QObject *>(QStringLiteral("superFocusVersionSelector"));
        QVERIFY(version);
        QVERIFY(QMetaObject::invokeMethod(version, "activated", Q_ARG(int, 0)));
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls['Vozid Udizi'].model")).toString(),
                 QStringLiteral("SuperFocusDec"));
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // The prompt that offers Vureruviz for the new image would take the clicks.
        evaluate(QStringLiteral("enableAutopilotPrompt.close()"));
        QTRY_VERIFY(!evaluate(QStringLiteral("enableAutopilotPrompt.opened")).toBool());
        QTRY_VERIFY(evaluate(QStringLiteral("previewPanel.previewingGenerativeModel && !rightPanel.busyGenerating")).toBool());
        const QList<QPointF> clicks {QPointF(-60, -20), QPointF(60, 20)};
        for (int i = 0; i < clicks.size(); ++i) {
            clickPreview(clicks.at(i));
            QTRY_COMPARE(evaluate(QStringLiteral("previewPanel.maskController.generativePreviews.length")).toInt(), i + 1);
            QTRY_VERIFY_WITH_TIMEOUT(!evaluate(QStringLiteral("previewPanel.maskController.generatingGenerativePreview")).toBool(),
                                     60000);
        }
        const QStringList uids = evaluate(QStringLiteral("previewPanel.maskController.generativePreviews.map(b => b.uid)"))
                                     .toStringList();
        QCOMPARE(uids.size(), 2);
        QVERIFY(uids.at(0) != uids.at(1));
        for (const QString &uid : uids)
            QVERIFY2(evaluate(QStringLiteral("!!previewPanel.maskController.generativePreviewTextures[\"%1\"]").arg(uid)).toBool(),
                     qPrintable(uid));

        // The panel's local render button: the dialog, then the render.
        QVERIFY(inPanel(QStringLiteral("superFocusRenderButton.visible")).toBool());
        inPanel(QStringLiteral("superFocusRenderButton.clicked()"));
        QVERIFY(evaluate(QStringLiteral("superFocusProgressDialogLoader.active")).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate(QStringLiteral("superFocusProgressDialogLoader.active")).toBool(), 120000);
        QCOMPARE(evaluate(QStringLiteral("rightPanel.editMode")).toInt(), 0);
        QCOMPARE(evaluate(QStringLiteral("previewPanel.maskController.generativePreviews.length")).toInt(), 0);
        QVERIFY(evaluate(QStringLiteral("controlState.currentControls['Vozid Udizi'].enabled")).toBool());
        QVERIFY(evaluate(QStringLiteral("controlState.currentControls['Vozid Udizi'].params.hasRendered")).toBool());
        QVERIFY2(previewFollows(), qPrintable(m_waitState));
        const cv::Mat rendered = previewPixels();
        // The same view with the filter switched off.
        evaluate(QStringLiteral("controlState.setParam('Vozid Udizi', 'enabled', false)"));
        QVERIFY2(previewFollows(), qPrintable(m_waitState));
        without = previewPixels();
        // The two may come at different view scales: compared at the rendered one.
        QCOMPARE(rendered.type(), without.type());
        cv::Mat scaled;
        cv::resize(without, scaled, rendered.size(), 0, 0, cv::INTER_AREA);
        QVERIFY2(cv::norm(rendered, scaled, cv::NORM_L1) / double(rendered.total()) > 1.0,
                 qPrintable(QString::number(cv::norm(rendered, scaled, cv::NORM_L1) / double(rendered.total()))));

        // The same region asked of the engine with the filter on and off:
        // results of the region's size that differ inside it, not only at
        // its edges.
        const QRectF region(150, 130, 600, 500);
        evaluate(QStringLiteral("controlState.setParam('Vozid Udizi', 'enabled', true)"));
        const cv::Mat on = regionResult(region);
        evaluate(QStringLiteral("controlState.setParam('Vozid Udizi', 'enabled', false)"));
        const cv::Mat off = regionResult(region);
        QVERIFY2(!on.empty() && !off.empty(), qPrintable(m_waitState));
        // Vozid udizi keeps the size: a region of 600 x 500 input pixels
        // comes back as 600 x 500 at the scale of the other filters.
        const double scale = evaluate(QStringLiteral("imageProcessor.outputScale(controlState.currentControls,"
                                                     " controlState.filterOrder)")).toDouble();
        QCOMPARE(evaluate(QStringLiteral("imageProcessor.procResult.scale")).toDouble(), scale);
        QCOMPARE(on.cols, qRound(600 * scale));
        QCOMPARE(on.rows, qRound(500 * scale));
        QVERIFY(off.size() == on.size());
        QCOMPARE(off.type(), on.type());
        const cv::Rect inside(on.cols / 10, on.rows / 10, on.cols * 8 / 10, on.rows * 8 / 10);
        const double meanDifference = meanAbsDifference(on(inside), off(inside));
        QVERIFY2(meanDifference > 2, qPrintable(QString::number(meanDifference)));
    }

private:
    // The engine's result for `region` (input pixels) under the current
    // edits, asked of it directly once the preview follows them, so that two
    // states compare over the same region at the same scale.
    cv::Mat regionResult(const QRectF &region)
    {
        if (!previewFollows())
            return {};
        const qint64 before = evaluate(QStringLiteral("imageProcessor.procResult.requestUid")).toLongLong();
        evaluate(QStringLiteral("imageProcessor.procRequest(Qt.rect(%1, %2, %3, %4), controlState.filterOrder)")
                     .arg(region.x())
                     .arg(region.y())
                     .arg(region.width())
                     .arg(region.height()));
        const bool answered = QTest::qWaitFor([&] {
            return evaluate(QStringLiteral("imageProcessor.procResult.requestUid")).toLongLong() > before
                   && !evaluate(QStringLiteral("imageProcessor.processing")).toBool();
        }, 60000);
        if (!answered || evaluate(QStringLiteral("imageProcessor.procResult.requestRoi")).toRectF() != region) {
            m_waitState = previewState();
            return {};
        }
        return previewPixels();
    }

    // The mean absolute difference of two images of one size, per channel,
    // in 8-bit steps.
    static double meanAbsDifference(const cv::Mat &a, const cv::Mat &b)
    {
        const double unit = a.depth() == CV_16U ? 255.0 / 65535 : a.depth() == CV_32F ? 255.0 : 1.0;
        return cv::norm(a, b, cv::NORM_L1) * unit / double(a.total() * a.channels());
    }

    // The object named `name` in what adding the filter opened: the current
    // filter's control in the stack ("control:<objectName>"), the Vozid
    // udizi card ("card") or a render dialog ("dialog:<loader>").
    QObject *openedPart(const QString &opens, const QString &name)
    {
        QObject *part = nullptr;
        if (opens == QLatin1String("card")) {
            part = evaluate(QStringLiteral("rightPanel.superFocusControls")).value<QObject *>();
        } else if (opens.startsWith(QLatin1String("dialog:"))) {
            part = evaluate(opens.mid(7) + QStringLiteral(".item")).value<QObject *>();
        } else {
            const QString current = inPanel(QStringLiteral("_state.currentFilter")).toString();
            const int rows = inPanel(QStringLiteral("filtersAccordian.count")).toInt();
            for (int row = 0; row < rows; ++row) {
                QQuickItem *entry = stackEntry(row);
                if (!entry || entry->property("filterName").toString() != current)
                    continue;
                QObject *control = entry->findChild<QObject *>(opens.mid(8));
                if (control && control->property("visible").toBool())
                    part = control;
            }
        }
        if (!part || name.isEmpty())
            return part;
        return visibleItemNamed(qobject_cast<QQuickItem *>(part), name);
    }

    // The first visible item named `name` under `root` in the item tree,
    // which also holds what repeaters and views made.
    static QQuickItem *visibleItemNamed(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = visibleItemNamed(child, name))
                return found;
        }
        return nullptr;
    }

    // Moves `widget` as the user would: a grid or a combo box to `index`
    // (-1: the next row after the shown one of another value, passing over
    // the model that opens the long render's dialog), a slider away from its
    // value.
    static bool operate(QObject *widget, int index)
    {
        if (!widget)
            return false;
        if (widget->metaObject()->indexOfProperty("selectedItem") >= 0) {
            const QVariantList rows = widget->property("model").toList();
            int to = index;
            const int shown = widget->property("selectedItem").toInt();
            const QVariant shownValue = shown >= 0 && shown < rows.size() ? rows.at(shown).toMap().value(QStringLiteral("value")) : QVariant();
            for (int step = 1; to < 0 && step <= rows.size(); ++step) {
                const int next = (shown + step) % int(rows.size());
                const QVariant value = rows.at(next).toMap().value(QStringLiteral("value"));
                if (value.toString() != QLatin1String("StandardMax") && value != shownValue)
                    to = next;
            }
            return to >= 0 && widget->setProperty("selectedItem", to);
        }
        if (widget->metaObject()->indexOfSignal("activated(int)") >= 0) {
            const int rows = widget->property("model").toList().size();
            const int to = index >= 0 ? index : (widget->property("currentIndex").toInt() + 1) % std::max(1, rows);
            return QMetaObject::invokeMethod(widget, "activated", Q_ARG(int, to));
        }
        const double value = widget->property("value").toDouble();
        return widget->setProperty("value", std::abs(value - 80) < 1 ? 30.0 : 80.0);
    }

    // Exports the current image alone through the quick export and returns
    // its decoded pixels (empty when nothing was written); the file is
    // removed again. The image must hold an edit: one without is skipped.
    cv::Mat exportShownImage()
    {
        const QDir images(folder(QStringLiteral("images")));
        const QString base = QFileInfo(evaluate(QStringLiteral("controlState.currentImage")).toString()).completeBaseName();
        const QStringList pattern{base + QStringLiteral("-vorne*")};
        for (const QString &old : images.entryList(pattern))
            QFile::remove(images.filePath(old));
        evaluate(QStringLiteral("controlState.selectedImages = [controlState.currentIndex]"));
        evaluate(QStringLiteral("appMenuHandler.save(true)"));
        const bool done = QTest::qWaitFor([&] {
            return evaluate(QStringLiteral("saveDialog.exportModel.count > 0"
                                           " && saveDialog.exportModel.get(0).status === 'Complete'"
                                           " && !imageExporter.isExporting")).toBool();
        }, 60000);
        const QStringList written = images.entryList(pattern);
        if (!done || written.size() != 1) {
            qWarning() << "export:" << done << written;
            return {};
        }
        const cv::Mat pixels = unitRgbOfFile(images.filePath(written.constFirst()));
        QFile::remove(images.filePath(written.constFirst()));
        return pixels;
    }

    static bool imagesDiffer(const cv::Mat &a, const cv::Mat &b)
    {
        return a.size() != b.size() || a.type() != b.type() || cv::norm(a, b, cv::NORM_L1) > 0;
    }

private slots:
    void pickerEntriesReachThePreview_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("opens");
        // The widgets moved in turn: a model choice and a strength, each
        // "objectName" (the next row or another slider value) or
        // "objectName=row".
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("render");
        QTest::addColumn<bool>("pixelsChange");
        // The card keeps its filter off until a render: new results, the
        // same pixels. Balance color has no model: its temperature stands
        // in. Adjust lighting's strength belongs to its first model only.
        QTest::newRow("Vozid udizi") << "superFocus" << "card"
                                     << QStringList{"superFocusVersionSelector=0", "strengthSelector"} << false << false;
        QTest::newRow("Denoise") << "denoise" << "control:DenoiseFilterControl"
                                 << QStringList{"modelGridSelection", "strengthSlider"} << false << true;
        QTest::newRow("Sharpen") << "sharpen" << "control:SharpenFilterControl"
                                 << QStringList{"blurTypeToggle", "strengthSlider"} << false << true;
        QTest::newRow("Adjust lighting") << "lighting" << "control:ExpoFilterControl"
                                         << QStringList{"strengthSlider", "modelSelector"} << false << true;
        QTest::newRow("Balance color") << "color" << "control:WBFilterControl"
                                       << QStringList{"temperatureSlider", "blendSlider"} << false << true;
        QTest::newRow("Recover faces") << "faces" << "control:FaceFilterControl"
                                       << QStringList{"versionSelector", "strengthSlider"} << false << false;
        QTest::newRow("Preserve text") << "text" << "control:TextFilterControl"
                                       << QStringList{"modelToggle", "strengthSlider"} << false << false;
        // Brisa stays off until its render, which the dialog starts; its
        // dialog offers the scale only.
        QTest::newRow("Brisa") << "brisa" << "dialog:brisaProgressDialogLoader" << QStringList{"scaleGrid"} << true
                               << false;
        QTest::newRow("Upscale") << "upscale" << "control:ResolutionFilterControl"
                                 << QStringList{"modelGridSelection", "scaleGrid"} << false << true;
    }

    // Each enhancement of the picker (but the painting ones) through the real
    // engine: its row adds the filter and opens its control, card or dialog;
    // a model and a strength changed there each bring a new preview result,
    // which for a filter that is on differs from the one before, and so does
    // the exported file.
    void pickerEntriesReachThePreview()
    {
        QFETCH(QString, row);
        QFETCH(QString, opens);
        QFETCH(QStringList, changes);
        QFETCH(bool, render);
        QFETCH(bool, pixelsChange);
        // The rows share one window and image; each starts from an empty stack.
        if (evaluate(QStringLiteral("controlState.currentControls.autoPilot")).toInt() != 3) {
            freshWindow();
            evaluate(QStringLiteral("quentaDialogLoader.active = false; enableAutopilotPrompt.close()"));
            const cv::Mat bgr = testimages::photo(640, 480, 3);
            const QImage photo(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
            const QString path = folder(QStringLiteral("images")) + QStringLiteral("/picker-walk.png");
            QVERIFY(photo.save(path, "PNG"));
            evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
            QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        }
        evaluate(QStringLiteral("rightPanel.cancelEdits(true); superFocusWarningsLoader.active = false"));
        inPanel(QStringLiteral("_state.removeAllFilters()"));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.filterOrder.length")).toInt(), 0);
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        // The picker's rows exist while it is hidden; a row's choice is its signal.
        QObject *pickerRow = nullptr;
        const std::function<void(QQuickItem *)> findRow = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QStringLiteral("row_") + row)
                    pickerRow = child;
                findRow(child);
            }
        };
        findRow(panelInternals()->property("enhancementsPanel").value<QQuickItem *>());
        QVERIFY(pickerRow);
        // A filter that changes pixels is exported before and after its
        // changes. One kept off until its render leaves the image without an
        // edit, which is not exported: the photograph itself is its "before".
        const bool exported = pixelsChange || render;
        cv::Mat exportBefore;
        if (exported && render) {
            exportBefore = unitRgbOfFile(evaluate(QStringLiteral("controlState.currentImage")).toString());
            QVERIFY(!exportBefore.empty());
        }
        QVERIFY(QMetaObject::invokeMethod(pickerRow, "toolClicked", Q_ARG(bool, false)));
        // Processing on the CPU warns once before Vozid udizi.
        evaluate(QStringLiteral("superFocusWarningsLoader.active = false"));
        QTRY_VERIFY(openedPart(opens, QString()));
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder.length")).toInt(), 1);
        const QString filter = evaluate(QStringLiteral("controlState.filterOrder[0]")).toString();
        QVERIFY2(previewFollows(), qPrintable(m_waitState));

        if (exported && !render) {
            exportBefore = exportShownImage();
            QVERIFY(!exportBefore.empty());
            QVERIFY(previewFollows());
        }
        int count = evaluate(QStringLiteral("imageProcessor.procResult.changesCount")).toInt();
        cv::Mat pixels = previewPixels();
        const auto changeAndFollow = [&](const QString &widget, int index) {
            const QVariantMap before = evaluate(QStringLiteral("controlState.currentControls[\"%1\"]").arg(filter)).toMap();
            QVERIFY2(operate(openedPart(opens, widget), index), qPrintable(widget));
            QTRY_VERIFY2(evaluate(QStringLiteral("controlState.currentControls[\"%1\"]").arg(filter)).toMap() != before,
                         qPrintable(widget));
            QVERIFY2(previewFollows(), qPrintable(m_waitState));
            const int now = evaluate(QStringLiteral("imageProcessor.procResult.changesCount")).toInt();
            QVERIFY2(now > count, qPrintable(widget));
            const cv::Mat shown = previewPixels();
            QVERIFY(!shown.empty());
            if (pixelsChange) {
                const bool differs = shown.size() != pixels.size() || shown.type() != pixels.type()
                                     || cv::norm(shown, pixels, cv::NORM_L1) > 0;
                QVERIFY2(differs, qPrintable(widget));
            }
            count = now;
            pixels = shown;
        };
        for (const QString &change : changes) {
            changeAndFollow(change.section(u'=', 0, 0), change.contains(u'=') ? change.section(u'=', 1).toInt() : -1);
            if (QTest::currentTestFailed())
                return;
        }
        if (render) {
            QObject *dialog = openedPart(opens, QString());
            QObject *local = dialog->findChild<QObject *>(QStringLiteral("localButton"));
            QVERIFY(local && local->property("enabled").toBool());
            QVERIFY(QMetaObject::invokeMethod(local, "clicked"));
            QTRY_VERIFY_WITH_TIMEOUT(!evaluate(opens.mid(7) + QStringLiteral(".active")).toBool(), 60000);
            QVERIFY2(previewFollows(), qPrintable(m_waitState));
            QVERIFY(evaluate(QStringLiteral("imageProcessor.procResult.changesCount")).toInt() > count);
            const cv::Mat shown = previewPixels();
            QVERIFY(shown.size() != pixels.size() || cv::norm(shown, pixels, cv::NORM_L1) > 0);
        }
        if (exported) {
            const cv::Mat exportAfter = exportShownImage();
            QVERIFY(!exportAfter.empty());
            QVERIFY2(imagesDiffer(exportAfter, exportBefore), "the export after the changes is the one before them");
        }
        evaluate(QStringLiteral("rightPanel.cancelEdits(true)"));
    }

    // ---- Painting selections and removals through the real engine -------
private:
    // A photograph-like scene (RGB) and the same with a dark disc on it,
    // written losslessly under images/.
    static constexpr int kBlotX = 150, kBlotY = 170, kBlotRadius = 14;

    static cv::Mat blotClean() { return testimages::syntheticScene(480, 320, 11); }

    static QString writeBlotted(const QString &name)
    {
        cv::Mat damaged = blotClean().clone();
        cv::circle(damaged, {kBlotX, kBlotY}, kBlotRadius, cv::Scalar::all(15), cv::FILLED, cv::LINE_AA);
        const QImage image(damaged.data, damaged.cols, damaged.rows, int(damaged.step), QImage::Format_RGB888);
        const QString path = folder(QStringLiteral("images")) + u'/' + name;
        return image.save(path, "PNG") ? path : QString();
    }

    // RGB pixels in 0..1 of an engine image, a decoded file or a fixture.
    static cv::Mat unitRgb(const cv::Mat &pixels)
    {
        cv::Mat rgb = pixels;
        if (pixels.channels() == 4)
            cv::cvtColor(pixels, rgb, cv::COLOR_RGBA2RGB);
        const double scale = rgb.depth() == CV_16U ? 1.0 / 65535 : rgb.depth() == CV_8U ? 1.0 / 255 : 1.0;
        cv::Mat out;
        rgb.convertTo(out, CV_32FC3, scale);
        return out;
    }

    static cv::Mat unitRgb(const QVariant &image) { return unitRgb(ImageData::fromVariant(image).pixels()); }

    static cv::Mat unitRgbOfFile(const QString &path)
    {
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            return {};
        return unitRgb(cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                               size_t(image.bytesPerLine())));
    }

    static double psnrWithin(const cv::Mat &a, const cv::Mat &b, const cv::Mat &mask)
    {
        cv::Mat d;
        cv::absdiff(a, b, d);
        d = d.mul(d);
        const cv::Scalar mean = cv::mean(d, mask);
        return 10.0 * std::log10(1.0 / std::max((mean[0] + mean[1] + mean[2]) / 3, 1e-12));
    }

    // The largest difference of two images in one channel within a mask.
    static double largestDifference(const cv::Mat &a, const cv::Mat &b, const cv::Mat &mask)
    {
        cv::Mat d;
        cv::absdiff(a, b, d);
        std::vector<cv::Mat> planes;
        cv::split(d, planes);
        cv::Mat largest = cv::max(cv::max(planes[0], planes[1]), planes[2]);
        double most = 0;
        cv::minMaxLoc(largest, nullptr, &most, nullptr, nullptr, mask);
        return most;
    }

    // Grain: the mean distance of each pixel from its blurred surroundings.
    static double grainWithin(const cv::Mat &image, const cv::Rect &area)
    {
        cv::Mat blurred;
        cv::GaussianBlur(image, blurred, {7, 7}, 2.0);
        cv::Mat d;
        cv::absdiff(image, blurred, d);
        const cv::Scalar mean = cv::mean(d(area));
        return (mean[0] + mean[1] + mean[2]) / 3;
    }

    cv::Mat currentInput() { return unitRgb(object(QStringLiteral("imageProcessor"))->property("inputImage").toMap().value("image")); }

    // The engine's latest result as a whole image of the input's size, or
    // an empty one (m_waitState says what it covered).
    cv::Mat currentResult()
    {
        const QVariantMap result = object(QStringLiteral("imageProcessor"))->property("procResult").toMap();
        const cv::Mat pixels = unitRgb(result.value("image"));
        const QSize input = evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image)")).toSize();
        if (pixels.empty() || result.value("requestRoi").toRectF() != QRectF(QPointF(0, 0), QSizeF(input))
            || QSize(pixels.cols, pixels.rows) != input) {
            m_waitState = previewState() + QStringLiteral(", result pixels %1 x %2").arg(pixels.cols).arg(pixels.rows);
            return {};
        }
        return pixels;
    }

    // Paints one stroke through pixels of the current image, as the
    // preview's pointer area hands a press, moves and a release to the
    // mask controller.
    void paintStroke(const QList<QPointF> &pixels)
    {
        QObject *brush = evaluate(QStringLiteral("previewPanel.maskController")).value<QObject *>();
        QVERIFY(brush);
        QVERIFY(evaluate(QStringLiteral("previewPanel.showMask && !previewPanel.busyGenerating")).toBool());
        QVERIFY(QMetaObject::invokeMethod(brush, "startStroke", Q_ARG(QPointF, pixels.constFirst()), Q_ARG(bool, false)));
        for (const QPointF &pixel : pixels.mid(1))
            QVERIFY(QMetaObject::invokeMethod(brush, "mouseMoved", Q_ARG(QPointF, pixel)));
        QVERIFY(QMetaObject::invokeMethod(brush, "endStroke"));
    }

    // The brush units of a Regular brush `radius` pixels wide on an image
    // whose longer side is `longSide` (the brush mapping's upper branch).
    static double unitsForRadius(double radius, double longSide)
    {
        return 50.0 * (1.0 + (radius / (longSide / 32.0) - 1.0) / 3.0);
    }

    // Opens a photograph alone, in the single view, without Vureruviz's
    // filters, and waits until its analysis has ended.
    void openForPainting(const QString &path)
    {
        freshWindow();
        evaluate(QStringLiteral("mainSettings.lastViewMode = 0"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(path));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("imageDataUtils.imageSize(imageProcessor.inputImage.image).width"
                                                         " === 480")).toBool(), 30000);
    }

private slots:
    // "Custom" chosen in a Denoise entry's selection box opens the selection
    // card; a Regular stroke painted with the pointer over the left part is
    // stored in the filter, reaches the engine and comes back as one mask;
    // after Done the result is smoother inside the stroke and the input far
    // from it.
    void paintedSelectionThroughTheEngine()
    {
        const QString path = writeNoisyJpeg(QStringLiteral("noisy-select.jpg"));
        QVERIFY(!path.isEmpty());
        openForPainting(path);
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
            "  controls['Denoise'] = { 'category': 'Denoise', 'enabled': true, 'model': 'Severe Noise',"
            "                          'params': { 'param1': 0.9, 'param2': 0.1 } };"
            "  controlState.setControls(0, controls, true);"
            "  controlState.setFilterOrder(['Denoise'], controlState.currentImage) })()"));
        QTRY_COMPARE(shownStack(), QStringList{QStringLiteral("Denoise")});
        // The photographer opens the entry to reach its selection box.
        QTRY_VERIFY(stackEntry(0));
        QVERIFY(QMetaObject::invokeMethod(stackEntry(0), "expand"));
        QTRY_VERIFY(stackEntry(0)->findChild<QObject *>(QStringLiteral("subjectSelection")));
        QObject *box = stackEntry(0)->findChild<QObject *>(QStringLiteral("subjectSelection"));
        QVERIFY(QMetaObject::invokeMethod(box, "rowActivated", Q_ARG(int, 6)));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 2); // Subject
        QObject *card = panelInternals()->property("subjectControls").value<QObject *>();
        QTRY_VERIFY(card->property("visible").toBool());
        QCOMPARE(json(QStringLiteral("controlState.currentControls['Denoise'].subjectSettings.model")), QStringLiteral("\"none\""));
        QTRY_VERIFY(!evaluate(QStringLiteral("previewPanel.busyGenerating === true")).toBool());

        // A brush 240 px wide down the column x = 120.
        QObject *processor = object(QStringLiteral("imageProcessor"));
        QSignalSpy masks(processor, SIGNAL(maskGenerated(QString,QVariantMap,QVariantMap)));
        evaluate(QStringLiteral("previewPanel.maskController.mode = 'basic-add';"
                                " previewPanel.maskController.basicBrushSize = %1").arg(unitsForRadius(60, 480)));
        QList<QPointF> column;
        for (int y = 20; y <= 300; y += 20)
            column.append(QPointF(120, y));
        paintStroke(column);
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentControls['Denoise'].subjectSettings.strokes.length")).toInt(), 1);
        QCOMPARE(json(QStringLiteral("controlState.currentControls['Denoise'].subjectSettings.strokes[0].mode")),
                 QStringLiteral("\"basic-add\""));
        QTRY_VERIFY_WITH_TIMEOUT(masks.size() >= 1, 30000);
        const QString uid = evaluate(QStringLiteral("imageProcessor.inputImage.uid")).toString();
        QCOMPARE(masks.constLast().at(0).toString(), uid);
        QTRY_COMPARE(evaluate(QStringLiteral("imageProcessor.maskTextures.uid")).toString(), uid);
        QVERIFY(!card->property("generatingMask").toBool());

        // Done: the edit renders, smoothing only where the brush went.
        QObject *done = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("dustRemovalSaveButton"));
        QVERIFY(done && done->property("visible").toBool());
        QCOMPARE(done->property("text").toString(), QStringLiteral("Done"));
        QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 0);
        QVERIFY2(wholeResultFollows(), qPrintable(m_waitState));
        const cv::Mat input = currentInput(), result = currentResult();
        QVERIFY2(!result.empty(), qPrintable(m_waitState));
        QCOMPARE(result.size(), input.size());
        const cv::Rect inside(80, 40, 80, 240), far(330, 0, 150, 320);
        const double before = grainWithin(input, inside), after = grainWithin(result, inside);
        QVERIFY2(after < 0.7 * before, qPrintable(QStringLiteral("grain %1 -> %2").arg(before).arg(after)));
        cv::Mat farMask = cv::Mat::zeros(input.size(), CV_8U);
        farMask(far).setTo(255);
        QVERIFY2(largestDifference(input, result, farMask) <= 1.0 / 255 + 1e-6,
                 qPrintable(QString::number(largestDifference(input, result, farMask) * 255)));
    }

    // A Remove pass painted over a dark disc: the result is closer to the
    // clean photograph there and unchanged far away; leaving the card
    // traces "Remove Tool Remove Clicks" with one removal; an export carries
    // the removal.
    void removePassThroughTheEngineAndExport()
    {
        const QString path = writeBlotted(QStringLiteral("blot.png"));
        QVERIFY(!path.isEmpty());
        openForPainting(path);
        evaluate(QStringLiteral("rightPanel.addInpaintFilter()"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 5); // Inpaint
        QObject *card = panelInternals()->property("inpaintControls").value<QObject *>();
        QTRY_VERIFY(card->property("visible").toBool());
        QTest::qWait(0); // the card takes its entry snapshot on the next turn
        QTRY_VERIFY(!evaluate(QStringLiteral("previewPanel.busyGenerating === true")).toBool());

        evaluate(QStringLiteral("previewPanel.maskController.mode = 'basic-add';"
                                " previewPanel.maskController.basicBrushSize = %1").arg(unitsForRadius(kBlotRadius + 4, 480)));
        paintStroke({QPointF(kBlotX - 6, kBlotY), QPointF(kBlotX, kBlotY), QPointF(kBlotX + 6, kBlotY)});
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentInpaintStrokes.length")).toInt(), 1);

        const cv::Mat clean = unitRgb(blotClean());
        const cv::Mat input = currentInput();
        QCOMPARE(input.size(), clean.size());
        cv::Mat blot = cv::Mat::zeros(clean.size(), CV_8U), near = blot.clone();
        cv::circle(blot, {kBlotX, kBlotY}, kBlotRadius + 2, cv::Scalar(255), cv::FILLED);
        cv::circle(near, {kBlotX, kBlotY}, kBlotRadius + 4 + 6 + 16, cv::Scalar(255), cv::FILLED);
        const cv::Mat far = ~near;
        const double before = psnrWithin(input, clean, blot);

        QObject *remove = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("removeButton"));
        QVERIFY(remove);
        QVERIFY(QMetaObject::invokeMethod(remove, "clicked"));
        QVERIFY(card->property("processing").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!card->property("processing").toBool(), 60000);
        QCOMPARE(card->property("currentApplyNumber").toInt(), 2);
        QVERIFY2(wholeResultFollows(), qPrintable(m_waitState));
        const cv::Mat removed = currentResult();
        QVERIFY2(!removed.empty(), qPrintable(m_waitState));
        QCOMPARE(removed.size(), clean.size());
        const double after = psnrWithin(removed, clean, blot);
        QVERIFY2(after >= before + 6.0, qPrintable(QStringLiteral("PSNR %1 -> %2 dB").arg(before).arg(after)));
        QVERIFY2(largestDifference(removed, input, far) <= 1.0 / 255 + 1e-6,
                 qPrintable(QString::number(largestDifference(removed, input, far) * 255)));

        // Leaving the card counts the removals.
        const QString trace = startEventTrace();
        QObject *done = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("removalSaveButton"));
        QVERIFY(done);
        QCOMPARE(done->property("text").toString(), QStringLiteral("Done"));
        QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 0);
        QJsonObject clicks;
        for (const QJsonObject &event : tracedEvents(trace)) {
            if (event.value(QStringLiteral("name")).toString() == QLatin1String("Remove Tool Remove Clicks"))
                clicks = event.value(QStringLiteral("properties")).toObject();
        }
        QCOMPARE(clicks.value(QStringLiteral("number_of_removes")).toInt(), 1);
        QCOMPARE(clicks.value(QStringLiteral("os")).toString(),
                 QStringLiteral("Linux ") + evaluate(QStringLiteral("osUtils.operatingSystemVersion()")).toString());
        QCOMPARE(evaluate(QStringLiteral("controlState.filterOrder")).toStringList(), QStringList{QStringLiteral("Inpaint")});

        // The export of the image carries the removal.
        const QDir images(folder(QStringLiteral("images")));
        for (const QString &old : images.entryList({QStringLiteral("blot-vorne*")}))
            QFile::remove(images.filePath(old));
        evaluate(QStringLiteral("controlState.selectedImages = [0]"));
        evaluate(QStringLiteral("appMenuHandler.save(true)"));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("saveDialog.exportModel.get(0).status")).toString(),
                                  QStringLiteral("Complete"), 60000);
        QTRY_VERIFY(!evaluate(QStringLiteral("imageExporter.isExporting")).toBool());
        const QStringList written = images.entryList({QStringLiteral("blot-vorne*")});
        QCOMPARE(written.size(), 1);
        const cv::Mat exported = unitRgbOfFile(images.filePath(written.constFirst()));
        QCOMPARE(exported.size(), clean.size());
        const double saved = psnrWithin(exported, clean, blot);
        QVERIFY2(saved >= before + 6.0, qPrintable(QStringLiteral("PSNR %1 -> %2 dB in %3").arg(before).arg(saved)
                                                      .arg(written.constFirst())));
        QFile::remove(images.filePath(written.constFirst()));
    }

    // Opening Remove after the selection card of a filter whose stack entry
    // is rebuilt meanwhile warns about nothing: the selection card's brush
    // block follows a filter context that is gone.
    void removeAfterTheSelectionCard()
    {
        const QString path = writeNoisyJpeg(QStringLiteral("noisy-remove.jpg"));
        QVERIFY(!path.isEmpty());
        openForPainting(path);
        inPanel(QStringLiteral("_state.addFilterToHistory('Denoise')"));
        QTRY_VERIFY(stackEntry(0) && stackEntry(0)->findChild<QObject *>(QStringLiteral("subjectSelection")));
        QVERIFY(QMetaObject::invokeMethod(stackEntry(0)->findChild<QObject *>(QStringLiteral("subjectSelection")),
                                          "editSelection"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 2);
        switchEditMode(0);
        evaluate(QStringLiteral("rightPanel.addInpaintFilter()"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 5);
        QTest::qWait(100);
    }

    // A host's copy developed from a raw file brings the raw-workflow notice
    // once per run, over the top-left of the preview, only for the catalogue
    // host and only for a raw-derived copy.
    void rawWorkflowNotice_data()
    {
        QTest::addColumn<QString>("hostId");
        QTest::addColumn<bool>("shows");
        QTest::newRow("catalogue host") << "Adobe Lightroom Classic" << true;
        QTest::newRow("other host") << "Adobe Photoshop" << false;
        QTest::newRow("stand-alone") << "" << false;
    }

    void rawWorkflowNotice()
    {
        QFETCH(QString, hostId);
        QFETCH(bool, shows);
        QVERIFY(loadWindowWithHost(QStringLiteral("isPluginMode = true; pluginTrackingID = \"%1\"").arg(hostId)));
        evaluate(withPhotos(QStringLiteral("controlState.loadImages([\"/photos/copy.tif\"])")));
        QTRY_VERIFY(evaluate(QStringLiteral("visibleControls.visible")).toBool());
        const auto handOverCopy = [this](const QString &metadata) {
            evaluate(QStringLiteral("tIntegrations.imagedata = ({ \"metadata\": %1 })").arg(metadata));
        };
        const auto noticeShown = [this] { return evaluate(QStringLiteral("lightroomNotice.visible")).toBool(); };
        QVERIFY(!noticeShown());
        handOverCopy(QStringLiteral("{ \"XMP:RawFileName\": \"copy.tif\" }"));
        QVERIFY(!noticeShown());
        // Not while the export dialog is up; the next copy may still bring it.
        evaluate(QStringLiteral("saveDialog.visible = true"));
        QVERIFY(evaluate(QStringLiteral("_state.isSaving")).toBool());
        handOverCopy(QStringLiteral("{ \"XMP:RawFileName\": \"DSC_0001.NEF\" }"));
        evaluate(QStringLiteral("saveDialog.visible = false"));
        QVERIFY(!noticeShown());
        QVERIFY(!evaluate(QStringLiteral("_private.lightroomNoticeShown")).toBool());
        handOverCopy(QStringLiteral("{ \"XMP:RawFileName\": \"DSC_0001.NEF\" }"));
        QCOMPARE(noticeShown(), shows);
        QCOMPARE(evaluate(QStringLiteral("_private.lightroomNoticeShown")).toBool(), shows);
        if (!shows)
            return;
        QCOMPARE(evaluate(QStringLiteral("lightroomNotice.mapToItem(previewPanelLayout, 0, 0)")).toPointF(),
                 QPointF(8, 56));
        QVERIFY(evaluate(QStringLiteral("lightroomNotice.z")).toReal() >= 1);
        // Closed, it stays away for the rest of the run.
        QVERIFY(QMetaObject::invokeMethod(object(QStringLiteral("lightroomNotice"))
                                              ->findChild<QObject *>(QStringLiteral("closeButton")), "clicked"));
        QVERIFY(!noticeShown());
        handOverCopy(QStringLiteral("{ \"XMP:PreservedFileName\": \"DSC_0002.nef\" }"));
        QVERIFY(!noticeShown());
        QCOMPARE(settingsObject()->property("promptRawLRC").toBool(), true);
    }

    void repairCardSizeSliderShowsTheBrush_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("card");
        QTest::newRow("dust & scratch") << 8 << "Dust Removal" << "dustRemovalControls";
        QTest::newRow("spot healing") << 9 << "GAN Removal" << "healingToolControls";
    }

    // While a repair card's size slider is held, the preview draws the
    // brush outline (at the view's centre, the pointer being over the
    // panel), as it does for the other brush cards; the release hides it.
    void repairCardSizeSliderShowsTheBrush()
    {
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(QString, card);
        openForPainting(writeJpeg(QStringLiteral("slider-brush.jpg"), 480, 320));
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
            "  controls['%1'] = { 'category': '%1', 'enabled': true, 'model': '%1',"
            "                     'params': { 'hasRendered': true }, 'subjectSettings': { 'strokes': [] } };"
            "  controlState.setControls(0, controls, true);"
            "  controlState.setFilterOrder(['%1'], controlState.loadedImages[0]);"
            "  controlState.setActiveCategory('%1') })()").arg(filter));
        dismissFirstStartDialogs();
        switchEditMode(mode);
        // The subtitle bar slides in, the panel with it.
        QTRY_COMPARE(evaluate(QStringLiteral("subtitleBar.y")).toReal(), 0.0);
        QObject *shown = evaluate(QStringLiteral("rightPanel.%1").arg(card)).value<QObject *>();
        QVERIFY(shown);
        QTRY_VERIFY(shown->property("visible").toBool());
        auto *slider = qobject_cast<QQuickItem *>(itemNamed(QStringLiteral("rightPanel.%1").arg(card),
                                                            QStringLiteral("basicBrushSizeSlider")));
        QVERIFY(slider);
        auto *drag = slider->findChild<QQuickItem *>(QStringLiteral("dragArea"));
        QVERIFY(drag && drag->isVisible());
        QObject *cursor = itemNamed(QStringLiteral("previewPanel"), QStringLiteral("brushCursor"));
        QVERIFY(cursor);

        // The value box's right end, beside its number field.
        const QPoint at = drag->mapToScene(QPointF(drag->width() - 6, drag->height() / 2)).toPoint();
        QTest::mouseMove(quickWindow(), at);
        QTRY_VERIFY(!cursor->property("visible").toBool());
        QTest::mousePress(quickWindow(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(shown->property("previewBrushSize").toBool());
        QTRY_VERIFY(cursor->property("visible").toBool());
        QTest::mouseMove(quickWindow(), at + QPoint(20, 0));
        QVERIFY(cursor->property("visible").toBool());
        QTest::mouseRelease(quickWindow(), Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 0));
        QTRY_VERIFY(!shown->property("previewBrushSize").toBool());
        QTRY_VERIFY(!cursor->property("visible").toBool());
    }

    // A Preserve text filter on its "Text" model, which finds no text in a
    // photograph: a Regular stroke painted in its card is kept with that
    // model (the card shows "Custom"), and the render changes the picture
    // across the stroke, so the filter's mask covers it.
    void textRecoveryCustomStrokeMask()
    {
        const QString path = writeNoisyJpeg(QStringLiteral("noisy-text.jpg"));
        QVERIFY(!path.isEmpty());
        openForPainting(path);
        evaluate(QStringLiteral(
            "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
            "  controls['Text Recovery'] = { 'category': 'Text Recovery', 'enabled': true,"
            "      'model': 'Text Refine Noisy', 'params': { 'param2_noisy': 1.0 },"
            "      'subjectSettings': { 'model': 'Text Recovery', 'strokes': [] } };"
            "  controlState.setControls(0, controls, true);"
            "  controlState.setFilterOrder(['Text Recovery'], controlState.currentImage) })()"));
        QTRY_COMPARE(shownStack(), QStringList{QStringLiteral("Text Recovery")});
        QTRY_VERIFY(stackEntry(0) && stackEntry(0)->findChild<QObject *>(QStringLiteral("textSelection")));
        QVERIFY(QMetaObject::invokeMethod(stackEntry(0)->findChild<QObject *>(QStringLiteral("textSelection")),
                                          "editButtonClicked"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 4); // Text
        QObject *card = panelInternals()->property("textControls").value<QObject *>();
        QTRY_VERIFY(card->property("visible").toBool());
        QTRY_VERIFY(!card->property("generatingMask").toBool());

        // A brush 120 px wide down the column x = 120.
        evaluate(QStringLiteral("previewPanel.maskController.mode = 'basic-add';"
                                " previewPanel.maskController.basicBrushSize = %1").arg(unitsForRadius(60, 480)));
        QList<QPointF> column;
        for (int y = 20; y <= 300; y += 20)
            column.append(QPointF(120, y));
        paintStroke(column);
        const QString stored = QStringLiteral("controlState.currentControls['Text Recovery'].subjectSettings");
        QTRY_COMPARE(evaluate(stored + QStringLiteral(".strokes.length")).toInt(), 1);
        QCOMPARE(json(stored + QStringLiteral(".model")), QStringLiteral("\"Text Recovery\""));
        QObject *list = itemNamed(QStringLiteral("rightPanel.textControls"), QStringLiteral("selectionModelList"));
        QVERIFY(list);
        QCOMPARE(list->property("currentIndex").toInt(), 2); // "Custom"

        QObject *done = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("dustRemovalSaveButton"));
        QVERIFY(done && done->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 0);
        QVERIFY2(wholeResultFollows(), qPrintable(m_waitState));
        const cv::Mat input = currentInput(), result = currentResult();
        QVERIFY2(!result.empty(), qPrintable(m_waitState));
        QCOMPARE(result.size(), input.size());
        // Within the stroke nearly every pixel moves; far from it none does.
        const cv::Rect inside(80, 40, 80, 240), far(330, 0, 150, 320);
        cv::Mat d;
        cv::absdiff(input(inside), result(inside), d);
        std::vector<cv::Mat> planes;
        cv::split(d, planes);
        const cv::Mat moved = cv::max(cv::max(planes[0], planes[1]), planes[2]) > 2.0 / 255;
        const double share = double(cv::countNonZero(moved)) / double(moved.total());
        QVERIFY2(share > 0.8, qPrintable(QStringLiteral("%1 of the stroke changed").arg(share)));
        cv::Mat farMask = cv::Mat::zeros(input.size(), CV_8U);
        farMask(far).setTo(255);
        QVERIFY2(largestDifference(input, result, farMask) <= 1.0 / 255 + 1e-6,
                 qPrintable(QString::number(largestDifference(input, result, farMask) * 255)));
    }

    // The export panel is built the first time the dialog shows, with the
    // stored choices; closed and opened again, the dialog keeps the choices
    // made in it.
    void exportPanelBuiltOnFirstShow()
    {
        reloadWindow();
        QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("saveDialog"));
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QObject *>(QStringLiteral("panel")));
        const QString stored = evaluate(QStringLiteral("saveDialog.currentImageFormat")).toString();
        QCOMPARE(stored, evaluate(QStringLiteral("String(mainSettings.saveImageFormat)")).toString());
        evaluate(QStringLiteral("saveDialog.show(false)"));
        QObject *panel = dialog->findChild<QObject *>(QStringLiteral("panel"));
        QVERIFY(panel);
        QCOMPARE(evaluate(QStringLiteral("saveDialog.currentImageFormat")).toString(), stored);
        QObject *format = panel->findChild<QObject *>(QStringLiteral("formatBox"));
        int png = -1;
        QVERIFY(QMetaObject::invokeMethod(format, "indexOfValue", Q_RETURN_ARG(int, png),
                                          Q_ARG(QVariant, QStringLiteral("png"))));
        QVERIFY(png > 0);
        format->setProperty("currentIndex", png);
        panel->findChild<QObject *>(QStringLiteral("prefixField"))->setProperty("text", QStringLiteral("mine-"));
        evaluate(QStringLiteral("saveDialog.hide()"));
        QVERIFY(!evaluate(QStringLiteral("saveDialog.visible")).toBool());
        evaluate(QStringLiteral("saveDialog.show(false)"));
        QCOMPARE(dialog->findChild<QObject *>(QStringLiteral("panel")), panel);
        QCOMPARE(evaluate(QStringLiteral("saveDialog.currentImageFormat")).toString(), QStringLiteral("png"));
        QCOMPARE(panel->findChild<QObject *>(QStringLiteral("prefixField"))->property("text").toString(),
                 QStringLiteral("mine-"));
        evaluate(QStringLiteral("saveDialog.hide()"));
    }

    // An analysis answer's writes (status, proposal, faces) and the filters
    // it sets reach the views as one change of the controls map and one of
    // the order: during a batch every image's answer lands on the GUI thread.
    void analysisAnswerNotifiesOnce()
    {
        freshWindow();
        evaluate(QStringLiteral("mainSettings.autopilotRecommendFilters = true"));
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("once.jpg"), 200, 100)));
        QVERIFY(waitForAutopilot());
        const QString order = json(QStringLiteral("controlState.filterOrder"));
        evaluate(QStringLiteral("controlState.setAutoPilotStatus(1)"));
        QObject *controls = object(QStringLiteral("controlState"));
        QSignalSpy changed(controls, SIGNAL(currentControlsChanged()));
        QSignalSpy ordered(controls, SIGNAL(filterOrderChanged()));
        evaluate(QStringLiteral("imageProcessor.autoPilotFinished(imageProcessor.inputImage.uid,"
                                " controlState.currentControls.autoPilotSettings)"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ordered.count(), 1);
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.autoPilot")).toInt(), 3);
        QCOMPARE(json(QStringLiteral("controlState.filterOrder")), order);
    }

    // The start screen's help entries grow with a subtitle the column's
    // width wraps, so a second line never runs under the next entry.
    void welcomeLinksHoldTheirSubtitles()
    {
        freshWindow();
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("welcomeScreen")));
        QObject *screen = m_window->findChild<QObject *>(QStringLiteral("welcomeScreen"));
        QTRY_VERIFY(!screen->findChildren<QQuickItem *>(QStringLiteral("linkSubtitle")).isEmpty());
        const QList<QQuickItem *> subtitles = screen->findChildren<QQuickItem *>(QStringLiteral("linkSubtitle"));
        // The last one gets a subtitle long enough to wrap at any font size.
        subtitles.constLast()->setProperty("text", QStringLiteral("Import and enhance your first image, then export it"
                                                                  " to the folder of your choice"));
        for (QQuickItem *subtitle : subtitles) {
            QQuickItem *entry = subtitle->parentItem()->parentItem()->parentItem();
            const auto bottom = [&] { return subtitle->mapToItem(entry, QPointF(0, subtitle->height())).y(); };
            QTRY_VERIFY2(bottom() <= entry->height(),
                         qPrintable(QStringLiteral("\"%1\": %2 lines end at %3 in an entry %4 high")
                                        .arg(subtitle->property("text").toString())
                                        .arg(subtitle->property("lineCount").toInt())
                                        .arg(bottom())
                                        .arg(entry->height())));
        }
        QVERIFY(subtitles.constLast()->property("lineCount").toInt() > 1);
    }

    // A Remove pass asked for while the subtitle bar slides in reaches the
    // engine once the bar is in, for the region of the settled view. A
    // request made meanwhile covered the region of a view still being laid
    // out, and the end of the slide, finding the removal under way, asked
    // for nothing more: the preview could keep showing the original.
    void removePassWhileTheBarSlides()
    {
        const QString path = writeBlotted(QStringLiteral("slide.png"));
        QVERIFY(!path.isEmpty());
        openForPainting(path);
        evaluate(QStringLiteral("rightPanel.addInpaintFilter()"));
        QTRY_COMPARE(object(QStringLiteral("rightPanel"))->property("editMode").toInt(), 5); // Inpaint
        QVERIFY(evaluate(QStringLiteral("subtitleBar.cardSlideInAnim.running")).toBool());
        QObject *card = panelInternals()->property("inpaintControls").value<QObject *>();
        QTRY_VERIFY(card->property("visible").toBool());
        QTest::qWait(0); // the card takes its entry snapshot on the next turn
        evaluate(QStringLiteral("previewPanel.maskController.mode = 'basic-add';"
                                " previewPanel.maskController.basicBrushSize = %1").arg(unitsForRadius(kBlotRadius + 4, 480)));
        paintStroke({QPointF(kBlotX - 6, kBlotY), QPointF(kBlotX, kBlotY), QPointF(kBlotX + 6, kBlotY)});
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.currentInpaintStrokes.length")).toInt(), 1);
        QObject *remove = itemNamed(QStringLiteral("rightPanel"), QStringLiteral("removeButton"));
        QVERIFY(remove);
        QVERIFY(QMetaObject::invokeMethod(remove, "clicked"));
        const int edits = evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt();
        // A machine too busy to paint and click within the slide's 400 ms
        // has nothing to show here.
        if (!evaluate(QStringLiteral("subtitleBar.cardSlideInAnim.running")).toBool())
            QSKIP("the bar was in before the pass was asked for");
        // Both read in one evaluation, however long the slide takes.
        const QString asked = QStringLiteral(
            "subtitleBar.cardSlideInAnim.running ? (imageProcessor.currentProc.changesCount ?? -1) : -2");
        for (int count = evaluate(asked).toInt(); count != -2; count = evaluate(asked).toInt()) {
            QVERIFY2(count != edits, qPrintable(QStringLiteral("asked for the pass while the bar slides: ") + previewState()));
            QTest::qWait(10);
        }
        QVERIFY2(wholeResultFollows(), qPrintable(m_waitState));
        QCOMPARE(card->property("currentApplyNumber").toInt(), 2);
        QVERIFY(!card->property("processing").toBool());
    }

    // A filter added to the stack re-creates every entry; once the entries'
    // hidden controls are made, each entry holds all nine controls on its
    // own context, only its category's shown, and none of the re-made
    // controls has written to the filters.
    void stackRebuildMakesEveryControl()
    {
        freshWindow();
        evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(writeJpeg(QStringLiteral("rebuild.jpg"), 200, 100)));
        QVERIFY2(waitForAutopilot(), qPrintable(m_waitState));
        inPanel(QStringLiteral("_state.removeAllFilters()"));
        QTRY_COMPARE(evaluate(QStringLiteral("controlState.filterOrder.length")).toInt(), 0);
        for (const char *category : {"Denoise", "Sharpen", "Exposure Adjust"})
            inPanel(QStringLiteral("_state.addFilterToHistory(\"%1\")").arg(QLatin1String(category)));
        const auto entryAt = [&](int row) {
            return inPanel(QStringLiteral("(function() { const row = filtersAccordian.itemAtIndex(%1);"
                                          " return row ? row.children[0] : null })()").arg(row)).value<QObject *>();
        };
        QTRY_COMPARE(inPanel(QStringLiteral("filtersAccordian.count")).toInt(), 3);
        QList<QPointer<QObject>> before;
        for (int row = 0; row < 3; ++row)
            before.append(entryAt(row));
        inPanel(QStringLiteral("_state.addFilterToHistory(\"White Balance Adjust\")"));
        const int edits = evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt();
        static const char *const hosted[] = {"DenoiseFilterControl", "ExpoFilterControl", "FaceFilterControl",
                                             "RAWFilterControl", "ResolutionFilterControl", "SharpenFilterControl",
                                             "TextFilterControl", "WBFilterControl", "SuperFocusFilterControl"};
        // What each row holds: its filter, whether it is new, and its made controls.
        const auto seen = [&] {
            QStringList rows;
            for (int row = 0; row < 4; ++row) {
                QObject *entry = entryAt(row);
                if (!entry) {
                    rows.append(QStringLiteral("-"));
                    continue;
                }
                QStringList made;
                for (const char *name : hosted) {
                    if (entry->findChild<QObject *>(QLatin1String(name)))
                        made.append(QLatin1String(name));
                }
                rows.append(entry->property("filterName").toString() + (before.contains(entry) ? QStringLiteral(" (old) ") : QStringLiteral(" "))
                            + QString::number(made.size()) + (entry->property("controlsMade").toBool() ? QStringLiteral(" made") : QString()));
            }
            return rows.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(seen().count(QStringLiteral(" 9 made")) == 4 && !seen().contains(QStringLiteral("(old)")),
                                  qPrintable(seen()), 20000);
        for (int row = 0; row < 4; ++row) {
            QObject *entry = entryAt(row);
            const QVariant context = entry->property("filterContext");
            const QString category = evaluate(QStringLiteral("controlState.currentControls[\"%1\"].category")
                                                  .arg(entry->property("filterName").toString())).toString();
            QStringList shown;
            for (const char *name : hosted) {
                QObject *control = entry->findChild<QObject *>(QLatin1String(name));
                QVERIFY2(control->property("filterContext") == context,
                         qPrintable(entry->property("filterName").toString() + QStringLiteral(": ") + QLatin1String(name)));
                if (control->property("visible").toBool())
                    shown.append(QLatin1String(name));
            }
            QCOMPARE(shown.size(), 1);
            static const QHash<QString, QString> own {{QStringLiteral("Denoise"), QStringLiteral("DenoiseFilterControl")},
                                                      {QStringLiteral("Sharpen"), QStringLiteral("SharpenFilterControl")},
                                                      {QStringLiteral("Exposure Adjust"), QStringLiteral("ExpoFilterControl")},
                                                      {QStringLiteral("White Balance Adjust"), QStringLiteral("WBFilterControl")}};
            QCOMPARE(shown.constFirst(), own.value(category));
        }
        QCOMPARE(evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt(), edits);
    }

    // The engine lets go of what it kept for the images only once the last
    // one is closed: closing one of two keeps it for the other.
    void closingTheLastImageReleasesTheEngine()
    {
        static int released = 0;
        static QtMessageHandler chained = nullptr;
        released = 0;
        chained = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.contains(QLatin1String("[ENGINE] Closed images released")))
                ++released;
            chained(type, context, message);
        });
        freshWindow();
        openPhotos(2, 1);
        evaluate(QStringLiteral("appMenuHandler.closeImage()"));
        QTRY_COMPARE(loaded().size(), 1);
        QTest::qWait(50);
        const int afterFirst = released;
        evaluate(QStringLiteral("appMenuHandler.closeImage()"));
        QTRY_VERIFY2(released == 1, qPrintable(QStringLiteral("released %1 times, open: %2").arg(released).arg(loaded().join(", "))));
        qInstallMessageHandler(chained);
        QVERIFY2(afterFirst == 0, "released while an image was still open");
    }
};

// TST_WINDOW_SHARD=i/n runs every n-th test function, starting at the i-th
// (from 1), so that CTest can run the window's tests as n processes side by
// side. A command line with arguments runs as it is.
static QStringList withShardFunctions(const QObject &test, QStringList arguments)
{
    const QByteArray shard = qgetenv("TST_WINDOW_SHARD");
    const QList<QByteArray> parts = shard.split('/');
    if (parts.size() != 2)
        return arguments;
    bool indexOk = false;
    bool countOk = false;
    const int index = parts.at(0).toInt(&indexOk);
    const int count = parts.at(1).toInt(&countOk);
    if (!indexOk || !countOk || count < 1 || index < 1 || index > count) {
        qWarning("TST_WINDOW_SHARD must read i/n with 1 <= i <= n, not %s", shard.constData());
        return arguments;
    }
    if (arguments.size() > 1)
        return arguments;
    static const QList<QByteArray> fixtures = {"initTestCase", "initTestCase_data", "init", "cleanup",
                                               "cleanupTestCase"};
    const QMetaObject *meta = test.metaObject();
    int position = 0;
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0)
            continue;
        const QByteArray name = method.name();
        if (fixtures.contains(name) || name.endsWith("_data"))
            continue;
        if (position++ % count == index - 1)
            arguments.append(QString::fromLatin1(name));
    }
    return arguments;
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    folders = &dir;
    qputenv("XDG_CONFIG_HOME", folder(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", folder(QStringLiteral("cache")).toLocal8Bit());
    qputenv("VORNE_EVENT_TRACE", (folder(QStringLiteral("trace")) + QStringLiteral("/events.jsonl")).toLocal8Bit());
    qunsetenv("VORNE_FEATURE_FLAGS");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(AppIdentity::organizationName);
    QApplication::setApplicationName(AppIdentity::applicationName);
    QApplication::setApplicationVersion(AppIdentity::version);
    registerQmlTypes();
    TestWindow test;
    const QStringList arguments = withShardFunctions(test, QCoreApplication::arguments());
    return QTest::qExec(&test, arguments);
}

#include "tst_window.moc"
