import QtQuick
import pictora

// One image: the processed layer over the original layer, both centred in
// the view; the processed layer shows once its result is ready.
Item {
    id: _top

    required property FlickableImage originalImage
    required property FlickableImage previewImage

    onOriginalImageChanged: if (originalImage) originalImage.parent = _flickableContainer
    onPreviewImageChanged: if (previewImage) previewImage.parent = _previewContainer
    Component.onCompleted: {
        if (originalImage)
            originalImage.parent = _flickableContainer
        if (previewImage)
            previewImage.parent = _previewContainer
    }

    Item {
        id: _flickableContainer
        objectName: "flickableContainer"
        anchors.centerIn: parent
        width: _top.originalImage ? Math.min(_top.originalImage.contentWidth, _top.width) : 0
        height: _top.originalImage ? Math.min(_top.originalImage.contentHeight, _top.height) : 0
    }

    Item {
        id: _previewContainer
        objectName: "previewContainer"
        anchors.centerIn: parent
        width: _top.previewImage ? Math.min(_top.previewImage.contentWidth, _top.width) : 0
        height: _top.previewImage ? Math.min(_top.previewImage.contentHeight, _top.height) : 0
    }
}
