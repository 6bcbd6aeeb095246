import QtQuick
import Qt5Compat.GraphicalEffects

// A blurred copy of `sourceItem` (or of its part `sourceRect`) filling this
// item: the backdrop of the status pill and the "Original" badge, and the
// placeholder of a generative preview box. The blur radius is
// `maximumBlur` x `blur`; 0 while the item is hidden.
Item {
    id: _top

    property Item sourceItem: null
    // The part of `sourceItem` to show; an empty rectangle takes all of it.
    property rect sourceRect: Qt.rect(0, 0, 0, 0)
    property real maximumBlur: 10
    property real blur: 1
    property bool live: true
    readonly property real radius: _top.visible ? Math.max(0, maximumBlur * blur) : 0

    ShaderEffectSource {
        id: _source
        anchors.fill: parent
        visible: false
        live: _top.live
        sourceItem: _top.sourceItem
        sourceRect: _top.sourceRect
    }

    FastBlur {
        objectName: "backdropBlur"
        anchors.fill: parent
        source: _source
        visible: !!_top.sourceItem
        radius: _top.radius
    }
}
