import QtQuick
import BrisaUI

// The vertical grid tile: icon above text, 56 px high, tip to the left.
WGridOption {
    _vertical: true
    contentSpacing: 0
}
