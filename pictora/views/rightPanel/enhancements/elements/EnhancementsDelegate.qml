import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// One entry of the enhancement stack: its header row with the category's
// icon and label, the eye that hides and shows the filter, the trash and the
// right-click menu, and the row of the flattened filters with its history
// link. The filter's own controls come with the full entry.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var currentImage
    required property rect currentCropRect
    required property int inEditMode
    required property size originalSize
    required property string filterName
    required property string currentFilter
    required property string currentSetFilter
    required property var subjectControls
    required property var textControls
    property bool lastFlattenLayer: false
    property int lastFlattenIndex: 0
    property bool isExpanded: false

    readonly property var settings: {
        const all = controlState ? controlState.currentControls : null
        return all && all[filterName] ? all[filterName] : ({})
    }
    readonly property string category: settings.category ?? ""
    readonly property bool filterEnabled: settings.enabled === true
    readonly property bool locked: settings.locked === true
    readonly property var row: _private.rowOf(category, filterName)
    readonly property int editMode: row.mode
    readonly property bool lockedHidden: _private.lockedHidden

    signal filterFocused()
    signal changeEditMode(var context, int editMode)
    signal editSelection(var context)
    signal hoverPreview(bool showMask)
    signal duplicateFilter()
    signal removeFilter()
    signal removeAll()
    signal viewHistory(bool shouldView)

    implicitHeight: visible ? _column.implicitHeight : 0
    height: implicitHeight

    function expand() {
        if (isExpanded || !filterEnabled)
            return
        isExpanded = true
        filterFocused()
    }

    function collapse() {
        if (isExpanded)
            isExpanded = false
    }

    function toggleExpansion() {
        if (isExpanded)
            collapse()
        else
            expand()
    }

    QtObject {
        id: _private

        property bool lockedHidden: true

        function rowOf(category: string, name: string): var {
            const M = RightPanel.EditMode
            if (category === "Cloud") {
                if (name.indexOf("Dust Removal") >= 0) return { "label": "Dust & scratch", "icon": "dustBuster", "mode": M.DustRemoval }
                if (name.indexOf("Enhance") >= 0) return { "label": "Upscale", "icon": "resize", "mode": M.SuperFocus }
                if (name.indexOf("Brisa") >= 0) return { "label": "Brisa", "icon": "colorPalette", "mode": M.SuperFocus }
                return { "label": "Vozid udizi", "icon": "focusIcon", "mode": M.SuperFocus }
            }
            if (category === "Enhance")
                return name.indexOf("Brisa") >= 0 ? { "label": "Brisa", "icon": "colorPalette", "mode": M.None }
                                                  : { "label": "Upscale", "icon": "resize", "mode": M.None }
            const table = {
                "Denoise": { "label": "Denoise", "icon": "blur", "mode": M.Subject },
                "RAW": { "label": "RAW denoise", "icon": "raw", "mode": M.None },
                "Sharpen": { "label": "Sharpen", "icon": "triangle", "mode": M.Subject },
                "Face Recovery": { "label": "Recover faces", "icon": "face", "mode": M.Faces },
                "Text Recovery": { "label": "Preserve text", "icon": "text", "mode": M.Text },
                "Exposure Adjust": { "label": "Adjust lighting", "icon": "brightness", "mode": M.Subject },
                "White Balance Adjust": { "label": "Balance color", "icon": "whiteBalance", "mode": M.Subject },
                "Inpaint": { "label": "Remove", "icon": "remove", "mode": M.Inpaint },
                "Vozid Udizi": { "label": "Vozid udizi", "icon": "focusIcon", "mode": M.SuperFocus },
                "Dust Removal": { "label": "Dust & scratch", "icon": "dustBuster", "mode": M.DustRemoval },
                "GAN Removal": { "label": "Spot healing", "icon": "healingBrush", "mode": M.GanRemoval }
            }
            return table[category] ?? { "label": "", "icon": "", "mode": M.None }
        }
    }

    ColumnLayout {
        id: _column
        width: parent.width
        spacing: 0

        Rectangle {
            id: _header
            objectName: "headerRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            color: _headerArea.containsMouse ? BrisaStyle.color.darkestGray : BrisaStyle.color.panelBkg

            MouseArea {
                id: _headerArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        _menu.popup()
                    else
                        _top.toggleExpansion()
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8

                WIconImage {
                    visible: _top.row.icon !== ""
                    source: _top.row.icon !== "" ? BrisaStyle.icon[_top.row.icon] : ""
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }

                WLabel {
                    objectName: "label"
                    Layout.fillWidth: true
                    text: _top.row.label
                    color: _top.filterEnabled && !_top.locked ? BrisaStyle.color.lightestGray : BrisaStyle.color.textDisabled
                }

                WIconImage {
                    objectName: "eye"
                    visible: _headerArea.containsMouse || _eyeArea.containsMouse
                    source: _top.filterEnabled ? BrisaStyle.icon.visibleEye : BrisaStyle.icon.invisibleEye
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    MouseArea {
                        id: _eyeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: _top.controlState.setParam(_top.filterName, "enabled", !_top.filterEnabled)
                    }
                }

                WIconImage {
                    objectName: "trash"
                    visible: _headerArea.containsMouse || _trashArea.containsMouse
                    source: BrisaStyle.icon.trash
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    MouseArea {
                        id: _trashArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: _top.removeFilter()
                    }
                }
            }
        }

        Rectangle {
            objectName: "flattenRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            visible: _top.lastFlattenLayer
            color: BrisaStyle.color.panelBkg

            WLabel {
                objectName: "historyLink"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.primeBlue
                text: _private.lockedHidden ? "View history" : "Hide history"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        _top.viewHistory(_private.lockedHidden)
                        _private.lockedHidden = !_private.lockedHidden
                    }
                }
            }
        }
    }

    WMenu {
        id: _menu
        WMenuItem {
            text: "Duplicate " + _top.row.label.toLowerCase()
            onTriggered: _top.duplicateFilter()
        }
        WMenuItem {
            text: "Remove enhancement"
            onTriggered: _top.removeFilter()
        }
        WMenuItem {
            text: "Remove all enhancements"
            onTriggered: _top.removeAll()
        }
    }
}
