/*
 * Learns from a JSON file which filter tends to follow which sequence, and proposes a next filter
 * from that table. load() splits each recorded sequence into a key, made of all tokens but the
 * last, and a continuation with its count. suggestNextFilter() first applies fixed rules for faces
 * and text, then looks up the applied filters as a key and leaves the choice among the best
 * allowed continuations to a weighted random draw. Stored tokens and looked-up tokens have to be
 * spelled alike, so codes are translated while loading.
 */
#include "TFilterGenerator.h"

#include "CategoryFacts.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using pixfacts::Category;
using pixfacts::categoryName;

// Filters in the statistics are "category-subject type".
const QString kTextFilter = categoryName(Category::TextRecovery);
// Built from kTextFilter, so it has to stay below it: constants in one source file are initialised
// in the order of their definition.
const QString kTextLookupToken = kTextFilter + QLatin1Char('-');
const QString kTextAppliedToken = kTextLookupToken + QStringLiteral("Text Recovery");
const QString kTextAllToken = kTextLookupToken + QStringLiteral("All");
const QString kTextProposedToken = kTextLookupToken + QStringLiteral("Text");
const QString kFaceToken = categoryName(Category::FaceRecovery) + QLatin1Char('-');

constexpr int kMaxCandidates = 3;

const QHash<QString, QString> &codeTable()
{
    // Built on the first call and shared afterwards. The keys are matched with case, so "denoise"
    // would not be found.
    static const QHash<QString, QString> table{
        {QStringLiteral("SHARPEN"), categoryName(Category::Sharpen)},
        {QStringLiteral("DENOISE"), categoryName(Category::Denoise)},
        {QStringLiteral("UPSCALE"), categoryName(Category::Enhance)},
        {QStringLiteral("FACE"), categoryName(Category::FaceRecovery)},
        {QStringLiteral("EXPOSURE"), categoryName(Category::ExposureAdjust)},
        {QStringLiteral("REMOVE"), categoryName(Category::Inpaint)},
        {QStringLiteral("SUPER_FOCUS"), categoryName(Category::VozidUdizi)},
        {QStringLiteral("TEXT"), categoryName(Category::TextRecovery)},
        {QStringLiteral("TEMPERATURE"), categoryName(Category::WhiteBalanceAdjust)},
    };
    return table;
}

// Uniform in [0, 1) from two 32-bit draws of the process-wide generator.
double uniformDraw()
{
    QRandomGenerator *generator = QRandomGenerator::global();
    const quint32 a = generator->generate();
    const quint32 b = generator->generate();
    // The second draw supplies the upper 32 bits and the first the lower: b = 2147483648 with a =
    // 0 gives 0.5.
    return (double(b) * 4294967296.0 + double(a)) * 0x1p-64;
}

// A count of occurrences below zero (or not a number) has no weight.
double weightOf(double count)
{
    // Infinity is dropped as well, because it would make the total infinite and the shares
    // meaningless.
    return std::isfinite(count) && count > 0 ? count : 0.0;
}

} // namespace

TFilterGenerator::TFilterGenerator(QObject *parent) : QObject(parent) {}

TFilterGenerator::~TFilterGenerator() = default;

QString TFilterGenerator::translateFilterCode(const QString &code)
{
    // The first group stops at the hyphen and the second keeps the hyphen with the rest:
    // "SUPER_FOCUS-All" splits into "SUPER_FOCUS" and "-All".
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z0-9_]+)(-.*)?"));
    const QRegularExpressionMatch match = pattern.match(code);
    if (!match.hasMatch())
        return code;

    const QString word = match.captured(1);
    // A word missing from the table stands for itself, so names that are already translated and
    // unknown codes pass through.
    return codeTable().value(word, word) + match.captured(2);
}

bool TFilterGenerator::compareByLikelihood(const Continuation &a, const Continuation &b)
{
    // Has to be a strict comparison: with >= two equal counts would each come before the other,
    // which std::stable_sort does not allow.
    return a.second > b.second;
}

void TFilterGenerator::load(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical() << "Could not open file:" << filename;
        return;
    }

    // Malformed JSON, or a document that is not an array, gives an empty array here, so nothing is
    // added and the table keeps its earlier entries.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QJsonValue combinedValue = entry.value(QStringLiteral("filters_combined"));
        const QJsonValue countValue = entry.value(QStringLiteral("count"));
        QString combined = combinedValue.isString() ? combinedValue.toString() : QString();
        const double count = countValue.isDouble() ? countValue.toDouble() : 0.0;

        // Turns the text of a list into plain tokens: "['DENOISE-All', 'FACE-']" becomes
        // "DENOISE-All, FACE-". The blank after the comma goes when each token is trimmed.
        combined.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('\''));
        QStringList tokens = combined.split(QLatin1Char(','), Qt::KeepEmptyParts);
        // A single token has nothing before it that could serve as a key.
        if (tokens.size() < 2)
            continue;
        for (QString &token : tokens)
            token = translateFilterCode(token.trimmed());

        const QString last = tokens.takeLast();
        // Appends without merging, so loading a second file extends the lists and a repeated pair
        // stands there twice.
        filterSequences[tokens.join(QLatin1Char(','))].append({last, count});
    }

    file.close();
    qInfo() << "Finished loading JSON file:" << filename;
}

QString TFilterGenerator::mostUsedSingleFilter(const QStringList &excludeFilters) const
{
    QMap<QString, double> totals;
    for (const QList<Continuation> &continuations : filterSequences) {
        for (const Continuation &continuation : continuations) {
            if (!excludeFilters.contains(continuation.first))
                totals[continuation.first] += continuation.second;
        }
    }

    QString best;
    double bestTotal = 0;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        // Totals start from 0 and must be exceeded, so filters without a positive count are not
        // chosen and the result can be empty. On a tie the first name in sort order wins.
        if (it.value() > bestTotal) {
            best = it.key();
            bestTotal = it.value();
        }
    }
    qDebug() << "Most used single filter:" << best << "with count:" << bestTotal;
    return best;
}

QString TFilterGenerator::drawWeighted(const QList<Continuation> &candidates)
{
    const double u = uniformDraw();

    double total = 0;
    for (const Continuation &candidate : candidates)
        total += weightOf(candidate.second);

    if (total <= 0) {
        // No counts to weigh by: every candidate is equally likely.
        const auto index = std::min<qsizetype>(qsizetype(u * candidates.size()), candidates.size() - 1);
        // The limit of size - 1 keeps the index in range even if rounding brings u up to 1.0.
        return candidates.at(index).first;
    }

    double runningShare = 0;
    // Counts 5, 3 and 2 give running shares of 0.5 and 0.8: u = 0.6 picks the second, u = 0.9
    // falls through to the last. Leaving the last to the fall-through means that rounding in the
    // shares cannot end without a result. The list must not be empty.
    for (qsizetype i = 0; i + 1 < candidates.size(); ++i) {
        runningShare += weightOf(candidates.at(i).second) / total;
        if (runningShare > u)
            return candidates.at(i).first;
    }
    return candidates.last().first;
}

QString TFilterGenerator::suggestNextFilter(const QStringList &appliedFilters,
                                            const QStringList &excludeFilters)
{
    if (appliedFilters.isEmpty()) {
        if (!excludeFilters.contains(kFaceToken))
            return kFaceToken;
        return mostUsedSingleFilter(excludeFilters);
    }

    QString key = appliedFilters.join(QLatin1Char(','));
    // The text filter's variants are reduced to the bare token, so that sequences differing only
    // in that variant share one key.
    key.replace(kTextAppliedToken, kTextLookupToken);
    key.replace(kTextAllToken, kTextLookupToken);
    qDebug() << "Looking for key:" << key;

    // Text is proposed ahead of the statistics as long as the applied filters have none and
    // neither of the two text tokens is excluded.
    if (!key.contains(kTextFilter) && !excludeFilters.contains(kTextAllToken)
        && !excludeFilters.contains(kTextProposedToken)) {
        return kTextProposedToken;
    }

    const auto found = filterSequences.find(key);
    if (found == filterSequences.end()) {
        qDebug() << "Key not found in filterSequences:" << key;
        return {};
    }

    QList<Continuation> &continuations = found.value();
    // Sorts the stored list itself, which is why this method is not const and sequences() shows
    // the new order afterwards. Equal counts keep the order in which they were loaded.
    std::stable_sort(continuations.begin(), continuations.end(), compareByLikelihood);

    QList<Continuation> candidates;
    for (const Continuation &continuation : std::as_const(continuations)) {
        // Skipped before counting, so a blocked filter does not use up one of the three places.
        if (appliedFilters.contains(continuation.first) || excludeFilters.contains(continuation.first))
            continue;
        candidates.append(continuation);
        if (candidates.size() == kMaxCandidates)
            break;
    }

    if (candidates.isEmpty()) {
        qDebug() << "No top filters found for key:" << key;
        return {};
    }
    return drawWeighted(candidates);
}
