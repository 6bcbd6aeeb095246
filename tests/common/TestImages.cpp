/*
 * Draws test images with OpenCV: some functions build a picture from nothing, others return a
 * degraded copy of one, and addDust paints marks into the caller's image and hands back masks of
 * where they are. Random values come from a generator created inside the call from its seed, so no
 * state passes from one call to the next. Within a call the draws form one sequence, so adding,
 * dropping or moving a draw changes all that is drawn after it, and with it any fixed values a
 * test holds.
 */
#include "TestImages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace testimages {

cv::Mat scene(int width, int height, double brightness)
{
    // Shapes are placed by fractions of the size, so the layout scales with the image: 800 x 600
    // puts the red rectangle at (100, 100), 200 pixels square, and the disc at (533, 300) with
    // radius 120.
    const int w = width, h = height;
    cv::Mat img(h, w, CV_32FC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float gx = float(x) / w, gy = float(y) / h;
            img.at<cv::Vec3f>(y, x) = cv::Vec3f(0.25f + 0.4f * gx, 0.35f + 0.3f * gy, 0.55f - 0.3f * gx * gy);
        }
    cv::rectangle(img, cv::Rect(w / 8, h / 6, w / 4, h / 3), cv::Scalar(0.85, 0.2, 0.15), cv::FILLED);
    cv::circle(img, cv::Point(w * 2 / 3, h / 2), std::min(w, h) / 5, cv::Scalar(0.1, 0.6, 0.25), cv::FILLED);
    cv::rectangle(img, cv::Rect(w / 2, h * 3 / 4, w / 3, h / 8), cv::Scalar(0.9, 0.9, 0.85), cv::FILLED);
    cv::line(img, cv::Point(0, h - 1), cv::Point(w - 1, 0), cv::Scalar(0.05, 0.05, 0.1), 2);
    // Scaling can push values past 1, so the clip has to follow it: at brightness 2 the bar's 0.9
    // becomes 1.8 and ends at 1.
    img *= brightness;
    cv::min(img, 1.0, img);
    return img;
}

cv::Mat texture(Texture kind, int width, int height, uint64_t seed)
{
    // One generator serves both the shapes and the closing noise, so a change to the number of
    // shapes also changes the grain.
    cv::RNG rng(seed);
    cv::Mat img(height, width, CV_8UC3);
    if (kind == Texture::Leaves) {
        img.setTo(cv::Scalar(25, 60, 30));
        // Keeps the density constant: 1400 leaves at 1200 x 900, 350 at half of each side. The
        // product is taken in 64 bits because 1400 * 1600 * 1200 would already overflow an int.
        const int leaves = int(1400LL * width * height / (1200 * 900));
        for (int i = 0; i < leaves; ++i) {
            const cv::Point c(rng.uniform(0, width), rng.uniform(0, height));
            const int a = rng.uniform(10, 26), b = rng.uniform(5, 12);
            const double angle = rng.uniform(0, 180);
            const int g = rng.uniform(90, 230);
            cv::ellipse(img, c, cv::Size(a, b), angle, 0, 360, cv::Scalar(g / 2, g, g / 3), cv::FILLED, cv::LINE_AA);
            cv::ellipse(img, c, cv::Size(a * 2 / 3, std::max(1, b / 3)), angle, 0, 360, cv::Scalar(g / 4, g / 2, g / 5),
                        cv::FILLED, cv::LINE_AA);
        }
    } else if (kind == Texture::Bricks) {
        img.setTo(cv::Scalar(195, 200, 200));
        // Column -1 fills the left edge of the odd rows, which are shifted by half a brick: there
        // x is -32 and the right part of the brick shows. In even rows that column falls outside
        // the image and is clipped, though it still uses up random numbers.
        for (int r = 0; r * 30 < height; ++r)
            for (int c = -1; c * 64 < width; ++c) {
                const int x = c * 64 + (r % 2) * 32, y = r * 30;
                const int v = rng.uniform(60, 140);
                // A 58 x 24 brick in a 64 x 30 cell leaves 3 pixels on each side, so neighbours
                // are parted by 6 pixels of the mortar colour set above.
                cv::rectangle(img, cv::Rect(x + 3, y + 3, 58, 24), cv::Scalar(v + 40, v / 2, v / 2), cv::FILLED);
                for (int k = 0; k < 6; ++k) {
                    const cv::Point p(x + rng.uniform(6, 56), y + rng.uniform(6, 24));
                    cv::circle(img, p, rng.uniform(2, 5), cv::Scalar(v / 2, v / 4, v / 4), cv::FILLED, cv::LINE_AA);
                }
            }
    } else {
        img.setTo(cv::Scalar(110, 80, 60));
        const int strands = width * height / 120;
        for (int i = 0; i < strands; ++i) {
            const cv::Point p(rng.uniform(0, width), rng.uniform(0, height));
            // Angles stay within 0.7 to 1.7 radians, which gives the strands their common
            // direction.
            const double angle = rng.uniform(-0.5, 0.5) + 1.2;
            const int length = rng.uniform(10, 30), v = rng.uniform(20, 240);
            cv::line(img, p, p + cv::Point(int(length * std::cos(angle)), int(length * std::sin(angle))),
                     cv::Scalar(v, v * 0.8, v * 0.6), rng.uniform(2, 4), cv::LINE_AA);
        }
    }
    // The noise is added in float because it is often negative; the conversion back rounds and
    // saturates, so 250 + 12 becomes 255 instead of wrapping to a dark value.
    cv::Mat noise(img.size(), CV_32FC3), f;
    rng.fill(noise, cv::RNG::NORMAL, 0, 6);
    img.convertTo(f, CV_32FC3);
    f += noise;
    f.convertTo(img, CV_8UC3);
    return img;
}

cv::Mat syntheticScene(int width, int height, uint64_t seed)
{
    cv::Mat img(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        img.row(y).setTo(cv::Scalar(70 + 100.0 * y / height, 110 + 60.0 * y / height, 190 - 80.0 * y / height));
    cv::RNG rng(seed);
    for (int i = 0; i < 40; ++i) {
        const cv::Scalar colour(rng.uniform(20, 235), rng.uniform(20, 235), rng.uniform(20, 235));
        const cv::Point c(rng.uniform(0, width), rng.uniform(0, height));
        const int r = rng.uniform(10, height / 5);
        // The forty shapes come out as 14 circles, 13 rectangles and 13 ellipses. Only the ellipse
        // draws an extra random number, its angle, so changing the kind of one shape also moves
        // the later ones.
        switch (i % 3) {
        case 0: cv::circle(img, c, r, colour, cv::FILLED, cv::LINE_AA); break;
        case 1: cv::rectangle(img, cv::Rect(c.x, c.y, r, r * 2 / 3), colour, cv::FILLED, cv::LINE_AA); break;
        default: cv::ellipse(img, c, cv::Size(r, r / 2), rng.uniform(0, 180), 0, 360, colour, cv::FILLED, cv::LINE_AA);
        }
    }
    for (int i = 0; i < 15; ++i)
        cv::line(img, cv::Point(rng.uniform(0, width), rng.uniform(0, height)),
                 cv::Point(rng.uniform(0, width), rng.uniform(0, height)),
                 cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), 2, cv::LINE_AA);
    return img;
}

cv::Mat photo(int width, int height, int seed, int depth)
{
    cv::Mat image(height, width, CV_32FC3);
    for (int y = 0; y < height; ++y) {
        auto *row = image.ptr<cv::Vec3f>(y);
        // The divisor is at least 1, so an image one pixel high or wide gives 0 here and not a
        // division by zero.
        const float t = float(y) / float(std::max(1, height - 1));
        for (int x = 0; x < width; ++x) {
            const float s = float(x) / float(std::max(1, width - 1));
            // BGR: blue sky at the top, warm ground at the bottom
            row[x] = cv::Vec3f(0.85f - 0.55f * t, 0.65f - 0.25f * t + 0.05f * s, 0.45f + 0.25f * t);
        }
    }
    // The offset keeps the state above zero for seed 0, and the factor sets neighbouring seeds far
    // apart: 1 gives 7936, 2 gives 15855.
    cv::RNG rng(uint64(seed) * 7919u + 17u);
    for (int i = 0; i < 6; ++i) {
        // Centres stay in the lower two thirds, so the sky at the top remains mostly uncovered.
        const cv::Point center(rng.uniform(0, width), rng.uniform(height / 3, height));
        // The added 1 and 2 keep the range from being empty for tiny images: width 8 draws 1 or 2,
        // which is then raised to 2. Width 400 draws 26 to 81.
        const int radius = std::max(2, rng.uniform(width / 16 + 1, width / 5 + 2));
        const cv::Scalar colour(rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9));
        if (i % 2)
            cv::circle(image, center, radius, colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(image, cv::Rect(center.x - radius, center.y - radius / 2, radius * 2, radius), colour,
                          cv::FILLED, cv::LINE_AA);
    }
    // The blur must come before the noise, or it would smooth the grain away with the edges. Its
    // sigma grows with the width, 1 pixel at 400, and never falls below 0.6.
    cv::GaussianBlur(image, image, cv::Size(0, 0), std::max(0.6, width / 400.0));
    cv::Mat noise(image.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 0.035);
    image += noise;
    cv::Mat out;
    const double scale = depth == CV_16U ? 65535.0 : 255.0;
    // Noise may have taken values outside 0..1; the conversion to 8 or 16 bits saturates them.
    image.convertTo(out, depth, scale);
    return out;
}

cv::Mat pattern(int width, int height, int channels, int depth)
{
    cv::Mat img(height, width, CV_MAKETYPE(depth, channels));
    const double max = depth == CV_8U ? 255.0 : depth == CV_16U ? 65535.0 : 1.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            double rgb[3];
            // The ramp runs from 0.2 to 0.8 and so stays above the 0.05 of the dark channels,
            // which keeps the leading channel of a quadrant recognisable in every column.
            const double ramp = 0.2 + 0.6 * x / std::max(1, width - 1);
            if (!right && !bottom) { rgb[0] = ramp; rgb[1] = 0.05; rgb[2] = 0.05; }
            else if (right && !bottom) { rgb[0] = 0.05; rgb[1] = ramp; rgb[2] = 0.05; }
            else if (!right && bottom) { rgb[0] = 0.05; rgb[1] = 0.05; rgb[2] = ramp; }
            else { rgb[0] = rgb[1] = rgb[2] = ramp; }
            for (int c = 0; c < channels; ++c) {
                // A single channel carries the ramp alone, so all its rows are alike and the
                // quadrants do not show.
                double v = channels == 1 ? ramp : c < 3 ? rgb[c] : 0.75;
                v *= max;
                // Adding 0.5 makes the cast round to nearest: 0.05 * 255 = 12.75 becomes 13, not
                // 12.
                if (depth == CV_8U) img.ptr<uint8_t>(y)[x * channels + c] = uint8_t(v + 0.5);
                else if (depth == CV_16U) img.ptr<uint16_t>(y)[x * channels + c] = uint16_t(v + 0.5);
                else img.ptr<float>(y)[x * channels + c] = float(v);
            }
        }
    }
    return img;
}

cv::Mat withNoise(const cv::Mat &image, double sigma, uint64_t seed, double correlation)
{
    // A clone, so that the caller can change the result without touching the input.
    if (sigma <= 0)
        return image.clone();
    cv::Mat f;
    image.convertTo(f, CV_32F);
    cv::Mat noise(f.size(), f.type());
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    // Blurring averages neighbouring noise values, so the grain gets weaker as well as coarser:
    // with a correlation the spread that reaches the image is below `sigma`.
    if (correlation > 0)
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), correlation);
    f += noise;
    // Float pixels get no saturation from a conversion, so the range is enforced by hand: 0.98 +
    // 0.05 ends at 1.
    if (image.depth() == CV_32F) {
        cv::max(f, 0.0, f);
        cv::min(f, 1.0, f);
        return f;
    }
    cv::Mat out;
    f.convertTo(out, image.depth());
    return out;
}

cv::Mat withBlur(const cv::Mat &image, double sigma)
{
    // The kernel size is derived from sigma, so a sigma of 0 would leave the blur nothing to
    // derive it from.
    if (sigma <= 0)
        return image.clone();
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(0, 0), sigma);
    return out;
}

void addDust(cv::Mat &image, const Dust &dust, cv::Mat &truth, cv::Mat &touched)
{
    CV_Assert(image.type() == CV_32FC3);
    const cv::Size size = image.size();
    truth = cv::Mat::zeros(size, CV_8U);
    touched = cv::Mat::zeros(size, CV_8U);
    cv::RNG rng(dust.seed);
    // Red weighs 0.299 and blue 0.114, so the outer two weights swap places with the channel
    // order.
    const float w0 = dust.bgr ? 0.114f : 0.299f, w2 = dust.bgr ? 0.299f : 0.114f;
    // Picks a mark's grey from the luma at `p`, so it must run before the mark is painted. Both
    // candidates are drawn whichever is used, which keeps the number of draws per mark fixed. One
    // of them always fits: a dark one fails only below a luma of 0.47, where even 0.88 is 0.41
    // away. With luma 0.4, dark 0.1 has a contrast of only 0.3, so the light value is taken.
    const auto greyFor = [&](cv::Point p) {
        const cv::Vec3f c = image.at<cv::Vec3f>(std::clamp(p.y, 0, size.height - 1), std::clamp(p.x, 0, size.width - 1));
        const float luma = w0 * c[0] + 0.587f * c[1] + w2 * c[2];
        const bool dark = rng.uniform(0, 2) == 0;
        const float dv = float(rng.uniform(0.03, 0.12)), lv = float(rng.uniform(0.88, 0.97));
        // Keep at least 0.35 of contrast: flip the speck where it would vanish.
        return dark ? (luma - dv >= 0.35f ? dv : lv) : (lv - luma >= 0.35f ? lv : dv);
    };

    // Circle coordinates are passed in sixteenths of a pixel, so a centre at 5.5 within the box is
    // given as 88.
    constexpr int shift = 4, one = 1 << shift;
    for (int i = 0; i < dust.specks; ++i) {
        const int r = rng.uniform(dust.minRadius, dust.maxRadius + 1);
        // The margin of r + 4 keeps the box below inside the image: it starts at pixel 2 or later
        // and ends before the last column and row. The image must therefore be larger than 2r + 8
        // on each side.
        const cv::Point2f c(float(rng.uniform(r + 4.0, size.width - r - 4.0)),
                            float(rng.uniform(r + 4.0, size.height - r - 4.0)));
        const cv::Rect box(int(c.x) - r - 2, int(c.y) - r - 2, 2 * r + 5, 2 * r + 5);
        cv::Mat cover = cv::Mat::zeros(box.size(), CV_8U);
        cv::circle(cover, cv::Point(cvRound((c.x - box.x) * one), cvRound((c.y - box.y) * one)), r * one,
                   cv::Scalar(255), cv::FILLED, cv::LINE_AA, shift);
        const float grey = greyFor(cv::Point(c));
        // A view into the image, not a copy, so the blend below writes straight to the caller's
        // pixels.
        cv::Mat patch = image(box);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                // Coverage acts as opacity: at one half, a pixel of 0.6 under grey 0.1 becomes
                // 0.35.
                const float a = cover.at<uint8_t>(y, x) / 255.0f;
                cv::Vec3f &px = patch.at<cv::Vec3f>(y, x);
                px = px * (1.0f - a) + cv::Vec3f(grey, grey, grey) * a;
            }
        // A rim pixel with coverage 64 is changed but is no part of the speck, so it enters
        // `touched` only.
        truth(box).setTo(255, cover >= 128);
        touched(box).setTo(255, cover > 0);
    }
    for (int i = 0; i < dust.scratches; ++i) {
        const cv::Point a(rng.uniform(20, size.width - 20), rng.uniform(20, size.height - 20));
        const double angle = rng.uniform(0.0, CV_PI), length = rng.uniform(dust.minLength, dust.maxLength) * size.width;
        // The end is held 5 pixels inside the border, so a scratch heading outwards can turn out
        // shorter than the length drawn for it.
        const cv::Point b(std::clamp(int(a.x + std::cos(angle) * length), 5, size.width - 5),
                          std::clamp(int(a.y + std::sin(angle) * length), 5, size.height - 5));
        cv::Mat line = cv::Mat::zeros(size, CV_8U);
        // Without anti-aliasing each pixel of the line is fully replaced, which is why one mask
        // serves both `truth` and `touched`.
        cv::line(line, a, b, cv::Scalar(255), 1, cv::LINE_8);
        // The contrast is measured at the midpoint only; the ends may cross other tones.
        const float grey = greyFor((a + b) / 2);
        image.setTo(cv::Scalar(grey, grey, grey), line);
        truth |= line;
        touched |= line;
    }
}

} // namespace testimages
