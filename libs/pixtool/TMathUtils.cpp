#include "TMathUtils.h"

#include <algorithm>
#include <cmath>

TMathUtils::TMathUtils(QObject *parent) : QObject(parent) {}

int TMathUtils::mapBrushSize(double size, QSize imageSize)
{
    const double longSide = std::max(imageSize.width(), imageSize.height());
    if (longSide <= 0)
        return 1;
    const double s = std::clamp(size, 0.5, 100.0);
    // The brush-size slider's diameter, halved: 50 units are a sixteenth of
    // the longer side across, 100 units a quarter, 0.5 units one pixel.
    const double base = longSide / 32.0;
    const double radius = s >= 50.0 ? base * (1.0 + 3.0 * (s - 50.0) / 50.0) : base * (s - 0.5) / 49.5 + 0.5;
    return std::max(1, int(std::lround(radius)));
}
