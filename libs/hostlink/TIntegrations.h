#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

class QCoreApplication;
class TIntercom;

// Host-application integrations. It looks at the launch arguments to find
// the host integration of this launch and serves the plug-in mode to QML.
// An ordinary launch that names image files on its command line has the
// "files" integration: its request, the files, can be merged into an
// instance that already runs. An ordinary launch without them has none.
//
// Without a host the object runs standalone: it is never in plug-in mode,
// hands the command-line files to the window once (`start`), takes the
// files dropped on the window, and reports every host operation (reading,
// settings, saving) as failed.
class TIntegrations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create TIntegrations from QML")
    Q_PROPERTY(bool isPluginMode READ isPluginMode NOTIFY isPluginModeChanged)
    Q_PROPERTY(PluginType pluginType READ pluginType CONSTANT)
    Q_PROPERTY(QString pluginDisplayName READ pluginDisplayName CONSTANT)
    Q_PROPERTY(QString mergableInstanceKey READ mergableInstanceKey CONSTANT)
    // What the host accepts back: DNG results and a changed image size. A
    // stand-alone launch has no host and takes both.
    Q_PROPERTY(bool isDngSupported READ isDngSupported CONSTANT)
    Q_PROPERTY(bool resizingSupported READ resizingSupported CONSTANT)
    // Status text while a host's image loads; empty when none loads.
    Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY loadingStatusChanged)
    // The name of the host that started the application; empty stand-alone.
    Q_PROPERTY(QString pluginTrackingID READ pluginTrackingID CONSTANT)
    Q_PROPERTY(bool isAddingToCollectionsSupported READ isAddingToCollectionsSupported CONSTANT)
    Q_PROPERTY(bool fileSizeEstimationSupported READ fileSizeEstimationSupported CONSTANT)
    Q_PROPERTY(bool shouldWarnAboutDuplicateFilters READ shouldWarnAboutDuplicateFilters CONSTANT)
    Q_PROPERTY(bool isSilent READ isSilent CONSTANT)
    Q_PROPERTY(QString currentImage READ currentImage WRITE setCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadingError READ loadingError NOTIFY loadingErrorChanged)
    Q_PROPERTY(QVariantMap imagedata READ imagedata NOTIFY imagedataChanged)

public:
    // The host plug-in that drives a plug-in mode run.
    enum PluginType { PSFilter, PSAutomate };
    Q_ENUM(PluginType)

    // Merge key of the "files" integration.
    static constexpr const char *filesKey = "files";

    explicit TIntegrations(const QStringList &arguments, QObject *parent = nullptr);
    ~TIntegrations() override;

    bool isPluginMode() const { return false; }
    // Only meaningful in plug-in mode.
    PluginType pluginType() const { return PSFilter; }
    QString pluginDisplayName() const { return {}; }
    bool isDngSupported() const { return true; }
    bool resizingSupported() const { return true; }
    QString loadingStatus() const { return m_loadingStatus; }
    QString pluginTrackingID() const { return {}; }
    bool isAddingToCollectionsSupported() const { return false; }
    bool fileSizeEstimationSupported() const { return true; }
    bool shouldWarnAboutDuplicateFilters() const { return false; }
    bool isSilent() const { return false; }

    QString currentImage() const { return m_currentImage; }
    void setCurrentImage(const QString &path);
    bool loading() const { return false; }
    QString loadingError() const { return m_loadingError; }
    QVariantMap imagedata() const { return {}; }

    // The host integration of this launch, if any, and what it says about
    // merging its request into an instance that already runs.
    bool hasIntegration() const { return !m_files.isEmpty(); }
    bool canMergeInstance() const { return hasIntegration(); }
    QString mergableInstanceKey() const;
    // The files as a compact JSON array of absolute paths.
    QString mergePayload() const;

    // Installs the drop filter on the application.
    void setup(QCoreApplication *application, TIntercom *channel);
    void cleanup();

    // Whether drops on a window are taken (`setDropEnabledInCLIPluginData`).
    bool isDropEnabled() const { return m_dropEnabled; }

    // Once, after the window is shown: the image files of the command line
    // as pluginImagesAdded(paths, false), the arguments that name no image
    // file the application opens as invalidImages.
    Q_INVOKABLE void start();

    // The host's side of an image. Without a host each of them fails:
    // loadImage sets `loadingError`, saveImage answers
    // pluginImageSavingError, loadSettings gives a record of version 0 (no
    // stored settings), imageSize an empty size.
    Q_INVOKABLE void loadImage(const QString &path, bool exportingDng);
    Q_INVOKABLE QVariantMap loadSettings(const QString &id) const;
    Q_INVOKABLE void saveSettings(const QString &id, const QVariantMap &controls, const QStringList &filterOrder);
    Q_INVOKABLE QSize imageSize(const QString &id) const;
    Q_INVOKABLE void saveImage(const QVariant &image, const QString &inputPath, const QString &outputPath,
                               const QVariantMap &imageData, const QVariantMap &attributes);

    // After every batch of opened images.
    Q_INVOKABLE void notifyFilesLoadedFromCLI(const QStringList &paths);
    // Turns the drops on the windows off or on (on at first).
    Q_INVOKABLE void setDropEnabledInCLIPluginData(bool enabled);

signals:
    // Images handed over by a host, the command line or a drop, or, with
    // mergingInstance true, by a later launch: absolute paths of existing
    // image files.
    void pluginImagesAdded(const QStringList &ids, bool mergingInstance);
    void loadingStatusChanged();
    void pluginImageSaved(const QString &id);
    void pluginImageSavingProgress(const QString &id, double progress);
    void pluginImageSavingError(const QString &id, const QString &error);
    void trackEvent(const QString &identifier, const QVariantMap &params);
    // Paths of the command line or of a drop that name no image file the
    // application opens.
    void invalidImages(const QStringList &images);
    void isPluginModeChanged(bool isPluginMode);
    void currentImageChanged();
    void loadingChanged();
    // Every failed read, also one with the text of the last.
    void loadingErrorChanged();
    void imagedataChanged();

public slots:
    // A request of a later launch, "plugin:" + key + "::" + payload. Only a
    // "files" request whose payload is a JSON array of absolute paths of
    // existing regular files with an image extension is taken; anything
    // else is logged and dropped.
    void mergeInstance(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handOver(const QStringList &paths, const QStringList &invalid, bool mergingInstance);

    QStringList m_arguments;
    QStringList m_files;
    QStringList m_invalidArguments;
    QPointer<TIntercom> m_channel;
    QString m_loadingStatus;
    QPointer<QCoreApplication> m_application;
    QString m_currentImage;
    QString m_loadingError;
    bool m_started = false;
    bool m_dropEnabled = true;
};
