import QtQuick
import QtTest
import BrisaUI
import pictora

// The support form's further files and its closing confirmation. The
// window's file utilities, session model, loader and support handler are
// stood in by this document, where the form looks them up by name; the
// file utilities record what they are asked and fail for paths named so.
Item {
    id: root
    width: 1280
    height: 900

    QtObject {
        id: fileUtils
        property var calls: []
        function record(call) {
            calls = calls.concat([call])
            return call.indexOf("fail") < 0
        }
        function createTmpFolder() {
            record("create")
            return "/tmp/support-test"
        }
        function copyFileToTmp(path) {
            return record("copy " + path)
        }
        function deleteFileFromTmp(name) {
            return record("delete " + name)
        }
        function getDirSize(path) {
            return 2048
        }
        function getFileSize(path) {
            return 1536
        }
        function isImage(path) {
            return String(path).endsWith(".jpg")
        }
        function compressTmpFolder(name) {
            record("compress " + name)
            return "/tmp/" + name
        }
    }

    QtObject {
        id: controlState
        property string currentImage: ""
    }

    QtObject {
        id: _state
        property bool imageOpen: false
    }

    QtObject {
        id: supportDialogLoader
        property bool active: true
        property bool visible: true
    }

    QtObject {
        id: supportHandler
        property var tickets: []
        function submitTicket(email, subject, message, token, attachment) {
            tickets = tickets.concat([{ "subject": subject, "attachment": attachment }])
        }
    }

    Component {
        id: formComponent
        SupportDialog {}
    }

    TestCase {
        name: "SupportDialog"
        when: windowShown

        property var form: null

        function init() {
            fileUtils.calls = []
            supportHandler.tickets = []
            supportDialogLoader.active = true
            supportDialogLoader.visible = true
            form = createTemporaryObject(formComponent, root)
            verify(form)
        }

        function names(): var {
            const out = []
            for (let i = 0; i < form.additionalFilesModal.count; ++i)
                out.push(form.additionalFilesModal.get(i).filename)
            return out
        }

        function urls(paths): var {
            return paths.map(p => Qt.resolvedUrl("file://" + p))
        }

        // A selection passing five files is ignored whole; a file that cannot
        // be copied is left out.
        function test_selections() {
            form.addSelection(urls(["/a/one.jpg", "/a/two.txt", "/a/fail.txt", "/a/three.png"]))
            compare(names(), ["one.jpg", "two.txt", "three.png"])
            compare(form.additionalFilesModal.get(0).image, true)
            compare(form.additionalFilesModal.get(1).image, false)
            compare(form.additionalFilesModal.get(0).fileSize, 1536)
            form.addSelection(urls(["/b/four.jpg"]))
            form.addSelection(urls(["/b/five.jpg", "/b/six.jpg"]))
            compare(names(), ["one.jpg", "two.txt", "three.png", "four.jpg"])
            verify(fileUtils.calls.indexOf("copy /b/five.jpg") < 0)
            form.addSelection(urls(["/b/five.jpg"]))
            compare(form.additionalFilesModal.count, 5)
            compare(findChild(form, "dropZoneText").text, "Remove files to add new ones")
        }

        // A drop is refused at five files; a failed copy turns the border
        // yellow and lists nothing; a good one lists the file.
        function test_drops() {
            const zone = findChild(form, "dropZone")
            verify(!form.dropFile(urls(["/c/fail.jpg"])[0]))
            compare(zone.border.color, BrisaStyle.color.warningYellow)
            compare(names(), [])
            verify(form.dropFile(urls(["/c/my photo.jpg"])[0]))
            compare(zone.border.color, BrisaStyle.color.darkestGray)
            compare(names(), ["my photo.jpg"])
            verify(fileUtils.calls.indexOf("copy /c/my photo.jpg") >= 0)
            form.addSelection(urls(["/d/1.txt", "/d/2.txt", "/d/3.txt", "/d/4.txt"]))
            verify(!form.dropFile(urls(["/c/late.jpg"])[0]))
            compare(form.additionalFilesModal.count, 5)
        }

        // A row goes only when its file left the folder.
        function test_removeRow() {
            form.addSelection(urls(["/a/keep.txt", "/a/other.jpg"]))
            compare(names(), ["keep.txt", "other.jpg"])
            fileUtils.calls = []
            form.removeFile(1)
            compare(fileUtils.calls, ["delete other.jpg"])
            compare(names(), ["keep.txt"])
            form.additionalFilesModal.setProperty(0, "filename", "fail.txt")
            form.removeFile(0)
            compare(form.additionalFilesModal.count, 1)
        }

        // With both switches off, further files alone still make the archive.
        function test_submitWithFilesOnly() {
            findChild(form, "includeLogSwitch").checked = false
            findChild(form, "titleField").text = "Crash"
            findChild(form, "descriptionField").text = "At start"
            form.submit()
            compare(supportHandler.tickets[0].attachment, "")
            form.addSelection(urls(["/e/report.txt"]))
            verify(form.haveAttachment)
            form.submit()
            compare(supportHandler.tickets[1].attachment, "/tmp/attachments.tar")
            verify(!supportDialogLoader.visible)
        }

        // The header's close button asks once something is typed; the
        // confirmation's Cancel returns to the form, "Close getting support"
        // closes it. The card hides while the confirmation shows.
        function test_closing() {
            const card = findChild(form, "card")
            const close = findChild(form, "headerClose")
            findChild(form, "titleField").text = "Crash"
            mouseClick(close)
            const confirmation = form.closingConfirmation
            tryVerify(() => confirmation.opened)
            verify(!card.visible)
            verify(supportDialogLoader.active)
            confirmation.buttons.find(b => b.text === "Cancel").onClicked()
            tryVerify(() => !confirmation.visible)
            verify(card.visible)
            verify(supportDialogLoader.active)
            mouseClick(close)
            tryVerify(() => confirmation.opened)
            confirmation.buttons.find(b => b.text === "Close getting support").onClicked()
            verify(!supportDialogLoader.active)
        }

        function test_closingWithoutText() {
            mouseClick(findChild(form, "headerClose"))
            verify(!supportDialogLoader.active)
            verify(!form.closingConfirmation.visible)
        }
    }
}
