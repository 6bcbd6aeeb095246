#pragma once

#include <QObject>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

class QCoreApplication;
class TIntercom;

// Host-application integrations. It looks at the launch arguments to find
// the host integration of this launch (none for an ordinary launch) and
// serves the plug-in mode to QML.
class TIntegrations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create TIntegrations from QML")
    Q_PROPERTY(bool isPluginMode READ isPluginMode CONSTANT)
    Q_PROPERTY(QString pluginType READ pluginType CONSTANT)
    Q_PROPERTY(QString pluginDisplayName READ pluginDisplayName CONSTANT)
    Q_PROPERTY(QString mergableInstanceKey READ mergableInstanceKey CONSTANT)

public:
    explicit TIntegrations(const QStringList &arguments, QObject *parent = nullptr);

    bool isPluginMode() const { return false; }
    QString pluginType() const { return {}; }
    QString pluginDisplayName() const { return {}; }

    // The host integration of this launch, if any, and what it says about
    // merging its request into an instance that already runs.
    bool hasIntegration() const { return false; }
    bool canMergeInstance() const { return false; }
    QString mergableInstanceKey() const { return {}; }
    QString mergePayload() const { return {}; }

    void setup(QCoreApplication *application, TIntercom *channel);
    void cleanup();

public slots:
    void mergeInstance(const QString &message);

private:
    QStringList m_arguments;
};
