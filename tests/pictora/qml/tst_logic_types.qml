import QtQuick
import QtTest
import "../../../pictora/enums"
import "../../../pictora/settings"

TestCase {
    name: "SharedTypes"

    // OptionalBoolean is a native enumeration of the module (tst_registration).
    function test_enums_data() {
        return [
            { tag: "VeryWeak", value: SliderStrength.VeryWeak, expected: 0 },
            { tag: "Weak", value: SliderStrength.Weak, expected: 1 },
            { tag: "Less", value: SliderStrength.Less, expected: 2 },
            { tag: "Normal", value: SliderStrength.Normal, expected: 3 },
            { tag: "Strong", value: SliderStrength.Strong, expected: 4 }
        ]
    }

    function test_enums(data) {
        compare(data.value, data.expected)
    }

    Component {
        id: menuState

        AppMenuSettings {
            enabled: true; imageOpen: true; imageCount: 2; saveButtonActive: true; selectingText: false
            retouching: false; canApplyEdits: true; canCancelEdits: false; filmstripEnabled: true
            hasNextImage: true; hasPrevImage: false; isRefining: false; isSaving: false; viewMode: 1
            inputFieldFocused: false; enhancementsPanelOpen: false
            mask: MaskSettings {
                enabled: true; retouchProcessing: false; strokes: 3; strokesHistory: 0
                canIncreaseBrushSize: true; canDecreaseBrushSize: false
            }
            crop: CropSettings { enabled: false; isAspectRatioLocked: true }
            faces: FacesSettings { enabled: false; faceCount: -1 }
        }
    }

    function test_menuStateHoldsWhatItIsGiven() {
        const state = createTemporaryObject(menuState, null)
        verify(state)
        compare(state.imageCount, 2)
        compare(state.viewMode, 1)
        compare(state.mask.strokes, 3)
        compare(state.crop.isAspectRatioLocked, true)
        compare(state.faces.faceCount, -1)
    }
}
