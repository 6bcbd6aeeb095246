/*
 * Stores the settings of one filter and turns them into maps, merges maps back in, and compares
 * them with a reference. Edits arrive through setParam for one key or setParams for a whole map,
 * which send known keys to their own fields and put the rest into m_params. toMap writes the same
 * layout that setParams reads, through convertToMap, which the two raw and denoise conversions
 * also use with other arguments. Comparison starts in compareParams and hands the size values of
 * an Enhance filter to areEnhanceParamsEqual, since these can differ yet lead to the same size.
 */
#include "TCategorySettings.h"

#include "CategoryFacts.h"

#include <QJSValue>

#include <cmath>

namespace {

// Keys of the map written by convertToMap. setParams and compareParams look for the same strings,
// so a changed key would also break the reading of maps stored earlier.
const QString kCategory = QStringLiteral("category");
const QString kModel = QStringLiteral("model");
const QString kParams = QStringLiteral("params");
const QString kEnabled = QStringLiteral("enabled");
const QString kLocked = QStringLiteral("locked");
const QString kSubjectSettings = QStringLiteral("subjectSettings");

// Size keys inside the params of an Enhance filter. The value stored under kMode is itself used as
// a key: with mode "scale" the number compared is the one under "scale".
const QString kMode = QStringLiteral("mode");
const QString kScale = QStringLiteral("scale");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

// Output limits of an Upscale filter, as the controller publishes them.
constexpr int kEnhancePixelMax = pixfacts::enhancePixelMax;
constexpr double kEnhanceScaleMin = pixfacts::enhanceScaleMin;

// A script array handed over from QML arrives as a QJSValue; keep it as a
// plain list so that comparisons and JSON see ordinary values.
QVariant plainValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        // Only arrays are unwrapped; a script value of another kind falls through and is kept as
        // it came.
        if (script.isArray())
            return script.toVariant().toList();
    }
    return value;
}

// Merges `incoming` into `target`. A target that is empty or holds exactly the
// incoming keys is replaced as a whole, which always counts as a change.
bool mergeMap(QVariantMap &target, const QVariantMap &incoming)
{
    // QMap returns its keys sorted, so comparing the two lists compares the key sets. An empty
    // `incoming` leaves a filled target alone and reports no change, while equal key sets report a
    // change even when the values are equal too.
    if (target.isEmpty() || target.keys() == incoming.keys()) {
        target = incoming;
        return true;
    }
    bool changed = false;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        // A key the target lacks reads as an invalid QVariant, so adding it with a valid value
        // counts as a change.
        if (target.value(it.key()) != it.value())
            changed = true;
        target.insert(it.key(), it.value());
    }
    return changed;
}

// Truncation of a value to hundredths in single precision.
float hundredths(const QVariant &v)
{
    const float f = v.toFloat();
    // The result is a count of hundredths, not a fraction: 0.567 gives 56, and -0.567 gives -56
    // because trunc cuts towards zero.
    return std::trunc(f * 100.0f);
}

} // namespace

// The lock flag and the subject settings are not parameters: a new object starts unlocked and
// without a selection.
TCategorySettings::TCategorySettings(const QString &category, const QString &model, const QVariantMap &params,
                                     bool enabled)
    : m_category(category)
    , m_model(model)
    , m_params(params)
    , m_enabled(enabled)
{
}

void TCategorySettings::setCategory(const QString &category)
{
    m_category = category;
}

bool TCategorySettings::setModel(const QString &model)
{
    if (m_model == model)
        return false;
    m_model = model;
    return true;
}

// The keys category, enabled and locked go to their own fields; any other key ends up in m_params.
// An empty key is refused.
bool TCategorySettings::setParam(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return false;

    if (key == kCategory) {
        const QString category = value.toString();
        const bool changed = category != m_category;
        m_category = category;
        return changed;
    }
    if (key == kEnabled || key == kLocked) {
        bool &flag = key == kEnabled ? m_enabled : m_locked;
        const bool newFlag = value.toBool();
        const bool changed = newFlag != flag;
        flag = newFlag;
        return changed;
    }

    // Converted before the comparison, so that setting the same script array twice compares two
    // plain lists.
    const QVariant stored = plainValue(value);
    const bool changed = m_params.value(key) != stored;
    m_params.insert(key, stored);
    return changed;
}

// Takes a map in the layout of toMap. Passing an object's own toMap back in still returns true,
// because mergeMap counts equal key sets as a change.
bool TCategorySettings::setParams(const QVariantMap &map)
{
    bool changed = false;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key.isEmpty())
            continue;

        if (key == kCategory || key == kModel) {
            QString &text = key == kCategory ? m_category : m_model;
            const QString newText = value.toString();
            if (newText != text)
                changed = true;
            text = newText;
        } else if (key == kEnabled || key == kLocked) {
            bool &flag = key == kEnabled ? m_enabled : m_locked;
            const bool newFlag = value.toBool();
            if (newFlag != flag)
                changed = true;
            flag = newFlag;
        } else if (key == kSubjectSettings || key == kParams) {
            QVariantMap &target = key == kParams ? m_params : m_subjectSettings;
            if (mergeMap(target, value.toMap()))
                changed = true;
        } else if (m_params.value(key) != value) {
            // A key with no field of its own is treated as a single parameter, so a flat map of
            // parameters works as well as a nested "params" map.
            m_params.insert(key, value);
            changed = true;
        }
    }
    return changed;
}

// False means the key was not there, so the caller has nothing to announce.
bool TCategorySettings::removeKeyFromParams(const QString &key)
{
    return m_params.remove(key) > 0;
}

// Adds or overwrites the given keys and keeps the others. The result tells whether anything was
// passed in, not whether a value differed.
bool TCategorySettings::setSubjectSettings(const QVariantMap &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        m_subjectSettings.insert(it.key(), it.value());
    return !map.isEmpty();
}

// Resets these five keys to a fresh selection and leaves others in place. The "model" written here
// belongs to the selection and is independent of m_model.
void TCategorySettings::initializeSubject(const QString &model)
{
    m_subjectSettings.insert(QStringLiteral("model"), model);
    m_subjectSettings.insert(QStringLiteral("sensitivity"), 0.5);
    m_subjectSettings.insert(QStringLiteral("feathering"), 1);
    m_subjectSettings.insert(QStringLiteral("strokes"), QVariantList());
    m_subjectSettings.insert(QStringLiteral("originalSubjectPath"), QString());
}

bool TCategorySettings::isAuto() const
{
    return m_params.value(QStringLiteral("auto")).toBool();
}

// Category, model and params come from the caller, while the flags and subject settings come from
// this object. A converted filter therefore keeps its selection and its enabled and locked state.
QVariantMap TCategorySettings::convertToMap(const QString &category, const QString &model,
                                            const QVariantMap &params) const
{
    return {
        {kCategory, category},
        {kModel, model},
        {kParams, params},
        {kEnabled, m_enabled},
        {kLocked, m_locked},
        {kSubjectSettings, m_subjectSettings},
    };
}

QVariantMap TCategorySettings::toMap() const
{
    return convertToMap(m_category, m_model, m_params);
}

// The type of `a` alone picks the rule. For a double, values up to one hundredth step apart are
// equal: 0.5 and 0.515 give 50 and 51 and match, 0.5 and 0.535 give 50 and 53 and do not. Other
// types use QVariant's own comparison.
bool TCategorySettings::valuesAreEqual(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == QMetaType::fromType<double>())
        return std::fabs(double(hundredths(a)) - double(hundredths(b))) <= 1.0;
    return a == b;
}

// On integers, "greater than the maximum minus one" means at or above the maximum. One side at the
// limit is enough.
bool TCategorySettings::isEnhanceConstrainedByMax(const QVariantMap &sizeParams)
{
    return sizeParams.value(kHeight).toInt() > kEnhancePixelMax - 1
        || sizeParams.value(kWidth).toInt() > kEnhancePixelMax - 1;
}

bool TCategorySettings::isEnhanceConstrainedByMin(const QVariantMap &sizeParams)
{
    return sizeParams.value(kScale).toDouble() <= kEnhanceScaleMin;
}

// The modes must agree first; then only the value named by the mode is compared.
bool TCategorySettings::areEnhanceParamsEqual(const QVariantMap &sizeParams) const
{
    const QString mode = m_params.value(kMode).toString();
    if (sizeParams.value(kMode) != QVariant(mode))
        return false;

    const double own = m_params.value(mode).toDouble();
    const double reference = sizeParams.value(mode).toDouble();
    // A reference already at the pixel limit cannot grow, so a larger own value counts as the
    // same. With mode "scale", own 6 and reference 4 match if the reference's width or height is
    // at the maximum. The next test does the same at the lower scale limit.
    if (own > reference && isEnhanceConstrainedByMax(sizeParams))
        return true;
    if (reference > own && isEnhanceConstrainedByMin(sizeParams))
        return true;
    return valuesAreEqual(own, reference);
}

// Checks only the keys present in the reference; extra parameters of this object do not matter,
// nor do locked and subjectSettings. An empty category or model on this side matches whatever the
// reference holds.
bool TCategorySettings::compareParams(const QVariantMap &reference) const
{
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        const QString &key = it.key();
        if (key.isEmpty())
            continue;

        if (key == kCategory) {
            if (!m_category.isEmpty() && m_category != it.value().toString())
                return false;
        } else if (key == kEnabled) {
            if (m_enabled != it.value().toBool())
                return false;
        } else if (key == kModel) {
            if (!m_model.isEmpty() && m_model != it.value().toString())
                return false;
        } else if (key == kParams) {
            QVariantMap params = it.value().toMap();
            QVariantMap sizeParams;
            // take removes the size keys from the copy, so the loop below does not compare them
            // one by one. For categories other than Enhance they are not compared at all.
            for (const QString &sizeKey : {kMode, kHeight, kWidth, kScale})
                sizeParams.insert(sizeKey, params.take(sizeKey));

            if (m_category == QLatin1String("Enhance") && !areEnhanceParamsEqual(sizeParams))
                return false;
            for (auto p = params.cbegin(); p != params.cend(); ++p) {
                // The own value goes first because its type decides whether the tolerance for
                // doubles applies.
                if (!valuesAreEqual(m_params.value(p.key()), p.value()))
                    return false;
            }
        }
    }
    return true;
}

// Categories other than Denoise come back as toMap, unchanged. The "Low Light Zidi" model maps to
// "RAW Native" and the others to "RAW Standard".
QVariantMap TCategorySettings::denoiseToRaw() const
{
    if (m_category != QLatin1String("Denoise"))
        return toMap();

    const QString model = m_model == QLatin1String("Low Light Zidi") ? QStringLiteral("RAW Native")
                                                                      : QStringLiteral("RAW Standard");
    // Both parameter pairs are carried over whichever model was chosen: strongv2 becomes standard
    // and normalv2 becomes native. The third parameter of each has no source here and starts at
    // zero.
    const QVariantMap params{
        {QStringLiteral("param1_standard"), m_params.value(QStringLiteral("param1_strongv2"))},
        {QStringLiteral("param2_standard"), m_params.value(QStringLiteral("param2_strongv2"))},
        {QStringLiteral("param3_standard"), 0.0f},
        {QStringLiteral("param1_native"), m_params.value(QStringLiteral("param1_normalv2"))},
        {QStringLiteral("param2_native"), m_params.value(QStringLiteral("param2_normalv2"))},
        {QStringLiteral("param3_native"), 0.0f},
    };
    return convertToMap(QStringLiteral("RAW"), model, params);
}

// Reverses the name mapping of denoiseToRaw, but the param3 values are not carried over, so a
// round trip resets them to zero.
QVariantMap TCategorySettings::rawToDenoise() const
{
    if (m_category != QLatin1String("RAW"))
        return toMap();

    // The fallback for RAW models not named below. "RAW Standard" keeps it while param3_standard
    // is at most 0.01; with 0.2 it becomes "Severe Noise" instead.
    QString model = QStringLiteral("Severe Noise Zidi");
    if (m_model == QLatin1String("RAW Native"))
        model = QStringLiteral("Low Light Zidi");
    else if (m_model == QLatin1String("RAW Standard")
             && m_params.value(QStringLiteral("param3_standard")).toFloat() > 0.01f)
        model = QStringLiteral("Severe Noise");

    const QVariant standard1 = m_params.value(QStringLiteral("param1_standard"));
    const QVariant standard2 = m_params.value(QStringLiteral("param2_standard"));
    // The standard pair is written under both the strongv2 and the plain names, so its values are
    // there under either naming.
    const QVariantMap params{
        {QStringLiteral("param1_strongv2"), standard1},
        {QStringLiteral("param2_strongv2"), standard2},
        {QStringLiteral("param1_normalv2"), m_params.value(QStringLiteral("param1_native"))},
        {QStringLiteral("param2_normalv2"), m_params.value(QStringLiteral("param2_native"))},
        {QStringLiteral("param1"), standard1},
        {QStringLiteral("param2"), standard2},
    };
    return convertToMap(QStringLiteral("Denoise"), model, params);
}
