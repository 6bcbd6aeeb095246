#pragma once

#include <QObject>
#include <QString>

// The mouse listener lives with the QML view helpers.
#include "MouseListener.h"

// Follows the desktop's colour scheme: "dark" while the application palette
// has a dark window colour, "light" otherwise. Emits themeChanged on every
// palette change notification, whether or not the theme text changed.
class MacThemeListener : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString theme READ getTheme NOTIFY themeChanged)
public:
    explicit MacThemeListener(QObject *parent = nullptr);
    QString getTheme() const;

signals:
    void themeChanged(const QString &currentTheme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Adds a left-button mouse release for every tablet-pen release, sent to the
// same receiver just before the tablet release itself.
class TabletListener : public QObject
{
    Q_OBJECT
public:
    explicit TabletListener(QObject *parent = nullptr);
    Q_INVOKABLE void listenTo(QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
