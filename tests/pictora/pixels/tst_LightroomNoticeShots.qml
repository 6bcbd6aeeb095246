import QtQuick
import QtTest
import BrisaUI
import pictora

// The raw-workflow notice over a grey stand-in for the preview, in both
// themes; kept in the screenshot folder for a look. The menu picture must be
// drawn inside the card with the application's entry highlighted.
TestCase {
    id: test
    name: "LightroomNoticeShots"
    visible: true
    when: windowShown
    width: 400
    height: 520

    Component {
        id: stageComponent
        Rectangle {
            property alias notice: _notice
            width: 374
            height: 500
            color: "#6a6f73"
            LightroomNotice {
                id: _notice
                x: 8
                y: 8
                visible: true
            }
        }
    }

    function cleanup() {
        BrisaStyle.darkMode = true
    }

    function test_shots_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_shots(data) {
        BrisaStyle.darkMode = data.dark
        const stage = createTemporaryObject(stageComponent, test)
        const picture = findChild(stage.notice, "menuPicture")
        tryCompare(picture, "status", Image.Ready)
        waitForRendering(stage)
        const image = grabImage(stage)
        image.save(testFiles.screenshotFolder + "/raw-notice-" + data.tag + ".png") // qmllint disable unqualified
        // The card's ground beside the title, in the theme's colour.
        const ground = image.pixel(8 + 200, 8 + 6)
        verify(Qt.colorEqual(ground, BrisaStyle.color.darkestGray), String(ground))
        // The highlighted application entry of the submenu (drawn at
        // 152..312 x 58..74 of the 318 x 95 picture, right of its name) and
        // the menu bar's ground.
        const at = picture.mapToItem(stage, 0, 0)
        const entry = image.pixel(Math.round(at.x + 290), Math.round(at.y + 66))
        verify(Qt.colorEqual(entry, "#cce4f7"), String(entry))
        const bar = image.pixel(Math.round(at.x + 300), Math.round(at.y + 10))
        verify(Qt.colorEqual(bar, "#2d2d2d"), String(bar))
    }
}
