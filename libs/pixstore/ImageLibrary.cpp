/*
 * Finds, loads and hands out the single shared image library. get() loads it on first use and
 * remembers either the instance or the error text; useThreads() may come before or after that. The
 * mutex guards loading, the error and the pending thread count, while the atomic pointer lets
 * later calls skip the lock.
 */
#include "ImageLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

#include <atomic>
#include <mutex>

namespace {

std::mutex loadMutex;
std::atomic<ImageLibrary *> shared{nullptr};
QString loadError;
int pendingThreads = -1; // under loadMutex; -1: never set

} // namespace

QString ImageLibrary::location()
{
    // The running executable, as the kernel knows it: neither the current
    // folder nor anything from the environment decides where the plug-in is.
    const QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    // With the program at /opt/app/bin/x this gives a path under /opt/app/lib.
    return QDir::cleanPath(executable.absolutePath() + QStringLiteral("/../lib/vorne-didiv-zidi/vorne-imageio.so"));
}

ImageLibrary *ImageLibrary::loadFrom(const QString &file, QString *error)
{
    const auto fail = [&](const QString &why) -> ImageLibrary * {
        if (error)
            *error = QStringLiteral("The image library could not be loaded from \"%1\": %2").arg(file, why);
        return nullptr;
    };
    // QLibrary would search the system's library folders for a bare name.
    if (!QFileInfo(file).isAbsolute())
        return fail(QStringLiteral("not an absolute path"));
    if (!QFileInfo::exists(file))
        return fail(QStringLiteral("the file is missing"));
    // Never unloaded: its objects live as long as the process.
    auto *library = new QLibrary(file);
    // An unresolved symbol then fails here, with a message, and not in the middle of a later call.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        const QString why = library->errorString();
        delete library;
        return fail(why);
    }
    const auto entry = reinterpret_cast<ImageLibraryEntry>(library->resolve("vorneImageLibrary"));
    if (!entry)
        return fail(QStringLiteral("it has no entry point"));
    ImageLibrary *instance = entry(InterfaceVersion);
    if (!instance)
        return fail(QStringLiteral("it was built for another version of the program"));
    return instance;
}

ImageLibrary *ImageLibrary::get(QString *error)
{
    // Pairs with the release store below: a thread that sees the pointer also sees the library
    // fully set up, thread budget included.
    if (ImageLibrary *library = shared.load(std::memory_order_acquire))
        return library;
    std::lock_guard lock(loadMutex);
    // Another thread may have finished loading while this one waited for the lock.
    if (ImageLibrary *library = shared.load(std::memory_order_relaxed))
        return library;
    // Empty means not tried yet, since every failure in loadFrom() leaves a text.
    if (loadError.isEmpty()) {
        ImageLibrary *library = loadFrom(location(), &loadError);
        if (library) {
            if (pendingThreads >= 0)
                library->setThreads(pendingThreads);
            shared.store(library, std::memory_order_release);
            return library;
        }
        qWarning().noquote() << loadError;
    }
    // A failed load is not tried again: the folder does not change while we run.
    if (error)
        *error = loadError;
    return nullptr;
}

void ImageLibrary::useThreads(int threads)
{
    // Under the same lock as loading, so a budget set meanwhile is either picked up by get() or
    // handed over here.
    std::lock_guard lock(loadMutex);
    pendingThreads = threads;
    if (ImageLibrary *library = shared.load(std::memory_order_relaxed))
        library->setThreads(threads);
}

bool ImageLibrary::isLoaded()
{
    return shared.load(std::memory_order_acquire) != nullptr;
}
