pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// The Vureruviz header card: the per-image switch, the typed heading over the
// next-enhancement suggestions and the button that opens the picker; three
// square buttons while the panel is collapsed.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property bool isPanelCollapsed
    required property int editMode
    // Whether the switch and the add button take input; the suggestion rows
    // and the collapsed buttons stay usable whatever it says.
    property bool controlsEnabled: true

    readonly property bool autopilotThinking: _typing.running
    // The line under the header pulses while Vureruviz thinks and the line
    // shows: a running animation has the window drawn at the screen's rate,
    // shown or not (a batch export hides the panel and thinks on every image).
    readonly property bool pulsing: _pulse.running
    readonly property alias suggestionCard: suggestionCard
    readonly property alias apStatus: _private.apStatus
    readonly property alias suggestionDisplayText: _private.suggestionDisplayText

    signal addEnhancementClicked()

    implicitHeight: _top.isPanelCollapsed ? 144 : 48 + _body.height

    QtObject {
        id: _private

        property bool apStatus: !!_top.controlState && _top.controlState.isAutopilotEnabled(_top.controlState.currentImage)
        readonly property string suggestionFullText: "Here are some suggestions of what to do next..."
        readonly property var suggestionWords: suggestionFullText.split(" ")
        property string suggestionDisplayText: ""
        property int currentWordIndex: 0
        property bool suggestionsStarted: false
        readonly property bool noSuggestions: suggestionCard.suggestions.length === 0

        function tick() {
            if (!suggestionsStarted) {
                if (!_state.runningAutopilot) { // qmllint disable unqualified
                    suggestionCard.startGenerateSuggestion()
                    suggestionsStarted = true
                }
                suggestionDisplayText = ""
                currentWordIndex = 0
            }
            if (currentWordIndex < suggestionWords.length) {
                const word = suggestionWords[currentWordIndex]
                suggestionDisplayText = suggestionDisplayText === "" ? word : suggestionDisplayText + " " + word
                currentWordIndex += 1
            } else {
                currentWordIndex = 0
                _typing.stop()
                suggestionsStarted = false
            }
        }

        function toggled(checked: bool) {
            const image = _top.controlState.currentImage
            _top.controlState.setAutopilotEnabled(image, checked)
            if (checked) {
                suggestionsStarted = false
                if (!_top.controlState.isAutopilotApplied(image)) {
                    if (!_state.loadNewFiltersIntoEdits(true)) // qmllint disable unqualified
                        globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
                _top.controlState.setAutopilotApplied(image, true)
                _typing.restart()
            } else {
                suggestionDisplayText = ""
                currentWordIndex = 0
                suggestionsStarted = false
            }
        }
    }

    Connections {
        target: _top.controlState

        function onCurrentIndexChanged() {
            _private.currentWordIndex = 0
            _private.suggestionDisplayText = ""
            _private.suggestionsStarted = false
            const state = _top.controlState
            _private.apStatus = state.isAutopilotEnabled(state.currentImage)
            if (_private.apStatus) {
                if (!state.isAutopilotApplied(state.currentImage) && state.filterOrder.length === 0)
                    rightPanel.clearAndAddAutopilotFilters() // qmllint disable unqualified
                state.setAutopilotApplied(rightPanel.currentSource, true) // qmllint disable unqualified
            }
            _typing.restart()
        }

        function onAutopilotEnabledChanged(imagePath: string) {
            if (imagePath === _top.controlState.currentImage)
                _private.apStatus = _top.controlState.isAutopilotEnabled(imagePath)
        }
    }

    Timer {
        id: _typing
        objectName: "typingTimer"
        interval: 200
        repeat: true
        onTriggered: _private.tick()
    }

    // ---- Header -------------------------------------------------------------

    Rectangle {
        id: _header
        objectName: "header"
        width: parent.width
        height: 48
        color: BrisaStyle.color.black
        visible: !_top.isPanelCollapsed

        WHoverTip {
            alignment: WTooltipPlane.Alignment.Left
            hugContents: _private.apStatus
            text: _private.apStatus ? "Turn off to hide suggestions"
                                    : "Not sure where to start? Vureruviz will add enhancements and make suggestions based on an analysis of your image."
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8

            WIconImage {
                source: BrisaStyle.icon.autoSolid
                color: BrisaStyle.color.primeGreen
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
            }

            WLabel {
                type: WLabel.Type.Title
                color: BrisaStyle.color.primeGreen
                text: "Vureruviz"
            }

            Item { Layout.fillWidth: true }

            WSwitch {
                id: _switch
                objectName: "autopilotSwitch"
                checkedColor: BrisaStyle.color.primeGreen
                checked: _private.apStatus
                enabled: _top.controlsEnabled
                onToggled: _private.toggled(checked)
            }
        }
    }

    // ---- Body ---------------------------------------------------------------

    Rectangle {
        id: _body
        objectName: "body"
        anchors.top: _header.bottom
        width: parent.width
        height: _column.implicitHeight + 48
        color: BrisaStyle.color.black
        visible: !_top.isPanelCollapsed

        ColumnLayout {
            id: _column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 32
            anchors.rightMargin: 32
            anchors.topMargin: 16

            WLabel {
                objectName: "heading"
                Layout.fillWidth: true
                visible: _private.apStatus && !_private.noSuggestions
                type: WLabel.Type.Title
                color: BrisaStyle.color.white
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: _private.suggestionDisplayText
            }

            WLabel {
                objectName: "emptyText"
                Layout.fillWidth: true
                visible: _private.noSuggestions && !_top.autopilotThinking && _private.apStatus
                type: WLabel.Type.Title
                color: BrisaStyle.color.white
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "No more suggestions for this image"
            }

            SimpleSuggestionCard {
                id: suggestionCard
                objectName: "suggestionCard"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: _private.apStatus && !_top.autopilotThinking
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                isPanelCollapsed: _top.isPanelCollapsed
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                color: "transparent"
                radius: 4
                border.width: 1
                border.color: BrisaStyle.color.darkGray

                WButton {
                    objectName: "addButton"
                    anchors.centerIn: parent
                    width: parent.width - 2
                    height: 34
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.plus
                    text: _private.apStatus ? "Choose something else" : "Select a filter"
                    enabled: _top.controlsEnabled
                    onClicked: _top.addEnhancementClicked()
                }
            }
        }

        Image {
            id: _gradient
            objectName: "gradientLine"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            source: "qrc:/images/autopilot-gradient.png"
            fillMode: Image.Stretch

            SequentialAnimation on opacity {
                id: _pulse
                running: _top.autopilotThinking && _gradient.visible
                loops: Animation.Infinite
                NumberAnimation { from: 0.3; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0.3; duration: 600; easing.type: Easing.InOutQuad }
                onRunningChanged: {
                    if (!running)
                        _gradient.opacity = 1
                }
            }
        }
    }

    // ---- Collapsed form -----------------------------------------------------

    Column {
        objectName: "collapsedButtons"
        visible: _top.isPanelCollapsed

        component SquareButton: Rectangle {
            id: _square
            property string iconSource: ""
            property color iconColor: BrisaStyle.color.lightestGray
            property string tip: ""
            property string countText: ""
            signal clicked()
            width: 48
            height: 48
            color: _squareArea.containsMouse ? BrisaStyle.color.almostBlack : BrisaStyle.color.darkestGray

            Row {
                anchors.centerIn: parent
                spacing: 4
                WIconImage {
                    width: 16
                    height: 16
                    source: _square.iconSource
                    color: _square.iconColor
                }
                WLabel {
                    visible: _square.countText !== ""
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.primeGreen
                    text: _square.countText
                }
            }

            MouseArea {
                id: _squareArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: _square.clicked()
            }

            WHoverTip {
                alignment: WTooltipPlane.Alignment.Left
                hugContents: true
                text: _square.tip
            }
        }

        SquareButton {
            objectName: "collapsedAutopilot"
            readonly property int suggestionCount: suggestionCard.suggestions.length
            iconSource: BrisaStyle.darkMode ? BrisaStyle.icon.autoSolid : BrisaStyle.icon.autoBorder
            iconColor: suggestionCount === 0 ? BrisaStyle.color.lightestGray
                                             : (BrisaStyle.darkMode ? BrisaStyle.color.primeGreen : "transparent")
            countText: suggestionCount > 0 ? String(suggestionCount) : ""
            tip: suggestionCount + " new suggestions"
            onClicked: {
                mainSettings.rightPanelCollapsed = false // qmllint disable unqualified
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
        }

        SquareButton {
            objectName: "collapsedCrop"
            iconSource: BrisaStyle.icon.crop
            tip: "Crop"
            onClicked: {
                rightPanel.toggleMode(RightPanel.EditMode.Crop) // qmllint disable unqualified
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
        }

        SquareButton {
            objectName: "collapsedAdd"
            iconSource: BrisaStyle.icon.plus
            tip: "Add Enhancement"
            onClicked: _top.addEnhancementClicked()
        }
    }
}
