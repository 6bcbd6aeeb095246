/*
 * Takes a controller with edits on several images through the session file and back, and compares
 * the restored controller with the first. The record is built here from the controller's getters,
 * keyed by file path, turned to JSON, and written and read by AppState; a second controller then
 * loads the text. The helpers turn rectangles and sizes into plain objects for JSON and pick the
 * filter entries out of a controls map.
 */
#include "AppState.h"
#include "ControlsFixture.h"
#include "TControls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The image data map as the session file keeps it: the rectangle and the
// size as plain objects.
QVariantMap imageDataForJson(QVariantMap data)
{
    // data is a copy, so the caller's map keeps its QRectF and QSizeF. The restored side must turn
    // the plain objects back, since the test compares the image data by value.
    const QRectF roi = data.value("cropRoi").toRectF();
    data.insert("cropRoi", QVariantMap{{"x", roi.x()}, {"y", roi.y()}, {"width", roi.width()}, {"height", roi.height()}});
    const QSizeF ratio = data.value("cropRatio").toSizeF();
    data.insert("cropRatio", QVariantMap{{"width", ratio.width()}, {"height", ratio.height()}});
    return data;
}

// The session state record built from the controller's getters.
QVariantMap sessionRecord(const TControls &controls)
{
    QVariantMap controlMaps;
    QVariantMap orders;
    QVariantMap imageData;
    const QStringList paths = controls.loadedImages();
    for (int i = 0; i < paths.size(); ++i) {
        controlMaps.insert(paths.at(i), controls.getControls(i));
        orders.insert(paths.at(i), controls.getFilterOrder(i));
        imageData.insert(paths.at(i), imageDataForJson(controls.getImageData(i)));
    }
    QVariantList selected;
    for (int index : controls.selectedImages())
        selected.append(index);
    return {
        {"currentIndex", controls.currentIndex()},
        {"loadedImages", paths},
        {"selectedImages", selected},
        {"isExporting", false},
        {"controls", controlMaps},
        {"filterOrders", orders},
        {"imageData", imageData},
    };
}

QVariantMap filtersOf(const QVariantMap &controls)
{
    QVariantMap filters;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        // toMap() gives an empty map for other types, so entries that are not maps drop out along
        // with maps that have no category. That is why the test compares initialFiltersApplied by
        // itself.
        if (it.value().toMap().contains("category"))
            filters.insert(it.key(), it.value());
    }
    return filters;
}

} // namespace

class TstSessionRestore : public QObject
{
    Q_OBJECT

private slots:
    void roundTripThroughTheSessionFile();
};

void TstSessionRestore::roundTripThroughTheSessionFile()
{
    ImageFiles files;
    TControls original;
    original.setModelParamInfo(fixtureModelInfo());
    const QStringList paths = files.make(3);
    original.loadImages(paths);

    // Image 0: denoise with a selection of strokes, an upscale and a crop.
    original.initializeFilter("Denoise", "Denoise");
    original.initializeSubject("Denoise");
    original.setParam("Denoise", "enabled", true);
    original.setSubjectSettings("Denoise", {{"strokes", QVariantList{QVariantMap{{"x", 0.25}, {"y", 0.5}, {"mode", "add"}}}}});
    original.initializeFilter("Enhance", "Enhance");
    original.setParams("Enhance", {{"enabled", true}, {"params", QVariantMap{{"mode", "width"}, {"width", 4000}}}});
    original.setFilterOrder({"Denoise", "Enhance"});
    original.setCrop(QRectF(0.125, 0.25, 0.5, 0.625), 0.1);
    original.setCropRatio(QSizeF(3, 2));
    original.setResolution(300);
    original.setThumbnail(0, files.make("thumb0.png"));
    original.markInitialFiltersApplied();

    // Image 2: a Face Recovery with picked faces and a second Denoise.
    original.setCurrentIndex(2);
    original.initializeFilter("Face Recovery", "Face Recovery");
    original.setParam("Face Recovery", "selectedFaces", QVariantList{0, 3});
    original.setParam("Face Recovery", "enabled", true);
    // The key Denoise2 differs from its category Denoise, which lets an image hold a second filter
    // of one kind. It is not enabled here, and the name expected for this image below is only
    // -face.
    original.initializeFilter("Denoise2", "Denoise");
    original.setModel("Denoise2", "Severe Noise");
    original.setFilterOrder({"Face Recovery", "Denoise2"});
    original.setSelectedImages({2, 0});

    const QVariantMap record = sessionRecord(original);
    QTemporaryDir folder;
    AppState state(folder.path(), "lastSession.json", false);
    state.saveStateToFile(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact)));

    TControls restored;
    restored.loadState(state.readStateFromFile());

    QCOMPARE(restored.loadedImages(), original.loadedImages());
    QCOMPARE(restored.currentIndex(), original.currentIndex());
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(filtersOf(restored.getControls(i)), filtersOf(original.getControls(i)));
        QCOMPARE(restored.getFilterOrder(i), original.getFilterOrder(i));
        QVariantMap data = original.getImageData(i);
        // Image 0 was given a thumbnail, but the restored image data must hold no thumbnail entry,
        // so the key is taken out of the expected map.
        data.remove("thumbnail");
        QCOMPARE(restored.getImageData(i), data);
        QCOMPARE(restored.getFilterNamesForFilename(i), original.getFilterNamesForFilename(i));
        QCOMPARE(restored.getControls(i).value("initialFiltersApplied"), original.getControls(i).value("initialFiltersApplied"));
    }
    // Fixed texts as well, because equal results on both controllers could still both be wrong.
    // The 4000w part comes from the Enhance mode width with width 4000.
    QCOMPARE(restored.getFilterNamesForFilename(0), QString("-denoise-upscale-4000w-crop"));
    QCOMPARE(restored.getFilterNamesForFilename(2), QString("-face"));
    QCOMPARE(restored.currentImage(), paths.at(2));
    // Image 2 is current and was never cropped, so its rectangle is the full one, not image 0's.
    QCOMPARE(restored.cropRoi(), QRectF(0, 0, 1, 1));
}

QTEST_GUILESS_MAIN(TstSessionRestore)
#include "tst_sessionrestore.moc"
