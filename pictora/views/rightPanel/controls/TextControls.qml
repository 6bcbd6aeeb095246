import QtQuick
import pictora

// The text selection card: the region a "Text Recovery" filter applies to,
// on the selection card with its own three models and brush setting. It
// prepares nothing when shown, a superpixel request leaves its model list
// usable, [ and ] always step the Regular brush's size, and the feathering
// keys do nothing here.
SubjectControls {
    models: BrushRules.textModels
    brushSetting: "textMaskBrush"
    prepareOnShow: false
    superpixelsLockList: false
    keysStepGrain: false
    featheringKeys: false
}
