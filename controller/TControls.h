/*
 * Declares the object through which QML reads and edits a session of open images. An index picks a
 * path from m_loadedImages, and that path is the key to the edit state in m_records. Edits go
 * through a writable reference to a record, reads take a copy or build a map, and notify signals
 * then tell the views to read again. A caller that makes several edits in a row brackets them with
 * beginChanges() and endChanges(), so that four of those signals are collected as bits in
 * m_heldSignals and sent at the end.
 */
#pragma once

#include "CategoryFacts.h"
#include "TImageSettings.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// The session controller: the open images, the selection, the current image
// and, for every open image, its edit state (TImageSettings) and its image
// data map. Every per-image change of the views goes through it, and its
// notify signals are emitted synchronously in fixed orders.
class TControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap modelParamInfo READ modelParamInfo WRITE setModelParamInfo NOTIFY modelParamInfoChanged)
    Q_PROPERTY(QString defaultSubjectType READ defaultSubjectType WRITE setDefaultSubjectType)
    Q_PROPERTY(QVariantList currentInpaintStrokes READ currentInpaintStrokes WRITE setCurrentInpaintStrokes
                   NOTIFY currentInpaintStrokesChanged)
    Q_PROPERTY(QVariantList currentDustStrokes READ currentDustStrokes WRITE setCurrentDustStrokes
                   NOTIFY currentDustStrokesChanged)
    Q_PROPERTY(QVariantList currentHealStrokes READ currentHealStrokes WRITE setCurrentHealStrokes
                   NOTIFY currentHealStrokesChanged)
    Q_PROPERTY(QStringList loadedImages READ loadedImages NOTIFY loadedImagesChanged)
    Q_PROPERTY(QList<int> selectedImages READ selectedImages WRITE setSelectedImages NOTIFY selectedImagesChanged)
    Q_PROPERTY(int currentIndex READ currentIndexProperty WRITE setCurrentIndexProperty NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariantMap currentControls READ currentControls NOTIFY currentControlsChanged)
    // currentControls' "autoPilot" alone, without a copy of the whole map.
    Q_PROPERTY(int currentAutoPilot READ currentAutoPilot NOTIFY currentControlsChanged)
    Q_PROPERTY(QVariantMap subjectSettings READ subjectSettings NOTIFY subjectSettingsChanged)
    Q_PROPERTY(QVariantMap currentImageData READ currentImageData NOTIFY currentImageDataChanged)
    Q_PROPERTY(QString currentImage READ currentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QString currentCategory READ currentCategory NOTIFY currentCategoryChanged)
    Q_PROPERTY(QString currentModel READ currentModel NOTIFY currentModelChanged)
    Q_PROPERTY(QVariantMap currentGui READ currentGui NOTIFY currentGuiChanged)
    Q_PROPERTY(bool isRaw READ isRaw NOTIFY isRawChanged)
    Q_PROPERTY(bool hasS3UploadableImages READ hasS3UploadableImages NOTIFY hasS3UploadableImagesChanged)
    Q_PROPERTY(bool areFiltersEnabled READ areFiltersEnabled NOTIFY areFiltersEnabledChanged)
    Q_PROPERTY(QStringList filterOrder READ filterOrder WRITE setFilterOrderProperty NOTIFY filterOrderChanged)
    Q_PROPERTY(QVariantMap modelNames READ modelNames NOTIFY modelNamesChanged)
    Q_PROPERTY(double ENHANCE_SCALE_MIN READ enhMinScale CONSTANT)
    Q_PROPERTY(int ENHANCE_PIXEL_MAX READ enhMaxPx CONSTANT)
    Q_PROPERTY(QList<QVariantMap> autoPilotSuggestionOrder READ autoPilotSuggestionOrder
                   WRITE setAutoPilotSuggestionOrderProperty NOTIFY autoPilotSuggestionOrderChanged)

public:
    // C++ code uses these two constants directly. QML reaches them through the constant properties
    // of the same names, which read enhMinScale() and enhMaxPx(), so a new limit has to be set in
    // pixfacts and nowhere else.
    static constexpr double ENHANCE_SCALE_MIN = pixfacts::enhanceScaleMin;
    static constexpr int ENHANCE_PIXEL_MAX = pixfacts::enhancePixelMax;

    explicit TControls(QObject *parent = nullptr);
    ~TControls() override;

    // Open images, selection and current image
    Q_INVOKABLE QStringList loadedImages() const { return m_loadedImages; }
    // Returns a copy, so changing the result does not change the selection; setSelectedImages() is
    // the way to write it.
    Q_INVOKABLE QList<int> selectedImages() const { return m_selectedImages; }
    Q_INVOKABLE void setSelectedImages(const QList<int> &files);
    // Invokable with the full 64-bit value, while the property of the same name goes through
    // currentIndexProperty() and is an int.
    Q_INVOKABLE qint64 currentIndex() const { return m_currentIndex; }
    // forceUpdate can be chosen by direct callers alone: an assignment to the currentIndex
    // property passes false.
    Q_INVOKABLE void setCurrentIndex(qint64 index, bool forceUpdate = false);
    Q_INVOKABLE QString currentImage() const;
    Q_INVOKABLE void loadImages(const QStringList &urls, bool dontSwitchImages = false);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void closeImage(qint64 index);
    Q_INVOKABLE void closeSelectedImages();
    Q_INVOKABLE void closeAllImagesExceptCurrent();
    Q_INVOKABLE void cleanupThumbnails();
    Q_INVOKABLE double enhMinScale() const { return ENHANCE_SCALE_MIN; }
    Q_INVOKABLE int enhMaxPx() const { return ENHANCE_PIXEL_MAX; }
    // The result is signed, unlike that of size(), so compare the two with care: in a mixed
    // comparison -1 converts to the largest quint64 value.
    Q_INVOKABLE qint64 indexOf(const QString &imagePath) const;
    // Counts the records, not the entries of m_loadedImages. The two numbers agree as long as each
    // open path has exactly one record.
    Q_INVOKABLE quint64 size() const { return quint64(m_records.size()); }
    Q_INVOKABLE void propagateControlChanges();
    // Writes between beginChanges() and the matching endChanges() hold back
    // the notify signals of the controls map, the filter order and the two
    // flags derived from them; the outermost endChanges() emits each one
    // that was held back once, in a fixed order (controls map, uploadable,
    // filters enabled, filter order). Calls nest.
    Q_INVOKABLE void beginChanges();
    // Each beginChanges() needs its own endChanges(), also on early returns. With begin, begin,
    // end, end the signals go out at the second end; with one end left out they stay held back.
    Q_INVOKABLE void endChanges();

    // Model information and filter editing
    Q_INVOKABLE QVariantMap modelParamInfo() const { return m_modelParamInfo; }
    Q_INVOKABLE void setModelParamInfo(const QVariantMap &modelParamInfo);
    // The defaultSubjectType property has no notify signal, so a QML binding to it is not
    // refreshed by this call. Read the value at the time it is needed.
    Q_INVOKABLE void setDefaultSubjectType(const QString &type);
    QString defaultSubjectType() const { return m_defaultSubjectType; }
    Q_INVOKABLE QVariantMap modelNames() const { return m_modelNames; }
    Q_INVOKABLE QVariantMap currentControls() const;
    // Shares its notify signal with currentControls, so bindings to it are also evaluated when
    // some other part of the controls map changes, and they wait in the same way during a batch of
    // changes.
    int currentAutoPilot() const;
    Q_INVOKABLE QVariantMap getControls(qint64 index) const;
    Q_INVOKABLE void setControls(qint64 index, const QVariantMap &controls, bool forceChanged = false);
    // One value for the whole controller, not one per image as the contents of a record are.
    Q_INVOKABLE QString currentCategory() const { return m_currentCategory; }
    Q_INVOKABLE void setActiveCategory(const QString &category);
    Q_INVOKABLE QString currentModel() const;
    Q_INVOKABLE void setModel(const QString &category, const QString &model);
    Q_INVOKABLE void initializeFilter(const QString &filterName, const QString &category);
    Q_INVOKABLE void initializeSubject(const QString &category);
    // The category comes first and the key second. Both are strings, so swapped arguments still
    // compile.
    Q_INVOKABLE bool setParam(const QString &category, const QString &key, const QVariant &value);
    Q_INVOKABLE bool setParams(const QString &category, const QVariantMap &params);
    Q_INVOKABLE bool removeKeyFromControlParams(const QString &category, const QString &key);
    Q_INVOKABLE bool removeFilterControl(const QString &category);
    Q_INVOKABLE QVariantMap subjectSettings() const;
    Q_INVOKABLE QVariantMap getSubjectSettings(const QString &filterName) const;
    Q_INVOKABLE void setSubjectSettings(const QString &filterName, const QVariantMap &settings);
    Q_INVOKABLE bool isSubjectModified(const QString &imageUrl) const;

    // Image data map, crop and resolution
    Q_INVOKABLE QVariantMap currentImageData() const;
    Q_INVOKABLE QVariantMap getImageData(qint64 index) const;
    Q_INVOKABLE QRectF cropRoi() const;
    Q_INVOKABLE double rotation() const;
    Q_INVOKABLE void setCrop(const QRectF &cropRoi, double rotation);
    Q_INVOKABLE void setCropRatio(const QSizeF &cropRatio);
    Q_INVOKABLE void setThumbnail(qint64 index, const QString &thumbnail);
    Q_INVOKABLE void setResolution(float resolution);
    Q_INVOKABLE QString getFilterNamesForFilename(qint64 index) const;

    // Filter order
    Q_INVOKABLE QStringList filterOrder() const;
    // Takes a position in the list of open images, whereas setFilterOrder() names its image by
    // path. Positions shift when an image is closed, so don't store one across a close.
    Q_INVOKABLE QStringList getFilterOrder(int index) const;
    Q_INVOKABLE void setFilterOrder(const QStringList &order, const QString &imagePath = QString());

    // Copying controls between images and presets
    // False when there is no such image or nothing changed on it.
    [[nodiscard]] Q_INVOKABLE bool applyCurrentControlsToImage(const QString &imagePath, bool allowEmit = true);
    Q_INVOKABLE bool doCurrentControlsMatchImage(const QString &imagePath) const;
    // The result has int keys. TImageSettings::forCategory() takes a map of this type and acts on
    // the keys 0 and 1, ignoring others.
    QMap<int, QVariant> conversionStrategyFor(const QString &imagePath) const;
    Q_INVOKABLE QVariantMap applyPresetToImage(const QString &imagePath, const QString &presetName,
                                               const QVariantMap &controls, const QStringList &filterOrder,
                                               bool resizingSupported, bool isDngSupported, bool allowEmit = true);

    // Session file: the record of the open images (SessionRecord.h) that
    // loadState takes back. `exportState` is the export's own state as JSON
    // text, part of the record only while `isExporting`.
    Q_INVOKABLE QByteArray sessionRecord(bool isExporting, const QString &exportState = QString()) const;
    Q_INVOKABLE void loadState(const QVariantMap &state);

    // Vureruviz state
    Q_INVOKABLE void setAutoPilotStatus(TImageSettings::AutoPilotStatus status);
    Q_INVOKABLE void setAutopilotSettings(const QVariantMap &settings);
    Q_INVOKABLE bool isAutopilotCalculated(const QString &imagePath) const;
    Q_INVOKABLE bool isModifiedFromAutopilot(const QString &imagePath) const;
    // This overload names a filter and its category and has no image parameter, while the overload
    // with one string takes an image path. Adding or dropping an argument therefore changes what
    // the first string means.
    Q_INVOKABLE bool isModifiedFromAutopilot(const QString &filterName, const QString &category) const;
    Q_INVOKABLE void applyAutopilotToImage();
    Q_INVOKABLE void applyAutopilotToImage(const QString &imagePath, bool allowEmit = true);
    Q_INVOKABLE void resetToAuto(const QString &category);
    // The filter name comes first and the category second, as in initializeFilter(). The overload
    // with one string takes the category, so a filter name passed alone would be read as a
    // category.
    Q_INVOKABLE void resetToAuto(const QString &filterName, const QString &category);
    Q_INVOKABLE void resetManualAPCheck();
    Q_INVOKABLE void markInitialFiltersApplied();
    Q_INVOKABLE bool isAutopilotEnabled(const QString &file) const;
    Q_INVOKABLE void setAutopilotEnabled(const QString &file, bool enabled);
    Q_INVOKABLE bool isAutopilotApplied(const QString &file) const;
    Q_INVOKABLE void setAutopilotApplied(const QString &file, bool applied);
    Q_INVOKABLE void setNoiseLevel(int level);
    Q_INVOKABLE void setBlurLevel(int level);
    Q_INVOKABLE QList<QVariantMap> autoPilotSuggestionOrder() const;
    Q_INVOKABLE QList<QVariantMap> getAutoPilotSuggestionOrder(int index) const;
    Q_INVOKABLE void setAutoPilotSuggestionOrder(const QList<QVariantMap> &order, const QString &imagePath = QString());
    Q_INVOKABLE int getNumOfSuggestionsMade(const QString &imagePath = QString());
    Q_INVOKABLE QVariantMap embeddingIntelligence() const;
    Q_INVOKABLE QVariantMap getEmbeddingIntelligence() const;
    Q_INVOKABLE void setEmbeddingIntelligence(const QVariantMap &intelligence);
    Q_INVOKABLE void saveNetworkRequestId(const QString &filter, const QString &requestId);
    Q_INVOKABLE void setJustSaved(qint64 index);

    // Derived queries and small state
    Q_INVOKABLE QVariantMap currentGui() const;
    Q_INVOKABLE bool isRaw() const;
    Q_INVOKABLE bool hasS3UploadableImages() const;
    Q_INVOKABLE bool areFiltersEnabled() const;
    Q_INVOKABLE bool areFiltersEnabledForImage(int index) const;
    Q_INVOKABLE bool isFileUploadable(const QString &imagePath) const;
    // The three stroke lists are members of the controller, one list per kind, and not maps keyed
    // by image path like m_records and m_imageData.
    Q_INVOKABLE QVariantList currentInpaintStrokes() const { return m_currentInpaintStrokes; }
    Q_INVOKABLE QVariantList currentDustStrokes() const { return m_currentDustStrokes; }
    Q_INVOKABLE QVariantList currentHealStrokes() const { return m_currentHealStrokes; }
    Q_INVOKABLE void setCurrentInpaintStrokes(const QVariantList &strokes);
    Q_INVOKABLE void setCurrentDustStrokes(const QVariantList &strokes);
    Q_INVOKABLE void setCurrentHealStrokes(const QVariantList &strokes);

    // The current image's record: a copy, or a default record when it has none.
    TImageSettings currentSettings() const;
    // The current-image refresh: every notify signal of the current image
    // (isRawChanged only when that changes).
    void propagateUpdate();

signals:
    void autoPilotCalculated(const QString &path);
    void modelParamInfoChanged();
    void currentInpaintStrokesChanged();
    void currentDustStrokesChanged();
    void currentHealStrokesChanged();
    void loadedImagesChanged();
    void selectedImagesChanged();
    void currentIndexChanged();
    void currentControlsChanged();
    void currentImageDataChanged();
    void currentImageChanged();
    void currentCategoryChanged();
    void currentModelChanged();
    void currentGuiChanged();
    void modelNamesChanged();
    void hasS3UploadableImagesChanged();
    void areFiltersEnabledChanged();
    void filterOrderChanged();
    void autoPilotApplied(const QString &path);
    void autopilotEnabledChanged(const QString &imagePath);
    void isRawChanged();
    void imagesOpened(const QStringList &imagePaths);
    void imagesClosed(int total);
    // The index is unsigned, so it cannot carry the -1 that m_currentIndex starts with: converted,
    // that would arrive as 18446744073709551615. Emit it for a real position in the list.
    void imageDataChanged(quint64 index);
    // Qt lets a notify signal carry one argument of the property's type. A handler can use the map
    // it receives instead of reading subjectSettings again.
    void subjectSettingsChanged(const QVariantMap &subjectSettings);
    void embeddingIntelligenceChanged(const QVariantMap &intelligence);
    void autoPilotSuggestionOrderChanged();

private:
    // The property is declared as int, so the 64-bit index is narrowed here. The start value -1
    // comes through unchanged.
    int currentIndexProperty() const { return int(m_currentIndex); }
    // A property write supplies a single value, so this wrapper fixes forceUpdate to false.
    void setCurrentIndexProperty(int index) { setCurrentIndex(index, false); }
    // Leaves imagePath at its default, because a property write has no way to name an image.
    void setFilterOrderProperty(const QStringList &order) { setFilterOrder(order); }
    void setAutoPilotSuggestionOrderProperty(const QList<QVariantMap> &order) { setAutoPilotSuggestionOrder(order); }

    // With three open images 0, 1 and 2 are valid, while -1 and 3 are not. With an empty list no
    // index passes, so callers need no separate check for an empty session.
    bool isValidIndex(qint64 index) const { return index >= 0 && index < m_loadedImages.size(); }
    QString currentPath() const;
    // The check has to come first because QList::at() must not be called out of range. A bad index
    // gives a null string instead, which callers have to expect.
    QString pathAt(qint64 index) const { return isValidIndex(index) ? m_loadedImages.at(index) : QString(); }
    // Hands out a reference, so that an edit reaches the stored object. An edit to the result of
    // settingsCopy() would change a copy and be lost.
    TImageSettings &writableSettings(const QString &path);
    TImageSettings &writableCurrentSettings() { return writableSettings(currentPath()); }
    // QMap::value() returns a default record for an unknown path and does not insert one. Reading
    // therefore leaves size() alone, which using the map's non-const operator[] would not.
    TImageSettings settingsCopy(const QString &path) const { return m_records.value(path); }
    // Static, so the map can depend on nothing but the record passed in and works for an image
    // that is not the current one.
    static QVariantMap controlsMap(const TImageSettings &settings);
    static QMap<int, QVariant> conversionStrategy(const TImageSettings &source, const TImageSettings &target);
    bool areFiltersEnabledFor(const QString &path) const;

    void cleanupThumbnail(const QString &path, const QStringList &recentFiles);
    // Takes a set, so closing one image, the selection or all but one can share the same removal.
    void removeLoadedPaths(const QSet<QString> &paths);
    void clearSelection();

    // Signals that beginChanges() holds back
    enum HeldSignal {
        // Each value is a bit of its own, so m_heldSignals can hold several at once: controls and
        // filter order together are 0x1 | 0x8 = 0x9. Setting a bit again changes nothing, which is
        // why a signal held back ten times goes out once. The next free value is 0x10.
        ControlsSignal = 0x1,
        UploadableSignal = 0x2,
        FiltersEnabledSignal = 0x4,
        FilterOrderSignal = 0x8,
    };
    // These four signals have to be raised through here. A direct emit would get out in the middle
    // of a batch and let views read a half-written state.
    void notify(HeldSignal signal);

    // Signal sequences shared by several operations
    void emitControlsChanged();     // currentControls, hasS3UploadableImages, areFiltersEnabled
    // The caller passes false when its edit cannot have switched a filter on or off, which spares
    // the views the third signal.
    void emitParamsChanged(bool enabledChanged); // currentControls, hasS3UploadableImages[, areFiltersEnabled]
    void emitFilterOrderSignals();  // the five signals of a filter order write

    QVariantMap m_modelParamInfo;
    QString m_defaultSubjectType;
    QVariantMap m_modelNames;
    QVariantMap m_paramDefaults;
    // The order matters: positions in this list are the indexes that isValidIndex() and pathAt()
    // work with. Removing an entry moves the later ones down by one, so indexes stored elsewhere
    // have to be corrected in the same step.
    QStringList m_loadedImages;
    QSet<QString> m_loadedSet;
    QList<int> m_selectedImages;
    QSet<int> m_selectedSet;
    // Keyed by path, so one path has one edit state however often it is named. Iteration runs in
    // the sort order of the paths, not in the order of m_loadedImages.
    QMap<QString, TImageSettings> m_records;
    QMap<QString, QVariantMap> m_imageData;
    // -1 stands for no current image. isValidIndex() rejects it, so pathAt() answers it with a
    // null string.
    qint64 m_currentIndex = -1;
    // isRaw() as last notified (false before any image).
    bool m_notifiedRaw = false;
    // Counts the open beginChanges() calls. A bool would not do, since the end of an inner batch
    // would release the signals of the outer one.
    int m_changesDepth = 0;
    // HeldSignal bits waiting for the outermost endChanges(); 0 means that nothing is pending.
    int m_heldSignals = 0;
    QString m_currentCategory;
    QVariantList m_currentInpaintStrokes;
    QVariantList m_currentDustStrokes;
    QVariantList m_currentHealStrokes;
};
