#pragma once

#include <QString>

// A record of where a run's time goes, for finding idle cores: each stage of
// each image with its start, end and thread, and the process's busy cores
// and resident memory sampled every 20 ms, all in microseconds since the
// process started. It records only when `VORNE_STAGE_TIMELINE` names a
// file; `write()` puts the record there. Without it every call returns at
// once.
//
// File lines: "S <start us> <end us> <thread> <stage> <image>" for a stage,
// "C <us> <busy cores> <resident MB>" for a sample.
namespace StageTimeline {

[[nodiscard]] bool enabled();

// Microseconds since the process started.
[[nodiscard]] qint64 now();

// A stage that ran from `start` (a `now()`) until now on this thread.
void record(qint64 start, const char *stage, const QString &image);

// The same for a stage whose name is made at run time (the window's
// script marks).
void recordNamed(qint64 start, const QString &stage, const QString &image);

// Records a stage from its construction to its destruction.
class Scope
{
public:
    Scope(const char *stage, QString image);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const char *m_stage;
    QString m_image;
    qint64 m_start = -1;
};

// Stops the sampling and writes the record (once).
void write();

} // namespace StageTimeline
