/*
 * Holds a table of model parameters and reads the settings of an edit through it. Small helpers
 * describe keys with defaults, ranges and labels, declare() joins them into the table, and
 * modelDeclarations() keeps that table for the rest of the program. filterParams() binds a
 * settings map to one entry; the ModelParams getters then check a key against the entry, note the
 * read if a recorder is alive, and use the declared fallback when the setting is missing.
 * buildModelParamInfo() turns the same table into the published map, so a changed default or range
 * reaches both the readers and the controls.
 */
#include "ModelInfo.h"

#include "CategoryEngine.h"
#include "CategoryFacts.h"
#include "Ops.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace pixwork {

namespace {

ParamDecl param(const char *key, const QVariant &value, const char *label, ReadBy readBy = ReadBy::Operation)
{
    ParamDecl d {key, value, label};
    d.readBy = readBy;
    return d;
}

// A number the reader keeps within min..max.
ParamDecl ranged(const char *key, double value, const char *label, double min, double max,
                 ReadBy readBy = ReadBy::Operation)
{
    // The default is not checked against min and max here. Clamping happens on reading, in
    // number(); unclamped() passes the range by.
    ParamDecl d = param(key, value, label, readBy);
    d.min = min;
    d.max = max;
    return d;
}

// A number kept within 0..1.
ParamDecl unit(const char *key, double value, const char *label, ReadBy readBy = ReadBy::Operation)
{
    return ranged(key, value, label, 0.0, 1.0, readBy);
}

// Hides a key from buildModelParamInfo() only. It stays declared, so the ModelParams getters still
// accept it.
ParamDecl unpublished(ParamDecl d)
{
    d.published = false;
    return d;
}

// A value given by hand lies within min..max.
ParamDecl given(ParamDecl d, double min, double max)
{
    // These limits are separate from min and max: number() does not clamp to them and
    // buildModelParamInfo() does not publish them.
    d.givenMin = min;
    d.givenMax = max;
    return d;
}

ParamDecl oneOf(ParamDecl d, const QStringList &words)
{
    // The list only describes the choices. ModelParams::text() returns the stored word without
    // comparing it with them.
    d.words = words;
    return d;
}

// The noise strength takes any value; the sharpening of the result and the
// detail recovery are kept within 0..1.
ModelDecl denoise(const char *model, const char *noise, const char *sharpen, double value)
{
    // One value serves as the default of both the noise and the sharpen key, while detail recovery
    // starts at 0.
    return {QStringLiteral("Denoise"), QString::fromLatin1(model), QStringLiteral("Denoise"),
            {param(noise, value, "Reduce noise"), unit(sharpen, value, "Sharpen"),
             unit("recover_detail", 0.0, "Recover detail")}};
}

// The RAW conversion clamps its three strengths.
ModelDecl raw(const char *model, const char *noise, const char *sharpen, const char *grain, double grainValue)
{
    // Only the grain default differs between the models; noise and sharpening start at 0.01 in
    // each.
    return {QStringLiteral("RAW"), QString::fromLatin1(model), QStringLiteral("RAW"),
            {unit(noise, 0.01, "Reduce noise", ReadBy::Pipeline), unit(sharpen, 0.01, "Sharpen", ReadBy::Pipeline),
             unit(grain, grainValue, "Reduce grain", ReadBy::Pipeline)}};
}

// Every sharpen model reads the same four keys; the "_blur"/"_noise" copies
// hold the model's own sharpen and noise values for the controls.
ModelDecl sharpen(const char *model, std::initializer_list<const char *> copies, bool isLens, double strength)
{
    QList<ParamDecl> params {unit("param1", 0.01, "Reduce noise"), unit("param2", 0.01, "Sharpen"),
                             param("isLens", isLens, "Lens blur"), unit("strength", strength, "Strength")};
    // The label follows from the key's name: "std_blur" contains "_blur" and becomes "Sharpen",
    // while "std_noise" becomes "Reduce noise". A new copy without "_blur" in its key would be
    // labelled as noise too.
    for (const char *key : copies)
        params.append(param(key, 0.01, std::strstr(key, "_blur") ? "Sharpen" : "Reduce noise", ReadBy::Interface));
    return {QStringLiteral("Sharpen"), QString::fromLatin1(model), QStringLiteral("Sharpen"), params};
}

ModelDecl exposure(const char *model, QList<ParamDecl> params)
{
    return {QStringLiteral("Exposure Adjust"), QString::fromLatin1(model), QStringLiteral("Exposure Adjust"), params};
}

// The three light values are declared without a range, so a stored 1.8 is read as 1.8, unlike the
// strengths made by unit().
ModelDecl colorLight(const char *model)
{
    return exposure(model, {param("lighting", 1.0, "Lighting"), param("highlight", 1.0, "Highlights"),
                            param("shadow", 1.0, "Shadows"), param("adjustColor", false, "Adjust color")});
}

ModelDecl text(const char *model, const char *key, double value)
{
    return {QStringLiteral("Text Recovery"), QString::fromLatin1(model), QStringLiteral("Text Recovery"),
            {unit(key, value, "Strength")}};
}

// The upscale models share their keys; only "StandardMax" reads "strength"
// (its opacity). The pipeline reads the output size and resolution. By hand
// an upscale goes up to 6x, an output side up to 32000 px, a resolution is
// at least 1 pixel per unit (at most the largest float) and its unit is
// pixels (1), inches (2) or centimetres (3); which of the scale and the size
// was set last is the mode.
ModelDecl upscale(const QString &category, const char *model)
{
    // Compares the whole name, so "Standard" and "Standard V2" do not match. The cloud's
    // "StandardMax" does, as it is declared through this function as well.
    const bool opacity = std::strcmp(model, "StandardMax") == 0;
    // The two ranges are open at opposite ends. Reading raises a scale to enhanceScaleMin but sets
    // no upper limit, while the limit for values given by hand has only the top, enhanceScaleMax.
    ParamDecl scale = given(ranged("scale", 2.0, "Scale", pixfacts::enhanceScaleMin, ParamDecl::kUnbounded, ReadBy::Pipeline),
                            -ParamDecl::kUnbounded, pixfacts::enhanceScaleMax);
    // fallback() prefers this to the default, so a settings map without "scale" starts from 1.0
    // although the published default is 2.0.
    scale.absent = 1.0;   // without a scale the size stays
    const double pixelMax = pixfacts::enhancePixelMax;
    // Width and height default to -1, outside their limits for values given by hand. As those
    // limits do not clamp, a reader gets the -1 and can tell that no size was set.
    return {category, QString::fromLatin1(model), QStringLiteral("Enhance"),
            {scale,
             oneOf(param("mode", QStringLiteral("scale"), "Resize by", ReadBy::Pipeline),
                   {QStringLiteral("scale"), QStringLiteral("width"), QStringLiteral("height")}),
             unit("param1", 0.01, "Reduce noise"),
             unit("param2", 0.01, "Sharpen"),
             unit("param3", 0.01, "Fix compression"),
             unit("strength", 1.0, "Strength", opacity ? ReadBy::Operation : ReadBy::Interface),
             given(param("resolution", 72.0, "Resolution", ReadBy::Pipeline), 1.0,
                   double(std::numeric_limits<float>::max())),
             given(param("resolutionUnit", 1, "Resolution unit", ReadBy::Pipeline), 1, 3),
             given(unpublished(param("width", -1.0, "Width", ReadBy::Pipeline)), 1, pixelMax),
             given(unpublished(param("height", -1.0, "Height", ReadBy::Pipeline)), 1, pixelMax)}};
}

// Rendered by the cloud service: the keys steer the interface and the service.
ModelDecl dust(const QString &category, const char *model)
{
    // The category is also what the model runs as, so the cloud's "DustScratch" stays under
    // "Cloud", whereas the cloud's upscale and focus models name a local category.
    return {category, QString::fromLatin1(model), category,
            {param("hasRendered", false, "Rendered", ReadBy::Interface),
             param("process_id", QString(), "Process", ReadBy::Interface)}};
}

// The cloud's refocus models render here as Vozid Udizi.
ModelDecl focus(const QString &category, const char *model)
{
    // Two ranges do not start at 0: a stored 0 is read as 0.1 for "downscaling" and as 0.01 for
    // "strength".
    return {category, QString::fromLatin1(model), QStringLiteral("Vozid Udizi"),
            {unit("superFocusStrength", 0.5, "Focus strength"),
             ranged("downscaling", 1.0, "Downscaling", 0.1, 1.0),
             param("focusBoost", QStringLiteral("None"), "Focus boost", ReadBy::Interface),
             unit("detail", 0.5, "Detail"),
             ranged("strength", 1.0, "Strength", 0.01, 1.0),
             param("seed", 0, "Seed")}};
}

// A model is identified by category and name together, since names repeat: "StandardMax" is
// declared under both "Enhance" and "Cloud". findModelDecl() returns the first match, so a second
// entry with the same pair would never be found.
QList<ModelDecl> declare()
{
    QList<ModelDecl> m;
    m << denoise("Low Light Zidi", "param1_normalv2", "param2_normalv2", 0.0)
      << denoise("Severe Noise Zidi", "param1_strongv2", "param2_strongv2", 0.0)
      << denoise("Severe Noise", "param1", "param2", 0.01);

    // "Linear RAW" uses the same three keys as "RAW Native", so values stored for one are read by
    // the other.
    m << raw("RAW Native", "param1_native", "param2_native", "param3_native", 0.0)
      << raw("RAW Standard", "param1_standard", "param2_standard", "param3_standard", 0.01)
      << raw("Linear RAW", "param1_native", "param2_native", "param3_native", 0.0);

    m << sharpen("Sharpen Standard v2", {"std_blur", "std_noise"}, false, 1.0)
      << sharpen("Sharpen Strong", {"stg_blur", "stg_noise"}, false, 1.0)
      << sharpen("Sharpen Standard", {"slens_blur", "slens_noise", "smot_blur", "smot_noise"}, false, 1.0)
      << sharpen("Lens Blur v2", {"slens2_blur", "slens2_noise"}, true, 1.0)
      << sharpen("Sharpen Natural", {"snat_blur", "snat_noise"}, false, 1.0)
      << sharpen("Sharpen Refocus", {"srf_blur", "srf_noise"}, false, 1.0)
      << sharpen("Sharpen Standard v2 Animals", {"animal_blur", "animal_noise"}, false, 1.0)
      << sharpen("Sharpen Standard v2 Portrait", {"portrait_blur", "portrait_noise"}, false, 0.8);

    m << exposure("Exposure G", {param("param1", 0.5, "Exposure")}) << colorLight("Color Light General")
      << colorLight("Color Light Underexposed");

    m << ModelDecl {QStringLiteral("White Balance Adjust"), QStringLiteral("White Balance"),
                    QStringLiteral("White Balance Adjust"),
                    {unit("temperature", 0.5, "Temperature"), unit("strength", 1.0, "Strength")}};

    m << ModelDecl {QStringLiteral("Face Recovery"), QStringLiteral("Face Recovery"), QStringLiteral("Face Recovery"),
                    {unit("param1", 0.01, "Strength"), param("version", 1, "Version"),
                     param("creativity", 0, "Creativity"), param("faceOption", QStringLiteral("none"), "Faces"),
                     param("selectedFaces", QVariantList(), "Selected faces"),
                     // Set by the analysis' preferences, not by a control.
                     unpublished(param("faceParts", QStringList {QStringLiteral("hair"), QStringLiteral("necks")},
                                       "Face parts"))}};

    m << text("Text Refine", "param2_normal", 0.5) << text("Text Refine Noisy", "param2_noisy", 0.25)
      << text("Text Refine Blurry", "param2_blurry", 0.25);

    const QString enhance = QStringLiteral("Enhance");
    for (const char *name : {"StandardMax", "Standard V2", "Low Resolution", "High Fidelity V2", "CGI", "Standard",
                             "High Fidelity", "irwn"})
        m << upscale(enhance, name);

    const QString dustRemoval = QStringLiteral("Dust Removal");
    m << dust(dustRemoval, "dswn") << dust(dustRemoval, "DustScratch");

    const QString vozid = QStringLiteral("Vozid Udizi");
    m << focus(vozid, "SuperFocusDec") << focus(vozid, "SuperFocusV1") << focus(vozid, "SuperFocusV2");

    // The entries are needed even without parameters of their own: findModelDecl() would otherwise
    // not know these models, and they would be absent from the published map.
    m << ModelDecl {QStringLiteral("Inpaint"), QStringLiteral("Remove"), QStringLiteral("Inpaint"), {}};
    m << ModelDecl {QStringLiteral("GAN Removal"), QStringLiteral("Spot Healing"), QStringLiteral("GAN Removal"), {}};

    // The cloud's upscales run as upscale models when rendered here.
    const QString cloud = QStringLiteral("Cloud");
    m << upscale(cloud, "StandardMax") << upscale(cloud, "Brisa") << dust(cloud, "DustScratch")
      << focus(cloud, "SuperFocusV1") << focus(cloud, "SuperFocusV2");

    // The models that work on a selection say so: the stack shows their
    // selection line.
    for (ModelDecl &d : m) {
        // This has to follow the last declaration, or models added later would miss the "mask"
        // key. A category without facts is left as it is.
        const pixfacts::CategoryFacts *facts = pixfacts::findCategory(d.category);
        if (facts && appliesSelection(facts->id))
            d.params << param("mask", true, "Selection", ReadBy::Interface);
    }
    return m;
}

// ---------------------------------------------------------------- read log

struct ReadLog
{
    QMutex mutex;
    QStringList keys;
};
// Null while nothing is being recorded. The recorder stores the pointer with release order and
// readers load it with acquire order, so a reader that sees a log sees it fully constructed.
std::atomic<ReadLog *> readLog {nullptr};

// Without a recorder a read costs one atomic load, and no string is built. With one, an entry such
// as "Denoise/Severe Noise/param1" is appended for each read, so repeated reads appear repeatedly
// and in order.
void noteRead(const ModelDecl &decl, const char *key)
{
    ReadLog *log = readLog.load(std::memory_order_acquire);
    if (!log)
        return;
    QMutexLocker lock(&log->mutex);
    log->keys.append(decl.category + QLatin1Char('/') + decl.model + QLatin1Char('/') + QLatin1String(key));
}

} // namespace

// Compares the characters of the key, not the pointers, and is case-sensitive. Returns null for a
// key the model does not declare.
const ParamDecl *ModelDecl::find(QLatin1String key) const
{
    for (const ParamDecl &d : params)
        if (key == QLatin1String(d.key))
            return &d;
    return nullptr;
}

// Built on the first call; the language makes that initialisation happen once even with several
// threads. The list is const from then on, so the pointers and references handed out below stay
// valid while the program runs.
const QList<ModelDecl> &modelDeclarations()
{
    static const QList<ModelDecl> models = declare();
    return models;
}

const ModelDecl *findModelDecl(const QString &category, const QString &model)
{
    for (const ModelDecl &m : modelDeclarations())
        if (m.category == category && m.model == model)
            return &m;
    return nullptr;
}

// The fallback is looked up in the same category, so an unknown category throws whatever the
// fallback is. The message names the fallback, the last name tried.
const ModelDecl &modelDecl(const QString &category, const QString &model, const QString &fallback)
{
    if (const ModelDecl *m = findModelDecl(category, model))
        return *m;
    if (const ModelDecl *m = findModelDecl(category, fallback))
        return *m;
    throw std::logic_error("no declaration of " + category.toStdString() + "/" + fallback.toStdString());
}

ModelParams filterParams(pixfacts::Category category, const QString &model, const QVariantMap &params)
{
    using pixfacts::Category;
    static const QHash<Category, QString> standIns {
        {Category::Raw, QStringLiteral("RAW Native")},
        {Category::Denoise, QStringLiteral("Low Light Zidi")},
        {Category::Sharpen, QStringLiteral("Sharpen Standard v2")},
        {Category::ExposureAdjust, QStringLiteral("Exposure G")},
        {Category::WhiteBalanceAdjust, QStringLiteral("White Balance")},
        {Category::FaceRecovery, QStringLiteral("Face Recovery")},
        {Category::TextRecovery, QStringLiteral("Text Refine Noisy")},
        {Category::Enhance, QStringLiteral("Standard V2")},
        {Category::Cloud, QStringLiteral("StandardMax")},
    };
    return ModelParams(modelDecl(pixfacts::categoryName(category), model, standIns.value(category)), params);
}

// ---------------------------------------------------------------- reading

const ParamDecl &ModelParams::decl(const char *key) const
{
    // Noted before the lookup, so a key that turns out to be undeclared is in the log as well when
    // the exception is thrown.
    noteRead(m_decl, key);
    if (const ParamDecl *d = m_decl.find(QLatin1String(key)))
        return *d;
    // A misspelt or forgotten key stops here instead of quietly reading as some default.
    throw std::logic_error("undeclared parameter " + m_decl.category.toStdString() + "/" + m_decl.model.toStdString()
                           + "/" + key);
}

QVariant ModelParams::fallback(const ParamDecl &d) const
{
    return d.absent.isValid() ? d.absent : d.value;
}

// Differs from number() only in leaving out the clamp: the key must still be declared, and text
// that is no number still gives the fallback.
double ModelParams::unclamped(const char *key) const
{
    const ParamDecl &d = decl(key);
    return paramNumber(m_params, QLatin1String(key), fallback(d).toDouble());
}

double ModelParams::number(const char *key) const
{
    const ParamDecl &d = decl(key);
    const double v = paramNumber(m_params, QLatin1String(key), fallback(d).toDouble());
    // The fallback passes through the clamp too. For "downscaling", a stored 0.05 gives 0.1 and a
    // stored 3 gives 1.0.
    return d.hasRange() ? std::clamp(v, d.min, d.max) : v;
}

bool ModelParams::flag(const char *key) const
{
    const ParamDecl &d = decl(key);
    return paramBool(m_params, QLatin1String(key), fallback(d).toBool());
}

QString ModelParams::text(const char *key) const
{
    const ParamDecl &d = decl(key);
    return paramString(m_params, QLatin1String(key), fallback(d).toString());
}

QStringList ModelParams::list(const char *key) const
{
    const ParamDecl &d = decl(key);
    const QVariant v = m_params.value(QLatin1String(key));
    // Only a missing entry brings the default. A list stored empty stays empty: "faceParts" set to
    // no parts does not turn back into hair and necks.
    return v.isValid() ? v.toStringList() : fallback(d).toStringList();
}

ParamReadRecorder::ParamReadRecorder()
{
    ReadLog *previous = readLog.exchange(new ReadLog, std::memory_order_acq_rel);
    // Recorders must not overlap, because they would share the one log pointer.
    Q_ASSERT(!previous);
    delete previous;
}

ParamReadRecorder::~ParamReadRecorder()
{
    delete readLog.exchange(nullptr, std::memory_order_acq_rel);
}

QStringList ParamReadRecorder::keys() const
{
    ReadLog *log = readLog.load(std::memory_order_acquire);
    QMutexLocker lock(&log->mutex);
    // The copy is made while the lock is held, so other threads can go on appending without
    // changing the returned list.
    return log->keys;
}

void ParamReadRecorder::clear()
{
    ReadLog *log = readLog.load(std::memory_order_acquire);
    QMutexLocker lock(&log->mutex);
    log->keys.clear();
}

// ---------------------------------------------------------------- values

double paramNumber(const QVariantMap &params, const QString &key, double fallback)
{
    const QVariant v = params.value(key);
    // value() gives an invalid variant for a missing key, so missing and null settings are treated
    // alike.
    if (!v.isValid() || v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Numeric text such as "0.5" converts, while "abc" gives the fallback. Infinities and NaN are
    // refused as well; std::clamp would let a NaN through to the operations.
    return ok && std::isfinite(d) ? d : fallback;
}

bool paramBool(const QVariantMap &params, const QString &key, bool fallback)
{
    const QVariant v = params.value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    // Text is compared here because QVariant::toBool() takes almost any non-empty text as true.
    // Only "true" and "1" count, in exactly that spelling; "yes" or "TRUE" gives false, not the
    // fallback.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return v.toBool();
}

QString paramString(const QVariantMap &params, const QString &key, const QString &fallback)
{
    const QVariant v = params.value(key);
    return v.isValid() && !v.isNull() ? v.toString() : fallback;
}

// ---------------------------------------------------------------- published

QVariantMap buildModelParamInfo()
{
    QVariantMap info;
    for (const ModelDecl &m : modelDeclarations()) {
        QVariantMap parameters;
        for (const ParamDecl &d : m.params) {
            if (!d.published)
                continue;
            // Publishes the default proper, not the value used when the key is absent: for "scale"
            // that is 2.0, not 1.0.
            QVariantMap description {{QStringLiteral("default"), d.value},
                                     {QStringLiteral("label"), QString::fromUtf8(d.label)}};
            // An open end is left out of the map. "scale" therefore has a "min" but no "max".
            if (d.min > -ParamDecl::kUnbounded)
                description.insert(QStringLiteral("min"), d.min);
            if (d.max < ParamDecl::kUnbounded)
                description.insert(QStringLiteral("max"), d.max);
            parameters.insert(QString::fromLatin1(d.key), description);
        }
        // toMap() returns a copy, empty for the first model of a category. It has to be inserted
        // again below, or the added model would be lost.
        QVariantMap models = info.value(m.category).toMap();
        // The inner "category" is the one the model runs as, which may differ from the outer key:
        // "SuperFocusV1" under "Cloud" says "Vozid Udizi".
        models.insert(m.model, QVariantMap {
            {QStringLiteral("category"), m.runsAs},
            {QStringLiteral("gui"), QVariantMap {{QStringLiteral("parameters"), parameters}}},
        });
        info.insert(m.category, models);
    }
    // This entry exists in the published map only. It has no declaration, so findModelDecl()
    // returns null for it.
    info.insert(QStringLiteral("Auto Param"), QVariantMap {{QStringLiteral("Analysis"), QVariantMap()}});
    return info;
}

} // namespace pixwork
