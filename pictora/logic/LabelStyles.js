.pragma library

// The typed label's look: one row per TLabel.Type, in declaration order.
// `color` names a member of the theme's colour table, or a literal colour
// ("white", "black"); `disabledColor` and `hoveredColor` are left out where
// the type has none. Sizes are nominal point sizes.
const styles = [
    // Vureruviz
    { color: "black", size: 12, weight: 400, spacing: 0, upper: false, wrap: false, centre: false },
    // BadgeText
    { color: "base30", size: 9, weight: 700, spacing: 0, upper: true, wrap: false, centre: true },
    // Base
    { color: "base10", disabledColor: "base30", size: 12, weight: 400, spacing: 0, upper: false, wrap: false, centre: false },
    // Control
    { color: "base20", hoveredColor: "white", size: 12, weight: 500, spacing: 0, upper: false, wrap: false, centre: false },
    // ControlButton
    { color: "base10", disabledColor: "base30", size: 12, weight: 400, spacing: 0, upper: false, wrap: false, centre: true },
    // EnhancementHeader
    { color: "base10", disabledColor: "base20", hoveredColor: "white", size: 14, weight: 500, spacing: 0, upper: false, wrap: false, centre: false },
    // LoginText
    { color: "base20", disabledColor: "base30", size: 12, weight: 400, spacing: 0, upper: false, wrap: true, centre: true },
    // PreferencesControl
    { color: "base20", size: 9, weight: 700, spacing: 0.54, upper: true, wrap: false, centre: false },
    // RightPanelHeader
    { color: "base20", hoveredColor: "white", size: 11, weight: 700, spacing: 0.66, upper: true, wrap: false, centre: false }
]

// The row of a type; a value outside the enumeration draws as Base.
function styleOf(type) {
    const index = Number(type)
    return Number.isInteger(index) && index >= 0 && index < styles.length ? styles[index] : styles[2]
}

// The colour name a type takes: disabled wins over hovered.
function colorName(type, disabled, hovered) {
    const style = styleOf(type)
    if (disabled && style.disabledColor !== undefined)
        return style.disabledColor
    if (hovered && style.hoveredColor !== undefined)
        return style.hoveredColor
    return style.color
}

// A colour name as a colour value: theme members are looked up in `palette`.
function resolveColor(name, palette) {
    return name === "white" || name === "black" ? name : palette[name]
}
