import QtQuick
import pictora

// The drop zone's dotted ground: the grid of the preview's background shader
// (":/shaders/image-bg.frag.qsb" with its default spacing, dot and colour)
// drawn as one cell's picture repeated, so that the start screen's first
// frame has no shader to prepare. The picture for the canvas's size is placed
// on a device pixel (PreviewRules.dotTile); at one and two device pixels per
// unit its pixels are the shader's.
Item {
    id: _top
    clip: true

    readonly property var _tile: PreviewRules.dotTile(width, height, Screen.devicePixelRatio)

    Image {
        objectName: "dotTiles"
        x: _top._tile.x
        y: _top._tile.y
        width: _top.width - x
        height: _top.height - y
        source: "qrc:/images/dots/" + _top._tile.name + ".png"
        fillMode: Image.Tile
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        smooth: false
    }
}
