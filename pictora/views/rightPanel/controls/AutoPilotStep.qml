import QtQuick
import BrisaUI
import pictora

// One row of the analysis checklist: its mark, title, "Skipped" badge and
// the connector to the next row.
Item {
    id: _top

    required property string title
    property bool skipped: false
    required property int step
    required property int currentStep
    required property bool isPanelCollapsed

    readonly property int status: StatusRules.rowStatus(_top.step, _top.currentStep, _top.skipped)
    readonly property bool isLastSibling: {
        const siblings = _top.parent ? _top.parent.children : []
        for (let i = siblings.length - 1; i >= 0; --i) {
            if (siblings[i].visible)
                return siblings[i] === _top
        }
        return false
    }

    width: parent ? parent.width : 0
    height: 44

    Item {
        id: indicator
        width: 12
        height: 12
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter

        WIconImage {
            anchors.fill: parent
            visible: _top.status === AutoPilotStatus.StepStatus.Complete
                     || _top.status === AutoPilotStatus.StepStatus.Skipped
            source: _top.status === AutoPilotStatus.StepStatus.Complete ? BrisaStyle.icon.checkSolid
                                                                       : BrisaStyle.icon.xSolid
            color: BrisaStyle.color.primeBlue
            fillMode: Image.PreserveAspectFit
        }

        WBusySpinner {
            anchors.centerIn: parent
            size: 12
            running: _top.status === AutoPilotStatus.StepStatus.InProgress
        }
    }

    WLabel {
        id: titleLabel
        objectName: "stepTitle"
        anchors.left: indicator.right
        anchors.leftMargin: 10
        anchors.right: badge.visible ? badge.left : parent.right
        anchors.rightMargin: badge.visible ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        visible: !_top.isPanelCollapsed
        type: WLabel.Type.Body
        wrapMode: Text.Wrap
        text: _top.title
        color: _top.status === AutoPilotStatus.StepStatus.Complete ? BrisaStyle.color.lightGray
             : _top.status === AutoPilotStatus.StepStatus.InProgress ? BrisaStyle.color.primeBlue
             : BrisaStyle.color.gray
    }

    Rectangle {
        id: badge
        objectName: "skippedBadge"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: _top.status === AutoPilotStatus.StepStatus.Skipped
        width: badgeText.implicitWidth + 10
        height: badgeText.implicitHeight + 10
        radius: baseTheme.smallRadius // qmllint disable unqualified
        color: BrisaStyle.color.darkestGray

        WLabel {
            id: badgeText
            anchors.centerIn: parent
            visible: !_top.isPanelCollapsed
            type: WLabel.Type.CTA
            text: "Skipped"
            color: BrisaStyle.color.lightestGray
        }
    }

    // The connector to the next row, filled once this row is done.
    Rectangle {
        objectName: "connector"
        visible: !_top.isLastSibling
        x: indicator.x + (indicator.width - width) / 2
        y: indicator.y + indicator.height + 8
        width: 1
        height: 16
        color: BrisaStyle.color.darkerGray

        Rectangle {
            id: _connectorFill
            objectName: "connectorFill"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 2
            height: _top.status === AutoPilotStatus.StepStatus.Complete
                    || _top.status === AutoPilotStatus.StepStatus.Skipped ? 16 : 0
            color: BrisaStyle.color.primeBlue

            // Only a connector on screen fills with an animation (a hidden
            // panel's would still have the window drawn at the screen's rate).
            Behavior on height {
                enabled: _connectorFill.visible
                NumberAnimation { duration: 200 }
            }
        }
    }
}
