pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import pictora

// The window header the window fills: word mark and title at the left, the
// view-mode toggle in the centre, and at the right the Help menu, the
// version, the account button with its popup, the Export button and the
// update indicator. It decides nothing about the image: the window binds
// the inputs and carries out the signals.
WWindowHeader {
    id: _top

    required property bool imageOpen
    required property string windowTitle
    // The right panel has no edit card open.
    required property bool editModeNone
    required property bool isLoading
    required property bool progressDialogShown
    required property bool helpShown
    required property string appVersion
    required property string userName
    required property string exportText
    required property int lastViewMode
    // The indicator to show, or null.
    required property Component indicator
    // Addresses of the help menu; empty: the entry opens nothing.
    required property string tutorialsUrl
    required property string docsUrl

    readonly property alias viewModeToggle: _viewModeToggle
    readonly property alias exportButton: _exportButton
    readonly property alias helpMenu: _helpMenu
    readonly property alias userInfoPopup: _userInfoPopup

    // The user picked a view mode, or the toggle selected the stored one.
    signal viewModeSelected(int mode)
    signal exportClicked()
    signal contactSupport()
    signal externalLinkClicked(string url)

    appWordmark: BrisaStyle.brand.zoduvWordmarkLogo
    showPanelCollapseToggle: false

    centerButtons: [
        TToggleIcon {
            id: _viewModeToggle
            objectName: "viewModeToggle"
            icons: [BrisaStyle.icon.fullView, BrisaStyle.icon.sideBySide, BrisaStyle.icon.splitView]
            visible: _top.editModeNone && _top.windowTitle !== ""
            enabled: !_top.isLoading && !_top.progressDialogShown
            onValueChanged: _top.viewModeSelected(value)
            // Each time it shows again, the stored mode is selected (and so
            // put back into the preview when it differs).
            onVisibleChanged: {
                if (visible)
                    setValue(_top.lastViewMode)
            }
            Component.onCompleted: {
                if (visible)
                    setValue(_top.lastViewMode)
            }
        }
    ]

    rightButtons: [
        Row {
            objectName: "rightButtonRow"
            height: _top.height
            spacing: 1

            WButton {
                id: _helpButton
                objectName: "getHelpButton"
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                visible: _top.helpShown
                text: "Help"
                iconSource: BrisaStyle.icon.info
                iconSize: 12
                size: WButton.Size.Compact
                type: WButton.Type.Tertiary
                onClicked: _helpMenu.visible = true

                // Its rows are made when it first opens, and stay: the
                // button is often hidden, and the styled rows are most of
                // the header's objects.
                WMenu {
                    id: _helpMenu
                    objectName: "helpMenu"
                    width: 200
                    x: _helpButton.x - 100
                    y: 44

                    onAboutToShow: {
                        if (_helpMenu.count > 0)
                            return
                        for (const row of [_tutorialsRow, _featuresRow, _supportRow]) {
                            _helpMenu.addItem(row.createObject(_helpMenu.contentItem) as WMenuItem)
                        }
                    }
                }

                Component {
                    id: _tutorialsRow
                    WMenuItem {
                        objectName: "viewTutorialsItem"
                        text: "View tutorials"
                        iconSource: BrisaStyle.icon.playLine
                        onTriggered: {
                            if (_top.tutorialsUrl !== "")
                                Qt.openUrlExternally(_top.tutorialsUrl)
                        }
                    }
                }
                Component {
                    id: _featuresRow
                    WMenuItem {
                        objectName: "learnFeaturesItem"
                        text: "Learn about features"
                        iconSource: BrisaStyle.icon.info
                        onTriggered: {
                            if (_top.docsUrl !== "")
                                Qt.openUrlExternally(_top.docsUrl + "/lumetra/enhancements")
                        }
                    }
                }
                Component {
                    id: _supportRow
                    WMenuItem {
                        objectName: "contactSupportItem"
                        text: "Contact support"
                        iconSource: BrisaStyle.icon.supportMessage
                        primaryAction: true
                        onTriggered: _top.contactSupport()
                    }
                }
            }

            // Spacing of the help button.
            Item {
                width: 8
                height: 1
                visible: _helpButton.visible
            }

            WLabel {
                id: _versionLabel
                objectName: "versionLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: "v" + _top.appVersion
                color: BrisaStyle.color.textDisabled
                font.weight: 500
                horizontalAlignment: Text.AlignRight
                rightPadding: 8
            }

            TUserIcon {
                id: _userInfo
                objectName: "userInfo"
                height: _top.height
                onClicked: {
                    if (_userInfoPopup.visible)
                        _userInfoPopup.close()
                    else
                        _userInfoPopup.open()
                }

                UserInfoDialog {
                    id: _userInfoPopup
                    objectName: "userInfoPopup"
                    userName: _top.userName
                    x: _userInfo.width * 0.4 - pivot
                    y: _userInfo.height + 10
                    onExternalLinkClicked: (url) => _top.externalLinkClicked(url)
                }
            }

            Item {
                width: 8
                height: 1
            }

            WButton {
                id: _exportButton
                objectName: "exportButton"
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                visible: _top.imageOpen && _top.editModeNone
                enabled: !_top.progressDialogShown
                text: _top.exportText
                iconSource: BrisaStyle.icon.exportIndicator
                size: WButton.Size.Compact
                type: WButton.Type.Secondary
                onClicked: _top.exportClicked()
            }

            Item {
                width: 8
                height: 1
                visible: _exportButton.visible
            }

            Loader {
                id: _indicatorSlot
                objectName: "indicatorSlot"
                anchors.verticalCenter: parent.verticalCenter
                // Sized by the indicator it holds; 0 while empty.
                visible: _top.indicator !== null
                sourceComponent: _top.indicator
            }

            Item {
                width: 8
                height: 1
                visible: _indicatorSlot.visible
            }

            // Keeps the row clear of the right panel's collapsed icon column.
            Item {
                objectName: "collapsedSpacer"
                width: 0
                height: 1
                visible: _top.imageOpen && _top.editModeNone
            }
        }
    ]
}
