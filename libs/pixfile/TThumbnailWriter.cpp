/*
 * Turns the current index and visible range into an ordered list of thumbnail jobs and runs them
 * on a worker thread. The setters only store values and emit signals; work begins when
 * startGenerating() is called. Each call raises a shared generation number, by which jobs of
 * earlier calls notice that they are outdated. Results return through queued calls to taskDone(),
 * so m_made is touched only on the object's own thread and needs no lock.
 */
#include "TThumbnailWriter.h"

#include "ThumbnailCache.h"
#include "TImageUtils.h"

#include <QFileInfo>

#include <vector>

TThumbnailWriter::TThumbnailWriter(QObject *parent)
    : QObject(parent), m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    // One thread keeps the jobs in the order they were queued, so the current image comes first.
    m_pool.setMaxThreadCount(1);
}

TThumbnailWriter::~TThumbnailWriter()
{
    // Jobs capture `this`, so the destructor must wait for a running one; raising the number first
    // lets a job that has not passed its check return at once.
    ++*m_generation;
    m_pool.clear();
    m_pool.waitForDone();
}

void TThumbnailWriter::setImageDatas(const QVariantList &imageDatas)
{
    m_imageDatas = imageDatas;
    emit imageDatasChanged();
}

void TThumbnailWriter::setStartIndex(int index)
{
    if (index == m_startIndex)
        return;
    m_startIndex = index;
    emit startIndexChanged();
    emit indexUpdated();
}

void TThumbnailWriter::setEndIndex(int index)
{
    if (index == m_endIndex)
        return;
    m_endIndex = index;
    emit endIndexChanged();
    emit indexUpdated();
}

void TThumbnailWriter::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
    emit indexUpdated();
}

void TThumbnailWriter::startGenerating()
{
    const quint64 generation = ++*m_generation;
    m_pool.clear(); // tasks not yet started belong to the old range

    const int count = int(m_imageDatas.size());
    std::vector<int> order;
    auto add = [&](int i) {
        if (i >= 0 && i < count && std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    };
    // With 10 images, current 5 and range 3 to 6, the order is 5, 3, 4, 6. Range ends may come
    // swapped; with both at -1, last is -1 and the loop adds nothing.
    add(m_currentIndex);
    const int first = std::max(0, std::min(m_startIndex, m_endIndex));
    const int last = std::min(count - 1, std::max(m_startIndex, m_endIndex));
    for (int i = first; i <= last; ++i)
        add(i);

    for (int index : order) {
        const QVariantMap data = m_imageDatas.at(index).toMap();
        const QString path = data.value(QStringLiteral("filepath")).toString();
        if (path.isEmpty())
            continue;
        const QString known = data.value(QStringLiteral("thumbnail")).toString();
        // A recorded thumbnail whose file has gone is made again.
        if (!known.isEmpty() && QFileInfo::exists(TImageUtils::toLocalPath(known)))
            continue;
        const QString made = m_made.value(path);
        if (!made.isEmpty() && QFileInfo::exists(made)) {
            // Made earlier, the session model has not stored it yet.
            QMetaObject::invokeMethod(this, [this, generation, index, path, made] { taskDone(generation, index, path, made); },
                                      Qt::QueuedConnection);
            continue;
        }
        auto counter = m_generation;
        m_pool.start([this, counter, generation, index, path] {
            if (counter->load() != generation)
                return;
            const QString local = TImageUtils::toLocalPath(path);
            QString thumbnail = ThumbnailCache::pathFor(local);
            if (!QFileInfo::exists(thumbnail))
                thumbnail = ThumbnailCache::writeFromFile(local);
            // A failure is neither announced nor remembered, so the next run tries this image
            // again.
            if (thumbnail.isEmpty())
                return;
            QMetaObject::invokeMethod(this, [this, generation, index, path, thumbnail] {
                taskDone(generation, index, path, thumbnail);
            }, Qt::QueuedConnection);
        });
    }
}

void TThumbnailWriter::taskDone(quint64 generation, int index, const QString &path, const QString &thumbnail)
{
    // Stored before the signal, so a handler that calls startGenerating() already finds it.
    m_made.insert(path, thumbnail);
    Q_UNUSED(generation)
    emit thumbnailWritten(index, path, thumbnail);
}
