#pragma once

#include <QByteArray>
#include <QString>

// Checks of what the image library takes from a file as it is, made before
// it reads the file: sizes and offsets inside an embedded colour profile
// (a damaged profile makes it read past the profile's end) and the
// compression of a BMP (run-length data with more bits per pixel than the
// method is made for makes it read outside its buffers).
namespace FileChecks {

// Whether the profile's header, tag table, tags and the texts of its
// text tags ('mluc', 'desc') all lie inside its bytes.
bool isSound(const QByteArray &profile);

// Whether the colour profile embedded in the JPEG, PNG or TIFF file at `path`
// is sound, judged by the bytes whatever the file's name. True for a file
// without one, one of another format, and one whose profile cannot be
// taken out (the image library finds that damage itself).
bool profileIsSound(const QString &path);

// Whether a BMP file at `path` names a compression its bits per pixel go
// with: run-length 8 with 8 bits, run-length 4 with 4 bits. True for a file
// that is not a BMP.
bool bmpCompressionIsSound(const QString &path);

} // namespace FileChecks
