/*
 * Measures a picture on worker threads and turns the readings into a settings proposal or, in a
 * second kind of job, into genre probabilities and a subject decision. Both entry points copy the
 * request into a Job, raise m_running and queue the work on m_pool; slower measurements run on
 * m_helpers through Beside. Results return as queued calls on the analyzer's thread, where
 * m_running is lowered and the signals are emitted. A shared abort flag, set in the destructor, is
 * read between stages, and the destructor waits for both pools because the tasks hold a plain
 * pointer to the analyzer.
 */
#include "AutoPilotAnalyzer.h"

#include "AutoPilotProposal.h"
#include "ImageData.h"
#include "ImageMeasurements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QThreadPool>
#include <QtDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <cmath>
#include <future>
#include <numeric>
#include <optional>

using namespace autopilot;

namespace {

// The pixels of the map's "image": our shared image, or a plain QImage.
cv::Mat pixelsOf(const QVariant &value, bool *linear)
{
    *linear = false;
    if (value.canConvert<ImageData>()) {
        const ImageData image = ImageData::fromVariant(value);
        if (!image.isNull()) {
            *linear = image.isRawLinear();
            return image.pixels();
        }
    }
    if (value.metaType() == QMetaType::fromType<QImage>()) {
        const QImage image = value.value<QImage>().convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            return {};
        // QImage pads its rows to 4 bytes, so the stride is passed on: 5 RGB pixels fill 15 bytes
        // of a 16-byte row. The view borrows the memory of a local QImage, hence the clone before
        // returning.
        const cv::Mat view(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                           size_t(image.bytesPerLine()));
        return view.clone();
    }
    return {};
}

QVariantList faceLandmarks(const std::vector<Face> &faces)
{
    QVariantList list;
    for (const Face &f : faces) {
        const int x1 = int(std::lround(f.box.x)), y1 = int(std::lround(f.box.y));
        // The corners are inclusive: a box at x 10 with width 20 spans columns 10 to 29.
        const int x2 = int(std::lround(f.box.x + f.box.width)) - 1;
        const int y2 = int(std::lround(f.box.y + f.box.height)) - 1;
        list << QVariant(QVariantList{x1, y1, x2, y2, std::round(f.confidence * 1000.0) / 1000.0});
    }
    return list;
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// Reports are cumulative: every report carries everything known so far.
class Reporter
{
public:
    Reporter(AutoPilotAnalyzer *target, QString uid) : m_target(target), m_uid(std::move(uid)) {}

    // Merges the changes into m_problems, a later value replacing an earlier one under the same
    // key, then posts a copy, so that steps added afterwards do not alter a report still waiting
    // in the queue.
    void report(const QVariantMap &changes)
    {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            m_problems.insert(it.key(), it.value());
        post([target = m_target, uid = m_uid, problems = m_problems] { emit target->problemsUpdated(uid, problems); });
    }

    template<typename F>
    void post(F &&f)
    {
        // Calls run on the analyzer's thread in the order posted, and Qt drops those still queued
        // when the target is destroyed. The worker may have ended by the time f runs, so f must
        // capture by value.
        QMetaObject::invokeMethod(m_target, std::forward<F>(f), Qt::QueuedConnection);
    }

private:
    AutoPilotAnalyzer *m_target;
    QString m_uid;
    QVariantMap m_problems;
};

// One measurement run on a helper thread beside the analysis. Waits for the
// work when it goes out of scope, as the work reads the caller's images.
template<typename T>
class Beside
{
public:
    Beside(QThreadPool *pool, std::function<T()> work)
    {
        // A packaged_task can only be moved, and a lambda holding it directly could not be stored
        // in a std::function; the shared_ptr makes it copyable. An exception from the work is kept
        // in the future instead of escaping on the helper thread.
        auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
        m_result = task->get_future();
        pool->start([task] { (*task)(); });
    }
    ~Beside()
    {
        // The future of a packaged_task does not wait in its own destructor, so the wait is made
        // here and covers early returns and exceptions. After get() the future is no longer valid
        // and nothing is left to wait for.
        if (m_result.valid())
            m_result.wait();
    }
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;

    T get() { return m_result.get(); }   // rethrows what the work threw

private:
    std::future<T> m_result;
};

// The readings of the picture that need no faces.
struct Readings
{
    NoiseEstimate noise;
    BlurEstimate blur;
    Lighting lighting;
    ColorCast cast;
};

// Holds its own copy of the request, so a worker does not read the analyzer's preferences while
// they may be changing.
struct Job
{
    QString uid;
    cv::Mat pixels;
    bool linear = false;
    bool raw = false;
    double resolution = 72;
    bool forceFaces = false;
    AutoPilotPreferences preferences;
    QVariantMap modelParamInfo;
};

QVariantMap genreProbabilities(const AnalysisImage &image, const Saliency &saliency,
                               const std::vector<Face> &faces, const TextEstimate &text, const Lighting &lighting,
                               const std::vector<double> &embedding)
{
    // Scores from the measurements, turned into probabilities by a softmax.
    const double imageArea = double(image.inputSize().area());
    double largestFace = 0;
    for (const Face &f : faces)
        largestFace = std::max(largestFace, f.box.area() / imageArea);

    cv::Mat hsv;
    cv::Mat small;
    {
        // Area averaging down to 128 columns keeps the pixel loops short: 1200 x 800 becomes 128 x
        // 85. The max() keeps a very wide picture from ending with zero rows, and the block
        // releases the full-size copy early.
        const cv::Mat rgb = image.rgbCopy();
        cv::resize(rgb, small, cv::Size(128, std::max(1, 128 * rgb.rows / rgb.cols)), 0, 0, cv::INTER_AREA);
    }
    // For float pixels OpenCV gives hue in degrees, 0 to 360, and saturation and value from 0 to
    // 1; the green test below counts on those ranges.
    cv::cvtColor(small, hsv, cv::COLOR_RGB2HSV);
    const cv::Rect top(0, 0, small.cols, std::max(1, small.rows / 3));
    const cv::Scalar topRgb = cv::mean(small(top));
    const bool skyLike = topRgb[2] > topRgb[0] && (topRgb[0] + topRgb[1] + topRgb[2]) / 3 > 0.45;
    int green = 0;
    for (int y = 0; y < hsv.rows; ++y)
        for (int x = 0; x < hsv.cols; ++x) {
            const cv::Vec3f p = hsv.at<cv::Vec3f>(y, x);
            if (p[0] > 70 && p[0] < 170 && p[1] > 0.25 && p[2] > 0.15)
                ++green;
        }
    const double greenShare = double(green) / double(hsv.total());
    // Embedding layout: orientation bins at 19..26 (0, 22.5, ... degrees).
    const double axisAligned = embedding.size() > 26 ? embedding[19] + embedding[23] : 0.0;
    // The sum takes the eight bins 19 to 26. Bins 19 and 23 lie four steps of 22.5 degrees apart,
    // at 0 and 90, so straightness is the axis-aligned share; a short embedding gives 0.
    const double orientTotal = embedding.size() > 26
        ? std::accumulate(embedding.begin() + 19, embedding.begin() + 27, 0.0) : 1.0;
    const double straightness = orientTotal > 0 ? axisAligned / orientTotal : 0.0;
    // Graphics and illustrations use few distinct colours.
    QSet<int> colours;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            const cv::Vec3f p = small.at<cv::Vec3f>(y, x);
            // Each channel is cut to 32 levels and packed into 5 bits, so near-equal shades count
            // as one colour. 150 distinct colours give a fewColours of 0.5, and 300 or more give
            // 0.
            colours.insert((int(p[0] * 31) << 10) | (int(p[1] * 31) << 5) | int(p[2] * 31));
        }
    const double fewColours = std::clamp((300.0 - colours.size()) / 300.0, 0.0, 1.0);

    // A largest face of 4% of the image reaches the portrait cap of 4.5, one of 2% gives 2.5.
    // Thirty characters bring document to 3 when text exists, and a median of 0.1 gives night 1.8.
    // Architecture subtracts 0.25, the share that two of eight equally filled bins would have.
    QVariantMap scores{
        {QStringLiteral("portrait"), 4.0 * std::min(1.0, largestFace * 25.0) + (faces.empty() ? 0.0 : 0.5)},
        {QStringLiteral("landscape"), (skyLike ? 1.2 : 0.0) + 1.5 * greenShare + (saliency.exists ? 0.0 : 0.5)},
        {QStringLiteral("architecture"), 3.0 * std::max(0.0, straightness - 0.25)},
        {QStringLiteral("nature"), 2.0 * greenShare + (saliency.exists ? 0.6 : 0.0)},
        {QStringLiteral("night"), 3.0 * std::max(0.0, 0.25 - lighting.median) / 0.25},
        {QStringLiteral("document"), (text.exists ? 1.5 : 0.0) + std::min(1.5, text.characters / 20.0)},
        {QStringLiteral("graphics"), 3.0 * fewColours},
    };
    // No score is below 0, so each of the seven terms is at least 1 and the total cannot be zero.
    // A score of 2 beside six of 0 would give 7.389 / 13.389 = 0.552, and 0.075 for each of the
    // others. Rounding can move the sum slightly off 1.
    double total = 0;
    QVariantMap probabilities;
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        total += std::exp(it.value().toDouble());
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        probabilities.insert(it.key(), round3(std::exp(it.value().toDouble()) / total));
    return probabilities;
}

// The stages of one analysis, on the worker thread. Returns without calling
// finish only when the analyzer is going away.
void runAnalysis(const Job &jobRef, Reporter &reporter, const std::atomic<bool> &abortFlag, QThreadPool *helpers,
             const std::function<void(const QVariantMap &)> &finish)
{
    const Job *job = &jobRef;
    const std::atomic<bool> *abort = &abortFlag;
    QElapsedTimer timer;
    timer.start();
    const AnalysisImage image = prepareAnalysisImage(job->pixels, job->linear);
    if (!image.isValid()) {
        qWarning() << "[AutoPilot] No usable pixels in" << job->uid;
        reporter.report({{QStringLiteral("currentStep"), QStringLiteral("done")}});
        finish({});
        return;
    }

    reporter.report({{QStringLiteral("currentStep"), QStringLiteral("subject")}});
    const Saliency saliency = detectSaliency(image);
    // A stage is not interrupted, so the flag is read between stages. Returning here skips finish
    // and leaves m_running raised, which is acceptable because the analyzer is being destroyed.
    if (abort->load())
        return;

    reporter.report({{QStringLiteral("currentStep"), QStringLiteral("strokes")},
                     {QStringLiteral("salientRatio"), round3(saliency.ratio)},
                     {QStringLiteral("existSalient"), saliency.exists}});
    // Text is looked for on the helper thread while this one measures the
    // rest; the reports keep their order.
    Beside<TextEstimate> textBeside(helpers, [&image] { return textOf(image); });
    bool cascadesFound = true;
    const bool facesWanted = job->forceFaces || job->preferences.faceDetection != QLatin1String("none");
    // Looking for faces takes longest: the readings that need only the
    // picture and its subject are taken on the helper meanwhile, after the text.
    const auto measure = [&image, &saliency] {
        Readings r;
        r.noise = estimateNoise(image, saliency.mask);
        // estimateBlur takes the noise sigma, so the noise has to be estimated first.
        r.blur = estimateBlur(image, saliency.mask, r.noise.sigma);
        r.lighting = measureLighting(image);
        r.cast = measureColorCast(image);
        return r;
    };
    // Stays empty when no faces are wanted; measure() then runs on this thread further down, as
    // there is no long face search to overlap with. It is built in place because Beside can be
    // neither copied nor moved. Being declared after image and saliency, it is destroyed, and
    // waits, before they are.
    std::optional<Beside<Readings>> readingsBeside;
    if (facesWanted)
        readingsBeside.emplace(helpers, measure);
    std::vector<Face> faces;
    if (facesWanted) {
        // Remembered for these pixels: the image understanding and the
        // engine's face recovery take the same faces.
        faces = facesOf(image, saliency, &cascadesFound);
    }
    if (abort->load())
        return;
    // Blocks until the helper is done and rethrows what the text search threw; start() catches
    // that and answers with empty settings.
    const TextEstimate text = textBeside.get();

    Findings findings;
    findings.facesRun = facesWanted;
    QVariantMap textReport{{QStringLiteral("currentStep"), QStringLiteral("faces")},
                           {QStringLiteral("existText"), text.exists}};
    if (!findings.facesRun)
        textReport.insert(QStringLiteral("faceCount"), -1);   // the faces step is skipped
    reporter.report(textReport);
    findings.forceFaces = job->forceFaces;
    // Missing cascades count as a search that did not run, so faceCount becomes -1; 0 is kept for
    // a search that found nobody.
    if (findings.facesRun && !cascadesFound) {
        qWarning() << "[AutoPilot] Face cascades not found (opencv-data); face detection skipped";
        findings.facesRun = false;
        findings.forceFaces = false;
    }
    for (const Face &f : faces)
        findings.faces.append({QRectF(f.box.x, f.box.y, f.box.width, f.box.height), f.confidence, f.quality, f.inSubject});
    if (abort->load())
        return;

    QVariantMap faceReport{{QStringLiteral("currentStep"), QStringLiteral("params")}};
    faceReport.insert(QStringLiteral("faceCount"), findings.facesRun ? int(faces.size()) : -1);
    faceReport.insert(QStringLiteral("faceLandmarks"), faceLandmarks(faces));
    faceReport.insert(QStringLiteral("autoFaces"), lowQualityFaces(findings));
    faceReport.insert(QStringLiteral("subjectFaces"), subjectFaces(findings));
    reporter.report(faceReport);

    // With a single helper thread the readings queue behind the text search, so this may still
    // wait when the faces were found quickly.
    const Readings readings = readingsBeside ? readingsBeside->get() : measure();
    const NoiseEstimate &noise = readings.noise;
    const BlurEstimate &blur = readings.blur;
    const Lighting &lighting = readings.lighting;
    const ColorCast &cast = readings.cast;
    if (abort->load())
        return;

    findings.inputSize = QSize(image.inputSize().width, image.inputSize().height);
    findings.raw = job->raw;
    findings.inputResolution = job->resolution;
    findings.noiseAmount = noiseAmountForSigma(noise.sigma);
    // Blur counts where the viewer looks: the subject when there is one.
    const double blurMetric = saliency.exists ? blur.blurSalient : blur.blur;
    findings.blurAmount = blurAmountForMetric(blurMetric);
    findings.noiseLevel = noiseLevelForAmount(findings.noiseAmount);
    findings.blurLevel = blurLevelForAmount(findings.blurAmount);
    findings.motionBlur = blur.motion;
    findings.existSalient = saliency.exists;
    findings.salientRatio = saliency.ratio;
    findings.existText = text.exists;
    findings.medianLuma = lighting.median;
    findings.clippedShare = lighting.clippedHighlights + lighting.clippedShadows;
    findings.clippedHighlights = lighting.clippedHighlights;
    findings.highlightLuma = lighting.highlight;
    findings.castRedGreen = cast.redGreen;
    findings.castBlueGreen = cast.blueGreen;
    findings.castStrength = cast.strength();

    // "blur" here covers the whole picture, while findings.blurAmount follows the subject when
    // there is one, so this figure need not match the reported blur_level. These are amounts;
    // noise_estimation below carries the sigmas they come from.
    const QVariantMap apParams{
        {QStringLiteral("noise"), round3(findings.noiseAmount)},
        {QStringLiteral("noise_salient"), round3(noiseAmountForSigma(noise.sigmaSalient))},
        {QStringLiteral("noise_background"), round3(noiseAmountForSigma(noise.sigmaBackground))},
        {QStringLiteral("blur"), round3(blurAmountForMetric(blur.blur))},
        {QStringLiteral("blur_salient"), round3(blurAmountForMetric(blur.blurSalient))},
        {QStringLiteral("blur_background"), round3(blurAmountForMetric(blur.blurBackground))},
    };
    reporter.report({
        {QStringLiteral("currentStep"), QStringLiteral("final")},
        {QStringLiteral("ap_params"), apParams},
        {QStringLiteral("noise_estimation"), QVariantMap{{QStringLiteral("noise_salient"), round3(noise.sigmaSalient)},
                                                         {QStringLiteral("noise_background"), round3(noise.sigmaBackground)}}},
        {QStringLiteral("lighting_estimation"), QVariantMap{{QStringLiteral("underexposure"), round3(lighting.underexposure)},
                                                            {QStringLiteral("overexposure"), round3(lighting.overexposure)}}},
    });

    // buildProposal gets the readings only through findings, so it has to come after the
    // assignments above.
    const QVariantMap settings = buildProposal(findings, job->preferences, job->modelParamInfo);
    reporter.report({
        {QStringLiteral("currentStep"), QStringLiteral("done")},
        {QStringLiteral("noise_level"), findings.noiseLevel},
        {QStringLiteral("blur_level"), findings.blurLevel},
        {QStringLiteral("auto_noise_level"), findings.noiseLevel},
        {QStringLiteral("auto_blur_level"), findings.blurLevel},
    });
    qInfo().noquote() << QStringLiteral("[AutoPilot] Analysed %1 in %2 ms: noise sigma %3 (level %4), blur %5 (level %6), %7 faces, text %8, subject %9")
                             .arg(job->uid).arg(timer.elapsed()).arg(noise.sigma, 0, 'f', 2).arg(findings.noiseLevel)
                             .arg(blurMetric, 0, 'f', 3).arg(findings.blurLevel).arg(faces.size())
                             .arg(text.exists).arg(saliency.ratio, 0, 'f', 3);
    // Posted after the "done" report, so listeners receive that report before finished.
    finish(settings);
}


} // namespace

AutoPilotAnalyzer::AutoPilotAnalyzer(QObject *parent)
    : QObject(parent)
    , m_pool(std::make_unique<QThreadPool>())
    , m_helpers(std::make_unique<QThreadPool>())
    , m_abort(std::make_shared<std::atomic<bool>>(false))
{
    // Two analyses may overlap while the user moves between images; each one
    // uses OpenCV's own parallel loops inside.
    m_pool->setMaxThreadCount(2);
    m_pool->setExpiryTimeout(-1);   // keep the threads and the cascades they loaded
    // One helper looks for text beside the analyses; it never waits for
    // anything itself, so a queue behind it cannot block. One thread keeps one
    // text detector and its work buffers.
    m_helpers->setMaxThreadCount(1);
    m_helpers->setExpiryTimeout(-1);
}

// Sizes both pools to the given number, at least 1, so prepare(0) leaves one thread in each. It
// does not wait for the loading tasks, which share the queue with analyses and are not counted in
// m_running.
void AutoPilotAnalyzer::prepare(int analyses)
{
    m_pool->setMaxThreadCount(std::max(1, analyses));
    // Each analysis hands its text search and its readings to a helper and
    // waits for them: with one helper for several analyses at once, the
    // helper's queue set the pace of the batch while the analysis threads
    // waited. One helper per analysis lets each go at its own pace.
    m_helpers->setMaxThreadCount(m_pool->maxThreadCount());
    // One task per analysis thread; a thread that already holds its
    // cascades returns at once.
    for (int i = 0; i < m_pool->maxThreadCount(); ++i)
        m_pool->start([] { prepareFaceDetection(); });
}

int AutoPilotAnalyzer::analysisThreads() const
{
    return m_pool->maxThreadCount();
}

int AutoPilotAnalyzer::helperThreads() const
{
    return m_helpers->maxThreadCount();
}

AutoPilotAnalyzer::~AutoPilotAnalyzer()
{
    // The flag goes up first so that running analyses stop at their next check instead of going to
    // the end. clear() then drops those not yet started, and the wait keeps `this` and the helper
    // pool alive for the tasks still using them.
    m_abort->store(true);
    m_pool->clear();
    m_pool->waitForDone();   // each analysis waits for its helper work...
    m_helpers->waitForDone();   // ...so the helpers' queue is never cleared
}

void AutoPilotAnalyzer::setPreferences(const AutoPilotPreferences &preferences)
{
    // Jobs already started keep the copy they took in start().
    m_preferences = preferences;
}

void AutoPilotAnalyzer::waitForDone()
{
    // The workers post their results and do not block on this thread, so waiting here cannot
    // deadlock. The posted calls are then delivered at once, so the finished signals have been
    // emitted on return. Call it on the analyzer's own thread, as sendPostedEvents requires; an
    // analysis started by one of those handlers is not waited for.
    m_pool->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void AutoPilotAnalyzer::start(const QVariantMap &imageMap, const QVariantMap &options)
{
    auto job = std::make_shared<Job>();
    job->uid = imageMap.value(QStringLiteral("uid")).toString();
    job->pixels = pixelsOf(imageMap.value(QStringLiteral("image")), &job->linear);
    job->raw = imageMap.value(QStringLiteral("canOpenInRAWPipeline")).toBool();
    const double resolution = imageMap.value(QStringLiteral("resolution")).toDouble();
    job->resolution = resolution > 0 ? resolution : 72.0;
    job->forceFaces = options.value(QStringLiteral("forceFaceDetect")).toBool();
    job->preferences = m_preferences;
    job->modelParamInfo = m_modelParamInfo;

    // Raised before the task is queued and lowered in the call that emits finished, so the count
    // also covers the time a result spends in the event queue.
    ++m_running;
    emit runningChanged();
    const auto abort = m_abort;
    m_pool->start([this, job, abort] {
        if (abort->load())
            return;   // the analyzer is going away
        Reporter reporter(this, job->uid);
        const auto finish = [&](const QVariantMap &settings) {
            // The references finish holds end with the task, so the posted call takes uid and
            // settings by value. The count drops before finished is emitted, so a handler already
            // sees this job as done.
            reporter.post([this, uid = job->uid, settings] {
                --m_running;
                emit finished(uid, settings);
                emit runningChanged();
            });
        };

        reporter.report({{QStringLiteral("currentStep"), QStringLiteral("init")}});
        try {
            runAnalysis(*job, reporter, *abort, m_helpers.get(), finish);
        } catch (const std::exception &e) {
            // Whatever the pixels hold, the caller gets its one answer.
            qWarning() << "[AutoPilot] Analysis failed for" << job->uid << e.what();
            reporter.report({{QStringLiteral("currentStep"), QStringLiteral("done")}});
            finish({});
        }
    });
}


// The options choose only what goes into extractions; the measuring is done in full either way,
// because the subject decision needs the genre. Unlike start(), it takes no preferences and
// reports no steps.
void AutoPilotAnalyzer::startImageUnderstanding(const QVariantMap &imageMap, const QVariantMap &options)
{
    auto job = std::make_shared<Job>();
    job->uid = imageMap.value(QStringLiteral("uid")).toString();
    job->pixels = pixelsOf(imageMap.value(QStringLiteral("image")), &job->linear);
    const bool runEmbeddings = options.value(QStringLiteral("runEmbeddings")).toBool();
    const bool runGenre = options.value(QStringLiteral("runGenre")).toBool();

    ++m_running;
    emit runningChanged();
    const auto abort = m_abort;
    QThreadPool *helpers = m_helpers.get();
    m_pool->start([this, job, abort, runEmbeddings, runGenre, helpers] {
        if (abort->load())
            return;
        // Both keys are present from the start, so an unusable picture or a failure still gives
        // listeners empty values under the expected names.
        QVariantMap extractions{{QStringLiteral("embeddings"), QVariantList()}, {QStringLiteral("genre"), QVariantMap()}};
        QVariantMap intelligence;
        try {
        const AnalysisImage image = prepareAnalysisImage(job->pixels, job->linear);
        if (image.isValid() && !abort->load()) {
            const Saliency saliency = detectSaliency(image);
            // The analysis of the same pixels, before or beside this, looks
            // for text and faces once for both.
            Beside<TextEstimate> textBeside(helpers, [&image] { return textOf(image); });
            const std::vector<Face> faces = facesOf(image, saliency);
            const TextEstimate text = textBeside.get();
            const Lighting lighting = measureLighting(image);
            const std::vector<double> embedding = colorTextureEmbedding(image);
            const QVariantMap genre = genreProbabilities(image, saliency, faces, text, lighting, embedding);
            if (runEmbeddings) {
                QVariantList values;
                for (double v : embedding)
                    values << round3(v);
                extractions.insert(QStringLiteral("embeddings"), values);
            }
            if (runGenre)
                extractions.insert(QStringLiteral("genre"), genre);

            // The selection model that fits the picture's subject.
            QString topGenre;
            // Starting below 0 lets the first genre be taken, and the strict comparison gives a
            // tie to the name that sorts first, as QVariantMap iterates in key order.
            double topProbability = -1;
            for (auto it = genre.cbegin(); it != genre.cend(); ++it)
                if (it.value().toDouble() > topProbability) {
                    topProbability = it.value().toDouble();
                    topGenre = it.key();
                }
            // Genre is tried before the subject: a picture rated "document" gives "Subject" when
            // something salient exists and "All" otherwise.
            QString decision = QStringLiteral("All");
            if (topGenre == QLatin1String("portrait") && !faces.empty())
                decision = QStringLiteral("Portrait");
            else if (topGenre == QLatin1String("landscape"))
                decision = QStringLiteral("Landscape");
            else if (saliency.exists)
                decision = QStringLiteral("Subject");
            intelligence.insert(QStringLiteral("subjectDecision"), decision);
            intelligence.insert(QStringLiteral("genre"), topGenre);
        }
        } catch (const std::exception &e) {
            qWarning() << "[ImageUnderstanding] Failed for" << job->uid << e.what();
        }
        // Reached after a failure too, so both signals still follow, with an empty intelligence
        // map if no genre was worked out. One queued call carries both, which keeps their order
        // fixed.
        QMetaObject::invokeMethod(this, [this, uid = job->uid, extractions, intelligence] {
            --m_running;
            emit imageUnderstandingFinished(uid, extractions);
            emit embeddingIntelligenceFinished(uid, intelligence);
            emit runningChanged();
        }, Qt::QueuedConnection);
    });
}
