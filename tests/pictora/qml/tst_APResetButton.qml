import QtQuick
import QtTest
import BrisaUI
import pictora

Item {
    id: stage
    width: 300
    height: 100

    Component {
        id: resetComponent
        APResetButton {
            width: 200
            height: 20
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "APResetButton"
        when: windowShown

        function test_activeOnlyWhileModified() {
            const reset = createTemporaryObject(resetComponent, stage, { areAllSettingsAlreadyAutoPilot: true })
            const spy = createTemporaryObject(spyComponent, stage, { target: reset, signalName: "clicked" })
            const text = findChild(reset, "resetText")
            compare(text.text, "Reset")
            compare(reset.stateColor, Qt.color("#545454"))
            compare(text.color, Qt.color("#545454"))
            compare(findChild(reset, "resetIcon").color, Qt.color("#545454"))
            mouseClick(reset, 10, 10)
            compare(spy.count, 0)

            reset.areAllSettingsAlreadyAutoPilot = false
            compare(reset.stateColor, BrisaStyle.color.primeGreen)
            compare(text.color, BrisaStyle.color.primeGreen)
            mouseClick(reset, 150, 10)
            compare(spy.count, 1, "the whole element is the link")
        }
    }
}
