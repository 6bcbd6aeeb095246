#pragma once

// Hole filling for the repair filters (Remove, spot healing, dust and
// scratches): each hole is filled on its own crop, the crops in parallel.

#include "engine/Ops.h"

#include <opencv2/core.hpp>

#include <cstdint>

namespace pixwork {

enum class RepairQuality { Speed, Balanced, Quality };

// The quality of a pass's "steps" value (the card's three choices on either
// platform; other values by their place between 8 and 25).
RepairQuality repairQuality(double steps);

struct RepairPass
{
    cv::Mat mask;                 // CV_8U of the image size, nonzero = hole
    RepairQuality quality = RepairQuality::Balanced;
    uint64_t seed = 1;            // drives every random choice of the pass
    bool heal = false;            // small holes take the best-matching patch
};

// Fills the holes of the pass in `image` (8/16-bit or float, 1, 3 or 4
// channels) in place; pixels outside the holes keep their values. Checks
// cancel between crops (throws Cancelled) and reports progress.
void fillHoles(cv::Mat &image, const RepairPass &pass, const ProcessContext &ctx);

} // namespace pixwork
