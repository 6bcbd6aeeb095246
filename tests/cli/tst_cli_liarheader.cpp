// Command-line runs on files of a few hundred bytes whose headers claim
// enormous images: each is refused from its header, before any memory is
// spent on its pixels, with a message naming it, and the batch goes on.

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include "CliTestSupport.h"

namespace {

// The address space each run may take: far below what decoding any of the
// claimed images would need, well above what the program needs for the
// small photo beside it.
constexpr rlim_t AddressSpaceLimit = rlim_t(1536) << 20;
// The resident memory no run may exceed.
constexpr long PeakLimitKiB = 512L * 1024;

void putBig16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

void putBig32(QByteArray &bytes, quint32 value)
{
    putBig16(bytes, int(value >> 16));
    putBig16(bytes, int(value & 0xFFFF));
}

void putLittle16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void putLittle32(QByteArray &bytes, quint32 value)
{
    putLittle16(bytes, int(value & 0xFFFF));
    putLittle16(bytes, int(value >> 16));
}

// A progressive YCbCr JPEG (4:2:0) of 521 bytes: tables, the frame header
// claiming `width` × `height`, the first scan (DC of every component) and a
// few bytes of its data, then the end marker unless the file is `cutOff`.
QByteArray progressiveJpeg(int width, int height, bool cutOff = false)
{
    auto segment = [](QByteArray &out, int marker, const QByteArray &body) {
        out.append(char(0xFF)).append(char(marker));
        putBig16(out, int(body.size()) + 2);
        out.append(body);
    };
    QByteArray jpeg("\xFF\xD8", 2);
    segment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));   // quantisation table 0
    QByteArray frame;
    frame.append(char(8));
    putBig16(frame, height);
    putBig16(frame, width);
    frame.append(QByteArray("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10));
    segment(jpeg, 0xC2, frame);
    segment(jpeg, 0xC4, QByteArray("\x00\x01", 2) + QByteArray(15, '\0') + QByteArray(1, '\0'));   // one DC code
    segment(jpeg, 0xDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
    jpeg.append(QByteArray(521 - 2 - jpeg.size(), '\0'));
    jpeg.append(cutOff ? QByteArray(2, '\0') : QByteArray("\xFF\xD9", 2));
    return jpeg;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A deflate stream (zlib format) of a few zero bytes.
QByteArray zlibZeros()
{
    return qCompress(QByteArray(64, '\0')).mid(4);   // without Qt's length prefix
}

// An 8-bit RGB PNG whose header claims `width` × `height`, with one short
// data chunk.
QByteArray png(int width, int height)
{
    auto chunk = [](QByteArray &out, const char *type, const QByteArray &data) {
        putBig32(out, quint32(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        out.append(typed);
        putBig32(out, crc32(typed));
    };
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBig32(header, quint32(width));
    putBig32(header, quint32(height));
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5));
    chunk(bytes, "IHDR", header);
    chunk(bytes, "IDAT", zlibZeros());
    chunk(bytes, "IEND", {});
    return bytes;
}

// A TIFF of one directory, entries (tag, type, count, value) in tag order,
// whose one strip holds a short deflate stream.
struct Entry
{
    int tag;
    int type;   // 1 byte, 3 short, 4 long
    quint32 count;
    quint32 value;
};

QByteArray tiff(QList<Entry> entries)
{
    const QByteArray strip = zlibZeros();
    const quint32 directory = 8;
    const quint32 stripOffset = directory + 2 + quint32(entries.size() + 2) * 12 + 4;
    entries.append({273, 4, 1, stripOffset});                // strip offsets
    entries.append({279, 4, 1, quint32(strip.size())});      // strip byte counts
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    QByteArray bytes("II*\0", 4);
    putLittle32(bytes, directory);
    putLittle16(bytes, int(entries.size()));
    for (const Entry &e : entries) {
        putLittle16(bytes, e.tag);
        putLittle16(bytes, e.type);
        putLittle32(bytes, e.count);
        if (e.type == 3 && e.count == 1) {
            putLittle16(bytes, int(e.value));
            putLittle16(bytes, 0);
        } else {
            putLittle32(bytes, e.value);   // bytes in place, in file order
        }
    }
    putLittle32(bytes, 0);   // no next directory
    bytes.append(strip);
    return bytes;
}

// An 8-bit grey TIFF claiming `width` × `height` in one deflate strip.
QByteArray greyTiff(int width, int height)
{
    return tiff({{256, 4, 1, quint32(width)}, {257, 4, 1, quint32(height)}, {258, 3, 1, 8}, {259, 3, 1, 8},
                 {262, 3, 1, 1}, {277, 3, 1, 1}, {278, 4, 1, quint32(height)}});
}

// A mosaic DNG (16-bit RGGB sensor data in one deflate strip) claiming
// `width` × `height`.
QByteArray mosaicDng(int width, int height)
{
    return tiff({{254, 4, 1, 0}, {256, 4, 1, quint32(width)}, {257, 4, 1, quint32(height)}, {258, 3, 1, 16},
                 {259, 3, 1, 8}, {262, 3, 1, 32803}, {277, 3, 1, 1}, {278, 4, 1, quint32(height)},
                 {33421, 3, 2, 2u | 2u << 16}, {33422, 1, 4, 0x02010100u}, {50706, 1, 4, 0x00000401u}});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the command-line mode within the address-space limit; `peakKiB` gets
// its largest resident size when that is above every earlier child's, else 0.
CliTest::Result runLimited(const QStringList &arguments, const QString &workDir, long *peakKiB)
{
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    const CliTest::Result result = CliTest::run(arguments, workDir, 180000, CliTest::driverPath(),
                                                CliTest::resourceLimit(RLIMIT_AS, AddressSpaceLimit));
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    *peakKiB = after.ru_maxrss > before.ru_maxrss ? after.ru_maxrss : 0;
    return result;
}

QString tooLarge(int width, int height)
{
    return QStringLiteral("The image is too large (%1 × %2 pixels). Images may be at most 32000 pixels on each side.")
        .arg(width)
        .arg(height);
}

QString tooMuchMemory(int width, int height)
{
    return QStringLiteral("There is not enough memory to open the image (%1 × %2 pixels).").arg(width).arg(height);
}

} // namespace

class tst_CliLiarHeader : public QObject
{
    Q_OBJECT

private slots:
    void refusedFromHeader_data();
    void refusedFromHeader();
    void readAheadCountsDecodeMemory();
};

void tst_CliLiarHeader::refusedFromHeader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Beyond the largest side, and within it but needing more memory than
    // the run may have (the pixels alone take 1.2 GB, the coefficients as much).
    QTest::newRow("progressive jpeg, too large")
        << "bomb.jpg" << progressiveJpeg(32816, 32800) << tooLarge(32816, 32800);
    QTest::newRow("progressive jpeg, too much memory")
        << "bomb.jpg" << progressiveJpeg(20000, 20000) << tooMuchMemory(20000, 20000);
    // Within both, but far too short to hold the blocks it claims: decoding
    // it would make a grey 8000 x 8000 image of a 521-byte file.
    QTest::newRow("progressive jpeg, cut off")
        << "bomb.jpg" << progressiveJpeg(8000, 8000) << QStringLiteral("The file is damaged or incomplete.");
    // The file's contents decide, not its name.
    QTest::newRow("jpeg named png") << "bomb.png" << progressiveJpeg(32816, 32800) << tooLarge(32816, 32800);
    QTest::newRow("png") << "bomb.png" << png(40000, 40000) << tooLarge(40000, 40000);
    QTest::newRow("png, too much memory") << "bomb.png" << png(30000, 30000) << tooMuchMemory(30000, 30000);
    QTest::newRow("tiff") << "bomb.tif" << greyTiff(40000, 40000) << tooLarge(40000, 40000);
    QTest::newRow("dng") << "bomb.dng" << mosaicDng(40000, 40000) << tooLarge(40000, 40000);
    QTest::newRow("dng, too much memory") << "bomb.dng" << mosaicDng(12000, 12000) << tooMuchMemory(12000, 12000);
}

void tst_CliLiarHeader::refusedFromHeader()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("in/" + file), bytes));
    QVERIFY(bytes.size() < 1024);
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/photo.jpg")), 64, 48, 1));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    long peakKiB = 0;
    const CliTest::Result run = runLimited({QStringLiteral("-o"), QStringLiteral("out"), "in/" + file,
                                            QStringLiteral("in/photo.jpg")},
                                           dir.path(), &peakKiB);

    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    // Refused for what its header claims, with its name.
    QVERIFY2(run.out.contains(QStringLiteral("Skipping image due to error: in/") + file), qPrintable(run.out));
    QVERIFY2(run.logHas(QStringLiteral("[CLI] Image Reader returned error: \"%1\" for \"in/%2\"").arg(reason, file)),
             qPrintable(run.err));
    QVERIFY2(peakKiB < PeakLimitKiB, qPrintable(QStringLiteral("peak resident memory %1 KiB").arg(peakKiB)));

    // The photo after it is written; nothing else is left in the output folder.
    QCOMPARE(CliTest::filesBelow(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("photo.jpg")});
    const cv::Mat written =
        cv::imread(QFile::encodeName(dir.filePath(QStringLiteral("out/photo.jpg"))).toStdString());
    QVERIFY(!written.empty());
    QVERIFY(run.logHas(QStringLiteral("[CLI] Finished processing all images")));
}

// Images read ahead may hold about 1 GiB while the next one is processed;
// a read counts with the memory its header says the decode needs before it
// starts. Three cut-off files claiming 10000 × 10000 pixels (about 600 MB to
// decode each, within what the reader accepts) are read one after the other,
// not all at once.
void tst_CliLiarHeader::readAheadCountsDecodeMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList bombs{QStringLiteral("in/b1.jpg"), QStringLiteral("in/b2.jpg"), QStringLiteral("in/b3.jpg")};
    for (const QString &bomb : bombs)
        QVERIFY(writeFile(dir.filePath(bomb), progressiveJpeg(10000, 10000, true)));
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/photo.jpg")), 64, 48, 1));

    const CliTest::Result run = CliTest::run(QStringList{QStringLiteral("-o"), QStringLiteral("out")} + bombs
                                                 + QStringList{QStringLiteral("in/photo.jpg")},
                                             dir.path(), 300000);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    for (const QString &bomb : bombs)
        QVERIFY2(run.out.contains(QStringLiteral("Skipping image due to error: ") + bomb), qPrintable(run.out));
    QCOMPARE(CliTest::filesBelow(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("photo.jpg")});

    // Each read starts once the one before it has ended.
    int running = 0;
    int mostAtOnce = 0;
    for (const QString &line : run.log) {
        for (const QString &bomb : bombs) {
            if (line.startsWith(QStringLiteral("[CLI] Loading file: \"%1\"").arg(bomb)))
                mostAtOnce = std::max(mostAtOnce, ++running);
            else if (line.startsWith(QStringLiteral("Could not read image \"%1\"").arg(bomb)))
                --running;
        }
    }
    QCOMPARE(running, 0);
    QCOMPARE(mostAtOnce, 1);
}

QTEST_GUILESS_MAIN(tst_CliLiarHeader)
#include "tst_cli_liarheader.moc"
