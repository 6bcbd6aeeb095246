import QtQuick
import pictora

// One image cut by a draggable divider: the original left of it, the
// processed result right of it.
Item {
    id: _top

    required property FlickableImage originalImage
    required property FlickableImage previewImage
    readonly property alias separator: _splitViewSeparator
    readonly property alias dividerValueX: _horizontalSplitViewEffect.dividerValueX

    onOriginalImageChanged: if (originalImage) originalImage.parent = _flickableContainer
    onPreviewImageChanged: if (previewImage) previewImage.parent = _previewContainer
    Component.onCompleted: {
        if (originalImage)
            originalImage.parent = _flickableContainer
        if (previewImage)
            previewImage.parent = _previewContainer
    }

    Item {
        id: _flickContainer
        objectName: "flickContainer"
        anchors.fill: parent

        Item {
            id: _flickableContainer
            objectName: "flickableContainer"
            anchors.centerIn: parent
            width: _top.originalImage ? Math.min(_top.originalImage.contentWidth, parent.width) : 0
            height: _top.originalImage ? Math.min(_top.originalImage.contentHeight, parent.height) : 0
        }
    }

    Item {
        id: _previewContainer
        objectName: "previewContainer"
        anchors.centerIn: parent
        width: _top.previewImage ? Math.min(_top.previewImage.contentWidth, _top.width) : 0
        height: _top.previewImage ? Math.min(_top.previewImage.contentHeight, _top.height) : 0
        opacity: _top.previewImage ? _top.previewImage.opacity : 0
    }

    ShaderEffectSource {
        id: _originalShaderSource
        objectName: "originalShaderSource"
        sourceItem: _flickContainer
        hideSource: !!_top.previewImage && _top.previewImage.opacity === 1
        live: true
        mipmap: false
        recursive: false
        width: 0
        height: 0
    }

    TSplitViewShader {
        id: _horizontalSplitViewEffect
        objectName: "horizontalSplitViewEffect"
        source: _originalShaderSource
        dividerValueX: 0.5
    }

    SplitViewSeparator {
        id: _splitViewSeparator
        objectName: "splitViewSeparator"
        previewWidth: _flickContainer.width
        anchors.horizontalCenter: _flickContainer.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        onUpdatePosition: function(xPos) { _horizontalSplitViewEffect.dividerValueX = xPos }
    }
}
