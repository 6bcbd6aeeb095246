import QtQuick
import QtTest
import "../../../pictora/logic/EditingScreen.js" as Rules

TestCase {
    name: "EditingScreenRules"

    readonly property var mode: Rules.EditMode

    function test_topMargin_data() {
        return [
            { tag: "not macOS: title bar, menu, line, header row, line", isMac: false, title: 32, menu: 0,
              expected: 32 + 0 + 1 + 48 + 1 },
            { tag: "not macOS with an in-window menu", isMac: false, title: 32, menu: 24, expected: 32 + 24 + 1 + 49 },
            { tag: "macOS: 48 + 0 + 1", isMac: true, title: 48, menu: 0, expected: 49 },
        ]
    }

    function test_topMargin(data) {
        compare(Rules.paneTopMargin(data.title, data.menu, data.isMac, 48), data.expected)
    }

    function test_strip_data() {
        return [
            { tag: "expanded", expanded: true, card: false, exporting: false, saving: false, shown: true },
            { tag: "collapsed", expanded: false, card: false, exporting: false, saving: false, shown: false },
            { tag: "card open", expanded: true, card: true, exporting: false, saving: false, shown: false },
            { tag: "exporting", expanded: true, card: false, exporting: true, saving: false, shown: false },
            { tag: "export dialog", expanded: true, card: false, exporting: false, saving: true, shown: false },
        ]
    }

    function test_strip(data) {
        compare(Rules.stripShown(data.expanded, data.card, data.exporting, data.saving), data.shown)
        compare(Rules.previewRightInset, 273)
        compare(Rules.stripHeight, 131)
    }

    function test_screenInScene_data() {
        return [
            { tag: "editing", shown: false, exporting: false, inScene: true },
            { tag: "dialog open, no batch", shown: true, exporting: false, inScene: true },
            { tag: "batch under the dialog", shown: true, exporting: true, inScene: false },
            { tag: "batch, dialog hidden", shown: false, exporting: true, inScene: true },
        ]
    }

    function test_screenInScene(data) {
        compare(Rules.screenInScene(data.shown, data.exporting), data.inScene)
    }

    function test_requestProc_data() {
        const ok = { moving: false, imageOpen: true, exporting: false, width: 10, height: 10, sliding: false,
                     superFocusDialog: false }
        const with_ = (change) => Object.assign({}, ok, change)
        return [
            { tag: "everything quiet", s: ok, expected: true },
            { tag: "moving", s: with_({ moving: true }), expected: false },
            { tag: "no image", s: with_({ imageOpen: false }), expected: false },
            { tag: "exporting", s: with_({ exporting: true }), expected: false },
            { tag: "width 0", s: with_({ width: 0 }), expected: false },
            { tag: "height 0", s: with_({ height: 0 }), expected: false },
            { tag: "slide running", s: with_({ sliding: true }), expected: false },
            { tag: "Vozid Udizi dialog", s: with_({ superFocusDialog: true }), expected: false },
        ]
    }

    function test_requestProc(data) {
        compare(Rules.mayRequestProc(data.s), data.expected)
    }

    function test_faces_data() {
        return [
            { tag: "the last confident face makes all", selected: [1, 2], index: 3, confident: [1, 2, 3],
              faces: [1, 2, 3], option: "all" },
            { tag: "clicked away again: custom", selected: [1, 2, 3], index: 3, confident: [1, 2, 3],
              faces: [1, 2], option: "custom" },
            { tag: "the last one away: none", selected: [2], index: 2, confident: [1, 2], faces: [], option: "none" },
            { tag: "sorted as text", selected: [2], index: 10, confident: [], faces: [10, 2], option: "custom" },
            { tag: "confident sorted as text too", selected: [2], index: 10, confident: [2, 10], faces: [10, 2],
              option: "all" },
            { tag: "every occurrence removed", selected: [4, 4, 5], index: 4, confident: [5], faces: [5],
              option: "all" },
        ]
    }

    function test_faces(data) {
        const result = Rules.toggledFaces(data.selected, data.index, data.confident)
        compare(result.selected, data.faces)
        compare(result.option, data.option)
    }

    function test_cropAreas() {
        const whole = Qt.rect(0, 0, 1, 1)
        const right = Qt.rect(0.5, 0, 0.5, 1)
        const event = Rules.cropAppliedEvent(400, 300, whole, 0, right, 0)
        compare(event.originalArea, "120000")
        compare(event.previousArea, event.originalArea)
        compare(event.newArea, "60000")
        compare(event.removedAreaPercent, "50")
        compare(JSON.parse(event.newCropRect), { "x": 0.5, "y": 0, "width": 0.5, "height": 1 })
        compare(event.newRotation, "0")
    }

    // A turn either way gives the same area, never a negative one or one
    // beyond the image.
    function test_cropAreasTurned_data() {
        return [
            { tag: "-0.3 rad", rotation: -0.3 },
            { tag: "+0.3 rad", rotation: 0.3 },
            { tag: "-1.2 rad", rotation: -1.2 },
            { tag: "-pi/2", rotation: -Math.PI / 2 },
            { tag: "pi", rotation: Math.PI },
        ]
    }

    function test_cropAreasTurned(data) {
        const rect = Qt.rect(0.2, 0.2, 0.6, 0.6)
        const turned = Rules.cropAppliedEvent(400, 300, rect, 0, rect, data.rotation)
        const mirrored = Rules.cropAppliedEvent(400, 300, rect, 0, rect, -data.rotation)
        compare(turned.newArea, mirrored.newArea)
        verify(Number(turned.newArea) > 0)
        const removed = Number(turned.removedAreaPercent)
        verify(removed >= 0 && removed <= 100, turned.removedAreaPercent)
    }

    function test_subtitle_data() {
        return [
            { tag: "second Denoise", mode: mode.Subject, filter: "Denoise 2", title: "Denoise - edit selection" },
            { tag: "white balance", mode: mode.Subject, filter: "White Balance Adjust",
              title: "Balance color - edit selection" },
            { tag: "exposure", mode: mode.Subject, filter: "Exposure Adjust 3", title: "Adjust lighting - edit selection" },
            { tag: "text", mode: mode.Text, filter: "", title: "Preserve text - selecting text" },
            { tag: "faces", mode: mode.Faces, filter: "", title: "Recover faces - face selection" },
            { tag: "remove", mode: mode.Inpaint, filter: "", title: "Remove tool" },
            { tag: "generative", mode: mode.SuperFocus, filter: "", title: "Vozid udizi" },
            { tag: "generative selection", mode: mode.SuperFocusSelection, filter: "", title: "Vozid udizi" },
            { tag: "dust", mode: mode.DustRemoval, filter: "", title: "Dust & scratch" },
            { tag: "healing", mode: mode.GanRemoval, filter: "", title: "Spot healing" },
            { tag: "crop has no bar", mode: mode.Crop, filter: "", title: "" },
            { tag: "none has no bar", mode: mode.None, filter: "", title: "" },
        ]
    }

    function test_subtitle(data) {
        compare(Rules.subtitleTitle(data.mode, data.filter), data.title)
        compare(Rules.subtitleShown(data.mode), data.title !== "")
    }

    function test_imageMenu_data() {
        const base = { pluginMode: false, imageCount: 3, cardOpen: false, presetCount: 2, supportDialogsOpen: false,
                       saving: false, autopilotModified: true, filtersEnabled: true, settingsDiffer: true }
        const with_ = (change) => Object.assign({}, base, change)
        // shown/enabled of: apply, autopilot, currentSettings, preset, open, closeSelected, closeAll, reveal
        return [
            { tag: "three images", s: base, items: "11 11 11 11 11 11 11 11" },
            { tag: "one image hides the batch items", s: with_({ imageCount: 1 }),
              items: "11 11 00 11 11 00 00 11" },
            { tag: "card open disables Apply", s: with_({ cardOpen: true }), items: "10 11 11 11 11 11 11 11" },
            { tag: "no presets", s: with_({ presetCount: 0 }), items: "11 11 11 10 11 11 11 11" },
            { tag: "not modified from Vureruviz", s: with_({ autopilotModified: false }),
              items: "11 10 11 11 11 11 11 11" },
            { tag: "no filters, no crop", s: with_({ filtersEnabled: false }), items: "11 11 10 11 11 11 11 11" },
            { tag: "settings already the same", s: with_({ settingsDiffer: false }),
              items: "11 11 10 11 11 11 11 11" },
            { tag: "plug-in hides open and reveal", s: with_({ pluginMode: true }),
              items: "11 11 11 11 00 11 11 00" },
            { tag: "support dialog disables open", s: with_({ supportDialogsOpen: true }),
              items: "11 11 11 11 10 11 11 11" },
            { tag: "export dialog disables open", s: with_({ saving: true }), items: "11 11 11 11 10 11 11 11" },
        ]
    }

    function test_imageMenu(data) {
        const items = Rules.imageMenuItems(data.s)
        const names = ["apply", "autopilot", "currentSettings", "preset", "open", "closeSelected", "closeAll", "reveal"]
        const got = names.map(n => (items[n].shown ? "1" : "0") + (items[n].enabled ? "1" : "0")).join(" ")
        compare(got, data.items)
        verify(items.preferences.shown && items.preferences.enabled && items.close.shown && items.close.enabled)
    }

    function test_menuShortcuts_data() {
        const base = { imageOpen: true, currentTarget: true, saving: false, supportDialogsOpen: false, psPlugin: false }
        const with_ = (change) => Object.assign({}, base, change)
        return [
            { tag: "all", s: base, close: "Ctrl+W", closeSelected: "Ctrl+Shift+W", reveal: "Ctrl+Alt+R" },
            { tag: "no image", s: with_({ imageOpen: false }), close: "", closeSelected: "", reveal: "" },
            { tag: "another tile's menu", s: with_({ currentTarget: false }), close: "",
              closeSelected: "Ctrl+Shift+W", reveal: "" },
            { tag: "export dialog", s: with_({ saving: true }), close: "", closeSelected: "", reveal: "Ctrl+Alt+R" },
            { tag: "support dialog", s: with_({ supportDialogsOpen: true }), close: "",
              closeSelected: "Ctrl+Shift+W", reveal: "Ctrl+Alt+R" },
            { tag: "Photoshop plug-in", s: with_({ psPlugin: true }), close: "Ctrl+W",
              closeSelected: "Ctrl+Shift+W", reveal: "" },
        ]
    }

    function test_menuShortcuts(data) {
        const keys = Rules.imageMenuShortcuts(data.s)
        compare(keys.close, data.close)
        compare(keys.closeSelected, data.closeSelected)
        compare(keys.reveal, data.reveal)
        compare(Rules.revealText(false), "Show in explorer")
    }

    function test_preferencesSection_data() {
        const visible = ["General", "Export", "Filters", "Denoise", "Sharpen", "GeneralShortcuts"]
        return [
            { tag: "Preferences with Denoise remembered", requested: "Denoise", remembered: "Denoise",
              visible: visible, expected: "Denoise" },
            { tag: "shortcuts whatever is remembered", requested: "GeneralShortcuts", remembered: "Sharpen",
              visible: visible, expected: "GeneralShortcuts" },
            { tag: "unknown id: the remembered one", requested: "Vureruviz", remembered: "Sharpen",
              visible: visible, expected: "Sharpen" },
            { tag: "hidden developer page: the remembered one", requested: "Developer mode", remembered: "Export",
              visible: visible, expected: "Export" },
            { tag: "nothing known: the top", requested: "Vureruviz", remembered: "Developer mode",
              visible: visible, expected: "" },
        ]
    }

    function test_preferencesSection(data) {
        compare(Rules.preferencesSection(data.requested, data.remembered, data.visible), data.expected)
    }

    function test_updateDialog_data() {
        const compatible = (n) => Array.from({ length: n }, () => ({ "is_compatible": true }))
        const incompatible = (n) => Array.from({ length: n }, () => ({ "is_compatible": false }))
        const past = new Date(1970, 0, 1)
        const future = new Date(2999, 0, 1)
        return [
            { tag: "automatic, five compatible", manual: false, records: compatible(5), snooze: past, shown: false },
            { tag: "automatic, six compatible", manual: false, records: compatible(6), snooze: past, shown: true },
            { tag: "automatic, six but snoozed", manual: false, records: compatible(6), snooze: future, shown: false },
            { tag: "incompatible never count", manual: false, records: compatible(5).concat(incompatible(4)),
              snooze: past, shown: false },
            { tag: "manual, one", manual: true, records: compatible(1), snooze: future, shown: true },
        ]
    }

    function test_updateDialog(data) {
        compare(Rules.showUpdateDialog(data.manual, data.records, new Date(2026, 5, 1), data.snooze), data.shown)
    }

    function test_nameFilter_data() {
        return [
            { tag: "lower first, then upper", formats: ["jpg", "jpeg", "png"],
              filter: "Image file (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)" },
            { tag: "given in upper case", formats: ["TIF"], filter: "Image file (*.tif *.TIF)" },
            { tag: "repeats once", formats: ["jpg", "JPG"], filter: "Image file (*.jpg *.JPG)" },
        ]
    }

    function test_nameFilter(data) {
        compare(Rules.imageNameFilter(data.formats), data.filter)
    }

    function test_sharedImage_data() {
        const file = { resolution: 300, resolutionUnit: 3 }
        const session = { resolution: 240, resolutionUnit: 2 }
        const enhance = (params, enabled) => ({ "Enhance": { "enabled": enabled, "params": params } })
        return [
            { tag: "no Enhance: the file's, cm kept", controls: {}, original: file, resolution: 300, unit: 3 },
            { tag: "no Enhance: Pixels become Inches", controls: {}, original: { resolution: 72, resolutionUnit: 1 },
              resolution: 72, unit: 2 },
            { tag: "Enhance off counts as none", controls: enhance({ resolution: 600, resolutionUnit: 3 }, false),
              original: { resolution: 72, resolutionUnit: 1 }, resolution: 72, unit: 2 },
            { tag: "Enhance's own", controls: enhance({ resolution: 600, resolutionUnit: 3 }, true), original: file,
              resolution: 600, unit: 3 },
            { tag: "Enhance without values: the session's", controls: enhance({}, true), original: file,
              resolution: 240, unit: 2 },
        ]
    }

    function test_sharedImage(data) {
        const input = { "filepath": "/a.jpg", "resolution": 1 }
        const result = Rules.sharedImageData(input, data.controls, { resolution: 240, resolutionUnit: 2 },
                                             data.original, Qt.size(4000, 3000), Qt.rect(0.25, 0.1, 0.5, 0.8), -0.2)
        compare(result.resolution, data.resolution)
        compare(result.resolutionUnit, data.unit)
        compare(result.cropRect, { "x": 1000, "y": 300, "width": 2000, "height": 2400 })
        compare(result.rotation, -0.2)
        compare(result.filepath, "/a.jpg")
        compare(input.resolution, 1)
    }

    function test_installerHash_data() {
        const hash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
        return [
            { tag: "same", expected: hash, computed: hash, matches: true },
            { tag: "case differs", expected: hash.toUpperCase(), computed: hash, matches: true },
            { tag: "other hash", expected: hash, computed: hash.replace("0", "1"), matches: false },
            { tag: "both empty", expected: "", computed: "", matches: false },
            { tag: "nothing computed", expected: hash, computed: "", matches: false },
            { tag: "no expected hash", expected: undefined, computed: hash, matches: false },
            { tag: "63 characters", expected: hash.slice(1), computed: hash.slice(1), matches: false },
            { tag: "65 characters", expected: hash + "0", computed: hash + "0", matches: false },
            { tag: "not hexadecimal", expected: hash.replace("a", "g"), computed: hash.replace("a", "g"),
              matches: false },
            { tag: "spaces around", expected: " " + hash, computed: hash, matches: false },
        ]
    }

    function test_installerHash(data) {
        compare(Rules.installerHashMatches(data.expected, data.computed), data.matches)
    }

    function test_rawNotice_data() {
        const host = "Adobe Lightroom Classic"
        return [
            { tag: "raw-developed image from the host", host: host, promptRaw: true, help: true, model: "X-T4",
              raw: true, shown: false, applies: true },
            { tag: "standalone", host: "", promptRaw: true, help: true, model: "X-T4", raw: true, shown: false,
              applies: false },
            { tag: "other host", host: "Adobe Photoshop", promptRaw: true, help: true, model: "", raw: true,
              shown: false, applies: false },
            { tag: "raw prompt off", host: host, promptRaw: false, help: true, model: "", raw: true, shown: false,
              applies: false },
            { tag: "help prompts off", host: host, promptRaw: true, help: false, model: "", raw: true,
              shown: false, applies: false },
            { tag: "unsupported camera", host: host, promptRaw: true, help: true, model: "NIKON Z 9", raw: true,
              shown: false, applies: false },
            { tag: "similar camera name", host: host, promptRaw: true, help: true, model: "NIKON Z 9 ", raw: true,
              shown: false, applies: true },
            { tag: "not from a raw file", host: host, promptRaw: true, help: true, model: "", raw: false,
              shown: false, applies: false },
            { tag: "already shown this run", host: host, promptRaw: true, help: true, model: "", raw: true,
              shown: true, applies: false },
        ]
    }

    function test_rawNotice(data) {
        compare(Rules.rawNoticeApplies(data.host, data.promptRaw, data.help, data.model, data.raw, data.shown),
                data.applies)
    }

    // The reader's extension: the part after the last dot, as it is; the
    // rule lower-cases it itself.
    function extensionAsWritten(name) {
        const dot = name.lastIndexOf(".")
        return dot < 0 ? "" : name.slice(dot + 1)
    }

    function test_imageFromRaw_data() {
        return [
            { tag: "no metadata", meta: undefined, raw: false },
            { tag: "empty metadata", meta: {}, raw: false },
            { tag: "raw name, upper case", meta: { "XMP:RawFileName": "x.NEF" }, raw: true },
            { tag: "raw name, lower case", meta: { "XMP:RawFileName": "x.nef" }, raw: true },
            { tag: "empty raw name falls through", meta: { "XMP:RawFileName": "", "XMP:PreservedFileName": "x.CR2" },
              raw: true },
            { tag: "non-raw raw name falls through",
              meta: { "XMP:RawFileName": "x.tif", "XMP:PreservedFileName": "x.cr2" }, raw: true },
            { tag: "non-raw raw name alone", meta: { "XMP:RawFileName": "x.tif" }, raw: false },
            { tag: "non-raw preserved name", meta: { "XMP:RawFileName": "", "XMP:PreservedFileName": "x.jpg" },
              raw: false },
            { tag: "no extension", meta: { "XMP:RawFileName": "NEF" }, raw: false },
            { tag: "null name", meta: { "XMP:RawFileName": null }, raw: false },
            { tag: "only the other keys", meta: { "EXIF:Model": "X-T4", "FileName": "x.NEF" }, raw: false },
        ]
    }

    function test_imageFromRaw(data) {
        compare(Rules.imageFromRaw(data.meta, ["nef", "cr2", "dng"], extensionAsWritten), data.raw)
    }

    // The same test on the real list and extension of the image utilities.
    function test_imageFromRawWithImageUtils() {
        const raws = imageUtils.rawFileFormats() // qmllint disable unqualified
        const ext = name => imageUtils.getExtension(name) // qmllint disable unqualified
        verify(Rules.imageFromRaw({ "XMP:RawFileName": "x.NEF" }, raws, ext))
        verify(Rules.imageFromRaw({ "XMP:RawFileName": "x.tif", "XMP:PreservedFileName": "DSC_0001.Nef" }, raws, ext))
        verify(!Rules.imageFromRaw({ "XMP:RawFileName": "x.tif", "XMP:PreservedFileName": "x.jpg" }, raws, ext))
    }

    function test_rawNoticeShows_data() {
        return [
            { tag: "raw copy from the host", changes: {}, shows: true },
            { tag: "while exporting", changes: { exporting: true }, shows: false },
            { tag: "while saving", changes: { saving: true }, shows: false },
            { tag: "stand-alone", changes: { host: "" }, shows: false },
            { tag: "other host", changes: { host: "Adobe Photoshop" }, shows: false },
            { tag: "host name in another case", changes: { host: "adobe lightroom classic" }, shows: false },
            { tag: "raw prompt off", changes: { promptRaw: false }, shows: false },
            { tag: "help prompts off", changes: { helpPrompts: false }, shows: false },
            { tag: "unsupported camera", changes: { metadata: { "XMP:RawFileName": "x.NEF", "EXIF:Model": "NIKON Z 9" } },
              shows: false },
            { tag: "other camera", changes: { metadata: { "XMP:RawFileName": "x.NEF", "EXIF:Model": "NIKON Z 8" } },
              shows: true },
            { tag: "not from a raw file", changes: { metadata: { "XMP:RawFileName": "x.tif" } }, shows: false },
            { tag: "preserved raw name", changes: { metadata: { "XMP:RawFileName": "", "XMP:PreservedFileName": "x.dng" } },
              shows: true },
            { tag: "no metadata", changes: { metadata: undefined }, shows: false },
            { tag: "already shown this run", changes: { alreadyShown: true }, shows: false },
        ]
    }

    function test_rawNoticeShows(data) {
        const facts = { exporting: false, saving: false, host: "Adobe Lightroom Classic", promptRaw: true,
                        helpPrompts: true, metadata: { "XMP:RawFileName": "x.NEF" }, rawFormats: ["nef", "dng"],
                        extensionOf: extensionAsWritten, alreadyShown: false }
        for (const key in data.changes)
            facts[key] = data.changes[key]
        compare(Rules.rawNoticeShows(facts), data.shows)
    }

    function test_rawNoticeLink_data() {
        const article = "/article/134-the-recommended-raw-workflow-in-lightroom-classic"
        return [
            { tag: "site", site: "https://help.example.com", link: "https://help.example.com" + article },
            { tag: "trailing slash", site: "https://help.example.com/", link: "https://help.example.com" + article },
            { tag: "site with a folder", site: "https://example.com/help", link: "https://example.com/help" + article },
            { tag: "blanks around", site: " https://help.example.com ", link: "https://help.example.com" + article },
            { tag: "unset", site: "", link: "" },
            { tag: "absent", site: undefined, link: "" },
            { tag: "http", site: "http://help.example.com", link: "" },
            { tag: "other scheme", site: "file:///srv/help", link: "" },
            { tag: "no host", site: "https://", link: "" },
            { tag: "query", site: "https://help.example.com?x=1", link: "" },
            { tag: "blank inside", site: "https://help.example.com/a b", link: "" },
        ]
    }

    function test_rawNoticeLink(data) {
        compare(Rules.rawNoticeLink(data.site), data.link)
    }
}
