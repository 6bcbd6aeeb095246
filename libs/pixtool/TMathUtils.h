#pragma once

#include <QObject>
#include <QSize>

class TMathUtils : public QObject
{
    Q_OBJECT
public:
    explicit TMathUtils(QObject *parent = nullptr);

    // Brush radius in input-image pixels for a brush size in brush units
    // (0.5 to 100): half the diameter the brush-size slider shows, a share of
    // the image's longer side, so a brush covers the same part of any image,
    // growing with the size and at least one pixel. The overlay, the brush
    // cursor and the engine's stroke masks all take their radius from here.
    Q_INVOKABLE static int mapBrushSize(double size, QSize imageSize);

    // The brush-size slider's two conversions: the diameter in pixels of a
    // brush of `size` units, and the units of a brush `diameter` pixels
    // across. Neither clamps; both give 0 without an image.
    Q_INVOKABLE static double brushDiameter(double size, QSize imageSize);
    Q_INVOKABLE static double brushUnits(double diameter, QSize imageSize);
};
