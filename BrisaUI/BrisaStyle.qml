pragma Singleton
import QtQuick

// The one style object of the library: the dark/light switch, the palette,
// the Inter fonts, icon and brand URLs and a few rich-text helpers.
// Colour names describe the dark theme: in the light theme `white` is black.
Item {
    id: _top

    // Written only by the main window (bound to the colour-scheme setting).
    property bool darkMode: true
    // The window's one WTooltipPlane, set once by the main window.
    property var tooltipPlane: undefined

    readonly property PaletteColors color: PaletteColors {}
    readonly property StyleFonts font: StyleFonts {}
    readonly property StyleIcons icon: StyleIcons {}
    readonly property StyleBrand brand: StyleBrand {}

    // The groups are typed so that tools and the compiler know their members.
    component PaletteColors: QtObject {
        // Raw grey ramp: the same in both themes.
        readonly property color _black: "#000000"
        readonly property color _gray10: "#171717"
        readonly property color _gray9: "#212121"
        readonly property color _gray8: "#2B2B2B"
        readonly property color _gray7: "#353535"
        readonly property color _gray6: "#545454"
        readonly property color _gray5: "#7C7C7C"
        readonly property color _gray4: "#979797"
        readonly property color _gray3: "#B0B0B0"
        readonly property color _gray2: "#D0D0D0"
        readonly property color _gray1: "#DDDDDD"
        readonly property color _gray0: "#F2F2F2"
        readonly property color _white: "#FFFFFF"

        // Theme colours: dark value, light value.
        readonly property color white: BrisaStyle.darkMode ? _white : _black
        readonly property color almostWhite: BrisaStyle.darkMode ? _gray0 : _gray10
        readonly property color lightestGray: BrisaStyle.darkMode ? _gray2 : _gray9
        readonly property color lighterGray: BrisaStyle.darkMode ? _gray3 : _gray8
        readonly property color lightGray: BrisaStyle.darkMode ? _gray4 : _gray7
        readonly property color gray: BrisaStyle.darkMode ? _gray6 : _gray5
        readonly property color darkGray: BrisaStyle.darkMode ? _gray7 : _gray2
        readonly property color darkerGray: BrisaStyle.darkMode ? _gray8 : _gray1
        readonly property color darkestGray: BrisaStyle.darkMode ? _gray9 : _gray0
        readonly property color almostBlack: BrisaStyle.darkMode ? _gray10 : _white
        readonly property color black: BrisaStyle.darkMode ? _black : _white
        readonly property color alwaysLight: BrisaStyle.darkMode ? _gray0 : _white
        readonly property color alwaysDark: _gray10
        readonly property color pageBkg: BrisaStyle.darkMode ? _gray9 : _gray2
        readonly property color panelBkg: BrisaStyle.darkMode ? _gray10 : _gray0
        readonly property color selectBkg: BrisaStyle.darkMode ? _black : _gray1
        readonly property color selectedItemBkg: BrisaStyle.darkMode ? _gray8 : _white
        readonly property color selectedItemBorder: BrisaStyle.darkMode ? _gray7 : _gray2
        readonly property color gridHoverDark: BrisaStyle.darkMode ? _gray9 : _gray1
        readonly property color primeGreen: BrisaStyle.darkMode ? "#A6FF00" : _gray10

        // Fixed accent colours.
        readonly property color primeBlue: "#4198FF"
        readonly property color primeBlueShade6: "#0E7CFF"
        readonly property color primeRed: "#FF2156"
        readonly property color darkBlue: "#0E7CFF"
        readonly property color darkRed: "#B10E35"
        readonly property color darkYellow: "#F5A50A"
        readonly property color blueDisabled: "#2E517A"
        readonly property color warningYellow: "#FFCE21"
        readonly property color translucentYellow: "#F5E194"
        readonly property color alwaysPrimeGreen: "#A6FF00"
        readonly property color brandingPurpleSwatch: "#914EFF"
        readonly property color cheatPurpleSwatch: "#B98EFE"

        // Text colours.
        readonly property color textLight: BrisaStyle.darkMode ? _gray0 : _gray8
        readonly property color textHoverLight: BrisaStyle.darkMode ? _white : _black
        readonly property color textdark: BrisaStyle.darkMode ? _gray9 : _gray1
        readonly property color textHoverDark: BrisaStyle.darkMode ? _black : _white
        readonly property color textDisabled: BrisaStyle.darkMode ? _gray6 : _gray4
        readonly property color textSecondary: BrisaStyle.darkMode ? _gray4 : _gray5
        readonly property color textWarning: BrisaStyle.darkMode ? warningYellow : textAlwaysDark
        readonly property color textError: BrisaStyle.darkMode ? primeRed : textAlwaysDark
        readonly property color textAlwaysLight: _gray0
        readonly property color textAlwaysDark: _gray8

        readonly property color title: primeGreen
    }

    // Loading the two fonts registers the regular and medium weights of the
    // family "Inter" for every text of the program.
    component StyleFonts: QtObject {
        readonly property FontLoader interMedium: FontLoader {
            source: "fonts/Inter-Medium.ttf"
        }
        readonly property FontLoader interRegular: FontLoader {
            source: "fonts/Inter-Regular.ttf"
        }
    }

    // One URL per icon: white drawings on a transparent ground, tinted by
    // WIconImage. The file name is the member name in kebab case.
    component StyleIcons: QtObject {
        readonly property string animation: "qrc:/BrisaUI/BrisaUI/icons/animation.svg"
        readonly property string application: "qrc:/BrisaUI/BrisaUI/icons/application.svg"
        readonly property string arrowDown: "qrc:/BrisaUI/BrisaUI/icons/arrow-down.svg"
        readonly property string arrowDownDottedLine: "qrc:/BrisaUI/BrisaUI/icons/arrow-down-dotted-line.svg"
        readonly property string arrowLeft: "qrc:/BrisaUI/BrisaUI/icons/arrow-left.svg"
        readonly property string arrowRight: "qrc:/BrisaUI/BrisaUI/icons/arrow-right.svg"
        readonly property string arrowSelectDown: "qrc:/BrisaUI/BrisaUI/icons/arrow-select-down.svg"
        readonly property string arrowSelectUp: "qrc:/BrisaUI/BrisaUI/icons/arrow-select-up.svg"
        readonly property string arrowUp: "qrc:/BrisaUI/BrisaUI/icons/arrow-up.svg"
        readonly property string arrowUpDottedLine: "qrc:/BrisaUI/BrisaUI/icons/arrow-up-dotted-line.svg"
        readonly property string auto: "qrc:/BrisaUI/BrisaUI/icons/auto.svg"
        readonly property string autoA: "qrc:/BrisaUI/BrisaUI/icons/auto-a.svg"
        readonly property string autoBorder: "qrc:/BrisaUI/BrisaUI/icons/auto-border.svg"
        readonly property string autoDisabled: "qrc:/BrisaUI/BrisaUI/icons/auto-disabled.svg"
        readonly property string autoSolid: "qrc:/BrisaUI/BrisaUI/icons/auto-solid.svg"
        readonly property string avatarDark: "qrc:/BrisaUI/BrisaUI/icons/avatar-dark.png"
        readonly property string avatarLight: "qrc:/BrisaUI/BrisaUI/icons/avatar-light.png"
        // The two avatars as the account button shows them: 24 px, cut to the circle.
        readonly property string avatarDarkRound: "qrc:/BrisaUI/BrisaUI/icons/avatar-dark-round.png"
        readonly property string avatarLightRound: "qrc:/BrisaUI/BrisaUI/icons/avatar-light-round.png"
        readonly property string block: "qrc:/BrisaUI/BrisaUI/icons/block.svg"
        readonly property string blocks: "qrc:/BrisaUI/BrisaUI/icons/blocks.svg"
        readonly property string blur: "qrc:/BrisaUI/BrisaUI/icons/blur.svg"
        readonly property string brightness: "qrc:/BrisaUI/BrisaUI/icons/brightness.svg"
        readonly property string brightnessAlt: "qrc:/BrisaUI/BrisaUI/icons/brightness-alt.svg"
        readonly property string brush: "qrc:/BrisaUI/BrisaUI/icons/brush.svg"
        readonly property string brushAI: "qrc:/BrisaUI/BrisaUI/icons/brush-ai.svg"
        readonly property string brushMagnet: "qrc:/BrisaUI/BrisaUI/icons/brush-magnet.svg"
        readonly property string buildTagAlpha: "qrc:/BrisaUI/BrisaUI/icons/build-tag-alpha.svg"
        readonly property string buildTagZidi: "qrc:/BrisaUI/BrisaUI/icons/build-tag-zidi.svg"
        readonly property string calendar: "qrc:/BrisaUI/BrisaUI/icons/calendar.svg"
        readonly property string camera: "qrc:/BrisaUI/BrisaUI/icons/camera.svg"
        readonly property string cameraDisabled: "qrc:/BrisaUI/BrisaUI/icons/camera-disabled.svg"
        readonly property string cameraPro: "qrc:/BrisaUI/BrisaUI/icons/camera-pro.svg"
        readonly property string cameraRotate: "qrc:/BrisaUI/BrisaUI/icons/camera-rotate.svg"
        readonly property string cameraSettings: "qrc:/BrisaUI/BrisaUI/icons/camera-settings.svg"
        readonly property string cameraVideo: "qrc:/BrisaUI/BrisaUI/icons/camera-video.svg"
        readonly property string certificate: "qrc:/BrisaUI/BrisaUI/icons/certificate.svg"
        readonly property string check: "qrc:/BrisaUI/BrisaUI/icons/check.svg"
        readonly property string checkboxCheck: "qrc:/BrisaUI/BrisaUI/icons/checkbox-check.svg"
        readonly property string checkboxPartial: "qrc:/BrisaUI/BrisaUI/icons/checkbox-partial.svg"
        readonly property string checkCircle: "qrc:/BrisaUI/BrisaUI/icons/check-circle.svg"
        readonly property string checkSolid: "qrc:/BrisaUI/BrisaUI/icons/check-solid.svg"
        readonly property string chevronDown: "qrc:/BrisaUI/BrisaUI/icons/chevron-down.svg"
        readonly property string chevronUp: "qrc:/BrisaUI/BrisaUI/icons/chevron-up.svg"
        readonly property string circlePathfinder: "qrc:/BrisaUI/BrisaUI/icons/circle-pathfinder.svg"
        readonly property string close: "qrc:/BrisaUI/BrisaUI/icons/close.svg"
        readonly property string cloud: "qrc:/BrisaUI/BrisaUI/icons/cloud.svg"
        readonly property string cloudAI: "qrc:/BrisaUI/BrisaUI/icons/cloud-ai.svg"
        readonly property string colorPalette: "qrc:/BrisaUI/BrisaUI/icons/color-palette.svg"
        readonly property string columnThree: "qrc:/BrisaUI/BrisaUI/icons/column-three.svg"
        readonly property string compareAB: "qrc:/BrisaUI/BrisaUI/icons/compare-ab.svg"
        readonly property string computer: "qrc:/BrisaUI/BrisaUI/icons/computer.svg"
        readonly property string concentricCircles: "qrc:/BrisaUI/BrisaUI/icons/concentric-circles.svg"
        readonly property string copy: "qrc:/BrisaUI/BrisaUI/icons/copy.svg"
        readonly property string crop: "qrc:/BrisaUI/BrisaUI/icons/crop.svg"
        readonly property string cube: "qrc:/BrisaUI/BrisaUI/icons/cube.svg"
        readonly property string cursorArrow: "qrc:/BrisaUI/BrisaUI/icons/cursor-arrow.svg"
        readonly property string curveArrow: "qrc:/BrisaUI/BrisaUI/icons/curve-arrow.svg"
        readonly property string diagonalLineArrow: "qrc:/BrisaUI/BrisaUI/icons/diagonal-line-arrow.svg"
        readonly property string dial: "qrc:/BrisaUI/BrisaUI/icons/dial.svg"
        readonly property string diamond: "qrc:/BrisaUI/BrisaUI/icons/diamond.svg"
        readonly property string document: "qrc:/BrisaUI/BrisaUI/icons/document.svg"
        readonly property string dollarFlow: "qrc:/BrisaUI/BrisaUI/icons/dollar-flow.svg"
        readonly property string download: "qrc:/BrisaUI/BrisaUI/icons/download.svg"
        readonly property string downloadCloud: "qrc:/BrisaUI/BrisaUI/icons/download-cloud.svg"
        readonly property string downloadPC: "qrc:/BrisaUI/BrisaUI/icons/download-pc.svg"
        readonly property string dragHandle: "qrc:/BrisaUI/BrisaUI/icons/drag-handle.svg"
        readonly property string dualSpinner: "qrc:/BrisaUI/BrisaUI/icons/dual-spinner.gif"
        readonly property string dustBuster: "qrc:/BrisaUI/BrisaUI/icons/dust-buster.svg"
        readonly property string edit: "qrc:/BrisaUI/BrisaUI/icons/edit.svg"
        readonly property string ellipsesMenu: "qrc:/BrisaUI/BrisaUI/icons/ellipses-menu.svg"
        readonly property string exportIndicator: "qrc:/BrisaUI/BrisaUI/icons/export-indicator.svg"
        readonly property string exposure: "qrc:/BrisaUI/BrisaUI/icons/exposure.svg"
        readonly property string face: "qrc:/BrisaUI/BrisaUI/icons/face.svg"
        readonly property string feather: "qrc:/BrisaUI/BrisaUI/icons/feather.svg"
        readonly property string filmSlate: "qrc:/BrisaUI/BrisaUI/icons/film-slate.svg"
        readonly property string flaskHalf: "qrc:/BrisaUI/BrisaUI/icons/flask-half.svg"
        readonly property string focusIcon: "qrc:/BrisaUI/BrisaUI/icons/focus-icon.svg"
        readonly property string folder: "qrc:/BrisaUI/BrisaUI/icons/folder.svg"
        readonly property string folderImage: "qrc:/BrisaUI/BrisaUI/icons/folder-image.svg"
        readonly property string folderLocal: "qrc:/BrisaUI/BrisaUI/icons/folder-local.svg"
        readonly property string folderSearch: "qrc:/BrisaUI/BrisaUI/icons/folder-search.svg"
        readonly property string folderVideo: "qrc:/BrisaUI/BrisaUI/icons/folder-video.svg"
        readonly property string frameNext: "qrc:/BrisaUI/BrisaUI/icons/frame-next.svg"
        readonly property string framePrevious: "qrc:/BrisaUI/BrisaUI/icons/frame-previous.svg"
        readonly property string fullScreen: "qrc:/BrisaUI/BrisaUI/icons/full-screen.svg"
        readonly property string fullView: "qrc:/BrisaUI/BrisaUI/icons/full-view.svg"
        readonly property string generativeAI: "qrc:/BrisaUI/BrisaUI/icons/generative-ai.svg"
        readonly property string globe: "qrc:/BrisaUI/BrisaUI/icons/globe.svg"
        readonly property string halfDroplet: "qrc:/BrisaUI/BrisaUI/icons/half-droplet.svg"
        readonly property string hamburgerMenu: "qrc:/BrisaUI/BrisaUI/icons/hamburger-menu.svg"
        readonly property string healingBrush: "qrc:/BrisaUI/BrisaUI/icons/healing-brush.svg"
        readonly property string heart: "qrc:/BrisaUI/BrisaUI/icons/heart.svg"
        readonly property string heartAI: "qrc:/BrisaUI/BrisaUI/icons/heart-ai.svg"
        readonly property string heartPlus: "qrc:/BrisaUI/BrisaUI/icons/heart-plus.svg"
        readonly property string heartSolid: "qrc:/BrisaUI/BrisaUI/icons/heart-solid.svg"
        readonly property string heartSquare: "qrc:/BrisaUI/BrisaUI/icons/heart-square.svg"
        readonly property string helpQuestion: "qrc:/BrisaUI/BrisaUI/icons/help-question.svg"
        readonly property string highlights: "qrc:/BrisaUI/BrisaUI/icons/highlights.svg"
        readonly property string imageAdd: "qrc:/BrisaUI/BrisaUI/icons/image-add.svg"
        readonly property string importIndicator: "qrc:/BrisaUI/BrisaUI/icons/import-indicator.svg"
        readonly property string info: "qrc:/BrisaUI/BrisaUI/icons/info.svg"
        readonly property string invisibleEye: "qrc:/BrisaUI/BrisaUI/icons/invisible-eye.svg"
        readonly property string laptop: "qrc:/BrisaUI/BrisaUI/icons/laptop.svg"
        readonly property string layers: "qrc:/BrisaUI/BrisaUI/icons/layers.svg"
        readonly property string layerStyle: "qrc:/BrisaUI/BrisaUI/icons/layer-style.svg"
        readonly property string layoutGrid: "qrc:/BrisaUI/BrisaUI/icons/layout-grid.svg"
        readonly property string lightBulb: "qrc:/BrisaUI/BrisaUI/icons/light-bulb.svg"
        readonly property string lineArrow: "qrc:/BrisaUI/BrisaUI/icons/line-arrow.svg"
        readonly property string lineArrowDown: "qrc:/BrisaUI/BrisaUI/icons/line-arrow-down.svg"
        readonly property string lineArrowLeft: "qrc:/BrisaUI/BrisaUI/icons/line-arrow-left.svg"
        readonly property string lineArrowRight: "qrc:/BrisaUI/BrisaUI/icons/line-arrow-right.svg"
        readonly property string lineArrowUp: "qrc:/BrisaUI/BrisaUI/icons/line-arrow-up.svg"
        readonly property string lines: "qrc:/BrisaUI/BrisaUI/icons/lines.svg"
        readonly property string linkExternal: "qrc:/BrisaUI/BrisaUI/icons/link-external.svg"
        readonly property string loader: "qrc:/BrisaUI/BrisaUI/icons/loader.svg"
        readonly property string location: "qrc:/BrisaUI/BrisaUI/icons/location.svg"
        readonly property string lock: "qrc:/BrisaUI/BrisaUI/icons/lock.svg"
        readonly property string lockUnlock: "qrc:/BrisaUI/BrisaUI/icons/lock-unlock.svg"
        readonly property string logOut: "qrc:/BrisaUI/BrisaUI/icons/log-out.svg"
        readonly property string loop: "qrc:/BrisaUI/BrisaUI/icons/loop.svg"
        readonly property string magicWand: "qrc:/BrisaUI/BrisaUI/icons/magic-wand.svg"
        readonly property string magnifyingGlass: "qrc:/BrisaUI/BrisaUI/icons/magnifying-glass.svg"
        readonly property string minus: "qrc:/BrisaUI/BrisaUI/icons/minus.svg"
        readonly property string minusCircle: "qrc:/BrisaUI/BrisaUI/icons/minus-circle.svg"
        readonly property string moon: "qrc:/BrisaUI/BrisaUI/icons/moon.svg"
        readonly property string moonAlt: "qrc:/BrisaUI/BrisaUI/icons/moon-alt.svg"
        readonly property string move: "qrc:/BrisaUI/BrisaUI/icons/move.svg"
        readonly property string orderHistory: "qrc:/BrisaUI/BrisaUI/icons/order-history.svg"
        readonly property string pauseLine: "qrc:/BrisaUI/BrisaUI/icons/pause-line.svg"
        readonly property string pauseSolid: "qrc:/BrisaUI/BrisaUI/icons/pause-solid.svg"
        readonly property string playLine: "qrc:/BrisaUI/BrisaUI/icons/play-line.svg"
        readonly property string playSolid: "qrc:/BrisaUI/BrisaUI/icons/play-solid.svg"
        readonly property string plus: "qrc:/BrisaUI/BrisaUI/icons/plus.svg"
        readonly property string plusCircle: "qrc:/BrisaUI/BrisaUI/icons/plus-circle.svg"
        readonly property string preset: "qrc:/BrisaUI/BrisaUI/icons/preset.svg"
        readonly property string printer: "qrc:/BrisaUI/BrisaUI/icons/printer.svg"
        readonly property string process: "qrc:/BrisaUI/BrisaUI/icons/process.svg"
        readonly property string qualityHq: "qrc:/BrisaUI/BrisaUI/icons/quality-hq.svg"
        readonly property string quickExport: "qrc:/BrisaUI/BrisaUI/icons/quick-export.svg"
        readonly property string raw: "qrc:/BrisaUI/BrisaUI/icons/raw.svg"
        readonly property string redo: "qrc:/BrisaUI/BrisaUI/icons/redo.svg"
        readonly property string refresh: "qrc:/BrisaUI/BrisaUI/icons/refresh.svg"
        readonly property string remove: "qrc:/BrisaUI/BrisaUI/icons/remove.svg"
        readonly property string resize: "qrc:/BrisaUI/BrisaUI/icons/resize.svg"
        readonly property string rotateObject: "qrc:/BrisaUI/BrisaUI/icons/rotate-object.svg"
        readonly property string saturation: "qrc:/BrisaUI/BrisaUI/icons/saturation.svg"
        readonly property string scaleLevel: "qrc:/BrisaUI/BrisaUI/icons/scale-level.svg"
        readonly property string screenshot: "qrc:/BrisaUI/BrisaUI/icons/screenshot.svg"
        readonly property string selectionSlash: "qrc:/BrisaUI/BrisaUI/icons/selection-slash.svg"
        readonly property string settings: "qrc:/BrisaUI/BrisaUI/icons/settings.svg"
        readonly property string settingsAI: "qrc:/BrisaUI/BrisaUI/icons/settings-ai.svg"
        readonly property string settingsAlt: "qrc:/BrisaUI/BrisaUI/icons/settings-alt.svg"
        readonly property string settingsBoltNut: "qrc:/BrisaUI/BrisaUI/icons/settings-bolt-nut.svg"
        readonly property string shadows: "qrc:/BrisaUI/BrisaUI/icons/shadows.svg"
        readonly property string sidebarCollapse: "qrc:/BrisaUI/BrisaUI/icons/sidebar-collapse.svg"
        readonly property string sidebarDock: "qrc:/BrisaUI/BrisaUI/icons/sidebar-dock.svg"
        readonly property string sidebarExpand: "qrc:/BrisaUI/BrisaUI/icons/sidebar-expand.svg"
        readonly property string sidebarUndock: "qrc:/BrisaUI/BrisaUI/icons/sidebar-undock.svg"
        readonly property string sideBySide: "qrc:/BrisaUI/BrisaUI/icons/side-by-side.svg"
        readonly property string sliderVertical: "qrc:/BrisaUI/BrisaUI/icons/slider-vertical.svg"
        readonly property string smileyHappy: "qrc:/BrisaUI/BrisaUI/icons/smiley-happy.svg"
        readonly property string snailSpeedSlow: "qrc:/BrisaUI/BrisaUI/icons/snail-speed-slow.svg"
        readonly property string splashFolder: "qrc:/BrisaUI/BrisaUI/icons/splash-folder.svg"
        readonly property string splitView: "qrc:/BrisaUI/BrisaUI/icons/split-view.svg"
        readonly property string squarePathfinder: "qrc:/BrisaUI/BrisaUI/icons/square-pathfinder.svg"
        readonly property string star: "qrc:/BrisaUI/BrisaUI/icons/star.svg"
        readonly property string starAlt: "qrc:/BrisaUI/BrisaUI/icons/star-alt.svg"
        readonly property string starCircleSolid: "qrc:/BrisaUI/BrisaUI/icons/star-circle-solid.svg"
        readonly property string starlight: "qrc:/BrisaUI/BrisaUI/icons/starlight.svg"
        readonly property string stars: "qrc:/BrisaUI/BrisaUI/icons/stars.svg"
        readonly property string starSolid: "qrc:/BrisaUI/BrisaUI/icons/star-solid.svg"
        readonly property string starSquare: "qrc:/BrisaUI/BrisaUI/icons/star-square.svg"
        readonly property string stopLine: "qrc:/BrisaUI/BrisaUI/icons/stop-line.svg"
        readonly property string stopSolid: "qrc:/BrisaUI/BrisaUI/icons/stop-solid.svg"
        readonly property string stopwatch: "qrc:/BrisaUI/BrisaUI/icons/stopwatch.svg"
        readonly property string sun: "qrc:/BrisaUI/BrisaUI/icons/sun.svg"
        readonly property string supportMessage: "qrc:/BrisaUI/BrisaUI/icons/support-message.svg"
        readonly property string swapHorizontal: "qrc:/BrisaUI/BrisaUI/icons/swap-horizontal.svg"
        readonly property string swapVertical: "qrc:/BrisaUI/BrisaUI/icons/swap-vertical.svg"
        readonly property string sync: "qrc:/BrisaUI/BrisaUI/icons/sync.svg"
        readonly property string temperature: "qrc:/BrisaUI/BrisaUI/icons/temperature.svg"
        readonly property string text: "qrc:/BrisaUI/BrisaUI/icons/text.svg"
        readonly property string texture: "qrc:/BrisaUI/BrisaUI/icons/texture.svg"
        readonly property string timelineIn: "qrc:/BrisaUI/BrisaUI/icons/timeline-in.svg"
        readonly property string timelineInOutRemove: "qrc:/BrisaUI/BrisaUI/icons/timeline-in-out-remove.svg"
        readonly property string timelineJumpToIn: "qrc:/BrisaUI/BrisaUI/icons/timeline-jump-to-in.svg"
        readonly property string timelineJumpToOut: "qrc:/BrisaUI/BrisaUI/icons/timeline-jump-to-out.svg"
        readonly property string timelineOut: "qrc:/BrisaUI/BrisaUI/icons/timeline-out.svg"
        readonly property string trash: "qrc:/BrisaUI/BrisaUI/icons/trash.svg"
        readonly property string triangle: "qrc:/BrisaUI/BrisaUI/icons/triangle.svg"
        readonly property string triangleWarning: "qrc:/BrisaUI/BrisaUI/icons/triangle-warning.svg"
        readonly property string turtleSpeedSlow: "qrc:/BrisaUI/BrisaUI/icons/turtle-speed-slow.svg"
        readonly property string undo: "qrc:/BrisaUI/BrisaUI/icons/undo.svg"
        readonly property string userSettings: "qrc:/BrisaUI/BrisaUI/icons/user-settings.svg"
        readonly property string videoClapBoard: "qrc:/BrisaUI/BrisaUI/icons/video-clap-board.svg"
        readonly property string videoSettings: "qrc:/BrisaUI/BrisaUI/icons/video-settings.svg"
        readonly property string videoSlowMotion: "qrc:/BrisaUI/BrisaUI/icons/video-slow-motion.svg"
        readonly property string visibleEye: "qrc:/BrisaUI/BrisaUI/icons/visible-eye.svg"
        readonly property string volumeLevelHigh: "qrc:/BrisaUI/BrisaUI/icons/volume-level-high.svg"
        readonly property string volumeLevelLow: "qrc:/BrisaUI/BrisaUI/icons/volume-level-low.svg"
        readonly property string volumeMute: "qrc:/BrisaUI/BrisaUI/icons/volume-mute.svg"
        readonly property string whiteBalance: "qrc:/BrisaUI/BrisaUI/icons/white-balance.svg"
        readonly property string wifiOff: "qrc:/BrisaUI/BrisaUI/icons/wifi-off.svg"
        readonly property string windowMultiple: "qrc:/BrisaUI/BrisaUI/icons/window-multiple.svg"
        readonly property string xSolid: "qrc:/BrisaUI/BrisaUI/icons/x-solid.svg"
        readonly property string zipFile: "qrc:/BrisaUI/BrisaUI/icons/zip-file.svg"
        readonly property string zoduvQuentaLogo: "qrc:/BrisaUI/BrisaUI/icons/zoduv-quenta-logo.svg"
        readonly property string zoomAI: "qrc:/BrisaUI/BrisaUI/icons/zoom-ai.svg"
        readonly property string zoomIn: "qrc:/BrisaUI/BrisaUI/icons/zoom-in.svg"
        readonly property string zoomOut: "qrc:/BrisaUI/BrisaUI/icons/zoom-out.svg"
        readonly property string zoomSelection: "qrc:/BrisaUI/BrisaUI/icons/zoom-selection.svg"
        readonly property string zoomToInOut: "qrc:/BrisaUI/BrisaUI/icons/zoom-to-in-out.svg"
    }

    component StyleBrand: QtObject {
        readonly property string vorneZoduvIcon: "qrc:/BrisaUI/BrisaUI/brand/vorne-photo-app-icon.svg"
        readonly property string zoduvWordmarkLogo: BrisaStyle.darkMode
            ? "qrc:/BrisaUI/BrisaUI/brand/zoduv-wordmark-logo-dark.svg"
            : "qrc:/BrisaUI/BrisaUI/brand/zoduv-wordmark-logo-light.svg"
        readonly property string lumetraWordmark: "qrc:/BrisaUI/BrisaUI/brand/lumetra-wordmark.svg"
    }

    // Rich-text helpers. Texts are inserted unescaped, so fragments nest and
    // markup such as "<br>" stays markup. A colour value is written as
    // "#rrggbb" ("#aarrggbb" when translucent); a colour string as given.

    function richTextColor(text, color) {
        return "<font color=\"" + color + "\">" + text + "</font>"
    }

    function bold(text, color) {
        const result = "<b>" + text + "</b>"
        return color ? richTextColor(result, color) : result
    }

    function strike(text, color) {
        const result = "<s>" + text + "</s>"
        return color ? richTextColor(result, color) : result
    }

    // Without a colour the link takes the labels' link colour.
    function hyperlink(text, url, color, underline) {
        const linkColor = color === undefined ? _top.color.primeBlue : color
        const decoration = (underline === undefined || underline) ? "underline" : "none"
        return "<a href=\"" + url + "\" style=\"color: " + linkColor
                + "; text-decoration: " + decoration + ";\">" + text + "</a>"
    }

    function labelWithBackground(text, backgroundColor, textColor, padding, borderRadius, fontSize) {
        const bg = backgroundColor === undefined ? "#FFD700" : backgroundColor
        const fg = textColor === undefined ? "#000000" : textColor
        const pad = padding === undefined ? "2px 6px" : padding
        const radius = borderRadius === undefined ? "8px" : borderRadius
        const size = fontSize === undefined ? "14px" : fontSize
        return "<span style=\"background-color: " + bg + "; color: " + fg + "; padding: " + pad
                + "; border-radius: " + radius + "; font-size: " + size + ";\">" + text + "</span>"
    }

    // Web pages are the only addresses handed to the desktop's handler: a
    // link in a text or a row of a carousel may come from outside, and a
    // "file:" or a custom scheme would start another program.
    function isWebAddress(url): bool {
        const text = String(url === undefined || url === null ? "" : url).trim()
        return /^https?:\/\/[^\s\/?#]+/i.test(text)
    }

    // Opens a web address in the desktop's browser; anything else is logged
    // and ignored. Returns whether the address was handed over.
    function openWebAddress(url): bool {
        if (!isWebAddress(url)) {
            console.warn("Ignored a link that is not a web address:", String(url))
            return false
        }
        return Qt.openUrlExternally(String(url).trim())
    }

    function colorWithOpacity(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    function pointSize(size) {
        console.warn("BrisaStyle.pointSize() is deprecated. Please define all text according to pixel size instead.")
        return Qt.platform.os === "windows" ? size * 0.7 : size
    }
}
