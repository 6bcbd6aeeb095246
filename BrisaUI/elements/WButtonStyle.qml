import QtQuick

// The twelve colours of a button: background, icon and label for the normal,
// hovered, selected and disabled states.
QtObject {
    required property color backgroundColor
    required property color backgroundColorHovered
    required property color backgroundColorSelected
    required property color backgroundColorDisabled
    required property color iconColor
    required property color iconColorHovered
    required property color iconColorSelected
    required property color iconColorDisabled
    required property color labelColor
    required property color labelColorHovered
    required property color labelColorSelected
    required property color labelColorDisabled
}
