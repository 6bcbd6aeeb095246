#pragma once

// Runs the command-line mode as its own process and makes photo-like
// fixture images for it.

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <utility>
#include <vector>

namespace CliTest {

struct Result
{
    int exitCode = -1;
    bool crashed = false;
    QString out;         // standard output, as written
    QString err;         // standard error, as written
    QStringList errors;  // standard-error lines that are not logger lines
    QStringList log;     // logger lines, without their level prefix

    bool logHas(const QString &text) const
    {
        for (const QString &line : log) {
            if (line.trimmed() == text)
                return true;
        }
        return false;
    }
};

inline QString driverPath()
{
#ifdef VORNE_CLI_DRIVER
    return QStringLiteral(VORNE_CLI_DRIVER);
#else
    return QString();
#endif
}

inline Result collect(QProcess &process, bool timedOut)
{
    Result result;
    result.crashed = timedOut || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    static const QRegularExpression logLine(QStringLiteral("^(Debug|Info|Warn|Error|Fatal) \\| (.*)$"));
    for (const QString &line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = logLine.match(line);
        if (match.hasMatch())
            result.log.append(match.captured(2));
        else
            result.errors.append(line);
    }
    return result;
}

inline Result run(const QStringList &arguments, const QString &workDir = QString(), int timeoutMs = 90000,
                  const QString &program = driverPath())
{
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, QStringList{QStringLiteral("--cli")} + arguments);
    bool timedOut = false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        timedOut = true;
    }
    return collect(process, timedOut);
}

// Runs independent command lines side by side (each one is mostly process
// start-up), keyed by the caller's names.
inline QHash<QString, Result> runMany(const QList<QPair<QString, QStringList>> &runs, const QString &workDir,
                                      int timeoutMs = 90000)
{
    QHash<QString, Result> results;
    const int parallel = std::max(2, QThread::idealThreadCount());
    qsizetype next = 0;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> running;
    QElapsedTimer timer;
    timer.start();
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && qsizetype(running.size()) < parallel) {
            auto process = std::make_unique<QProcess>();
            process->setWorkingDirectory(workDir);
            process->start(driverPath(), QStringList{QStringLiteral("--cli")} + runs.at(next).second);
            running.emplace_back(runs.at(next).first, std::move(process));
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            QProcess &process = *it->second;
            const bool timedOut = timer.elapsed() > timeoutMs;
            if (process.state() != QProcess::NotRunning && !timedOut && !process.waitForFinished(20)) {
                ++it;
                continue;
            }
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished();
            }
            results.insert(it->first, collect(process, timedOut));
            it = running.erase(it);
        }
    }
    return results;
}

// The settings store the command-line mode reads.
inline QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/VorneLabs/Vorne Didiv Zidi.conf");
}

// A photo-like picture: a sky gradient, a few lit shapes with soft edges and
// sensor-like noise, so that the analysis and the filters meet real content.
inline cv::Mat photo(int width, int height, int seed = 1, int depth = CV_8U)
{
    cv::Mat image(height, width, CV_32FC3);
    for (int y = 0; y < height; ++y) {
        auto *row = image.ptr<cv::Vec3f>(y);
        const float t = float(y) / float(std::max(1, height - 1));
        for (int x = 0; x < width; ++x) {
            const float s = float(x) / float(std::max(1, width - 1));
            // BGR: blue sky at the top, warm ground at the bottom
            row[x] = cv::Vec3f(0.85f - 0.55f * t, 0.65f - 0.25f * t + 0.05f * s, 0.45f + 0.25f * t);
        }
    }
    cv::RNG rng(uint64(seed) * 7919u + 17u);
    for (int i = 0; i < 6; ++i) {
        const cv::Point center(rng.uniform(0, width), rng.uniform(height / 3, height));
        const int radius = std::max(2, rng.uniform(width / 16 + 1, width / 5 + 2));
        const cv::Scalar colour(rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9), rng.uniform(0.1, 0.9));
        if (i % 2)
            cv::circle(image, center, radius, colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(image, cv::Rect(center.x - radius, center.y - radius / 2, radius * 2, radius), colour,
                          cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(image, image, cv::Size(0, 0), std::max(0.6, width / 400.0));
    cv::Mat noise(image.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 0.035);
    image += noise;
    cv::Mat out;
    const double scale = depth == CV_16U ? 65535.0 : 255.0;
    image.convertTo(out, depth, scale);
    return out;
}

inline bool writePhoto(const QString &path, int width = 96, int height = 64, int seed = 1, int depth = CV_8U)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return cv::imwrite(QFile::encodeName(path).toStdString(), photo(width, height, seed, depth));
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files below `folder`, relative, sorted.
inline QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            for (const QString &inner : filesBelow(entry.absoluteFilePath()))
                files.append(entry.fileName() + QLatin1Char('/') + inner);
        } else {
            files.append(entry.fileName());
        }
    }
    return files;
}

} // namespace CliTest
