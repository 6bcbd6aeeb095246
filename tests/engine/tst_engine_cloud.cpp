/*
 * Drives a TEngineController through its calls and signals and checks the order, states, ids and
 * pixels that come back. A test sets an input image and a parameter map, issues a request, then
 * lets the event loop run until a signal arrives or a timeout ends the wait. Static helpers build
 * the map, record signals and render a whole image; the simulated cloud is judged against a local
 * render of the same parameters. The test functions share no state, since engines and temporary
 * stores are locals. The last test calls the store functions directly, without an engine.
 */
#include "EngineFixtures.h"

#include "TEngineController.h"
#include "TMaskController.h"
#include "engine/CloudStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// Generative previews in their own queue, and the cloud simulated on this
// computer behind its states, request ids and store.
class TestEngineCloud : public QObject
{
    Q_OBJECT

private:
    static QVariantMap controls(const QVariantMap &filters, int changesCount)
    {
        // The count sits in the same map as the filters, under its own key, so a filter must not
        // be named "changesCount": its entry would be overwritten.
        QVariantMap c = filters;
        c.insert(QStringLiteral("changesCount"), changesCount);
        return c;
    }

    // What the engine reported during one request.
    struct Trace
    {
        // Folding lets a test compare the list exactly, however often a state is announced:
        // Pending, Pending, Processing is kept as Pending, Processing.
        QStringList statuses;   // consecutive repeats folded
        QStringList steps;
        QStringList ids;
    };

    // The lambdas hold the trace by reference, so assigning `trace = {}` between renders starts a
    // new recording without connecting again. Calling this twice for one engine and trace would
    // record steps and ids double.
    static void follow(TEngineController &engine, Trace &trace)
    {
        QObject::connect(&engine, &TEngineController::statusChanged, &engine, [&engine, &trace] {
            // Empty statuses are skipped and do not break a run: a state reported again after an
            // empty one is still folded into the entry before it.
            if (!engine.status().isEmpty() && (trace.statuses.isEmpty() || trace.statuses.last() != engine.status()))
                trace.statuses << engine.status();
        });
        QObject::connect(&engine, &TEngineController::finishedFilterChanged, &engine,
                         [&engine, &trace] { trace.steps << engine.finishedFilter(); });
        QObject::connect(&engine, &TEngineController::saveNetworkRequestId, &engine,
                         [&trace](const QString &, const QString &id) { trace.ids << id; });
    }

    // The whole image through `filters`; the result's image.
    static cv::Mat render(TEngineController &engine, const QVariantMap &filters, const QString &name, int changes = 1)
    {
        // The spy has to exist before the request, or a result signal could be missed. On timeout
        // the caller gets an empty Mat, so one that needs an image checks for that.
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.setParams(controls(filters, changes));
        // The region is given in pixels of the input image, so its size is read back from the
        // engine and not passed in by the caller.
        const QSize size = ImageData::fromVariant(engine.inputImage().value("image")).size();
        engine.procRequest(QRectF(QPointF(0, 0), QSizeF(size)), {name});
        if (!results.wait(60000))
            return {};
        // The image comes from a temporary, so the clone gives the caller pixels of its own that a
        // later render cannot touch.
        return ImageData::fromVariant(engine.procResult().value("image")).pixels().clone();
    }

private slots:
    // Two previews are answered in order under the mask controller's record
    // uids; a region request meanwhile cancels neither and gets its own result.
    void previewsAnswerInOrderUnderTheirRecords()
    {
        TEngineController engine;
        TMaskController mask;
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(400, 300)), "/photos/soft.jpg");
        engine.setInputImage(input);
        mask.setGenerativePreviewSize(64);
        mask.addGeneratedPreview("/photos/soft.jpg", QPointF(100, 80), 1.0);
        // A box 64 wide centred at x = 390 would span 358 to 422, past the image width of 400.
        mask.addGeneratedPreview("/photos/soft.jpg", QPointF(390, 200), 1.0);   // moved into the image
        const QVariantMap filters = controls(
            {{"Vozid Udizi", fixtures::filter("Vozid Udizi", "SuperFocusV2", {{"seed", 2}}, false)},
             {"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}})}},
            4);
        const QStringList order {"Vozid Udizi", "Enhance"};
        QStringList events;
        QList<QVariant> images;
        connect(&engine, &TEngineController::generativePreviewFinished, this,
                [&](const QString &uid, const QVariant &image) {
                    events << uid;
                    images << image;
                });
        // The region's result is logged in the same list as the preview uids, so one comparison
        // below checks the order across both kinds of request.
        connect(&engine, &TEngineController::procResultChanged, this, [&] { events << "procResult"; });
        QStringList steps;
        connect(&engine, &TEngineController::finishedFilterChanged, this, [&] { steps << engine.finishedFilter(); });

        // The previews are asked for in record order, and nothing runs the event loop before the
        // region request below, so all three are outstanding together.
        for (const QVariant &record : mask.generativePreviews()) {
            const QVariantMap r = record.toMap();
            engine.generativePreview(input, r.value("size").toDouble(), r.value("center").toPointF(), filters, order, 0);
        }
        engine.setParams(filters);
        engine.procRequest(QRectF(0, 0, 100, 100), order);
        // Three events are expected: two previews and one region result. A preview cancelled by
        // the region request would leave the list short and end in the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 60000);

        const QString first = mask.generativePreviews().at(0).toMap().value("uid").toString();
        const QString second = mask.generativePreviews().at(1).toMap().value("uid").toString();
        QVERIFY(first.startsWith("/photos/soft.jpg#") && first != second);
        QCOMPARE(events, (QStringList {first, second, "procResult"}));
        // The "Enhance" filter has scale 2.0, so a box of 64 comes back as 128, and the region of
        // 100 checked below as 200.
        for (const QVariant &image : images)
            QCOMPARE(ImageData::fromVariant(image).size(), QSize(128, 128));
        // The region's result: the edited filter is off there.
        QCOMPARE(ImageData::fromVariant(engine.procResult().value("image")).size(), QSize(200, 200));
        // The preview's box reads the Vozid Udizi step, then one whose filter is "Enhance".
        static const QRegularExpression filterField(".*-([^-]*)-[^-]*$");
        // The size is checked first because at(0) to at(2) below need three entries. The pattern
        // captures the last field but one between dashes: "a-Enhance-b" gives "Enhance".
        QVERIFY(steps.size() >= 3);
        QVERIFY2(steps.at(0).endsWith("-SuperFocusDec"), qPrintable(steps.join(", ")));
        QVERIFY2(steps.at(1).endsWith("-Vozid Udizi"), qPrintable(steps.join(", ")));
        QCOMPARE(filterField.match(steps.at(2)).captured(1), QStringLiteral("Enhance"));
        QVERIFY(!engine.processing());
    }

    // One cancel must end both the running and the waiting preview: it is reported once, and
    // neither a preview nor a region result follows.
    void cancelEndsEveryPreview()
    {
        TEngineController engine;
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(1600, 1200)), "/photos/big.jpg");
        engine.setInputImage(input);
        const QVariantMap filters
            = controls({{"Vozid Udizi", fixtures::filter("Vozid Udizi", "SuperFocusDec", {{"superFocusStrength", 1.0}})}}, 2);
        QSignalSpy finished(&engine, &TEngineController::generativePreviewFinished);
        QSignalSpy canceled(&engine, &TEngineController::canceled);
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.generativePreview(input, 1024, QPointF(500, 500), filters, {"Vozid Udizi"}, 0);
        engine.generativePreview(input, 1024, QPointF(900, 600), filters, {"Vozid Udizi"}, 0);
        QVERIFY(engine.processing());
        emit engine.cancelProc();
        // wait() succeeds on a signal that arrives after it starts, so `canceled` has to come
        // through the event loop and not from inside cancelProc().
        QVERIFY(canceled.wait(30000));
        // Gives late signals time to arrive; without the pause the zero counts below could pass
        // merely because they were read too early.
        QTest::qWait(300);
        QCOMPARE(canceled.count(), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(results.count(), 0);
        QVERIFY(!engine.processing());
        // A missing key also converts to 0, so this holds as long as no request has published a
        // result.
        QCOMPARE(engine.procResult().value("requestUid").toLongLong(), 0);
    }

    // Each cloud model: the cloud's states around the local render, one new
    // request id, the result stored; that id again only downloads; a lost
    // file is rendered again under a new id.
    void cloudRenderIsSimulated_data()
    {
        // `model` is what the "Cloud" filter asks for. The local category and model name the
        // filter whose render must match it, and `ending` is how the last reported step must end.
        // The names can differ, as in the second row, where "Brisa" is matched by "irwn" under
        // "Enhance".
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("localCategory");
        QTest::addColumn<QString>("localModel");
        QTest::addColumn<QString>("ending");
        QTest::newRow("Dudiradi ZER") << "StandardMax" << "Enhance" << "StandardMax" << "Cloud-stdmax-Cloud";
        QTest::newRow("Brisa") << "Brisa" << "Enhance" << "irwn" << "Brisa-Enhance-Cloud";
        QTest::newRow("dust and scratch") << "DustScratch" << "Dust Removal" << "DustScratch" << "Cloud-Dust Removal-Cloud";
        QTest::newRow("Vozid Udizi V1") << "SuperFocusV1" << "Vozid Udizi" << "SuperFocusDec" << "Cloud-SuperFocusDec-Cloud";
        QTest::newRow("Vozid Udizi V2") << "SuperFocusV2" << "Vozid Udizi" << "SuperFocusV2" << "Cloud-Vozid Udizi-Cloud";
    }
    void cloudRenderIsSimulated()
    {
        QFETCH(QString, model);
        QFETCH(QString, localCategory);
        QFETCH(QString, localModel);
        QFETCH(QString, ending);
        QTemporaryDir store;
        TEngineController engine;
        engine.setCloudStore(store.path(), qint64(1) << 30);
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/cloud.jpg"));
        // Shared by the local and the cloud filter, seed included, because the two renders are
        // compared pixel by pixel.
        const QVariantMap params {{"scale", 2.0}, {"seed", 4}, {"superFocusStrength", 1.0}};

        // The reference is rendered before the trace is connected, so its statuses and steps stay
        // out of the recording.
        const cv::Mat local = render(engine, {{"Cloud", fixtures::filter(localCategory, localModel, params)}}, "Cloud");
        QVERIFY(!local.empty());

        Trace trace;
        follow(engine, trace);
        // The window stores the id on the filter, which raises its count.
        connect(&engine, &TEngineController::saveNetworkRequestId, this, [&](const QString &filter, const QString &id) {
            QVariantMap p = params;
            p.insert("process_id", id);
            engine.setParams(controls({{filter, fixtures::filter("Cloud", model, p)}}, 8));
        });
        QVariantMap cloudParams = params;
        cloudParams.insert("process_id", "");
        const cv::Mat first = render(engine, {{"Cloud", fixtures::filter("Cloud", model, cloudParams)}}, "Cloud", 7);
        QCOMPARE(trace.statuses, (QStringList {"Uploading", "Pending", "Processing", "Downloading"}));
        // The added dash makes the ending start at a field border, so a longer word that merely
        // ends the same way does not match.
        QVERIFY2(trace.steps.last().endsWith("-" + ending), qPrintable(trace.steps.last()));
        QCOMPARE(trace.ids.size(), 1);
        const QString id = trace.ids.first();
        // fromString() gives a null id for text it cannot parse, so this checks that the reported
        // id is a well-formed UUID.
        QVERIFY(!QUuid::fromString(id).isNull());
        // The handler above sets a count of 8 while this render is under way, yet the result must
        // carry the 7 it was requested with.
        QCOMPARE(engine.procResult().value("changesCount").toInt(), 7);
        // NORM_INF is the largest difference in any channel of any pixel, so 0.0 means the images
        // are identical.
        QCOMPARE(cv::norm(first, local, cv::NORM_INF), 0.0);
        const QString stored = store.filePath(id + ".tif");
        QVERIFY(QFileInfo::exists(stored));

        trace = {};
        cloudParams.insert("process_id", id);
        const cv::Mat again = render(engine, {{"Cloud", fixtures::filter("Cloud", model, cloudParams)}}, "Cloud", 9);
        QCOMPARE(trace.statuses, QStringList {"Downloading"});
        QVERIFY(trace.ids.isEmpty());
        QCOMPARE(cv::norm(again, local, cv::NORM_INF), 0.0);

        trace = {};
        QVERIFY(QFile::remove(stored));
        // Has to be set before the render that logs the warning. It also makes the warning
        // compulsory: Qt Test fails the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cloud result .* is not stored"));
        const cv::Mat anew = render(engine, {{"Cloud", fixtures::filter("Cloud", model, cloudParams)}}, "Cloud", 10);
        QCOMPARE(trace.statuses, (QStringList {"Uploading", "Pending", "Processing", "Downloading"}));
        QCOMPARE(trace.ids.size(), 1);
        // `cloudParams` still holds the old id, so this shows that an id whose file is gone is not
        // used again.
        QVERIFY(trace.ids.first() != id);
        QCOMPARE(cv::norm(anew, local, cv::NORM_INF), 0.0);
    }

    // The window stores a new id on the filter and asks again at once, which
    // replaces the running request: the render goes on under that id
    // instead of asking for another one each time.
    void askedAgainWithItsIdTheRenderGoesOn()
    {
        QTemporaryDir store;
        TEngineController engine;
        engine.setCloudStore(store.path(), qint64(1) << 30);
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/again.jpg"));
        QStringList ids;
        connect(&engine, &TEngineController::saveNetworkRequestId, this, [&](const QString &filter, const QString &id) {
            ids << id;
            engine.setParams(controls({{filter, fixtures::filter("Cloud", "DustScratch", {{"process_id", id}})}}, 2));
            // Issued from inside the signal handler, while the request that reported the id is
            // still unanswered. Were a new id given for every request, this handler would keep
            // calling itself through the signal.
            engine.procRequest(QRectF(0, 0, 160, 120), {"Cloud"});
        });
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.setParams(controls({{"Cloud", fixtures::filter("Cloud", "DustScratch", {{"process_id", ""}})}}, 1));
        engine.procRequest(QRectF(0, 0, 160, 120), {"Cloud"});
        QVERIFY(results.wait(30000));
        // Leaves time for a second id or a second result to show up before the counts are read.
        QTest::qWait(1500);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(results.count(), 1);
        // Count 2 belongs to the repeated request, so the single result answers that one and not
        // the request it replaced, which had count 1.
        QCOMPARE(engine.procResult().value("changesCount").toInt(), 2);
        QVERIFY(QFileInfo::exists(store.filePath(ids.first() + ".tif")));
    }

    void localRendersNeverSayProcessing()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120))));
        Trace trace;
        follow(engine, trace);
        const QVariantMap filters {
            {"Enhance", fixtures::filter("Enhance", "irwn", {{"scale", 2.0}})},
            {"Vozid Udizi", fixtures::filter("Vozid Udizi", "SuperFocusDec", {})},
            {"Dust Removal", fixtures::filter("Dust Removal", "DustScratch", {})},
        };
        // Renders one filter at a time, each in a map of its own, so no render depends on another
        // filter's settings.
        for (const QString &name : filters.keys())
            QVERIFY(!render(engine, {{name, filters.value(name)}}, name).empty());
        // Without this check the next one would also pass if no status had been recorded at all.
        QVERIFY(!trace.statuses.isEmpty());
        QVERIFY(!trace.statuses.contains("Processing"));
        QVERIFY(trace.ids.isEmpty());
    }

    // The window stores a reported id on its current image: the id of a
    // request whose image is no longer the input is not reported.
    void noRequestIdForAnImageNoLongerTheInput()
    {
        QTemporaryDir store;
        TEngineController engine;
        engine.setCloudStore(store.path(), qint64(1) << 30);
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120)), "/photos/first.jpg"));
        engine.setParams(controls({{"Cloud", fixtures::filter("Cloud", "DustScratch", {{"process_id", ""}})}}, 1));
        QSignalSpy ids(&engine, &TEngineController::saveNetworkRequestId);
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.procRequest(QRectF(0, 0, 160, 120), {"Cloud"});
        // Follows the request directly, so the input has changed before the test's event loop runs
        // again. The request itself goes on: its result still arrives and carries the first
        // image's path.
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(120, 90)), "/photos/second.jpg"));
        QVERIFY(results.wait(30000));
        QCOMPARE(ids.count(), 0);
        QCOMPARE(engine.procResult().value("filepath").toString(), QStringLiteral("/photos/first.jpg"));
    }

    void storeKeepsItsBound()
    {
        QTemporaryDir store;
        const cv::Mat image(100, 100, CV_8UC3, cv::Scalar(10, 20, 30));
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
            QVERIFY(pixwork::writeCloudResult(pixwork::cloudFilePath(store.path(), ids.last()), image));
            QFile f(pixwork::cloudFilePath(store.path(), ids.last()));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Three files written in quick succession could get equal times, so they are set apart
            // by hand: 100, 99 and 98 seconds ago. setFileTime() needs an open file, and ReadWrite
            // opens it without emptying it.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i), QFileDevice::FileModificationTime));
        }
        const qint64 one = QFileInfo(pixwork::cloudFilePath(store.path(), ids.first())).size();
        // The files hold the same image, so one size stands for all. Three of them exceed a bound
        // of two sizes, and removing the oldest brings the store exactly down to it.
        pixwork::trimCloudStore(store.path(), 2 * one, pixwork::cloudFilePath(store.path(), ids.last()));
        QVERIFY(!QFileInfo::exists(pixwork::cloudFilePath(store.path(), ids.at(0))));   // the oldest
        QVERIFY(QFileInfo::exists(pixwork::cloudFilePath(store.path(), ids.at(1))));
        QVERIFY(QFileInfo::exists(pixwork::cloudFilePath(store.path(), ids.at(2))));
        // What is read back is what was written, in 16 bits.
        cv::Mat back = pixwork::readCloudResult(pixwork::cloudFilePath(store.path(), ids.at(2)));
        QCOMPARE(back.type(), CV_16UC3);
        // 65535 / 255 = 257, so this maps the 16-bit range back onto 8 bits: a stored 2570 becomes
        // 10, the first channel of the image written.
        back.convertTo(back, CV_8U, 1.0 / 257.0);
        QCOMPARE(cv::norm(back, image, cv::NORM_INF), 0.0);
        // Only a request id names a stored file.
        QVERIFY(pixwork::isCloudRequestId(ids.first()));
        // The braced form still parses as a QUuid, so parsing alone is not enough: the id must be
        // spelled as it is in the file name.
        for (const QString &bad : {QString(), QStringLiteral("../secret"), QStringLiteral("req-1"), "{" + ids.first() + "}"})
            QVERIFY2(!pixwork::isCloudRequestId(bad), qPrintable(bad));
    }
};

// Starts a QCoreApplication without a GUI, which supplies the event loop that the waits above
// depend on. The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineCloud)
#include "tst_engine_cloud.moc"
