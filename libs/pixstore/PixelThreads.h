#pragma once

// One process-wide thread budget for pixel work: the image file libraries
// and the OpenCV routines of the engine share it, so that decoding an image
// while the engine runs does not oversubscribe the processors.
namespace PixelThreads {

// 0 means one thread per logical processor. Negative values count as 0.
void setCount(int count);
// The value last set (0 when never set).
int count();
// The number of threads the libraries actually use.
int effectiveCount();

} // namespace PixelThreads
