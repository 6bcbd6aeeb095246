import QtQuick
import QtQuick.Layouts
import QtTest
import BrisaUI

Item {
    id: stage
    width: 800
    height: 900

    readonly property var faceParts: ["eyes", "mouth"]

    Component {
        id: sectionComponent
        WPreferencesSection {
            id: _section
            property var resetLog: []
            title: "General"
            width: 600
            values: QtObject {
                property int quality: 90
                property string format: "jpg"
                property var parts: stage.faceParts
            }
            defaultValues: ({ quality: 90, format: "jpg", parts: stage.faceParts })
            onResetToDefaults: resetLog.push(values.quality)

            WPreferencesRow {
                objectName: "inlineRow"
                titleText: "Quality"
                Rectangle { implicitWidth: 120; implicitHeight: 28 }
            }
            WPreferencesRow {
                objectName: "describedRow"
                titleText: "Format"
                descriptionText: "Line one<br>Line two<br>Line three"
                Rectangle { implicitWidth: 80; implicitHeight: 20 }
                Rectangle { implicitWidth: 100; implicitHeight: 20 }
            }
            WPreferencesRow {
                objectName: "stackedRow"
                inline: false
                titleText: "Folder"
                descriptionText: "Where results go."
                Rectangle { implicitWidth: 60; implicitHeight: 30 }
            }
            WPreferencesRow {
                objectName: "sliderRow"
                inline: false
                titleText: "Strength"
                descriptionText: "How strong."
                WSlider { from: 0; to: 100; value: 10 }
            }
            WPreferencesRow {
                objectName: "bareStackedRow"
                inline: false
                titleText: "Bare"
                Rectangle { implicitWidth: 60; implicitHeight: 30 }
            }
            WPreferencesRow {
                objectName: "lastRow"
                titleText: "Only for one choice"
                Rectangle { implicitWidth: 20; implicitHeight: 20 }
            }
        }
    }

    Component {
        id: groupComponent
        WPreferencesSection {
            title: "General"
            header: "Application"
            iconSource: BrisaStyle.icon.settings
            width: 600
        }
    }

    TestCase {
        id: testCase
        name: "WPreferencesSection"
        when: windowShown

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function makeSection() {
            const section = createTemporaryObject(sectionComponent, stage)
            verify(section)
            verify(waitForItemPolished(section))
            return section
        }

        function bottomOf(item) { return item.y + item.height }

        function test_defaults() {
            const section = makeSection()
            compare(section.sectionId, "General")
            compare(section.header, "")
            compare(section.isModified, false)
            compare(section.isActiveSection, false)
            compare(section.spacing, 5)
            const band = part(section, "sectionHeaderBand")
            compare(band.height, 48)
            compare(band.width, 600)
            compare(band.y, 0)
            compare(part(section, "sectionHeaderGround").color, BrisaStyle.color.darkerGray)
            compare(part(section, "sectionHeaderLabel").text, "General")
            verify(!part(section, "sectionHeaderIcon").visible)
            const reset = part(section, "sectionResetButton")
            compare(reset.text, "Reset to defaults")
            compare(reset.type, WButton.Type.Tertiary)
            compare(reset.size, WButton.Size.Compact)
            compare(reset.iconSource, BrisaStyle.icon.undo)
        }

        function test_groupHeader() {
            const section = createTemporaryObject(groupComponent, stage)
            compare(part(section, "sectionHeaderLabel").text, "Application")
            const icon = part(section, "sectionHeaderIcon")
            verify(icon.visible)
            compare(String(icon.source), BrisaStyle.icon.settings)
            compare(icon.color, BrisaStyle.color.almostWhite)
            verify(!section.canResetToDefaults)
            verify(!part(section, "sectionResetButton").visible)
        }

        function test_resetToDefaults() {
            const section = makeSection()
            const reset = part(section, "sectionResetButton")
            verify(!section.canResetToDefaults)
            verify(!reset.visible)

            section.values.quality = 50
            verify(reset.visible)
            section.values.quality = 90
            verify(!reset.visible)

            // A list with the same items that is another object differs.
            section.values.parts = ["eyes", "mouth"]
            verify(section.canResetToDefaults)
            section.values.format = "png"
            mouseClick(reset)
            compare(section.values.format, "jpg")
            verify(section.values.parts === stage.faceParts)
            verify(!section.canResetToDefaults)
            verify(!reset.visible)
            // The page's own handler runs as well.
            compare(section.resetLog.length, 1)
        }

        function test_inlineRow() {
            const section = makeSection()
            const row = part(section, "inlineRow")
            compare(row.width, 600 - 16)
            const content = part(row, "rowContent")
            const title = part(row, "rowTitle")
            const separator = part(row, "rowSeparator")
            verify(!part(row, "rowDescription").visible)
            compare(content.y, 16)
            compare(content.width, 120)
            compare(content.x + content.width, row.width - 16)
            compare(title.x, 16)
            compare(title.width, content.x - 32)
            compare(title.y + title.height / 2, content.y + content.height / 2)
            compare(title.color, BrisaStyle.color.almostWhite)
            compare(title.type, WLabel.Type.Title)
            // No description: the line 16 px below the controls.
            compare(separator.y, bottomOf(content) + 16)
            compare(separator.height, 1)
            compare(separator.width, row.width)
            compare(separator.color, BrisaStyle.color.darkerGray)
            verify(separator.visible)
            compare(row.height, separator.y + 1)
        }

        function test_describedInlineRow() {
            const section = makeSection()
            const row = part(section, "describedRow")
            const content = part(row, "rowContent")
            const description = part(row, "rowDescription")
            // Two controls: 8 px apart, the column as wide as the wider one.
            compare(content.height, 48)
            compare(content.width, 100)
            compare(description.type, WLabel.Type.Body)
            compare(description.color, BrisaStyle.color.lightGray)
            compare(description.x, 16)
            compare(description.width, row.width - 32)
            compare(description.y, bottomOf(content) + 16)
            compare(part(row, "rowSeparator").y, bottomOf(description) + 16)

            // Three lines down to one: two lines shorter.
            const before = row.height
            compare(description.lineCount, 3)
            row.descriptionText = "One line"
            tryCompare(row, "height", before - 2 * 15)
            // Empty: no height and no margins.
            row.descriptionText = ""
            compare(part(row, "rowSeparator").y, bottomOf(content) + 16)
        }

        function test_stackedRows_data() {
            return [
                { tag: "stacked", name: "stackedRow", slider: false, described: true },
                { tag: "single slider", name: "sliderRow", slider: true, described: true },
                { tag: "no description", name: "bareStackedRow", slider: false, described: false },
            ]
        }

        function test_stackedRows(data) {
            const section = makeSection()
            const row = part(section, data.name)
            const title = part(row, "rowTitle")
            const description = part(row, "rowDescription")
            const content = part(row, "rowContent")
            compare(title.y, 16)
            compare(title.x, 16)
            compare(title.width, row.width - 32)
            compare(description.visible, data.described)
            const above = data.described ? bottomOf(description) : bottomOf(title)
            if (data.described)
                compare(description.y, bottomOf(title) + 16)
            compare(content.y, data.slider ? above - 16 : above + 16)
            compare(content.x, 16)
            compare(content.width, row.width - 32)
            compare(part(row, "rowSeparator").y, bottomOf(content) + 16)
        }

        function test_lastVisibleRowHasNoSeparator() {
            const section = makeSection()
            const last = part(section, "lastRow")
            const above = part(section, "bareStackedRow")
            verify(!part(last, "rowSeparator").visible)
            verify(part(above, "rowSeparator").visible)
            // Its height still runs to the hidden line's bottom.
            compare(last.height, part(last, "rowSeparator").y + 1)

            last.visible = false
            verify(!part(above, "rowSeparator").visible)
            last.visible = true
            verify(part(above, "rowSeparator").visible)
            verify(!part(last, "rowSeparator").visible)
        }
    }
}
