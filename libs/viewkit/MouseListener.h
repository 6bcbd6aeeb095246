#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// Watches one object and reports whether the mouse button is down on it,
// without consuming any event.
class MouseListener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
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
