#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QJSEngine;

// The session file's record, made from the controller's own data.
//
// The record is JSON as the window's scripts write it (JSON.stringify of
// the values the controller hands to them): members in the order a script
// object keeps them (keys that are array indices first, in ascending order,
// then the others in the order they were set), numbers in the script's
// shortest form, strings escaped as the script escapes them. Restores and
// older files read it either way; keeping the bytes means a session makes
// the same file whichever side wrote it.
struct SessionSnapshot {
    qint64 currentIndex = -1;
    QStringList loadedImages;
    QList<int> selectedImages;
    bool isExporting = false;
    // One entry per open image, in the order of loadedImages.
    QList<QVariantMap> controls;
    QList<QStringList> filterOrders;
    QList<QVariantMap> imageData;
    // The export's own state as JSON text, written only while exporting.
    QString exportState;
};

// The record's bytes (UTF-8). A value of a type the writer has no form of
// its own for (anything but null, booleans, numbers, strings, lists and
// maps) is written by `engine`'s JSON.stringify, as the script did; without
// an engine it is written as null.
QByteArray sessionRecordJson(const SessionSnapshot &session, QJSEngine *engine = nullptr);

// One value as JSON.stringify writes it after the value went to a script;
// empty for a value the script leaves out of an object (undefined).
QString scriptJson(const QVariant &value, QJSEngine *engine = nullptr);
