// Runs every file of the folders given through the fuzz entry linked in, one
// by one as the fuzzer would: the seed corpus first, then the findings (the
// inputs that once broke an entry). A crash or a sanitizer report ends the
// program and fails the test; a hang is caught by the test's time-out.
//
//   replay <corpus folder> [<findings folder> ...]
//
// The corpus folder must hold files; a findings folder may be empty.

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [<findings folder> ...]\n", argv[0]);
        return 2;
    }
    int ran = 0;
    for (int i = 1; i < argc; ++i) {
        const QString folder = QString::fromLocal8Bit(argv[i]);
        const QStringList files = filesIn(folder);
        if (i == 1 && files.isEmpty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "running %s (%lld bytes)\n", qPrintable(QDir(folder).relativeFilePath(path)),
                         static_cast<long long>(bytes.size()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++ran;
        }
    }
    std::fprintf(stderr, "%d inputs ran\n", ran);
    return 0;
}
