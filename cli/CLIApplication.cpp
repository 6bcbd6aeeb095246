#include "CLIApplication.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "AppContext.h"
#include "AppIdentity.h"
#include "BuildConfig.h"
#include "FileNames.h"
#include "ImageCodec.h"
#include "ImageData.h"
#include "ImageLibrary.h"
#include "PixelMemory.h"
#include "StageTimeline.h"
#include "Startup.h"
#include "SystemInfo.h"
#include "TCategorySettings.h"
#include "TLogger.h"

namespace {

// Messages for the user go straight to the standard streams, flushed at
// once so that they keep their order with the logger's console lines. The
// bytes of a file name that are not UTF-8 show as "\xHH".
void writeText(FILE *stream, const QString &text)
{
    const QByteArray bytes = FileNames::readable(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(const QString &text)
{
    writeText(stdout, text + QLatin1Char('\n'));
}

void errorLine(const QString &text)
{
    writeText(stderr, text + QLatin1Char('\n'));
}

// Console detail: by default standard error shows the "[CLI]" progress lines
// and every warning and error; with -v or --verbose it shows every line the
// log file gets.
bool verboseConsole = false;

void writeConsoleLine(QtMsgType type, const QString &message)
{
    static const char *const levels[] = {"Debug", "Warn", "Error", "Fatal", "Info"};
    writeText(stderr, QStringLiteral("%1 | %2 \n").arg(QLatin1String(levels[int(type)]), message));
}

// Lines logged while the logger itself starts.
void startupHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || (type == QtInfoMsg && !verboseConsole))
        return;
    writeConsoleLine(type, message);
}

void cliHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    TLogger::logHandler(type, context, message);
    if (!verboseConsole && type == QtInfoMsg && message.startsWith(QLatin1String("[CLI]")))
        writeConsoleLine(type, message);
}

// SIGINT and SIGTERM reach the event loop through this pipe: the handler
// only writes the signal's number. The pipe and the handler stay for the
// rest of the process once made: a signal during the teardown (after the
// run decided its exit code) lands in the pipe and changes nothing, where the
// default action would end the process by the signal, and the handler never
// writes into a descriptor number that a file opened later took over.
int stopPipe[2] = {-1, -1};

void onStopSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

// Whether a filter of the category starts with a subject selection.
bool startsWithSubject(const QString &category)
{
    const pixfacts::CategoryFacts *facts = pixfacts::findCategory(category);
    return facts && (facts->selection == pixfacts::Selection::WholeImage || facts->selection == pixfacts::Selection::Subject);
}

// The selection model a new Sharpen filter takes from the stored default
// subject type. The selection masks know only their own models: "Auto" is
// the image's subject decision when this run has one, else "All", as in the
// window; a word they do not know (from another version, or "none" and
// "all", which the window reads as "All") is "All" as well.
QString sharpenSubjectModel(const QString &stored, const QVariantMap &intelligence)
{
    static const QStringList known{QStringLiteral("All"),       QStringLiteral("Subject"),
                                   QStringLiteral("Background"), QStringLiteral("Portrait"),
                                   QStringLiteral("Landscape"),  QStringLiteral("Sky")};
    if (known.contains(stored))
        return stored;
    const QString decision = intelligence.value(QStringLiteral("subjectDecision")).toString();
    if (stored == QLatin1String("Auto") && known.contains(decision))
        return decision;
    return QStringLiteral("All");
}

} // namespace

int &CLIApplication::prepareProcess(int &argc)
{
    // A standard stream the caller closed is opened on /dev/null, so that no
    // file of ours gets its number and the user's messages in its content.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    // A file-size limit must fail the write that crosses it (EFBIG, reported
    // for that image) instead of ending the whole batch.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of our output that went away (`| head -1`) must not end the
    // batch: the messages are lost, the images are still written.
    std::signal(SIGPIPE, SIG_IGN);

    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    return argc;
}

CLIApplication::CLIApplication(int &argc, char **argv)
    : coreApp(prepareProcess(argc), argv), commandLine(FileNames::arguments(argc, argv))
{
    // From the process's start to here: the loader and the static objects.
    StageTimeline::record(0, "loading", {});
    if (stopPipe[0] >= 0) {
        // What an earlier application object of this process left unread
        // is not for this one.
        char byte = 0;
        while (::read(stopPipe[0], &byte, 1) == 1) {
        }
        signalNotifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
        connect(signalNotifier, &QSocketNotifier::activated, this, &CLIApplication::stopSignalReceived);
    }

    // Enough images read and analysed ahead to keep the engine fed, few
    // enough to bound the memory they hold. An image's Sharpen selection is
    // made once it is read, or once its analysis proposes the filter, on one
    // thread, and takes about twice as long as the analysis: with one image
    // per analysis and the next one only, the engine waited for the next
    // image's selection while cores sat idle. Two images per analysis, and
    // the one the engine takes next, give the selections that time.
    readAhead.resize(size_t(readAheadCount()));
    for (Slot &slot : readAhead) {
        slot.reader = std::make_unique<TImageReader>();
        slot.reader->setWriteThumbnail(false);   // no window shows thumbnails
        connect(slot.reader.get(), &TImageReader::imagedataChanged, this, &CLIApplication::imageReadFinished);
        connect(slot.reader.get(), &TImageReader::errorChanged, this, &CLIApplication::loadError);
    }
    connect(&engine, &TEngineController::autoPilotFinished, this, &CLIApplication::autoPilotFinished);
    connect(&engine, &TEngineController::canceled, this, &CLIApplication::engineCanceled);
    connect(&engine, &TEngineController::procError, this, &CLIApplication::engineError);
    connect(&engine, &TEngineController::procResultChanged, this, &CLIApplication::engineFinished);
    for (TImageWriter &writer : writers) {
        connect(&writer, &TImageWriter::imageSaved, this, &CLIApplication::imageSaved);
        connect(&writer, &TImageWriter::errorSaving, this, &CLIApplication::errorSaving);
        connect(&writer, &TImageWriter::canWriteChanged, this, &CLIApplication::canWrite);
    }
    connect(this, &CLIApplication::startNext, this, &CLIApplication::processFiles);
    connect(this, &CLIApplication::fileSaved, this, &CLIApplication::checkFinished);

    QCoreApplication::setOrganizationName(AppIdentity::organizationName);
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(BuildConfig::organizationDomain));
    QCoreApplication::setApplicationName(AppIdentity::applicationName);
    QCoreApplication::setApplicationVersion(AppIdentity::version);

    // Progress and diagnostics go to the log file and, plain, to standard
    // error; standard output stays for the summary and the user messages.
    verboseConsole = cliWantsVerbose(QCoreApplication::arguments().mid(1));
    qInstallMessageHandler(startupHandler);
    initializeLogging(true, verboseConsole ? 1 : 2);
    qInstallMessageHandler(cliHandler);

    // A batch allocates the same large buffers image after image; the
    // workers are idle until the first image, so the allocator can change now.
    PixelMemory::configureForBatch();
}

int CLIApplication::analysisCount()
{
    // Analyses of the images read ahead run beside the engine, and as many
    // selections are made ahead. On photographs an analysis takes about as
    // long as the engine's work on an image, so two on eight cores keep the
    // engine fed (it never waits for an image between two); a third only
    // takes processor time from the engine and holds one more image.
    return std::clamp(QThread::idealThreadCount() / 4, 2, 3);
}

int CLIApplication::readAheadCount()
{
    return 2 * analysisCount() + 1;
}

CLIApplication::~CLIApplication()
{
    // The stop handler stays: the members still wind down their threads.
    delete signalNotifier;
}

// ---------------------------------------------------------------- the run

int CLIApplication::run(const AppContext &appContext)
{
    const QStringList arguments = commandLine.mid(1);
    if (wantsHelp(arguments)) {
        showHelp();
        return 0;
    }

    qInfo() << "[CLI] Running CLI";
    const QStringList files = parseArgs(arguments);
    if (!argsValid)
        return -3;

    qInfo() << "[CLI] Initial controls:" << controls.currentControls();
    engine.prepareAutoPilot(analysisCount());
    engine.setIsCli(true);
    engine.setModelDirectory(appContext.property("modelDirectory").toString());
    {
        const StageTimeline::Scope stage("engine setup", {});
        QEventLoop loop;
        connect(&engine, &TEngineController::modelParamInfoChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (stopSignal != 0)
        return stoppedBySignal(files.size());

    configureEngine();

    controls.setDefaultSubjectType(subjectType);
    controls.setModelParamInfo(engine.modelParamInfo());
    controls.loadImages(files, false);

    const QStringList loaded = controls.loadedImages();
    if (loaded.isEmpty()) {
        errorLine(QStringLiteral("No valid image files passed"));
        return -1;
    }
    for (const QString &path : loaded)
        runInputs.insert(OutputNaming::normalized(path));
    removeStaleTemporaries(loaded);
    // JPEGs are read and written without the image library; a run that
    // writes nothing else loads it only if a file turns out to need it.
    loadLibraryAhead = std::any_of(loaded.cbegin(), loaded.cend(), [this](const QString &path) {
        return resolveOutput(options.outputFormat, OutputNaming::fileSuffix(path)).format != OutputFileFormat::JPEG;
    });

    sendStartEvent(appContext);

    controls.setCurrentIndex(-1, false);
    QTimer::singleShot(0, this, &CLIApplication::processFiles);
    connect(this, &CLIApplication::finished, &coreApp, &QCoreApplication::quit, Qt::QueuedConnection);

    printSummary();

    if (stopSignal == 0)
        QCoreApplication::exec();
    // A signal that came as the loop ended still counts; one that comes
    // later finds the exit code decided.
    if (signalNotifier)
        stopSignalReceived();

    qInfo() << "[CLI] Images in flight at most:" << peakInFlight;
    qInfo() << "[CLI] CLI finished";
    StageTimeline::write();
    if (stopSignal != 0)
        return stoppedBySignal(loaded.size());
    return failedCount > 0 ? 1 : 0;
}

void CLIApplication::loadImageLibraryAhead()
{
    // Plain JPEGs are read and written without the image library, but the
    // other writers need it: loaded on a thread of its own once the first
    // analysis answered, it is there when they reach it. While it loads, the
    // other threads' first steps wait for the loader (an analysis of a tiny
    // image took as long as the load): loaded at the start it held up the
    // first analysis, and loaded beside it or on first use the first image
    // was written later than this way in alternated runs.
    QThreadPool::globalInstance()->start([] {
        const StageTimeline::Scope stage("image library", {});
        ImageLibrary::get();
    });
}

void CLIApplication::removeStaleTemporaries(const QStringList &images) const
{
    // Only the folders this run writes into; a write of another program
    // still running there touches its file within the minute.
    QSet<QString> folders;
    for (const QString &path : images) {
        const ResolvedOutput resolved = resolveOutput(options.outputFormat, OutputNaming::fileSuffix(path));
        const QString output =
            OutputNaming::outputPathFor(path, resolved.extension, options.outputFolder, inputFolders.values());
        folders.insert(QFileInfo(FileNames::absolute(output)).path());
    }
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &removed : TImageWriter::removeStaleTemporaries(folder, std::chrono::seconds(60)))
            qInfo() << "[CLI] Removed a temporary file left by an earlier run:" << removed;
    }
}

void CLIApplication::stopSignalReceived()
{
    char byte = 0;
    while (::read(stopPipe[0], &byte, 1) == 1)
        interrupt(int(byte));
}

void CLIApplication::interrupt(int signal)
{
    const QString name = signalName(signal);
    if (stopSignal == 0) {
        // No new image starts and the one in the engine is dropped; the
        // results handed to the writers are finished.
        stopSignal = signal;
        qInfo() << "[CLI] Received" << name << "- stopping";
        if (pendingWrites > 0)
            errorLine(QStringLiteral("%1 received: stopping once the %2 images being saved are written "
                                     "(%1 again stops at once)")
                          .arg(name)
                          .arg(pendingWrites));
        else
            errorLine(QStringLiteral("%1 received: stopping").arg(name));
        stopping = true;
        if (stage == Stage::Processing) {
            stage = Stage::Idle;
            emit engine.cancelProc();
        }
        for (Slot &slot : readAhead) {
            if (slot.state != Slot::State::Free)
                releaseSlot(slot);
        }
        if (pendingWrites == 0)
            finishOnce();
        return;
    }
    if (abandoning) {
        // Everything is being given up already; the process ends as soon as
        // the abandoned writes have removed their temporary files.
        qInfo() << "[CLI] Received" << name << "while stopping at once";
        return;
    }
    // Again: the writes still running are abandoned and their temporary
    // files removed.
    abandoning = true;
    qInfo() << "[CLI] Received" << name << "again - abandoning" << pendingWrites << "saves";
    errorLine(QStringLiteral("%1 received again: stopping at once").arg(name));
    for (size_t w = 0; w < writers.size(); ++w) {
        for (const QString &path : std::as_const(writerPaths[w]))
            writers[w].cancelExport(path);
    }
    finishOnce();
}

int CLIApplication::stoppedBySignal(qsizetype imageCount) const
{
    errorLine(QStringLiteral("Stopped by %1: %2 of %3 images saved.")
                  .arg(signalName(stopSignal))
                  .arg(writtenCount)
                  .arg(imageCount));
    return 128 + stopSignal;
}

namespace {

// A stored number that is no number, or lies outside the row's range, gives
// way to the default, with a warning.
QVariant storedNumber(const QSettings &settings, const AutoPilotPreferences::Row &row)
{
    const QLatin1String key(row.settingsKey);
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return row.defaultValue;
    const bool whole = row.type.id() == QMetaType::Int;
    bool ok = false;
    // Numbers with a fraction are stored at single precision.
    const QVariant value = whole ? QVariant(stored.toInt(&ok)) : QVariant(double(stored.toFloat(&ok)));
    const double number = value.toDouble();
    if (ok && std::isfinite(number) && ((number >= row.min && number <= row.max) || value == row.defaultValue))
        return value;
    QString expected = whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    if (row.hasRange()) {
        expected += QStringLiteral(" from %1 to %2")
                        .arg(QString::number(row.min, 'g', 10), QString::number(row.max, 'g', 10));
    }
    qWarning().noquote() << QStringLiteral("[CLI] Ignoring the stored setting %1 = %2: expected %3; using the default %4")
                                .arg(key, stored.toString(), expected, row.defaultValue.toString());
    return row.defaultValue;
}

// A Vureruviz preference as the window's preferences store it: numbers with a
// fraction at single precision, flags as text.
QVariant storedPreference(const QSettings &settings, const AutoPilotPreferences::Row &row)
{
    const QLatin1String key(row.settingsKey);
    switch (row.type.id()) {
    case QMetaType::Bool:
        return settings.value(key, row.defaultValue.toString()).toBool();
    case QMetaType::Int:
    case QMetaType::Double:
        return storedNumber(settings, row);
    case QMetaType::QString:
        return settings.value(key, row.defaultValue).toString();
    case QMetaType::QStringList:
        return settings.value(key, row.defaultValue).toStringList();
    default:
        return settings.value(key, row.defaultValue);
    }
}

void writeSummaryValue(QTextStream &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out << (value.toBool() ? "true" : "false");
        break;
    case QMetaType::Int:
        out << value.toInt();
        break;
    case QMetaType::Double:
        out << value.toDouble();
        break;
    case QMetaType::QStringList:
        out << value.toStringList().join(QLatin1Char(','));
        break;
    default:
        out << value.toString();
        break;
    }
}

} // namespace

void CLIApplication::configureEngine()
{
    const QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
    // The preferences the window stores, then those this mode always takes
    // at their defaults.
    for (const AutoPilotPreferences::Row &row : AutoPilotPreferences::table()) {
        if (row.settingsKey)
            engine.setProperty(row.name, storedPreference(settings, row));
    }
    for (const AutoPilotPreferences::Row &row : AutoPilotPreferences::table()) {
        if (row.commandLineForced)
            engine.setProperty(row.name, row.defaultValue);
    }

    subjectType = settings.value(QStringLiteral("autopilotSubjectType"), QStringLiteral("Subject")).toString();
    if (sharpenSubjectModel(subjectType, {}) != subjectType && subjectType != QLatin1String("Auto"))
        qWarning().noquote() << QStringLiteral("[CLI] The stored setting autopilotSubjectType = %1 is no selection; "
                                               "Sharpen selects All")
                                    .arg(subjectType);
}

void CLIApplication::sendStartEvent(const AppContext &appContext)
{
    const QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
    tracker.setEnabled(settings.value(QStringLiteral("allowEventTracking"), true).toBool());
    tracker.setDev(appContext.property("isDev").toBool());
    tracker.setMachineId(aiutils::SystemInfo::instance().machineId);
    tracker.track(QStringLiteral("CLI Started"),
                  {
                      {QStringLiteral("app"), appContext.property("appName").toString()},
                      {QStringLiteral("app_version"), appContext.property("appVersion").toString()},
                      {QStringLiteral("overwrite"), options.overwrite},
                      {QStringLiteral("recursive"), options.recursive},
                      {QStringLiteral("files_total"), qint64(controls.loadedImages().size())},
                      {QStringLiteral("custom_output_folder"), !options.outputFolder.isEmpty()},
                      {QStringLiteral("output_format"), outputFormatToString(options.outputFormat)},
                      {QStringLiteral("jpeg_quality"), options.jpegQuality},
                      {QStringLiteral("png_compression"), options.pngCompression},
                      {QStringLiteral("tiff_compression"), getTiffCompressionValue()},
                      {QStringLiteral("tiff_bitdepth"), options.tiffBitDepth},
                  });
}

void CLIApplication::printSummary() const
{
    QString text;
    QTextStream out(&text);
    const bool preserve = options.outputFormat == OutputFileFormat::Preserve;
    out << "Change the following settings within the preferences panel in the app\n";
    out << "Application settings: \n";
    out << "  Overwrite Files: " << options.overwrite << '\n';
    out << "  Recurse Directories: " << options.recursive << '\n';
    out << "  Input File Count: " << controls.loadedImages().size() << '\n';
    out << "  Output Folder: " << (options.outputFolder.isEmpty() ? QStringLiteral("Source folder") : options.outputFolder) << '\n';
    out << "  Output Format: " << outputFormatToString(options.outputFormat) << '\n';
    if (preserve || options.outputFormat == OutputFileFormat::JPEG)
        out << "  Jpeg quality: " << options.jpegQuality << '\n';
    if (preserve || options.outputFormat == OutputFileFormat::PNG)
        out << "  Png compression level: " << options.pngCompression << '\n';
    if (preserve || options.outputFormat == OutputFileFormat::TIFF) {
        out << "  Tiff compression: " << getTiffCompressionValue() << '\n';
        out << "  Tiff bit depth: " << options.tiffBitDepth << '\n';
    }
    out << "Vureruviz settings:\n";
    for (const AutoPilotPreferences::Row &row : AutoPilotPreferences::table()) {
        if (!row.summaryLabel)
            continue;
        out << "  " << row.summaryLabel << ": ";
        writeSummaryValue(out, engine.property(row.name));   // the values the engine was given
        if (row.commandLineForced)
            out << " (Forced)";
        out << '\n';
    }
    out << "  Default Subject Type: " << subjectType << '\n';
    out.flush();
    writeText(stdout, text);
}

// ---------------------------------------------------------------- per image

void CLIApplication::processFiles()
{
    if (stopping || stage != Stage::Idle)
        return;
    const qint64 i = controls.currentIndex();
    const qint64 n = controls.loadedImages().size();
    if (i + 1 >= n) {
        if (!allStartedLogged) {
            allStartedLogged = true;
            qInfo() << "[CLI] All images finished, waiting for final save event";
        }
        return;
    }

    // Images start in order: the next one waits for its read and analysis,
    // and for room in the writer's queue.
    fillSlots();
    if (!writerReady) {
        startPending = true;
        return;
    }
    Slot *slot = slotAt(i + 1);
    if (!slot || (slot->state != Slot::State::Ready && slot->state != Slot::State::Failed))
        return;

    qInfo() << "[CLI] Processing file" << i + 2 << "/" << n;
    controls.setCurrentIndex(i + 1, false);
    engine.setExporting(true);
    engine.setExportIsDng(options.outputFormat == OutputFileFormat::Preserve || options.outputFormat == OutputFileFormat::DNG);
    const QString path = controls.currentImage();

    if (slot->state == Slot::State::Failed) {
        const QString error = slot->error;
        releaseSlot(*slot);
        if (error.isEmpty() && OutputNaming::fileSuffix(path).isEmpty()) {
            errorLine(QStringLiteral("Skipping image without a file extension: %1 (choose an output format with --format)")
                          .arg(path));
        } else if (error.isEmpty()) {
            errorLine(QStringLiteral("Skipping image in a format that cannot be written: %1 (choose an output format "
                                     "with --format)")
                          .arg(path));
        } else {
            qCritical() << "[CLI] Image Reader returned error:" << error << "for" << path;
            printLine(QStringLiteral("Skipping image due to error: ") + path);
        }
        failImage();
        return;
    }

    const QVariantMap imageData = slot->imageData;
    const QVariantMap settings = slot->settings;
    releaseSlot(*slot);
    fillSlots();
    startImage(imageData, settings);
}

void CLIApplication::fillSlots()
{
    // Large images are read ahead only while the ones held and the decodes
    // running stay within a budget: an image counts with the memory its
    // header says the decode needs before its read starts (as large as the
    // largest image so far when the header tells nothing). The next image is
    // always read.
    constexpr qint64 readAheadBudget = qint64(1) << 30;
    const QStringList images = controls.loadedImages();
    for (Slot &slot : readAhead) {
        if (stopping || nextToRead >= images.size())
            return;
        if (slot.state != Slot::State::Free)
            continue;
        qint64 held = 0;
        bool busy = false;
        for (const Slot &other : readAhead) {
            busy = busy || other.state != Slot::State::Free;
            held += other.state == Slot::State::Reading
                ? other.decodeBytes
                : ImageData::fromVariant(other.imageData.value(QStringLiteral("image"))).byteCount();
        }
        if (busy && held >= readAheadBudget)
            return;
        const QString path = images.at(nextToRead);
        const qint64 decodeBytes = ImageCodec::readHeader(path).decodeBytes;
        const qint64 need = decodeBytes >= 0 ? decodeBytes : largestImageBytes;
        if (busy && held + need > readAheadBudget)
            return;
        slot.index = nextToRead++;
        slot.decodeBytes = need;
        if (options.outputFormat == OutputFileFormat::Preserve && !canPreserve(OutputNaming::fileSuffix(path))) {
            slot.state = Slot::State::Failed;   // no output name can be made, or not in that format
            continue;
        }
        qInfo() << "[CLI] Loading file:" << path;
        slot.state = Slot::State::Reading;
        slot.reader->setFilepath(path);
    }
}

CLIApplication::Slot *CLIApplication::slotOf(const QObject *reader)
{
    for (Slot &slot : readAhead) {
        if (slot.reader.get() == reader)
            return &slot;
    }
    return nullptr;
}

CLIApplication::Slot *CLIApplication::slotAt(qsizetype index)
{
    for (Slot &slot : readAhead) {
        if (slot.state != Slot::State::Free && slot.index == index)
            return &slot;
    }
    return nullptr;
}

void CLIApplication::releaseSlot(Slot &slot)
{
    slot.state = Slot::State::Free;
    slot.index = -1;
    slot.imageData.clear();
    slot.settings.clear();
    slot.error.clear();
    slot.selectionAsked = false;
    // The reader lets go of its image; the engine and the writer hold their own.
    slot.reader->clear();
}

void CLIApplication::notePeakInFlight()
{
    int inFlight = pendingWrites + (stage == Stage::Processing ? 1 : 0);
    for (const Slot &slot : readAhead) {
        if (slot.state == Slot::State::Read || slot.state == Slot::State::Analysing || slot.state == Slot::State::Ready)
            ++inFlight;
    }
    peakInFlight = std::max(peakInFlight, inFlight);
}

void CLIApplication::loadError()
{
    Slot *slot = slotOf(sender());
    if (!slot || slot->state != Slot::State::Reading)
        return;
    const QString error = slot->reader->error();
    if (error.isEmpty())
        return;
    slot->state = Slot::State::Failed;
    slot->error = error;
    startAnalyses();
    processFiles();
}

void CLIApplication::imageReadFinished()
{
    Slot *slot = slotOf(sender());
    if (!slot || slot->state != Slot::State::Reading)
        return;
    const QVariantMap imageData = slot->reader->imagedata();
    if (imageData.isEmpty())
        return;   // the reader let go of an earlier image
    qInfo() << "[CLI] Image read finished";
    if (ImageData::fromVariant(imageData.value(QStringLiteral("image"))).isNull()) {
        qCritical() << "[CLI] Image Reader returned no image for" << imageData.value(QStringLiteral("filepath")).toString();
        slot->state = Slot::State::Failed;
        slot->error = QStringLiteral("The file holds no image.");
        startAnalyses();
        processFiles();
        return;
    }
    slot->imageData = imageData;
    slot->state = Slot::State::Read;
    largestImageBytes = std::max(largestImageBytes,
                                 ImageData::fromVariant(imageData.value(QStringLiteral("image"))).byteCount());
    notePeakInFlight();
    startAnalyses();
    fillSlots();
}

void CLIApplication::startAnalyses()
{
    std::vector<Slot *> waiting;
    for (Slot &slot : readAhead) {
        if (slot.state != Slot::State::Free)
            waiting.push_back(&slot);
    }
    std::sort(waiting.begin(), waiting.end(), [](const Slot *a, const Slot *b) { return a->index < b->index; });
    for (Slot *slot : waiting) {
        if (slot->state == Slot::State::Reading)
            return;
        if (slot->state == Slot::State::Failed)
            continue;
        prepareSharpenSelection(*slot);
        if (slot->state == Slot::State::Read) {
            slot->state = Slot::State::Analysing;
            slot->analysisAsked = StageTimeline::now();
            engine.autoPilot(slot->imageData, {});
        }
    }
}

void CLIApplication::prepareSharpenSelection(Slot &slot)
{
    if (slot.selectionAsked || options.skipProcessing)
        return;
    const QString sharpen = pixfacts::categoryName(pixfacts::Category::Sharpen);
    const QStringList given = options.categoryParams.values(sharpen);
    const bool named = !given.isEmpty() && !given.contains(QStringLiteral("enabled=false"));
    const bool proposed = slot.settings.value(sharpen).toMap().value(QStringLiteral("enabled")).toBool();
    // The first image's selection is made beside its analysis, before the
    // analysis proposes the filter: nothing else is ready for the engine
    // yet, and cores are free. Should no Sharpen come, the selection is
    // dropped with the image.
    const bool first = slot.index == 0 && !given.contains(QStringLiteral("enabled=false"));
    if (!named && !proposed && !first)
        return;
    slot.selectionAsked = true;
    StageTimeline::record(StageTimeline::now(), "selection asked",
                          slot.imageData.value(QStringLiteral("filepath")).toString());
    // The subject settings the filter will get (startImage), with no image
    // understanding of the image yet; should they differ, the engine makes
    // the selection itself.
    TCategorySettings filter;
    filter.initializeSubject(sharpenSubjectModel(subjectType, {}));
    engine.prepareSelection(slot.imageData, filter.subjectSettings());
}

void CLIApplication::autoPilotFinished(const QString &uid, const QVariantMap &settings)
{
    for (Slot &slot : readAhead) {
        if (slot.state == Slot::State::Analysing && slot.imageData.value(QStringLiteral("uid")).toString() == uid) {
            qInfo() << "[CLI] Vureruviz finished:" << uid << settings;
            StageTimeline::record(slot.analysisAsked, "analysis (asked to answered)",
                                  slot.imageData.value(QStringLiteral("filepath")).toString());
            slot.settings = settings;
            slot.state = Slot::State::Ready;
            if (loadLibraryAhead && !options.skipProcessing) {
                loadLibraryAhead = false;
                loadImageLibraryAhead();
            }
            startAnalyses();   // asks its selection, unless an earlier image is still being read
            processFiles();
            return;
        }
    }
}

void CLIApplication::startImage(const QVariantMap &imageData, const QVariantMap &settings)
{
    currentPath = controls.currentImage();
    currentImageData = imageData;
    engine.setInputImage(imageData);
    engine.setParams(controls.currentControls());

    controls.setAutopilotSettings(settings);
    controls.setDefaultSubjectType(sharpenSubjectModel(subjectType, controls.getEmbeddingIntelligence()));
    if (options.overrideAutopilot)
        printLine(QStringLiteral("Overwriting Vureruviz values"));

    applyAutopilot(settings);
    if (!options.categoryParams.isEmpty())
        applyCommandLineSettings(settings);

    const QVariantMap currentControls = controls.currentControls();
    QStringList order;
    for (const QString &category : std::as_const(categoryOrder)) {
        if (currentControls.contains(category))
            order.append(category);
    }
    controls.setFilterOrder(order, QString());
    qInfo() << "[CLI] Current filter order:" << controls.filterOrder();

    if (options.showSettings) {
        printLine(QStringLiteral("Final Settings for ") + controls.currentImage() + QLatin1Char(':'));
        const QJsonDocument json(QJsonObject::fromVariantMap(controls.currentControls()));
        printLine(QString::fromUtf8(json.toJson(QJsonDocument::Indented)));
    }

    if (options.skipProcessing) {
        currentImageData.clear();
        nextImage();
        continueWithNext(true);
        return;
    }

    const QVariantMap input = engine.inputImage();
    const ImageData image = ImageData::fromVariant(input.value(QStringLiteral("image")));
    if (image.isNull()) {
        qCritical() << "[CLI] Engine input holds no image for" << controls.currentImage();
        failImage();
        return;
    }
    stage = Stage::Processing;
    notePeakInFlight();
    engineAsked = StageTimeline::now();
    engine.startProc(input, QRectF(image.roi()).toRect(), controls.currentControls(), controls.filterOrder(), true);
}

void CLIApplication::applyAutopilot(const QVariantMap &settings)
{
    for (const QString &category : std::as_const(categoryOrder)) {
        const QVariantMap m = settings.value(category).toMap();
        if (!m.value(QStringLiteral("enabled"), false).toBool())
            continue;
        controls.initializeFilter(category, category);
        controls.setParams(category, m);
        if (startsWithSubject(category))
            controls.initializeSubject(category);
    }
}

void CLIApplication::applyCommandLineSettings(const QVariantMap &settings)
{
    for (const QString &category : categoryWords) {
        const QStringList values = options.categoryParams.values(category);
        if (values.isEmpty())
            continue;
        controls.initializeFilter(category, category);
        controls.setParams(category, settings.value(category).toMap());
        if (startsWithSubject(category))
            controls.initializeSubject(category);
        if (options.overrideAutopilot)
            controls.setParam(category, QStringLiteral("enabled"), true);
        for (const QString &text : values)
            parseParam(category, text);
    }
}

void CLIApplication::engineFinished()
{
    if (stage != Stage::Processing)
        return;
    stage = Stage::Idle;
    qInfo() << "[CLI] Engine finished processing";
    StageTimeline::record(engineAsked, "engine (asked to answered)", currentPath);
    // No later request asks for this image's masks.
    engine.forgetSelections(currentImageData);
    const QVariant result = engine.procResult().value(QStringLiteral("image"));
    if (ImageData::fromVariant(result).isNull()) {
        qCritical() << "Engine returned null image pointer for" << currentPath;
        failImage();
        return;
    }

    const QString inputPath = currentPath;
    const ResolvedOutput resolved = resolveOutput(options.outputFormat, OutputNaming::fileSuffix(inputPath));
    const QString outputPath = takeOutputPath(inputPath, resolved.extension);
    qInfo() << "[CLI] Input image:" << inputPath;
    qInfo() << "[CLI] Output image:" << outputPath;

    ++pendingWrites;
    notePeakInFlight();
    // The writer takes the reader's map for the metadata; the source pixels
    // are not written, so they are not kept alive for the write.
    QVariantMap readerData = std::exchange(currentImageData, {});
    readerData.remove(QStringLiteral("image"));
    // The writer holding the fewest results takes this one.
    size_t target = 0;
    for (size_t w = 1; w < writers.size(); ++w) {
        if (writerLoad[w] < writerLoad[target])
            target = w;
    }
    ++writerLoad[target];
    writerPaths[target].push_back(outputPath);
    // A file that appears at the chosen path meanwhile (another program
    // writing into the same folder) is never replaced: the writer takes the
    // next free name then. With --overwrite only the file found now may go.
    writers[target].saveImage(result, inputPath, outputPath, readerData, getOiioOptions(resolved.format),
                              options.overwrite ? TImageWriter::ExistingFile::ReplaceFound
                                                : TImageWriter::ExistingFile::Keep);
    continueWithNext(false);
    // Once per image: the large buffers this image's work kept and nothing
    // takes again go back to the system, so that the process does not grow
    // over a batch.
    PixelMemory::trimReserve();
}

QString CLIApplication::takeOutputPath(const QString &inputPath, const QString &extension)
{
    const QString path = OutputNaming::outputPathFor(inputPath, extension, options.outputFolder, inputFolders.values());
    const QString ownInput = OutputNaming::normalized(inputPath);
    const auto isTaken = [&](const QString &candidate) {
        const QString normalized = OutputNaming::normalized(candidate);
        if (runOutputs.contains(normalized))
            return true;
        if (normalized != ownInput && runInputs.contains(normalized))
            return true;
        return !options.overwrite && FileNames::Info(candidate).exists();
    };
    const QString free = OutputNaming::freePath(path, extension, isTaken);
    runOutputs.insert(OutputNaming::normalized(free));
    const QString folder = QFileInfo(FileNames::absolute(free)).path();
    if (!FileNames::mkpath(folder))
        qCritical() << "[CLI] Could not create output folder" << folder;
    return free;
}

void CLIApplication::engineCanceled()
{
    if (stage != Stage::Processing)
        return;
    qCritical() << "[CLI] Engine canceled processing of" << currentPath;
    stopRun();
}

void CLIApplication::engineError(const QString &msg)
{
    if (stage != Stage::Processing)
        return;
    qCritical() << "[CLI] Engine returned error for" << currentPath << ":" << msg;
    if (engine.errorRefusedImage()) {
        // This image alone is beyond what the engine takes (its size, the
        // memory budget): it fails and the batch goes on.
        errorLine(QStringLiteral("Could not process image '%1' Error: %2").arg(currentPath, msg));
        currentImageData.clear();
        failImage();
        return;
    }
    stopRun();
}

void CLIApplication::stopRun()
{
    // The current image fails and no new one starts; results already handed
    // to the writer are still written before the run ends.
    stage = Stage::Idle;
    stopping = true;
    ++failedCount;
    for (Slot &slot : readAhead) {
        if (slot.state != Slot::State::Free)
            releaseSlot(slot);
    }
    if (pendingWrites == 0)
        finishOnce();
    else
        qInfo() << "[CLI] Waiting for" << pendingWrites << "pending saves before finishing";
}

QString CLIApplication::writerDone()
{
    QString requested;
    for (size_t w = 0; w < writers.size(); ++w) {
        if (&writers[w] == sender()) {
            --writerLoad[w];
            if (!writerPaths[w].empty()) {
                requested = writerPaths[w].front();
                writerPaths[w].pop_front();
            }
        }
    }
    --pendingWrites;
    return requested;
}

void CLIApplication::imageSaved(const QString &outputPath, qint64 fileSize)
{
    Q_UNUSED(fileSize)
    const QString requested = writerDone();
    ++writtenCount;
    // Saved under another name than the one chosen: no later image of the
    // run may take that one either.
    if (outputPath != requested)
        runOutputs.insert(OutputNaming::normalized(outputPath));
    qInfo() << "[CLI] Saved file:" << outputPath;
    nextImage();
    if (stopping && pendingWrites == 0)
        finishOnce();
}

void CLIApplication::errorSaving(const QString &outputPath, const QString &error)
{
    writerDone();
    errorLine(QStringLiteral("Could not save file '%1' Error: %2").arg(outputPath, error));
    qInfo() << "[CLI] Error saving file:" << outputPath << "Error:" << error;
    ++failedCount;
    nextImage();
    if (stopping && pendingWrites == 0)
        finishOnce();
}

void CLIApplication::canWrite()
{
    writerReady = std::any_of(writers.cbegin(), writers.cend(), [](const TImageWriter &w) { return w.canWrite(); });
    if (writerReady && startPending) {
        startPending = false;
        emit startNext();
    }
}

void CLIApplication::failImage()
{
    stage = Stage::Idle;
    ++failedCount;
    nextImage();
    continueWithNext(true);
}

void CLIApplication::continueWithNext(bool queued)
{
    if (!writerReady) {
        startPending = true;
        return;
    }
    startPending = false;
    if (queued)
        QMetaObject::invokeMethod(this, &CLIApplication::startNext, Qt::QueuedConnection);
    else
        emit startNext();
}

void CLIApplication::nextImage()
{
    savedCount.fetch_add(1);
    emit fileSaved();
}

void CLIApplication::checkFinished()
{
    const int done = savedCount.load();
    qInfo() << "[CLI]" << done << "images saved";
    if (done >= controls.loadedImages().size()) {
        qInfo() << "[CLI] Finished processing all images";
        finishOnce();
    }
}

void CLIApplication::finishOnce()
{
    if (finishedEmitted)
        return;
    finishedEmitted = true;
    emit finished();
}

// ---------------------------------------------------------------- options

bool CLIApplication::wantsHelp(const QStringList &args)
{
    return cliWantsHelp(args);
}

QStringList CLIApplication::parseArgs(const QStringList &args)
{
    const CliParse parse = parseCommandLine(args);
    const CliInputs inputs = gatherInputs(parse, [](const QString &text) { writeText(stderr, text); });
    if (inputs.exitCode != 0) {
        argsValid = false;
        return {};
    }
    options = parse.run;
    inputFolders = inputs.folders;
    return inputs.files;
}

void CLIApplication::parseParam(const QString &category, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        errorLine(QStringLiteral("Ignoring setting without value: ") + text);
        return;
    }
    const QString &key = parts.at(0);
    const QString &value = parts.at(1);
    printLine(QStringLiteral("Overwriting %1 %2 to %3").arg(category, key, value));
    qInfo() << "[CLI] Set" << category << key << ":" << value;
    if (key == QLatin1String("model"))
        controls.setModel(category, value);
    else
        controls.setParam(category, key, value);
}

// ---------------------------------------------------------------- formats

QString CLIApplication::getTiffCompressionValue() const
{
    return tiffCompressionToString(options.tiffCompression);
}

QVariantMap CLIApplication::getOiioOptions(OutputFileFormat format)
{
    switch (format) {
    case OutputFileFormat::TIFF:
    case OutputFileFormat::DNG:
        if (options.tiffCompression == TiffCompression::lzw && options.tiffBitDepth == 16) {
            errorLine(QStringLiteral("16-bit TIFF is not supported with LZW compression. Using Zip compression instead."));
            options.tiffCompression = TiffCompression::zip;
        }
        return {{QStringLiteral("compression"), getTiffCompressionValue()},
                {QStringLiteral("oiio:BitsPerSample"), options.tiffBitDepth},
                {QStringLiteral("tiff:RowsPerStrip"), 1},
                {QStringLiteral("tiff:zipquality"), 4}};
    case OutputFileFormat::PNG:
        return {{QStringLiteral("png:compressionLevel"), options.pngCompression}};
    case OutputFileFormat::JPEG:
        return {{QStringLiteral("Compression"), QStringLiteral("jpeg:%1").arg(options.jpegQuality)}};
    case OutputFileFormat::Preserve:
        break;
    }
    return {};
}

// ---------------------------------------------------------------- help

void CLIApplication::showHelp()
{
    writeText(stdout, cliHelpText());
}
