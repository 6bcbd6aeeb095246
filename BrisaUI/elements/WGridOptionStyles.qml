pragma Singleton
import QtQuick
import "StylePalette.js" as StylePalette

// The eight colour sets that WGridOption.Type selects; every colour follows the theme.
QtObject {
    id: _top

    readonly property WGridOptionStyle classic: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).selectedItemBkg ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).darkGray ?? "transparent"
        iconColor: StylePalette.get(_top).gray ?? "transparent"
        iconColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorSelected: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).darkGray ?? "transparent"
        labelColor: StylePalette.get(_top).gray ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorSelected: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).darkGray ?? "transparent"
    }

    readonly property WGridOptionStyle dark: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).selectBkg ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).selectedItemBkg ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).selectedItemBorder ?? "transparent"
        iconColor: StylePalette.get(_top).gray ?? "transparent"
        iconColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorSelected: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).darkGray ?? "transparent"
        labelColor: StylePalette.get(_top).gray ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorSelected: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).darkGray ?? "transparent"
    }

    readonly property WGridOptionStyle primary: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).primeBlue ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).primeBlueShade6 ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColor: StylePalette.get(_top)._gray0 ?? "transparent"
        iconColorHovered: StylePalette.get(_top)._gray0 ?? "transparent"
        iconColorSelected: StylePalette.get(_top).white ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top)._gray0 ?? "transparent"
        labelColorHovered: StylePalette.get(_top)._gray0 ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }

    readonly property WGridOptionStyle secondary: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).darkerGray ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).darkerGray ?? "transparent"
        iconColor: StylePalette.get(_top).lightestGray ?? "transparent"
        iconColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorSelected: StylePalette.get(_top).white ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top).lightestGray ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }

    readonly property WGridOptionStyle tertiary: WGridOptionStyle {
        backgroundColor: "transparent"
        backgroundColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: "transparent"
        backgroundBorderSelected: "transparent"
        iconColor: StylePalette.get(_top).lightestGray ?? "transparent"
        iconColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        iconColorSelected: StylePalette.get(_top).white ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top).lightestGray ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }

    readonly property WGridOptionStyle duotone: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).darkerGray ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).darkerGray ?? "transparent"
        iconColor: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorHovered: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorSelected: StylePalette.get(_top).primeBlue ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top).lightestGray ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostWhite ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }

    readonly property WGridOptionStyle warning: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).warningYellow ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkYellow ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).darkGray ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).warningYellow ?? "transparent"
        iconColor: StylePalette.get(_top).almostBlack ?? "transparent"
        iconColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        iconColorSelected: StylePalette.get(_top).white ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top).almostBlack ?? "transparent"
        labelColorHovered: StylePalette.get(_top).almostBlack ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }

    readonly property WGridOptionStyle destructive: WGridOptionStyle {
        backgroundColor: StylePalette.get(_top).primeRed ?? "transparent"
        backgroundColorHovered: StylePalette.get(_top).darkRed ?? "transparent"
        backgroundColorSelected: StylePalette.get(_top).primeRed ?? "transparent"
        backgroundColorDisabled: StylePalette.get(_top).darkestGray ?? "transparent"
        backgroundBorderSelected: StylePalette.get(_top).primeRed ?? "transparent"
        iconColor: StylePalette.get(_top).alwaysLight ?? "transparent"
        iconColorHovered: StylePalette.get(_top).alwaysLight ?? "transparent"
        iconColorSelected: StylePalette.get(_top).white ?? "transparent"
        iconColorDisabled: StylePalette.get(_top).gray ?? "transparent"
        labelColor: StylePalette.get(_top).alwaysLight ?? "transparent"
        labelColorHovered: StylePalette.get(_top).alwaysLight ?? "transparent"
        labelColorSelected: StylePalette.get(_top).white ?? "transparent"
        labelColorDisabled: StylePalette.get(_top).gray ?? "transparent"
    }
}
