#pragma once

#include <QByteArray>
#include <QString>

// Checks of embedded colour profiles before the image library reads them: it
// takes the sizes and offsets inside a profile as they are, so a damaged
// profile makes it read past the profile's end.
namespace IccCheck {

// Whether the profile's header, tag table, tags and the texts of its
// text tags ('mluc', 'desc') all lie inside its bytes.
bool isSound(const QByteArray &profile);

// Whether the colour profile embedded in the JPEG, PNG or TIFF file at `path`
// is sound, judged by the bytes whatever the file's name. True for a file
// without one, one of another format, and one whose profile cannot be
// taken out (the image library finds that damage itself).
bool profileIsSound(const QString &path);

} // namespace IccCheck
