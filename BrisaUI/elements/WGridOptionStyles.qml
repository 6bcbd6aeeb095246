pragma Singleton
import QtQuick
import BrisaUI

// The eight colour sets that WGridOption.Type selects; every colour follows the theme.
QtObject {
    readonly property WGridOptionStyle classic: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.darkGray
        backgroundColorHovered: BrisaStyle.color.darkestGray
        backgroundColorSelected: BrisaStyle.color.selectedItemBkg
        backgroundColorDisabled: BrisaStyle.color.almostBlack
        backgroundBorderSelected: BrisaStyle.color.darkGray
        iconColor: BrisaStyle.color.gray
        iconColorHovered: BrisaStyle.color.almostWhite
        iconColorSelected: BrisaStyle.color.almostWhite
        iconColorDisabled: BrisaStyle.color.darkGray
        labelColor: BrisaStyle.color.gray
        labelColorHovered: BrisaStyle.color.almostWhite
        labelColorSelected: BrisaStyle.color.almostWhite
        labelColorDisabled: BrisaStyle.color.darkGray
    }

    readonly property WGridOptionStyle dark: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.selectBkg
        backgroundColorHovered: BrisaStyle.color.darkestGray
        backgroundColorSelected: BrisaStyle.color.selectedItemBkg
        backgroundColorDisabled: BrisaStyle.color.almostBlack
        backgroundBorderSelected: BrisaStyle.color.selectedItemBorder
        iconColor: BrisaStyle.color.gray
        iconColorHovered: BrisaStyle.color.almostWhite
        iconColorSelected: BrisaStyle.color.almostWhite
        iconColorDisabled: BrisaStyle.color.darkGray
        labelColor: BrisaStyle.color.gray
        labelColorHovered: BrisaStyle.color.almostWhite
        labelColorSelected: BrisaStyle.color.almostWhite
        labelColorDisabled: BrisaStyle.color.darkGray
    }

    readonly property WGridOptionStyle primary: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.primeBlue
        backgroundColorHovered: BrisaStyle.color.primeBlueShade6
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        backgroundBorderSelected: BrisaStyle.color.primeBlue
        iconColor: BrisaStyle.color._gray0
        iconColorHovered: BrisaStyle.color._gray0
        iconColorSelected: BrisaStyle.color.white
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color._gray0
        labelColorHovered: BrisaStyle.color._gray0
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }

    readonly property WGridOptionStyle secondary: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.darkerGray
        backgroundColorHovered: BrisaStyle.color.almostBlack
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        backgroundBorderSelected: BrisaStyle.color.darkerGray
        iconColor: BrisaStyle.color.lightestGray
        iconColorHovered: BrisaStyle.color.almostWhite
        iconColorSelected: BrisaStyle.color.white
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color.lightestGray
        labelColorHovered: BrisaStyle.color.almostWhite
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }

    readonly property WGridOptionStyle tertiary: WGridOptionStyle {
        backgroundColor: "transparent"
        backgroundColorHovered: BrisaStyle.color.almostBlack
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: "transparent"
        backgroundBorderSelected: "transparent"
        iconColor: BrisaStyle.color.lightestGray
        iconColorHovered: BrisaStyle.color.almostWhite
        iconColorSelected: BrisaStyle.color.white
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color.lightestGray
        labelColorHovered: BrisaStyle.color.almostWhite
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }

    readonly property WGridOptionStyle duotone: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.darkerGray
        backgroundColorHovered: BrisaStyle.color.almostBlack
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        backgroundBorderSelected: BrisaStyle.color.darkerGray
        iconColor: BrisaStyle.color.primeBlue
        iconColorHovered: BrisaStyle.color.primeBlue
        iconColorSelected: BrisaStyle.color.primeBlue
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color.lightestGray
        labelColorHovered: BrisaStyle.color.almostWhite
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }

    readonly property WGridOptionStyle warning: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.warningYellow
        backgroundColorHovered: BrisaStyle.color.darkYellow
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        backgroundBorderSelected: BrisaStyle.color.warningYellow
        iconColor: BrisaStyle.color.almostBlack
        iconColorHovered: BrisaStyle.color.almostBlack
        iconColorSelected: BrisaStyle.color.white
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color.almostBlack
        labelColorHovered: BrisaStyle.color.almostBlack
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }

    readonly property WGridOptionStyle destructive: WGridOptionStyle {
        backgroundColor: BrisaStyle.color.primeRed
        backgroundColorHovered: BrisaStyle.color.darkRed
        backgroundColorSelected: BrisaStyle.color.primeRed
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        backgroundBorderSelected: BrisaStyle.color.primeRed
        iconColor: BrisaStyle.color.alwaysLight
        iconColorHovered: BrisaStyle.color.alwaysLight
        iconColorSelected: BrisaStyle.color.white
        iconColorDisabled: BrisaStyle.color.gray
        labelColor: BrisaStyle.color.alwaysLight
        labelColorHovered: BrisaStyle.color.alwaysLight
        labelColorSelected: BrisaStyle.color.white
        labelColorDisabled: BrisaStyle.color.gray
    }
}
