import QtQuick
import pictora

// A 16 px processing indicator: four turning frames stepped every 300 ms,
// cross-fading, and a check frame once the preview's render has completed.
Item {
    id: _top

    required property int filterHeight
    required property bool enabled
    required property var imageProcessor
    required property var statusBar

    readonly property int progressVal: SpareElements.progressPercent(_top.imageProcessor ? _top.imageProcessor.progress : 0)
    readonly property int progressState: _top.statusBar ? _top.statusBar.progressState : ProgressState.Idle
    readonly property int fadeDuration: 300
    property int spinnerState: 1

    anchors.left: parent ? parent.left : undefined
    width: 14
    height: _top.filterHeight
    visible: _top.enabled

    onProgressStateChanged: {
        const next = SpareElements.frameOnStateChange(_top.progressVal, _top.progressState === ProgressState.Completed)
        _top.spinnerState = next.frame
        if (next.running)
            _timer.start()
        else
            _timer.stop()
    }

    Timer {
        id: _timer
        objectName: "frameTimer"
        interval: 300
        repeat: true
        running: true
        onTriggered: _top.spinnerState = SpareElements.nextFrame(_top.spinnerState)
    }

    component Frame: Image {
        id: _frame
        required property int frame
        required property int shownFrame
        required property int fadeDuration
        y: 16
        width: 16
        height: 16
        sourceSize.width: 16
        sourceSize.height: 16
        opacity: _frame.shownFrame === _frame.frame ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: _frame.fadeDuration
                easing.type: Easing.OutQuad
            }
        }
    }

    Frame {
        objectName: "frame1"
        frame: 1
        shownFrame: _top.spinnerState
        fadeDuration: _top.fadeDuration
        source: baseTheme.icon.spinner1 // qmllint disable unqualified
    }
    Frame {
        objectName: "frame2"
        frame: 2
        shownFrame: _top.spinnerState
        fadeDuration: _top.fadeDuration
        source: baseTheme.icon.spinner2 // qmllint disable unqualified
    }
    Frame {
        objectName: "frame3"
        frame: 3
        shownFrame: _top.spinnerState
        fadeDuration: _top.fadeDuration
        source: baseTheme.icon.spinner3 // qmllint disable unqualified
    }
    Frame {
        objectName: "frame4"
        frame: 4
        shownFrame: _top.spinnerState
        fadeDuration: _top.fadeDuration
        source: baseTheme.icon.spinner4 // qmllint disable unqualified
    }
    Frame {
        objectName: "frame5"
        frame: 5
        shownFrame: _top.spinnerState
        fadeDuration: _top.fadeDuration
        source: baseTheme.icon.spinnerFinal // qmllint disable unqualified
    }
}
