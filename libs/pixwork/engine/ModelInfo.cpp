#include "ModelInfo.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace pixwork {

namespace {

using Param = std::pair<const char *, QVariant>;

QVariantMap model(const QString &category, std::initializer_list<Param> params)
{
    QVariantMap parameters;
    for (const auto &p : params)
        parameters.insert(QString::fromLatin1(p.first), QVariantMap {{QStringLiteral("default"), p.second}});
    return QVariantMap {
        {QStringLiteral("category"), category},
        {QStringLiteral("gui"), QVariantMap {{QStringLiteral("parameters"), parameters}}},
    };
}

QVariantMap sharpenModel(std::initializer_list<const char *> copies, bool isLens, double strength)
{
    QVariantMap m = model(QStringLiteral("Sharpen"), {{"param1", 0.01}, {"param2", 0.01}, {"isLens", isLens},
                                                      {"strength", strength}});
    QVariantMap gui = m.value(QStringLiteral("gui")).toMap();
    QVariantMap parameters = gui.value(QStringLiteral("parameters")).toMap();
    for (const char *key : copies)
        parameters.insert(QString::fromLatin1(key), QVariantMap {{QStringLiteral("default"), 0.01}});
    gui.insert(QStringLiteral("parameters"), parameters);
    m.insert(QStringLiteral("gui"), gui);
    return m;
}

QVariantMap upscaleModel()
{
    return model(QStringLiteral("Enhance"),
                 {{"scale", 2.0}, {"mode", QStringLiteral("scale")}, {"param1", 0.01}, {"param2", 0.01},
                  {"param3", 0.01}, {"strength", 1.0}, {"resolution", 72.0}, {"resolutionUnit", 1}});
}

QVariantMap focusModel(const QString &category)
{
    return model(category, {{"superFocusStrength", 0.5}, {"downscaling", 1.0}, {"focusBoost", QStringLiteral("None")},
                            {"detail", 0.5}, {"strength", 1.0}, {"seed", 0}});
}

} // namespace

QVariantMap buildModelParamInfo()
{
    QVariantMap info;
    const QString denoise = QStringLiteral("Denoise");
    info.insert(denoise, QVariantMap {
        {QStringLiteral("Low Light Zidi"),
         model(denoise, {{"param1_normalv2", 0.0}, {"param2_normalv2", 0.0}, {"recover_detail", 0.0}})},
        {QStringLiteral("Severe Noise Zidi"),
         model(denoise, {{"param1_strongv2", 0.0}, {"param2_strongv2", 0.0}, {"recover_detail", 0.0}})},
        {QStringLiteral("Severe Noise"), model(denoise, {{"param1", 0.01}, {"param2", 0.01}, {"recover_detail", 0.0}})},
    });

    const QString raw = QStringLiteral("RAW");
    info.insert(raw, QVariantMap {
        {QStringLiteral("RAW Native"), model(raw, {{"param1_native", 0.01}, {"param2_native", 0.01}, {"param3_native", 0.0}})},
        {QStringLiteral("RAW Standard"),
         model(raw, {{"param1_standard", 0.01}, {"param2_standard", 0.01}, {"param3_standard", 0.01}})},
        {QStringLiteral("Linear RAW"), model(raw, {{"param1_native", 0.01}, {"param2_native", 0.01}, {"param3_native", 0.0}})},
    });

    info.insert(QStringLiteral("Sharpen"), QVariantMap {
        {QStringLiteral("Sharpen Standard v2"), sharpenModel({"std_blur", "std_noise"}, false, 1.0)},
        {QStringLiteral("Sharpen Strong"), sharpenModel({"stg_blur", "stg_noise"}, false, 1.0)},
        {QStringLiteral("Sharpen Standard"), sharpenModel({"slens_blur", "slens_noise", "smot_blur", "smot_noise"}, false, 1.0)},
        {QStringLiteral("Lens Blur v2"), sharpenModel({"slens2_blur", "slens2_noise"}, true, 1.0)},
        {QStringLiteral("Sharpen Natural"), sharpenModel({"snat_blur", "snat_noise"}, false, 1.0)},
        {QStringLiteral("Sharpen Refocus"), sharpenModel({"srf_blur", "srf_noise"}, false, 1.0)},
        {QStringLiteral("Sharpen Standard v2 Animals"), sharpenModel({"animal_blur", "animal_noise"}, false, 1.0)},
        {QStringLiteral("Sharpen Standard v2 Portrait"), sharpenModel({"portrait_blur", "portrait_noise"}, false, 0.8)},
    });

    const QString exposure = QStringLiteral("Exposure Adjust");
    const auto lightParams = {Param {"lighting", 1.0}, Param {"highlight", 1.0}, Param {"shadow", 1.0},
                              Param {"adjustColor", false}};
    info.insert(exposure, QVariantMap {
        {QStringLiteral("Exposure G"), model(exposure, {{"param1", 0.5}})},
        {QStringLiteral("Color Light General"), model(exposure, lightParams)},
        {QStringLiteral("Color Light Underexposed"), model(exposure, lightParams)},
    });

    const QString wb = QStringLiteral("White Balance Adjust");
    info.insert(wb, QVariantMap {
        {QStringLiteral("White Balance"), model(wb, {{"temperature", 0.5}, {"strength", 1.0}})},
    });

    const QString face = QStringLiteral("Face Recovery");
    info.insert(face, QVariantMap {
        {QStringLiteral("Face Recovery"),
         model(face, {{"param1", 0.01}, {"version", 1}, {"creativity", 0}, {"faceOption", QStringLiteral("none")},
                      {"selectedFaces", QVariantList()}})},
    });

    const QString text = QStringLiteral("Text Recovery");
    info.insert(text, QVariantMap {
        {QStringLiteral("Text Refine"), model(text, {{"param2_normal", 0.5}})},
        {QStringLiteral("Text Refine Noisy"), model(text, {{"param2_noisy", 0.25}})},
        {QStringLiteral("Text Refine Blurry"), model(text, {{"param2_blurry", 0.25}})},
    });

    QVariantMap enhance;
    for (const char *name : {"StandardMax", "Standard V2", "Low Resolution", "High Fidelity V2", "CGI", "Standard",
                             "High Fidelity"})
        enhance.insert(QString::fromLatin1(name), upscaleModel());
    enhance.insert(QStringLiteral("irwn"), upscaleModel());
    info.insert(QStringLiteral("Enhance"), enhance);

    const QString dust = QStringLiteral("Dust Removal");
    info.insert(dust, QVariantMap {
        {QStringLiteral("dswn"), model(dust, {{"hasRendered", false}, {"process_id", QString()}})},
        {QStringLiteral("DustScratch"), model(dust, {{"hasRendered", false}, {"process_id", QString()}})},
    });

    const QString focus = QStringLiteral("Vozid Udizi");
    info.insert(focus, QVariantMap {
        {QStringLiteral("SuperFocusDec"), focusModel(focus)},
        {QStringLiteral("SuperFocusV1"), focusModel(focus)},
        {QStringLiteral("SuperFocusV2"), focusModel(focus)},
    });

    info.insert(QStringLiteral("Inpaint"), QVariantMap {{QStringLiteral("Remove"), model(QStringLiteral("Inpaint"), {})}});
    info.insert(QStringLiteral("GAN Removal"),
                QVariantMap {{QStringLiteral("Spot Healing"), model(QStringLiteral("GAN Removal"), {})}});

    const QString cloud = QStringLiteral("Cloud");
    info.insert(cloud, QVariantMap {
        {QStringLiteral("StandardMax"), upscaleModel()},
        {QStringLiteral("Brisa"), upscaleModel()},
        {QStringLiteral("DustScratch"), model(cloud, {{"hasRendered", false}, {"process_id", QString()}})},
        {QStringLiteral("SuperFocusV1"), focusModel(cloud)},
        {QStringLiteral("SuperFocusV2"), focusModel(cloud)},
    });

    info.insert(QStringLiteral("Auto Param"), QVariantMap {{QStringLiteral("Analysis"), QVariantMap()}});
    return info;
}

} // namespace pixwork
