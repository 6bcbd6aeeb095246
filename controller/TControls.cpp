/*
 * Holds the open images, the current one and the selection, and changes the settings record and
 * image data kept for each path. Edits go to a record through writableSettings or
 * writableCurrentSettings; many of them then announce the change through notify, which
 * beginChanges and endChanges can hold back and merge. Records and image data are keyed by path,
 * while the current index and the selection are list positions, so closing images has to adjust
 * both. setModelParamInfo must run before filters are initialised or presets applied, as both draw
 * on its tables.
 */
#include "TControls.h"

#include "CategoryFacts.h"
#include "OSUtils.h"
#include "SessionRecord.h"
#include "TImageUtils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

using pixfacts::Category;
using pixfacts::categoryName;
using pixfacts::Selection;

// Raw files at or above this size are not offered for upload (70 MiB).
constexpr qint64 kUploadSizeLimit = 73400320;

// The organisation and application names select the store, so changing either would cut off the
// recentFiles and autopilotRecommendFilters values read in this class.
QSettings appSettings()
{
    return QSettings(QStringLiteral("VorneLabs"), QStringLiteral("Vorne Didiv Zidi"));
}

// The subject type a selection of the kind starts with.
QString subjectTypeOf(Selection selection, const QString &defaultSubjectType)
{
    // The switch has no default label, so a compiler that checks enums can point out a new kind
    // that is not handled here.
    switch (selection) {
    case Selection::WholeImage:
        return QStringLiteral("All");
    case Selection::Text:
        return QStringLiteral("Text Recovery");
    case Selection::Brush:
        return QStringLiteral("none");
    case Selection::Subject:
    case Selection::Unused:
        break;
    }
    return defaultSubjectType;
}

// The default subject type as a selection model: "Auto" is the image's
// subject decision when its analysis gave one, else "All"; the selection
// masks know no "Auto" and would select nothing.
QString resolvedSubjectType(const QString &defaultSubjectType, const QVariantMap &intelligence)
{
    if (defaultSubjectType != QLatin1String("Auto"))
        return defaultSubjectType;
    const QString decision = intelligence.value(QStringLiteral("subjectDecision")).toString();
    return decision.isEmpty() ? QStringLiteral("All") : decision;
}

// The subject type a new selection of a filter gets, from its filter name.
QString subjectTypeForFilter(const QString &filterName, const QString &defaultSubjectType)
{
    // A name that belongs to no category is treated as Unused and so gets the default subject
    // type.
    const pixfacts::CategoryFacts *category = pixfacts::categoryOfFilterName(filterName);
    return subjectTypeOf(category ? category->selection : Selection::Unused, defaultSubjectType);
}

QVariantMap newImageData(const QString &path)
{
    const QFileInfo info(path);
    // A file that is missing or unreadable gets size 0, which isFileUploadable later refuses.
    const qint64 fileSize = info.isFile() && info.isReadable() ? info.size() : 0;
    // cropRoi is in fractions of the image, so the rectangle 0, 0, 1, 1 is the whole image;
    // areFiltersEnabledFor relies on that. The thumbnail key is absent until setThumbnail adds it.
    return {
        {QStringLiteral("filepath"), path},
        {QStringLiteral("fileSize"), fileSize},
        {QStringLiteral("cropRoi"), QRectF(0, 0, 1, 1)},
        {QStringLiteral("rotation"), 0},
        {QStringLiteral("cropRatio"), QSizeF(0, 0)},
    };
}

} // namespace

TControls::TControls(QObject *parent)
    : QObject(parent)
{
}

TControls::~TControls() = default;

// ---------------------------------------------------------------------------
// Records and paths

QString TControls::currentPath() const
{
    return pathAt(m_currentIndex);
}

// Creates a default record when the path has none, so even a refused edit can leave an entry
// behind. The reference points into m_records and must not be used after that entry is removed or
// the container is cleared.
TImageSettings &TControls::writableSettings(const QString &path)
{
    auto it = m_records.find(path);
    if (it == m_records.end())
        it = m_records.insert(path, TImageSettings());
    return it.value();
}

TImageSettings TControls::currentSettings() const
{
    return settingsCopy(currentPath());
}

// Filters and per-image values share one level of the map. The per-image values go in last, so a
// filter named like one of their keys would be replaced by it.
QVariantMap TControls::controlsMap(const TImageSettings &settings)
{
    QVariantMap map;
    const QMap<QString, TCategorySettings> filters = settings.controlCategories();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        map.insert(it.key(), it.value().toMap());

    map.insert(QStringLiteral("autoPilot"), int(settings.autoPilotStatus()));
    map.insert(QStringLiteral("autoPilotSettings"), settings.autopilotSettings());
    map.insert(QStringLiteral("justSaved"), settings.isJustSaved());
    map.insert(QStringLiteral("noise_level"), settings.noiseLevel());
    map.insert(QStringLiteral("blur_level"), settings.blurLevel());
    map.insert(QStringLiteral("applyAutopilotOnceCalculated"), settings.applyAutopilotOnceCalculated());
    map.insert(QStringLiteral("presetsApplied"), settings.presetsApplied());
    map.insert(QStringLiteral("presetAppliedNoModifications"), settings.isPresetAppliedNoModifications());
    map.insert(QStringLiteral("changesCount"), int(settings.changesCount()));
    map.insert(QStringLiteral("initialFiltersApplied"), settings.areInitialFiltersApplied());
    return map;
}

// ---------------------------------------------------------------------------
// Signal sequences

void TControls::notify(HeldSignal signal)
{
    // While changes are held, a signal only sets its bit, so ten edits inside one bracket lead to
    // one emission per kind. Signals sent with a plain emit do not pass through here and go out at
    // once.
    if (m_changesDepth > 0) {
        m_heldSignals |= signal;
        return;
    }
    switch (signal) {
    case ControlsSignal:
        emit currentControlsChanged();
        break;
    case UploadableSignal:
        emit hasS3UploadableImagesChanged();
        break;
    case FiltersEnabledSignal:
        emit areFiltersEnabledChanged();
        break;
    case FilterOrderSignal:
        emit filterOrderChanged();
        break;
    }
}

// Brackets may be nested; only the endChanges that matches the outermost call releases the
// signals.
void TControls::beginChanges()
{
    ++m_changesDepth;
}

void TControls::endChanges()
{
    if (m_changesDepth == 0) {
        qWarning() << "endChanges without beginChanges";
        return;
    }
    if (--m_changesDepth > 0)
        return;
    // The held set is emptied before anything is emitted, so a listener that opens its own bracket
    // starts with a clean set. The depth is already zero here, which lets notify emit directly.
    const int held = std::exchange(m_heldSignals, 0);
    // The order of release is fixed by this list and does not depend on the order in which the
    // signals were raised.
    for (const HeldSignal signal : {ControlsSignal, UploadableSignal, FiltersEnabledSignal, FilterOrderSignal}) {
        if (held & signal)
            notify(signal);
    }
}

void TControls::emitControlsChanged()
{
    notify(ControlsSignal);
    notify(UploadableSignal);
    notify(FiltersEnabledSignal);
}

// Views that depend on which filters are on are told only when the caller says the enabled key was
// part of the edit.
void TControls::emitParamsChanged(bool enabledChanged)
{
    notify(ControlsSignal);
    notify(UploadableSignal);
    if (enabledChanged)
        notify(FiltersEnabledSignal);
}

// ControlsSignal is raised both before and after the order signal. Inside a beginChanges bracket
// the two merge into one.
void TControls::emitFilterOrderSignals()
{
    notify(ControlsSignal);
    notify(FilterOrderSignal);
    notify(ControlsSignal);
    notify(UploadableSignal);
    notify(FiltersEnabledSignal);
}

void TControls::propagateControlChanges()
{
    emitControlsChanged();
}

// Refreshes everything that depends on the current image, for use after the index or the whole
// record has changed. The signals sent with emit go out even while others are held by
// beginChanges.
void TControls::propagateUpdate()
{
    notify(ControlsSignal);
    notify(FilterOrderSignal);
    emit subjectSettingsChanged(subjectSettings());
    emit currentImageDataChanged();
    emit currentImageChanged();
    // The category is the controller's own, not the image's: every change
    // of it is notified where it is made, so the refresh leaves it out.
    emit currentModelChanged();
    emit currentGuiChanged();
    notify(UploadableSignal);
    // Raw or not follows the path alone; only a change is notified (every
    // view reading it would otherwise evaluate again for nothing).
    const bool raw = isRaw();
    if (raw != m_notifiedRaw) {
        m_notifiedRaw = raw;
        emit isRawChanged();
    }
    notify(FiltersEnabledSignal);
}

// ---------------------------------------------------------------------------
// Open images, selection and current image

QString TControls::currentImage() const
{
    return currentPath();
}

// Gives -1 when the path is not open.
qint64 TControls::indexOf(const QString &imagePath) const
{
    return m_loadedImages.indexOf(imagePath);
}

// An index of -1 means that no image is current. An index outside the list is logged and the old
// one stays.
void TControls::setCurrentIndex(qint64 index, bool forceUpdate)
{
    const qint64 count = m_loadedImages.size();
    if (index < -1 || index >= count) {
        qCritical() << "Attempted to set index out of range:" << count << "images loaded, but setting index to"
                    << index;
        return;
    }
    // Setting the same index does nothing unless forced. Closing images needs the force: if image
    // 0 is closed while current, index 0 stays the same number but names another image.
    if (index == m_currentIndex && !forceUpdate)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
    propagateUpdate();
}

// Adds the paths that are not open yet and, unless told otherwise, moves to the first of them.
// With a and b open, loading b and c appends c and makes index 2 current; loading only b adds
// nothing and makes index 1 current.
void TControls::loadImages(const QStringList &urls, bool dontSwitchImages)
{
    const qint64 startIndex = m_loadedImages.size();
    qint64 firstOpenIndex = -1;
    QStringList newPaths;
    m_loadedImages.reserve(m_loadedImages.size() + urls.size());
    m_loadedSet.reserve(m_loadedImages.size() + urls.size());

    const QSettings settings = appSettings();
    for (const QString &path : urls) {
        // An empty path names no file, and its record would be the one kept
        // for edits made while no image is current.
        if (path.isEmpty())
            continue;
        // This also catches a path given twice in one call, since the first occurrence has just
        // been added to the set.
        if (m_loadedSet.contains(path)) {
            if (firstOpenIndex < 0)
                firstOpenIndex = m_loadedImages.indexOf(path);
            continue;
        }
        m_loadedImages.append(path);
        m_loadedSet.insert(path);
        newPaths.append(path);

        TImageSettings record;
        record.setAutopilotEnabled(settings.value(QStringLiteral("autopilotRecommendFilters"), false).toBool());
        // Replaces a record that may already exist under this path, for example one that
        // writableSettings made before the image was opened.
        m_records.insert(path, record);
        m_imageData.insert(path, newImageData(path));
    }

    if (!newPaths.isEmpty()) {
        // Records and image data are in place by now, so the refresh started by the index change
        // finds the values of the new image.
        if (!dontSwitchImages)
            setCurrentIndex(startIndex);
        emit loadedImagesChanged();
        emit imagesOpened(newPaths);
        return;
    }
    if (!dontSwitchImages)
        setCurrentIndex(firstOpenIndex >= 0 ? firstOpenIndex : startIndex);
}

// Keeps the order of first occurrence: 3, 1, 3 becomes 3, 1. The indices are not checked against
// the list here, which is why closeSelectedImages checks each one.
void TControls::setSelectedImages(const QList<int> &files)
{
    clearSelection();
    for (int index : files) {
        if (m_selectedSet.contains(index))
            continue;
        m_selectedSet.insert(index);
        m_selectedImages.append(index);
    }
    emit selectedImagesChanged();
}

// Empties the list and its lookup set together and sends no signal; callers emit
// selectedImagesChanged once their own change is complete.
void TControls::clearSelection()
{
    m_selectedImages.clear();
    m_selectedSet.clear();
}

// Besides the thumbnail file this drops the record and image data of the path. The thumbnail of an
// image listed in recentFiles stays on disk.
void TControls::cleanupThumbnail(const QString &path, const QStringList &recentFiles)
{
    const auto data = m_imageData.constFind(path);
    if (data != m_imageData.cend()) {
        const QString filepath = data->value(QStringLiteral("filepath")).toString();
        if (!recentFiles.contains(filepath)) {
            const QString thumbnail = data->value(QStringLiteral("thumbnail")).toString();
            // The image itself is never deleted; a failed removal is ignored.
            if (!thumbnail.isEmpty() && thumbnail != path)
                QFile::remove(thumbnail);
        }
    }
    // Both removals run whether or not there was a thumbnail, so nothing stays behind under a
    // closed path.
    m_records.remove(path);
    m_imageData.remove(path);
}

// Rebuilds the list in one pass and keeps the order of the remaining images. Positions shift, so
// both callers clear the selection and force a new current index afterwards.
void TControls::removeLoadedPaths(const QSet<QString> &paths)
{
    QStringList remaining;
    remaining.reserve(m_loadedImages.size());
    for (const QString &path : std::as_const(m_loadedImages)) {
        if (paths.contains(path))
            m_loadedSet.remove(path);
        else
            remaining.append(path);
    }
    m_loadedImages = remaining;
}

void TControls::closeImage(qint64 index)
{
    if (!isValidIndex(index)) {
        qCritical() << "Attempted to close image index out of range:" << m_loadedImages.size()
                    << "images loaded, but closing index" << index;
        return;
    }
    // The path is taken out as a copy, because the set, the records and the image data are still
    // looked up by it after the list entry is gone.
    const QString path = m_loadedImages.takeAt(index);
    m_loadedSet.remove(path);
    cleanupThumbnail(path, appSettings().value(QStringLiteral("recentFiles")).toStringList());

    const int selectedIndex = int(index);
    if (m_selectedSet.remove(selectedIndex)) {
        m_selectedImages.removeAll(selectedIndex);
        emit selectedImagesChanged();
    }
    emit loadedImagesChanged();
    emit imagesClosed(1);
}

void TControls::closeSelectedImages()
{
    const int selectedCount = int(m_selectedImages.size());
    if (selectedCount > 0) {
        const QStringList recentFiles = appSettings().value(QStringLiteral("recentFiles")).toStringList();
        QSet<QString> closed;
        // The list itself is left alone during the loop. With images a, b, c and selection 0, 2,
        // removing a at once would move c to position 1 and make index 2 invalid.
        for (int index : std::as_const(m_selectedImages)) {
            if (!isValidIndex(index))
                continue;
            const QString path = m_loadedImages.at(index);
            closed.insert(path);
            cleanupThumbnail(path, recentFiles);
        }
        removeLoadedPaths(closed);
        clearSelection();
        emit selectedImagesChanged();
        emit loadedImagesChanged();
        emit imagesClosed(selectedCount);
    }
    // Also reached with an empty selection, in which case the first image simply becomes current.
    // The update is forced because index 0 may now name a different image.
    if (!m_loadedImages.isEmpty())
        setCurrentIndex(0, true);
    else
        setCurrentIndex(-1);
}

// Does nothing without a valid current image. With a, b, c open and c current, only c is left, at
// index 0, and it becomes the whole selection.
void TControls::closeAllImagesExceptCurrent()
{
    const QString current = currentPath();
    if (!isValidIndex(m_currentIndex))
        return;

    qInfo() << "Closing all images except the one currently selected, currentIndex: " << m_currentIndex
            << " current img path: " << current << " number of loaded images: " << m_loadedImages.size();

    const QStringList recentFiles = appSettings().value(QStringLiteral("recentFiles")).toStringList();
    QSet<QString> closed;
    for (qint64 index = 0; index < m_loadedImages.size(); ++index) {
        if (index == m_currentIndex)
            continue;
        const QString path = m_loadedImages.at(index);
        closed.insert(path);
        cleanupThumbnail(path, recentFiles);
    }
    // Removed only after the loop, since the loop compares positions with m_currentIndex.
    removeLoadedPaths(closed);

    clearSelection();
    m_selectedImages.append(0);
    m_selectedSet.insert(0);

    emit selectedImagesChanged();
    emit loadedImagesChanged();
    emit imagesClosed(int(closed.size()));
    // Forced, because the current index may have been 0 already and the views still need the
    // refresh.
    setCurrentIndex(0, true);
}

void TControls::reset()
{
    if (!m_loadedImages.isEmpty()) {
        clearSelection();
        emit selectedImagesChanged();
        const int count = int(m_loadedImages.size());
        m_loadedImages.clear();
        m_loadedSet.clear();
        emit loadedImagesChanged();
        emit imagesClosed(count);
    }
    // Cleared after the signals above, so their listeners can still read the old records. Every
    // record goes, including any kept for a path that is not open. The thumbnail files are left to
    // cleanupThumbnails.
    m_records.clear();
    m_imageData.clear();
    setCurrentIndex(-1);
}

void TControls::cleanupThumbnails()
{
    OSUtils::clearThumbnailTempFiles();
}

// ---------------------------------------------------------------------------
// Model information and filter editing

void TControls::setModelParamInfo(const QVariantMap &modelParamInfo)
{
    // The names and defaults built below are lookups derived from this map; they are emptied and
    // filled again as a whole, so categories missing from the new map disappear.
    m_modelParamInfo = modelParamInfo;
    emit modelParamInfoChanged();

    m_modelNames.clear();
    m_paramDefaults.clear();
    for (auto category = modelParamInfo.cbegin(); category != modelParamInfo.cend(); ++category) {
        const QVariantMap models = category.value().toMap();
        // The keys of the map are sorted, so the first name, which initializeFilter uses as the
        // starting model, is the lowest in string order and not the first one listed by the
        // source.
        m_modelNames.insert(category.key(), QStringList(models.keys()));
        // This category gets its model names but no table of defaults.
        if (category.key() == QLatin1String("Auto Param"))
            continue;

        QVariantMap modelDefaults;
        for (auto model = models.cbegin(); model != models.cend(); ++model) {
            // Follows gui and then parameters inside the model's entry. A missing step reads as an
            // empty map, so such a model simply has no defaults.
            const QVariantMap parameters = model.value()
                                               .toMap()
                                               .value(QStringLiteral("gui"))
                                               .toMap()
                                               .value(QStringLiteral("parameters"))
                                               .toMap();
            QVariantMap defaults;
            for (auto p = parameters.cbegin(); p != parameters.cend(); ++p) {
                const QVariantMap description = p.value().toMap();
                const auto value = description.constFind(QStringLiteral("default"));
                // A parameter that states no default starts at 0, so each described parameter has
                // an entry.
                defaults.insert(p.key(), value != description.cend() ? value.value() : QVariant(0));
            }
            modelDefaults.insert(model.key(), defaults);
        }
        m_paramDefaults.insert(category.key(), modelDefaults);
    }
    // Both tables are complete before listeners hear of the new names.
    emit modelNamesChanged();
}

// Applies to selections initialised from now on; the ones already stored in the records keep their
// type, and no signal is sent.
void TControls::setDefaultSubjectType(const QString &type)
{
    m_defaultSubjectType = type;
}

QVariantMap TControls::currentControls() const
{
    return controlsMap(currentSettings());
}

// Reads the one value directly and does not build the whole controls map. Without a record, the
// status of a new record is returned.
int TControls::currentAutoPilot() const
{
    const auto record = m_records.constFind(currentPath());
    return int(record != m_records.cend() ? record->autoPilotStatus() : TImageSettings().autoPilotStatus());
}

QVariantMap TControls::getControls(qint64 index) const
{
    if (!isValidIndex(index)) {
        qCritical() << "Getting controls from an invalid index:" << m_loadedImages.size()
                    << "images loaded, but using index of" << index;
        return {};
    }
    return controlsMap(settingsCopy(m_loadedImages.at(index)));
}

// Writes a whole controls map into an open image. Images other than the current one are updated
// without any signal from here.
void TControls::setControls(qint64 index, const QVariantMap &controls, bool forceChanged)
{
    if (!isValidIndex(index)) {
        qCritical() << "Attempting to set controls of an invalid index:" << m_loadedImages.size()
                    << "images loaded, but using index of" << index;
        return;
    }
    const QString path = m_loadedImages.at(index);
    auto record = m_records.find(path);
    if (record == m_records.end()) {
        qCritical() << "Attempting to set controls for an invalid file:" << path;
        return;
    }

    bool changed = record->setParams(controls);
    changed = changed || forceChanged;

    const QVariant autoPilot = controls.value(QStringLiteral("autoPilot"));
    // A change gives Processing, no change gives On, and an incoming autoPilot of 0 overrides both
    // with Off.
    TImageSettings::AutoPilotStatus status = changed ? TImageSettings::Processing : TImageSettings::On;
    // The validity test keeps a map without the autoPilot key from being taken as a request to
    // switch off.
    if (autoPilot.isValid() && autoPilot == QVariant(0))
        status = TImageSettings::Off;
    const bool statusChanged = record->setAutoPilotStatus(status);

    if ((changed || statusChanged) && index == m_currentIndex)
        propagateUpdate();
}

// The model and subject settings shown depend on the category, so both are announced along with
// it. An empty name is ignored.
void TControls::setActiveCategory(const QString &category)
{
    if (category.isEmpty() || category == m_currentCategory)
        return;
    m_currentCategory = category;
    emit currentCategoryChanged();
    emit currentModelChanged();
    emit subjectSettingsChanged(getSubjectSettings(category));
}

QString TControls::currentModel() const
{
    return currentSettings().getModel(m_currentCategory);
}

void TControls::setModel(const QString &category, const QString &model)
{
    if (model.isEmpty())
        return;

    // Remembered so that a change of category still notifies the controls when the model itself
    // stays the same.
    bool categoryChanged = false;
    if (category != m_currentCategory) {
        m_currentCategory = category;
        categoryChanged = true;
        emit currentCategoryChanged();
    }
    const bool modelChanged = writableCurrentSettings().setModel(m_currentCategory, model);
    if (modelChanged)
        emit currentModelChanged();
    if (!modelChanged && !categoryChanged)
        return;

    qInfo() << "Controls changed";
    notify(ControlsSignal);
    notify(UploadableSignal);
}

void TControls::initializeFilter(const QString &filterName, const QString &category)
{
    // The Brisa filter keeps its own name but is an Upscale filter.
    const QString effectiveCategory = category == QLatin1String("Brisa") ? categoryName(Category::Enhance) : category;
    // The names come from setModelParamInfo. Before that call, or for an unknown category, the
    // list is empty and no filter is created.
    const QStringList models = m_modelNames.value(effectiveCategory).toStringList();
    if (models.isEmpty()) {
        qCritical() << "No models for category:" << effectiveCategory << "filterName:" << filterName;
        qCritical() << "Bad things are likely to happen";
        return;
    }
    const QString model = models.first();
    // The lookup goes from category to model to parameter defaults. The filter is stored under
    // filterName but takes its defaults from the effective category. No signal is sent from here.
    const QVariantMap defaults = m_paramDefaults.value(effectiveCategory).toMap().value(model).toMap();
    writableCurrentSettings().initializeCategory(filterName, effectiveCategory, model, defaults, false);
}

void TControls::initializeSubject(const QString &category)
{
    TImageSettings &record = writableCurrentSettings();
    // An "Auto" default is resolved from the image's analysis first, and the filter's kind of
    // selection may then override it. With a subjectDecision of "Sky", a filter with a subject
    // selection gets "Sky", while a brush filter gets "none".
    record.initializeSubject(category, subjectTypeForFilter(category, resolvedSubjectType(m_defaultSubjectType,
                                                                                          record.getEmbeddingIntelligence())));
}

// False means either an empty category or no change in the record; in both cases no signal goes
// out.
bool TControls::setParam(const QString &category, const QString &key, const QVariant &value)
{
    if (category.isEmpty())
        return false;
    if (!writableCurrentSettings().setParam(category, key, value))
        return false;
    emitParamsChanged(key == QLatin1String("enabled"));
    return true;
}

bool TControls::setParams(const QString &category, const QVariantMap &params)
{
    if (category.isEmpty())
        return false;
    if (!writableCurrentSettings().setParams(category, params))
        return false;
    // The presence of the key decides, not whether its value changed, so a change to another
    // parameter also raises the enabled signal if the key was passed along.
    emitParamsChanged(params.contains(QStringLiteral("enabled")));
    return true;
}

bool TControls::removeKeyFromControlParams(const QString &category, const QString &key)
{
    if (category.isEmpty())
        return false;
    if (!writableCurrentSettings().removeKeyFromControlParams(category, key))
        return false;
    emitControlsChanged();
    // Raised once more after the other signals. Within a beginChanges bracket it merges with the
    // one from emitControlsChanged.
    notify(ControlsSignal);
    return true;
}

bool TControls::removeFilterControl(const QString &category)
{
    if (category.isEmpty())
        return false;
    if (!writableCurrentSettings().removeFilterControl(category))
        return false;
    emitControlsChanged();
    notify(ControlsSignal);
    return true;
}

QVariantMap TControls::subjectSettings() const
{
    return getSubjectSettings(m_currentCategory);
}

QVariantMap TControls::getSubjectSettings(const QString &filterName) const
{
    return currentSettings().getSubjectSettings(filterName);
}

void TControls::setSubjectSettings(const QString &filterName, const QVariantMap &settings)
{
    TImageSettings &record = writableCurrentSettings();
    if (!record.setSubjectSettings(filterName, settings))
        return;
    // Read back from the record so that listeners get the stored settings and not the possibly
    // partial map that was passed in.
    const QVariantMap merged = record.getSubjectSettings(filterName);
    emit subjectSettingsChanged(merged);
    notify(ControlsSignal);
}

bool TControls::isSubjectModified(const QString &imageUrl) const
{
    if (!m_loadedSet.contains(imageUrl))
        return false;
    // A selection of the user's own is one drawn with strokes.
    const QMap<QString, TCategorySettings> filters = settingsCopy(imageUrl).controlCategories();
    // A newly initialised selection has an empty stroke list, so it does not count as modified.
    // One filter with strokes is enough.
    for (const TCategorySettings &filter : filters) {
        if (!filter.subjectSettings().value(QStringLiteral("strokes")).toList().isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Image data map, crop and resolution

QVariantMap TControls::currentImageData() const
{
    return m_imageData.value(currentPath());
}

QVariantMap TControls::getImageData(qint64 index) const
{
    if (!isValidIndex(index)) {
        qCritical() << "Getting data from an invalid index:" << m_loadedImages.size()
                    << "images loaded, but using index of" << index;
        return {};
    }
    return m_imageData.value(m_loadedImages.at(index));
}

// Without image data the result is an empty rectangle, unlike the full 0, 0, 1, 1 that a newly
// opened image has.
QRectF TControls::cropRoi() const
{
    const auto data = m_imageData.constFind(currentPath());
    if (data == m_imageData.cend())
        return {};
    return data->value(QStringLiteral("cropRoi")).toRectF();
}

double TControls::rotation() const
{
    const auto data = m_imageData.constFind(currentPath());
    if (data == m_imageData.cend())
        return 0;
    return data->value(QStringLiteral("rotation")).toDouble();
}

void TControls::setCrop(const QRectF &cropRoi, double rotation)
{
    const auto data = m_imageData.find(currentPath());
    if (!isValidIndex(m_currentIndex) || data == m_imageData.end())
        return;
    data->insert(QStringLiteral("cropRoi"), cropRoi);
    data->insert(QStringLiteral("rotation"), rotation);
    emit currentImageDataChanged();
    emit imageDataChanged(quint64(m_currentIndex));
    // areFiltersEnabledFor reads cropRoi, so a new crop can change its answer even though no
    // filter was touched.
    notify(FiltersEnabledSignal);
}

void TControls::setCropRatio(const QSizeF &cropRatio)
{
    const auto data = m_imageData.find(currentPath());
    if (!isValidIndex(m_currentIndex) || data == m_imageData.end())
        return;
    data->insert(QStringLiteral("cropRatio"), cropRatio);
    emit currentImageDataChanged();
    emit imageDataChanged(quint64(m_currentIndex));
}

void TControls::setResolution(float resolution)
{
    const auto data = m_imageData.find(currentPath());
    if (!isValidIndex(m_currentIndex) || data == m_imageData.end())
        return;
    data->insert(QStringLiteral("resolution"), resolution);
    emit currentImageDataChanged();
    emit imageDataChanged(quint64(m_currentIndex));
}

// Works for any open image, not just the current one. An empty or unchanged path is ignored, so
// repeated results do not refresh the views.
void TControls::setThumbnail(qint64 index, const QString &thumbnail)
{
    if (!isValidIndex(index) || thumbnail.isEmpty())
        return;
    const auto data = m_imageData.find(m_loadedImages.at(index));
    if (data == m_imageData.end())
        return;
    if (data->value(QStringLiteral("thumbnail")) == QVariant(thumbnail))
        return;
    data->insert(QStringLiteral("thumbnail"), thumbnail);
    if (index == m_currentIndex)
        emit currentImageDataChanged();
    emit imageDataChanged(quint64(index));
}

QString TControls::getFilterNamesForFilename(qint64 index) const
{
    if (!isValidIndex(index))
        return {};
    const QString path = m_loadedImages.at(index);
    const auto record = m_records.constFind(path);
    if (record == m_records.cend())
        return {};
    return record->filterNamesForFilename(m_imageData.value(path));
}

// ---------------------------------------------------------------------------
// Filter order

QStringList TControls::filterOrder() const
{
    return currentSettings().filterOrder();
}

QStringList TControls::getFilterOrder(int index) const
{
    if (!isValidIndex(index))
        return {};
    return settingsCopy(m_loadedImages.at(index)).filterOrder();
}

// An empty path stands for the current image. The signals are sent whichever image was changed and
// whether or not the order differs.
void TControls::setFilterOrder(const QStringList &order, const QString &imagePath)
{
    const QString path = imagePath.isEmpty() ? currentPath() : imagePath;
    writableSettings(path).setFilterOrder(order);
    emitFilterOrderSignals();
}

// ---------------------------------------------------------------------------
// Copying controls between images

namespace {

bool usesLinearRaw(const TImageSettings &record)
{
    // The model alone is not enough: a RAW filter that is set to this model but not visible does
    // not count.
    const QString &raw = categoryName(Category::Raw);
    return record.getModel(raw) == QLatin1String("Linear RAW") && record.isCategoryVisible(raw);
}

} // namespace

// Decides what replaces the noise settings when controls move between an image that uses Linear
// RAW and one that does not. The result has at most one entry: key 0 if the source is the linear
// one, key 1 if it is the target. It is empty when both agree or the target has no calculated
// autopilot values to take.
QMap<int, QVariant> TControls::conversionStrategy(const TImageSettings &source, const TImageSettings &target)
{
    const bool sourceLinear = usesLinearRaw(source);
    const bool targetLinear = usesLinearRaw(target);
    const QString &raw = categoryName(Category::Raw);
    const QString &denoise = categoryName(Category::Denoise);
    const bool noiseRemoval = source.isEnabled(raw) || source.isEnabled(denoise);
    if (!target.isAutopilotCalculated() || sourceLinear == targetLinear)
        return {};

    // The target's RAW values are used, except when the source is linear and the target shows no
    // RAW filter; then its Denoise values are.
    QString category = raw;
    if (sourceLinear && !target.isCategoryVisible(category))
        category = denoise;
    QVariantMap entry = target.getAutopilotParams(category);
    // The amounts come from the target's own recommendation, but whether noise removal is on
    // follows the source, where either RAW or Denoise being enabled is enough.
    entry.insert(QStringLiteral("enabled"), noiseRemoval);
    return {{sourceLinear ? 0 : 1, entry}};
}

QMap<int, QVariant> TControls::conversionStrategyFor(const QString &imagePath) const
{
    return conversionStrategy(currentSettings(), settingsCopy(imagePath));
}

// Replaces the target's filters with those of the current image. It returns false, leaving the
// target's filter order as it was, when nothing changed.
bool TControls::applyCurrentControlsToImage(const QString &imagePath, bool allowEmit)
{
    if (imagePath.isEmpty())
        return false;

    // The source is read from a snapshot: the target may be the current image.
    const TImageSettings source = currentSettings();
    const QStringList sourceOrder = source.filterOrder();
    TImageSettings &target = writableSettings(imagePath);
    // A separate list of names, because the loop below removes filters from the record it was read
    // from.
    const QStringList targetFilters = target.controlCategories().keys();
    // The raw conversion follows the target as it is before it is cleared: once
    // its RAW filter is gone it would no longer tell which pipeline it uses.
    const QMap<int, QVariant> strategy = conversionStrategy(source, target);
    const QString &raw = categoryName(Category::Raw);
    const bool targetHadRaw = targetFilters.contains(raw);

    // Clear the target; a raw target keeps its own RAW filter unless the source brings one.
    QStringList newOrder;
    bool removedFilters = false;
    for (const QString &name : targetFilters) {
        if (name == raw && !sourceOrder.contains(raw)) {
            newOrder.append(name);
            continue;
        }
        // The call stands before the ||, so it runs for each filter. With the operands swapped,
        // the first success would stop the remaining removals.
        removedFilters = target.removeFilterControl(name) || removedFilters;
    }

    // Removing filters is itself a change: the order must no longer name them.
    bool changed = removedFilters;
    for (const QString &name : sourceOrder) {
        // A RAW filter is passed on only to a target that had one itself before it was cleared.
        if (name == raw && !targetHadRaw)
            continue;

        QVariantMap filter = source.forCategory(name, strategy);
        if (filter.value(QStringLiteral("category")).toString() == categoryName(Category::Cloud))
            filter.insert(QStringLiteral("process_id"), QString()); // a cloud render belongs to its own image
        changed = target.setParams(name, filter) || changed;
        if (changed && !newOrder.contains(name))
            newOrder.append(name);

        const pixfacts::CategoryFacts *named = pixfacts::findCategory(name);
        if (named && named->strokesStayWithImage) {
            // The strokes are emptied because they belong to the picture they were drawn on. The
            // selection's model, just stored from the source, is read back and written again with
            // them.
            const QVariant model = target.getSubjectSettings(name).value(QStringLiteral("model"));
            target.setSubjectSettings(name, {{QStringLiteral("strokes"), QVariantList()},
                                             {QStringLiteral("model"), model}});
        }
    }
    if (!changed)
        return false;

    target.markInitialFiltersApplied();
    // With allowEmit false the order is stored silently, so a caller that updates many images has
    // to announce the change itself.
    if (allowEmit) {
        setFilterOrder(newOrder, imagePath);
        emitControlsChanged();
    } else {
        target.setFilterOrder(newOrder);
    }
    return true;
}

bool TControls::doCurrentControlsMatchImage(const QString &imagePath) const
{
    if (imagePath.isEmpty())
        return true;
    const TImageSettings source = currentSettings();
    const TImageSettings target = settingsCopy(imagePath);
    // A different order is already a mismatch and saves the conversion and comparison of the
    // filters.
    if (source.filterOrder() != target.filterOrder())
        return false;

    // Uses the same conversion as applyCurrentControlsToImage, so the target is compared with
    // converted settings and not with the raw ones of the source.
    const QMap<int, QVariant> strategy = conversionStrategy(source, target);
    QVariantMap filters;
    for (const QString &name : source.filterOrder())
        filters.insert(name, source.forCategory(name, strategy));
    return target.doParamsMatch(filters);
}

// ---------------------------------------------------------------------------
// Preset application

QVariantMap TControls::applyPresetToImage(const QString &imagePath, const QString &presetName,
                                          const QVariantMap &controls, const QStringList &filterOrder,
                                          bool resizingSupported, bool isDngSupported, bool allowEmit)
{
    // The returned map is a message for the user; an empty map means there is nothing to report.
    if (!m_loadedSet.contains(imagePath)) {
        return {{QStringLiteral("title"), QStringLiteral("Could not apply preset")},
                {QStringLiteral("message"), QStringLiteral("Image does not exist")}};
    }

    QVariantMap warning;
    // Each call replaces the previous text, so with several problems only the last one is
    // returned.
    const auto warn = [&warning](const QString &title, const QString &message) {
        warning = {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}};
    };
    const QString rawRefused =
        QStringLiteral("The preset contained an enhancement which cannot be used on RAW images in this mode.");

    // Taken before any change, so the recommendation and the check for an existing upscale
    // describe the image as it was before the preset.
    const QVariantMap snapshot = controlsMap(settingsCopy(imagePath));
    const QVariantMap recommendation = snapshot.value(QStringLiteral("autoPilotSettings")).toMap();
    TImageSettings &record = writableSettings(imagePath);
    QStringList order = record.filterOrder();

    const QString &enhance = categoryName(Category::Enhance);
    bool upscalePresent = false;
    for (const QString &name : std::as_const(order)) {
        // The category is tested and not the name, because a filter such as Brisa has its own name
        // but counts as an upscale.
        if (snapshot.value(name).toMap().value(QStringLiteral("category")).toString() == enhance)
            upscalePresent = true;
    }

    for (const QString &presetFilter : filterOrder) {
        // A name in the order without matching controls gives an empty map, so its category is
        // empty as well and it is skipped below.
        QVariantMap filter = controls.value(presetFilter).toMap();
        const QString category = filter.value(QStringLiteral("category")).toString();

        // An entry without a category would become a nameless filter that
        // nothing can edit or remove.
        if (category.isEmpty() || category == categoryName(Category::Raw) || category == categoryName(Category::Inpaint))
            continue;
        if (category == enhance) {
            if (upscalePresent) {
                warn(QStringLiteral("Upscale was not applied"),
                     QStringLiteral("The preset contained an Upscale enhancement which cannot be applied more than once."));
                continue;
            }
            if (!resizingSupported) {
                QVariantMap params = filter.value(QStringLiteral("params")).toMap();
                const bool unscaled = params.value(QStringLiteral("mode")).toString() == QLatin1String("scale")
                                   && params.value(QStringLiteral("scale")).toDouble() == 1.0;
                // A preset that already asks for scale 1 passes without a message. Any other
                // request, such as a mode of "width", is turned into scale 1 and reported.
                if (!unscaled) {
                    params.insert(QStringLiteral("mode"), QStringLiteral("scale"));
                    params.insert(QStringLiteral("scale"), 1);
                    warn(QStringLiteral("Upscale filter modified"),
                         QStringLiteral("The preset contained an Upscale enhancement which cannot change the image "
                                        "size in this mode."));
                }
                filter.insert(QStringLiteral("params"), params);
            }
        } else if (!isDngSupported && category == categoryName(Category::WhiteBalanceAdjust)) {
            warn(QStringLiteral("Balance color was not applied"), rawRefused);
            continue;
        } else if (!isDngSupported && category == categoryName(Category::ExposureAdjust)) {
            warn(QStringLiteral("Adjust lighting was not applied"), rawRefused);
            continue;
        }

        QString name = category;
        if (category == enhance) {
            upscalePresent = true;
        } else {
            // Finds a free name: if Denoise is taken the next is Denoise2, then Denoise3. An
            // upscale needs no number because a second one was refused above.
            for (int n = 2; order.contains(name); ++n)
                name = category + QString::number(n);
        }
        order.append(name);

        // value(0) gives an empty name when the category has no known models, where first() on an
        // empty list would not be allowed.
        const QString model = m_modelNames.value(category).toStringList().value(0);
        const QVariantMap defaults = m_paramDefaults.value(category).toMap().value(model).toMap();
        // The values are layered from general to specific: model defaults, the image's
        // recommendation, the selection, then the preset. Each step may overwrite the one before,
        // so the preset has to come last.
        record.initializeCategory(name, category, model, defaults, false);
        if (recommendation.contains(category))
            record.setParams(name, recommendation.value(category).toMap());

        // Looked up by category, since the filter's own name may carry a number. Brush and unused
        // selections get no starting subject here.
        const pixfacts::CategoryFacts *facts = pixfacts::categoryOfFilterName(category);
        const Selection selection = facts ? facts->selection : Selection::Unused;
        if (selection == Selection::WholeImage || selection == Selection::Subject || selection == Selection::Text)
            record.initializeSubject(name, subjectTypeOf(selection, resolvedSubjectType(m_defaultSubjectType,
                                                                                        record.getEmbeddingIntelligence())));
        // Set before the preset's own values, so a preset that explicitly turns the filter off
        // still wins.
        record.setParam(name, QStringLiteral("enabled"), true);
        record.setParams(name, filter);
    }

    record.setPresetApplied(presetName);
    record.markInitialFiltersApplied();
    if (allowEmit)
        setFilterOrder(order, imagePath);
    else
        record.setFilterOrder(order);

    // Everything before the last upscale lies under it and is locked.
    TImageSettings &locking = writableSettings(imagePath);
    // Walks from the end to the start. Filters after the last upscale are passed while the flag is
    // still false and stay unlocked; the upscale sets the flag, and whatever comes before it is
    // locked.
    bool passedUpscale = false;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const QString &name = order.at(i);
        if (passedUpscale && locking.hasFilter(name))
            locking.setParam(name, QStringLiteral("locked"), true);
        if (name.contains(enhance))
            passedUpscale = true;
    }
    return warning;
}

// ---------------------------------------------------------------------------
// Session restore

namespace {

QRectF rectFromState(const QVariant &value)
{
    // A live session holds a QRectF, while one read from JSON holds a map with x, y, width and
    // height. Missing members read as 0.
    if (value.metaType() == QMetaType::fromType<QRectF>())
        return value.toRectF();
    const QVariantMap map = value.toMap();
    return QRectF(map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
                  map.value(QStringLiteral("width")).toDouble(), map.value(QStringLiteral("height")).toDouble());
}

QSizeF sizeFromState(const QVariant &value)
{
    // Accepts the same two forms as rectFromState, here with width and height only.
    if (value.metaType() == QMetaType::fromType<QSizeF>())
        return value.toSizeF();
    const QVariantMap map = value.toMap();
    return QSizeF(map.value(QStringLiteral("width")).toDouble(), map.value(QStringLiteral("height")).toDouble());
}

} // namespace

QByteArray TControls::sessionRecord(bool isExporting, const QString &exportState) const
{
    SessionSnapshot session;
    session.currentIndex = m_currentIndex;
    session.loadedImages = m_loadedImages;
    session.selectedImages = m_selectedImages;
    session.isExporting = isExporting;
    session.controls.reserve(m_loadedImages.size());
    session.filterOrders.reserve(m_loadedImages.size());
    session.imageData.reserve(m_loadedImages.size());
    for (const QString &path : m_loadedImages) {
        const auto record = m_records.constFind(path);
        // An open image without a record is written with default settings. Skipping it would shift
        // the three lists against loadedImages, as they are matched by position.
        const TImageSettings settings = record != m_records.cend() ? record.value() : TImageSettings();
        session.controls.append(controlsMap(settings));
        session.filterOrders.append(settings.filterOrder());
        session.imageData.append(m_imageData.value(path));
    }
    if (isExporting)
        session.exportState = exportState;
    // qmlEngine gives null for an object that QML did not create, so the engine the object is
    // known to as a script value is tried next. Both may be null.
    QJSEngine *engine = qmlEngine(this);
    return sessionRecordJson(session, engine ? engine : qjsEngine(this));
}

// Adds the stored images to those already open and installs their records and image data by path.
// Signals wait until everything is in place.
void TControls::loadState(const QVariantMap &state)
{
    // Assigned directly, since setCurrentIndex would check it against a list that does not hold
    // the stored images yet.
    m_currentIndex = state.value(QStringLiteral("currentIndex"), 0).toLongLong();

    const QStringList loaded = state.value(QStringLiteral("loadedImages")).toStringList();
    for (const QString &path : loaded) {
        if (m_loadedSet.contains(path))
            continue;
        m_loadedImages.append(path);
        m_loadedSet.insert(path);
    }

    const QVariantMap controls = state.value(QStringLiteral("controls")).toMap();
    const QVariantMap orders = state.value(QStringLiteral("filterOrders")).toMap();
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        QVariantMap imageControls = it.value().toMap();

        const QString &enhanceName = categoryName(Category::Enhance);
        QVariantMap enhance = imageControls.value(enhanceName).toMap();
        // Sessions may still name the StandardMax model; it is renamed before the controls reach
        // the record.
        if (enhance.value(QStringLiteral("model")).toString() == QLatin1String("StandardMax")) {
            enhance.insert(QStringLiteral("model"), QStringLiteral("Standard V2"));
            imageControls.insert(enhanceName, enhance);
        }
        const QVariantMap brisa = imageControls.value(QStringLiteral("Brisa")).toMap();
        // Leaves out the record of the whole image, not just this filter. The image stays open and
        // its image data is still restored below.
        if (brisa.value(QStringLiteral("model")).toString() == QLatin1String("irwn"))
            continue;

        TImageSettings record;
        record.setParams(imageControls);
        record.setFilterOrder(orders.value(it.key()).toStringList());
        m_records.insert(it.key(), record);
    }

    const QVariantMap imageData = state.value(QStringLiteral("imageData")).toMap();
    for (auto it = imageData.cbegin(); it != imageData.cend(); ++it) {
        QVariantMap data = it.value().toMap();
        // Brought back to QRectF and QSizeF, because cropRoi and areFiltersEnabledFor read the
        // value with toRectF, which a plain map would not satisfy.
        data.insert(QStringLiteral("cropRoi"), rectFromState(data.value(QStringLiteral("cropRoi"))));
        data.insert(QStringLiteral("cropRatio"), sizeFromState(data.value(QStringLiteral("cropRatio"))));
        // The stored thumbnail path is dropped, as the file may have been deleted since;
        // setThumbnail has to supply a new one.
        data.remove(QStringLiteral("thumbnail"));
        m_imageData.insert(it.key(), data);
    }

    emit loadedImagesChanged();
    emit imagesOpened(loaded);
    emit currentIndexChanged();
    propagateUpdate();
}

// ---------------------------------------------------------------------------
// Vureruviz state

void TControls::setAutoPilotStatus(TImageSettings::AutoPilotStatus status)
{
    if (!writableCurrentSettings().setAutoPilotStatus(status))
        return;
    notify(ControlsSignal);
    notify(UploadableSignal);
}

void TControls::setAutopilotSettings(const QVariantMap &settings)
{
    writableCurrentSettings().setAutopilotSettings(settings);
    // Sent without testing for a difference, and before autoPilotCalculated, so listeners of the
    // latter come after the controls were announced.
    emitControlsChanged();
    emit autoPilotCalculated(currentPath());
}

bool TControls::isAutopilotCalculated(const QString &imagePath) const
{
    return settingsCopy(imagePath).isAutopilotCalculated();
}

bool TControls::isModifiedFromAutopilot(const QString &imagePath) const
{
    const TImageSettings record = settingsCopy(imagePath);
    // An image with no filters, or with none that contributes a name below, counts as modified
    // without comparing any values.
    if (record.filterOrder().isEmpty())
        return true;
    const QVariantMap imageData = m_imageData.value(imagePath);
    if (record.filterNamesForFilename(imageData).isEmpty())
        return true;
    return record.isModifiedFromAutopilot(imageData);
}

bool TControls::isModifiedFromAutopilot(const QString &filterName, const QString &category) const
{
    return currentSettings().isModifiedFromAutopilot(filterName, category);
}

// Applies the recommendation to the current image without announcing the controls; a caller that
// needs the views refreshed has to do so itself.
void TControls::applyAutopilotToImage()
{
    const QString path = currentPath();
    applyAutopilotToImage(path, false);
    setAutopilotEnabled(path, true);
}

// autoPilotApplied goes out even with allowEmit false, which only holds back the controls signals.
// By then the record is complete and autopilot is marked as enabled.
void TControls::applyAutopilotToImage(const QString &imagePath, bool allowEmit)
{
    TImageSettings &record = writableSettings(imagePath);
    record.applyAutopilotToImage();
    record.markInitialFiltersApplied();
    setAutopilotEnabled(imagePath, true);
    emit autoPilotApplied(imagePath);
    if (allowEmit)
        emitControlsChanged();
}

void TControls::resetToAuto(const QString &category)
{
    if (writableCurrentSettings().applyAutopilotToImage(category))
        emitControlsChanged();
}

// Unlike the overload with a category alone, this one addresses a filter by its own name. Both
// stay silent when the record reports no change.
void TControls::resetToAuto(const QString &filterName, const QString &category)
{
    if (writableCurrentSettings().resetToAutoParams(filterName, category))
        emitControlsChanged();
}

void TControls::resetManualAPCheck()
{
    writableCurrentSettings().resetManualAPCheck();
}

void TControls::markInitialFiltersApplied()
{
    writableCurrentSettings().markInitialFiltersApplied();
}

bool TControls::isAutopilotEnabled(const QString &file) const
{
    return settingsCopy(file).isAutopilotEnabled();
}

void TControls::setAutopilotEnabled(const QString &file, bool enabled)
{
    TImageSettings &record = writableSettings(file);
    // Setting the same state again sends no signal, which lets the two applyAutopilotToImage
    // overloads both call this.
    if (record.isAutopilotEnabled() == enabled)
        return;
    record.setAutopilotEnabled(enabled);
    emit autopilotEnabledChanged(file);
}

bool TControls::isAutopilotApplied(const QString &file) const
{
    return settingsCopy(file).getAutopilotApplied();
}

void TControls::setAutopilotApplied(const QString &file, bool applied)
{
    const auto record = m_records.find(file);
    // Only an existing record is changed; unlike setAutopilotEnabled, this does not create one for
    // an unknown path.
    if (file.isEmpty() || record == m_records.end())
        return;
    record->setAutopilotApplied(applied);
}

void TControls::setNoiseLevel(int level)
{
    if (writableCurrentSettings().setNoiseLevel(level))
        notify(ControlsSignal);
}

void TControls::setBlurLevel(int level)
{
    if (writableCurrentSettings().setBlurLevel(level))
        notify(ControlsSignal);
}

QList<QVariantMap> TControls::autoPilotSuggestionOrder() const
{
    return currentSettings().getAutoPilotSuggestionOrder();
}

QList<QVariantMap> TControls::getAutoPilotSuggestionOrder(int index) const
{
    if (!isValidIndex(index))
        return {};
    return settingsCopy(m_loadedImages.at(index)).getAutoPilotSuggestionOrder();
}

void TControls::setAutoPilotSuggestionOrder(const QList<QVariantMap> &order, const QString &imagePath)
{
    writableSettings(imagePath.isEmpty() ? currentPath() : imagePath).setAutoPilotSuggestionOrder(order);
    emit autoPilotSuggestionOrderChanged();
}

// Uses writableSettings, so asking about a path without a record creates one.
int TControls::getNumOfSuggestionsMade(const QString &imagePath)
{
    return writableSettings(imagePath.isEmpty() ? currentPath() : imagePath).getNumOfSuggestionsMade();
}

QVariantMap TControls::embeddingIntelligence() const
{
    return currentSettings().getEmbeddingIntelligence();
}

QVariantMap TControls::getEmbeddingIntelligence() const
{
    return embeddingIntelligence();
}

// The stored map is also where an "Auto" subject type finds its subjectDecision. Selections made
// earlier are not recomputed here.
void TControls::setEmbeddingIntelligence(const QVariantMap &intelligence)
{
    if (!writableCurrentSettings().setEmbeddingIntelligence(intelligence))
        return;
    emit embeddingIntelligenceChanged(intelligence);
    notify(ControlsSignal);
}

void TControls::saveNetworkRequestId(const QString &filter, const QString &requestId)
{
    // An empty name would create a nameless filter in the controls map.
    if (filter.isEmpty())
        return;
    // Stored without a signal. applyCurrentControlsToImage blanks this key for Cloud filters, so
    // the id does not travel to another image.
    writableCurrentSettings().setParam(filter, QStringLiteral("process_id"), requestId);
}

void TControls::setJustSaved(qint64 index)
{
    if (!isValidIndex(index))
        return;
    writableSettings(m_loadedImages.at(index)).setJustSaved();
}

// ---------------------------------------------------------------------------
// Derived queries and small state

QVariantMap TControls::currentGui() const
{
    // Walks from category to model to the gui entry. A missing step gives an empty map, so an
    // unknown model yields an empty result.
    return m_modelParamInfo.value(m_currentCategory)
        .toMap()
        .value(currentModel())
        .toMap()
        .value(QStringLiteral("gui"))
        .toMap();
}

bool TControls::isRaw() const
{
    return TImageUtils::isRawFile(currentPath());
}

bool TControls::areFiltersEnabledFor(const QString &path) const
{
    const QVariantMap imageData = m_imageData.value(path);
    const QRectF crop = imageData.value(QStringLiteral("cropRoi")).toRectF();
    // The crop is in fractions, so a width of 0.8 means the image is cropped. That alone is
    // something to apply, and the answer is true without looking at the filters.
    if (crop.width() < 1 || crop.height() < 1)
        return true;
    const TImageSettings record = settingsCopy(path);
    if (record.filterOrder().isEmpty())
        return false;
    // Filters may be present and still contribute no name, for instance when the record leaves
    // them out; the image then counts as having none enabled.
    return !record.filterNamesForFilename(imageData).isEmpty();
}

bool TControls::areFiltersEnabled() const
{
    return areFiltersEnabledFor(currentPath());
}

bool TControls::areFiltersEnabledForImage(int index) const
{
    if (!isValidIndex(index))
        return false;
    return areFiltersEnabledFor(m_loadedImages.at(index));
}

bool TControls::isFileUploadable(const QString &imagePath) const
{
    if (!m_loadedSet.contains(imagePath))
        return false;
    const QString suffix = QFileInfo(imagePath).completeSuffix().toLower();
    if (!TImageUtils::rawFileFormats().contains(suffix))
        return false;
    // The size is compared in full 64 bits: a file of 4 GiB + k bytes is not k bytes.
    const qint64 fileSize = m_imageData.value(imagePath).value(QStringLiteral("fileSize")).toLongLong();
    // Accepts 1 to 73400319 bytes. Zero is also what newImageData stores for an unreadable file,
    // so such files are refused here.
    return fileSize >= 1 && fileSize < kUploadSizeLimit;
}

bool TControls::hasS3UploadableImages() const
{
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const QString &path = it.key();
        // The records can include paths that are not open; isFileUploadable rejects those. It also
        // runs first so that settings are compared only for files that qualify.
        if (isFileUploadable(path) && (isModifiedFromAutopilot(path) || isSubjectModified(path)))
            return true;
    }
    return false;
}

// The three stroke lists belong to the controller and not to an image's record, so they do not
// change with the current image. Each setter emits on every call, even for an equal list.
void TControls::setCurrentInpaintStrokes(const QVariantList &strokes)
{
    m_currentInpaintStrokes = strokes;
    emit currentInpaintStrokesChanged();
}

void TControls::setCurrentDustStrokes(const QVariantList &strokes)
{
    m_currentDustStrokes = strokes;
    emit currentDustStrokesChanged();
}

void TControls::setCurrentHealStrokes(const QVariantList &strokes)
{
    m_currentHealStrokes = strokes;
    emit currentHealStrokesChanged();
}
