#pragma once

#include <QBrush>
#include <QPen>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The painted grid over the crop rectangle: a border, `rows` by `cols` cells
// and handle marks at the corners and edge midpoints, every line a wide black
// stroke under a narrow white one, at 75 % opacity and without antialiasing.
// It takes no input.
class CropOverlay : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int cols READ cols WRITE setCols NOTIFY colsChanged)
    Q_PROPERTY(int penSize READ penSize WRITE setPenSize NOTIFY penSizeChanged)

public:
    explicit CropOverlay(QQuickItem *parent = nullptr);
    ~CropOverlay() override;

    void paint(QPainter *painter) override;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int penSize() const { return m_penSize; }
    void setRows(int rows);
    void setCols(int cols);
    void setPenSize(int penSize);

    // The two pens, for tests: the wide under-stroke and the narrow one.
    const QPen &outerPen() const { return m_outerPen; }
    const QPen &innerPen() const { return m_innerPen; }

signals:
    void rowsChanged();
    void colsChanged();
    void penSizeChanged();

private:
    void drawCropGrid(QPainter *painter);
    void drawCropHandles(QPainter *painter);

    int m_rows = 3;
    int m_cols = 3;
    QPen m_outerPen;
    QPen m_innerPen;
    int m_penSize = 3;
    QBrush m_clearBrush;
};
