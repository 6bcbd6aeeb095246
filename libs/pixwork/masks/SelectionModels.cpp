#include "masks/SelectionModels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace masks {

cv::Mat modelMask(const cv::Mat &pixels, const std::string &model, double /*sensitivity*/,
                  const ModelHints & /*hints*/, const std::atomic_bool *cancel)
{
    if (pixels.empty() || (cancel && cancel->load()))
        return {};
    if (model == "All")
        return cv::Mat(pixels.size(), CV_8U, cv::Scalar(255));
    if (model == "none")
        return cv::Mat::zeros(pixels.size(), CV_8U);
    return {};
}

Superpixels superpixels(const cv::Mat &pixels, double grain)
{
    Superpixels out;
    if (pixels.empty())
        return out;
    const int side = std::max(4, int(std::lround(64 * std::clamp(grain, 0.05, 1.0))));
    const int cols = (pixels.cols + side - 1) / side;
    const int rows = (pixels.rows + side - 1) / side;
    out.labels.create(pixels.size(), CV_32S);
    for (int y = 0; y < pixels.rows; ++y) {
        int *row = out.labels.ptr<int>(y);
        for (int x = 0; x < pixels.cols; ++x)
            row[x] = (y / side) * cols + x / side;
    }
    out.count = cols * rows;
    return out;
}

ObjectEncoder prepareObjectEncoder(const cv::Mat & /*pixels*/) { return {}; }

cv::Mat objectMask(const ObjectEncoder & /*encoder*/, const cv::Mat & /*seed*/, cv::Size inputSize)
{
    return cv::Mat::zeros(inputSize, CV_8U);
}

cv::Mat objectAtPoint(const ObjectEncoder & /*encoder*/, cv::Point2d /*inputPoint*/) { return {}; }

cv::Mat featherMask(const cv::Mat &mask, double /*radiusPx*/) { return mask.clone(); }

} // namespace masks
