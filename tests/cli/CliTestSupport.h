#pragma once

// Runs the command-line mode as its own process and makes photo-like
// fixture images for it.

#include "TestImages.h"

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

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace CliTest {

struct Result
{
    int exitCode = -1;      // the signal's number when it crashed (QProcess::CrashExit)
    bool crashed = false;   // ended by a signal, or killed after its time
    bool timedOut = false;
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
    result.timedOut = timedOut;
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
    // Failure messages print the standard error: say there why a run that
    // counts as crashed was ended.
    if (timedOut)
        result.err.prepend(QStringLiteral("(killed after its time limit, not crashed)\n"));
    return result;
}

// `childSetup` runs in the child before the program starts (e.g. a
// resource limit).
inline Result run(const QStringList &arguments, const QString &workDir = QString(), int timeoutMs = 90000,
                  const QString &program = driverPath(), const std::function<void()> &childSetup = {})
{
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(program, QStringList{QStringLiteral("--cli")} + arguments);
    bool timedOut = false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        timedOut = true;
    }
    return collect(process, timedOut);
}

// A child setup that limits one of the program's resources (setrlimit).
inline std::function<void()> resourceLimit(int resource, rlim_t value)
{
    return [resource, value] {
        const rlimit limit{value, value};
        ::setrlimit(resource, &limit);
    };
}

// Runs independent command lines side by side (each one is mostly process
// start-up), keyed by the caller's names.
inline QHash<QString, Result> runMany(const QList<QPair<QString, QStringList>> &runs, const QString &workDir,
                                      int timeoutMs = 90000)
{
    QHash<QString, Result> results;
    const int parallel = std::max(2, QThread::idealThreadCount());
    qsizetype next = 0;
    // Each command line has its own time limit, counted from its start: a
    // loaded machine makes the later ones wait, not fail.
    struct Running {
        QString name;
        std::unique_ptr<QProcess> process;
        QElapsedTimer timer;
    };
    std::vector<Running> running;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && qsizetype(running.size()) < parallel) {
            Running started{runs.at(next).first, std::make_unique<QProcess>(), {}};
            started.process->setWorkingDirectory(workDir);
            started.process->start(driverPath(), QStringList{QStringLiteral("--cli")} + runs.at(next).second);
            started.timer.start();
            running.push_back(std::move(started));
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            QProcess &process = *it->process;
            const bool timedOut = it->timer.elapsed() > timeoutMs;
            if (process.state() != QProcess::NotRunning && !timedOut && !process.waitForFinished(20)) {
                ++it;
                continue;
            }
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished();
            }
            results.insert(it->name, collect(process, timedOut));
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

// Photo-like pictures: the analysis and the filters meet real content.
using testimages::photo;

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
