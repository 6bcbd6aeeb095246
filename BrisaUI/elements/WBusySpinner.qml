import QtQuick
import QtQuick.Layouts
import BrisaUI

// Busy indicator: the loader drawing repainted by a timer, which costs far
// less GPU time than a rotating scene-graph item.
WAnimatedSVG {
    id: _top

    property int size: 10
    property bool running: false

    source: BrisaStyle.icon.loader
    color: String(BrisaStyle.color.textLight)

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    visible: running
}
