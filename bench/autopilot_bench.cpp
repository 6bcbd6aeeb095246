// Benchmark driver for the Vureruviz analysis (not a test). Each case runs in
// its own process so that its peak memory is its own.
//
//   autopilot_bench stages IN [N]   each measurement on its own: wall and CPU ms
//   autopilot_bench analyse IN [N]  one whole analysis at a time, as the engine runs it
//   autopilot_bench pair IN [N]     two analyses at once (the command-line mode's pool)
//   autopilot_bench window IN [N]   an analysis and the image understanding of the
//                                   same pixels at once, as the window starts them;
//                                   window-apart: each on its own copy
//   autopilot_bench memory IN [N]   what one analysis at a time adds to the process at
//                                   its peak over what it held before, and what it
//                                   keeps after, N analyses in a row (the first
//                                   makes the buffers its thread keeps)
//   autopilot_bench text IN...      the text reading of each image, and how many
//                                   read as text (the photograph set has none)
//   autopilot_bench cascade IN...   the analysis' face cascade against OpenCV's
//                                   classifier: the same windows and faces, and
//                                   the CPU time of each
//   autopilot_bench labels TABLE [DIR] [-v]
//                                   agreement with a labelled set of photographs,
//                                   and what the proposed lighting and colour do;
//                                   with AUTOPILOT_LABELS_DUMP=FILE every case's
//                                   proposal and findings as a JSON line, so that
//                                   two builds can be compared case by case
//
// IN is any image OpenCV decodes (an 8-bit JPEG from samples/make-photo.sh is
// the command-line case). CPU time is the process's, all threads included.
// Every case prints lines "<case> median_ms=<ms> cpu_ms=<ms> peak_mb=<MB>
// resident_mb=<MB>", after a line "input ..." with the memory the decoded
// image and the libraries take before any analysis.

#include "ImageData.h"
#include "TEngineController.h"
#include "autopilot/AutoPilotAnalyzer.h"
#include "autopilot/HaarCascade.h"
#include "autopilot/ImageMeasurements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "ProcessUsage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Resident memory now, from /proc (what the process keeps between images).
double residentMb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

struct Timing
{
    std::vector<double> wall, cpu;
};

void measure(Timing &t, const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double c0 = cpuMs();
    timer.start();
    work();
    t.wall.push_back(timer.nsecsElapsed() / 1e6);
    t.cpu.push_back(cpuMs() - c0);
}

void print(const char *name, const Timing &t)
{
    std::printf("%-18s median_ms=%.1f cpu_ms=%.1f peak_mb=%.0f resident_mb=%.0f\n", name, median(t.wall), median(t.cpu),
                peakMb(), residentMb());
}

int runStages(const cv::Mat &pixels, int runs)
{
    using namespace autopilot;
    Timing prepare, saliency, text, faces, noise, blur, lighting, cast;
    for (int i = 0; i < runs; ++i) {
        AnalysisImage image;
        Saliency subject;
        NoiseEstimate n;
        measure(prepare, [&] { image = prepareAnalysisImage(pixels, false); });
        measure(saliency, [&] { subject = detectSaliency(image); });
        measure(text, [&] { detectText(image); });
        measure(faces, [&] { detectFaces(image, subject); });
        measure(noise, [&] { n = estimateNoise(image, subject.mask); });
        measure(blur, [&] { estimateBlur(image, subject.mask, n.sigma); });
        measure(lighting, [&] { measureLighting(image); });
        measure(cast, [&] { measureColorCast(image); });
    }
    print("prepare", prepare);
    print("saliency", saliency);
    print("text", text);
    print("faces", faces);
    print("noise", noise);
    print("blur", blur);
    print("lighting", lighting);
    print("cast", cast);
    return 0;
}

// `parallel` analyses at once, `runs` times; both of the analyzer's threads
// (their cascades and kept buffers) are warmed up first, as in a batch. Each
// analysis reads its own copy of the pixels, as each image of a batch is
// another picture: the same pixels again would be answered from what the
// analysis remembers of them. With `understanding`, each analysis is started
// together with the image understanding of the same pixels, as the window
// does ("window"), or of another copy of them ("window-apart": each reads
// the image alone).
int runAnalyses(const cv::Mat &pixels, int runs, int parallel, int understanding = 0)
{
    AutoPilotAnalyzer analyzer;
    int pending = 0;
    QEventLoop loop;
    const auto done = [&] {
        if (--pending == 0)
            loop.quit();
    };
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, &loop, done);
    QObject::connect(&analyzer, &AutoPilotAnalyzer::imageUnderstandingFinished, &loop, done);
    const QVariantMap options{{"runEmbeddings", true}, {"runGenre", true}};
    Timing t;
    auto batch = [&](int count, Timing *timing) {
        std::vector<QVariant> images, apart;
        // A copy a freed one's place may hold: one changed value makes it
        // another image.
        static int copies = 0;
        const auto copy = [&] {
            cv::Mat c = pixels.clone();
            c.data[0] = uchar(++copies);
            return ImageData(c).toVariant();
        };
        for (int p = 0; p < count; ++p) {
            images.push_back(copy());
            if (understanding == 2)
                apart.push_back(copy());
        }
        const auto start = [&] {
            pending = count * (understanding ? 2 : 1);
            for (int p = 0; p < count; ++p) {
                const QString uid = QStringLiteral("bench-%1").arg(p);
                analyzer.start({{"uid", uid}, {"image", images[size_t(p)]}});
                if (understanding)
                    analyzer.startImageUnderstanding(
                        {{"uid", uid}, {"image", understanding == 2 ? apart[size_t(p)] : images[size_t(p)]}}, options);
            }
            loop.exec();
        };
        if (timing)
            measure(*timing, start);
        else
            start();
    };
    batch(2, nullptr);
    batch(2, nullptr);
    for (int i = 0; i < runs; ++i)
        batch(parallel, &t);
    print(understanding == 1 ? "window" : understanding == 2 ? "window-apart" : parallel == 1 ? "analyse" : "pair", t);
    return 0;
}

// The largest resident set since the last reset, in MB (the kernel's
// high-water mark, which a write of "5" to clear_refs sets back to now).
double highWaterMb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    double kb = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
            break;
    if (f)
        std::fclose(f);
    return kb / 1024.0;
}

bool resetHighWater()
{
    FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// One analysis at a time on the analyzer's threads, each of its own copy of
// the pixels made before the peak is set back: what the analysis itself adds.
// The last line gives the highest resident set of the whole series over the
// resident set before the first analysis: what the analyses add together
// with what the C library keeps of their freed memory. (The command-line
// mode's own reuse of large buffers is measured by its whole run:
// bench/cli/run.sh.)
int runMemory(const cv::Mat &pixels, int runs)
{
    AutoPilotAnalyzer analyzer;
    QEventLoop loop;
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, &loop, &QEventLoop::quit);
    double first = -1, highest = 0;
    for (int i = 0; i < runs; ++i) {
        cv::Mat copy = pixels.clone();
        copy.data[0] = uchar(i + 1);   // another image for the memory of readings
        const QVariant image = ImageData(copy).toVariant();
        copy.release();
        const double before = residentMb();
        if (!resetHighWater()) {
            std::fprintf(stderr, "cannot reset the peak through /proc/self/clear_refs\n");
            return 1;
        }
        analyzer.start({{"uid", QStringLiteral("memory-%1").arg(i)}, {"image", image}});
        loop.exec();
        if (first < 0)
            first = before;
        highest = std::max(highest, highWaterMb());
        std::printf("analysis %-9d added_peak_mb=%.0f kept_mb=%.0f resident_mb=%.0f\n", i + 1, highWaterMb() - before,
                    residentMb() - before, residentMb());
    }
    std::printf("series %-11s peak_added_mb=%.0f\n", "", highest - first);
    return 0;
}

cv::Mat readRgb(const QString &path)
{
    cv::Mat bgr = cv::imread(path.toStdString(), cv::IMREAD_UNCHANGED);
    if (bgr.depth() != CV_8U && !bgr.empty())
        bgr.convertTo(bgr, CV_8U, bgr.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Mat pixels;
    if (bgr.channels() == 3)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGB);
    else if (bgr.channels() == 4)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGRA2RGB);
    else if (bgr.channels() == 1)
        cv::cvtColor(bgr, pixels, cv::COLOR_GRAY2RGB);
    return pixels;
}

// One degradation of the labelled set, made at run time from its text:
// "none", "cast R G B" (channel gains), "blur SIGMA" (Gaussian), "motion
// LENGTH ANGLE" (a line kernel), "noise SIGMA" (per channel, 8-bit units) or
// "exposure FACTOR", or "photo FACTOR ISO" (Lanczos-upscaled by FACTOR,
// then sensor-like noise at ISO, as in the photograph set of cli/run.sh). An
// empty result for an unknown text.
cv::Mat degrade(const cv::Mat &rgb, const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString kind = words.value(0);
    auto number = [&](int i) { return words.value(i).toDouble(); };
    cv::Mat f;
    rgb.convertTo(f, CV_32F);
    if (kind == QLatin1String("none")) {
        return rgb.clone();
    } else if (kind == QLatin1String("cast") && words.size() == 4) {
        cv::multiply(f, cv::Scalar(number(1), number(2), number(3)), f);
    } else if (kind == QLatin1String("exposure") && words.size() == 2) {
        f *= number(1);
    } else if (kind == QLatin1String("blur") && words.size() == 2) {
        cv::GaussianBlur(f, f, cv::Size(0, 0), number(1));
    } else if (kind == QLatin1String("motion") && words.size() == 3) {
        const int length = std::max(1, int(number(1)));
        const int side = length | 1;
        cv::Mat kernel = cv::Mat::zeros(side, side, CV_32F);
        const double a = number(2) * CV_PI / 180.0, c = (side - 1) / 2.0;
        cv::line(kernel, cv::Point2d(c - std::cos(a) * (length - 1) / 2.0, c + std::sin(a) * (length - 1) / 2.0),
                 cv::Point2d(c + std::cos(a) * (length - 1) / 2.0, c - std::sin(a) * (length - 1) / 2.0),
                 cv::Scalar(1.0), 1, cv::LINE_AA);
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(f, f, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    } else if (kind == QLatin1String("photo") && words.size() == 3) {
        // Shot noise growing with the signal plus read noise, mostly in luma,
        // slightly correlated between neighbours as after demosaicing.
        const double factor = number(1), gain = number(2) / 100.0;
        cv::resize(f, f, cv::Size(), factor, factor, cv::INTER_LANCZOS4);
        const double shot = 0.012 * std::sqrt(gain) * 255.0, read = 0.6 * std::sqrt(gain);
        cv::RNG rng(13);
        cv::Mat luma(f.size(), CV_32F), chroma(f.size(), CV_32FC3);
        rng.fill(luma, cv::RNG::NORMAL, 0.0, 1.0);
        rng.fill(chroma, cv::RNG::NORMAL, 0.0, 1.0);
        cv::GaussianBlur(luma, luma, cv::Size(3, 3), 0.5);
        cv::GaussianBlur(chroma, chroma, cv::Size(5, 5), 1.0);
        for (int y = 0; y < f.rows; ++y) {
            auto *p = f.ptr<cv::Vec3f>(y);
            const float *l = luma.ptr<float>(y);
            const auto *c = chroma.ptr<cv::Vec3f>(y);
            for (int x = 0; x < f.cols; ++x) {
                const double level = std::max(0.0f, (p[x][0] + p[x][1] + p[x][2]) / 3.0f) / 255.0;
                const float sigma = float(std::sqrt(shot * shot * level + read * read));
                for (int k = 0; k < 3; ++k)
                    p[x][k] += sigma * (0.8f * l[x] + 0.45f * c[x][k]);
            }
        }
    } else if (kind == QLatin1String("noise") && words.size() == 2) {
        cv::Mat noise(f.size(), f.type());
        cv::RNG rng(11);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, number(1));
        f += noise;
    } else {
        return {};
    }
    cv::Mat out;
    f.convertTo(out, CV_8U);
    return out;
}

// Mean per-pixel colour difference (CIE76 delta E) of two RGB images of one
// size, on copies of at most 512 pixels a side.
double meanDeltaE(const cv::Mat &a, const cv::Mat &b)
{
    const double s = std::min(1.0, 512.0 / std::max(a.cols, a.rows));
    cv::Mat la, lb;
    for (auto [in, out] : {std::pair<const cv::Mat *, cv::Mat *>{&a, &la}, {&b, &lb}}) {
        cv::Mat small, f;
        cv::resize(*in, small, cv::Size(), s, s, cv::INTER_AREA);
        small.convertTo(f, CV_32F, 1.0 / 255.0);
        cv::cvtColor(f, *out, cv::COLOR_RGB2Lab);
    }
    cv::Mat d = la - lb, sq;
    cv::multiply(d, d, sq);
    cv::Mat sum;
    cv::transform(sq, sum, cv::Matx13f(1, 1, 1));
    cv::sqrt(sum, sum);
    return cv::mean(sum)[0];
}

// Runs the proposed lighting and colour entries (those enabled of "Exposure
// Adjust" and "White Balance Adjust") through the engine; an empty result
// when neither is proposed or the engine fails.
cv::Mat applyToneAndColour(TEngineController &engine, const cv::Mat &pixels, const QVariantMap &settings)
{
    QVariantMap params;
    QStringList order;
    for (const char *name : {"Exposure Adjust", "White Balance Adjust"}) {
        const QVariantMap entry = settings.value(QLatin1String(name)).toMap();
        if (entry.value("enabled").toBool()) {
            params.insert(QLatin1String(name), entry);
            order << QLatin1String(name);
        }
    }
    if (order.isEmpty())
        return {};
    static int changes = 0;
    params.insert("changesCount", ++changes);
    engine.setInputImage({{"uid", QStringLiteral("/bench/case-%1.png").arg(changes)},
                          {"image", ImageData(pixels).toVariant()},
                          {"filepath", QStringLiteral("/bench/case-%1.png").arg(changes)},
                          {"canOpenInRAWPipeline", false}});
    engine.setParams(params);
    QEventLoop loop;
    bool failed = false;
    auto done = QObject::connect(&engine, &TEngineController::procResultChanged, &loop, &QEventLoop::quit);
    auto error = QObject::connect(&engine, &TEngineController::procError, &loop, [&](const QString &m) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(m));
        failed = true;
        loop.quit();
    });
    engine.procRequest(QRectF(0, 0, pixels.cols, pixels.rows), order);
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(error);
    if (failed)
        return {};
    cv::Mat out = ImageData::fromVariant(engine.procResult().value("image")).pixels();
    if (out.size() != pixels.size())
        return {};
    if (out.depth() != CV_8U)
        out.convertTo(out, CV_8U, out.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
    if (out.channels() == 4)
        cv::cvtColor(out, out, cv::COLOR_RGBA2RGB);
    return out;
}

// The labelled set: per line "photo <TAB> degradation <TAB> expected", where
// expected lists what a photographer wants proposed ("-" for nothing):
// exposure, balance, denoise, sharpen, face, text; "denoise:1-3" asks for a
// level in a range, "sharpen=motion" for the motion model, "~denoise" leaves
// that category out of the case's score. Prints one line per
// case that disagrees (every case with -v) and per category the agreement and
// the false-positive rate.
//
// Then what the proposals do to the pictures, for lighting and colour (the
// enhancements that change a clean photo's look as a whole): every case with
// an exposure or balance proposal runs it through the engine, and the mean
// colour difference (delta E) to the clean photo is compared before and after.
// A clean photo is made measurably worse when it moves by more than 2.3 (a
// just-noticeable difference); a degraded one is restored when it ends closer
// to the clean photo than it started, and made worse when it ends more than 2.3
// further away.
int runLabels(const QString &tablePath, const QString &photoDir, bool verbose)
{
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(tablePath));
        return 1;
    }
    struct Category { const char *word; const char *name; const char *level; };
    const std::vector<Category> categories = {
        {"exposure", "Exposure Adjust", nullptr},  {"balance", "White Balance Adjust", nullptr},
        {"denoise", "Denoise", "noise_level"},     {"sharpen", "Sharpen", "blur_level"},
        {"face", "Face Recovery", nullptr},        {"text", "Text Recovery", nullptr},
    };
    struct Tally { int cases = 0, agree = 0, negatives = 0, falsePositives = 0, positives = 0, found = 0; };
    std::map<std::string, Tally> tallies;

    AutoPilotAnalyzer analyzer;
    QVariantMap settings, problems;
    QEventLoop loop;
    QObject::connect(&analyzer, &AutoPilotAnalyzer::problemsUpdated, &loop,
                     [&](const QString &, const QVariantMap &p) { problems = p; });
    QObject::connect(&analyzer, &AutoPilotAnalyzer::finished, &loop, [&](const QString &, const QVariantMap &s) {
        settings = s;
        loop.quit();
    });
    QHash<QString, cv::Mat> photos;
    TEngineController engine;
    // AUTOPILOT_LABELS_DUMP names a file that gets one JSON line per case.
    QFile dump(qEnvironmentVariable("AUTOPILOT_LABELS_DUMP"));
    if (!dump.fileName().isEmpty() && !dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(dump.fileName()));
        return 1;
    }
    constexpr double kNoticeable = 2.3;
    struct Effect { int proposed = 0, worse = 0, restored = 0; double worst = 0; };
    Effect clean, degraded;
    int lineNumber = 0, cases = 0;
    while (!table.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() != 3) {
            std::fprintf(stderr, "%s:%d: expected three tab-separated fields\n", qPrintable(tablePath), lineNumber);
            return 1;
        }
        const QString photo = fields.at(0).trimmed();
        if (!photos.contains(photo))
            photos.insert(photo, readRgb(photoDir + QLatin1Char('/') + photo));
        if (photos.value(photo).empty()) {
            std::fprintf(stderr, "%s:%d: cannot read %s in %s\n", qPrintable(tablePath), lineNumber, qPrintable(photo),
                         qPrintable(photoDir));
            return 1;
        }
        const cv::Mat pixels = degrade(photos.value(photo), fields.at(1).trimmed());
        if (pixels.empty()) {
            std::fprintf(stderr, "%s:%d: unknown degradation %s\n", qPrintable(tablePath), lineNumber, qPrintable(fields.at(1)));
            return 1;
        }
        QMap<QString, QString> expected;   // word -> level range or model, may be empty
        QSet<QString> unscored;
        for (const QString &item : fields.at(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (item == QLatin1String("-"))
                continue;
            if (item.startsWith(QLatin1Char('~'))) {
                unscored.insert(item.mid(1));
                continue;
            }
            const int cut = item.indexOf(QRegularExpression(QStringLiteral("[:=]")));
            expected.insert(cut < 0 ? item : item.left(cut), cut < 0 ? QString() : item.mid(cut));
        }
        settings.clear();
        problems.clear();
        analyzer.start({{"uid", photo}, {"image", ImageData(pixels).toVariant()}});
        loop.exec();
        ++cases;
        if (dump.isOpen()) {
            // Everything the analysis said about the case, to compare two builds.
            const QJsonObject record {{"photo", photo}, {"degradation", fields.at(1).trimmed()},
                                      {"settings", QJsonObject::fromVariantMap(settings)},
                                      {"problems", QJsonObject::fromVariantMap(problems)}};
            dump.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        }

        QStringList wrong, got;
        for (const Category &c : categories) {
            const QVariantMap entry = settings.value(QLatin1String(c.name)).toMap();
            const bool on = entry.value("enabled").toBool();
            const int level = c.level ? problems.value(QLatin1String(c.level)).toInt() : -1;
            const bool isMotion = entry.value("model").toString() == QLatin1String("Sharpen Standard")
                                  && !entry.value("params").toMap().value("isLens").toBool();
            if (on)
                got << QString::fromLatin1(c.word) + (c.level ? QStringLiteral(":%1").arg(level) : QString())
                           + (isMotion ? QStringLiteral("=motion") : QString());
            if (unscored.contains(QLatin1String(c.word)))
                continue;
            const bool wanted = expected.contains(QLatin1String(c.word));
            bool agree = on == wanted;
            const QString detail = expected.value(QLatin1String(c.word));
            if (agree && wanted && detail.startsWith(QLatin1Char(':'))) {
                const QStringList range = detail.mid(1).split(QLatin1Char('-'));
                agree = level >= range.value(0).toInt() && level <= range.value(range.size() - 1).toInt();
            } else if (agree && wanted && detail == QLatin1String("=motion")) {
                agree = isMotion;
            }
            Tally &t = tallies[c.word];
            ++t.cases;
            t.agree += agree;
            t.negatives += !wanted;
            t.falsePositives += !wanted && on;
            t.positives += wanted;
            t.found += wanted && agree;
            if (!agree)
                wrong << QString::fromLatin1(c.word);
        }
        QString effect;
        const cv::Mat adjusted = applyToneAndColour(engine, pixels, settings);
        // An upscaled case has no clean photo of its size to compare with.
        if (!adjusted.empty() && adjusted.size() == photos.value(photo).size()) {
            const cv::Mat &original = photos.value(photo);
            const bool isClean = fields.at(1).trimmed() == QLatin1String("none");
            const double before = isClean ? 0.0 : meanDeltaE(pixels, original);
            const double after = meanDeltaE(adjusted, original);
            Effect &e = isClean ? clean : degraded;
            ++e.proposed;
            e.worse += after - before > kNoticeable;
            e.restored += !isClean && after < before;
            e.worst = std::max(e.worst, after - before);
            effect = QStringLiteral("  delta E %1 -> %2").arg(before, 0, 'f', 1).arg(after, 0, 'f', 1);
            if (after - before > kNoticeable)
                wrong << QStringLiteral("worse");
        }
        if (verbose || !wrong.isEmpty())
            std::printf("%-4s %-28s %-22s want [%s] got [%s]%s%s\n", wrong.isEmpty() ? "ok" : "MISS", qPrintable(photo),
                        qPrintable(fields.at(1).trimmed()), qPrintable(fields.at(2).trimmed()), qPrintable(got.join(' ')),
                        wrong.isEmpty() ? "" : qPrintable(QStringLiteral("  <- ") + wrong.join(' ')), qPrintable(effect));
        if (verbose) {
            using namespace autopilot;
            const AnalysisImage image = prepareAnalysisImage(pixels, false);
            const ColorCast cast = measureColorCast(image);
            const TextEstimate text = detectText(image);
            const NoiseEstimate noise = estimateNoise(image, cv::Mat());
            const BlurEstimate blur = estimateBlur(image, cv::Mat(), noise.sigma);
            const Lighting light = measureLighting(image);
            std::printf("     cast %.3f %.3f (%.2f) text %d/%d noise %.2f blur %.3f smear %.3f median %.2f clip %.3f/%.3f\n",
                        cast.redGreen, cast.blueGreen, cast.neutralShare, text.lines, text.characters, noise.sigma,
                        blur.blur, blur.smear, light.median, light.clippedHighlights, light.clippedShadows);
            QStringList readings;
            const IlluminantEstimate ill = estimateIlluminant(image.small);
            for (const cv::Vec2d &r : ill.readings)
                readings << QStringLiteral("%1/%2").arg(r[0], 0, 'f', 3).arg(r[1], 0, 'f', 3);
            readings << QStringLiteral("confidence %1").arg(ill.confidence, 0, 'f', 2);
            std::printf("     light (log R/G, log B/G): %s\n", qPrintable(readings.join(QLatin1Char(' '))));
        }
    }
    std::printf("\n%d cases\n%-10s %10s %10s %16s\n", cases, "category", "agreement", "recall", "false positives");
    for (const Category &c : categories) {
        const Tally &t = tallies[c.word];
        auto percent = [](int a, int b) { return b > 0 ? 100.0 * a / b : 100.0; };
        std::printf("%-10s %9.1f%% %9.1f%% %8.1f%% (%d/%d)\n", c.word, percent(t.agree, t.cases), percent(t.found, t.positives),
                    percent(t.falsePositives, t.negatives), t.falsePositives, t.negatives);
    }
    std::printf("\nlighting and colour through the engine (delta E to the clean photo)\n"
                "clean photos     %3d proposed, %d made measurably worse (largest change %.1f)\n"
                "degraded photos  %3d proposed, %d brought closer to the clean photo, %d made measurably worse\n",
                clean.proposed, clean.worse, clean.worst, degraded.proposed, degraded.restored, degraded.worse);
    return 0;
}

// The text reading of each image: one line per image, then the count of
// those that read as text.
int runText(int argc, char **argv)
{
    int withText = 0, images = 0;
    for (int i = 2; i < argc; ++i) {
        const cv::Mat pixels = readRgb(QString::fromLocal8Bit(argv[i]));
        if (pixels.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(pixels, false);
        const autopilot::TextEstimate text = autopilot::detectText(image);
        ++images;
        withText += text.exists;
        std::printf("%-5s lines=%d characters=%d %s\n", text.exists ? "TEXT" : "-", text.lines, text.characters, argv[i]);
    }
    std::printf("%d of %d images read as text\n", withText, images);
    return 0;
}

// The face cascade of the analysis against OpenCV's classifier on the
// detection copy of each image: the windows each finds before grouping and
// the faces after, which must be the same, and the CPU time of each.
int runCascade(int argc, char **argv)
{
    using namespace autopilot;
    const std::string path = cascadeDirectory() + "/haarcascade_frontalface_default.xml";
    HaarCascade ours;
    cv::CascadeClassifier theirs;
    if (!ours.load(path) || !theirs.load(path)) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    using Windows = std::vector<std::tuple<int, int, int, int, int, double>>;
    const auto sorted = [](const std::vector<cv::Rect> &r, const std::vector<int> &l, const std::vector<double> &w, bool levels) {
        Windows all;
        for (size_t i = 0; i < r.size(); ++i)
            all.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height, levels ? l[i] : 0, w[i]);
        std::sort(all.begin(), all.end());
        return all;
    };
    int differing = 0;
    Timing oursTime, theirsTime;
    for (int i = 2; i < argc; ++i) {
        const cv::Mat pixels = readRgb(QString::fromLocal8Bit(argv[i]));
        if (pixels.empty())
            continue;
        const AnalysisImage image = prepareAnalysisImage(pixels, false);
        cv::Mat gray;
        cv::equalizeHist(image.detectionGray, gray);
        const int minSide = std::max(24, int(0.02 * std::min(gray.cols, gray.rows)));
        bool same = true;
        size_t windows = 0, faces = 0;
        for (int neighbours : {0, 5}) {
            std::vector<cv::Rect> r1, r2;
            std::vector<int> l1, l2;
            std::vector<double> w1, w2;
            measure(oursTime, [&] {
                ours.detect(gray, r1, l1, w1, 1.15, neighbours, cv::Size(minSide, minSide));
            });
            measure(theirsTime, [&] {
                theirs.detectMultiScale(gray, r2, l2, w2, 1.15, neighbours, 0, cv::Size(minSide, minSide), cv::Size(), true);
            });
            // Ungrouped, OpenCV reports every window's level as 1.
            same = same && sorted(r1, l1, w1, neighbours > 0) == sorted(r2, l2, w2, neighbours > 0);
            (neighbours ? faces : windows) = r2.size();
        }
        differing += same ? 0 : 1;
        std::printf("%-4s windows=%zu faces=%zu %s\n", same ? "same" : "DIFF", windows, faces, argv[i]);
    }
    print("cascade-ours", oursTime);
    print("cascade-opencv", theirsTime);
    std::printf("%d of %d images differ\n", differing, argc - 2);
    return differing ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s stages|analyse|pair|window|window-apart|memory IN [N]\n       %s text IN...\n       %s labels TABLE [DIR] [-v]\n", argv[0], argv[0], argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "labels") == 0) {
        const bool verbose = std::strcmp(argv[argc - 1], "-v") == 0;
        const int rest = argc - (verbose ? 1 : 0);
        const QString dir = rest > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/usr/share/doc/opencv-doc/examples");
        return runLabels(QString::fromLocal8Bit(argv[2]), dir, verbose);
    }
    if (std::strcmp(argv[1], "text") == 0)
        return runText(argc, argv);
    if (std::strcmp(argv[1], "cascade") == 0)
        return runCascade(argc, argv);
    cv::Mat bgr = cv::imread(argv[2], cv::IMREAD_UNCHANGED);
    if (bgr.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    cv::Mat pixels;
    if (bgr.channels() == 3)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGB);
    else if (bgr.channels() == 4)
        cv::cvtColor(bgr, pixels, cv::COLOR_BGRA2RGBA);
    else
        pixels = bgr;
    bgr.release();
    std::printf("%-18s %dx%d, %d channels, depth %d, peak_mb=%.0f resident_mb=%.0f\n", "input", pixels.cols, pixels.rows,
                pixels.channels(), pixels.depth(), peakMb(), residentMb());
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (std::strcmp(argv[1], "stages") == 0)
        return runStages(pixels, runs);
    if (std::strcmp(argv[1], "analyse") == 0)
        return runAnalyses(pixels, runs, 1);
    if (std::strcmp(argv[1], "pair") == 0)
        return runAnalyses(pixels, runs, 2);
    if (std::strcmp(argv[1], "window") == 0)
        return runAnalyses(pixels, runs, 1, 1);
    if (std::strcmp(argv[1], "memory") == 0)
        return runMemory(pixels, runs);
    if (std::strcmp(argv[1], "window-apart") == 0)
        return runAnalyses(pixels, runs, 1, 2);
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
    return 2;
}
