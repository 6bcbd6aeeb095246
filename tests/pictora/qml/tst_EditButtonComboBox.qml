import QtQuick
import QtTest
import BrisaUI
import pictora

Item {
    id: stage
    width: 400
    height: 100

    Component {
        id: comboComponent
        WComboBox {
            model: [{ text: "Subject", value: 0 }, { text: "Faces", value: 1 }]
            topRightRadius: 0
            bottomRightRadius: 0
        }
    }
    Component {
        id: editComponent
        EditButtonComboBox {
            width: 300
            comboBox: comboComponent
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "EditButtonComboBox"
        when: windowShown

        function test_layoutAndHover() {
            const box = createTemporaryObject(editComponent, stage)
            const spy = createTemporaryObject(spyComponent, stage, { target: box, signalName: "editButtonClicked" })
            verify(box.combo)
            compare(box.combo.currentText, "Subject")
            compare(box.implicitHeight, 33)
            const button = findChild(box, "editButton")
            tryCompare(button, "width", 32)
            compare(button.height, 31)
            compare(button.mapToItem(box, 0, 0).x, 300 - 1 - 32)
            compare(box.combo.width, 300 - 2 - 1 - 32)

            verify(!box.hovered)
            mouseMove(box.combo, 10, 10)
            verify(!box.hovered, "the combo box part does not set it")
            mouseMove(button, 16, 16)
            tryVerify(() => box.hovered)
            compare(button.color, BrisaStyle.color.darkestGray)
            mouseClick(button, 16, 16)
            compare(spy.count, 1)
            mouseMove(box.combo, 10, 10)
            tryVerify(() => !box.hovered)
            compare(button.color, BrisaStyle.color.darkGray)
        }

        function test_newComponent() {
            const box = createTemporaryObject(editComponent, stage)
            const first = box.combo
            box.comboBox = comboComponent
            verify(box.combo === first, "the same component builds nothing new")
        }
    }
}
