pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// What the long-render dialogs share: the blocking layer under the window
// header, the card with its title and close button, the choice pane (where
// to render), the progress pane with the remaining-time estimate and the
// cancel confirmation. A dialog fills the slots below and answers
// `cloudChosen`, `localChosen`, `dismissed`, `stopped` and `stepAction`.
// It never calls the engine: a render is a write of the filter's settings
// through the session controller, whose processing the dialog watches.
Item {
    id: _top

    // ---- The engine's report, bound by the host.
    required property real progress
    required property string status
    required property string finishedFilter

    // ---- The choice dialogs' inputs (they mark them required).
    property var currentImage: null
    property string filterName: ""
    property var currentSource: ""
    // The input image's pixel size (large-image notice).
    property size inputSize: Qt.size(0, 0)

    // ---- What the dialog reads: the window's objects unless a host says else.
    property var controls: controlState // qmllint disable unqualified
    property var engine: imageProcessor // qmllint disable unqualified
    property var hostLoader: null
    // The estimate's clock in milliseconds.
    property var now: () => Date.now()

    // ---- Slots of each dialog.
    property string title: ""
    property string titleIcon: ""
    property string progressTitle: ""
    property string question: ""
    property string localEnding: ""
    property var cloudEndings: []
    property string ownStatusWord: ""
    property string preparingToken: ""
    property string holdWord: ""
    property bool enhancingIsOwn: false
    property string lockingEnd: "..."
    property bool holdsBelowReference: false
    property bool choiceDialog: true
    // "renderId", "any" or "card" (closed from outside).
    property string closeRule: "renderId"
    property bool cloudEnabled: true
    property string estimateModel: ""
    property string estimateKind: ""
    property size estimateOutputSize: imageSize
    property string heading: "Process your image to continue"
    property string explanation: ""
    // Warnings of the choice pane in their order: { name, text, shown }.
    property var warnings: []
    // The dialog's own rows between the warnings and the buttons, and its
    // buttons after them.
    default property alias choiceRows: _ownRows.data
    property alias furtherButtons: _further.data

    // ---- State.
    readonly property bool cancelling: _private.cancelling
    property bool processSelection: choiceDialog
    property int renderId: -1
    property size imageSize: typeof imageDataUtils !== "undefined" // qmllint disable unqualified
                             ? imageDataUtils.imageSize(currentImage) : Qt.size(0, 0) // qmllint disable unqualified
    readonly property var estimate: _private.estimate
    readonly property real startTime: _private.estimate.startTime
    readonly property bool largeImage: inputSize.width * inputSize.height >= 4096 * 4096
    readonly property bool cloudRendering: RenderDialogRules.isCloudStep(finishedFilter)
    readonly property bool compatibleOs: RenderDialogRules.compatibleOs(appContext.isMac, // qmllint disable unqualified
                                                                         appContext.isMac === true // qmllint disable unqualified
                                                                         ? osUtils.operatingSystemVersion() : 0) // qmllint disable unqualified
    readonly property bool deviceTest: RenderDialogRules.deviceTest(
        appContext.isMac, // qmllint disable unqualified
        appContext.isMac === true && osUtils.isAppleProcessor(), // qmllint disable unqualified
        mainSettings.deviceId, // qmllint disable unqualified
        appContext.isMac === true ? Array.from(osUtils.getAIProcessors()).length : 0) // qmllint disable unqualified
    readonly property bool isIntelMac: appContext.isIntelMac === true // qmllint disable unqualified
    readonly property bool localAvailable: RenderDialogRules.localAvailable(deviceTest, compatibleOs, isIntelMac)
    readonly property bool cloudShown: RenderDialogRules.cloudShown(tAuth.features, // qmllint disable unqualified
                                                                     mainSettings.allowCloud) // qmllint disable unqualified
    readonly property int estimatedSeconds: typeof tCloud !== "undefined" ? tCloud.estimatedSeconds : 0 // qmllint disable unqualified
    readonly property string cloudTimeText: RenderDialogRules.cloudTimeText(
        estimatedSeconds, choiceDialog ? fileUtils.getFileSize(String(currentSource ?? "")) : 0) // qmllint disable unqualified
    readonly property string estimateText: RenderDialogRules.estimateText(_private.estimate)
    readonly property int filterCount: controls ? Array.from(controls.filterOrder || []).length : 0
    readonly property string statusText: RenderDialogRules.statusLine(status, progress, finishedFilter, filterCount,
                                                                      _private.estimate.upscaling, estimateText,
                                                                      _private.dialog)
    readonly property string shownTitle: RenderDialogRules.title(cancelling, cloudRendering, title)
    readonly property real barFraction: RenderDialogRules.barFraction(progress, status, finishedFilter, holdWord,
                                                                      _private.estimate.startTime,
                                                                      _private.progressMoved)
    readonly property int pane: cancelling ? 2 : (choiceDialog && processSelection ? 0 : 1)

    signal cloudChosen()
    signal localChosen()
    signal dismissed()
    signal stopped()
    // A step of `run` that is neither a write nor "close".
    signal stepAction(string name)

    function askToCancel() {
        _private.cancelling = true
    }

    function continueRender() {
        _private.cancelling = false
    }

    function clearEstimate() {
        if (typeof tCloud !== "undefined") // qmllint disable unqualified
            tCloud.estimatedSeconds = 0 // qmllint disable unqualified
    }

    function calculateEstimate() {
        _top.clearEstimate()
        if (typeof tCloud !== "undefined" && typeof tCloud.getEstimate === "function") // qmllint disable unqualified
            tCloud.getEstimate(_top.imageSize, _top.estimateModel, _top.estimateKind, 1.0, // qmllint disable unqualified
                               _top.estimateOutputSize)
    }

    // The close button: the dismissal while a question shows, else the
    // confirmation.
    function closeButton() {
        if (_top.pane === 1)
            _top.askToCancel()
        else
            _top.dismissed()
    }

    function close() {
        if (_top.hostLoader)
            _top.hostLoader.active = false
    }

    // Carries out a list of steps (RenderDialogRules) on the filter in order.
    function run(steps: var) {
        for (const step of steps) {
            if (step.key !== undefined)
                _top.controls.setParam(_top.filterName, step.key, step.value)
            else if (step.model !== undefined)
                _top.controls.setModel(_top.filterName, step.model)
            else if (step.restore !== undefined)
                _top.restore(step.restore)
            else if (step.action === "close")
                _top.close()
            else
                _top.stepAction(step.action)
        }
    }

    // Writes a category settings map back; params added since it was
    // taken go, as the controller merges params.
    function restore(map: var) {
        _top.controls.setParams(_top.filterName, map)
        const now = _top.controls.currentControls[_top.filterName]
        const kept = map.params || {}
        for (const key of Object.keys(now && now.params ? now.params : {})) {
            if (!(key in kept))
                _top.controls.removeKeyFromControlParams(_top.filterName, key)
        }
    }

    // The count of the settings just written: the render's id.
    function recordRenderId() {
        const count = _top.controls.currentControls.changesCount
        _top.renderId = typeof count === "number" ? count : -1
        _private.committedToCloud = _private.waitsForCloudId()
        _private.requestIdCount = -1
    }

    function track(model: string) {
        if (typeof eventTracker !== "undefined") // qmllint disable unqualified
            eventTracker.track("Cloud Render", { "model": model }) // qmllint disable unqualified
    }

    anchors.fill: parent
    anchors.topMargin: typeof appContext !== "undefined" ? appContext.headerHeight : 49 // qmllint disable unqualified

    // The progress the dialog opens on belongs to the engine's last request,
    // not to this render: only later changes are measured.
    Component.onCompleted: _private.opened = true
    onProgressChanged: {
        if (!_private.opened)
            return
        _private.progressMoved = true
        // Called through a name: the clock is a property that tests replace.
        const clock = _top.now
        _private.estimate = RenderDialogRules.nextEstimate(_private.estimate, _top.progress, _top.status,
                                                           _top.finishedFilter, Number(clock()), _private.dialog)
    }

    QtObject {
        id: _private
        property bool cancelling: false
        property bool opened: false
        // The engine's progress has changed since the dialog opened.
        property bool progressMoved: false
        property var estimate: RenderDialogRules.freshEstimate()
        // Whether the commit sent the filter to the cloud without a request
        // id, and the count of the write that stores the id after it.
        property bool committedToCloud: false
        property int requestIdCount: -1

        function waitsForCloudId(): bool {
            const filter = _top.controls ? _top.controls.currentControls[_top.filterName] : undefined
            return RenderDialogRules.waitsForCloudId(filter)
        }
        readonly property var dialog: ({
            "localEnding": _top.localEnding,
            "cloudEndings": _top.cloudEndings,
            "holdsBelowReference": _top.holdsBelowReference,
            "ownStatusWord": _top.ownStatusWord,
            "preparingToken": _top.preparingToken,
            "enhancingIsOwn": _top.enhancingIsOwn,
            "lockingEnd": _top.lockingEnd
        })
    }

    Connections {
        target: _top.engine
        ignoreUnknownSignals: true
        function onProcResultChanged() {
            const active = !!_top.hostLoader && _top.hostLoader.active === true
            const choosing = _top.choiceDialog && _top.processSelection
            const result = _top.engine.procResult
            if (RenderDialogRules.closesOnResult(_top.closeRule, active, result, _top.renderId, _top.cancelling, choosing)
                    || RenderDialogRules.closesOnResult(_top.closeRule, active, result, _private.requestIdCount,
                                                        _top.cancelling, choosing))
                _top.close()
        }
        function onSaveNetworkRequestId(filter: string, requestId: string) {
            if (filter === _top.filterName && requestId.length > 0)
                _private.requestIdCount = RenderDialogRules.requestIdCount(
                    _top.renderId, _top.controls.currentControls.changesCount, _private.committedToCloud)
        }
    }


    TBlockingOverlay {}

    Rectangle {
        id: _card
        objectName: "card"
        anchors.centerIn: parent
        width: 330
        height: _column.implicitHeight
        radius: 4
        color: BrisaStyle.color.darkestGray

        ColumnLayout {
            id: _column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                WIconImage {
                    objectName: "titleIcon"
                    visible: _top.titleIcon !== ""
                    Layout.alignment: Qt.AlignVCenter
                    Layout.leftMargin: 16
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    source: _top.titleIcon
                    color: BrisaStyle.color.textSecondary
                }
                WLabel {
                    objectName: "title"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillHeight: true
                    verticalAlignment: Text.AlignVCenter
                    Layout.leftMargin: _top.titleIcon !== "" ? 4 : 16
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.textSecondary
                    textFormat: Text.RichText
                    text: _top.shownTitle
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "headerClose"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.close
                    onClicked: _top.closeButton()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: BrisaStyle.color.darkerGray
            }

            // ---- Choice pane
            ColumnLayout {
                objectName: "choicePane"
                visible: _top.pane === 0
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16
                WLabel {
                    objectName: "heading"
                    Layout.fillWidth: true
                    Layout.preferredWidth: _card.width - 32
                    type: WLabel.Type.CTA
                    color: BrisaStyle.color.white
                    wrapMode: Text.Wrap
                    text: _top.heading
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: _explanation.implicitHeight
                    WLabel {
                        id: _explanation
                        objectName: "explanation"
                        width: parent.width
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.textSecondary
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        text: _top.explanation
                    }
                }
                Repeater {
                    model: _top.warnings
                    // The label wraps at the item's width, which the layout sets.
                    delegate: Item {
                        id: _warning
                        required property var modelData
                        visible: modelData.shown === true
                        Layout.fillWidth: true
                        Layout.preferredHeight: _warningLabel.implicitHeight
                        WLabel {
                            id: _warningLabel
                            objectName: _warning.modelData.name
                            width: _warning.width
                            visible: _warning.modelData.shown === true
                            type: WLabel.Type.Body
                            color: BrisaStyle.color.textWarning
                            wrapMode: Text.Wrap
                            text: _warning.modelData.text
                        }
                    }
                }
                ColumnLayout {
                    id: _ownRows
                    Layout.fillWidth: true
                    spacing: 16
                    visible: children.length > 0
                }
                WTieredButton {
                    objectName: "cloudButton"
                    visible: _top.cloudShown
                    enabled: _top.cloudEnabled
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    text: "Process in cloud"
                    secondaryText: _top.cloudTimeText
                    style: WButtonStyles.secondary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.cloud
                    singleRow: true
                    layoutDirection: Qt.RightToLeft
                    onClicked: _top.cloudChosen()
                }
                WTieredButton {
                    objectName: "localButton"
                    enabled: _top.localAvailable
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    text: "Process on computer"
                    style: WButtonStyles.primary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.stars
                    singleRow: true
                    layoutDirection: Qt.RightToLeft
                    onClicked: _top.localChosen()
                }
                ColumnLayout {
                    id: _further
                    Layout.fillWidth: true
                    spacing: 16
                    visible: children.length > 0
                }
            }

            // ---- Progress pane
            ColumnLayout {
                objectName: "progressPane"
                visible: _top.pane === 1
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    WBusySpinner {
                        size: 16
                        running: _top.pane === 1
                    }
                    WLabel {
                        objectName: "progressTitle"
                        Layout.fillWidth: true
                        type: WLabel.Type.Title
                        color: BrisaStyle.color.white
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        text: _top.progressTitle
                    }
                }
                Rectangle {
                    id: _track
                    objectName: "track"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 4
                    radius: 2
                    color: "#263142"
                    border.width: 1
                    border.color: "#263142"
                    Rectangle {
                        objectName: "bar"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        radius: 2
                        color: "#4198FF"
                        width: _track.width * _top.barFraction
                    }
                }
                WLabel {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    type: WLabel.Type.Footnote
                    color: "#4198FF"
                    text: _top.statusText
                }
                RowLayout {
                    objectName: "largeImageRow"
                    visible: _top.largeImage && !_top.cloudRendering
                    spacing: 4
                    WIconImage {
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        source: BrisaStyle.icon.triangleWarning
                        color: BrisaStyle.color.textWarning
                    }
                    WLabel {
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.textWarning
                        text: "Large image could take longer to process."
                    }
                }
                Item { Layout.fillHeight: true }
                WButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    type: WButton.Type.Destructive
                    size: WButton.Size.Compact
                    text: "Cancel"
                    onClicked: _top.askToCancel()
                }
            }

            // ---- Confirmation pane
            ColumnLayout {
                objectName: "confirmPane"
                visible: _top.pane === 2
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16
                WLabel {
                    objectName: "question"
                    Layout.fillWidth: true
                    type: WLabel.Type.CTA
                    color: BrisaStyle.color.white
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    text: _top.question
                }
                WLabel {
                    Layout.fillWidth: true
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.lighterGray
                    wrapMode: Text.Wrap
                    text: "Your progress will be lost and you'll have to start over."
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    WButton {
                        objectName: "continueButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 36
                        type: WButton.Type.Secondary
                        size: WButton.Size.Compact
                        text: "Continue render"
                        onClicked: _top.continueRender()
                    }
                    WButton {
                        objectName: "stopButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 36
                        type: WButton.Type.Destructive
                        size: WButton.Size.Compact
                        text: "Stop rendering"
                        onClicked: _top.stopped()
                    }
                }
            }
        }
    }
}
