#pragma once

#include <QObject>
#include <QString>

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

// Watches one object and reports whether the mouse button is down on it,
// without consuming any event.
class MouseListener : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMousePressed READ isMousePressed NOTIFY isMousePressedChanged)
    Q_PROPERTY(bool isMouseReleased READ isMouseReleased)
public:
    explicit MouseListener(QObject *parent = nullptr);

    Q_INVOKABLE void listenTo(QObject *object);
    Q_INVOKABLE bool isMousePressed() const { return m_pressed; }
    Q_INVOKABLE bool isMouseReleased() const { return m_released; }
    Q_INVOKABLE bool isMouseExited() const { return m_exited; }

signals:
    void isMousePressedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pressed = false;
    bool m_released = false;
    bool m_exited = false;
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
