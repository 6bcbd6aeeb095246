import QtQuick
import QtTest
import BrisaUI
import "qrc:/BrisaUI/BrisaUI/elements/IconRules.js" as IconRules

// Where a tinted icon's pixels come from, and what the tinted-icon provider
// refuses to read.
Item {
    id: stage
    width: 100
    height: 100

    Component {
        id: imageComponent
        Image {}
    }

    TestCase {
        name: "IconRules"
        when: windowShown

        function test_iconSource_data() {
            const icon = "qrc:/BrisaUI/BrisaUI/icons/info.svg"
            return [
                { tag: "tinted", source: icon, color: "#ff2156", fill: Image.PreserveAspectFit,
                  expected: "image://icons/BrisaUI/BrisaUI/icons/info.svg?color=ffff2156&fit=keep" },
                { tag: "stretched", source: icon, color: "#00ff00", fill: Image.Stretch,
                  expected: "image://icons/BrisaUI/BrisaUI/icons/info.svg?color=ff00ff00&fit=ignore" },
                { tag: "cropped", source: icon, color: "#00ff00", fill: Image.PreserveAspectCrop,
                  expected: "image://icons/BrisaUI/BrisaUI/icons/info.svg?color=ff00ff00&fit=crop" },
                { tag: "half transparent", source: icon, color: "#80ffffff", fill: Image.PreserveAspectFit,
                  expected: "image://icons/BrisaUI/BrisaUI/icons/info.svg?color=80ffffff&fit=keep" },
                { tag: "transparent keeps the drawing", source: icon, color: "transparent",
                  fill: Image.PreserveAspectFit, expected: icon },
                { tag: "a file is no resource", source: "file:///etc/hosts", color: "#ffffff",
                  fill: Image.PreserveAspectFit, expected: "file:///etc/hosts" },
                { tag: "a web address is no resource", source: "https://example.com/a.svg", color: "#ffffff",
                  fill: Image.PreserveAspectFit, expected: "https://example.com/a.svg" },
                { tag: "climbing out", source: "qrc:/BrisaUI/../../etc/hosts", color: "#ffffff",
                  fill: Image.PreserveAspectFit, expected: "qrc:/BrisaUI/../../etc/hosts" },
                { tag: "query", source: "qrc:/a.svg?x=1", color: "#ffffff",
                  fill: Image.PreserveAspectFit, expected: "qrc:/a.svg?x=1" },
                { tag: "empty", source: "", color: "#ffffff", fill: Image.PreserveAspectFit, expected: "" },
            ]
        }

        function test_iconSource(data) {
            compare(IconRules.iconSource(data.source, Qt.color(data.color), data.fill, IconTint.prefix), data.expected)
        }

        // The provider reads the application's resources only, and only with
        // a colour it can read.
        function test_providerRefuses_data() {
            return [
                { tag: "parent folders", id: "../../../../etc/hosts?color=ffffffff" },
                { tag: "absolute path", id: "/etc/hosts?color=ffffffff" },
                { tag: "file address", id: "file:/etc/hosts?color=ffffffff" },
                { tag: "missing resource", id: "BrisaUI/BrisaUI/icons/none.svg?color=ffffffff" },
                { tag: "no colour", id: "BrisaUI/BrisaUI/icons/info.svg" },
                { tag: "bad colour", id: "BrisaUI/BrisaUI/icons/info.svg?color=red" },
            ]
        }

        function test_providerRefuses(data) {
            ignoreWarning(new RegExp("Failed to get image from provider"))
            const image = createTemporaryObject(imageComponent, stage, { source: IconTint.prefix + data.id })
            tryCompare(image, "status", Image.Error)
        }

        function test_providerSizes_data() {
            return [
                { tag: "own size", size: Qt.size(-1, -1), fill: "keep", width: 16, height: 16 },
                { tag: "asked size", size: Qt.size(12, 12), fill: "keep", width: 12, height: 12 },
                { tag: "width only", size: Qt.size(48, 0), fill: "keep", width: 48, height: 48 },
                { tag: "fit keeps the shape", size: Qt.size(40, 20), fill: "keep", width: 20, height: 20 },
                { tag: "stretch takes the shape", size: Qt.size(40, 20), fill: "ignore", width: 40, height: 20 },
                { tag: "crop covers the size", size: Qt.size(40, 20), fill: "crop", width: 40, height: 40 },
                { tag: "capped", size: Qt.size(100000, 100000), fill: "keep", width: 4096, height: 4096 },
            ]
        }

        function test_providerSizes(data) {
            const image = createTemporaryObject(imageComponent, stage, {
                source: IconTint.prefix + "BrisaUI/BrisaUI/icons/info.svg?color=ffffffff&fit=" + data.fill,
                sourceSize: data.size })
            tryCompare(image, "status", Image.Ready)
            compare(image.implicitWidth, data.width)
            compare(image.implicitHeight, data.height)
        }
    }
}
