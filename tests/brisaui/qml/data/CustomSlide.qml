import QtQuick

// A custom carousel page: shows which page it is and which one is current.
Rectangle {
    property int index: -1
    property int currentIndex: -1
    property int indexWrites: 0
    onIndexChanged: indexWrites++
    color: "#336699"
}
