/*
 * Pins down how TCategorySettings behaves as a value: its map form, which updates count as a
 * change, how it compares with a reference, and how noise filters convert between Denoise and RAW.
 * The larger rule sets are tables: a function ending in _data adds rows, and the test of the same
 * name runs once per row. filterFromMap() builds the filters of the comparison and conversion
 * tests, and viaJson() supplies values as they look after being stored. Each test makes its own
 * filters, so they depend on no order.
 */
#include "TCategorySettings.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A value as it comes back from the session file or a preset: JSON numbers
// are doubles, whole numbers included.
QVariant viaJson(const QVariant &value)
{
    // A JSON document holds an object or an array at its top, so the value travels inside an
    // object under a key. Going through the text form, and not just through QJsonValue, gives what
    // a reader of the file would get. Maps work as well as single values.
    const QJsonObject object{{QStringLiteral("v"), QJsonValue::fromVariant(value)}};
    return QJsonDocument::fromJson(QJsonDocument(object).toJson()).object().value(QStringLiteral("v")).toVariant();
}

// Starts from a default filter, so whatever the map leaves out keeps its default: an empty
// category or model, no parameters, not enabled.
TCategorySettings filterFromMap(const QVariantMap &map)
{
    TCategorySettings filter;
    filter.setParams(map);
    return filter;
}

} // namespace

// Qt Test calls the private slots itself. A _data slot must carry the exact name of its test, or
// the test finds no rows.
class TstCategorySettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultValueAndMapForm();
    void setParamFlagsAndParameters();
    void setParamStoresScriptArraysAsPlainLists();
    void setParamsMergesOrReplaces_data();
    void setParamsMergesOrReplaces();
    void setParamsTopLevelParametersAgainstParamsMap();
    void subjectSettings();
    void valuesAreEqual_data();
    void valuesAreEqual();
    void compareParams_data();
    void compareParams();
    void noiseConversions_data();
    void noiseConversions();
};

void TstCategorySettings::defaultValueAndMapForm()
{
    const TCategorySettings empty;
    // Compared as a whole, so a key added to the map form fails here as surely as a missing one.
    const QVariantMap expected{
        {"category", QString()}, {"model", QString()},   {"params", QVariantMap()},
        {"enabled", false},      {"locked", false},      {"subjectSettings", QVariantMap()},
    };
    QCOMPARE(empty.toMap(), expected);

    TCategorySettings filter("Denoise", "Low Light Zidi", {{"param1", 0.4}}, true);
    filter.setParam("locked", true);
    filter.initializeSubject("All");
    const QVariantMap map = filter.toMap();
    // The same six keys are expected once the filter has content: setting values must neither add
    // a key nor drop one.
    QCOMPARE(map.keys(), expected.keys());
    QCOMPARE(map.value("category").toString(), QString("Denoise"));
    QCOMPARE(map.value("model").toString(), QString("Low Light Zidi"));
    QCOMPARE(map.value("params").toMap(), QVariantMap({{"param1", 0.4}}));
    QCOMPARE(map.value("enabled").toBool(), true);
    QCOMPARE(map.value("locked").toBool(), true);
    QCOMPARE(map.value("subjectSettings").toMap().value("model").toString(), QString("All"));

    // convertToMap keeps the filter's own flags and selection.
    const QVariantMap converted = filter.convertToMap("RAW", "RAW Native", {{"x", 1}});
    QCOMPARE(converted.value("category").toString(), QString("RAW"));
    QCOMPARE(converted.value("enabled").toBool(), true);
    QCOMPARE(converted.value("locked").toBool(), true);
    // Compared with the map taken before the conversion, so the subject selection has to come
    // through unchanged.
    QCOMPARE(converted.value("subjectSettings"), map.value("subjectSettings"));
}

void TstCategorySettings::setParamFlagsAndParameters()
{
    TCategorySettings filter("Denoise", "Low Light Zidi", {}, false);

    // An empty key is refused, and the next check makes sure that nothing was stored under it.
    QVERIFY(!filter.setParam(QString(), 1));
    QVERIFY(filter.params().isEmpty());

    // "enabled" and "category" reach the filter's own fields and not its parameters. The result
    // tells whether the value changed, so setting the same category twice gives false the second
    // time.
    QVERIFY(filter.setParam("enabled", true));
    QVERIFY(filter.isEnabled());
    // The integer 1 is read as true, which the flag already is.
    QVERIFY(!filter.setParam("enabled", 1)); // same flag
    QVERIFY(filter.setParam("category", "RAW"));
    QCOMPARE(filter.category(), QString("RAW"));
    QVERIFY(!filter.setParam("category", "RAW"));

    // "model" through setParam is a parameter, not the model.
    QVERIFY(filter.setParam("model", "Other"));
    QCOMPARE(filter.model(), QString("Low Light Zidi"));
    QCOMPARE(filter.params().value("model").toString(), QString("Other"));

    QVERIFY(filter.setParam("param1", 0.5));
    QVERIFY(!filter.setParam("param1", 0.5));
    QVERIFY(filter.setParam("param1", 0.6));

    // "auto" is read as a boolean, false when absent.
    QVERIFY(!filter.isAuto());
    filter.setParam("auto", true);
    QVERIFY(filter.isAuto());

    // True only if the key was there, so the second removal reports false.
    QVERIFY(filter.removeKeyFromParams("param1"));
    QVERIFY(!filter.removeKeyFromParams("param1"));

    // The model is changed through setModel(), which likewise reports false for the name already
    // set.
    QVERIFY(!filter.setModel("Low Light Zidi"));
    QVERIFY(filter.setModel("Severe Noise"));
    QCOMPARE(filter.model(), QString("Severe Noise"));
}

void TstCategorySettings::setParamStoresScriptArraysAsPlainLists()
{
    // Declared before the script value, so that the engine outlives it.
    QJSEngine engine;
    const QJSValue faces = engine.evaluate("[0, 2]");
    QVERIFY(faces.isArray());

    TCategorySettings filter("Face Recovery", "Standard", {}, true);
    // What goes in is a variant wrapping a script value, not a list.
    QVERIFY(filter.setParam("selectedFaces", QVariant::fromValue(faces)));
    const QVariant stored = filter.params().value("selectedFaces");
    // The type is checked as well as the content, so a script value stored as it came cannot pass.
    QCOMPARE(stored.metaType(), QMetaType::fromType<QVariantList>());
    QCOMPARE(stored.toList().size(), 2);
    QCOMPARE(stored.toList().at(1).toInt(), 2);

    // The same list again, from script or as a plain list, is no change.
    QVERIFY(!filter.setParam("selectedFaces", QVariant::fromValue(engine.evaluate("[0, 2]"))));
    QVERIFY(!filter.setParam("selectedFaces", stored));
}

void TstCategorySettings::setParamsMergesOrReplaces_data()
{
    QTest::addColumn<QVariantMap>("initialParams");
    QTest::addColumn<QVariantMap>("update");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QVariantMap>("expectedParams");

    // Starting point of most rows. An update whose "params" has exactly these keys replaces the
    // map and counts as a change, whatever the values. With more or fewer keys it is merged, and
    // only a differing value counts.
    const QVariantMap current{{"param1", 0.5}, {"param2", 0.1}};
    QTest::newRow("same keys, same values: replaced, a change")
        << current << QVariantMap{{"params", current}} << true << current;
    QTest::newRow("one extra key: merged")
        << current << QVariantMap{{"params", QVariantMap{{"param1", 0.5}, {"param2", 0.1}, {"param3", 1}}}} << true
        << QVariantMap{{"param1", 0.5}, {"param2", 0.1}, {"param3", 1}};
    // The merge finds param1 already at 0.5 and leaves param2 alone, so nothing changes. Replacing
    // would have lost param2.
    QTest::newRow("one key fewer, rest equal: no change, key kept")
        << current << QVariantMap{{"params", QVariantMap{{"param1", 0.5}}}} << false << current;
    // The merge takes over 0.7 for param1 and keeps param2 at 0.1.
    QTest::newRow("one key fewer, value differs: merged")
        << current << QVariantMap{{"params", QVariantMap{{"param1", 0.7}}}} << true
        << QVariantMap{{"param1", 0.7}, {"param2", 0.1}};
    // No keys on either side are the same keys, so this is a replacement and reports a change
    // although the result is still empty.
    QTest::newRow("empty params on a filter without parameters")
        << QVariantMap() << QVariantMap{{"params", QVariantMap()}} << true << QVariantMap();
    QTest::newRow("top-level parameter") << current << QVariantMap{{"param2", 0.3}} << true
                                         << QVariantMap{{"param1", 0.5}, {"param2", 0.3}};
    // A parameter given outside "params" is compared by value: 0.1 is already there, so there is
    // no change.
    QTest::newRow("top-level parameter unchanged") << current << QVariantMap{{"param2", 0.1}} << false << current;
    // The empty key is passed over without an error and without being stored.
    QTest::newRow("empty key skipped") << current << QVariantMap{{"", 3}} << false << current;
}

void TstCategorySettings::setParamsMergesOrReplaces()
{
    QFETCH(QVariantMap, initialParams);
    QFETCH(QVariantMap, update);
    QFETCH(bool, changed);
    QFETCH(QVariantMap, expectedParams);

    // Each row gets a new filter, so no parameters carry over from the row before.
    TCategorySettings filter("Denoise", "Low Light Zidi", initialParams, true);
    // This check performs the update, so it must stay ahead of the one on the parameters.
    QCOMPARE(filter.setParams(update), changed);
    QCOMPARE(filter.params(), expectedParams);
}

void TstCategorySettings::setParamsTopLevelParametersAgainstParamsMap()
{
    // Keys run in map order: "apply1" sorts before "params" and is lost when
    // the whole parameter map is replaced; "scale" sorts after it and wins.
    TCategorySettings filter("Enhance", "Standard V2", {{"apply1", 1}, {"scale", 2}}, false);
    // The written order is irrelevant because the map sorts its keys. From {apply1: 1, scale: 2},
    // "apply1" makes the first 5, then "params", with the same two keys, replaces both by 1 and 2,
    // and last "scale" sets 4. That leaves {apply1: 1, scale: 4}.
    const bool changed = filter.setParams({
        {"apply1", 5},
        {"params", QVariantMap{{"apply1", 1}, {"scale", 2}}},
        {"scale", 4},
        {"model", "High Fidelity V2"},
        {"enabled", true},
        {"locked", true},
        {"category", "Enhance"},
    });
    QVERIFY(changed);
    // apply1 is back at 1 and not 5, which shows that the replacement came after the single value.
    QCOMPARE(filter.params(), QVariantMap({{"apply1", 1}, {"scale", 4}}));
    QCOMPARE(filter.model(), QString("High Fidelity V2"));
    QVERIFY(filter.isEnabled());
    QVERIFY(filter.isLocked());

    // Nothing new: no change.
    QVERIFY(!filter.setParams({{"model", "High Fidelity V2"}, {"enabled", true}, {"scale", 4}}));

    // Subject settings follow the same replace-or-merge rule.
    QVERIFY(filter.setParams({{"subjectSettings", QVariantMap{{"model", "All"}}}}));
    // The extra key makes this a merge, and since "extra" is new it counts as a change.
    QVERIFY(filter.setParams({{"subjectSettings", QVariantMap{{"model", "All"}, {"extra", 1}}}}));
    QCOMPARE(filter.subjectSettings(), QVariantMap({{"model", "All"}, {"extra", 1}}));
}

void TstCategorySettings::subjectSettings()
{
    TCategorySettings filter("Sharpen", "Standard", {}, true);
    // An empty map changes nothing and reports so.
    QVERIFY(!filter.setSubjectSettings({}));
    // Sets two strokes, a model and a key of its own, so that the next step has something to
    // overwrite and something to keep.
    QVERIFY(filter.setSubjectSettings({{"strokes", QVariantList{QVariantMap{{"x", 1}}, QVariantMap{{"x", 2}}}},
                                       {"custom", "keep"},
                                       {"model", "Sky"}}));
    // Expected to reset the five standard keys, taking the model from the argument, and to leave
    // other keys alone.
    filter.initializeSubject("All");

    const QVariantMap subject = filter.subjectSettings();
    QCOMPARE(subject.value("model").toString(), QString("All"));
    QCOMPARE(subject.value("sensitivity").toDouble(), 0.5);
    QCOMPARE(subject.value("feathering"), QVariant(1));
    // The two strokes set above must be gone.
    QCOMPARE(subject.value("strokes").toList(), QVariantList());
    QCOMPARE(subject.value("originalSubjectPath").toString(), QString());
    QCOMPARE(subject.value("custom").toString(), QString("keep"));
    // Five standard keys and "custom". The count catches any further key that the checks above do
    // not name.
    QCOMPARE(subject.size(), 6);

    // A non-empty map counts as a change even when nothing differs.
    QVERIFY(filter.setSubjectSettings({{"feathering", 1}}));
}

void TstCategorySettings::valuesAreEqual_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("equal");

    // The rows with a double first fit one rule: both values are multiplied by 100 and cut to
    // whole numbers, and they are equal if these differ by at most 1. Here 50 and 51 match; in the
    // next row 50 and 52 do not.
    QTest::newRow("0.5 / 0.515") << QVariant(0.5) << QVariant(0.515) << true;
    QTest::newRow("0.5 / 0.52") << QVariant(0.5) << QVariant(0.52) << false;
    QTest::newRow("0.5 / 0.49") << QVariant(0.5) << QVariant(0.49) << true;
    QTest::newRow("0.3 / 0.305") << QVariant(0.3) << QVariant(0.305) << true;
    QTest::newRow("0.3 / 0.32") << QVariant(0.3) << QVariant(0.32) << false;
    // In single precision 0.29 * 100 is 29 (in double it would be 28.99...).
    QTest::newRow("0.29 / 0.27, single precision") << QVariant(0.29) << QVariant(0.27) << false;
    // -51.5 is cut to -51, one away from -50. Rounding down would give -52 and no match.
    QTest::newRow("negative truncates toward zero") << QVariant(-0.5) << QVariant(-0.515) << true;
    QTest::newRow("-0.005 / 0.005 both truncate to 0") << QVariant(-0.005) << QVariant(0.005) << true;
    // 99 against 100. The first value decides the rule: it is a double, so the tolerance applies
    // even though the second is an integer.
    QTest::newRow("double 0.999 / int 1") << QVariant(0.999) << QVariant(1) << true;
    // Text that holds a number is converted before the comparison.
    QTest::newRow("double / numeric text") << QVariant(0.5) << QVariant(QString("0.5")) << true;
    // With an integer first the comparison is exact, so even 0.004 counts.
    QTest::newRow("int 1 / double 1.004: no tolerance") << QVariant(1) << QVariant(1.004) << false;
    QTest::newRow("int 1 / double 1.0") << QVariant(1) << QVariant(1.0) << true;
    QTest::newRow("int 2 / int 2") << QVariant(2) << QVariant(2) << true;
    QTest::newRow("text, case counts") << QVariant("Low") << QVariant("low") << false;
    QTest::newRow("bool") << QVariant(true) << QVariant(true) << true;
    QTest::newRow("absent / absent") << QVariant() << QVariant() << true;
    // A missing value is not the same as zero.
    QTest::newRow("absent / 0") << QVariant() << QVariant(0) << false;
    QTest::newRow("JSON 2 / int 2") << viaJson(2) << QVariant(2) << true;
    QTest::newRow("JSON 0.5 / JSON 0.515") << viaJson(0.5) << viaJson(0.515) << true;
    // The reverse of a double first: the integer on the left allows no tolerance, so 50.4 does not
    // pass for 50.
    QTest::newRow("int 50 / JSON 50.4") << QVariant(50) << viaJson(50.4) << false;
    QTest::newRow("JSON 50.0 / int 50") << viaJson(50.0) << QVariant(50) << true;
}

void TstCategorySettings::valuesAreEqual()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, equal);
    // The order of the arguments matters, since the type of the first selects the comparison.
    QCOMPARE(TCategorySettings::valuesAreEqual(a, b), equal);
}

void TstCategorySettings::compareParams_data()
{
    QTest::addColumn<QVariantMap>("filter");
    QTest::addColumn<QVariantMap>("reference");
    QTest::addColumn<bool>("matches");

    const QVariantMap denoise{{"category", "Denoise"}, {"model", "Low Light Zidi"}, {"enabled", true},
                              {"params", QVariantMap{{"param1_normalv2", 0.3}, {"param2", 0.1}}}};
    // Builds a reference that agrees with the filter above in everything but the parameters.
    // Entries of `more` go in last and replace those of the same name, so a row states only what
    // it varies.
    const auto ref = [](const QVariantMap &params, const QVariantMap &more = {}) {
        QVariantMap r{{"category", "Denoise"}, {"model", "Low Light Zidi"}, {"enabled", true}, {"params", params}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            r.insert(it.key(), it.value());
        return r;
    };

    // param2 is missing from the reference and so plays no part; 0.3 and 0.305 both become 30
    // hundredths.
    QTest::newRow("within hundredths") << denoise << ref({{"param1_normalv2", 0.305}}) << true;
    QTest::newRow("beyond hundredths") << denoise << ref({{"param1_normalv2", 0.32}}) << false;
    QTest::newRow("filter-only parameters take no part") << denoise << ref({{"param1_normalv2", 0.3}}) << true;
    // The comparison runs from the reference: a parameter it names must exist in the filter, while
    // one that only the filter has is ignored.
    QTest::newRow("reference parameter the filter lacks") << denoise << ref({{"param9", 0.3}}) << false;
    QTest::newRow("enabled differs") << denoise << ref({}, {{"enabled", false}}) << false;
    QTest::newRow("model differs") << denoise << ref({}, {{"model", "Severe Noise"}}) << false;
    QTest::newRow("category differs") << denoise << ref({}, {{"category", "RAW"}}) << false;
    // The filter is unlocked and has no subject, yet it matches, because neither key is compared.
    QTest::newRow("only locked and subject settings")
        << denoise << QVariantMap{{"locked", true}, {"subjectSettings", QVariantMap{{"model", "Sky"}}}} << true;
    QTest::newRow("empty reference") << denoise << QVariantMap() << true;
    // An empty category in the filter acts as a wildcard, and so does an empty model in the next
    // row.
    QTest::newRow("filter without category accepts any category")
        << QVariantMap{{"model", "A"}} << QVariantMap{{"category", "Denoise"}} << true;
    QTest::newRow("filter without model accepts any model")
        << QVariantMap{{"category", "Denoise"}} << QVariantMap{{"model", "A"}} << true;
    // The filter's value is the first operand, and as an integer it is compared exactly.
    QTest::newRow("integer filter value gets no tolerance")
        << QVariantMap{{"category", "Sharpen"}, {"params", QVariantMap{{"param1", 1}}}}
        << QVariantMap{{"params", QVariantMap{{"param1", 1.004}}}} << false;
    QTest::newRow("JSON round-tripped reference")
        << denoise << QVariantMap{{"params", viaJson(QVariantMap{{"param1_normalv2", 0.301}, {"param2", 0.1}})}}
        << true;

    // Filters of the Enhance category, for which the size parameters follow rules of their own.
    const auto upscale = [](const QVariantMap &params) {
        return QVariantMap{{"category", "Enhance"}, {"model", "Standard V2"}, {"params", params}};
    };
    // References without category, model or flags, so only the size parameters decide.
    const auto sizes = [](const QVariantMap &params) { return QVariantMap{{"params", params}}; };
    // The scales 6 and 4 differ, but the reference has reached 32000 in width: a larger request
    // could not have given a larger result, so the two count as equal.
    QTest::newRow("upscale held at the largest size")
        << upscale({{"mode", "scale"}, {"scale", 6}}) << sizes({{"mode", "scale"}, {"scale", 4}, {"width", 32000}})
        << true;
    // One pixel short of the limit, the scales are compared again and 6 is not 4.
    QTest::newRow("upscale just below the largest size")
        << upscale({{"mode", "scale"}, {"scale", 6}}) << sizes({{"mode", "scale"}, {"scale", 4}, {"width", 31999}})
        << false;
    // The height reaches the limit here, so 40000 matches 30000 in width. The limit must also be
    // recognised in a number read from JSON.
    QTest::newRow("upscale held at the largest height (JSON)")
        << upscale({{"mode", "width"}, {"width", 40000}})
        << sizes({{"mode", "width"}, {"width", 30000}, {"height", viaJson(32000)}}) << true;
    // At the lower end a reference scale of 0.2 matches a smaller request, although 10 and 20
    // hundredths would otherwise differ. The next row shows that this ends above 0.2: 0.3 does not
    // match.
    QTest::newRow("upscale held at the smallest scale")
        << upscale({{"mode", "scale"}, {"scale", 0.1}}) << sizes({{"mode", "scale"}, {"scale", 0.2}}) << true;
    QTest::newRow("upscale above the smallest scale")
        << upscale({{"mode", "scale"}, {"scale", 0.1}}) << sizes({{"mode", "scale"}, {"scale", 0.3}}) << false;
    // Away from the limits the tolerance in hundredths still holds: both scales become 200.
    QTest::newRow("upscale equal scale") << upscale({{"mode", "scale"}, {"scale", 2.0}})
                                         << sizes({{"mode", "scale"}, {"scale", 2.004}}) << true;
    // Equal widths are not enough: the reference must name a mode, and the same one as the filter.
    QTest::newRow("upscale without reference mode")
        << upscale({{"mode", "width"}, {"width", 4000}}) << sizes({{"width", 4000}}) << false;
    QTest::newRow("upscale other mode") << upscale({{"mode", "width"}, {"width", 4000}})
                                        << sizes({{"mode", "height"}, {"width", 4000}}) << false;
    // Outside Enhance the size keys are skipped altogether, so neither the different scale and
    // mode nor the width the filter lacks matters.
    QTest::newRow("size keys ignored for Sharpen")
        << QVariantMap{{"category", "Sharpen"}, {"params", QVariantMap{{"scale", 1}, {"mode", "a"}}}}
        << sizes({{"scale", 3}, {"mode", "b"}, {"width", 5}}) << true;
}

void TstCategorySettings::compareParams()
{
    QFETCH(QVariantMap, filter);
    QFETCH(QVariantMap, reference);
    QFETCH(bool, matches);

    const TCategorySettings settings = filterFromMap(filter);
    QCOMPARE(settings.compareParams(reference), matches);
    // Compared with a second filter built from the same map, which stands for the state before the
    // comparison.
    QCOMPARE(settings.toMap(), filterFromMap(filter).toMap()); // comparing changes nothing
}

void TstCategorySettings::noiseConversions_data()
{
    QTest::addColumn<bool>("toRaw");
    QTest::addColumn<QVariantMap>("filter");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QVariantMap>("params");

    // Holds both the strong and the normal pair, so a conversion that mixes them up is noticed,
    // and "other", which has no counterpart in RAW and must be dropped.
    const QVariantMap strong{{"param1_strongv2", 0.4}, {"param2_strongv2", 0.2}, {"param1_normalv2", 0.3},
                             {"param2_normalv2", 0.1}, {"other", 7}};
    // The strong pair becomes the standard one (0.4, 0.2) and the normal pair the native one (0.3,
    // 0.1). Both are filled whichever model is chosen, and each third parameter starts at 0.
    const QVariantMap rawParams{{"param1_standard", 0.4}, {"param2_standard", 0.2}, {"param3_standard", 0.0f},
                                {"param1_native", 0.3},   {"param2_native", 0.1},   {"param3_native", 0.0f}};

    // The model follows from the Denoise model: Low Light Zidi becomes RAW Native, Severe Noise in
    // the next row RAW Standard.
    QTest::newRow("Low Light to RAW Native")
        << true << QVariantMap{{"category", "Denoise"}, {"model", "Low Light Zidi"}, {"params", strong}} << "RAW"
        << "RAW Native" << rawParams;
    // The plain param1 is no source for the RAW values. Sources that are missing leave their keys
    // in place with an invalid value; they are not left out.
    QTest::newRow("Severe Noise, one parameter, to RAW Standard")
        << true << QVariantMap{{"category", "Denoise"}, {"model", "Severe Noise"}, {"params", QVariantMap{{"param1", 0.4}}}}
        << "RAW" << "RAW Standard"
        << QVariantMap{{"param1_standard", QVariant()}, {"param2_standard", QVariant()}, {"param3_standard", 0.0f},
                       {"param1_native", QVariant()},   {"param2_native", QVariant()},   {"param3_native", 0.0f}};
    // Only Denoise filters are converted; any other comes back as it was, parameters included.
    QTest::newRow("Sharpen is not converted to RAW")
        << true << QVariantMap{{"category", "Sharpen"}, {"model", "Standard"}, {"params", QVariantMap{{"p", 1}}}}
        << "Sharpen" << "Standard" << QVariantMap{{"p", 1}};

    // The way back writes the standard pair twice, with the strong suffix and under the plain
    // names, and the native pair with the normal suffix. The third parameters are not carried
    // over.
    const QVariantMap denoiseParams{{"param1_strongv2", 0.4}, {"param2_strongv2", 0.2}, {"param1_normalv2", 0.3},
                                    {"param2_normalv2", 0.1}, {"param1", 0.4},          {"param2", 0.2}};
    // A copy that the following rows modify step by step. Each row stores the map as it is at that
    // moment, so later edits do not reach earlier rows, but the order of the statements matters.
    QVariantMap raw = rawParams;
    QTest::newRow("RAW Native to Low Light")
        << false << QVariantMap{{"category", "RAW"}, {"model", "RAW Native"}, {"params", raw}} << "Denoise"
        << "Low Light Zidi" << denoiseParams;
    // For RAW Standard the third parameter picks the Denoise model: 0.01 still gives Severe Noise
    // Zidi, while 0.02 below gives Severe Noise.
    raw["param3_standard"] = 0.01;
    QTest::newRow("RAW Standard 0.01 to Severe Noise Zidi")
        << false << QVariantMap{{"category", "RAW"}, {"model", "RAW Standard"}, {"params", raw}} << "Denoise"
        << "Severe Noise Zidi" << denoiseParams;
    raw["param3_standard"] = 0.02;
    QTest::newRow("RAW Standard 0.02 to Severe Noise")
        << false << QVariantMap{{"category", "RAW"}, {"model", "RAW Standard"}, {"params", raw}} << "Denoise"
        << "Severe Noise" << denoiseParams;
    // The same value as a stored session would deliver it has to lead to the same model.
    raw["param3_standard"] = viaJson(0.02);
    QTest::newRow("RAW Standard 0.02 from JSON to Severe Noise")
        << false << QVariantMap{{"category", "RAW"}, {"model", "RAW Standard"}, {"params", raw}} << "Denoise"
        << "Severe Noise" << denoiseParams;
    // Without the parameter the choice is the same as for a small value.
    raw.remove("param3_standard");
    QTest::newRow("RAW Standard without param3 to Severe Noise Zidi")
        << false << QVariantMap{{"category", "RAW"}, {"model", "RAW Standard"}, {"params", raw}} << "Denoise"
        << "Severe Noise Zidi" << denoiseParams;
    // Takes the untouched map and not the edited copy, so its third parameter is 0.
    QTest::newRow("Linear RAW to Severe Noise Zidi")
        << false << QVariantMap{{"category", "RAW"}, {"model", "Linear RAW"}, {"params", rawParams}} << "Denoise"
        << "Severe Noise Zidi" << denoiseParams;
    // A filter that is already Denoise comes back unchanged, with "other" still among its
    // parameters.
    QTest::newRow("Denoise is not converted to Denoise")
        << false << QVariantMap{{"category", "Denoise"}, {"model", "Severe Noise"}, {"params", strong}} << "Denoise"
        << "Severe Noise" << strong;
}

void TstCategorySettings::noiseConversions()
{
    QFETCH(bool, toRaw);
    QFETCH(QVariantMap, filter);
    QFETCH(QString, category);
    QFETCH(QString, model);
    QFETCH(QVariantMap, params);

    // Added to every row before the filter is built, so each conversion, including those that
    // change nothing, is also tested for keeping the flags and the subject.
    filter.insert("enabled", true);
    filter.insert("locked", true);
    filter.insert("subjectSettings", QVariantMap{{"model", "All"}});
    const TCategorySettings settings = filterFromMap(filter);
    // Taken before the conversion, for the last check: both conversions return a new map and must
    // leave the filter as it was.
    const QVariantMap before = settings.toMap();

    const QVariantMap result = toRaw ? settings.denoiseToRaw() : settings.rawToDenoise();
    QCOMPARE(result.value("category").toString(), category);
    QCOMPARE(result.value("model").toString(), model);
    // Compares the whole map, so a parameter too many fails as well as one missing.
    QCOMPARE(result.value("params").toMap(), params);
    QCOMPARE(result.value("enabled").toBool(), true);
    QCOMPARE(result.value("locked").toBool(), true);
    QCOMPARE(result.value("subjectSettings").toMap(), QVariantMap({{"model", "All"}}));
    QCOMPARE(settings.toMap(), before);
}

// Runs the tests with a core application only, so they need no display; the script engine used
// above does not need one either.
QTEST_GUILESS_MAIN(TstCategorySettings)
#include "tst_categorysettings.moc"
