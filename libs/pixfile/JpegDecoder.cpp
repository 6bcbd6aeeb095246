#include "JpegDecoder.h"

#include <opencv2/core.hpp>

#include <QFile>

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

// The part that may be left by a jump: it owns no object with a destructor.
Result::Status run(jpeg_decompress_struct *info, ErrorManager *errors, FILE *file, cv::Mat *pixels,
                   int expectedWidth, int expectedHeight, const std::function<bool()> *cancelled)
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
    pixels->create(height, width, type); // throws when there is no memory for it
    JSAMPROW rows[16];
    int nextLook = 0;
    while (int(info->output_scanline) < height) {
        if (*cancelled && int(info->output_scanline) >= nextLook) {
            if ((*cancelled)())
                return Result::Cancelled;
            nextLook = int(info->output_scanline) + CancelStride;
        }
        const int first = int(info->output_scanline);
        const int count = std::min<int>(16, height - first);
        for (int i = 0; i < count; ++i)
            rows[i] = pixels->ptr<JSAMPLE>(first + i);
        if (jpeg_read_scanlines(info, rows, JDIMENSION(count)) == 0)
            return Result::Damaged;
    }
    jpeg_finish_decompress(info);
    return errors->prematureEnd ? Result::Damaged : Result::Decoded;
}

} // namespace

Result decode(const QString &path, int expectedWidth, int expectedHeight, const std::function<bool()> &cancelled)
{
    Result result;
    FileCloser file{std::fopen(QFile::encodeName(path).constData(), "rb")};
    if (!file.file) {
        result.status = Result::Damaged;
        result.detail = QStringLiteral("cannot open the file");
        return result;
    }
    // Larger reads than the 4 kB the library asks for, from a buffer small
    // enough for the C library to reuse rather than map afresh.
    std::setvbuf(file.file, nullptr, _IOFBF, 64 * 1024);

    cv::Mat pixels;
    jpeg_decompress_struct info {};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    try {
        result.status = run(&info, &errors, file.file, &pixels, expectedWidth, expectedHeight, &cancelled);
    } catch (const cv::Exception &) {
        result.status = Result::NoMemory;
    } catch (const std::bad_alloc &) {
        result.status = Result::NoMemory;
    }
    jpeg_destroy_decompress(&info);
    if (result.status == Result::Decoded)
        result.pixels = pixels;
    else if (result.status == Result::Damaged)
        result.detail = QString::fromLocal8Bit(errors.message);
    return result;
}

} // namespace JpegDecoder
