#include "PixelThreads.h"

#include <OpenImageIO/imageio.h>
#include <opencv2/core/utility.hpp>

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
    OIIO::attribute("threads", threads);
    cv::setNumThreads(threads);
}

int count()
{
    return requestedCount;
}

int effectiveCount()
{
    int threads = 0;
    OIIO::getattribute("threads", threads);
    return threads;
}

} // namespace PixelThreads
