// Output format, extension and output path of the command-line mode.

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "CLIFormats.h"

// Checks how the command line picks the output format, extension and path, by calling
// resolveOutput and the OutputNaming functions directly without starting the program. Most cases
// are table rows that a test function of the same name fetches and compares; freePath adds cases
// that need a real current folder or a set of names already in use. Registering the enum as a
// metatype is what lets it be a column of the resolve table. No image is read or written.
Q_DECLARE_METATYPE(OutputFileFormat)

class tst_CliNaming : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void suffixes_data();
    void suffixes();
    void outputPath_data();
    void outputPath();
    void freePath();
};

// The first two columns are the input, the last two the expected result. The rows cover two rules:
// "preserve" derives the format from the suffix, while a requested format keeps a suffix that
// already fits it and otherwise takes its own.
void tst_CliNaming::resolve_data()
{
    QTest::addColumn<OutputFileFormat>("requested");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<OutputFileFormat>("format");
    QTest::addColumn<QString>("extension");

    using F = OutputFileFormat;
    QTest::newRow("preserve JPG keeps case") << F::Preserve << "JPG" << F::JPEG << "JPG";
    QTest::newRow("preserve jpeg") << F::Preserve << "jpeg" << F::JPEG << "jpeg";
    QTest::newRow("preserve png") << F::Preserve << "png" << F::PNG << "png";
    QTest::newRow("preserve PNG") << F::Preserve << "PNG" << F::PNG << "PNG";
    QTest::newRow("preserve tif") << F::Preserve << "tif" << F::TIFF << "tif";
    QTest::newRow("preserve TIFF") << F::Preserve << "TIFF" << F::TIFF << "TIFF";
    // RAW suffixes cannot be written back, so they turn into DNG with a lower-case "dng", whereas
    // an input that is a DNG already keeps its spelling.
    QTest::newRow("preserve raw to dng") << F::Preserve << "NEF" << F::DNG << "dng";
    QTest::newRow("preserve cr2 to dng") << F::Preserve << "cr2" << F::DNG << "dng";
    QTest::newRow("preserve DNG keeps case") << F::Preserve << "DNG" << F::DNG << "DNG";
    // With no output format of its own, the suffix passes through and the format stays Preserve.
    QTest::newRow("preserve heic stays") << F::Preserve << "heic" << F::Preserve << "heic";
    QTest::newRow("preserve webp stays") << F::Preserve << "webp" << F::Preserve << "webp";
    QTest::newRow("jpeg from jpg") << F::JPEG << "jpg" << F::JPEG << "jpg";
    // The extension made up for JPEG is "jpeg"; "jpg" appears only when the input already had it.
    QTest::newRow("jpeg from png") << F::JPEG << "png" << F::JPEG << "jpeg";
    QTest::newRow("jpeg from none") << F::JPEG << "" << F::JPEG << "jpeg";
    QTest::newRow("png from png") << F::PNG << "Png" << F::PNG << "Png";
    QTest::newRow("png from jpg") << F::PNG << "jpg" << F::PNG << "png";
    QTest::newRow("tiff keeps TIF") << F::TIFF << "TIF" << F::TIFF << "TIF";
    QTest::newRow("tiff from jpg") << F::TIFF << "jpg" << F::TIFF << "tiff";
    QTest::newRow("dng from dng") << F::DNG << "dng" << F::DNG << "dng";
    QTest::newRow("dng from raw") << F::DNG << "arw" << F::DNG << "dng";
    QTest::newRow("dng from jpg") << F::DNG << "jpg" << F::DNG << "dng";
}

void tst_CliNaming::resolve()
{
    QFETCH(OutputFileFormat, requested);
    QFETCH(QString, suffix);
    QFETCH(OutputFileFormat, format);
    QFETCH(QString, extension);
    const ResolvedOutput resolved = resolveOutput(requested, suffix);
    // The formats are compared by name so that a mismatch is reported in words.
    QCOMPARE(outputFormatToString(resolved.format), outputFormatToString(format));
    QCOMPARE(resolved.extension, extension);
}

void tst_CliNaming::suffixes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("replaced");

    QTest::newRow("plain") << "/x/a.jpg" << "jpg" << "/x/a.png";
    QTest::newRow("last suffix only") << "/x/a.b.JPG" << "JPG" << "/x/a.b.png";
    // The dot is looked for in the last path component only. Taking the last dot of the whole path
    // would yield "folder/image" as the suffix.
    QTest::newRow("dotted folder, no suffix") << "/x/my.folder/image" << "" << "/x/my.folder/image.png";
    QTest::newRow("relative dotted folder") << "my.folder/image" << "" << "my.folder/image.png";
    QTest::newRow("bare name") << "image" << "" << "image.png";
    // A trailing dot means an empty suffix, and replacing it must not leave two dots.
    QTest::newRow("trailing dot") << "/x/a." << "" << "/x/a.png";
}

void tst_CliNaming::suffixes()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QFETCH(QString, replaced);
    QCOMPARE(OutputNaming::fileSuffix(path), suffix);
    QCOMPARE(OutputNaming::replaceSuffix(path, QStringLiteral("png")), replaced);
}

void tst_CliNaming::outputPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QStringList>("inputFolders");
    QTest::addColumn<QString>("expected");

    // An empty output folder puts the result beside its input.
    QTest::newRow("next to the input") << "/data/in/a.JPG" << "" << QStringList{} << "/data/in/a.jpeg";
    QTest::newRow("folder structure kept") << "/data/in/a/b.png" << "/out" << QStringList{"/data/in"}
                                           << "/out/a/b.jpeg";
    QTest::newRow("folder given with trailing slash") << "/data/in//a/b.png" << "/out" << QStringList{"/data/in/"}
                                                      << "/out/a/b.jpeg";
    // A file under none of the input folders goes straight into the output folder, without any of
    // its own path.
    QTest::newRow("file outside the folders") << "/in2/x.jpg" << "/out" << QStringList{"/in"} << "/out/x.jpeg";
    // "/in" is a textual prefix of "/in2/x.jpg" but not its parent, so matching has to stop at a
    // path separator.
    QTest::newRow("prefix is not a folder") << "/in2/x.jpg" << "/out" << QStringList{"/in2x", "/in"}
                                            << "/out/x.jpeg";
    QTest::newRow("complete base name") << "/p/a.b.tif" << "/out" << QStringList{} << "/out/a.b.jpeg";
    // Both folders contain the file. The outer one decides, which keeps "sub" in the output path
    // whatever the order of the list.
    QTest::newRow("outermost folder wins") << "/data/in/sub/c.jpg" << "/out"
                                           << QStringList{"/data/in/sub", "/data/in"} << "/out/sub/c.jpeg";
    QTest::newRow("dotted folder in the tree") << "/data/in/v1.2/raw" << "/out" << QStringList{"/data/in"}
                                               << "/out/v1.2/raw.jpeg";
}

void tst_CliNaming::outputPath()
{
    QFETCH(QString, input);
    QFETCH(QString, outputFolder);
    QFETCH(QStringList, inputFolders);
    QFETCH(QString, expected);
    QCOMPARE(OutputNaming::outputPathFor(input, QStringLiteral("jpeg"), outputFolder, inputFolders), expected);
}

void tst_CliNaming::freePath()
{
    // A relatively named input folder matches the inputs found in it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The current folder belongs to the whole process. This test is declared last, so the ones
    // before it do not see the change.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("in/sub")));
    QCOMPARE(OutputNaming::outputPathFor(QStringLiteral("in/sub/a.jpg"), QStringLiteral("png"),
                                         QStringLiteral("/out"), {QStringLiteral("in")}),
             QStringLiteral("/out/sub/a.png"));
    // Dot segments and the trailing slash are resolved before the two paths are compared.
    QCOMPARE(OutputNaming::outputPathFor(QStringLiteral("./in/../in/sub/a.jpg"), QStringLiteral("png"),
                                         QStringLiteral("/out"), {QStringLiteral("in/")}),
             QStringLiteral("/out/sub/a.png"));

    QSet<QString> taken{QStringLiteral("/x/photo.jpg"), QStringLiteral("/x/photo-1.jpg"),
                        QStringLiteral("/x/photo-2.jpg")};
    // The set is captured by reference, so names inserted further down count as taken in the later
    // calls.
    const auto isTaken = [&](const QString &path) { return taken.contains(path); };
    QCOMPARE(OutputNaming::freePath(QStringLiteral("/x/free.jpg"), QStringLiteral("jpg"), isTaken),
             QStringLiteral("/x/free.jpg"));
    // The plain name, -1 and -2 are taken, so counting goes on to the first gap, -3.
    QCOMPARE(OutputNaming::freePath(QStringLiteral("/x/photo.jpg"), QStringLiteral("jpg"), isTaken),
             QStringLiteral("/x/photo-3.jpg"));
    // A name that already ends in a counter keeps it and gets its own.
    taken.insert(QStringLiteral("/x/a-1.jpg"));
    // The counter is appended to the whole base name; "-1" is not raised to "-2".
    QCOMPARE(OutputNaming::freePath(QStringLiteral("/x/a-1.jpg"), QStringLiteral("jpg"), isTaken),
             QStringLiteral("/x/a-1-1.jpg"));
    // Dots in folder names are not suffixes.
    taken.insert(QStringLiteral("/x/my.folder/image.png"));
    QCOMPARE(OutputNaming::freePath(QStringLiteral("/x/my.folder/image.png"), QStringLiteral("png"), isTaken),
             QStringLiteral("/x/my.folder/image-1.png"));
}

QTEST_GUILESS_MAIN(tst_CliNaming)
#include "tst_cli_naming.moc"
