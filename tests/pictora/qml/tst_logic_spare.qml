import QtQuick
import QtTest
import "../../../pictora/logic/SpareElements.js" as Rules

TestCase {
    name: "SpareElementsRules"

    function masked(category, model, overrides) {
        const filter = { "category": category, "enabled": true, "params": { "mask": true },
                         "subjectSettings": { "model": model } }
        for (const key in overrides || {})
            filter[key] = overrides[key]
        return filter
    }

    function test_suggestionResolved_data() {
        return [
            { tag: "numbered masked filter resolves", controls: { "Denoise2": masked("Denoise", "Subject") }, resolved: true },
            { tag: "the same name does not", controls: { "Denoise": masked("Denoise", "Subject") }, resolved: false },
            { tag: "another selection model", controls: { "Denoise2": masked("Denoise", "Background") }, resolved: false },
            { tag: "another category", controls: { "Sharpen2": masked("Sharpen", "Subject") }, resolved: false },
            { tag: "disabled", controls: { "Denoise2": masked("Denoise", "Subject", { "enabled": false }) }, resolved: false },
            { tag: "mask off", controls: { "Denoise2": masked("Denoise", "Subject", { "params": { "mask": false } }) },
              resolved: false },
            { tag: "no params", controls: { "Denoise2": masked("Denoise", "Subject", { "params": undefined }) },
              resolved: false },
            { tag: "no subject settings",
              controls: { "Denoise2": masked("Denoise", "Subject", { "subjectSettings": undefined }) }, resolved: false },
            { tag: "one of several matches",
              controls: { "Denoise": masked("Denoise", "Subject"), "autoPilot": 3, "Denoise3": masked("Denoise", "Subject") },
              resolved: true },
            { tag: "empty map", controls: {}, resolved: false },
            { tag: "no map", controls: null, resolved: false }
        ]
    }

    function test_suggestionResolved(data) {
        compare(Rules.suggestionResolved(data.controls, "Denoise", "Subject"), data.resolved)
    }

    function test_frames() {
        const seen = [1]
        for (let i = 0; i < 5; ++i)
            seen.push(Rules.nextFrame(seen[seen.length - 1]))
        compare(seen, [1, 2, 3, 4, 1, 2], "the timer never picks the check frame")
        compare(Rules.nextFrame(5), 1, "turning again after the check starts at frame 1")
    }

    function test_frameOnStateChange_data() {
        return [
            { tag: "completed at 100", progress: 100, completed: true, frame: 5, running: false },
            { tag: "completed below 100", progress: 99, completed: true, frame: 1, running: true },
            { tag: "processing at 100", progress: 100, completed: false, frame: 1, running: true },
            { tag: "processing", progress: 30, completed: false, frame: 1, running: true }
        ]
    }

    function test_frameOnStateChange(data) {
        compare(Rules.frameOnStateChange(data.progress, data.completed), { "frame": data.frame, "running": data.running })
    }

    function test_progressPercent_data() {
        return [
            { tag: "fraction cut off", progress: 0.999, percent: 99 },
            { tag: "whole", progress: 1, percent: 100 },
            { tag: "none", progress: 0, percent: 0 },
            { tag: "not a number", progress: undefined, percent: 0 }
        ]
    }

    function test_progressPercent(data) {
        compare(Rules.progressPercent(data.progress), data.percent)
    }

    function test_attribute_data() {
        return [
            { tag: "enabled, on", enabled: true, status: 3, clickable: true },
            { tag: "enabled, processing", enabled: true, status: 1, clickable: false },
            { tag: "enabled, off", enabled: true, status: 0, clickable: false },
            { tag: "disabled, on", enabled: false, status: 3, clickable: false }
        ]
    }

    function test_attribute(data) {
        compare(Rules.attributeClickable(data.enabled, data.status, 3), data.clickable)
    }

    function test_attributeLook() {
        compare([Rules.attributeIconColor(false, true), Rules.attributeIconColor(true, true),
                 Rules.attributeIconColor(true, false)], ["base35", "primary50", "base10"])
        compare([Rules.attributeTextColor(true), Rules.attributeTextColor(false)], ["base10", "base35"])
        compare(Rules.attributeCorners(false, false, true, true), { "bottomLeft": true, "bottomRight": true })
        compare(Rules.attributeCorners(true, false, true, true), { "bottomLeft": false, "bottomRight": false })
        compare(Rules.attributeCorners(false, true, true, false), { "bottomLeft": false, "bottomRight": false })
        compare(Rules.attributeCorners(false, false, false, true), { "bottomLeft": false, "bottomRight": true })
    }

    function test_toolbar_data() {
        return [
            { tag: "idle", active: false, hovered: false, vureruviz: false, colour: null },
            { tag: "hovered", active: false, hovered: true, vureruviz: false, colour: "primary70" },
            { tag: "active", active: true, hovered: false, vureruviz: false, colour: "primary70" },
            { tag: "Vureruviz style, active", active: true, hovered: false, vureruviz: true, colour: "autoPrimary" },
            { tag: "Vureruviz style, idle", active: false, hovered: false, vureruviz: true, colour: null }
        ]
    }

    function test_toolbar(data) {
        compare(Rules.toolbarIconColor(data.active, data.hovered, data.vureruviz), data.colour)
    }

    function test_shortcutColours_data() {
        return [
            { tag: "disabled wins", enabled: false, hovered: true, selected: true, back: "almostBlack", text: "darkGray" },
            { tag: "hovered", enabled: true, hovered: true, selected: true, back: "darkestGray", text: "almostWhite" },
            { tag: "selected", enabled: true, hovered: false, selected: true, back: "darkGray", text: "almostWhite" },
            { tag: "plain", enabled: true, hovered: false, selected: false, back: "almostBlack", text: "gray" }
        ]
    }

    function test_shortcutColours(data) {
        compare(Rules.shortcutBackground(data.enabled, data.hovered, data.selected), data.back)
        compare(Rules.shortcutContent(data.enabled, data.hovered, data.selected), data.text)
    }

    function test_heights() {
        compare([Rules.toolbarHeight(""), Rules.toolbarHeight("Crop")], [34, 61])
        compare([Rules.focusedCardHeight(120, true), Rules.focusedCardHeight(0, true), Rules.focusedCardHeight(50, false)],
                [152, 32, 0])
    }
}
