#include "QmlRegistration.h"

#include <QtQml/qqml.h>

#include "TImageIO.h"

void registerQmlTypes()
{
    // The name only: the working element comes from the file utilities.
    qmlRegisterTypeNotAvailable("FileUtils", 1, 0, "FileUtils",
                                QStringLiteral("FileUtils is provided by the file utilities module"));

    TImageIO::registerTypes();
}
