/*
 * Answers questions about image files from their names and headers, and does small path and
 * rectangle arithmetic, keeping no state between calls. Paths to inspect first pass through
 * toLocalPath(), so a plain path and a "file:" URL give the same answer. Format questions go from
 * getFilename() to getExtension() and then to two fixed lists of lower-case extensions.
 * imageSize() is the one that reads file contents: it tries the JPEG header first and falls back
 * to ImageLibrary.
 */
#include "TImageUtils.h"

#include "ExifBlock.h"
#include "FileNames.h"
#include "ImageLibrary.h"
#include "JpegDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QtMath>


namespace {

// Camera-raw formats LibRaw decodes. "dng" counts as raw: a DNG carries
// sensor (or linear) data and metadata that a raw pipeline can use.
const QStringList &rawFormats()
{
    // Built once, on first use, and then shared. The entries must be lower case, because
    // getExtension() returns lower case and contains() compares exactly.
    static const QStringList formats{
        "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "dcr", "dcs", "dng", "drf", "eip",
        "erf", "fff", "iiq", "k25", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef",
        "ptx", "pxn", "raf", "raw", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "x3f",
    };
    return formats;
}

const QStringList &ordinaryFormats()
{
    static const QStringList formats{"jpg", "jpeg", "jpe", "png", "tif", "tiff", "heic", "heif", "webp", "bmp"};
    return formats;
}

// A JPEG's size from its frame header, turned by the orientation of its EXIF
// block, read without the image library: the size the library gives. Empty
// when the file is left to the library: not a JPEG, a header the decoder
// cannot read, or an EXIF block ExifBlock declines.
QSize directJpegSize(const QString &path)
{
    if (!JpegDecoder::startsAsJpeg(path))
        return {};
    const JpegDecoder::Header header = JpegDecoder::readHeader(path);
    if (!header.valid || header.width <= 0 || header.height <= 0)
        return {};
    // A file without EXIF counts as orientation 1, upright. A result below 1 leaves the file to
    // the library rather than risk a size with its sides swapped.
    const int orientation = header.exif.isEmpty() ? 1 : ExifBlock::orientation(header.exif);
    if (orientation < 1)
        return {};
    QSize size(header.width, header.height);
    // Orientations 5 to 8 include a quarter turn, so the sides change places: 4000 by 3000 with
    // orientation 6 gives 3000 by 4000.
    if (orientation >= 5)
        size.transpose();
    return size;
}

} // namespace

TImageUtils::TImageUtils(QObject *parent) : QObject(parent) {}

QStringList TImageUtils::supportedFileFormats()
{
    return ordinaryFormats() + rawFormats();
}

QStringList TImageUtils::rawFileFormats()
{
    return rawFormats();
}

bool TImageUtils::isRawFile(const QString &path)
{
    const QString ext = getExtension(path);
    return !ext.isEmpty() && rawFormats().contains(ext);
}

bool TImageUtils::isSupportedFile(const QString &path)
{
    const QString ext = getExtension(path);
    return !ext.isEmpty() && supportedFileFormats().contains(ext);
}

QString TImageUtils::toLocalPath(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(pathOrUrl);
        // Text that starts with "file:" but does not parse as a local file URL falls through and
        // comes back unchanged.
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return pathOrUrl;
}

QString TImageUtils::getExtension(const QString &path)
{
    const QString name = getFilename(path);
    // Only the file name is searched, so a dot in a folder name starts no extension. "Photo.JPG"
    // gives "jpg", ".jpg" gives "jpg" too, and a name that ends in a dot gives an empty string.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.mid(dot + 1).toLower();
}

QString TImageUtils::getFilename(const QString &path)
{
    return QFileInfo(toLocalPath(path)).fileName();
}

QString TImageUtils::getPath(const QString &path)
{
    const QString local = toLocalPath(path);
    if (local.isEmpty())
        return {};
    return QFileInfo(local).absolutePath();
}

QSize TImageUtils::imageSize(const QString &path)
{
    const QString local = toLocalPath(path);
    if (local.isEmpty() || !FileNames::Info(local).isFile())
        return {};
    // Raw files go straight to the library. For the others, an invalid size from directJpegSize()
    // means that it could not tell, not that the image has no size.
    if (!isRawFile(local))
        if (const QSize size = directJpegSize(local); size.isValid())
            return size;
    ImageLibrary *library = ImageLibrary::get();
    return library ? library->imageSize(local) : QSize();
}

QString TImageUtils::urlToString(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}

QUrl TImageUtils::stringToUrl(const QString &path)
{
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) || path.startsWith(QLatin1String("qrc:")))
        return QUrl(path);
    return QUrl::fromLocalFile(path);
}

QString TImageUtils::getExportExtension(const QString &inputExtension, const QString &format, bool lightingOrColor)
{
    const QString input = inputExtension.startsWith(QLatin1Char('.')) ? inputExtension.mid(1) : inputExtension;
    const QString fmt = format.toLower();
    const bool raw = rawFormats().contains(input.toLower());

    if (fmt == QLatin1String("preserve") || fmt.isEmpty()) {
        if (raw)
            return lightingOrColor ? QStringLiteral("tiff") : QStringLiteral("dng");
        // The list lookup ignores case, but a kept extension keeps its own spelling: ".JPG" comes
        // back as "JPG".
        return input;
    }
    if (fmt == QLatin1String("dng")) {
        if (raw && !lightingOrColor)
            return QStringLiteral("dng");
        return QStringLiteral("tiff");
    }
    return fmt;
}

QString TImageUtils::adjustPathWhenOverwriting(const QString &path, const QStringList &taken)
{
    const QString local = toLocalPath(path);
    // Promised paths are made absolute and cleaned, so that "a/../b.jpg" and "b.jpg" count as one
    // promise. The comparison is on text, so isTaken() treats each candidate the same way.
    QStringList promised;
    promised.reserve(taken.size());
    for (const QString &entry : taken) {
        const QString localEntry = toLocalPath(entry);
        if (!localEntry.isEmpty())
            promised.append(QDir::cleanPath(QFileInfo(localEntry).absoluteFilePath()));
    }
    const auto isTaken = [&](const QString &candidate) {
        return QFileInfo::exists(candidate)
               || promised.contains(QDir::cleanPath(QFileInfo(candidate).absoluteFilePath()));
    };
    if (local.isEmpty() || !isTaken(local))
        return path;

    // The number goes before the last dot: "a.b.jpg" splits into "a.b" and ".jpg" and gives
    // "a.b-1.jpg", then "a.b-2.jpg". A name without a dot gets the number at its end. The new name
    // is a local path even when the input was a URL.
    const QFileInfo info(local);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    const QDir dir = info.dir();
    for (int k = 1;; ++k) {
        const QString candidate = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(k).arg(suffix));
        if (!isTaken(candidate))
            return candidate;
    }
}

bool TImageUtils::arePathsEqual(const QString &a, const QString &b)
{
    const QString la = toLocalPath(a);
    const QString lb = toLocalPath(b);
    if (la.isEmpty() || lb.isEmpty())
        return la.isEmpty() && lb.isEmpty();
    const QFileInfo fa(la);
    const QFileInfo fb(lb);
    // canonicalFilePath() follows symbolic links but is empty for a file that does not exist,
    // which would make two missing files equal. Unless both exist, the cleaned absolute paths are
    // compared instead.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool TImageUtils::doesRectCoverRect(const QRectF &a, const QRectF &b)
{
    if (isEmpty(a))
        return false;
    // Rectangles from rounded pixel positions: allow for float noise.
    constexpr double eps = 1e-6;
    return b.left() >= a.left() - eps && b.top() >= a.top() - eps && b.right() <= a.right() + eps
        && b.bottom() <= a.bottom() + eps;
}

QRectF TImageUtils::getBoundingRect(const QRectF &rect, double rotation)
{
    if (qFuzzyIsNull(rotation))
        return rect;
    // Absolute values make the sums hold for a turn in any direction. A 100 by 50 rectangle turned
    // by 30 degrees needs 100 * 0.866 + 50 * 0.5 = 111.6 in width and 100 * 0.5 + 50 * 0.866 =
    // 93.3 in height.
    const double c = std::abs(std::cos(rotation));
    const double s = std::abs(std::sin(rotation));
    const double w = rect.width() * c + rect.height() * s;
    const double h = rect.width() * s + rect.height() * c;
    const QPointF centre = rect.center();
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

bool TImageUtils::isEmpty(const QRectF &rect)
{
    // Written as a negation so that a NaN side, which fails the comparison, counts as empty.
    return !(rect.width() > 0 && rect.height() > 0);
}
