import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A parameter's slider: it shows `shownValue` and follows it whenever the
// stored value changes, without writing it back. `commit` is emitted for a
// value to write: while `writable`, on a change that differs from the stored
// value (clamped to the guard range) by more than half a step, or on every
// change when unguarded.
WLabeledPrettySlider {
    id: _top

    required property bool writable
    required property real shownValue
    property real stored: 0
    property real guardFrom: 0.01
    property real guardTo: 1
    property bool guarded: true
    property string tipText: ""

    signal commit(real sliderValue)

    from: 1
    to: 100
    Layout.fillWidth: true
    Layout.preferredHeight: 32
    labelTip: _top.tipText

    Binding {
        target: _top
        property: "value"
        value: _top.shownValue
    }

    // A value that follows the stored one is checked on the next turn of the
    // event loop, once the change that moved it is over, so that a write it
    // needs (a stored value the slider cannot show) never lands inside that
    // change.
    onValueChanged: {
        if (!_top.writable)
            return
        if (Math.abs(_top.value - Math.min(_top.to, Math.max(_top.from, _top.shownValue))) < 1e-9) {
            if (_later.commit !== null) {
                // Called through a name: qmllint cannot tell that Qt.callLater is a method.
                const later = Qt.callLater
                later(_later.commit)
            }
        } else
            _top.commitIfDiffers()
    }

    function commitIfDiffers() {
        if (!_top.writable)
            return
        if (!_top.guarded || FilterControlRules.shouldWrite(_top.stored, _top.guardFrom, _top.guardTo, _top.value))
            _top.commit(_top.value)
    }

    // The field shows the default until the value first changes after
    // creation; a followed value set before then is shown once created.
    Component.onCompleted: {
        const state = _later
        const slider = _top
        state.commit = () => {
            if ((slider.Window?.window ?? null) !== null)
                slider.commitIfDiffers()
        }
        state.showText = () => {
            if ((slider.Window?.window ?? null) !== null)
                slider.showValueText()
        }
        // Called through a name: qmllint cannot tell that Qt.callLater is a method.
        const later = Qt.callLater
        later(state.showText)
    }

    // The calls put off to the next turn, made once so that several in one
    // turn run once. A slider whose loader let it go before that turn has
    // lost its document's context, and with it its functions and its
    // attached Window: it gets none of them.
    QtObject {
        id: _later
        property var commit: null
        property var showText: null
    }

    function showValueText() {
        if (!_top.isEditing)
            _top.showText(Number(_top.value).toFixed(_top.decimals))
    }
}
