#pragma once

// Synthetic photographs and noise for the tests of every area. Everything
// here is deterministic: the same arguments give the same pixels on every
// run, so tests may compare against fixed values.

#include <opencv2/core.hpp>

#include <cstdint>

namespace testimages {

// A smooth scene, float RGB in 0..1: a lit gradient background, a red
// rectangle, a green disc, a light bar and a dark diagonal line, all scaled
// by `brightness` and clipped at 1.
cv::Mat scene(int width, int height, double brightness = 1.0);

// A photograph-like scene, 8 bits in three channels: a graded sky, forty
// anti-aliased circles, rectangles and ellipses of many colours and sizes,
// and fifteen thin lines. Sharp and clean.
cv::Mat syntheticScene(int width = 1024, int height = 768, uint64_t seed = 7);

// Natural textures full of letter-sized shapes, 8 bits in three channels
// (RGB), with mild noise: leaves (overlapping ellipses with a darker
// middle), bricks (a wall with mortar and speckled stones) and fur (short
// strands of many shades along one direction).
enum class Texture { Leaves, Bricks, Fur };
cv::Mat texture(Texture kind, int width = 1200, int height = 900, uint64_t seed = 1);

// A photo-like picture in BGR order, 8 or 16 bits: a sky gradient, six lit
// shapes with soft edges and sensor-like noise.
cv::Mat photo(int width, int height, int seed = 1, int depth = CV_8U);

// Four colour quadrants (red, green, blue, white) over a horizontal ramp,
// with 1 to 4 channels (the fourth a constant 0.75) of any depth:
// orientation, channel order and depth mistakes all change some pixel.
cv::Mat pattern(int width, int height, int channels, int depth);

// `image` with Gaussian noise of standard deviation `sigma` (in the units of
// its pixels), blurred by `correlation` pixels when above 0 to make it
// coarser. 8- and 16-bit results are rounded and saturated, float ones
// clipped to 0..1. Noise of sigma 0 or less leaves a copy of the image.
cv::Mat withNoise(const cv::Mat &image, double sigma, uint64_t seed = 11, double correlation = 0);

// `image` under a Gaussian blur of `sigma` pixels; a copy for 0 or less.
cv::Mat withBlur(const cv::Mat &image, double sigma);

// Seeded dust for the dust detection: soft-edged, near-neutral specks at
// sub-pixel places and 1-px scratches, each dark or light, whichever stands
// out from where it lands by at least 0.35.
struct Dust
{
    uint64_t seed = 1;
    int specks = 80;
    int minRadius = 1, maxRadius = 3; // both included
    int scratches = 4;
    double minLength = 0.15, maxLength = 0.3; // of the image's width
    bool bgr = false; // channel order of the image, for its luma
};

// Paints `dust` on `image` (float, three channels, 0..1) in place. `truth`
// gets the pixels of every speck and scratch (specks at least half covered),
// `touched` every pixel they change at all; both are made here, 8-bit.
void addDust(cv::Mat &image, const Dust &dust, cv::Mat &truth, cv::Mat &touched);

} // namespace testimages
