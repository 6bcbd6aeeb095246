import QtQuick

// Stand-in for the window's toaster until it is built.
Item {
}
