import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Balance color control: the selection box, Temperature (its icon
// tinted from cool to warm) and Opacity, and the reset to the Vureruviz's
// values.
FilterControlFrame {
    id: _top

    required property var subjectControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string model: _top.currentControls.model ?? ""
    readonly property int temperatureSuggestion: FilterControlRules.wbSuggestion(_top.autoParams, "temperature")
    readonly property int opacitySuggestion: FilterControlRules.wbSuggestion(_top.autoParams, "strength")
    readonly property bool areAllSettingsAlreadyAutoPilot:
        Math.round(_blend.value) === FilterControlRules.clampVal(_top.opacitySuggestion)
        && Math.round(_temperature.value) === FilterControlRules.clampVal(_top.temperatureSuggestion)

    function resetAPValues() {
        _blend.value = FilterControlRules.clampVal(_top.opacitySuggestion)
        _temperature.value = FilterControlRules.clampVal(_top.temperatureSuggestion)
    }

    spacing: 8

    SubjectSelectionBox {
        objectName: "subjectSelection"
        frame: _top
        subjectControls: _top.subjectControls
        onEditSelection: _top.editSelection()
        onToggleHoverPreview: hovered => _top.toggleHoverPreview(hovered)
    }

    FilterSlider {
        id: _temperature
        objectName: "temperatureSlider"
        text: "Temperature"
        iconSource: BrisaStyle.icon.temperature
        tipText: "Controls warmth or coolness for the image."
        guardFrom: 0
        writable: _top.writable
        stored: _top.read("temperature", _top.model)
        shownValue: FilterControlRules.shownValue(_temperature.stored)
        autoValue: _top.autoEnabled ? _top.temperatureSuggestion : -Infinity
        defaultValue: _top.temperatureSuggestion
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#2E5894" }
            GradientStop { position: 0.25; color: "#627572" }
            GradientStop { position: 0.5; color: "#969251" }
            GradientStop { position: 0.75; color: "#C9AF2F" }
            GradientStop { position: 1.0; color: "#FDCC0D" }
        }
        onCommit: value => _top.writeParam("temperature", value / 100)
    }

    FilterSlider {
        id: _blend
        objectName: "blendSlider"
        text: "Opacity"
        iconSource: BrisaStyle.icon.halfDroplet
        tipText: "Controls strength of the color cast correction and temperature.<br> Decrease opacity to return to the original image color."
        guardFrom: 0
        writable: _top.writable
        stored: _top.read("strength", _top.model)
        shownValue: FilterControlRules.shownValue(_blend.stored)
        autoValue: _top.autoEnabled ? _top.opacitySuggestion : -Infinity
        defaultValue: _top.opacitySuggestion
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        onCommit: value => _top.writeParam("strength", value / 100)
    }

    APResetButton {
        objectName: "resetLink"
        visible: _top.autoEnabled
        areAllSettingsAlreadyAutoPilot: _top.areAllSettingsAlreadyAutoPilot
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        onClicked: _top.resetAPValues()
    }
}
