// Gives the colour-set singletons the palette of BrisaStyle.
//
// Every document that imports BrisaUI loads all singletons of the module
// first, so two singletons that both imported the module would wait for each
// other. The colour sets therefore do not import it and look the palette up
// once at run time instead, when every type is loaded. While the engine shuts
// down the palette may go first; the sets then read "transparent".
.pragma library

let palette = null

function get(owner) {
    if (!palette) {
        palette = Qt.createQmlObject(
            "import QtQml; import BrisaUI; QtObject { readonly property QtObject palette: BrisaStyle.color }",
            owner, "StylePalette").palette
    }
    return palette
}
