#pragma once
#include <opencv2/core.hpp>
namespace masks {
// The three region routines of the selection models, on OpenCV's core and
// imgproc alone. Each gives OpenCV's extended image processing module's
// result to the bit for the types the models pass (held to it by
// tst_selectionregions): the same float operations in the same order, the
// same tie-breaking and the same quirks.

// The guided filter of `src` (CV_32FC1) by `guide` (CV_8UC3) of its size:
// means over (2·radius+1)² windows reflected at the borders, regularised by
// eps (ximgproc::guidedFilter). CV_32FC1 of src's size.
cv::Mat guidedFilter(const cv::Mat &guide, const cv::Mat &src, int radius, double eps);

// SLICO superpixel labels (CV_32S, 0..n-1) of a CV_8UC3 Lab image after
// `iterations` rounds: seeds on a hexagonal grid `regionSize` apart, moved
// off edges, grown within twice that (ximgproc's SLICO). All 0 when the
// grid holds no seed (regionSize / 2 beyond the picture).
cv::Mat slicoLabels(const cv::Mat &lab, int regionSize, int iterations);

// Graph-based segmentation labels (CV_32S, 0..n-1 in raster order of first
// appearance) of an 8-bit image of 1 to 4 channels: a Gaussian blur of
// `sigma`, 4-neighbour edges merged while within `k`-scaled thresholds,
// then parts under `minSize` pixels merged into a neighbour
// (ximgproc::segmentation::GraphSegmentation).
cv::Mat graphSegments(const cv::Mat &image, double sigma, float k, int minSize);
}
