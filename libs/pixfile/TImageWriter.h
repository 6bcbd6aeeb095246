#pragma once

#include "ImageData.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Writes exported images on two worker threads, two at a time, from a short
// queue. Every saveImage() call ends in exactly one imageSaved() or
// errorSaving() for its output path (imageSaved() names the file written,
// see ExistingFile), unless cancelExport() stopped it, in which case nothing
// is reported. A file is written under a temporary name
// (".<name>.XXXXXX") in the target folder and renamed into place once
// complete, so a failed or cancelled write never leaves a partial file or
// touches an existing one.
class TImageWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The writer can take another image (its queue is not full).
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)

public:
    // Images written at once.
    static constexpr int Writers = 2;
    // Images held (writing plus waiting) before canWrite turns false: it
    // does while a third waits behind the two being written.
    static constexpr int QueueLimit = Writers + 1;

    // What a save may do to a file at its output path when the image is
    // put in place. A file that must not be replaced stays as it is and the
    // image takes the next free name (see freePath), which imageSaved()
    // reports instead of the path asked for.
    enum class ExistingFile {
        Replace,        // replace whatever is there by then
        Keep,           // never replace a file
        ReplaceFound,   // replace only the file that was there when saveImage() was called
    };
    Q_ENUM(ExistingFile)

    explicit TImageWriter(QObject *parent = nullptr);
    ~TImageWriter() override;

    bool canWrite() const { return m_canWrite; }

    // `image` is an ImageData; `imageData` the reader's map with
    // "resolution", "resolutionUnit", "cropRect" (output pixels) and
    // "rotation" (radians); `options` the writer options as OpenImageIO
    // attribute names. An "overwrite" entry in `imageData` decides instead of
    // `existing`: true replaces, false never does and reports a file that
    // holds the name by then as an error (TakenMessage) without saving.
    Q_INVOKABLE void saveImage(const QVariant &image, const QString &inputPath, const QString &outputPath,
                               const QVariantMap &imageData, const QVariantMap &options = {},
                               TImageWriter::ExistingFile existing = ExistingFile::Replace);
    Q_INVOKABLE void cancelExport(const QString &path);
    // Answers fileSizeEstimated(filepath, extension, options, bytes) or
    // errorSaving(filepath, why).
    Q_INVOKABLE void estimateFileSize(const QVariantMap &imageData, const QString &extension,
                                      const QVariantMap &options);

    // `path` when it is not taken, else the first "<stem>-k.<extension>"
    // (k = 1, 2, ...) that is not.
    // The error reported when "overwrite" is false and a file holds the name.
    static QString takenMessage(const QString &path);
    static QString freePath(const QString &path, const QString &extension,
                            const std::function<bool(const QString &)> &isTaken);
    // Removes the temporary files of writes that never finished (a killed
    // process) from `folder`: regular files named ".<name>.XXXXXX" where
    // <name> ends in an extension the writer writes, last changed longer
    // than `age` ago. Returns the paths removed.
    static QStringList removeStaleTemporaries(const QString &folder, std::chrono::seconds age);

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
        ExistingFile existing = ExistingFile::Replace;
        // A taken name fails the save instead of taking the next free name.
        bool refuseTaken = false;
        // The file at the output path when the save was asked for.
        bool found = false;
        quint64 foundDevice = 0;
        quint64 foundInode = 0;
        std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    };
    struct Outcome {
        QString error;
        QString savedPath;   // where the image went, when not at the path asked for
        qint64 size = 0;
        bool cancelled = false;
    };

    static Outcome runJob(const Job &job, const std::function<void(double)> &progress);
    // Puts the finished temporary file in place as the job allows: the path
    // it took, or an empty string with errno set.
    static QString claim(const QByteArray &temp, const QString &target, const Job &job);
    void pump();
    void start(const Job &job);
    void jobFinished(const Job &job, const Outcome &outcome);
    void updateCanWrite();

    std::deque<Job> m_queue;
    std::vector<Job> m_running;
    bool m_canWrite = true;
    QThreadPool m_writePool;
    QThreadPool m_estimatePool;
};
