import QtQuick
import BrisaUI

// The library's text item and its type scale. Callers may replace any single
// font member, the colour or the wrap mode; the type only gives the defaults.
// Labels are made by the hundred, so a label is a plain text item (a
// control's label makes an accessibility object for every text it is given)
// and holds no object of its own until a caller gives it a tooltip: then a
// loader for it is laid over the label.
Text {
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
    property bool hovered: _top._tooltipItem ? !!_top._tooltipItem.hovered : false
    property Component tooltip: null

    // The tooltip's loader, made the first time a tooltip is given, and
    // whatever the caller's tooltip is.
    property Loader _tooltipHost: null
    readonly property var _tooltipItem: _top._tooltipHost !== null ? _top._tooltipHost.item : null

    onTooltipChanged: {
        if (_top.tooltip !== null && _top._tooltipHost === null)
            _top._tooltipHost = Qt.createQmlObject("import QtQuick; Loader { anchors.fill: parent }", _top,
                                                    "WLabelTooltip") as Loader
        if (_top._tooltipHost !== null)
            _top._tooltipHost.sourceComponent = _top.tooltip
    }

    font.family: "Inter"
    font.pixelSize: _top.type === WLabel.Type.Heading ? 16 : _top.type === WLabel.Type.CTA ? 14
                  : _top.type === WLabel.Type.Label ? 10 : 12
    font.weight: _top.type === WLabel.Type.Heading || _top.type === WLabel.Type.CTA ? 600
               : _top.type === WLabel.Type.Title ? 500 : 400
    font.italic: _top.type === WLabel.Type.Footnote
    font.letterSpacing: _top.type === WLabel.Type.Label ? 0.25 : 0
    lineHeightMode: Text.FixedHeight
    lineHeight: _top.type === WLabel.Type.Heading || _top.type === WLabel.Type.CTA ? 17
              : _top.type === WLabel.Type.Label ? 12 : 15
    wrapMode: Text.Wrap
    color: hovered ? BrisaStyle.color.lightestGray : BrisaStyle.color.almostWhite
    linkColor: BrisaStyle.color.primeBlue
}
