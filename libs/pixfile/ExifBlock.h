#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The EXIF block of a JPEG: a small TIFF structure whose first directory
// points to the EXIF, GPS and interoperability directories. Its entries are
// read into metadata named and typed as the image library's reader names
// and types them ("Make", "ExposureTime", "Exif:ISOSpeed", "GPS:Latitude"),
// one table row per tag, so that a file read either way carries the same
// entries. Only the first directory and those it reaches are read, never
// the thumbnail's.
//
// A block is read only when every entry is taken as the library takes it;
// anything else (a maker note the library decodes, a rational over zero, a
// directory that does not fit, more entries than any camera writes) makes
// `read` decline, and the file is left to the library.
//
// Every offset is checked against the block before it is followed, each
// directory is read at most once and the entries read are counted, so a
// hostile block cannot make it read outside the bytes or run for long.
namespace ExifBlock {

// The entries read so far from a file's markers, as the library keeps
// them: an entry already there is not replaced. `present` also holds the
// entries the library keeps without a value the metadata can carry (an
// array of more than 16 numbers).
struct Entries {
    QVariantMap values;   // the library's names
    QSet<QString> present;
};

// Reads `tiff` (the block after its "Exif\0\0" prefix) into `entries`.
// False when the block is not read as the library reads it; `entries` is
// then of no use.
[[nodiscard]] bool read(QByteArrayView tiff, Entries &entries);

// The orientation (1 to 8) a block states, 1 when it states none or one out
// of range; -1 when `read` declines the block.
[[nodiscard]] int orientation(QByteArrayView tiff);

} // namespace ExifBlock
