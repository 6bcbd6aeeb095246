#pragma once

// Stroke records of the brush tools turned into pixels: each stroke's area
// in input-image pixels and the strokes painted in order over a selection.
// Regular strokes are discs of TMathUtils::mapBrushSize along the points,
// the radius the overlay and the brush cursor draw with.

#include "masks/SelectionModels.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace masks {

enum class BrushKind {
    Regular,      // "basic-add", "basic-sub"
    Object,       // "basic-add-select", "basic-sub-select"
    SuperPixel,   // "add", "sub"
    Fill,         // "fill": the whole image
    Empty,        // "empty": clears the selection
};

struct Stroke
{
    QString id;
    QString mode;
    BrushKind kind = BrushKind::Regular;
    bool adds = true;
    std::vector<cv::Point2d> points;   // input pixels
    double brushSize = 50.0;           // Regular and Object brush units
    double grain = 0.25;               // Super-pixel grain
    std::vector<int> indices;          // superpixels named by the stroke itself
};

// The kind of a brush mode: "select" is the Object brush, then "basic-" the
// Regular brush, then the Super-pixel brush; "fill" and "empty" are their own.
BrushKind brushKind(const QString &mode);
Stroke parseStroke(const QVariantMap &record);
std::vector<Stroke> parseStrokes(const QVariantList &records);

// A stroke list of exactly one "empty" stroke: no selection at all.
bool isNoSelection(const QVariantList &records);

// The radius in input pixels of a Regular or Object stroke.
int strokeRadius(const Stroke &stroke, cv::Size imageSize);

// The discs of a stroke along its points: CV_8U 0/255 of imageSize.
cv::Mat discArea(const Stroke &stroke, cv::Size imageSize);
// The superpixels the stroke touches (its points, and the segments between
// them), or those it names in "indices": CV_8U 0/255 of imageSize.
cv::Mat superpixelArea(const Stroke &stroke, const Superpixels &superpixels, cv::Size imageSize);

// What Super-pixel and Object strokes need, made on first use.
struct StrokeSources
{
    std::function<Superpixels(double grain)> superpixels;
    std::function<ObjectEncoder()> encoder;
};

// The area of Super-pixel and Object strokes, under the stroke's "id".
struct StrokeArea
{
    QString id;
    cv::Mat area;   // CV_8U 0/255 of the image size
};

// Paints the strokes in order over `mask` (CV_8U of the image size): an
// adding stroke raises the mask to 255 over its area, a removing one lowers
// it to 0; "fill" selects everything and "empty" clears it. The area of each
// Super-pixel and Object stroke is added to `areas` when given.
void paintStrokes(cv::Mat &mask, const std::vector<Stroke> &strokes, const StrokeSources &sources,
                  std::vector<StrokeArea> *areas = nullptr);

// The box of the strokes' areas in input pixels; empty for none.
cv::Rect strokesBoundingBox(const std::vector<Stroke> &strokes, cv::Size imageSize, const StrokeSources &sources);

} // namespace masks
