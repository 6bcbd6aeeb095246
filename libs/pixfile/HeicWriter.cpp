/*
 * Encodes 8-bit pixels as a HEIC file through libheif, and reads the colour profile back out of
 * such a file. Encoding runs entirely in memory: the pixels are copied into a libheif image, the
 * profile is set on it, the image is encoded, and the EXIF block is attached to the result. Only
 * then is the target file opened, and libheif's output goes through a callback into a CheckedFile.
 * Each libheif object sits in a smart pointer with its own release function, so every early return
 * frees what was made so far.
 */
#include "HeicWriter.h"

#include "CheckedFile.h"
#include "FileNames.h"

#include <libheif/heif.h>

#include <QFile>

#include <cstring>
#include <memory>

namespace HeicWriter {

namespace {

// Passed to libheif as user data so that its C callback can reach the file. It borrows the
// CheckedFile, which must outlive the heif_context_write call.
struct Sink {
    CheckedFile *file;
    static heif_error write(heif_context *, const void *data, size_t size, void *userdata)
    {
        auto *sink = static_cast<Sink *>(userdata);
        // A short write counts as a failure. The error returned here makes heif_context_write
        // fail, and its text is generic because the file keeps the real cause.
        if (sink->file->write(data, size) != size)
            return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
        return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
    }
};

QString describe(const heif_error &error)
{
    return QStringLiteral("The image could not be encoded: %1").arg(QString::fromUtf8(error.message));
}

} // namespace

QString write(const cv::Mat &pixels, const QString &path, int quality, const QByteArray &iccProfile,
              const std::vector<char> &exif)
{
    // The copy below assumes one byte per sample and three or four samples per pixel, so any other
    // matrix is turned away before libheif is involved.
    if (pixels.depth() != CV_8U || (pixels.channels() != 3 && pixels.channels() != 4))
        return QStringLiteral("The image could not be encoded.");
    const bool alpha = pixels.channels() == 4;

    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    heif_error err = heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder);
    if (err.code != heif_error_Ok)
        return QStringLiteral("Saving as HEIC is not available: no HEVC encoder.");
    std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoder(rawEncoder, heif_encoder_release);
    // 100 switches to lossless coding. Lower values are clamped to 1 to 99, so 0 is encoded as 1.
    if (quality >= 100)
        heif_encoder_set_lossless(encoder.get(), 1);
    else
        heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 1, 99));

    heif_image *rawImage = nullptr;
    err = heif_image_create(pixels.cols, pixels.rows, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage);
    if (err.code != heif_error_Ok)
        return describe(err);
    std::unique_ptr<heif_image, void (*)(const heif_image *)> image(rawImage, heif_image_release);
    err = heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.cols, pixels.rows, 8);
    if (err.code != heif_error_Ok)
        return describe(err);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // Rows are copied one at a time because libheif may pad its rows: 101 RGB pixels take 303
    // bytes, while the stride can be larger. The matrix may have gaps between rows too.
    const size_t rowBytes = size_t(pixels.cols) * size_t(pixels.channels());
    for (int y = 0; y < pixels.rows; ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), pixels.ptr<uint8_t>(y), rowBytes);
    // Must come before the encoding call, which takes the profile from the image.
    if (!iccProfile.isEmpty())
        heif_image_set_raw_color_profile(image.get(), "prof", iccProfile.constData(), size_t(iccProfile.size()));

    heif_image_handle *rawHandle = nullptr;
    err = heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle);
    if (err.code != heif_error_Ok)
        return describe(err);
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(rawHandle, heif_image_handle_release);
    // EXIF is attached through the handle of the encoded image, so this cannot move above the
    // encoding.
    if (!exif.empty()) {
        // As cameras store it: "Exif\0\0" before the TIFF structure.
        std::vector<char> block{'E', 'x', 'i', 'f', '\0', '\0'};
        block.insert(block.end(), exif.begin(), exif.end());
        heif_context_add_exif_metadata(context.get(), handle.get(), block.data(), int(block.size()));
    }

    // Any failure before this point leaves `path` untouched.
    CheckedFile file;
    if (!file.open(path))
        return file.errorText();
    Sink sink{&file};
    heif_writer writer{1, &Sink::write};
    err = heif_context_write(context.get(), &writer, &sink);
    // Called even when writing failed, so that the file is finished before its state is examined.
    // File errors are then reported ahead of libheif's, whose message would only say that a write
    // failed.
    const bool synced = file.finish();
    if (file.hasError() || !synced)
        return file.errorText();
    if (err.code != heif_error_Ok)
        return describe(err);
    return {};
}

QByteArray readProfile(const QString &path)
{
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    // A file that cannot be read gives the same empty result as one without a profile.
    if (heif_context_read_from_file(context.get(), FileNames::encode(path).constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(rawHandle, heif_image_handle_release);
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle.get());
    // Only these two types carry ICC bytes. Colour described by libheif's other profile type, a
    // set of numeric codes, gives an empty result.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    // The buffer is sized first, since libheif fills it without being told its length.
    QByteArray profile(int(heif_image_handle_get_raw_color_profile_size(handle.get())), '\0');
    if (profile.isEmpty()
        || heif_image_handle_get_raw_color_profile(handle.get(), profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

} // namespace HeicWriter
