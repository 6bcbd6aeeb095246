import QtQuick

// A rectangle whose radius applies only to the corners flagged as rounded;
// the others are square. Set `color`, `radius` and `border` as on a
// Rectangle. While every corner is rounded it draws as an ordinary rounded
// Rectangle; otherwise one shader draws the fill and the border with each
// corner's own radius, so translucent colours stay even and a border follows
// the square corners. Content placed inside is drawn above it.
Item {
    id: _top

    property color color: "white"
    property real radius: 0
    readonly property Pen border: Pen {}

    property bool topLeftRounded: true
    property bool topRightRounded: true
    property bool bottomLeftRounded: true
    property bool bottomRightRounded: true

    // A Rectangle's border is drawn once either of its values is given, 1 px
    // black by default.
    component Pen: QtObject {
        property real width: 1
        property color color: "black"
        property bool given: false
        onWidthChanged: given = true
        onColorChanged: given = true
    }

    readonly property bool _allRounded: topLeftRounded && topRightRounded
                                        && bottomLeftRounded && bottomRightRounded

    function _premultiplied(c: color): vector4d {
        return Qt.vector4d(c.r * c.a, c.g * c.a, c.b * c.a, c.a)
    }

    Rectangle {
        id: _plain
        anchors.fill: parent
        visible: _top._allRounded
        color: _top.color
        radius: _top.radius
        border.width: _top.border.given ? _top.border.width : 0
        border.color: _top.border.color
    }

    ShaderEffect {
        anchors.fill: parent
        visible: !_top._allRounded

        readonly property size itemSize: Qt.size(width, height)
        readonly property vector4d radii: Qt.vector4d(_top.topLeftRounded ? _top.radius : 0,
                                                       _top.topRightRounded ? _top.radius : 0,
                                                       _top.bottomRightRounded ? _top.radius : 0,
                                                       _top.bottomLeftRounded ? _top.radius : 0)
        readonly property vector4d fillColor: _top._premultiplied(_top.color)
        readonly property vector4d borderColor: _top._premultiplied(_top.border.color)
        // Without a border, or with a transparent one, the fill reaches the edge.
        readonly property real borderWidth: _top.border.given && _top.border.color.a > 0
                                            ? Math.max(0, Math.min(_top.border.width, Math.min(width, height) / 2)) : 0

        fragmentShader: "qrc:/shaders/rounded-rect.frag.qsb"
    }
}
