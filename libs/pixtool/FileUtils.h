#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class QTemporaryDir;

// File facts for the window (its `fileUtils`), and a private temporary
// folder that files and folders are gathered in and packed from. Every
// change it makes stays inside that folder: the names it takes are plain
// entry names, never paths.
class FileUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit FileUtils(QObject *parent = nullptr);
    ~FileUtils() override;

    // The size of the file in bytes, links followed; 0 for a missing file
    // or a path that is not a regular file. Takes a path or a file URL.
    Q_INVOKABLE static qint64 getFileSize(const QString &path);
    // The size in bytes of the files in a folder and its subfolders; links
    // are not followed. 0 for a missing folder.
    Q_INVOKABLE static qint64 getDirSize(const QString &path);
    // Whether the file is a regular file of an image format the program reads.
    Q_INVOKABLE static bool isImage(const QString &path);

    // Makes a fresh, empty temporary folder, which the calls below act on,
    // and returns its path ("" when it cannot be made). The folder made
    // before, with everything in it, is removed.
    Q_INVOKABLE QString createTmpFolder();
    // Copies a file, or a folder with its files and subfolders (links left
    // out), into the temporary folder under its own name. False without a
    // folder, for a missing source or when the name is taken.
    Q_INVOKABLE bool copyFileToTmp(const QString &path);
    // Removes the entry `name` (a file or a folder) from the temporary
    // folder. False for anything that is not a plain entry name of it.
    Q_INVOKABLE bool deleteFileFromTmp(const QString &name);
    // The system diagnostics report exists on Windows only: always false.
    Q_INVOKABLE bool moveDxDiag();
    // Packs the temporary folder's contents into the tar archive `name`
    // (a plain file name), written beside the folder, and returns its path;
    // "" on failure.
    Q_INVOKABLE QString compressTmpFolder(const QString &name);

    // The current temporary folder; "" before createTmpFolder.
    QString tmpFolder() const;

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_archive;
};
