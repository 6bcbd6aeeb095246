#include "EngineFixtures.h"

#include "autopilot/ImageMeasurements.h"
#include "engine/Pipeline.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>

using namespace pixwork;

namespace {

cv::Mat luma(const cv::Mat &rgb)
{
    cv::Mat y;
    cv::transform(fixtures::toFloat(rgb), y, cv::Matx13f(0.299f, 0.587f, 0.114f));
    return y;
}

// High-frequency energy: the variance of the luma's Laplacian in the box.
double detailEnergy(const cv::Mat &rgb, const cv::Rect &box)
{
    cv::Mat lap;
    cv::Laplacian(luma(rgb), lap, CV_32F, 1, 1.0, 0.0, cv::BORDER_REFLECT);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap(box), mean, dev);
    return dev[0] * dev[0];
}

// Sharpness that noise barely moves: the mean gradient magnitude of the
// luma after a light blur, in the box.
double edgeStrength(const cv::Mat &rgb, const cv::Rect &box)
{
    cv::Mat y = luma(rgb), gx, gy, mag;
    cv::GaussianBlur(y, y, cv::Size(), 1.0);
    cv::Sobel(y, gx, CV_32F, 1, 0);
    cv::Sobel(y, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, mag);
    return cv::mean(mag(box))[0];
}

double meanDistance(const cv::Mat &a, const cv::Mat &b, const cv::Rect &box)
{
    cv::Mat d;
    cv::absdiff(fixtures::toFloat(a)(box), fixtures::toFloat(b)(box), d);
    const cv::Scalar m = cv::mean(d);
    return (m[0] + m[1] + m[2]) / 3.0;
}

// The degraded copies of a photograph, 8 bits per channel.
enum class Damage { Blurred, Noisy, Small };

cv::Mat damaged(const cv::Mat &rgb8, Damage damage)
{
    cv::Mat out;
    switch (damage) {
    case Damage::Blurred:
        cv::GaussianBlur(rgb8, out, cv::Size(), 2.0);
        break;
    case Damage::Noisy:
        out = fixtures::to8u(fixtures::noisy(fixtures::toFloat(rgb8), 10.0 / 255.0));
        break;
    case Damage::Small: {
        cv::Mat small;
        cv::resize(rgb8, small, cv::Size(), 0.33, 0.33, cv::INTER_AREA);
        cv::resize(small, out, rgb8.size(), 0, 0, cv::INTER_LINEAR);
        break;
    }
    }
    return out;
}

} // namespace

// Face recovery on a real portrait: it never removes the detail of a clean
// face, and it sharpens a blurred, noisy or small one.
class TestEngineFaces : public QObject
{
    Q_OBJECT

private:
    // Photographs from the opencv-doc package: a portrait with a large sharp
    // face, and a crowd scene with a small one.
    static inline const QString kPortrait = QStringLiteral(ENGINE_SAMPLES "/../opencv4/html/230501201_1.jpg");
    static inline const QString kCrowd = QStringLiteral(ENGINE_SAMPLES "/data/messi5.jpg");

    Pipeline pipeline;
    int requests = 0;

    struct Photo
    {
        cv::Mat rgb;                  // 8 bits per channel
        std::vector<cv::Rect> faces;  // found on the clean photograph
    };
    QHash<QString, Photo> photos;

    // The sample photograph (8-bit RGB) and its faces; skips when missing.
    const Photo *load(const QString &path)
    {
        auto it = photos.find(path);
        if (it == photos.end()) {
            Photo photo;
            const cv::Mat bgr = cv::imread(path.toStdString());
            if (!bgr.empty()) {
                cv::cvtColor(bgr, photo.rgb, cv::COLOR_BGR2RGB);
                const autopilot::AnalysisImage image
                    = autopilot::prepareAnalysisImage(fixtures::toFloat(photo.rgb), false);
                for (const autopilot::Face &f : autopilot::detectFaces(image, autopilot::detectSaliency(image)))
                    photo.faces.push_back(cv::Rect(f.box) & cv::Rect(0, 0, photo.rgb.cols, photo.rgb.rows));
            }
            it = photos.insert(path, photo);
        }
        return &*it;
    }

    cv::Mat recover(const cv::Mat &pixels, double strength)
    {
        PipelineRequest r;
        r.requestUid = ++requests;
        r.image = ImageData(pixels);
        r.imageUid = QStringLiteral("faces-%1").arg(requests);
        r.params = {{"Face Recovery", fixtures::filter("Face Recovery", "Face Recovery",
                                                       {{"param1", strength}, {"faceOption", "all"}})}};
        r.filterOrder = {"Face Recovery"};
        r.roi = QRect(0, 0, pixels.cols, pixels.rows);
        return pipeline.run(r, ProcessContext(), [](const QString &, const QString &) {}).image.pixels();
    }

#define LOAD_PHOTO(photo, path)                                                                    \
    const Photo *photo = load(path);                                                               \
    if (photo->rgb.empty())                                                                        \
        QSKIP("sample photographs missing (opencv-doc)");                                          \
    QVERIFY2(!photo->faces.empty(), "no face found on the sample photograph")

private slots:
    void cleanFaceKeepsItsDetail_data()
    {
        // The portrait's face is large and sharp; the crowd's is 39 px of a
        // compressed photograph that recovery may clean a little, but must
        // not sharpen into something else.
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("maxDistance");   // mean, in 8-bit levels
        QTest::newRow("portrait proposed") << kPortrait << 0.8 << 1.0;
        QTest::newRow("portrait full") << kPortrait << 1.0 << 1.0;
        QTest::newRow("crowd proposed") << kCrowd << 0.8 << 5.0;
        QTest::newRow("crowd full") << kCrowd << 1.0 << 5.0;
    }
    void cleanFaceKeepsItsDetail()
    {
        // A sharp, clean face: the detail energy in its box is not lowered by
        // more than 10 %, nor doubled, and the pixels stay close.
        QFETCH(QString, path);
        QFETCH(double, strength);
        QFETCH(double, maxDistance);
        LOAD_PHOTO(photo, path);
        const cv::Mat out = recover(photo->rgb, strength);
        QCOMPARE(out.type(), CV_8UC3);
        for (const cv::Rect &box : photo->faces) {
            const double before = detailEnergy(photo->rgb, box), after = detailEnergy(out, box);
            const double distance = meanDistance(photo->rgb, out, box) * 255;
            qInfo("face %dx%d: detail %.5f -> %.5f, mean distance %.2f levels", box.width, box.height, before, after,
                  distance);
            QVERIFY2(after >= 0.9 * before && after < 1.5 * before,
                     qPrintable(QStringLiteral("detail %1 -> %2").arg(before).arg(after)));
            QVERIFY2(distance < maxDistance, qPrintable(QStringLiteral("mean distance %1").arg(distance)));
        }
    }

    void damagedFaceIsRecovered_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("damage");
        QTest::newRow("portrait blurred") << kPortrait << int(Damage::Blurred);
        QTest::newRow("portrait noisy") << kPortrait << int(Damage::Noisy);
        QTest::newRow("portrait small") << kPortrait << int(Damage::Small);
        QTest::newRow("crowd blurred") << kCrowd << int(Damage::Blurred);
        QTest::newRow("crowd noisy") << kCrowd << int(Damage::Noisy);
        QTest::newRow("crowd small") << kCrowd << int(Damage::Small);
    }
    void damagedFaceIsRecovered()
    {
        // A soft face (blurred, or small and scaled back up) gets sharper: more
        // edge strength and detail energy, and closer to the clean photograph,
        // so no noise was made up. A noisy face loses its noise and keeps the
        // edges of the clean photograph.
        QFETCH(QString, path);
        QFETCH(int, damage);
        LOAD_PHOTO(photo, path);
        const cv::Mat in = damaged(photo->rgb, Damage(damage));
        const cv::Mat out = recover(in, 0.8);
        for (const cv::Rect &box : photo->faces) {
            const double edgesIn = edgeStrength(in, box), edgesOut = edgeStrength(out, box);
            const double edgesClean = edgeStrength(photo->rgb, box);
            const double detailIn = detailEnergy(in, box), detailOut = detailEnergy(out, box);
            const double psnrIn = fixtures::psnr(in(box), photo->rgb(box));
            const double psnrOut = fixtures::psnr(out(box), photo->rgb(box));
            const QString figures = QStringLiteral("face %1 px: edges %2 -> %3 (clean %4), detail %5 -> %6, PSNR %7 -> %8 dB")
                                        .arg(box.width)
                                        .arg(edgesIn, 0, 'f', 4)
                                        .arg(edgesOut, 0, 'f', 4)
                                        .arg(edgesClean, 0, 'f', 4)
                                        .arg(detailIn, 0, 'f', 5)
                                        .arg(detailOut, 0, 'f', 5)
                                        .arg(psnrIn, 0, 'f', 2)
                                        .arg(psnrOut, 0, 'f', 2);
            qInfo("%s", qPrintable(figures));
            if (Damage(damage) == Damage::Noisy) {
                QVERIFY2(psnrOut > psnrIn + 1.0, qPrintable(figures));
                QVERIFY2(detailOut < detailIn, qPrintable(figures));
                QVERIFY2(edgesOut > 0.9 * edgesClean, qPrintable(figures));
            } else {
                QVERIFY2(edgesOut > 1.05 * edgesIn, qPrintable(figures));
                QVERIFY2(detailOut > 1.3 * detailIn, qPrintable(figures));
                QVERIFY2(psnrOut > psnrIn + 0.2, qPrintable(figures));
            }
        }
    }

    // Faces the analysis found in an image are handed to the recovery of
    // those pixels: the engine runs no detector of its own, and recovers
    // exactly what it recovers after looking for them itself.
    void facesTheAnalysisFoundAreNotLookedForAgain()
    {
        LOAD_PHOTO(photo, kCrowd);
        const cv::Mat read = photo->rgb.clone();
        const cv::Mat unread = photo->rgb.clone();
        const autopilot::AnalysisImage image = autopilot::prepareAnalysisImage(read, false);
        QVERIFY(!autopilot::facesOf(image, autopilot::detectSaliency(image)).empty());

        const int searches = autopilot::faceSearchCount();
        const cv::Mat told = recover(read, 0.8).clone();
        QCOMPARE(autopilot::faceSearchCount(), searches);
        const cv::Mat own = recover(unread, 0.8).clone();
        QCOMPARE(autopilot::faceSearchCount(), searches + 1);
        QCOMPARE(cv::norm(told, own, cv::NORM_INF), 0.0);
        QVERIFY(cv::norm(fixtures::toFloat(told), fixtures::toFloat(read), cv::NORM_INF) > 0.05);
    }
};

QTEST_GUILESS_MAIN(TestEngineFaces)
#include "tst_engine_faces.moc"
