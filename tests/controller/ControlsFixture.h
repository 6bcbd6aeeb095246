/*
 * Supplies what controller tests feed in and compare with. SignalRecorder hooks itself to an
 * object's signals and gathers their names, and the three functions after it return expected
 * sequences in the same form as its take(). modelWithDefaults() builds the entry of one model,
 * from which fixtureModelInfo() assembles the whole table. ImageFiles owns the folder its files
 * lie in, so their paths are good only while it lives.
 */
#pragma once

// Shared helpers of the controller tests: a recorder of every signal of an
// object in emission order, model information shaped like the engine's, and
// image files on disk.

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// Create it before the action under test and on the source's thread: the connections are then
// direct, and names arrive in the order of emission.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit SignalRecorder(QObject *source)
    {
        // Starting at methodOffset() takes only what the source's own class declares, so inherited
        // signals such as destroyed() are left out.
        const QMetaObject *meta = source->metaObject();
        // The slot is looked up by its text signature, so renaming record() or giving it a
        // parameter breaks the lookup. Having none, it can be connected to a signal with any
        // arguments.
        const int slot = metaObject()->indexOfSlot("record()");
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(source, i, this, slot);
        }
    }

    QStringList names;
    // Empties the list as it returns it, so the next call reports only what was emitted in
    // between.
    QStringList take()
    {
        const QStringList taken = names;
        names.clear();
        return taken;
    }

public slots:
    // Finds the name through the sender, so it works only when called by a signal, never directly.
    void record() { names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }
};

// The current-image refresh, in its order; "isRawChanged" only where the
// current image's being raw changes.
inline QStringList refreshSignals(bool rawChanged = false)
{
    QStringList names{"currentControlsChanged",  "filterOrderChanged",  "subjectSettingsChanged",
                      "currentImageDataChanged", "currentImageChanged", "currentModelChanged",
                      "currentGuiChanged",       "hasS3UploadableImagesChanged"};
    // Inserted as the last but one: areFiltersEnabledChanged closes the sequence in both cases.
    if (rawChanged)
        names.append("isRawChanged");
    names.append("areFiltersEnabledChanged");
    return names;
}

// What a change of the controls emits.
inline QStringList controlSignals()
{
    return {"currentControlsChanged", "hasS3UploadableImagesChanged", "areFiltersEnabledChanged"};
}

// The sequence of controlSignals() with two names ahead of it, so currentControlsChanged appears
// twice.
inline QStringList filterOrderSignals()
{
    return {"currentControlsChanged", "filterOrderChanged", "currentControlsChanged",
            "hasS3UploadableImagesChanged", "areFiltersEnabledChanged"};
}

// Wraps each default as {"default": value, "min": 0, "max": 1}. The limits are the same for all,
// even for text or for a scale of 2.0. Without defaults the "parameters" map is there but empty.
inline QVariantMap modelWithDefaults(const QVariantMap &defaults)
{
    QVariantMap parameters;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        parameters.insert(it.key(), QVariantMap{{"default", it.value()}, {"min", 0}, {"max", 1}});
    return {{"gui", QVariantMap{{"parameters", parameters}, {"label", "fixture"}}}};
}

// Model information in the engine's shape: category -> model -> {"gui":
// {"parameters": {key: {"default": value}}}}, plus "Auto Param". Model names
// are the engine's; the first name of a category in code-unit order is the
// default model of a new filter.
inline QVariantMap fixtureModelInfo()
{
    const QVariantMap none = modelWithDefaults({});
    const QVariantMap upscale = modelWithDefaults({{"mode", "scale"}, {"scale", 2.0}, {"param1", 0.01}});
    // The maps sort their keys, so the order written here has no effect. Capitals come before
    // small letters: "CGI" is the first of Enhance, and "DustScratch" precedes "dswn".
    return {
        {"Denoise", QVariantMap{
                        {"Low Light Zidi", modelWithDefaults({{"param1_normalv2", 0.3}, {"param2_normalv2", 0.1}})},
                        {"Severe Noise", modelWithDefaults({{"param1", 0.4}, {"param2", 0.2}})},
                        {"Severe Noise Zidi", modelWithDefaults({{"param1_strongv2", 0.5}, {"param2_strongv2", 0.2}})},
                    }},
        {"RAW", QVariantMap{
                    {"Linear RAW", modelWithDefaults({{"param1_native", 0.01}})},
                    {"RAW Native", modelWithDefaults({{"param1_native", 0.3}, {"param2_native", 0.1}})},
                    {"RAW Standard", modelWithDefaults({{"param1_standard", 0.4}, {"param2_standard", 0.2}})},
                }},
        {"Enhance", QVariantMap{{"CGI", upscale}, {"High Fidelity V2", upscale}, {"Standard V2", upscale},
                                {"StandardMax", upscale}, {"irwn", upscale}}},
        {"Sharpen", QVariantMap{{"Lens Blur v2", modelWithDefaults({{"param1", 0.5}, {"param2", 0.1}})},
                                {"Sharpen Standard v2", modelWithDefaults({{"param1", 0.7}})}}},
        {"Face Recovery", QVariantMap{{"Face Recovery", modelWithDefaults({{"param1", 0.8}, {"faceOption", "none"}})}}},
        {"Text Recovery", QVariantMap{{"Text Refine", modelWithDefaults({{"param2_normal", 0.5}})}}},
        {"Exposure Adjust", QVariantMap{{"Color Light General", modelWithDefaults({{"lighting", 1.0}})},
                                        {"Exposure G", modelWithDefaults({{"param1", 0.5}})}}},
        {"White Balance Adjust", QVariantMap{{"White Balance", modelWithDefaults({{"temperature", 0.5}})}}},
        {"Inpaint", QVariantMap{{"Remove", none}}},
        {"Dust Removal", QVariantMap{{"DustScratch", none}, {"dswn", none}}},
        {"GAN Removal", QVariantMap{{"Spot Healing", none}}},
        {"Vozid Udizi", QVariantMap{{"SuperFocusV2", modelWithDefaults({{"detail", 0.5}})}}},
        {"Auto Param", QVariantMap{{"Analysis", QVariantMap()}}},
    };
}

// Image files of distinct sizes in a temporary folder.
class ImageFiles
{
public:
    // An existing file of that name is replaced. The path is returned even if the file could not
    // be opened.
    QString make(const QString &name, qint64 size = 100)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.resize(size); // sparse: large sizes cost no disk space
        return path;
    }
    // Three files are image0.jpg to image2.jpg with 100, 101 and 102 bytes. Numbering restarts on
    // each call, so a second call with the same suffix overwrites the first files.
    QStringList make(int count, const QString &suffix = QStringLiteral("jpg"))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(make(QStringLiteral("image%1.%2").arg(i).arg(suffix), 100 + i));
        return paths;
    }
    // Creates nothing, so it can also name a file that does not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    // Deletes the folder and the files in it when the object goes.
    QTemporaryDir m_dir;
};
