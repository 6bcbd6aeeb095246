import QtQuick
import pictora

// The spot-healing card: the dust & scratch card on the "GAN Removal"
// filters and the healing display list.
DustRemovalControls {
    kind: "healing"
}
