#include "JpegDecoder.h"

#include "FileNames.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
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
    char message[JMSG_LENGTH_MAX] = {};
};

void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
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
// Rows decoded into the band before it is turned into place: tall enough
// for the turn to write whole cache lines.
constexpr int BandRows = 128;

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

Result::Status run(jpeg_decompress_struct *info, ErrorManager *errors, FILE *file, cv::Mat *pixels, cv::Mat *band,
                   int expectedWidth, int expectedHeight, const std::function<bool()> *cancelled, int orientation)
{
    if (setjmp(errors->jump))
        return Result::Damaged;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return Result::Damaged;
    if (info->num_components == 3 && (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB))
        info->out_color_space = JCS_RGB;
    else if (info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE)
        info->out_color_space = JCS_GRAYSCALE;
    else
        return Result::Unsupported;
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

Result decode(const QString &path, int expectedWidth, int expectedHeight, const std::function<bool()> &cancelled,
              int orientation)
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
                            orientation);
    } catch (const cv::Exception &) {
        result.status = Result::NoMemory;
    } catch (const std::bad_alloc &) {
        result.status = Result::NoMemory;
    }
    jpeg_destroy_decompress(&info);
    if (result.status == Result::Decoded) {
        result.pixels = pixels;
        result.upright = orientation == 3 || orientation == 6 || orientation == 8;
    }
    else if (result.status == Result::Damaged)
        result.detail = QString::fromLocal8Bit(errors.message);
    return result;
}

} // namespace JpegDecoder
