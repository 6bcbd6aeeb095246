import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Recover faces control: which of the analysed faces are restored (the
// face box with its counts and the faces editor), the model version with its
// creativity, Strength, and whether hair and neck are included. It switches
// its filter off when the analysis of the shown image finds no face.
FilterControlFrame {
    id: _top

    required property var imageProcessor
    property bool allowFaceOptionChange: false

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string faceModel: "Face Recovery"
    readonly property string faceOption: String(_top.faceRead("faceOption"))
    readonly property int version: Number(_top.faceRead("version"))
    readonly property int creativity: Number(_top.faceRead("creativity"))
    readonly property var faceProblems: _top.imageProcessor ? _top.imageProcessor.faceProblems ?? ({}) : ({})
    readonly property var lists: FilterControlRules.faceLists(_top.autoParams, _top.faceProblems, _top.params)
    readonly property var parts: FilterControlRules.faceParts(_top.params, mainSettings.faceParts) // qmllint disable unqualified
    readonly property string headerCount: _top.lists.selected.length + "/" + _top.lists.high.length
    readonly property int strengthSuggestion: FilterControlRules.suggestion(_top.autoParams, "param1")
    readonly property bool subjectNoticeShown: FilterControlRules.faceSubjectNoticeShown(
        _top.lists, _top.controlState ? _top.controlState.subjectSettings : ({}))

    // A parameter as Recover faces reads it, also in the hidden instance of
    // another filter's entry: stored, or the face model's default.
    function faceRead(key: string): var {
        return FilterControlRules.readParam(_top.params, key, _top.modelInfo, _top.faceModel, _top.faceModel)
    }

    // The face box's row change: the option, and its faces when they differ.
    function faceRowChanged(row: int) {
        if (_private.swappingRows || !_top.allowFaceOptionChange || _top.filterName === "" || !_top.controlState)
            return
        const choice = FilterControlRules.faceChoice(row, _top.lists)
        if (!choice)
            return
        _top.controlState.setParam(_top.filterName, "faceOption", choice.option)
        if (choice.faces !== null) {
            _top.controlState.setParam(_top.filterName, "selectedFaces", choice.faces)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }

    // The switches and the creativity grid write also while hidden, so only
    // into a face filter and only what is not stored.
    function writeFaceKey(key: string, value: var) {
        if (_top.filterName === "" || !_top.controlState)
            return
        const stored = key === "faceParts" ? _top.parts : _top.faceRead(key)
        if (FilterControlRules.faceKeyWritable(_top.category, stored, value))
            _top.controlState.setParam(_top.filterName, key, value)
    }

    function chooseVersion(row: int) {
        if (!_top.writable || row < 0 || row > 1)
            return
        for (const step of FilterControlRules.faceVersionWrites(row + 1, _creativityGrid.selectedItem))
            _top.writeParam(step.key, step.value)
    }

    function togglePart(part: string, on: bool) {
        const next = FilterControlRules.facePartsToggled(_top.parts, part, on)
        if (next !== null)
            _top.writeFaceKey("faceParts", next)
    }

    function followOption() {
        if (_faceBox.combo)
            _faceBox.combo.currentIndex = FilterControlRules.faceRow(_top.faceOption)
    }

    // New counts give the box new rows, which would reset its current row:
    // the row shown stays and nothing is written for the swap.
    function showRows() {
        const box = _faceBox.combo
        if (!box)
            return
        const row = box.model ? box.currentIndex : FilterControlRules.faceRow(_top.faceOption)
        _private.swappingRows = true
        box.model = FilterControlRules.faceRowsWithCounts(_top.lists)
        box.currentIndex = row
        _private.swappingRows = false
    }

    onListsChanged: _top.showRows()

    QtObject {
        id: _private
        property bool swappingRows: false
    }

    // The box follows the stored option once the change that moved it is
    // over. A timer of the control's own, not a deferred call: a control
    // destroyed meanwhile takes its timer with it.
    onFaceOptionChanged: _followOption.restart()

    Timer {
        id: _followOption
        interval: 0
        onTriggered: _top.followOption()
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onAutoProblemsUpdated(uid: string, problems: var) {
            const input = _top.imageProcessor.inputImage
            if (_top.writable && FilterControlRules.noFaceReport(input ? input.uid : undefined, uid, problems))
                _top.writeParam("enabled", false)
        }
    }

    ColumnLayout {
        spacing: 16
        Layout.topMargin: 16
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        RowLayout {
            Layout.fillWidth: true

            WLabel {
                text: "Faces to recover"
                type: WLabel.Type.Body
                color: BrisaStyle.color.lightGray
                Layout.fillWidth: true
            }

            WLabel {
                objectName: "faceCountLabel"
                text: _top.headerCount
                type: WLabel.Type.Body
                color: BrisaStyle.color.lightGray
            }
        }

        EditButtonComboBox {
            id: _faceBox
            objectName: "facesSelectorParent"
            Layout.fillWidth: true
            onEditButtonClicked: _top.editSelection()
            onHoveredChanged: _top.toggleHoverPreview(_faceBox.hovered)
            onComboChanged: {
                _top.showRows()
                _top.followOption()
            }

            comboBox: Component {
                WComboBox {
                    objectName: "facesSelector"
                    style: WComboBox.Style.DarkAndOutline
                    topLeftRadius: 4
                    bottomLeftRadius: 4
                    topRightRadius: 0
                    bottomRightRadius: 0
                }
            }

            Binding {
                target: _faceBox.combo
                when: _faceBox.combo !== null
                property: "autoValue"
                value: mainSettings.autopilotFaceDetectOption ?? "subject" // qmllint disable unqualified
            }

            Connections {
                target: _faceBox.combo
                ignoreUnknownSignals: true
                function onCurrentIndexChanged() {
                    _top.faceRowChanged(_faceBox.combo.currentIndex)
                }
                function onActivated(index: int) {
                    if (index === FilterControlRules.faceCustomRow && _top.allowFaceOptionChange)
                        _top.editSelection()
                }
                function onHoveredChanged() {
                    _top.toggleHoverPreview(_faceBox.combo.hovered)
                }
            }
        }

        Rectangle {
            objectName: "subjectNotice"
            visible: _top.subjectNoticeShown
            color: baseTheme.color.base80 // qmllint disable unqualified
            radius: baseTheme.smallRadius // qmllint disable unqualified
            Layout.fillWidth: true
            Layout.preferredHeight: _notice.implicitHeight + 16

            RowLayout {
                id: _notice
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                WIconImage {
                    source: BrisaStyle.icon.info
                    sourceSize.width: 14
                    sourceSize.height: 14
                    color: baseTheme.color.base20 // qmllint disable unqualified
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    Layout.alignment: Qt.AlignTop
                }

                WLabel {
                    objectName: "subjectNoticeText"
                    type: WLabel.Type.Body
                    textFormat: Text.RichText
                    wrapMode: Text.WordWrap
                    color: baseTheme.color.base20 // qmllint disable unqualified
                    text: "Enable " + BrisaStyle.richTextColor("Subject detection", baseTheme.color.base10) // qmllint disable unqualified
                          + " to see " + BrisaStyle.richTextColor("In subject", baseTheme.color.base10) // qmllint disable unqualified
                          + " faces."
                    Layout.fillWidth: true
                }
            }
        }

        WComboBox {
            id: _versionBox
            objectName: "versionSelector"
            model: [
                { "text": "Recover faces", "secondary": "v1", "secondaryColor": BrisaStyle.color.primeGreen, "value": 1 },
                { "text": "Recover faces", "secondary": "v2", "secondaryColor": BrisaStyle.color.primeGreen, "value": 2 }
            ]
            style: WComboBox.Style.DarkAndOutline
            autoValue: _top.autoEnabled ? 2 : null
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            onActivated: index => _top.chooseVersion(index)

            Binding {
                target: _versionBox
                property: "currentIndex"
                value: _top.version === 2 ? 1 : 0
            }
        }

        WGridSelect {
            id: _creativityGrid
            objectName: "modeSelector"
            visible: _top.version === 2
            column: 2
            row: 1
            style: WGridSelect.Style.Dark
            model: [{ "text": "Realistic", "value": 0 }, { "text": "Creative", "value": 1 }]
            Layout.fillWidth: true
            onSelectedItemChanged: {
                if (_creativityGrid.selectedItem >= 0)
                    _top.writeFaceKey("creativity", _creativityGrid.selectedItem)
            }

            Binding {
                target: _creativityGrid
                property: "selectedItem"
                value: _top.creativity
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true

            FilterSlider {
                id: _strength
                objectName: "strengthSlider"
                text: "Strength"
                iconSource: BrisaStyle.icon.dial
                tipText: "Increases processing on faces selected for recovery. Lower the strength to blend the face with the image."
                writable: _top.writable
                stored: _top.faceRead("param1")
                shownValue: FilterControlRules.shownValue(_strength.stored)
                // The controller keeps a proposal's version among its params.
                autoValue: _top.autoEnabled && Number(_top.autoControls.version ?? _top.autoParams.version) === _top.version
                           ? _top.strengthSuggestion : -1
                defaultValue: _top.strengthSuggestion
                onCommit: value => _top.writeParam("param1", value / 100)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 24

                WLabel {
                    text: "Include hair"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.lighterGray
                    Layout.fillWidth: true
                }

                WSwitch {
                    id: _hair
                    objectName: "includeHairSwitch"
                    onCheckedChanged: _top.togglePart("hair", _hair.checked)

                    Binding {
                        target: _hair
                        property: "checked"
                        value: _top.parts.indexOf("hair") >= 0
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 24

                WLabel {
                    text: "Include neck"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.lighterGray
                    Layout.fillWidth: true
                }

                WSwitch {
                    id: _neck
                    objectName: "includeNeckSwitch"
                    onCheckedChanged: _top.togglePart("necks", _neck.checked)

                    Binding {
                        target: _neck
                        property: "checked"
                        value: _top.parts.indexOf("necks") >= 0
                    }
                }
            }
        }
    }
}
