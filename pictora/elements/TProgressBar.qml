import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import pictora

// A circular progress arc: a full ring as the track and the progress drawn
// clockwise over it from twelve o'clock, around an optional inner disc.
Shape {
    id: _top

    required property real value
    property int size: 14
    property int trackWidth: Math.trunc(size / 5)
    property real minValue: 0
    property real maxValue: 100
    property color backgroundColor: "transparent"
    property color trackColor: baseTheme.color.base35 // qmllint disable unqualified
    property color fillColor: baseTheme.color.base10 // qmllint disable unqualified

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    layer.enabled: true
    layer.samples: 4

    // Inner disc.
    ShapePath {
        fillColor: _top.backgroundColor
        strokeColor: "transparent"
        strokeWidth: 0
        PathAngleArc {
            centerX: _top.size / 2
            centerY: _top.size / 2
            radiusX: _top.size / 2 - _top.trackWidth
            radiusY: _top.size / 2 - _top.trackWidth
            startAngle: -90
            sweepAngle: 360
        }
    }

    // Track.
    ShapePath {
        fillColor: "transparent"
        strokeColor: _top.trackColor
        strokeWidth: _top.trackWidth
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: _top.size / 2
            centerY: _top.size / 2
            radiusX: _top.size / 2 - _top.trackWidth / 2
            radiusY: _top.size / 2 - _top.trackWidth / 2
            startAngle: -90
            sweepAngle: 360
        }
    }

    // Progress.
    ShapePath {
        fillColor: "transparent"
        strokeColor: _top.fillColor
        strokeWidth: _top.trackWidth
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: _top.size / 2
            centerY: _top.size / 2
            radiusX: _top.size / 2 - _top.trackWidth / 2
            radiusY: _top.size / 2 - _top.trackWidth / 2
            startAngle: -90
            sweepAngle: ProgressArc.sweepAngle(_top.value, _top.minValue, _top.maxValue)
        }
    }
}
