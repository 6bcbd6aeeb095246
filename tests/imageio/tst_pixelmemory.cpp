// The batch set-up of the pixel memory: large matrices in their own large-page
// mappings, everything else as before, and nothing kept after a release.
#include "Fixtures.h"

#include "ImageCodec.h"
#include "engine/Pipeline.h"
#include "PixelMemory.h"

#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool largePagesOnRequest()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
}

// The standard allocation, with the thread each matrix was freed on.
class RecordingAllocator : public cv::MatAllocator
{
public:
    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data0, size_t *step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step)
                step[i] = total;
            total *= size_t(sizes[i]);
        }
        auto *u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar *>(data0 ? data0 : cv::fastMalloc(total));
        u->size = total;
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData *u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData *u) const override
    {
        if (!u)
            return;
        {
            std::lock_guard lock(mutex);
            freedOn.push_back(std::this_thread::get_id());
        }
        if (!(u->flags & cv::UMatData::USER_ALLOCATED))
            cv::fastFree(u->origdata);
        delete u;
    }

    std::vector<std::thread::id> freed() const
    {
        std::lock_guard lock(mutex);
        return freedOn;
    }

private:
    mutable std::mutex mutex;
    mutable std::vector<std::thread::id> freedOn;
};

// The C library's arenas: one "heap" each in its report.
int arenaCount()
{
    char *text = nullptr;
    std::size_t size = 0;
    FILE *stream = ::open_memstream(&text, &size);
    if (!stream)
        return -1;
    ::malloc_info(0, stream);
    std::fclose(stream);
    const QByteArray report(text, qsizetype(size));
    std::free(text);
    return int(report.count("<heap nr="));
}

} // namespace

class TestPixelMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matricesBehaveAsBefore_data();
    void matricesBehaveAsBefore();
    void largeBuffersFaultInLargePages();
    void reusesReleasedBuffers();
    void releasedBuffersGoBack();
    void burstOfOneSizeKeepsTwo();
    void readsAndWritesImages();
    void trimKeepsOnlyWhatIsTakenAgain();
    void trimReserveLeavesTheLibraryPages_data();
    void trimReserveLeavesTheLibraryPages();
    void batchExportLeavesNoIdleResult_data();
    void batchExportLeavesNoIdleResult();
    void guiThreadHandsLargeImagesAway_data();
    void guiThreadHandsLargeImagesAway();
    void threadsShareTheArenas();
};

void TestPixelMemory::initTestCase()
{
    // As the program does, before any thread starts.
    PixelMemory::configureAllocator();
    const cv::Mat before(4000, 3000, CV_8UC3, cv::Scalar(1, 2, 3));
    QVERIFY(!PixelMemory::isConfiguredForBatch());
    PixelMemory::configureForBatch();
    PixelMemory::configureForBatch(); // a second call changes nothing
    QVERIFY(PixelMemory::isConfiguredForBatch());
    // A matrix made before still works and is freed by its own allocator.
    cv::Mat copy = before.clone();
    QCOMPARE(cv::sum(copy)[2], 3.0 * 4000 * 3000);
}

void TestPixelMemory::matricesBehaveAsBefore_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("type");
    QTest::newRow("small") << 17 << 23 << CV_8UC3;
    QTest::newRow("just below the threshold") << 1 << int(PixelMemory::LargeBufferBytes) - 1 << CV_8UC1;
    QTest::newRow("at the threshold") << 1 << int(PixelMemory::LargeBufferBytes) << CV_8UC1;
    QTest::newRow("12 MP RGB") << 3000 << 4000 << CV_8UC3;
    QTest::newRow("12 MP float, odd size") << 3001 << 3999 << CV_32FC3;
}

void TestPixelMemory::matricesBehaveAsBefore()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, type);

    cv::Mat a(rows, cols, type);
    cv::randu(a, 0, 200);
    if (a.total() * a.elemSize() >= PixelMemory::LargeBufferBytes)
        QCOMPARE(reinterpret_cast<quintptr>(a.data) % (2u << 20), quintptr(0));
    cv::Mat b = a.clone();
    QCOMPARE(cv::norm(a, b, cv::NORM_INF), 0.0);
    // Last byte of the buffer is writable and kept.
    b.ptr<uchar>(rows - 1)[cols * b.elemSize() - 1] = 7;
    QCOMPARE(int(b.ptr<uchar>(rows - 1)[cols * b.elemSize() - 1]), 7);
    cv::Mat sum;
    cv::add(a, b, sum);
    QCOMPARE(sum.size(), a.size());
    // Views share the buffer and outlive the matrix they came from.
    cv::Mat view = b(cv::Rect(0, rows / 2, cols / 2, rows - rows / 2));
    b.release();
    a.release();
    view.setTo(cv::Scalar::all(1));
    QCOMPARE(cv::sum(view.reshape(1))[0], double(view.total() * view.channels()));

    // Pixels of the caller are never freed by the allocator.
    std::vector<uchar> own(size_t(rows) * cols * CV_ELEM_SIZE(type), 3);
    {
        cv::Mat wrapped(rows, cols, type, own.data());
        wrapped.setTo(cv::Scalar::all(5));
    }
    const cv::Mat kept(rows, cols, type, own.data());
    QCOMPARE(cv::norm(kept, cv::NORM_INF), 5.0);
}

void TestPixelMemory::largeBuffersFaultInLargePages()
{
    if (!largePagesOnRequest())
        QSKIP("this system gives no large pages");
    const long before = minorFaults();
    cv::Mat image(3000, 4000, CV_8UC3);
    image.setTo(cv::Scalar(9, 8, 7));
    const long faults = minorFaults() - before;
    // 36 MB in 4 kB pages would take about 8800 faults.
    QVERIFY2(faults < 4400, qPrintable(QString::number(faults)));
}

void TestPixelMemory::reusesReleasedBuffers()
{
    uchar *first = nullptr;
    {
        cv::Mat image(3000, 4000, CV_8UC3);
        image.setTo(cv::Scalar(1, 2, 3));
        first = image.data;
    }
    QVERIFY(PixelMemory::reservedBytes() >= size_t(3000) * 4000 * 3);
    // The same size again: the same memory, with no fault and all pixels writable.
    const long before = minorFaults();
    cv::Mat again(3000, 4000, CV_8UC3);
    again.setTo(cv::Scalar(4, 5, 6));
    QCOMPARE(again.data, first);
    QVERIFY2(minorFaults() - before < 10, qPrintable(QString::number(minorFaults() - before)));
    QCOMPARE(cv::sum(again)[2], 6.0 * 4000 * 3000);
    // Another size gets its own buffer.
    cv::Mat other(2999, 4000, CV_8UC3);
    QVERIFY(other.data != first);
}

void TestPixelMemory::releasedBuffersGoBack()
{
    const qint64 start = residentKb();
    QVERIFY(start > 0);
    for (int i = 0; i < 30; ++i) {
        cv::Mat image(3000 + 16 * i, 4000, CV_32FC3); // 144 MB and more, each a new size
        image.setTo(cv::Scalar::all(i));
    }
    // Many at once, then all released.
    {
        std::vector<cv::Mat> held;
        for (int i = 0; i < 12; ++i)
            held.emplace_back(3000, 4000, CV_8UC3, cv::Scalar::all(i));
    }
    QVERIFY(PixelMemory::reservedBytes() <= PixelMemory::ReserveBytes);
    const qint64 end = residentKb();
    const qint64 allowed = qint64(PixelMemory::ReserveBytes / 1024) + 64 * 1024;
    QVERIFY2(end - start < allowed, qPrintable(QString("%1 kB more").arg(end - start)));
}

// A batch frees the images it read ahead in bursts: of one size only the
// two newest stay for reuse, the others go back to the system, while a
// buffer of another size kept before stays.
void TestPixelMemory::burstOfOneSizeKeepsTwo()
{
    uchar *otherData = nullptr;
    {
        cv::Mat other(1000, 2000, CV_32FC3, cv::Scalar::all(1)); // 24 MB, a size no other test uses
        otherData = other.data;
    }
    const size_t withOther = PixelMemory::reservedBytes();
    std::vector<uchar *> newest;
    {
        std::vector<cv::Mat> held;
        for (int i = 0; i < 5; ++i)
            held.emplace_back(3000, 4000, CV_8UC3, cv::Scalar::all(i));
        newest = {held[3].data, held[4].data};
    }
    // Released in order: only the last two are kept.
    QVERIFY2(PixelMemory::reservedBytes() <= withOther + 2 * size_t(3000) * 4000 * 3,
             qPrintable(QString::number(PixelMemory::reservedBytes())));
    cv::Mat a(3000, 4000, CV_8UC3), b(3000, 4000, CV_8UC3);
    QVERIFY(a.data == newest[0] || a.data == newest[1]);
    QVERIFY(b.data == newest[0] || b.data == newest[1]);
    QVERIFY(a.data != b.data);
    // The buffer of the other size is still there to be taken.
    const cv::Mat other(1000, 2000, CV_32FC3);
    QCOMPARE(other.data, otherData);
}

void TestPixelMemory::readsAndWritesImages()
{
    QTemporaryDir dir;
    const cv::Mat pixels = Fixtures::pattern(2400, 1800, 3, CV_8U); // 13 MB: a large buffer
    QVERIFY(Fixtures::write(dir.filePath("in.png"), pixels));
    const ImageCodec::ReadResult read = ImageCodec::readFile(dir.filePath("in.png"));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(cv::norm(read.image.pixels(), pixels, cv::NORM_INF), 0.0);
    ImageCodec::WriteSettings settings;
    settings.format = QStringLiteral("tif");
    settings.options = {{"compression", "none"}, {"oiio:BitsPerSample", 16}};
    QVERIFY(ImageCodec::writeFile(read.image, dir.filePath("out.tif"), settings).isEmpty());
    const Fixtures::ReadBack back = Fixtures::read(dir.filePath("out.tif"));
    QVERIFY(back.ok);
    cv::Mat expected;
    pixels.convertTo(expected, CV_16U, 257.0);
    QCOMPARE(cv::norm(back.pixels, expected, cv::NORM_INF), 0.0);
}

// Once per image the command-line mode trims: a buffer kept and not taken
// again for a whole round goes back to the system, one the work takes and
// frees again each round stays for the next image.
void TestPixelMemory::trimKeepsOnlyWhatIsTakenAgain()
{
    PixelMemory::trim();
    PixelMemory::trim(); // whatever earlier tests left is gone
    QCOMPARE(PixelMemory::reservedBytes(), size_t(0));

    const size_t idleBytes = size_t(32) << 20;
    const size_t busyBytes = size_t(24) << 20;
    const auto fill = [](size_t bytes) {
        cv::Mat m(1, int(bytes), CV_8UC1);
        m.setTo(cv::Scalar::all(7));
    };
    // The smaller first: a request takes the smallest kept buffer that holds
    // it, so the other order would make both one buffer.
    fill(busyBytes);
    fill(idleBytes);
    QCOMPARE(PixelMemory::reservedBytes(), idleBytes + busyBytes);

    // Kept in this round: both stay over the first trim.
    PixelMemory::trim();
    QCOMPARE(PixelMemory::reservedBytes(), idleBytes + busyBytes);

    // The next image takes the busy size again and frees it; the idle one waits.
    uchar *busyData = nullptr;
    {
        cv::Mat again(1, int(busyBytes), CV_8UC1);
        busyData = again.data;
        again.setTo(cv::Scalar::all(9));
    }
    const qint64 before = residentKb();
    PixelMemory::trim();
    const qint64 after = residentKb();
    QVERIFY2(PixelMemory::reservedBytes() == busyBytes,
             qPrintable(QString("%1 bytes kept, expected only the busy %2").arg(PixelMemory::reservedBytes()).arg(busyBytes)));
    // The idle buffer's pages left the process.
    QVERIFY2(before - after >= qint64(idleBytes / 1024) * 9 / 10,
             qPrintable(QString("resident %1 kB before the trim, %2 kB after").arg(before).arg(after)));
    // The busy one is still served from the reserve.
    const cv::Mat third(1, int(busyBytes), CV_8UC1);
    QCOMPARE(third.data, busyData);
}

// The command-line mode trims only the reserve once per image: the pages the
// C library holds free stay for the next image's smaller buffers instead of
// being faulted in again. The window's full trim gives them back.
void TestPixelMemory::trimReserveLeavesTheLibraryPages_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("reserve only") << false;
    QTest::newRow("full") << true;
}

void TestPixelMemory::trimReserveLeavesTheLibraryPages()
{
    QFETCH(bool, full);
    PixelMemory::trim();
    PixelMemory::trim(); // whatever earlier tests kept is gone
    QCOMPARE(PixelMemory::reservedBytes(), size_t(0));
    // 96 MB of blocks the C library keeps in its heap, freed below a block
    // still in use, so that freeing them does not shrink the heap by itself.
    constexpr int blockCount = 1536;
    constexpr size_t blockBytes = 64 * 1024;
    std::vector<void *> blocks;
    for (int i = 0; i < blockCount; ++i) {
        blocks.push_back(std::malloc(blockBytes));
        std::memset(blocks.back(), 1, blockBytes);
    }
    void *pin = std::malloc(blockBytes);
    std::memset(pin, 2, blockBytes);
    for (void *block : blocks)
        std::free(block);
    const qint64 before = residentKb();
    if (full)
        PixelMemory::trim();
    else
        PixelMemory::trimReserve();
    const qint64 given = before - residentKb();
    std::free(pin);
    const qint64 freedKb = qint64(blockCount * blockBytes / 1024);
    QVERIFY2(full ? given >= freedKb * 9 / 10 : given < freedKb / 10,
             qPrintable(QString("%1 kB left the process of %2 kB freed").arg(given).arg(freedKb)));
}

void TestPixelMemory::batchExportLeavesNoIdleResult_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("returned");
    // A batch's result, once written, goes back to the allocator's reserve
    // (the next image's decode or result takes it); the window's results
    // stay in the pipeline's own pool for the next preview.
    QTest::newRow("export") << true << true;
    QTest::newRow("preview") << false << false;
}

void TestPixelMemory::batchExportLeavesNoIdleResult()
{
    QFETCH(bool, exporting);
    QFETCH(bool, returned);
    const cv::Mat pixels = Fixtures::pattern(2000, 1500, 3, CV_8U);   // 9 MB: a large buffer
    pixwork::Pipeline pipeline;
    pixwork::PipelineRequest request;
    request.requestUid = 1;
    request.image = ImageData(pixels);
    request.imageUid = QStringLiteral("pool-%1").arg(exporting);
    request.roi = QRect(0, 0, pixels.cols, pixels.rows);
    request.exporting = exporting;
    PixelMemory::trim();
    PixelMemory::trim();
    const size_t before = PixelMemory::reservedBytes();
    {
        const pixwork::PipelineResult result = pipeline.run(request, {}, [](const QString &, const QString &) {});
        QCOMPARE(cv::norm(result.image.pixels(), pixels, cv::NORM_INF), 0.0);
    }
    const size_t resultBytes = pixels.total() * pixels.elemSize();
    const size_t back = PixelMemory::reservedBytes() - before;
    QVERIFY2((back >= resultBytes) == returned,
             qPrintable(QString("%1 bytes came back to the reserve once the result was dropped (result: %2 bytes)")
                            .arg(back).arg(resultBytes)));
}

// The last holder of a photograph on the GUI thread does not free its
// pixels there; a small image, or any image on another thread, is freed at
// once where it is dropped. (Last: from here on the test's main thread
// hands its large images away.)
void TestPixelMemory::guiThreadHandsLargeImagesAway_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("onWorker");
    QTest::addColumn<bool>("away");
    QTest::newRow("12 MP on the GUI thread") << 3000 << false << true;
    // A 1024 px preview is under the large-buffer size, but the C library
    // maps it on its own.
    QTest::newRow("preview on the GUI thread") << 256 << false << true;
    QTest::newRow("thumbnail on the GUI thread") << 10 << false << false;
    QTest::newRow("12 MP on a worker") << 3000 << true << false;
}

void TestPixelMemory::guiThreadHandsLargeImagesAway()
{
    QFETCH(int, rows);
    QFETCH(bool, onWorker);
    QFETCH(bool, away);
    PixelMemory::releaseAwayFromThisThread();
    RecordingAllocator allocator;
    std::thread::id caller;
    size_t freedAtOnce = 0;
    auto drop = [&] {
        caller = std::this_thread::get_id();
        cv::Mat pixels;
        pixels.allocator = &allocator;
        pixels.create(rows, 4000, CV_8UC3);
        ImageData image(pixels);
        pixels.release();
        // Two records over one buffer: the pixels go with the last.
        ImageData tagged = image.withMetadata({{QStringLiteral("Orientation"), 1}});
        image = ImageData();
        tagged = ImageData();
        freedAtOnce = allocator.freed().size();
    };
    if (onWorker)
        std::thread(drop).join();
    else
        drop();
    if (!away)
        QCOMPARE(freedAtOnce, size_t(1));
    PixelMemory::waitForReleases();
    const std::vector<std::thread::id> freed = allocator.freed();
    QCOMPARE(freed.size(), size_t(1));
    QVERIFY2((freed.front() != caller) == away,
             away ? "the dropping thread freed the pixels" : "the pixels were freed on another thread");
}


// Threads allocating at the same time share the arenas instead of making one
// each, which would keep what each frees for that thread alone.
void TestPixelMemory::threadsShareTheArenas()
{
    constexpr int threadCount = 8;
    std::latch allocated(threadCount);
    std::latch finished(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&] {
            void *block = std::malloc(64 * 1024);
            std::memset(block, 1, 64 * 1024);
            allocated.count_down();
            finished.wait();
            std::free(block);
        });
    }
    allocated.wait();
    const int arenas = arenaCount();
    finished.count_down();
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY2(arenas >= 1 && arenas <= PixelMemory::ArenaCount,
             qPrintable(QStringLiteral("%1 arenas with %2 threads allocating at once, at most %3 expected")
                            .arg(arenas).arg(threadCount).arg(PixelMemory::ArenaCount)));
}

QTEST_GUILESS_MAIN(TestPixelMemory)
#include "tst_pixelmemory.moc"
