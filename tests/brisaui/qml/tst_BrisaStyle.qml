import QtQuick
import QtTest
import BrisaUI

TestCase {
    id: testCase
    name: "BrisaStyle"

    function cleanup() {
        BrisaStyle.darkMode = true
    }

    function hex(c) {
        return String(c).toLowerCase()
    }

    // name, dark value, light value
    function test_colors_data() {
        return [
            ["_black", "#000000", "#000000"], ["_gray10", "#171717", "#171717"],
            ["_gray9", "#212121", "#212121"], ["_gray8", "#2b2b2b", "#2b2b2b"],
            ["_gray7", "#353535", "#353535"], ["_gray6", "#545454", "#545454"],
            ["_gray5", "#7c7c7c", "#7c7c7c"], ["_gray4", "#979797", "#979797"],
            ["_gray3", "#b0b0b0", "#b0b0b0"], ["_gray2", "#d0d0d0", "#d0d0d0"],
            ["_gray1", "#dddddd", "#dddddd"], ["_gray0", "#f2f2f2", "#f2f2f2"],
            ["_white", "#ffffff", "#ffffff"],
            ["white", "#ffffff", "#000000"], ["almostWhite", "#f2f2f2", "#171717"],
            ["lightestGray", "#d0d0d0", "#212121"], ["lighterGray", "#b0b0b0", "#2b2b2b"],
            ["lightGray", "#979797", "#353535"], ["gray", "#545454", "#7c7c7c"],
            ["darkGray", "#353535", "#d0d0d0"], ["darkerGray", "#2b2b2b", "#dddddd"],
            ["darkestGray", "#212121", "#f2f2f2"], ["almostBlack", "#171717", "#ffffff"],
            ["black", "#000000", "#ffffff"], ["alwaysLight", "#f2f2f2", "#ffffff"],
            ["alwaysDark", "#171717", "#171717"], ["pageBkg", "#212121", "#d0d0d0"],
            ["panelBkg", "#171717", "#f2f2f2"], ["selectBkg", "#000000", "#dddddd"],
            ["selectedItemBkg", "#2b2b2b", "#ffffff"], ["selectedItemBorder", "#353535", "#d0d0d0"],
            ["gridHoverDark", "#212121", "#dddddd"], ["primeGreen", "#a6ff00", "#171717"],
            ["primeBlue", "#4198ff", "#4198ff"], ["primeBlueShade6", "#0e7cff", "#0e7cff"],
            ["primeRed", "#ff2156", "#ff2156"], ["darkBlue", "#0e7cff", "#0e7cff"],
            ["darkRed", "#b10e35", "#b10e35"], ["darkYellow", "#f5a50a", "#f5a50a"],
            ["blueDisabled", "#2e517a", "#2e517a"], ["warningYellow", "#ffce21", "#ffce21"],
            ["translucentYellow", "#f5e194", "#f5e194"], ["alwaysPrimeGreen", "#a6ff00", "#a6ff00"],
            ["brandingPurpleSwatch", "#914eff", "#914eff"], ["cheatPurpleSwatch", "#b98efe", "#b98efe"],
            ["textLight", "#f2f2f2", "#2b2b2b"], ["textHoverLight", "#ffffff", "#000000"],
            ["textdark", "#212121", "#dddddd"], ["textHoverDark", "#000000", "#ffffff"],
            ["textDisabled", "#545454", "#979797"], ["textSecondary", "#979797", "#7c7c7c"],
            ["textWarning", "#ffce21", "#2b2b2b"], ["textError", "#ff2156", "#2b2b2b"],
            ["textAlwaysLight", "#f2f2f2", "#f2f2f2"], ["textAlwaysDark", "#2b2b2b", "#2b2b2b"],
            ["title", "#a6ff00", "#171717"],
        ].map(row => ({ tag: row[0], name: row[0], dark: row[1], light: row[2] }))
    }

    function test_colors(data) {
        BrisaStyle.darkMode = true
        compare(hex(BrisaStyle.color[data.name]), data.dark)
        compare(BrisaStyle.color[data.name].a, 1, "every palette colour is opaque")
        BrisaStyle.darkMode = false
        compare(hex(BrisaStyle.color[data.name]), data.light)
        BrisaStyle.darkMode = true
        compare(hex(BrisaStyle.color[data.name]), data.dark)
    }

    function test_paletteHasExactly56Colors() {
        compare(test_colors_data().length, 56)
        let count = 0
        for (const key in BrisaStyle.color) {
            if (key !== "objectName" && typeof BrisaStyle.color[key] === "object"
                    && BrisaStyle.color[key].r !== undefined)
                ++count
        }
        compare(count, 56)
    }

    SignalSpy { id: whiteSpy; target: BrisaStyle.color; signalName: "whiteChanged" }
    SignalSpy { id: alwaysDarkSpy; target: BrisaStyle.color; signalName: "alwaysDarkChanged" }
    SignalSpy { id: wordmarkSpy; target: BrisaStyle.brand; signalName: "zoduvWordmarkLogoChanged" }

    function test_themeSwitchNotifiesChangedColorsOnly() {
        whiteSpy.clear()
        alwaysDarkSpy.clear()
        wordmarkSpy.clear()
        BrisaStyle.darkMode = false
        verify(BrisaStyle.brand.zoduvWordmarkLogo.endsWith("zoduv-wordmark-logo-light.svg"))
        BrisaStyle.darkMode = true
        verify(BrisaStyle.brand.zoduvWordmarkLogo.endsWith("zoduv-wordmark-logo-dark.svg"))
        compare(whiteSpy.count, 2)
        compare(wordmarkSpy.count, 2)
        compare(alwaysDarkSpy.count, 0)
    }

    // Every icon member the views use, the rest of the set, and the light bulb.
    readonly property var iconMembers: [
        "application", "arrowDown", "arrowDownDottedLine", "arrowLeft", "arrowRight", "arrowSelectDown",
        "arrowUp", "arrowUpDottedLine", "auto", "autoBorder", "autoSolid", "blur", "brightness",
        "brightnessAlt", "brush", "brushAI", "brushMagnet", "check", "checkboxCheck", "checkboxPartial",
        "checkSolid", "close", "cloud", "colorPalette", "concentricCircles", "copy", "crop", "curveArrow",
        "dial", "document", "download", "downloadCloud", "dustBuster", "ellipsesMenu", "exportIndicator",
        "exposure", "face", "feather", "focusIcon", "folderImage", "folderSearch", "fullView",
        "generativeAI", "halfDroplet", "healingBrush", "helpQuestion", "highlights", "imageAdd", "info",
        "invisibleEye", "laptop", "lineArrowDown", "lineArrowRight", "linkExternal", "loader",
        "minusCircle", "moon", "move", "zoduvQuentaLogo", "playLine", "playSolid", "plus", "plusCircle",
        "preset", "raw", "redo", "refresh", "remove", "resize", "saturation", "scaleLevel", "screenshot",
        "shadows", "sidebarCollapse", "sidebarDock", "sidebarExpand", "sidebarUndock", "sideBySide",
        "splashFolder", "splitView", "stars", "supportMessage", "swapHorizontal", "sync", "temperature",
        "text", "trash", "triangle", "triangleWarning", "undo", "userSettings", "visibleEye",
        "whiteBalance", "xSolid", "zoomAI",
        "animation", "arrowSelectUp", "autoA", "autoDisabled", "avatarDark", "avatarLight", "avatarDarkRound",
        "avatarLightRound", "block",
        "blocks", "buildTagAlpha", "buildTagZidi", "calendar", "camera", "cameraDisabled", "cameraPro",
        "cameraRotate", "cameraSettings", "cameraVideo", "certificate", "checkCircle", "chevronDown",
        "chevronUp", "circlePathfinder", "cloudAI", "columnThree", "compareAB", "computer", "cube",
        "cursorArrow", "diagonalLineArrow", "diamond", "dollarFlow", "downloadPC", "dragHandle",
        "dualSpinner", "edit", "filmSlate", "flaskHalf", "folder", "folderLocal", "folderVideo",
        "frameNext", "framePrevious", "fullScreen", "globe", "hamburgerMenu", "heart", "heartAI",
        "heartPlus", "heartSolid", "heartSquare", "importIndicator", "layers", "layerStyle", "layoutGrid",
        "lines", "lineArrow", "lineArrowLeft", "lineArrowUp", "location", "lock", "lockUnlock", "logOut",
        "loop", "magicWand", "magnifyingGlass", "minus", "moonAlt", "orderHistory", "pauseLine",
        "pauseSolid", "printer", "process", "qualityHq", "quickExport", "rotateObject", "selectionSlash",
        "settings", "settingsAI", "settingsAlt", "settingsBoltNut", "sliderVertical", "smileyHappy",
        "snailSpeedSlow", "squarePathfinder", "star", "starAlt", "starCircleSolid", "starlight",
        "starSolid", "starSquare", "stopLine", "stopSolid", "stopwatch", "sun", "swapVertical", "texture",
        "timelineIn", "timelineInOutRemove", "timelineJumpToIn", "timelineJumpToOut", "timelineOut",
        "turtleSpeedSlow", "videoClapBoard", "videoSettings", "videoSlowMotion", "volumeLevelHigh",
        "volumeLevelLow", "volumeMute", "wifiOff", "windowMultiple", "zipFile", "zoomIn", "zoomOut",
        "zoomSelection", "zoomToInOut",
        "lightBulb"
    ]

    function expectedIconUrl(member) {
        const extensions = { avatarDark: ".png", avatarLight: ".png", avatarDarkRound: ".png",
                             avatarLightRound: ".png", dualSpinner: ".gif" }
        const kebab = member.replace(/([a-z])([A-Z])/g, "$1-$2").toLowerCase()
        return "qrc:/BrisaUI/BrisaUI/icons/" + kebab + (extensions[member] || ".svg")
    }

    function test_iconUrlRule() {
        compare(iconMembers.length, 213)
        for (const member of iconMembers)
            compare(BrisaStyle.icon[member], expectedIconUrl(member), member)
        // The examples, spelled out.
        compare(BrisaStyle.icon.close, "qrc:/BrisaUI/BrisaUI/icons/close.svg")
        compare(BrisaStyle.icon.arrowDownDottedLine, "qrc:/BrisaUI/BrisaUI/icons/arrow-down-dotted-line.svg")
        compare(BrisaStyle.icon.arrowSelectDown, "qrc:/BrisaUI/BrisaUI/icons/arrow-select-down.svg")
        compare(BrisaStyle.icon.generativeAI, "qrc:/BrisaUI/BrisaUI/icons/generative-ai.svg")
        verify(BrisaStyle.icon.compareAB.endsWith("/compare-ab.svg"))
        verify(BrisaStyle.icon.downloadPC.endsWith("/download-pc.svg"))
        verify(BrisaStyle.icon.qualityHq.endsWith("/quality-hq.svg"))
    }

    function test_iconGroupHasNoStrayMembers() {
        for (const key in BrisaStyle.icon) {
            const value = BrisaStyle.icon[key]
            if (typeof value === "string" && key !== "objectName")
                verify(iconMembers.indexOf(key) >= 0, "unexpected icon member " + key)
        }
    }

    Component {
        id: imageComponent
        Image {}
    }

    function test_everyIconAndBrandFileLoads() {
        const urls = iconMembers.map(member => BrisaStyle.icon[member])
        urls.push(BrisaStyle.brand.vorneZoduvIcon, BrisaStyle.brand.lumetraWordmark,
                  "qrc:/BrisaUI/BrisaUI/brand/zoduv-wordmark-logo-dark.svg",
                  "qrc:/BrisaUI/BrisaUI/brand/zoduv-wordmark-logo-light.svg",
                  "qrc:/BrisaUI/BrisaUI/icons/gradient-background.png")
        for (const url of urls) {
            const image = createTemporaryObject(imageComponent, testCase, { source: url, asynchronous: false })
            compare(image.status, Image.Ready, url)
            verify(image.implicitWidth > 0, url)
        }
    }

    function test_fontsRegisterInter() {
        for (const loader of [BrisaStyle.font.interRegular, BrisaStyle.font.interMedium]) {
            tryCompare(loader, "status", FontLoader.Ready)
            compare(loader.name, "Inter")
        }
        verify(BrisaStyle.font.interMedium.source.toString().endsWith("fonts/Inter-Medium.ttf"))
        verify(BrisaStyle.font.interRegular.source.toString().endsWith("fonts/Inter-Regular.ttf"))
    }

    // Templates, byte for byte. Colours are read inside the test so both
    // themes can be checked.
    function test_richText_data() {
        return [
            { tag: "bold with palette colour, dark", dark: true,
              make: () => BrisaStyle.bold("1", BrisaStyle.color.textSecondary),
              expected: "<font color=\"#979797\"><b>1</b></font>" },
            { tag: "bold with palette colour, light", dark: false,
              make: () => BrisaStyle.bold("1", BrisaStyle.color.textSecondary),
              expected: "<font color=\"#7c7c7c\"><b>1</b></font>" },
            { tag: "bold without colour", dark: true,
              make: () => BrisaStyle.bold("Standard"), expected: "<b>Standard</b>" },
            { tag: "bold with empty colour", dark: true,
              make: () => BrisaStyle.bold("Standard", ""), expected: "<b>Standard</b>" },
            { tag: "strike without colour", dark: true,
              make: () => BrisaStyle.strike("x"), expected: "<s>x</s>" },
            { tag: "strike with colour", dark: true,
              make: () => BrisaStyle.strike("x", "#FF2156"), expected: "<font color=\"#FF2156\"><s>x</s></font>" },
            { tag: "colour string keeps its case", dark: true,
              make: () => BrisaStyle.richTextColor("2x", "#FF2156"), expected: "<font color=\"#FF2156\">2x</font>" },
            { tag: "translucent colour value", dark: true,
              make: () => BrisaStyle.richTextColor("a", Qt.rgba(1, 0, 0, 0.5)), expected: "<font color=\"#80ff0000\">a</font>" },
            { tag: "hyperlink without underline", dark: true,
              make: () => BrisaStyle.hyperlink("Learn more", "target", BrisaStyle.color.primeBlue, false),
              expected: "<a href=\"target\" style=\"color: #4198ff; text-decoration: none;\">Learn more</a>" },
            { tag: "hyperlink underline by default", dark: true,
              make: () => BrisaStyle.hyperlink("Learn more", "target", BrisaStyle.color.primeBlue),
              expected: "<a href=\"target\" style=\"color: #4198ff; text-decoration: underline;\">Learn more</a>" },
            { tag: "hyperlink without colour takes the link colour", dark: true,
              make: () => BrisaStyle.hyperlink("a", "b"),
              expected: "<a href=\"b\" style=\"color: #4198ff; text-decoration: underline;\">a</a>" },
            { tag: "label with background, defaults", dark: true,
              make: () => BrisaStyle.labelWithBackground("New"),
              expected: "<span style=\"background-color: #FFD700; color: #000000; padding: 2px 6px; border-radius: 8px; font-size: 14px;\">New</span>" },
            { tag: "label with background, null is used as given", dark: true,
              make: () => BrisaStyle.labelWithBackground("N", null, undefined, 2),
              expected: "<span style=\"background-color: null; color: #000000; padding: 2; border-radius: 8px; font-size: 14px;\">N</span>" },
            { tag: "markup passes unchanged", dark: true,
              make: () => BrisaStyle.bold("a<br>b", BrisaStyle.color.white),
              expected: "<font color=\"#ffffff\"><b>a<br>b</b></font>" },
        ]
    }

    function test_richText(data) {
        BrisaStyle.darkMode = data.dark
        compare(data.make(), data.expected)
    }

    function test_colorWithOpacity() {
        const c = BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysDark, 0.3)
        fuzzyCompare(c.r * 255, 0x17, 0.01)
        fuzzyCompare(c.g * 255, 0x17, 0.01)
        fuzzyCompare(c.b * 255, 0x17, 0.01)
        fuzzyCompare(c.a, 0.3, 0.01)
        // A translucent colour takes the new opacity, not the product.
        const again = BrisaStyle.colorWithOpacity(c, 0.5)
        fuzzyCompare(again.a, 0.5, 0.01)
        fuzzyCompare(again.r * 255, 0x17, 0.01)
    }

    function test_pointSizeWarnsAndKeepsSizeOffWindows() {
        ignoreWarning("BrisaStyle.pointSize() is deprecated. Please define all text according to pixel size instead.")
        compare(BrisaStyle.pointSize(13), 13)
    }

    function test_isWebAddress_data() {
        return [
            { tag: "https", url: "https://example.org/page?a=1", web: true },
            { tag: "http upper case", url: "HTTP://example.org", web: true },
            { tag: "url object", url: Qt.url("https://example.org"), web: true },
            { tag: "surrounding spaces", url: "  https://example.org  ", web: true },
            { tag: "file", url: "file:///etc/passwd", web: false },
            { tag: "custom scheme", url: "vnc://host", web: false },
            { tag: "javascript", url: "javascript:alert(1)", web: false },
            { tag: "no host", url: "https://", web: false },
            { tag: "relative", url: "example.org", web: false },
            { tag: "empty", url: "", web: false },
            { tag: "undefined", url: undefined, web: false },
        ]
    }

    function test_isWebAddress(data) {
        compare(BrisaStyle.isWebAddress(data.url), data.web)
    }

    function test_openWebAddressRefusesOtherSchemes() {
        ignoreWarning("Ignored a link that is not a web address: file:///etc/passwd")
        compare(BrisaStyle.openWebAddress("file:///etc/passwd"), false)
    }
}
