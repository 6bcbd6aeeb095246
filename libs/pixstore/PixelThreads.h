#pragma once

#include <functional>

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

// Runs fn(0) ... fn(total - 1) on TBB's work-stealing workers, at most as
// many at once as the budget allows. OpenCV's own parallel loop is not used:
// it runs a loop whole on the calling thread whenever any other thread of
// the process is inside one of its loops at that moment (an analysis or a
// reader beside the engine), which left whole requests on one core.
void runParallel(int total, const std::function<void(int)> &fn);

} // namespace PixelThreads
