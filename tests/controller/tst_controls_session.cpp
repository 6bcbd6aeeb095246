/*
 * Drives TControls through its public operations and checks two things: the state that can be read
 * back per image and the sequence of signals emitted on the way. A typical test creates a
 * controller, opens image paths with open(), puts filters on images with giveFilters(), performs
 * the operation under test and then reads the result with getControls(), getFilterOrder() or
 * filterOf(). Many operations act on the current image, so the tests switch the index before
 * editing another one. init() renews the image files and clears the persistent settings first,
 * because those settings outlive a controller. A SignalRecorder is attached after the setup whose
 * signals don't matter, and take() hands over what has gathered since the previous take().
 */
#include "ControlsFixture.h"
#include "TControls.h"

#include <QtTest>

#include <functional>

using Operation = std::function<void(TControls &, const QStringList &)>;
// QTest data columns keep their values in QVariant, so the std::function type has to be registered
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Operation)

namespace {

// Builds the settings map in the shape setParams() takes. The category need not equal the name the
// filter is stored under: "Denoise2" has category "Denoise", and "Brisa" has category "Enhance".
QVariantMap filterMap(const QString &category, const QString &model, const QVariantMap &params, bool enabled = true)
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", enabled}};
}

// A filter that isn't there yields an empty map, and lookups in it yield default values. Where
// absence itself matters, the tests therefore check contains() or the filter order instead.
QVariantMap filterOf(const TControls &controls, qint64 index, const QString &name)
{
    return controls.getControls(index).value(name).toMap();
}

// Gives the image at index the filters (name -> category settings map) in
// the given order, through the controller's own operations.
void giveFilters(TControls &controls, qint64 index, const QVariantMap &filters, const QStringList &order)
{
    // setParams() and setFilterOrder() act on the current image, so the target is made current for
    // the duration and the earlier index is put back at the end. Callers rely on that: after
    // filling image 1 they still treat image 0 as the current one.
    const qint64 previous = controls.currentIndex();
    controls.setCurrentIndex(index);
    // A QVariantMap iterates in key order, not in the order the caller wrote. For {"Sharpen",
    // "Denoise"} the settings go in with Denoise first, which is why the wanted order is passed
    // separately and set after the settings.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        controls.setParams(it.key(), it.value().toMap());
    controls.setFilterOrder(order);
    controls.setCurrentIndex(previous);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot of the same name, and init() runs before each test and again before each data row.
class TstControlsSession : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Vureruviz state
    void autopilotOperations_data();
    void autopilotOperations();
    void autopilotState();

    // Copying controls
    void copyKeepsRawTargetsOwnRawFilter();
    void copyWithRawInSource();
    void copyAcrossTheLinearRawPipeline();
    void copyDropsPerImageData();
    void copyOfAnEmptyStackClearsTheTarget();
    void copyWithoutSignals();
    void currentControlsMatch();

    // Presets
    void presetNamesAndSeeds();
    void autoSubjectType_data();
    void autoSubjectType();
    void presetUpscaleRules_data();
    void presetUpscaleRules();
    void presetDropsAndRefusals();
    void presetLocksHistory();
    void emptyPreset();

    // Session restore
    void loadStateSignalsAndRecords();
    void loadStateMigrationAndBrisa();
    void loadStateIntoOpenSession();
    void loadStateEmpty();

private:
    // Returns the paths in index order, so paths.at(1) is the image at index 1, and the tests
    // count on index 0 being current afterwards. Needs m_files, which init() sets.
    QStringList open(TControls &controls, int count, const QString &suffix = "jpg")
    {
        const QStringList paths = m_files->make(count, suffix);
        controls.loadImages(paths);
        return paths;
    }
    // Held by pointer so that init() can replace it. It lives until the next init(), so the paths
    // a test got from open() belong to an object that is still alive.
    std::unique_ptr<ImageFiles> m_files;
};

void TstControlsSession::init()
{
    m_files = std::make_unique<ImageFiles>();
    // QSettings are stored outside the process. currentControlsMatch() writes a face option there,
    // and without this call the value would carry over into later tests and later runs.
    QSettings("VorneLabs", "Vorne Didiv Zidi").clear();
}

// ---------------------------------------------------------------------------

void TstControlsSession::autopilotOperations_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("signalNames");

    // The signals expected of an ordinary change to the controls. Rows append the list once for
    // each change they expect to be announced, so a repeated or dropped announcement shows up as a
    // different list.
    const QStringList three = controlSignals();
    const QVariantMap recommendation{{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"param1", 0.3}})}};

    // An image that was just opened is expected to have the status Processing already, so setting
    // it again is no change and stays silent. The next row sets another value and gets signals.
    QTest::newRow("status unchanged")
        << Operation([](TControls &c, const QStringList &) { c.setAutoPilotStatus(TImageSettings::Processing); })
        << QStringList();
    QTest::newRow("status changed")
        << Operation([](TControls &c, const QStringList &) { c.setAutoPilotStatus(TImageSettings::On); })
        << QStringList{"currentControlsChanged", "hasS3UploadableImagesChanged"};
    // Storing an equal map is expected to announce itself in full a second time, in contrast to
    // setAutoPilotStatus(). The lambda captures by value because recommendation is a local of this
    // function, and the operation runs after the function has returned.
    QTest::newRow("settings stored, equal map again")
        << Operation([=](TControls &c, const QStringList &) {
               c.setAutopilotSettings(recommendation);
               c.setAutopilotSettings(recommendation);
           })
        << three + QStringList{"autoPilotCalculated"} + three + QStringList{"autoPilotCalculated"};
    // p.at(1) is the image that isn't current. Being enabled and being applied are announced
    // before the control signals.
    QTest::newRow("apply to an image")
        << Operation([](TControls &c, const QStringList &p) { c.applyAutopilotToImage(p.at(1)); })
        << QStringList{"autopilotEnabledChanged", "autoPilotApplied"} + three;
    // The expected list equals that of the row above, but its first name now comes from
    // setAutopilotEnabled(). Applying to an image that is enabled already must not announce the
    // flag again.
    QTest::newRow("apply to an image, enabled already")
        << Operation([](TControls &c, const QStringList &p) {
               c.setAutopilotEnabled(p.at(1), true);
               c.applyAutopilotToImage(p.at(1));
           })
        << QStringList{"autopilotEnabledChanged", "autoPilotApplied"} + three;
    // Passing false leaves out the control signals, while the two autopilot signals are still
    // emitted. A batch can then announce the control change once at its end.
    QTest::newRow("apply to an image, batch")
        << Operation([](TControls &c, const QStringList &p) { c.applyAutopilotToImage(p.at(1), false); })
        << QStringList{"autopilotEnabledChanged", "autoPilotApplied"};
    // Without a path the current image is taken, and here the control signals are not expected
    // after autoPilotApplied.
    QTest::newRow("apply to the current image")
        << Operation([](TControls &c, const QStringList &) { c.applyAutopilotToImage(); })
        << QStringList{"autopilotEnabledChanged", "autoPilotApplied"};
    // The three groups of control signals belong to the three calls: storing the recommendation
    // (which adds autoPilotCalculated), overwriting the filter by hand, and resetting it.
    QTest::newRow("reset a filter to its recommendation")
        << Operation([=](TControls &c, const QStringList &) {
               c.setAutopilotSettings(recommendation);
               c.setParams("Denoise", filterMap("Denoise", "Severe Noise", {{"param1", 0.9}}));
               c.resetToAuto("Denoise");
           })
        << three + QStringList{"autoPilotCalculated"} + three + three;
    // The recommendation knows just "Denoise". A second filter of that kind is reset by naming it
    // first and passing the recommended name along with it.
    QTest::newRow("reset parameters of a second filter")
        << Operation([=](TControls &c, const QStringList &) {
               c.setAutopilotSettings(recommendation);
               c.resetToAuto("Denoise2", "Denoise");
           })
        << three + QStringList{"autoPilotCalculated"} + three;
    // Three calls give two signals, since repeating true changes nothing.
    QTest::newRow("enabled flag")
        << Operation([](TControls &c, const QStringList &p) {
               c.setAutopilotEnabled(p.at(0), true);
               c.setAutopilotEnabled(p.at(0), true);
               c.setAutopilotEnabled(p.at(0), false);
           })
        << QStringList{"autopilotEnabledChanged", "autopilotEnabledChanged"};
    // Setting noise level 2 twice signals once, and the blur level adds the second signal.
    QTest::newRow("levels") << Operation([](TControls &c, const QStringList &) {
        c.setNoiseLevel(2);
        c.setNoiseLevel(2);
        c.setBlurLevel(1);
    }) << QStringList{"currentControlsChanged", "currentControlsChanged"};
    // The second, equal map is dropped, so the pair of signals appears once.
    QTest::newRow("embedding intelligence") << Operation([](TControls &c, const QStringList &) {
        c.setEmbeddingIntelligence({{"subjectDecision", "portrait"}});
        c.setEmbeddingIntelligence({{"subjectDecision", "portrait"}});
    }) << QStringList{"embeddingIntelligenceChanged", "currentControlsChanged"};
    // Here an equal list is not filtered out: both calls signal.
    QTest::newRow("suggestion order, twice") << Operation([](TControls &c, const QStringList &) {
        c.setAutoPilotSuggestionOrder({{{"filterName", "Sharpen"}, {"subject", "All"}}});
        c.setAutoPilotSuggestionOrder({{{"filterName", "Sharpen"}, {"subject", "All"}}});
    }) << QStringList{"autoPilotSuggestionOrderChanged", "autoPilotSuggestionOrderChanged"};
    // Nothing in this group may signal. It also covers input that matches no open image: index 9
    // while two images are open, and a path that was not loaded.
    QTest::newRow("silent operations") << Operation([](TControls &c, const QStringList &p) {
        c.saveNetworkRequestId("Enhance", "req-1");
        c.setJustSaved(0);
        c.setJustSaved(9);
        c.resetManualAPCheck();
        c.markInitialFiltersApplied();
        c.setAutopilotApplied(p.at(0), true);
        c.setAutopilotApplied("/not/open.jpg", true);
    }) << QStringList();
}

void TstControlsSession::autopilotOperations()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, signalNames);

    TControls controls;
    const QStringList paths = open(controls, 2);
    // Attached after open(), so the signals of loading the images don't end up in the comparison.
    SignalRecorder recorder(&controls);
    operation(controls, paths);
    // Compares the whole list, so an additional signal, a repeated one or a different order fails
    // just as a lost one does.
    QCOMPARE(recorder.take(), signalNames);
}

void TstControlsSession::autopilotState()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    // The spies are used for their arguments: both signals carry the path of the image concerned,
    // which tells the current image from the other one.
    QSignalSpy calculated(&controls, &TControls::autoPilotCalculated);
    QSignalSpy applied(&controls, &TControls::autoPilotApplied);

    // Not analysed yet: applying clears the stack and waits for the result.
    giveFilters(controls, 1, {{"Sharpen", filterMap("Sharpen", "S", {})}}, {"Sharpen"});
    // Image 1 is not current here, because giveFilters() has put index 0 back. The flags checked
    // below must therefore land on the image named by the path.
    controls.applyAutopilotToImage(paths.at(1));
    QCOMPARE(applied.last().at(0).toString(), paths.at(1));
    QVariantMap image1 = controls.getControls(1);
    QVERIFY(!image1.contains("Sharpen"));
    QCOMPARE(image1.value("applyAutopilotOnceCalculated").toBool(), true);
    QCOMPARE(image1.value("initialFiltersApplied").toBool(), true);
    QCOMPARE(image1.value("autoPilot").toInt(), int(TImageSettings::Processing));
    QVERIFY(controls.isAutopilotApplied(paths.at(1)));
    QVERIFY(controls.isAutopilotEnabled(paths.at(1)));
    QVERIFY(controls.getFilterOrder(1).isEmpty());
    QVERIFY(controls.isModifiedFromAutopilot(paths.at(1))); // empty order

    // The result arrives for the current image.
    controls.setAutoPilotStatus(TImageSettings::On);
    // The Denoise entry holds param1_normalv2 twice: 0.4 beside the params and 0.2 inside them.
    // The outer value wins and ends up within the params, so 0.4 is stored. Sharpen is recommended
    // but disabled, which matters when the result is applied.
    controls.setAutopilotSettings({
        {"Denoise", QVariantMap{{"category", "Denoise"}, {"model", "Low Light Zidi"}, {"enabled", true},
                                {"param1_normalv2", 0.4}, {"params", QVariantMap{{"param1_normalv2", 0.2}}}}},
        {"Sharpen", filterMap("Sharpen", "S", {}, false)},
    });
    QCOMPARE(calculated.last().at(0).toString(), paths.at(0));
    QVERIFY(controls.isAutopilotCalculated(paths.at(0)));
    // The result belongs to the current image alone; image 1 is still waiting for its own.
    QVERIFY(!controls.isAutopilotCalculated(paths.at(1)));
    const QVariantMap stored = controls.currentControls().value("autoPilotSettings").toMap();
    QCOMPARE(stored.value("Denoise").toMap().value("params").toMap(), QVariantMap({{"param1_normalv2", 0.4}}));

    controls.applyAutopilotToImage();
    // Applying takes over the enabled recommendations, so Sharpen stays out of the order.
    QCOMPARE(controls.filterOrder(), QStringList{"Denoise"});
    QCOMPARE(filterOf(controls, 0, "Denoise").value("params").toMap(), QVariantMap({{"param1_normalv2", 0.4}}));
    QVERIFY(!controls.isModifiedFromAutopilot(paths.at(0)));
    // The form with two names judges one filter, while the form with a path judges the whole
    // image.
    QVERIFY(!controls.isModifiedFromAutopilot("Denoise", "Denoise"));
    // The recommended value is 0.4. A step to 0.41 still counts as unmodified, while 0.6 lies 0.2
    // away and makes both the filter and the image modified.
    controls.setParam("Denoise", "param1_normalv2", 0.41);
    QVERIFY(!controls.isModifiedFromAutopilot(paths.at(0))); // within hundredths
    controls.setParam("Denoise", "param1_normalv2", 0.6);
    QVERIFY(controls.isModifiedFromAutopilot(paths.at(0)));
    QVERIFY(controls.isModifiedFromAutopilot("Denoise", "Denoise"));
    controls.resetToAuto("Denoise", "Denoise");
    QVERIFY(!controls.isModifiedFromAutopilot(paths.at(0)));
    // Image 0 had its result when autopilot was applied, so its status stays On, whereas image 1
    // went to Processing.
    QCOMPARE(controls.getControls(0).value("autoPilot").toInt(), int(TImageSettings::On));

    // Paths that are not open: read as defaults, written only where allowed.
    const quint64 records = controls.size();
    QVERIFY(controls.isModifiedFromAutopilot("/not/open.jpg"));
    QVERIFY(!controls.isAutopilotEnabled("/not/open.jpg"));
    controls.setAutopilotApplied("/not/open.jpg", true);
    QCOMPARE(controls.size(), records);
    controls.setAutopilotEnabled("/not/open.jpg", true);
    QCOMPARE(controls.size(), records + 1);

    // Suggestions: by path, by index and counted once per filter name.
    const QList<QVariantMap> suggestions{{{"filterName", "Sharpen"}, {"subject", "All"}},
                                         {{"filterName", "Face Recovery"}, {"subject", ""}}};
    controls.setAutoPilotSuggestionOrder(suggestions, paths.at(1));
    // The same two names are stored a second time, and the count below stays at 2 instead of
    // growing to 4.
    controls.setAutoPilotSuggestionOrder(suggestions, paths.at(1));
    QCOMPARE(controls.getAutoPilotSuggestionOrder(1), suggestions);
    // An index beyond the open images reads as an empty list.
    QCOMPARE(controls.getAutoPilotSuggestionOrder(5), QList<QVariantMap>());
    QCOMPARE(controls.getNumOfSuggestionsMade(paths.at(1)), 2);
    // Without a path the current image is asked. That is image 0, whose suggestions were not set.
    QCOMPARE(controls.getNumOfSuggestionsMade(), 0);
    QVERIFY(controls.autoPilotSuggestionOrder().isEmpty());

    // Small per-image values.
    controls.setEmbeddingIntelligence({{"subjectDecision", "landscape"}});
    QCOMPARE(controls.embeddingIntelligence().value("subjectDecision").toString(), QString("landscape"));
    QCOMPARE(controls.getEmbeddingIntelligence(), controls.embeddingIntelligence());
    // The id is kept as process_id in the params of the named filter, although this image has no
    // Enhance filter in its order.
    controls.saveNetworkRequestId("Enhance", "req-7");
    QCOMPARE(filterOf(controls, 0, "Enhance").value("params").toMap().value("process_id").toString(), QString("req-7"));
    controls.setJustSaved(0);
    QCOMPARE(controls.currentControls().value("justSaved").toBool(), true);
    controls.setNoiseLevel(3);
    controls.setBlurLevel(1);
    QCOMPARE(controls.currentControls().value("noise_level").toInt(), 3);
    QCOMPARE(controls.currentControls().value("blur_level").toInt(), 1);
    QCOMPARE(controls.currentControls().value("justSaved").toBool(), true); // levels are no edit
    controls.resetManualAPCheck();
    // Image 1 has carried this flag since autopilot was applied to it before its analysis. The
    // reset above reaches image 0 and must leave this one alone.
    QCOMPARE(controls.getControls(1).value("applyAutopilotOnceCalculated").toBool(), true); // current image only
}

// ---------------------------------------------------------------------------

void TstControlsSession::copyKeepsRawTargetsOwnRawFilter()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    // The source below has no RAW filter. Copying replaces the target's other filters but has to
    // leave this one in place.
    const QVariantMap targetRaw = filterMap("RAW", "RAW Native", {{"auto", true}, {"param1_native", 0.2}});
    giveFilters(controls, 0,
                {{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"p", 0.3}})},
                 {"Sharpen", filterMap("Sharpen", "S", {{"p", 0.1}})}},
                {"Sharpen", "Denoise"});
    giveFilters(controls, 1, {{"RAW", targetRaw}, {"Face Recovery", filterMap("Face Recovery", "F", {})}},
                {"RAW", "Face Recovery"});

    SignalRecorder recorder(&controls);
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1)));
    // The target's order changes as well as its filters, so the order signals come first and the
    // control signals follow.
    QCOMPARE(recorder.take(), filterOrderSignals() + controlSignals());

    // The target's own RAW filter leads, followed by the source's filters in the source's order.
    // Face Recovery was not in the source and is gone, both from the order and from the controls.
    QCOMPARE(controls.getFilterOrder(1), QStringList({"RAW", "Sharpen", "Denoise"}));
    const QVariantMap target = controls.getControls(1);
    QVERIFY(!target.contains("Face Recovery"));
    QCOMPARE(target.value("RAW").toMap().value("model").toString(), QString("RAW Native"));
    QCOMPARE(target.value("Sharpen"), filterOf(controls, 0, "Sharpen"));
    QCOMPARE(target.value("initialFiltersApplied").toBool(), true);
    // The path of the current image itself, which trivially matches.
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(0)));
}

void TstControlsSession::copyWithRawInSource()
{
    TControls controls;
    const QStringList paths = open(controls, 3);
    // The same source is copied to two targets: image 1, which has no RAW filter, and image 2,
    // which has one with another model.
    giveFilters(controls, 0,
                {{"RAW", filterMap("RAW", "RAW Standard", {{"param1_standard", 0.4}})},
                 {"Sharpen", filterMap("Sharpen", "S", {})}},
                {"RAW", "Sharpen"});
    giveFilters(controls, 1, {{"Denoise", filterMap("Denoise", "Low Light Zidi", {})}}, {"Denoise"});
    giveFilters(controls, 2, {{"RAW", filterMap("RAW", "RAW Native", {})}}, {"RAW"});

    // A target without a RAW filter gets none.
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1)));
    // The source's order is RAW, Sharpen. Without RAW in the target just Sharpen remains, and the
    // target's earlier Denoise is replaced.
    QCOMPARE(controls.getFilterOrder(1), QStringList{"Sharpen"});
    QVERIFY(!controls.getControls(1).contains("Denoise"));
    QVERIFY(!controls.getControls(1).contains("RAW"));

    // A raw target takes the source's RAW filter like any other.
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(2)));
    QCOMPARE(controls.getFilterOrder(2), QStringList({"RAW", "Sharpen"}));
    QCOMPARE(filterOf(controls, 2, "RAW").value("model").toString(), QString("RAW Standard"));
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(2)));
    // Image 1 was copied from this source but ended with {"Sharpen"} against {"RAW", "Sharpen"},
    // so it doesn't count as matching.
    QVERIFY(!controls.doCurrentControlsMatchImage(paths.at(1))); // another order
}

void TstControlsSession::copyAcrossTheLinearRawPipeline()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    // Stored disabled, with 0.25 as its strength. Both values are traced below: the strength has
    // to arrive at the target, the disabled state must not.
    const QVariantMap targetRecommendation =
        filterMap("RAW", "RAW Standard", {{"auto", true}, {"param1_standard", 0.25}}, false);

    // Target: a raw file outside the linear pipeline, analysed.
    controls.setCurrentIndex(1);
    controls.setAutopilotSettings({{"RAW", targetRecommendation},
                                   {"Denoise", filterMap("Denoise", "Severe Noise", {{"param1", 0.1}})}});
    // The target's own filter holds no param1_standard. The 0.25 found after copying can therefore
    // come from nowhere but the recommendation.
    giveFilters(controls, 1, {{"RAW", filterMap("RAW", "RAW Standard", {{"auto", true}})}}, {"RAW"});

    // Source: in the linear pipeline, analysed, with noise removal on.
    controls.setCurrentIndex(0);
    controls.setAutopilotSettings({{"RAW", filterMap("RAW", "Linear RAW", {{"auto", true}})}});
    giveFilters(controls, 0,
                {{"RAW", filterMap("RAW", "Linear RAW", {{"auto", true}, {"param1_native", 0.9}}, true)},
                 {"Sharpen", filterMap("Sharpen", "S", {})}},
                {"RAW", "Sharpen"});

    // The strategy holds replacement filter maps for settings that can't go over unchanged. Here
    // the single entry is the target's own RAW Standard recommendation, switched on like the
    // source's filter although it was stored as disabled.
    const QMap<int, QVariant> strategy = controls.conversionStrategyFor(paths.at(1));
    QCOMPARE(strategy.keys(), QList<int>{0});
    QCOMPARE(strategy.value(0).toMap().value("enabled").toBool(), true);
    QCOMPARE(strategy.value(0).toMap().value("model").toString(), QString("RAW Standard"));

    // Neither the Linear RAW model nor the source's 0.9 reaches the target. It gets RAW Standard
    // with 0.25, and Sharpen is copied as usual.
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1)));
    const QVariantMap raw = filterOf(controls, 1, "RAW");
    QCOMPARE(raw.value("model").toString(), QString("RAW Standard"));
    QCOMPARE(raw.value("params").toMap().value("param1_standard").toDouble(), 0.25);
    QCOMPARE(raw.value("enabled").toBool(), true);
    QCOMPARE(controls.getFilterOrder(1), QStringList({"RAW", "Sharpen"}));
    // The two RAW filters differ in model and params, yet the images match: the comparison takes
    // the conversion into account instead of comparing the maps literally.
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(1)));

    // A target whose RAW category is hidden takes its Denoise recommendation.
    controls.setCurrentIndex(1);
    // Turning "auto" off is what hides the category. setParam() edits the current image, hence the
    // switch to index 1 and back to the source before the strategy is asked for again.
    controls.setParam("RAW", "auto", false);
    controls.setCurrentIndex(0);
    const QVariantMap hidden = controls.conversionStrategyFor(paths.at(1)).value(0).toMap();
    QCOMPARE(hidden.value("model").toString(), QString("Severe Noise"));
    QCOMPARE(hidden.value("enabled").toBool(), true);

    // The other way round: the target is in the pipeline.
    QVERIFY(controls.conversionStrategyFor(paths.at(0)).isEmpty()); // the image itself
    controls.setCurrentIndex(1);
    // In this direction the entry is found under key 1, not 0.
    QCOMPARE(controls.conversionStrategyFor(paths.at(0)).keys(), QList<int>{1});
}

void TstControlsSession::copyDropsPerImageData()
{
    TControls controls;
    const QStringList paths = open(controls, 1);
    // Strokes are drawn on one particular picture and make no sense on another, so they serve as
    // data that must not travel with a copy.
    const QVariantList strokes{QVariantMap{{"x", 1}}};
    QVariantMap dust = filterMap("Dust Removal", "DustScratch", {{"hasRendered", true}});
    // filterMap() doesn't build subject settings, so they are inserted by hand. The sensitivity
    // sits beside the strokes to show that just the strokes are dropped.
    dust.insert("subjectSettings", QVariantMap{{"model", "All"}, {"strokes", strokes}, {"sensitivity", 0.5}});
    QVariantMap heal = filterMap("GAN Removal", "Spot Healing", {});
    heal.insert("subjectSettings", QVariantMap{{"model", "none"}, {"strokes", strokes}});
    giveFilters(controls, 0,
                {{"Enhance", filterMap("Cloud", "StandardMax", {{"process_id", "req-1"}, {"scale", 2}})},
                 {"Dust Removal", dust},
                 {"GAN Removal", heal}},
                {"Enhance", "Dust Removal", "GAN Removal"});

    const QString elsewhere = "/not/open.jpg";
    // Copying to a path that isn't open succeeds and creates a record for it, which raises the
    // count from 1 to 2.
    QVERIFY(controls.applyCurrentControlsToImage(elsewhere, false));
    QCOMPARE(controls.size(), quint64(2));

    controls.loadImages({elsewhere}, true); // now readable by index, with a fresh record
    // The stack copied before the image was opened is not kept, so the copy has to be made again
    // before its content can be checked by index.
    QCOMPARE(controls.getFilterOrder(1), QStringList());
    QVERIFY(controls.applyCurrentControlsToImage(elsewhere));
    const QVariantMap target = controls.getControls(1);
    // Passes for a removed key as well as for an emptied one, since both read as an empty string.
    // The scale in the same params has to survive.
    QCOMPARE(target.value("Enhance").toMap().value("params").toMap().value("process_id").toString(), QString());
    QCOMPARE(target.value("Enhance").toMap().value("params").toMap().value("scale").toInt(), 2);
    const QVariantMap dustSubject = target.value("Dust Removal").toMap().value("subjectSettings").toMap();
    QCOMPARE(dustSubject.value("strokes").toList(), QVariantList());
    QCOMPARE(dustSubject.value("model").toString(), QString("All"));
    QCOMPARE(dustSubject.value("sensitivity").toDouble(), 0.5);
    QCOMPARE(target.value("GAN Removal").toMap().value("subjectSettings").toMap().value("model").toString(),
             QString("none"));
    // The source keeps its own.
    QCOMPARE(filterOf(controls, 0, "Dust Removal").value("subjectSettings").toMap().value("strokes").toList(), strokes);
    QCOMPARE(filterOf(controls, 0, "Enhance").value("params").toMap().value("process_id").toString(), QString("req-1"));
}

void TstControlsSession::copyOfAnEmptyStackClearsTheTarget()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    // The source, image 0, has no filters at all. Copying from it means clearing the target, not
    // skipping it.
    giveFilters(controls, 1,
                {{"Denoise", filterMap("Denoise", "Low Light Zidi", {})}, {"Sharpen", filterMap("Sharpen", "S", {})}},
                {"Denoise", "Sharpen"});
    SignalRecorder recorder(&controls);

    // Removing the target's filters is a change: the order must not name them.
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1)));
    QCOMPARE(recorder.take(), filterOrderSignals() + controlSignals());
    QVERIFY(!controls.getControls(1).contains("Denoise"));
    QCOMPARE(controls.getFilterOrder(1), QStringList());
    // The target ends without filters but is still marked as having had its initial ones applied.
    QCOMPARE(controls.getControls(1).value("initialFiltersApplied").toBool(), true);
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(1)));

    // Nothing to remove and nothing to copy: no change.
    QVERIFY(!controls.applyCurrentControlsToImage(paths.at(1)));
    QVERIFY(recorder.take().isEmpty());
    QVERIFY(!controls.applyCurrentControlsToImage(QString()));
}

void TstControlsSession::copyWithoutSignals()
{
    TControls controls;
    const QStringList paths = open(controls, 3);
    giveFilters(controls, 0, {{"Sharpen", filterMap("Sharpen", "S", {{"p", 0.2}})}}, {"Sharpen"});
    SignalRecorder recorder(&controls);
    // Passing false suits a batch: each copy is stored at once but stays silent, and
    // propagateControlChanges() then announces the control change a single time for both images.
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1), false));
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(2), false));
    QVERIFY(recorder.take().isEmpty());
    controls.propagateControlChanges();
    QCOMPARE(recorder.take(), controlSignals());
    QCOMPARE(controls.getFilterOrder(2), QStringList{"Sharpen"});
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(2)));
}

void TstControlsSession::currentControlsMatch()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    // An empty path counts as matching, as does the current image itself.
    QVERIFY(controls.doCurrentControlsMatchImage(QString()));
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(0)));

    QVariantMap face = filterMap("Face Recovery", "F", {{"faceOption", "custom"}, {"param1", 0.5}});
    giveFilters(controls, 0, {{"Face Recovery", face}}, {"Face Recovery"});
    // Written after the controller was created but before the copy, so the option has to be looked
    // up later than construction for this test to pass.
    QSettings("VorneLabs", "Vorne Didiv Zidi").setValue("autopilotFaceDetectOption", "subject");
    QVERIFY(controls.applyCurrentControlsToImage(paths.at(1)));
    // Hand-picked faces are not taken over: the target gets the default choice.
    QCOMPARE(filterOf(controls, 1, "Face Recovery").value("params").toMap().value("faceOption").toString(),
             QString("subject"));
    // The source says "custom" and the target "subject", yet they match, because the comparison
    // allows for the replacement the copy makes.
    QVERIFY(controls.doCurrentControlsMatchImage(paths.at(1)));

    controls.setCurrentIndex(1);
    // Any other difference in the params still counts: 0.9 against the source's 0.5 ends the
    // match.
    controls.setParam("Face Recovery", "param1", 0.9);
    controls.setCurrentIndex(0);
    QVERIFY(!controls.doCurrentControlsMatchImage(paths.at(1)));
}

// ---------------------------------------------------------------------------

void TstControlsSession::presetNamesAndSeeds()
{
    TControls controls;
    // Supplies the model defaults that new filters start from. It has to be set before the preset
    // is applied, because the Sharp entry below brings neither a model nor params.
    controls.setModelParamInfo(fixtureModelInfo());
    controls.setDefaultSubjectType("Subject");
    const QStringList paths = open(controls, 2);
    // The target already has two filters of the category Denoise, so the next free name is
    // Denoise3.
    giveFilters(controls, 1,
                {{"Denoise", filterMap("Denoise", "Low Light Zidi", {})},
                 {"Denoise2", filterMap("Denoise", "Low Light Zidi", {})}},
                {"Denoise", "Denoise2"});
    controls.setCurrentIndex(1);
    // Stored on image 1, the preset's target. Image 0 is made current again so that the preset
    // goes to an image that isn't current and has to use that image's recommendation.
    controls.setAutopilotSettings({{"Denoise", filterMap("Denoise", "Severe Noise", {{"param1", 0.15}, {"param2", 0.05}}, false)}});
    controls.setCurrentIndex(0);

    // The keys are the preset's own names and don't survive. The new names come from the category,
    // with a number where one is taken: MyDenoise becomes Denoise3, Sharp becomes Sharpen and
    // Words becomes Text Recovery.
    const QVariantMap presetControls{
        {"MyDenoise", filterMap("Denoise", "Severe Noise Zidi", {{"param2", 0.5}}, true)},
        {"Sharp", QVariantMap{{"category", "Sharpen"}}},
        {"Words", QVariantMap{{"category", "Text Recovery"}, {"locked", false}}},
    };
    SignalRecorder recorder(&controls);
    const QVariantMap result = controls.applyPresetToImage(paths.at(1), "Night", presetControls,
                                                           {"MyDenoise", "Sharp", "Words"}, true, true);
    QVERIFY(result.isEmpty());
    // Applying a preset announces itself with the order signals, without the separate control
    // signals a copy emits.
    QCOMPARE(recorder.take(), filterOrderSignals());
    QCOMPARE(controls.getFilterOrder(1), QStringList({"Denoise", "Denoise2", "Denoise3", "Sharpen", "Text Recovery"}));

    // Seeded from the model defaults, then the image's recommendation, then the preset.
    const QVariantMap denoise3 = filterOf(controls, 1, "Denoise3");
    QCOMPARE(denoise3.value("category").toString(), QString("Denoise"));
    QCOMPARE(denoise3.value("model").toString(), QString("Severe Noise Zidi"));
    QCOMPARE(denoise3.value("enabled").toBool(), true);
    QCOMPARE(denoise3.value("params").toMap().value("param1").toDouble(), 0.15);
    QCOMPARE(denoise3.value("params").toMap().value("param2").toDouble(), 0.5);
    // The default subject type set above is used for Sharpen, not for this category, which starts
    // with "All". Text Recovery starts with a selection of its own name.
    QCOMPARE(denoise3.value("subjectSettings").toMap().value("model").toString(), QString("All"));

    const QVariantMap sharpen = filterOf(controls, 1, "Sharpen");
    // This entry named just its category, so the model, both params and the enabled state come
    // from the defaults.
    QCOMPARE(sharpen.value("model").toString(), QString("Lens Blur v2"));
    QCOMPARE(sharpen.value("params").toMap(), QVariantMap({{"param1", 0.5}, {"param2", 0.1}}));
    QCOMPARE(sharpen.value("enabled").toBool(), true);
    QCOMPARE(sharpen.value("subjectSettings").toMap().value("model").toString(), QString("Subject"));
    QCOMPARE(filterOf(controls, 1, "Text Recovery").value("subjectSettings").toMap().value("model").toString(),
             QString("Text Recovery"));

    const QVariantMap image = controls.getControls(1);
    QCOMPARE(image.value("presetsApplied").toStringList(), QStringList{"Night"});
    QCOMPARE(image.value("presetAppliedNoModifications").toBool(), false); // the order changed
    QCOMPARE(image.value("initialFiltersApplied").toBool(), true);

    // A preset for an image that is not open.
    QCOMPARE(controls.applyPresetToImage("/not/open.jpg", "Night", presetControls, {"Sharp"}, true, true),
             QVariantMap({{"title", "Could not apply preset"}, {"message", "Image does not exist"}}));
}

void TstControlsSession::autoSubjectType_data()
{
    QTest::addColumn<QString>("defaultType");
    // An absent decision and an empty one are separate rows because both have to fall back to
    // "All" instead of giving an empty model name.
    QTest::addColumn<QVariantMap>("intelligence"); // the image's analysis
    QTest::addColumn<QString>("model");
    QTest::newRow("Auto, decided") << "Auto" << QVariantMap{{"subjectDecision", "Landscape"}} << "Landscape";
    QTest::newRow("Auto, no decision yet") << "Auto" << QVariantMap{} << "All";
    QTest::newRow("Auto, empty decision") << "Auto" << QVariantMap{{"subjectDecision", ""}} << "All";
    // A fixed type is taken as it is, even though the analysis decided on something else.
    QTest::newRow("a fixed type") << "Sky" << QVariantMap{{"subjectDecision", "Landscape"}} << "Sky";
}

// A Sharpen selection from the default subject type is a model the masks
// know, whether it comes from a preset or from a new filter: "Auto" is the
// image's decision, else "All".
void TstControlsSession::autoSubjectType()
{
    QFETCH(QString, defaultType);
    QFETCH(QVariantMap, intelligence);
    QFETCH(QString, model);
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    controls.setDefaultSubjectType(defaultType);
    const QStringList paths = open(controls, 2);
    // The analysis is stored on image 1 alone. Image 0 stays without one, so the two images can
    // give different answers for the same default type.
    controls.setCurrentIndex(1);
    controls.setEmbeddingIntelligence(intelligence);
    // The path a newly added filter takes: first its settings, then its subject, then its place in
    // the order. Because image 1 now has a Sharpen filter, the preset's filter is named Sharpen2
    // there and plain Sharpen on image 0.
    controls.initializeFilter("Sharpen", "Sharpen");
    controls.initializeSubject("Sharpen");
    controls.setFilterOrder({"Sharpen"});
    QCOMPARE(controls.getSubjectSettings("Sharpen").value("model").toString(), model);

    // The preset goes to the image that is not current: its own analysis counts.
    controls.setCurrentIndex(0);
    const QVariantMap presetControls{{"Sharp", QVariantMap{{"category", "Sharpen"}}}};
    QVERIFY(controls.applyPresetToImage(paths.at(1), "P", presetControls, {"Sharp"}, true, true).isEmpty());
    QCOMPARE(filterOf(controls, 1, "Sharpen2").value("subjectSettings").toMap().value("model").toString(), model);
    // Image 0 has no decision, so "Auto" gives "All" even in the row where image 1 was decided as
    // "Landscape". A fixed type is the same for both.
    QVERIFY(controls.applyPresetToImage(paths.at(0), "P", presetControls, {"Sharp"}, true, true).isEmpty());
    QCOMPARE(filterOf(controls, 0, "Sharpen").value("subjectSettings").toMap().value("model").toString(),
             defaultType == QLatin1String("Auto") ? QString("All") : defaultType);
}

void TstControlsSession::presetUpscaleRules_data()
{
    // The existing filters are placed in key order, since the order is built from the map's keys.
    QTest::addColumn<QVariantMap>("existing"); // the image's filters, all in its order
    QTest::addColumn<QVariantMap>("upscale");  // the preset's upscale params
    QTest::addColumn<int>("upscales");         // how many upscales the preset holds
    QTest::addColumn<bool>("resizing");
    // The title of the returned warning; empty means that the preset was applied without one.
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QVariantMap>("expectedParams"); // of the filter "Enhance", empty when none added

    const QVariantMap scale3{{"mode", "scale"}, {"scale", 3}};
    const QVariantMap scale1{{"mode", "scale"}, {"scale", 1.0}};
    const QVariantMap width{{"mode", "width"}, {"width", 4000}};
    QTest::newRow("one upscale") << QVariantMap() << scale3 << 1 << true << "" << scale3;
    // An image may hold one upscale. The preset's first is added with its params and the second is
    // dropped, which is what the warning reports.
    QTest::newRow("two upscales") << QVariantMap() << scale3 << 2 << true << "Upscale was not applied" << scale3;
    // The existing upscale is named "Brisa", so it has to be recognised by its category Enhance
    // and not by its name.
    QTest::newRow("image has an upscale")
        << QVariantMap{{"Brisa", filterMap("Enhance", "irwn", {{"scale", 2}})}} << scale3 << 1 << true
        << "Upscale was not applied" << QVariantMap();
    // A scale of 1 doesn't change the size, so it passes untouched where resizing is not allowed.
    // A scale of 3 is kept as a filter but brought down to 1, with a warning.
    QTest::newRow("no resizing, scale 1") << QVariantMap() << scale1 << 1 << false << "" << scale1;
    QTest::newRow("no resizing, scale 3") << QVariantMap() << scale3 << 1 << false << "Upscale filter modified"
                                          << QVariantMap{{"mode", "scale"}, {"scale", 1}};
    // A target width would resize as well, so the mode is switched to scale 1. The width of 4000
    // stays in the params beside it.
    QTest::newRow("no resizing, width") << QVariantMap() << width << 1 << false << "Upscale filter modified"
                                        << QVariantMap{{"mode", "scale"}, {"scale", 1}, {"width", 4000}};
}

void TstControlsSession::presetUpscaleRules()
{
    QFETCH(QVariantMap, existing);
    QFETCH(QVariantMap, upscale);
    QFETCH(int, upscales);
    QFETCH(bool, resizing);
    QFETCH(QString, warning);
    QFETCH(QVariantMap, expectedParams);

    TControls controls;
    const QStringList paths = open(controls, 1);
    giveFilters(controls, 0, existing, existing.keys());

    QVariantMap presetControls;
    QStringList presetOrder;
    for (int i = 0; i < upscales; ++i) {
        // Gives "Up", then "Up2". The names differ from the category on purpose, so the rule can't
        // be met by comparing names.
        const QString name = i == 0 ? QStringLiteral("Up") : QStringLiteral("Up%1").arg(i + 1);
        presetControls.insert(name, filterMap("Enhance", "Standard V2", upscale));
        presetOrder.append(name);
    }
    const QVariantMap result =
        controls.applyPresetToImage(paths.at(0), "Big", presetControls, presetOrder, resizing, true);
    QCOMPARE(result.value("title").toString(), warning);
    // Title and message go together: both are set or both are empty.
    QCOMPARE(result.value("message").toString().isEmpty(), warning.isEmpty());

    // filter() matches substrings, so a wrongly added "Enhance2" would show up here and fail the
    // comparison, while an existing "Brisa" is not listed.
    const QStringList upscaleNames = controls.getFilterOrder(0).filter("Enhance");
    QCOMPARE(upscaleNames, expectedParams.isEmpty() ? QStringList() : QStringList{"Enhance"});
    if (!expectedParams.isEmpty()) {
        const QVariantMap params = filterOf(controls, 0, "Enhance").value("params").toMap();
        // Just the expected keys are compared, so further params on the filter don't fail the
        // test.
        for (auto it = expectedParams.cbegin(); it != expectedParams.cend(); ++it)
            QCOMPARE(params.value(it.key()), it.value());
    }
    // Filters the image had before must keep their params, whether or not the preset's upscale was
    // accepted.
    for (auto it = existing.cbegin(); it != existing.cend(); ++it)
        QCOMPARE(filterOf(controls, 0, it.key()).value("params"), it.value().toMap().value("params"));
}

void TstControlsSession::presetDropsAndRefusals()
{
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    const QStringList paths = open(controls, 1);
    // Entries that can't become filters here for different reasons: RAW and Inpaint are dropped
    // silently, Light and Color depend on the last flag, and Nameless has no category. The order
    // also names "Missing", which has no entry in the map.
    const QVariantMap presetControls{
        {"RAW", filterMap("RAW", "RAW Standard", {})},
        {"Inpaint", filterMap("Inpaint", "Remove", {{"apply1", 1}})},
        {"Light", filterMap("Exposure Adjust", "Exposure G", {})},
        {"Color", filterMap("White Balance Adjust", "White Balance", {})},
        {"Nameless", QVariantMap{{"model", "X"}}},
    };
    const QStringList order{"RAW", "Inpaint", "Light", "Color", "Nameless", "Missing"};

    // With false as the last argument both adjustments are refused, but one warning is returned,
    // and the later refusal replaces the earlier. Light before Color reports the color; the
    // reversed order below reports the lighting.
    QVariantMap result = controls.applyPresetToImage(paths.at(0), "P", presetControls, order, true, false);
    QCOMPARE(result.value("title").toString(), QString("Balance color was not applied"));
    QCOMPARE(result.value("message").toString(),
             QString("The preset contained an enhancement which cannot be used on RAW images in this mode."));
    QVERIFY(controls.getFilterOrder(0).isEmpty());
    // The preset is noted as applied even though none of its filters was added.
    QCOMPARE(controls.getControls(0).value("presetsApplied").toStringList(), QStringList{"P"});

    result = controls.applyPresetToImage(paths.at(0), "P", presetControls, {"Color", "Light"}, true, false);
    QCOMPARE(result.value("title").toString(), QString("Adjust lighting was not applied"));

    // With raw data allowed both adjustments are added, seeded with their selection.
    result = controls.applyPresetToImage(paths.at(0), "P", presetControls, order, true, true);
    QVERIFY(result.isEmpty());
    QCOMPARE(controls.getFilterOrder(0), QStringList({"Exposure Adjust", "White Balance Adjust"}));
    QCOMPARE(filterOf(controls, 0, "Exposure Adjust").value("model").toString(), QString("Exposure G"));
    QCOMPARE(filterOf(controls, 0, "Exposure Adjust").value("subjectSettings").toMap().value("model").toString(),
             QString("All"));
    // The entry without a category must not leave a filter stored under an empty name.
    QVERIFY(!controls.getControls(0).contains(""));
}

void TstControlsSession::presetLocksHistory()
{
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    const QStringList paths = open(controls, 1);
    giveFilters(controls, 0, {{"Denoise", filterMap("Denoise", "Low Light Zidi", {})}}, {"Denoise"});
    const QVariantMap presetControls{
        {"Sharpen", filterMap("Sharpen", "Lens Blur v2", {})},
        {"Enhance", filterMap("Enhance", "Standard V2", {{"mode", "scale"}, {"scale", 2}})},
        {"Face Recovery", filterMap("Face Recovery", "Face Recovery", {})},
    };
    // The additional false at the end of the call below keeps it silent, though the filters are
    // added all the same.
    SignalRecorder recorder(&controls);
    controls.applyPresetToImage(paths.at(0), "P", presetControls, {"Sharpen", "Enhance", "Face Recovery"}, true, true,
                                false);
    QVERIFY(recorder.take().isEmpty());

    QCOMPARE(controls.getFilterOrder(0), QStringList({"Denoise", "Sharpen", "Enhance", "Face Recovery"}));
    // What stands ahead of the upscale ends up locked, be it the image's own Denoise or the
    // Sharpen the preset just added. Enhance and the filter after it stay unlocked.
    QCOMPARE(filterOf(controls, 0, "Denoise").value("locked").toBool(), true);
    QCOMPARE(filterOf(controls, 0, "Sharpen").value("locked").toBool(), true);
    QCOMPARE(filterOf(controls, 0, "Enhance").value("locked").toBool(), false);
    QCOMPARE(filterOf(controls, 0, "Face Recovery").value("locked").toBool(), false);
    QCOMPARE(filterOf(controls, 0, "Enhance").value("model").toString(), QString("Standard V2"));
}

void TstControlsSession::emptyPreset()
{
    TControls controls;
    const QStringList paths = open(controls, 1);
    SignalRecorder recorder(&controls);
    // A preset without filters is still applied: it signals and its name is recorded. The order
    // stays as it was, so it counts as unmodified and adds no change.
    QVERIFY(controls.applyPresetToImage(paths.at(0), "Empty", {}, {}, true, true).isEmpty());
    QCOMPARE(recorder.take(), filterOrderSignals());
    const QVariantMap image = controls.getControls(0);
    QCOMPARE(image.value("presetsApplied").toStringList(), QStringList{"Empty"});
    QCOMPARE(image.value("presetAppliedNoModifications").toBool(), true);
    QCOMPARE(image.value("changesCount").toInt(), 0);
}

// ---------------------------------------------------------------------------

void TstControlsSession::loadStateSignalsAndRecords()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    QSignalSpy opened(&controls, &TControls::imagesOpened);
    // The shape of a saved session: a list of open paths, and three maps keyed by path. Rectangles
    // and sizes are plain maps of numbers. The paths are made up, so restoring must not depend on
    // the files being on disk.
    const QVariantMap state{
        {"loadedImages", QStringList{"/p/a.jpg", "/p/b.jpg"}},
        {"controls", QVariantMap{
                         {"/p/a.jpg", QVariantMap{{"Denoise", filterMap("Denoise", "Low Light Zidi", {{"p", 0.2}})},
                                                  {"autoPilot", 3},
                                                  {"autoPilotSettings", QVariantMap{{"Denoise", QVariantMap()}}},
                                                  {"changesCount", 40},
                                                  {"justSaved", true},
                                                  {"initialFiltersApplied", true}}},
                         {"/p/hidden.jpg", QVariantMap{{"Sharpen", filterMap("Sharpen", "S", {})}}},
                     }},
        {"filterOrders", QVariantMap{{"/p/a.jpg", QStringList{"Denoise"}}, {"/p/orphan.jpg", QStringList{"X"}}}},
        {"imageData", QVariantMap{
                          {"/p/a.jpg", QVariantMap{{"filepath", "/p/a.jpg"}, {"fileSize", 1234.0}, {"rotation", 0.5},
                                                   {"thumbnail", "/t/a.png"}, {"resolution", 300},
                                                   {"cropRoi", QVariantMap{{"x", 0.1}, {"y", 0.2}, {"width", 0.5}, {"height", 0.6}}},
                                                   {"cropRatio", QVariantMap{{"width", 3}, {"height", 2}}}}},
                          {"/p/b.jpg", QVariantMap{{"filepath", "/p/b.jpg"}}},
                      }},
    };
    controls.loadState(state);

    // The list is announced before the index changes, so a receiver that looks up the new current
    // image finds it in the list already.
    QCOMPARE(recorder.take(), QStringList({"loadedImagesChanged", "imagesOpened", "currentIndexChanged"})
                                  + refreshSignals());
    QCOMPARE(opened.at(0).at(0).toStringList(), QStringList({"/p/a.jpg", "/p/b.jpg"}));
    QCOMPARE(controls.currentIndex(), 0); // no "currentIndex": the first image
    QCOMPARE(controls.currentImage(), QString("/p/a.jpg"));

    const QVariantMap a = controls.getControls(0);
    QCOMPARE(a.value("Denoise").toMap().value("params").toMap(), QVariantMap({{"p", 0.2}}));
    // The saved recommendations are discarded and the status reads Processing, so the restored
    // image is analysed anew. That an image was just saved is not restored either.
    QCOMPARE(a.value("autoPilot").toInt(), int(TImageSettings::Processing));
    QVERIFY(a.value("autoPilotSettings").toMap().isEmpty());
    QCOMPARE(a.value("justSaved").toBool(), false);
    QCOMPARE(a.value("initialFiltersApplied").toBool(), true);
    QCOMPARE(a.value("changesCount").toInt(), 2); // its own count, not the saved one
    QCOMPARE(controls.filterOrder(), QStringList{"Denoise"});

    const QVariantMap data = controls.getImageData(0);
    // The saved maps of numbers come back as a real rectangle and size. The thumbnail path is left
    // out of the restored data.
    QCOMPARE(data.value("cropRoi").toRectF(), QRectF(0.1, 0.2, 0.5, 0.6));
    QCOMPARE(data.value("cropRatio").toSizeF(), QSizeF(3, 2));
    QVERIFY(!data.contains("thumbnail"));
    QCOMPARE(data.value("fileSize").toLongLong(), 1234);
    QCOMPARE(data.value("rotation").toDouble(), 0.5);
    QCOMPARE(data.value("resolution").toInt(), 300);
    // The controller's own crop follows the current image, which is a.jpg here.
    QCOMPARE(controls.cropRoi(), QRectF(0.1, 0.2, 0.5, 0.6));

    // Missing rectangle and size read as zero: the image counts as cropped.
    const QVariantMap b = controls.getImageData(1);
    QCOMPARE(b.value("cropRoi").toRectF(), QRectF(0, 0, 0, 0));
    QCOMPARE(b.value("cropRatio").toSizeF(), QSizeF(0, 0));
    // The image has no filters of its own; it is the zero crop rectangle that makes this true.
    QVERIFY(controls.areFiltersEnabledForImage(1));

    // A path only in "controls" gets a record; one only in "filterOrders" none.
    QCOMPARE(controls.size(), quint64(2));
    QCOMPARE(controls.loadedImages().size(), 2);
}

void TstControlsSession::loadStateMigrationAndBrisa()
{
    TControls controls;
    const QVariantMap state{
        {"currentIndex", 1.0},
        {"loadedImages", QStringList{"/p/a.jpg", "/p/b.jpg"}},
        {"controls", QVariantMap{
                         {"/p/a.jpg", QVariantMap{{"Enhance", filterMap("Enhance", "StandardMax", {{"scale", 2}})},
                                                  {"Cloud", filterMap("Cloud", "StandardMax", {})}}},
                         {"/p/b.jpg", QVariantMap{{"Brisa", filterMap("Enhance", "irwn", {})},
                                                  {"Sharpen", filterMap("Sharpen", "S", {})}}},
                     }},
        {"filterOrders", QVariantMap{{"/p/a.jpg", QStringList{"Enhance", "Cloud"}},
                                     {"/p/b.jpg", QStringList{"Brisa", "Sharpen"}}}},
        {"imageData", QVariantMap{{"/p/b.jpg", QVariantMap{{"filepath", "/p/b.jpg"},
                                                           {"cropRoi", QVariantMap{{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 1}}}}}}},
    };
    controls.loadState(state);

    QCOMPARE(controls.currentIndex(), 1);
    // The saved model StandardMax is replaced for a filter of category Enhance. The same model
    // under category Cloud is left alone, as the next check shows.
    QCOMPARE(filterOf(controls, 0, "Enhance").value("model").toString(), QString("Standard V2"));
    QCOMPARE(filterOf(controls, 0, "Cloud").value("model").toString(), QString("StandardMax"));
    QCOMPARE(controls.getFilterOrder(0), QStringList({"Enhance", "Cloud"}));

    // The generative filter's image comes back with its crop but without its stack.
    QCOMPARE(controls.currentImage(), QString("/p/b.jpg"));
    // The presence of Brisa drops the whole stack of that image, including the unrelated Sharpen,
    // and its order with it.
    QVERIFY(!controls.currentControls().contains("Brisa"));
    QVERIFY(!controls.currentControls().contains("Sharpen"));
    QVERIFY(controls.filterOrder().isEmpty());
    QCOMPARE(controls.cropRoi(), QRectF(0, 0, 0.5, 1));
    QCOMPARE(controls.getFilterNamesForFilename(1), QString());
}

void TstControlsSession::loadStateIntoOpenSession()
{
    TControls controls;
    const QStringList paths = open(controls, 2);
    giveFilters(controls, 1, {{"Sharpen", filterMap("Sharpen", "S", {})}}, {"Sharpen"});
    QSignalSpy opened(&controls, &TControls::imagesOpened);

    // One image that is open already and one that is new, so the restored list has to be merged
    // into the session.
    const QStringList restored{paths.at(1), "/p/new.jpg"};
    // Index 2 counts in the merged list of three images, where it is the new one. In the restored
    // list of two it would lie outside.
    controls.loadState({{"currentIndex", 2},
                        {"loadedImages", restored},
                        {"controls", QVariantMap{{paths.at(1), QVariantMap{{"Brisa", filterMap("Enhance", "irwn", {})}}}}}});

    // The image that was open already isn't added twice, though imagesOpened reports the full
    // restored list, including that image.
    QCOMPARE(controls.loadedImages(), QStringList({paths.at(0), paths.at(1), "/p/new.jpg"}));
    QCOMPARE(opened.at(0).at(0).toStringList(), restored);
    QCOMPARE(controls.currentImage(), QString("/p/new.jpg"));
    // The skipped record keeps what the open image had.
    QCOMPARE(controls.getFilterOrder(1), QStringList{"Sharpen"});
    // The restored record held Brisa and was skipped as a whole. Skipping means leaving the
    // existing filters alone, not clearing them.
    QVERIFY(controls.getControls(1).contains("Sharpen"));
}

void TstControlsSession::loadStateEmpty()
{
    TControls controls;
    SignalRecorder recorder(&controls);
    controls.loadState({});
    // An empty state announces itself like a full one, so listeners refresh even when nothing was
    // restored.
    QCOMPARE(recorder.take(), QStringList({"loadedImagesChanged", "imagesOpened", "currentIndexChanged"})
                                  + refreshSignals());
    QVERIFY(controls.loadedImages().isEmpty());
    QCOMPARE(controls.currentImage(), QString());
    QVERIFY(controls.currentImageData().isEmpty());

    // An index outside the list leaves no image current.
    controls.loadState({{"currentIndex", 7}, {"loadedImages", QStringList{"/p/a.jpg"}}});
    // With one image open, index 7 points to nothing. Reads of the current image have to give
    // empty values instead of failing, and selecting a valid index afterwards has to work again.
    QCOMPARE(controls.currentImage(), QString());
    QVERIFY(controls.currentControls().value("Denoise").isNull());
    controls.setCurrentIndex(0);
    QCOMPARE(controls.currentImage(), QString("/p/a.jpg"));
}

// Runs the tests with a core application and no GUI, so no display is needed. The moc include that
// follows is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstControlsSession)
#include "tst_controls_session.moc"
