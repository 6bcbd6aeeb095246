#pragma once

#include <cstddef>

// Memory of the large pixel buffers.
//
// A photograph's buffers are tens to hundreds of megabytes each and live for
// a fraction of a second. The C library maps each one freshly from the system
// and gives it back when freed, so every use of a new buffer pays one page
// fault per 4 kB page: for a batch of photographs that is a large share of the
// processor time. configureForBatch() makes such buffers cheap: the pixel
// matrices of every library that uses them come from mappings in 2 MB pages
// where the system offers them (a few hundred faults for a 12 MP picture
// instead of tens of thousands), and the smaller working buffers stay with the
// C library instead of being mapped and unmapped each time. Nothing is kept in
// reserve beyond that, so the peak memory stays what the work needs.
namespace PixelMemory {

// Call once, early, before any worker thread starts (the command-line mode
// calls it before its first image). Safe to call again.
void configureForBatch();
bool isConfiguredForBatch();

// Pixel matrices of at least this many bytes get their own mapping in large
// pages once configured.
constexpr std::size_t LargeBufferBytes = std::size_t(4) << 20;

} // namespace PixelMemory
