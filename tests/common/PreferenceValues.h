#pragma once

// Values for the rows of the Vureruviz preference table in tests.

#include "autopilot/AutoPilotPreferences.h"

#include <QString>
#include <QVariant>

// A value other than the row's default, different for every row.
inline QVariant otherPreferenceValue(const AutoPilotPreferences::Row &row, int index)
{
    const QString text = QStringLiteral("%1-%2").arg(QLatin1String(row.name)).arg(index);
    switch (row.type.id()) {
    case QMetaType::Bool:
        return !row.defaultValue.toBool();
    case QMetaType::Int:
        return row.defaultValue.toInt() + 11 + index;
    case QMetaType::Double:
        return row.defaultValue.toDouble() + 0.25 + index;
    case QMetaType::QString:
        return text;
    case QMetaType::QStringList:
        return QStringList{text, QStringLiteral("second")};
    case QMetaType::QVariantMap:
        return QVariantMap{{text, index}};
    default:
        return {};   // a type the tests do not know yet
    }
}
