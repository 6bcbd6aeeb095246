// The rules of the large-buffer reserve, over a stand-in for the system's
// mappings: which kept buffer a request takes, what goes back, and that the
// reserve never holds the process above the most its work used at once.
#include "PixelReserve.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t MB = std::size_t(1) << 20;

// Hands out address ranges that are never touched, and keeps what is mapped
// now: a range unmapped twice, or in part where nothing is mapped, fails.
class FakeSystem
{
public:
    PixelMemory::Reserve::Mapper mapper()
    {
        return {[this](std::size_t bytes) { return map(bytes); },
                [this](void *data, std::size_t bytes) { unmap(data, bytes); }};
    }

    std::size_t mappedBytes() const
    {
        std::lock_guard lock(mutex);
        std::size_t total = 0;
        for (const auto &[start, bytes] : mapped)
            total += bytes;
        return total;
    }

    int maps() const
    {
        std::lock_guard lock(mutex);
        return mapCount;
    }

    bool failed() const
    {
        std::lock_guard lock(mutex);
        return badUnmap;
    }

private:
    void *map(std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        const std::uintptr_t start = next;
        next += bytes + 64 * MB; // a gap: neighbours never merge
        mapped[start] = bytes;
        ++mapCount;
        return reinterpret_cast<void *>(start);
    }

    // A whole mapping, or the end of one.
    void unmap(void *data, std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        const auto at = reinterpret_cast<std::uintptr_t>(data);
        auto it = mapped.upper_bound(at);
        if (it == mapped.begin()) {
            badUnmap = true;
            return;
        }
        --it;
        if (at + bytes != it->first + it->second || at < it->first) {
            badUnmap = true;
            return;
        }
        if (at == it->first)
            mapped.erase(it);
        else
            it->second = at - it->first;
    }

    mutable std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> mapped;
    std::uintptr_t next = std::uintptr_t(1) << 40;
    int mapCount = 0;
    bool badUnmap = false;
};

} // namespace

class TestPixelReserve : public QObject
{
    Q_OBJECT

private slots:
    void takesTheSmallestKeptBufferThatHolds_data();
    void takesTheSmallestKeptBufferThatHolds();
    void keepsWithinTheLimits();
    void neverHoldsMoreThanThePeakInUse();
    void dropsWhatNoRequestTookForARound();
    void noBufferHandedOutTwice();
};

// Three buffers of 24, 36 and 48 MB are in use together and released; a
// request then takes the smallest that holds it, and its end goes back.
void TestPixelReserve::takesTheSmallestKeptBufferThatHolds_data()
{
    QTest::addColumn<int>("requestMb");
    QTest::addColumn<int>("takenMb");   // 0: a new mapping
    QTest::newRow("exact size") << 36 << 36;
    QTest::newRow("smaller: the next size up") << 30 << 36;
    QTest::newRow("smaller than all") << 6 << 24;
    QTest::newRow("largest") << 48 << 48;
    QTest::newRow("larger than all") << 50 << 0;
}

void TestPixelReserve::takesTheSmallestKeptBufferThatHolds()
{
    QFETCH(int, requestMb);
    QFETCH(int, takenMb);
    FakeSystem system;
    PixelMemory::Reserve reserve(256 * MB, 2, system.mapper());
    std::map<int, void *> buffers;
    for (const int mb : {24, 36, 48})
        buffers[mb] = reserve.acquire(mb * MB);
    for (const auto &[mb, data] : buffers)
        reserve.release(data, mb * MB);
    QCOMPARE(reserve.keptBytes(), 108 * MB);
    QCOMPARE(system.maps(), 3);

    void *data = reserve.acquire(requestMb * MB);
    QVERIFY(data);
    if (takenMb == 0) {
        QCOMPARE(system.maps(), 4);
        QVERIFY(std::none_of(buffers.begin(), buffers.end(), [&](const auto &b) { return b.second == data; }));
    } else {
        QCOMPARE(system.maps(), 3);
        QCOMPARE(data, buffers[takenMb]);
        QCOMPARE(reserve.keptBytes(), (108 - takenMb) * MB);
    }
    // Only what is in use or kept stays mapped: a larger buffer's end went back.
    QCOMPARE(system.mappedBytes(), reserve.inUseBytes() + reserve.keptBytes());
    QCOMPARE(reserve.inUseBytes(), requestMb * MB);
    reserve.release(data, requestMb * MB);
    QCOMPARE(reserve.inUseBytes(), std::size_t(0));
    QVERIFY(!system.failed());
}

void TestPixelReserve::keepsWithinTheLimits()
{
    FakeSystem system;
    PixelMemory::Reserve reserve(100 * MB, 2, system.mapper());
    // Five of one size in use together, then released in order: the two
    // newest stay.
    std::vector<void *> same;
    for (int i = 0; i < 5; ++i)
        same.push_back(reserve.acquire(36 * MB));
    for (void *data : same)
        reserve.release(data, 36 * MB);
    QCOMPARE(reserve.keptBytes(), 72 * MB);
    void *a = reserve.acquire(36 * MB);
    void *b = reserve.acquire(36 * MB);
    QVERIFY((a == same[3] && b == same[4]) || (a == same[4] && b == same[3]));
    reserve.release(a, 36 * MB);
    reserve.release(b, 36 * MB);
    // Over the reserve's size the oldest make room for the newest.
    void *small = reserve.acquire(30 * MB);
    QCOMPARE(small, b);   // the newest of the kept 36s, its end given back
    reserve.release(small, 30 * MB);
    QCOMPARE(reserve.keptBytes(), 66 * MB);
    std::vector<void *> more;
    for (int i = 0; i < 3; ++i)
        more.push_back(reserve.acquire(40 * MB));
    for (void *data : more)
        reserve.release(data, 40 * MB);
    QVERIFY2(reserve.keptBytes() <= 100 * MB, qPrintable(QString::number(reserve.keptBytes() / MB)));
    QCOMPARE(reserve.keptBytes(), 80 * MB);   // the last two 40s
    QCOMPARE(system.mappedBytes(), reserve.keptBytes());
    QVERIFY(!system.failed());
}

// The peak of a batch: kept buffers never stand beside the buffers in use
// beyond the most that were in use at once, whatever the order of requests.
void TestPixelReserve::neverHoldsMoreThanThePeakInUse()
{
    FakeSystem system;
    PixelMemory::Reserve reserve(256 * MB, 2, system.mapper());

    // Two images of 36 MB at once, then a 48 MB work buffer alone: the kept
    // 36s give way to it instead of standing beside it.
    void *first = reserve.acquire(36 * MB);
    void *second = reserve.acquire(36 * MB);
    reserve.release(first, 36 * MB);
    reserve.release(second, 36 * MB);
    QCOMPARE(reserve.keptBytes(), 72 * MB);
    void *work = reserve.acquire(48 * MB);
    QCOMPARE(reserve.peakInUseBytes(), 72 * MB);
    QVERIFY2(system.mappedBytes() <= 72 * MB, qPrintable(QString("%1 MB mapped").arg(system.mappedBytes() / MB)));
    reserve.release(work, 48 * MB);

    // A stream of requests of many sizes, several in use at once.
    std::mt19937 random(7);
    std::vector<std::pair<void *, std::size_t>> inUse;
    for (int step = 0; step < 2000; ++step) {
        if (inUse.size() < 6 && (inUse.empty() || random() % 2)) {
            const std::size_t bytes = (2 + random() % 40) * 2 * MB;
            void *data = reserve.acquire(bytes);
            QVERIFY(data);
            inUse.emplace_back(data, bytes);
        } else {
            const size_t index = random() % inUse.size();
            reserve.release(inUse[index].first, inUse[index].second);
            inUse.erase(inUse.begin() + qsizetype(index));
        }
        if (step % 100 == 99)
            reserve.dropUnused();
        const std::size_t mapped = system.mappedBytes();
        QVERIFY2(mapped == reserve.inUseBytes() + reserve.keptBytes() && mapped <= reserve.peakInUseBytes(),
                 qPrintable(QString("step %1: %2 MB mapped, %3 MB in use, %4 MB kept, peak in use %5 MB")
                                .arg(step).arg(mapped / MB).arg(reserve.inUseBytes() / MB)
                                .arg(reserve.keptBytes() / MB).arg(reserve.peakInUseBytes() / MB)));
    }
    // Reuse still carries the stream: far fewer mappings than requests.
    QVERIFY2(system.maps() < 500, qPrintable(QString::number(system.maps())));
    QVERIFY(!system.failed());
}

// Once per image: a kept buffer no request took since the last round goes
// back, one taken and kept again stays.
void TestPixelReserve::dropsWhatNoRequestTookForARound()
{
    FakeSystem system;
    PixelMemory::Reserve reserve(256 * MB, 2, system.mapper());
    void *busy = reserve.acquire(24 * MB);
    void *idle = reserve.acquire(32 * MB);
    reserve.release(busy, 24 * MB);
    reserve.release(idle, 32 * MB);
    reserve.dropUnused();   // both kept in this round: both stay
    QCOMPARE(reserve.keptBytes(), 56 * MB);
    void *again = reserve.acquire(24 * MB);
    QCOMPARE(again, busy);
    reserve.release(again, 24 * MB);
    reserve.dropUnused();
    QCOMPARE(reserve.keptBytes(), 24 * MB);
    QCOMPARE(system.mappedBytes(), 24 * MB);
    reserve.dropUnused();
    reserve.dropUnused();
    QCOMPARE(reserve.keptBytes(), std::size_t(0));
    QCOMPARE(system.mappedBytes(), std::size_t(0));
    QVERIFY(!system.failed());
}

// Workers take and give back at the same time: a buffer in use is never
// handed to another, and every byte ends either kept or unmapped.
void TestPixelReserve::noBufferHandedOutTwice()
{
    FakeSystem system;
    PixelMemory::Reserve reserve(256 * MB, 2, system.mapper());
    std::mutex liveMutex;
    std::map<std::uintptr_t, std::size_t> live;
    std::atomic<int> overlaps {0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&, w] {
            std::mt19937 random(unsigned(w + 1));
            std::vector<std::pair<void *, std::size_t>> held;
            for (int step = 0; step < 3000; ++step) {
                if (held.size() < 3 && (held.empty() || random() % 2)) {
                    const std::size_t bytes = (2 + random() % 20) * 2 * MB;
                    void *data = reserve.acquire(bytes);
                    const auto start = reinterpret_cast<std::uintptr_t>(data);
                    {
                        std::lock_guard lock(liveMutex);
                        auto next = live.lower_bound(start);
                        if (next != live.end() && next->first < start + bytes)
                            ++overlaps;
                        if (next != live.begin() && std::prev(next)->first + std::prev(next)->second > start)
                            ++overlaps;
                        live[start] = bytes;
                    }
                    held.emplace_back(data, bytes);
                } else {
                    const size_t index = random() % held.size();
                    {
                        std::lock_guard lock(liveMutex);
                        live.erase(reinterpret_cast<std::uintptr_t>(held[index].first));
                    }
                    reserve.release(held[index].first, held[index].second);
                    held.erase(held.begin() + qsizetype(index));
                }
                if (w == 0 && step % 200 == 199)
                    reserve.dropUnused();
            }
            for (const auto &[data, bytes] : held) {
                {
                    std::lock_guard lock(liveMutex);
                    live.erase(reinterpret_cast<std::uintptr_t>(data));
                }
                reserve.release(data, bytes);
            }
        });
    }
    for (std::thread &t : workers)
        t.join();
    QCOMPARE(overlaps.load(), 0);
    QCOMPARE(reserve.inUseBytes(), std::size_t(0));
    QCOMPARE(system.mappedBytes(), reserve.keptBytes());
    QVERIFY(reserve.keptBytes() <= std::min(256 * MB, reserve.peakInUseBytes()));
    QVERIFY(!system.failed());
}

QTEST_GUILESS_MAIN(TestPixelReserve)
#include "tst_pixelreserve.moc"
