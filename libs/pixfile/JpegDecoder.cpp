#include "JpegDecoder.h"

#include "FileNames.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace JpegDecoder {

namespace {

// Errors of the library end in a jump back to the decode; warnings are
// counted, and a cut-off file (which the library fills with grey) noticed.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool prematureEnd = false;
    bool outOfMemory = false;
    char message[JMSG_LENGTH_MAX] = {};
};

void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    // Beyond the memory the decoder was allowed, the library asks for a
    // backing store it does not have.
    errors->outOfMemory = info->err->msg_code == JERR_OUT_OF_MEMORY || info->err->msg_code == JERR_NO_BACKING_STORE;
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        errors->prematureEnd = true;
        (*info->err->format_message)(info, errors->message);
    }
    ++info->err->num_warnings;
}

struct FileCloser {
    FILE *file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// Rows between two looks at the cancel flag.
constexpr int CancelStride = 256;

// The part that may be left by a jump: it owns no object with a destructor.
// Where a band of decoded rows [first, first + rows.rows) goes in the turned
// image, and the turn itself.
void placeTurned(const cv::Mat &rows, int first, int width, int height, int orientation, cv::Mat *turned)
{
    const int n = rows.rows;
    switch (orientation) {
    case 3: { // half a turn: the band lands mirrored at the bottom
        cv::Mat target = (*turned)(cv::Rect(0, height - first - n, width, n));
        cv::rotate(rows, target, cv::ROTATE_180);
        break;
    }
    case 6: { // a quarter turn clockwise: the band becomes columns at the right
        cv::Mat target = (*turned)(cv::Rect(height - first - n, 0, n, width));
        cv::rotate(rows, target, cv::ROTATE_90_CLOCKWISE);
        break;
    }
    case 8: { // a quarter turn counter-clockwise: columns at the left
        cv::Mat target = (*turned)(cv::Rect(first, 0, n, width));
        cv::rotate(rows, target, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    }
    default: break;
    }
}

// Reads the markers up to the first scan. The part that may be left by a
// jump: it owns no object with a destructor.
bool readMarkers(jpeg_decompress_struct *info, ErrorManager *errors, FILE *file)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool isDirect(const jpeg_decompress_struct &info)
{
    return (info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB))
        || (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE);
}

Result::Status run(jpeg_decompress_struct *info, ErrorManager *errors, FILE *file, cv::Mat *pixels, cv::Mat *band,
                   int expectedWidth, int expectedHeight, const std::function<bool()> *cancelled, int orientation,
                   qint64 maxMemory)
{
    if (setjmp(errors->jump))
        return Result::Damaged;
    jpeg_create_decompress(info);
    if (maxMemory > 0)
        info->mem->max_memory_to_use = long(std::min<qint64>(maxMemory, std::numeric_limits<long>::max()));
    jpeg_stdio_src(info, file);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return Result::Damaged;
    if (!isDirect(*info))
        return Result::Unsupported;
    info->out_color_space = info->num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(info);
    if (int(info->output_width) != expectedWidth || int(info->output_height) != expectedHeight)
        return Result::Damaged;
    if (info->output_components != info->num_components)
        return Result::Unsupported;

    jpeg_start_decompress(info);
    const int width = int(info->output_width);
    const int height = int(info->output_height);
    const int type = info->output_components == 3 ? CV_8UC3 : CV_8UC1;
    const bool turning = orientation == 3 || orientation == 6 || orientation == 8;
    // These throw when there is no memory for them.
    pixels->create(turning && orientation != 3 ? width : height, turning && orientation != 3 ? height : width, type);
    if (turning)
        band->create(BandRows, width, type);
    JSAMPROW rows[16];
    int nextLook = 0;
    int bandFirst = 0; // first image row held in the band
    while (int(info->output_scanline) < height) {
        if (*cancelled && int(info->output_scanline) >= nextLook) {
            if ((*cancelled)())
                return Result::Cancelled;
            nextLook = int(info->output_scanline) + CancelStride;
        }
        const int first = int(info->output_scanline);
        const int inBand = first - bandFirst;
        const int count = std::min({16, height - first, turning ? BandRows - inBand : 16});
        for (int i = 0; i < count; ++i)
            rows[i] = turning ? band->ptr<JSAMPLE>(inBand + i) : pixels->ptr<JSAMPLE>(first + i);
        const int done = int(jpeg_read_scanlines(info, rows, JDIMENSION(count)));
        if (done == 0)
            return Result::Damaged;
        if (turning && (inBand + done == BandRows || first + done == height)) {
            placeTurned(band->rowRange(0, inBand + done), bandFirst, width, height, orientation, pixels);
            bandFirst = first + done;
        }
    }
    jpeg_finish_decompress(info);
    return errors->prematureEnd ? Result::Damaged : Result::Decoded;
}

} // namespace

bool startsAsJpeg(const QString &path)
{
    QFile file;
    return FileNames::openForReading(file, path) && file.read(3) == QByteArrayView("\xFF\xD8\xFF", 3);
}

Header readHeader(const QString &path)
{
    Header header;
    FileCloser file{std::fopen(FileNames::encode(path).constData(), "rb")};
    if (!file.file)
        return header;
    jpeg_decompress_struct info {};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    if (readMarkers(&info, &errors, file.file)) {
        header.valid = true;
        header.width = int(info.image_width);
        header.height = int(info.image_height);
        header.components = info.num_components;
        header.direct = isDirect(info);
        // The decoder gathers every scan of the file in a buffer of the whole
        // image's coefficients (64 of two bytes per block) when the first
        // scan does not hold everything.
        if (info.progressive_mode || info.comps_in_scan < info.num_components) {
            for (int i = 0; i < info.num_components; ++i) {
                const jpeg_component_info &c = info.comp_info[i];
                const auto roundUp = [](qint64 n, qint64 step) { return step > 0 ? (n + step - 1) / step * step : n; };
                header.coefficientBytes += roundUp(c.width_in_blocks, c.h_samp_factor)
                                         * roundUp(c.height_in_blocks, c.v_samp_factor) * qint64(sizeof(JBLOCK));
            }
        }
        if (!info.arith_code) {
            qint64 blocks = 0;
            for (int i = 0; i < info.num_components; ++i)
                blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
            header.leastBytes = blocks / 8;
        }
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
            if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
                header.exif = QByteArray(reinterpret_cast<const char *>(m->data) + 6, qsizetype(m->data_length) - 6);
                break;
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return header;
}

Result decode(const QString &path, int expectedWidth, int expectedHeight, const std::function<bool()> &cancelled,
              int orientation, qint64 maxMemory)
{
    Result result;
    FileCloser file{std::fopen(FileNames::encode(path).constData(), "rb")};
    if (!file.file) {
        result.status = Result::Damaged;
        result.detail = QStringLiteral("cannot open the file");
        return result;
    }
    // Larger reads than the 4 kB the library asks for, from a buffer small
    // enough for the C library to reuse rather than map afresh.
    std::setvbuf(file.file, nullptr, _IOFBF, 64 * 1024);

    cv::Mat pixels;
    cv::Mat band;
    jpeg_decompress_struct info {};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    try {
        result.status = run(&info, &errors, file.file, &pixels, &band, expectedWidth, expectedHeight, &cancelled,
                            orientation, maxMemory);
    } catch (const cv::Exception &) {
        result.status = Result::NoMemory;
    } catch (const std::bad_alloc &) {
        result.status = Result::NoMemory;
    }
    jpeg_destroy_decompress(&info);
    if (result.status == Result::Damaged && errors.outOfMemory)
        result.status = Result::NoMemory;
    if (result.status == Result::Decoded) {
        result.pixels = pixels;
        result.upright = orientation == 3 || orientation == 6 || orientation == 8;
    }
    else if (result.status == Result::Damaged)
        result.detail = QString::fromLocal8Bit(errors.message);
    return result;
}

} // namespace JpegDecoder
