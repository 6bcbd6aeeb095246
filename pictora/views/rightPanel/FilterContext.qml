import QtQml
import TControls

// One filter of the current image as the controls and selection cards see
// it: its settings map, category, model and Vureruviz's proposal for its
// category.
QtObject {
    id: _top

    required property TControls controlState
    required property string filterName

    // The controller's whole controls map, taken once for the filter's entry
    // and all of its controls: every read of the controller's property makes
    // a new copy of the map, and a stack rebuild would otherwise make several
    // per control.
    readonly property var controlsMap: {
        const controls = _top.controlState ? _top.controlState.currentControls : undefined
        return controls ? controls : ({})
    }
    readonly property var currentControls: {
        const settings = _top.controlsMap[_top.filterName]
        return settings ? settings : ({})
    }
    readonly property string category: _top.currentControls.category ?? ""
    readonly property string model: _top.currentControls.model ?? ""
    readonly property var autoControls: {
        const proposals = _top.controlsMap.autoPilotSettings
        const proposal = proposals ? proposals[_top.category] : undefined
        return proposal ? proposal : ({})
    }

    // The engine's parameter table, taken once per filter and read by all
    // of its controls: every read of the controller's property makes a new
    // copy of the whole table.
    readonly property var modelParamInfo: _top.controlState ? _top.controlState.modelParamInfo : ({})

    onAutoControlsChanged: console.log("Auto enabled for ", _top.filterName, _top.autoControls.enabled)
}
