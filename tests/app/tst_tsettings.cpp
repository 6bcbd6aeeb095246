// The QML settings object over the application's one settings file: typed
// round trips through the file, defaults, removal, secrets kept out of the
// file, and no second file under the application's organisation name.

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRectF>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "AppIdentity.h"
#include "SecretStore.h"

namespace {

// Runs small QML snippets that declare a settings type against a real settings file in a temporary
// folder, and checks the outcome both on the object and through a separately opened QSettings.
// main() points the configuration folder at that directory before the application exists, and
// init() empties the file and installs a new in-memory secret store before each test. Values reach
// the file in three ways, each tested: an explicit sync, the destruction of the object, or a
// delay. A test that reads values back therefore first lets the writing object or QSettings go out
// of scope. This pointer refers to a local of main(), so it is valid only while the tests run.
QTemporaryDir *configHome = nullptr;

// Opens the file anew on each call, so a check does not depend on the object under test. A
// QSettings also writes its pending changes when destroyed, which the tests use by closing a block
// around it.
QSettings store()
{
    return QSettings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
}

} // namespace

// The QML engine is shared by all tests, while each test holds its settings objects in local
// pointers, so those are gone before the engine is.
class TestTSettings : public QObject
{
    Q_OBJECT

private:
    // A settings object declaring `properties` (QML property lines).
    std::unique_ptr<QObject> create(const QByteArray &properties)
    {
        QQmlComponent component(&m_engine);
        // The text is compiled from memory; the address only serves as the base address and as the
        // name in error messages.
        component.setData("import QtQuick\nimport TSettings\nTSettings {\n" + properties + "\n}\n",
                          QUrl(QStringLiteral("file:///settings.qml")));
        // create() hands the new object to the caller, so the unique_ptr takes it over. It does
        // not depend on the local component staying alive, but it does need m_engine.
        std::unique_ptr<QObject> object(component.create());
        // A snippet that does not compile gives null; the QML errors are logged here because the
        // caller no longer has the component to ask.
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

    // Borrowed: ownership goes to SecretStore in init(), which replaces this pointer for every
    // test. It lets a test look into the secret store without going through the settings object.
    MemorySecretStore *m_secrets = nullptr;
    QQmlEngine m_engine;

private slots:
    // Qt Test calls this before every test function and every data row, so rows that reuse the key
    // `v` do not see each other's values.
    void init()
    {
        QSettings settings = store();
        settings.clear();
        // Writes the emptied state out at once, before any settings object reads the file.
        settings.sync();
        auto secrets = std::make_unique<MemorySecretStore>();
        // Taken before the move, since the unique_ptr is null afterwards.
        m_secrets = secrets.get();
        SecretStore::setInstance(std::move(secrets));
    }

    // Has two phases: creating the object must leave the file empty, then a change to `count`
    // alone must bring all four settings into it.
    void emptyStoreGivesTheDefaultsAndWritesEverySettingAfterAChange()
    {
        auto settings = create("property bool flag: true\n property int count: 3\n property string scheme: \"auto\"\n"
                               "property var faceParts: [\"hair\", \"necks\"]\n"
                               "readonly property int shown: 7\n");
        QVERIFY(settings);
        QCOMPARE(settings->property("flag").toBool(), true);
        QCOMPARE(settings->property("count").toInt(), 3);
        QCOMPARE(settings->property("faceParts").toStringList(), QStringList({"hair", "necks"}));
        // A read-only member is no setting.
        QStringList keys;
        // The list starts empty, so a call that fails shows up in the comparison below, which also
        // fixes the order as that of declaration.
        QMetaObject::invokeMethod(settings.get(), "keys", Q_RETURN_ARG(QStringList, keys));
        QCOMPARE(keys, QStringList({"flag", "count", "scheme", "faceParts"}));
        // Reading the defaults must not write them.
        QVERIFY(store().allKeys().isEmpty());

        settings->setProperty("count", 4);
        // Forces the write now instead of waiting for the delay.
        QMetaObject::invokeMethod(settings.get(), "sync");
        QSettings file = store();
        QCOMPARE(file.value("count").toInt(), 4);
        // Every declared setting is written, the unchanged ones at their defaults.
        QCOMPARE(file.value("flag").toString(), QStringLiteral("true"));
        QCOMPARE(file.value("scheme").toString(), QStringLiteral("auto"));
        QCOMPARE(file.value("faceParts").toStringList(), QStringList({"hair", "necks"}));
        QVERIFY(!file.contains("shown"));
    }

    // In each row the declared default differs from the assigned value, so a reader that merely
    // falls back to its default fails.
    void typedRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("assignment");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("bool false") << QByteArray("property bool v: true") << QByteArray("false") << QVariant(false);
        QTest::newRow("int") << QByteArray("property int v: 1") << QByteArray("42") << QVariant(42);
        QTest::newRow("real") << QByteArray("property real v: 2") << QByteArray("0.25") << QVariant(0.25);
        QTest::newRow("string") << QByteArray("property string v: \"auto\"") << QByteArray("\"dark\"")
                                << QVariant(QStringLiteral("dark"));
        // A string list with one entry looks like plain text in an INI file, so this row guards
        // against the list coming back as a bare string.
        QTest::newRow("list of one") << QByteArray("property var v: [\"a\", \"b\"]") << QByteArray("[\"x\"]")
                                     << QVariant(QVariantList{QStringLiteral("x")});
        // The comma inside "y, z" is also the list separator of the file format: two entries must
        // come back, not three.
        QTest::newRow("list of texts") << QByteArray("property var v: []") << QByteArray("[\"x\", \"y, z\"]")
                                       << QVariant(QVariantList{QStringLiteral("x"), QStringLiteral("y, z")});
        // An empty list is a value of its own and must not be taken for a missing one, which would
        // give ["a"].
        QTest::newRow("empty list") << QByteArray("property var v: [\"a\"]") << QByteArray("[]")
                                    << QVariant(QVariantList{});
        const QVariantMap preserve{{QStringLiteral("text"), QStringLiteral("Original folder")},
                                   {QStringLiteral("value"), QStringLiteral("preserve")}};
        const QVariantMap folder{{QStringLiteral("text"), QStringLiteral("pics")},
                                 {QStringLiteral("value"), QStringLiteral("/pics")}};
        QTest::newRow("list of maps") << QByteArray("property var v: []")
                                      << QByteArray("[{text: \"Original folder\", value: \"preserve\"}, "
                                                    "{text: \"pics\", value: \"/pics\"}]")
                                      << QVariant(QVariantList{preserve, folder});
        // Covers a list within a map within a map, next to a fraction, so nesting has to survive
        // at every level.
        const QVariantMap nested{{QStringLiteral("flag"), QVariantMap{{QStringLiteral("key"), QStringLiteral("on")},
                                                                       {QStringLiteral("payload"), QVariantList{1, 2}}}},
                                 {QStringLiteral("n"), 0.5}};
        QTest::newRow("map") << QByteArray("property var v: ({})")
                             << QByteArray("({flag: {key: \"on\", payload: [1, 2]}, n: 0.5})") << QVariant(nested);
        QTest::newRow("rect") << QByteArray("property rect v: Qt.rect(0, 0, 0, 0)")
                              << QByteArray("Qt.rect(10, 20, 300, 400)") << QVariant(QRectF(10, 20, 300, 400));
        QTest::newRow("point") << QByteArray("property point v: Qt.point(0, 0)") << QByteArray("Qt.point(5, 6)")
                               << QVariant(QPointF(5, 6));
        // JavaScript counts months from 0, so month 4 is May and matches QDate(2031, 5, 6). Both
        // sides are in local time.
        QTest::newRow("date") << QByteArray("property date v: new Date(1970, 0, 1)")
                              << QByteArray("new Date(2031, 4, 6, 7, 8, 9)")
                              << QVariant(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
        // The text puts alpha first (80, then 11 22 33), whereas fromRgb() takes alpha last.
        QTest::newRow("color") << QByteArray("property color v: \"red\"") << QByteArray("\"#80112233\"")
                               << QVariant(QColor::fromRgb(0x11, 0x22, 0x33, 0x80));
        QTest::newRow("number in a var") << QByteArray("property var v: 3") << QByteArray("4") << QVariant(4);
    }

    // Writes with one object and reads with a second one, so the value has to pass through the
    // file.
    void typedRoundTrip()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, assignment);
        QFETCH(QVariant, expected);
        {
            // The assignment runs as QML code, so the value gets the conversions a QML caller
            // would see, not those of setProperty().
            auto writer = create(declaration + "\nfunction assign() { v = " + assignment + " }");
            QVERIFY(writer);
            QMetaObject::invokeMethod(writer.get(), "assign");
        } // written when destroyed
        auto reader = create(declaration);
        QVERIFY(reader);
        QVariant value = reader->property("v");
        // A `var` holding an array or object may arrive wrapped in a QJSValue; it is unwrapped to
        // plain lists and maps before comparing.
        if (value.metaType() == QMetaType::fromType<QJSValue>())
            value = value.value<QJSValue>().toVariant();
        if (expected.typeId() == QMetaType::QVariantList || expected.typeId() == QMetaType::QVariantMap) {
            // Compared as JSON: numbers may come back as int or double.
            QCOMPARE(QJsonDocument::fromVariant(value).toJson(), QJsonDocument::fromVariant(expected).toJson());
            // The JSON text is the same for a QStringList and a QVariantList, so the container
            // type needs its own check.
            QCOMPARE(value.typeId(), expected.typeId());
        } else if (expected.typeId() == QMetaType::Int) {
            // Compared as numbers because a whole number may come back as a double: 42 and 42.0
            // both pass.
            QCOMPARE(value.toDouble(), expected.toDouble());
        } else {
            // The type is checked first, as QVariant can call numbers of different types equal.
            QCOMPARE(value.metaType(), expected.metaType());
            QCOMPARE(value, expected);
        }
    }

    // Each row puts a value straight into the file. `ignored` marks those that cannot be
    // converted: the default stays and a warning is expected.
    void textsOfTheFileConvertToTheSettingsType_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("ignored");

        QTest::newRow("\"false\"") << QByteArray("property bool v: true") << QVariant(QStringLiteral("false"))
                                   << QVariant(false) << false;
        QTest::newRow("\"true\"") << QByteArray("property bool v: false") << QVariant(QStringLiteral("true"))
                                  << QVariant(true) << false;
        QTest::newRow("no flag") << QByteArray("property bool v: true") << QVariant(QStringLiteral("maybe"))
                                 << QVariant(true) << true;
        QTest::newRow("whole number") << QByteArray("property int v: 1") << QVariant(QStringLiteral("7"))
                                      << QVariant(7) << false;
        QTest::newRow("no number") << QByteArray("property int v: 1") << QVariant(QStringLiteral("many"))
                                   << QVariant(1) << true;
        // A fraction is not rounded: "2.5" leaves the default 1 in place.
        QTest::newRow("fraction for a whole number") << QByteArray("property int v: 1")
                                                     << QVariant(QStringLiteral("2.5")) << QVariant(1) << true;
        // The counterpart of a one-entry list stored as plain text: a `var` whose default is a
        // list gets ["/a.jpg"].
        QTest::newRow("lone text for a list") << QByteArray("property var v: []")
                                              << QVariant(QStringLiteral("/a.jpg"))
                                              << QVariant(QStringList{QStringLiteral("/a.jpg")}) << false;
    }

    void textsOfTheFileConvertToTheSettingsType()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        QFETCH(bool, ignored);
        {
            // The block ends before the settings object is created, so the value has been written
            // by then.
            QSettings file = store();
            file.setValue("v", stored);
        }
        // Must come before create(), which is when the message is logged. Qt Test also fails the
        // row if the announced message never appears.
        if (ignored)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignoring the stored setting v"));
        auto settings = create(declaration);
        QVERIFY(settings);
        QVariant value = settings->property("v");
        if (value.metaType() == QMetaType::fromType<QJSValue>())
            value = value.value<QJSValue>().toVariant();
        if (expected.typeId() == QMetaType::QStringList)
            QCOMPARE(value.toStringList(), expected.toStringList());
        else
            QCOMPARE(value, expected);
    }

    // Uses a key with no declared property. The small QML functions pass the calls on, and `drop`
    // can hand over a genuine `undefined`, which removes the key.
    void valueAndSetValueReachAnyKey()
    {
        auto settings = create("property bool flag: false\n"
                               "function put(k, v) { setValue(k, v) }\n"
                               "function get(k, d) { return value(k, d) }\n"
                               "function drop(k) { setValue(k, undefined) }\n");
        QVERIFY(settings);
        QMetaObject::invokeMethod(settings.get(), "put", Q_ARG(QVariant, QStringLiteral("uniqueId")),
                                  Q_ARG(QVariant, QStringLiteral("u-1")));
        // Checked without a sync: a value set this way must already be visible in the file's
        // settings.
        QCOMPARE(store().value("uniqueId").toString(), QStringLiteral("u-1"));
        QVariant read;
        QMetaObject::invokeMethod(settings.get(), "get", Q_RETURN_ARG(QVariant, read),
                                  Q_ARG(QVariant, QStringLiteral("uniqueId")), Q_ARG(QVariant, QString()));
        QCOMPARE(read.toString(), QStringLiteral("u-1"));

        QMetaObject::invokeMethod(settings.get(), "drop", Q_ARG(QVariant, QStringLiteral("uniqueId")));
        QMetaObject::invokeMethod(settings.get(), "sync");
        QVERIFY(!store().contains("uniqueId"));
        // With the key gone, value() must return the fallback given by the caller.
        QMetaObject::invokeMethod(settings.get(), "get", Q_RETURN_ARG(QVariant, read),
                                  Q_ARG(QVariant, QStringLiteral("uniqueId")), Q_ARG(QVariant, QStringLiteral("none")));
        QCOMPARE(read.toString(), QStringLiteral("none"));
    }

    void secretsStayOutOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("token") << QByteArray("token");
        QTest::newRow("developerCode") << QByteArray("developerCode");
    }

    // Follows a secret through the ways it could reach the file: a property change, setValue() and
    // the write on destruction.
    void secretsStayOutOfTheFile()
    {
        QFETCH(QByteArray, key);
        const QString name = QString::fromLatin1(key);
        auto settings = create("property string " + key + ": \"\"\n property int other: 0\n"
                               "function put(k, v) { setValue(k, v) }");
        QVERIFY(settings);
        settings->setProperty(key, QStringLiteral("s3cret"));
        // An ordinary setting changed alongside; finding it in the file proves that a write took
        // place, so the secret's absence means something.
        settings->setProperty("other", 1);
        QMetaObject::invokeMethod(settings.get(), "sync");
        // A missing secret becomes an empty text, so the comparison fails with a readable message.
        QCOMPARE(m_secrets->read(name).value_or(QString()), QStringLiteral("s3cret"));
        QVERIFY(!store().contains(name));
        QCOMPARE(store().value("other").toInt(), 1);

        // Through setValue as well.
        QMetaObject::invokeMethod(settings.get(), "put", Q_ARG(QVariant, name), Q_ARG(QVariant, QStringLiteral("next")));
        QCOMPARE(m_secrets->read(name).value_or(QString()), QStringLiteral("next"));
        QVERIFY(!store().contains(name));
        // Destruction writes as well, so the file is checked once more afterwards.
        settings.reset();
        QVERIFY(!store().contains(name));

        // A new object reads it back from the credential store.
        auto again = create("property string " + key + ": \"\"");
        QCOMPARE(again->property(key).toString(), QStringLiteral("next"));
    }

    void aSecretLeftInTheFileIsReadAndMovedOut()
    {
        {
            QSettings file = store();
            file.setValue("token", QStringLiteral("from-file"));
        }
        auto settings = create("property string token: \"\"");
        QVERIFY(settings);
        QCOMPARE(settings->property("token").toString(), QStringLiteral("from-file"));
        // The secret store has the value as soon as the object is created; the file's entry is
        // only required to be gone after the sync.
        QCOMPARE(m_secrets->read(QStringLiteral("token")).value_or(QString()), QStringLiteral("from-file"));
        QMetaObject::invokeMethod(settings.get(), "sync");
        QVERIFY(!store().contains("token"));
    }

    // No event loop runs between the change and the end of the block, so a timer cannot have done
    // the writing.
    void writtenWhenDestroyedBeforeTheDelay()
    {
        {
            auto settings = create("property int sessionCount: 0");
            QVERIFY(settings);
            settings->setProperty("sessionCount", 1);
        }
        QCOMPARE(store().value("sessionCount").toInt(), 1);
    }

    void changesAreWrittenAfterTheDelayWithoutSync()
    {
        auto settings = create("property int sessionCount: 0");
        QVERIFY(settings);
        settings->setProperty("sessionCount", 5);
        // Keeps the event loop running for up to five seconds while the object is still alive, so
        // neither sync() nor destruction can account for the write.
        QTRY_COMPARE_WITH_TIMEOUT(store().value("sessionCount").toInt(), 5, 5000);
    }

    // The application's organisation name differs from the folder name used for the settings. A
    // QSettings built from the application's names would thus create a second folder, which the
    // last check would find.
    void oneFileWhateverTheOrganisationName()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Vorne Labs LLC"));
        {
            auto settings = create("property bool hasMigrated: false");
            QVERIFY(settings);
            settings->setProperty("hasMigrated", true);
        }
        const QDir config(configHome->path());
        QVERIFY(config.exists(QStringLiteral("VorneLabs/Vorne Didiv Zidi.conf")));
        // On failure the message lists what the configuration folder holds.
        QVERIFY2(!config.exists(QStringLiteral("Vorne Labs LLC")),
                 qPrintable(config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',')));
    }
};

// Written by hand because the environment has to be set before the application object exists,
// which the usual Qt Test macro leaves no room for.
int main(int argc, char **argv)
{
    // A settings folder of this run's own, before anything asks for one.
    QTemporaryDir dir;
    configHome = &dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(AppIdentity::organizationName);
    QCoreApplication::setApplicationName(AppIdentity::applicationName);
    // Created after the application, since its QQmlEngine member needs one, and destroyed before
    // it.
    TestTSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tsettings.moc"
