// Fuzz entry point of the image reader, in the form libFuzzer expects.
//
// Long runs: scripts/fuzz.sh reader (a clang build with -DVORNE_FUZZ=ON, see
// cmake/Fuzz.cmake). The tests drive the same entry point over generated,
// truncated and bit-flipped files, and over the seed corpus and the findings
// in tests/fuzz.

#include "ExifBlock.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Headers may claim any size: keep allocations small while fuzzing.
    static const bool ready = (FuzzInput::setUp(qint64(4096) * 4096), true);
    Q_UNUSED(ready)

    for (const QString &ext : FuzzInput::extensionsFor(data, size))
        (void)FuzzInput::read(data, size, ext);
    // The same bytes as a JPEG's EXIF block, which the reader above reaches
    // only behind a valid JPEG header.
    ExifBlock::Entries entries;
    (void)ExifBlock::read(QByteArrayView(data, qsizetype(size)), entries);
    return 0;
}
