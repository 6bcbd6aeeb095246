#include "TMathUtils.h"

#include <algorithm>
#include <cmath>

TMathUtils::TMathUtils(QObject *parent) : QObject(parent) {}

int TMathUtils::mapBrushSize(double size, QSize imageSize)
{
    if (std::max(imageSize.width(), imageSize.height()) <= 0)
        return 1;
    return std::max(1, int(std::lround(brushDiameter(std::clamp(size, 0.5, 100.0), imageSize) / 2.0)));
}

// 50 units are a sixteenth of the longer side across, 100 units a quarter,
// 0.5 units one pixel; the two halves of the range are linear in the radius.
double TMathUtils::brushDiameter(double size, QSize imageSize)
{
    const double longSide = std::max(imageSize.width(), imageSize.height());
    if (longSide <= 0)
        return 0;
    const double base = longSide / 32.0;
    const double radius = size >= 50.0 ? base * (1.0 + 3.0 * (size - 50.0) / 50.0) : base * (size - 0.5) / 49.5 + 0.5;
    return 2.0 * radius;
}

double TMathUtils::brushUnits(double diameter, QSize imageSize)
{
    const double longSide = std::max(imageSize.width(), imageSize.height());
    if (longSide <= 0)
        return 0;
    const double base = longSide / 32.0;
    const double radius = diameter / 2.0;
    return radius >= base ? 50.0 * (1.0 + (radius / base - 1.0) / 3.0) : 0.5 + 49.5 * (radius - 0.5) / base;
}
