import QtQuick
import QtTest
import BrisaUI
import pictora

// The raw-workflow notice over a mouse area that stands for the preview: its
// texts, picture and size, the three ways to hide it, the help link and the
// clicks it keeps from the view below.
Item {
    id: stage
    width: 500
    height: 600

    Component {
        id: sceneComponent
        Item {
            property alias notice: _notice
            property alias below: _below
            width: 500
            height: 600
            MouseArea {
                id: _below
                property int presses: 0
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: presses += 1
            }
            LightroomNotice {
                id: _notice
                x: 8
                y: 56
                z: 1
            }
        }
    }

    Component {
        id: pictureComponent
        Image {}
    }

    TestCase {
        name: "LightroomNotice"
        when: windowShown

        function init() {
            urlRecorder.clear() // qmllint disable unqualified
            appContext.supportUrl = "" // qmllint disable unqualified
            mainSettings.promptRawLRC = true // qmllint disable unqualified
        }

        function cleanup() {
            init()
        }

        // A scene whose notice the owner has shown.
        function shownScene() {
            const scene = createTemporaryObject(sceneComponent, stage)
            verify(!scene.notice.visible)
            scene.notice.visible = true
            waitForRendering(scene)
            return scene
        }

        function child(scene, name) {
            const item = findChild(scene.notice, name)
            verify(item, name)
            return item
        }

        function test_cardAndTexts() {
            const scene = shownScene()
            const notice = scene.notice
            const content = child(scene, "title").parent
            compare(notice.width, 358)
            compare(notice.height, content.height + 32)
            compare(notice.radius, 4)
            verify(Qt.colorEqual(notice.color, BrisaStyle.color.darkestGray))
            compare(content.width, 358 - 32)
            compare(content.mapToItem(notice, 0, 0), Qt.point(16, 16))
            compare(child(scene, "title").text, "Maximize raw image quality")
            compare(child(scene, "title").type, WLabel.Type.CTA)
            compare(child(scene, "explanation").text,
                    "You’re currently processing a TIFF or JPEG copy of your image with Lightroom's <b>Edit In</b>"
                    + ". For best image quality, process the raw file with the direct plugin:")
            compare(child(scene, "menuPath").text,
                    "<b>File</b> \u2192 <b>Plug-in Extras</b> \u2192 <b>Vorne Didiv</b> ")
            compare(child(scene, "consequence").text,
                    "This sends Vorne Didiv your original raw file, enabling our best noise reduction and demosaicing.")
            // Bold parts show as bold, not as tags.
            for (const name of ["explanation", "menuPath"])
                verify([Text.StyledText, Text.RichText].indexOf(child(scene, name).textFormat) >= 0, name)
            compare(child(scene, "menuPath").horizontalAlignment, Text.AlignHCenter)
            const buttons = ["learnMoreButton", "closeButton", "dontShowAgainButton"].map(n => child(scene, n))
            compare(buttons.map(b => b.text), ["Learn more", "Close", "Don't show this again"])
            compare(buttons.map(b => b.type), [WButton.Type.Primary, WButton.Type.Secondary, WButton.Type.Tertiary])
            // The two buttons share the row's width equally.
            compare(buttons[0].width, buttons[1].width)
            compare(buttons[0].width + 8 + buttons[1].width, content.width)
            compare(buttons[0].parent.height, 36)
            // The last button is centred, the last item of the column.
            const last = buttons[2].mapToItem(content, 0, 0)
            fuzzyCompare(last.x + buttons[2].width / 2, content.width / 2, 1)
            compare(last.y + buttons[2].height, content.height)
        }

        // Off macOS the square menu picture, drawn at 318 x 95 with its
        // double-size variant; the macOS one is drawn at the same sizes.
        function test_pictures() {
            const scene = shownScene()
            const picture = child(scene, "menuPicture")
            compare(picture.source.toString(), "qrc:/images/pie-win.png")
            tryCompare(picture, "status", Image.Ready)
            compare(picture.width, 318)
            compare(picture.height, 95)
            // An "@2x" file is read at half its pixel size, so both files
            // measure 318 x 95 only when the variant has 636 x 190 pixels.
            for (const name of ["pie-win", "pie-mac"]) {
                for (const suffix of ["", "@2x"]) {
                    const image = createTemporaryObject(pictureComponent, stage,
                                                        { source: "qrc:/images/" + name + suffix + ".png" })
                    tryCompare(image, "status", Image.Ready)
                    compare(image.implicitWidth, 318, name + suffix)
                    compare(image.implicitHeight, 95, name + suffix)
                }
            }
        }

        function test_hiding_data() {
            return [
                { tag: "close icon", button: "closeIcon", promptRaw: true },
                { tag: "Close", button: "closeButton", promptRaw: true },
                { tag: "Don't show this again", button: "dontShowAgainButton", promptRaw: false },
            ]
        }

        function test_hiding(data) {
            const scene = shownScene()
            mouseClick(child(scene, data.button))
            verify(!scene.notice.visible)
            compare(mainSettings.promptRawLRC, data.promptRaw) // qmllint disable unqualified
            compare(urlRecorder.urls, []) // qmllint disable unqualified
            compare(scene.below.presses, 0)
        }

        // "Learn more" opens the article on an https help site and leaves the
        // card up; without such a site it opens nothing.
        function test_learnMore_data() {
            const article = "/article/134-the-recommended-raw-workflow-in-lightroom-classic"
            return [
                { tag: "help site", site: "https://help.example.com", opened: ["https://help.example.com" + article] },
                { tag: "no help site", site: "", opened: [] },
                { tag: "plain http site", site: "http://help.example.com", opened: [] },
            ]
        }

        function test_learnMore(data) {
            appContext.supportUrl = data.site // qmllint disable unqualified
            const scene = shownScene()
            if (data.opened.length === 0)
                ignoreWarning(/No https support site is set/)
            mouseClick(child(scene, "learnMoreButton"))
            compare(urlRecorder.urls, data.opened) // qmllint disable unqualified
            verify(scene.notice.visible)
            compare(mainSettings.promptRawLRC, true) // qmllint disable unqualified
        }

        // Presses on the card's empty parts and on its texts and picture stay
        // on the card.
        function test_clicksStayOnTheCard_data() {
            return [
                { tag: "top-left corner", item: "", x: 4, y: 4 },
                { tag: "bottom-right corner", item: "", x: 354, y: -4 },
                { tag: "title", item: "title", x: 20, y: 12 },
                { tag: "picture", item: "menuPicture", x: 150, y: 40 },
            ]
        }

        function test_clicksStayOnTheCard(data) {
            const scene = shownScene()
            const target = data.item === "" ? scene.notice : child(scene, data.item)
            const y = data.y < 0 ? target.height + data.y : data.y
            for (const button of [Qt.LeftButton, Qt.RightButton])
                mouseClick(target, data.x, y, button)
            compare(scene.below.presses, 0)
            verify(scene.notice.visible)
            // Beside the card the view gets the press.
            mouseClick(scene, 480, 20)
            compare(scene.below.presses, 1)
        }
    }
}
