import QtQuick

// Stand-in for the in-window menu bar until it is built: it takes the
// window's menu state (an AppMenuSettings) and shows no menu yet.
Item {
    required property QtObject settings
}
