import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI

Window {
    id: _top

    property bool darkMode: true
    onDarkModeChanged: BrisaStyle.darkMode = darkMode

    width: 1980
    height: 2360
    visible: true
    title: "BrisaUI gallery"
    color: BrisaStyle.color.pageBkg

    component Section: ColumnLayout {
        id: _sectionBody
        property string title
        default property alias content: _body.data
        spacing: 8
        WLabel {
            text: _sectionBody.title
            type: WLabel.Type.CTA
            color: BrisaStyle.color.title
        }
        Flow {
            id: _body
            spacing: 8
            Layout.fillWidth: true
        }
    }

    component Caption: WLabel {
        type: WLabel.Type.Label
        color: BrisaStyle.color.textSecondary
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: _columns.implicitHeight
        clip: true
        ScrollBar.vertical: WScrollBar { width: 6 }

        RowLayout {
            id: _columns
            width: parent.width
            spacing: 24

            // Left: style, labels, icons.
            ColumnLayout {
                Layout.preferredWidth: 700
                Layout.alignment: Qt.AlignTop
                spacing: 16

                RowLayout {
                    spacing: 12
                    WLabel {
                        text: _top.darkMode ? "Dark theme" : "Light theme"
                        type: WLabel.Type.Heading
                    }
                    Image {
                        source: BrisaStyle.brand.zoduvWordmarkLogo
                        sourceSize.height: 32
                        Layout.preferredHeight: 16
                        Layout.preferredWidth: 97
                    }
                    Image {
                        source: BrisaStyle.brand.vorneZoduvIcon
                        sourceSize.width: 64
                        sourceSize.height: 64
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                    }
                    WIconImage {
                        source: BrisaStyle.brand.lumetraWordmark
                        color: BrisaStyle.color.lightestGray
                        sourceSize.height: 48
                        Layout.preferredHeight: 24
                        Layout.preferredWidth: 106
                    }
                    WButton {
                        type: WButton.Type.Secondary
                        size: WButton.Size.Compact
                        iconSource: BrisaStyle.icon.moon
                        text: "Switch theme"
                        onClicked: _top.darkMode = !_top.darkMode
                    }
                }

                Section {
                    title: "Palette"
                    Layout.fillWidth: true
                    Repeater {
                        model: ["_black", "_gray10", "_gray9", "_gray8", "_gray7", "_gray6", "_gray5", "_gray4",
                            "_gray3", "_gray2", "_gray1", "_gray0", "_white", "white", "almostWhite",
                            "lightestGray", "lighterGray", "lightGray", "gray", "darkGray", "darkerGray",
                            "darkestGray", "almostBlack", "black", "alwaysLight", "alwaysDark", "pageBkg",
                            "panelBkg", "selectBkg", "selectedItemBkg", "selectedItemBorder", "gridHoverDark",
                            "primeGreen", "primeBlue", "primeBlueShade6", "primeRed", "darkBlue", "darkRed",
                            "darkYellow", "blueDisabled", "warningYellow", "translucentYellow",
                            "alwaysPrimeGreen", "brandingPurpleSwatch", "cheatPurpleSwatch", "textLight",
                            "textHoverLight", "textdark", "textHoverDark", "textDisabled", "textSecondary",
                            "textWarning", "textError", "textAlwaysLight", "textAlwaysDark", "title"]
                        delegate: Column {
                            id: _cell1
                            required property string modelData
                            width: 80
                            spacing: 2
                            Rectangle {
                                width: 80
                                height: 18
                                color: BrisaStyle.color[_cell1.modelData]
                                border.width: 1
                                border.color: BrisaStyle.color.darkGray
                            }
                            Caption {
                                text: _cell1.modelData
                                width: 80
                                elide: Text.ElideRight
                                wrapMode: Text.NoWrap
                            }
                        }
                    }
                }

                Section {
                    title: "Labels and rich text"
                    Layout.fillWidth: true
                    Column {
                        spacing: 4
                        WLabel { text: "Heading 16/600"; type: WLabel.Type.Heading }
                        WLabel { text: "CTA 14/600"; type: WLabel.Type.CTA }
                        WLabel { text: "Title 12/500"; type: WLabel.Type.Title }
                        WLabel { text: "Body 12/400"; type: WLabel.Type.Body }
                        WLabel { text: "Footnote 12/400 italic"; type: WLabel.Type.Footnote }
                        WLabel { text: "Label 10/400"; type: WLabel.Type.Label }
                    }
                    WLabel {
                        width: 420
                        textFormat: Text.RichText
                        text: "Upscale by " + BrisaStyle.bold("2x", BrisaStyle.color.textSecondary) + " with "
                              + BrisaStyle.richTextColor("Vureruviz", BrisaStyle.color.primeGreen) + ", "
                              + BrisaStyle.strike("old") + " "
                              + BrisaStyle.hyperlink("Learn more", "https://example.invalid", BrisaStyle.color.primeBlue, false)
                              + "<br>" + BrisaStyle.labelWithBackground("New", undefined, undefined, undefined, undefined, "11px")
                    }
                    WInfoTipBox {
                        width: 260
                        text: "An info tip box wraps its text beside the information icon."
                    }
                }

                Section {
                    title: "Icons (tinted lightGray)"
                    Layout.fillWidth: true
                    Repeater {
                        model: {
                            let members = []
                            for (const key in BrisaStyle.icon) {
                                const value = BrisaStyle.icon[key]
                                if (typeof value === "string" && value.endsWith(".svg") && key !== "loader")
                                    members.push(key)
                            }
                            return members
                        }
                        delegate: Item {
                            id: _cell2
                            required property string modelData
                            width: 22
                            height: 22
                            WIconImage {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                sourceSize.width: 32
                                sourceSize.height: 32
                                source: BrisaStyle.icon[parent.modelData]
                            }
                        }
                    }
                }

                Section {
                    title: "Pictures"
                    Layout.fillWidth: true
                    Image { source: BrisaStyle.icon.splashFolder; width: 65; height: 65 }
                    Image { source: BrisaStyle.icon.zoduvQuentaLogo; width: 81; height: 80 }
                    Image { source: BrisaStyle.icon.buildTagAlpha; width: 115; height: 24; sourceSize.height: 48 }
                    Image { source: BrisaStyle.icon.buildTagZidi; width: 85; height: 24; sourceSize.height: 48 }
                    AnimatedImage { source: BrisaStyle.icon.dualSpinner; width: 48; height: 48 }
                    WIconImage { source: BrisaStyle.icon.curveArrow; width: 64; height: 40; color: BrisaStyle.color.white }
                    WIconImage { source: BrisaStyle.icon.lineArrow; width: 64; height: 40; color: BrisaStyle.color.white }
                    Image { source: BrisaStyle.icon.avatarDark; width: 48; height: 48 }
                    Image { source: BrisaStyle.icon.avatarLight; width: 48; height: 48 }
                }

                TipsAndMenus {
                    Layout.fillWidth: true
                }

                NoticesSection { Layout.fillWidth: true }
            }

            // Right: controls.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 16

                Section {
                    title: "Buttons: normal, selected, disabled; default and compact"
                    Layout.fillWidth: true
                    Repeater {
                        model: [["Primary", WButton.Type.Primary], ["Secondary", WButton.Type.Secondary],
                            ["Tertiary", WButton.Type.Tertiary], ["Duotone", WButton.Type.Duotone],
                            ["Warning", WButton.Type.Warning], ["Destructive", WButton.Type.Destructive]]
                        delegate: Column {
                            id: _cell3
                            required property var modelData
                            spacing: 4
                            WButton { type: _cell3.modelData[1]; text: _cell3.modelData[0]; iconSource: BrisaStyle.icon.stars }
                            WButton { type: _cell3.modelData[1]; text: "Selected"; selected: true; iconSource: BrisaStyle.icon.check }
                            WButton { type: _cell3.modelData[1]; text: "Disabled"; enabled: false; iconSource: BrisaStyle.icon.close }
                            Row {
                                spacing: 4
                                WButton { type: _cell3.modelData[1]; size: WButton.Compact; text: "Compact" }
                                WButton { type: _cell3.modelData[1]; size: WButton.Compact; iconSource: BrisaStyle.icon.trash }
                            }
                        }
                    }
                }

                Section {
                    title: "Grid tiles: normal, selected, flag off; vertical tiles"
                    Layout.fillWidth: true
                    Repeater {
                        model: [["Classic", WGridOption.Type.Classic], ["Dark", WGridOption.Type.Dark],
                            ["Primary", WGridOption.Type.Primary], ["Secondary", WGridOption.Type.Secondary],
                            ["Tertiary", WGridOption.Type.Tertiary], ["Duotone", WGridOption.Type.Duotone],
                            ["Warning", WGridOption.Type.Warning], ["Destructive", WGridOption.Type.Destructive]]
                        delegate: Column {
                            id: _cell4
                            required property var modelData
                            spacing: 4
                            WGridOption { width: 120; height: 32; type: _cell4.modelData[1]; enabled: true; text: _cell4.modelData[0]; iconSource: BrisaStyle.icon.face; showAuto: true }
                            WGridOption { width: 120; height: 32; type: _cell4.modelData[1]; enabled: true; selected: true; multiSelect: true; text: "Selected"; showAuto: true }
                            WGridOption { width: 120; height: 32; type: _cell4.modelData[1]; text: "Off"; showNew: true }
                        }
                    }
                    WGridOption { width: 180; height: 32; type: WGridOption.Type.Dark; enabled: true; alignLeft: true; text: "4x"; showValue: true; value: "8000 px"; showZidi: true }
                    WGridOptionVertical { width: 80; height: 56; enabled: true; text: "Portrait"; iconSource: BrisaStyle.icon.face }
                    WGridOptionVertical { width: 80; height: 56; enabled: true; selected: true; text: "Sky"; iconSource: BrisaStyle.icon.cloud; showAuto: true }
                }

                Section {
                    title: "Tiered buttons"
                    Layout.fillWidth: true
                    WTieredButton {
                        size: WButton.Compact
                        implicitHeight: 36
                        singleRow: true
                        layoutDirection: Qt.RightToLeft
                        text: "Render locally"
                        secondaryText: "~2 MIN"
                        iconSource: BrisaStyle.icon.laptop
                    }
                    WTieredButton {
                        size: WButton.Compact
                        implicitHeight: 36
                        width: 260
                        singleRow: true
                        fillWidth: true
                        layoutDirection: Qt.RightToLeft
                        style: WButtonStyles.secondary
                        selected: true
                        text: "Cloud"
                        secondaryText: "3 CREDITS"
                        iconSource: BrisaStyle.icon.cloud
                        secondaryComponent: WBusySpinner { running: true; size: 12 }
                    }
                    WTieredButton {
                        text: "Stacked"
                        secondaryText: "SECONDARY"
                        enabled: false
                    }
                }

                Section {
                    title: "Progress count button, spinner, dots, avatar, crop"
                    Layout.fillWidth: true
                    WProgressCountButton {
                        progress: 60
                        count: 3
                        text: "Export"
                        iconSource: BrisaStyle.icon.download
                    }
                    WProgressCountButton {
                        progress: 10
                        count: 0
                        text: "Idle queue"
                        iconSource: BrisaStyle.icon.exportIndicator
                    }
                    Row {
                        spacing: 10
                        WBusySpinner { running: true }
                        WBusySpinner { running: true; size: 16 }
                        WAutoPilotDot {}
                        WAutoPilotDot { modified: true }
                        WAutoPilotDot { size: WAutoPilotDot.Size.Regular }
                        WAutoPilotDot { size: 6; enabled: false }
                    }
                    WUserIcon { iconSource: BrisaStyle.darkMode ? BrisaStyle.icon.avatarDark : BrisaStyle.icon.avatarLight }
                    Item {
                        width: 80
                        height: 40
                        Rectangle {
                            id: _cropSource
                            anchors.fill: parent
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: BrisaStyle.color.primeBlue }
                                GradientStop { position: 1; color: BrisaStyle.color.alwaysPrimeGreen }
                            }
                        }
                        WCircularCropShader {
                            anchors.fill: parent
                            source: ShaderEffectSource { sourceItem: _cropSource; hideSource: true }
                            imageWidth: 80
                            imageHeight: 40
                        }
                    }
                    Rectangle {
                        width: 80
                        height: 40
                        color: BrisaStyle.color.darkerGray
                        Caption { anchors.centerIn: parent; text: "Tracer" }
                        Tracer {}
                    }
                }

                Section {
                    title: "Scroll bar"
                    Layout.fillWidth: true
                    ListView {
                        width: 200
                        height: 90
                        clip: true
                        model: 20
                        delegate: WLabel {
                            required property int index
                            text: "Row " + index
                            height: 18
                        }
                        ScrollBar.vertical: WScrollBar {}
                    }
                }

                HeaderSection {
                    window: _top
                    Layout.fillWidth: true
                }

                DialogsSection { Layout.fillWidth: true }
            }

            // Far right: input controls.
            ControlsSection {
                Layout.preferredWidth: 480
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    // The window's one tooltip plane, last so that tips lie above everything.
    WTooltipPlane {
        anchors.fill: parent
        Component.onCompleted: BrisaStyle.tooltipPlane = this
    }
}
