import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The RAW denoise control: the note while it is the only filter, the model
// grid beside "AI model" (hidden for "Linear RAW"), Strength, Minor deblur
// and Remove large grain ("RAW Standard" only). It works on the whole image.
FilterControlFrame {
    id: _top

    readonly property string model: _top.currentControls.model ?? "RAW Standard"
    readonly property bool linear: _top.model === FilterControlRules.linearRaw
    readonly property var keys: FilterControlRules.rawKeys(_top.model)
    // The Vureruviz's model reads as "RAW Native" when it names none.
    readonly property string autoModel: _top.autoControls.model ?? "RAW Native"
    readonly property int autoRow: FilterControlRules.rawAutoRow(_top.autoModel)
    readonly property bool autoForModel: _top.autoEnabled && _top.autoModel === _top.model
    readonly property bool noteDismissed: _private.noteDismissed
    readonly property string aiModelTip: _top.linear
        ? "The RAW Normal and RAW Strong models do not support this file, so a single specialized model is used."
        : "The various RAW models will work best in the following situations.<br><br>"
          + BrisaStyle.bold("RAW Normal") + " for low-medium noise images.<br><br>"
          + BrisaStyle.bold("RAW Strong") + " for medium-high noise images."

    function suggestionOf(key: string): int {
        return FilterControlRules.suggestion(_top.autoParams, key)
    }

    // A double click on "AI model": the Vureruviz's model, or "RAW Normal".
    function selectAutoModel() {
        if (_top.linear)
            return
        _grid.selectedItem = _top.autoRow >= 0 ? _top.autoRow : 0
    }

    QtObject {
        id: _private
        property bool noteDismissed: false
    }

    Rectangle {
        objectName: "rawNote"
        visible: !_private.noteDismissed && _top.controlState !== null && _top.controlState.filterOrder.length === 1
        radius: 8
        color: BrisaStyle.color.darkGray
        implicitHeight: _noteColumn.implicitHeight + 24
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        RowLayout {
            id: _noteColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            WIconImage {
                source: BrisaStyle.icon.info
                sourceSize.width: 14
                sourceSize.height: 14
                color: BrisaStyle.color.primeBlue
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                Layout.alignment: Qt.AlignTop
            }

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true

                WLabel {
                    objectName: "rawNoteText"
                    text: "RAW denoise is always applied first during RAW conversion for superior image quality."
                    type: WLabel.Type.Body
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                WLabel {
                    id: _dismiss
                    objectName: "dismissLink"
                    text: "Dismiss"
                    type: WLabel.Type.Body
                    color: _dismissArea.containsMouse ? BrisaStyle.color.primeBlueShade6 : BrisaStyle.color.primeBlue
                    Layout.alignment: Qt.AlignRight

                    MouseArea {
                        id: _dismissArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: _private.noteDismissed = true
                    }
                }
            }
        }
    }

    ColumnLayout {
        spacing: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        RowLayout {
            spacing: 0
            Layout.fillWidth: true

            WLabel {
                objectName: "aiModelLabel"
                text: "AI model"
                type: WLabel.Type.Body
                color: BrisaStyle.color.textSecondary
                Layout.preferredWidth: 100
                // In line with the sliders' labels.
                Layout.leftMargin: 4

                WHoverTip {
                    anchors.fill: parent
                    hugContents: true
                    text: _top.aiModelTip
                }

                MouseArea {
                    objectName: "aiModelArea"
                    anchors.fill: parent
                    onDoubleClicked: _top.selectAutoModel()
                }
            }

            Item {
                Layout.fillWidth: true
            }
        }

        WGridSelect {
            id: _grid
            objectName: "modelToggle"
            column: 2
            row: 1
            style: WGridSelect.Style.Dark
            visible: !_top.linear
            Layout.topMargin: -8
            Layout.fillWidth: true
            model: FilterControlRules.rawRows.map((row, index) => ({
                "text": row.text,
                "value": row.value,
                "showAuto": index === _top.autoRow
            }))
            onSelectedItemChanged: {
                if (!_top.writable)
                    return
                const model = FilterControlRules.gridChoice(FilterControlRules.rawRows, _grid.selectedItem, _top.model)
                if (model !== "")
                    _top.writeModel(model)
            }

            Binding {
                target: _grid
                property: "selectedItem"
                value: FilterControlRules.rowOf(FilterControlRules.rawRows, _top.model)
            }
        }

        FilterSlider {
            id: _strength
            objectName: "strengthSlider"
            text: "Strength"
            iconSource: BrisaStyle.icon.dial
            tipText: "Controls the amount of noise removed from the image. Increasing this slider can remove fine details."
            writable: _top.writable
            stored: _top.read(_top.keys.strength, _top.model)
            shownValue: FilterControlRules.shownValue(_strength.stored)
            autoValue: _top.autoForModel ? _top.suggestionOf(_top.keys.strength) : -1
            defaultValue: _top.suggestionOf(_top.keys.strength)
            onCommit: value => _top.writeParam(_top.keys.strength, value / 100)
        }

        FilterSlider {
            id: _deblur
            objectName: "detailSlider"
            text: "Minor deblur"
            iconSource: BrisaStyle.icon.triangle
            tipText: "Controls a minor sharpening on the entire image. Use this slider to recover details that are lost during noise reduction."
            writable: _top.writable
            stored: _top.read(_top.keys.deblur, _top.model)
            shownValue: FilterControlRules.shownValue(_deblur.stored)
            autoValue: _top.autoForModel ? _top.suggestionOf(_top.keys.deblur) : -1
            defaultValue: _top.suggestionOf(_top.keys.deblur)
            onCommit: value => _top.writeParam(_top.keys.deblur, value / 100)
        }

        FilterSlider {
            id: _grain
            objectName: "noisesizeSlider"
            text: "Remove large grain"
            iconSource: BrisaStyle.icon.concentricCircles
            tipText: "Remove larger noise grain. Use this slider only when highest strength slider is not adequate, may only require if image shoot at extended ISO."
            visible: _top.model === "RAW Standard"
            from: 0
            guardFrom: 0
            writable: _top.writable
            stored: _top.read(_top.keys.grain, _top.model)
            shownValue: FilterControlRules.shownValue(_grain.stored)
            autoValue: _top.autoForModel ? _top.suggestionOf(_top.keys.grain) : -1
            defaultValue: _top.suggestionOf(_top.keys.grain)
            onCommit: value => _top.writeParam("param3_standard", value / 100)
        }
    }
}
