#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWindow;

// Native alerts. On this platform an alert is a modal message box when a
// widgets application exists, and a line on standard error otherwise.
// The questions answer 1000, 1001 and 1002 for their first, second and
// third button; where no box can be shown the question goes to standard
// error and the answer is 0, no decision.
class MacUtils : public QObject
{
    Q_OBJECT
public:
    explicit MacUtils(QObject *parent = nullptr);

    // Shows the message and returns once the user has seen it. critical
    // selects the critical icon.
    Q_INVOKABLE void showAlert(const QString &title, const QString &text, bool critical = false);

    // "Apply" 1000, "Cancel" 1001.
    Q_INVOKABLE int askApplyConfirm(const QString &message, const QString &info);
    // "Close" 1000, "Cancel" 1001.
    Q_INVOKABLE int askCloseConfirm(const QString &message, const QString &info);
    // "Save" 1000, "Don't Save" 1001, "Cancel" 1002.
    Q_INVOKABLE int askExitConfirm(const QString &message, const QString &info = QString());
    // "Save" 1000, "Cancel" 1001.
    Q_INVOKABLE int askSaveConfirm(const QString &message);
    // The window's title bar is the application's own here (a frameless
    // window): nothing to hide.
    Q_INVOKABLE void hideTitleBar(QWindow *window);

    static constexpr int firstButton = 1000;
    static constexpr int noDecision = 0;

private:
    // The buttons in order; Escape answers `escapeButton`.
    int ask(const QString &message, const QString &info, const QStringList &buttons, int escapeButton);
};
