#include "TIntegrations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QtDebug>

#include <cstdlib>

#include "FileNames.h"
#include "TImageUtils.h"
#include "TIntercom.h"

namespace {

// An image file the application opens: a regular file (links followed; a
// folder, a pipe or a device is not one) with an image extension.
bool isImageFile(const QString &absolutePath)
{
    return FileNames::Info(absolutePath).isFile() && TImageUtils::isSupportedFile(absolutePath);
}

// The path with every link, "." and ".." resolved, as the file system's
// bytes; empty when nothing is found there.
QString canonical(const QString &absolutePath)
{
    char *resolved = ::realpath(FileNames::encode(absolutePath).constData(), nullptr);
    if (!resolved)
        return {};
    const QString path = FileNames::decode(QByteArray(resolved));
    std::free(resolved);
    return path;
}

// Sorts outside paths (arguments, drops) into the image files the
// application opens, canonical, each once, and the rest as given.
void sortPaths(const QStringList &paths, QStringList &images, QStringList &invalid)
{
    for (const QString &path : paths) {
        const QString real = canonical(FileNames::absolute(path));
        if (!real.isEmpty() && isImageFile(real)) {
            if (!images.contains(real))
                images.append(real);
        } else if (!invalid.contains(path)) {
            invalid.append(path);
        }
    }
}

// Why a merge payload is refused; empty when paths holds its files.
QString readPayload(const QString &payload, QStringList &paths)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("the payload is not JSON");
    if (!document.isArray())
        return QStringLiteral("the payload is not a JSON array");
    const QJsonArray array = document.array();
    if (array.isEmpty())
        return QStringLiteral("the payload names no file");
    for (const QJsonValue &value : array) {
        if (!value.isString())
            return QStringLiteral("the payload holds something other than a path");
        const QString path = value.toString();
        if (!QDir::isAbsolutePath(path))
            return QStringLiteral("a path is not absolute: ") + FileNames::readable(path);
        const QString absolute = FileNames::absolute(path);
        if (!isImageFile(absolute))
            return QStringLiteral("not an image file: ") + FileNames::readable(absolute);
        paths.append(absolute);
    }
    return {};
}

} // namespace

TIntegrations::TIntegrations(const QStringList &arguments, QObject *parent)
    : QObject(parent), m_arguments(arguments)
{
    // Every argument after the program path that is not an option names a
    // file: an image file to open, or one that the window reports.
    QStringList paths;
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments.at(i);
        if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            paths.append(argument);
    }
    QStringList invalid;
    sortPaths(paths, m_files, invalid);
    for (const QString &path : std::as_const(invalid))
        m_invalidArguments.append(FileNames::absolute(path));
}

TIntegrations::~TIntegrations()
{
    cleanup();
}

QString TIntegrations::mergableInstanceKey() const
{
    return hasIntegration() ? QString::fromLatin1(filesKey) : QString();
}

QString TIntegrations::mergePayload() const
{
    if (!hasIntegration())
        return {};
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_files)).toJson(QJsonDocument::Compact));
}

void TIntegrations::setup(QCoreApplication *application, TIntercom *channel)
{
    m_channel = channel;
    if (m_application)
        m_application->removeEventFilter(this);
    m_application = application;
    if (application)
        application->installEventFilter(this);
}

void TIntegrations::cleanup()
{
    m_channel = nullptr;
    if (m_application)
        m_application->removeEventFilter(this);
    m_application = nullptr;
}

void TIntegrations::setCurrentImage(const QString &path)
{
    if (m_currentImage == path)
        return;
    m_currentImage = path;
    emit currentImageChanged();
}

void TIntegrations::start()
{
    if (m_started)
        return;
    m_started = true;
    handOver(m_files, m_invalidArguments, false);
}

void TIntegrations::handOver(const QStringList &paths, const QStringList &invalid, bool mergingInstance)
{
    // The images open first; the report of the rest shows over them.
    if (!paths.isEmpty())
        emit pluginImagesAdded(paths, mergingInstance);
    if (!invalid.isEmpty()) {
        qWarning() << "Not opening what is not an image file:" << invalid;
        emit invalidImages(invalid);
    }
}

void TIntegrations::loadImage(const QString &path, bool exportingDng)
{
    Q_UNUSED(exportingDng)
    qWarning() << "No host to read the image from:" << FileNames::readable(path);
    // Answered later, as a host answers: the caller finishes its step first.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            m_loadingError = QStringLiteral("No host application to read the image from: ") + FileNames::readable(path);
            emit loadingErrorChanged();
        },
        Qt::QueuedConnection);
}

QVariantMap TIntegrations::loadSettings(const QString &id) const
{
    Q_UNUSED(id)
    return {{QStringLiteral("version"), 0}};
}

void TIntegrations::saveSettings(const QString &id, const QVariantMap &controls, const QStringList &filterOrder)
{
    Q_UNUSED(controls)
    Q_UNUSED(filterOrder)
    qWarning() << "No host to store the settings of the image with:" << FileNames::readable(id);
}

QSize TIntegrations::imageSize(const QString &id) const
{
    Q_UNUSED(id)
    return QSize(0, 0);
}

void TIntegrations::saveImage(const QVariant &image, const QString &inputPath, const QString &outputPath,
                              const QVariantMap &imageData, const QVariantMap &attributes)
{
    Q_UNUSED(image)
    Q_UNUSED(inputPath)
    Q_UNUSED(imageData)
    Q_UNUSED(attributes)
    QMetaObject::invokeMethod(
        this,
        [this, outputPath] {
            emit pluginImageSavingError(outputPath, QStringLiteral("No host application to save the image to"));
        },
        Qt::QueuedConnection);
}

void TIntegrations::notifyFilesLoadedFromCLI(const QStringList &paths)
{
    Q_UNUSED(paths)
}

void TIntegrations::setDropEnabledInCLIPluginData(bool enabled)
{
    m_dropEnabled = enabled;
}

bool TIntegrations::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) || !m_dropEnabled
        || !watched->isWindowType())
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *data = drop->mimeData();
    if (!data || !data->hasUrls())
        return false;
    QStringList local;
    QStringList other;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            local.append(url.toLocalFile());
        else
            other.append(url.toString());
    }
    if (local.isEmpty())
        return false;

    if (type != QEvent::Drop) {
        // The window's own drop area sees the drag (it highlights); the
        // drop is taken here whatever it answers.
        static_cast<QObject *>(watched)->event(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }

    QStringList images;
    QStringList invalid;
    sortPaths(local, images, invalid);
    invalid += other;
    qInfo() << "Files dropped on the window:" << images.size() << "images," << invalid.size() << "other";
    // The drag ends for the window's drop area as if it had left.
    QDragLeaveEvent leave;
    static_cast<QObject *>(watched)->event(&leave);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Handed over once the drop has ended, so that the window's answers
    // (a prompt) do not run inside the drag.
    QMetaObject::invokeMethod(
        this, [this, images, invalid] { handOver(images, invalid, false); }, Qt::QueuedConnection);
    return true;
}

void TIntegrations::mergeInstance(const QString &message)
{
    qInfo() << "Received request from another instance:" << message.section(QStringLiteral("::"), 0, 0).left(80);

    const QString prefix = QStringLiteral("plugin:") + QLatin1String(filesKey) + QStringLiteral("::");
    QString refusal;
    QStringList paths;
    if (!message.startsWith(prefix))
        refusal = QStringLiteral("it is not a request for files");
    else
        refusal = readPayload(message.mid(prefix.size()), paths);
    if (!refusal.isEmpty()) {
        qWarning().noquote() << "Dropped the request of another instance:" << refusal;
        return;
    }

    qInfo() << "Merging images from another instance:" << paths;
    emit pluginImagesAdded(paths, true);
    if (m_channel)
        m_channel->raiseToFront();
}
