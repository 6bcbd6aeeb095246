#pragma once

#include <QtQml/qqmlregistration.h>

#include "MouseListener.h"
#include "TPresetsManager.h"

// Native types of other libraries that the application module offers as
// elements of its own.
struct MouseListenerForeign {
    Q_GADGET
    QML_FOREIGN(MouseListener)
    QML_NAMED_ELEMENT(MouseListener)
};

struct TPresetsManagerForeign {
    Q_GADGET
    QML_FOREIGN(TPresetsManager)
    QML_NAMED_ELEMENT(TPresetsManager)
};
