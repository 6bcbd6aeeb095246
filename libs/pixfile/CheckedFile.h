#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstddef>

// Output proxy for the image encoders that writes straight to a file
// descriptor and remembers the first failed write, so that a full disk or a
// vanished folder is noticed even where an encoder ignores the result of a
// write. finish() flushes the data to the disk before the caller renames the
// file into place.
class CheckedFile
{
public:
    CheckedFile() = default;
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    // Creates or truncates the file.
    [[nodiscard]] bool open(const QString &path);
    // Collects the data in memory instead of a file.
    void openInMemory();
    QByteArray takeBytes();
    // Syncs and closes; false when any write failed.
    [[nodiscard]] bool finish();

    bool hasError() const { return m_errno != 0; }
    QString errorText() const;

    // Texts for the user for an errno value.
    static QString describe(int error);
    // fsync of a file written by someone else; false on failure.
    [[nodiscard]] static bool syncFile(const QString &path);

    // File access as the encoders' output proxy offers it.
    bool isOpen() const { return m_open; }
    void close();
    bool seek(int64_t offset);
    int64_t tell() const { return m_pos; }
    size_t read(void *buf, size_t size);
    size_t write(const void *buf, size_t size);
    size_t pread(void *buf, size_t size, int64_t offset);
    size_t pwrite(const void *buf, size_t size, int64_t offset);
    size_t size() const;

private:
    int m_fd = -1;
    bool m_inMemory = false;
    QByteArray m_bytes;
    int m_errno = 0;
    int64_t m_size = 0;
    int64_t m_pos = 0;
    bool m_open = false;
};
