import QtQuick
import QtQuick.Layouts
import TControls
import pictora

// What every filter control shares: the filter's settings as the control
// reads them, parameters with their defaults from the model table, the
// Vureruviz's proposal, and the writes, which go through the session
// controller and only while the control is visible (its entry shown, its
// category the entry's and no edit mode active, expanded or not).
ColumnLayout {
    id: _top

    required property FilterContext filterContext

    readonly property TControls controlState: _top.filterContext ? _top.filterContext.controlState : null
    readonly property string filterName: _top.filterContext ? _top.filterContext.filterName : ""
    readonly property var currentControls: _top.filterContext ? _top.filterContext.currentControls : ({})
    readonly property var params: _top.currentControls.params ?? ({})
    readonly property var subjectSettings: _top.currentControls.subjectSettings ?? ({})
    readonly property string category: _top.currentControls.category ?? ""
    readonly property var autoControls: _top.filterContext ? _top.filterContext.autoControls : ({})
    readonly property var autoParams: _top.autoControls.params ?? ({})
    readonly property bool autoEnabled: _top.autoControls.enabled === true
    readonly property var modelInfo: _top.filterContext ? _top.filterContext.modelParamInfo : ({})
    // Only a visible control writes; hidden instances follow without writing.
    // Nothing is written while the control is made, only once it follows.
    readonly property bool writable: _frame.completed && _top.visible && _top.filterName !== ""
                                     && _top.controlState !== null
    // Every part the control makes by a loader of its own (FilterControlSection)
    // exists.
    readonly property bool sectionsMade: _frame.sectionsWaiting === 0
    // Whether the photographer can see the control: its sections are made at
    // once while it is, between frames while it is not. A host that clips
    // the control away (a collapsed entry) says so here.
    property bool seen: _top.visible

    // A parameter of `model` as the control shows it: stored, or the table's
    // default.
    function read(key: string, model: string): var {
        return FilterControlRules.readParam(_top.params, key, _top.modelInfo, _top.category, model)
    }

    function writeParam(key: string, value: var) {
        if (_top.writable)
            _top.controlState.setParam(_top.filterName, key, value)
    }

    function writeParams(map: var) {
        if (_top.writable)
            _top.controlState.setParams(_top.filterName, map)
    }

    function writeModel(model: string) {
        if (_top.writable)
            _top.controlState.setModel(_top.filterName, model)
    }

    // A section's loader tells that it is making its part later, and when it is made.
    function sectionWaits() {
        ++_frame.sectionsWaiting
    }

    function sectionMade() {
        --_frame.sectionsWaiting
    }

    spacing: 16
    Component.onCompleted: _frame.completed = true

    QtObject {
        id: _frame
        property bool completed: false
        property int sectionsWaiting: 0
    }
}
