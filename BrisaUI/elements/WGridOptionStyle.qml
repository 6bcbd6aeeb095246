import QtQuick

// The colours of a grid tile: a button style's twelve state colours and the
// border of a hovered or selected tile.
QtObject {
    required property color backgroundColor
    required property color backgroundColorHovered
    required property color backgroundColorSelected
    required property color backgroundColorDisabled
    required property color backgroundBorderSelected
    required property color iconColor
    required property color iconColorHovered
    required property color iconColorSelected
    required property color iconColorDisabled
    required property color labelColor
    required property color labelColorHovered
    required property color labelColorSelected
    required property color labelColorDisabled
}
