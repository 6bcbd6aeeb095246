#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The painted grid over the crop rectangle.
class CropOverlay : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CropOverlay(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
