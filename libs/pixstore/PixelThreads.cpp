/*
 * Hands one requested thread count to the image library and OpenCV, keeps the request itself (0
 * for automatic) in an atomic, and caps parallel loops at the number OpenCV then reports.
 */
#include "PixelThreads.h"

#include <opencv2/core/utility.hpp>

// TBB before Qt: its headers use a name Qt defines as a macro.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "ImageLibrary.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> requestedCount{0};
}

namespace PixelThreads {

void setCount(int count)
{
    count = std::max(0, count);
    requestedCount = count;
    const int threads = count == 0 ? QThread::idealThreadCount() : count;
    ImageLibrary::useThreads(threads);
    cv::setNumThreads(threads);
}

int count()
{
    return requestedCount;
}

int effectiveCount()
{
    if (ImageLibrary::isLoaded())
        return ImageLibrary::get()->threads();
    const int requested = requestedCount;
    return requested == 0 ? QThread::idealThreadCount() : requested;
}

void runParallel(int total, const std::function<void(int)> &fn)
{
    const auto loop = [&] { tbb::parallel_for(0, total, [&](int i) { fn(i); }); };
    const int budget = cv::getNumThreads();
    // An arena is built only when the budget is below the current arena's concurrency: with 4 of
    // 16, the loop runs in an arena of 4 slots.
    if (budget > 0 && budget < tbb::this_task_arena::max_concurrency()) {
        tbb::task_arena arena(budget);
        arena.execute(loop);
    } else {
        loop();
    }
}

} // namespace PixelThreads
