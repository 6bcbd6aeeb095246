import QtQuick
import QtQuick.Controls
import pictora

// The application's typed text label: colour, size, weight, spacing, capitals,
// wrapping and alignment all follow `type`. A caller's own binding of any of
// them replaces the typed value.
Label {
    id: _top

    enum Type {
        Vureruviz,
        BadgeText,
        Base,
        Control,
        ControlButton,
        EnhancementHeader,
        LoginText,
        PreferencesControl,
        RightPanelHeader
    }

    property int type: TLabel.Type.Base
    property bool hovered: false
    property bool canBeDisabled: true
    readonly property bool disabled: canBeDisabled && !enabled

    readonly property var _style: LabelStyles.styleOf(type)

    color: LabelStyles.resolveColor(LabelStyles.colorName(type, disabled, hovered), baseTheme.color) // qmllint disable unqualified
    linkColor: baseTheme.color.primary20 // qmllint disable unqualified
    font.pointSize: baseTheme.pointSize(_style.size) // qmllint disable unqualified
    font.weight: _style.weight
    font.letterSpacing: _style.spacing
    font.capitalization: _style.upper ? Font.AllUppercase : Font.MixedCase
    wrapMode: _style.wrap ? Text.Wrap : Text.NoWrap
    horizontalAlignment: _style.centre ? Text.AlignHCenter : Text.AlignLeft
}
