#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace autopilot {

// A boosted cascade of Haar stumps (the opencv-data face cascades) that
// finds exactly what cv::CascadeClassifier::detectMultiScale finds with
// outputRejectLevels: the same pyramid, the same windows in the same order
// of skipping, the same arithmetic, in about a third of the time: eight
// neighbouring windows go through the stages at a time (with AVX2; one by
// one without), the windows the first stage makes the classifier skip left
// out. Read-only once loaded, so one instance serves every thread.
class HaarCascade
{
public:
    // False for a file that is not a stump-based Haar cascade without tilted
    // features, or whose stage sums a double would not hold exactly in any
    // order (the caller then keeps OpenCV's classifier).
    bool load(const std::string &path);
    bool isLoaded() const { return !m_stages.empty(); }

    // As detectMultiScale(gray, found, rejectLevels, weights, scaleFactor,
    // minNeighbors, 0, minSize, cv::Size(), true) on an 8-bit gray image.
    void detect(const cv::Mat &gray, std::vector<cv::Rect> &found, std::vector<int> &rejectLevels,
                std::vector<double> &weights, double scaleFactor, int minNeighbors, cv::Size minSize) const;

    // The candidates before grouping, as OpenCV's detection without grouping
    // gives them (tests compare the two).
    void candidates(const cv::Mat &gray, std::vector<cv::Rect> &found, std::vector<int> &rejectLevels,
                    std::vector<double> &weights, double scaleFactor, cv::Size minSize) const;

    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
        float weight = 0;
    };
    struct Feature
    {
        Rect rects[3];
    };
    struct Stump
    {
        int feature = 0;
        float threshold = 0;
        float left = 0, right = 0;
    };
    struct Stage
    {
        int first = 0, count = 0;
        float threshold = 0;
    };

private:
    cv::Size m_window;
    std::vector<Feature> m_features;
    std::vector<Stump> m_stumps;
    std::vector<Stage> m_stages;
};

} // namespace autopilot
