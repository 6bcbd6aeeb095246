import QtQuick
import BrisaUI
import pictora
import ImageDataUtils
import TControls
import TEngineController
import TImageUtils

// Stand-ins for the main window's objects that the module's elements reach by
// id. Each child with an objectName becomes a context property of that name in
// every engine of the tests (and of the gallery's application page). Tests of
// later views add the stand-ins they need here.
Item {
    // The application's theme table, as the window creates it off Windows.
    BaseTheme {
        objectName: "baseTheme"
        isWindows: false
    }

    // The window-filling plane that hover tips draw into.
    Item {
        objectName: "globalTooltipPlane"
        width: 1280
        height: 800
    }

    // Where fields hand the keyboard focus back when they finish.
    FocusScope {
        objectName: "globalFocus"
    }

    // The start-up object's members the elements read.
    QtObject {
        objectName: "appContext"
        readonly property int headerHeight: 49
        readonly property bool isMac: false
        readonly property bool isWindows: false
    }

    // The window's settings the elements read, at their defaults.
    QtObject {
        objectName: "mainSettings"
        property string colorScheme: "auto"
        property bool legacyModels: false
        property string zoomSetting: "100"
        property bool updateZoomAfterUpscale: false
        property int lastViewMode: 1
    }

    // The welcome modal's counter of opened tutorial videos.
    QtObject {
        objectName: "welcomeModal"
        property int videoClicked: 0
    }

    Component.onCompleted: {
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "globalTooltipPlane")
                BrisaStyle.tooltipPlane = children[i]
        }
    }

    // ---- The image preview's window objects: the real utilities, session
    // controller and engine, the engine with the window's procCurrentRoi()
    // recorded, and the right panel's flags the preview reads.
    TImageUtils {
        objectName: "imageUtils"
    }

    ImageDataUtils {
        objectName: "imageDataUtils"
    }

    OSUtils {
        objectName: "osUtils"
    }

    TControls {
        objectName: "controlState"
    }

    TEngineController {
        objectName: "imageProcessor"
        // One entry per call: the `force` argument.
        property var procCurrentRoiCalls: []

        function procCurrentRoi(force: var) {
            procCurrentRoiCalls = procCurrentRoiCalls.concat([force === true])
        }
    }

    QtObject {
        objectName: "rightPanel"
        property bool cardOpen: false
        property QtObject superFocusControls: QtObject {
            property bool visible: false
        }
    }
}
