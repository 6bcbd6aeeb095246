pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The face selection card: which of the detected faces a "Face Recovery"
// filter restores, as one of five choices with their counts. It stores the
// choice and its faces in the filter's parameters; a click on a face box of
// the preview (handled by the window) changes them too, and the card follows.
// Every face list is kept in the order of its numbers as text, so that two
// lists compare element by element.
Item {
    id: _top

    required property FilterContext filterContext
    required property var imageProcessor

    readonly property var params: _top.filterContext && _top.filterContext.currentControls.params
                                  ? _top.filterContext.currentControls.params : ({})
    readonly property string faceOption: typeof _top.params.faceOption === "string" ? _top.params.faceOption : "none"
    readonly property var faceProblems: _top.imageProcessor ? _top.imageProcessor.faceProblems ?? ({}) : ({})
    readonly property var lists: FilterControlRules.faceLists(
        _top.filterContext ? _top.filterContext.autoControls.params : undefined, _top.faceProblems, _top.params)
    readonly property string headerCount: _top.lists.selected.length + "/" + _top.lists.high.length
    // The stored option's row; none for an option outside the five.
    readonly property int shownRow: FilterControlRules.faceRows.findIndex(row => row.value === _top.faceOption)
    readonly property bool infoShown: FilterControlRules.faceSubjectNoticeShown(
        _top.lists, _top.filterContext && _top.filterContext.controlState
                    ? _top.filterContext.controlState.subjectSettings : ({}))

    // A choice picked in the grid: the option, then its faces when they
    // differ from the stored ones. Nothing while hidden or for the stored one.
    function choose(row: int) {
        const context = _top.filterContext
        if (!_top.visible || !context || !context.controlState || context.filterName === "")
            return
        const choice = FilterControlRules.faceChoice(row, _top.lists)
        if (!choice || choice.option === _top.faceOption)
            return
        context.controlState.setParam(context.filterName, "faceOption", choice.option)
        if (choice.faces !== null) {
            context.controlState.setParam(context.filterName, "selectedFaces", choice.faces)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }

    // The analysis of the current image found no face: the filter goes off.
    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onAutoProblemsUpdated(uid: string, report: var) {
            const context = _top.filterContext
            if (!_top.visible || !context || !context.controlState || context.filterName === "")
                return
            const input = _top.imageProcessor.inputImage
            if (FilterControlRules.noFaceReport(input ? input.uid : undefined, uid, report))
                context.controlState.setParam(context.filterName, "enabled", false)
        }
    }

    ColumnLayout {
        id: _column
        x: 16
        width: _top.width - 32
        spacing: 16

        RowLayout {
            Layout.fillWidth: true

            WLabel {
                type: WLabel.Type.Body
                text: "Selection"
                Layout.fillWidth: true
            }

            WLabel {
                objectName: "faceCountLabel"
                type: WLabel.Type.Body
                text: _top.headerCount
            }
        }

        WLabel {
            objectName: "faceHint"
            type: WLabel.Type.Body
            text: "You can toggle individual faces by clicking on them in the preview."
            font.italic: true
            wrapMode: Text.WordWrap
            color: BrisaStyle.color.lightGray
            Layout.fillWidth: true
        }

        WGridSelect {
            id: _choices
            objectName: "faceChoices"
            Layout.fillWidth: true
            column: 1
            row: 5
            style: WGridSelect.Style.Dark
            alignLeft: true
            valueRole: "count"
            model: FilterControlRules.faceRowsWithCounts(_top.lists).map(
                       row => Object.assign({ "showValue": row.count !== undefined }, row))
            onSelectedItemChanged: {
                if (selectedItem === _top.shownRow || selectedItem < 0)
                    return
                _top.choose(selectedItem)
                _choices.selectedItem = _top.shownRow
            }

            Binding on selectedItem {
                value: _top.shownRow
            }
        }

        Rectangle {
            objectName: "faceInfoBox"
            visible: _top.infoShown
            // base80 would be the dark panel's own colour: the box would
            // vanish in the dark theme. The lighter fixed grey shows on both
            // panels and keeps the light text readable.
            color: baseTheme.color.base90 // qmllint disable unqualified
            radius: baseTheme.smallRadius // qmllint disable unqualified
            Layout.fillWidth: true
            Layout.preferredHeight: _infoText.implicitHeight + 16

            WIconImage {
                x: 8
                y: 8
                source: baseTheme.icon.info // qmllint disable unqualified
                sourceSize.width: 14
                sourceSize.height: 14
                width: 14
                height: 14
            }

            TLabel {
                id: _infoText
                x: 30
                y: 8
                width: parent.width - 38
                wrapMode: Text.WordWrap
                textFormat: Text.RichText
                color: baseTheme.color.base20 // qmllint disable unqualified
                text: "Enable " + BrisaStyle.richTextColor("Subject detection", baseTheme.color.base10) // qmllint disable unqualified
                      + " to see " + BrisaStyle.richTextColor("In subject", baseTheme.color.base10) // qmllint disable unqualified
                      + " faces."
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: 6

            WLabel {
                type: WLabel.Type.Footnote
                text: "Hold"
                color: BrisaStyle.color.lightGray
            }

            HotkeyDisplay {
                hotkey: ["M"]
                backgroundColor: "transparent"
                borderColor: BrisaStyle.color.gray
                textColor: BrisaStyle.color.lightGray
                spacing: 2
                Layout.preferredHeight: 23
            }

            WLabel {
                type: WLabel.Type.Footnote
                text: "to hide selection"
                color: BrisaStyle.color.lightGray
            }
        }
    }
}
