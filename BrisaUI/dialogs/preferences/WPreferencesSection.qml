import QtQuick
import QtQuick.Layouts
import BrisaUI
import "PreferencesRules.js" as Rules

// One page of the preferences dialog: a header band that stays pinned to the
// top of the dialog's scrolling area while the page is scrolled through, then
// the page's rows. The page keeps its edited values in `values`, says in
// `isModified` whether they differ from the stored settings, and answers the
// dialog's applyChanges(), discardChanges() and resetToDefaults().
ColumnLayout {
    id: _top

    required property string title
    property string header: ""
    property alias iconSource: _bandIcon.source
    property string sectionId: title
    property QtObject values: QtObject {}
    property var defaultValues: ({})
    property bool isModified: false
    property bool isActiveSection: false

    readonly property bool canResetToDefaults: Rules.canResetToDefaults(values, defaultValues)
    readonly property alias headerBand: _band
    readonly property alias resetButton: _resetButton

    signal applyChanges()
    signal discardChanges()
    signal resetToDefaults()

    QtObject {
        id: _private

        // The scrolling area the section sits in, if any.
        readonly property Flickable view: {
            let p = _top.parent
            while (p && !(p instanceof Flickable))
                p = p.parent
            return p
        }
        readonly property real scrollY: view ? view.contentY : 0
    }

    onResetToDefaults: {
        for (const key of Rules.resetKeys(defaultValues))
            values[key] = defaultValues[key]
    }

    Layout.fillWidth: true

    Item {
        id: _band
        objectName: "sectionHeaderBand"
        z: 1
        Layout.fillWidth: true
        Layout.preferredHeight: 48

        Rectangle {
            objectName: "sectionHeaderGround"
            width: parent.width
            height: parent.height
            y: Rules.bandOffset(_top.y, _top.height, _private.scrollY)
            color: BrisaStyle.color.darkerGray

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 32
                spacing: 16

                WIconImage {
                    id: _bandIcon
                    objectName: "sectionHeaderIcon"
                    visible: _top.header !== ""
                    sourceSize.width: 16
                    sourceSize.height: 16
                    color: BrisaStyle.color.almostWhite
                    Layout.alignment: Qt.AlignVCenter
                }

                WLabel {
                    objectName: "sectionHeaderLabel"
                    type: WLabel.Type.CTA
                    text: _top.header !== "" ? _top.header : _top.title
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }

                WButton {
                    id: _resetButton
                    objectName: "sectionResetButton"
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.undo
                    text: "Reset to defaults"
                    visible: _top.canResetToDefaults
                    Layout.alignment: Qt.AlignVCenter
                    onClicked: _top.resetToDefaults()
                }
            }
        }
    }
}
