import QtQuick
import QtQuick.Controls
import BrisaUI

// The library's text item and its type scale. Callers may replace any single
// font member, the colour or the wrap mode; the type only gives the defaults.
Label {
    id: _top

    enum Type {
        Heading,
        CTA,
        Title,
        Body,
        Footnote,
        Label
    }

    property int type: WLabel.Type.Body
    // The loaded tooltip's hover, or a caller's own binding.
    property bool hovered: _state.tooltipItem ? !!_state.tooltipItem.hovered : false
    property Component tooltip: null

    QtObject {
        id: _state
        // Whatever the caller's tooltip is.
        readonly property var tooltipItem: _tooltipLoader.item
        // pixel size, weight, line height, italic, letter spacing
        readonly property var metrics: {
            switch (_top.type) {
            case WLabel.Type.Heading:  return [16, 600, 17, false, 0]
            case WLabel.Type.CTA:      return [14, 600, 17, false, 0]
            case WLabel.Type.Title:    return [12, 500, 15, false, 0]
            case WLabel.Type.Footnote: return [12, 400, 15, true, 0]
            case WLabel.Type.Label:    return [10, 400, 12, false, 0.25]
            default:                   return [12, 400, 15, false, 0]
            }
        }
    }

    font.family: "Inter"
    font.pixelSize: _state.metrics[0]
    font.weight: _state.metrics[1]
    font.italic: _state.metrics[3]
    font.letterSpacing: _state.metrics[4]
    lineHeightMode: Text.FixedHeight
    lineHeight: _state.metrics[2]
    wrapMode: Text.Wrap
    color: hovered ? BrisaStyle.color.lightestGray : BrisaStyle.color.almostWhite
    linkColor: BrisaStyle.color.primeBlue

    Loader {
        id: _tooltipLoader
        anchors.fill: parent
        active: _top.tooltip !== null
        sourceComponent: _top.tooltip
    }
}
