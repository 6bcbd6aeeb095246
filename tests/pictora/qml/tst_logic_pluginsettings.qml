import QtQuick
import QtTest
import "../../../pictora/logic/PluginSettings.js" as Rules

TestCase {
    name: "PluginSettings"

    readonly property var categories: ["RAW", "Denoise", "Sharpen", "Exposure Adjust", "Face Recovery", "Enhance"]

    function filter(category, index, enabled, extra) {
        const entry = { "category": category, "enabled": enabled, "params": extra || {} }
        if (index !== undefined)
            entry.index = index
        return JSON.stringify(entry)
    }

    function test_merge_data() {
        const current = { "Denoise": { "category": "Denoise", "model": "Low", "enabled": false,
                                       "params": { "strength": 10 } },
                          "Enhance": { "category": "Enhance", "model": "Standard V2", "enabled": true,
                                       "params": { "scale": 2 } } }
        return [
            { tag: "version 0 stops the batch", record: { version: 0, manual: true, Denoise: filter("Denoise", 0, true) },
              resizing: true, action: "stop", order: [], names: [] },
            { tag: "unknown version goes on", record: { version: 2, manual: true }, resizing: true,
              action: "unknown", order: [], names: [] },
            { tag: "missing version is unknown", record: { manual: true }, resizing: true,
              action: "unknown", order: [], names: [] },
            { tag: "manual false applies nothing",
              record: { version: 1, manual: false, Denoise: filter("Denoise", 0, true) }, resizing: true,
              action: "ignore", order: ["Denoise"], names: ["Denoise"] },
            { tag: "manual missing applies nothing",
              record: { version: 1, Denoise: filter("Denoise", 0, true) }, resizing: true,
              action: "ignore", order: ["Denoise"], names: ["Denoise"] },
            { tag: "holes in the indices close up",
              record: { version: 1, manual: true, Enhance: filter("Enhance", 7, true), Denoise: filter("Denoise", 3, true) },
              resizing: true, action: "apply", order: ["Denoise", "Enhance"], names: ["Denoise", "Enhance"] },
            { tag: "ties keep member order",
              record: { version: 1, manual: true, Sharpen: filter("Sharpen", 1, true), Denoise: filter("Denoise", 1, true),
                        Enhance: filter("Enhance", 0, true) },
              resizing: true, action: "apply", order: ["Enhance", "Sharpen", "Denoise"],
              names: ["Denoise", "Enhance", "Sharpen"] },
            { tag: "disabled or without index: merged, not placed",
              record: { version: 1, manual: true, Denoise: filter("Denoise", 0, false), Sharpen: filter("Sharpen", undefined, true),
                        Enhance: filter("Enhance", 2, true) },
              resizing: true, action: "apply", order: ["Enhance"], names: ["Denoise", "Enhance", "Sharpen"] },
            { tag: "index only a non-negative integer",
              record: { version: 1, manual: true, Denoise: filter("Denoise", -1, true), Sharpen: filter("Sharpen", 1.5, true),
                        Enhance: filter("Enhance", "0", true), RAW: filter("RAW", 4, true) },
              resizing: true, action: "apply", order: ["RAW"], names: ["Denoise", "Enhance", "RAW", "Sharpen"] },
            { tag: "a member autoPilot is ignored",
              record: { version: 1, manual: true, autoPilot: JSON.stringify({ category: "Enhance", enabled: true, index: 0 }),
                        Denoise: filter("Denoise", 1, true) },
              resizing: true, action: "apply", order: ["Denoise"], names: ["Denoise"] },
            { tag: "only filter names, numbered from 2",
              record: { version: 1, manual: true, Denoise2: filter("Denoise", 1, true), Denoise1: filter("Denoise", 2, true),
                        Denoise02: filter("Denoise", 3, true), Denoise12: filter("Denoise", 4, true),
                        Blur: filter("Blur", 5, true), "__proto__x": filter("Denoise", 6, true) },
              resizing: true, action: "apply", order: ["Denoise2", "Denoise12"], names: ["Denoise12", "Denoise2"] },
            { tag: "only texts of JSON objects",
              record: { version: 1, manual: true, Denoise: "[1, 2]", Sharpen: "{broken", RAW: 5, "Exposure Adjust": "null",
                        Enhance: filter("Enhance", 0, true) },
              resizing: true, action: "apply", order: ["Enhance"], names: ["Enhance"] },
            { tag: "host that cannot resize, no Enhance sent",
              record: { version: 1, manual: true, Denoise: filter("Denoise", 0, true) },
              resizing: false, action: "apply", order: ["Denoise"], names: ["Denoise", "Enhance"],
              enhance: { "scale": 1, "width": 640, "height": 480, "mode": "scale" } }
        ].map(row => { row.current = current; return row })
    }

    function test_merge(data) {
        const result = Rules.mergePluginSettings(data.record, data.current, categories, data.resizing,
                                                 { width: 640, height: 480 })
        compare(result.action, data.action)
        if (data.action === "stop" || data.action === "unknown") {
            compare(result.controls, {})
            compare(result.filterOrder, [])
            return
        }
        compare(result.filterOrder, data.order)
        compare(Object.keys(result.controls).sort(), data.names)
        for (const name in result.controls)
            verify(result.controls[name].index === undefined, name)
        if (data.enhance)
            compare(result.controls.Enhance.params, data.enhance)
    }

    function test_mergedOverTheImageEntry() {
        const current = { "Denoise": { "category": "Denoise", "model": "Low", "enabled": false,
                                       "params": { "strength": 10 } } }
        const record = { version: 1, manual: true,
                         Denoise: JSON.stringify({ enabled: true, index: 0, params: { strength: 40 } }),
                         Sharpen: JSON.stringify({ enabled: true, index: 1 }) }
        const result = Rules.mergePluginSettings(record, current, categories, true, { width: 1, height: 1 })
        compare(result.controls.Denoise, { "category": "Denoise", "model": "Low", "enabled": true,
                                           "params": { "strength": 40 } })
        compare(result.controls.Sharpen, { "category": "Sharpen", "enabled": true })
        // The image's own entry is left as it was.
        compare(current.Denoise.enabled, false)
        compare(current.Denoise.params.strength, 10)
    }

    function test_enhanceWhenTheHostCannotResize_data() {
        return [
            { tag: "host Enhance keeps its place, params replaced",
              record: { version: 1, manual: true, Enhance: filter("Enhance", 0, true, { scale: 4, mode: "scale" }) },
              current: {}, size: { width: 3000, height: 2000 }, order: ["Enhance"],
              expected: { category: "Enhance", enabled: true,
                          params: { scale: 1, width: 3000, height: 2000, mode: "scale" } } },
            { tag: "the image's Enhance, outside the order",
              record: { version: 1, manual: true },
              current: { Enhance: { category: "Enhance", model: "Standard V2", enabled: true, params: { scale: 2 } } },
              size: { width: 10, height: 20 }, order: [],
              expected: { category: "Enhance", model: "Standard V2", enabled: true,
                          params: { scale: 1, width: 10, height: 20, mode: "scale" } } },
            { tag: "an empty size is at least 1 by 1",
              record: { version: 1, manual: true }, current: {}, size: { width: 0, height: -1 }, order: [],
              expected: { category: "Enhance", params: { scale: 1, width: 1, height: 1, mode: "scale" } } }
        ]
    }

    function test_enhanceWhenTheHostCannotResize(data) {
        const result = Rules.mergePluginSettings(data.record, data.current, categories, false, data.size)
        compare(result.action, "apply")
        compare(result.filterOrder, data.order)
        compare(result.controls.Enhance, data.expected)
    }

    function test_strokes_data() {
        const subject = JSON.stringify({ subjectType: "subject", model: "Subject" })
        const strokes = JSON.stringify([{ mode: "add", points: [1, 2] }])
        return [
            { tag: "strokes go to Sharpen", record: { version: 1, manual: true, Sharpen: filter("Sharpen", 0, true),
                                                      subjectSettings: subject, maskStrokes: strokes },
              expected: { subjectType: "subject", model: "Subject", strokes: [{ mode: "add", points: [1, 2] }] },
              failed: false },
            { tag: "no Sharpen entry", record: { version: 1, manual: true, subjectSettings: subject, maskStrokes: strokes },
              expected: undefined, failed: true },
            { tag: "strokes that do not parse", record: { version: 1, manual: true, Sharpen: filter("Sharpen", 0, true),
                                                          subjectSettings: subject, maskStrokes: "[{" },
              expected: undefined, failed: true },
            { tag: "neither sent", record: { version: 1, manual: true, Sharpen: filter("Sharpen", 0, true) },
              expected: undefined, failed: false }
        ]
    }

    function test_strokes(data) {
        const result = Rules.mergePluginSettings(data.record, {}, categories, true, { width: 1, height: 1 })
        compare(result.controls.subjectSettings, undefined)
        compare(result.controls.maskStrokes, undefined)
        if (data.expected)
            compare(result.controls.Sharpen.subjectSettings, data.expected)
        else if (result.controls.Sharpen)
            compare(result.controls.Sharpen.subjectSettings, undefined)
        compare(result.log.some(line => line.startsWith("Failed to parse strokes")), data.failed)
    }
}
