import QtQuick
import QtQuick.Layouts
import BrisaUI
import "PreferencesRules.js" as Rules

// One setting of a preferences page: its title, an optional description and
// its controls, either at the right of the title (inline) or stacked below
// the description, over a separator that the last visible row of a page
// leaves out. The row is as high as its separator's bottom edge.
Item {
    id: _top

    property alias titleText: _title.text
    property alias descriptionText: _description.text
    property bool inline: true
    default property alias content: _content.data

    readonly property alias titleLabel: _title
    readonly property alias descriptionLabel: _description
    readonly property alias contentColumn: _content
    readonly property alias separator: _separator

    QtObject {
        id: _private

        readonly property bool hasDescription: _description.text !== ""

        // A single slider sits closer to the description above it.
        readonly property bool onlySlider: _content.children.length === 1
                                           && _content.children[0] instanceof WSlider

        readonly property real descriptionBottom: _description.y + (hasDescription ? _description.implicitHeight : 0)

        readonly property real separatorY: {
            if (_top.inline)
                return (hasDescription ? descriptionBottom : _content.y + _content.height) + 16
            return _content.y + _content.height + 16
        }

        // The separator of the last visible item of the section goes.
        readonly property bool isLast: {
            const holder = _top.parent
            if (!holder)
                return false
            const items = holder.children
            let flags = []
            let index = -1
            for (let i = 0; i < items.length; ++i) {
                flags.push(items[i].visible)
                if (items[i] === _top)
                    index = i
            }
            return Rules.isLastVisible(flags, index)
        }
    }

    implicitHeight: _private.separatorY + 1
    Layout.fillWidth: true
    Layout.rightMargin: 16

    Column {
        id: _content
        objectName: "rowContent"
        spacing: 8
        x: _top.inline ? _top.width - 16 - width : 16
        y: {
            if (_top.inline)
                return 16
            const above = _private.hasDescription ? _private.descriptionBottom : _title.y + _title.height
            return Rules.stackedContentTop(above, _private.onlySlider)
        }
        width: _top.inline ? implicitWidth : Math.max(0, _top.width - 32)
    }

    WLabel {
        id: _title
        objectName: "rowTitle"
        type: WLabel.Type.Title
        color: BrisaStyle.color.almostWhite
        x: 16
        y: _top.inline ? _content.y + (_content.height - height) / 2 : 16
        width: Math.max(0, _top.inline ? _content.x - 16 - 16 : _top.width - 32)
    }

    WLabel {
        id: _description
        objectName: "rowDescription"
        type: WLabel.Type.Body
        color: BrisaStyle.color.lightGray
        textFormat: Text.AutoText
        visible: _private.hasDescription
        x: 16
        y: _top.inline ? _content.y + _content.height + 16 : _title.y + _title.height + 16
        width: Math.max(0, _top.width - 32)
    }

    Rectangle {
        id: _separator
        objectName: "rowSeparator"
        x: 0
        y: _private.separatorY
        width: _top.width
        height: 1
        color: BrisaStyle.color.darkerGray
        visible: !_private.isLast
    }
}
