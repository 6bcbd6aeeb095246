/*
 * Compares the program's category table with a copy written out by hand, then checks the lookups
 * built on it and the steps the engine reports. A Category value ties a row of facts to its engine
 * row, and rows() checks both sides together. The lookup tests go by name and cover misspelt,
 * numbered and unknown names. The last test runs a real Pipeline on a small generated picture and
 * compares the status and step texts, in order, with the expected list. Adding or changing a
 * category therefore means updating the rows here as well.
 */
#include "CategoryFacts.h"
#include "engine/CategoryEngine.h"
#include "engine/Pipeline.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace pixfacts;
using pixwork::Handling;

// Lets QTest::addColumn and QFETCH carry these types through Qt's meta-type system. The macro has
// to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(pixfacts::Category)
Q_DECLARE_METATYPE(pixfacts::Selection)
Q_DECLARE_METATYPE(pixfacts::SizeChange)
Q_DECLARE_METATYPE(pixwork::Handling)

namespace {

using Step = QPair<QString, QString>;

// Builds one filter entry in the shape the pipeline request takes, always enabled. The name the
// filter runs under is not in it: that is the key the caller stores the entry under.
QVariantMap filter(const QString &category, const QString &model, const QVariantMap &params = {})
{
    return {{"category", category}, {"model", model}, {"params", params}, {"enabled", true}};
}

// Small 8-bit photograph-like picture: gradient, a few shapes, mild noise.
cv::Mat picture(int w, int h)
{
    cv::Mat img(h, w, CV_8UC3);
    // Integer arithmetic that stays within a byte: for any size the channels keep to 60 to 180, 80
    // to 170 and 90 to 150. At a width of 96, the first channel runs from 60 to 60 + 120 * 95 / 96
    // = 178.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(60 + 120 * x / w, 80 + 90 * y / h, 150 - 60 * x / w);
    // The shapes scale with the picture. At 96 by 64 the rectangle starts at (12, 10) and measures
    // 24 by 21, and the circle has its centre at (64, 32) and a radius of 12.
    cv::rectangle(img, cv::Rect(w / 8, h / 6, w / 4, h / 3), cv::Scalar(210, 50, 40), cv::FILLED);
    cv::circle(img, cv::Point(w * 2 / 3, h / 2), std::min(w, h) / 5, cv::Scalar(30, 150, 60), cv::FILLED);
    cv::Mat noise(img.size(), CV_8UC3);
    // The fixed seed gives the same noise on each run. The upper bound is exclusive, so it adds 0
    // to 5, and the brightest value, 210 in the rectangle, ends at 215 at most without clipping.
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 6);
    return img + noise;
}

} // namespace

// The category table: its rows as the program uses them, and the steps the
// engine reports for each category.
class TestCategories : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<Category>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<SizeChange>("sizeChange");
        // The category's place in the command line's order, from 0 up, or -1 for a category that
        // commandLineOrder() leaves out.
        QTest::addColumn<int>("commandLine");
        QTest::addColumn<QString>("exportWord");
        QTest::addColumn<bool>("strokesStay");
        QTest::addColumn<Handling>("handling");

        using S = Selection;
        using Z = SizeChange;
        using H = Handling;
        // Turns the plain literals into QString, because the type streamed into a row must match
        // the type its column was declared with.
        const auto row = [](Category id, const char *name, const char *status, S selection, Z size, int cli,
                            const char *word, bool strokes, H handling) {
            QTest::newRow(name) << id << QString(name) << QString(status) << selection << size << cli << QString(word)
                                << strokes << handling;
        };
        row(Category::Raw, "RAW", "Reducing RAW noise", S::Unused, Z::Never, 0, "rawdenoise", false, H::RawSource);
        row(Category::Denoise, "Denoise", "Reducing noise", S::WholeImage, Z::Never, 3, "denoise", false, H::Tiles);
        row(Category::Sharpen, "Sharpen", "Sharpening", S::Subject, Z::Never, 4, "sharpen", false, H::Tiles);
        row(Category::ExposureAdjust, "Exposure Adjust", "Adjusting lighting", S::WholeImage, Z::Never, 1, "lighting",
            false, H::Tiles);
        row(Category::WhiteBalanceAdjust, "White Balance Adjust", "Balancing color", S::WholeImage, Z::Never, 2,
            "color", false, H::Tiles);
        row(Category::FaceRecovery, "Face Recovery", "Recovering faces", S::Unused, Z::Never, 5, "face", false,
            H::FaceAreas);
        row(Category::TextRecovery, "Text Recovery", "Preserving text", S::Text, Z::Never, 7, "text", false, H::Tiles);
        // Shares its status text with Cloud below, so a status does not identify a category.
        row(Category::Enhance, "Enhance", "Enhancing", S::Unused, Z::Always, 6, "upscale", false, H::Upscale);
        // The one row whose size change depends on the model; sizeChange() tests both outcomes.
        row(Category::Cloud, "Cloud", "Enhancing", S::WholeImage, Z::UpscaleModels, -1, "", false, H::Cloud);
        row(Category::DustRemoval, "Dust Removal", "Removing dust", S::WholeImage, Z::Never, -1, "dust", true,
            H::Repair);
        row(Category::VozidUdizi, "Vozid Udizi", "Focusing", S::WholeImage, Z::Never, -1, "focus", false,
            H::Focus);
        row(Category::Inpaint, "Inpaint", "Removing objects", S::Brush, Z::Never, -1, "remove", false, H::Repair);
        row(Category::GanRemoval, "GAN Removal", "Removing spots", S::Unused, Z::Never, -1, "healing", true,
            H::Repair);
    }
    // QTEST compares a value with the named column of the current row, which saves a QFETCH for
    // columns used once.
    void rows()
    {
        QFETCH(Category, id);
        QFETCH(QString, name);
        const CategoryFacts &f = facts(id);
        QCOMPARE(f.id, id);
        QCOMPARE(f.name, name);
        QCOMPARE(categoryName(id), name);
        QTEST(f.status, "status");
        QTEST(f.selection, "selection");
        QTEST(f.sizeChange, "sizeChange");
        QTEST(f.commandLineOrder, "commandLine");
        QTEST(f.exportWord, "exportWord");
        QTEST(f.strokesStayWithImage, "strokesStay");
        // Compares addresses: the lookup must return the table's own row, not an equal copy. The
        // engine row is checked the same way below.
        QCOMPARE(findCategory(name), &f);
        QCOMPARE(statusWord(name), f.status);

        const pixwork::CategoryEngine &engine = pixwork::engineRow(id);
        QCOMPARE(engine.category, id);
        QTEST(engine.handling, "handling");
        // Holds in both directions: a tile category without an operation fails, and so does an
        // operation on a category that is handled in another way.
        QCOMPARE(engine.op != nullptr, engine.handling == Handling::Tiles);
        QCOMPARE(pixwork::findEngineRow(name), &engine);
    }

    void everyCategoryIsInTheTable()
    {
        QCOMPARE(int(categoryTable().size()), kCategoryCount);
        QSet<QString> names;
        for (int i = 0; i < kCategoryCount; ++i) {
            const CategoryFacts &row = categoryTable()[i];
            // A row's position must equal its enum value, so a new category goes to the same place
            // in the enum and in the table, and kCategoryCount grows with them.
            QCOMPARE(int(row.id), i);
            QVERIFY(!row.status.isEmpty());
            names.insert(row.name);
        }
        // A set drops duplicates, so two categories with the same name would leave it one short of
        // the count.
        QCOMPARE(int(names.size()), kCategoryCount);
    }

    // rows() only checks that an operation is present. Comparing addresses here also catches a
    // category wired to another category's operation. These five are the rows marked
    // Handling::Tiles.
    void tileOperationsComeFromTheirFactories()
    {
        QVERIFY(pixwork::engineRow(Category::Denoise).op == &pixwork::denoiseOp);
        QVERIFY(pixwork::engineRow(Category::Sharpen).op == &pixwork::sharpenOp);
        QVERIFY(pixwork::engineRow(Category::ExposureAdjust).op == &pixwork::exposureOp);
        QVERIFY(pixwork::engineRow(Category::WhiteBalanceAdjust).op == &pixwork::balanceOp);
        QVERIFY(pixwork::engineRow(Category::TextRecovery).op == &pixwork::textOp);
    }

    // These lookups want the exact name: case counts and a trailing number is not removed, unlike
    // in categoryOfFilterName(). An unknown name is no error for statusWord() and changesSize(),
    // which fall back to "Enhancing" and false.
    void unknownNames()
    {
        QVERIFY(!findCategory(u"denoise"));
        QVERIFY(!findCategory(u"Denoise2"));
        QVERIFY(!findCategory(u""));
        QVERIFY(!pixwork::findEngineRow(QStringLiteral("Brisa")));
        QCOMPARE(statusWord(u"Mystery"), QStringLiteral("Enhancing"));
        QVERIFY(!changesSize(u"Mystery", u"StandardMax"));
    }

    // The eight categories numbered 0 to 7 in rows_data, sorted by that number and not by their
    // place there: Text Recovery is listed before Enhance but has 7 against 6, so it comes last.
    void commandLineOrder()
    {
        QCOMPARE(pixfacts::commandLineOrder(),
                 QStringList({"RAW", "Exposure Adjust", "White Balance Adjust", "Denoise", "Sharpen", "Face Recovery",
                              "Enhance", "Text Recovery"}));
    }

    // Covers the three kinds of row: Enhance changes the size whatever the model, Cloud only with
    // some models, and Denoise never.
    void sizeChange_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("changes");
        QTest::newRow("upscale") << "Enhance" << "Standard V2" << true;
        QTest::newRow("upscale, any model") << "Enhance" << "" << true;
        QTest::newRow("cloud long render") << "Cloud" << "StandardMax" << true;
        QTest::newRow("cloud Brisa") << "Cloud" << "Brisa" << true;
        QTest::newRow("cloud dust") << "Cloud" << "DustScratch" << false;
        QTest::newRow("cloud focus") << "Cloud" << "SuperFocusV2" << false;
        QTest::newRow("denoise") << "Denoise" << "Severe Noise" << false;
        // Here the name stands as a category, which the table does not have, so the answer is
        // false; as a model of Cloud, two rows up from the dust case's neighbours, it is true.
        QTest::newRow("Brisa filter name") << "Brisa" << "irwn" << false;
    }
    void sizeChange()
    {
        QFETCH(QString, category);
        QFETCH(QString, model);
        QTEST(changesSize(category, model), "changes");
    }

    // A filter name is a category name that may end in a number, for a filter that is used more
    // than once. Only the number is cut: "Dust Removal3" keeps its inner space. Case still has to
    // match.
    void filterNames_data()
    {
        QTest::addColumn<QString>("filterName");
        QTest::addColumn<QString>("category");
        QTest::newRow("category") << "Sharpen" << "Sharpen";
        QTest::newRow("numbered") << "Denoise2" << "Denoise";
        QTest::newRow("numbered, two words") << "Dust Removal3" << "Dust Removal";
        QTest::newRow("lower case") << "denoise" << "";
        QTest::newRow("no category") << "Brisa" << "";
    }
    void filterNames()
    {
        QFETCH(QString, filterName);
        QFETCH(QString, category);
        const CategoryFacts *row = categoryOfFilterName(filterName);
        // A missing row becomes a null QString, so found and not found can be checked against one
        // text column.
        QCOMPARE(row ? row->name : QString(), category);
    }

    // The steps the engine reports, in order, for each kind of filter.
    void engineSteps_data()
    {
        QTest::addColumn<QVariantMap>("params");
        // A QVariantMap sorts its keys, so it cannot hold the order in which filters run; this
        // list of the same keys does.
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<Step>>("steps");

        // For a request with one filter: the category's name serves as the map key, as the only
        // entry of the order and as the filter's category.
        const auto single = [](const char *tag, const QString &category, const QString &model, const QVariantMap &p,
                               const QList<Step> &steps) {
            QTest::newRow(tag) << QVariantMap {{category, filter(category, model, p)}} << QStringList {category}
                               << steps;
        };
        // The picture is not a raw file, yet the step is still reported and the run must still
        // return an image.
        single("raw, not a raw file", "RAW", "RAW Standard", {}, {{"Reducing RAW noise", "RAW-RAW"}});
        single("denoise", "Denoise", "Severe Noise", {{"param1", 0.5}}, {{"Reducing noise", "Denoise-Denoise"}});
        single("sharpen", "Sharpen", "Sharpen Standard v2", {{"param2", 0.5}}, {{"Sharpening", "Sharpen-Sharpen"}});
        single("exposure", "Exposure Adjust", "Exposure G", {{"param1", 0.5}},
               {{"Adjusting lighting", "Exposure Adjust-Exposure Adjust"}});
        single("balance", "White Balance Adjust", "White Balance", {},
               {{"Balancing color", "White Balance Adjust-White Balance Adjust"}});
        single("text", "Text Recovery", "Text Refine", {{"param2_normal", 0.5}},
               {{"Preserving text", "Text Recovery-Text Recovery"}});
        single("faces", "Face Recovery", "Face Recovery", {}, {{"Recovering faces", "Face Recovery-Face Recovery"}});
        single("upscale", "Enhance", "Standard V2", {{"scale", 2.0}}, {{"Enhancing", "Enhance-Enhance"}});
        // This category and Vozid Udizi report a preparing step before their own, with a different
        // name after the dash.
        single("dust", "Dust Removal", "Dust", {},
               {{"Initializing", "Dust Removal-dustRemoval"}, {"Removing dust", "Dust Removal-Dust Removal"}});
        single("focus", "Vozid Udizi", "Focus", {},
               {{"Initializing", "Vozid Udizi-SuperFocusDec"}, {"Focusing", "Vozid Udizi-Vozid Udizi"}});
        single("inpaint", "Inpaint", "Remove", {}, {{"Removing objects", "Inpaint-Inpaint"}});
        single("spots", "GAN Removal", "Spot Healing", {}, {{"Removing spots", "GAN Removal-GAN Removal"}});
        // The simulated cloud's states around the local render.
        single("cloud dust", "Cloud", "DustScratch", {},
               {{"Uploading", "Cloud-Dust Removal-Cloud"}, {"Pending", "Cloud-Dust Removal-Cloud"},
                {"Processing", "Cloud-Dust Removal-Cloud"}, {"Downloading", "Cloud-Dust Removal-Cloud"}});
        // The model decides which local category does the work, and the middle of the step text
        // names it: SuperFocusV2 gives Vozid Udizi, DustScratch gives Dust Removal. The local
        // category's own steps, such as "Focusing", are not reported.
        single("cloud focus", "Cloud", "SuperFocusV2", {},
               {{"Uploading", "Cloud-Vozid Udizi-Cloud"}, {"Pending", "Cloud-Vozid Udizi-Cloud"},
                {"Processing", "Cloud-Vozid Udizi-Cloud"}, {"Downloading", "Cloud-Vozid Udizi-Cloud"}});
        // An unknown category does not stop the run: it reports one step with the fallback text of
        // statusWord().
        single("unknown category", "Mystery", "Any", {}, {{"Enhancing", "Mystery-Mystery"}});

        // Operations run as one chain at the end; a second upscale is skipped;
        // faces after the upscale are recovered on the upscaled image.
        QTest::newRow("chain") << QVariantMap {
            {"Denoise", filter("Denoise", "Severe Noise", {{"param1", 0.5}})},
            {"Sharpen", filter("Sharpen", "Sharpen Standard v2", {{"param2", 0.5}})},
            {"Enhance", filter("Enhance", "Standard V2", {{"scale", 2.0}})},
            {"Cloud", filter("Cloud", "Brisa", {{"scale", 2.0}})},
            {"Face Recovery", filter("Face Recovery", "Face Recovery", {})},
            {"Exposure Adjust", filter("Exposure Adjust", "Exposure G", {{"param1", 0.5}})},
        } << QStringList {"Denoise", "Sharpen", "Enhance", "Cloud", "Face Recovery", "Exposure Adjust"}
          << QList<Step> {{"Reducing noise", "Denoise-Denoise"}, {"Sharpening", "Sharpen-Sharpen"},
                          {"Enhancing", "Enhance-Enhance"}, {"Recovering faces", "Face Recovery-Face Recovery"},
                          {"Adjusting lighting", "Exposure Adjust-Exposure Adjust"}};
    }
    void engineSteps()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, order);
        QFETCH(QList<Step>, steps);

        const cv::Mat pixels = picture(96, 64);
        pixwork::PipelineRequest request;
        request.requestUid = 1;
        request.image = ImageData(pixels);
        request.imageUid = QStringLiteral("categories");
        request.params = params;
        // Names the keys of params in running order. In the chain row both hold the same six
        // filters.
        request.filterOrder = order;
        request.roi = QRect(0, 0, pixels.cols, pixels.rows);
        QList<Step> seen;
        // Each row builds its own Pipeline. The rows share one image uid and request uid, so a
        // pipeline kept between them could no longer tell their requests apart by these.
        pixwork::Pipeline pipeline;
        // The callback writes to a local list without locking, so it relies on being called during
        // run() and by one thread at a time.
        const pixwork::PipelineResult result = pipeline.run(request, pixwork::ProcessContext(),
                                                            [&](const QString &status, const QString &step) {
                                                                seen.append({status, step});
                                                            });
        // Steps can be reported without a usable result, so the image is checked as well.
        QVERIFY(!result.image.pixels().empty());
        // Compares number, order and both texts. In the chain row six filters give five steps,
        // because Cloud with "Brisa" would upscale a second time after Enhance and is skipped
        // without a report.
        QCOMPARE(seen, steps);
    }
};

// Creates only a core application, so the tests run without a display; code that needs a GUI
// application cannot be tested here.
QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
