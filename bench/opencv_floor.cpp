// The floor of a batch sharpen: decode, a blur-based unsharp mask on the
// luma, encode, on one thread, with nothing else loaded. The benchmark runs
// one process per core.
//
//   opencv_floor IN OUT [QUALITY]

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s IN OUT [QUALITY]\n", argv[0]);
        return 2;
    }
    cv::setNumThreads(1);
    const int quality = argc > 3 ? std::atoi(argv[3]) : 90;
    cv::Mat bgr = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (bgr.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // Sharpen the luma only, like the program's standard sharpen: Y + 1.0 *
    // (Y - blur(Y, 1.2)), chroma kept.
    cv::Mat ycc;
    cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
    cv::Mat y;
    cv::extractChannel(ycc, y, 0);
    cv::Mat blur;
    cv::GaussianBlur(y, blur, cv::Size(), 1.2);
    cv::addWeighted(y, 2.0, blur, -1.0, 0.0, y);
    cv::insertChannel(y, ycc, 0);
    cv::cvtColor(ycc, bgr, cv::COLOR_YCrCb2BGR);
    if (!cv::imwrite(argv[2], bgr, {cv::IMWRITE_JPEG_QUALITY, quality})) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
