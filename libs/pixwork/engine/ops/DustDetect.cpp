// Dust and scratch detection on scans.

#include "engine/ops/DustDetect.h"

namespace pixwork {

cv::Mat detectDust(const cv::Mat &pixels, const std::atomic_bool *cancel)
{
    if (cancel && cancel->load())
        return {};
    return cv::Mat::zeros(pixels.size(), CV_8U);
}

} // namespace pixwork
