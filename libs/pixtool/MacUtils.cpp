#include "MacUtils.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

MacUtils::MacUtils(QObject *parent) : QObject(parent) {}

void MacUtils::showAlert(const QString &title, const QString &text, bool critical)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Information, title, text,
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}
