import QtQuick
import pictora

// The original in the left half, the processed result in the right half; the
// right half shows a live copy of the left one while the result is pending.
Item {
    id: _top

    required property FlickableImage originalImage
    required property FlickableImage previewImage
    // One half: the area the image must fit.
    readonly property size realSize: Qt.size(_originalImageFrame.width, _originalImageFrame.height)

    onOriginalImageChanged: if (originalImage) originalImage.parent = _flickableContainer
    onPreviewImageChanged: if (previewImage) previewImage.parent = _previewContainer
    Component.onCompleted: {
        if (originalImage)
            originalImage.parent = _flickableContainer
        if (previewImage)
            previewImage.parent = _previewContainer
    }

    Grid {
        id: _gridView
        objectName: "gridView"
        anchors.fill: parent
        columns: 2
        spacing: 2

        Item {
            id: _originalImageFrame
            objectName: "originalImageFrame"
            width: PreviewRules.sideBySideHalf(_top.width)
            height: _top.height
            clip: true

            Item {
                id: _flickableContainer
                objectName: "flickableContainer"
                anchors.centerIn: parent
                width: _top.originalImage ? Math.min(_top.originalImage.contentWidth, parent.width) : 0
                height: _top.originalImage ? Math.min(_top.originalImage.contentHeight, parent.height) : 0
            }
        }

        Item {
            id: _previewImageFrame
            objectName: "previewImageFrame"
            width: _originalImageFrame.width
            height: _top.height
            clip: true

            TCloneShader {
                objectName: "cloneShader"
                anchors.fill: parent
                visible: !_top.previewImage || _top.previewImage.opacity !== 1
                source: _originalShaderSource
            }

            Item {
                id: _previewContainer
                objectName: "previewContainer"
                anchors.centerIn: parent
                width: _top.previewImage ? Math.min(_top.previewImage.contentWidth, parent.width) : 0
                height: _top.previewImage ? Math.min(_top.previewImage.contentHeight, parent.height) : 0
            }
        }
    }

    ShaderEffectSource {
        id: _originalShaderSource
        objectName: "originalShaderSource"
        sourceItem: _originalImageFrame
        live: true
        mipmap: false
        recursive: false
        width: 0
        height: 0
    }
}
