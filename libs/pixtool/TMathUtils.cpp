#include "TMathUtils.h"

#include <algorithm>
#include <cmath>

TMathUtils::TMathUtils(QObject *parent) : QObject(parent) {}

int TMathUtils::mapBrushSize(double size, QSize imageSize)
{
    const double longSide = std::max(imageSize.width(), imageSize.height());
    const double clamped = std::clamp(size, 1.0, 100.0);
    // 1 unit is 0.1 % of the longer side: size 100 paints a tenth of it.
    return std::max(1, int(std::lround(clamped * longSide / 1000.0)));
}
