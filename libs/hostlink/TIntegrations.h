#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

class QCoreApplication;
class TIntercom;

// Host-application integrations. It looks at the launch arguments to find
// the host integration of this launch and serves the plug-in mode to QML.
// An ordinary launch that names image files on its command line has the
// "files" integration: its request, the files, can be merged into an
// instance that already runs. An ordinary launch without them has none.
class TIntegrations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create TIntegrations from QML")
    Q_PROPERTY(bool isPluginMode READ isPluginMode CONSTANT)
    Q_PROPERTY(QString pluginType READ pluginType CONSTANT)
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

public:
    // Merge key of the "files" integration.
    static constexpr const char *filesKey = "files";

    explicit TIntegrations(const QStringList &arguments, QObject *parent = nullptr);

    bool isPluginMode() const { return false; }
    QString pluginType() const { return {}; }
    QString pluginDisplayName() const { return {}; }
    bool isDngSupported() const { return true; }
    bool resizingSupported() const { return true; }
    QString loadingStatus() const { return m_loadingStatus; }
    QString pluginTrackingID() const { return {}; }

    // The host integration of this launch, if any, and what it says about
    // merging its request into an instance that already runs.
    bool hasIntegration() const { return !m_files.isEmpty(); }
    bool canMergeInstance() const { return hasIntegration(); }
    QString mergableInstanceKey() const;
    // The files as a compact JSON array of absolute paths.
    QString mergePayload() const;

    void setup(QCoreApplication *application, TIntercom *channel);
    void cleanup();

signals:
    // Images handed over by a host or, with mergingInstance true, by a
    // later launch: absolute paths of existing image files.
    void pluginImagesAdded(const QStringList &ids, bool mergingInstance);
    void loadingStatusChanged();

public slots:
    // A request of a later launch, "plugin:" + key + "::" + payload. Only a
    // "files" request whose payload is a JSON array of absolute paths of
    // existing regular files with an image extension is taken; anything
    // else is logged and dropped.
    void mergeInstance(const QString &message);

private:
    QStringList m_arguments;
    QStringList m_files;
    QPointer<TIntercom> m_channel;
    QString m_loadingStatus;
};
