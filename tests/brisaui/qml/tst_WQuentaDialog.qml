import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 1200
    height: 900

    readonly property string animated: String(Qt.resolvedUrl("data/frames-4.gif"))
    readonly property string still: String(Qt.resolvedUrl("data/still.png"))

    Component {
        id: modelComponent
        ListModel {
            property int ci: 0
        }
    }

    Component {
        id: dialogComponent
        WQuentaDialog {
            appName: "Didiv"
        }
    }

    TestCase {
        id: testCase
        name: "WQuentaDialog"
        when: windowShown

        SignalSpy { id: closeSpy; signalName: "closeModal" }

        function cleanup() {
            BrisaStyle.darkMode = true
        }

        // rows: list of maps; every row gets every key the first row has
        // unless the test leaves one out on purpose.
        function makeModel(rows) {
            const model = createTemporaryObject(modelComponent, stage)
            for (const row of rows)
                model.append(row)
            return model
        }

        function makeDialog(rows, props) {
            const model = makeModel(rows)
            const dialog = createTemporaryObject(dialogComponent, stage,
                                                 Object.assign({ carouselContentModel: model }, props || {}))
            verify(dialog)
            closeSpy.clear()
            closeSpy.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function row(extra) {
            return Object.assign({ source: stage.animated, newModel: false, headerText: "Title",
                                   bodyText: "Body", link: "https://example.invalid/more" }, extra || {})
        }

        function rows(n, extra) {
            const list = []
            for (let i = 0; i < n; ++i)
                list.push(row(extra))
            return list
        }

        function holdersIn(dialog) {
            const pane = findChild(dialog.contentItem, "rightPane")
            let n = 0
            for (let i = 0; i < pane.children.length; ++i) {
                if (pane.children[i].holdLength !== undefined)
                    ++n
            }
            return n
        }

        function barsOf(dialog) {
            const row = findChild(dialog.contentItem, "progressBars")
            const bars = []
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i].implicitWidth === 32)
                    bars.push(row.children[i])
            }
            return bars
        }

        function test_frame() {
            const dialog = makeDialog(rows(2))
            compare(dialog.width, 900)
            compare(dialog.height, 733)
            compare(dialog.padding, 0)
            compare(dialog.showCloseButton, false)
            compare(dialog.buttons.length, 0)
            const pane = findChild(dialog.contentItem, "rightPane")
            compare(pane.width, 560)
            compare(pane.height, 731)
            compare(pane.x, 900 - 560)
            compare(pane.y, 1)
            compare(findChild(dialog.contentItem, "leftPane").width, 900 - 560 - 5 - 64)
            compare(dialog.imageHolder.width, 559)
            compare(dialog.imageHolder.height, 731)
            compare(findChild(dialog.contentItem, "headlineMaker").text,
                    "All new " + BrisaStyle.richTextColor("Vorne", BrisaStyle.color.white))
            compare(findChild(dialog.contentItem, "headlineApp").text,
                    BrisaStyle.richTextColor("Didiv", BrisaStyle.color.white) + " is here!")
            compare(findChild(dialog.contentItem, "headlineMore").text,
                    "Do even more with the new <br>features in Vorne Didiv")
        }

        function test_oneRowNeitherFadesNorMoves() {
            const dialog = makeDialog(rows(1))
            const model = dialog.carouselContentModel
            const holder = dialog.imageHolder
            verify(!holder.cycling)
            compare(holder.image.opacity, 1)
            verify(!holder.animator.running)
            verify(!holder.timer.running)
            compare(barsOf(dialog).length, 1)
            verify(!findChild(dialog.contentItem, "previousArrow").visible)
            verify(!findChild(dialog.contentItem, "nextArrow").visible)
            wait(200)
            compare(model.ci, 0)
            compare(dialog.imageHolder, holder)
            verify(!holder.timer.running)
            verify(holder.image.playing)
        }

        // Each holder's fades and holds as they start, recorded by signal so
        // that a busy machine cannot make a short state pass unseen.
        function recordCycle(dialog, holder, log) {
            const name = "row " + dialog.carouselContentModel.ci
            // A holder starts its fade-in as it is built.
            if (holder.animator.running)
                log.push(name + " fade " + holder.animator.from + " to " + holder.animator.to)
            holder.animator.started.connect(() => log.push(name + " fade " + holder.animator.from + " to " + holder.animator.to))
            holder.timer.runningChanged.connect(() => {
                if (holder.timer.running)
                    log.push(name + " hold " + holder.timer.interval)
            })
        }

        function test_cycleFadesHoldsAndWraps() {
            const dialog = makeDialog(rows(3, { length: 80 }), { fadeDuration: 40 })
            const model = dialog.carouselContentModel
            const first = dialog.imageHolder
            // Fade-in from 0 to 1, started as the holder is built.
            verify(first.cycling)
            compare(first.animator.from, 0)
            compare(first.animator.to, 1)
            compare(first.animator.duration, 40)
            compare(first.timer.interval, 80)
            compare(model.ci, 0)
            const log = []
            recordCycle(dialog, first, log)
            const holders = [first]
            dialog.imageHolderChanged.connect(() => {
                if (dialog.imageHolder && holders.indexOf(dialog.imageHolder) < 0) {
                    holders.push(dialog.imageHolder)
                    recordCycle(dialog, dialog.imageHolder, log)
                }
            })
            // Hold with the row's length, fade-out, then the next row with a
            // new holder, through the last row and back to the first.
            tryCompare(model, "ci", 1, 3000)
            tryCompare(model, "ci", 2, 3000)
            tryCompare(model, "ci", 0, 3000)
            const expected = ["row 0 fade 0 to 1", "row 0 hold 80", "row 0 fade 1 to 0"]
            for (const row of [1, 2])
                expected.push("row " + row + " fade 0 to 1", "row " + row + " hold 80", "row " + row + " fade 1 to 0")
            compare(log.slice(0, expected.length), expected)
            // A new holder for every row.
            verify(holders.length >= 3)
            // One holder at a time.
            wait(0)
            compare(holdersIn(dialog), 1)
        }

        function test_holdLength_data() {
            return [
                { tag: "no length", length: undefined, fallback: undefined, expected: 2000 },
                { tag: "length 4000", length: 4000, fallback: undefined, expected: 4000 },
                { tag: "no length, own default", length: undefined, fallback: 70, expected: 70 },
                { tag: "length 0", length: 0, fallback: undefined, expected: 0 },
            ]
        }

        function test_holdLength(data) {
            // A list model reads a key that only some rows carry as 0 in the
            // others, so both rows carry it or neither does.
            const extra = data.length === undefined ? {} : { length: data.length }
            const props = { fadeDuration: 20 }
            if (data.fallback !== undefined)
                props.defaultHoldLength = data.fallback
            const dialog = makeDialog([row(extra), row(extra)], props)
            const holder = dialog.imageHolder
            compare(holder.holdLength, data.expected)
            if (data.expected > 0) {
                tryVerify(() => holder.timer.running, 2000)
                compare(holder.timer.interval, data.expected)
            } else {
                tryCompare(dialog.carouselContentModel, "ci", 1, 2000)
            }
        }

        function test_arrows_data() {
            return [
                { tag: "during the fade-in", fade: 500, waitHold: false },
                { tag: "during the hold", fade: 20, waitHold: true },
            ]
        }

        function test_arrows(data) {
            const dialog = makeDialog(rows(3, { length: 5000 }), { fadeDuration: data.fade })
            const model = dialog.carouselContentModel
            const previous = findChild(dialog.contentItem, "previousArrow")
            const next = findChild(dialog.contentItem, "nextArrow")
            verify(!previous.visible)
            verify(next.visible)
            const before = dialog.imageHolder
            if (data.waitHold)
                tryVerify(() => before.timer.running, 2000)
            mouseClick(next)
            compare(model.ci, 1)
            const after = dialog.imageHolder
            verify(after !== before)
            verify(after.animator.running)
            compare(after.animator.from, 0)
            compare(after.animator.to, 1)
            verify(!after.timer.running)
            verify(previous.visible)
            verify(next.visible)
            mouseClick(next)
            compare(model.ci, 2)
            verify(!next.visible)
            mouseClick(previous)
            compare(model.ci, 1)
            wait(0)
            compare(holdersIn(dialog), 1)
        }

        function test_textLines_data() {
            return [
                { tag: "all", extra: { newModel: true }, tag_: true, title: true, body: true, link: true },
                { tag: "no title", extra: { headerText: "" }, tag_: false, title: false, body: true, link: true },
                { tag: "no body", extra: { bodyText: "" }, tag_: false, title: true, body: false, link: true },
                { tag: "no link", extra: { link: "" }, tag_: false, title: true, body: true, link: false },
                { tag: "new model as text", extra: { newModel: "true" }, second: { newModel: "false" }, tag_: true, title: true, body: true, link: true },
                { tag: "odd text", extra: { newModel: "yes" }, second: { newModel: "false" }, tag_: false, title: true, body: true, link: true },
            ]
        }

        function test_textLines(data) {
            const dialog = makeDialog([row(data.extra), row(Object.assign({ headerText: "Second" }, data.second || {}))])
            const content = dialog.contentItem
            compare(findChild(content, "newModelTag").visible, data.tag_)
            compare(findChild(content, "featureTitle").visible, data.title)
            compare(findChild(content, "featureBody").visible, data.body)
            compare(findChild(content, "featureLink").visible, data.link)
            if (data.title)
                compare(findChild(content, "featureTitle").text, "Title")
            // The lines follow ci at once.
            mouseClick(findChild(content, "nextArrow"))
            compare(findChild(content, "featureTitle").text, "Second")
            verify(!findChild(content, "newModelTag").visible)
        }

        function test_emptyModel() {
            const dialog = makeDialog([])
            const content = dialog.contentItem
            compare(barsOf(dialog).length, 0)
            for (const name of ["previousArrow", "nextArrow", "newModelTag", "featureTitle", "featureBody", "featureLink"])
                verify(!findChild(content, name).visible, name)
            verify(!dialog.imageHolder.cycling)
            wait(100)
            compare(dialog.carouselContentModel.ci, 0)
        }

        function test_reopenRestartsTheCurrentRow() {
            const dialog = makeDialog(rows(3, { length: 5000 }), { fadeDuration: 20 })
            const model = dialog.carouselContentModel
            mouseClick(findChild(dialog.contentItem, "nextArrow"))
            const before = dialog.imageHolder
            tryVerify(() => before.timer.running, 2000)
            dialog.close()
            tryCompare(dialog, "visible", false)
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(model.ci, 1)
            const after = dialog.imageHolder
            verify(after !== before)
            verify(after.animator.running)
            compare(after.animator.from, 0)
        }

        function test_closeIconOnlyReports() {
            const dialog = makeDialog(rows(2))
            mouseClick(findChild(dialog.contentItem, "closeIcon"))
            compare(closeSpy.count, 1)
            verify(dialog.visible)
        }

        function test_linkOpensOnlyWebAddresses() {
            const dialog = makeDialog([row({ link: "file:///etc/passwd" }), row()])
            const link = findChild(dialog.contentItem, "featureLink")
            compare(link.text, BrisaStyle.hyperlink("Learn more", "file:///etc/passwd", BrisaStyle.color.primeBlue, false))
            ignoreWarning("Ignored a link that is not a web address: file:///etc/passwd")
            mouseClick(link)
            verify(dialog.visible)
        }

        function test_progressFollowsTheFrames() {
            const dialog = makeDialog(rows(2, { length: 5000 }), { fadeDuration: 20 })
            tryVerify(() => dialog.currentProgress > 0, 2000)
            const bars = barsOf(dialog)
            compare(bars.length, 2)
            tryVerify(() => dialog.currentProgress === 0.75, 2000)
            verify(dialog.currentProgress < 1)
            const fill0 = bars[0].children[0]
            const fill1 = bars[1].children[0]
            compare(fill0.width, dialog.currentProgress * 32)
            compare(fill1.width, 0)
        }

        // Makes the holder's image ready again without letting it play.
        function readyWithoutPlaying(holder) {
            const source = holder.image.source
            holder.image.playing = false
            holder.image.source = ""
            holder.image.source = source
            compare(holder.image.status, AnimatedImage.Ready)
            verify(!holder.image.playing)
        }

        // An image that becomes ready without playing moves on once; the
        // holder built by that move never moves on that way itself.
        function test_readyWithoutPlayingAdvancesOnce_data() {
            return [
                { tag: "animated", source: stage.animated },
                { tag: "still", source: stage.still },
            ]
        }

        function test_readyWithoutPlayingAdvancesOnce(data) {
            const dialog = makeDialog(rows(3, { source: data.source, length: 5000 }))
            const model = dialog.carouselContentModel
            const first = dialog.imageHolder
            wait(50)
            // Images that play do not move the carousel.
            compare(model.ci, 0)
            compare(dialog.imageHolder, first)

            readyWithoutPlaying(first)
            readyWithoutPlaying(first)
            tryCompare(model, "ci", 1)
            const second = dialog.imageHolder
            verify(second !== first)
            verify(second.builtByReadyAdvance)
            wait(50)
            compare(model.ci, 1)

            readyWithoutPlaying(second)
            wait(100)
            compare(model.ci, 1)
            compare(dialog.imageHolder, second)
            // It still follows its own cycle.
            verify(second.animator.running || second.timer.running)
        }

        function test_themes() {
            const dialog = makeDialog([row({ newModel: true }), row()])
            const content = dialog.contentItem
            for (const dark of [true, false]) {
                BrisaStyle.darkMode = dark
                compare(content.color, BrisaStyle.color.darkestGray)
                compare(content.border.color, BrisaStyle.color.darkGray)
                compare(findChild(content, "newModelTag").color, BrisaStyle.color.textLight)
                compare(findChild(content, "closeIcon").color, BrisaStyle.color.alwaysLight)
                compare(findChild(content, "featureTitle").color, "#ffffff")
                compare(findChild(content, "featureBody").color, "#ffffff")
                compare(findChild(content, "featureLink").color, "#4198ff")
            }
            verify(Qt.colorEqual(BrisaStyle.color.darkestGray, "#F2F2F2"))
        }
    }
}
