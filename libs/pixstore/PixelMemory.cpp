#include "PixelMemory.h"

#include <opencv2/core.hpp>
#include <opencv2/core/mat.hpp>

#include <QDebug>

#include <atomic>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>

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

// The standard matrix allocator, with the large buffers mapped in large pages.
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
                data = static_cast<uchar *>(mapLarge(roundUp(total, HugePage)));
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
                ::munmap(u->origdata, roundUp(u->size, HugePage));
            else
                cv::fastFree(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }
};

std::atomic<bool> configured{false};

} // namespace

namespace PixelMemory {

void configureForBatch()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Matrices made from now on use it; older ones keep their allocator.
        static LargePageAllocator allocator;
        cv::Mat::setDefaultAllocator(&allocator);
        // Working buffers below the largest threshold the C library allows
        // (32 MB) come from its heaps and are reused there, instead of being
        // mapped anew each time; freed memory goes back to the system once
        // 64 MB of it lie unused at the top of a heap.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        configured = true;
        qInfo() << "Pixel memory configured for batch work";
    });
}

bool isConfiguredForBatch()
{
    return configured;
}

} // namespace PixelMemory
