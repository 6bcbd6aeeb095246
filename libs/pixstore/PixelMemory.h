#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Memory of the large pixel buffers.
//
// A photograph's buffers are tens to hundreds of megabytes each and live for
// a fraction of a second. The C library maps each one freshly from the system
// and gives it back when freed, so every use of a new buffer pays one page
// fault per 4 kB page: for a batch of photographs that is a large share of the
// processor time. configureForBatch() makes such buffers cheap: large OpenCV
// matrices (whoever makes them: reader, analysis, engine, writer) come from
// mappings in 2 MB pages where the system offers them (tens of faults for a
// 12 MP picture instead of thousands), and a few lately freed ones are kept for the
// next requests they can serve: reused memory needs neither faults nor
// zeroing. The reserve is bounded by ReserveBytes and ReservePerSize. Smaller buffers are left
// to the C library as before.
namespace PixelMemory {

// How the C library keeps freed memory, for the whole process. By default
// every thread that allocates gets an arena of its own (up to eight per
// core), and each arena keeps what was freed in it for its own threads'
// later requests: over a batch the arenas of the pool, the readers, the
// analyses and the writers each hold megabytes that no other thread can use.
// ArenaCount arenas are shared by all threads instead: fewer make the
// threads wait for each other's allocations on a busy machine. The threshold
// above which a block gets a mapping of its own is left to the C library,
// which adapts it: a fixed one hands every freed medium block back to the
// system, and a batch then pays several times the system time in page faults.
// Call once, first thing in main, before any thread starts: the limit holds
// for the arenas made after it.
constexpr int ArenaCount = 4;
void configureAllocator();

// Call once, early, before any worker thread starts (the command-line mode
// calls it before its first image). Safe to call again.
void configureForBatch();
bool isConfiguredForBatch();

// Pixel matrices of at least this many bytes get their own mapping in large
// pages once configured.
constexpr std::size_t LargeBufferBytes = std::size_t(4) << 20;
// At most this much freed large-buffer memory is kept for reuse, and at most
// ReservePerSize buffers of one size (the newest). Kept and used large
// buffers together never exceed the most that were in use at once so far:
// the reserve does not raise the process's peak. A request takes the
// smallest kept buffer that holds it; the part beyond the request goes back.
constexpr std::size_t ReserveBytes = std::size_t(256) << 20;
constexpr std::size_t ReservePerSize = 2;
// Freed memory kept for reuse now.
std::size_t reservedBytes();

// Gives back to the system the kept buffers that no request took since the
// previous call (a buffer kept in this round stays for the next). The
// command-line mode calls it once per image, so that the reserve does not
// hold sizes a batch no longer asks for. The C library's free pages stay
// with it: the next image's smaller buffers take them again, where handing
// them back made every image fault them in afresh (about half of a batch's
// page faults).
void trimReserve();

// trimReserve(), and the pages the C library holds free go back to the
// system as well: for the window once its images are closed.
void trim();

// Memory this process can have: the physical memory, lowered by the
// process's address-space and data-size limits and by the memory limit of
// its control group where one is set.
std::int64_t usableBytes();

// What one processing request may hold at its peak: three fifths of
// usableBytes(), leaving the rest to the images read ahead, the analyses,
// the writers and the program itself. The engine refuses a request whose
// estimate is larger before allocating anything for it.
std::int64_t requestBudget();

// Images whose last holder is the thread that called
// releaseAwayFromThisThread() (the window's GUI thread) are released on a
// thread of their own when they hold ReleaseAwayBytes or more: the C library
// gives a buffer that large a mapping of its own, and unmapping it waits for
// the process's memory map, which the workers' page faults hold while they
// fill their buffers; that wait and the freeing of a photograph's pages take
// milliseconds, up to a tenth of a second on a busy machine, that the thread
// would otherwise spend between two frames. Call once, on that thread.
constexpr std::size_t ReleaseAwayBytes = std::size_t(128) << 10;
void releaseAwayFromThisThread();
// Runs `release` at once, or on the releasing thread when called on the
// thread named above with `bytes` of ReleaseAwayBytes or more.
void release(std::size_t bytes, std::function<void()> release);
// Returns once every release handed over so far has run.
void waitForReleases();

} // namespace PixelMemory
