import QtQuick
import QtTest
import BrisaUI
import pictora

// The raw-workflow notice hides itself three ways; "Don't show this again"
// also keeps it away in later runs; "Learn more" opens the article and
// leaves it shown.
Item {
    id: stage
    width: 400
    height: 480

    Component {
        id: noticeComponent
        LightroomNotice {}
    }

    TestCase {
        name: "LightroomNotice"
        when: windowShown

        property var notice: null

        function init() {
            mainSettings.promptRawLRC = true // qmllint disable unqualified
            appContext.supportUrl = "" // qmllint disable unqualified
            urlRecorder.clear() // qmllint disable unqualified
            notice = createTemporaryObject(noticeComponent, stage)
            verify(notice)
            verify(!notice.visible)
            notice.visible = true
        }

        function test_hiding_data() {
            return [
                { tag: "close icon", button: "closeArea", promptAfter: true },
                { tag: "Close", button: "noticeCloseButton", promptAfter: true },
                { tag: "Don't show this again", button: "noticeDontShow", promptAfter: false },
            ]
        }

        function test_hiding(data) {
            const button = findChild(notice, data.button)
            verify(button, data.button)
            mouseClick(button)
            verify(!notice.visible)
            compare(mainSettings.promptRawLRC, data.promptAfter) // qmllint disable unqualified
        }

        function test_learnMoreStays() {
            const button = findChild(notice, "noticeLearnMore")
            mouseClick(button)
            verify(notice.visible)
            compare(urlRecorder.urls.length, 0) // qmllint disable unqualified
            appContext.supportUrl = "https://support.example.org" // qmllint disable unqualified
            mouseClick(button)
            verify(notice.visible)
            compare(mainSettings.promptRawLRC, true) // qmllint disable unqualified
            tryCompare(urlRecorder, "urls", // qmllint disable unqualified
                       ["https://support.example.org/article/134-the-recommended-raw-workflow-in-lightroom-classic"])
        }

        function test_texts() {
            compare(findChild(notice, "noticeTitle").text, "Maximize raw image quality")
            compare(findChild(notice, "noticeMenuPath").text,
                    "<b>File</b> → <b>Plug-in Extras</b> → <b>Vorne Didiv</b> ")
            compare(findChild(notice, "noticePicture").source, "qrc:/images/pie-win.png")
            compare(notice.width, 358)
        }
    }
}
