#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ImageCodec.h"

// Loads one image at a time, by path, on a worker thread, into the reader
// image-data map: "uid", "image", "filepath", "metadata", "imageSize",
// "fullSize", "canOpenInRAWPipeline", "lensCorrected", "thumbnail",
// "resolution" and "resolutionUnit". Setting a new path supersedes a load
// still running: its result is dropped. A failure leaves a text for the user
// in `error`.
class TImageReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filepath READ filepath WRITE setFilepath NOTIFY filepathChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QVariantMap imagedata READ imagedata NOTIFY imagedataChanged)
    // Camera-raw files are corrected for their lens' distortion, chromatic
    // aberration and vignetting when the lens database knows the lens.
    Q_PROPERTY(bool applyLensCorrection READ applyLensCorrection WRITE setApplyLensCorrection NOTIFY applyLensCorrectionChanged)
    // Camera-raw files are decoded to linear data (no tone curve).
    Q_PROPERTY(bool linearRaw READ linearRaw WRITE setLinearRaw NOTIFY linearRawChanged)
    // Whether a load writes the image's thumbnail into the cache when it has
    // none yet. Without it "thumbnail" is the cached one if there is one, else "".
    Q_PROPERTY(bool writeThumbnail READ writeThumbnail WRITE setWriteThumbnail NOTIFY writeThumbnailChanged)

public:
    explicit TImageReader(QObject *parent = nullptr);
    ~TImageReader() override;

    QString filepath() const { return m_filepath; }
    void setFilepath(const QString &path);
    bool loading() const { return m_loading; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    QVariantMap imagedata() const { return m_imagedata; }
    bool applyLensCorrection() const { return m_applyLensCorrection; }
    void setApplyLensCorrection(bool apply);
    bool linearRaw() const { return m_linearRaw; }
    void setLinearRaw(bool linear);
    bool writeThumbnail() const { return m_writeThumbnail; }
    void setWriteThumbnail(bool write);

    // Reads the current file again.
    Q_INVOKABLE void reload();
    // Decodes `paths` ahead of their loads, into a cache of at most two
    // images and about 1 GiB, keyed by path, size, modification time and the
    // reader's options. A load of a cached path takes the cached image under
    // a new uid; a file changed since, or one that failed to decode, is read
    // again at load time and reports its error then.
    Q_INVOKABLE void prefetch(const QStringList &paths);
    // Forgets the images read ahead.
    Q_INVOKABLE void clearPrefetched();
    // Whether the decoded image of `path`, as it is on the disk now, is held.
    Q_INVOKABLE bool isPrefetched(const QString &path) const;
    // Drops the image and forgets the path.
    Q_INVOKABLE void clear();

signals:
    void filepathChanged();
    void loadingChanged();
    void statusChanged();
    void errorChanged();
    void imagedataChanged();
    void applyLensCorrectionChanged();
    void linearRawChanged();
    void writeThumbnailChanged();
    // An image read ahead is held: its image-data map as a load of it gives
    // it, but for the uid.
    void prefetched(const QVariantMap &imageData);

private:
    struct Outcome;
    struct CacheKey {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        bool linearRaw = false;
        bool correctLens = false;
        bool operator==(const CacheKey &other) const = default;
    };
    struct CacheEntry {
        CacheKey key;
        std::shared_ptr<Outcome> outcome; // null while the read runs
    };
    CacheKey keyFor(const QString &path) const;
    std::shared_ptr<Outcome> read(const QString &localPath, const ImageCodec::ReadOptions &options,
                                  bool writeThumbnail, bool correctLens) const;
    void prefetchFinished(const CacheKey &key, const std::shared_ptr<Outcome> &outcome);
    static QVariantMap imageMapOf(const QString &path, const QString &uid, const Outcome &outcome);
    void trimCache();
    void dropEntry(const CacheKey &key);
    void startLoad(bool useCache = true);
    void finishLoad(quint64 serial, const std::shared_ptr<Outcome> &outcome);
    void dropImage();
    void setLoading(bool loading);
    void setStatus(const QString &status);
    void setError(const QString &error);

    QString m_filepath;
    bool m_loading = false;
    QString m_status;
    QString m_error;
    QVariantMap m_imagedata;
    bool m_applyLensCorrection = false;
    bool m_linearRaw = false;
    bool m_writeThumbnail = true;

    // Serial of the newest load; older loads see it change and stop early.
    std::shared_ptr<std::atomic<quint64>> m_serial;
    QThreadPool m_pool;
    // Images read ahead, oldest first, and the load waiting for one.
    std::vector<CacheEntry> m_cache;
    quint64 m_waitingSerial = 0;
    CacheKey m_waitingKey;
    std::shared_ptr<std::atomic_bool> m_prefetchStop;
    QThreadPool m_prefetchPool;
};
