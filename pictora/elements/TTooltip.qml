import QtQuick

// A static tooltip box holding one label. The caller places it with anchors
// (20 px from any edge it is anchored to unless told otherwise) and shows it
// by binding `visible`.
Rectangle {
    id: _top

    enum Mode {
        SingleLine,
        MultiLine
    }

    enum Style {
        Vureruviz,
        Dark,
        Primary
    }

    property alias text: _label.text
    property int mode: TTooltip.Mode.MultiLine
    property int style: TTooltip.Style.Dark
    property int margin: mode === TTooltip.Mode.SingleLine ? 8 : 16
    property bool canBeDisabled: false
    property alias textColor: _label.color

    readonly property bool _singleLine: mode === TTooltip.Mode.SingleLine

    visible: false
    width: _singleLine ? _measure.implicitWidth + 2 * margin : 270
    height: _label.height + 2 * margin
    radius: baseTheme.smallRadius // qmllint disable unqualified
    color: style === TTooltip.Style.Vureruviz ? baseTheme.color.autoPrimary // qmllint disable unqualified
         : style === TTooltip.Style.Primary ? baseTheme.color.primary70 // qmllint disable unqualified
         : baseTheme.color.base90 // qmllint disable unqualified
    anchors.margins: 20

    TLabel {
        id: _label
        anchors.centerIn: parent
        width: _top.width - 2 * _top.margin
        wrapMode: _top._singleLine ? Text.NoWrap : Text.Wrap
        type: _top.style === TTooltip.Style.Vureruviz ? TLabel.Type.Vureruviz : TLabel.Type.Base
        canBeDisabled: _top.canBeDisabled
    }

    // The text's natural one-line width, measured apart from the shown label
    // so that the box's width never depends on a label whose width depends
    // on the box.
    TLabel {
        id: _measure
        visible: false
        text: _label.text
        type: _label.type
        textFormat: _label.textFormat
    }
}
