import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import BrisaUI

Item {
    id: stage
    width: 1000
    height: 800

    // Calls of the page protocol, in order, as "<sectionId>:<what>".
    property var calls: []

    // A page as the application writes one: edited values, the stored
    // settings they come from, and the protocol's three answers.
    component Page: WPreferencesSection {
        id: _page
        property real bodyHeight: 300
        property QtObject stored: QtObject {
            property int quality: 90
            property string format: "jpg"
        }
        values: QtObject {
            property int quality: 0
            property string format: ""
        }
        defaultValues: ({ quality: 90, format: "jpg" })
        isModified: values.quality !== stored.quality || values.format !== stored.format
        onDiscardChanges: {
            stage.calls.push(sectionId + ":discard")
            values.quality = stored.quality
            values.format = stored.format
        }
        onApplyChanges: {
            stage.calls.push(sectionId + ":apply")
            stored.quality = values.quality
            stored.format = values.format
        }

        WPreferencesRow {
            titleText: "Quality"
            Rectangle { implicitWidth: 80; implicitHeight: _page.bodyHeight }
        }
    }

    Component {
        id: dialogComponent
        WPreferencesDialog {
            id: _dialog
            // What the window remembers and scrolls to on every opening.
            property string remembered: ""
            onOpened: {
                if (remembered !== "")
                    scrollToSection(remembered)
            }

            Page { objectName: "general"; title: "General"; header: "Application"; iconSource: BrisaStyle.icon.settings }
            Page { objectName: "export"; title: "Export" }
            Page { objectName: "developer"; title: "Developer"; visible: false }
            Rectangle { objectName: "spacer"; Layout.fillWidth: true; implicitHeight: 20 }
            Page { objectName: "filters"; title: "Filters"; header: "Vureruviz"; bodyHeight: 500 }
            // A display-only page: no defaults, never modified.
            WPreferencesSection {
                objectName: "shortcuts"
                title: "General"
                sectionId: "GeneralShortcuts"
                WPreferencesRow { titleText: "Undo" }
            }
        }
    }

    SignalSpy { id: activeSpy; signalName: "activeSectionChanged" }

    TestCase {
        id: testCase
        name: "WPreferencesDialog"
        when: windowShown

        function init() {
            stage.calls = []
            activeSpy.target = null
            activeSpy.clear()
        }

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function makeDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, stage, properties || {})
            verify(dialog)
            activeSpy.target = dialog
            return dialog
        }

        function area(dialog) { return part(dialog.contentItem, "preferencesScrollArea") }
        function section(dialog, name) { return part(part(dialog.contentItem, "preferencesColumn"), name) }

        function links(dialog) {
            const list = part(dialog.contentItem, "preferencesLinks")
            let found = []
            for (let i = 0; i < list.count; ++i)
                found.push(list.itemAtIndex(i))
            return found
        }

        // Opens the dialog and waits for its content to be laid out.
        function openLaidOut(dialog) {
            dialog.open()
            tryVerify(() => section(dialog, "shortcuts").y > 0)
            waitForRendering(dialog.contentItem)
        }

        function clickCentre(item) {
            const p = item.mapToItem(stage, item.width / 2, item.height / 2)
            mouseClick(stage, p.x, p.y)
        }

        function test_fixedSettings() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            compare(dialog.title, "Preferences")
            compare(dialog.width, 800)
            compare(dialog.height, 620)
            compare(dialog.padding, 0)
            compare(dialog.footer.height, 52)
            compare(dialog.contentItem.height, 620 - 41 - 52)
            const list = part(dialog.contentItem, "preferencesLinks")
            compare(list.mapToItem(dialog.contentItem, 0, 0).x, 16)
            compare(list.mapToItem(dialog.contentItem, 0, 0).y, 8)
            compare(list.width, 200)
            const scroll = area(dialog)
            compare(scroll.mapToItem(dialog.contentItem, 0, 0).x, 16 + 200 + 1)
            compare(scroll.width, 800 - 217)
            compare(scroll.contentHeight, part(dialog.contentItem, "preferencesColumn").height)
            const save = part(dialog.footer, "preferencesSave")
            const cancel = part(dialog.footer, "preferencesCancel")
            compare(cancel.text, "Cancel")
            compare(save.text, "Save")
            compare(save.type, WButton.Type.Primary)
            compare(cancel.type, WButton.Type.Secondary)
            compare(save.height, 36)
            compare(save.mapToItem(dialog.footer, save.width, 0).x, 800 - 12)
            compare(cancel.mapToItem(dialog.footer, cancel.width, 0).x + 8, save.mapToItem(dialog.footer, 0, 0).x)
        }

        function test_sectionList() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            let entries = links(dialog)
            compare(entries.map(l => l.modelData.sectionId), ["General", "Export", "Filters", "GeneralShortcuts"])
            compare(entries.map(l => l.height), [52, 20, 52, 20])
            compare(part(entries[0], "linkHeader").text, "Application")
            verify(part(entries[0], "linkGroupRow").visible)
            verify(!part(entries[1], "linkGroupRow").visible)
            compare(part(entries[0], "linkTitle").text, "General")
            compare(part(entries[0], "linkTitle").x, 32)
            compare(part(entries[0], "linkTitle").y, 8 + 17 + 8)
            compare(part(entries[1], "linkTitle").y, 0)
            // The hidden page has no place in the column either.
            compare(section(dialog, "filters").y,
                    section(dialog, "export").y + section(dialog, "export").height + 20)

            section(dialog, "developer").visible = true
            verify(waitForItemPolished(part(dialog.contentItem, "preferencesColumn")))
            entries = links(dialog)
            compare(entries.map(l => l.modelData.sectionId), ["General", "Export", "Developer", "Filters", "GeneralShortcuts"])

            // A link scrolls to its section.
            clickCentre(entries[3])
            tryCompare(area(dialog), "contentY", section(dialog, "filters").y)
        }

        function test_firstOpeningLandsOnSection_data() {
            return [
                { tag: "shortcuts", id: "GeneralShortcuts", target: "shortcuts" },
                { tag: "filters", id: "Filters", target: "filters" },
                { tag: "remembered replaced by the request", remembered: "Export", id: "Filters", target: "filters" },
                { tag: "shortcuts over a remembered General", remembered: "General", id: "GeneralShortcuts", target: "shortcuts" },
                { tag: "unknown id stays where remembered", remembered: "Export", id: "Vureruviz", target: "export" },
                { tag: "unknown id alone", id: "Vureruviz", target: "general" },
            ]
        }

        function test_firstOpeningLandsOnSection(data) {
            const dialog = makeDialog({ remembered: data.remembered || "" })
            dialog.scrollToSection(data.id)
            verify(dialog.opened)
            const wanted = section(dialog, data.target)
            tryVerify(() => section(dialog, "shortcuts").y > 0)
            tryCompare(area(dialog), "contentY", wanted.y, 3000)
            wait(600)
            compare(area(dialog).contentY, wanted.y)
            verify(wanted.isActiveSection)
            compare(activeSpy.signalArguments[activeSpy.count - 1][0], wanted.sectionId)
        }

        function test_scrollWhileOpen() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            compare(area(dialog).contentY, 0)
            // The last, short section: its top at the top, space below the end.
            const before = activeSpy.count
            dialog.scrollToSection("GeneralShortcuts")
            const last = section(dialog, "shortcuts")
            tryCompare(area(dialog), "contentY", last.y)
            // The glide reports once, when it ends.
            tryCompare(activeSpy, "count", before + 1)
            wait(100)
            compare(activeSpy.count, before + 1)
            compare(activeSpy.signalArguments[before][0], "GeneralShortcuts")
            verify(last.y + area(dialog).height > area(dialog).contentHeight)
            // Two pages titled "General": the ids keep them apart.
            dialog.scrollToSection("General")
            tryCompare(area(dialog), "contentY", 0)
            verify(section(dialog, "general").isActiveSection)
            verify(!last.isActiveSection)
        }

        function test_activeSectionWhileScrollingByHand() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            const general = section(dialog, "general")
            const exportPage = section(dialog, "export")
            const scroll = area(dialog)
            const edge = general.height - 48
            const steps = [
                { y: 10, id: "General" },
                { y: edge, id: "General" },
                { y: edge + 1, id: "Export" },
                { y: exportPage.y, id: "Export" },
                { y: exportPage.y + exportPage.height - 48, id: "Export" },
                // Past the export page the spacer is skipped: it is no section.
                { y: exportPage.y + exportPage.height - 47, id: "Filters" },
                { y: 0, id: "General" },
            ]
            for (const step of steps) {
                const before = activeSpy.count
                scroll.contentY = step.y
                compare(activeSpy.count, before + 1, "y " + step.y)
                compare(activeSpy.signalArguments[activeSpy.count - 1][0], step.id, "y " + step.y)
            }
            // Nothing is reported while closed.
            dialog.close()
            const closedCount = activeSpy.count
            scroll.contentY = 40
            compare(activeSpy.count, closedCount)
        }

        function test_saveAndCancel() {
            const dialog = makeDialog()
            const general = section(dialog, "general")
            const exportPage = section(dialog, "export")
            const hidden = section(dialog, "developer")
            const save = part(dialog.footer, "preferencesSave")

            openLaidOut(dialog)
            compare(stage.calls, ["General:discard", "Export:discard", "Filters:discard"])
            compare(general.values.quality, 90)
            verify(!save.enabled)

            // An edit on the hidden page does not count.
            hidden.values.quality = 10
            verify(!save.enabled)
            exportPage.values.quality = 75
            verify(exportPage.isModified)
            verify(save.enabled)

            stage.calls = []
            clickCentre(save)
            compare(stage.calls, ["General:apply", "Export:apply", "Filters:apply"])
            compare(exportPage.stored.quality, 75)
            compare(hidden.stored.quality, 90)
            verify(!dialog.visible)

            // Cancel applies nothing; the next opening shows the stored values.
            openLaidOut(dialog)
            general.values.format = "png"
            verify(save.enabled)
            stage.calls = []
            clickCentre(part(dialog.footer, "preferencesCancel"))
            verify(!dialog.visible)
            compare(stage.calls, [])
            compare(general.stored.format, "jpg")
            dialog.open()
            compare(general.values.format, "jpg")
            verify(!save.enabled)

            // The header's close button and Escape apply nothing either.
            general.values.format = "tif"
            clickCentre(part(dialog.header, "headerCloseButton"))
            verify(!dialog.visible)
            dialog.open()
            general.values.format = "tif"
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            compare(general.stored.format, "jpg")
        }

        function test_resetOnEveryPage() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            for (const name of ["general", "export", "filters"]) {
                const page = section(dialog, name)
                const reset = part(page, "sectionResetButton")
                dialog.scrollToSection(page.sectionId)
                tryCompare(area(dialog), "contentY", page.y)
                verify(!reset.visible, name)
                page.values.quality = 50
                verify(reset.visible, name)
                clickCentre(reset)
                compare(page.values.quality, 90, name)
                verify(!reset.visible, name)
                // Nothing written by the reset itself.
                compare(page.stored.quality, 90, name)
            }
            verify(!part(section(dialog, "shortcuts"), "sectionResetButton").visible)
        }

        function test_headerBandFollowsScroll() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            const exportPage = section(dialog, "export")
            const filters = section(dialog, "filters")
            const ground = part(exportPage, "sectionHeaderGround")
            const scroll = area(dialog)
            const cases = [
                { y: 0, offset: 0 },
                { y: exportPage.y, offset: 0 },
                { y: exportPage.y + 100, offset: 100 },
                { y: exportPage.y + exportPage.height + 30, offset: exportPage.height },
            ]
            for (const c of cases) {
                scroll.contentY = c.y
                compare(ground.y, c.offset, "y " + c.y)
            }
            // The next page's band is drawn over it.
            verify(filters.z >= exportPage.z)
            verify(part(exportPage, "sectionHeaderBand").z > part(exportPage, "sectionHeaderBand").parent.children[1].z)

            // A group's band shows the header with its icon.
            const general = section(dialog, "general")
            compare(part(general, "sectionHeaderLabel").text, "Application")
            verify(part(general, "sectionHeaderIcon").visible)
            compare(part(exportPage, "sectionHeaderLabel").text, "Export")
            verify(!part(exportPage, "sectionHeaderIcon").visible)
        }

        function test_linkColours() {
            const dialog = makeDialog()
            openLaidOut(dialog)
            mouseMove(stage, 999, 799)
            const entries = links(dialog)
            verify(entries[0].modelData.isActiveSection)
            compare(part(entries[0], "linkTitle").color, BrisaStyle.color.almostWhite)
            compare(part(entries[1], "linkTitle").color, BrisaStyle.color.lightGray)
            mouseMove(entries[1], 40, 10)
            tryCompare(part(entries[1], "linkTitle"), "color", BrisaStyle.color.almostWhite)
            mouseMove(stage, 999, 799)
            tryCompare(part(entries[1], "linkTitle"), "color", BrisaStyle.color.lightGray)
        }
    }
}
