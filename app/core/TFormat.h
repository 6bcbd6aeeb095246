#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Numbers and lists in texts shown to the user, in the user's locale.
class TFormat : public QObject
{
    Q_OBJECT
public:
    explicit TFormat(QObject *parent = nullptr);

    // Decimal units without a space: "0B", "512B", "1.5KB", "2GB".
    Q_INVOKABLE QString formatMemoryString(float bytes, int numDecimals = 1) const;
    // The number as a double validator in the range would fix it up.
    Q_INVOKABLE QString format(double number, double bottom, double top, int decimals = 2) const;
    // "a, b, or c", "a or b", "a".
    Q_INVOKABLE QString list(const QStringList &list, const QString &lastJoiner = QStringLiteral("or ")) const;
};
