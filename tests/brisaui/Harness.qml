import QtQuick
import BrisaUI

// Stand-ins for the main window's objects that views reach by id. Each child
// with an objectName becomes a context property of that name in every test
// engine. Tests of other modules add the stand-ins they need here.
Item {
    // The window-filling plane that hover tips and hover sliders draw into.
    Item {
        objectName: "globalTooltipPlane"
        width: 800
        height: 600
    }

    // Where fields hand the keyboard focus back when they finish.
    FocusScope {
        objectName: "globalFocus"
    }

    Component.onCompleted: {
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "globalTooltipPlane")
                BrisaStyle.tooltipPlane = children[i]
        }
    }
}
