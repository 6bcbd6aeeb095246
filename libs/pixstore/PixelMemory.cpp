#include "PixelMemory.h"
#include "PixelReserve.h"

#include <opencv2/core.hpp>
#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

// Maps `bytes` (a multiple of HugePage) at a HugePage boundary and asks for
// large pages; nullptr when the system has no memory to give.
void *mapLarge(std::size_t bytes)
{
    const std::size_t span = bytes + HugePage;
    void *raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Keep only the aligned part of the mapping.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, HugePage);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + bytes)
        ::munmap(reinterpret_cast<void *>(aligned + bytes), end - (aligned + bytes));
    void *data = reinterpret_cast<void *>(aligned);
    ::madvise(data, bytes, MADV_HUGEPAGE); // advice only: small pages where refused
    return data;
}

PixelMemory::Reserve &reserve()
{
    // Outlives every matrix.
    static auto *instance = new PixelMemory::Reserve(PixelMemory::ReserveBytes, PixelMemory::ReservePerSize,
                                                     {mapLarge, [](void *data, std::size_t bytes) { ::munmap(data, bytes); }});
    return *instance;
}

// The standard matrix allocator, with the large buffers mapped in large pages
// and reused through the reserve.
class LargePageAllocator : public cv::MatAllocator
{
public:
    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data0, size_t *step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        uchar *data = static_cast<uchar *>(data0);
        if (!data) {
            if (total >= PixelMemory::LargeBufferBytes) {
                data = static_cast<uchar *>(reserve().acquire(roundUp(total, HugePage)));
                if (!data)
                    CV_Error_(cv::Error::StsNoMem, ("Failed to map %zu bytes", total));
            } else {
                data = static_cast<uchar *>(cv::fastMalloc(total));
            }
        }
        auto *u = new cv::UMatData(this);
        u->data = u->origdata = data;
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
        CV_Assert(u->urefcount == 0);
        CV_Assert(u->refcount == 0);
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            if (u->size >= PixelMemory::LargeBufferBytes)
                reserve().release(u->origdata, roundUp(u->size, HugePage));
            else
                cv::fastFree(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }
};

std::atomic<bool> configured{false};

// The thread whose large releases go to the releaser, once named.
std::atomic<std::thread::id> releasingAwayFrom{};

// One thread that runs the releases handed to it, in order. Never destroyed
// and never joined: an image may be released during the program's exit.
class Releaser
{
public:
    Releaser()
    {
        std::thread([this] { run(); }).detach();
    }

    void add(std::function<void()> release)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(release));
            ++m_added;
        }
        m_wake.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t target = m_added;
        m_wake.wait(lock, [&] { return m_done >= target; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty(); });
            std::function<void()> release = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            release();
            release = nullptr; // whatever it held goes here too
            lock.lock();
            ++m_done;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::uint64_t m_added = 0;
    std::uint64_t m_done = 0;
};

Releaser &releaser()
{
    static Releaser *instance = new Releaser;
    return *instance;
}

} // namespace

namespace PixelMemory {

void configureAllocator()
{
    ::mallopt(M_ARENA_MAX, ArenaCount);
}

void configureForBatch()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Matrices made from now on use it; older ones keep their allocator.
        // Never destroyed: matrices kept by threads or statics may be freed
        // during the program's exit, after every static object is gone.
        static auto *allocator = new LargePageAllocator;
        cv::Mat::setDefaultAllocator(allocator);
        configured = true;
    });
}

bool isConfiguredForBatch()
{
    return configured;
}

void trimReserve()
{
    reserve().dropUnused();
}

void trim()
{
    trimReserve();
    // Pages the C library holds free in its arenas (tile scratch, file
    // buffers) go back as well; what stays allocated is untouched.
    ::malloc_trim(0);
}

std::size_t reservedBytes()
{
    return reserve().keptBytes();
}

std::int64_t usableBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::int64_t usable = pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : std::int64_t(8) << 30;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit {};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            usable = std::min(usable, std::int64_t(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)));
    }
    // The memory limit of the control group: version 2 ("max" when none),
    // else version 1 (a huge number when none).
    std::string group;
    {
        std::ifstream groups("/proc/self/cgroup");
        std::string line;
        while (std::getline(groups, line)) {
            if (line.rfind("0::", 0) == 0)
                group = line.substr(3);
        }
    }
    for (const std::string &path : {"/sys/fs/cgroup" + group + "/memory.max",
                                    std::string("/sys/fs/cgroup/memory/memory.limit_in_bytes")}) {
        std::ifstream file(path);
        std::string value;
        if (!(file >> value))
            continue;
        if (value != "max" && !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
            try {
                usable = std::min(usable, std::int64_t(std::stoll(value)));
            } catch (const std::exception &) {
                // beyond 64 bits: no limit
            }
        }
        break;
    }
    return usable;
}

void releaseAwayFromThisThread()
{
    (void)releaser(); // its thread starts now, not within a release
    releasingAwayFrom = std::this_thread::get_id();
}

void release(std::size_t bytes, std::function<void()> release)
{
    if (bytes >= ReleaseAwayBytes && std::this_thread::get_id() == releasingAwayFrom.load())
        releaser().add(std::move(release));
    else
        release();
}

void waitForReleases()
{
    if (releasingAwayFrom.load() != std::thread::id())
        releaser().waitForAll();
}

std::int64_t requestBudget()
{
    return usableBytes() / 10 * 6;
}

} // namespace PixelMemory
