// The window's former session record, made in its script: the oracle the
// native record (TControls::sessionRecord) is compared with byte for byte.
import QtQuick

QtObject {
    function storedImageData(imageData) {
        const stored = {}
        for (const key in imageData)
            stored[key] = imageData[key]
        const crop = imageData ? imageData.cropRoi : undefined
        if (crop)
            stored.cropRoi = { "x": crop.x, "y": crop.y, "width": crop.width, "height": crop.height }
        const ratio = imageData ? imageData.cropRatio : undefined
        if (ratio)
            stored.cropRatio = { "width": ratio.width, "height": ratio.height }
        return stored
    }

    function sessionRecord(session) {
        const images = Array.from(session.loadedImages || [])
        const record = {
            "currentIndex": session.currentIndex,
            "loadedImages": images,
            "selectedImages": Array.from(session.selectedImages || []),
            "isExporting": session.isExporting === true,
            "controls": {},
            "filterOrders": {},
            "imageData": {}
        }
        for (let i = 0; i < images.length; ++i) {
            const path = images[i]
            record.controls[path] = (session.controls || [])[i] || {}
            record.filterOrders[path] = Array.from((session.filterOrders || [])[i] || [])
            record.imageData[path] = storedImageData((session.imageData || [])[i] || {})
        }
        if (record.isExporting)
            record.exportState = session.exportState
        return record
    }

    function record(controlState, isExporting, exportState) {
        const images = controlState.loadedImages
        const session = {
            "currentIndex": controlState.currentIndex,
            "loadedImages": images,
            "selectedImages": controlState.selectedImages,
            "isExporting": isExporting,
            "controls": [],
            "filterOrders": [],
            "imageData": []
        }
        for (let i = 0; i < images.length; ++i) {
            session.controls.push(controlState.getControls(i))
            session.filterOrders.push(controlState.getFilterOrder(i))
            session.imageData.push(controlState.getImageData(i))
        }
        if (isExporting)
            session.exportState = JSON.parse(exportState)
        return JSON.stringify(sessionRecord(session))
    }

    function run(controlState, steps) {
        (new Function("controlState", steps))(controlState)
    }
}
