import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI

// One selectable cell of a tile grid: icon and text side by side, with
// optional markers (Vureruviz dot, check mark, value, badges).
// WGridOptionVertical stacks the same content in a column.
T.AbstractButton {
    id: _top

    enum Type {
        Dark,
        Classic,
        Primary,
        Secondary,
        Tertiary,
        Duotone,
        Warning,
        Destructive
    }

    property int type: WGridOption.Type.Classic
    property string iconSource: ""
    property string tooltipText: ""
    property real tooltipOffsetX: 0
    property var value: null
    property bool showText: text !== ""
    property bool showIcon: iconSource !== ""
    property bool multiSelect: false
    property bool showZidi: false
    property bool showNew: false
    property bool showValue: false
    property bool showAuto: false
    property bool isRightMost: false
    property int iconSize: 16
    property int iconWidth: iconSize
    property int iconHeight: iconSize
    property int contentSpacing: 8
    property int layoutDirection: Qt.LeftToRight
    property int radius: 2
    // The tile's own flag: it only selects the disabled colours. The pointer
    // still reaches the tile; the grid ignores clicks on such a tile.
    property bool enabled: false
    property bool selected: false
    property bool fillWidth: false
    property bool alignLeft: false
    property WGridOptionStyle style: _typeStyle

    // Set by WGridOptionVertical: content in a column, tip beside the text.
    property bool _vertical: false

    readonly property WGridOptionStyle _typeStyle: {
        switch (type) {
        case WGridOption.Type.Classic: return WGridOptionStyles.classic
        case WGridOption.Type.Dark: return WGridOptionStyles.dark
        case WGridOption.Type.Secondary: return WGridOptionStyles.secondary
        case WGridOption.Type.Tertiary: return WGridOptionStyles.tertiary
        case WGridOption.Type.Duotone: return WGridOptionStyles.duotone
        case WGridOption.Type.Warning: return WGridOptionStyles.warning
        case WGridOption.Type.Destructive: return WGridOptionStyles.destructive
        default: return WGridOptionStyles.primary
        }
    }

    // A caller's set that is gone falls back to the set of the type.
    readonly property WGridOptionStyle _style: style ? style : _typeStyle

    // First match wins: flag off, hovered, selected, normal.
    function _pick(normal, hovered, selected, disabled) {
        if (!_top.enabled)
            return disabled
        if (_top.hovered && _top.hoverEnabled)
            return hovered
        if (_top.selected)
            return selected
        return normal
    }

    readonly property color _backgroundColor: _pick(_style.backgroundColor, _style.backgroundColorHovered,
                                                     _style.backgroundColorSelected, _style.backgroundColorDisabled)
    readonly property color _iconColor: _pick(_style.iconColor, _style.iconColorHovered,
                                              _style.iconColorSelected, _style.iconColorDisabled)
    readonly property color _labelColor: _pick(_style.labelColor, _style.labelColorHovered,
                                               _style.labelColorSelected, _style.labelColorDisabled)
    readonly property color _valueColor: _pick(BrisaStyle.color.textDisabled, BrisaStyle.color.textSecondary,
                                               BrisaStyle.color.textSecondary, BrisaStyle.color.textDisabled)
    readonly property bool _showBorder: (selected || hovered)
                                        && !Qt.colorEqual(_style.backgroundBorderSelected, _style.backgroundColor)

    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth + 16
    implicitHeight: _vertical ? 56 : 28

    background: Rectangle {
        objectName: "background"
        radius: _top.radius
        color: _top._backgroundColor
        border.width: _top._showBorder ? 1 : 0
        border.color: _top._style.backgroundBorderSelected
    }

    // Built with the control, not deferred: the tile refers to its parts by id.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: _content.implicitWidth
        implicitHeight: _content.implicitHeight
        clip: true

        GridLayout {
            id: _content

            readonly property int itemAlignment: _top._vertical ? Qt.AlignLeft : Qt.AlignVCenter
            readonly property int centredAlignment: _top._vertical ? Qt.AlignHCenter : Qt.AlignVCenter

            x: _top.alignLeft ? 8 : (_top.fillWidth ? 0 : (parent.width - width) / 2)
            width: _top.alignLeft ? parent.width - 16 : (_top.fillWidth ? parent.width : implicitWidth)
            // A column keeps its natural height, centred, so icon and text stay together.
            height: _top._vertical ? Math.min(implicitHeight, parent.height) : parent.height
            y: (parent.height - height) / 2
            flow: _top._vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
            rows: _top._vertical ? -1 : 1
            columns: _top._vertical ? 1 : -1
            rowSpacing: _top.contentSpacing
            columnSpacing: _top.contentSpacing
            layoutDirection: _top._vertical ? Qt.LeftToRight : _top.layoutDirection

            // The icon and the check mark are drawn only where a tile shows
            // them: their slots carry the colour the drawing takes.
            Loader {
                id: _icon
                objectName: "icon"
                readonly property color color: _top._iconColor
                visible: _top.showIcon
                active: _top.showIcon
                Layout.preferredWidth: _top.iconWidth
                Layout.preferredHeight: _top.iconHeight
                Layout.alignment: _content.centredAlignment

                // Wired once loaded: the drawing is made outside the tile's
                // deferred content, where the tile's ids are out of reach.
                sourceComponent: WIconImage {}
                onLoaded: {
                    const drawing = item as WIconImage
                    drawing.source = Qt.binding(() => _top.iconSource)
                    drawing.color = Qt.binding(() => _icon.color)
                    drawing.sourceSize = Qt.binding(() => Qt.size(_top.iconWidth * 2, _top.iconHeight * 2))
                }
            }

            WLabel {
                id: _text
                objectName: "text"
                visible: _top.showText
                type: WLabel.Type.Title
                text: _top.text
                color: _top._labelColor
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignHCenter
                Layout.alignment: _content.centredAlignment
            }

            // The Vureruviz dot, made only on the tile that shows it.
            Loader {
                id: _dot
                objectName: "autoPilotDot"
                readonly property int size: BrisaStyle.darkMode ? WAutoPilotDot.Size.Small : WAutoPilotDot.Size.Regular
                readonly property bool modified: BrisaStyle.darkMode && !_top.selected
                visible: _top.showAuto
                active: _top.showAuto
                Layout.alignment: _content.centredAlignment

                sourceComponent: WAutoPilotDot {}
                onLoaded: {
                    const dot = item as WAutoPilotDot
                    dot.size = Qt.binding(() => _dot.size)
                    dot.modified = Qt.binding(() => _dot.modified)
                }
            }

            Loader {
                id: _checkMark
                objectName: "checkMark"
                readonly property color color: BrisaStyle.color.primeBlue
                visible: _top.multiSelect && _top.selected
                active: _top.multiSelect
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                Layout.alignment: _content.itemAlignment

                sourceComponent: WIconImage {
                    source: BrisaStyle.icon.checkSolid
                    sourceSize.width: 24
                    sourceSize.height: 24
                }
                onLoaded: (item as WIconImage).color = Qt.binding(() => _checkMark.color)
            }

            Item {
                visible: _top.alignLeft
                implicitWidth: 0
                implicitHeight: 0
                Layout.fillWidth: true
            }

            // The value and the badges are made only on a tile that shows
            // them, and wired once loaded, as the drawings above.
            Loader {
                id: _value
                objectName: "valueSlot"
                visible: _top.showValue
                active: _top.showValue
                Layout.alignment: _content.itemAlignment

                sourceComponent: WLabel {
                    objectName: "value"
                    type: WLabel.Type.Title
                    wrapMode: Text.NoWrap
                    verticalAlignment: Text.AlignVCenter
                }
                onLoaded: {
                    const label = item as WLabel
                    label.text = Qt.binding(() => _top.value === null || _top.value === undefined ? "" : String(_top.value))
                    label.color = Qt.binding(() => _top._valueColor)
                }
            }

            Loader {
                objectName: "zidiBadgeSlot"
                visible: _top.showZidi
                active: _top.showZidi
                Layout.alignment: _content.itemAlignment

                sourceComponent: WLabel {
                    objectName: "zidiBadge"
                    text: "ZIDI"
                    color: BrisaStyle.color.primeGreen
                    wrapMode: Text.NoWrap
                }
            }

            Loader {
                id: _newBadge
                objectName: "newBadgeSlot"
                readonly property color color: _top.enabled ? BrisaStyle.color.primeGreen : _top._style.labelColorDisabled
                visible: _top.showNew
                active: _top.showNew
                Layout.alignment: _content.itemAlignment

                sourceComponent: WLabel {
                    objectName: "newBadge"
                    text: "NEW!"
                    wrapMode: Text.NoWrap
                }
                onLoaded: (item as WLabel).color = Qt.binding(() => _newBadge.color)
            }
        }
    }

    // Set once the pointer first rests on the tile.
    property bool _tipWanted: false
    onHoveredChanged: {
        if (_top.hovered)
            _top._tipWanted = true
    }

    // Hover tip: over the whole horizontal tile, over the text of a vertical
    // one. Tiles are made by the hundred and few are ever pointed at, so the
    // tip is made when the pointer first reaches its tile (a tile that takes
    // no hover has it from the start); the tip then sees the pointer on the
    // next hover delivery.
    Loader {
        id: _tip

        readonly property url tipUrl: Qt.resolvedUrl("../tooltips/WHoverTip.qml")

        parent: _top._vertical ? _text as Item : _top as Item
        anchors.fill: parent
        z: 1
        active: _top.tooltipText !== "" && (_top._tipWanted || !_top.hoverEnabled)
        onActiveChanged: load()
        Component.onCompleted: load()

        function load() {
            if (active)
                setSource(tipUrl, { "text": _top.tooltipText, "targetForX": _top })
        }

        onLoaded: {
            item.text = Qt.binding(() => _top.tooltipText)
            if (_top._vertical) {
                item.alignment = 3 // WTooltipPlane.Alignment.Left
            } else {
                item.alignment = 0 // WTooltipPlane.Alignment.Top
                item.hugContents = true
                item.centerPivot = Qt.binding(() => !_top.isRightMost)
                item.pivotOffsetX = Qt.binding(() => item.widthOfText - 16)
            }
        }
    }
}
