// A run that the engine stops while an earlier result is still being written:
// the write completes before the program ends, and the run reports failure.

#include <QTemporaryDir>
#include <QtTest>

#include "AppContext.h"
#include "CLIApplication.h"
#include "CliTestSupport.h"
#include "Startup.h"

// Runs the command-line application inside the test process on two generated photos and cancels
// the engine from its own processing signal. The main function writes the photos, builds the
// argument list and constructs the application; the test object only borrows a pointer to it. The
// single slot starts the run, and a lambda records how many writes were pending when the second
// image began.
class tst_CliStop : public QObject
{
    Q_OBJECT
public:
    tst_CliStop(CLIApplication *cli, const QString &dir) : m_cli(cli), m_dir(dir) {}

private slots:
    void cancelWaitsForPendingSave();

private:
    CLIApplication *m_cli;
    QString m_dir;
};

void tst_CliStop::cancelWaitsForPendingSave()
{
    // Stays at -1 until the cancel fires, so a value of 0 or more proves that the second image was
    // reached.
    int pendingAtCancel = -1;
    // Cancel the second image as soon as its processing starts; the first
    // one's large TIFF is then usually still being written.
    connect(&m_cli->engine, &TEngineController::processingChanged, this, [this, &pendingAtCancel] {
        // Indexes count from zero, so 1 is b_small.jpg. The test for a negative count keeps a
        // repeated signal from cancelling twice or overwriting the number.
        if (m_cli->engine.processing() && m_cli->controls.currentIndex() == 1 && pendingAtCancel < 0) {
            // Read before the cancel is emitted, so nothing the cancel sets off can change the
            // number.
            pendingAtCancel = m_cli->pendingWrites;
            emit m_cli->engine.cancelProc();
        }
    });
    const AppContext appContext(getModelDir(), logDirectoryPath(), getSampleImagesDir());
    const int code = m_cli->run(appContext);

    QCOMPARE(code, 1);
    QVERIFY(pendingAtCancel >= 0);
    const QString written = m_dir + QStringLiteral("/out/a_large.tiff");
    QVERIFY(QFileInfo(written).isFile());
    const cv::Mat image = cv::imread(QFile::encodeName(written).toStdString(), cv::IMREAD_UNCHANGED);
    QVERIFY(!image.empty());
    QVERIFY(image.cols >= 1600);
    // The exact list shows that the cancelled second image left no output and that no temporary
    // file remains.
    QCOMPARE(CliTest::filesBelow(m_dir + QStringLiteral("/out")), QStringList{"a_large.tiff"});
    // The skip comes last, so the checks above also hold for a run whose first write ended early.
    if (pendingAtCancel == 0)
        QSKIP("The first write had already finished when the engine stopped");
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !CliTest::writePhoto(dir.filePath(QStringLiteral("a_large.jpg")), 2400, 1600, 1)
        || !CliTest::writePhoto(dir.filePath(QStringLiteral("b_small.jpg")), 64, 48, 2))
        return 2;
    QList<QByteArray> arguments{argv[0], "--cli", "-f", "tiff", "-tc", "zip", "-o",
                                QFile::encodeName(dir.filePath(QStringLiteral("out"))),
                                QFile::encodeName(dir.filePath(QStringLiteral("a_large.jpg"))),
                                QFile::encodeName(dir.filePath(QStringLiteral("b_small.jpg")))};
    // These pointers refer to the bytes owned by the arguments list, so that list must stay alive
    // and unchanged while the application uses them.
    std::vector<char *> cliArgv;
    for (QByteArray &argument : arguments)
        cliArgv.push_back(argument.data());
    // The closing null follows the argv convention and is not counted in cliArgc.
    cliArgv.push_back(nullptr);
    int cliArgc = int(arguments.size());

    CLIApplication cli(cliArgc, cliArgv.data());
    tst_CliStop test(&cli, dir.path());
    // The test runner gets the program's real arguments, so its options never mix with the ones
    // made for the application.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cli_stop.moc"
