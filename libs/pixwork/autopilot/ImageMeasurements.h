#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <memory>
#include <vector>

// Classical measurements behind the Vureruviz analysis. Everything here is
// plain OpenCV on matrices; no Qt types, no state.
namespace autopilot {

// The image prepared for measuring: the analysis copy (long side at most
// kAnalysisLongSide) and access to full-resolution luminance tiles. The copies
// are the image's own and go when the last AnalysisImage holding them does;
// treat them as read-only.
struct AnalysisImage
{
    static constexpr int kAnalysisLongSide = 1536;
    static constexpr int kTileSide = 512;

    cv::Mat source;        // the input pixels, any depth, 1/3/4 channels (RGB order), shared
    bool linear = false;   // scene-linear data (raw decode): measured on its square root
    cv::Mat reduced;       // analysis copy in the input's own depth and channels (the input
                           // itself when small enough), or its rgbCopy() where reducedIsRgb
    bool reducedIsRgb = false;
    cv::Mat small;         // rgbCopy() reduced to a long side of at most kSmallLongSide
    cv::Mat thumbnail;     // rgbCopy() reduced to kThumbnailWidth columns (colour evidence)
    cv::Mat luma;          // analysis copy, CV_32F, 0..255 (Rec. 709 weights)
    cv::Mat gray;          // analysis copy, CV_8U: luma rounded
    cv::Mat detectionGray; // gray reduced to a long side of at most kDetectionLongSide (faces, text)
    double scale = 1.0;    // analysis pixels per input pixel

    static constexpr int kDetectionLongSide = 1024;
    static constexpr int kSmallLongSide = 512;
    static constexpr int kThumbnailWidth = 64;

    bool isValid() const { return !luma.empty(); }
    cv::Size inputSize() const { return source.size(); }

    // The analysis copy as display-referred float RGB (CV_32FC3, 0..1), made
    // anew on each call from `reduced`: no reading keeps it, as it is the
    // largest of the copies. The same values for a region as for the whole.
    cv::Mat rgbCopy() const;
    cv::Mat rgbCopy(const cv::Rect &region) const;

    // Full-resolution luminance (0..255) of a region of the input.
    cv::Mat lumaTile(const cv::Rect &inputRect) const;

    // What tells the source's pixels apart from other pixels, taken once
    // per prepared image by the first reading that asks (faces, text).
    struct Identity;
    std::shared_ptr<Identity> identity;
};

// Builds the analysis copy; an empty result for pixels that cannot be measured
// (no pixels, unsupported depth or channel count, not a single finite value).
AnalysisImage prepareAnalysisImage(const cv::Mat &pixels, bool linear);

// Tiles of the input of at most kTileSide, spread over the whole image.
std::vector<cv::Rect> measurementTiles(cv::Size inputSize, int maxTiles);

struct NoiseEstimate
{
    double sigma = 0;            // noise standard deviation, 8-bit units
    double sigmaSalient = 0;
    double sigmaBackground = 0;
};

// Immerkaer's estimate on full-resolution luminance tiles, taken over the
// flattest blocks (edges and texture would read as noise), split by the
// saliency mask (analysis resolution, may be empty).
NoiseEstimate estimateNoise(const AnalysisImage &image, const cv::Mat &salientMask);

// Noise standard deviation of one luminance image (tests, calibration).
double immerkaerSigma(const cv::Mat &luma8bitScale);

struct BlurEstimate
{
    double blur = 0;             // 0 sharp .. 1 featureless, the whole image
    double blurSalient = 0;
    double blurBackground = 0;
    double strongEdgeShare = 0;  // share of pixels on strong edges (analysis copy)
    double smear = 0;            // blur along the most blurred direction less the blur across it
    bool motion = false;         // the blur is a smear along one direction (counted into the blur values)
};

// Re-blur perceptual blur on the most detailed full-resolution tiles.
BlurEstimate estimateBlur(const AnalysisImage &image, const cv::Mat &salientMask, double noiseSigma);

// Perceptual blur of one luminance image: how little a further low-pass
// changes its neighbour differences (0 sharp .. 1 featureless), the larger of
// the horizontal and the vertical reading.
double reblurMetric(const cv::Mat &luma, double noiseSigma = 0);

// The same along 0, 45, 90 and 135 degrees; false (all 0) when the image has
// too few edges to judge by.
bool reblurDirections(const cv::Mat &luma, double noiseSigma, double out[4]);

// The re-blur test's low-pass of a float block, borders reflected: averages of
// 9 pixels along the columns (as cv::blur with a 1x9 box gives them), the rows
// (a 9x1 box), and the diagonals up and to the right and up and to the left
// (added from the top row down in floats).
void lineAverages(const cv::Mat &luma, cv::Mat &vertical, cv::Mat &horizontal, cv::Mat &rising, cv::Mat &falling);

struct Saliency
{
    cv::Mat mask;                // CV_8U 0/255, analysis resolution
    double ratio = 0;            // share of the image covered by the subject
    bool exists = false;
};

Saliency detectSaliency(const AnalysisImage &image);

struct Face
{
    cv::Rect2d box;              // input pixels
    double confidence = 0;       // 0..1
    double quality = 0;          // 0 poor .. 1 good (size and sharpness)
    bool inSubject = false;
};

// Frontal faces from the Haar cascade, confirmed by a second cascade. An
// empty list when no cascade file can be found (logged by the caller).
std::vector<Face> detectFaces(const AnalysisImage &image, const Saliency &saliency, bool *cascadesFound = nullptr);
// Loads the calling thread's face cascades ahead of its first detection.
void prepareFaceDetection();

// The faces the analysis found in an image, kept for the engine's face
// recovery of the same pixels so that it does not look for them again. The
// pixels are known by their buffer, size, type, scaling and a sample of their
// values; the last few images are kept.
void rememberFaces(const cv::Mat &pixels, bool linear, const std::vector<Face> &faces);
// True and the faces when rememberFaces was told about these pixels.
bool recallFaces(const cv::Mat &pixels, bool linear, std::vector<Face> *faces);
// The faces of the image's pixels: those remembered for them, those another
// thread is looking for right now (waited for), or detectFaces' (remembered
// when the cascades were found).
std::vector<Face> facesOf(const AnalysisImage &image, const Saliency &saliency, bool *cascadesFound = nullptr);
// How many times detectFaces ran its cascades in this process (benchmarks, tests).
int faceSearchCount();

struct TextEstimate
{
    bool exists = false;
    int characters = 0;          // character-like regions standing in lines
    int lines = 0;
};

// Each pixel's 3x3 chamfer distance to the nearest zero pixel of an 8-bit
// mask whose outermost rows and columns are zero: what
// cv::distanceTransform(mask, dist, cv::DIST_L2, 3) gives, without its work
// image (the text reading measures the strokes of thousands of regions).
void chamferDistances(const cv::Mat &mask, cv::Mat &dist);

// MSER regions filtered by size, fill, stroke-width regularity and alignment.
TextEstimate detectText(const AnalysisImage &image);
// detectText once per image: remembered for the pixels, or waited for
// while another thread reads the same pixels.
TextEstimate textOf(const AnalysisImage &image);
// The lines of text that detectText counts, in input pixels: none when it
// finds no text, the whole image for a page whose letters stand in no line.
std::vector<cv::Rect> detectTextRegions(const AnalysisImage &image);

struct Lighting
{
    double median = 0.5;         // luminance 0..1
    double highlight = 1.0;      // luminance 0..1 that only a hundredth of the picture exceeds
    double clippedHighlights = 0;
    double clippedShadows = 0;
    double underexposure = 0;    // 0..1
    double overexposure = 0;     // 0..1
};

Lighting measureLighting(const AnalysisImage &image);

// The colour of the light, read several ways from a display-referred float
// RGB picture (CV_32FC3, 0..1, any size; measured on a copy of at most 512
// pixels a side). Each reading is (log R/G, log B/G) of the light; (0, 0)
// is neutral. Shared by the analysis and the engine's colour
// balance, so that what is proposed is what gets corrected.
struct IlluminantEstimate
{
    // Grey world, grey edge, brightest surfaces, near-neutral surfaces and
    // the densest plausible light (those found; the first is always there
    // once measured).
    std::vector<cv::Vec2d> readings;
    // Along the warm axis ((log R/G - log B/G) / 2, amber against blue) and
    // the tint axis ((log R/G + log B/G) / 2, magenta against green), the
    // reading nearest to neutral where the readings after the first all
    // lean one way, else 0.
    double warm = 0;
    double tint = 0;
    static constexpr double kTintFloor = 0.08;   // a tint no larger alone may be the scene's own
    double confidence = 1;             // 0..1: how far the darkest surfaces share a warm or cool cast
    // What a colour balance removes, as (log R/G, log B/G): where the
    // readings agree on a warm or cool light, the middle of them on the warm
    // axis and the tint along, a tint alone beyond the floor, times the
    // confidence; (0, 0) where nothing agrees.
    cv::Vec2d correction {0, 0};
    double neutralShare = 0;           // share of pixels near-neutral under the near-neutral reading
    bool measured = false;             // enough of the picture was neither black nor clipped
};

IlluminantEstimate estimateIlluminant(const cv::Mat &rgb32f);

struct ColorCast
{
    double redGreen = 1;         // illuminant R / G
    double blueGreen = 1;        // illuminant B / G
    double neutralShare = 0;     // share of pixels near-neutral under that illuminant
    bool measured = false;       // enough of the picture was neither black nor clipped
    double strength() const;     // max(|R/G - 1|, |B/G - 1|), 0 when not measured
};

ColorCast measureColorCast(const AnalysisImage &image);

// Colour/texture embedding (L2-normalised) of the analysis copy.
std::vector<double> colorTextureEmbedding(const AnalysisImage &image);

// Where the cascades live (opencv-data); empty when not found.
std::string cascadeDirectory();

} // namespace autopilot
