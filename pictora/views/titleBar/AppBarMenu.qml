import QtQuick
import QtQuick.Controls
import BrisaUI

// A menu of the window's menu bar whose rows are made when it first opens.
// Its actions, plain keys and sub-menus are its `entries`, made with the
// window and children of this menu as before: an action's key needs no row,
// so every key and enabled state works from the first frame, whether the
// menu was ever opened or not. The rows (some forty objects each, hundreds
// for the whole bar) wait for the first opening, and stay.
WMenu {
    id: _top

    default property list<QtObject> entries
    // Whether the rows were made: set by makeItems, never cleared.
    property bool itemsMade: false

    // Makes a row for each action and sub-menu, in the order declared; plain
    // keys get none. Nothing happens once the rows exist.
    function makeItems(): void {
        if (_top.itemsMade)
            return
        _top.itemsMade = true
        for (let i = 0; i < _top.entries.length; ++i) {
            const entry = _top.entries[i]
            if (entry instanceof Action)
                _top.addAction(entry as Action)
            else if (entry instanceof Menu)
                _top.addMenu(entry as Menu)
        }
        // The list lays its rows out on the next polish; the menu takes its
        // height from them as it opens, so they are laid out now.
        (_top.contentItem as ListView)?.forceLayout()
    }

    // Until its row exists, a sub-menu finds the window (which its keys
    // need) through this menu; once added, it is placed at its row.
    function placeSubMenus(): void {
        if (_top.itemsMade)
            return
        for (let i = 0; i < _top.entries.length; ++i) {
            const entry = _top.entries[i]
            if (entry instanceof Menu)
                (entry as Menu).parent = _top.parent
        }
    }

    onParentChanged: _top.placeSubMenus()
    Component.onCompleted: _top.placeSubMenus()

    onAboutToShow: _top.makeItems()
}
