import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import pictora

// The developer console over the image area: the session's current state
// and the engine's last result, live, and a command line (toasts, cache and
// temporary files, direct parameters, metadata).
Item {
    id: _top

    // Not named like the window's controller, or it would bind to itself.
    required property var controlStateRef
    required property var procResult

    readonly property int currentIndex: controlStateRef?.currentIndex ?? -1
    readonly property string currentCategory: controlStateRef?.currentCategory ?? ""
    readonly property string currentModel: controlStateRef?.currentModel ?? ""
    readonly property var currentControls: controlStateRef?.currentControls ?? ({})

    // The accepted commands of this console, oldest first, and the input
    // line's place in them (-1 before the first command).
    property var commandHistory: []
    property int commandHistoryIndex: -1

    signal close()

    // Runs one typed line and echoes it with its answer in the output.
    function processCommand(command: string) {
        const order = ConsoleCommands.parse(command)
        let result = ""
        switch (order.kind) {
        case "exit":
            _top.close()
            break
        case "clear":
            _output.text = ""
            _top.commandHistoryIndex = _top.commandHistory.length
            return
        case "toast":
            toaster.queue({ "title": order.title, "message": order.message }) // qmllint disable unqualified
            result = ConsoleCommands.toastResult(order.title, order.message)
            break
        case "clearCache":
            imageProcessor.clearImageCache() // qmllint disable unqualified
            result = "Cleared image cache"
            break
        case "clearTemp":
            osUtils.clearTempFiles() // qmllint disable unqualified
            result = "Cleared temp files"
            break
        case "set":
            result = ConsoleCommands.setResult(order.key, order.value)
            break
        case "param":
            if (order.usage) {
                result = ConsoleCommands.paramUsage
            } else if (!Object.prototype.hasOwnProperty.call(_top.currentControls ?? {}, order.category)) {
                result = ConsoleCommands.invalidCategory(order.category, _top.currentControls)
            } else {
                console.debug("Setting param directly:", order.category, order.param, order.value)
                _top.controlStateRef.setParam(order.category, order.param, order.value)
            }
            break
        case "exif":
            result = ConsoleCommands.exifResult(command, imageProcessor.inputImage?.metadata) // qmllint disable unqualified
            break
        default:
            result = ConsoleCommands.invalidCommand(command)
        }
        console.debug("Type of result:", typeof result)
        _output.append(ConsoleCommands.echo(command, result))
        _output.cursorPosition = _output.length
        _top.commandHistory = _top.commandHistory.concat([command])
        _top.commandHistoryIndex = _top.commandHistory.length
    }

    function stepHistory(up: bool) {
        const step = ConsoleCommands.historyStep(_top.commandHistory, _top.commandHistoryIndex, up)
        if (!step)
            return
        _top.commandHistoryIndex = step.position
        if (step.text !== null)
            _input.text = step.text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: baseTheme.color.base90 // qmllint disable unqualified
                opacity: 0.75

                ScrollView {
                    anchors.fill: parent
                    clip: true
                    ScrollBar.vertical.policy: ScrollBar.AsNeeded

                    TextArea {
                        objectName: "stateText"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: baseTheme.color.base10 // qmllint disable unqualified
                        background: null
                        text: "Current Index: " + _top.currentIndex + "\n"
                              + "Category: " + _top.currentCategory + "\n"
                              + "Model: " + _top.currentModel + "\n"
                              + "Controls: " + JSON.stringify(_top.currentControls, null, 4) + "\n"
                              + "Image Path: " + (_top.controlStateRef?.currentImage ?? "") + "\n"
                              + "Image Data: " + JSON.stringify(_top.controlStateRef?.currentImageData ?? null, null, 4) + "\n"
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: baseTheme.color.base90 // qmllint disable unqualified
                opacity: 0.75

                ScrollView {
                    anchors.fill: parent
                    clip: true
                    ScrollBar.vertical.policy: ScrollBar.AsNeeded

                    TextArea {
                        objectName: "procText"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: baseTheme.color.base10 // qmllint disable unqualified
                        background: null
                        text: "Last Proc: " + JSON.stringify(_top.procResult ?? null, null, 4)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1
            color: Qt.rgba(0, 0, 0, 0)

            Rectangle {
                anchors.fill: parent
                color: baseTheme.color.base90 // qmllint disable unqualified
                opacity: 0.75
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    opacity: 0.75

                    TextArea {
                        id: _output
                        objectName: "output"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: baseTheme.color.base10 // qmllint disable unqualified
                        background: null
                    }
                }

                TextField {
                    id: _input
                    objectName: "input"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    focus: true
                    color: baseTheme.color.base10 // qmllint disable unqualified
                    background: Rectangle {
                        color: baseTheme.color.base90 // qmllint disable unqualified
                        opacity: 0.75
                    }
                    Component.onCompleted: forceActiveFocus()
                    onAccepted: {
                        const command = text
                        text = ""
                        _top.processCommand(command)
                    }
                    Keys.onUpPressed: _top.stepHistory(true)
                    Keys.onDownPressed: _top.stepHistory(false)
                }
            }
        }
    }
}
