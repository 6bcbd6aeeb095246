/*
 * Builds 8-bit selection masks for an image and remembers the costly stages in short lists, the
 * most recently used entry first. A selection starts from a model mask, has the strokes painted
 * over it with the help of superpixels and an object encoder, and is feathered last. One mutex
 * guards the lists and the table of values being made, and it is released during the heavy work.
 * For model masks and selections a thread first claims a turn, so that others asking for the same
 * key wait for its result instead of repeating the work.
 */
#include "Selection.h"

#include <QJsonDocument>

#include <chrono>
#include <cmath>

namespace pixwork {

namespace {

// Full-size masks of a 24 MP image take 24 MB each.
constexpr size_t kModelMasks = 6;
// Bounds only the selections not marked as made ahead; the two kinds are counted apart in
// keepSelection.
constexpr size_t kSelections = 3;
// Selections made ahead and not taken yet: the bound only guards against a
// caller that never renders what it had made ahead and never forgets it.
constexpr size_t kSelectionsAhead = 12;
constexpr size_t kSuperpixels = 3;
constexpr size_t kEncoders = 2;

} // namespace

// The buffer address tells apart two images of one uid and size, and the sampled pixels tell apart
// different contents at the same address. An empty image takes no samples, so the division by its
// column count is never reached.
QString imageIdentity(const QString &uid, const cv::Mat &source)
{
    quint64 sample = 1469598103934665603ull;
    // Spreads about 61 samples over the image whatever its size: 6100 pixels give a step of 100.
    // Below 122 pixels the step is 1 and every pixel is hashed.
    const int step = std::max(1, int(source.total() / 61));
    const size_t elem = source.elemSize();
    for (size_t i = 0; i < source.total(); i += step) {
        const uchar *p = source.ptr(int(i / source.cols), int(i % source.cols));
        for (size_t b = 0; b < elem; ++b)
            sample = (sample ^ p[b]) * 1099511628211ull;
    }
    return uid + QLatin1Char('|') + QString::number(source.cols) + QLatin1Char('x') + QString::number(source.rows)
        + QLatin1Char('|') + QString::number(quintptr(source.data)) + QLatin1Char('|') + QString::number(sample);
}

// A missing, empty or unreadable value leaves the member's default in place; numbers out of range
// are clamped to 0..1.
SelectionSettings SelectionSettings::from(const QVariantMap &s)
{
    SelectionSettings out;
    const QVariant model = s.value(QStringLiteral("model"));
    if (model.isValid() && !model.toString().isEmpty())
        out.model = model.toString();
    bool ok = false;
    const double sensitivity = s.value(QStringLiteral("sensitivity")).toDouble(&ok);
    // NaN has to be refused here, because std::clamp would pass it through.
    if (ok && std::isfinite(sensitivity))
        out.sensitivity = std::clamp(sensitivity, 0.0, 1.0);
    const double feathering = s.value(QStringLiteral("feathering")).toDouble(&ok);
    if (ok && std::isfinite(feathering))
        out.feathering = std::clamp(feathering, 0.0, 1.0);
    out.strokes = s.value(QStringLiteral("strokes")).toList();
    return out;
}

bool SelectionSettings::wholeImage() const
{
    return model == QLatin1String("All") && strokes.isEmpty();
}

// The map is sorted by name, so equal settings give equal text. A new setting that changes the
// mask must be added here, or selections that differ in it would share a cache entry.
QString SelectionSettings::key() const
{
    const QVariantMap m {
        {QStringLiteral("model"), model},
        {QStringLiteral("sensitivity"), sensitivity},
        {QStringLiteral("feathering"), feathering},
        {QStringLiteral("strokes"), strokes},
    };
    return QString::fromUtf8(QJsonDocument::fromVariant(m).toJson(QJsonDocument::Compact));
}

// Also serves as the cache key of the model mask. The sensitivity is written with six significant
// digits, so 0.5 and 0.5000001 give the same id.
QString textureId(const QString &imageKey, const QString &model, double sensitivity)
{
    quint64 h = 1469598103934665603ull;
    const QByteArray bytes = (imageKey + QLatin1Char('|') + model + QLatin1Char('|') + QString::number(sensitivity)).toUtf8();
    // Without the cast to uchar, a signed char above 127 would be sign-extended and disturb the
    // upper bits of the hash.
    for (char c : bytes)
        h = (h ^ quint64(uchar(c))) * 1099511628211ull;
    return QStringLiteral("mask-") + QString::number(h, 16);
}

// The caller holds m_mutex. A hit moves to the front, which is what makes dropping from the back
// remove the least recently used entry.
template<typename T> bool SelectionCache::find(std::list<Entry<T>> &list, const QString &key, T *out)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->key == key) {
            list.splice(list.begin(), list, it);
            *out = list.front().value;
            return true;
        }
    }
    return false;
}

template<typename T>
void SelectionCache::keep(std::list<Entry<T>> &list, const QString &key, const T &value, size_t limit,
                          const QString &image)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->key == key) {
            list.erase(it);
            break;
        }
    }
    list.push_front({key, value, image});
    while (list.size() > limit)
        list.pop_back();
}

// Found fills `out`; Make hands the caller the turn, which it must give back through endMaking;
// Cancelled is returned only when another thread holds the turn. After each wait the list is
// searched again: if the maker was cancelled and stored nothing, one waiter becomes the next
// maker.
template<typename T>
SelectionCache::Lookup SelectionCache::findOrTake(std::unique_lock<std::mutex> &lock, std::list<Entry<T>> &list,
                                                  const QString &key, const QString &makingKey, T *out,
                                                  const std::atomic_bool *cancel)
{
    for (;;) {
        if (find(list, key, out))
            return Lookup::Found;
        const auto it = m_making.find(makingKey);
        if (it == m_making.end()) {
            m_making.emplace(makingKey, std::make_shared<Making>());
            return Lookup::Make;
        }
        if (cancel && cancel->load())
            return Lookup::Cancelled;
        // The maker's end wakes the waiters; the timeout only lets a
        // cancel be seen.
        const std::shared_ptr<Making> making = it->second;
        // The wait releases the lock, so `it` may be stale afterwards. The shared pointer keeps
        // the flag alive once endMaking has erased the table entry.
        m_madeCv.wait_for(lock, std::chrono::milliseconds(20), [&] { return making->ended; });
    }
}

// Needs m_mutex held. All keys share one condition variable, so everyone is woken and each waiter
// checks its own flag.
void SelectionCache::endMaking(const QString &makingKey)
{
    const auto it = m_making.find(makingKey);
    if (it == m_making.end())
        return;
    it->second->ended = true;
    m_making.erase(it);
    m_madeCv.notify_all();
}

// Ends the caller's turn at making a value however it leaves (made,
// cancelled or thrown): a waiter then finds the value or makes it.
class SelectionCache::MakingTurn
{
public:
    MakingTurn(SelectionCache &cache, QString key) : m_cache(cache), m_key(std::move(key)) {}
    // Takes the mutex itself, so it must not run while the same thread holds it. The callers
    // declare the turn before their last lock_guard, which is therefore released first.
    ~MakingTurn()
    {
        std::lock_guard lock(m_cache.m_mutex);
        m_cache.endMaking(m_key);
    }
    MakingTurn(const MakingTurn &) = delete;
    MakingTurn &operator=(const MakingTurn &) = delete;

private:
    SelectionCache &m_cache;
    QString m_key;
};

// Returns an empty mask only on cancel or for empty pixels. The result shares its buffer with the
// cache, so callers must clone it before writing.
cv::Mat SelectionCache::modelMask(const QString &imageKey, const cv::Mat &pixels, const QString &model,
                                  double sensitivity, const std::atomic_bool *cancel)
{
    const QString key = textureId(imageKey, model, sensitivity);
    const QString makingKey = QStringLiteral("model|") + key;
    {
        std::unique_lock lock(m_mutex);
        cv::Mat cached;
        const Lookup found = findOrTake(lock, m_models, key, makingKey, &cached, cancel);
        if (found == Lookup::Found)
            return cached;
        if (found == Lookup::Cancelled)
            return {};
    }
    const MakingTurn turn(*this, makingKey);
    cv::Mat mask = masks::modelMask(pixels, model.toStdString(), sensitivity, {}, cancel);
    // A mask cut short by a cancel must not reach the cache.
    if (cancel && cancel->load())
        return {};
    // A result of the wrong size or type counts as nothing selected, and is cached like any other.
    if (mask.size() != pixels.size() || mask.type() != CV_8U)
        mask = cv::Mat::zeros(pixels.size(), CV_8U);
    std::lock_guard lock(m_mutex);
    ++m_made;
    keep(m_models, key, mask, kModelMasks, imageKey);
    return mask;
}

// Takes no turn: two threads may compute the same key at once, and the later result replaces the
// earlier.
masks::Superpixels SelectionCache::superpixels(const QString &imageKey, const cv::Mat &pixels, double grain)
{
    const QString key = imageKey + QLatin1Char('|') + QString::number(grain);
    {
        std::lock_guard lock(m_mutex);
        masks::Superpixels cached;
        if (find(m_superpixels, key, &cached))
            return cached;
    }
    const masks::Superpixels made = masks::superpixels(pixels, grain);
    std::lock_guard lock(m_mutex);
    keep(m_superpixels, key, made, kSuperpixels, imageKey);
    return made;
}

// Entries are stored without an image key; they leave through the bound or clear(), not through
// forget().
masks::ObjectEncoder SelectionCache::encoder(const QString &encoderKey, const cv::Mat &pixels)
{
    {
        std::lock_guard lock(m_mutex);
        masks::ObjectEncoder cached;
        if (find(m_encoders, encoderKey, &cached))
            return cached;
    }
    const masks::ObjectEncoder made = masks::prepareObjectEncoder(pixels);
    std::lock_guard lock(m_mutex);
    keep(m_encoders, encoderKey, made, kEncoders);
    return made;
}

// Searches without find(), so that asking does not change the order of use.
bool SelectionCache::hasEncoder(const QString &encoderKey)
{
    std::lock_guard lock(m_mutex);
    for (const auto &e : m_encoders)
        if (e.key == encoderKey)
            return true;
    return false;
}

// Returns an empty mask when cancelled. The turn for the selection is held while modelMask may
// wait for its own; modelMask never asks for a selection, so the two cannot wait on each other.
SelectionCache::Selection SelectionCache::selection(const QString &imageKey, const QString &encoderKey,
                                                    const cv::Mat &pixels, const SelectionSettings &settings,
                                                    const std::atomic_bool *cancel, bool ahead)
{
    const QString key = imageKey + QLatin1Char('|') + encoderKey + QLatin1Char('|') + settings.key();
    const QString makingKey = QStringLiteral("selection|") + key;
    {
        std::unique_lock lock(m_mutex);
        Selection cached;
        const Lookup found = findOrTake(lock, m_selections, key, makingKey, &cached, cancel);
        if (found == Lookup::Found) {
            // An entry made ahead becomes an ordinary one once it is really asked for, and from
            // then on counts against kSelections.
            if (!ahead)
                m_selections.front().ahead = false;   // found entries move to the front
            return cached;
        }
        if (found == Lookup::Cancelled)
            return {};
    }
    const MakingTurn turn(*this, makingKey);
    Selection made;
    if (masks::isNoSelection(settings.strokes)) {
        made.mask = cv::Mat::zeros(pixels.size(), CV_8U);
    } else {
        const cv::Mat model = modelMask(imageKey, pixels, settings.model, settings.sensitivity, cancel);
        if (model.empty())
            return {};
        const std::vector<masks::Stroke> strokes = masks::parseStrokes(settings.strokes);
        if (strokes.empty() && settings.feathering > 0) {
            // Nothing painted over the model: the feathering makes the copy.
            made.mask = masks::featherMask(model, settings.feathering * 100.0);
        } else {
            // Painting works in place, and without the clone it would alter the cached model mask.
            made.mask = model.clone();
            // Both callbacks lock m_mutex themselves, so it must not be held during painting.
            const masks::StrokeSources sources {
                [&](double grain) { return superpixels(imageKey, pixels, grain); },
                [&]() { return encoder(encoderKey, pixels); },
            };
            masks::paintStrokes(made.mask, strokes, sources, &made.areas);
            if (settings.feathering > 0)
                made.mask = masks::featherMask(made.mask, settings.feathering * 100.0);
        }
    }
    if (cancel && cancel->load())
        return {};
    std::lock_guard lock(m_mutex);
    ++m_made;
    keepSelection(key, made, imageKey, ahead);
    return made;
}

// Used in place of keep() because one list holds two kinds with separate bounds. The caller holds
// m_mutex.
void SelectionCache::keepSelection(const QString &key, const Selection &made, const QString &image, bool ahead)
{
    m_selections.remove_if([&key](const Entry<Selection> &e) { return e.key == key; });
    m_selections.push_front({key, made, image, ahead});
    // The least recently used of each kind goes beyond its bound.
    size_t kept = 0, keptAhead = 0;
    for (auto it = m_selections.begin(); it != m_selections.end();) {
        // Counting runs from the most recent entry: with three ordinary entries passed, a fourth
        // is erased, while entries made ahead between them stay until their own count exceeds 12.
        const bool over = it->ahead ? ++keptAhead > kSelectionsAhead : ++kept > kSelections;
        it = over ? m_selections.erase(it) : std::next(it);
    }
}

// With modelMasksOnly, superpixels and finished selections of the image stay. Encoders stay in
// both cases.
void SelectionCache::forget(const QString &imageKey, bool modelMasksOnly)
{
    const auto ofImage = [&imageKey](const auto &entry) { return entry.image == imageKey; };
    std::lock_guard lock(m_mutex);
    m_models.remove_if(ofImage);
    if (modelMasksOnly)
        return;
    m_superpixels.remove_if(ofImage);
    m_selections.remove_if(ofImage);
}

// The table of values being made is left alone, so threads at work can still end their turns and
// wake their waiters.
void SelectionCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_models.clear();
    m_superpixels.clear();
    m_encoders.clear();
    m_selections.clear();
}

} // namespace pixwork
