#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "CLIFormats.h"
#include "CLIOptions.h"
#include "CategoryFacts.h"
#include "TControls.h"
#include "TEngineController.h"
#include "TEventTracker.h"
#include "TImageReader.h"
#include "TImageWriter.h"

class AppContext;
class QSocketNotifier;

// The command-line mode: enhances the files and folders given after "--cli"
// without a window. It owns the process's only application object and its
// own readers, writer, engine, session controller and event tracker, and
// drives them on the core application's event loop. Each image is read,
// analysed, given the analysis merged with the command-line settings,
// processed and written. Images are taken in order, one at a time through
// the engine, while the next images are already read and analysed in
// read-ahead slots and earlier results are still being written, so that a
// batch keeps every core busy. SIGINT and SIGTERM stop a run cleanly: no new
// image starts, the results being written are finished (a second signal
// abandons them, later ones change nothing), and the run ends with 128 + the
// first signal's number. A signal that comes once the run has decided its
// exit code (the teardown) changes nothing either.
class CLIApplication : public QObject
{
    Q_OBJECT
    friend class tst_CliStop;

public:
    CLIApplication(int &argc, char **argv);
    ~CLIApplication() override;

    // 0: every image written (or skipped by --skipProcessing); 1: some
    // images failed or the engine stopped the run; -3: an option was
    // refused; -1: no image could be loaded; 130 or 143: stopped by SIGINT
    // or SIGTERM.
    int run(const AppContext &appContext);

    // The arguments without the program path: reads the options, checks the
    // paths and makes the output folder, and takes the options over. Returns
    // the input files (sorted), or an empty list when an argument was
    // refused or a path does not exist.
    QStringList parseArgs(const QStringList &args);
    // Applies one collected key=value setting of `category` to the current image.
    void parseParam(const QString &category, const QString &text);

    static void showHelp();
    // "--help" or "-h" among the arguments.
    static bool wantsHelp(const QStringList &args);

    QVariantMap getOiioOptions(OutputFileFormat format);
    QString getTiffCompressionValue() const;

    // Counts the current image as done.
    void nextImage();

signals:
    void finished();
    void startNext();
    void fileSaved();

public slots:
    void checkFinished();
    void processFiles();
    void loadError();
    void imageReadFinished();
    void autoPilotFinished(const QString &uid, const QVariantMap &settings);
    void engineCanceled();
    void engineError(const QString &msg);
    void engineFinished();
    void imageSaved(const QString &outputPath, qint64 fileSize);
    void errorSaving(const QString &outputPath, const QString &error);
    void canWrite();

private slots:
    void stopSignalReceived();

private:
    enum class Stage { Idle, Processing };

    // One read-ahead slot: an image of the run on its way through the
    // reader and the analysis before the engine takes it.
    struct Slot
    {
        enum class State { Free, Reading, Read, Analysing, Ready, Failed };
        std::unique_ptr<TImageReader> reader;
        State state = State::Free;
        qsizetype index = -1;      // position in the controller's loaded images
        QVariantMap imageData;     // the reader's image-data map
        QVariantMap settings;      // the analysis' proposal
        QString error;             // the reader's error, when it failed
        qint64 decodeBytes = 0;    // what its header says the decode needs, while reading
        bool selectionAsked = false;   // its Sharpen selection is being made ahead
        qint64 analysisAsked = -1;     // for the stage timeline (StageTimeline::now())
    };

    // Analyses run at once beside the engine.
    static int analysisCount();
    // Images read ahead of the engine: two for each analysis, and one more.
    static int readAheadCount();
    // Starts reading the next images of the run in the free read-ahead slots.
    void fillSlots();
    Slot *slotOf(const QObject *reader);
    Slot *slotAt(qsizetype index);
    void releaseSlot(Slot &slot);
    // Starts the analyses of read images and asks for their Sharpen
    // selections, both in the order of the images, so that the image the
    // engine needs next is served first: nothing is asked for an image while
    // an earlier one is still being read. The selections are made a few at
    // a time in the order they are asked for; a small image read before a
    // large earlier one would otherwise take a thread the engine's next
    // image waits for.
    void startAnalyses();
    // Has the engine make the selection of the slot's Sharpen filter ahead,
    // beside the analyses, once the command line or the analysis turns the
    // filter on: the engine then finds it made instead of making it while
    // the other images wait.
    void prepareSharpenSelection(Slot &slot);
    // Gives the current image its settings and hands it to the engine.
    void startImage(const QVariantMap &imageData, const QVariantMap &settings);
    void notePeakInFlight();
    // A writer reported one of its results as written or failed.
    // Returns the output path the writer had been given for it.
    QString writerDone();

    // Prepares the process before the application object exists: the
    // standard streams and the signals. Returns `argc`.
    static int &prepareProcess(int &argc);
    // SIGINT or SIGTERM: the first stops the run after the writes in
    // progress, a second abandons them, further ones are only logged.
    void interrupt(int signal);
    // The report of a run stopped by a signal; returns its exit code.
    int stoppedBySignal(qsizetype imageCount) const;
    // Removes the temporary files that killed runs left in the run's output folders.
    void removeStaleTemporaries(const QStringList &images) const;
    // Loads the image library's plug-in in the background.
    static void loadImageLibraryAhead();

    void configureEngine();
    void printSummary() const;
    void sendStartEvent(const AppContext &appContext);
    void applyAutopilot(const QVariantMap &settings);
    void applyCommandLineSettings(const QVariantMap &settings);
    // An image that ends without a write because it failed.
    void failImage();
    // After an image was handed to the writer or done without a write.
    void continueWithNext(bool queued);
    void stopRun();
    void finishOnce();
    QString takeOutputPath(const QString &inputPath, const QString &extension);

    QStringList categoryOrder = pixfacts::commandLineOrder();
    QCoreApplication coreApp;
    // The arguments with the file system's bytes of each path kept
    // (QCoreApplication::arguments() replaces those that are not UTF-8).
    const QStringList commandLine;
    std::vector<Slot> readAhead;
    // Two writers, so that encoding and syncing one result to disk overlaps
    // with the next; each holds a queue of its own.
    std::array<TImageWriter, 2> writers;
    std::array<int, 2> writerLoad{};   // results handed to each writer and not yet reported
    // The output paths handed to each writer and not yet reported, in order:
    // a writer reports its results in the order it took them.
    std::array<std::deque<QString>, 2> writerPaths;
    TEngineController engine;
    TControls controls;
    TEventTracker tracker;
    bool argsValid = true;
    CliRun options;   // what the command line asks for
    QSet<QString> inputFolders;
    // The categories of the enhancement settings, in the order of the words
    // that switch them on.
    const QStringList categoryWords = cliSettingCategories();
    std::atomic<int> savedCount{0};
    bool writerReady = true;
    bool startPending = false;

    // Run state beyond the counters above.
    Stage stage = Stage::Idle;
    qsizetype nextToRead = 0;
    // The image in the engine: its path and the reader's map for the writer.
    QString currentPath;
    QVariantMap currentImageData;
    qint64 engineAsked = -1;   // for the stage timeline
    bool allStartedLogged = false;
    bool loadLibraryAhead = false;   // an output needs the image library: loadImageLibraryAhead is still to come
    int peakInFlight = 0;
    qint64 largestImageBytes = 0;
    int failedCount = 0;
    int pendingWrites = 0;
    bool stopping = false;
    bool finishedEmitted = false;
    // Images written; the signal that stopped the run (0: none).
    int writtenCount = 0;
    int stopSignal = 0;
    // A second signal gave up the writes still running.
    bool abandoning = false;
    QSocketNotifier *signalNotifier = nullptr;
    // Normalised paths of the run's inputs and of the outputs handed to the
    // writer: no two images of a run share an output, and no output lands
    // on another input of the run.
    QSet<QString> runInputs;
    QSet<QString> runOutputs;

    // The default subject type from the settings (the other Vureruviz
    // preferences live in the engine, which the summary reads).
    QString subjectType;
};
