pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import "PreferencesRules.js" as Rules

// The preferences window: a column of links, one per section, beside a
// scrolling area in which the declared sections are stacked. Every opening
// makes each section reload its values; Save makes each one write them.
WDialog {
    id: _top

    default property alias children: _column.children

    signal activeSectionChanged(string id)

    // Opens the dialog and glides to the section whose sectionId is `id`;
    // an id that names no section only opens the dialog.
    function scrollToSection(id: string): void {
        _private.rebuildPositions()
        const wasOpen = opened
        open()
        if (!wasOpen || !_private.contentLaidOut()) {
            // The content of a dialog that has just opened (above all the
            // first time) is laid out before its next frame: land then, at
            // the positions it has then.
            _private.pendingSectionId = id
            _private.framesWaited = 0
            return
        }
        _private.scrollTo(id)
    }

    QtObject {
        id: _private

        property bool scrollingToSection: false
        property var sectionPositions: ({})
        property var pendingSectionId: null
        property int framesWaited: 0

        // Whether the column has placed its items: each visible one directly
        // below the one before it.
        function contentLaidOut(): bool {
            let next = 0
            const items = _column.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (!item.visible)
                    continue
                if (Math.abs(item.y - next) > 0.5)
                    return false
                next = item.y + item.height
            }
            return true
        }

        // The visible sections, in declaration order.
        readonly property var sections: {
            let found = []
            const items = _column.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (item instanceof WPreferencesSection && item.visible)
                    found.push(item)
            }
            return found
        }

        readonly property bool anySectionModified: {
            for (const section of sections) {
                if (section.isModified)
                    return true
            }
            return false
        }

        function rebuildPositions(): void {
            sectionPositions = Rules.sectionPositions(
                        sections.map(s => ({ id: s.sectionId, y: s.y })))
        }

        function scrollTo(id: string): void {
            if (!(id in sectionPositions))
                return
            scrollingToSection = true
            _flickable.contentY = sectionPositions[id]
            scrollingToSection = false
        }

        function landPendingSection(): void {
            if (pendingSectionId === null)
                return
            // A column that never lines up (an item with its own margins)
            // is taken as it is after a few frames.
            if (!contentLaidOut() && ++framesWaited < 5)
                return
            const id = pendingSectionId
            pendingSectionId = null
            rebuildPositions()
            scrollTo(id)
        }

        function evaluateActiveSection(): void {
            const list = sections
            const active = Rules.activeSectionIndex(
                        list.map(s => ({ y: s.y, height: s.height })), _flickable.contentY)
            for (let i = 0; i < list.length; ++i)
                list[i].isActiveSection = i === active
            if (active >= 0 && _top.opened)
                _top.activeSectionChanged(list[active].sectionId)
        }
    }

    // Each frame's layout pass is over when its animations have advanced.
    Connections {
        target: _private.pendingSectionId !== null ? _column.Window.window : null
        function onAfterAnimating() {
            _private.landPendingSection()
        }
    }

    title: "Preferences"
    width: 800
    height: 620
    padding: 0

    onOpened: {
        for (const section of _private.sections)
            section.discardChanges()
        // The links show where the content stands from the start.
        _private.evaluateActiveSection()
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 0

        Item {
            Layout.preferredWidth: 216
            Layout.fillHeight: true

            ListView {
                id: _links
                objectName: "preferencesLinks"
                x: 16
                y: 8
                width: 200
                height: parent.height - 8 + 100
                spacing: 0
                boundsBehavior: Flickable.StopAtBounds
                model: _private.sections
                delegate: WPreferencesSectionLink {
                    onClicked: _top.scrollToSection(modelData.sectionId)
                }
            }
        }

        Rectangle {
            objectName: "preferencesDivider"
            color: BrisaStyle.color.almostBlack
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }

        Flickable {
            id: _flickable
            objectName: "preferencesScrollArea"
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            contentWidth: width
            contentHeight: _column.height
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollBar.vertical: WScrollBar {}

            onContentYChanged: {
                if (!_scrollAnimation.running)
                    _private.evaluateActiveSection()
            }
            onContentHeightChanged: _private.evaluateActiveSection()

            Behavior on contentY {
                enabled: _private.scrollingToSection
                NumberAnimation {
                    id: _scrollAnimation
                    duration: 500
                    easing.type: Easing.OutCurve
                    onRunningChanged: {
                        if (!running)
                            _private.evaluateActiveSection()
                    }
                }
            }

            ColumnLayout {
                id: _column
                objectName: "preferencesColumn"
                width: _flickable.width
                spacing: 0
            }
        }
    }

    footer: Item {
        implicitWidth: _top.width
        implicitHeight: 52

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            WButton {
                objectName: "preferencesCancel"
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                leftPadding: 16
                rightPadding: 16
                height: 36
                text: "Cancel"
                onClicked: _top.close()
            }

            WButton {
                objectName: "preferencesSave"
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                leftPadding: 16
                rightPadding: 16
                height: 36
                text: "Save"
                enabled: _private.anySectionModified
                onClicked: {
                    for (const section of _private.sections)
                        section.applyChanges()
                    _top.close()
                }
            }
        }
    }
}
