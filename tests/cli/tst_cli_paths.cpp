// Command-line runs on inputs that are not ordinary image files with
// ordinary names: names that are not valid UTF-8, a pipe, a link that leads
// nowhere, a format the writer cannot produce. Each one is handled or named
// in an error, and the rest of the batch is written.

#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliTestSupport.h"

namespace {

// Names as the file system holds them, relative to the test folder.
using Names = QList<QByteArray>;

// Runs the command-line mode with arguments given as bytes: the process
// class would turn a name that is not UTF-8 into replacement characters.
struct ByteRun
{
    std::unique_ptr<QProcess> process;
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
};

void startBytes(ByteRun &run, const Names &arguments, const QString &workDir)
{
    run.storage.push_back(QFile::encodeName(CliTest::driverPath()));
    run.storage.push_back("--cli");
    for (const QByteArray &argument : arguments)
        run.storage.push_back(argument);
    for (QByteArray &argument : run.storage)
        run.argv.push_back(argument.data());
    run.argv.push_back(nullptr);
    run.process = std::make_unique<QProcess>();
    run.process->setWorkingDirectory(workDir);
    char *const *argv = run.argv.data();
    run.process->setChildProcessModifier([argv] {
        ::execv(argv[0], argv);
        ::_exit(127);
    });
    run.process->start(CliTest::driverPath(), {});
}

// The files below `folder` as the file system names them, relative and
// sorted; hidden ones (a temporary file left behind) included.
Names filesBelow(const QByteArray &folder)
{
    Names names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::lstat((folder + '/' + name).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            for (const QByteArray &inner : filesBelow(folder + '/' + name))
                names.append(name + '/' + inner);
        } else {
            names.append(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes what is below `folder`, names that are not UTF-8 included.
void removeBelow(const QByteArray &folder)
{
    for (const QByteArray &name : filesBelow(folder))
        ::unlink((folder + '/' + name).constData());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    Names folders;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            folders.append(folder + '/' + name);
    }
    ::closedir(dir);
    for (const QByteArray &inner : folders) {
        removeBelow(inner);
        ::rmdir(inner.constData());
    }
}

bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    return std::fclose(file) == 0 && ok;
}

// The folders above `path`, each in turn: QDir would not make a name that
// is not UTF-8.
void makeFoldersFor(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0777);
}

bool writePhotoAt(const QByteArray &path, int seed)
{
    std::vector<uchar> encoded;
    const std::string extension = path.mid(path.lastIndexOf('.')).toStdString();
    return cv::imencode(extension, CliTest::photo(64, 48, seed, CV_8U), encoded)
        && writeBytes(path, QByteArray(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size())));
}

// A two-colour 8 × 8 GIF. Its picture data starts the code table afresh
// every two pixels, so that every code keeps three bits.
QByteArray smallGif()
{
    QByteArray gif("GIF89a\x08\x00\x08\x00\x80\x00\x00", 13);
    gif.append("\xFF\x80\x20\x10\x60\xC0", 6);   // the two colours
    gif.append("\x2C\x00\x00\x00\x00\x08\x00\x08\x00\x00", 10);
    constexpr int Clear = 4, End = 5;
    QList<int> codes;
    for (int i = 0; i < 64; i += 2)
        codes << Clear << (i / 8) % 2 << (i / 8) % 2;
    codes << End;
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    for (const int code : codes) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    gif.append('\x02').append(char(data.size())).append(data).append('\x00');
    gif.append('\x3B');
    return gif;
}

struct PathCase
{
    const char *tag;
    Names inputs;          // created below the case's folder ("<tag>/")
    Names arguments;       // "%" stands for the case's folder
    int exitCode;
    Names outputs;         // below "<tag>/out"
    QByteArray named;      // a refused input, as the messages show it
};

const QList<PathCase> &pathCases()
{
    static const QList<PathCase> cases{
        {"folder", {"in/a.jpg", "in/caf\xE9.jpg", "in/z.jpg"}, {"-f", "png", "-o", "%/out", "%/in"}, 0,
         {"a.png", "caf\xE9.png", "z.png"}, {}},
        {"arguments", {"in/a.jpg", "in/caf\xE9.jpg", "in/z.jpg"},
         {"-f", "png", "-o", "%/out", "%/in/a.jpg", "%/in/caf\xE9.jpg", "%/in/z.jpg"}, 0,
         {"a.png", "caf\xE9.png", "z.png"}, {}},
        {"subfolder", {"in/a.jpg", "in/d\xE9j\xE0/b.jpg"}, {"-r", "-f", "png", "-o", "%/out", "%/in"}, 0,
         {"a.png", "d\xE9j\xE0/b.png"}, {}},
        {"beside", {"in/caf\xE9.jpg"}, {"-f", "png", "%/in/caf\xE9.jpg"}, 0, {}, {}},
        {"damaged", {"in/a.jpg", "in/bad\xE9.jpg", "in/z.jpg"}, {"-f", "png", "-o", "%/out", "%/in"}, 1,
         {"a.png", "z.png"}, "damaged/in/bad\\xE9.jpg"},
        {"pipe", {"in/a.jpg", "in/pipe.jpg", "in/z.jpg"},
         {"-f", "png", "-o", "%/out", "%/in/a.jpg", "%/in/pipe.jpg", "%/in/z.jpg"}, 1, {"a.png", "z.png"},
         "pipe/in/pipe.jpg"},
        {"link", {"in/a.jpg", "in/gone.jpg", "in/z.jpg"},
         {"-f", "png", "-o", "%/out", "%/in/a.jpg", "%/in/gone.jpg", "%/in/z.jpg"}, 1, {"a.png", "z.png"},
         "link/in/gone.jpg"},
        {"gif", {"in/a.jpg", "in/b.gif", "in/z.png"}, {"-o", "%/out", "%/in/a.jpg", "%/in/b.gif", "%/in/z.png"}, 1,
         {"a.jpg", "z.png"}, "gif/in/b.gif"},
    };
    return cases;
}

QByteArray expand(const QByteArray &argument, const char *tag)
{
    QByteArray expanded = argument;
    return expanded.replace('%', QByteArray(tag));
}

} // namespace

class tst_CliPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputs_data();
    void inputs();
    void cleanupTestCase();

private:
    QByteArray path(const QByteArray &relative) const { return QFile::encodeName(m_dir.path()) + '/' + relative; }

    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
};

void tst_CliPaths::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::vector<std::pair<QString, ByteRun>> runs;
    int seed = 1;
    for (const PathCase &c : pathCases()) {
        const QByteArray tag(c.tag);
        for (const QByteArray &input : c.inputs) {
            const QByteArray file = path(tag + '/' + input);
            makeFoldersFor(file);
            if (input.endsWith("pipe.jpg")) {
                QCOMPARE(::mkfifo(file.constData(), 0644), 0);
            } else if (input.endsWith("gone.jpg")) {
                QCOMPARE(::symlink("nowhere.jpg", file.constData()), 0);
            } else if (input.endsWith(".gif")) {
                QVERIFY(writeBytes(file, smallGif()));
            } else if (input.contains("bad")) {
                QVERIFY(writeBytes(file, QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20)));
            } else {
                QVERIFY2(writePhotoAt(file, seed++), file.constData());
            }
        }
        Names arguments;
        for (const QByteArray &argument : c.arguments)
            arguments.append(expand(argument, c.tag));
        runs.emplace_back(QString::fromLatin1(c.tag), ByteRun{});
        startBytes(runs.back().second, arguments, m_dir.path());
    }
    for (auto &[tag, run] : runs) {
        const bool finished = run.process->waitForFinished(180000);
        if (!finished) {
            run.process->kill();
            run.process->waitForFinished();
        }
        m_results.insert(tag, CliTest::collect(*run.process, !finished));
    }
}

void tst_CliPaths::inputs_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < pathCases().size(); ++i)
        QTest::newRow(pathCases().at(i).tag) << i;
}

void tst_CliPaths::inputs()
{
    QFETCH(int, index);
    const PathCase &c = pathCases().at(index);
    const QByteArray tag(c.tag);
    const CliTest::Result run = m_results.value(QString::fromLatin1(tag));
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, c.exitCode);

    // The inputs are all still there, and nothing else is written beside them.
    Names inputs = c.inputs;
    if (tag == "beside")
        inputs.append("in/caf\xE9.png");
    std::sort(inputs.begin(), inputs.end());
    Names below;
    for (const QByteArray &name : filesBelow(path(tag))) {
        if (!name.startsWith("out/"))
            below.append(name);
    }
    QCOMPARE(below, inputs);

    // Every output carries the input's name, byte for byte, with the new
    // extension, and holds the picture; no temporary file is left.
    QCOMPARE(filesBelow(path(tag + "/out")), c.outputs);
    Names written;
    for (const QByteArray &output : c.outputs)
        written.append(tag + "/out/" + output);
    if (tag == "beside")
        written.append(tag + "/in/caf\xE9.png");
    for (const QByteArray &file : written) {
        const cv::Mat image = cv::imread(path(file).toStdString(), cv::IMREAD_UNCHANGED);
        QVERIFY2(!image.empty() && image.cols >= 64 && image.rows >= 48, file.constData());
    }

    if (c.named.isEmpty()) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.err));
        return;
    }
    // The refused input is named in a line of its own for the user, the
    // bytes that are not UTF-8 as "\xHH", and in an error line on standard
    // error (a log line shows such a byte as the code unit "\uDCHH").
    const QString named = QString::fromUtf8(c.named);
    const QStringList lines = (run.errors + run.out.split(QLatin1Char('\n'))).filter(named);
    QVERIFY2(!lines.isEmpty(), qPrintable(run.out + run.err));
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(named) || line.contains(named + QLatin1Char(' ')), qPrintable(line));
    const QString logged = QString(named).replace(QLatin1String("\\x"), QLatin1String("\\uDC"));
    QVERIFY2(!run.errors.filter(named).isEmpty() || !run.log.filter(logged).isEmpty(), qPrintable(run.err));
    if (tag == "gif") {
        // Refused before it is read, let alone processed.
        QVERIFY2(run.log.filter(QStringLiteral("b.gif")).filter(QStringLiteral("Loading file")).isEmpty(),
                 qPrintable(run.err));
        QVERIFY2(run.log.filter(QStringLiteral("b.gif")).filter(QStringLiteral("Input image")).isEmpty(),
                 qPrintable(run.err));
    }
}

void tst_CliPaths::cleanupTestCase()
{
    removeBelow(QFile::encodeName(m_dir.path()));
}

QTEST_GUILESS_MAIN(tst_CliPaths)
#include "tst_cli_paths.moc"
