#pragma once

// Object counts of a QML tree for the window benchmarks: the QObject
// children (a document's objects, attached objects, a Loader's item) and the
// visual children, which alone hold a Repeater's delegates.

#include <QHash>
#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// Every object below `object`, itself included, each once.
inline void collectTree(const QObject *object, QSet<const QObject *> &seen)
{
    if (seen.contains(object))
        return;
    seen.insert(object);
    for (const QObject *child : object->children())
        collectTree(child, seen);
    if (const auto *item = qobject_cast<const QQuickItem *>(object)) {
        for (const QQuickItem *child : item->childItems())
            collectTree(child, seen);
    }
}

inline int treeObjectCount(const QObject *object)
{
    QSet<const QObject *> seen;
    collectTree(object, seen);
    return int(seen.size());
}

// The objects below `object` (itself included) by type; a type declared in
// QML is named without the engine's suffix.
inline void countTreeTypes(const QObject *object, QHash<QString, int> &counts)
{
    QSet<const QObject *> seen;
    collectTree(object, seen);
    for (const QObject *each : std::as_const(seen)) {
        QString type = QString::fromUtf8(each->metaObject()->className());
        if (const qsizetype cut = type.indexOf(u"_QML"); cut > 0)
            type.truncate(cut);
        ++counts[type];
    }
}

// `counts` as (count, type), most frequent first.
inline std::vector<std::pair<int, QString>> byFrequency(const QHash<QString, int> &counts)
{
    std::vector<std::pair<int, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    return sorted;
}
