import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The row "Color" of every brush card: the mask overlay's colour and opacity
// settings, shared by all instances, and the opacity pulse that shows a
// stroke being processed. The pulse drives MaskOverlayPulse, never the
// stored opacity.
ColumnLayout {
    id: _top

    property color labelColor: BrisaStyle.color.lightGray
    property bool animating: false
    // The stored opacity when the pulse started.
    property real originalOpacity: 0.5
    readonly property alias picker: _picker

    spacing: 8

    onAnimatingChanged: {
        if (_top.animating) {
            _top.originalOpacity = mainSettings.maskOverlayOpacity // qmllint disable unqualified
            MaskOverlayPulse.pulseOpacity = 0.4
            MaskOverlayPulse.pulsing = true
            _pulse.restart()
        } else {
            _pulse.stop()
            MaskOverlayPulse.pulsing = false
            _picker.alpha = _top.originalOpacity
        }
    }
    Component.onDestruction: {
        if (_top.animating)
            MaskOverlayPulse.pulsing = false
    }

    SequentialAnimation {
        id: _pulse
        loops: Animation.Infinite
        NumberAnimation {
            target: MaskOverlayPulse
            property: "pulseOpacity"
            from: 0.4
            to: 0.7
            duration: 400
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: MaskOverlayPulse
            property: "pulseOpacity"
            from: 0.7
            to: 0.4
            duration: 400
            easing.type: Easing.InOutQuad
        }
    }

    // Setting to picker: a change made in any card shows in every card.
    Connections {
        target: mainSettings // qmllint disable unqualified
        ignoreUnknownSignals: true
        function onMaskOverlayColorChanged() {
            if (!Qt.colorEqual(_picker.value, mainSettings.maskOverlayColor)) // qmllint disable unqualified
                _picker.value = mainSettings.maskOverlayColor // qmllint disable unqualified
        }
        function onMaskOverlayOpacityChanged() {
            if (_picker.alpha !== mainSettings.maskOverlayOpacity) // qmllint disable unqualified
                _picker.alpha = mainSettings.maskOverlayOpacity // qmllint disable unqualified
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 0

        WLabel {
            objectName: "colorLabel"
            type: WLabel.Type.Body
            text: "Color"
            color: _top.labelColor
            Layout.preferredWidth: 80
        }

        Rectangle {
            color: BrisaStyle.color.black
            radius: 4
            Layout.fillWidth: true
            Layout.preferredHeight: _picker.implicitHeight

            TColorPicker {
                id: _picker
                objectName: "overlayColorPicker"
                width: parent.width
                defaultValue: mainSettings.maskOverlayColor // qmllint disable unqualified
                defaultAlpha: mainSettings.maskOverlayOpacity // qmllint disable unqualified
                enabled: _top.enabled && !_top.animating

                // Picker to setting; an equal value ends the exchange.
                onValueChanged: {
                    if (!Qt.colorEqual(mainSettings.maskOverlayColor, _picker.value)) // qmllint disable unqualified
                        mainSettings.maskOverlayColor = _picker.value // qmllint disable unqualified
                }
                onAlphaChanged: {
                    if (!_top.animating && mainSettings.maskOverlayOpacity !== _picker.alpha) // qmllint disable unqualified
                        mainSettings.maskOverlayOpacity = _picker.alpha // qmllint disable unqualified
                }
            }
        }
    }
}
