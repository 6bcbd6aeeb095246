import QtQuick
import pictora

// A transparent card hosting one loaded component. Shown, it slides down
// into place and then fades in; hidden, it is gone at once. Its height is
// its content's, with 16 px margins.
TRoundedRectangle {
    id: _top

    property Component content: null

    visible: false
    width: parent ? parent.width : 0
    height: SpareElements.focusedCardHeight(_loader.implicitHeight, _loader.item !== null)
    color: "transparent"
    radius: 4
    topLeftRounded: false

    anchors.top: parent ? parent.top : undefined

    state: "hidden"
    states: [
        State {
            name: "hidden"
            when: !_top.visible
            PropertyChanges {
                _top.anchors.topMargin: -_top.width / 2
                _top.opacity: 0
            }
        },
        State {
            name: "shown"
            when: _top.visible
            PropertyChanges {
                _top.anchors.topMargin: 0
                _top.opacity: 1
            }
        }
    ]
    transitions: Transition {
        objectName: "showTransition"
        SequentialAnimation {
            NumberAnimation {
                property: "anchors.topMargin"
                duration: 200
            }
            NumberAnimation {
                property: "opacity"
                duration: 200
            }
        }
    }

    MouseArea {
        objectName: "focusArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    Loader {
        id: _loader
        objectName: "contentLoader"
        anchors.fill: parent
        anchors.margins: 16
        sourceComponent: _top.content
        visible: _top.content !== null
        opacity: 0
        onVisibleChanged: if (visible) _fadeIn.restart()

        NumberAnimation {
            id: _fadeIn
            target: _loader
            property: "opacity"
            to: 1
            duration: 400
            easing.type: Easing.OutQuad
        }

        Component.onCompleted: if (visible) _fadeIn.restart()
    }
}
