/*
 * Turns camera raw files into pixels, sizes and previews through LibRaw. The full decoding path
 * opens the file, checks the declared size against the caller's limits, and only then unpacks,
 * processes and copies the picture out. The header and preview functions stop after opening or
 * after reading the thumbnail, and the second development runs the same LibRaw steps with other
 * settings and no limits. Every call creates its own LibRaw object, so calls share no state here,
 * and pixels are cloned before LibRaw's buffers are freed.
 */
#include "RawLibrary.h"

#include "DngWriter.h"
#include "FileNames.h"
#include "LensCorrection.h"
#include "TiffFile.h"

#include <libraw/libraw.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <memory>

namespace RawLibrary {

using namespace RawDecoder;

namespace {

// Bridges the caller's cancel function to LibRaw, which stops when the callback returns nonzero. A
// null pointer or an empty function means the work is never cancelled.
struct Cancel {
    const std::function<bool()> *cancelled = nullptr;
    static int callback(void *data, enum LibRaw_progress, int, int)
    {
        auto *self = static_cast<Cancel *>(data);
        return self->cancelled && *self->cancelled && (*self->cancelled)() ? 1 : 0;
    }
};

QString errorText(int code)
{
    switch (code) {
    case LIBRAW_FILE_UNSUPPORTED:
        return QStringLiteral("The raw file is damaged or incomplete, or its camera is not supported.");
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_MEMPOOL_OVERFLOW:
    case LIBRAW_TOO_BIG: return QStringLiteral("There is not enough memory to open the image.");
    default: return QStringLiteral("The file is damaged or incomplete.");
    }
}

QString text(const char *s)
{
    return QString::fromLatin1(s).trimmed();
}

// Collects the tags to keep with the picture. Numbers that are zero or negative count as unknown
// and are left out, as are empty texts. The sensitivity is rounded, so 99.6 is stored as 100.
QVariantMap metadataOf(const LibRaw &raw)
{
    const libraw_data_t &d = raw.imgdata;
    QVariantMap m;
    auto put = [&](const char *key, const QVariant &value) {
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            return;
        m.insert(QString::fromLatin1(key), value);
    };
    put("EXIF:Make", text(d.idata.make));
    put("EXIF:Model", text(d.idata.model));
    if (d.other.iso_speed > 0)
        put("EXIF:PhotographicSensitivity", int(d.other.iso_speed + 0.5f));
    if (d.other.shutter > 0)
        put("EXIF:ExposureTime", double(d.other.shutter));
    if (d.other.aperture > 0)
        put("EXIF:FNumber", double(d.other.aperture));
    if (d.other.focal_len > 0)
        put("EXIF:FocalLength", double(d.other.focal_len));
    if (d.other.timestamp > 0) {
        put("EXIF:DateTimeOriginal",
            QDateTime::fromSecsSinceEpoch(d.other.timestamp).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
    }
    put("EXIF:LensModel", text(d.lens.Lens));
    put("Artist", text(d.other.artist));
    put("ImageDescription", text(d.other.desc));
    put("DNG:UniqueCameraModel", text(d.color.UniqueCameraModel));
    // Whether LibRaw knows how to turn this camera's colours into sRGB.
    m.insert(QStringLiteral("raw:HasColorMatrix"), d.color.cam_xyz[0][0] != 0.f);
    // LibRaw has already turned the pixels by the camera's flip, so a stored value other than 1
    // would get them turned twice.
    m.insert(QStringLiteral("Orientation"), 1);
    // The XMP block need not end in a zero byte, so the length is bounded by xmplen as well as by
    // the first zero.
    if (d.idata.xmpdata && DngWriter::xmpSaysLensCorrected(QByteArray(d.idata.xmpdata, int(qstrnlen(d.idata.xmpdata, d.idata.xmplen)))))
        m.insert(LensCorrection::CorrectedKey, true);
    return m;
}

// Estimates the peak memory of a decode from header sizes alone. A mosaic of 6000 × 4000 with
// equal raw sides gives 48 million bytes of sensor data plus 24 million × 20, together 528
// million. The casts widen before multiplying, since two 16-bit sides can overflow an int.
qint64 decodeBytesOf(const LibRaw &raw)
{
    const libraw_data_t &d = raw.imgdata;
    // Mosaic data holds one sample per photosite, other data four.
    const qint64 samples = d.idata.filters != 0 || d.idata.colors == 1 ? 1 : 4;
    const qint64 sensor = qint64(d.sizes.raw_width) * d.sizes.raw_height * samples * 2;
    const qint64 area = qint64(d.sizes.width) * d.sizes.height;
    // Four 16-bit samples per pixel while demosaicing, then three in the
    // processed copy and three in the image handed out.
    return sensor + area * (8 + 6 + 6);
}

// Translates LibRaw's flip into the EXIF orientation: 3 is a half turn in both, 5 is a quarter
// turn counterclockwise (EXIF 8) and 6 a quarter turn clockwise. Other values count as upright.
int orientationFromFlip(int flip)
{
    switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
    }
}

} // namespace

Result decode(const QString &path, const Options &options)
{
    Result result;
    auto raw = std::make_unique<LibRaw>();
    Cancel cancel{&options.cancelled};
    // LibRaw keeps only the address, so this object and the options it points to must last through
    // the processing calls below.
    raw->set_progress_handler(&Cancel::callback, &cancel);

    libraw_output_params_t &p = raw->imgdata.params;
    p.use_camera_wb = 1;
    p.output_bps = 16;
    p.output_color = 1; // sRGB primaries
    p.no_auto_bright = 1;
    p.user_flip = -1;   // the camera's orientation
    if (options.linear) {
        p.gamm[0] = 1.0;
        p.gamm[1] = 1.0;
    } else {
        // An inverse power of 1/2.4 with a linear toe of slope 12.92 is the sRGB curve; the 1 and
        // 1 above leave the values linear.
        p.gamm[0] = 1.0 / 2.4;
        p.gamm[1] = 12.92;
    }

    // The shift gives whole MiB, so 300 MiB becomes 300, while a limit under 1 MiB would become 0
    // and is lifted to 1.
    if (options.maxBytes > 0) {
        // The library's own bound on the sensor data, never raised.
        p.max_raw_memory_mb = unsigned(std::clamp<qint64>(options.maxBytes >> 20, 1, p.max_raw_memory_mb));
    }
    int rc = raw->open_file(FileNames::encode(path).constData());
    if (rc != LIBRAW_SUCCESS) {
        result.error = errorText(rc);
        return result;
    }
    const auto &sizes = raw->imgdata.sizes;
    // Flips 5 and 6 contain bit 4 and exchange the sides; 3 does not. A 6000 × 4000 sensor with
    // flip 6 is therefore checked and reported as 4000 × 6000.
    const int width = (sizes.flip & 4) ? sizes.height : sizes.width;
    const int height = (sizes.flip & 4) ? sizes.width : sizes.height;
    if (width <= 0 || height <= 0) {
        result.error = QStringLiteral("The image has no pixels.");
        return result;
    }
    // A limit of zero or less is not applied. These checks need only the header, so an oversized
    // picture is refused before unpacking allocates memory for it.
    if ((options.maxSide > 0 && (width > options.maxSide || height > options.maxSide))
        || (options.maxPixels > 0 && qint64(width) * height > options.maxPixels)) {
        result.error = QStringLiteral("The image is too large (%1 × %2 pixels). Images may be at most %3 pixels on each side.")
                           .arg(width)
                           .arg(height)
                           .arg(options.maxSide);
        return result;
    }
    if (options.maxBytes > 0 && decodeBytesOf(*raw) > options.maxBytes) {
        result.error = QStringLiteral("There is not enough memory to open the image (%1 × %2 pixels).").arg(width).arg(height);
        return result;
    }
    if (TiffFile::isTruncated(path)) {
        result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    // A zero filter pattern means the file holds no colour mosaic, as with data that was
    // demosaiced before it was saved.
    result.hasSensorData = raw->imgdata.idata.filters != 0;
    if (raw->imgdata.idata.dng_version && !result.hasSensorData) {
        // Linear DNG: its white level is exact, do not stretch to the data's maximum.
        p.adjust_maximum_thr = 0.f;
    }

    rc = raw->unpack();
    if (rc == LIBRAW_SUCCESS)
        rc = raw->dcraw_process();
    // Must come before the general check: cancelling is also a code other than success and would
    // otherwise be shown as a damaged file.
    if (rc == LIBRAW_CANCELLED_BY_CALLBACK) {
        result.cancelled = true;
        return result;
    }
    if (rc != LIBRAW_SUCCESS) {
        result.error = errorText(rc);
        return result;
    }

    int err = 0;
    libraw_processed_image_t *image = raw->dcraw_make_mem_image(&err);
    if (!image) {
        result.error = errorText(err);
        return result;
    }
    // The image is a separate allocation that LibRaw must free itself; the guard does so on each
    // return below.
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> guard(
        image, [](libraw_processed_image_t *img) { LibRaw::dcraw_clear_mem(img); });
    // The matrix below trusts these fields for its element type and row length, so any other
    // layout would be misread.
    if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 || (image->colors != 1 && image->colors != 3)) {
        result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    const cv::Mat view(image->height, image->width, CV_16UC(image->colors), image->data);
    // The view only borrows LibRaw's buffer, which the guard frees on return, so the result needs
    // its own copy.
    const cv::Mat pixels = view.clone();

    result.image = ImageData(pixels)
                       .withMetadata(metadataOf(*raw))
                       .withOriginalFormat(16, image->colors)
                       .withResolution(QPointF(), ImageData::Inches)
                       .withRawLinear(options.linear);
    return result;
}

// Opens the file without unpacking it. The sides are given as stored, not exchanged for the flip,
// unlike in headerSize; a file that fails to open or has a zero side returns the untouched header.
Header readHeader(const QString &path)
{
    Header header;
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(FileNames::encode(path).constData()) != LIBRAW_SUCCESS)
        return header;
    const auto &sizes = raw->imgdata.sizes;
    if (sizes.width == 0 || sizes.height == 0)
        return header;
    header.valid = true;
    header.width = sizes.width;
    header.height = sizes.height;
    header.decodeBytes = decodeBytesOf(*raw);
    return header;
}

// Returns the camera's own preview as upright 8-bit RGB without decoding the sensor data, or an
// empty matrix when there is none in a form handled here.
cv::Mat embeddedPreview(const QString &path)
{
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(FileNames::encode(path).constData()) != LIBRAW_SUCCESS)
        return {};
    if (raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    int err = 0;
    libraw_processed_image_t *thumb = raw->dcraw_make_mem_thumb(&err);
    if (!thumb)
        return {};
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> guard(
        thumb, [](libraw_processed_image_t *img) { LibRaw::dcraw_clear_mem(img); });

    cv::Mat rgb;
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        // Wraps the JPEG bytes as a one-row matrix without copying; they stay valid while the
        // guard lives.
        const cv::Mat bytes(1, int(thumb->data_size), CV_8U, thumb->data);
        // IMREAD_IGNORE_ORIENTATION: the raw's own orientation is applied below
        const cv::Mat bgr = cv::imdecode(bytes, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        if (bgr.empty())
            return {};
        // OpenCV decodes to BGR, while the bitmap branch and the callers' result use RGB.
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    } else if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->bits == 8 && thumb->colors == 3) {
        rgb = cv::Mat(thumb->height, thumb->width, CV_8UC3, thumb->data).clone();
    } else {
        return {};
    }
    switch (orientationFromFlip(raw->imgdata.sizes.flip)) {
    case 3: cv::rotate(rgb, rgb, cv::ROTATE_180); break;
    case 6: cv::rotate(rgb, rgb, cv::ROTATE_90_CLOCKWISE); break;
    case 8: cv::rotate(rgb, rgb, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: break;
    }
    return rgb;
}

// A file that cannot be opened gives a default QSize, which is invalid rather than 0 × 0.
QSize headerSize(const QString &path)
{
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(FileNames::encode(path).constData()) != LIBRAW_SUCCESS)
        return {};
    const auto &s = raw->imgdata.sizes;
    // flip bit 4 means the sides are exchanged when shown
    if (s.flip & 4)
        return {s.height, s.width};
    return {s.width, s.height};
}

namespace {

// Carries both caller functions into LibRaw's callback. Either function may be empty, but the
// pointers themselves are followed unchecked and must be set. Cancelling is asked first, so a
// stopped run reports no further progress.
struct DevelopProgress {
    const std::function<bool()> *cancelled;
    const std::function<void(double)> *progress;
    static int callback(void *data, enum LibRaw_progress stage, int, int expected)
    {
        auto *self = static_cast<DevelopProgress *>(data);
        if (*self->cancelled && (*self->cancelled)())
            return 1;
        if (expected > 0 && *self->progress)
            (*self->progress)(double(int(stage)) / double(int(LIBRAW_PROGRESS_STAGE20)));
        return 0;
    }
};

} // namespace

// Develops with the caller's noise settings and leaves gamma, brightness and flip at LibRaw's
// defaults, unlike decode. Each step runs only if the previous one succeeded, so the first failing
// code is the one reported; a cancelled run also ends there, with LibRaw's text for it.
RawDevelopResult develop(const QString &path, const RawDevelopSettings &settings,
                         const std::function<bool()> &cancelled, const std::function<void(double)> &progress)
{
    RawDevelopResult result;
    auto proc = std::make_unique<LibRaw>();
    auto &prm = proc->imgdata.params;
    prm.output_bps = 16;
    // Quality 3 selects AHD demosaicing.
    prm.user_qual = 3;
    prm.use_camera_wb = 1;
    prm.threshold = settings.threshold;
    prm.fbdd_noiserd = settings.fbddNoiseReduction;
    prm.med_passes = settings.medianPasses;
    DevelopProgress bridge{&cancelled, &progress};
    proc->set_progress_handler(&DevelopProgress::callback, &bridge);

    int rc = proc->open_file(FileNames::encode(path).constData());
    if (rc == LIBRAW_SUCCESS)
        rc = proc->unpack();
    if (rc == LIBRAW_SUCCESS)
        rc = proc->dcraw_process();
    if (rc != LIBRAW_SUCCESS) {
        result.error = QString::fromLatin1(libraw_strerror(rc));
        return result;
    }
    int err = 0;
    libraw_processed_image_t *img = proc->dcraw_make_mem_image(&err);
    // Only three-colour 16-bit bitmaps pass, so a single-channel picture that decode accepts is
    // refused here. No guard is used, so a rejected image is freed by hand.
    if (!img || img->type != LIBRAW_IMAGE_BITMAP || img->colors != 3 || img->bits != 16) {
        if (img)
            LibRaw::dcraw_clear_mem(img);
        result.error = QStringLiteral("no usable image");
        return result;
    }
    // The clone has to come before the release, because the matrix points into LibRaw's buffer.
    result.image = cv::Mat(img->height, img->width, CV_16UC3, img->data).clone();
    LibRaw::dcraw_clear_mem(img);
    return result;
}

} // namespace RawLibrary
