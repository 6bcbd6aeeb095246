import QtQuick

// Stand-in for the open-image strip until it is built.
Item {
    property int leftmostVisibleIndex: 0
    property int rightmostVisibleIndex: 0
}
