import QtQuick

// The numeric field preset for an output width, height or scale factor; every
// preset may be overridden.
TLabelledTextField {
    id: _top

    enum Type {
        Width,
        Height,
        Scale
    }

    required property int type

    label: type === TScaleTextField.Type.Width ? "W" : (type === TScaleTextField.Type.Height ? "H" : "")
    units: type === TScaleTextField.Type.Scale ? "X" : "PX"
    decimals: type === TScaleTextField.Type.Scale ? 3 : 0
    minValue: 0
    maxValue: 32000
}
