pragma Singleton
import QtQuick
import BrisaUI

// The six colour sets that WButton.Type selects; every colour follows the theme.
QtObject {
    readonly property WButtonStyle primary: WButtonStyle {
        backgroundColor: BrisaStyle.color.primeBlue
        backgroundColorHovered: BrisaStyle.color.darkBlue
        backgroundColorSelected: BrisaStyle.color.gray
        backgroundColorDisabled: BrisaStyle.color.blueDisabled
        iconColor: BrisaStyle.color.textAlwaysLight
        iconColorHovered: BrisaStyle.color.textAlwaysLight
        iconColorSelected: BrisaStyle.color.textLight
        iconColorDisabled: BrisaStyle.color.textSecondary
        labelColor: BrisaStyle.color.textAlwaysLight
        labelColorHovered: BrisaStyle.color.textAlwaysLight
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textSecondary
    }

    readonly property WButtonStyle secondary: WButtonStyle {
        backgroundColor: BrisaStyle.color.darkGray
        backgroundColorHovered: BrisaStyle.color.almostBlack
        backgroundColorSelected: BrisaStyle.color.gray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        iconColor: BrisaStyle.color.textLight
        iconColorHovered: BrisaStyle.color.textHoverLight
        iconColorSelected: BrisaStyle.color.textLight
        iconColorDisabled: BrisaStyle.color.textDisabled
        labelColor: BrisaStyle.color.textLight
        labelColorHovered: BrisaStyle.color.textHoverLight
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }

    readonly property WButtonStyle tertiary: WButtonStyle {
        backgroundColor: "transparent"
        backgroundColorHovered: BrisaStyle.color.black
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: "transparent"
        iconColor: BrisaStyle.color.textLight
        iconColorHovered: BrisaStyle.color.textHoverLight
        iconColorSelected: BrisaStyle.color.textLight
        iconColorDisabled: BrisaStyle.color.textDisabled
        labelColor: BrisaStyle.color.textLight
        labelColorHovered: BrisaStyle.color.textHoverLight
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }

    readonly property WButtonStyle duotone: WButtonStyle {
        backgroundColor: BrisaStyle.color.darkGray
        backgroundColorHovered: BrisaStyle.color.almostBlack
        backgroundColorSelected: BrisaStyle.color.gray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        iconColor: BrisaStyle.color.primeBlue
        iconColorHovered: BrisaStyle.color.primeBlue
        iconColorSelected: BrisaStyle.color.primeBlue
        iconColorDisabled: BrisaStyle.color.blueDisabled
        labelColor: BrisaStyle.color.textLight
        labelColorHovered: BrisaStyle.color.textHoverLight
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }

    readonly property WButtonStyle warning: WButtonStyle {
        backgroundColor: BrisaStyle.color.warningYellow
        backgroundColorHovered: BrisaStyle.color.darkYellow
        backgroundColorSelected: BrisaStyle.color.gray
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        iconColor: BrisaStyle.color.textAlwaysDark
        iconColorHovered: BrisaStyle.color.textAlwaysDark
        iconColorSelected: BrisaStyle.color.textLight
        iconColorDisabled: BrisaStyle.color.textDisabled
        labelColor: BrisaStyle.color.textAlwaysDark
        labelColorHovered: BrisaStyle.color.textAlwaysDark
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }

    readonly property WButtonStyle destructive: WButtonStyle {
        backgroundColor: BrisaStyle.color.primeRed
        backgroundColorHovered: BrisaStyle.color.darkRed
        backgroundColorSelected: BrisaStyle.color.primeRed
        backgroundColorDisabled: BrisaStyle.color.darkestGray
        iconColor: BrisaStyle.color.textAlwaysLight
        iconColorHovered: BrisaStyle.color.textAlwaysLight
        iconColorSelected: BrisaStyle.color.textAlwaysLight
        iconColorDisabled: BrisaStyle.color.textDisabled
        labelColor: BrisaStyle.color.textAlwaysLight
        labelColorHovered: BrisaStyle.color.textAlwaysLight
        labelColorSelected: BrisaStyle.color.textAlwaysLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }
}
