import QtQuick
import QtQuick.Layouts
import BrisaUI

// Queue button for a header: icon, text, a badge with the number of queued
// items and a progress bar along the top. At 100 % the badge gives way to a
// check mark, the button turns blue, and after a pause the check fades out
// and queueCompleted() is emitted.
Rectangle {
    id: _top

    required property int progress
    required property int count
    property string text: ""
    property url iconSource: ""

    signal clicked()
    signal queueCompleted()

    // Flash the button blue once, for instance when an item is added.
    function changeColor() {
        _private.flash = true
        // Already blue: no colour animation will end to start the hold, so
        // start it here, or the flash would never end.
        if (!_backgroundAnimation.running)
            _flashTimer.restart()
    }

    QtObject {
        id: _state

        readonly property bool counting: _top.count > 0 && _top.progress < 100
        readonly property bool done: _top.progress === 100
        readonly property bool badgeAreaShown: _badge.opacity > 0 || _check.opacity > 0
        readonly property bool blue: (done && badgeAreaShown) || _private.flash

        onCountingChanged: {
            if (counting)
                _badge.opacity = 1
        }

        onDoneChanged: {
            _checkIn.stop()
            _checkOut.stop()
            _badgeOut.stop()
            if (done) {
                _check.opacity = 0
                _checkIn.start()
                _badgeOut.start()
            }
        }
    }

    QtObject {
        id: _private

        property bool flash: false
        property bool animateWidth: false
    }

    height: 48
    implicitHeight: 48
    width: _row.implicitWidth + 32
    implicitWidth: width
    color: _state.blue ? BrisaStyle.color.primeBlue : "transparent"

    Behavior on color {
        ColorAnimation {
            id: _backgroundAnimation
            duration: 200
            onRunningChanged: {
                if (!running && _private.flash)
                    _flashTimer.restart()
            }
        }
    }

    Behavior on width {
        enabled: _private.animateWidth
        NumberAnimation {
            id: _widthAnimation
            duration: 200
        }
    }

    Component.onCompleted: {
        if (_state.counting)
            _badge.opacity = 1
    }

    RowLayout {
        id: _row
        anchors.centerIn: parent
        spacing: 8

        readonly property color foreground: _state.blue ? BrisaStyle.color.alwaysLight : BrisaStyle.color.almostWhite

        WIconImage {
            visible: String(_top.iconSource) !== ""
            source: _top.iconSource
            sourceSize.width: 32
            sourceSize.height: 32
            color: _row.foreground
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter

            Behavior on color {
                ColorAnimation { duration: 200 }
            }
        }

        WLabel {
            visible: _top.text !== ""
            text: _top.text
            type: WLabel.Type.Title
            wrapMode: Text.NoWrap
            color: _row.foreground
            Layout.alignment: Qt.AlignVCenter

            Behavior on color {
                ColorAnimation { duration: 200 }
            }
        }

        Item {
            visible: _state.badgeAreaShown
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter

            Rectangle {
                id: _badge
                anchors.fill: parent
                radius: 8
                opacity: 0
                color: _state.blue ? BrisaStyle.color.alwaysLight : BrisaStyle.color.primeBlue

                WLabel {
                    anchors.centerIn: parent
                    text: _top.count
                    type: WLabel.Type.Title
                    wrapMode: Text.NoWrap
                    color: _state.blue ? BrisaStyle.color.alwaysDark : BrisaStyle.color.black
                }
            }

            WIconImage {
                id: _check
                anchors.fill: parent
                opacity: 0
                source: BrisaStyle.icon.checkSolid
                sourceSize.width: 32
                sourceSize.height: 32
                color: _state.done ? BrisaStyle.color.alwaysLight : BrisaStyle.color.almostWhite
            }
        }
    }

    NumberAnimation {
        id: _checkIn
        target: _check
        property: "opacity"
        from: 0
        to: 1
        duration: 300
        onRunningChanged: {
            if (!running)
                _holdTimer.restart()
        }
    }

    NumberAnimation {
        id: _badgeOut
        target: _badge
        property: "opacity"
        from: 1
        to: 0
        duration: 300
    }

    NumberAnimation {
        id: _checkOut
        target: _check
        property: "opacity"
        from: 1
        to: 0
        duration: 300
        onRunningChanged: {
            if (!running)
                _top.queueCompleted()
        }
    }

    Timer {
        id: _holdTimer
        interval: 1500
        onTriggered: {
            _checkOut.start()
            _private.animateWidth = true
        }
    }

    Timer {
        id: _flashTimer
        interval: 1500
        onTriggered: _private.flash = false
    }

    // Exists only while the badge area shows and the button is not resizing,
    // so every appearance starts from an empty bar.
    Loader {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 3
        active: _state.badgeAreaShown && !_widthAnimation.running
        sourceComponent: Item {
            id: _bar

            readonly property real target: Math.max(0, Math.min(1, _top.progress / 100)) * width // qmllint disable unqualified

            function follow() {
                if (target > _fill.width) {
                    _grow.to = target
                    _grow.restart()
                } else {
                    _grow.stop()
                    _fill.width = target
                }
            }

            onTargetChanged: follow()
            Component.onCompleted: follow()

            Rectangle {
                anchors.fill: parent
                color: BrisaStyle.color.primeBlueShade6
                opacity: 0.1
            }

            Rectangle {
                id: _fill
                width: 0
                height: parent.height
                color: BrisaStyle.color.primeBlueShade6
            }

            NumberAnimation {
                id: _grow
                target: _fill
                property: "width"
                duration: 150
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: _top.clicked()
    }
}
