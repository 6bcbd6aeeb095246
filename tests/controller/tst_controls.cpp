/*
 * Drives a TControls object through its public calls and checks both the resulting state and the
 * exact list and order of signals it emits. A typical test opens temporary images, attaches a
 * SignalRecorder once the setup is done, performs an edit and compares take() with lists such as
 * refreshSignals(), controlSignals() or filterOrderSignals(). take() also empties the recorder, so
 * a call whose result is dropped marks the point from which signals count. Settings on disk and
 * the temporary image files are the state outside the object that tests depend on, and init()
 * renews both before a test or data row runs. Log messages belong to the checked behaviour too: a
 * message announced with ignoreMessage() that does not arrive fails the test.
 */
#include "ControlsFixture.h"
#include "TControls.h"
#include "TImageUtils.h"

#include <QJSEngine>
#include <QSettings>
#include <QtTest>

using Edit = std::function<bool(TControls &)>;
// Qt Test stores column values as QVariant, so the function type must be known to the meta-type
// system before editingSignals_data() can declare a column of it and editingSignals() can fetch
// it.
Q_DECLARE_METATYPE(Edit)

namespace {

// Returns the settings object by value although QSettings cannot be copied. This works because the
// returned temporary is constructed directly in the caller, so the return statement must stay a
// plain constructor expression and not name a local variable.
QSettings appSettings()
{
    return QSettings("VorneLabs", "Vorne Didiv Zidi");
}

// Builds a pattern that matches the whole message and nothing longer. Escaping matters because the
// expected texts contain characters with a meaning in patterns, and the anchors keep a prefix from
// passing: "setting index to 3" would otherwise also accept "setting index to 32".
QRegularExpression exactly(const QString &text)
{
    return QRegularExpression("^" + QRegularExpression::escape(text) + "$");
}

// Prefers one fixed raw format so that runs are comparable, and otherwise takes the first one the
// library reports. With no formats at all, value(0) yields an empty string instead of asserting,
// which isFileUploadable() turns into a readable failure.
QString rawExtension()
{
    const QStringList formats = TImageUtils::rawFileFormats();
    return formats.contains("nef") ? QStringLiteral("nef") : formats.value(0);
}

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot ending
// in _data fills the table for the function of the same name, which then runs once per row, and
// init() is called before each of those runs. Tests therefore build their own TControls and share
// nothing through the object except m_files.
class TstControls : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Open images, selection and current image
    void loadImagesOnEmptySession();
    void loadImages_data();
    void loadImages();
    void loadImagesReadsRecommendSettingPerCall();
    void setCurrentIndex_data();
    void setCurrentIndex();
    void refreshNotifiesRawOnlyOnChange_data();
    void refreshNotifiesRawOnlyOnChange();
    void currentAutoPilotIsTheMapsKey();
    void closeImage_data();
    void closeImage();
    void closeSelectedImages();
    void closeAllImagesExceptCurrent();
    void resetClosesEverything();
    void closingKeepsOrDeletesThumbnails();

    // Filter editing and the controls map
    void modelInformation();
    void initializeFilter();
    void initializeSubject_data();
    void initializeSubject();
    void setModelAndActiveCategory();
    void editingSignals_data();
    void editingSignals();
    void changeCountWrapsThroughTheController();
    void getControlsAndSetControls();
    void setControlsStatus_data();
    void setControlsStatus();
    void editingWithoutCurrentImage();
    void heldChanges();

    // Filter order
    void filterOrder();

    // Image data map
    void imageData();

    // Derived queries
    void areFiltersEnabled();
    void isFileUploadable_data();
    void isFileUploadable();
    void smallState();
    void scriptBoundary();

private:
    // Creates the files and opens them in one call. The returned list lines up with image indexes
    // only when nothing was open before, since new images are appended: paths.at(2) is then image
    // 2. The first new image becomes current, so tests that need another one call
    // setCurrentIndex() afterwards.
    QStringList openImages(TControls &controls, int count)
    {
        const QStringList paths = m_files->make(count);
        controls.loadImages(paths);
        return paths;
    }

    // Replaced in init(), so paths from one run must not be kept for the next.
    std::unique_ptr<ImageFiles> m_files;
};

void TstControls::init()
{
    // A fresh set of files and cleared settings are both needed per run. Settings persist between
    // runs, and TControls reads them while images are opened (autopilotRecommendFilters) and
    // closed (recentFiles), so a leftover value would change the outcome of a later test.
    m_files = std::make_unique<ImageFiles>();
    appSettings().clear();
}

// ---------------------------------------------------------------------------

void TstControls::loadImagesOnEmptySession()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    QSignalSpy opened(&controls, &TControls::imagesOpened);
    const QStringList paths{m_files->make("a.jpg", 1234), m_files->make("b.jpg", 10)};

    controls.loadImages(paths);

    // The index and its refresh are announced before the image list itself. A listener on
    // currentIndexChanged therefore runs before the loadedImagesChanged and imagesOpened
    // notifications of the same load.
    const QStringList expectedSignals = QStringList{"currentIndexChanged"} + refreshSignals()
                                      + QStringList{"loadedImagesChanged", "imagesOpened"};
    QCOMPARE(recorder.take(), expectedSignals);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toStringList(), paths);
    QCOMPARE(controls.currentIndex(), 0);
    QCOMPARE(controls.currentImage(), paths.at(0));
    QCOMPARE(controls.loadedImages(), paths);

    const QVariantMap data = controls.getImageData(0);
    // Keys come out in the map's sort order, where upper case precedes lower case, hence
    // "fileSize" before "filepath". The list is complete for a new image: "thumbnail" and
    // "resolution" appear once they have been set, as imageData() shows.
    QCOMPARE(data.keys(), QStringList({"cropRatio", "cropRoi", "fileSize", "filepath", "rotation"}));
    QCOMPARE(data.value("filepath").toString(), paths.at(0));
    QCOMPARE(data.value("fileSize").toLongLong(), 1234);
    QCOMPARE(data.value("cropRoi").toRectF(), QRectF(0, 0, 1, 1));
    QCOMPARE(data.value("rotation"), QVariant(0));
    QCOMPARE(data.value("cropRatio").toSizeF(), QSizeF(0, 0));

    // The starting record of an image without filters. A new key in the record has to be added
    // here, since the maps are compared as a whole. The level fields start at -1, while
    // "autoPilot" starts at 1, which differs from the Off, Processing and On values (0, 2 and 3)
    // used in setControlsStatus_data().
    const QVariantMap expectedControls{
        {"autoPilot", 1},
        {"autoPilotSettings", QVariantMap()},
        {"justSaved", false},
        {"noise_level", -1},
        {"blur_level", -1},
        {"applyAutopilotOnceCalculated", false},
        {"presetsApplied", QStringList()},
        {"presetAppliedNoModifications", false},
        {"changesCount", 0},
        {"initialFiltersApplied", false},
    };
    QCOMPARE(controls.getControls(1), expectedControls);
    QCOMPARE(controls.currentControls(), expectedControls);
    // size() counts records, not open images. The two agree here, but an edit without a current
    // image or a filter order for an unopened path adds a record that has no image.
    QCOMPARE(controls.size(), quint64(2));
}

void TstControls::loadImages_data()
{
    QTest::addColumn<int>("alreadyOpen");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("urls"); // names; "new*" are new files
    QTest::addColumn<bool>("dontSwitch");
    QTest::addColumn<QStringList>("signalNames");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QStringList>("expectedOpened");

    // Signals of a load that both opens something and moves the current image. Rows that only
    // switch lack the last two names, and rows with dontSwitch lack the index change and the
    // refresh.
    const QStringList opening = QStringList{"currentIndexChanged"} + refreshSignals()
                              + QStringList{"loadedImagesChanged", "imagesOpened"};
    QTest::newRow("same new path twice") << 0 << -1 << QStringList{"newA", "newA"} << false << opening << 0
                                         << QStringList{"newA"};
    QTest::newRow("already open image becomes current")
        << 4 << 0 << QStringList{"image3"} << false << QStringList{"currentIndexChanged"} + refreshSignals() << 3
        << QStringList();
    // With images 0 to 3 open, newC is appended as index 4. This row and the next give the two
    // paths in opposite order and expect 4 both times: a newly opened image takes precedence over
    // an already open one, wherever it stands in the list.
    QTest::newRow("new path before an open one wins")
        << 4 << 0 << QStringList{"newC", "image3"} << false << opening << 4 << QStringList{"newC"};
    QTest::newRow("open path then new path: the new one is current")
        << 4 << 0 << QStringList{"image3", "newC"} << false << opening << 4 << QStringList{"newC"};
    QTest::newRow("dontSwitchImages") << 2 << 1 << QStringList{"newA", "newB"} << true
                                      << QStringList{"loadedImagesChanged", "imagesOpened"} << 1
                                      << QStringList{"newA", "newB"};
    QTest::newRow("dontSwitchImages, already open") << 2 << 1 << QStringList{"image0"} << true << QStringList() << 1
                                                    << QStringList();
    // The flag matters for an empty list. With dontSwitch nothing happens, whereas without it the
    // call tries to select an index past the end and logs an error, as
    // loadImagesReadsRecommendSettingPerCall() checks.
    QTest::newRow("nothing, dontSwitchImages") << 2 << 1 << QStringList() << true << QStringList() << 1
                                               << QStringList();
    QTest::newRow("empty path is no image") << 2 << 1 << QStringList{"", "newA"} << false << opening << 2
                                            << QStringList{"newA"};
    QTest::newRow("current image again") << 2 << 1 << QStringList{"image1"} << false << QStringList() << 1
                                         << QStringList();
}

void TstControls::loadImages()
{
    QFETCH(int, alreadyOpen);
    QFETCH(int, current);
    QFETCH(QStringList, urls);
    QFETCH(bool, dontSwitch);
    QFETCH(QStringList, signalNames);
    QFETCH(int, expectedIndex);
    QFETCH(QStringList, expectedOpened);

    TControls controls;
    // In the rows that start with no images the current column is -1 and is not applied, because
    // the session already has no current image.
    if (alreadyOpen > 0) {
        controls.loadImages(m_files->make(alreadyOpen));
        controls.setCurrentIndex(current);
    }

    QStringList paths;
    // Turns the short names of the table into paths. An empty name stays an empty path, a name
    // starting with "new" gets a file created for it, and other names refer to a file made above,
    // such as image3.jpg, without creating it. A misspelt name would therefore become a path that
    // is not open yet and count as new.
    for (const QString &name : urls)
        paths.append(name.isEmpty()           ? QString()
                     : name.startsWith("new") ? m_files->make(name + ".jpg")
                                              : m_files->path(name + ".jpg"));
    QStringList expectedPaths;
    for (const QString &name : expectedOpened)
        expectedPaths.append(m_files->path(name + ".jpg"));

    SignalRecorder recorder(&controls);
    QSignalSpy opened(&controls, &TControls::imagesOpened);
    controls.loadImages(paths, dontSwitch);

    QCOMPARE(recorder.take(), signalNames);
    QCOMPARE(controls.currentIndex(), expectedIndex);
    // When nothing new is expected, imagesOpened must not fire at all, not even with an empty
    // list. Otherwise its argument holds just the new paths, without duplicates, and
    // mid(alreadyOpen) confirms that they were appended behind the images that were open before.
    if (expectedPaths.isEmpty()) {
        QCOMPARE(opened.size(), 0);
    } else {
        QCOMPARE(opened.at(0).at(0).toStringList(), expectedPaths);
        QCOMPARE(controls.loadedImages().mid(alreadyOpen), expectedPaths);
    }
    QCOMPARE(controls.loadedImages().size(), alreadyOpen + expectedPaths.size());
}

void TstControls::loadImagesReadsRecommendSettingPerCall()
{
    TControls controls;
    // An empty list asks for the index past the end.
    QTest::ignoreMessage(QtCriticalMsg,
                         exactly("Attempted to set index out of range: 0 images loaded, but setting index to 0"));
    controls.loadImages({});
    QCOMPARE(controls.currentIndex(), -1);

    // The setting is switched between two loads on the same object. The first two images keep
    // autopilot enabled after the switch and the later one is disabled, which shows that the value
    // is read at each load and then stays with the image. A value cached in the constructor would
    // fail here.
    appSettings().setValue("autopilotRecommendFilters", true);
    const QStringList first = m_files->make(2);
    controls.loadImages(first);
    appSettings().setValue("autopilotRecommendFilters", false);
    const QString later = m_files->make("later.jpg");
    controls.loadImages({later});

    QVERIFY(controls.isAutopilotEnabled(first.at(0)));
    QVERIFY(controls.isAutopilotEnabled(first.at(1)));
    QVERIFY(!controls.isAutopilotEnabled(later));

    // A path that names no file opens all the same, with size 0.
    controls.loadImages({"/no/such/file.jpg"});
    // Index 3 is the missing file: two images from the first load, one from the second, then this
    // one.
    QCOMPARE(controls.getImageData(3).value("fileSize").toLongLong(), 0);
}

void TstControls::setCurrentIndex_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("signalNames");
    QTest::addColumn<int>("expected");

    // Expected for a real change as well as for a forced call on the same index. Force repeats the
    // notifications but does not lift the range check, as the row with -2 shows.
    const QStringList change = QStringList{"currentIndexChanged"} + refreshSignals();
    QTest::newRow("same index") << 1 << qint64(1) << false << QStringList() << 1;
    QTest::newRow("same index, forced") << 1 << qint64(1) << true << change << 1;
    QTest::newRow("other index") << 1 << qint64(2) << false << change << 2;
    QTest::newRow("none") << 1 << qint64(-1) << false << change << -1;
    QTest::newRow("none while none") << -1 << qint64(-1) << false << QStringList() << -1;
    QTest::newRow("count") << 1 << qint64(3) << false << QStringList() << 1;
    QTest::newRow("-2") << 1 << qint64(-2) << true << QStringList() << 1;
    // The index is 4294967297, whose low 32 bits are 1, the index already current. Narrowed to 32
    // bits it would look like a harmless repeat with the same signals and the same final index.
    // What tells the two apart is the error message expected in setCurrentIndex(), which must
    // quote the full number.
    QTest::newRow("beyond 32 bits") << 1 << qint64(1) + (qint64(1) << 32) << false << QStringList() << 1;
}

void TstControls::setCurrentIndex()
{
    QFETCH(int, start);
    QFETCH(qint64, index);
    QFETCH(bool, force);
    QFETCH(QStringList, signalNames);
    QFETCH(int, expected);

    TControls controls;
    openImages(controls, 3);
    controls.setCurrentIndex(start);
    SignalRecorder recorder(&controls);

    // The range is tested on the 64-bit value. -1 is valid and means no current image, so -2 is
    // the first invalid value below, and with three images open 3 is the first invalid value
    // above.
    if (index < -1 || index >= 3) {
        QTest::ignoreMessage(QtCriticalMsg,
                             exactly(QString("Attempted to set index out of range: 3 images loaded, but setting index to %1")
                                         .arg(index)));
    }
    controls.setCurrentIndex(index, force);
    QCOMPARE(recorder.take(), signalNames);
    QCOMPARE(controls.currentIndex(), expected);
}

void TstControls::refreshNotifiesRawOnlyOnChange_data()
{
    // Images a.jpg, b.jpg, c.dng, d.CR2 at 0-3; the current image moves
    // through `indexes`, -1 being none, after reset() when `reset`.
    QTest::addColumn<QList<qint64>>("indexes");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QList<bool>>("rawNotified");
    QTest::addColumn<bool>("rawAtEnd");

    QTest::newRow("photograph to photograph") << QList<qint64>{1, 0} << false << QList<bool>{false, false} << false;
    QTest::newRow("photograph to raw and back") << QList<qint64>{2, 0} << false << QList<bool>{true, true} << false;
    QTest::newRow("raw to raw") << QList<qint64>{2, 3} << false << QList<bool>{true, false} << true;
    // Having no current image counts as not raw, so leaving a raw image for none is a change and
    // is notified. The row after it expects the same when reset() closes the images.
    QTest::newRow("raw to none") << QList<qint64>{3, -1} << false << QList<bool>{true, true} << false;
    QTest::newRow("raw, then everything closed") << QList<qint64>{3} << true << QList<bool>{true, true} << false;
    QTest::newRow("forced refresh of a raw") << QList<qint64>{2, 2} << false << QList<bool>{true, false} << true;
}

// The refresh of a new current image notifies isRaw only when it changes,
// and never the category, which is not the image's.
void TstControls::refreshNotifiesRawOnlyOnChange()
{
    QFETCH(QList<qint64>, indexes);
    QFETCH(bool, reset);
    QFETCH(QList<bool>, rawNotified);
    QFETCH(bool, rawAtEnd);

    TControls controls;
    // Loading leaves a.jpg current, so the first step of a row is measured against a photograph.
    // The mixed case of "d.CR2" also checks that the extension is recognised regardless of case.
    controls.loadImages({m_files->make("a.jpg"), m_files->make("b.jpg"), m_files->make("c.dng"),
                         m_files->make("d.CR2")});
    controls.setActiveCategory("Denoise");
    SignalRecorder recorder(&controls);
    QList<bool> notified;
    for (const qint64 index : indexes) {
        // Forced, so that a step onto the same image still refreshes. Without it the row {2, 2}
        // would emit nothing in its second step and the signal comparison below would fail.
        controls.setCurrentIndex(index, true);
        const QStringList names = recorder.take();
        QVERIFY2(!names.contains("currentCategoryChanged"), qPrintable(names.join(' ')));
        notified.append(names.contains("isRawChanged"));
        // The observed notification is fed back into the expected list, so this line checks the
        // remaining signals and their order. Whether the raw notification was right is decided
        // after the loop, where the collected flags are compared with the row.
        QCOMPARE(names, QStringList{"currentIndexChanged"} + refreshSignals(notified.last()));
    }
    if (reset) {
        controls.reset();
        notified.append(recorder.take().contains("isRawChanged"));
    }
    QCOMPARE(notified, rawNotified);
    QCOMPARE(controls.isRaw(), rawAtEnd);
    QCOMPARE(controls.currentCategory(), QString("Denoise"));
}

// currentAutoPilot is currentControls' "autoPilot", with and without a
// current image, and is notified with the map.
void TstControls::currentAutoPilotIsTheMapsKey()
{
    TControls controls;
    // Looks the property up by name at run time. If it were renamed, the index would be -1 and the
    // resulting property invalid, so its notify signal would have an empty name and the next
    // comparison would fail instead of crashing.
    const QMetaProperty property = controls.metaObject()->property(
        controls.metaObject()->indexOfProperty("currentAutoPilot"));
    QCOMPARE(property.notifySignal().name(), QByteArray("currentControlsChanged"));
    // Compares the direct getter with the map entry. It captures the object by reference, so each
    // later call checks the state at that moment.
    auto same = [&] { return controls.currentAutoPilot() == controls.currentControls().value("autoPilot").toInt(); };
    QVERIFY(same()); // no image
    controls.loadImages({m_files->make("a.jpg"), m_files->make("b.jpg")});
    QVERIFY(same());
    controls.setAutoPilotStatus(TImageSettings::On);
    QCOMPARE(controls.currentAutoPilot(), int(TImageSettings::On));
    QVERIFY(same());
    controls.setCurrentIndex(1);
    QVERIFY(same());
    controls.setControls(1, {{"autoPilot", 0}});
    QCOMPARE(controls.currentAutoPilot(), int(TImageSettings::Off));
    QVERIFY(same());
    // Going back to the first image shows that the status belongs to the image: it is still On
    // although the second image was set to Off in between.
    controls.setCurrentIndex(0);
    QCOMPARE(controls.currentAutoPilot(), int(TImageSettings::On));
}

void TstControls::closeImage_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QStringList>("signalNames");
    QTest::addColumn<QList<int>>("expectedSelection");

    // Closing removes the closed index from the selection and leaves the other numbers as they
    // were, so {1, 3} becomes {3}. The selection signal is sent just when the closed image was
    // selected, which is the difference from the next row.
    QTest::newRow("selected") << QList<int>{1, 3} << qint64(1)
                              << QStringList{"selectedImagesChanged", "loadedImagesChanged", "imagesClosed"}
                              << QList<int>{3};
    QTest::newRow("not selected") << QList<int>{0, 3} << qint64(1)
                                  << QStringList{"loadedImagesChanged", "imagesClosed"} << QList<int>{0, 3};
    QTest::newRow("out of range") << QList<int>{1} << qint64(4) << QStringList() << QList<int>{1};
    QTest::newRow("negative") << QList<int>{1} << qint64(-1) << QStringList() << QList<int>{1};
}

void TstControls::closeImage()
{
    QFETCH(QList<int>, selection);
    QFETCH(qint64, index);
    QFETCH(QStringList, signalNames);
    QFETCH(QList<int>, expectedSelection);

    TControls controls;
    const QStringList paths = openImages(controls, 4);
    controls.setCurrentIndex(1);
    controls.setSelectedImages(selection);
    SignalRecorder recorder(&controls);
    QSignalSpy closed(&controls, &TControls::imagesClosed);

    // Here -1 is out of range, unlike in setCurrentIndex(), because there is no image to close. A
    // refused call logs the error, emits nothing and leaves both list and selection alone.
    const bool valid = index >= 0 && index < 4;
    if (!valid) {
        QTest::ignoreMessage(QtCriticalMsg,
                             exactly(QString("Attempted to close image index out of range: 4 images loaded, but closing index %1")
                                         .arg(index)));
    }
    controls.closeImage(index);

    QCOMPARE(recorder.take(), signalNames);
    QCOMPARE(controls.selectedImages(), expectedSelection);
    QCOMPARE(controls.currentIndex(), 1); // the caller picks the next image
    if (valid) {
        QCOMPARE(closed.at(0).at(0).toInt(), 1);
        QCOMPARE(controls.loadedImages().size(), 3);
        QVERIFY(!controls.loadedImages().contains(paths.at(index)));
        // The record goes together with the image, so the count of records falls from 4 to 3.
        QCOMPARE(controls.size(), quint64(3));
        QCOMPARE(controls.indexOf(paths.at(index)), -1);
    } else {
        QCOMPARE(controls.loadedImages(), paths);
    }
}

void TstControls::closeSelectedImages()
{
    TControls controls;
    const QStringList paths = openImages(controls, 4);
    controls.setCurrentIndex(3);
    // Index 9 names no image. It is skipped when closing but still counted in imagesClosed, which
    // reports 3 although two images go away. The current image is the last one, so the later check
    // on index 0 proves that the selection moved to the first remaining image rather than
    // following the old one.
    controls.setSelectedImages({2, 0, 9});
    SignalRecorder recorder(&controls);
    QSignalSpy closed(&controls, &TControls::imagesClosed);

    controls.closeSelectedImages();
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "loadedImagesChanged", "imagesClosed",
                                           "currentIndexChanged"})
                                  + refreshSignals());
    QCOMPARE(closed.at(0).at(0).toInt(), 3); // the number of selected indexes
    QCOMPARE(controls.loadedImages(), QStringList({paths.at(1), paths.at(3)}));
    QCOMPARE(controls.currentIndex(), 0);
    QCOMPARE(controls.currentImage(), paths.at(1));
    QVERIFY(controls.selectedImages().isEmpty());

    // An empty selection closes nothing but still refreshes the first image.
    controls.closeSelectedImages();
    QCOMPARE(recorder.take(), QStringList{"currentIndexChanged"} + refreshSignals());

    // Closing every image leaves none current.
    controls.setSelectedImages({0, 1});
    recorder.take();
    controls.closeSelectedImages();
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "loadedImagesChanged", "imagesClosed",
                                           "currentIndexChanged"})
                                  + refreshSignals());
    QCOMPARE(controls.currentIndex(), -1);
    QCOMPARE(controls.size(), quint64(0));
}

void TstControls::closeAllImagesExceptCurrent()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    // Without a current image there is nothing to keep, and the call returns without closing or
    // notifying.
    controls.closeAllImagesExceptCurrent();
    QVERIFY(recorder.take().isEmpty());

    const QStringList paths = openImages(controls, 4);
    controls.setCurrentIndex(2);
    controls.setSelectedImages({1, 3});
    recorder.take();
    QSignalSpy closed(&controls, &TControls::imagesClosed);

    // A pattern instead of exactly(), because the directory in the path differs between runs. The
    // doubled spaces are part of the text: the debug stream puts a space between items in addition
    // to those inside the strings.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Closing all images except the one currently selected, "
                                                       "currentIndex:  2  current img path:  \".*image2.jpg\"  number "
                                                       "of loaded images:  4$"));
    controls.closeAllImagesExceptCurrent();
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "loadedImagesChanged", "imagesClosed",
                                           "currentIndexChanged"})
                                  + refreshSignals());
    QCOMPARE(closed.at(0).at(0).toInt(), 3);
    QCOMPARE(controls.loadedImages(), QStringList{paths.at(2)});
    // The kept image moves from index 2 to 0 and becomes the selection, replacing {1, 3}. Old
    // index values held by a caller are invalid after this call.
    QCOMPARE(controls.selectedImages(), QList<int>{0});
    QCOMPARE(controls.currentIndex(), 0);

    // The only image: nothing closed, still a forced refresh.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Closing all images except"));
    controls.closeAllImagesExceptCurrent();
    // imagesClosed is sent even when nothing was closed, with a count of 0. This differs from
    // closeSelectedImages(), which stays silent about closing when the selection is empty.
    // Listeners must accept zero.
    QCOMPARE(closed.at(1).at(0).toInt(), 0);
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "loadedImagesChanged", "imagesClosed",
                                           "currentIndexChanged"})
                                  + refreshSignals());
}

void TstControls::resetClosesEverything()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    controls.reset();
    QVERIFY(recorder.take().isEmpty());

    openImages(controls, 3);
    controls.setCurrentIndex(1);
    // The path is not open, so this adds a fourth record beside those of the three images. After
    // reset() size() must be 0, so records without an image are dropped too, while imagesClosed
    // still reports 3, the number of images.
    controls.setFilterOrder({"Denoise"}, "/not/open.jpg");
    controls.setActiveCategory("Denoise");
    controls.setModelParamInfo(fixtureModelInfo());
    recorder.take();
    QSignalSpy closed(&controls, &TControls::imagesClosed);

    controls.reset();
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "loadedImagesChanged", "imagesClosed",
                                           "currentIndexChanged"})
                                  + refreshSignals());
    QCOMPARE(closed.at(0).at(0).toInt(), 3);
    QCOMPARE(controls.size(), quint64(0));
    QCOMPARE(controls.currentIndex(), -1);
    QVERIFY(controls.loadedImages().isEmpty());
    // Model information and the category being edited outlive a reset.
    QCOMPARE(controls.currentCategory(), QString("Denoise"));
    QVERIFY(!controls.modelNames().isEmpty());
}

void TstControls::closingKeepsOrDeletesThumbnails()
{
    TControls controls;
    const QStringList paths = openImages(controls, 4);
    const QStringList thumbnails{m_files->make("t0.png"), m_files->make("t1.png"), m_files->make("t3.png")};
    // Sets up one case per image: an ordinary thumbnail, one whose image is listed as recent, one
    // that is the image file itself, and one left for reset(). The first three images are then
    // closed together, so the rules have to be applied to each image separately.
    controls.setThumbnail(0, thumbnails.at(0));
    controls.setThumbnail(1, thumbnails.at(1));
    controls.setThumbnail(2, paths.at(2)); // the image is its own thumbnail
    controls.setThumbnail(3, thumbnails.at(2));
    appSettings().setValue("recentFiles", QStringList{paths.at(1)});

    controls.setSelectedImages({0, 1, 2});
    controls.closeSelectedImages();
    QVERIFY(!QFile::exists(thumbnails.at(0)));
    QVERIFY(QFile::exists(thumbnails.at(1))); // a recent file keeps its thumbnail
    QVERIFY(QFile::exists(paths.at(2)));      // the image file is never deleted

    // The image with the last thumbnail is the one still open at this point. reset() closes it but
    // leaves the thumbnail on disk, in contrast to closeSelectedImages() above.
    controls.reset(); // deletes no thumbnail
    QVERIFY(QFile::exists(thumbnails.at(2)));

    // A thumbnail that is already gone does not stop the close.
    controls.loadImages({paths.at(0)});
    controls.setThumbnail(0, m_files->path("gone.png"));
    controls.closeImage(0);
    QVERIFY(controls.loadedImages().isEmpty());
}

// ---------------------------------------------------------------------------

void TstControls::modelInformation()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    // Covers the shapes the model information can take: a model without an interface section (B),
    // a parameter without a default (param2), a category holding a plain number (Broken), and the
    // "Auto Param" category, which gets model names but gives no defaults to filters.
    QVariantMap info{
        {"Denoise", QVariantMap{{"B", QVariantMap()},
                                {"A", QVariantMap{{"gui", QVariantMap{{"parameters", QVariantMap{
                                                                          {"param1", QVariantMap{{"default", 0.3}}},
                                                                          {"param2", QVariantMap{{"max", 1}}},
                                                                      }}}}}}}},
        {"Auto Param", QVariantMap{{"x", QVariantMap{{"gui", QVariantMap{{"parameters", QVariantMap{{"p", QVariantMap{{"default", 1}}}}}}}}}}},
        {"Broken", 5},
    };
    controls.setModelParamInfo(info);
    QCOMPARE(recorder.take(), QStringList({"modelParamInfoChanged", "modelNamesChanged"}));
    // Setting the same information again still sends both signals, so the setter does not compare
    // with the old value.
    controls.setModelParamInfo(info);
    QCOMPARE(recorder.take(), QStringList({"modelParamInfoChanged", "modelNamesChanged"}));

    QCOMPARE(controls.modelParamInfo(), info);
    // B is listed first above but the names come back sorted, because QVariantMap orders its keys.
    // The order matters: a new filter takes the first name, which is why Denoise2 gets model A
    // below.
    QCOMPARE(controls.modelNames().value("Denoise").toStringList(), QStringList({"A", "B"}));
    QCOMPARE(controls.modelNames().value("Auto Param").toStringList(), QStringList{"x"});
    QCOMPARE(controls.modelNames().value("Broken").toStringList(), QStringList());

    // Defaults, seen through new filters.
    controls.initializeFilter("Denoise2", "Denoise");
    const QVariantMap denoise2 = controls.currentControls().value("Denoise2").toMap();
    QCOMPARE(denoise2.value("model").toString(), QString("A"));
    QCOMPARE(denoise2.value("params").toMap(), QVariantMap({{"param1", 0.3}, {"param2", 0}}));
    // A missing default becomes 0 of type int. The type is checked separately because comparing
    // the maps may accept 0.0 as equal to 0.
    QCOMPARE(denoise2.value("params").toMap().value("param2").metaType(), QMetaType::fromType<int>());

    // "Auto Param" is no filter category.
    controls.initializeFilter("Auto", "Auto Param");
    QCOMPARE(controls.currentControls().value("Auto").toMap().value("params").toMap(), QVariantMap());
}

void TstControls::initializeFilter()
{
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    openImages(controls, 1);
    SignalRecorder recorder(&controls);

    controls.initializeFilter("Denoise", "Denoise");
    controls.initializeFilter("Denoise2", "Denoise");
    // This name has no category of its own in the result: the new filter is filed under "Enhance"
    // and takes the first model of that category. The three initialisations emit nothing yet raise
    // changesCount to 3, so callers that need the views updated must trigger that themselves.
    controls.initializeFilter("Brisa", "Brisa");
    QVERIFY(recorder.take().isEmpty());

    const QVariantMap map = controls.currentControls();
    const QVariantMap denoise2 = map.value("Denoise2").toMap();
    QCOMPARE(denoise2.value("category").toString(), QString("Denoise"));
    QCOMPARE(denoise2.value("model").toString(), QString("Low Light Zidi"));
    QCOMPARE(denoise2.value("params").toMap(), QVariantMap({{"param1_normalv2", 0.3}, {"param2_normalv2", 0.1}}));
    QCOMPARE(denoise2.value("enabled").toBool(), false);
    QCOMPARE(denoise2.value("locked").toBool(), false);
    QCOMPARE(denoise2.value("subjectSettings").toMap(), QVariantMap());

    const QVariantMap brisa = map.value("Brisa").toMap();
    QCOMPARE(brisa.value("category").toString(), QString("Enhance"));
    QCOMPARE(brisa.value("model").toString(), controls.modelNames().value("Enhance").toStringList().first());
    QCOMPARE(map.value("changesCount").toInt(), 3);
    QCOMPARE(map.value("justSaved").toBool(), false);

    QTest::ignoreMessage(QtCriticalMsg, exactly("No models for category: \"Mystery\" filterName: \"Mystery\""));
    QTest::ignoreMessage(QtCriticalMsg, exactly("Bad things are likely to happen"));
    // An unknown category logs both messages and leaves the record untouched, including
    // changesCount. Comparing the entire map with the copy taken earlier covers that.
    controls.initializeFilter("Mystery", "Mystery");
    QCOMPARE(controls.currentControls(), map);
}

void TstControls::initializeSubject_data()
{
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QString>("subjectType");

    // Rows with a trailing 2 show that a numbered copy of a filter gets the subject of its base
    // name. Rows that expect "Portrait" fall back to the default type set in initializeSubject().
    // The lower-case row is one of them, so matching is case-sensitive: "Denoise2" gives "All" but
    // "denoise" gives the default.
    QTest::newRow("Denoise2") << "Denoise2" << "All";
    QTest::newRow("Dust Removal2") << "Dust Removal2" << "All";
    QTest::newRow("Exposure Adjust") << "Exposure Adjust" << "All";
    QTest::newRow("Cloud render") << "Cloud" << "All";
    QTest::newRow("Inpaint") << "Inpaint" << "none";
    QTest::newRow("Inpaint2") << "Inpaint2" << "none";
    QTest::newRow("Text Recovery") << "Text Recovery" << "Text Recovery";
    QTest::newRow("Face Recovery") << "Face Recovery" << "Portrait";
    QTest::newRow("RAW") << "RAW" << "Portrait";
    QTest::newRow("Brisa") << "Brisa" << "Portrait";
    QTest::newRow("lower-case denoise") << "denoise" << "Portrait";
}

void TstControls::initializeSubject()
{
    QFETCH(QString, filterName);
    QFETCH(QString, subjectType);

    TControls controls;
    // Uses a default that no other row result shares, so a fallback can be told apart from a type
    // chosen by filter name. It has to be set before initializeSubject(), which reads it.
    controls.setDefaultSubjectType("Portrait");
    openImages(controls, 1);
    SignalRecorder recorder(&controls);
    controls.initializeSubject(filterName);
    QVERIFY(recorder.take().isEmpty());

    const QVariantMap subject = controls.getSubjectSettings(filterName);
    QCOMPARE(subject.value("model").toString(), subjectType);
    QCOMPARE(subject.value("sensitivity").toDouble(), 0.5);
    QCOMPARE(controls.currentControls().value("changesCount").toInt(), 1);
}

void TstControls::setModelAndActiveCategory()
{
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    openImages(controls, 2);
    controls.initializeFilter("Denoise", "Denoise");
    controls.initializeFilter("Sharpen", "Sharpen");
    controls.initializeSubject("Sharpen");
    SignalRecorder recorder(&controls);
    QSignalSpy subject(&controls, &TControls::subjectSettingsChanged);

    // The same model on another filter: it becomes the one being edited.
    QTest::ignoreMessage(QtInfoMsg, "Controls changed");
    // Denoise already has this model, so the record does not change, yet the filter becomes the
    // active one and the controls are announced. currentModelChanged is missing because the model
    // stays the same. Repeating the call, or passing an empty model, does nothing.
    controls.setModel("Denoise", "Low Light Zidi");
    QCOMPARE(recorder.take(), QStringList({"currentCategoryChanged", "currentControlsChanged",
                                           "hasS3UploadableImagesChanged"}));
    controls.setModel("Denoise", "Low Light Zidi");
    controls.setModel("Denoise", "");
    QVERIFY(recorder.take().isEmpty());

    QTest::ignoreMessage(QtInfoMsg, "Controls changed");
    controls.setModel("Denoise", "Severe Noise");
    QCOMPARE(recorder.take(), QStringList({"currentModelChanged", "currentControlsChanged",
                                           "hasS3UploadableImagesChanged"}));
    QCOMPARE(controls.currentModel(), QString("Severe Noise"));

    controls.setActiveCategory("Denoise");
    controls.setActiveCategory("");
    QVERIFY(recorder.take().isEmpty());
    // Switching the category also announces the model and the subject settings, since both are
    // read through the active category. An empty name or the category already active is ignored,
    // as the silent calls before this show.
    controls.setActiveCategory("Sharpen");
    QCOMPARE(recorder.take(), QStringList({"currentCategoryChanged", "currentModelChanged", "subjectSettingsChanged"}));
    QCOMPARE(subject.last().at(0).toMap().value("model").toString(), QString());
    QCOMPARE(controls.subjectSettings(), controls.getSubjectSettings("Sharpen"));
    QCOMPARE(controls.currentModel(), QString("Lens Blur v2"));
    QCOMPARE(controls.currentGui().value("label").toString(), QString("fixture"));

    // The category carries over to the next image, which has no such filter.
    controls.setCurrentIndex(1);
    QCOMPARE(controls.currentCategory(), QString("Sharpen"));
    QCOMPARE(controls.currentModel(), QString());
    QVERIFY(controls.currentGui().isEmpty());

    // A numbered filter name finds no interface description.
    controls.setCurrentIndex(0);
    controls.initializeFilter("Sharpen2", "Sharpen");
    controls.setActiveCategory("Sharpen2");
    QVERIFY(controls.currentGui().isEmpty());
}

void TstControls::editingSignals_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("signalNames");

    // Rows run against the state built in editingSignals(): a Denoise filter with param1 at 0.5
    // and no explicit "enabled". An ordinary parameter sends two signals, while a change of
    // "enabled" sends the full controlSignals() list, because it can alter which filters are in
    // effect.
    QTest::newRow("setParam, new value")
        << Edit([](TControls &c) { return c.setParam("Denoise", "param1", 0.9); }) << true
        << QStringList{"currentControlsChanged", "hasS3UploadableImagesChanged"};
    QTest::newRow("setParam, same value")
        << Edit([](TControls &c) { return c.setParam("Denoise", "param1", 0.5); }) << false << QStringList();
    QTest::newRow("setParam, enabled")
        << Edit([](TControls &c) { return c.setParam("Denoise", "enabled", true); }) << true << controlSignals();
    QTest::newRow("setParam, empty name")
        << Edit([](TControls &c) { return c.setParam("", "param1", 0.9); }) << false << QStringList();
    QTest::newRow("setParams") << Edit([](TControls &c) { return c.setParams("Denoise", {{"param1", 0.7}}); }) << true
                               << QStringList{"currentControlsChanged", "hasS3UploadableImagesChanged"};
    QTest::newRow("setParams with enabled")
        << Edit([](TControls &c) { return c.setParams("Denoise", {{"enabled", true}, {"param1", 0.7}}); }) << true
        << controlSignals();
    // The seeded filter was created without "enabled", yet writing false counts as no change. An
    // absent flag therefore equals false, and a write that changes nothing returns false and stays
    // silent.
    QTest::newRow("setParams, unchanged enabled")
        << Edit([](TControls &c) { return c.setParams("Denoise", {{"enabled", false}}); }) << false << QStringList();
    // Successful removals of a key or of a whole filter end with a second currentControlsChanged
    // after the usual list. The missing-key and missing-filter rows return false without signals.
    QTest::newRow("removeKeyFromControlParams")
        << Edit([](TControls &c) { return c.removeKeyFromControlParams("Denoise", "param1"); }) << true
        << controlSignals() + QStringList{"currentControlsChanged"};
    QTest::newRow("removeKeyFromControlParams, absent key")
        << Edit([](TControls &c) { return c.removeKeyFromControlParams("Denoise", "nope"); }) << false
        << QStringList();
    QTest::newRow("removeFilterControl")
        << Edit([](TControls &c) { return c.removeFilterControl("Denoise"); }) << true
        << controlSignals() + QStringList{"currentControlsChanged"};
    QTest::newRow("removeFilterControl, missing")
        << Edit([](TControls &c) { return c.removeFilterControl("Sharpen"); }) << false << QStringList();
    QTest::newRow("removeFilterControl, empty name")
        << Edit([](TControls &c) { return c.removeFilterControl(""); }) << false << QStringList();
    // setSubjectSettings() is followed by a read here because its outcome is judged by the stored
    // value. The row sends subjectSettingsChanged first and does not include the upload signal
    // that parameter edits send. An empty map, in the next row, is ignored.
    QTest::newRow("setSubjectSettings")
        << Edit([](TControls &c) {
               c.setSubjectSettings("Denoise", {{"model", "Sky"}});
               return c.getSubjectSettings("Denoise").value("model") == "Sky";
           })
        << true << QStringList{"subjectSettingsChanged", "currentControlsChanged"};
    QTest::newRow("setSubjectSettings, empty")
        << Edit([](TControls &c) {
               c.setSubjectSettings("Denoise", {});
               return false;
           })
        << false << QStringList();
}

void TstControls::editingSignals()
{
    QFETCH(Edit, edit);
    QFETCH(bool, result);
    QFETCH(QStringList, signalNames);

    TControls controls;
    openImages(controls, 1);
    // Seeds the filter before the recorder exists, so these signals are not part of the
    // comparison. Parameters live in a nested "params" map, while "category" and "enabled" sit
    // beside it; setParam() sorts a plain name such as param1 into the nested map.
    controls.setParams("Denoise", {{"category", "Denoise"}, {"params", QVariantMap{{"param1", 0.5}}}});
    SignalRecorder recorder(&controls);
    QCOMPARE(edit(controls), result);
    QCOMPARE(recorder.take(), signalNames);
}

// Writes between beginChanges() and endChanges() reach the views as one
// notification of each kind, at the outermost end.
void TstControls::heldChanges()
{
    TControls controls;
    openImages(controls, 1);
    controls.setParams("Denoise", {{"category", "Denoise"}, {"params", QVariantMap{{"param1", 0.5}}}});
    SignalRecorder recorder(&controls);

    controls.beginChanges();
    controls.setParam("Denoise", "param1", 0.9);
    // Begins nest, so the end a few lines below closes just the inner level and must not release
    // anything. The notifications wait for the outer end, where several writes that asked for the
    // same signal yield it once.
    controls.beginChanges();
    controls.setParam("Denoise", "enabled", true);
    controls.setSubjectSettings("Denoise", {{"model", "Sky"}});
    controls.setFilterOrder({"Denoise"});
    controls.endChanges();
    // Signals outside the held four are not held back.
    QCOMPARE(recorder.take(), QStringList{"subjectSettingsChanged"});
    // Reads see every write at once.
    QCOMPARE(controls.currentControls().value("Denoise").toMap().value("enabled").toBool(), true);
    QCOMPARE(controls.filterOrder(), QStringList{"Denoise"});
    controls.endChanges();
    QCOMPARE(recorder.take(), controlSignals() + QStringList{"filterOrderChanged"});

    // Nothing written, nothing emitted; afterwards writes notify at once again.
    controls.beginChanges();
    // The value is already 0.9 from the first block, so this write changes nothing and the outer
    // end has nothing to send.
    controls.setParam("Denoise", "param1", 0.9);
    controls.endChanges();
    QCOMPARE(recorder.take(), QStringList());
    controls.setParam("Denoise", "param1", 0.8);
    QCOMPARE(recorder.take(), QStringList({"currentControlsChanged", "hasS3UploadableImagesChanged"}));

    // An unmatched end is refused and does not swallow the next write's signals.
    QTest::ignoreMessage(QtWarningMsg, "endChanges without beginChanges");
    controls.endChanges();
    // A new value after the refused end must notify at once. If the unmatched call had lowered the
    // nesting depth below zero, the state would be out of step from here on.
    controls.setParam("Denoise", "param1", 0.7);
    QCOMPARE(recorder.take(), QStringList({"currentControlsChanged", "hasS3UploadableImagesChanged"}));
}

void TstControls::changeCountWrapsThroughTheController()
{
    TControls controls;
    openImages(controls, 1);
    const int start = controls.currentControls().value("changesCount").toInt();
    // The values 0 to 65535 differ from one write to the next, which is needed because a repeated
    // value is not counted. The first write of 0 counts too, as the parameter did not exist. That
    // makes 65536 changes, so a 16-bit counter is back at its start, and one more change gives
    // start + 1.
    for (int i = 0; i < 65536; ++i)
        controls.setParam("Denoise", "param1", i);
    QCOMPARE(controls.currentControls().value("changesCount").toInt(), start);
    controls.setParam("Denoise", "param1", -1);
    QCOMPARE(controls.currentControls().value("changesCount").toInt(), (start + 1) % 65536);
}

void TstControls::getControlsAndSetControls()
{
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    openImages(controls, 2);
    controls.initializeFilter("Denoise", "Denoise");
    controls.setParam("Denoise", "enabled", true);
    controls.markInitialFiltersApplied();
    controls.setAutoPilotStatus(TImageSettings::Off);

    QTest::ignoreMessage(QtCriticalMsg,
                         exactly("Getting controls from an invalid index: 2 images loaded, but using index of -1"));
    QVERIFY(controls.getControls(-1).isEmpty());
    QTest::ignoreMessage(QtCriticalMsg,
                         exactly("Attempting to set controls of an invalid index: 2 images loaded, but using index of 2"));
    // Index 2 is one past the last image. The call is refused with a message and creates no record
    // for it.
    controls.setControls(2, controls.getControls(0));

    // Another image takes over the filters and the flag; not current: no signal.
    SignalRecorder recorder(&controls);
    controls.setControls(1, controls.getControls(0));
    QVERIFY(recorder.take().isEmpty());
    const QVariantMap target = controls.getControls(1);
    QCOMPARE(target.value("Denoise"), controls.getControls(0).value("Denoise"));
    QCOMPARE(target.value("initialFiltersApplied").toBool(), true);
    QCOMPARE(target.value("autoPilot").toInt(), int(TImageSettings::Off));

    // A restored record is written into the current image with a refresh.
    controls.setCurrentIndex(1);
    recorder.take();
    // The index is the current image this time, so the write sends the full refresh list. The same
    // kind of write to image 1 above, while image 0 was current, was silent.
    controls.setControls(1, {{"Sharpen", QVariantMap{{"category", "Sharpen"}, {"enabled", true}}}, {"autoPilot", 2}});
    QCOMPARE(recorder.take(), refreshSignals());
    QCOMPARE(controls.getControls(1).value("autoPilot").toInt(), int(TImageSettings::Processing));
    QCOMPARE(controls.currentControls().value("Sharpen").toMap().value("enabled").toBool(), true);

    // Nothing changes and the status stays: no refresh.
    controls.setControls(1, {{"Sharpen", QVariantMap{{"enabled", true}}}, {"autoPilot", 0.0}});
    recorder.take();
    controls.setControls(1, {{"Sharpen", QVariantMap{{"enabled", true}}}, {"autoPilot", 0.0}});
    QVERIFY(recorder.take().isEmpty());
}

void TstControls::setControlsStatus_data()
{
    QTest::addColumn<QVariantMap>("controls");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");

    const QVariantMap sharpen{{"Sharpen", QVariantMap{{"enabled", true}}}};
    QVariantMap off = sharpen;
    off.insert("autoPilot", 0);
    QVariantMap offFromJson = sharpen;
    offFromJson.insert("autoPilot", 0.0);
    QVariantMap on = sharpen;
    on.insert("autoPilot", 3);

    // When the filters differ from the stored ones, the status becomes Processing (2) unless the
    // map says Off. Even On (3) is replaced, because the change has yet to be processed. When
    // nothing differs, the given status is taken as it is. Force makes an unchanged record count
    // as changed, so the last row ends in Processing.
    QTest::newRow("changed, no status") << sharpen << false << int(TImageSettings::Processing);
    QTest::newRow("changed, status Off") << off << false << int(TImageSettings::Off);
    QTest::newRow("changed, status 0.0") << offFromJson << false << int(TImageSettings::Off);
    QTest::newRow("changed, status On") << on << false << int(TImageSettings::Processing);
    QTest::newRow("unchanged") << QVariantMap{{"autoPilot", 3}} << false << int(TImageSettings::On);
    QTest::newRow("unchanged, forced") << QVariantMap{{"justSaved", true}} << true << int(TImageSettings::Processing);
}

void TstControls::setControlsStatus()
{
    QFETCH(QVariantMap, controls);
    QFETCH(bool, force);
    QFETCH(int, status);

    TControls c;
    openImages(c, 2);
    c.setControls(1, controls, force);
    QCOMPARE(c.getControls(1).value("autoPilot").toInt(), status);
    // The forced row passes "justSaved" as true and still reads false afterwards, so this flag is
    // not taken over from the given map.
    QCOMPARE(c.getControls(1).value("justSaved").toBool(), false);
}

void TstControls::editingWithoutCurrentImage()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    // Without a current image the edit goes to a record with an empty name, and it succeeds and
    // notifies as usual. currentControls() reads that same record until an image becomes current.
    QVERIFY(controls.setParam("Denoise", "param1", 1));
    QCOMPARE(recorder.take(), QStringList({"currentControlsChanged", "hasS3UploadableImagesChanged"}));
    QCOMPARE(controls.currentControls().value("Denoise").toMap().value("params").toMap().value("param1"), QVariant(1));
    QCOMPARE(controls.size(), quint64(1)); // the nameless record

    // It is never an image's: a new image starts clean, and reset drops it.
    const QStringList paths = openImages(controls, 1);
    QVERIFY(!controls.currentControls().contains("Denoise"));
    controls.reset();
    QCOMPARE(controls.size(), quint64(0));
    QVERIFY(!controls.currentControls().contains("Denoise"));
}

// ---------------------------------------------------------------------------

void TstControls::filterOrder()
{
    TControls controls;
    const QStringList paths = openImages(controls, 2);
    SignalRecorder recorder(&controls);

    // The order is stored as given. A name without a filter and a repeated name both stay in the
    // list, so code reading it must cope with both.
    controls.setFilterOrder({"Denoise", "Ghost", "Denoise"});
    QCOMPARE(recorder.take(), filterOrderSignals());
    QCOMPARE(controls.filterOrder(), QStringList({"Denoise", "Ghost", "Denoise"}));
    QCOMPARE(controls.getFilterOrder(0), controls.filterOrder());
    const QVariantMap before = controls.currentControls();

    // The same order: all five signals, but no change of the record.
    controls.setJustSaved(0);
    controls.setFilterOrder({"Denoise", "Ghost", "Denoise"});
    QCOMPARE(recorder.take(), filterOrderSignals());
    QCOMPARE(controls.currentControls().value("changesCount"), before.value("changesCount"));
    QCOMPARE(controls.currentControls().value("justSaved").toBool(), true);

    // Another image, by path: the same signals.
    controls.setFilterOrder({"Sharpen"}, paths.at(1));
    QCOMPARE(recorder.take(), filterOrderSignals());
    QCOMPARE(controls.getFilterOrder(1), QStringList{"Sharpen"});
    QCOMPARE(controls.filterOrder(), QStringList({"Denoise", "Ghost", "Denoise"}));
    // An index with no image yields an empty list.
    QCOMPARE(controls.getFilterOrder(7), QStringList());

    // A path that is not open gets a record.
    controls.setFilterOrder({"Sharpen"}, "/elsewhere.jpg");
    QCOMPARE(controls.size(), quint64(3));

    // The property writes the current image's order.
    QVERIFY(controls.setProperty("filterOrder", QStringList{"Enhance"}));
    QCOMPARE(controls.getFilterOrder(0), QStringList{"Enhance"});
}

// ---------------------------------------------------------------------------

void TstControls::imageData()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    // Without an image the crop is an empty rectangle, while a newly opened image has the full (0,
    // 0, 1, 1). The setters that follow have no image to write to and are dropped without a
    // signal, unlike filter edits, which go to the nameless record.
    QCOMPARE(controls.cropRoi(), QRectF(0, 0, 0, 0));
    QCOMPARE(controls.rotation(), 0.0);
    controls.setCrop(QRectF(0, 0, 0.5, 0.5), 1);
    controls.setCropRatio(QSizeF(3, 2));
    controls.setResolution(300);
    QVERIFY(recorder.take().isEmpty());
    QVERIFY(controls.currentImageData().isEmpty());

    const QStringList paths = openImages(controls, 2);
    QTest::ignoreMessage(QtCriticalMsg,
                         exactly("Getting data from an invalid index: 2 images loaded, but using index of 2"));
    QVERIFY(controls.getImageData(2).isEmpty());
    QCOMPARE(controls.getFilterNamesForFilename(2), QString());
    QCOMPARE(controls.getFilterNamesForFilename(-2), QString());
    QCOMPARE(controls.getFilterNamesForFilename(0), QString());
    QVERIFY(!controls.areFiltersEnabled());
    recorder.take();

    QSignalSpy dataChanged(&controls, &TControls::imageDataChanged);
    // This writes the values a new image already has, and the signals come anyway, so setCrop()
    // does not compare before it notifies. areFiltersEnabledChanged is part of the list because a
    // crop counts as an edit of the image.
    controls.setCrop(QRectF(0, 0, 1, 1), 0);
    QCOMPARE(recorder.take(), QStringList({"currentImageDataChanged", "imageDataChanged", "areFiltersEnabledChanged"}));
    controls.setCrop(QRectF(0.1, 0.1, 0.5, 0.8), 0.25);
    QCOMPARE(recorder.take(), QStringList({"currentImageDataChanged", "imageDataChanged", "areFiltersEnabledChanged"}));
    QCOMPARE(dataChanged.last().at(0).value<quint64>(), quint64(0));
    QCOMPARE(controls.cropRoi(), QRectF(0.1, 0.1, 0.5, 0.8));
    QCOMPARE(controls.rotation(), 0.25);
    // The entry starts as the integer 0 and holds a double once a crop has been set.
    QCOMPARE(controls.getImageData(0).value("rotation").metaType(), QMetaType::fromType<double>());
    QVERIFY(controls.areFiltersEnabled());
    QCOMPARE(controls.getFilterNamesForFilename(0), QString("-crop"));

    // Negative sizes are stored unchanged. The aspect ratio alone does not make the image edited,
    // so the signal about enabled filters is absent here.
    controls.setCropRatio(QSizeF(-3, -2));
    QCOMPARE(recorder.take(), QStringList({"currentImageDataChanged", "imageDataChanged"}));
    QCOMPARE(controls.currentImageData().value("cropRatio").toSizeF(), QSizeF(-3, -2));

    // Both calls emit although the second repeats the value, in contrast to setThumbnail() below,
    // which compares first.
    controls.setResolution(300);
    controls.setResolution(300);
    QCOMPARE(recorder.take(), QStringList({"currentImageDataChanged", "imageDataChanged", "currentImageDataChanged",
                                           "imageDataChanged"}));
    QCOMPARE(controls.currentImageData().value("resolution").metaType(), QMetaType::fromType<float>());
    QCOMPARE(controls.currentImageData().value("resolution").toFloat(), 300.0f);

    // Thumbnails: only a change emits, and only the owner's signals.
    controls.setThumbnail(1, "/thumbs/1.png");
    QCOMPARE(recorder.take(), QStringList{"imageDataChanged"});
    QCOMPARE(dataChanged.last().at(0).value<quint64>(), quint64(1));
    // The same path, an empty path and an index without an image are all ignored in silence, which
    // is why one check after the three calls is enough.
    controls.setThumbnail(1, "/thumbs/1.png");
    controls.setThumbnail(1, "");
    controls.setThumbnail(5, "/thumbs/5.png");
    QVERIFY(recorder.take().isEmpty());
    controls.setThumbnail(0, "/thumbs/0.png");
    QCOMPARE(recorder.take(), QStringList({"currentImageDataChanged", "imageDataChanged"}));
    QCOMPARE(controls.getImageData(1).value("thumbnail").toString(), QString("/thumbs/1.png"));
    QVERIFY(!controls.getImageData(1).contains("resolution"));
}

// ---------------------------------------------------------------------------

void TstControls::areFiltersEnabled()
{
    TControls controls;
    QVERIFY(controls.areFiltersEnabled()); // no image reads as an empty crop
    QVERIFY(controls.currentGui().isEmpty());
    QCOMPARE(controls.isRaw(), TImageUtils::isRawFile(QString()));

    openImages(controls, 2);
    QVERIFY(!controls.areFiltersEnabled());
    // Being in the order is not enough, as a disabled filter does not count. Enabling it flips the
    // result, for this image and not for the other one.
    controls.setParams("Denoise", {{"category", "Denoise"}, {"enabled", false}});
    controls.setFilterOrder({"Denoise"});
    QVERIFY(!controls.areFiltersEnabled());
    controls.setParam("Denoise", "enabled", true);
    QVERIFY(controls.areFiltersEnabled());
    QVERIFY(controls.areFiltersEnabledForImage(0));
    QVERIFY(!controls.areFiltersEnabledForImage(1));
    QVERIFY(!controls.areFiltersEnabledForImage(2));

    // A filter outside the order does not count; a crop does.
    controls.setCurrentIndex(1);
    controls.setParams("Sharpen", {{"category", "Sharpen"}, {"enabled", true}});
    QVERIFY(!controls.areFiltersEnabled());
    // A height of 0.99 is already a crop. The comparison is with the full rectangle, and a small
    // deviation suffices.
    controls.setCrop(QRectF(0, 0, 1, 0.99), 0);
    QVERIFY(controls.areFiltersEnabled());
}

void TstControls::isFileUploadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("uploadable");

    const QString raw = rawExtension();
    // The limit is 70 MiB, 70 * 1024 * 1024 = 73400320 bytes, and is exclusive: one byte less
    // passes and the exact value fails.
    QTest::newRow("raw, largest size") << "a." + raw << qint64(73400319) << true;
    QTest::newRow("raw, 70 MiB") << "a." + raw << qint64(73400320) << false;
    // Guards against a size cut to 32 bits. 4 GiB + 1 would shrink to 1 and 4 GiB + 73400319 to
    // 73400319, and both would then seem small enough.
    QTest::newRow("raw, 4 GiB + 1") << "a." + raw << (qint64(1) << 32) + 1 << false;
    QTest::newRow("raw, 4 GiB + 73400319") << "a." + raw << (qint64(1) << 32) + 73400319 << false;
    QTest::newRow("raw, upper-case extension") << "a." + raw.toUpper() << qint64(1000) << true;
    QTest::newRow("raw, empty") << "a." + raw << qint64(0) << false;
    // What follows the first dot is taken as the extension, here "final." plus the raw format,
    // which is not in the list of formats.
    QTest::newRow("raw after a further dot") << "a.final." + raw << qint64(1000) << false;
    QTest::newRow("jpeg") << "a.jpg" << qint64(1000) << false;
}

void TstControls::isFileUploadable()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, uploadable);
    QVERIFY2(!rawExtension().isEmpty(), "no raw file formats");

    TControls controls;
    const QString path = m_files->make(name, size);
    // Makes sure that the file really has the size of the row. Otherwise a failed attempt to
    // create the 4 GiB files could look like a correct refusal.
    QCOMPARE(QFileInfo(path).size(), size);
    QVERIFY(!controls.isFileUploadable(path)); // not open
    controls.loadImages({path});
    QCOMPARE(controls.isFileUploadable(path), uploadable);

    // Candidates count once they differ from Vureruviz or carry strokes.
    QVERIFY(!controls.isSubjectModified("/not/open." + rawExtension()));
    QCOMPARE(controls.hasS3UploadableImages(), uploadable); // no filters: modified
    controls.setParams("Denoise", {{"category", "Denoise"}, {"enabled", true}});
    controls.setFilterOrder({"Denoise"});
    // The autopilot settings are made equal to the current filters, so the image no longer counts
    // as modified and stops being a candidate even if its file is uploadable. The strokes added
    // next make the subject modified, which brings it back.
    controls.setAutopilotSettings({{"Denoise", QVariantMap{{"category", "Denoise"}, {"enabled", true}}}});
    QVERIFY(!controls.isModifiedFromAutopilot(path));
    QVERIFY(!controls.hasS3UploadableImages());
    controls.setSubjectSettings("Denoise", {{"strokes", QVariantList{QVariantMap{{"x", 1}}}}});
    QVERIFY(controls.isSubjectModified(path));
    QCOMPARE(controls.hasS3UploadableImages(), uploadable);
}

void TstControls::smallState()
{
    TControls controls;
    const QStringList paths = openImages(controls, 4);
    SignalRecorder recorder(&controls);

    // Repeated indexes are dropped and the first occurrence keeps its place, giving {3, 1}.
    // Setting that same selection again still sends the signal.
    controls.setSelectedImages({3, 1, 3});
    QCOMPARE(controls.selectedImages(), QList<int>({3, 1}));
    controls.setSelectedImages({3, 1});
    QCOMPARE(recorder.take(), QStringList({"selectedImagesChanged", "selectedImagesChanged"}));

    QCOMPARE(controls.indexOf(paths.at(2)), 2);
    // Paths are compared case-sensitively, so the upper-case form is not found.
    QCOMPARE(controls.indexOf(paths.at(2).toUpper()), -1);

    const QVariantList strokes{QVariantMap{{"x", 1}}};
    // The stroke setters notify on repeats and on an empty list as well. The strokes are held
    // apart from the image records, which is why image 0 has no such key.
    controls.setCurrentInpaintStrokes(strokes);
    controls.setCurrentInpaintStrokes(strokes);
    controls.setCurrentDustStrokes(strokes);
    controls.setCurrentHealStrokes({});
    QCOMPARE(recorder.take(), QStringList({"currentInpaintStrokesChanged", "currentInpaintStrokesChanged",
                                           "currentDustStrokesChanged", "currentHealStrokesChanged"}));
    QCOMPARE(controls.currentInpaintStrokes(), strokes);
    QCOMPARE(controls.currentDustStrokes(), strokes);
    QVERIFY(!controls.getControls(0).contains("strokes"));

    QCOMPARE(controls.enhMinScale(), 0.2);
    QCOMPARE(controls.enhMaxPx(), 32000);
    QCOMPARE(controls.property("ENHANCE_SCALE_MIN").toDouble(), 0.2);
    QCOMPARE(controls.property("ENHANCE_PIXEL_MAX").toInt(), 32000);
    // setProperty() returns false because the property cannot be written.
    QVERIFY(!controls.setProperty("ENHANCE_PIXEL_MAX", 1));

    controls.setDefaultSubjectType("Sky");
    QCOMPARE(controls.property("defaultSubjectType").toString(), QString("Sky"));
    QVERIFY(controls.setProperty("currentIndex", 2));
    QCOMPARE(controls.currentIndex(), 2);
}

void TstControls::scriptBoundary()
{
    // Values arrive from QML as script values: arrays, objects and numbers.
    TControls controls;
    const QStringList paths = openImages(controls, 2);
    QJSEngine engine;
    engine.globalObject().setProperty("controls", engine.newQObject(&controls));
    // newQObject() hands an object without a parent to the script engine, whose garbage collector
    // could then delete it. This one lives on the stack, so ownership must go back to C++ before
    // the script runs.
    QJSEngine::setObjectOwnership(&controls, QJSEngine::CppOwnership);

    // evaluate() returns the value of the last expression, which joins four results: the file name
    // part for the face filter, the length of the selection, the first suggestion and the second
    // selected face. [1, 0, 1] shrinks to two entries and selectedFaces[1] is 2, so the text is
    // "-face|2|Sharpen|2".
    QJSValue result = engine.evaluate(R"(
        controls.setParams("Face Recovery", {category: "Face Recovery", enabled: true});
        controls.setParam("Face Recovery", "selectedFaces", [0, 2]);
        controls.filterOrder = ["Face Recovery"];
        controls.setSelectedImages([1, 0, 1]);
        controls.setAutoPilotSuggestionOrder([{filterName: "Sharpen", subject: "All"}]);
        controls.setAutoPilotStatus(3);
        controls.getFilterNamesForFilename(controls.currentIndex) + "|" + controls.selectedImages.length + "|"
            + controls.autoPilotSuggestionOrder[0].filterName + "|" + controls.currentControls["Face Recovery"].params.selectedFaces[1];
    )");
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), QString("-face|2|Sharpen|2"));
    QCOMPARE(controls.getNumOfSuggestionsMade(), 1);
    QCOMPARE(controls.currentControls().value("autoPilot").toInt(), int(TImageSettings::On));
    const QVariant faces = controls.currentControls().value("Face Recovery").toMap().value("params").toMap().value("selectedFaces");
    // The array must have been stored as a plain QVariantList rather than as a wrapped script
    // value, which would be tied to the engine and would not compare equal to lists set from C++.
    QCOMPARE(faces.metaType(), QMetaType::fromType<QVariantList>());
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TstControls)
#include "tst_controls.moc"
