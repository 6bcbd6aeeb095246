// The declaration of the models' parameters against the operations that
// read them, the reader's defaults and ranges, and the published map.

#include "engine/ModelInfo.h"
#include "engine/Ops.h"
#include "engine/Resample.h"
#include "engine/ops/Focus.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace pixwork;

namespace {

// The generator is built anew from one seed on each call, so two calls with the same size give the
// same pixels and a failing row can be repeated. Values from 0.1 to 0.9 stay clear of black and
// white.
cv::Mat tile(int w, int h)
{
    cv::Mat img(h, w, CV_32FC3);
    cv::RNG rng(3);
    rng.fill(img, cv::RNG::UNIFORM, 0.1, 0.9);
    return img;
}

// The keys (without "category/model/") read so far, and the declarations
// they were read from.
struct Reads
{
    // Each key once, sorted, even when several models were read, so the list can be compared
    // directly with declaredKeys().
    QStringList keys;
    QSet<QString> models;
};

// Splits each recorded entry at its last slash: "Denoise/Severe Noise/strength" gives the key
// "strength" and the model "Denoise/Severe Noise". A key must therefore hold no slash itself.
Reads reads(const ParamReadRecorder &recorder)
{
    Reads r;
    for (const QString &entry : recorder.keys()) {
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        if (!r.keys.contains(entry.mid(slash + 1)))
            r.keys.append(entry.mid(slash + 1));
        r.models.insert(entry.left(slash));
    }
    r.keys.sort();
    return r;
}

// Sorted like Reads::keys, but duplicates are kept: a key declared twice for the same reader makes
// the comparison with the recorded keys fail.
QStringList declaredKeys(const ModelDecl &decl, ReadBy reader)
{
    QStringList keys;
    for (const ParamDecl &p : decl.params)
        if (p.readBy == reader)
            keys.append(QString::fromLatin1(p.key));
    keys.sort();
    return keys;
}

// Null means that the category has no tile operation. runOperation() then tries its own branches,
// and tilesReadNoParameters_data() leaves the model out.
OpFactory factoryOf(const QString &category)
{
    if (category == QLatin1String("Denoise"))
        return denoiseOp;
    if (category == QLatin1String("Sharpen"))
        return sharpenOp;
    if (category == QLatin1String("Exposure Adjust"))
        return exposureOp;
    if (category == QLatin1String("White Balance Adjust"))
        return balanceOp;
    if (category == QLatin1String("Text Recovery"))
        return textOp;
    return nullptr;
}

// Runs what the engine runs for a model with `params`; false for a model no
// operation of the engine renders (RAW conversion, cloud-only models).
bool runOperation(const QString &runsAs, const QString &model, const QVariantMap &params)
{
    const cv::Mat img = tile(40, 30);
    const ImageStats st = computeStats(img, img.size());
    // The return type is spelled out because a plain lambda would return a copy, and the
    // std::function would then hand out a reference to a temporary. `st` is captured by reference
    // and outlives the factory and the operation built from it.
    const std::function<const ImageStats &()> stats = [&]() -> const ImageStats & { return st; };
    const ProcessContext ctx;
    if (OpFactory factory = factoryOf(runsAs)) {
        cv::Mat out;
        applyOp(img, out, factory({model, params, stats, ctx}), cv::Point(0, 0), ctx);
        return true;
    }
    // The settings are dropped: computing them is what reads the parameters, and the reads are all
    // that the callers look at.
    if (runsAs == QLatin1String("Vozid Udizi")) {
        (void)focusSettings(model, params);
        return true;
    }
    if (runsAs == QLatin1String("Face Recovery")) {
        cv::Mat out;
        // One face well inside the 40 x 30 tile (it ends at column 26, row 24), so that there is
        // something to recover.
        const QList<DetectedFace> faces {{QStringLiteral("0"), cv::Rect(10, 8, 16, 16)}};
        recoverFaces(img, out, params, faces, cv::Point(0, 0), ctx);
        return true;
    }
    // Both enhance functions are called, so that a key read by just one of them is recorded too.
    if (runsAs == QLatin1String("Enhance")) {
        // The pipeline renders the cloud's "Brisa" with the "irwn" recipe.
        const QString recipe = model == QLatin1String("Brisa") ? QStringLiteral("irwn") : model;
        (void)enhanceRecipe(recipe, params);
        (void)enhancePrepassNeeded(recipe, params, st);
        return true;
    }
    return false;
}

} // namespace

class TestModelParams : public QObject
{
    Q_OBJECT

private slots:
    // One row per declared model, so a newly declared model is tested without a change here. Qt
    // Test pairs this function with the test by the "_data" suffix.
    void operationsReadWhatTheyDeclare_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        for (const ModelDecl &m : modelDeclarations())
            QTest::newRow(qPrintable(m.category + QLatin1Char('/') + m.model)) << m.category << m.model;
    }
    void operationsReadWhatTheyDeclare()
    {
        // Every key the model's operation reads is declared for the model
        // (an undeclared one throws), and every key declared as read by the
        // operation is read. Keys of other readers (the pipeline, the
        // controls, the analysis, the cloud) take no part here.
        QFETCH(QString, category);
        QFETCH(QString, model);
        const ModelDecl *decl = findModelDecl(category, model);
        QVERIFY(decl);
        // Must exist before the operation runs, as its keys are the reads made during that run.
        ParamReadRecorder recorder;
        bool ran = false;
        // An undeclared key becomes a failure of this row with the exception's text, and the
        // remaining models are still tested.
        try {
            ran = runOperation(decl->runsAs, model, {});
        } catch (const std::logic_error &e) {
            QFAIL(e.what());
        }
        const Reads r = reads(recorder);
        // A model that nothing here renders must neither read keys nor declare any for an
        // operation. Without the second check, a declaration whose `runsAs` matches no branch of
        // runOperation() could keep operation keys that nobody reads.
        if (!ran) {
            QVERIFY2(r.keys.isEmpty(), qPrintable(r.keys.join(',')));
            QCOMPARE(declaredKeys(*decl, ReadBy::Operation), QStringList());
            return;
        }
        // Equality checks both directions at once: a declared key that is not read fails just as a
        // missing one does.
        QCOMPARE(r.keys, declaredKeys(*decl, ReadBy::Operation));
        // Read from the model's own declaration (the cloud's upscales and
        // refocus models from the models they render with).
        const QString own = decl->runsAs == QLatin1String("Enhance")
            ? QStringLiteral("Enhance/") + (model == QLatin1String("Brisa") ? QStringLiteral("irwn") : model)
            : decl->runsAs + QLatin1Char('/') + model;
        // The set must hold exactly this one model, so a stray read from a second declaration
        // fails even if its key has the same name.
        QCOMPARE(r.models, QSet<QString> {own});
    }

    void unknownModelsReadTheModelTheyRunAs_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("denoise") << "Denoise" << "Low Light Zidi";
        QTest::newRow("sharpen") << "Sharpen" << "Sharpen Standard v2";
        QTest::newRow("exposure") << "Exposure Adjust" << "Exposure G";
        QTest::newRow("balance") << "White Balance Adjust" << "White Balance";
        QTest::newRow("text") << "Text Recovery" << "Text Refine Noisy";
        QTest::newRow("upscale") << "Enhance" << "Standard V2";
    }
    // The category is passed as `runsAs` with a model name that is not declared. The recorded
    // reads must then carry the fallback's name, not the unknown one, and cover all of the
    // fallback's operation keys.
    void unknownModelsReadTheModelTheyRunAs()
    {
        QFETCH(QString, category);
        QFETCH(QString, fallback);
        ParamReadRecorder recorder;
        QVERIFY(runOperation(category, QStringLiteral("No Such Model"), {}));
        const Reads r = reads(recorder);
        QCOMPARE(r.models, QSet<QString> {category + QLatin1Char('/') + fallback});
        // The declaration is dereferenced directly, so each fallback named in the data table has
        // to be a declared model.
        QCOMPARE(r.keys, declaredKeys(*findModelDecl(category, fallback), ReadBy::Operation));
    }

    void tilesReadNoParameters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        // The filter keeps models with a tile factory; the test calls the factory's result, which
        // would be null for the others.
        for (const ModelDecl &m : modelDeclarations())
            if (factoryOf(m.runsAs))
                QTest::newRow(qPrintable(m.category + QLatin1Char('/') + m.model)) << m.category << m.model;
    }
    void tilesReadNoParameters()
    {
        // Parameters are read once, in the factory: running the operation
        // over several tiles (float and 8-bit entries) reads none.
        QFETCH(QString, category);
        QFETCH(QString, model);
        const cv::Mat img = tile(1100, 24);
        cv::Mat img8;
        img.convertTo(img8, CV_8UC3, 255.0);
        const ImageStats st = computeStats(img, img.size());
        const std::function<const ImageStats &()> stats = [&]() -> const ImageStats & { return st; };
        const ProcessContext ctx;
        const QVariantMap params {{"param1", 0.5}, {"param2", 0.5}};
        ParamReadRecorder recorder;
        const TileOp op = factoryOf(category)({model, params, stats, ctx});
        // Shows that the recorder does catch the factory's reads. Without it, the empty list
        // expected at the end could just mean that nothing was being recorded.
        QVERIFY(!recorder.keys().isEmpty());
        // Forgets the factory's reads, so that whatever is recorded from here on was read while
        // running tiles.
        recorder.clear();
        cv::Mat out;
        applyOp(img, out, op, cv::Point(0, 0), ctx);
        // The 8-bit entry is optional, so it is called only when the operation has one.
        if (op.fnU8)
            op.fnU8(img8, out, cv::Point(0, 0));
        QCOMPARE(recorder.keys(), QStringList());
    }

    // `number` is the value held within the declared range, `unclamped` the value before that
    // step. They differ only in rows whose input lies outside a range: 1.7 for "temperature" gives
    // 1.0 and 1.7.
    void numbers_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("unclamped");
        const QVariant absent;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("absent: default") << "White Balance Adjust" << "White Balance" << "temperature" << absent << 0.5 << 0.5;
        QTest::newRow("above the range") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant(1.7) << 1.0 << 1.7;
        QTest::newRow("below the range") << "White Balance Adjust" << "White Balance" << "strength" << QVariant(-0.4) << 0.0 << -0.4;
        QTest::newRow("number as text") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant("0.3") << 0.3 << 0.3;
        QTest::newRow("not a number") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant("warm") << 0.5 << 0.5;
        // A typed null is still a valid QVariant, so the test does insert it under the key, unlike
        // `absent`. The reader has to fall back to the default 0.5 on its own.
        QTest::newRow("null") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant(QMetaType(QMetaType::Double)) << 0.5 << 0.5;
        // NaN compares false with both bounds and would pass through an ordinary clamp, so the
        // default is expected from both readers.
        QTest::newRow("not finite") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant(nan) << 0.5 << 0.5;
        QTest::newRow("no range") << "Denoise" << "Low Light Zidi" << "param1_normalv2" << QVariant(1.7) << 1.7 << 1.7;
        // This row and the next read the same key with no value given: 0.8 for one model and 1.0
        // for the other shows that defaults belong to the model, not to the key.
        QTest::newRow("model's own default") << "Sharpen" << "Sharpen Standard v2 Portrait" << "strength" << absent << 0.8 << 0.8;
        QTest::newRow("other model's default") << "Sharpen" << "Sharpen Standard v2" << "strength" << absent << 1.0 << 1.0;
        QTest::newRow("absent scale keeps the size") << "Enhance" << "CGI" << "scale" << absent << 1.0 << 1.0;
        QTest::newRow("smallest scale") << "Cloud" << "Brisa" << "scale" << QVariant(0.1) << 0.2 << 0.1;
        QTest::newRow("raw strength") << "RAW" << "RAW Standard" << "param3_standard" << QVariant(3) << 1.0 << 3.0;
        QTest::newRow("stored size") << "Enhance" << "Standard V2" << "width" << absent << -1.0 << -1.0;
    }
    void numbers()
    {
        QFETCH(QString, category);
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QFETCH(double, unclamped);
        // The unrelated "other" entry shows that keys in the map which nobody asks for do no harm.
        QVariantMap params {{"other", 0.9}};
        // Only `absent` is invalid; its key is left out of the map altogether.
        if (value.isValid())
            params.insert(key, value);
        const ModelParams p(*findModelDecl(category, model), params);
        // Keeps the Latin-1 bytes alive for both reads below, which take a plain char pointer.
        const QByteArray k = key.toLatin1();
        QCOMPARE(p.number(k.constData()), number);
        QCOMPARE(p.unclamped(k.constData()), unclamped);
    }

    void flagsTextsAndLists()
    {
        const ModelDecl &lens = *findModelDecl("Sharpen", "Lens Blur v2");
        QCOMPARE(ModelParams(lens, {}).flag("isLens"), true);
        const ModelDecl &standard = *findModelDecl("Sharpen", "Sharpen Standard");
        QCOMPARE(ModelParams(standard, {}).flag("isLens"), false);
        for (const char *yes : {"true", "1"})
            QCOMPARE(ModelParams(standard, {{"isLens", yes}}).flag("isLens"), true);
        // QVariant's own toBool() would call the text "yes" true, as it does any text but an empty
        // one, "0" and "false". flag() is stricter, and this line holds it to that.
        QCOMPARE(ModelParams(standard, {{"isLens", "yes"}}).flag("isLens"), false);
        // A given false must win over this model's default of true.
        QCOMPARE(ModelParams(lens, {{"isLens", false}}).flag("isLens"), false);

        const ModelDecl &face = *findModelDecl("Face Recovery", "Face Recovery");
        QCOMPARE(ModelParams(face, {}).text("faceOption"), QStringLiteral("none"));
        QCOMPARE(ModelParams(face, {{"faceOption", "all"}}).text("faceOption"), QStringLiteral("all"));
        QCOMPARE(ModelParams(face, {}).list("selectedFaces"), QStringList());
        QCOMPARE(ModelParams(face, {{"selectedFaces", QVariantList {"2", "5"}}}).list("selectedFaces"),
                 QStringList({"2", "5"}));
        QCOMPARE(ModelParams(face, {}).list("faceParts"), QStringList({"hair", "necks"}));
        // An empty list that was given is a value, not a missing one: it must not bring back the
        // default "hair" and "necks".
        QCOMPARE(ModelParams(face, {{"faceParts", QStringList()}}).list("faceParts"), QStringList());
    }

    void undeclaredKeysAreRefused()
    {
        // The key is present in the map but not declared for this model. Having a value must not
        // make it readable.
        const ModelParams p(*findModelDecl("Denoise", "Severe Noise"), {{"param1_normalv2", 0.4}});
        QVERIFY_THROWS_EXCEPTION(std::logic_error, p.number("param1_normalv2"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, p.flag("enabled"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, modelDecl("Denoise", "No Such Model", "Nor This"));
    }

    void publishedInfoFollowsTheDeclaration()
    {
        const QVariantMap info = buildModelParamInfo();
        int models = 0;
        for (const ModelDecl &m : modelDeclarations()) {
            ++models;
            const QString where = m.category + QLatin1Char('/') + m.model;
            // A missing level yields an empty map rather than an error, so an unpublished model
            // shows up as a mismatch in the category check that follows.
            const QVariantMap published = info.value(m.category).toMap().value(m.model).toMap();
            QCOMPARE(published.value("category").toString(), m.runsAs);
            const QVariantMap parameters = published.value("gui").toMap().value("parameters").toMap();
            QStringList expected;
            for (const ParamDecl &p : m.params) {
                const QString key = where + QLatin1Char('/') + QLatin1String(p.key);
                QVERIFY2(qstrlen(p.label) > 0, qPrintable(key));
                // A default outside its own range would be changed by the reader's clamp. Text,
                // flag and list defaults have no numeric place in a range and are skipped.
                if (p.hasRange() && p.value.typeId() == QMetaType::Double) {
                    QVERIFY2(p.min <= p.value.toDouble() && p.value.toDouble() <= p.max, qPrintable(key));
                }
                if (!p.published) {
                    QVERIFY2(!parameters.contains(QLatin1String(p.key)), qPrintable(key));
                    continue;
                }
                expected.append(QLatin1String(p.key));
                const QVariantMap d = parameters.value(QLatin1String(p.key)).toMap();
                QCOMPARE(d.value("default"), p.value);
                QCOMPARE(d.value("label").toString(), QString::fromUtf8(p.label));
                // An infinite bound stands for no bound and is left out of the map, so its absence
                // is checked here before the values are compared.
                QCOMPARE(d.contains("min"), std::isfinite(p.min));
                QCOMPARE(d.contains("max"), std::isfinite(p.max));
                if (d.contains("min"))
                    QCOMPARE(d.value("min").toDouble(), p.min);
                if (d.contains("max"))
                    QCOMPARE(d.value("max").toDouble(), p.max);
            }
            expected.sort();
            QStringList got = parameters.keys();
            got.sort();
            // Compares the whole key list, which also catches a published parameter that has no
            // published declaration.
            QCOMPARE(got, expected);
        }
        // The loop above goes from declarations to the map; this count covers the other way, so a
        // published model without a declaration fails. "Auto Param" is left out of the count.
        int publishedModels = 0;
        for (auto c = info.cbegin(); c != info.cend(); ++c)
            if (c.key() != QLatin1String("Auto Param"))
                publishedModels += c.value().toMap().size();
        QCOMPARE(publishedModels, models);
    }
};

QTEST_GUILESS_MAIN(TestModelParams)
#include "tst_model_params.moc"
