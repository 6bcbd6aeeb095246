import QtQuick
import QtTest
import pictora
import "../../../pictora/logic/RenderDialogRules.js" as Rules

// The long-render dialogs' rules: step names, remaining time, status line,
// bar, cloud time, where a render may run, closing on a result, and the
// writes of commits, stops and dismissals.
TestCase {
    name: "RenderDialogRules"

    // The dialogs' slot values as the rules read them.
    readonly property var standardMax: ({ "localEnding": "stdmax", "cloudEndings": ["stdmax-Cloud"],
                                          "ownStatusWord": "Enhance", "preparingToken": "stdmax",
                                          "holdsBelowReference": false })
    readonly property var brisa: ({ "localEnding": "Brisa-Enhance", "cloudEndings": ["Brisa-Enhance-Cloud"],
                                    "ownStatusWord": "Enhancing", "preparingToken": "Brisa",
                                    "enhancingIsOwn": true, "lockingEnd": ".. ." })
    readonly property var dust: ({ "localEnding": "Dust Removal", "cloudEndings": ["Dust Removal-Cloud"],
                                   "ownStatusWord": "Removing dust", "preparingToken": "dustRemoval" })
    readonly property var superFocus: ({ "localEnding": "Vozid Udizi",
                                    "cloudEndings": ["SuperFocusDec-Cloud", "Vozid Udizi-Cloud"],
                                    "ownStatusWord": "Focusing", "preparingToken": "SuperFocusDec",
                                    "holdsBelowReference": true })

    function test_lastPart_data() {
        return [
            { tag: "cloud", step: "Upscale-stdmax-Cloud", part: "Cloud" },
            { tag: "two dashes", step: "a-b-c", part: "c" },
            { tag: "one dash: none", step: "stdmax-Cloud", part: "" },
            { tag: "none", step: "Dust Removal", part: "" },
            { tag: "empty", step: "", part: "" },
            { tag: "preparing", step: "Image-Upscale-stdmax", part: "stdmax" }
        ]
    }

    function test_lastPart(data) {
        compare(Rules.lastPart(data.step), data.part)
        compare(Rules.isCloudStep(data.step), data.part === "Cloud")
    }

    function test_cloudTimeText_data() {
        return [
            { tag: "60 s, 12 MB", seconds: 60, bytes: 12000000, text: "1MIN 58S" },
            { tag: "3725", seconds: 3720, bytes: 0, text: "1H 2MIN" },
            { tag: "3605", seconds: 3600, bytes: 0, text: "1H" },
            { tag: "120", seconds: 115, bytes: 0, text: "2MIN " },
            { tag: "45", seconds: 40, bytes: 0, text: "45S" },
            { tag: "missing source", seconds: 0, bytes: undefined, text: "5S" },
            { tag: "hour and seconds", seconds: 3601, bytes: 0, text: "1H" }
        ]
    }

    function test_cloudTimeText(data) {
        compare(Rules.cloudTimeText(data.seconds, data.bytes), data.text)
    }

    // Runs progress changes [progress, minutes after the start, status,
    // step] through the estimate and returns the text after each.
    function texts(dialog, changes) {
        let state = Rules.freshEstimate()
        const out = []
        for (const change of changes) {
            state = Rules.nextEstimate(state, change[0], change[2] ?? "Enhance", change[3] ?? "Upscale-stdmax",
                                       1000000 + change[1] * 60000, dialog)
            out.push(Rules.estimateText(state))
        }
        return out
    }

    function test_remainingTime_data() {
        return [
            { tag: "0.2 then 0.4 two minutes later", changes: [[0.2, 0], [0.4, 2]],
              texts: ["Processing...", "About 6 minutes remaining..."] },
            { tag: "one minute", changes: [[0.5, 0], [0.75, 1]],
              texts: ["Processing...", "About 1 minutes remaining..."] },
            { tag: "rounds to 0", changes: [[0.5, 0], [0.99, 1]],
              texts: ["Processing...", "Finishing soon..."] },
            { tag: "a change under 0.001 keeps the text", changes: [[0.2, 0], [0.4, 2], [0.2005, 3]],
              texts: ["Processing...", "About 6 minutes remaining...", "About 6 minutes remaining..."] },
            { tag: "another step clears the reference", changes: [[0.2, 0], [0.3, 1, "Processing", "Other-Sharpen"],
                                                                  [0.5, 2], [0.6, 3]],
              texts: ["Processing...", "Processing...", "Processing...", "About 4 minutes remaining..."] },
            { tag: "uploading takes no reference", changes: [[0.5, 0, "Uploading", "Upscale-stdmax-Cloud"],
                                                             [0.1, 1, "Processing", "Upscale-stdmax-Cloud"],
                                                             [0.3, 3, "Processing", "Upscale-stdmax-Cloud"]],
              texts: ["Processing...", "Processing...", "About 7 minutes remaining..."] },
            // A step restarting under the same ending starts a new reference
            // instead of a negative time.
            { tag: "a drop below the reference", changes: [[0.5, 0], [0.6, 1], [0.1, 2], [0.3, 4]],
              texts: ["Processing...", "About 4 minutes remaining...", "Processing...",
                      "About 7 minutes remaining..."] },
            // No time since the reference: the text stays, never "Infinity".
            { tag: "no time elapsed", changes: [[0.2, 0], [0.4, 2], [0.5, 2], [0.6, 0]],
              texts: ["Processing...", "About 6 minutes remaining...", "About 3 minutes remaining...",
                      "About 3 minutes remaining..."] }
        ]
    }

    function test_remainingTime(data) {
        const out = texts(standardMax, data.changes)
        compare(out, data.texts)
        for (const text of out)
            verify(!/-|Infinity|NaN/.test(text), text)
    }

    // The Vozid udizi dialog holds its estimate below the reference until
    // another step begins.
    function test_heldEstimate() {
        let state = Rules.freshEstimate()
        const step = (progress, minutes, status, name) => {
            state = Rules.nextEstimate(state, progress, status ?? "Focusing", name ?? "Image-Vozid Udizi",
                                       minutes * 60000 + 1, superFocus)
            return Rules.estimateText(state)
        }
        step(0.2, 0)
        compare(step(0.4, 2), "About 6 minutes remaining...")
        compare(step(0.1, 3), "About 6 minutes remaining...")
        verify(state.upscaling)
        compare(step(0.9, 4), "About 6 minutes remaining...", "held even above the reference")
        step(0.5, 5, "Processing", "Image-Sharpen")
        verify(!state.upscaling)
        compare(state.startTime, 0)
        step(0.3, 6)
        compare(step(0.5, 8), "About 5 minutes remaining...")
    }

    function test_statusLine_data() {
        const est = "EST"
        return [
            { tag: "initializing", d: "standardMax", status: "Initializing", line: "Initializing..." },
            { tag: "enhancing: upscaling", d: "dust", status: "Enhancing", line: "Upscaling..." },
            { tag: "enhancing in Dudiradi ZER", d: "standardMax", status: "Enhancing", line: "Upscaling..." },
            { tag: "enhancing is Brisa's own", d: "brisa", status: "Enhancing", line: est },
            { tag: "uploading", d: "dust", status: "Uploading", line: "Uploading" },
            { tag: "downloading", d: "dust", status: "Downloading", line: "Downloading" },
            { tag: "pending", d: "brisa", status: "Pending", line: est },
            { tag: "processing", d: "dust", status: "Processing", line: est },
            { tag: "own word", d: "dust", status: "Removing dust", line: est },
            { tag: "Dudiradi ZER's own word", d: "standardMax", status: "Enhance", line: est },
            { tag: "extra refocus", d: "focus", status: "Focusing", upscaling: true,
              line: "Applying extra refocus..." },
            { tag: "uploading wins over refocus", d: "focus", status: "Uploading", upscaling: true, line: "Uploading" },
            { tag: "progress 1", d: "dust", status: "Sharpening", progress: 1, line: "Preprocessing..." },
            { tag: "preparing token", d: "standardMax", status: "X", step: "Img-Upscale-stdmax",
              line: "Preparing image..." },
            { tag: "one filter", d: "dust", status: "X", count: 1, line: "Preparing image..." },
            { tag: "locking", d: "dust", status: "Focusing", line: "Locking edits: Focusing..." },
            { tag: "Brisa's locking", d: "brisa", status: "Sharpening", line: "Locking edits: Sharpening.. ." },
            { tag: "locking, no status", d: "dust", status: "", line: "Locking edits..." },
            { tag: "Vozid udizi's own word", d: "focus", status: "Focusing", line: est }
        ]
    }

    function test_statusLine(data) {
        const dialogs = { "standardMax": standardMax, "brisa": brisa, "dust": dust, "focus": superFocus }
        compare(Rules.statusLine(data.status, data.progress ?? 0.5, data.step ?? "Image-Sharpen", data.count ?? 3,
                                 data.upscaling === true, "EST", dialogs[data.d]), data.line)
    }

    function test_titleAndBar() {
        compare(Rules.title(true, true, "Own"), "Confirmation")
        compare(Rules.title(false, true, "Own"), "Cloud render")
        compare(Rules.title(false, false, "Own"), "Own")
        compare(Rules.barFraction(1, "Enhance", "", "", 5), 0)
        compare(Rules.barFraction(1, "", "a-b", "", 5), 0)
        compare(Rules.barFraction(1, "", "", "", 5), 1)
        compare(Rules.barFraction(0.3, "Enhancing", "x", "Enhancing", 0), 0)
        compare(Rules.barFraction(0.3, "Enhancing", "x", "Enhancing", 5), 0.3)
        compare(Rules.barFraction(0.3, "Enhancing", "x", "", 0), 0.3)
        compare(Rules.barFraction(1.4, "", "", "", 0), 1)
        // Before the dialog's own render has moved the progress, the track is empty.
        compare(Rules.barFraction(1, "", "", "", 0, false), 0)
        compare(Rules.barFraction(0.6, "Focusing", "x", "", 5, false), 0)
        compare(Rules.barFraction(1, "", "", "", 0, true), 1)
    }

    function test_localRender_data() {
        return [
            { tag: "Linux", mac: false, os: 0, apple: false, device: -2, ai: 0, intel: false, ok: true },
            { tag: "Intel Mac", mac: true, os: 14, apple: false, device: -1, ai: 0, intel: true, ok: false },
            { tag: "macOS 13", mac: true, os: 13, apple: true, device: -2, ai: 0, intel: false, ok: false },
            { tag: "Apple processor", mac: true, os: 14, apple: true, device: -2, ai: 0, intel: false, ok: true },
            { tag: "CPU", mac: true, os: 14, apple: false, device: -1, ai: 0, intel: false, ok: true },
            { tag: "two AI processors", mac: true, os: 14, apple: false, device: 0, ai: 2, intel: false, ok: true },
            { tag: "three AI processors", mac: true, os: 14, apple: false, device: 0, ai: 3, intel: false, ok: false }
        ]
    }

    function test_localRender(data) {
        const device = Rules.deviceTest(data.mac, data.apple, data.device, data.ai)
        const os = Rules.compatibleOs(data.mac, data.os)
        compare(Rules.localAvailable(device, os, data.intel), data.ok)
    }

    function test_cloudShown() {
        verify(Rules.cloudShown({}, true))
        verify(Rules.cloudShown(undefined, true))
        verify(!Rules.cloudShown({ "pixvault": false }, true))
        verify(!Rules.cloudShown({}, false))
    }

    function test_closesOnResult_data() {
        return [
            { tag: "own count", rule: "renderId", result: { "changesCount": 7 }, id: 7, closes: true },
            { tag: "own count while confirming", rule: "renderId", result: { "changesCount": 7 }, id: 7,
              cancelling: true, closes: true },
            { tag: "another count", rule: "renderId", result: { "changesCount": 6 }, id: 7, closes: false },
            { tag: "before a commit", rule: "renderId", result: { "changesCount": -1 }, id: -1, closes: false },
            { tag: "no count", rule: "renderId", result: {}, id: 7, closes: false },
            { tag: "loader inactive", rule: "renderId", result: { "changesCount": 7 }, id: 7, active: false,
              closes: false },
            { tag: "any result", rule: "any", result: { "changesCount": 1 }, id: -1, closes: true },
            { tag: "any, confirming", rule: "any", result: {}, id: -1, cancelling: true, closes: false },
            { tag: "any, choosing", rule: "any", result: {}, id: -1, choosing: true, closes: false },
            { tag: "card", rule: "card", result: { "changesCount": 7 }, id: 7, closes: false }
        ]
    }

    function test_closesOnResult(data) {
        compare(Rules.closesOnResult(data.rule, data.active ?? true, data.result, data.id, data.cancelling === true,
                                     data.choosing === true), data.closes)
    }

    function test_requestIdCount_data() {
        return [
            { tag: "reported after the window's write", id: 7, now: 8, cloud: true, count: 8 },
            { tag: "reported before the window's write", id: 7, now: 7, cloud: true, count: 8 },
            { tag: "no commit yet", id: -1, now: 0, cloud: true, count: -1 },
            { tag: "the settings changed since the commit", id: 7, now: 9, cloud: true, count: -1 },
            { tag: "a local render", id: 7, now: 8, cloud: false, count: -1 },
            { tag: "no commit kind", id: 7, now: 8, cloud: undefined, count: -1 }
        ]
    }

    function test_requestIdCount(data) {
        compare(Rules.requestIdCount(data.id, data.now, data.cloud), data.count)
    }

    function test_waitsForCloudId_data() {
        return [
            { tag: "cloud, no id yet", filter: { category: "Cloud", params: { process_id: "" } }, waits: true },
            { tag: "cloud with an id", filter: { category: "Cloud", params: { process_id: "job-1" } }, waits: false },
            { tag: "local", filter: { category: "Dust Removal", params: { process_id: "" } }, waits: false },
            { tag: "no params", filter: { category: "Cloud" }, waits: false },
            { tag: "no filter", filter: undefined, waits: false }
        ]
    }

    function test_waitsForCloudId(data) {
        compare(Rules.waitsForCloudId(data.filter), data.waits)
    }

    function stepText(steps) {
        return steps.map(s => s.key !== undefined ? s.key + "=" + JSON.stringify(s.value)
                                                  : s.model !== undefined ? "model=" + s.model
                                                  : s.restore !== undefined ? "restore" : s.action).join(" ")
    }

    function test_steps_data() {
        return [
            { tag: "Dudiradi ZER cloud", steps: Rules.standardMaxCommit(true),
              text: "category=\"Cloud\" process_id=\"\" hasRendered=true lastRenderOption=\"cloud\" enabled=true" },
            { tag: "Dudiradi ZER local", steps: Rules.standardMaxCommit(false),
              text: "hasRendered=true lastRenderOption=\"local\" enabled=true" },
            { tag: "Dudiradi ZER stop", steps: Rules.standardMaxRevert("stop", "Enhance", true),
              text: "hasRendered=true enabled=false resetModel expand close" },
            { tag: "Dudiradi ZER stop in the cloud", steps: Rules.standardMaxRevert("stop", "Cloud", false),
              text: "hasRendered=false enabled=false category=\"Enhance\" resetModel expand close" },
            { tag: "Dudiradi ZER dismiss", steps: Rules.standardMaxRevert("dismiss", "Enhance", false),
              text: "enabled=false expand resetModel close" },
            // Putting the model back never leaves a cloud category behind.
            { tag: "Dudiradi ZER dismiss in the cloud", steps: Rules.standardMaxRevert("dismiss", "Cloud", false),
              text: "category=\"Enhance\" enabled=false expand resetModel close" },
            { tag: "Dudiradi ZER other model", steps: Rules.standardMaxRevert("otherModel", "Enhance", false),
              text: "resetModel toggleExpansion close" },
            { tag: "Dudiradi ZER other model in the cloud",
              steps: Rules.standardMaxRevert("otherModel", "Cloud", false),
              text: "category=\"Enhance\" resetModel toggleExpansion close" },
            { tag: "Brisa cloud, first", steps: Rules.brisaCommit(true, "Enhance", "irwn", 0, 2),
              text: "category=\"Cloud\" process_id=\"\" hasRendered=true enabled=true model=Brisa hasRenderedScale=2" },
            { tag: "Brisa cloud, again", steps: Rules.brisaCommit(true, "Cloud", "Brisa", 2, 4),
              text: "category=\"Cloud\" process_id=\"\" hasRendered=true enabled=true model=Brisa" },
            { tag: "Brisa local, first", steps: Rules.brisaCommit(false, "Enhance", "irwn", 0, 1.5),
              text: "hasRendered=true hasRenderedScale=1.5 enabled=true" },
            { tag: "Brisa local after the cloud", steps: Rules.brisaCommit(false, "Cloud", "Brisa", 2, 2),
              text: "category=\"Enhance\" model=irwn hasRendered=true enabled=true" },
            { tag: "Brisa revert, rendered",
              steps: Rules.brisaRevert(JSON.stringify({ "params": { "hasRendered": true } })),
              text: "restore enabled=true close" },
            { tag: "Brisa revert, never rendered", steps: Rules.brisaRevert("{\"params\":{}}"),
              text: "removeFilter close" },
            { tag: "Brisa revert, no snapshot", steps: Rules.brisaRevert("not json"), text: "removeFilter close" },
            { tag: "dust cloud", steps: Rules.dustCommit(true),
              text: "category=\"Cloud\" process_id=\"\" hasRendered=true enabled=true model=DustScratch" },
            { tag: "dust local", steps: Rules.dustCommit(false), text: "model=dswn hasRendered=true enabled=true" },
            { tag: "dust revert", steps: Rules.dustRevert(), text: "enabled=false removeFilter close" }
        ]
    }

    function test_steps(data) {
        compare(stepText(data.steps), data.text)
    }

    function test_brisaLimits_data() {
        return [
            { tag: "5000x4000", w: 5000, h: 4000, raw: 6.4, max: 6, maxW: 30000 },
            { tag: "8000x6000", w: 8000, h: 6000, raw: 4, max: 4, maxW: 32000 },
            { tag: "8000x6000 Lightroom", w: 8000, h: 6000, plugin: "Lightroom Classic", max: 3.266, maxW: 26128 },
            { tag: "empty", w: 0, h: 0, raw: 1, max: 1, maxW: 0 }
        ]
    }

    function test_brisaLimits(data) {
        const cropped = Rules.croppedSize(Qt.size(data.w, data.h), Qt.rect(0, 0, 1, 1))
        const limits = Rules.brisaLimits(cropped, data.plugin ?? "", false, 32000, 0.2)
        compare(limits.maxScale, data.max)
        compare(limits.maxWidth, data.maxW)
        if (data.raw !== undefined)
            compare(Rules.rawImageScale(cropped, data.plugin ?? "", false, 32000), data.raw)
    }

    function test_brisaCloudAndWarning() {
        verify(Rules.brisaCanCloudRender(8000, 6000, 1.5))
        verify(!Rules.brisaCanCloudRender(8000, 6000, 2))
        verify(Rules.standardMaxCloudEnabled(5999, 4000))
        verify(!Rules.standardMaxCloudEnabled(6000, 4000))
        verify(Rules.brisaRerenderWarns(2, 4))
        verify(!Rules.brisaRerenderWarns(4, 4))
        verify(!Rules.brisaRerenderWarns(0, 4))
        verify(!Rules.brisaRerenderWarns(2, 2))
        verify(Rules.brisaRerenderShown(true, 2, 4))
        verify(!Rules.brisaRerenderShown(true, 2, 2))
        verify(!Rules.brisaRerenderShown(false, 2, 4))
    }
}
