#include "TImageWriter.h"

#include "CheckedFile.h"
#include "FileNames.h"
#include "ImageCodec.h"
#include "TImageUtils.h"

#include <opencv2/imgproc.hpp>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRectF>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t defaultFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666) & ~mask;
    }();
    return mode;
}

QRectF rectFrom(const QVariant &value)
{
    if (value.canConvert<QRectF>() && value.typeId() != QMetaType::QVariantMap)
        return value.toRectF();
    const QVariantMap m = value.toMap();
    if (m.isEmpty())
        return {};
    return QRectF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble(),
                  m.value(QStringLiteral("width")).toDouble(), m.value(QStringLiteral("height")).toDouble());
}

ImageData::ResolutionUnit unitFrom(const QVariant &value, ImageData::ResolutionUnit fallback)
{
    if (!value.isValid())
        return fallback;
    const QString text = value.toString().toLower();
    if (value.toInt() == ImageData::Centimeters || text.startsWith(QLatin1String("cent")) || text == QLatin1String("cm"))
        return ImageData::Centimeters;
    return ImageData::Inches;
}

ImageCodec::WriteSettings settingsFor(const ImageData &image, const QString &format, const QVariantMap &imageData,
                                      const QVariantMap &options)
{
    ImageCodec::WriteSettings settings;
    settings.format = format;
    settings.options = options;
    settings.metadata = image.metadata();
    if (settings.metadata.isEmpty())
        settings.metadata = imageData.value(QStringLiteral("metadata")).toMap();
    settings.iccProfile = image.iccProfile();
    const double resolution = imageData.value(QStringLiteral("resolution")).toDouble();
    if (resolution > 0) {
        settings.resolution = resolution;
        settings.resolutionUnit = unitFrom(imageData.value(QStringLiteral("resolutionUnit")), ImageData::Inches);
    } else if (image.resolution().x() > 0 && image.resolutionUnit() != ImageData::Pixels) {
        settings.resolution = image.resolution().x();
        settings.resolutionUnit = image.resolutionUnit();
    }
    return settings;
}

QString formatOf(const QString &path)
{
    return TImageUtils::getExtension(path);
}

} // namespace

TImageWriter::TImageWriter(QObject *parent) : QObject(parent)
{
    m_writePool.setMaxThreadCount(1);
    m_estimatePool.setMaxThreadCount(2);
}

TImageWriter::~TImageWriter()
{
    m_queue.clear();
    if (m_current)
        *m_current->cancelled = true;
    m_writePool.waitForDone();
    m_estimatePool.waitForDone();
}

void TImageWriter::saveImage(const QVariant &image, const QString &inputPath, const QString &outputPath,
                             const QVariantMap &imageData, const QVariantMap &options)
{
    Job job;
    job.image = ImageData::fromVariant(image);
    job.inputPath = TImageUtils::toLocalPath(inputPath);
    job.outputPath = outputPath;
    job.imageData = imageData;
    job.options = options;
    qInfo() << "Saving image" << outputPath << "options" << options;
    m_queue.push_back(std::move(job));
    updateCanWrite();
    pump();
}

void TImageWriter::cancelExport(const QString &path)
{
    const auto before = m_queue.size();
    std::erase_if(m_queue, [&](const Job &job) { return job.outputPath == path; });
    if (m_current && m_current->outputPath == path)
        *m_current->cancelled = true;
    if (before != m_queue.size() || (m_current && m_current->outputPath == path))
        qInfo() << "Export cancelled:" << path;
    updateCanWrite();
}

void TImageWriter::pump()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::make_unique<Job>(std::move(m_queue.front()));
    m_queue.pop_front();
    const Job job = *m_current;
    m_writePool.start([this, job] {
        double lastReported = -1.0;
        auto progress = [&](double done) {
            if (done - lastReported >= 0.05 || (done >= 1.0 && lastReported < 1.0)) {
                lastReported = done;
                QMetaObject::invokeMethod(this, [this, path = job.outputPath, done] { emit writeProgress(path, done); },
                                          Qt::QueuedConnection);
            }
        };
        const Outcome outcome = runJob(job, progress);
        QMetaObject::invokeMethod(this, [this, job, outcome] { jobFinished(job, outcome); }, Qt::QueuedConnection);
    });
}

void TImageWriter::jobFinished(const Job &job, const Outcome &outcome)
{
    m_current.reset();
    if (outcome.cancelled) {
        qInfo() << "Saving stopped, nothing written:" << job.outputPath;
    } else if (!outcome.error.isEmpty()) {
        qWarning() << "Could not save image" << job.outputPath << ":" << outcome.error;
        emit errorSaving(job.outputPath, outcome.error);
    } else {
        if (formatOf(job.outputPath) == QLatin1String("dng") && TImageUtils::isRawFile(job.inputPath)) {
            const QVariantMap meta = job.image.metadata();
            if (!meta.value(QStringLiteral("raw:HasColorMatrix"), true).toBool())
                emit missingCameraInfo(meta.value(QStringLiteral("EXIF:Make")).toString(),
                                       meta.value(QStringLiteral("EXIF:Model")).toString());
        }
        emit imageSaved(job.outputPath, outcome.size);
    }
    updateCanWrite();
    pump();
}

void TImageWriter::updateCanWrite()
{
    const bool can = int(m_queue.size()) + (m_current ? 1 : 0) < QueueLimit;
    if (can == m_canWrite)
        return;
    m_canWrite = can;
    emit canWriteChanged();
}

TImageWriter::Outcome TImageWriter::runJob(const Job &job, const std::function<void(double)> &progress)
{
    Outcome outcome;
    const QString target = TImageUtils::toLocalPath(job.outputPath);
    const QString format = formatOf(target);
    if (job.image.isNull()) {
        outcome.error = QStringLiteral("There is no image to save.");
        return outcome;
    }
    if (target.isEmpty() || QFileInfo(target).fileName().isEmpty()) {
        outcome.error = QStringLiteral("No file name was given.");
        return outcome;
    }
    if (!ImageCodec::canWriteFormat(format)) {
        outcome.error = QStringLiteral("Saving as \"%1\" is not supported.").arg(format);
        return outcome;
    }
    const QFileInfo targetInfo(target);
    const QDir folder = QFileInfo(FileNames::absolute(target)).dir();
    if (!FileNames::Info(folder.path()).isDir()) {
        outcome.error = QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder.path()));
        return outcome;
    }
    if (FileNames::Info(target).isDir()) {
        outcome.error = QStringLiteral("A folder of that name already exists.");
        return outcome;
    }
    if (const FileNames::Info present(target); present.exists() && !present.isWritable()) {
        outcome.error = QStringLiteral("The existing file is read-only.");
        return outcome;
    }

    // Crop and rotation of the export.
    ImageData image = job.image;
    const QRectF crop = rectFrom(job.imageData.value(QStringLiteral("cropRect")));
    const double rotation = job.imageData.value(QStringLiteral("rotation")).toDouble();
    if (crop.width() >= 1 && crop.height() >= 1) {
        const cv::Mat cut = ImageCodec::applyCropAndRotation(image.pixels(), crop, rotation);
        if (cut.data != image.pixels().data || cut.size() != image.pixels().size())
            image = image.withPixels(cut);
    }

    // The temporary file lies beside the target, so the final rename
    // replaces the target in one step.
    QByteArray pattern = FileNames::encode(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(targetInfo.fileName())));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        outcome.error = CheckedFile::describe(errno);
        return outcome;
    }
    struct stat existing {};
    const bool replacing = ::stat(FileNames::encode(target).constData(), &existing) == 0;
    ::fchmod(fd, replacing ? (existing.st_mode & 07777) : defaultFileMode());
    ::close(fd);
    const QString temp = FileNames::decode(pattern);
    auto discard = [&] { ::unlink(pattern.constData()); };

    bool cancelled = false;
    const ImageCodec::WriteSettings settings = settingsFor(job.image, format, job.imageData, job.options);
    const QString error = ImageCodec::writeFile(
        image, temp, settings,
        [&](double done) {
            progress(done);
            return job.cancelled->load();
        },
        &cancelled);
    if (cancelled || job.cancelled->load()) {
        discard();
        outcome.cancelled = true;
        return outcome;
    }
    if (!error.isEmpty()) {
        discard();
        outcome.error = error;
        return outcome;
    }
    if (::rename(pattern.constData(), FileNames::encode(target).constData()) != 0) {
        const int err = errno;
        discard();
        outcome.error = CheckedFile::describe(err);
        return outcome;
    }
    // The file itself is on the disk already; some file systems cannot sync
    // a folder, and the export has succeeded either way.
    (void)CheckedFile::syncFile(folder.path());
    progress(1.0);
    outcome.size = FileNames::Info(target).size();
    return outcome;
}

void TImageWriter::estimateFileSize(const QVariantMap &imageData, const QString &extension, const QVariantMap &options)
{
    const QString id = imageData.value(QStringLiteral("filepath")).toString();
    const ImageData image = ImageData::fromVariant(imageData.value(QStringLiteral("image")));
    QString format = extension.toLower();
    if (format.startsWith(QLatin1Char('.')))
        format.remove(0, 1);

    m_estimatePool.start([this, id, image, format, extension, options, imageData] {
        QString error;
        qint64 estimate = 0;
        if (image.isNull()) {
            error = QStringLiteral("There is no image to estimate.");
        } else if (!ImageCodec::canWriteFormat(format)) {
            error = QStringLiteral("Saving as \"%1\" is not supported.").arg(format);
        } else {
            // Pixels of the output: the crop when one is given.
            const QRectF crop = rectFrom(imageData.value(QStringLiteral("cropRect")));
            const double outputPixels = crop.width() >= 1 && crop.height() >= 1 ? crop.width() * crop.height()
                                                                                 : double(image.width()) * image.height();
            // Encode a small sample, and a tiny one for the size that does not
            // grow with the pixels (headers, metadata, colour profile). The
            // sample is a mosaic of full-resolution tiles from across the
            // image: a downscale would smooth away the fine detail and noise
            // that lossy encoders spend most of their bits on.
            constexpr int Tiles = 4;
            constexpr int TileSide = 128;
            auto sampleOf = [&]() -> cv::Mat {
                const cv::Mat &px = image.pixels();
                if (px.cols <= Tiles * TileSide && px.rows <= Tiles * TileSide)
                    return px;
                const int tw = std::min(TileSide, px.cols / Tiles);
                const int th = std::min(TileSide, px.rows / Tiles);
                cv::Mat mosaic(th * Tiles, tw * Tiles, px.type());
                for (int ty = 0; ty < Tiles; ++ty) {
                    for (int tx = 0; tx < Tiles; ++tx) {
                        const int sx = (px.cols - tw) * (2 * tx + 1) / (2 * Tiles);
                        const int sy = (px.rows - th) * (2 * ty + 1) / (2 * Tiles);
                        px(cv::Rect(sx, sy, tw, th)).copyTo(mosaic(cv::Rect(tx * tw, ty * th, tw, th)));
                    }
                }
                return mosaic;
            };
            const ImageCodec::WriteSettings settings = settingsFor(image, format, imageData, options);
            auto encodedSize = [&](const cv::Mat &pixels, QString *why) -> qint64 {
                QByteArray bytes;
                *why = ImageCodec::encode(image.withPixels(pixels), settings, &bytes);
                return why->isEmpty() ? qint64(bytes.size()) : -1;
            };
            const cv::Mat sample = sampleOf();
            const qint64 sampleSize = encodedSize(sample, &error);
            const double samplePixels = double(sample.cols) * sample.rows;
            if (error.isEmpty()) {
                cv::Mat tinyPixels;
                cv::resize(sample, tinyPixels, cv::Size(std::min(8, sample.cols), std::min(8, sample.rows)), 0, 0, cv::INTER_AREA);
                QString ignored;
                const qint64 tiny = encodedSize(tinyPixels, &ignored);
                const double tinyPixelCount = double(tinyPixels.cols) * tinyPixels.rows;
                // per-pixel cost from the sample, fixed cost from the tiny copy
                const double perPixel = double(sampleSize - std::max<qint64>(0, tiny)) / std::max(1.0, samplePixels - tinyPixelCount);
                const double overhead = tiny > 0 && tiny < sampleSize ? double(tiny) - perPixel * tinyPixelCount : 0.0;
                if (perPixel > 0 && tiny > 0 && tiny < sampleSize)
                    estimate = qint64(std::llround(std::max(0.0, overhead) + perPixel * outputPixels));
                else
                    estimate = qint64(std::llround(double(sampleSize) * outputPixels / samplePixels));
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, extension, options, estimate, error] {
                if (!error.isEmpty())
                    emit errorSaving(id, error);
                else
                    emit fileSizeEstimated(id, extension, options, estimate);
            },
            Qt::QueuedConnection);
    });
}
