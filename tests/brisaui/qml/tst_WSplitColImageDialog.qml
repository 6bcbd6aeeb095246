import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 1000
    height: 800

    Component {
        id: dialogComponent
        WSplitColImageDialog {
            anchors.fill: parent
            imageSource: Qt.resolvedUrl("data/frames-4.gif")
            bodyComponent: Rectangle { width: 10; height: 100; color: "#445566" }
        }
    }

    Component {
        id: pressCatcher
        MouseArea {
            property int presses: 0
            anchors.fill: parent
            onPressed: presses++
        }
    }

    TestCase {
        id: testCase
        name: "WSplitColImageDialog"
        when: windowShown

        SignalSpy { id: acceptSpy; signalName: "accept" }
        SignalSpy { id: dismissSpy; signalName: "dismiss" }

        // Positioners and layouts place their items at the next polish.
        function polishing(item) {
            if (isPolishScheduled(item))
                return true
            for (let i = 0; i < item.children.length; ++i) {
                if (polishing(item.children[i]))
                    return true
            }
            return false
        }

        function settle(item) {
            tryVerify(() => !polishing(item), 2000)
        }

        function makeDialog(props) {
            const dialog = createTemporaryObject(dialogComponent, stage, props)
            verify(dialog)
            acceptSpy.clear()
            dismissSpy.clear()
            acceptSpy.target = dialog
            dismissSpy.target = dialog
            settle(dialog)
            return dialog
        }

        function buttonsOf(dialog) {
            const row = findChild(dialog, "buttonRow").children[0]
            const found = []
            for (let i = 0; i < row.children.length; ++i) {
                const cell = row.children[i]
                if (cell.children.length > 0 && cell.children[0] instanceof WButton)
                    found.push(cell.children[0])
            }
            return found
        }

        function test_defaultsGeometry() {
            const dialog = makeDialog({})
            compare(dialog.overlayTopMargin, 80)
            const card = dialog.card
            compare(card.width, 600)
            compare(findChild(dialog, "pictureArea").height, 331)
            const body = findChild(dialog, "bodyArea")
            compare(body.height, 100 + 32 + 36 + 2 * 48)
            compare(card.height, 331 + 264)
            compare(card.x, (1000 - 600) / 2)
            fuzzyCompare(card.y, (800 - 595) / 2, 0.5)
            compare(dialog.bodyItem.width, 600 - 2 * 48)
            const dim = findChild(dialog, "dimLayer")
            compare(dim.y, 80)
            compare(dim.height, 800 - 80)
            compare(dim.color, Qt.rgba(0, 0, 0, 0xA0 / 255))
        }

        function test_overlayMarginDoesNotMoveTheCard_data() {
            return [ { tag: "0", margin: 0 }, { tag: "48", margin: 48 }, { tag: "200", margin: 200 } ]
        }

        function test_overlayMarginDoesNotMoveTheCard(data) {
            const dialog = makeDialog({ overlayTopMargin: data.margin })
            const dim = findChild(dialog, "dimLayer")
            compare(dim.y, data.margin)
            compare(dim.height, 800 - data.margin)
            fuzzyCompare(dialog.card.y, (800 - 595) / 2, 0.5)
        }

        function test_defaultButtonAccepts() {
            const dialog = makeDialog({})
            const buttons = buttonsOf(dialog)
            compare(buttons.length, 1)
            compare(buttons[0].text, "Done")
            compare(buttons[0].type, WButton.Type.Secondary)
            compare(buttons[0].size, WButton.Size.Compact)
            compare(buttons[0].height, 36)
            compare(buttons[0].x, 0)
            compare(buttons[0].width, buttons[0].implicitWidth)
            compare(buttons[0].leftPadding, 24)
            compare(buttons[0].rightPadding, 24)
            mouseClick(buttons[0])
            compare(acceptSpy.count, 1)
            compare(dismissSpy.count, 0)
        }

        function test_descriptors_data() {
            return [
                { tag: "no type", descriptor: { text: "Go" }, type: WButton.Type.Secondary, enabled: true, emits: 1 },
                { tag: "primary", descriptor: { text: "Go", type: WButton.Type.Primary }, type: WButton.Type.Primary, enabled: true, emits: 1 },
                { tag: "disabled", descriptor: { text: "Go", enabled: false }, type: WButton.Type.Secondary, enabled: false, emits: 0 },
                { tag: "extra fields", descriptor: { text: "Go", size: WButton.Size.Default }, type: WButton.Type.Secondary, enabled: true, emits: 1 },
            ]
        }

        function test_descriptors(data) {
            const dialog = makeDialog({})
            const first = Object.assign({ onClicked: dialog.accept }, data.descriptor)
            dialog.buttons = [first, { text: "Second" }]
            settle(dialog)
            const buttons = buttonsOf(dialog)
            compare(buttons.length, 2)
            compare(buttons[0].type, data.type)
            compare(buttons[0].enabled, data.enabled)
            compare(buttons[0].size, WButton.Size.Compact)
            compare(buttons[0].height, 36)
            // Equal cells, buttons at their natural width at each cell's left.
            const cell = (504 - 8) / 2
            compare(buttons[1].parent.x, cell + 8)
            compare(buttons[1].x, 0)
            compare(buttons[1].width, buttons[1].implicitWidth)
            mouseClick(buttons[0])
            compare(acceptSpy.count, data.emits)
            mouseClick(buttons[1])
            compare(acceptSpy.count, data.emits)
            compare(dismissSpy.count, 0)
        }

        function test_emptyButtonList() {
            const dialog = makeDialog({ buttons: [] })
            compare(buttonsOf(dialog).length, 0)
            compare(findChild(dialog, "buttonRow").height, 36)
            compare(findChild(dialog, "bodyArea").height, 264)
        }

        function test_closeMark() {
            const dialog = makeDialog({})
            const mark = findChild(dialog, "closeMark")
            compare(mark.width, 36)
            compare(mark.height, 36)
            compare(mark.x, 600 - 36)
            compare(mark.y, 0)
            mouseClick(mark)
            compare(dismissSpy.count, 1)
            compare(acceptSpy.count, 0)
        }

        function test_pressesElsewhereDoNothing() {
            const behind = createTemporaryObject(pressCatcher, stage)
            const dialog = makeDialog({})
            const points = [[10, 10], [10, 400], [500, 120], [dialog.card.x + 300, dialog.card.y + 100],
                            [dialog.card.x + 300, dialog.card.y + 331 + 20]]
            for (const p of points)
                mouseClick(dialog, p[0], p[1])
            compare(behind.presses, 0)
            compare(acceptSpy.count, 0)
            compare(dismissSpy.count, 0)
            verify(dialog.visible)
        }

        function test_radius_data() {
            return [ { tag: "default", radius: 8 }, { tag: "square", radius: 0 } ]
        }

        function test_radius(data) {
            const dialog = makeDialog({ radius: data.radius })
            compare(findChild(dialog, "pictureArea").radius, data.radius)
            compare(findChild(dialog, "bodyArea").radius, 4)
        }

        function test_noEscapeHandling() {
            const dialog = makeDialog({})
            dialog.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(dismissSpy.count, 0)
            compare(acceptSpy.count, 0)
        }
    }
}
