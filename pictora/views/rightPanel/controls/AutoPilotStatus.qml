import QtQuick
import BrisaUI
import TControls
import pictora

// The checklist of the Vureruviz analysis: a heading with a spinner and one
// row per step, following the engine's partial reports for the current
// input image.
Item {
    id: _top

    enum AutoPilotSteps {
        NoFiles,
        Loading,
        Subject,
        Faces,
        Params,
        Final,
        Done,
        AddFilter
    }

    enum StepStatus {
        NotStarted,
        InProgress,
        Complete,
        Skipped
    }

    required property TControls controlState
    required property var imageProcessor
    required property bool isLoadingImage
    required property bool canLensCorrect
    required property bool isPanelCollapsed

    readonly property var problems: _private.problems
    readonly property int currentStep: _private.current.step

    // Starts the display over for a coming run of these steps.
    function setFilter(steps: var) {
        _private.problems = ({})
    }

    QtObject {
        id: _private

        property var problems: ({})
        readonly property var current: StatusRules.currentStep(
            !!_top.controlState && _top.controlState.loadedImages.length > 0, _top.isLoadingImage, _private.problems)
        readonly property string loadingStatus: tIntegrations.isPluginMode // qmllint disable unqualified
                                                ? tIntegrations.loadingStatus // qmllint disable unqualified
                                                : imageReader.status // qmllint disable unqualified
        readonly property bool rawFile: !!_top.controlState && _top.controlState.currentImage !== ""
                                        && imageUtils.isRawFile(_top.controlState.currentImage) // qmllint disable unqualified

        onCurrentChanged: {
            if (_private.current.error !== "")
                console.error(_private.current.error)
        }
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true

        function onAutoProblemsUpdated(uid: string, report: var) {
            const input = _top.imageProcessor.inputImage
            if (!input || uid !== input.uid)
                return
            _private.problems = PanelRules.mergeReport(_private.problems, report)
        }
    }

    Connections {
        target: _top.controlState

        function onCurrentImageChanged() {
            _private.problems = ({})
        }
    }

    Row {
        id: heading
        x: 16
        y: 16
        spacing: 16
        visible: !_top.isPanelCollapsed

        WBusySpinner {
            objectName: "headingSpinner"
            size: 16
            running: _top.currentStep !== AutoPilotStatus.AutoPilotSteps.Done
        }

        WLabel {
            type: WLabel.Type.CTA
            text: "Analyzing image..."
            color: BrisaStyle.color.primeBlue
        }
    }

    Column {
        id: rows
        anchors.top: _top.isPanelCollapsed ? parent.top : heading.bottom
        anchors.topMargin: _top.isPanelCollapsed ? 2 : 16
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: _top.isPanelCollapsed ? 2 : 16

        AutoPilotStep {
            id: loadingStep
            objectName: "loadingStep"
            step: AutoPilotStatus.AutoPilotSteps.Loading
            currentStep: _top.currentStep
            isPanelCollapsed: _top.isPanelCollapsed
            title: loadingStep.status === AutoPilotStatus.StepStatus.Complete
                   ? StatusRules.loadedTitle(_private.rawFile,
                                             mainSettings.lensCorrectionEnabled === true, // qmllint disable unqualified
                                             _top.canLensCorrect)
                   : loadingStep.status === AutoPilotStatus.StepStatus.InProgress && _private.loadingStatus !== ""
                     ? _private.loadingStatus : "Loading image"
        }

        AutoPilotStep {
            id: subjectStep
            objectName: "subjectStep"
            step: AutoPilotStatus.AutoPilotSteps.Subject
            currentStep: _top.currentStep
            isPanelCollapsed: _top.isPanelCollapsed
            skipped: !!_top.controlState && StatusRules.subjectSkipped(_top.controlState.subjectSettings)
            title: subjectStep.status === AutoPilotStatus.StepStatus.Complete
                   ? (_private.problems.existSalient === true ? "Detected subject" : "No subject detected")
                   : "Detecting subject"
        }

        AutoPilotStep {
            id: facesStep
            objectName: "facesStep"
            step: AutoPilotStatus.AutoPilotSteps.Faces
            currentStep: _top.currentStep
            isPanelCollapsed: _top.isPanelCollapsed
            skipped: _private.problems.faceCount === -1
            title: facesStep.status === AutoPilotStatus.StepStatus.Complete
                   ? StatusRules.facesTitle(_private.problems.faceCount ?? 0) : "Detecting faces"
        }

        AutoPilotStep {
            id: paramsStep
            objectName: "paramsStep"
            step: AutoPilotStatus.AutoPilotSteps.Params
            currentStep: _top.currentStep
            isPanelCollapsed: _top.isPanelCollapsed
            title: paramsStep.status === AutoPilotStatus.StepStatus.Complete
                   ? StatusRules.paramsTitle(_private.problems) : "Detecting noise and blur levels"
        }

        AutoPilotStep {
            id: finalStep
            objectName: "finalStep"
            step: AutoPilotStatus.AutoPilotSteps.Final
            currentStep: _top.currentStep
            isPanelCollapsed: _top.isPanelCollapsed
            title: finalStep.status === AutoPilotStatus.StepStatus.Complete
                   ? "Calculated auto-suggested values" : "Calculating auto-suggested values"
        }
    }
}
