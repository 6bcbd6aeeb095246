#pragma once

// Test images made with the image library directly (not with our writer),
// so that the reader is checked against files it did not produce.

#include <OpenImageIO/imageio.h>
#include <lcms2.h>
#include <opencv2/core.hpp>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <string>

namespace Fixtures {

// Four colour quadrants (red, green, blue, white) over a horizontal ramp:
// orientation, channel order and depth mistakes all change some pixel.
inline cv::Mat pattern(int width, int height, int channels, int depth)
{
    cv::Mat img(height, width, CV_MAKETYPE(depth, channels));
    const double max = depth == CV_8U ? 255.0 : depth == CV_16U ? 65535.0 : 1.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            double rgb[3];
            const double ramp = 0.2 + 0.6 * x / std::max(1, width - 1);
            if (!right && !bottom) { rgb[0] = ramp; rgb[1] = 0.05; rgb[2] = 0.05; }
            else if (right && !bottom) { rgb[0] = 0.05; rgb[1] = ramp; rgb[2] = 0.05; }
            else if (!right && bottom) { rgb[0] = 0.05; rgb[1] = 0.05; rgb[2] = ramp; }
            else { rgb[0] = rgb[1] = rgb[2] = ramp; }
            for (int c = 0; c < channels; ++c) {
                double v = channels == 1 ? ramp : c < 3 ? rgb[c] : 0.75;
                v *= max;
                if (depth == CV_8U) img.ptr<uint8_t>(y)[x * channels + c] = uint8_t(v + 0.5);
                else if (depth == CV_16U) img.ptr<uint16_t>(y)[x * channels + c] = uint16_t(v + 0.5);
                else img.ptr<float>(y)[x * channels + c] = float(v);
            }
        }
    }
    return img;
}

inline OIIO::TypeDesc typeOf(int depth)
{
    return depth == CV_8U ? OIIO::TypeDesc::UINT8 : depth == CV_16U ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::FLOAT;
}

// Writes with the image library; string, int and float attributes.
inline bool write(const QString &path, const cv::Mat &img, const QVariantMap &attributes = {})
{
    auto out = OIIO::ImageOutput::create(path.toStdString());
    if (!out)
        return false;
    OIIO::ImageSpec spec(img.cols, img.rows, img.channels(), typeOf(img.depth()));
    if (img.channels() == 4)
        spec.attribute("oiio:UnassociatedAlpha", 1); // store the colours as they are
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const std::string key = it.key().toStdString();
        if (it.value().typeId() == QMetaType::Int)
            spec.attribute(key, it.value().toInt());
        else if (it.value().typeId() == QMetaType::Double)
            spec.attribute(key, float(it.value().toDouble()));
        else if (it.value().typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = it.value().toByteArray();
            spec.attribute(key, OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(bytes.size())), bytes.constData());
        } else
            spec.attribute(key, it.value().toString().toStdString());
    }
    const bool ok = out->open(path.toStdString(), spec) && out->write_image(spec.format, img.data) && out->close();
    return ok;
}

struct ReadBack {
    OIIO::ImageSpec spec;
    cv::Mat pixels; // native depth, all channels
    bool ok = false;
};

inline ReadBack read(const QString &path)
{
    ReadBack r;
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path.toStdString(), &config);
    if (!in)
        return r;
    r.spec = in->spec();
    const int depth = r.spec.format == OIIO::TypeDesc::UINT8 ? CV_8U : r.spec.format == OIIO::TypeDesc::UINT16 ? CV_16U : CV_32F;
    r.pixels.create(r.spec.height, r.spec.width, CV_MAKETYPE(depth, r.spec.nchannels));
    r.ok = in->read_image(0, 0, 0, r.spec.nchannels, typeOf(depth), r.pixels.data);
    return r;
}

// A real sRGB profile: some encoders check the profiles they embed.
inline QByteArray iccProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace Fixtures
