import QtQuick
import BrisaUI
import TControls
import pictora

// The preview's status pill: a word or two on what the preview shows or
// waits for, over a blurred copy of the view beneath it. It decides the
// preview's progress state.
Item {
    id: _top

    required property TControls controlState
    required property bool imageLoaded
    required property bool originalRequested
    required property bool noFiltersAreEnabled
    required property bool isLoadingImage
    required property bool isRunningAutopilot
    required property int faceCount
    required property string status
    required property int editMode
    required property int hoverMode
    required property bool previewUpdated
    required property var imageProcessor
    required property var imageView
    required property bool panningOffProccedArea

    property int progress: _top.imageProcessor ? StatusRules.percent(_top.imageProcessor.progress) : 0

    readonly property int progressState: _top.getProgressState(_top.imageLoaded)
    readonly property bool idle: _state.idle
    readonly property bool hovered: _private.hovered
    readonly property string caption: StatusRules.caption({
        "hoverMode": _top.hoverMode, "editMode": _top.editMode, "faceCount": _top.faceCount,
        "status": _top.status, "state": _top.progressState, "progress": _top.progress })

    function getProgressState(loaded: bool): int {
        const engine = _top.imageProcessor
        return StatusRules.progressState({
            "imageLoaded": loaded, "editMode": _top.editMode, "progress": _top.progress,
            "status": _top.status, "originalRequested": _top.originalRequested,
            "previewUpdated": _top.previewUpdated,
            "downloadingModels": !!engine && engine.downloadingModels === true,
            "isRunningAutopilot": _top.isRunningAutopilot, "isLoadingImage": _top.isLoadingImage,
            "noFiltersAreEnabled": _top.noFiltersAreEnabled,
            "processing": !!engine && engine.processing === true,
            "panningOffProccedArea": _top.panningOffProccedArea,
            "finishedFilter": engine ? engine.finishedFilter : "" })
    }

    function getProgressStateString(state: int): string {
        return StatusRules.stateCaption(state)
    }

    QtObject {
        id: _state

        readonly property bool viewingOriginalImage: StatusRules.viewingOriginal(_top.progressState)
        readonly property bool viewingCompletedPreview: _top.progressState === ProgressState.Completed
        readonly property bool manual: StatusRules.manual(_top.progressState)
        readonly property bool idle: StatusRules.idle(_top.progressState)
        readonly property bool spinning: StatusRules.spinnerRunning({
            "editMode": _top.editMode, "state": _top.progressState, "status": _top.status })
        readonly property string iconName: StatusRules.iconName({
            "hoverMode": _top.hoverMode, "editMode": _top.editMode, "state": _top.progressState })
        readonly property color expandedColor: _top.progressState === ProgressState.Completed
                                               ? BrisaStyle.color.primeBlue
                                               : BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysDark, 0.3)
    }

    QtObject {
        id: _private

        property bool hovered: false
    }

    state: "expanded"
    states: [
        State {
            name: "expanded"
            PropertyChanges { target: _top; width: content.width + 16 }
            PropertyChanges { target: captionLabel; opacity: 1 }
            PropertyChanges { target: background; color: _state.expandedColor }
        },
        State {
            name: "onlyIcon"
            PropertyChanges { target: _top; width: 28 }
            PropertyChanges { target: captionLabel; opacity: 0 }
            PropertyChanges { target: background; color: BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysDark, 0.3) }
        }
    ]
    transitions: Transition {
        NumberAnimation { target: _top; property: "width"; duration: 150; easing.type: Easing.Linear }
        ColorAnimation { target: background; property: "color"; duration: 150; easing.type: Easing.Linear }
    }

    onCaptionChanged: {
        _top.state = "expanded"
        delayedCollapseTimer.stop()
        if (_top.getProgressState(_top.imageLoaded) === ProgressState.Completed)
            delayedCollapseTimer.start()
    }

    Timer {
        id: delayedCollapseTimer
        interval: 1500
        onTriggered: _top.state = "onlyIcon"
    }

    Timer {
        id: delayedShowTimer
        interval: 250
        onTriggered: _private.hovered = true
    }

    // The part of the view the pill covers, blurred unless the result is
    // shown complete.
    TBlurredBackdrop {
        id: backdrop
        anchors.fill: parent
        sourceItem: _top.imageView
        sourceRect: _top.imageView ? Qt.rect(_top.x - _top.imageView.x, _top.y - _top.imageView.y, _top.width, _top.height)
                                   : Qt.rect(0, 0, 0, 0)
        maximumBlur: 10
        blur: _top.progressState !== ProgressState.Completed ? 1 : 0
    }

    Rectangle {
        id: background
        objectName: "background"
        anchors.fill: parent
        radius: baseTheme.smallRadius // qmllint disable unqualified
        clip: true

        Row {
            id: content
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            WBusySpinner {
                id: processingIndicator
                objectName: "processingIndicator"
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -1
                size: 12
                color: String(BrisaStyle.color.textAlwaysLight)
                running: _state.spinning
            }

            WIconImage {
                id: staticIcon
                objectName: "staticIcon"
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 12 : 0
                height: 12
                visible: !_state.spinning && !_state.viewingOriginalImage
                color: BrisaStyle.color.alwaysLight
                fillMode: Image.PreserveAspectFit
                source: _state.iconName === "check" ? BrisaStyle.icon.check
                                                    : baseTheme.icon[_state.iconName] // qmllint disable unqualified
            }

            TLabel {
                id: captionLabel
                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                text: _top.caption
                font.weight: 500
                font.pointSize: baseTheme.pointSize(12) // qmllint disable unqualified
                color: _top.progressState === ProgressState.RunningAutopilot || _top.hoverMode > 0
                       ? baseTheme.color.base10 // qmllint disable unqualified
                       : _state.idle ? BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysLight, 0.7)
                                     : baseTheme.color.base10 // qmllint disable unqualified
            }

            Item {
                width: 1
                height: 1
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: _top.editMode === RightPanel.EditMode.None
        hoverEnabled: true
        onEntered: {
            if (_state.viewingOriginalImage)
                return
            _top.state = "expanded"
            delayedCollapseTimer.stop()
            delayedShowTimer.restart()
        }
        onExited: {
            if (_state.viewingOriginalImage)
                return
            _top.state = "onlyIcon"
            delayedShowTimer.stop()
            _private.hovered = false
        }
    }
}
