#pragma once

// The selections filters apply: a subject-settings map ({"model",
// "sensitivity", "feathering", "strokes"}) turned into a mask over the whole
// input image, with the model masks, superpixels and object-brush encoders
// it is made of kept for later requests. Shared by the mask worker and the
// request pipeline; safe from any thread.

#include "masks/SelectionModels.h"
#include "masks/Strokes.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace pixwork {

// Identity of an image for the caches: uid, size, buffer and a pixel
// sample, so that a file read again after a change is not mistaken for the
// old one.
QString imageIdentity(const QString &uid, const cv::Mat &pixels);

struct SelectionSettings
{
    QString model = QStringLiteral("All");
    double sensitivity = 0.5;
    double feathering = 0.0;   // 0..1; the edge softens over feathering x 100 input pixels
    QVariantList strokes;

    static SelectionSettings from(const QVariantMap &subjectSettings);
    // "All" without strokes: the filter runs on the whole image, unmasked.
    bool wholeImage() const;
    // What a cache needs to tell two selections apart.
    QString key() const;
};

// The texture id of a model's mask for an image.
QString textureId(const QString &imageKey, const QString &model, double sensitivity);

class SelectionCache
{
public:
    // The model's selection over the whole image (CV_8U 0..255 of the image
    // size; an unknown model selects nothing); empty only when cancelled.
    cv::Mat modelMask(const QString &imageKey, const cv::Mat &pixels, const QString &model, double sensitivity,
                      const std::atomic_bool *cancel = nullptr);
    masks::Superpixels superpixels(const QString &imageKey, const cv::Mat &pixels, double grain);
    // The object brush's encoder under `encoderKey` (image and inpaint count).
    masks::ObjectEncoder encoder(const QString &encoderKey, const cv::Mat &pixels);
    bool hasEncoder(const QString &encoderKey);

    struct Selection
    {
        cv::Mat mask;                          // CV_8U of the image size; empty when cancelled
        std::vector<masks::StrokeArea> areas;  // Super-pixel and Object strokes by id
    };
    // The model, the strokes painted over it in order, then the feathering.
    // A selection made `ahead` of its render is kept until a caller that is
    // not ahead takes it (or forget() drops it), however many others are
    // made meanwhile: a batch reads several images ahead, and the render of
    // the first must not find its selection pushed out by those of the next.
    Selection selection(const QString &imageKey, const QString &encoderKey, const cv::Mat &pixels,
                        const SelectionSettings &settings, const std::atomic_bool *cancel = nullptr,
                        bool ahead = false);

    // Drops what is kept of the image `imageKey`: its model masks, and
    // unless `modelMasksOnly` its selections and superpixels too.
    void forget(const QString &imageKey, bool modelMasksOnly = false);
    void clear();

    // Masks made from pixels so far (model masks and selections), whoever
    // asked; a value found in the cache or made by another caller meanwhile
    // is not counted (tests).
    int madeCount() const { return m_made.load(); }

private:
    template<typename T> struct Entry
    {
        QString key;
        T value;
        QString image;   // the image key it was made for (none for encoders)
        bool ahead = false;   // a selection made ahead and not taken yet
    };
    template<typename T> static bool find(std::list<Entry<T>> &list, const QString &key, T *out);
    template<typename T>
    static void keep(std::list<Entry<T>> &list, const QString &key, const T &value, size_t limit,
                     const QString &image = QString());

    // One caller makes a value; others asking for the same key meanwhile
    // wait for it instead of making it again (a selection made ahead on
    // another thread and the render that needs it). The maker's slot goes
    // when it ends, made or cancelled; a waiter whose value is still missing
    // then makes it itself.
    struct Making
    {
        bool ended = false;
    };
    // The cached value of `key` (Found), else the turn to make it (Make,
    // under `makingKey`), waiting while another caller makes it; Cancelled
    // when `cancel` is set meanwhile. The lock is held on return.
    enum class Lookup { Found, Make, Cancelled };
    template<typename T>
    Lookup findOrTake(std::unique_lock<std::mutex> &lock, std::list<Entry<T>> &list, const QString &key,
                      const QString &makingKey, T *out, const std::atomic_bool *cancel);
    void endMaking(const QString &makingKey);
    void keepSelection(const QString &key, const Selection &made, const QString &image, bool ahead);
    class MakingTurn;

    std::mutex m_mutex;
    std::condition_variable m_madeCv;
    std::map<QString, std::shared_ptr<Making>> m_making;
    std::atomic<int> m_made {0};
    std::list<Entry<cv::Mat>> m_models;
    std::list<Entry<masks::Superpixels>> m_superpixels;
    std::list<Entry<masks::ObjectEncoder>> m_encoders;
    std::list<Entry<Selection>> m_selections;
};

} // namespace pixwork
