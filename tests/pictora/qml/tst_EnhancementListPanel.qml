import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The add-enhancement picker on the real session controller and preset
// store; the panel state's operations and the right panel's calls are
// recorded by the harness.
TestCase {
    id: test
    name: "EnhancementListPanel"
    visible: true
    when: windowShown
    width: 800
    height: 1000

    readonly property var calls: panelCalls // qmllint disable unqualified
    readonly property var settings: mainSettings // qmllint disable unqualified
    readonly property var panelState: _state // qmllint disable unqualified
    readonly property var window: appWindow // qmllint disable unqualified
    readonly property var presets: presetsManager // qmllint disable unqualified
    readonly property var warnings: superFocusWarningsLoader // qmllint disable unqualified

    property var controls: null
    property var saved: []

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: pickerComponent
        EnhancementListPanel {
            x: 400
            width: 215
            shiftHeld: false
            filesListHeight: 0
        }
    }

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        calls.clear()
        settings.allowGenAi = true
        settings.deviceId = -2
        panelState.faceCount = 2
        window.height = 1080
        warnings.active = false
    }

    function cleanup() {
        for (const name of saved)
            presets.deletePreset(name)
        saved = []
        settings.allowGenAi = true
        settings.deviceId = -2
        panelState.faceCount = -1
        window.height = 1080
        warnings.active = false
    }

    function savePresets(names) {
        for (const name of names) {
            verify(presets.savePreset({ "version": 1, "name": name, "filterOrder": [], "controls": {} }), name)
            saved.push(name)
        }
    }

    function picker(properties) {
        const values = { "controlState": controls }
        for (const key in properties || {})
            values[key] = properties[key]
        const made = createTemporaryObject(pickerComponent, test, values)
        verify(made)
        made.visible = true
        made.clearFocus()
        return made
    }

    function row(p, key) {
        const found = findChild(p, "row_" + key)
        verify(found, key)
        return found
    }

    function focusedKey(p) {
        const keys = ["dust", "superFocus", "remove", "denoise", "sharpen", "lighting", "color", "healing", "faces",
                      "text", "brisa", "upscale"]
        for (const key of keys) {
            if (row(p, key).focus)
                return key
        }
        for (const name of p.orderedPresets) {
            if (findChild(p, "preset_" + name).focus)
                return name
        }
        return ""
    }

    // Rows hidden without generative enhancements, and the first header.
    function test_generativeRows_data() {
        return [
            { tag: "allowed", allow: true, shown: [true, true, true, true, true] },
            { tag: "not allowed", allow: false, shown: [false, false, false, true, false] }
        ]
    }

    function test_generativeRows(data) {
        settings.allowGenAi = data.allow
        const p = picker()
        compare(["dust", "superFocus", "remove", "denoise", "brisa"].map(k => row(p, k).visible), data.shown)
    }

    // Once the stack holds an upscale, both size-changing rows are disabled
    // and "ZIDI" turns grey; the focused row keeps its tooltip.
    function test_upscaleAddedDisablesTheSizeRows() {
        const p = picker({ "shiftHeld": true })
        const upscale = row(p, "upscale")
        verify(upscale.enabled)
        verify(row(p, "brisa").displayText.indexOf(String(BrisaStyle.color.primeGreen)) >= 0)
        upscale.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(calls.log, ["add Enhance"])
        verify(p.visible, "Shift keeps the picker open")
        controls.initializeFilter("Enhance", "Enhance")
        controls.setFilterOrder(["Enhance"])
        verify(!upscale.enabled)
        verify(!row(p, "brisa").enabled)
        verify(row(p, "brisa").displayText.indexOf(String(BrisaStyle.color.gray)) >= 0)
        verify(upscale.iconHovered)
        const tip = findChild(upscale, "rowTooltip")
        verify(tip.visible)
        verify(tip.text.startsWith("<b>Upscale</b> has already been added to this image.</b><br/><br/>"))
    }

    function test_choosing_data() {
        return [
            { tag: "denoise", key: "denoise", shift: false, log: ["add Denoise"], open: false },
            { tag: "denoise with Shift", key: "denoise", shift: true, log: ["add Denoise"], open: true },
            { tag: "dust with Shift", key: "dust", shift: true, log: ["add Dust Removal", "closeRefineMode"], open: false },
            { tag: "upscale", key: "upscale", shift: false, log: ["add Enhance"], open: false },
            { tag: "remove", key: "remove", shift: true, log: ["add Inpaint"] },
            { tag: "spot healing", key: "healing", shift: false, log: ["add GAN Removal"], open: false }
        ]
    }

    function test_choosing(data) {
        const p = picker({ "shiftHeld": data.shift })
        let upscaleAdded = 0
        p.upscaleAdded.connect(() => ++upscaleAdded)
        mouseClick(row(p, data.key))
        compare(calls.log, data.log)
        // Remove closes through the right panel's change of edit mode.
        if (data.open !== undefined)
            compare(p.visible, data.open)
        compare(upscaleAdded, data.key === "upscale" ? 1 : 0)
    }

    // Vozid udizi on the processor opens the warning; this build's missing
    // graphics memory (no OpenCL device here) does too.
    function test_superFocusWarning() {
        settings.deviceId = -1
        const p = picker()
        mouseClick(row(p, "superFocus"))
        compare(calls.log, ["add Vozid Udizi"])
        verify(warnings.active)
    }

    function test_disabledRowTakesNoClick() {
        panelState.faceCount = 0
        const p = picker()
        const faces = row(p, "faces")
        verify(!faces.enabled)
        mouseClick(faces)
        compare(calls.log, [])
        verify(findChild(faces, "rowTooltip").text.startsWith("<b>Recover faces</b> is disabled because no faces were detected"))
    }

    // Presets follow the locale's order; a name with markup is shown as text.
    function test_presets() {
        savePresets(["beta", "Gamma", "alpha", "<img src=x>"])
        const p = picker()
        // The system's collation decides ("alpha", "beta", "Gamma" in most
        // languages; byte order in the C locale).
        const expected = ["beta", "Gamma", "alpha"].sort((a, b) => a.localeCompare(b))
        compare(p.orderedPresets.filter(n => ["beta", "Gamma", "alpha"].indexOf(n) >= 0), expected)
        const odd = findChild(p, "preset_<img src=x>")
        compare(odd.displayText, "&lt;img src=x&gt;")
        compare(odd.tooltip, "<b>&lt;img src=x&gt;</b> is a custom preset.")
        mouseClick(findChild(p, "preset_alpha"))
        compare(calls.log, ["preset alpha"])
        verify(!p.visible)
    }

    function test_presetMenu() {
        savePresets(["Mine"])
        const p = picker()
        const renamed = []
        const deleted = []
        p.editPreset.connect(name => renamed.push(name))
        p.deletePreset.connect(name => deleted.push(name))
        mouseClick(findChild(p, "preset_Mine"), 20, 20, Qt.RightButton)
        const menu = findChild(p, "presetMenu")
        tryCompare(menu, "visible", true)
        verify(p.visible, "the open menu keeps the picker")
        compare(calls.log, [])
        menu.itemAt(0).triggered()
        menu.itemAt(1).triggered()
        compare(renamed, ["Mine"])
        compare(deleted, ["Mine"])
        menu.close()
    }

    // Up and Down move one highlight through the shown and enabled rows and
    // wrap; Escape closes the picker.
    function test_keys_data() {
        return [
            { tag: "first row without presets", presets: [], genAi: true, start: "", keys: [], focused: "denoise" },
            { tag: "first row with presets", presets: ["P1", "P2"], genAi: true, start: "", keys: [], focused: "first preset" },
            { tag: "down", presets: [], genAi: true, start: "", keys: [Qt.Key_Down], focused: "sharpen" },
            { tag: "up to the top and around", presets: [], genAi: true, start: "",
              keys: [Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Up], focused: "upscale" },
            { tag: "down on upscale stays", presets: [], genAi: true, start: "upscale", keys: [Qt.Key_Down], focused: "upscale" },
            { tag: "down from the last preset", presets: ["P1", "P2"], genAi: true, start: "last preset", keys: [Qt.Key_Down],
              focused: "dust" },
            { tag: "down from the last preset without generative rows", presets: ["P1"], genAi: false, start: "last preset",
              keys: [Qt.Key_Down], focused: "denoise" },
            { tag: "up on the first shown row", presets: [], genAi: false, start: "", keys: [Qt.Key_Up], focused: "upscale" },
            { tag: "skips the disabled faces row", presets: [], genAi: true, start: "healing", keys: [Qt.Key_Down],
              faces: 0, focused: "text" }
        ]
    }

    function test_keys(data) {
        savePresets(data.presets)
        settings.allowGenAi = data.genAi
        panelState.faceCount = data.faces ?? 2
        const p = picker()
        if (data.start === "")
            p.focusFirstItem()
        else if (data.start === "last preset")
            p.focusPreset(p.orderedPresets[p.orderedPresets.length - 1])
        else
            row(p, data.start).forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        compare(focusedKey(p), data.focused === "first preset" ? p.orderedPresets[0] : data.focused)
        keyClick(Qt.Key_Escape)
        verify(!p.visible)
    }

    function test_clearFocusLeavesNoRowHighlighted() {
        const p = picker()
        p.focusFirstItem()
        compare(focusedKey(p), "denoise")
        p.clearFocus()
        compare(focusedKey(p), "")
        verify(p.activeFocus)
        p.focusPreset("none such")
        compare(focusedKey(p), "")
    }

    // The picker takes the rows' height, at most what the window leaves;
    // then the rows scroll and a focused row is scrolled into view.
    function test_height() {
        const p = picker({ "filesListHeight": 100 })
        const flick = findChild(p, "rowsFlickable")
        const full = flick.contentHeight
        compare(p.height, Math.min(full, 1080 - 48 - 32 - 48 - 100 - 32))
        window.height = 500
        compare(p.height, 500 - 48 - 32 - 48 - 100 - 32)
        p.focusFirstItem()
        row(p, "upscale").forceActiveFocus()
        const upscale = row(p, "upscale")
        const bottom = upscale.mapToItem(flick.contentItem, 0, 0).y + upscale.height
        compare(flick.contentY, bottom - p.height)
        row(p, "dust").forceActiveFocus()
        compare(flick.contentY, row(p, "dust").mapToItem(flick.contentItem, 0, 0).y)
    }
}
