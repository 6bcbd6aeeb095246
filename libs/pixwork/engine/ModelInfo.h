#pragma once

// The one declaration of every model's parameters: for each category and
// model, each parameter's key, default, range and label, and who reads it.
// The engine's operations read their parameters through ModelParams, the
// filter controls get the published part through buildModelParamInfo().

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "CategoryFacts.h"

#include <limits>

namespace pixwork {

// Who reads a parameter.
enum class ReadBy {
    Operation,   // the model's operation (Ops, Resample)
    Pipeline,    // the request pipeline (RAW conversion, output size and resolution)
    Interface,   // only the filter controls, the analysis or the cloud service
};

struct ParamDecl
{
    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

    const char *key;
    // The default: what the controls start at, and what a reader gets when
    // the key is absent.
    QVariant value;
    const char *label;     // what the filter controls show
    // The range the reader keeps numbers in (where the operation limits them).
    double min = -kUnbounded;
    double max = kUnbounded;
    ReadBy readBy = ReadBy::Operation;
    // Published in buildModelParamInfo(); keys written by other layers
    // (the analysis' face parts, the stored output size) are not.
    bool published = true;
    // What the engine assumes when the key is absent, where that differs
    // from the controls' starting value (invalid: the default).
    QVariant absent = QVariant();
    // The range a value given by hand (a control, the command line) must lie
    // in, within min..max: the upscale's scale and output size keep the
    // limits of its controls, which the reader leaves to the engine.
    double givenMin = -kUnbounded;
    double givenMax = kUnbounded;
    // The words a text value is one of; empty: any text.
    QStringList words = QStringList();

    bool hasRange() const { return min > -kUnbounded || max < kUnbounded; }
    double lowestGiven() const { return min > givenMin ? min : givenMin; }
    double highestGiven() const { return max < givenMax ? max : givenMax; }
};

struct ModelDecl
{
    QString category;
    QString model;
    // The category whose operation runs the model (published as its
    // "category"): the cloud's upscales run as "Enhance" models here.
    QString runsAs;
    QList<ParamDecl> params;

    // The declaration of `key`, or nullptr.
    const ParamDecl *find(QLatin1String key) const;
};

// Every model of every category ("Auto Param" aside).
const QList<ModelDecl> &modelDeclarations();

// The declaration of a model, or nullptr.
const ModelDecl *findModelDecl(const QString &category, const QString &model);

// The declaration of a model; an unknown model takes that of `fallback`,
// the model whose operation it runs.
const ModelDecl &modelDecl(const QString &category, const QString &model, const QString &fallback);

// A filter's parameters as its model declares them: a key that is absent
// (or not of the asked kind) gives the declared default, numbers are kept
// inside the declared range. Asking for an undeclared key throws
// std::logic_error. Read once per request, never per tile or pixel. Keeps
// references to the declaration and the map: read while the map lives.
class ModelParams
{
public:
    ModelParams(const ModelDecl &decl, const QVariantMap &params) : m_decl(decl), m_params(params) {}

    const ModelDecl &declaration() const { return m_decl; }

    double number(const char *key) const;
    // The number without the declared range (for handing a value on to
    // another model, which keeps its own range).
    double unclamped(const char *key) const;
    bool flag(const char *key) const;
    QString text(const char *key) const;
    QStringList list(const char *key) const;

private:
    const ParamDecl &decl(const char *key) const;
    QVariant fallback(const ParamDecl &d) const;

    const ModelDecl &m_decl;
    const QVariantMap &m_params;
};

// The parameters of a filter of the category as its model declares them. A
// model the declaration does not know reads as the category's stand-in, the
// model whose operation it runs ("Low Light Zidi" for a denoise, "Standard
// V2" for an upscale, "RAW Native" for a RAW conversion, ...).
ModelParams filterParams(pixfacts::Category category, const QString &model, const QVariantMap &params);

// Records the parameter keys every ModelParams is asked for while it
// exists (tests compare them with the declaration).
class ParamReadRecorder
{
public:
    ParamReadRecorder();
    ~ParamReadRecorder();
    ParamReadRecorder(const ParamReadRecorder &) = delete;
    ParamReadRecorder &operator=(const ParamReadRecorder &) = delete;

    // Keys read so far, as "category/model/key".
    QStringList keys() const;
    void clear();
};

// The engine's model information: category -> model -> {"category": ...,
// "gui": {"parameters": {key: {"default": value, "label": text[, "min": n,
// "max": n]}}}}, plus "Auto Param". Defaults are the values the filter
// controls assume when a key is absent.
QVariantMap buildModelParamInfo();

} // namespace pixwork
