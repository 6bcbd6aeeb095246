#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// The preset store: one compact JSON file per preset ("<name>.json") in the
// presets folder. It knows the names of the stored presets and saves, reads
// and deletes them; what a preset holds is up to its callers.
//
// A preset name is used as a file name, so names that could reach outside the
// folder (empty, ".", "..", or containing "/", "\" or NUL) are refused, and so
// is a file that resolves outside the folder (a symbolic link, say).
class TPresetsManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(QString presetsDirectory READ presetsDirectory WRITE setPresetsDirectory
                   NOTIFY presetsDirectoryChanged)

public:
    explicit TPresetsManager(QObject *parent = nullptr);
    ~TPresetsManager() override;

    // The names of the known presets, sorted for a stable reading; callers
    // that show them sort them their own way.
    QStringList presets() const;

    QString presetsDirectory() const { return m_presetsDirectory; }
    void setPresetsDirectory(const QString &directory);

    // Writes the preset file named after preset["name"], replacing an older
    // file of that name atomically. Returns false, leaving the file and the
    // names as they were, when the name is refused or the file could not be
    // written.
    [[nodiscard]] Q_INVOKABLE bool savePreset(const QVariantMap &preset);
    // The stored preset with "name" set to the name asked for, or an empty map.
    Q_INVOKABLE QVariantMap getPreset(const QString &name) const;
    Q_INVOKABLE void deletePreset(const QString &name);

    static bool isValidPresetName(const QString &name);

signals:
    void presetsChanged();
    void presetsDirectoryChanged();

private:
    enum class PathCheck { Ok, BadName, NoFolder, OutsideFolder };

    PathCheck presetFilePath(const QString &name, QString *path) const;
    bool checkedPresetFilePath(const QString &name, QString *path) const;
    void rescan();

    QSet<QString> m_presets;
    QString m_presetsDirectory;
    const QStringList m_nameFilters{QStringLiteral("*.json")};
};
