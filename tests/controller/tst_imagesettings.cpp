/*
 * Exercises TImageSettings, which holds one image's filters, their processing order, the autopilot
 * recommendations and a counter of changes. Two helpers build filter maps and ready-made records,
 * and the tests then change a record and compare its getters, counter and flags with expected
 * values. Where many similar cases exist, a table function supplies rows and the test of the same
 * name runs once per row. The tables also spell out how filters, order and crop rectangle turn
 * into the suffix of an exported file name, and that suffix in turn decides what counts as
 * manually edited.
 */
#include "TImageSettings.h"

#include <QSettings>
#include <QtTest>

#include <functional>

using Operation = std::function<void(TImageSettings &)>;
// Makes the callable type known to Qt's meta-type system, through which the test tables store a
// column and check its type. The macro has to stay at global scope, ahead of the first addColumn
// or QFETCH that uses the type.
Q_DECLARE_METATYPE(Operation)

namespace {

// The crop rectangle is in fractions of the image, so a size of 1 by 1 means nothing is cut off.
// Tests that aren't about cropping must pass this map, because image data without any cropRoi
// yields the suffix "-crop".
const QVariantMap kWholeImage{{"cropRoi", QRectF(0, 0, 1, 1)}};

// Category and filter name are separate: the name is the key under which the caller files this
// map. A second noise filter can thus be stored as "Denoise2" while its category here is still
// "Denoise".
QVariantMap filterMap(const QString &category, const QString &model, const QVariantMap &params, bool enabled = true)
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", enabled}};
}

// A record holding the given filters (filter name -> category settings map)
// in the given order.
TImageSettings recordWith(const QVariantMap &filters, const QStringList &order)
{
    TImageSettings record;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        record.setParams(it.key(), it.value().toMap());
    // Set after the filters, so the final order is exactly the given list. It may leave out stored
    // filters or name ones that don't exist, and several tests depend on both. The call can also
    // raise the change counter, so tests that measure a difference take their starting count after
    // this helper returns.
    record.setFilterOrder(order);
    return record;
}

} // namespace

// Qt Test runs the private slots in the order declared and takes a slot ending in _data as the row
// source for the slot without that ending. Renaming one of a pair therefore means renaming the
// other. Each test builds its own records, so no record state passes between them.
class TstImageSettings : public QObject
{
    Q_OBJECT

private slots:
    void newRecord();
    void changeCounting_data();
    void changeCounting();
    void changeCountWrapsAt16Bits();
    void initializeCategoryReplacesFilter();
    void readingNeverCreates();
    void setParamsFromControlsMap();
    void autopilotSettingsAreNormalised();
    void applyAutopilot();
    void resetToAutoParamsKeepsCategory();
    void modifiedFromAutopilot_data();
    void modifiedFromAutopilot();
    void forCategory();
    void suggestionsAndSmallState();
    void doParamsMatch();
    void exportSuffix_data();
    void exportSuffix();
};

void TstImageSettings::newRecord()
{
    const TImageSettings record;
    QCOMPARE(record.autoPilotStatus(), TImageSettings::Processing);
    QCOMPARE(record.noiseLevel(), -1);
    QCOMPARE(record.blurLevel(), -1);
    QCOMPARE(record.changesCount(), quint16(0));
    QVERIFY(!record.isJustSaved());
    QVERIFY(!record.isPresetAppliedNoModifications());
    QVERIFY(!record.areInitialFiltersApplied());
    QVERIFY(!record.applyAutopilotOnceCalculated());
    QVERIFY(!record.getAutopilotApplied());
    QVERIFY(!record.isAutopilotEnabled());
    QVERIFY(!record.isAutopilotCalculated());
    QVERIFY(record.controlCategories().isEmpty());
    QVERIFY(record.filterOrder().isEmpty());
    // Pins the numeric values of the enumerators, since controls maps carry the status as a plain
    // number, as in {"autoPilot", 3} further down. Inserting or reordering enumerators would shift
    // these values and fail here.
    QCOMPARE(int(TImageSettings::Off), 0);
    QCOMPARE(int(TImageSettings::On), 3);
    QCOMPARE(int(TImageSettings::Centimeters), 3);
}

// Each row holds one operation, the expected rise of the change counter and whether the saved and
// preset flags must drop. The two results are separate columns because some operations raise the
// counter yet leave the flags alone. The lambdas also check return values; a failed QVERIFY there
// leaves just the lambda, and changeCounting still goes on to its own comparisons.
void TstImageSettings::changeCounting_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("countDelta");
    QTest::addColumn<bool>("flagsCleared");

    QTest::newRow("setModel, same model") << Operation([](TImageSettings &r) { QVERIFY(!r.setModel("Denoise", "A")); })
                                         << 0 << false;
    QTest::newRow("setModel, new model") << Operation([](TImageSettings &r) { QVERIFY(r.setModel("Denoise", "B")); })
                                        << 1 << true;
    // Setting up a category counts as a change but keeps both flags, unlike setModel with a new
    // model. The same holds for initializeSubject in the next row.
    QTest::newRow("initializeCategory")
        << Operation([](TImageSettings &r) { r.initializeCategory("Denoise", "Denoise", "A", {}, false); }) << 1
        << false;
    QTest::newRow("initializeSubject") << Operation([](TImageSettings &r) { r.initializeSubject("Denoise", "All"); })
                                      << 1 << false;
    QTest::newRow("setFilterOrder, same order")
        << Operation([](TImageSettings &r) { r.setFilterOrder({"Denoise", "Sharpen"}); }) << 0 << false;
    QTest::newRow("setFilterOrder, other order")
        << Operation([](TImageSettings &r) { r.setFilterOrder({"Sharpen", "Denoise"}); }) << 1 << true;
    QTest::newRow("setParam, changed")
        << Operation([](TImageSettings &r) { QVERIFY(r.setParam("Denoise", "param1", 0.9)); }) << 1 << true;
    // The prepared record already holds 0.5 for param1, so the setter reports false and nothing is
    // counted. The row above writes 0.9 instead and expects one change.
    QTest::newRow("setParam, unchanged")
        << Operation([](TImageSettings &r) { QVERIFY(!r.setParam("Denoise", "param1", 0.5)); }) << 0 << false;
    QTest::newRow("removeFilterControl, present")
        << Operation([](TImageSettings &r) { QVERIFY(r.removeFilterControl("Sharpen")); }) << 1 << true;
    QTest::newRow("removeFilterControl, absent")
        << Operation([](TImageSettings &r) { QVERIFY(!r.removeFilterControl("Inpaint")); }) << 0 << false;
    QTest::newRow("removeKeyFromControlParams, present")
        << Operation([](TImageSettings &r) { QVERIFY(r.removeKeyFromControlParams("Denoise", "param1")); }) << 1
        << true;
    // The call returns false and counts nothing, yet it leaves an entry for "Text Recovery"
    // behind, which hasFilter then finds. Code that lists a record's filters can meet such an
    // entry after a removal that had nothing to remove.
    QTest::newRow("removeKeyFromControlParams, absent filter")
        << Operation([](TImageSettings &r) {
               QVERIFY(!r.removeKeyFromControlParams("Text Recovery", "param1"));
               QVERIFY(r.hasFilter("Text Recovery"));
           })
        << 0 << false;
    QTest::newRow("setSubjectSettings, empty")
        << Operation([](TImageSettings &r) { QVERIFY(!r.setSubjectSettings("Denoise", {})); }) << 0 << false;
    // A non-empty map counts as a change, returns true and drops both flags, while the empty map
    // in the row above is ignored. Callers can't use the return value to learn whether a stored
    // value differs.
    QTest::newRow("setSubjectSettings, unchanged value")
        << Operation([](TImageSettings &r) { QVERIFY(r.setSubjectSettings("Denoise", {{"feathering", 1}})); }) << 1
        << true;
    // Even an empty set of recommendations counts as one change here, in contrast to the empty map
    // given to setSubjectSettings.
    QTest::newRow("setAutopilotSettings")
        << Operation([](TImageSettings &r) { QVERIFY(r.setAutopilotSettings({})); }) << 1 << true;
    // A true result doesn't imply a counted change: the status is stored, but counter and flags
    // stay as they were.
    QTest::newRow("setAutoPilotStatus")
        << Operation([](TImageSettings &r) { QVERIFY(r.setAutoPilotStatus(TImageSettings::On)); }) << 0 << false;
    // The levels start at -1, so writing 2 reports true and writing 2 again reports false. Neither
    // level touches the counter or the flags.
    QTest::newRow("levels")
        << Operation([](TImageSettings &r) {
               QVERIFY(r.setNoiseLevel(2));
               QVERIFY(!r.setNoiseLevel(2));
               QVERIFY(r.setBlurLevel(1));
           })
        << 0 << false;
}

void TstImageSettings::changeCounting()
{
    QFETCH(Operation, operation);
    QFETCH(int, countDelta);
    QFETCH(bool, flagsCleared);

    TImageSettings record;
    record.initializeCategory("Denoise", "Denoise", "A", {{"param1", 0.5}}, true);
    record.initializeSubject("Denoise", "All");
    record.initializeCategory("Sharpen", "Sharpen", "S", {}, true);
    record.setFilterOrder({"Denoise", "Sharpen"});
    // Both flags are raised after the filters and the order are in place, because calls such as
    // setFilterOrder with a new order clear them. Raised earlier, they would already be down and
    // the rows couldn't show whether the operation clears them.
    record.setJustSaved();
    record.setPresetApplied("Night");
    // Taken after all preparation, so the difference measured below belongs to the operation
    // alone.
    const quint16 before = record.changesCount();

    operation(record);

    QCOMPARE(int(record.changesCount()) - int(before), countDelta);
    QCOMPARE(record.isJustSaved(), !flagsCleared);
    QCOMPARE(record.isPresetAppliedNoModifications(), !flagsCleared);
}

// The counter is a quint16 and starts at 1 after setFilterOrder. Adding 65535 gives 65536, which
// wraps to 0, and one more mark brings it back to 1. Two equal counts can therefore lie exactly
// 65536 changes apart.
void TstImageSettings::changeCountWrapsAt16Bits()
{
    TImageSettings record;
    record.setFilterOrder({"Denoise"});
    const quint16 start = record.changesCount();
    QCOMPARE(start, quint16(1));
    for (int i = 0; i < 65535; ++i)
        record.markChanged();
    QCOMPARE(record.changesCount(), quint16(0));
    record.markChanged();
    QCOMPARE(record.changesCount(), start);
}

void TstImageSettings::initializeCategoryReplacesFilter()
{
    TImageSettings record;
    // The filter starts out locked, with an old parameter and, after the next call, subject
    // settings. Each of these would show up below if initializeCategory merged into the existing
    // filter instead of replacing it.
    record.setParams("Denoise", {{"category", "Denoise"}, {"model", "A"}, {"locked", true},
                                 {"params", QVariantMap{{"old", 1}}}});
    record.initializeSubject("Denoise", "All");
    record.setJustSaved();
    const quint16 before = record.changesCount();

    record.initializeCategory("Denoise", "Denoise", "B", {{"param1", 0.3}}, false);
    const TCategorySettings filter = record.filter("Denoise");
    QCOMPARE(filter.model(), QString("B"));
    QCOMPARE(filter.params(), QVariantMap({{"param1", 0.3}}));
    QVERIFY(filter.subjectSettings().isEmpty());
    QVERIFY(!filter.isLocked());
    QVERIFY(!filter.isEnabled());
    // The sum before + 1 is an int, and QCOMPARE wants both sides to have the same type. The cast
    // also wraps the expected value the way the counter does.
    QCOMPARE(record.changesCount(), quint16(before + 1));
    QVERIFY(record.isJustSaved());
}

// Lookups of an absent filter return defaults: disabled, no model, no subject settings, an invalid
// variant for the faces. The final check on controlCategories confirms that none of these lookups
// left an entry behind.
void TstImageSettings::readingNeverCreates()
{
    const TImageSettings record;
    QVERIFY(!record.isEnabled("Denoise"));
    QCOMPARE(record.getModel("Denoise"), QString());
    QVERIFY(record.getSubjectSettings("Denoise").isEmpty());
    QVERIFY(!record.getSelectedFaces().isValid());
    QCOMPARE(record.filter("Denoise").toMap(), TCategorySettings().toMap());
    QVERIFY(record.controlCategories().isEmpty());
}

void TstImageSettings::setParamsFromControlsMap()
{
    TImageSettings record;
    record.setAutoPilotStatus(TImageSettings::On);
    // This overload takes a map that mixes filters with record-wide keys. The Denoise entry and
    // initialFiltersApplied are taken over, whereas the recommendations, counter, saved flag and
    // noise level in the map are passed by.
    const bool changed = record.setParams(QVariantMap{
        {"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.2}})},
        {"autoPilot", 3},
        {"autoPilotSettings", QVariantMap{{"Sharpen", filterMap("Sharpen", "S", {})}}},
        {"changesCount", 12},
        {"justSaved", true},
        {"noise_level", 2},
        {"initialFiltersApplied", true},
    });
    QVERIFY(changed);
    QCOMPARE(record.controlCategories().keys(), QStringList({"Denoise"}));
    QCOMPARE(record.filter("Denoise").model(), QString("Low Light Zidi"));
    QVERIFY(record.areInitialFiltersApplied());
    QCOMPARE(record.autoPilotStatus(), TImageSettings::On);
    QVERIFY(record.autopilotSettings().isEmpty());
    // One call counts as one change: the counter goes from 0 to 1 and isn't set to the 12 in the
    // map. The earlier setAutoPilotStatus adds nothing.
    QCOMPARE(record.changesCount(), quint16(1));
    QVERIFY(!record.isJustSaved());
    QCOMPARE(record.noiseLevel(), -1);

    // Taking over only the initial-filters flag is no change.
    QVERIFY(!record.setParams(QVariantMap{{"initialFiltersApplied", false}}));
    // The flag really went from true to false although the call above returned false. The return
    // value tells whether a change was counted, not whether anything was stored.
    QVERIFY(!record.areInitialFiltersApplied());
    QCOMPARE(record.changesCount(), quint16(1));
}

void TstImageSettings::autopilotSettingsAreNormalised()
{
    TImageSettings record;
    // Parameters may arrive beside the known keys instead of inside "params". Storing moves them
    // in, creating "params" if needed, and the outer value wins over an inner one of the same
    // name: 0.4 replaces 0.2 for param1_normalv2, while recover_detail is kept.
    QVERIFY(record.setAutopilotSettings({
        {"Denoise", QVariantMap{{"category", "Denoise"}, {"model", "Low Light Zidi"}, {"enabled", true},
                                {"param1_normalv2", 0.4},
                                {"params", QVariantMap{{"param1_normalv2", 0.2}, {"recover_detail", 0}}}}},
        {"Sharpen", QVariantMap{{"category", "Sharpen"}, {"strength", 3}, {"subjectSettings", QVariantMap{{"model", "All"}}}}},
    }));
    const QVariantMap denoise = record.getAutopilotParams("Denoise");
    // QVariantMap keeps its keys sorted, so the expected lists are alphabetical rather than in the
    // order written above.
    QCOMPARE(denoise.keys(), QStringList({"category", "enabled", "model", "params"}));
    QCOMPARE(denoise.value("params").toMap(), QVariantMap({{"param1_normalv2", 0.4}, {"recover_detail", 0}}));

    const QVariantMap sharpen = record.getAutopilotParams("Sharpen");
    // Sharpen came without "params" and gains one holding strength, while subjectSettings stays at
    // the top level. No model or enabled entry is made up for it.
    QCOMPARE(sharpen.keys(), QStringList({"category", "params", "subjectSettings"}));
    QCOMPARE(sharpen.value("params").toMap(), QVariantMap({{"strength", 3}}));
    QVERIFY(record.isAutopilotCalculated());
    QVERIFY(record.getAutopilotParams("Enhance").isEmpty());
}

void TstImageSettings::applyAutopilot()
{
    // Without a recommendation: no filters, flagged for later.
    TImageSettings pending = recordWith({{"Sharpen", filterMap("Sharpen", "S", {})}}, {"Sharpen"});
    // Succeeds even with nothing to apply: the existing Sharpen filter and the order are cleared,
    // and the record already reports autopilot as applied. The pending flag is what tells this
    // state from one where recommendations were really applied.
    QVERIFY(pending.applyAutopilotToImage());
    QVERIFY(pending.controlCategories().isEmpty());
    QVERIFY(pending.filterOrder().isEmpty());
    QVERIFY(pending.applyAutopilotOnceCalculated());
    QVERIFY(pending.getAutopilotApplied());

    // Every enabled recommendation is applied, disabled ones are not.
    TImageSettings record = recordWith({{"Inpaint", filterMap("Inpaint", "I", {})}}, {"Inpaint"});
    record.setAutopilotSettings({
        {"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.3}}, true)},
        {"Face Recovery", filterMap("Face Recovery", "F", {{"faceOption", "auto"}}, true)},
        {"Sharpen", filterMap("Sharpen", "S", {}, false)},
    });
    QVERIFY(record.applyAutopilotToImage());
    // The recommendations replace the whole set, so the earlier Inpaint filter is gone from both
    // the filters and the order.
    QCOMPARE(record.controlCategories().keys(), QStringList({"Denoise", "Face Recovery"}));
    QCOMPARE(record.filterOrder(), QStringList({"Denoise", "Face Recovery"}));
    QCOMPARE(record.filter("Denoise").params(), QVariantMap({{"param1", 0.3}}));
    QVERIFY(record.filter("Denoise").isEnabled());
    QVERIFY(!record.applyAutopilotOnceCalculated());
    QVERIFY(record.getAutopilotApplied());

    // Putting one filter back does not list it twice.
    record.setParam("Denoise", "param1", 0.9);
    // With a filter name, just that filter goes back to its recommendation. The 0.9 written above
    // makes the return to 0.3 visible.
    QVERIFY(record.applyAutopilotToImage("Denoise"));
    QCOMPARE(record.filter("Denoise").params().value("param1").toDouble(), 0.3);
    QCOMPARE(record.filterOrder(), QStringList({"Denoise", "Face Recovery"}));
}

void TstImageSettings::resetToAutoParamsKeepsCategory()
{
    TImageSettings record = recordWith({{"Denoise2", filterMap("Denoise", "Severe Noise", {{"param1", 0.9}})}},
                                       {"Denoise2"});
    record.setAutopilotSettings({{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.3}})}});
    const quint16 before = record.changesCount();
    // The first argument names the filter to reset, the second the category under which the
    // recommendation is stored. "Denoise2" thus takes model and parameters from the "Denoise"
    // recommendation, with param1 going from 0.9 to 0.3, and the whole reset counts as one change.
    QVERIFY(record.resetToAutoParams("Denoise2", "Denoise"));
    QCOMPARE(record.filter("Denoise2").model(), QString("Low Light Zidi"));
    QCOMPARE(record.filter("Denoise2").category(), QString("Denoise"));
    QCOMPARE(record.filter("Denoise2").params().value("param1").toDouble(), 0.3);
    QCOMPARE(record.changesCount(), quint16(before + 1));
    QVERIFY(!record.isModifiedFromAutopilot("Denoise2", "Denoise"));
}

void TstImageSettings::modifiedFromAutopilot_data()
{
    QTest::addColumn<QVariantMap>("autopilot");
    QTest::addColumn<QVariantMap>("filters");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QVariantMap>("imageData");
    QTest::addColumn<bool>("modified");

    const QVariantMap denoise = filterMap("Denoise", "Low Light Zidi", {{"param1", 0.3}});
    // Without a recommendation, the first three rows follow the export suffix: it is empty here,
    // so the record is unmodified. An enabled Denoise filter or a crop to half the width produces
    // a suffix and therefore counts as modified.
    QTest::newRow("no recommendation, nothing to export") << QVariantMap() << QVariantMap() << QStringList()
                                                          << kWholeImage << false;
    QTest::newRow("no recommendation, enabled filter")
        << QVariantMap() << QVariantMap{{"Denoise", denoise}} << QStringList{"Denoise"} << kWholeImage << true;
    QTest::newRow("no recommendation, cropped")
        << QVariantMap() << QVariantMap() << QStringList() << QVariantMap{{"cropRoi", QRectF(0, 0, 0.5, 1)}} << true;
    QTest::newRow("as recommended") << QVariantMap{{"Denoise", denoise}} << QVariantMap{{"Denoise", denoise}}
                                    << QStringList{"Denoise"} << kWholeImage << false;
    QTest::newRow("recommended filter missing")
        << QVariantMap{{"Denoise", denoise}, {"Face Recovery", filterMap("Face Recovery", "F", {})}}
        << QVariantMap{{"Denoise", denoise}} << QStringList{"Denoise"} << kWholeImage << true;
    QTest::newRow("parameter changed")
        << QVariantMap{{"Denoise", denoise}}
        << QVariantMap{{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.5}})}}
        << QStringList{"Denoise"} << kWholeImage << true;
    // Both filters equal the recommendation, yet the record is modified because the recommended
    // category now occurs twice.
    QTest::newRow("two filters of one category")
        << QVariantMap{{"Denoise", denoise}} << QVariantMap{{"Denoise", denoise}, {"Denoise2", denoise}}
        << QStringList{"Denoise", "Denoise2"} << kWholeImage << true;
    // An added filter whose category has no recommendation doesn't make the record modified.
    // Compare the previous row, where the extra filter shares the recommended category.
    QTest::newRow("filter without recommendation")
        << QVariantMap{{"Denoise", denoise}}
        << QVariantMap{{"Denoise", denoise}, {"Sharpen", filterMap("Sharpen", "S", {{"p", 1}})}}
        << QStringList{"Denoise", "Sharpen"} << kWholeImage << false;
}

void TstImageSettings::modifiedFromAutopilot()
{
    QFETCH(QVariantMap, autopilot);
    QFETCH(QVariantMap, filters);
    QFETCH(QStringList, order);
    QFETCH(QVariantMap, imageData);
    QFETCH(bool, modified);

    TImageSettings record = recordWith(filters, order);
    // An empty column stands for a record that never received recommendations, so the setter is
    // skipped instead of being called with an empty map, which would itself count as a change.
    if (!autopilot.isEmpty())
        record.setAutopilotSettings(autopilot);
    QCOMPARE(record.isModifiedFromAutopilot(imageData), modified);
    // The expected value is computed, not listed. In the cropped row there is no recommendation
    // and the suffix is "-crop", giving true; in the "parameter changed" row a recommendation
    // exists, giving false.
    QCOMPARE(record.isSetManuallyBeforeAutopilot(imageData),
             autopilot.isEmpty() && !record.filterNamesForFilename(imageData).isEmpty());
}

void TstImageSettings::forCategory()
{
    TImageSettings record = recordWith(
        {
            {"Face Recovery", filterMap("Face Recovery", "F", {{"faceOption", "custom"}, {"selectedFaces", QVariantList{0}}})},
            {"Denoise", filterMap("Denoise", "Severe Noise", {{"param1", 0.4}})},
        },
        {"Denoise", "Face Recovery"});

    // A hand-picked face choice becomes the stored default face detection.
    QSettings("VorneLabs", "Vorne Didiv Zidi").remove("autopilotFaceDetectOption");
    // The stored "custom" isn't passed through even when no default has been saved. The removal
    // just above gives this check a known start, whatever an earlier run left in the settings.
    QCOMPARE(record.forCategory("Face Recovery", {}).value("params").toMap().value("faceOption"), QVariant(QString()));
    // A QSettings object with these two names opens the same persistent store each time, so
    // forCategory can pick up the value written by this temporary.
    QSettings("VorneLabs", "Vorne Didiv Zidi").setValue("autopilotFaceDetectOption", "subject");
    const QVariantMap face = record.forCategory("Face Recovery", {});
    QCOMPARE(face.value("params").toMap().value("faceOption").toString(), QString("subject"));
    QCOMPARE(face.value("params").toMap().value("selectedFaces").toList().size(), 1);
    // The replacement affects the returned map alone. The record keeps "custom", and the selected
    // faces in the returned map are preserved.
    QCOMPARE(record.filter("Face Recovery").params().value("faceOption").toString(), QString("custom"));

    // The choice "all" comes back as it is, although the stored default is still "subject".
    record.setParam("Face Recovery", "faceOption", "all");
    QCOMPARE(record.forCategory("Face Recovery", {}).value("params").toMap().value("faceOption").toString(),
             QString("all"));

    // Conversion entries apply only to noise filters of an analysed image, and
    // only under the keys 0 and 1.
    const QVariantMap rawEntry = filterMap("RAW", "RAW Standard", {{"param1_standard", 0.2}}, true);
    const QMap<int, QVariant> strategy{{0, rawEntry}, {5, filterMap("X", "Y", {})}};
    // No recommendations are stored yet, so the image doesn't count as analysed and the filter's
    // own map is returned despite an entry under key 0.
    QCOMPARE(record.forCategory("Denoise", strategy), record.filter("Denoise").toMap());

    record.setAutopilotSettings({{"Denoise", filterMap("Denoise", "Low Light Zidi", {})}});
    QVariantMap expected = rawEntry;
    // Once recommendations exist, asking for Denoise returns the entry under key 0 in place of the
    // filter's own settings, with enabled switched off. The RAW request below finds its entry
    // under key 1 and gets it back unaltered.
    expected.insert("enabled", false);
    QCOMPARE(record.forCategory("Denoise", strategy), expected);
    QCOMPARE(record.forCategory("RAW", {{1, rawEntry}}), rawEntry);
    // Sharpen isn't a noise filter, so the entries are ignored, and as the record has no such
    // filter the result is the default map.
    QCOMPARE(record.forCategory("Sharpen", strategy), TCategorySettings().toMap());
}

void TstImageSettings::suggestionsAndSmallState()
{
    TImageSettings record;
    const QList<QVariantMap> order{{{"filterName", "Sharpen"}, {"subject", "All"}},
                                   {{"filterName", "Denoise"}, {"subject", "Subject"}}};
    record.setAutoPilotSuggestionOrder(order);
    record.setAutoPilotSuggestionOrder(order);
    // Setting the identical list a second time adds nothing, so two suggestions are counted, not
    // four.
    QCOMPARE(record.getNumOfSuggestionsMade(), 2);
    QCOMPARE(record.getAutoPilotSuggestionOrder(), order);
    record.setAutoPilotSuggestionOrder({{{"filterName", "Face Recovery"}, {"subject", ""}}});
    // The number accumulates over different lists: 2 from the first plus 1 from the new one, not
    // the length of the latest list.
    QCOMPARE(record.getNumOfSuggestionsMade(), 3);

    QVERIFY(record.setEmbeddingIntelligence({{"subjectDecision", "portrait"}}));
    QVERIFY(!record.setEmbeddingIntelligence({{"subjectDecision", "portrait"}}));
    QCOMPARE(record.getEmbeddingIntelligence().value("subjectDecision").toString(), QString("portrait"));

    QVERIFY(record.isCategoryVisible("Sharpen"));
    QVERIFY(!record.isCategoryVisible("RAW"));
    // RAW is hidden on a new record, while Sharpen is visible without any filter. Writing the auto
    // parameter is what makes RAW visible here.
    record.setParam("RAW", "auto", true);
    QVERIFY(record.isCategoryVisible("RAW"));
    QVERIFY(!record.isCategoryVisible("Denoise"));

    record.setPresetApplied("Night");
    record.setPresetApplied("Day");
    // Preset names collect in the order applied, and a second preset isn't treated as a
    // modification of the first.
    QCOMPARE(record.presetsApplied(), QStringList({"Night", "Day"}));
    QVERIFY(record.isPresetAppliedNoModifications());
}

void TstImageSettings::doParamsMatch()
{
    const QVariantMap denoise = filterMap("Denoise", "Low Light Zidi", {{"param1", 0.3}});
    const TImageSettings record = recordWith({{"Denoise", denoise}, {"Sharpen", filterMap("Sharpen", "S", {})}},
                                             {"Denoise"});
    QVERIFY(record.doParamsMatch({{"Denoise", denoise}}));
    // The comparison doesn't demand that each filter in the order be present in the argument:
    // Denoise is missing from this empty map and the result is still a match.
    QVERIFY(record.doParamsMatch({}));
    // Filters outside the order take no part.
    QVERIFY(record.doParamsMatch({{"Denoise", denoise}, {"Sharpen", filterMap("Sharpen", "Other", {})}}));
    QVERIFY(!record.doParamsMatch({{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.5}})}}));
}

// The expected text comes from walking the order: each enabled filter adds a word chosen by its
// category, enlargements may add a size, and a crop is appended last. The rows also cover names
// without a filter, missing values and rounding.
void TstImageSettings::exportSuffix_data()
{
    QTest::addColumn<QVariantMap>("filters");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QVariantMap>("imageData");
    QTest::addColumn<QString>("suffix");

    const QVariantMap cropped{{"cropRoi", QRectF(0.1, 0.1, 0.8, 0.8)}};
    const QVariantMap raw = filterMap("RAW", "RAW Standard", {});
    const QVariantMap denoise = filterMap("Denoise", "Low Light Zidi", {});
    // Builds an Enhance filter whose mode picks the size to print: "scale" gives a factor with x,
    // "width" and "height" give pixels with w or h. The model matters too, as "irwn" turns the
    // word from upscale into brisa.
    const auto upscale = [](const QVariantMap &params, const QString &model = "Standard V2") {
        return filterMap("Enhance", model, params);
    };

    QTest::newRow("nothing") << QVariantMap() << QStringList() << kWholeImage << "";
    QTest::newRow("raw, denoise, upscale 2x, crop")
        << QVariantMap{{"RAW", raw}, {"Denoise", denoise}, {"Enhance", upscale({{"mode", "scale"}, {"scale", 2}})}}
        << QStringList{"RAW", "Denoise", "Enhance"} << cropped << "-rawdenoise-denoise-upscale-2x-crop";
    QTest::newRow("disabled denoise")
        << QVariantMap{{"RAW", raw},
                       {"Denoise", filterMap("Denoise", "Low Light Zidi", {}, false)},
                       {"Enhance", upscale({{"mode", "scale"}, {"scale", 2}})}}
        << QStringList{"RAW", "Denoise", "Enhance"} << cropped << "-rawdenoise-upscale-2x-crop";
    QTest::newRow("width") << QVariantMap{{"Enhance", upscale({{"mode", "width"}, {"width", 4000}})}}
                           << QStringList{"Enhance"} << kWholeImage << "-upscale-4000w";
    // Enhance is stored but missing from the order, so its 4000w doesn't appear. The Brisa entry
    // has the category Enhance as well and gets its word from the model.
    QTest::newRow("brisa height beside an upscale")
        << QVariantMap{{"Enhance", upscale({{"mode", "width"}, {"width", 4000}})},
                       {"Brisa", upscale({{"mode", "height"}, {"height", 3000}}, "irwn")}}
        << QStringList{"Brisa"} << kWholeImage << "-brisa-3000h";
    QTest::newRow("scale 1.5") << QVariantMap{{"Enhance", upscale({{"mode", "scale"}, {"scale", 1.5}})}}
                               << QStringList{"Enhance"} << kWholeImage << "-upscale-1.5x";
    // A whole number held as a 64-bit integer has to print just like the plain int 2 in the rows
    // above, without decimals.
    QTest::newRow("scale 4 from JSON") << QVariantMap{{"Enhance", upscale({{"mode", "scale"}, {"scale", qlonglong(4)}})}}
                                       << QStringList{"Enhance"} << kWholeImage << "-upscale-4x";
    // The leading zero isn't a significant digit, so 0.25 keeps both decimals under the two-digit
    // rule that turns 2.25 into 2.3.
    QTest::newRow("scale 0.25") << QVariantMap{{"Enhance", upscale({{"mode", "scale"}, {"scale", 0.25}})}}
                                << QStringList{"Enhance"} << kWholeImage << "-upscale-0.25x";
    // Two significant digits, rounded: neither "-2.25x" nor a cut "-2.2x".
    QTest::newRow("scale 2.25") << QVariantMap{{"Enhance", upscale({{"mode", "scale"}, {"scale", 2.25}})}}
                                << QStringList{"Enhance"} << kWholeImage << "-upscale-2.3x";
    // The scale of 2 is ignored because no mode says which size applies; the word stands alone.
    QTest::newRow("no mode") << QVariantMap{{"Enhance", upscale({{"scale", 2}})}} << QStringList{"Enhance"}
                             << kWholeImage << "-upscale";
    QTest::newRow("width mode without width")
        << QVariantMap{{"Enhance", upscale({{"mode", "width"}})}} << QStringList{"Enhance"} << kWholeImage
        << "-upscale-0w";
    QTest::newRow("faces selected")
        << QVariantMap{{"Face Recovery", filterMap("Face Recovery", "F", {{"selectedFaces", QVariantList{0, 3}}})}}
        << QStringList{"Face Recovery"} << kWholeImage << "-face";
    // An empty face list drops the word although the filter is enabled. With two faces, as in the
    // row above, the word appears without their number.
    QTest::newRow("no faces selected")
        << QVariantMap{{"Face Recovery", filterMap("Face Recovery", "F", {{"selectedFaces", QVariantList{}}})},
                       {"Sharpen", filterMap("Sharpen", "S", {})}}
        << QStringList{"Face Recovery", "Sharpen"} << kWholeImage << "-sharpen";
    QTest::newRow("remove passes once")
        << QVariantMap{{"Inpaint", filterMap("Inpaint", "I", {{"apply1", 1}, {"apply2", 1}})}}
        << QStringList{"Inpaint"} << kWholeImage << "-remove";
    // Just the lower-case apply keys count as passes; "Apply1" and "mask" don't, so an enabled
    // filter adds nothing.
    QTest::newRow("remove without passes")
        << QVariantMap{{"Inpaint", filterMap("Inpaint", "I", {{"Apply1", 1}, {"mask", 1}})}}
        << QStringList{"Inpaint"} << kWholeImage << "";
    // Words depend on the category, not the filter name: "GAN Removal2" has the category "GAN
    // Removal" and becomes healing.
    QTest::newRow("every plain word")
        << QVariantMap{{"Text Recovery", filterMap("Text Recovery", "T", {})},
                       {"White Balance Adjust", filterMap("White Balance Adjust", "W", {})},
                       {"Exposure Adjust", filterMap("Exposure Adjust", "E", {})},
                       {"Dust Removal", filterMap("Dust Removal", "D", {})},
                       {"GAN Removal2", filterMap("GAN Removal", "G", {})},
                       {"Vozid Udizi", filterMap("Vozid Udizi", "V", {})}}
        << QStringList{"Text Recovery", "White Balance Adjust", "Exposure Adjust", "Dust Removal", "GAN Removal2",
                       "Vozid Udizi"}
        << kWholeImage << "-text-color-lighting-dust-healing-focus";
    // For the category Cloud the model selects the word. The scale of 2 on StandardMax isn't
    // printed, unlike for Enhance, and an unrecognised model is skipped.
    QTest::newRow("cloud renders")
        << QVariantMap{{"c1", filterMap("Cloud", "SuperFocusV1", {})},
                       {"c2", filterMap("Cloud", "DustScratch", {})},
                       {"c3", filterMap("Cloud", "StandardMax", {{"mode", "scale"}, {"scale", 2}})},
                       {"c4", filterMap("Cloud", "Brisa", {})},
                       {"c5", filterMap("Cloud", "Unknown", {})}}
        << QStringList{"c1", "c2", "c3", "c4", "c5"} << kWholeImage << "-focus-dust-upscale-brisa";
    QTest::newRow("unknown category") << QVariantMap{{"X", filterMap("Mystery", "M", {})}} << QStringList{"X"}
                                      << kWholeImage << "";
    // The order is followed literally: Ghost has no filter and is skipped, Denoise is listed twice
    // and printed twice, and Sharpen is left out.
    QTest::newRow("filter outside the order, name twice in it")
        << QVariantMap{{"Denoise", denoise}, {"Sharpen", filterMap("Sharpen", "S", {})}}
        << QStringList{"Denoise", "Ghost", "Denoise"} << kWholeImage << "-denoise-denoise";
    // Size alone decides whether the image is cropped. This rectangle starts at 0.2 but is still 1
    // by 1, whereas a missing rectangle reads as zero-sized and gives "-crop" in the next row.
    QTest::newRow("offset crop is not a crop")
        << QVariantMap() << QStringList() << QVariantMap{{"cropRoi", QRectF(0.2, 0, 1, 1)}} << "";
    QTest::newRow("no crop rectangle") << QVariantMap() << QStringList() << QVariantMap() << "-crop";
}

void TstImageSettings::exportSuffix()
{
    QFETCH(QVariantMap, filters);
    QFETCH(QStringList, order);
    QFETCH(QVariantMap, imageData);
    QFETCH(QString, suffix);

    QCOMPARE(recordWith(filters, order).filterNamesForFilename(imageData), suffix);
}

// Generates a main function with a QCoreApplication, so the tests need no display. The moc include
// must follow because the Q_OBJECT class is declared in a source file, and its generated code has
// to be compiled where that declaration is visible.
QTEST_GUILESS_MAIN(TstImageSettings)
#include "tst_imagesettings.moc"
