#include "ElapsedTime.h"

#include <cstdlib>

ElapsedTime::ElapsedTime(qint64 count, qint64 unit) : m_ns(count * unit) {}

QString ElapsedTime::toString(bool compact) const
{
    const QString sep = compact ? QString() : QStringLiteral(" ");
    const qint64 ns = std::llabs(m_ns);
    const QString sign = m_ns < 0 ? QStringLiteral("-") : QString();
    if (ns < 1000)
        return sign + QString::number(ns) + sep + QStringLiteral("ns");
    if (ns < 1000000)
        return sign + QString::number(double(ns) / 1e3, 'f', 1) + sep + QStringLiteral("us");
    if (ns < 1000000000)
        return sign + QString::number(double(ns) / 1e6, 'f', 2) + sep + QStringLiteral("ms");
    if (ns < 60 * qint64(1000000000))
        return sign + QString::number(double(ns) / 1e9, 'f', 3) + sep + QStringLiteral("s");
    const qint64 minutes = ns / (60 * qint64(1000000000));
    const double seconds = double(ns - minutes * 60 * qint64(1000000000)) / 1e9;
    return sign + QString::number(minutes) + sep + QStringLiteral("m")
        + QStringLiteral("%1").arg(seconds, 4, 'f', 1, QLatin1Char('0')) + sep + QStringLiteral("s");
}
