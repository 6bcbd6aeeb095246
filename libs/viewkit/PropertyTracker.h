#pragma once

#include <QObject>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

// One participant of a PropertyLinker: it publishes a value (for instance a
// flickable's content position) and receives the value of the active
// participant through update().
class PropertyTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    // While true the tracker becomes the linker's active tracker.
    Q_PROPERTY(bool activateOn READ activateOn WRITE setActivateOn NOTIFY activateOnChanged)

public:
    explicit PropertyTracker(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    bool activateOn() const { return m_activateOn; }
    void setActivateOn(bool activate);

signals:
    void nameChanged();
    void targetChanged();
    void valueChanged();
    void activateOnChanged();
    // Another tracker's value, to be applied to this tracker's target.
    void update(const QVariant &value);

private:
    QString m_name;
    QObject *m_target = nullptr;
    QVariant m_value;
    bool m_activateOn = false;
};
