#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

class QFile;

// Paths as the file system holds them. A name is bytes, not always valid
// UTF-8; Qt's own conversion turns the bytes that are not into U+FFFD, and
// such a path then names no file. Here each of those bytes b is kept as the
// lone code unit U+DC00 + b, so that encode(decode(bytes)) == bytes for
// every name, and every place where a path meets the system goes through
// encode(). Qt's file classes encode on their own, so the functions below
// stand in for the few of them on the way of an image through a batch.
namespace FileNames {

// The text of a name or path from its bytes.
QString decode(const QByteArray &bytes);
// The bytes of a name or path, the kept bytes restored.
QByteArray encode(const QString &path);
// The path for a message: each kept byte shown as "\xHH".
QString readable(const QString &path);

// argv[0..argc) decoded.
QStringList arguments(int argc, char **argv);

// The path made absolute against the working folder, "." and ".." resolved,
// without losing a byte (QFileInfo::absoluteFilePath would).
QString absolute(const QString &path);

// What is found at a path, links followed.
class Info
{
public:
    explicit Info(const QString &path);
    bool exists() const { return m_exists; }
    bool isFile() const { return m_exists && S_ISREG(m_stat.st_mode); }
    bool isDir() const { return m_exists && S_ISDIR(m_stat.st_mode); }
    bool isReadable() const;
    bool isWritable() const;
    qint64 size() const { return m_exists ? qint64(m_stat.st_size) : 0; }

private:
    QByteArray m_native;
    struct stat m_stat {};
    bool m_exists = false;
};

// Whether the path is a symbolic link (one that leads nowhere included).
bool isLink(const QString &path);

// Makes the folder and the folders above it; true when it is a folder now.
bool mkpath(const QString &path);

// Opens the file for reading into `file` (which must not be open).
bool openForReading(QFile &file, const QString &path);

// The files in `folder` (and below it when recursive) whose names end in
// "." and one of the `extensions`, in any letter case, as paths that begin
// with `folder`; unsorted. Like a QDirIterator over QDir::Files with "*.ext"
// filters: hidden names and folders are left out, links to files are
// listed, links to folders are not entered.
QStringList listFiles(const QString &folder, const QStringList &extensions, bool recursive);

} // namespace FileNames
