// End-to-end runs of the command-line mode on photo-like images: naming,
// overwriting, folder trees, failures, exit codes and the writer options as
// they show in the written files.

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <tiffio.h>

#include "CliTestSupport.h"

namespace {

// Runs the command-line program on generated photos and checks what it prints, its exit code and
// the files it leaves. initTestCase creates the inputs in one temporary folder, records their
// digests, and then hands a list of named runs to CliTest::runMany. Many of the test slots just
// look up their run by that name and compare logs and files with the state before it. A few slots
// start runs of their own, because they need an earlier run's output or an environment variable.
// The option table drives both the creation of its inputs and the checks of the written files, so
// the two stay in step.
struct OptionCase
{
    const char *tag;
    QStringList inputs;    // created in the case's own folder; the first is checked
    QStringList arguments; // given before the inputs
    // Where the output format equals the input's, the plain name is already taken by the input, so
    // the table expects a "-1" before the suffix.
    QString output;        // expected output of the first input
    // -1 skips the JPEG check. Real values lie between 1 and 255.
    int jpegDc = -1;       // first luminance quantisation value
    // The class runs from 0 to 3, so 0 is a real expectation and -1 is what skips the check.
    int zlibLevel = -1;    // the level class in the zlib header of the PNG data
    // Zero skips all the TIFF checks, including the compression below.
    int tiffBits = 0;
    int tiffCompression = 0;
    bool dng = false;
    // Standard error must hold exactly this many messages in total, so the default 0 also demands
    // a run without any message.
    int lzwNotes = 0;      // lines of the LZW note on standard error
};

// libjpeg's scaling of the standard luminance DC value 16 for a quality.
int jpegDcFor(int quality)
{
    // Quality 0 counts as 1, which also keeps the division below away from zero.
    quality = std::clamp(quality, 1, 100);
    // Quality 50 gives scale 100, 95 gives 10 and 1 gives 5000.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    // Adding 50 rounds the integer division by 100. Quality 50 gives 1650 / 100 = 16, and 95 gives
    // 210 / 100 = 2. Quality 1 gives 800, which is cut to 255, the most an 8-bit table entry can
    // hold.
    return std::clamp((16 * scale + 50) / 100, 1, 255);
}

// The list is built once and shared, so an index taken in writerOptions_data() names the same case
// in writerOptions() and in initTestCase().
const QList<OptionCase> &optionCases()
{
    // Fields are filled by position: a -1 in a PNG, TIFF or DNG row is a placeholder that leaves
    // an earlier check off. A new field belongs at the end of the struct, or the values here
    // shift.
    static const QList<OptionCase> cases{
        {"jpeg quality 50 from png", {"a.png"}, {"-f", "jpg", "-q", "50"}, "a.jpeg", jpegDcFor(50)},
        {"preserve JPG at 95", {"A.JPG"}, {}, "A-1.JPG", jpegDcFor(95)},
        {"jpeg quality 0", {"a.jpg"}, {"-jpeg", "-q", "0"}, "a-1.jpg", jpegDcFor(0)},
        {"png level 0", {"a.jpg"}, {"-f", "png", "-c", "0"}, "a.png", -1, 0},
        {"png default level 2", {"a.png"}, {}, "a-1.png", -1, 1},
        {"png level 10", {"a.png"}, {"-c", "10", "--png"}, "a-1.png", -1, 3},
        {"tiff default", {"a.jpg"}, {"-f", "tiff"}, "a.tiff", -1, -1, 16, COMPRESSION_NONE},
        {"preserve 16-bit tif", {"a.tif"}, {}, "a-1.tif", -1, -1, 16, COMPRESSION_NONE},
        {"tiff 8 lzw", {"a.jpg"}, {"-f", "TIF", "-d", "8", "-tc", "lzw"}, "a.tiff", -1, -1, 8, COMPRESSION_LZW},
        {"tiff 8 zip", {"a.jpg"}, {"--tiff", "--bit-depth", "8", "--tiff-compression", "ZIP"}, "a.tiff", -1, -1, 8,
         COMPRESSION_ADOBE_DEFLATE},
        {"tiff 16 lzw becomes zip", {"a.jpg", "b.jpg"}, {"-f", "tiff", "-tc", "lzw"}, "a.tiff", -1, -1, 16,
         COMPRESSION_ADOBE_DEFLATE, false, 1},
        {"dng", {"a.jpg"}, {"-f", "dng"}, "a.dng", -1, -1, 0, 0, true},
    };
    return cases;
}

// Gives the case's folder, which is also the key of its result: "png level 0" becomes
// "opt/png_level_0". Tags must therefore stay distinct once spaces are underscores.
QString optionFolder(const char *tag)
{
    return QStringLiteral("opt/") + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Searches the bytes for the first quantisation table and returns its first entry, which is the DC
// value because zig-zag order starts there. The search begins at 2, behind the start-of-image
// marker.
int firstJpegDc(const QByteArray &jpeg)
{
    // DQT segment: FF DB, length, Pq/Tq, 64 values in zig-zag order.
    for (qsizetype i = 2; i + 5 < jpeg.size(); ++i) {
        // The high half of the byte at i + 4 is the precision: zero means one byte per value,
        // anything else two bytes with the high one first.
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDB)
            return (uchar(jpeg[i + 4]) >> 4) ? (uchar(jpeg[i + 5]) << 8) | uchar(jpeg[i + 6]) : uchar(jpeg[i + 5]);
    }
    // No expected value is -1, so a file without a table fails the comparison.
    return -1;
}

// Reads the level class from the zlib header at the start of the first IDAT chunk's data. The
// chunk type takes four bytes, so the header's two bytes are at offsets 4 and 5, and the class is
// the top two bits of the second.
int pngZlibLevel(const QByteArray &png)
{
    const qsizetype idat = png.indexOf("IDAT");
    // The byte at idat + 5 is read below, so at least six bytes must follow from the chunk type
    // on.
    if (idat < 0 || idat + 6 > png.size())
        return -1;
    // For example, a header of 78 9C gives 0x9C >> 6 = 2, and 78 DA gives 3.
    return uchar(png[idat + 5]) >> 6;
}

struct TiffInfo
{
    // True when both the bit depth and the compression were found. The other fields mean little
    // without it.
    bool valid = false;
    int bits = 0;
    int compression = 0;
    int rowsPerStrip = 0;
    bool dng = false;
};

// Reads the tags of the first directory through libtiff. A file that cannot be opened gives the
// default values with valid false, so callers check that first where they compare numbers.
TiffInfo readTiff(const QString &path)
{
    TiffInfo info;
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return info;
    // TIFFGetField takes untyped variable arguments and writes through the pointers, so these
    // widths must match the tags: 16 bits for depth and compression, 32 for the rows per strip.
    uint16_t bits = 0, compression = 0;
    uint32_t rows = 0;
    void *version = nullptr;
    info.valid = TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits) && TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    // The result is not looked at: without the tag, rows keeps its 0.
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    // Only the tag's presence matters. The pointer refers to memory owned by the open TIFF and is
    // not used afterwards.
    info.dng = TIFFGetField(tiff, TIFFTAG_DNGVERSION, &version) != 0;
    // A DNG keeps its pixels in a sub-IFD; the fields above are those of the first one.
    info.bits = bits;
    info.compression = compression;
    info.rowsPerStrip = int(rows);
    TIFFClose(tiff);
    return info;
}

// Returns 0 when the file cannot be examined, which would also count as "a different inode". The
// overwrite test therefore makes sure that the file exists before it compares.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(CliTest::readAll(path), QCryptographicHash::Sha256);
}

// EXIF blocks as the first marker of a JPEG. A camera's: camera, exposure,
// maker's notes and GPS directories.
const QByteArray cameraExif(
    "\x49\x49\x2a\x00\x08\x00\x00\x00\x05\x00\x0f\x01\x02\x00\x06\x00\x00\x00\x4a\x00\x00\x00\x10\x01"
    "\x02\x00\x05\x00\x00\x00\x50\x00\x00\x00\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x69\x87"
    "\x04\x00\x01\x00\x00\x00\x56\x00\x00\x00\x25\x88\x04\x00\x01\x00\x00\x00\x98\x00\x00\x00\x00\x00"
    "\x00\x00\x56\x6f\x72\x6e\x65\x00\x56\x5a\x2d\x31\x00\x00\x03\x00\x9a\x82\x05\x00\x01\x00\x00\x00"
    "\x80\x00\x00\x00\x27\x88\x03\x00\x01\x00\x00\x00\xc8\x00\x00\x00\x7c\x92\x07\x00\x10\x00\x00\x00"
    "\x88\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\xfa\x00\x00\x00\x56\x6f\x72\x6e\x65\x00\x00\x01"
    "\x02\x03\x04\x05\x06\x07\x08\x09\x02\x00\x01\x00\x02\x00\x02\x00\x00\x00\x4e\x00\x00\x00\x02\x00"
    "\x05\x00\x03\x00\x00\x00\xb6\x00\x00\x00\x00\x00\x00\x00\x30\x00\x00\x00\x01\x00\x00\x00\x08\x00"
    "\x00\x00\x01\x00\x00\x00\x1e\x00\x00\x00\x01\x00\x00\x00",
    206);

// An editor's: the first directory's texts, turned by its orientation (6),
// a resolution.
const QByteArray textsExif(
    "\x49\x49\x2a\x00\x08\x00\x00\x00\x09\x00\x0f\x01\x02\x00\x06\x00\x00\x00\x7a\x00\x00\x00\x10\x01"
    "\x02\x00\x05\x00\x00\x00\x80\x00\x00\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x1a\x01"
    "\x05\x00\x01\x00\x00\x00\x86\x00\x00\x00\x1b\x01\x05\x00\x01\x00\x00\x00\x8e\x00\x00\x00\x28\x01"
    "\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00\x32\x01\x02\x00\x14\x00\x00\x00\x96\x00\x00\x00\x3b\x01"
    "\x02\x00\x04\x00\x00\x00\x41\x6e\x6e\x00\x98\x82\x02\x00\x08\x00\x00\x00\xaa\x00\x00\x00\x00\x00"
    "\x00\x00\x56\x6f\x72\x6e\x65\x00\x56\x5a\x2d\x31\x00\x00\x2c\x01\x00\x00\x01\x00\x00\x00\x2c\x01"
    "\x00\x00\x01\x00\x00\x00\x32\x30\x32\x36\x3a\x31\x32\x3a\x31\x38\x20\x31\x30\x3a\x30\x30\x3a\x30"
    "\x30\x00\x28\x63\x29\x20\x41\x6e\x6e\x00",
    178);

// Inserts the block as an APP1 segment straight after the two-byte start-of-image marker and
// writes the file back. The path must name an existing JPEG, since the first two bytes are not
// examined.
bool addExif(const QString &path, const QByteArray &tiff)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The length 6 is given explicitly because the identifier ends in two zero bytes, which a
    // plain C string would lose.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray marker("\xFF\xE1", 2);
    // The segment length is stored high byte first and counts its own two bytes but not the
    // marker. The 178-byte block gives a payload of 184 and a length of 186, stored as 00 BA.
    marker.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF)).append(payload);
    bytes.insert(2, marker);
    // Reading left the position at the end, hence the seek. The new content is longer than the
    // old, so writing from the start covers all of it and nothing has to be cut off.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test calls initTestCase() first and then the other private slots in the order declared here.
// A slot ending in _data supplies the rows for the slot of the same name without it.
class tst_CliRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void namesNextToInput();
    void overwriteReplacesInPlace();
    void recursiveTreeUnderOutputFolder();
    void inputsNeverShareAnOutput();
    void suffixlessInputs();
    void unreadableFileAmongGoodOnes();
    void skipProcessingWritesNothing();
    void writeFailureCounts();
    void writerOptions_data();
    void writerOptions();
    void leavesNoThumbnails();
    void readsAheadTwiceTheAnalysesAndOne();
    void stageTimelineFollowsEachImage();
    void selectionsAreAskedInImageOrder();
    void imageLibraryOnlyForOtherFormats_data();
    void imageLibraryOnlyForOtherFormats();

private:
    // The runs get the same folder as their working directory, so a relative name in their
    // arguments and path() of that name mean the same file.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Small images keep the many runs short. Tests that depend on size call CliTest::writePhoto
    // themselves.
    bool photo(const QString &relative, int seed, int depth = CV_8U) const
    {
        return CliTest::writePhoto(path(relative), 64, 48, seed, depth);
    }
    // An unknown name gives a default-constructed result instead of an error, so the names here
    // must match those appended in initTestCase().
    CliTest::Result result(const QString &name) const { return m_results.value(name); }

    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
    // Keyed by path relative to m_dir, and taken before the batch of runs. A key that is missing
    // yields an empty array: an equality check then fails, but a "differs from" check would pass.
    QHash<QString, QByteArray> m_inputDigests;
    // Recorded before the run, as the old file can no longer be examined once it has been
    // replaced.
    ino_t m_overwrittenInode = 0;
};

// Prepares the inputs of all batch runs first, then takes the digests, then starts the runs. A
// failed check in here makes Qt Test skip the test functions, so later slots can rely on the
// inputs being there.
void tst_CliRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QList<QPair<QString, QStringList>> runs;

    QVERIFY(photo("next/a.jpg", 1));
    QVERIFY(photo("next/b.png", 2));
    runs.append({"next", {"next/b.png", "next/a.jpg"}});

    QVERIFY(photo("over/a.jpg", 3));
    // Must come before the runs start, or it would record the new file.
    m_overwrittenInode = inodeOf(path("over/a.jpg"));
    runs.append({"overwrite", {"--overwrite", "over/a.jpg"}});

    QVERIFY(photo("tree/in/a.jpg", 4));
    QVERIFY(photo("tree/in/x/y.png", 5));
    QVERIFY(photo("tree/in/x/z/deep.tif", 6, CV_16U));
    // This hidden file, the hidden folder below and the text file must all be passed over. The
    // four remaining images make the file count that the test expects.
    QVERIFY(photo("tree/in/.hidden.jpg", 7));
    QVERIFY(photo("tree/in/x/.h/secret.jpg", 8));
    QVERIFY(photo("tree/in/x/upper.JPEG", 9));
    QFile notes(path("tree/in/x/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    // A relatively named input folder.
    runs.append({"tree", {"-r", "-o", "tree/out", "tree/in"}});
    // The same folder written with a leading "./" and a trailing slash. Both tree runs write
    // outside tree/in, so neither finds the other's results among its inputs.
    runs.append({"flat", {"-o", "tree/flat", "./tree/in/"}});

    // Two inputs with the same file name from different folders compete for one name in the output
    // folder.
    QVERIFY(photo("same/p/a.jpg", 10));
    QVERIFY(photo("same/q/a.jpg", 11));
    runs.append({"same", {"-o", "same/out", "same/p/a.jpg", "same/q/a.jpg"}});
    QVERIFY(photo("sameow/p/a.jpg", 12));
    QVERIFY(photo("sameow/q/a.jpg", 13));
    // Stands for the result of an earlier run, which --overwrite may replace.
    QVERIFY(photo("sameow/out/a.jpg", 14));
    runs.append({"sameOverwrite", {"--overwrite", "-o", "sameow/out", "sameow/p/a.jpg", "sameow/q/a.jpg"}});
    // Converted to JPEG, a.png would be named a.jpeg, which is the run's second input.
    QVERIFY(photo("onto/a.png", 15));
    QVERIFY(photo("onto/a.jpeg", 16));
    runs.append({"ontoInput", {"--overwrite", "-f", "jpeg", "onto/a.png", "onto/a.jpeg"}});

    // The only dot in this path belongs to the folder. Taking whatever follows the last dot of the
    // whole path as the suffix would give "folder/image".
    QVERIFY(photo("dotted/my.folder/image.jpg", 17));
    QVERIFY(QFile::rename(path("dotted/my.folder/image.jpg"), path("dotted/my.folder/image")));
    runs.append({"suffixlessPng", {"-f", "png", "dotted/my.folder/image"}});
    QVERIFY(photo("dotted2/my.folder/image.jpg", 18));
    QVERIFY(QFile::rename(path("dotted2/my.folder/image.jpg"), path("dotted2/my.folder/image")));
    // A normal image in the same run shows that the skipped one does not stop the rest.
    QVERIFY(photo("dotted2/ok.jpg", 19));
    runs.append({"suffixlessPreserve", {"dotted2/my.folder/image", "dotted2/ok.jpg"}});

    QVERIFY(photo("corrupt/a.jpg", 20));
    QVERIFY(photo("corrupt/z.png", 21));
    {
        // A JPEG cut off after its header.
        QByteArray truncated = CliTest::readAll(path("corrupt/a.jpg")).left(300);
        // Its name sorts between a.jpg and z.png, so the test can check that its message appears
        // between theirs.
        QFile bad(path("corrupt/bad.jpg"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(truncated);
    }
    runs.append({"corrupt", QStringList{"--showSettings", "corrupt"}});

    QVERIFY(photo("skip/1.jpg", 22));
    QVERIFY(photo("skip/2.jpg", 23));
    QVERIFY(photo("skip/3.png", 24));
    runs.append({"skip", {"--skipProcessing", "--showSettings", "skip"}});

    QVERIFY(photo("fail/a.jpg", 25));
    QVERIFY(photo("fail/b.jpg", 26));
    // A folder occupies the name of the first output, so that image cannot be saved while the
    // second still can.
    QVERIFY(QDir().mkpath(path("fail/out/a.jpg")));
    runs.append({"writeFailure", {"--overwrite", "-o", "fail/out", "fail/a.jpg", "fail/b.jpg"}});

    // Nine images are more than the largest read-ahead the test can expect, 2 * 3 + 1 = 7, so the
    // limit shows in the log.
    for (int i = 1; i <= 9; ++i)
        QVERIFY(photo(QStringLiteral("ahead/%1.jpg").arg(i), 40 + i));
    // The output folder lies inside the input folder. Without -r the results in it are not taken
    // as inputs.
    runs.append({"ahead", {"-o", "ahead/out", "ahead"}});

    // Starts beyond the seeds used above, and goes up for each input, so no two images of the
    // batch share a seed.
    int seed = 100;
    for (const OptionCase &c : optionCases()) {
        const QString folder = optionFolder(c.tag);
        QStringList arguments = c.arguments;
        for (const QString &input : c.inputs) {
            // The .tif input is written with 16 bits, which is the depth its row expects to be
            // preserved.
            const bool sixteen = input.endsWith(QLatin1String(".tif"));
            QVERIFY(photo(folder + QLatin1Char('/') + input, ++seed, sixteen ? CV_16U : CV_8U));
            arguments.append(folder + QLatin1Char('/') + input);
        }
        runs.append({folder, arguments});
    }

    // Placed after the last input is written and before the first run, so the digests describe
    // untouched files.
    const QStringList all = CliTest::filesBelow(m_dir.path());
    for (const QString &file : all)
        m_inputDigests.insert(file, digest(path(file)));

    m_results = CliTest::runMany(runs, m_dir.path());
}

void tst_CliRun::namesNextToInput()
{
    const CliTest::Result first = result("next");
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.exitCode, 0);
    for (const char *line : {"[CLI] Processing file 1 / 2", "[CLI] Processing file 2 / 2",
                             "[CLI] All images finished, waiting for final save event", "[CLI] 2 images saved",
                             "[CLI] Finished processing all images", "[CLI] Saved file: \"next/a-1.jpg\"",
                             "[CLI] Saved file: \"next/b-1.png\""})
        QVERIFY2(first.logHas(QLatin1String(line)), line);
    // The comparison takes in the complete folder, so a leftover temporary file would fail it as
    // well.
    QCOMPARE(CliTest::filesBelow(path("next")), (QStringList{"a-1.jpg", "a.jpg", "b-1.png", "b.png"}));

    // A second run finds both names taken and counts on.
    const CliTest::Result second = CliTest::run({"next/a.jpg", "next/b.png"}, m_dir.path());
    // This run is started here and not in the batch because its expected names depend on the first
    // run's results being in place.
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("next")),
             (QStringList{"a-1.jpg", "a-2.jpg", "a.jpg", "b-1.png", "b-2.png", "b.png"}));

    // Real images came out, and the inputs are untouched.
    for (const char *output : {"next/a-1.jpg", "next/b-2.png"}) {
        // imread gives an empty matrix for a file it cannot decode, which the next check catches.
        const cv::Mat image = cv::imread(QFile::encodeName(path(QLatin1String(output))).toStdString());
        QVERIFY2(!image.empty(), output);
        // A lower bound, so a result larger than its 64 by 48 input is accepted too.
        QVERIFY(image.cols >= 64 && image.rows >= 48);
    }
    QCOMPARE(digest(path("next/a.jpg")), m_inputDigests.value("next/a.jpg"));
    QCOMPARE(digest(path("next/b.png")), m_inputDigests.value("next/b.png"));
}

void tst_CliRun::overwriteReplacesInPlace()
{
    const CliTest::Result run = result("overwrite");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.logHas(QStringLiteral("[CLI] Output image: \"over/a.jpg\"")));
    // Replaced by a complete image, with nothing else left in the folder.
    QCOMPARE(CliTest::filesBelow(path("over")), QStringList{"a.jpg"});
    // A file still identical to the input would mean that nothing was saved.
    QVERIFY(digest(path("over/a.jpg")) != m_inputDigests.value("over/a.jpg"));
    QVERIFY(!cv::imread(QFile::encodeName(path("over/a.jpg")).toStdString()).empty());
    // Written beside it and renamed into place, never rewritten in place.
    QVERIFY(inodeOf(path("over/a.jpg")) != m_overwrittenInode);
}

void tst_CliRun::recursiveTreeUnderOutputFolder()
{
    const CliTest::Result tree = result("tree");
    QCOMPARE(tree.exitCode, 0);
    QVERIFY(tree.out.contains(QLatin1String("  Input File Count: 4\n")));
    // Paths are kept relative to the input folder: tree/in/x/y.png ends up as x/y.png, without
    // "tree/in" in front. The suffix keeps its capitals.
    QCOMPARE(CliTest::filesBelow(path("tree/out")),
             (QStringList{"a.jpg", "x/upper.JPEG", "x/y.png", "x/z/deep.tif"}));
    const TiffInfo deep = readTiff(path("tree/out/x/z/deep.tif"));
    QVERIFY(deep.valid);
    QCOMPARE(deep.bits, 16);

    // Without -r only the top level is taken.
    const CliTest::Result flat = result("flat");
    QCOMPARE(flat.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("tree/flat")), QStringList{"a.jpg"});
}

void tst_CliRun::inputsNeverShareAnOutput()
{
    const CliTest::Result same = result("same");
    QCOMPARE(same.exitCode, 0);
    // The first result takes the plain name and the other has to move to "-1", although no file
    // existed there before the run.
    QCOMPARE(CliTest::filesBelow(path("same/out")), (QStringList{"a-1.jpg", "a.jpg"}));

    // With --overwrite a file of an earlier run is replaced, but the run's
    // own results never replace each other.
    const CliTest::Result overwrite = result("sameOverwrite");
    QCOMPARE(overwrite.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("sameow/out")), (QStringList{"a-1.jpg", "a.jpg"}));
    // Shows that the earlier file was replaced, while the next line shows that the two results
    // come from different images.
    QVERIFY(digest(path("sameow/out/a.jpg")) != m_inputDigests.value("sameow/out/a.jpg"));
    QVERIFY(digest(path("sameow/out/a.jpg")) != digest(path("sameow/out/a-1.jpg")));

    // Nor does a result replace another input of the run before it is read.
    const CliTest::Result onto = result("ontoInput");
    QCOMPARE(onto.exitCode, 0);
    // Three files remain: both inputs' names, with a.jpeg now open to being overwritten by its own
    // result, and a-1.jpeg for the result that had to give way.
    QCOMPARE(CliTest::filesBelow(path("onto")), (QStringList{"a-1.jpeg", "a.jpeg", "a.png"}));
    QCOMPARE(digest(path("onto/a.png")), m_inputDigests.value("onto/a.png"));
}

void tst_CliRun::suffixlessInputs()
{
    const CliTest::Result png = result("suffixlessPng");
    QCOMPARE(png.exitCode, 0);
    // With a format chosen, the new suffix is added to the bare name and the folder's dot is left
    // alone.
    QCOMPARE(CliTest::filesBelow(path("dotted")), (QStringList{"my.folder/image", "my.folder/image.png"}));

    const CliTest::Result preserve = result("suffixlessPreserve");
    // One skipped image is enough for exit code 1, even though the other was saved.
    QCOMPARE(preserve.exitCode, 1);
    QCOMPARE(preserve.errors, QStringList{"Skipping image without a file extension: dotted2/my.folder/image "
                                          "(choose an output format with --format)"});
    QCOMPARE(CliTest::filesBelow(path("dotted2")), (QStringList{"my.folder/image", "ok-1.jpg", "ok.jpg"}));
    QVERIFY(preserve.logHas(QStringLiteral("[CLI] Finished processing all images")));
}

void tst_CliRun::unreadableFileAmongGoodOnes()
{
    const CliTest::Result run = result("corrupt");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QLatin1String("Skipping image due to error: corrupt/bad.jpg")), qPrintable(run.out));
    // The damaged file fails long before the good ones are read and analysed;
    // the messages still follow the order of the images.
    const qsizetype first = run.out.indexOf(QLatin1String("Final Settings for corrupt/a.jpg:"));
    const qsizetype skipped = run.out.indexOf(QLatin1String("Skipping image due to error: corrupt/bad.jpg"));
    const qsizetype last = run.out.indexOf(QLatin1String("Final Settings for corrupt/z.png:"));
    // indexOf gives -1 for a missing text. Since first must be at least 0 and the others must come
    // after it, this also proves that all three messages exist.
    QVERIFY2(first >= 0 && first < skipped && skipped < last, qPrintable(run.out));
    QVERIFY(run.log.filter(QStringLiteral("[CLI] Image Reader returned error:")).size() == 1);
    QCOMPARE(CliTest::filesBelow(path("corrupt")), (QStringList{"a-1.jpg", "a.jpg", "bad.jpg", "z-1.png", "z.png"}));
    // Unnumbered neighbours aside, the damaged input must stay as it was too.
    for (const char *input : {"corrupt/a.jpg", "corrupt/bad.jpg", "corrupt/z.png"})
        QCOMPARE(digest(path(QLatin1String(input))), m_inputDigests.value(QLatin1String(input)));
}

void tst_CliRun::skipProcessingWritesNothing()
{
    const CliTest::Result run = result("skip");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.count(QLatin1String("Final Settings for ")), 3);
    QVERIFY(run.out.contains(QLatin1String("Final Settings for skip/3.png:\n{\n")));
    // The closing count includes images whose writing was skipped on request, so it is no proof of
    // files. The folder listing below is.
    QVERIFY(run.logHas(QStringLiteral("[CLI] 3 images saved")));
    QCOMPARE(CliTest::filesBelow(path("skip")), (QStringList{"1.jpg", "2.jpg", "3.png"}));
}

void tst_CliRun::writeFailureCounts()
{
    const CliTest::Result run = result("writeFailure");
    QCOMPARE(run.exitCode, 1);
    // Exactly one message: the failure must not be reported twice or spill over to the second
    // image.
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.constFirst().startsWith(QLatin1String("Could not save file 'fail/out/a.jpg' Error: ")),
             qPrintable(run.errors.constFirst()));
    // The other image is written all the same.
    QVERIFY(QFileInfo(path("fail/out/b.jpg")).isFile());
    QVERIFY(run.logHas(QStringLiteral("[CLI] Finished processing all images")));
}

void tst_CliRun::writerOptions_data()
{
    // A row carries just the position in optionCases(), which spares declaring OptionCase to Qt's
    // type system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < optionCases().size(); ++i)
        QTest::newRow(optionCases().at(i).tag) << i;
}

void tst_CliRun::writerOptions()
{
    QFETCH(int, index);
    const OptionCase &c = optionCases().at(index);
    const QString folder = optionFolder(c.tag);
    const CliTest::Result run = result(folder);
    QCOMPARE(run.exitCode, 0);
    // The row that turns LZW into Zip has two inputs and expects one note, so the note belongs to
    // the run and not to the image.
    QCOMPARE(run.errors.count(QStringLiteral("16-bit TIFF is not supported with LZW compression. Using Zip "
                                             "compression instead.")),
             c.lzwNotes);
    // Together with the count above, this rules out any other message.
    QCOMPARE(run.errors.size(), c.lzwNotes);

    const QString output = path(folder + QLatin1Char('/') + c.output);
    QVERIFY2(QFileInfo(output).isFile(), qPrintable(CliTest::filesBelow(path(folder)).join(QLatin1Char(' '))));
    const QByteArray bytes = CliTest::readAll(output);
    if (c.jpegDc >= 0)
        QCOMPARE(firstJpegDc(bytes), c.jpegDc);
    if (c.zlibLevel >= 0)
        QCOMPARE(pngZlibLevel(bytes), c.zlibLevel);
    if (c.tiffBits) {
        const TiffInfo info = readTiff(output);
        QVERIFY(info.valid);
        QCOMPARE(info.bits, c.tiffBits);
        QCOMPARE(info.compression, c.tiffCompression);
        // The writer is expected to store one row in each strip, whatever the depth and
        // compression.
        QCOMPARE(info.rowsPerStrip, 1);
    }
    if (c.dng)
        QVERIFY(readTiff(output).dng);
}

// A batch reads thousands of files; none of them leaves a thumbnail behind.
void tst_CliRun::leavesNoThumbnails()
{
    // Any file below the cache folder fails the test, not just ones that look like thumbnails, so
    // this location has to be empty before the runs.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories);
    QStringList thumbnails;
    while (it.hasNext())
        thumbnails.append(it.next());
    QCOMPARE(thumbnails, QStringList());
}

// Images are read ahead for the analyses running beside the engine, two for
// each, and for the one the engine takes next: more would wait, decoded,
// holding memory. All of those start at once; each further read starts when
// the engine takes an image.
void tst_CliRun::readsAheadTwiceTheAnalysesAndOne()
{
    const CliTest::Result run = result("ahead");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("ahead/out")).size(), 9);
    // Has to agree with the program's own choice. 8 threads give 2 analyses, 12 give 3, and the
    // bounds keep 4 threads at 2 and 32 at 3.
    const int analyses = std::clamp(QThread::idealThreadCount() / 4, 2, 3);
    int loading = 0, taken = 0, mostAhead = 0;
    for (const QString &line : run.log) {
        // The read being started counts as ahead. With two analyses, five loads before the first
        // image is taken give 5; once one is taken, the sixth load gives 6 - 1 = 5 again.
        if (line.startsWith(QLatin1String("[CLI] Loading file: \"ahead/")))
            mostAhead = std::max(mostAhead, ++loading - taken);
        else if (line.startsWith(QLatin1String("[CLI] Processing file ")))
            ++taken;
    }
    QCOMPARE(loading, 9);
    QCOMPARE(taken, 9);
    // An exact match, so reading too little ahead fails just as reading too much does.
    QCOMPARE(mostAhead, 2 * analyses + 1);
}

// With VORNE_STAGE_TIMELINE the run leaves a record of each image's stages
// on one clock from the process's start: every image is read, goes through
// the engine and is written, in that order, and the busy cores and memory
// are sampled while it runs.
void tst_CliRun::stageTimelineFollowsEachImage()
{
    QVERIFY(photo("timeline/a.jpg", 60));
    QVERIFY(photo("timeline/b.png", 61));
    const QString record = path("timeline/record.txt");
    qputenv("VORNE_STAGE_TIMELINE", record.toLocal8Bit());
    const CliTest::Result run = CliTest::run({"-o", "timeline/out", "timeline/a.jpg", "timeline/b.png"}, m_dir.path());
    // Cleared before the first check, because a failing check returns from the function at once
    // and would leave the variable set for later runs.
    qunsetenv("VORNE_STAGE_TIMELINE");
    QCOMPARE(run.exitCode, 0);

    QFile file(record);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(record));
    // image -> stage -> (start, end), in microseconds
    QHash<QString, QHash<QString, QPair<qint64, qint64>>> stages;
    int samples = 0;
    qint64 lastEnd = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        // A "C" line is a sample of the whole process and belongs to no image, so it is counted
        // and left out of the stages.
        if (words.first() == QLatin1String("C")) {
            QCOMPARE(words.size(), 4);
            QVERIFY2(words.at(3).toLongLong() > 0, qPrintable(line));   // resident MB
            ++samples;
            continue;
        }
        // An "S" line holds the start and end times, one word this test ignores, the stage and
        // finally the image. With a stage of one word that makes six words.
        QVERIFY2(words.first() == QLatin1String("S") && words.size() >= 6, qPrintable(line));
        const qint64 start = words.at(1).toLongLong(), end = words.at(2).toLongLong();
        QVERIFY2(start >= 0 && start <= end, qPrintable(line));
        lastEnd = std::max(lastEnd, end);
        // The stage name may contain spaces: four words come before it and one after. "analysis
        // (asked to answered)" makes a line of nine words, of which 9 - 5 = 4 are the name. The
        // image name itself must be free of spaces.
        const QString stage = words.mid(4, words.size() - 5).join(QLatin1Char(' '));
        stages[words.last()].insert(stage, {start, end});
    }
    QVERIFY2(samples > 0, "no busy-core samples");
    // Stages that belong to no single image carry "-" in the image's place.
    QVERIFY2(stages.value(QStringLiteral("-")).contains(QStringLiteral("loading")), qPrintable(lines.join('|')));
    for (const char *name : {"a.jpg", "b.png"}) {
        const QHash<QString, QPair<qint64, qint64>> image = stages.value(QLatin1String(name));
        for (const char *stage : {"read", "analysis (asked to answered)", "engine", "write"})
            QVERIFY2(image.contains(QLatin1String(stage)), qPrintable(QStringLiteral("%1 has no %2: %3")
                                                                         .arg(name, stage, lines.join('|'))));
        // The pair is (start, end): the end of the read is compared with the start of the engine,
        // and the engine's end with the start of the write.
        const qint64 read = image.value(QStringLiteral("read")).second;
        const qint64 engine = image.value(QStringLiteral("engine")).first;
        const qint64 write = image.value(QStringLiteral("write")).first;
        QVERIFY2(read <= engine && image.value(QStringLiteral("engine")).second <= write,
                 qPrintable(QStringLiteral("%1: read ends %2, engine %3-%4, write starts %5")
                                .arg(name).arg(read).arg(engine).arg(image.value(QStringLiteral("engine")).second)
                                .arg(write)));
    }
    // The first image's selection is made beside its analysis, before the
    // analysis proposes a filter that needs it.
    const QHash<QString, QPair<qint64, qint64>> first = stages.value(QStringLiteral("a.jpg"));
    QVERIFY2(first.contains(QStringLiteral("selection asked")), qPrintable(lines.join('|')));
    // The request must come before the analysis has answered, which shows that the two overlap.
    QVERIFY2(first.value(QStringLiteral("selection asked")).first < first.value(QStringLiteral("analysis (asked to answered)")).second,
             qPrintable(QStringLiteral("a.jpg: selection asked at %1, analysis answered at %2")
                            .arg(first.value(QStringLiteral("selection asked")).first)
                            .arg(first.value(QStringLiteral("analysis (asked to answered)")).second)));
    // The stages lie within the run: well under a minute from the start.
    QVERIFY2(lastEnd < 60'000'000, qPrintable(QString::number(lastEnd)));
}

// The Sharpen selections made ahead are asked for in the order of the
// images, whichever read ends first: a large first image read after three
// small ones still has its selection made first, so the engine's next image
// never waits behind the selections of later ones.
void tst_CliRun::selectionsAreAskedInImageOrder()
{
    const QStringList names{"a_large.jpg", "b.jpg", "c.jpg", "d.jpg"};
    // 3600 by 2400 is 8,640,000 pixels against 3,072 for each of the others, so this read is
    // likely to end last although it is first in line.
    QVERIFY(CliTest::writePhoto(path("order/" + names.first()), 3600, 2400, 70));
    for (int i = 1; i < names.size(); ++i)
        QVERIFY(photo("order/" + names.at(i), 70 + i));
    const QString record = path("order/record.txt");
    qputenv("VORNE_STAGE_TIMELINE", record.toLocal8Bit());
    QStringList arguments{"--sharpen", "-o", "order/out"};
    for (const QString &name : names)
        arguments << "order/" + name;
    const CliTest::Result run = CliTest::run(arguments, m_dir.path());
    qunsetenv("VORNE_STAGE_TIMELINE");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("order/out")).size(), names.size());

    QFile file(record);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(record));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The order comes from the position of the lines in the record; their times are not compared.
    QStringList asked;   // in the order they were recorded
    QHash<QString, qint64> readEnds;
    for (const QString &line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() != QLatin1String("S") || words.size() < 6)
            continue;
        const QString stage = words.mid(4, words.size() - 5).join(QLatin1Char(' '));
        // The end of each read is kept just for the failure message, where it shows whether the
        // large image really was read late.
        if (stage == QLatin1String("selection asked"))
            asked << words.last();
        else if (stage == QLatin1String("read"))
            readEnds.insert(words.last(), words.at(2).toLongLong());
    }
    const QString order = asked.join(QLatin1Char(' '));
    // Comparing the joined names also catches a selection that is missing or asked for twice.
    QVERIFY2(order == names.join(QLatin1Char(' ')),
             qPrintable(QStringLiteral("selections asked in the order %1; reads ended: %2 at %3, %4 at %5")
                            .arg(order, names.first()).arg(readEnds.value(names.first()))
                            .arg(names.last()).arg(readEnds.value(names.last()))));
}

void tst_CliRun::imageLibraryOnlyForOtherFormats_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("exif"); // given to both images; none when empty
    QTest::addColumn<bool>("loaded");
    // Each row has a folder of its own, so no row finds another's images or results.
    QTest::newRow("sharpen, JPEG kept") << "lib-sharpen" << QStringList{"--sharpen"} << QByteArray() << false;
    QTest::newRow("Vureruviz, JPEG kept") << "lib-default" << QStringList{} << QByteArray() << false;
    QTest::newRow("sharpen, EXIF texts, JPEG kept") << "lib-texts" << QStringList{"--sharpen"} << textsExif << false;
    QTest::newRow("Vureruviz, EXIF texts, JPEG kept") << "lib-texts-default" << QStringList{} << textsExif << false;
    // The camera's entries (exposure, ISO, GPS) read and written back without it.
    QTest::newRow("sharpen, camera EXIF, JPEG kept") << "lib-camera" << QStringList{"--sharpen"} << cameraExif << false;
    // The one row that expects the library. It also proves that the search in standard error can
    // find the name, which gives the rows expecting its absence their meaning.
    QTest::newRow("sharpen, to PNG") << "lib-png" << QStringList{"--sharpen", "-f", "png"} << QByteArray() << true;
}

void tst_CliRun::imageLibraryOnlyForOtherFormats()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, exif);
    QFETCH(bool, loaded);
    QVERIFY(CliTest::writePhoto(path(folder + "/a.jpg"), 1200, 800, 80));
    QVERIFY(photo(folder + "/b.jpg", 81));
    if (!exif.isEmpty()) {
        QVERIFY(addExif(path(folder + "/a.jpg"), exif));
        QVERIFY(addExif(path(folder + "/b.jpg"), exif));
    }
    // The dynamic loader names every object it maps on standard error.
    qputenv("LD_DEBUG", "files");
    const CliTest::Result run =
        CliTest::run(options + QStringList{"-o", folder + "/out", folder + "/a.jpg", folder + "/b.jpg"}, m_dir.path());
    qunsetenv("LD_DEBUG");
    // Checked before the library, since a run that ended early might not have loaded it for that
    // reason alone.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path(folder + "/out")).size(), 2);
    QCOMPARE(run.err.contains(QLatin1String("vorne-imageio.so")), loaded);
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CliRun)
#include "tst_cli_run.moc"
