// Output names are claimed, not just chosen: a file that appears at a name
// between the choice and the moment the image is put in place is kept, both
// in the image writer itself and for two command-line runs writing into one
// folder at the same time.

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "CliTestSupport.h"
#include "ImageData.h"
#include "TImageWriter.h"

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What happens at the target between the choice (saveImage) and the claim.
enum class Meanwhile { Nothing, Appears, Replaced };

// The paths of the "[CLI] Saved file:" lines of a run.
QStringList savedFiles(const CliTest::Result &run)
{
    static const QRegularExpression saved(QStringLiteral("^\\[CLI\\] Saved file: \"(.*)\"$"));
    QStringList files;
    for (const QString &line : run.log) {
        const QRegularExpressionMatch match = saved.match(line.trimmed());
        if (match.hasMatch())
            files.append(match.captured(1));
    }
    return files;
}

} // namespace

Q_DECLARE_METATYPE(TImageWriter::ExistingFile)
Q_DECLARE_METATYPE(Meanwhile)

class tst_CliClaim : public QObject
{
    Q_OBJECT

private slots:
    void writerClaimsItsName_data();
    void writerClaimsItsName();
    void concurrentRunsKeepEveryResult();
};

void tst_CliClaim::writerClaimsItsName_data()
{
    QTest::addColumn<TImageWriter::ExistingFile>("existing");
    QTest::addColumn<bool>("foundAtChoice");   // a file of ours at the target when the save is asked for
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("firstFreeTaken");  // "target-1.png" exists as well
    QTest::addColumn<QString>("expectedName");  // where the image goes
    QTest::addColumn<bool>("foreignKept");     // the file that appeared meanwhile survives

    using E = TImageWriter::ExistingFile;
    QTest::newRow("keep: appears") << E::Keep << false << Meanwhile::Appears << false << "target-1.png" << true;
    QTest::newRow("keep: appears, next taken") << E::Keep << false << Meanwhile::Appears << true << "target-2.png"
                                               << true;
    QTest::newRow("keep: free") << E::Keep << false << Meanwhile::Nothing << false << "target.png" << true;
    QTest::newRow("found: unchanged") << E::ReplaceFound << true << Meanwhile::Nothing << false << "target.png" << true;
    QTest::newRow("found: replaced meanwhile") << E::ReplaceFound << true << Meanwhile::Replaced << false << "target-1.png"
                                               << true;
    QTest::newRow("found: none, appears") << E::ReplaceFound << false << Meanwhile::Appears << false << "target-1.png"
                                          << true;
    // The window's saves replace what they find when the file is complete.
    QTest::newRow("replace: appears") << E::Replace << false << Meanwhile::Appears << false << "target.png" << false;
}

void tst_CliClaim::writerClaimsItsName()
{
    QFETCH(TImageWriter::ExistingFile, existing);
    QFETCH(bool, foundAtChoice);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, firstFreeTaken);
    QFETCH(QString, expectedName);
    QFETCH(bool, foreignKept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.png"));
    const QByteArray ours("the file the save was asked to replace");
    const QByteArray foreign("a file another program wrote meanwhile");
    if (foundAtChoice)
        QVERIFY(writeBytes(target, ours));
    if (firstFreeTaken)
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("target-1.png")), "taken"));

    // Two small saves fill the writer's slots, so the target's save waits
    // until one of them is reported: the file changes after the choice of
    // the target's save and before its claim.
    TImageWriter writer;
    QSignalSpy saved(&writer, &TImageWriter::imageSaved);
    QSignalSpy errors(&writer, &TImageWriter::errorSaving);
    const QString first = dir.filePath(QStringLiteral("first.png"));
    const QString second = dir.filePath(QStringLiteral("second.png"));
    bool changed = false;
    connect(&writer, &TImageWriter::imageSaved, this, [&](const QString &path) {
        if ((path != first && path != second) || changed)
            return;
        changed = true;
        if (meanwhile == Meanwhile::Appears) {
            QVERIFY(writeBytes(target, foreign));
        } else if (meanwhile == Meanwhile::Replaced) {
            // A new file under the name: written beside it and renamed over it.
            const QString other = dir.filePath(QStringLiteral("other"));
            QVERIFY(writeBytes(other, foreign));
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()) == 0);
        }
    });
    const ImageData image(testimages::photo(120, 80, 3));
    writer.saveImage(ImageData(testimages::photo(64, 48, 1)).toVariant(), QString(), first, {});
    writer.saveImage(ImageData(testimages::photo(64, 48, 2)).toVariant(), QString(), second, {});
    writer.saveImage(image.toVariant(), QString(), target, {}, {}, existing);
    QTRY_COMPARE_WITH_TIMEOUT(saved.count() + errors.count(), 3, 30000);
    QCOMPARE(errors.count(), 0);

    // The image is where the report says, whole. The target's save may end
    // before the one that was still running when it started: its report is
    // the one that is neither of the small saves.
    const QString expected = dir.filePath(expectedName);
    QList<QVariant> report;
    for (const QList<QVariant> &args : std::as_const(saved)) {
        const QString path = args.at(0).toString();
        if (path != first && path != second)
            report = args;
    }
    QCOMPARE(report.value(0).toString(), expected);
    const cv::Mat written = cv::imread(QFile::encodeName(expected).toStdString(), cv::IMREAD_UNCHANGED);
    QCOMPARE(written.cols, 120);
    QCOMPARE(written.rows, 80);
    QCOMPARE(report.at(1).toLongLong(), QFileInfo(expected).size());

    if (meanwhile != Meanwhile::Nothing)
        QCOMPARE(CliTest::readAll(target) == foreign, foreignKept);
    else if (foundAtChoice)
        QCOMPARE(CliTest::readAll(target) == ours, expectedName != QLatin1String("target.png"));
    if (firstFreeTaken)
        QCOMPARE(CliTest::readAll(dir.filePath(QStringLiteral("target-1.png"))), QByteArray("taken"));

    // Nothing else: no temporary file, no file moved aside.
    QStringList expectedFiles{QStringLiteral("first.png"), QStringLiteral("second.png"), QStringLiteral("target.png"),
                              expectedName};
    if (firstFreeTaken)
        expectedFiles.append(QStringLiteral("target-1.png"));
    expectedFiles.removeDuplicates();
    expectedFiles.sort();
    QCOMPARE(CliTest::filesBelow(dir.path()), expectedFiles);
}

void tst_CliClaim::concurrentRunsKeepEveryResult()
{
    // Two runs of the same photos into one folder, started together, so that
    // both choose each name at about the same time.
    constexpr int Images = 8;
    constexpr int Rounds = 3;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < Images; ++i)
        QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/p%1.png").arg(i)), 720, 480, i + 1));

    for (int round = 0; round < Rounds; ++round) {
        const QString out = QStringLiteral("out%1").arg(round);
        const QStringList arguments{QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"), out,
                                    QStringLiteral("in")};
        const QHash<QString, CliTest::Result> runs =
            CliTest::runMany({{QStringLiteral("a"), arguments}, {QStringLiteral("b"), arguments}}, dir.path(), 180000);

        QSet<QString> reported;
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
            const CliTest::Result &run = runs.value(name);
            QVERIFY2(!run.crashed, qPrintable(run.err));
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            const QStringList files = savedFiles(run);
            QCOMPARE(files.size(), Images);
            for (const QString &file : files) {
                // Each run reports the names it really wrote, none twice.
                const QString relative = QDir(dir.path()).relativeFilePath(QDir(dir.path()).absoluteFilePath(file));
                QVERIFY2(!reported.contains(relative), qPrintable(relative));
                reported.insert(relative);
            }
        }

        const QStringList present = CliTest::filesBelow(dir.filePath(out));
        QVERIFY2(present.size() == 2 * Images, qPrintable(present.join(QLatin1Char(' '))));
        QSet<QString> expected;
        for (const QString &file : present) {
            QVERIFY2(!file.startsWith(QLatin1Char('.')), qPrintable(file));
            expected.insert(out + QLatin1Char('/') + file);
            const QString path = dir.filePath(out + QLatin1Char('/') + file);
            const cv::Mat image = cv::imread(QFile::encodeName(path).toStdString());
            QVERIFY2(!image.empty(), qPrintable(file));
        }
        QCOMPARE(reported, expected);
    }
}

QTEST_GUILESS_MAIN(tst_CliClaim)
#include "tst_cli_claim.moc"
