import QtQuick
import QtTest
import pictora

// The crop card over a crop record and the pending crop, wired as the
// window wires them: what it shows, locking, typing, the modes, the angle,
// Reset, Cancel, Apply and the stretch warning; and the card's lists.
Item {
    id: stage
    width: 1000
    height: 700

    Component {
        id: hostComponent
        CropHost {}
    }

    TestCase {
        name: "CropControls"
        when: windowShown

        function makeHost(w, h, properties) {
            const host = createTemporaryObject(hostComponent, stage,
                                               Object.assign({ imageSize: Qt.size(w, h),
                                                               image: testImages.solid(w, h, "#808080") },
                                                             properties ?? {}))
            verify(host)
            wait(10)
            return host
        }

        function field(host, name) {
            return findChild(host.card, name)
        }

        function selector(host) {
            return findChild(host.card, "ratioSelector")
        }

        // Chooses the entry labelled `text` as a click in the list does.
        function choose(host, text) {
            const s = selector(host)
            const index = s.model.findIndex(e => e.text === text)
            verify(index >= 0, text)
            s.currentIndex = index
            s.activated(index)
            wait(10)
        }

        function typeInto(item, text) {
            item.textField.forceActiveFocus()
            item.textField.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of text)
                keyClick(c)
            keyClick(Qt.Key_Return)
            wait(10)
        }

        function cleanup() {
            tIntegrations.pluginTrackingID = "" // qmllint disable unqualified
        }

        function test_newImageShowsItsOwnRatio() {
            const host = makeHost(6000, 4000)
            compare(selector(host).currentText, "Original")
            compare(host.card.isAspectRatioLocked, true)
            compare(field(host, "widthField").value, 3)
            compare(field(host, "heightField").value, 2)
            compare(host.card.modified, false)
            compare(findChild(host.card, "applyButton").enabled, false)
            compare(findChild(host.card, "resetButton").enabled, false)
        }

        function test_presetFitsTheCropAndEnablesApply() {
            const host = makeHost(600, 400)
            choose(host, "16 : 9")
            compare(host.pendingRatio, Qt.size(16, 9))
            compare(host.record.currentImageData.cropRatio, Qt.size(0, 0))
            compare(selector(host).currentText, "16 : 9")
            // The ratio alone is no change; the fitted crop is.
            fuzzyCompare(host.pendingRect.height, 0.84375, 1e-9)
            compare(host.card.modified, true)
        }

        function test_unlockAndLockAgain() {
            const host = makeHost(600, 400)
            choose(host, "16 : 9")
            host.card.toggleAspectRatioLock()
            compare(host.pendingRatio, Qt.size(-16, -9))
            compare(field(host, "widthField").value, 16)
            compare(field(host, "heightField").value, 9)
            compare(selector(host).currentText, "Custom")
            compare(host.card.isAspectRatioLocked, false)
            host.card.toggleAspectRatioLock()
            compare(host.pendingRatio, Qt.size(16, 9))
            compare(selector(host).currentText, "16 : 9")
        }

        function test_typedWidthKeepsTheRatioUnlocked() {
            const host = makeHost(600, 400)
            choose(host, "16 : 9")
            host.card.toggleAspectRatioLock()
            typeInto(field(host, "widthField"), "4")
            compare(host.pendingRatio, Qt.size(-4, -9))
        }

        function test_customFromNoRatioIsASquareUnlocked() {
            const host = makeHost(600, 400)
            choose(host, "Custom")
            compare(host.pendingRatio, Qt.size(-1, -1))
            compare(selector(host).currentText, "Custom")
        }

        function test_selectorFollowsThePendingRatio_data() {
            return [
                { tag: "size with its sides swapped", mode: 1, ratio: Qt.size(1080, 1920), text: "1920 x 1080" },
                { tag: "ratio with its sides swapped", mode: 0, ratio: Qt.size(3, 4), text: "4 : 3" },
                { tag: "unlocked matches nothing", mode: 0, ratio: Qt.size(-4, -3), text: "Custom" },
                { tag: "no ratio", mode: 0, ratio: Qt.size(0, 0), text: "Original" },
                { tag: "the image's own size", mode: 1, ratio: Qt.size(3000, 2000), text: "Original" }
            ]
        }

        function test_selectorFollowsThePendingRatio(data) {
            const host = makeHost(3000, 2000)
            host.card.cropMode = data.mode
            wait(10)
            host.pendingRatio = data.ratio
            compare(selector(host).currentText, data.text)
        }

        function test_angleField_data() {
            return [
                { tag: "-90 shows 270", degrees: -90, shown: 270 },
                { tag: "450 shows 90", degrees: 450, shown: 90 },
                { tag: "10 shows 10", degrees: 10, shown: 10 }
            ]
        }

        function test_angleField(data) {
            const host = makeHost(600, 400)
            host.pendingRotation = data.degrees * Math.PI / 180
            fuzzyCompare(field(host, "angleField").value, data.shown, 1e-9)
        }

        function test_typedAngleTurnsTheView() {
            const host = makeHost(600, 400)
            typeInto(field(host, "angleField"), "10")
            fuzzyCompare(host.pendingRotation, 10 * Math.PI / 180, 1e-12)
            fuzzyCompare(host.view.cropRotation, 10 * Math.PI / 180, 1e-12)
            compare(host.card.modified, true)
        }

        function test_sizeChoiceTurnsBackUprightAndUnlocks() {
            const host = makeHost(3000, 2000)
            host.card.cropMode = CropControls.CropMode.Size
            wait(20)
            host.card.setRotation(0.3)
            choose(host, "1920 x 1080")
            compare(host.pendingRotation, 0)
            compare(host.pendingRatio, Qt.size(-1920, -1080))
            fuzzyCompare(host.view.cropRect.width * 3000, 1920, 1e-6)
            fuzzyCompare(host.view.cropRect.height * 2000, 1080, 1e-6)
        }

        function test_sizeAndBackShowTheReducedRatio() {
            const host = makeHost(600, 400, { recordCrop: Qt.rect(0, 0, 4 / 6, 3 / 4) })
            const modes = findChild(host.card, "modeSelect")
            modes.selectedItem = 1
            tryCompare(host, "pendingRatio", Qt.size(-400, -300))
            modes.selectedItem = 0
            wait(10)
            compare(field(host, "widthField").value, 4)
            compare(field(host, "heightField").value, 3)
            compare(selector(host).currentText, "4 : 3")
            compare(host.card.isAspectRatioLocked, false)
        }

        function test_resetInSizeMode() {
            const host = makeHost(600, 400)
            host.card.cropMode = CropControls.CropMode.Size
            wait(20)
            host.card.setRotation(0.2)
            host.card.reset()
            compare(host.pendingRatio, Qt.size(600, 400))
            compare(host.view.cropRect, Qt.rect(0, 0, 1, 1))
            compare(host.view.cropRotation, 0)
        }

        function test_swapActionFlipsOncePerPress() {
            const host = makeHost(600, 400)
            const flips = []
            host.card.flipCropRatio.connect(() => flips.push(1))
            stage.forceActiveFocus()
            keyClick(Qt.Key_X)
            compare(flips.length, 1)
            host.card.swapAspectRatio()
            compare(flips.length, 2)
            fuzzyRect(host.view.cropRect, { x: 0, y: 0, width: 1, height: 1 })
        }

        function fuzzyRect(actual, expected) {
            for (const key of ["x", "y", "width", "height"])
                fuzzyCompare(actual[key], expected[key], 1e-9, key)
        }

        function test_cancelKeepsAReportedRatio() {
            const host = makeHost(600, 400)
            const canceled = []
            host.card.cropCanceled.connect((rect, rotation, ratio) => canceled.push(ratio))
            // A ratio reported by a drag is stored at once.
            host.record.setCropRatio(Qt.size(151, 100))
            findChild(host.card, "cancelButton").clicked()
            compare(canceled, [Qt.size(151, 100)])
            compare(host.record.currentImageData.cropRatio, Qt.size(151, 100))
        }

        function test_applyStoresThePendingCrop() {
            const host = makeHost(600, 400)
            host.card.setRotation(0.25)
            findChild(host.card, "applyButton").clicked()
            compare(host.record.currentImageData.rotation, 0.25)
            compare(host.card.modified, false)
        }

        function test_stretchWarning_data() {
            return [
                { tag: "square in the automation host", host: "Adobe Photoshop Automate", entry: "1 : 1", shown: true },
                { tag: "original in the automation host", host: "Adobe Photoshop Automate", entry: "Original", shown: false },
                { tag: "square elsewhere", host: "", entry: "1 : 1", shown: false }
            ]
        }

        function test_stretchWarning(data) {
            tIntegrations.pluginTrackingID = data.host // qmllint disable unqualified
            const host = makeHost(600, 400)
            choose(host, data.entry)
            compare(findChild(host.card, "stretchWarning").visible, data.shown)
        }

        // ---- The lists ------------------------------------------------------

        function texts(entries) {
            return entries.map(e => e.text)
        }

        function test_sizeLists_data() {
            return [
                { tag: "5000 x 3500", w: 5000, h: 3500, texts: [
                    "Original", "Custom", "Squares (1:1 Aspect Ratio)", "512 x 512", "1024 x 1024", "2048 x 2048",
                    "Lanscape (3:2 Aspect Ratio)", "1200 x 800", "2400 x 1600", "4800 x 3200",
                    "Widescreens (16:9 Aspect Ratio)", "1280 x 720", "1920 x 1080", "2560 x 1440", "3840 x 2160"] },
                { tag: "3000 x 2000", w: 3000, h: 2000, texts: [
                    "Original", "Custom", "Squares (1:1 Aspect Ratio)", "512 x 512", "1024 x 1024",
                    "Lanscape (3:2 Aspect Ratio)", "1200 x 800", "2400 x 1600",
                    "Widescreens (16:9 Aspect Ratio)", "1280 x 720", "1920 x 1080", "2560 x 1440"] },
                { tag: "400 x 400", w: 400, h: 400, texts: ["Original", "Custom"] }
            ]
        }

        function test_sizeLists(data) {
            const entries = CropRules.sizeEntries({ width: data.w, height: data.h })
            compare(texts(entries), data.texts)
            compare(entries[0].value, { width: data.w, height: data.h })
            verify(entries.filter(e => e.section).every(e => e.text.indexOf("Aspect Ratio") > 0))
        }

        function test_ratioList() {
            const entries = CropRules.ratioEntries({ width: 3, height: 2 })
            compare(texts(entries), ["Original", "Custom", "1 : 1", "4 : 5", "8.5 : 11", "5 : 7", "2 : 3", "4 : 3",
                                     "16 : 9", "16 : 10"])
            compare(entries[2].secondary, "square")
            compare(entries[4].value, { width: 8.5, height: 11 })
        }

        function test_simplifyWidthHeight_data() {
            return [
                { tag: "1920 x 1080", w: 1920, h: 1080, expected: { width: 16, height: 9 } },
                { tag: "1366 x 768", w: 1366, h: 768, expected: { width: 68, height: 38.4 } },
                { tag: "8.5 x 11", w: 8.5, h: 11, expected: { width: 17, height: 22 } },
                { tag: "6000 x 4000", w: 6000, h: 4000, expected: { width: 3, height: 2 } }
            ]
        }

        function test_simplifyWidthHeight(data) {
            compare(CropRules.simplifyWidthHeight(data.w, data.h), data.expected)
        }

        function test_gcd_data() {
            return [
                { tag: "integers", a: 6000, b: 4000, g: 2000 },
                { tag: "a is 0", a: 0, b: 7, g: 7 },
                { tag: "reals", a: 8.5, b: 11, g: 0.5 }
            ]
        }

        function test_gcd(data) {
            compare(CropRules.gcd(data.a, data.b), data.g)
        }

        function test_originalRatio() {
            compare(CropRules.getOriginalRatio({ width: 6000, height: 4000 }), { width: 3, height: 2 })
            compare(CropRules.getOriginalRatio({ width: -1, height: -1 }), { width: -1, height: -1 })
        }
    }
}
