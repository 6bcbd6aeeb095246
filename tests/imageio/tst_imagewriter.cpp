/*
 * Saves images with TImageWriter, ImageCodec and JpegWriter and checks what ends up on disk:
 * pixels, tags, exact bytes, and whether existing files survive a failure. Tests of the writer
 * mostly go through save(), which makes one saveImage() call, waits for imageSaved or errorSaving
 * and returns both counts. The helpers above the class read raw file bytes or use libtiff and
 * libwebp, so a property is not confirmed only by the code that wrote it. Tests without a folder
 * of their own share m_dir and therefore use distinct file names. The first test must stay first,
 * because it needs a process in which the image library is not loaded yet.
 */
#include "Fixtures.h"

#include "ImageCodec.h"
#include "ImageData.h"
#include "ImageLibrary.h"
#include "JpegMetadata.h"
#include "JpegWriter.h"
#include "TImageReader.h"
#include "TImageUtils.h"
#include "TImageWriter.h"

#include <opencv2/imgproc.hpp>
#include <OpenImageIO/tiffutils.h>
#include <tiffio.h>
#include <webp/mux.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

namespace {

// What one save() call reported. A sound outcome has exactly one of the two counts at 1; both at 0
// means that the wait ran out. The text stays empty without an error, and the size stays 0 without
// a saved file.
struct Reports {
    int saved = 0;
    int errors = 0;
    QString why;
    qint64 size = 0;
};

// Sum of the IJG luminance quantisation table for a quality: what a JPEG
// written at that quality carries in its first DQT segment.
int ijgLumaTableSum(int quality)
{
    // A JPEG stores its table in zigzag order and this one is listed row by row; comparing sums
    // makes the order irrelevant.
    static const int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Quality 30 gives a scale of 166, so the first entry 16 becomes (16 × 166 + 50) / 100 = 27;
    // quality 95 gives 10 and turns it into 2. All divisions are integer divisions, as the
    // encoder's rounding depends on them. The quality must be at least 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    int sum = 0;
    for (int v : base)
        sum += std::clamp((v * scale + 50) / 100, 1, 255);
    return sum;
}

// Behind the marker come two length bytes and one byte whose upper half is the precision, so the
// 64 entries start at offset 5. Returns −1 when there is no table, when it is cut off, or when its
// entries are 16 bits wide.
int jpegLumaTableSum(const QByteArray &bytes)
{
    const qsizetype dqt = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    if (dqt < 0 || dqt + 5 + 64 > bytes.size() || (uchar(bytes[dqt + 4]) >> 4) != 0)
        return -1;
    int sum = 0;
    for (int i = 0; i < 64; ++i)
        sum += uchar(bytes[dqt + 5 + i]);
    return sum;
}

// FLEVEL of the zlib stream in the first IDAT chunk: 0 fastest .. 3 best.
int pngZlibLevel(const QByteArray &bytes)
{
    // The four letters are followed by the two-byte zlib header, so offset 5 is its second byte,
    // and the level sits in the top two bits of that. Returns −1 when the file has no such chunk.
    const qsizetype idat = bytes.indexOf("IDAT");
    return idat < 0 ? -1 : uchar(bytes[idat + 5]) >> 6;
}

// ISO and exposure time from a TIFF's EXIF directory, read with libtiff.
QPair<int, double> tiffExif(const QString &path)
{
    // These zeros are also what a caller gets when the file cannot be opened or has no EXIF
    // directory, so a comparison with real values fails instead of crashing.
    QPair<int, double> result{0, 0.0};
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return result;
    toff_t offset = 0;
    // Reading the EXIF directory makes it the current one, so the TIFFGetField calls inside this
    // block look up EXIF tags, no longer those of the image.
    if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &offset) && TIFFReadEXIFDirectory(tiff, offset)) {
        uint16_t count = 0;
        // Points into memory owned by the TIFF handle, so the value is copied out before
        // TIFFClose.
        uint16_t *iso = nullptr;
        if (TIFFGetField(tiff, EXIFTAG_ISOSPEEDRATINGS, &count, &iso) && count > 0)
            result.first = iso[0];
        double storage[2] = {0, 0}; // float or double, as the field declares
        if (TIFFGetField(tiff, EXIFTAG_EXPOSURETIME, storage)) {
            // libtiff writes a float or a double through the pointer, depending on how it declares
            // the field. The storage is large enough for both, and the declared size tells which
            // of the two to read.
            const int size = TIFFFieldSetGetSize(TIFFFieldWithTag(tiff, EXIFTAG_EXPOSURETIME));
            float single = 0;
            std::memcpy(&single, storage, sizeof single);
            result.second = size == 4 ? double(single) : storage[0];
        }
    }
    TIFFClose(tiff);
    return result;
}

// A metadata chunk of a WebP file ("ICCP", "EXIF"); empty when absent.
QByteArray webpChunk(const QString &path, const char *fourcc)
{
    const QByteArray bytes = Fixtures::fileBytes(path);
    const WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    // The 0 tells libwebp not to copy the data: the mux object keeps referring to `bytes`, which
    // therefore has to live until the mux is deleted.
    WebPMux *mux = WebPMuxCreate(&data, 0);
    QByteArray chunk;
    WebPData found{nullptr, 0};
    // The chunk found lies in memory that belongs to the mux, so it is copied into a QByteArray
    // before WebPMuxDelete.
    if (mux && WebPMuxGetChunk(mux, fourcc, &found) == WEBP_MUX_OK)
        chunk = QByteArray(reinterpret_cast<const char *>(found.bytes), int(found.size));
    WebPMuxDelete(mux);
    return chunk;
}

// −1 stands for a tag that was not found or a file that did not open; no valid tag has that value.
struct TiffTags {
    int compression = -1, bits = -1, rowsPerStrip = -1;
};

TiffTags tiffTags(const QString &path)
{
    TiffTags t;
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return t;
    // TIFFGetField takes untyped pointers, so each variable must have exactly the width libtiff
    // stores: 16 bits for compression and bit depth, 32 bits for the rows per strip.
    uint16_t c = 0, b = 0;
    uint32_t r = 0;
    if (TIFFGetField(tiff, TIFFTAG_COMPRESSION, &c)) t.compression = c;
    if (TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &b)) t.bits = b;
    if (TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &r)) t.rowsPerStrip = int(r);
    TIFFClose(tiff);
    return t;
}

// Brings both images to 8 bits first, so a 16-bit source can be compared with an 8-bit file;
// dividing by 257 maps 65535 to 255. Both need the same size and channel count. The result is on a
// scale of 0 to 255.
double meanDifference8(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat a8, b8, diff;
    a.convertTo(a8, CV_8U, a.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    b.convertTo(b8, CV_8U, b.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::absdiff(a8, b8, diff);
    // cv::mean works per channel; viewed as a single channel, the first value is the mean over all
    // samples.
    return cv::mean(diff.reshape(1))[0];
}

// Hidden files are listed too, because the tests look for leftover temporary files under names
// that begin with a dot.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The image library's own encoding of `image` into memory; its error, or ""
// when it wrote.
QString libraryEncode(const ImageData &image, const ImageCodec::WriteSettings &settings, QByteArray *bytes)
{
    QString error;
    ImageLibrary *library = ImageLibrary::get(&error);
    // A library that cannot be had becomes an ordinary error text, so callers need only check for
    // an empty string.
    if (!library)
        return error;
    return library->write(image, QString(), bytes, settings, {}, nullptr);
}

// Where two encodings first differ, with the markers around it, for a
// failure message.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Stops at the end of the shorter array, so when one is the start of the other, the position
    // reported is the shorter length.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Shows 24 bytes starting 8 before the difference. The start is held at 0, so a difference at
    // byte 5 shows the file from its beginning.
    return QStringLiteral("sizes %1 and %2, first difference at byte %3: %4 against %5")
        .arg(a.size())
        .arg(b.size())
        .arg(at)
        .arg(QString::fromLatin1(a.mid(std::max<qsizetype>(0, at - 8), 24).toHex(' ')),
             QString::fromLatin1(b.mid(std::max<qsizetype>(0, at - 8), 24).toHex(' ')));
}

} // namespace

// The slots run in the order declared, between initTestCase and cleanupTestCase. Expected values
// can rely on the profile and the folder being ready, also in the _data slots.
class TestImageWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: it needs a process that has not loaded the image library.
    void writesJpegsWithoutTheImageLibrary();
    void directJpegsMatchTheImageLibrary_data();
    void directJpegsMatchTheImageLibrary();
    void jpegLongProfilesReadBackWhole_data();
    void jpegLongProfilesReadBackWhole();
    void jpegCancelStopsTheWrite_data();
    void jpegCancelStopsTheWrite();
    void writesEveryFormat_data();
    void writesEveryFormat();
    void jpegQualityInFile();
    void pngLevelInFile();
    void tiffOptionsInFile_data();
    void tiffOptionsInFile();
    void linearDngReadsBackWithColours();
    void appliesCropAndRotation();
    void checksWrittenFiles_data();
    void checksWrittenFiles();
    void reportsErrorsOnce_data();
    void reportsErrorsOnce();
    void readOnlyFolderLeavesTargetAlone();
    void fullDiskLeavesTargetAlone();
    void cancelLeavesTargetAlone();
    void queueAppliesBackPressure();
    void writesTwoAtOnce();
    void overwriteEntryDecides_data();
    void overwriteEntryDecides();
    void nameTakenWhileQueuedIsLeftAlone();
    void estimatesFileSize_data();
    void estimatesFileSize();
    void cleanupTestCase();

private:
    // Blocks until the first report or until `timeout` milliseconds have passed, while events keep
    // being handled.
    Reports save(TImageWriter &writer, const ImageData &image, const QString &path, const QVariantMap &imageData = {},
                 const QVariantMap &options = {}, int timeout = 20000);
    // `depth` is an OpenCV depth such as CV_8U or CV_16U.
    ImageData source(int depth, int width = 64, int height = 48) const;
    QString out(const QString &name) const { return m_dir.filePath(name); }

    // Deletes the folder with all its contents when the test object goes, which is after
    // cleanupTestCase has run.
    QTemporaryDir m_dir;
    QByteArray m_icc;
    // Folders below m_dir on which a test mounted something. They have to be unmounted before
    // m_dir can remove its tree.
    QStringList m_mounts;
};

void TestImageWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_icc = Fixtures::iccProfile();
}

void TestImageWriter::cleanupTestCase()
{
    // MNT_DETACH takes the mount out of the folder tree at once, even if something in it is still
    // in use, so the cleanup does not fail on a busy mount.
    for (const QString &mount : m_mounts)
        ::umount2(mount.toLocal8Bit().constData(), MNT_DETACH);
}

// Make, model, ISO 400 and exposure 0.01 are the values that later tests look for in the written
// files. Orientation 6 is there on purpose: writesEveryFormat expects the files to say 1, so a
// writer that passes the entry on is noticed.
ImageData TestImageWriter::source(int depth, int width, int height) const
{
    const QVariantMap metadata{{"EXIF:Make", "Vorne"},
                               {"EXIF:Model", "TestCam 1"},
                               {"EXIF:PhotographicSensitivity", 400},
                               {"EXIF:ExposureTime", 0.01},
                               {"Orientation", 6}};
    return ImageData(Fixtures::pattern(width, height, 3, depth))
        .withMetadata(metadata)
        .withIccProfile(m_icc)
        .withOriginalFormat(depth == CV_8U ? 8 : 16, 3);
}

// The spies exist before saveImage() is called, so a report made during the call itself is counted
// too. The input path is only a name; no such file is created.
Reports TestImageWriter::save(TImageWriter &writer, const ImageData &image, const QString &path,
                              const QVariantMap &imageData, const QVariantMap &options, int timeout)
{
    Reports r;
    QSignalSpy saved(&writer, &TImageWriter::imageSaved);
    QSignalSpy errors(&writer, &TImageWriter::errorSaving);
    writer.saveImage(image.toVariant(), "/input/photo.tif", path, imageData, options);
    QElapsedTimer timer;
    timer.start();
    // Each short wait runs the event loop, through which the signals arrive. On a timeout both
    // counts stay 0 and the caller's comparison fails.
    while (saved.count() + errors.count() == 0 && timer.elapsed() < timeout)
        QTest::qWait(10);
    QTest::qWait(50); // a second report would arrive now
    r.saved = int(saved.count());
    r.errors = int(errors.count());
    if (!errors.isEmpty()) {
        r.why = errors.first().at(1).toString();
        // QCOMPARE leaves the enclosing function with a plain return when it fails, which does not
        // compile in a function that returns Reports. The lambda takes that return; the failure is
        // still recorded and save() goes on.
        [&] { QCOMPARE(errors.first().at(0).toString(), path); }();
    }
    if (!saved.isEmpty()) {
        r.size = saved.first().at(1).toLongLong();
        [&] { QCOMPARE(saved.first().at(0).toString(), path); }();
    }
    return r;
}

void TestImageWriter::writesJpegsWithoutTheImageLibrary()
{
    QVERIFY2(!ImageLibrary::isLoaded(), "the image library was loaded before this test: it must run first");
    // What a run on a plain JPEG hands the writer: the reader's metadata.
    const QVariantMap metadata{{"ImageDescription", "A caption"}, {"jpeg:subsampling", "4:2:0"},
                               {"XResolution", 300.0}, {"YResolution", 300.0}, {"ResolutionUnit", "in"},
                               {"Orientation", 1}};
    const ImageData image = ImageData(Fixtures::pattern(64, 48, 3, CV_8U)).withMetadata(metadata).withIccProfile(m_icc)
                                .withResolution(QPointF(300, 300), ImageData::Inches);
    TImageWriter writer;
    const Reports r = save(writer, image, out("direct.jpg"), {}, {{"Compression", "jpeg:90"}});
    QCOMPARE(r.errors, 0);
    QCOMPARE(r.saved, 1);
    // Has to come before the file is read back, since the reading may load the library itself.
    QVERIFY2(!ImageLibrary::isLoaded(), "writing a JPEG loaded the image library");
    // Its EXIF block sends the file to the image library's reader.
    const Fixtures::ReadBack back = Fixtures::read(out("direct.jpg"));
    QVERIFY(back.ok);
    QCOMPARE(back.pixels.cols, 64);
    QCOMPARE(QString::fromStdString(back.spec.get_string_attribute("ImageDescription")), QString("A caption"));
}

// Each row is an image with its settings; the last column says whether JpegWriter is expected to
// take it or to leave it to the image library. Rows that differ in only one entry mark where that
// border runs.
void TestImageWriter::directJpegsMatchTheImageLibrary_data()
{
    QTest::addColumn<ImageData>("image");
    QTest::addColumn<QVariantMap>("metadata");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QByteArray>("icc");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("direct"); // written without the image library

    const ImageData rgb(Fixtures::pattern(40, 24, 3, CV_8U));
    const QVariantMap q90{{"Compression", "jpeg:90"}};
    const QVariantMap texts{{"ImageDescription", "Ein Bild \xc3\xbc"}, {"EXIF:Make", "Vorne"}, {"EXIF:Model", "TestCam 1"},
                            {"DateTime", "2024:05:06 07:08:09"}, {"Artist", "ab"}, {"Copyright", "(c) Vorne; all"}};
    const QVariantMap plainRead{{"ImageDescription", "A caption"}, {"jpeg:subsampling", "4:2:0"}, {"XResolution", 72.0},
                                {"YResolution", 72.0}, {"ResolutionUnit", "in"}, {"Orientation", 1},
                                {"raw:LensCorrected", true}};
    const int inches = int(ImageData::Inches);
    const int cm = int(ImageData::Centimeters);
    // A JPEG segment states its length in 16 bits, including the two length bytes, and an ICC
    // segment starts with 14 bytes of header. That leaves 65535 − 2 − 14 = 65519 bytes of profile
    // in one segment.
    QByteArray fullChunkProfile = m_icc;
    while (fullChunkProfile.size() < 65519)
        fullChunkProfile += m_icc;
    fullChunkProfile.truncate(65519);
    const cv::Mat wide = Fixtures::pattern(60, 30, 3, CV_8U);
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("defaults") << rgb << QVariantMap{} << QVariantMap{} << QByteArray() << 0.0 << inches << true;
    row("texts, profile, 300 per inch") << rgb << texts << q90 << m_icc << 300.0 << inches << true;
    row("a plain JPEG's metadata") << rgb << plainRead << q90 << m_icc << 72.0 << inches << true;
    // 17 × 9 pixels do not fill whole 8 × 8 blocks, so the encoder has to pad the right and lower
    // edges, and it must pad them as the library does.
    row("grey, odd size") << ImageData(Fixtures::pattern(17, 9, 1, CV_8U)) << QVariantMap{} << QVariantMap{{"Compression", "jpeg:50"}}
                          << QByteArray() << 0.0 << inches << true;
    row("a camera make with maker notes of its own") << rgb << QVariantMap{{"EXIF:Make", "Canon"}} << q90 << QByteArray() << 0.0 << inches << true;
    row("one pixel") << ImageData(Fixtures::pattern(1, 1, 3, CV_8U)) << texts << q90 << QByteArray() << 0.0 << inches << true;
    row("alpha dropped") << ImageData(Fixtures::pattern(23, 11, 4, CV_8U)) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << true;
    row("16-bit") << ImageData(Fixtures::pattern(33, 21, 3, CV_16U)) << texts << q90 << m_icc << 240.0 << cm << true;
    row("16-bit with alpha") << ImageData(Fixtures::pattern(9, 7, 4, CV_16U)) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << true;
    row("float") << ImageData(Fixtures::pattern(19, 13, 3, CV_32F)) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << true;
    // A row of the cut takes 41 × 3 = 123 bytes, while the rows lie 60 × 3 = 180 bytes apart; the
    // bytes in between must not get into the file.
    row("rows apart in memory") << ImageData(wide(cv::Rect(5, 3, 41, 22))) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << true;
    // With blocks of 1024 rows, 2100 rows make two full blocks and a rest of 52.
    row("taller than a block of rows") << ImageData(Fixtures::pattern(8, 2100, 3, CV_8U)) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << true;
    // The JFIF header holds the density as a 16-bit whole number. The next rows try fractions, a
    // value below 1 and one above 65535, where rounding and overflow have to match the library.
    row("72.5 per centimetre") << rgb << QVariantMap{} << q90 << QByteArray() << 72.5 << cm << true;
    row("299.99 per inch") << rgb << QVariantMap{} << q90 << QByteArray() << 299.99 << inches << true;
    row("half a pixel per inch") << rgb << QVariantMap{} << q90 << QByteArray() << 0.5 << inches << true;
    row("density beyond 16 bits") << rgb << QVariantMap{} << q90 << QByteArray() << 70000.0 << inches << true;
    // Quality 0 and the 150 two rows below lie outside the usual 1 to 100; both writers must treat
    // them alike.
    row("quality 0") << rgb << QVariantMap{} << QVariantMap{{"Compression", "jpeg:0"}} << QByteArray() << 0.0 << inches << true;
    row("quality 100") << rgb << QVariantMap{} << QVariantMap{{"Compression", "jpeg:100"}} << QByteArray() << 0.0 << inches << true;
    row("quality 150") << rgb << QVariantMap{} << QVariantMap{{"Compression", "jpeg:150"}} << QByteArray() << 0.0 << inches << true;
    row("bit depth option") << rgb << QVariantMap{} << QVariantMap{{"Compression", "jpeg:80"}, {"oiio:BitsPerSample", 16}}
                            << QByteArray() << 0.0 << inches << true;

    // Exactly the 65519 bytes worked out above, so the profile still fits into one segment with no
    // byte to spare.
    row("profile filling one chunk") << rgb << QVariantMap{} << q90 << fullChunkProfile << 0.0 << inches << true;
    row("long description") << rgb << QVariantMap{{"ImageDescription", QString(2500, 'd')}, {"Artist", QString(40, 'a')}}
                            << q90 << QByteArray() << 0.0 << inches << true;
    // A camera's entries as the reader names and types them: texts, numbers
    // and rationals (signed too) in the EXIF directory, the lens in the
    // first one, versions the encoder writes its own, a GPS directory.
    QVariantMap camera = texts;
    // double(0.004f) is not the same number as 0.004: it keeps the rounding of the float, which
    // can change the fraction the encoder derives from it. The literals must stay in this form to
    // match what the reader delivers.
    camera.insert({{"EXIF:ExposureTime", double(0.004f)}, {"EXIF:FNumber", double(2.8f)},
                   {"EXIF:PhotographicSensitivity", 200}, {"EXIF:ExposureProgram", 2}, {"EXIF:ISOSpeed", 400},
                   {"EXIF:ExposureBiasValue", double(-1.0f / 3)}, {"EXIF:BrightnessValue", -1.5}, {"EXIF:SubjectDistance", 0.0},
                   {"EXIF:ShutterSpeedValue", 8.0}, {"EXIF:Flash", 16}, {"EXIF:FocalLength", 35.0},
                   {"EXIF:DateTimeOriginal", "2026:12:18 10:00:00"}, {"EXIF:OffsetTime", "+01:00"},
                   {"EXIF:SubsecTime", "42"}, {"EXIF:ColorSpace", 1}, {"EXIF:FocalLengthIn35mmFilm", 52},
                   {"EXIF:ExifVersion", "0231"}, {"EXIF:FlashPixVersion", "0100"},
                   {"EXIF:YCbCrPositioning", 2}, {"EXIF:LensModel", "24-70mm F2.8"}, {"EXIF:LensMake", "Vorne"},
                   {"EXIF:LensSpecification", QVariantList{24.0, 70.0, 2.8, 2.8}}, {"EXIF:BodySerialNumber", "0012345"},
                   {"EXIF:ImageUniqueID", "abc"}});
    // The degrees, minutes and seconds are doubles on purpose: the same list in whole numbers is a
    // case that JpegWriter declines, as a later row shows.
    QVariantMap gps{{"EXIF:Make", "Vorne"},
                    {"GPS:VersionID", QVariantList{2, 3, 0, 0}},
                    {"GPS:LatitudeRef", "N"},
                    {"GPS:Latitude", QVariantList{48.0, 8.0, 30.12}},
                    {"GPS:LongitudeRef", "E"},
                    {"GPS:Longitude", QVariantList{11.0, 34.0, 5.0}},
                    {"GPS:AltitudeRef", 1},
                    {"GPS:Altitude", double(519.4f)},
                    {"GPS:TimeStamp", QVariantList{9.0, 59.0, 0.0}},
                    {"GPS:MapDatum", "WGS-84"},
                    {"GPS:DateStamp", "2026:12:18"},
                    {"GPS:Differential", 0},
                    {"GPS:ImgDirection", 90.5}};
    // Every other name of the writer's tables.
    const QVariantMap rest{{"EXIF:SensitivityType", 2}, {"EXIF:RecommendedExposureIndex", qint64(200)},
                           {"EXIF:DateTimeDigitized", "2026:12:18 10:00:01"}, {"EXIF:OffsetTimeOriginal", "+01:00"},
                           {"EXIF:OffsetTimeDigitized", "+02:00"}, {"EXIF:CompressedBitsPerPixel", 4.0},
                           {"EXIF:ApertureValue", double(2.97f)}, {"EXIF:MaxApertureValue", double(2.97f)},
                           {"EXIF:MeteringMode", 5}, {"EXIF:LightSource", 0}, {"EXIF:SubsecTimeOriginal", "11"},
                           {"EXIF:SubsecTimeDigitized", "22"}, {"EXIF:FocalPlaneXResolution", 1000.0},
                           {"EXIF:FocalPlaneYResolution", double(1234.5f)}, {"EXIF:FocalPlaneResolutionUnit", 2},
                           {"EXIF:ExposureIndex", 100.0}, {"EXIF:SensingMethod", 2}, {"EXIF:CustomRendered", 0},
                           {"EXIF:ExposureMode", 1}, {"EXIF:WhiteBalance", 0}, {"EXIF:DigitalZoomRatio", 1.0},
                           {"EXIF:SceneCaptureType", 0}, {"EXIF:Contrast", 0}, {"EXIF:Saturation", 1}, {"EXIF:Sharpness", 2},
                           {"EXIF:SubjectDistanceRange", 0}, {"EXIF:CameraOwnerName", "me"},
                           {"EXIF:LensSerialNumber", "77"}, {"GPS:Satellites", "5"}, {"GPS:DOP", 1.5},
                           {"GPS:SpeedRef", "K"}, {"GPS:Speed", 5.5}, {"GPS:TrackRef", "T"}, {"GPS:Track", 10.0},
                           {"GPS:ImgDirectionRef", "T"}, {"GPS:DestLatitudeRef", "N"}, {"GPS:HPositioningError", 3.0}};
    row("a camera's entries") << rgb << camera << q90 << m_icc << 300.0 << inches << true;
    row("a camera's other entries") << rgb << rest << q90 << QByteArray() << 0.0 << inches << true;
    row("a GPS fix") << rgb << gps << q90 << QByteArray() << 0.0 << inches << true;
    row("exposure, no bias") << rgb << QVariantMap{{"EXIF:ExposureTime", 0.01}, {"EXIF:ExposureBiasValue", 0.0}} << q90 << QByteArray() << 0.0 << inches << true;
    // A position without version or reference entries is still written directly, whereas the
    // version alone is not.
    row("a GPS position alone") << rgb << QVariantMap{{"GPS:Latitude", QVariantList{48.0, 8.0, 0.0}}} << q90 << QByteArray() << 0.0 << inches << true;
    // Left to the image library.
    row("EXIF tag") << rgb << QVariantMap{{"EXIF:ISOSpeedRatings", 400}} << q90 << QByteArray() << 0.0 << inches << false;
    // Exposures of 0.004 and 0.01 seconds are written directly in the rows above; 0.5 is not.
    row("exposure of half a second") << rgb << QVariantMap{{"EXIF:ExposureTime", 0.5}} << q90 << QByteArray() << 0.0
                                     << inches << false;
    row("negative aperture") << rgb << QVariantMap{{"EXIF:FNumber", -2.0}} << q90 << QByteArray() << 0.0 << inches << false;
    // The type of an entry counts as well as its value: the whole number 200 is written directly,
    // 200.0 is declined.
    row("ISO as a rational") << rgb << QVariantMap{{"EXIF:PhotographicSensitivity", 200.0}} << q90 << QByteArray() << 0.0
                             << inches << false;
    row("GPS position in whole numbers") << rgb << QVariantMap{{"GPS:Latitude", QVariantList{48, 8, 30}}} << q90
                                         << QByteArray() << 0.0 << inches << false;
    row("a GPS version alone") << rgb << QVariantMap{{"GPS:VersionID", QVariantList{2, 2, 0, 0}}} << q90 << QByteArray()
                               << 0.0 << inches << false;
    row("IPTC") << rgb << QVariantMap{{"IPTC:Keywords", "one; two"}} << q90 << QByteArray() << 0.0 << inches << false;
    row("description as a number") << rgb << QVariantMap{{"ImageDescription", 5}} << q90 << QByteArray() << 0.0 << inches << false;
    // 66000 characters exceed the 65533 bytes that a single JPEG segment can carry, so the EXIF
    // block cannot hold the text.
    row("description too long for one block") << rgb << QVariantMap{{"ImageDescription", QString(66000, 'd')}} << q90
                                              << QByteArray() << 0.0 << inches << false;
    row("progressive") << rgb << QVariantMap{} << QVariantMap{{"jpeg:progressive", 1}} << QByteArray() << 0.0 << inches << false;
    row("quality not a number") << rgb << QVariantMap{} << QVariantMap{{"Compression", "jpeg:high"}} << QByteArray() << 0.0 << inches << false;
    row("two channels") << ImageData(Fixtures::pattern(12, 8, 2, CV_8U)) << QVariantMap{} << q90 << QByteArray() << 0.0 << inches << false;
}

// Encodes each image twice, through ImageCodec and through the image library, and asks for
// identical bytes. A third pass writes to a file, which brings in the check of the written file.
void TestImageWriter::directJpegsMatchTheImageLibrary()
{
    QFETCH(ImageData, image);
    QFETCH(QVariantMap, metadata);
    QFETCH(QVariantMap, options);
    QFETCH(QByteArray, icc);
    QFETCH(double, resolution);
    QFETCH(int, unit);
    QFETCH(bool, direct);

    ImageCodec::WriteSettings settings;
    settings.format = "jpg";
    settings.options = options;
    settings.metadata = metadata;
    settings.iccProfile = icc;
    settings.resolution = resolution;
    settings.resolutionUnit = ImageData::ResolutionUnit(unit);
    // Without this check a row meant for the direct writer could slip to the image library
    // unnoticed: the library would then be compared with itself and the row would pass.
    QCOMPARE(JpegWriter::canWrite(image, settings), direct);

    QByteArray ours;
    QString error = ImageCodec::encode(image, settings, &ours);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray expected;
    error = libraryEncode(image, settings, &expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(ours == expected, qPrintable(firstDifference(ours, expected)));

    // The same bytes through the file, checked as the writer checks them.
    const QString path = out("direct-match.jpg");
    error = ImageCodec::writeFile(image, path, settings);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(Fixtures::fileBytes(path), expected);
}

// The segments of a JPEG before its first scan: marker code and contents;
// `scan` is set to where the scan's marker starts.
QList<QPair<int, QByteArray>> jpegSegments(const QByteArray &file, qsizetype *scan)
{
    QList<QPair<int, QByteArray>> segments;
    // Skips the two-byte marker that opens the file.
    qsizetype at = 2;
    // Ends at the start-of-scan marker (0xDA), at anything that is not a marker, or when fewer
    // than four bytes are left; behind a scan header, the data is no longer divided into such
    // segments.
    while (at + 4 <= file.size() && uchar(file[at]) == 0xFF && uchar(file[at + 1]) != 0xDA) {
        // The stored length counts its own two bytes but not the marker. A length of 67 therefore
        // means 65 bytes of contents, and the next marker is 2 + 67 = 69 bytes on.
        const int length = uchar(file[at + 2]) << 8 | uchar(file[at + 3]);
        segments.append({uchar(file[at + 1]), file.mid(at + 4, length - 2)});
        at += 2 + length;
    }
    *scan = at;
    return segments;
}

// One segment holds up to 65519 bytes of profile: 70000 = 65519 + 4481 takes two, 131038 fills two
// exactly, and one byte more needs a third that carries just that byte.
void TestImageWriter::jpegLongProfilesReadBackWhole_data()
{
    QTest::addColumn<int>("size");   // of the profile
    QTest::addColumn<int>("chunks"); // APP2 segments it takes
    QTest::newRow("70 KB") << 70000 << 2;
    QTest::newRow("two full chunks") << 2 * 65519 << 2;
    QTest::newRow("a byte into a third chunk") << 2 * 65519 + 1 << 3;
}

// First checks the division into segments byte by byte, then reads the profile back in three
// separate ways, and last compares the file with the library's output outside the final chunk.
void TestImageWriter::jpegLongProfilesReadBackWhole()
{
    QFETCH(int, size);
    QFETCH(int, chunks);
    // A sound profile (its header and tags first) padded with bytes that
    // differ from place to place, so a chunk taken from elsewhere shows.
    QByteArray icc = m_icc;
    // i × 131 alone would repeat every 256 bytes; adding i >> 9 changes the sequence every 512, so
    // bytes copied from a wrong offset do not happen to match.
    for (int i = int(icc.size()); i < size; ++i)
        icc.append(char((i * 131 + (i >> 9)) & 0xFF));
    ImageCodec::WriteSettings settings;
    settings.format = "jpg";
    settings.options = {{"Compression", "jpeg:90"}};
    settings.iccProfile = icc;
    const ImageData image(Fixtures::pattern(40, 24, 3, CV_8U));
    QVERIFY(JpegWriter::canWrite(image, settings));
    const QString path = out("long-profile.jpg");
    QString error = ImageCodec::writeFile(image, path, settings);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QByteArray file = Fixtures::fileBytes(path);

    // Chunks numbered from 1, each stating the count, all full but the last.
    QList<QByteArray> app2;
    QByteArray plain = file.left(2); // without the EXIF and IPTC blocks
    qsizetype scan = 0;
    // Collects the profile segments (0xE2) and at the same time rebuilds the file without segments
    // 0xE1 and 0xED. Each kept segment gets its marker and its length, contents plus 2 with the
    // high byte first, put back in front.
    for (const auto &[marker, contents] : jpegSegments(file, &scan)) {
        if (marker == 0xE2)
            app2.append(contents);
        if (marker != 0xE1 && marker != 0xED) {
            plain.append(char(0xFF)).append(char(marker));
            plain.append(char((contents.size() + 2) >> 8)).append(char((contents.size() + 2) & 0xFF));
            plain.append(contents);
        }
    }
    // From the scan on, everything is copied unchanged, so the shortened file is still a complete
    // JPEG.
    plain += file.mid(scan);
    QCOMPARE(app2.size(), chunks);
    for (int i = 0; i < chunks; ++i) {
        // The explicit length of 12 keeps the closing zero byte, which is part of the identifier.
        // Byte 12 then holds the chunk's number and byte 13 the count, which makes 14 bytes before
        // the profile data.
        QVERIFY(app2[i].startsWith(QByteArray("ICC_PROFILE\0", 12)));
        QCOMPARE(int(uchar(app2[i][12])), i + 1);
        QCOMPARE(int(uchar(app2[i][13])), chunks);
        // For 70000 bytes the first chunk must hold 65519 and the second 70000 − 65519 = 4481.
        QCOMPARE(app2[i].size() - 14, i + 1 < chunks ? 65519 : size - 65519 * (chunks - 1));
    }

    // The profile reads back whole: through the program's reader, through
    // our own marker reader (on the file without the EXIF and IPTC blocks,
    // which it declines) and through the image library's reader.
    const ImageCodec::ReadResult read = ImageCodec::readFile(path);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY(read.image.iccProfile() == icc);
    const JpegMetadata::Result markers = JpegMetadata::parse(plain);
    QVERIFY(markers.known);
    QVERIFY(markers.iccProfile == icc);
    const Fixtures::ReadBack back = Fixtures::read(path);
    QVERIFY(back.ok);
    const OIIO::ParamValue *libraryIcc = back.spec.find_attribute("ICCProfile");
    QVERIFY(libraryIcc);
    // The library keeps the profile as an array of bytes, so the size of the attribute's type is
    // the length of the profile.
    QVERIFY(QByteArray(static_cast<const char *>(libraryIcc->data()), int(libraryIcc->type().size())) == icc);

    // Against the image library's encoder, only the last chunk's profile
    // bytes may differ (it takes them from the wrong place).
    QByteArray expected;
    error = libraryEncode(image, settings, &expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Equal sizes are needed before the loop below may index both arrays with the same position.
    QCOMPARE(file.size(), expected.size());
    // The segment is found by its whole contents, which include its chunk number; skipping the 14
    // header bytes gives the first byte of profile data.
    const qsizetype lastChunk = file.indexOf(app2.last()) + 14;
    for (qsizetype i = 0; i < file.size(); ++i)
        if (file[i] != expected[i])
            QVERIFY2(i >= lastChunk && i < lastChunk + app2.last().size() - 14,
                     qPrintable(firstDifference(file, expected)));
}

// For the direct writer there are five reports: one at 0, one after each of the blocks ending at
// rows 1024, 2048 and 2100, and one at the end.
void TestImageWriter::jpegCancelStopsTheWrite_data()
{
    QTest::addColumn<int>("cancelAt"); // the progress report that asks to stop, from 1
    QTest::addColumn<bool>("direct");
    // 2100 rows: reports at 0, after each block of 1024 rows, and at the end.
    QTest::newRow("at the start") << 1 << true;
    // The third report follows the second block, when 2048 of the 2100 rows are done.
    QTest::newRow("between blocks of rows") << 3 << true;
    QTest::newRow("at the end") << 5 << true;
    QTest::newRow("at the start, image library") << 1 << false;
    QTest::newRow("between blocks of rows, image library") << 3 << false;
}

// The progress callback asks to stop by returning true. The write must then end without calling it
// again, on the direct path as well as through the image library.
void TestImageWriter::jpegCancelStopsTheWrite()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, direct);
    ImageCodec::WriteSettings settings;
    settings.format = "jpg";
    settings.options = {{"Compression", "jpeg:90"}};
    // This entry is one JpegWriter declines (see the "EXIF tag" row of the comparison above),
    // which sends the write through the image library.
    if (!direct)
        settings.metadata = {{"EXIF:ISOSpeedRatings", 400}};
    const ImageData image(Fixtures::pattern(16, 2100, 3, CV_8U));
    QCOMPARE(JpegWriter::canWrite(image, settings), direct);
    QList<double> reports;
    bool cancelled = false;
    const QString error = ImageCodec::writeFile(
        image, out("cancelled.jpg"), settings,
        [&](double done) {
            reports.append(done);
            return reports.size() == cancelAt;
        },
        &cancelled);
    // A cancelled write returns an error text just like a failed one; this flag is what lets a
    // caller tell the two apart.
    QVERIFY(cancelled);
    QCOMPARE(error, QString("Saving was cancelled."));
    QCOMPARE(reports.size(), cancelAt); // none after the cancel
    QCOMPARE(reports.first(), 0.0);
}

// The flags name what each format is expected to keep. A row whose allowed difference is 0 is
// compared exactly at the written depth, the others by their mean difference.
void TestImageWriter::writesEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<int>("sourceDepth");
    QTest::addColumn<int>("bits");      // read back
    QTest::addColumn<double>("lossy");  // mean difference allowed (of 255); 0: exact
    QTest::addColumn<bool>("profile");  // the format carries an ICC profile
    QTest::addColumn<bool>("camera");     // make and model
    QTest::addColumn<bool>("exif");       // the EXIF directory (ISO, pixel dimensions)
    QTest::addColumn<bool>("resolution");

    const QVariantMap tiff16{{"compression", "zip"}, {"oiio:BitsPerSample", 16}, {"tiff:RowsPerStrip", 1}, {"tiff:zipquality", 4}};
    const QVariantMap tiff8{{"compression", "lzw"}, {"oiio:BitsPerSample", 8}, {"tiff:RowsPerStrip", 1}, {"tiff:zipquality", 4}};
    // A bit depth of 0 means that the depth of the source is kept, here 16 bits.
    const QVariantMap tiffKeep{{"compression", "none"}, {"oiio:BitsPerSample", 0}, {"tiff:RowsPerStrip", 1}, {"tiff:zipquality", 4}};

    QTest::newRow("JPEG") << "out.jpg" << QVariantMap{{"Compression", "jpeg:95"}} << CV_16U << 8 << 3.0 << true << true << true << true;
    QTest::newRow("PNG 16-bit kept") << "out16.png" << QVariantMap{{"png:compressionLevel", 2}, {"compression", "huffman"}, {"oiio:BitsPerSample", 0}}
                                     << CV_16U << 16 << 0.0 << true << true << false << true;
    QTest::newRow("PNG 8-bit asked") << "out8.png" << QVariantMap{{"png:compressionLevel", 2}, {"compression", "huffman"}, {"oiio:BitsPerSample", 8}}
                                     << CV_16U << 8 << 0.0 << true << true << false << true;
    QTest::newRow("TIFF 16-bit zip") << "out16.tif" << tiff16 << CV_16U << 16 << 0.0 << true << true << true << true;
    // The only row that raises the depth: each 8-bit value must come back multiplied by 257.
    QTest::newRow("TIFF 16 from 8-bit") << "up.tiff" << tiff16 << CV_8U << 16 << 0.0 << true << true << true << true;
    QTest::newRow("TIFF 8-bit lzw") << "out8.tif" << tiff8 << CV_16U << 8 << 0.0 << true << true << true << true;
    QTest::newRow("TIFF kept depth") << "keep.tif" << tiffKeep << CV_16U << 16 << 0.0 << true << true << true << true;
    QTest::newRow("HEIC") << "out.heic" << QVariantMap{{"Compression", "heic:90"}} << CV_16U << 8 << 4.0 << true << true << true << false;
    QTest::newRow("WEBP") << "out.webp" << QVariantMap{} << CV_8U << 8 << 4.0 << true << true << true << false;
    // BMP is expected to carry pixels only, so all four flags are off.
    QTest::newRow("BMP") << "out.bmp" << QVariantMap{} << CV_8U << 8 << 0.0 << false << false << false << false;
}

// Saves one image, reads it back with the image library, and fills the gaps in that reading from
// other readers, so that the same checks can follow for all formats.
void TestImageWriter::writesEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(QVariantMap, options);
    QFETCH(int, sourceDepth);
    QFETCH(int, bits);
    QFETCH(double, lossy);
    QFETCH(bool, profile);
    QFETCH(bool, camera);
    QFETCH(bool, exif);
    QFETCH(bool, resolution);

    TImageWriter writer;
    const ImageData image = source(sourceDepth);
    const QVariantMap imageData{{"resolution", 240.0}, {"resolutionUnit", int(ImageData::Centimeters)}};
    const Reports r = save(writer, image, out(file), imageData, options);
    QCOMPARE(r.errors, 0);
    QCOMPARE(r.saved, 1);
    QCOMPARE(r.size, QFileInfo(out(file)).size());

    Fixtures::ReadBack back = Fixtures::read(out(file));
    QVERIFY(back.ok);
    if (file.endsWith(".heic")) {
        // the image library leaves a HEIC's profile out: our reader fetches it
        const QByteArray icc = ImageCodec::readFile(out(file)).image.iccProfile();
        // The profile goes into the same spec the library filled, so the check further down needs
        // no special case for this format.
        if (!icc.isEmpty())
            back.spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())), icc.constData());
    }
    if (file.endsWith(".webp")) {
        // the image library reads neither chunk of a WebP: take them directly
        const QByteArray icc = webpChunk(out(file), "ICCP");
        if (!icc.isEmpty())
            back.spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())), icc.constData());
        const QByteArray exif = webpChunk(out(file), "EXIF");
        // Decodes the raw EXIF block into the same spec, which then answers as if the library had
        // read it.
        OIIO::decode_exif(OIIO::string_view(exif.constData(), size_t(exif.size())), back.spec);
    }
    QCOMPARE(back.spec.width, 64);
    QCOMPARE(back.spec.height, 48);
    QCOMPARE(int(back.spec.format.size() * 8), bits);
    const double diff = meanDifference8(image.pixels(), back.pixels);
    if (lossy == 0) {
        // exact at the written depth
        cv::Mat expected;
        // Dividing by 257 takes 65535 to 255, and multiplying by 257 takes 255 back to 65535. At
        // equal depths the factor is 1 and the pixels are only copied.
        image.pixels().convertTo(expected, bits == 8 ? CV_8U : CV_16U,
                                 bits == 8 && sourceDepth == CV_16U ? 1.0 / 257.0 : bits == 16 && sourceDepth == CV_8U ? 257.0 : 1.0);
        QCOMPARE(cv::norm(expected, back.pixels, cv::NORM_INF), 0.0);
    } else {
        QVERIFY2(diff <= lossy, qPrintable(QString::number(diff)));
    }

    // The source metadata says 6. The pixels are written as they are, so a 6 in the file would
    // make viewers turn the picture.
    QCOMPARE(back.spec.get_int_attribute("Orientation", 1), 1);
    if (profile) {
        const OIIO::ParamValue *icc = back.spec.find_attribute("ICCProfile");
        QVERIFY(icc);
        QCOMPARE(QByteArray(static_cast<const char *>(icc->data()), int(icc->type().size())), m_icc);
    }
    if (camera) {
        QCOMPARE(QString::fromStdString(back.spec.get_string_attribute("Make")), QString("Vorne"));
        QCOMPARE(QString::fromStdString(back.spec.get_string_attribute("Model")), QString("TestCam 1"));
    }
    if (exif) {
        QCOMPARE(back.spec.get_int_attribute("Exif:PixelXDimension"), 64);
        if (file.contains(".tif")) { // the image library reads few EXIF tags of a TIFF
            // Taken with libtiff directly. The tolerance on the exposure allows for its way
            // through a fraction and a float.
            const auto [iso, exposure] = tiffExif(out(file));
            QCOMPARE(iso, 400);
            QVERIFY2(std::abs(exposure - 0.01) < 1e-6, qPrintable(QString::number(exposure)));
            // and our reader finds them again
            const QVariantMap meta = ImageCodec::readFile(out(file)).image.metadata();
            QCOMPARE(meta.value("EXIF:PhotographicSensitivity").toInt(), 400);
            QVERIFY(std::abs(meta.value("EXIF:ExposureTime").toDouble() - 0.01) < 1e-6);
        } else {
            QCOMPARE(back.spec.get_int_attribute("Exif:PhotographicSensitivity"), 400);
            QVERIFY2(std::abs(back.spec.get_float_attribute("ExposureTime") - 0.01f) < 1e-5f,
                     qPrintable(QString::number(back.spec.get_float_attribute("ExposureTime"))));
        }
    }
    if (resolution) {
        // 240 per centimetre; PNG stores it per metre, read back per inch.
        const QString unit = QString::fromStdString(back.spec.get_string_attribute("ResolutionUnit"));
        // 240 per centimetre equal 609.6 per inch, and 609.6 / 2.54 = 240 again. The tolerance
        // covers the rounding to whole pixels per metre and to float.
        const double perCm = back.spec.get_float_attribute("XResolution") / (unit == "cm" ? 1.0 : 2.54);
        QVERIFY2(std::abs(perCm - 240.0) < 0.05, qPrintable(QString("%1 per %2").arg(back.spec.get_float_attribute("XResolution")).arg(unit)));
    }
    // A temporary file left by the writer would show up in the folder under a name with ".out" in
    // it.
    QVERIFY(!folderEntries(m_dir.path()).join(" ").contains(".out"));
}

// The quality is not stored in a JPEG as a number, but it determines the quantisation table; equal
// sums show that the option reached the encoder.
void TestImageWriter::jpegQualityInFile()
{
    TImageWriter writer;
    for (int quality : {30, 95}) {
        const QString path = out(QString("q%1.jpg").arg(quality));
        QCOMPARE(save(writer, source(CV_8U), path, {}, {{"Compression", QString("jpeg:%1").arg(quality)}}).saved, 1);
        QCOMPARE(jpegLumaTableSum(Fixtures::fileBytes(path)), ijgLumaTableSum(quality));
    }
    QVERIFY(QFileInfo(out("q30.jpg")).size() < QFileInfo(out("q95.jpg")).size());
}

void TestImageWriter::pngLevelInFile()
{
    TImageWriter writer;
    // zlib marks levels 0 and 1 as 0, levels 2 to 5 as 1, level 6 as 2 and higher ones as 3, so
    // the three levels chosen give three different marks.
    const QList<QPair<int, int>> levels{{0, 0}, {2, 1}, {9, 3}}; // level, zlib FLEVEL
    for (const auto &[level, flevel] : levels) {
        const QString path = out(QString("level%1.png").arg(level));
        QCOMPARE(save(writer, source(CV_8U), path, {}, {{"png:compressionLevel", level}}).saved, 1);
        QCOMPARE(pngZlibLevel(Fixtures::fileBytes(path)), flevel);
    }
    QVERIFY(QFileInfo(out("level0.png")).size() > QFileInfo(out("level9.png")).size());
}

void TestImageWriter::tiffOptionsInFile_data()
{
    QTest::addColumn<QString>("compression");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("tag");

    QTest::newRow("zip 16") << "zip" << 16 << 1 << int(COMPRESSION_ADOBE_DEFLATE);
    QTest::newRow("lzw 8") << "lzw" << 8 << 1 << int(COMPRESSION_LZW);
    // A strip height other than 1 shows that the option is followed and is not a fixed value.
    QTest::newRow("none 16, 8 rows") << "none" << 16 << 8 << int(COMPRESSION_NONE);
}

void TestImageWriter::tiffOptionsInFile()
{
    QFETCH(QString, compression);
    QFETCH(int, bits);
    QFETCH(int, rows);
    QFETCH(int, tag);

    TImageWriter writer;
    const QString path = out(QString("opt-%1-%2.tif").arg(compression).arg(bits));
    const QVariantMap options{{"compression", compression}, {"oiio:BitsPerSample", bits}, {"tiff:RowsPerStrip", rows}, {"tiff:zipquality", 4}};
    QCOMPARE(save(writer, source(CV_16U), path, {}, options).saved, 1);
    const TiffTags t = tiffTags(path);
    QCOMPARE(t.compression, tag);
    QCOMPARE(t.bits, bits);
    QCOMPARE(t.rowsPerStrip, rows);
}

// Writes uncompressed and compressed DNGs and reads them with the program's own reader: once as a
// normal picture, where colours and EXIF count, and once in linear form, where single samples
// count.
void TestImageWriter::linearDngReadsBackWithColours()
{
    TImageWriter writer;
    for (const QString &compressed : {QString("0"), QString("1")}) {
        const QString path = out("linear-" + compressed + ".dng");
        const ImageData image = source(CV_16U, 120, 80);
        QCOMPARE(save(writer, image, path, {{"resolution", 300.0}, {"resolutionUnit", 2}}, {{"compressed", compressed}}).saved, 1);

        // LibRaw (through the reader) gives back the size and the colours.
        TImageReader reader;
        QSignalSpy loaded(&reader, &TImageReader::imagedataChanged);
        reader.setFilepath(path);
        QVERIFY2(loaded.wait(15000), qPrintable(reader.error()));
        const QVariantMap map = reader.imagedata();
        const ImageData back = ImageData::fromVariant(map.value("image"));
        QCOMPARE(back.size(), QSize(120, 80));
        const double diff = meanDifference8(image.pixels(), back.pixels());
        // A mean difference is allowed here because the values pass through a tone curve and are
        // rounded on the way; the exact comparison follows with linear data.
        QVERIFY2(diff < 1.0, qPrintable(QString::number(diff)));
        // EXIF travels in the DNG.
        const QVariantMap meta = map.value("metadata").toMap();
        QCOMPARE(meta.value("EXIF:Make").toString(), QString("Vorne"));
        QCOMPARE(meta.value("EXIF:Model").toString(), QString("TestCam 1"));
        QCOMPARE(meta.value("EXIF:PhotographicSensitivity").toInt(), 400);
        QVERIFY(std::abs(meta.value("EXIF:ExposureTime").toDouble() - 0.01) < 1e-6);
    }
    // Only the sizes can show that the option had an effect, since both files read back alike.
    QVERIFY(QFileInfo(out("linear-1.dng")).size() < QFileInfo(out("linear-0.dng")).size());

    // Lossless: a noisy 16-bit image over several tiles, with partial edge
    // tiles and sharp jumps, comes back sample for sample in linear form.
    cv::Mat noisy(300, 520, CV_16UC3);
    cv::randu(noisy, 0, 65535);
    // The flat corner holds both ends of the 16-bit range next to noise, so a prediction from
    // neighbouring samples meets the largest possible jumps.
    noisy(cv::Rect(0, 0, 260, 150)).setTo(cv::Scalar(0, 65535, 1000));
    const QString path = out("lossless.dng");
    QCOMPARE(save(writer, ImageData(noisy).withRawLinear(true), path, {}, {{"compressed", "1"}}).saved, 1);
    TImageReader reader;
    // The image was saved as linear and is asked for as linear, so no tone curve lies between the
    // two sets of samples.
    reader.setLinearRaw(true);
    QSignalSpy loaded(&reader, &TImageReader::imagedataChanged);
    reader.setFilepath(path);
    QVERIFY2(loaded.wait(15000), qPrintable(reader.error()));
    const ImageData back = ImageData::fromVariant(reader.imagedata().value("image"));
    QCOMPARE(back.size(), QSize(520, 300));
    // NORM_INF is the largest single difference, so no sample may be off by more than one step of
    // 65535.
    QVERIFY2(cv::norm(noisy, back.pixels(), cv::NORM_INF) <= 1.0, qPrintable(QString::number(cv::norm(noisy, back.pixels(), cv::NORM_INF))));
}

// Crop rectangles are in pixels of the whole image and rotations in radians. Exact cases come
// first, so that a shift by one pixel is found without any tolerance for interpolation.
void TestImageWriter::appliesCropAndRotation()
{
    TImageWriter writer;
    const ImageData whole = source(CV_16U);
    const cv::Mat &px = whole.pixels();

    // Plain crop: exactly the pixels of the rectangle.
    QVariantMap data{{"cropRect", QRectF(8, 4, 32, 24)}, {"rotation", 0.0}};
    QCOMPARE(save(writer, whole, out("crop.png"), data, {{"oiio:BitsPerSample", 16}}).saved, 1);
    Fixtures::ReadBack back = Fixtures::read(out("crop.png"));
    QCOMPARE(cv::norm(px(cv::Rect(8, 4, 32, 24)), back.pixels, cv::NORM_INF), 0.0);

    // Half a turn about the centre of the whole image: every pixel lands on
    // a pixel centre, so the result is the source turned, exactly.
    data = {{"cropRect", QRectF(0, 0, 64, 48)}, {"rotation", M_PI}};
    QCOMPARE(save(writer, whole, out("turned.png"), data, {{"oiio:BitsPerSample", 16}}).saved, 1);
    back = Fixtures::read(out("turned.png"));
    cv::Mat turned;
    cv::rotate(px, turned, cv::ROTATE_180);
    // One step of 65535 is allowed for interpolation, because M_PI is not exactly half a turn and
    // the sample positions are off by a tiny fraction.
    QVERIFY(cv::norm(turned, back.pixels, cv::NORM_INF) <= 1.0);

    // Full processing hands over only the bounding box of the turned crop:
    // the result must equal the one cut from the whole image.
    const QRectF crop(20, 14, 24, 16);
    const double quarter = M_PI / 2;
    // Turned by a quarter, the 24 × 16 crop needs a region that is taller than wide, so the box is
    // not the crop rectangle. The clone owns its pixels, so nothing outside the box can be reached
    // by accident.
    const QRectF box = TImageUtils::getBoundingRect(crop, quarter);
    const cv::Mat boxPixels = px(cv::Rect(int(box.x()), int(box.y()), int(box.width()), int(box.height()))).clone();
    data = {{"cropRect", crop}, {"rotation", quarter}};
    QCOMPARE(save(writer, whole, out("fromWhole.png"), data, {{"oiio:BitsPerSample", 16}}).saved, 1);
    // Both saves get the same crop and rotation, in coordinates of the whole image. For the box
    // the writer has to work out where it lies, and a wrong offset shows in the comparison below.
    QCOMPARE(save(writer, whole.withPixels(boxPixels), out("fromBox.png"), data, {{"oiio:BitsPerSample", 16}}).saved, 1);
    const Fixtures::ReadBack a = Fixtures::read(out("fromWhole.png"));
    const Fixtures::ReadBack b = Fixtures::read(out("fromBox.png"));
    QCOMPARE(a.spec.width, 24);
    QCOMPARE(a.spec.height, 16);
    QCOMPARE(cv::norm(a.pixels, b.pixels, cv::NORM_INF), 0.0);

    // The dimensions in EXIF are those of the cropped result.
    QCOMPARE(save(writer, whole, out("crop.jpg"), data, {}).saved, 1);
    QCOMPARE(Fixtures::read(out("crop.jpg")).spec.get_int_attribute("Exif:PixelXDimension"), 24);
}

// Five formats with seven states each make 35 rows. Six of the states are damages, and each of
// them must be noticed in every format.
void TestImageWriter::checksWrittenFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("complete");

    for (const QString format : {"jpg", "png", "webp", "bmp", "tif"}) {
        const auto row = [&](const char *damage, bool complete) {
            QTest::addRow("%s %s", qPrintable(format), damage) << format << QString(damage) << complete;
        };
        row("none", true);
        row("cut in half", false);
        row("last byte missing", false);
        row("only the header", false);
        row("empty", false);
        row("start not written", false);
        row("longer than written", false);
    }
}

void TestImageWriter::checksWrittenFiles()
{
    QFETCH(QString, format);
    QFETCH(QString, damage);
    QFETCH(bool, complete);

    const QString path = out("checked." + format);
    ImageCodec::WriteSettings settings;
    settings.format = format;
    settings.metadata = {{"EXIF:Make", "Vorne"}};
    settings.iccProfile = m_icc;
    const QString written = ImageCodec::writeFile(source(CV_8U, 120, 90), path, settings);
    QVERIFY2(written.isEmpty(), qPrintable(written));
    QByteArray bytes = Fixtures::fileBytes(path);
    // The file must be larger than the 16 bytes that "only the header" leaves, or that damage
    // would change nothing.
    QVERIFY(bytes.size() > 64);
    qint64 expectedSize = bytes.size();

    // `expectedSize` keeps the size of the sound file while the bytes are cut, so the two
    // disagree. "Longer than written" goes the other way: the file stays whole and the expected
    // size is lowered by 100.
    if (damage == "cut in half")
        bytes.truncate(bytes.size() / 2);
    else if (damage == "last byte missing")
        bytes.chop(1);
    else if (damage == "only the header")
        bytes.truncate(16);
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "start not written")
        bytes.replace(0, 8, QByteArray(8, '\0'));
    else if (damage == "longer than written")
        expectedSize -= 100;
    QVERIFY(Fixtures::writeBytes(path, bytes));

    const QString error = ImageCodec::checkWrittenFile(path, format, expectedSize);
    QCOMPARE(error.isEmpty(), complete);
    if (!complete)
        QVERIFY2(error.contains("completely"), qPrintable(error));
    // Without the size the encoder wrote, the file's own structure still tells.
    if (damage != "longer than written")
        QCOMPARE(ImageCodec::checkWrittenFile(path, format).isEmpty(), complete);
}

void TestImageWriter::reportsErrorsOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("nullImage");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unknown format") << out("image.xyz") << false << "not supported";
    QTest::newRow("missing folder") << out("no/such/folder/image.jpg") << false << "does not exist";
    QTest::newRow("no image") << out("nothing.jpg") << true << "no image";
    QTest::newRow("folder as target") << m_dir.path() + "/" << false << "";
}

// Each failure must give exactly one report: none would leave the caller waiting, two would be
// counted as two images.
void TestImageWriter::reportsErrorsOnce()
{
    QFETCH(QString, path);
    QFETCH(bool, nullImage);
    QFETCH(QString, expected);

    TImageWriter writer;
    const Reports r = save(writer, nullImage ? ImageData() : source(CV_8U), path);
    QCOMPARE(r.saved, 0);
    QCOMPARE(r.errors, 1);
    QVERIFY2(r.why.contains(expected), qPrintable(r.why));
    // Asks for a file and not for mere existence, because in one row the target is a folder that
    // does exist.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestImageWriter::readOnlyFolderLeavesTargetAlone()
{
    const QString folder = out("readonly");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/keep.jpg";
    const QByteArray original("an existing file that must survive");
    QVERIFY(Fixtures::writeBytes(target, original));

    // The superuser writes through permission bits: make the folder a
    // read-only mount then; anyone else gets a folder without write access.
    if (::geteuid() == 0) {
        // A bind mount takes two calls: the first ignores the read-only flag, and only the remount
        // applies it to the new mount.
        if (::mount(folder.toLocal8Bit().constData(), folder.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, folder.toLocal8Bit().constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            QSKIP("read-only bind mounts are not permitted here");
        // Noted so that cleanupTestCase unmounts it; a read-only folder could not be deleted with
        // the rest of m_dir.
        m_mounts << folder;
    } else {
        // Listing and entering the folder stay possible, but no file can be created or renamed in
        // it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    TImageWriter writer;
    const Reports r = save(writer, source(CV_8U), target, {}, {{"Compression", "jpeg:90"}});
    // Restored before the checks, because a failing check leaves the function at once and the
    // folder could then not be removed.
    if (::geteuid() != 0)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.saved, 0);
    QCOMPARE(r.errors, 1);
    QVERIFY2(!r.why.isEmpty(), "an error text for the user");
    QCOMPARE(Fixtures::fileBytes(target), original);
    // Being the only entry shows that no temporary file was left beside the target.
    QCOMPARE(folderEntries(folder), QStringList{"keep.jpg"});
}

// Tries an existing target and two new files, in three formats. Each must give one error, the old
// file must keep its bytes, and nothing new may remain in the folder.
void TestImageWriter::fullDiskLeavesTargetAlone()
{
    // A small memory file system fills up for real; where mounting is not
    // allowed, a file size limit for the process makes writes fail the same
    // way (EFBIG instead of ENOSPC).
    const QString folder = out("small-disk");
    QVERIFY(QDir().mkpath(folder));
    const bool mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0;
    if (mounted)
        m_mounts << folder;

    const QString target = folder + "/keep.tif";
    // 20000 of the 65536 bytes are taken by the existing file, which leaves far less than any of
    // the three images needs.
    const QByteArray original(20000, 'k');
    QVERIFY(Fixtures::writeBytes(target, original));

    TImageWriter writer;
    // 400 × 300 pixels × 3 channels × 2 bytes = 720000 bytes, about eleven times the whole disk.
    const ImageData big = source(CV_16U, 400, 300); // 720 kB uncompressed
    const QVariantMap options{{"compression", "none"}, {"oiio:BitsPerSample", 16}, {"tiff:RowsPerStrip", 1}};
    rlimit previous{};
    if (!mounted) {
        // By default this signal ends the process when a file grows past the limit. Ignored, the
        // write call fails with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
        // without special rights.
        small.rlim_cur = 64 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    const Reports tiff = save(writer, big, target, {}, options);
    const Reports dng = save(writer, big, folder + "/new.dng");
    // Level 0 stores the pixels without compressing them, so the PNG is sure not to fit.
    const Reports png = save(writer, big, folder + "/new.png", {}, {{"png:compressionLevel", 0}});
    // Lifted before any check can leave the function, or the following tests would run under the
    // limit as well.
    if (!mounted)
        ::setrlimit(RLIMIT_FSIZE, &previous);

    for (const Reports &r : {tiff, dng, png}) {
        QCOMPARE(r.saved, 0);
        QCOMPARE(r.errors, 1);
        // The two ways to fail give different error codes, so the text expected depends on which
        // of them was set up.
        QVERIFY2(r.why.contains(mounted ? "not enough space" : "too large"), qPrintable(r.why));
    }
    QCOMPARE(Fixtures::fileBytes(target), original);
    QCOMPARE(folderEntries(folder), QStringList{"keep.tif"});
}

// Covers a cancel during writing and one while the image is still queued. Neither may give a
// report, and the image asked for after them must still be saved.
void TestImageWriter::cancelLeavesTargetAlone()
{
    const QString target = out("cancel.png");
    const QByteArray original("previous export");
    QVERIFY(Fixtures::writeBytes(target, original));

    // Noise at the strongest compression: slow enough to cancel mid-way.
    cv::Mat noise(1500, 1500, CV_16UC3);
    // Random samples hardly compress, which keeps the encoder busy at its strongest level.
    cv::randu(noise, 0, 65535);
    TImageWriter writer;
    QSignalSpy saved(&writer, &TImageWriter::imageSaved);
    QSignalSpy errors(&writer, &TImageWriter::errorSaving);
    QSignalSpy progress(&writer, &TImageWriter::writeProgress);
    // The first progress report for the target asks for the cancel, so the encoder is known to be
    // at work at that moment.
    connect(&writer, &TImageWriter::writeProgress, &writer, [&](const QString &path, double) {
        if (path == target)
            writer.cancelExport(path);
    });
    writer.saveImage(ImageData(noise).toVariant(), "", target, {}, {{"png:compressionLevel", 9}, {"oiio:BitsPerSample", 16}});
    // A second image is cancelled as soon as it is asked for.
    writer.saveImage(ImageData(noise).toVariant(), "", out("queued.png"), {}, {});
    writer.cancelExport(out("queued.png"));
    // A third one shows when the writer is done with the first.
    writer.saveImage(source(CV_8U).toVariant(), "", out("after.png"), {}, {});
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 30000);
    QCOMPARE(saved.first().at(0).toString(), out("after.png"));
    // A cancel is not an error: with this count at 0 and the only saved path being the third, both
    // cancelled images ended without a report.
    QCOMPARE(errors.count(), 0);
    QVERIFY(progress.count() >= 1);
    QCOMPARE(Fixtures::fileBytes(target), original);
    QVERIFY(!QFileInfo::exists(out("queued.png")));
    // The cancelled write may end after the third, which runs beside it:
    // its encoder notices the cancel only between rows, seconds later on a
    // busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(!folderEntries(m_dir.path()).join(' ').contains(".cancel.png"), 30000);
}

// Two images are written at a time and one more may wait before canWrite() turns false. That is
// advice to the caller, not a limit: a fourth image is still accepted.
void TestImageWriter::queueAppliesBackPressure()
{
    TImageWriter writer;
    QSignalSpy canWrite(&writer, &TImageWriter::canWriteChanged);
    QSignalSpy saved(&writer, &TImageWriter::imageSaved);
    QVERIFY(writer.canWrite());
    const ImageData image = source(CV_16U, 600, 400);
    const QVariantMap slow{{"png:compressionLevel", 9}};
    writer.saveImage(image.toVariant(), "", out("q1.png"), {}, slow);
    writer.saveImage(image.toVariant(), "", out("q2.png"), {}, slow);
    // canWrite() can be read right after each call because it changes within saveImage(), before
    // any event is handled.
    QVERIFY(writer.canWrite()); // two being written, room for one more
    writer.saveImage(image.toVariant(), "", out("q3.png"), {}, slow);
    QVERIFY(!writer.canWrite());
    writer.saveImage(image.toVariant(), "", out("q4.png"), {}, slow); // still taken, never dropped
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 4, 30000);
    QVERIFY(writer.canWrite());
    QStringList paths;
    for (const QList<QVariant> &report : saved)
        paths.append(report.at(0).toString());
    // With two images written side by side, the order of the reports is not fixed, so the paths
    // are sorted before the comparison.
    paths.sort();
    QCOMPARE(paths, (QStringList{out("q1.png"), out("q2.png"), out("q3.png"), out("q4.png")}));
    // At least one change to false and one back to true.
    QVERIFY(canWrite.count() >= 2);
}

// The second image is under way before the first is done, and each call
// still ends in one report, a cancelled one in none.
void TestImageWriter::writesTwoAtOnce()
{
    cv::Mat noise(1200, 1200, CV_16UC3);
    cv::randu(noise, 0, 65535);
    const QVariant image = ImageData(noise).toVariant();
    const QVariantMap slow{{"png:compressionLevel", 9}, {"oiio:BitsPerSample", 16}};
    TImageWriter writer;
    // One list for all signals keeps the order in which they arrive, which is what the comparison
    // of positions at the end relies on.
    QStringList events;
    connect(&writer, &TImageWriter::writeProgress, &writer, [&](const QString &path, double) {
        const QString entry = "progress " + QFileInfo(path).fileName();
        // Only the first progress report of an image is kept; later ones would add nothing to the
        // order.
        if (!events.contains(entry))
            events.append(entry);
    });
    connect(&writer, &TImageWriter::imageSaved, &writer,
            [&](const QString &path, qint64) { events.append("saved " + QFileInfo(path).fileName()); });
    connect(&writer, &TImageWriter::errorSaving, &writer,
            [&](const QString &path, const QString &) { events.append("error " + QFileInfo(path).fileName()); });
    writer.saveImage(image, "", out("two-a.png"), {}, slow);
    writer.saveImage(image, "", out("two-b.png"), {}, slow);
    writer.saveImage(image, "", out("two-c.png"), {}, slow);
    writer.cancelExport(out("two-c.png"));
    QTRY_VERIFY_WITH_TIMEOUT(events.filter("saved ").size() == 2, 60000);
    // Leaves time for a report too many, or for one from the cancelled image, before the counts
    // are compared.
    QTest::qWait(200);
    QCOMPARE(events.filter("saved ").size(), 2);
    QVERIFY(events.filter("two-c").isEmpty());
    QVERIFY(events.filter("error").isEmpty());
    const qsizetype firstSaved = events.indexOf(events.filter("saved ").first());
    // Both images reported progress before either was saved, so they overlapped; written one after
    // the other, the second would start only after the first "saved" entry.
    QVERIFY2(events.indexOf("progress two-a.png") < firstSaved && events.indexOf("progress two-b.png") < firstSaved,
             qPrintable(events.join(", ")));
    QVERIFY(!QFileInfo::exists(out("two-c.png")));
    QVERIFY(!folderEntries(m_dir.path()).join(' ').contains(".two-"));
}

// The window's "overwrite" entry decides over the writer's own rule; without
// it the writer replaces, as the command-line mode relies on.
void TestImageWriter::overwriteEntryDecides_data()
{
    QTest::addColumn<QVariantMap>("imageData");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("no entry replaces") << QVariantMap{} << true;
    QTest::newRow("overwrite on replaces") << QVariantMap{{"overwrite", true}} << true;
    QTest::newRow("overwrite off refuses") << QVariantMap{{"overwrite", false}} << false;
}

void TestImageWriter::overwriteEntryDecides()
{
    QFETCH(QVariantMap, imageData);
    QFETCH(bool, replaced);
    // A folder of its own, so the list of entries at the end can be compared exactly, with no
    // files of other tests in it.
    QTemporaryDir folder;
    const QString target = folder.filePath("entry.png");
    const QByteArray original("someone else's file");
    QVERIFY(Fixtures::writeBytes(target, original));
    TImageWriter writer;
    const Reports r = save(writer, source(CV_8U), target, imageData);
    QCOMPARE(r.saved, replaced ? 1 : 0);
    QCOMPARE(r.errors, replaced ? 0 : 1);
    // Comparing the bytes shows on both sides what happened: the old content survives a refusal
    // and is gone after a replacement.
    QCOMPARE(Fixtures::fileBytes(target) == original, !replaced);
    if (!replaced)
        QCOMPARE(r.why, QStringLiteral("A file named entry.png already exists; it was left untouched."));
    QCOMPARE(folderEntries(folder.path()), QStringList{"entry.png"});
}

// A name chosen free can be taken by another program while the image waits
// in the queue: that file stays as it is and no temporary file remains.
void TestImageWriter::nameTakenWhileQueuedIsLeftAlone()
{
    QTemporaryDir folder;
    // Two slow images take up both places of the writer, so the third has to wait long enough for
    // another file to appear under its name.
    cv::Mat noise(1200, 1200, CV_16UC3);
    cv::randu(noise, 0, 65535);
    const QVariant slowImage = ImageData(noise).toVariant();
    const QVariantMap slow{{"png:compressionLevel", 9}, {"oiio:BitsPerSample", 16}};
    TImageWriter writer;
    QSignalSpy saved(&writer, &TImageWriter::imageSaved);
    QSignalSpy errors(&writer, &TImageWriter::errorSaving);
    // With "overwrite" off, a check made only when saveImage() is called would still find the name
    // free. The test passes only if the writer looks again when the image's turn comes.
    const QVariantMap keep{{"overwrite", false}};
    writer.saveImage(slowImage, "", folder.filePath("busy-1.png"), keep, slow);
    writer.saveImage(slowImage, "", folder.filePath("busy-2.png"), keep, slow);
    const QString target = folder.filePath("late.png");
    writer.saveImage(source(CV_8U).toVariant(), "", target, keep, {});
    const QByteArray original("appeared meanwhile");
    QVERIFY(Fixtures::writeBytes(target, original));
    // Waits for the sum of both counts, since each of the three calls ends in exactly one report
    // of either kind.
    QTRY_COMPARE_WITH_TIMEOUT(saved.count() + errors.count(), 3, 60000);
    QCOMPARE(saved.count(), 2);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), target);
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("A file named late.png already exists; it was left untouched."));
    QCOMPARE(Fixtures::fileBytes(target), original);
    QCOMPARE(folderEntries(folder.path()), (QStringList{"busy-1.png", "busy-2.png", "late.png"}));
}

void TestImageWriter::estimatesFileSize_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QVariantMap>("options");

    QTest::newRow("jpg") << "jpg" << QVariantMap{{"Compression", "jpeg:90"}};
    QTest::newRow("png") << "png" << QVariantMap{{"png:compressionLevel", 2}, {"oiio:BitsPerSample", 16}};
    QTest::newRow("tiff") << "tiff" << QVariantMap{{"compression", "zip"}, {"oiio:BitsPerSample", 16}, {"tiff:RowsPerStrip", 1}};
    QTest::newRow("dng") << "dng" << QVariantMap{{"compressed", "0"}};
    QTest::newRow("webp") << "webp" << QVariantMap{};
    QTest::newRow("heic") << "heic" << QVariantMap{{"Compression", "heic:90"}};
}

// Compares the estimate with a real save of the same image and options. The time taken is printed
// for information and not checked.
void TestImageWriter::estimatesFileSize()
{
    QFETCH(QString, extension);
    QFETCH(QVariantMap, options);

    // A photograph-like image: smooth gradients with some noise.
    cv::Mat px = Fixtures::pattern(1600, 1200, 3, CV_16U);
    // The samples are unsigned, so the negative half of the normal distribution is cut to 0 and
    // the noise only brightens. The addition saturates too, so bright pixels do not wrap round to
    // dark ones.
    cv::Mat noise(px.size(), px.type());
    cv::randn(noise, 0, 600);
    px += noise;
    const ImageData image = ImageData(px).withOriginalFormat(16, 3);
    // The path serves only as the name under which the estimate is reported; the pixels come from
    // the "image" entry.
    const QVariantMap imageData{{"filepath", "/photos/a.tif"}, {"image", image.toVariant()}};

    TImageWriter writer;
    QSignalSpy estimated(&writer, &TImageWriter::fileSizeEstimated);
    QElapsedTimer timer;
    timer.start();
    writer.estimateFileSize(imageData, extension, options);
    // HEIC encodes slowly on a loaded machine: the waits are generous, and
    // only the sizes are checked.
    QVERIFY(estimated.wait(120000));
    const qint64 estimateMs = timer.elapsed();
    QCOMPARE(estimated.first().at(0).toString(), QString("/photos/a.tif"));
    QCOMPARE(estimated.first().at(1).toString(), extension);
    // Extension and options come back with the estimate, so a caller that has changed its settings
    // meanwhile can recognise an outdated answer.
    QCOMPARE(estimated.first().at(2).toMap(), options);
    const qint64 estimate = estimated.first().at(3).toLongLong();

    const QString path = out("estimate." + extension);
    timer.restart();
    const Reports r = save(writer, image, path, {}, options, 120000);
    QCOMPARE(r.saved, 1);
    const double ratio = double(estimate) / double(r.size);
    qInfo() << extension << "estimate" << estimate << "actual" << r.size << "in" << estimateMs << "ms";
    // An estimate may be up to 30 % off in either direction. For a file of 1000000 bytes, that
    // accepts values between 700000 and 1300000.
    QVERIFY2(ratio > 0.7 && ratio < 1.3, qPrintable(QString("estimate %1, file %2").arg(estimate).arg(r.size)));

    // An estimate that cannot be made is reported against the image's path.
    QSignalSpy errors(&writer, &TImageWriter::errorSaving);
    writer.estimateFileSize(imageData, "xyz", {});
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().at(0).toString(), QString("/photos/a.tif"));
}

// Runs with a QCoreApplication only: the writer needs an event loop for its signals but no screen.
QTEST_GUILESS_MAIN(TestImageWriter)
#include "tst_imagewriter.moc"
