#pragma once
#include <opencv2/core.hpp>
namespace masks {
// The area-averaged reduction of 8-bit three-channel pixels to `size`, the
// same to the bit as cv::resize(src, dst, size, 0, 0, cv::INTER_AREA): the
// same cell weights, the same float sums in the same order and the same
// rounding, or for whole factors the same integer sums, at about a third of
// its cost. False (dst untouched) where it does not take the case: other
// types, a side that grows or keeps its size, and halving both sides, which
// the library rounds its own way in its vector code.
bool areaReduce8u3(const cv::Mat &src, cv::Size size, cv::Mat &dst);
// areaReduce8u3 where it takes the case, cv::resize's INTER_AREA elsewhere.
void reduceArea(const cv::Mat &src, cv::Size size, cv::Mat &dst);
}
