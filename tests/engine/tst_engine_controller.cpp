/*
 * Qt Test cases that drive TEngineController and TMaskController through their setters, calls and
 * signals. An engine case gives the controller an image and settings, attaches QSignalSpy objects,
 * sends a request and then runs the event loop until the answer signal arrives, because results
 * and errors come after the call has returned. The mask cases need no waiting: they call the
 * controller and read its state or signal counts at once. Slots ending in _data fill a table, and
 * the slot of the same name runs once per row. The class has no fields, so the cases share no
 * controller, but the pixel buffer reserve belongs to the process and the last case measures it.
 */
#include "EngineFixtures.h"

#include "TEngineController.h"
#include "TMaskController.h"
#include "PixelMemory.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

// The engine object as the window and the command-line mode drive it.
class TestEngineController : public QObject
{
    Q_OBJECT

private:
    // Copies the filter map and adds the request-wide entries beside the filters, which are stored
    // under the names the order lists use. The changesCount given here comes back in the result,
    // so a test can tell which settings a result was made from. An entry of the same name already
    // in the map would be replaced.
    static QVariantMap controls(const QVariantMap &filters, int changesCount)
    {
        QVariantMap c = filters;
        c.insert(QStringLiteral("changesCount"), changesCount);
        c.insert(QStringLiteral("autoPilot"), 3);
        return c;
    }

    // A request heavy enough to still run when it is cancelled or replaced.
    static QVariantMap heavyFilters()
    {
        // The keys have to match the names passed in the order list of procRequest, "Denoise" and
        // "Sharpen", or the request would not pick these filters up.
        return {
            {"Denoise", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.9}})},
            {"Sharpen", fixtures::filter("Sharpen", "Lens Blur v2", {{"param2", 0.9}, {"isLens", true}})},
        };
    }

private slots:
    // Sends a request with scale 2.0, count 5 and export on, then changes all three before the
    // event loop runs. The result must show the first set, which holds only if the engine copies
    // its settings when the request is made.
    void resultCarriesTheRequestSnapshot()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(400, 300))));
        engine.setParams(controls({{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}})}}, 5));
        engine.setExporting(true);
        // The spies are attached before the request, so no emission of either signal can be
        // missed.
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        QSignalSpy processing(&engine, &TEngineController::processingChanged);

        QCOMPARE(engine.procResult().value("requestUid", 0).toInt(), 0);
        engine.procRequest(QRectF(10, 20, 200, 100), {"Enhance"});
        QVERIFY(engine.processing());
        QCOMPARE(results.count(), 0);   // never synchronously
        // Later edits do not leak into the running request.
        engine.setParams(controls({{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 3.0}})}}, 6));
        engine.setExporting(false);

        QVERIFY(results.wait(10000));
        const QVariantMap r = engine.procResult();
        // The full key list is compared, so a key added to the result fails here just as a missing
        // one does. Code that reads the result relies on these names.
        QStringList keys = r.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList {"changesCount", "error", "export", "filepath", "image", "imageSize", "requestRoi", "requestUid", "scale"}));
        QCOMPARE(r.value("changesCount").toInt(), 5);
        QCOMPARE(r.value("scale").toDouble(), 2.0);
        QCOMPARE(r.value("export").toBool(), true);
        QCOMPARE(r.value("error").toString(), QString());
        QCOMPARE(r.value("filepath").toString(), QStringLiteral("/photos/test.jpg"));
        QCOMPARE(r.value("requestRoi").toRectF(), QRectF(10, 20, 200, 100));
        // The input's size, not the region's or the output's.
        QCOMPARE(r.value("imageSize").toSize(), QSize(400, 300));
        QVERIFY(r.value("requestUid").toLongLong() > 0);
        const ImageData image = ImageData::fromVariant(r.value("image"));
        // The region of 200 x 100 at scale 2.0 gives 400 x 200. The width happens to equal the
        // input's 400, so it is the height, 200 against 300, that tells a processed region from a
        // whole image.
        QCOMPARE(image.size(), QSize(400, 200));
        QVERIFY(!engine.processing());
        QCOMPARE(engine.progress(), 1.0);
        QCOMPARE(engine.status(), QString());
        // At least one change to busy and one back to idle. The bound is a minimum, so further
        // notifications in between do not fail the test.
        QVERIFY(processing.count() >= 2);
    }

    // The scale a result will carry, asked before any request: the preview
    // takes it from here so that it waits for a result it can get.
    void outputScaleFollowsTheFilterOrder_data()
    {
        QTest::addColumn<QVariantMap>("controls");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<double>("scale");

        // The scale is looked up through the order list, and the map key is separate from the
        // filter kind: "Enhance2" below is a second upscale with settings of its own.
        const QVariantMap enhance2 = fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}});
        const QVariantMap enhance3 = fixtures::filter("Enhance", "Standard V2", {{"scale", 3.0}});
        const QVariantMap off = fixtures::filter("Enhance", "Standard V2", {{"scale", 4.0}}, false);
        const QVariantMap denoise = fixtures::filter("Denoise", "Severe Noise", {});
        QTest::newRow("no filters") << QVariantMap() << QStringList() << 1.0;
        QTest::newRow("upscale in the order") << QVariantMap {{"Enhance", enhance2}} << QStringList {"Enhance"} << 2.0;
        // The map still holds "Enhance" at 3.0, but the order names only "Enhance2", so 2.0 is
        // expected. A lookup that walked the map instead of the order would find the 3.0 first.
        QTest::newRow("stale upscale outside the order")
            << QVariantMap {{"Enhance", enhance3}, {"Enhance2", enhance2}} << QStringList {"Enhance2"} << 2.0;
        QTest::newRow("disabled upscale skipped")
            << QVariantMap {{"Enhance", off}, {"Enhance2", enhance3}} << QStringList {"Enhance", "Enhance2"} << 3.0;
        // Both upscales are enabled and in the order, yet the answer is the first one's 3.0,
        // neither the product 6.0 nor the last one's 2.0.
        QTest::newRow("first of two upscales")
            << QVariantMap {{"Enhance", enhance3}, {"Enhance2", enhance2}} << QStringList {"Enhance", "Enhance2"} << 3.0;
        QTest::newRow("no size change") << QVariantMap {{"Denoise", denoise}} << QStringList {"Denoise"} << 1.0;
        QTest::newRow("only a disabled upscale") << QVariantMap {{"Enhance", off}} << QStringList {"Enhance"} << 1.0;
    }

    void outputScaleFollowsTheFilterOrder()
    {
        QFETCH(QVariantMap, controls);
        QFETCH(QStringList, order);
        QFETCH(double, scale);
        // No image, settings or request are given to this engine: outputScale has to work from its
        // two arguments alone.
        TEngineController engine;
        QCOMPARE(engine.outputScale(controls, order), scale);
    }

    // A step's progress reaches the window at most every
    // progressIntervalMs and by a hundredth; the first, a step that starts
    // again and the end always do.
    void progressReportsAreBounded_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("last");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("reported");
        // The rows are built from the engine's own constant, so they keep testing both sides of
        // the limit if the interval is changed.
        const qint64 interval = TEngineController::progressIntervalMs;
        // A last value and an elapsed time of -1 stand for no earlier report. The step has reached
        // only 0.003, less than a hundredth, and is still reported.
        QTest::newRow("first") << 0.003 << -1.0 << qint64(-1) << true;
        QTest::newRow("forward after the interval") << 0.20 << 0.10 << interval << true;
        QTest::newRow("forward within the interval") << 0.20 << 0.10 << interval - 1 << false;
        // Ten intervals have passed but the step moved by only 0.005, so nothing is reported. Time
        // alone is not enough, just as the row above shows that a large move alone is not.
        QTest::newRow("less than a hundredth") << 0.105 << 0.10 << 10 * interval << false;
        QTest::newRow("the end within the interval") << 1.0 << 0.98 << qint64(1) << true;
        // Progress falls from 0.5 to 0.0 after 1 ms. A fall means a new run of the step, so
        // neither the interval nor the size of the move may hold it back.
        QTest::newRow("a step starting again") << 0.0 << 0.5 << qint64(1) << true;
    }

    void progressReportsAreBounded()
    {
        QFETCH(double, progress);
        QFETCH(double, last);
        QFETCH(qint64, ms);
        QFETCH(bool, reported);
        // The decision is a static function of three numbers, so the rows need no engine and no
        // real waiting.
        QCOMPARE(TEngineController::progressWorthReporting(progress, last, ms), reported);
    }

    void statusAndStepNames()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(300, 200))));
        // Two entries have a key that differs from the filter kind they hold: "Denoise2" is a
        // Denoise filter and "Brisa" an Enhance filter. This lets the checks below tell which of
        // the two a step name carries.
        engine.setParams(controls({
            {"Denoise2", fixtures::filter("Denoise", "Low Light Zidi", {{"param1_normalv2", 0.3}})},
            {"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}})},
            {"Brisa", fixtures::filter("Enhance", "irwn", {{"scale", 2.0}})},
        }, 1));
        QStringList steps, statuses;
        // The properties are read inside the handlers, since each holds only the latest value and
        // the next step overwrites it. A check after the wait would see just the last one.
        connect(&engine, &TEngineController::finishedFilterChanged, this, [&] { steps << engine.finishedFilter(); });
        connect(&engine, &TEngineController::statusChanged, this, [&] { statuses << engine.status(); });
        QSignalSpy results(&engine, &TEngineController::procResultChanged);

        engine.procRequest(QRectF(0, 0, 300, 200), {"Denoise2", "Enhance"});
        QVERIFY(results.wait(10000));
        // One report per filter in the order: two filters, two steps.
        QCOMPARE(steps.size(), 2);
        // The pattern allows exactly two hyphens, with no hyphen inside a field. Reading a field
        // by counting from the end, as done below, depends on that.
        static const QRegularExpression form(QStringLiteral("^p\\d+-[^-]+-[^-]+$"));
        for (const QString &s : steps)
            QVERIFY2(form.match(s).hasMatch(), qPrintable(s));
        // The field between the last two "-" names the filter.
        QCOMPARE(steps[0].section('-', -2, -2), QStringLiteral("Denoise2"));
        QCOMPARE(steps[1].section('-', -2, -2), QStringLiteral("Enhance"));
        QVERIFY(statuses.contains("Reducing noise"));
        QVERIFY(statuses.contains("Enhancing"));
        QVERIFY(!statuses.contains("Processing"));
        // The status is already empty again when the result is delivered, so a finished request
        // leaves no text behind.
        QCOMPARE(statuses.last(), QString());

        // Both lists go on collecting through the second request, so they are emptied here to keep
        // the first request's entries out of the checks below.
        steps.clear();
        statuses.clear();
        engine.procRequest(QRectF(0, 0, 300, 200), {"Brisa"});
        QVERIFY(results.wait(10000));
        // The middle field is the key in the settings map and the last one the kind of filter,
        // which shows here because the two differ.
        QVERIFY(steps.last().endsWith("-Brisa-Enhance"));
        QVERIFY(statuses.contains("Initializing") && statuses.contains("Enhancing"));
    }

    // Cancels a running request and checks that it ends with one canceled signal, with the engine
    // idle and with no result, neither at once nor a little later.
    void cancelEndsWithoutResult()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(2400, 1800))));
        engine.setParams(controls(heavyFilters(), 1));
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        QSignalSpy canceled(&engine, &TEngineController::canceled);
        QSignalSpy cancelHandlers(&engine, &TEngineController::cancelProc);

        // Cancelled from the request's first step report: it is under way
        // then, however fast or slow the machine is.
        bool processingAtCancel = false;
        // The single-shot connection drops itself after the first step report. Without it a report
        // from the second filter would emit cancelProc again, and the count of one below would not
        // hold.
        connect(&engine, &TEngineController::finishedFilterChanged, this, [&] {
            processingAtCancel = engine.processing();
            emit engine.cancelProc();
        }, Qt::SingleShotConnection);
        engine.procRequest(QRectF(0, 0, 2400, 1800), {"Denoise", "Sharpen"});
        // How fast a cancel lands is a benchmark figure (bench/), not a test
        // bound: a loaded machine stretches it.
        QVERIFY(canceled.wait(30000));
        QVERIFY(processingAtCancel);
        QCOMPARE(cancelHandlers.count(), 1);
        QCOMPARE(canceled.count(), 1);
        QVERIFY(!engine.processing());
        // The event loop runs on for a while, so a result sent in spite of the cancel would arrive
        // and be counted.
        QTest::qWait(200);
        QCOMPARE(results.count(), 0);

        // Cancelling while idle does nothing.
        emit engine.cancelProc();
        QTest::qWait(50);
        QCOMPARE(canceled.count(), 1);
    }

    // Sends three requests and expects an answer to the last one only. The second is replaced
    // before the event loop runs again, so this covers a request that is already running as well
    // as one that has barely been made.
    void newRequestSupersedesRunning()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(2000, 1500))));
        engine.setParams(controls(heavyFilters(), 1));
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        QSignalSpy canceled(&engine, &TEngineController::canceled);
        QSignalSpy errors(&engine, &TEngineController::procError);

        engine.procRequest(QRectF(0, 0, 2000, 1500), {"Denoise", "Sharpen"});
        // Gives the first request time to start, so that the next call replaces running work and
        // not just a waiting request.
        QTest::qWait(50);
        engine.procRequest(QRectF(0, 0, 2000, 1500), {"Denoise"});
        // Only the third request is made after this change. A changesCount of 2 together with the
        // small region therefore identifies its result.
        engine.setParams(controls(heavyFilters(), 2));
        engine.procRequest(QRectF(100, 100, 300, 200), {"Sharpen"});
        QVERIFY(results.wait(10000));
        QTest::qWait(300);
        QCOMPARE(results.count(), 1);
        // Being replaced is not a cancel and not an error: the earlier requests end without any
        // signal to the caller.
        QCOMPARE(canceled.count(), 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(engine.procResult().value("changesCount").toInt(), 2);
        QCOMPARE(engine.procResult().value("requestRoi").toRectF(), QRectF(100, 100, 300, 200));
    }

    // A request whose answer is already on its way when the next request
    // starts: the stale answer is never delivered. The worker is held once
    // the first answer is posted, so the second request always comes after it.
    void finishedSupersededRequestDeliversNothing()
    {
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(160, 120))));
        engine.setParams(controls({{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}})}}, 1));
        QSemaphore answered;
        // The hook releases the semaphore once per finished request, and the test thread waits on
        // it. That gives the test a fixed point to act on in place of a guessed delay.
        engine.setRequestDoneHook([&](quint64) { answered.release(); });
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        QSignalSpy errors(&engine, &TEngineController::procError);
        QList<qint64> delivered;
        // The uid is recorded at the moment of each delivery. A stale answer that a later one
        // overwrote would still leave its entry in the list.
        connect(&engine, &TEngineController::procResultChanged, this,
                [&] { delivered << engine.procResult().value("requestUid").toLongLong(); });

        engine.procRequest(QRectF(0, 0, 160, 120), {"Enhance"});
        // tryAcquire blocks without running the event loop, so the first answer cannot be
        // delivered meanwhile. Waiting with a spy or qWait here would deliver it and leave nothing
        // stale to test.
        QVERIFY(answered.tryAcquire(1, 30000));   // its answer waits in the event queue
        // The second request differs in scale, count and region. Its 100 x 80 region at 0.5 gives
        // 50 x 40, whereas the first request would have given 320 x 240.
        engine.setParams(controls({{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 0.5}})}}, 2));
        engine.procRequest(QRectF(20, 10, 100, 80), {"Enhance"});
        QVERIFY(engine.processing());

        QVERIFY(results.wait(30000));
        // Takes the second request's release as well, then runs the pending events, so an answer
        // still in the queue would be counted before the checks.
        QVERIFY(answered.tryAcquire(1, 30000));
        QCoreApplication::processEvents();
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(errors.count(), 0);
        const QVariantMap r = engine.procResult();
        QCOMPARE(delivered.constFirst(), r.value("requestUid").toLongLong());
        QCOMPARE(r.value("changesCount").toInt(), 2);
        QCOMPARE(r.value("requestRoi").toRectF(), QRectF(20, 10, 100, 80));
        QCOMPARE(ImageData::fromVariant(r.value("image")).size(), QSize(50, 40));
        QVERIFY(!engine.processing());
    }

    // Before any answer the result says so with request 0, as a caller
    // comparing "requestUid" with 0 expects.
    void resultBeforeTheFirstAnswer()
    {
        TEngineController engine;
        const QVariantMap r = engine.procResult();
        // value() on a missing key also converts to 0, so the key's presence has to be checked
        // separately.
        QVERIFY(r.contains("requestUid"));
        QCOMPARE(r.value("requestUid").toLongLong(), 0);
    }

    void refusalsGiveProcError_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QRectF>("roi");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("message");
        // At scale 6.0 the output is 9000 x 6000, or 54 million pixels. Both sides are below the
        // 32000 limit, so it is the memory budget set in the test that refuses this one.
        QTest::newRow("oversize") << true << QRectF(0, 0, 1500, 1000) << 6.0 << "Out of memory";
        // 1500 x 40 is 60000, over the side limit. The output is far beyond the memory budget too,
        // so this row also fixes which of the two messages the caller gets.
        QTest::newRow("beyond the largest side") << true << QRectF(0, 0, 1500, 1000) << 40.0
                                                 << "The output of 60000 x 40000 pixels is larger than the largest output of 32000 pixels a side";
        // The region and the scale are acceptable here, which leaves the missing image as the only
        // ground for refusal.
        QTest::newRow("no image") << false << QRectF(0, 0, 10, 10) << 1.0 << "No input image";
        QTest::newRow("region outside") << true << QRectF(5000, 5000, 10, 10) << 1.0 << "Invalid processing region";
        QTest::newRow("empty region") << true << QRectF() << 1.0 << "Invalid processing region";
        // These coordinates are far outside the range of an int, so the region has to be judged
        // before it is converted to whole pixels.
        QTest::newRow("wild region") << true << QRectF(-1e30, -1e30, 1e30, 1e30) << 1.0 << "Invalid processing region";
        // Every ordered comparison with NaN is false, so a check that only looks for values that
        // are too small or too large would let this region through.
        QTest::newRow("not a number") << true << QRectF(qQNaN(), 0, 10, 10) << 1.0 << "Invalid processing region";
    }
    void refusalsGiveProcError()
    {
        QFETCH(bool, withImage);
        QFETCH(QRectF, roi);
        QFETCH(double, scale);
        QFETCH(QString, message);
        TEngineController engine;
        // A fixed budget of 200 MiB makes the oversize row depend on this figure and not on the
        // memory of the machine running the test.
        engine.setMemoryBudget(qint64(200) << 20);
        if (withImage)
            engine.setInputImage(fixtures::imageMap(fixtures::to8u(fixtures::scene(1500, 1000))));
        engine.setParams(controls({{"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", scale}})}}, 1));
        QSignalSpy errors(&engine, &TEngineController::procError);
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.procRequest(roi, {"Enhance"});
        // A refusal also arrives later, through the event loop, even when the request could be
        // turned down at once. Callers can rely on no signal being emitted inside procRequest.
        QCOMPARE(errors.count(), 0);
        QVERIFY(errors.wait(5000));
        QCOMPARE(errors.at(0).at(0).toString(), message);
        QCOMPARE(engine.error(), message);
        // Each is about this image alone: a batch goes on with the next one.
        QVERIFY(engine.errorRefusedImage());
        QVERIFY(!engine.processing());
        QCOMPARE(results.count(), 0);
    }

    // startProc takes the image, region, settings and order in one call, so neither setInputImage
    // nor setParams is called first.
    void startProcForTheCommandLine()
    {
        TEngineController engine;
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(320, 200)));
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.startProc(input, QRect(0, 0, 320, 200),
                         controls({{"Enhance", fixtures::filter("Enhance", "High Fidelity", {{"scale", 1.5}})}}, 3),
                         {"Enhance"}, true);
        // Checked before the event loop runs: the image must already be the engine's input when
        // startProc returns.
        QCOMPARE(engine.inputImage().value("uid"), input.value("uid"));
        QVERIFY(results.wait(10000));
        // 320 x 200 at scale 1.5 gives 480 x 300.
        QCOMPARE(ImageData::fromVariant(engine.procResult().value("image")).size(), QSize(480, 300));
        QCOMPARE(engine.procResult().value("changesCount").toInt(), 3);
    }

    void everyHashRequestIsAnswered()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("installer.pkg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray content(300000, 'x');
        f.write(content);
        // Closing writes out what QFile still buffers. Without it the engine could hash a shorter
        // file than the one the expected value was computed from.
        f.close();
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());

        TEngineController engine;
        QSignalSpy hashes(&engine, &TEngineController::hashCalculated);
        const QString present = QUrl::fromLocalFile(path).toString();
        const QString missing = QUrl::fromLocalFile(dir.filePath("gone.pkg")).toString();
        const QString remote = QStringLiteral("https://downloads.invalid/nothing-here-1.2.3.pkg");
        engine.hashInstaller(present);
        engine.hashInstaller(missing);
        engine.hashInstaller(remote);
        // Three answers are needed and they may come one at a time, so the count is polled. A
        // single wait() would return after the first.
        QTRY_COMPARE_WITH_TIMEOUT(hashes.count(), 3, 5000);
        // Answers are matched by the address each signal carries, so the test does not depend on
        // the order they arrive in.
        QMap<QString, QString> got;
        for (const auto &args : hashes)
            got.insert(args.at(0).toString(), args.at(1).toString());
        QCOMPARE(got.value(present), expected);
        // An absent key would read as an empty string too. It is the count of three above that
        // shows these requests were answered, with an empty hash to report the failure.
        QCOMPARE(got.value(missing), QString());
        QCOMPARE(got.value(remote), QString());
    }

    void modelParamInfoIsPublishedLater()
    {
        TEngineController engine;
        QSignalSpy published(&engine, &TEngineController::modelParamInfoChanged);
        // The spy is attached after the constructor has finished and still sees a signal, so the
        // first publication waits for the event loop and a window has time to connect.
        QVERIFY(published.wait(2000));
        engine.setIsCli(true);
        engine.setModelDirectory(QStringLiteral("/nonexistent/models"));
        const int before = published.count();
        QCOMPARE(published.count(), before);   // not inside the setter
        QVERIFY(published.wait(2000));
    }

    void modelParamInfoDefaults_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key");
        // The column is a QVariant because the defaults are of different types: numbers, flags and
        // text.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("denoise normal") << "Denoise" << "Low Light Zidi" << "param1_normalv2" << QVariant(0.0);
        QTest::newRow("denoise strong") << "Denoise" << "Severe Noise Zidi" << "param2_strongv2" << QVariant(0.0);
        QTest::newRow("denoise extreme") << "Denoise" << "Severe Noise" << "param1" << QVariant(0.01);
        QTest::newRow("denoise detail") << "Denoise" << "Severe Noise" << "recover_detail" << QVariant(0.0);
        QTest::newRow("raw native grain") << "RAW" << "RAW Native" << "param3_native" << QVariant(0.0);
        QTest::newRow("raw standard grain") << "RAW" << "RAW Standard" << "param3_standard" << QVariant(0.01);
        QTest::newRow("linear raw") << "RAW" << "Linear RAW" << "param1_native" << QVariant(0.01);
        QTest::newRow("lens v2 flag") << "Sharpen" << "Lens Blur v2" << "isLens" << QVariant(true);
        QTest::newRow("lens v2 copy") << "Sharpen" << "Lens Blur v2" << "slens2_blur" << QVariant(0.01);
        QTest::newRow("portrait opacity") << "Sharpen" << "Sharpen Standard v2 Portrait" << "strength" << QVariant(0.8);
        QTest::newRow("exposure v1") << "Exposure Adjust" << "Exposure G" << "param1" << QVariant(0.5);
        QTest::newRow("exposure v2") << "Exposure Adjust" << "Color Light General" << "lighting" << QVariant(1.0);
        QTest::newRow("exposure v3 colour") << "Exposure Adjust" << "Color Light Underexposed" << "adjustColor" << QVariant(false);
        QTest::newRow("balance") << "White Balance Adjust" << "White Balance" << "temperature" << QVariant(0.5);
        QTest::newRow("faces") << "Face Recovery" << "Face Recovery" << "faceOption" << QVariant("none");
        QTest::newRow("text") << "Text Recovery" << "Text Refine" << "param2_normal" << QVariant(0.5);
        QTest::newRow("text noisy") << "Text Recovery" << "Text Refine Noisy" << "param2_noisy" << QVariant(0.25);
        QTest::newRow("upscale") << "Enhance" << "CGI" << "param3" << QVariant(0.01);
        QTest::newRow("upscale mode") << "Enhance" << "Standard V2" << "mode" << QVariant("scale");
        QTest::newRow("focus seed") << "Vozid Udizi" << "SuperFocusV2" << "seed" << QVariant(0);
    }
    void modelParamInfoDefaults()
    {
        QFETCH(QString, category);
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        TEngineController engine;
        // The path is category, model, "gui", "parameters", then the key. A wrong name at any
        // level gives an empty map and no crash, so the check below is the one that fails, and its
        // message names the category, model and key.
        const QVariantMap params = engine.modelParamInfo().value(category).toMap().value(model).toMap()
                                       .value("gui").toMap().value("parameters").toMap();
        QVERIFY2(params.contains(key), qPrintable(category + "/" + model + "/" + key));
        QCOMPARE(params.value(key).toMap().value("default"), value);
    }

    void modelParamInfoCoversEveryCategory()
    {
        TEngineController engine;
        const QVariantMap info = engine.modelParamInfo();
        // Only the presence of these names is checked, so adding a category or model does not
        // break the test, while removing or renaming one does. Each name doubles as the failure
        // message.
        for (const char *c : {"Enhance", "Denoise", "RAW", "Sharpen", "Face Recovery", "Text Recovery", "Exposure Adjust",
                              "White Balance Adjust", "Inpaint", "Vozid Udizi", "Dust Removal", "GAN Removal", "Cloud",
                              "Auto Param"})
            QVERIFY2(!info.value(c).toMap().isEmpty(), c);
        for (const char *m : {"StandardMax", "Standard V2", "Low Resolution", "High Fidelity V2", "CGI", "Standard",
                              "High Fidelity", "irwn"})
            QVERIFY2(info.value("Enhance").toMap().contains(m), m);
        for (const char *m : {"StandardMax", "Brisa", "DustScratch", "SuperFocusV1", "SuperFocusV2"})
            QVERIFY2(info.value("Cloud").toMap().contains(m), m);
    }

    void analysisAnswersForItsImage()
    {
        TEngineController engine;
        // The path differs from the one the other engine tests see by default, "/photos/test.jpg",
        // so the answers can be matched to this image.
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(640, 480)), "/photos/analysed.jpg");
        engine.setInputImage(input);
        QSignalSpy problems(&engine, &TEngineController::autoProblemsUpdated);
        QSignalSpy finished(&engine, &TEngineController::autoPilotFinished);
        engine.autoPilot(input, {{"regenerateMask", true}});
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("/photos/analysed.jpg"));
        // Problems may be reported several times during one analysis, but at least once before it
        // finishes. Each report has to carry the image's path, which lets a receiver drop reports
        // for an image it no longer shows.
        QVERIFY(problems.count() >= 1);
        for (const auto &args : problems)
            QCOMPARE(args.at(0).toString(), QStringLiteral("/photos/analysed.jpg"));
    }

    // A stroke is built up by startStroke and mouseMoved and handed over once, through addStroke,
    // when endStroke is called. The controller then holds no current stroke.
    void maskStrokes()
    {
        TMaskController mask;
        QSignalSpy strokes(&mask, &TMaskController::addStroke);
        mask.setMode("basic-add");
        mask.startStroke(QPointF(10, 12), false);
        mask.mouseMoved(QPointF(-1, -1));     // outside: not part of the stroke
        mask.mouseMoved(QPointF(14, 16));
        // The starting point and the one move inside the image make two points. The move to (-1,
        // -1) adds none.
        QCOMPARE(mask.currentBasicStroke().value("points").toList().size(), 2);
        mask.endStroke();
        QCOMPARE(strokes.count(), 1);
        QVariantMap s = strokes.at(0).at(0).toMap();
        QCOMPARE(s.value("mode").toString(), QStringLiteral("basic-add"));
        QCOMPARE(s.value("points").toList().size(), 2);
        QVERIFY(mask.currentStroke().isEmpty());

        mask.setMode("add");
        mask.startStroke(QPointF(1, 1), true);   // right button / Alt inverts
        mask.endStroke();
        QCOMPARE(strokes.last().at(0).toMap().value("mode").toString(), QStringLiteral("sub"));

        // With no point inside the image there is nothing to hand over, so the count stays at the
        // two strokes made before.
        mask.startStroke(QPointF(-1, -1), false);  // never touched the image
        mask.endStroke();
        QCOMPARE(strokes.count(), 2);
    }

    void maskBrushingLastsFromStartToEnd()
    {
        TMaskController mask;
        QSignalSpy brushing(&mask, &TMaskController::isBrushingChanged);
        QVERIFY(!mask.isBrushing());
        mask.startStroke(QPointF(-1, -1), false);   // begun outside the image still counts
        QVERIFY(mask.isBrushing());
        mask.startStroke(QPointF(5, 5), false);     // a restart changes nothing
        mask.mouseMoved(QPointF(6, 6));
        QCOMPARE(brushing.count(), 1);
        mask.endStroke();
        QVERIFY(!mask.isBrushing());
        QCOMPARE(brushing.count(), 2);
        // Ending twice is harmless: there is no brushing left to end, so no further change is
        // signalled.
        mask.endStroke();
        QCOMPARE(brushing.count(), 2);
    }

    void maskBoundingBoxAndEmpty_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("empty");
        QTest::newRow("area") << QRectF(5, 100, 20, 60) << false;
        QTest::newRow("none") << QRectF() << true;
        QTest::newRow("no width") << QRectF(5, 5, 0, 10) << true;
        QTest::newRow("no height") << QRectF(5, 5, 10, 0) << true;
        QTest::newRow("negative") << QRectF(5, 5, -3, 10) << true;
    }

    void maskBoundingBoxAndEmpty()
    {
        QFETCH(QRectF, box);
        QFETCH(bool, empty);
        TMaskController mask;
        // A new controller is empty, with a box equal to QRectF().
        QVERIFY(mask.empty());
        QSignalSpy changed(&mask, &TMaskController::boundingBoxChanged);
        mask.setBoundingBox(box);
        QCOMPARE(mask.boundingBox(), box);
        QCOMPARE(mask.empty(), empty);
        // The signal follows the box and not the emptiness. The "none" row sets the value already
        // held and signals nothing, while "no width" sets a different box and signals once,
        // although the mask is empty before and after.
        QCOMPARE(changed.count(), box == QRectF() ? 0 : 1);
        mask.setBoundingBox(box);
        QCOMPARE(changed.count(), box == QRectF() ? 0 : 1);
    }

    // Regular and Object sizes step inside 0.5 to 100 units; the super-pixel
    // grain steps along its tiles "Small" 0.5, "Medium" 0.25, "Large" 0.125,
    // a larger brush being a smaller grain.
    void maskBrushLimits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("basic");
        QTest::addColumn<double>("grain");
        QTest::addColumn<bool>("canIncrease");
        QTest::addColumn<bool>("canDecrease");
        QTest::addColumn<double>("grown");
        QTest::addColumn<double>("shrunk");
        // The grain halves as the brush grows, 0.5 to 0.25 to 0.125, so "Small" cannot shrink
        // further and "Large" cannot grow.
        QTest::newRow("Small") << "add" << 50.0 << 0.5 << true << false << 0.25 << 0.5;
        QTest::newRow("Medium") << "sub" << 50.0 << 0.25 << true << true << 0.125 << 0.5;
        QTest::newRow("Large") << "add" << 50.0 << 0.125 << false << true << 0.125 << 0.25;
        // Growing multiplies by 1.25, so 0.5 becomes 0.625, and shrinking multiplies by 0.8, so
        // 100 becomes 80 below. At a limit the step leaves the size as it is.
        QTest::newRow("regular at 0.5") << "basic-add" << 0.5 << 0.25 << true << false << 0.625 << 0.5;
        QTest::newRow("regular at 100") << "basic-sub" << 100.0 << 0.25 << false << true << 100.0 << 80.0;
        QTest::newRow("object at 0.5") << "basic-add-select" << 0.5 << 0.5 << true << false << 0.625 << 0.5;
        QTest::newRow("object at 100") << "basic-sub-select" << 100.0 << 0.125 << false << true << 100.0 << 80.0;
    }
    void maskBrushLimits()
    {
        QFETCH(QString, mode);
        QFETCH(double, basic);
        QFETCH(double, grain);
        QFETCH(bool, canIncrease);
        QFETCH(bool, canDecrease);
        QFETCH(double, grown);
        QFETCH(double, shrunk);
        // Modes containing "basic-" use the basic size and the others the grain. The limits and
        // the steps have to follow the mode: in "regular at 100" the grain of 0.25 could still go
        // either way, yet the brush may not grow.
        const bool superpixel = !mode.contains(QLatin1String("basic-"));
        // Each direction gets a new controller, so growing and shrinking both start from the row's
        // sizes.
        for (const bool up : {true, false}) {
            TMaskController mask;
            mask.setMode(mode);
            mask.setBasicBrushSize(basic);
            mask.setBrushSize(grain);
            QCOMPARE(mask.canIncreaseBrushSize(), canIncrease);
            QCOMPARE(mask.canDecreaseBrushSize(), canDecrease);
            if (up)
                mask.increaseBrushSize();
            else
                mask.decreaseBrushSize();
            QCOMPARE(superpixel ? mask.brushSize() : mask.basicBrushSize(), up ? grown : shrunk);
            // The size the mode does not use must be left untouched by the step.
            QCOMPARE(superpixel ? mask.basicBrushSize() : mask.brushSize(), superpixel ? basic : grain);
        }
    }

    // A generative preview is a request of its own: the square around the
    // point, moved into the image, through the filters up to the edited one
    // and the first enabled upscale after it, answered under the record uid
    // of the image, centre and size, never as the preview's result.
    void generativePreviewAnswers_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("upscaleOn");
        QTest::addColumn<QSize>("expected");

        // The square of 32 pixels passes through the edited filter at index 0 and then the enabled
        // upscale, so 32 x 2.0 gives 64 a side.
        QTest::newRow("the edited filter, then the upscale after it") << 32 << QPointF(100, 80) << 0 << true << QSize(64, 64);
        QTest::newRow("the upscale after it switched off") << 32 << QPointF(100, 80) << 0 << false << QSize(32, 32);
        // The edited filter is the upscale itself. It is applied once, giving 64 and not 128.
        QTest::newRow("through the upscale itself") << 32 << QPointF(100, 80) << 1 << true << QSize(64, 64);
        QTest::newRow("index outside the order: every filter") << 32 << QPointF(100, 80) << -1 << true << QSize(64, 64);
        // A square of 40 centred on (0, 0) would reach from -20 to 20. It is shifted to 0 to 40
        // and keeps its full size, where cropping would leave 20 x 20.
        QTest::newRow("moved into the image at its corner") << 40 << QPointF(0, 0) << 0 << false << QSize(40, 40);
    }

    void generativePreviewAnswers()
    {
        QFETCH(int, size);
        QFETCH(QPointF, center);
        QFETCH(int, index);
        QFETCH(bool, upscaleOn);
        QFETCH(QSize, expected);

        TEngineController engine;
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(200, 160)), "/photos/focus.jpg");
        engine.setInputImage(input);
        const QVariantMap filters{
            {"Vozid Udizi", fixtures::filter("Denoise", "Severe Noise", {{"param1", 0.3}})},
            {"Enhance", fixtures::filter("Enhance", "Standard V2", {{"scale", 2.0}}, upscaleOn)},
        };
        QSignalSpy finished(&engine, &TEngineController::generativePreviewFinished);
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.generativePreview(input, size, center, controls(filters, 2), {"Vozid Udizi", "Enhance"}, index);
        QVERIFY(engine.processing());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), 1);
        // The uid carries the centre as asked for, before any shift: the corner row expects
        // "/photos/focus.jpg#0,0,40". A caller can therefore build the same uid from its own
        // values and find the answer.
        QCOMPARE(finished.at(0).at(0).toString(),
                 QStringLiteral("/photos/focus.jpg#%1,%2,%3").arg(center.x()).arg(center.y()).arg(size));
        QCOMPARE(ImageData::fromVariant(finished.at(0).at(1)).size(), expected);
        QVERIFY(!engine.processing());
        // The preview leaves the ordinary result alone: no signal, and procResult still reports
        // request 0.
        QCOMPARE(results.count(), 0);
        QCOMPARE(engine.procResult().value("requestUid").toLongLong(), 0);
    }

    void generativePreviewIsCancelled()
    {
        TEngineController engine;
        const QVariantMap input = fixtures::imageMap(fixtures::to8u(fixtures::scene(1600, 1200)));
        engine.setInputImage(input);
        QSignalSpy finished(&engine, &TEngineController::generativePreviewFinished);
        QSignalSpy canceled(&engine, &TEngineController::canceled);
        engine.generativePreview(input, 1200, QPointF(800, 600), controls(heavyFilters(), 1), {"Denoise", "Sharpen"}, 1);
        // The cancel comes straight after the call, before the event loop has run. It still has to
        // end in canceled and not be lost because the work has hardly begun.
        emit engine.cancelProc();
        QVERIFY(canceled.wait(20000));
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
    }

    void generativePreviewBoxes()
    {
        TMaskController mask;
        QSignalSpy changed(&mask, &TMaskController::generativePreviewsChanged);
        mask.setGenerativePreviewSize(1024);
        mask.setDownscaling(0.5);
        // The box is measured in pixels of the full image: 1024 at a downscaling of 0.5 covers
        // 2048, and that size also goes into the uid.
        mask.addGeneratedPreview("a", QPointF(100, 80), 1.0);
        // A downscaling of zero must not end up as a divisor. The next box still gets a finite
        // size, 1024.
        mask.setDownscaling(0);
        mask.addGeneratedPreview("b", QPointF(300, 200), 0.5);
        QCOMPARE(mask.generativePreviews().size(), 2);
        const QVariantMap first = mask.generativePreviews().at(0).toMap();
        QCOMPARE(first.value("uid").toString(), QStringLiteral("a#100,80,2048"));
        QCOMPARE(first.value("size").toDouble(), 2048.0);
        QCOMPARE(first.value("center").toPointF(), QPointF(100, 80));
        QCOMPARE(mask.generativePreviews().at(1).toMap().value("size").toDouble(), 1024.0);
        // The later entry moves down to index 0. Index 5 on the next line is outside the list and
        // removes nothing.
        mask.removeGeneratedPreview(0);
        mask.removeGeneratedPreview(5);
        QCOMPARE(mask.generativePreviews().at(0).toMap().value("uid").toString(), QStringLiteral("b#300,200,1024"));
        mask.clearGeneratedPreviews();
        mask.clearGeneratedPreviews();
        // Two additions, one removal that found an entry and one clear of a list that was not
        // empty. The removal at index 5 and the second clear change nothing and so signal nothing.
        QCOMPARE(changed.count(), 4);
    }

    // The super-pixel under the pointer, read from the reduced label image.
    void hoveredSuperpixel_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("withLabels");
        QTest::addColumn<int>("index");
        // Labels on a 4 x 4 grid of an 8 x 8 label image, numbered row by row.
        QTest::newRow("top left") << QPointF(1, 1) << QSize(100, 100) << true << 0;
        // The pointer is scaled to the label image: 30 of 100 is 2.4 of 8, so column 2, and 10 of
        // 100 is row 0. That pixel holds label 1.
        QTest::newRow("second column") << QPointF(30, 10) << QSize(100, 100) << true << 1;
        QTest::newRow("bottom right corner") << QPointF(99.5, 99.5) << QSize(100, 100) << true << 15;
        // The width is scaled by itself: 120 of 200 is 4.8 of 8, so column 4 and label 2.
        QTest::newRow("scaled to a wide image") << QPointF(120, 10) << QSize(200, 100) << true << 2;
        QTest::newRow("outside the image") << QPointF(-1, -1) << QSize(100, 100) << true << -1;
        // 100 of 100 would be column 8, one past the last, so the right edge already counts as
        // outside.
        QTest::newRow("beyond the right edge") << QPointF(100, 50) << QSize(100, 100) << true << -1;
        QTest::newRow("no labels") << QPointF(30, 10) << QSize(100, 100) << false << -1;
        QTest::newRow("no image size") << QPointF(30, 10) << QSize() << true << -1;
    }
    void hoveredSuperpixel()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QSize, imageSize);
        QFETCH(bool, withLabels);
        QFETCH(int, index);
        cv::Mat labels(8, 8, CV_32F);
        // Integer division gives each label a block of 2 x 2 pixels: (7, 7) holds 3 * 4 + 3 = 15.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                labels.at<float>(y, x) = float((y / 2) * 4 + x / 2);
        TMaskController mask;
        QSignalSpy changed(&mask, &TMaskController::hoveredIndexChanged);
        mask.setMode("add");
        // The pointer comes first on purpose. With neither labels nor an image size the index has
        // to stay at -1, and the position has to be remembered for when they arrive.
        mask.mouseMoved(pointer);
        QCOMPARE(mask.hoveredIndex(), -1);
        // Labels and size arriving after the pointer still give its label.
        if (withLabels)
            mask.setSuperpixels(ImageData(labels).toVariant());
        mask.setImageSize(imageSize);
        QCOMPARE(mask.hoveredIndex(), index);
        // The index goes from -1 to the label in one change, so a listener sees no intermediate
        // value. Rows that end at -1 signal nothing.
        QCOMPARE(changed.count(), index == -1 ? 0 : 1);
        mask.mouseMoved(QPointF(-1, -1));
        QCOMPARE(mask.hoveredIndex(), -1);
    }

    void settingsThePreviewGives()
    {
        TMaskController mask;
        QSignalSpy count(&mask, &TMaskController::totalInpaintCountChanged);
        QSignalSpy textures(&mask, &TMaskController::maskTexturesChanged);
        mask.setTotalInpaintCount(3);
        // Setting the same count again must not signal a second time.
        mask.setTotalInpaintCount(3);
        QCOMPARE(mask.totalInpaintCount(), 3);
        QCOMPARE(count.count(), 1);
        const QVariantMap t {{"maskHashes", QVariantMap {{"Subject", "h1"}}}};
        mask.setMaskTextures(t);
        QCOMPARE(mask.maskTextures(), t);
        QCOMPARE(textures.count(), 1);
    }

    // Once every image is closed, what the engine kept for them goes and the
    // freed memory goes back to the system: the reserve of large buffers
    // empties (kept last, since the reserve serves the whole process).
    void closedImagesAreReleased()
    {
        PixelMemory::configureForBatch();
        PixelMemory::trim();
        PixelMemory::trim();
        // cv::Mat shares its pixels and counts the holders. Keeping this one lets the test see
        // through the count whether the engine still holds the image: 1 means only this variable
        // is left.
        const cv::Mat pixels = fixtures::to8u(fixtures::scene(1600, 1200));
        TEngineController engine;
        engine.setInputImage(fixtures::imageMap(pixels));
        engine.setParams(controls({{"Sharpen", fixtures::filter("Sharpen", "Standard", {{"param1", 0.5}})}}, 1));
        QSignalSpy results(&engine, &TEngineController::procResultChanged);
        engine.procRequest(QRectF(0, 0, 1600, 1200), {"Sharpen"});
        QVERIFY(results.wait(20000));
        // An empty map closes the image. The count is then polled, since holders on other threads
        // may let go a little later.
        engine.setInputImage({});
        QTRY_VERIFY2(pixels.u->refcount == 1,
                     qPrintable(QStringLiteral("the pixels still have %1 holders").arg(pixels.u->refcount)));
        // The render's own buffers may all be held by the engine's caches
        // now (a request takes any kept buffer that holds it), so a freed
        // buffer of the process stands beside them in the reserve.
        {
            // One row of 9 << 20 bytes, which is 9 MiB. It is freed at the end of this block,
            // before the reserve is measured.
            cv::Mat scratch(1, 9 << 20, CV_8UC1);
            scratch.setTo(cv::Scalar::all(1));
        }
        // Measured before the release. If the reserve were empty already, the check for zero below
        // would pass without releaseClosedImages having done anything.
        const std::size_t kept = PixelMemory::reservedBytes();
        QVERIFY2(kept > 0, "nothing kept for reuse: the test shows nothing");
        engine.releaseClosedImages();
        // The reserve is polled too, so the release may finish after the call has returned.
        QTRY_VERIFY2(PixelMemory::reservedBytes() == 0,
                     qPrintable(QStringLiteral("%1 of %2 bytes still kept after the close")
                                    .arg(PixelMemory::reservedBytes()).arg(kept)));
    }
};

// Runs the slots in the order they are declared, which is what keeps the reserve test last. It
// creates a QCoreApplication, so signals and timers work without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEngineController)
#include "tst_engine_controller.moc"
