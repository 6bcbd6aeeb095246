// The crop grid: its properties and pens, and what a paint leaves in a
// transparent image.
#include "CropOverlay.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class TestCropOverlay : public QObject
{
    Q_OBJECT

    // The overlay painted at `size` into a transparent image.
    static QImage painted(QSize size, int penSize, int rows, int cols)
    {
        CropOverlay overlay;
        overlay.setSize(size);
        overlay.setPenSize(penSize);
        overlay.setRows(rows);
        overlay.setCols(cols);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        overlay.paint(&painter);
        painter.end();
        return image;
    }

    static bool isDark(QRgb c) { return qAlpha(c) > 100 && qGray(c) < 60; }
    static bool isLight(QRgb c) { return qAlpha(c) > 100 && qGray(c) > 150; }

    // The order of dark and light runs down column x over [y0, y1]:
    // "d" for a dark run, "l" for a light one, transparent pixels skipped.
    static QString runsDown(const QImage &image, int x, int y0, int y1)
    {
        QString runs;
        for (int y = y0; y <= y1; ++y) {
            const QRgb c = image.pixel(x, y);
            const QChar kind = isDark(c) ? QLatin1Char('d') : isLight(c) ? QLatin1Char('l') : QChar();
            if (!kind.isNull() && !runs.endsWith(kind))
                runs += kind;
        }
        return runs;
    }

private slots:
    void defaultsAndNotifications()
    {
        CropOverlay overlay;
        QCOMPARE(overlay.rows(), 3);
        QCOMPARE(overlay.cols(), 3);
        QCOMPARE(overlay.penSize(), 3);
        QVERIFY(!overlay.antialiasing());
        QVERIFY(!overlay.smooth());
        QCOMPARE(overlay.acceptedMouseButtons(), Qt::NoButton);

        QSignalSpy rows(&overlay, &CropOverlay::rowsChanged);
        QSignalSpy cols(&overlay, &CropOverlay::colsChanged);
        QSignalSpy pen(&overlay, &CropOverlay::penSizeChanged);
        overlay.setRows(3);
        overlay.setCols(3);
        overlay.setPenSize(3);
        QCOMPARE(rows.count() + cols.count() + pen.count(), 0);

        overlay.setPenSize(4);
        QCOMPARE(pen.count(), 1);
        QCOMPARE(overlay.innerPen().width(), 4);
        QCOMPARE(overlay.outerPen().width(), 12);
        QVERIFY(overlay.innerPen().isCosmetic());
        QVERIFY(overlay.outerPen().isCosmetic());
        QCOMPARE(overlay.outerPen().color(), QColor(0, 0, 0, 255));
        QCOMPARE(overlay.innerPen().color(), QColor(255, 255, 255, 255));

        overlay.setRows(5);
        overlay.setCols(1);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(cols.count(), 1);
        QCOMPARE(overlay.rows(), 5);
        QCOMPARE(overlay.cols(), 1);
    }

    void paintsBorderGridAndMarks()
    {
        const QImage image = painted(QSize(110, 90), 2, 3, 3);
        // Outside the border and inside a cell nothing is drawn.
        QCOMPARE(qAlpha(image.pixel(30, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(55, 45)), 0);
        // The border (y = 4) and the first grid line (y = 30) each show a
        // light stroke between two dark edges.
        QCOMPARE(runsDown(image, 30, 0, 12), QStringLiteral("dld"));
        QCOMPARE(runsDown(image, 30, 22, 38), QStringLiteral("dld"));
        // Painted at 75 % opacity.
        QVERIFY(qAlpha(image.pixel(30, 30)) < 255);
        // The second grid line and both vertical ones are there too.
        QCOMPARE(runsDown(image, 30, 52, 68), QStringLiteral("dld"));
        QVERIFY(isLight(image.pixel(int(110.0f / 3.0f), 45)));
        QVERIFY(isLight(image.pixel(int(220.0f / 3.0f), 45)));
    }

    void singleCellHasNoInnerLines()
    {
        const QImage image = painted(QSize(110, 90), 2, 1, 1);
        QCOMPARE(runsDown(image, 30, 0, 12), QStringLiteral("dld"));
        for (int y = 12; y < 80; ++y)
            QCOMPARE(qAlpha(image.pixel(30, y)), 0);
        for (int x = 12; x < 100; ++x)
            QCOMPARE(qAlpha(image.pixel(x, 45)), 0);
    }
};

QTEST_MAIN(TestCropOverlay)
#include "tst_cropoverlay.moc"
