#pragma once

// What the fuzz entries share: the bytes of one input handed to the reader
// as a file, the way the program meets them on disk.

#include "ImageCodec.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace FuzzInput {

// The extensions to try the bytes under. The reader chooses its decoder by
// extension (camera raw or not) and the image library by extension first:
// the ones the bytes claim to be.
QStringList extensionsFor(const uint8_t *data, size_t size);

// Writes the bytes to a file of this process with the extension, reads it
// with ImageCodec::readFile and removes it. WebP and HEIC headers that claim
// more than ImageCodec::maxPixels() are refused first, without the file. A result with both an image and
// an error, or neither, is a fault: it traps.
ImageCodec::ReadResult read(const uint8_t *data, size_t size, const QString &extension);

// Once per process: the largest image the entry decodes (headers may claim
// any size), and, in the libFuzzer programs, no log lines.
void setUp(qint64 maxPixels);

} // namespace FuzzInput
