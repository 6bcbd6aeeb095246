import QtQuick

// The application's own table of colours, icons, radii and rich-text helpers,
// beside the library's BrisaStyle. The window creates one instance,
// `baseTheme`; every document of the module reaches it by that id.
Item {
    id: _top

    required property bool isWindows

    readonly property int smallRadius: 4
    readonly property int mediumRadius: 6
    readonly property int largeRadius: 8

    // Eight-digit values are #AARRGGBB, alpha first.
    readonly property ThemeColors color: ThemeColors {}
    readonly property ThemeIcons icon: ThemeIcons {}

    component ThemeColors: QtObject {
        readonly property color base10: "#F2F4F8"
        readonly property color base10o04: "#0AF2F4F8"
        readonly property color base10o08: "#14F2F4F8"
        readonly property color base10o48: "#7AF2F4F8"
        readonly property color base20: "#ACB0B6"
        readonly property color base30: "#878D96"
        readonly property color base30o88: "#E0878D96"
        readonly property color base35: "#4D5158"
        readonly property color base50: "#323232"
        readonly property color base60: "#2D2F34"
        readonly property color base70: "#212121"
        readonly property color base80: "#171717"
        readonly property color base90: "#282828"
        readonly property color base95o70: "#B3121419"
        readonly property color base100: "#242424"
        readonly property color alert50: "#C03535"
        readonly property color alert70: "#AA2B2B"
        readonly property color primary20: "#A3C8FF"
        readonly property color primary50: "#417AFF"
        readonly property color primary70: "#4198FF"
        readonly property color autoPrimary: "#A6FF00"
        readonly property color auto50: "#22C55E"
        readonly property color auto70: "#447D1F"
        readonly property color updating50: "#99A0FF"
        readonly property color warning10: "#FFECA3"
        readonly property color warning20: "#FFD967"
    }

    component ThemeIcons: QtObject {
        readonly property string checkCircle: "qrc:/icons/check-circle.png"
        readonly property string close10: "qrc:/icons/close-10.png"
        readonly property string crop: "qrc:/icons/crop.png"
        readonly property string eyeOpen: "qrc:/icons/eye-open.svg"
        readonly property string imagePlaceholder: "qrc:/icons/image-placeholder.png"
        readonly property string info: "qrc:/icons/info-circle-10.png"
        readonly property string invertedCorner: "qrc:/icons/inverted-corner-70.png"
        readonly property string pivot: "qrc:/icons/pivot.svg"
        readonly property string previewCheck: "qrc:/icons/check-p70.png"
        readonly property string saveImagePlaceholder: "qrc:/icons/save-image-placeholder.png"
        readonly property string spinner1: "qrc:/icons/spinner-1.png"
        readonly property string spinner2: "qrc:/icons/spinner-2.png"
        readonly property string spinner3: "qrc:/icons/spinner-3.png"
        readonly property string spinner4: "qrc:/icons/spinner-4.png"
        readonly property string spinnerFinal: "qrc:/icons/spinner-final.png"
        readonly property string triangle: "qrc:/icons/triangle.png"
        readonly property string undo: "qrc:/icons/undo-10.png"
        readonly property string warning: "qrc:/icons/warning.png"
        readonly property string faceRecovery: "qrc:/icons/recover-faces-10.png"
        readonly property string eraser: "qrc:/icons/eraser.png"
        readonly property string subject: "qrc:/icons/subject-10.png"
        readonly property string group: "qrc:/icons/group-10.png"
        // Crop and pan cursors.
        readonly property string grab: "qrc:/icons/grab.png"
        readonly property string grabbed: "qrc:/icons/grabbed.png"
        readonly property string bottomLeft: "qrc:/icons/bottom-left.png"
        readonly property string bottomRight: "qrc:/icons/bottom-right.png"
        readonly property string topLeft: "qrc:/icons/top-left.png"
        readonly property string topRight: "qrc:/icons/top-right.png"
        readonly property string eastWest: "qrc:/icons/east-west.png"
        readonly property string northEastSouthWest: "qrc:/icons/north-east-south-west.png"
        readonly property string northSouth: "qrc:/icons/north-south.png"
        readonly property string northWestSouthEast: "qrc:/icons/north-west-south-east.png"
    }

    // Texts of the module are sized in points; Windows draws them larger.
    function pointSize(size: real): real {
        return _top.isWindows ? size * 0.7 : size
    }

    function richTextColor(text: string, color: var): string {
        return `<font color="${color}">${text}</font>`
    }

    // A link without underline in the given colour (primary20 by default).
    function wrapLink(text: string, link: string, color: var): string {
        const linkColor = color === undefined ? _top.color.primary20 : color
        return `<a href="${link}" style="text-decoration: none;">` + richTextColor(text, linkColor) + "</a>"
    }

    function white(text: string): string {
        return richTextColor(text, _top.color.base10)
    }
}
