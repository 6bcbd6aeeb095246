/*
 * Decides the format and extension an image is written with, then builds the path of its output
 * file. The extension from resolveOutput goes into outputPathFor, which swaps it in for the
 * input's suffix, and freePath then settles a name that is already taken. Nothing here keeps
 * state, so the functions can be called in any order.
 */
#include "CLIFormats.h"

#include <QDir>
#include <QFileInfo>

#include "FileNames.h"
#include "ImageCodec.h"
#include "TImageUtils.h"
#include "TImageWriter.h"

QString outputFormatToString(OutputFileFormat format)
{
    switch (format) {
    case OutputFileFormat::Preserve: return QStringLiteral("Preserve");
    case OutputFileFormat::JPEG: return QStringLiteral("JPEG");
    case OutputFileFormat::PNG: return QStringLiteral("PNG");
    case OutputFileFormat::TIFF: return QStringLiteral("TIFF");
    case OutputFileFormat::DNG: return QStringLiteral("DNG");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so compilers can warn when a new format is not handled.
    return QStringLiteral("Preserve");
}

QString tiffCompressionToString(TiffCompression compression)
{
    switch (compression) {
    case TiffCompression::none: return QStringLiteral("none");
    case TiffCompression::zip: return QStringLiteral("zip");
    case TiffCompression::lzw: return QStringLiteral("lzw");
    }
    return QStringLiteral("none");
}

ResolvedOutput resolveOutput(OutputFileFormat requested, const QString &inputSuffix)
{
    // The lower-case copy serves comparisons only. A matching suffix is returned as spelled: "JPG"
    // stays "JPG" for JPEG, while a request for PNG turns it into "png".
    const QString s = inputSuffix.toLower();
    const bool isJpeg = s == QLatin1String("jpg") || s == QLatin1String("jpeg");
    const bool isPng = s == QLatin1String("png");
    const bool isTiff = s == QLatin1String("tif") || s == QLatin1String("tiff");
    const bool isDng = s == QLatin1String("dng");

    switch (requested) {
    case OutputFileFormat::Preserve:
        if (TImageUtils::rawFileFormats().contains(s))
            return {OutputFileFormat::DNG, isDng ? inputSuffix : QStringLiteral("dng")};
        if (isJpeg)
            return {OutputFileFormat::JPEG, inputSuffix};
        if (isPng)
            return {OutputFileFormat::PNG, inputSuffix};
        if (isTiff)
            return {OutputFileFormat::TIFF, inputSuffix};
        if (isDng)
            return {OutputFileFormat::DNG, inputSuffix};
        return {OutputFileFormat::Preserve, inputSuffix};
    case OutputFileFormat::JPEG:
        return {OutputFileFormat::JPEG, isJpeg ? inputSuffix : QStringLiteral("jpeg")};
    case OutputFileFormat::PNG:
        return {OutputFileFormat::PNG, isPng ? inputSuffix : QStringLiteral("png")};
    case OutputFileFormat::TIFF:
        return {OutputFileFormat::TIFF, isTiff ? inputSuffix : QStringLiteral("tiff")};
    case OutputFileFormat::DNG:
        return {OutputFileFormat::DNG, isDng ? inputSuffix : QStringLiteral("dng")};
    }
    return {OutputFileFormat::Preserve, inputSuffix};
}

bool canPreserve(const QString &inputSuffix)
{
    // The extension can carry the input's upper case, hence the lower-casing before the codec is
    // asked. A raw input is tested as "dng".
    return !inputSuffix.isEmpty()
        && ImageCodec::canWriteFormat(resolveOutput(OutputFileFormat::Preserve, inputSuffix).extension.toLower());
}

namespace OutputNaming {

namespace {
// Position of the dot that starts the file name's suffix, or -1.
qsizetype suffixDot(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For "/a.b/c" the dot is at 2 and the last slash at 4, so there is no suffix. With neither
    // present both are -1, which also gives -1.
    return dot > slash ? dot : -1;
}
} // namespace

QString fileSuffix(const QString &path)
{
    const qsizetype dot = suffixDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString replaceSuffix(const QString &path, const QString &extension)
{
    const qsizetype dot = suffixDot(path);
    return (dot < 0 ? path : path.left(dot)) + QLatin1Char('.') + extension;
}

QString normalized(const QString &path)
{
    return FileNames::absolute(path);
}

QString outputPathFor(const QString &input, const QString &extension, const QString &outputFolder,
                      const QStringList &inputFolders)
{
    if (outputFolder.isEmpty())
        return replaceSuffix(input, extension);

    const QString absoluteInput = normalized(input);
    QStringList folders = inputFolders;
    // Sorting puts a parent before its subfolder, so with "/p" and "/p/sub" given, "/p/sub/x.png"
    // keeps "sub/x" below the output folder, whatever the argument order.
    folders.sort();
    for (const QString &folder : std::as_const(folders)) {
        QString prefix = normalized(folder);
        // Without the closing slash, "/pics" would also match "/pics2/a.png".
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        if (absoluteInput.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString relative = absoluteInput.mid(prefix.size());
            return outputFolder + QLatin1Char('/') + QDir::toNativeSeparators(replaceSuffix(relative, extension));
        }
    }
    // The folder part is dropped, so inputs of the same name from different folders get the same
    // path here. The three-argument arg() substitutes in one pass, leaving a "%1" inside a file
    // name untouched.
    return QStringLiteral("%1/%2.%3").arg(outputFolder, QFileInfo(input).completeBaseName(), extension);
}

QString freePath(const QString &path, const QString &extension, const std::function<bool(const QString &)> &isTaken)
{
    // The writer falls back to the same names when a file takes the chosen one.
    return TImageWriter::freePath(path, extension, isTaken);
}

} // namespace OutputNaming
