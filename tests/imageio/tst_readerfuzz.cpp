// Runs the reader's fuzz entry point over a corpus made here: one file of
// every format the reader opens, and truncated and bit-flipped copies of
// each. A crash, a hang or an answer with both (or neither) an image and an
// error fails the test.

#include "Fixtures.h"

#include "ImageCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

class TestReaderFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void survivesDamagedFiles_data();
    void survivesDamagedFiles();

private:
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_seeds;
};

void TestReaderFuzz::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const cv::Mat rgb8 = Fixtures::pattern(48, 32, 3, CV_8U);
    const cv::Mat rgb16 = Fixtures::pattern(48, 32, 3, CV_16U);
    const QList<QPair<QString, cv::Mat>> files{
        {"a.jpg", rgb8}, {"a.png", Fixtures::pattern(48, 32, 4, CV_8U)}, {"a16.png", rgb16},
        {"a.tif", rgb16}, {"a.heic", rgb8}, {"a.webp", rgb8}, {"a.bmp", rgb8}};
    for (const auto &[name, pixels] : files) {
        QVERIFY2(Fixtures::write(m_dir.filePath(name), pixels, {{"Make", "Vorne"}}), qPrintable(name));
        m_seeds.insert(name, Fixtures::fileBytes(m_dir.filePath(name)));
    }
    // A camera's EXIF: camera, exposure and GPS directories, turned.
    QVERIFY(Fixtures::write(m_dir.filePath("exif.jpg"), rgb8,
                            {{"Make", "Vorne"}, {"Model", "VZ-1"}, {"ExposureTime", 0.004}, {"Exif:ISOSpeedRatings", 200},
                             {"Exif:LensModel", "50mm"}, {"Orientation", 6}, {"GPS:Altitude", 12.5},
                             {"GPS:LatitudeRef", "N"}, {"ImageDescription", "A caption"}}));
    m_seeds.insert("exif.jpg", Fixtures::fileBytes(m_dir.filePath("exif.jpg")));
    ImageCodec::WriteSettings dng;
    dng.format = "dng";
    dng.metadata = {{"EXIF:Make", "Vorne"}, {"EXIF:PhotographicSensitivity", 200}};
    QVERIFY(ImageCodec::writeFile(ImageData(rgb16), m_dir.filePath("a.dng"), dng).isEmpty());
    m_seeds.insert("a.dng", Fixtures::fileBytes(m_dir.filePath("a.dng")));
}

void TestReaderFuzz::survivesDamagedFiles_data()
{
    QTest::addColumn<QString>("seed");
    for (auto it = m_seeds.cbegin(); it != m_seeds.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void TestReaderFuzz::survivesDamagedFiles()
{
    QFETCH(QString, seed);
    const QByteArray original = m_seeds.value(seed);
    QVERIFY(!original.isEmpty());

    auto run = [](const QByteArray &bytes) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    };
    QElapsedTimer timer;
    timer.start();
    run(original);
    run({});
    // Cut at the header, the middle and just before the end.
    for (double share : {0.02, 0.1, 0.35, 0.6, 0.9, 0.99})
        run(original.left(int(original.size() * share)));
    // Bit flips: in the header, where sizes and offsets live, and anywhere.
    quint32 state = 0x9e3779b9u ^ quint32(qHash(seed));
    auto next = [&] { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (int variant = 0; variant < 24; ++variant) {
        QByteArray bytes = original;
        const int flips = 1 + variant % 4;
        const int span = variant < 12 ? std::min<int>(int(bytes.size()), 512) : int(bytes.size());
        for (int i = 0; i < flips; ++i) {
            const int at = int(next() % quint32(span));
            bytes[at] = char(bytes[at] ^ (1 << (next() % 8)));
        }
        run(bytes);
    }
    // Big values in the header, as a hostile file would have them.
    for (int at : {4, 8, 16, 18, 20, 22}) {
        QByteArray bytes = original;
        if (at + 4 <= bytes.size()) {
            bytes.replace(at, 4, QByteArray("\xFF\xFF\x7F\xFF", 4));
            run(bytes);
        }
    }
    // A hostile file that makes the reader hang is caught by the test's
    // time-out; speed is not measured here.
    qInfo() << "corpus ran in" << timer.elapsed() << "ms";
}

QTEST_GUILESS_MAIN(TestReaderFuzz)
#include "tst_readerfuzz.moc"
