#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Output formats of the command-line mode and the naming of its output files.

enum class OutputFileFormat { Preserve = 0, JPEG = 1, PNG = 2, TIFF = 3, DNG = 4 };
enum class TiffCompression { none = 0, zip = 1, lzw = 2 };

QString outputFormatToString(OutputFileFormat format);
QString tiffCompressionToString(TiffCompression compression);

// The format an image is written in and the extension of its output file,
// from the requested format and the input's suffix.
struct ResolvedOutput
{
    OutputFileFormat format = OutputFileFormat::Preserve;
    QString extension;
};
ResolvedOutput resolveOutput(OutputFileFormat requested, const QString &inputSuffix);
// Whether the writer can write an input of this suffix under "preserve"
// (a camera-raw one as DNG); not when it has none, nor for a format it
// only reads (GIF).
bool canPreserve(const QString &inputSuffix);

namespace OutputNaming {

// The text after the last "." of the file name ("" when the name has none);
// dots in folder names never count.
QString fileSuffix(const QString &path);
// The path with the file name's suffix replaced by `extension` (appended when
// the name has no suffix).
QString replaceSuffix(const QString &path, const QString &extension);
// Absolute path with "." and ".." resolved, for comparing paths.
QString normalized(const QString &path);

// Where the result of `input` goes: next to the input without an output
// folder; else under the output folder, keeping the input's place below the
// first of `inputFolders` (sorted) that holds it, or directly in the output
// folder when none does.
QString outputPathFor(const QString &input, const QString &extension, const QString &outputFolder,
                      const QStringList &inputFolders);

// `path` when it is not taken, else the first "<stem>-k.<extension>"
// (k = 1, 2, ...) that is not.
QString freePath(const QString &path, const QString &extension, const std::function<bool(const QString &)> &isTaken);

} // namespace OutputNaming
