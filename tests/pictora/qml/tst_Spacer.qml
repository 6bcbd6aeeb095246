import QtQuick
import QtQuick.Layouts
import QtTest
import BrisaUI
import pictora

Item {
    id: stage
    width: 300
    height: 200

    TestCase {
        id: testCase
        name: "Spacer"
        when: windowShown

        Component {
            id: columnComponent
            ColumnLayout {
                property alias line: _line
                width: 240
                spacing: 0
                Item { Layout.preferredHeight: 10 }
                Spacer { id: _line }
                Item { Layout.preferredHeight: 10 }
            }
        }

        Component {
            id: plainComponent
            Item {
                property alias line: _line
                width: 180
                Spacer { id: _line }
            }
        }

        function cleanup() {
            BrisaStyle.darkMode = true
        }

        function test_sizes() {
            const column = createTemporaryObject(columnComponent, stage)
            compare(column.line.width, 240)
            compare(column.line.height, 1)
            compare(column.line.y, 10)
            const plain = createTemporaryObject(plainComponent, stage)
            compare(plain.line.width, 180)
            compare(plain.line.height, 1)
        }

        function test_followsTheme() {
            const plain = createTemporaryObject(plainComponent, stage)
            BrisaStyle.darkMode = true
            verify(Qt.colorEqual(plain.line.color, "#000000"))
            BrisaStyle.darkMode = false
            verify(Qt.colorEqual(plain.line.color, "#FFFFFF"))
        }
    }
}
