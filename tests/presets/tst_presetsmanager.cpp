/*
 * Checks a store that keeps each preset as a JSON file named after it in one folder and lists the
 * names it finds there. Each test starts with a fresh temporary root holding an empty presets
 * folder, points a store at it, and then compares return values, change signals and the files on
 * disk. Files placed beside the presets folder show whether a name or a link can reach out of it.
 * Expected log messages are registered just before the call that causes them, and signal spies are
 * attached after the setup whose signals should not count.
 */
#include "TPresetsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty array, so comparing with expected bytes also fails
// when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// True when the file took all the bytes. The local QFile closes on return, so the content is on
// disk before a store reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below root with its content, to prove that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keys are paths and a folder gets one with a trailing slash, so a new or removed empty folder
    // changes the result too.
    QMap<QString, QByteArray> files;
    const QDir dir(root);
    // Hidden and System bring in dot files and broken links, which a plain listing would miss.
    // NoDotAndDotDot keeps the recursion from running in circles.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so links are sorted out here and recorded by their target below.
        // Otherwise a link to a parent folder would recurse without end.
        if (entry.isDir() && !entry.isSymLink()) {
            const auto inner = snapshot(entry.filePath());
            for (auto it = inner.cbegin(); it != inner.cend(); ++it)
                files.insert(it.key(), it.value());
            files.insert(entry.filePath() + "/", {});
        } else {
            files.insert(entry.filePath(), entry.isSymLink() ? entry.symLinkTarget().toUtf8()
                                                             : readAll(entry.filePath()));
        }
    }
    return files;
}

// Builds a new map on each call, so a test can change its copy without affecting others.
QVariantMap nightPreset()
{
    return QVariantMap{
        {"version", 1},
        {"name", "Night"},
        {"filterOrder", QVariantList{"Denoise"}},
        {"controls", QVariantMap{{"Denoise", QVariantMap{{"enabled", true}, {"category", "Denoise"}}}}},
    };
}

} // namespace

// Unlike a slot named initTestCase, init() runs before each test and each data row, so files never
// carry over.
class TestPresetsManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void savedFileIsCompactWithSortedKeys();
    void savingAnExistingNameReplacesItsFile();
    void folderScanListsReadableJsonFiles();
    void settingTheSameFolderTwiceScansOnce();
    void unreadablePresets_data();
    void unreadablePresets();
    void readingReturnsTheRequestedName();
    void deletingRemovesFileAndName();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void linksLeadingOutOfTheFolderAreRefused();
    void failedWriteKeepsTheStoreUnchanged();
    void savingWithoutAFolderFails();
    void scriptsSeeNamesAndNestedObjects();

private:
    // Resetting the pointer destroys the previous folder together with its files.
    QScopedPointer<QTemporaryDir> m_root;
    // Lies one level below m_root, which leaves room for files outside the presets folder that are
    // still removed with the root.
    QString m_folder;
};

// If a check fails here, Qt Test skips the test function that would have followed.
void TestPresetsManager::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_folder = m_root->filePath("Presets");
    QVERIFY(QDir().mkpath(m_folder));
}

// The keys come out in alphabetical order on both levels, without spaces or a final line break, so
// the bytes can be compared exactly.
void TestPresetsManager::savedFileIsCompactWithSortedKeys()
{
    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);

    QVERIFY(store.savePreset(nightPreset()));

    QCOMPARE(readAll(m_folder + "/Night.json"),
             QByteArray(R"({"controls":{"Denoise":{"category":"Denoise","enabled":true}},)"
                        R"("filterOrder":["Denoise"],"name":"Night","version":1})"));
    QCOMPARE(store.presets(), QStringList{"Night"});
    QCOMPARE(changed.count(), 1);
    // Reading back gives an equal map; QVariant compares numbers by value, so the version may
    // return as another numeric type.
    QCOMPARE(store.getPreset("Night"), nightPreset());
}

void TestPresetsManager::savingAnExistingNameReplacesItsFile()
{
    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    QVERIFY(store.savePreset(nightPreset()));
    // Attached after the first save, so the count below covers the second one alone.
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);

    QVariantMap changedPreset = nightPreset();
    changedPreset["filterOrder"] = QVariantList{"Denoise", "Sharpen"};
    QVERIFY(store.savePreset(changedPreset));

    QCOMPARE(store.presets(), QStringList{"Night"});
    // The signal comes even though the list of names is the same as before, because the content
    // has changed.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.getPreset("Night").value("filterOrder").toStringList(),
             (QStringList{"Denoise", "Sharpen"}));
    // The atomic write leaves no temporary file behind.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Night.json"});
}

// The extension is matched in any letter case and cut off once, so "LOUD.JSON" gives "LOUD" and
// "Portrait v1.2.json" keeps its dot. Hidden files, other endings and the folder named like a
// preset are left out.
void TestPresetsManager::folderScanListsReadableJsonFiles()
{
    const QByteArray content = R"({"name":"x","version":1})";
    for (const char *file : {"Night.json", "Soft Skin.json", "Portrait v1.2.json", "LOUD.JSON",
                             "notes.txt", ".json", ".Hidden.json", "Night.json.bak"})
        QVERIFY(writeFile(m_folder + "/" + file, content));
    QVERIFY(QDir(m_folder).mkdir("Folder.json"));

    TPresetsManager store;
    // Both spies exist before the folder is set, so they show that one scan sends each signal
    // once, not once per file.
    QSignalSpy folderChanged(&store, &TPresetsManager::presetsDirectoryChanged);
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);
    store.setPresetsDirectory(m_folder);

    // Names are sorted, which differs from the order in which the files were written.
    QCOMPARE(store.presets(), (QStringList{"LOUD", "Night", "Portrait v1.2", "Soft Skin"}));
    QCOMPARE(folderChanged.count(), 1);
    QCOMPARE(changed.count(), 1);

    // A dotted name is one name: it reads and deletes as a whole.
    QCOMPARE(store.getPreset("Portrait v1.2").value("name").toString(), QString("Portrait v1.2"));
    store.deletePreset("Portrait v1.2");
    QVERIFY(!QFile::exists(m_folder + "/Portrait v1.2.json"));

    // A missing folder gives no presets.
    store.setPresetsDirectory(m_root->filePath("missing"));
    // The names of the previous folder must be gone, not kept.
    QVERIFY(store.presets().isEmpty());
}

void TestPresetsManager::settingTheSameFolderTwiceScansOnce()
{
    TPresetsManager store;
    QSignalSpy folderChanged(&store, &TPresetsManager::presetsDirectoryChanged);
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);

    store.setPresetsDirectory(m_folder);
    // Written between two calls with the same path. A second scan would pick it up and list
    // "Later".
    QVERIFY(writeFile(m_folder + "/Later.json", "{}"));
    store.setPresetsDirectory(m_folder);

    QCOMPARE(folderChanged.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(store.presets().isEmpty()); // no second scan
    QCOMPARE(store.presetsDirectory(), m_folder);
}

// A null array and an empty one are different cases: QByteArray() means that no file is written,
// QByteArray("") writes a file of length zero. Valid JSON that is not an object is refused like
// damaged JSON.
void TestPresetsManager::unreadablePresets_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QByteArray() << "Could not open preset file";
    QTest::newRow("empty file") << QByteArray("") << "JSON document is invalid";
    QTest::newRow("array") << QByteArray(R"([{"name":"Night"}])") << "JSON document is invalid";
    QTest::newRow("damaged") << QByteArray(R"({"name":"Ni)") << "JSON document is invalid";
    QTest::newRow("number") << QByteArray("1") << "JSON document is invalid";
}

void TestPresetsManager::unreadablePresets()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = m_folder + "/Night.json";
    // isNull() and not isEmpty(), otherwise the empty-file row would also run without a file.
    if (!content.isNull())
        QVERIFY(writeFile(path, content));

    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    // A plain string must match the whole message, so the missing-file row needs the quoted path.
    // It is added here because the data function runs before init() has made the folder.
    const QString expected = content.isNull() ? message + " \"" + path + "\"" : message;
    QTest::ignoreMessage(QtCriticalMsg, expected.toUtf8().constData());

    QCOMPARE(store.getPreset("Night"), QVariantMap());
}

// The name in the file is "Dawn", but the file name wins. The string literal is split after \xff
// because the b would otherwise be read as a further hex digit.
void TestPresetsManager::readingReturnsTheRequestedName()
{
    // Malformed UTF-8 is read as replacement characters, not as a broken file.
    QVERIFY(writeFile(m_folder + "/Dusk.json",
                      "{\"name\":\"Dawn\",\"note\":\"a\xff" "b\",\"filterOrder\":[\"Sharpen\"]}"));
    TPresetsManager store;
    store.setPresetsDirectory(m_folder);

    const QVariantMap preset = store.getPreset("Dusk");
    QCOMPARE(preset.value("name").toString(), QString("Dusk"));
    // The single bad byte becomes one replacement character and the text around it survives.
    QCOMPARE(preset.value("note").toString(), QString("a") + QChar(QChar::ReplacementCharacter) + "b");
    QCOMPARE(preset.value("filterOrder").toStringList(), QStringList{"Sharpen"});
}

void TestPresetsManager::deletingRemovesFileAndName()
{
    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    QVERIFY(store.savePreset(nightPreset()));
    QVariantMap other = nightPreset();
    other["name"] = "Day";
    QVERIFY(store.savePreset(other));
    // Counts from here on, after the two saves that had signals of their own.
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);

    store.deletePreset("Night");
    QVERIFY(!QFile::exists(m_folder + "/Night.json"));
    QCOMPARE(store.presets(), QStringList{"Day"});

    // A name whose file is already gone still leaves the set.
    QVERIFY(QFile::remove(m_folder + "/Day.json"));
    store.deletePreset("Day");
    QVERIFY(store.presets().isEmpty());
    store.deletePreset("Never");
    // Three calls, three signals: even deleting the unknown name "Never" announces a change.
    QCOMPARE(changed.count(), 3);
}

// Several rows point at files that do exist, so a refusal cannot be explained by a missing file.
void TestPresetsManager::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("parent file") << "../victim";
    QTest::newRow("parent folder") << "../Presets/../victim";
    QTest::newRow("sub folder") << "Sub/Night";
    // The root is not known yet when the rows are built, so a placeholder stands in until the test
    // runs.
    QTest::newRow("absolute") << "@ROOT@/victim";
    QTest::newRow("backslash") << "..\\victim";
    // The NUL is appended as a QChar because a plain literal would end there. An interface using C
    // strings would see just "victim".
    QTest::newRow("nul") << QString("victim") + QChar(0) + "x";
}

// Tries the name with save, read and delete in turn; all three must refuse it and leave the disk
// as it was.
void TestPresetsManager::unsafeNamesAreRefused()
{
    QFETCH(QString, name);
    name.replace("@ROOT@", m_root->path());

    const QByteArray victim = R"({"name":"victim","version":1})";
    QVERIFY(writeFile(m_root->filePath("victim.json"), victim));
    QVERIFY(QDir(m_folder).mkdir("Sub"));
    QVERIFY(writeFile(m_folder + "/Sub/Night.json", victim));
    // Taken after the setup but before the store exists, so a change made by setting the folder
    // would show as well.
    const auto before = snapshot(m_root->path());

    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);
    const QRegularExpression refused("^Invalid preset name:");

    QVariantMap preset = nightPreset();
    preset["name"] = name;
    // One registration covers one message, so it is repeated before each of the three calls.
    QTest::ignoreMessage(QtCriticalMsg, refused);
    QVERIFY(!store.savePreset(preset));

    QTest::ignoreMessage(QtCriticalMsg, refused);
    QCOMPARE(store.getPreset(name), QVariantMap());

    QTest::ignoreMessage(QtCriticalMsg, refused);
    store.deletePreset(name);

    // Also shows that the scan does not descend into "Sub", which holds a Night.json.
    QVERIFY(store.presets().isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(snapshot(m_root->path()), before);
}

void TestPresetsManager::linksLeadingOutOfTheFolderAreRefused()
{
    const QByteArray outside = R"({"name":"outside","version":1})";
    const QString outsidePath = m_root->filePath("outside.json");
    QVERIFY(writeFile(outsidePath, outside));
    // Night leads to an existing file outside the folder. Ghost leads to one that does not exist,
    // so writing through it would create created.json.
    QVERIFY(QFile::link(outsidePath, m_folder + "/Night.json"));
    QVERIFY(QFile::link(m_root->filePath("created.json"), m_folder + "/Ghost.json"));
    // A link that stays inside the folder is an ordinary preset.
    QVERIFY(writeFile(m_folder + "/Day.json", R"({"version":1})"));
    QVERIFY(QFile::link(m_folder + "/Day.json", m_folder + "/Alias.json"));

    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    // The scan already leaves out both links that lead outside.
    QCOMPARE(store.presets(), (QStringList{"Alias", "Day"}));

    const QRegularExpression outsideMessage("^Preset file lies outside the presets folder:");
    QTest::ignoreMessage(QtCriticalMsg, outsideMessage);
    QCOMPARE(store.getPreset("Night"), QVariantMap());

    QTest::ignoreMessage(QtCriticalMsg, outsideMessage);
    // The name itself is fine; the save is refused because of where the existing link leads.
    QVERIFY(!store.savePreset(nightPreset()));
    QVariantMap ghost = nightPreset();
    ghost["name"] = "Ghost";
    QTest::ignoreMessage(QtCriticalMsg, outsideMessage);
    QVERIFY(!store.savePreset(ghost));

    QCOMPARE(readAll(outsidePath), outside);
    QVERIFY(!QFile::exists(m_root->filePath("created.json")));
    QCOMPARE(store.presets(), (QStringList{"Alias", "Day"}));
    QCOMPARE(store.getPreset("Alias").value("version").toInt(), 1);

    // Deleting removes the link itself, never what it points to.
    store.deletePreset("Night");
    // isSymLink() looks at the link itself, whereas QFile::exists() would follow it. The file was
    // removed although "Night" was never in the list.
    QVERIFY(!QFileInfo(m_folder + "/Night.json").isSymLink());
    QCOMPARE(readAll(outsidePath), outside);
}

// A save that fails must not add the name, send a signal or touch other presets.
void TestPresetsManager::failedWriteKeepsTheStoreUnchanged()
{
    TPresetsManager store;
    store.setPresetsDirectory(m_folder);
    QVariantMap old = nightPreset();
    old["name"] = "Old";
    QVERIFY(store.savePreset(old));
    // A folder in the way of the file makes the write fail, whoever runs the test.
    QVERIFY(QDir(m_folder).mkdir("Night.json"));
    QSignalSpy changed(&store, &TPresetsManager::presetsChanged);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Could not write preset file \".*/Night\\.json\""));
    QVERIFY(!store.savePreset(nightPreset()));

    QCOMPARE(store.presets(), QStringList{"Old"});
    QCOMPARE(changed.count(), 0);
    // The folder in the way is neither removed nor replaced.
    QVERIFY(QFileInfo(m_folder + "/Night.json").isDir());
    QCOMPARE(store.getPreset("Old").value("filterOrder").toStringList(), QStringList{"Denoise"});
}

// Makes the presets folder the current one, so a save that fell back to a relative path would
// leave its file where the test looks.
void TestPresetsManager::savingWithoutAFolderFails()
{
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder));
    TPresetsManager store;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Presets folder is not set"));
    const bool saved = store.savePreset(nightPreset());
    const QStringList written = QDir(m_folder).entryList(QDir::Files);
    // Restored before the checks, because a failing QVERIFY leaves the function at once and later
    // tests would then run with a deleted folder as the current one.
    QDir::setCurrent(cwd);

    QVERIFY(!saved);
    QVERIFY(written.isEmpty());
    QVERIFY(store.presets().isEmpty());
}

void TestPresetsManager::scriptsSeeNamesAndNestedObjects()
{
    TPresetsManager store;
    QQmlEngine engine;
    // Has to come before newQObject(); otherwise the engine would own the store, which lives on
    // the stack, and could delete it.
    QJSEngine::setObjectOwnership(&store, QJSEngine::CppOwnership);
    engine.globalObject().setProperty("presetsManager", engine.newQObject(&store));
    engine.globalObject().setProperty("folder", m_folder);

    // Assigning the property calls the setter, so the folder is set before the save. The last
    // expression is the script's result: true, one name, that name, and two values from inside the
    // preset that was read back.
    const QJSValue result = engine.evaluate(R"(
        presetsManager.presetsDirectory = folder;
        const saved = presetsManager.savePreset({ version: 1, name: "Night", filterOrder: ["Denoise"],
            controls: { Denoise: { enabled: true, category: "Denoise" } } });
        const preset = presetsManager.getPreset("Night");
        [saved, presetsManager.presets.length, presetsManager.presets[0],
         preset.controls.Denoise.category, preset.filterOrder[0]].join("|");
    )");
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), QString("true|1|Night|Denoise|Denoise"));
    // The script lists its keys in another order, yet the file has the same bytes as one saved
    // from C++.
    QCOMPARE(readAll(m_folder + "/Night.json"),
             QByteArray(R"({"controls":{"Denoise":{"category":"Denoise","enabled":true}},)"
                        R"("filterOrder":["Denoise"],"name":"Night","version":1})"));
}

QTEST_GUILESS_MAIN(TestPresetsManager)
#include "tst_presetsmanager.moc"
