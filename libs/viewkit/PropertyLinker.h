#pragma once

#include <QObject>
#include <QQmlListProperty>
#include <QtQmlIntegration/qqmlintegration.h>

#include "PropertyTracker.h"

// Keeps the values of several trackers in step: while one tracker is active
// (its activateOn is true, or it was chosen by setActive), every change of
// its value reaches the update() of every other tracker.
class PropertyLinker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<PropertyTracker> trackers READ trackers)
    Q_PROPERTY(QString active READ active NOTIFY activeChanged)
    Q_CLASSINFO("DefaultProperty", "trackers")

public:
    explicit PropertyLinker(QObject *parent = nullptr);

    QQmlListProperty<PropertyTracker> trackers();
    QString active() const;

    Q_INVOKABLE void setActive(const QString &name);
    void addTracker(PropertyTracker *tracker);

signals:
    void activeChanged();

private:
    void makeActive(PropertyTracker *tracker);
    void propagate(PropertyTracker *source);

    QList<PropertyTracker *> m_trackers;
    PropertyTracker *m_active = nullptr;
};
