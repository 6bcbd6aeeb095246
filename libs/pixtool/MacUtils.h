#pragma once

#include <QObject>
#include <QString>

// Native alerts. On this platform an alert is a modal message box when a
// widgets application exists, and a line on standard error otherwise.
class MacUtils : public QObject
{
    Q_OBJECT
public:
    explicit MacUtils(QObject *parent = nullptr);

    // Shows the message and returns once the user has seen it. critical
    // selects the critical icon.
    Q_INVOKABLE void showAlert(const QString &title, const QString &text, bool critical);
};
