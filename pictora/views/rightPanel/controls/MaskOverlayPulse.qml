pragma Singleton
import QtQml

// The mask overlay's opacity while a mask colour selector pulses it: kept
// apart from the stored opacity setting, which the pulse never writes, so
// that quitting mid-pulse keeps the user's value. The overlays draw with
// `opacityFor(stored)`.
QtObject {
    property bool pulsing: false
    property real pulseOpacity: 0.4

    function opacityFor(stored: var): real {
        return pulsing ? pulseOpacity : (typeof stored === "number" ? stored : 0.5)
    }
}
