#pragma once

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <memory>

// Makes the small thumbnails of the open images for the rows on screen:
// the current image first, then the visible range from startIndex to
// endIndex. Each finished thumbnail is announced with thumbnailWritten.
class TThumbnailWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The session's image data maps, one per open image, in strip order.
    Q_PROPERTY(QVariantList imageDatas READ imageDatas WRITE setImageDatas NOTIFY imageDatasChanged)
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY startIndexChanged)
    Q_PROPERTY(int endIndex READ endIndex WRITE setEndIndex NOTIFY endIndexChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit TThumbnailWriter(QObject *parent = nullptr);
    ~TThumbnailWriter() override;

    QVariantList imageDatas() const { return m_imageDatas; }
    void setImageDatas(const QVariantList &imageDatas);
    int startIndex() const { return m_startIndex; }
    void setStartIndex(int index);
    int endIndex() const { return m_endIndex; }
    void setEndIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

    // Starts (or restarts) making the missing thumbnails of the rows on screen.
    Q_INVOKABLE void startGenerating();

signals:
    void imageDatasChanged();
    void startIndexChanged();
    void endIndexChanged();
    void currentIndexChanged();
    // The current index or the visible range changed.
    void indexUpdated();
    void thumbnailWritten(int index, const QString &path, const QString &thumbnail);

private:
    struct Task {
        int index;
        QString path;
    };
    void taskDone(quint64 generation, int index, const QString &path, const QString &thumbnail);

    QVariantList m_imageDatas;
    int m_startIndex = -1;
    int m_endIndex = -1;
    int m_currentIndex = -1;
    QHash<QString, QString> m_made; // image path -> thumbnail path
    std::shared_ptr<std::atomic<quint64>> m_generation;
    QThreadPool m_pool;
};
