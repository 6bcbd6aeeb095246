import QtQuick
import QtTest
import BrisaUI
import pictora

// The hover card over the harness's session controller: which parts show,
// the order of the filter lines, the rows' widths and colours.
Item {
    id: stage
    width: 800
    height: 600

    Component {
        id: cardComponent
        OpenFileTooltip {
            visible: true
        }
    }

    TestCase {
        name: "OpenFileTooltip"
        when: windowShown

        property string path: ""

        function init() {
            controlState.reset() // qmllint disable unqualified
            path = testFiles.writePhoto("card.jpg", 48, 32, 3) // qmllint disable unqualified
            controlState.loadImages([path]) // qmllint disable unqualified
            mainSettings.autopilotRecommendFilters = false // qmllint disable unqualified
        }

        // Every visible item named `name`, in drawing order.
        function shown(item, name) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                if (child.objectName === name)
                    found.push(child)
                found = found.concat(shown(child, name))
            }
            return found
        }

        function card(controls, order) {
            return createTemporaryObject(cardComponent, stage, {
                controls: controls, filterOrder: order || Object.keys(controls), currentFile: path,
                filePath: "card.jpg" })
        }

        function test_freshImage_data() {
            return [{ tag: "recommending", recommend: true }, { tag: "not recommending", recommend: false }]
        }

        function test_freshImage(data) {
            mainSettings.autopilotRecommendFilters = data.recommend // qmllint disable unqualified
            const tip = card({}, [])
            compare(shown(tip, "autopilotLabel").length, data.recommend ? 1 : 0)
            compare(shown(tip, "autopilotNotice").length, data.recommend ? 1 : 0)
            compare(shown(tip, "disabledNotice").length, data.recommend ? 0 : 1)
            compare(shown(tip, "copiedNotice").length, 0)
            compare(shown(tip, "filterLine").length, 0)
        }

        // Filters copied before the analysis: the notice, everything grey.
        function test_copiedSettings() {
            const tip = card({ "Denoise": { "category": "Denoise", "model": "Severe Noise", "enabled": true,
                                            "params": { "param1": 0.5 } } })
            compare(shown(tip, "copiedNotice").length, 1)
            const titles = shown(tip, "rowTitle")
            compare(titles.length, 1)
            compare(titles[0].text, "Denoise")
            compare(titles[0].color, BrisaStyle.color._gray3)
            for (const entry of shown(tip, "rowEntry"))
                compare(entry.color, BrisaStyle.color._gray3, entry.text)
        }

        function test_disabledFilters() {
            const tip = card({ "Sharpen": { "category": "Sharpen", "model": "Sharpen Natural", "enabled": false } })
            compare(shown(tip, "disabledNotice").length, 1)
            compare(shown(tip, "rowTitle")[0].color, BrisaStyle.color._gray6)
        }

        function test_lastAppliedFirst() {
            const tip = card({ "Denoise": { "category": "Denoise", "enabled": true },
                               "Sharpen": { "category": "Sharpen", "enabled": true },
                               "Enhance": { "category": "Enhance", "enabled": true, "model": "Standard V2",
                                            "params": { "scale": 1 } } },
                             ["Denoise", "Sharpen", "Enhance"])
            compare(shown(tip, "rowTitle").map(t => t.text), ["Enhance", "Sharpen", "Denoise"])
        }

        // Before the analysis the settings are pending; after it the scale
        // shows.
        function test_upscaleLabel() {
            const controls = { "Enhance": { "category": "Enhance", "enabled": true, "model": "Standard V2",
                                             "params": { "mode": "scale", "scale": 1.333 } } }
            let label = shown(card(controls), "upscaleLabel")
            compare(label.length, 1)
            verify(/^Upscale by <font [^>]*>scale<\/font>$/.test(label[0].text), label[0].text)
            controlState.setAutopilotSettings({ "Enhance": { "enabled": false } }) // qmllint disable unqualified
            label = shown(card(controls), "upscaleLabel")
            verify(/^Upscaling by <font [^>]*>1.33x<\/font>$/.test(label[0].text), label[0].text)
        }

        // A max model's row: its name and six empty entries, each with its
        // spacing; the card is its content plus 20 px on every side.
        function test_rowWidth() {
            const tip = card({ "Enhance": { "category": "Enhance", "enabled": true, "model": "Standard MAX",
                                            "params": { "scale": 1 } } })
            const entries = shown(tip, "rowEntry")
            compare(entries.length, 7)
            const row = entries[0].parent.parent
            compare(row.width, 12 + 90 + entries[0].implicitWidth + 5 * 8)
            verify(entries[0].text.indexOf("ZER") > 0)
            const content = shown(tip, "title")[0].parent
            compare(tip.implicitWidth, content.implicitWidth + 40)
            compare(tip.implicitHeight, content.implicitHeight + 40)
        }

        function test_functions() {
            controlState.setAutopilotSettings({ "Denoise": { "enabled": true, "model": "Severe Noise", // qmllint disable unqualified
                                                             "params": { "param1": 0.504 } } })
            const controls = controlState.getControls(0) // qmllint disable unqualified
            controls["Denoise2"] = { "category": "Denoise", "enabled": true, "model": "Severe Noise",
                                     "params": { "param1": 0.5 } }
            const tip = card(controls, ["Denoise2"])
            verify(tip.matchesAutoParam("Denoise2", "Denoise", "param1"))
            verify(tip.matchesAutoModel("Denoise2", "Denoise"))
            verify(!tip.matchesAutoModel("Denoise2", "Sharpen"))
            compare(tip.displayPercent(undefined), "1")
            compare(tip.displayPercent(-0.125, -1, 1), "-13")
            const title = shown(tip, "rowTitle")[0]
            compare(title.color, BrisaStyle.color.alwaysPrimeGreen)
        }
    }
}
