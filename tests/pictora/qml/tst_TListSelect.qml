import QtQuick
import QtTest
import BrisaUI
import pictora


Item {
    id: stage
    width: 600
    height: 600

    Component {
        id: listComponent
        TListSelect {
            width: 300
        }
    }

    readonly property var models: [
        { text: "Standard", value: "std" },
        { text: "High fidelity", value: "hifi" },
        { text: "Old one", value: "old", legacyModel: true },
        { text: "Low", value: 0 },
        { text: "Older one", value: "older", legacyModel: true },
    ]

    TestCase {
        name: "TListSelect"
        when: windowShown

        function init() {
            mainSettings.legacyModels = false
        }
        function cleanup() {
            mainSettings.legacyModels = false
        }

        function make(props) {
            const list = createTemporaryObject(listComponent, stage, props)
            verify(list)
            return list
        }

        function rows(list) {
            const grid = findChild(list, "grid")
            // The frame grows with the listed rows once the layout has run.
            tryVerify(() => grid.height === Math.ceil(grid.count / list.columns) * 38)
            grid.forceLayout()
            const out = []
            for (let i = 0; i < grid.count; ++i) {
                const item = grid.itemAtIndex(i)
                if (item && item.visible)
                    out.push(item)
            }
            return out
        }

        function texts(list) {
            return rows(list).map(item => findChild(item, "rowText").text)
        }

        function test_listedRows_data() {
            const m = stage.models
            return [
                { tag: "legacy hidden", legacy: false, current: 0, listed: [0, 1, 3] },
                { tag: "legacy asked for", legacy: true, current: 0, listed: [0, 1, 2, 3, 4] },
                { tag: "current legacy row listed", legacy: false, current: 4, listed: [0, 1, 3, 4] },
                { tag: "no selection", legacy: false, current: -1, listed: [0, 1, 3] },
                { tag: "no model", model: null, legacy: true, current: -1, listed: [] },
            ]
        }
        function test_listedRows(data) {
            const model = data.model === undefined ? stage.models : data.model
            compare(ListSelect.listedRows(model, "value", data.legacy, data.current), data.listed)
        }

        function test_defaultsAndSelection() {
            const list = make({ model: stage.models })
            compare(list.currentIndex, 0, "the first row is current at completion")
            compare(list.currentValue, "std")
            compare(list.value, "std")
            compare(list.currentText, "Standard")
            compare(list.maxItems, 4)
            verify(!list.hasAutoValue)

            list.setValue("hifi")
            compare(list.currentIndex, 1)
            list.setText("Low")
            compare(list.currentValue, 0)
            // Unknown values clear the selection rather than keep it.
            list.setValue("nothing")
            compare(list.currentIndex, -1)
            compare(list.currentValue, "")
            compare(list.currentText, "")
            list.setText("Standard")
            compare(list.currentIndex, 0)
            list.setText("nothing")
            compare(list.currentIndex, -1)
            verify(!rows(list).some(item => findChild(item, "rowCheck").visible), "no row shows as selected")

            verify(list.hasValue(0))
            verify(!list.hasValue("0"), "values compare strictly")

            // A new model makes its first row current.
            list.model = [{ text: "A", value: "a" }, { text: "B", value: "b" }]
            compare(list.currentIndex, 0)
            list.model = []
            compare(list.currentIndex, -1)
        }

        function test_withoutModel() {
            const list = make({})
            compare(list.currentIndex, -1)
            verify(!list.hasValue(""))
            list.setValue("std")
            list.setText("Standard")
            list.reset()
            compare(list.currentIndex, -1)
        }

        function test_reset_data() {
            return [
                { tag: "recommended row", autoValue: "hifi", index: 1 },
                { tag: "zero is no recommendation", autoValue: 0, index: 0 },
                { tag: "empty string is no recommendation", autoValue: "", index: 0 },
                { tag: "null", autoValue: null, index: 0 },
                { tag: "unknown recommendation", autoValue: "gone", index: -1 },
            ]
        }
        function test_reset(data) {
            const list = make({ model: stage.models, autoValue: data.autoValue })
            list.currentIndex = 3
            list.reset()
            compare(list.currentIndex, data.index)
        }

        function test_legacyRows() {
            const list = make({ model: stage.models })
            compare(texts(list), ["Standard", "High fidelity", "Low"])
            list.setValue("older")
            compare(texts(list), ["Standard", "High fidelity", "Low", "Older one"], "the current legacy row is listed")
            list.setValue("std")
            mainSettings.legacyModels = true
            compare(texts(list), ["Standard", "High fidelity", "Old one", "Low", "Older one"])
        }

        // Each row is listed once, also when two rows share a text or legacy
        // rows sit between others, and the frame is as high as the listed rows.
        function test_eachRowOnce_data() {
            return [
                { tag: "shared text", columns: 1,
                  model: [{ text: "Same", value: 1 }, { text: "Same", value: 2 }, { text: "Other", value: 3 }],
                  texts: ["Same", "Same", "Other"], values: ["1", "2", "3"], height: 3 * 38 + 4 },
                { tag: "legacy in the middle", columns: 1,
                  model: [{ text: "A", value: 1 }, { text: "L", value: 2, legacyModel: true }, { text: "B", value: 3 }],
                  texts: ["A", "B"], values: ["1", "3"], height: 2 * 38 + 4 },
                { tag: "two columns", columns: 2,
                  model: [{ text: "A", value: 1 }, { text: "L", value: 2, legacyModel: true },
                          { text: "B", value: 3 }, { text: "C", value: 4 }],
                  texts: ["A", "B", "C"], values: ["1", "3", "4"], height: 2 * 38 + 4 },
            ]
        }
        function test_eachRowOnce(data) {
            const list = make({ model: data.model, columns: data.columns, showValues: true, hideCheck: true })
            compare(texts(list), data.texts)
            compare(rows(list).map(item => findChild(item, "rowValue").text), data.values)
            const frame = findChild(list, "frame")
            tryCompare(frame, "height", data.height)
        }

        function test_sharedTextShowsSelected() {
            const model = [{ text: "Same", value: 1 }, { text: "Same", value: 2 }, { text: "Other", value: 3 }]
            const list = make({ model: model })
            compare(rows(list).map(item => findChild(item, "rowCheck").visible), [true, true, false])
            // A row's click selects that very row.
            mouseClick(rows(list)[1])
            compare(list.currentValue, 2)
            compare(rows(list).map(item => findChild(item, "rowCheck").visible), [true, true, false])
            mouseClick(rows(list)[2])
            compare(list.currentIndex, 2)
            compare(rows(list).map(item => findChild(item, "rowCheck").visible), [false, false, true])
        }

        function test_valuesAndChecks_data() {
            return [
                { tag: "check on the selected row", hideCheck: false, checks: [true, false, false], values: [false, true, true] },
                { tag: "values take the check's place", hideCheck: true, checks: [false, false, false], values: [true, true, true] },
            ]
        }
        function test_valuesAndChecks(data) {
            const list = make({ model: stage.models, showValues: true, hideCheck: data.hideCheck })
            const items = rows(list)
            compare(items.map(item => findChild(item, "rowCheck").visible), data.checks)
            compare(items.map(item => findChild(item, "rowValue").visible), data.values)
        }

        function test_autoPilotDot() {
            const list = make({ model: stage.models, autoValue: "hifi" })
            verify(list.hasAutoValue)
            list.setValue("hifi")
            const dots = rows(list).map(item => findChild(item, "rowDot"))
            compare(dots.map(dot => dot.visible), [false, true, false])
            const dot = dots[1]
            verify(!dot.modified, "solid while the recommended row is selected")
            compare(dot.opacity, 1)
            compare(dot.width, 4)
            list.setValue("std")
            verify(dot.modified, "a ring once another row is selected")
            compare(dot.opacity, 0.7)
            tryCompare(findChild(dot, "innerDot"), "opacity", 1)
        }
    }
}
