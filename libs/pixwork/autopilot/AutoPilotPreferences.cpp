#include "AutoPilotAnalyzer.h"

#include <QVariant>

#include <functional>
#include <map>

namespace {

struct Field
{
    std::function<void(AutoPilotPreferences &, const QVariant &)> set;
    std::function<QVariant(const AutoPilotPreferences &)> get;
};

template<typename T>
Field fieldOf(T AutoPilotPreferences::*member)
{
    return {[member](AutoPilotPreferences &p, const QVariant &v) { p.*member = v.value<T>(); },
            [member](const AutoPilotPreferences &p) { return QVariant::fromValue(p.*member); }};
}

// QML hands lists over as QVariantList; take every element as text.
Field listField(QStringList AutoPilotPreferences::*member)
{
    return {[member](AutoPilotPreferences &p, const QVariant &v) { p.*member = v.toStringList(); },
            [member](const AutoPilotPreferences &p) { return QVariant(p.*member); }};
}

const std::map<QString, Field> &fields()
{
    using P = AutoPilotPreferences;
    static const std::map<QString, Field> table = {
        {QStringLiteral("recommendFilters"), fieldOf(&P::recommendFilters)},
        {QStringLiteral("faceDetection"), fieldOf(&P::faceDetection)},
        {QStringLiteral("faceParts"), listField(&P::faceParts)},
        {QStringLiteral("faceStrength"), fieldOf(&P::faceStrength)},
        {QStringLiteral("sharpeningModel"), fieldOf(&P::sharpeningModel)},
        {QStringLiteral("sharpenBlurs"), listField(&P::sharpenBlurs)},
        {QStringLiteral("upscalingModel"), fieldOf(&P::upscalingModel)},
        {QStringLiteral("enableDownscaling"), fieldOf(&P::enableDownscaling)},
        {QStringLiteral("upscalingType"), fieldOf(&P::upscalingType)},
        {QStringLiteral("upscalingFactor"), fieldOf(&P::upscalingFactor)},
        {QStringLiteral("upscalingParam1Strength"), fieldOf(&P::upscalingParam1Strength)},
        {QStringLiteral("upscalingParam2Strength"), fieldOf(&P::upscalingParam2Strength)},
        {QStringLiteral("resizingSupported"), fieldOf(&P::resizingSupported)},
        {QStringLiteral("resolutionUnit"), fieldOf(&P::resolutionUnit)},
        {QStringLiteral("resolution"), fieldOf(&P::resolution)},
        {QStringLiteral("denoisingModel"), fieldOf(&P::denoisingModel)},
        {QStringLiteral("denoiseLevels"), listField(&P::denoiseLevels)},
        {QStringLiteral("denoisingRawModel"), fieldOf(&P::denoisingRawModel)},
        {QStringLiteral("denoiseRawLevels"), listField(&P::denoiseRawLevels)},
        {QStringLiteral("denoiseRawStrength"), fieldOf(&P::denoiseRawStrength)},
        {QStringLiteral("conflictResolutionPref"), fieldOf(&P::conflictResolutionPref)},
        {QStringLiteral("adjustColor"), fieldOf(&P::adjustColor)},
        {QStringLiteral("exposureStrength"), fieldOf(&P::exposureStrength)},
        {QStringLiteral("exposureRAWStrength"), fieldOf(&P::exposureRAWStrength)},
        {QStringLiteral("temperatureValue"), fieldOf(&P::temperatureValue)},
        {QStringLiteral("opacityValue"), fieldOf(&P::opacityValue)},
        {QStringLiteral("textModel"), fieldOf(&P::textModel)},
        {QStringLiteral("textStrength"), fieldOf(&P::textStrength)},
        {QStringLiteral("personalizations"), fieldOf(&P::personalizations)},
    };
    return table;
}

} // namespace

bool AutoPilotPreferences::set(const QString &name, const QVariant &value)
{
    const auto it = fields().find(name);
    if (it == fields().end())
        return false;
    it->second.set(*this, value);
    return true;
}

QVariant AutoPilotPreferences::get(const QString &name) const
{
    const auto it = fields().find(name);
    return it == fields().end() ? QVariant() : it->second.get(*this);
}

QStringList AutoPilotPreferences::names()
{
    QStringList result;
    for (const auto &entry : fields())
        result << entry.first;
    return result;
}
