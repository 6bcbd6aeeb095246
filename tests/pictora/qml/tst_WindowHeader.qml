import QtQuick
import QtTest
import pictora

// The header's Help menu: its rows are made when it first opens, once, in
// their order and look, and each does what it did when made with the window.
Item {
    id: _root
    width: 1280
    height: 300

    Component {
        id: _headerComponent
        WindowHeader {
            width: 1280
            imageOpen: false
            windowTitle: ""
            editModeNone: true
            isLoading: false
            progressDialogShown: false
            helpShown: true
            appVersion: "1.0"
            userName: ""
            exportText: "Export"
            lastViewMode: 0
            indicator: null
            tutorialsUrl: ""
            docsUrl: ""
        }
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "WindowHeader"
        when: windowShown

        function test_helpRowsOnFirstOpen() {
            const header = createTemporaryObject(_headerComponent, _root)
            verify(header)
            const menu = header.helpMenu
            compare(menu.count, 0, "the Help menu has rows before it opened")
            menu.open()
            tryVerify(() => menu.opened, 2000, "the Help menu did not open")
            const rows = []
            for (let i = 0; i < menu.count; ++i) {
                const row = menu.itemAt(i)
                rows.push([row.objectName, row.text, String(row.iconSource).split("/").pop(), row.primaryAction,
                           row.showsSeparator])
            }
            compare(rows, [["viewTutorialsItem", "View tutorials", "play-line.svg", false, true],
                           ["learnFeaturesItem", "Learn about features", "info.svg", false, true],
                           ["contactSupportItem", "Contact support", "support-message.svg", true, false]])
            tryCompare(menu, "height", menu.topPadding + 3 * 44 + menu.bottomPadding)
            // Opened again: the same rows, none made anew.
            const first = menu.itemAt(0)
            menu.close()
            tryVerify(() => !menu.visible, 2000, "the Help menu did not close")
            menu.open()
            tryVerify(() => menu.opened, 2000, "the Help menu did not open again")
            compare(menu.count, 3)
            verify(menu.itemAt(0) === first, "the rows were made again")
            // The support row asks the window for the support form, and closes the menu.
            const spy = createTemporaryObject(_spyComponent, _root, { "target": header, "signalName": "contactSupport" })
            menu.currentIndex = 2
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            tryVerify(() => !menu.visible, 2000, "the Help menu stayed open")
        }
    }
}
