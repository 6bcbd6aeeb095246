/*
 * Converts file names between bytes and QString so that bytes outside valid UTF-8 can be restored,
 * and makes file system calls with the restored bytes. decode() copies valid stretches as text and
 * turns each other byte into a lone low surrogate; encode() finds those units through isKept() and
 * writes the bytes back. Names read from folders or argv are decoded first, and paths are encoded
 * again before a system call. No state is shared between calls.
 */
#include "FileNames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace FileNames {

namespace {

constexpr char16_t KeptFirst = 0xDC80;   // U+DC00 + 0x80: bytes below 0x80 are always valid
constexpr char16_t KeptLast = 0xDCFF;

bool continuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// starts none (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// cut short).
qsizetype sequenceLength(const QByteArray &bytes, qsizetype at)
{
    // Reading past the end yields 0, which is no continuation byte, so a sequence cut short fails
    // without a length check.
    const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? uchar(bytes[at + i]) : uchar(0); };
    const uchar lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = byte(1);
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would encode a surrogate.
        const bool ok = lead == 0xE0 ? second >= 0xA0 && second <= 0xBF
                      : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                     : continuation(second);
        return ok && continuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = byte(1);
        const bool ok = lead == 0xF0 ? second >= 0x90 && second <= 0xBF
                      : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                     : continuation(second);
        return ok && continuation(byte(2)) && continuation(byte(3)) ? 4 : 0;
    }
    return 0;
}

// Whether the code unit at `i` is a kept byte: in the range and not the
// second half of a surrogate pair.
bool isKept(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    // U+10080 is stored as D800 DC80: its second unit lies in the range, but the high surrogate
    // before it marks it as ordinary text.
    return unit >= KeptFirst && unit <= KeptLast && !(i > 0 && text[i - 1].isHighSurrogate());
}

QString currentFolder()
{
    std::vector<char> buffer(4096);
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return decode(QByteArray(buffer.data()));
}

void listInto(QStringList &files, const QString &folder, const QStringList &extensions, bool recursive)
{
    DIR *dir = ::opendir(encode(folder).constData());
    if (!dir)
        return;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Subfolders are collected and entered after closedir(), so the recursion holds one directory
    // handle at a time, however deep it goes.
    QStringList folders;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = decode(QByteArray(entry->d_name));
        if (name.startsWith(QLatin1Char('.')))
            continue;   // hidden, "." and ".." among them
        const QString path = prefix + name;
        // Info follows links, so a link to a folder passes isDir() too; the isLink() test below
        // keeps links to a parent folder from causing endless recursion.
        const Info info(path);
        if (info.isFile()) {
            for (const QString &extension : extensions) {
                // The strict size comparison keeps the index of the dot from becoming -1. The
                // break lists a file once even if two extensions match.
                if (name.size() > extension.size()
                    && name.at(name.size() - extension.size() - 1) == QLatin1Char('.')
                    && name.endsWith(extension, Qt::CaseInsensitive)) {
                    files.append(path);
                    break;
                }
            }
        } else if (recursive && info.isDir() && !isLink(path)) {
            folders.append(path);
        }
    }
    ::closedir(dir);
    for (const QString &inner : std::as_const(folders))
        listInto(files, inner, extensions, recursive);
}

} // namespace

QString decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // the longest valid stretch at once
        qsizetype end = i;
        while (end < bytes.size()) {
            const qsizetype length = sequenceLength(bytes, end);
            if (length == 0)
                break;
            end += length;
        }
        if (end > i)
            text += QString::fromUtf8(bytes.constData() + i, end - i);
        // A stray byte 0xE9 becomes U+DCE9. Moving `end` past it also guarantees progress when the
        // valid stretch was empty.
        if (end < bytes.size())
            text += QChar(char16_t(0xDC00 + uchar(bytes[end++])));
        i = end;
    }
    return text;
}

QByteArray encode(const QString &path)
{
    const QStringView text(path);
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isKept(text, i))
            continue;
        // The text before a kept byte is converted separately, because toUtf8() would replace the
        // lone surrogate instead of restoring its byte.
        bytes += text.sliced(start, i - start).toUtf8();
        bytes += char(text[i].unicode() - 0xDC00);
        start = i + 1;
    }
    bytes += text.sliced(start).toUtf8();
    return bytes;
}

QString readable(const QString &path)
{
    const QStringView text(path);
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isKept(text, i))
            shown += QStringLiteral("\\x") + QString::number(text[i].unicode() - 0xDC00, 16).toUpper();
        else
            shown += text[i];
    }
    return shown;
}

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(decode(QByteArray(argv[i])));
    return list;
}

QString absolute(const QString &path)
{
    // An empty path stays empty instead of turning into the working folder.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(currentFolder() + QLatin1Char('/') + path);
}

Info::Info(const QString &path) : m_native(encode(path))
{
    m_exists = !path.isEmpty() && ::stat(m_native.constData(), &m_stat) == 0;
}

bool Info::isReadable() const
{
    return m_exists && ::access(m_native.constData(), R_OK) == 0;
}

bool Info::isWritable() const
{
    return m_exists && ::access(m_native.constData(), W_OK) == 0;
}

bool isLink(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(encode(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool mkpath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = encode(path);
    // Starting at index 1 skips the root slash: "/a/b/c" makes "/a", "/a/b", then the whole path.
    // Failures are ignored, since a folder may already exist; the final isDir() decides the
    // result.
    for (qsizetype slash = native.indexOf('/', 1); slash > 0; slash = native.indexOf('/', slash + 1))
        ::mkdir(native.left(slash).constData(), 0777);
    ::mkdir(native.constData(), 0777);
    return Info(path).isDir();
}

bool openForReading(QFile &file, const QString &path)
{
    const int fd = ::open(encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

QStringList listFiles(const QString &folder, const QStringList &extensions, bool recursive)
{
    // as a folder iterator names them: one trailing slash dropped
    QString start = folder;
    // The size test keeps "/" itself intact.
    if (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    QStringList files;
    listInto(files, start, extensions, recursive);
    return files;
}

} // namespace FileNames
