import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Vozid udizi control in its stack entry: the selection, and for version
// 2 the post-process Strength ("detail") and Opacity ("strength"), written
// at every step while visible; the button reopens the Vozid udizi card to
// change the focus boost or the version and render again. Here a filter
// without a model counts as version 1.
FilterControlFrame {
    id: _top

    required property var subjectControls
    // The right panel's current image, for the focus boost's size rule.
    property var currentImage: null

    signal editSelection()
    signal toggleHoverPreview(bool hovered)
    // The user asks for the Vozid udizi card.
    signal openCard()

    readonly property bool isSuperFocusV2: FocusRules.controlIsV2(_top.currentControls.model)
    readonly property real detail: FocusRules.finite(_top.params.detail) ? _top.params.detail : 0.5
    readonly property real opacityParam: FocusRules.finite(_top.params.strength) ? _top.params.strength : 1
    readonly property size imageSize: imageDataUtils.imageSize(_top.currentImage) // qmllint disable unqualified

    SubjectSelectionBox {
        objectName: "subjectSelection"
        frame: _top
        subjectControls: _top.subjectControls
        onEditSelection: _top.editSelection()
        onToggleHoverPreview: hovered => _top.toggleHoverPreview(hovered)
    }

    ColumnLayout {
        spacing: 16
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        FilterSlider {
            id: _strength
            objectName: "strengthSlider"
            visible: _top.isSuperFocusV2
            text: "Strength"
            iconSource: BrisaStyle.icon.dial
            from: 0
            to: 100
            guarded: false
            writable: _top.writable
            shownValue: _top.detail * 100
            defaultValue: 50
            onCommit: value => _top.writeParam("detail", FocusRules.sliderParam(value))
        }

        FilterSlider {
            id: _opacity
            objectName: "opSlider"
            visible: _top.isSuperFocusV2
            text: "Opacity"
            iconSource: BrisaStyle.icon.saturation
            from: 1
            to: 100
            guarded: false
            writable: _top.writable
            shownValue: _top.opacityParam * 100
            defaultValue: 100
            onCommit: value => _top.writeParam("strength", FocusRules.sliderParam(value))
        }

        WButton {
            objectName: "reopenButton"
            Layout.fillWidth: true
            visible: FocusRules.controlButtonShown(_top.isSuperFocusV2, _top.imageSize)
            type: WButton.Type.Secondary
            size: WButton.Size.Compact
            iconSource: BrisaStyle.icon.refresh
            iconSize: 16
            text: FocusRules.controlButtonText(_top.isSuperFocusV2)
            onClicked: _top.openCard()
        }
    }
}
