import QtQuick

// Stand-in for the notice on raw files from Lightroom Classic until it is
// built: hidden until the window's rule shows it.
Item {
    visible: false
}
