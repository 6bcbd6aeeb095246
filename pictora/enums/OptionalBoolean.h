#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// A yes-or-no answer that may not have been given yet. Native, because a
// QML document's enumeration cannot hold a negative value (Unset) in this
// Qt version; QML reads it as OptionalBoolean.Unset like any other.
namespace OptionalBoolean {
Q_NAMESPACE
QML_ELEMENT

enum OptionalBoolean {
    Unset = -1,
    False = 0,
    True = 1,
};
Q_ENUM_NS(OptionalBoolean)
} // namespace OptionalBoolean
