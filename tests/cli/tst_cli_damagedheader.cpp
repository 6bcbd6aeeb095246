// Command-line runs on photos with a damaged field the image library would
// take as it is: a JPEG, PNG or TIFF whose embedded colour profile has sizes
// or offsets pointing past its end, a BMP whose run-length compression does
// not go with its bits per pixel. Such a photo is refused with a message
// naming it, the batch goes on, and photos with a sound profile (in one JPEG
// segment or several) or a sound BMP are still read.

#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>
#include <zlib.h>

#include "CliTestSupport.h"

namespace {

void put16(QByteArray &bytes, quint32 value)
{
    bytes.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

enum class Damage { None, TextPastEnd, TextPastEndWrongChecksum, TagPastEnd, SizeBeyondBytes, RunLengthWith24Bits };

// A display profile with one tag: its description, a one-record 'mluc'
// text. `damage` makes one of its sizes or offsets lie.
QByteArray profile(Damage damage)
{
    const QString text = QStringLiteral("Seed display");
    QByteArray desc("mluc\0\0\0\0", 8);
    put32(desc, 1);                          // records
    put32(desc, 12);                         // record size
    desc.append("enUS");
    const bool textPastEnd = damage == Damage::TextPastEnd || damage == Damage::TextPastEndWrongChecksum;
    put32(desc, textPastEnd ? 0x5300 : quint32(text.size() * 2));
    put32(desc, 28);                         // text offset in the tag
    for (const QChar c : text)
        put16(desc, c.unicode());

    QByteArray header(128, '\0');
    header.replace(4, 4, "none");
    header.replace(8, 4, QByteArray("\x04\x30\0\0", 4));
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    QByteArray bytes = header;
    put32(bytes, 1);                         // tags
    bytes.append("desc");
    put32(bytes, 144);
    put32(bytes, damage == Damage::TagPastEnd ? quint32(desc.size() + 4000) : quint32(desc.size()));
    bytes.append(desc);
    QByteArray size;
    put32(size, damage == Damage::SizeBeyondBytes ? quint32(bytes.size() + 1000) : quint32(bytes.size()));
    bytes.replace(0, 4, size);
    return bytes;
}

// A JPEG photo with `icc` in `segments` APP2 segments right after the start.
QByteArray jpegWithProfile(const QByteArray &icc, int segments, int seed)
{
    std::vector<uchar> encoded;
    if (!cv::imencode(".jpg", CliTest::photo(64, 48, seed, CV_8U), encoded))
        return {};
    QByteArray app2;
    const qsizetype part = (icc.size() + segments - 1) / segments;
    for (int i = 0; i < segments; ++i) {
        const QByteArray chunk = icc.mid(i * part, part);
        app2.append("\xFF\xE2", 2);
        put16(app2, quint32(2 + 14 + chunk.size()));
        app2.append("ICC_PROFILE\0", 12).append(char(i + 1)).append(char(segments)).append(chunk);
    }
    QByteArray bytes(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    bytes.insert(2, app2);
    return bytes;
}

void putChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    put32(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    put32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// A PNG photo with `icc` in its iCCP chunk; with `wrongChecksum` the zlib
// checksum of the compressed profile is wrong.
QByteArray pngWithProfile(const QByteArray &icc, bool wrongChecksum, int seed)
{
    std::vector<uchar> encoded;
    if (!cv::imencode(".png", CliTest::photo(64, 48, seed, CV_8U), encoded))
        return {};
    QByteArray iccp("Seed\0\0", 6);
    iccp.append(qCompress(icc).mid(4)); // a zlib stream, without Qt's length
    if (wrongChecksum)
        iccp[iccp.size() - 1] = char(iccp.at(iccp.size() - 1) ^ 0x5A);
    QByteArray chunk;
    putChunk(chunk, "iCCP", iccp);
    QByteArray bytes(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    bytes.insert(8 + 25, chunk); // after the signature and IHDR
    return bytes;
}

// A TIFF photo with `icc` as its profile.
bool writeTiffWithProfile(const QString &path, const QByteArray &icc, int seed)
{
    const cv::Mat bgr = CliTest::photo(64, 48, seed, CV_8U);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bgr.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bgr.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(bgr.rows));
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    bool ok = true;
    for (int y = 0; y < bgr.rows && ok; ++y) {
        std::vector<uchar> row(size_t(bgr.cols) * 3);
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            row[size_t(x) * 3] = p[2];
            row[size_t(x) * 3 + 1] = p[1];
            row[size_t(x) * 3 + 2] = p[0];
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y)) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// A 24-bit BMP photo; with `damage` RunLengthWith24Bits its header names
// run-length 8 compression and its data starts with one run and the end.
QByteArray bmp(Damage damage, int seed)
{
    std::vector<uchar> encoded;
    if (!cv::imencode(".bmp", CliTest::photo(64, 48, seed, CV_8U), encoded))
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    if (damage == Damage::RunLengthWith24Bits) {
        bytes[30] = 1;
        bytes.replace(54, 4, QByteArray("\x10\x02\x00\x01", 4));
    }
    return bytes;
}

struct HeaderCase {
    const char *name;
    const char *format;
    Damage damage;
    int segments; // JPEG segments
};

const HeaderCase cases[] = {
    {"sound-jpg", "jpg", Damage::None, 1},
    {"sound-in-two-segments-jpg", "jpg", Damage::None, 2},
    {"sound-png", "png", Damage::None, 1},
    {"sound-tif", "tif", Damage::None, 1},
    {"text-past-end-jpg", "jpg", Damage::TextPastEnd, 1},
    {"text-past-end-in-two-segments-jpg", "jpg", Damage::TextPastEnd, 2},
    {"text-past-end-png", "png", Damage::TextPastEnd, 1},
    {"text-past-end-wrong-checksum-png", "png", Damage::TextPastEndWrongChecksum, 1},
    {"text-past-end-tif", "tif", Damage::TextPastEnd, 1},
    {"tag-past-end-jpg", "jpg", Damage::TagPastEnd, 1},
    {"tag-past-end-tif", "tif", Damage::TagPastEnd, 1},
    {"size-beyond-bytes-jpg", "jpg", Damage::SizeBeyondBytes, 1},
    {"sound-bmp", "bmp", Damage::None, 1},
    {"run-length-with-24-bits-bmp", "bmp", Damage::RunLengthWith24Bits, 1},
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_CliDamagedHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedHeader_data();
    void damagedHeader();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
};

void tst_CliDamagedHeader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QList<QPair<QString, QStringList>> runs;
    int seed = 1;
    for (const HeaderCase &c : cases) {
        const QString name = QLatin1String(c.name);
        const QString format = QLatin1String(c.format);
        // The photo with the profile between two ordinary ones.
        QVERIFY(CliTest::writePhoto(path(name + "/in/a.jpg"), 64, 48, seed++));
        const QString b = path(name + "/in/b." + format);
        const QByteArray icc = profile(c.damage);
        if (format == QLatin1String("jpg"))
            QVERIFY(writeBytes(b, jpegWithProfile(icc, c.segments, seed++)));
        else if (format == QLatin1String("bmp"))
            QVERIFY(writeBytes(b, bmp(c.damage, seed++)));
        else if (format == QLatin1String("png"))
            QVERIFY(writeBytes(b, pngWithProfile(icc, c.damage == Damage::TextPastEndWrongChecksum, seed++)));
        else
            QVERIFY(writeTiffWithProfile(b, icc, seed++));
        QVERIFY(CliTest::writePhoto(path(name + "/in/c.jpg"), 64, 48, seed++));
        // Written as JPEG: the point is the reading.
        runs.append({name, {"-f", "jpg", "-o", name + "/out", name + "/in/a.jpg", name + "/in/b." + format,
                            name + "/in/c.jpg"}});
    }
    m_results = CliTest::runMany(runs, m_dir.path());
}

void tst_CliDamagedHeader::damagedHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("damaged");
    for (const HeaderCase &c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.format)
                              << (c.damage != Damage::None);
}

void tst_CliDamagedHeader::damagedHeader()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(bool, damaged);
    const CliTest::Result run = m_results.value(name);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QVERIFY(run.logHas(QStringLiteral("[CLI] Finished processing all images")));
    const QString photo = name + "/in/b." + format;
    if (!damaged) {
        QCOMPARE(run.exitCode, 0);
        // Written as JPEG, under the extension the input had if it was one.
        const QString b = format == QLatin1String("jpg") ? QStringLiteral("b.jpg") : QStringLiteral("b.jpeg");
        QCOMPARE(CliTest::filesBelow(path(name + "/out")), (QStringList{"a.jpg", b, "c.jpg"}));
        return;
    }
    QCOMPARE(run.exitCode, 1);
    // The damaged photo is named and why it was refused.
    QVERIFY2(run.out.contains(QStringLiteral("Skipping image due to error: ") + photo), qPrintable(run.out));
    QVERIFY2(run.logHas(QStringLiteral("[CLI] Image Reader returned error: \"The file is damaged or incomplete.\" for \"%1\"")
                            .arg(photo)),
             qPrintable(run.err));
    // The others are written whole; nothing else is left, no temporary file.
    QCOMPARE(CliTest::filesBelow(path(name + "/out")), (QStringList{"a.jpg", "c.jpg"}));
    for (const QString &file : {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}) {
        const cv::Mat image = cv::imread(QFile::encodeName(path(name + "/out/" + file)).toStdString());
        QVERIFY2(!image.empty() && image.cols * 48 == image.rows * 64, qPrintable(file));
    }
}

QTEST_GUILESS_MAIN(tst_CliDamagedHeader)
#include "tst_cli_damagedheader.moc"
