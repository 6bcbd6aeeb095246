import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 600
    height: 700

    Component {
        id: cardComponent
        WInfoCard {
            headerComponent: Rectangle { width: 268; height: 60; color: "#123456" }
            bodyComponent: Rectangle { width: 300; height: 40; color: "#654321" }
        }
    }

    Component {
        id: newModelComponent
        WNewModelDialog {
            imageSource: Qt.resolvedUrl("data/frames-4.gif")
            headerText: "Sharper faces"
            bodyText: "A new face model recovers detail in small portraits."
            dismissButtonText: "Later"
            acceptButtonText: "Try it"
            imageLabels: []
        }
    }

    TestCase {
        id: testCase
        name: "WInfoCard"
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

        function makeCard(component, props) {
            const card = createTemporaryObject(component, stage, props)
            verify(card)
            acceptSpy.clear()
            dismissSpy.clear()
            acceptSpy.target = card
            dismissSpy.target = card
            settle(card)
            return card
        }

        function buttonsOf(card) {
            const row = findChild(card, "buttonRow")
            const found = []
            const line = row.children[0]
            for (let i = 0; i < line.children.length; ++i) {
                if (line.children[i] instanceof WButton)
                    found.push(line.children[i])
            }
            return found
        }

        function test_defaultButtonIsDoneAcrossTheRowAndAccepts() {
            const card = makeCard(cardComponent, {})
            compare(card.width, 268)
            const buttons = buttonsOf(card)
            compare(buttons.length, 1)
            compare(buttons[0].text, "Done")
            compare(buttons[0].type, WButton.Type.Secondary)
            compare(buttons[0].size, WButton.Size.Compact)
            compare(buttons[0].width, 236)
            compare(buttons[0].height, 36)
            mouseClick(buttons[0])
            compare(acceptSpy.count, 1)
            compare(dismissSpy.count, 0)
        }

        function test_layoutHeights() {
            const card = makeCard(cardComponent, {})
            const header = findChild(card, "header")
            const body = findChild(card, "body")
            compare(header.height, 60)
            compare(body.y, 60)
            // body 40 + 32 + button row 36 (the hidden box takes no room) + 16 + 16
            compare(findChild(card, "bodyColumn").height, 40 + 32 + 36)
            compare(body.height, 40 + 32 + 36 + 32)
            compare(card.height, 60 + body.height)
        }

        function test_emptyButtonListKeepsTheRow() {
            const card = makeCard(cardComponent, { buttons: [] })
            compare(buttonsOf(card).length, 0)
            compare(findChild(card, "buttonRow").height, 36)
            compare(findChild(card, "body").height, 40 + 32 + 36 + 32)
        }

        function test_descriptors_data() {
            return [
                { tag: "no type", descriptor: { text: "A" }, type: WButton.Type.Secondary, enabled: true, emits: true },
                { tag: "primary", descriptor: { type: WButton.Type.Primary, text: "B" }, type: WButton.Type.Primary, enabled: true, emits: true },
                { tag: "enabled false", descriptor: { text: "C", enabled: false }, type: WButton.Type.Secondary, enabled: false, emits: false },
                { tag: "no action", descriptor: { text: "D", noAction: true }, type: WButton.Type.Secondary, enabled: true, emits: false },
            ]
        }

        function test_descriptors(data) {
            const card = makeCard(cardComponent, {})
            const descriptor = Object.assign({}, data.descriptor)
            if (!descriptor.noAction)
                descriptor.onClicked = card.dismiss
            card.buttons = [descriptor, { text: "Other", onClicked: card.accept }]
            settle(card)
            const buttons = buttonsOf(card)
            compare(buttons.length, 2)
            compare(buttons[0].width, (236 - 8) / 2)
            compare(buttons[1].x, (236 - 8) / 2 + 8)
            compare(buttons[0].text, data.descriptor.text)
            compare(buttons[0].type, data.type)
            compare(buttons[0].enabled, data.enabled)
            mouseClick(buttons[0])
            compare(dismissSpy.count, data.emits ? 1 : 0)
            compare(acceptSpy.count, 0)
        }

        function test_disableFollowsTheBox() {
            let card = makeCard(cardComponent, {})
            let box = findChild(card, "disableBox")
            verify(!box.visible)
            compare(card.disable, false)

            card = makeCard(cardComponent, { allowDisabling: true })
            box = findChild(card, "disableBox")
            verify(box.visible)
            compare(box.text, "Don't show again")
            settle(card)
            mouseClick(box)
            compare(card.disable, true)
            mouseClick(box)
            compare(card.disable, false)
            // The box now takes its line in the column.
            compare(findChild(card, "bodyColumn").height, 40 + 32 + box.height + 16 + 36)
        }

        function test_bodyWidthIsSetOnce() {
            const card = makeCard(cardComponent, {})
            compare(card.bodyItem.width, 236)
            compare(card.headerItem.width, 268)
            card.width = 400
            compare(card.bodyItem.width, 236)
        }

        function test_pressesStopAtTheCard() {
            const card = makeCard(cardComponent, {})
            const behind = createTemporaryObject(pressCatcher, stage, { z: -1 })
            mouseClick(card, 100, 20)
            compare(behind.presses, 0)
            mouseClick(stage, stage.width - 5, stage.height - 5)
            compare(behind.presses, 1)
        }

        Component {
            id: pressCatcher
            MouseArea {
                property int presses: 0
                width: stage.width
                height: stage.height
                onPressed: presses++
            }
        }

        function test_newModelButtonsAndBodyWidth() {
            const card = makeCard(newModelComponent, {})
            compare(card.allowDisabling, false)
            verify(!findChild(card, "disableBox").visible)
            const buttons = buttonsOf(card)
            compare(buttons.length, 2)
            compare(buttons[0].text, "Later")
            compare(buttons[0].type, WButton.Type.Secondary)
            compare(buttons[1].text, "Try it")
            compare(buttons[1].type, WButton.Type.Primary)
            mouseClick(buttons[0])
            compare(dismissSpy.count, 1)
            compare(acceptSpy.count, 0)
            mouseClick(buttons[1])
            compare(acceptSpy.count, 1)
            // The body component asks for the card's 268 px; the column gives it 236.
            compare(card.bodyItem.width, 236)
            compare(card.headerItem.width, 268)
            compare(card.headerItem.height, 100)
            compare(findChild(card, "header").height, 100)
        }

        function test_newModelHeadline_data() {
            return [
                { tag: "headline alone", icon: "", secondary: "", iconShown: false, secondaryShown: false },
                { tag: "icon", icon: BrisaStyle.icon.stars, secondary: "", iconShown: true, secondaryShown: false },
                { tag: "icon and text", icon: BrisaStyle.icon.stars, secondary: "NEW", iconShown: true, secondaryShown: true },
            ]
        }

        function test_newModelHeadline(data) {
            const card = makeCard(newModelComponent, { iconSource: data.icon, secondaryHeaderText: data.secondary })
            const headline = findChild(card, "headline")
            const icon = findChild(card, "headlineIcon")
            const secondary = findChild(card, "secondaryHeadline")
            compare(headline.x, 0)
            compare(icon.visible, data.iconShown)
            compare(secondary.visible, data.secondaryShown)
            if (data.iconShown) {
                compare(icon.x, headline.x + headline.width + 8)
                compare(icon.color, BrisaStyle.color.primeGreen)
            }
            if (data.secondaryShown) {
                compare(secondary.x, icon.x + icon.width + 8)
                compare(secondary.color, BrisaStyle.color.primeGreen)
            }
        }

        function test_newModelCaptions() {
            let card = makeCard(newModelComponent, {})
            let strip = findChild(card, "captionStrip")
            verify(strip.visible)
            compare(strip.height, 48)
            compare(strip.y, 100 - 48)
            compare(findChild(card, "captions").children.length, 1) // the repeater alone

            card = makeCard(newModelComponent, { imageLabels: [
                { text: "Before" },
                { text: "Model", type: WLabel.Type.Title, alignment: Text.AlignLeft },
                { text: "After", alignment: Text.AlignRight }
            ] })
            const row = findChild(card, "captions")
            compare(row.width, 268 - 24)
            compare(row.height, 48 - 12 - 14)
            const labels = []
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i] instanceof WLabel)
                    labels.push(row.children[i])
            }
            compare(labels.length, 3)
            for (let i = 0; i < 3; ++i) {
                compare(labels[i].width, (268 - 24) / 3)
                compare(labels[i].x, i * (268 - 24) / 3)
            }
            compare(labels[0].text, "Before")
            compare(labels[0].type, WLabel.Type.Body)
            compare(labels[0].horizontalAlignment, Text.AlignHCenter)
            compare(labels[1].type, WLabel.Type.Title)
            compare(labels[1].horizontalAlignment, Text.AlignLeft)
            compare(labels[2].horizontalAlignment, Text.AlignRight)
        }
    }
}
