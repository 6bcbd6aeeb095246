#pragma once

#include "ImageData.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <deque>
#include <memory>

// Writes exported images on a worker thread, one at a time, from a short
// queue. Every saveImage() call ends in exactly one imageSaved() or
// errorSaving() for its output path, unless cancelExport() stopped it, in
// which case nothing is reported. A file is written under a temporary name
// in the target folder and renamed into place once complete, so a failed or
// cancelled write never leaves a partial file or touches an existing one.
class TImageWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The writer can take another image (its queue is not full).
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)

public:
    // Images held (writing plus waiting) before canWrite turns false.
    static constexpr int QueueLimit = 2;

    explicit TImageWriter(QObject *parent = nullptr);
    ~TImageWriter() override;

    bool canWrite() const { return m_canWrite; }

    // `image` is an ImageData; `imageData` the reader's map with
    // "resolution", "resolutionUnit", "cropRect" (output pixels) and
    // "rotation" (radians); `options` the writer options as OpenImageIO
    // attribute names.
    Q_INVOKABLE void saveImage(const QVariant &image, const QString &inputPath, const QString &outputPath,
                               const QVariantMap &imageData, const QVariantMap &options = {});
    Q_INVOKABLE void cancelExport(const QString &path);
    // Answers fileSizeEstimated(filepath, extension, options, bytes) or
    // errorSaving(filepath, why).
    Q_INVOKABLE void estimateFileSize(const QVariantMap &imageData, const QString &extension,
                                      const QVariantMap &options);

signals:
    void canWriteChanged();
    void writeProgress(const QString &path, double progress);
    void imageSaved(const QString &path, qint64 size);
    void errorSaving(const QString &path, const QString &why);
    void fileSizeEstimated(const QString &id, const QString &extension, const QVariantMap &saveOptions,
                           qint64 fileSize);
    void missingCameraInfo(const QString &make, const QString &model);

private:
    struct Job {
        ImageData image;
        QString inputPath;
        QString outputPath;
        QVariantMap imageData;
        QVariantMap options;
        std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    };
    struct Outcome {
        QString error;
        qint64 size = 0;
        bool cancelled = false;
    };

    static Outcome runJob(const Job &job, const std::function<void(double)> &progress);
    void pump();
    void jobFinished(const Job &job, const Outcome &outcome);
    void updateCanWrite();

    std::deque<Job> m_queue;
    std::unique_ptr<Job> m_current;
    bool m_canWrite = true;
    QThreadPool m_writePool;
    QThreadPool m_estimatePool;
};
