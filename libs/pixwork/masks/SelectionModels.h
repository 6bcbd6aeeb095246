#pragma once
#include <opencv2/core.hpp>
#include <atomic>
#include <string>
#include <vector>
namespace masks {
// What the analysis already knows of the image; empty members are measured here when a model needs them.
struct ModelHints {
    std::vector<cv::Rect2d> faces;   // input pixels
    cv::Mat saliency;                // CV_8U 0/255, any resolution (scaled to the image)
    std::vector<cv::Rect> textRegions; // input pixels
};
// The selection of one model over the whole image: CV_8U 0..255 of pixels.size(); an empty Mat for an
// unknown model or when cancelled. pixels: 8/16-bit or float, 1/3/4 channels, RGB order.
// Models: "All", "none", "Subject", "Background", "Portrait", "Landscape", "Sky", "Text Recovery".
// sensitivity 0..1, 0.5 neutral (moves the threshold).
cv::Mat modelMask(const cv::Mat &pixels, const std::string &model, double sensitivity,
                  const ModelHints &hints, const std::atomic_bool *cancel = nullptr);
// The subject's colour-cut input, for measuring the cut: the cut copy (8-bit RGB, about a tenth of a
// megapixel) and its trimap of cv::GC_* values before the cut; both empty when nothing stands out (or
// for pictures under 32 pixels a side, which are measured enlarged).
struct CutInput { cv::Mat image, trimap; };
CutInput subjectCutInput(const cv::Mat &pixels, double sensitivity, const ModelHints &hints);
// Superpixels at a grain of 0.5 / 0.25 / 0.125 (coarse to fine): labels CV_32S on a reduced copy,
// 0..count-1, each label one connected region, the same for the same pixels and grain on every run.
struct Superpixels { cv::Mat labels; double scale = 1.0; /* label pixels per input pixel */ int count = 0; };
Superpixels superpixels(const cv::Mat &pixels, double grain);
// Object brush: the reduced image and colour-cut state, built once per image (cacheSamEncoder).
struct ObjectEncoder { cv::Mat image; double scale = 1.0; /* encoder pixels per input pixel */
                      cv::Mat regions; /* CV_32S at encoder size: the parts of the picture, for the hover */ };
ObjectEncoder prepareObjectEncoder(const cv::Mat &pixels);
// The object a stroke marks (seed: CV_8U input-size 0/255 stroke area), CV_8U 0..255 at input size.
cv::Mat objectMask(const ObjectEncoder &encoder, const cv::Mat &seed, cv::Size inputSize);
// The object under a point (hover), CV_8U at encoder size; empty when none.
cv::Mat objectAtPoint(const ObjectEncoder &encoder, cv::Point2d inputPoint);
// Softens a mask's edge over radiusPx input pixels (0: unchanged).
cv::Mat featherMask(const cv::Mat &mask, double radiusPx);
}
