pragma Singleton
import QtQuick
import "StylePalette.js" as StylePalette

// The six colour sets that WButton.Type selects; every colour follows the theme.
QtObject {
    id: _top

    readonly property WButtonStyle primary: WButtonStyle {
        backgroundColor: StylePalette.get(_top).primeBlue ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkBlue ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).gray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).blueDisabled ?? "transparent"
        iconColor: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        iconColorHovered: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        iconColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).textSecondary ?? "transparent"
        labelColor: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textSecondary ?? "transparent"
    }

    readonly property WButtonStyle secondary: WButtonStyle {
        backgroundColor: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).gray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        iconColor: StylePalette.get(_top).textLight ?? "transparent"
        iconColorHovered: StylePalette.get(_top).textHoverLight ?? "transparent"
        iconColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
        labelColor: StylePalette.get(_top).textLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textHoverLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
    }

    readonly property WButtonStyle tertiary: WButtonStyle {
        backgroundColor: "transparent"
        backgroundColorHovered: StylePalette.get(_top).black ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: "transparent"
        iconColor: StylePalette.get(_top).textLight ?? "transparent"
        iconColorHovered: StylePalette.get(_top).textHoverLight ?? "transparent"
        iconColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
        labelColor: StylePalette.get(_top).textLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textHoverLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
    }

    readonly property WButtonStyle duotone: WButtonStyle {
        backgroundColor: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).gray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        iconColor: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorHovered: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorSelected: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).blueDisabled ?? "transparent"
        labelColor: StylePalette.get(_top).textLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textHoverLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
    }

    readonly property WButtonStyle warning: WButtonStyle {
        backgroundColor: StylePalette.get(_top).warningYellow ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkYellow ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).gray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        iconColor: StylePalette.get(_top).textAlwaysDark ?? "transparent"
        iconColorHovered: StylePalette.get(_top).textAlwaysDark ?? "transparent"
        iconColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
        labelColor: StylePalette.get(_top).textAlwaysDark ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textAlwaysDark ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
    }

    readonly property WButtonStyle destructive: WButtonStyle {
        backgroundColor: StylePalette.get(_top).primeRed ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkRed ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).primeRed ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        iconColor: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        iconColorHovered: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        iconColorSelected: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
        labelColor: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).textAlwaysLight ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).textDisabled ?? "transparent"
    }
}
