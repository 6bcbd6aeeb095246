// Command-line runs on images whose metadata the writers cannot take as it
// is: the image is saved without the entry, and the batch goes on.

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include "CliTestSupport.h"

namespace {

// Converts batches in which one image carries a text entry that is empty, or longer than a JPEG
// segment holds, and checks that the batch still finishes and the log names the dropped entry
// once. The JPEG inputs are assembled byte by byte and the TIFF input through libtiff.
// initTestCase writes the inputs, runs the batches and stores the results by run name; the test
// functions look a result up there and then inspect the output folder. The names built in
// initTestCase and in emptyTextTag_data must therefore stay equal.
void put16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &bytes, quint32 value)
{
    // The low half goes first, as the "II" byte order demands: 8 becomes 08 00 00 00.
    put16(bytes, int(value & 0xFFFF));
    put16(bytes, int(value >> 16));
}

// A JPEG photo whose first directory holds `tag` as text of `text` (stored
// with its closing NUL, so "" is a one-byte value).
QByteArray jpegWithTextTag(int tag, const QByteArray &text, int seed)
{
    std::vector<uchar> encoded;
    // A failed encode gives an empty array, which writeFile refuses, so initTestCase stops instead
    // of running a batch with a broken input.
    if (!cv::imencode(".jpg", CliTest::photo(64, 48, seed, CV_8U), encoded))
        return {};
    const QByteArray value = text + '\0';

    // The length is given because the fourth byte is a NUL, at which a plain C string would end
    // after three bytes.
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);     // first directory
    put16(tiff, 1);     // one entry
    put16(tiff, tag);
    put16(tiff, 2);     // ASCII
    put32(tiff, quint32(value.size()));
    // A directory entry has four bytes for its value. Up to four bytes are stored there, padded
    // with NULs; a longer value is replaced by its offset. The empty text is one byte and stays
    // inline, while "A quiet harbour" needs 16 and takes the other branch.
    if (value.size() <= 4) {
        tiff.append(value.leftJustified(4, '\0'));
        put32(tiff, 0); // no next directory
    } else {
        // Header 8, entry count 2, one entry 12 and next-directory offset 4 make 26, which is
        // where the text appended below begins. Offsets count from the "II", not from the "Exif"
        // prefix.
        put32(tiff, 8 + 2 + 12 + 4);
        put32(tiff, 0);
        tiff.append(value);
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;

    QByteArray segment("\xFF\xE1", 2);
    // The length is big-endian, unlike the TIFF inside, and counts its own two bytes but not the
    // marker. An empty text gives a payload of 32 bytes, so 34 is written as 00 22.
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    segment.append(payload);

    QByteArray jpeg(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    jpeg.insert(2, segment); // right after the start-of-image marker
    return jpeg;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An 8-bit RGB TIFF photo with an image description of `text`.
bool writeTiffWithDescription(const QString &path, const QByteArray &text, int seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    cv::Mat rgb;
    // OpenCV keeps blue first, while the TIFF is declared as RGB, so the channels are swapped
    // before the rows are written.
    cv::cvtColor(CliTest::photo(64, 48, seed, CV_8U), rgb, cv::COLOR_BGR2RGB);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rgb.rows));
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, text.constData());
    bool ok = true;
    for (int y = 0; y < rgb.rows && ok; ++y)
        ok = TIFFWriteScanline(tiff, rgb.ptr(y), uint32_t(y), 0) >= 0;
    // The handle is closed after a failed row too; closing is also what completes the file on
    // disk.
    TIFFClose(tiff);
    return ok;
}

// The text of `tag` in a TIFF file's first directory.
QByteArray tiffText(const QString &path, int tag)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return "<unreadable>";
    char *text = nullptr;
    const QByteArray value = TIFFGetField(tiff, ttag_t(tag), &text) && text ? QByteArray(text) : QByteArray("<none>");
    TIFFClose(tiff);
    return value;
}

// The name serves twice: as part of the run name and as the entry name expected in the log.
struct TagCase
{
    const char *name;
    int tag;
};

const TagCase tagCases[] = {
    {"ImageDescription", 0x010E},
    {"Artist", 0x013B},
    {"Copyright", 0x8298},
};

// Each word is both the value of -f and the suffix expected on the outputs. With three tags this
// makes twelve runs.
const char *const formats[] = {"jpg", "png", "tiff", "dng"};

} // namespace

class tst_CliHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyTextTag_data();
    void emptyTextTag();
    void textTooLongForJpeg();
    void textTagStillCopied();

private:
    // The runs get the same relative names on their command lines, so m_dir has to be their
    // working folder as well.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
};

void tst_CliHostile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QList<QPair<QString, QStringList>> runs;
    int seed = 1;
    for (const TagCase &tag : tagCases) {
        for (const char *format : formats) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(tag.name), QLatin1String(format));
            // The hostile image between two ordinary ones.
            QVERIFY(CliTest::writePhoto(path(name + "/in/a.jpg"), 64, 48, seed++));
            QVERIFY(writeFile(path(name + "/in/b.jpg"), jpegWithTextTag(tag.tag, QByteArray(), seed++)));
            QVERIFY(CliTest::writePhoto(path(name + "/in/c.jpg"), 64, 48, seed++));
            runs.append({name, {"-f", format, "-o", name + "/out", name + "/in/a.jpg", name + "/in/b.jpg",
                                name + "/in/c.jpg"}});
        }
    }
    // A text longer than a JPEG metadata block can hold.
    QVERIFY(CliTest::writePhoto(path("long/in/a.jpg"), 64, 48, seed++));
    // The length field of a JPEG segment has two bytes and ends at 65535, so 70000 characters
    // cannot fit in one; a TIFF holds them without trouble.
    QVERIFY(writeTiffWithDescription(path("long/in/b.tif"), QByteArray(70000, 'x'), seed++));
    QVERIFY(CliTest::writePhoto(path("long/in/c.jpg"), 64, 48, seed++));
    runs.append({"long", {"-f", "jpg", "-o", "long/out", "long/in/a.jpg", "long/in/b.tif", "long/in/c.jpg"}});
    // A text with a value is still carried over.
    QVERIFY(writeFile(path("kept/in/d.jpg"), jpegWithTextTag(0x010E, "A quiet harbour", seed++)));
    runs.append({"kept", {"-f", "tiff", "-o", "kept/out", "kept/in/d.jpg"}});
    // All inputs have to exist by now, since the batches run here and the test functions only read
    // what they left.
    m_results = CliTest::runMany(runs, m_dir.path());
}

void tst_CliHostile::emptyTextTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("entry");
    for (const TagCase &tag : tagCases) {
        for (const char *format : formats) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(tag.name), QLatin1String(format));
            QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(format)
                                            << QString::fromLatin1(tag.name);
        }
    }
}

void tst_CliHostile::emptyTextTag()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, entry);
    // An unknown name would give a default-constructed result here, not an error.
    const CliTest::Result run = m_results.value(name);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));

    // Every image of the batch is written whole, and nothing else is left.
    const QStringList expected{"a." + format, "b." + format, "c." + format};
    QCOMPARE(CliTest::filesBelow(path(name + "/out")), expected);
    const QString saved = name + "/out/b." + format;
    QVERIFY2(run.logHas(QStringLiteral("[CLI] Saved file: \"%1\"").arg(saved)), qPrintable(run.err));
    if (format == QLatin1String("dng")) {
        QVERIFY(tiffText(path(saved), 0x010E) != "<unreadable>");
    } else {
        const cv::Mat image = cv::imread(QFile::encodeName(path(saved)).toStdString(), cv::IMREAD_UNCHANGED);
        QVERIFY(!image.empty());
        QVERIFY(image.cols >= 64 && image.rows >= 48);
    }

    // The entry left out is named.
    QVERIFY2(run.log.filter(QStringLiteral("metadata entry \"%1\"").arg(entry)).size() == 1, qPrintable(run.err));
}

void tst_CliHostile::textTooLongForJpeg()
{
    const CliTest::Result run = m_results.value("long");
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    const QStringList written = CliTest::filesBelow(path("long/out"));
    QCOMPARE(written.size(), 3);
    for (const QString &file : written) {
        const cv::Mat image = cv::imread(QFile::encodeName(path("long/out/" + file)).toStdString());
        QVERIFY2(!image.empty(), qPrintable(file));
    }
    QVERIFY2(run.log.filter(QStringLiteral("metadata entry \"ImageDescription\"")).size() == 1, qPrintable(run.err));
}

void tst_CliHostile::textTagStillCopied()
{
    const CliTest::Result run = m_results.value("kept");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(path("kept/out")), QStringList{"d.tiff"});
    QCOMPARE(tiffText(path("kept/out/d.tiff"), 0x010E), QByteArray("A quiet harbour"));
    // The counterpart of the other tests: an entry that is carried over must not be reported.
    QVERIFY(run.log.filter(QStringLiteral("metadata entry")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliHostile)
#include "tst_cli_hostile.moc"
