// The main window loaded as the entry function loads it: the root-context
// objects of ContextObjects, the settings store and the credential store of
// this run's own, and no QML warning allowed.

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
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
    // Whether the run before this one ended without its clean-exit marker.
    bool m_checkCrash = false;

    // Creates the root-context objects in the entry function's order and
    // loads the window over them.
    QObject *loadWindow()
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
        evaluate(QStringLiteral("controlState.loadImages([\"/nowhere/a.jpg\"])"));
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
            evaluate(QStringLiteral("controlState.loadImages([\"/nowhere/a.jpg\"])"));
        evaluate(QStringLiteral("_private.exitWarningShown = %1").arg(confirmed ? "true" : "false"));
        writeSession({QStringLiteral("/nowhere/a.jpg")});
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
            writeSession({QStringLiteral("/nowhere/a.jpg")});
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
        evaluate(QStringLiteral("appMenuHandler.loadImages([\"/nowhere/a.jpg\", \"/nowhere/b.png\"])"));
        QCOMPARE(evaluate(QStringLiteral("controlState.loadedImages")).toStringList(),
                 (QStringList{QStringLiteral("/nowhere/a.jpg"), QStringLiteral("/nowhere/b.png")}));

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
};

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
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
