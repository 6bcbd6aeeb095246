import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The floating filter panel's header: the filter's icon and title, its menu
// and close buttons and, for filters that work on a selection, the controls
// and selection tabs. Dragging it anywhere moves `dragTarget`; the owner
// sets the drag limits.
TRoundedRectangle {
    id: _top

    required property Item dragTarget
    required property string category
    required property bool isEditingSelection

    readonly property alias dragHandler: _drag
    readonly property alias menuIcon: _menuButton
    readonly property alias closeIcon: _closeButton
    readonly property alias topSection: _titleRow
    readonly property bool showTabs: ControlsPanelRules.hasTabs(category)
    readonly property var titleInfo: ControlsPanelRules.headerOf(category)

    signal updateDragState()
    signal openMenu()
    signal closePanel()
    signal editControls()
    signal editSelection()

    radius: 4
    bottomLeftRounded: false
    bottomRightRounded: false
    color: BrisaStyle.color.darkestGray
    implicitHeight: 42 + (showTabs ? 32 : 0)

    // The drag area under the whole header.
    Item {
        objectName: "dragArea"
        anchors.fill: parent

        DragHandler {
            id: _drag
            objectName: "dragHandler"
            target: _top.dragTarget
            cursorShape: active ? Qt.ClosedHandCursor : Qt.ArrowCursor
            onPersistentTranslationChanged: _top.updateDragState()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: _titleRow
            objectName: "titleRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 42
            Layout.leftMargin: 16
            spacing: 0

            WIconImage {
                objectName: "categoryIcon"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                source: BrisaStyle.icon[_top.titleInfo.icon]
                color: BrisaStyle.color.lightestGray
            }

            Item { Layout.preferredWidth: 16 }

            WLabel {
                objectName: "title"
                Layout.fillWidth: true
                type: WLabel.Type.Title
                elide: Text.ElideRight
                text: _top.titleInfo.title
            }

            WButton {
                id: _menuButton
                objectName: "menuButton"
                Layout.preferredWidth: 32
                Layout.fillHeight: true
                type: WButton.Type.Tertiary
                iconSource: BrisaStyle.icon.ellipsesMenu
                onPressed: _top.openMenu()
            }

            WButton {
                id: _closeButton
                objectName: "closeButton"
                Layout.preferredWidth: 32
                Layout.fillHeight: true
                type: WButton.Type.Tertiary
                iconSource: BrisaStyle.icon.close
                iconSize: 12
                onClicked: _top.closePanel()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: BrisaStyle.color.darkerGray
        }

        RowLayout {
            objectName: "tabRow"
            visible: _top.showTabs
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            spacing: 1

            Rectangle {
                objectName: "controlsTab"
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: _top.isEditingSelection ? BrisaStyle.color.darkerGray : BrisaStyle.color.darkestGray

                WLabel {
                    anchors.centerIn: parent
                    type: WLabel.Type.Title
                    color: _top.isEditingSelection ? BrisaStyle.color.lightGray : BrisaStyle.color.lightestGray
                    text: "Controls"
                }

                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _top.editControls()
                }
            }

            Rectangle {
                objectName: "selectionTab"
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: _top.isEditingSelection ? BrisaStyle.color.darkestGray : BrisaStyle.color.darkerGray

                WLabel {
                    objectName: "selectionLabel"
                    anchors.centerIn: parent
                    type: _top.isEditingSelection ? WLabel.Type.Title : WLabel.Type.Body
                    color: _top.isEditingSelection ? BrisaStyle.color.lightestGray : BrisaStyle.color.lightGray
                    text: ControlsPanelRules.selectionTabText(_top.category)
                }

                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _top.editSelection()
                }
            }
        }
    }
}
