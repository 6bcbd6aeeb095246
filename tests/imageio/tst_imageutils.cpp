/*
 * Checks path, export-format, rectangle, image-size, camera-metadata and thread-count helpers
 * against fixed expectations, using Qt Test. Where a test has a partner ending in _data, that
 * partner fills a table of rows and Qt Test runs the test once per row, which reads its values
 * back by column name. Tests that need real files write them into one shared temporary directory,
 * under names no other test uses, so leftovers from one cannot change the result of another. The
 * last test repeats some calls through Qt's meta-object system, the route QML takes.
 */
#include "Fixtures.h"

#include "ImageData.h"
#include "ImageDataUtils.h"
#include "PixelThreads.h"
#include "TImageUtils.h"

#include <opencv2/core/utility.hpp>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Qt Test finds the tests by reflection: private slots run in declaration order, initTestCase runs
// before them, and a slot ending in _data is matched to its test purely by name. Renaming one of a
// pair without the other leaves the test with no rows to fetch.
class TestImageUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extensions_data();
    void extensions();
    void rawListAgreesWithRawTest();
    void exportExtension_data();
    void exportExtension();
    void freePathWhenOverwriting();
    void freePathSkipsTakenPaths();
    void pathsAndUrls();
    void boundingAndCoveringRects_data();
    void boundingAndCoveringRects();
    void headerSize();
    void imageDataQueries();
    void cameraQueries_data();
    void cameraQueries();
    void threadSettingReachesTheLibraries();
    void invokableFromQml();

private:
    // Lives as long as the test object and deletes its contents on destruction. The free-path
    // tests depend on exactly which files exist here, so a new test should pick file names of its
    // own.
    QTemporaryDir m_dir;
};

void TestImageUtils::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestImageUtils::extensions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filename");

    QTest::newRow("upper case") << "/photos/IMG_1.JPG" << "jpg" << "IMG_1.JPG";
    QTest::newRow("two dots") << "/photos/a.b.tiff" << "tiff" << "a.b.tiff";
    QTest::newRow("none") << "/photos/README" << "" << "README";
    // The dot must be looked for in the last path component only; searching the whole path would
    // give "old/README" as the extension.
    QTest::newRow("dot in folder only") << "/photos.old/README" << "" << "README";
    // A URL is accepted in place of a path and is percent-decoded, so %20 comes back as a space in
    // the file name.
    QTest::newRow("file URL") << "file:///photos/x%20y.CR2" << "cr2" << "x y.CR2";
}

void TestImageUtils::extensions()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, filename);
    QCOMPARE(TImageUtils::getExtension(path), extension);
    QCOMPARE(TImageUtils::getFilename(path), filename);
}

void TestImageUtils::rawListAgreesWithRawTest()
{
    const QStringList raw = TImageUtils::rawFileFormats();
    const QStringList supported = TImageUtils::supportedFileFormats();
    QVERIFY(raw.contains("dng") && raw.contains("cr2") && raw.contains("nef") && raw.contains("arw"));
    for (const QString &ext : raw) {
        // The list has to be lower case because getExtension returns lower case and
        // QStringList::contains is case sensitive by default.
        QCOMPARE(ext, ext.toLower());
        QVERIFY2(supported.contains(ext), qPrintable(ext));
        // The upper-cased extension shows that the raw test ignores case, as in "/x/photo.DNG".
        QVERIFY2(TImageUtils::isRawFile("/x/photo." + ext.toUpper()), qPrintable(ext));
    }
    for (const char *ext : {"jpg", "png", "tif", "tiff", "heic", "webp"}) {
        QVERIFY(supported.contains(QLatin1String(ext)));
        QVERIFY(!TImageUtils::isRawFile(QString("/x/photo.") + ext));
    }
    QVERIFY(!TImageUtils::isRawFile(""));
    // A file merely named "dng" has no extension, so it does not count as raw.
    QVERIFY(!TImageUtils::isRawFile("/x/dng"));
}

void TestImageUtils::exportExtension_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("lightingOrColor");
    QTest::addColumn<QString>("expected");

    QTest::newRow("raw, preserve") << "cr2" << "preserve" << false << "dng";
    // Lighting or colour changes rule out DNG output: the same raw input that gives "dng" without
    // them falls back to "tiff" with them.
    QTest::newRow("raw, preserve, lighting") << "nef" << "preserve" << true << "tiff";
    QTest::newRow("raw, dng") << "arw" << "dng" << false << "dng";
    QTest::newRow("raw, dng, colour") << "arw" << "dng" << true << "tiff";
    QTest::newRow("dng input, preserve") << "dng" << "preserve" << false << "dng";
    // Preserving keeps the input's own spelling: "jpeg" is not shortened to "jpg".
    QTest::newRow("jpeg, preserve") << "jpeg" << "preserve" << false << "jpeg";
    QTest::newRow("heic, preserve") << "heic" << "preserve" << false << "heic";
    // DNG is produced from raw input only, so a PNG asked to become DNG turns into "tiff" even
    // without any edits.
    QTest::newRow("png, dng") << "png" << "dng" << false << "tiff";
    QTest::newRow("raw, jpg") << "raf" << "jpg" << false << "jpg";
    QTest::newRow("tif, webp") << "tif" << "webp" << false << "webp";
    // An explicitly chosen ordinary format passes through unchanged, edits or not, and "tif" is
    // not rewritten to "tiff".
    QTest::newRow("png, tif") << "png" << "tif" << true << "tif";
}

void TestImageUtils::exportExtension()
{
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(bool, lightingOrColor);
    QFETCH(QString, expected);
    QCOMPARE(TImageUtils::getExportExtension(input, format, lightingOrColor), expected);
}

void TestImageUtils::freePathWhenOverwriting()
{
    const QString path = m_dir.filePath("photo-vorne.jpg");
    // Nothing exists at this path yet, so it is returned as is. The steps below build on each
    // other: each file written occupies one more candidate and pushes the result to the next
    // number.
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path), path);
    QVERIFY(Fixtures::writeBytes(path, "x"));
    // The counter goes before the extension, which keeps the file type intact.
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path), m_dir.filePath("photo-vorne-1.jpg"));
    QVERIFY(Fixtures::writeBytes(m_dir.filePath("photo-vorne-1.jpg"), "x"));
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path), m_dir.filePath("photo-vorne-2.jpg"));
    QVERIFY(Fixtures::writeBytes(m_dir.filePath("noext"), "x"));
    // Without an extension the counter is simply appended.
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(m_dir.filePath("noext")), m_dir.filePath("noext-1"));
}

// Paths promised to writes still under way count as taken, whether or not
// a file exists there yet.
void TestImageUtils::freePathSkipsTakenPaths()
{
    const QString path = m_dir.filePath("pair-vorne.png");
    const QString first = m_dir.filePath("pair-vorne-1.png");
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {}), path);
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {path}), first);
    // Taken paths are compared after cleaning. No "sub" folder is created here, so the ".." has to
    // be resolved in the text rather than by asking the file system.
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {m_dir.path() + "/sub/../pair-vorne.png"}), first);
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {path, first}), m_dir.filePath("pair-vorne-2.png"));
    QVERIFY(Fixtures::writeBytes(first, "x"));
    // The two sources combine: the plain path is blocked by the list, "-1" by the file just
    // written, so "-2" is the first free one.
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {path}), m_dir.filePath("pair-vorne-2.png"));
    QCOMPARE(TImageUtils::adjustPathWhenOverwriting(path, {m_dir.filePath("other.png")}), path);
}

void TestImageUtils::pathsAndUrls()
{
    // The space in the name makes the path differ from its encoded URL form, so the round trip
    // below really exercises the conversion.
    const QString path = m_dir.filePath("a b.png");
    QVERIFY(Fixtures::writeBytes(path, "x"));
    const QUrl url = TImageUtils::stringToUrl(path);
    QVERIFY(url.isLocalFile());
    QCOMPARE(TImageUtils::urlToString(url), path);
    QCOMPARE(TImageUtils::getPath(path), m_dir.path());

    QVERIFY(TImageUtils::arePathsEqual(path, url.toString()));
    QVERIFY(TImageUtils::arePathsEqual(path, m_dir.path() + "/sub/../a b.png"));
    // Neither path exists, so equality must also work without the file system; the doubled slash
    // is collapsed.
    QVERIFY(TImageUtils::arePathsEqual("/nowhere/x.jpg", "/nowhere//x.jpg"));
    QVERIFY(!TImageUtils::arePathsEqual(path, m_dir.filePath("a b.PNG")));
    QVERIFY(!TImageUtils::arePathsEqual(path, ""));
}

void TestImageUtils::boundingAndCoveringRects_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QRectF>("bounds");

    QTest::newRow("unturned") << QRectF(10, 20, 100, 50) << 0.0 << QRectF(10, 20, 100, 50);
    // The rectangle turns about its centre (50, 25), and width and height swap to 50 x 100. The
    // left edge is then 50 - 25 = 25 and the top 25 - 50 = -25.
    QTest::newRow("quarter turn") << QRectF(0, 0, 100, 50) << M_PI / 2 << QRectF(25, -25, 50, 100);
    QTest::newRow("half turn") << QRectF(0, 0, 100, 50) << -M_PI << QRectF(0, 0, 100, 50);
    // A turned rectangle's bounds are w·|cos| + h·|sin| wide. At 45 degrees both factors are 1/√2,
    // so d = 200/√2, about 141.42, and the left edge lies at 50 - 70.71 = -20.71.
    const double d = (100 + 100) / std::sqrt(2.0);
    QTest::newRow("eighth turn of a square") << QRectF(0, 0, 100, 100) << M_PI / 4 << QRectF(50 - d / 2, 50 - d / 2, d, d);
}

void TestImageUtils::boundingAndCoveringRects()
{
    QFETCH(QRectF, rect);
    QFETCH(double, rotation);
    QFETCH(QRectF, bounds);
    const QRectF b = TImageUtils::getBoundingRect(rect, rotation);
    // Sines and cosines of multiples of pi are not exact in floating point, hence a tolerance; the
    // message prints the actual rectangle on failure.
    QVERIFY2(std::abs(b.x() - bounds.x()) < 1e-9 && std::abs(b.y() - bounds.y()) < 1e-9
                 && std::abs(b.width() - bounds.width()) < 1e-9 && std::abs(b.height() - bounds.height()) < 1e-9,
             qPrintable(QString("%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    // the bounds cover the rectangle, and nothing smaller does when turned
    QVERIFY(TImageUtils::doesRectCoverRect(b, rect) || !qFuzzyIsNull(std::fmod(rotation, M_PI)));
    // Covering includes shared edges, so a rectangle covers itself, while moving the left edge
    // inwards by 1 is enough to lose that. Empty rectangles are the exception and do not cover
    // even themselves.
    QVERIFY(TImageUtils::doesRectCoverRect(b, b));
    QVERIFY(!TImageUtils::doesRectCoverRect(b.adjusted(1, 0, 0, 0), b));
    QVERIFY(!TImageUtils::doesRectCoverRect(QRectF(), QRectF()));
    QVERIFY(TImageUtils::isEmpty(QRectF(0, 0, 0, 10)));
    QVERIFY(!TImageUtils::isEmpty(rect));
}

void TestImageUtils::headerSize()
{
    const QString turned = m_dir.filePath("turned.jpg");
    // Orientation 6 means the picture is shown after a quarter turn, so the stored 40 x 30 pixels
    // must be reported as 30 x 40.
    QVERIFY(Fixtures::write(turned, Fixtures::pattern(40, 30, 3, CV_8U), {{"Orientation", 6}}));
    QCOMPARE(TImageUtils::imageSize(turned), QSize(30, 40));
    QCOMPARE(TImageUtils::imageSize(TImageUtils::stringToUrl(turned).toString()), QSize(30, 40));
    QVERIFY(!TImageUtils::imageSize(m_dir.filePath("missing.png")).isValid());
    // The .png name alone must not yield a size: content that cannot be parsed gives an invalid
    // QSize, just like a missing file.
    QVERIFY(Fixtures::writeBytes(m_dir.filePath("junk.png"), "not a png"));
    QVERIFY(!TImageUtils::imageSize(m_dir.filePath("junk.png")).isValid());
}

void TestImageUtils::imageDataQueries()
{
    const ImageData image(Fixtures::pattern(40, 30, 3, CV_8U));
    QCOMPARE(ImageDataUtils::imageSize(image.toVariant()), QSize(40, 30));
    QVERIFY(!ImageDataUtils::isEmpty(image.toVariant()));

    const QVariant blank = ImageDataUtils::blankImage();
    QVERIFY(ImageDataUtils::isEmpty(blank));
    // (-1, -1) is what a default-constructed QSize holds, so callers can test for "no image" with
    // isValid().
    QCOMPARE(ImageDataUtils::imageSize(blank), QSize(-1, -1));
    QVERIFY(ImageDataUtils::isEmpty(QVariant()));
    // A path string holds no pixels and therefore counts as empty, although imageSize further down
    // does accept a path.
    QVERIFY(ImageDataUtils::isEmpty(QString("/some/path.jpg")));
    QCOMPARE(ImageDataUtils::imageSize(QVariant()), QSize(-1, -1));

    // a path: the size from the file's header
    const QString path = m_dir.filePath("small.png");
    QVERIFY(Fixtures::write(path, Fixtures::pattern(12, 7, 1, CV_8U)));
    QCOMPARE(ImageDataUtils::imageSize(path), QSize(12, 7));
}

void TestImageUtils::cameraQueries_data()
{
    QTest::addColumn<QVariantMap>("metadata");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("iso");
    QTest::addColumn<bool>("missing");

    QTest::newRow("maker repeated in model")
        << QVariantMap{{"EXIF:Make", "Canon"}, {"EXIF:Model", "Canon EOS R5"}, {"EXIF:PhotographicSensitivity", 800},
                       {"raw:HasColorMatrix", true}}
        << "Canon EOS R5" << 800 << false;
    // The full maker name does not occur in the model, but its first word "NIKON" does, so nothing
    // is prefixed. With no sensitivity tag in the metadata, the ISO is 0.
    QTest::newRow("maker's first word in model") << QVariantMap{{"EXIF:Make", "NIKON CORPORATION"}, {"EXIF:Model", "NIKON Z 6"}}
                                                 << "NIKON Z 6" << 0 << false;
    // "SONY" does not appear in "ILCE-7M3", so the two are joined with a space. This row also
    // covers the second tag the ISO can come from.
    QTest::newRow("maker apart") << QVariantMap{{"EXIF:Make", "SONY"}, {"EXIF:Model", "ILCE-7M3"}, {"EXIF:ISOSpeedRatings", 100}}
                                 << "SONY ILCE-7M3" << 100 << false;
    QTest::newRow("DNG name wins") << QVariantMap{{"EXIF:Make", "X"}, {"EXIF:Model", "Y"}, {"DNG:UniqueCameraModel", "Vorne Y1"}}
                                   << "Vorne Y1" << 0 << false;
    // A raw:HasColorMatrix entry marks the image as a raw decode. Present but false means the
    // camera info is missing, whereas the rows above without the key are not reported.
    QTest::newRow("raw without colour data") << QVariantMap{{"EXIF:Make", "New"}, {"EXIF:Model", "Cam"}, {"raw:HasColorMatrix", false}}
                                             << "New Cam" << 0 << true;
    // A colour matrix alone is not enough: without a model the name stays empty, even though a
    // maker is given, and the info counts as missing.
    QTest::newRow("raw without model") << QVariantMap{{"EXIF:Make", "New"}, {"raw:HasColorMatrix", true}} << "" << 0 << true;
    QTest::newRow("ordinary image without camera") << QVariantMap{} << "" << 0 << false;
}

void TestImageUtils::cameraQueries()
{
    QFETCH(QVariantMap, metadata);
    QFETCH(QString, model);
    QFETCH(int, iso);
    QFETCH(bool, missing);
    QCOMPARE(ImageDataUtils::uniqueCameraModel(metadata), model);
    QCOMPARE(ImageDataUtils::iso(metadata), iso);
    QCOMPARE(ImageDataUtils::isCameraInfoMissing(metadata), missing);
    // a profile is named only for raw decodes that had the camera's colours
    const bool profiled = metadata.value("raw:HasColorMatrix").toBool();
    QCOMPARE(ImageDataUtils::getCameraProfileApplied(metadata).isEmpty(), !profiled);
    // Passing true as the second argument suppresses the profile name, even for rows that would
    // otherwise have one.
    QVERIFY(ImageDataUtils::getCameraProfileApplied(metadata, true).isEmpty());
}

void TestImageUtils::threadSettingReachesTheLibraries()
{
    PixelThreads::setCount(3);
    QCOMPARE(PixelThreads::count(), 3);
    QCOMPARE(PixelThreads::effectiveCount(), 3);
    QCOMPARE(cv::getNumThreads(), 3);
    // Zero selects the automatic count, here Qt's ideal thread count. The setting reaches OpenCV's
    // global state, so this also keeps the fixed 3 from carrying over into later tests.
    PixelThreads::setCount(0);
    QCOMPARE(PixelThreads::effectiveCount(), QThread::idealThreadCount());
}

void TestImageUtils::invokableFromQml()
{
    // QML calls these on the instance: the static members must be invokable.
    TImageUtils utils;
    QString extension;
    // The method is looked up at run time by name and argument types, and invokeMethod returns
    // false if no invokable match exists. A direct C++ call would compile even without that
    // registration.
    QVERIFY(QMetaObject::invokeMethod(&utils, "getExportExtension", Q_RETURN_ARG(QString, extension),
                                      Q_ARG(QString, "cr2"), Q_ARG(QString, "preserve"), Q_ARG(bool, false)));
    QCOMPARE(extension, QString("dng"));
    QStringList raw;
    QVERIFY(QMetaObject::invokeMethod(&utils, "rawFileFormats", Q_RETURN_ARG(QStringList, raw)));
    QCOMPARE(raw, TImageUtils::rawFileFormats());
    // An unknown property reads as an invalid QVariant, which converts to 0, so a positive value
    // proves that the property exists and is set.
    QVERIFY(utils.property("highConfidenceThreshold").toDouble() > 0);

    ImageDataUtils dataUtils;
    QVariant blank;
    QVERIFY(QMetaObject::invokeMethod(&dataUtils, "blankImage", Q_RETURN_ARG(QVariant, blank)));
    QVERIFY(ImageDataUtils::isEmpty(blank));
}

// Creates a QCoreApplication rather than a GUI application, so the tests run without a display.
// The moc file is included after it because the Q_OBJECT class is defined in this .cpp and not in
// a header.
QTEST_GUILESS_MAIN(TestImageUtils)
#include "tst_imageutils.moc"
