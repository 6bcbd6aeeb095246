/*
 * Keeps the edit state of one image: its filters by name, their processing order, the autopilot's
 * proposed settings and a few flags. Most setters fetch a filter through filterForWrite(), let
 * TCategorySettings apply the values and report a change, and call markChanged() on a real one,
 * which clears the saved and preset flags and raises the counter. The autopilot methods copy
 * proposed settings into filters and later compare the two to detect manual edits. The export
 * suffix is built from the enabled filters in processing order and doubles as a test for whether
 * anything was done to the image.
 */
#include "TImageSettings.h"

#include "CategoryFacts.h"

#include <QRectF>
#include <QSet>
#include <QSettings>

namespace {

using pixfacts::Category;
using pixfacts::categoryName;

const QString kEnabled = QStringLiteral("enabled");
const QString kParams = QStringLiteral("params");

// Keys of a controls map that describe the image rather than one filter.
const QSet<QString> &imageLevelKeys()
{
    // setParams() for a whole controls map skips these keys. A new image-level key has to be added
    // here, or it would be taken for a filter name and create a filter.
    static const QSet<QString> keys{
        QStringLiteral("autoPilot"),
        QStringLiteral("autoPilotSettings"),
        QStringLiteral("justSaved"),
        QStringLiteral("noise_level"),
        QStringLiteral("blur_level"),
        QStringLiteral("applyAutopilotOnceCalculated"),
        QStringLiteral("presetsApplied"),
        QStringLiteral("presetAppliedNoModifications"),
        QStringLiteral("changesCount"),
    };
    return keys;
}

// The size text of an Upscale filter: "-2x", "-4000w", "-3000h" or nothing.
QString enhanceSizeText(const QVariantMap &params)
{
    const QString mode = params.value(QStringLiteral("mode")).toString();
    // The 2 means significant digits, not decimals: 2.0 gives "-2x", 1.5 gives "-1.5x" and 2.26
    // gives "-2.3x".
    if (mode == QLatin1String("scale"))
        return QLatin1Char('-') + QString::number(params.value(QStringLiteral("scale")).toDouble(), 'g', 2)
             + QLatin1Char('x');
    if (mode == QLatin1String("width"))
        return QLatin1Char('-') + QString::number(params.value(QStringLiteral("width")).toInt()) + QLatin1Char('w');
    if (mode == QLatin1String("height"))
        return QLatin1Char('-') + QString::number(params.value(QStringLiteral("height")).toInt()) + QLatin1Char('h');
    return {};
}

// The word (with size text) one enabled filter contributes to an export name.
QString exportToken(const TCategorySettings &filter)
{
    // A cloud render is named after what it does here.
    static const QMap<QString, Category> cloudModels{
        {QStringLiteral("SuperFocusDec"), Category::VozidUdizi},
        {QStringLiteral("SuperFocusV1"), Category::VozidUdizi},
        {QStringLiteral("SuperFocusV2"), Category::VozidUdizi},
        {QStringLiteral("DustScratch"), Category::DustRemoval},
        {QStringLiteral("StandardMax"), Category::Enhance},
    };
    const QString brisa = QStringLiteral("-brisa");

    // Looks up the filter's category, not its name. A filter whose category is unknown adds
    // nothing to the export name.
    const pixfacts::CategoryFacts *facts = pixfacts::findCategory(filter.category());
    if (!facts)
        return {};
    const QVariantMap params = filter.params();
    const QString word = QLatin1Char('-') + facts->exportWord;

    switch (facts->id) {
    case Category::FaceRecovery:
        // Face recovery leaves its mark on the name once at least one face is selected; being
        // enabled is not enough.
        return params.value(QStringLiteral("selectedFaces")).toList().isEmpty() ? QString() : word;
    case Category::Enhance:
        // The model changes the word alone; the size text follows in both cases.
        return (filter.model() == QLatin1String("irwn") ? brisa : word) + enhanceSizeText(params);
    case Category::Inpaint:
        // One key starting with "apply" is enough, whatever its value. Without one the filter is
        // enabled but adds no word.
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("apply"), Qt::CaseSensitive))
                return word;
        }
        return {};
    case Category::Cloud: {
        if (filter.model() == QLatin1String("Brisa"))
            return brisa;
        const auto it = cloudModels.constFind(filter.model());
        // A model in the table takes the word of a local category: "DustScratch" is named like
        // dust removal. An unlisted model adds nothing, so a new one needs an entry above to show
        // in the name.
        return it == cloudModels.cend() ? QString() : QLatin1Char('-') + pixfacts::facts(it.value()).exportWord;
    }
    default:
        return word;
    }
}

} // namespace

TCategorySettings &TImageSettings::filterForWrite(const QString &filterName)
{
    // A missing filter is created empty, so the setters that use this leave the name in m_filters
    // even when they then report no change.
    auto it = m_filters.find(filterName);
    if (it == m_filters.end())
        it = m_filters.insert(filterName, TCategorySettings());
    return it.value();
}

bool TImageSettings::isEnabled(const QString &filterName) const
{
    return filter(filterName).isEnabled();
}

QString TImageSettings::getModel(const QString &filterName) const
{
    return filter(filterName).model();
}

QVariantMap TImageSettings::getSubjectSettings(const QString &filterName) const
{
    return filter(filterName).subjectSettings();
}

QVariant TImageSettings::getSelectedFaces() const
{
    return filter(categoryName(Category::FaceRecovery)).params().value(QStringLiteral("selectedFaces"));
}

void TImageSettings::initializeCategory(const QString &filterName, const QString &category, const QString &model,
                                        const QVariantMap &params, bool enabled)
{
    // Replaces a filter of the same name as a whole, including its earlier params and subject
    // settings.
    m_filters.insert(filterName, TCategorySettings(category, model, params, enabled));
    // Raises the counter without markChanged(), so setting up a filter leaves the saved and preset
    // flags as they are. initializeSubject() does the same.
    ++m_changesCount;
}

void TImageSettings::initializeSubject(const QString &filterName, const QString &subjectType)
{
    filterForWrite(filterName).initializeSubject(subjectType);
    ++m_changesCount;
}

bool TImageSettings::setModel(const QString &filterName, const QString &model)
{
    const bool changed = filterForWrite(filterName).setModel(model);
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::setParam(const QString &filterName, const QString &key, const QVariant &value)
{
    const bool changed = filterForWrite(filterName).setParam(key, value);
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::setParams(const QString &filterName, const QVariantMap &map)
{
    const bool changed = filterForWrite(filterName).setParams(map);
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::setParams(const QVariantMap &controls)
{
    bool changed = false;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        if (imageLevelKeys().contains(it.key()))
            continue;
        if (it.key() == QLatin1String("initialFiltersApplied")) {
            // Stored as a flag of the image and not counted as a change.
            m_initialFiltersApplied = it.value().toBool();
            continue;
        }
        // Must run for each entry, so the call stands in the condition rather than behind a
        // "changed ||", which would skip the filters after the first change.
        if (filterForWrite(it.key()).setParams(it.value().toMap()))
            changed = true;
    }
    // Called once for the whole map, so the counter rises by one however many filters changed.
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::removeKeyFromControlParams(const QString &filterName, const QString &key)
{
    const bool changed = filterForWrite(filterName).removeKeyFromParams(key);
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::removeFilterControl(const QString &filterName)
{
    // Removing an absent filter is no change. The name is not taken out of m_filterOrder here;
    // that needs its own setFilterOrder() call.
    if (m_filters.remove(filterName) == 0)
        return false;
    markChanged();
    return true;
}

bool TImageSettings::setSubjectSettings(const QString &filterName, const QVariantMap &map)
{
    const bool changed = filterForWrite(filterName).setSubjectSettings(map);
    if (changed)
        markChanged();
    return changed;
}

void TImageSettings::setFilterOrder(const QStringList &order)
{
    // Writing the same order again must not clear the saved flag or raise the counter.
    if (order == m_filterOrder)
        return;
    m_filterOrder = order;
    markChanged();
}

void TImageSettings::markChanged()
{
    m_justSaved = false;
    m_presetAppliedNoModifications = false;
    ++m_changesCount; // unsigned 16 bits: 65535 + 1 wraps to 0
}

void TImageSettings::setPresetApplied(const QString &presetName)
{
    m_presetsApplied.append(presetName);
    // Call this after writing the preset's values, since each of those writes can go through
    // markChanged(), which clears the flag again.
    m_presetAppliedNoModifications = true;
}

bool TImageSettings::setAutoPilotStatus(AutoPilotStatus status)
{
    // Reports the change to the caller but does not count it as an edit, so a status update leaves
    // the saved flag alone. The noise and blur levels work in the same way.
    const bool changed = status != m_autoPilotStatus;
    m_autoPilotStatus = status;
    return changed;
}

bool TImageSettings::setAutopilotSettings(const QVariantMap &settings)
{
    QVariantMap normalised;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        // Keys standing loose in an entry are moved into its params: {"enabled": true, "strength":
        // 0.4} becomes {"enabled": true, "params": {"strength": 0.4}}. Where both places have a
        // key, the loose value wins, as it is inserted later. An entry already in this form comes
        // out unchanged.
        QVariantMap params = entry.contains(kParams) ? entry.value(kParams).toMap() : QVariantMap();
        QVariantMap result;
        for (auto e = entry.cbegin(); e != entry.cend(); ++e) {
            const QString &key = e.key();
            if (key == QLatin1String("category") || key == QLatin1String("model") || key == kEnabled
                || key == QLatin1String("subjectSettings")) {
                result.insert(key, e.value());
            } else if (key != kParams) {
                params.insert(key, e.value());
            }
        }
        result.insert(kParams, params);
        normalised.insert(it.key(), result);
    }
    m_autopilotSettings = normalised;
    // Counts as a change even when the new settings equal the old ones, and the result is true in
    // every case.
    markChanged();
    return true;
}

QVariantMap TImageSettings::getAutopilotParams(const QString &category) const
{
    // A category without autopilot settings gives an empty map.
    return m_autopilotSettings.value(category).toMap();
}

bool TImageSettings::applyAutopilotToImage()
{
    // Starts from nothing, so filters the user added by hand are dropped as well.
    m_filters.clear();
    // An order change counts on its own, like any other.
    setFilterOrder({});

    // Without settings there is nothing to apply yet. The wish is remembered in the flag, and the
    // call still counts as a change.
    bool changed = m_autopilotSettings.isEmpty();
    if (changed)
        m_applyAutopilotOnceCalculated = true;

    for (auto it = m_autopilotSettings.cbegin(); it != m_autopilotSettings.cend(); ++it) {
        // The call stands to the left of the ||, so each enabled category is applied. The other
        // way round, the first success would stop the rest.
        if (it.value().toMap().value(kEnabled).toBool())
            changed = applyAutopilotToImage(it.key()) || changed;
    }
    // Comes on top of the changes counted on the way. From an empty order, one enabled filter with
    // new values raises the counter by three: order, params and this call. The counter therefore
    // does not equal the number of user actions.
    if (changed)
        markChanged();
    m_autopilotApplied = true;
    return changed;
}

bool TImageSettings::applyAutopilotToImage(const QString &category)
{
    // An autopilot filter is stored under its category as its name, so a category has at most one
    // of them.
    TCategorySettings &target = filterForWrite(category);
    const bool changed = target.setParams(getAutopilotParams(category));
    target.setCategory(category);
    // A filter stands once in the order; a second entry would process it twice.
    if (!m_filterOrder.contains(category))
        setFilterOrder(m_filterOrder + QStringList{category});
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::resetToAutoParams(const QString &filterName, const QString &category)
{
    // Filter name and category may differ here, so a second filter of a category can take the
    // autopilot's values too. Unlike applyAutopilotToImage(), this leaves the order alone.
    TCategorySettings &target = filterForWrite(filterName);
    const bool changed = target.setParams(getAutopilotParams(category));
    target.setCategory(category);
    if (changed)
        markChanged();
    return changed;
}

bool TImageSettings::isModifiedFromAutopilot(const QVariantMap &imageData) const
{
    // With no settings to compare with, whatever shows in the export name counts as a
    // modification, a crop included.
    if (m_autopilotSettings.isEmpty())
        return !filterNamesForFilename(imageData).isEmpty();

    for (auto it = m_autopilotSettings.cbegin(); it != m_autopilotSettings.cend(); ++it) {
        // An enabled proposal with no matching filter means the user removed it.
        if (it.value().toMap().value(kEnabled).toBool() && !m_filters.contains(it.key()))
            return true;
    }

    QSet<QString> seenCategories;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString category = it.value().category();
        // The autopilot has one entry per category, so a second filter of the same category must
        // have been added by hand.
        if (seenCategories.contains(category))
            return true;
        if (isModifiedFromAutopilot(it.key(), category))
            return true;
        seenCategories.insert(category);
    }
    return false;
}

bool TImageSettings::isModifiedFromAutopilot(const QString &filterName, const QString &category) const
{
    return !filter(filterName).compareParams(getAutopilotParams(category));
}

bool TImageSettings::isSetManuallyBeforeAutopilot(const QVariantMap &imageData) const
{
    // Once settings have arrived this is false, whatever was edited; isModifiedFromAutopilot() is
    // the question to ask from then on.
    if (!m_autopilotSettings.isEmpty())
        return false;
    return !filterNamesForFilename(imageData).isEmpty();
}

bool TImageSettings::setNoiseLevel(int level)
{
    const bool changed = level != m_noiseLevel;
    m_noiseLevel = level;
    return changed;
}

bool TImageSettings::setBlurLevel(int level)
{
    const bool changed = level != m_blurLevel;
    m_blurLevel = level;
    return changed;
}

void TImageSettings::setAutoPilotSuggestionOrder(const QList<QVariantMap> &order)
{
    m_suggestionOrder = order;
    for (const QVariantMap &entry : order) {
        // The order is replaced, but this history keeps growing: setting the same two entries
        // twice leaves four subjects in it.
        m_suggestionsMade[entry.value(QStringLiteral("filterName")).toString()].append(
            entry.value(QStringLiteral("subject")).toString());
    }
}

bool TImageSettings::setEmbeddingIntelligence(const QVariantMap &intelligence)
{
    if (intelligence == m_embeddingIntelligence)
        return false;
    m_embeddingIntelligence = intelligence;
    return true;
}

QVariantMap TImageSettings::forCategory(const QString &filterName, const QMap<int, QVariant> &conversionStrategy) const
{
    QVariantMap result = filter(filterName).toMap();

    const bool noiseFilter = filterName == categoryName(Category::Denoise) || filterName == categoryName(Category::Raw);
    // Keys are visited in ascending order, so if both 0 and 1 are present the value of 1 remains.
    for (auto it = conversionStrategy.cbegin(); it != conversionStrategy.cend(); ++it) {
        if (it.key() != 0 && it.key() != 1)
            continue;
        if (!m_autopilotSettings.isEmpty() && noiseFilter) {
            result = it.value().toMap();
            // The strategy's settings may belong to the other category: asked for raw but given
            // denoise settings, the result is switched off, so the filter does not run with values
            // meant for another one.
            if (result.value(QStringLiteral("category")).toString() != filterName)
                result.insert(kEnabled, false);
        }
    }

    if (filterName == categoryName(Category::FaceRecovery)) {
        QVariantMap params = result.value(kParams).toMap();
        // "custom" is replaced by the option in the application settings, in the returned map
        // alone; the stored filter keeps "custom". If that setting is missing, the option becomes
        // an empty string.
        if (params.value(QStringLiteral("faceOption")) == QVariant(QStringLiteral("custom"))) {
            const QSettings settings(QStringLiteral("VorneLabs"), QStringLiteral("Vorne Didiv Zidi"));
            params.insert(QStringLiteral("faceOption"),
                          settings.value(QStringLiteral("autopilotFaceDetectOption")).toString());
            result.insert(kParams, params);
        }
    }
    return result;
}

bool TImageSettings::isCategoryVisible(const QString &category) const
{
    // These two are shown depending on their auto state; other categories are visible in every
    // case.
    if (category == categoryName(Category::Raw) || category == categoryName(Category::Denoise))
        return filter(category).isAuto();
    return true;
}

bool TImageSettings::doParamsMatch(const QVariantMap &controls) const
{
    // Compares just the filters in the processing order. Controls for other filters are ignored,
    // and an empty order matches any map.
    for (const QString &filterName : m_filterOrder) {
        if (!filter(filterName).compareParams(controls.value(filterName).toMap()))
            return false;
    }
    return true;
}

QString TImageSettings::filterNamesForFilename(const QVariantMap &imageData) const
{
    QString suffix;
    // Words follow the processing order, so the same filters in another order give another name.
    for (const QString &filterName : m_filterOrder) {
        const TCategorySettings current = filter(filterName);
        if (current.isEnabled())
            suffix += exportToken(current);
    }
    const QRectF cropRoi = imageData.value(QStringLiteral("cropRoi")).toRectF();
    // The crop is measured against a full size of 1 by 1: 0.8 by 1 adds the suffix, 1 by 1 does
    // not. A missing cropRoi reads as an empty rectangle of width 0 and adds it too, so callers
    // have to pass the image's data map.
    if (cropRoi.width() < 1 || cropRoi.height() < 1)
        suffix += QStringLiteral("-crop");
    return suffix;
}
