#include "CropOverlay.h"

CropOverlay::CropOverlay(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void CropOverlay::paint(QPainter *painter)
{
    Q_UNUSED(painter)
}
