#pragma once

#include <QString>
#include <QtGlobal>

// A duration with a short human-readable text form, used for the time
// between two log lines and for timings in the logs.
class ElapsedTime
{
public:
    // unit: the size of one count in nanoseconds (1 = the count is in ns).
    explicit ElapsedTime(qint64 count = 0, qint64 unit = 1);

    qint64 nanoseconds() const { return m_ns; }
    double milliseconds() const { return double(m_ns) / 1e6; }

    // "850ns", "12.4us", "3.21ms", "1.503s", "2m05.2s". With compact off
    // the unit is separated by a space.
    QString toString(bool compact = true) const;

private:
    qint64 m_ns = 0;
};
