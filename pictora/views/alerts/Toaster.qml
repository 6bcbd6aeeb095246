pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import pictora

// The window's queue of toasts: short notices stacked from the top, each with
// an icon, a title, a message and a close button that shows the time left.
// queue(options) returns a handle whose dismiss() takes the toast down again.
Item {
    id: _top

    enum Type {
        Info,
        Warn,
        InpaintWarn,
        Error
    }

    readonly property int timeoutDefault: 15000
    readonly property int timeoutNone: -1
    // The toasts on screen, first queued first.
    readonly property alias toasts: _toasts

    width: 400
    height: parent ? parent.height : 0
    visible: _toasts.count > 0

    // Queues a toast from {title, message, type, icon, timeout, showOnlyOnce,
    // onDismiss}; undefined for a show-once toast already shown in this run.
    function queue(options: var): var {
        const toast = {
            "title": String(options.title ?? ""),
            "message": String(options.message ?? ""),
            "type": options.type ?? Toaster.Type.Info,
            "icon": String(options.icon ?? baseTheme.icon.info), // qmllint disable unqualified
            "timeout": options.timeout ?? _top.timeoutDefault
        }
        const key = toast.title + "-" + toast.message + "-" + toast.type
        if (options.showOnlyOnce) {
            if (_private.oldToasts[key])
                return undefined
            _private.oldToasts[key] = true
        }
        if (_private.indexOf(toast) < 0) {
            _toasts.append(toast)
            _private.dismissCallbacks.push(typeof options.onDismiss === "function" ? options.onDismiss : () => {})
        }
        return {
            "title": toast.title, "message": toast.message, "type": toast.type, "icon": toast.icon,
            "timeout": toast.timeout,
            "dismiss": (skipDismissCallback) => _private.dismiss(_private.indexOf(toast), !!skipDismissCallback),
            get active() { return _private.indexOf(toast) >= 0 }
        }
    }

    ListModel {
        id: _toasts
    }

    QtObject {
        id: _private

        property var dismissCallbacks: []
        property var oldToasts: ({})

        function indexOf(toast: var): int {
            for (let i = 0; i < _toasts.count; ++i) {
                const row = _toasts.get(i)
                if (row.title === toast.title && row.message === toast.message && row.type === toast.type)
                    return i
            }
            return -1
        }

        function dismiss(index: int, skipDismissCallback: bool): void {
            if (index < 0 || index >= _toasts.count)
                return
            const callback = dismissCallbacks[index]
            dismissCallbacks.splice(index, 1)
            _toasts.remove(index)
            if (!skipDismissCallback && callback)
                callback()
        }

        function typeColor(type: int): color {
            const theme = baseTheme // qmllint disable unqualified
            switch (type) {
            case Toaster.Type.Warn: return theme.color.warning20
            case Toaster.Type.InpaintWarn: return theme.color.alert50
            case Toaster.Type.Error: return theme.color.alert70
            }
            return theme.color.base20
        }
    }

    Column {
        width: _top.width
        spacing: 12

        Repeater {
            model: _toasts

            delegate: Rectangle {
                id: _toast

                required property int index
                required property string title
                required property string message
                required property int type
                required property string icon
                required property int timeout

                // Milliseconds since the toast was shown.
                property real elapsed

                objectName: "toast"
                width: _top.width
                height: _content.implicitHeight + 16 + 24
                radius: baseTheme.largeRadius // qmllint disable unqualified
                color: baseTheme.color.base90 // qmllint disable unqualified
                border.width: 1
                border.color: baseTheme.color.base70 // qmllint disable unqualified

                NumberAnimation on elapsed {
                    running: _toast.timeout > 0
                    from: 0
                    to: Math.max(_toast.timeout, 0)
                    duration: Math.max(_toast.timeout, 0)
                    onFinished: _private.dismiss(_toast.index, false)
                }

                // A click on the body stays here.
                MouseArea {
                    anchors.fill: parent
                }

                Column {
                    id: _content
                    anchors.top: parent.top
                    anchors.topMargin: 16
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    spacing: 12

                    Row {
                        spacing: 8
                        width: parent.width

                        WIconImage {
                            source: _toast.icon
                            width: 14
                            height: 14
                            sourceSize.width: 14
                            sourceSize.height: 14
                            fillMode: Image.PreserveAspectFit
                            color: _private.typeColor(_toast.type)
                            anchors.verticalCenter: parent.verticalCenter
                        }

                        TLabel {
                            objectName: "toastTitle"
                            width: parent.width - 22 - 28
                            text: _toast.title
                            color: _private.typeColor(_toast.type)
                            font.pointSize: baseTheme.pointSize(16) // qmllint disable unqualified
                            font.bold: true
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }

                    TLabel {
                        objectName: "toastMessage"
                        width: parent.width - 28
                        text: _toast.message
                        textFormat: Text.AutoText
                        wrapMode: Text.WordWrap
                        font.pointSize: baseTheme.pointSize(13) // qmllint disable unqualified
                    }

                    Item {
                        width: 1
                        height: 12
                    }
                }

                Canvas {
                    id: _close
                    objectName: "toastClose"
                    width: 26
                    height: 26
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 12
                    anchors.rightMargin: 12
                    opacity: _closeArea.containsMouse ? 0.9 : 1

                    readonly property real remaining: _toast.timeout > 0
                                                      ? Math.max(0, 1 - _toast.elapsed / _toast.timeout) : 0
                    onRemainingChanged: requestPaint()

                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = baseTheme.color.base10 // qmllint disable unqualified
                        ctx.lineWidth = 2
                        ctx.lineCap = "round"
                        const c = width / 2
                        const arm = _toast.timeout > 0 ? 13 / 4 : 26 / 6
                        ctx.beginPath()
                        ctx.moveTo(c - arm, c - arm)
                        ctx.lineTo(c + arm, c + arm)
                        ctx.moveTo(c + arm, c - arm)
                        ctx.lineTo(c - arm, c + arm)
                        ctx.stroke()
                        if (_toast.timeout > 0 && remaining > 0) {
                            ctx.beginPath()
                            const start = -Math.PI / 2
                            ctx.arc(c, c, 11, start, start - 2 * Math.PI * remaining, true)
                            ctx.stroke()
                        }
                    }

                    MouseArea {
                        id: _closeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: _private.dismiss(_toast.index, false)
                    }
                }
            }
        }
    }
}
