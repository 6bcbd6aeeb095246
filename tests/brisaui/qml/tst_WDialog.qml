import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI
import "qrc:/BrisaUI/BrisaUI/elements/DialogRules.js" as DialogRules

Item {
    id: stage
    width: 800
    height: 600

    Component {
        id: dialogComponent
        WDialog {
            title: "Delete preset"
            messageText: "One line."
        }
    }

    // An instance with its own dismiss(), as some windows declare it.
    Component {
        id: ownDismissComponent
        WDialog {
            property int ownDismissCalls: 0
            function dismiss(): void {
                ++ownDismissCalls
                close()
            }
            title: "Own dismiss"
        }
    }

    Component {
        id: tallComponent
        WDialog {
            title: "Tall"
            contentItem: Item { implicitHeight: 2000 }
        }
    }

    Component {
        id: headerComponent
        WModalHeader { headerText: "Title" }
    }

    SignalSpy { id: dismissedSpy; signalName: "dismissed" }
    SignalSpy { id: closedSpy; signalName: "closed" }
    SignalSpy { id: acceptedSpy; signalName: "accepted" }

    TestCase {
        id: testCase
        name: "WDialog"
        when: windowShown

        function init() {
            for (const spy of [dismissedSpy, closedSpy, acceptedSpy]) {
                spy.target = null
                spy.clear()
            }
        }

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function makeDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, stage, properties || {})
            verify(dialog)
            dismissedSpy.target = dialog
            closedSpy.target = dialog
            acceptedSpy.target = dialog
            return dialog
        }

        function footerButtons(dialog) {
            const row = part(dialog.footer, "dialogButtonRow")
            let found = []
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i] instanceof WButton)
                    found.push(row.children[i])
            }
            return found
        }

        function dimLayer() {
            return findChild(stage.Overlay.overlay, "dialogDimLayer")
        }

        function clickCentre(item) {
            const p = item.mapToItem(stage, item.width / 2, item.height / 2)
            mouseClick(stage, p.x, p.y)
        }

        function test_defaults() {
            const dialog = makeDialog()
            compare(dialog.visible, false)
            compare(dialog.showCloseButton, true)
            compare(dialog.overlayTopMargin, 80)
            compare(dialog.modal, true)
            compare(dialog.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
            compare(dialog.padding, 16)
            compare(dialog.messageLabel.type, WLabel.Type.CTA)
            dialog.open()
            compare(dialog.visible, true)
            compare(dialog.width, 330)
            // 41 + 17 + 68 + 32, raised to the minimum.
            compare(dialog.implicitHeight, 158)
            compare(dialog.height, 200)
            compare(dialog.header.height, 41)
            compare(dialog.header.headerText, "Delete preset")
            compare(dialog.footer.height, 68)
            compare(dialog.messageLabel.width, 330 - 32)
            compare(dialog.messageLabel.height, 200 - 41 - 68 - 32)

            const buttons = footerButtons(dialog)
            compare(buttons.length, 1)
            compare(buttons[0].text, "Done")
            compare(buttons[0].type, WButton.Type.Secondary)
            compare(buttons[0].size, WButton.Size.Compact)
            compare(buttons[0].width, 330 - 32)
            compare(buttons[0].height, 36)
            clickCentre(buttons[0])
            compare(acceptedSpy.count, 1)
            compare(dialog.result, Dialog.Accepted)
            compare(dialog.visible, false)
            compare(dismissedSpy.count, 0)
        }

        function test_footer_data() {
            return [
                { tag: "two buttons", count: 2, width: 330, cell: 145 },
                { tag: "three buttons", count: 3, width: 330, cell: (330 - 32 - 16) / 3 },
                { tag: "one button in 400", count: 1, width: 400, cell: 368 },
                { tag: "no buttons", count: 0, width: 330, cell: 0 },
            ]
        }

        function test_footer(data) {
            let list = []
            for (let i = 0; i < data.count; ++i)
                list.push({ text: "B" + i })
            const dialog = makeDialog({ buttons: list, width: data.width })
            dialog.open()
            compare(dialog.footer.height, 68)
            compare(dialog.height, 200)
            const buttons = footerButtons(dialog)
            compare(buttons.length, data.count)
            for (let j = 0; j < buttons.length; ++j) {
                compare(buttons[j].text, "B" + j)
                compare(buttons[j].width, data.cell)
                compare(buttons[j].height, 36)
                const p = buttons[j].mapToItem(dialog.footer, 0, 0)
                compare(p.x, 16 + j * (data.cell + 8))
                compare(p.y, 16)
            }
            compare(DialogRules.footerCellWidth(data.width, data.count), data.cell)
        }

        function test_descriptorFields() {
            let calls = []
            const dialog = makeDialog({ buttons: [
                { text: "Plain" },
                { type: WButton.Type.Destructive, text: "Delete", onClicked: () => calls.push("delete"), size: 99 },
                { type: WButton.Type.Primary, text: "Off", enabled: false, onClicked: () => calls.push("off") },
            ] })
            dialog.open()
            const buttons = footerButtons(dialog)
            compare(buttons.map(b => b.type), [WButton.Type.Secondary, WButton.Type.Destructive, WButton.Type.Primary])
            compare(buttons.map(b => b.enabled), [true, true, false])
            compare(buttons.map(b => b.size), [WButton.Size.Compact, WButton.Size.Compact, WButton.Size.Compact])

            // Without onClicked the click does nothing and the dialog stays open.
            clickCentre(buttons[0])
            compare(dialog.visible, true)
            clickCentre(buttons[2])
            compare(calls, [])
            clickCentre(buttons[1])
            compare(calls, ["delete"])
            compare(dialog.visible, true)

            // A method of an object runs on that object.
            dialog.buttons = [{ text: "Cancel", onClicked: dialog.reject }]
            const next = footerButtons(dialog)
            compare(next.length, 1)
            compare(next[0].text, "Cancel")
            clickCentre(next[0])
            compare(dialog.visible, false)
            compare(dialog.result, Dialog.Rejected)
        }

        function test_descriptorRules_data() {
            const secondary = 1
            return [
                { tag: "empty", d: {}, type: secondary, text: "", enabled: true, click: false },
                { tag: "null", d: null, type: secondary, text: "", enabled: true, click: false },
                { tag: "type 0 kept", d: { type: 0 }, type: 0, text: "", enabled: true, click: false },
                { tag: "disabled", d: { enabled: false, text: "X" }, type: secondary, text: "X", enabled: false, click: false },
                { tag: "not a function", d: { onClicked: "accept" }, type: secondary, text: "", enabled: true, click: false },
                { tag: "function", d: { onClicked: function() {} }, type: secondary, text: "", enabled: true, click: true },
            ]
        }

        function test_descriptorRules(data) {
            const f = DialogRules.buttonFields(data.d, 1)
            compare(f.type, data.type)
            compare(f.text, data.text)
            compare(f.enabled, data.enabled)
            compare(f.onClicked !== null, data.click)
        }

        function test_dismiss() {
            const dialog = makeDialog()
            let order = []
            dialog.closed.connect(() => order.push("closed"))
            dialog.dismissed.connect(() => order.push("dismissed"))
            dialog.open()
            dialog.dismiss()
            compare(dialog.visible, false)
            compare(order, ["closed", "dismissed"])

            // Already closed: still reported.
            dialog.dismiss()
            compare(dismissedSpy.count, 2)
            compare(acceptedSpy.count, 0)
        }

        function test_headerCloseButton() {
            const dialog = makeDialog()
            dialog.open()
            const close = part(dialog.header, "headerCloseButton")
            verify(close.visible)
            clickCentre(close)
            compare(dialog.visible, false)
            compare(dismissedSpy.count, 1)
        }

        function test_headerCloseRunsOwnDismiss() {
            const dialog = createTemporaryObject(ownDismissComponent, stage)
            dismissedSpy.target = dialog
            dialog.open()
            clickCentre(part(dialog.header, "headerCloseButton"))
            compare(dialog.ownDismissCalls, 1)
            compare(dialog.visible, false)
            compare(dismissedSpy.count, 0)
        }

        function test_closeWithoutDismissed_data() {
            return [
                { tag: "Escape", escape: true, policy: Popup.CloseOnEscape | Popup.CloseOnPressOutside, closes: true },
                { tag: "Escape without close button", escape: true, noCloseButton: true,
                  policy: Popup.CloseOnEscape | Popup.CloseOnPressOutside, closes: true },
                { tag: "press on the dim layer", y: 500, policy: Popup.CloseOnEscape | Popup.CloseOnPressOutside, closes: true },
                { tag: "press in the top band", y: 20, policy: Popup.CloseOnEscape | Popup.CloseOnPressOutside, closes: true },
                { tag: "Escape, no automatic close", escape: true, policy: Popup.NoAutoClose, closes: false },
                { tag: "dim layer, no automatic close", y: 500, policy: Popup.NoAutoClose, closes: false },
            ]
        }

        function test_closeWithoutDismissed(data) {
            const dialog = makeDialog({ closePolicy: data.policy, showCloseButton: !data.noCloseButton })
            dialog.open()
            verify(dialog.activeFocus)
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(stage, 20, data.y)
            compare(dialog.visible, !data.closes)
            compare(closedSpy.count, data.closes ? 1 : 0)
            compare(dismissedSpy.count, 0)
        }

        function test_pressOnDialogKeepsItOpen() {
            const dialog = makeDialog()
            dialog.open()
            clickCentre(dialog.messageLabel)
            compare(dialog.visible, true)
        }

        function test_overlayTopMargin_data() {
            return [
                { tag: "0", margin: 0 },
                { tag: "48", margin: 48 },
                { tag: "default 80", margin: 80 },
            ]
        }

        function test_overlayTopMargin(data) {
            const dialog = makeDialog({ overlayTopMargin: data.margin })
            dialog.open()
            compare(dialog.x, (800 - 330) / 2)
            compare(dialog.y, (600 - 200 + data.margin) / 2)
            compare(dialog.y - (600 - 200) / 2, data.margin / 2)
            const dim = dimLayer()
            verify(dim)
            const p = dim.mapToItem(stage, 0, 0)
            compare(p.y, data.margin)
            compare(p.x, 0)
            compare(dim.width, 800)
            compare(dim.height, 600 - data.margin)
            compare(String(dim.color), "#a0000000")
        }

        function test_heightLimitedByScreen() {
            const dialog = createTemporaryObject(tallComponent, stage)
            dialog.open()
            verify(Screen.height > 0)
            compare(dialog.height, Screen.height - 32)
        }

        function test_callerSizes() {
            const dialog = makeDialog({ width: 280, height: 420 })
            dialog.open()
            compare(dialog.width, 280)
            compare(dialog.height, 420)
            compare(dialog.y, (600 - 420 + 80) / 2)
            const other = makeDialog({ implicitHeight: 300 })
            other.open()
            compare(other.height, 300)
        }

        function test_geometryRules_data() {
            return [
                { tag: "raised to 200", implicit: 158, screen: 1080, height: 200 },
                { tag: "kept", implicit: 350, screen: 1080, height: 350 },
                { tag: "screen less 32", implicit: 2000, screen: 1080, height: 1048 },
                { tag: "unknown screen", implicit: 2000, screen: 0, height: 2000 },
            ]
        }

        function test_geometryRules(data) {
            compare(DialogRules.dialogHeight(data.implicit, data.screen), data.height)
        }

        function test_positionRules() {
            compare(DialogRules.dialogX(800, 330), 235)
            compare(DialogRules.dialogY(600, 200, 0), 200)
            compare(DialogRules.dialogY(600, 200, 48), 224)
        }

        function test_header_data() {
            return [
                { tag: "defaults", props: {}, secondary: false, close: true },
                { tag: "second text", props: { secondaryText: "(2 of 3)" }, secondary: true, close: true },
                { tag: "no close button", props: { showCloseButton: false }, secondary: false, close: false },
            ]
        }

        function test_header(data) {
            const header = createTemporaryObject(headerComponent, stage, data.props)
            const spy = createTemporaryObject(signalSpyComponent, stage, { target: header, signalName: "clicked" })
            compare(header.height, 41)
            compare(header.width, stage.width)
            compare(header.headerType, WLabel.Type.Title)
            compare(header.secondaryLabelType, WLabel.Type.Title)
            compare(header.headerColor, BrisaStyle.color.textSecondary)
            compare(header.secondaryLabelColor, BrisaStyle.color.textSecondary)
            compare(header.spacing, 0)
            compare(header.color, BrisaStyle.color.darkestGray)
            const title = part(header, "headerTitle")
            compare(title.text, "Title")
            verify(waitForItemPolished(header.children[0]))
            compare(title.mapToItem(header, 0, 0).x, 16)
            compare(part(header, "headerSecondary").visible, data.secondary)
            if (data.secondary)
                compare(part(header, "headerSecondary").mapToItem(header, 0, 0).x, 16 + title.width)
            const close = part(header, "headerCloseButton")
            compare(close.visible, data.close)
            const rule = part(header, "headerRule")
            compare(rule.y, 41)
            compare(rule.height, 1)
            compare(rule.width, header.width)
            compare(rule.color, BrisaStyle.color.darkGray)
            if (data.close) {
                compare(close.width, 40)
                compare(close.height, 41)
                compare(close.mapToItem(header, close.width, 0).x, header.width)
                compare(close.iconSource, BrisaStyle.icon.close)
                compare(close.text, "")
                verify(!header.closeButtonContainsMouse)
                mouseMove(close, 20, 20)
                tryVerify(() => header.closeButtonContainsMouse)
                mouseClick(close)
                compare(spy.count, 1)
                mouseMove(stage, 1, 599)
            }
        }

        function test_headerWithoutParent() {
            const header = headerComponent.createObject(null, { secondaryText: "x" })
            verify(header)
            compare(header.width, header.implicitWidth)
            header.destroy()
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
