// A benchmark set built from real photographs: crops of the sample
// photographs of the opencv-doc package, alone or four to a mosaic,
// Lanczos-upscaled to the size asked for, with sensor-like noise at ISO 100,
// 800 and 3200 in turn, written as JPEG quality 92.
//
//   photoset OUT_DIR COUNT WIDTHxHEIGHT [SEED] [SOURCE_DIR]
//
// The set is the same for the same arguments. Images are named
// photo_<n>_iso<ISO>.jpg (n from 001). Every third image is a mosaic.

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Photographs of scenes without text: foliage, fur, buildings, fruit, people,
// aerial views. Any that is missing is skipped.
const char *const kPhotos[] = {
    "data/aero1.jpg",     "data/aero3.jpg",     "data/baboon.jpg",       "data/building.jpg",
    "data/butterfly.jpg", "data/fruits.jpg",    "data/home.jpg",         "data/leuvenA.jpg",
    "data/leuvenB.jpg",   "data/messi5.jpg",    "data/orange.jpg",       "data/squirrel_cls.jpg",
    "data/apple.jpg",     "data/smarties.png",  "data/stuff.jpg",
    "hfs/data/000.jpg",   "hfs/data/001.jpg",   "hfs/data/002.jpg",
};

// A crop of `src` with the aspect of `size`, between 60 and 95 % of the
// largest such crop, at a place drawn from `rng`.
cv::Mat cropTo(const cv::Mat &src, cv::Size size, cv::RNG &rng)
{
    const double aspect = double(size.width) / size.height;
    int w = src.cols, h = int(std::lround(w / aspect));
    if (h > src.rows) {
        h = src.rows;
        w = int(std::lround(h * aspect));
    }
    const double share = rng.uniform(0.6, 0.95);
    w = std::max(8, int(w * share));
    h = std::max(8, int(h * share));
    const int x = rng.uniform(0, src.cols - w + 1), y = rng.uniform(0, src.rows - h + 1);
    cv::Mat out;
    cv::resize(src(cv::Rect(x, y, w, h)), out, size, 0, 0, cv::INTER_LANCZOS4);
    return out;
}

// Sensor-like noise: shot noise growing with the signal plus read noise,
// mostly in luma with some chroma, slightly correlated between neighbours as
// after demosaicing. `iso` sets the gain.
void addSensorNoise(cv::Mat &bgr, int iso, cv::RNG &rng)
{
    const double gain = iso / 100.0;
    const double shot = 0.012 * std::sqrt(gain), read = 0.6 * std::sqrt(gain) / 255.0;
    cv::Mat f;
    bgr.convertTo(f, CV_32FC3, 1.0 / 255.0);
    cv::Mat luma(f.size(), CV_32F), chroma(f.size(), CV_32FC3);
    rng.fill(luma, cv::RNG::NORMAL, 0.0, 1.0);
    rng.fill(chroma, cv::RNG::NORMAL, 0.0, 1.0);
    cv::GaussianBlur(luma, luma, cv::Size(3, 3), 0.5);
    cv::GaussianBlur(chroma, chroma, cv::Size(5, 5), 1.0);
    cv::parallel_for_(cv::Range(0, f.rows), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto *p = f.ptr<cv::Vec3f>(y);
            const float *l = luma.ptr<float>(y);
            const auto *c = chroma.ptr<cv::Vec3f>(y);
            for (int x = 0; x < f.cols; ++x) {
                const float level = (p[x][0] + p[x][1] + p[x][2]) / 3.0f;
                const float sigma = float(std::sqrt(shot * shot * level + read * read));
                for (int k = 0; k < 3; ++k)
                    p[x][k] += sigma * (0.8f * l[x] + 0.45f * c[x][k]);
            }
        }
    });
    f.convertTo(bgr, CV_8UC3, 255.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR COUNT WIDTHxHEIGHT [SEED] [SOURCE_DIR]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const int count = std::atoi(argv[2]);
    int width = 0, height = 0;
    if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || count < 1) {
        std::fprintf(stderr, "bad count or size\n");
        return 2;
    }
    const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    const std::filesystem::path sourceDir = argc > 5 ? argv[5] : "/usr/share/doc/opencv-doc/examples";

    std::vector<cv::Mat> photos;
    for (const char *name : kPhotos) {
        cv::Mat m = cv::imread((sourceDir / name).string(), cv::IMREAD_COLOR);
        if (!m.empty())
            photos.push_back(m);
    }
    if (photos.size() < 4) {
        std::fprintf(stderr, "found %zu photographs under %s (install opencv-doc)\n", photos.size(), sourceDir.c_str());
        return 2;
    }
    std::filesystem::create_directories(outDir);

    static const int kIso[] = {100, 800, 3200};
    std::atomic<int> failed{0};
    const cv::Size size(width, height);
    // One image per worker; each has its own generator, so the set does not
    // depend on the order they are made in.
    cv::parallel_for_(cv::Range(0, count), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            cv::RNG rng(seed * 1000003u + uint64_t(i));
            cv::Mat img;
            if (i % 3 == 2) {
                // A mosaic of four crops, each a quarter of the frame.
                img.create(size, CV_8UC3);
                const int hw = width / 2, hh = height / 2;
                const cv::Rect cells[] = {{0, 0, hw, hh}, {hw, 0, width - hw, hh},
                                          {0, hh, hw, height - hh}, {hw, hh, width - hw, height - hh}};
                for (const cv::Rect &cell : cells)
                    cropTo(photos[size_t(rng.uniform(0, int(photos.size())))], cell.size(), rng).copyTo(img(cell));
            } else {
                img = cropTo(photos[size_t(i) % photos.size()], size, rng);
            }
            const int iso = kIso[(i + i / 3) % 3];
            addSensorNoise(img, iso, rng);
            char name[64];
            std::snprintf(name, sizeof name, "photo_%03d_iso%d.jpg", i + 1, iso);
            if (!cv::imwrite((outDir / name).string(), img, {cv::IMWRITE_JPEG_QUALITY, 92})) {
                std::fprintf(stderr, "could not write %s\n", name);
                ++failed;
            }
        }
    }, count);
    return failed ? 1 : 0;
}
