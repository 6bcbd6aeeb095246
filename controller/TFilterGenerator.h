#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// Proposes the next enhancement for an image from recorded filter sequences.
//
// Filters are named by tokens: category key, "-", then the selection model or
// nothing ("Denoise-All", "Face Recovery-"). The statistics file maps
// sequences of filter codes to how often they occurred; a suggestion is drawn
// among the three most frequent continuations of the applied sequence that are
// still allowed, weighted by their counts.
class TFilterGenerator : public QObject
{
    Q_OBJECT

public:
    using Continuation = QPair<QString, double>; // filter token, count

    explicit TFilterGenerator(QObject *parent = nullptr);
    ~TFilterGenerator() override;

    // Adds the entries of a statistics file (a JSON array of
    // {"filters_combined", "count"}) to the table.
    Q_INVOKABLE void load(const QString &filename);

    // The next filter token for an image whose filters are appliedFilters (in
    // processing order), never one of excludeFilters; empty when there is none.
    Q_INVOKABLE QString suggestNextFilter(const QStringList &appliedFilters,
                                          const QStringList &excludeFilters = {});

    // "DENOISE-All" -> "Denoise-All", "FACE-" -> "Face Recovery-".
    static QString translateFilterCode(const QString &code);
    // Continuations sort by descending count.
    static bool compareByLikelihood(const Continuation &a, const Continuation &b);

    // Key: the tokens of a recorded sequence except its last, joined by ",".
    const QMap<QString, QList<Continuation>> &sequences() const { return filterSequences; }

private:
    QString mostUsedSingleFilter(const QStringList &excludeFilters) const;
    static QString drawWeighted(const QList<Continuation> &candidates);

    QMap<QString, QList<Continuation>> filterSequences;
};
