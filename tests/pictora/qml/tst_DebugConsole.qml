import QtQuick
import QtTest
import pictora

Item {
    id: root
    width: 800
    height: 600

    // The session controller as the console reads it: the current controls
    // and the parameters set on it.
    QtObject {
        id: fakeControls
        property int currentIndex: 2
        property string currentCategory: "Denoise"
        property string currentModel: "Standard"
        property var currentControls: ({ "Denoise": { "strength": 1 }, "Sharpen": {} })
        property string currentImage: "/photos/a.jpg"
        property var currentImageData: ({ "width": 40 })
        property var calls: []
        function setParam(category, key, value) {
            calls = calls.concat([[category, key, value]])
            return true
        }
    }

    Component {
        id: consoleComponent
        DebugConsole {
            anchors.fill: parent
            controlStateRef: fakeControls
            procResult: ({ "roi": [0, 0, 4, 4] })
        }
    }

    TestCase {
        name: "DebugConsole"
        when: windowShown

        function type(console_, line) {
            const input = findChild(console_, "input")
            input.forceActiveFocus()
            input.text = line
            keyClick(Qt.Key_Return)
        }

        function init() {
            toaster.toasts = []
            fakeControls.calls = []
        }

        function test_panesShowStateAndResult() {
            const c = createTemporaryObject(consoleComponent, root)
            const state = findChild(c, "stateText").text
            verify(state.startsWith("Current Index: 2\nCategory: Denoise\nModel: Standard\nControls: {\n    \"Denoise\""), state)
            verify(state.indexOf("Image Path: /photos/a.jpg\n") >= 0, state)
            verify(state.indexOf("Image Data: {\n    \"width\": 40\n}") >= 0, state)
            compare(findChild(c, "procText").text, "Last Proc: {\n    \"roi\": [\n        0,\n        0,\n        4,\n        4\n    ]\n}")
            fakeControls.currentIndex = 3
            verify(findChild(c, "stateText").text.startsWith("Current Index: 3\n"))
            fakeControls.currentIndex = 2
            verify(findChild(c, "input").activeFocus)
        }

        function test_toastIsQueuedAndEchoed() {
            const c = createTemporaryObject(consoleComponent, root)
            type(c, "toast Hello,World")
            compare(toaster.toasts.length, 1)
            compare(toaster.toasts[0], { "title": "Hello", "message": "World" })
            compare(findChild(c, "output").text, "toast Hello,World\n> Created toast\nTitle: Hello\nMessage: World")
            compare(findChild(c, "input").text, "")
        }

        function test_paramReachesTheController() {
            const c = createTemporaryObject(consoleComponent, root)
            type(c, "param Denoise strength 0.25")
            compare(fakeControls.calls, [["Denoise", "strength", 0.25]])
            type(c, "param Blur radius 2")
            type(c, "param Denoise strength")
            compare(fakeControls.calls.length, 1)
            compare(findChild(c, "output").text,
                    "param Denoise strength 0.25\n> \n"
                    + "param Blur radius 2\n> Invalid category: 'Blur'. Valid categories are: Denoise, Sharpen\n"
                    + "param Denoise strength\n> Usage: param <category> <param> <float value>")
        }

        function test_emptyLineAndClearAndHistory() {
            const c = createTemporaryObject(consoleComponent, root)
            const input = findChild(c, "input")
            type(c, "")
            compare(findChild(c, "output").text, "\n> Invalid command: ''.")
            type(c, "hello")
            type(c, "clear")
            compare(findChild(c, "output").text, "")
            compare(c.commandHistory, ["", "hello"])
            compare(c.commandHistoryIndex, 2)
            keyClick(Qt.Key_Up)
            compare(input.text, "hello")
            keyClick(Qt.Key_Up)
            compare(input.text, "")
            keyClick(Qt.Key_Down)
            compare(input.text, "hello")
            keyClick(Qt.Key_Down)
            compare(input.text, "hello")
            compare(c.commandHistoryIndex, 2)
        }

        function test_exitClosesOnce() {
            const c = createTemporaryObject(consoleComponent, root)
            const spy = createTemporaryObject(signalSpyComponent, root, { target: c, signalName: "close" })
            type(c, "exit")
            compare(spy.count, 1)
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }
    }
}
