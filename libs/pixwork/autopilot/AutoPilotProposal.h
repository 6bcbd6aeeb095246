#pragma once

#include "AutoPilotAnalyzer.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QVariantMap>

// Turning measurements into levels and the Vureruviz settings map.
namespace autopilot {

// Levels from raw amounts. The amounts are 0..1 and the level thresholds are
// those the analysis display uses for its words, so the words and the levels
// always agree.
int noiseLevelForAmount(double amount);     // 0 low, 1 medium, 2 high, 3 severe
int blurLevelForAmount(double amount);      // 0 low, 1 medium, 2 high
QString noiseLevelName(int level);          // "low", "medium", "high", "severe"
QString blurLevelName(int level);           // "low", "medium", "high"

// Calibrated mappings from the measurements to amounts.
double noiseAmountForSigma(double sigma);   // sigma in 8-bit units
double blurAmountForMetric(double metric);  // re-blur metric 0..1

struct FoundFace
{
    QRectF box;              // input pixels
    double confidence = 0;
    double quality = 0;
    bool inSubject = false;
};

// Everything the proposal depends on.
struct Findings
{
    QSize inputSize;
    bool raw = false;                 // the image opens in the raw pipeline
    double inputResolution = 72;      // pixels per inch of the input
    double noiseAmount = 0;
    double blurAmount = 0;
    int noiseLevel = 0;
    int blurLevel = 0;
    bool motionBlur = false;          // the blur is a smear along one direction
    bool facesRun = false;
    bool forceFaces = false;
    QList<FoundFace> faces;
    bool existSalient = false;
    double salientRatio = 0;
    bool existText = false;
    double medianLuma = 0.5;          // 0..1
    double clippedShare = 0;          // highlights and shadows
    double clippedHighlights = 0;     // share of the picture white in every channel
    double highlightLuma = 1.0;       // 0..1, only a hundredth of the picture is brighter
    double castRedGreen = 1;
    double castBlueGreen = 1;
    double castStrength = 0;
};

// Faces the proposal treats as confident, and the low-quality and subject
// subsets of all faces (indexes into Findings::faces).
QVariantList highConfidenceFaces(const Findings &findings);
QVariantList lowQualityFaces(const Findings &findings);
QVariantList subjectFaces(const Findings &findings);

// The Vureruviz settings map: every category with exactly "category",
// "model", "params", "enabled", "locked" and "subjectSettings".
QVariantMap buildProposal(const Findings &findings, const AutoPilotPreferences &preferences,
                          const QVariantMap &modelParamInfo);

// The categories of a proposal, in the order the right panel applies them.
QStringList proposalCategories();

} // namespace autopilot
