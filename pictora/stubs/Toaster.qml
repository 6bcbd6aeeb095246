import QtQuick

// Stand-in for the window's toaster until it is built: the kinds of toast
// and the queue the panel hands its warnings to.
Item {
    enum Type {
        Info,
        Warn,
        Error
    }

    function queue(toast: var) {}
}
