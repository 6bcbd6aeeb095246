#pragma once
#include <opencv2/core.hpp>
#include <atomic>
namespace pixwork {
// Specks and thin scratches of a scan: top-hat and black-hat of the luma (kernel scaled to the image size),
// thresholded at k x the median absolute deviation of the response, keeping small or thin-long components.
// pixels: 8/16-bit or float, 1/3/4 channels (RGB). Returns CV_8U 0/255 of pixels.size(), empty when cancelled.
cv::Mat detectDust(const cv::Mat &pixels, const std::atomic_bool *cancel = nullptr);
}
