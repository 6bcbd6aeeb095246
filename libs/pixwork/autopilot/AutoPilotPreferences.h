#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <vector>

// The Vureruviz preferences the engine is bound to. Field names follow the
// engine's bound inputs; the initialisers are the defaults, those a fresh
// settings store gives the command-line mode.
struct AutoPilotPreferences
{
    bool recommendFilters = true;
    QString faceDetection = QStringLiteral("subject");   // "all", "auto", "subject", "none"
    QStringList faceParts = {QStringLiteral("hair"), QStringLiteral("necks")};
    int faceStrength = 80;                                // -1: scale with the face size
    QString sharpeningModel = QStringLiteral("Auto");     // "Auto" or a preference code ("strong", ...)
    QStringList sharpenBlurs = {QStringLiteral("medium"), QStringLiteral("high")};
    QString upscalingModel = QStringLiteral("Auto");
    bool enableDownscaling = false;
    QString upscalingType = QStringLiteral("auto");      // auto, none, scale, width, height, longest, shortest
    double upscalingFactor = 2.0;
    int upscalingParam1Strength = 3;
    int upscalingParam2Strength = 3;
    bool resizingSupported = true;
    int resolutionUnit = 1;                               // 1 pixels, 2 inches, 3 centimetres
    double resolution = -1;                               // -1: none chosen
    QString denoisingModel = QStringLiteral("Auto");
    QStringList denoiseLevels = {QStringLiteral("medium"), QStringLiteral("high"), QStringLiteral("severe")};
    QString denoisingRawModel = QStringLiteral("Auto");
    QStringList denoiseRawLevels = {QStringLiteral("medium"), QStringLiteral("high"), QStringLiteral("severe")};
    int denoiseRawStrength = 3;
    QString conflictResolutionPref = QStringLiteral("auto");   // auto, denoise, sharpen
    bool adjustColor = false;
    int exposureStrength = 25;
    int exposureRAWStrength = 8;
    int temperatureValue = 50;
    int opacityValue = 100;
    QString textModel = QStringLiteral("Auto");
    int textStrength = 3;
    // {"rollingParamStrengths": {strength key: offset}, "rollingModelSelections": {model key: share}}
    QVariantMap personalizations;

    // What is known of one preference besides its value.
    struct Row
    {
        const char *name;           // the field, the engine's property and bound input
        QMetaType type;             // the field's type
        QVariant defaultValue;      // the field's initialiser
        const char *settingsKey;    // where the command-line mode reads it from; nullptr: not read
        const char *summaryLabel;   // its line in the command-line summary; nullptr: none
        bool commandLineForced;     // the command-line mode always takes the default
        // The range of a stored number: a value read from the settings that
        // lies outside it (other than the default) is not taken.
        double min = -std::numeric_limits<double>::infinity();
        double max = std::numeric_limits<double>::infinity();

        bool hasRange() const { return min > -std::numeric_limits<double>::infinity()
                                       || max < std::numeric_limits<double>::infinity(); }
    };

    // Every preference once, in the order of the command-line summary.
    static const std::vector<Row> &table();

    // Sets one field by the name of the engine's bound input ("sharpenBlurs",
    // "faceStrength", "personalizations", ...). Returns false for an unknown name.
    [[nodiscard]] bool set(const QString &name, const QVariant &value);
    QVariant get(const QString &name) const;
    // The names of table(), in its order.
    static QStringList names();
};
